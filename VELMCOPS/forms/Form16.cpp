/*
 * Runs a production from start to posting: it takes a product and a quantity, explodes the product
 * into component rows with quantity, loss and value, lets the user amend them and records the
 * result as warehouse movements. Leaving the product code decides whether the components come from
 * the bill of materials or from one article derived from a mask, and leaves that choice in
 * ArticoloDaScaricare. Leaving the quantity rebuilds the grid from it, so the product must be
 * settled first. For each component passoArticolo reads the article and its unit cost, then
 * passoRiga resolves the formula and adds the row. OK refuses to post while the failure flags of
 * the last explosion are set; otherwise it turns the grid into movements. INPUTQTA is the prompt
 * that gives a number to each letter found in a formula.
 */
#include "VELMCOPS/forms/Form16.h"

#include "VELMCOPS/Cantina.h"
#include "VELMCOPS/forms/Comuni.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "shared/forms/AlfaDoc.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/helpers/ControllaData.h"
#include "shared/helpers/ControllaNumero.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/PriceCodeRecords.h"
#include "shared/records/Record.h"
#include "shared/text/VbText.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace cellarix::velmcops {

namespace {

constexpr std::initializer_list<int16_t> kFileAperti = {host::file::TABAZI, host::file::TABCOM, host::file::ANGART,
                                                        host::file::MOVMAG, host::file::CONART, host::file::DIBA};
// The same six files as kFileAperti in another order. A file added to one list belongs in the
// other too.
constexpr std::initializer_list<int16_t> kFileChiusi = {host::file::TABAZI, host::file::ANGART, host::file::MOVMAG,
                                                        host::file::TABCOM, host::file::CONART, host::file::DIBA};

const QString kTitoloQuantita = QStringLiteral("QUANTITA'");
const QString kControllaDati = QStringLiteral("Impossibile Continuare. Controllare i dati inseriti");
constexpr int kRigheVisibili = 8;  // component rows the grid shows without scrolling

// The user left the value prompt instead of giving a value: the explosion stops there.
struct EsplosioneAnnullata {};

// Tells a formula letter still without a value from a number: exactly one capital from A to Z. "K"
// is one; "k", "KL" and "3" are not. Both the prompt and passoRiga use it to see whether
// ValoreSostituito has been given a value yet.
bool lettera(const QString& t)
{
    return t.size() == 1 && t[0] >= QLatin1Char('A') && t[0] <= QLatin1Char('Z');
}

}  // namespace

// ---- INPUTQTA ----

INPUTQTA::INPUTQTA(const QString& articolo, const QString& formula, QChar lettera, QWidget* parent)
    : QDialog(parent), ValoreSostituito(lettera)
{
    // ValoreSostituito starts as the letter itself and stays so until QtaSost_Uscita accepts a
    // number. A caller that still finds a letter after the prompt knows that no value was given.
    setObjectName(QStringLiteral("INPUTQTA"));
    setWindowTitle(QStringLiteral("Sostituzione valori su Qta"));
    auto* g = new QGridLayout(this);
    const auto etichetta = [this](const QString& nome, const QString& testo) {
        auto* l = new QLabel(testo, this);
        l->setObjectName(nome);
        return l;
    };
    g->addWidget(etichetta(QStringLiteral("Label1"), QStringLiteral("Articolo in Esame")), 0, 0);
    g->addWidget(etichetta(QStringLiteral("Label6"), articolo), 0, 1);
    g->addWidget(etichetta(QStringLiteral("Label2"), QStringLiteral("Quantità")), 1, 0);
    g->addWidget(etichetta(QStringLiteral("Label5"), formula), 1, 1);
    g->addWidget(etichetta(QStringLiteral("Label3"), QStringLiteral("Valore di ")), 2, 0);
    g->addWidget(etichetta(QStringLiteral("Label4"), QStringLiteral("(") + lettera + QLatin1Char(')')), 2, 1);
    QtaSost = campoTesto(this, "QtaSost", 0, 100);
    g->addWidget(QtaSost, 3, 0, 1, 2);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    // QDialog makes its push buttons auto-default, and Enter in the edit box would then press one
    // of them. With this off on both buttons, Enter does not confirm or cancel by itself.
    ok->setAutoDefault(false);
    auto* annulla = new QPushButton(QStringLiteral("&Annulla"), this);
    annulla->setObjectName(QStringLiteral("Command2"));
    annulla->setAutoDefault(false);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(ok);
    pulsanti->addWidget(annulla);
    g->addLayout(pulsanti, 4, 0, 1, 2);
    Campo c;
    c.uscita = [this] { QtaSost_Uscita(); };
    installaCampo(QtaSost, nullptr, c);
    FiltraTasti(QtaSost, kNumeri);
    // accept() and reject() both end in done(), so the check on the value sits there and serves
    // the buttons, Esc and the close box alike.
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(annulla, &QPushButton::clicked, this, [this] { reject(); });
    adjustSize();
    CentraForm(this);
}

// Takes the typed text as the value of the letter. Empty text is left alone; text that is not a
// number is erased with a beep and the focus comes back. In both cases ValoreSostituito keeps what
// it had.
void INPUTQTA::QtaSost_Uscita()
{
    QString t = QtaSost->text().trimmed();
    if (t.isEmpty())
        return;
    int16_t errore = 0;
    ControllaNumero(t, errore);
    const auto v = NumeroRegionale(t);
    if (errore != 0 || !v) {
        ui::beep();
        QtaSost->clear();
        QtaSost->setFocus(Qt::OtherFocusReason);
        return;
    }
    ValoreSostituito = TestoNumero(*v);
}

void INPUTQTA::done(int r)
{
    // Cancel, Esc and the close box leave the prompt whatever it holds: the caller gives up the explosion.
    if (r != Accepted) {
        QDialog::done(r);
        return;
    }
    // A value typed and confirmed without leaving the box counts as left.
    if (lettera(ValoreSostituito))
        QtaSost_Uscita();
    // The prompt still closes as accepted after this message. If no number was ever taken,
    // ValoreSostituito is still the letter, and the loop in passoRiga opens a fresh prompt for it.
    if (QtaSost->text().trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("La Quantità non può essere uguale a Zero."), kTitoloQuantita, ui::Buttons::OK,
                       ui::Icon::Question);
        QtaSost->setFocus(Qt::OtherFocusReason);
    }
    QDialog::done(r);
}

// ---- Form16 ----

Form16::Form16(QWidget* parent) : QDialog(parent)
{
    // Builds the window and nothing more. The session on the files is opened by Form_Load, which
    // can report a failure to the caller where a constructor could not.
    setObjectName(QStringLiteral("Form16"));
    costruisci();
}

