/*
 * Runs the main form of the article print: it lays out the selection fields, checks each code on
 * leaving against the host files, and hands a copy of the choices to EseguiOK(). The constructor
 * builds and wires the widgets; Form_Load() then obtains the host handle, restores the saved
 * choices and opens the files, and Form_Unload() closes them and saves. Until Form_Load() has run,
 * the field checks have no handle to read with. The F4 look-ups fill a field and send a Tab, so
 * that the leave check completes the work. stato_ carries what outlives a single field, and
 * RicercaInCorso silences article and list checks while a list is open.
 */
#include "VELMLART/forms/FrmVbQuivel.h"

#include "VELMLART/AltriDatiTesto.h"
#include "VELMLART/Elenco.h"
#include "VELMLART/Esecuzione.h"
#include "VELMLART/Opzioni.h"
#include "VELMLART/Ordine.h"
#include "VELMLART/Preferenze.h"
#include "VELMLART/forms/AltriDati.h"
#include "VELMLART/forms/CampiGruppo.h"
#include "VELMLART/forms/Fuoco.h"
#include "VELMLART/forms/ListaGrp.h"
#include "VELMLART/forms/SelParSt.h"
#include "platform/host/RecordManager.h"
#include "platform/host/lookup/VBHelpF4.h"
#include "platform/host/movimenti/Movimenti.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/ErroreSub.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/host/Librerie.h"
#include "shared/lookup/FormeLista.h"
#include "shared/lookup/Scelta.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/text/VbText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace cellarix::velmlart {

namespace A = rec::RecAngart;

namespace {

// Taken by position: caption i belongs to field i of the kCampiArticolo printable ones. One
// caption too many does not compile, but one too few compiles and leaves a null pointer at the
// end.
const char* const kDidascalie[kCampiArticolo] = {
    "Gruppo Merc.",  "Unità di misura", "Categoria Vino", "Contr.  Iva",     "Cod. Vuoto",
    "Cod. Contenit.", "Unità x Conf.",  "Codice Iva",     "Contr. Ricavo",   "Des. 1  Articolo",
    "Grad.Alcolica", "Colore",          "Tipo Vino",      "Annata",          "Peso Netto",
    "Peso Lordo",    "Campi Lib. 7 e 8", "Cod. Fornitori", "Costo Standard",  "Ul.CostoAcq.",
    "Nomenc.Comb.",  "Varie Intra",     "Formato+Um2",    "Des. 2 Articolo", "Cod. Statist.",
};

// The host files of the form, in the order they are opened, with their modes. The program cannot do
// without the last four.
struct FileHost {
    int16_t numero;
    int16_t modo;
    // Shown to the user when an indispensable file cannot be opened; the calls to the host go by
    // number.
    const char* nome;
};
// The reads further down repeat these numbers as literals: 1 for ANGART, 3 for CLIFOR, 0 for
// ANAGRA. Zero is therefore a real file number and cannot stand for "none".
constexpr FileHost kFileAperti[] = {
    {1, 2, "ANGART"},   {14, 0, "TABAZI"}, {15, 0, "TABCOM"},           {10, 0, "CAUCON"},
    {4, 2, "CONART"},   {3, 0, "CLIFOR"},  {0, 0, "ANAGRA"},            {28, 2, "ANAGRAFE LISTINI"},
    {29, 2, "LISTINI"}, {8, 2, "MOVMAG"},  {51, 2, "CODAGG"},
};
// Holds the same eleven numbers as kFileAperti, in the closing order. A file added to one list has
// to be added to the other, or it stays open after the form has gone.
constexpr int16_t kFileChiusi[] = {0, 14, 1, 8, 15, 4, 29, 28, 3, 51, 10};

// Texts for one list of pseudo-articles. They are decoded as Latin-1, so they must stay plain
// ASCII here, unlike the field hints, which are read as UTF-8.
struct DatiLista {
    const char* vuota;
    const char* titolo;
    // Null means that a wrong code is cleared without a message, as for the wine category;
    // titoloRifiuto is then not read.
    const char* rifiuto;
    const char* titoloRifiuto;
};
DatiLista datiLista(ListaPseudoArticoli lista)
{
    switch (lista) {
    case ListaPseudoArticoli::catvino: return {"Nessuna Categoria vino.", "Lista cat.vino", nullptr, nullptr};
    case ListaPseudoArticoli::contenit:
        return {"Nessun contenitore.", "Lista contenitori", "Codice contenitore inesistente.", "Contenitori"};
    case ListaPseudoArticoli::TAB_FORM:
        return {"Nessun Formato Presente.", "Lista Formati", "Codice formato inesistente.", "Formati"};
    case ListaPseudoArticoli::vuoti: return {"Nessun vuoto.", "Lista vuoti", "Codice vuoto inesistente.", "Vuoti"};
    // No field of this form uses contriva, so it has no texts and takes the empty set returned
    // below.
    case ListaPseudoArticoli::contriva: break;
    }
    return {"", "", nullptr, nullptr};
}

// Creates the window that pseudo_F4() shows for a list; the caller owns it. pseudo_F4() uses the
// result without testing it, so a new kind of list needs its case here before a field is tied to
// it.
std::unique_ptr<FormListaPseudoArticoli> formLista(ListaPseudoArticoli lista, QWidget* parent)
{
    switch (lista) {
    case ListaPseudoArticoli::catvino: return std::make_unique<catvino>(parent);
    case ListaPseudoArticoli::contenit: return std::make_unique<contenit>(parent);
    case ListaPseudoArticoli::vuoti: return std::make_unique<vuoti>(parent);
    case ListaPseudoArticoli::contriva: return std::make_unique<contriva>(parent);
    case ListaPseudoArticoli::TAB_FORM: return std::make_unique<TAB_FORM>(parent);
    }
    return nullptr;
}

}  // namespace

