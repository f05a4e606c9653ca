#pragma once
// The bottling register's options, read from "CANTINA.INI" by fixed columns.
#include "regparams/CantinaIni.h"

#include <QString>

#include <cstdint>

namespace cellarix::velmrbot {

struct OpzioniRegimb {
    // Set back to their defaults by every reading.
    QString FleggaSchedeArticoli = QStringLiteral("SI");
    QString DepLav;
    QString RiStampa = QStringLiteral("NO");
    int16_t PosRiga = 1;
    bool FormatoA4 = false;
    // Kept from reading to reading unless a line sets them.
    int16_t ColliSfuso = 0;
    bool Orizzontale = false;  // once set, landscape for the rest of the run
    int16_t NCarColonna = 5;
    // The options file is there and could not be read: the message that names it, and no print.
    QString illeggibile;
};

// Reads the options file into o. A file that cannot be read leaves the defaults and skips the clamp
// of PosRiga to 1..17.
void LeggiFileIni(OpzioniRegimb& o, const QString& file = PercorsoCantinaIni());

}  // namespace cellarix::velmrbot
