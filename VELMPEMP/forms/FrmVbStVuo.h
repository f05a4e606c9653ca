#pragma once
// The window "Stampa/Manutenzione  Vuoti": the selections of the empties statements and of the
// operations on the customers' positions, and the OK that runs the chosen one.
#include "VELMPEMP/Archivio.h"
#include "VELMPEMP/Prospetti.h"

#include <QWidget>

#include <memory>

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

namespace cellarix::velmpemp {

class FrmVbStVuo : public QWidget {
    Q_OBJECT
public:
    explicit FrmVbStVuo(QWidget* parent = nullptr);
    ~FrmVbStVuo() override;

    // The start-up; false when the program must end (the user has been told why).
    bool Form_Load();

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void costruisci();
    void Form_Unload();
    QString LeggiParInputFattura();
    // The message that names the options file when it is there and cannot be read, else empty.
    QString LeggiFileIni();
    bool ApriFilesVuoti(const QString& percorso);
    void DiCorseInterrotte();
    void ChiudiFilesVastro();
    void AzzeraTotali();

    void tstampa_Click(int indice);
    void dstampa_Click(int indice);
    void Aggiorna_Lista_Click();
    void codice_vuoto_F4();
    void codice_vuoto_LostFocus();
    int16_t CercaConF4(QString& codice, int campo, QString& nome);
    void cliente_F4(int campo);
    void cliente_LostFocus(int campo);
    void TData_LostFocus();
    void TDataF_LostFocus();
    void Dt_Apertura_LostFocus();
    void CmdOK_Click();
    bool conferma(const QString& testo, const QString& titolo);

    qintptr h_ = 0;
    bool caricato_ = false;
    bool libreriePartite_ = false;
    QString DepositoLavoro;
    QString CausaleSaldoIniziale;
    int32_t DataInizio = 0;
    int32_t DataFine = 0;
    bool RicercaVuotoInCorso = false;

    std::unique_ptr<db::Database> db_;
    std::unique_ptr<ArchivioVuoti> archivio_;
    QByteArray RecAnagra_;

    ui::StatusPanel* pannello = nullptr;
    QComboBox* ComboDepositi = nullptr;
    CampoData *TData = nullptr, *TDataF = nullptr, *Dt_Apertura = nullptr;
    QLabel* Dt_Label = nullptr;
    QLineEdit *codice_vuoto = nullptr, *TClIn = nullptr, *TClFi = nullptr;
    QLabel *descr_codice_vuoto = nullptr, *Da_ragione_sociale = nullptr, *A_ragione_sociale = nullptr;
    QButtonGroup *tstampa = nullptr, *dstampa = nullptr;
    QCheckBox *SaltoXCliente = nullptr, *SoloSaldoNoZero = nullptr, *Aggiorna_Lista = nullptr;
    QPushButton *Scegli = nullptr, *CmdOK = nullptr, *CmdExit = nullptr;
    QLabel* Nome_Stampante = nullptr;
};

}  // namespace cellarix::velmpemp
