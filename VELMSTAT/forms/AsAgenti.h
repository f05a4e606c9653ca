#pragma once
// "Situazione Assegnazioni Agenti": an agent and an article, and per programmed year the assigned
// quantity, its variation, the committed and sold quantities, the difference and the date of the last
// update; confirmed rows go to the agents' database, which the form can also compact.
#include <QDialog>

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix {
class CampoData;
}

namespace cellarix::velmstat {

class AsAgenti : public QDialog {
    Q_OBJECT
public:
    explicit AsAgenti(QWidget* parent = nullptr);
    ~AsAgenti() override;

    // Start-up; false when the program must end (the user has been told).
    bool Form_Load();

protected:
    void done(int r) override;

private:
    void costruisci();
    void collega();
    void Form_Unload();

    void Leggi_DbAnni();
    QString LeggiAgente(const QString& codice);
    void PulisciCampi();
    void ControlloAgenteArticolo(int16_t& esito);
    void CalcolaDifferenza(int riga);
    void PassaValoriAForm();
    void PassaValoriAVettori();
    // Every slot with a year as the store's working set holds it (after a save: what is stored).
    void MostraSlot();
    void MostraSlot(int k);
    void CercaConF4(int16_t tasto);

    void Cod_Agente_LostFocus();
    void Articolo_F4();
    void Articolo_LostFocus();
    void Conferma_Click();
    void Command1_Click();

    qintptr handle_ = 0;
    bool caricato_ = false;
    bool scaricato_ = false;

    QLineEdit* Cod_Agente;
    QLabel* Descr_Agente;
    QLineEdit* Articolo;
    QLabel* Des_Art;
    std::array<QLineEdit*, 8> Anno;
    std::array<QLineEdit*, 8> Assegnato;
    std::array<QLineEdit*, 8> Variazioni;
    std::array<QLineEdit*, 8> Impegnato;
    std::array<QLineEdit*, 8> Evaso;
    std::array<QLineEdit*, 8> Differenza;
    std::array<CampoData*, 8> DataUltAg;
    QPushButton* Conferma;
    QPushButton* Command1;
    QPushButton* Fine;
};

}  // namespace cellarix::velmstat
