#pragma once
// The frame every register's main form is built on: the status panel, the deposit and period, the
// kind of print, the output device, the printer, "Altre Selezioni" with the register's own options,
// the buttons and the Help menu; the session of the register's files from the start-up to the stop.
// A register's form adds only its own controls and handlers. Also: the host files each pair of
// registers opens, the period's checks, and the form's side of the OK button and of Par_Reg.
#include "platform/host/FileHost.h"
#include "registers/Avvio.h"
#include "regparams/forms/FrmParReg.h"

#include <QList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <span>
#include <utility>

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

namespace cellarix::registri {

class CampiPeriodo;

// The files of the trade and excise registers in the order they are opened, and their closing order.
inline constexpr FileRegistro kFileCommercio[] = {
    {host::file::ANAGRA, "ANAGRA"},       {host::file::CLIFOR, "CLIFOR"},  {host::file::TABAZI, "TABAZI"},
    {host::file::TABCOM, "TABCOM"},       {host::file::ANGART, "ANGART DI"}, {host::file::MOVMAG, "MOVMAG"},
    {host::file::CONART, "CONART"},       {host::file::CONBAK, "CONBAK"},  {host::file::ANGBAK, "ANGBAK"},
    {host::file::LISTINI, "LISTINI"},
};
inline constexpr int16_t kChiusiCommercio[] = {3, 0, 14, 1, 8, 15, 4, 5, 2, 29};
// The files of the bottling and tax-stamp registers, likewise.
inline constexpr FileRegistro kFileImbottigliamento[] = {
    {host::file::ANAGRA, "ANAGRA"}, {host::file::TABAZI, "TABAZI"}, {host::file::TABCOM, "TABCOM"},
    {host::file::ANGART, "ANGART DI"}, {host::file::MOVMAG, "MOVMAG"}, {host::file::CONART, "CONART"},
    {host::file::CONBAK, "CONBAK"}, {host::file::ANGBAK, "ANGBAK"}, {host::file::UPREZZI, "UPREZZI"},
};
inline constexpr int16_t kChiusiImbottigliamento[] = {0, 14, 1, 8, 15, 4, 5, 2, 54};

class FormRegistro : public QWidget {
    Q_OBJECT
public:
    ~FormRegistro() override;

protected:
    // What a register's frame has of its own. The controls are made in the order given here, which is
    // the order the focus takes through the form.
    struct Cornice {
        const char* tipoStampa = "Tstampa";  // the kind-of-print group's name
        bool verifica = true;                // "Verifica" beside "Prova" and "Definitiva"
        // The two date fields of the period, made inside the given frame (see CampiData).
        std::function<std::pair<QWidget*, QWidget*>(QWidget* cornice)> campiData;
        bool stampanteADestra = false;  // the printer frame under "Altre Selezioni", not under the device
        // The register's options, made inside "Altre Selezioni" in the order they stand.
        std::function<QList<QWidget*>(QGroupBox* altre)> altreSelezioni;
        std::function<QWidget*()> colonnaDestra;  // below "Altre Selezioni"; may be empty
        const char* parametri = nullptr;          // Par_Reg's text; no Par_Reg without it
        const char* help = "help";                // the Help entry's name
        std::span<const FileRegistro> fileAperti;
        std::span<const int16_t> fileChiusi;  // closed in this order at the stop
    };

    FormRegistro(const QString& nome, const QString& titolo, QWidget* parent);
    void costruisci(const Cornice& cornice);

    // The start of Form_Load: size and place, the Windows folder, a test print on the printer.
    void iniziaCaricamento();
    // Opens the register's files for this form (handle and titolo get the form's handle and caption)
    // with the output device following dstampa; false when they cannot be opened (the user was told).
    bool avviaRegistro(qintptr& handle, QString& titolo);
    // The same after the period's end is set to today (fine: its number AAAAMMGG).
    bool avviaRegistro(qintptr& handle, QString& titolo, int32_t& fine);

