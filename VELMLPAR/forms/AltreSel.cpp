/*
 * Builds the two column choosers and turns their check boxes into the texts kept in the caller's
 * Scelte. Each chooser keeps the same choice twice: the order text, changed at once by
 * GestoreCaselle as boxes are clicked or left, and the state digits, written when OK is pressed.
 * On opening, ripristina ticks the boxes again from the digits and leaves the order text alone.
 * The cancel button empties both texts, so it means no columns rather than the former ones. The
 * customer and supplier chooser also checks and stores the request to replace one code by another.
 */
#include "VELMLPAR/forms/AltreSel.h"

#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/helpers/ColonneElenco.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cellarix::velmlpar {

namespace {

// The position in this table is the column code: it becomes the button id, the place of the digit
// in the flag text and the number in the saved order, so moving an entry changes what stored
// preferences mean. Codes 0 to 24 have a state digit; 25, "Stampa Estesa", has none.
const char* const kCaselleCliFor[kColonneCliFor] = {
    "Cod.Pagam.",     "Fido",          "S/Conto Coge",    "Contr.Ricavo", "Zona/SZona",   "Gruppo Cli/for",
    "Elenchi Intra",  "Cod.Iva",       "Estremi esenz.",  "Ultimi Prezzi", "Banca Agenz.", "Numero C/C",
    "Cod.Agente",     "Scagl.Prov.",   "Listino",         "Sconti",       "Flags Fatturaz.", "Cod.Vettore",
    "Mezzo Trasp.",   "Aspetto Beni",  "Porto",           "Iniz.Periodo", "Dare Perido",  "Avere Periodo",
    "Saldo Attuale",  "Stampa Estesa",
};

// The column boxes' shared handling: a click (not while loading) or the leaving of a box moves its
// index to the end of the order, or takes it out; the panel shows the order.
class GestoreCaselle : public QObject {
public:
    // The order text and the loading mark are held by reference, so a change lands directly in the
    // form's own data. The filter goes only on buttons already in the group, so the boxes have to
    // be added before this object is built.
    GestoreCaselle(QButtonGroup* gruppo, QString& ordine, int16_t& caricamento, ui::StatusPanel* pannello,
                   QObject* parent)
        : QObject(parent), gruppo_(gruppo), ordine_(ordine), caricamento_(caricamento), pannello_(pannello)
    {
        connect(gruppo, &QButtonGroup::idClicked, this, [this](int i) {
            if (caricamento_ != 1)
                aggiorna(i);
        });
        for (QAbstractButton* b : gruppo->buttons())
            b->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* b = qobject_cast<QAbstractButton*>(o);
        const int i = b ? gruppo_->id(b) : -1;
        if (i >= 0 && e->type() == QEvent::FocusIn)
            pannello_->setCaption(SuggerimentoColonna(i));
        else if (i >= 0 && e->type() == QEvent::FocusOut) {
            const auto motivo = static_cast<QFocusEvent*>(e)->reason();
            // Switching to another window or opening a popup takes the focus although the user has
            // not left the box; counting it would move the column to the end of the order.
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
                aggiorna(i);
        }
        return QObject::eventFilter(o, e);
    }

private:
    void aggiorna(int i)
    {
        AggiornaOrdine(ordine_, i, gruppo_->button(i)->isChecked());
        pannello_->setCaption(SelezioniCorrentiColonna(i, ordine_));
    }

    QButtonGroup* gruppo_;
    QString& ordine_;
    int16_t& caricamento_;
    ui::StatusPanel* pannello_;
};

// The form opens centred and a little above the middle.
void posiziona(QWidget* w)
{
    w->adjustSize();
    CentraForm(w);
    // 950 / 15 is an integer division, 63 pixels. The max keeps y from going negative: a form
    // centred at 200 opens at 137, one centred at 40 opens at 0.
    w->move(w->x(), std::max(0, w->y() - 950 / 15));
}

// Boxes take the state digits of a flag text that is not blank.
void ripristina(QButtonGroup* gruppo, const QString& flag, int quante, int16_t& caricamento)
{
    if (flag.trimmed().isEmpty())
        return;
    caricamento = 1;
    // Stops at the shorter of the two lengths, so a short text leaves the remaining boxes as they
    // are. A space also leaves its box untouched, "1" ticks it and another character clears it.
    for (int i = 0; i < quante && i < flag.size(); ++i)
        if (flag[i] != u' ')
            gruppo->button(i)->setChecked(flag[i] == u'1');
    caricamento = 0;
}

// One digit per box in id order: with boxes 0 and 2 of four ticked the text is "1010". The ticks
// are added to the caller's counter, which therefore has to start at zero.
QString statoCaselle(QButtonGroup* gruppo, int quante, int* spuntate = nullptr)
{
    QString t;
    for (int i = 0; i < quante; ++i) {
        const bool si = gruppo->button(i)->isChecked();
        t += si ? u'1' : u'0';
        if (si && spuntate)
            ++*spuntate;
    }
    return t;
}

}  // namespace

