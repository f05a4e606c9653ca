#pragma once
// The excise register's main form "Registro merci  in sospensione di Accisa": deposit, period, kind of
// print, output device, restore mode and the zero-excise option; start-up, the register parameters,
// the print run, the document returns and the stop.
#include "VELMREXC/Regacc.h"
#include "registers/forms/FormRegistro.h"

class QCheckBox;

namespace cellarix {
class CampoData;
}

namespace cellarix::velmrexc {

class FrmVbRegAcc : public registri::FormRegistro {
    Q_OBJECT
public:
    explicit FrmVbRegAcc(QWidget* parent = nullptr);

    // Start-up; false when the program cannot go on (the user has been told).
    bool Form_Load();
    Regacc& regacc() { return r_; }

private:
    void ComboDepositi_Click() override;
    // TData from the deposit's last definitive print: the day after it, empty when never printed.
    void proponiInizio();
    // After a run, what it or another print may have stored is read again, as the next start would
    // read it; prima is what the form held before the run.
    void rileggiProgressivi(const QString& prima);
    void Ripristina_Stampa_Click();
    void Command1_Click();
    void Par_Reg_Click() override;
    void CmdOK_Click() override;
    void LeggiFileIni();
    // False when the program is to end (no deposit could be read).
    bool VerificaParCantina();
    void ReimpostaStampa();

    Regacc r_;

    CampoData* TData;
    CampoData* TDataF;
    QPushButton* Command1;
    QCheckBox* Ripristina_Stampa;
    QCheckBox* Escluso_Acc_Zero;
};

}  // namespace cellarix::velmrexc
