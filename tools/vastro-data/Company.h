#pragma once
// A company made from nothing, laid out as the host suite keeps one, for the demo and for tests:
//
//   ROOT/windows/VASTRO.INI          host configuration and printer configuration (one file)
//   ROOT/vastro/D_AZI/<CODE>PARPE.INI  the company's host file, naming its archive folder
//   ROOT/vastro/D_TMP/                temporary folder (previews)
//   ROOT/vastro/D_STM/                where text listings are saved (D_TMP with D_STM for D_TMP)
//   ROOT/archivi/<CODE>/              archive folder with an empty record store
//
// Profile paths are Linux paths; those the programs append file names to end with "/".
#include <QString>

namespace cellarix::tools {

struct CompanyFolders {
    QString windows;    // for CELLARIX_WINDIR
    QString host;       // "Dir vastro", without its trailing "/"
    QString temporary;  // "Dir temporanei", without its trailing "/"
    QString archives;   // "Azienda" of the company's host file
};

// The printer the company prints to: the always-present PDF printer (device, driver, port).
inline constexpr const char* kPdfPrinter = "PDF,PDF,FILE:";

// Creates company `code` (letters and digits) under `root`, the active company of that Windows
// folder. An existing store is never replaced: false, with the reason in error, and nothing written.
bool initCompany(const QString& root, const QString& code, CompanyFolders& folders, QString& error);

}  // namespace cellarix::tools
