#pragma once
// The stand-in of the host's document-entry (or journal-entry) window that drives an add-on: the
// document's fields, its body rows and the buttons that raise the control's events in the host's
// order (a new document 12; a row confirmed 16 then 22; a row changed 18 then 23; a row removed 17
// then 24; the document saved 14; the window closed 10). Plain, as the host menu is: enough for a
// user to see an add-on work on a company.
#include "platform/control/Vasocx32.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QTableWidget;

namespace cellarix::control {

struct CampoHost {
    int id;             // control id the add-on reads the field by
    QString nome;       // object name of the field
    QString etichetta;
    QString testo;      // initial text
};

struct DescrizioneHost {
    QString titolo;
    QList<CampoHost> campi;
    bool conCorpo = true;
    // The key text of the document events (12, 13, 14) from the fields.
    std::function<QString(const Vasocx32&)> chiave;
};

// The host's document entry: kind, causal and customer.
DescrizioneHost documentoMagazzino();
// The host's journal entry ("Prima Nota"): registration date and number; the key of a saved
// entry is the date as AAAAMMGG, a blank and the number in five digits.
DescrizioneHost primaNota();

class FinestraHost : public QWidget {
    Q_OBJECT
public:
    FinestraHost(Vasocx32& controllo, DescrizioneHost descrizione, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void aggiornaCorpo();
    void solleva(int numero, const QStringList& argomenti);
    int rigaScelta() const;

    Vasocx32& controllo_;
    DescrizioneHost descrizione_;
    QTableWidget* Corpo = nullptr;
    QLineEdit* TestoRiga = nullptr;
    bool chiudendo_ = false;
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
