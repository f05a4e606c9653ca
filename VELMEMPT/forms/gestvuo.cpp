/*
 * Drives the window in which an operator picks a mode, then a customer, and edits that customer's
 * balance of returnable empties. Form_Load opens the host files and the empties database,
 * ProseguiAvvio finishes interrupted saves, and scegliModo then unlocks the customer field. Most
 * input arrives through eventFilter: leaving the customer field checks the code and loads
 * posizione, and leaving a grid cell writes its number back into posizione. The grid is an
 * eight-row view over posizione.righe shifted by the scroll bar, so a cell's row is found from its
 * slot plus the bar's value. conferma_Click carries the header fields into posizione, hands it to
 * SalvaPosizione and returns to the customer field once the position is written or the user
 * declines to save.
 */
#include "VELMEMPT/forms/gestvuo.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/lookup/VBHelpF4.h"
#include "platform/host/movimenti/Movimenti.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/Fuoco.h"
#include "shared/helpers/CellarixHelp.h"
#include "shared/helpers/ControllaData.h"
#include "shared/helpers/SceltaRiparazione.h"
#include "shared/host/Librerie.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"
#include "vuoti/DbVuoti.h"
#include "vuoti/FiltroTasti.h"
#include "vuoti/Servizi.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace cellarix::velmempt {

namespace {

namespace file = host::file;

const QString kCaption = QStringLiteral("Caricamento Situazione Vuoti e Reso Vuoti ");
const QColor kBottone(240, 240, 240);
const QColor kBlu(0, 0, 255);
// Rows visible at once, not the number of empties. The Down key in eventFilter writes the last
// slot as a plain 7, so a change here has to be made there too.
constexpr int kRighe = 8;
// Column numbers of griglia, and also the index into the names, headings, positions and widths in
// costruisci. The order matters: the totals are placed under cPrec to cTotale by counting on from
// cPrec, so those four must stay adjacent.
enum { cDescr, cPzcauz, cPzvend, cPrec, cUltreso, cReso, cTotale, cTotresi };

// Set from this window's own handle at the top of Form_Load, before the first host call, and
// passed to every host call after it. It is shared by the whole file, not kept per window.
qintptr HandleSessione = 0;
QString PercorsoVuoti;

// Paints one palette role in all three colour groups. Without the Disabled group a field switched
// off would fall back to the style's own colour, and abilitaColonna colours cells it has just
// disabled.
void colore(QWidget* w, const QColor& c, QPalette::ColorRole ruolo = QPalette::Base)
{
    QPalette p = w->palette();
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, ruolo, c);
    w->setPalette(p);
    // A child widget does not paint its Window colour by default, so the two mode labels would
    // stay colourless without this.
    if (ruolo == QPalette::Window)
        w->setAutoFillBackground(true);
}

void avviso(const QString& testo, const QString& titolo, ui::Icon icona = ui::Icon::Exclamation)
{
    ui::messageBox(testo, titolo, ui::Buttons::OK, icona);
}

// Any answer but Yes counts as no, including a box closed without choosing, so callers can treat
// true as an explicit consent.
bool domanda(const QString& testo, const QString& titolo)
{
    return ui::messageBox(testo, titolo, ui::Buttons::YesNo, ui::Icon::Question) == ui::Answer::Yes;
}

// The grid mixes labels (prices, new balance) with line edits, and this lets the fill loops treat
// every cell alike. A widget of another kind, or a null one, is passed over.
void testoDi(QWidget* w, const QString& t)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(t);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(t);
}

// The 'g' format drops trailing zeros and a needless decimal point: 123.0 gives "123".
// entrataCliente uses it to show a code without its leading zeros.
QString numero(double v)
{
    return QString::number(v, 'g', 15);
}

}  // namespace

// Only builds the widgets. No file or database is open until Form_Load has run and returned true.
gestvuo::gestvuo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gestvuo"));
    setWindowTitle(kCaption);
    costruisci();
}

gestvuo::~gestvuo() = default;

// Gives nullptr for the label columns cPzcauz, cPzvend and cTotale. Call it only for columns built
// as line edits; use testoDi where the column may be either.
QLineEdit* gestvuo::cella(int colonna, int riga)
{
    return qobject_cast<QLineEdit*>(griglia[colonna][riga]);
}

