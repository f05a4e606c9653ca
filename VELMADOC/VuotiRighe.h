#pragma once
// The body rows the add-on writes for empties and deposits, in the host's two body-row formats
// (delivery notes and invoices; documents made from commitments): TAB-separated fixed-width fields,
// a fixed tail and a closing NUL. Also the per-empty summary of line 2 and the premium amounts.
#include <QString>

#include <cstdint>

namespace cellarix::velmadoc {

// The article fields a row carries: for an empty its master record's, for a description row the
// description alone.
struct ArticoloRigaVuoti {
    QString DescrArt;  // 30
    QString UnMis;     // 2, offset 74
    QString CodIva;    // 3, offset 101
    QString Campo7;    // 7, offset 105
};

// What the builders read besides the row's own values.
struct ContestoRigheVuoti {
    int16_t TipoInput = 0;
    int16_t NcarQta = 17;
    int16_t NDecValori = 2;
    bool AddebitoCauzioni = true;
    bool PrezzoUnitarioSuRiga1 = false;  // both options "SI"
    bool TuttiIVuotiSuCorpoDoc = false;
    QString CodIvaXNoAddCauz;
    QString RigaDoc;  // the current row-event text, for the document references of the second format
};

// Delivery notes and invoices (kinds 0-3): 18 fields.
QString Riga_Vuo_DaBolleFatture(const ContestoRigheVuoti& c, const ArticoloRigaVuoti& a, double prezzo,
                                const QString& codice, double quantita, const QString& testo30);
// Documents made from commitments (kinds 4 and 5): 20 fields; spostamento 1 for kind 5.
QString Riga_Vuo_DaBolleDaImpegni(const ContestoRigheVuoti& c, const ArticoloRigaVuoti& a, double prezzo,
                                  const QString& codice, double quantita, const QString& testo30,
                                  int16_t spostamento);

// True when the unit price fits the price field of the rows (16 characters, as many decimals as
// it has); never for a value that is not finite.
bool PrezzoEntraNellaRiga(double prezzo);

// The summary of one empty on line 2: previous balance, taken, returned ("  _____" when none) and
// the balance after the document, 7 characters each, then a blank.
QString RiepilogoVuoto(int32_t inCarico, int32_t presi, int32_t resiTotali);

// A number written with a decimal point made an amount with a decimal comma and two decimals
// (cut, not rounded): "12.5" gives "12,50", ".25" "0,25".
QString Formatta_Vl(const QString& testo);

// A premium summary row's description: the label (20) and the amount right-aligned in 10.
QString RigaImportoPremi(const QString& etichetta, double importo);

}  // namespace cellarix::velmadoc
