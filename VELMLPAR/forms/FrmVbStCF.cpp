/*
 * Runs the main form of the customer and supplier listing, from its building to the finished
 * print. Form_Load puts the controls in their starting state, reads the saved column orders into
 * scelte_ and opens the host files; Form_Unload closes the files and saves the orders. In between,
 * the field handlers look codes up through the host and the two column dialogs change scelte_
 * directly. CmdOK_Click takes a snapshot of the controls, prepares the heading, opens the output
 * device and lets Elenco scan and print. The reads and the scan need the files opened by
 * Form_Load, through the same handle_.
 */
#include "VELMLPAR/forms/FrmVbStCF.h"

#include "VELMLPAR/forms/AltreSel.h"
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
#include "shared/forms/ErroreSub.h"
#include "shared/forms/Fuoco.h"
#include "shared/forms/StampaProtetta.h"
#include "shared/helpers/ColonneElenco.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/host/Librerie.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/records/PartyRecords.h"
#include "shared/text/VbText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace cellarix::velmlpar {

namespace A = rec::RecAnagra;
namespace C = rec::RecClifor;

namespace {

// The position is the code saved in the preferences: "000119" means code, name and final
// consumers, in that order. Moving a caption would change what a saved order means.
const char* const kCaselleComuni[kColonneComuni] = {
    "Codice",      "Rag.Sociale", "Indirizzo", "Cap",        "località",       "Provincia",    "Telefono",
    "Fax",         "Cellulare",   "Partita Iva", "Cod.Fiscale", "E-mail",       "Sito Web",     "Contatto",
    "Cogn. Nome",  "Località Prov.", "Data Nascita", "Cod.Selez.", "Nazione",   "Cons.Finali",
};

// The host files of the form, in the order they are opened, with their modes and names.
constexpr FileDaAprire kFileAperti[] = {
    {14, "TABAZI di", 0}, {15, "TABCOM di", 0},  {10, "CAUCON di", 0},  {3, "CLIFOR di", 2},
    {0, "ANAGRA di", 0},  {33, "NAZIONI di", 2}, {64, "GRPCLFR di", 2}, {55, "TPAGAME di", 2},
};
// The same eight file numbers as in kFileAperti, in another order. A file added there has to be
// added here too, or Form_Unload would not ask for its closing.
constexpr int16_t kFileChiusi[] = {0, 14, 15, 10, 3, 33, 64, 55};

void colora(QLabel* l, const QString& testo, bool verde)
{
    l->setText(testo);
    l->setStyleSheet(verde ? QStringLiteral("color: rgb(0,255,0)") : QStringLiteral("color: rgb(255,0,0)"));
}

// The preferences file beside the company's archives; empty when the configuration gave an error
// text instead of a path, which must never become a file name.
QString FileParametriDa(const QString& percorso)
{
    // The last ten characters give way to the ten of "___PRW.TXT": a path of 30 characters keeps
    // its first 20. With ten or fewer nothing would be left of the folder, so the result is empty.
    if (isConfigError(percorso) || percorso.size() <= 10)
        return {};
    return percorso.left(percorso.size() - 10) + QStringLiteral("___PRW.TXT");
}

}  // namespace

FrmVbStCF::FrmVbStCF(QWidget* parent)
    : FormElenco(QStringLiteral("FrmVbStCF"), kTitolo, parent), RecAnagra(A::type), RecClifor(C::type)
{
    // The handlers are attached to widgets that costruisci creates, so the order of these two
    // calls is fixed.
    costruisci();
    collegaCampi();
}

FrmVbStCF::~FrmVbStCF()
{
    // Called while this class is still whole: from the base destructor a virtual call would no
    // longer reach the methods defined here.
    chiudi();
}

