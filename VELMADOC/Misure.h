#pragma once
// The measure lines of a row of input type 3 or 4 (pieces, base, height and depth) and the
// description rows the add-on writes under the article row: the measure rows, the cellar-operation
// rows, and the body-row text both are written in.
#include <QString>

#include <array>
#include <cstdint>

namespace cellarix::velmadoc {

struct LineaMisura {
    QString pezzi, base, altezza, profond;
};
using Misure = std::array<LineaMisura, 8>;

// The row's total: the sum of pieces × base × height (× depth for input type 4) of the lines whose
// factors are all non-zero, divided by 10,000 and rounded half up to two decimals.
double TotaleMisure(const Misure& righe, int16_t TipoInput);

// The description of a measure line, 30 characters ("Qta", pieces, "=", base, "x", height and "x"
// depth when there is one, each in 6); empty when its base or height reads 0.
QString TestoMisura(const LineaMisura& riga);

// The body row of a description row (kinds 0-3 layout): the row code ("-C" or "-D"), the text as
// description and descrizione2 as second description line, the other fields blank or fixed.
QString RigaCorpoDescrizione(const QString& codice, const QString& testo, const QString& descrizione2);

// The cellar fields of a confirmed operation: ten fields and five calculation parameters.
struct DatiCantina {
    std::array<QString, 10> dati;
    std::array<QString, 5> parametri;
};
// The text of candidate row k (0-13) of an operation; empty when that row is not written.
QString TestoRigaCantina(const DatiCantina& d, int k);
// The row key of row k: "R", the row's digit or letter, the article code in 13, blanks to 30.
QString ChiaveRigaCantina(int k, const QString& codiceArticolo);

// The must table: "VE___VDR.TXT" beside the empties database (whose path ends in the company code
// and "VUO.MDB").
QString PercorsoTabellaMosti(const QString& PercorsoDbVuoti);
// Reads the section of the must densities into tabella from entry 0 (at most 201 lines); a missing
// file or section leaves tabella as it was.
void LeggiTabellaMosti(const QString& percorso, std::array<QString, 201>& tabella);
// The line of the highest degree not above grado (the first when grado is below it); -1 when the
// table is empty or grado is above its last line.
int CercaMosto(const std::array<QString, 201>& tabella, double grado);

// The tare from a percentage of the quantity, cut down to two decimals; "0" when either reads 0,
// "" when the check refuses its text.
QString CalcolaTara(const QString& quantita, const QString& percentuale);

// A number written into a field: its plain form (decimal point, nothing before the point below 1)
// through the numeric check, which gives it the decimal comma.
QString ScriviNumero(double valore);

}  // namespace cellarix::velmadoc
