/*
 * Pins down how INI files are read and written, comparing returned texts and exact bytes in
 * temporary folders. The fixture's put and bytes go round the profile functions, so a write is
 * judged by the raw file it leaves, while get reads in two ways and demands one answer. Two tests
 * make the rewrite fail, by a file-size limit and by a full file system, and expect the old
 * content intact. The last test counts beeps through an installed handler.
 */
#include "platform/win/Windows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

using namespace cellarix;

namespace {

class Profile : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    // Writes the bytes untranslated, so the line ends and Windows-1252 characters of a test reach
    // the disk as spelt. The file is closed when f goes out of scope, before the profile functions
    // open it.
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // An absent file gives "<missing>", which keeps it apart from an empty one.
    QByteArray bytes(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QString get(const QString& section, const QString& key, const QString& def, const QString& name,
                int size = 2048) const
    {
        // A start value that no test expects: a call that returned without setting the text would
        // show.
        QString out = QStringLiteral("<untouched>");
        // The returned count must be the length of the text after cutting and trimming, not the
        // length stored in the file.
        const int n = win::getProfileString(section, key, def, out, size, path(name));
        EXPECT_EQ(n, out.size());
        // The file read once gives the same.
        QString letto = QStringLiteral("<untouched>");
        EXPECT_EQ(win::ProfileSnapshot(path(name)).get(section, key, def, letto, size), n);
        EXPECT_EQ(letto, out);
        return out;
    }
};

}  // namespace

TEST_F(Profile, ReadsLikeTheWindowsFunctionWithEitherLineEnd)
{
    const QByteArray crlf =
        "; Dir vastro=/commento\r\n"
        "[Ambiente]\r\n"
        "  Dir Vastro  =  /srv/vastro/  \r\n"
        "NodoId=3\r\n"
        "NODOID=7\r\n"
        ";Spento=9\r\n"
        "Virgolette=\"  con blanchi  \"\r\n"
        "Vuoto=\r\n"
        "Lettera=caff\xe8\r\n"
        "\r\n"
        "[ Stampe Cellarix ]\r\n"
        "printer=HP,winspool,LPT1:\r\n"
        "[AMBIENTE]\r\n"
        "Seconda=sezione doppia\r\n";
    // The same content with bare line feeds must give the same answers, so no "\r" may end up in a
    // value.
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");

    struct Case {
        const char* section;
        const char* key;
        const char* def;
        QString expected;
    };
    const Case cases[] = {
        {"AMBIENTE", "dir vastro", "x", "/srv/vastro/"},       // case and blanks
        {"ambiente", "NodoId", "", "3"},                        // first occurrence wins
        {"AMBIENTE", ";Spento", "def", "def"},                  // comment lines hold no key
        {"AMBIENTE", "Virgolette", "", "  con blanchi  "},      // enclosing quotes dropped
        {"AMBIENTE", "Vuoto", "def", ""},                       // present but empty: no default
        {"AMBIENTE", "Lettera", "", QString::fromUtf8("caffè")}, // Windows-1252
        {"stampe cellarix", "PRINTER", "", "HP,winspool,LPT1:"},
        {"AMBIENTE", "Seconda", "def", "def"},                  // only the first section of a name counts
        {"AMBIENTE", "Manca", "def  ", "def"},                  // default, trailing blanks dropped
        {"Manca", "NodoId", "def", "def"},
        {"", "Dir vastro", "def", "def"},                       // lines before any section belong to none
    };
    for (const QByteArray& content : {crlf, lf}) {
        put("vastro.ini", content);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.section) + "/" + c.key + (content == lf ? " LF" : " CRLF"));
            EXPECT_EQ(get(c.section, c.key, c.def, "vastro.ini"), c.expected);
        }
    }
    // A file that does not exist reads like one without the key: the default comes back.
    EXPECT_EQ(get("AMBIENTE", "NodoId", "def", "manca.ini"), "def");
}

