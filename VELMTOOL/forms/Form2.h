#pragma once
// "Tabella dei Ricarichi su Listini": the managed price lists with their mark-ups, discounts,
// deposit and decimals, and the managed deposits, stored in the per-company parameter file.
#include "VELMTOOL/Listini.h"
#include "shared/config/ParametriMostrati.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;

namespace cellarix::ui {
class StatusPanel;
}

namespace cellarix::velmtool {

class Form2 : public QDialog {
    Q_OBJECT
public:
    explicit Form2(QWidget* parent = nullptr);

    void Form_Load();
    void Comferma_Click();

private:
    // Row i's texts as the table shows them.
    RigaListino riga(int i) const;

    // The 15 lists' and 4 deposits' keys as the table showed them.
    ParametriMostrati mostrati_;

    QLineEdit* Listino[15];
    QLineEdit* Ricarico[15];
    QLineEdit* Sc1[15];
    QLineEdit* Sc2[15];
    QLineEdit* Deposito[15];
    QLineEdit* Decimali[15];
    QLineEdit* Dp_Ges[4];
    QPushButton* Comferma;
    ui::StatusPanel* pannello;
};

}  // namespace cellarix::velmtool
