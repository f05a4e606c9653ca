#pragma once
// The trade register's main form "Registro di Commercializzazione Vino": deposit, period, kind of
// print, output device and print options; start-up with the choice of wine or oil, the options of
// "CANTINA.INI", the register parameters, the print run and the stop.
#include "VELMRTRA/Regcom.h"
#include "registers/forms/FormRegistro.h"

class QCheckBox;
class QGroupBox;
class QLabel;

namespace cellarix {
class CampoData;
}

namespace cellarix::velmrtra {

class FrmVbRegcom : public registri::FormRegistro {
    Q_OBJECT
public:
    explicit FrmVbRegcom(QWidget* parent = nullptr);

    // Start-up; false when the program cannot go on (the user has been told).
    bool Form_Load();
    Regcom& regcom() { return r_; }

private:
    void ComboDepositi_Click() override;
    void Solo_Intra_Click();
    void TuttiIDepositi_Click();
    void Par_Reg_Click() override;
    void CmdOK_Click() override;
    // The reset after start-up and after every run, with the options check; false when the program
    // is to end.
    bool ReimpostaStampa();
    void LeggiFileIni();
    // False when the program is to end (no deposit could be read).
    bool VerificaParCantina();
    void selezionaDeposito(int indice);
    Selezioni selezioni() const;

    Regcom r_;
    int16_t Prima_Lettura = 0;
    QString CodDepPrecedente;

    CampoData* TData;
    CampoData* TDataF;
    QCheckBox* St_Des_Art;
    QCheckBox* St_Riga_2;
    QCheckBox* SommaPerCategoria;
    QCheckBox* TuttiIDepositi;
    QCheckBox* Solo_Intra;
    QGroupBox* Dep_Es;
    QLabel* Lista_Dep_Esclusi;
};

}  // namespace cellarix::velmrtra
