#pragma once
// The check of a date typed as GG/MM/AAAA by the cellar operations and the excise document returns.
#include <QString>

namespace cellarix {

// False when the day (characters 1-2) is empty or above 31, the month (4-5) empty or above 12, the
// year (7-10) empty or shorter than 4 characters once trimmed, the text is no date (day first), or
// it is 01/01/9999; true otherwise. Shows nothing.
bool ControllaData(const QString& data);

}  // namespace cellarix
