// Every program of the suite, and the data tool, started on a company whose archive folder the test
// setting reports as a network folder: each refuses it in a box that names the folder and says why and
// what to do, ends as it ends on a company whose store cannot be opened, and writes nothing there.
#include "testing/Programma.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace cellarix::testing {
namespace {

// What a folder holds, with each entry's size and time: equal while nothing was written there.
QStringList contenuto(const QString& cartella)
{
    QStringList voci;
    for (const QFileInfo& i : QDir(cartella).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                         QDir::Name))
        voci << i.fileName() + u' ' + QString::number(i.size()) + u' ' + QString::number(i.lastModified().toMSecsSinceEpoch());
    return voci;
}

QString rifiuto(const QString& archivi)
{
    return QStringLiteral("la cartella ") + archivi +
           QStringLiteral(" non è su un disco di questo computer (file system nfs4): i dati dell'azienda non possono essere "
                          "condivisi in modo sicuro attraverso una cartella di rete, perché le scritture possono andare "
                          "perse e gli archivi danneggiarsi. Per lavorare sulla stessa azienda da più postazioni, ogni "
                          "utente apra una sessione sul computer che tiene gli archivi (per esempio con il desktop remoto) "
                          "e lavori lì, non attraverso una cartella condivisa");
}

TEST(DiscoDiRete, EveryProgramRefusesACompanyInANetworkFolderAndWritesNothingThere)
{
    const struct Caso {
        const char* programma;
        QStringList script;  // what reaches the opening of the company's archives (the add-ons: a document)
    } casi[] = {
        {"VELMLART", {}},  {"VELMLPAR", {}}, {"VELMAGOR", {}}, {"VELMRTRA", {}}, {"VELMREXC", {}},
        {"VELMRBOT", {}},  {"VELMRSTP", {}}, {"VELMPDOC", {}}, {"VELMEMPT", {}}, {"VELMPEMP", {}},
        {"VELMEDIT", {}},  {"VELMSTAT", {}}, {"VELMCOPS", {}},
        {"VELMEXPO", {}},  {"VELMTOOL", {}}, {"Barmaker", {}},
        {"VELMADOC", {QStringLiteral("event 9")}},
        {"VELMCOMM", {QStringLiteral("event 9")}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.programma);
        const QString eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/") + QLatin1String(c.programma);
        const QStringList script = QStringList(c.script) << QStringLiteral("close");

        // The same program on a company whose store is missing: how it ends when it cannot open it.
        EsitoProgramma senzaArchivio;
        {
            TempCompany azienda;
            ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
            ASSERT_TRUE(QFile::remove(azienda.cartellaArchivi() + QStringLiteral("/host.db")));
            senzaArchivio = EseguiProgramma(eseguibile, azienda, script);
            ASSERT_FALSE(CorsaMancata(senzaArchivio)) << senzaArchivio.errori.toStdString();
        }

        TempCompany azienda;
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        azienda.stampantePdf({});
        const QString archivi = azienda.cartellaArchivi();
        const QStringList prima = contenuto(archivi);
        const EsitoProgramma e =
            EseguiProgramma(eseguibile, azienda, script, {QStringLiteral("CELLARIX_PROVA_DISCO=nfs4=") + archivi});
        ASSERT_FALSE(CorsaMancata(e)) << e.errori.toStdString();
        const QString log = e.log.join(u'\n');
        EXPECT_EQ(e.stato, senzaArchivio.stato) << log.toStdString() << "\n" << senzaArchivio.log.join(u'\n').toStdString();
        EXPECT_EQ(e.log.filter(QStringLiteral("BOX\t")).size(), senzaArchivio.log.filter(QStringLiteral("BOX\t")).size())
            << log.toStdString() << "\n" << senzaArchivio.log.join(u'\n').toStdString();
        EXPECT_TRUE(log.contains(rifiuto(archivi))) << log.toStdString();
        EXPECT_EQ(contenuto(archivi).join(u'\n').toStdString(), prima.join(u'\n').toStdString());
    }
}

// The command-line tools that open the company's store or a database of its folder.
TEST(DiscoDiRete, TheDataToolsRefuseACompanyInANetworkFolderAndWriteNothingThere)
{
    TempCompany azienda;
    ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
    const QString archivi = azienda.cartellaArchivi();
    const QString assegnazioni = azienda.root() + QStringLiteral("/assegnazioni.jsonl");
    ASSERT_TRUE(azienda.scriviFile(assegnazioni, {QStringLiteral(
                    R"({"Anno": "2025", "CodAgente": "000901", "CodArticolo": "RCV20230750", "Assegnato": 120, "DataAggiornamento": "20251231"})")}));
    const QStringList prima = contenuto(archivi);
    const struct {
        const char* strumento;
        QStringList argomenti;
    } casi[] = {
        {"vastro-data", {QStringLiteral("dump"), QStringLiteral("1")}},
        {"vastro-data", {QStringLiteral("compact")}},
        {"velmstat-assegnazioni", {assegnazioni}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE((QLatin1String(c.strumento) + u' ' + c.argomenti.join(u' ')).toStdString());
        QProcess p;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("CELLARIX_WINDIR"), azienda.cartellaWindows());
        ambiente.insert(QStringLiteral("CELLARIX_PROVA_DISCO"), QStringLiteral("nfs4=") + archivi);
        p.setProcessEnvironment(ambiente);
        p.start(QStringLiteral(CELLARIX_BIN_DIR "/") + QLatin1String(c.strumento), c.argomenti);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_NE(p.exitCode(), 0);
        const QString errori = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(errori.contains(rifiuto(archivi))) << errori.toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
    EXPECT_EQ(contenuto(archivi).join(u'\n').toStdString(), prima.join(u'\n').toStdString());
}

}  // namespace
}  // namespace cellarix::testing
