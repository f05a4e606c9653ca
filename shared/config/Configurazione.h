#pragma once
// Where each program finds its bearings: the Windows folder, the host configuration in it,
// the printer configuration and the company's archive folder.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace cellarix {

// The Windows folder with a trailing "\". Set once at start-up from DirWindows(), before any lookup.
extern QString CartellaWindows;
// 10 in the programs that print delivery notes and exports, which use their own printer section.
extern int16_t TipoProgramma;

QString DirWindows();

// The value of key in section of file, or def when the file, the section or the key is missing;
// at most 2047 characters.
QString LeggiStringaIni(const QString& key, const QString& def, const QString& section,
                        const QString& file);

// False when the file could not be written (it is then left whole); errore says why.
bool ScriviStringaIni(const QString& section, const QString& key, const QString& value,
                      const QString& file, QString* errore = nullptr);

// Several keys of section at once, each (key, value) as ScriviStringaIni would write it, with one
// rewrite of the file (one sync) for all of them: all written, or none and errore says why.
bool ScriviStringheIni(const QString& section, const QList<std::pair<QString, QString>>& voci,
                       const QString& file, QString* errore = nullptr);

// Path_Vastro_Ini: folder of the printer configuration file "vastro.ini" (the name is appended
// directly); StampanteXcellarix: the suite's printer section.
void Cerca_Path_Vastro_ini(QString& Path_Vastro_Ini, QString& StampanteXcellarix);

// Full path of the company's empties database ("...\VE" + company + "VUO.MDB"), from which the other
// per-company file names are formed; an error text when the configuration cannot be read.
QString PercorsoDbVuoti();

// The message of the options file "CANTINA.INI" when it is there and cannot be read, perche saying
// why: nothing that depends on its options is done on the defaults in its place.
QString CantinaIniIlleggibile(const QString& percorso, const QString& perche);
// The whole of the options file at percorso. Nothing when it could not be opened or read whole;
// illeggibile then says so (CantinaIniIlleggibile) unless the file is only missing, when the defaults stand.
std::optional<QByteArray> LeggiCantinaIni(const QString& percorso, QString& illeggibile);

// True for the error texts of PercorsoDbVuoti (compared on their first 30 characters).
bool isConfigError(const QString& text);

}  // namespace cellarix