FrmVbQuivel::FrmVbQuivel(QWidget* parent) : FormElenco(QStringLiteral("FrmVbQuivel"), kTitolo, parent)
{
    // The widgets must exist first: collegaCampi() passes their pointers to the handlers.
    costruisci();
    collegaCampi();
}

FrmVbQuivel::~FrmVbQuivel()
{
    // Called here, while the fields and this class's overrides still exist; from the base
    // destructor virtual calls would no longer reach them, and Form_Unload() reads Ndec and
    // Ndec_qta.
    chiudi();
}

// Creates the widgets, arranges them and fixes the Tab order. The object names matter beyond
// styling: CmdOK_Click() finds the field to focus by them.
void FrmVbQuivel::costruisci()
{
    // Tipo Selezione
    auto* FTpSel = new QGroupBox(QStringLiteral("Tipo Selezione"), this);
    FTpSel->setObjectName(QStringLiteral("FTpSel"));
    auto* g = new QGridLayout(FTpSel);
    const auto didascalia = [FTpSel](const QString& testo) { return new QLabel(testo, FTpSel); };

    gruppo = campoTesto(FTpSel, "gruppo", 2, 40);
    sottogruppo = campoTesto(FTpSel, "sottogruppo", 3, 50);
    descr_gruppo = descrizione(FTpSel, "descr_gruppo");
    ListaGruppi = new QPushButton(QStringLiteral("lista"), FTpSel);
    ListaGruppi->setObjectName(QStringLiteral("ListaGruppi"));
    ListaGruppi->setAutoDefault(false);
    Da_Cod_articolo = campoTesto(FTpSel, "Da_Cod_articolo", 13, 130);
    Des_Da_Articolo = descrizione(FTpSel, "Des_Da_Articolo");
    A_Cod_articolo = campoTesto(FTpSel, "A_Cod_articolo", 13, 130);
    Des_A_Articolo = descrizione(FTpSel, "Des_A_Articolo");
    Selezioni_ = campoTesto(FTpSel, "Selezioni", 0, 130);
    codice_catvino = campoTesto(FTpSel, "codice_catvino", 13, 130);
    descr1_catvino = descrizione(FTpSel, "descr1_catvino");
    Codice_Fornitore = campoTesto(FTpSel, "Codice_Fornitore", 13, 130);
    descr_Codice_Fornitore = descrizione(FTpSel, "descr_Codice_Fornitore");
    Codice_formato = campoTesto(FTpSel, "Codice_formato", 13, 130);
    Descr_Formato = descrizione(FTpSel, "Descr_Formato");
    codice_vuoto = campoTesto(FTpSel, "codice_vuoto", 13, 130);
    descr_codice_vuoto = descrizione(FTpSel, "descr_codice_vuoto");
    codice_contenitore = campoTesto(FTpSel, "codice_contenitore", 13, 130);
    descr_codice_contenitore = descrizione(FTpSel, "descr_codice_contenitore");
    caselleNoRic(FTpSel);
    Cod_Stat = campoTesto(FTpSel, "Cod_Stat", 4, 60);
    Ndec = campoTesto(FTpSel, "Ndec", 1, 30);
    Ndec_qta = campoTesto(FTpSel, "Ndec_qta", 1, 30);
    Stampa_Progr = new QCheckBox(QStringLiteral("Stampa  N.ro riga"), FTpSel);
    Stampa_Progr->setObjectName(QStringLiteral("Stampa_Progr"));
    VisAltriDati = new QLabel(QStringLiteral("AltriDati = No"), FTpSel);
    VisAltriDati->setObjectName(QStringLiteral("VisAltriDati"));

    auto* rigaGruppo = new QHBoxLayout;
    rigaGruppo->addWidget(gruppo);
    rigaGruppo->addWidget(sottogruppo);
    rigaGruppo->addWidget(descr_gruppo, 1);
    rigaGruppo->addWidget(ListaGruppi);
    g->addWidget(didascalia(QStringLiteral("Gruppo merceologico")), 0, 0);
    g->addLayout(rigaGruppo, 0, 1, 1, 2);
    g->addWidget(No_Ric->button(0), 0, 3);
    g->addWidget(didascalia(QStringLiteral("Da Codice articolo")), 1, 0);
    g->addWidget(Da_Cod_articolo, 1, 1);
    g->addWidget(Des_Da_Articolo, 1, 2);
    g->addWidget(didascalia(QStringLiteral("A Codice articolo")), 2, 0);
    g->addWidget(A_Cod_articolo, 2, 1);
    g->addWidget(Des_A_Articolo, 2, 2);
    g->addWidget(didascalia(QStringLiteral("Selezione sul Codice")), 3, 0);
    g->addWidget(Selezioni_, 3, 1);
    // noRic is the index of the box that reverses the row. The same numbers index testi and campi
    // in suggerimentoNoRic() and No_Ric in Selezioni, so renumbering a row means changing all of
    // them; 0 is the goods group, placed above.
    const struct {
        const char* didascalia;
        QLineEdit* campo;
        QLabel* descrizione;
        int noRic;
    } righe[] = {
        {"Categoria vino", codice_catvino, descr1_catvino, 1},
        {"Codice Fornitore", Codice_Fornitore, descr_Codice_Fornitore, 2},
        {"Codice Formato", Codice_formato, Descr_Formato, 3},
        {"Codice vuoto", codice_vuoto, descr_codice_vuoto, 4},
        {"Codice contenitore", codice_contenitore, descr_codice_contenitore, 5},
    };
    // Grid rows 0 to 3 are already taken by group, first code, last code and code pattern. The
    // five rows of the table fill 4 to 8, which leaves r at 9 for the options line.
    int r = 4;
    for (const auto& riga : righe) {
        g->addWidget(didascalia(QString::fromLatin1(riga.didascalia)), r, 0);
        g->addWidget(riga.campo, r, 1);
        g->addWidget(riga.descrizione, r, 2);
        g->addWidget(No_Ric->button(riga.noRic), r, 3);
        ++r;
    }
    auto* rigaOpzioni = new QHBoxLayout;
    for (const auto& [testo, campo] : {std::pair{QStringLiteral("Cod.Statistico"), Cod_Stat},
                                       std::pair{QStringLiteral("N.Dec. Valori Monetari"), Ndec},
                                       std::pair{QStringLiteral("N.Dec. per Quantità"), Ndec_qta}}) {
        rigaOpzioni->addWidget(didascalia(testo));
        rigaOpzioni->addWidget(campo);
    }
    rigaOpzioni->addWidget(Stampa_Progr);
    rigaOpzioni->addStretch();
    rigaOpzioni->addWidget(VisAltriDati);
    g->addLayout(rigaOpzioni, r, 0, 1, 4);

    // Altre selezioni
    auto* altre = new QGroupBox(QStringLiteral("Altre selezioni"), this);
    auto* colonnaAltre = new QGridLayout(altre);
    No_Es_0 = new QCheckBox(QStringLiteral("Escludi dalla stampa Articoli con Esistenza=0"), altre);
    No_Es_0->setObjectName(QStringLiteral("No_Es_0"));
    No_Obsoleti = new QCheckBox(QStringLiteral("Escludi dalla stampa gli Articoli Obsoleti"), altre);
    No_Obsoleti->setObjectName(QStringLiteral("No_Obsoleti"));
    Qta_x_Formato = new QCheckBox(QStringLiteral("Stampa quantità nell'unità misura secondaria"), altre);
    Qta_x_Formato->setObjectName(QStringLiteral("Qta_x_Formato"));
    Valore = campoTesto(altre, "Valore", 0, 80);
    colonnaAltre->addWidget(No_Es_0, 0, 0, 1, 2);
    colonnaAltre->addWidget(No_Obsoleti, 1, 0, 1, 2);
    colonnaAltre->addWidget(Qta_x_Formato, 2, 0, 1, 2);
    colonnaAltre->addWidget(new QLabel(QStringLiteral("Perc. Di Ricarico"), altre), 3, 0);
    colonnaAltre->addWidget(Valore, 3, 1);
    AltreSel = new QPushButton(QStringLiteral("&Altre Selezioni"), this);
    AltreSel->setObjectName(QStringLiteral("AltreSel"));
    AltreSel->setAutoDefault(false);

    // Stampante Scelta, Direzione Stampa
    auto* stampante = corniceStampante(this, "scegli", scegli, Nome_Stampante);

    auto* direzione = direzioneStampa(0);
    auto* dati = caselleColonne(QStringLiteral("Dati in stampa da Anagrafica Articoli"), kDidascalie, 9);
    pulsantiOkFine();

    auto* destra = new QVBoxLayout;
    destra->addWidget(altre);
    destra->addWidget(AltreSel);
    destra->addWidget(stampante);
    destra->addWidget(direzione);
    destra->addStretch();
    auto* alto = new QHBoxLayout;
    alto->addWidget(FTpSel, 3);
    alto->addLayout(destra, 2);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(CmdOK);
    pulsanti->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(alto);
    layout->addWidget(dati);
    layout->addLayout(pulsanti);
    layout->addWidget(pannello);

    // Each reversing box right after its row's field.
    QList<QWidget*> ordine{gruppo,           sottogruppo,       No_Ric->button(0), ListaGruppi,
                           Da_Cod_articolo,  A_Cod_articolo,    Selezioni_,        codice_catvino,
                           No_Ric->button(1), Codice_Fornitore, No_Ric->button(2), Codice_formato,
                           No_Ric->button(3), codice_vuoto,     No_Ric->button(4), codice_contenitore,
                           No_Ric->button(5), Cod_Stat,         Ndec,              Ndec_qta,
                           Stampa_Progr,     No_Es_0,           No_Obsoleti,       Qta_x_Formato,
                           Valore,           AltreSel,          scegli};
    for (int i = 0; i < 3; ++i)
        ordine << dstampa->button(i);
    ordine << Sep_Campo;
    for (int i = 0; i < kCampiArticolo; ++i)
        ordine << DatiInStampa->button(i);
    ordine << CmdOK << CmdExit;
    // setTabOrder() links one pair at a time, so the pairs must follow the list: first to second,
    // second to third, and so on. It comes after the layouts, when the widgets all belong to this
    // window.
    for (qsizetype i = 1; i < ordine.size(); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);
}

