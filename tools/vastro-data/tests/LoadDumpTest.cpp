/*
 * Checks that records written as JSON lines reach the host files and come back unchanged, through
 * the load, dump and compact commands, the loadRecordLines() call and the built executable. Most
 * tests load lines, dump the file and parse the dumped lines again, so that whole record images
 * can be compared and not just the named values. The store of the current company carries the
 * state between commands; useCompany() switches to a second, empty one for the round trips. Tests
 * that call the host functions directly must open a session with VBInit before they open a file,
 * and end it with VBEnd.
 */
#include "tools/vastro-data/tests/DataToolFixture.h"

#include "shared/records/Records.h"
#include "tools/vastro-data/RecordLines.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cmath>
#include <cstring>

namespace cellarix::tools::test {

namespace {

// Dropping empty parts discards the piece after the last line end and turns empty output into an
// empty list, so size() is the number of records.
QStringList lines(const QString& text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// Reads a dumped line with the tool's own parser, which gives back the record's bytes as well as
// its type.
HostRecord parsed(const QString& line)
{
    return recordFromLine(line.toUtf8());
}

// Gives "null" for a record that matched no known layout. The name is copied by pointer and
// length, so it need not end in a NUL.
QString typeOf(const QString& line)
{
    const HostRecord r = parsed(line);
    return r.type ? QString::fromLatin1(r.type->name.data(), qsizetype(r.type->name.size()))
                  : QStringLiteral("null");
}

// Copies the bytes of value over the image, whatever the alignment of offset. The type of the
// argument decides how many bytes are written, hence the int16_t cast at a caller; offset plus
// that size must lie within the image.
template <class T>
void put(QByteArray& image, int offset, T value)
{
    std::memcpy(image.data() + offset, &value, sizeof value);
}

// The hex form lets arbitrary bytes, line ends and NULs included, pass through a text line. The
// type name is inserted as it is, so it must need no escaping.
QByteArray imageLine(const char* type, const QByteArray& image)
{
    return QByteArray("{\"type\":\"") + type + "\",\"_image\":\"" + image.toHex() + "\"}\n";
}

}  // namespace

TEST_F(DataToolTest, LoadSetsNamedFieldsOverANewRecordOrAGivenImage)
{
    rec::Record article(rec::RecAngart::type);
    article.set(rec::RecAngart::CodArt, u"VINO001");
    article.set(rec::RecAngart::DescrArt, u"Rosso di collina \u00e0\u00e8\u20ac");
    article.set(rec::RecAngart::Capacita, 0.75f);
    // Elements count from 1: setting the second to 42 corresponds to [0,42] in the input line.
    article.set(rec::RecAngart::CodFornitore, 2, 42);
    article.set(rec::RecAngart::CodArtFornitore, 1, u"F-1");
    article.set(rec::RecAngart::UltimoCostoAcq, 3.25);
    article.set(rec::RecAngart::PezziConfezione, int16_t(6));

    // An image with bytes that no field names, and one field changed over it.
    rec::Record over(rec::RecAngart::type, article.image());
    over.set(rec::RecAngart::CodArt, u"VINO002");
    over.image()[104] = 'Z';
    over.image()[136] = '\x7f';
    // Taken before DescrArt changes: the input line carries this older image plus the new
    // description, and must end up equal to the final state of over.
    const QByteArray given = over.image();
    over.set(rec::RecAngart::DescrArt, u"Bianco");

    // Arrays may be shorter than the field: [0,42] fills two of the four elements and the dump
    // shows [0,42,0,0].
    const Outcome r = load(
        "{\"type\":\"RecAngart\",\"CodArt\":\"VINO001\",\"DescrArt\":\"Rosso di collina "
        "\xc3\xa0\xc3\xa8\xe2\x82\xac\",\"Capacita\":0.75,\"CodFornitore\":[0,42],"
        "\"CodArtFornitore\":[\"F-1\"],\"UltimoCostoAcq\":3.25,\"PezziConfezione\":6}\n"
        "{\"type\":\"RecAngart\",\"_image\":\"" + given.toHex() + "\",\"DescrArt\":\"Bianco\"}\n"
        // The tag of this kind is in a field without a name: a new record bears it.
        "{\"type\":\"RecCausaleCont\",\"CodCausaleCont\":\"01\"}\n");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());

