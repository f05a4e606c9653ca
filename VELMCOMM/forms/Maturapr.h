#pragma once
// "Lista Provvigioni Cliente": one customer's commission instalments in a grid filtered by due date;
// a click on a row switches its accrued flag, "&Varia" sets its due date, "&OK" writes the changes
// back and goes on with the next customer, "&Fine" stops the entry's processing.
#include "VELMCOMM/Provvigioni.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace cellarix {
class CampoData;
}

namespace cellarix::velmcomm {

class Maturapr : public QDialog {
    Q_OBJECT
public:
    explicit Maturapr(Stato& stato, QWidget* parent = nullptr);

private:
    void Form_Load();
    void InizializzaGriglia();
    void MettiRigheSuGriglia();
    void DaData_LostFocus();
    void AData_LostFocus();
    void Data_Scadenza_GotFocus();
    void Data_Scadenza_LostFocus();
    void Grid1_Click();
    void Ok_Var_Click();
    void OK_Click();
    void Annulla_Click();
    // The grid row's entry of IndiceRighe; 0 for no row.
    int indiceCorrente() const;

    Stato& s_;
    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QGroupBox* Frame3;
    QLineEdit* AnaCom_0;
    QLineEdit* AnaCom_1;
    QLabel* RagSoc_0;
    QLabel* RagSoc_1;
    CampoData* DaData;
    CampoData* AData;
    CampoData* Data_Scadenza;
    QLabel* Tot_Righe;
    QPushButton* Ok_Var;
    QTableWidget* Grid1;
    QLabel* NCli;
    QPushButton* OK;
    QPushButton* Annulla;
};

// The form-local check of a date box: false for an empty box ("  /  /    ") and for a text that is
// no date (with a beep); a date is written back as dd/mm/yyyy.
bool CompletaDataBox(CampoData& box);

}  // namespace cellarix::velmcomm
