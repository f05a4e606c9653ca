#include "platform/win/Windows.h"

#include "platform/win/AttesaDati.h"
#include "platform/win/CausaErrore.h"
#include "platform/win/DiscoLocale.h"
#include "platform/win/FileLetto.h"
#include "shared/codec/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QHash>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace cellarix::win {

QString windowsDir()
{
    QString dir = qEnvironmentVariable("CELLARIX_WINDIR");
    if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.cellarix/windows");
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
    QDir().mkpath(dir);
    return dir;
}

namespace {

// The name under which `name` exists in `dir`: the exact one when present, else the first entry
// (in name order, for a stable choice) equal to it without regard to case.
std::optional<QString> existingName(const QString& dir, const QString& name)
{
    const QString base = dir.isEmpty() ? QStringLiteral(".") : dir;
    if (QFileInfo::exists(base + QLatin1Char('/') + name)) return name;
    const QStringList entries = QDir(base).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
    return std::nullopt;
}

}  // namespace

QString resolvePath(const QString& windowsPath)
{
    QString path = windowsPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A path that exists as written is what the look-up would give: each component is then found
    // under its own name first. Programs resolve the same folders and modules again and again.
    if (!path.isEmpty() && QFileInfo::exists(path)) return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    QString result;
    bool found = true;  // once a component is missing, nothing below it can exist
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString name = part;
        const bool special = part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
        if (found && !special) {
            // An absolute path's first part is empty: its entries are listed from "/".
            const QString dir = (i == 1 && result.isEmpty()) ? QStringLiteral("/") : result;
            if (auto existing = existingName(i == 0 ? QString() : dir, part))
                name = *existing;
            else
                found = false;
        }
        if (i > 0) result += QLatin1Char('/');
        result += name;
    }
    return result;
}

// ---- profile files ----

namespace {

struct Line {
    QByteArray text;  // without its line end
    QByteArray end;   // "\r\n", "\n" or empty for a last line without one
};

std::vector<Line> splitLines(const QByteArray& bytes)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0) {
            lines.push_back({bytes.mid(start), {}});
            break;
        }
        qsizetype end = nl;
        if (end > start && bytes[end - 1] == '\r') --end;
        lines.push_back({bytes.mid(start, end - start), bytes.mid(end, nl + 1 - end)});
        start = nl + 1;
    }
    return lines;
}

// What a line means to the profile functions.
struct Parsed {
    enum Kind { Other, Section, Entry } kind = Other;
    QString name;   // section or key, trimmed
    QString value;  // entry value, trimmed
};

Parsed parse(const QByteArray& raw)
{
    const QString line = cp1252::decode(raw).trimmed();
    Parsed p;
    if (line.startsWith(QLatin1Char('['))) {
        qsizetype close = line.indexOf(QLatin1Char(']'));
        p.kind = Parsed::Section;
        p.name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
    } else if (!line.startsWith(QLatin1Char(';'))) {
        qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            p.kind = Parsed::Entry;
            p.name = line.left(eq).trimmed();
            p.value = line.mid(eq + 1).trimmed();
        }
    }
    return p;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Only the first section of a name counts, as with the Windows functions: its lines run from the
// header to the next section header (end). header = -1 when the section is missing.
struct SectionSpan {
    qsizetype header = -1;
    qsizetype end = -1;
};

SectionSpan findSection(const std::vector<Line>& lines, const QString& section)
{
    SectionSpan span;
    const QString wanted = section.trimmed();
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        Parsed p = parse(lines[i].text);
        if (p.kind != Parsed::Section) continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (sameName(p.name, wanted)) span.header = i;
    }
    if (span.header >= 0) span.end = qsizetype(lines.size());
    return span;
}

qsizetype findKey(const std::vector<Line>& lines, SectionSpan span, const QString& key,
                  Parsed* parsed = nullptr)
{
    const QString wanted = key.trimmed();
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        Parsed p = parse(lines[i].text);
        if (p.kind == Parsed::Entry && sameName(p.name, wanted)) {
            if (parsed) *parsed = p;
            return i;
        }
    }
    return -1;
}

// A line break inside a written name or value would add lines of its own to the file.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

std::function<void()>& beepHandler()
{
    static std::function<void()> handler = [] {};
    return handler;
}

}  // namespace

QString displayPath(const QString& windowsPath)
{
    return windowsPath.isEmpty() ? windowsPath : QDir::cleanPath(resolvePath(windowsPath));
}

namespace {

// What getProfileString gives for the value found (nullptr: none) and the default.
int profileResult(const QString* value, const QString& def, QString& out, int size)
{
    out.clear();
    if (size <= 0) return 0;
    QString result;
    if (value) {
        result = *value;
        // A value enclosed in matching quotes is returned without them.
        const QChar first = result.isEmpty() ? QChar() : result.front();
        if (result.size() >= 2 && (first == QLatin1Char('"') || first == QLatin1Char('\''))
            && result.back() == first)
            result = result.mid(1, result.size() - 2);
    } else {
        // As documented for the Windows function, trailing blanks of the default are dropped.
        result = def;
        while (result.endsWith(QLatin1Char(' '))) result.chop(1);
    }
    out = result.left(size - 1);
    return int(out.size());
}

}  // namespace

