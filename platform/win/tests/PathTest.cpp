/*
 * Checks how Windows-style paths are turned into names on a file system that distinguishes case,
 * and where the Windows folder is. The tests build small trees in temporary folders and compare
 * resulting paths as text; one goes through a profile write to show that the same matching decides
 * which file is created or reused.
 */
#include "platform/win/Windows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cellarix;

namespace {

// Leaves an empty file. A failed ASSERT returns from this helper alone, and the calling test goes
// on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

}  // namespace

TEST(ResolvePath, MatchesEachComponentWithoutRegardToCase)
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    QDir(root).mkpath("Vastro/D_azi");
    touch(root + "/Vastro/D_azi/001parpe.ini");
    touch(root + "/Vastro/Both.txt");
    // Two names that differ only in case: the exact spelling picks its own file, while "both.txt"
    // matches neither exactly and gets BOTH.TXT, since "O" sorts before "o".
    touch(root + "/Vastro/BOTH.TXT");

    struct Case {
        QString given;
        QString expected;
    };
    // Once a component is missing, the rest stays as given: under the missing Nuova, D_AZI keeps
    // its capitals although Vastro holds a D_azi. Backslashes become slashes, and a doubled or
    // final separator is kept.
    const Case cases[] = {
        {root + "\\VASTRO\\d_AZI\\001PARPE.INI", root + "/Vastro/D_azi/001parpe.ini"},
        {root + "/vastro/D_AZI/001PARPE.INI", root + "/Vastro/D_azi/001parpe.ini"},
        {root + "\\Vastro\\BOTH.TXT", root + "/Vastro/BOTH.TXT"},        // the exact name first
        {root + "\\Vastro\\both.txt", root + "/Vastro/BOTH.TXT"},        // else one, in name order
        {root + "\\VASTRO\\Nuova\\D_AZI\\x.INI", root + "/Vastro/Nuova/D_AZI/x.INI"},  // missing kept as given
        {root + "\\VASTRO\\D_AZI\\", root + "/Vastro/D_azi/"},
        {root + "\\VASTRO\\\\D_AZI", root + "/Vastro//D_azi"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        EXPECT_EQ(win::resolvePath(c.given), c.expected);
    }
}

TEST(ResolvePath, NewProfileGetsTheNameAsGivenInTheExistingFolder)
{
    QTemporaryDir tmp;
    QDir(tmp.path()).mkdir("windows");
    // WINDOWS finds the existing "windows", while the file, still missing, takes the spelling
    // given here.
    ASSERT_TRUE(win::writeProfileString("S", "k", "v", tmp.path() + "\\WINDOWS\\Nuovo.INI"));
    EXPECT_TRUE(QFile::exists(tmp.path() + "/windows/Nuovo.INI"));
    // and later writes under another case reach the same file
    ASSERT_TRUE(win::writeProfileString("S", "k2", "w", tmp.path() + "\\windows\\NUOVO.ini"));
    // A single entry proves that NUOVO.ini was matched to Nuovo.INI and made no second file.
    EXPECT_EQ(QDir(tmp.path() + "/windows").entryList(QDir::Files), QStringList{"Nuovo.INI"});
}

TEST(WindowsDir, FromTheEnvironmentOrUnderHome)
{
    QTemporaryDir tmp;
    // The environment belongs to the whole process, so both values are kept and put back for the
    // tests that follow.
    const QByteArray savedWin = qgetenv("CELLARIX_WINDIR");
    const QByteArray savedHome = qgetenv("HOME");

    qputenv("CELLARIX_WINDIR", (tmp.path() + "/win/").toLocal8Bit());
    // The final slash is dropped, and the folder, which nobody made before, exists after the call.
    EXPECT_EQ(win::windowsDir(), tmp.path() + "/win");
    EXPECT_TRUE(QDir(tmp.path() + "/win").exists());

    qunsetenv("CELLARIX_WINDIR");
    qputenv("HOME", tmp.path().toLocal8Bit());
    EXPECT_EQ(win::windowsDir(), tmp.path() + "/.cellarix/windows");

    qputenv("HOME", savedHome);
    // qgetenv gives a null array for an unset variable, so one that was unset stays unset.
    if (!savedWin.isNull()) qputenv("CELLARIX_WINDIR", savedWin);
}
