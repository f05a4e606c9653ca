// The fields' states: the display of an article, the enabling of fields by kind of article and
// group, and the fields' events (entry, leave, keys).
#include "VELMEDIT/forms/articoli.h"
#include "VELMEDIT/forms/articoli_comune.h"

#include "VELMEDIT/Articolo.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/Fuoco.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"
#include "vuoti/FiltroTasti.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace cellarix::velmedit {

namespace {

using namespace articoli_comune;
using namespace rec::RecAngart;

}  // namespace

// ---- Display ----

bool articoli::leggiArticolo(const QString& codice, rec::Record& articolo)
{
    // The caller's record is replaced by a fresh one that holds just the key, cut to 13
    // characters, and the read fills that same image. A result above zero counts as found. After a
    // failure the record is still a new one, so nothing of an earlier read can be taken for this
    // article.
    articolo = rec::Record(type);
    articolo.set(CodArt, codice.left(13));
    return host::LetturaEqRec32(HandleSessione, file::ANGART, 1, articolo.image(), 0) > 0;
}

// Fills the form from ArticoloCorrente, which the caller must have read already. Stored codes go
// into the edit fields and their descriptions are read afresh from the host tables. Enabling by
// kind comes last because it works from the group texts written here.
void articoli::mostra_record()
{
    // This flag decides what Enter does in tastoForm: with 1 it updates or moves to another
    // article, with 0 it creates a new one.
    ArticoloPresente = 1;
    DatiModificati = false;
    const rec::Record& a = ArticoloCorrente;
    codice_articolo->setText(testo(a.get(CodArt)));
    chiudi(codice_articolo);
    descr1->setText(testo(a.get(DescrArt)).trimmed());
    descr2->setText(testo(a.get(DescrArt2)).trimmed());

    // A code that is not on file shows no description.
    rec::Record letto(type);
    // Both descriptions are joined with one blank, which stays even when the second is empty:
    // "Cassa" and "" give "Cassa ". The shared record letto is overwritten at each call, so its
    // content holds only until the next one.
    const auto descrizioneArticolo = [&](const QString& codice) {
        return leggiArticolo(codice, letto)
                   ? testo(letto.get(DescrArt)).trimmed() + u' ' + testo(letto.get(DescrArt2)).trimmed()
                   : QString();
    };
    codice_catvino->setText(testo(a.get(CodCategoria)).trimmed());
    // The blank test comes first, so an article without a category costs no read. The two
    // descriptions stay apart here because each has a label of its own.
    if (!codice_catvino->text().isEmpty() && leggiArticolo(codice_catvino->text(), letto)) {
        descr1_catvino->setText(testo(letto.get(DescrArt)).trimmed());
        descr2_catvino->setText(testo(letto.get(DescrArt2)).trimmed());
    } else {
        descr1_catvino->clear();
        descr2_catvino->clear();
    }

    gruppo->setText(testo(a.get(GruppoMerc)).trimmed());
    sottogruppo->setText(testo(a.get(SottogruppoMerc)).trimmed());
    // Opened here because abilita_campi has just closed it. Entering the group field closes it
    // again.
    apri(sottogruppo);
    if (!gruppo->text().isEmpty()) {
        rec::Record g(rec::RecGruppoMerc::type);
        // The first search names the group alone, with no subgroup set, and finds the group's own
        // row.
        g.set(rec::RecGruppoMerc::CodTabella, u"GM ");
        g.set(rec::RecGruppoMerc::CodGruppo, gruppo->text());
        descr_gruppo->setText(host::LetturaEqRec32(HandleSessione, file::TABAZI, 1, g.image(), 0) > 0
                                  ? testo(g.get(rec::RecGruppoMerc::DescrGruppo)).trimmed()
                                  : QString());
        // The same record serves the second search: table and group codes are already in it, so
        // the subgroup is the one part of the key still to be written. Both rows keep their text
        // in DescrGruppo.
        g.set(rec::RecGruppoMerc::CodSottogruppo, sottogruppo->text());
        descr_sottogruppo->setText(host::LetturaEqRec32(HandleSessione, file::TABAZI, 1, g.image(), 0) > 0
                                       ? testo(g.get(rec::RecGruppoMerc::DescrGruppo)).trimmed()
                                       : QString());
    } else {
        descr_gruppo->clear();
        descr_sottogruppo->clear();
    }

    um_principale->setText(testo(a.get(UnMisPrinc)).trimmed());
    // Zero is shown as a blank field and not as "0,000", because uscita asks for a secondary unit
    // as soon as the multiplier holds any text.
    const float capacita = a.get(Capacita);
    moltiplicatore->setText(capacita == 0 ? QString() : formatoQuantita(capacita));
    um_secondaria->setText(testo(a.get(UnMisSec)).trimmed());

    // A code is brought to three digits, so "4" is shown as "004". A blank one is left as read,
    // since formatting it would turn no code into a number.
    const QString iva = testo(a.get(CodIvaArt));
    codice_iva->setText(iva.trimmed().isEmpty() ? iva : vb::Format(vb::Val(iva), u"000"));
    if (!iva.trimmed().isEmpty()) {
        rec::Record ci(rec::RecCodIva::type);
        ci.set(rec::RecCodIva::CodTabella, u"CI ");
        testoCodiceIva(ci, codice_iva->text());
        descr_codiva->setText(host::LetturaEqRec32(HandleSessione, file::TABCOM, 1, ci.image(), 0) > 0
                                  ? testo(ci.get(rec::RecCodIva::DescrIva)).trimmed()
                                  : QString());
    } else {
        descr_codiva->clear();
    }

    contrpart_ric->setText(testo(a.get(ContropRicavi)).trimmed());
    // An account for which descrizioneConto has no value leaves the label blank, the same look as
    // an article without an account.
    descr_contrpart_ric->setText(contrpart_ric->text().isEmpty() ? QString()
                                                                 : descrizioneConto(contrpart_ric->text()).value_or(QString()).trimmed());

    contriva_vend->setText(testo(a.get(CodContrVendita)).trimmed());
    descr_contriva_vend->setText(contriva_vend->text().isEmpty() ? QString() : descrizioneArticolo(contriva_vend->text()));

    // CodVuoto has two uses. With the free field active its content is plain text, edited in
    // descr_codice_vuoto and looked up nowhere; otherwise it is the code of another article, whose
    // description is shown beside it.
    if (campoLibero()) {
        descr_codice_vuoto->setText(testo(a.get(CodVuoto)).trimmed());
    } else {
        codice_vuoto->setText(testo(a.get(CodVuoto)).trimmed());
        descr_codice_vuoto->setText(codice_vuoto->text().isEmpty() ? QString() : descrizioneArticolo(codice_vuoto->text()));
    }
    codice_contenitore->setText(testo(a.get(CodContenitore)).trimmed());
    descr_codice_contenitore->setText(
        codice_contenitore->text().isEmpty() ? QString() : descrizioneArticolo(codice_contenitore->text()));

    pezzi_per_conf->setText(QString::number(a.get(PezziConfezione)));
    // Reads a stored flag as its digit. An empty value or a first character that is no digit
    // counts as 0, so a record never filled in shows an unchecked box.
    const auto spunta = [](const QString& c) {
        const ushort u = c.isEmpty() ? 0 : c.at(0).unicode();
        return u >= '0' && u <= '9' ? int(u - '0') : 0;
    };
    // The digit itself is remembered because the box has just three states: 0 is unchecked, 1 is
    // checked, and 2 to 9 all look partially checked, so the number could not be regained from the
    // box.
    ricordaConfezione_ = spunta(a.get(ArtConfezione));
    Articolo_Confezione->setCheckState(ricordaConfezione_ == 0 ? Qt::Unchecked
                                       : ricordaConfezione_ == 1 ? Qt::Checked
                                                                 : Qt::PartiallyChecked);
    ricordaContrSuCont_ = spunta(a.get(ContrSuCont));
    Contr_Su_Cont->setCheckState(ricordaContrSuCont_ == 0 ? Qt::Unchecked
                                 : ricordaContrSuCont_ == 1 ? Qt::Checked
                                                            : Qt::PartiallyChecked);
    // Two fields share one stored text: the first six characters are the strength, the rest is the
    // colour. The split must come before trimming, since blanks hold the position: "12,5  ROSSO"
    // gives "12,5" and "ROSSO", while a text trimmed inside would shift the cut.
    const QString gradoColore = testo(a.get(GradoColore));
    Grad_Alcolica->setText(gradoColore.left(6).trimmed());
    Colore->setText(gradoColore.mid(6).trimmed());
    Tipo->setText(testo(a.get(TipoVino)).trimmed());
    Annata->setText(testo(a.get(AnnoProd)).trimmed());
    const float litri = a.get(PesoNetto);
    Litri_Bt->setText(litri == 0 ? QStringLiteral("0,000") : formatoQuantita(litri));
    const float peso = a.get(PesoLordo);
    Peso_lordo->setText(peso == 0 ? QStringLiteral("0,000") : formatoQuantita(peso));

    // Must follow the writing of group and subgroup, from whose texts it works out the kind of
    // article. For the category kinds it also clears the category fields filled above.
    visualizza_gruppo();
    pulsante(nuovo, true);
    pulsante(elimina, true);
    pulsante(ripristina, false);
    DatiModificati = false;
    // Taken after visualizza_gruppo, which may have cleared fields, so that the copy matches what
    // the user sees. Taken earlier, it would differ from the form without any edit.
    campiMostrati_ = campiForm();
    // Moving the focus runs the leave of the previous field and the entry of descr1, so it waits
    // until texts, states and the copy are complete.
    descr1->setFocus(Qt::OtherFocusReason);
}