// Builds every control at fixed coordinates and wires its signals. Controls made by campo and
// spunta, and the two mode buttons, also get this window as event filter, which is how focus and
// key handling reach eventFilter.
void gestvuo::costruisci()
{
    auto* menu = new QMenuBar(this);
    auto* help = menu->addAction(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help"));
    connect(help, &QAction::triggered, this, [] { CellarixHelp(); });

    const auto bottone = [](QWidget* padre, const char* nome, const QString& testo, const QString& tip, int x,
                            int y, int l) {
        auto* b = new QPushButton(testo, padre);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(tip);
        b->setGeometry(x, y, l, 26);
        return b;
    };
    // A lunghezza of 0 sets no typing limit, as for the masked date, the premium amount and the
    // read-only descriptions.
    const auto campo = [this](QWidget* padre, const char* nome, int x, int y, int l, int lunghezza) {
        auto* c = new QLineEdit(padre);
        c->setObjectName(QString::fromLatin1(nome));
        c->setGeometry(x, y, l, 22);
        if (lunghezza)
            limitaDigitazione(c, lunghezza);
        c->installEventFilter(this);
        return c;
    };
    const auto etichetta = [](QWidget* padre, const QString& testo, int x, int y, int l = 0) {
        auto* e = new QLabel(testo, padre);
        e->move(x, y);
        if (l)
            e->resize(l, 22);
        else
            e->adjustSize();
        return e;
    };
    // The check boxes are connected to clicked, which Qt does not emit for setChecked. Loading a
    // customer can therefore set them without marking the data as changed.
    const auto spunta = [this](QWidget* padre, const char* nome, const QString& testo, int x, int y) {
        auto* c = new QCheckBox(testo, padre);
        c->setObjectName(QString::fromLatin1(nome));
        c->move(x, y);
        c->adjustSize();
        c->installEventFilter(this);
        return c;
    };

    // Top of the first row of controls, leaving room for the menu bar; the other vertical
    // positions in the window count from it.
    const int alto = 28;
    // The empties' column holds a whole code, "-" and a whole description (13 + 1 + 30 characters);
    // what stands right of it moves over by what it gains.
    const int larghezzaDescr = std::max(306, fontMetrics().horizontalAdvance(QString(14, QLatin1Char('M')) +
                                                                             QString(30, QLatin1Char('n'))) + 10);
    // Extra width of the description column over its minimum of 306. With a text width of 350 it
    // is 44: the description spans 8 to 358, and the next column starts at 362 instead of 318.
    const int piu = larghezzaDescr - 306;
    auto* modi = new QGroupBox(this);
    modi->setGeometry(8, alto, 260, 70);
    caricamento = bottone(modi, "caricamento", QStringLiteral("&Caricamento vuoti"),
                          QStringLiteral("Consente di caricare la situazione vuoti iniziale del cliente"), 30, 8, 220);
    resovuoti = bottone(modi, "resovuoti", QStringLiteral("&Reso vuoti          "),
                        QStringLiteral("Consente di passare i resi dei clienti"), 30, 38, 220);
    // Two small unlabelled squares beside the mode buttons; scegliModo turns the one of the active
    // mode blue.
    l_car = etichetta(modi, QString(), 8, 10, 16);
    l_res = etichetta(modi, QString(), 8, 40, 16);
    l_car->setObjectName(QStringLiteral("l_car"));
    l_res->setObjectName(QStringLiteral("l_res"));
    colore(l_car, kBottone, QPalette::Window);
    colore(l_res, kBottone, QPalette::Window);
    caricamento->installEventFilter(this);
    resovuoti->installEventFilter(this);
    connect(caricamento, &QPushButton::clicked, this, [this] { scegliModo(QStringLiteral("C")); });
    connect(resovuoti, &QPushButton::clicked, this, [this] { scegliModo(QStringLiteral("R")); });

    f_codice = new QGroupBox(this);
    f_codice->setObjectName(QStringLiteral("f_codice"));
    f_codice->setGeometry(280, alto, 520, 70);
    etichetta(f_codice, QStringLiteral("Cliente"), 8, 28);
    codice_cliente = campo(f_codice, "codice_cliente", 60, 24, 80, 6);
    codice_cliente->setToolTip(QStringLiteral("codice del Cliente da trattare. F4 = Lista Lienti"));
    ragione_sociale = etichetta(f_codice, QString(), 150, 24, 360);
    ragione_sociale->setObjectName(QStringLiteral("ragione_sociale"));

    CmdExit = bottone(this, "CmdExit", QStringLiteral("&Fine"),
                      QStringLiteral("Consente annullare eventuali modifiche fatte e di chiudere il programma"), 820 + piu,
                      alto + 8, 100);
    connect(CmdExit, &QPushButton::clicked, this, &QWidget::close);

    f_dati = new QGroupBox(this);
    f_dati->setObjectName(QStringLiteral("f_dati"));
    f_dati->setGeometry(8, alto + 76, 912 + piu, 420);
    etichetta(f_dati, QStringLiteral("Data ult. reso"), 8, 12);
    data_ultimo_reso = campo(f_dati, "data_ultimo_reso", 100, 8, 90, 0);
    // The mask keeps the slashes in the text, which the two-digit year completion in eventFilter
    // relies on when it cuts the text after six characters.
    data_ultimo_reso->setInputMask(QStringLiteral("99/99/9999"));
    data_ultimo_reso->setToolTip(QStringLiteral("E' la data dell'ultimo reso registrato"));
    etichetta(f_dati, QStringLiteral("Note su Reso"), 200, 12);
    rifbolle1 = campo(f_dati, "rifbolle1", 290, 8, 300, 60);
    rifbolle2 = campo(f_dati, "rifbolle2", 290, 34, 300, 60);
    etichetta(f_dati, QStringLiteral("Contratto"), 600, 12);
    Cod_Contratto = campo(f_dati, "Cod_Contratto", 670, 8, 130, 15);
    addebito_cauz = spunta(f_dati, "addebito_cauz", QStringLiteral("Add. cauzioni"), 810, 10);
    auto* premi = new QGroupBox(QStringLiteral("Gestione Premi"), f_dati);
    premi->setGeometry(8, 34, 280, 60);
    Att_Premi = spunta(premi, "Att_Premi", QStringLiteral("Attiva Gestione Premi"), 6, 18);
    St_Premi = spunta(premi, "St_Premi", QStringLiteral("Stampa Situazione  Premi"), 6, 38);
    // Right of the longest check box's caption, which the amount would otherwise cover.
    etichetta(premi, QStringLiteral("Importo Accant."), 182, 14);
    Vl_Premi = campo(premi, "Vl_Premi", 182, 32, 92, 0);
    // Attiva_Gestione_Premi runs first so that the dependent fields follow the box at once. The
    // load calls it directly instead, since setChecked raises no click.
    connect(Att_Premi, &QCheckBox::clicked, this, [this] {
        Attiva_Gestione_Premi();
        modificato();
    });
    for (QCheckBox* c : {addebito_cauz, St_Premi})
        connect(c, &QCheckBox::clicked, this, [this] { modificato(); });

    // These four arrays run in the order of the column enum; a column inserted in one must be
    // inserted in all of them and in the enum.
    const char* nomi[] = {"descr", "pzcauz", "pzvend", "prec", "ultreso", "reso", "totale", "totresi"};
    const QString titoli[] = {QStringLiteral("Descrizione del vuoto"), QStringLiteral("Prezzo Cauz."),
                              QStringLiteral("Prezzo Vendita"),         QStringLiteral("Saldo  Attuale"),
                              QStringLiteral(" Ultimo          Reso          "), QStringLiteral("    Totale    Resi"),
                              QStringLiteral(" Nuovo Saldo"),           QString()};
    const int x[] = {8, 318 + piu, 398 + piu, 478 + piu, 558 + piu, 638 + piu, 718 + piu, 798 + piu};
    const int l[] = {larghezzaDescr, 76, 76, 76, 76, 76, 76, 76};
    for (int c = 0; c < 8; ++c) {
        // A heading wraps at its blanks over two lines, as narrow as its column.
        auto* titolo = etichetta(f_dati, titoli[c], x[c], 95, l[c]);
        titolo->resize(l[c], 32);
        titolo->setWordWrap(true);
        titolo->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        for (int r = 0; r < kRighe; ++r) {
            QWidget* w;
            if (c == cPzcauz || c == cPzvend || c == cTotale) {
                auto* e = etichetta(f_dati, QString(), x[c], 128 + r * 24, l[c]);
                e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                e->setFrameShape(QFrame::Box);
                w = e;
            } else {
                // Up to 16 characters can be typed in a number cell, but aggiorna takes no more
                // than the 7 ValoreCella allows and puts the old number back otherwise. The empty
                // name is replaced just below.
                auto* e = campo(f_dati, "", x[c], 128 + r * 24, l[c], c == cDescr ? 0 : 16);
                if (c == cDescr)
                    e->setReadOnly(true);
                else
                    e->setAlignment(Qt::AlignRight);
                w = e;
            }
            // Names follow the pattern column_slot, such as "prec_0" for the first visible row.
            // The number is the slot on screen, not the row in posizione.
            w->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(nomi[c])).arg(r));
            griglia[c][r] = w;
        }
    }
    barra = new QScrollBar(Qt::Vertical, f_dati);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setGeometry(878 + piu, 128, 20, kRighe * 24);
    // Scrolling only redraws the cells from posizione. An edit still in a cell is lost unless
    // aggiorna has stored it before the bar moves.
    connect(barra, &QScrollBar::valueChanged, this, [this] { mostra_lista(); });
    const char* nomiTotali[] = {"vpc_prec", "vpc_ultreso", "vpc_reso", "vpc_totale",
                                "vpv_prec", "vpv_ultreso", "vpv_reso", "vpv_totale"};
    etichetta(f_dati, QStringLiteral("Valore a prezzo cauzionato"), 300 + piu, 328);
    etichetta(f_dati, QStringLiteral("Valore a prezzo di vendita"), 300 + piu, 354);
    for (int i = 0; i < 8; ++i) {
        // The index runs over two lines of four. For i = 5, i % 4 is 1 and i / 4 is 1, so the box
        // goes under cUltreso on the second line, matching "vpv_ultreso" and the order of
        // TestiValoriPosizione.
        totali[i] = etichetta(f_dati, QStringLiteral("0"), x[cPrec + i % 4], 324 + (i / 4) * 26, 76);
        totali[i]->setObjectName(QString::fromLatin1(nomiTotali[i]));
        totali[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totali[i]->setFrameShape(QFrame::Box);
    }

    conferma = bottone(this, "conferma", QStringLiteral("&Conferma"), QStringLiteral("Conferma le operazioni impostate "),
                       8, alto + 504, 120);
    ripristina = bottone(this, "ripristina", QStringLiteral("Ripristina"),
                         QStringLiteral("Ripristina la situazione all'apertura del record"), 136, alto + 504, 120);
    connect(conferma, &QPushButton::clicked, this, &gestvuo::conferma_Click);
    connect(ripristina, &QPushButton::clicked, this, &gestvuo::ripristina_Click);

    Frame1 = new QGroupBox(QStringLiteral("Altre selezioni"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(280, alto + 498, 640 + piu, 50);
    Compatta = bottone(Frame1, "Compatta", QStringLiteral("&Compatta"), QStringLiteral("Compatta l'archivio dei vuoti"),
                       8, 18, 100);
    Ripara = bottone(Frame1, "Ripara", QStringLiteral("&Ripara"), QStringLiteral("Ripara il Data Base dei Vuoti"), 116,
                     18, 100);
    connect(Compatta, &QPushButton::clicked, this, [this] { Compatta_Ripara(QStringLiteral("C")); });
    connect(Ripara, &QPushButton::clicked, this, [this] { Compatta_Ripara(QStringLiteral("R")); });
    // Sized for the longer of the captions the two modes give it.
    ResoSuSaldo = spunta(Frame1, "ResoSuSaldo", QStringLiteral("Conteggia Saldo Attuale"), 240, 22);
    ResoSuSaldo->setText(QStringLiteral("Conteggia Ultimo Reso"));
    ResoSuSaldo->setToolTip(QStringLiteral(
        "Se attivo, genera i movimenti di magazzino per le quantità impostate. Se reso vuoti le quantità non "
        "vengono conteggiate sulla colonna Totale Resi"));
    // Only explains the choice in the status panel for the current mode. The box itself is read at
    // save time, and in loading mode confermaMovimenti asks for a confirmation first.
    connect(ResoSuSaldo, &QCheckBox::clicked, this, [this] {
        pannello->setCaption(TipoGestione == QLatin1String("R")
                                 ? QStringLiteral("Se spuntato, conteggia sulla colonna <Saldo Attuale> i vuoti resi e "
                                                  "genera i movimenti di magazzino su <vastro2000>")
                                 : QStringLiteral("Se spuntato, genera i movimenti di magazzino su <Vastro2000> dei "
                                                  "vuoti indicati sulla colonna <Saldo Attuale>"));
    });

    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));
    pannello->setGeometry(0, alto + 556, 928 + piu, 22);
    resize(928 + piu, alto + 580);
}

