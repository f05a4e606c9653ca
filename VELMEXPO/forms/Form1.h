#pragma once
// The main window "Trasferimento documenti ": the dealer, the documents, the output file and the
// listing device; the start-up that enters the program in the host menu; the OK request that runs
// the export of the dealer's layout.
#include "VELMEXPO/Esporta.h"
#include "VELMEXPO/Parametri.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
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

namespace cellarix::velmexpo {

inline const QString kTitoloForm1 = QStringLiteral("Trasferimento documenti ");

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // Start-up. False when the program must end (the user has been told).
    bool Form_Load();

    const Concessionario& concessionario() const { return p_; }
    QString FileParametri() const { return FileParametri_; }

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void costruisci();
    void chiudiFile();
    void CmdOK_Click();
    void F_BREM_Entrata();
    void F_BREM_Uscita();
    void AltriDati_Click();
    void Fat_Pro_Click(int indice);
    void TData_Uscita();
    void TDataF_Uscita();
    void Da_Num_Doc_Uscita();
    void A_Num_Doc_Uscita();
    void riempiFornitori();
    void rifiuta(const QString& testo, QWidget* fuoco);

    qintptr h_ = 0;
    bool caricato_ = false;
    QString FileParametri_;
    Concessionario p_;
    // The file name is the dealer's stored destination, not a name the user typed.
    bool nomeDaiParametri_ = false;
    int32_t DataIniziale = 0;
    int32_t DataFinale = 0;
    int32_t ProgressivoRiga = 0;

    QComboBox* F_BREM;
    QLineEdit* Nome_File;
    QGroupBox* Sce_Exp;
    QButtonGroup* Fat_Pro;
    QComboBox* ComboDepositi;
    CampoData* TData;
    CampoData* TDataF;
    QLabel* LabelDa;
    QLabel* LabelA;
    QLineEdit* Da_Num_Doc;
    QLineEdit* A_Num_Doc;
    QLineEdit* Alfa_Doc;
    QLineEdit* Reg_Iva;
    QLineEdit* Causale_Mag;
    QGroupBox* Frame3;
    QButtonGroup* Tipo_Fatt;
    QGroupBox* Frame6;
    QCheckBox* RiEsporta;
    QCheckBox* Contrassegna;
    QButtonGroup* dstampa;
    QPushButton* Scegli;
    QLabel* Nome_Stampante;
    QPushButton* CmdOK;
    QPushButton* AltriDati;
    QPushButton* CmdExit;
    ui::StatusPanel* pannello;
};

}  // namespace cellarix::velmexpo