// Opens the form for an article of any kind, before the group is known or shown. It also unchecks
// both boxes, so it has to run before mostra_record, not after. The article code is not touched;
// callers open or close it themselves.
void articoli::abilita_campi()
{
    for (QWidget* c : {static_cast<QWidget*>(l_descrizione), static_cast<QWidget*>(l_catvino),
                       static_cast<QWidget*>(l_gruppo), static_cast<QWidget*>(l_um), static_cast<QWidget*>(l_civa),
                       static_cast<QWidget*>(l_cric), static_cast<QWidget*>(l_cod)})
        c->setEnabled(true);
    for (QLineEdit* c : {codice_catvino, gruppo, um_principale, moltiplicatore, codice_iva, contriva_vend,
                         codice_contenitore, pezzi_per_conf, Grad_Alcolica, Colore, Tipo, Annata, Litri_Bt, Peso_lordo,
                         contrpart_ric, descr1, descr2})
        apri(c);
    // These two depend on the group: mostra_record opens the subgroup, and the enabling by kind
    // decides on the secondary unit.
    chiudi(sottogruppo);
    chiudi(um_secondaria);
    // One of the two controls is open at a time, since both stand for the same stored field.
    if (campoLibero()) {
        chiudi(codice_vuoto);
        apri(descr_codice_vuoto);
    } else {
        apri(codice_vuoto);
        chiudi(descr_codice_vuoto);
    }
    for (QCheckBox* c : {Articolo_Confezione, Contr_Su_Cont}) {
        c->setChecked(false);
        c->setEnabled(true);
    }
    // With StrongFocus the buttons take part in the Tab order. disabilita_campi leaves them
    // ClickFocus, so that Tab passes over them while there is no article to work on.
    for (QPushButton* b : {nuovo, elimina, ripristina, precedente, successivo})
        b->setFocusPolicy(Qt::StrongFocus);
}

