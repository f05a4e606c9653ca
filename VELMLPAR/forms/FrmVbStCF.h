#pragma once
// The main form of the customer and supplier listing: what to list and in which order, the
// selections with their look-ups and range checks, the common-master columns, the output device,
// the start-up with the saved column choices and the OK request.
#include "VELMLPAR/Elenco.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix::ui {
class StatusPanel;
}

namespace cellarix::velmlpar {

class FrmVbStCF : public QWidget {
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

protected:
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void costruisci();
    void collegaCampi();
    void Form_Unload();

    void CmdOK_Click();
    void Cli_For_Click();
    void TipoOrd_Click();
    void dstampa_Click(int indice);
    void DatiInStampa_Click(int indice);
    void CampiCliFor_Click();
    void CampiLiberi_Click();
    void Sep_Campo_Uscita();
    void Codice_Selezioni_Uscita();
    void Zona_F4();
    void Agente_F4();
    void Agente_Uscita();
    void CodiceNonEsistente(QLineEdit* campo, QLabel* descrizione);
    void Descritto_F4(QLineEdit* campo, QLabel* descrizione, int16_t tipo);
    void CercaConF4(QLineEdit* campo, QLabel* descrizione);
    void ControlloIntervallo(QLineEdit* campo, QLabel* descrizione);
    QString suggerimentoNoRic(int indice) const;
    qintptr handle() const { return handle_; }

    Scelte scelte_;
    QChar Separatore = QChar(124);
    QString fileParametri_;
    qintptr handle_ = 0;
    bool caricato_ = false;
    bool scaricato_ = false;
    int16_t CaricamentoInCorso = 0;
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
    QButtonGroup* No_Ric;
    QComboBox* Tp_Clifor;
    QCheckBox* Stampa_Progr;
    QButtonGroup* DatiInStampa;
    QPushButton* CampiCliFor;
    QPushButton* CampiLiberi;
    QLabel* VisAltriDati;
    QLabel* VisCampiLib;
    QButtonGroup* dstampa;
    QLineEdit* Sep_Campo;
    QPushButton* scegli;
    QLabel* Nome_Stampante;
    QPushButton* CmdOK;
    QPushButton* CmdExit;
    ui::StatusPanel* pannello;
};

}  // namespace cellarix::velmlpar
