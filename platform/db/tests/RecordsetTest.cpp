/*
 * Checks how a Recordset moves, searches, edits and fails, against a real file holding four known
 * records. SetUp fills ASSEGNAZIONI and leaves a table recordset on its three-field index; the
 * tests then drive that recordset and compare the keys that rest() collects, or the error number
 * that a refused call throws. Some tests add rows by statement while the recordset is open, to see
 * that it follows the table and not a copy taken at opening.
 */
#include "platform/db/tests/DbFixture.h"

#include <tuple>

namespace cellarix::db::test {
namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// Keys of the records from the current one to the end.
QStringList rest(Recordset& rs)
{
    // Starts at the current record without going back to the first, and leaves the recordset at
    // its end, so a caller must move or search again before reading a value.
    QStringList keys;
    while (!rs.eof()) {
        keys << rs.value(S("Anno")).toString() + S("/") + rs.value(S("CodAgente")).toString() + S("/") +
                    rs.value(S("CodArticolo")).toString();
        rs.moveNext();
    }
    return keys;
}

class Recordsets : public DbTest {
protected:
    void SetUp() override
    {
        db = agents();
        // The rows go in out of index order, so that a walk in insertion order cannot pass for one
        // in index order. The last argument tells them apart: by index they read 4, 2, 3, 1.
        addRow(*db, S("2025"), S("000012"), S("ART2"), 1);
        addRow(*db, S("2024"), S("000012"), S("ART2"), 2);
        addRow(*db, S("2025"), S("000003"), S("ART1"), 3);
        addRow(*db, S("2024"), S("000012"), S("ART1"), 4);
        rs = db->openTable(S("ASSEGNAZIONI"));
        // Choosing the index also leaves the first record in its order current; the tests read on
        // from there without a moveFirst.
        rs->setIndex(S("Ind_Agente"));
    }
    std::unique_ptr<Database> db;
    // Declared after the database, so it is destroyed before it.
    std::unique_ptr<Recordset> rs;
};

TEST_F(Recordsets, MoveInIndexOrder)
{
    EXPECT_EQ(rs->recordCount(), 4);
    EXPECT_FALSE(rs->bof());
    EXPECT_EQ(rest(*rs), (QStringList{S("2024/000012/ART1"), S("2024/000012/ART2"), S("2025/000003/ART1"),
                                      S("2025/000012/ART2")}));
    // The walk has ended past the last record, where both a further move and a read are refused.
    EXPECT_EQ(errorNumber([&] { rs->moveNext(); }), err::NoCurrentRecord);
    EXPECT_EQ(errorNumber([&] { rs->value(S("Anno")); }), err::NoCurrentRecord);
    // Rows added by statements meanwhile take their place in the order.
    addRow(*db, S("2024"), S("000099"), S("ART0"), 5);
    // The new key sorts third, after the two 2024/000012 records, so two moves from the first
    // record land on it.
    rs->moveFirst();
    rs->moveNext();
    rs->moveNext();
    EXPECT_EQ(rest(*rs), (QStringList{S("2024/000099/ART0"), S("2025/000003/ART1"), S("2025/000012/ART2")}));

    EXPECT_EQ(errorNumber([&] { rs->setIndex(S("Ind_Nessuno")); }), err::NotAnIndex);
    // A table just opened has no index chosen, and a search needs one. The table's name is found
    // whatever its case.
    EXPECT_EQ(errorNumber([&] { db->openTable(S("ESERCIZI"))->seek({S("2024")}); }), err::NoCurrentIndex);
}

// Keys as another program may have stored them, a blob or text that is not UTF-8: each record is
// met once, and the moves end.
TEST_F(Recordsets, KeysOfAnyStoredTypeAreMetOnce)
{
    db->execute(S("UPDATE ASSEGNAZIONI SET [CodAgente] = x'00ff' WHERE [Anno] = '2025' AND [CodArticolo] = 'ART1'"));
    // The bytes ff 32 are stored as text although they are not valid UTF-8, while the statement
    // before stores a real blob, so one index holds both kinds of odd key.
    db->execute(S("UPDATE ASSEGNAZIONI SET [Anno] = CAST(x'ff32' AS TEXT) WHERE [CodArticolo] = 'ART2' AND [Anno] = '2025'"));
    db->execute(S("INSERT INTO esercizi ([Anno]) VALUES (x'00ff')"));
    db->execute(S("INSERT INTO esercizi ([Anno]) VALUES ('2024')"));
    for (const auto& [table, index, expected] : {std::tuple(S("ASSEGNAZIONI"), S("Ind_Agente"), 4),
                                                 std::tuple(S("esercizi"), S("Ind_anno"), 2)}) {
        auto t = db->openTable(table);
        t->setIndex(index);
        int met = 0;
        // The bound ends the loop if the moves never reach the end: with 4 expected it stops at 5,
        // and the comparison fails instead of the test hanging.
        for (t->moveFirst(); !t->eof() && met <= expected; t->moveNext())
            ++met;
        EXPECT_EQ(met, expected) << table.toStdString();
    }
}

TEST_F(Recordsets, EmptyTableHasNoCurrentRecord)
{
    // SetUp writes nothing to this table. With no records both ends are true at once, and even
    // moveFirst is refused.
    auto years = db->openTable(S("esercizi"));
    years->setIndex(S("ind_anno"));
    EXPECT_TRUE(years->bof());
    EXPECT_TRUE(years->eof());
    EXPECT_EQ(errorNumber([&] { years->moveFirst(); }), err::NoCurrentRecord);
    EXPECT_EQ(errorNumber([&] { years->moveNext(); }), err::NoCurrentRecord);
}

TEST_F(Recordsets, SeekAndNoMatch)
{
    // Texts compare without regard to case and to the blanks that pad a code.
    rs->seek({S("2025"), S("000003"), S("art1         ")});
    ASSERT_FALSE(rs->noMatch());
    EXPECT_DOUBLE_EQ(rs->value(S("Assegnato")).toDouble(), 3);
    // A search leaves the recordset at its place in the index, so moving on continues from the
    // record found.
    EXPECT_EQ(rest(*rs), (QStringList{S("2025/000003/ART1"), S("2025/000012/ART2")}));

    // Agent 000012 has only ART2 in 2025. A search that fails leaves no current record, not the
    // nearest one.
    rs->seek({S("2025"), S("000012"), S("ART1")});
    EXPECT_TRUE(rs->noMatch());
    EXPECT_EQ(errorNumber([&] { rs->value(S("Assegnato")); }), err::NoCurrentRecord);
    // The flag stays through moves until the next search.
    rs->moveFirst();
    EXPECT_TRUE(rs->noMatch());
    // Fewer values match the leading fields: the first such record in index order.
    rs->seek({S("2024"), S("000012")});
    EXPECT_FALSE(rs->noMatch());
    EXPECT_EQ(rs->value(S("CodArticolo")).toString(), S("ART1"));

    // A row inserted by a statement after the recordset was opened is found.
    addRow(*db, S("2026"), S("000012"), S("ART1"), 6);
    rs->seek({S("2026"), S("000012"), S("ART1")});
    EXPECT_FALSE(rs->noMatch());
    // The index has three fields, so a fourth value is refused as an error and not reported as no
    // match.
    EXPECT_EQ(errorNumber([&] { rs->seek({S("2024"), S("000012"), S("ART1"), S("extra")}); }), err::SyntaxError);
}

TEST_F(Recordsets, NullIsKept)
{
    rs->addNew();
    rs->setValue(S("Anno"), S("2027"));
    rs->setValue(S("CodAgente"), S("000012"));
    rs->setValue(S("CodArticolo"), S("ART1"));
    rs->setValue(S("Venduto"), 0.0);
    rs->update();
    // The search is needed because update() after addNew() does not make the new record current.
    rs->seek({S("2027"), S("000012"), S("ART1")});
    EXPECT_TRUE(rs->value(S("Assegnato")).isNull());
    EXPECT_TRUE(rs->value(S("Data Aggiornamento")).isNull());
    EXPECT_FALSE(rs->value(S("Venduto")).isNull());  // zero is not Null
    // A snapshot opens on its first row, so its values can be read without a move.
    auto snap = db->openSnapshot(S("SELECT [Assegnato], [Venduto] FROM ASSEGNAZIONI WHERE [Anno] = ?"), {S("2027")});
    EXPECT_TRUE(snap->value(S("Assegnato")).isNull());
    EXPECT_DOUBLE_EQ(snap->value(S("Venduto")).toDouble(), 0.0);
    // Writing Null back over a value.
    rs->edit();
    rs->setValue(S("Venduto"), QVariant());
    rs->update();
    // After an edit the same record is still current, so no search is needed here.
    EXPECT_TRUE(rs->value(S("Venduto")).isNull());
}

TEST_F(Recordsets, AddNewAndEditThroughTheBuffer)
{
    rs->seek({S("2024"), S("000012"), S("ART2")});
    rs->addNew();
    // While an addition is pending, reads come from the new buffer and not from the 2024 record
    // found above.
    EXPECT_TRUE(rs->value(S("Anno")).isNull());
    rs->setValue(S("Anno"), S("2024"));
    rs->setValue(S("CodAgente"), S("000012"));
    rs->setValue(S("CodArticolo"), S("ART1"));
    rs->setValue(S("Assegnato"), S("1234,5"));  // regional text converts to the field's type
    rs->setValue(S("Data Aggiornamento"), S("14/12/2026"));
    EXPECT_DOUBLE_EQ(rs->value(S("Assegnato")).toDouble(), 1234.5);
    // The key 2024/000012/ART1 is already there from SetUp, and the index refuses a second one.
    EXPECT_EQ(errorNumber([&] { rs->update(); }), err::DuplicateKey);
    // The buffer survives the failure and can be mended.
    rs->setValue(S("CodArticolo"), S("ART3"));
    rs->update();
    // The record current before AddNew stays current.
    EXPECT_EQ(rs->value(S("CodArticolo")).toString(), S("ART2"));
    rs->seek({S("2024"), S("000012"), S("ART3")});
    EXPECT_EQ(rs->value(S("Data Aggiornamento")).toDate(), QDate(2026, 12, 14));

    struct Case {
        const char* field;
        QVariant value;
        int error;
    };
    rs->edit();
    // Each value breaks one rule: two decimal commas, letters for a number, a day February lacks,
    // seven characters in a field of six, an unknown field. A refused value leaves the edit
    // pending, so the change of year below still goes through.
    const Case cases[] = {
        {"Assegnato", S("1,2,3"), err::ConversionError},
        {"Assegnato", S("abc"), err::ConversionError},
        {"Data Aggiornamento", S("31/02/2026"), err::ConversionError},
        {"CodAgente", S("1234567"), err::FieldTooSmall},
        {"NoSuchField", 1, err::ItemNotFound},
    };
    for (const Case& c : cases) EXPECT_EQ(errorNumber([&] { rs->setValue(S(c.field), c.value); }), c.error) << c.field;
    // An edit that changes the key moves the record to its new place in the order.
    rs->setValue(S("Anno"), S("2026"));
    rs->update();
    // With its year changed from 2024 to 2026 the record sorts last and is still current, so the
    // walk meets it alone.
    EXPECT_EQ(rest(*rs), (QStringList{S("2026/000012/ART3")}));
}

TEST_F(Recordsets, ChangesNeedAPendingUpdate)
{
    // Neither edit() nor addNew() has been called, so there is nothing to store, change or cancel.
    EXPECT_EQ(errorNumber([&] { rs->update(); }), err::UpdateWithoutEdit);
    EXPECT_EQ(errorNumber([&] { rs->setValue(S("Venduto"), 1); }), err::UpdateWithoutEdit);
    EXPECT_EQ(errorNumber([&] { rs->cancelUpdate(); }), err::UpdateWithoutEdit);
    rs->edit();
    rs->setValue(S("Venduto"), 99);
    rs->cancelUpdate();
    // The 99 went only into the buffer; the record still has the Null that addRow left.
    EXPECT_TRUE(rs->value(S("Venduto")).isNull());
}

TEST_F(Recordsets, RemoveThenMoveOn)
{
    rs->moveFirst();
    rs->remove();
    // The deleted record keeps its place until a move, and reading it gives an error of its own,
    // distinct from having no current record.
    EXPECT_EQ(errorNumber([&] { rs->value(S("Anno")); }), err::RecordDeleted);
    rs->moveNext();
    // The move from the deleted record goes to the one that followed it, so none is skipped.
    EXPECT_EQ(rest(*rs), (QStringList{S("2024/000012/ART2"), S("2025/000003/ART1"), S("2025/000012/ART2")}));
    EXPECT_EQ(rs->recordCount(), 3);
}

TEST_F(Recordsets, SnapshotsAreReadOnlyAndClosingEndsEverything)
{
    auto snap = db->openSnapshot(S("SELECT [Anno], count(*) AS n FROM ASSEGNAZIONI GROUP BY [Anno] ORDER BY [Anno]"));
    // The four rows fall two to each year, so the query gives two rows, each with a count of 2.
    EXPECT_EQ(snap->recordCount(), 2);
    EXPECT_EQ(snap->value(S("n")).toInt(), 2);
    snap->moveNext();
    snap->moveNext();
    EXPECT_TRUE(snap->eof());
    EXPECT_EQ(errorNumber([&] { snap->addNew(); }), err::ReadOnly);
    EXPECT_EQ(errorNumber([&] { snap->setIndex(S("Ind_Agente")); }), err::NotSupported);

    db->close();
    // Closing the database also closes the recordsets opened from it. The objects still exist, so
    // a late call gets an error number.
    EXPECT_EQ(errorNumber([&] { rs->moveFirst(); }), err::ObjectClosed);
    EXPECT_EQ(errorNumber([&] { db->execute(S("DELETE FROM ESERCIZI")); }), err::ObjectClosed);
}

}  // namespace
}  // namespace cellarix::db::test
