/*
 * Builds the dialog for the accounting columns, price lists, deposit and movement period, and
 * turns its widgets into the fixed-position text StringaAltriDati and back. The constructor
 * creates the widgets, attaches the focus handlers and then calls Form_Load, which restores the
 * last accepted choices. While the dialog is open, clicks and focus changes keep the column order
 * in stato_.CampiAltriDati up to date at once, whereas StringaAltriDati is written only when
 * CmdOK_Click has passed its checks. Annulla empties both, so that order and ticks stay in step.
 */
#include "VELMLART/forms/AltriDati.h"

#include "VELMLART/AltriDatiTesto.h"
#include "VELMLART/Ordine.h"
#include "VELMLART/forms/Fuoco.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/helpers/Date.h"
#include "shared/text/VbText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace cellarix::velmlart {

namespace {

// The index is the column number used by the button group, by StringaAltriDati and by the order
// text. Captions 25 to 30 are filled in by Form_Load, 31 to 34 belong to boxes it hides, and 35
// stands in the price-list group.
const char* const kDidascalie[36] = {
    "Esistenza",      "Disponibilità",    "Prz medio vend.", "Prz medio carico", "Scorta Minima",  "Lotto riordino",
    "Scorta Mass.",   "Giacenza Iniz.",   "Val. Giac. Iniz.", "Carichi Fornit.", "Carichi Interni", "Altri Carichi",
    "Valore Carichi", "Scar.Vendita",     "Scar. Interni",   "Altri Scarichi",   "Val. Venduto",   "Data Ult.Vend.",
    "Qta Impegnato",  "Val. Impegnato",   "Qta Ordinato",    "Val. Ordinato",    "Ricar. Medio",   "% Ric.Medio",
    "% ric.presunto", "",                 "",                "",                 "",               "",
    "",               "",                 "",                "",                 "",               "Prezzi Listino",
};

// The date as shown becomes a number that sorts by calendar: "31/01/2024" gives 20240131.
int32_t numeroData(const QString& mostrata)
{
    return int32_t(vb::Val(RovesciaData(mostrata)));
}

}  // namespace

