// Every program of the suite, and the data tool, started on a company whose archive folder the test
// setting reports as a network folder: each refuses it in a box that names the folder and says why and
// what to do, ends as it ends on a company whose store cannot be opened, and writes nothing there.
#include "VELMADOC/tests/Documento.h"
#include "VELMSTAT/Assegnazioni.h"
#include "shared/config/Configurazione.h"
#include "testing/MontaggioFuse.h"
#include "testing/Programma.h"
#include "testing/TempCompany.h"
#include "vuoti/DbVuoti.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

namespace cellarix::testing {
namespace {

// What a folder holds, with each entry's size and time: equal while nothing was written there.
QStringList contenuto(const QString& cartella)
{
    // One text per entry, such as "host.db 4096 1735689600000" (name, bytes, milliseconds since
    // 1970), sorted by name so that two lists can be compared. Subfolders are not entered: only
    // their own entry counts.
    QStringList voci;
    for (const QFileInfo& i : QDir(cartella).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                         QDir::Name))
        voci << i.fileName() + u' ' + QString::number(i.size()) + u' ' + QString::number(i.lastModified().toMSecsSinceEpoch());
    return voci;
}

QString rifiuto(const QString& archivi)
{
    // The whole message is expected word for word, with nfs4 fixed in it because both callers'
    // settings report that file system. A program may put other text before or after it.
    return QStringLiteral("la cartella ") + archivi +
           QStringLiteral(" non è su un disco di questo computer (file system nfs4): i dati dell'azienda non possono essere "
                          "condivisi in modo sicuro attraverso una cartella di rete, perché le scritture possono andare "
                          "perse e gli archivi danneggiarsi. Per lavorare sulla stessa azienda da più postazioni, ogni "
                          "utente apra una sessione sul computer che tiene gli archivi (per esempio con il desktop remoto) "
                          "e lavori lì, non attraverso una cartella condivisa");
}

TEST(DiscoDiRete, EveryProgramRefusesACompanyInANetworkFolderAndWritesNothingThere)
{
    // Each program runs on two companies: one without its store, to learn the status and number of
    // boxes of a failed opening, and one whose folder is reported as nfs4. Comparing the two
    // spares a table of expected endings.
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
            // The block ends this company before the next is built: both set CELLARIX_WINDIR, and
            // the destructor must put back the original value before the other constructor saves
            // it.
            TempCompany azienda;
            ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
            // The company is made whole and then loses host.db, so its folders and profiles are in
            // place and only the store is missing.
            ASSERT_TRUE(QFile::remove(azienda.cartellaArchivi() + QStringLiteral("/host.db")));
            senzaArchivio = EseguiProgramma(eseguibile, azienda, script);
            ASSERT_FALSE(CorsaMancata(senzaArchivio)) << senzaArchivio.errori.toStdString();
        }

        TempCompany azienda;
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        azienda.stampantePdf({});
        const QString archivi = azienda.cartellaArchivi();
        // Taken after the setup and before the run, so that a difference afterwards comes from the
        // run.
        const QStringList prima = contenuto(archivi);
        // The value after the variable's name has two parts, the file system to report and the
        // folder it applies to: "nfs4=/tmp/x/archivi".
        const EsitoProgramma e =
            EseguiProgramma(eseguibile, azienda, script, {QStringLiteral("CELLARIX_PROVA_DISCO=nfs4=") + archivi});
        ASSERT_FALSE(CorsaMancata(e)) << e.errori.toStdString();
        const QString log = e.log.join(u'\n');
        EXPECT_EQ(e.stato, senzaArchivio.stato) << log.toStdString() << "\n" << senzaArchivio.log.join(u'\n').toStdString();
        // The refusal must take the place of the usual box, not come on top of it, so the number
        // of boxes has to match as well as the status.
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
    // One company and one snapshot serve all three runs, and the folder is compared once after the
    // loop, so a write by any of them shows. The JSON lines file lies in root(), outside the
    // folder compared.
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
        // False also when the tool could not be started; the test then stops, since exit code and
        // output would mean nothing.
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_NE(p.exitCode(), 0);
        const QString errori = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(errori.contains(rifiuto(archivi))) << errori.toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
    EXPECT_EQ(contenuto(archivi).join(u'\n').toStdString(), prima.join(u'\n').toStdString());
}