// The counterpart of abilita_campi, with no regard to the kind of article. Texts stay as they are,
// but the two boxes lose their marks. The article code is left out here too.
void articoli::disabilita_campi()
{
    for (QWidget* c : {static_cast<QWidget*>(l_descrizione), static_cast<QWidget*>(l_catvino),
                       static_cast<QWidget*>(l_gruppo), static_cast<QWidget*>(l_um), static_cast<QWidget*>(l_civa),
                       static_cast<QWidget*>(l_cric), static_cast<QWidget*>(l_cod)})
        c->setEnabled(false);
    for (QLineEdit* c : {codice_catvino, gruppo, sottogruppo, um_principale, moltiplicatore, um_secondaria, codice_iva,
                         contriva_vend, codice_vuoto, descr_codice_vuoto, codice_contenitore, pezzi_per_conf,
                         Grad_Alcolica, Colore, Tipo, Annata, Litri_Bt, Peso_lordo, contrpart_ric})
        chiudi(c);
    for (QCheckBox* c : {Articolo_Confezione, Contr_Su_Cont}) {
        c->setChecked(false);
        c->setEnabled(false);
    }
    for (QPushButton* b : {nuovo, elimina, ripristina, precedente, successivo})
        b->setFocusPolicy(Qt::ClickFocus);
}

// Enables the fields for the kind of article now on the form and, apart from the category fields,
// writes no text. That makes it fit for showing a stored article, whose units and multiplier must
// survive; scelta_gruppo overwrites them with the defaults of the kind.
void articoli::visualizza_gruppo()
{
    const TipoArticolo tipo = tipoArticolo(gruppo->text(), sottogruppo->text());
    const bool ordinario = tipo == TipoArticolo::Ordinario;
    const bool categoria = tipo == TipoArticolo::CategoriaVino || tipo == TipoArticolo::CategoriaRegistro;
    // A category cannot itself belong to a category, so a code left in these fields is removed and
    // not just locked.
    if (categoria) {
        codice_catvino->clear();
        descr1_catvino->clear();
        descr2_catvino->clear();
    }
    ordinario ? apri(codice_catvino) : chiudi(codice_catvino);
    // For the two category kinds um_principale keeps the state it already had; for the others it
    // is set here either way.
    if (tipo == TipoArticolo::Formato)
        chiudi(um_principale);
    else if (!categoria)
        apri(um_principale);
    (tipo == TipoArticolo::Contrassegno || tipo == TipoArticolo::Vuoto) ? chiudi(moltiplicatore) : apri(moltiplicatore);
    (ordinario || tipo == TipoArticolo::Contrassegno) ? apri(um_secondaria) : chiudi(um_secondaria);
    for (QLineEdit* c : {contriva_vend, codice_contenitore, pezzi_per_conf, Grad_Alcolica, Colore, Tipo, Annata})
        ordinario ? apri(c) : chiudi(c);
    if (!ordinario)
        chiudi(codice_vuoto);
    else if (campoLibero())
        apri(descr_codice_vuoto);
    else
        apri(codice_vuoto);
    // An ordinary article leaves Contr_Su_Cont in the state it had, which after abilita_campi is
    // enabled.
    if (ordinario) {
        Articolo_Confezione->setEnabled(true);
    } else {
        Articolo_Confezione->setEnabled(false);
        Contr_Su_Cont->setEnabled(false);
    }
    // Contents and gross weight also make sense for an empty container, so that kind keeps them
    // open beside ordinary articles.
    for (QLineEdit* c : {Litri_Bt, Peso_lordo})
        (ordinario || tipo == TipoArticolo::Vuoto) ? apri(c) : chiudi(c);
}

