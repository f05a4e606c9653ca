/*
 * Runs the window of the bottling register: it builds the controls, keeps the chosen deposit and
 * period in step with r_, and starts the print. Loading opens the register, fills the deposit list
 * and then resets, which reads the options and settles deposit, progressives and start date. The
 * OK button hands r_ a copy of the selections and, after a run that went to its end, resets again.
 * The dates live both in periodo and in r_, and the run uses those of r_, so a change to the start
 * date has to be copied across.
 */
#include "VELMRBOT/forms/FrmVbRegImb.h"

#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "registers/Avvio.h"
#include "registers/Progressivi.h"
#include "registers/forms/Registro.h"
#include "shared/forms/Controlli.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Convenzioni.h"
#include "shared/host/Depositi.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/text/VbText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

namespace cellarix::velmrbot {

namespace {

const QString kTitolo = QStringLiteral("Registro di Imbottigliamento");

}  // namespace

FrmVbRegImb::FrmVbRegImb(QWidget* parent)
    : FormRegistro(QStringLiteral("FrmVbRegImb"), kTitolo, parent)
{
    Cornice c;
    c.tipoStampa = "tstampa";
    c.verifica = false;
    c.campiData = registri::CampiData(TData, "TData", TDataF, "TDataF");
    // Without "Verifica" the summary box is never disabled.
    c.altreSelezioni = [this](QGroupBox* altre) -> QList<QWidget*> {
        // The three members are assigned while the list is being built, so they point to no check
        // box until costruisci has used this function.
        return {Formato_A4 = casella(altre, "Formato_A4", "Stampa su formato A4 "),
                Stampa_Riga3 = casella(altre, "Stampa_Riga3", "Stampa 3^ Riga da Artico "),
                Solo_Riepilogo = casella(altre, "Solo_Riepilogo", "Stampa solo Riepilogo")};
    };
    c.parametri = "&Parametri Registro";
    c.help = "Help";
    c.fileAperti = registri::kFileImbottigliamento;
    c.fileChiusi = registri::kChiusiImbottigliamento;
    costruisci(c);
}

// --- start-up and stop ---------------------------------------------------------------------------

bool FrmVbRegImb::Form_Load()
{
    iniziaCaricamento();
    r_.NFormati = 200;
    r_.opzioni.NCarColonna = 5;
    r_.PosInd = 6;
    r_.PosDep = 13;
    // The deposit list and the progressives are read through this handle, so a failed start-up
    // ends the loading before them.
    if (!avviaRegistro(r_.handle, r_.titolo, r_.DataFinale))
        return false;
    CaricaDepositi(r_.handle, *ComboDepositi);
    // No entry is chosen until the options have had their say.
    ComboDepositi->setCurrentIndex(-1);
    // Has to follow the filling of the list, from which VerificaParCantina chooses the deposit.
    AzzeraDatiStampa();
    Nome_Stampante->setText(dispositivo().NomeStampante());
    return true;
}

// --- options and deposit -------------------------------------------------------------------------

void FrmVbRegImb::VerificaParCantina()
{
    LeggiFileIni(r_.opzioni);
    Formato_A4->setChecked(r_.opzioni.FormatoA4);
    if (ComboDepositi->count() == 0)
        return;
    // The first entry is only a fallback when none is chosen; a reset keeps the user's deposit
    // unless DepLav names another one in the list.
    if (ComboDepositi->currentIndex() < 0)
        selezionaDeposito(0);
    // The working deposit is the one whose code it names.
    if (vb::ValOZero(r_.opzioni.DepLav) != 0) {
        const int indice = registri::IndiceDeposito(*ComboDepositi, r_.opzioni.DepLav);
        if (indice >= 0)
            selezionaDeposito(indice);
    }
    // Read again even when the choice has not changed, since a run or the parameters window may
    // have moved the progressives.
    r_.DepositoCorrente = ComboDepositi->currentText().left(3);
    r_.ProgrDep = registri::LeggiProgressiviDeposito(r_.handle, r_.DepositoCorrente, r_.PosDep);
    // Only a field without a valid date gets the proposed one; a date already there is taken over
    // as a number just below.
    if (NormalizzaData(TData->testo()).isEmpty())
        periodo->impostaInizio(registri::DataInizialeProposta(r_.ProgrDep));
    if (const int32_t numero = registri::NumeroData(TData->testo()); numero != 0)
        periodo->DataIniziale = numero;
    r_.DataIniziale = periodo->DataIniziale;
}

void FrmVbRegImb::AzzeraDatiStampa()
{
    VerificaParCantina();
    r_.AzzeraDatiStampa();
    pannello->setCaption(QString());
}

void FrmVbRegImb::selezionaDeposito(int indice)
{
    if (indice < 0 || indice >= ComboDepositi->count())
        return;
    // The handler is called directly, so that deposit, progressives and start date in r_ follow a
    // choice made by code.
    ComboDepositi->setCurrentIndex(indice);
    ComboDepositi_Click();
}

void FrmVbRegImb::ComboDepositi_Click()
{
    r_.DepositoCorrente = ComboDepositi->currentText().left(3);
    r_.ProgrDep = registri::LeggiProgressiviDeposito(r_.handle, r_.DepositoCorrente, r_.PosDep);
    // Unlike VerificaParCantina, a change of deposit replaces the start date even when one was
    // typed.
    periodo->impostaInizio(registri::DataInizialeProposta(r_.ProgrDep));
    r_.DataIniziale = periodo->DataIniziale;
}

void FrmVbRegImb::Par_Reg_Click()
{
    if (parametriProgressivi(0, r_.ProgrDep, r_.DepositoCorrente, r_.PosDep, r_.UltimaData, r_.PMovMag, true))
        VerificaParCantina();
}

// --- the run -------------------------------------------------------------------------------------

Selezioni FrmVbRegImb::selezioni() const
{
    Selezioni s;
    // The button ids must stay those of Selezioni::tstampa, where 1 is definitive; with no button
    // checked Qt gives -1, which counts as a test print.
    s.tstampa = Tstampa->checkedId();
    s.Formato_A4 = Formato_A4->isChecked();
    s.Stampa_Riga3 = Stampa_Riga3->isChecked();
    s.Solo_Riepilogo = Solo_Riepilogo->isChecked();
    s.TData = TData->testo();
    s.TDataF = TDataF->testo();
    s.DepositoScelto = ComboDepositi->currentText();
    return s;
}

void FrmVbRegImb::CmdOK_Click()
{
    if (!iniziaStampa(r_.opzioni.RiStampa == QLatin1String("SI"), true, r_.DataIniziale, r_.DataFinale))
        return;
    // Kept before the run, because both the run and the reset after it can renew ProgrDep; the
    // comparison below therefore has to come after the reset.
    const QString prima = r_.ProgrDep;
    if (!r_.EseguiStampa(selezioni(), dstampa->checkedId(), azioniStampa<AzioniForm>()))
        return;
    AzzeraDatiStampa();
    // A print that moved the deposit's progressives moves the start date on with them, as the next
    // start would; otherwise the date shown stays for the next run.
    if (r_.ProgrDep != prima) {
        periodo->impostaInizio(registri::DataInizialeProposta(r_.ProgrDep));
        r_.DataIniziale = periodo->DataIniziale;
    }
}

}  // namespace cellarix::velmrbot
