#pragma once
// VELMSTAT run as a user would run it: the executable, offscreen, driven by a UI script on a small
// company of its own (VELMSTAT/tests/data/statistiche.jsonl).
#include "testing/Programma.h"
#include "testing/TempCompany.h"

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmstat::prova {

using Esito = testing::EsitoProgramma;

// The test company: the fixture's records, the PDF printer with 66 lines and no margins.
class AziendaStatistiche : public testing::TempCompany {
public:
    AziendaStatistiche();
    QString percorsoAgenti() const;  // the agents' database of the company
    QString file(const QString& nome) const;
};

// Programs the years 2023 and 2024 of the agents' database and an assignment of agent 000012 and
// article VINO1 for each, as the assignments form would.
void ProgrammaAnni(const AziendaStatistiche& azienda);
// The stored assignments, one text each: year, agent, article, the five quantities and the date.
QStringList RigheAgenti(const AziendaStatistiche& azienda);

Esito EseguiVelmstat(const testing::TempCompany& azienda, const QStringList& script);

// A reviewed expected file of VELMSTAT/tests/data, and a written text file, line by line (CR LF and
// trailing blanks dropped).
QStringList Atteso(const QString& nome);
QStringList Scritto(const QString& percorso);

}  // namespace cellarix::velmstat::prova
