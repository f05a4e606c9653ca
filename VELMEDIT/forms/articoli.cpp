// The article form: its controls and their layout, its start-up (which also installs the suite) and
// its shutdown. Browsing, the fields' states and events, and the checks and writes live in
// articoli_navigazione.cpp, articoli_campi.cpp and articoli_scrittura.cpp.
#include "VELMEDIT/forms/articoli.h"
#include "VELMEDIT/forms/articoli_comune.h"

#include "VELMEDIT/Articolo.h"
#include "VELMEDIT/Installazione.h"
#include "VELMEDIT/TabellaVuoti.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/helpers/CellarixHelp.h"
#include "shared/helpers/SceltaRiparazione.h"
#include "shared/host/Librerie.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"
#include "vuoti/DbVuoti.h"
#include "vuoti/Servizi.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QString>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <utility>

namespace cellarix::velmedit {

namespace {

using namespace articoli_comune;
using namespace rec::RecAngart;

// Program-wide values set by the start-up.
QString CartellaProgramma;
// Read once by Form_Load under the session handle; its first character decides
// GestioneVuotiAttiva.
QString ParametriPVN;

// Turns layout measures in twips into pixels, 15 to the pixel. The remainder is dropped toward
// zero: 7850 gives 523 and -165 gives -11. A height turned back with * 15 may therefore differ
// from the one asked for, 523 giving 7845.
constexpr int twip(int t)
{
    return t / 15;
}

// The style's blank page looks switched off even while the button works: a page with a green plus,
// greyed by Qt when the button is disabled.
QIcon iconaNuovo()
{
    QPixmap figura(20, 20);
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(Qt::white);
    // The half coordinates put the one-pixel outline on pixel centres, so that antialiasing does
    // not smear it over two rows.
    p.drawPolygon(QPolygonF{{3.5, 1.5}, {12.5, 1.5}, {16.5, 5.5}, {16.5, 18.5}, {3.5, 18.5}});
    p.drawPolyline(QPolygonF{{12.5, 1.5}, {12.5, 5.5}, {16.5, 5.5}});
    p.setPen(QPen(QColor(0, 150, 0), 3));
    p.drawLine(QPointF(10, 9), QPointF(10, 17));
    p.drawLine(QPointF(6, 13), QPointF(14, 13));
    return QIcon(figura);
}

}  // namespace

// Only builds the controls. No host file is open and no record read until Form_Load, which must
// return true before the form is of use.
articoli::articoli(QWidget* parent) : QWidget(parent), ArticoloCorrente(type)
{
    setObjectName(QStringLiteral("articoli"));
    setWindowTitle(kCaption);
    costruisci();
}

// Releases no host file: that is done by Form_Unload, reached through closeEvent. The controls go
// with their Qt parents.
articoli::~articoli() = default;

// The group is a child of cont, so it is clipped to the scrolled area and deleted with it. The y
// given here is provisional, since pos_campi sets the top of each group.
QGroupBox* articoli::cornice(const char* nome, const QString& titolo, int x, int y, int larghezza, int altezza)
{
    auto* c = new QGroupBox(titolo, cont);
    c->setObjectName(QString::fromLatin1(nome));
    c->setGeometry(x, y, larghezza, altezza);
    return c;
}

// Makes an entry field whose events pass through the form's event filter first, so a field created
// without this helper must install the filter itself. A lunghezza of 0 or less leaves the typing
// unlimited. The coordinates are relative to the group, so the field moves with it when the form
// scrolls.
QLineEdit* articoli::campo(QWidget* cornice, const char* nome, int lunghezza, int x, int y, int larghezza)
{
    auto* c = new QLineEdit(cornice);
    c->setObjectName(QString::fromLatin1(nome));
    if (lunghezza > 0)
        limitaDigitazione(c, lunghezza);
    c->setGeometry(x, y, larghezza, 22);
    c->installEventFilter(this);
    return c;
}

QLabel* articoli::etichetta(QWidget* cornice, const QString& testo, int x, int y)
{
    auto* l = new QLabel(testo, cornice);
    // Three pixels lower than the field of the same row, to bring the text level with that in the
    // 22-pixel box. No layout manages the label, hence the explicit adjustSize.
    l->move(x, y + 3);
    l->adjustSize();
    return l;
}

// A read-only box for text looked up from a code. Being a label it takes no focus, and so it has
// no place in the tab order.
QLabel* articoli::descrizione(QWidget* cornice, const char* nome, int x, int y, int larghezza)
{
    auto* l = new QLabel(cornice);
    l->setObjectName(QString::fromLatin1(nome));
    l->setGeometry(x, y, larghezza, 22);
    l->setFrameShape(QFrame::Box);
    // Without this the label would stay transparent and the grey set as Window colour would not be
    // painted.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    p.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    l->setPalette(p);
    return l;
}

// Builds everything once, from the constructor, but leaves part of the placing to others:
// pos_campi sets the tops of the seven groups, resizeEvent places the frame, the scroll bar, the
// panel and the buttons. The groups must all exist before pos_campi runs, as it moves them without
// a check, which is why that call comes last.
void articoli::costruisci()
{
    resize(twip(9045), twip(7850));
    cont = new QFrame(this);
    cont->setObjectName(QStringLiteral("cont"));
    // A child of the form and not of cont, so that it stays in place while the groups move.
    barra = new QScrollBar(Qt::Vertical, this);
    barra->setObjectName(QStringLiteral("barra"));
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));

    l_codart = cornice("l_codart", QString(), 8, 9, 290, 128);
    etichetta(l_codart, QStringLiteral("Codice articolo"), 8, 12);
    codice_articolo = campo(l_codart, "codice_articolo", 13, 110, 12, 140);
    codice_articolo->setProperty("Tag", QStringLiteral("codice_articolo"));
    // Nested in l_codart, so pos_campi need not know it: it moves with its parent.
    l_descrizione = new QGroupBox(QStringLiteral("Descrizione"), l_codart);
    l_descrizione->setObjectName(QStringLiteral("l_descrizione"));
    l_descrizione->setGeometry(4, 40, 282, 84);
    descr1 = campo(l_descrizione, "descr1", 30, 6, 22, 268);
    descr2 = campo(l_descrizione, "descr2", 30, 6, 52, 268);

    l_catvino = cornice("l_catvino", QString(), 305, 9, 275, 128);
    etichetta(l_catvino, QStringLiteral("Categoria vino"), 8, 12);
    codice_catvino = campo(l_catvino, "codice_catvino", 13, 110, 12, 140);
    Frame3 = new QGroupBox(QStringLiteral("Descrizione"), l_catvino);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setGeometry(4, 40, 266, 84);
    descr1_catvino = descrizione(Frame3, "descr1_catvino", 6, 22, 252);
    descr2_catvino = descrizione(Frame3, "descr2_catvino", 6, 52, 252);

    l_gruppo = cornice("l_gruppo", QString(), 8, 0, 572, 44);
    etichetta(l_gruppo, QStringLiteral("Gruppo merceologico"), 8, 12);
    gruppo = campo(l_gruppo, "gruppo", 2, 140, 12, 34);
    gruppo->setToolTip(QStringLiteral("<F4>=Lista dei gruppi merceologici"));
    descr_gruppo = descrizione(l_gruppo, "descr_gruppo", 178, 12, 150);
    sottogruppo = campo(l_gruppo, "sottogruppo", 3, 336, 12, 42);
    sottogruppo->setToolTip(QStringLiteral("<F4>=Lista dei gruppi merceologici"));
    descr_sottogruppo = descrizione(l_gruppo, "descr_sottogruppo", 382, 12, 182);

    l_um = cornice("l_um", QString(), 8, 0, 330, 44);
    etichetta(l_um, QStringLiteral("Unità di misura"), 8, 12);
    um_principale = campo(l_um, "um_principale", 2, 110, 12, 34);
    um_principale->setToolTip(QStringLiteral("Es. Bt=Bottiglie DM=Damigiana  LT=Litri Pz=Pezzi"));
    etichetta(l_um, QStringLiteral("="), 150, 12);
    moltiplicatore = campo(l_um, "moltiplicatore", 9, 162, 12, 90);
    moltiplicatore->setToolTip(QStringLiteral("F4 = lista formati ammessi"));
    um_secondaria = campo(l_um, "um_secondaria", 2, 258, 12, 34);
    um_secondaria->setToolTip(QStringLiteral("Normalmente = Lt (litri) "));

    l_civa = cornice("l_civa", QString(), 345, 0, 235, 44);
    etichetta(l_civa, QStringLiteral("Codice IVA"), 8, 12);
    codice_iva = campo(l_civa, "codice_iva", 3, 80, 12, 40);
    descr_codiva = descrizione(l_civa, "descr_codiva", 124, 12, 105);

    l_cod = cornice("l_cod", QString(), 8, 0, 572, 150);
    etichetta(l_cod, QStringLiteral("Contr.IVA vendite"), 8, 8);
    contriva_vend = campo(l_cod, "contriva_vend", 15, 130, 8, 130);
    descr_contriva_vend = descrizione(l_cod, "descr_contriva_vend", 264, 8, 300);
    Label7 = etichetta(l_cod, QStringLiteral("Codice vuoto"), 8, 34);
    Label7->setObjectName(QStringLiteral("Label7"));
    codice_vuoto = campo(l_cod, "codice_vuoto", 30, 130, 34, 130);
    // Built as an entry field, unlike the other descriptions, because it may be typed in when
    // campoLibero() holds; otherwise Form_Load closes it.
    descr_codice_vuoto = campo(l_cod, "descr_codice_vuoto", 30, 264, 34, 300);
    etichetta(l_cod, QStringLiteral("Codice contenitore"), 8, 60);
    codice_contenitore = campo(l_cod, "codice_contenitore", 30, 130, 60, 130);
    descr_codice_contenitore = descrizione(l_cod, "descr_codice_contenitore", 264, 60, 300);
    etichetta(l_cod, QStringLiteral("Unità x conf."), 8, 88);
    pezzi_per_conf = campo(l_cod, "pezzi_per_conf", 6, 90, 88, 50);
    etichetta(l_cod, QStringLiteral("Grad. Alc."), 150, 88);
    Grad_Alcolica = campo(l_cod, "Grad_Alcolica", 6, 215, 88, 50);
    etichetta(l_cod, QStringLiteral("Colore"), 272, 88);
    Colore = campo(l_cod, "Colore", 9, 318, 88, 80);
    etichetta(l_cod, QStringLiteral("Tipo Vino"), 404, 88);
    Tipo = campo(l_cod, "Tipo", 4, 466, 88, 40);
    etichetta(l_cod, QStringLiteral("Annata"), 8, 118);
    Annata = campo(l_cod, "Annata", 4, 60, 118, 44);
    etichetta(l_cod, QStringLiteral("Capacità"), 110, 118);
    Litri_Bt = campo(l_cod, "Litri_Bt", 6, 168, 118, 56);
    Litri_Bt->setToolTip(QStringLiteral("ai fini del calcolo del peso netto"));
    etichetta(l_cod, QStringLiteral("Peso Lordo"), 230, 118);
    Peso_lordo = campo(l_cod, "Peso_lordo", 6, 300, 118, 56);
    // Two lines each: one would not hold either caption in the room the row leaves.
    Articolo_Confezione = casellaAcapo(QStringLiteral(" Art.  Confezione  "), l_cod);
    Articolo_Confezione->setObjectName(QStringLiteral("Articolo_Confezione"));
    Articolo_Confezione->setGeometry(362, 112, 100, 34);
    // The check boxes are not made by campo, so the form's event filter is installed by hand.
    Articolo_Confezione->installEventFilter(this);
    Contr_Su_Cont = casellaAcapo(QStringLiteral(" Con. Iva su conf.  "), l_cod);
    Contr_Su_Cont->setObjectName(QStringLiteral("Contr_Su_Cont"));
    Contr_Su_Cont->setGeometry(462, 112, 108, 34);
    Contr_Su_Cont->installEventFilter(this);

    l_cric = cornice("l_cric", QString(), 8, 0, 572, 44);
    etichetta(l_cric, QStringLiteral("Contropartita ricavo"), 8, 12);
    contrpart_ric = campo(l_cric, "contrpart_ric", 7, 140, 12, 80);
    descr_contrpart_ric = descrizione(l_cric, "descr_contrpart_ric", 224, 12, 340);

    // The buttons belong to the form and so do not scroll. They get a fixed size here and their
    // position in resizeEvent; the icon is a first choice that pulsante may replace with a picture
    // of the program folder.
    const auto bottone = [this](const char* nome, const QIcon& icona) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setIcon(icona);
        b->setFixedSize(36, 28);
        return b;
    };
    const auto figura = [this](QStyle::StandardPixmap icona) { return style()->standardIcon(icona); };
    nuovo = bottone("nuovo", iconaNuovo());
    nuovo->setToolTip(QStringLiteral("Nuovo"));
    elimina = bottone("elimina", figura(QStyle::SP_TrashIcon));
    elimina->setToolTip(QStringLiteral("Elimina"));
    ripristina = bottone("ripristina", figura(QStyle::SP_BrowserReload));
    ripristina->setToolTip(QStringLiteral("Ripristina"));
    ripristina->setProperty("Tag", QStringLiteral("ripristina"));
    precedente = bottone("precedente", figura(QStyle::SP_ArrowLeft));
    precedente->setToolTip(QStringLiteral("Precedente"));
    successivo = bottone("successivo", figura(QStyle::SP_ArrowRight));
    successivo->setToolTip(QStringLiteral("Successivo"));
    Help = new QPushButton(QStringLiteral("Help"), this);
    Help->setObjectName(QStringLiteral("Help"));
    AggiornaTabVuo = new QPushButton(QStringLiteral("Agg.Tab.Vuoti"), this);
    AggiornaTabVuo->setObjectName(QStringLiteral("AggiornaTabVuo"));
    AggiornaTabVuo->setToolTip(QStringLiteral(
        "Aggiorna la tabella vuoti ricercando in archivio tutti gli articoli appartenenti al gruppo TB VUO"));
    for (QPushButton* b : {nuovo, elimina, ripristina, precedente, successivo})
        b->installEventFilter(this);

    // Kept hidden; Form_Load fills it with the capacities of the "TV"/"FRM" articles.
    lista_frm = new QListWidget(this);
    lista_frm->setObjectName(QStringLiteral("lista_frm"));
    lista_frm->hide();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A comma standing alone is no number, so each tick empties the field when that is all it
    // holds; a comma with digits around it is left.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (moltiplicatore->text() == QLatin1String(","))
            moltiplicatore->clear();
    });

    // The tab order of the fields, top to bottom.
    const QList<QWidget*> ordine{codice_articolo, descr1, descr2, codice_catvino, gruppo, sottogruppo, um_principale,
                                 moltiplicatore, um_secondaria, codice_iva, contriva_vend, codice_vuoto,
                                 descr_codice_vuoto, codice_contenitore, pezzi_per_conf, Grad_Alcolica, Colore, Tipo,
                                 Annata, Litri_Bt, Peso_lordo, Articolo_Confezione, Contr_Su_Cont, contrpart_ric,
                                 nuovo, elimina, ripristina, precedente, successivo};
    // Chains each control to the one before it. setTabOrder needs both to exist already, so a new
    // field must be created above and also entered in the list.
    for (qsizetype i = 1; i < ordine.size(); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);

    connect(nuovo, &QPushButton::clicked, this, [this] { nuovo_Click(); });
    connect(elimina, &QPushButton::clicked, this, [this] { elimina_Click(); });
    connect(ripristina, &QPushButton::clicked, this, [this] { ripristina_Click(); });
    connect(precedente, &QPushButton::clicked, this, [this] { precedente_Click(); });
    connect(successivo, &QPushButton::clicked, this, [this] { successivo_Click(); });
    connect(Help, &QPushButton::clicked, this, [] { CellarixHelp(); });
    connect(AggiornaTabVuo, &QPushButton::clicked, this, [this] { AggiornaTabVuo_Click(); });
    // Each step of the bar moves the groups by 300 twips, 20 pixels: value 1 gives 135 - 300 =
    // -165, so the first group goes from 9 to -11. ScorrimentoInCorso is raised before the move
    // and the focus change, so that code reacting to them can tell a scroll from the user's own
    // action.
    connect(barra, &QScrollBar::valueChanged, this, [this](int valore) {
        ScorrimentoInCorso = true;
        pos_campi(135 - 300 * valore);
        if (UltimoControllo)
            UltimoControllo->setFocus(Qt::OtherFocusReason);
    });
    for (QCheckBox* c : {Articolo_Confezione, Contr_Su_Cont})
        connect(c, &QCheckBox::stateChanged, this, [this, c](int stato) {
            // The state is turned into 0, 1 or 2 to be compared with the remembered value. When
            // code sets a box to a value it has already remembered, the two agree and the article
            // is not marked as modified.
            const int valore = stato == Qt::Checked ? 1 : stato == Qt::PartiallyChecked ? 2 : 0;
            if (valore != (c == Articolo_Confezione ? ricordaConfezione_ : ricordaContrSuCont_))
                marcaModificato();
        });
    pos_campi(135);
}

