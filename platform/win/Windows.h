#pragma once
// Stand-ins for what the suite asks of Windows: the Windows folder, file names that ignore case,
// the private profile-string functions and the beep.
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace cellarix::win {

// The Windows folder: CELLARIX_WINDIR, or ~/.cellarix/windows; without a trailing separator.
// Created when missing, since on Windows it always exists.
QString windowsDir();

// A Windows path as a Linux one: "\" becomes "/", and a component whose exact name is missing
// takes the name of an existing entry that differs only in case ("VASTRO.INI" finds "vastro.ini").
// A component that exists in no case is kept as given, so a new file gets the name as written.
QString resolvePath(const QString& windowsPath);

// A path as a message shows it: the file the system reads or writes, with one kind of separator.
QString displayPath(const QString& windowsPath);

// GetPrivateProfileString: copies at most size-1 characters of the value (or of the default, when the
// file, the section or the key is missing) into out and returns the count copied.
int getProfileString(const QString& section, const QString& key, const QString& def, QString& out,
                     int size, const QString& file);

// The value as the file holds it after the key's "=", its blanks included, where getProfileString
// gives it trimmed (and without enclosing quotes): for a value whose characters stand at fixed
// positions, so that it comes back as it was written. Otherwise as getProfileString.
int getProfileStringWhole(const QString& section, const QString& key, const QString& def, QString& out,
                          int size, const QString& file);

// A profile file read once, for a caller that asks many of its keys while nothing writes it: get()
// gives what getProfileString would have given from the file as it was read.
class ProfileSnapshot {
public:
    explicit ProfileSnapshot(const QString& file);
    int get(const QString& section, const QString& key, const QString& def, QString& out, int size) const;
    // A key's value as getProfileString gives it with no default and room for 2048 characters.
    QString value(const QString& section, const QString& key) const;
    // Why a file that is there could not be read (no plain file, no right to read it, a read that
    // failed): every key then gives its default, as for a missing file, and a caller that needs the
    // file tells this. Empty when the file was read or is missing.
    const QString& error() const { return error_; }

private:
    struct Entry {
        bool section;  // a section header (name) or a key's line (name=value)
        QString name, value;
    };
    std::vector<Entry> entries_;  // the lines that are either, in their order
    QString error_;
};

// WritePrivateProfileString: sets the key, creating the file, the section or the key as needed;
// every other line of the file stays as it was. False when the file could not be written, in which
// case the old file is left whole and error says why.
bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& file, QString* error = nullptr);

// Several keys of one section set in their order, as as many writeProfileString calls would set
// them, with the file rewritten once: all of them are written or, on a failure, none. A file that
// already holds every value is left untouched.
bool writeProfileStrings(const QString& section, const QList<std::pair<QString, QString>>& entries,
                         const QString& file, QString* error = nullptr);

// The writers of the files of one folder take its lock while they read a file and put the new one
// in its place, so that none puts back a file over what another wrote in between (a completion of
// the registers' parameter file, a form saving its lines there). Held until the object goes; nested
// freely within a process (the threads of one process take turns), and freed by the system when the
// process dies. path is a Linux path of a file in the folder.
// A lock another program holds is waited for as a busy store is, for what is left of the job's one wait
// and shown to the user (AttesaDati.h); still held after it, it is refused with busy() true. A reader
// takes no lock: the writers replace a file whole by a rename.
// A lock that cannot be taken (held past the wait, a folder that cannot be opened, a lock the system
// refuses) is no lock: held() is false, error() says why, and the writer writes nothing. So too outside
// the Windows folder on a filesystem that is not a local one (see DiscoLocale.h), where the lock would
// exclude nobody.
class FolderWriteLock {
public:
    explicit FolderWriteLock(const QString& path);
    ~FolderWriteLock();
    FolderWriteLock(const FolderWriteLock&) = delete;
    FolderWriteLock& operator=(const FolderWriteLock&) = delete;

    bool held() const { return error_.isEmpty(); }
    // Why the lock is not held, naming the folder, without a capital or a closing full stop.
    const QString& error() const { return error_; }
    // Refused because another program held the folder past the wait: nothing was written, and the
    // job can be done again once that program has finished.
    bool busy() const { return busy_; }

private:
    QString folder_;
    QString error_;
    bool busy_ = false;
};

// Why a writer was refused a folder's lock that another program held past the wait: the folder named,
// without a capital or a closing full stop. Any lock of a folder's writers, the folder's own or not.
QString folderBusy(const QString& folder);
// Whether a writer's error ends with folderBusy's words (an error that went through callers who put
// the file before it): nothing was written, and the job can be done again.
bool isFolderBusy(const QString& error);

// Replaces the file at a Linux path with bytes, through a temporary file beside it: on failure (a
// full disk, no rights) the old file stays whole, false is returned and error says why.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The system beep. The default handler does nothing visible; the UI layer installs the real one
// and tests install a recorder. Returns the handler it replaces.
std::function<void()> setBeepHandler(std::function<void()> handler);
void beep();

}  // namespace cellarix::win
