/*
 * Runs the five cellar operations, from racking to blending, through one dialog whose controls,
 * texts and stock movements vary with op_. The slots 0, 1 and 2 of the control arrays tie a
 * product's code, quantity and value together, and slots a kind doesn't use stay null. Form_Load
 * opens the session before input. Leaving a code fetches the article and stores its unit cost,
 * which leaving the quantity then multiplies into a value, so the code has to come first. OK
 * checks the fields, turns them into a list of movements, hands it over for recording and clears
 * the form for the next operation.
 */
#include "VELMCOPS/forms/FormOperazione.h"

#include "VELMCOPS/Cantina.h"
#include "VELMCOPS/forms/Comuni.h"
#include "platform/host/FileHost.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "shared/forms/AlfaDoc.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/helpers/ControllaData.h"
#include "shared/helpers/ControllaNumero.h"
#include "shared/host/Librerie.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace cellarix::velmcops {

namespace {

// The files handed to ApriSessione by Form_Load. The closing list below names the same five in
// another order, so a file added to one belongs in the other too.
constexpr std::initializer_list<int16_t> kFileAperti = {host::file::TABAZI, host::file::TABCOM, host::file::ANGART,
                                                        host::file::MOVMAG, host::file::CONART};
constexpr std::initializer_list<int16_t> kFileChiusi = {host::file::TABAZI, host::file::ANGART, host::file::MOVMAG,
                                                        host::file::TABCOM, host::file::CONART};

// The wording of one kind of operation. The arrays are indexed by product slot, not by position on
// screen, and entries left out by an initializer are empty strings.
struct Testi {
    QString titolo;
    std::array<QString, 3> cornice;
    std::array<QString, 3> suggCodice;
    std::array<QString, 3> suggQta;
    std::array<QString, 2> cornNota;
    std::array<QString, 2> suggNota;
};

// Picks the wording by kind. Slot 0 is the product unloaded in a racking but the finished product
// in Arricchimento, so texts have to be placed by the slot meaning that righe() uses for the same
// kind.
Testi testi(Operazione op)
{
    switch (op) {
    case Operazione::Travasi:
        return {QStringLiteral("Gestione Travasi /Declassamenti"),
                {QStringLiteral("Prodotto da Travasare (Scarico)"), QStringLiteral("Prodotto Ottenuto (Carico)")},
                {QStringLiteral("Codice del prodotto da Scaricare per Travaso (F4 = lista)"),
                 QStringLiteral("Codice del prodotto da Caricare per Travaso (normalmente lo stesso Scaricato) (F4 = lista)")},
                {QStringLiteral("Quantità del prodotto da Travasare (Scaricare)"),
                 QStringLiteral("Quantità del prodotto Ottenuto (da Caricare) al netto dei cali/accrescimenti")},
                {QStringLiteral("Nota sul  prodotto Scaricato"), QStringLiteral("Nota sul Prodotto Caricato")},
                {QStringLiteral("Annotazione sul prodotto da Scaricare"), QStringLiteral("Annotazione sul prodotto da Caricare")}};
    case Operazione::Approvazione:
        return {QStringLiteral("Approvazioni"),
                {QStringLiteral("Prodotto da Approvare (Scarico)"), QStringLiteral("Prodotto  Approvato (Carico)")},
                {QStringLiteral("Codice del prodotto da approvare (F4 = lista)"),
                 QStringLiteral("Codice del prodotto approvato (F4 = lista)")},
                {QStringLiteral("Quantità del prodotto da Scaricare"), QStringLiteral("Quantità del prodotto da Caricare")},
                {},
                {}};
    case Operazione::Sfecciatura:
        return {QStringLiteral("Sfecciatura"),
                {QStringLiteral("Prodotto da Sfecciare (Scarico)"), QStringLiteral("Feccia Ottenuta (Carico)")},
                {QStringLiteral("Codice del prodotto da Sfecciare (F4 = lista)"),
                 QStringLiteral("Codice del prodotto Feccia Ottenuto (F4 = lista)")},
                {QStringLiteral("Quantità del prodotto da Sfecciare (da Scaricare)"),
                 QStringLiteral("Quantità della feccia ottenuta (da Caricare)")},
                {QStringLiteral("Nota su prodotto da sfecciare"), QStringLiteral("Nota sulla Feccia Ottenuta ")},
                {QStringLiteral("Annotazione sul prodotto da sfecciare (da Scaricare)"),
                 QStringLiteral("Annotazione sulla Feccia ottenuta (da Caricare)")}};
    case Operazione::Arricchimento:
        return {QStringLiteral("Arricchimento"),
                {QStringLiteral("Prodotto Finito (Carico)"), QStringLiteral("Prodotto da Tagliare (Scarico)"),
                 QStringLiteral("Prodotto Aggiunto (Scarico)")},
                {QStringLiteral("Codice del prodotto finito (F4 = lista)"),
                 QStringLiteral("Codice del prodotto da tagliare (F4 = lista)"),
                 QStringLiteral("Codice del prodotto aggiunto (F4 = lista)")},
                {QStringLiteral("Quantità ottenuta dalla fusione dei due articoli (da Caricare)"),
                 QStringLiteral("Quantità del prodotto da tagliare (da Scaricare)"),
                 QStringLiteral("Quantità del prodotto aggiunto (da Scaricare)")},
                {},
                {}};
    // The empty first quantity hint keeps the added product's hint at slot 1; slot 0 has no
    // quantity field here, as haQuantita() tells.
    case Operazione::Taglio:
        return {QStringLiteral("Taglio Migliorativo"),
                {QStringLiteral("Prodotto da Migliorare (Carico)"), QStringLiteral("Prodotto Aggiunto (Scarico)")},
                {QStringLiteral("Codice del prodotto da Arricchire (F4 = lista)"),
                 QStringLiteral("Codice del prodotto Aggiunto (F4 = lista)")},
                {QString(), QStringLiteral("Quantità del prodotto aggiunto (da Scaricare)")},
                {QStringLiteral("Nota sul Prodotto da migliorare"), QStringLiteral("Nota sul Prodotto Aggiunto")},
                {QStringLiteral("Annotazione sul prodotto da migliorare (da Caricare)"),
                 QStringLiteral("Annotazione sul prodotto aggiunto (da Saricare)")}};
    }
    // Reached by a value that none of the cases names: the window would then have empty texts.
    return {};
}

// Builds the object name of an array control from its base and slot: "cod_p" and 1 give "cod_p_1".
QString nome(const char* base, int i)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(i);
}

