// VELMTOOL run offscreen on small companies through the UI script driver: the menu, the year change
// and the movement clean-up, checked on the store afterwards and on their listings.
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "testing/Programma.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmtool {
namespace {

const QString kStrumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");

class Programma : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        carica("movimenti.jsonl");
        const QString ini = azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI");
        ScriviStringaIni(QStringLiteral("MENU2"), QStringLiteral("Eseguibile"), QStringLiteral("C:\\VASTRO\\VELMRTRA"), ini);
        ScriviStringaIni(QStringLiteral("Stampe Cellarix"), QStringLiteral("printer"), QStringLiteral("PDF,PDF,FILE:"), ini);
        ScriviStringaIni(QStringLiteral("PDF,FILE:"), QStringLiteral("Lunghezza"), QStringLiteral("66"), ini);
    }

    void carica(const char* nome)
    {
        QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMTOOL/tests/data/") + QLatin1String(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString errore;
        ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
    }

    testing::EsitoProgramma esegui(const QStringList& script)
    {
        return testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMTOOL"), azienda, script);
    }

    QList<QJsonObject> dump(int file)
    {
        QString errore;
        const auto r = testing::DumpFile(kStrumento, azienda, file, &errore);
        EXPECT_TRUE(errore.isEmpty()) << errore.toStdString();
        return r;
    }

    // The documents numbers of the movements left, in key order.
    QStringList movimenti()
    {
        QStringList n;
        for (const QJsonObject& m : dump(8))
            n << m.value(QStringLiteral("CodArt")).toString().trimmed() + u'/' + m.value(QStringLiteral("NumDoc")).toString();
        n.sort();
        return n;
    }

    QJsonObject conart(const QString& deposito, const QString& articolo)
    {
        for (const QJsonObject& c : dump(4))
            if (c.value(QStringLiteral("CodDep")).toString() == deposito &&
                c.value(QStringLiteral("CodArt")).toString().trimmed() == articolo)
                return c;
        return {};
    }

    testing::TempCompany azienda;
};

TEST_F(Programma, TheYearChangeDeletesTheCategoryAndFormatMovementsUpToTheLimit)
{
    const auto e = esegui({QStringLiteral("answer Yes"), QStringLiteral("click SceltaLAvoro_6"),
                           QStringLiteral("check AzzPrRiga 1"), QStringLiteral("click CmdOK"), QStringLiteral("click CmdExit"),
                           QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[1].contains(QLatin1String("Sono stati annullati n.  5 Movimenti di magazzino"))) << e.log[1].toStdString();

    EXPECT_EQ(movimenti(), QStringList({QStringLiteral("ART1/000006"), QStringLiteral("CAT1/000003"), QStringLiteral("CAT1/000007")}));
    const QJsonObject c = conart(QStringLiteral("001"), QStringLiteral("CAT1"));
    EXPECT_EQ(c.value(QStringLiteral("AltriCarichi")).toDouble(), 90);
    EXPECT_EQ(c.value(QStringLiteral("ValCarichi")).toDouble(), 900);
    // The reversed load on 1 June is taken out of the unloads.
    EXPECT_EQ(c.value(QStringLiteral("AltriScarichi")).toDouble(), 42);
    EXPECT_EQ(c.value(QStringLiteral("ValVenduto")).toDouble(), 420);
    EXPECT_EQ(conart(QStringLiteral("001"), QStringLiteral("ART1")).value(QStringLiteral("AltriCarichi")).toDouble(), 100);

    for (const QJsonObject& d : dump(14)) {
        if (d.value(QStringLiteral("CodTabella")).toString() != QLatin1String("DP "))
            continue;
        EXPECT_EQ(d.value(QStringLiteral("UltStampaReg")).toString(), QStringLiteral("Rc31122024Ri31122024Rt31122024"));
        EXPECT_EQ(d.value(QStringLiteral("UltRigaReg")).toString(), QStringLiteral(" PR.000000 Pr.000000 Pr.000000"));
    }
}

}  // namespace
}  // namespace cellarix::velmtool
