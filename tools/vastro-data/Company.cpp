/*
 * Builds a company's folder tree, its two profiles and an empty record store under a root folder.
 * The code and the paths are checked first, then the folders are made, the profiles written and
 * the store created. Each step returns false with a reason at the first failure. The paths put
 * together at the start go to the caller in the folders structure and are also the values written
 * into the profiles.
 */
#include "tools/vastro-data/Company.h"

#include "platform/host/RecordManager.h"
#include "platform/win/DiscoLocale.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"

#include <QDir>
#include <QFileInfo>

namespace cellarix::tools {

namespace {

// The code becomes a folder name and part of a file name, so separators and dots must not pass.
// The 0x80 limit is needed because isLetterOrNumber also accepts accented letters: "007" passes,
// "AZ-1" and "È01" do not.
bool validCode(const QString& code)
{
    if (code.isEmpty())
        return false;
    for (QChar c : code)
        if (c.unicode() >= 0x80 || !c.isLetterOrNumber())
            return false;
    return true;
}

// A path goes into the profiles as 8-bit text on one line, and a "\" would be read as a separator.
bool fitsInProfiles(const QString& path)
{
    // Encoding and decoding again shows a character that the 8-bit code page cannot hold, because
    // it does not come back the same.
    if (cp1252::decode(cp1252::encode(path)) != path || path.contains(u'\\'))
        return false;
    for (QChar c : path)
        if (c.unicode() < 0x20)
            return false;
    return true;
}

struct Entry {
    const char* section;
    const char* key;
    QString value;
};

}  // namespace

bool initCompany(const QString& root, const QString& code, CompanyFolders& folders, QString& error)
{
    if (!validCode(code)) {
        error = QStringLiteral("the company code must be letters and digits: \"%1\"").arg(code);
        return false;
    }
    // Made absolute because the profiles keep these paths and are read by programs that may run
    // from another working directory.
    const QString base = QDir::cleanPath(QDir(root).absolutePath());
    if (!fitsInProfiles(base)) {
        error = QStringLiteral("the folder cannot be written in the profiles: ") + base;
        return false;
    }
    folders.windows = base + QStringLiteral("/windows");
    folders.host = base + QStringLiteral("/vastro");
    folders.temporary = folders.host + QStringLiteral("/D_TMP");
    folders.archives = base + QStringLiteral("/archivi/") + code;
    // The store alone marks a company as existing. It is created last, so after a failure halfway
    // the same call can be made again: folders already there are accepted and the profile entries
    // are written anew.
    if (QFileInfo::exists(host::FileArchivio(folders.archives))) {
        error = QStringLiteral("a record store already exists: ") + host::FileArchivio(folders.archives);
        return false;
    }
    // The folders whose files the programs lock and rewrite, judged before anything is made there.
    for (const QString& dir : {folders.archives, folders.host + QStringLiteral("/D_AZI")}) {
        if (const QString why = win::cartellaNonLocale(dir); !why.isEmpty()) {
            error = why;
            return false;
        }
    }
    for (const QString& dir : {folders.windows, folders.host + QStringLiteral("/D_AZI"),
                               folders.temporary, folders.host + QStringLiteral("/D_STM"),
                               folders.archives}) {
        if (!QDir().mkpath(dir)) {
            error = QStringLiteral("cannot create the folder ") + dir;
            return false;
        }
    }

    const QString vastroIni = folders.windows + QStringLiteral("/VASTRO.INI");
    const QString printer = QString::fromLatin1(kPdfPrinter);
    // "Configurazione globale" NO keeps the printer configuration in this same file.
    const Entry vastro[] = {
        {"AMBIENTE", "Dir vastro", folders.host + u'/'},
        {"AMBIENTE", "NodoId", QStringLiteral("1")},
        {"AMBIENTE", "Codice Azienda", code},
        {"AMBIENTE", "Configurazione globale", QStringLiteral("NO")},
        {"AMBIENTE", "Dir temporanei", folders.temporary + u'/'},
        {"Stampe Cellarix", "printer", printer},
        {"Stampa Bolle Cellarix", "printer", printer},
        {"PDF,FILE:", "Lunghezza", QStringLiteral("66")},
        {"PDF,FILE:", "Top", QStringLiteral("2")},
        {"PDF,FILE:", "Bottom", QStringLiteral("2")},
        // Compressed and monospaced, so that a 132-column line lies whole on an A4 portrait page.
        {"PDF,FILE:", "TipoCarattere", QStringLiteral("c")},
        {"PDF,FILE:", "FontNormal", QStringLiteral("Courier New")},
        {"PDF,FILE:", "FontCompres", QStringLiteral("Courier New")},
    };
    // The node that holds the archives is this one; both sections name the same folder.
    const QString parpe = folders.host + QStringLiteral("/D_AZI/") + code + QStringLiteral("PARPE.INI");
    // The node number must equal "NodoId" in VASTRO.INI above; change the two together.
    const Entry company[] = {
        {"AMBIENTE", "NodoIDUbicazioneArchivi", QStringLiteral("1")},
        {"Dir Archivi Server", "Azienda", folders.archives},
        {"Dir Archivi Client", "Azienda", folders.archives},
    };
    // Generic in its second parameter so that it takes both arrays, which differ in length.
    // Entries written before a failure stay in the file.
    const auto write = [&error](const QString& file, const auto& entries) {
        for (const Entry& e : entries) {
            QString why;
            if (!win::writeProfileString(QString::fromLatin1(e.section), QString::fromLatin1(e.key),
                                         e.value, file, &why)) {
                error = QStringLiteral("cannot write ") + file + (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
                return false;
            }
        }
        return true;
    };
    if (!write(vastroIni, vastro) || !write(parpe, company))
        return false;

    // Last on purpose of order: once the store exists, the check above refuses the company, so
    // nothing may remain to be done after it.
    QString why;
    if (!host::CreaArchivio(folders.archives, &why)) {
        error = QStringLiteral("cannot create the record store: ") + why;
        return false;
    }
    return true;
}

}  // namespace cellarix::tools