AltriDati::AltriDati(Stato& stato, QWidget* parent) : QDialog(parent), stato_(stato)
{
    setObjectName(QStringLiteral("AltriDati"));
    setWindowTitle(QStringLiteral("Selezione Atri Dati per stampe varie da Articoli"));
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));

    DatiInStampa = new QButtonGroup(this);
    DatiInStampa->setObjectName(QStringLiteral("DatiInStampa"));
    // Several columns may be ticked together; an exclusive group would untick the previous one at
    // each click.
    DatiInStampa->setExclusive(false);
    auto* contabili = new QGroupBox(QStringLiteral("Dati in stampa da Contabile Articoli"), this);
    auto* grigliaContabili = new QGridLayout(contabili);
    auto* listini = new QGroupBox(QStringLiteral("Dati in Stampa da Listini"), this);
    auto* grigliaListini = new QGridLayout(listini);
    for (int i = 0; i < 36; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(kDidascalie[i]), i == 35 ? listini : contabili);
        box->setObjectName(QStringLiteral("DatiInStampa_%1").arg(i));
        // The id given here is the column number: button(i) and id(box) rely on it throughout the
        // dialog.
        DatiInStampa->addButton(box, i);
        box->installEventFilter(this);
        // Nine boxes fill a grid column before the next one starts: box 10 goes to row 1, column
        // 1.
        if (i < 35)
            grigliaContabili->addWidget(box, i % 9, i / 9);
        else
            grigliaListini->addWidget(box, 0, 0, 1, 5);
    }
    grigliaListini->addWidget(new QLabel(QStringLiteral("Scelta Listini"), listini), 1, 0);
    for (int i = 0; i < 4; ++i) {
        Listino[i] = new QLineEdit(listini);
        Listino[i]->setObjectName(QStringLiteral("Listino_%1").arg(i));
        // StringaAltriDati reserves two characters for each price list, and Form_Load reads them
        // back in steps of two, so a longer code would not fit.
        limitaDigitazione(Listino[i], 2);
        Listino[i]->setFixedWidth(40);
        Listino[i]->installEventFilter(this);
        grigliaListini->addWidget(Listino[i], 1, 1 + i);
    }
    StampaSconti = new QCheckBox(QStringLiteral("Sconti"), listini);
    StampaSconti->setObjectName(QStringLiteral("StampaSconti"));
    grigliaListini->addWidget(StampaSconti, 2, 0);

    auto* deposito = new QGroupBox(QStringLiteral("Scelta Deposito"), this);
    auto* rigaDeposito = new QHBoxLayout(deposito);
    rigaDeposito->addWidget(new QLabel(QStringLiteral("Deposito"), deposito));
    Deposito = new QLineEdit(deposito);
    Deposito->setObjectName(QStringLiteral("Deposito"));
    limitaDigitazione(Deposito, 3);
    Deposito->setFixedWidth(50);
    rigaDeposito->addWidget(Deposito);
    rigaDeposito->addStretch();

    auto* movimenti = new QGroupBox(QStringLiteral("Contabile Articoli da Movimenti del Periodo"), this);
    auto* grigliaMovimenti = new QGridLayout(movimenti);
    Da_Movimenti = new QCheckBox(QStringLiteral("Leggi da movimenti"), movimenti);
    Da_Movimenti->setObjectName(QStringLiteral("Da_Movimenti"));
    TData = new CampoData(movimenti, QLatin1Char(' '));
    TData->setObjectName(QStringLiteral("TData"));
    TDataF = new CampoData(movimenti, QLatin1Char(' '));
    TDataF->setObjectName(QStringLiteral("TDataF"));
    grigliaMovimenti->addWidget(Da_Movimenti, 0, 0, 1, 2);
    grigliaMovimenti->addWidget(new QLabel(QStringLiteral("Dalla Data"), movimenti), 1, 0);
    grigliaMovimenti->addWidget(TData, 1, 1);
    grigliaMovimenti->addWidget(new QLabel(QStringLiteral("Alla Data"), movimenti), 2, 0);
    grigliaMovimenti->addWidget(TDataF, 2, 1);

    auto* variazione = new QGroupBox(QStringLiteral("Variazione codici su movimenti di magazzino"), this);
    auto* colonnaVariazione = new QVBoxLayout(variazione);
    Agg_Campi = new QButtonGroup(this);
    Agg_Campi->setObjectName(QStringLiteral("Agg_Campi"));
    Agg_Campi->setExclusive(false);
    const QString agg[] = {QStringLiteral("Varia Zona/Sotto Zona come da Cliente"),
                           QStringLiteral("Varia Codice Agente come da Cliente"),
                           QStringLiteral("Varia anche se già esistente ")};
    for (int i = 0; i < 3; ++i) {
        auto* box = new QCheckBox(agg[i], variazione);
        box->setObjectName(QStringLiteral("Agg_Campi_%1").arg(i));
        // Id 0 asks for the zone, 1 for the agent and 2 for overwriting codes already present;
        // CmdOK_Click reads the boxes by these ids.
        Agg_Campi->addButton(box, i);
        colonnaVariazione->addWidget(box);
    }

    CmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setDefault(true);
    CmdExit = new QPushButton(QStringLiteral("&Annulla"), this);
    CmdExit->setObjectName(QStringLiteral("CmdExit"));
    // Without this, Annulla would become the default button when it takes the focus, and Enter
    // there would throw the choices away.
    CmdExit->setAutoDefault(false);

    auto* destra = new QVBoxLayout;
    destra->addWidget(listini);
    destra->addWidget(deposito);
    destra->addWidget(movimenti);
    destra->addWidget(variazione);
    auto* centro = new QHBoxLayout;
    centro->addWidget(contabili);
    centro->addLayout(destra);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(CmdOK);
    pulsanti->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(centro);
    layout->addLayout(pulsanti);
    layout->addWidget(pannello);

    // idClicked comes from a click and not from setChecked. Ticks set by code therefore leave the
    // column order alone unless the handler is called by hand, as the price-list fields do below.
    connect(DatiInStampa, &QButtonGroup::idClicked, this, [this](int i) { DatiInStampa_Click(i); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { CmdExit_Click(); });

    Campo deposito_;
    deposito_.svuotaPannello = false;
    // The hint is a function and not a fixed text because the order changes while the dialog is
    // open; it has to be composed when it is shown.
    deposito_.suggerimentoDa = [this] { return QStringLiteral("Sel.Correnti:") + selezioniCorrenti(); };
    installaCampo(Deposito, pannello, deposito_);
    for (QLineEdit* l : Listino) {
        Campo c;
        c.suggerimentoDa = [this] { return QStringLiteral("Selezioni Correnti:") + selezioniCorrenti(); };
        c.svuotaPannello = false;
        c.uscita = [this] {
            // Typing a price list asks for the price-list column. Ticking a box that is ticked already
            // is no click: the column keeps its place in the order.
            QAbstractButton* prezzi = DatiInStampa->button(kColonnaPrezziListino);
            if (prezzi->isChecked())
                return;
            prezzi->setChecked(true);
            DatiInStampa_Click(kColonnaPrezziListino);
        };
        installaCampo(l, pannello, c);
    }
    for (CampoData* d : {TData, TDataF}) {
        Campo c;
        c.svuotaPannello = false;
        // Selected once the focus has settled: a focus given back inside a leave check arrives before
        // the line edit has finished leaving, which would undo the selection.
        c.entrata = [d] {
            // The field is the timer's context, so the call is dropped if the field is destroyed
            // first. The focus is tested again because it may have moved on in the meantime.
            QTimer::singleShot(0, d, [d] {
                if (d->hasFocus())
                    d->selectAll();
            });
        };
        c.uscita = [this, d] { d == TData ? TData_Uscita() : TDataF_Uscita(); };
        installaCampo(d, pannello, c);
    }

    // Runs after all widgets exist, since it fills them, and before adjustSize, since new captions
    // and hidden boxes change the size the dialog needs.
    Form_Load();
    adjustSize();
    if (const QScreen* schermo = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = schermo->geometry();
        // Centred, then raised by 73 pixels but never above the top of the screen. On a screen
        // 1080 high, a dialog of 600 starts at 240 - 73 = 167; one of 1000 would start at 40 - 73
        // = -33 and is put at 0.
        move(area.x() + (area.width() - width()) / 2, qMax(area.y(), area.y() + (area.height() - height()) / 2 - 73));
    }
}