// Applies the defaults of the kind named by group and subgroup: it writes units and multiplier and
// then opens or closes the fields. It replaces what was typed in them, so it belongs to a change
// of group and not to the display of a stored article.
void articoli::scelta_gruppo()
{
    const TipoArticolo tipo = tipoArticolo(gruppo->text(), sottogruppo->text());
    // Shows a fixed value in the button colour while the field stays enabled, so it can still
    // receive the focus, unlike what its colour suggests.
    const auto grigio = [](QLineEdit* c, const QString& t) {
        c->setText(t);
        c->setEnabled(true);
        colore(c, kBottone);
    };
    const auto scrivi = [](QLineEdit* c, const QString& t, bool aperto) {
        c->setText(t);
        aperto ? apri(c) : chiudi(c);
    };
    switch (tipo) {
    case TipoArticolo::CategoriaVino:
    case TipoArticolo::CategoriaRegistro:
        codice_catvino->clear();
        chiudi(codice_catvino);
        descr1_catvino->clear();
        descr2_catvino->clear();
        scrivi(um_principale, QStringLiteral("LT"), true);
        // A wine category is measured in litres, so its equivalence is proposed as 1,000. A
        // register category starts blank, because its equivalence has to be given by the user.
        scrivi(moltiplicatore, tipo == TipoArticolo::CategoriaVino ? QStringLiteral("1,000") : QString(), true);
        scrivi(um_secondaria, QStringLiteral("LT"), true);
        break;
    case TipoArticolo::Formato:
        chiudi(codice_catvino);
        scrivi(um_principale, QStringLiteral("LT"), false);
        scrivi(um_secondaria, QStringLiteral("LT"), false);
        apri(moltiplicatore);
        break;
    case TipoArticolo::Contrassegno:
        chiudi(codice_catvino);
        grigio(um_principale, QStringLiteral("N."));
        scrivi(moltiplicatore, QStringLiteral("1,000"), false);
        // The first two characters of the article code are proposed as the abbreviation: a code
        // "ABC1" gives "AB". The field stays open, so the proposal can be changed.
        scrivi(um_secondaria, codice_articolo->text().left(2), true);
        break;
    case TipoArticolo::Vuoto:
        chiudi(codice_catvino);
        grigio(um_principale, QStringLiteral("N."));
        scrivi(um_secondaria, QString(), false);
        // The blank multiplier goes with the blank secondary unit: uscita accepts an empty
        // secondary unit as long as there is no multiplier.
        scrivi(moltiplicatore, QString(), false);
        break;
    // Here the texts are kept. After a change from another kind, its values, such as "N." or "LT",
    // remain until the user replaces them.
    case TipoArticolo::Ordinario:
        for (QLineEdit* c : {codice_catvino, um_principale, moltiplicatore, um_secondaria})
            apri(c);
        break;
    }
    const bool ordinario = tipo == TipoArticolo::Ordinario;
    for (QLineEdit* c : {contriva_vend, codice_contenitore, pezzi_per_conf, Grad_Alcolica, Colore, Tipo, Annata})
        ordinario ? apri(c) : chiudi(c);
    if (!ordinario)
        chiudi(codice_vuoto);
    else if (campoLibero())
        apri(descr_codice_vuoto);
    else
        apri(codice_vuoto);
    for (QLineEdit* c : {Litri_Bt, Peso_lordo})
        (ordinario || tipo == TipoArticolo::Vuoto) ? apri(c) : chiudi(c);
    if (tipo == TipoArticolo::CategoriaVino || tipo == TipoArticolo::CategoriaRegistro) {
        Contr_Su_Cont->setEnabled(false);
    }
}

// ---- Field events ----

bool articoli::eventFilter(QObject* oggetto, QEvent* evento)
{
    // Focus and key events of the watched controls pass here before the controls see them.
    // campoAttivo_ pairs the events: a control that was entered gets one leave, even when a
    // message box takes the focus in between.
    auto* w = qobject_cast<QWidget*>(oggetto);
    if (!w)
        return QWidget::eventFilter(oggetto, evento);
    switch (evento->type()) {
    case QEvent::FocusIn: {
        // The field already entered getting the window back (after a box) is no new arrival.
        if (campoAttivo_ == w)
            break;
        // Any other field taking the focus is, whatever brought it: even one given the focus while a
        // box was in front. A field left meanwhile (its leave was held back by the box) is left first.
        if (QPointer<QWidget> lasciato = std::exchange(campoAttivo_, nullptr)) {
            // campoAttivo_ is already empty at this point, so focus events raised inside this
            // leave cannot run it a second time.
            uscita(lasciato);
            // Its check put the focus elsewhere, or a box of its gave the window back to a field
            // already: that arrival has been handled.
            if (campoAttivo_ || QApplication::focusWidget() != w)
                break;
        }
        // Set before entrata runs, so that a focus event for the same field during its entry is
        // not taken as another arrival.
        campoAttivo_ = w;
        entrata(w);
        break;
    }
    case QEvent::FocusOut: {
        // Losing the focus to another window or a popup is no leave. Without this test a message
        // box shown for a field would itself set off that field's checks, and with them perhaps
        // another box.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && campoAttivo_ == w) {
            // Cleared before the leave runs. If a check puts the focus back on this field, the
            // FocusIn then counts as a new arrival and entrata colours it again.
            campoAttivo_ = nullptr;
            uscita(w);
        }
        break;
    }
    case QEvent::KeyPress:
        // True swallows the key before the control sees it; false lets the control handle it in
        // the usual way.
        return tasto(w, static_cast<QKeyEvent*>(evento));
    default:
        break;
    }
    return QWidget::eventFilter(oggetto, evento);
}

