/*
 * Runs the sales statistics window: it gathers the criteria, sends the statistic to printer,
 * screen or file, and for the agent-product one also brings the agents' archive up to date.
 * Form_Load must succeed first: it sets the defaults, opens the host files and the agents' archive
 * and loads the programmed years, giving back what it opened if a step fails. Leaving a field
 * keeps the numeric dates and the enabled state of the filters current. CmdOK_Click reads the
 * dates again, freezes the criteria in a Selezioni and hands them to Statistiche, which shares
 * stato_ with the form. Closing the window or destroying it releases files and libraries once.
 */
#include "VELMSTAT/forms/FrmVbStSt.h"

#include "VELMSTAT/Assegnazioni.h"
#include "VELMSTAT/forms/AsAgenti.h"
#include "platform/db/Database.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/lookup/VBHelpF4.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "platform/win/PuntoDiArresto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/ErroreSub.h"
#include "shared/forms/StampaProtetta.h"
#include "shared/helpers/Date.h"
#include "shared/helpers/SceltaRiparazione.h"
#include "shared/host/Depositi.h"
#include "shared/host/UnitaEsclusiva.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/host/Librerie.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/output/Frmlstamp.h"
#include "shared/text/VbText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>
#include <utility>

namespace cellarix::velmstat {

namespace F = host::file;

namespace {

// The box before the repair: the tables that are damaged, as the clerk knows them, and the file.
QString AvvisoRiparazione(const QString& percorso)
{
    // The table names found in the damaged file are translated into the terms of the agents'
    // archive before they are shown. The file is examined through its resolved path, while the
    // message carries the display path.
    QStringList tabelle;
    for (const QString& t : db::damagedTables(win::resolvePath(percorso)))
        tabelle << TerminiArchivioAgenti().tabella(t);
    const QString file = win::displayPath(percorso);
    // A file reported as damaged may yield no table name, for example when the list comes back
    // empty; the message then speaks of the archive as a whole.
    if (tabelle.isEmpty())
        return QStringLiteral("Archivio agenti %1 Danneggiato (Errore 3049). Segue la riparazione del Data Base").arg(file);
    // One table gives the singular wording, two or more the plural with the names joined by
    // commas. Each arg() works on its own literal before the two halves are joined, so a percent
    // sign in a table name cannot take the place of the file.
    return (tabelle.size() == 1 ? QStringLiteral("Tabella %1 Danneggiata") : QStringLiteral("Tabelle %1 Danneggiate"))
               .arg(tabelle.join(QStringLiteral(", "))) +
           QStringLiteral(" (Errore 3049) nell'archivio %1. Segue la riparazione del Data Base").arg(file);
}


// Pairs a host file number with the message shown when its opening fails. The messages are read
// with fromLatin1, so an accented letter saved here as UTF-8 would be shown garbled.
struct FileHost {
    int16_t numero;
    const char* messaggio;
};
// Opened in this order by Form_Load, which stops at the first failure and shows that row's
// message.
constexpr FileHost kFileAperti[] = {
    {F::ANAGRA, "Impossibile aprire il file ANAGRA di Vastro. Impossibile continuare."},
    {F::CLIFOR, "Impossibile aprire il file CLIFOR di Vastro. Impossibile continuare."},
    {F::TABAZI, "Impossibile aprire il file TABAZI di Vastro. Impossibile continuare."},
    {F::NAZIONI, "Impossibile aprire il file NAZIONI di Vastro. Impossibile continuare."},
    {F::GRPCLFR, "Impossibile aprire il file GRPCLFR di Vastro. Impossibile continuare."},
    {F::TABCOM, "Impossibile aprire il file TABCOM di Vastro. Impossibile continuare."},
    {F::ANGART, "Impossibile aprire il file ANGART DI Vastro. Impossibile continuare."},
    {F::MOVMAG, "Impossibile aprire il file MOVMAG di Vastro. Impossibile continuare."},
};
// The same eight files as kFileAperti, in another order. A file added to one list must be added to
// the other, or it stays open when the program ends.
constexpr int16_t kFileChiusi[] = {F::ANAGRA, F::CLIFOR, F::TABAZI, F::ANGART, F::NAZIONI, F::GRPCLFR, F::TABCOM, F::MOVMAG};

const QString kDataPrecedente = QStringLiteral("La data deve essere precedente alla data dell'anno in corso.");

// Number at the start of a text, with an overflow turned into 0. Form_Load reads 0 as "no working
// deposit", so an absurdly long number in the options leaves the first deposit selected and does
// not stop the start-up.
double valore(const QString& t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

// Turns the text of a date field into the integer that the period checks compare. Text that does
// not convert to a number gives 0, which those checks treat as a missing date.
int32_t numeroData(const QString& testo)
{
    return RovesciaData(testo).toInt();
}

}  // namespace

// Returns the working deposit from CANTINA.INI, in capitals, or an empty text when the entry is
// absent. An unreadable file also returns an empty text, so the caller must look at illeggibile to
// tell the two cases apart.
QString LeggiFileIni(QString& illeggibile)
{
    QString DepLav;
    const auto dati = LeggiCantinaIni(win::resolvePath(DirWindows() + QStringLiteral("CANTINA.INI")), illeggibile);
    if (!dati)
        return DepLav;
    const QList<QByteArray> righe = dati->split('\n');
    // Sections are not considered: the entry is recognised wherever it stands, and when it occurs
    // more than once the last one wins, since the loop does not stop at a match.
    for (QByteArray riga : righe) {
        if (riga.endsWith('\r'))
            riga.chop(1);
        // The key is the first 21 characters, compared without regard to case. The character at
        // position 21 is skipped whatever it is and the next three are the value:
        // "DepositoDiLavoroOrdin=003" gives "003". A blank before the key or around the separator
        // would shift the positions and lose the entry or part of its value.
        const QString testo = cp1252::decode(riga);
        if (testo.left(21).toUpper() == QStringLiteral("DEPOSITODILAVOROORDIN"))
            DepLav = testo.mid(22, 3).toUpper();
    }
    return DepLav;
}

// Only builds and wires the widgets; files, archive and default values wait for Form_Load, which
// can report a failure through its result.
FrmVbStSt::FrmVbStSt(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmVbStSt"));
    setWindowTitle(kTitolo);
    costruisci();
    collega();
}

// Covers a window destroyed without having been closed. After a normal close the second call to
// Form_Unload finds scaricato_ set and does nothing.
FrmVbStSt::~FrmVbStSt()
{
    if (caricato_)
        Form_Unload();
}

// Creates the widgets, lays them out and fixes the tab order. The object names carry the array
// index, and the ids given to the radio buttons are the numbers the rest of the form works with.
void FrmVbStSt::costruisci()
{
    auto* menu = menuHelp(this, "Help");

    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));