// Restores the choices of the last OK. With a blank StringaAltriDati the widgets keep their
// initial state, and only the free captions and the hidden boxes are dealt with. The positions
// read here must match those ComponiStringaAltriDati writes.
void AltriDati::Form_Load()
{
    const QString& s = stato_.StringaAltriDati;
    if (!s.trimmed().isEmpty()) {
        // While this is 1, DatiInStampa_Click returns at once, so restoring the ticks cannot
        // disturb the order already kept in CampiAltriDati.
        InCaricamento = 1;
        for (int i = 0; i < 36; ++i) {
            // mid counts from 1: column 0 is at position 1 and column 35 at position 36. A blank
            // leaves the box as it was built.
            const QString c = mid(s, i + 1, 1);
            if (!c.trimmed().isEmpty())
                DatiInStampa->button(i)->setChecked(c == QLatin1String("1"));
        }
        InCaricamento = 0;
        const QString deposito = mid(s, kPosDeposito, 3);
        if (!deposito.trimmed().isEmpty())
            Deposito->setText(deposito);
        // The price-list codes come back only together with their column; when it is not ticked
        // the four fields stay empty.
        if (DatiInStampa->button(kColonnaPrezziListino)->isChecked())
            for (int i = 0; i < 4; ++i) {
                // The four codes lie side by side, two characters each, at kPosListini plus 0, 2,
                // 4 and 6.
                const QString codice = mid(s, kPosListini + 2 * i, 2);
                if (!codice.trimmed().isEmpty())
                    Listino[i]->setText(codice);
            }
        const QString sconti = mid(s, kPosSconti, 1);
        if (!sconti.trimmed().isEmpty())
            StampaSconti->setChecked(vb::Val(sconti) == 1);
        // The period is shown again only when the movements were to be read; otherwise both date
        // fields open empty.
        if (vb::Val(mid(s, kPosDaMovimenti, 1)) == 1) {
            Da_Movimenti->setChecked(true);
            TData->setText(RaddrizzaData(mid(s, kPosDataIniziale, 8), 4, QStringLiteral("/")));
            TDataF->setText(RaddrizzaData(mid(s, kPosDataFinale, 8), 4, QStringLiteral("/")));
        }
    }
    // The labels of the free accounting columns, kept apart from the list forms' answers.
    for (int i = 25; i <= 30; ++i)
        DatiInStampa->button(i)->setText(stato_.EtichetteLibere[i - 25]);
    // The boxes are hidden and not removed, so that every loop over the 36 ids still finds a
    // button.
    for (int i = 31; i <= 34; ++i)
        DatiInStampa->button(i)->hide();
}