// Places the groups from the top of the first, alto, in twips; their x is kept. With alto 135 the
// tops are 9, 141, 189, 237 and 389 pixels, each a few pixels below the end of the row above. A
// group that grows taller needs the offsets of all the rows under it changed, and the 6750 in
// resizeEvent as well.
void articoli::pos_campi(int alto)
{
    const auto top = [](QWidget* w, int t) { w->move(w->x(), twip(t)); };
    top(l_codart, alto);
    top(l_catvino, alto);
    top(l_gruppo, alto + 1980);
    top(l_um, alto + 2700);
    top(l_civa, alto + 2700);
    top(l_cod, alto + 3420);
    top(l_cric, alto + 5700);
}

// Works in twips measured back from the pixel height. 1200 twips, 80 pixels, are kept under the
// frame for the buttons and the status panel, and the max with 0 keeps a very low window from
// giving negative sizes.
void articoli::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    const int h = height() * 15;
    const int hCont = std::max(0, h - 1200);
    cont->setGeometry(0, 0, twip(8700), twip(hCont));
    barra->setGeometry(twip(8745), 0, 17, twip(std::max(0, h - 1275)));
    pannello->setGeometry(4, twip(std::max(0, h - 705)), width() - 8, 22);
    int x = 8;
    const int y = twip(std::max(0, h - 1170));
    for (QPushButton* b : {nuovo, elimina, ripristina, precedente, successivo}) {
        // Buttons 36 wide at a step of 40 leave x at 208 after the fifth, so Help starts at 228
        // and AggiornaTabVuo at 308.
        b->move(x, y);
        x += 40;
    }
    Help->setGeometry(x + 20, y, 70, 28);
    AggiornaTabVuo->setGeometry(x + 100, y, 110, 28);
    // The steps needed to bring the lowest group into view. A form of 384 pixels has h 5760 and
    // hCont 4560: (6750 - 4560) / 250 - 1 = 7.76, rounded to 8. At 523 pixels the result is
    // negative and the maximum is 0.
    barra->setMaximum(std::max(0, int(std::nearbyint((6750.0 - hCont) / 250.0 - 1))));
    // Back to the top after a resize, which moves the groups through valueChanged if the bar stood
    // elsewhere.
    barra->setValue(0);
    barra->setEnabled(h < 7410);
}

