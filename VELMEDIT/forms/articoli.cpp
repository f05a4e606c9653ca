#include "VELMEDIT/forms/articoli.h"

#include "VELMEDIT/Articolo.h"
#include "VELMEDIT/Installazione.h"
#include "VELMEDIT/TabellaVuoti.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/lookup/VBHelpF4.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/Fuoco.h"
#include "shared/helpers/CellarixHelp.h"
#include "shared/host/Librerie.h"
#include "shared/lookup/FormeLista.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"
#include "vuoti/DbVuoti.h"
#include "vuoti/FiltroTasti.h"
#include "vuoti/Servizi.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <cmath>
#include <stdexcept>

namespace cellarix::velmedit {

namespace {

using namespace rec::RecAngart;
namespace file = host::file;

const QString kCaption = QStringLiteral("Anagrafica articoli vini e bevande ");
const QString kTitoloArticoli = QStringLiteral("ANAGRAFICA ARTICOLI");
const QColor kBottone(240, 240, 240);

// Program-wide values set by the start-up.
qintptr HandleSessione = 0;
QString CartellaProgramma;
QString PercorsoVuoti;
QString ParametriPVN;
int GestioneVuotiAttiva = 0;

constexpr int twip(int t)
{
    return t / 15;
}

bool campoLibero()
{
    return servizivuoti::OpzioniCantina.DisattivaCodiceVuoto == QLatin1String("SI");
}

void colore(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Active, QPalette::Base, c);
    p.setColor(QPalette::Inactive, QPalette::Base, c);
    p.setColor(QPalette::Disabled, QPalette::Base, c);
    w->setPalette(p);
}

void apri(QWidget* w)
{
    w->setEnabled(true);
    colore(w, kColoreNormale);
}

void chiudi(QWidget* w)
{
    w->setEnabled(false);
    colore(w, kBottone);
}

void avviso(const QString& testo, const QString& titolo, ui::Icon icona = ui::Icon::Exclamation)
{
    ui::messageBox(testo, titolo, ui::Buttons::OK, icona);
}

QString testo(const QString& campo)
{
    QString t = campo;
    t.replace(QChar(u'\0'), QLatin1Char(' '));
    return t;
}

// Why the record manager refused the last call, for the user.
QString motivoRifiuto()
{
    switch (host::SpGetErcode()) {
    case host::ErcodeChiaveDoppia:
        return QStringLiteral("Esiste già un articolo con questo codice.");
    case host::ErcodeRecordBloccato:
        return QStringLiteral("L'articolo è in uso da parte di un altro utente.");
    case host::ErcodeChiaveInesistente:
        return QStringLiteral("L'articolo non è più presente in archivio.");
    default: {
        const host::GuastoArchivio guasto = host::SpGetGuasto();
        return guasto.testo.isEmpty() ? QStringLiteral("Errore ") + QString::number(host::SpGetErcode()) + u'.'
                                      : guasto.testo;
    }
    }
}

// The key of a VAT code record: the code's value in two digits, then eight blanks.
void testoCodiceIva(rec::Record& ci, const QString& codice)
{
    double valore = 0;
    try {
        valore = vb::Val(codice);
    } catch (const std::overflow_error&) {
    }
    ci.image().replace(4, 10, cp1252::encode(vb::padCut(vb::Format(valore, u"00").left(2), 2) + QString(8, u' ')));
}

// The description of an account of the chart of accounts (group, account and sub-account written
// together); nullopt when there is none.
std::optional<QString> descrizioneConto(const QString& conto)
{
    rec::Record c(rec::RecCaucon::type);
    c.image().replace(1, 8, cp1252::encode(QStringLiteral("P") + vb::padCut(conto, 7)));
    if (host::LetturaEqRec32(HandleSessione, file::CAUCON, 1, c.image(), 0) < 0)
        return std::nullopt;
    return testo(c.get(rec::RecCaucon::DescrConto));
}

}  // namespace

articoli::articoli(QWidget* parent) : QWidget(parent), ArticoloCorrente(type)
{
    setObjectName(QStringLiteral("articoli"));
    setWindowTitle(kCaption);
    costruisci();
}

articoli::~articoli() = default;

QGroupBox* articoli::cornice(const char* nome, const QString& titolo, int x, int y, int larghezza, int altezza)
{
    auto* c = new QGroupBox(titolo, cont);
    c->setObjectName(QString::fromLatin1(nome));
    c->setGeometry(x, y, larghezza, altezza);
    return c;
}

QLineEdit* articoli::campo(QWidget* cornice, const char* nome, int lunghezza, int x, int y, int larghezza)
{
    auto* c = new QLineEdit(cornice);
    c->setObjectName(QString::fromLatin1(nome));
    if (lunghezza > 0)
        c->setMaxLength(lunghezza);
    c->setGeometry(x, y, larghezza, 22);
    c->installEventFilter(this);
    return c;
}

QLabel* articoli::etichetta(QWidget* cornice, const QString& testo, int x, int y)
{
    auto* l = new QLabel(testo, cornice);
    l->move(x, y + 3);
    l->adjustSize();
    return l;
}

QLabel* articoli::descrizione(QWidget* cornice, const char* nome, int x, int y, int larghezza)
{
    auto* l = new QLabel(cornice);
    l->setObjectName(QString::fromLatin1(nome));
    l->setGeometry(x, y, larghezza, 22);
    l->setFrameShape(QFrame::Box);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    p.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    l->setPalette(p);
    return l;
}