// Splits the order text into its two-digit indexes for the status panel: "0335" becomes "03-35-".
QString AltriDati::selezioniCorrenti() const
{
    QString testo;
    for (qsizetype i = 0; i < stato_.CampiAltriDati.size(); i += 2)
        testo += stato_.CampiAltriDati.mid(i, 2) + QLatin1Char('-');
    return testo;
}

// An empty date field does not hold an empty text but the blank form given by vuoto(), so the
// comparison is made with that.
bool AltriDati::vuota(const CampoData* data) const { return data->testo() == data->vuoto(); }

void AltriDati::DatiInStampa_Click(int indice)
{
    if (InCaricamento == 1)
        return;
    AggiornaOrdine(stato_.CampiAltriDati, indice, DatiInStampa->button(indice)->isChecked());
    pannello->setCaption(SelezioniCorrentiColonna(indice, stato_.CampiAltriDati));
}

// Watches the column boxes and the price-list fields. It only observes: the event goes on to the
// widget, so a box still ticks itself after its mouse release has been seen here.
bool AltriDati::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (auto* box = qobject_cast<QAbstractButton*>(oggetto)) {
        const int indice = DatiInStampa->id(box);
        // The group answers -1 for a button that is not one of its own.
        if (indice >= 0) {
            if (evento->type() == QEvent::FocusIn) {
                pannello->setCaption(SuggerimentoColonna(indice));
            } else if (evento->type() == QEvent::FocusOut) {
                const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
                // Switching to another window or opening a popup is not leaving the box, so the
                // order and the panel stay as they are.
                if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
                    // The click handler has usually entered this state already. The call is
                    // repeated with the same index, so AggiornaOrdine must not enter a column
                    // twice.
                    AggiornaOrdine(stato_.CampiAltriDati, indice, box->isChecked());
                    pannello->setCaption(SelezioniCorrentiColonna(indice, stato_.CampiAltriDati));
                }
            } else if (evento->type() == QEvent::MouseButtonRelease) {
                // The columns are read for a deposit, so a click on a box fills an empty one with
                // "000"; a deposit already typed is kept.
                if (Deposito->text().trimmed().isEmpty())
                    Deposito->setText(QStringLiteral("000"));
            }
        }
    } else if (evento->type() == QEvent::MouseButtonRelease && Deposito->text().trimmed().isEmpty()) {
        // Releasing the mouse over a price list: a list needs a deposit.
        for (QLineEdit* l : Listino)
            if (oggetto == l)
                Deposito->setText(QStringLiteral("000"));
    }
    return QDialog::eventFilter(oggetto, evento);
}

// An empty start date may be left and keeps the DataIniziale set before. A date that CompletaData
// does not accept leaves it unchanged too.
void AltriDati::TData_Uscita()
{
    if (vuota(TData) || !CompletaData(*TData))
        return;
    stato_.DataIniziale = numeroData(TData->testo());
}

void AltriDati::TDataF_Uscita()
{
    // The end date may not be left empty once entered.
    if (vuota(TDataF)) {
        ui::beep();
        rimettiFuoco(TDataF);
        return;
    }
    if (!CompletaData(*TDataF))
        return;
    stato_.DataFinale = numeroData(TDataF->testo());
    // A period of one day is accepted, since only an end before the start is refused: 20240131 to
    // 20240131 passes. While no start has been set DataIniziale is 0, and any end passes.
    if (stato_.DataFinale < stato_.DataIniziale) {
        ui::beep();
        ui::messageBox(QStringLiteral("La Data Finale deve essere superiore alla data Iniziale"), windowTitle(),
                       ui::Buttons::OK, ui::Icon::Information);
        rimettiFuoco(TData);
    }
}