// The size counts a place for the terminator, as in the Windows function: size 4 gives three
// characters, and sizes 1 and 0 give none. The default is cut in the same way, "abcdef" to "abc".
TEST_F(Profile, CopiesAtMostSizeMinusOneCharacters)
{
    const QByteArray longValue(3000, 'x');
    put("p.ini", "[S]\r\nk=" + longValue + "\r\n");
    // Without a size, get passes 2048, so 2047 of the 3000 characters arrive.
    EXPECT_EQ(get("S", "k", "", "p.ini"), QString(2047, QLatin1Char('x')));
    EXPECT_EQ(get("S", "k", "", "p.ini", 4), "xxx");
    EXPECT_EQ(get("S", "k", "", "p.ini", 1), "");
    EXPECT_EQ(get("S", "k", "", "p.ini", 0), "");
    EXPECT_EQ(get("S", "none", "abcdef", "p.ini", 4), "abc");
}

// The whole read keeps what getProfileString takes off, namely outer blanks and enclosing quotes.
// It is meant for values whose characters have fixed positions, where trimming would shift them
// all.
TEST_F(Profile, AValueReadWholeComesBackAsItWasWritten)
{
    // Fixed positions: blanks on both sides, quotes and an "=" are the value's own.
    const QString valori[] = {QStringLiteral("        00                "), QStringLiteral(" 01"),
                              QStringLiteral("\"a\" "), QStringLiteral("=x= "), QString()};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(win::writeProfileString("SEL", "K" + QString::number(i), valori[i], path("p.ini")));
    // The added section has a K1 of its own; reading K1 from "sel" must still give " 01" and not
    // "fuori".
    put("q.ini", bytes("p.ini") + "[ALTRA]\nK1=fuori\n");
    for (int i = 0; i < 5; ++i) {
        QString out = QStringLiteral("<untouched>");
        // Section and key are asked for in lower case though written in capitals: the whole read
        // ignores case too.
        EXPECT_EQ(win::getProfileStringWhole("sel", "k" + QString::number(i), "def", out, 2048, path("q.ini")),
                  valori[i].size());
        EXPECT_EQ(out, valori[i]);
    }
    // Missing, and cut, as getProfileString.
    QString out;
    // A default, unlike a stored value, does lose its trailing blanks: five characters go in and
    // three come back.
    EXPECT_EQ(win::getProfileStringWhole("SEL", "manca", "def  ", out, 2048, path("q.ini")), 3);
    EXPECT_EQ(out, "def");
    win::getProfileStringWhole("ALTRA", "K1", "", out, 2048, path("manca.ini"));
    EXPECT_EQ(out, "");
    // K0 begins with eight blanks, so a size of 4 returns three of them, cut but not trimmed.
    win::getProfileStringWhole("SEL", "K0", "", out, 4, path("q.ini"));
    EXPECT_EQ(out, "   ");
}

TEST_F(Profile, WriteCreatesFileSectionAndKeyWithCrlf)
{
    EXPECT_TRUE(win::writeProfileString("AMBIENTE", "NodoId", QString::fromUtf8("è 1"), path("nuovo.ini")));
    // In a new file the section header is the first line, with no blank line before it, and "è" is
    // stored as the single byte 0xE8.
    EXPECT_EQ(bytes("nuovo.ini"), QByteArray("[AMBIENTE]\r\nNodoId=\xe8 1\r\n"));
    EXPECT_EQ(get("ambiente", "nodoid", "", "nuovo.ini"), QString::fromUtf8("è 1"));
}

TEST_F(Profile, WriteKeepsEveryOtherLineByteForByte)
{
    put("p.ini",
        "; intestazione \x81\n"
        "[A]\n"
        "Chiave = vecchio\n"
        "chiave=secondo\n"
        "\n"
        "[B]\n"
        "x=1");  // no line end after the last line
    // first occurrence; a new key; a key after a last line without line end; a new section
    ASSERT_TRUE(win::writeProfileString("a", "CHIAVE", "nuovo", path("p.ini")));
    // A new key goes after the section's last line that is not blank, so the empty line still
    // separates [A] from [B].
    ASSERT_TRUE(win::writeProfileString("A", "Nuova", QString::fromUtf8("è"), path("p.ini")));
    // Blanks around the section name are ignored. The unfinished "x=1" must first get a line end,
    // or the new key would run on in the same line.
    ASSERT_TRUE(win::writeProfileString(" b ", "y", "2", path("p.ini")));
    // A new section is set off from the text before it by a blank line.
    ASSERT_TRUE(win::writeProfileString("C", "z", "3", path("p.ini")));
    // The rewritten line keeps the file's spelling "Chiave", not the caller's "CHIAVE", and loses
    // the blanks around "=". Written lines end in CRLF while untouched ones keep their bare line
    // feed, so the file may mix both.
    EXPECT_EQ(bytes("p.ini"), QByteArray("; intestazione \x81\n"
                                         "[A]\n"
                                         "Chiave=nuovo\r\n"
                                         "chiave=secondo\n"
                                         "Nuova=\xe8\r\n"
                                         "\n"
                                         "[B]\n"
                                         "x=1\r\n"
                                         "y=2\r\n"
                                         "\r\n"
                                         "[C]\r\n"
                                         "z=3\r\n"));
}