// Creates a named line edit. A read-only one also refuses the focus, so Tab and clicks pass over
// the fields that the program fills in.
QLineEdit* campo(QWidget* parent, const QString& nome, bool soloLettura = false)
{
    auto* c = new QLineEdit(parent);
    c->setObjectName(nome);
    if (soloLettura) {
        c->setReadOnly(true);
        c->setFocusPolicy(Qt::NoFocus);
    }
    return c;
}

}  // namespace

FormOperazione::FormOperazione(Operazione operazione, QWidget* parent) : QDialog(parent), op_(operazione)
{
    static const char* nomi[] = {"Form17", "Form18", "Form19", "Form20", "Form21"};
    // The position in nomi is chosen by explicit comparison, so it doesn't depend on the order of
    // the enumerators; whatever is not one of the first four kinds, Approvazione included, takes
    // "Form21".
    setObjectName(QLatin1String(nomi[int(op_ == Operazione::Travasi        ? 0
                                         : op_ == Operazione::Taglio       ? 1
                                         : op_ == Operazione::Arricchimento ? 2
                                         : op_ == Operazione::Sfecciatura  ? 3
                                                                            : 4)]));
    setWindowTitle(testi(op_).titolo);
    costruisci();
}

FormOperazione::~FormOperazione()
{
    // Hidden while still whole: the controls' leave actions then know it is closing.
    hide();
    // A window closed through done() gets here as well, so ChiudiSessione runs a second time for
    // it; both calls pass caricato_. This one covers a window destroyed without having been
    // closed.
    ChiudiSessione(caricato_, kFileChiusi);
}