void FrmVbStCF::costruisci()
{
    auto* fCliFor = new QGroupBox(QStringLiteral("Scelta Clienti/Fornitori"), this);
    // The captions follow TipoElenco: checkedId() is compared with Clienti, Fornitori and Comune
    // and is copied as it is into Selezioni.
    Cli_For = gruppoOpzioni(this, fCliFor, "Cli_For", {"Clienti", "Fornitori", "Comune", "Cli/For"}, this);
    auto* fOrd = new QGroupBox(QStringLiteral("Tipo Ordinamento"), this);
    TipoOrd = gruppoOpzioni(this, fOrd, "TipoOrd", {"Codice", "Ragione Sociale"}, this);
    auto* fStampa = direzioneStampa(3);

    auto* sel = new QGroupBox(this);
    auto* g = new QGridLayout(sel);
    Zona = campoTesto(sel, "Zona", 2, 40);
    Sottozona = campoTesto(sel, "Sottozona", 3, 50);
    Sottoconto = campoTesto(sel, "Sottoconto", 7, 90);
    Codice_Agente = campoTesto(sel, "Codice_Agente", 10, 90);
    Codice_Pagamento = campoTesto(sel, "Codice_Pagamento", 4, 60);
    Gruppo = campoTesto(sel, "Gruppo", 6, 80);
    Codice_Nazione = campoTesto(sel, "Codice_Nazione", 2, 40);
    Da_Codice = campoTesto(sel, "Da_Codice", 10, 110);
    A_Codice = campoTesto(sel, "A_Codice", 10, 110);
    Codice_Selezioni = campoTesto(sel, "Codice_Selezioni", 4, 60);
    descr_zona = descrizione(sel, "descr_zona");
    Descr_Sottoconto = descrizione(sel, "Descr_Sottoconto");
    descr_Agente = descrizione(sel, "descr_Agente");
    Descr_Pagamento = descrizione(sel, "Descr_Pagamento");
    Descr_Gruppo = descrizione(sel, "Descr_Gruppo");
    Descr_Nazione = descrizione(sel, "Descr_Nazione");
    descr_Cli_Inizio = descrizione(sel, "descr_Cli_Inizio");
    descr_Cli_Fine = descrizione(sel, "descr_Cli_Fine");
    Label7 = new QLabel(QStringLiteral("Da Codice"), sel);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label10 = new QLabel(QStringLiteral("A Codice"), sel);
    Label10->setObjectName(QStringLiteral("Label10"));
    caselleNoRic(sel);
    auto* zona = new QHBoxLayout;
    zona->addWidget(Zona);
    zona->addWidget(Sottozona);
    // One entry for each selection row: either a layout, needed where zone and subzone share the
    // row, or a single field. noRic picks the box at the end of the row; the same numbers index
    // No_Ric in Selezioni and the texts in suggerimentoNoRic, so the six positions have to stay in
    // step.
    const struct {
        const char* didascalia;
        QLayout* campi;
        QWidget* campo;
        QLabel* descrizione;
        int noRic;
    } righe[] = {
        {"Zona/Sottozona", zona, nullptr, descr_zona, 0},
        {"Sottoconto", nullptr, Sottoconto, Descr_Sottoconto, 1},
        {"Agente", nullptr, Codice_Agente, descr_Agente, 2},
        {"Cod. Pagamento", nullptr, Codice_Pagamento, Descr_Pagamento, 3},
        {"Gruppo Cli/For", nullptr, Gruppo, Descr_Gruppo, 4},
        {"Nazione", nullptr, Codice_Nazione, Descr_Nazione, 5},
    };
    int r = 0;
    for (const auto& riga : righe) {
        g->addWidget(new QLabel(QString::fromLatin1(riga.didascalia), sel), r, 0);
        if (riga.campi)
            g->addLayout(riga.campi, r, 1);
        else
            g->addWidget(riga.campo, r, 1);
        g->addWidget(riga.descrizione, r, 2);
        g->addWidget(No_Ric->button(riga.noRic), r, 3);
        ++r;
    }
    g->addWidget(Label7, r, 0);
    g->addWidget(Da_Codice, r, 1);
    g->addWidget(descr_Cli_Inizio, r++, 2);
    g->addWidget(Label10, r, 0);
    g->addWidget(A_Codice, r, 1);
    g->addWidget(descr_Cli_Fine, r++, 2);
    g->addWidget(new QLabel(QStringLiteral("Codice  Selezione"), sel), r, 0);
    g->addWidget(Codice_Selezioni, r++, 1);

    auto* fTipo = new QGroupBox(QStringLiteral("Tipo Selezione"), this);
    auto* rigaTipo = new QHBoxLayout(fTipo);
    rigaTipo->addWidget(new QLabel(QStringLiteral("Tipo Clienti/Fornit."), fTipo));
    Tp_Clifor = new QComboBox(fTipo);
    Tp_Clifor->setObjectName(QStringLiteral("Tp_Clifor"));
    Tp_Clifor->addItems({QStringLiteral("Tutti"), QStringLiteral("Cons.Finali"), QStringLiteral("Ditte")});
    rigaTipo->addWidget(Tp_Clifor);
    Stampa_Progr = new QCheckBox(QStringLiteral("Stampa Progressivo Riga"), this);
    Stampa_Progr->setObjectName(QStringLiteral("Stampa_Progr"));

    auto* fDati = caselleColonne(QStringLiteral("Dati in stampa da Anagrafica Comune"), kCaselleComuni, 10);
    CampiCliFor = pulsante(this, "CampiCliFor", QStringLiteral("&Da Cli/Fo"));
    CampiLiberi = pulsante(this, "CampiLiberi", QStringLiteral("&Campi Liberi"));
    VisAltriDati = new QLabel(QStringLiteral("Ana Cli/For= No"), this);
    VisAltriDati->setObjectName(QStringLiteral("VisAltriDati"));
    VisCampiLib = new QLabel(QStringLiteral("Campi Lib. = No"), this);
    VisCampiLib->setObjectName(QStringLiteral("VisCampiLib"));

    auto* fStampante = corniceStampante(this, "scegli", scegli, Nome_Stampante);
    pulsantiOkFine();

    auto* menu = menuHelp(this, "help");

    auto* sinistra = new QVBoxLayout;
    auto* opzioni = new QHBoxLayout;
    opzioni->addWidget(fCliFor);
    opzioni->addWidget(fOrd);
    sinistra->addLayout(opzioni);
    sinistra->addWidget(sel);
    auto* destra = new QVBoxLayout;
    destra->addWidget(fTipo);
    destra->addWidget(Stampa_Progr);
    destra->addWidget(fDati);
    auto* colonne = new QGridLayout;
    colonne->addWidget(CampiCliFor, 0, 0);
    colonne->addWidget(VisAltriDati, 0, 1);
    colonne->addWidget(CampiLiberi, 1, 0);
    colonne->addWidget(VisCampiLib, 1, 1);
    destra->addLayout(colonne);
    auto* alto = new QHBoxLayout;
    alto->addLayout(sinistra);
    alto->addLayout(destra);
    auto* basso = new QHBoxLayout;
    basso->addWidget(fStampa);
    basso->addWidget(fStampante, 1);
    basso->addWidget(CmdOK);
    basso->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(alto);
    layout->addLayout(basso);
    layout->addWidget(pannello);

    // Fixes the keyboard path, which would otherwise follow the order of creation. The fourth
    // option, "Cli/For", comes last, after the exit button. Zona_F4 counts on Sottozona and then
    // Sottoconto coming straight after Zona.
    QList<QWidget*> ordine{Cli_For->button(0), Cli_For->button(1), Cli_For->button(2), TipoOrd->button(0),
                           TipoOrd->button(1), Zona,               Sottozona,          Sottoconto,
                           Codice_Agente,      Codice_Pagamento,   Gruppo,             Codice_Nazione,
                           Da_Codice,          A_Codice,           Codice_Selezioni,   Tp_Clifor,
                           Stampa_Progr};
    for (int i = 0; i < 6; ++i)
        ordine << No_Ric->button(i);
    for (int i = 0; i < kColonneComuni; ++i)
        ordine << DatiInStampa->button(i);
    ordine << CampiCliFor << CampiLiberi << CmdOK;
    for (int i = 0; i < 3; ++i)
        ordine << dstampa->button(i);
    ordine << Sep_Campo << scegli << CmdExit << Cli_For->button(3);
    for (qsizetype i = 1; i < ordine.size(); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);
}

