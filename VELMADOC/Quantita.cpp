#include "VELMADOC/Quantita.h"

#include "VELMADOC/Righe.h"
#include "shared/text/VbText.h"
#include "vuoti/Servizi.h"

#include <cmath>
#include <stdexcept>

namespace cellarix::velmadoc {

ColonneEvento ColonneDiTipo(int16_t TipoDocumento)
{
    switch (TipoDocumento) {
    case 6: return {37, 0, 87, 0, 146, 12, 159, 16, 176, 184, 191, 226};
    case 4:
    case 5: {
        // Kind 5 has the layout of kind 4 moved one column right: the amount is at 206 in kind 4
        // and at 207 in kind 5.
        const int o = TipoDocumento == 5 ? 1 : 0;
        return {52 + o, 0, 102 + o, 0, 161 + o, 12, 174 + o, 16, 191 + o, 199 + o, 206 + o, 241 + o};
    }
    default: return {16, 30, 61, 92, 109, 17, 128, 15, 144, 152, 159, 194};
    }
}

double NumeroLocale(const QString& testo)
{
    return vb::CDbl(testo.trimmed()).value_or(0.0);
}

double NumeroIniziale(const QString& testo)
{
    try {
        return vb::Val(testo);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

namespace {

// Right-aligned in larghezza; a longer text keeps its first characters, as a fixed field takes it.
QString allineaDestra(const QString& testo, int larghezza)
{
    return testo.size() > larghezza ? testo.left(larghezza) : testo.rightJustified(larghezza);
}

// The pieces text of line 2: containers in 9, the separator, pieces in 3.
QString TestoPezzi(double contenitori, double pezzi, const QString& separatore)
{
    const bool intero = contenitori == std::floor(contenitori);
    return allineaDestra(vb::Format(contenitori, intero ? u"#########" : u"######.00"), 9) +
           vb::padCut(separatore, 2) + allineaDestra(vb::Format(pezzi, u"###"), 3);
}

}  // namespace

void ScriviQuantitaImporto(QString& RigaDoc, const ColonneEvento& c, double q, int decimali)
{
    // The row must already hold its price and discounts. With price 10, discounts 10 and 5 and q
    // 3, the amount is 10 × 0.9 × 0.95 × 3 = 25.65.
    const double prezzo = NumeroLocale(colonne(RigaDoc, c.prezzo, c.larghezzaPrezzo));
    // The "0" put in front lets a blank discount read as 0.
    const double sconto1 = NumeroLocale(QStringLiteral("0") + colonne(RigaDoc, c.sconto1, 7).trimmed());
    const double sconto2 = NumeroLocale(QStringLiteral("0") + colonne(RigaDoc, c.sconto2, 6).trimmed());
    const double importo =
        servizivuoti::Arrotonda(prezzo * (1 - sconto1 / 100) * (1 - sconto2 / 100) * q, decimali);
    poniColonne(RigaDoc, c.quantita, c.larghezzaQuantita,
                allineaDestra(vb::Format(q, u"##########0.00000"), c.larghezzaQuantita));
    // The mask is 17 characters for 1 to 6 decimals, one under the field: 2 decimals take 14
    // characters of the integer part and ".00".
    const QString schema = decimali != 0 ? QStringLiteral("#####,###,###,###").right(16 - decimali) +
                                               QStringLiteral(".000000").left(decimali + 1)
                                         : QStringLiteral("#####,###,###,##0");
    poniColonne(RigaDoc, c.importo, 18, allineaDestra(vb::Format(importo, schema), 18));
}

QString TestoLitri(float litri)
{
    // 0.75 comes out as ",75" behind five blanks; the blank before the comma then becomes the
    // zero, so the width stays 8.
    QString t = allineaDestra(vb::Format(litri, u"#####.00"), 8);
    const qsizetype virgola = t.indexOf(u',');
    if (virgola > 0 && t[virgola - 1] == u' ')
        t[virgola - 1] = u'0';
    return t;
}

void AggiungiLitri(QString& testo, int posizione, float litri)
{
    const QString t = TestoLitri(litri);
    // At column 8 the line is full: 7 blanks, 14 of pieces and 9 of litres make 30. Column 9 would
    // need 31, and placing the litres in front would start before the text.
    if (posizione < 9) {
        testo += u' ' + t;
    } else if (posizione >= 10) {
        testo = testo.leftJustified(posizione - 1);
        testo.replace(posizione - 10, 9, t + u' ');
    }
}

bool ScriviPezziRiga2(QString& RigaDoc, int16_t TipoDocumento, const OpzioniRiga2& o, const ArticoloRiga& a)
{
    // With 4 packages and a quantity of 24 the pieces are 6 each; with 25 the division leaves 6.25
    // and the pieces stay blank, though the litres can still be added.
    const ColonneEvento c = ColonneDiTipo(TipoDocumento);
    const double colli = NumeroLocale(QStringLiteral("0") + colonne(RigaDoc, c.colli, 3).trimmed());
    const double q = NumeroLocale(colonne(RigaDoc, c.quantita, c.larghezzaQuantita));
    // Leaving here also avoids the division by zero below; the row is untouched.
    if (colli == 0)
        return false;
    QString pezzi(14, u' ');
    const double perCollo = q / colli;
    if (perCollo == std::floor(perCollo) && !(a.confezionato && !o.pezziSeConfezione))
        pezzi = TestoPezzi(colli, perCollo, o.separatore);
    // The pieces stand at the option's column, where a changed row reads them back.
    QString riga2 = QString(o.posizione - 1, u' ') + pezzi;
    if (o.litri && a.litri != 0 && q != 0)
        AggiungiLitri(riga2, o.posizione, a.perCollo ? float(colli) * a.litri : float(q) * a.litri);
    poniColonne(RigaDoc, c.descrizione2, 30, riga2);
    return true;
}

// A sign may stand first or last, so "-5" and "5-" pass while "5-3", "-5-" and "1,2,3" do not. An
// empty text passes.
bool CartValido(const QString& testo)
{
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const QChar c = testo[i];
        const bool segno = c == u'+' || c == u'-';
        if (segno && i != 0 && i != testo.size() - 1)
            return false;
        if ((segno || c == u',') && testo.indexOf(c, i + 1) >= 0)
            return false;
    }
    return true;
}

void CreaRigaQuantita(QString& RigaDoc, RigaQuantita& r, const OpzioniRiga2& o, const ArticoloRiga& a)
{
    // The default is stored in r, so the caller sees the "1" too, even when the row text is empty
    // and nothing else is written.
    if (NumeroIniziale(r.PezziRiga) == 0 && r.TipoInput == 0)
        r.PezziRiga = QStringLiteral("1");
    const double q = r.TipoInput == 1 || a.confezionato ? NumeroLocale(r.QtaRiga)
                                                        : NumeroLocale(r.QtaRiga) * NumeroLocale(r.PezziRiga);
    if (r.TipoDocumento <= 3 && RigaDoc.isEmpty())
        return;
    const ColonneEvento c = ColonneDiTipo(r.TipoDocumento);
    ScriviQuantitaImporto(RigaDoc, c, q, 2);

    QString colli = QStringLiteral("000");
    if (r.TipoDocumento <= 3 && r.articoloVuoto) {
        colli = QStringLiteral("   ");
    } else {
        // NumeroIniziale stops at a comma, so a quantity of "12,5" counts as 12 packages, written
        // "012". Zero and negative values leave "000".
        const double fonte = NumeroIniziale(r.TipoInput == 1 ? r.PezziRiga : r.QtaRiga);
        if (fonte > 0)
            colli = (QStringLiteral("000") + QString::number(static_cast<long long>(fonte))).right(3);
    }
    poniColonne(RigaDoc, c.colli, 3, colli);

    const int k = o.posizione;
    // Padding to 30 ensures that left(k - 1) yields all the columns before the pieces.
    QString riga2 = colonne(RigaDoc, c.descrizione2, 30).leftJustified(30);
    if (r.TipoDocumento <= 5 && r.articoloVuoto) {
        const QString coda = riga2.mid(k - 1);
        // The label replaces only blanks or an earlier "Vuoti" label, so other text at the
        // option's column survives. "Vuoti Resi" is padded to the length of "Vuoti Consegnati" to
        // wipe it out when the sign changes.
        if (coda.trimmed().isEmpty() || coda.left(5).toUpper() == QLatin1String("VUOTI")) {
            // A document that takes empties back (kind 2) counts them the other way round.
            const double verso = r.TipoDocumento == 2 ? -q : q;
            if (verso > 0)
                riga2 = riga2.left(k - 1) + QStringLiteral("Vuoti Consegnati");
            else if (verso < 0)
                riga2 = riga2.left(k - 1) + QStringLiteral("Vuoti Resi      ");
        }
    } else if (r.TipoInput == 1) {
        if (r.TipoDocumento >= 4)
            riga2 = QString(30, u' ');
    } else {
        QString pezzi = TestoPezzi(NumeroLocale(r.QtaRiga), NumeroLocale(r.PezziRiga), o.separatore);
        // Blanks of the same length keep the litres in their usual columns.
        if (a.confezionato && !o.pezziSeConfezione)
            pezzi = QString(pezzi.size(), u' ');
        riga2 = riga2.left(k - 1) + pezzi;
        if (o.litri && a.litri > 0 && q != 0)
            AggiungiLitri(riga2, k,
                          a.perCollo ? float(NumeroLocale(r.QtaRiga)) * a.litri : a.litri * float(q));
    }
    poniColonne(RigaDoc, c.descrizione2, 30, riga2);
}

}  // namespace cellarix::velmadoc
