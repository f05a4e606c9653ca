/*
 * Runs the trade register's window, for wine or for oil: it builds the controls, applies the
 * options to them and starts the print. Start-up loads the deposits and settles the register type
 * before it checks the options, because that check selects a deposit and reads its progressives at
 * the position the type decides. A print works on a snapshot of the controls and leaves the work
 * to the Regcom in r_, which keeps options, progressives and start date between runs. After a
 * successful run the options check sets the controls again.
 */
#include "VELMRTRA/forms/FrmVbRegcom.h"

#include "VELMRTRA/forms/Sce_Reg.h"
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
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace cellarix::velmrtra {

namespace {

const QString kTitolo = QStringLiteral("Registro di Commercializzazione Vino");

}  // namespace

FrmVbRegcom::FrmVbRegcom(QWidget* parent)
    : FormRegistro(QStringLiteral("FrmVbRegcom"), kTitolo, parent)
{
    Cornice c;
    c.campiData = registri::CampiData(TData, "TData", TDataF, "TDataF");
    c.altreSelezioni = [this](QGroupBox* altre) -> QList<QWidget*> {
        return {St_Des_Art = casella(altre, "St_Des_Art", "Stampa Descrizione Articolo"),
                St_Riga_2 = casella(altre, "St_Riga_2", "Stampa riga 2 del Movimento di Mag."),
                SommaPerCategoria = casella(altre, "SommaPerCategoria", "Stampa Totali Per Categoria"),
                TuttiIDepositi = casella(altre, "TuttiIDepositi", "Stampa da tutti i depositi"),
                Solo_Intra = casella(altre, "Solo_Intra", "Stampa solo Operazioni Intra"),
                Solo_Riepilogo = casella(altre, "Solo_Riepilogo", "Stampa Solo Riepilogo")};
    };
    c.colonnaDestra = [this] {
        Dep_Es = new QGroupBox(QStringLiteral("Depositi Esclusi dalla Stampa"), this);
        Dep_Es->setObjectName(QStringLiteral("Dep_Es"));
        auto* rigaEsclusi = new QHBoxLayout(Dep_Es);
        Lista_Dep_Esclusi = new QLabel(Dep_Es);
        Lista_Dep_Esclusi->setObjectName(QStringLiteral("Lista_Dep_Esclusi"));
        rigaEsclusi->addWidget(Lista_Dep_Esclusi);
        return Dep_Es;
    };
    c.parametri = "&Parametri Registro";
    c.fileAperti = registri::kFileCommercio;
    c.fileChiusi = registri::kChiusiCommercio;
    // The callbacks above create the check boxes and assign their members, so this call must come
    // before the connects below, which would otherwise use unset pointers.
    costruisci(c);

    // Qt sends clicked for the user's clicks but not for setChecked, so code here that ticks a box
    // and wants its effects calls the handler itself, as LeggiFileIni does.
    connect(Solo_Intra, &QCheckBox::clicked, this, [this] { Solo_Intra_Click(); });
    connect(TuttiIDepositi, &QCheckBox::clicked, this, [this] { TuttiIDepositi_Click(); });
}

// --- start-up and stop ---------------------------------------------------------------------------

bool FrmVbRegcom::Form_Load()
{
    iniziaCaricamento();
    r_.NCatVin = 900;
    r_.NFormati = 200;
    // Totals per category go with a print of all deposits; TuttiIDepositi_Click enables the box.
    SommaPerCategoria->setEnabled(false);
    Dep_Es->hide();
    r_.PosInd = 7;
    r_.PosDep = 3;
    TipoProgramma = 1;
    if (!avviaRegistro(r_.handle, r_.titolo, r_.DataFinale))
        return false;
    // The combo must be filled before ReimpostaStampa, whose check selects a deposit in it.
    r_.NDepositi = registri::CaricaDepositiRegistro(r_.handle, *ComboDepositi, windowTitle());

    // Upper-cased, so "si" in the file asks for the choice as "SI" does.
    const QString olio = LeggiStringaIni(QStringLiteral("Gestito_Registro_Olio"), QString(),
                                         QString::fromLatin1(kSezioneOpzioni), CartellaWindows + QStringLiteral("Cantina.ini"))
                             .toUpper();
    r_.SottogruppoCat = QStringLiteral("CAT");
    if (olio == QLatin1String("SI")) {
        Sce_Reg scelta(this);
        // The dialog's result is not needed: closed without confirming, it still answers "CAT".
        scelta.exec();
        r_.SottogruppoCat = scelta.SottogruppoCat();
    }
    // The oil register keeps its progressives at position 23 instead of 3. This has to be settled
    // before ReimpostaStampa, which reads them through PosDep.
    if (r_.SottogruppoCat == QLatin1String("CAO")) {
        r_.PosDep = 23;
        setWindowTitle(QStringLiteral("Registro di Commercializzazione Olio"));
        r_.titolo = windowTitle();
    }
    LeggiFileIni();
    if (!ReimpostaStampa())
        return false;
    Nome_Stampante->setText(dispositivo().NomeStampante());
    return true;
}

// --- options -------------------------------------------------------------------------------------

void FrmVbRegcom::LeggiFileIni()
{
    // The qualifier is needed: the member of the same name hides the function that fills the
    // options.
    velmrtra::LeggiFileIni(r_.opzioni);
    Lista_Dep_Esclusi->setText(r_.opzioni.Lista_Dep_Esclusi);
    // The option ticks the box but does not untick it, so a choice of the user survives a new
    // reading with the option off.
    if (r_.opzioni.StampaTuttiDepositi) {
        Dep_Es->show();
        TuttiIDepositi->setChecked(true);
        TuttiIDepositi_Click();
    }
    if (r_.opzioni.StampaTotaliCategorie)
        SommaPerCategoria->setChecked(true);
}

// Applies the options to the controls and reads the selected deposit's progressives again. It
// returns false only when the first combo entry is "9999"; a refused combination of options is
// told to the user and still returns true, with the dates and the kind of print left as they were.
bool FrmVbRegcom::VerificaParCantina()
{
    OpzioniRegcom& o = r_.opzioni;
    r_.OKSflegga = 0;
    // Done at the first check alone, so later resets keep what the user chose for the second line.
    // Type 1 ticks the box, 2 also renames it, any other value hides it.
    if (Prima_Lettura == 0) {
        Prima_Lettura = 1;
        if (o.Tipo_Riga2_In_Stampa == 1) {
            St_Riga_2->setChecked(true);
        } else if (o.Tipo_Riga2_In_Stampa == 2) {
            St_Riga_2->setText(QStringLiteral("Stampa Campo Libero 1 Art."));
            St_Riga_2->setChecked(true);
        } else {
            St_Riga_2->hide();
            St_Riga_2->setChecked(false);
        }
    }
    if (o.manutenzione())
        r_.OKSflegga = 1;
    // The first deposit is the default, replaced below when an option names another.
    selezionaDeposito(0);
    QString cercato;
    // The deposit to be cancelled wins over DepLav: with "002" in the first and "001" in the
    // second, 002 is selected. A DepLav of "000" names none.
    if (o.AzzeraMovimentiDeposito.isEmpty() && vb::ValOZero(o.DepLav) != 0)
        cercato = o.DepLav;
    else if (!o.AzzeraMovimentiDeposito.isEmpty())
        cercato = o.AzzeraMovimentiDeposito;
    if (!cercato.isEmpty()) {
        const int indice = registri::IndiceDeposito(*ComboDepositi, cercato);
        if (indice >= 0) {
            selezionaDeposito(indice);
        } else {
            ui::messageBox(QStringLiteral("Il deposito selezionato non esiste. Impossibile azzerare i movimenti del "
                                          "deposito."),
                           QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::None);
            // Both are emptied so that the next check does not search for the missing deposit
            // again.
            o.AzzeraMovimentiDeposito.clear();
            o.DepLav = QStringLiteral("000");
        }
    }
    if (ComboDepositi->itemText(0) == QLatin1String("9999"))
        return false;
    r_.CodDepSel = ComboDepositi->currentText().left(3);
    r_.ProgrDep = registri::LeggiProgressiviDeposito(r_.handle, r_.CodDepSel, r_.PosDep);
    const bool manutenzione = o.manutenzione();
    if (o.RiStampa == QLatin1String("SI") && manutenzione) {
        ui::beep();
        ui::messageBox(QStringLiteral("Non sono ammesse altre selezioni in CANTINA.INI oltre alla Ristampa"),
                       windowTitle(), ui::Buttons::OK, ui::Icon::Information);
        return true;
    }
    // A date already in the field is kept; only an empty one gets the date proposed from the
    // progressives.
    if (NormalizzaData(TData->testo()).isEmpty())
        periodo->impostaInizio(registri::DataInizialeProposta(r_.ProgrDep));
    r_.DataIniziale = periodo->DataIniziale = registri::NumeroData(TData->testo());
    // Maintenance and reprint allow only the first kind of print on a single deposit, so the other
    // choices are locked.
    const bool blocca = !o.AzzeraMovimentiDeposito.isEmpty() || r_.OKSflegga == 1 || o.RiStampa == QLatin1String("SI");
    for (int i = 0; i < 3; ++i)
        Tstampa->button(i)->setEnabled(!blocca);
    if (blocca) {
        Tstampa->button(0)->setChecked(true);
        Tstampa_Click(0);
        TuttiIDepositi->setChecked(false);
        TuttiIDepositi->setEnabled(false);
        SommaPerCategoria->setChecked(false);
        SommaPerCategoria->setEnabled(false);
    }
    return true;
}

// The check comes first because it sets the deposit and OKSflegga anew; when it fails the program
// is to end and nothing else is reset.
bool FrmVbRegcom::ReimpostaStampa()
{
    if (!VerificaParCantina())
        return false;
    r_.ReimpostaStampa();
    pannello->setCaption(QString());
    return true;
}

// --- controls ------------------------------------------------------------------------------------

void FrmVbRegcom::selezionaDeposito(int indice)
{
    // An index outside the list is ignored, which covers an empty combo.
    if (indice < 0 || indice >= ComboDepositi->count())
        return;
    ComboDepositi->setCurrentIndex(indice);
    // Called directly because setCurrentIndex signals nothing when the index is already current,
    // and the progressives must be read again even then.
    ComboDepositi_Click();
}

void FrmVbRegcom::ComboDepositi_Click()
{
    // Taken before CodDepSel is overwritten: whether the deposit really changed decides, with the
    // date shown, if a new start date is proposed. Without a proposal the field stays as it is.
    const QString precedente = r_.CodDepSel;
    r_.CodDepSel = ComboDepositi->currentText().left(3);
    r_.ProgrDep = registri::LeggiProgressiviDeposito(r_.handle, r_.CodDepSel, r_.PosDep);
    const auto testo = registri::DataInizialeDopoScelta(r_.ProgrDep, r_.CodDepSel != precedente, TData->testo());
    if (!testo)
        return;
    periodo->impostaInizio(*testo);
    r_.DataIniziale = periodo->DataIniziale;
}

// Intra operations are printed with kind 0 alone, so it is selected and the other two are disabled
// until the box is cleared.
void FrmVbRegcom::Solo_Intra_Click()
{
    if (Solo_Intra->isChecked()) {
        Tstampa->button(0)->setEnabled(true);
        Tstampa->button(0)->setChecked(true);
        Tstampa_Click(0);
        Tstampa->button(1)->setEnabled(false);
        Tstampa->button(2)->setEnabled(false);
    } else {
        Tstampa->button(1)->setEnabled(true);
        Tstampa->button(2)->setEnabled(true);
    }
}

void FrmVbRegcom::TuttiIDepositi_Click()
{
    if (TuttiIDepositi->isChecked()) {
        ComboDepositi->setEnabled(false);
        SommaPerCategoria->setEnabled(true);
        Dep_Es->show();
    } else {
        Dep_Es->hide();
        ComboDepositi->setEnabled(true);
        // Cleared as well as disabled, or a tick left from the print of all deposits would stay
        // with a single one.
        SommaPerCategoria->setChecked(false);
        SommaPerCategoria->setEnabled(false);
    }
}

void FrmVbRegcom::Par_Reg_Click()
{
    if (!parametriProgressivi(1, r_.ProgrDep, r_.CodDepSel, r_.PosDep, r_.UltimaData, r_.PMovMag, false))
        return;
    // The parameters form may have changed the options or the progressives, so both are read
    // again.
    LeggiFileIni();
    VerificaParCantina();
}

Selezioni FrmVbRegcom::selezioni() const
{
    Selezioni s;
    s.Tstampa = Tstampa->checkedId();
    s.TuttiIDepositi = TuttiIDepositi->isChecked();
    s.Solo_Intra = Solo_Intra->isChecked();
    s.St_Des_Art = St_Des_Art->isChecked();
    s.St_Riga_2 = St_Riga_2->isChecked();
    s.Solo_Riepilogo = Solo_Riepilogo->isChecked();
    s.TData = TData->testo();
    s.TDataF = TDataF->testo();
    s.DepositoScelto = ComboDepositi->currentText();
    for (int i = 0; i < ComboDepositi->count(); ++i)
        s.Depositi << ComboDepositi->itemText(i);
    return s;
}

void FrmVbRegcom::CmdOK_Click()
{
    if (!iniziaStampa(r_.opzioni.RiStampa == QLatin1String("SI"), false, r_.DataIniziale, r_.DataFinale))
        return;
    // Kept for the comparison below, since ReimpostaStampa reads ProgrDep again. When a print
    // moves the last date to 20/01/2016, the next start date becomes 21/01/2016.
    const QString prima = r_.ProgrDep;
    if (!r_.EseguiStampa(selezioni(), dstampa->checkedId(), azioniStampa<AzioniForm>()))
        return;
    if (!ReimpostaStampa()) {
        close();
        return;
    }
    // A print that moved the deposit's progressives moves the start date on with them, as the next
    // start would; otherwise the date shown stays for the next run.
    if (r_.ProgrDep != prima) {
        periodo->impostaInizio(registri::DataInizialeProposta(r_.ProgrDep));
        r_.DataIniziale = periodo->DataIniziale;
    }
}

}  // namespace cellarix::velmrtra
