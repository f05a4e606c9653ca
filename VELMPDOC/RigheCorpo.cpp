// The body rows: the document's movements read by their reference, chosen by the form's filters,
// sorted, and gathered into the rows of the wine documents.
#include "VELMPDOC/Documenti.h"

#include "VELMPDOC/DocumentiComuni.h"
#include "platform/host/Chiavi.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/ArticleRecords.h"
#include "shared/text/VbText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cellarix::velmpdoc {

namespace {

// Bytes of the header into the image, as ScriviTesto writes the header's text: plain ASCII as it
// stands, anything else through the text.
void copiaCampo(QByteArray& r, int offset, int larghezza, const QByteArray& t, int da, int quanti)
{
    if (offset + larghezza > r.size())
        return;
    if (da >= t.size())
        return ScriviTesto(r, offset, larghezza, Testo(t, da, quanti));
    const QByteArrayView b(t.constData() + da, std::min<qsizetype>(quanti, t.size() - da));
    if (!cp1252::isAscii(b))
        return ScriviTesto(r, offset, larghezza, Testo(t, da, quanti));
    const qsizetype n = std::min<qsizetype>(larghezza, b.size());
    char* p = r.data() + offset;
    std::memcpy(p, b.data(), size_t(n));
    std::memset(p + n, ' ', size_t(larghezza - n));
}

// Digits of a non-negative number into the image, at least minimo of them, cut to larghezza.
void scriviCifre(QByteArray& r, int offset, int larghezza, int64_t v, int minimo)
{
    if (offset + larghezza > r.size())
        return;
    char cifre[24];
    int n = 0;
    do {
        cifre[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n < minimo)
        cifre[n++] = '0';
    char* p = r.data() + offset;
    int k = 0;
    for (; k < larghezza && k < n; ++k)
        p[k] = cifre[n - 1 - k];
    for (; k < larghezza; ++k)
        p[k] = ' ';
}

}  // namespace

void Documenti::impostaRiferimento(QByteArray& r, int16_t riga) const
{
    const bool bolla = m.TipoDoc == 0;
    const QByteArray& t = testata();
    // Every row of a note is looked for by this reference: its fields are laid as bytes.
    const int32_t giorno = Lungo(t, bolla ? 44 : 12);
    const auto scriviData = [&](int offset) {
        if (giorno >= 0)
            scriviCifre(r, offset, 8, giorno, 1);
        else
            ScriviTesto(r, offset, 8, QString::number(giorno));
    };
    ScriviTesto(r, 0, 1, QStringLiteral(" "));
    if (bolla)
        copiaCampo(r, 51, 3, t, 1, 3);
    else
        ScriviTesto(r, 51, 3, QStringLiteral("1") + m.RegIvaV);
    scriviData(54);
    copiaCampo(r, 62, 1, t, 4, 1);
    copiaCampo(r, 63, 6, t, 5, 6);
    if (bolla)
        copiaCampo(r, 69, 1, t, 11, 1);
    else
        ScriviTesto(r, 69, 1, QStringLiteral("F"));
    scriviData(70);
    ScriviTesto(r, 78, 1, QStringLiteral("0"));
    copiaCampo(r, 79, 3, t, bolla ? 41 : 18, 3);
    if (riga >= 0)
        scriviCifre(r, 82, 3, riga, 3);
    else
        ScriviTesto(r, 82, 3, vb::Format(riga, u"000"));
}

void Documenti::leggiRigheDocumento()
{
    RigheDocumento& d = righeDocumento_;
    d.valida = false;
    d.completa = false;
    d.generazione = 0;
    for (int16_t n : d.numeri)
        d.righe[size_t(n)] = QByteArray();
    d.numeri.clear();
    const host::DefinizioneFile* def = host::definizioneFile(host::file::MOVMAG);
    if (!def)
        return;
    // The rows' keys differ only in the row's number, which ends the key: the scan starts before
    // number 000 and ends at the first key of another document.
    QByteArray cursore = RecMovmag;
    impostaRiferimento(cursore, 0);
    d.riferimento = cursore.size() >= 85 ? cursore.mid(51, 31) : QByteArray();
    const QByteArray prima = host::chiave(*def, 2, cursore);
    if (!prima.endsWith("000"))
        return;
    const QByteArray prefisso = prima.left(prima.size() - 3);
    ScriviTesto(cursore, 82, 3, spazi(3));
    if (host::chiave(*def, 2, cursore) != prefisso + "   ")
        return;
    // Taken before the scan: a commit while it runs shows as another mark at the rows' use.
    if (host::TimbroArchivio(h).isEmpty())
        return;
    d.generazione = host::GenerazioneArchivio(h);
    if (d.generazione == 0)
        return;
    // Given as a prefix, the reference keeps the store from reading rows of the documents after it.
    const QString testoPrefisso = cp1252::decode(prefisso);
    const QString entro = cp1252::encode(testoPrefisso) == prefisso ? testoPrefisso : QString();
    for (int letti = 0; letti <= 1000; ++letti) {
        host::LetturaNextRec32(h, host::file::MOVMAG, cursore, 2, entro);
        const int16_t esito = host::SpGetErcode();
        if (esito == host::ErcodeFineLettura || esito == host::ErcodeChiaveInesistente) {
            d.completa = true;
            break;
        }
        if (esito != host::ErcodeFatto)
            break;
        QByteArray immagine = host::ImmagineCorrente(h, host::file::MOVMAG);
        const QByteArray k = host::chiave(*def, 2, immagine);
        if (!k.startsWith(prefisso)) {
            d.completa = true;
            break;
        }
        // A row is asked for by its number's three digits: a key ending otherwise is never asked.
        const QByteArrayView numero = QByteArrayView(k).sliced(prefisso.size());
        if (numero.size() != 3 || !std::all_of(numero.begin(), numero.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int16_t n = int16_t((numero[0] - '0') * 100 + (numero[1] - '0') * 10 + (numero[2] - '0'));
        // Of records with equal keys, the first in key-1 order: the one a read by the key gives.
        if (d.righe[size_t(n)].isNull()) {
            d.righe[size_t(n)] = std::move(immagine);
            d.numeri.push_back(n);
        }
    }
    d.valida = true;
}

bool Documenti::letturaRiga(int16_t riga)
{
    RigheDocumento& d = righeDocumento_;
    if (d.valida && riga >= 0 && host::GenerazioneArchivio(h) == d.generazione) {
        // The digits the reference lays for the number: a number past 999 is cut to its first three.
        int numero = riga;
        while (numero >= 1000)
            numero /= 10;
        // The reference as impostaRiferimento lays it, the document's part laid out once.
        const auto riferimento = [&] {
            if (d.riferimento.size() != 31 || RecMovmag.size() < 85)
                return impostaRiferimento(RecMovmag, riga);
            char* p = RecMovmag.data();
            p[0] = ' ';
            std::memcpy(p + 51, d.riferimento.constData(), 31);
            p[82] = char('0' + numero / 100);
            p[83] = char('0' + numero / 10 % 10);
            p[84] = char('0' + numero % 10);
        };
        const QByteArray& trovata = d.righe[size_t(numero)];
        if (!trovata.isNull()) {
            // As a read by the key fills the buffer: a shorter record leaves the buffer's own bytes,
            // the reference laid in them, after it.
            if (trovata.size() < RecMovmag.size())
                riferimento();
            std::memcpy(RecMovmag.data(), trovata.constData(), size_t(std::min(RecMovmag.size(), trovata.size())));
            return true;
        }
        if (d.completa) {
            riferimento();
            return false;
        }
    }
    impostaRiferimento(RecMovmag, riga);
    return leggi(RecMovmag, host::file::MOVMAG, 2);
}

int16_t Documenti::scansioneRighe()
{
    int16_t conta = 0;
    righeLette.clear();
    // One scan of the document's rows instead of a read for each row number; read again later, a
    // row is asked of the store.
    leggiRigheDocumento();
    for (;;) {
        const bool letta = letturaRiga(PMovMag);
        ++PMovMag;
        if (!letta || PMovMag > 1000)
            break;
        if (m.tstampa == 2 || m.tstampa == 3) {
            righeLette.push_back(RecMovmag);
            ++conta;
            continue;
        }
        const QString codArt = Testo(RecMovmag, 10, 13);
        if (speciale(codArt, kDCMF))
            continue;
        if (LeggiArticolo(codArt)) {
            if (m.SoloArtVino && CercaCatVino(Testo(RecAngart, 119, 13)).isEmpty())
                continue;
            const QString scelto = (m.Gruppo + m.Sottogruppo).trimmed();
            if (!scelto.isEmpty()) {
                const bool uguale = (Testo(RecAngart, 92, 2) + Testo(RecAngart, 94, 3)).trimmed() == scelto;
                if (m.EsclusoGruppoMerc ? uguale : !uguale)
                    continue;
            }
        }
        OrdMovMag << Testo(RecAngart, 464, 8) + vb::Format(Lungo(RecMovmag, 132), u"000000") + codArt +
                         Testo(RecMovmag, 23, 8) + Testo(RecMovmag, 31, 8) + Testo(RecMovmag, 39, 1) +
                         Testo(RecMovmag, 40, 6) + Testo(RecMovmag, 4, 6) + Testo(RecMovmag, 46, 5) +
                         Testo(RecMovmag, 1, 3);
        ++conta;
    }
    righeDocumento_.valida = false;
    OrdMovMag.sort();
    return conta;
}

int16_t Documenti::raggruppa(bool& fermo)
{
    int16_t n = 0;
    fermo = false;
    for (const QString& linea : std::as_const(OrdMovMag)) {
        RecMovmag = vuoto(rec::RecMovmag::type);
        ScriviTesto(RecMovmag, 1, 3, linea.mid(61, 3));
        ScriviTesto(RecMovmag, 4, 6, linea.mid(50, 6));
        ScriviTesto(RecMovmag, 10, 13, linea.mid(14, 13));
        ScriviTesto(RecMovmag, 23, 8, linea.mid(27, 8));
        ScriviTesto(RecMovmag, 31, 8, linea.mid(35, 8));
        ScriviTesto(RecMovmag, 39, 1, linea.mid(43, 1));
        ScriviTesto(RecMovmag, 40, 6, linea.mid(44, 6));
        ScriviTesto(RecMovmag, 46, 5, linea.mid(56, 5));
        if (!leggi(RecMovmag, host::file::MOVMAG, 1)) {
            // Another row's data would print in its place: the row is left out, and the user told.
            ui::messageBox(QStringLiteral("Errore nella lettura dei Movimenti di magazzino "), kTitolo, ui::Buttons::OK,
                           ui::Icon::Information);
            continue;
        }
        const double quantita = Doppio(RecMovmag, 216);
        const QString descr2 = Testo(RecMovmag, 177, 30);
        double colli = 0;
        int16_t pezzi = 0;
        try {
            if (StPezzi != QLatin1String("NO") && !descr2.trimmed().isEmpty()) {
                colli = vb::CLng(std::fabs(NumeroVirgola(descr2.mid(PosPezzi - 1, 9).trimmed())));
                pezzi = vb::CInt(vb::ValOZero(descr2.mid(PosPezzi + 10, 3).trimmed()));
            } else {
                colli = Intero(RecMovmag, 256);
                pezzi = colli > 0 ? int16_t(std::floor(quantita / colli)) : 0;
            }
        } catch (const std::overflow_error&) {
            colli = 0;
            pezzi = 0;
        }
        const QString codArt = Testo(RecMovmag, 10, 13);
        if (!LeggiArticolo(codArt))
            ui::messageBox(QStringLiteral("L'articolo ") + codArt.trimmed() +
                               QStringLiteral(" di una riga del documento non è presente in archivio: la riga è stampata "
                                              "senza i dati dell'articolo."),
                           kTitolo, ui::Buttons::OK, ui::Icon::Exclamation);
        const QString nomenclatura = Testo(RecAngart, 464, 8);
        const float capacita = Singolo(RecAngart, 80);
        const float qtaSec = float(quantita * capacita);
        const float netto = float(quantita * Singolo(RecAngart, 88));
        const float lordo = float(quantita * Singolo(RecAngart, 84));
        if (m.XNomenclatura && n > 0 && nomenclatura.trimmed() == RigheCorpo[size_t(n)].CodNomenclatura.trimmed()) {
            RigaCorpo& r = RigheCorpo[size_t(n)];
            r.Quantita += quantita;
            r.Colli += colli;
            r.QtaSecondaria += qtaSec;
            r.PesoNetto += netto;
            r.PesoLordo += lordo;
            continue;
        }
        if (n >= 100) {
            ui::messageBox(QStringLiteral("Il documento ha più di 100 righe da stampare. Impossibile proseguire."), kTitolo,
                           ui::Buttons::OK, ui::Icon::Information);
            fermo = true;
            return n;
        }
        RigaCorpo& r = RigheCorpo[size_t(++n)];
        r.CodArt = codArt;
        r.CodNomenclatura = nomenclatura;
        r.DescrRiga1 = Testo(RecMovmag, 147, 30);
        r.DescrRiga2 = descr2;
        for (int k = 1; k <= 100; ++k) {
            const QString& l = TabellaNomenclature[size_t(k)];
            const double codice = vb::ValOZero(QStringLiteral("0") + l.mid(1, 8).trimmed());
            if (codice == 0)
                break;
            if (codice == vb::ValOZero(QStringLiteral("0") + nomenclatura.trimmed())) {
                r.DescrNomencl1 = l.mid(10, 30);
                r.DescrNomencl2 = l.mid(41, 30);
                break;
            }
        }
        r.UnMisRiga = Testo(RecMovmag, 207, 2);
        r.UnMisSecondaria = Testo(RecAngart, 76, 2);
        r.Quantita = quantita;
        r.Colli = colli;
        r.PezziPerCollo = pezzi;
        r.QtaSecondaria = qtaSec;
        r.PesoNetto = netto;
        r.PesoLordo = lordo;
        r.GradoAlcolico = vb::ValOZero(QStringLiteral("0") + Testo(RecAngart, 407, 6).trimmed());
        r.Moltiplicatore = capacita;
        r.Colore = Testo(RecAngart, 413, 9);
    }
    return n;
}

}  // namespace cellarix::velmpdoc