void FrmVbStCF::collegaCampi()
{
    const auto campo = [this](QLineEdit* c, const char* suggerimento, std::function<void()> uscita,
                              std::function<void()> f4 = {}) {
        Campo opzioni;
        opzioni.suggerimento = QString::fromUtf8(suggerimento);
        opzioni.svuotaPannello = false;
        opzioni.uscita = std::move(uscita);
        opzioni.f4 = std::move(f4);
        installaCampo(c, pannello, opzioni);
    };
    // Makes the leaving action for a field whose code is not read from a file: it only clears the
    // description when the code is blank. The two pointers are captured by value because the
    // action runs long after this call has returned.
    const auto svuotaDescrizione = [](QLineEdit* c, QLabel* d) {
        return [c, d] {
            if (c->text().trimmed().isEmpty())
                d->clear();
        };
    };
    campo(Zona, "Limita la elaborazione ai clienti della Zona Selezionata (F4=Lista Zone).",
          [this] {
              // Without a zone the subzone is emptied and locked, so none can stay behind in the
              // request. Choosing a row in Zona_F4 unlocks it again.
              if (Zona->text().trimmed().isEmpty()) {
                  Sottozona->clear();
                  Sottozona->setEnabled(false);
                  descr_zona->clear();
              }
          },
          [this] { Zona_F4(); });
    campo(Sottoconto, "Limita la elaborazione ai clienti appartenenti al Sottoconto Selezionato (F4=Lista Conti).",
          svuotaDescrizione(Sottoconto, Descr_Sottoconto),
          [this] { Descritto_F4(Sottoconto, Descr_Sottoconto, host::RicercaConti); });
    campo(Codice_Agente, "Limita la elaborazione ai clienti dell' Agente Selezionato (F4=Lista Agenti).",
          [this] { Agente_Uscita(); }, [this] { Agente_F4(); });
    campo(Codice_Pagamento,
          "Limita la elaborazione ai clienti che hanno il codice di pagamento selezionato (F4= Lista Pagamenti).",
          svuotaDescrizione(Codice_Pagamento, Descr_Pagamento),
          [this] { Descritto_F4(Codice_Pagamento, Descr_Pagamento, host::RicercaPagamenti); });
    campo(Gruppo, "Limita la elaborazione ai clienti che hanno il codice gruppo selezionato (F4= Lista Gruppi).",
          svuotaDescrizione(Gruppo, Descr_Gruppo),
          [this] { Descritto_F4(Gruppo, Descr_Gruppo, host::RicercaGruppiClientiFornitori); });
    campo(Codice_Nazione,
          "Limita la elaborazione ai clienti che hanno il codice nazione selezionato (F4= Lista Nazioni).",
          svuotaDescrizione(Codice_Nazione, Descr_Nazione),
          [this] { Descritto_F4(Codice_Nazione, Descr_Nazione, host::RicercaNazioni); });
    // One set of options serves both ends of the range. The two actions are replaced before the
    // second installation, so that A_Codice checks and describes itself and not Da_Codice.
    Campo intervallo;
    intervallo.svuotaPannello = false;
    intervallo.uscita = [this] { ControlloIntervallo(Da_Codice, descr_Cli_Inizio); };
    intervallo.f4 = [this] { CercaConF4(Da_Codice, descr_Cli_Inizio); };
    installaCampo(Da_Codice, pannello, intervallo);
    intervallo.uscita = [this] { ControlloIntervallo(A_Codice, descr_Cli_Fine); };
    intervallo.f4 = [this] { CercaConF4(A_Codice, descr_Cli_Fine); };
    installaCampo(A_Codice, pannello, intervallo);
    Campo selezione;
    selezione.suggerimento = QStringLiteral("Indicare il codice selezione");
    selezione.uscita = [this] { Codice_Selezioni_Uscita(); };
    installaCampo(Codice_Selezioni, pannello, selezione);
    Campo separatore;
    separatore.suggerimento = QStringLiteral(
        "Numero del codice ascii del carattere utilizzato come separatore di campo nel file Generato o stampato "
        "(consigliato 124 o 9)");
    separatore.uscita = [this] { Sep_Campo_Uscita(); };
    installaCampo(Sep_Campo, pannello, separatore);
    installaCampo(Sottozona, pannello, {});

    // idClicked does not come from setChecked, which is why Form_Load calls these same handlers
    // itself after choosing the starting options.
    connect(Cli_For, &QButtonGroup::idClicked, this, [this] { Cli_For_Click(); });
    connect(TipoOrd, &QButtonGroup::idClicked, this, [this] { TipoOrd_Click(); });
    collegaCornice();
    connect(CampiCliFor, &QPushButton::clicked, this, [this] { CampiCliFor_Click(); });
    connect(CampiLiberi, &QPushButton::clicked, this, [this] { CampiLiberi_Click(); });
}