    // Creates a label and stores it in Deposito under the given index. The index matters for 5, 6
    // and 7, the captions of the first three filters, which tstampa_Click rewrites when the
    // statistic changes.
    const auto etichetta = [this](int i, const QString& testo, QWidget* padre) {
        Deposito[i] = new QLabel(testo, padre);
        Deposito[i]->setObjectName(QStringLiteral("Deposito_%1").arg(i));
        return Deposito[i];
    };

    auto* tipo = new QGroupBox(QStringLiteral("Scelta Tipo Elaborazione"), this);
    auto* colonnaTipo = new QVBoxLayout(tipo);
    tstampa = new QButtonGroup(this);
    tstampa->setObjectName(QStringLiteral("tstampa"));
    const QString statistiche[] = {QStringLiteral("Generale per mese"), QStringLiteral("Per Agente"),
                                   QStringLiteral("Categorie Clienti"), QStringLiteral("Per Prodotto"),
                                   QStringLiteral("Agente-Prodotto"),   QStringLiteral("Cat.Clienti-Prodotto")};
    // The id is the position in statistiche and is what statistica() returns: 2 and 5 are the
    // customer category statistics, 4 is agent-product. Reordering the captions would change the
    // meaning of the numeric tests throughout the form.
    for (int i = 0; i < 6; ++i) {
        auto* b = new QRadioButton(statistiche[i], tipo);
        b->setObjectName(QStringLiteral("tstampa_%1").arg(i));
        tstampa->addButton(b, i);
        colonnaTipo->addWidget(b);
    }

    auto* depositi = new QHBoxLayout;
    ComboDepositi = new QComboBox(this);
    ComboDepositi->setObjectName(QStringLiteral("ComboDepositi"));
    ComboDepositi->setMinimumWidth(220);
    depositi->addWidget(etichetta(0, QStringLiteral("Deposito"), this));
    depositi->addWidget(ComboDepositi, 1);

    const auto data = [](const QString& nome, int i, QWidget* padre) {
        auto* c = new CampoDataStatistica(padre);
        c->setObjectName(QStringLiteral("%1_%2").arg(nome).arg(i));
        c->setFixedWidth(100);
        return c;
    };
    auto* corrente = new QGroupBox(QStringLiteral("Anno In Corso"), this);
    auto* gCorrente = new QGridLayout(corrente);
    TData[0] = data(QStringLiteral("TData"), 0, corrente);
    TDataF[0] = data(QStringLiteral("TDataF"), 0, corrente);
    gCorrente->addWidget(etichetta(1, QStringLiteral("Data Iniziale"), corrente), 0, 0);
    gCorrente->addWidget(TData[0], 0, 1);
    gCorrente->addWidget(etichetta(2, QStringLiteral("Data Finale"), corrente), 1, 0);
    gCorrente->addWidget(TDataF[0], 1, 1);
    auto* precedente = new QGroupBox(QStringLiteral("Periodo Precedente"), this);
    auto* gPrecedente = new QGridLayout(precedente);
    TData[1] = data(QStringLiteral("TData"), 1, precedente);
    TDataF[1] = data(QStringLiteral("TDataF"), 1, precedente);
    gPrecedente->addWidget(etichetta(4, QStringLiteral("Data Iniziale"), precedente), 0, 0);
    gPrecedente->addWidget(TData[1], 0, 1);
    gPrecedente->addWidget(etichetta(3, QStringLiteral("Data Finale"), precedente), 1, 0);
    gPrecedente->addWidget(TDataF[1], 1, 1);

    auto* filtri = new QGroupBox(QStringLiteral("Filtri Ammessi"), this);
    auto* gFiltri = new QGridLayout(filtri);
    // Starting limits of the four filters. Those of the first two are set again by tstampa_Click,
    // as 2 and 3 or as 4 and 6 according to the statistic; the 13 of the article mask is also the
    // exact length Filtro_LostFocus requires.
    const int lunghezze[4] = {2, 3, 3, 13};
    const QString didascalie[4] = {QStringLiteral("Zona"), QStringLiteral("Sotto Zona"),
                                   QStringLiteral("Nazione      "), QStringLiteral("Selezione su Articoli")};
    for (int i = 0; i < 4; ++i) {
        Filtro[i] = new QLineEdit(filtri);
        Filtro[i]->setObjectName(QStringLiteral("Filtro_%1").arg(i));
        limitaDigitazione(Filtro[i], lunghezze[i]);
        Filtro[i]->setFixedWidth(i == 3 ? 130 : 70);
        gFiltri->addWidget(etichetta(5 + i, didascalie[i], filtri), i, 0);
        gFiltri->addWidget(Filtro[i], i, 1);
    }