// Scrolls until the position p, in twips from the top of the fields, is in view. With a frame of
// 4560 twips and the bar at 0, p 5700 lies beyond -250 + 4560, and the bar goes up to 6, where
// 1250 + 4560 = 5810 covers it. From 6, p 1000 brings it down to 2, where 500 is no longer less
// than 500. The limits of the bar end both loops when p cannot be reached.
void articoli::posiziona(int p)
{
    int v = barra->value();
    const int h = cont->height() * 15;
    if ((v * 250 - 250) + h < p) {
        while ((v * 250 - 250) + h < p && v < barra->maximum())
            barra->setValue(++v);
    } else {
        while (p - 500 < v * 250 && v > barra->minimum())
            barra->setValue(--v);
    }
}

// Enables or disables a button and changes its picture to match. Calling setEnabled directly would
// leave the old picture. The object name is the key, so a button renamed in costruisci must be
// renamed in the table too; one not listed changes state only.
void articoli::pulsante(QPushButton* p, bool attivo)
{
    p->setEnabled(attivo);
    static const QHash<QString, std::pair<const char*, const char*>> figure{
        {QStringLiteral("nuovo"), {"nuovo_en.bmp", "nuovo_di.bmp"}},
        {QStringLiteral("elimina"), {"elim_en.bmp", "elim_dis.bmp"}},
        {QStringLiteral("ripristina"), {"ripr_en.bmp", "ripr_dis.bmp"}},
        {QStringLiteral("precedente"), {"prec_en.bmp", "prec_dis.bmp"}},
        {QStringLiteral("successivo"), {"succ_en.bmp", "succ_dis.bmp"}},
    };
    // The pictures of the program folder when there are any; the style's own icons otherwise.
    const auto f = figure.value(p->objectName());
    if (f.first)
        servizivuoti::FiguraPulsante(p, QString::fromLatin1(attivo ? f.first : f.second));
}

