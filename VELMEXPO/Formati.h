#pragma once
// The number texts of the export layouts: Italian decimal comma, no thousands separator.
#include <QString>

#include <cstdint>

namespace cellarix::velmexpo {

// The general conversion: whole numbers without comma, trailing decimal zeros dropped, at most 15
// significant digits, "-" before a negative number ("12,5", "0,25", "-3").
QString TestoDecimale(double valore);
// A decimal text cut (not rounded) to n decimals, without the comma: "12,5" to 2 gives "1250".
QString TagliaDecimali(const QString& testo, int n);
// The value of a text with the decimal comma ("12,5"); a point is taken as a decimal point too. A text
// that is no number throws the type-mismatch error (13).
double ValoreVirgola(const QString& testo);
// Right-aligned in width with fill (a longer value keeps its last characters); left-aligned with blanks.
QString Destra(const QString& valore, int larghezza, QChar riempi = QLatin1Char(' '));
QString Sinistra(const QString& valore, int larghezza);
// Destra(valore, larghezza) appended to riga.
void AccodaDestra(QString& riga, const QString& valore, int larghezza, QChar riempi = QLatin1Char(' '));

// Signed, zero-filled amount with a decimal comma and two decimals, exactly nc characters
// ("+000000012,50"); further decimals are dropped.
void Formatta_Campo(QString& Vlc, int16_t nc);
// Rounds to two decimals after cutting to three; a keeps the value cut to three decimals + 0.0001.
double ArrEuro(double& a);
// Blank-filled, right-aligned in nc with a decimal point in place of the first comma.
void Formatta_con_Punto(QString& Vlc, int16_t nc);

// A code as six digits, rounded ("000042").
QString sei(double v);
// A count as the sign-position conversion writes it: a blank before it.
QString conta(int32_t n);

}  // namespace cellarix::velmexpo
