// The host record readers and the document search: the header of the note or invoice asked for, its
// customer, causal, destination and transporter, and the records the template variables print from.
#include "VELMPDOC/Documenti.h"

#include "VELMPDOC/DocumentiComuni.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/DocumentRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/TableRecords.h"
#include "shared/codec/Cp1252.h"
#include "shared/text/VbText.h"

#include <algorithm>
#include <cstring>

namespace cellarix::velmpdoc {

// ---------------------------------------------------------------- readers

bool Documenti::LeggiArticolo(const QString& codice)
{
    // The key is written into the record buffer itself, one blank and then 13 characters of code,
    // and the read fills the same buffer. The caller takes the article's fields from RecAngart
    // afterwards.
    ScriviTesto(RecAngart, 0, 1, QStringLiteral(" "));
    ScriviTesto(RecAngart, 1, 13, codice);
    if (leggi(RecAngart, host::file::ANGART))
        return true;
    // A miss must not leave the key just written, or the previous article's fields, for a template
    // variable to print.
    RecAngart = vuoto(rec::RecAngart::type);
    return false;
}

// The answer is either the 40-character name or a sentence for the user, so the text alone does
// not tell a hit from a miss. Code that needs to know calls anagrafica, which gives the same
// record and a bool.
QString Documenti::LeggiAnagrafica(const QString& codclfoc)
{
    if (anagrafica(codclfoc))
        return Testo(RecAnagra, 7, 40);
    return QStringLiteral("Anagrafica non presente in archivio");
}

bool Documenti::anagrafica(const QString& codclfoc)
{
    // A note's variables ask for its customer and its transporter again and again: while the store
    // keeps the mark they were read under, a buffer of the same length is given what it got then.
    const quint64 generazione = host::GenerazioneArchivio(h);
    // Taken before the read, because a miss replaces the buffer and the slot must record the
    // length it had on entry.
    const qsizetype lunghezza = RecAnagra.size();
    for (const AnagraficaLetta& a : anagraficheLette_) {
        // Generation 0 never matches, so with no usable mark each call reads again, and a slot not
        // yet filled cannot be taken for a hit.
        if (generazione != 0 && a.generazione == generazione && a.lunghezza == lunghezza && a.codice == codclfoc) {
            RecAnagra = a.immagine;
            return a.trovata;
        }
    }
    ScriviTesto(RecAnagra, 1, 6, codclfoc);
    bool ripetibile = false;
    const bool trovata = leggi(RecAnagra, host::file::ANAGRA, 1, &ripetibile);
    if (!trovata)
        RecAnagra = vuoto(rec::RecAnagra::type);
    // Misses are kept too, with their blank image, so a code that is not in the archive is not
    // looked up again under the same mark.
    if (ripetibile && generazione != 0) {
        anagraficheLette_[anagraficaVecchia_] = {codclfoc, generazione, lunghezza, trovata, RecAnagra};
        // The index flips between 0 and 1, so the slot overwritten next is the one filled longer
        // ago: customer in 0, transporter in 1, and a third code replaces the customer.
        anagraficaVecchia_ = 1 - anagraficaVecchia_;
    }
    return trovata;
}

QString Documenti::LeggiCliFor(const QString& codclfoc, const QString& indclfoc)
{
    // Here the one-character indicator comes before the six-character code, whereas LeggiSediClFo
    // puts it after the code. Swapping the two layouts would look up the wrong key.
    ScriviTesto(RecClifor, 1, 1, indclfoc);
    ScriviTesto(RecClifor, 2, 6, codclfoc);
    if (leggi(RecClifor, host::file::CLIFOR))
        return Testo(RecClifor, 160, 20);
    RecClifor = vuoto(rec::RecClifor::type);
    return QStringLiteral("Anagrafica Cliente/Fornitore non presente in archivio");
}

QString Documenti::LeggiSediClFo(const QString& codclfoc, const QString& IndSede, const QString& codsede)
{
    ScriviTesto(RecSede, 1, 6, codclfoc);
    ScriviTesto(RecSede, 7, 1, IndSede);
    ScriviTesto(RecSede, 8, 6, codsede);
    if (leggi(RecSede, host::file::SEDI_DIVERSE))
        return Testo(RecSede, 14, 40);
    RecSede = vuoto(rec::RecSede::type);
    return QStringLiteral("Anagrafica Sede diversa non presente in archivio");
}

void Documenti::LeggiPagamento(const QString& CodPag)
{
    ScriviTesto(RecTPagame, 1, 3, CodPag);
    if (!leggi(RecTPagame, host::file::TPAGAME))
        RecTPagame = vuoto(rec::RecTPagame::type);
}

void Documenti::LeggiRecBanche(const QString& banca, const QString& agenzia)
{
    // Both parts are padded to five characters, so the agency starts at the same place however
    // short the bank code is: "12" takes up "12" and three blanks.
    leggiTabella(RecBanca, host::file::TABCOM, QStringLiteral("BN "), vb::padCut(banca, 5) + vb::padCut(agenzia, 5));
}

void Documenti::LeggiRecNazio(QString& codice)
{
    // The cut at the first NUL changes the caller's string, which is passed by reference; the
    // trimming below affects only the key.
    const qsizetype nul = codice.indexOf(QChar(0));
    if (nul >= 0)
        codice.truncate(nul);
    ScriviTesto(RecNazione, 0, 1, QStringLiteral(" "));
    ScriviTesto(RecNazione, 1, 3, codice.trimmed());
    if (!leggi(RecNazione, host::file::NAZIONI))
        RecNazione = vuoto(rec::RecNazione::type);
}

void Documenti::LeggiRecTIva(const QString& codice)
{
    leggiTabella(RecCodIva, host::file::TABCOM, QStringLiteral("CI "), vb::padCut(codice, 2));
    // Blank bytes do not read as the number zero. When no "CI " record is in the buffer, the
    // number at 32 is therefore set to 0 explicitly, so that what reads it gets zero.
    if (Testo(RecCodIva, 1, 3) != QLatin1String("CI "))
        ScriviDoppio(RecCodIva, 32, 0);
}

void Documenti::LeggiParamCOGE()
{
    leggiTabella(RecParPCG, host::file::TABAZI, QStringLiteral("PCG"), QString());
}

void Documenti::LeggiRecValute(const QString& codice)
{
    if (leggiTabella(RecValuta, host::file::TABCOM, QStringLiteral("VL "), vb::padCut(codice, 2)))
        return;
    // A missing currency falls back on the "PCG" parameters: the 30 characters at 133 and the 5 at
    // 128 are copied to where a currency record holds them. This also overwrites RecParPCG.
    LeggiParamCOGE();
    ScriviTesto(RecValuta, 14, 30, Testo(RecParPCG, 133, 30));
    ScriviTesto(RecValuta, 44, 5, Testo(RecParPCG, 128, 5));
}

void Documenti::LeggiRecZone(const QString& CodiceZona, const QString& sottozona)
{
    leggiTabella(RecZona, host::file::TABCOM, QStringLiteral("ZN "), vb::padCut(CodiceZona, 2) + vb::padCut(sottozona, 3));
}

void Documenti::LeggiRecSped(const QString& tipo, const QString& codice)
{
    leggiTabella(RecVettore, host::file::TABCOM, QStringLiteral("SP "), vb::padCut(tipo, 1) + vb::padCut(codice, 2));
}

void Documenti::leggiSped(char tipo, QByteArrayView codice)
{
    // The header's code as the record's key lays it: plain ASCII bytes as they stand.
    if (RecVettore.size() < 14 || !cp1252::isAscii(codice) || static_cast<unsigned char>(tipo) >= 0x80)
        return LeggiRecSped(QString(QLatin1Char(tipo)), cp1252::decode(codice));
    char* p = RecVettore.data();
    std::memcpy(p, " SP ", 4);
    p[4] = tipo;
    // Two characters of code and seven blanks fill bytes 5 to 13, which is why the guard above
    // asks for at least 14 bytes. Type 'A' with code "7" gives " SP A7" followed by eight blanks.
    for (qsizetype i = 0; i < 9; ++i)
        p[5 + i] = i < 2 && i < codice.size() ? codice[i] : ' ';
    if (!leggi(RecVettore, host::file::TABCOM))
        RecVettore.fill(' ');
}

int16_t Documenti::LeggiRecLingue(const QString& codice, int16_t Punt)
{
    // Texts 1-10 are the record of group "00", 11-20 of group "01", and so on: text 20 is the tenth
    // text of group "01", not of group "02".
    const int n = std::max<int>(Punt, 1);
    // Text 25 gives group 2 and slot 5, read with type "LGN" and group "02". Zero or a negative
    // Punt counts as text 1.
    const int gruppo = (n - 1) / 10;
    const int16_t p = int16_t((n - 1) % 10 + 1);
    const QString tipo = gruppo == 0 ? QStringLiteral("LG ") : QStringLiteral("LGN");
    const QString g = (QStringLiteral("0") + QString::number(gruppo)).right(2);
    leggiTabella(RecLingua, host::file::TABCOM, tipo, vb::padCut(codice, 1) + g);
    // The slot is returned whether or not the record was found; after a miss it points into a
    // blank buffer.
    return p;
}

// ---------------------------------------------------------------- document search

const QByteArray& Documenti::testata() const
{
    // Follows the TipoDoc of the moment, with the test RicercaDoc uses to choose which of the two
    // buffers it fills.
    return m.TipoDoc == 0 ? RecTBolle : RecTFattu;
}

void Documenti::svuotaDocumento()
{
    // Nothing of an earlier document may stay for OK to print.
    documentoTrovato = false;
    m.Cod_Cli.clear();
    m.Descr_Cli.clear();
    m.CausaleMag.clear();
    m.DesCauMag.clear();
    m.Data_Bolla.clear();
    RecTBolle = vuoto(rec::RecTBolle::type);
    RecTFattu = vuoto(rec::RecTFattu::type);
}

int16_t Documenti::ControllaCausale(const QString& causale)
{
    // The causal is read into a local buffer; only its description, in DesCau, and the returned
    // sign outlive the call.
    QByteArray c = vuoto(rec::RecCaum::type);
    if (!leggiTabella(c, host::file::TABCOM, QStringLiteral("CM "), vb::padCut(causale, 3))) {
        ui::beep();
        const ui::Answer r = ui::messageBox(QStringLiteral("Attenzione, la Causale ") + causale +
                                                QStringLiteral(" non esiste. \r\nVuoi Continuare ?"),
                                            QStringLiteral("Causale Mancante"), ui::Buttons::YesNo, ui::Icon::None);
        DesCau.clear();
        // Answering yes goes on with sign 0 and an empty description.
        return r == ui::Answer::No ? 9999 : 0;
    }
    DesCau = Testo(c, 14, 20);
    // A single character is read, so a causal that exists can never give the 9999 that means stop.
    return int16_t(vb::ValOZero(Testo(c, 93, 1)));
}

bool Documenti::bolleSenzaDeposito()
{
    // Without a stamp nothing can be remembered between notes, so the answer is true and the
    // caller does its read.
    QByteArray t = host::TimbroArchivio(h);
    if (t.isEmpty())
        return true;
    if (t != senzaDeposito_.timbro) {
        // Stamped before it is read: a commit meanwhile shows as another stamp at the next note.
        senzaDeposito_.timbro = std::move(t);
        QByteArray r = vuoto(rec::RecTBolle::type);
        host::LetturaFirstRec32(h, host::file::TBOLLE, 1, r, spazi(3));
        // A failed read proves nothing: the notes are read as always.
        senzaDeposito_.alcuna = host::SpGetErcode() != host::ErcodeFineLettura;
    }
    return senzaDeposito_.alcuna;
}

void Documenti::RicercaDoc()
{
    // PrimRic tells which key a delivery note is tried with: 0 for a blank deposit, 1 for the
    // deposit chosen in the form.
    PrimRic = 0;
    if (vb::ValOZero(m.NumeroBolla) == 0) {
        ui::beep();
        ui::messageBox(QStringLiteral("Inserire il numero del documento da stampare."), kTitolo, ui::Buttons::OK,
                       ui::Icon::Information);
        svuotaDocumento();
        if (fuoco)
            fuoco(QStringLiteral("AlfaBolla"));
        return;
    }
    CodDepSel = m.depositi.value(m.depositoScelto).left(3);
    const bool bolla = m.TipoDoc == 0;
    const QString alfa = m.AlfaBolla.isEmpty() ? QStringLiteral(" ") : m.AlfaBolla.left(1);
    // The number is right-aligned in six characters, as the key holds it: "123" becomes three
    // blanks and "123".
    const QString numero = (spazi(6) + m.NumeroBolla).right(6);
    QByteArray r;
    // A delivery note goes round at most twice, an invoice once. The buffer is built anew each
    // time, so nothing of the failed attempt gets into the second key.
    for (;;) {
        r = vuoto(bolla ? rec::RecTBolle::type : rec::RecTFattu::type);
        if (bolla) {
            ScriviTesto(r, 1, 3, PrimRic == 0 ? spazi(3) : CodDepSel);
        } else {
            ScriviTesto(r, 1, 1, QStringLiteral("1"));
            ScriviTesto(r, 2, 2, m.RegIvaV.left(2));
        }
        ScriviTesto(r, 4, 1, alfa);
        ScriviTesto(r, 5, 6, numero);
        // When the store is known to hold no note without a deposit, the first read is skipped and
        // the loop goes straight to the chosen deposit.
        if (bolla && PrimRic == 0 && !bolleSenzaDeposito()) {
            PrimRic = 1;
            continue;
        }
        if (leggi(r, bolla ? host::file::TBOLLE : host::file::TFATTU))
            break;
        if (bolla && PrimRic == 0) {
            PrimRic = 1;
            continue;
        }
        svuotaDocumento();
        ui::messageBox(QStringLiteral("il documento indicato non è presente in archivio"), kTitolo, ui::Buttons::OK,
                       ui::Icon::Information);
        if (fuoco)
            fuoco(QStringLiteral("NumeroBolla"));
        return;
    }
    QString deposito, sedeDiv, trasportatore;
    int32_t data = 0;
    if (bolla) {
        // The header buffer is replaced only after a successful read. The same data stand at
        // different offsets in the two record types, so each branch picks its own.
        RecTBolle = r;
        deposito = Testo(r, 32, 3);
        m.Cod_Cli = Testo(r, 16, 6);
        data = Lungo(r, 44);
        m.CausaleMag = Testo(r, 41, 3);
        sedeDiv = Testo(r, 200, 6);
        trasportatore = Testo(r, 166, 6);
    } else {
        RecTFattu = r;
        deposito = Testo(r, 21, 3);
        m.Cod_Cli = Testo(r, 30, 6);
        data = Lungo(r, 12);
        m.CausaleMag = Testo(r, 18, 3);
        sedeDiv = Testo(r, 36, 6);
        trasportatore = Testo(r, 96, 6);
        // Reset to the empty mask so that the test further down fills it with this invoice's date.
        // For a delivery note a date already in the field is kept.
        m.DataFattura = QStringLiteral("  /  /    ");
        m.NumeroFattura = m.NumeroBolla;
        m.AlfaFattura = m.AlfaBolla;
    }
    // The document's own deposit, found by its code: codes need not run 000, 001, 002 without gaps.
    for (int i = 0; i < m.depositi.size(); ++i)
        if (m.depositi[i].left(3) == deposito)
            m.depositoScelto = i;
    // Leaves the customer in RecAnagra, where the DatiTrasporto lines below take it from.
    m.Descr_Cli = LeggiAnagrafica(seiCifre(m.Cod_Cli));
    QString d = QString::number(data);
    int16_t tipo = 3;
    m.Data_Bolla = FormattaDato(d, tipo, 10, 0, 0, QString());
    if (m.DataFattura.trimmed() == QLatin1String("/  /"))
        m.DataFattura = m.Data_Bolla;
    documentoTrovato = true;
    TpCaus = QString::number(ControllaCausale(m.CausaleMag));
    if (TpCaus == QLatin1String("9999")) {
        // The user stopped at the missing causal: the document is not taken for printing.
        documentoTrovato = false;
        return;
    }
    m.DesCauMag = DesCau;
    const auto capCitta = [](const QByteArray& a) {
        // The record holds town, province and postal code one after the other; the printed line
        // puts the postal code first.
        return Testo(a, 109, 5) + QLatin1Char(' ') + Testo(a, 82, 25) + QLatin1Char(' ') + Testo(a, 107, 2);
    };
    // The customer's lines must be copied before the transporter is looked up, since that read
    // reuses RecAnagra.
    DatiTrasporto[0] = Testo(RecAnagra, 7, 40);
    DatiTrasporto[1] = Testo(RecAnagra, 47, 35);
    DatiTrasporto[2] = capCitta(RecAnagra);
    // A document without its own destination or transporter prints none, never the last one's.
    DatiTrasporto[3].clear();
    DatiTrasporto[4].clear();
    // A blank or zero code means the goods have no destination of their own.
    if (vb::ValOZero(sedeDiv) != 0) {
        // The returned text is ignored on purpose: for a missing destination it would be the error
        // sentence, while the blank RecSede gives blank lines.
        LeggiSediClFo(seiCifre(m.Cod_Cli), QStringLiteral("D"), sedeDiv);
        DatiTrasporto[3] = Testo(RecSede, 14, 40);
        DatiTrasporto[4] = Testo(RecSede, 54, 35);
    }
    DatiTrasporto[7].clear();
    DatiTrasporto[8].clear();
    DatiTrasporto[9].clear();
    if (vb::ValOZero(trasportatore) != 0) {
        // From here RecAnagra holds the transporter, no longer the customer.
        LeggiAnagrafica(trasportatore);
        DatiTrasporto[7] = Testo(RecAnagra, 7, 40);
        DatiTrasporto[8] = Testo(RecAnagra, 47, 35);
        DatiTrasporto[9] = capCitta(RecAnagra);
    }
    DatiTrasporto[13] = Testo(azienda[1], 113, 25);
    DatiTrasporto[15] = m.Data_Bolla;
}

}  // namespace cellarix::velmpdoc