// Returns false when the program cannot go on, after telling the user why and closing what it
// opened. True can also mean a window that only offers the repair; the rest of the start then runs
// from Compatta_Ripara.
bool gestvuo::Form_Load()
{
    HandleSessione = hWnd(this);
    CentraForm(this);
    DirWindows();
    pannello->setCaption(QString());
    InizializzaLibrerie(HandleSessione);
    if (host::AperturaFile(HandleSessione, file::TABAZI, 2) < 0) {
        avviso(MessaggioAperturaFallita(QStringLiteral("Impossibile aprire il file TABAZI di Vastro. Impossibile continuare.")),
               QStringLiteral("ERRORE"), ui::Icon::None);
        return false;
    }
    // From here on ChiudiArchivi has something to close. Each failing exit below calls it before
    // returning, and so do those of ProseguiAvvio.
    caricato_ = true;
    int16_t colonna = 0;
    // The first character of the parameters must read as 1 for the empties management to be
    // active. The second argument is needed by the call, but its value is not used here.
    if (int(vb::Val(servizivuoti::LeggiParametriPVN(HandleSessione, colonna).left(1))) != 1) {
        avviso(QStringLiteral("La Gestione Vuoti non è attiva, Impossibile eseguire il Programma"),
               QStringLiteral("Attenzione"));
        ChiudiArchivi();
        return false;
    }
    PercorsoVuoti = PercorsoDbVuoti();
    // PercorsoDbVuoti hands back either a path or an error text in the same string. It has to be
    // tested before use as a path, and in the error case it is itself the message shown.
    if (isConfigError(PercorsoVuoti)) {
        avviso(PercorsoVuoti, kCaption, ui::Icon::Information);
        ChiudiArchivi();
        return false;
    }
    host::AperturaFile(HandleSessione, file::CLIFOR, 0);
    host::AperturaFile(HandleSessione, file::ANAGRA, 0);
    host::AperturaFile(HandleSessione, 62, 0);
    host::AperturaFile(HandleSessione, 63, 2);
    // The movements read their empty's article; the library keeps no file of ours open.
    host::AperturaFile(HandleSessione, file::ANGART, 0);
    if (host::AperturaFile(HandleSessione, file::MOVMAG, 2) < 0) {
        avviso(QStringLiteral("Impossibile aprire il file MOVMAG di Vastro. Impossibile continuare."),
               QStringLiteral("ERRORE"), ui::Icon::None);
        ChiudiArchivi();
        return false;
    }
    opzioniResi = LeggiFileCantina(DirWindows());
    // Returns are never posted on the default causals when the options could not be read.
    if (!opzioniResi.illeggibile.isEmpty()) {
        avviso(opzioniResi.illeggibile, kCaption, ui::Icon::Information);
        ChiudiArchivi();
        return false;
    }
    // Ticking the box from code raises no click, so the status panel stays empty. In loading mode
    // the user is still asked to confirm when focus leaves the mode button.
    if (opzioniResi.resoSuSaldo)
        ResoSuSaldo->setChecked(true);
    bool riparabile = false;
    if (!ApriFilesVuoti(&riparabile)) {
        // A damaged but repairable database keeps the window open with the host files still open,
        // because the repair and the resumed start both need them.
        if (riparabile) {
            InAttesaDellaRiparazione(true);
            return true;
        }
        ChiudiArchivi();
        return false;
    }
    return ProseguiAvvio();
}

