#include "shared/text/VbText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace cellarix::vb {

namespace {

bool isValBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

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
        if (digit < 0 || digit >= radix) break;
        value = value * radix + digit;
        if (value > 0xFFFFFFFFull) overflow();
        any = true;
    }
    if (!any) return 0;
    if (value <= 0xFFFF) return double(int16_t(uint16_t(value)));
    return double(int32_t(uint32_t(value)));
}

}  // namespace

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
        return 0;
    }

    std::string number;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-')) number += '-';
        ++i;
    }
    bool digits = false;
    auto takeDigits = [&] {
        for (skipBlanks(); i < n && isDigit(text[i]); ++i, skipBlanks()) {
            number += char(text[i].unicode());
            digits = true;
        }
    };
    takeDigits();
    if (i < n && text[i] == QLatin1Char('.')) {
        number += '.';
        ++i;
        takeDigits();
    }
    if (!digits) return 0;

    // An exponent counts only when a digit follows its letter (and sign).
    if (i < n && QStringLiteral("EeDd").contains(text[i])) {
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

namespace {

// The general conversion: significant digits as given, exponent form beyond them (C's %G writes the
// exponent as the runtime does, sign and at least two digits), no zero before the decimal point.
QString generalText(double value, int significant)
{
    if (value == 0) return QStringLiteral(" 0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", significant, value);
    QString text = QString::fromLatin1(buf);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    if (!text.startsWith(QLatin1Char('-'))) text.prepend(QLatin1Char(' '));
    return text;
}

}  // namespace

QString Str(double value)
{
    return generalText(value, 15);
}

QString StrSingle(float value)
{
    return generalText(value, 7);
}

// ---- Format ----

namespace {

// |value| rounded half up to `decimals` places on its 15-digit decimal form (so 1.005 gives 1.01,
// as the runtime does): integer digits without leading zeros, and exactly `decimals` fraction digits.
void roundedDigits(double magnitude, int decimals, QString& integer, QString& fraction)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", magnitude);
    const QString text = QString::fromLatin1(buf);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    const QString digits = text.left(1) + text.mid(2, e - 2);  // 15 significant digits
    const int exponent = text.mid(e + 1).toInt();
    const int point = exponent + 1;  // integer digits in `digits`

    QString all;  // integer digits followed by fraction digits
    int intCount;
    if (point <= 0) {
        all = QString(-point, QLatin1Char('0')) + digits;
        intCount = 0;
    } else if (point >= digits.size()) {
        all = digits + QString(point - digits.size(), QLatin1Char('0'));
        intCount = point;
    } else {
        all = digits;
        intCount = point;
    }
    const qsizetype keep = intCount + decimals;
    if (all.size() > keep) {
        const bool up = all[keep] >= QLatin1Char('5');
        all.truncate(keep);
        if (up) {
            qsizetype k = all.size() - 1;
            for (; k >= 0 && all[k] == QLatin1Char('9'); --k) all[k] = QLatin1Char('0');
            if (k >= 0)
                all[k] = QChar(all[k].unicode() + 1);
            else {
                all.prepend(QLatin1Char('1'));
                ++intCount;
            }
        }
    } else {
        all += QString(keep - all.size(), QLatin1Char('0'));
    }
    integer = all.left(intCount);
    fraction = all.mid(intCount);
    qsizetype lead = 0;
    while (lead < integer.size() && integer[lead] == QLatin1Char('0')) ++lead;
    integer.remove(0, lead);
}

struct Token {
    enum Kind { Required, Optional, Point, Comma, Literal } kind;
    QString text;
    bool isDigit() const { return kind == Required || kind == Optional; }
};

std::vector<Token> tokenize(QStringView pattern)
{
    std::vector<Token> tokens;
    bool point = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"')) {
            qsizetype close = pattern.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0) close = pattern.size();
            tokens.push_back({Token::Literal, pattern.mid(i + 1, close - i - 1).toString()});
            i = close;
        } else if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            tokens.push_back({Token::Literal, QString(pattern[++i])});
        } else if (c == QLatin1Char('0')) {
            tokens.push_back({Token::Required, {}});
        } else if (c == QLatin1Char('#')) {
            tokens.push_back({Token::Optional, {}});
        } else if (c == QLatin1Char('.') && !point) {
            tokens.push_back({Token::Point, {}});
            point = true;
        } else if (c == QLatin1Char(',') && !point) {
            tokens.push_back({Token::Comma, {}});
        } else {
            tokens.push_back({Token::Literal, QString(c)});
        }
    }
    return tokens;
}

}  // namespace

