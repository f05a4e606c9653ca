/*
 * Lets a test work on a database built from scratch: a schema function lists the tables, the
 * fixture creates a file from that list, opens it and hands over an owning pointer. The paths lie
 * in a temporary folder that belongs to the fixture object, and GoogleTest makes a new fixture for
 * each test, so no test sees another's records. Expected failures go through errorNumber, which
 * turns a thrown DbError into a number that can be compared.
 */
#pragma once
// Real database files in a temporary folder, with the schemas the programs create.
#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace cellarix::db::test {

// The number of the DbError that f throws, 0 when it throws none.
template <class F>
int errorNumber(F&& f)
{
    // Only a DbError is turned into a number; an exception of another type passes through and
    // fails the test that called.
    try {
        f();
    } catch (const DbError& e) {
        return e.number();
    }
    return 0;
}

inline QList<TableDef> agentsSchema()
{
    TableDef years{QStringLiteral("esercizi"), {{QStringLiteral("Anno"), FieldType::Text, 4}},
                   {{QStringLiteral("Ind_anno"), {QStringLiteral("Anno")}}}};
    // The index takes year, then agent, then article, so records sort by those three and a search
    // may give just the leading ones. The field name with a blank needs brackets in SQL.
    TableDef rows{QStringLiteral("ASSEGNAZIONI"),
                  {{QStringLiteral("Anno"), FieldType::Text, 4},
                   {QStringLiteral("CodAgente"), FieldType::Text, 6},
                   {QStringLiteral("CodArticolo"), FieldType::Text, 13},
                   {QStringLiteral("Assegnato"), FieldType::Double},
                   {QStringLiteral("Variazioni"), FieldType::Double},
                   {QStringLiteral("Impegnato"), FieldType::Double},
                   {QStringLiteral("Venduto"), FieldType::Double},
                   {QStringLiteral("Disponibile"), FieldType::Double},
                   {QStringLiteral("Data Aggiornamento"), FieldType::Date}},
                  {{QStringLiteral("Ind_Agente"),
                    {QStringLiteral("Anno"), QStringLiteral("CodAgente"), QStringLiteral("CodArticolo")}}}};
    return {years, rows};
}

inline QList<TableDef> emptiesSchema()
{
    TableDef tab{QStringLiteral("tabvuoti"),
                 {{QStringLiteral("codart"), FieldType::Text, 13},
                  {QStringLiteral("descrizione"), FieldType::Text, 30, true},
                  {QStringLiteral("prezzo a cauzione"), FieldType::Double},
                  {QStringLiteral("prezzo di vendita"), FieldType::Double}},
                 {{QStringLiteral("ind_vuoti"), {QStringLiteral("codart")}}}};
    TableDef cli{QStringLiteral("posvuoticli"),
                 {{QStringLiteral("codcli"), FieldType::Text, 6},
                  {QStringLiteral("rifbollereso1"), FieldType::Text, 60, true},
                  {QStringLiteral("rifbollereso2"), FieldType::Text, 60, true},
                  {QStringLiteral("data ultimo reso"), FieldType::Date},
                  {QStringLiteral("data scarico progresi"), FieldType::Date},
                  {QStringLiteral("addebito cauzioni"), FieldType::Text, 1, true}},
                 {{QStringLiteral("ind_posvuo_clienti"), {QStringLiteral("codcli")}}}};
    // UpkeepTest inserts here without naming the fields, so their number and order must stay as
    // they are.
    TableDef vuo{QStringLiteral("posvuotivuo"),
                 {{QStringLiteral("codcli"), FieldType::Text, 6},
                  {QStringLiteral("codvuoto"), FieldType::Text, 13},
                  {QStringLiteral("vuoti in carico"), FieldType::Long},
                  {QStringLiteral("vuoti resi"), FieldType::Long},
                  {QStringLiteral("progressivo resi"), FieldType::Long}},
                 {{QStringLiteral("ind_posvuo_vuoti"), {QStringLiteral("codcli"), QStringLiteral("codvuoto")}}}};
    // UpkeepTest compares the table names of a repair mark with this order.
    return {tab, cli, vuo};
}

class DbTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

    // A new agents' database with its file name.
    std::unique_ptr<Database> agents()
    {
        Database::create(file(QStringLiteral("VE001AGE.MDB")), agentsSchema());
        return Database::open(file(QStringLiteral("VE001AGE.MDB")));
    }
    std::unique_ptr<Database> empties()
    {
        Database::create(file(QStringLiteral("VE001VUO.MDB")), emptiesSchema());
        return Database::open(file(QStringLiteral("VE001VUO.MDB")));
    }

    static void addRow(Database& db, const QString& year, const QString& agent, const QString& article,
                       double assigned)
    {
        // The fields not named here stay Null, which the tests of Null and of a cancelled edit
        // rely on.
        db.execute(QStringLiteral("INSERT INTO ASSEGNAZIONI ([Anno],[CodAgente],[CodArticolo],[Assegnato]) "
                                  "VALUES (?,?,?,?)"),
                   {year, agent, article, assigned});
    }

    // Members of a derived fixture are destroyed before this one, so a database held there is
    // closed before the folder is deleted.
    QTemporaryDir dir_;
};

}  // namespace cellarix::db::test
