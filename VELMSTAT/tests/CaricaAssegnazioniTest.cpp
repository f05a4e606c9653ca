// velmstat-assegnazioni run on a company of its own: the demo company's rows stored and read back
// through the program's store, a second run changing nothing, and a faulty file storing nothing.
#include "VELMSTAT/Assegnazioni.h"
#include "VELMSTAT/Formati.h"
#include "platform/db/Database.h"
#include "platform/db/SegnoRiparazione.h"
#include "testing/Danni.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <sqlite3.h>

#include <algorithm>

namespace cellarix::velmstat {
namespace {

// Runs the loading tool as a separate process, the way a user would, and checks what it leaves
// behind from inside the test. A JSON-lines file goes to carica, which returns the tool's exit
// status and its two output streams; the agents' database is then read back through the
// Assegnazioni store or directly through db::Database. Rows from the file and from the store are
// turned into the same one-line text and sorted, so that two plain lists can be compared. The
// fixture gives each test a company of its own, so no database is carried from one test to the
// next.
const QString kDemo = QStringLiteral(CELLARIX_SOURCE_DIR "/demo/data/age/assegnazioni.jsonl");

struct Esito {
    int stato = -1;  // -1 when the tool crashed or did not end in time
    QString errori;
    QString uscita;
};

// ambiente adds variables ("NAME=value").
Esito carica(const QString& file, const QStringList& ambiente = {})
{
    QProcess tool;
    // Starts from this process's own environment because setProcessEnvironment replaces the whole
    // set: beginning with an empty one would drop whatever the tool inherits.
    QProcessEnvironment variabili = QProcessEnvironment::systemEnvironment();
    // Splits at the first "=" and keeps the rest whole: "A=nfs4=/dati" sets A to "nfs4=/dati".
    for (const QString& v : ambiente)
        variabili.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    tool.setProcessEnvironment(variabili);
    tool.start(QStringLiteral(CELLARIX_BIN_DIR "/velmstat-assegnazioni"), {file});
    Esito e;
    // A tool that cannot start, crashes or runs past 60 seconds leaves stato at -1, which matches
    // neither the 0 nor the 1 the tests expect.
    if (tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit)
        e.stato = tool.exitCode();
    // Read after a failure too, so that the assertions can show what the tool said before it
    // stopped.
    e.errori = QString::fromUtf8(tool.readAllStandardError());
    e.uscita = QString::fromUtf8(tool.readAllStandardOutput());
    return e;
}

// Both sides of a comparison pass through here, so equal rows give equal text. QString::number
// writes a double with up to six significant digits, 12.0 as "12".
QString riga(const RigaAssegnazione& r)
{
    return QStringList{r.Anno,
                       r.CodAgente,
                       r.CodArticolo,
                       QString::number(r.Assegnato),
                       QString::number(r.Variazioni),
                       QString::number(r.Impegnato),
                       QString::number(r.Venduto),
                       QString::number(r.Disponibile),
                       r.DataAggiornamento.toString(Qt::ISODate)}
        .join(u'|');
}

QStringList righeDelFile(const QString& file)
{
    QFile f(file);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. A file that does not open gives an empty list, which the caller must refuse.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList righe;
    for (const QByteArray& linea : f.readAll().split('\n')) {
        if (linea.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(linea).object();
        // The values are matched to the fields by position, so this order must follow
        // RigaAssegnazione. A key absent from the line reads as 0 or as empty text.
        RigaAssegnazione r{o[u"Anno"].toString(),
                           o[u"CodAgente"].toString(),
                           o[u"CodArticolo"].toString(),
                           o[u"Assegnato"].toDouble(),
                           o[u"Variazioni"].toDouble(),
                           o[u"Impegnato"].toDouble(),
                           o[u"Venduto"].toDouble(),
                           o[u"Disponibile"].toDouble(),
                           QDate::fromString(o[u"DataAggiornamento"].toString(), QStringLiteral("yyyyMMdd"))};
        righe << riga(r);
    }
    // Sorted because the order of the lines in the file need not be the order in which the store
    // returns its rows.
    righe.sort();
    return righe;
}

class CaricaAssegnazioni : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs on a company
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString(); }

    // For a company with code 01 the name ends in /VE01AGE.MDB. The first test also compares this
    // path with the one the tool prints, so the two must be built alike.
    QString percorsoAgenti() const
    {
        return azienda.cartellaArchivi() + QStringLiteral("/VE") + azienda.codice() + QStringLiteral("AGE.MDB");
    }

    // The path has to be set first: the opening call takes no argument and works on the store's
    // own field.
    void apri(Assegnazioni& store) const
    {
        store.PercorsoDbAgenti = percorsoAgenti();
        store.ApriDbAssegnazioni();
    }

