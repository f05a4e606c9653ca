#pragma once
// Number and text conversions with the semantics of the runtime the suite was written for, so that
// values read from profiles and records and texts written to listings come out the same.
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace cellarix::vb {

// Value of the leading number of a text: blanks and tabs before it skipped, blanks inside it ignored,
// "." as decimal point, sign, exponent E or D, &H / &O prefixes; stops at the first character that
// cannot continue the number; 0 when there is none. A number too large for a double throws
// std::overflow_error, as the runtime raises its overflow error.
double Val(QStringView text);
// Val for texts of users, profiles and records, where a number too large counts as none (0).
double ValOZero(QStringView text);

// A text read as a number with the Italian regional settings, as the runtime's CDbl reads it: blanks at
// either end, a sign first or last, digits with "." as thousands separator, "," as decimal comma.
// Empty when the runtime would refuse the text (type mismatch), or the number is too large.
std::optional<double> CDbl(QStringView text);

// General number to text: a leading blank for numbers >= 0, "-" otherwise, "." as decimal point,
// at most 15 significant digits, exponent form "1E+20" for very large or small magnitudes.
QString Str(double value);
// A number as the regional conversion writes it: Str's digits with the decimal comma and a zero
// before a bare one ("0,5", "12", "-3,25").
QString TestoRegionale(double value);
// Str's text as bytes written to testo, without a string of its own; returns its length.
qsizetype StrBytes(double value, char (&testo)[32]);
// The same for single-precision values: at most 7 significant digits.
QString StrSingle(float value);

// Pattern formatting with "0", "#", "." (decimal point), "," (thousands grouping) and literal text;
// the output always uses the Italian decimal comma and "." as thousands separator.
QString Format(double value, QStringView pattern);

// Conversions that round half to even and throw std::overflow_error when out of range.
int16_t CInt(double value);
int32_t CLng(double value);

// Int rounds down, Fix toward zero.
double Int(double value);
double Fix(double value);

// text left-aligned in exactly width characters: cut, or padded with blanks.
QString padCut(QStringView text, int width);

}  // namespace cellarix::vb