// Checks the choices, then packs them into StringaAltriDati and closes. Each check that fails
// returns with the dialog still open and StringaAltriDati as it was.
void AltriDati::CmdOK_Click()
{
    const bool zona = Agg_Campi->button(0)->isChecked();
    const bool agente = Agg_Campi->button(1)->isChecked();
    // Reading from movements and changing movements both select by period, so either one makes the
    // two dates compulsory.
    if (Da_Movimenti->isChecked() || zona || agente) {
        if (vuota(TData) || vuota(TDataF)) {
            ui::messageBox(QStringLiteral("Occorre indicare le date di selezione dei movimenti"),
                           QStringLiteral("Date Errate"), ui::Buttons::OK, ui::Icon::Exclamation);
            rimettiFuoco(TData);
            return;
        }
        // A date the field's leave check refused is still in the field: it must not select movements.
        QDate dal, al;
        if (!ControllaCampoData(*TData, QStringLiteral("Date Errate"), &dal) ||
            !ControllaCampoData(*TDataF, QStringLiteral("Date Errate"), &al))
            return;
        // The numbers are taken again from the fields because dates put there by Form_Load may
        // never have passed a leave check.
        stato_.DataIniziale = dal.toString(QStringLiteral("yyyyMMdd")).toInt();
        stato_.DataFinale = al.toString(QStringLiteral("yyyyMMdd")).toInt();
    }
    // Price lists matter only to a listing, so these checks are skipped when movements are to be
    // changed.
    if (!zona && !agente) {
        QString liste;
        for (QLineEdit* l : Listino)
            liste += l->text();
        // The four texts are joined, so one code in any of the fields is enough.
        if (liste.trimmed().isEmpty()) {
            if (DatiInStampa->button(kColonnaPrezziListino)->isChecked()) {
                ui::messageBox(QStringLiteral("Scegliere almeno un listino da stampare"), QStringLiteral("Scelta Listini"),
                               ui::Buttons::OK, ui::Icon::Exclamation);
                rimettiFuoco(Listino[0]);
                return;
            }
            // The presumed mark-up is calculated from a price list, so it needs a code even when
            // the price-list column itself is not ticked.
            if (DatiInStampa->button(kColonnaRicaricoPresunto)->isChecked()) {
                ui::messageBox(
                    QStringLiteral("Scegliere almeno un listino uitile per il calcolo del Ricarico presunto"),
                    QStringLiteral("Ricarico Presunto"), ui::Buttons::OK, ui::Icon::Exclamation);
                rimettiFuoco(Listino[0]);
                return;
            }
        }
    } else {
        ui::messageBox(QStringLiteral("Attenzione, la selezione della variazione dei campi <Zona> e/o <Cod.Agente> su "
                                      "movimenti prevale sulle altre selezioni, che pertanto non saranno prese in "
                                      "considerazione."),
                       QStringLiteral("Variazione Movimenti"), ui::Buttons::OK, ui::Icon::Exclamation);
        // Only the reading from movements is switched off; the period still goes into the text
        // below, because the change of movements selects by it.
        Da_Movimenti->setChecked(false);
    }

    ValoriAltriDati v;
    for (int i = 0; i < 36; ++i)
        v.DatiInStampa[i] = DatiInStampa->button(i)->isChecked();
    v.Deposito = Deposito->text();
    for (int i = 0; i < 4; ++i)
        v.Listino[i] = Listino[i]->text();
    v.StampaSconti = StampaSconti->isChecked();
    v.Da_Movimenti = Da_Movimenti->isChecked();
    for (int i = 0; i < 3; ++i)
        v.Agg_Campi[i] = Agg_Campi->button(i)->isChecked();
    v.DataIniziale = stato_.DataIniziale;
    v.DataFinale = stato_.DataFinale;
    // Stored before accept(), so that the choices are ready when the caller gets control back.
    stato_.StringaAltriDati = ComponiStringaAltriDati(v);
    accept();
}

void AltriDati::CmdExit_Click()
{
    // Annulla does not return to the previous choices: it leaves none. CampiAltriDati was already
    // altered by each click, so the text and the order are emptied together; setChecked below does
    // not trigger the click handler, which could otherwise write to the order again.
    stato_.StringaAltriDati.clear();
    stato_.CampiAltriDati.clear();
    for (QAbstractButton* b : DatiInStampa->buttons())
        b->setChecked(false);
    Deposito->clear();
    for (QLineEdit* l : Listino)
        l->clear();
    StampaSconti->setChecked(false);
    reject();
}

void AltriDati::keyPressEvent(QKeyEvent* evento)
{
    // Esc is the Annulla button's key.
    if (evento->key() == Qt::Key_Escape) {
        // QDialog's own handling of Esc would call reject() directly and leave the stored choices
        // in place; the click goes through CmdExit_Click, which empties them.
        CmdExit->click();
        return;
    }
    QDialog::keyPressEvent(evento);
}

}  // namespace cellarix::velmlart
