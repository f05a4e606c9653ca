#include "VELMLART/Opzioni.h"

#include "VELMLART/Stato.h"
#include "shared/codec/Cp1252.h"
#include "shared/text/VbText.h"

#include <stdexcept>

namespace cellarix::velmlart {

namespace {

// The value a field's text begins with; a number too large for the runtime counts as out of range.
double valore(const QString& testo)
{
    try {
        return vb::Val(testo);
    } catch (const std::overflow_error&) {
        return 1e300;
    }
}

}  // namespace

EsitoDecimali ControllaDecimali(const QString& testo)
{
    EsitoDecimali e{testo, true};
    const double v = valore(testo);
    if (v == 0)
        e.testo = QStringLiteral("0");
    e.ammesso = v >= 0 && v <= 5;
    return e;
}

int16_t FiltroTastiDecimali(int16_t& keyAscii)
{
    if (keyAscii == 46)
        keyAscii = 44;
    const bool passa = (keyAscii >= 48 && keyAscii <= 57) || keyAscii == 44 || keyAscii == 45 || keyAscii == 8;
    if (!passa)
        keyAscii = 0;
    return keyAscii;
}

QString CompletaSelezioni(const QString& testo, bool* cambiato)
{
    const bool diverso = testo.size() != 13;
    if (cambiato)
        *cambiato = diverso;
    return diverso ? (testo + kAsterischi).left(13) : testo;
}

}  // namespace cellarix::velmlart
