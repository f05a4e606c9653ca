#pragma once
// The tax-stamp register's main form "Registro Contrassegni Iva": deposit, period (two plain text
// date fields), kind of print (test, definitive, control), output device, summary only; start-up
// with the options of "CANTINA.INI", the print run and the stop.
#include "VELMRSTP/Regtap.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix::ui {
class StatusPanel;
}

namespace cellarix::velmrstp {

class FrmVbRegTap : public QWidget {
    Q_OBJECT
public:
    explicit FrmVbRegTap(QWidget* parent = nullptr);
    ~FrmVbRegTap() override;

    // Start-up; false when the program cannot go on (the user has been told).
    bool Form_Load();
    Regtap& regtap() { return r_; }

protected:
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void costruisci();
    void Form_Unload();
    void ComboDepositi_Click();
    void uscitaData(QLineEdit* campo);
    void CmdOK_Click();
    Selezioni selezioni() const;

    Regtap r_;
    bool caricato_ = false;
    bool scaricato_ = false;

    QComboBox* ComboDepositi;
    QLineEdit* TData;
    QLineEdit* TdataF;
    QButtonGroup* Tstampa;
    QButtonGroup* dstampa;
    QCheckBox* Solo_Riepilogo;
    QPushButton* scegli;
    QLabel* Nome_Stampante;
    QPushButton* CmdOK;
    QPushButton* CmdExit;
    ui::StatusPanel* pannello;
};

}  // namespace cellarix::velmrstp
