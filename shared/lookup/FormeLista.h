#pragma once
// The look-up list forms of the suite's pseudo-articles (goods group "TV" of the article master):
// catvino (wine categories), contenit (containers), vuoti (empties), contriva (sales tax stamps) and
// TAB_FORM (bottle formats with their capacity). The caller shows one modally (exec()) and then reads
// Scelta(1): the chosen line, or "" when none was chosen. A line holds the code in characters 1-13,
// " - " in 14-16, the description in 17-46 and, for TAB_FORM, the capacity right-aligned in 47-56.
#include "shared/lookup/Scelta.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace cellarix {

namespace rec {
class Record;
}

enum class ListaPseudoArticoli { catvino, contenit, vuoti, contriva, TAB_FORM };

// Whether an article master record belongs to the list (exact, case-sensitive tests).
bool elencato(ListaPseudoArticoli lista, const rec::Record& articolo);
// The list's line for an article master record, fields as stored.
QString rigaLista(ListaPseudoArticoli lista, const rec::Record& articolo);

class FormListaPseudoArticoli : public QDialog {
    Q_OBJECT
public:
    // Reads the article master (under the form's own window handle) and fills the list.
    FormListaPseudoArticoli(ListaPseudoArticoli lista, QWidget* parent = nullptr);

    // Cancel: Esc, "&Cancel" and also the window's close box, so that a form closed without a
    // choice never leaves an earlier answer in Scelta(1) for the caller to take.
    void reject() override;

protected:
    bool event(QEvent* evento) override;

private:
    void scegli();

    QListWidget* lista_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

class catvino : public FormListaPseudoArticoli {
public:
    explicit catvino(QWidget* parent = nullptr) : FormListaPseudoArticoli(ListaPseudoArticoli::catvino, parent) {}
};
class contenit : public FormListaPseudoArticoli {
public:
    explicit contenit(QWidget* parent = nullptr) : FormListaPseudoArticoli(ListaPseudoArticoli::contenit, parent) {}
};
class vuoti : public FormListaPseudoArticoli {
public:
    explicit vuoti(QWidget* parent = nullptr) : FormListaPseudoArticoli(ListaPseudoArticoli::vuoti, parent) {}
};
class contriva : public FormListaPseudoArticoli {
public:
    explicit contriva(QWidget* parent = nullptr) : FormListaPseudoArticoli(ListaPseudoArticoli::contriva, parent) {}
};
class TAB_FORM : public FormListaPseudoArticoli {
public:
    explicit TAB_FORM(QWidget* parent = nullptr) : FormListaPseudoArticoli(ListaPseudoArticoli::TAB_FORM, parent) {}
};

}  // namespace cellarix