// Both the exit button and Esc end in reject(), which calls this, so the session is closed before
// the dialog reports its result.
void FormOperazione::done(int r)
{
    ChiudiSessione(caricato_, kFileChiusi);
    QDialog::done(r);
}

// Names the parameter section from which the series letter and the movement causes are read.
// Taglio and Arricchimento share one, so a change to its parameters affects both.
QString FormOperazione::sezione() const
{
    switch (op_) {
    case Operazione::Travasi: return sezione::Travasi;
    case Operazione::Approvazione: return sezione::Approvazione;
    case Operazione::Sfecciatura: return sezione::Sfecciatura;
    case Operazione::Taglio:
    case Operazione::Arricchimento: return sezione::Taglio;
    }
    return {};
}

// Slots 0 and 1 hold a product in every kind; slot 2 does so in Arricchimento alone, which joins
// two products into a third. In Travasi slot 2 has fields but no product, hence false.
bool FormOperazione::haProdotto(int i) const
{
    return i < 2 || op_ == Operazione::Arricchimento;
}

// In Taglio the improved product has no quantity of its own: it is loaded with the quantity of the
// added one. QTA[0] is null there, and code reading it must ask here first.
bool FormOperazione::haQuantita(int i) const
{
    return haProdotto(i) && !(op_ == Operazione::Taglio && i == 0);
}

// Tells whether Nota[0] and Nota[1] exist. righe() reads them without a null test, so the kinds
// listed here must include those for which it writes notes.
bool FormOperazione::haNote() const
{
    return op_ == Operazione::Travasi || op_ == Operazione::Sfecciatura || op_ == Operazione::Taglio;
}

