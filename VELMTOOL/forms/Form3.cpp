/*
 * Makes a new warehouse article from an existing one or, when variazione_ is set, changes the data
 * and list prices of one on file. Form_Load sets the mode, reads the list table t_ and opens the
 * files, and must succeed before the window is used. GotFocusNewArtico reads the record into
 * articolo_ and fills the fields; focus handlers then check codes and work out prices. Crea_Click
 * checks the fields and writes article, additional code and prices in one transaction. In a
 * change, ricordaMostrati keeps what was shown, so that the save can tell what was typed.
 */
#include "VELMTOOL/forms/Form3.h"

#include "VELMTOOL/Articoli.h"
#include "VELMTOOL/Programma.h"
#include "VELMTOOL/forms/CampoNumerico.h"
#include "VELMTOOL/forms/Form2.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/lookup/VBHelpF4.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "platform/win/PuntoDiArresto.h"
#include "shared/codec/Cp1252.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/Fuoco.h"
#include "shared/host/Riscrittura.h"
#include "shared/host/UnitaEsclusiva.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/PriceCodeRecords.h"
#include "shared/records/Record.h"
#include "shared/text/VbText.h"

#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QListWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace cellarix::velmtool {

namespace Angart = rec::RecAngart;

namespace {

const QString kTitolo = QStringLiteral("Creazione articoli di magazzino");

// The number of a field as the window reads it, "0" in front: an empty field is 0; nothing for a text
// that is no number.
std::optional<double> numero(const QString& testo)
{
    return NumeroRegionale(testo.trimmed().isEmpty() ? QStringLiteral("0") : testo);
}

// Turns a text that is no number into 0 without a word. Where such a text must be told from a real
// zero, numero has to be asked first, as Crea_Click does before it stores anything.
double numeroOZero(const QString& testo)
{
    return numero(testo).value_or(0);
}

QString maschera(int decimali, bool migliaia)
{
    // Two decimals with thousands give "###,###0.00"; three without give "###0.000".
    return (migliaia ? QStringLiteral("###,###0.") : QStringLiteral("###0.")) + QString(decimali, u'0');
}

// A single-precision value of the record as the window shows it.
QString testoSingolo(float v)
{
    // The number's text leaves out the zero before the decimal point (".75"): a user reads "0,75".
    QString t = vb::StrSingle(v).trimmed().replace(u'.', u',');
    // A negative fraction needs the zero after its sign: "-.5" has become "-,5" and ends as
    // "-0,5".
    if (t.startsWith(u','))
        t.prepend(u'0');
    else if (t.startsWith(QLatin1String("-,")))
        t.insert(1, u'0');
    return t;
}

}  // namespace

