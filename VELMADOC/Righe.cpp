/*
 * Gives access to the fixed columns of the row texts and copies an edited event back into its body
 * row. RiscriviRiga picks the rewriter for the kind of document; each one moves fields through
 * copia, which relies on colonne and poniColonne, and ends with both texts holding the body row.
 * The remaining functions are independent rules for numbers, packages, the separator option and
 * the kind of document.
 */
#include "VELMADOC/Righe.h"

namespace cellarix::velmadoc {

void PuntaRigaDati(int16_t TipoDocumento, ColonneRiga& c)
{
    switch (TipoDocumento) {
    case 0: case 1: case 2: case 3: c = {90, 16, 61, 109, 194, 17}; break;
    case 4: c = {116, 52, 102, 161, 241, 12}; break;
    case 5: c = {116, 53, 103, 162, 242, 12}; break;
    case 6: c = {116, 37, 87, 146, 226, 12}; break;
    default: break;
    }
}

QString colonne(const QString& testo, int colonna, int larghezza)
{
    return testo.mid(colonna - 1, larghezza);
}

void poniColonne(QString& testo, int colonna, int larghezza, const QString& valore)
{
    // Growing the text first and replacing exactly larghezza characters keeps the later fields in
    // place: width 3 at column 194 needs 196 characters.
    if (testo.size() < colonna - 1 + larghezza)
        testo = testo.leftJustified(colonna - 1 + larghezza);
    testo.replace(colonna - 1, larghezza, valore.leftJustified(larghezza, u' ', true));
}

namespace {
struct Copia {
    int corpo, evento, larghezza;
};
// The shift d moves only the columns read from the event; those of the body row stay fixed.
void copia(QString& corpo, const QString& evento, std::initializer_list<Copia> campi, int d = 0)
{
    for (const Copia& c : campi)
        poniColonne(corpo, c.corpo, c.larghezza, colonne(evento, c.evento + d, c.larghezza));
}
}  // namespace

void Riga_da_BolleFatt(QString& RigaCorpo, QString& RigaDoc)
{
    if (RigaCorpo.isEmpty()) {
        RigaCorpo = RigaDoc;
        return;
    }
    copia(RigaCorpo, RigaDoc, {{49, 109, 17}, {140, 194, 3}, {144, 61, 30}, {105, 159, 18}});
    RigaDoc = RigaCorpo;
}

void Riga_da_Impegni(QString& RigaCorpo, QString& RigaDoc)
{
    copia(RigaCorpo, RigaDoc, {{49, 146, 12}, {127, 226, 3}, {135, 87, 30}, {208, 191, 18}});
    RigaDoc = RigaCorpo;
}

void Riga_da_Bol_Fa_Impegni(QString& RigaCorpo, QString& RigaDoc, int16_t TipoDocumento)
{
    copia(RigaCorpo, RigaDoc, {{49, 161, 12}, {127, 241, 3}, {135, 102, 30}, {271, 206, 18}, {289, 249, 12}},
          TipoDocumento == 5 ? 1 : 0);
    RigaDoc = RigaCorpo;
}

void RiscriviRiga(QString& RigaCorpo, QString& RigaDoc, int16_t TipoDocumento)
{
    if (TipoDocumento >= 0 && TipoDocumento <= 3)
        Riga_da_BolleFatt(RigaCorpo, RigaDoc);
    else if (TipoDocumento == 4 || TipoDocumento == 5)
        Riga_da_Bol_Fa_Impegni(RigaCorpo, RigaDoc, TipoDocumento);
    else if (TipoDocumento == 6)
        Riga_da_Impegni(RigaCorpo, RigaDoc);
}

QString numero(double valore)
{
    // Fifteen significant digits hide binary residue: 0.1 + 0.2 is written "0.3".
    return QString::number(valore, 'g', 15);
}

QString FormaPuntoDecimale(const QString& valore)
{
    QString v = valore.trimmed();
    bool ok = false;
    // "2,50" becomes "2.5", while a whole "3,00" or an unreadable text comes back only trimmed.
    const double d = QString(v).replace(u',', u'.').toDouble(&ok);
    if (!ok || d == static_cast<double>(static_cast<long long>(d)))
        return v;
    return numero(d);
}

void RegolaColli(double q, QString& QtaRiga, QString& PezziRiga)
{
    const double p = PezziRiga.trimmed().toDouble();
    // 24 in sixes gives 4 packages and keeps the "6"; 25 stays 25 with pieces "1". Pieces that
    // read 0 or do not parse take the second way, before any division.
    if (p != 0 && q / p == static_cast<double>(static_cast<long long>(q / p))) {
        QtaRiga = numero(q / p);
    } else {
        QtaRiga = numero(q);
        PezziRiga = QStringLiteral("1");
    }
}

QString CorreggiRigheStacco(const QString& regola)
{
    if (regola.isEmpty())
        return regola;
    // Fixed places: a letter D or C, two digits, a separator, and a line count held to at most 60.
    // "X" becomes "D01.01" and "D02-75" becomes "D02-60".
    QString r = regola.leftJustified(6, u' ', true);
    if (r[0] != u'D' && r[0] != u'C')
        r[0] = u'D';
    if (r.mid(1, 2).trimmed().toInt() == 0)
        r.replace(1, 2, QStringLiteral("01"));
    if (r[3] == u' ')
        r[3] = u'.';
    const int righe = r.mid(4, 2).trimmed().toInt();
    if (righe == 0)
        r.replace(4, 2, QStringLiteral("01"));
    else if (righe > 60)
        r.replace(4, 2, QStringLiteral("60"));
    return r;
}

void ClassificaDocumento(int id, QChar c38, QChar c42, QChar c93, int16_t& TipoDocumento, int16_t& posizione)
{
    if (c38 == u'0' || c38 == u'1') {
        const bool uno = c38 == u'1';
        if (id == 192) {
            TipoDocumento = uno ? 0 : 1;
            posizione = uno ? 1 : 2;
        } else if (id == 202) {
            TipoDocumento = 6;
            posizione = 4;
        } else if (id == 214) {
            TipoDocumento = uno ? 4 : 5;
            posizione = uno ? 1 : 2;
        }
    }
    // The characters at 93 and 42 are tested whatever came before, and the later test wins: with
    // both set the result is kind 3, position 1.
    if (c93 == u'1') {
        TipoDocumento = 2;
        posizione = 2;
    }
    if (c42 == u'3') {
        TipoDocumento = 3;
        posizione = 1;
    }
}

}  // namespace cellarix::velmadoc
