#pragma once
// A small company for the listing's tests: articles and pseudo-articles, their accounting records,
// price lists, goods groups, a supplier, the labels of the free columns and the company name; the
// printer configuration names the PDF printer with 66 lines, 2 at the top and 2 at the foot.
#include "shared/records/Record.h"
#include "testing/TempCompany.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <ostream>

// Readable texts in the failures of the listing's tests.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmlart::prova {

class AziendaProva : public cellarix::testing::TempCompany {
public:
    // popola false: an empty store, for the test to fill.
    explicit AziendaProva(bool popola = true);

    // Writes a record into the company's store (and releases the lock a write leaves).
    void scrivi(int16_t file, const rec::Record& r);

    // An article with the fields tests use most; altri sets the rest.
    rec::Record articolo(const QString& codice, const QString& descrizione, const QString& gruppo = QString(),
                         const QString& sottogruppo = QString(),
                         const std::function<void(rec::Record&)>& altri = {}) const;
    rec::Record conart(const QString& deposito, const QString& codice, double giacenzaIniziale,
                       double carichiFornitore, double scarichiVendita, double valVenduto,
                       const std::function<void(rec::Record&)>& altri = {}) const;

    // The printer configuration (PDF printer; lines per page as given).
    void configuraStampante(int lunghezza = 66, int alto = 2, int basso = 2);

private:
    void popola();
};

// Loads a fixture of VELMLART/tests/data (JSON lines of host records) into the company; a refused
// line fails the test.
void caricaDati(testing::TempCompany& azienda, const char* nome);

}  // namespace cellarix::velmlart::prova