    testing::TempCompany azienda;
};

TEST_F(CaricaAssegnazioni, LeRigheDellaDemoSiRileggonoDalloStore)
{
    const QStringList attese = righeDelFile(kDemo);
    ASSERT_FALSE(attese.isEmpty());
    // The second run finds the rows of the first already stored, and must end with the same rows,
    // neither doubled nor lost.
    for (int volta = 1; volta <= 2; ++volta) {
        const Esito e = carica(kDemo);
        ASSERT_EQ(e.stato, 0) << "run " << volta << ": " << e.errori.toStdString();
        // The file named as every message names it: the path the system writes.
        EXPECT_EQ(e.uscita, QStringLiteral("velmstat-assegnazioni: %1 rows in %2\n").arg(attese.size()).arg(percorsoAgenti()));

        Assegnazioni store;
        apri(store);
        EXPECT_EQ(store.Esercizi(), (QStringList{QStringLiteral("2024"), QStringLiteral("2025"), QStringLiteral("2026")}))
            << "run " << volta;
        QStringList lette;
        for (const RigaAssegnazione& r : store.Righe())
            lette << riga(r);
        lette.sort();
        EXPECT_EQ(lette, attese) << "run " << volta;
    }

    // As the assignments form shows an agent and article: one slot a programmed year.
    Assegnazioni store;
    apri(store);
    store.CaricaAnni();
    const RigaAssegnazione r = store.Righe().constFirst();
    store.CodAgenteSel = r.CodAgente;
    store.CodArticoloSel = r.CodArticolo;
    store.LeggiAssegnazioni();
    // The slot of a year is its position in Esercizi: 2025 in 2024, 2025, 2026 gives 1. A year not
    // found gives -1, which the next line stops before it is used as an index.
    const int k = static_cast<int>(store.Esercizi().indexOf(r.Anno));
    ASSERT_GE(k, 0);
    EXPECT_EQ(store.VettAnno[k], r.Anno);
    // The slots hold text as the form shows it, so the figure is turned back into a number and the
    // row's date is put into the form's day/month/year layout.
    EXPECT_EQ(NumeroRegionale(store.VettVenduto[k]), r.Venduto);
    EXPECT_EQ(store.VettDataAgg[k], r.DataAggiornamento.toString(QStringLiteral("dd/MM/yyyy")));
}

TEST_F(CaricaAssegnazioni, UnFileConUnErroreNonScriveNulla)
{
    const QString buona = QStringLiteral(
        R"({"Anno": "2025", "CodAgente": "000901", "CodArticolo": "VINO1", "Assegnato": 12, "Venduto": 6, )"
        R"("Disponibile": 6, "DataAggiornamento": "20251231"})");
    // Each line breaks one rule: "0009012" has seven characters where six are allowed, and the
    // last repeats 2025, 000901 and VINO1 from the good line.
    const struct {
        const char* linea;
        const char* messaggio;
    } casi[] = {
        {R"({"Anno": "2025", "CodAgente": "000901")", ""},  // the parser's own words, translated
        {R"({"Anno": "2025", "CodAgente": "0009012", "CodArticolo": "VINO1", "DataAggiornamento": "20251231"})",
         "CodAgente: a text of 1 to 6 characters"},
        {R"({"Anno": "25", "CodAgente": "000901", "CodArticolo": "VINO2", "DataAggiornamento": "20251231"})",
         "Anno: not a year"},
        {R"({"Anno": "2025", "CodAgente": "000901", "CodArticolo": "VINO2", "Venduto": "6", "DataAggiornamento": "20251231"})",
         "Venduto: not a number"},
        {R"({"Anno": "2025", "CodAgente": "000901", "CodArticolo": "VINO2", "DataAggiornamento": "31/12/2025"})",
         "DataAggiornamento: not a date AAAAMMGG"},
        {R"({"Anno": "2025", "CodAgente": "000901", "CodArticolo": "VINO1", "DataAggiornamento": "20251231"})",
         "the year, agent and article of an earlier line"},
    };
    const QString file = QDir(azienda.root()).filePath(QStringLiteral("assegnazioni.jsonl"));
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.messaggio);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(buona.toUtf8() + '\n' + caso.linea + '\n');
        f.close();
        const Esito e = carica(file);
        EXPECT_EQ(e.stato, 1);
        EXPECT_TRUE(e.errori.contains(QStringLiteral("assegnazioni.jsonl:2: ")))
            << e.errori.toStdString();
        EXPECT_TRUE(e.errori.contains(QLatin1String(caso.messaggio))) << e.errori.toStdString();
        // Stronger than finding no rows: the database must not even have been created.
        EXPECT_FALSE(QFile::exists(percorsoAgenti()));
    }
}