// While the start waits for a repair, only Ripara can be used: the two mode buttons would lead to
// a database that is not open. Passing false brings them and Compatta back.
void gestvuo::InAttesaDellaRiparazione(bool attesa)
{
    attesaRiparazione_ = attesa;
    for (QWidget* w : {static_cast<QWidget*>(caricamento), static_cast<QWidget*>(resovuoti),
                       static_cast<QWidget*>(Compatta)})
        w->setEnabled(!attesa);
    Ripara->setEnabled(true);
}

// Second half of the start, run once the database is open, either straight from Form_Load or after
// a repair. On false it has already closed the files and the database, so the caller only has to
// end the window.
bool gestvuo::ProseguiAvvio()
{
    QStringList nonCompletati, giaRegistrati;
    // Interrupted saves are settled before any customer can be chosen, so that a position is not
    // loaded and edited while a change to it is still waiting. The three outcomes (completed now,
    // already whole, not completed) are told one customer at a time.
    for (const QString& cliente :
         CompletaSalvataggiInterrotti(*dbVuoti, HandleSessione, &nonCompletati, &giaRegistrati))
        avviso(QStringLiteral("Il salvataggio della Situazione Vuoti del cliente ") + cliente +
                   QStringLiteral(" era stato interrotto dopo la generazione dei movimenti di magazzino: la Situazione "
                                  "Vuoti è stata completata."),
               kCaption, ui::Icon::Information);
    for (const QString& cliente : giaRegistrati)
        avviso(QStringLiteral("Il salvataggio della Situazione Vuoti del cliente ") + cliente +
                   QStringLiteral(" era stato interrotto dopo essere stato registrato per intero (Situazione Vuoti e "
                                  "movimenti di magazzino): sono stati rimossi solo i file rimasti."),
               kCaption, ui::Icon::Information);
    for (const QString& testo : nonCompletati)
        avviso(testo, kCaption);
    // Nothing but a mode can be chosen at first; scegliModo opens the customer box and
    // uscitaCliente the data box.
    f_codice->setEnabled(false);
    f_dati->setEnabled(false);
    conferma->setEnabled(false);
    statoRipristina(false);
    int n = 0;
    try {
        // Read here only to count the rows and to bring out a read error with its cause.
        // mostra_vuoti reads the table again, but returns silently on failure.
        n = int(LeggiTabVuoti(*dbVuoti).size());
    } catch (const db::DbError& e) {
        ChiudiArchivi();
        ChiudiDbVuoti();
        const QString via = servizivuoti::ComeProseguire(e, true);
        avviso(QStringLiteral("Impossibile leggere la Tabella Vuoti: ") + db::failureCause(e, PercorsoVuoti) +
                   QStringLiteral(" (errore ") + QString::number(e.number()) + QStringLiteral(").") +
                   (via.isEmpty() ? QString() : QStringLiteral("\r\n") + via),
               QStringLiteral("Attenzione"));
        return false;
    }
    if (n == 0) {
        ChiudiArchivi();
        ChiudiDbVuoti();
        avviso(QStringLiteral("Lista Vuoti Vuota, Impossibile eseguire il Programma"), QStringLiteral("Attenzione"));
        return false;
    }
    mostra_vuoti();
    servizivuoti::NDecValori = int16_t(vb::Val(servizivuoti::LeggiParametriPCG(HandleSessione)));
    return true;
}

// Opens and checks the database, replacing whatever dbVuoti held. riparabile receives whether a
// failed open could be mended by a repair; a caller with no use for that passes nullptr.
bool gestvuo::ApriFilesVuoti(bool* riparabile)
{
    // The tables are checked as the program reads them: a damage is told, with the way on, never
    // taken for an empty list.
    dbVuoti = servizivuoti::ApriDbVuotiAllAvvio(
        PercorsoVuoti, [](db::Database& db) { db.verify(servizivuoti::SchemaDbVuoti()); }, riparabile);
    return dbVuoti != nullptr;
}

// Can be called when nothing is open. Afterwards dbVuoti is null, which mostra_vuoti tests before
// reading.
void gestvuo::ChiudiDbVuoti()
{
    if (dbVuoti)
        dbVuoti->close();
    dbVuoti.reset();
}

void gestvuo::ChiudiArchivi()
{
    // Makes a second call harmless: a failed start closes the files itself, and closeEvent calls
    // this again when the window goes.
    if (!caricato_)
        return;
    caricato_ = false;
    // The same seven files Form_Load opens. One added there has to be added here as well.
    for (int16_t f : {file::CLIFOR, file::ANAGRA, file::TABAZI, file::MOVMAG, int16_t(62), int16_t(63), file::ANGART})
        host::ChiusuraFile(HandleSessione, f);
    host::ExCloseF_RMov(HandleSessione);
    TerminaLibrerie(HandleSessione);
}

// Edits not yet confirmed are dropped without a question; only conferma_Click leads to a save.
void gestvuo::closeEvent(QCloseEvent* evento)
{
    // The field in focus loses it as the window goes: a code typed there is abandoned, not checked
    // against files about to close.
    chiusura_ = true;
    ChiudiArchivi();
    ChiudiDbVuoti();
    QWidget::closeEvent(evento);
}

