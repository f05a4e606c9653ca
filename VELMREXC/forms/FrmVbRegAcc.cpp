/*
 * Drives the register's main window: it loads options, deposits and stored progressives, proposes
 * a period, and passes the user's choices to r_, which does the printing. Choosing a deposit reads
 * its parameters into r_.ProgrDep, from which the start date is derived. After a run or a
 * parameter change these are read again, so that the next print continues from what is stored. The
 * start date is held both in periodo and in r_, and the two must be set together. Handlers are
 * called by hand wherever code sets a control, because setChecked does not emit clicked.
 */
#include "VELMREXC/forms/FrmVbRegAcc.h"

#include "VELMREXC/forms/FRMRiDAA.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "registers/Avvio.h"
#include "registers/Progressivi.h"
#include "registers/Unita.h"
#include "registers/forms/Registro.h"
#include "regparams/FileRighe.h"
#include "regparams/ParametriRegistro.h"
#include "shared/forms/Controlli.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Convenzioni.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/text/VbText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QPushButton>

namespace cellarix::velmrexc {

namespace {

const QString kTitolo = QStringLiteral("Registro merci  in sospensione di Accisa");

}  // namespace

FrmVbRegAcc::FrmVbRegAcc(QWidget* parent)
    : FormRegistro(QStringLiteral("FrmVbRegAcc"), kTitolo, parent)
{
    Cornice c;
    c.campiData = registri::CampiData(TData, "TData", TDataF, "TDataF");
    // This callback creates the three extra controls and stores their pointers, so the connections
    // below have to come after costruisci.
    c.altreSelezioni = [this](QGroupBox* altre) -> QList<QWidget*> {
        return {Command1 = pulsante(altre, "Command1", QStringLiteral("&Inserisci Rientri DAA")),
                Ripristina_Stampa = casella(altre, "Ripristina_Stampa", "Ripristina la  Stampa"),
                Escluso_Acc_Zero = casella(altre, "Escluso_Acc_Zero", "Escludi Accisa=0")};
    };
    c.parametri = "&Par.Registro";
    c.fileAperti = registri::kFileCommercio;
    c.fileChiusi = registri::kChiusiCommercio;
    costruisci(c);

    connect(Escluso_Acc_Zero, &QCheckBox::toggled, this,
            [this](bool spuntato) { r_.EscludiAccisaZero = spuntato ? 1 : 0; });
    // clicked ignores setChecked, unlike toggled used above for the excise option. Code that
    // unchecks this box must therefore call Ripristina_Stampa_Click itself.
    connect(Ripristina_Stampa, &QCheckBox::clicked, this, [this] { Ripristina_Stampa_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

// --- start-up and stop ---------------------------------------------------------------------------

bool FrmVbRegAcc::Form_Load()
{
    iniziaCaricamento();
    r_.NCatVin = 900;
    r_.NFormati = 20;
    Escluso_Acc_Zero->setChecked(true);
    // Set explicitly as well, because toggled fires just on a change of state and stays silent if
    // the box was already checked.
    r_.EscludiAccisaZero = 1;
    TipoProgramma = 3;
    if (!avviaRegistro(r_.handle, r_.titolo, r_.DataFinale))
        return false;
    QString errore;
    r_.percorsoParametri = PercorsoParametriRegistri(&errore);
    // A missing parameter path is reported but does not stop the start; the step that completes a
    // pending file is then skipped.
    if (r_.percorsoParametri.isEmpty())
        ui::messageBox(errore, windowTitle(), ui::Buttons::OK, ui::Icon::Information);
    else
        registri::CompletaFileSospeso(r_.handle, r_.percorsoParametri, windowTitle(), ApplicaDepositoRighe);
    if (!VerificaParCantina())
        return false;
    ReimpostaStampa();
    Nome_Stampante->setText(dispositivo().NomeStampante());
    return true;
}

void FrmVbRegAcc::ReimpostaStampa()
{
    r_.ReimpostaStampa();
    pannello->setCaption(QString());
}

// --- options and deposit -------------------------------------------------------------------------

void FrmVbRegAcc::LeggiFileIni()
{
    if (Ripristina_Stampa->isChecked()) {
        Ripristina_Stampa->setChecked(false);
        Ripristina_Stampa_Click();
    }
    // The qualified name is needed: inside the class, LeggiFileIni alone would find this member
    // and not the namespace function that returns the options.
    r_.opzioni = velmrexc::LeggiFileIni(CartellaWindows + QStringLiteral("CANTINA.INI"));
}

// Used at start-up and again after the register parameters are saved. An empty list, or a first
// row of 9999, means no usable deposit, and Form_Load then ends the program.
bool FrmVbRegAcc::VerificaParCantina()
{
    r_.OKSflegga = 0;
    LeggiFileIni();
    ComboDepositi->clear();
    registri::CaricaDepositiRegistro(r_.handle, *ComboDepositi, windowTitle());
    if (ComboDepositi->count() == 0 || ComboDepositi->itemText(0) == QLatin1String("9999"))
        return false;
    // The working deposit is the one whose code it names.
    int indice = 0;
    if (vb::ValOZero(r_.opzioni.DepLav) != 0)
        indice = std::max(0, registri::IndiceDeposito(*ComboDepositi, r_.opzioni.DepLav));
    ComboDepositi->setCurrentIndex(indice);
    // Called directly because row 0 may already be current after filling, and setting the same
    // index again signals no change.
    ComboDepositi_Click();
    return true;
}

// The order matters: the code, for example 001 from "001 Cantina Centrale", selects what
// LeggiParRegistro reads, and proponiInizio then works on the ProgrDep just read.
void FrmVbRegAcc::ComboDepositi_Click()
{
    r_.CodDepSel = ComboDepositi->currentText().left(3);
    r_.LeggiParRegistro(r_.CodDepSel);
    proponiInizio();
}

void FrmVbRegAcc::proponiInizio()
{
    if (registri::StampatoInDefinitivo(r_.ProgrDep)) {
        // The first eight characters are day, month and year: 20012016 is 20/01/2016, so
        // 21/01/2016 is proposed. addDays carries over month ends, so 31012016 gives 01/02/2016. A
        // date that is not valid falls through to the empty start below.
        const QString d = r_.ProgrDep.left(8);
        const QDate data = QDate(d.mid(4, 4).toInt(), d.mid(2, 2).toInt(), d.left(2).toInt());
        if (data.isValid()) {
            periodo->impostaInizio(data.addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
            r_.DataIniziale = periodo->DataIniziale;
            return;
        }
    }
    TData->clear();
    periodo->DataIniziale = 0;
    r_.DataIniziale = 0;
}

void FrmVbRegAcc::rileggiProgressivi(const QString& prima)
{
    // The next print goes on from the stored line, balance and date; a start date typed for this
    // run stays unless they moved.
    r_.LeggiParRegistro(r_.CodDepSel, false);
    // The whole stored string is compared, so a run that leaves the progressives unchanged keeps
    // the typed start date, while a definitive print up to 20/01/2016 moves it to 21/01/2016.
    if (r_.ProgrDep != prima)
        proponiInizio();
}

// --- controls ------------------------------------------------------------------------------------

void FrmVbRegAcc::Ripristina_Stampa_Click()
{
    if (Ripristina_Stampa->isChecked()) {
        Tstampa->button(0)->setEnabled(true);
        Tstampa->button(0)->setChecked(true);
        Tstampa_Click(0);
        Tstampa->button(1)->setEnabled(false);
        Tstampa->button(2)->setEnabled(false);
        r_.OKSflegga = 1;
        if (r_.opzioni.RiStampa == QLatin1String("SI")) {
            ui::beep();
            ui::messageBox(QStringLiteral("Non è ammessa la ristampa attivata in CANTINA.INI con il Ripristino dei "
                                          "movimenti"),
                           windowTitle(), ui::Buttons::OK, ui::Icon::Information);
            Ripristina_Stampa->setChecked(false);
            // Calls itself once with the box now unchecked, so the other branch undoes the
            // settings just made.
            Ripristina_Stampa_Click();
        }
    } else {
        Tstampa->button(1)->setEnabled(true);
        Tstampa->button(2)->setEnabled(true);
        r_.OKSflegga = 0;
    }
}

void FrmVbRegAcc::Command1_Click()
{
    ui::Hourglass clessidra;
    pannello->setCaption(QStringLiteral("Esame Movimenti in Corso, Attendere prego"));
    FRMRiDAA rientri(this);
    // These values go in before Mostra, whose Form_Load builds the list through this same Rientri
    // object. Mostra returns when the form has closed, so the caption stays up until then.
    rientri.rientri().CodDepSel = r_.CodDepSel;
    rientri.rientri().CausaleRientro = r_.parametri.CausaleRientro;
    rientri.rientri().EscludiAccisaZero = r_.EscludiAccisaZero;
    rientri.Mostra();
    pannello->setCaption(QString());
}

void FrmVbRegAcc::Par_Reg_Click()
{
    // The parameters form gets a copy, so r_.ProgrDep changes only through the reload. That reload
    // also leaves restore mode and chooses the deposit anew from CANTINA.INI.
    QString progressivi = r_.ProgrDep;
    if (parametriRegistro(3, progressivi, r_.CodDepSel))
        VerificaParCantina();
}

void FrmVbRegAcc::CmdOK_Click()
{
    if (!iniziaStampa(r_.opzioni.RiStampa == QLatin1String("SI"), false, r_.DataIniziale, r_.DataFinale))
        return;
    Selezioni s;
    s.Tstampa = Tstampa->checkedId();
    s.TData = TData->testo();
    s.TDataF = TDataF->testo();
    s.DepositoScelto = ComboDepositi->currentText();
    AzioniForm azioni = azioniStampa<AzioniForm>();
    // Lets the print run switch restore mode off in the form; the handler is called by hand
    // because setChecked does not emit clicked.
    azioni.finisciRipristino = [this] {
        Ripristina_Stampa->setChecked(false);
        Ripristina_Stampa_Click();
    };
    // Taken before the run, since EseguiStampa works on the same r_ and rileggiProgressivi needs
    // the old value to see whether anything moved.
    const QString prima = r_.ProgrDep;
    if (r_.EseguiStampa(s, dstampa->checkedId(), azioni)) {
        ReimpostaStampa();
        rileggiProgressivi(prima);
    }
}

}  // namespace cellarix::velmrexc