// Gives each field its hint, its leave check and, where there is one, its F4 look-up. Nothing is
// read from the host here, because the handle arrives later, in Form_Load().
void FrmVbQuivel::collegaCampi()
{
    // An empty uscita or f4 means that the field has no leave check or no look-up, as for Cod_Stat
    // and Valore.
    const auto campo = [this](QLineEdit* c, const char* suggerimento, std::function<void()> uscita,
                              std::function<void()> f4 = {}) {
        Campo opzioni;
        // UTF-8 because some hints hold accented letters, such as the one of "quantità".
        opzioni.suggerimento = QString::fromUtf8(suggerimento);
        opzioni.uscita = std::move(uscita);
        opzioni.f4 = std::move(f4);
        installaCampo(c, pannello, opzioni);
    };

    campo(Da_Cod_articolo, "Codice articolo Iniziale (F4 = lista)",
          [this] { articolo_Uscita(Da_Cod_articolo, Des_Da_Articolo, false); },
          [this] { articolo_F4(Da_Cod_articolo, Des_Da_Articolo); });
    campo(A_Cod_articolo, "Codice articolo Finale (F4 = lista)",
          [this] { articolo_Uscita(A_Cod_articolo, Des_A_Articolo, true); },
          [this] { articolo_F4(A_Cod_articolo, Des_A_Articolo); });
    const struct {
        QLineEdit* campo;
        QLabel* descrizione;
        ListaPseudoArticoli lista;
        const char* suggerimento;
    } pseudo[] = {
        {codice_catvino, descr1_catvino, ListaPseudoArticoli::catvino,
         "Limita la stampa agli articoli che hanno la Categoria vino indicata (F4 = lista)"},
        {codice_contenitore, descr_codice_contenitore, ListaPseudoArticoli::contenit,
         "Limita la stampa agli articoli che hanno il Codice contenitore indicato (F4 = lista)"},
        {Codice_formato, Descr_Formato, ListaPseudoArticoli::TAB_FORM,
         "Limita la stampa agli articoli che hanno il Formato selezionato (F4 = lista)"},
        {codice_vuoto, descr_codice_vuoto, ListaPseudoArticoli::vuoti,
         "Limita la stampa agli articoli che hanno il Codice vuoto indicato (F4 = lista)"},
    };
    // p is captured by value: the table is a local of this method, while the handlers run long
    // after it has returned.
    for (const auto& p : pseudo) {
        campo(p.campo, p.suggerimento, [this, p] { pseudo_Uscita(p.campo, p.descrizione, p.lista); },
              [this, p] { pseudo_F4(p.campo, p.descrizione, p.lista); });
    }
    // 115 is the Windows code of the F4 key, the one value CercaConF4() accepts.
    campo(Codice_Fornitore, "Codice del fornitore. (F4 = lista)", [this] { Codice_Fornitore_Uscita(); },
          [this] { CercaConF4(115); });

    // The form is the parent and deletes the object. The handle is passed as a function, not as a
    // number, because stato_.handle is set in Form_Load(), after this line has run; a copy taken
    // now would be out of date.
    new CampiGruppo({this, gruppo, sottogruppo, descr_gruppo, nullptr, pannello}, [this] { return stato_.handle; },
                    this);

    campo(Selezioni_, "Indicare alcuni caratteri ricorrenti all'interno del codice articolo.<F4>=Lista Selezioni particolari",
          [this] { Selezioni_Uscita(); }, [this] { Selezioni_F4(); });
    campo(Ndec, "Numero decimali per i valori monetari (da 0 a 5 consigliati 2)", [this] { decimali_Uscita(Ndec); });
    campo(Ndec_qta, "Numero decimali per i valori quantità (da 0 a 5)", [this] { decimali_Uscita(Ndec_qta); });
    campo(Sep_Campo,
          "Numero del codice ascii del carattere utilizzato come separatore di campo nel file Generato o stampato "
          "(consigliato 124 o 9)",
          [this] { Sep_Campo_Uscita(); });
    campo(Cod_Stat, "Indicare il codice statistico comune agli articoli da ricercare.", {});
    campo(Valore, "Indicare la % di Ricarico del Costo Standard", {});
    // Sends the key presses of Valore through eventFilter(); without it the decimal key filter
    // would not be applied to the field.
    Valore->installEventFilter(this);

    // clicked, not toggled: the tick that Form_Load() sets in code must not write this caption on
    // the panel.
    connect(Stampa_Progr, &QCheckBox::clicked, this,
            [this] { pannello->setCaption(QStringLiteral("stampa la colonna progressivo riga nell'elenco")); });
    collegaCornice();
    connect(AltreSel, &QPushButton::clicked, this, [this] { AltreSel_Click(); });
    connect(ListaGruppi, &QPushButton::clicked, this, [this] { ListaGruppi_Click(); });
}

