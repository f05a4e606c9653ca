/*
 * Runs db-exec and db-dump against a small database on disk and compares exit code, output and
 * error text. The fixture creates the file with two empty tables before each test; exec() and
 * dumpTable() put the command name and the path in front of a statement or a table name and hand
 * them to run(). The file carries the state from one command to the next, so the order of
 * statements within a test matters, while nothing passes between tests.
 */
#include "platform/db/Database.h"
#include "platform/db/SegnoRiparazione.h"
#include "testing/Danni.h"
#include "tools/vastro-data/tests/DataToolFixture.h"

#include <QDir>

namespace cellarix::tools::test {

namespace {

// The agents' assignment database as the statistics program creates it.
class DbCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("VE001AGE.MDB"));
        // The width of 4 is a limit the error test leans on: '20245' has five characters and is
        // refused.
        db::TableDef years{QStringLiteral("esercizi"), {{QStringLiteral("Anno"), db::FieldType::Text, 4}},
                           {{QStringLiteral("Ind_anno"), {QStringLiteral("Anno")}}}};
        // The index covers year, agent and article in that order, which fixes the row order the
        // dumps are compared with. One column name holds a blank, so statements must put it in
        // brackets.
        db::TableDef rows{QStringLiteral("ASSEGNAZIONI"),
                          {{QStringLiteral("Anno"), db::FieldType::Text, 4},
                           {QStringLiteral("CodAgente"), db::FieldType::Text, 6},
                           {QStringLiteral("CodArticolo"), db::FieldType::Text, 13},
                           {QStringLiteral("Assegnato"), db::FieldType::Double},
                           {QStringLiteral("Data Aggiornamento"), db::FieldType::Date}},
                          {{QStringLiteral("Ind_Agente"),
                            {QStringLiteral("Anno"), QStringLiteral("CodAgente"), QStringLiteral("CodArticolo")}}}};
        db::Database::create(path_, {years, rows});
    }

    Outcome exec(const QString& statement) { return run({QStringLiteral("db-exec"), path_, statement}); }
    Outcome dumpTable(const QString& table) { return run({QStringLiteral("db-dump"), path_, table}); }

    // Removes the directory and the database in it when the fixture is destroyed, after each test.
    QTemporaryDir dir_;
    QString path_;
};

}  // namespace

TEST_F(DbCommandsTest, RowsGoInByStatementAndComeOutInPrimaryIndexOrder)
{
    // Agent 000002 goes in before 000001, so a dump in insertion order would fail the comparison
    // below.
    const Outcome in = exec(QStringLiteral(
        "INSERT INTO ASSEGNAZIONI ([Anno],[CodAgente],[CodArticolo],[Assegnato],[Data Aggiornamento]) "
        "VALUES ('2024','000002','VINO  ',12.5,datevalue('05/03/2024'))"));
    EXPECT_EQ(in.code, 0) << in.err.toStdString();
    EXPECT_EQ(in.out, QStringLiteral("1\n"));
    // Leaves the date out, which must come back as null, and puts quotes in the article code,
    // which the dump must escape.
    exec(QStringLiteral("INSERT INTO ASSEGNAZIONI ([Anno],[CodAgente],[CodArticolo],[Assegnato]) "
                        "VALUES ('2024','000001','\"SPUMA\"',3)"));
    // Without a WHERE it touches both rows and prints their count: 3 becomes 6 and 12.5 becomes
    // 25.
    EXPECT_EQ(exec(QStringLiteral("UPDATE ASSEGNAZIONI SET [Assegnato] = [Assegnato] * 2")).out, QStringLiteral("2\n"));

    // The table was created in capitals; asking in small letters shows that its name is matched
    // without regard to case.
    const Outcome out = dumpTable(QStringLiteral("assegnazioni"));
    EXPECT_EQ(out.code, 0) << out.err.toStdString();
    EXPECT_EQ(out.out,
              QStringLiteral("{\"Anno\":\"2024\",\"CodAgente\":\"000001\",\"CodArticolo\":\"\\\"SPUMA\\\"\","
                             "\"Assegnato\":6,\"Data Aggiornamento\":null}\n"
                             "{\"Anno\":\"2024\",\"CodAgente\":\"000002\",\"CodArticolo\":\"VINO  \","
                             "\"Assegnato\":25,\"Data Aggiornamento\":\"05/03/2024\"}\n"));
    // An empty table is no error and prints nothing, not even a line end.
    EXPECT_EQ(dumpTable(QStringLiteral("esercizi")).out, QString());
}