// --- start-up and stop ---------------------------------------------------------------------------

bool FrmVbStCF::Form_Load()
{
    handle_ = iniziaCaricamento();

    TipoOrd->button(0)->setChecked(true);
    TipoOrd_Click();
    Cli_For->button(0)->setChecked(true);
    Cli_For_Click();
    Stampa_Progr->setChecked(true);

    const QString percorso = PercorsoDbVuoti();
    fileParametri_ = FileParametriDa(percorso);
    // Without a preferences path the form still opens, but with no saved columns: leggi gives
    // empty texts, and Form_Unload writes nothing back.
    if (fileParametri_.isEmpty())
        ui::messageBox(isConfigError(percorso) ? percorso : QStringLiteral("Impossibile individuare la cartella archivi dell'azienda."),
                       kTitolo, ui::Buttons::OK, ui::Icon::Exclamation);
    const auto leggi = [this](const char* chiave) {
        return fileParametri_.isEmpty()
                   ? QString()
                   : LeggiStringaIni(QString::fromLatin1(chiave), QString(), kSezioneSelezioni, fileParametri_);
    };
    const QString com = leggi("Su_Anagrafe_Com");
    const QString cli = leggi("Su_Anagrafe_Cli");
    const QString lib = leggi("Su_Campi_Liberi");
    if (!com.trimmed().isEmpty()) {
        // The codes are checked and written out again, so scelte_ holds only columns that exist:
        // "0045" gives 0 and 45, 45 is above 19 and is dropped, and the order becomes "00".
        const QList<int> codici = CodiciSalvati(com, kColonneComuni - 1);
        InCaricamento = 1;
        for (int k : codici)
            DatiInStampa->button(k)->setChecked(true);
        InCaricamento = 0;
        scelte_.SuAnagrafeCom = OrdineDa(codici);
    }
    if (!cli.trimmed().isEmpty()) {
        // Code 25 is allowed in the order but has no state digit: "0425" gives a flag text with
        // "1" only at position 4, counted from zero, while the order stays "0425". AltreSel reads
        // the digits when it opens.
        const QList<int> codici = CodiciSalvati(cli, kStampaEstesa);
        scelte_.FlagAnagrafeCli = FlagDa(codici, 25);
        colora(VisAltriDati, QStringLiteral("Da Cli/for= Si"), true);
        scelte_.SuAnagrafeCli = OrdineDa(codici);
    }
    if (!lib.trimmed().isEmpty()) {
        const QList<int> codici = CodiciSalvati(lib, kColonneLibere - 1);
        scelte_.FlagCampiLiberi = FlagDa(codici, kColonneLibere);
        colora(VisCampiLib, QStringLiteral("Campi Lib.= Si"), true);
        scelte_.SuCampiLiberi = OrdineDa(codici);
    }

    // A failed opening stops the load before the output options get their starting values and
    // before caricato_ is set.
    if (!ApriLibrerieEFile(handle_, kFileAperti, kFileChiusi))
        return false;
    for (QAbstractButton* b : No_Ric->buttons())
        b->setChecked(false);
    Codice_Selezioni->setText(QStringLiteral("****"));
    dstampa->button(0)->setChecked(true);
    dstampa_Click(0);
    Sep_Campo->setText(QStringLiteral("124"));
    // Set beside the text, because setText does not run Sep_Campo_Uscita, which otherwise turns
    // the field into the separator. In ASCII 124 is the vertical bar.
    Separatore = QChar(124);
    Sep_Campo->setEnabled(false);
    Tp_Clifor->setCurrentIndex(0);
    Nome_Stampante->setText(dispositivo().NomeStampante());
    caricato_ = true;
    return true;
}

