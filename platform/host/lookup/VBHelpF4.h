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
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <vector>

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

// The rows of a look-up, kept as their 8-bit texts in one buffer and decoded when asked for: three
// strings a row would keep close to 500 MB for a million customers.
class RigheRicerca {
public:
    void append(const RigaRicerca& r);

    qsizetype size() const { return qsizetype(fini_.size() / 3); }
    bool isEmpty() const { return fini_.empty(); }
    RigaRicerca at(qsizetype i) const { return {codice(i), descrizione(i), riga(i)}; }
    RigaRicerca first() const { return at(0); }
    RigaRicerca last() const { return at(size() - 1); }
    QString codice(qsizetype i) const { return testo(i, 0); }
    QString descrizione(qsizetype i) const { return testo(i, 1); }
    QString riga(qsizetype i) const;

    // The searches of the window, on the texts as kept: most need no string of their own.
    bool codiceIniziaCon(qsizetype i, const QString& testo) const;
    int confrontaCodice(qsizetype i, const QString& testo) const;
    bool descrizioneContiene(qsizetype i, const QString& testo) const;

    class const_iterator {
    public:
        const_iterator(const RigheRicerca* righe, qsizetype i) : righe_(righe), i_(i) {}
        RigaRicerca operator*() const { return righe_->at(i_); }
        const_iterator& operator++()
        {
            ++i_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const RigheRicerca* righe_;
        qsizetype i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    QByteArrayView byte(qsizetype i, int parte) const;
    QString testo(qsizetype i, int parte) const;
    bool inUtf8(qsizetype i) const;

    QByteArray testi_;
    // Where each row's code, description and row end in testi_, three to a row.
    std::vector<qsizetype> fini_;
    // The few rows holding a text the code page cannot give back as it was, kept as UTF-8.
    std::vector<qsizetype> inUtf8_;
};

// The reading of a look-up's rows, a few at a time: the window shows the first rows while it reads on.
class LetturaRicerca {
public:
    virtual ~LetturaRicerca() = default;
    // Appends the rows of up to n more records to righe, in key order; false once all are read.
    virtual bool leggi(RigheRicerca& righe, qsizetype n) = 0;
};

struct TipoRicerca {
    int16_t tipo;
    QString titolo;             // the window's caption
    QString colonnaDescrizione;  // heading of the description column
    // A reading of the rows in key order under handle h; its files stay open under h while it lives.
    std::unique_ptr<LetturaRicerca> (*apri)(qintptr h);

    // Every row at once.
    RigheRicerca leggi(qintptr h) const;
};

// The look-up kinds, one entry each; nullptr for a kind there is no look-up for.
const TipoRicerca* tipoRicerca(int16_t tipo);

// For tests: the look-up window reads primi rows before it shows and ognuno at each step after; with
// aMano it takes no step of its own, only those AvanzaRicerca asks for (and those a search, a choice
// or a move to a row not read yet needs). Defaults restored with PassiRicerca().
void PassiRicerca(qsizetype primi = 0, qsizetype ognuno = 0, bool aMano = false);
// One step of the reading of the open look-up window finestra; false once every row is read.
bool AvanzaRicerca(QWidget* finestra);

}  // namespace cellarix::host