    // OK's start: in reprint mode (ristampa) "Prova" selected, with its click where clic; then the
    // period's fields checked again into inizio and fine (CampiPeriodo::controlla, or ControllaPeriodo
    // on plain fields). False when the period was refused.
    bool iniziaStampa(bool ristampa, bool clic, int32_t& inizio, int32_t& fine);
    // The form's side of a print run: the status panel shows its progress, a refused period sends the
    // focus to the period's start.
    template <class Azioni>
    Azioni azioniStampa()
    {
        Azioni azioni;
        azioni.pannello = [this](const QString& testo) { avanzamento(testo); };
        azioni.fuocoTData = [this] { fuocoInizio(); };
        return azioni;
    }

    void closeEvent(QCloseEvent* evento) override;

    // Par_Reg: once the user confirms the change, the register parameters of deposito for the register
    // of kind tipo; progressivi is the deposit's progress text, changed in place when the user stores.
    // False when the change was not confirmed.
    bool parametriRegistro(int16_t tipo, QString& progressivi, const QString& deposito,
                           SalvaProgressivi salva = {});
    // Par_Reg of a register that keeps its progressives in the deposit record (at posDep), from its
    // progress text progrDep. When the user changed that text, its last print date (AAAAMMGG, into
    // ultimaData) and last line (characters 9 to 14 into ultimaRiga: as Val reads them where val,
    // else as a whole number, 0 when they are none) are stored as the deposit's progressives. False
    // when the change was not confirmed.
    // The form stores only what the user changed, and nothing over progressives that another program
    // stored since progrDep was read; progrDep then becomes the progress text as stored.
    bool parametriProgressivi(int16_t tipo, QString& progrDep, const QString& deposito, int16_t posDep,
                              QString& ultimaData, int32_t& ultimaRiga, bool val);

    virtual void ComboDepositi_Click() = 0;
    virtual void Par_Reg_Click() {}
    virtual void CmdOK_Click() = 0;
    void Tstampa_Click(int indice);

    ui::StatusPanel* pannello = nullptr;
    QComboBox* ComboDepositi = nullptr;
    QButtonGroup* Tstampa = nullptr;
    QButtonGroup* dstampa = nullptr;
    QPushButton* scegli = nullptr;
    QLabel* Nome_Stampante = nullptr;
    // The summary-only box, which "Verifica" unticks and disables; null where the register has none.
    QCheckBox* Solo_Riepilogo = nullptr;
    QPushButton* Par_Reg = nullptr;
    QPushButton* CmdOK = nullptr;
    QPushButton* CmdExit = nullptr;
    // The period's checks where its fields are masked dates (CampoData); null where they are plain text.
    CampiPeriodo* periodo = nullptr;

private:
    void Form_Unload();
    void avanzamento(const QString& testo);
    void fuocoInizio();

    QLineEdit* dal_ = nullptr;  // the period's fields
    QLineEdit* al_ = nullptr;

    FrmParReg* parametri_ = nullptr;
    std::span<const FileRegistro> fileAperti_;
    std::span<const int16_t> fileChiusi_;
    qintptr handle_ = 0;
    bool caricato_ = false;
    bool scaricato_ = false;
};

// The period's two date fields of a register, of kind Campo, named nomeDal and nomeAl.
template <class Campo>
std::function<std::pair<QWidget*, QWidget*>(QWidget*)> CampiData(Campo*& dal, const char* nomeDal, Campo*& al,
                                                                 const char* nomeAl)
{
    return [&dal, nomeDal, &al, nomeAl](QWidget* cornice) {
        dal = new Campo(cornice);
        dal->setObjectName(QString::fromLatin1(nomeDal));
        al = new Campo(cornice);
        al->setObjectName(QString::fromLatin1(nomeAl));
        return std::pair<QWidget*, QWidget*>(dal, al);
    };
}

}  // namespace cellarix::registri
