#pragma once
// The register parameters and options form, shared by every register program: the progressives and
// parameters of one deposit in the upper frame, the cellar options of "CANTINA.INI" in the lower one.
#include "regparams/ParametriRegistro.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix {

class FrmParReg : public QDialog {
    Q_OBJECT
public:
    // A register program keeps one form for its whole run: a failed read of the options file and the
    // winemaking search for the last register printed hold across showings.
    explicit FrmParReg(QWidget* parent = nullptr);
    ~FrmParReg() override;

    // Loads the form for tipoProgramma (TipoRegistro) and shows it modally. progrDepParametri is the
    // deposit's progress text (bottling, trade) or the register designation (winemaking), changed in
    // place when the user confirms; codDepSel the chosen deposit (excise, winemaking). True when OK
    // stored the values; closing the window any other way stores nothing.
    bool Mostra(int16_t tipoProgramma, QString& progrDepParametri, const QString& codDepSel);

    int16_t ErroreLettura = 0;
    int16_t PrimaLetturaProgressivi = 0;

private:
    class Controlli;
    void costruisci();
    void Form_Load();
    void Opzioni_Check_Click(int indice);
    void Opzioni_Input_KeyPress(int indice);
    bool Parametri_Input_LostFocus(int indice);
    bool ParametriValidi();
    void OkOpzioni_Click();

    int16_t tipo_ = RegistroCommercializzazione;
    QString progressivi_;
    QString deposito_;
    bool salvato_ = false;
    bool silenzio_ = false;  // resetting the controls runs no click rule

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    std::array<QLabel*, 10> Parametri_Label{};
    std::array<QLineEdit*, 10> Parametri_Input{};
    std::array<QObject*, 10> filtriUscita_{};
    std::array<QCheckBox*, 7> Opzioni_Check{};
    std::array<QLabel*, 6> Opzioni_Label{};
    std::array<QLineEdit*, 7> Opzioni_Input{};
    QPushButton* OkOpzioni = nullptr;
    Controlli* controlli_ = nullptr;
};

// The question a register program asks before it opens the form from its "Par_Reg" button; true on Yes.
bool ConfermaVariazioneParametri();

}  // namespace cellarix