void articoli::costruisci()
{
    resize(twip(9045), twip(7850));
    cont = new QFrame(this);
    cont->setObjectName(QStringLiteral("cont"));
    barra = new QScrollBar(Qt::Vertical, this);
    barra->setObjectName(QStringLiteral("barra"));
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));

    l_codart = cornice("l_codart", QString(), 8, 9, 290, 128);
    etichetta(l_codart, QStringLiteral("Codice articolo"), 8, 12);
    codice_articolo = campo(l_codart, "codice_articolo", 13, 110, 12, 140);
    codice_articolo->setProperty("Tag", QStringLiteral("codice_articolo"));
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
    Articolo_Confezione->installEventFilter(this);
    Contr_Su_Cont = casellaAcapo(QStringLiteral(" Con. Iva su conf.  "), l_cod);
    Contr_Su_Cont->setObjectName(QStringLiteral("Contr_Su_Cont"));
    Contr_Su_Cont->setGeometry(462, 112, 108, 34);
    Contr_Su_Cont->installEventFilter(this);

    l_cric = cornice("l_cric", QString(), 8, 0, 572, 44);
    etichetta(l_cric, QStringLiteral("Contropartita ricavo"), 8, 12);
    contrpart_ric = campo(l_cric, "contrpart_ric", 7, 140, 12, 80);
    descr_contrpart_ric = descrizione(l_cric, "descr_contrpart_ric", 224, 12, 340);

    const auto bottone = [this](const char* nome, QStyle::StandardPixmap icona) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setIcon(style()->standardIcon(icona));
        b->setFixedSize(36, 28);
        return b;
    };
    nuovo = bottone("nuovo", QStyle::SP_FileIcon);
    nuovo->setToolTip(QStringLiteral("Nuovo"));
    elimina = bottone("elimina", QStyle::SP_TrashIcon);
    elimina->setToolTip(QStringLiteral("Elimina"));
    ripristina = bottone("ripristina", QStyle::SP_BrowserReload);
    ripristina->setToolTip(QStringLiteral("Ripristina"));
    ripristina->setProperty("Tag", QStringLiteral("ripristina"));
    precedente = bottone("precedente", QStyle::SP_ArrowLeft);
    precedente->setToolTip(QStringLiteral("Precedente"));
    successivo = bottone("successivo", QStyle::SP_ArrowRight);
    successivo->setToolTip(QStringLiteral("Successivo"));
    Help = new QPushButton(QStringLiteral("Help"), this);
    Help->setObjectName(QStringLiteral("Help"));
    AggiornaTabVuo = new QPushButton(QStringLiteral("Agg.Tab.Vuoti"), this);
    AggiornaTabVuo->setObjectName(QStringLiteral("AggiornaTabVuo"));
    AggiornaTabVuo->setToolTip(QStringLiteral(
        "Aggiorna la tabella vuoti ricercando in archivio tutti gli articoli appartenenti al gruppo TB VUO"));
    for (QPushButton* b : {nuovo, elimina, ripristina, precedente, successivo})
        b->installEventFilter(this);

    lista_frm = new QListWidget(this);
    lista_frm->setObjectName(QStringLiteral("lista_frm"));
    lista_frm->hide();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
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
    for (qsizetype i = 1; i < ordine.size(); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);

    connect(nuovo, &QPushButton::clicked, this, [this] { nuovo_Click(); });
    connect(elimina, &QPushButton::clicked, this, [this] { elimina_Click(); });
    connect(ripristina, &QPushButton::clicked, this, [this] { ripristina_Click(); });
    connect(precedente, &QPushButton::clicked, this, [this] { precedente_Click(); });
    connect(successivo, &QPushButton::clicked, this, [this] { successivo_Click(); });
    connect(Help, &QPushButton::clicked, this, [] { CellarixHelp(); });
    connect(AggiornaTabVuo, &QPushButton::clicked, this, [this] { AggiornaTabVuo_Click(); });
    connect(barra, &QScrollBar::valueChanged, this, [this](int valore) {
        ScorrimentoInCorso = true;
        pos_campi(135 - 300 * valore);
        if (UltimoControllo)
            UltimoControllo->setFocus(Qt::OtherFocusReason);
    });
    for (QCheckBox* c : {Articolo_Confezione, Contr_Su_Cont})
        connect(c, &QCheckBox::stateChanged, this, [this, c](int stato) {
            const int valore = stato == Qt::Checked ? 1 : stato == Qt::PartiallyChecked ? 2 : 0;
            if (valore != (c == Articolo_Confezione ? ricordaConfezione_ : ricordaContrSuCont_))
                marcaModificato();
        });
    pos_campi(135);
}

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
        b->move(x, y);
        x += 40;
    }
    Help->setGeometry(x + 20, y, 70, 28);
    AggiornaTabVuo->setGeometry(x + 100, y, 110, 28);
    barra->setMaximum(std::max(0, int(std::nearbyint((6750.0 - hCont) / 250.0 - 1))));
    barra->setValue(0);
    barra->setEnabled(h < 7410);
}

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

void articoli::marcaModificato()
{
    DatiModificati = true;
    pulsante(ripristina, true);
}

// ---- Start-up and shutdown ----

