#pragma once
// The check every register's scan makes of a movement before it counts, prints or marks it.
#include <QString>

namespace cellarix::rec {
class Record;
}

namespace cellarix::registri {

// True when a register can print the movement (a RecMovmag): its quantity and value finite numbers
// and its registration date a real date. Otherwise an information box titled titolo names the
// movement and what is wrong ("... ha una quantità non valida: il movimento viene scartato.") and
// the answer is false: the print leaves it out of its lines, totals, marks and progressives.
bool MovimentoStampabile(const rec::Record& mov, const QString& titolo);

}  // namespace cellarix::registri
