// Opening a file for writing where others may plant a link, a pipe or a file of their own under its name.
#include "platform/win/FileScritto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace cellarix;

namespace {

QByteArray leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nessun file>");
}

bool crea(const QString& percorso, const QByteArray& dati)
{
    QFile f(percorso);
    return f.open(QIODevice::WriteOnly) && f.write(dati) == dati.size();
}

class Scrittura : public ::testing::Test {
public:
    QString nome() const { return dir.filePath("videotmp.txt"); }
    QString vittima() const { return dir.filePath("vittima"); }

    // What the name holds before the open.
    void pianta(const std::function<bool()>& come) { ASSERT_TRUE(come()) << std::strerror(errno); }
    bool link() const { return QFile::link(vittima(), nome()); }

    QTemporaryDir temp;
    QDir dir{temp.path()};
};

TEST_F(Scrittura, ReplacingNeverWritesThroughALinkOrAPipe)
{
    const struct {
        const char* caso;
        std::function<bool(Scrittura&)> pianta;
        bool vittimaEsiste;
    } casi[] = {
        {"link to a file", [](Scrittura& s) { return crea(s.vittima(), "segreto") && s.link(); }, true},
        {"link to nothing yet", [](Scrittura& s) { return s.link(); }, false},
        {"pipe", [](Scrittura& s) { return ::mkfifo(QFile::encodeName(s.nome()).constData(), 0600) == 0; }, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        QFile::remove(nome());
        QFile::remove(vittima());
        pianta([&] { return c.pianta(*this); });

        QFile f;
        ASSERT_TRUE(win::apriPerScrivere(f, nome(), win::Scrittura::Sostituisci)) << std::strerror(errno);
        ASSERT_EQ(f.write("rapporto"), 8);
        f.close();

        EXPECT_EQ(leggi(nome()), "rapporto");
        EXPECT_FALSE(QFileInfo(nome()).isSymLink());
        EXPECT_EQ(leggi(vittima()), c.vittimaEsiste ? QByteArray("segreto") : QByteArray("<nessun file>"));
    }
}

// In place: a second name the user gave the file sees what is written (the tests keep a preview so).
TEST_F(Scrittura, AFileOfTheUsersOwnIsEmptiedInPlace)
{
    const QString copia = dir.filePath("copia");
    pianta([&] {
        return crea(nome(), "un rapporto di prima, più lungo") &&
               ::link(QFile::encodeName(nome()).constData(), QFile::encodeName(copia).constData()) == 0;
    });
    struct stat prima {};
    ASSERT_EQ(::stat(QFile::encodeName(nome()).constData(), &prima), 0);

    QFile f;
    ASSERT_TRUE(win::apriPerScrivere(f, nome(), win::Scrittura::Sostituisci));
    f.write("nuovo");
    f.close();

    struct stat dopo {};
    ASSERT_EQ(::stat(QFile::encodeName(nome()).constData(), &dopo), 0);
    EXPECT_EQ(dopo.st_ino, prima.st_ino);
    EXPECT_EQ(leggi(nome()), "nuovo");
    EXPECT_EQ(leggi(copia), "nuovo");
}

// Opened to be rewritten, a file of the user's own keeps its contents until its writer empties it; a
// link is still never written through.
TEST_F(Scrittura, RewritingKeepsTheUsersFileUntilItIsEmptied)
{
    pianta([&] { return crea(nome(), "registro di ieri"); });
    QFile f;
    ASSERT_TRUE(win::apriPerScrivere(f, nome(), win::Scrittura::Riscrivi));
    EXPECT_EQ(leggi(nome()), "registro di ieri");
    ASSERT_TRUE(f.resize(0));
    f.write("oggi");
    f.close();
    EXPECT_EQ(leggi(nome()), "oggi");

    QFile::remove(nome());
    pianta([&] { return crea(vittima(), "segreto") && link(); });
    ASSERT_TRUE(win::apriPerScrivere(f, nome(), win::Scrittura::Riscrivi));
    f.write("rapporto");
    f.close();
    EXPECT_FALSE(QFileInfo(nome()).isSymLink());
    EXPECT_EQ(leggi(vittima()), "segreto");
}

TEST_F(Scrittura, NewAndAppendRefuseALink)
{
    pianta([&] { return crea(vittima(), "segreto") && link(); });
    QFile f;
    EXPECT_FALSE(win::apriPerScrivere(f, nome(), win::Scrittura::Nuovo));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(win::apriPerScrivere(f, nome(), win::Scrittura::Accoda));
    EXPECT_EQ(leggi(vittima()), "segreto");

    // Without the link both make the file; appending keeps what is there.
    QFile::remove(nome());
    ASSERT_TRUE(win::apriPerScrivere(f, nome(), win::Scrittura::Nuovo));
    f.write("uno\n");
    f.close();
    ASSERT_TRUE(win::apriPerScrivere(f, nome(), win::Scrittura::Accoda));
    f.write("due\n");
    f.close();
    EXPECT_EQ(leggi(nome()), "uno\ndue\n");
}

TEST_F(Scrittura, AMissingFolderIsReportedAsSuch)
{
    QFile f;
    EXPECT_FALSE(win::apriPerScrivere(f, dir.filePath("manca/videotmp.txt"), win::Scrittura::Sostituisci));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(f.isOpen());
}

}  // namespace