// Unit and multiplier hints depend on the kind of article, the others come from a table keyed by
// object name. Renaming a control therefore loses its hint without any error: a name not in the
// table gives an empty text.
QString articoli::suggerimento(QWidget* w) const
{
    const TipoArticolo tipo = tipoArticolo(gruppo->text(), sottogruppo->text());
    if (w == um_principale)
        return tipo == TipoArticolo::Ordinario ? QStringLiteral("Unità di misura principale")
               : (tipo == TipoArticolo::CategoriaVino || tipo == TipoArticolo::CategoriaRegistro)
                   ? QStringLiteral("Unità di misura")
                   : QString();
    if (w == moltiplicatore) {
        switch (tipo) {
        case TipoArticolo::CategoriaVino:
        case TipoArticolo::CategoriaRegistro:
            return QStringLiteral("Equivalenza in LT");
        case TipoArticolo::Formato:
            return QStringLiteral("Contenuto del formato");
        case TipoArticolo::Contrassegno:
            return QStringLiteral("Indicare 1 e la sigla del contrassegno nella 2^ Unità di misura");
        case TipoArticolo::Vuoto:
            return QStringLiteral("Lasciare la casella vuota");
        case TipoArticolo::Ordinario:
            // With a category the multiplier is the bottle format in litres and can be picked from
            // the F4 list; without one it is a plain conversion factor.
            return codice_catvino->text().trimmed().isEmpty()
                       ? QStringLiteral("Moltiplicatore")
                       : QStringLiteral("Formato (contenuto in litri di una bottiglia o contenitore) F4=Lista");
        }
    }
    if (w == um_secondaria)
        return tipo == TipoArticolo::Ordinario      ? QStringLiteral("Unità di misura secondaria")
               : tipo == TipoArticolo::Contrassegno ? QStringLiteral("Descrizione contrassegno in sigla")
                                                    : QString();
    static const QHash<QString, QString> fissi{
        {QStringLiteral("codice_articolo"), QStringLiteral("Codice articolo (F4 = lista)")},
        {QStringLiteral("codice_catvino"), QStringLiteral("vitigno o categoria di appartenenza del prodotto (F4 = lista)")},
        {QStringLiteral("codice_iva"), QStringLiteral("Codice IVA (F4 = lista)")},
        {QStringLiteral("contriva_vend"),
         QStringLiteral("Da indicare solo sui prodotti che devono comparire sul reg. dei contrassegni (F4 = lista)")},
        {QStringLiteral("codice_vuoto"), QStringLiteral("Codice vuoto (F4 = lista)")},
        {QStringLiteral("descr_codice_vuoto"), QStringLiteral("Descrizione campo libero 1 dell'articolo.")},
        {QStringLiteral("codice_contenitore"), QStringLiteral("Codice contenitore (F4 = lista)")},
        {QStringLiteral("contrpart_ric"), QStringLiteral("Contropartita ricavo (F4 = lista)")},
        {QStringLiteral("gruppo"), QStringLiteral("Gruppo merceologico (F4 = lista)")},
        {QStringLiteral("sottogruppo"), QStringLiteral("Sottogruppo merceologico (F4 = lista)")},
        {QStringLiteral("Litri_Bt"), QStringLiteral("Contenuto in litri di una bottiglia (peso netto)")},
        {QStringLiteral("Peso_lordo"), QStringLiteral("Peso lordo di una bottiglia ")},
        {QStringLiteral("pezzi_per_conf"), QStringLiteral("Numero pezzi per confezione proposti sulla riga bolla/fattura")},
        {QStringLiteral("descr1"), QStringLiteral("Descrizione articolo")},
        {QStringLiteral("descr2"),
         QStringLiteral("Descrizione aggiuntiva articolo. Da lasciare in bianco per gli articoli Vuoti ")},
        {QStringLiteral("Grad_Alcolica"), QStringLiteral("Gradazione alcolica del vino")},
        {QStringLiteral("Colore"), QStringLiteral("Colore del vino")},
        {QStringLiteral("Tipo"), QStringLiteral("Tipo Vino (DOCG, DOC, IGT, TAV, ecc)")},
        {QStringLiteral("Annata"), QStringLiteral("Anno di produzione del Vino")},
        {QStringLiteral("Articolo_Confezione"), QStringLiteral("Da Spuntare se l'articolo è gestito a confezioni")},
        {QStringLiteral("Contr_Su_Cont"),
         QStringLiteral("da attivare solo per le bevande gestite in litri che hanno il Contrassegno sul contenitore")},
    };
    return fissi.value(w->objectName());
}