// --- start-up and stop ---------------------------------------------------------------------------

bool FrmVbQuivel::Form_Load()
{
    // The handle comes first, since the library start-up, the opening of the files and the reads
    // all take it.
    stato_.handle = iniziaCaricamento();

    // Without the company's archive folder there is no file for the selections: say so once.
    const QString percorso = PercorsoDbVuoti();
    // An empty result means that there is no preferences file; the form still loads, after the
    // warning below.
    filePreferenze_ = FilePreferenzeDa(percorso);
    if (filePreferenze_.isEmpty()) {
        QString testo = QStringLiteral("Impossibile individuare la cartella archivi dell'azienda: le selezioni delle "
                                       "stampe non saranno lette né salvate.");
        // percorso can hold the text of a configuration error in place of a path; that text is
        // then put before the general message to give the cause.
        if (isConfigError(percorso))
            testo = percorso + QStringLiteral("\r\n") + testo;
        ui::messageBox(testo, kTitolo, ui::Buttons::OK, ui::Icon::Exclamation);
    }
    // Puts the saved choices back into stato_ and returns what belongs in widgets: the two
    // decimals, the ticked columns and the AltriDati flag. It runs without a preferences file too,
    // so that the fields still receive their values.
    const Ripristino r = Ripristina(stato_, LeggiPreferenze(filePreferenze_));
    Ndec->setText(r.Ndec);
    Ndec_qta->setText(r.Ndec_qta);
    // Raised just while the saved ticks are put back, so that code reacting to the boxes can tell
    // this from a click of the user. It must be back to 0 before the form is used.
    InCaricamento = 1;
    for (int i : r.spunta)
        DatiInStampa->button(i)->setChecked(true);
    InCaricamento = 0;
    if (r.altriDatiSi)
        VisAltriDati->setText(QStringLiteral("AltriDati = Si"));

    InizializzaLibrerie(stato_.handle);
    // Opens the files in table order. A negative result stops the load for files 28, 29, 8 and 51
    // alone; for another, such as 14, the loop simply goes on.
    for (const FileHost& f : kFileAperti) {
        const int16_t esito = host::AperturaFile(stato_.handle, f.numero, f.modo);
        const bool indispensabile = f.numero == 28 || f.numero == 29 || f.numero == 8 || f.numero == 51;
        if (indispensabile && esito < 0) {
            ui::messageBox(MessaggioAperturaFallita(QStringLiteral("Impossibile aprire il file ") + QString::fromLatin1(f.nome) +
                               QStringLiteral(" di Vastro. Impossibile continuare.")),
                           QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::None);
            // Balances InizializzaLibrerie() before the load is refused. caricato_ has not been
            // set at this point.
            TerminaLibrerie(stato_.handle);
            return false;
        }
    }

    // Left true, this flag would make the leave checks of articles and lists return without
    // reading anything.
    RicercaInCorso = false;
    for (QAbstractButton* b : No_Ric->buttons())
        b->setChecked(false);
    Selezioni_->setText(kAsterischi);
    dstampa->button(1)->setChecked(true);
    // setChecked() does not emit clicked, so the work of the click is done by hand for the
    // direction chosen at start-up.
    dstampa_Click(1);
    Sep_Campo->setText(QStringLiteral("124"));
    // The field shows the character code, 124, while stato_ holds the character itself, "|".
    // Setting the text in code does not run Sep_Campo_Uscita(), so the two are aligned here.
    stato_.CarattereSeparatore = QString(QChar(124));
    abilita(Sep_Campo, false);
    // Selezioni_Uscita() opens this field again when the code pattern calls for a mark-up.
    abilita(Valore, false);
    Stampa_Progr->setChecked(true);
    No_Obsoleti->setChecked(true);
    No_Es_0->setChecked(false);
    Nome_Stampante->setText(dispositivo().NomeStampante());
    LeggiDescPar(stato_.handle, stato_.EtichetteLibere);
    // Set last, when nothing can refuse the load any more.
    caricato_ = true;
    return true;
}

