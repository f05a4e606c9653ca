#pragma once
// The bottling register's main form "Registro di Imbottigliamento": deposit, period, kind of print,
// output device and layout options; start-up, the options of "CANTINA.INI", the register
// parameters, the print run and the stop.
#include "VELMRBOT/Regimb.h"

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

namespace cellarix::velmrbot {

class FrmVbRegImb : public QWidget {
    Q_OBJECT
public:
    explicit FrmVbRegImb(QWidget* parent = nullptr);
    ~FrmVbRegImb() override;

    // Start-up; false when the program cannot go on (the user has been told).
    bool Form_Load();
    Regimb& regimb() { return r_; }

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void costruisci();
    void Form_Unload();
    void ComboDepositi_Click();
    void Par_Reg_Click();
    void CmdOK_Click();
    void AzzeraDatiStampa();
    void VerificaParCantina();
    void selezionaDeposito(int indice);
    Selezioni selezioni() const;

    Regimb r_;
    bool caricato_ = false;
    bool scaricato_ = false;
    FrmParReg* parametri_ = nullptr;

    QComboBox* ComboDepositi;
    CampoData* TData;
    CampoData* TDataF;
    registri::CampiPeriodo* periodo_;
    QButtonGroup* tstampa;
    QButtonGroup* dstampa;
    QPushButton* scegli;
    QLabel* Nome_Stampante;
    QCheckBox* Formato_A4;
    QCheckBox* Stampa_Riga3;
    QCheckBox* Solo_Riepilogo;
    QPushButton* Par_Reg;
    QPushButton* CmdOK;
    QPushButton* CmdExit;
    ui::StatusPanel* pannello;
};

}  // namespace cellarix::velmrbot
