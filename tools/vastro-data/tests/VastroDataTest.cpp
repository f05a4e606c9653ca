/*
 * Checks the vastro-data command line on three sides: exit code, standard output and error text.
 * Three tests call run() and judge the Outcome it returns, and the last starts the built program,
 * so the same contract also holds through a real process. The counts, offsets and lengths are
 * exact, so a changed record layout or list of types must be carried over here.
 */
#include "tools/vastro-data/tests/DataToolFixture.h"

#include <gtest/gtest.h>

#include <QProcess>

using cellarix::tools::test::Outcome;
using cellarix::tools::test::run;

TEST(VastroData, TypesListsNameFileAndLength)
{
    const Outcome r = run({u"types"_qs});
    EXPECT_EQ(r.code, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 46);
    EXPECT_EQ(lines.first(), u"RecAngart\t1\t687"_qs);
    EXPECT_TRUE(lines.contains(u"RecAzienda/AZ3\t14\t227"_qs));
    EXPECT_TRUE(lines.contains(u"RecAnagra\t0\t665"_qs));
    // A dash fills the file column here, while 0 above for RecAnagra is a number like the others.
    EXPECT_EQ(lines.last(), u"RecRMov\t-\t400"_qs);
}

TEST(VastroData, FieldsListsNamedFieldsWithArraysWhole)
{
    const Outcome r = run({u"fields"_qs, u"RecAngart"_qs});
    EXPECT_EQ(r.code, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.first(), u"0\t1\tInizioRec"_qs);
    EXPECT_TRUE(lines.contains(u"148\t16\tCodFornitore"_qs));
    // Offset plus length gives the next start: 148 + 16 = 164.
    EXPECT_TRUE(lines.contains(u"164\t60\tCodArtFornitore"_qs));
    EXPECT_FALSE(r.out.contains(u"\t\n"_qs));  // no line for a field without a name
    EXPECT_EQ(lines.last(), u"length\t687"_qs);
}

TEST(VastroData, UnknownTypeOrCommandIsAUsageError)
{
    const QStringList cases[] = {
        {u"fields"_qs, u"RecNessuno"_qs}, {u"fields"_qs}, {u"nothing"_qs}, {}};
    for (const QStringList& args : cases) {
        const Outcome r = run(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(r.err.isEmpty());
    }
}

TEST(VastroData, ExecutablePrintsTheArticleLayout)
{
    QProcess process;
    const QString program = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    process.start(program, {u"fields"_qs, u"RecAngart"_qs});
    // Must stop the test on failure: without a finished process the exit code and output mean
    // nothing.
    ASSERT_TRUE(process.waitForFinished(30000)) << process.errorString().toStdString();
    EXPECT_EQ(process.exitCode(), 0);
    // The leading newline proves that the length has a line of its own.
    EXPECT_TRUE(process.readAllStandardOutput().endsWith("\nlength\t687\n"));

    process.start(program, {u"fields"_qs, u"RecNessuno"_qs});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(process.readAllStandardError().contains("RecNessuno"));
}