void FrmVbQuivel::Form_Unload()
{
    // The files are closed while the handle is still in use; TerminaLibrerie() must stay after
    // these calls, because they need the libraries it ends.
    for (int16_t f : kFileChiusi)
        host::ChiusuraFile(stato_.handle, f);
    host::ExCloseF_RMov(stato_.handle);
    TerminaLibrerie(stato_.handle);
    QString errore;
    // The decimals are taken from the fields, the rest from stato_. A failed save is reported with
    // its reason but does not hold up the closing.
    if (!ScriviPreferenze(filePreferenze_, PreferenzeDaSalvare(stato_, Ndec->text(), Ndec_qta->text()), &errore))
        ui::messageBox(QStringLiteral("Le selezioni delle stampe non sono state salvate nel file ") +
                           win::displayPath(filePreferenze_) + QStringLiteral(".\r\n") + errore,
                       kTitolo, ui::Buttons::OK, ui::Icon::Exclamation);
}

// --- buttons and options -------------------------------------------------------------------------

Selezioni FrmVbQuivel::selezioni() const
{
    // Copies the fields as they stand, untrimmed, so that the print works on fixed values and not
    // on widgets. A new selection field must be copied here too, or EseguiOK() does not see it.
    Selezioni s;
    s.Da_Cod_articolo = Da_Cod_articolo->text();
    s.A_Cod_articolo = A_Cod_articolo->text();
    s.Selezioni = Selezioni_->text();
    s.gruppo = gruppo->text();
    s.sottogruppo = sottogruppo->text();
    s.codice_catvino = codice_catvino->text();
    s.codice_contenitore = codice_contenitore->text();
    s.Codice_formato = Codice_formato->text();
    s.codice_vuoto = codice_vuoto->text();
    s.Codice_Fornitore = Codice_Fornitore->text();
    s.Cod_Stat = Cod_Stat->text();
    s.Ndec = Ndec->text();
    s.Ndec_qta = Ndec_qta->text();
    s.Valore = Valore->text();
    for (int i = 0; i < 6; ++i)
        s.No_Ric[i] = No_Ric->button(i)->isChecked();
    s.Stampa_Progr = Stampa_Progr->isChecked();
    s.No_Es_0 = No_Es_0->isChecked();
    s.No_Obsoleti = No_Obsoleti->isChecked();
    s.Qta_x_Formato = Qta_x_Formato->isChecked();
    return s;
}

void FrmVbQuivel::CmdOK_Click()
{
    // A refused separator stops everything before the choices are even read.
    if (!separatoreAccettato())
        return;
    AzioniForm azioni;
    // nome is a Qt object name as given in costruisci(), for example "Selezioni" for Selezioni_.
    // An unknown name does nothing, so renaming a widget there would silently lose the focus move.
    azioni.fuoco = [this](const QString& nome) {
        if (auto* w = findChild<QWidget*>(nome))
            w->setFocus(Qt::OtherFocusReason);
    };
    azioni.pannello = [this](const QString& testo) { pannello->setCaption(testo); };
    azioni.azienda = [this] { return LeggiAzienda(stato_.handle); };
    // Taken once, before the run: later changes to the fields do not reach the print under way.
    const Selezioni sel = selezioni();
    ProteggiSub(QStringLiteral("CmdOK_Click"), [&] { EseguiOK(stato_, sel, dispositivo(), azioni); });
}