// A database whose repair lost records: a statement is told first that the file is marked and which
// tables no program stores in meanwhile; a sound one is run without a word.
TEST_F(DbCommandsTest, AStatementOnAMarkedDatabaseIsToldTheTablesTheMarkLists)
{
    // The question mark is replaced as text before the statement is sent; it is no bound
    // parameter.
    const QString insert = QStringLiteral("INSERT INTO ASSEGNAZIONI ([Anno],[CodAgente],[CodArticolo]) VALUES (?,'000001','VINO')");
    const auto aggiungi = [&](const char* anno) {
        return exec(QString(insert).replace(u'?', QStringLiteral("'%1'").arg(QLatin1String(anno))));
    };
    const Outcome sano = aggiungi("2023");
    EXPECT_EQ(sano.code, 0);
    EXPECT_EQ(sano.err, QString());
    // Makes the second row, beside 2023, so that the mark later counts 2 of 2 records lost.
    aggiungi("2024");
    ASSERT_TRUE(cellarix::testing::AzzeraRadice(path_, QStringLiteral("ASSEGNAZIONI")));
    // The repair must come out incomplete, or there would be no mark and the rest would test
    // nothing.
    ASSERT_FALSE(db::repairDatabase(path_).complete());

    // The mark warns but does not block: the insert succeeds, the row count stays alone on
    // standard output and the warning goes to standard error.
    const Outcome segnato = aggiungi("2025");
    EXPECT_EQ(segnato.code, 0) << segnato.err.toStdString();
    EXPECT_EQ(segnato.out, QStringLiteral("1\n"));
    EXPECT_EQ(segnato.err, QStringLiteral("vastro-data: warning: ") + path_ +
                               QStringLiteral(" is marked by a repair that could not bring back every record; until a "
                                              "user chooses at a program's start, no program stores in the tables "
                                              "listed: ASSEGNAZIONI (2 of 2 records lost)\n"));
    // Running a statement must not clear the mark.
    EXPECT_TRUE(db::segnoRiparazione(path_).has_value());
}

TEST_F(DbCommandsTest, AnOlderSchemaIsBuiltByStatements)
{
    // The order is binding: the old table must go before its name is used again, and the index and
    // the added column need the new table.
    for (const char* statement :
         {"DROP TABLE ASSEGNAZIONI",
          "CREATE TABLE ASSEGNAZIONI ([Anno] TEXT(4), [CodAgente] TEXT(6), [Pezzi] LONG, "
          "CONSTRAINT [Ind_Agente] PRIMARY KEY ([Anno], [CodAgente]))",
          "CREATE INDEX per_pezzi ON ASSEGNAZIONI ([Pezzi])",
          "ALTER TABLE ASSEGNAZIONI ADD COLUMN [Note] TEXT(10)"}) {
        const Outcome o = exec(QString::fromLatin1(statement));
        EXPECT_EQ(o.code, 0) << statement << ": " << o.err.toStdString();
        // Statements that change the schema touch no rows, so the count printed is 0.
        EXPECT_EQ(o.out, QStringLiteral("0\n")) << statement;
    }
    // Without a column list the values follow the table's columns, the added Note last. The empty
    // text here and the NULL below must stay distinct in the dump.
    exec(QStringLiteral("INSERT INTO ASSEGNAZIONI VALUES ('2025','000009',1,'')"));
    exec(QStringLiteral("INSERT INTO ASSEGNAZIONI VALUES ('2024','000009',7,NULL)"));
    EXPECT_EQ(dumpTable(QStringLiteral("ASSEGNAZIONI")).out,
              QStringLiteral("{\"Anno\":\"2024\",\"CodAgente\":\"000009\",\"Pezzi\":7,\"Note\":null}\n"
                             "{\"Anno\":\"2025\",\"CodAgente\":\"000009\",\"Pezzi\":1,\"Note\":\"\"}\n"));
}

TEST_F(DbCommandsTest, ErrorsGiveTheEngineNumberAndNeitherCommandCreatesADatabase)
{
    const QString missing = dir_.filePath(QStringLiteral("VE002AGE.MDB"));
    // Holds whole argument lists rather than statements, since the cases mix both commands and two
    // paths.
    const struct {
        QStringList args;
        const char* error;
    } cases[] = {
        {{QStringLiteral("db-exec"), missing, QStringLiteral("DELETE FROM esercizi")}, "error 3024: "},
        {{QStringLiteral("db-dump"), missing, QStringLiteral("esercizi")}, "error 3024: "},
        {{QStringLiteral("db-dump"), path_, QStringLiteral("nessuna")}, "error 3078: "},
        {{QStringLiteral("db-exec"), path_, QStringLiteral("INSERT INTO esercizi VALUES ('20245')")}, "error 3163: "},
        {{QStringLiteral("db-exec"), path_, QStringLiteral("SELECT * FROM esercizi")}, "error 3065: "},
        {{QStringLiteral("db-exec"), path_, QStringLiteral("CREATE TABLE esercizi (a TEXT)")}, "error 3010: "},
        {{QStringLiteral("db-exec"), path_, QStringLiteral("ATTACH DATABASE 'x.db' AS x")}, "error 3129: "},
    };
    for (const auto& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.code, ExitFailed) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(o.err.startsWith(QStringLiteral("vastro-data: ") + QLatin1String(c.error)))
            << o.err.toStdString();
        // The prefix "vastro-data: " takes 13 characters, so more than 16 beyond the number asks
        // for at least four characters of text after it.
        EXPECT_GT(o.err.size(), qsizetype(std::strlen(c.error)) + 16) << "the engine's text follows the number";
    }
    exec(QStringLiteral("INSERT INTO esercizi VALUES ('2024')"));
    // The same year again breaks the index on Anno, which admits no duplicates.
    const Outcome twice = exec(QStringLiteral("INSERT INTO esercizi VALUES ('2024')"));
    EXPECT_TRUE(twice.err.startsWith(QStringLiteral("vastro-data: error 3022: "))) << twice.err.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
    // The failed commands must leave no new file beside the database, neither the missing one nor
    // a leftover.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("VE001AGE.MDB")});
    // A missing statement is a usage error, with an exit code other than that of a statement that
    // failed.
    EXPECT_EQ(run({QStringLiteral("db-exec"), path_}).code, ExitUsage);
}

}  // namespace cellarix::tools::test
