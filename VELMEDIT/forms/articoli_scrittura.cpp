// Checks and writes: a new article's preparation, the checks of the fields and of their codes
// against the host tables, the look-ups, and the creation, rewrite and deletion of articles.
#include "VELMEDIT/forms/articoli.h"
#include "VELMEDIT/forms/articoli_comune.h"

#include "VELMEDIT/Articolo.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/lookup/VBHelpF4.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "shared/host/Riscrittura.h"
#include "shared/codec/Cp1252.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/Fuoco.h"
#include "shared/lookup/FormeLista.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"
#include "vuoti/FiltroTasti.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <stdexcept>
#include <utility>

namespace cellarix::velmedit {

namespace {

using namespace articoli_comune;
using namespace rec::RecAngart;

}  // namespace

// ---- New article, checks, creation and rewrite ----

void articoli::prepara_nuovo()
{
    // From here on a save creates a record instead of rewriting one. Only the code box is opened;
    // the other fields wait, emptied, until a code has been accepted or an article is browsed to.
    ArticoloPresente = 0;
    apri(codice_articolo);
    codice_articolo->clear();
    for (QLineEdit* c : {descr1, descr2, codice_catvino, gruppo, sottogruppo, um_principale, moltiplicatore,
                         um_secondaria, codice_iva, contriva_vend, contrpart_ric, codice_vuoto, descr_codice_vuoto,
                         codice_contenitore, pezzi_per_conf, Grad_Alcolica, Colore, Tipo, Annata, Litri_Bt, Peso_lordo})
        c->clear();
    for (QLabel* l : {descr1_catvino, descr2_catvino, descr_gruppo, descr_sottogruppo, descr_codiva,
                      descr_contriva_vend, descr_contrpart_ric, descr_codice_contenitore})
        l->clear();
    // The boxes are cleared for a new article: that is no change of the user's.
    ricordaConfezione_ = ricordaContrSuCont_ = 0;
    disabilita_campi();
    chiudi(descr1);
    chiudi(descr2);
    pulsante(nuovo, false);
    pulsante(elimina, false);
    pulsante(ripristina, false);
    // A blank record serves as the buffer of this probe, so ArticoloCorrente is not touched. One
    // article in the archive is enough to enable both arrows, since vai_prec then starts from the
    // last record and vai_succ from the first.
    QByteArray primo = rec::Record(type).image();
    const bool archivio = host::LetturaFirstRec32(HandleSessione, file::ANGART, 1, primo) > 0;
    pulsante(precedente, archivio);
    pulsante(successivo, archivio);
    UltimaDirezione = 1;
    // Lowered after all the clearing above, so that emptying the form does not count as a change
    // to be saved.
    DatiModificati = false;
    codice_articolo->setFocus(Qt::OtherFocusReason);
}

bool articoli::controlla_campi()
{
    // Blank quantities become zero before the mandatory fields are looked at, so they never block
    // a save, and the form shows the same "0,000" that uscitaQuantita gives a zero.
    if (Peso_lordo->text().isEmpty())
        Peso_lordo->setText(QStringLiteral("0,000"));
    if (Litri_Bt->text().isEmpty())
        Litri_Bt->setText(QStringLiteral("0,000"));
    // The check stops at the first blank field, in the order listed, so the user gets one message
    // at a time. Blanks alone count as empty. Whether a code exists is not tested here but by the
    // single field checks.
    for (QLineEdit* c : {descr1, um_principale, codice_iva, contrpart_ric})
        if (c->text().trimmed().isEmpty()) {
            servizivuoti::CampoObbligatorio(c);
            return false;
        }
    return true;
}

// Enter saves with the focus still in a field, before its leave has looked its code up (and a save
// silences the leaves): the code is checked here as that leave checks it, and only an accepted one is
// written. A refused code keeps its message and the focus. It is checked before the blank mandatory
// fields, so that the first box speaks of what the clerk has just typed.
bool articoli::codiceDelFuocoAccettato()
{
    // A focus outside the edit boxes, or in a disabled one, leaves no code pending, so the save
    // may go on.
    auto* c = qobject_cast<QLineEdit*>(focusWidget());
    if (!c || !c->isEnabled())
        return true;
    if (c == codice_catvino)
        return controlloCategoria();
    // Both codes name empties and share one check, which tells them apart by the box it receives.
    if (c == codice_contenitore || c == codice_vuoto)
        return controlloPseudoArticolo(c);
    if (c == contriva_vend)
        return controlloContrassegno();
    if (c == codice_iva) {
        // The code is remembered before it is checked, so a refused one is remembered too; a blank
        // one leaves the previous value in place.
        if (!c->text().trimmed().isEmpty())
            UltimoCodiceIva = c->text().trimmed();
        return controlloCodiceIva();
    }
    // The same steps as for the VAT code: a code that is not blank is remembered first and then
    // looked up in the chart of accounts.
    if (c == contrpart_ric) {
        if (!c->text().trimmed().isEmpty())
            UltimaContropartita = c->text().trimmed();
        return controlloContropartita();
    }
    return true;
}

void articoli::numeroNonValido(QLineEdit* campo)
{
    // The field is named to the user by its object name, which is also the name crea_record and
    // aggiorna_record search for when a conversion reports the field it failed on.
    avviso(QStringLiteral("Il valore \"") + campo->text() + QStringLiteral("\" del campo ") + campo->objectName() +
               QStringLiteral(" non è un numero valido."),
           QStringLiteral("ANAGRAFICA ARTICOLI BEVANDE"));
    // A disabled box cannot take the focus, so in that case the message is all the user gets.
    if (campo->isEnabled())
        campo->setFocus(Qt::OtherFocusReason);
}

CampiArticolo articoli::campiForm() const
{
    // The boxes may have three states, stored as numbers: checked gives 1, partly checked 2,
    // unchecked 0.
    const auto spunta = [](const QCheckBox* c) {
        return c->checkState() == Qt::Checked ? 1 : c->checkState() == Qt::PartiallyChecked ? 2 : 0;
    };
    // The values are matched with the members of CampiArticolo by position. Most are strings, so
    // two swapped entries would still compile and write one field into another: keep both lists in
    // the same order.
    return {codice_articolo->text(), descr1->text(), descr2->text(), um_principale->text(), moltiplicatore->text(),
            um_secondaria->text(), Peso_lordo->text(), Litri_Bt->text(), gruppo->text(), sottogruppo->text(),
            codice_iva->text(), contrpart_ric->text(), codice_catvino->text(), codice_vuoto->text(),
            descr_codice_vuoto->text(), codice_contenitore->text(), contriva_vend->text(), Grad_Alcolica->text(),
            Colore->text(), Tipo->text(), Annata->text(), pezzi_per_conf->text(), spunta(Articolo_Confezione),
            spunta(Contr_Su_Cont)};
}

bool articoli::crea_record()
{
    // One snapshot of the form serves the whole creation, so the check, the conversion and the
    // messages speak of the same values.
    const CampiArticolo c = campiForm();
    if (c.codice.trimmed().isEmpty()) {
        avviso(QStringLiteral("codice_articolo - Campo obbligatorio."), QStringLiteral("ANAGRAFICA ARTICOLI BEVANDE"));
        return false;
    }
    rec::Record nuovoArticolo(type);
    // The conversion returns an error when a number cannot be read. Its campo is an object name of
    // this form, which is how the box to correct is found. The record is still a local one, so
    // nothing has to be undone.
    if (const auto errore = CreaArticolo(c, campoLibero(), nuovoArticolo)) {
        numeroNonValido(findChild<QLineEdit*>(errore->campo));
        return false;
    }
    // A negative result is a refusal, for example a code that already exists. The reason is asked
    // for at once, because motivoRifiuto reads the error of the last call.
    if (host::ScritturaRec32(HandleSessione, file::ANGART, nuovoArticolo.image()) < 0) {
        avviso(QStringLiteral("L'articolo ") + c.codice.trimmed() + QStringLiteral(" non è stato scritto.\r\n") +
                   motivoRifiuto(),
               kTitoloArticoli);
        return false;
    }
    // The write may leave the new record locked for this session; it is released so that other
    // workstations can use the article.
    host::UnlockCurrRec(HandleSessione, file::ANGART);
    // Replaced only after the write succeeded: a refused creation leaves the previous current
    // article as it was.
    ArticoloCorrente = nuovoArticolo;
    return true;
}

namespace {

// A field of the article as the form names it.
QString nomeDelCampo(const QString& campo, const QString& codiceVuoto)
{
    // Several fields share one caption, such as UnMisPrinc, Capacita and UnMisSec under "Unità di
    // misura". Two of them in conflict give the same name twice, which is why aggiorna_record
    // drops duplicates while collecting.
    static const QHash<QString, QString> nomi{
        {QStringLiteral("DescrArt"), QStringLiteral("Descrizione")},
        {QStringLiteral("DescrArt2"), QStringLiteral("Descrizione")},
        {QStringLiteral("UnMisPrinc"), QStringLiteral("Unità di misura")},
        {QStringLiteral("Capacita"), QStringLiteral("Unità di misura")},
        {QStringLiteral("UnMisSec"), QStringLiteral("Unità di misura")},
        {QStringLiteral("PesoLordo"), QStringLiteral("Peso Lordo")},
        {QStringLiteral("PesoNetto"), QStringLiteral("Capacità")},
        {QStringLiteral("GruppoMerc"), QStringLiteral("Gruppo merceologico")},
        {QStringLiteral("SottogruppoMerc"), QStringLiteral("Gruppo merceologico")},
        {QStringLiteral("CodIvaArt"), QStringLiteral("Codice IVA")},
        {QStringLiteral("ContropRicavi"), QStringLiteral("Contropartita ricavo")},
        {QStringLiteral("CodCategoria"), QStringLiteral("Categoria vino")},
        {QStringLiteral("CodContenitore"), QStringLiteral("Codice contenitore")},
        {QStringLiteral("CodContrVendita"), QStringLiteral("Contr.IVA vendite")},
        {QStringLiteral("TipoVino"), QStringLiteral("Tipo Vino")},
        {QStringLiteral("AnnoProd"), QStringLiteral("Annata")},
        {QStringLiteral("ArtConfezione"), QStringLiteral("Art. Confezione")},
        {QStringLiteral("ContrSuCont"), QStringLiteral("Con. Iva su conf.")},
        {QStringLiteral("PezziConfezione"), QStringLiteral("Unità x conf.")},
    };
    // This caption is not fixed: the caller passes the text that the form's own label shows at the
    // moment.
    if (campo == QLatin1String("CodVuoto"))
        return codiceVuoto;
    // A field without an entry is named by its record name, so a conflict is never reported with a
    // blank.
    return nomi.value(campo, campo);
}

// The grade and the colour, two fields of the form, are one field of the article: of the two, those
// another program changed (altrove) and those typed here (qui).
struct NomiGradoColore {
    QStringList altrove, qui;
};

NomiGradoColore nomiGradoColore(const QString& letto, const QString& ora, const CampiArticolo& mostrati,
                            const CampiArticolo& digitati)
{
    const QString grado = QStringLiteral("Grad. Alc.");
    const QString colore = QStringLiteral("Colore");
    NomiGradoColore n;
    // The first six characters hold the grade and the rest the colour. With "12,5  ROSSO" read and
    // "13,0  ROSSO" stored now, the first parts differ and the colours agree, so the grade alone
    // is listed as changed elsewhere. Trimming keeps mere padding from counting as a change.
    if (letto.left(6).trimmed() != ora.left(6).trimmed())
        n.altrove << grado;
    if (letto.mid(6).trimmed() != ora.mid(6).trimmed())
        n.altrove << colore;
    // What was typed here is found on the form's side, by comparing the boxes with the values
    // first shown, not with the record.
    if (digitati.gradAlcolica.trimmed() != mostrati.gradAlcolica.trimmed())
        n.qui << grado;
    if (digitati.colore.trimmed() != mostrati.colore.trimmed())
        n.qui << colore;
    // The field was reported as contested, so the message must name something: when trimming hides
    // the difference, both captions are listed.
    if (n.altrove.isEmpty())
        n.altrove << grado << colore;
    // With no typed difference to point at, the names of the other side are used. Both lists are
    // then equal and the caller picks its shorter sentence.
    if (n.qui.isEmpty())
        n.qui = n.altrove;
    return n;
}

}  // namespace

bool articoli::aggiorna_record()
{
    const CampiArticolo c = campiForm();
    // Only the article on screen is rewritten: its code is the stored one.
    if (ArticoloPresente != 1 || ArticoloCorrente.get(CodArt) != vb::padCut(c.codice, 13))
        return false;
    // What the save would write over the article as it was read, and what it would write had nothing
    // been typed: another workstation may have changed the article since it was shown, and only what
    // was typed here is carried into the article as stored now.
    rec::Record aggiornato = ArticoloCorrente;
    // The form's values are laid over a copy of the article as read, so what the form does not
    // handle keeps its value and ArticoloCorrente stays untouched if a number is refused.
    if (const auto errore = AggiornaArticolo(c, campoLibero(), aggiornato)) {
        numeroNonValido(findChild<QLineEdit*>(errore->campo));
        return false;
    }
    rec::Record mostrato = ArticoloCorrente;
    if (AggiornaArticolo(campiMostrati_, campoLibero(), mostrato))
        mostrato = aggiornato;
    // The copy of the net weight is the editor's own only while the stored one is 0: never a change typed here.
    mostrato.set(MassaUnitaria, aggiornato.get(MassaUnitaria));
    // The three images go together: the article as read, the same with the typed values, and the
    // same with the values first shown. A difference between the last two is a change of the
    // user's; one between the first and the stored record is a change made elsewhere.
    const EsitoCampi esito = SalvaCampiDelModulo(HandleSessione, file::ANGART, type,
                                                 {ArticoloCorrente.image(), aggiornato.image(), mostrato.image()});
    // A contested field is one changed on both sides. The whole save is then given up, not just
    // that field.
    if (!esito.contesi.isEmpty()) {
        QStringList altrove, qui;
        // Names are added once each, in the order met, so two fields with the same caption appear
        // once in the message.
        const auto aggiungi = [](QStringList& nomi, const QStringList& n) {
            for (const QString& nome : n)
                if (!nomi.contains(nome))
                    nomi << nome;
        };
        for (const QString& campo : esito.contesi) {
            // This one record field covers two boxes of the form, so it is split to tell the user
            // which was changed where. Any other field has one caption, which goes into both
            // lists.
            if (campo == QLatin1String("GradoColore")) {
                const NomiGradoColore n = nomiGradoColore(ArticoloCorrente.get(GradoColore),
                                                      rec::Record(type, esito.memorizzato).get(GradoColore),
                                                      campiMostrati_, c);
                aggiungi(altrove, n.altrove);
                aggiungi(qui, n.qui);
            } else {
                aggiungi(altrove, {nomeDelCampo(campo, Label7->text())});
                aggiungi(qui, {nomeDelCampo(campo, Label7->text())});
            }
        }
        // The grade typed here against a colour changed there: the box says which field each changed.
        const QString cambiati =
            altrove == qui ? altrove.join(QStringLiteral(", ")) + QStringLiteral(", modificato anche qui")
                           : altrove.join(QStringLiteral(", ")) +
                                 (qui.size() > 1 ? QStringLiteral("; qui sono stati modificati ")
                                                 : QStringLiteral("; qui è stato modificato ")) +
                                 qui.join(QStringLiteral(", ")) +
                                 QStringLiteral(" (Grad. Alc. e Colore sono un campo solo dell'articolo)");
        avviso(QStringLiteral("L'articolo ") + c.codice.trimmed() +
                   QStringLiteral(" non è stato aggiornato: nel frattempo un altro programma ha cambiato in archivio ") +
                   cambiati +
                   QStringLiteral(".\r\nNon è stato registrato nulla: l'articolo è ora mostrato come è in archivio."),
               kTitoloArticoli);
        // The stored article becomes the new starting point. A repeated save then compares with
        // what the user now sees, and does not meet the same conflict again. The values typed
        // before are replaced by the display.
        ArticoloCorrente = rec::Record(type, esito.memorizzato);
        mostra_record();
        return false;
    }
    if (!esito.fatto) {
        // For a locked or vanished record motivoRifiuto has wording that speaks of the article;
        // other failures are explained from the reason the save itself returned. The code is
        // passed on, so the text does not depend on a later call.
        const bool noto = esito.codice == host::ErcodeRecordBloccato || esito.codice == host::ErcodeChiaveInesistente;
        avviso(QStringLiteral("L'articolo ") + c.codice.trimmed() + QStringLiteral(" non è stato aggiornato.\r\n") +
                   (noto ? motivoRifiuto(esito.codice) : ConMaiuscola(CausaRifiuto(esito.motivo, esito.inUso))),
               kTitoloArticoli);
        return false;
    }
    // The image returned by the save is kept rather than the one prepared here, because it can
    // also carry changes that another program made to other fields.
    ArticoloCorrente = rec::Record(type, esito.memorizzato);
    return true;
}

// ---- Deletion ----

void articoli::elimina_Click()
{
    // The order is question, links, deletion. Any answer other than Yes, a remaining link or a
    // refusal by the record manager leaves the article on screen and in the archive.
    if (ui::messageBox(QStringLiteral("Cancellazione dati dall'archivio.\r\nVuoi cancellare?"),
                       QStringLiteral("Anagrafica articoli"), ui::Buttons::YesNo, ui::Icon::Question) != ui::Answer::Yes)
        return;
    // Its movements and progressives would be left pointing at nothing.
    if (const QString legami = LegamiArticolo(HandleSessione, ArticoloCorrente.get(CodArt)); !legami.isEmpty()) {
        avviso(QStringLiteral("L'articolo ") + ArticoloCorrente.get(CodArt).trimmed() +
                   QStringLiteral(" non può essere cancellato: ha ancora ") + legami + u'.',
               kTitoloArticoli);
        return;
    }
    if (host::CancellazioneRec32(HandleSessione, file::ANGART, 1, ArticoloCorrente.image(), 2) < 0) {
        avviso(QStringLiteral("L'articolo ") + ArticoloCorrente.get(CodArt).trimmed() +
                   QStringLiteral(" non è stato cancellato.\r\n") + motivoRifiuto(),
               kTitoloArticoli);
        return;
    }
    // Raised before the form is emptied, so that the leaves this causes do not check the blank
    // fields.
    SaltaControlli = true;
    prepara_nuovo();
}

// ---- Look-ups and checks ----

void articoli::f4(QWidget* w)
{
    // These four codes are themselves articles of the master and share one list. All four are line
    // edits, which makes the static cast valid.
    if (w == codice_catvino || w == codice_contenitore || w == codice_vuoto || w == contriva_vend) {
        listaPseudoArticoli(static_cast<QLineEdit*>(w));
        return;
    }
    if (w == moltiplicatore) {
        RicercaInCorso = true;
        // The list hands its choice over through this shared string. It is emptied first, so that
        // closing the list without choosing is not mistaken for an earlier choice.
        Scelta(1).clear();
        {
            FuocoDaRiprendere fuoco;
            TAB_FORM lista(this);
            lista.exec();
        }
        RicercaInCorso = false;
        if (!Scelta(1).isEmpty()) {
            bool ok = false;
            // The capacity is read from position 46 of the chosen row with a decimal comma:
            // "0,750" becomes 0.75. If that part is not a number, the field keeps its old value
            // and the focus does not move on.
            const double capacita =
                QLocale(QLocale::Italian, QLocale::Italy).toDouble(Scelta(1).mid(46).trimmed(), &ok);
            if (ok) {
                moltiplicatore->setText(testoSingolo(float(capacita)));
                InviaTab();
            }
        }
        return;
    }
    // The search returns the chosen row in this buffer, which is prepared at full row length. A
    // result other than 1 means that nothing was chosen.
    QByteArray buffer(host::LunghezzaRigaRicerca, ' ');
    if (w == codice_articolo) {
        if (host::VBHelpF4(this, w, 0, host::RicercaPerCodice, host::RicercaArticoli, buffer) != 1)
            return;
        codice_articolo->setText(cp1252::decode(buffer.left(13)).trimmed());
        // The search gives just the code, so a fresh record is filled with that key and the whole
        // article is read from the archive. Starting from a new record keeps the previous
        // article's values out.
        ArticoloCorrente = rec::Record(type);
        ArticoloCorrente.set(CodArt, codice_articolo->text());
        host::LetturaEqRec32(HandleSessione, file::ANGART, 1, ArticoloCorrente.image(), 2);
        abilita_campi();
        mostra_record();
        verifica_scorrimento();
        return;
    }
    if (w == codice_iva) {
        if (host::VBHelpF4(this, w, 0, host::RicercaPerCodice, host::RicercaCodiciIva, buffer) != 1)
            return;
        const QString riga = cp1252::decode(buffer);
        // The code is rewritten with three digits, so a row starting with "20 " gives "020", the
        // same form that controlloCodiceIva leaves in the box.
        codice_iva->setText(vb::Format(vb::Val(riga.left(3)), u"000"));
        descr_codiva->setText(riga.mid(5, 20).trimmed());
        InviaTab();
        return;
    }
    if (w == contrpart_ric) {
        if (host::VBHelpF4(this, w, 0, host::RicercaPerCodice, host::RicercaConti, buffer) != 1) {
            descr_contrpart_ric->clear();
            return;
        }
        const QString riga = cp1252::decode(buffer);
        // The row shows group, account and sub-account with a separator after each of the first
        // two. Skipping positions 2 and 5 turns "40 10 005" into "4010005", the seven characters
        // that descrizioneConto expects.
        contrpart_ric->setText(riga.mid(0, 2) + riga.mid(3, 2) + riga.mid(6, 3));
        descr_contrpart_ric->setText(riga.mid(11, 25));
        descr1->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (w == gruppo || w == sottogruppo) {
        // The list is opened on the group box even when asked for from the subgroup, because each
        // row carries both codes.
        if (host::VBHelpF4(this, gruppo, 0, host::RicercaPerCodice, host::RicercaGruppiMerceologici, buffer) != 1)
            return;
        RicercaInCorso = true;
        const QString riga = cp1252::decode(buffer);
        // A row holds the group in its first two characters, the subgroup in three from position 3
        // and the description from position 9. A blank subgroup marks a row that describes the
        // group itself.
        const QString g = riga.mid(0, 2), s = riga.mid(3, 3), d = riga.mid(9, 20);
        if (w == gruppo) {
            gruppo->setText(g);
            descr_gruppo->setText(d);
            apri(sottogruppo);
            // A row with a subgroup fills both boxes, so the focus has to go past the subgroup as
            // well; a group row stops there, for the subgroup to be typed.
            if (!s.trimmed().isEmpty()) {
                sottogruppo->setText(s);
                descr_sottogruppo->setText(d);
                InviaTab(2);
            } else {
                InviaTab();
            }
        } else if (!s.trimmed().isEmpty()) {
            apri(sottogruppo);
            sottogruppo->setText(s);
            descr_sottogruppo->setText(d);
            InviaTab();
        } else {
            // A group row chosen for the subgroup: the subgroup stays as it was.
            servizivuoti::CampoObbligatorio(gruppo);
        }
        scelta_gruppo();
    }
}

void articoli::listaPseudoArticoli(QLineEdit* campo)
{
    // Raised while the list is open, since opening it takes the focus from the field:
    // controlloCategoria then refuses an incomplete code without a message and without clearing
    // it.
    RicercaInCorso = true;
    const QString prefisso = campo->text();
    const ListaPseudoArticoli lista = campo == codice_catvino       ? ListaPseudoArticoli::catvino
                                      : campo == codice_contenitore ? ListaPseudoArticoli::contenit
                                      : campo == codice_vuoto       ? ListaPseudoArticoli::vuoti
                                                                    : ListaPseudoArticoli::contriva;
    // The prefix is taken literally: only whether some pseudo-article of the kind begins with it matters.
    bool trovato = false;
    rec::Record a(type);
    // The walk starts at the first article and ends at the first match or at the end of the
    // archive. After a match one more record is read before the condition is tested, so the buffer
    // must not be used afterwards; trovato is the result.
    for (int16_t r = host::LetturaFirstRec32(HandleSessione, file::ANGART, 1, a.image()); r > 0 && !trovato;
         r = host::LetturaNextRec32(HandleSessione, file::ANGART, a.image(), 1))
        trovato = elencato(lista, a) && testo(a.get(CodArt)).startsWith(prefisso);
    // With nothing to offer, the list is not opened and the field keeps its text. The flag is
    // lowered on this path too, or later checks would stay silent.
    if (!trovato) {
        static const QHash<int, std::pair<const char*, const char*>> messaggi{
            {int(ListaPseudoArticoli::catvino), {"Nessuna Categoria vino.", "Lista cat.vino"}},
            {int(ListaPseudoArticoli::contenit), {"Nessun contenitore.", "Lista contenitori"}},
            {int(ListaPseudoArticoli::vuoti), {"Nessun vuoto.", "Lista vuoti"}},
            {int(ListaPseudoArticoli::contriva), {"Nessun Contrassegno IVA vendite.", "Lista contrass.IVA vendite"}},
        };
        const auto m = messaggi.value(int(lista));
        avviso(QString::fromUtf8(m.first), QString::fromUtf8(m.second));
        RicercaInCorso = false;
        return;
    }
    Scelta(1).clear();
    {
        FuocoDaRiprendere fuoco;
        // The list receives the kind alone: the typed prefix decides whether it opens, not which
        // rows it is asked for.
        FormListaPseudoArticoli form(lista, this);
        form.exec();
    }
    RicercaInCorso = false;
    const QString scelta = Scelta(1);
    if (scelta.isEmpty()) {
        if (campo == codice_catvino) {
            descr1_catvino->clear();
            descr2_catvino->clear();
        }
        return;
    }
    // The code takes the first 13 characters of the row and the description 30 from position 16.
    // Both are trimmed of the padding that aligns the columns.
    campo->setText(scelta.left(13).trimmed());
    const QString descr = scelta.mid(16, 30).trimmed();
    if (campo == codice_catvino)
        descr1_catvino->setText(descr);
    else if (campo == codice_contenitore)
        descr_codice_contenitore->setText(descr);
    else if (campo == codice_vuoto)
        descr_codice_vuoto->setText(descr);
    InviaTab();
}

bool articoli::controlloCategoria()
{
    // The category is optional: a blank is accepted before any reading takes place.
    if (codice_catvino->text().trimmed().isEmpty())
        return true;
    rec::Record c(type);
    const bool letto = leggiArticolo(codice_catvino->text(), c);
    // An existing article is not enough: its group must be TV and its subgroup either CAT or one
    // beginning with R. The second kind also limits what the rest of the form may hold.
    const QString sotto = c.get(SottogruppoMerc);
    if (letto && c.get(GruppoMerc) == QLatin1String("TV") &&
        (sotto == QLatin1String("CAT") || sotto.startsWith(u'R'))) {
        descr1_catvino->setText(testo(c.get(DescrArt)));
        descr2_catvino->setText(testo(c.get(DescrArt2)));
        if (sotto.startsWith(u'R')) {
            avviso(QStringLiteral("Attenzione, la categoria scelta qualifica l'articolo come componente del Registro di "
                                  "Vinificazione."),
                   QStringLiteral("Registro Vinificazione"));
            // With such a category these codes do not apply. They are emptied before being closed,
            // so that a value typed earlier is not saved from a box the user can no longer reach.
            for (QLineEdit* f : {contriva_vend, codice_vuoto, codice_contenitore}) {
                f->clear();
                chiudi(f);
            }
            for (QCheckBox* b : {Articolo_Confezione, Contr_Su_Cont}) {
                b->setChecked(false);
                b->setEnabled(false);
            }
        } else {
            // An earlier choice of an R category may have closed these, so an ordinary one opens
            // them again; the contents cleared then do not come back. For the empty, campoLibero
            // decides whether its description or its code can be typed.
            apri(contriva_vend);
            apri(campoLibero() ? descr_codice_vuoto : codice_vuoto);
            apri(codice_contenitore);
            Articolo_Confezione->setEnabled(true);
            Contr_Su_Cont->setEnabled(true);
        }
        return true;
    }
    // While a list is open the code is still being chosen: it counts as not accepted, but the text
    // stays and no box is shown over the list.
    if (RicercaInCorso)
        return false;
    avviso(QStringLiteral("Categoria vino inesistente."), QStringLiteral("Categorie vino"));
    codice_catvino->clear();
    descr1_catvino->clear();
    descr2_catvino->clear();
    return false;
}

bool articoli::controlloPseudoArticolo(QLineEdit* campo)
{
    const bool vuoto = campo == codice_vuoto;
    const auto descrivi = [&](const QString& d) {
        if (vuoto)
            descr_codice_vuoto->setText(d);
        else
            descr_codice_contenitore->setText(d);
    };
    // Blank is a valid answer for both codes; the description is emptied so that it does not go on
    // describing the previous one.
    if (campo->text().trimmed().isEmpty()) {
        descrivi(QString());
        return true;
    }
    rec::Record a(type);
    // Bottles and containers are held to the same rule: the article must exist in group TV,
    // subgroup VUO. They differ in the messages and in the description box.
    if (leggiArticolo(campo->text(), a) && a.get(GruppoMerc) == QLatin1String("TV") &&
        a.get(SottogruppoMerc) == QLatin1String("VUO")) {
        descrivi(testo(a.get(DescrArt)) + u' ' + testo(a.get(DescrArt2)));
        return true;
    }
    avviso(vuoto ? QStringLiteral("Codice vuoto inesistente.") : QStringLiteral("Codice contenitore inesistente."),
           vuoto ? QStringLiteral("Vuoti") : QStringLiteral("Contenitori"));
    // A refused code is removed together with its description, so the form never shows one without
    // the other.
    campo->clear();
    descrivi(QString());
    return false;
}

bool articoli::controlloContrassegno()
{
    if (contriva_vend->text().trimmed().isEmpty()) {
        descr_contriva_vend->clear();
        return true;
    }
    // Opened before the look-up: an accepted code leaves the box available, while a refused one
    // unchecks and closes it again below.
    Contr_Su_Cont->setEnabled(true);
    rec::Record a(type);
    if (leggiArticolo(contriva_vend->text(), a) && a.get(GruppoMerc) == QLatin1String("TV") &&
        a.get(SottogruppoMerc) == QLatin1String("CIV")) {
        descr_contriva_vend->setText(testo(a.get(DescrArt)) + u' ' + testo(a.get(DescrArt2)));
        return true;
    }
    avviso(QStringLiteral("Contrassegno IVA inesistente."), QStringLiteral("Contr.IVA"));
    contriva_vend->clear();
    descr_contriva_vend->clear();
    Contr_Su_Cont->setChecked(false);
    Contr_Su_Cont->setEnabled(false);
    return false;
}

bool articoli::controlloCodiceIva()
{
    const QString titolo = QStringLiteral("Anagrafica articoli - Codice IVA");
    if (codice_iva->text().trimmed().isEmpty()) {
        avviso(QStringLiteral("Campo Obbligatorio."), titolo);
        // A blank VAT code is not accepted even though a value is proposed: the box gets "20" and
        // the focus, and the user has to confirm it by leaving the field or saving again.
        codice_iva->setEnabled(true);
        codice_iva->setText(QStringLiteral("20"));
        rimettiFuoco(codice_iva);
        return false;
    }
    rec::Record ci(rec::RecCodIva::type);
    ci.set(rec::RecCodIva::CodTabella, u"CI ");
    double valore = 0;
    try {
        valore = vb::Val(codice_iva->text());
    } catch (const std::overflow_error&) {
        return false;
    }
    // The number is used in two forms: two digits in the record's key and three in the box. A
    // typed "4" looks up "04" and is shown as "004".
    testoCodiceIva(ci, vb::Format(valore, u"00"));
    if (host::LetturaEqRec32(HandleSessione, file::TABCOM, 1, ci.image(), 0) >= 0) {
        codice_iva->setText(vb::Format(valore, u"000"));
        descr_codiva->setText(testo(ci.get(rec::RecCodIva::DescrIva)));
        return true;
    }
    avviso(QStringLiteral("Codice IVA inesistente."), titolo);
    // Unlike a refused category, the text is left in the box, so the user can correct a digit
    // instead of typing the code again.
    rimettiFuoco(codice_iva);
    return false;
}

bool articoli::controlloContropartita()
{
    const QString titolo = QStringLiteral("Anagrafica articoli - Sottoconto");
    if (contrpart_ric->text().trimmed().isEmpty()) {
        avviso(QStringLiteral("Campo Obbligatorio."), titolo);
        descr_contrpart_ric->clear();
        rimettiFuoco(contrpart_ric);
        return false;
    }
    // The description doubles as proof that the account exists: the look-up returns nothing when
    // the record is missing, and the code then stays in the box to be corrected.
    if (const auto descr = descrizioneConto(contrpart_ric->text())) {
        descr_contrpart_ric->setText(*descr);
        return true;
    }
    avviso(QStringLiteral("Sottoconto inesistente."), titolo);
    rimettiFuoco(contrpart_ric);
    return false;
}

void articoli::uscitaGruppo()
{
    if (SaltaControlli)
        return;
    // A subgroup has no meaning without its group, so a blank group empties and closes it. The
    // group itself may stay blank, and no message is given.
    if (gruppo->text().trimmed().isEmpty()) {
        sottogruppo->clear();
        chiudi(sottogruppo);
        descr_gruppo->clear();
        descr_sottogruppo->clear();
        return;
    }
    // The subgroup part of the key is left as a new record has it, so the record looked for is
    // that of the group itself; uscitaSottogruppo fills in that part as well.
    rec::Record g(rec::RecGruppoMerc::type);
    g.set(rec::RecGruppoMerc::CodTabella, u"GM ");
    g.set(rec::RecGruppoMerc::CodGruppo, gruppo->text());
    if (host::LetturaEqRec32(HandleSessione, file::TABAZI, 1, g.image(), 0) < 0) {
        avviso(QStringLiteral("Codice inesistente. Gruppo merceologico"),
               QStringLiteral("Anagrafica articoli - Gruppo merceologico"));
        descr_gruppo->clear();
        rimettiFuoco(gruppo);
        return;
    }
    descr_gruppo->setText(testo(g.get(rec::RecGruppoMerc::DescrGruppo)));
    apri(sottogruppo);
    SaltaControlli = true;
    sottogruppo->setFocus(Qt::OtherFocusReason);
}

void articoli::uscitaSottogruppo()
{
    if (SaltaControlli)
        return;
    // The group has been given, so the subgroup may not stay blank: the user is sent back to the
    // group, where clearing it is the other way out.
    if (sottogruppo->text().trimmed().isEmpty()) {
        chiudi(sottogruppo);
        servizivuoti::CampoObbligatorio(gruppo);
    } else {
        rec::Record g(rec::RecGruppoMerc::type);
        g.set(rec::RecGruppoMerc::CodTabella, u"GM ");
        g.set(rec::RecGruppoMerc::CodGruppo, gruppo->text());
        g.set(rec::RecGruppoMerc::CodSottogruppo, sottogruppo->text());
        if (host::LetturaEqRec32(HandleSessione, file::TABAZI, 1, g.image(), 0) < 0) {
            avviso(QStringLiteral("Codice inesistente. Gruppo merceologico"),
                   QStringLiteral("Anagrafica articoli - Gruppo merceologico"));
            // The pair is what does not exist, and the error may lie in either half, so the
            // correction starts again from the group.
            descr_gruppo->clear();
            rimettiFuoco(gruppo);
        } else {
            descr_sottogruppo->setText(testo(g.get(rec::RecGruppoMerc::DescrGruppo)));
            scelta_gruppo();
        }
    }
    // This runs whether or not the pair was found, since it depends on the codes in the boxes.
    // Articles of group TV cannot be packages, so both boxes are unchecked and closed; subgroup
    // FRM also needs its secondary unit.
    if (gruppo->text().trimmed() == QLatin1String("TV")) {
        for (QCheckBox* b : {Articolo_Confezione, Contr_Su_Cont}) {
            b->setChecked(false);
            b->setEnabled(false);
        }
        if (sottogruppo->text().trimmed() == QLatin1String("FRM"))
            apri(um_secondaria);
    } else {
        Articolo_Confezione->setEnabled(true);
    }
}

void articoli::uscitaMoltiplicatore()
{
    // A comma on its own is what remains of an abandoned number and is treated as an empty field.
    if (moltiplicatore->text() == QLatin1String(","))
        moltiplicatore->clear();
    Timer1->stop();
    colore(moltiplicatore, kColoreNormale);
    pannello->setCaption(QString());
    const auto letto = numeroDecimale(moltiplicatore->text());
    if (!letto) {
        numeroNonValido(moltiplicatore);
        return;
    }
    const float valore = *letto;
    // The number is rewritten in the form's format even when the checks are skipped; a zero keeps
    // the text as typed.
    if (valore != 0)
        moltiplicatore->setText(formatoQuantita(valore));
    if (SaltaControlli)
        return;
    const TipoArticolo tipo = tipoArticolo(gruppo->text(), sottogruppo->text());
    if (valore == 0) {
        // A format is defined by its capacity, so zero is refused and 1 is proposed. For other
        // articles zero means that there is no secondary unit, which is emptied and closed.
        if (tipo == TipoArticolo::Formato) {
            avviso(QStringLiteral("Per i formati è obbligatorio indicare un valore"), QStringLiteral("Avviso"),
                   ui::Icon::Information);
            moltiplicatore->setEnabled(true);
            moltiplicatore->setText(QStringLiteral("1"));
            rimettiFuoco(moltiplicatore);
        } else {
            um_secondaria->clear();
            chiudi(um_secondaria);
        }
        return;
    }
    // The listed formats are compared as numbers, not as text, so "0,75" and "0,750" are the same
    // format. A row that is not a number matches nothing.
    const auto formatoNoto = [&] {
        for (int i = 0; i < lista_frm->count(); ++i)
            if (numeroDecimale(lista_frm->item(i)->text()) == valore)
                return true;
        return false;
    };
    // A format article brings its own capacity into the list, once. An ordinary article with a
    // wine category must use a capacity that is already there. Other articles are not held to the
    // list.
    if (tipo == TipoArticolo::Formato) {
        if (!formatoNoto())
            lista_frm->addItem(testoSingolo(valore));
    } else if (tipo == TipoArticolo::Ordinario && !codice_catvino->text().trimmed().isEmpty()) {
        if (!formatoNoto()) {
            avviso(QStringLiteral("Contenuto non presente nei formati"), QStringLiteral("Avviso"), ui::Icon::Information);
            moltiplicatore->clear();
            rimettiFuoco(moltiplicatore);
            return;
        }
        // The litres are filled in only while they are zero: "0,000" takes the capacity just
        // typed, while "0,700" stays. Text that cannot be read counts as 1 here, so it is not
        // overwritten.
        if (numeroDecimale(Litri_Bt->text()).value_or(1) == 0)
            Litri_Bt->setText(moltiplicatore->text());
    }
    // Opened by hand rather than with apri, because the focus goes there at once and the box needs
    // the focus colour instead of the normal one.
    um_secondaria->setEnabled(true);
    colore(um_secondaria, kColoreFuoco);
    um_secondaria->setFocus(Qt::OtherFocusReason);
}

void articoli::uscitaQuantita(QLineEdit* campo)
{
    colore(campo, kColoreNormale);
    pannello->setCaption(QString());
    const auto valore = numeroDecimale(campo->text());
    // A number that cannot be read stays in the box as typed, so the message can quote it and the
    // user can correct it.
    if (!valore) {
        numeroNonValido(campo);
        return;
    }
    campo->setText(*valore == 0 ? QStringLiteral("0,000") : formatoQuantita(*valore));
}

}  // namespace cellarix::velmedit