// The company's files each moved onto a server's folder and linked back into the local archive
// folder: the store, the empties' and the agents' databases. Whatever program or tool opens the linked
// file refuses it, naming the link and where it leads, and writes nothing on the server. kind is the
// filesystem the server's folder shows as; setting, when not empty, the variable that makes it so.
void RifiutoDeiFileCollegati(const QString& server, const QString& rete, const QString& kind, const QStringList& setting)
{
    // In a tool's arguments "@" stands for the path of the linked database and "@assegnazioni" for
    // the JSON lines file; both are known only once the company exists and are filled in below.
    // Programs get their list as a script.
    const struct Caso {
        const char* file;        // the file linked, in the company's archive folder
        const char* programma;   // a program, or a tool with its arguments
        QStringList argomenti;   // the tool's; a program's script (the add-on: a document)
    } casi[] = {
        {"host.db", "VELMLART", {}},  {"host.db", "VELMLPAR", {}}, {"host.db", "VELMAGOR", {}},
        {"host.db", "VELMRTRA", {}},  {"host.db", "VELMREXC", {}}, {"host.db", "VELMRBOT", {}},
        {"host.db", "VELMRSTP", {}},  {"host.db", "VELMPDOC", {}}, {"host.db", "VELMEMPT", {}},
        {"host.db", "VELMPEMP", {}},  {"host.db", "VELMEDIT", {}}, {"host.db", "VELMSTAT", {}},
        {"host.db", "VELMCOPS", {}},  {"host.db", "VELMEXPO", {}}, {"host.db", "VELMTOOL", {}},
        {"host.db", "Barmaker", {}},  {"host.db", "VELMADOC", {QStringLiteral("event 9")}},
        {"host.db", "VELMCOMM", {QStringLiteral("event 9")}},
        {"host.db", "vastro-data", {QStringLiteral("dump"), QStringLiteral("1")}},
        {"host.db", "vastro-data", {QStringLiteral("compact")}},
        {"VE001VUO.MDB", "VELMEMPT", {}},
        {"VE001VUO.MDB", "VELMPEMP", {}},
        {"VE001VUO.MDB", "VELMADOC", {QStringLiteral("field 192 VEN"), QStringLiteral("event 9"), QStringLiteral("event 10")}},
        {"VE001VUO.MDB", "vastro-data", {QStringLiteral("db-dump"), QStringLiteral("@"), QStringLiteral("tabvuoti")}},
        {"VE001VUO.MDB", "vastro-data", {QStringLiteral("db-exec"), QStringLiteral("@"), QStringLiteral("DELETE FROM tabvuoti")}},
        {"VE001AGE.MDB", "VELMSTAT", {}},
        {"VE001AGE.MDB", "velmstat-assegnazioni", {QStringLiteral("@assegnazioni")}},
        {"VE001AGE.MDB", "vastro-data", {QStringLiteral("db-dump"), QStringLiteral("@"), QStringLiteral("ESERCIZI")}},
    };
    // Looks at the server's folder directly, not through rete, so that it sees what truly arrived
    // there. Inside this function it hides the contenuto above.
    const auto contenuto = [&] {
        QStringList voci;
        for (const QFileInfo& i : QDir(server).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                             QDir::Name))
            voci << i.fileName() + u' ' + QString::number(i.size()) + u' ' + QString::number(i.lastModified().toMSecsSinceEpoch());
        return voci;
    };
    for (const Caso& c : casi) {
        const QString nome = QLatin1String(c.file);
        SCOPED_TRACE((nome + u' ' + QLatin1String(c.programma) + u' ' + c.argomenti.join(u' ')).toStdString());
        TempCompany azienda;
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        {
            // Loaded while host.db is still a local file; once the link is made the store lies on
            // the server, and loading would write there.
            QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMEMPT/tests/data/azienda.jsonl"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QString errore;
            ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
            ASSERT_TRUE(azienda.carica(velmadoc::prova::causale(QStringLiteral("VEN"), '1', '9'), &errore))
                << errore.toStdString();
        }
        azienda.stampantePdf({});
        const QString archivi = azienda.cartellaArchivi();
        servizivuoti::CreaDbVuoti(archivi + QStringLiteral("/VE001VUO.MDB"));
        velmstat::Assegnazioni::CreaDbAssegnazioni(archivi + QStringLiteral("/VE001AGE.MDB"));
        const QString assegnazioni = azienda.root() + QStringLiteral("/assegnazioni.jsonl");
        ASSERT_TRUE(azienda.scriviFile(assegnazioni, {QStringLiteral(
                        R"({"Anno": "2025", "CodAgente": "000901", "CodArticolo": "RCV20230750", "Assegnato": 120, "DataAggiornamento": "20251231"})")}));

        // The file now lies on the server, reached through the link from the local folder.
        const QString locale = archivi + u'/' + nome, remoto = rete + u'/' + nome;
        // The server's folder outlives the cases, so the last one's files go first: QFile::copy
        // does not overwrite, and a leftover would also count in the snapshot.
        for (const QString& vecchio : QDir(server).entryList(QDir::Files | QDir::Hidden | QDir::System))
            ASSERT_TRUE(QFile::remove(server + u'/' + vecchio));
        ASSERT_TRUE(QFile::copy(locale, server + u'/' + nome));
        ASSERT_TRUE(QFile::remove(locale));
        // The link's target is the path through rete, while the copy was made into server. With a
        // mount these are two views of one folder; without one the caller passes the same path
        // twice. The local file had to go first, as symlink fails when the name is taken.
        ASSERT_EQ(::symlink(QFile::encodeName(remoto).constData(), QFile::encodeName(locale).constData()), 0);
        const QStringList prima = contenuto();
        // Only the beginning of the message is checked, up to "condivisi". With server and rete
        // both /tmp/x/server and kind nfs4, it says that host.db in the archive folder is a link
        // to /tmp/x/server/host.db and gives "(file system nfs4)". The name hides the function
        // rifiuto here.
        const QString rifiuto = QStringLiteral("il file ") + locale + QStringLiteral(" è un collegamento a ") + remoto +
                                QStringLiteral(", che non è su un disco di questo computer (file system ") + kind +
                                QStringLiteral("): i dati dell'azienda non possono essere condivisi");

        const QString eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/") + QLatin1String(c.programma);
        QString detto;
        // The comparison minds case: "VELMSTAT" is a program driven by a script, while
        // "velmstat-assegnazioni" and "vastro-data" are tools run with arguments.
        if (QLatin1String(c.programma).startsWith(QLatin1String("VELM")) || QLatin1String(c.programma) == QLatin1String("Barmaker")) {
            const EsitoProgramma e = EseguiProgramma(eseguibile, azienda, QStringList(c.argomenti) << QStringLiteral("close"), setting);
            ASSERT_FALSE(CorsaMancata(e)) << e.errori.toStdString();
            detto = e.log.join(u'\n');
        } else {
            QStringList argomenti = c.argomenti;
            argomenti.replaceInStrings(QStringLiteral("@assegnazioni"), assegnazioni);
            // The anchors limit this to an argument that is "@" alone, so {db-dump, @, tabvuoti}
            // gets the link's path in the middle, and an "@" inside another argument or path is
            // left as it is.
            argomenti.replaceInStrings(QRegularExpression(QStringLiteral("^@$")), locale);
            QProcess p;
            QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
            ambiente.insert(QStringLiteral("CELLARIX_WINDIR"), azienda.cartellaWindows());
            // Split at the first "=" only: "CELLARIX_PROVA_DISCO=nfs4=/tmp/x/server" gives the
            // name CELLARIX_PROVA_DISCO and the value "nfs4=/tmp/x/server", whose own "=" must
            // survive.
            for (const QString& v : setting)
                ambiente.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
            p.setProcessEnvironment(ambiente);
            p.start(eseguibile, argomenti);
            ASSERT_TRUE(p.waitForFinished(60000));
            // A crash is told apart first, as exitCode() means nothing after one; then exactly 1
            // is required, not just any failure.
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 1);
            detto = QString::fromUtf8(p.readAllStandardError());
            EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        }
        EXPECT_TRUE(detto.contains(rifiuto)) << detto.toStdString();
        EXPECT_EQ(contenuto().join(u'\n').toStdString(), prima.join(u'\n').toStdString());
    }
}

