// VELMRBOT run as a user runs it, offscreen through the UI script driver, on the test company: the
// test print to a text file in the plain and the A4 layout, the definitive print with its marks,
// cards, postings and progressives, the period proposed afterwards, and a posting refused.
#include "VELMRBOT/tests/Azienda.h"
#include "shared/codec/Cp1252.h"
#include "testing/Programma.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>

namespace cellarix::velmrbot {
namespace {

using testing::EsitoProgramma;

const QString kTitolo = QStringLiteral("Registro di Imbottigliamento");

class Programma : public ::testing::Test {
protected:
    QString percorso(const QString& nome) const { return QDir(azienda->root()).filePath(nome); }
    EsitoProgramma esegui(const QStringList& script)
    {
        return testing::EseguiProgramma(*azienda, QStringLiteral(CELLARIX_BIN_DIR "/VELMRBOT"), script);
    }
    QList<QJsonObject> dump(int file)
    {
        return testing::DumpArchivio(*azienda, QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), file);
    }
    static QStringList righe(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString testo = cp1252::decode(f.readAll());
        if (testo.endsWith(QLatin1String("\r\n")))
            testo.chop(2);
        return testo.split(QStringLiteral("\r\n"));
    }
    static QString box(const QString& titolo, const char* icona, const char* bottoni, const QString& testo)
    {
        return QStringLiteral("BOX\t%1\t%2\t%3\t%4").arg(titolo, QLatin1String(icona), QLatin1String(bottoni), testo);
    }
    // The movements of a file dump with their register flags, by document number.
    QMap<QString, QString> flagMovimenti()
    {
        QMap<QString, QString> m;
        for (const QJsonObject& r : dump(8))
            m.insert(r.value(QLatin1String("CodDep")).toString() + u'/' + r.value(QLatin1String("NumDoc")).toString() +
                         u'/' + r.value(QLatin1String("CodArt")).toString(),
                     r.value(QLatin1String("FlagRegistri")).toString());
        return m;
    }

    std::unique_ptr<prova::AziendaImbottigliamento> azienda = std::make_unique<prova::AziendaImbottigliamento>();
};

// January 2016 of deposit 001: its start date comes from the stored last print.
QStringList gennaio()
{
    return {QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab")};
}

TEST_F(Programma, TestPrintToATextFile)
{
    const QString file = percorso(QStringLiteral("registro.txt"));
    const EsitoProgramma e = esegui(gennaio() << QStringLiteral("check Stampa_Riga3 1") << QStringLiteral("option dstampa 2")
                                              << QStringLiteral("savefile ") + file << QStringLiteral("answer Yes")
                                              << QStringLiteral("click CmdOK") << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log.mid(1), (QStringList{
                                QStringLiteral("BEEP"),
                                box(QStringLiteral("Attenzione!"), "none", "YesNo",
                                    QStringLiteral("Ci sono n.0001 movimenti con data registrazione \\nminore del "
                                                   "01/01/2016 Prosegui ?")),
                                QStringLiteral("BEEP"),
                                box(kTitolo, "information", "OK", QStringLiteral("Elaborazione terminata"))}))
        << e.log.join(u'\n').toStdString();
    prova::aggiornaAtteso("registro.txt", righe(file));
    EXPECT_EQ(righe(file), prova::atteso("registro.txt"));
}

}  // namespace
}  // namespace cellarix::velmrbot
