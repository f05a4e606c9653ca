/*
 * Turns the form's selections into one run, shared through Stato. EseguiOK unpacks the
 * fixed-position text StringaAltriDati, and the flags found there, with the operation number,
 * decide between Varia_MovMag, RettificaBarcode and the scan in Elenco. The helper leggiAltriDati
 * fills the columns, price lists and deposit, so it has to run before the layout is prepared. The
 * questions put here come before init_dispositivo; once the device is open the run goes on to the
 * count message, the closing and AzzeraElaborati.
 */
#include "VELMLART/Esecuzione.h"

#include "VELMLART/AltriDatiTesto.h"
#include "VELMLART/Elenco.h"
#include "VELMLART/Filtro.h"
#include "VELMLART/Operazioni.h"
#include "VELMLART/Ordine.h"
#include "VELMLART/Barcode.h"
#include "VELMLART/Saldi.h"
#include "VELMLART/VariaMovimenti.h"
#include "platform/ui/Ui.h"
#include "shared/forms/ErroreSub.h"
#include "shared/helpers/Date.h"
#include "shared/records/ArticleRecords.h"
// DispositivoUscita.h keeps a QPointer<QWidget> without including QWidget.
#include <QWidget>
#include "shared/output/DispositivoUscita.h"
#include "shared/text/VbText.h"

#include <memory>

