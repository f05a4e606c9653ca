/*
 * Runs the modal dialog in which a customer's empties, taken and returned, are entered for one
 * document. esegui loads the data, shows the dialog and reports whether it was confirmed, while
 * the figures gather in risultato. The grid is a window of eight rows over risultato.RigheVuoti:
 * grid row k stands for line barra->value() + k, and scrolling only repaints. A typed count
 * reaches its line through registraCasella when the box loses focus, and vis_saldo_rigavuoti then
 * refreshes the balance and the totals. Code that scrolls must therefore store the focused box
 * first, because mostra_lista overwrites the boxes from the lines.
 */
#include "VELMADOC/forms/vuotidoc.h"

#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/ErroreSub.h"
#include "shared/helpers/CellarixHelp.h"
#include "shared/text/VbText.h"
#include "vuoti/Servizi.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <cmath>
#include <stdexcept>

namespace cellarix::velmadoc {

using servizivuoti::fn;
using servizivuoti::OpzioniCantina;

namespace {

// Rows on screen, not lines in the list. The widget arrays are indexed up to this count, and the
// scroll bar's height and range derive from it.
constexpr int kRighe = 8;

// palette() gives a read-only reference, so a copy is changed and set back. Base is the role a
// line edit paints its background with.
void sfondo(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

// The amount as the regional settings write it.
QString importoRegionale(double v)
{
    // Fifteen significant digits with no trailing zeros and no thousands separator: 12.50 gives
    // "12,5" and 1234.5 gives "1234,5".
    return QString::number(v, 'g', 15).replace(u'.', u',');
}

// The customer field of each kind of document window.
int IdCampoCliente(int16_t TipoDocumento)
{
    // These are control ids that Form_Load looks up in the document window, so they must match the
    // ids used there. Every type other than 4 and 5 shares 225.
    switch (TipoDocumento) {
    case 4: return 237;
    case 5: return 238;
    default: return 225;
    }
}

}  // namespace

// Builds and places the widgets without reading any data; the contents come later from
// prepara_dati. Each widget has the dialog as its parent, which deletes it.
vuotidoc::vuotidoc(const DocumentoVuoti& documento, QWidget* parent) : QDialog(parent), doc_(documento)
{
    setObjectName(QStringLiteral("vuotidoc"));
    setWindowTitle(QStringLiteral("Caricamento vuoti"));
    setModal(true);
    resize(860, 470);

    // A width of 0 sizes the label to its text, and the height then goes unused. Labels that start
    // empty and are filled later pass a width, since fitting them to an empty text would leave no
    // room for the value.
    const auto etichetta = [this](const QString& testo, int x, int y, int l = 0, int a = 20) {
        auto* e = new QLabel(testo, this);
        e->move(x, y);
        if (l)
            e->resize(l, a);
        else
            e->adjustSize();
        return e;
    };
    // Hands the widget back so that setGeometry can be chained onto the naming.
    const auto nome = [](QWidget* w, const QString& n) {
        w->setObjectName(n);
        return w;
    };
    etichetta(QStringLiteral("Codice cliente"), 10, 12);
    codice_cliente = etichetta(QString(), 110, 10, 70);
    nome(codice_cliente, QStringLiteral("codice_cliente"));
    ragione_sociale = etichetta(QString(), 190, 10, 400);
    nome(ragione_sociale, QStringLiteral("ragione_sociale"));
    Help = new QPushButton(QStringLiteral("Help"), this);
    nome(Help, QStringLiteral("Help"))->setGeometry(770, 8, 80, 24);
    connect(Help, &QPushButton::clicked, this, [] { CellarixHelp(); });

    etichetta(QStringLiteral("Data ultimo reso"), 10, 44);
    data_ultimo_reso = new CampoData(this);
    nome(data_ultimo_reso, QStringLiteral("data_ultimo_reso"))->setGeometry(120, 40, 90, 22);
    data_ultimo_reso->setToolTip(QStringLiteral("Data dell'ultimo reso"));
    etichetta(QStringLiteral("Note"), 220, 44);
    rifbolle1 = new QLineEdit(this);
    nome(rifbolle1, QStringLiteral("rifbolle1"))->setGeometry(260, 40, 400, 22);
    limitaDigitazione(rifbolle1, 60);
    rifbolle1->setToolTip(
        QStringLiteral("Nota sui resi da tenere presente nelle successive operazioni relative al cliente"));
    rifbolle2 = new QLineEdit(this);
    nome(rifbolle2, QStringLiteral("rifbolle2"))->setGeometry(260, 66, 400, 22);
    limitaDigitazione(rifbolle2, 60);
    addebito_cauz = new QCheckBox(QStringLiteral("Add. cauzioni"), this);
    nome(addebito_cauz, QStringLiteral("addebito_cauz"))->setGeometry(670, 40, 180, 22);
    addebito_cauz->setToolTip(QStringLiteral("Se spuntato, addebita sul documento i vuoti al prezzo di cauzione"));
    Tutti_Vuoti_Su_Corpo = new QCheckBox(QStringLiteral("Tutti i vuoti su corpo"), this);
    nome(Tutti_Vuoti_Su_Corpo, QStringLiteral("Tutti_Vuoti_Su_Corpo"))->setGeometry(670, 66, 180, 22);
    Tutti_Vuoti_Su_Corpo->setToolTip(
        QStringLiteral("Se spuntato, stampa sul documento la situazione di tutti i vuoti del cliente"));
    St_Premi = new QCheckBox(QStringLiteral("Stampa Situazione  Premi"), this);
    nome(St_Premi, QStringLiteral("St_Premi"))->setGeometry(10, 94, 220, 22);
    St_Premi->setToolTip(QStringLiteral("Se attivo stampa sui documenti la situazione premi maturati"));
    etichetta(QStringLiteral("Importo Accant."), 240, 96);
    Vl_Premi = etichetta(QString(), 350, 94, 100);
    nome(Vl_Premi, QStringLiteral("Vl_Premi"));

    // Left edges and widths of the seven columns, shared by headings and cells so that both move
    // together. Each column ends 10 pixels before the next: the first runs from 10 to 280 and the
    // second starts at 290. The last ends at 830, just short of the scroll bar at 835.
    const int x[] = {10, 290, 390, 480, 570, 660, 750};
    const int l[] = {270, 90, 80, 80, 80, 80, 80};
    const QString titoli[] = {QStringLiteral("Descrizione del vuoto"), QStringLiteral("Prezzo Cauzionato"),
                              QStringLiteral(" Saldo  Prec."),         QStringLiteral("  Vuoti   Presi"),
                              QStringLiteral("     Vuoti      Resi"),  QStringLiteral("        Altri        Resi"),
                              QStringLiteral("   Nuovo   Saldo")};
    // A heading wraps at its blanks over two lines, as narrow as its column.
    for (int c = 0; c < 7; ++c) {
        auto* titolo = etichetta(titoli[c], x[c], 117, l[c], 30);
        titolo->setWordWrap(true);
        titolo->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    }
    for (int k = 0; k < kRighe; ++k) {
        // Rows are 26 pixels apart and 22 high. The last one, k = 7, starts at 330 and ends at
        // 352, which is also where the scroll bar ends: 148 + 8 * 26 - 4.
        const int y = 148 + k * 26;
        // Takes the member pointer by reference and creates whatever widget type it points to, so
        // one lambda serves both the line edits and the labels. The object name joins column and
        // row, as in "presi_0".
        const auto cella = [&](auto*& dove, const char* n, int c) {
            using T = std::remove_pointer_t<std::remove_reference_t<decltype(dove)>>;
            dove = new T(this);
            nome(dove, QStringLiteral("%1_%2").arg(QLatin1String(n)).arg(k))->setGeometry(x[c], y, l[c], 22);
        };
        cella(descr[k], "descr", 0);
        descr[k]->setReadOnly(true);
        // Keeps keyboard and mouse focus off the descriptions, so that focus in the grid lands on
        // the count boxes alone.
        descr[k]->setFocusPolicy(Qt::NoFocus);
        cella(pzcauz[k], "pzcauz", 1);
        cella(prec[k], "prec", 2);
        cella(presi[k], "presi", 3);
        cella(resi[k], "resi", 4);
        cella(totresi[k], "totresi", 5);
        cella(diff[k], "diff", 6);
        // The limit of 7 goes with the range check in registraCasella; change both together. The
        // event filter is what stores the counts and handles the arrow keys.
        for (QLineEdit* e : {presi[k], resi[k]}) {
            limitaDigitazione(e, 7);
            e->setAlignment(Qt::AlignRight);
            e->installEventFilter(this);
        }
        for (QLabel* e : {pzcauz[k], prec[k], totresi[k], diff[k]})
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // These fields share the filter for Enter and for enabling ripristina. They match no grid box,
    // so the filter leaves k at -1 and skips the grid handling for them.
    for (QWidget* w : {static_cast<QWidget*>(rifbolle1), static_cast<QWidget*>(rifbolle2),
                       static_cast<QWidget*>(data_ultimo_reso)})
        w->installEventFilter(this);
    barra = new QScrollBar(Qt::Vertical, this);
    nome(barra, QStringLiteral("barra"))->setGeometry(835, 148, 18, kRighe * 26 - 4);
    connect(barra, &QScrollBar::valueChanged, this, [this] { mostra_lista(); });

    etichetta(QStringLiteral("Valore a prezzo cauzionato"), 400, 362);
    vpc_totale = etichetta(QString(), 400, 384, 160);
    nome(vpc_totale, QStringLiteral("vpc_totale"));
    etichetta(QStringLiteral("Valore a prezzo di vendita"), 620, 362);
    vpv_totale = etichetta(QString(), 620, 384, 160);
    nome(vpv_totale, QStringLiteral("vpv_totale"));
    conferma = new QPushButton(QStringLiteral("Conferma"), this);
    nome(conferma, QStringLiteral("conferma"))->setGeometry(10, 370, 120, 30);
    connect(conferma, &QPushButton::clicked, this, &vuotidoc::conferma_Click);
    // Push buttons in a QDialog are auto-default, so Enter in a field could press one of them.
    // Here Enter has to move to the next field instead.
    for (QPushButton* b : {Help, conferma})
        b->setAutoDefault(false);
    ripristina = new QPushButton(this);
    nome(ripristina, QStringLiteral("ripristina"))->setGeometry(140, 370, 40, 30);
    // Reads everything again and drops what was typed. If the reading fails the dialog is
    // rejected, so old figures cannot be confirmed.
    connect(ripristina, &QPushButton::clicked, this, [this] {
        if (!prepara_dati())
            reject();
    });
    ripristina->setAutoDefault(false);
    pannello = new ui::StatusPanel(this);
    nome(pannello, QStringLiteral("pannello"))->setGeometry(0, 440, 860, 24);

    // Tab, and Enter through focusNextChild, go down the whole resi column before the presi
    // column: after resi[7] comes presi[0]. Qt passes over hidden and disabled widgets, so short
    // lists need no special order.
    QList<QWidget*> ordine = {data_ultimo_reso, rifbolle1, rifbolle2, addebito_cauz, Tutti_Vuoti_Su_Corpo};
    for (QLineEdit* e : resi)
        ordine << e;
    for (QLineEdit* e : presi)
        ordine << e;
    ordine << conferma << St_Premi << ripristina;
    for (qsizetype i = 1; i < ordine.size(); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);
}

// Returns false without showing the dialog when loading fails. Otherwise exec blocks until the
// dialog closes, and confermato_ tells a confirmation from a cancel.
bool vuotidoc::esegui()
{
    if (!Form_Load())
        return false;
    exec();
    return confermato_;
}

bool vuotidoc::Form_Load()
{
    try {
        CentraForm(this);
        // Amounts are money from the first opening on, whatever ran before.
        servizivuoti::NDecValori = 2;
        // The option is kept as text, and anything but "SI" leaves the box unticked.
        // conferma_Click writes it back, so a confirmed choice carries over to later openings.
        Tutti_Vuoti_Su_Corpo->setChecked(OpzioniCantina.TuttiIVuotiSuCorpoDoc == QLatin1String("SI"));
        // The customer code is taken from the text of a control in the document window. The 30
        // passed with the message is the size of this buffer, terminator included, so the two must
        // change together. The returned length sets how many characters are converted.
        char buffer[30] = {};
        const long lunghezza =
            control::SendMessageA(control::GetDlgItem(doc_.FinestraDocumento, IdCampoCliente(doc_.TipoDocumento)),
                                  control::WM_GETTEXT, 30, buffer);
        risultato.CodiceCliente = CodiceClienteSeiCifre(QString::fromLatin1(buffer, int(lunghezza)));
        if (risultato.CodiceCliente.isEmpty()) {
            ui::messageBox(QStringLiteral("Operazione non consentita se non è stata selezionata, inserita o variata una "
                                          "riga nel corpo del documento"),
                           doc_.titolo, ui::Buttons::OK, ui::Icon::Critical);
            return false;
        }
        // The lookup is optional; without it the customer's name stays blank.
        if (doc_.ragioneSociale)
            ragione_sociale->setText(doc_.ragioneSociale(risultato.CodiceCliente));
    } catch (const std::exception& e) {
        MostraErroreSub(QStringLiteral("Form_Load su VuotiDoc"), e);
    }
    return prepara_dati();
}

// Fills the whole dialog, both at opening and from ripristina, so it must reset whatever an
// earlier run left behind. A FiguraNonValida or a DbError is reported to the user and gives false,
// on which the callers give up the dialog.
bool vuotidoc::prepara_dati()
{
    bool letti = true;
    ProteggiSub(QStringLiteral("Prepara_Dati_Su VuotiDoc"), [this, &letti] {
        try {
            // There is nothing to restore right after a load, so ripristina stays disabled until
            // abilitaRipristino sees typing.
            conferma->setEnabled(true);
            servizivuoti::FiguraPulsante(ripristina, QStringLiteral("ripr_dis.bmp"));
            ripristina->setEnabled(false);
            codice_cliente->setText(risultato.CodiceCliente);
            const DatiClienteVuoti d = LeggiClienteVuoti(*doc_.db, risultato.CodiceCliente,
                                                         QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
            data_ultimo_reso->setText(d.DataUltimoReso);
            rifbolle1->setText(d.RifBolleReso1);
            rifbolle2->setText(d.RifBolleReso2);
            contratto_ = d.Contratto;
            addebito_cauz->setChecked(d.AddebitoCauzioni);
            Vl_Premi->setText(importoRegionale(d.ImportoPremi));
            St_Premi->setChecked(d.StampaPremi);
            // True is -1 here, as in Visual Basic. The tests below compare with -1 and 0, so a 1
            // would match neither.
            risultato.CalcoloPremi = d.GestionePremi ? int16_t(-1) : int16_t(0);
            // Enabled first because a previous load may have left them disabled.
            St_Premi->setEnabled(true);
            Vl_Premi->setEnabled(true);
            // This combination turns the premium calculation off whatever the customer's settings
            // say. It must follow the loading of both values, which would otherwise overwrite it.
            if (doc_.TipoInput == 7 && risultato.CalcoloPremi == -1 && doc_.StatoDocumento == 2) {
                risultato.CalcoloPremi = 0;
                St_Premi->setChecked(false);
            }
            // Disabling does not untick: a tick loaded from the customer's data stays, and
            // conferma_Click still copies it to risultato.
            if (risultato.CalcoloPremi == 0) {
                St_Premi->setEnabled(false);
                Vl_Premi->setEnabled(false);
            }
            risultato.RigheVuoti = CaricaRigheVuoti(*doc_.db, risultato.CodiceCliente, *doc_.vettore,
                                                    doc_.TipoDocumento, doc_.StatoDocumento,
                                                    &risultato.LunghezzaCodiceVuoto);
            n_ = int(risultato.RigheVuoti.size());
            // With three lines, rows 0 to 2 show and rows 3 to 7 are hidden. With no lines every
            // row is hidden, which is why attivazione checks resi[0] before giving it the focus.
            if (n_ < kRighe) {
                for (int k = 0; k < kRighe; ++k)
                    for (QWidget* w : std::initializer_list<QWidget*>{descr[k], pzcauz[k], prec[k], presi[k], resi[k],
                                                                      totresi[k], diff[k]})
                        w->setVisible(k <= n_ - 1);
            }
            barra->setMinimum(0);
            // Changing the range or the value would fire valueChanged and repaint the grid before
            // the contract prices are applied. Signals stay off until the bar is set, and
            // mostra_lista is then called once by hand.
            barra->blockSignals(true);
            if (n_ > kRighe) {
                barra->setEnabled(true);
                barra->setMaximum(n_ - kRighe);
                barra->setValue(0);
            } else {
                barra->setMaximum(0);
                barra->setValue(0);
                barra->setEnabled(false);
            }
            barra->blockSignals(false);
            // Has to run after the lines are loaded and before mostra_lista, so that the grid
            // shows the lines as this call leaves them.
            ApplicaPrezziContratto(doc_.h, contratto_, risultato.RigheVuoti);
            mostra_lista();
        } catch (const FiguraNonValida& e) {
            letti = false;
            ui::messageBox(e.testo() + QStringLiteral("\r\nIl calcolo dei vuoti del documento non viene eseguito."),
                           QStringLiteral("Attenzione"), ui::Buttons::OK, ui::Icon::Exclamation);
        } catch (const db::DbError& e) {
            // Nothing of the customer's position is shown: the dialog does not open (or closes).
            letti = false;
            ui::messageBox(QStringLiteral("L'archivio dei vuoti ") + win::displayPath(doc_.db->path()) +
                               QStringLiteral(" non può essere letto: ") + e.description() +
                               QStringLiteral(" (errore ") + QString::number(e.number()) +
                               QStringLiteral(").\r\nIl calcolo dei vuoti del documento non viene eseguito."),
                           QStringLiteral("Attenzione"), ui::Buttons::OK, ui::Icon::Exclamation);
        }
    });
    return letti;
}

// Copies the lines in view into the widgets, replacing anything typed but not yet stored. Balances
// are shown as stored, without recalculation, and the totals are left to vis_saldo_rigavuoti.
void vuotidoc::mostra_lista()
{
    for (int k = 0; k < kRighe; ++k) {
        const int r = barra->value() + k;
        if (r > n_ - 1) {
            descr[k]->clear();
            presi[k]->clear();
            resi[k]->clear();
            for (QLabel* e : {pzcauz[k], prec[k], totresi[k], diff[k]})
                e->clear();
            continue;
        }
        const RigaVuoti& v = risultato.RigheVuoti[r];
        descr[k]->setText(v.CodiceDescrizione);
        pzcauz[k]->setText(servizivuoti::FormattaNumero(v.PrezzoCauzione));
        prec[k]->setText(fn(v.VuotiInCarico));
        presi[k]->setText(fn(v.Presi));
        resi[k]->setText(fn(v.Resi));
        totresi[k]->setText(fn(v.VuotiResi));
        diff[k]->setText(QString::number(v.NuovoSaldo));
    }
}

// Recalculates the balance of the line behind row k, then the totals over every line, including
// those scrolled out of view. A row past the end of the list skips the first step only.
void vuotidoc::vis_saldo_rigavuoti(int k)
{
    ProteggiSub(QStringLiteral("vis_saldo_rigavuoti"), [&] {
        const int r = barra->value() + k;
        if (r < n_) {
            ApplicaSaldo(risultato.RigheVuoti[r], doc_.StatoDocumento);
            diff[k]->setText(QString::number(risultato.RigheVuoti[r].NuovoSaldo));
        }
        double vc = 0;
        double vv = 0;
        for (const RigaVuoti& v : std::as_const(risultato.RigheVuoti)) {
            // Amounts are summed unrounded and rounded once at the end, so rounding differences do
            // not build up line by line. Balances of 10 at 0.50 and 4 at 2.00 give 13.
            vc += double(v.NuovoSaldo) * v.PrezzoCauzione;
            vv += double(v.NuovoSaldo) * v.PrezzoVendita;
        }
        vpc_totale->setText(servizivuoti::FormattaNumero(servizivuoti::Arrotonda(vc)));
        vpv_totale->setText(servizivuoti::FormattaNumero(servizivuoti::Arrotonda(vv)));
    });
}

void vuotidoc::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // A zero timer defers the call until control is back in the event loop, when the dialog has
    // been shown and isVisible and setFocus act on its final state.
    QTimer::singleShot(0, this, &vuotidoc::attivazione);
}

void vuotidoc::attivazione()
{
    // In this state the user starts on the confirm button, with a notice that the other-returns
    // column is not counted. In the remaining cases work starts in the first resi box.
    if (doc_.StatoDocumento == 2 && doc_.TipoInput != 7) {
        conferma->setFocus(Qt::OtherFocusReason);
        pannello->setCaption(
            QStringLiteral("Attenzione! La colonna [Altri Resi] non viene contabilizzata durante la variazione"));
    } else {
        pannello->setCaption(QString());
        if (resi[0]->isVisible())
            resi[0]->setFocus(Qt::OtherFocusReason);
    }
}

// Readies a box for typing. A zero, or text that Val reads as zero, becomes blank so that the user
// need not delete it; a blank box is read back as zero by registraCasella.
void vuotidoc::preparaCasella(QLineEdit* casella)
{
    const QString testo = casella->text().trimmed();
    double v = 0;
    try {
        v = vb::Val(testo);
    } catch (const std::overflow_error&) {
        // Any value but zero will do: it only keeps the oversized text in the box so that the user
        // can correct it.
        v = 1;
    }
    casella->setText(v == 0 ? QString() : testo);
    sfondo(casella, kColoreFuoco);
}

// Moves a box's text into its line and refreshes the figures. It returns false only when the value
// is refused; a row past the end of the list has nothing to store and counts as success.
bool vuotidoc::registraCasella(QLineEdit* casella, int k, bool presa)
{
    sfondo(casella, kColoreNormale);
    const int r = barra->value() + k;
    if (r >= n_)
        return true;
    try {
        const double v = vb::Val(casella->text());
        // What the 7-character box cannot show is refused, the line left as it was.
        const double intero = std::nearbyint(v);
        // Both limits are seven characters long, the minus sign included. With the usual rounding
        // mode nearbyint takes halves to the even number, so 2.5 is stored as 2 and 3.5 as 4. The
        // limits also keep the value within int32_t for the cast below.
        if (intero < -999999 || intero > 9999999)
            throw ErroreEsecuzione(errore::Overflow, errore::descrizione(errore::Overflow));
        const auto valore = int32_t(intero);
        casella->setText(fn(valore));
        (presa ? risultato.RigheVuoti[r].Presi : risultato.RigheVuoti[r].Resi) = valore;
    } catch (const std::exception& e) {
        MostraErroreSub(presa ? QStringLiteral("presi_LostFocus") : QStringLiteral("resi_LostFocus"), e);
        return false;
    }
    vis_saldo_rigavuoti(k);
    return true;
}

void vuotidoc::abilitaRipristino()
{
    // Called for each key typed, so it returns early rather than load the picture again.
    if (ripristina->isEnabled())
        return;
    ripristina->setEnabled(true);
    servizivuoti::FiguraPulsante(ripristina, QStringLiteral("ripr_en.bmp"));
}

// Finds which grid box, if any, the event belongs to; k stays -1 for the date and the notes.
// Returning true keeps the event from the widget, while the base call lets normal handling go on.
bool vuotidoc::eventFilter(QObject* oggetto, QEvent* evento)
{
    auto* casella = qobject_cast<QLineEdit*>(oggetto);
    int k = -1;
    bool presa = false;
    for (int i = 0; i < kRighe && casella; ++i) {
        if (casella == presi[i] || casella == resi[i]) {
            k = i;
            presa = casella == presi[i];
        }
    }
    if (evento->type() == QEvent::KeyPress) {
        auto* tasto = static_cast<QKeyEvent*>(evento);
        // Enter moves on as Tab does: the confirmation is a click of its own.
        if (tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) {
            // Moving the focus raises FocusOut, so a count being typed is stored on the way.
            focusNextChild();
            return true;
        }
        const bool freccia = tasto->key() == Qt::Key_Down || tasto->key() == Qt::Key_Up;
        if (k < 0 || !freccia) {
            // A key that carries text counts as an edit and enables ripristina. Tab and Escape are
            // excluded by name because they can carry text without changing the field.
            if (!tasto->text().isEmpty() && tasto->key() != Qt::Key_Tab && tasto->key() != Qt::Key_Backtab &&
                tasto->key() != Qt::Key_Escape && tasto->key() != Qt::Key_Return && tasto->key() != Qt::Key_Enter)
                abilitaRipristino();
            return QDialog::eventFilter(oggetto, evento);
        }
        // The arrows stay in the column they started from.
        auto& colonna = presa ? presi : resi;
        if (tasto->key() == Qt::Key_Down) {
            if (k < kRighe - 1) {
                if (colonna[k + 1]->isVisible())
                    colonna[k + 1]->setFocus(Qt::OtherFocusReason);
            } else if (barra->value() + kRighe - 1 < n_ - 1) {
                // The value typed reaches its line before the grid scrolls it away.
                registraCasella(casella, k, presa);
                barra->setValue(barra->value() + 1);
                preparaCasella(casella);
            }
        } else {
            if (k > 0) {
                colonna[k - 1]->setFocus(Qt::OtherFocusReason);
            } else if (barra->value() > 0) {
                // The order matters: setValue repaints the box from the new line, so the old value
                // must be stored before it. preparaCasella comes last to blank a zero again and
                // restore the focus colour that registraCasella removed.
                registraCasella(casella, k, presa);
                barra->setValue(barra->value() - 1);
                preparaCasella(casella);
            }
        }
        return true;
    }
    if (k >= 0 && evento->type() == QEvent::FocusIn) {
        // prepara_dati does not fill the totals. When the dialog opens on resi[0], this call shows
        // them for the first time.
        if (!presa)
            vis_saldo_rigavuoti(k);
        preparaCasella(casella);
    } else if (k >= 0 && evento->type() == QEvent::FocusOut) {
        registraCasella(casella, k, presa);
    }
    return QDialog::eventFilter(oggetto, evento);
}

// Checks come first and copying second, so a refused count or date leaves the dialog open with the
// header fields of risultato not yet updated. The counts need no copying, since registraCasella
// has already put them in the lines.
void vuotidoc::conferma_Click()
{
    // A box still being typed in is committed as leaving it would.
    for (int k = 0; k < kRighe; ++k)
        for (QLineEdit* casella : {presi[k], resi[k]})
            if (casella->hasFocus() && !registraCasella(casella, k, casella == presi[k]))
                return;
    // A date the store could not take is refused here, while the user can still correct it.
    QDate data;
    if (!ControllaCampoData(*data_ultimo_reso, windowTitle(), &data))
        return;
    if (!data.isValid()) {
        ui::beep();
        ui::messageBox(QStringLiteral("Data non valida: ") + data_ultimo_reso->displayText() +
                           QStringLiteral("\r\nIndicare una data esistente nella forma GG/MM/AAAA."),
                       windowTitle(), ui::Buttons::OK, ui::Icon::Information);
        data_ultimo_reso->setFocus(Qt::OtherFocusReason);
        return;
    }
    risultato.AddebitoCauzioni = addebito_cauz->isChecked();
    risultato.StampaPremi = St_Premi->isChecked();
    risultato.RifBolleReso1 = rifbolle1->text().trimmed();
    risultato.RifBolleReso2 = rifbolle2->text().trimmed();
    // Written back from the parsed date, so day and month always have two digits: 5 March 2024
    // becomes "05/03/2024".
    risultato.DataUltimoReso = data.toString(QStringLiteral("dd/MM/yyyy"));
    OpzioniCantina.TuttiIVuotiSuCorpoDoc = Tutti_Vuoti_Su_Corpo->isChecked() ? QStringLiteral("SI") : QStringLiteral("NO");
    // esegui returns this flag once accept has ended exec.
    confermato_ = true;
    accept();
}

}  // namespace cellarix::velmadoc
