/*
 * Converts between numbers and text by the rules of the Visual Basic runtime, with Italian
 * separators where a user reads or types the number. Val and CDbl parse: both first collect a
 * plain ASCII number and then let from_chars read it, which ignores the locale. Str and its
 * variants go through generalBytes, while Format rounds with roundedDigits and then fills a
 * pattern. CInt and CLng round halves to even and throw std::overflow_error when out of range, as
 * Val does. Nothing is kept between calls.
 */
#include "shared/text/VbText.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>

namespace cellarix::vb {

namespace {

// A carriage return is not among them, so it ends a number in Val.
bool isValBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// ASCII digits only; QChar's own test would let in digits of other scripts, which the casts to
// char would garble.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

[[noreturn]] void overflow()
{
    throw std::overflow_error("Overflow");
}

// "&H" and "&O" numbers: up to 16 bits they are an Integer, up to 32 bits a Long, so "&HFFFF" is -1.
double radixValue(QStringView text, qsizetype i, int radix)
{
    quint64 value = 0;
    bool any = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isValBlank(c)) continue;
        int digit = -1;
        if (isDigit(c))
            digit = c.unicode() - '0';
        else if (radix == 16 && c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'))
            digit = c.toUpper().unicode() - 'A' + 10;
        // A digit too high for the radix ends the number like any other character: "&O18" gives 1.
        if (digit < 0 || digit >= radix) break;
        value = value * radix + digit;
        // Checked after each digit, so value is at most 32 bits before the next multiplication and
        // cannot wrap in 64.
        if (value > 0xFFFFFFFFull) overflow();
        any = true;
    }
    if (!any) return 0;
    // "&H8000" is 32768 and becomes -32768, while "&H10000" needs more than 16 bits and stays
    // 65536.
    if (value <= 0xFFFF) return double(int16_t(uint16_t(value)));
    return double(int32_t(uint32_t(value)));
}

}  // namespace

// Takes the longest number at the start of the text and ignores what follows, with blanks allowed
// even between digits: " 1 2.5 kg" gives 12.5. Text without a number gives 0. Too large a value
// throws; ValOZero is for callers that cannot have that.
double Val(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && isValBlank(text[i])) ++i;
    };
    skipBlanks();
    if (i + 1 < n && text[i] == QLatin1Char('&')) {
        const QChar kind = text[i + 1].toUpper();
        if (kind == QLatin1Char('H')) return radixValue(text, i + 2, 16);
        if (kind == QLatin1Char('O')) return radixValue(text, i + 2, 8);
        // An ampersand followed by another letter is no number.
        return 0;
    }

    std::string number;
    // A plus sign is skipped and not copied, because from_chars refuses it in front of a number.
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-')) number += '-';
        ++i;
    }
    bool digits = false;
    auto takeDigits = [&] {
        // Blanks are skipped before the first digit and after each one, so i always stops at a
        // character that matters.
        for (skipBlanks(); i < n && isDigit(text[i]); ++i, skipBlanks()) {
            number += char(text[i].unicode());
            digits = true;
        }
    };
    takeDigits();
    // Only the first point is taken, so "1.2.3" gives 1.2.
    if (i < n && text[i] == QLatin1Char('.')) {
        number += '.';
        ++i;
        takeDigits();
    }
    // A sign or a point alone is no number, and from_chars would fail on it.
    if (!digits) return 0;

    // An exponent counts only when a digit follows its letter (and sign).
    if (i < n && QStringLiteral("EeDd").contains(text[i])) {
        // Looks ahead with its own index and text, so an unfinished exponent leaves the number as
        // it was: "12 east" gives 12. The letter is always stored as e, which makes "1D3" read as
        // 1000.
        qsizetype j = i + 1;
        std::string exponent = "e";
        while (j < n && isValBlank(text[j])) ++j;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            exponent += char(text[j++].unicode());
        bool expDigits = false;
        for (; j < n; ++j) {
            if (isValBlank(text[j])) continue;
            if (!isDigit(text[j])) break;
            exponent += char(text[j].unicode());
            expDigits = true;
        }
        if (expDigits) number += exponent;
    }

    double value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Too small a magnitude is 0; too large one is the runtime's overflow.
        if (number.find("e-") != std::string::npos) return 0;
        overflow();
    }
    return value;
}