// Builds the controls, then the tab order, then the enter and leave actions. The order matters:
// the later passes decide what to connect by testing which pointers the first one filled.
void FormOperazione::costruisci()
{
    const Testi t = testi(op_);
    // Created first because the document frame and the field handlers below need it, though it is
    // laid out last, at the bottom of the window.
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));

    const CampiDocumento documento = CorniceDocumento(
        this,
        op_ == Operazione::Approvazione ? QStringLiteral("Estremi Documento")
                                        : QStringLiteral("Deposito di Lavoro ed Estremi Documento"),
        pannello);
    ComboDepositi = documento.ComboDepositi;
    NumeroDoc = documento.NumeroDoc;
    AlfaDoc = documento.AlfaDoc;
    DataDoc = documento.DataDoc;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(documento.cornice);

    if (op_ == Operazione::Approvazione) {
        auto* Frame3 = new QGroupBox(QStringLiteral("Estremi Approvazione"), this);
        Frame3->setObjectName(QStringLiteral("Frame3"));
        NumeroApprov = campo(Frame3, QStringLiteral("NumeroApprov"));
        DataApprov = new CampoData(Frame3, QLatin1Char(' '));
        DataApprov->setObjectName(QStringLiteral("DataApprov"));
        auto* l3 = new QHBoxLayout(Frame3);
        l3->addWidget(new QLabel(QStringLiteral("Autor. CCIAAN Numero"), Frame3));
        l3->addWidget(NumeroApprov, 1);
        l3->addWidget(new QLabel(QStringLiteral("del"), Frame3));
        l3->addWidget(DataApprov);
        layout->addWidget(Frame3);
    }

    // The order of the frames on screen and in the tab chain. Arricchimento shows the two
    // ingredients, slots 1 and 2, before the finished product in slot 0, whose quantity is worked
    // out from theirs.
    const std::array<int, 3> ordine = op_ == Operazione::Arricchimento ? std::array<int, 3>{1, 2, 0}
                                                                       : std::array<int, 3>{0, 1, 2};
    for (const int i : ordine) {
        if (!haProdotto(i))
            continue;
        auto* f = new QGroupBox(t.cornice[i], this);
        f->setObjectName(nome("Frame1", i));
        Frame1[i] = f;
        cod_p[i] = campo(f, nome("cod_p", i));
        des_p[i] = campo(f, nome("des_p", i), true);
        valore[i] = campo(f, nome("valore", i), true);
        // The unit label is created even where there is no quantity, since cod_p_Uscita() writes
        // the unit of measure to it without a test.
        Label4[i] = new QLabel(f);
        Label4[i]->setObjectName(nome("Label4", i));
        auto* g = new QGridLayout(f);
        g->addWidget(new QLabel(QStringLiteral("Codice Prodotto:"), f), 0, 0);
        g->addWidget(cod_p[i], 1, 0);
        g->addWidget(new QLabel(QStringLiteral("Descrizione:"), f), 0, 1);
        g->addWidget(des_p[i], 1, 1);
        if (haQuantita(i)) {
            QTA[i] = campo(f, nome("QTA", i));
            g->addWidget(new QLabel(QStringLiteral("Quantità Movimentata:"), f), 0, 2);
            g->addWidget(QTA[i], 1, 2);
            g->addWidget(Label4[i], 1, 3);
        }
        // For the improved product of a Taglio the box shows a cost per unit, not quantity times
        // cost, hence the other caption.
        auto* lv = new QLabel(op_ == Operazione::Taglio && i == 0 ? QStringLiteral("Costo Medio:") : QStringLiteral("Valore:"), f);
        g->addWidget(lv, 0, 4);
        g->addWidget(valore[i], 1, 4);
        // A racking uses slot 2 for the difference between the quantity moved and the one
        // obtained. Its value and that of the obtained product are hidden but still filled in,
        // because righe() takes the movement values from these boxes.
        if (op_ == Operazione::Travasi && i == 1) {
            lv->hide();
            valore[1]->hide();
            QTA[2] = campo(f, nome("QTA", 2), true);
            valore[2] = campo(f, nome("valore", 2), true);
            valore[2]->hide();
            Label3_2 = new QLabel(f);
            Label3_2->setObjectName(QStringLiteral("Label3_2"));
            g->addWidget(Label3_2, 0, 5);
            g->addWidget(QTA[2], 1, 5);
        }
        layout->addWidget(f);
    }

    if (haNote()) {
        auto* note = new QHBoxLayout;
        for (int i = 0; i < 2; ++i) {
            auto* f = new QGroupBox(t.cornNota[i], this);
            f->setObjectName(nome("Frame3", i));
            Nota[i] = campoTesto(f, nome("Nota", i).toLatin1().constData(), 30, 250);
            (new QVBoxLayout(f))->addWidget(Nota[i]);
            note->addWidget(f);
        }
        layout->addLayout(note);
    }

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(op_ == Operazione::Sfecciatura ? QStringLiteral("&Fine Lav.") : QStringLiteral("ESCI"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // QDialog lets Enter press an auto-default button. Without this, Enter in a field could post
    // the operation or close the window.
    for (QPushButton* b : {Command1, Command2})
        b->setAutoDefault(false);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(Command2);
    pulsanti->addStretch();
    pulsanti->addWidget(Command1);
    layout->addLayout(pulsanti);
    layout->addWidget(pannello);

    // Tab order: deposit, letter, number, date, then each product's code and quantity, then the notes or
    // the approval fields, then the buttons.
    QList<QWidget*> tab{ComboDepositi, AlfaDoc, NumeroDoc, DataDoc};
    for (const int i : ordine) {
        if (cod_p[i])
            tab << cod_p[i];
        // The racking difference in QTA[2] is computed and read-only. It isn't null, so the
        // pointer test alone would let it into the chain.
        if (QTA[i] && !(op_ == Operazione::Travasi && i == 2))
            tab << QTA[i];
    }
    if (haNote())
        tab << Nota[0] << Nota[1];
    if (NumeroApprov)
        tab << NumeroApprov << DataApprov;
    tab << Command1 << Command2;
    for (int k = 0; k + 1 < tab.size(); ++k)
        setTabOrder(tab[k], tab[k + 1]);

    // The approval fields exist for Approvazione only; the null test stands in for a test of the
    // kind.
    if (DataApprov) {
        InstallaData(DataApprov, pannello, QStringLiteral("Data del documento di approvazione della CCIIAA"));
        Campo approv;
        approv.svuotaPannello = false;
        approv.suggerimento = QStringLiteral("Numero del documento di approvazione della CCIIAA");
        installaCampo(NumeroApprov, pannello, approv);
    }

    // Ties each product's code and quantity to their actions. The lambdas take i by value because
    // they run long after the loop has ended.
    for (int i = 0; i < 3; ++i) {
        if (!cod_p[i])
            continue;
        Campo c;
        c.suggerimento = t.suggCodice[i];
        c.uscita = [this, i] { cod_p_Uscita(i); };
        c.f4 = [this, i] { CercaArticolo(this, cod_p[i], des_p[i]); };
        installaCampo(cod_p[i], pannello, c);
        if (QTA[i] && !(op_ == Operazione::Travasi && i == 2)) {
            Campo q;
            q.suggerimento = t.suggQta[i];
            q.svuotaPannello = false;
            q.uscita = [this, i] { QTA_Uscita(i); };
            installaCampo(QTA[i], pannello, q);
            // The key filter is put on for two kinds; in the others the check on leaving, in
            // QTA_Uscita(), is what stops text that isn't a number.
            if (op_ == Operazione::Travasi || op_ == Operazione::Approvazione)
                FiltraTasti(QTA[i], kNumeri);
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (!Nota[i])
            continue;
        Campo n;
        n.suggerimento = t.suggNota[i];
        n.svuotaPannello = false;
        installaCampo(Nota[i], pannello, n);
    }

    // The deposit code is the first three characters of the entry. An approval stores it when the
    // user picks an entry, the other kinds when the list is left, even with the choice unchanged.
    // Command1_Click() reads it from stato(), not from the list.
    const auto prendiDeposito = [this] { stato().DepositoLavoro = ComboDepositi->currentText().left(3); };
    if (op_ == Operazione::Approvazione)
        connect(ComboDepositi, &QComboBox::activated, this, prendiDeposito);
    else
        AllUscita(ComboDepositi, prendiDeposito);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { reject(); });
}

bool FormOperazione::Form_Load()
{
    adjustSize();
    CentraForm(this);
    AlfaDoc->setText(Parametro(sezione(), chiave::Alfa));
    // Set before the opening is tried, so that the failure branch passes ChiudiSessione a true
    // flag.
    caricato_ = true;
    if (!ApriSessione(kFileAperti)) {
        ChiudiSessione(caricato_, kFileChiusi);
        return false;
    }
    CaricaListaDepositi(stato().hWndSessione, ComboDepositi);
    // With the focus starting here, moving on to the next field already counts as leaving the
    // list, which stores the deposit in the kinds that do so on leaving.
    ComboDepositi->setFocus(Qt::OtherFocusReason);
    return true;
}

// Reads the article when its code is left, and shows its description and unit. In a racking the
// obtained product is filled with the same article; leaving code 0 again overwrites a different
// code typed in slot 1.
void FormOperazione::cod_p_Uscita(int i)
{
    const bool travasi = op_ == Operazione::Travasi;
    const QString codice = cod_p[i]->text();
    if (codice.trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Indicare il Codice dell'articolo."), QStringLiteral("Articoli"), ui::Buttons::OK,
                       ui::Icon::Exclamation);
        des_p[i]->clear();
        if (travasi)
            des_p[1]->clear();
        // The frame before the one left empty takes the focus when it is empty too.
        const int prima = op_ == Operazione::Arricchimento ? (i == 2 ? 1 : -1) : (i == 1 ? 0 : -1);
        QLineEdit* fuoco = prima >= 0 && cod_p[prima]->text().trimmed().isEmpty() ? cod_p[prima] : cod_p[i];
        fuoco->setFocus(Qt::OtherFocusReason);
        return;
    }
    const qintptr h = stato().hWndSessione;
    const QByteArray immagine = LeggiArticolo(h, codice);
    // An empty image means that no article has this code. In a racking the copy in slot 1 is wiped
    // too, so that it doesn't outlive the code it came from.
    if (immagine.isEmpty()) {
        ui::messageBox(QStringLiteral("Codice Articolo inesistente."), QStringLiteral("Articoli"), ui::Buttons::OK,
                       ui::Icon::Exclamation);
        cod_p[i]->clear();
        des_p[i]->clear();
        if (travasi) {
            cod_p[1]->clear();
            des_p[1]->clear();
        }
        cod_p[i]->setFocus(Qt::OtherFocusReason);
        return;
    }
    const rec::Record a(rec::RecAngart::type, immagine);
    MostraDallInizio(des_p[i], a.get(rec::RecAngart::DescrArt) + QLatin1Char(' ') + a.get(rec::RecAngart::DescrArt2));
    Label4[i]->setText(a.get(rec::RecAngart::UnMisPrinc));
    if (travasi) {
        cod_p[1]->setText(cod_p[i]->text());
        MostraDallInizio(des_p[1], des_p[i]->text());
        Label4[1]->setText(Label4[i]->text());
    }
    // The standard cost is the fallback. When the progressives were read and both incoming
    // quantity and incoming value are non-zero, their average replaces it: 500 of value over 200
    // units gives 2.5. The test on the quantity also prevents a division by zero.
    QString unitario = TestoRegionale(a.get(rec::RecAngart::CostoStandard)).trimmed();
    const Progressivi p = LeggiProgressivi(h, codice);
    const bool media = p.letti && p.entrate != 0 && p.valoreEntrate != 0;
    if (media) {
        unitario = TestoRegionale(p.valoreEntrate / p.entrate);
        if (op_ == Operazione::Arricchimento)
            unitario = FormattaValore(unitario);
    }
    ValoreUnitario[i] = unitario;
    // A racking prices the obtained product and the difference at the same unit cost. Leaving code
    // 1 changes these two and not the cost of slot 0.
    if (travasi)
        ValoreUnitario[1] = ValoreUnitario[2] = unitario;
    if (op_ == Operazione::Taglio && i == 0 && media)
        valore[0]->setText(FormattaValore(unitario));
}

