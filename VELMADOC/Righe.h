#pragma once
// The fixed-column row texts the add-on exchanges with the host's document entry: the columns of a
// row event's text for each kind of document, the copy of an event's fields into a body row, and
// the small rules that turn a row's quantity into packages and pieces.
#include <QString>

#include <cstdint>

namespace cellarix::velmadoc {

// Kinds of document: 0-3 delivery notes and invoices, 4 and 5 made from commitments, 6 commitments.
struct ColonneRiga {
    int16_t PuntFineR2 = 0;
    int16_t PuntArt = 0;
    int16_t InizioR2 = 0;
    int16_t PuntQta = 0;
    int16_t PuntCol = 0;
    int16_t NcarQta = 0;
};

// The event-text columns of TipoDocumento; another kind leaves c as it was.
void PuntaRigaDati(int16_t TipoDocumento, ColonneRiga& c);

// width characters of testo from the 1-based column colonna (fewer at the end of the text).
QString colonne(const QString& testo, int colonna, int larghezza);
// Puts valore, padded or cut to width, at the 1-based column colonna, growing testo with blanks.
void poniColonne(QString& testo, int colonna, int larghezza, const QString& valore);

// The three rewriters: the event's fields into the body row, then the event text becomes the row.
void Riga_da_BolleFatt(QString& RigaCorpo, QString& RigaDoc);
void Riga_da_Impegni(QString& RigaCorpo, QString& RigaDoc);
void Riga_da_Bol_Fa_Impegni(QString& RigaCorpo, QString& RigaDoc, int16_t TipoDocumento);
// The rewriter of the kind of document (none for another kind).
void RiscriviRiga(QString& RigaCorpo, QString& RigaDoc, int16_t TipoDocumento);

// A number as the add-on writes it: no trailing zeros, decimal point.
QString numero(double valore);
// A value that is not whole has its first comma made a point and is written again as a number.
QString FormaPuntoDecimale(const QString& valore);

// The quantity q turned into packages of pezzi pieces when it divides evenly; otherwise the quantity
// stays and the pieces become "1".
void RegolaColli(double q, QString& QtaRiga, QString& PezziRiga);

// The separator-row rule of the options, corrected to six characters; empty stays empty.
QString CorreggiRigheStacco(const QString& regola);

// The kind of document and its position among the document-input parameters, from the causal
// field's control id and the causal's characters at offsets 38, 42 and 93; unchanged when the
// character at 38 is neither "0" nor "1".
void ClassificaDocumento(int id, QChar c38, QChar c42, QChar c93, int16_t& TipoDocumento, int16_t& posizione);

}  // namespace cellarix::velmadoc
