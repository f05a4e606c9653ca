// The date check of the cellar operations and the excise document returns.
#include "shared/helpers/ControllaData.h"

#include <gtest/gtest.h>

namespace cellarix {
namespace {

TEST(ControllaDataTest, AcceptsRealDatesOnly)
{
    // Blanks in place of day, month or year are refused, and the years end at 9998.
    const std::pair<const char*, bool> casi[] = {
        {"15/03/2016", true},  {"29/02/2016", true},  {"31/12/9998", true},  {"32/01/2016", false},
        {"01/13/2016", false}, {"30/02/2016", false}, {"  /01/2016", false}, {"01/  /2016", false},
        {"01/01/16  ", false}, {"01/01/    ", false}, {"ab/01/2016", false}, {"01/01/9999", false},
        {"  /  /    ", false},
    };
    for (const auto& [data, atteso] : casi)
        EXPECT_EQ(ControllaData(QString::fromLatin1(data)), atteso) << data;
}

TEST(ControllaDataTest, WholeDatesOnly)
{
    // Both functions return an optional; value_or turns an empty one into an invalid QDate, which
    // stands for refusal in these tables. Blanks around the text are allowed here, but the year
    // needs four digits and the separator must be a slash.
    const std::pair<const char*, QDate> intere[] = {
        {"15/03/2016", QDate(2016, 3, 15)}, {" 29/02/2016 ", QDate(2016, 2, 29)}, {"29/02/2015", QDate()},
        {"31/02/2016", QDate()}, {"1/1/24", QDate()}, {"01/01/24", QDate()}, {"ab/01/2016", QDate()},
        {"00/00/0000", QDate()}, {"", QDate()}, {"15-03-2016", QDate()},
    };
    for (const auto& [testo, attesa] : intere)
        EXPECT_EQ(DataIntera(QString::fromLatin1(testo)).value_or(QDate()), attesa) << testo;
    // Stored dates are exactly eight digits, day first. Unlike above, a trailing blank is refused,
    // and so is a day without its leading zero.
    const std::pair<const char*, QDate> memorizzate[] = {
        {"15032016", QDate(2016, 3, 15)}, {"29022015", QDate()}, {"31042016", QDate()}, {"1032016", QDate()},
        {"1503201", QDate()}, {"15032016 ", QDate()}, {"aa032016", QDate()}, {"00000000", QDate()},
    };
    for (const auto& [testo, attesa] : memorizzate)
        EXPECT_EQ(DataGGMMAAAA(QString::fromLatin1(testo)).value_or(QDate()), attesa) << testo;
}

}  // namespace
}  // namespace cellarix