// Called at a change to the article: besides raising the flag it makes the undo button available,
// so the two stay in step.
void articoli::marcaModificato()
{
    DatiModificati = true;
    pulsante(ripristina, true);
}

// ---- Start-up and shutdown ----

bool articoli::Form_Load()
{
    // The order matters from here on: the options are read before the menu entries that depend on
    // them, the libraries are started before a file is opened, and the database is examined last.
    // False means that the program cannot go on, and the user has then been told why.
    AggiornaTabVuotiInUscita = 0;
    CentraForm(this);
    CartellaWindows = DirWindows();
    CartellaProgramma = servizivuoti::PercorsoApp();
    QString illeggibile;
    servizivuoti::LeggiOpzioniCantina(illeggibile);
    // The menu entries and the empty's code are never set up on the default options.
    if (!illeggibile.isEmpty()) {
        avviso(illeggibile, kCaption, ui::Icon::Information);
        return false;
    }
    QString nonScritto;
    // False comes after RegistraVociMenu has given its own message, so none is added. Entries that
    // could not be written are only a warning and the start goes on.
    if (!RegistraVociMenu(CartellaWindows, CartellaProgramma, servizivuoti::OpzioniCantina.TipoDiInstallazione,
                          &nonScritto))
        return false;
    if (!nonScritto.isEmpty())
        avviso(nonScritto, kCaption);
    PercorsoVuoti = PercorsoDbVuoti();
    // PercorsoVuoti holds either the path or the text of a configuration error, so that same
    // string is shown as the message.
    if (isConfigError(PercorsoVuoti)) {
        avviso(PercorsoVuoti, kCaption, ui::Icon::Information);
        return false;
    }
    if (campoLibero()) {
        Label7->setText(QStringLiteral("Campo Libero"));
        // The label was sized for "Codice vuoto" and would otherwise keep that width for the new
        // text.
        Label7->adjustSize();
    } else {
        chiudi(descr_codice_vuoto);
    }
    // The window's handle identifies this session to the host: the files opened below are read and
    // closed under it, so it must stay the same until Form_Unload.
    HandleSessione = hWnd(this);
    if (InizializzaLibrerie(HandleSessione) == 0) {
        avviso(MessaggioAperturaFallita(QStringLiteral("Impossibile inizializzare le librerie di Vastro. Impossibile continuare.")),
               kCaption, ui::Icon::Critical);
        return false;
    }
    // ANGART stays open for the whole session; RiempiTabellaVuoti relies on that and opens only
    // the price lists itself.
    host::AperturaFile(HandleSessione, file::ANGART, 2);
    host::AperturaFile(HandleSessione, file::TABAZI, 0);
    host::AperturaFile(HandleSessione, file::TABCOM, 0);
    host::AperturaFile(HandleSessione, file::CAUCON, 0);
    // From here there is something to release: Form_Unload does nothing before this flag is set,
    // so the early returns above close no file and stop no library.
    caricato_ = true;
    int16_t colonna = 2;
    ParametriPVN = servizivuoti::LeggiParametriPVN(HandleSessione, colonna);
    // Only the first character counts: text beginning with "12" gives 1.
    GestioneVuotiAttiva = int(vb::Val(ParametriPVN.left(1)));
    if (servizivuoti::OpzioniCantina.AttivaGestioneVuoti == QLatin1String("SI") && GestioneVuotiAttiva == 0)
        GestioneVuotiAttiva = 1;
    else
        AggiornaTabVuo->setEnabled(false);
    if (GestioneVuotiAttiva == 1 || !servizivuoti::OpzioniCantina.TipoInputDiDefault.isEmpty())
        if (!RegistraDocaddon(CartellaWindows, CartellaProgramma, servizivuoti::OpzioniCantina.TipoInputDiDefault,
                              &nonScritto))
            avviso(nonScritto, kCaption);

    // Cleared first so that another load would not double the entries; the list then follows the
    // order in which ANGART is read.
    lista_frm->clear();
    rec::Record a(type);
    for (int16_t r = host::LetturaFirstRec32(HandleSessione, file::ANGART, 1, a.image()); r > 0;
         r = host::LetturaNextRec32(HandleSessione, file::ANGART, a.image(), 1))
        if (a.get(GruppoMerc) == QLatin1String("TV") && a.get(SottogruppoMerc) == QLatin1String("FRM"))
            lista_frm->addItem(testoSingolo(a.get(Capacita)));

    // With FormAttivato false, the next activation of the window makes event() call prepara_nuovo.
    FormAttivato = RicercaInCorso = SaltaControlli = ScorrimentoInCorso = false;
    const QScreen* schermo = screen() ? screen() : QGuiApplication::primaryScreen();
    // On a screen of exactly 640 by 480 the form is cut to 384 pixels and its fields are reached
    // with the bar. On others it is 523 pixels high, all the groups fit, and the bar is switched
    // off.
    if (schermo && schermo->geometry().width() == 640 && schermo->geometry().height() == 480) {
        resize(width(), twip(5760));
        barra->setMinimum(0);
    } else {
        resize(width(), twip(7850));
        barra->setEnabled(false);
    }

    // The empties database is made once per company; a file that is not a whole database is never
    // taken for one, and never overwritten unless it holds nothing at all.
    servizivuoti::EsameDb esame = servizivuoti::EsaminaDbVuoti(PercorsoVuoti);
    // Taken from the examination's error number, to tell a damaged file from one that is merely
    // held. A failed VerificaDbVuoti sets it outright, because its error may be one that
    // DannoDbVuoti does not list.
    bool danno = DannoDbVuoti(esame.errore);
    // What the tables hold (fields, indexes, values) is told now, as the other programs on the
    // database tell it, not first at a refill.
    if (esame.stato == servizivuoti::StatoDb::Buono && !VerificaDbVuoti(PercorsoVuoti, esame))
        danno = true;
    // The article editor stores no position, but it refills the table of empties: it is told, and may
    // answer, as every program on the file.
    if (esame.stato == servizivuoti::StatoDb::Buono && !danno)
        SceltaDopoRiparazione(PercorsoVuoti,
                              QStringLiteral("il programma prosegue, e non aggiorna la Tabella Vuoti"),
                              servizivuoti::TerminiVuoti(PercorsoVuoti, HandleSessione));
    if (esame.stato == servizivuoti::StatoDb::Mancante || esame.stato == servizivuoti::StatoDb::Vuoto) {
        try {
            // An empty file is removed so that CreaDbVuoti starts from a free path. An error in
            // creating the database is told, but does not stop the editor.
            if (esame.stato == servizivuoti::StatoDb::Vuoto)
                QFile::remove(win::resolvePath(PercorsoVuoti));
            servizivuoti::CreaDbVuoti(PercorsoVuoti);
        } catch (const db::DbError& e) {
            avviso(QStringLiteral("Impossibile creare l'archivio dei vuoti ") + win::displayPath(PercorsoVuoti) + QStringLiteral(".\r\n") +
                       e.description() + QStringLiteral(" (errore ") + QString::number(e.number()) + QStringLiteral(")."),
                   kCaption);
        }
    } else if (esame.stato == servizivuoti::StatoDb::Danneggiato) {
        // A file held or refused by the system is not a damaged one.
        dannoDetto_ = danno;
        avviso(QStringLiteral("L'archivio dei vuoti ") + win::displayPath(PercorsoVuoti) +
                   (dannoDetto_ ? QStringLiteral(" è danneggiato o incompleto e non è stato modificato.\r\n")
                                : QStringLiteral(" non può essere aperto e non è stato modificato.\r\n")) +
                   esame.motivo + QStringLiteral(" (errore ") + QString::number(esame.errore) + QStringLiteral(")") +
                   (dannoDetto_ ? QStringLiteral(".\r\n") +
                                      servizivuoti::ComeProseguire(db::DbError(esame.errore, esame.motivo))
                                : QStringLiteral(".")),
               kCaption);
    }
    // Reached even when the empties database is missing or damaged: articles can be edited without
    // it.
    return true;
}