bool articoli::Form_Load()
{
    AggiornaTabVuotiInUscita = 0;
    CentraForm(this);
    CartellaWindows = DirWindows();
    CartellaProgramma = servizivuoti::PercorsoApp();
    servizivuoti::LeggiOpzioniCantina();
    QString nonScritto;
    if (!RegistraVociMenu(CartellaWindows, CartellaProgramma, servizivuoti::OpzioniCantina.TipoDiInstallazione,
                          &nonScritto))
        return false;
    if (!nonScritto.isEmpty())
        avviso(nonScritto, kCaption);
    PercorsoVuoti = PercorsoDbVuoti();
    if (isConfigError(PercorsoVuoti)) {
        avviso(PercorsoVuoti, kCaption, ui::Icon::Information);
        return false;
    }
    if (campoLibero()) {
        Label7->setText(QStringLiteral("Campo Libero"));
        Label7->adjustSize();
    } else {
        chiudi(descr_codice_vuoto);
    }
    HandleSessione = hWnd(this);
    if (InizializzaLibrerie(HandleSessione) == 0) {
        avviso(MessaggioAperturaFallita(QStringLiteral("Impossibile inizializzare le librerie di Vastro. Impossibile continuare.")),
               kCaption, ui::Icon::Critical);
        return false;
    }
    host::AperturaFile(HandleSessione, file::ANGART, 2);
    host::AperturaFile(HandleSessione, file::TABAZI, 0);
    host::AperturaFile(HandleSessione, file::TABCOM, 0);
    host::AperturaFile(HandleSessione, file::CAUCON, 0);
    caricato_ = true;
    int16_t colonna = 2;
    ParametriPVN = servizivuoti::LeggiParametriPVN(HandleSessione, colonna);
    GestioneVuotiAttiva = int(vb::Val(ParametriPVN.left(1)));
    if (servizivuoti::OpzioniCantina.AttivaGestioneVuoti == QLatin1String("SI") && GestioneVuotiAttiva == 0)
        GestioneVuotiAttiva = 1;
    else
        AggiornaTabVuo->setEnabled(false);
    if (GestioneVuotiAttiva == 1 || !servizivuoti::OpzioniCantina.TipoInputDiDefault.isEmpty())
        if (!RegistraDocaddon(CartellaWindows, CartellaProgramma, servizivuoti::OpzioniCantina.TipoInputDiDefault,
                              &nonScritto))
            avviso(nonScritto, kCaption);

    lista_frm->clear();
    rec::Record a(type);
    for (int16_t r = host::LetturaFirstRec32(HandleSessione, file::ANGART, 1, a.image()); r > 0;
         r = host::LetturaNextRec32(HandleSessione, file::ANGART, a.image(), 1))
        if (a.get(GruppoMerc) == QLatin1String("TV") && a.get(SottogruppoMerc) == QLatin1String("FRM"))
            lista_frm->addItem(testoSingolo(a.get(Capacita)));

    FormAttivato = RicercaInCorso = SaltaControlli = ScorrimentoInCorso = false;
    const QScreen* schermo = screen() ? screen() : QGuiApplication::primaryScreen();
    if (schermo && schermo->geometry().width() == 640 && schermo->geometry().height() == 480) {
        resize(width(), twip(5760));
        barra->setMinimum(0);
    } else {
        resize(width(), twip(7850));
        barra->setEnabled(false);
    }

    // The empties database is made once per company; a file that is not a whole database is never
    // taken for one, and never overwritten unless it holds nothing at all.
    const servizivuoti::EsameDb esame = servizivuoti::EsaminaDbVuoti(PercorsoVuoti);
    if (esame.stato == servizivuoti::StatoDb::Mancante || esame.stato == servizivuoti::StatoDb::Vuoto) {
        try {
            if (esame.stato == servizivuoti::StatoDb::Vuoto)
                QFile::remove(win::resolvePath(PercorsoVuoti));
            servizivuoti::CreaDbVuoti(PercorsoVuoti);
        } catch (const db::DbError& e) {
            avviso(QStringLiteral("Impossibile creare l'archivio dei vuoti ") + win::displayPath(PercorsoVuoti) + QStringLiteral(".\r\n") +
                       e.description() + QStringLiteral(" (errore ") + QString::number(e.number()) + QStringLiteral(")."),
                   kCaption);
        }
    } else if (esame.stato == servizivuoti::StatoDb::Danneggiato) {
        avviso(QStringLiteral("L'archivio dei vuoti ") + win::displayPath(PercorsoVuoti) +
                   QStringLiteral(" è danneggiato o incompleto e non è stato modificato.\r\n") + esame.motivo +
                   QStringLiteral(" (errore ") + QString::number(esame.errore) + QStringLiteral(")."),
               kCaption);
    }
    return true;
}

bool articoli::event(QEvent* evento)
{
    if (evento->type() == QEvent::WindowActivate && caricato_ && !FormAttivato) {
        FormAttivato = true;
        prepara_nuovo();
    }
    return QWidget::event(evento);
}

void articoli::closeEvent(QCloseEvent* evento)
{
    Form_Unload();
    QWidget::closeEvent(evento);
}

void articoli::Form_Unload()
{
    if (chiuso_ || !caricato_)
        return;
    chiuso_ = true;
    if (AggiornaTabVuotiInUscita == 1)
        crea_tabella_vuoti();
    for (int16_t f : {file::ANGART, file::TABAZI, file::TABCOM, file::CAUCON})
        host::ChiusuraFile(HandleSessione, f);
    TerminaLibrerie(HandleSessione);
}

// ---- Record commands ----

