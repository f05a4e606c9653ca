#pragma once
// "Scelta Clienti da Esportare": creates and edits one dealer's section of the dealer parameter
// store; OK saves and closes, any other close saves nothing.
#include "shared/config/ParametriMostrati.h"

#include <QDialog>

#include <QHash>

#include <array>
#include <utility>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix::ui {
class StatusPanel;
}

namespace cellarix::velmexpo {

class ParClienti : public QDialog {
    Q_OBJECT
public:
    ParClienti(QString FileParametri, QWidget* parent = nullptr);

private:
    struct Riga {
        QLineEdit* Cod_Cli_Vastro;
        QLineEdit* Cod_Cli_Brem;
        QLineEdit* Rag_Soc_Cli;
    };
    QString sezione() const;
    void Cod_For_Brem_Uscita();
    void Tracciato_Uscita();
    void Cod_Max_Cli_Uscita();
    void Sec_cli_Uscita();
    void layout06(bool si);
    // What OK writes for what the window holds now.
    QList<VoceParametro> voci() const;
    // Each field with the key ("[sezione] chiave") it is written to.
    std::vector<std::pair<QLineEdit*, QString>> campiChiavi() const;
    void CmdOK_Click();
    void ParRec_Click();
    QString hintTracciato() const;

    QString FileParametri_;
    ParametriMostrati mostrati_;
    QHash<const QLineEdit*, QString> caricati_;  // each field as the dealer's choice filled it
    QLineEdit* Cod_For_Brem;
    QLineEdit* Descr_For;
    QLineEdit* Tracciato;
    QLineEdit* Serie;
    QLineEdit* Causale_Mag;
    QLineEdit* Nome_File_Generato;
    QLineEdit* Rif_Bolla;
    QLabel* LabelCliente1;
    QLineEdit* Cod_Max_Cli_Vastro;
    QLineEdit* Sep_Campo;
    QPushButton* ParRec;
    QLabel* LabelCliente2;
    QLineEdit* Sec_cli_Vastro;
    QGroupBox* Frm_Consorzio;
    QLineEdit* Nome_File_Ori;
    QLineEdit* Listino_Quote;
    QLineEdit* Alfa_Bolle_Quote;
    QGroupBox* Frame2;
    QGroupBox* Frame3;
    QLabel* Label3_2;
    QLabel* Label3_3;
    std::array<Riga, 40> righe_{};  // 0-19 are rows 0-19, 20-39 rows 100-119
    QPushButton* CmdOK;
    ui::StatusPanel* pannello;
};

}  // namespace cellarix::velmexpo