QString Format(double value, QStringView pattern)
{
    if (!std::isfinite(value)) return Str(value).trimmed();
    const std::vector<Token> tokens = tokenize(pattern);
    qsizetype pointAt = qsizetype(tokens.size());
    for (qsizetype k = 0; k < qsizetype(tokens.size()); ++k)
        if (tokens[k].kind == Token::Point) pointAt = k;

    bool grouping = false;
    int intPlaces = 0, minInt = 0;
    for (qsizetype k = 0; k < pointAt; ++k) {
        if (tokens[k].kind == Token::Comma) grouping = true;
        if (tokens[k].isDigit()) {
            ++intPlaces;
            // every place from the first "0" on is shown
            if (minInt > 0 || tokens[k].kind == Token::Required) ++minInt;
        }
    }
    std::vector<bool> fracRequired;
    for (qsizetype k = pointAt + 1; k < qsizetype(tokens.size()); ++k)
        if (tokens[k].isDigit()) fracRequired.push_back(tokens[k].kind == Token::Required);

    QString integer, fraction;
    roundedDigits(std::fabs(value), int(fracRequired.size()), integer, fraction);
    const bool zero = integer.isEmpty() && fraction.count(QLatin1Char('0')) == fraction.size();
    // A value that rounds to zero is shown without a sign.
    const bool negative = value < 0 && !zero;

    if (integer.size() < minInt) integer.prepend(QString(minInt - integer.size(), QLatin1Char('0')));
    QString digits = integer;
    if (grouping)
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char('.'));

    // Integer part from the right: a place takes one digit (with the separator before it), the
    // leftmost place takes all that are left.
    QString intText;
    int seen = 0;
    for (qsizetype k = pointAt - 1; k >= 0; --k) {
        const Token& t = tokens[k];
        if (t.kind == Token::Literal) {
            intText.prepend(t.text);
        } else if (t.isDigit()) {
            if (++seen == intPlaces) {
                intText.prepend(digits);
                digits.clear();
            } else if (!digits.isEmpty()) {
                qsizetype take = 1;
                while (take < digits.size() && digits[digits.size() - take - 1] == QLatin1Char('.')) ++take;
                intText.prepend(digits.right(take));
                digits.chop(take);
            }
        }
    }
    intText += digits;  // a pattern without integer places still shows the integer digits

    QString fracText;
    if (pointAt < qsizetype(tokens.size())) {
        qsizetype shown = fraction.size();
        while (shown > 0 && !fracRequired[shown - 1] && fraction[shown - 1] == QLatin1Char('0')) --shown;
        fracText += QLatin1Char(',');
        qsizetype place = 0;
        for (qsizetype k = pointAt + 1; k < qsizetype(tokens.size()); ++k) {
            const Token& t = tokens[k];
            if (t.kind == Token::Literal)
                fracText += t.text;
            else if (t.isDigit() && place++ < shown)
                fracText += fraction[place - 1];
        }
    }
    return (negative ? QStringLiteral("-") : QString()) + intText + fracText;
}

// ---- conversions ----

namespace {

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
    if (!(r >= -32768.0 && r <= 32767.0)) overflow();
    return int16_t(r);
}

int32_t CLng(double value)
{
    const double r = roundHalfEven(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) overflow();
    return int32_t(r);
}

double Int(double value)
{
    return std::floor(value);
}

double Fix(double value)
{
    return std::trunc(value);
}

QString padCut(QStringView text, int width)
{
    if (width <= 0) return {};
    return text.left(width).toString().leftJustified(width, QLatin1Char(' '));
}

}  // namespace cellarix::vb