// Checks and formats a quantity when it is left, values it at the stored unit cost and updates the
// figures that depend on it. An empty field is accepted here and changes nothing; Command1_Click()
// refuses it for slots 0 and 1.
void FormOperazione::QTA_Uscita(int i)
{
    // Makes the finished product the sum of its ingredients, in quantity and in value: 100 and 20
    // give 120. It is skipped when slot 0 itself is left, so a finished quantity typed by hand
    // stands until an ingredient is left again.
    const auto ricalcolaFinito = [this] {
        if (op_ != Operazione::Arricchimento)
            return;
        QTA[0]->setText(FormattaQta(TestoRegionale(Numero(QTA[2]->text().trimmed()) + Numero(QTA[1]->text().trimmed()))));
        valore[0]->setText(
            FormattaValore(TestoRegionale(Numero(valore[2]->text().trimmed()) + Numero(valore[1]->text().trimmed()))));
    };
    QString t = QTA[i]->text().trimmed();
    if (t.isEmpty())
        return;
    int16_t errore = 0;
    ControllaNumero(t, errore);
    // A quantity moves stock: it must read as a number above zero.
    const auto letto = NumeroRegionale(t);
    if (errore != 0 || !letto || *letto <= 0) {
        ui::beep();
        QTA[i]->clear();
        QTA[i]->setFocus(Qt::OtherFocusReason);
        // Without a valid obtained quantity there is no difference to show, so a loss or growth
        // worked out earlier is reset to 0 and its caption removed.
        if (op_ == Operazione::Travasi && i == 1) {
            QTA[2]->setText(QStringLiteral("0"));
            Label3_2->clear();
        }
        if (i != 0)
            ricalcolaFinito();
        return;
    }
    QTA[i]->setText(FormattaQta(QTA[i]->text().trimmed()));
    // Uses the text just formatted, so the value agrees with the quantity on screen.
    valore[i]->setText(FormattaValore(TestoRegionale(Numero(ValoreUnitario[i]) * Numero(QTA[i]->text()))));
    if (op_ == Operazione::Travasi && i == 1) {
        Label3_2->clear();
        // Moved minus obtained: 100 against 98 gives 2, a "Calo"; 100 against 103 gives -3, an
        // "Accrescim.". The sign is kept in QTA[2], and righe() chooses the movements by it.
        const double differenza = Numero(QTA[0]->text()) - Numero(QTA[1]->text());
        QTA[2]->setText(TestoRegionale(differenza));
        valore[2]->setText(FormattaValore(TestoRegionale(Numero(ValoreUnitario[2]) * differenza)));
        Label3_2->setText(differenza > 0 ? QStringLiteral("Calo") : differenza < 0 ? QStringLiteral("Accrescim.") : QString());
    }
    // An approval proposes the same quantity for the approved product, which can still be changed
    // in its own field.
    if (op_ == Operazione::Approvazione && i == 0)
        QTA[1]->setText(QTA[0]->text());
    if (i != 0)
        ricalcolaFinito();
}

