#pragma once
// The check of a date typed as GG/MM/AAAA by the cellar operations and the excise document returns.
#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace cellarix {

// False when the day (characters 1-2) is empty or above 31, the month (4-5) empty or above 12, the
// year (7-10) empty or shorter than 4 characters once trimmed, the text is no date (day first), or
// it is 01/01/9999; true otherwise. Shows nothing.
bool ControllaData(const QString& data);

// The date of a text typed whole as GG/MM/AAAA (blanks around it allowed). Nothing for a partial text
// ("1/1/24"), an impossible date (31/02, 29/02 of a common year) or anything that is no date.
std::optional<QDate> DataIntera(QStringView testo);

// The date of a stored GGMMAAAA text: eight digits that make a real date; nothing otherwise.
std::optional<QDate> DataGGMMAAAA(QStringView testo);

}  // namespace cellarix
