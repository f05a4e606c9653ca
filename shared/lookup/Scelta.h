#pragma once
// Scelta: the program-wide array of texts whose element 1 carries the answer of a list form (the
// chosen line, or "" when the form was cancelled). Elements 0 to 10; any other index is run-time
// error 9, as for the array it stands for.
#include <QString>

namespace cellarix {

QString& Scelta(int indice);

}  // namespace cellarix