double ValOZero(QStringView text)
{
    try {
        return Val(text);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

// Unlike Val, the whole text must be a number, with "." for thousands and "," for decimals;
// otherwise there is no value. "1.234,5-" gives -1234.5. Exponents are refused.
std::optional<double> CDbl(QStringView text)
{
    QStringView t = text.trimmed();
    bool negativo = false;
    // One sign is taken, in front or else at the end. A second one, as in "-5-", stays in the text
    // and is refused by the loop.
    if (!t.isEmpty() && (t.front() == QLatin1Char('+') || t.front() == QLatin1Char('-'))) {
        negativo = t.front() == QLatin1Char('-');
        t = t.mid(1).trimmed();
    } else if (!t.isEmpty() && (t.back() == QLatin1Char('+') || t.back() == QLatin1Char('-'))) {
        negativo = t.back() == QLatin1Char('-');
        t = t.chopped(1).trimmed();
    }
    std::string number;
    bool digits = false, comma = false;
    // After the comma neither a point nor another comma is accepted, so "1,234.5" has no value,
    // while "1.2.3" reads as 123.
    for (const QChar c : t) {
        if (isDigit(c)) {
            number += char(c.unicode());
            digits = true;
        } else if (c == QLatin1Char('.') && !comma) {
            continue;  // thousands separator, wherever it stands in the whole part
        } else if (c == QLatin1Char(',') && !comma) {
            number += '.';
            comma = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)ptr;
    // A value out of the range of a double gives no value here, where Val would throw or return 0.
    if (ec != std::errc()) return std::nullopt;
    return negativo ? -value : value;
}

namespace {

// The general conversion: significant digits as given, exponent form beyond them (C's %G writes the
// exponent as the runtime does, sign and at least two digits), no zero before the decimal point.
// to_chars gives what printf gives, without its locale and stream machinery.
// The text in testo; returns its length.
qsizetype generalBytes(double value, int significant, char (&testo)[32])
{
    // Catches negative zero too, which would otherwise come out with a minus sign.
    if (value == 0) {
        testo[0] = ' ';
        testo[1] = '0';
        return 2;
    }
    char buf[64];
    char* p = buf + 1;  // room for the leading blank
    // A whole number of no more digits than shown is its digits, without the general conversion
    // (a balance or a count printed on every line).
    static constexpr double kLimiti[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                         1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
    // The bound of 15 digits keeps the cast to long long within range, and NaN and infinity fail
    // the comparison. 1500 takes this way; 1e15 has 16 digits and comes out as 1E+15 by the other.
    const bool intero = significant >= 0 && significant < int(std::size(kLimiti)) &&
                        std::fabs(value) < kLimiti[significant] && value == std::trunc(value);
    const char* end = intero ? std::to_chars(p, buf + sizeof buf, static_cast<long long>(value)).ptr
                             : std::to_chars(p, buf + sizeof buf, value, std::chars_format::general, significant).ptr;
    for (char* c = p; c != end; ++c)
        if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');  // "E+20", "INF", "NAN" as %G writes them
    if (p[0] == '0' && p[1] == '.') {
        // Drops the zero by starting one character later: "0.5" becomes ".5". For a negative
        // number the minus sign is first copied over the zero.
        ++p;
    } else if (p[0] == '-' && p[1] == '0' && p[2] == '.') {
        p[1] = '-';
        ++p;
    }
    // The blank stands where a minus sign would. There is always room, as p starts at the second
    // byte of buf.
    if (*p != '-') *--p = ' ';
    const qsizetype n = std::min<qsizetype>(end - p, sizeof testo);
    std::copy_n(p, n, testo);
    return n;
}

QString generalText(double value, int significant)
{
    char testo[32];
    return QString::fromLatin1(testo, generalBytes(value, significant, testo));
}

}  // namespace

// 0.1 gives " .1" and -0.5 gives "-.5": a blank in place of the plus sign, no zero before the
// point.
QString Str(double value)
{
    return generalText(value, 15);
}

// Turns Str into the form that users read: -0.5 goes from "-.5" to "-,5" and then to "-0,5". An
// exponent stays as Str wrote it.
QString TestoRegionale(double value)
{
    QString t = Str(value).trimmed();
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    if (t.startsWith(QLatin1Char(',')))
        t.prepend(QLatin1Char('0'));
    else if (t.startsWith(QLatin1String("-,")))
        t.insert(1, QLatin1Char('0'));
    return t;
}

// As Str, but into the caller's buffer without building a QString. No NUL is added, so the
// returned length must be used.
qsizetype StrBytes(double value, char (&testo)[32])
{
    return generalBytes(value, 15, testo);
}

// Seven digits hide the noise of widening a float: 0.1f is 0.100000001490116 as a double, yet
// gives " .1".
QString StrSingle(float value)
{
    return generalText(value, 7);
}

// ---- Format ----

namespace {

using Cifre = QVarLengthArray<char, 64>;

// |value| rounded half up to `decimals` places on its 15-digit decimal form (so 1.005 gives 1.01,
// as the runtime does): integer digits without leading zeros, and exactly `decimals` fraction digits.
void roundedDigits(double magnitude, int decimals, Cifre& integer, Cifre& fraction)
{
    char buf[64];
    // Precision 14 gives one digit, a point and 14 more, which is why the digits are copied from
    // buf[0] and from buf[2] on.
    const char* end = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14).ptr;
    const char* e = std::find(static_cast<const char*>(buf), end, 'e');
    char digits[15];  // 15 significant digits
    digits[0] = buf[0];
    std::copy(buf + 2, buf + 16, digits + 1);
    const bool negativeExponent = e[1] == '-';
    int exponent = 0;
    // Starts after the sign, since from_chars does not accept a "+" there.
    std::from_chars(e + 2, end, exponent);
    if (negativeExponent) exponent = -exponent;
    // 1234.5 has exponent 3 and so 4 integer digits. 0.05 has exponent -2, which gives -1: one
    // zero goes before its digits in the fraction.
    const int point = exponent + 1;  // integer digits in `digits`

    Cifre all;  // integer digits followed by fraction digits
    int intCount;
    if (point <= 0) {
        for (int k = point; k < 0; ++k) all.append('0');
        all.append(digits, 15);
        intCount = 0;
    } else {
        all.append(digits, 15);
        for (int k = 15; k < point; ++k) all.append('0');
        intCount = point;
    }
    const qsizetype keep = intCount + decimals;
    if (all.size() > keep) {
        // Looks at the first dropped digit only, which makes a half go up: 0.5 without decimals
        // gives 1.
        const bool up = all[keep] >= '5';
        all.resize(keep);
        if (up) {
            // Carries through the nines. 9.996 to two places keeps 999 and rounds up to 000; no
            // digit is left to raise, so a 1 goes in front and the integer part grows to two
            // digits, giving 10.00.
            qsizetype k = all.size() - 1;
            for (; k >= 0 && all[k] == '9'; --k) all[k] = '0';
            if (k >= 0) {
                ++all[k];
            } else {
                all.insert(all.cbegin(), '1');
                ++intCount;
            }
        }
    } else {
        while (all.size() < keep) all.append('0');
    }
    // A value below 1 thus has an empty integer part, which Format relies on to recognise zero.
    qsizetype lead = 0;
    while (lead < intCount && all[lead] == '0') ++lead;
    integer.clear();
    integer.append(all.constData() + lead, intCount - lead);
    fraction.clear();
    fraction.append(all.constData() + intCount, all.size() - intCount);
}

// One element of a pattern. The text is a view into the pattern, so tokens must not outlive it.
struct Token {
    enum Kind { Required, Optional, Point, Comma, Literal } kind;
    QStringView text;
    bool isDigit() const { return kind == Required || kind == Optional; }
};
using Tokens = QVarLengthArray<Token, 32>;

// Splits a pattern into places, the decimal point, grouping commas and literal text. After the
// first point, further points and commas are literals.
void tokenize(QStringView pattern, Tokens& tokens)
{
    bool point = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"')) {
            qsizetype close = pattern.indexOf(QLatin1Char('"'), i + 1);
            // A quote that is never closed takes in the rest of the pattern.
            if (close < 0) close = pattern.size();
            tokens.append({Token::Literal, pattern.mid(i + 1, close - i - 1)});
            i = close;
        } else if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            ++i;
            tokens.append({Token::Literal, pattern.mid(i, 1)});
        } else if (c == QLatin1Char('0')) {
            tokens.append({Token::Required, {}});
        } else if (c == QLatin1Char('#')) {
            tokens.append({Token::Optional, {}});
        } else if (c == QLatin1Char('.') && !point) {
            tokens.append({Token::Point, {}});
            point = true;
        } else if (c == QLatin1Char(',') && !point) {
            tokens.append({Token::Comma, {}});
        } else {
            tokens.append({Token::Literal, pattern.mid(i, 1)});
        }
    }
}

}  // namespace

