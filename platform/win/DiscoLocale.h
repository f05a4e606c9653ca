#pragma once
// Where a company's archives may lie: on a disk of the machine the programs run on. The store and the
// programs' databases are SQLite files, whose locks and shared memory no network filesystem carries
// from one machine to another, and the folder's own files are locked with the kernel's locks, which
// such a filesystem grants to every machine at once: writes are lost and the archives damaged with no
// word. Several workstations share a company as sessions on the machine that holds it.
//
// CELLARIX_DISCHI_LOCALI allows a kind that the machine's administrator knows to be local: a user-space
// filesystem over a disk of this machine ("fuseblk" for NTFS through ntfs-3g) or a kind this check does
// not know. Its kinds are separated by commas or blanks, each as the mount table names it ("fuseblk",
// "fuse.mergerfs") or as its magic number in hexadecimal ("0x65735546", or as stat -f prints it). A network
// kind is never allowed.
//
// For tests only: CELLARIX_PROVA_DISCO="KIND=FOLDER" reports FOLDER and everything under it as a
// filesystem of that kind ("nfs4", "cifs", "fuse.sshfs" ...); ignored unless set.
#include <QString>

struct sqlite3;

namespace cellarix::win {

struct TipoDisco {
    enum class Classe {
        Locale,  // a disk of this machine (or its memory)
        Rete,    // a network or cluster filesystem: never
        Utente,  // a user-space filesystem (FUSE), local or not
        Ignoto,  // a kind this check does not know
    };
    Classe classe = Classe::Locale;
    QString nome;      // as the mount table names it ("ext4", "nfs4", "fuse.sshfs"), else by its magic
    quint64 magia = 0; // statfs's f_type; 0 when it comes from the test setting
};

// The filesystem of the folder cartella, or of the nearest folder above it that exists. A folder
// whose filesystem cannot be asked (no right to reach it) is told Locale: its opening fails on its own.
TipoDisco tipoDisco(const QString& cartella);

// Empty when the company's files may be kept in the folder cartella (a Linux path): its filesystem is
// a local one, or one that CELLARIX_DISCHI_LOCALI allows. Otherwise why not and what to do, in the
// clerk's words, naming the folder: without a capital or a closing full stop, to stand inside a box's
// sentence. Nothing is written anywhere to tell.
QString cartellaNonLocale(const QString& cartella);

// The same for the file percorso, judged where it lies: its folder, then the file and the folder its
// journals go in, a link followed to its end (to where a missing file would be made), and, given
// aperto, the descriptor it was opened on. A link out of a local folder onto a network mount is
// refused as that folder would be, naming the file.
QString fileNonLocale(const QString& percorso, int aperto = -1);

// The same for the file open on the descriptor aperto, percorso the name it was opened under: only
// where the file opened lies counts, whatever the name leads to now.
QString descrittoreNonLocale(const QString& percorso, int aperto);

// Opens the database percorso as sqlite3_open_v2 does (flags, strato: its layer) and judges the file
// SQLite opened, on the descriptor it holds, before anything is read or written there. A file not on a
// disk of this computer is closed again: SQLITE_CANTOPEN, no connection, and perche says why as
// fileNonLocale does. Any other result is the open's.
int apriDatabaseLocale(const QString& percorso, sqlite3** db, int flags, const char* strato, QString* perche);

}  // namespace cellarix::win
