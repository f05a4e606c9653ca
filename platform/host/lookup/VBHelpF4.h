#pragma once
// The host's look-up window: a modal list of the records of one host table (a look-up "kind"),
// with a search box, from which the user picks one row. The caller gets the row as a fixed-width
// 8-bit text and reads its fields by position, so each kind's row layout is fixed here:
//
//   kind  1 common master (ANAGRA)         1-6 code, 10-49 name, 51-75 town
//   kind  2 VAT codes (TABCOM "CI ")       1-3 code, 6-25 description
//   kind  3 payment terms (TPAGAME)        1-3 code, 7-36 description
//   kind  4 zones (TABCOM "ZN ")           1-2 zone, 4-6 sub-zone (blank for a zone), 10-29 description
//   kind  6 customers (CLIFOR "C")         1-6 code, 10-49 name (ANAGRA), 51-75 town
//   kind  7 suppliers (CLIFOR "F")         1-6 code, 10-49 name (ANAGRA), 51-75 town
//   kind 11 goods groups (TABAZI "GM ")    1-2 group, 4-6 subgroup (blank for a group), 10-29 description
//   kind 14 warehouse causals (TABCOM "CM ") 1-3 code, 7-26 description
//   kind 17 accounts (CAUCON "P")          1-2 group, 4-5 account, 7-9 sub-account, 12-36 description
//   kind 22 agents (TABAZI "AG ")          1-6 code, 10-49 name (ANAGRA), 51-75 town
//   kind 30 articles (ANGART)              1-13 CodArt, 15-44 DescrArt, 46-75 DescrArt2
//   kind 33 articles (ANGART)              1-13 CodArt, 17-46 DescrArt
//   kind 43 countries (NAZIONI)            1-3 code, 7-26 description
//   kind 50 groups (GRPCLFR)               1-6 code, 10-39 description
//   kind 51 deposit contracts (file 63)    1-15 code, 19-100 the empties of its rows
//
// Search modes: 1 looks up a code (the list shows every row and the highlight goes to the first
// code that begins with the search text, or else to the first greater one); 3 looks up a text (the
// list shows only the rows whose description contains it, letter case ignored). The search starts
// from the text of the field the caller names, and the user may change it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdint>

class QWidget;

namespace cellarix::host {

inline constexpr int16_t RicercaAnagrafiche = 1;
inline constexpr int16_t RicercaCodiciIva = 2;
inline constexpr int16_t RicercaPagamenti = 3;
inline constexpr int16_t RicercaZone = 4;
inline constexpr int16_t RicercaClienti = 6;
inline constexpr int16_t RicercaFornitori = 7;
inline constexpr int16_t RicercaGruppiMerceologici = 11;
inline constexpr int16_t RicercaCausaliMagazzino = 14;
inline constexpr int16_t RicercaConti = 17;
inline constexpr int16_t RicercaAgenti = 22;
inline constexpr int16_t RicercaArticoli = 30;
inline constexpr int16_t RicercaArticoliDescrizione = 33;
inline constexpr int16_t RicercaNazioni = 43;
inline constexpr int16_t RicercaGruppiClientiFornitori = 50;
inline constexpr int16_t RicercaContratti = 51;

inline constexpr int16_t RicercaPerCodice = 1;
inline constexpr int16_t RicercaPerTesto = 3;

// Width of the row a look-up hands back.
inline constexpr int LunghezzaRigaRicerca = 100;

// Shows the look-up of kind tipo over finestra and waits until it closes. 1 when the user chose a
// row: buffer then holds it in Windows-1252, cut or blank-padded to the buffer's length (100 when
// the buffer is empty). 0 when no row was chosen and -1 for a kind there is no look-up for; in both
// cases the buffer is left as it was. campo is the field whose text starts the search (may be null);
// riservato is passed as 0 by every caller and not used.
int16_t VBHelpF4(QWidget* finestra, QWidget* campo, int16_t riservato, int16_t modo, int16_t tipo,
                 QByteArray& buffer);

// One row of a look-up: what the window shows and what it hands back.
struct RigaRicerca {
    QString codice;       // the code as shown and searched in mode 1
    QString descrizione;  // the text as shown and searched in mode 3
    QString riga;         // the row handed back, LunghezzaRigaRicerca characters
};

struct TipoRicerca {
    int16_t tipo;
    QString titolo;             // the window's caption
    QString colonnaDescrizione;  // heading of the description column
    // The rows in key order, read under handle h (files opened and closed again around the scan).
    QList<RigaRicerca> (*leggi)(qintptr h);
};

// The look-up kinds, one entry each; nullptr for a kind there is no look-up for.
const TipoRicerca* tipoRicerca(int16_t tipo);

}  // namespace cellarix::host
