/*
 * Keeps the column choice of a listing as a string of two-digit indexes, and reads the field
 * separator typed as a character code. AggiornaOrdine writes the pairs through DueCifre; Coppie
 * and SelezioniCorrentiColonna walk the same string two characters at a time, so an index must fit
 * in two digits.
 */
#include "shared/helpers/ColonneElenco.h"

#include "shared/codec/Cp1252.h"
#include "shared/text/VbText.h"

#include <stdexcept>

namespace cellarix {

QList<int> Coppie(const QString& ordine)
{
    QList<int> coppie;
    for (qsizetype i = 0; i < ordine.size(); i += 2)
        coppie.append(int(vb::Val(ordine.mid(i, 2))));
    return coppie;
}

QString DueCifre(int indice)
{
    return (QStringLiteral("0") + QString::number(indice)).right(2);
}

// Rebuilds the string from a copy without the pairs equal to indice, so duplicates go too. With
// "010305" and indice 3, the loop leaves "0105"; a ticked box then gives "010503".
void AggiornaOrdine(QString& ordine, int indice, bool spuntato)
{
    const QString copia = ordine;
    ordine.clear();
    for (qsizetype i = 0; i < copia.size(); i += 2) {
        const QString coppia = copia.mid(i, 2);
        if (int(vb::Val(coppia)) != indice)
            ordine += coppia;
    }
    if (spuntato)
        ordine += DueCifre(indice);
}

QString SuggerimentoColonna(int indice)
{
    return DueCifre(indice) + QStringLiteral(" - da selezionare se si vuole in stampa");
}

QString SelezioniCorrentiColonna(int indice, const QString& ordine)
{
    QString testo = DueCifre(indice) + QStringLiteral(" - da selezionare se si vuole in stampa - Selezioni Correnti:");
    for (qsizetype i = 0; i < ordine.size(); i += 2)
        testo += ordine.mid(i, 2) + QLatin1Char('-');
    return testo;
}

EsitoSeparatore ControllaSeparatore(const QString& testo)
{
    EsitoSeparatore e{testo, std::nullopt};
    if (testo.trimmed().isEmpty())
        e.testo = QStringLiteral("124");
    double v = 0;
    try {
        v = vb::Val(e.testo);
    } catch (const std::overflow_error&) {
        return e;
    }
    // Tested before CInt, so only a value from 0 to 255 is converted and fits the single byte
    // decoded below. A fraction such as 0.4 passes here and is stopped as code 0.
    if (v > 255 || v < 0)
        return e;
    const int codice = vb::CInt(v);
    // Code 0 (also what a text that is no number gives) would put NUL bytes into the text file.
    if (codice == 0)
        return e;
    // The code is a Windows-1252 byte, not a Unicode value: 128 gives the euro sign.
    e.separatore = cp1252::decode(QByteArray(1, char(codice))).at(0);
    return e;
}

}  // namespace cellarix
