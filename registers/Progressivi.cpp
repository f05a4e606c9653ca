/*
 * Keeps a register's last print date and line number inside the deposit record it shares with
 * other registers, and derives from them the next period's first date and the texts shown to the
 * user. Both writers go through leggiDeposito and riscriviProgressivi, which alter one register's
 * characters in a record just read and put the whole image back. CambiaProgressiviDeposito adds a
 * transaction and a comparison with the text read earlier; ScriviProgressiviDeposito stores
 * without comparing. The date and line helpers work on the 14-character text alone, where an empty
 * text counts as never printed.
 */
#include "registers/Progressivi.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "registers/Unita.h"
#include "shared/helpers/Date.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include <stdexcept>

namespace cellarix::registri {

namespace D = rec::RecDeposito;

namespace {

// Builds the key in r's own image and reads the record over it, so after a true answer r holds the
// full deposit record, ready to be changed and rewritten.
bool leggiDeposito(qintptr h, const QString& deposito, rec::Record& r)
{
    r.set(D::InizioRec, u" ");
    r.set(D::CodTabella, u"DP ");
    r.set(D::CodDeposito, deposito);
    r.set(D::CodiceTabResto, u"");
    r.image()[14] = ' ';
    host::LetturaEqRec32(h, 14, 1, r.image(), 0);
    return host::SpGetErcode() == host::ErcodeFatto;
}

// Text whose number overflows counts as 0, which the callers take as never printed or no line.
double valore(const QString& testo)
{
    try {
        return vb::Val(testo);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

// The number sits two characters further in than the date, filling the last six of an
// eight-character place: PosDep 9 takes offsets 8 to 15 of the date field and 10 to 15 of the line
// field.
QString progressivi(const rec::Record& r, int16_t PosDep)
{
    return r.get(D::UltStampaReg).mid(PosDep - 1, 8) + r.get(D::UltRigaReg).mid(PosDep + 1, 6);
}

// The register's date (AAAAMMGG; empty: kept) and line (none: kept) into the deposit record, rewritten.
bool riscriviProgressivi(qintptr h, rec::Record& r, int16_t PosDep, const QString& UltimaData,
                         std::optional<int32_t> riga)
{
    QString date = r.get(D::UltStampaReg);
    QString righe = r.get(D::UltRigaReg);
    const QString ultima = UltimaData.trimmed();
    // 20160105 is stored as 05012016. Padding or cutting to exactly eight characters keeps the
    // other registers' positions from shifting.
    if (!ultima.isEmpty())
        date.replace(PosDep - 1, 8, RaddrizzaData(ultima, 4, QString()).leftJustified(8, u' ', true));
    // A line number beyond six digits keeps its last six: the field has no room for more.
    if (riga)
        righe.replace(PosDep + 1, 6, QStringLiteral("%1").arg(*riga % 1000000, 6, 10, QLatin1Char('0')));
    r.set(D::UltStampaReg, date);
    r.set(D::UltRigaReg, righe);
    host::RiscritturaRec32(h, 14, r.image());
    // Taken before the unlock, whose own outcome must not replace that of the rewrite.
    const bool scritto = host::SpGetErcode() == host::ErcodeFatto;
    host::UnlockRec(h, 14, r.image(), 1);
    return scritto;
}

// inUso: refused after the wait for the data another program held, told as a warning.
void nonAggiornati(const QString& deposito, const QString& motivo, const QString& titolo, bool inUso = false)
{
    ui::messageBox(QStringLiteral("Non sono stati aggiornati i progressivi sul deposito <") + deposito +
                       QStringLiteral(">") + motivo,
                   titolo, ui::Buttons::OK, inUso ? ui::Icon::Exclamation : ui::Icon::Information);
}

}  // namespace

QString LeggiProgressiviDeposito(qintptr h, const QString& deposito, int16_t PosDep)
{
    rec::Record r(D::type);
    if (!leggiDeposito(h, deposito, r))
        return QString();
    return progressivi(r, PosDep);
}

bool ScriviProgressiviDeposito(qintptr h, const QString& deposito, int16_t PosDep, const QString& UltimaData,
                               int32_t PMovMag, const QString& titolo)
{
    rec::Record r(D::type);
    // The rewrite is tried only after a successful read, as r would otherwise not hold the other
    // registers' progressives.
    const bool scritto = leggiDeposito(h, deposito, r) && riscriviProgressivi(h, r, PosDep, UltimaData, PMovMag);
    if (scritto)
        PuntoDiArresto("progressivo");
    else
        nonAggiornati(deposito, QString(), titolo);
    return scritto;
}

CambioProgressivi CambiaProgressiviDeposito(qintptr h, const QString& deposito, int16_t PosDep, const QString& letti,
                                            const QString& UltimaData, std::optional<int32_t> riga,
                                            const QString& titolo, QString& archivio)
{
    // Until the record is read the caller gets back the text it passed, so a failure this early
    // does not look like a change.
    archivio = letti;
    // Other programs' writes wait from the read to the commit: what is compared is what is rewritten.
    if (!host::IniziaTransazione(h)) {
        const host::GuastoArchivio g = host::SpGetGuasto();
        nonAggiornati(deposito,
                      QStringLiteral(": ") + g.testo +
                          (g.tipo == host::Guasto::InUso
                               ? QStringLiteral(". Non è stato registrato nulla: riprovare quando l'altro programma ha "
                                                "terminato.")
                               : QStringLiteral(".")),
                      titolo, g.tipo == host::Guasto::InUso);
        return CambioProgressivi::NonScritti;
    }
    rec::Record r(D::type);
    if (!leggiDeposito(h, deposito, r)) {
        host::AnnullaTransazione(h);
        nonAggiornati(deposito, QString(), titolo);
        return CambioProgressivi::NonScritti;
    }
    archivio = progressivi(r, PosDep);
    // If letti is 05012016000120 and the store now holds 12012016000135, the answer is Variati
    // with the latter in archivio; no box is shown, so telling the user is left to the caller.
    if (archivio != letti) {
        host::AnnullaTransazione(h);
        return CambioProgressivi::Variati;
    }
    if (!riscriviProgressivi(h, r, PosDep, UltimaData, riga)) {
        host::AnnullaTransazione(h);
        nonAggiornati(deposito, QString(), titolo);
        return CambioProgressivi::NonScritti;
    }
    if (!host::ConfermaTransazione(h)) {
        nonAggiornati(deposito, QStringLiteral(": ") + host::SpGetGuasto().testo + QLatin1Char('.'), titolo);
        return CambioProgressivi::NonScritti;
    }
    // r now carries the new date and line, so the text is taken again; after a failed rewrite or
    // commit archivio still equals letti.
    archivio = progressivi(r, PosDep);
    return CambioProgressivi::Scritti;
}

// Blanks, zeros and an empty text all read as 0, hence never printed.
bool StampatoInDefinitivo(const QString& progrDep)
{
    return valore(progrDep.left(8)) > 0;
}

int32_t UltimaRiga(const QString& progrDep)
{
    return int32_t(valore(progrDep.mid(8, 6)));
}

QString DataInizialeProposta(const QString& progrDep, const QDate& oggi)
{
    if (!StampatoInDefinitivo(progrDep))
        return QStringLiteral("01/01/") + QString::number(oggi.year()).rightJustified(4, u'0');
    const QString d = progrDep.left(8);
    // 31122015 proposes 01/01/2016. A text such as 31022016 is above 0 yet no date, and falls back
    // to today.
    const QDate ultima(d.mid(4, 4).toInt(), d.mid(2, 2).toInt(), d.left(2).toInt());
    if (!ultima.isValid())
        return oggi.toString(QStringLiteral("dd/MM/yyyy"));
    return ultima.addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
}

QString ProgressiviCambiati(const QString& deposito, const QString& mostrati, const QString& letti,
                            const QString& saldoMostrato, const QString& saldoLetto)
{
    if (mostrati == letti && saldoMostrato == saldoLetto)
        return QString();
    const auto riga = [](const QString& progressivi, const QString& saldo) {
        QString t = QStringLiteral("n. ") + QString::number(UltimaRiga(progressivi));
        if (StampatoInDefinitivo(progressivi))
            t += QStringLiteral(" del ") + progressivi.left(2) + u'/' + progressivi.mid(2, 2) + u'/' +
                 progressivi.mid(4, 4);
        if (!saldo.isEmpty())
            t += QStringLiteral(" con saldo ") + saldo;
        return t;
    };
    return QStringLiteral("Nel frattempo un'altra stampa definitiva ha registrato righe del deposito ") +
           deposito.trimmed() +
           QStringLiteral(", o ne sono stati variati i progressivi: la stampa è proseguita dall'ultima riga "
                          "registrata, la ") +
           riga(letti, saldoLetto) + QStringLiteral(", e non dalla ") + riga(mostrati, saldoMostrato) +
           QStringLiteral(" letta in precedenza.");
}

std::function<std::optional<QString>()> RileggiProgressivi(qintptr h, const QString& deposito, int16_t PosDep,
                                                          QString& progrDep, const QString& mostrato)
{
    // mostrati is a copy made now, while progrDep is the caller's own variable, replaced at each
    // call: it must outlive the function. The answer always holds a text, empty when nothing
    // changed; an unreadable record empties progrDep.
    return [h, deposito, PosDep, &progrDep, mostrati = progrDep, mostrato]() -> std::optional<QString> {
        progrDep = LeggiProgressiviDeposito(h, deposito, PosDep);
        return ProgressiviCambiati(mostrato, mostrati, progrDep);
    };
}

// 05/01/2016 gives 20160105, so the numbers compare in date order.
int32_t NumeroData(const QString& ggmmaaaa)
{
    const QString t = ggmmaaaa.trimmed();
    if (t.size() != 10)
        return 0;
    const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return 0;
    return int32_t(RovesciaData(t).toLong());
}

}  // namespace cellarix::registri

#include "shared/host/Depositi.h"

namespace cellarix::registri {

// A start date that NormalizzaData turns into an empty text counts as missing. For a deposit never
// printed, the proposal replaces even a date already in the field.
std::optional<QString> DataInizialeDopoScelta(const QString& progrDep, bool altroDeposito, const QString& testoTData,
                                              const QDate& oggi)
{
    if (StampatoInDefinitivo(progrDep) && !altroDeposito && !NormalizzaData(testoTData).isEmpty())
        return std::nullopt;
    return DataInizialeProposta(progrDep, oggi);
}

bool NumeroRigaDisponibile(int32_t ultima, const QString& titolo)
{
    if (ultima < 999999)
        return true;
    ui::beep();
    ui::messageBox(QStringLiteral("Il registro ha raggiunto la riga n. 999999: le righe seguenti non avrebbero il loro "
                                  "numero. La stampa si ferma qui."),
                   titolo, ui::Buttons::OK, ui::Icon::Information);
    return false;
}

}  // namespace cellarix::registri
