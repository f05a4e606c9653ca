#pragma once
// The bottling register's test company (VELMRBOT/tests/data/azienda.jsonl): deposit 001, whose
// bottling register was printed definitively up to 31/12/2015 (line 40) beside the slots of two
// other registers, and deposit 002, never printed; bottle formats of 0.75, 1.5, 5 and 100 litres;
// wines of those formats, a bulk wine and January 2016 of bottling movements (a reversal, a loss, a
// comment row, bulk-wine unloads, one before the period, one already registered, one after). The
// PDF printer has 22 lines a page, 2 at the top and 2 at the foot.
// formati.jsonl adds six formats (ten columns in all) and a movement of the 20-litre one.
#include "testing/TempCompany.h"

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmrbot::prova {

class AziendaImbottigliamento : public testing::TempCompany {
public:
    // Without the lines that hold any of togli.
    explicit AziendaImbottigliamento(const QStringList& togli = {});
    bool aggiungi(const char* file);
    void opzioni(const QStringList& righe);
};

QByteArray datiProva(const char* nome);

// A reviewed expected file of VELMRBOT/tests/data, line by line. With CELLARIX_AGGIORNA_ATTESI set,
// aggiornaAtteso writes the actual lines there instead, for review.
QStringList atteso(const char* nome);
void aggiornaAtteso(const char* nome, const QStringList& righe);

}  // namespace cellarix::velmrbot::prova
