#pragma once
// The checks of the listing options and of the selection-pattern field.
#include "shared/helpers/ColonneElenco.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>

namespace cellarix::velmlart {

inline const QString kValoreNonAmmesso = QStringLiteral("Valore non ammesso.");

// Ndec and Ndec_qta on leaving: the text to show (a number 0 becomes "0") and whether it is allowed
// (0 to 5).
struct EsitoDecimali {
    QString testo;
    bool ammesso = true;
};
EsitoDecimali ControllaDecimali(const QString& testo);

// Sep_Campo on leaving (shared with the other listings).
using cellarix::ControllaSeparatore;
using cellarix::EsitoSeparatore;

// A key typed in Valore: the point becomes the comma; digits, comma, minus and backspace pass; any
// other key gives 0 (dropped).
int16_t FiltroTastiDecimali(int16_t& keyAscii);

// Selezioni on leaving: exactly 13 characters, padded with "*" or cut; cambiato when it was not.
QString CompletaSelezioni(const QString& testo, bool* cambiato = nullptr);

}  // namespace cellarix::velmlart