namespace {

// The line of key in section of file, with its value as the trimming read gives it; -1 when the file,
// the section or the key is missing.
qsizetype lineOfKey(const QString& file, const QString& section, const QString& key, std::vector<Line>& lines,
                    Parsed* entry)
{
    QFile f;
    if (!apriPerLeggere(f, resolvePath(file)))
        return -1;
    lines = splitLines(f.readAll());
    const SectionSpan span = findSection(lines, section);
    return span.header >= 0 ? findKey(lines, span, key, entry) : -1;
}

}  // namespace

int getProfileString(const QString& section, const QString& key, const QString& def, QString& out,
                     int size, const QString& file)
{
    if (size <= 0) {
        out.clear();
        return 0;
    }
    std::vector<Line> lines;
    Parsed entry;
    if (lineOfKey(file, section, key, lines, &entry) >= 0)
        return profileResult(&entry.value, def, out, size);
    return profileResult(nullptr, def, out, size);
}

int getProfileStringWhole(const QString& section, const QString& key, const QString& def, QString& out,
                          int size, const QString& file)
{
    if (size <= 0) {
        out.clear();
        return 0;
    }
    std::vector<Line> lines;
    if (const qsizetype at = lineOfKey(file, section, key, lines, nullptr); at >= 0) {
        const QString line = cp1252::decode(lines[size_t(at)].text);
        out = line.mid(line.indexOf(QLatin1Char('=')) + 1).left(size - 1);
        return int(out.size());
    }
    return profileResult(nullptr, def, out, size);
}

ProfileSnapshot::ProfileSnapshot(const QString& file)
{
    QFile f;
    QString why;
    if (!apriPerLeggere(f, resolvePath(file), &why)) {
        if (errno != ENOENT) error_ = why;
        return;
    }
    const QByteArray dati = f.readAll();
    // A file that opens and fails while read (an I/O error) is not a file of no keys.
    if (f.error() != QFileDevice::NoError) {
        error_ = causaErrore(f);
        return;
    }
    for (const Line& l : splitLines(dati)) {
        Parsed p = parse(l.text);
        if (p.kind != Parsed::Other)
            entries_.push_back({p.kind == Parsed::Section, std::move(p.name), std::move(p.value)});
    }
}

QString ProfileSnapshot::value(const QString& section, const QString& key) const
{
    QString out;
    get(section, key, {}, out, 2048);
    return out;
}

int ProfileSnapshot::get(const QString& section, const QString& key, const QString& def, QString& out,
                         int size) const
{
    // As findSection and findKey: the first section of the name, up to the next header.
    const QString wantedSection = section.trimmed(), wantedKey = key.trimmed();
    size_t i = 0;
    while (i < entries_.size() && !(entries_[i].section && sameName(entries_[i].name, wantedSection))) ++i;
    for (++i; i < entries_.size() && !entries_[i].section; ++i)
        if (sameName(entries_[i].name, wantedKey)) return profileResult(&entries_[i].value, def, out, size);
    return profileResult(nullptr, def, out, size);
}

namespace {

// The folders whose lock this process holds: the descriptor that holds it and how many hold it; or,
// while the outermost could not take it, why (the nested ones tell the same).
struct HeldFolder {
    int fd = -1;
    int count = 0;
    QString error;
    bool busy = false;
};

std::recursive_mutex& folderMutex()
{
    static std::recursive_mutex m;
    return m;
}

QHash<QString, HeldFolder>& heldFolders()
{
    static QHash<QString, HeldFolder> held;
    return held;
}

bool isWindowsFolder(const QString& folder)
{
    return QFileInfo(windowsDir()).canonicalFilePath() == folder;
}

// Takes the lock of folder into fd, waiting the one wait for another program that holds it; why it
// cannot, with busy set when another program held it past the wait.
QString takeFolderLock(const QString& folder, int& fd, bool& busy)
{
    busy = false;
    // The Windows folder holds the user's own profiles, which may well lie in a home folder on a
    // network: they are rewritten whole there, as anywhere.
    if (const QString why = cartellaNonLocale(folder); !why.isEmpty() && !isWindowsFolder(folder))
        return why;
    fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int e = fd < 0 ? errno : bloccaConAttesa(fd);
    if (e == 0)
        return {};
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    busy = e == EWOULDBLOCK;
    if (busy)
        return folderBusy(folder);
    return QStringLiteral("la cartella %1 non può essere bloccata per scrivervi: %2").arg(folder, causaErrore(e));
}

}  // namespace

QString folderBusy(const QString& folder)
{
    return QStringLiteral("la cartella %1 è in uso da un altro programma").arg(folder);
}

