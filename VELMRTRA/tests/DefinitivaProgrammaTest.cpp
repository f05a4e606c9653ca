// VELMRTRA's definitive print as a user runs it, through the UI script driver: the register file, then
// the next start going on from the stored date with nothing left to print.
#include "VELMRTRA/tests/Azienda.h"
#include "shared/codec/Cp1252.h"
#include "testing/Programma.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace cellarix::velmrtra {
namespace {

QStringList righe(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString testo = cp1252::decode(f.readAll());
    if (testo.endsWith(QLatin1String("\r\n")))
        testo.chop(2);
    return testo.split(QStringLiteral("\r\n"));
}

TEST(ProgrammaDefinitiva, PrintsThenGoesOnFromTheStoredDate)
{
    prova::AziendaRegistro azienda;
    ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
    const QString eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMRTRA");
    const QString file = QDir(azienda.root()).filePath(QStringLiteral("definitiva.txt"));
    const QStringList definitiva{QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab"),
                                 QStringLiteral("option Tstampa 1"),      QStringLiteral("option dstampa 2"),
                                 QStringLiteral("answer Yes"),            QStringLiteral("answer Yes"),
                                 QStringLiteral("savefile ") + file,      QStringLiteral("answer Yes"),
                                 QStringLiteral("answer Yes"),            QStringLiteral("click CmdOK"),
                                 QStringLiteral("close")};
    testing::EsitoProgramma e = testing::EseguiProgramma(eseguibile, azienda, definitiva);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("Stampa Definitiva")).size(), 2) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log.last().endsWith(QLatin1String("Elaborazione terminata"))) << e.log.join(u'\n').toStdString();
    prova::aggiornaAtteso("definitiva.txt", righe(file));
    EXPECT_EQ(righe(file), prova::atteso("definitiva.txt"));

    // The next start proposes the day after the last registration date printed; nothing is left.
    const QStringList ancora{QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab"),
                             QStringLiteral("option Tstampa 1"),      QStringLiteral("option dstampa 2"),
                             QStringLiteral("answer Yes"),            QStringLiteral("answer Yes"),
                             QStringLiteral("savefile ") + file,      QStringLiteral("answer Yes"),
                             QStringLiteral("click CmdOK"),           QStringLiteral("close")};
    e = testing::EseguiProgramma(eseguibile, azienda, ancora);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_TRUE(e.log.join(u'\n').contains(
        QLatin1String("Non Ci Sono Movimenti da trattare per il periodo selezionato ma ci sono n.0001 movimenti con "
                      "data registrazione \\nminore del 21/01/2016")))
        << e.log.join(u'\n').toStdString();
}

}  // namespace
}  // namespace cellarix::velmrtra