    auto* opzioni = new QVBoxLayout;
    StampaDesArt = new QCheckBox(QStringLiteral("Stampa Descrizione Articolo"), this);
    StampaDesArt->setObjectName(QStringLiteral("StampaDesArt"));
    EscludiFM = new QCheckBox(QStringLiteral("Escludi Fuori Magazzino"), this);
    EscludiFM->setObjectName(QStringLiteral("EscludiFM"));
    SoloArtVino = new QCheckBox(QStringLiteral("Solo Articoli Vino"), this);
    SoloArtVino->setObjectName(QStringLiteral("SoloArtVino"));
    DaUltima = new QCheckBox(QStringLiteral("Valori da ultima Stampa"), this);
    DaUltima->setObjectName(QStringLiteral("DaUltima"));
    for (QCheckBox* c : {StampaDesArt, EscludiFM, SoloArtVino, DaUltima})
        opzioni->addWidget(c);

    // Scegli and Nome_Stampante are filled in here, so this call must come before the tab order
    // below and before collega(), which both use the button.
    auto* stampante = corniceStampante(this, "Scegli", Scegli, Nome_Stampante);

    auto* direzione = new QGroupBox(QStringLiteral("Direzione Stampa"), this);
    auto* rigaDirezione = new QHBoxLayout(direzione);
    dstampa = new QButtonGroup(this);
    dstampa->setObjectName(QStringLiteral("dstampa"));
    const QString dispositivi[] = {QStringLiteral("Stampante"), QStringLiteral("Video"), QStringLiteral("File")};
    // The ids 0, 1 and 2 stand for printer, screen and file. CmdOK_Click adds 1 to obtain the
    // device type, and id 0 is the one tested to know whether the output goes to the printer.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(dispositivi[i], direzione);
        b->setObjectName(QStringLiteral("dstampa_%1").arg(i));
        dstampa->addButton(b, i);
        rigaDirezione->addWidget(b);
    }

    CmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdExit = new QPushButton(QStringLiteral("&Fine"), this);
    CmdExit->setObjectName(QStringLiteral("CmdExit"));
    CmdAgenti = new QPushButton(QStringLiteral("A&ss.Agenti"), this);
    CmdAgenti->setObjectName(QStringLiteral("CmdAgenti"));
    for (QPushButton* b : {CmdOK, CmdExit, CmdAgenti})
        b->setAutoDefault(false);

    auto* sinistra = new QVBoxLayout;
    sinistra->addWidget(tipo);
    sinistra->addLayout(opzioni);
    auto* centro = new QVBoxLayout;
    centro->addLayout(depositi);
    centro->addWidget(corrente);
    centro->addWidget(precedente);
    centro->addWidget(filtri);
    auto* alto = new QHBoxLayout;
    alto->addLayout(sinistra);
    alto->addLayout(centro);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(stampante, 1);
    pulsanti->addWidget(direzione);
    pulsanti->addWidget(CmdOK);
    pulsanti->addWidget(CmdAgenti);
    pulsanti->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(alto);
    layout->addLayout(pulsanti);
    layout->addWidget(pannello);

    // The tab order is given explicitly because the widgets are not created in the order in which
    // the clerk goes through them. Filtro_F4 depends on it: its two tabs are meant to pass over
    // one filter, so the four boxes must stay next to each other.
    QList<QWidget*> ordine;
    for (int i = 0; i < 6; ++i)
        ordine << tstampa->button(i);
    ordine << ComboDepositi << TData[0] << TDataF[0] << TData[1] << TDataF[1];
    for (QLineEdit* f : Filtro)
        ordine << f;
    ordine << StampaDesArt << EscludiFM << SoloArtVino << DaUltima << Scegli;
    for (int i = 0; i < 3; ++i)
        ordine << dstampa->button(i);
    ordine << CmdOK << CmdAgenti << CmdExit;
    for (qsizetype i = 1; i < ordine.size(); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);
}

