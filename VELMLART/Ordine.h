#pragma once
// The order strings CampiInStampa and CampiAltriDati: the chosen column boxes as two-digit indexes,
// in the order in which they were last ticked.
#include <QList>
#include <QString>

namespace cellarix::velmlart {

// Removes indice from ordine, and appends it again when the box is ticked: a box moves to the end
// each time it is clicked (or, on AltriDati, left) while ticked.
void AggiornaOrdine(QString& ordine, int indice, bool spuntato);

// The index as two digits: 5 gives "05".
QString DueCifre(int indice);

// Status-panel texts of a column box.
QString SuggerimentoColonna(int indice);                            // on taking the focus
QString SelezioniCorrentiColonna(int indice, const QString& ordine);  // after a click

// Every two-character pair of the order string, as numbers, in order (a pair that is not a number
// counts 0, as a pair is read by its leading digits).
QList<int> Coppie(const QString& ordine);

}  // namespace cellarix::velmlart
