#pragma once
// The trade register's test company: deposits 001 (printed definitively up to 31/12/2015, line 120)
// and 002 (never printed), wine and oil categories, bottle formats, wines, two counterparts and a
// month of movements (VELMRTRA/tests/data/azienda.jsonl); the options group causal 050 and print the
// movement's second description; the PDF printer with 22 lines a page, 2 at the top and 2 at the foot.
#include "testing/TempCompany.h"

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmrtra::prova {

class AziendaRegistro : public testing::TempCompany {
public:
    AziendaRegistro();
    void opzioni(const QStringList& righe);
    void configuraStampante(int lunghezza, int alto, int basso);
};

// A reviewed expected file of VELMRTRA/tests/data, line by line. With CELLARIX_AGGIORNA_ATTESI set,
// confronta writes the actual lines there instead, for review.
QStringList atteso(const char* nome);
void aggiornaAtteso(const char* nome, const QStringList& righe);

}  // namespace cellarix::velmrtra::prova
