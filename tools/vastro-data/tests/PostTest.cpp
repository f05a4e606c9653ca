// "vastro-data post" as the registers' users run it: its exit status, and its result lines, each out
// as soon as its row is done, so that a run cut short names exactly the rows it posted.
#include "tools/vastro-data/tests/DataToolFixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

namespace cellarix::tools::test {

namespace {

const QByteArray kCompany =
    R"({"type":"RecDeposito","CodTabella":"DP ","CodDeposito":"001","DescrDeposito":"Cantina"})" "\n"
    R"({"type":"RecCaum","CodTabella":"CM ","CodCaum":"261","CausaleRichiamata":"000","SegnoCausale":"1",)"
    R"("FlagProgressivi":"0000110000000000000000000000000000000000"})" "\n"
    R"({"type":"RecAngart","CodArt":"VINO001","DescrArt":"Rosso di collina"})" "\n";

QByteArray row(const char* article)
{
    return QByteArray(R"({"CodDep":"001","CodArt":")") + article +
           R"(","datdoc":"20240131","CodCausale":"261","NumDoc":"000001","tipodoc":"C","QtaMov":"2",)"
           R"("IndClFo":"3","DatReg":"20240131"})" "\n";
}

class PostTest : public DataToolTest {
protected:
    void SetUp() override
    {
        DataToolTest::SetUp();
        const Outcome loaded = load(kCompany);
        ASSERT_EQ(loaded.code, 0) << loaded.err.toStdString();
    }

    qsizetype movements() { return dump(8).out.count(u'\n'); }
};

TEST_F(PostTest, ExitsNonZeroWhenAnyRowIsNotPosted)
{
    const struct {
        const char* name;
        QByteArray rows;
        int code;
        qsizetype posted;
    } cases[] = {
        {"every row posted", row("VINO001") + row("VINO001"), 0, 2},
        {"an unknown article", row("VINO001") + row("NESSUNO") + row("VINO001"), 1, 2},
        {"no row posted", row("NESSUNO"), 1, 0},
    };
    qsizetype before = 0;
    for (const auto& c : cases) {
        const QString path = root(QStringLiteral("rows.jsonl"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.rows);
        f.close();
        const Outcome r = run({QStringLiteral("post"), path});
        EXPECT_EQ(r.code, c.code) << c.name << '\n' << r.out.toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out.count(u"post=0"_qs), c.posted) << c.name;
        EXPECT_EQ(r.out.count(u'\n'), c.rows.count('\n')) << c.name;
        EXPECT_EQ(movements(), before + c.posted) << c.name;
        before = movements();
    }
}

TEST_F(PostTest, EachResultLineIsOutAsSoonAsItsRowIsDone)
{
    QProcess post;
    post.start(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), {QStringLiteral("post")});
    ASSERT_TRUE(post.waitForStarted(10000));
    // The input stays open: the lines can only come while the program still waits for more.
    post.write(row("VINO001") + row("NESSUNO") + row("VINO001"));
    QByteArray out;
    const QDeadlineTimer deadline(30000);
    while (out.count('\n') < 3 && !deadline.hasExpired() && post.waitForReadyRead(int(deadline.remainingTime())))
        out += post.readAllStandardOutput();
    post.kill();
    post.waitForFinished(10000);
    out += post.readAllStandardOutput();

    const QList<QByteArray> lines = out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3) << out.toStdString() << post.readAllStandardError().toStdString();
    EXPECT_TRUE(lines[0].startsWith("validate=0 post=0 ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("validate=2 post=2 ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("validate=0 post=0 ")) << lines[2].toStdString();
    // The killed run left what its lines say it posted.
    EXPECT_EQ(movements(), 2);
}

}  // namespace

}  // namespace cellarix::tools::test
