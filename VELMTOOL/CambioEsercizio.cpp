/*
 * Walks the movement file in key 2 order and deletes the movements registered up to a limit date
 * whose article belongs to TVCAT or TVFRM. CancellaMovimento does each deletion and the matching
 * correction of the progressives in one transaction. The tests run from the cheapest to the one
 * that may stop and ask the user. The register progress lives in the deposit records of TABAZI:
 * two free functions read and rewrite it, and AggiornaDepositi uses the rewrite to put the listed
 * deposits back to the end of the previous year.
 */
#include "VELMTOOL/CambioEsercizio.h"

#include "VELMTOOL/Cancellazione.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "shared/text/VbText.h"

#include <QtEndian>

namespace cellarix::velmtool {

namespace Movmag = rec::RecMovmag;
namespace Angart = rec::RecAngart;
namespace Caum = rec::RecCaum;
namespace Deposito = rec::RecDeposito;

namespace {

// Fills only the key: the "DP " table code, the deposit and a blank remainder. The callers then
// read by exact key into this same image, which brings in the other fields.
rec::Record recordDeposito(const QString& codice)
{
    rec::Record d(Deposito::type);
    d.set(Deposito::CodTabella, u"DP ");
    d.set(Deposito::CodDeposito, codice);
    d.set(Deposito::CodiceTabResto, u"");
    return d;
}

}  // namespace

// Reads the PAZ record by exact key and takes bytes 168 to 171 as a little-endian integer, so a
// year starting on 1 January 2024 comes back as 20240101. A caller has to test for 0 before using
// the result as a date.
int32_t LeggiInizioEsercizio(qintptr h)
{
    // The start of the fiscal year lies at offset 168 of the company parameters (offset 120 is the
    // movement library's counter).
    rec::Record paz(rec::RecParAzienda::type);
    paz.set(rec::RecParAzienda::CodTabella, u"PAZ");
    paz.set(rec::RecParAzienda::CodiceTab, u"");
    if (host::LetturaEqRec32(h, host::file::TABAZI, 1, paz.image(), 0) < 0 || host::SpGetErcode() != 0)
        return 0;
    return qFromLittleEndian<int32_t>(paz.image().constData() + 168);
}

// Both texts are emptied when the read fails, so a caller that reuses its variables does not keep
// the progress of another deposit.
bool LeggiProgressiviRegistri(qintptr h, const QString& deposito, QString& date, QString& righe)
{
    rec::Record d = recordDeposito(deposito);
    if (host::LetturaEqRec32(h, host::file::TABAZI, 1, d.image(), 0) < 0 || host::SpGetErcode() != 0) {
        date.clear();
        righe.clear();
        return false;
    }
    date = d.get(Deposito::UltStampaReg);
    righe = d.get(Deposito::UltRigaReg);
    return true;
}

// The record is read before it is rewritten so that its other fields keep what is on file; only
// the two progress texts change. When the read fails nothing is written.
bool ScriviProgressiviRegistri(qintptr h, const QString& deposito, const QString& date, const QString& righe)
{
    rec::Record d = recordDeposito(deposito);
    if (host::LetturaEqRec32(h, host::file::TABAZI, 1, d.image(), 0) < 0)
        return false;
    d.set(Deposito::UltStampaReg, date);
    d.set(Deposito::UltRigaReg, righe);
    if (host::RiscritturaRec32(h, host::file::TABAZI, d.image()) < 0)
        return false;
    host::UnlockRec(h, host::file::TABAZI, d.image(), 1);
    return true;
}

// The image is handed back in both cases, but it is an article only when the result is true.
bool CambioEsercizio::EsisteArticolo(const QString& codice, QByteArray& articolo)
{
    rec::Record a(Angart::type);
    a.set(Angart::CodArt, codice);
    const bool trovato = host::LetturaEqRec32(h, host::file::ANGART, 1, a.image(), 0) > 0;
    articolo = a.image();
    return trovato;
}

// With a missing causal, Yes gives 0, so the movement stays and the scan goes on, while No gives
// 9999, which EsaminaMovMag takes as the order to stop. No answer is remembered: the question
// returns for each further movement that gets here with a missing causal.
int CambioEsercizio::ControllaCausale(const QString& causale)
{
    rec::Record c(Caum::type);
    c.set(Caum::CodTabella, u"CM ");
    c.set(Caum::CodCaum, causale);
    c.set(Caum::CodiceTabResto, u"");
    if (host::LetturaEqRec32(h, host::file::TABCOM, 1, c.image(), 0) > 0)
        return int(vb::Val(c.get(Caum::SegnoCausale)));
    ui::beep();
    const ui::Answer r = ui::messageBox(QStringLiteral("Attenzione, la Causale ") + causale +
                                            QStringLiteral(" non esiste; il movimento verra' scartato\r\nVuoi Continuare ?"),
                                        QStringLiteral("Causale Mancante"), ui::Buttons::YesNo, ui::Icon::None);
    return r == ui::Answer::No ? 9999 : 0;
}

void CambioEsercizio::EsaminaMovMag(int32_t dataLimite)
{
    MovimentiAnnullati = 0;
    rec::Record m(Movmag::type);
    host::LetturaFirstRec32(h, host::file::MOVMAG, 2, m.image(), QString());
    int16_t stato = host::SpGetErcode();
    long letti = 0;
    for (;;) {
        if (stato == host::ErcodeFineLettura || stato == host::ErcodeFuoriPrefisso)
            break;
        if (stato != host::ErcodeFatto) {
            const ui::Answer r = ui::messageBox(QStringLiteral("Errore") + vb::Str(stato) +
                                                    QStringLiteral(" nel ciclo di lettura dei movimenti di magazzino Vuoi Continuare?"),
                                                QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None);
            if (r == ui::Answer::No)
                break;
            stato = host::SpGetErcode();
            if (stato != host::ErcodeFatto)
                break;
        }
        if (eventi && ++letti % 256 == 0)
            eventi();
        bool avanti = true;
        bool fine = false;
        bool ok = false;
        // A registration date that is not a number keeps the movement on file, as does one past
        // the limit: with 20231231 as the limit, 20240101 stays and 20231231 goes on to the
        // article check.
        const int32_t dataReg = m.get(Movmag::DataReg).toInt(&ok);
        QByteArray articolo;
        if (!ok || dataReg > dataLimite)
            avanti = false;
        else if (!EsisteArticolo(m.get(Movmag::CodArt), articolo))
            avanti = false;
        if (avanti) {
            const rec::Record a(Angart::type, articolo);
            const QString gruppo = (a.get(Angart::GruppoMerc) + a.get(Angart::SottogruppoMerc)).toUpper();
            avanti = gruppo == QLatin1String("TVCAT") || gruppo == QLatin1String("TVFRM");
        }
        int segno = 0;
        if (avanti) {
            // The causal comes last because a missing one opens a question, which should concern
            // only movements that passed the other tests. A sign of 0 keeps the movement.
            segno = ControllaCausale(m.get(Movmag::CodCausale));
            if (segno == 9999)
                fine = true;
            avanti = segno != 0 && !fine;
        }
        if (fine)
            break;
        if (avanti) {
            const QString codice = m.get(Movmag::CodArt);
            // The call takes the image as const, so m still holds the movement for the messages
            // and for the next read, even after its deletion. Key 2 is the one the scan itself
            // follows.
            switch (CancellaMovimento(h, m.image(), 2, LatoMovimento(segno, m.image()))) {
            case EsitoCancellazione::Fatto:
                ++MovimentiAnnullati;
                break;
            case EsitoCancellazione::ContabiliIllegibili:
                ui::messageBox(QStringLiteral("Errore nella lettura dei Dati Contabili della Categoria ") + codice,
                               titolo, ui::Buttons::OK, ui::Icon::Information);
                break;
            case EsitoCancellazione::ContabiliNonScritti:
            case EsitoCancellazione::NonCancellato:
                ui::messageBox(QStringLiteral("Impossibile cancellare il movimento della Categoria ") + codice +
                                   QStringLiteral(" del ") + m.get(Movmag::DataReg) +
                                   QStringLiteral(": il movimento resta in archivio."),
                               titolo, ui::Buttons::OK, ui::Icon::Information);
                break;
            }
        }
        host::LetturaNextRec32(h, host::file::MOVMAG, m.image(), 2, QString());
        stato = host::SpGetErcode();
    }
}

// The year is cut from position 6, so dataCampo must be a full GG/MM/AAAA. From 15/01/2024 the
// date text becomes Rc31122023Ri31122023Rt31122023: three entries of ten characters, matched by
// the three in righe.
void CambioEsercizio::AggiornaDepositi(const QString& dataCampo, const QStringList& depositi)
{
    const int anno = dataCampo.mid(6, 4).toInt();
    const QString data = QStringLiteral("3112") + QString::number(anno - 1);
    const QString date = QStringLiteral("Rc") + data + QStringLiteral("Ri") + data + QStringLiteral("Rt") + data;
    const QString righe = QStringLiteral(" PR.000000 Pr.000000 Pr.000000");
    // A deposit that cannot be updated is reported and the loop goes on, so the others are still
    // reset.
    for (const QString& codice : depositi) {
        if (!ScriviProgressiviRegistri(h, codice, date, righe))
            ui::messageBox(QStringLiteral("Non sono stati aggiornati i progressivi sul deposito <") + codice +
                               QStringLiteral(">"),
                           titolo, ui::Buttons::OK, ui::Icon::Information);
    }
}

}  // namespace cellarix::velmtool
