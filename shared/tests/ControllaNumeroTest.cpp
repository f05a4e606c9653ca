// The number check of the cellar windows.
#include "shared/helpers/ControllaNumero.h"

#include <gtest/gtest.h>

namespace cellarix {
namespace {

TEST(ControllaNumeroTest, RewritesOrRefuses)
{
    struct Caso {
        const char* testo;
        const char* atteso;  // nullptr: refused
    };
    // A bare comma gains zeros: ",5" becomes "0,50" and "12," becomes "12,0". A point turns into a
    // comma in "1.5", yet "0.00" stays. "abc" passes unchanged while "12a" is refused, so a zero
    // error code does not prove that the text is a number.
    const Caso casi[] = {
        {",5", "0,50"},     {"12,", "12,0"},    {"1.5", "1,5"},    {"0,5", "0,5"},   {".82", "0,820"},
        {"9.5", "9,5"},     {"  100  ", "100"}, {"", ""},          {",", "0,00"},    {"-2", "-2"},
        {"+3,5", "+3,5"},   {"5-", "5-"},       {"-,5", "-,5"},    {"abc", "abc"},   {"1.250,5", nullptr},
        {"1,2,3", nullptr}, {"1-2", nullptr},   {"--1", nullptr},  {"1+2", nullptr}, {"+1+", nullptr},
        {"1.2.3", nullptr}, {"12a", nullptr},   {"0.00", "0.00"},  {"1250,5", "1250,5"},
    };
    for (const Caso& c : casi) {
        QString testo = QString::fromLatin1(c.testo);
        // Neither valid result is -1, so a flag left unset would show.
        int16_t errore = -1;
        ControllaNumero(testo, errore);
        EXPECT_EQ(errore, c.atteso ? 0 : 1) << c.testo;
        if (c.atteso) {
            EXPECT_EQ(testo, QString::fromLatin1(c.atteso)) << c.testo;
        }
    }
}

}  // namespace
}  // namespace cellarix
