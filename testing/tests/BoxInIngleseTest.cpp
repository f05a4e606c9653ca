#include "testing/Programma.h"

#include <gtest/gtest.h>

namespace cellarix::testing {
namespace {

TEST(BoxInInglese, OnlyTheEnglishOfABoxThatTheUserReads)
{
    const struct {
        const char* riga;
        bool inglese;
    } casi[] = {
        {"BOX\tVuoti\texclamation\tOK\tImpossibile aprire l'archivio. Could not update; currently locked. (errore 3218).", true},
        {"BOX\tVuoti\tnone\tOK\tIl file /tmp/a non può essere letto: Invalid argument.", true},
        {"BOX\tVuoti\tnone\tOK\tItem not found in this collection.", true},
        {"BOX\tVuoti\tnone\tOK\tdisk I/O error", true},
        {"BOX\tVuoti\tnone\tOK\tPrima riga\\nPermission denied", true},
        {"BOX\terror\tcritical\tOK\tImpossibile proseguire.", true},
        // Italian words that begin like the English ones, or the English in another case, are no match.
        {"BOX\tERRORE\tcritical\tOK\tSi è verificato l'errore 3049. Dati invalidi, bloccato da un utente.", false},
        {"BOX\tVuoti\tnone\tOK\tERROR in maiuscolo, could in minuscolo", false},
        // Only boxes: the driver's own lines and the other lines are not the user's.
        {"ERROR\t(start-up)\tno answer was queued for the question \"x\" (YesNo)", false},
        {"SAVE\tSalva\t/tmp\terror.txt\ttxt\t", false},
        {"BEEP", false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.riga);
        const QString riga = QString::fromUtf8(c.riga);
        EXPECT_EQ(BoxInInglese({riga}), c.inglese ? QStringList{riga} : QStringList{});
    }
}

}  // namespace
}  // namespace cellarix::testing
