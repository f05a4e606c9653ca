// The register's summary per bottle format and, in a definitive print, the "261" movement of each
// format's bottles.
#include "VELMRBOT/Regimb.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "registers/Registrazioni.h"
#include "shared/codec/Cp1252.h"
#include "shared/helpers/FormattaColonna.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include <array>
#include <cmath>
#include <tuple>

namespace cellarix::velmrbot {

namespace A = rec::RecAngart;
namespace C = rec::RecConart;

namespace {

QString colonna(QString v, int16_t tipo, int16_t larghezza, int16_t decimali = 0)
{
    return FormattaColonna(v, tipo, larghezza, decimali);
}

// A count as Str writes a number, with every digit.
QString testoConteggio(int64_t n)
{
    // Str leaves a blank where a minus would stand: 1250 becomes " 1250", -3 stays "-3".
    return n < 0 ? QString::number(n) : u' ' + QString::number(n);
}

}  // namespace

// Adds in 128-bit integers, where doubles would round: 9007199254740992 and 1 give
// 9007199254740993 here, while their double sum stays at 9007199254740992.
QString sommaEsatta(std::initializer_list<double> termini, int64_t intero)
{
    __int128 somma = intero;
    for (double t : termini) {
        // The bound keeps the cast and the sum in range: the four terms and the count that
        // StampaTotaliFormati passes stay below 2^103, far from 2^127. Written as a negated
        // comparison, it also turns away NaN.
        if (!(std::fabs(t) < 0x1p100) || t != std::trunc(t))
            return {};
        somma += static_cast<__int128>(t);
    }
    unsigned __int128 m = somma < 0 ? -static_cast<unsigned __int128>(somma) : static_cast<unsigned __int128>(somma);
    QString cifre;
    // The body runs once even for 0, which so gives "0" and not the empty text that means no exact
    // sum.
    do {
        cifre.prepend(QChar(u'0' + int(m % 10)));
        m /= 10;
    } while (m != 0);
    return somma < 0 ? u'-' + cifre : cifre;
}

// Takes the formats in turn: reads article and accounting card, prints the line, checks that the
// bottles fit a movement and, in a definitive print, posts them before the next format is read.
// posta takes its descriptions and codes from articolo_, so reading and posting must stay in the
// same step. When capienza refuses a number the return leaves the later formats neither printed
// nor posted.
void Regimb::StampaTotaliFormati(const Selezioni& s)
{
    pagina.nuovaSezione();
    QStringList& t = pagina.RigheTestata;
    t[1] = QString(132, u'=');
    t[2] = QStringLiteral("===  R E G I S T R O  I M B O T T I G L I A M E N T O  Societa': ") + LeggiAzienda(handle) +
           QStringLiteral("         Foglio n. 0000 ===");
    t[3] = t[1];
    t[4] = QStringLiteral("     Da Data: ") + s.TData + QStringLiteral("     A data: ") + s.TDataF +
           QStringLiteral("  R I E P I L O G O  -  Deposito:") + s.DepositoScelto + QStringLiteral(" - ") +
           (s.definitiva() ? QStringLiteral("STAMPA DEFINITIVA") : QStringLiteral("STAMPA DI PROVA  "));
    // Columns of 13, 36, 4 and four times 18 characters, each closed by a bar, make the 132 of the
    // line of equals signs; the widths given to colonna below must match them.
    t[5] = QStringLiteral("-------------|------------------------------------|----|------------------|------------------|"
                          "------------------|------------------|");
    t[6] = QStringLiteral("Cod.Formato  |Descrizione del Formato             |Dep.| Saldo Precedente | Totale Carico    |"
                          " Saldo Attuale    |                  |");
    t[7] = QStringLiteral("             |                                    |    |                  |                  |"
                          "                  |                  |");
    t[8] = t[5];
    t[9].clear();

    for (int l = 1; l <= PFormati(); ++l) {
        const QString codice = tabelle.CodFormati[l - 1];
        articolo_.set(A::InizioRec, u" ");
        articolo_.set(A::CodArt, codice);
        host::LetturaEqRec32(handle, 1, 1, articolo_.image(), 0);
        if (host::SpGetErcode() != host::ErcodeFatto) {
            ui::messageBox(QStringLiteral("Errore nella lettura dell'articolo Formato ") + codice, titolo,
                           ui::Buttons::OK, ui::Icon::Information);
            continue;
        }
        rec::Record scheda(C::type);
        scheda.set(C::InizioRec, u" ");
        scheda.set(C::CodDep, DepositoCorrente);
        scheda.set(C::CodArt, codice);
        scheda.set(C::ChiaveAgg, u"000000");
        host::LetturaEqRec32(handle, 4, 1, scheda.image(), 0);
        const int16_t stato = host::SpGetErcode();
        // A missing card is no error: codes from ErcodeChiaveInesistente up pass, and the format
        // goes on with a previous balance of 0. Lower codes other than ErcodeFatto give the
        // message, and the format gets neither line nor posting.
        if (stato != host::ErcodeFatto && stato < host::ErcodeChiaveInesistente) {
            ui::messageBox(QStringLiteral("Errore nella lettura dei Dati Contabili del Formato ") + codice, titolo,
                           ui::Buttons::OK, ui::Icon::Information);
            continue;
        }
        const int64_t B = BottiglieFormato.value(l);
        // A format of capacity 100 gets no line, yet its bottles are still checked and posted
        // after this block.
        if (tabelle.CapFormati[l - 1] != 100) {
            double P = 0;
            std::array<double, 4> carichi{};
            // Without a card, or when RiStampa is not "NO", the four amounts stay 0 and the
            // current balance equals the bottles of this run. With 100, 20, 0 and 5 on the card
            // and B = 240, the columns show 125, 240 and 365.
            if (stato == host::ErcodeFatto && opzioni.RiStampa == QLatin1String("NO")) {
                carichi = {scheda.get(C::GiacenzaIniziale), scheda.get(C::CarichiFornitore),
                           scheda.get(C::CarichiInterni), scheda.get(C::AltriCarichi)};
                P = carichi[0] + carichi[1] + carichi[2] + carichi[3];
            }
            // This l hides the format number until the block ends; posta, further down, gets the
            // number again.
            QString l = colonna(codice, 0, 13) + u'|' + colonna(articolo_.get(A::DescrArt), 0, 36) + u'|' +
                        colonna(DepositoCorrente, 0, 4) + u'|';
            const std::tuple<QStringView, QString, double, int64_t> colonne[] = {
                {u"Saldo Precedente", vb::Str(P), P, 0},
                {u"Totale Carico", testoConteggio(B), double(B), B},
                {u"Saldo Attuale", vb::Str(P + double(B)), P + double(B), B}};
            for (const auto& [nome, testo, valore, conteggio] : colonne) {
                const QString fatta = colonna(testo, 1, 18);
                const auto chi = [&] {
                    return QStringLiteral("Il formato ") + codice.trimmed() + QStringLiteral(", deposito ") +
                           DepositoCorrente;
                };
                if (fatta.startsWith(u'*')) {
                    // The refusal names the whole number summed; the column's text and valore are a
                    // floating-point sum, which keeps only its first 16 or so digits.
                    const QString somma = nome == u"Totale Carico"
                                              ? testo
                                              : sommaEsatta({carichi[0], carichi[1], carichi[2], carichi[3]}, conteggio);
                    // An empty somma means that an amount has a fraction or is too large to add
                    // exactly, so valore goes to capienza in its place. A false answer ends the
                    // whole summary before this line is written.
                    if (!(somma.isEmpty() ? capienza.stampa(fatta, valore, {nome, 18}, chi)
                                          : capienza.stampa(fatta, QStringView(somma), {nome, 18}, chi)))
                        return;
                }
                l += fatta + u'|';
            }
            pagina.scrivi(l + colonna(QString(), 2, 18, 3) + u'|');
        }
        // The bottles a definitive print posts must fit the movement's quantity: cut, they would be
        // stored as another number. A test print says so as well.
        if (B != 0 && !capienza.memorizza(QString::number(B), double(B), {u"quantità del movimento 261", 15, true}, [&] {
                return QStringLiteral("Il formato ") + codice.trimmed() + QStringLiteral(", deposito ") +
                       DepositoCorrente;
            }))
            return;
        if (s.definitiva() && B != 0)
            posta(l, B);
    }
}

// Builds the movement as a fixed-layout row and hands it to RegistraMovimento. The caller must
// have just read the format's article into articolo_ and checked that B fits 15 characters;
// failures are left in ScritturaFallita, not returned.
void Regimb::posta(int l, int64_t B)
{
    const QString codice = tabelle.CodFormati[l - 1];
    const auto rifiuta = [&](const QString& testo) {
        ui::beep();
        ui::messageBox(testo + codice, titolo, ui::Buttons::OK, ui::Icon::Information);
    };
    // The row: zero bytes, then the fields the library reads.
    QByteArray riga(400, '\0');
    // Code page 1252 has one byte per character, so a text brought to larghezza characters
    // replaces as many bytes and the later offsets hold. An empty text writes blanks, not zero
    // bytes.
    const auto metti = [&](int offset, int larghezza, const QString& testo) {
        riga.replace(offset, larghezza, cp1252::encode(vb::padCut(testo, larghezza)));
    };
    metti(0, 3, DepositoCorrente);
    metti(3, 13, codice);
    metti(16, 8, UltimaData);
    metti(24, 3, QStringLiteral("261"));
    metti(27, 6, QStringLiteral("999999"));
    metti(33, 1, QStringLiteral("I"));
    metti(34, 15, QString::number(B));
    metti(49, 15, QStringLiteral("0"));
    metti(64, 1, QStringLiteral("1"));
    metti(65, 6, QStringLiteral("000000"));
    metti(71, 6, QString());
    metti(77, 1, QStringLiteral("1"));
    metti(78, 1, QStringLiteral("1"));
    metti(79, 1, QStringLiteral("1"));
    metti(80, 4, QString());
    metti(84, 30, articolo_.get(A::DescrArt));
    metti(114, 30, articolo_.get(A::DescrArt2));
    metti(144, 1, QString());
    metti(145, 6, QStringLiteral("000000"));
    metti(151, 8, UltimaData);
    metti(159, 1, QStringLiteral("1"));
    metti(160, 5, QString());
    metti(165, 2, articolo_.get(A::UnMisPrinc));
    metti(167, 8, QStringLiteral("1"));
    metti(175, 36, QString());
    metti(211, 3, articolo_.get(A::CodIvaArt));
    metti(214, 19, QString());
    // The fields so far run without a gap from 0 to 232. Bytes 233 to 311, 341 to 349 and 387 to
    // 399 are not written and stay zero.
    metti(312, 15, QStringLiteral("0"));
    metti(327, 12, QStringLiteral("1"));
    metti(339, 2, QString());
    metti(350, 37, QString());
    const QString rifiuto = QStringLiteral("Non e' stato possibile creare il movimento con la causale 261 per il Formato ");
    QString motivo;
    // A refused movement leaves ScritturaFallita as it was, so the print can still be stored; a
    // movement not written, not read back or not marked sets it, and with it nothing of the
    // definitive print is stored.
    switch (registri::RegistraMovimento(handle, riga, PosInd, opzioni.FleggaSchedeArticoli == QLatin1String("SI"),
                                        &motivo)) {
    case registri::EsitoRegistrazione::Fatto:
        return;
    case registri::EsitoRegistrazione::Rifiutata:
        // Left out, with the library's reason; the other postings and the progressives go on.
        ui::beep();
        // Not through rifiuta, which puts the format code last: here the reason, when there is
        // one, follows the code on a line of its own.
        ui::messageBox(rifiuto + codice + (motivo.isEmpty() ? QString() : QStringLiteral("\r\n") + motivo), titolo,
                       ui::Buttons::OK, ui::Icon::Information);
        return;
    case registri::EsitoRegistrazione::NonScritta:
        ScritturaFallita = true;
        rifiuta(rifiuto);
        return;
    case registri::EsitoRegistrazione::NonRiletta:
        ScritturaFallita = true;
        rifiuta(QStringLiteral("Non e' stato possibile rileggere il movimento creato con la causale 261 per il Formato "));
        return;
    case registri::EsitoRegistrazione::NonMarcata:
        ScritturaFallita = true;
        rifiuta(QStringLiteral("Non e' stato possibile segnare il movimento creato con la causale 261 per il Formato "));
        return;
    }
}

}  // namespace cellarix::velmrbot
