// Browsing the article master: the record commands (new, restore, previous, next), the moves
// between articles with the save question, and the rebuild of the empties table.
#include "VELMEDIT/forms/articoli.h"
#include "VELMEDIT/forms/articoli_comune.h"

#include "VELMEDIT/TabellaVuoti.h"
#include "platform/db/Database.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "shared/forms/Convenzioni.h"
#include "shared/helpers/SceltaRiparazione.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace cellarix::velmedit {

namespace {

using namespace articoli_comune;
using namespace rec::RecAngart;

}  // namespace

// ---- Record commands ----

void articoli::nuovo_Click()
{
    // The group and subgroup are joined with a slash so that one comparison tests both: "TV" and
    // "VUO" give "TV/VUO". A new article of that kind raises the flag whatever GestioneVuotiAttiva
    // holds; a stored one needs that setting at 1 and changed data. It is decided here because
    // prepara_nuovo empties both boxes.
    if ((gruppo->text() + u'/' + sottogruppo->text()).trimmed() == QLatin1String("TV/VUO") &&
        (ArticoloPresente == 0 || (GestioneVuotiAttiva == 1 && ArticoloPresente == 1 && DatiModificati)))
        AggiornaTabVuotiInUscita = 1;
    if (ArticoloPresente == 0) {
        // The order matters: the code still under the cursor is checked first, then the mandatory
        // fields, then the record is written. The first refusal ends the chain and leaves the form
        // as typed.
        if (codiceDelFuocoAccettato() && controlla_campi() && crea_record()) {
            // prepara_nuovo moves the focus and empties fields; with this raised, the leave checks
            // that test it return at once instead of complaining about blank fields.
            SaltaControlli = true;
            prepara_nuovo();
        }
    } else if (DatiModificati) {
        // Cancel has no branch below: the form, its changes and the focus stay as they are.
        const ui::Answer r = ui::messageBox(QStringLiteral("I dati sono stati modificati.\r\nVuoi salvare ?"),
                                            kTitoloArticoli, ui::Buttons::YesNoCancel, ui::Icon::Question);
        if (r == ui::Answer::Yes) {
            if (codiceDelFuocoAccettato() && aggiorna_record()) {
                SaltaControlli = true;
                prepara_nuovo();
            }
        } else if (r == ui::Answer::No) {
            SaltaControlli = true;
            prepara_nuovo();
        }
    } else {
        SaltaControlli = true;
        prepara_nuovo();
    }
    // Every path ends here, refused saves included, so the leave checks work again on whatever the
    // form now shows.
    SaltaControlli = false;
}

void articoli::ripristina_Click()
{
    // A new article has no stored values to go back to, so it is simply emptied, without a
    // question.
    if (ArticoloPresente == 0) {
        prepara_nuovo();
        return;
    }
    if (ui::messageBox(QStringLiteral("I dati sono stati modificati.\r\nVuoi ripristinare?"), QStringLiteral("Avviso"),
                       ui::Buttons::YesNo, ui::Icon::Question) == ui::Answer::Yes)
        mostra_record();
}

void articoli::precedente_Click()
{
    spostamento(false);
}

void articoli::successivo_Click()
{
    spostamento(true);
}

bool articoli::salvaPrimaDiProseguire()
{
    // A stored article is rewritten; a new one under an accepted code is created as nuovo does, so
    // that no answer ever writes the form over another article.
    if (ArticoloPresente == 1)
        return codiceDelFuocoAccettato() && aggiorna_record();
    // A successful creation leaves ArticoloPresente at 0. The move that follows in spostamento
    // therefore starts from an end of the archive, not from the article just created.
    return codiceDelFuocoAccettato() && controlla_campi() && crea_record();
}

void articoli::spostamento(bool avanti)
{
    // A new article with no code accepted yet holds nothing to save.
    const bool daSalvare = DatiModificati && (ArticoloPresente == 1 || !codice_articolo->isEnabled());
    if (daSalvare) {
        const ui::Answer r = ui::messageBox(QStringLiteral("I dati sono stati modificati.\r\nVuoi salvare ?"),
                                            kTitoloArticoli, ui::Buttons::YesNoCancel, ui::Icon::Question);
        if (r == ui::Answer::Cancel) {
            // The click took the focus to the button; cancelling gives it back to the field being
            // edited.
            if (UltimoControllo)
                UltimoControllo->setFocus(Qt::OtherFocusReason);
            return;
        }
        // A refused save stops the move, so the typed data stay on screen for correction. The
        // answer No skips the save and falls through, which drops the changes.
        if (r == ui::Answer::Yes && !salvaPrimaDiProseguire())
            return;
        DatiModificati = false;
    }
    if (avanti)
        vai_succ();
    else
        vai_prec();
    UltimaDirezione = avanti ? 1 : 0;
}

void articoli::vai_prec()
{
    pulsante(elimina, true);
    DatiModificati = false;
    // With no stored article on screen there is no position to step back from, so the browsing
    // enters the archive at its last record. Otherwise the image in ArticoloCorrente gives the
    // starting point and receives the record read.
    if (ArticoloPresente == 0) {
        ArticoloPresente = 1;
        abilita_campi();
        host::LetturaLastRec32(HandleSessione, file::ANGART, 1, ArticoloCorrente.image());
    } else {
        host::LetturaPrevRec32(HandleSessione, file::ANGART, ArticoloCorrente.image(), 1);
    }
    verifica_scorrimento();
    mostra_record();
}

