/*
 * Reads deposits and a company parameter from file 14 and turns a typed date into one fixed form.
 * The two CaricaDepositi fill their widget from ElencoDepositi, so both show the same items. The
 * host calls report their outcome through SpGetErcode, which has to be consulted right after each
 * read.
 */
#include "shared/host/Depositi.h"

#include "platform/host/RecordManager.h"
#include "shared/records/Records.h"

#include <QComboBox>
#include <QDate>
#include <QListWidget>
#include <QRegularExpression>

namespace cellarix {

QStringList ElencoDepositi(qintptr h)
{
    using namespace rec::RecDeposito;
    rec::Record deposito(type);
    deposito.set(CodTabella, u"DP ");
    QStringList voci;
    const QString prefisso = QStringLiteral("DP ");
    // The first read positions on the "DP " records and each next read goes on from the same
    // record image, so the image must not be changed inside the loop.
    host::LetturaFirstRec32(h, 14, 1, deposito.image(), prefisso, 0, 0);
    while (host::SpGetErcode() == host::ErcodeFatto) {
        // Padding and cutting keep the code in the first 3 characters and the description from the
        // fifth on.
        QString voce = deposito.get(CodDeposito).leftJustified(3, QLatin1Char(' '), true) + u' ' +
                       deposito.get(DescrDeposito).leftJustified(20, QLatin1Char(' '), true);
        voce.replace(QChar(u'\0'), QLatin1Char(' '));
        voci.append(voce);
        host::LetturaNextRec32(h, 14, deposito.image(), 1, prefisso, 0, 0);
    }
    return voci;
}

void CaricaDepositi(qintptr h, QComboBox& lista)
{
    lista.addItems(ElencoDepositi(h));
}

void CaricaDepositi(qintptr h, QListWidget& lista)
{
    lista.addItems(ElencoDepositi(h));
}

int32_t LeggiParametroPAZ(qintptr h)
{
    using namespace rec::RecParAzienda;
    rec::Record parametri(type);
    parametri.set(CodTabella, u"PAZ");
    parametri.set(CodiceTab, u"");
    host::LetturaEqRec32(h, 14, 1, parametri.image(), 0);
    if (host::SpGetErcode() != host::ErcodeFatto)
        return 0;
    return parametri.get(InizioEsercizio);
}

// "5.3.29" gives "05/03/2029" and "5/3/30" gives "05/03/1930"; the separators may be mixed. A
// three-digit year does not match.
QString NormalizzaData(const QString& testoCampo)
{
    // Italian date rules: day, month, year; a year of two digits is taken in the years 1930-2029.
    static const QRegularExpression forma(QStringLiteral(R"(^\s*(\d{1,2})[/.-](\d{1,2})[/.-](\d{2}|\d{4})\s*$)"));
    const QRegularExpressionMatch m = forma.match(testoCampo);
    if (!m.hasMatch())
        return QString();
    int anno = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        anno += anno < 30 ? 2000 : 1900;
    // The pattern checks digits only; the calendar is checked here, so "31/02/2024" gives "".
    const QDate data(anno, m.captured(2).toInt(), m.captured(1).toInt());
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

}  // namespace cellarix