// Connects fields and buttons to their handlers. It runs once, after costruisci() has created the
// widgets it refers to.
void FrmVbStSt::collega()
{
    // The hint is a function and not a fixed text because it depends on the statistic chosen at
    // the moment it is asked for. The article mask, index 3, gets no F4 look-up. The index is
    // captured by value, since the loop variable is gone when the handlers run.
    for (int i = 0; i < 4; ++i) {
        Campo c;
        c.suggerimentoDa = [this, i] { return suggerimentoFiltro(i); };
        c.uscita = [this, i] { Filtro_LostFocus(i); };
        if (i < 3)
            c.f4 = [this, i] { Filtro_F4(i); };
        installaCampo(Filtro[i], pannello, c);
    }
    for (int i = 0; i < 2; ++i) {
        Campo inizio;
        inizio.svuotaPannello = false;
        inizio.uscita = [this, i] { TData_LostFocus(i); };
        installaCampo(TData[i], pannello, inizio);
        Campo fine;
        fine.svuotaPannello = false;
        fine.uscita = [this, i] { TDataF_LostFocus(i); };
        installaCampo(TDataF[i], pannello, fine);
    }
    // idClicked, clicked and activated are emitted for the user's actions and not for setChecked
    // or setCurrentIndex. Code that changes a selection must therefore do the follow-up itself, as
    // Form_Load does with tstampa_Click(0) and with CodDepSel; in return, DaUltima_Click can clear
    // its own box without being called again.
    connect(tstampa, &QButtonGroup::idClicked, this, [this](int i) { tstampa_Click(i); });
    connect(dstampa, &QButtonGroup::idClicked, this, [this](int i) { dstampa_Click(i); });
    connect(DaUltima, &QCheckBox::clicked, this, [this] { DaUltima_Click(); });
    connect(ComboDepositi, &QComboBox::activated, this,
            [this] { stato_.CodDepSel = ComboDepositi->currentText().left(3); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { close(); });
    connect(CmdAgenti, &QPushButton::clicked, this, [this] { CmdAgenti_Click(); });
    connect(Scegli, &QPushButton::clicked, this, [this] { scegli_Click(Nome_Stampante, this, dispositivo()); });
}

// --- start-up and stop ---------------------------------------------------------------------------

bool FrmVbStSt::Form_Load()
{
    // The window handle is stored before the libraries are started because it is passed to them
    // and to each opening and closing of a host file.
    adjustSize();
    CentraForm(this);
    stato_.handle = hWnd(this);
    CartellaWindows = DirWindows();
    DispositivoUscita& uscita = dispositivo();
    uscita.collega(dstampa, this);
    uscita.varianti.chiudiA131 = true;
    // The count is handed over as a function, so the output device reads the current value of
    // PMovMag whenever it asks, not the value it has at start-up.
    uscita.varianti.conteggio = [this] { return long(stato_.PMovMag); };

    // Statistic 0 is checked by code, which emits no idClicked, so its handler is called by hand
    // to set captions, limits and enabled boxes. For the device, enabling Scegli does the same job
    // directly.
    tstampa->button(0)->setChecked(true);
    tstampa_Click(0);
    dstampa->button(0)->setChecked(true);
    Scegli->setEnabled(true);

    // Proposes the current year up to today, and for comparison the same stretch a year earlier.
    // Opened on 10/05/2024 the form shows 01/01/2024 to 10/05/2024 and 01/01/2023 to 10/05/2023.
    const QDate oggi = QDate::currentDate();
    TData[0]->setText(QStringLiteral("01/01/") + QString::number(oggi.year()));
    TDataF[0]->setText(oggi.toString(QStringLiteral("dd/MM/yyyy")));
    const int anno = TData[0]->text().right(4).toInt();
    TData[1]->setText(QStringLiteral("01/01/") + QString::number(anno - 1));
    // A year back from 29/02 is 28/02, not a day that does not exist.
    TDataF[1]->setText(oggi.addYears(-1).toString(QStringLiteral("dd/MM/yyyy")));
    // The numeric copies are set here because text put in by code does not pass through the leave
    // handlers, which otherwise keep them in step with the fields.
    DataFinale[0] = numeroData(TDataF[0]->text());
    DataIniziale[0] = numeroData(TData[0]->text());
    DataFinale[1] = numeroData(TDataF[1]->text());
    DataIniziale[1] = numeroData(TData[1]->text());
    Filtro[3]->setText(kMascheraArticolo);
    EscludiFM->setChecked(true);

    // A result of 0 means failure. Nothing has been opened yet, so this exit has nothing to
    // release, whereas the later ones must call ChiudiFilesVastro.
    if (InizializzaLibrerie(stato_.handle) == 0) {
        ui::messageBox(MessaggioAperturaFallita(QStringLiteral("Impossibile inizializzare le librerie di Vastro. Impossibile continuare.")),
                       QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Critical);
        return false;
    }
    // A negative result is a failure. ChiudiFilesVastro then goes through all its files, including
    // those not reached yet, and also ends the libraries.
    for (const FileHost& f : kFileAperti) {
        if (host::AperturaFile(stato_.handle, f.numero, 2) < 0) {
            ui::messageBox(MessaggioAperturaFallita(QString::fromLatin1(f.messaggio)), QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::None);
            ChiudiFilesVastro();
            return false;
        }
    }
    fileAperti_ = true;

    // The first three characters of a list row are the deposit code. CodDepSel is set by hand
    // because selecting a row by code does not emit activated.
    CaricaDepositi(stato_.handle, *ComboDepositi);
    if (ComboDepositi->count() > 0) {
        ComboDepositi->setCurrentIndex(0);
        stato_.CodDepSel = ComboDepositi->currentText().left(3);
    }
    QString illeggibile;
    DepLav = LeggiFileIni(illeggibile);
    // The working deposit is never taken for the first one when the options could not be read.
    if (!illeggibile.isEmpty()) {
        ui::messageBox(illeggibile, kTitolo, ui::Buttons::OK, ui::Icon::Information);
        ChiudiFilesVastro();
        return false;
    }
    // The value is used as a position in the list, not looked up as a code: "003" selects the
    // fourth row, provided the list has at least four.
    const int posizione = int(valore(DepLav));
    // A working deposit whose number is no position of the list keeps the first deposit.
    if (posizione != 0 && posizione < ComboDepositi->count()) {
        ComboDepositi->setCurrentIndex(posizione);
        stato_.CodDepSel = ComboDepositi->currentText().left(3);
    }

    // PercorsoDbVuoti returns either a path or an error text in the same string; isConfigError
    // tells which, and the error text is shown as it is.
    const QString percorso = PercorsoDbVuoti();
    if (isConfigError(percorso)) {
        ui::messageBox(percorso, kTitolo, ui::Buttons::OK, ui::Icon::Information);
        ChiudiFilesVastro();
        return false;
    }
    // apriDatabase has already told the user what went wrong, so only the host files and libraries
    // are left to give back here.
    if (!apriDatabase()) {
        ChiudiFilesVastro();
        return false;
    }
    // The texts are collected inside the try and shown after it, once the years and the list of
    // interrupted updates have both been read without a database error.
    QStringList interrotti;
    try {
        caricaAnni();
        interrotti = assegnazioni().AggiornamentiInterrotti();
    } catch (const db::DbError& e) {
        erroreArchivio(e);
        assegnazioni().ChiudiFilesDb();
        ChiudiFilesVastro();
        return false;
    }
    for (const QString& testo : interrotti)
        ui::messageBox(testo, kTitolo, ui::Buttons::OK, ui::Icon::Information);
    // This also empties CodDepSel; CmdOK_Click takes it again from the list at the start of each
    // printout.
    PulisciOrdinamento();
    Nome_Stampante->setText(dispositivo().NomeStampante());
    // Set only when the whole start-up has succeeded. The failing exits release their own
    // resources, so closeEvent and the destructor must not do it a second time for a form that
    // never loaded.
    caricato_ = true;
    return true;
}

// Opens the agents' archive, repairing it at most once. It returns true with the store open, or
// false after a refusal or an error. The loop makes two passes at most: a first "damaged" error
// leads to the repair and a new attempt, and any outcome of that attempt leaves the function.
bool FrmVbStSt::apriDatabase()
{
    Assegnazioni& store = assegnazioni();
    bool riparato = false;
    // Why the repair failed, when it did: what the second opening then finds damaged.
    std::optional<db::DbError> riparazione;
    db::RepairReport recuperato;
    for (;;) {
        try {
            if (!store.VerificaDbAssegnazioni())
                return false;
            store.ApriDbAssegnazioni();
            // Assignments a repair lost, now or at an earlier start, would be printed, and stored by the
            // next update, as zero.
            if (!SceltaDopoRiparazione(win::resolvePath(store.PercorsoDbAgenti),
                                       QStringLiteral("il programma termina senza stampare né registrare nulla"),
                                       TerminiArchivioAgenti())) {
                store.ChiudiFilesDb();
                return false;
            }
            return true;
        } catch (const db::DbError& e) {
            // The store is closed before the error is examined, because the repair works on the
            // same file and the next pass opens it again.
            store.ChiudiFilesDb();
            if (e.number() == db::err::FileNotFound) {
                ui::messageBox(QStringLiteral("Tabella  Inesistente (Errore 3024), Impossibile eseguire il Programma"),
                               QStringLiteral("Attenzione"), ui::Buttons::OK, ui::Icon::Exclamation);
                return false;
            }
            // A damaged file is repaired once and opened again; a second failure ends the start-up.
            if (e.number() == db::err::Damaged && !riparato) {
                ui::messageBox(AvvisoRiparazione(store.PercorsoDbAgenti), QStringLiteral("Attenzione"), ui::Buttons::OK,
                               ui::Icon::Exclamation);
                // Set before the repair starts, so that a repair that throws also counts as the
                // one attempt.
                riparato = true;
                try {
                    recuperato = db::repairDatabase(win::resolvePath(store.PercorsoDbAgenti));
                } catch (const db::DbError& r) {
                    riparazione = r;
                }
                continue;
            }
            // If the archive is still damaged after a failed repair, the error of the repair is
            // shown, since it explains more than a second "damaged". A different error on the
            // second pass is shown as itself.
            erroreArchivio(e.number() == db::err::Damaged && riparazione ? *riparazione : e);
            return false;
        }
    }
}

// Shows a database error that ends the start-up. It closes nothing: the callers release the store
// and the host files.
void FrmVbStSt::erroreArchivio(const db::DbError& e)
{
    ui::messageBox(QStringLiteral("Si è verificato l'errore") + vb::Str(e.number()) + QLatin1Char('.') +
                       assegnazioni().DettaglioErrore(e.description()) +
                       QStringLiteral("\r\nImpossibile eseguire il Programma."),
                   QStringLiteral("Attenzione"), ui::Buttons::OK, ui::Icon::Exclamation);
}

// A true result from CaricaAnni means that more years were found than the form handles. That is a
// warning and the start-up goes on; a DbError is left to the caller.
void FrmVbStSt::caricaAnni()
{
    if (assegnazioni().CaricaAnni()) {
        ui::messageBox(QStringLiteral("L'archivio agenti contiene più di 8 anni programmati: sono considerati "
                                      "solo i primi 8."),
                       kTitolo, ui::Buttons::OK, ui::Icon::Exclamation);
    }
}

// Resources are released before the base class handles the event. CmdAgenti_Click also ends here
// when the assignments form cannot start, since it calls close().
void FrmVbStSt::closeEvent(QCloseEvent* evento)
{
    if (caricato_)
        Form_Unload();
    QWidget::closeEvent(evento);
}

// The flag is set before anything is released, so closing followed by destruction, or a repeated
// close, frees the files and the libraries once.
void FrmVbStSt::Form_Unload()
{
    if (scaricato_)
        return;
    scaricato_ = true;
    ChiudiFilesVastro();
    assegnazioni().ChiudiFilesDb();
}

// The files are closed before the libraries are ended, as the closing goes through them.
void FrmVbStSt::ChiudiFilesVastro()
{
    for (int16_t f : kFileChiusi)
        host::ChiusuraFile(stato_.handle, f);
    TerminaLibrerie(stato_.handle);
}

// Returns the state shared with the statistics to its starting point after a run, so that counts
// and headings of one printout do not reach the next. The criteria on the form are left as they
// are.
void FrmVbStSt::PulisciOrdinamento()
{
    stato_.PMovMag = 0;
    stato_.CodDepSel.clear();
    stato_.DesCau.clear();
    stato_.TpCaus.clear();
    for (QString& t : stato_.TestataStampa)
        t.clear();
    pannello->setCaption(QString());
}

// --- selections ----------------------------------------------------------------------------------

int16_t FrmVbStSt::statistica() const
{
    return int16_t(tstampa->checkedId());
}

// Enables or disables a filter and paints its background to match: the normal field colour, or the
// button colour of the form when it is blocked. The text is not touched, so a disabled filter
// still passes its content to selezioni().
void FrmVbStSt::abilitaFiltro(int indice, bool abilita)
{
    Filtro[indice]->setEnabled(abilita);
    QPalette p = Filtro[indice]->palette();
    p.setColor(QPalette::Base, abilita ? kColoreNormale : palette().color(QPalette::Button));
    Filtro[indice]->setPalette(p);
}

// Adapts the form to the chosen statistic. The first three filters are always emptied or reset,
// because the same box holds a zone in one group of statistics and a selection code or a customer
// group in the other.
void FrmVbStSt::tstampa_Click(int indice)
{
    pannello->setCaption(QString());
    // The article mask was frozen only for the stored values, which the change of statistic gives up.
    if (DaUltima->isChecked())
        abilitaFiltro(3, true);
    DaUltima->setChecked(false);
    DaUltima->setEnabled(false);
    // The customer category statistics. The limit of the first box is raised to four before the
    // four asterisks are put in; for the other statistics it goes back to two and the box is
    // emptied.
    if (indice == 2 || indice == 5) {
        Deposito[5]->setText(QStringLiteral("Cod.Selez."));
        Deposito[6]->setText(QStringLiteral("Gruppo Cli."));
        Deposito[7]->setText(QStringLiteral("Nazione    "));
        limitaDigitazione(Filtro[0], 4);
        Filtro[0]->setText(QStringLiteral("****"));
        limitaDigitazione(Filtro[1], 6);
    } else {
        Deposito[5]->setText(QStringLiteral("Zona"));
        Deposito[6]->setText(QStringLiteral("Sottozona"));
        Deposito[7]->setText(QStringLiteral("Nazione  "));
        limitaDigitazione(Filtro[0], 2);
        Filtro[0]->clear();
        limitaDigitazione(Filtro[1], 3);
    }
    Filtro[1]->clear();
    Filtro[2]->clear();
    for (int i = 0; i < 3; ++i)
        abilitaFiltro(i, true);
    // The stored values exist for the agent-product statistic alone, so the box was disabled above
    // and is enabled again just for number 4.
    if (indice == 4)
        DaUltima->setEnabled(true);
    // Statistics 0, 1 and 2 are not by product, so the article description is unticked and
    // blocked. For 3, 4 and 5 the box is enabled and left as it stands.
    if (indice <= 2) {
        StampaDesArt->setChecked(false);
        StampaDesArt->setEnabled(false);
    } else {
        StampaDesArt->setEnabled(true);
    }
}

// The choice of a printer is available only while the output goes to the printer, id 0.
void FrmVbStSt::dstampa_Click(int indice)
{
    pannello->setCaption(QString());
    Scegli->setEnabled(indice == 0);
}

// The hint for the first two boxes follows the statistic, in step with the captions set by
// tstampa_Click; those for country and article do not change.
QString FrmVbStSt::suggerimentoFiltro(int indice) const
{
    const int16_t k = statistica();
    if (indice <= 1) {
        return k == 2 || k == 5
                   ? QStringLiteral("Limita la stampa al Gruppo o al Cod.Selezione indicato (F4 = lista Gruppi).")
                   : QStringLiteral("Limita la selezione delle vendite effettuate nella zona selezionata (F4 = lista).");
    }
    if (indice == 2)
        return QStringLiteral("Limita la elaborazione ai clienti della Nazione Selezionata (F4=Lista Nazioni).");
    return QStringLiteral("Indicare alcuni caratteri ricorrenti all'interno del codice Prodotto.");
}

// Opens the look-up that suits the box and the statistic and copies the chosen row into the
// filters. If the look-up does not return 1, the boxes keep what they had.
void FrmVbStSt::Filtro_F4(int indice)
{
    const int16_t k = statistica();
    QByteArray buffer(100, ' ');
    // Positions count from 1, as in the record layout: testo(4, 3) takes the bytes at offsets 3 to
    // 5. The cut is made on the bytes and decoded afterwards, so the columns stay where the
    // look-up wrote them.
    const auto testo = [&buffer](int da, int n) { return cp1252::decode(buffer.mid(da - 1, n)); };
    if (indice == 2) {
        if (host::VBHelpF4(this, Filtro[2], 0, 1, 43, buffer) != 1)
            return;
        Filtro[2]->setText(testo(1, 3));
        pannello->setCaption(cp1252::decode(buffer));
        return;
    }
    // For the customer categories the look-up fills the second box, with a code of six characters
    // and a description starting at position 10. The first box has none and F4 does nothing there.
    if (k == 2 || k == 5) {
        if (indice == 0)
            return;
        if (host::VBHelpF4(this, Filtro[1], 0, 1, 50, buffer) != 1)
            return;
        Filtro[1]->setText(testo(1, 6));
        pannello->setCaption(testo(10, 40));
        abilitaFiltro(1, true);
        InviaTab(testo(1, 6).trimmed().isEmpty() ? 1 : 2);
        return;
    }
    // The zone look-up belongs to box 0 whichever of the two boxes asked for it.
    if (host::VBHelpF4(this, Filtro[0], 0, 1, 4, buffer) != 1)
        return;
    // One row supplies both boxes: the zone in positions 1 and 2, the sub-zone in positions 4 to
    // 6.
    Filtro[0]->setText(testo(1, 2));
    Filtro[1]->setText(testo(4, 3));
    pannello->setCaption(testo(10, 20));
    // The second box may have been disabled by Filtro_LostFocus when the zone was blank, so it is
    // enabled again now that it has been filled.
    abilitaFiltro(1, true);
    // With a zone chosen, two tabs carry the clerk from the first box past the sub-zone already
    // filled in; with a blank zone one tab goes to the next field only.
    InviaTab(testo(1, 2).trimmed().isEmpty() ? 1 : 2);
}

// Checks a filter as the clerk leaves it: the article mask must have its full length, and a blank
// zone also rules out a sub-zone.
void FrmVbStSt::Filtro_LostFocus(int indice)
{
    pannello->setCaption(QString());
    // A mask that is not 13 characters long is completed from the default mask, cut to 13 and
    // given the focus again for the clerk to see. "ABC" keeps its three characters and takes the
    // following ones from the start of kMascheraArticolo.
    if (indice == 3 && Filtro[3]->text().size() != 13) {
        ui::beep();
        Filtro[3]->setText((Filtro[3]->text() + kMascheraArticolo).left(13));
        Filtro[3]->setFocus();
        return;
    }
    const int16_t k = statistica();
    // For statistics 0, 1 and 3 a sub-zone without a zone selects nothing useful, so it is emptied
    // and blocked. In the customer category statistics the two boxes are independent and the
    // second stays open.
    if ((k == 0 || k == 1 || k == 3) && indice == 0 && Filtro[0]->text().trimmed().isEmpty()) {
        Filtro[1]->clear();
        abilitaFiltro(1, false);
    }
}

// Switches between a new computation and the values already stored. Stored values cannot be
// filtered, so the four filters and the article description are blocked while the box is ticked.
void FrmVbStSt::DaUltima_Click()
{
    // Without programmed years the tick is taken back, and the code then goes on with the box
    // clear, which leaves filters and description enabled.
    if (assegnazioni().NumeroEsercizi() == 0) {
        ui::messageBox(QStringLiteral("Non esistono anni programmati. Impossibile eseguire la stampa da ultima "
                                      "elaborazione "),
                       QStringLiteral("Valori da ultima stampa"), ui::Buttons::OK, ui::Icon::Exclamation);
        DaUltima->setChecked(false);
    }
    const bool da = DaUltima->isChecked();
    for (int i = 0; i < 4; ++i)
        abilitaFiltro(i, !da);
    if (da)
        StampaDesArt->setChecked(false);
    StampaDesArt->setEnabled(!da);
}

// Completes a start date as the clerk leaves the field and stores it as a number. If CompletaData
// refuses it, the earlier number stays for the moment; CmdOK_Click reads the field again before it
// is used.
void FrmVbStSt::TData_LostFocus(int i)
{
    CampoDataStatistica* campo = TData[i];
    if (campo->testo() == campo->vuoto())
        campo->setText(QStringLiteral("01/01/") + QString::number(QDate::currentDate().year()));
    if (!CompletaData(*campo))
        return;
    DataIniziale[i] = numeroData(campo->testo());
    // Compares the two start dates when the earlier period is left, and an equal date is refused
    // as well. It is a warning: the date has already been stored and the focus does not go back.
    if (i == 1 && DataIniziale[0] > 0 && DataIniziale[1] >= DataIniziale[0]) {
        ui::beep();
        ui::messageBox(kDataPrecedente, QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::None);
    }
}

// Works like TData_LostFocus for the end dates, with today as the date for an empty field. It
// relies on the start date of the same period having been stored already.
void FrmVbStSt::TDataF_LostFocus(int i)
{
    CampoDataStatistica* campo = TDataF[i];
    if (campo->testo() == campo->vuoto())
        campo->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    if (!CompletaData(*campo))
        return;
    DataFinale[i] = numeroData(campo->testo());
    // Equal dates are accepted, so a period can be a single day. Otherwise the clerk is sent back
    // to the start date, though the end date just typed remains stored.
    if (DataFinale[i] < DataIniziale[i]) {
        ui::beep();
        ui::messageBox(QStringLiteral("La Data Finale deve essere superiore alla data Iniziale"), kTitolo,
                       ui::Buttons::OK, ui::Icon::Information);
        TData[i]->setFocus();
    }
    if (i == 1 && DataFinale[0] > 0 && DataFinale[1] >= DataFinale[0]) {
        ui::beep();
        ui::messageBox(kDataPrecedente, QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::None);
    }
}

// --- the run -------------------------------------------------------------------------------------

Selezioni FrmVbStSt::selezioni() const
{
    Selezioni s;
    s.tstampa = statistica();
    s.Deposito = ComboDepositi->currentText();
    for (int i = 0; i < 2; ++i) {
        s.TData[i] = TData[i]->displayText();
        s.TDataF[i] = TDataF[i]->displayText();
        s.DataIniziale[i] = DataIniziale[i];
        s.DataFinale[i] = DataFinale[i];
    }
    for (int i = 0; i < 4; ++i)
        s.Filtro[i] = Filtro[i]->text();
    s.StampaDesArt = StampaDesArt->isChecked();
    s.EscludiFM = EscludiFM->isChecked();
    s.SoloArtVino = SoloArtVino->isChecked();
    s.DaUltima = DaUltima->isChecked();
    return s;
}

void FrmVbStSt::CmdOK_Click()
{
    // Both periods are read again from their fields: a date their leave check refused (or never saw)
    // must neither start the statistics nor leave the previous dates in force.
    for (int i = 0; i < 2; ++i) {
        // Reads the two ends of the period in turn. A valid 05/03/2024 becomes 20240305, so
        // comparing the integers follows the calendar; a field that passes the check without a
        // valid date becomes 0. The first refusal ends the command.
        for (auto [campo, numero] : {std::pair{TData[i], &DataIniziale[i]}, std::pair{TDataF[i], &DataFinale[i]}}) {
            QDate letta;
            if (!ControllaCampoData(*campo, kTitolo, &letta))
                return;
            *numero = letta.isValid() ? letta.toString(QStringLiteral("yyyyMMdd")).toInt() : 0;
        }
    }
    // Only the current period is compulsory. The earlier one is not tested here and may reach the
    // statistics with zero dates.
    if (DataIniziale[0] == 0 || DataFinale[0] == 0) {
        ui::beep();
        ui::messageBox(QStringLiteral("Il Periodo di Stampa e' obbligatorio"), kTitolo, ui::Buttons::OK,
                       ui::Icon::Information);
        TData[0]->setFocus();
        return;
    }
    if (DataIniziale[0] > DataFinale[0]) {
        ui::beep();
        ui::messageBox(QStringLiteral("Il Periodo di Stampa richiesto e' incoerente"), kTitolo, ui::Buttons::OK,
                       ui::Icon::Information);
        TData[0]->setFocus();
        return;
    }
    // The agent-product statistic prints and stores the assignments: none while a repair's lost records
    // wait for the user's choice.
    if (statistica() == 4 && assegnazioni().aperto() &&
        !RegistrazioneConsentita(win::resolvePath(assegnazioni().PercorsoDbAgenti),
                                 QStringLiteral("La statistica Agente-Prodotto non è stata stampata")))
        return;
    DispositivoUscita& d = dispositivo();
    d.NomeFileDefault = QStringLiteral("StSta.txt");
    // Radio ids start at 0 and device types at 1: printer 0 becomes 1, file 2 becomes 3.
    if (dstampa->checkedId() >= 0)
        d.TipoDispositivo = int16_t(dstampa->checkedId() + 1);
    // A true result means the output was not prepared, so the command ends before anything is
    // computed or stored.
    if (d.init_dispositivo({QStringLiteral("Salva su file"), QString(), QString(), QStringLiteral("txt"), QString()}))
        return;
    // What the run stored, for the box of a print that failed.
    QString registrato;
    // The output runs inside StampaProtetta, which receives the name of the command for its
    // messages. The second function returns registrato when called, because that text is decided
    // in the course of the run. A return in the body leaves the body alone, and the form still
    // reaches PulisciOrdinamento.
    StampaProtetta(d, QStringLiteral("CmdOK_Click"), [&] {
        ui::Hourglass clessidra;
        stato_.CodDepSel = ComboDepositi->currentText().left(3);
        const Selezioni sel = selezioni();
        Uscita uscita;
        // The statistics reach the device and the status panel through these functions alone. A
        // device without a page length gets 66 lines.
        uscita.output_riga = [&d](QString& riga) { d.output_riga(riga); };
        uscita.stampante = [this] { return dstampa->checkedId() == 0; };
        uscita.nuovaPagina = [&d] { d.NuovaPaginaStampante(); };
        uscita.pannello = [this](const QString& testo) { pannello->mostraAvanzamento(testo); };
        uscita.LunghezzaPagina = d.LunghezzaPagina > 0 ? d.LunghezzaPagina : 66;
        uscita.MargineAlto = d.MargineAlto;
        uscita.MargineBasso = d.MargineBasso;
        // Without an open store the statistics receive a null pointer and nothing in the agents'
        // archive is touched.
        Assegnazioni* store = assegnazioni().aperto() ? &assegnazioni() : nullptr;
        // The agent-product statistic brings the agents' store up to date with what it prints: the
        // store takes it once the printout is whole, or not at all.
        std::optional<Assegnazioni::Lotto> lotto;
        if (store && sel.tstampa == 4 && !sel.DaUltima) {
            lotto.emplace(*store, QStringLiteral("\"Agente-Prodotto\""));
            // The archive is in use elsewhere and no update can be made: the output already
            // prepared is thrown away and the user is told that neither the printout nor the
            // update took place.
            if (lotto->occupato()) {
                d.scarta_dispositivo();
                ui::beep();
                ui::messageBox(QStringLiteral("La statistica non è stata stampata e le assegnazioni degli agenti non sono "
                                              "state aggiornate: ") +
                                   CausaRifiuto(db::DbError(db::err::Locked, QString()), store->PercorsoDbAgenti),
                               kTitolo, ui::Buttons::OK, ui::Icon::Exclamation);
                return;
            }
            // With an open Lotto a failure leaves the archive unchanged. Without one the updates
            // are written as the rows are examined, so after a failure the message has to say that
            // the earlier rows are already stored.
            registrato = lotto->aperto()
                             ? QStringLiteral("L'aggiornamento delle assegnazioni degli agenti non è stato registrato.")
                             : QStringLiteral("Le assegnazioni degli agenti esaminate prima dell'errore sono state "
                                              "aggiornate (l'archivio era in uso su un'altra postazione).");
        }
        // The heading is prepared first, then the movements are examined, and FineStampa closes
        // the printout. PMovMag, counted in the shared state, tells whether there was anything to
        // print: at 0 the user gets a message and FineStampa is skipped.
        Statistiche statistiche(stato_, sel, uscita, store);
        statistiche.PreparaIntestazione(LeggiAzienda(stato_.handle));
        statistiche.EsaminaMovMag();
        if (stato_.PMovMag == 0) {
            ui::beep();
            ui::messageBox(kNessunMovimento, kTitolo, ui::Buttons::OK, ui::Icon::Information);
        } else {
            statistiche.FineStampa();
        }
        if (lotto && lotto->aperto()) {
            // A printout that cannot be made whole ends the run here; the Lotto, left open, is
            // annulled as it unwinds.
            QString motivo;
            // Completion must come before Conferma, because once the store is confirmed a failed
            // printout could no longer take the update back with it. The error number depends on
            // the device: printer for option 0, input/output for the others.
            if (!d.completa_dispositivo(&motivo))
                throw ErroreEsecuzione(d.opzioneScelta() == 0 ? errore::ErroreStampante : errore::ErroreIO, motivo);
            PuntoDiArresto("completata");
            // If the store does not take the update, the printout is discarded too, so that no
            // paper or file shows assignments that were not recorded.
            if (!lotto->Conferma()) {
                d.scarta_dispositivo();
                return;
            }
        }
        d.chiudi_dispositivo();
    }, [&] { return registrato; });
    PulisciOrdinamento();
}

// Opens the assignments form as a modal window on top of this one. It is created anew at each
// click, so its own start-up runs every time.
void FrmVbStSt::CmdAgenti_Click()
{
    AsAgenti finestra(this);
    if (finestra.Form_Load()) {
        finestra.exec();
        return;
    }
    // The assignments form could not start: the program ends, as its messages said.
    close();
}

}  // namespace cellarix::velmstat
