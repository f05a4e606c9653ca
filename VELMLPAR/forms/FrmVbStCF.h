#pragma once
// The main form of the customer and supplier listing: what to list and in which order, the
// selections with their look-ups and range checks, the common-master columns, the output device,
// the start-up with the saved column choices and the OK request.
#include "VELMLPAR/Elenco.h"
#include "shared/forms/FormElenco.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix::velmlpar {

class FrmVbStCF : public FormElenco {
    Q_OBJECT
public:
    explicit FrmVbStCF(QWidget* parent = nullptr);
    ~FrmVbStCF() override;

    // Start-up: saved column choices, host libraries and files, defaults, printer. False when the
    // libraries or a host file could not be opened (the user has been told).
    bool Form_Load();

    Scelte& scelte() { return scelte_; }
    Selezioni selezioni() const;
    QString FileParametri() const { return fileParametri_; }

private:
    void costruisci();
    void collegaCampi();
    void Form_Unload() override;

    void CmdOK_Click() override;
    void Cli_For_Click();
    void TipoOrd_Click();
    void CampiCliFor_Click();
    void CampiLiberi_Click();
    void Sep_Campo_Uscita() override;
    void Codice_Selezioni_Uscita();
    void Zona_F4();
    void Agente_F4();
    void Agente_Uscita();
    void CodiceNonEsistente(QLineEdit* campo, QLabel* descrizione);
    void Descritto_F4(QLineEdit* campo, QLabel* descrizione, int16_t tipo);
    void CercaConF4(QLineEdit* campo, QLabel* descrizione);
    void ControlloIntervallo(QLineEdit* campo, QLabel* descrizione);
    QString suggerimentoNoRic(int indice) const override;
    QString& ordineColonne() override { return scelte_.SuAnagrafeCom; }
    qintptr handle() const { return handle_; }

    Scelte scelte_;
    QChar Separatore = QChar(124);
    QString fileParametri_;
    qintptr handle_ = 0;
    rec::Record RecAnagra;
    rec::Record RecClifor;

    QButtonGroup* Cli_For;
    QButtonGroup* TipoOrd;
    QLineEdit* Zona;
    QLineEdit* Sottozona;
    QLineEdit* Sottoconto;
    QLineEdit* Codice_Agente;
    QLineEdit* Codice_Pagamento;
    QLineEdit* Gruppo;
    QLineEdit* Codice_Nazione;
    QLineEdit* Da_Codice;
    QLineEdit* A_Codice;
    QLineEdit* Codice_Selezioni;
    QLabel* descr_zona;
    QLabel* Descr_Sottoconto;
    QLabel* descr_Agente;
    QLabel* Descr_Pagamento;
    QLabel* Descr_Gruppo;
    QLabel* Descr_Nazione;
    QLabel* descr_Cli_Inizio;
    QLabel* descr_Cli_Fine;
    QLabel* Label7;
    QLabel* Label10;
    QComboBox* Tp_Clifor;
    QCheckBox* Stampa_Progr;
    QPushButton* CampiCliFor;
    QPushButton* CampiLiberi;
    QLabel* VisAltriDati;
    QLabel* VisCampiLib;
};

}  // namespace cellarix::velmlpar
