// The date check of the cellar operations and the excise document returns.
#include "shared/helpers/ControllaData.h"

#include <gtest/gtest.h>

namespace cellarix {
namespace {

TEST(ControllaDataTest, AcceptsRealDatesOnly)
{
    const std::pair<const char*, bool> casi[] = {
        {"15/03/2016", true},  {"29/02/2016", true},  {"31/12/9998", true},  {"32/01/2016", false},
        {"01/13/2016", false}, {"30/02/2016", false}, {"  /01/2016", false}, {"01/  /2016", false},
        {"01/01/16  ", false}, {"01/01/    ", false}, {"ab/01/2016", false}, {"01/01/9999", false},
        {"  /  /    ", false},
    };
    for (const auto& [data, atteso] : casi)
        EXPECT_EQ(ControllaData(QString::fromLatin1(data)), atteso) << data;
}

}  // namespace
}  // namespace cellarix