AltreSel::AltreSel(Scelte& scelte, QWidget* parent) : QDialog(parent), scelte_(scelte)
{
    setObjectName(QStringLiteral("AltreSel"));
    setWindowTitle(QStringLiteral("DATI IN STAMPA DA ANAGRAFE CLIENTI/FORNITORI"));
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));
    auto* Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* griglia = new QGridLayout(Frame1);
    DatiInStampa = new QButtonGroup(this);
    DatiInStampa->setExclusive(false);
    auto* Frame2 = new QGroupBox(QStringLiteral("Altre selezioni"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    for (int i = 0; i < kColonneCliFor; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(kCaselleCliFor[i]), i < 25 ? Frame1 : Frame2);
        box->setObjectName(QStringLiteral("DatiInStampa_%1").arg(i));
        DatiInStampa->addButton(box, i);
        // Nine boxes to a column: box 10 goes to row 1, column 1, counted from zero. Box 25
        // belongs to the other frame and is placed below with the substitution fields.
        if (i < 25)
            griglia->addWidget(box, i % 9, i / 9);
    }
    Sost_Valori = new QCheckBox(QStringLiteral("Sost.Codici"), Frame2);
    Sost_Valori->setObjectName(QStringLiteral("Sost_Valori"));
    Vecchio = new QLineEdit(Frame2);
    Vecchio->setObjectName(QStringLiteral("Vecchio"));
    Nuovo = new QLineEdit(Frame2);
    Nuovo->setObjectName(QStringLiteral("Nuovo"));
    auto* altre = new QGridLayout(Frame2);
    altre->addWidget(DatiInStampa->button(kStampaEstesa), 0, 0);
    altre->addWidget(Sost_Valori, 1, 0);
    altre->addWidget(new QLabel(QStringLiteral("Vecchio Codice"), Frame2), 0, 1);
    altre->addWidget(Vecchio, 0, 2);
    altre->addWidget(new QLabel(QStringLiteral("Nuovo Codice"), Frame2), 1, 1);
    altre->addWidget(Nuovo, 1, 2);
    auto* CmdOK = pulsante(this, "CmdOK", QStringLiteral("&Ok"));
    auto* CmdExit = pulsante(this, "CmdExit", QStringLiteral("&Annulla"));
    auto* pulsanti = rigaPulsanti({CmdOK, CmdExit});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    layout->addLayout(pulsanti);
    layout->addWidget(pannello);

    new GestoreCaselle(DatiInStampa, scelte_.SuAnagrafeCli, caricamento_, pannello, this);
    Campo vecchio;
    vecchio.suggerimento = QStringLiteral("Codice da Sostituire");
    installaCampo(Vecchio, pannello, vecchio);
    Campo nuovo;
    nuovo.suggerimento = QStringLiteral("Nuovo Codicie");
    installaCampo(Nuovo, pannello, nuovo);
    connect(Sost_Valori, &QCheckBox::clicked, this, [this] { Sost_Valori_Click(); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { CmdExit_Click(); });

    posiziona(this);
    ripristina(DatiInStampa, scelte_.FlagAnagrafeCli, 25, caricamento_);
    Vecchio->setEnabled(false);
    Nuovo->setEnabled(false);
    Sost_Valori->setChecked(scelte_.SostituzioneCodici == 1);
    // Run by hand because setChecked does not emit clicked. It empties both code fields when the
    // box is off, so the stored codes are put in after it; a former pair then shows again and is
    // ready if the box is ticked.
    Sost_Valori_Click();
    Nuovo->setText(scelte_.CodiceNuovo);
    Vecchio->setText(scelte_.CodiceVecchio);
}

void AltreSel::Sost_Valori_Click()
{
    const bool si = Sost_Valori->isChecked();
    if (!si) {
        Vecchio->clear();
        Nuovo->clear();
    }
    Vecchio->setEnabled(si);
    Nuovo->setEnabled(si);
}

void AltreSel::CmdOK_Click()
{
    int spuntate = 0;
    // The digits are stored before the checks on the substitution, so they are updated even when
    // the request is refused and the form stays open. Box 25 is not counted among the ticks.
    scelte_.FlagAnagrafeCli = statoCaselle(DatiInStampa, 25, &spuntate);
    if (!Sost_Valori->isChecked()) {
        scelte_.SostituzioneCodici = 0;
        accept();
        return;
    }
    const auto rifiuta = [](const QString& testo, QWidget* fuoco) {
        ui::messageBox(testo, QStringLiteral("Sostituzione Codici"), ui::Buttons::OK, ui::Icon::Exclamation);
        fuoco->setFocus(Qt::OtherFocusReason);
    };
    QWidget* primo = DatiInStampa->button(0);
    // The replacement works on one column, the first of SuAnagrafeCli, so exactly one tick is
    // required. The loop below relies on this to stop at a ticked box before index 25.
    if (spuntate >= 2)
        return rifiuta(QStringLiteral("E' ammessa una sola selezione per la sostituzione di codici."), primo);
    if (spuntate == 0)
        return rifiuta(QStringLiteral("Occorre selezionare il campo da sostituire."), primo);
    // The authorisation (two fields), the computed balance and the extended print have no single
    // stored code to replace.
    int colonna = 0;
    while (!DatiInStampa->button(colonna)->isChecked())
        ++colonna;
    if (!ColonnaSostituibile(colonna) || DatiInStampa->button(kStampaEstesa)->isChecked())
        return rifiuta(QStringLiteral("Il campo selezionato non può essere sostituito."), DatiInStampa->button(colonna));
    // Refused only when both codes are blank; one blank code is accepted. The texts are then
    // stored as typed, without trimming.
    if (Vecchio->text().trimmed().isEmpty() && Nuovo->text().trimmed().isEmpty())
        return rifiuta(QStringLiteral("Occorre Selezionare i campi Vecchio e Nuovo da sostituire"), Vecchio);
    scelte_.CodiceVecchio = Vecchio->text();
    scelte_.CodiceNuovo = Nuovo->text();
    scelte_.SostituzioneCodici = 1;
    accept();
}

// The codes typed for an earlier request stay in scelte_; only the mark that asks for the
// substitution is dropped.
void AltreSel::CmdExit_Click()
{
    scelte_.FlagAnagrafeCli.clear();
    scelte_.SuAnagrafeCli.clear();
    caricamento_ = 1;
    for (int i = 0; i < 25; ++i)
        DatiInStampa->button(i)->setChecked(false);
    caricamento_ = 0;
    // With no column left a standing substitution would have nothing to work on.
    scelte_.SostituzioneCodici = 0;
    reject();
}

AltreSe2::AltreSe2(Scelte& scelte, QWidget* parent) : QDialog(parent), scelte_(scelte)
{
    setObjectName(QStringLiteral("AltreSe2"));
    setWindowTitle(QStringLiteral("STAMPA CAMPI LIBERI"));
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));
    Frame1 = new QGroupBox(QStringLiteral("DA ANAGRAFE CLIENTI/FORNITORI"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* Frame3 = new QGroupBox(QStringLiteral("DA ANAGRAFE COMUNE"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto* g1 = new QVBoxLayout(Frame1);
    auto* g3 = new QVBoxLayout(Frame3);
    DatiInStampa = new QButtonGroup(this);
    DatiInStampa->setExclusive(false);
    // Ids 0 to 9 are the free fields of the customer or supplier record, 10 to 19 those of the
    // common master, and k numbers them inside each half. Id 12 has k 2 and reads "Campo Lib.3 ";
    // the last two of each half read "libero".
    for (int i = 0; i < kColonneLibere; ++i) {
        const int k = i % 10;
        const QString testo = k >= 8 ? QStringLiteral("libero")
                                     : QStringLiteral("Campo Lib.%1").arg(k + 1) + (k == 2 ? QStringLiteral(" ") : QString());
        auto* box = new QCheckBox(testo, i < 10 ? Frame1 : Frame3);
        box->setObjectName(QStringLiteral("DatiInStampa_%1").arg(i));
        DatiInStampa->addButton(box, i);
        (i < 10 ? g1 : g3)->addWidget(box);
    }
    auto* CmdOK = pulsante(this, "CmdOK", QStringLiteral("&Ok"));
    auto* CmdExit = pulsante(this, "CmdExit", QStringLiteral("&Annulla"));
    auto* cornici = new QHBoxLayout;
    cornici->addWidget(Frame3);
    cornici->addWidget(Frame1);
    auto* pulsanti = rigaPulsanti({CmdOK, CmdExit});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(cornici);
    layout->addLayout(pulsanti);
    layout->addWidget(pannello);

    new GestoreCaselle(DatiInStampa, scelte_.SuCampiLiberi, caricamento_, pannello, this);
    connect(CmdOK, &QPushButton::clicked, this, [this] {
        scelte_.FlagCampiLiberi = statoCaselle(DatiInStampa, kColonneLibere);
        accept();
    });
    connect(CmdExit, &QPushButton::clicked, this, [this] {
        scelte_.FlagCampiLiberi.clear();
        scelte_.SuCampiLiberi.clear();
        caricamento_ = 1;
        for (QAbstractButton* b : DatiInStampa->buttons())
            b->setChecked(false);
        caricamento_ = 0;
        reject();
    });

    posiziona(this);
    ripristina(DatiInStampa, scelte_.FlagCampiLiberi, kColonneLibere, caricamento_);
    // Customer and supplier fields can be chosen only when one of those two kinds is listed
    // (TipoAnagrafe 0 or 1). Disabling the frame does not untick its boxes, and OK still reads
    // them.
    Frame1->setEnabled(scelte_.TipoAnagrafe < 2);
}

}  // namespace cellarix::velmlpar