void FrmVbStCF::Form_Unload()
{
    ChiudiFileELibrerie(handle_, kFileChiusi);
    // With all three orders empty nothing is written, and what the file held before remains. If
    // one has content all three are written, the empty ones included. A failed save is only
    // reported; the host files have been closed by then.
    const bool qualcosa = !(scelte_.SuAnagrafeCom + scelte_.SuAnagrafeCli + scelte_.SuCampiLiberi).trimmed().isEmpty();
    if (qualcosa && !fileParametri_.isEmpty()) {
        QString errore;
        if (!ScriviStringheIni(kSezioneSelezioni,
                               {{QStringLiteral("Su_Anagrafe_Com"), scelte_.SuAnagrafeCom},
                                {QStringLiteral("Su_Anagrafe_Cli"), scelte_.SuAnagrafeCli},
                                {QStringLiteral("Su_Campi_Liberi"), scelte_.SuCampiLiberi}},
                               fileParametri_, &errore))
            ui::messageBox(QStringLiteral("Le scelte dei dati in stampa non sono state salvate nel file ") +
                               win::displayPath(fileParametri_) + QStringLiteral(".\r\n") + errore,
                           kTitolo, ui::Buttons::OK, ui::Icon::Exclamation);
    }
}

// --- the request ---------------------------------------------------------------------------------

Selezioni FrmVbStCF::selezioni() const
{
    // A copy of the controls as they stand at this moment, so the scan works on fixed values. The
    // separator comes from the member Separatore, not from the text of Sep_Campo, and the codes
    // are copied as typed.
    Selezioni s;
    s.CliFor = Cli_For->checkedId();
    s.TipoOrd = TipoOrd->checkedId();
    s.Zona = Zona->text();
    s.Sottozona = Sottozona->text();
    s.Sottoconto = Sottoconto->text();
    s.Codice_Agente = Codice_Agente->text();
    s.Codice_Pagamento = Codice_Pagamento->text();
    s.Gruppo = Gruppo->text();
    s.Codice_Nazione = Codice_Nazione->text();
    s.descr_zona = descr_zona->text();
    s.Descr_Sottoconto = Descr_Sottoconto->text();
    s.descr_Agente = descr_Agente->text();
    s.Descr_Pagamento = Descr_Pagamento->text();
    s.Descr_Gruppo = Descr_Gruppo->text();
    s.Descr_Nazione = Descr_Nazione->text();
    s.Da_Codice = Da_Codice->text();
    s.A_Codice = A_Codice->text();
    s.Codice_Selezioni = Codice_Selezioni->text();
    for (int i = 0; i < 6; ++i)
        s.No_Ric[i] = No_Ric->button(i)->isChecked();
    s.Tp_Clifor = Tp_Clifor->currentIndex();
    s.Stampa_Progr = Stampa_Progr->isChecked();
    s.Separatore = Separatore;
    s.dstampa = dstampa->checkedId();
    return s;
}