// Compacts ("C") or repairs ("R") the database after a confirmation, then opens it again. Any
// other letter does nothing. When the start was waiting for a repair, the result also decides
// whether the start resumes, goes on waiting or ends the window.
void gestvuo::Compatta_Ripara(const QString& cr)
{
    if (cr != QLatin1String("C") && cr != QLatin1String("R"))
        return;
    const bool ripara = cr == QLatin1String("R");
    const QString testo =
        (ripara ? QStringLiteral("Questa operazione ripristina l'archivio <Vuoti> potenzialmente danneggiato.\r\n")
                : QStringLiteral("Questa operazione compatta l'archivio <Vuoti> potenzialmente frammentato.\r\n")) +
        QStringLiteral("Per il corretto funzionamento di questa operazione e' necessario che gli archivi\r\n"
                       "non siano utilizzati da nessun altro utente.\r\n") +
        (ripara ? QStringLiteral("Vuoi Riparare ?") : QStringLiteral("Vuoi Compattare ?"));
    if (!domanda(testo, QStringLiteral("Gestione Vuoti")))
        return;
    // The window's own connection must be released first, since the operation puts a new file in
    // place of this one. From here until ApriFilesVuoti below, dbVuoti is null.
    ChiudiDbVuoti();
    // Both write a new file and put it in place only when whole: a failure leaves the original as it was.
    db::RepairReport riparazione;
    try {
        if (ripara)
            riparazione = servizivuoti::RiparaDbVuoti(PercorsoVuoti);
        else
            db::compactDatabase(PercorsoVuoti);
        if (riparazione.complete())
            avviso(QStringLiteral("Operazione Terminata"), kCaption, ui::Icon::Information);
    } catch (const db::DbError& e) {
        avviso(QStringLiteral("Operazione non eseguita: l'archivio dei vuoti non è stato modificato.\r\nCausa: ") +
                   db::failureCause(e, PercorsoVuoti) + QStringLiteral(" (errore ") + QString::number(e.number()) +
                   QStringLiteral(")."),
               kCaption, ui::Icon::Critical);
    }
    // No position is posted over the records the repair lost until the user has chosen.
    if (!riparazione.complete() &&
        !SceltaDopoRiparazione(PercorsoVuoti, servizivuoti::kFineSenzaScelta,
                               servizivuoti::TerminiVuoti(PercorsoVuoti, HandleSessione))) {
        close();
        return;
    }
    bool riparabile = false;
    // Repairability is asked for only while the start is waiting. Then there are three ways on:
    // opened, and the start resumes; not opened but still repairable, and the window keeps
    // offering Ripara; neither, and it closes. Outside a waiting start the window stays open
    // whatever the result.
    const bool aperto = ApriFilesVuoti(attesaRiparazione_ ? &riparabile : nullptr);
    // A start that waited for the repair goes on from where it stopped.
    if (attesaRiparazione_ && aperto) {
        InAttesaDellaRiparazione(false);
        if (!ProseguiAvvio())
            close();
    } else if (attesaRiparazione_ && !riparabile) {
        close();
    }
}

// Sets the mode, "C" for loading and "R" for returns, and puts the window back to choosing a
// customer. A customer on screen is let go without saving. The mode lasts over several customers,
// until the other button is pressed.
void gestvuo::scegliModo(const QString& modo)
{
    const bool c = modo == QLatin1String("C");
    // Must be set before the focus moves below: the loading button then loses focus, and
    // confermaMovimenti reads the mode at that moment.
    TipoGestione = modo;
    setWindowTitle(c ? QStringLiteral("Gestione vuoti: Caricamento") : QStringLiteral("Gestione vuoti: Reso da bolla"));
    colore(l_car, c ? kBlu : kBottone, QPalette::Window);
    colore(l_res, c ? kBottone : kBlu, QPalette::Window);
    f_codice->setEnabled(true);
    // Once a mode is chosen, the Tab key passes over both buttons; they can still be clicked to
    // change mode.
    caricamento->setFocusPolicy(Qt::ClickFocus);
    resovuoti->setFocusPolicy(Qt::ClickFocus);
    f_dati->setEnabled(false);
    clienteCaricato_ = false;
    codice_cliente->setEnabled(true);
    ResoSuSaldo->setEnabled(true);
    ResoSuSaldo->setText(c ? QStringLiteral("Conteggia Saldo Attuale") : QStringLiteral("Conteggia Ultimo Reso"));
    codice_cliente->clear();
    ragione_sociale->clear();
    // Taking the focus runs entrataCliente, which empties posizione and the grid through
    // mostra_vuoti. The field has to be enabled by then, as a disabled widget cannot take focus.
    codice_cliente->setFocus();
    for (QLabel* t : totali)
        t->setText(QStringLiteral("0"));
    Compatta->setDown(false);
    Ripara->setDown(false);
    // Both operations close the database, so they are offered only until a mode is chosen.
    Compatta->setEnabled(false);
    Ripara->setEnabled(false);
}

// In loading mode the movements cover the whole current balance, not the change made to it: a
// balance corrected from 10 to 12 is posted as 12. The user is therefore asked whenever focus
// leaves the loading button or the box while it is ticked, and any answer but Yes unticks it.
void gestvuo::confermaMovimenti()
{
    if (TipoGestione != QLatin1String("C") || ResoSuSaldo->checkState() != Qt::Checked)
        return;
    if (!domanda(QStringLiteral("La procedura genererà i movimenti di magazzino su [Vastro2000] per tutti i saldi "
                                "riportati sulla colonna <Saldo Attuale>, indipendentemente dal valore che questa "
                                "aveva prima della variazione.\r\nConfermi?"),
                 QStringLiteral("Generazione Movimenti Sado Vuoti")))
        ResoSuSaldo->setChecked(false);
}

// Prepares the field for typing: "000123" becomes "123", and uscitaCliente pads it again. It also
// clears the previous customer's data, so each return to this field starts from an empty position.
void gestvuo::entrataCliente()
{
    colore(codice_cliente, kColoreFuoco);
    pannello->setCaption(QStringLiteral("Codice del Cliente da trattare . <F4>=Lista clienti"));
    if (!codice_cliente->text().trimmed().isEmpty())
        codice_cliente->setText(numero(vb::Val(codice_cliente->text())));
    mostra_vuoti();
}

// Opens the customer list and copies the chosen row into the fields. A number already typed is
// searched as a code, padded to six digits; anything else is searched as text. The callers put the
// focus back on the field when the result is below 1.
int gestvuo::CercaConF4()
{
    int16_t modo = host::RicercaPerTesto;
    if (vb::Val(codice_cliente->text()) != 0) {
        codice_cliente->setText(vb::Format(vb::Val(codice_cliente->text()), u"000000"));
        modo = host::RicercaPerCodice;
    } else {
        codice_cliente->setText(codice_cliente->text().trimmed());
    }
    // The search writes the chosen row into this buffer, so it must have the full row length
    // beforehand. The code is read from the first 6 characters and the name from the tenth on.
    QByteArray buffer(host::LunghezzaRigaRicerca, ' ');
    const int esito = host::VBHelpF4(this, codice_cliente, 0, modo, 6, buffer);
    if (esito == 1) {
        const QString riga = cp1252::decode(buffer);
        codice_cliente->setText(riga.left(6));
        ragione_sociale->setText(riga.mid(9).trimmed());
        InviaTab();
    }
    return esito;
}