bool isFolderBusy(const QString& error)
{
    static const QString prima = QStringLiteral("la cartella "), dopo = QStringLiteral(" è in uso da un altro programma");
    return error.endsWith(dopo) && error.contains(prima);
}

FolderWriteLock::FolderWriteLock(const QString& path)
{
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    folder_ = canonical.isEmpty() ? dir : canonical;
    // Another thread of this process waits here, not in flock: the lock is the process's.
    folderMutex().lock();
    HeldFolder& held = heldFolders()[folder_];
    if (held.count++ == 0)
        held.error = takeFolderLock(folder_, held.fd, held.busy);
    error_ = held.error;
    busy_ = held.busy;
}

FolderWriteLock::~FolderWriteLock()
{
    auto it = heldFolders().find(folder_);
    if (it != heldFolders().end() && --it->count == 0) {
        if (it->fd >= 0) ::close(it->fd);  // the close frees the lock
        heldFolders().erase(it);
    }
    folderMutex().unlock();
}

bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& file, QString* error)
{
    return writeProfileStrings(section, {{key, value}}, file, error);
}

bool writeProfileStrings(const QString& section, const QList<std::pair<QString, QString>>& entries,
                         const QString& file, QString* error)
{
    const QString path = resolvePath(file);
    // From the read to the rename: a change written in between would be lost.
    const FolderWriteLock lock(path);
    if (!lock.held()) {
        if (error) *error = lock.error();
        return false;
    }
    QByteArray old;
    bool existed = false;
    {
        QFile f;
        QString cause;
        if (apriPerLeggere(f, path, &cause) || errno != ENOENT) {
            existed = true;
            // An existing file that cannot be read must not be replaced by one that lost its lines.
            if (!f.isOpen()) {
                if (error) *error = cause;
                return false;
            }
            old = f.readAll();
        }
    }
    std::vector<Line> lines = splitLines(old);
    const QByteArray crlf("\r\n");
    const QString sectionName = oneLine(section);
    qsizetype added = 0;

    for (const auto& [key, value] : entries) {
        const QString keyName = oneLine(key);
        const QByteArray newValue = cp1252::encode(oneLine(value));
        added += newValue.size();
        SectionSpan span = findSection(lines, sectionName);
        if (span.header < 0) {
            if (!lines.empty()) {
                if (lines.back().end.isEmpty()) lines.back().end = crlf;
                if (!lines.back().text.trimmed().isEmpty()) lines.push_back({{}, crlf});
            }
            lines.push_back({cp1252::encode(QLatin1Char('[') + sectionName + QLatin1Char(']')), crlf});
            lines.push_back({cp1252::encode(keyName) + '=' + newValue, crlf});
        } else {
            Parsed entry;
            qsizetype at = findKey(lines, span, keyName, &entry);
            if (at >= 0) {
                // The key keeps the spelling it has in the file.
                lines[at] = {cp1252::encode(entry.name) + '=' + newValue, crlf};
            } else {
                // A new key goes after the section's last non-blank line, before the blank ones.
                at = span.end;
                while (at - 1 > span.header && lines[at - 1].text.trimmed().isEmpty()) --at;
                if (lines[at - 1].end.isEmpty()) lines[at - 1].end = crlf;
                lines.insert(lines.begin() + at, Line{cp1252::encode(keyName) + '=' + newValue, crlf});
            }
        }
    }

    QByteArray bytes;
    bytes.reserve(old.size() + added + 64 * entries.size());
    for (const Line& line : lines) bytes += line.text + line.end;

    // The file already says so: rewriting it would only cost a sync. Where it could not be
    // rewritten the write fails as before.
    if (existed && bytes == old && ::access(QFile::encodeName(path).constData(), W_OK) == 0 &&
        ::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) == 0)
        return true;
    return writeWholeFile(path, bytes, error);
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    // Written beside the file and put in its place only when whole. Unbuffered: a buffered write
    // meets a full disk only in the flush of commit(), whose failure Qt does not report, and the
    // short file would then replace the old one.
    const FolderWriteLock lock(path);
    if (!lock.held()) {
        if (error) *error = lock.error();
        return false;
    }
    QSaveFile out(path);
    QString cause;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        cause = causaErrore(out);
    } else {
        errno = 0;
        if (out.write(bytes) != bytes.size() || out.error() != QFileDevice::NoError) {
            // A short write leaves Qt without a cause of its own: the system's is the one to show.
            cause = errno != 0 ? causaErrore(errno) : causaErrore(out);
            out.cancelWriting();
        } else if (!out.commit()) {
            cause = causaErrore(out);
        }
    }
    if (cause.isNull()) return true;
    if (error) *error = cause;
    return false;
}

std::function<void()> setBeepHandler(std::function<void()> handler)
{
    std::function<void()> previous = std::move(beepHandler());
    beepHandler() = handler ? std::move(handler) : [] {};
    return previous;
}

void beep()
{
    beepHandler()();
}

}  // namespace cellarix::win
