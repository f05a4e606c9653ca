#pragma once
// The movement clean-up "Azzeramento Movimenti di Magazzino" in the mode the menu chose: deletion
// (all selected movements or their duplicates), deletion of reversal pairs, or field substitution,
// with the listing of what was touched on its own output device.
#include "VELMTOOL/EsaminaMov.h"
#include "VELMTOOL/forms/Finestra.h"
#include "shared/output/DispositivoUscita.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix {
class CampoData;
namespace ui {
class StatusPanel;
}
}  // namespace cellarix

namespace cellarix::velmtool {

class AzMovMag : public Finestra {
    Q_OBJECT
public:
    explicit AzMovMag(QWidget* parent = nullptr);

    bool Form_Load();
    void CmdOK_Click();

    long MovimentiTrattati = 0;

private:
    bool VerificaData(CampoData* campo);
    void DaData_Uscita();
    void AData_Uscita();
    void Articolo_F4();
    void Causale_F4(QLineEdit* campo);
    void Articolo_Uscita();
    void Causale_Uscita();
    void Causale2_Uscita();
    void Deposito0_Uscita();
    void Cambia_Click(int i);
    void ControllaInput(QLineEdit* campo);
    void PannelloNew();
    // The causal record; nothing (after the message) when it does not exist.
    bool VerificaCausale(const QString& codice, QByteArray& causale);
    SelezioniPulizia selezioni() const;
    // The date the field shows read again; false (after the message) for a text that is no date.
    bool rileggiData(CampoData* campo, int32_t& data, int32_t vuota);
    // One attempt of the OK button's run, from the unit's beginning to its end: false when the unit
    // did not begin. registrato: the run was stored.
    bool Pulisci(bool sostituzione, bool& registrato);

    int16_t modo_ = kModoCancellazione;
    int32_t DataDaSel = 0;
    int32_t DataASel = 0;
    int16_t CampoScelto = -1;
    int16_t TipoCausaleSel = 0;
    DispositivoUscita uscita_;

    CampoData* DaData;
    CampoData* AData;
    QLineEdit* Causale;
    QLineEdit* Causale2;
    QLineEdit* Deposito[2];
    QLineEdit* Articolo;
    QLabel* Descr_Cau;
    QLabel* Cau_Ric;
    QLabel* DesArt;
    QCheckBox* Storno;
    QCheckBox* No_Causale;
    QCheckBox* Doppi;
    QGroupBox* Sostituzione;
    QButtonGroup* Cambia;
    QLineEdit* Old_Val;
    QLineEdit* New_Val;
    QButtonGroup* dstampa;
    QPushButton* Scegli;
    QLabel* Nome_Stampante;
    QPushButton* CmdOK;
    QPushButton* CmdExit;
    QLabel* Label1;
    ui::StatusPanel* pannello;
};

}  // namespace cellarix::velmtool