bool articoli::event(QEvent* evento)
{
    // The first activation after a load prepares a new article; later ones, such as a return from
    // another window, leave the entry in progress alone. The flag is set before the call, so an
    // activation arising inside prepara_nuovo does not start it again.
    if (evento->type() == QEvent::WindowActivate && caricato_ && !FormAttivato) {
        FormAttivato = true;
        prepara_nuovo();
    }
    return QWidget::event(evento);
}

// Shutdown runs before the base class handles the event, while the window and its handle still
// exist.
void articoli::closeEvent(QCloseEvent* evento)
{
    Form_Unload();
    QWidget::closeEvent(evento);
}

void articoli::Form_Unload()
{
    // Nothing to do if the load never got as far as opening the files, or if they have been closed
    // already, so a second close event is harmless.
    if (chiuso_ || !caricato_)
        return;
    chiuso_ = true;
    // The refill requested during the session comes before the closing below, because it reads
    // ANGART under the session handle.
    if (AggiornaTabVuotiInUscita == 1)
        crea_tabella_vuoti();
    for (int16_t f : {file::ANGART, file::TABAZI, file::TABCOM, file::CAUCON})
        host::ChiusuraFile(HandleSessione, f);
    // Last, since closing the files still needs the libraries.
    TerminaLibrerie(HandleSessione);
}

}  // namespace cellarix::velmedit