// Runs when a control gets the focus: proposes values, colours the field, shows its hint and
// scrolls it into view. eventFilter calls it once per arrival, not when the window merely comes
// back to the front.
void articoli::entrata(QWidget* w)
{
    if (qobject_cast<QPushButton*>(w)) {
        UltimoControllo = w;
        return;
    }
    // Scroll positions by object name. Fields with the same number are brought into view together,
    // and a field not listed here falls to the last branch below.
    static const QHash<QString, int> posizioni{
        {QStringLiteral("descr1"), 1125},        {QStringLiteral("descr2"), 1530},
        {QStringLiteral("gruppo"), 2385},        {QStringLiteral("sottogruppo"), 2385},
        {QStringLiteral("um_principale"), 3060}, {QStringLiteral("moltiplicatore"), 3060},
        {QStringLiteral("um_secondaria"), 3060}, {QStringLiteral("codice_iva"), 3060},
        {QStringLiteral("contriva_vend"), 3735}, {QStringLiteral("codice_vuoto"), 4140},
        {QStringLiteral("descr_codice_vuoto"), 4140}, {QStringLiteral("codice_contenitore"), 4545},
        {QStringLiteral("contrpart_ric"), 5700},
    };
    // The button is available while the article code is being chosen; entering descr1, where work
    // on one article begins, disables it again.
    if (w == codice_articolo && GestioneVuotiAttiva == 1)
        AggiornaTabVuo->setEnabled(true);
    // A blank field is filled with the last code used, so that a run of similar articles needs it
    // typed once. Merely passing through the field is enough to write it. The revenue account
    // below works the same way.
    if (w == codice_iva && codice_iva->text().trimmed().isEmpty())
        codice_iva->setText(UltimoCodiceIva);
    if (w == contrpart_ric && contrpart_ric->text().trimmed().isEmpty())
        contrpart_ric->setText(UltimaContropartita);
    // A subgroup has meaning only within its group, so it is closed while the group may still
    // change.
    if (w == gruppo)
        chiudi(sottogruppo);
    // Ends the suspension set by tastoForm around prepara_nuovo; from here the code checks in
    // uscita run again.
    if (w == sottogruppo)
        SaltaControlli = false;
    if (w == descr1)
        AggiornaTabVuo->setEnabled(false);
    if (w == moltiplicatore) {
        const QString chiave = gruppo->text() + u'/' + sottogruppo->text();
        // The last comparison accepts "R" followed by exactly two characters: "R05" gives "TV/R05"
        // on both sides, while "R5" is compared with "TV/RR5" and fails. For these groups the
        // timer is stopped, for the others it is started.
        const bool tabella = chiave == QLatin1String("TV/CAT") || chiave == QLatin1String("TV/CIV") ||
                             chiave == QLatin1String("TV/CIA") || chiave == QLatin1String("TV/FRM") ||
                             chiave == QLatin1String("TV/VUO") || chiave == QStringLiteral("TV/R") + sottogruppo->text().right(2);
        if (tabella)
            Timer1->stop();
        else
            Timer1->start(10);
    }
    if (!qobject_cast<QCheckBox*>(w))
        colore(w, kColoreFuoco);
    UltimoControllo = w;
    // Quantities are rewritten through testoSingolo for editing. A text that cannot be read as a
    // number stays as typed, so the user can correct it.
    if (auto* c = qobject_cast<QLineEdit*>(w); c && (c == moltiplicatore || c == Litri_Bt || c == Peso_lordo) &&
                                              !c->text().trimmed().isEmpty()) {
        if (const auto v = numeroDecimale(c->text()))
            c->setText(testoSingolo(*v));
    }
    // For the three unit and multiplier fields an empty hint leaves the previous caption standing;
    // for other controls it clears the caption.
    const QString hint = suggerimento(w);
    if (!hint.isEmpty() || (w != um_principale && w != moltiplicatore && w != um_secondaria))
        pannello->setCaption(hint);
    // ScorrimentoInCorso holds back one automatic scroll, so that an entry caused by scrolling
    // does not move the view again. It is reset below after each field entry, not by entering a
    // button, which returns earlier.
    if (!ScorrimentoInCorso) {
        if (w == codice_articolo || w == codice_catvino)
            barra->setValue(0);
        else if (posizioni.contains(w->objectName()))
            posiziona(posizioni.value(w->objectName()));
        else if (w != codice_articolo)
            posiziona(4950);
    }
    ScorrimentoInCorso = false;
}

