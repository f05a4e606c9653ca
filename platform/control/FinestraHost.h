#pragma once
// The stand-in of the host's document-entry (or journal-entry) window that drives an add-on: the
// document's fields, its body rows and the buttons that raise the control's events in the host's
// order (a new document 12; a row confirmed 16 then 22; a row changed 18 then 23; a row removed 17
// then 24; the document saved 14, and the next one begun with 12; the window closed 10). Plain, as
// the host menu is: enough for a user to see an add-on work on a company.
#include "platform/control/Vasocx32.h"

#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QTableWidget;

namespace cellarix::control {

struct CampoHost {
    int id;             // control id the add-on reads the field by
    QString nome;       // object name of the field
    QString etichetta;
    QString testo;      // initial text
};

// A field of the body row the host composes from what the user types: placed at a 1-based column
// of the row text, cut to its width, right-aligned for numbers.
struct CampoRigaHost {
    QString nome;
    QString etichetta;
    int colonna;
    int larghezza;
    bool destra = false;
};

// What the host fills in a row from the article master when the article's code is typed.
struct ArticoloHost {
    QString descrizione;
    QString descrizione2;
    QString unita;
};

// A column of the body as the window shows it: the row text's characters from a 1-based column of
// a row the host composed, or the field of that index of a row written as fields joined by TABs
// (the rows the add-ons write); -1 for none.
struct ColonnaCorpo {
    QString etichetta;
    int colonna;
    int larghezza;
    int campoTab = -1;
    bool destra = false;
};

struct DescrizioneHost {
    QString titolo;
    QList<CampoHost> campi;
    bool conCorpo = true;
    // One event a row, the one whose text the add-on hands back (16 new, 18 changed, 17 removed),
    // in place of that event followed by the row's own (22, 23, 24): an add-on that opens a dialog
    // for either would open it twice for one row.
    bool soloConferma = false;
    // The row fields, and the row text they are written into (from the document's fields).
    QList<CampoRigaHost> campiRiga;
    std::function<QString(const Vasocx32&)> rigaVuota;
    // The object names of the row's code field and of the fields the article master fills when the
    // code typed there is found: the two descriptions and the unit.
    QString campoCodice, campoDescrizione, campoDescrizione2, campoUnita;
    std::function<std::optional<ArticoloHost>(const QString& codice)> articolo;
    // The body's columns; none shows each row as one text.
    QList<ColonnaCorpo> colonneCorpo;
    // The control id of the document's letter and number ("B000001"): a document saved, the next
    // one begins under the next number of the letter. 0 when the window numbers nothing.
    int campoNumero = 0;
    // The key text of the document events (12, 13, 14) from the fields.
    std::function<QString(const Vasocx32&)> chiave;
};

// The host's document entry: kind, letter and number, causal and customer; a row's article from
// the company's article master.
DescrizioneHost documentoMagazzino();
// The host's journal entry ("Prima Nota"): registration date and number; the key of a saved
// entry is the date as AAAAMMGG, a blank and the number in five digits.
DescrizioneHost primaNota();

class FinestraHost : public QWidget {
    Q_OBJECT
public:
    FinestraHost(Vasocx32& controllo, DescrizioneHost descrizione, QWidget* parent = nullptr);
    void centra();

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void aggiornaCorpo();
    void componiRiga();
    void compilaDaArticolo();
    // Begins the next document: the next number, event 12 (which empties the body and the row).
    void nuovoDocumento();
    void svuotaRiga();
    void solleva(int numero, const QStringList& argomenti);
    int rigaScelta() const;
    QLineEdit* campoRiga(const QString& nome) const;

    Vasocx32& controllo_;
    DescrizioneHost descrizione_;
    QTableWidget* Corpo = nullptr;
    QLineEdit* TestoRiga = nullptr;
    QLineEdit* Numero = nullptr;
    QList<QLineEdit*> campiRiga_;
    QString codiceCompilato_;  // the code whose article filled the row last
    QMap<QString, qint64> ultimoSalvato_;  // per letter, the number of the last document saved
    bool chiudendo_ = false;
    bool righeDaSalvare_ = false;
};

// Adds the script verbs `field ID TEXT`, `row INDEX TEXT` and `event N [ARG...]` over the control
// (TEXT is the rest of the line, blanks kept, "\t" a TAB and "\\" a backslash).
void registraComandiScript(Vasocx32& controllo);

// The program of an add-on after its form carrying the control is made: the host window of
// descrizione around the control; with a UI script the script's lines raise the events, without
// one the window opens and raises event 9 as the host opens the add-on. caricamento, when given,
// is the add-on's load, run once the script's recorder takes the boxes it shows; false ends the
// program with status 1. Returns the program's status.
int eseguiAddOn(Vasocx32& controllo, const DescrizioneHost& descrizione,
                const std::function<bool()>& caricamento = {});

}  // namespace cellarix::control
