#pragma once
// The warehouse movement of one empty for one customer, as the empties management and the empties
// statements hand it to the host movement library: the 400-character row and the number texts it
// carries.
#include <QByteArray>
#include <QString>

namespace cellarix::servizivuoti {

// A number in the general format with a point, a blank before it when not negative.
QString TestoConSegno(double valore);

struct DatiMovimentoVuoto {
    QString deposito;
    QString codice;     // article code of the empty
    QString data;       // AAAAMMGG: document and registration date
    QString causale;
    QString numero;     // document number, as given
    QString tipo;       // series letter or program tag; its last character is used, blank when empty
    double quantita = 0;  // its sign goes to the sign field, the row carries the absolute value
    double valore = 0;    // 0 is posted as 1
    QString cliente;
};

// The row; articolo is the empty's ANGART image (descriptions, unit of measure, VAT code).
QByteArray RigaMovimentoVuoto(const DatiMovimentoVuoto& d, const QByteArray& articolo);

}  // namespace cellarix::servizivuoti