void FrmVbQuivel::AltreSel_Click()
{
    // Declared before the dialog, hence destroyed after it: the focus is dealt with once the
    // dialog has gone.
    FuocoDaRiprendere fuoco;
    AltriDati dialogo(stato_, this);
    dialogo.exec();
    // The dialog works on stato_ itself, so the label is worked out again from there after it
    // closes. An empty string counts as No without being examined.
    const bool si = !stato_.StringaAltriDati.isEmpty() && ColonneAltriDatiScelte(stato_.StringaAltriDati);
    VisAltriDati->setText(si ? QStringLiteral("AltriDati = Si") : QStringLiteral("AltriDati = No"));
}

void FrmVbQuivel::ListaGruppi_Click()
{
    FuocoDaRiprendere fuoco;
    ListaGrp dialogo(stato_.GruppiSelezionati, this);
    dialogo.exec();
    // The list of groups and the single pair exclude each other. With a list chosen the pair is
    // emptied and disabled, so selezioni() passes blank group and subgroup; with a blank list the
    // pair can be typed in again.
    if (!stato_.GruppiSelezionati.trimmed().isEmpty()) {
        sottogruppo->clear();
        gruppo->clear();
        abilita(sottogruppo, false);
        abilita(gruppo, false);
        descr_gruppo->setText(QStringLiteral("LISTA GRUPPI = SI "));
    } else {
        abilita(sottogruppo, true);
        abilita(gruppo, true);
        descr_gruppo->clear();
    }
}

void FrmVbQuivel::abilita(QLineEdit* campo, bool si)
{
    campo->setEnabled(si);
}

// Chooses the hint for a reversing box from the state of its field: blank takes the first text,
// filled the second. With indice 4 and an empty codice_vuoto the box keeps the articles without
// that code; with a code typed in, it leaves out those having it. indice must be from 0 to 5.
QString FrmVbQuivel::suggerimentoNoRic(int indice) const
{
    static const char* const testi[6][2] = {
        {"Stampa solo gli Articoli che non hanno il Gruppo Merceologico",
         "Esclude dalla stampa gli Articoli che hanno il Gruppo indicato"},
        {"Stampa solo gli Articoli che non hanno la Categoria Vino",
         "Esclude dalla stampa gli Articoli che hanno la Categoria Indicata"},
        {"Stampa solo gli Articoli che non hanno nessun fornitore indicato",
         "Esclude dalla stampa gli Articoli forniti dal fornitore Indicato"},
        {"Stampa solo gli Articoli che hanno il moltiplicatore = a Zero",
         "Esclude dalla stampa gli Articoli che hanno il moltiplicatore uguale al formato indicato"},
        {"Stampa solo gli Articoli che non hanno il Codice Vuoto",
         "Esclude dalla stampa gli Articoli che hanno il codice vuoto Indicato"},
        {"Stampa solo gli Articoli che non hanno il Codice Contenitore",
         "Esclude dalla stampa gli Articoli che hanno il codice contenitore Indicato"},
    };
    // Group and subgroup are joined, so either one filled in counts as a group given. The order
    // follows the No_Ric indices.
    const QString campi[6] = {gruppo->text() + sottogruppo->text(), codice_catvino->text(), Codice_Fornitore->text(),
                              Codice_formato->text(),               codice_vuoto->text(),   codice_contenitore->text()};
    return QString::fromLatin1(testi[indice][campi[indice].trimmed().isEmpty() ? 0 : 1]);
}

bool FrmVbQuivel::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto == Valore && evento->type() == QEvent::KeyPress) {
        auto* tasto = static_cast<QKeyEvent*>(evento);
        const QString testo = tasto->text();
        // Screens single characters of one byte, plus Backspace (8). Arrows, Tab and the like
        // carry no such text and go on to the base class, so moving about the field still works.
        if (testo.size() == 1 && (testo[0].unicode() >= 0x20 || testo[0].unicode() == 8) && testo[0].unicode() != 0x7f &&
            testo[0].unicode() < 0x100) {
            int16_t codice = int16_t(testo[0].unicode());
            const int16_t prima = codice;
            // The filter changes codice in place: 0 means the key is refused, another value
            // replaces the key, the same value lets it through.
            FiltroTastiDecimali(codice);
            if (codice == 0)
                return true;
            if (codice != prima) {
                // The replacement is inserted by hand and the event stopped; passing it on as well
                // would add the original character too.
                Valore->insert(QString(QChar(codice)));
                return true;
            }
        }
    }
    return FormElenco::eventFilter(oggetto, evento);
}

// --- code fields ---------------------------------------------------------------------------------

