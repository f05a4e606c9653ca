#pragma once
// The two column forms of the listing: AltreSel, the customer/supplier columns with the request to
// substitute a code, and AltreSe2, the free fields. Both hand their result back through Scelte.
#include "VELMLPAR/Elenco.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace cellarix::ui {
class StatusPanel;
}

namespace cellarix::velmlpar {

class AltreSel : public QDialog {
public:
    AltreSel(Scelte& scelte, QWidget* parent = nullptr);

private:
    void Sost_Valori_Click();
    void CmdOK_Click();
    void CmdExit_Click();

    Scelte& scelte_;
    int16_t caricamento_ = 0;
    QButtonGroup* DatiInStampa;
    QCheckBox* Sost_Valori;
    QLineEdit* Vecchio;
    QLineEdit* Nuovo;
    ui::StatusPanel* pannello;
};

class AltreSe2 : public QDialog {
public:
    AltreSe2(Scelte& scelte, QWidget* parent = nullptr);

private:
    Scelte& scelte_;
    int16_t caricamento_ = 0;
    QButtonGroup* DatiInStampa;
    QGroupBox* Frame1;
    ui::StatusPanel* pannello;
};

}  // namespace cellarix::velmlpar