void articoli::nuovo_Click()
{
    if ((gruppo->text() + u'/' + sottogruppo->text()).trimmed() == QLatin1String("TV/VUO") &&
        (ArticoloPresente == 0 || (GestioneVuotiAttiva == 1 && ArticoloPresente == 1 && DatiModificati)))
        AggiornaTabVuotiInUscita = 1;
    if (ArticoloPresente == 0) {
        if (controlla_campi() && crea_record()) {
            SaltaControlli = true;
            prepara_nuovo();
        }
    } else if (DatiModificati) {
        const ui::Answer r = ui::messageBox(QStringLiteral("I dati sono stati modificati.\r\nVuoi salvare ?"),
                                            kTitoloArticoli, ui::Buttons::YesNoCancel, ui::Icon::Question);
        if (r == ui::Answer::Yes) {
            if (aggiorna_record()) {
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
    SaltaControlli = false;
}

void articoli::elimina_Click()
{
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
    SaltaControlli = true;
    prepara_nuovo();
}

void articoli::ripristina_Click()
{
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
        return aggiorna_record();
    return controlla_campi() && crea_record();
}

void articoli::spostamento(bool avanti)
{
    // A new article with no code accepted yet holds nothing to save.
    const bool daSalvare = DatiModificati && (ArticoloPresente == 1 || !codice_articolo->isEnabled());
    if (daSalvare) {
        const ui::Answer r = ui::messageBox(QStringLiteral("I dati sono stati modificati.\r\nVuoi salvare ?"),
                                            kTitoloArticoli, ui::Buttons::YesNoCancel, ui::Icon::Question);
        if (r == ui::Answer::Cancel) {
            if (UltimoControllo)
                UltimoControllo->setFocus(Qt::OtherFocusReason);
            return;
        }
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
    QByteArray prova = ArticoloCorrente.image();
    pulsante(successivo, host::LetturaNextRec32(HandleSessione, file::ANGART, prova, 1) > 0);
    prova = ArticoloCorrente.image();
    pulsante(precedente, host::LetturaPrevRec32(HandleSessione, file::ANGART, prova, 1) > 0);
}

void articoli::AggiornaTabVuo_Click()
{
    crea_tabella_vuoti();
    codice_articolo->setEnabled(true);
    codice_articolo->setFocus(Qt::OtherFocusReason);
    colore(codice_articolo, kColoreFuoco);
}

void articoli::crea_tabella_vuoti()
{
    EsitoTabellaVuoti esito;
    {
        ui::Hourglass clessidra;
        esito = RiempiTabellaVuoti(HandleSessione, PercorsoVuoti);
    }
    if (!esito.aggiornata) {
        ui::beep();
        avviso(QStringLiteral("La Tabella Vuoti Non è stata aggiornata in quanto attualmente è occupata da altro Utente. Errore ") +
                   QString::number(esito.errore) + u'.',
               kCaption, ui::Icon::Information);
        return;
    }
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

// ---- Display ----

bool articoli::leggiArticolo(const QString& codice, rec::Record& articolo)
{
    articolo = rec::Record(type);
    articolo.set(CodArt, codice.left(13));
    return host::LetturaEqRec32(HandleSessione, file::ANGART, 1, articolo.image(), 0) > 0;
}

void articoli::mostra_record()
{
    ArticoloPresente = 1;
    DatiModificati = false;
    const rec::Record& a = ArticoloCorrente;
    codice_articolo->setText(testo(a.get(CodArt)));
    chiudi(codice_articolo);
    descr1->setText(testo(a.get(DescrArt)).trimmed());
    descr2->setText(testo(a.get(DescrArt2)).trimmed());

    // A code that is not on file shows no description.
    rec::Record letto(type);
    const auto descrizioneArticolo = [&](const QString& codice) {
        return leggiArticolo(codice, letto)
                   ? testo(letto.get(DescrArt)).trimmed() + u' ' + testo(letto.get(DescrArt2)).trimmed()
                   : QString();
    };
    codice_catvino->setText(testo(a.get(CodCategoria)).trimmed());
    if (!codice_catvino->text().isEmpty() && leggiArticolo(codice_catvino->text(), letto)) {
        descr1_catvino->setText(testo(letto.get(DescrArt)).trimmed());
        descr2_catvino->setText(testo(letto.get(DescrArt2)).trimmed());
    } else {
        descr1_catvino->clear();
        descr2_catvino->clear();
    }

    gruppo->setText(testo(a.get(GruppoMerc)).trimmed());
    sottogruppo->setText(testo(a.get(SottogruppoMerc)).trimmed());
    apri(sottogruppo);
    if (!gruppo->text().isEmpty()) {
        rec::Record g(rec::RecGruppoMerc::type);
        g.set(rec::RecGruppoMerc::CodTabella, u"GM ");
        g.set(rec::RecGruppoMerc::CodGruppo, gruppo->text());
        descr_gruppo->setText(host::LetturaEqRec32(HandleSessione, file::TABAZI, 1, g.image(), 0) > 0
                                  ? testo(g.get(rec::RecGruppoMerc::DescrGruppo)).trimmed()
                                  : QString());
        g.set(rec::RecGruppoMerc::CodSottogruppo, sottogruppo->text());
        descr_sottogruppo->setText(host::LetturaEqRec32(HandleSessione, file::TABAZI, 1, g.image(), 0) > 0
                                       ? testo(g.get(rec::RecGruppoMerc::DescrGruppo)).trimmed()
                                       : QString());
    } else {
        descr_gruppo->clear();
        descr_sottogruppo->clear();
    }

    um_principale->setText(testo(a.get(UnMisPrinc)).trimmed());
    const float capacita = a.get(Capacita);
    moltiplicatore->setText(capacita == 0 ? QString() : formatoQuantita(capacita));
    um_secondaria->setText(testo(a.get(UnMisSec)).trimmed());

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
    descr_contrpart_ric->setText(contrpart_ric->text().isEmpty() ? QString()
                                                                 : descrizioneConto(contrpart_ric->text()).value_or(QString()).trimmed());

    contriva_vend->setText(testo(a.get(CodContrVendita)).trimmed());
    descr_contriva_vend->setText(contriva_vend->text().isEmpty() ? QString() : descrizioneArticolo(contriva_vend->text()));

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
    const auto spunta = [](const QString& c) {
        const ushort u = c.isEmpty() ? 0 : c.at(0).unicode();
        return u >= '0' && u <= '9' ? int(u - '0') : 0;
    };
    ricordaConfezione_ = spunta(a.get(ArtConfezione));
    Articolo_Confezione->setCheckState(ricordaConfezione_ == 0 ? Qt::Unchecked
                                       : ricordaConfezione_ == 1 ? Qt::Checked
                                                                 : Qt::PartiallyChecked);
    ricordaContrSuCont_ = spunta(a.get(ContrSuCont));
    Contr_Su_Cont->setCheckState(ricordaContrSuCont_ == 0 ? Qt::Unchecked
                                 : ricordaContrSuCont_ == 1 ? Qt::Checked
                                                            : Qt::PartiallyChecked);
    const QString gradoColore = testo(a.get(GradoColore));
    Grad_Alcolica->setText(gradoColore.left(6).trimmed());
    Colore->setText(gradoColore.mid(6).trimmed());
    Tipo->setText(testo(a.get(TipoVino)).trimmed());
    Annata->setText(testo(a.get(AnnoProd)).trimmed());
    const float litri = a.get(PesoNetto);
    Litri_Bt->setText(litri == 0 ? QStringLiteral("0,000") : formatoQuantita(litri));
    const float peso = a.get(PesoLordo);
    Peso_lordo->setText(peso == 0 ? QStringLiteral("0,000") : formatoQuantita(peso));

    visualizza_gruppo();
    pulsante(nuovo, true);
    pulsante(elimina, true);
    pulsante(ripristina, false);
    DatiModificati = false;
    descr1->setFocus(Qt::OtherFocusReason);
}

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
    chiudi(sottogruppo);
    chiudi(um_secondaria);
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
    for (QPushButton* b : {nuovo, elimina, ripristina, precedente, successivo})
        b->setFocusPolicy(Qt::StrongFocus);
}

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

void articoli::visualizza_gruppo()
{
    const TipoArticolo tipo = tipoArticolo(gruppo->text(), sottogruppo->text());
    const bool ordinario = tipo == TipoArticolo::Ordinario;
    const bool categoria = tipo == TipoArticolo::CategoriaVino || tipo == TipoArticolo::CategoriaRegistro;
    if (categoria) {
        codice_catvino->clear();
        descr1_catvino->clear();
        descr2_catvino->clear();
    }
    ordinario ? apri(codice_catvino) : chiudi(codice_catvino);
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
    if (ordinario) {
        Articolo_Confezione->setEnabled(true);
    } else {
        Articolo_Confezione->setEnabled(false);
        Contr_Su_Cont->setEnabled(false);
    }
    for (QLineEdit* c : {Litri_Bt, Peso_lordo})
        (ordinario || tipo == TipoArticolo::Vuoto) ? apri(c) : chiudi(c);
}

void articoli::scelta_gruppo()
{
    const TipoArticolo tipo = tipoArticolo(gruppo->text(), sottogruppo->text());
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
        scrivi(um_secondaria, codice_articolo->text().left(2), true);
        break;
    case TipoArticolo::Vuoto:
        chiudi(codice_catvino);
        grigio(um_principale, QStringLiteral("N."));
        scrivi(um_secondaria, QString(), false);
        scrivi(moltiplicatore, QString(), false);
        break;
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

// ---- New article, checks, creation and rewrite ----

void articoli::prepara_nuovo()
{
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
    QByteArray primo = rec::Record(type).image();
    const bool archivio = host::LetturaFirstRec32(HandleSessione, file::ANGART, 1, primo) > 0;
    pulsante(precedente, archivio);
    pulsante(successivo, archivio);
    UltimaDirezione = 1;
    DatiModificati = false;
    codice_articolo->setFocus(Qt::OtherFocusReason);
}

bool articoli::controlla_campi()
{
    if (Peso_lordo->text().isEmpty())
        Peso_lordo->setText(QStringLiteral("0,000"));
    if (Litri_Bt->text().isEmpty())
        Litri_Bt->setText(QStringLiteral("0,000"));
    for (QLineEdit* c : {descr1, um_principale, codice_iva, contrpart_ric})
        if (c->text().trimmed().isEmpty()) {
            servizivuoti::CampoObbligatorio(c);
            return false;
        }
    return true;
}

void articoli::numeroNonValido(QLineEdit* campo)
{
    avviso(QStringLiteral("Il valore \"") + campo->text() + QStringLiteral("\" del campo ") + campo->objectName() +
               QStringLiteral(" non è un numero valido."),
           QStringLiteral("ANAGRAFICA ARTICOLI BEVANDE"));
    if (campo->isEnabled())
        campo->setFocus(Qt::OtherFocusReason);
}

CampiArticolo articoli::campiForm() const
{
    const auto spunta = [](const QCheckBox* c) {
        return c->checkState() == Qt::Checked ? 1 : c->checkState() == Qt::PartiallyChecked ? 2 : 0;
    };
    return {codice_articolo->text(), descr1->text(), descr2->text(), um_principale->text(), moltiplicatore->text(),
            um_secondaria->text(), Peso_lordo->text(), Litri_Bt->text(), gruppo->text(), sottogruppo->text(),
            codice_iva->text(), contrpart_ric->text(), codice_catvino->text(), codice_vuoto->text(),
            descr_codice_vuoto->text(), codice_contenitore->text(), contriva_vend->text(), Grad_Alcolica->text(),
            Colore->text(), Tipo->text(), Annata->text(), pezzi_per_conf->text(), spunta(Articolo_Confezione),
            spunta(Contr_Su_Cont)};
}

bool articoli::crea_record()
{
    const CampiArticolo c = campiForm();
    if (c.codice.trimmed().isEmpty()) {
        avviso(QStringLiteral("codice_articolo - Campo obbligatorio."), QStringLiteral("ANAGRAFICA ARTICOLI BEVANDE"));
        return false;
    }
    rec::Record nuovoArticolo(type);
    if (const auto errore = CreaArticolo(c, campoLibero(), nuovoArticolo)) {
        numeroNonValido(findChild<QLineEdit*>(errore->campo));
        return false;
    }
    if (host::ScritturaRec32(HandleSessione, file::ANGART, nuovoArticolo.image()) < 0) {
        avviso(QStringLiteral("L'articolo ") + c.codice.trimmed() + QStringLiteral(" non è stato scritto.\r\n") +
                   motivoRifiuto(),
               kTitoloArticoli);
        return false;
    }
    host::UnlockCurrRec(HandleSessione, file::ANGART);
    ArticoloCorrente = nuovoArticolo;
    return true;
}

bool articoli::aggiorna_record()
{
    const CampiArticolo c = campiForm();
    rec::Record aggiornato = ArticoloCorrente;
    // Only the article on screen is rewritten: its code is the stored one.
    if (ArticoloPresente != 1 || aggiornato.get(CodArt) != vb::padCut(c.codice, 13))
        return false;
    if (const auto errore = AggiornaArticolo(c, campoLibero(), aggiornato)) {
        numeroNonValido(findChild<QLineEdit*>(errore->campo));
        return false;
    }
    if (host::RiscritturaRec32(HandleSessione, file::ANGART, aggiornato.image()) < 0) {
        avviso(QStringLiteral("L'articolo ") + c.codice.trimmed() + QStringLiteral(" non è stato aggiornato.\r\n") +
                   motivoRifiuto(),
               kTitoloArticoli);
        return false;
    }
    host::UnlockCurrRec(HandleSessione, file::ANGART);
    ArticoloCorrente = aggiornato;
    return true;
}

// ---- Field events ----

bool articoli::eventFilter(QObject* oggetto, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(oggetto);
    if (!w)
        return QWidget::eventFilter(oggetto, evento);
    switch (evento->type()) {
    case QEvent::FocusIn: {
        // A dialog that opens or closes moves the window's focus, not the field's.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            campoAttivo_ = w;
            entrata(w);
        }
        break;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && campoAttivo_ == w) {
            campoAttivo_ = nullptr;
            uscita(w);
        }
        break;
    }
    case QEvent::KeyPress:
        return tasto(w, static_cast<QKeyEvent*>(evento));
    default:
        break;
    }
    return QWidget::eventFilter(oggetto, evento);
}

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

void articoli::entrata(QWidget* w)
{
    if (qobject_cast<QPushButton*>(w)) {
        UltimoControllo = w;
        return;
    }
    static const QHash<QString, int> posizioni{
        {QStringLiteral("descr1"), 1125},        {QStringLiteral("descr2"), 1530},
        {QStringLiteral("gruppo"), 2385},        {QStringLiteral("sottogruppo"), 2385},
        {QStringLiteral("um_principale"), 3060}, {QStringLiteral("moltiplicatore"), 3060},
        {QStringLiteral("um_secondaria"), 3060}, {QStringLiteral("codice_iva"), 3060},
        {QStringLiteral("contriva_vend"), 3735}, {QStringLiteral("codice_vuoto"), 4140},
        {QStringLiteral("descr_codice_vuoto"), 4140}, {QStringLiteral("codice_contenitore"), 4545},
        {QStringLiteral("contrpart_ric"), 5700},
    };
    if (w == codice_articolo && GestioneVuotiAttiva == 1)
        AggiornaTabVuo->setEnabled(true);
    if (w == codice_iva && codice_iva->text().trimmed().isEmpty())
        codice_iva->setText(UltimoCodiceIva);
    if (w == contrpart_ric && contrpart_ric->text().trimmed().isEmpty())
        contrpart_ric->setText(UltimaContropartita);
    if (w == gruppo)
        chiudi(sottogruppo);
    if (w == sottogruppo)
        SaltaControlli = false;
    if (w == descr1)
        AggiornaTabVuo->setEnabled(false);
    if (w == moltiplicatore) {
        const QString chiave = gruppo->text() + u'/' + sottogruppo->text();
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
    if (auto* c = qobject_cast<QLineEdit*>(w); c && (c == moltiplicatore || c == Litri_Bt || c == Peso_lordo) &&
                                              !c->text().trimmed().isEmpty()) {
        if (const auto v = numeroDecimale(c->text()))
            c->setText(testoSingolo(*v));
    }
    const QString hint = suggerimento(w);
    if (!hint.isEmpty() || (w != um_principale && w != moltiplicatore && w != um_secondaria))
        pannello->setCaption(hint);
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

void articoli::uscita(QWidget* w)
{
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
    if (c == codice_iva && !c->text().trimmed().isEmpty())
        UltimoCodiceIva = c->text().trimmed();
    if (c == contrpart_ric && !c->text().trimmed().isEmpty())
        UltimaContropartita = c->text().trimmed();
    const QWidget* nuovoFuoco = QApplication::focusWidget();
    if ((nuovoFuoco && nuovoFuoco->property("Tag").toString() == QLatin1String("ripristina")) || ScorrimentoInCorso)
        return;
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

bool articoli::tasto(QWidget* w, QKeyEvent* e)
{
    const QString t = e->text();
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
    if ((listaPseudo || w == moltiplicatore) && !navigazione) {
        DatiModificati = true;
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
    if (carattere == 0 || carattere == 9 || !qobject_cast<QLineEdit*>(w))
        return false;

    auto* c = static_cast<QLineEdit*>(w);
    if (c == codice_articolo)
        return false;
    if (carattere != 13)
        marcaModificato();
    // A filter judges the text the key will leave: what is selected goes.
    QString resto = c->text();
    int inizio = c->cursorPosition();
    if (c->hasSelectedText()) {
        inizio = c->selectionStart();
        resto.remove(inizio, c->selectedText().size());
    }
    int esito = carattere;
    if (c == codice_iva)
        esito = servizivuoti::FiltroTastiIntero(resto, inizio, carattere);
    else if (c == moltiplicatore)
        esito = servizivuoti::FiltroTastiDecimale(resto, carattere, 3);
    else if (c == Litri_Bt || c == Peso_lordo || c == pezzi_per_conf || c == Grad_Alcolica) {
        if (!((carattere >= '0' && carattere <= '9') || carattere == ',' || carattere == 8)) {
            ui::beep();
            esito = 0;
        }
    }
    if (esito == 0)
        return true;
    if (esito != carattere) {
        c->insert(QString(QChar(esito)));
        return true;
    }
    return false;
}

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
        if (host::LetturaEqRec32(HandleSessione, file::ANGART, 1, ArticoloCorrente.image(), 0) < 0) {
            chiudi(codice_articolo);
            abilita_campi();
            descr1->setFocus(Qt::OtherFocusReason);
            pulsante(ripristina, true);
        } else {
            abilita_campi();
            mostra_record();
            colore(codice_articolo, kBottone);
            verifica_scorrimento();
        }
        return true;
    }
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
        if (!codice_articolo->isEnabled() && controlla_campi() && crea_record()) {
            SaltaControlli = true;
            prepara_nuovo();
        }
        return true;
    }
    if (DatiModificati) {
        const ui::Answer r = ui::messageBox(QStringLiteral("I dati sono stati modificati.\r\nVuoi salvare ?"),
                                            kTitoloArticoli, ui::Buttons::YesNoCancel, ui::Icon::Question);
        if (r == ui::Answer::Yes && aggiorna_record()) {
            SaltaControlli = true;
            prepara_nuovo();
        } else if (r == ui::Answer::No) {
            SaltaControlli = true;
            prepara_nuovo();
        }
        return true;
    }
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

// ---- Look-ups and checks ----

void articoli::f4(QWidget* w)
{
    if (w == codice_catvino || w == codice_contenitore || w == codice_vuoto || w == contriva_vend) {
        listaPseudoArticoli(static_cast<QLineEdit*>(w));
        return;
    }
    if (w == moltiplicatore) {
        RicercaInCorso = true;
        Scelta(1).clear();
        {
            FuocoDaRiprendere fuoco;
            TAB_FORM lista(this);
            lista.exec();
        }
        RicercaInCorso = false;
        if (!Scelta(1).isEmpty()) {
            bool ok = false;
            const double capacita =
                QLocale(QLocale::Italian, QLocale::Italy).toDouble(Scelta(1).mid(46).trimmed(), &ok);
            if (ok) {
                moltiplicatore->setText(testoSingolo(float(capacita)));
                InviaTab();
            }
        }
        return;
    }
    QByteArray buffer(host::LunghezzaRigaRicerca, ' ');
    if (w == codice_articolo) {
        if (host::VBHelpF4(this, w, 0, host::RicercaPerCodice, host::RicercaArticoli, buffer) != 1)
            return;
        codice_articolo->setText(cp1252::decode(buffer.left(13)).trimmed());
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
        contrpart_ric->setText(riga.mid(0, 2) + riga.mid(3, 2) + riga.mid(6, 3));
        descr_contrpart_ric->setText(riga.mid(11, 25));
        descr1->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (w == gruppo || w == sottogruppo) {
        if (host::VBHelpF4(this, gruppo, 0, host::RicercaPerCodice, host::RicercaGruppiMerceologici, buffer) != 1)
            return;
        RicercaInCorso = true;
        const QString riga = cp1252::decode(buffer);
        const QString g = riga.mid(0, 2), s = riga.mid(3, 3), d = riga.mid(9, 20);
        if (w == gruppo) {
            gruppo->setText(g);
            descr_gruppo->setText(d);
            apri(sottogruppo);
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
    RicercaInCorso = true;
    const QString prefisso = campo->text();
    const ListaPseudoArticoli lista = campo == codice_catvino       ? ListaPseudoArticoli::catvino
                                      : campo == codice_contenitore ? ListaPseudoArticoli::contenit
                                      : campo == codice_vuoto       ? ListaPseudoArticoli::vuoti
                                                                    : ListaPseudoArticoli::contriva;
    // The prefix is taken literally: only whether some pseudo-article of the kind begins with it matters.
    bool trovato = false;
    rec::Record a(type);
    for (int16_t r = host::LetturaFirstRec32(HandleSessione, file::ANGART, 1, a.image()); r > 0 && !trovato;
         r = host::LetturaNextRec32(HandleSessione, file::ANGART, a.image(), 1))
        trovato = elencato(lista, a) && testo(a.get(CodArt)).startsWith(prefisso);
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

void articoli::controlloCategoria()
{
    if (codice_catvino->text().trimmed().isEmpty())
        return;
    rec::Record c(type);
    const bool letto = leggiArticolo(codice_catvino->text(), c);
    const QString sotto = c.get(SottogruppoMerc);
    if (letto && c.get(GruppoMerc) == QLatin1String("TV") &&
        (sotto == QLatin1String("CAT") || sotto.startsWith(u'R'))) {
        descr1_catvino->setText(testo(c.get(DescrArt)));
        descr2_catvino->setText(testo(c.get(DescrArt2)));
        if (sotto.startsWith(u'R')) {
            avviso(QStringLiteral("Attenzione, la categoria scelta qualifica l'articolo come componente del Registro di "
                                  "Vinificazione."),
                   QStringLiteral("Registro Vinificazione"));
            for (QLineEdit* f : {contriva_vend, codice_vuoto, codice_contenitore}) {
                f->clear();
                chiudi(f);
            }
            for (QCheckBox* b : {Articolo_Confezione, Contr_Su_Cont}) {
                b->setChecked(false);
                b->setEnabled(false);
            }
        } else {
            apri(contriva_vend);
            apri(campoLibero() ? descr_codice_vuoto : codice_vuoto);
            apri(codice_contenitore);
            Articolo_Confezione->setEnabled(true);
            Contr_Su_Cont->setEnabled(true);
        }
        return;
    }
    if (RicercaInCorso)
        return;
    avviso(QStringLiteral("Categoria vino inesistente."), QStringLiteral("Categorie vino"));
    codice_catvino->clear();
    descr1_catvino->clear();
    descr2_catvino->clear();
}

void articoli::controlloPseudoArticolo(QLineEdit* campo)
{
    const bool vuoto = campo == codice_vuoto;
    const auto descrivi = [&](const QString& d) {
        if (vuoto)
            descr_codice_vuoto->setText(d);
        else
            descr_codice_contenitore->setText(d);
    };
    if (campo->text().trimmed().isEmpty()) {
        descrivi(QString());
        return;
    }
    rec::Record a(type);
    if (leggiArticolo(campo->text(), a) && a.get(GruppoMerc) == QLatin1String("TV") &&
        a.get(SottogruppoMerc) == QLatin1String("VUO")) {
        descrivi(testo(a.get(DescrArt)) + u' ' + testo(a.get(DescrArt2)));
        return;
    }
    avviso(vuoto ? QStringLiteral("Codice vuoto inesistente.") : QStringLiteral("Codice contenitore inesistente."),
           vuoto ? QStringLiteral("Vuoti") : QStringLiteral("Contenitori"));
    campo->clear();
    descrivi(QString());
}

void articoli::controlloContrassegno()
{
    if (contriva_vend->text().trimmed().isEmpty()) {
        descr_contriva_vend->clear();
        return;
    }
    Contr_Su_Cont->setEnabled(true);
    rec::Record a(type);
    if (leggiArticolo(contriva_vend->text(), a) && a.get(GruppoMerc) == QLatin1String("TV") &&
        a.get(SottogruppoMerc) == QLatin1String("CIV")) {
        descr_contriva_vend->setText(testo(a.get(DescrArt)) + u' ' + testo(a.get(DescrArt2)));
        return;
    }
    avviso(QStringLiteral("Contrassegno IVA inesistente."), QStringLiteral("Contr.IVA"));
    contriva_vend->clear();
    descr_contriva_vend->clear();
    Contr_Su_Cont->setChecked(false);
    Contr_Su_Cont->setEnabled(false);
}

void articoli::controlloCodiceIva()
{
    const QString titolo = QStringLiteral("Anagrafica articoli - Codice IVA");
    if (codice_iva->text().trimmed().isEmpty()) {
        avviso(QStringLiteral("Campo Obbligatorio."), titolo);
        codice_iva->setEnabled(true);
        codice_iva->setText(QStringLiteral("20"));
        rimettiFuoco(codice_iva);
        return;
    }
    rec::Record ci(rec::RecCodIva::type);
    ci.set(rec::RecCodIva::CodTabella, u"CI ");
    double valore = 0;
    try {
        valore = vb::Val(codice_iva->text());
    } catch (const std::overflow_error&) {
        return;
    }
    testoCodiceIva(ci, vb::Format(valore, u"00"));
    if (host::LetturaEqRec32(HandleSessione, file::TABCOM, 1, ci.image(), 0) >= 0) {
        codice_iva->setText(vb::Format(valore, u"000"));
        descr_codiva->setText(testo(ci.get(rec::RecCodIva::DescrIva)));
        return;
    }
    avviso(QStringLiteral("Codice IVA inesistente."), titolo);
    rimettiFuoco(codice_iva);
}

void articoli::controlloContropartita()
{
    const QString titolo = QStringLiteral("Anagrafica articoli - Sottoconto");
    if (contrpart_ric->text().trimmed().isEmpty()) {
        avviso(QStringLiteral("Campo Obbligatorio."), titolo);
        descr_contrpart_ric->clear();
        rimettiFuoco(contrpart_ric);
        return;
    }
    if (const auto descr = descrizioneConto(contrpart_ric->text())) {
        descr_contrpart_ric->setText(*descr);
        return;
    }
    avviso(QStringLiteral("Sottoconto inesistente."), titolo);
    rimettiFuoco(contrpart_ric);
}

void articoli::uscitaGruppo()
{
    if (SaltaControlli)
        return;
    if (gruppo->text().trimmed().isEmpty()) {
        sottogruppo->clear();
        chiudi(sottogruppo);
        descr_gruppo->clear();
        descr_sottogruppo->clear();
        return;
    }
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
            descr_gruppo->clear();
            rimettiFuoco(gruppo);
        } else {
            descr_sottogruppo->setText(testo(g.get(rec::RecGruppoMerc::DescrGruppo)));
            scelta_gruppo();
        }
    }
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
    if (valore != 0)
        moltiplicatore->setText(formatoQuantita(valore));
    if (SaltaControlli)
        return;
    const TipoArticolo tipo = tipoArticolo(gruppo->text(), sottogruppo->text());
    if (valore == 0) {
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
    const auto formatoNoto = [&] {
        for (int i = 0; i < lista_frm->count(); ++i)
            if (numeroDecimale(lista_frm->item(i)->text()) == valore)
                return true;
        return false;
    };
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
        if (numeroDecimale(Litri_Bt->text()).value_or(1) == 0)
            Litri_Bt->setText(moltiplicatore->text());
    }
    um_secondaria->setEnabled(true);
    colore(um_secondaria, kColoreFuoco);
    um_secondaria->setFocus(Qt::OtherFocusReason);
}

void articoli::uscitaQuantita(QLineEdit* campo)
{
    colore(campo, kColoreNormale);
    pannello->setCaption(QString());
    const auto valore = numeroDecimale(campo->text());
    if (!valore) {
        numeroNonValido(campo);
        return;
    }
    campo->setText(*valore == 0 ? QStringLiteral("0,000") : formatoQuantita(*valore));
}

}  // namespace cellarix::velmedit