// Turns the fields into the movements to record, in the order in which they are to be written.
// Each note follows the movement it belongs to and carries the same cause.
QList<Movimento> FormOperazione::righe() const
{
    const QString sc = Parametro(sezione(), chiave::Scarico);
    const QString ca = Parametro(sezione(), chiave::Carico);
    // Takes the code from slot i but the value from v and the quantity from q, so a product can be
    // moved with another slot's figures.
    const auto mov = [this](int i, int v, int q, const QString& causale) {
        return Movimento{cod_p[i]->text(), valore[v]->text(), QTA[q]->text(), causale, {}, {}};
    };
    const auto nota = [this](QList<Movimento>& r, int i, const QString& causale) {
        if (!Nota[i]->text().trimmed().isEmpty())
            r << Movimento::nota_(causale, Nota[i]->text());
    };
    QList<Movimento> r;
    switch (op_) {
    case Operazione::Travasi: {
        // A loss of 2 on 100 gives an unload of 100, a load of 98 and a Calo of 2. A growth of 3
        // gives an unload of 100, a load of 100 at the source's value and an Aumento of 3.
        const double differenza = Numero(QTA[2]->text().trimmed());
        r << mov(0, 0, 0, sc);
        nota(r, 0, sc);
        r << (differenza < 0 ? mov(1, 0, 0, ca) : mov(1, 1, 1, ca));
        nota(r, 1, ca);
        if (differenza > 0) {
            r << Movimento{cod_p[0]->text(), valore[2]->text(), QTA[2]->text(), Parametro(sezione(), chiave::Calo), {}, {}};
        } else if (differenza < 0) {
            // The growth is negative in the fields but recorded as a positive amount; the cause is
            // what marks it as an increase.
            r << Movimento{cod_p[0]->text(), TestoRegionale(std::fabs(Numero(valore[2]->text()))),
                           TestoRegionale(std::fabs(differenza)), Parametro(sezione(), chiave::Aumento), {}, {}};
        }
        break;
    }
    case Operazione::Approvazione:
        r << mov(1, 1, 1, ca) << mov(0, 0, 0, sc);
        // The approval number and date travel as a note under the load cause, and are left out
        // when no number was given.
        if (!NumeroApprov->text().trimmed().isEmpty())
            r << Movimento::nota_(ca, NumeroApprov->text(), DataApprov->testo());
        break;
    case Operazione::Sfecciatura:
        r << mov(1, 1, 1, ca);
        nota(r, 1, ca);
        r << mov(0, 0, 0, sc);
        nota(r, 0, sc);
        break;
    case Operazione::Arricchimento:
        r << mov(1, 1, 1, sc) << mov(2, 2, 2, sc) << mov(0, 0, 0, ca);
        break;
    case Operazione::Taglio:
        // The improved product is loaded with the quantity and value of the added one: 50 added
        // means 50 loaded on slot 0 and 50 unloaded from slot 1. QTA[0] is null here, so slot 0
        // can't supply the quantity.
        r << mov(0, 1, 1, ca);
        nota(r, 0, ca);
        r << mov(1, 1, 1, sc);
        nota(r, 1, sc);
        break;
    }
    return r;
}

