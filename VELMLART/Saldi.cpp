/*
 * Rebuilds an article's stock and its seventeen progressives by walking the movements in key
 * order. EsaminaMovMag places the reading at the article's start and passes the records to somma,
 * which filters them, asks ControllaCausale what the movement feeds, and adds to the caller's
 * totals; a false from somma ends the walk. Causals found stay cached in the object, so keeping
 * one object for a whole listing saves repeated reads.
 */
#include "VELMLART/Saldi.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/forms/ErroreSub.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "shared/text/VbText.h"

namespace cellarix::velmlart {

namespace M = rec::RecMovmag;

namespace {

const QString kNomeSub = QStringLiteral("EsaminaMovMag");

// Offsets of the movement's key 1 fields and of its article code in the image.
constexpr int kInizioChiave = 1;
// Exclusive end: the key fills bytes 1 to 50 of the image, and the article bytes 10 to 22 within
// it.
constexpr int kFineChiave = 51;
constexpr int kPosArticolo = 10;
constexpr int kLunghezzaArticolo = 13;

// Positions of ProgressiviMov that sum values; the others sum quantities.
bool posizioneValore(int i) { return i == 2 || i == 6 || i == 10 || i == 15 || i == 17; }

int numero(const QString& testo)
{
    return int(vb::Val(testo));
}

}  // namespace

RicostruzioneSaldi::RicostruzioneSaldi(qintptr handle, const QString& dataIniMov, const QString& dataFinMov,
                                       const QString& depositoLavoro)
    : h_(handle), inizio_(dataIniMov), fine_(dataFinMov), deposito_(depositoLavoro)
{
}

QString RicostruzioneSaldi::ControllaCausale(const QString& causale, const QString& stornoMov)
{
    namespace CM = rec::RecCaum;
    auto trovata = causali_.constFind(causale);
    if (trovata == causali_.constEnd()) {
        rec::Record r(CM::type);
        r.set(CM::CodTabella, u"CM ");
        r.set(CM::CodCaum, causale);
        host::LetturaEqRec32(h_, host::file::TABCOM, 1, r.image(), 0);
        if (host::SpGetErcode() != host::ErcodeFatto) {
            ui::beep();
            const ui::Answer risposta = ui::messageBox(
                QStringLiteral("Attenzione, la Causale ") + causale +
                    QStringLiteral(" non esiste; il movimento verra' scartato\r\nVuoi Continuare ?"),
                QStringLiteral("Causale Mancante"), ui::Buttons::YesNo, ui::Icon::None);
            // A missing causal is not cached, so the question returns for the next movement that
            // carries it.
            return risposta == ui::Answer::Yes ? QStringLiteral("0") : QStringLiteral("9");
        }
        trovata = causali_.insert(causale, r.get(CM::SegnoCausale) + r.get(CM::FlagProgressivi));
    }
    // A copy, so that the exchange below never reaches the cached text, which other movements
    // share.
    QString esito = *trovata;
    if (numero(stornoMov) == 1) {
        if (esito[0] == u'1')
            esito[0] = u'2';
        else if (esito[0] == u'2')
            esito[0] = u'1';
    }
    return esito;
}

bool RicostruzioneSaldi::somma(const rec::Record& mov, QByteArrayView articolo, double& Esistenza,
                               std::array<double, 18>& ProgressiviMov)
{
    if (mov.get(M::QtaMov) == 0 || (!deposito_.trimmed().isEmpty() && mov.get(M::CodDep) != deposito_))
        return true;
    const QByteArrayView suo = QByteArrayView(mov.image()).sliced(kPosArticolo, kLunghezzaArticolo);
    // Key order is ascending, so a smaller article means reading on and a larger one means this
    // article's movements are over.
    if (suo != articolo)
        return suo < articolo;
    const QString data = mov.get(M::DataReg);
    // Dates written year, month, day compare as text in calendar order.
    if (data < inizio_ || data > fine_)
        return true;
    if (pannello)
        pannello(QStringLiteral("  Esame Movimento ") + mov.get(M::CodArt) + QStringLiteral("n.doc.") + mov.get(M::NumDoc) +
                 QStringLiteral("/") + mov.get(M::TipoDocMov) + QStringLiteral(" del ") + mov.get(M::DataDocMov));

    const QString esito = ControllaCausale(mov.get(M::CodCausale), mov.get(M::StornoMov));
    const int segno = numero(esito.left(1));
    if (segno == 9)
        return false;
    if (segno != 1 && segno != 2)
        return true;
    // Amounts are added as stored; the sign only decides whether a quantity raises or lowers the stock.
    const double quantita = mov.get(M::QtaMov);
    const double valore = mov.get(M::ValoreMov);
    // Character 0 of esito is the sign, so flag i sits at index i; the flags beyond 17 are not
    // used here.
    for (int i = 1; i <= 17; ++i) {
        if (numero(esito.mid(i, 1)) != 1)
            continue;
        if (posizioneValore(i)) {
            ProgressiviMov[i] += valore;
            continue;
        }
        // With sign 1, flags 1 and 2 on, quantity 5 and value 20, progressive 1 gains 5,
        // progressive 2 gains 20 and the stock rises by 5. With sign 2 the progressives gain the
        // same and the stock falls by 5. Quantity flags from 11 up leave the stock alone, and two
        // flags below 10 move it twice.
        ProgressiviMov[i] += quantita;
        if (i < 10)
            Esistenza += segno == 1 ? quantita : -quantita;
    }
    return true;
}

void RicostruzioneSaldi::EsaminaMovMag(const QString& codArt, double& Esistenza, std::array<double, 18>& ProgressiviMov)
{
    Esistenza = 0;
    ProgressiviMov.fill(0);
    // Padded or cut to exactly 13 bytes: a different length would make the replace below shift
    // every later field of the image.
    const QByteArray articolo = cp1252::encode(codArt).leftJustified(kLunghezzaArticolo, ' ', true);
    // Every key field but the article at its lowest value: the read lands on the article's first
    // movement.
    rec::Record mov(M::type);
    // A reference to the record's own buffer, so what is read into it is what somma sees through
    // mov.
    QByteArray& immagine = mov.image();
    immagine.replace(kInizioChiave, kFineChiave - kInizioChiave, QByteArray(kFineChiave - kInizioChiave, '\0'));
    immagine.replace(kPosArticolo, kLunghezzaArticolo, articolo);
    host::LetturaGenRec32(h_, host::file::MOVMAG, 1, immagine);
    int16_t codice = host::SpGetErcode();
    // The search key with its zero bytes is not expected to exist, so landing on a greater key is
    // the normal outcome, not an error.
    if (codice == host::ErcodeChiaveMaggiore)
        codice = host::ErcodeFatto;

    bool fine = false;
    while (!fine && codice != host::ErcodeFineLettura) {
        if (codice != host::ErcodeFatto) {
            const ui::Answer risposta = ui::messageBox(
                QStringLiteral("Errore ") + vb::Str(codice) +
                    QStringLiteral(" nel ciclo di lettura dei movimenti di magazzino Vuoi Continuare?"),
                QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None);
            // Yes skips the failed read and tries the next record; any other answer leaves the
            // totals as summed so far.
            if (risposta != ui::Answer::Yes)
                break;
        } else {
            try {
                fine = !somma(mov, articolo, Esistenza, ProgressiviMov);
            } catch (const std::exception& e) {
                // An exception costs only the current movement: fine stays false and the walk goes
                // on, keeping whatever was added before it.
                MostraErroreSub(kNomeSub, e);
            }
            if (fine)
                break;
        }
        host::LetturaNextRec32(h_, host::file::MOVMAG, immagine, 1);
        codice = host::SpGetErcode();
    }
}

}  // namespace cellarix::velmlart