void FrmVbQuivel::articolo_F4(QLineEdit* campo, QLabel* descrizione)
{
    // The look-up writes the chosen row into this buffer, which must be as long as the host
    // expects.
    QByteArray riga(host::LunghezzaRigaRicerca, ' ');
    int16_t scelta = 0;
    {
        // The inner block ends the focus guard before InviaTab(), so that the Tab starts from the
        // field and not from the closed window.
        FuocoDaRiprendere fuoco;
        scelta = host::VBHelpF4(this, campo, 0, host::RicercaPerCodice, host::RicercaArticoli, riga);
    }
    if (scelta != 1)
        return;
    // The code is in the first 13 characters of the row.
    campo->setText(cp1252::decode(riga).left(13).trimmed());
    rec::Record a(A::type);
    a.set(A::CodArt, campo->text());
    host::LetturaEqRec32(0, 1, 1, a.image(), 2);
    descrizione->setText(a.get(A::DescrArt));
    // Sent after the code is in the field, because leaving it runs articolo_Uscita() on that text,
    // which adds the second description.
    InviaTab();
}

// Checks an article code on leaving. A blank one is accepted and means no limit on that side; an
// unknown one is cleared and the focus brought back. finale is true for the last code of the
// range.
void FrmVbQuivel::articolo_Uscita(QLineEdit* campo, QLabel* descrizione, bool finale)
{
    if (campo->text().trimmed().isEmpty()) {
        descrizione->clear();
        return;
    }
    // A list opened by pseudo_F4() takes the focus away; checking now would put a message on top
    // of it.
    if (RicercaInCorso)
        return;
    rec::Record a(A::type);
    a.set(A::CodArt, campo->text());
    if (host::LetturaEqRec32(stato_.handle, 1, 1, a.image(), 0) <= 0) {
        ui::messageBox(QStringLiteral("Codice Articolo inesistente."), QStringLiteral("Articoli"), ui::Buttons::OK,
                       ui::Icon::Exclamation);
        campo->clear();
        descrizione->clear();
        rimettiFuoco(campo);
        return;
    }
    descrizione->setText(a.get(A::DescrArt) + QLatin1Char(' ') + a.get(A::DescrArt2));
    // The codes are compared as text, not as numbers: with "A9" as the first code, "A10" is
    // refused, because "1" comes before "9". A blank first code lets any last code through.
    if (finale && A_Cod_articolo->text() < Da_Cod_articolo->text()) {
        ui::messageBox(QStringLiteral("Codice Articolo Finale Minore dell'iniziale"), QStringLiteral("Articoli"),
                       ui::Buttons::OK, ui::Icon::Exclamation);
        A_Cod_articolo->clear();
        Des_A_Articolo->clear();
        rimettiFuoco(A_Cod_articolo);
    }
}

void FrmVbQuivel::pseudo_F4(QLineEdit* campo, QLabel* descrizione, ListaPseudoArticoli lista)
{
    // Holds off the leave checks during the scan and the list. Each way out of this method has to
    // lower it again.
    RicercaInCorso = true;
    // The same value that pseudo_Uscita() passes for each kind, so that the list and the check
    // read the articles alike.
    const int16_t m = lista == ListaPseudoArticoli::catvino ? 2 : 0;
    rec::Record a(A::type);
    int trovati = 0;
    // Walks the article file and counts the records that elencato() assigns to this list. The
    // count serves just to avoid opening an empty window; the scan ends at the first result not
    // above zero.
    for (int16_t r = host::LetturaFirstRec32(stato_.handle, 1, 1, a.image(), QString(), 0, m); r > 0;
         r = host::LetturaNextRec32(stato_.handle, 1, a.image(), 1, QString(), 0, m))
        if (elencato(lista, a))
            ++trovati;
    const DatiLista d = datiLista(lista);
    if (trovati == 0) {
        ui::messageBox(QString::fromLatin1(d.vuota), QString::fromLatin1(d.titolo), ui::Buttons::OK,
                       ui::Icon::Exclamation);
        RicercaInCorso = false;
        return;
    }
    {
        FuocoDaRiprendere fuoco;
        const auto form = formLista(lista, this);
        form->exec();
    }
    // Lowered before InviaTab(), otherwise the check on the chosen code would be skipped.
    RicercaInCorso = false;
    const QString scelta = Scelta(1);
    if (scelta.isEmpty())
        return;
    // The row holds the code in columns 0 to 12 and the description in the 30 columns from 16.
    campo->setText(scelta.left(13).trimmed());
    // For a format the description is left to pseudo_Uscita(), which also sets CapacitaFormato
    // when the field is left.
    if (lista != ListaPseudoArticoli::TAB_FORM)
        descrizione->setText(scelta.mid(16, 30).trimmed());
    InviaTab();
}

// Accepts a code if the article exists and belongs to the field's own list. For formats it also
// keeps stato_.CapacitaFormato in step with the field: the capacity read when accepted, 0 when
// blank or refused.
void FrmVbQuivel::pseudo_Uscita(QLineEdit* campo, QLabel* descrizione, ListaPseudoArticoli lista)
{
    const bool categoria = lista == ListaPseudoArticoli::catvino;
    const bool formato = lista == ListaPseudoArticoli::TAB_FORM;
    // A blank category is read like any other code, and refused silently.
    if (!categoria && campo->text().trimmed().isEmpty()) {
        descrizione->clear();
        if (formato)
            stato_.CapacitaFormato = 0;
        return;
    }
    if (RicercaInCorso)
        return;
    rec::Record a(A::type);
    a.set(A::CodArt, campo->text());
    const int16_t letto = host::LetturaEqRec32(stato_.handle, 1, 1, a.image(), categoria ? 2 : 0);
    // Existing is not enough: an ordinary article code typed as a container is found by the read
    // but turned down by elencato().
    if (letto > 0 && elencato(lista, a)) {
        descrizione->setText(categoria ? a.get(A::DescrArt) : a.get(A::DescrArt) + QLatin1Char(' ') + a.get(A::DescrArt2));
        if (formato)
            stato_.CapacitaFormato = a.get(A::Capacita);
        return;
    }
    const DatiLista d = datiLista(lista);
    if (d.rifiuto)
        ui::messageBox(QString::fromLatin1(d.rifiuto), QString::fromLatin1(d.titoloRifiuto), ui::Buttons::OK,
                       ui::Icon::Exclamation);
    // Unlike an article code, a refused one does not bring the focus back: the field is left
    // blank, which means no limit.
    campo->clear();
    descrizione->clear();
    if (formato)
        stato_.CapacitaFormato = 0;
}