// Writing a list in one call must equal writing its pairs one after another, so the single writes
// serve as the reference and no expected bytes are spelt out.
TEST_F(Profile, SeveralKeysAtOnceGiveTheBytesOfOneWriteEach)
{
    using Voci = QList<std::pair<QString, QString>>;
    struct Caso {
        const char* nome;
        QByteArray prima;  // "<missing>": no file
        const char* sezione;
        Voci voci;
    };
    // A later pair must see the effect of an earlier one: in the third case "n" is added with "1"
    // and then found again and set to "again", instead of being added twice.
    const Caso casi[] = {
        {"no file", "<missing>", "MENU1", {{"VoceMenu", "Impegni"}, {"Eseguibile", "/bin\\X"}, {"Gruppo", "G"}}},
        {"last line without end, new section", "[A]\nx=1", "B", {{"k", "1"}, {"j", "2"}}},
        {"keys new and old, blank lines kept after them", "[S]\r\nK=old\r\n\r\n\r\n[T]\r\n", " s ",
         {{"n", "1"}, {"k", "new"}, {"n", "again"}}},
        {"section whose last line has no end", "[T]\r\na=1\r\n[S]\r\nb=2", "S", {{"c", "3"}, {"b", "\xe8"}}},
        {"value with line breaks", "", "S", {{"k", "a\r\n[X]"}, {"X", "y"}}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // The cases share two file names, so each starts by removing what the previous one left;
        // "<missing>" then simply means that nothing is put back.
        const auto prepara = [&](const QString& nome) {
            QFile::remove(path(nome));
            if (c.prima != "<missing>")
                put(nome, c.prima);
        };
        prepara("uno.ini");
        for (const auto& [chiave, valore] : c.voci)
            ASSERT_TRUE(win::writeProfileString(c.sezione, chiave, valore, path("uno.ini")));
        prepara("tutte.ini");
        ASSERT_TRUE(win::writeProfileStrings(c.sezione, c.voci, path("tutte.ini")));
        EXPECT_EQ(bytes("tutte.ini"), bytes("uno.ini"));
    }
}

TEST_F(Profile, AFileThatAlreadySaysSoIsNotRewritten)
{
    const QByteArray prima = "[S]\r\nk=v\r\nj=w";
    put("p.ini", prima);
    // A rewrite puts a new file in the old one's place, which changes the inode number. Comparing
    // contents alone could not tell an identical rewrite from none.
    const auto inode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(path("p.ini")).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t originale = inode();
    // The same values, a key spelt in another case, a section name with blanks: nothing to change.
    ASSERT_TRUE(win::writeProfileString("S", "k", "v", path("p.ini")));
    // The list names the same key twice, and both entries agree with the file.
    ASSERT_TRUE(win::writeProfileStrings(" s ", {{"K", "v"}, {"k", "v"}}, path("p.ini")));
    EXPECT_EQ(inode(), originale);
    EXPECT_EQ(bytes("p.ini"), prima);
    // A value that differs, even only by the line end it gets, is written.
    ASSERT_TRUE(win::writeProfileString("S", "j", "w", path("p.ini")));
    // The value of "j" is already "w", but its line has no end; the write adds CRLF, and that
    // difference alone is enough for a new file.
    EXPECT_NE(inode(), originale);
    EXPECT_EQ(bytes("p.ini"), QByteArray("[S]\r\nk=v\r\nj=w\r\n"));
}

TEST_F(Profile, LineBreaksInAWrittenValueAddNoLines)
{
    ASSERT_TRUE(win::writeProfileString("S", "k", "a\r\n[X]\r\nb=c", path("p.ini")));
    // Each "\r" and each "\n" becomes one blank, hence two blanks for a CRLF. Kept as they were,
    // they would have made "[X]" a section of its own.
    EXPECT_EQ(get("S", "k", "", "p.ini"), "a  [X]  b=c");
    EXPECT_EQ(get("X", "b", "def", "p.ini"), "def");
}

TEST_F(Profile, FailedWriteLeavesTheOldFileWhole)
{
    // A file-size limit makes the rewrite fail, as a full disk would: at once for a long text, only
    // when the last buffered bytes go out for a short one.
    for (const int lunghezza : {100000, 8000, 4200}) {
        SCOPED_TRACE(lunghezza);
        const QByteArray old = "[S]\r\nk=old\r\n";
        put("p.ini", old);
        // Passing the limit raises SIGXFSZ, which by default ends the process; when it is ignored,
        // the write call fails with an error instead.
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // Only the soft limit is lowered, since a process without privileges can raise it again up
        // to the unchanged hard one.
        rlimit small = saved;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        // The result is kept and checked later, so that the limit is in force for the write alone
        // and not for anything the test framework writes.
        const bool written = win::writeProfileString("S", "k", QString(lunghezza, QLatin1Char('v')), path("p.ini"));
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        EXPECT_FALSE(written);
        EXPECT_EQ(bytes("p.ini"), old);
        // The failed attempt must not leave a partly written file beside the old one.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.ini"});
    }
}

// A real full disk: a small file system of its own, filled up. Needs the right to mount one.
TEST(ProfileDiscoPieno, AFullDiskLeavesTheOldFileWholeAndSaysSo)
{
    QTemporaryDir dir;
    const QByteArray punto = QFile::encodeName(dir.path());
    if (mount("tmpfs", punto.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no right to mount a small file system";
    {
        const QString ini = dir.path() + QStringLiteral("/CANTINA.INI");
        // 12 bytes of section and key, 14000 of filler and a line end make 14014 bytes, which the
        // rewrite needs a second time while the old file is still there.
        const QByteArray old = "[S]\r\nk=old\r\n" + QByteArray(14000, ';') + "\r\n";
        {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(old), old.size());
        }
        // What is left of the disk is less than the rewrite needs, which fits a write buffer: the
        // failure comes only with the last flush.
        QFile riempi(dir.path() + QStringLiteral("/riempi"));
        // Unbuffered, so each block takes its space at once and statvfs sees it in the same round.
        ASSERT_TRUE(riempi.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray blocco(4096, 'x');
        qint64 liberi = 0;
        // 64 blocks are four times the size of the file system, so the loop ends by a failed write
        // or by less than 8 KiB left, not by its count.
        for (int i = 0; i < 64 && riempi.write(blocco) == blocco.size(); ++i) {
            struct statvfs sv {};
            statvfs(punto.constData(), &sv);
            liberi = qint64(sv.f_bavail) * qint64(sv.f_frsize);
            if (liberi < 8 * 1024)
                break;
        }
        riempi.close();
        // The precondition of the test: with room for a second copy, the writes below would
        // succeed.
        ASSERT_LT(liberi, old.size());

        QString errore;
        EXPECT_FALSE(win::writeProfileString("S", "k", "new", ini));
        // The added text makes the content differ from the file, so there is something to write.
        EXPECT_FALSE(win::writeWholeFile(ini, old + "more", &errore));
        EXPECT_FALSE(errore.isEmpty());
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"CANTINA.INI", "riempi"}));
    }
    // The block above has closed its files by now; an open one would keep the file system busy and
    // umount would fail. The temporary folder can be removed only once nothing is mounted on it.
    umount(punto.constData());
}

TEST(Beep, CallsTheInstalledHandler)
{
    int beeps = 0;
    auto previous = win::setBeepHandler([&] { ++beeps; });
    win::beep();
    win::beep();
    // The handler refers to the local counter, so it must be replaced before the test ends. The
    // third beep goes to the earlier handler and leaves the count at 2.
    win::setBeepHandler(previous);
    win::beep();
    EXPECT_EQ(beeps, 2);
}