// Every refusal ends the tool with its words and status 1, never with an abort, and stores nothing.
TEST_F(CaricaAssegnazioni, OgniRifiutoFinisceConLeParoleDelloStrumento)
{
    const QString file = QDir(azienda.root()).filePath(QStringLiteral("assegnazioni.jsonl"));
    ASSERT_TRUE(azienda.scriviFile(file, {QStringLiteral(R"({"Anno": "2025", "CodAgente": "000901", "CodArticolo": "VINO1", )"
                                                         R"("Assegnato": 12, "DataAggiornamento": "20251231"})")}));
    const QString agenti = percorsoAgenti();
    // Starts again from a database with one year and one row. That row's year and article differ
    // from the file's, so a row added by the tool would raise the count instead of falling on the
    // same key.
    const auto nuovo = [&] {
        QFile::remove(agenti);
        Assegnazioni::CreaDbAssegnazioni(agenti);
        auto d = db::Database::open(agenti);
        d->execute(QStringLiteral("INSERT INTO ESERCIZI VALUES ('2024')"));
        d->execute(QStringLiteral("INSERT INTO ASSEGNAZIONI VALUES ('2024','000901','VINO2',6,0,0,0,6,datevalue('31/12/2024'))"));
    };
    const auto righe = [&] {
        auto d = db::Database::open(agenti);
        return d->openTable(QStringLiteral("ASSEGNAZIONI"))->recordCount();
    };
    // Each line the tool's words and a sentence a clerk reads: never a beep, an icon or a tab of a box.
    const auto frasi = [](const QString& errori) {
        // The check for an empty list is needed because all_of is true on no lines, so a silent
        // refusal would otherwise pass.
        const QStringList linee = errori.split(u'\n', Qt::SkipEmptyParts);
        return !linee.isEmpty() && std::all_of(linee.begin(), linee.end(), [](const QString& l) {
                   return l.startsWith(QStringLiteral("velmstat-assegnazioni: ")) && !l.contains(u'\t') &&
                          !l.contains(QStringLiteral("BEEP")) && !l.contains(QStringLiteral("BOX")) &&
                          !l.contains(QStringLiteral("WAIT")) && !l.contains(QStringLiteral("\\n"));
               });
    };

    // A repair that lost the assignments, not yet confirmed.
    nuovo();
    ASSERT_TRUE(testing::AzzeraRadice(agenti, QStringLiteral("ASSEGNAZIONI")));
    // Confirms the damage did cost records; a complete repair would leave the tool nothing to
    // refuse.
    ASSERT_FALSE(db::repairDatabase(agenti).complete());
    Esito e = carica(file);
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    EXPECT_TRUE(e.errori.startsWith(QStringLiteral("velmstat-assegnazioni: "))) << e.errori.toStdString();
    EXPECT_TRUE(e.errori.contains(QStringLiteral("Nessuna assegnazione caricata"))) << e.errori.toStdString();
    // The seeded row went with the repair, so 0 means that the file's row was not stored either.
    EXPECT_EQ(righe(), 0);
    EXPECT_TRUE(frasi(e.errori)) << e.errori.toStdString();

    // Written by another program past the wait: opened and read, the save is refused.
    nuovo();
    sqlite3* altro = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(agenti).constData(), &altro), SQLITE_OK);
    // Takes SQLite's write lock at once without changing anything. Reading stays possible, so the
    // tool gets as far as its save.
    ASSERT_EQ(sqlite3_exec(altro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    e = carica(file, {QStringLiteral("CELLARIX_ATTESA_PROVA=300")});
    // Released before any check, so that a failed expectation leaves no lock behind and the count
    // below reads a free database.
    sqlite3_exec(altro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(altro);
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    EXPECT_TRUE(e.errori.startsWith(QStringLiteral("velmstat-assegnazioni: "))) << e.errori.toStdString();
    EXPECT_TRUE(e.errori.contains(QStringLiteral("è in uso da un altro programma"))) << e.errori.toStdString();
    // The seeded row is still there; the file's row added to it would make 2.
    EXPECT_EQ(righe(), 1);
    EXPECT_TRUE(frasi(e.errori)) << e.errori.toStdString();

    // A network folder, where the database would be made.
    QFile::remove(agenti);
    // With the database removed the tool has to create it, and the variable makes the archive
    // folder count as an nfs4 file system.
    e = carica(file, {QStringLiteral("CELLARIX_PROVA_DISCO=nfs4=") + azienda.cartellaArchivi()});
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    EXPECT_TRUE(e.errori.startsWith(QStringLiteral("velmstat-assegnazioni: ") + agenti + QStringLiteral(": 3051: ")))
        << e.errori.toStdString();
    EXPECT_TRUE(e.errori.contains(QStringLiteral("non è su un disco di questo computer (file system nfs4)")))
        << e.errori.toStdString();
    EXPECT_TRUE(frasi(e.errori)) << e.errori.toStdString();
    EXPECT_FALSE(QFile::exists(agenti));
}

}  // namespace
}  // namespace cellarix::velmstat