    const QStringList articles = lines(dump(1).out);
    ASSERT_EQ(articles.size(), 2);
    // Compared as hex text, so that a failure prints the differing bytes legibly.
    EXPECT_EQ(parsed(articles[0]).image.toHex().toStdString(), article.image().toHex().toStdString());
    EXPECT_EQ(parsed(articles[1]).image.toHex().toStdString(), over.image().toHex().toStdString());
    EXPECT_TRUE(articles[0].startsWith(QStringLiteral(
        "{\"type\":\"RecAngart\",\"InizioRec\":\"\",\"CodArt\":\"VINO001\","
        "\"DescrArt\":\"Rosso di collina \u00e0\u00e8\u20ac\",")))
        << articles[0].toStdString();
    EXPECT_TRUE(articles[0].contains(QStringLiteral("\"Capacita\":0.75,")));
    EXPECT_TRUE(articles[0].contains(QStringLiteral("\"CodFornitore\":[0,42,0,0],")));

    const QStringList causals = lines(dump(10).out);
    ASSERT_EQ(causals.size(), 1);
    EXPECT_EQ(typeOf(causals[0]), QStringLiteral("RecCausaleCont"));
    // The input gave only the code 01; the blank and the C before it come from the new record.
    EXPECT_EQ(parsed(causals[0]).image.mid(0, 4), QByteArray(" C01"));
}

TEST_F(DataToolTest, BadLinesStopTheLoadAndNothingOfTheFileIsStored)
{
    // Stored beforehand for two purposes: it must survive each failing load, and it supplies the
    // key for the last duplicate case.
    ASSERT_EQ(load(R"({"type":"RecAngart","CodArt":"GIA"})").code, 0);
    // Placed ahead of the bad line in several cases, so a load that stored line by line would
    // leave NUOVO behind.
    const QByteArray good = R"({"type":"RecAngart","CodArt":"NUOVO"})" "\n";
    const struct {
        QByteArray input;
        QString error;  // the whole first line of the message, or its start when it ends with "..."
    } cases[] = {
        {"\n" + good + "{\"type\":", "line 3: not JSON ..."},
        {good + "[1]", "line 2: not a JSON object"},
        {good + R"({"CodArt":"X"})", "line 2: no \"type\""},
        {R"({"type":"RecNessuno"})", "line 1: unknown record type \"RecNessuno\""},
        {R"({"type":"RecRMov"})", "line 1: RecRMov is kept in no host file"},
        {R"({"type":"RecAngart","Colore":"rosso"})", "line 1: RecAngart has no field \"Colore\""},
        {R"({"type":"RecAngart","CodArt":"VINO0000000001"})",
         "line 1: RecAngart.CodArt: text longer than 13 characters"},
        {R"({"type":"RecAngart","DescrArt":"\u65e5"})", "line 1: RecAngart.DescrArt: character outside ..."},
        {R"({"type":"RecAngart","PezziConfezione":40000})", "line 1: RecAngart.PezziConfezione: 40000 ..."},
        {R"({"type":"RecAngart","PezziConfezione":"6"})", "line 1: RecAngart.PezziConfezione: number expected"},
        {R"({"type":"RecAngart","CodArtFornitore":"F-1"})", "line 1: RecAngart.CodArtFornitore: an array ..."},
        {R"({"type":"RecAngart","CodFornitore":[1,2,3,4,5]})", "line 1: RecAngart.CodFornitore: an array ..."},
        {R"({"type":"RecAngart","CodFornitore":[1,"2"]})", "line 1: RecAngart.CodFornitore(2): number expected"},
        {good + good, "line 2: duplicate key"},
        {good + R"({"type":"RecAngart","CodArt":"GIA"})", "line 2: duplicate key"},
        {R"({"type":"RecDeposito","CodTabella":"XX ","CodDeposito":"000"})",
         "line 1: RecDeposito: kind tag at offset 1 is \"XX \", not \"DP \""},
        {R"({"type":"RecAngart","_image":"0g"})", "line 1: \"_image\" is not ..."},
        {R"({"type":"RecAngart","_image":"0000"})", "line 1: \"_image\" of 2 bytes; RecAngart has 687"},
        {R"({"type":"RecAngart","_file":3})", "line 1: \"_file\" 3 is not the file of RecAngart (1)"},
        {R"({"type":null,"_image":"0000"})", "line 1: a record without a type needs ..."},
        {R"({"type":null,"_file":99,"_image":"0000"})", "line 1: no host file 99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const Outcome r = load(c.input);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.out.isEmpty());
        // Takes the first line alone, since more text may follow the message.
        const QString first = r.err.section(u'\n', 0, 0);
        if (c.error.endsWith(QStringLiteral("...")))
            EXPECT_TRUE(first.startsWith(c.error.chopped(3))) << first.toStdString();
        else
            EXPECT_EQ(first, c.error);
        // The same check after each case: GIA is still the one article, and file 14, which the
        // deposit cases aim at, stays empty.
        const QStringList stored = lines(dump(1).out);
        ASSERT_EQ(stored.size(), 1);
        EXPECT_TRUE(stored[0].contains(QStringLiteral("\"CodArt\":\"GIA\"")));
        EXPECT_TRUE(dump(14).out.isEmpty());
    }
}

TEST_F(DataToolTest, LoadRefusesANameGivenTwiceAndARecordShortOfItsKey)
{
    const struct {
        QByteArray input;
        QString error;
    } cases[] = {
        // JSON keeps only one of the two values: the line does not say which it means.
        {R"({"type":"RecAngart","CodArt":"A","DescrArt":"x","CodArt":"B"})", "line 1: \"CodArt\" is given twice"},
        {R"({"type":"RecAngart","Cod\u0041rt":"A","CodArt":"B"})", "line 1: \"CodArt\" is given twice"},
        {R"({"type":"RecAngart","type":"RecAngart"})", "line 1: \"type\" is given twice"},
        // ANGART's key 1 ends at byte 14: the store would fill the rest of the key with blanks.
        {R"({"type":null,"_file":1,"_image":"2041424320"})",
         "line 1: the record has 5 bytes and ends before the end of its key 1 (byte 14)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const Outcome r = load(c.input);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.section(u'\n', 0, 0).toStdString(), c.error.toStdString());
        EXPECT_TRUE(dump(1).out.isEmpty());
    }

    // Names repeated inside a text or a nested value are no repeated members; a record that
    // reaches the end of its key is whole enough.
    const Outcome r = load(R"({"type":"RecAngart","CodArt":"A","DescrArt":"\"CodArt\":{\"CodArt\""})" "\n"
                           R"({"type":null,"_file":1,"_image":"2042202020202020202020202020"})");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(lines(dump(1).out).size(), 2);
}

// A store file that is no company's is named with its reason, and left as it was.
TEST_F(DataToolTest, CommandsOnAFileThatIsNoStoreSayWhy)
{
    const QString store = host::FileArchivio(root(QStringLiteral("a")) + QStringLiteral("/archivi/001"));
    QFile file(store);
    // Truncating leaves a store of zero bytes. It must still have that size at the end, so neither
    // command may set up an empty file as a new store.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    // Loading /dev/null brings no records at all, yet the command must still fail on the store.
    for (const QStringList& args : {QStringList{QStringLiteral("dump"), QStringLiteral("1")},
                                    QStringList{QStringLiteral("load"), QStringLiteral("/dev/null")}}) {
        const Outcome r = run(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(store + QStringLiteral(" non è un archivio dell'azienda"))) << r.err.toStdString();
    }
    EXPECT_EQ(QFileInfo(store).size(), 0);
}

// The test-support library loads fixtures under a session of its own, which goes on afterwards.
TEST_F(DataToolTest, LoadUnderASessionLeavesNoLockNoOpenFileAndNoHalfFile)
{
    CartellaWindows = DirWindows();
    const qintptr h = 5;
    ASSERT_EQ(host::VBInit(h), 1);
    // The session opens file 1 but not file 14, so the load below meets one file already open and
    // one it has to open itself.
    ASSERT_EQ(host::AperturaFile(h, 1), 1);
    const LoadOutcome done = loadRecordLines(
        h, R"({"type":"RecAngart","CodArt":"VINO001"})" "\n" R"({"type":"RecDeposito","CodDeposito":"000"})");
    ASSERT_TRUE(done.ok()) << done.reason.toStdString();
    EXPECT_EQ(done.records, 2);
    EXPECT_EQ(host::ChiusuraFile(h, 14), 0);  // the load closed what it opened

    // Another program may lock what was loaded: this process holds no lock on it, though the
    // session keeps the file open.
    QByteArray record(687, ' ');
    ASSERT_EQ(host::LetturaFirstRec32(h, 1, 1, record), 1);
    // The failing unlock is the proof: there is no lock on the record just read for it to release.
    EXPECT_EQ(host::UnlockRec(h, 1, record), -1);
    EXPECT_EQ(host::SpGetErcode(), host::ErcodeChiaveInesistente);

    // The second line is cut short. The result names it and counts no records, although the first
    // line was good.
    const LoadOutcome bad = loadRecordLines(h, "{\"type\":\"RecAngart\",\"CodArt\":\"VINO002\"}\n{");
    EXPECT_EQ(bad.line, 2);
    EXPECT_EQ(bad.records, 0);
    // The key starts at byte 1 and is filled with blanks to 13 characters.
    record.replace(1, 13, "VINO002      ");
    // The same lookup runs twice: it fails here, as the broken load stored nothing, and succeeds
    // after the good load, so the session sees what was added while it had the file open.
    EXPECT_EQ(host::LetturaEqRec32(h, 1, 1, record), -1);
    EXPECT_EQ(host::SpGetErcode(), host::ErcodeChiaveInesistente);
    EXPECT_TRUE(loadRecordLines(h, R"({"type":"RecAngart","CodArt":"VINO002"})").ok());
    EXPECT_EQ(host::LetturaEqRec32(h, 1, 1, record), 1);
    EXPECT_EQ(host::ChiusuraFile(h, 1), 1);
    // The first close returned 1 for the session's own open; 0 here shows that the loads left no
    // further one behind.
    EXPECT_EQ(host::ChiusuraFile(h, 1), 0);
    host::VBEnd(h);
}

TEST_F(DataToolTest, DumpFollowsTheKeyAndItsPrefix)
{
    // The lines are out of key order and mixed between files 14 and 29, so neither order nor
    // grouping can come from the input.
    ASSERT_EQ(load(R"({"type":"RecDeposito","CodTabella":"DP ","CodDeposito":"001","DescrDeposito":"Spaccio"}
{"type":"RecGruppoMerc","CodTabella":"GM ","CodGruppo":"01","DescrGruppo":"Vini"}
{"type":"RecDeposito","CodTabella":"DP ","CodDeposito":"000","DescrDeposito":"Cantina"}
{"type":"RecAzienda/AZ1","CodTabella":"AZ1","RagioneSociale":"Cantina Prova"}
{"type":"RecListino","DepListino":"000","CodArt":"B","CodListino":"01","CodArt2":"B","DepListino2":"000","CodListino2":"01"}
{"type":"RecListino","DepListino":"001","CodArt":"A","CodListino":"01","CodArt2":"A","DepListino2":"001","CodListino2":"01"}
{"type":"RecListino","DepListino":"000","CodArt":"A","CodListino":"02","CodArt2":"A","DepListino2":"000","CodListino2":"02"}
)")
                  .code,
              0);
    // Shortens each dumped line to a label: the description of a deposit, depot, article and list
    // code of a price list row, or else the type name. The kind is told by which field the layout
    // has.
    const auto described = [this](int file, const QStringList& options) {
        const Outcome d = dump(file, options);
        EXPECT_EQ(d.code, 0) << d.err.toStdString();
        QStringList out;
        for (const QString& line : lines(d.out)) {
            const rec::Record r = parsed(line).record();
            const QString what = r.type().field(u"DescrDeposito")
                                     ? r.value(u"DescrDeposito").toString()
                                     : r.type().field(u"PrezzoListino")
                                           ? r.value(u"DepListino").toString() + r.value(u"CodArt").toString().trimmed()
                                                 + r.value(u"CodListino").toString()
                                           : typeOf(line);
            out << what.trimmed();
        }
        return out;
    };
    // Records of different types share file 14 and sort by their tag first: AZ1, DP 000, DP 001,
    // GM 01.
    EXPECT_EQ(described(14, {}),
              (QStringList{"RecAzienda/AZ1", "Cantina", "Spaccio", "RecGruppoMerc"}));
    EXPECT_EQ(described(14, {"--prefix", "DP "}), (QStringList{"Cantina", "Spaccio"}));
    EXPECT_EQ(described(14, {"--prefix", "DP 001"}), (QStringList{"Spaccio"}));
    // A prefix that matches nothing is no error; the helper still expects exit code 0.
    EXPECT_EQ(described(14, {"--prefix", "ZZ"}), QStringList{});
    // Key 1 sorts by depot, then article; key 2 by article, then depot. That moves 001A01 ahead of
    // 000B01 in the next check.
    EXPECT_EQ(described(29, {}), (QStringList{"000A02", "000B01", "001A01"}));
    EXPECT_EQ(described(29, {"--key", "2"}), (QStringList{"000A02", "001A01", "000B01"}));
    // The prefix applies to the chosen key. Key 2 starts with the article, so the depot 000 finds
    // nothing while A finds two rows.
    EXPECT_EQ(described(29, {"--prefix", "000", "--key", "2"}), QStringList{});
    EXPECT_EQ(described(29, {"--key", "2", "--prefix", "A"}), (QStringList{"000A02", "001A01"}));

    // A number that is well formed but names no file or key gets a message of its own; malformed
    // arguments, or a key number such as 4, get the usage line. Both end with exit code 2, not the
    // 1 of a failed load.
    const struct {
        QStringList args;
        QString error;
    } usage[] = {
        {{"dump", "99"}, "vastro-data: no host file 99"},
        {{"dump", "1", "--key", "2"}, "vastro-data: host file 1 has no key 2"},
        {{"dump", "uno"}, "usage: vastro-data dump FILENO [--key K] [--prefix P]"},
        {{"dump", "1", "--key"}, "usage: vastro-data dump FILENO [--key K] [--prefix P]"},
        {{"dump", "1", "--key", "4"}, "usage: vastro-data dump FILENO [--key K] [--prefix P]"},
        {{"dump", "1", "--colore", "rosso"}, "usage: vastro-data dump FILENO [--key K] [--prefix P]"},
    };
    for (const auto& u : usage) {
        const Outcome r = run(u.args);
        EXPECT_EQ(r.code, 2) << u.args.join(u' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err.section(u'\n', 0, 0), u.error);
    }
}

TEST_F(DataToolTest, LoadOfADumpGivesTheSameStoreByteForByte)
{
    // Bytes that no value tells apart: NULs and code points without a character in text, a NaN's
    // payload, the sign of zero, a denormal, bytes of unnamed fields.
    rec::Record article(rec::RecAngart::type);
    article.set(rec::RecAngart::CodArt, u"VINO001");
    QByteArray odd = article.image();
    // The length is given because the text holds NULs, at which a string function would stop.
    std::memcpy(odd.data() + 44, "a\0b\x81\x8d\x80\xe0 \0", 9);
    put(odd, 80, 0x7fc00001u);                  // Capacita: NaN with a payload
    put(odd, 84, std::numeric_limits<float>::infinity());
    put(odd, 88, 0.1f);
    put(odd, 272, -0.0);                        // UltimoCostoAcq
    put(odd, 324, 4.9e-324);                    // CostoStandard
    put(odd, 460, int16_t(-1));
    odd[104] = '\x01';
    // A line end as the last of the 687 bytes must not split the dumped line.
    odd[686] = '\n';

    QByteArray deposit(226, ' ');  // a deposit two bytes too long: no layout of file 14 matches
    // The start still gives it a usable key, DP 009, which sorts after the deposit 000.
    std::memcpy(deposit.data(), " DP 009", 7);

    const QByteArray input =
        imageLine("RecAngart", odd)
        + R"({"type":"RecAngart","CodArt":"VINO002","DescrArt":"Moscato d'Asti \"dolce\"","UltimoCostoAcq":1e+300})" "\n"
        + R"({"type":"RecMovmag","CodArt":"VINO001","CodDep":"000"})" "\n"
        + R"({"type":"RecLingua","CodTabella":"LGN"})" "\n"
        + R"({"type":"RecCaucon","DescrConto":"Cassa"})" "\n"
        + R"({"type":"RecCausaleCont","CodCausaleCont":"01"})" "\n"
        + R"({"type":"RecDeposito","CodDeposito":"000"})" "\n"
        + "{\"type\":null,\"_file\":14,\"_image\":\"" + deposit.toHex() + "\"}\n";
    const Outcome loaded = load(input);
    ASSERT_EQ(loaded.code, 0) << loaded.err.toStdString();

    const QString all = dumpAll();
    const QStringList dumped = lines(all);
    ASSERT_EQ(dumped.size(), 8);
    QStringList types;
    for (const QString& line : dumped)
        types << typeOf(line);
    // The dump goes file by file and by key within a file, not in input order: the untyped DP 009
    // comes after the deposit 000, though it was loaded last.
    EXPECT_EQ(types, (QStringList{"RecAngart", "RecAngart", "RecMovmag", "RecCaucon", "RecCausaleCont",
                                  "RecDeposito", "null", "RecLingua"}));
    // Bytes are compared because the values cannot show it all: "NaN" says nothing of the payload,
    // and unnamed bytes have no value.
    EXPECT_EQ(parsed(dumped[0]).image.toHex().toStdString(), odd.toHex().toStdString());
    // JSON has no number for NaN or infinity, so they are written as text. The float 0.1 comes out
    // as 0.1, without the extra digits of its value as a double.
    EXPECT_TRUE(dumped[0].contains(QStringLiteral("\"Capacita\":\"NaN\",\"PesoLordo\":\"Infinity\","
                                                  "\"PesoNetto\":0.1,")))
        << dumped[0].toStdString();
    EXPECT_EQ(dumped[6], QStringLiteral("{\"type\":null,\"_file\":14,\"_image\":\"")
                             + QString::fromLatin1(deposit.toHex()) + QStringLiteral("\"}"));

    useCompany(root(QStringLiteral("b")));
    // The second company must start empty, or the equal dumps at the end would prove nothing.
    ASSERT_TRUE(dumpAll().isEmpty());
    const Outcome again = load(all.toUtf8());
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(dumpAll().toStdString(), all.toStdString());
}

TEST_F(DataToolTest, DemoCompanyLoadsAndItsDumpLoadsByteForByte)
{
    const QDir data(QStringLiteral(CELLARIX_SOURCE_DIR "/demo/data"));
    // Sorted by name, so the files load in the same order on each run.
    const QStringList files = data.entryList({QStringLiteral("*.jsonl")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        GTEST_SKIP() << "no demo data";
    // Counts the lines that are not blank over all files; the dump must have as many, which shows
    // that no record was lost or overwritten by a later file.
    int records = 0;
    for (const QString& name : files) {
        QFile f(data.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray text = f.readAll();
        for (const QByteArray& line : text.split('\n'))
            records += line.trimmed().isEmpty() ? 0 : 1;
        const Outcome r = run({QStringLiteral("load"), data.filePath(name)});
        ASSERT_EQ(r.code, 0) << name.toStdString() << ": " << r.err.toStdString();
    }
    const QString all = dumpAll();
    EXPECT_EQ(lines(all).size(), records);
    EXPECT_FALSE(all.contains(QStringLiteral("\"type\":null"))) << "demo records of no known layout";

    useCompany(root(QStringLiteral("b")));
    const Outcome again = load(all.toUtf8());
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(dumpAll().toStdString(), all.toStdString());
}

TEST_F(DataToolTest, ExecutableLoadsStandardInputAndReportsTheBadLine)
{
    const QString program = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    // Closing the write channel tells the program that its input has ended; without it a load from
    // "-" would wait for more until the timeout. The process is held by pointer because a QProcess
    // cannot be copied.
    const auto start = [&](const QStringList& args, const QByteArray& input) {
        auto process = std::make_unique<QProcess>();
        process->start(program, args);
        process->write(input);
        process->closeWriteChannel();
        EXPECT_TRUE(process->waitForFinished(30000)) << process->errorString().toStdString();
        return process;
    };
    auto p = start({"load", "-"}, R"({"type":"RecAngart","CodArt":"VINO001"})" "\n");
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();

    // The good first line must not be stored either: the dump that follows finds VINO001 alone.
    p = start({"load", "-"}, R"({"type":"RecAngart","CodArt":"VINO002"})" "\n" R"({"type":"RecVino"})" "\n");
    EXPECT_EQ(p->exitCode(), 1);
    EXPECT_EQ(p->readAllStandardError(), "line 2: unknown record type \"RecVino\"\n");

    p = start({"dump", "1"}, {});
    EXPECT_EQ(p->exitCode(), 0);
    const QList<QByteArray> out = p->readAllStandardOutput().split('\n');
    // One record and its line end split into two parts, the second empty.
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(recordFromLine(out[0]).record().value(u"CodArt").toString(), QStringLiteral("VINO001      "));
    EXPECT_TRUE(out[1].isEmpty());
}


// A store that lost most of its records is rewritten into fewer pages, every record left as it was;
// while a program holds the store, compact is refused and the store stays as it is.
TEST_F(DataToolTest, CompactKeepsEveryRecordAndIsRefusedWhileAProgramHoldsTheStore)
{
    QByteArray input;
    // Gives 3000 articles, A00000 to A02999; both places marked %1 receive the same padded number.
    for (int i = 0; i < 3000; ++i)
        input += QStringLiteral(R"({"type":"RecAngart","CodArt":"A%1","DescrArt":"Vino numero %1"})" "\n")
                     .arg(i, 5, 10, QLatin1Char('0'))
                     .toUtf8();
    ASSERT_EQ(load(input).code, 0);

    CartellaWindows = DirWindows();
    const qintptr h = 7;
    ASSERT_EQ(host::VBInit(h), 1);
    ASSERT_EQ(host::AperturaFile(h, 1), 1);
    QByteArray record(687, ' ');
    for (int i = 0; i < 3000; ++i) {
        // Keeps the numbers divisible by 4, 750 of the 3000, and deletes the other 2250 through
        // the open session.
        if (i % 4 == 0)
            continue;
        record.replace(1, 13, QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0')).leftJustified(13).toLatin1());
        ASSERT_EQ(host::CancellazioneRec32(h, 1, 1, record), 1) << i;
    }
    // Session h still has file 1 open, and that must be enough for compact to refuse.
    const Outcome refused = run({QStringLiteral("compact")});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("in uso da un altro programma"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.out.isEmpty());
    // The session goes on as before.
    record.replace(1, 13, "A00004       ");
    EXPECT_EQ(host::LetturaEqRec32(h, 1, 1, record), 1);
    // Has to come before the second compact, which needs the store free; the file was not closed
    // separately.
    host::VBEnd(h);

    const QString before = dumpAll();
    ASSERT_EQ(lines(before).size(), 750);
    const Outcome done = run({QStringLiteral("compact")});
    ASSERT_EQ(done.code, 0) << done.err.toStdString();
    // The result is one line with tabs: the store's path, its size before and its size after.
    const QStringList sizes = done.out.trimmed().split(u'\t');
    ASSERT_EQ(sizes.size(), 3) << done.out.toStdString();
    EXPECT_EQ(QFileInfo(sizes[0]).size(), sizes[2].toLongLong());
    // With a quarter of the records left, the new file must be less than half the old size.
    EXPECT_LT(sizes[2].toLongLong() * 2, sizes[1].toLongLong()) << done.out.toStdString();
    EXPECT_EQ(dumpAll().toStdString(), before.toStdString());
}

}  // namespace cellarix::tools::test