// Runs when a field is left. Units, multiplier, quantities and pieces are dealt with first and
// return, so they do not depend on the tests for ripristina, scrolling and SaltaControlli, which
// hold back the code checks further down.
void articoli::uscita(QWidget* w)
{
    // Past this point w is taken to be a QLineEdit without a test, so a new type of watched
    // control needs its own exit here.
    if (qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w))
        return;
    auto* c = static_cast<QLineEdit*>(w);
    if (c == um_principale) {
        if (c->text().trimmed().isEmpty()) {
            avviso(QStringLiteral("L'Unità di misura principale è obbligatoria."),
                   QStringLiteral("Anagrafica Articoli - Unità di misura secondaria"));
            c->setEnabled(true);
            c->setText(QStringLiteral("N."));
        } else {
            colore(c, kColoreNormale);
            pannello->setCaption(QString());
        }
        return;
    }
    if (c == um_secondaria) {
        // The secondary unit is demanded only when a multiplier exists, because the multiplier is
        // what relates the two units. The focus is put back on the field, while a blank principal
        // unit is replaced by "N." and the user moves on.
        if (c->text().trimmed().isEmpty() && !moltiplicatore->text().trimmed().isEmpty()) {
            avviso(QStringLiteral("L'Unità di misura secondaria è obbligatoria."),
                   QStringLiteral("Anagrafica Articoli - Unità di misura secondaria"));
            c->setEnabled(true);
            c->setText(QStringLiteral("N."));
            rimettiFuoco(c);
        } else {
            colore(c, kColoreNormale);
            pannello->setCaption(QString());
        }
        return;
    }
    if (c == moltiplicatore) {
        uscitaMoltiplicatore();
        return;
    }
    if (c == Litri_Bt || c == Peso_lordo) {
        uscitaQuantita(c);
        return;
    }
    if (c == pezzi_per_conf) {
        // Blank and "0" become "1", so a package has at least one piece by default. The
        // whole-number check is needed even after the key filter, which lets a comma through in
        // this field.
        if (c->text().trimmed().isEmpty() || c->text().trimmed() == QLatin1String("0"))
            c->setText(QStringLiteral("1"));
        colore(c, kColoreNormale);
        pannello->setCaption(QString());
        if (!numeroIntero(c->text()))
            numeroNonValido(c);
        return;
    }
    colore(c, c == codice_articolo ? kBottone : kColoreNormale);
    pannello->setCaption(QString());
    if (c == codice_articolo)
        return;
    if (c == contrpart_ric)
        Contr_Su_Cont->setPalette(Contr_Su_Cont->palette());
    // Remembered before the code is checked, and offered by entrata the next time the field is
    // entered blank.
    if (c == codice_iva && !c->text().trimmed().isEmpty())
        UltimoCodiceIva = c->text().trimmed();
    if (c == contrpart_ric && !c->text().trimmed().isEmpty())
        UltimaContropartita = c->text().trimmed();
    // At FocusOut Qt already reports the widget that receives the focus. If that is the ripristina
    // button the checks are skipped, as a wrong code must not stop the user from undoing it. The
    // widget may be null, when the focus goes to no control.
    const QWidget* nuovoFuoco = QApplication::focusWidget();
    if ((nuovoFuoco && nuovoFuoco->property("Tag").toString() == QLatin1String("ripristina")) || ScorrimentoInCorso)
        return;
    // Category, group and subgroup come before the SaltaControlli test, so their leaves run even
    // while the other checks are suspended.
    if (c == codice_catvino) {
        controlloCategoria();
        return;
    }
    if (c == gruppo) {
        uscitaGruppo();
        return;
    }
    if (c == sottogruppo) {
        uscitaSottogruppo();
        return;
    }
    if (SaltaControlli)
        return;
    if (c == codice_contenitore || c == codice_vuoto)
        controlloPseudoArticolo(c);
    else if (c == contriva_vend)
        controlloContrassegno();
    else if (c == codice_iva)
        controlloCodiceIva();
    else if (c == contrpart_ric)
        controlloContropartita();
    else if (c == descr1 && descr1->text().trimmed().isEmpty())
        servizivuoti::CampoObbligatorio(descr1);
}

// Handles a key in three steps: the fields' own reaction to key down, then the form's use of Tab
// and Enter, then the filter on typed characters. True means that the key is used up.
bool articoli::tasto(QWidget* w, QKeyEvent* e)
{
    const QString t = e->text();
    // Keys are turned into character codes, since their text may differ or be missing. Shift+Tab
    // becomes 0, so going backwards from the article code does not load an article as Tab does.
    int carattere = t.isEmpty() ? 0 : t.at(0).unicode();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        carattere = 13;
    else if (e->key() == Qt::Key_Tab)
        carattere = 9;
    else if (e->key() == Qt::Key_Backspace)
        carattere = 8;
    else if (e->key() == Qt::Key_Backtab)
        carattere = 0;

    // Key down: F4 and the fields that count any key as a change.
    // Tab moves the focus: no key of the field's.
    const bool navigazione = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
    const bool listaPseudo = w == codice_catvino || w == codice_contenitore || w == codice_vuoto || w == contriva_vend;
    // These fields count even a key without text, such as an arrow or F4, as a change. Enter
    // counts as well, so on a stored article it leads from these fields to the save question.
    if ((listaPseudo || w == moltiplicatore) && !navigazione) {
        DatiModificati = true;
        // The old descriptions no longer match a code being edited. F4 is exempt because opening
        // the list does not change the code yet.
        if (w == codice_catvino && e->key() != Qt::Key_F4) {
            descr1_catvino->clear();
            descr2_catvino->clear();
        }
    }
    if (e->key() == Qt::Key_F4) {
        f4(w);
        return true;
    }

    // The form sees Tab and Enter before the field.
    if ((carattere == 9 || carattere == 13) && tastoForm(w, carattere))
        return true;
    // Tab, keys without text and keys on buttons or boxes go back to Qt, which moves the focus or
    // works the control.
    if (carattere == 0 || carattere == 9 || !qobject_cast<QLineEdit*>(w))
        return false;

    auto* c = static_cast<QLineEdit*>(w);
    // The article code is a search key and not yet data of an article, so typing it neither marks
    // a change nor passes a filter.
    if (c == codice_articolo)
        return false;
    if (carattere != 13)
        marcaModificato();
    // A filter judges the text the key will leave: what is selected goes.
    int inizio = 0;
    const QString resto = servizivuoti::TestoAlTasto(*c, &inizio);
    int esito = carattere;
    if (c == codice_iva)
        esito = servizivuoti::FiltroTastiIntero(resto, inizio, carattere);
    else if (c == moltiplicatore)
        esito = servizivuoti::FiltroTastiDecimale(resto, carattere, 3);
    else if (c == Litri_Bt || c == Peso_lordo || c == pezzi_per_conf || c == Grad_Alcolica) {
        // No filter looks at the whole text here: digits, comma and backspace pass one by one, so
        // "1,,5" can be typed and has to be dealt with after the key.
        if (!((carattere >= '0' && carattere <= '9') || carattere == ',' || carattere == 8)) {
            ui::beep();
            esito = 0;
        }
    }
    if (esito == 0)
        return true;
    // A filter may answer with another character than the one typed. That one is inserted by hand,
    // replacing the selection, and the original key is swallowed so that both do not appear.
    if (esito != carattere) {
        c->insert(QString(QChar(esito)));
        return true;
    }
    return false;
}