// Posts the operation: required fields first, then dates, then the recording. Each failure returns
// with the fields untouched.
void FormOperazione::Command1_Click()
{
    bool manca = DataDoc->testo().isEmpty() || DataVuota(DataDoc) || NumeroDoc->text().isEmpty() ||
                 cod_p[1]->text().isEmpty() || cod_p[0]->text().isEmpty() || QTA[1]->text().isEmpty();
    // Kept apart from the tests above because QTA[0] doesn't exist in a Taglio.
    if (haQuantita(0))
        manca = manca || QTA[0]->text().isEmpty();
    if (manca) {
        ui::messageBox(QStringLiteral("Impossibile Continuare. Controllare i dati inseriti"), QStringLiteral("ERRORE"),
                       ui::Buttons::OK, ui::Icon::Question);
        NumeroDoc->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The dates are checked again here: a date typed and never left is no less wrong.
    for (CampoData* d : {DataDoc, DataApprov}) {
        // DataApprov is null outside Approvazione, and left blank it is accepted; a blank DataDoc
        // was already refused above.
        if (d && !DataVuota(d) && !ControllaData(d->testo())) {
            ui::messageBox(QStringLiteral("Data errata"), kTitolo);
            d->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Besides the number on screen, the document carries the one kept in the kProposto property of
    // the field.
    Documento doc{stato().DepositoLavoro, NumeroDoc->text(), AlfaDoc->text(), DataDoc->testo(),
                  NumeroDoc->property(kProposto).toString()};
    if (RegistraOperazione(stato().hWndSessione, doc, righe()) != 0)
        return;  // nothing was recorded: the fields stay for a correction
    ui::messageBox(kMovimentiCreati, kTitolo);
    svuota();
}

// Readies the form for another operation. Deposit, series letter and document date stay, as do the
// approval number and date, so that several operations can be entered under the same details.
void FormOperazione::svuota()
{
    NumeroDoc->clear();
    // The property goes with the number; otherwise the next document would carry the proposal of
    // the one just recorded.
    NumeroDoc->setProperty(kProposto, QString());
    for (int i = 0; i < 3; ++i) {
        // Slots that this kind doesn't use are null, hence the test.
        for (QLineEdit* c : {cod_p[i], des_p[i], QTA[i], valore[i]})
            if (c)
                c->clear();
        ValoreUnitario[i].clear();
    }
    if (op_ != Operazione::Approvazione)
        for (QLineEdit* n : Nota)
            if (n)
                n->clear();
    AlfaDoc->setFocus(Qt::OtherFocusReason);
}

}  // namespace cellarix::velmcops
