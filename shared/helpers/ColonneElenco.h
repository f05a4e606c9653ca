#pragma once
// What the parametric listings share about their column boxes and field separator: the order strings
// of the chosen columns (two-digit indexes in the order in which the boxes were last ticked), the
// status-panel texts of a box, and the check of the separator field.
#include <QChar>
#include <QList>
#include <QString>

#include <optional>

namespace cellarix {

// Removes indice from ordine, and appends it again when the box is ticked: a box moves to the end
// each time it is clicked (or left) while ticked.
void AggiornaOrdine(QString& ordine, int indice, bool spuntato);

// The index as two digits: 5 gives "05".
QString DueCifre(int indice);

// Status-panel texts of a column box.
QString SuggerimentoColonna(int indice);                            // on taking the focus
QString SelezioniCorrentiColonna(int indice, const QString& ordine);  // after a click

// Every two-character pair of the order string, as numbers, in order (a pair that is not a number
// counts 0, as a pair is read by its leading digits).
QList<int> Coppie(const QString& ordine);

// Sep_Campo on leaving: the text to show (blank becomes "124") and the separator it gives, nothing
// when the number is outside 1-255 (0, or a text that is no number, is no character).
struct EsitoSeparatore {
    QString testo;
    std::optional<QChar> separatore;
};
EsitoSeparatore ControllaSeparatore(const QString& testo);

}  // namespace cellarix
