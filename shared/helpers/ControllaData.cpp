/*
 * Checks dates written day first, in two ways. ControllaData cuts the text at fixed positions,
 * applies rough limits and leaves the real calendar check to ConvertiData. DataIntera and
 * DataGGMMAAAA instead match the whole text against a pattern, and dataDa builds the date from the
 * captures.
 */
#include "shared/helpers/ControllaData.h"

#include "shared/helpers/Date.h"
#include "shared/text/VbText.h"

#include <QDate>
#include <QRegularExpression>

#include <optional>
#include <stdexcept>

namespace cellarix {

namespace {

double valore(const QString& t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        // A number too large for Val becomes one above both limits, so ControllaData refuses it
        // instead of throwing.
        return 1e9;
    }
}

}  // namespace

bool ControllaData(const QString& data)
{
    const QString giorno = data.mid(0, 2);
    const QString mese = data.mid(3, 2);
    const QString anno = data.mid(6, 4);
    if (giorno.trimmed().isEmpty() || valore(giorno) > 31)
        return false;
    if (mese.trimmed().isEmpty() || valore(mese) > 12)
        return false;
    // This refuses "1/1/24": its day and month pieces pass the limits, but nothing stands from the
    // seventh character on.
    if (anno.trimmed().size() < 4)
        return false;
    const std::optional<QDate> d = ConvertiData(data.trimmed());
    if (!d || !d->isValid())
        return false;
    return *d != QDate(9999, 1, 1);
}

namespace {

// Captures 1, 2 and 3: day, month, year.
std::optional<QDate> dataDa(const QRegularExpressionMatch& m)
{
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern only proves that the characters are digits; QDate decides whether the day
    // exists. "29022023" matches, yet gives nothing because 2023 has no 29 February.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

}  // namespace

std::optional<QDate> DataIntera(QStringView testo)
{
    static const QRegularExpression forma(QStringLiteral("^\\s*([0-9]{2})/([0-9]{2})/([0-9]{4})\\s*$"));
    return dataDa(forma.match(testo.toString()));
}

std::optional<QDate> DataGGMMAAAA(QStringView testo)
{
    static const QRegularExpression forma(QStringLiteral("^([0-9]{2})([0-9]{2})([0-9]{4})$"));
    return dataDa(forma.match(testo.toString()));
}

}  // namespace cellarix
