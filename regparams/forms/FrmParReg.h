#pragma once
// The register parameters and options form, shared by every register program: the progressives and
// parameters of one deposit in the upper frame, the cellar options of "CANTINA.INI" in the lower one.
#include "regparams/ParametriRegistro.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix {

// The bottling and trade kinds' store of the progress text, the deposit record: at OK it gets the
// text as the form read it and as the user's changes make it (only the fields changed differ), and
// stores it when the record still holds the text read, under the store's lock.
struct EsitoProgressivi {
    enum Stato { Scritti, NonScritti, Variati };
    Stato stato = Scritti;  // NonScritti: the store has already said why
    QString archivio;       // the text as stored at the save
};
using SalvaProgressivi = std::function<EsitoProgressivi(const QString& letti, const QString& nuovi)>;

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
    // stored the values; closing the window any other way stores nothing. A save stores only what the
    // user changed; one that would go over a progressive another program changed since the form read
    // it stores nothing, says so and shows what is stored. salva, for the bottling and trade kinds,
    // stores the progress text; without it the changed text is only handed back. depositoMostrato is
    // the deposit as the register's form shows it (code and name), for the boxes; the code when empty.
    bool Mostra(int16_t tipoProgramma, QString& progrDepParametri, const QString& codDepSel,
                SalvaProgressivi salva = {}, const QString& depositoMostrato = QString());

    int16_t ErroreLettura = 0;
    QString perche_;  // why a missing CANTINA.INI could not be made and read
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
    // False when the progressives changed meanwhile: the form then shows what is stored.
    bool salvaParametri();
    void progressiviVariati(const QList<int>& variati, const CampiParametri& ora);
    QStringList statoOpzioni() const;

    int16_t tipo_ = RegistroCommercializzazione;
    QString progressivi_;
    QString deposito_;
    QString depositoMostrato_;
    bool salvato_ = false;
    SalvaProgressivi salva_;
    CampiParametri letti_;     // the parameters as read
    CampiParametri mostrati_;  // the same as the inputs show them
    QString riga2Letta_;       // the trade kind's option input 6 as read
    QStringList opzioniLette_;  // the option controls as read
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