TEST(DiscoDiRete, FilesLinkedOntoAUserSpaceMountAreRefusedByEveryProgramAndTool)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QString server = radice.filePath(QStringLiteral("server")), rete = radice.filePath(QStringLiteral("rete"));
    ASSERT_TRUE(QDir().mkpath(server) && QDir().mkpath(rete));
    // Declared after radice and so destroyed before it: the mount object goes while the two
    // folders it was given still exist.
    const MontaggioFuse montaggio(server, rete);
    // Without a mount the reason is shown and the test is skipped, not failed. The next test runs
    // the same cases by means of the setting.
    if (!montaggio.perche().isEmpty())
        GTEST_SKIP() << montaggio.perche().toStdString();
    RifiutoDeiFileCollegati(server, rete, QStringLiteral("fuse"), {});
}

// The same where no user-space filesystem can be mounted: the test setting makes the server's folder a network one.
TEST(DiscoDiRete, FilesLinkedIntoANetworkFolderAreRefusedByEveryProgramAndTool)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QString server = radice.filePath(QStringLiteral("server"));
    ASSERT_TRUE(QDir().mkpath(server));
    // The server's folder is passed as rete too, so the links point straight at it. The setting
    // reaches only the programs and tools started, and its nfs4 must match the kind expected in
    // the message.
    RifiutoDeiFileCollegati(server, server, QStringLiteral("nfs4"), {QStringLiteral("CELLARIX_PROVA_DISCO=nfs4=") + server});
}

}  // namespace
}  // namespace cellarix::testing
