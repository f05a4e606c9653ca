#pragma once
// The main form "Stampa  Documenti di Trasporto di Vastro": the document to print, the kind of print,
// the module and the row selections, the output device; its start-up, field handlers and print request.
#include "VELMPDOC/Documenti.h"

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

namespace cellarix::velmpdoc {

class FrmVbStBo : public QWidget {
    Q_OBJECT
public:
    explicit FrmVbStBo(QWidget* parent = nullptr);
    ~FrmVbStBo() override;

    // Start-up. False when the program must end (the user has been told).
    bool Form_Load();
    Documenti& documenti() { return doc_; }

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void costruisci();
    void ChiudiFilesVastro();
    // The fields into the logic's copy, and its captions back onto the form.
    void leggiCampi();
    void mostraCampi();

    void TipoDoc_Click(int indice);
    void tstampa_Click(int indice);
    void dstampa_Click(int indice);
    void NumeroBolla_Uscita();
    void RegIvaV_Uscita();
    void Modulo_Uscita();
    void DataFattura_Uscita();
    void Gruppo_F4();
    void Sottogruppo_F4();
    // The goods-group record of group and subgroup: its description, or the message and false.
    bool leggiGruppo(const QString& codice, QString& descrizione);
    void Gruppo_Uscita();
    void Sottogruppo_Uscita();
    void CmdOK_Click();
    void AltriDati_Click();
    void colora(QWidget* campo, bool abilitato);

    Documenti doc_;
    bool caricato_ = false;
    QString moduloSegnalato_;  // the refusal of the module the user was shown on leaving its field
    struct DataControllata {
        bool fatta = false;
        QString testo;
        bool valida = false;
    } dataControllata_;  // the invoice date OK checked last

    QButtonGroup* TipoDoc;
    QLineEdit* RegIvaV;
    QLineEdit* AlfaBolla;
    QLineEdit* NumeroBolla;
    QLineEdit* NumeroFattura;
    QLineEdit* AlfaFattura;
    CampoData* DataFattura;
    QButtonGroup* tstampa;
    QLineEdit* Modulo;
    QCheckBox* XNomenclatura;
    QCheckBox* SoloArtVino;
    QLineEdit* Gruppo;
    QLineEdit* Sottogruppo;
    QCheckBox* EsclusoGruppoMerc;
    QLabel* descr_Gruppo;
    QLabel* Descr_Sottogruppo;
    QButtonGroup* dstampa;
    QPushButton* Scegli;
    QLabel* Nome_Stampante;
    QPushButton* CmdOK;
    QPushButton* CmdExit;
    QPushButton* AltriDati;
    QCheckBox* Etichette;
    QComboBox* ComboDepositi;
    QLabel* Cod_Cli;
    QLabel* Descr_Cli;
    QLabel* CausaleMag;
    QLabel* DesCauMag;
    QLabel* Data_Bolla;
    QList<QLabel*> Deposito;
    ui::StatusPanel* pannello;
};

}  // namespace cellarix::velmpdoc