namespace cellarix::velmlart {

namespace {

const QString kAttenzione = QStringLiteral("Attenzione!");

// Any answer other than Yes counts as a refusal, so callers can leave as soon as this is true.
bool no(const QString& domanda)
{
    return ui::messageBox(domanda, kAttenzione, ui::Buttons::YesNo, ui::Icon::None) != ui::Answer::Yes;
}

// The value is clamped before the cast because converting an out-of-range double to int16_t is
// undefined: "99999" gives 32767, and a blank gives 0.
int16_t numeroDi(const QString& testo)
{
    return int16_t(qBound(-32768.0, vb::Val(testo), 32767.0));
}

// The choices of the other-data dialog. False when the user stops at a missing price list.
bool leggiAltriDati(Stato& stato)
{
    const QString& s = stato.StringaAltriDati;
    // A blank text counts as success and leaves the columns, lists and deposit already in Stato
    // untouched.
    if (s.trimmed().isEmpty())
        return true;
    // Cleared first because the steps below store only filled positions; otherwise choices from an
    // earlier run would stay on.
    stato.CampiContabili.fill(QString());
    stato.CodiciListino.fill(QString());
    stato.DepositoLavoro.clear();
    stato.ConSconti = 0;
    for (int i = 0; i < kCampiAltriDati; ++i) {
        const QString c = mid(s, i + 1, 1);
        if (!c.isEmpty() && c != QLatin1String(" "))
            stato.CampiContabili[i] = c;
    }
    // A blank deposit becomes "000" only when stock does not come from the movements; with
    // DaMovimenti set it stays empty and reaches RicostruzioneSaldi that way.
    const QString deposito = mid(s, kPosDeposito, 3);
    if (!deposito.trimmed().isEmpty())
        stato.DepositoLavoro = deposito;
    else if (stato.DaMovimenti == 0)
        stato.DepositoLavoro = QStringLiteral("000");

    if (stato.CampiContabili[kColonnaPrezziListino].trimmed() == QLatin1String("1")) {
        stato.ConSconti = numeroDi(mid(s, kPosSconti, 1));
        for (int i = 0; i < 4; ++i) {
            // The four codes lie side by side, two characters each, so i = 3 starts 6 places after
            // kPosListini. A blank code leaves its own slot empty and the others keep their index.
            const QString codice = mid(s, kPosListini + 2 * i, 2);
            if (codice.trimmed().isEmpty())
                continue;
            // Stored before the look-up, so a list that does not exist stays among the chosen ones
            // when the user goes on.
            stato.CodiciListino[i] = codice;
            if (LeggiAnagrafeListini(stato.handle, codice).isEmpty()) {
                ui::beep();
                if (no(QStringLiteral("il listino ") + codice + QStringLiteral(" Non esiste. Prosegui con la stampa ?")))
                    return false;
            }
        }
    }
    return true;
}

}  // namespace

void AzzeraElaborati(Stato& stato, const AzioniForm& form)
{
    stato.NumElaborati = 0;
    if (form.pannello)
        form.pannello(QString());
}

void EseguiOK(Stato& stato, const Selezioni& sel, DispositivoUscita& dispositivo, const AzioniForm& form)
{
    // Stato outlives the run, so the period and both flags start from nothing at each press.
    stato.DataIniMov.clear();
    stato.DataFinMov.clear();
    stato.DaMovimenti = 0;
    stato.VariaCodiciMov = 0;
    int16_t LarghezzaNumerici = 14;

    const QString& altri = stato.StringaAltriDati;
    if (!altri.trimmed().isEmpty()) {
        stato.DaMovimenti = numeroDi(mid(altri, kPosDaMovimenti, 1));
        stato.VariaCodiciMov = numeroDi(mid(altri, kPosVariaZona, 2));
        if (stato.DaMovimenti + stato.VariaCodiciMov != 0) {
            stato.DataIniMov = mid(altri, kPosDataIniziale, 8);
            stato.DataFinMov = mid(altri, kPosDataFinale, 8);
        }
    }

    // The form may supply no panel, and calling an empty std::function throws; this wrapper lets
    // the workers report without testing for it.
    const auto pannello = [&form](const QString& testo) {
        if (form.pannello)
            form.pannello(testo);
    };

    // The change of agent and zone on the movements is the whole run.
    if (stato.VariaCodiciMov != 0) {
        if (no(QStringLiteral("Attenzione, l'operazione scelta modifica i movimenti di magazzino non passati in "
                              "statistica e privi di testata. Prima di proseguire si consiglia di fare le copie "
                              "degli archivi. Confermi l'operazione ?")))
            return;
        stato.NumElaborati = 0;
        {
            ui::Hourglass clessidra;
            Varia_MovMag(stato, pannello);
            ui::beep();
            ui::messageBox(QStringLiteral("Sono Stati Aggiornati n.") + vb::Str(stato.NumElaborati) +
                               QStringLiteral(" Movimenti di magazzino."),
                           kTitolo, ui::Buttons::OK, ui::Icon::Information);
        }
        // The flag for this change is read from this text, so emptying it keeps the next OK from
        // starting the same change again. A No above leaves the text in place.
        stato.StringaAltriDati.clear();
        return;
    }

    // 0 means an ordinary listing. Number 11, the barcode run, skips the confirmation below and
    // takes the other branch.
    const int operazione = NumeroOperazione(sel.Selezioni);
    if (operazione >= 1 && operazione <= 10) {
        if (no(DomandaOperazione(operazione)))
            return;
        // Operation 6 needs a percentage other than zero; without one the focus goes back to its
        // field.
        if (operazione == 6 && PercentualeDi(sel.Valore) == 0) {
            ui::messageBox(QStringLiteral("Impostare la Percentuale di Variazione"), QString(), ui::Buttons::OK,
                           ui::Icon::None);
            if (form.fuoco)
                form.fuoco(QStringLiteral("Valore"));
            return;
        }
    } else if (numeroDi(mid(altri, kPosDaMovimenti, 1)) == 1) {
        if (no(QStringLiteral("Attenzione, la ricostruzione dei saldi dalla lettura dei movimenti di magazzino, in "
                              "presenza di molti articoli e movimenti, può richiedere molto tempo. Confermi la "
                              "stampa con ricostruzione saldi per il periodo dal ") +
               RaddrizzaData(stato.DataIniMov, 4, QStringLiteral("/")) + QStringLiteral(" al ") +
               RaddrizzaData(stato.DataFinMov, 4, QStringLiteral("/")) + QStringLiteral(" ?")))
            return;
    }

    const QList<int> colonne = Coppie(stato.CampiInStampa);
    if (colonne.contains(kColonnaDescrizione2) && !colonne.contains(kColonnaDescrizione1)) {
        ui::messageBox(QStringLiteral("Occorre selezionare anche il campo Descrizione 1 dell'articolo"),
                       QStringLiteral("Riga 2 descrizione Articolo"), ui::Buttons::OK, ui::Icon::Exclamation);
        if (form.fuoco)
            form.fuoco(QStringLiteral("DatiInStampa_9"));
        return;
    }

    if (!leggiAltriDati(stato))
        return;

    // Elenco keeps references to the state, the selections and this output, so the output is
    // declared first and destroyed last.
    UscitaDispositivo uscita(dispositivo);
    Elenco elenco(stato, sel, uscita);
    elenco.azienda = form.azienda;

    // The layout follows the option chosen: a text file has no page heading and no padding.
    elenco.PreparaIntestazione(LarghezzaNumerici);
    if (elenco.Intestazioni[5].size() > 132) {
        LarghezzaNumerici = 10;
        elenco.PreparaIntestazione(LarghezzaNumerici);
        if (elenco.Intestazioni[5].size() > 132) {
            ui::beep();
            // Here Yes ends the run, so that columns can be taken off; any other answer prints the
            // wide line.
            if (!no(QStringLiteral("La Riga di Stampa è superiore a 132 caratteri ") +
                    QStringLiteral(" e sono stati ridotto a 10 caratteri i campi Numerici") +
                    QStringLiteral(". Vuoi ridurre i dati in stampa ?")))
                return;
        }
    }

    dispositivo.NomeFileDefault = QStringLiteral("Quivel.txt");
    dispositivo.TipoDispositivo = int16_t(dispositivo.opzioneScelta() + 1);
    // A result other than zero ends the run with no message and nothing to close.
    if (dispositivo.init_dispositivo())
        return;

    ui::Hourglass clessidra;
    bool completo = true;
    if (operazione == 11) {
        stato.NumElaborati = RettificaBarcode(stato.handle, pannello, &completo);
    } else {
        elenco.operazione = OperazioneScelta(sel);
        // Declared outside the if because the callback holds it by reference and is called during
        // EsaminaArticoli.
        std::unique_ptr<RicostruzioneSaldi> saldi;
        if (stato.DaMovimenti != 0) {
            saldi = std::make_unique<RicostruzioneSaldi>(stato.handle, stato.DataIniMov, stato.DataFinMov,
                                                         stato.DepositoLavoro);
            saldi->pannello = pannello;
            elenco.ricostruzione = [&saldi](const rec::Record& articolo, double& esistenza,
                                            std::array<double, 18>& progressivi) {
                saldi->EsaminaMovMag(articolo.get(rec::RecAngart::CodArt), esistenza, progressivi);
            };
        }
        completo = elenco.EsaminaArticoli(LarghezzaNumerici);
    }

    // A run that stopped early reports what it changed, never that nothing qualified.
    QString messaggio;
    if (stato.NumElaborati == 0)
        messaggio = completo ? kNessunArticolo : QString();
    else if (operazione == 11)
        messaggio = QStringLiteral("Sono Stati Aggiornati n.") + vb::Str(stato.NumElaborati) + QStringLiteral(" Barcode.");
    else
        messaggio = MessaggioOperazione(operazione, stato.NumElaborati);
    // The text is empty when a run stopped early without changing anything, and then no box
    // appears.
    if (!messaggio.isEmpty()) {
        ui::beep();
        ui::messageBox(messaggio, kTitolo, ui::Buttons::OK, ui::Icon::Information);
    }

    ProteggiSub(QStringLiteral("CmdOK_Click"), [&] { dispositivo.chiudi_dispositivo(); });
    // Comes last because the message above still needs the count.
    AzzeraElaborati(stato, form);
}

}  // namespace cellarix::velmlart
