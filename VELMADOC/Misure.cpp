/*
 * Turns measures, cellar data and must readings into totals and fixed-width text. Numbers arrive
 * as typed text and are read with NumeroLocale, while the text built for output is padded or cut
 * to exact column widths. The must table is used in steps: PercorsoTabellaMosti derives its path,
 * LeggiTabellaMosti fills the array, and CercaMosto finds the row for a grade. The functions keep
 * no state between calls, so the caller owns the table and must load it before searching.
 */
#include "VELMADOC/Misure.h"

#include "VELMADOC/Quantita.h"
#include "platform/win/FileLetto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/helpers/ControllaNumero.h"
#include "shared/text/VbText.h"

#include <QFile>
#include <QStringList>

#include <cmath>

namespace cellarix::velmadoc {

namespace {

// Six blanks in front, then the last six characters.
QString in6(const QString& testo)
{
    // Longer text loses its front: "1234567" becomes "234567".
    return (QString(6, u' ') + testo).right(6);
}

// A field's value right-aligned after its label so that both fill 30 characters.
QString etichettata(const QString& etichetta, const QString& valore)
{
    // The value gets what the label leaves: 10 characters after a label of 20, 9 after one of 21.
    // A longer value is cut on the left.
    const int spazio = 30 - int(etichetta.size());
    return etichetta + (QString(spazio, u' ') + valore).right(spazio);
}

}  // namespace

double TotaleMisure(const Misure& righe, int16_t TipoInput)
{
    double somma = 0;
    for (const LineaMisura& r : righe) {
        const double pezzi = NumeroLocale(r.pezzi), base = NumeroLocale(r.base), altezza = NumeroLocale(r.altezza);
        // Pieces, base and height must each be non-zero for the line to count. Depth is different:
        // it multiplies for TipoInput 4, and a zero depth leaves the product as it is.
        if (pezzi == 0 || base == 0 || altezza == 0)
            continue;
        double prodotto = pezzi * base * altezza;
        const double profond = NumeroLocale(r.profond);
        if (TipoInput == 4 && profond != 0)
            prodotto *= profond;
        somma += prodotto;
    }
    // Divides the sum by 10000 and rounds to two decimals. 2 pieces of 155 by 205 give 63550, then
    // 635.5 + 0.5 = 636, and the result is 6.36.
    return vb::Int(somma / 100 + 0.5) / 100;
}

QString TestoMisura(const LineaMisura& riga)
{
    const auto zero = [](const QString& t) { return t.isEmpty() ? QStringLiteral("0") : t; };
    const QString base = zero(riga.base), altezza = zero(riga.altezza), profond = zero(riga.profond);
    if (NumeroLocale(base) == 0 || NumeroLocale(altezza) == 0)
        return QString();
    // "Qta", three values of 6 and two signs make 23 characters; the depth adds 7 and fills the 30
    // exactly.
    QString testo = QStringLiteral("Qta") + in6(riga.pezzi) + u'=' + in6(base) + u'x' + in6(altezza);
    if (NumeroLocale(profond) != 0)
        testo += u'x' + in6(profond);
    return vb::padCut(testo, 30);
}

QString RigaCorpoDescrizione(const QString& codice, const QString& testo, const QString& descrizione2)
{
    // The tail is one field of 84 characters, with "0" at position 20 and "1" at position 29.
    // Fields are told apart by their place between tabs, so blank ones must stay, and a null
    // character closes the row.
    const QString coda = QString(19, u' ') + u'0' + QString(8, u' ') + u'1' + QString(55, u' ');
    const QStringList campi = {
        vb::padCut(codice, 13), vb::padCut(testo, 30), QString(2, u' '),  QString(17, u' '),
        QString(3, u' '),       QString(18, u' '),     QStringLiteral("   0,00"), QString(6, u' '),
        QString(18, u' '),      QString(7, u' '),      QString(7, u' '),  QString(3, u' '),
        vb::padCut(descrizione2, 30), QString(20, u' '), QString(20, u' '), QStringLiteral("0"),
        QStringLiteral("0"),    coda,
    };
    return campi.join(u'\t') + QChar(0);
}

QString TestoRigaCantina(const DatiCantina& d, int k)
{
    // The two empty entries let k index the labels directly; row 1 has no label and is returned
    // before the table is used.
    static const char* const etichette[] = {
        nullptr,
        nullptr,
        "Recipiente Proven.  ",
        "Recipiente Destinaz.",
        "Massa Volumica      ",
        "Grado Rifratto BRIX ",
        "Titolo Alcolom.Effet.",
        "Titolo Alcolom.Totale",
        "Estremi CCIAA Numero",
        "Estremi CCIAA Data  ",
    };
    if (k == 1)
        return d.dati[1].trimmed();
    // Rows 2 to 9 vanish when their value is blank, whereas rows 10 to 13 are written even without
    // one.
    if (k >= 2 && k <= 9)
        return d.dati[k].trimmed().isEmpty() ? QString() : etichettata(QLatin1String(etichette[k]), d.dati[k]);
    switch (k) {
    case 10: return etichettata(QStringLiteral("Grado BABO Uva/Mosto"), d.parametri[0]);
    case 11: return etichettata(QStringLiteral("Peso Lordo.........."), d.parametri[1]);
    case 12: return etichettata(QStringLiteral("Tara su Peso Lordo.."), d.parametri[2]);
    case 13: {
        // The percentage takes exactly five places, so the label is always 20 long: "12" gives
        // "Tara 12   % su conf.".
        const QString etichetta = (QStringLiteral("Tara ") + (d.parametri[3].trimmed() + QString(5, u' ')).left(5) +
                                   QStringLiteral("% su conf..."))
                                      .left(20);
        return etichettata(etichetta, d.parametri[4]);
    }
    default: return QString();
    }
}

QString ChiaveRigaCantina(int k, const QString& codiceArticolo)
{
    // One character for each row keeps the article at the same place in the key: 9 stays "9", 10
    // becomes "A" and 13 becomes "D".
    const QString segno = k <= 9 ? QString::number(k) : QString(QChar(u'A' + (k - 10)));
    return vb::padCut(QStringLiteral("R") + segno + vb::padCut(codiceArticolo, 13), 30);
}

QString PercorsoTabellaMosti(const QString& PercorsoDbVuoti)
{
    if (PercorsoDbVuoti.size() < 10)
        return QString();
    // The last seven characters are exchanged for seven others, then the three before them are
    // masked: "XABCDEF.MDB" becomes "X___VDR.TXT". A path under 10 characters would put that
    // position before its start.
    QString nome = PercorsoDbVuoti.left(PercorsoDbVuoti.size() - 7) + QStringLiteral("VDR.TXT");
    nome.replace(nome.size() - 10, 3, QStringLiteral("___"));
    return nome;
}

void LeggiTabellaMosti(const QString& percorso, std::array<QString, 201>& tabella)
{
    QFile file;
    // When the file cannot be opened the table keeps what it held before, as do rows beyond those
    // read.
    if (!win::apriPerLeggere(file, win::resolvePath(percorso)))
        return;
    const auto riga = [&file]() {
        QByteArray b = file.readLine();
        while (b.endsWith('\n') || b.endsWith('\r'))
            b.chop(1);
        return cp1252::decode(b);
    };
    while (!file.atEnd()) {
        if (riga().toUpper() != QLatin1String("[VALORI DENSIMETRICI E RIFRATTOMETRICI DEI MOSTI]"))
            continue;
        riga();  // the heading of the columns
        // Reading ends at the next section, at the end of the file or after 201 rows. Blank lines
        // are stored too, and CercaMosto takes them as the end of the data.
        for (std::size_t n = 0; n < tabella.size() && !file.atEnd();) {
            const QString dati = riga();
            if (dati.trimmed().startsWith(u'['))
                return;
            tabella[n++] = dati;
        }
        return;
    }
}

int CercaMosto(const std::array<QString, 201>& tabella, double grado)
{
    // The grade is in the first ten characters of a row; the "0" in front makes a blank one read
    // as zero.
    const auto gradoDi = [&tabella](int i) {
        return i < int(tabella.size()) ? NumeroLocale(QStringLiteral("0") + tabella[i].left(10).trimmed()) : 0.0;
    };
    for (int i = 1; i <= 200; ++i) {
        const double basso = gradoDi(i - 1);
        if (basso == 0)
            return -1;
        const double alto = gradoDi(i);
        // Rows must be in rising order. With grades 10, 11 and 12, a search for 11.5 stops at 12
        // and returns 1, the row of 11. A grade below the first row returns 0, and meeting a blank
        // row first returns -1.
        if ((i == 1 && basso > grado) || i == 200 || basso == grado || alto > grado)
            return i - 1;
    }
    return -1;
}

QString ScriviNumero(double valore)
{
    QString testo = vb::Str(valore).trimmed();
    int16_t errore = 0;
    ControllaNumero(testo, errore);
    return testo;
}

QString CalcolaTara(const QString& quantita, const QString& percentuale)
{
    const double q = NumeroLocale(quantita);
    const double p = NumeroLocale(percentuale);
    if (q == 0 || p == 0)
        return QStringLiteral("0");
    // Cuts to two decimals instead of rounding: 2% of 12.35 is 0.247 and gives 0.24. The tiny
    // addition keeps a product that falls just short of a whole hundredth, through binary
    // fractions, from losing one.
    const double tara = std::floor(p * q / 100 * 100 + 1e-9) / 100;
    QString testo = vb::Str(tara).trimmed();
    int16_t errore = 0;
    ControllaNumero(testo, errore);
    // A number refused by ControllaNumero comes back as empty text, which differs from the "0"
    // given for a zero quantity or percentage.
    return errore ? QString() : testo;
}

}  // namespace cellarix::velmadoc
