#pragma once
// The check every register's scan makes of a movement before it counts, prints or marks it.
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace cellarix::rec {
class Record;
}

namespace cellarix::registri {

// The registers write their numbers in digits, 15 significant at most: a magnitude from here on
// would come out in exponent notation, cut by its column, or as "inf" in a column of single
// precision.
inline constexpr double kLimiteNumeri = 1e15;
// True when valore is a finite number below kLimiteNumeri in magnitude.
bool NumeroStampabile(double valore);

// True when a register can print the movement (a RecMovmag): its quantity and value numbers a
// register can write (NumeroStampabile) and its registration date a real date. Otherwise an
// information box titled titolo names the movement and what is wrong ("... ha una quantità non
// valida: il movimento viene scartato.") and the answer is false: the print leaves it out of its
// lines, totals, marks and progressives.
bool MovimentoStampabile(const rec::Record& mov, const QString& titolo);
// What MovimentoStampabile finds wrong with a movement, without the box; empty: nothing.
QString DifettoMovimento(const rec::Record& mov);
// The box of a movement left out: "Il movimento doc. n. ... ha " + difetto + ": il movimento viene
// scartato."
void SegnalaMovimentoScartato(const rec::Record& mov, const QString& difetto, const QString& titolo);

class ListaOrdinata;

// A movement's line of the bottling and tax-stamp registers' sorted list: registration date,
// document date, kind and number, then the rest of key 1 (progressive, article, row, deposit), as
// the stored bytes.
void AccodaChiaveMovimento(ListaOrdinata& lista, const rec::Record& mov);
// Reads again by key 1 the movement of such a line into mov; false when it is not there.
bool RileggiMovimento(qintptr h, QByteArrayView riga, rec::Record& mov);

}  // namespace cellarix::registri