Form3::Form3(QWidget* parent) : Finestra(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Creazione Articoli di Magazzino"));
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));

    Frame1 = new QGroupBox(QStringLiteral("Articolo di Partenza"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* g1 = new QHBoxLayout(Frame1);
    Articolo = campoTesto(Frame1, "Articolo", 13, 130);
    DesArt = descrizione(Frame1, "DesArt", 260);
    g1->addWidget(Articolo);
    g1->addWidget(DesArt, 1);

    Frame2 = new QGroupBox(QStringLiteral("Articolo Generato"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* g2 = new QGridLayout(Frame2);
    NewArtico = campoTesto(Frame2, "NewArtico", 13, 130);
    L_artExist = new QLabel(Frame2);
    L_artExist->setObjectName(QStringLiteral("L_artExist"));
    DesArt1 = campoTesto(Frame2, "DesArt1", 30, 260);
    DesArt2 = campoTesto(Frame2, "DesArt2", 30, 260);
    UdiM = campoTesto(Frame2, "UdiM", 2, 40);
    UdiM2 = campoTesto(Frame2, "UdiM2", 2, 40);
    Formato = campoTesto(Frame2, "Formato", 0, 80);
    Fornitore = campoTesto(Frame2, "Fornitore", 6, 70);
    DesFor = descrizione(Frame2, "DesFor", 260);
    Gruppo = campoTesto(Frame2, "Gruppo", 2, 40);
    Sottog = campoTesto(Frame2, "Sottog", 3, 50);
    DesGru = descrizione(Frame2, "DesGru", 200);
    ArtFor = campoTesto(Frame2, "ArtFor", 25, 220);
    TipoCodagg = new QComboBox(Frame2);
    TipoCodagg->setObjectName(QStringLiteral("TipoCodagg"));
    Peso_Netto = new CampoNumerico(Frame2, "Peso_Netto", false);
    Peso_Lordo = new CampoNumerico(Frame2, "Peso_Lordo", false);
    Cat_Vino = campoTesto(Frame2, "Cat_Vino", 13, 130);
    // r is the grid row being filled. It is increased in the call that places the last item of a
    // row, so an item added to a row must go before that call.
    int r = 0;
    LabelCodice = new QLabel(QStringLiteral("Cod.Articolo"), Frame2);
    g2->addWidget(LabelCodice, r, 0);
    g2->addWidget(NewArtico, r, 1);
    g2->addWidget(L_artExist, r++, 2, 1, 2);
    g2->addWidget(new QLabel(QStringLiteral("1^ Descrizione"), Frame2), r, 0);
    g2->addWidget(DesArt1, r++, 1, 1, 3);
    g2->addWidget(new QLabel(QStringLiteral("2^ Descrizione"), Frame2), r, 0);
    g2->addWidget(DesArt2, r++, 1, 1, 3);
    g2->addWidget(new QLabel(QStringLiteral("Unità di Misura"), Frame2), r, 0);
    auto* um = new QHBoxLayout;
    um->addWidget(UdiM);
    um->addWidget(UdiM2);
    um->addWidget(new QLabel(QStringLiteral("Formato"), Frame2));
    um->addWidget(Formato);
    um->addStretch();
    g2->addLayout(um, r++, 1, 1, 3);
    g2->addWidget(new QLabel(QStringLiteral("Fornitore"), Frame2), r, 0);
    g2->addWidget(Fornitore, r, 1);
    g2->addWidget(DesFor, r++, 2, 1, 2);
    g2->addWidget(new QLabel(QStringLiteral("Gruppo Merc."), Frame2), r, 0);
    auto* gm = new QHBoxLayout;
    gm->addWidget(Gruppo);
    gm->addWidget(Sottog);
    gm->addWidget(DesGru, 1);
    g2->addLayout(gm, r++, 1, 1, 3);
    g2->addWidget(new QLabel(QStringLiteral("Cod.Agg. e Tipo"), Frame2), r, 0);
    g2->addWidget(ArtFor, r, 1, 1, 2);
    g2->addWidget(TipoCodagg, r++, 3);
    g2->addWidget(new QLabel(QStringLiteral("Peso Netto / Lordo"), Frame2), r, 0);
    auto* pesi = new QHBoxLayout;
    pesi->addWidget(Peso_Netto);
    pesi->addWidget(Peso_Lordo);
    pesi->addWidget(new QLabel(QStringLiteral("Cat. Vino"), Frame2));
    pesi->addWidget(Cat_Vino);
    pesi->addStretch();
    g2->addLayout(pesi, r++, 1, 1, 3);

    auto* Frame3 = new QGroupBox(QStringLiteral("Prezzi di Listino"), this);
    auto* g3 = new QGridLayout(Frame3);
    CostoStd = new CampoNumerico(Frame3, "CostoStd", false, 100);
    g3->addWidget(new QLabel(QStringLiteral("Costo Standard"), Frame3), 0, 0);
    g3->addWidget(CostoStd, 0, 1);
    g3->addWidget(new QLabel(QStringLiteral("% ric"), Frame3), 1, 2);
    g3->addWidget(new QLabel(QString::fromUtf8("1° Sc."), Frame3), 1, 3);
    g3->addWidget(new QLabel(QString::fromUtf8("2° Sc."), Frame3), 1, 4);
    for (int i = 0; i < kListini; ++i) {
        L_PrzLis[i] = new QLabel(Frame3);
        L_PrzLis[i]->setObjectName(QStringLiteral("L_PrzLis_%1").arg(i));
        PrzLis[i] = new CampoNumerico(Frame3, "PrzLis", false, 110);
        PrL[i] = new CampoNumerico(Frame3, "PrL", false, 70);
        Sc1_Lis[i] = new CampoNumerico(Frame3, "Sc1_Lis", false, 70);
        Sc2_Lis[i] = new CampoNumerico(Frame3, "Sc2_Lis", false, 70);
        QWidget* riga[] = {L_PrzLis[i], PrzLis[i], PrL[i], Sc1_Lis[i], Sc2_Lis[i]};
        // The numeric fields of all rows were built with the same names, so the row's index is
        // added here, giving PrzLis_0, PrzLis_1 and so on. Column 0 is the label, which already
        // has its index. Rows 0 and 1 of the grid hold the cost and the headings, hence i + 2.
        for (int c = 0; c < 5; ++c) {
            if (c > 0)
                riga[c]->setObjectName(riga[c]->objectName() + QStringLiteral("_%1").arg(i));
            g3->addWidget(riga[c], i + 2, c);
        }
    }
    auto* Frame4 = new QGroupBox(QStringLiteral("Depositi"), this);
    auto* g4 = new QVBoxLayout(Frame4);
    DepLis = new QLabel(Frame4);
    DepLis->setObjectName(QStringLiteral("DepLis"));
    g4->addWidget(DepLis);

    Crea = new QPushButton(QStringLiteral("&Crea"), this);
    Crea->setObjectName(QStringLiteral("Crea"));
    Pulisci = new QPushButton(QStringLiteral("&Pulisci"), this);
    Pulisci->setObjectName(QStringLiteral("Pulisci"));
    Configura = new QPushButton(QStringLiteral("C&onfigura"), this);
    Configura->setObjectName(QStringLiteral("Configura"));
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    Esci->setObjectName(QStringLiteral("Esci"));
    auto* pulsanti = new QHBoxLayout;
    // Buttons of a Qt dialog are autoDefault unless told otherwise, and Enter typed in a field
    // could then press one of them. Here that could start a save.
    for (QPushButton* b : {Crea, Pulisci, Configura, Esci}) {
        b->setAutoDefault(false);
        pulsanti->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    auto* basso = new QHBoxLayout;
    basso->addWidget(Frame3);
    basso->addWidget(Frame4);
    layout->addLayout(basso);
    layout->addLayout(pulsanti);
    layout->addWidget(pannello);

    // Focus conventions, hints and the checks of each field.
    const auto seleziona = [](QLineEdit* c) { return [c] { c->selectAll(); }; };
    Campo articolo;
    // The hint is worked out when it is needed, because variazione_ gets its value in Form_Load,
    // after this constructor has run.
    articolo.suggerimentoDa = [this] {
        return variazione_ ? QStringLiteral("Codice dell'Articolo da Variare <F4>=Lista Articoli")
                           : QStringLiteral("Codice Articolo Origine <F4>=Lista Articoli");
    };
    // Configura can change which lists are managed, and so which price rows exist. It is enabled
    // on entering the source code and disabled on entering the new code or the cost, where the
    // work on the prices begins.
    articolo.entrata = [this] { Configura->setEnabled(true); };
    articolo.uscita = [this] { Articolo_Uscita(); };
    articolo.f4 = [this] { Articolo_F4(); };
    installaCampo(Articolo, pannello, articolo);
    Campo nuovo;
    nuovo.suggerimento = QStringLiteral("Codice dell' Articolo da generare");
    // Entering the new code is what loads the source article. A later entry finds Articolo
    // disabled, GotFocusNewArtico returns at once, and the fields already typed are left alone.
    nuovo.entrata = [this] {
        Configura->setEnabled(false);
        NewArtico->setText(NewArtico->text().trimmed());
        NewArtico->selectAll();
        if (!variazione_)
            GotFocusNewArtico();
        // Trimmed again because the load has just put the source's code here with the padding of
        // the record.
        NewArtico->setText(NewArtico->text().trimmed());
    };
    nuovo.uscita = [this] { NewArtico_Uscita(); };
    installaCampo(NewArtico, pannello, nuovo);
    // Takes off only the blanks at the end, the record's padding; blanks at the start of a
    // description, which trimmed() would also remove, are kept.
    const auto senzaCoda = [](QLineEdit* c) {
        return [c] {
            QString t = c->text();
            while (t.endsWith(u' '))
                t.chop(1);
            c->setText(t);
        };
    };
    const struct {
        QLineEdit* campo;
        const char* suggerimento;
    } semplici[] = {
        {DesArt1, "descrizione dell'articolo Prima riga"},
        {DesArt2, "descrizione dell'articolo seconda riga"},
        {UdiM, "Unità di misura principale"},
        {UdiM2, "Unità di misura secondaria"},
        {Formato, "Formato o moltiplicatore"},
        {Peso_Netto, "Peso Netto (Per Cellarix = Contenuto in Litri di una bottiglia)"},
        {Peso_Lordo, "Peso Lordo (Per Cellarix = Peso di una bottiglia)"},
    };
    for (const auto& s : semplici) {
        Campo c;
        c.suggerimento = QString::fromUtf8(s.suggerimento);
        if (s.campo == DesArt1 || s.campo == DesArt2)
            c.entrata = senzaCoda(s.campo);
        else if (s.campo == Peso_Netto || s.campo == Peso_Lordo)
            c.entrata = seleziona(s.campo);
        installaCampo(s.campo, pannello, c);
    }
    // Leaving either field checks the pair, since a subgroup is looked up within its group. g is
    // captured so that a cancelled list gives the focus back to the field where F4 was pressed.
    for (QLineEdit* g : {Gruppo, Sottog}) {
        Campo c;
        c.suggerimento = g == Gruppo ? QStringLiteral(" Inserire il codice Gruppo Merceologico (F4 = Lista)")
                                     : QStringLiteral(" Inserire il codice Sottogruppo Merceologico (F4 = Lista)");
        c.uscita = [this] { LeggiGruppo(); };
        c.f4 = [this, g] { Gruppo_F4(g); };
        installaCampo(g, pannello, c);
    }
    Campo fornitore;
    fornitore.suggerimento = QStringLiteral(" Inserire il codice del fornitore (F4 = Lista)");
    fornitore.uscita = [this] { LeggiClifor(Fornitore, DesFor); };
    fornitore.f4 = [this] { Fornitore_F4(); };
    installaCampo(Fornitore, pannello, fornitore);
    Campo artFor;
    artFor.suggerimento = QStringLiteral(" Inserire il codice Articolo aggiuntivo (F4 = Lista)");
    artFor.entrata = seleziona(ArtFor);
    artFor.f4 = [this] { ArtFor_F4(); };
    installaCampo(ArtFor, pannello, artFor);
    Campo catVino;
    catVino.suggerimento = QStringLiteral("Su Cellarix = Categoria vino, altrimenti Articolo alternativo");
    catVino.entrata = [this] {
        Cat_Vino->setText(Cat_Vino->text().trimmed());
        Cat_Vino->selectAll();
    };
    catVino.uscita = [this] { CatVino_Uscita(); };
    installaCampo(Cat_Vino, pannello, catVino);
    Campo costo;
    costo.suggerimento = QStringLiteral("Costo Standard del prodotto");
    // testoEntrata_ is shared by the cost and the mark-up fields. One member is enough because
    // each sets it on entry and reads it on leaving, and only one field has the focus at a time.
    costo.entrata = [this] {
        testoEntrata_ = CostoStd->text();
        Configura->setEnabled(false);
        CostoStd->selectAll();
    };
    costo.uscita = [this] { CostoStd_Uscita(); };
    installaCampo(CostoStd, pannello, costo);
    for (int i = 0; i < kListini; ++i) {
        Campo prezzo;
        prezzo.svuotaPannello = false;
        prezzo.entrata = [this, i] { PrL_Entrata(i, true); };
        // A text that is no number is left as typed, here and in the mark-up and discount fields,
        // so the user can correct it; for prices and discounts Crea_Click refuses it by name.
        prezzo.uscita = [this, i] {
            DepLis->clear();
            if (const auto v = numero(PrzLis[i]->text()))
                PrzLis[i]->setText(vb::Format(*v, mascheraPrezzo(i)));
        };
        installaCampo(PrzLis[i], pannello, prezzo);
        Campo ricarico;
        ricarico.svuotaPannello = false;
        ricarico.entrata = [this, i] {
            testoEntrata_ = PrL[i]->text();
            PrL_Entrata(i, false);
        };
        ricarico.uscita = [this, i] {
            DepLis->clear();
            // Must be asked before the text is rewritten: a mark-up "5" merely passed through
            // becomes "5,00", which would then differ from testoEntrata_ and replace the stored
            // prices.
            const bool ricalcola = ricalcolaUscendo(PrL[i]);
            if (const auto v = numero(PrL[i]->text().trimmed()))
                PrL[i]->setText(vb::Format(*v, u"###0.00"));
            if (ricalcola)
                CalcolaPrzDaPzStd();
        };
        installaCampo(PrL[i], pannello, ricarico);
        for (QLineEdit* s : {Sc1_Lis[i], Sc2_Lis[i]}) {
            Campo sconto;
            sconto.suggerimento = s == Sc1_Lis[i] ? QStringLiteral("Primo sconto previsto sul prodotto")
                                                  : QStringLiteral("Secondo sconto previsto sul prodotto");
            sconto.entrata = seleziona(s);
            sconto.uscita = [this, s] {
                DepLis->clear();
                if (const auto v = numero(s->text().trimmed()))
                    s->setText(vb::Format(*v, u"###0.00"));
            };
            installaCampo(s, pannello, sconto);
        }
    }

    connect(Crea, &QPushButton::clicked, this, [this] { Crea_Click(); });
    connect(Pulisci, &QPushButton::clicked, this, [this] { Pulisci_Click(); });
    connect(Configura, &QPushButton::clicked, this, [this] { Configura_Click(); });
    connect(Esci, &QPushButton::clicked, this, [this] { reject(); });
}

bool Form3::Form_Load()
{
    // Job 1 of the menu is the change of prices; with another job the window creates articles. The
    // mode stays the same while the window is open.
    variazione_ = programma().LavoroScelto == 1;
    t_ = LeggiTabelleListini(programma().FileParametri);
    const char* tipi[] = {"01 - Altro", "02 - Fornitore", "04 - EAN-8", "05 - EAN-13", "06 - ISBN", "07 - Code 39",
                          "08 - CODABAR", "09 - 2/5 INTERLEAVED", "10 - 2/5", "11 - CODE 93", "12 - UPC-A",
                          "13 - UPC-E", "14 - EAN-128 A", "15 - EAN-128 B", "16 - EAN-128 C", "17 - POSTNET"};
    for (const char* t : tipi)
        TipoCodagg->addItem(QString::fromLatin1(t));
    // Index 3 is "05 - EAN-13". The list has no 03, so an index does not give the code: the rest
    // of the window takes the type from the first two characters of the text.
    TipoCodagg->setCurrentIndex(3);
    AttivaCampi();
    Avvio avvio;
    avvio.iconaCritica = true;
    avvio.titolo = kTitolo;
    avvio.librerie = QStringLiteral("Impossibile inizializzare le librerie di [vastro 2000]. Impossibile continuare.");
    const auto file = [](const char* cosa) {
        return QStringLiteral("Impossibile aprire il file ") + QString::fromUtf8(cosa) +
               QStringLiteral(" di [vastro 2000]. Impossibile continuare.");
    };
    if (!avvia({{host::file::CLIFOR, file("dei Clienti/Fornitori")},
                {host::file::ANAGRAFE_LISTINI, file("dell'anagrafica Listini")},
                {host::file::ANAGRA, file("delle Anagrafiche Comuni")},
                {host::file::ANGART, file("degli Articoli")},
                {host::file::TABAZI, file("dei Gruppi Merceologici")},
                {host::file::TABCOM, file("dei Codici IVA")},
                {host::file::CODAGG, file("dei Codici Aggiuntivi di magazzino")},
                {host::file::LISTINI, file("dei Prezzi di Listino")}},
               avvio))
        return false;
    if (variazione_) {
        setWindowTitle(QStringLiteral("Variazione Prezzi di Listino"));
        Frame1->setTitle(QStringLiteral("Codice Articolo da Variare"));
        Frame2->setTitle(QStringLiteral("Dati identificativi dell'articolo"));
        LabelCodice->clear();
        // The field is hidden but still in use: MostraArticoloOrigine puts the article's code in
        // it, and ricordaMostrati and Crea_Click take the code from there.
        NewArtico->setVisible(false);
        Crea->setText(QStringLiteral("&Salva"));
        Pulisci->setVisible(false);
        // Tab now passes from the article's code to the prices. These fields can still be clicked
        // and edited, and Crea_Click saves them too.
        for (QWidget* w : std::initializer_list<QWidget*>{DesArt1, DesArt2, UdiM, UdiM2, Formato, Fornitore, Gruppo, Sottog,
                                                          ArtFor, TipoCodagg, Peso_Netto, Peso_Lordo, Cat_Vino})
            w->setFocusPolicy(Qt::ClickFocus);
    }
    return true;
}

void Form3::avviso(const QString& testo, QWidget* fuoco, bool critico)
{
    ui::messageBox(testo, kTitolo, ui::Buttons::OK, critico ? ui::Icon::Critical : ui::Icon::Information);
    rimettiFuoco(fuoco);
}

// Runs at start-up and after each visit to Configura. A row that is not managed is hidden but its
// fields keep their texts, so loops over the lists must test ListiniGestiti before they use them.
void Form3::AttivaCampi()
{
    for (int i = 0; i < kListini; ++i) {
        const bool gestito = !t_.ListiniGestiti[i].trimmed().isEmpty();
        if (gestito)
            L_PrzLis[i]->setText(QStringLiteral("Prezzo List. ") + t_.ListiniGestiti[i]);
        for (QWidget* w : std::initializer_list<QWidget*>{L_PrzLis[i], PrzLis[i], PrL[i], Sc1_Lis[i], Sc2_Lis[i]})
            w->setVisible(gestito);
    }
}

QString Form3::mascheraPrezzo(int i) const
{
    return maschera(int(vb::Val(t_.DecimaliListino[i])), true);
}

// Fills the price of each managed list from the standard cost: cost 100 with mark-up 25 gives 125,
// and an empty mark-up gives the cost itself. All the rows are rewritten, whichever field was
// left, so prices typed by hand are replaced. With a cost of zero, or one that is no number, the
// prices stay as they are.
void Form3::CalcolaPrzDaPzStd()
{
    const double c = numeroOZero(CostoStd->text());
    if (c == 0)
        return;
    for (int i = 0; i < kListini; ++i) {
        if (t_.ListiniGestiti[i].trimmed().isEmpty() || CostoStd->text().isEmpty())
            continue;
        double prezzo = c;
        if (!PrL[i]->text().trimmed().isEmpty())
            prezzo = c + c * numeroOZero(PrL[i]->text()) / 100;
        PrzLis[i]->setText(vb::Format(prezzo, mascheraPrezzo(i)));
    }
}

// A list with a deposit of its own is valid there alone; otherwise it takes the managed deposits.
// With 01 and 02 managed, testo gains "-01-02" and the label shows "01 02 ".
void Form3::depositiRiga(int i, QString& testo)
{
    if (!t_.DepositoListino[i].trimmed().isEmpty()) {
        testo += t_.DepositoListino[i];
        DepLis->setText(t_.DepositoListino[i] + u' ');
        return;
    }
    QString dep;
    for (const QString& d : t_.DepositiGestiti) {
        if (d.trimmed().isEmpty())
            continue;
        testo += u'-' + d;
        dep += d + u' ';
    }
    DepLis->setText(dep);
}

// The panel's text is built on each entry and not given as a fixed hint, because it names deposits
// from t_, which is read after the constructor and again by Configura_Click.
void Form3::PrL_Entrata(int i, bool prezzo)
{
    DepLis->clear();
    QString testo = prezzo ? QStringLiteral("Prezzo del ") + vb::Str(i + 1) + QString::fromUtf8("° listino sui depositi:")
                           : QStringLiteral("Percentuale di Ricarico sul costo standard per i depositi:");
    depositiRiga(i, testo);
    pannello->setCaption(testo);
    (prezzo ? PrzLis[i] : PrL[i])->selectAll();
}

void Form3::Articolo_F4()
{
    QByteArray buffer(100, ' ');
    if (host::VBHelpF4(this, Articolo, 0, 1, host::RicercaArticoliDescrizione, buffer) >= 1) {
        // The chosen row has fixed columns: the code in the first 13 characters and the
        // description in 30 from position 16. Cp1252 has one byte for each character, so positions
        // in the text match those in the buffer.
        const QString riga = cp1252::decode(buffer);
        Articolo->setText(riga.mid(0, 13).trimmed());
        DesArt->setText(riga.mid(16, 30));
        // Moving to NewArtico loads the chosen article through that field's entry. In a change the
        // focus is not moved, and the article is read when Articolo is left.
        if (!variazione_)
            rimettiFuoco(NewArtico);
        return;
    }
    rimettiFuoco(Articolo);
}

void Form3::Articolo_Uscita()
{
    // The article shown, left as it is (the focus given back to its code by a refused save), keeps
    // what was typed over it: read again, the next Salva would store nothing of it.
    if (variazione_ && !Articolo->text().trimmed().isEmpty() && Articolo->text().trimmed() != articoloMostrato_)
        GotFocusNewArtico();
}

void Form3::GotFocusNewArtico()
{
    // When creating, a disabled Articolo means that the source is already loaded. Reading it again
    // would overwrite what has been typed for the new article; Pulisci_Click enables the field to
    // allow another source.
    if (!variazione_ && !Articolo->isEnabled())
        return;
    if (Articolo->text().trimmed().isEmpty()) {
        DesArt->clear();
        rimettiFuoco(Articolo);
        return;
    }
    QByteArray letto;
    // Read into a local buffer so that a code not found leaves articolo_ with the last good
    // record.
    if (!LeggiArticolo(handle(), Articolo->text(), letto)) {
        ui::messageBox(QStringLiteral("Articolo inesistente !"), kTitolo, ui::Buttons::OK, ui::Icon::Critical);
        rimettiFuoco(Articolo);
        ui::beep();
        return;
    }
    articolo_ = letto;
    const rec::Record a(Angart::type, articolo_);
    DesArt->setText(a.get(Angart::DescrArt));
    // What the record holds that is no number is told once, by the fields' names, when all are shown.
    QStringList danneggiati;
    const auto mostra = [&](QLineEdit* campo, const QString& testo, double v) {
        campo->setText(TestoRegistrato(testo, v, nomeCampo(campo), danneggiati));
    };
    const double costo = a.get(Angart::CostoStandard);
    mostra(CostoStd, vb::Str(costo).trimmed().replace(u'.', u','), costo);
    MostraArticoloOrigine(danneggiati);
    if (const auto codice = CodiceAggiuntivoArticolo(handle(), a.get(Angart::CodArt)))
        ArtFor->setText(*codice);
    if (variazione_) {
        const double c = numeroOZero(CostoStd->text());
        for (int i = 0; i < kListini; ++i) {
            if (t_.ListiniGestiti[i].trimmed().isEmpty())
                continue;
            // A list with no price on file shows a price of zero from the default PrezzoListino
            // and discounts of "0", set before the test on p.
            const auto p = LeggiPrezzo(handle(), Articolo->text(), t_.ListiniGestiti[i], t_.DepositoListino[i], t_);
            const PrezzoListino letto = p.value_or(PrezzoListino{});
            mostra(PrzLis[i], vb::Format(letto.prezzo, mascheraPrezzo(i)), letto.prezzo);
            Sc1_Lis[i]->setText(QStringLiteral("0"));
            Sc2_Lis[i]->setText(QStringLiteral("0"));
            if (p) {
                mostra(Sc1_Lis[i], testoSingolo(float(letto.sconto1)), float(letto.sconto1));
                mostra(Sc2_Lis[i], testoSingolo(float(letto.sconto2)), float(letto.sconto2));
            }
            // The price is taken back from the text shown, so the percentage agrees with the
            // rounded price on the window. Cost 100 and price 125 give 25,00. With no cost, or a
            // price not above it, the mark-up set for the list is shown instead.
            const double prezzo = numeroOZero(PrzLis[i]->text());
            if (c != 0 && prezzo > c)
                PrL[i]->setText(vb::Format((prezzo - c) * 100 / c, u"###0.00"));
            else
                PrL[i]->setText(t_.RicaricoListino[i]);
        }
        // Must follow the filling of all the fields, since it copies their texts as what the user
        // was shown. The warning about damaged numbers comes after it, when the window's state is
        // complete.
        ricordaMostrati();
        articoloMostrato_ = Articolo->text().trimmed();
        AvvisaDanneggiati(danneggiati, QStringLiteral("dell'articolo ") + Articolo->text().trimmed(), kTitolo);
        return;
    }
    Articolo->setEnabled(false);
    AvvisaDanneggiati(danneggiati, QStringLiteral("dell'articolo ") + Articolo->text().trimmed(), kTitolo);
}

// Keeps the three things a later save compares with: the text of each field, the records as read,
// and the keys that were not on file. All are cleared first, so nothing of the article shown
// before can be matched.
void Form3::ricordaMostrati()
{
    mostrati_.clear();
    letti_.clear();
    mancanti_.clear();
    for (const QLineEdit* c : findChildren<QLineEdit*>())
        mostrati_.insert(c, c->text());
    tipoMostrato_ = TipoCodagg->currentText().left(2);
    const QString codice = vb::padCut(NewArtico->text().trimmed(), 13);
    // Stored under the same kind of key that Crea_Click builds from the record it wants to write,
    // which is how the save finds its starting image.
    letti_.insert(chiaveLetta(host::file::ANGART, articolo_), articolo_);
    // A record not on file is kept as the save would make it: what the window showed of it is nothing.
    const auto leggi = [&](int16_t file, const QByteArray& chiavi) {
        QByteArray letto = chiavi;
        // A failed read may have changed the buffer, so the image made from the keys is put back.
        // mancanti_ then tells the save that it may create this record, instead of reporting it as
        // removed by another program.
        if (host::LetturaEqRec32(handle(), file, 1, letto, 0) <= 0) {
            letto = chiavi;
            mancanti_.insert(chiaveLetta(file, chiavi));
        }
        letti_.insert(chiaveLetta(file, chiavi), letto);
    };
    if (!ArtFor->text().trimmed().isEmpty())
        leggi(host::file::CODAGG,
              RecordCodiceAggiuntivo(codice, tipoMostrato_, Fornitore->text().trimmed(), ArtFor->text()));
    // RecordPrezziListino can give several records for one list, as when it has no deposit of its
    // own and takes the managed ones. Each is read and kept separately, because another program
    // may change just one.
    for (int i = 0; i < kListini; ++i)
        if (!t_.ListiniGestiti[i].trimmed().isEmpty())
            for (const QByteArray& l : RecordPrezziListino(codice, t_.ListiniGestiti[i], t_.DepositoListino[i], t_))
                leggi(host::file::LISTINI, l);
}

// Names a field in the words the user sees, for the messages on damaged or refused numbers. A
// field without a name here is told by its object name, so a new numeric field needs its own line.
QString Form3::nomeCampo(const QLineEdit* campo) const
{
    if (campo == CostoStd)
        return QStringLiteral("Costo Standard");
    if (campo == Formato)
        return QStringLiteral("Formato");
    if (campo == Peso_Netto)
        return QStringLiteral("Peso Netto");
    if (campo == Peso_Lordo)
        return QStringLiteral("Peso Lordo");
    if (campo == Fornitore)
        return QStringLiteral("Fornitore");
    for (int i = 0; i < kListini; ++i) {
        const QString listino = t_.ListiniGestiti[i].trimmed();
        if (campo == PrzLis[i])
            return QStringLiteral("Prezzo List. ") + listino;
        if (campo == Sc1_Lis[i])
            return QString::fromUtf8("1° Sc. List. ") + listino;
        if (campo == Sc2_Lis[i])
            return QString::fromUtf8("2° Sc. List. ") + listino;
    }
    return campo->objectName();
}

void Form3::MostraArticoloOrigine(QStringList& danneggiati)
{
    const rec::Record a(Angart::type, articolo_);
    const auto mostra = [&](QLineEdit* campo, float v) {
        campo->setText(TestoRegistrato(testoSingolo(v), v, nomeCampo(campo), danneggiati));
    };
    NewArtico->setText(a.get(Angart::CodArt));
    DesArt1->setText(a.get(Angart::DescrArt));
    DesArt2->setText(a.get(Angart::DescrArt2));
    UdiM->setText(a.get(Angart::UnMisPrinc));
    UdiM2->setText(a.get(Angart::UnMisSec));
    mostra(Formato, a.get(Angart::Capacita));
    Gruppo->setText(a.get(Angart::GruppoMerc));
    Sottog->setText(a.get(Angart::SottogruppoMerc));
    mostra(Peso_Netto, a.get(Angart::PesoNetto));
    mostra(Peso_Lordo, a.get(Angart::PesoLordo));
    Cat_Vino->setText(a.get(Angart::CodCategoria));
    // A record without a group holds two blanks. LeggiGruppo takes only an empty text as no group,
    // so it would look the blanks up and report them as not existing.
    if (a.get(Angart::GruppoMerc) != QLatin1String("  "))
        LeggiGruppo();
    // Supplier 0 means none. Others are shown in six digits, 42 as 000042, and looked up at once,
    // so an article whose supplier is not found gives its message while it is being shown.
    if (const int32_t fornitore = a.get(Angart::CodFornitore, 1); fornitore != 0) {
        Fornitore->setText(vb::Format(fornitore, u"000000"));
        LeggiClifor(Fornitore, DesFor);
    }
}

// Checks the group and then, within it, the subgroup. An empty group empties the subgroup too,
// since that has no meaning alone. DesGru takes the group's description first and the subgroup's
// when there is one.
void Form3::LeggiGruppo()
{
    if (Gruppo->text().isEmpty()) {
        DesGru->clear();
        Sottog->clear();
        Gruppo->clear();
        return;
    }
    const auto gruppo = DescrizioneGruppo(handle(), Gruppo->text(), QString());
    if (!gruppo) {
        // Both codes are emptied before the message. If the check runs again as the focus moves,
        // it finds an empty group and ends without a second message.
        Sottog->clear();
        Gruppo->clear();
        avviso(QStringLiteral("Gruppo merceologico inesistente !"), Gruppo, true);
        ui::beep();
        return;
    }
    DesGru->setText(*gruppo);
    if (Sottog->text().isEmpty())
        return;
    const auto sotto = DescrizioneGruppo(handle(), Gruppo->text(), Sottog->text());
    if (!sotto) {
        Sottog->clear();
        avviso(QStringLiteral("Sottogruppo merceologico inesistente !"), Sottog, true);
        ui::beep();
        return;
    }
    DesGru->setText(*sotto);
}

// Looks the code up among the suppliers ("F"). An unknown code is removed from the field before
// the message, so a repeated check ends quietly at the test for an empty text.
void Form3::LeggiClifor(QLineEdit* campo, QLabel* descri)
{
    if (campo->text().trimmed().isEmpty()) {
        descri->clear();
        return;
    }
    QString errore;
    if (const auto nome = NomeClienteFornitore(handle(), QStringLiteral("F"), campo->text(), &errore)) {
        descri->setText(*nome);
        return;
    }
    campo->clear();
    avviso(errore, campo, true);
    ui::beep();
}

void Form3::Gruppo_F4(QLineEdit* campo)
{
    QByteArray buffer(80, ' ');
    // The list opens on Gruppo from either field, because a row holds both codes: group at 0,
    // subgroup at 3, description from 9. campo matters only when nothing is chosen.
    if (host::VBHelpF4(this, Gruppo, 0, 1, host::RicercaGruppiMerceologici, buffer) >= 1) {
        const QString riga = cp1252::decode(buffer);
        Gruppo->setText(riga.mid(0, 2));
        Sottog->setText(riga.mid(3, 3));
        DesGru->setText(riga.mid(9, 20));
        return;
    }
    rimettiFuoco(campo);
}

void Form3::Fornitore_F4()
{
    // The search starts from the six-digit form of the code: 42 becomes 000042, and an empty field
    // 000000.
    Fornitore->setText(vb::Format(numeroOZero(Fornitore->text()), u"000000"));
    QByteArray buffer(80, ' ');
    if (host::VBHelpF4(this, Fornitore, 0, 1, host::RicercaFornitori, buffer) >= 1) {
        const QString riga = cp1252::decode(buffer);
        Fornitore->setText(riga.mid(0, 6));
        DesFor->setText(riga.mid(9, 40));
        return;
    }
    rimettiFuoco(Fornitore);
}

// Does something only while an article is being created and its source is loaded. An existing code
// is just pointed out in the label; the refusal comes in Crea_Click.
void Form3::NewArtico_Uscita()
{
    if (variazione_ || NewArtico->text().trimmed().isEmpty() || Articolo->isEnabled())
        return;
    if (EsisteArticolo(handle(), NewArtico->text())) {
        L_artExist->setText(QStringLiteral("ARTICOLO GIA' ESISTENTE !!"));
        return;
    }
    L_artExist->clear();
    for (int i = 0; i < kListini; ++i) {
        if (t_.ListiniGestiti[i].trimmed().isEmpty())
            continue;
        // A free code takes the mark-ups and discounts of the table in place of the source's. This
        // happens each time the field is left, over anything typed in these three columns. The
        // prices follow only when the cost or a mark-up is left.
        PrL[i]->setText(t_.RicaricoListino[i]);
        Sc1_Lis[i]->setText(t_.Sconto1Listino[i]);
        Sc2_Lis[i]->setText(t_.Sconto2Listino[i]);
    }
}

// When creating, prices always follow the cost and the mark-ups. In a change they are those on
// file, and merely passing through a field must not replace them: only a text that differs from
// the one found on entry does.
bool Form3::ricalcolaUscendo(const QLineEdit* campo) const
{
    return !variazione_ || campo->text() != testoEntrata_;
}

void Form3::CostoStd_Uscita()
{
    const QString t = CostoStd->text().trimmed();
    const auto v = numero(t);
    if (!v)
        return;
    // Asked before the text is rewritten below, because the new format alone would look like a
    // change.
    const bool ricalcola = ricalcolaUscendo(CostoStd);
    const qsizetype virgola = t.indexOf(u',');
    // Keeps the decimals typed, with at least two: "5" becomes "5,00", while "1,2345" has four
    // characters after the comma and stays as it is.
    const int decimali = virgola < 0 ? 2 : std::max<int>(2, int(t.size() - virgola - 1));
    CostoStd->setText(vb::Format(*v, maschera(decimali, false)));
    if (*v != 0 && ricalcola)
        CalcolaPrzDaPzStd();
}

void Form3::CatVino_Uscita()
{
    if (Cat_Vino->text().trimmed().isEmpty() || EsisteArticolo(handle(), Cat_Vino->text()))
        return;
    ui::beep();
    // The code is left in the field for the user to correct. An empty one is accepted, as the
    // field is optional.
    avviso(QStringLiteral("codice articolo inesistente !"), Cat_Vino);
}

void Form3::ArtFor_F4()
{
    // An empty supplier goes in as "000000", the value that ElencoArticoli tests for no supplier.
    // The code is the first 25 characters of the chosen row, as many as the field is made for.
    const QString scelta = ElencoArticoli(ArtFor->text(), vb::Format(numeroOZero(Fornitore->text()), u"000000"));
    if (!scelta.isEmpty())
        ArtFor->setText(scelta.left(25));
    rimettiFuoco(ArtFor);
}

// Returns the chosen row whole, or an empty text when the list cannot be shown, finds nothing or
// is cancelled; the caller then leaves its field as it was. The type searched is the program's
// TipoCodAgg, which Crea_Click sets.
QString Form3::ElencoArticoli(const QString& prefisso, const QString& fornitore)
{
    const QString tipo = programma().TipoCodAgg;
    if (tipo == QLatin1String("02") && (fornitore.trimmed().isEmpty() || fornitore == QLatin1String("000000"))) {
        ui::messageBox(QStringLiteral("Si è indicato di utilizzare il codice aggiuntivo di tipo fornitore, ma non è stato "
                                      "introdotto il codice fornitore. Lista non disponibile !"),
                       kTitolo, ui::Buttons::OK, ui::Icon::Information);
        return {};
    }
    // Pending events run during the scan; the window is disabled meanwhile, so nothing in it starts
    // another scan or closes it under the running one.
    QStringList righe;
    if (!esegui([&] {
            ui::Hourglass clessidra;
            righe = RigheCodiciAggiuntivi(handle(), prefisso, tipo, fornitore, [this] { eventi(); });
        }))
        return {};
    if (righe.isEmpty()) {
        ui::messageBox(QStringLiteral("Nessun Articolo trovato !"), kTitolo, ui::Buttons::OK, ui::Icon::Critical);
        return {};
    }
    QDialog elenco(this);
    elenco.setObjectName(QStringLiteral("ElencoArticoli"));
    elenco.setWindowTitle(QStringLiteral("Codici Aggiuntivi"));
    auto* Lista = new QListWidget(&elenco);
    Lista->setObjectName(QStringLiteral("Lista"));
    // The rows are plain text set out in columns, which line up only in a font of fixed width.
    Lista->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Lista->addItems(righe);
    Lista->setCurrentRow(0);
    auto* layout = new QVBoxLayout(&elenco);
    layout->addWidget(Lista);
    QString scelta;
    // The lambdas hold references to scelta, Lista and elenco. They stay valid because exec
    // returns only when the dialog is closed, and all three live until the end of this method.
    installaTastiLista(
        &elenco, Lista,
        [&] {
            if (Lista->currentItem())
                scelta = Lista->currentItem()->text();
            elenco.accept();
        },
        [&] { elenco.reject(); });
    elenco.resize(760, 360);
    elenco.exec();
    return scelta;
}

void Form3::Configura_Click()
{
    {
        Form2 f(this);
        f.Form_Load();
        f.exec();
    }
    // Read again however the dialog was closed: even without a save from here, another program may
    // have changed the file. AttivaCampi must follow, as the managed lists may now be others.
    t_ = LeggiTabelleListini(programma().FileParametri);
    AttivaCampi();
}

// Empties what is shown but neither Articolo nor the records kept in memory; the callers deal with
// the source code themselves. Numbers go back to "0" and codes to an empty text.
void Form3::AzzeraCampi()
{
    for (QLineEdit* c : {NewArtico, DesArt1, DesArt2, UdiM, UdiM2, Fornitore, ArtFor, Gruppo, Sottog, Cat_Vino})
        c->clear();
    for (QLineEdit* c : {Formato, CostoStd, Peso_Lordo, Peso_Netto})
        c->setText(QStringLiteral("0"));
    for (int i = 0; i < kListini; ++i)
        if (!t_.ListiniGestiti[i].trimmed().isEmpty())
            for (QLineEdit* c : {PrzLis[i], PrL[i], Sc1_Lis[i], Sc2_Lis[i]})
                c->setText(QStringLiteral("0"));
    for (QLabel* l : {DesFor, DesArt, DesGru, L_artExist})
        l->clear();
}

void Form3::Pulisci_Click()
{
    AzzeraCampi();
    Articolo->clear();
    // Enabling the field also allows a new load, since GotFocusNewArtico takes a disabled Articolo
    // as a source already read.
    Articolo->setEnabled(true);
    rimettiFuoco(Articolo);
}

QByteArray Form3::chiaveLetta(int16_t file, const QByteArray& immagine)
{
    // Key 1 of each file, behind its file's number.
    const int lunghezza = file == host::file::ANGART ? 13 : file == host::file::CODAGG ? 46 : 18;
    // The file's number keeps equal key bytes of two files apart. Byte 0 of the image is left out.
    // An image read from the file and one just built for the same record must give the same
    // result, or the save would take the record as never shown.
    return QByteArray::number(file) + ':' + immagine.mid(1, lunghezza);
}

// Writes the window into an article record, taking each text through testo. Crea_Click calls it
// with the texts typed and again with the texts shown: both pass through the same conversions, so
// the two images differ only where the user changed something. A new field of the window must be
// added here to be saved.
void Form3::campiArticolo(rec::Record& a, const QString& codice, const Testo& testo) const
{
    a.set(Angart::CodArt, codice);
    a.set(Angart::DescrArt, testo(DesArt1));
    a.set(Angart::DescrArt2, testo(DesArt2));
    // Read back from the record, so the description must be set first; the receipt's text is its
    // first 25 characters.
    a.set(Angart::DescrScontrino, a.get(Angart::DescrArt).left(25));
    a.set(Angart::UnMisPrinc, testo(UdiM));
    a.set(Angart::Capacita, float(numeroOZero(testo(Formato))));
    a.set(Angart::UnMisSec, testo(UdiM2));
    a.set(Angart::GruppoMerc, testo(Gruppo));
    a.set(Angart::SottogruppoMerc, testo(Sottog));
    a.set(Angart::PesoNetto, float(numeroOZero(testo(Peso_Netto))));
    a.set(Angart::PesoLordo, float(numeroOZero(testo(Peso_Lordo))));
    a.set(Angart::CodCategoria, testo(Cat_Vino));
    a.set(Angart::CodFornitore, 1, int32_t(numeroOZero(testo(Fornitore).trimmed())));
    // One field on the window feeds two in the record: the last purchase cost takes the same value
    // as the standard cost.
    const double costo = numeroOZero(testo(CostoStd));
    a.set(Angart::UltimoCostoAcq, costo);
    a.set(Angart::CostoStandard, costo);
}

void Form3::Crea_Click()
{
    // The tests' hold: the moment a user leaves the window waiting before its save.
    PuntoDiArresto("salva");
    const bool nuovo = !variazione_;
    // In a change the code comes from the article shown, so an empty one means that none has been
    // read, and the focus goes to Articolo.
    if (NewArtico->text().trimmed().isEmpty())
        return avviso(QStringLiteral("Il codice articolo è obbligatorio !"), nuovo ? NewArtico : Articolo);
    const QString codice = vb::padCut(NewArtico->text().trimmed(), 13);
    if (nuovo && EsisteArticolo(handle(), codice))
        return avviso(QStringLiteral("Impossibile ricreare un articolo già esistente !"), NewArtico);
    if (DesArt1->text().isEmpty())
        return avviso(QStringLiteral("La 1° descrizione articolo è obbligatoria !"), DesArt1);
    if (nuovo && !ArtFor->text().trimmed().isEmpty() && EsisteCodiceAggiuntivo(handle(), ArtFor->text()))
        return avviso(QStringLiteral("L'articolo aggiuntivo è già esistente in archivio !"), ArtFor);
    if (UdiM->text().isEmpty())
        return avviso(QStringLiteral("La 1° unità di misura è obbligatoria"), UdiM);
    const QString tipo = TipoCodagg->currentText().left(2);
    programma().TipoCodAgg = tipo;
    if (tipo == QLatin1String("02") && Fornitore->text().isEmpty())
        return avviso(QStringLiteral("Il fornitore è obbligatorio con il Tipo Codice uguale a '02 - Fornitore'"), Fornitore);
    // Every number is read before anything is written: a text that is no number stops the save.
    std::vector<QLineEdit*> numerici = {Formato, Peso_Netto, Peso_Lordo, CostoStd, Fornitore};
    // Lists not managed are hidden and not saved, so their texts are not checked. The mark-ups are
    // left out as well: they serve to work out prices and are not stored with the article.
    for (int i = 0; i < kListini; ++i)
        if (!t_.ListiniGestiti[i].trimmed().isEmpty())
            numerici.insert(numerici.end(), {PrzLis[i], Sc1_Lis[i], Sc2_Lis[i]});
    for (QLineEdit* c : numerici)
        if (!numero(c->text()))
            return avviso(NonNumero(c->text(), nomeCampo(c)), c);
    // A list without a deposit of its own takes the managed deposits: with none, its price would go nowhere.
    const bool depositiGestiti = std::any_of(t_.DepositiGestiti.begin(), t_.DepositiGestiti.end(),
                                             [](const QString& d) { return !d.trimmed().isEmpty(); });
    // With at least one managed deposit the loop does not start. Otherwise only a price other than
    // zero stops the save, because a zero price is not written anyway.
    for (int i = 0; i < kListini && !depositiGestiti; ++i)
        if (!t_.ListiniGestiti[i].trimmed().isEmpty() && t_.DepositoListino[i].trimmed().isEmpty() &&
            numeroOZero(PrzLis[i]->text().trimmed()) != 0)
            return avviso(QStringLiteral("Il prezzo del listino ") + t_.ListiniGestiti[i].trimmed() +
                              QStringLiteral(" non può essere salvato: il listino non ha un deposito e non ci sono "
                                             "depositi gestiti."),
                          PrzLis[i]);

    ui::Hourglass clessidra;
    const Testo scritto = [](const QLineEdit* c) { return c->text(); };
    // A field with no remembered text gives its present one and so counts as not changed.
    const Testo mostrato = [this](const QLineEdit* c) { return mostrati_.value(c, c->text()); };
    // Starts from the record as read, so what the window does not show is carried over from the
    // source or, in a change, kept.
    rec::Record a(Angart::type, articolo_);
    if (nuovo) {
        // A new article starts with its progressives at 0.
        QByteArray& img = a.image();
        // Each pair is the first byte and the one after the last: {224, 284} clears 60 bytes, 224
        // to 283. The ranges below reach byte 595, so the image must hold at least 596 bytes.
        for (const auto& [da, a_] : {std::pair{224, 284}, {284, 324}, {560, 568}, {572, 576}})
            std::memset(img.data() + da, 0, size_t(a_ - da));
        for (int o : {555, 556, 568})
            img[o] = '0';
        std::memset(img.data() + 581, ' ', 15);
        img.replace(272, 8, QByteArray(8, '\0'));
    }
    campiArticolo(a, codice, scritto);

    // The article, its additional code and its prices are stored together or not at all. A change of
    // prices carries what was typed into the records as stored now: another workstation may have
    // changed them since they were shown.
    const qintptr h = handle();
    QString conflitto, cancellato;
    QString causa;       // why the save failed, in words, read as it failed
    bool inUso = false;  // the company's data held by another program past the wait
    bool fatto = host::IniziaTransazione(h);
    // Saves one record in a change of prices from three images: letto as it was read, base with
    // the texts shown and voluto with the texts typed. base is needed because showing can round: a
    // price of 1,256 on a list with two decimals is shown as 1,26, so voluto differs from letto
    // although nothing was typed, but equals base. A refusal is noted in conflitto, cancellato or
    // causa for the message given after the rollback.
    const auto salva = [&](int16_t file, const rec::RecordType& tipo, const QByteArray& letto, const QByteArray& voluto,
                           const QByteArray& base, const QString& nome) {
        // Only a record that was not on file when shown is made new by the save.
        const QByteArray chiave = chiaveLetta(file, voluto);
        const bool mancava = !letti_.contains(chiave) || mancanti_.contains(chiave);
        // A record left as shown is not written: what another program changed in it, or its removal, stands.
        if (!mancava && (voluto == base || voluto == letto))
            return true;
        const EsitoCampi e = SalvaCampiDelModulo(h, file, tipo, {letto, voluto, base}, mancava);
        if (!e.contesi.isEmpty())
            conflitto = nome;
        else if (!e.fatto && e.codice == host::ErcodeChiaveInesistente)
            cancellato = nome;
        else if (!e.fatto) {
            causa = CausaRifiuto(e.motivo, e.inUso);
            inUso = e.inUso;
        }
        return e.fatto;
    };
    if (fatto) {
        if (nuovo) {
            fatto = host::ScritturaRec32(h, host::file::ANGART, a.image()) > 0;
            if (fatto)
                host::UnlockRec(h, host::file::ANGART, a.image(), 1);
        } else {
            // The base image: the same record and the same fields as a, but with the texts
            // remembered when the article was shown.
            rec::Record b(Angart::type, articolo_);
            campiArticolo(b, codice, mostrato);
            fatto = salva(host::file::ANGART, Angart::type, articolo_, a.image(), b.image(),
                          QStringLiteral("i dati dell'articolo"));
        }
    }
    if (fatto && !ArtFor->text().trimmed().isEmpty()) {
        const QByteArray voluto = RecordCodiceAggiuntivo(codice, tipo, Fornitore->text().trimmed(), ArtFor->text());
        // Looked up by the key of the record as typed. If the user changed the code so that the
        // key is another, nothing is found and the record is written as a new one.
        const auto letto = letti_.constFind(chiaveLetta(host::file::CODAGG, voluto));
        // A code the window did not show is written whole, as a new one is.
        if (nuovo || letto == letti_.cend())
            fatto = ScriviCodiceAggiuntivo(h, nuovo, codice, tipo, Fornitore->text().trimmed(), ArtFor->text());
        else
            fatto = salva(host::file::CODAGG, rec::RecCodAgg::type, *letto, voluto,
                          RecordCodiceAggiuntivo(codice, tipoMostrato_, mostrato(Fornitore).trimmed(), mostrato(ArtFor)),
                          QStringLiteral("il codice aggiuntivo"));
    }
    // Ends at the first failed write, since the whole transaction is then undone.
    for (int i = 0; fatto && i < kListini; ++i) {
        if (t_.ListiniGestiti[i].trimmed().isEmpty())
            continue;
        for (QLineEdit* c : {PrzLis[i], Sc1_Lis[i], Sc2_Lis[i]})
            if (c->text().trimmed().isEmpty())
                c->setText(QStringLiteral("0"));
        const double prezzo = numeroOZero(PrzLis[i]->text().trimmed());
        // A zero price writes nothing for the list, so in a change the price and discounts on file
        // stay as they are.
        if (prezzo == 0)
            continue;
        if (nuovo) {
            fatto = ScriviPrezziListino(h, nuovo, codice, t_.ListiniGestiti[i], t_.DepositoListino[i], t_, prezzo,
                                        numeroOZero(Sc1_Lis[i]->text()), numeroOZero(Sc2_Lis[i]->text()));
            continue;
        }
        for (const QByteArray& chiavi : RecordPrezziListino(codice, t_.ListiniGestiti[i], t_.DepositoListino[i], t_)) {
            const QByteArray letto = letti_.value(chiaveLetta(host::file::LISTINI, chiavi), chiavi);
            // Both start from the stored record and differ only by the price and discounts set
            // below. The window shows one price for a list, while its deposits may hold different
            // ones: if nothing was typed, voluto equals base and each deposit keeps its own. A
            // record missing when shown is created even so.
            QByteArray voluto = letto, base = letto;
            ImpostaPrezzo(voluto, prezzo, numeroOZero(Sc1_Lis[i]->text()), numeroOZero(Sc2_Lis[i]->text()));
            ImpostaPrezzo(base, numeroOZero(mostrato(PrzLis[i]).trimmed()), numeroOZero(mostrato(Sc1_Lis[i])),
                          numeroOZero(mostrato(Sc2_Lis[i])));
            fatto = fatto && salva(host::file::LISTINI, rec::RecListino::type, letto, voluto, base,
                                   QStringLiteral("il prezzo del listino ") + t_.ListiniGestiti[i].trimmed());
        }
    }
    fatto = fatto && host::ConfermaTransazione(h);
    if (!fatto) {
        // Covers the steps that do not go through salva, such as the start, the writes of a new
        // article and the confirmation. The fault is read before the rollback, while it is still
        // that of the failed step.
        if (causa.isEmpty() && host::SpGetGuasto().tipo != host::Guasto::Nessuno) {
            causa = CausaRifiuto(host::SpGetGuasto());
            inUso = host::SpGetGuasto().tipo == host::Guasto::InUso;
        }
        // Undone before a message is shown, so the transaction does not stay open while the user
        // reads it.
        host::AnnullaTransazione(h);
        if (!conflitto.isEmpty() || !cancellato.isEmpty()) {
            // What is stored now is shown in place of what was typed: the user decides again from it.
            avviso(QStringLiteral("Impossibile salvare l'articolo ") + codice.trimmed() +
                       (conflitto.isEmpty() ? QStringLiteral(": nel frattempo un altro programma ha cancellato ") + cancellato
                                            : QStringLiteral(": nel frattempo un altro programma ha cambiato ") + conflitto) +
                       QStringLiteral(", modificato anche qui. Non è stato scritto nulla: l'articolo è ora mostrato "
                                      "come è in archivio."),
                   Articolo, true);
            // Called directly because Articolo_Uscita does not read again an article already
            // shown. Conflicts arise only in a change, where this call reads the record and renews
            // what ricordaMostrati keeps.
            GotFocusNewArtico();
            return;
        }
        // Refused after the store's wait, or by the store: said with the cause, as a warning.
        if (!causa.isEmpty()) {
            ui::messageBox(QStringLiteral("Impossibile salvare l'articolo ") + codice.trimmed() + QStringLiteral(": ") +
                               causa + (inUso ? QString() : QStringLiteral(" Non è stato scritto nulla.")),
                           kTitolo, ui::Buttons::OK, ui::Icon::Exclamation);
            rimettiFuoco(nuovo ? NewArtico : Articolo);
            return;
        }
        return avviso(QStringLiteral("Impossibile salvare l'articolo ") + codice.trimmed() +
                          QStringLiteral(": non è stato scritto nulla."),
                      nuovo ? NewArtico : Articolo, true);
    }
    articolo_ = a.image();
    // After a creation the fields stay filled and Articolo stays disabled, so the user can type
    // another code and create the next article from the one just saved.
    if (nuovo) {
        rimettiFuoco(NewArtico);
        return;
    }
    AzzeraCampi();
    // Forgotten so that typing the same code again reads the article from the file, with the
    // prices just saved; otherwise Articolo_Uscita would take it as still shown.
    articoloMostrato_.clear();
    Articolo->setEnabled(true);
    Articolo->clear();
    rimettiFuoco(Articolo);
}

}  // namespace cellarix::velmtool