// Looks up a supplier from what is typed in the field: a number searches by code, anything else by
// text. The leave check calls it too, when the field holds text.
void FrmVbQuivel::CercaConF4(int16_t tasto)
{
    if (tasto != 115)
        return;
    const double numero = vb::ValOZero(Codice_Fornitore->text());
    int16_t modo = host::RicercaPerCodice;
    if (numero != 0) {
        // Codes are six digits with leading zeros: "42" becomes "000042".
        Codice_Fornitore->setText(vb::Format(numero, u"000000"));
    } else {
        Codice_Fornitore->setText(Codice_Fornitore->text().trimmed());
        modo = host::RicercaPerTesto;
    }
    QByteArray riga(host::LunghezzaRigaRicerca, ' ');
    int16_t esito = 0;
    {
        FuocoDaRiprendere fuoco;
        esito = host::VBHelpF4(this, Codice_Fornitore, 0, modo, host::RicercaFornitori, riga);
    }
    if (esito != 1)
        return;
    // Padded to full length so that the fixed columns can be cut: the code in 0 to 5, the name in
    // the 40 from 9.
    const QString scelta = cp1252::decode(riga).leftJustified(host::LunghezzaRigaRicerca);
    Codice_Fornitore->setText(scelta.left(6));
    descr_Codice_Fornitore->setText(scelta.mid(9, 40));
    InviaTab();
}

// Three cases: a number is completed to six digits and must exist, other text opens the look-up
// instead of being refused, and a blank clears the name.
void FrmVbQuivel::Codice_Fornitore_Uscita()
{
    const double numero = vb::ValOZero(Codice_Fornitore->text());
    if (numero != 0) {
        Codice_Fornitore->setText(vb::Format(numero, u"000000"));
        namespace CF = rec::RecClifor;
        rec::Record f(CF::type);
        // The type is part of the key together with the code, so "F" restricts the read to
        // suppliers.
        f.set(CF::TipoClFo, u"F");
        f.set(CF::CodClienteAna, Codice_Fornitore->text());
        if (host::LetturaEqRec32(stato_.handle, 3, 1, f.image(), 0) < 0) {
            ui::messageBox(QStringLiteral("Codice non esistente"), QStringLiteral("Fornitori"), ui::Buttons::OK,
                           ui::Icon::Exclamation);
            descr_Codice_Fornitore->clear();
            rimettiFuoco(Codice_Fornitore);
            return;
        }
        namespace AN = rec::RecAnagra;
        rec::Record n(AN::type);
        n.set(AN::CodClienteAna, Codice_Fornitore->text());
        // CLIFOR has confirmed the supplier; the name shown comes from ANAGRA, read with the same
        // code.
        host::LetturaEqRec32(stato_.handle, 0, 1, n.image(), 0);
        descr_Codice_Fornitore->setText(n.get(AN::RagioneSociale));
    } else if (!Codice_Fornitore->text().trimmed().isEmpty()) {
        CercaConF4(115);
    } else {
        descr_Codice_Fornitore->clear();
    }
}

// --- options -------------------------------------------------------------------------------------

void FrmVbQuivel::decimali_Uscita(QLineEdit* campo)
{
    const EsitoDecimali e = ControllaDecimali(campo->text());
    // The text returned by the check is written back in both cases, so after a refusal the field
    // already shows it when the focus returns.
    campo->setText(e.testo);
    if (!e.ammesso) {
        ui::messageBox(kValoreNonAmmesso, QStringLiteral("Errore"), ui::Buttons::OK, ui::Icon::Exclamation);
        rimettiFuoco(campo);
    }
}

void FrmVbQuivel::Sep_Campo_Uscita()
{
    // With no value returned, the separator accepted earlier stays in stato_.
    if (const auto separatore = separatoreUscita())
        stato_.CarattereSeparatore = QString(*separatore);
}

void FrmVbQuivel::Selezioni_F4()
{
    {
        FuocoDaRiprendere fuoco;
        SelParSt lista(this);
        lista.exec();
    }
    const QString scelta = Scelta(1);
    if (scelta.isEmpty())
        return;
    // Up to four asterisks are added within a limit of 13 characters: "ABC" becomes "ABC****", a
    // choice of 11 characters gets two, and one of 13 stays as it is.
    Selezioni_->setText((scelta + QStringLiteral("****")).left(13));
    InviaTab();
}

void FrmVbQuivel::Selezioni_Uscita()
{
    bool cambiato = false;
    // Completes the pattern as typed; the beep tells the user that the text has been changed.
    const QString completo = CompletaSelezioni(Selezioni_->text(), &cambiato);
    if (cambiato) {
        ui::beep();
        Selezioni_->setText(completo);
    }
    // The mark-up applies to patterns beginning with these nine characters, whatever follows. For
    // others Valore is emptied as well as disabled, since selezioni() reads its text even when the
    // field is disabled.
    if (completo.left(9) == QLatin1String("TORVALE06")) {
        abilita(Valore, true);
    } else {
        Valore->clear();
        abilita(Valore, false);
    }
}

}  // namespace cellarix::velmlart