Form16::~Form16()
{
    // Hidden while still whole: the controls' leave actions then know it is closing.
    hide();
    // Covers a window destroyed without passing through done(). caricato_ goes with each closing
    // call; it becomes true just before Form_Load tries to open the session.
    ChiudiSessione(caricato_, kFileChiusi);
}

// The end button, Esc and the close box all come through here, so the session is closed before
// exec() returns to the caller.
void Form16::done(int r)
{
    ChiudiSessione(caricato_, kFileChiusi);
    QDialog::done(r);
}

// The heading label doubles as the key to the parameters: Form_Load writes the section name in it,
// and the causals used at posting are looked up with this text. Rewording the label for display
// would make Parametro look in another section.
QString Form16::sezione() const
{
    return Label5->text();
}

void Form16::costruisci()
{
    // Created before the rest because CorniceDocumento and the field set-up further down are
    // handed this pointer.
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));

    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setFrameShape(QFrame::Box);
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setFrameShape(QFrame::Box);
    Perc_Sfrido = campoTesto(this, "Perc_Sfrido", 0, 60);
    auto* testa = new QHBoxLayout;
    testa->addWidget(Label5);
    testa->addWidget(Label7);
    testa->addWidget(new QLabel(QStringLiteral("% Sfrido fisso"), this));
    testa->addWidget(Perc_Sfrido);

    // The shared helper builds the frame and its fields. The pointers are kept as members because
    // the leave actions and the posting read those fields directly.
    const CampiDocumento documento = CorniceDocumento(this, QStringLiteral("Estremi Documento"), pannello);
    ComboDepositi = documento.ComboDepositi;
    NumeroDoc = documento.NumeroDoc;
    AlfaDoc = documento.AlfaDoc;
    DataDoc = documento.DataDoc;

    // The lot number is a child of this frame together with the approval number and date, so
    // hiding the frame in Form_Load takes all three away, and their notes with them when they are
    // empty.
    Frame3 = new QGroupBox(QStringLiteral("Estremi Approvazione"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    NumeroApprov = campoTesto(Frame3, "NumeroApprov", 0, 120);
    DataApprov = new CampoData(Frame3);
    DataApprov->setObjectName(QStringLiteral("DataApprov"));
    Numero_Lotto = campoTesto(Frame3, "Numero_Lotto", 21, 180);
    auto* l3 = new QHBoxLayout(Frame3);
    l3->addWidget(new QLabel(QStringLiteral("Autor. CCIAAN n."), Frame3));
    l3->addWidget(NumeroApprov);
    l3->addWidget(new QLabel(QStringLiteral("del"), Frame3));
    l3->addWidget(DataApprov);
    l3->addWidget(new QLabel(QStringLiteral("Lotto N."), Frame3));
    l3->addWidget(Numero_Lotto);

    auto* Frame1 = new QGroupBox(QStringLiteral("Prodotto da lanciare (Carico)"), this);
    Frame1->setObjectName(QStringLiteral("Frame1_0"));
    cod_p = campoTesto(Frame1, "cod_p_0", 0, 130);
    des_p = campoTesto(Frame1, "des_p_0", 0, 300);
    // The description comes from the article record. Read-only and without focus, it cannot be
    // typed in and the keyboard passes straight from the code to the quantity.
    des_p->setReadOnly(true);
    des_p->setFocusPolicy(Qt::NoFocus);
    QTA = campoTesto(Frame1, "QTA_0", 0, 110);
    Label4 = new QLabel(Frame1);
    Label4->setObjectName(QStringLiteral("Label4_0"));
    auto* l1 = new QGridLayout(Frame1);
    l1->addWidget(new QLabel(QStringLiteral("Codice Prodotto:"), Frame1), 0, 0);
    l1->addWidget(cod_p, 1, 0);
    l1->addWidget(new QLabel(QStringLiteral("Descrizione:"), Frame1), 0, 1);
    l1->addWidget(des_p, 1, 1);
    l1->addWidget(new QLabel(QStringLiteral("Quantità Movimentata:"), Frame1), 0, 2);
    l1->addWidget(QTA, 1, 2);
    l1->addWidget(Label4, 1, 3);

    auto* Frame4 = new QGroupBox(QStringLiteral("Caricamento/Variazione/Annullamento Componenti delle Distinta"), this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Grid1 = new QTableWidget(Frame4);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    // Cells are not edited in place: changes go through the boxes below the grid and the CmdArt
    // buttons. Single selection of whole rows matches rigaCorrente_, which can hold one row.
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->verticalHeader()->hide();
    ARTICOLO = campoTesto(Frame4, "ARTICOLO", 0, 130);
    DESCRIZIONE = campoTesto(Frame4, "DESCRIZIONE", 0, 250);
    UM = campoTesto(Frame4, "UM", 0, 30);
    QTA_UTI = campoTesto(Frame4, "QTA_UTI", 0, 100);
    PERDITE = campoTesto(Frame4, "PERDITE", 0, 100);
    CST_ST = campoTesto(Frame4, "CST_ST", 0, 100);
    // These three are filled by the code: description and unit from the article, the value from
    // CalcolaValScarico, or all of them from a clicked row.
    for (QLineEdit* c : {DESCRIZIONE, UM, CST_ST}) {
        c->setReadOnly(true);
        c->setFocusPolicy(Qt::NoFocus);
    }
    auto* l4 = new QGridLayout(Frame4);
    l4->addWidget(Grid1, 0, 0, 1, 9);
    const std::pair<const char*, QLineEdit*> campi[] = {{"Cod. Articolo", ARTICOLO}, {"Descrizione dell'Articolo", DESCRIZIONE},
                                                        {"U.m", UM},                 {"Qta Utilizz.", QTA_UTI},
                                                        {"Perdite", PERDITE},        {"Valore", CST_ST}};
    // The counter runs on from the fields to the buttons: six fields take columns 0 to 5 and three
    // buttons 6 to 8, which makes the nine columns the grid spans above them.
    int col = 0;
    for (const auto& [testo, c] : campi) {
        l4->addWidget(new QLabel(QString::fromUtf8(testo), Frame4), 1, col);
        l4->addWidget(c, 2, col++);
    }
    // The position carries the meaning: CmdArt_Click takes 0 as insert, 1 as change and the
    // remaining one as removal. Reordering the captions alone would give the buttons the wrong
    // action.
    const char* bottoni[] = {"&INS", "&VAR", "&CAN"};
    for (int i = 0; i < 3; ++i) {
        CmdArt[i] = new QPushButton(QString::fromLatin1(bottoni[i]), Frame4);
        CmdArt[i]->setObjectName(QStringLiteral("CmdArt_%1").arg(i));
        CmdArt[i]->setAutoDefault(false);
        l4->addWidget(CmdArt[i], 2, col++);
        connect(CmdArt[i], &QPushButton::clicked, this, [this, i] { CmdArt_Click(i); });
    }

    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command3 = new QPushButton(QStringLiteral("&Annulla"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command2 = new QPushButton(QStringLiteral("&Fine Lav."), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    auto* pulsanti = new QHBoxLayout;
    for (QPushButton* b : {Command2, Command3, Command1}) {
        b->setAutoDefault(false);
        pulsanti->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(testa);
    layout->addWidget(documento.cornice);
    layout->addWidget(Frame3);
    layout->addWidget(Frame1);
    layout->addWidget(Frame4);
    layout->addLayout(pulsanti);
    layout->addWidget(pannello);

    // This order differs from the layout on purpose of data: the waste percentage stands at the
    // top of the window but is visited before the product and the quantity, since leaving the
    // quantity starts the explosion, which reads the percentage.
    const QList<QWidget*> tab{ComboDepositi, AlfaDoc,  NumeroDoc, DataDoc, NumeroApprov, DataApprov, Numero_Lotto,
                              Perc_Sfrido,   cod_p,    QTA,       ARTICOLO, QTA_UTI,     PERDITE,    Command1,
                              Command3,      Command2};
    for (int k = 0; k + 1 < tab.size(); ++k)
        setTabOrder(tab[k], tab[k + 1]);

    // Set-up for the fields that need a hint and at most a leave action. cod_p and ARTICOLO also
    // have an F4 list, so they fill their own Campo below and keep the default of svuotaPannello.
    const auto semplice = [this](QLineEdit* c, const QString& suggerimento, std::function<void()> uscita = {}) {
        Campo o;
        o.suggerimento = suggerimento;
        o.svuotaPannello = false;
        o.uscita = std::move(uscita);
        installaCampo(c, pannello, o);
    };
    InstallaData(DataApprov, pannello, QStringLiteral("Data del documento di approvazione della CCIIAA"));
    semplice(NumeroApprov, QStringLiteral("Numero del documento di approvazione della CCIIAA"));
    semplice(Numero_Lotto, QStringLiteral("Numero di lotto attribuito alla operazione"));
    semplice(Perc_Sfrido, QStringLiteral("Indicare la % fissa di sfrido calcolata sul vino scaricato"),
             [this] { Perc_Sfrido->setText(FormattaValore(Perc_Sfrido->text())); });
    Campo prodotto;
    prodotto.suggerimento = QStringLiteral("Codice dell'articolo da esplodere (F4 = lista)");
    prodotto.uscita = [this] { cod_p_Uscita(); };
    prodotto.f4 = [this] { CercaArticolo(this, cod_p, des_p); };
    installaCampo(cod_p, pannello, prodotto);
    semplice(QTA, QStringLiteral("Quantità del prodotto da Caricare"), [this] { QTA_Uscita(); });
    FiltraTasti(QTA, kNumeri);

    Campo articolo;
    articolo.suggerimento = QStringLiteral("Codice dell'articolo da Scaricare");
    // InizializzaGriglia leaves the buttons disabled; entering this box or clicking a row enables
    // them. CmdArt_Click then checks for itself whether there is something to act on.
    articolo.entrata = [this] {
        for (QPushButton* b : CmdArt)
            b->setEnabled(true);
    };
    articolo.uscita = [this] { ARTICOLO_Uscita(); };
    articolo.f4 = [this] { CercaArticolo(this, ARTICOLO, DESCRIZIONE); };
    installaCampo(ARTICOLO, pannello, articolo);
    semplice(QTA_UTI, QStringLiteral("Quantità del prodotto da Scaricare"), [this] { QTA_UTI_Uscita(); });
    semplice(PERDITE, QStringLiteral("Quantità del prodotto da Scaricare come perdita"), [this] { PERDITE_Uscita(); });
    FiltraTasti(QTA_UTI, kNumeri);
    FiltraTasti(PERDITE, kNumeri);

    // The deposit code is the first three characters of the list entry, kept in stato() where the
    // posting takes it from. It is read on leaving as well as on a choice, because activated is
    // not emitted when the user tabs past the entry already shown.
    const auto prendiDeposito = [this] { stato().DepositoLavoro = ComboDepositi->currentText().left(3); };
    connect(ComboDepositi, &QComboBox::activated, this, prendiDeposito);
    AllUscita(ComboDepositi, prendiDeposito);
    connect(Grid1, &QTableWidget::clicked, this, [this](const QModelIndex& i) { Grid1_Click(i.row()); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { reject(); });
}

bool Form16::Form_Load()
{
    // 0 is bottling and any other value is packaging. Label5 has to be written before the
    // Parametro calls below, because sezione() reads its text.
    if (stato().TipoProduzione == 0) {
        Label5->setText(sezione::Imbottigliamento);
        setWindowTitle(QStringLiteral("Produzione per Imbottigliamento"));
    } else {
        Label5->setText(sezione::Confezionamento);
        setWindowTitle(QStringLiteral("Produzione per Confezionamento"));
        // Disabled as well as hidden: Command1_Click checks the approval date just when its field
        // is enabled.
        DataApprov->setEnabled(false);
        NumeroApprov->setEnabled(false);
        Frame3->setEnabled(false);
        Frame3->hide();
    }
    AlfaDoc->setText(Parametro(sezione(), chiave::Alfa));
    Perc_Sfrido->setText(FormattaValore(Parametro(sezione(), chiave::Sfrido)));
    // The mask of the article to unload is kept in this label, and cod_p_Uscita reads it back from
    // here.
    Label7->setText(Parametro(sezione(), chiave::ArtScaricato));
    adjustSize();
    CentraForm(this);
    // Set before the attempt, so a failed opening calls ChiudiSessione with the same value as a
    // window that was fully loaded.
    caricato_ = true;
    if (!ApriSessione(kFileAperti)) {
        ChiudiSessione(caricato_, kFileChiusi);
        return false;
    }
    // The deposits are read through the session handle, so this cannot come before ApriSessione
    // has succeeded.
    CaricaListaDepositi(stato().hWndSessione, ComboDepositi);
    InizializzaGriglia();
    ComboDepositi->setFocus(Qt::OtherFocusReason);
    return true;
}

// Reads the product and settles where its components come from. ArticoloDaScaricare left empty
// sends PreparaGriglia to the bill of materials; filled, it names the single article to unload. An
// unknown code clears the description and takes the focus back.
void Form16::cod_p_Uscita()
{
    const qintptr h = stato().hWndSessione;
    const QByteArray immagine = LeggiArticolo(h, cod_p->text());
    if (immagine.isEmpty()) {
        ui::messageBox(QStringLiteral("Codice Articolo inesistente."), QStringLiteral("Articoli"), ui::Buttons::OK,
                       ui::Icon::Exclamation);
        des_p->clear();
        cod_p->setFocus(Qt::OtherFocusReason);
        return;
    }
    const rec::Record a(rec::RecAngart::type, immagine);
    MostraDallInizio(des_p, a.get(rec::RecAngart::DescrArt) + QLatin1Char(' ') + a.get(rec::RecAngart::DescrArt2));
    Label4->setText(a.get(rec::RecAngart::UnMisPrinc));
    // Kept for the derived article: PreparaGriglia divides it by that article's capacity to get
    // the quantity for one unit of product.
    CapacitaProdotto = a.get(rec::RecAngart::Capacita);
    // Emptied before the bill is looked up, so a product that has a bill does not inherit the
    // article derived for the previous product.
    ArticoloDaScaricare.clear();
    rec::Record d(rec::RecDiba::type);
    d.set(rec::RecDiba::TipoRecDiba, QStringLiteral("R0"));
    d.set(rec::RecDiba::CodArtComposto, cod_p->text());
    d.set(rec::RecDiba::VarianteDiba, QStringLiteral("001"));
    // Row 001 is where PreparaGriglia starts counting, so finding it is enough to know that there
    // is a bill. A result above zero means the record was found.
    if (host::LetturaEqRec32(h, host::file::DIBA, 1, d.image(), 0) > 0)
        return;
    const QString maschera = Label7->text();
    // Thirteen question marks would copy the product's own code, so that mask counts as none, like
    // an empty one. The components are then typed by hand and ArticoloDaScaricare stays empty.
    if (maschera.trimmed().isEmpty() || maschera.trimmed() == QString(13, QLatin1Char('?'))) {
        ui::messageBox(QStringLiteral("ATTENZIONE!, QUESTO PRODOTTO NON HA LA DISTINTA BASE. OCCORRE PERTANTO INSERIRE "
                                      "MANUALMENTE I COMPONENTI DA SCARICARE"),
                       QStringLiteral("Articolo"), ui::Buttons::OK, ui::Icon::Question);
        return;
    }
    QString derivato;
    const QString prodotto = cod_p->text();
    for (int k = 0; k < 13 && k < maschera.size(); ++k)
        derivato += maschera[k] == QLatin1Char('?') ? (k < prodotto.size() ? prodotto[k] : QLatin1Char(' ')) : maschera[k];
    const QString codice = derivato.trimmed();
    // The derived code is stored only if the article exists. Otherwise the explosion finds neither
    // a derived article nor a bill and leaves the grid empty for manual entry.
    if (LeggiArticolo(h, codice).isEmpty()) {
        ui::messageBox(QStringLiteral("ATTENZIONE!, L'ARTICOLO ") + codice + QStringLiteral(" NON ESISTE"),
                       QStringLiteral("Articolo"), ui::Buttons::OK, ui::Icon::Question);
        return;
    }
    ArticoloDaScaricare = derivato;
    ui::messageBox(QStringLiteral("ATTENZIONE!, QUESTO PRODOTTO NON HA LA DISTINTA BASE. VERRA' PROPOSTO LO SCARICO "
                                  "DELL'ARTICOLO ") + codice,
                   QStringLiteral("Articolo"), ui::Buttons::OK, ui::Icon::Question);
}

// Checks the quantity and starts the explosion. A valid value other than zero rebuilds the grid
// from nothing, so rows inserted or changed by hand are lost when this runs again.
void Form16::QTA_Uscita()
{
    QString t = QTA->text().trimmed();
    if (!t.isEmpty()) {
        int16_t errore = 0;
        ControllaNumero(t, errore);
        // A production loads a quantity: one below zero would unload its components' opposite.
        const auto v = NumeroRegionale(t);
        if (errore != 0 || !v || *v < 0) {
            ui::beep();
            QTA->clear();
            QTA->setFocus(Qt::OtherFocusReason);
            return;
        }
        QTA->setText(FormattaQta(QTA->text().trimmed()));
    }
    if (Numero(QTA->text()) != 0) {
        PreparaGriglia();
        return;
    }
    ui::messageBox(QStringLiteral("La quantità non può essere uguale a Zero."), kTitoloQuantita, ui::Buttons::OK,
                   ui::Icon::Question);
    // Zero or an empty box does not touch the grid: 1 is put in its place, and the explosion waits
    // for the field to be left again.
    QTA->setText(QStringLiteral("1"));
    QTA->setFocus(Qt::OtherFocusReason);
}

// ---- The grid ----

void Form16::InizializzaGriglia()
{
    // Other methods address these columns by number: Produzione reads 1, 4, 5 and 6, and the edit
    // boxes match 1 to 6 in order. Moving a column means changing those methods too.
    static const std::pair<const char*, int> colonne[] = {{"Nr.", 400},           {"Componente", 1300},
                                                         {"Descrizione Componente", 3500}, {"UM", 350},
                                                         {"Qta Scarico", 1400},   {"Qta Perdita", 1400},
                                                         {"Valore Totale", 1400}, {"Esistenza", 1450}};
    Grid1->setRowCount(0);
    Grid1->setColumnCount(8);
    QStringList intestazioni;
    for (int c = 0; c < 8; ++c)
        intestazioni << QString::fromLatin1(colonne[c].first);
    Grid1->setHorizontalHeaderLabels(intestazioni);
    // The widths in twips are those of the original font: the row number and a 13-character code are
    // to be read whole in this one, and eight rows seen without scrolling.
    const QFontMetrics fm(Grid1->font());
    const int margine = 4 * Grid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Grid1) + 4;
    const int minime[] = {fm.horizontalAdvance(QStringLiteral("000")) + margine,
                          fm.horizontalAdvance(QString(13, QLatin1Char('W'))) + margine};
    // Each column takes the widest of three measures: the converted width, the font's minimum for
    // the first two columns, and what the heading needs. By integer division 400 twips become 26
    // pixels and 1300 become 86.
    for (int c = 0; c < 8; ++c)
        Grid1->setColumnWidth(c, std::max({colonne[c].second / 15,  // twips to pixels at 96 dpi
                                           c < 2 ? minime[c] : 0, Grid1->horizontalHeader()->sectionSizeHint(c)}));
    const int riga = fm.height() + 6;
    Grid1->verticalHeader()->setDefaultSectionSize(riga);
    // Heading, eight rows and the frame above and below. A minimum and not a set height, so the
    // grid can still grow with the window.
    Grid1->setMinimumHeight(Grid1->horizontalHeader()->sizeHint().height() + kRigheVisibili * riga +
                            2 * Grid1->frameWidth());
    // -1 stands for no row chosen; change and removal do nothing while it holds.
    rigaCorrente_ = -1;
    for (QPushButton* b : CmdArt)
        b->setEnabled(false);
}

// rigaCorrente_ goes together with the rows. Left behind, it could fall on a row of the next
// explosion, and a change or removal would hit the wrong component.
void Form16::PulisciGriglia()
{
    Grid1->setRowCount(0);
    rigaCorrente_ = -1;
}

// An empty ARTICOLO is how Command1_Click knows that no row is still being worked on, so the boxes
// must be emptied after each insertion, change or removal.
void Form16::PulisciCampi()
{
    for (QLineEdit* c : {ARTICOLO, DESCRIZIONE, UM, QTA_UTI, PERDITE, CST_ST})
        c->clear();
}

// Appends a row with an item in all eight cells; value() gives empty text for a cell the list
// lacks. The methods that call item()->text() rely on this and do not test for null.
void Form16::aggiungiRiga(const QStringList& celle)
{
    const int r = Grid1->rowCount();
    Grid1->insertRow(r);
    for (int c = 0; c < 8; ++c)
        Grid1->setItem(r, c, new QTableWidgetItem(celle.value(c)));
}

bool Form16::passoArticolo(const QString& codice, const QString& flagCosto, QByteArray& articolo, bool& vino,
                           double& esistenza)
{
    // The unit cost is left in ValoreUnitario0 for the passoRiga call that follows. When the
    // article is not on file the result is false, and vino, esistenza and ValoreUnitario0 keep
    // their earlier values.
    const qintptr h = stato().hWndSessione;
    articolo = LeggiArticolo(h, codice);
    if (articolo.isEmpty())
        return false;
    const rec::Record a(rec::RecAngart::type, articolo);
    ValoreUnitario0 = TestoRegionale(a.get(rec::RecAngart::CostoStandard)).trimmed();
    // An article with both a category and a capacity counts as wine. passoRiga applies the waste
    // percentage to these alone.
    vino = !a.get(rec::RecAngart::CodCategoria).trimmed().isEmpty() && a.get(rec::RecAngart::Capacita) != 0;
    const Progressivi p = LeggiProgressivi(h, codice);
    // Without a record of the deposit the stock is none, not another article's.
    esistenza = p.letti ? p.entrate - p.uscite : 0;
    // The average cost of the loads replaces the standard cost unless the component's flag is "S".
    // With a standard cost of 2 and 400 units loaded for a value of 1000, the cost becomes 2.5;
    // with "S" it stays 2. Testing the loaded quantity first also avoids a division by zero.
    if (p.letti && p.entrate != 0 && p.valoreEntrate != 0 && flagCosto.trimmed() != QLatin1String("S"))
        ValoreUnitario0 = FormattaValore(TestoRegionale(p.valoreEntrate / p.entrate));
    return true;
}

void Form16::passoRiga(const QString& nr, const QString& codice, const QString& descrizione, const QString& um,
                       const QString& formula, bool vino, double esistenza)
{
    const auto nonAccettata = [] {
        ui::messageBox(QStringLiteral("La formula non è accettata dal Programma."), kTitoloQuantita, ui::Buttons::OK,
                       ui::Icon::Question);
    };
    // Recorded before anything below can throw: the error message of PreparaGriglia names the
    // component and the formula from here, and Command1_Click names the component again.
    componenteInEsame_ = codice;
    formulaInEsame_ = formula.trimmed();
    const auto chiedi = [this, &codice](QChar c, const QString& corrente) {
        QString valore(c);
        // A prompt confirmed without a number hands the letter back, and the loop asks again.
        // Leaving the prompt throws instead, which abandons the whole explosion and not just this
        // component.
        while (lettera(valore)) {
            INPUTQTA d(codice, corrente, c, this);
            if (d.exec() != QDialog::Accepted)
                throw EsplosioneAnnullata{};
            valore = d.ValoreSostituito;
        }
        // Written with an exponent, the value would make the formula another one.
        if (valore.contains(QLatin1Char('E'), Qt::CaseInsensitive) || !EntraNellaRiga(vb::Val(valore)))
            throw ErroreFormula(6, QStringLiteral("ha per la lettera ") + c + QStringLiteral(" il valore ") + valore +
                                       QStringLiteral(", fuori dai limiti di un movimento di magazzino"));
        return valore;
    };
    double quantita = 0;
    const std::optional<QString> risolto = RisolviFormula(formula.trimmed(), chiedi);
    // No result gives the message, while a blank result passes without one. In both cases the
    // quantity stays 0 and the row still enters the grid, with a value of zero.
    if (!risolto) {
        nonAccettata();
    } else if (!risolto->trimmed().isEmpty()) {
        QString testo = *risolto;
        int16_t errore = 0;
        ControllaNumero(testo, errore);
        testo = FormattaQta(testo);
        if (testo.startsWith(QLatin1Char('.')))
            testo.prepend(QLatin1Char('0'));
        // The formula gives the quantity for one unit of product: 0.75 with 200 units to produce
        // makes 150 to unload.
        if (const auto v = NumeroRegionale(testo))
            quantita = Numero(QTA->text()) * *v;
        else
            nonAccettata();
    }
    QString perdita = QStringLiteral("0,00000");
    const double sfrido = Numero(Perc_Sfrido->text());
    // The loss is a percentage on top of the quantity, which is not reduced. For wine, 150 at 3
    // percent gives 4.5.
    if (sfrido != 0 && vino && quantita != 0) {
        perdita = FormattaQta(TestoRegionale(quantita * sfrido / 100));
        // A component counted in whole units loses whole units, rounded down: 150 at 3 percent
        // gives 4 and not 4.5. With a quantity such as 150.5 the decimals are kept.
        if (quantita == std::floor(quantita))
            perdita = TestoRegionale(std::floor(Numero(perdita)));
    }
    // This is the value of the quantity alone. Produzione later shares it out between the unload
    // and the loss.
    const double valore = quantita == 0 ? 0 : Numero(ValoreUnitario0) * quantita;
    // Checked before the row is added, so a number too large for a movement stops the explosion
    // here and not halfway through the posting.
    if (!EntraNellaRiga(quantita) || !EntraNellaRiga(Numero(perdita)) || !EntraNellaRiga(valore))
        throw ErroreFormula(6, QStringLiteral("dà una quantità o un valore troppo grande per un movimento di magazzino"));
    aggiungiRiga({nr, codice, descrizione, um, FormattaQta(TestoRegionale(quantita)), FormattaQta(perdita),
                  FormattaValore(TestoRegionale(valore)), FormattaQta(TestoRegionale(esistenza))});
}

// Rebuilds the grid for the current product and quantity. It writes either one row for the derived
// article or the rows of the bill in order. Both exceptions end with an empty grid and
// esplosioneFallita_ set, which blocks the posting until the quantity is given again or the run is
// dropped.
void Form16::PreparaGriglia()
{
    PulisciGriglia();
    PulisciCampi();
    // The names of the previous try are cleared too: the error message chooses its wording by
    // whether formulaInEsame_ is empty.
    componenteInEsame_.clear();
    formulaInEsame_.clear();
    esplosioneFallita_ = false;
    esplosioneAnnullata_ = false;
    const qintptr h = stato().hWndSessione;
    try {
        QByteArray articolo;
        bool vino = false;
        double esistenza = 0;
        if (!ArticoloDaScaricare.isEmpty()) {
            if (!passoArticolo(ArticoloDaScaricare.trimmed(), QString(), articolo, vino, esistenza))
                return;
            const rec::Record a(rec::RecAngart::type, articolo);
            const float capacita = a.get(rec::RecAngart::Capacita);
            componenteInEsame_ = a.get(rec::RecAngart::CodArt).trimmed();
            // The capacity is the divisor below. formulaInEsame_ is still empty at this point, so
            // the message speaks of the article and not of a formula.
            if (capacita == 0)
                throw ErroreFormula(11, QStringLiteral("ha capacità zero: la quantità da scaricare non si può calcolare"));
            // The ratio of the capacities is passed as if it were a formula: a product of capacity
            // 0.75 drawn from an article of capacity 1 needs 0.75 for each unit. It holds no
            // letters, so there is nothing to ask the user.
            passoRiga(QStringLiteral("001"), a.get(rec::RecAngart::CodArt).trimmed(), a.get(rec::RecAngart::DescrArt),
                      a.get(rec::RecAngart::UnMisPrinc), TestoRegionale(double(CapacitaProdotto / capacita)), vino, esistenza);
            return;
        }
        // Bill rows are numbered 001, 002 and so on in VarianteDiba, and the first number not
        // found ends the bill. Rows must therefore follow one another: after 001 and 002, a row
        // 004 without a 003 is not reached.
        for (int progressivo = 1;; ++progressivo) {
            rec::Record d(rec::RecDiba::type);
            d.set(rec::RecDiba::TipoRecDiba, QStringLiteral("R0"));
            d.set(rec::RecDiba::CodArtComposto, cod_p->text());
            d.set(rec::RecDiba::VarianteDiba, QStringLiteral("%1").arg(progressivo, 3, 10, QLatin1Char('0')));
            if (host::LetturaEqRec32(h, host::file::DIBA, 1, d.image(), 0) <= 0)
                return;
            const QString componente = d.get(rec::RecDiba::CodArtComponente);
            vino = false;
            if (!passoArticolo(componente, d.get(rec::RecDiba::FlagCosto), articolo, vino, esistenza))
                continue;
            const rec::Record a(rec::RecAngart::type, articolo);
            passoRiga(d.get(rec::RecDiba::VarianteDiba), componente.trimmed(), a.get(rec::RecAngart::DescrArt),
                      d.get(rec::RecDiba::UnMisComponente), d.get(rec::RecDiba::FormulaDiba).trimmed(), vino, esistenza);
        }
    } catch (const ErroreFormula& e) {
        // A grid without that component (and those after it) would post the run without them: the
        // explosion leaves nothing, and the quantity is asked again once the bill is corrected.
        PulisciGriglia();
        PulisciCampi();
        esplosioneFallita_ = true;
        QString testo = QStringLiteral("SI E' VERIFICATO L'ERRORE") + vb::Str(e.numero) +
                        QStringLiteral(" NELLA Routine PreparaGriglia.");
        // Without a reason in the exception the user sees just the error number. With one, the
        // text points at the formula if one was being resolved, otherwise at the article.
        if (!e.motivo.isEmpty()) {
            testo += QStringLiteral("\r\n") +
                     (formulaInEsame_.isEmpty()
                          ? QStringLiteral("L'articolo ") + componenteInEsame_
                          : QStringLiteral("La formula \"") + formulaInEsame_ + QStringLiteral("\" del componente ") +
                                componenteInEsame_) +
                     QLatin1Char(' ') + e.motivo + QStringLiteral(".\r\nL'operazione non può essere registrata.");
        }
        ui::messageBox(testo, QStringLiteral("errore"), ui::Buttons::OK, ui::Icon::Question);
    } catch (const EsplosioneAnnullata&) {
        // Half a bill in the grid would post the run without the rest of its components.
        PulisciGriglia();
        PulisciCampi();
        esplosioneFallita_ = true;
        // A cancelled explosion sets both flags. The second lets Command1_Click tell the user it
        // was cancelled instead of blaming a formula.
        esplosioneAnnullata_ = true;
        ui::messageBox(QStringLiteral("Esplosione della distinta base annullata: i componenti non sono stati calcolati e "
                                      "l'operazione non può essere registrata. Indicare di nuovo la quantità per ripeterla."),
                       kTitoloQuantita, ui::Buttons::OK, ui::Icon::Exclamation);
    }
}

void Form16::Grid1_Click(int riga)
{
    for (QPushButton* b : CmdArt)
        b->setEnabled(true);
    // Remembered for the change and removal buttons, which act on this row and not on the grid's
    // selection.
    rigaCorrente_ = riga;
    if (riga < 0 || riga >= Grid1->rowCount())
        return;
    const std::array<QLineEdit*, 6> campi{ARTICOLO, DESCRIZIONE, UM, QTA_UTI, PERDITE, CST_ST};
    // The boxes take columns 1 to 6. The row number in column 0 and the stock in column 7 have no
    // box.
    for (int c = 0; c < 6; ++c)
        campi[c]->setText(Grid1->item(riga, c + 1)->text());
    // Leaving ARTICOLO reloads CostoComponente, which a click does not set and which
    // CalcolaValScarico needs when the quantity or the loss is changed.
    ARTICOLO->setFocus(Qt::OtherFocusReason);
}

void Form16::ARTICOLO_Uscita()
{
    // Leaving the code empty is the way out of row entry: the boxes are cleared and the focus goes
    // to OK.
    if (ARTICOLO->text().trimmed().isEmpty()) {
        PulisciCampi();
        Command1->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The product and its quantity come first because leaving the quantity rebuilds the grid, and
    // rows entered before that would be wiped.
    if (cod_p->text().trimmed().isEmpty() || Numero(QTA->text()) == 0) {
        ui::messageBox(QStringLiteral("Indicare prima l'articolo da produrre."), QStringLiteral("Articoli"), ui::Buttons::OK,
                       ui::Icon::Exclamation);
        cod_p->setFocus(Qt::OtherFocusReason);
        return;
    }
    const qintptr h = stato().hWndSessione;
    const QByteArray immagine = LeggiArticolo(h, ARTICOLO->text());
    if (immagine.isEmpty()) {
        ui::messageBox(QStringLiteral("Codice Articolo inesistente."), QStringLiteral("Articoli"), ui::Buttons::OK,
                       ui::Icon::Exclamation);
        for (QLineEdit* c : {ARTICOLO, DESCRIZIONE, UM})
            c->clear();
        ARTICOLO->setFocus(Qt::OtherFocusReason);
        return;
    }
    const rec::Record a(rec::RecAngart::type, immagine);
    MostraDallInizio(DESCRIZIONE, a.get(rec::RecAngart::DescrArt) + QLatin1Char(' ') + a.get(rec::RecAngart::DescrArt2));
    UM->setText(a.get(rec::RecAngart::UnMisPrinc));
    CostoComponente = TestoRegionale(a.get(rec::RecAngart::CostoStandard)).trimmed();
    const Progressivi p = LeggiProgressivi(h, ARTICOLO->text());
    // Here the standard cost comes first and the average of the loads stands in when it is zero:
    // no standard cost and 400 units loaded for 1000 give 2.5. passoArticolo gives the average
    // precedence instead.
    if (p.letti && p.entrate != 0 && p.valoreEntrate != 0 && Numero(CostoComponente) == 0)
        CostoComponente = TestoRegionale(p.valoreEntrate / p.entrate);
}

void Form16::QTA_UTI_Uscita()
{
    QString t = QTA_UTI->text().trimmed();
    if (!t.isEmpty()) {
        int16_t errore = 0;
        ControllaNumero(t, errore);
        // Values below zero are not refused here, unlike in QTA_Uscita.
        if (errore != 0 || !NumeroRegionale(t)) {
            ui::beep();
            QTA_UTI->clear();
            QTA_UTI->setFocus(Qt::OtherFocusReason);
        } else {
            QTA_UTI->setText(FormattaQta(QTA_UTI->text().trimmed()));
        }
    }
    // Zero is an error just when an article is in hand; with the code empty the user can pass
    // through this box. The value is not recalculated on the way back to ARTICOLO.
    if (Numero(QTA_UTI->text()) == 0 && !ARTICOLO->text().trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Il valore della quantità non può essere uguale a Zero."), kTitoloQuantita,
                       ui::Buttons::OK, ui::Icon::Question);
        ARTICOLO->setFocus(Qt::OtherFocusReason);
        return;
    }
    CalcolaValScarico();
}

// Works like the quantity's check, but an empty or zero loss is accepted, since a row may have
// none.
void Form16::PERDITE_Uscita()
{
    QString t = PERDITE->text().trimmed();
    if (!t.isEmpty()) {
        int16_t errore = 0;
        ControllaNumero(t, errore);
        if (errore != 0 || !NumeroRegionale(t)) {
            ui::beep();
            PERDITE->clear();
            PERDITE->setFocus(Qt::OtherFocusReason);
        } else {
            PERDITE->setText(FormattaQta(PERDITE->text().trimmed()));
        }
    }
    CalcolaValScarico();
}

// The value covers what is used and what is lost, at the cost ARTICOLO_Uscita left in
// CostoComponente: 10 used and 2 lost at 2.5 make 30.
void Form16::CalcolaValScarico()
{
    const double costo = Numero(CostoComponente);
    CST_ST->setText(FormattaValore(TestoRegionale(Numero(QTA_UTI->text()) * costo + Numero(PERDITE->text()) * costo)));
}

void Form16::CmdArt_Click(int i)
{
    // All three buttons need an article and a quantity other than zero in the boxes.
    if (Numero(QTA_UTI->text()) == 0 || ARTICOLO->text().trimmed().isEmpty())
        return;
    // True when the clicked row is still there; insertion does not need it, change and removal do.
    const bool dati = rigaCorrente_ >= 0 && rigaCorrente_ < Grid1->rowCount();
    if (i == 0) {
        // A row added by hand shows the stock of its article on the deposit.
        const Progressivi p = LeggiProgressivi(stato().hWndSessione, ARTICOLO->text());
        // The number is the row count plus one cut to three digits: after 4 rows "005", after 12
        // "013", after 99 "100". It serves for display and messages; the movements do not carry
        // it.
        aggiungiRiga({(QStringLiteral("00") + QString::number(Grid1->rowCount() + 1)).right(3), ARTICOLO->text(),
                      DESCRIZIONE->text(), UM->text(), FormattaQta(QTA_UTI->text()), FormattaQta(PERDITE->text()),
                      FormattaValore(CST_ST->text()), FormattaQta(TestoRegionale(p.letti ? p.entrate - p.uscite : 0))});
    } else if (i == 1) {
        if (!dati)
            return;
        const std::array<QLineEdit*, 6> campi{ARTICOLO, DESCRIZIONE, UM, QTA_UTI, PERDITE, CST_ST};
        for (int c = 0; c < 6; ++c)
            Grid1->item(rigaCorrente_, c + 1)->setText(campi[c]->text());
        // The choice is dropped after a change, so another press of the button cannot overwrite
        // the same row with the next article typed.
        rigaCorrente_ = -1;
        Grid1->clearSelection();
    } else {
        if (!dati)
            return;
        Grid1->removeRow(rigaCorrente_);
        // Removing a row moves the following ones up, and the same index would now point at the
        // next component.
        rigaCorrente_ = -1;
        Grid1->clearSelection();
    }
    PulisciCampi();
}

// ---- Posting ----

QList<Movimento> Form16::Produzione() const
{
    // Builds the movements in grid order: for each row an unload, a loss or both, then one load of
    // the product, then the notes. The three causals come from the section of the current kind of
    // production.
    const QString sc = Parametro(sezione(), chiave::Scarico);
    const QString ca = Parametro(sezione(), chiave::Carico);
    const QString pe = Parametro(sezione(), chiave::Perdita);
    QList<Movimento> r;
    QString totale = QStringLiteral("0,00");
    for (int riga = 0; riga < Grid1->rowCount(); ++riga) {
        const QString codice = Grid1->item(riga, 1)->text();
        const QString quantita = Grid1->item(riga, 4)->text();
        const QString perdita = Grid1->item(riga, 5)->text();
        const QString valore = Grid1->item(riga, 6)->text();
        // The total passes through FormattaValore at each row, so it adds up the values as the
        // grid shows them.
        totale = FormattaValore(TestoRegionale(Numero(valore) + Numero(totale)));
        QString valorePerdita = QStringLiteral("0,00");
        QString valoreScarico = valore;
        if (Numero(perdita) != 0) {
            // The row's value is shared in proportion: value 30 with 10 used and 2 lost gives 30 /
            // 12 * 2 = 5 to the loss and 25 to the unload. The unload takes the remainder by
            // subtraction, so that rounding cannot make the two parts differ from the row.
            // Command1_Click has already refused rows where the divisor is zero.
            valorePerdita = FormattaValore(TestoRegionale(Numero(valore) / (Numero(quantita) + Numero(perdita)) * Numero(perdita)));
            valoreScarico = FormattaValore(TestoRegionale(Numero(valore) - Numero(valorePerdita)));
        }
        // A zero quantity or a zero loss makes no movement of its own.
        if (Numero(quantita) != 0)
            r << Movimento{codice, valoreScarico, quantita, sc, {}, {}};
        if (Numero(perdita) != 0)
            r << Movimento{codice, valorePerdita, perdita, pe, {}, {}};
    }
    // The product is loaded at the sum of its rows' values, losses included. With an empty grid it
    // is loaded at zero.
    r << Movimento{cod_p->text(), totale, QTA->text(), ca, {}, {}};
    // The notes use the load's causal. The approval number carries its date, while the lot number
    // has the word LOTTO in that place.
    if (!NumeroApprov->text().trimmed().isEmpty())
        r << Movimento::nota_(ca, NumeroApprov->text(), DataApprov->testo());
    if (!Numero_Lotto->text().trimmed().isEmpty())
        r << Movimento::nota_(ca, Numero_Lotto->text(), QStringLiteral("LOTTO"));
    return r;
}

// Checks the data, asks for confirmation, posts and clears the window for the next run. Each
// refusal returns before RegistraOperazione, with the grid and the boxes as they were.
void Form16::Command1_Click()
{
    if (cod_p->text().isEmpty() || QTA->text().isEmpty() || NumeroDoc->text().isEmpty() || DataVuota(DataDoc)) {
        ui::messageBox(kControllaDati, QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Question);
        NumeroDoc->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (CampoData* d : {DataDoc, DataApprov}) {
        // An approval date left empty is accepted, since it is optional; the document date cannot
        // be empty here because the test above has already refused it.
        if (d->isEnabled() && !DataVuota(d) && !ControllaData(d->testo())) {
            ui::messageBox(QStringLiteral("Data errata"), kTitolo);
            d->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Tested before esplosioneFallita_, which a cancelled explosion sets as well; in the other
    // order the user would be told of a formula error that did not occur.
    if (esplosioneAnnullata_) {
        ui::messageBox(kControllaDati + QStringLiteral(": l'esplosione della distinta base è stata annullata. Indicare "
                                                       "di nuovo la quantità."),
                       QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Question);
        QTA->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (esplosioneFallita_) {
        ui::messageBox(kControllaDati + QStringLiteral(": i componenti del prodotto non sono stati calcolati per "
                                                       "l'errore nella formula del componente ") +
                           componenteInEsame_ + QStringLiteral(". Correggere la distinta base e indicare di nuovo la quantità."),
                       QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Question);
        QTA->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Something still in the boxes has not been put in the grid, and posting now would leave it
    // out of the movements.
    if (!ARTICOLO->text().trimmed().isEmpty()) {
        ui::messageBox(kControllaDati + QStringLiteral(" sulla sezione Caricamento/Variazioni/Annullamento"),
                       QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Question);
        ARTICOLO->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A loss whose row adds up to nothing has no share of the row's value.
    for (int riga = 0; riga < Grid1->rowCount(); ++riga) {
        const double perdita = Numero(Grid1->item(riga, 5)->text());
        // With quantity -2 and loss 2, for example, Produzione would divide the row's value by
        // zero.
        if (perdita != 0 && Numero(Grid1->item(riga, 4)->text()) + perdita == 0) {
            ui::messageBox(kControllaDati + QStringLiteral(": la riga ") + Grid1->item(riga, 0)->text() +
                               QStringLiteral(" ha quantità e perdita che sommate danno zero."),
                           QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Question);
            return;
        }
    }
    // A run without components is allowed, but it gets its own question because it loads the
    // product without unloading anything.
    const QString domanda = Grid1->rowCount() == 0
                                ? QStringLiteral("Non ci sono componenti da scaricare. Confermi ugualmente l'operazione di "
                                                 "Carico su [Vastro 2000] ?")
                                : QStringLiteral("Confermi la generazione dei movimenti di Magazzino su [Vastro 2000] ?");
    if (ui::messageBox(domanda, QStringLiteral("PRODUZIONE"), ui::Buttons::YesNo, ui::Icon::Question) != ui::Answer::Yes)
        return;
    Documento doc{stato().DepositoLavoro, NumeroDoc->text(), AlfaDoc->text(), DataDoc->testo(),
                  NumeroDoc->property(kProposto).toString()};
    if (RegistraOperazione(stato().hWndSessione, doc, Produzione()) != 0)
        return;  // nothing was recorded: the run stays for a correction
    NumeroDoc->clear();
    // The proposed number goes with the box, so the next document is not passed a proposal made
    // for this one. Letter, date, deposit, approval and lot stay as they are for the next run.
    NumeroDoc->setProperty(kProposto, QString());
    cod_p->clear();
    des_p->clear();
    QTA->clear();
    ValoreUnitario0.clear();
    PulisciGriglia();
    PulisciCampi();
    ui::messageBox(kMovimentiCreati, kTitolo);
    AlfaDoc->setFocus(Qt::OtherFocusReason);
}

// Drops the run without recording anything. The failure flags go too, because the quantity they
// refer to is gone. The document number stays, unlike after a posting, since it has not been used.
void Form16::Command3_Click()
{
    PulisciGriglia();
    PulisciCampi();
    esplosioneFallita_ = false;
    esplosioneAnnullata_ = false;
    cod_p->clear();
    des_p->clear();
    QTA->clear();
    ValoreUnitario0.clear();
    AlfaDoc->setFocus(Qt::OtherFocusReason);
}

}  // namespace cellarix::velmcops
