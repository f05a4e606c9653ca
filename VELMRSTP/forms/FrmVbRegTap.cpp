/*
 * Lets the user pick a deposit, a period, the kind of print and the output, and hands them to r_,
 * which runs the print. Choosing a deposit reads its stored progressives and proposes a start
 * date; leaving a date field rewrites its text in full form and stores the matching number in r_.
 * The OK button first asks iniziaStampa for leave, then passes a snapshot of the controls to
 * EseguiStampa. After a run that returns true the progressives are read again, so that the next
 * print continues from the stored state.
 */
#include "VELMRSTP/forms/FrmVbRegTap.h"

#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "registers/Avvio.h"
#include "registers/Progressivi.h"
#include "registers/forms/Registro.h"
#include "shared/forms/Controlli.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/Convenzioni.h"
#include "shared/helpers/Date.h"
#include "shared/host/Depositi.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/text/VbText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

namespace cellarix::velmrstp {

namespace {

const QString kTitolo = QStringLiteral("Registro Contrassegni Iva");

QString oggi()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace

FrmVbRegTap::FrmVbRegTap(QWidget* parent)
    : FormRegistro(QStringLiteral("FrmVbRegTap"), kTitolo, parent)
{
    Cornice c;
    c.campiData = registri::CampiData(TData, "TData", TdataF, "TdataF");
    c.altreSelezioni = [this](QGroupBox* altre) -> QList<QWidget*> {
        return {Solo_Riepilogo = casella(altre, "Solo_Riepilogo", "Stampa Solo Riepilogo")};
    };
    c.stampanteADestra = true;
    c.help = "Help";
    c.fileAperti = registri::kFileImbottigliamento;
    c.fileChiusi = registri::kChiusiImbottigliamento;
    costruisci(c);

    // TData and TdataF have no initial value in the class, so this loop has to follow the building
    // steps above, which are given both.
    for (QLineEdit* campo : {TData, TdataF}) {
        campo->installEventFilter(this);
        Campo opzioni;
        // campo is captured by value: the handler runs long after the loop variable is gone.
        opzioni.uscita = [this, campo] { uscitaData(campo); };
        installaCampo(campo, pannello, opzioni);
    }
}

// --- start-up and stop ---------------------------------------------------------------------------

bool FrmVbRegTap::Form_Load()
{
    iniziaCaricamento();
    // These come before the first ComboDepositi_Click below, which reads the deposit's
    // progressives with PosDep.
    r_.NConIva = kMaxContrassegni;
    r_.PosInd = 7;
    r_.PosDep = 23;
    if (!avviaRegistro(r_.handle, r_.titolo, r_.DataFinale))
        return false;
    CaricaDepositi(r_.handle, *ComboDepositi);
    ComboDepositi->setCurrentIndex(0);
    // Called directly because Qt signals no index change when the index was already 0.
    ComboDepositi_Click();
    r_.opzioni = LeggiFileIni();
    // The working deposit names a deposit by its code.
    const QString lavoro = r_.opzioni.DepLav.trimmed();
    // A code written as "2" is padded to "002" before the search. An empty setting or a negative
    // index keeps the first deposit.
    if (!lavoro.isEmpty()) {
        const int indice = registri::IndiceDeposito(*ComboDepositi, lavoro.rightJustified(3, u'0'));
        if (indice >= 0 && indice != ComboDepositi->currentIndex()) {
            ComboDepositi->setCurrentIndex(indice);
            ComboDepositi_Click();
        }
    }
    r_.AzzeraDatiStampa();
    pannello->setCaption(QString());
    Nome_Stampante->setText(dispositivo().NomeStampante());
    return true;
}

// --- controls ------------------------------------------------------------------------------------

void FrmVbRegTap::ComboDepositi_Click()
{
    r_.DepositoCorrente = ComboDepositi->currentText().left(3);
    r_.ProgrDep = registri::LeggiProgressiviDeposito(r_.handle, r_.DepositoCorrente, r_.PosDep);
    proponiInizio();
}

void FrmVbRegTap::proponiInizio()
{
    if (registri::StampatoInDefinitivo(r_.ProgrDep)) {
        TData->setText(registri::DataInizialeProposta(r_.ProgrDep));
        // Setting the text from code does not pass through uscitaData, so the number is stored
        // here too.
        r_.DataIniziale = registri::NumeroData(TData->text());
    } else {
        // The period the window shows is the one printed: no start date, none kept from before.
        TData->clear();
        r_.DataIniziale = 0;
    }
}

void FrmVbRegTap::rileggiProgressivi(const QString& prima)
{
    // The next print goes on from the stored line and date; a start date typed for this run stays
    // unless they moved.
    r_.ProgrDep = registri::LeggiProgressiviDeposito(r_.handle, r_.DepositoCorrente, r_.PosDep);
    if (r_.ProgrDep != prima)
        proponiInizio();
}

bool FrmVbRegTap::eventFilter(QObject* oggetto, QEvent* evento)
{
    if ((oggetto == TData || oggetto == TdataF) && evento->type() == QEvent::KeyPress) {
        auto* tasto = static_cast<QKeyEvent*>(evento);
        const QString t = tasto->text();
        // Only printable characters and backspace (8) reach the date filter; Tab, Enter and keys
        // without text go on to the base class.
        if (t.size() == 1 && (t[0].unicode() >= 0x20 || t[0].unicode() == 8) && t[0].unicode() != 0x7f) {
            int16_t keyAscii = int16_t(t[0].unicode());
            QString data;
            // A keyAscii set to zero swallows the key; text put in data replaces the whole field,
            // as "d" does with today's date. Otherwise the original key goes on to the field.
            FiltroTastiData(keyAscii, data);
            if (keyAscii == 0)
                return true;
            if (!data.isEmpty()) {
                static_cast<QLineEdit*>(oggetto)->setText(data);
                return true;
            }
        }
    }
    return FormRegistro::eventFilter(oggetto, evento);
}

void FrmVbRegTap::uscitaData(QLineEdit* campo)
{
    QString testo = campo->text();
    if (testo == QLatin1String("__/__/____"))
        testo = oggi();
    // A half-filled mask is cut at its first blank: "12/03/____" becomes "12/03/", and
    // ConvertiData decides whether that is a date.
    const qsizetype fine = testo.indexOf(u'_');
    if (fine >= 0)
        testo.truncate(fine);
    const auto data = ConvertiData(testo);
    if (!data) {
        campo->setFocus(Qt::OtherFocusReason);
        ui::beep();
        return;
    }
    campo->setText(data->toString(QStringLiteral("dd/MM/yyyy")));
    const int32_t numero = registri::NumeroData(campo->text());
    // The order of the two dates is checked only on leaving the end date.
    if (campo == TData) {
        r_.DataIniziale = numero;
        return;
    }
    r_.DataFinale = numero;
    // Equal dates pass, giving a period of one day. The warning undoes nothing: the end date stays
    // stored, and iniziaStampa receives both numbers again at OK.
    if (r_.DataFinale < r_.DataIniziale) {
        ui::beep();
        ui::messageBox(QStringLiteral("La Data Finale deve essere superiore alla data Iniziale"), windowTitle(),
                       ui::Buttons::OK, ui::Icon::Information);
        TData->setFocus(Qt::OtherFocusReason);
    }
}

Selezioni FrmVbRegTap::selezioni() const
{
    Selezioni s;
    // The ids are 0 for the test print, 1 for the definitive and 2 for the control print.
    s.Tstampa = Tstampa->checkedId();
    s.Solo_Riepilogo = Solo_Riepilogo->isChecked();
    s.TData = TData->text();
    s.TdataF = TdataF->text();
    s.DepositoScelto = ComboDepositi->currentText();
    return s;
}

void FrmVbRegTap::CmdOK_Click()
{
    if (!iniziaStampa(r_.opzioni.RiStampa == QLatin1String("SI"), true, r_.DataIniziale, r_.DataFinale))
        return;
    // Copied before the run, because rileggiProgressivi overwrites r_.ProgrDep and needs the
    // earlier value to tell whether it moved.
    const QString prima = r_.ProgrDep;
    if (r_.EseguiStampa(selezioni(), dstampa->checkedId(), azioniStampa<AzioniForm>())) {
        pannello->setCaption(QString());
        rileggiProgressivi(prima);
    }
}

}  // namespace cellarix::velmrstp
