/*
 * Appends report columns to a line under construction, from text, from a double or from CP1252
 * bytes. AccodaColonna holds the rules for each tipo; AccodaNumero and AccodaTesto are direct
 * routes for numbers and text that skip the intermediate string, and FormattaColonna wraps it for
 * callers that want the column in their own variable. Numbers pass through allineaADestra, so one
 * too wide shows as "*" rather than with digits missing. Values are read through views, so their
 * storage must outlive the call.
 */
#include "shared/helpers/FormattaColonna.h"
#include "shared/helpers/ColonnaTesto.h"

#include "shared/codec/Cp1252.h"
#include "shared/text/VbText.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace cellarix {

namespace {

bool cifra(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A number as the number-to-text conversion writes it: sign, digits with "." or "," and the
// exponent form of very large numbers ([+-]?(\d+([.,]\d*)?|[.,]\d+)([eE][+-]?\d+)?).
bool eNumero(QStringView testo)
{
    qsizetype i = 0;
    const qsizetype n = testo.size();
    // Advances i over a run of digits and tells whether there was at least one.
    const auto cifre = [&] {
        const qsizetype da = i;
        while (i < n && cifra(testo[i]))
            ++i;
        return i > da;
    };
    if (i < n && (testo[i] == u'+' || testo[i] == u'-'))
        ++i;
    const bool intere = cifre();
    if (i < n && (testo[i] == u'.' || testo[i] == u',')) {
        ++i;
        // Digits may be missing on one side of the separator but not on both: "5," and ",5" are
        // numbers, "," is not.
        if (!cifre() && !intere)
            return false;
    } else if (!intere) {
        return false;
    }
    if (i < n && (testo[i] == u'e' || testo[i] == u'E')) {
        ++i;
        if (i < n && (testo[i] == u'+' || testo[i] == u'-'))
            ++i;
        if (!cifre())
            return false;
    }
    return i == n;
}

void accoda(QString& riga, qsizetype n, QChar c)
{
    // Callers pass differences and widths that may be zero or negative; these add nothing.
    if (n <= 0)
        return;
    const qsizetype da = riga.size();
    riga.resize(da + n);
    std::fill(riga.begin() + da, riga.end(), c);
}

// numero tells whether a text too wide is a number, asked only then.
template <class Numero>
void allineaADestra(QString& riga, QStringView testo, int larghezza, Numero numero)
{
    if (larghezza <= 0)
        return;
    if (testo.size() > larghezza) {
        if (numero())
            accoda(riga, larghezza, QLatin1Char('*'));
        else
            riga.append(testo.right(larghezza));
        return;
    }
    accoda(riga, larghezza - testo.size(), QLatin1Char(' '));
    riga.append(testo);
}

}  // namespace

// Unlike FormattaCampo, tipo 1 is only aligned here: its "." stays and no decimals are added or
// cut. The test for non-finite values comes before the trimming because for tipo 1 it depends on
// the leading space or minus.
void AccodaColonna(QString& riga, QStringView valore, int16_t tipo, int16_t larghezza, int16_t decimali)
{
    // An infinity or what is no number fits no column, however wide: as a number too wide for its
    // own, it never shows as digits it does not have.
    if ((tipo == 1 || tipo == 2) && TestoNonFinito(valore, tipo == 2)) {
        accoda(riga, larghezza, QLatin1Char('*'));
        return;
    }
    // Declared out here because valore becomes a view of it and is read until the end of the
    // method.
    QString intero;
    if (tipo == 2 && decimali < 1) {
        tipo = 1;
        intero = vb::Str(vb::Int(vb::Val(valore)));
        valore = intero;
    }
    // This also drops the leading space of a number's text, which would otherwise take up a
    // column.
    valore = valore.trimmed();

    switch (tipo) {
    case 0: {
        const int larga = qMax<int16_t>(larghezza, 0);
        const QStringView testo = valore.left(larga);
        riga.append(testo);
        accoda(riga, larga - testo.size(), QLatin1Char(' '));
        break;
    }
    case 1:
        allineaADestra(riga, valore, larghezza, [&] { return eNumero(valore); });
        break;
    case 2: {
        const double numero = vb::Val(valore);
        // Zero here also means an empty text or one that does not begin with a number; it is
        // aligned as it stands, so an empty value leaves a blank column.
        if (numero != 0) {
            QVarLengthArray<char16_t, 64> schema;
            for (int k = 0; k < larghezza; ++k)
                schema.append(u'#');
            schema.append(u'0');
            schema.append(u'.');
            for (int k = 0; k < decimali; ++k)
                schema.append(u'0');
            const QString testo = vb::Format(numero, QStringView(schema.constData(), schema.size()));
            allineaADestra(riga, testo, larghezza, [] { return true; });
        } else {
            allineaADestra(riga, valore, larghezza, [&] { return eNumero(valore); });
        }
        break;
    }
    case 3: {
        const QStringView anno = larghezza == 8 ? valore.left(4) : valore.mid(2, 2);
        riga.append(valore.mid(6, 2)).append(QLatin1Char('/')).append(valore.mid(4, 2)).append(QLatin1Char('/')).append(anno);
        break;
    }
    case 4: {
        const QStringView anno = larghezza == 8 ? valore.mid(4, 4) : valore.mid(6, 2);
        riga.append(valore.left(2)).append(QLatin1Char('/')).append(valore.mid(2, 2)).append(QLatin1Char('/')).append(anno);
        break;
    }
    default:
        riga.append(valore);
        break;
    }
}

void AccodaNumero(QString& riga, double valore, int16_t larghezza, int16_t decimali)
{
    // A zero keeps its text, and a number at the edges of the range might not read back as it is.
    if (decimali < 1 || decimali > 32 || !std::isnormal(valore) || std::fabs(valore) > 1e300) {
        AccodaColonna(riga, vb::Str(valore), 2, larghezza, decimali);
        return;
    }
    // Its text reads back as the same number, so the number is formatted as it stands.
    char16_t schema[2 + 32];
    // Without the "#" marks of AccodaColonna: they stand for optional digits, so "0.00" gives the
    // same result, 1234.5 becoming "1234,50".
    schema[0] = u'0';
    schema[1] = u'.';
    std::fill(schema + 2, schema + 2 + decimali, u'0');
    allineaADestra(riga, vb::Format(valore, QStringView(schema, 2 + decimali)), larghezza, [] { return true; });
}

// Trims before decoding, so that AccodaTesto can count columns in bytes. The result is a view into
// the caller's bytes, empty when they are all blanks.
QByteArrayView SenzaBianchi(QByteArrayView byte)
{
    const auto bianco = [](char c) {
        // Where char is signed, 0xa0 would be negative and never match.
        const auto b = static_cast<unsigned char>(c);
        return b == 0x20 || (b >= 0x09 && b <= 0x0d) || b == 0xa0;
    };
    qsizetype da = 0, a = byte.size();
    while (da < a && bianco(byte[da]))
        ++da;
    while (a > da && bianco(byte[a - 1]))
        --a;
    return byte.sliced(da, a - da);
}

void AccodaTesto(QString& riga, QByteArrayView byte, int16_t larghezza)
{
    const QByteArrayView testo = SenzaBianchi(byte);
    const qsizetype larga = qMax<int16_t>(larghezza, 0);
    // CP1252 has one byte per character, so cutting the bytes cuts the same number of columns.
    const qsizetype n = qMin(testo.size(), larga);
    cp1252::appendDecoded(riga, testo.first(n));
    accoda(riga, larga - n, QLatin1Char(' '));
}

// With numero the text is trimmed and a bare "INF" counts. Without it only the four-character
// forms " INF", "-INF", " NAN" and "-NAN" do, so an ordinary text "INF" in a tipo 1 column is kept
// as text.
bool TestoNonFinito(QStringView testo, bool numero)
{
    const QStringView t = numero ? testo.trimmed() : testo;
    QStringView r = t;
    if (t.size() == 4 && (t.front() == u' ' || t.front() == u'-'))
        r = t.sliced(1);
    else if (!numero)
        return false;
    return r == u"INF" || r == u"NAN";
}

QString FormattaColonna(QString& valore, int16_t& tipo, int16_t larghezza, int16_t decimali)
{
    // Built apart because valore is still being read through a view while the column grows.
    QString colonna;
    AccodaColonna(colonna, valore, tipo, larghezza, decimali);
    // Tells the caller that the value was treated as a whole number. Set only after the call: tipo
    // 1 on entry would skip the reduction to an integer.
    if (tipo == 2 && decimali < 1)
        tipo = 1;
    valore = colonna;
    return colonna;
}

}  // namespace cellarix