void FrmVbStCF::CmdOK_Click()
{
    pannello->setCaption(QString());
    if (!separatoreAccettato())
        return;
    const Selezioni sel = selezioni();
    const Intestazione intestazione = PreparaIntestazione(scelte_, sel, LeggiAzienda(handle_));
    if (intestazione.Testata[5].size() > 132 && sel.dstampa != 2) {
        ui::beep();
        if (ui::messageBox(QStringLiteral("La Riga di Stampa è superiore a 132 caratteri ") +
                               QStringLiteral(". Vuoi ridurre i dati in stampa ?"),
                           QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::Yes)
            return;
    }
    // In code order the codes are numbers ("9" comes before "10"); names compare as text.
    const bool prima = sel.TipoOrd == 0 ? vb::ValOZero(sel.A_Codice) < vb::ValOZero(sel.Da_Codice) : sel.A_Codice < sel.Da_Codice;
    // A blank final code is not compared at all. Equal ends pass, since only a final code that
    // comes before the initial one is refused.
    if (!sel.A_Codice.trimmed().isEmpty() && prima) {
        ui::messageBox(QStringLiteral("Il codice Finale deve essere maggiore del codice Iniziale"), windowTitle(),
                       ui::Buttons::OK, ui::Icon::Information);
        A_Codice->setFocus(Qt::OtherFocusReason);
        return;
    }
    DispositivoUscita& d = dispositivo();
    static const char* const nomi[] = {"StaCli.txt", "StaFor.txt", "StaAna.txt", "StaAna.txt"};
    // Indexed by TipoElenco; the last two kinds share a name. qBound covers the -1 that
    // checkedId() gives when no option is chosen, which would take the first name.
    d.NomeFileDefault = QString::fromLatin1(nomi[qBound(0, sel.CliFor, 3)]);
    // The options count from 0 and the device kinds from 1: file, option 2, becomes 3.
    d.TipoDispositivo = int16_t(sel.dstampa + 1);
    // A true result ends the request here, before a record is scanned or a code is replaced.
    if (d.init_dispositivo())
        return;
    // Elenco keeps references to scelte_, sel and the device, so all three must live as long as it
    // does; sel is declared earlier in this method and is therefore destroyed later.
    Elenco elenco(handle_, scelte_, sel, d);
    // An error ends the listing there: what it printed so far is not handed over as a whole one. The
    // codes are substituted record by record as the listing goes: those already written stay, and
    // the box says so.
    const auto sostituiti = [&elenco] {
        // Worked out when it is asked for: elenco is captured by reference, so the number is the
        // one reached at that point and not the zero of now.
        return elenco.sostituzioniEseguite == 0
                   ? QString()
                   : QStringLiteral("I codici sostituiti prima dell'errore sono stati registrati: n.") +
                         QString::number(elenco.sostituzioniEseguite) + QStringLiteral(" record.");
    };
    const bool esaminati = StampaProtetta(
        d, QStringLiteral("EsaminaRecord"),
        [&] {
            // The wait cursor object ends with this block, also when an exception leaves it, so it
            // does not last into the boxes that follow.
            ui::Hourglass attesa;
            elenco.EsaminaRecord(intestazione);
        },
        sostituiti);
    // Failed rewrites are listed whether or not the scan came to its end, so this stands before
    // the return below.
    if (!elenco.sostituzioniFallite.isEmpty())
        ui::messageBox(QStringLiteral("Sostituzione non eseguita per:\r\n") + elenco.sostituzioniFallite.join(QStringLiteral("\r\n")),
                       QStringLiteral("Sostituzione Codici"), ui::Buttons::OK, ui::Icon::Exclamation);
    if (!esaminati)
        return;
    StampaProtetta(d, QStringLiteral("CmdOK_Click"), [&] {
        // With nothing listed the user is told, but the device is still closed, since it was
        // opened before the scan.
        if (elenco.PrRiga == 0) {
            ui::beep();
            ui::messageBox(QStringLiteral("Non Ci Sono Elementi che soddisfano le selezioni programmate."),
                           windowTitle(), ui::Buttons::OK, ui::Icon::Information);
        }
        d.chiudi_dispositivo();
    }, sostituiti);
}

// --- options and buttons -------------------------------------------------------------------------

void FrmVbStCF::Cli_For_Click()
{
    // Zone, subzone, account, agent, payment and group can be used only for customers or for
    // suppliers. For the other two options their texts are emptied, so no condition from a
    // disabled field goes into the request. TipoAnagrafe becomes 0, 1 or 2, where 2 stands for
    // both "Comune" and "Cli/For"; AltreSe2 reads it to lock the customer and supplier fields.
    const int scelta = Cli_For->checkedId();
    const bool cliFor = scelta == Clienti || scelta == Fornitori;
    for (QLineEdit* c : {Zona, Sottozona, Sottoconto, Codice_Agente, Codice_Pagamento, Gruppo}) {
        if (!cliFor)
            c->clear();
        c->setEnabled(cliFor);
    }
    if (cliFor && Zona->text().trimmed().isEmpty())
        Sottozona->setEnabled(true);
    CampiCliFor->setEnabled(cliFor);
    CampiLiberi->setEnabled(true);
    // Taken at once, not only when the options lose the focus: the free-field form reads it.
    scelte_.TipoAnagrafe = int16_t(scelta == Fornitori ? 1 : scelta >= Comune ? 2 : 0);
}

void FrmVbStCF::TipoOrd_Click()
{
    const bool codice = TipoOrd->checkedId() == 0;
    Label7->setText(codice ? QStringLiteral("Da Codice") : QStringLiteral("Da Cognome"));
    Label10->setText(codice ? QStringLiteral("A  Codice") : QStringLiteral("A  Cognome"));
}

void FrmVbStCF::CampiCliFor_Click()
{
    {
        // Declared before the form, so it is destroyed after it, once the dialog is gone. The
        // result of exec() is not needed: OK and cancel both leave their outcome in scelte_.
        FuocoDaRiprendere fuoco;
        AltreSel form(scelte_, this);
        form.exec();
    }
    const QString& f = scelte_.FlagAnagrafeCli;
    // Red first, then green if one of the first 25 digits is not zero. An empty text, as the
    // cancel button leaves it, stays red.
    colora(VisAltriDati, QStringLiteral("Da Cli/For= No"), false);
    if (!f.isEmpty() && f.left(25).contains(QRegularExpression(QStringLiteral("[^0]"))))
        colora(VisAltriDati, QStringLiteral("Da Cli/For= Si"), true);
}

void FrmVbStCF::CampiLiberi_Click()
{
    {
        FuocoDaRiprendere fuoco;
        AltreSe2 form(scelte_, this);
        form.exec();
    }
    const QString& f = scelte_.FlagCampiLiberi;
    colora(VisCampiLib, QStringLiteral("Campi Lib.= No"), false);
    if (!f.isEmpty() && f.left(20).contains(QRegularExpression(QStringLiteral("[^0]"))))
        colora(VisCampiLib, QStringLiteral("Campi Lib.= Si"), true);
}

void FrmVbStCF::Sep_Campo_Uscita()
{
    pannello->setCaption(QString());
    // Without a value from separatoreUscita the previous separator stays in use.
    if (const auto separatore = separatoreUscita())
        Separatore = *separatore;
}

void FrmVbStCF::Codice_Selezioni_Uscita()
{
    const QString t = Codice_Selezioni->text();
    // Filled or cut to four characters: "A1" becomes "A1**", and an empty field goes back to the
    // starting "****".
    if (t.size() != 4)
        Codice_Selezioni->setText((t + QStringLiteral("****")).left(4));
}

// --- look-ups and range checks -------------------------------------------------------------------

namespace {

// Runs the look-up; the chosen row (100 characters) or nothing.
std::optional<QString> cerca(QWidget* form, QLineEdit* campo, int16_t modo, int16_t tipo)
{
    // The look-up writes the chosen row into this buffer, which therefore has its full length from
    // the start.
    QByteArray riga(host::LunghezzaRigaRicerca, '\0');
    int16_t esito = 0;
    {
        FuocoDaRiprendere fuoco;
        esito = host::VBHelpF4(form, campo, 0, modo, tipo, riga);
    }
    // Only 1 means that a row was chosen; the callers treat the empty result as an abandoned
    // look-up.
    if (esito != 1)
        return std::nullopt;
    // Padded to the fixed row length, so that the callers can cut its fields by position.
    return cp1252::decode(riga).leftJustified(host::LunghezzaRigaRicerca);
}

}  // namespace

void FrmVbStCF::Zona_F4()
{
    const auto riga = cerca(this, Zona, host::RicercaPerCodice, host::RicercaZone);
    if (!riga)
        return;
    Zona->setText(riga->mid(0, 2));
    Sottozona->setText(riga->mid(3, 3));
    Sottozona->setEnabled(true);
    if (!riga->mid(0, 2).trimmed().isEmpty()) {
        descr_zona->setText(riga->mid(9, 20));
        // The count is 2 because Sottozona, next in the tab order, has just been filled from the
        // same row; with a blank zone it is 1.
        InviaTab(2);
    } else {
        descr_zona->clear();
        InviaTab(1);
    }
}

void FrmVbStCF::Agente_F4()
{
    const QString prima = Codice_Agente->text();
    int16_t modo = host::RicercaPerCodice;
    const double n = vb::ValOZero(Codice_Agente->text());
    // A number is padded and searched as a code, "12" as "000012"; other content, a plain zero
    // included, is trimmed and searched as text.
    if (n != 0) {
        Codice_Agente->setText(vb::Format(n, u"000000"));
    } else {
        Codice_Agente->setText(Codice_Agente->text().trimmed());
        modo = host::RicercaPerTesto;
    }
    const auto riga = cerca(this, Codice_Agente, modo, host::RicercaAgenti);
    if (!riga) {
        // An abandoned look-up leaves the field as it was.
        Codice_Agente->setText(prima);
        return;
    }
    Codice_Agente->setText(riga->left(6));
    descr_Agente->setText(riga->mid(9, 40));
    InviaTab();
}

// A typed agent is read: a code that names no agent would list the customers without one under it.
void FrmVbStCF::Agente_Uscita()
{
    const QString t = Codice_Agente->text().trimmed();
    if (t.isEmpty()) {
        descr_Agente->clear();
        return;
    }
    const double n = vb::ValOZero(t);
    if (n != 0)
        Codice_Agente->setText(vb::Format(n, u"000000"));
    // A numeric code is read in its padded form, the one just put in the field; another is read as
    // typed, without outer blanks. The text "Errore" is the mark of a failed read, so it is tested
    // before the result is shown as a name.
    const QString agente = LeggiAgente(handle_, n != 0 ? Codice_Agente->text() : t);
    if (agente == QLatin1String("Errore")) {
        CodiceNonEsistente(Codice_Agente, descr_Agente);
        return;
    }
    descr_Agente->setText(agente.left(40));
}

void FrmVbStCF::CodiceNonEsistente(QLineEdit* campo, QLabel* descrizione)
{
    // The typed code is kept so that it can be corrected; only the description goes. The focus is
    // sent back after the box has closed, since the box takes it while it is open.
    ui::messageBox(QStringLiteral("Codice non esistente"), QStringLiteral("Fornitori"), ui::Buttons::OK,
                   ui::Icon::Exclamation);
    descrizione->clear();
    rimettiFuoco(campo);
}

void FrmVbStCF::Descritto_F4(QLineEdit* campo, QLabel* descrizione, int16_t tipo)
{
    const auto riga = cerca(this, campo, host::RicercaPerCodice, tipo);
    if (!riga) {
        descrizione->clear();
        return;
    }
    // The row layout depends on the type searched, so the cuts differ. A type without a case of
    // its own falls to default, which takes a six-character code and the description from position
    // 9.
    switch (tipo) {
    case host::RicercaPagamenti:
    case host::RicercaNazioni:
        campo->setText(riga->left(3));
        descrizione->setText(riga->mid(6));
        break;
    case host::RicercaConti:
        // The account stands in the row as three parts with one character between them, which is
        // skipped: "12.34.567" becomes "1234567".
        campo->setText(riga->mid(0, 2) + riga->mid(3, 2) + riga->mid(6, 3));
        descrizione->setText(riga->mid(11, 25));
        break;
    default:
        campo->setText(riga->left(6));
        descrizione->setText(riga->mid(9, 40));
        break;
    }
}

void FrmVbStCF::CercaConF4(QLineEdit* campo, QLabel* descrizione)
{
    // In code order the text is made into six digits before the search, so "45" is searched as
    // "000045"; in name order it is only trimmed.
    const bool perCodice = TipoOrd->checkedId() == 0;
    const QString prima = campo->text();
    if (perCodice)
        campo->setText(vb::Format(vb::ValOZero(campo->text()), u"000000"));
    else
        campo->setText(campo->text().trimmed());
    const int scelta = Cli_For->checkedId();
    const int16_t tipo = scelta == Clienti     ? host::RicercaClienti
                         : scelta == Fornitori ? host::RicercaFornitori
                                               : host::RicercaAnagrafiche;
    const auto riga = cerca(this, campo, perCodice ? host::RicercaPerCodice : host::RicercaPerTesto, tipo);
    if (!riga) {
        // An abandoned look-up leaves the field as it was: an empty one rewritten as "000000" would
        // name a customer nobody chose.
        campo->setText(prima);
        descrizione->clear();
        return;
    }
    campo->setText(perCodice ? riga->left(6) : riga->mid(9));
    descrizione->setText(riga->mid(9, 40));
    InviaTab();
}

void FrmVbStCF::ControlloIntervallo(QLineEdit* campo, QLabel* descrizione)
{
    pannello->setCaption(QString());
    const int scelta = Cli_For->checkedId();
    // The type is set before the CLIFOR reads, which take their key from the record image.
    // RecClifor is a member and keeps its type from one call to the next, which the last branch
    // makes use of.
    if (scelta == Clienti)
        RecClifor.set(C::TipoClFo, u"C");
    else if (scelta == Fornitori)
        RecClifor.set(C::TipoClFo, u"F");
    else if (RecClifor.get(C::TipoClFo) != u"F")
        RecClifor.set(C::TipoClFo, u"C");  // before any choice: customers, which the "Cli/For" scan reads first
    const auto nonEsiste = [&] { CodiceNonEsistente(campo, descrizione); };
    // The content decides, not the chosen order: a number other than zero is treated as a code,
    // other text as a name.
    const double n = vb::ValOZero(campo->text());
    if (n != 0) {
        campo->setText(vb::Format(n, u"000000"));
        if (scelta != Comune) {
            RecClifor.set(C::CodClienteAna, campo->text());
            // The image carries the key in and the record out, so the key field is filled just
            // before. CLIFOR is asked first: a code known to the common master but not held under
            // the chosen type is refused.
            if (host::LetturaEqRec32(handle_, host::file::CLIFOR, 1, RecClifor.image(), 2) < 0)
                return nonEsiste();
            RecAnagra.set(A::CodClienteAna, campo->text());
            host::LetturaEqRec32(handle_, host::file::ANAGRA, 1, RecAnagra.image(), 2);
        } else {
            RecAnagra.set(A::CodClienteAna, campo->text());
            if (host::LetturaEqRec32(handle_, host::file::ANAGRA, 1, RecAnagra.image(), 2) < 0)
                return nonEsiste();
        }
        descrizione->setText(RecAnagra.get(A::RagioneSociale));
        return;
    }
    if (campo->text().trimmed().isEmpty()) {
        descrizione->clear();
        return;
    }
    // Names are looked up through key 3 of the common master. The code found there then leads to
    // CLIFOR, so a name that exists but is not of the chosen kind is refused as well.
    RecAnagra.set(A::RagioneSociale, campo->text());
    if (host::LetturaEqRec32(handle_, host::file::ANAGRA, 3, RecAnagra.image(), 2) < 0)
        return nonEsiste();
    if (scelta != Comune) {
        RecClifor.set(C::CodClienteAna, RecAnagra.get(A::CodClienteAna));
        if (host::LetturaEqRec32(handle_, host::file::CLIFOR, 1, RecClifor.image(), 2) < 0)
            return nonEsiste();
    }
    descrizione->setText(RecAnagra.get(A::RagioneSociale));
}

// --- hints ---------------------------------------------------------------------------------------

QString FrmVbStCF::suggerimentoNoRic(int indice) const
{
    // Rows follow the No_Ric indexes; the first text is for an empty field, the second for a
    // filled one. The box thus has two meanings: alone it asks for the records without that code,
    // with a code it leaves out those that have it.
    static const char* const testi[6][2] = {
        {"Stampa solo le anagrafiche che non hanno una zona di appartenenza",
         "Esclude dalla stampa le anagrafiche che appartengono alla zona selezionata"},
        {"Stampa solo le anagrafiche che non hanno un sottoconto",
         "Esclude dalla stampa le anagrafiche che appartengono al sottoconto selezionato"},
        {"Stampa solo le anagrafiche che non hanno l'agente",
         "Esclude dalla stampa le anagrafiche associate all'agente Indicato"},
        {"Stampa solo le anagrafiche che non hanno il codice di pagamento",
         "Esclude dalla stampa le anagrafiche che hanno il codice pagamento uguale a quello indicato"},
        {"Stampa solo le anagrafiche che non hanno il Codice Gruppo",
         "Esclude dalla stampa le anagrafiche che appartengono al gruppo selezionato"},
        {"Stampa solo le anagrafiche che non hanno il Codice Nazione",
         "Esclude dalla stampa le anagrafiche che hanno il codice nazione selezionato"},
    };
    // Zone and subzone are joined, so either of them is enough for the second text. indice must be
    // from 0 to 5.
    const QString campi[6] = {Zona->text() + Sottozona->text(), Sottoconto->text(), Codice_Agente->text(),
                              Codice_Pagamento->text(), Gruppo->text(), Codice_Nazione->text()};
    return QString::fromLatin1(testi[indice][campi[indice].trimmed().isEmpty() ? 0 : 1]);
}

}  // namespace cellarix::velmlpar
