#pragma once
// "form_prova": the quantity of a row of input type 0 (containers and pieces per container) or 1
// (quantity and packages). Confirmed, it rewrites the row's quantity, amount, packages and second
// line; "OK  con   Vuoti" also asks for the document's empties calculation.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix::velmadoc {

class VasVb;

class FormProva : public QDialog {
    Q_OBJECT
public:
    FormProva(VasVb& vasvb, QWidget* parent = nullptr);

private:
    void Form_Load();
    void cart_LostFocus();
    void Conferma(bool conVuoti);
    void CreaRigaQuantita();

    VasVb& v_;
    QLabel* Contenitori;
    QLabel* molt;
    QLabel* PezziXCont;
    QLineEdit* cart;
    QLineEdit* pz;
    QPushButton* ok;
    QPushButton* ok_vuo;
};

}  // namespace cellarix::velmadoc
