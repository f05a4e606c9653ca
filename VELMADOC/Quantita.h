#pragma once
// What the row dialogs write into a row event's text: the columns of its fields for each kind of
// document, the quantity and amount a confirmed dialog puts there, and the second description line
// with packages, pieces and litres.
#include <QString>

#include <cstdint>
#include <optional>

namespace cellarix::velmadoc {

// Columns (1-based) of a row event's text for a kind of document; 0 where the kind has no such field.
struct ColonneEvento {
    int articolo = 0;
    int descrizione1 = 0;
    int descrizione2 = 0;
    int unitaMisura = 0;
    int quantita = 0, larghezzaQuantita = 0;
    int prezzo = 0, larghezzaPrezzo = 0;
    int sconto1 = 0;  // 7 characters
    int sconto2 = 0;  // 6 characters
    int importo = 0;  // 18 characters
    int colli = 0;    // 3 characters
};
ColonneEvento ColonneDiTipo(int16_t TipoDocumento);

// The two readings of a typed number. The locale number is the Italian reading (decimal comma,
// thousands point); a text it cannot read gives 0. The leading number reads a "." decimal point up
// to the first other character, so "1,92" gives 1.
double NumeroLocale(const QString& testo);
double NumeroIniziale(const QString& testo);

// The quantity in the row's quantity column and the amount price × (1 - discount 1 %) × (1 -
// discount 2 %) × q, rounded to decimali, in its amount column.
void ScriviQuantitaImporto(QString& RigaDoc, const ColonneEvento& c, double q, int decimali);

// The litres of a row on line 2: "#####.00" in 8 characters, a lone decimal comma given its zero.
QString TestoLitri(float litri);

// Places the litres text in the pieces text of line 2 at the column posizione (1-17) of the option:
// after it when the column is below 9, over the nine characters before the pieces from 10 on. The
// column 9 leaves no room and adds nothing.
void AggiungiLitri(QString& testo, int posizione, float litri);

// The row of a causal of input type 5: line 2 with the packages of the packages column, the pieces
// each holds and, when asked, the litres. Nothing when the packages read 0.
struct OpzioniRiga2 {
    int posizione = 1;                     // POSIZIONEPEZZISURIGA2
    QString separatore = QStringLiteral(" x");
    bool litri = false;                    // STAMPATOTLITRISURIGA2 "SI"
    bool pezziSeConfezione = true;         // PEZZISURIGA2SEARTCONF not "NO"
};
struct ArticoloRiga {
    float litri = 0;              // litres of one piece, or of one package when perCollo
    bool confezionato = false;    // ArtConfezione "1"
    bool perCollo = false;        // litres figure of a package
};
bool ScriviPezziRiga2(QString& RigaDoc, int16_t TipoDocumento, const OpzioniRiga2& o, const ArticoloRiga& a);

// The quantity dialog's rewrite of a row: the quantity (containers × pieces, or the quantity alone
// for input type 1 or a packaged article), the amount, the packages column and line 2.
struct RigaQuantita {
    int16_t TipoInput = 0;
    int16_t TipoDocumento = 0;
    bool articoloVuoto = false;
    QString QtaRiga;    // containers, or the quantity for input type 1 (decimal comma)
    QString PezziRiga;  // pieces per container, or packages for input type 1
};
void CreaRigaQuantita(QString& RigaDoc, RigaQuantita& r, const OpzioniRiga2& o, const ArticoloRiga& a);

// The containers (or quantity) typed in the quantity dialog are refused when a sign stands inside
// them or a sign or comma is repeated.
bool CartValido(const QString& testo);

}  // namespace cellarix::velmadoc