// Checks the code as focus leaves the field and loads the customer if it exists. An unknown code
// gets a message and the focus back, and the data box stays disabled.
void gestvuo::uscitaCliente()
{
    colore(codice_cliente, kBottone);
    pannello->setCaption(QString());
    // An empty field may be left freely, so that the user can change mode or close the window. A
    // disabled field belongs to a customer already accepted and must not be checked again.
    if (chiusura_ || codice_cliente->text().isEmpty() || !codice_cliente->isEnabled())
        return;
    // Val gives 0 for text that does not start with a number, so a typed name opens the list
    // searched by that text.
    if (vb::Val(codice_cliente->text()) == 0) {
        if (CercaConF4() < 1)
            rimettiFuoco(codice_cliente);
        return;
    }
    codice_cliente->setText(vb::Format(vb::Val(codice_cliente->text()), u"000000"));
    rec::Record cliente(rec::RecClifor::type);
    cliente.set(rec::RecClifor::TipoClFo, QStringLiteral("C"));
    cliente.set(rec::RecClifor::CodClienteAna, codice_cliente->text());
    if (host::LetturaEqRec32(HandleSessione, file::CLIFOR, 1, cliente.image(), 2) <= 0) {
        // The current record is released on both outcomes, here and for ANAGRA below; otherwise a
        // lock could stay with this session while the user reads a message or edits.
        host::UnlockCurrRec(HandleSessione, file::CLIFOR);
        avviso(QStringLiteral("Codice non esistente"), QStringLiteral("Clienti"));
        rimettiFuoco(codice_cliente);
        return;
    }
    host::UnlockCurrRec(HandleSessione, file::CLIFOR);
    rec::Record anagrafica(rec::RecAnagra::type);
    anagrafica.set(rec::RecAnagra::CodClienteAna, codice_cliente->text());
    // A customer without a registry record is still accepted, only with a blank name; existence is
    // decided by CLIFOR alone.
    if (host::LetturaEqRec32(HandleSessione, file::ANAGRA, 1, anagrafica.image(), 2) > 0)
        ragione_sociale->setText(anagrafica.get(rec::RecAnagra::RagioneSociale).trimmed());
    else
        ragione_sociale->clear();
    host::UnlockCurrRec(HandleSessione, file::ANAGRA);
    f_dati->setEnabled(true);
    // The disabled code field together with clienteCaricato_ is what conferma_Click takes as a
    // customer being loaded, so both change before the load.
    codice_cliente->setEnabled(false);
    clienteCaricato_ = true;
    prepara_dati();
}

// Shows the table of empties without a customer: codes and prices, with the quantities blank. It
// also resets posizione, so nothing of the previous customer can reach a later save. The value
// totals and the premium fields are not touched; conferma_Click resets those.
void gestvuo::mostra_vuoti()
{
    barra->setValue(0);
    data_ultimo_reso->setText(QString());
    rifbolle1->clear();
    rifbolle2->clear();
    Cod_Contratto->clear();
    addebito_cauz->setChecked(false);
    posizione = Posizione{};
    if (!dbVuoti)
        return;
    try {
        posizione.righe = LeggiTabVuoti(*dbVuoti, &posizione.larghezzaCodice);
    } catch (const db::DbError&) {
        return;
    }
    // resiCaricati runs parallel to righe, with one entry per empty; without a customer there are
    // no earlier returns to add to.
    for (int r = 0; r < posizione.righe.size(); ++r)
        posizione.resiCaricati.append(0);
    righeVisibili(int(posizione.righe.size()));
    for (int r = 0; r < kRighe; ++r) {
        const bool c = r < posizione.righe.size();
        testoDi(griglia[cDescr][r], c ? posizione.righe[r].descr : QString());
        testoDi(griglia[cPzcauz][r], c ? servizivuoti::FormattaNumero(posizione.righe[r].pzcauz) : QString());
        testoDi(griglia[cPzvend][r], c ? servizivuoti::FormattaNumero(posizione.righe[r].pzvend) : QString());
        for (int k : {cPrec, cUltreso, cReso, cTotale, cTotresi})
            testoDi(griglia[k][r], QString());
    }
}

// Fits the grid and the bar to n rows. With 12 empties the bar runs from 0 to 4, and at 4 the
// slots show rows 4 to 11. With 5 empties the last three slots are hidden and the bar is disabled.
void gestvuo::righeVisibili(int n)
{
    for (int r = 0; r < kRighe; ++r)
        for (int c = 0; c < 8; ++c)
            griglia[c][r]->setVisible(r < n);
    barra->setMinimum(0);
    barra->setEnabled(n > kRighe);
    barra->setMaximum(std::max(0, n - kRighe));
}

// Loads the stored position of the customer in the code field and fills every control from it. It
// also serves to discard edits, for ripristina_Click and after a save refused because the stored
// position had changed.
void gestvuo::prepara_dati()
{
    DatiModificati = false;
    conferma->setEnabled(true);
    statoRipristina(false);
    try {
        posizione = CaricaPosizione(*dbVuoti, codice_cliente->text(), QDate::currentDate().toString(u"dd/MM/yyyy"));
    } catch (const db::DbError& e) {
        avviso(QStringLiteral("Impossibile leggere la situazione vuoti del cliente.\r\n") + e.description(), kCaption);
        return;
    }
    const TestataPosizione& t = posizione.testata;
    data_ultimo_reso->setText(t.dataUltimoReso);
    rifbolle1->setText(t.rifbolle1);
    rifbolle2->setText(t.rifbolle2);
    addebito_cauz->setChecked(t.addebitoCauzioni);
    Cod_Contratto->setText(t.contratto);
    Att_Premi->setChecked(t.gestionePremi);
    St_Premi->setChecked(t.stampaPremi);
    Vl_Premi->setText(t.importoPremi);
    // Runs after the boxes are set, because it enables the amount and print fields from the state
    // of Att_Premi, and clears St_Premi when premiums are off.
    Attiva_Gestione_Premi();
    righeVisibili(int(posizione.righe.size()));
    // The bar signals only when its value changes, so at 0 already it would redraw nothing;
    // mostra_lista is therefore called as well.
    barra->setValue(0);
    mostra_lista();
    mostra_valori();
    // Loading edits the current balance, the returns and their running total; returns mode edits
    // only the last return. Must follow the mode, since scegliModo leaves the columns as they are.
    const bool c = TipoGestione == QLatin1String("C");
    abilitaColonna(cPrec, c);
    abilitaColonna(cUltreso, !c);
    abilitaColonna(cReso, c);
    abilitaColonna(cTotresi, c);
}

// Redraws the eight slots from posizione.righe starting at the bar's value, and blanks slots past
// the last row. It only reads the rows, so it can be called at any time once a pending edit is
// stored.
void gestvuo::mostra_lista()
{
    const int n = int(posizione.righe.size());
    for (int r = 0; r < kRighe; ++r) {
        const int k = barra->value() + r;
        if (k > n - 1) {
            for (int c = 0; c < 8; ++c)
                testoDi(griglia[c][r], QString());
            continue;
        }
        const RigaVuoto& v = posizione.righe[k];
        testoDi(griglia[cDescr][r], v.descr);
        testoDi(griglia[cPzcauz][r], servizivuoti::FormattaNumero(v.pzcauz));
        testoDi(griglia[cPzvend][r], servizivuoti::FormattaNumero(v.pzvend));
        testoDi(griglia[cPrec][r], servizivuoti::fn(v.prec));
        testoDi(griglia[cUltreso][r], servizivuoti::fn(v.ultreso));
        testoDi(griglia[cReso][r], servizivuoti::fn(v.reso));
        testoDi(griglia[cTotale][r], servizivuoti::fn(v.totale));
        testoDi(griglia[cTotresi][r], servizivuoti::fn(v.totresi));
    }
}

