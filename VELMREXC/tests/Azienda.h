#pragma once
// The excise register's test company (VELMREXC/tests/data/azienda.jsonl): deposits 001 and 002, a
// shipment causal, the return causal 264, two wine categories with their excise rates for Italy,
// San Marino and Germany, and January 2016 of deposit 001: three shipments, the return of the first,
// a transfer; a February shipment and one of deposit 002. The parameter file gives deposit 001 a
// guarantee of 50000, its last line 10 and no definitive print; the PDF printer has 22 lines a page.
#include "testing/TempCompany.h"

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmrexc::prova {

class AziendaAccise : public testing::TempCompany {
public:
    AziendaAccise();
    QString fileParametri() const;
    QStringList parametri() const;
    void scriviParametri(const QStringList& righe);
    void opzioni(const QStringList& righe);
    // Adds records given as JSON lines.
    void aggiungi(const QStringList& righe);
};

QStringList ParametriPredefiniti();

QStringList atteso(const char* nome);
void aggiornaAtteso(const char* nome, const QStringList& righe);

}  // namespace cellarix::velmrexc::prova
