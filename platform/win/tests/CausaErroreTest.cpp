// The cause of a failure as the clerk reads it.
#include "platform/win/CausaErrore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace cellarix;

namespace {

QString sistema(int errore) { return QString::fromLocal8Bit(std::strerror(errore)); }

TEST(CausaErrore, TheCausesAClerkMeetsAreToldInItalianWhateverTheFormTheSystemGaveThem)
{
    const struct {
        int errore;
        const char* inglese;  // the system's text in the C locale, as Qt gives it
        const char* causa;
    } casi[] = {
        {ENOSPC, "No space left on device", "il disco è pieno"},
        {EDQUOT, "Disk quota exceeded", "lo spazio concesso sul disco è esaurito"},
        {EFBIG, "File too large", "il file supera la dimensione massima consentita"},
        {EACCES, "Permission denied", "mancano i permessi necessari"},
        {EPERM, "Operation not permitted", "mancano i permessi necessari"},
        {EROFS, "Read-only file system", "il disco è in sola lettura"},
        {EISDIR, "Is a directory", "al suo posto c'è una cartella"},
        {ENOENT, "No such file or directory", "il file o la cartella non esiste"},
        {ENOTDIR, "Not a directory", "una parte del percorso è un file e non una cartella"},
        {ENAMETOOLONG, "File name too long", "il nome del file è troppo lungo"},
        {ETXTBSY, "Text file busy", "il file è in uso"},
        {EBUSY, "Device or resource busy", "il file è in uso"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.inglese);
        const QString causa = QString::fromUtf8(c.causa);
        EXPECT_EQ(win::causaErrore(c.errore), causa);
        EXPECT_EQ(win::causaErrore(sistema(c.errore)), causa);
        EXPECT_EQ(win::causaErrore(QString::fromLatin1(c.inglese)), causa);
        // At the end of a longer message, after its own words.
        EXPECT_EQ(win::causaErrore("Impossibile creare il file /tmp/x.pdf: " + sistema(c.errore)),
                  "Impossibile creare il file /tmp/x.pdf: " + causa);
    }
    // Any other cause in the system's words; a text that only ends like a cause is no cause.
    EXPECT_EQ(win::causaErrore(EMFILE), sistema(EMFILE));
    EXPECT_EQ(win::causaErrore(QStringLiteral("Unknown error")), QStringLiteral("Unknown error"));
    EXPECT_EQ(win::causaErrore(QStringLiteral("UnreadableIs a directory")), QStringLiteral("UnreadableIs a directory"));
}

TEST(CausaErrore, AFileSaysMoreCloselyWhatItIs)
{
    QTemporaryDir temp;
    const QDir dir(temp.path());
    QFile sola(dir.filePath("sola.txt"));
    ASSERT_TRUE(sola.open(QIODevice::WriteOnly));
    sola.close();
    QFile::setPermissions(sola.fileName(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    QFile scrivibile(dir.filePath("scrivibile.txt"));
    ASSERT_TRUE(scrivibile.open(QIODevice::WriteOnly));
    scrivibile.close();

    EXPECT_EQ(win::causaErrore(EACCES, sola.fileName()), "il file è in sola lettura");
    EXPECT_EQ(win::causaErrore(EACCES, scrivibile.fileName()), "mancano i permessi necessari");
    EXPECT_EQ(win::causaErrore(ENOENT, dir.filePath("manca.txt")), "il file non esiste");
    EXPECT_EQ(win::causaErrore(ENOENT, dir.filePath("manca/elenco.txt")), "la cartella non esiste");
    EXPECT_EQ(win::causaErrore(ENOSPC, sola.fileName()), "il disco è pieno");

    // The cause a file's own error gives.
    QFile cartella(temp.path());
    EXPECT_FALSE(cartella.open(QIODevice::WriteOnly));
    EXPECT_EQ(win::causaErrore(cartella), "al suo posto c'è una cartella");
}

}  // namespace
