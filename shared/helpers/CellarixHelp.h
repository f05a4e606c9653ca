#pragma once
#include <QString>

namespace cellarix {

// Opens the suite's help "CELLARIX.HLP" of the program folder at its contents (its HTML or PDF
// counterpart on this desktop; without one the user is told so).
void CellarixHelp();

// The help file CellarixHelp opens.
QString FileGuida();

}  // namespace cellarix