// Tab on the article code looks the article up; Enter saves, or moves on when nothing has changed.
// Both are seen before the field, and false leaves a Tab to its normal focus move.
bool articoli::tastoForm(QWidget* w, int carattere)
{
    if (carattere == 9) {
        if (w != codice_articolo || codice_articolo->text().isEmpty() || !codice_articolo->isEnabled())
            return false;
        // A code of blanks would store an article no one can find again.
        if (codice_articolo->text().trimmed().isEmpty()) {
            servizivuoti::CampoObbligatorio(codice_articolo);
            return true;
        }
        SaltaControlli = false;
        pulsante(nuovo, true);
        ArticoloCorrente = rec::Record(type);
        ArticoloCorrente.set(CodArt, codice_articolo->text().left(13));
        // A negative result means that the code is new. The record with its key stays in
        // ArticoloCorrente, the code is closed so that it cannot change under the new article, and
        // ripristina gives a way out.
        if (host::LetturaEqRec32(HandleSessione, file::ANGART, 1, ArticoloCorrente.image(), 0) < 0) {
            chiudi(codice_articolo);
            abilita_campi();
            descr1->setFocus(Qt::OtherFocusReason);
            pulsante(ripristina, true);
        } else {
            // The order matters: abilita_campi unchecks the boxes and opens fields regardless of
            // kind, so after mostra_record it would wipe the marks just shown and undo the
            // enabling by kind.
            abilita_campi();
            mostra_record();
            colore(codice_articolo, kBottone);
            verifica_scorrimento();
        }
        return true;
    }
    // Enter on the code opens the first article of the file. It is read into a record of its own,
    // so that a failed read, as on an empty file, leaves the current article untouched.
    if (w == codice_articolo) {
        rec::Record primo(type);
        if (host::LetturaFirstRec32(HandleSessione, file::ANGART, 1, primo.image()) >= 0) {
            ArticoloCorrente = primo;
            abilita_campi();
            mostra_record();
            verifica_scorrimento();
        }
        return true;
    }
    if (ArticoloPresente == 0) {
        // The code field must be closed, which shows that Tab has accepted the code. The focused
        // field has not been left, so its check is run by hand before the general one. The first
        // refusal stops the chain and the form stays as it is.
        if (!codice_articolo->isEnabled() && codiceDelFuocoAccettato() && controlla_campi() && crea_record()) {
            // Set before the form is prepared, so that field leaves this may cause do not check
            // codes of an article already stored.
            SaltaControlli = true;
            prepara_nuovo();
        }
        return true;
    }
    if (DatiModificati) {
        const ui::Answer r = ui::messageBox(QStringLiteral("I dati sono stati modificati.\r\nVuoi salvare ?"),
                                            kTitoloArticoli, ui::Buttons::YesNoCancel, ui::Icon::Question);
        // Yes saves and goes on to a new article only if both the check and the update succeed; No
        // goes on without saving. Cancel, or a Yes that fails, leaves the user on the article with
        // the edits in place.
        if (r == ui::Answer::Yes && codiceDelFuocoAccettato() && aggiorna_record()) {
            SaltaControlli = true;
            prepara_nuovo();
        } else if (r == ui::Answer::No) {
            SaltaControlli = true;
            prepara_nuovo();
        }
        return true;
    }
    // With nothing to save, Enter repeats the last direction, 0 being backwards. The focus goes to
    // the button before the move, so the field's leave runs while its own article is still shown.
    // At the end of the file the opposite button just gets the focus, without a move.
    if (UltimaDirezione == 0) {
        if (precedente->isEnabled()) {
            precedente->setFocus(Qt::OtherFocusReason);
            vai_prec();
        } else {
            successivo->setFocus(Qt::OtherFocusReason);
        }
    } else {
        if (successivo->isEnabled()) {
            successivo->setFocus(Qt::OtherFocusReason);
            vai_succ();
        } else {
            precedente->setFocus(Qt::OtherFocusReason);
        }
    }
    return true;
}

}  // namespace cellarix::velmedit
