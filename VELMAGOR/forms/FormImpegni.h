#pragma once
// The form "Impegni per Agente": period, agents, deposit, article and print options; the start-up
// that enters the program in the host menu; the OK request that prints the commitments.
#include "VELMAGOR/Impegni.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix {
class CampoData;
namespace ui {
class StatusPanel;
}
}  // namespace cellarix

namespace cellarix::velmagor {

class FormImpegni : public QWidget {
    Q_OBJECT
public:
    explicit FormImpegni(QWidget* parent = nullptr);
    ~FormImpegni() override;

    // Start-up. False when the program must end (the user has been told).
    bool Form_Load();

    Stato& stato() { return stato_; }
    Selezioni selezioni() const;

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void costruisci();
    void ChiudiFilesVastro();

    void CmdOK_Click();
    void dstampa_Click(int indice);
    void TData_Uscita();
    void TDataF_Uscita();
    void Agente_Uscita(QLineEdit* campo);
    void CercaConF4(int16_t KeyCode, QLineEdit* codage);
    void Articolo_F4();
    void Articolo_Uscita();

    Stato stato_;
    bool caricato_ = false;
    int32_t DataIniziale = 0;
    int32_t DataFinale = 0;
    QString CodDepSel;
    QString DepLav;
    QString Descr_Agente;

    CampoData* TData;
    CampoData* TDataF;
    QLineEdit* DaAgente;
    QLineEdit* AAgente;
    QComboBox* ComboDepositi;
    QLineEdit* Articolo;
    QCheckBox* SaltoAlCambio;
    QCheckBox* EscludiFM;
    QCheckBox* SoloArtVino;
    QButtonGroup* tstampa;
    QButtonGroup* TpOrd;
    QButtonGroup* dstampa;
    QPushButton* Scegli;
    QLabel* Nome_Stampante;
    QPushButton* CmdOK;
    QPushButton* CmdExit;
    ui::StatusPanel* pannello;
};

}  // namespace cellarix::velmagor
