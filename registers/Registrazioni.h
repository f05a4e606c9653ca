#pragma once
// The movements a definitive register print posts itself (the bottling register's format movements,
// the tax-stamp register's adjusting movements): the row goes through the movement library, and the
// movement it wrote is read back and marked as printed on the register, so that no later run of the
// register takes it again.
#include "shared/records/Record.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>

namespace cellarix::registri {

enum class EsitoRegistrazione {
    Fatto,
    Rifiutata,   // the library's checks refused the row: nothing was posted
    NonScritta,  // the library could not write it: nothing was posted
    NonRiletta,  // posted, but the new movement could not be read back: it carries no register mark
    NonMarcata,  // posted and read back, but its marks could not be written
};

// Validates riga (a RecRMov row), shows the warnings of checks 34 to 44 (" Warnings"), posts it and
// marks the new movement: flags " NN     " with "S" at PosInd, and "S" at position 1 when
// marcaSchede. The movement is found again by the row's key fields, with the company counter of
// the parameter record as its line number. A record is rewritten only after it was read. A refused
// row gives in motivo the library's reasons (the texts of the checks that failed).
EsitoRegistrazione RegistraMovimento(qintptr h, QByteArray& riga, int16_t PosInd, bool marcaSchede,
                                     QString* motivo = nullptr);

// A movement's register flags (a RecMovmag) as their bytes, as writing their text back would store
// them: the bytes themselves when they are plain ASCII, as every flag the suite writes is. A mark
// changes one byte and writes them back with setBytes, without decoding them per movement.
QByteArray FlagRegistri(const rec::Record& mov);
// Its first byte, without a copy of them all: a print asks it of every movement it marks.
char PrimoFlagRegistri(const rec::Record& mov);

}  // namespace cellarix::registri
