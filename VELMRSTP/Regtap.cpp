/*
 * Prints a deposit's register of IVA stamps as a test or definitive print, or a check of stamps
 * against stock. InitCatForTap lists the stamps in ConIva, and a stamp's place in that list is its
 * subscript in the quantity arrays, so the list must be filled before anything is counted.
 * EsaminaMovMag then scans the movements, prints the register lines and fills the arrays; for the
 * check it only counts, next to the stock counted by CalcolaEsistenzaArticoli. StampaTotaliTappi
 * turns the arrays into the closing summary and, in a definitive print, posts the stamps still to
 * be moved through registra. The flags interrotta, erroreLettura and scritturaFallita record how a
 * run went.
 */
#include "VELMRSTP/Regtap.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "registers/Campi.h"
#include "registers/Causali.h"
#include "registers/Movimento.h"
#include "registers/Progressivi.h"
#include "registers/Registrazioni.h"
#include "registers/Scansione.h"
#include "registers/Unita.h"
#include "shared/codec/Cp1252.h"
#include "shared/helpers/FormattaColonna.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace cellarix::velmrstp {

namespace A = rec::RecAngart;
namespace C = rec::RecConart;
namespace M = rec::RecMovmag;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The number at the start of a text, with 0 also for one too large for a double.
// PosizioneContrassegno relies on the 0 of a blank text to say that there is no stamp.
double numeroDi(QStringView t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

// The text is taken by value because FormattaColonna rewrites its argument in place; the caller's
// string stays as it was.
QString colonna(QString v, int16_t tipo, int16_t larghezza)
{
    return FormattaColonna(v, tipo, larghezza, 0);
}

// A whole number in a column of the given width. One that does not fit comes back as asterisks,
// and that is what conta looks for in EsaminaMovMag.
QString numero(double v, int16_t larghezza)
{
    return colonna(vb::Str(v), 2, larghezza);
}

QString dataBreve(const QString& aaaammgg)
{
    return colonna(aaaammgg, 3, 6);
}

// q rounded to a whole number of the register; none when it lies beyond them.
std::optional<int32_t> intero(double q)
{
    // A quantity out of the 32-bit range becomes an empty result, not an exception, so the print
    // can name the movement and column concerned instead of breaking off.
    try {
        return vb::CLng(q);
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

// The stamps a movement's quantity stands for, by the article's free fields.
double contrassegni(double quantita, const rec::Record& articolo)
{
    // The ratio is rounded to a whole stamp, halves going to the even number in the default
    // rounding mode: 2.5 gives 2 and 3.5 gives 4. Articolo::contrassegni rounds in the same way,
    // so the stock side and the movement side of the check agree.
    return std::nearbyint(registri::CalcolaQtaConfezioni(quantita, articolo.get(A::ArtConfezione),
                                                         articolo.get(A::ContrSuCont), articolo.get(A::PezziConfezione)));
}

// Stock is the opening quantity plus the three kinds of load, less the three kinds of unload: 100
// + 20 + 5 + 0 - 30 - 2 - 0 leaves 93.
double esistenza(const rec::Record& c)
{
    return c.get(C::GiacenzaIniziale) + c.get(C::CarichiFornitore) + c.get(C::CarichiInterni) +
           c.get(C::AltriCarichi) - c.get(C::ScarichiVendita) - c.get(C::ScarichiInterni) - c.get(C::AltriScarichi);
}

// Reads the card of an article in a deposit into c; the record manager's status.
int16_t leggiScheda(qintptr h, const QString& deposito, const QString& codArt, rec::Record& c)
{
    // The key on index 4 is made of these four fields, so all of them must be set before the read.
    // The status tells a found card from a missing one; callers must test it before they use the
    // amounts in c.
    c.setBytes(C::InizioRec, " ");
    c.set(C::CodDep, deposito);
    c.set(C::CodArt, codArt);
    c.setBytes(C::ChiaveAgg, "000000");
    host::LetturaEqRec32(h, 4, 1, c.image(), 0);
    return host::SpGetErcode();
}

// Only a status other than done and below the missing-key code is a failure. From that code
// upwards the article simply has no card in the deposit, and callers take its stock as zero.
bool erroreScheda(int16_t stato)
{
    return stato != host::ErcodeFatto && stato < host::ErcodeChiaveInesistente;
}

void avviso(const QString& testo, const QString& titolo)
{
    ui::messageBox(testo, titolo, ui::Buttons::OK, ui::Icon::Information);
}

// True only for Yes, so callers treat everything else as a refusal to go on.
bool domanda(const QString& testo, const QString& titolo)
{
    ui::beep();
    return ui::messageBox(testo, titolo, ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::Yes;
}

// A reversal turns a load ("1") into an unload ("2") and the other way round; other types pass
// through as they are.
QString scambia(const QString& tipo)
{
    if (tipo == QLatin1String("1"))
        return QStringLiteral("2");
    if (tipo == QLatin1String("2"))
        return QStringLiteral("1");
    return tipo;
}

QString intestazioneAzienda(qintptr h, const char* titolo, const char* coda)
{
    return QString::fromUtf8(titolo) + vb::padCut(LeggiAzienda(h), 40) + QString::fromUtf8(coda);
}

}  // namespace

// Reads the options over their defaults: a file that yields no lines leaves the defaults in place,
// with illeggibile set by the reader. Values are put in capitals here because the rest of the code
// compares them with "SI" and "NO" exactly.
OpzioniRegtap LeggiFileIni(const QString& file)
{
    OpzioniRegtap o;
    const auto righe = OpzioniCantina::Leggi(file, o.illeggibile);
    if (!righe)
        return o;
    o.FlSA = righe->Valore(QStringLiteral("FLEGGA_SCHEDEARTICOLI"), 2, o.FlSA).toUpper();
    o.DepLav = righe->Valore(QStringLiteral("DEPOSITODILAVOROORDIN"), 3, o.DepLav).toUpper();
    o.RiStampa = righe->Valore(QStringLiteral("STAMPA_REGISTRICANTIN"), 2, o.RiStampa).toUpper();
    return o;
}

// Only type 2, the numbers, is laid out here; the other types go to the shared function. The
// result is written into valore as well as returned. A number that does not fit becomes a full
// column of asterisks, never a cut number that would read as another value.
QString FormattaColonna(QString& valore, int16_t tipo, int16_t larghezza, int16_t decimali)
{
    if (tipo != 2) {
        int16_t t = tipo;
        return cellarix::FormattaColonna(valore, t, larghezza, decimali);
    }
    // The text is trimmed before it is read, since vb::Str puts a space in front of a positive
    // number.
    valore = valore.trimmed();
    const double v = numeroDi(valore);
    // An infinity or what is no number (as the number's text writes it) has no digits: it fits no
    // column, however wide.
    if (!std::isfinite(v) || TestoNonFinito(valore, true)) {
        valore = QString(qMax<int16_t>(larghezza, 0), u'*');
        return valore;
    }
    // Zero goes to the shared function as type 1, with no decimals, whatever decimali says.
    if (v == 0) {
        int16_t t = 1;
        return cellarix::FormattaColonna(valore, t, larghezza, 0);
    }
    // One more digit place than the width is asked of the format, so a number too long keeps its
    // digits and is caught by the length test below.
    QString testo = vb::Format(v, QString(qMax<int16_t>(larghezza, 0), u'#') + QStringLiteral("0.") +
                                      QString(qMax<int16_t>(decimali, 0), u'0'));
    // Without decimals the format ends in its bare separator. The comma is dropped and its place
    // kept as a blank: 12 in ten columns becomes "12,", then seven spaces, "12" and one space. The
    // blank counts towards the width, so ten columns hold nine characters of such a number.
    const bool virgola = testo.endsWith(u',');
    if (virgola)
        testo.chop(1);
    const int spazio = virgola ? 1 : 0;
    if (testo.size() + spazio > larghezza)
        valore = QString(qMax<int16_t>(larghezza, 0), u'*');
    else
        valore = QString(larghezza - spazio - testo.size(), u' ') + testo + QString(spazio, u' ');
    return valore;
}

// The subscript of the stamp in the quantity arrays, taken from what CercaContIva returns. An
// entry has 17 characters: 13 of code, one of type, a space and two of unit. After them comes the
// position counted from 1, so " 3" gives 2. An empty result gives -1, which callers must test
// before using it as a subscript.
int PosizioneContrassegno(const QString& risultato)
{
    return int(numeroDi(QStringView(risultato).mid(17))) - 1;
}

Regtap::Regtap() : pagina(registri::FormaPagina{{1, 2, 3, 4, 5, 6, 7, 8}, 2, 10, 11}) {}

// PConIva and ConIva are cleared together because CercaContIva and the summary read ConIva up to
// PConIva. The arrays must go back to zero too: the scans and the print add to what they hold.
void Regtap::AzzeraDatiStampa()
{
    PConIva = 0;
    PMovMag = 0;
    DesCau.clear();
    TpCaus.clear();
    ConIva.clear();
    for (auto* t : {&QtaCarico, &QtaScarico, &QtaCaricoContr, &QtaScaricoContr, &QtaCaricoSucc, &QtaScaricoSucc})
        t->fill(0);
    OrdMovMag.clear();
}

// Walks the articles by key 1 and lists those of group "TV" in subgroup CIA (type A) or CIV (type
// V). The order found here fixes the subscripts of the quantity arrays, so the list must not be
// rebuilt once counting has begun.
void Regtap::InitCatForTap()
{
    PConIva = 0;
    ConIva.clear();
    rec::Record a(A::type);
    host::LetturaFirstRec32(handle, 1, 1, a.image(), QString(), 0, 0);
    for (; host::SpGetErcode() == host::ErcodeFatto; host::LetturaNextRec32(handle, 1, a.image(), 1, QString(), 0, 0)) {
        if (a.get(A::GruppoMerc) != QLatin1String("TV"))
            continue;
        const QString sotto = a.get(A::SottogruppoMerc).toUpper();
        QString tipo;
        if (sotto == QLatin1String("CIA"))
            tipo = QStringLiteral("A");
        else if (sotto == QLatin1String("CIV"))
            tipo = QStringLiteral("V");
        else
            continue;
        // The limit is tested before the entry is added, so the list never passes NConIva. Stamps
        // beyond it are not listed, and articles that carry them are later treated as having an
        // unknown stamp.
        if (PConIva + 1 > NConIva) {
            ui::beep();
            avviso(QStringLiteral("Raggiunto il numero massimo dei Contrassegni Iva Gestibili"), titolo);
            break;
        }
        ++PConIva;
        // Fixed layout that other methods cut by position: code from 0, type at 13, a space at 14
        // and the unit from 15. CercaContIva, articolo and StampaTotaliTappi must change with it.
        ConIva << a.get(A::CodArt) + tipo + u' ' + a.get(A::UnMisSec);
    }
}

// The code must come padded to 13 characters, as the entries hold it; a shorter one matches
// nothing. The position is appended from 1, with the space that vb::Str puts before it, so that
// one string carries both the entry and its subscript.
QString Regtap::CercaContIva(const QString& codiva) const
{
    for (int i = 0; i < PConIva; ++i)
        if (ConIva[i].left(13) == codiva)
            return ConIva[i] + vb::Str(double(i + 1));
    return QString();
}

// Adds up, stamp by stamp, how many stamps the bottled stock of the deposit stands for. The sums
// go into QtaCarico, which the check prints as column (4). InitCatForTap must have run and the
// arrays must be zero. False is returned only when the operator declines to go on after an unknown
// stamp.
bool Regtap::CalcolaEsistenzaArticoli()
{
    rec::Record a(A::type);
    rec::Record c(C::type);
    host::LetturaFirstRec32(handle, 1, 1, a.image(), QString(), 0, 0);
    for (; host::SpGetErcode() == host::ErcodeFatto; host::LetturaNextRec32(handle, 1, a.image(), 1, QString(), 0, 0)) {
        const QString contrassegno = a.get(A::CodContrVendita);
        // Stamps themselves and articles without a stamp code are left out: only the goods that
        // carry a stamp count here.
        if (a.get(A::GruppoMerc) == QLatin1String("TV") || contrassegno.trimmed().isEmpty())
            continue;
        const QString codArt = a.get(A::CodArt);
        const QString c_iva = CercaContIva(vb::padCut(contrassegno, 13));
        if (c_iva.isEmpty()) {
            if (!domanda(QStringLiteral("L'Articolo ") + codArt + QStringLiteral(" riporta un contrassegno Iva inesistente") +
                             kCrLf + QStringLiteral(" Prosegui ?"),
                         QStringLiteral("Attenzione!")))
                return false;
            continue;
        }
        if (c_iva.mid(13, 1) == QLatin1String("A")) {
            ui::beep();
            avviso(QStringLiteral("L'Articolo ") + codArt + QStringLiteral(" riporta un contrassegno Iva non ammesso"),
                   titolo);
            continue;
        }
        const int n = PosizioneContrassegno(c_iva);
        if (n < 0)
            continue;
        const int16_t stato = leggiScheda(handle, DepositoCorrente, codArt, c);
        if (erroreScheda(stato)) {
            avviso(QStringLiteral("Errore nella lettura dei Dati Contabili dell' Articolo ") + codArt, titolo);
            return true;
        }
        // An article without a card in this deposit counts as zero stock, whatever the record
        // still holds from the article before.
        const double x = stato == host::ErcodeFatto ? esistenza(c) : 0;
        registri::SommaConteggio(QtaCarico[n], contrassegni(x, a));
    }
    return true;
}

// All lines are cleared first, since a header left by an earlier section would show through. A
// check gets only the row of asterisks here: its titles are set by StampaTotaliTappi.
void Regtap::testataRegistro(const Selezioni& s)
{
    QStringList& t = pagina.RigheTestata;
    for (QString& r : t)
        r.clear();
    t[10] = QString(132, u'*');
    if (s.Tstampa == 2)
        return;
    t[1] = QString(132, u'=');
    t[2] = intestazioneAzienda(handle, "===  R E G I S T R O   CARICO E SCARICO CONTRASSEGNI IVA Societa': ",
                               "       Foglio n. 0000 ===");
    t[3] = t[1];
    t[4] = QStringLiteral("     Da Data: ") + s.TData + QStringLiteral("     A data: ") + s.TdataF +
           QStringLiteral("   -  Deposito:") + s.DepositoScelto + QStringLiteral(" - ") +
           (s.Tstampa == 1 ? QStringLiteral("STAMPA DEFINITIVA") : QStringLiteral("STAMPA DI PROVA  "));
    t[5] = QStringLiteral("------|--------|--------|---|--------------------|---------------------|---------------------|"
                          "------|------------------------------|");
    t[6] = QStringLiteral("Progr.|Data    |Numero  |C. |CAUSALE             | Produzione Propria  |    Compravendita    |"
                          "Codice|Rag.Sociale Cliente/Fornitore |");
    t[7] = QStringLiteral("Riga  |Document|Docum.  |IVA|                    |  Carico  | Scarico  |  Carico  | Scarico  |"
                          "Cli/Fo|                              |");
    t[8] = QStringLiteral("------|--------|--------|---|--------------------|----------|----------|----------|----------|"
                          "------|------------------------------|");
}

// Looks up an article once and keeps what the lines need of it, already worked out. A code that
// does not exist is kept too, so that it is not searched again for each of its movements; it gives
// a null pointer. The pointer leads into the cache, which verificaLetti empties: it must not be
// held from one movement to the next.
const Regtap::Articolo* Regtap::articolo(QByteArrayView codice)
{
    auto it = articoli_.find(registri::chiaveByte(codice));
    if (it == articoli_.end()) {
        Articolo a;
        if (const QByteArray* letto = consultazioni.articolo(codice)) {
            const rec::Record r(A::type, *letto);
            a.esiste = true;
            a.codArt = registri::TestoCampo(codice).vista().toString();
            a.tv = r.get(A::GruppoMerc).toUpper() == QLatin1String("TV");
            const QString sotto = r.get(A::SottogruppoMerc).toUpper();
            a.sottogruppo = sotto == QLatin1String("CIA") ? 1 : sotto == QLatin1String("CIV") ? 2 : 0;
            const QString contrassegno = r.get(A::CodContrVendita);
            a.senzaContrassegno = contrassegno.trimmed().isEmpty();
            // A stamp is looked up by its own code, any other article by the code of the stamp it
            // carries. When nothing is found c_iva is empty, and so trovato is false and posizione
            // is -1.
            const QString c_iva = a.tv ? CercaContIva(a.codArt) : CercaContIva(vb::padCut(contrassegno, 13));
            a.trovato = !c_iva.isEmpty();
            a.acquisto = c_iva.mid(13, 1) == QLatin1String("A");
            a.posizione = PosizioneContrassegno(c_iva);
            a.colonnaIva = cp1252::encode(colonna(c_iva.mid(15, 2), 0, 3));
            a.confezioni = registri::Confezioni(r.get(A::ArtConfezione), r.get(A::ContrSuCont), r.get(A::PezziConfezione));
        }
        it = articoli_.emplace(std::string(registri::chiaveByte(codice)), std::move(a)).first;
    }
    return it->second.esiste ? &it->second : nullptr;
}

// The count before rounding. The print passes it to intero, which can tell that it is out of
// range.
double Regtap::Articolo::pezzi(double quantita) const
{
    return confezioni(quantita);
}

double Regtap::Articolo::contrassegni(double quantita) const
{
    return std::nearbyint(pezzi(quantita));
}

// Drops what was derived from records once consultazioni reports a new generation. It must run
// before a cached article, counterpart or causale is used for a movement. The number columns in
// quantita_ can stay, as they depend on nothing but the number.
void Regtap::verificaLetti()
{
    const quint64 g = consultazioni.generazione();
    if (g != generazione_) {
        articoli_.clear();
        controparti_.clear();
        colonneCausali_.clear();
        generazione_ = g;
    }
}

// Code and name columns of a counterpart, encoded once per number: 57 starts with "000057", then
// the bar and 30 columns of name. A number below 1 means no counterpart and keeps both columns
// empty, so the bars stay in line.
const QByteArray& Regtap::controparte(int32_t cliFor)
{
    return controparti_(cliFor, [&] {
        QString colonne;
        if (cliFor >= 1) {
            const QString codice = QStringLiteral("%1").arg(cliFor, 6, 10, QLatin1Char('0'));
            AccodaColonna(colonne, codice, 1, 6);
            colonne += u'|';
            AccodaColonna(colonne, consultazioni.controparte(codice, QString(), false).testo, 0, 30);
        } else {
            AccodaColonna(colonne, {}, 1, 6);
            colonne += u'|';
            AccodaColonna(colonne, {}, 0, 30);
        }
        return cp1252::encode(colonne);
    });
}

// The text comes from DesCau, which must already be that of this causale. The reversal is part of
// the cache key, because the same code is looked up apart for a reversal. When letta is false
// nothing enters the cache, and the result lies in one buffer that the next such call overwrites.
const QByteArray& Regtap::colonnaCausale(QByteArrayView causale, bool storno, bool letta)
{
    const auto colonna = [&] {
        QString c;
        AccodaColonna(c, DesCau, 0, 20);
        return cp1252::encode(c);
    };
    if (!letta) {
        colonnaCausale_ = colonna();
        return colonnaCausale_;
    }
    std::string k(causale.data(), std::size_t(causale.size()));
    k.push_back(storno ? '1' : '0');
    auto it = colonneCausali_.find(k);
    if (it == colonneCausali_.end())
        it = colonneCausali_.emplace(std::move(k), colonna()).first;
    return it->second;
}

const QByteArray& Regtap::colonnaQuantita(int32_t q)
{
    return quantita_(q, [&] { return cp1252::encode(numero(q, 10)); });
}

// Works in two passes: the first selects movements and sorts them by date into lists and sums, the
// second prints, numbers and counts the selected ones. DepositoCorrente, PosInd, ProgrDep, the
// date limits and the stamp list must be set before. A check ends after the first pass, since its
// sums are complete by then.
void Regtap::EsaminaMovMag(const Selezioni& s, const AzioniForm& form)
{
    registri::AvanzamentoScansione pannello(form.pannello);
    const bool verifica = s.Tstampa == 2;
    depositoByte_ = cp1252::encode(DepositoCorrente);
    consultazioni.inizia(handle, unitaAperta);
    generazione_ = consultazioni.generazione();
    generazioneScansione_ = generazione_;
    immagini.clear();
    // The marks and the fields after them are alike in most movements.
    immagini.condividiCode(M::FlagRegistri.offset);
    articoli_.clear();
    controparti_.clear();
    colonneCausali_.clear();
    // Numbering goes on from the last line stored for the register. The number is raised before
    // each line, so after 120 the first one printed is 121.
    PMovMag = registri::UltimaRiga(ProgrDep);
    MovMagPre = 0;
    UltimaData.clear();
    erroreLettura = false;
    scritturaFallita = false;
    interrotta = false;
    pagina.inizia();
    testataRegistro(s);

    using registri::TestoCampo;
    // The movement's fields are read as their bytes: a scan of a year must not make a text of each
    // field of each movement.
    const auto comeTesto = [](QByteArrayView campo) { return TestoCampo(campo).vista().toString(); };
    const auto testoPannello = [&](const char* cosa, const rec::Record& mov) {
        return QString::fromLatin1(cosa) + comeTesto(mov.bytes(M::CodArt)) + QStringLiteral("n.doc.") +
               mov.get(M::NumDoc) + u'/' + mov.get(M::TipoDocMov) + QStringLiteral(" del ") +
               dataBreve(mov.get(M::DataDocMov));
    };
    // The register's character of the marks; 0 when the position is outside them.
    const auto segno = [&](const rec::Record& mov) {
        // PosInd counts from 1 while the bytes count from 0: register 3 reads flag[2].
        const QByteArrayView flag = mov.bytes(M::FlagRegistri);
        return PosInd >= 1 && PosInd <= flag.size() ? flag[PosInd - 1] : '\0';
    };

    // A run that keeps what its scan read prints from the fields a line reads of its movement
    // besides key 1, kept beside the line; a definitive one keeps the images too, in the store's
    // order, for its marks to be written over after the print.
    static_assert(M::StornoMov.offset + M::StornoMov.width == M::CodCausale.offset);
    // The reversal and the causale are taken as one stretch of bytes, which holds only while the
    // two fields touch; the assertion above stops the build if the record layout changes.
    registri::CampiMovimento campi{{M::StornoMov.offset, M::StornoMov.width + M::CodCausale.width},
                                   {M::CodClFo.offset, M::CodClFo.width},
                                   {M::QtaMov.offset, M::QtaMov.width}};
    // And what a definitive print's card and mark read.
    if (s.Tstampa == 1) {
        campi.aggiungi({{M::ValoreMov.offset, M::ValoreMov.width}, {M::FlagRegistri.offset, M::FlagRegistri.width}});
        campi.limita(registri::CampiMovimento::kLimiteConImmagini);
    }

    // Pass 1: the movements of the deposit that concern a stamp, silent by key 1 while no two lines
    // tie (registers/Scansione.h); a verification, whose counts follow the order, goes by key 2.
    rec::Record mov(M::type);
    using registri::EsitoScansione;
    // The sums of later movements are saved because a scan may be done twice. Each scan starts
    // again from this copy; otherwise the movements met before the first one gave up would count
    // double.
    const auto successivi = std::pair(QtaCaricoSucc, QtaScaricoSucc);
    // One scan of the movements. With muta set nothing is shown: where the operator would have to
    // be told or asked something, chiederebbe is set and the scan is given up, to be repeated
    // aloud from the start. What is collected is therefore emptied on entry.
    const auto scansione = [&](bool muta) {
        OrdMovMag.clear();
        immagini.clear();
        MovMagPre = 0;
        std::tie(QtaCaricoSucc, QtaScaricoSucc) = successivi;
        verificaLetti();
        generazioneScansione_ = generazione_;
        bool chiederebbe = false;
        const auto movimento = [&] {
            // The deposit first, on the field's bytes: most movements of a company are not this
            // register's, and are left without decoding anything.
            if (!registri::uguale(mov.bytes(M::CodDep), DepositoCorrente))
                return;
            const char flag = segno(mov);
            // 'S' and 'c' are the two marks that scriviMarche leaves on a printed movement. With
            // RiStampa at "NO" such movements are passed over; otherwise they are taken again for
            // a reprint.
            if (opzioni.RiStampa == QLatin1String("NO") && (flag == 'S' || flag == 'c'))
                return;
            verificaLetti();
            const QByteArrayView codArt = mov.bytes(M::CodArt);
            pannello([&] { return testoPannello("  Esame Movimento ", mov); });
            const std::optional<registri::Causale> letta =
                consultazioni.causaleInScansione(mov.bytes(M::CodCausale), muta);
            if (!letta) {
                chiederebbe = true;
                return;
            }
            const registri::Causale& causale = *letta;
            DesCau = causale.DesCau;
            TpCaus = registri::TestoTipo(causale.tipo);
            if (causale.tipo == registri::CausaleInterrotta) {
                interrotta = true;
                return;
            }
            if (causale.tipo == 0)
                return;
            if (registri::senzaSpazi(codArt) == "-C" && mov.get(M::CodClFo) == 0)
                return;
            if (muta ? !registri::DifettoMovimento(mov).isEmpty() : !registri::MovimentoStampabile(mov, titolo)) {
                // The silent scan must be repeated so that the operator is told; the asking scan
                // just leaves the movement out and goes on.
                chiederebbe = muta;
                return;
            }
            const double quantita = mov.get(M::QtaMov);
            const Articolo* art = articolo(codArt);
            if (!art || quantita == 0)
                return;
            QChar tipo;
            if (art->tv) {
                if (art->sottogruppo == 0)
                    return;
                // A movement made directly on a sale stamp is accepted only with 'S' as its mark.
                // A run with RiStampa at "NO" has already passed over such a movement, so only a
                // reprint gets past this test.
                if (art->sottogruppo == 2 && flag != 'S') {
                    if (muta) {
                        chiederebbe = true;
                        return;
                    }
                    const QString cau = mov.get(M::CodCausale);
                    // These are the two causali that registra posts. They change only the advice
                    // in the message: the movement is left out in both cases.
                    const bool rettifica = cau == QLatin1String("261") || cau == QLatin1String("262");
                    QString testo = QStringLiteral("Il movimento di magazzino sottoindicato non è ammesso") + kCrLf +
                                    QStringLiteral("in quanto si riferisce a un Contrassegno Iva Vendite:") + kCrLf +
                                    QStringLiteral("Articolo          :") + art->codArt.trimmed() + kCrLf +
                                    QStringLiteral("Documento n.:") + mov.get(M::NumDoc) + mov.get(M::TipoDocMov) +
                                    QStringLiteral(" del ") + dataBreve(mov.get(M::DataDocMov)) + kCrLf +
                                    QStringLiteral("Causale         : ") + cau + u' ' + DesCau + kCrLf +
                                    QStringLiteral("Prendere nota degli estremi del movimento e provvedere a") + kCrLf +
                                    (rettifica ? QStringLiteral("verificarne la coerenza.Il movimento verrà scartato.")
                                               : QStringLiteral("eliminarlo da Movimenti magazzino. Il movimento verrà "
                                                                "scartato.")) +
                                    kCrLf + kCrLf + QStringLiteral("Prosegui nella elaborazione ?");
                    // No ends the whole run; Yes leaves out this movement alone.
                    if (!domanda(testo, QStringLiteral("Attenzione!")))
                        interrotta = true;
                    return;
                }
                if (!art->trovato)
                    return;
                tipo = u'C';
            } else {
                if (art->senzaContrassegno || !art->trovato)
                    return;
                // Goods may carry only a sale stamp: a stamp of type A is refused here, as it is
                // in CalcolaEsistenzaArticoli.
                if (art->acquisto) {
                    if (muta) {
                        chiederebbe = true;
                        return;
                    }
                    ui::beep();
                    avviso(QStringLiteral("L'Articolo ") + art->codArt +
                               QStringLiteral(" riporta un contrassegno Iva non ammesso"),
                           titolo);
                    return;
                }
                tipo = u'N';
            }
            const int n = art->posizione;
            if (n < 0)
                return;
            const bool storno = mov.bytes(M::StornoMov) == "1";
            // For the check, goods movements are netted in QtaScarico whatever their date: loads
            // add and unloads subtract, with reversals swapped first. A load of 60 stamps and a
            // sale of 24 leave 36, which the summary prints as column (2).
            if (verifica && tipo == u'N') {
                const QString t = storno ? scambia(TpCaus) : TpCaus;
                const double q = art->contrassegni(quantita);
                if (t == QLatin1String("1"))
                    registri::SommaConteggio(QtaScarico[n], q);
                else if (t == QLatin1String("2"))
                    registri::SommaConteggio(QtaScarico[n], -q);
                return;
            }
            const double data = registri::numeroCampo(mov.bytes(M::DataReg));
            // Both date limits belong to the period. Earlier movements are only counted, for the
            // question asked before the first line. Later ones matter only if they are on a stamp
            // itself: the summary needs them to work back from today's stock to the stock at the
            // start of the period.
            if (data < DataIniziale) {
                ++MovMagPre;
            } else if (data <= DataFinale) {
                // Keeping the fields, and for a definitive print the images, saves reading each
                // movement again in the second pass. Without them only key 1 is kept and the
                // movement is read again through it.
                if (tieniImmagini) {
                    campi.accoda(OrdMovMag, mov);
                    if (s.Tstampa == 1)
                        immagini.aggiungi(mov.image());
                } else {
                    registri::AccodaChiaveMovimento(OrdMovMag, mov);
                }
            } else if (tipo == u'C') {
                const QString t = storno ? scambia(TpCaus) : TpCaus;
                registri::SommaConteggio(t == QLatin1String("1") ? QtaCaricoSucc[n] : QtaScaricoSucc[n],
                                         art->contrassegni(quantita));
            }
        };
        const auto esamina = [&] {
            movimento();
            return registri::DopoMovimento(chiederebbe, interrotta);
        };
        const auto letturaFallita = [&](int16_t stato) {
            avviso(QStringLiteral("Errore ") + vb::Str(stato) +
                       QStringLiteral(" nel ciclo di lettura dei movimenti di magazzino"),
                   titolo);
            erroreLettura = true;
            return EsitoScansione::Finita;
        };
        return registri::ScorriMovimenti(handle, mov, muta, OrdMovMag, registri::LunghezzaChiaveMovimento, esamina,
                                         letturaFallita);
    };
    // A check goes straight to the scan that may ask; the prints try the silent one first and
    // repeat it only if asked to.
    EsitoScansione esito = scansione(!verifica);
    if (esito == EsitoScansione::DaRifare)
        esito = scansione(false);
    if (esito == EsitoScansione::Uscita)
        return;
    // A definitive print over part of the period would mark and post a partial set.
    if (verifica || (erroreLettura && s.Tstampa == 1))
        return;

    // Pass 2: the register lines in order.
    bool primo = true;
    // Ten blanks, the same width as colonnaQuantita gives, so an unused quantity column keeps the
    // bars in place.
    const QByteArray vuoto(10, ' ');
    RigaByte& riga = riga_;
    if (s.Tstampa == 1)
        marche_.reserve(OrdMovMag.size());
    // Wherever the print stops, what it marked is written.
    [&] {
        for (qsizetype i = 0; i < OrdMovMag.size(); ++i) {
            // The lines lie in the order they came, not in this one: what comes next is fetched while this prints.
            registri::AnticipaArrivi(OrdMovMag, i, tieniImmagini && s.Tstampa == 1 ? &immagini : nullptr);
            verificaLetti();
            // The kept fields serve only while the generation is still that of the scan. Once it
            // has changed they may no longer match the records, and the movement is read again by
            // its key.
            if (tieniImmagini && generazione_ == generazioneScansione_) {
                if (!campi.riprendi(OrdMovMag, i, mov))
                    immagini.copia(OrdMovMag.arrivo(i), mov.image());
            } else if (!registri::RileggiMovimento(handle, OrdMovMag.byteAt(i), mov)) {
                avviso(QStringLiteral("Errore nella lettura dei Movimenti di magazzino "), titolo);
                continue;
            }
            pannello([&] { return testoPannello("  Stampa Movimento ", mov); });
            if (primo) {
                primo = false;
                // Asked once, before a number is used or a line is printed, so a No leaves the
                // register untouched.
                if (MovMagPre >= 1 &&
                    !domanda(QStringLiteral("Ci sono n.") + vb::Format(MovMagPre, u"0000") +
                                 QStringLiteral(" movimenti con data registrazione ") + kCrLf + QStringLiteral("minore del ") +
                                 s.TData + QStringLiteral(" Prosegui ?"),
                             QStringLiteral("Attenzione!"))) {
                    interrotta = true;
                    return;
                }
            }
            const bool storno = mov.bytes(M::StornoMov) == "1";
            // Here the reversal is handed to the lookup, and the type it returns is used as it
            // stands. Applying scambia as in the first pass would turn it twice.
            const registri::Causale causale = consultazioni.causaleVerificata(mov.bytes(M::CodCausale), storno);
            if (causale.tipo == registri::CausaleInterrotta) {
                interrotta = true;
                return;
            }
            DesCau = causale.DesCau;
            TpCaus = registri::TestoTipo(causale.tipo);
            // An article that went away since the first pass has no stamp: it stays for a later run.
            const Articolo* art = articolo(mov.bytes(M::CodArt));
            if (!art)
                continue;
            const int n = art->posizione;
            if (n < 0)
                continue;
            // The number is checked and raised only after the article and its stamp are known to
            // exist, so a movement left out leaves no gap in the numbering.
            if (!registri::NumeroRigaDisponibile(PMovMag, titolo)) {
                interrotta = true;
                return;
            }
            ++PMovMag;
            const QByteArrayView dataReg = mov.bytes(M::DataReg);
            // Keeps the latest registration date among the printed lines, whatever their order. It
            // becomes the date of the movements that registra posts.
            if (registri::confronta(dataReg, UltimaData) > 0)
                UltimaData = comeTesto(dataReg);

            QByteArrayView data = mov.bytes(M::DataDocMov);
            // A movement without a document date shows its registration date instead.
            if (registri::numeroCampo(data) == 0)
                data = dataReg;
            const double quantita = mov.get(M::QtaMov);
            const double pezzi = art->pezzi(quantita);
            const std::optional<int32_t> pezziInteri = intero(pezzi);
            // The 0 only stands in for a count out of range. conta tests pezziInteri itself, so
            // such a line is not taken for one of zero stamps.
            const int32_t q = pezziInteri.value_or(0);
            const QByteArray* carico = &vuoto;
            const QByteArray* scarico = &vuoto;
            // A line's stamps and its deposit's totals are whole numbers of the register: a count
            // beyond them would print and add up as another number.
            const auto conta = [&](const QByteArray& fatta, int64_t& totale, QStringView colonna) {
                // Asterisks in the column matter only if lines are printed. A count beyond 32 bits
                // is reported even when just the summary is wanted, because the totals would miss
                // it.
                const bool stelle = !pezziInteri || (!s.Solo_Riepilogo && fatta.startsWith('*'));
                // The sum is made in 64 bits and stored only if it fits in 32: 2147483000 + 1000
                // gives 2147484000, above 2147483647, so the total keeps its old value and
                // capienza is told.
                const int64_t somma = totale + q;
                const bool sommata = somma >= std::numeric_limits<int32_t>::min() &&
                                     somma <= std::numeric_limits<int32_t>::max();
                if (sommata)
                    totale = somma;
                if (!stelle && sommata) [[likely]]
                    return true;
                const QString nome =
                    (art->acquisto ? QStringLiteral("Produzione Propria ") : QStringLiteral("Compravendita ")) +
                    colonna.toString();
                const auto chi = [&] { return registri::NomeMovimento(mov); };
                // The column's ten characters keep the first for the sign: it holds nine digits, fewer
                // than the register's whole numbers, and that is the limit to name.
                const auto oltre = [&](double v) {
                    return capienza.fuoriIntervallo(v, -999'999'999, 999'999'999, {nome, 10}, chi);
                };
                // The line goes on only if capienza accepts each excess. A false here ends the
                // print and sets interrotta.
                return (!stelle || oltre(pezzi)) && (sommata || oltre(double(totale) + double(q)));
            };
            bool entra = true;
            if (quantita != 0 && causale.tipo == 1) {
                carico = &colonnaQuantita(q);
                entra = conta(*carico, QtaCarico[n], u"Carico");
                // A line's count has 32 bits: the sums of them in 64 cannot pass their range.
                if (art->tv)
                    QtaCaricoContr[n] += q;
            } else if (quantita != 0 && causale.tipo == 2) {
                scarico = &colonnaQuantita(q);
                entra = conta(*scarico, QtaScarico[n], u"Scarico");
                // Movements made on the stamp itself are counted a second time apart. The summary
                // posts only the difference: with 150 stamps unloaded, 50 of them by such
                // movements, 100 remain to be posted.
                if (art->tv)
                    QtaScaricoContr[n] += q;
            }
            if (!entra) {
                interrotta = true;
                return;
            }
            const int32_t cliFor = mov.get(M::CodClFo);
            riga.clear();
            registri::AccodaInizioMovimento(riga, PMovMag, data, mov.bytes(M::NumDoc));
            registri::AccodaCampo(riga, mov.bytes(M::TipoDocMov), 0, 1);
            riga.append('|');
            riga.append(art->colonnaIva);
            riga.append('|');
            riga.append(colonnaCausale(mov.bytes(M::CodCausale), storno, causale.letta));
            riga.append('|');
            // The first pair of columns is for own production, the second for goods bought and
            // sold. The type of the stamp decides which pair is filled, and the other stays blank.
            for (const QByteArray* cella : art->acquisto ? std::array{carico, scarico, &vuoto, &vuoto}
                                                         : std::array{&vuoto, &vuoto, carico, scarico}) {
                riga.append(*cella);
                riga.append('|');
            }
            riga.append(controparte(cliFor));
            riga.append('|');
            QByteArrayView fatta = riga.vista();
            QByteArray corta;
            if (s.Tstampa == 0) {
                // The article's code over the counterpart's name, as wide as its place (the field is
                // as wide as the place).
                const QByteArrayView codice = mov.bytes(M::CodArt);
                // Bytes can be overwritten in place because the line is in a code page with one
                // byte per character. A line too short to hold the whole code goes through text
                // instead, where the replacement may lengthen it.
                if (riga.size() >= 118 + 13) {
                    riga.sovrascrivi(118, codice);
                    fatta = riga.vista();
                } else {
                    QString testo = cp1252::decode(fatta);
                    testo.replace(118, 13, vb::padCut(TestoCampo(codice).vista(), 13));
                    corta = cp1252::encode(testo);
                    fatta = corta;
                }
            }
            if (!s.Solo_Riepilogo)
                pagina.scrivi(fatta);
            // The mark is due even when only the summary is printed, since the movement has been
            // counted. It must follow the lookup of this movement's causale, because the card
            // update reads TpCaus.
            if (s.Tstampa == 1)
                marca(mov, tieniImmagini ? OrdMovMag.arrivo(i) : -1);
        }
    }();
    if (capienza.rifiutata()) {
        // After a refusal by capienza none of the collected marks is written, so the movements are
        // not marked as printed.
        marche_.clear();
    } else if (s.Tstampa == 1) {
        marche_.prendiChiavi(OrdMovMag, immagini);
        scriviMarche(mov);
    }
}

// Adds the movement's quantity and value to the loads or unloads already printed on the article's
// card. True means there is nothing left to do, which includes an article without a card; false
// means the card could not be read or rewritten, and marca then leaves the card's flag alone.
bool Regtap::aggiornaScheda(const rec::Record& mov)
{
    static const rec::Record vuota(C::type);
    // Each call starts from an empty record, so nothing of the previous card can remain in the
    // fields the key does not set.
    rec::Record c = vuota;
    const QByteArrayView codice = mov.bytes(M::CodArt);
    int16_t stato;
    // A code of plain ASCII is its bytes as text: the key is written without a text of it.
    if (cp1252::isAscii(codice)) {
        c.setBytes(C::InizioRec, " ");
        c.setBytes(C::CodDep, depositoByte_);
        c.setBytes(C::CodArt, codice);
        c.setBytes(C::ChiaveAgg, "000000");
        host::LetturaEqRec32(handle, 4, 1, c.image(), 0);
        stato = host::SpGetErcode();
    } else {
        stato = leggiScheda(handle, DepositoCorrente, mov.get(M::CodArt), c);
    }
    if (erroreScheda(stato)) {
        avviso(QStringLiteral("Errore nella lettura dei Dati Contabili della Categoria ") + mov.get(M::CodArt), titolo);
        return false;
    }
    if (stato != host::ErcodeFatto)
        return true;  // no card: nothing to bring up to date
    const double quantita = mov.get(M::QtaMov);
    const double importo = mov.get(M::ValoreMov);
    // TpCaus is the type of the line just printed, so the caller must not have moved on to another
    // movement.
    if (TpCaus == QLatin1String("1")) {
        c.set(C::QtaCarichiPrec, c.get(C::QtaCarichiPrec) + quantita);
        c.set(C::ValCarichiPrec, c.get(C::ValCarichiPrec) + importo);
    } else if (TpCaus == QLatin1String("2")) {
        c.set(C::QtaScarichiPrec, c.get(C::QtaScarichiPrec) + quantita);
        c.set(C::ValScarichiPrec, c.get(C::ValScarichiPrec) + importo);
    }
    host::RiscritturaRec32(handle, 4, c.image());
    // The status is taken before the card is unlocked, so that the result speaks of the rewrite.
    // The unlock is done whether or not the rewrite succeeded.
    const bool scritto = host::SpGetErcode() == host::ErcodeFatto;
    host::UnlockRec(handle, 4, c.image(), 2);
    return scritto;
}

// The run's unit holds the store's write lock, and a mark that fails leaves the run stored not at all
// (scritturaFallita): the card and the mark each stand alone, with no transaction of their own. The
// cards are brought up to date as the print goes, so that their sums keep its order; the marks go
// after it, in the store's order, onto the flags as the movement is stored.
void Regtap::marca(const rec::Record& mov, qsizetype immagine)
{
    // The order of the tests matters: a first flag already 'S' means the card has had this
    // movement, and aggiornaScheda must not add it again. It is called last for that reason.
    const bool scheda = opzioni.FlSA == QLatin1String("SI") && registri::PrimoFlagRegistri(mov) != 'S' &&
                        aggiornaScheda(mov);
    marche_.aggiungi(mov, immagine, scheda ? 'S' : ' ');
}

// Writes the collected marks after the lines are printed. The flags are taken from the movement as
// read back and only the bytes concerned change, so the marks of other registers survive.
void Regtap::scriviMarche(rec::Record& mov)
{
    marche_.scrivi(handle, mov, [&](bool letto, char scheda) {
        if (letto) {
            QByteArray flag = registri::FlagRegistri(mov);
            if (scheda == 'S')
                flag[0] = 'S';
            // A 'C' at this register's place becomes 'c' and anything else becomes 'S'. Both mean
            // printed to the scan, while the small letter keeps the trace of the former 'C'.
            flag[PosInd - 1] = flag.at(PosInd - 1) == 'C' ? 'c' : 'S';
            if (registri::RiscriviFlag(handle, mov, flag))
                return true;
        }
        // Reached when the movement could not be read or its flags not rewritten. The failure is
        // recorded for the whole run, but the remaining marks are still tried.
        scritturaFallita = true;
        avviso(QStringLiteral("Errore nella scrittura del Movimento di magazzino ") +
                   registri::TestoCampo(mov.bytes(M::CodArt)).vista().toString(),
               titolo);
        return true;
    });
}

// Prints one line for each stamp from the sums left in the arrays, so it must come after the
// counting. A definitive print also posts, for each stamp, the loads and unloads that have no
// movement of their own yet.
void Regtap::StampaTotaliTappi(const Selezioni& s)
{
    const bool verifica = s.Tstampa == 2;
    pagina.nuovaSezione();
    QStringList& t = pagina.RigheTestata;
    t[1] = QString(132, u'=');
    t[3] = t[1];
    if (verifica) {
        t[2] = intestazioneAzienda(handle, "===  STAMPA DI CONTROLLO ESISTENZA CONTRASSEGNI IVA    Societa': ",
                                   "         Foglio n. 0000 ===");
        t[4] = QStringLiteral("     Situazione al: ") + s.TdataF + QStringLiteral(" -  Deposito:") + s.DepositoScelto +
               QStringLiteral(" - ");
        t[5] = QStringLiteral("-------------|--------------------------------|----------------|----------------|"
                              "----------------|----------------|----------------|");
        t[6] = QStringLiteral("Cod.Contrass.|Descrizione del Contrassegno    |Da Contrassegni |Da Mov.Magazzino|"
                              "Tot.Contr.+Mov. |Tot.Bot.Confez. |Differenza      |");
        t[7] = QStringLiteral("             |                                |      (1)       |      (2)       |"
                              "  (3)=(1)+(2)   |      (4)       |  (5)=(3)-(4)   |");
        t[8] = t[5];
    } else {
        t[2] = intestazioneAzienda(handle, "===  R E G I S T R O   CARICO E SCARICO CONTRASSEGNI IVA Societa': ",
                                   "       Foglio n. 0000 ===");
        t[4] = QStringLiteral("     Da Data: ") + s.TData + QStringLiteral("     A data: ") + s.TdataF +
               QStringLiteral("  R I E P I L O G O  -  Deposito:") + s.DepositoScelto + QStringLiteral(" - ") +
               (s.Tstampa == 1 ? QStringLiteral("STAMPA DEFINITIVA") : QStringLiteral("STAMPA DI PROVA  "));
        t[5] = QStringLiteral("----|---------------------------------|----|-------------------------------------------|"
                              "-------------------------------------------|");
        t[6] = QStringLiteral("Tipo|Descrizione del Contrassegno     |Dep.|   P R O D U Z I O N E   P R O P R I A     |"
                              "         C O M P R A V E N D I T A         |");
        t[7] = QStringLiteral("Con.|                                 |    | Preced.  |  Carico  |  Scarico |  Attuale |"
                              " Preced.  |  Carico  |  Scarico |  Attuale |");
        t[8] = QStringLiteral("----|---------------------------------|----|----------|----------|----------|----------|"
                              "----------|----------|----------|----------|");
    }
    t[10] = QString(132, u'*');

    rec::Record a(A::type);
    rec::Record c(C::type);
    for (int m = 0; m < PConIva; ++m) {
        const QString voce = ConIva[m];
        const QString codice = voce.left(13);
        a.set(A::InizioRec, u" ");
        a.set(A::CodArt, codice);
        host::LetturaEqRec32(handle, 1, 1, a.image(), 0);
        if (host::SpGetErcode() != host::ErcodeFatto) {
            avviso(QStringLiteral("Errore nella lettura del Contrassegno ") + codice, titolo);
            continue;
        }
        const int16_t stato = leggiScheda(handle, DepositoCorrente, codice, c);
        if (erroreScheda(stato)) {
            avviso(QStringLiteral("Errore nella lettura dei Dati Contabili del Contrassegno ") + codice, titolo);
            continue;
        }
        // In a reprint the card's stock counts as zero, and with it the previous balance: today's
        // stock would already include what is being printed again.
        const double x =
            stato == host::ErcodeFatto && opzioni.RiStampa == QLatin1String("NO") ? esistenza(c) : 0;
        const bool acquisto = voce.mid(13, 1) == QLatin1String("A");
        QString riga;
        if (verifica) {
            // The stamps in stock plus those of goods movements should equal the stamps on the
            // bottled stock: 500 + 36 against 536 gives a difference of 0. Own-production stamps
            // leave the difference blank, as goods may not carry them.
            riga = colonna(codice, 0, 13) + u'|' + colonna(a.get(A::DescrArt), 0, 32) + u'|' + numero(x, 16) + u'|' +
                   numero(QtaScarico[m], 16) + u'|' + numero(x + QtaScarico[m], 16) + u'|' + numero(QtaCarico[m], 16) +
                   u'|' + (acquisto ? QString(16, u' ') : numero(x + QtaScarico[m] - QtaCarico[m], 16)) + u'|';
        } else {
            // The previous balance is worked back from today's stock by undoing the stamp's own
            // movements, those of the period and those after it. With 1000 in stock, 200 loaded
            // and 50 unloaded in the period and 30 loaded later, it is 1000 + 50 - 200 - 30 = 820.
            // If the period counts 500 loaded and 150 unloaded in all, the current balance is 820
            // + 500 - 150 = 1170.
            const double p = opzioni.RiStampa == QLatin1String("NO")
                                 ? x + QtaScaricoContr[m] + QtaScaricoSucc[m] - QtaCaricoContr[m] - QtaCaricoSucc[m]
                                 : 0;
            const QString sezione = acquisto ? QStringLiteral("Produzione Propria ") : QStringLiteral("Compravendita ");
            QString valori;
            const std::pair<QStringView, double> colonne[] = {{u"Preced.", p},
                                                              {u"Carico", double(QtaCarico[m])},
                                                              {u"Scarico", double(QtaScarico[m])},
                                                              {u"Attuale", p + QtaCarico[m] - QtaScarico[m]}};
            for (const auto& [nome, valore] : colonne) {
                const QString fatta = numero(valore, 10);
                // A value that does not fit and is not accepted ends the whole summary before its
                // line is printed and before the stamp is posted.
                if (!capienza.stampa(fatta, valore, {sezione + nome.toString(), 10}, [&] {
                        return QStringLiteral("Il contrassegno ") + codice.trimmed() + QStringLiteral(", deposito ") +
                               DepositoCorrente;
                    }))
                    return;
                if (!valori.isEmpty())
                    valori += u'|';
                valori += fatta;
            }
            const QString vuoti = QString(10, u' ') + u'|' + QString(10, u' ') + u'|' + QString(10, u' ') + u'|' +
                                  QString(10, u' ');
            riga = colonna(voce.mid(15, 2), 0, 4) + u'|' + colonna(a.get(A::DescrArt), 0, 33) + u'|' +
                   colonna(DepositoCorrente, 0, 4) + u'|' + (acquisto ? valori : vuoti) + u'|' +
                   (acquisto ? vuoti : valori) + u'|';
        }
        pagina.scrivi(riga);
        if (verifica)
            continue;
        // The stamps a definitive print posts must fit the movement's quantity: cut, they would be
        // stored as another number. A test print says so as well.
        const std::pair<const char*, int64_t> postati[] = {{"261", QtaCarico[m] - QtaCaricoContr[m]},
                                                           {"262", QtaScarico[m] - QtaScaricoContr[m]}};
        for (const auto& [causale, q] : postati) {
            const QString nome = QStringLiteral("quantità del movimento ") + QLatin1String(causale);
            if (q != 0 && !capienza.memorizza(vb::Str(double(q)).trimmed(), double(q), {nome, 15, true}, [&] {
                    return QStringLiteral("Il contrassegno ") + codice.trimmed() + QStringLiteral(", deposito ") +
                           DepositoCorrente;
                }))
                return;
        }
        // Posting waits until both quantities have been checked, so a refused unload cannot leave
        // its load already posted. A difference of zero creates no movement.
        if (s.Tstampa == 1) {
            for (const auto& [causale, q] : postati)
                if (q != 0)
                    registra(QLatin1String(causale), q, a);
        }
    }
}

// Builds a whole movement record for the stamp and hands it to the library to be stored. The
// record a must still be the stamp's article: code, descriptions, unit and IVA code are copied
// from it.
void Regtap::registra(const QString& causale, int64_t quantita, const rec::Record& a)
{
    namespace R = rec::RecRMov;
    rec::Record r(R::type);
    r.image().fill('\0');
    QByteArray& b = r.image();
    // Fills a stretch of the record by its offset. The text is padded or cut to exactly the width
    // replaced, because a longer or shorter one would shift all the fields after it.
    const auto testo = [&b](int inizio, int larghezza, const QString& t) {
        const QByteArray v = vb::padCut(t, larghezza).toLatin1();
        b.replace(inizio, larghezza, v);
    };
    r.set(R::CodDep, DepositoCorrente);
    r.set(R::CodArt, a.get(A::CodArt));
    // The posting carries the latest registration date printed, both as document date and, further
    // down, as registration date, so it falls inside the period it closes.
    r.set(R::datdoc, UltimaData);
    r.set(R::CodCausale, causale);
    r.set(R::NumDoc, u"999999");
    r.set(R::tipodoc, u"T");
    r.set(R::QtaMov, vb::Str(double(quantita)).trimmed());
    r.set(R::ValoreMov, u"0");
    r.set(R::IndClFo, u"1");
    r.set(R::codclfo, u"000000");
    r.set(R::AgenteMov, u"");
    testo(77, 1, QStringLiteral("1"));
    testo(78, 1, QStringLiteral("1"));
    testo(79, 1, QStringLiteral("1"));
    testo(80, 1, QString());
    r.set(R::DepContr, u"");
    r.set(R::Desart, a.get(A::DescrArt));
    r.set(R::Desart2, a.get(A::DescrArt2));
    testo(144, 1, QString());
    r.set(R::ProgrMov, u"000000");
    r.set(R::DatReg, UltimaData);
    r.set(R::stornocau, u"1");
    r.set(R::ZonaMov, u"");
    r.set(R::SottozonaMov, u"");
    r.set(R::UnMis, a.get(A::UnMisPrinc));
    r.set(R::Moltip, u"1");
    r.set(R::Sconto1, u"");
    r.set(R::Sconto2, u"");
    testo(188, 1, QString());
    r.set(R::Prezzo, u"");
    testo(204, 7, QString());
    r.set(R::CODIVA, a.get(A::CodIvaArt));
    testo(214, 3, QString());
    r.set(R::ContropRicavi, u"");
    testo(224, 3, QString());
    testo(227, 6, QString());
    r.set(R::ValoreValuta, u"0");
    r.set(R::CambioValuta, u"1");
    r.set(R::CodValuta, u"");
    r.set(R::Lotto, u"");
    testo(370, 1, QString());
    testo(371, 1, QString());
    testo(372, 15, QString());

    const QString codice = a.get(A::CodArt);
    QString motivo;
    // The library gets PosInd and the card option along with the record, so that the new movement
    // can be marked for this register and not come up again as one still to print.
    const registri::EsitoRegistrazione e =
        registri::RegistraMovimento(handle, b, PosInd, opzioni.FlSA == QLatin1String("SI"), &motivo);
    const QString rifiuto = QStringLiteral("Non e' stato possibile creare il movimento con la causale ") + causale +
                            QStringLiteral(" per IL contrassegno ") + codice;
    switch (e) {
    case registri::EsitoRegistrazione::Fatto:
        return;
    case registri::EsitoRegistrazione::Rifiutata:
        // Left out, with the library's reason; the other postings and the progressives go on.
        ui::beep();
        avviso(motivo.isEmpty() ? rifiuto : rifiuto + kCrLf + motivo, titolo);
        return;
    case registri::EsitoRegistrazione::NonScritta:
        // Unlike a refusal, a failed write marks the run as failed through scritturaFallita.
        scritturaFallita = true;
        ui::beep();
        avviso(rifiuto, titolo);
        return;
    case registri::EsitoRegistrazione::NonRiletta:
    case registri::EsitoRegistrazione::NonMarcata:
        // The movement exists but lacks its mark, and a later run would meet it as not yet
        // printed. The run therefore counts as failed here too, though the message says that the
        // movement was created.
        scritturaFallita = true;
        ui::beep();
        avviso(QStringLiteral("Il movimento con la causale ") + causale + QStringLiteral(" del contrassegno ") + codice +
                   QStringLiteral(" e' stato creato ma non e' stato segnato come stampato sul registro"),
               titolo);
        return;
    }
}

}  // namespace cellarix::velmrstp
