#pragma once
// An article of the article master as the editor sees it: its kind, the texts its fields show, and
// the record built or rewritten from what the user typed.
#include "shared/records/Record.h"

#include <QString>

#include <optional>

namespace cellarix::velmedit {

// What an article is, from its goods group and subgroup alone.
enum class TipoArticolo {
    CategoriaVino,      // "TV"/"CAT"
    CategoriaRegistro,  // "TV"/"R" + two characters: a category of the vinification register
    Formato,            // "TV"/"FRM": a bottle format
    Contrassegno,       // "TV"/"CIV" or "TV"/"CIA": a sales or purchase tax stamp
    Vuoto,              // "TV"/"VUO": a returnable empty or container
    Ordinario,          // anything else
};

// The kind of the texts of the group and subgroup fields: "gruppo/sottogruppo" trimmed at its ends.
TipoArticolo tipoArticolo(const QString& gruppo, const QString& sottogruppo);

// Amounts as the editor shows them: "###,##0.000" with the decimal comma.
QString formatoQuantita(double valore);
// A single-precision value as plain text with the decimal comma ("0,75"), as a field shows it while
// it has the focus and as the list of bottle formats holds it.
QString testoSingolo(float valore);
// A decimal number typed with the decimal comma and "." grouping thousands ("1.234,5"); blanks
// around it are ignored and an empty text is 0. nullopt when the text is no such number or does
// not fit a single-precision number.
std::optional<float> numeroDecimale(const QString& testo);
// The leading whole number of a text rounded half to even ("12" → 12, "" → 0); nullopt when it does
// not fit a 2-byte integer.
std::optional<int16_t> numeroIntero(const QString& testo);

// What the fields of the form hold when an article is saved.
struct CampiArticolo {
    QString codice;
    QString descr1, descr2;
    QString umPrincipale, moltiplicatore, umSecondaria;
    QString pesoLordo, litriBt;
    QString gruppo, sottogruppo;
    QString codiceIva, contrpartRic, codiceCatvino;
    QString codiceVuoto, descrCodiceVuoto;  // the empty's code, or its free text (campoLibero)
    QString codiceContenitore, contrivaVend;
    QString gradAlcolica, colore, tipo, annata;
    QString pezziPerConf;
    int articoloConfezione = 0;
    int contrSuCont = 0;
};

// A field whose text is no number the record can take: its control name.
struct CampoNonValido {
    QString campo;
};

// A new article record from the fields, every field the editor does not edit given its starting
// value. campoLibero: the empty's code is the free text (option DISATTIVA_CODICEVUOTO "SI").
std::optional<CampoNonValido> CreaArticolo(const CampiArticolo& campi, bool campoLibero, rec::Record& articolo);

// The edited fields carried into the stored record articolo; the rest stays as stored. Nothing is
// changed when a field is refused.
std::optional<CampoNonValido> AggiornaArticolo(const CampiArticolo& campi, bool campoLibero, rec::Record& articolo);

// What the stored article codArt still has that would point at nothing once it is deleted: its
// warehouse movements and the deposits where it has stock, as a text for the user; empty when
// nothing. h is the session of the host files.
QString LegamiArticolo(qintptr h, const QString& codArt);

}  // namespace cellarix::velmedit
