#pragma once
// The year change "Azzeramento Movimenti di Cellarix": the limit date, the reset of the registers'
// progress and the progress of the first three deposits.
#include "VELMTOOL/forms/Finestra.h"

#include <QStringList>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace cellarix {
class CampoData;
}

namespace cellarix::velmtool {

class AzMovCel : public Finestra {
    Q_OBJECT
public:
    explicit AzMovCel(QWidget* parent = nullptr);

    bool Form_Load();
    void CmdOK_Click();

private:
    void FData_Uscita();
    // The stored progressives of the first three deposits in the rows.
    void mostraProgressivi();
    // One attempt of the OK button's run, from the unit's beginning to its end; testo is the fiscal
    // year's start as the deposits' reset writes it.
    void Azzera(const QString& testo);

    CampoData* FData;
    QCheckBox* AzzPrRiga;
    QLineEdit* Deposito[3];
    QLineEdit* UltDtRCom[3];
    QLineEdit* ProRigaC[3];
    QLineEdit* UltDtRImb[3];
    QLineEdit* ProRigaI[3];
    QPushButton* CmdOK;
    QPushButton* CmdExit;
    int32_t DataLimite = 0;
    QStringList TabDepositi;
};

}  // namespace cellarix::velmtool
