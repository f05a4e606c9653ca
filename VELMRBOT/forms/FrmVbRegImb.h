#pragma once
// The bottling register's main form "Registro di Imbottigliamento": deposit, period, kind of print,
// output device and layout options; start-up, the options of "CANTINA.INI", the register
// parameters, the print run and the stop.
#include "VELMRBOT/Regimb.h"
#include "registers/forms/FormRegistro.h"

class QCheckBox;

namespace cellarix {
class CampoData;
}

namespace cellarix::velmrbot {

class FrmVbRegImb : public registri::FormRegistro {
    Q_OBJECT
public:
    explicit FrmVbRegImb(QWidget* parent = nullptr);

    // Start-up; false when the program cannot go on (the user has been told).
    bool Form_Load();
    Regimb& regimb() { return r_; }

private:
    void ComboDepositi_Click() override;
    void Par_Reg_Click() override;
    void CmdOK_Click() override;
    void AzzeraDatiStampa();
    void VerificaParCantina();
    void selezionaDeposito(int indice);
    Selezioni selezioni() const;

    Regimb r_;

    CampoData* TData;
    CampoData* TDataF;
    QCheckBox* Formato_A4;
    QCheckBox* Stampa_Riga3;
};

}  // namespace cellarix::velmrbot
