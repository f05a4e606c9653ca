#pragma once
// The sales statistics window "Stampa  Statistiche": the statistic, the deposit, the two periods, the
// filters and options, the output device, the OK run and the agents' assignments button.
#include "VELMSTAT/Statistiche.h"

#include "VELMSTAT/forms/CampoDataStatistica.h"

#include <QLineEdit>
#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace cellarix::ui {
class StatusPanel;
}
namespace cellarix::db {
class DbError;
}

namespace cellarix::velmstat {

class FrmVbStSt : public QWidget {
    Q_OBJECT
public:
    explicit FrmVbStSt(QWidget* parent = nullptr);
    ~FrmVbStSt() override;

    // Start-up; false when the program must end (the user has been told).
    bool Form_Load();

    Stato& stato() { return stato_; }
    Selezioni selezioni() const;

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void costruisci();
    void collega();
    void Form_Unload();
    void ChiudiFilesVastro();
    void PulisciOrdinamento();
    bool apriDatabase();
    // The box of an agents' database the program cannot work on: it ends.
    static void erroreArchivio(const db::DbError& e);
    void caricaAnni();

    void tstampa_Click(int indice);
    void dstampa_Click(int indice);
    void Filtro_F4(int indice);
    void Filtro_LostFocus(int indice);
    QString suggerimentoFiltro(int indice) const;
    void DaUltima_Click();
    void TData_LostFocus(int indice);
    void TDataF_LostFocus(int indice);
    void CmdOK_Click();
    void CmdAgenti_Click();
    int16_t statistica() const;
    void abilitaFiltro(int indice, bool abilita);

    Stato stato_;
    std::array<int32_t, 2> DataIniziale{};
    std::array<int32_t, 2> DataFinale{};
    QString DepLav;
    bool caricato_ = false;
    bool scaricato_ = false;
    bool fileAperti_ = false;

    QButtonGroup* tstampa;
    QButtonGroup* dstampa;
    QComboBox* ComboDepositi;
    std::array<CampoDataStatistica*, 2> TData;
    std::array<CampoDataStatistica*, 2> TDataF;
    std::array<QLineEdit*, 4> Filtro;
    std::array<QLabel*, 9> Deposito;
    QCheckBox* StampaDesArt;
    QCheckBox* EscludiFM;
    QCheckBox* SoloArtVino;
    QCheckBox* DaUltima;
    QPushButton* CmdOK;
    QPushButton* CmdExit;
    QPushButton* CmdAgenti;
    QPushButton* Scegli;
    QLabel* Nome_Stampante;
    ui::StatusPanel* pannello;
};

// The working deposit of the suite's options file (key DEPOSITODILAVOROORDIN), in capitals; empty when
// the file or the key is missing. illeggibile receives the message that names the file when it is there
// and cannot be read, else it is cleared.
QString LeggiFileIni(QString& illeggibile);

}  // namespace cellarix::velmstat