namespace {

// The places of a plain number pattern ("#" places, then "0" places, then an optional "." and "0"
// places), the shape listings use for their number columns; false for any other pattern.
bool plainPattern(QStringView pattern, int& minInt, int& decimals, bool& point)
{
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    while (i < n && pattern[i] == u'#') ++i;
    const qsizetype zeros = i;
    while (i < n && pattern[i] == u'0') ++i;
    minInt = int(i - zeros);
    point = i < n && pattern[i] == u'.';
    if (point) ++i;
    const qsizetype fraction = i;
    while (i < n && pattern[i] == u'0') ++i;
    decimals = int(i - fraction);
    // "##0.00" gives minInt 1 and decimals 2. The results are written even when the answer is
    // false, so they count only after a true one.
    return i == n;
}

}  // namespace

QString Format(double value, QStringView pattern)
{
    // Infinity and NaN have no digits or exponent for roundedDigits to find.
    if (!std::isfinite(value)) return Str(value).trimmed();
    // A plain number pattern shows every digit in order: no tokens to walk.
    int zeros = 0, decimals = 0;
    bool point = false;
    if (plainPattern(pattern, zeros, decimals, point)) {
        Cifre integer, fraction;
        roundedDigits(std::fabs(value), decimals, integer, fraction);
        // Lets -0.004 with "0.00" appear as "0,00" and not "-0,00".
        const bool zero =
            integer.isEmpty() && std::all_of(fraction.begin(), fraction.end(), [](char c) { return c == '0'; });
        char16_t out[64 + 2 * 32];
        qsizetype k = 0;
        const qsizetype room = qsizetype(sizeof out / sizeof out[0]);
        // The 2 is for the sign and the comma. A number too long for the buffer, such as 1e300,
        // falls through to the token path, whose arrays can grow.
        if (2 + zeros + integer.size() + fraction.size() <= room) {
            if (value < 0 && !zero) out[k++] = u'-';
            for (qsizetype z = integer.size(); z < zeros; ++z) out[k++] = u'0';
            for (const char d : integer) out[k++] = char16_t(d);
            if (point) {
                out[k++] = u',';
                for (const char d : fraction) out[k++] = char16_t(d);
            }
            return QString(reinterpret_cast<const QChar*>(out), k);
        }
    }
    Tokens tokens;
    tokenize(pattern, tokens);
    // Without a point this stays at the end, so all tokens belong to the integer part and the
    // loops over the fraction do nothing.
    qsizetype pointAt = tokens.size();
    for (qsizetype k = 0; k < tokens.size(); ++k)
        if (tokens[k].kind == Token::Point) pointAt = k;

    bool grouping = false;
    int intPlaces = 0, minInt = 0;
    for (qsizetype k = 0; k < pointAt; ++k) {
        // One comma anywhere before the point turns on grouping for the whole integer part.
        if (tokens[k].kind == Token::Comma) grouping = true;
        if (tokens[k].isDigit()) {
            ++intPlaces;
            // every place from the first "0" on is shown
            if (minInt > 0 || tokens[k].kind == Token::Required) ++minInt;
        }
    }
    QVarLengthArray<bool, 32> fracRequired;
    for (qsizetype k = pointAt + 1; k < tokens.size(); ++k)
        if (tokens[k].isDigit()) fracRequired.append(tokens[k].kind == Token::Required);

    Cifre integer, fraction;
    roundedDigits(std::fabs(value), int(fracRequired.size()), integer, fraction);
    const bool zero = integer.isEmpty() && std::all_of(fraction.begin(), fraction.end(), [](char c) { return c == '0'; });
    // A value that rounds to zero is shown without a sign.
    const bool negative = value < 0 && !zero;

    Cifre digits;
    // Zeros are added before the separators go in, so 5 with "0,000" gives "0.005".
    for (qsizetype k = integer.size(); k < minInt; ++k) digits.append('0');
    digits.append(integer.constData(), integer.size());
    if (grouping)
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, '.');

    // Integer part from the right: a place takes one digit (with the separator before it), the
    // leftmost place takes all that are left. Built backwards, then turned.
    QVarLengthArray<char16_t, 64> reversed;
    const auto prependText = [&](QStringView t) {
        for (qsizetype j = t.size() - 1; j >= 0; --j) reversed.append(t[j].unicode());
    };
    // Moves the digits from the given position to the end into the result and removes them, so the
    // next place finds its own digit last.
    const auto prependDigits = [&](qsizetype from) {
        for (qsizetype j = digits.size() - 1; j >= from; --j) reversed.append(char16_t(digits[j]));
        digits.resize(from);
    };
    int seen = 0;
    for (qsizetype k = pointAt - 1; k >= 0; --k) {
        const Token& t = tokens[k];
        if (t.kind == Token::Literal) {
            prependText(t.text);
        } else if (t.isDigit()) {
            if (++seen == intPlaces) {
                prependDigits(0);
            } else if (!digits.isEmpty()) {
                // With "1.234" and "#,##0", the place that takes the 2 also takes the point before
                // it, and the leftmost place gets the 1. A place with no digits left shows
                // nothing.
                qsizetype take = 1;
                while (take < digits.size() && digits[digits.size() - take - 1] == '.') ++take;
                prependDigits(digits.size() - take);
            }
        }
    }

    QVarLengthArray<char16_t, 64> out;
    // The sign goes before any literal text at the start of the pattern.
    if (negative) out.append(u'-');
    for (qsizetype j = reversed.size() - 1; j >= 0; --j) out.append(reversed[j]);
    for (const char d : digits) out.append(char16_t(d));  // a pattern without integer places still shows them

    if (pointAt < tokens.size()) {
        // Drops zeros at the end as far as the places are "#": 1.5 with "0.0##" has the fraction
        // 500 and shows "1,5". The comma stays even if no digit follows it, so 5 with "0.##" gives
        // "5,".
        qsizetype shown = fraction.size();
        while (shown > 0 && !fracRequired[shown - 1] && fraction[shown - 1] == '0') --shown;
        out.append(u',');
        qsizetype place = 0;
        for (qsizetype k = pointAt + 1; k < tokens.size(); ++k) {
            const Token& t = tokens[k];
            if (t.kind == Token::Literal)
                for (const QChar c : t.text) out.append(c.unicode());
            else if (t.isDigit() && place++ < shown)
                out.append(char16_t(fraction[place - 1]));
        }
    }
    return QString(reinterpret_cast<const QChar*>(out.constData()), out.size());
}

// ---- conversions ----

namespace {

// 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Format differs here: it rounds 2.5 up to 3.
double roundHalfEven(double value)
{
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0)) return floor + 1;
    return floor;
}

}  // namespace

int16_t CInt(double value)
{
    const double r = roundHalfEven(value);
    // Tested after rounding, so 32767.4 fits and 32767.5 does not. The negated form also catches
    // NaN, for which both comparisons are false.
    if (!(r >= -32768.0 && r <= 32767.0)) overflow();
    return int16_t(r);
}

int32_t CLng(double value)
{
    const double r = roundHalfEven(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) overflow();
    return int32_t(r);
}

// Goes down for negative numbers, -2.5 to -3, where Fix drops the fraction and gives -2.
double Int(double value)
{
    return std::floor(value);
}

double Fix(double value)
{
    return std::trunc(value);
}

// The result is always exactly width characters, cut on the right or filled with blanks; a width
// of zero or less gives an empty text.
QString padCut(QStringView text, int width)
{
    if (width <= 0) return {};
    return text.left(width).toString().leftJustified(width, QLatin1Char(' '));
}

}  // namespace cellarix::vb
