#pragma once
// The excise register's main form "Registro merci  in sospensione di Accisa": deposit, period, kind of
// print, output device, restore mode and the zero-excise option; start-up, the register parameters,
// the print run, the document returns and the stop.
#include "VELMREXC/Regacc.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace cellarix {
class CampoData;
class FrmParReg;
namespace ui {
class StatusPanel;
}
namespace registri {
class CampiPeriodo;
}
}  // namespace cellarix

namespace cellarix::velmrexc {

class FrmVbRegAcc : public QWidget {
    Q_OBJECT
public:
    explicit FrmVbRegAcc(QWidget* parent = nullptr);
    ~FrmVbRegAcc() override;

    // Start-up; false when the program cannot go on (the user has been told).
    bool Form_Load();
    Regacc& regacc() { return r_; }

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void costruisci();
    void Form_Unload();
    void ComboDepositi_Click();
    void Tstampa_Click(int indice);
    void Ripristina_Stampa_Click();
    void Command1_Click();
    void Par_Reg_Click();
    void CmdOK_Click();
    void LeggiFileIni();
    // False when the program is to end (no deposit could be read).
    bool VerificaParCantina();
    void ReimpostaStampa();

    Regacc r_;
    bool caricato_ = false;
    bool scaricato_ = false;
    FrmParReg* parametri_ = nullptr;

    QComboBox* ComboDepositi;
    CampoData* TData;
    CampoData* TDataF;
    registri::CampiPeriodo* periodo_;
    QButtonGroup* Tstampa;
    QButtonGroup* dstampa;
    QPushButton* scegli;
    QLabel* Nome_Stampante;
    QPushButton* Command1;
    QCheckBox* Ripristina_Stampa;
    QCheckBox* Escluso_Acc_Zero;
    QPushButton* Par_Reg;
    QPushButton* CmdOK;
    QPushButton* CmdExit;
    ui::StatusPanel* pannello;
};

}  // namespace cellarix::velmrexc
