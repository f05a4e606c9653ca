/*
 * Builds, reads and tests the fixed-position text that carries the other-data choices. Callers
 * give positions counted from 1, and the two access helpers turn them into QString's offsets from
 * 0. The builder starts from a text of blanks and overwrites it piece by piece, so a part that is
 * not chosen stays blank.
 */
#include "VELMLART/AltriDatiTesto.h"

namespace cellarix::velmlart {

QString mid(const QString& testo, int posizione, int quanti)
{
    if (posizione < 1 || posizione > testo.size())
        return {};
    return testo.mid(posizione - 1, quanti);
}

void sovrascrivi(QString& testo, int posizione, const QString& valore, int quanti)
{
    if (posizione < 1 || posizione > testo.size())
        return;
    qsizetype n = valore.size();
    // A negative quanti means the whole value.
    if (quanti >= 0 && quanti < n)
        n = quanti;
    // With 71 characters, position 70 and a value of 8, n becomes min(8, 71 - 69) = 2, so the
    // length stays 71.
    n = qMin(n, testo.size() - (posizione - 1));
    testo.replace(posizione - 1, n, valore.left(n));
}

QString StringaAltriDatiIniziale()
{
    return QString(39, QLatin1Char('0')) + QString(8, QLatin1Char(' ')) + QStringLiteral("00") +
           QString(16, QLatin1Char(' '));
}

bool ColonneAltriDatiScelte(const QString& stringaAltriDati)
{
    const QString colonne = stringaAltriDati.left(36);
    for (const QChar c : colonne)
        if (c != QLatin1Char('0'))
            return true;
    return false;
}

QString ComponiStringaAltriDati(const ValoriAltriDati& v)
{
    const auto cifra = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    QString s(kLunghezzaAltriDati, QLatin1Char(' '));
    for (int i = 0; i < 36; ++i)
        sovrascrivi(s, i + 1, cifra(v.DatiInStampa[i]));
    if (!v.Deposito.trimmed().isEmpty())
        sovrascrivi(s, kPosDeposito, v.Deposito, 3);
    // The price lists go in only when the last column box is on; list i starts at 40 + 2 * i.
    if (v.DatiInStampa[35])
        for (int i = 0; i < 4; ++i)
            if (!v.Listino[i].isEmpty())
                sovrascrivi(s, kPosListini + 2 * i, v.Listino[i], 2);
    sovrascrivi(s, kPosSconti, cifra(v.StampaSconti));
    sovrascrivi(s, kPosDaMovimenti, cifra(v.Da_Movimenti));
    if (v.Da_Movimenti || v.Agg_Campi[0] || v.Agg_Campi[1]) {
        sovrascrivi(s, kPosDataIniziale, QString::number(v.DataIniziale), 8);
        sovrascrivi(s, kPosDataFinale, QString::number(v.DataFinale), 8);
    }
    for (int i = 0; i < 3; ++i)
        sovrascrivi(s, kPosVariaZona + i, cifra(v.Agg_Campi[i]));
    return s;
}

}  // namespace cellarix::velmlart
