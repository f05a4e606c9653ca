#pragma once
// The tax-stamp register's test company (VELMRSTP/tests/data/azienda.jsonl): deposit 001 printed
// definitively up to 31/12/2025 (line 145; the slots of other registers set too), deposit 002 never
// printed; a purchase stamp, two sale stamps, stamped articles (one by the carton of 6, one with a
// purchase stamp, one with an unknown stamp, a bulk wine), their cards, and January 2026 with a
// movement before and after it. The PDF printer with 66 lines a page.
#include "testing/TempCompany.h"

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmrstp::prova {

class AziendaContrassegni : public testing::TempCompany {
public:
    AziendaContrassegni();
    void opzioni(const QStringList& righe);
};

// A reviewed expected file of VELMRSTP/tests/data, line by line. With CELLARIX_AGGIORNA_ATTESI set,
// aggiornaAtteso writes the actual lines there instead, for review.
QStringList atteso(const char* nome);
void aggiornaAtteso(const char* nome, const QStringList& righe);

}  // namespace cellarix::velmrstp::prova