void articoli::vai_succ()
{
    pulsante(elimina, true);
    DatiModificati = false;
    // The mirror of vai_prec: coming from a new article, the first record is read; from a stored
    // one, the record after it in key 1.
    if (ArticoloPresente == 0) {
        ArticoloPresente = 1;
        abilita_campi();
        host::LetturaFirstRec32(HandleSessione, file::ANGART, 1, ArticoloCorrente.image());
    } else {
        host::LetturaNextRec32(HandleSessione, file::ANGART, ArticoloCorrente.image(), 1);
    }
    verifica_scorrimento();
    mostra_record();
}

void articoli::verifica_scorrimento()
{
    // The neighbours are probed with a copy, because a read fills the image it is given: probing
    // with ArticoloCorrente itself would replace the article about to be shown.
    QByteArray prova = ArticoloCorrente.image();
    pulsante(successivo, host::LetturaNextRec32(HandleSessione, file::ANGART, prova, 1) > 0);
    // The first probe may have moved the copy on to the next article, so it is taken afresh before
    // looking backwards.
    prova = ArticoloCorrente.image();
    pulsante(precedente, host::LetturaPrevRec32(HandleSessione, file::ANGART, prova, 1) > 0);
}

void articoli::AggiornaTabVuo_Click()
{
    // The result is told by crea_tabella_vuoti in its own boxes; whatever it was, the code field
    // is then opened and given the focus.
    crea_tabella_vuoti();
    codice_articolo->setEnabled(true);
    codice_articolo->setFocus(Qt::OtherFocusReason);
    colore(codice_articolo, kColoreFuoco);
}

void articoli::crea_tabella_vuoti()
{
    // A repair that lost records waits for the user's choice: until then the table is not written.
    if (!RegistrazioneConsentita(PercorsoVuoti, QStringLiteral("La Tabella Vuoti non è stata aggiornata")))
        return;
    EsitoTabellaVuoti esito;
    {
        // The block ends the hourglass before any message box is opened below.
        ui::Hourglass clessidra;
        esito = RiempiTabellaVuoti(HandleSessione, PercorsoVuoti);
    }
    if (!esito.aggiornata) {
        ui::beep();
        // These two errors mean that someone else holds the file, so the user is told who or what
        // is in the way and can repeat the update later. Nothing is recorded in dannoDetto_, since
        // the file itself is not at fault.
        if (esito.errore == db::err::Locked || esito.errore == db::err::FileInUse) {
            // Named by its file, with what the user can do.
            avviso(QStringLiteral("La Tabella Vuoti Non è stata aggiornata in quanto attualmente è occupata da altro Utente. Errore ") +
                       QString::number(esito.errore) + QStringLiteral(".\r\n") +
                       ConMaiuscola(CausaRifiuto(db::DbError(esito.errore, QString()), PercorsoVuoti)),
                   kCaption, ui::Icon::Information);
            return;
        }
        // Anything else is the file's own state, never another user's doing; a damage is told once.
        const bool danno = DannoDbVuoti(esito.errore);
        QString testo = QStringLiteral("La Tabella Vuoti non è stata aggiornata.");
        // The detail is left out in one case: a damage that was already told. A first damage, or
        // an error of another kind, gets the full text with the file's path and the error number.
        if (!danno || !dannoDetto_)
            testo += QStringLiteral("\r\nL'archivio dei vuoti ") + win::displayPath(PercorsoVuoti) +
                     (danno ? QStringLiteral(" è danneggiato o incompleto: ") : QStringLiteral(" non può essere aggiornato: ")) +
                     esito.motivo + QStringLiteral(" (errore ") + QString::number(esito.errore) + QStringLiteral(").");
        // Once a damage has been told the flag stays raised, even if a later attempt fails for
        // another reason.
        dannoDetto_ = dannoDetto_ || danno;
        avviso(testo, kCaption, ui::Icon::Information);
        return;
    }
    // A missing deposit price does not undo the update: the table has been written, so this
    // warning is followed by the completion message below.
    if (!esito.senzaCauzione.isEmpty()) {
        ui::beep();
        avviso(QStringLiteral("L'articolo ") + esito.senzaCauzione +
                   QStringLiteral("non ha il prezzo di cauzione.\r\n"
                                  "Per un corretto calcolo delle cauzioni eseguire le seguenti operazioni:\r\n"
                                  "- Caricare il prezzo a cauzione sul listino 98 per tutti i vuoti.\r\n"
                                  "- Caricare il prezzo  di  vendita sul listino 99 per tutti i vuoti.\r\n"
                                  "- Ripetere l'aggiornamento della Tabella Vuoti.\r\n"),
               kCaption, ui::Icon::Information);
    }
    ui::beep();
    avviso(QStringLiteral("Aggiornamento lista Vuoti Terminata"), kCaption, ui::Icon::Information);
}

}  // namespace cellarix::velmedit