// The totals cover all rows of the position, not just the visible ones.
void gestvuo::mostra_valori()
{
    const auto testi = TestiValoriPosizione(posizione.righe);
    for (int i = 0; i < 8; ++i)
        totali[i]->setText(testi[i]);
}

void gestvuo::abilitaColonna(int colonna, bool ab)
{
    for (int r = 0; r < kRighe; ++r) {
        griglia[colonna][r]->setEnabled(ab);
        colore(griglia[colonna][r], ab ? kColoreNormale : kBottone);
    }
}

// Stores the cell's text in the row behind it and refreshes the cells that depend on it. It must
// run before the bar moves, because the row is worked out from the bar: with the bar at 3, slot 2
// is row 5.
void gestvuo::aggiorna(int colonna, int riga)
{
    const int k = barra->value() + riga;
    if (k >= posizione.righe.size())
        return;
    QLineEdit* c = cella(colonna, riga);
    const Colonna col = colonna == cPrec ? Colonna::Prec
                        : colonna == cReso ? Colonna::Reso
                        : colonna == cUltreso ? Colonna::Ultreso
                                              : Colonna::Totresi;
    // A text that is no whole number the grid can show is refused and the cell keeps what it held.
    const auto valore = ValoreCella(c->text());
    RigaVuoto& v = posizione.righe[k];
    if (!valore) {
        ui::beep();
        const int32_t attuale = col == Colonna::Prec ? v.prec
                                : col == Colonna::Reso ? v.reso
                                : col == Colonna::Ultreso ? v.ultreso
                                                          : v.totresi;
        c->setText(servizivuoti::fn(attuale));
        return;
    }
    // The returns as loaded are passed rather than the row's current ones. With 10 loaded, typing
    // 3 gives 13, and correcting that to 5 gives 15, not 18.
    AggiornaRiga(v, col, *valore, posizione.resiCaricati.value(k));
    c->setText(servizivuoti::fn(*valore));
    if (col == Colonna::Ultreso)
        cella(cReso, riga)->setText(servizivuoti::fn(v.reso));
    // The running total of returns has no part in the new balance, so an edit there leaves that
    // cell alone.
    if (col != Colonna::Totresi)
        testoDi(griglia[cTotale][riga], QString::number(v.totale));
}

void gestvuo::modificato()
{
    DatiModificati = true;
    statoRipristina(true);
}

// Keeps the button's picture in step with its state; use this rather than enabling ripristina
// directly.
void gestvuo::statoRipristina(bool attivo)
{
    ripristina->setEnabled(attivo);
    servizivuoti::FiguraPulsante(ripristina, attivo ? QStringLiteral("ripr_en.bmp") : QStringLiteral("ripr_dis.bmp"));
}

// Takes the contract code from the first 15 characters of the chosen row, the same length the
// field allows. As in CercaConF4, a result below 1 makes the caller give the focus back.
int gestvuo::CercaContrattoConF4()
{
    QByteArray buffer(host::LunghezzaRigaRicerca, ' ');
    const int esito = host::VBHelpF4(this, Cod_Contratto, 0, host::RicercaPerCodice, host::RicercaContratti, buffer);
    if (esito == 1) {
        Cod_Contratto->setText(cp1252::decode(buffer.left(15)));
        InviaTab();
    }
    return esito;
}

// Switching premiums off also clears the print box, so a save cannot store printing without
// premiums. The amount keeps its text, only greyed, and is still saved.
void gestvuo::Attiva_Gestione_Premi()
{
    const bool attivi = Att_Premi->isChecked();
    if (!attivi)
        St_Premi->setChecked(false);
    Vl_Premi->setEnabled(attivi);
    St_Premi->setEnabled(attivi);
    colore(Vl_Premi, attivi ? kColoreNormale : kBottone);
}

// Handles focus and keys for all filtered controls. Returning true swallows the event; false lets
// the control handle it as usual afterwards. Fields with rules of their own come first, and the
// line edits left over share the colouring at the end.
bool gestvuo::eventFilter(QObject* oggetto, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(oggetto);
    const auto tipo = evento->type();
    if (w == codice_cliente) {
        if (tipo == QEvent::FocusIn)
            entrataCliente();
        else if (tipo == QEvent::FocusOut)
            uscitaCliente();
        else if (tipo == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F4) {
            if (CercaConF4() < 1)
                rimettiFuoco(codice_cliente);
            return true;
        }
        return false;
    }
    if (w == Cod_Contratto) {
        if (tipo == QEvent::FocusIn)
            pannello->setCaption(QStringLiteral("Codice del Contratto da associare al cliente per i prezzi delle "
                                                "cauzioni Vuoti. <F4>=Lista Contratti"));
        if (tipo == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F4) {
            if (CercaContrattoConF4() < 1)
                rimettiFuoco(Cod_Contratto);
            return true;
        }
    }
    // Focus leaves this button as scegliModo moves it to the customer field, so the question about
    // movements comes right after the mode is chosen.
    if (w == caricamento && tipo == QEvent::FocusOut) {
        confermaMovimenti();
        return false;
    }
    if (w == resovuoti && tipo == QEvent::FocusOut) {
        pannello->setCaption(QString());
        return false;
    }
    if (w == ResoSuSaldo && tipo == QEvent::FocusOut) {
        confermaMovimenti();
        return false;
    }
    for (int c : {cPrec, cUltreso, cReso, cTotresi})
        for (int r = 0; r < kRighe; ++r) {
            if (w != griglia[c][r])
                continue;
            QLineEdit* e = cella(c, r);
            if (tipo == QEvent::FocusIn) {
                colore(e, kColoreFuoco);
                // A zero is shown as an empty cell to type into. Leaving it untouched is harmless,
                // as ValoreCella reads empty text as 0.
                e->setText(vb::Val(e->text()) == 0 ? QString() : e->text().trimmed());
                if (c == cPrec || c == cUltreso)
                    pannello->setCaption(QString());
            } else if (tipo == QEvent::FocusOut) {
                colore(e, kColoreNormale);
                if (c == cPrec)
                    pannello->setCaption(QString());
                // The cell is stored before the totals are worked out, because mostra_valori reads
                // posizione and not the cells.
                aggiorna(c, r);
                mostra_valori();
            } else if (tipo == QEvent::KeyPress) {
                auto* k = static_cast<QKeyEvent*>(evento);
                if (k->key() == Qt::Key_Up) {
                    if (r > 0)
                        cella(c, r - 1)->setFocus();
                    else if (barra->value() > 0) {
                        // At the top slot the rows move under a cell that keeps its focus. No
                        // FocusOut comes to store the typed number, so it is stored here before
                        // the redraw overwrites it.
                        aggiorna(c, r);
                        barra->setValue(barra->value() - 1);
                    }
                    return true;
                }
                if (k->key() == Qt::Key_Down) {
                    if (r < kRighe - 1) {
                        // With fewer than eight empties the slots below the last row are hidden,
                        // and the focus must not go there.
                        if (cella(c, r + 1)->isVisible())
                            cella(c, r + 1)->setFocus();
                    } else if (barra->value() + 7 < posizione.righe.size() - 1) {
                        aggiorna(c, r);
                        barra->setValue(barra->value() + 1);
                    }
                    return true;
                }
                // Only printable characters go through the number filter, so Backspace and the
                // like reach the field unhindered. A result of 0 means the character is refused.
                if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
                    modificato();
                    const int codice = servizivuoti::FiltroTastiIntero(*e, k->text().at(0).unicode());
                    if (codice == 0)
                        return true;
                }
            }
            // Ends the handling of a grid cell, so the shared colouring and key rules below do not
            // act on it a second time.
            return false;
        }
    if (tipo == QEvent::FocusIn && qobject_cast<QLineEdit*>(w) && w->parent() != f_codice) {
        colore(w, kColoreFuoco);
        if (w == Vl_Premi)
            Vl_Premi->selectAll();
        // The exit button stays off from the moment the date is entered until invio_conferma
        // accepts a valid date.
        if (w == data_ultimo_reso)
            CmdExit->setEnabled(false);
    } else if (tipo == QEvent::FocusOut && qobject_cast<QLineEdit*>(w) && w->parent() != f_codice) {
        colore(w, kColoreNormale);
        if (w == data_ultimo_reso) {
            const QString t = data_ultimo_reso->text().trimmed();
            // A year typed with two digits belongs to this century.
            if (t.size() == 8 && t != QLatin1String("/  /"))
                data_ultimo_reso->setText(t.left(6) + QStringLiteral("20") + t.right(2));
        }
    } else if (tipo == QEvent::KeyPress && qobject_cast<QLineEdit*>(w)) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (w == Vl_Premi && !k->text().isEmpty() && k->text().at(0).isPrint()) {
            const QChar ch = k->text().at(0);
            // The amount takes digits, a comma and a plus sign; any other printable character is
            // swallowed. Editing keys such as Backspace are not printable and pass.
            if (!(ch.isDigit() || ch == u',' || ch == u'+'))
                return true;
        } else if (w != Vl_Premi && !k->text().isEmpty()) {
            modificato();
        }
    }
    return false;
}

