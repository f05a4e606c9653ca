#pragma once
// The trade register's main form "Registro di Commercializzazione Vino": deposit, period, kind of
// print, output device and print options; start-up with the choice of wine or oil, the options of
// "CANTINA.INI", the register parameters, the print run and the stop.
#include "VELMRTRA/Regcom.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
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

namespace cellarix::velmrtra {

class FrmVbRegcom : public QWidget {
    Q_OBJECT
public:
    explicit FrmVbRegcom(QWidget* parent = nullptr);
    ~FrmVbRegcom() override;

    // Start-up; false when the program cannot go on (the user has been told).
    bool Form_Load();
    Regcom& regcom() { return r_; }

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void costruisci();
    void Form_Unload();
    void ComboDepositi_Click();
    void Solo_Intra_Click();
    void TuttiIDepositi_Click();
    void Par_Reg_Click();
    void CmdOK_Click();
    // The reset after start-up and after every run, with the options check; false when the program
    // is to end.
    bool ReimpostaStampa();
    void LeggiFileIni();
    // False when the program is to end (no deposit could be read).
    bool VerificaParCantina();
    void selezionaDeposito(int indice);
    Selezioni selezioni() const;

    Regcom r_;
    bool caricato_ = false;
    bool scaricato_ = false;
    int16_t Prima_Lettura = 0;
    QString CodDepPrecedente;
    FrmParReg* parametri_ = nullptr;

    QComboBox* ComboDepositi;
    CampoData* TData;
    CampoData* TDataF;
    registri::CampiPeriodo* periodo_;
    QButtonGroup* Tstampa;
    QButtonGroup* dstampa;
    QPushButton* scegli;
    QLabel* Nome_Stampante;
    QCheckBox* St_Des_Art;
    QCheckBox* St_Riga_2;
    QCheckBox* SommaPerCategoria;
    QCheckBox* TuttiIDepositi;
    QCheckBox* Solo_Intra;
    QCheckBox* Solo_Riepilogo;
    QGroupBox* Dep_Es;
    QLabel* Lista_Dep_Esclusi;
    QPushButton* Par_Reg;
    QPushButton* CmdOK;
    QPushButton* CmdExit;
    ui::StatusPanel* pannello;
};

}  // namespace cellarix::velmrtra