// Saves the loaded customer and then clears what mostra_vuoti does not: the value totals and the
// premium fields.
void gestvuo::conferma_Click()
{
    if (!codice_cliente->isEnabled() && clienteCaricato_)
        invio_conferma();
    // invio_conferma clears this flag only when it is done with the customer. Still set, it also
    // means that the save wrote nothing, and what is on screen must stay for another try.
    if (clienteCaricato_)
        return;  // the date was refused: the customer stays as typed
    for (QLabel* t : totali)
        t->setText(QStringLiteral("0"));
    Att_Premi->setChecked(false);
    St_Premi->setChecked(false);
    Vl_Premi->setText(QStringLiteral("0"));
    Attiva_Gestione_Premi();
}

// Checks the date, asks whether to save, saves and goes back to the choice of customer. Both a bad
// date and a save that wrote nothing leave the customer loaded.
void gestvuo::invio_conferma()
{
    posizione.testata.dataUltimoReso = data_ultimo_reso->text();
    if (!ControllaData(data_ultimo_reso->text())) {
        avviso(QStringLiteral("Data ultimo reso errata"), QStringLiteral("Gestione Vuoti"));
        rimettiFuoco(data_ultimo_reso);
        return;
    }
    CmdExit->setEnabled(true);
    bool salva = true;
    // Only a customer who already has a stored row is asked about; a first position is saved
    // straight away. Answering No drops the edits and frees the customer field.
    if (posizione.presente)
        salva = domanda(QStringLiteral("I dati sono stati modificati.\r\nVuoi salvare?"), QStringLiteral("Gestione Vuoti"));
    if (salva && !aggiorna_db_vuoti())
        return;  // nothing written: the customer stays loaded
    tornaAllaScelta();
}

// Copies the header controls into posizione and saves it. The rows need no copying, since aggiorna
// stored each cell as it lost focus. Returns true only when the position reached the database.
bool gestvuo::aggiorna_db_vuoti()
{
    TestataPosizione& t = posizione.testata;
    t.dataUltimoReso = data_ultimo_reso->text();
    t.rifbolle1 = rifbolle1->text();
    t.rifbolle2 = rifbolle2->text();
    t.contratto = Cod_Contratto->text();
    t.addebitoCauzioni = addebito_cauz->isChecked();
    t.gestionePremi = Att_Premi->isChecked();
    t.stampaPremi = St_Premi->isChecked();
    t.importoPremi = Vl_Premi->text();
    // A repair another program made since this one opened the database: its lost records would be
    // taken for zero.
    if (!RegistrazioneConsentita(PercorsoVuoti, QStringLiteral("La Situazione Vuoti del cliente ") +
                                                                   posizione.codcli +
                                                                   QStringLiteral(" NON è stata aggiornata")))
        return false;
    const EsitoSalvataggio esito =
        SalvaPosizione(*dbVuoti, posizione, TipoGestione, ResoSuSaldo->checkState() == Qt::Checked, HandleSessione,
                       opzioniResi, numeroSenzaSerie);
    if (!esito.scritto)
        ui::beep();
    // A save that wrote nothing is a refusal: a warning, whatever the cause.
    for (const QString& m : esito.messaggi)
        avviso(m, esito.scritto ? QString() : kCaption, esito.scritto ? ui::Icon::None : ui::Icon::Exclamation);
    // The stored position changed after it was loaded, so the current one is loaded in place of
    // the user's entries. This comes after the messages, so the user has read the reason before
    // the figures change.
    if (esito.superata)
        prepara_dati();
    // Told only when every movement was posted. The test for more than 0 keeps a save without
    // movements, where both counts are 0, from announcing any.
    if (esito.scritto && esito.tentati > 0 && esito.postati == esito.tentati)
        avviso(QStringLiteral("SONO STATI CREATI I MOVIMENTI DI MAGAZZINO SU [VASTRO 2000]"), QString(), ui::Icon::None);
    return esito.scritto;
}

// Frees the customer field for the next code in the same mode. It is enabled and emptied before it
// takes the focus, because entrataCliente then runs on it and resets posizione.
void gestvuo::tornaAllaScelta()
{
    clienteCaricato_ = false;
    f_codice->setEnabled(true);
    f_dati->setEnabled(false);
    codice_cliente->setEnabled(true);
    codice_cliente->clear();
    ragione_sociale->clear();
    codice_cliente->setFocus();
}

// Reads the position from the database again, so it returns to what is stored now, which may
// differ from what was first loaded if another program saved in between.
void gestvuo::ripristina_Click()
{
    if (domanda(QStringLiteral("Vuoi ripristinare?"), QStringLiteral("Gestione vuoti")))
        prepara_dati();
}

}  // namespace cellarix::velmempt
