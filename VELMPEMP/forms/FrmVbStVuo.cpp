/*
 * Builds and runs the window from which the user prints the empties statements, rebuilds or resets
 * the customers' positions, or creates opening balances. Form_Load must succeed before the form is
 * used: it starts the host libraries, opens the host files and then the empties database, and
 * undoes its work when a step fails. The click and lost-focus handlers keep the fields consistent
 * and hold the period as whole numbers in DataInizio and DataFine. CmdOK_Click checks the fields
 * again, copies them into a Selezioni and hands it to a Prospetti, or to Crea_Mov_Da_StoMag for
 * the opening balances, inside StampaProtetta. Runs that change positions work in a UnitaVuoti,
 * confirmed after the printout is complete. Form_Unload releases everything and can be called
 * twice.
 */
#include "VELMPEMP/forms/FrmVbStVuo.h"
#include "VELMPEMP/saldo/CreaSaldo.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/lookup/VBHelpF4.h"
#include "platform/host/movimenti/Movimenti.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "platform/win/PuntoDiArresto.h"
#include "platform/win/Windows.h"
#include "regparams/CantinaIni.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/ErroreSub.h"
#include "shared/forms/Fuoco.h"
#include "shared/forms/StampaProtetta.h"
#include "shared/helpers/CorsaNotata.h"
#include "shared/helpers/Date.h"
#include "shared/helpers/SceltaRiparazione.h"
#include "shared/host/Depositi.h"
#include "shared/host/UnitaEsclusiva.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/host/Librerie.h"
#include "shared/lookup/FormeLista.h"
#include "shared/lookup/Scelta.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/output/Frmlstamp.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"
#include "vuoti/DbVuoti.h"
#include "vuoti/Servizi.h"


#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace cellarix::velmpemp {

namespace {

namespace F = host::file;
using namespace Qt::StringLiterals;

// Pairs a host file with the message shown when it cannot be opened, so that Form_Load can open a
// list of them in one loop and still name the file that failed.
struct FileHost {
    int16_t numero;
    const char* messaggio;
};
// Opened before the deposits are loaded and the options read. TABAZI is here although Form_Load
// has already opened it once, because that earlier opening is closed again after reading the
// parameters.
constexpr FileHost kPrimiFile[] = {
    {F::ANAGRA, "Impossibile aprire il file ANAGRA di Vastro. Impossibile continuare."},
    {F::CLIFOR, "Impossibile aprire il file CLIFOR di Vastro. Impossibile continuare."},
    {F::TABAZI, "Impossibile aprire il file TABAZI di Vastro. Impossibile continuare."},
};
// Opened after the options and the database path have proved usable, so a wrong setting is
// reported without opening these.
constexpr FileHost kAltriFile[] = {
    {F::TABCOM, "Impossibile aprire il file TABCOM di Vastro. Impossibile continuare."},
    {F::ANGART, "Impossibile aprire il file ANGART DI Vastro. Impossibile continuare."},
    {F::MOVMAG, "Impossibile aprire il file MOVMAG di Vastro. Impossibile continuare."},
    {F::CONART, "Impossibile aprire il file CONART di Vastro. Impossibile continuare."},
    {F::CONBAK, "Impossibile aprire il file CONBAK di Vastro. Impossibile continuare."},
    {F::STOMAG, "Impossibile aprire il file stomag di Vastro. Impossibile continuare."},
    {F::ANGBAK, "Impossibile aprire il file ANGBAK di Vastro. Impossibile continuare."},
    {F::UPREZZI, "Impossibile aprire il file UPREZZI di Vastro. Impossibile continuare."},
};
// The union of kPrimiFile and kAltriFile, eleven files in all. A file added to either list must be
// added here too, or ChiudiFilesVastro will leave it open.
constexpr int16_t kFileChiusi[] = {F::ANAGRA, F::TABAZI, F::ANGART, F::MOVMAG, F::STOMAG, F::TABCOM,
                                   F::CONART, F::CONBAK, F::ANGBAK, F::UPREZZI, F::CLIFOR};

// These sentences are shared by the confirmation questions of CmdOK_Click. The question for the
// opening balances carries its own wording of the first two, so a change here does not reach it.
const QString kDisposizione = u"Per il corretto funzionamento di questa operazione è necessario che gli archivi"_s;
const QString kNessunAltro = u"non siano utilizzati da nessun altro utente."_s;
const QString kCopie = u"Prima di procedere si consiglia di eseguire le copie degli archivi."_s;

// What a run that writes the positions notes of itself (CorsaNotata.h).
const QString kRicostruzione = u"ricostruzione"_s;
// DiCorseInterrotte compares the stored note with these words to choose its message. If one is
// reworded, a note left under the old word falls through to the message about the customer list.
const QString kAzzeramento = u"azzeramento"_s;
const QString kLista = u"lista"_s;

// Numeric value of a field's text, with a number too large for the conversion counted as 0.
// Callers therefore treat an overflowing code like one that is not a number, instead of having an
// exception leave an event handler.
double val(const QString& t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

// A run whose empties database fails: its error box gives the cause in words, naming the file, in
// place of the engine's own text.
std::function<void()> causaInParole(const QString& percorso, std::function<void()> corpo)
{
    // The path is copied into the closure, so the message can still name the file if db_ has been
    // released by the time the error is reported.
    return [percorso, corpo = std::move(corpo)] {
        try {
            corpo();
        } catch (const db::DbError& e) {
            // The engine's error number is kept and the text alone is replaced. Exceptions of
            // other types pass through unchanged.
            throw ErroreEsecuzione(e.number(), ConMaiuscola(db::failureCause(e, percorso)) + u'.');
        }
    };
}

void info(const QString& testo)
{
    ui::messageBox(testo, kCaption, ui::Buttons::OK, ui::Icon::Information);
}

// Used for files that fail to open while the form loads; the text goes through
// MessaggioAperturaFallita before it is shown.
void errore(const QString& testo)
{
    ui::messageBox(MessaggioAperturaFallita(testo), u"ERRORE"_s, ui::Buttons::OK, ui::Icon::None);
}

QString oggi()
{
    return QDate::currentDate().toString(u"dd/MM/yyyy"_s);
}

}  // namespace

// Creates the widgets and nothing more. The window handle, the libraries, the files and the
// database are obtained in Form_Load, whose result tells the caller whether the form can be used.
FrmVbStVuo::FrmVbStVuo(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"FrmVbStVuo"_s);
    setWindowTitle(kCaption);
    costruisci();
}

// The window may have been closed already, in which case closeEvent has run Form_Unload. The
// second call finds libreriePartite_ false and both pointers null, and does nothing.
FrmVbStVuo::~FrmVbStVuo()
{
    Form_Unload();
}

// Lays out the window and connects its handlers. The handlers are connected last, once the widgets
// they touch exist.
void FrmVbStVuo::costruisci()
{
    auto* menu = menuHelp(this, "Help");
    auto* colonna = new QVBoxLayout(this);
    colonna->setMenuBar(menu);

    auto* selezioni = new QGroupBox(this);
    auto* g = new QGridLayout(selezioni);
    const auto etichetta = [&](const QString& testo, int r, int c) { g->addWidget(new QLabel(testo, selezioni), r, c); };

    etichetta(u"Deposito"_s, 0, 0);
    ComboDepositi = new QComboBox(selezioni);
    ComboDepositi->setObjectName(u"ComboDepositi"_s);
    g->addWidget(ComboDepositi, 0, 1, 1, 3);

    const auto data = [&](const char* nome, const QString& suggerimento) {
        auto* d = new CampoData(selezioni);
        d->setObjectName(QString::fromLatin1(nome));
        d->setToolTip(suggerimento);
        d->setFixedWidth(100);
        return d;
    };
    etichetta(u"Data Iniziale"_s, 1, 0);
    TData = data("TData", QString());
    g->addWidget(TData, 1, 1);
    etichetta(u"Data Finale"_s, 1, 2);
    TDataF = data("TDataF", QString());
    g->addWidget(TDataF, 1, 3);

    etichetta(u"Codice vuoto"_s, 2, 0);
    codice_vuoto = campoTesto(selezioni, "codice_vuoto", 13, 130);
    codice_vuoto->setToolTip(u"Se impostato, limita l'elaborazione al vuoto selezionato"_s);
    g->addWidget(codice_vuoto, 2, 1);
    descr_codice_vuoto = descrizione(selezioni, "descr_codice_vuoto", 420);
    g->addWidget(descr_codice_vuoto, 2, 2, 1, 3);

    etichetta(u"Da Cliente"_s, 3, 0);
    TClIn = campoTesto(selezioni, "TClIn", 0, 130);
    g->addWidget(TClIn, 3, 1);
    Da_ragione_sociale = descrizione(selezioni, "Da_ragione_sociale", 420);
    g->addWidget(Da_ragione_sociale, 3, 2, 1, 3);
    etichetta(u"A Cliente"_s, 4, 0);
    TClFi = campoTesto(selezioni, "TClFi", 0, 130);
    g->addWidget(TClFi, 4, 1);
    A_ragione_sociale = descrizione(selezioni, "A_ragione_sociale", 420);
    g->addWidget(A_ragione_sociale, 4, 2, 1, 3);
    colonna->addWidget(selezioni);

    auto* riga = new QHBoxLayout;
    auto* tipo = new QGroupBox(u"Tipo Elaborazione"_s, this);
    auto* colonnaTipo = new QVBoxLayout(tipo);
    tstampa = new QButtonGroup(this);
    tstampa->setObjectName(u"tstampa"_s);
    // The order must follow the Elaborazione values. The index becomes the button's id, and
    // CmdOK_Click passes that id on as the processing to run: entry 4, for example, is
    // Ricostruzione.
    const std::pair<QString, QString> voci[] = {
        {u"Stampa Movimenti Vuoti"_s, u"Stampa il dettaglio dei movimenti dei vuoti dei clienti"_s},
        {u"Stampa Situazione Vuoti"_s, u"Stampa la situazione vuoti dei clienti"_s},
        {u"Stampa Saldo Cont.Vuoti"_s, u"Stampa il saldo contabile complessivo dei clienti selezionati"_s},
        {u"Stampa Situazione Premi"_s, u"stampa la situazione dei premi maturati dai clienti"_s},
        {u"Ricostruzione Saldo Vuoti"_s,
         u"ricostruisce il saldo dei clienti dalla lettura dei movimenti di magazzino in linea"_s},
        {u"Azzera Progressivi Vuoti"_s, u"Azzera i progressivi dall'Archivio Vuoti Clienti"_s},
        {u"Crea Saldo Vuoti"_s, u"Crea Il saldo Iniziale dei vuoti dalla lettura dello storico movimenti"_s},
    };
    for (int i = 0; i < 7; ++i) {
        auto* b = new QRadioButton(voci[i].first, tipo);
        b->setObjectName(u"tstampa_%1"_s.arg(i));
        b->setToolTip(voci[i].second);
        tstampa->addButton(b, i);
        colonnaTipo->addWidget(b);
    }
    riga->addWidget(tipo);

    auto* destra = new QVBoxLayout;
    auto* direzione = new QGroupBox(u"Direzione Stampa"_s, this);
    auto* rigaDirezione = new QHBoxLayout(direzione);
    dstampa = new QButtonGroup(this);
    dstampa->setObjectName(u"dstampa"_s);
    // The order matters here as well. CmdOK_Click adds 1 to the id to get the device type, so
    // Stampante gives 1, Video 2 and File 3, and dstampa_Click takes id 0 to be the printer.
    const QString dispositivi[] = {u"Stampante"_s, u"Video"_s, u"File"_s};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(dispositivi[i], direzione);
        b->setObjectName(u"dstampa_%1"_s.arg(i));
        dstampa->addButton(b, i);
        rigaDirezione->addWidget(b);
    }
    destra->addWidget(direzione);

    auto* altre = new QGroupBox(u"Altre Selezioni"_s, this);
    auto* colonnaAltre = new QVBoxLayout(altre);
    const auto spunta = [&](const char* nome, const QString& testo, const QString& suggerimento) {
        auto* c = new QCheckBox(testo, altre);
        c->setObjectName(QString::fromLatin1(nome));
        c->setToolTip(suggerimento);
        colonnaAltre->addWidget(c);
        return c;
    };
    SaltoXCliente = spunta("SaltoXCliente", u"Salto Pag. al cambio Cliente"_s, u"Esegue il salto pagina al cambio del cliente"_s);
    SoloSaldoNoZero = spunta("SoloSaldoNoZero", u"Solo Clienti con Saldo <>da 0"_s,
                             u"Stampa solo i clienti con un saldo diverso da zero"_s);
    Aggiorna_Lista = spunta("Aggiorna_Lista", u"Aggiorna Lista Clienti"_s,
                            u"Crea per i clienti la struttura per la gestione dei vuoti"_s);
    destra->addWidget(altre);

    auto* apertura = new QHBoxLayout;
    Dt_Label = new QLabel(u"Data Apertura"_s, this);
    Dt_Label->setObjectName(u"Dt_Label"_s);
    Dt_Apertura = new CampoData(this);
    Dt_Apertura->setObjectName(u"Dt_Apertura"_s);
    Dt_Apertura->setToolTip(u"data di apertura del Saldo Vuoti"_s);
    Dt_Apertura->setFixedWidth(100);
    apertura->addWidget(Dt_Label);
    apertura->addWidget(Dt_Apertura);
    apertura->addStretch();
    destra->addLayout(apertura);
    destra->addWidget(corniceStampante(this, "Scegli", Scegli, Nome_Stampante));
    riga->addLayout(destra);
    colonna->addLayout(riga);

    auto* bottoni = new QHBoxLayout;
    CmdOK = new QPushButton(u"&Ok"_s, this);
    CmdOK->setObjectName(u"CmdOK"_s);
    CmdExit = new QPushButton(u"&Fine Lav."_s, this);
    CmdExit->setObjectName(u"CmdExit"_s);
    bottoni->addStretch();
    bottoni->addWidget(CmdOK);
    bottoni->addWidget(CmdExit);
    colonna->addLayout(bottoni);

    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(u"pannello"_s);
    colonna->addWidget(pannello);

    // Conventions and handlers.
    const auto conv = [this](QWidget* campo, std::function<void()> entrata, std::function<void()> uscita,
                             std::function<void()> f4 = {}, const QString& suggerimento = QString()) {
        // Handlers left empty stay empty in the Campo, so a field without a list simply has no f4.
        // The functions are moved because conv received them by value.
        Campo c;
        c.suggerimento = suggerimento;
        c.entrata = std::move(entrata);
        c.uscita = std::move(uscita);
        c.f4 = std::move(f4);
        installaCampo(campo, pannello, c);
    };
    conv(TData, [this] { TData->selectAll(); }, [this] { TData_LostFocus(); });
    conv(TDataF, [this] { TDataF->selectAll(); }, [this] { TDataF_LostFocus(); });
    conv(Dt_Apertura, [this] { Dt_Apertura->selectAll(); }, [this] { Dt_Apertura_LostFocus(); });
    conv(codice_vuoto, {}, [this] { codice_vuoto_LostFocus(); }, [this] { codice_vuoto_F4(); },
         u"Limita la stampa al vuoto selezionato (F4 = lista)"_s);
    // Both customer fields share their handlers. The number says which end of the range is meant:
    // 1 is the first customer, 2 the last.
    conv(TClIn, {}, [this] { cliente_LostFocus(1); }, [this] { cliente_F4(1); });
    conv(TClFi, {}, [this] { cliente_LostFocus(2); }, [this] { cliente_F4(2); });

    // idClicked answers a click and not setChecked. Code that selects a button itself must
    // therefore call the matching handler too, as Form_Load and Aggiorna_Lista_Click do.
    connect(tstampa, &QButtonGroup::idClicked, this, [this](int i) { tstampa_Click(i); });
    connect(dstampa, &QButtonGroup::idClicked, this, [this](int i) { dstampa_Click(i); });
    connect(Aggiorna_Lista, &QCheckBox::clicked, this, [this] { Aggiorna_Lista_Click(); });
    connect(SaltoXCliente, &QCheckBox::clicked, this, [this] { pannello->setCaption(QString()); });
    connect(SoloSaldoNoZero, &QCheckBox::clicked, this, [this] { pannello->setCaption(QString()); });
    connect(Scegli, &QPushButton::clicked, this, [this] { scegli_Click(Nome_Stampante, this, dispositivo()); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    // Goes through closeEvent, so the button and the window's own close control release the files
    // and the database in the same way.
    connect(CmdExit, &QPushButton::clicked, this, [this] { close(); });
}

// --- start-up and stop -------------------------------------------------------------------------------

QString FrmVbStVuo::LeggiParInputFattura()
{
    // The character of the third kind entry that the statements look at is its second one.
    int16_t posizione = 2;
    return servizivuoti::LeggiParametriPVN(h_, posizione);
}

// Returns an empty text when the options were read, otherwise the reason they could not be. A
// setting that is merely absent is not an error: the working deposit stays empty, and a missing
// opening causal is reported by CmdOK_Click when the opening balances are asked for.
QString FrmVbStVuo::LeggiFileIni()
{
    DepositoLavoro.clear();
    QString illeggibile;
    const std::optional<OpzioniCantina> file = OpzioniCantina::Leggi(PercorsoCantinaIni(), illeggibile);
    if (!file)
        return illeggibile;
    if (file->Presente(u"DEPOSITODILAVOROORDIN"_s))
        DepositoLavoro = file->Valore(u"DEPOSITODILAVOROORDIN"_s, 3).toUpper();
    if (file->Presente(u"CAUS_X_SALDO_INIZIALE"_s))
        CausaleSaldoIniziale = file->Valore(u"CAUS_X_SALDO_INIZIALE"_s, 3).toUpper();
    return QString();
}

// Prepares the form and returns false, after telling the user why, when it cannot work. The order
// counts: libraries before files, TABAZI before the test that the empties management is active,
// and the database last. The failure exits release what was opened up to then.
bool FrmVbStVuo::Form_Load()
{
    adjustSize();
    CentraForm(this);
    // Taken first because the library and file calls below identify this program by the handle.
    h_ = hWnd(this);
    DirWindows();
    DispositivoUscita& uscita = dispositivo();
    uscita.collega(dstampa, this);
    uscita.varianti.chiudiA131 = true;

    tstampa->button(Situazione)->setChecked(true);
    // Called by hand because checking the button from code does not fire idClicked. Without it the
    // date fields and the options would not match the selected processing.
    tstampa_Click(Situazione);
    dstampa->button(0)->setChecked(true);
    Scegli->setEnabled(true);
    const QString inizioAnno = u"01/01/"_s + QString::number(QDate::currentDate().year());
    TData->setText(inizioAnno);
    TDataF->setText(oggi());
    // The dates are held as whole numbers so that a period can be checked with a plain comparison.
    // The lost-focus handlers and CmdOK_Click refresh them.
    DataFine = RovesciaData(TDataF->text()).toInt();
    DataInizio = RovesciaData(TData->text()).toInt();
    Dt_Apertura->setText(inizioAnno);

    InizializzaLibrerie(h_);
    // Set before the first file is opened, because ChiudiFilesVastro does nothing while this is
    // false and the early exits below rely on it.
    libreriePartite_ = true;
    // Opened just long enough to read the parameters, then closed, so that nothing stays open if
    // the empties management turns out to be off.
    host::AperturaFile(h_, F::TABAZI, 0);
    const QString parametri = LeggiParInputFattura();
    host::ChiusuraFile(h_, F::TABAZI);
    // The first character of the parameters switches the empties management on. Empty parameters
    // fail this test as well, so the form then refuses to start.
    if (parametri.left(1) != u"1"_s) {
        ui::messageBox(u"La Gestione Vuoti non è attiva, Impossibile eseguire il Programma"_s, u"Attenzione"_s,
                       ui::Buttons::OK, ui::Icon::Exclamation);
        ChiudiFilesVastro();
        return false;
    }
    // Here the result is checked, unlike at the first call: 0 means that the libraries did not
    // start.
    if (InizializzaLibrerie(h_) == 0) {
        ui::messageBox(MessaggioAperturaFallita(u"Impossibile inizializzare le librerie di Vastro. Impossibile continuare."_s),
                       u"ERRORE"_s, ui::Buttons::OK, ui::Icon::Critical);
        ChiudiFilesVastro();
        return false;
    }
    for (const FileHost& f : kPrimiFile) {
        // A negative result is a failure. ChiudiFilesVastro then goes through its full list,
        // including files this loop had not reached.
        if (host::AperturaFile(h_, f.numero, 2) < 0) {
            errore(QString::fromLatin1(f.messaggio));
            ChiudiFilesVastro();
            return false;
        }
    }
    CaricaDepositi(h_, *ComboDepositi);
    if (ComboDepositi->count() > 0)
        ComboDepositi->setCurrentIndex(0);
    // Neither the working deposit nor the opening balances' causal is taken for unset when the options
    // could not be read.
    if (const QString illeggibile = LeggiFileIni(); !illeggibile.isEmpty()) {
        ui::messageBox(illeggibile, kCaption, ui::Buttons::OK, ui::Icon::Information);
        ChiudiFilesVastro();
        return false;
    }
    // A working deposit beyond the list is not one of this company's: the first stays chosen.
    const int posizione = int(val(DepositoLavoro));
    // The deposit's number is used as a position in the list, which counts from 0: "003" gives 3
    // and selects the fourth entry. An empty or non-numeric deposit gives 0 and leaves the first
    // one chosen.
    if (posizione > 0 && posizione < ComboDepositi->count())
        ComboDepositi->setCurrentIndex(posizione);

    // The same text carries either the path or the description of a configuration error, and
    // isConfigError tells them apart. It must be tested before the text is used as a path.
    const QString percorso = PercorsoDbVuoti();
    if (isConfigError(percorso)) {
        ui::messageBox(percorso, kCaption, ui::Buttons::OK, ui::Icon::Information);
        ChiudiFilesVastro();
        return false;
    }
    for (const FileHost& f : kAltriFile) {
        if (host::AperturaFile(h_, f.numero, 2) < 0) {
            errore(QString::fromLatin1(f.messaggio));
            ChiudiFilesVastro();
            return false;
        }
    }
    // Set before the database is opened, because a failure there goes through ChiudiFilesVastro,
    // which sets it back to false.
    caricato_ = true;
    if (!ApriFilesVuoti(percorso))
        return false;
    // Needs the database just opened, where the interrupted runs left their notes, and the host
    // libraries for the second part.
    DiCorseInterrotte();
    AzzeraTotali();
    Nome_Stampante->setText(uscita.NomeStampante());
    return true;
}

// Runs killed after their printout could be whole and before they were stored: each told once.
void FrmVbStVuo::DiCorseInterrotte()
{
    // The rebuild and the reset have their own wording; a note with another word is reported as an
    // update of the customer list.
    for (const CorsaInterrotta& c : CorseInterrotte(*db_)) {
        const QString quando = c.inizio.toString(u"dd/MM/yyyy"_s) + u" alle "_s + c.inizio.toString(u"HH:mm"_s);
        if (c.cosa == kRicostruzione)
            info(u"La ricostruzione del saldo vuoti iniziata il "_s + quando +
                 u" è stata interrotta e non è stata registrata: la situazione vuoti dei clienti è rimasta com'era e "
                 u"l'eventuale stampa non vale. Ripetere la ricostruzione."_s);
        else if (c.cosa == kAzzeramento)
            info(u"L'azzeramento dei progressivi vuoti iniziato il "_s + quando +
                 u" è stato interrotto e non è stato registrato: i progressivi sono rimasti com'erano e l'eventuale "
                 u"stampa non vale. Ripetere l'azzeramento."_s);
        else
            info(u"L'aggiornamento della lista clienti iniziato il "_s + quando +
                 u" è stato interrotto e non è stato registrato: la situazione vuoti dei clienti è rimasta com'era e "
                 u"l'eventuale stampa non vale."_s);
    }
    // These come from the host side through the window handle, not from the notes in the empties
    // database, and arrive as finished sentences.
    for (const QString& testo : GenerazioniInterrotte(h_))
        info(testo);
}

// Opens the database and builds archivio_ on it. The archive is created inside the callback, so it
// may already exist when the opening fails; it is then dropped with the host files, leaving no
// archive without a database.
bool FrmVbStVuo::ApriFilesVuoti(const QString& percorso)
{
    db_ = servizivuoti::ApriDbVuotiAllAvvio(
        percorso, [&](db::Database& db) { archivio_ = std::make_unique<ArchivioVuoti>(db); }, nullptr, h_);
    if (!db_) {
        archivio_.reset();
        ChiudiFilesVastro();
        return false;
    }
    return true;
}

// Closes the host files and stops the libraries, once. It can be called from any exit of Form_Load
// and again from Form_Unload, because the flag makes later calls return at once.
void FrmVbStVuo::ChiudiFilesVastro()
{
    if (!libreriePartite_)
        return;
    libreriePartite_ = false;
    caricato_ = false;
    // Files first, then ExCloseF_RMov, and the libraries last, since the closing calls go through
    // them.
    for (int16_t f : kFileChiusi)
        host::ChiusuraFile(h_, f);
    host::ExCloseF_RMov(h_);
    TerminaLibrerie(h_);
}

// The archive works on the database, so it is released before the database is closed. After this
// db_ is null, and a run must not be started.
void FrmVbStVuo::Form_Unload()
{
    ChiudiFilesVastro();
    archivio_.reset();
    if (db_)
        db_->close();
    db_.reset();
}

void FrmVbStVuo::closeEvent(QCloseEvent* evento)
{
    Form_Unload();
    QWidget::closeEvent(evento);
}

void FrmVbStVuo::AzzeraTotali()
{
    pannello->setCaption(QString());
}

// --- selections ------------------------------------------------------------------------------------

void FrmVbStVuo::tstampa_Click(int indice)
{
    pannello->setCaption(QString());
    Dt_Label->hide();
    Dt_Apertura->hide();
    // Enabling the dates is more than appearance: CmdOK_Click asks TData->isEnabled() to decide
    // whether the period must be checked. A new processing that reads movements by date must be
    // added here.
    const bool date = indice == Movimenti || indice == Ricostruzione || indice == CreaSaldo;
    TData->setEnabled(date);
    TDataF->setEnabled(date);
    // The balance and premium statements take no single empty, so a code left from an earlier
    // choice is cleared rather than passed on unseen in a disabled field.
    if (indice == SaldoContabile || indice == SituazionePremi) {
        codice_vuoto->clear();
        descr_codice_vuoto->clear();
        codice_vuoto->setEnabled(false);
    } else if (indice == CreaSaldo) {
        Dt_Label->show();
        Dt_Apertura->show();
    } else {
        codice_vuoto->setEnabled(true);
    }
    // The ticks are removed before the applicable boxes are enabled again, so an option chosen for
    // one processing does not carry over to the next. A disabled box is thus also an unticked one,
    // and CmdOK_Click can read isChecked() without asking which processing is selected.
    for (QCheckBox* c : {Aggiorna_Lista, SoloSaldoNoZero, SaltoXCliente}) {
        c->setChecked(false);
        c->setEnabled(false);
    }
    if (indice == Movimenti) {
        SoloSaldoNoZero->setEnabled(true);
        SaltoXCliente->setEnabled(true);
    } else if (indice == Situazione) {
        Aggiorna_Lista->setEnabled(true);
        SoloSaldoNoZero->setEnabled(true);
    }
    // Unchecking "Aggiorna Lista Clienti" gives the other options back.
    for (int i = 0; i <= AzzeraProgressivi; ++i)
        tstampa->button(i)->setEnabled(true);
    dstampa->button(1)->setEnabled(true);
}

void FrmVbStVuo::dstampa_Click(int indice)
{
    pannello->setCaption(QString());
    // The printer choice has a meaning for button 0 alone, the printer.
    Scegli->setEnabled(indice == 0);
}

void FrmVbStVuo::Aggiorna_Lista_Click()
{
    pannello->setCaption(QString());
    // Updating the customer list goes with the position statement, so ticking the box selects that
    // statement, disables the other entries of the loop and moves the output to video. "Crea Saldo
    // Vuoti" is not in the loop: clicking it runs tstampa_Click, which removes the tick and
    // enables the others again.
    const bool spuntato = Aggiorna_Lista->isChecked();
    for (int i : {Movimenti, SaldoContabile, SituazionePremi, Ricostruzione, AzzeraProgressivi})
        tstampa->button(i)->setEnabled(!spuntato);
    if (spuntato) {
        tstampa->button(Situazione)->setChecked(true);
        dstampa->button(1)->setChecked(true);
        // Checking the button from code does not fire idClicked, so the handler is called to
        // disable the printer choice.
        dstampa_Click(1);
    } else {
        tstampa->button(Situazione)->setEnabled(true);
    }
    dstampa->button(1)->setEnabled(true);
}

void FrmVbStVuo::codice_vuoto_F4()
{
    // Opening the list or a message takes the focus from the field and can run
    // codice_vuoto_LostFocus. The flag stops it from rejecting a code that is still half typed.
    RicercaVuotoInCorso = true;
    int n = 0;
    {
        QByteArray img = rec::Record(rec::RecAngart::type).image();
        host::LetturaFirstRec32(h_, F::ANGART, 1, img, QString(), 0, 0);
        // The scan stops at the first non-zero code, whether that is the end of the file or a read
        // error. The count serves to avoid opening an empty list.
        while (host::SpGetErcode() == 0) {
            const rec::Record r(rec::RecAngart::type, img);
            if (r.get(rec::RecAngart::GruppoMerc) == u"TV"_s && r.get(rec::RecAngart::SottogruppoMerc) == u"VUO"_s)
                ++n;
            host::LetturaNextRec32(h_, F::ANGART, img, 1, QString(), 0, 0);
        }
    }
    if (n == 0) {
        ui::messageBox(u"Nessun vuoto."_s, u"Lista vuoti"_s, ui::Buttons::OK, ui::Icon::Exclamation);
        RicercaVuotoInCorso = false;
        return;
    }
    {
        // The inner block ends this object, and the list, while RicercaVuotoInCorso is still true,
        // so focus changes they cause on the way out are covered by the flag too.
        FuocoDaRiprendere fuoco;
        vuoti lista(this);
        lista.exec();
    }
    RicercaVuotoInCorso = false;
    // An empty choice means the list was left without picking a line, and the field then keeps
    // what was typed.
    const QString scelta = Scelta(1);
    if (!scelta.isEmpty()) {
        // The chosen line has fixed columns: the code in the first 13 characters, then three that
        // are skipped, then 30 of description starting at position 16.
        codice_vuoto->setText(scelta.left(13).trimmed());
        descr_codice_vuoto->setText(scelta.mid(16, 30).trimmed());
        InviaTab();
    }
}

void FrmVbStVuo::codice_vuoto_LostFocus()
{
    pannello->setCaption(QString());
    const QString codice = codice_vuoto->text().trimmed();
    if (codice.isEmpty()) {
        descr_codice_vuoto->clear();
        return;
    }
    // Tested after the empty case, so clearing the field removes the description even while a
    // search is open.
    if (RicercaVuotoInCorso)
        return;
    rec::Record r(rec::RecAngart::type);
    // The code is put into the record as the search key, and the read then fills the same record,
    // which is why the group and subgroup can be tested on r straight afterwards.
    r.set(rec::RecAngart::CodArt, codice);
    host::LetturaEqRec32(h_, F::ANGART, 1, r.image(), 0);
    if (host::SpGetErcode() == 0 && r.get(rec::RecAngart::GruppoMerc) == u"TV"_s &&
        r.get(rec::RecAngart::SottogruppoMerc) == u"VUO"_s) {
        descr_codice_vuoto->setText(r.get(rec::RecAngart::DescrArt) + u' ' + r.get(rec::RecAngart::DescrArt2));
        return;
    }
    // Reached both when the article does not exist and when it exists but is not an empty. The
    // field is cleared so that a rejected code cannot reach a run.
    ui::messageBox(u"Codice vuoto inesistente."_s, u"Vuoti"_s, ui::Buttons::OK, ui::Icon::Exclamation);
    codice_vuoto->clear();
    descr_codice_vuoto->clear();
}

// Opens the customer search for one of the two fields and returns 1 when a customer was chosen. In
// that case codice and nome are replaced; otherwise nome is untouched and codice holds the typed
// text, tidied up.
int16_t FrmVbStVuo::CercaConF4(QString& codice, int campo, QString& nome)
{
    int16_t modo = host::RicercaPerTesto;
    // A number searches by code and is padded to six digits, so "12" becomes "000012". Other text,
    // or a zero, searches by text.
    if (val(codice) != 0) {
        codice = QStringLiteral("%1").arg(qint64(val(codice)), 6, 10, QLatin1Char('0'));
        modo = host::RicercaPerCodice;
    } else {
        codice = codice.trimmed();
    }
    QLineEdit* campoCliente = campo == 1 ? TClIn : TClFi;
    campoCliente->setText(codice);
    QByteArray buffer(host::LunghezzaRigaRicerca, ' ');
    int16_t esito = 0;
    {
        FuocoDaRiprendere fuoco;
        esito = host::VBHelpF4(this, campoCliente, 0, modo, 6, buffer);
    }
    if (esito == 1) {
        // The buffer holds one line in the Windows code page, with the code in the first six
        // characters and the name from position 9. It is decoded before being cut, so the
        // positions count characters.
        const QString riga = cp1252::decode(buffer);
        codice = riga.left(6);
        nome = riga.mid(9);
        InviaTab();
    }
    return esito;
}

void FrmVbStVuo::cliente_F4(int campo)
{
    QLineEdit* c = campo == 1 ? TClIn : TClFi;
    QLabel* etichetta = campo == 1 ? Da_ragione_sociale : A_ragione_sociale;
    QString codice = c->text();
    QString nome;
    // The result is not needed here. When nothing is chosen nome stays empty, which clears the
    // label, and the field shows the code as CercaConF4 tidied it.
    CercaConF4(codice, campo, nome);
    c->setText(codice);
    etichetta->setText(nome.trimmed());
}

void FrmVbStVuo::cliente_LostFocus(int campo)
{
    QLineEdit* c = campo == 1 ? TClIn : TClFi;
    QLabel* etichetta = campo == 1 ? Da_ragione_sociale : A_ragione_sociale;
    // A field left blank takes its end of the whole range. The "1" is padded below to "000001".
    if (c->text().trimmed().isEmpty())
        c->setText(campo == 1 ? u"1"_s : u"999999"_s);
    // Text that is not a number opens the search at once. If no customer is picked the focus goes
    // back to the field, so a name does not remain where a code is expected.
    if (val(c->text()) == 0) {
        QString codice = c->text();
        QString nome;
        if (CercaConF4(codice, campo, nome) != 1) {
            rimettiFuoco(c);
            return;
        }
        c->setText(codice);
    }
    if (val(c->text()) > 0) {
        // Pads the code to the six digits used by the search, for example "45" to "000045", then
        // reads the customer by that code (modo 0). The text returned also holds the address, so
        // the label takes the first 40 characters.
        c->setText(QStringLiteral("%1").arg(qint64(val(c->text())), 6, 10, QLatin1Char('0')));
        int16_t modo = 0;
        etichetta->setText(LeggiCliFor(h_, RecAnagra_, modo, c->text()).left(40).trimmed());
    }
}

void FrmVbStVuo::TData_LostFocus()
{
    // A blank date becomes the first of January of the current year. The displayed text is
    // compared because an empty field still shows its mask.
    if (TData->displayText() == TData->vuoto())
        TData->setText(u"01/01/"_s + QString::number(QDate::currentDate().year()));
    // When the date cannot be completed DataInizio keeps its previous value; CmdOK_Click reads the
    // field again before a run.
    if (CompletaData(*TData))
        DataInizio = RovesciaData(TData->text()).toInt();
}

void FrmVbStVuo::TDataF_LostFocus()
{
    if (TDataF->displayText() == TDataF->vuoto())
        TDataF->setText(oggi());
    if (!CompletaData(*TDataF))
        return;
    DataFine = RovesciaData(TDataF->text()).toInt();
    // Equal dates are accepted, which gives a period of one day. The focus goes to the first date,
    // not to the one just left.
    if (DataFine < DataInizio) {
        ui::beep();
        info(u"La Data Finale deve essere superiore alla data Iniziale"_s);
        rimettiFuoco(TData);
    }
}

void FrmVbStVuo::Dt_Apertura_LostFocus()
{
    if (Dt_Apertura->displayText() == Dt_Apertura->vuoto())
        Dt_Apertura->setText(oggi());
    CompletaData(*Dt_Apertura);
}

// --- OK --------------------------------------------------------------------------------------------

bool FrmVbStVuo::conferma(const QString& testo, const QString& titolo)
{
    ui::beep();
    return ui::messageBox(testo, titolo, ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::Yes;
}

void FrmVbStVuo::CmdOK_Click()
{
    // The button ids are the Elaborazione values, so the checked id can be compared with them
    // directly.
    const int opzione = tstampa->checkedId();
    // The dates the run will use are checked as they stand now, whatever left the fields.
    if (TData->isEnabled()) {
        QDate inizio, fine;
        if (!ControllaCampoData(*TData, kCaption, &inizio) || !ControllaCampoData(*TDataF, kCaption, &fine))
            return;
        // A field that passes the check without giving a valid date counts as 0, which the period
        // test further down refuses. The dates held from an earlier entry are thus not used by
        // mistake.
        DataInizio = inizio.isValid() ? RovesciaData(TData->text()).toInt() : 0;
        DataFine = fine.isValid() ? RovesciaData(TDataF->text()).toInt() : 0;
    }
    if (opzione == CreaSaldo) {
        QDate apertura;
        if (!ControllaCampoData(*Dt_Apertura, kCaption, &apertura))
            return;
        // ControllaCampoData can succeed without a valid date, as for the period, but the opening
        // movements need one, so this case is refused here.
        if (!apertura.isValid()) {
            ui::beep();
            info(u"Data non valida: "_s + Dt_Apertura->displayText());
            rimettiFuoco(Dt_Apertura);
            return;
        }
    }

    if (Aggiorna_Lista->isChecked() &&
        !conferma(u"Questa operazione inizializza la situazione vuoti dei clienti non ancora movimentati.\r\n"_s +
                      kDisposizione + u"\r\n"_s + kNessunAltro + u"\r\nVuoi Continuare ?"_s,
                  u"Aggiornamento Lista Vuoti sui Clienti"_s))
        return;
    // An empty code means the whole archive, and the questions below say which of the two the user
    // is about to change.
    const QString vuoto = codice_vuoto->text();
    if (opzione == Ricostruzione) {
        const QString quale = vuoto.isEmpty() ? u"dell'archivio Vuoti"_s : u"del Vuoto <"_s + vuoto + u'>';
        if (!conferma(u"Questa operazione ricostruisce la colonna <SALDO ATTUALE> "_s + quale + u" dalla lettura dei\r\n"_s +
                          u"Movimenti di Magazzino selezionati (da data a data). Segue inoltre la stampa sintetica dei dati aggiornati.\r\n"_s +
                          kCopie + u"\r\n"_s + kDisposizione + u"\r\n"_s + kNessunAltro + u"\r\nVuoi Continuare ?"_s,
                      u"Ricostruzione Saldo Vuoti sui Clienti"_s))
            return;
    } else if (opzione == AzzeraProgressivi) {
        const QString quale = vuoto.isEmpty() ? u"dell'archivio Vuoti."_s : u"del Vuoto <"_s + vuoto + u">."_s;
        if (!conferma(u"Questa operazione Azzera per i clienti selezioanti i progressivi "_s + quale + u"\r\n"_s + kCopie +
                          u"\r\n"_s + kDisposizione + u"\r\n"_s + kNessunAltro + u"\r\nVuoi Continuare ?"_s,
                      u"Azzeramento Situazione Vuoti Sui Clienti"_s))
            return;
    } else if (opzione == CreaSaldo) {
        // Without this causal the opening movements could not be posted, so the run is refused
        // before the user is asked to confirm.
        if (CausaleSaldoIniziale.isEmpty()) {
            ui::beep();
            info(u"Per Eseguire l'operazione è necessario indicate in Cantina.ini la causale da utilizzare per "
                 u"l'apertura sotto il parametro <Caus_x_Saldo_Iniziale>"_s);
            tstampa->button(Ricostruzione)->setFocus();
            return;
        }
        if (!conferma(u"Questa operazione genera i saldi dei vuoti dei clienti selezionati\r\n"
                      u"dalla lettura dello Storico di Magazzino per il periodo selezionato.\r\n"_s +
                          kCopie + u"\r\nPer il corretto  funzionamento di  questa operazione  è necessario\r\n"
                                   u"che gli archivi non siano utilizzati da nessun altro utente.\r\nVuoi Continuare ?"_s,
                      u"Generazione Saldo Vuoti Clienti"_s))
            return;
    }

    // The period matters to the runs that read movements; the others keep whatever dates were last set.
    if (TData->isEnabled()) {
        // Catches the zeros set above for dates that were not valid.
        if (DataInizio == 0 || DataFine == 0) {
            ui::beep();
            info(u"Il Periodo di Stampa e' obbligatorio"_s);
            rimettiFuoco(TData);
            return;
        }
        if (DataInizio > DataFine) {
            ui::beep();
            info(u"Il Periodo di Stampa richiesto e' incoerente"_s);
            rimettiFuoco(TData);
            return;
        }
    }
    // Both ends at zero mean that no range was given, and the whole one is filled in. If one end
    // alone is zero it is left as it is.
    if (val(TClFi->text()) + val(TClIn->text()) == 0) {
        TClFi->setText(u"999999"_s);
        TClIn->setText(u"000001"_s);
    }
    // Compared as numbers, not as text, so that "9" comes before "10" even when the codes have not
    // been padded.
    if (val(TClFi->text()) < val(TClIn->text())) {
        ui::beep();
        info(u"Il Cliente Finale deve essere superiore al cliente Iniziale"_s);
        rimettiFuoco(TClIn);
        return;
    }

    // What a run writes to the positions is stored with its printout whole, or not at all.
    const bool scrive = opzione == Ricostruzione || opzione == AzzeraProgressivi ||
                        (opzione != CreaSaldo && Aggiorna_Lista->isChecked());
    // The last text also falls to runs that write nothing, but it is shown only where scrive is
    // true.
    const QString nonRegistrato = opzione == AzzeraProgressivi ? u"L'azzeramento dei progressivi vuoti non è stato registrato."_s
                                  : opzione == Ricostruzione  ? u"La ricostruzione del saldo vuoti non è stata registrata."_s
                                                              : u"L'aggiornamento della lista clienti non è stato registrato."_s;
    // A repair another program made since this one started: its lost records would be taken for zero.
    if (scrive && !RegistrazioneConsentita(db_->path(), nonRegistrato.chopped(1)))
        return;

    DispositivoUscita& d = dispositivo();
    d.NomeFileDefault = u"StVuo.txt"_s;
    d.TipoDispositivo = int16_t(dstampa->checkedId() + 1);
    // A true result ends the click here, before a unit is opened or a record read.
    if (d.init_dispositivo({u"Salva su file"_s, QString(), QString(), u"txt"_s, QString()}))
        return;
    // Declared outside the body because the closing message, a separate function, reads it
    // afterwards. If the body throws before the assignment it stays 0.
    int16_t postati = 0;  // the opening movements "Crea Saldo Vuoti" posted
    StampaProtetta(d, u"CmdOK_Click"_s, causaInParole(db_->path(), [&] {
        ui::Hourglass clessidra;
        // The fields are copied once, so the run works on the values checked above.
        Selezioni sel;
        sel.tstampa = int16_t(opzione);
        sel.Deposito = ComboDepositi->currentText();
        sel.CodiceDeposito = sel.Deposito.left(3);
        sel.TData = TData->displayText();
        sel.TDataF = TDataF->displayText();
        sel.DataInizio = DataInizio;
        sel.DataFine = DataFine;
        sel.codice_vuoto = codice_vuoto->text();
        sel.TClIn = TClIn->text();
        sel.TClFi = TClFi->text();
        sel.SaltoXCliente = SaltoXCliente->isChecked();
        sel.SoloSaldoNoZero = SoloSaldoNoZero->isChecked();
        sel.Aggiorna_Lista = Aggiorna_Lista->isChecked();
        // Prospetti keeps references to sel and to the archive instead of copies. Both must
        // outlive run, which is why sel is declared first in the same block.
        Prospetti run(h_, *archivio_, sel);
        if (opzione == CreaSaldo) {
            RichiestaSaldo richiesta;
            richiesta.hWnd = h_;
            richiesta.titolo = kCaption;
            richiesta.dtApertura = Dt_Apertura->displayText();
            richiesta.causaleSaldoIniziale = CausaleSaldoIniziale;
            richiesta.codiceDeposito = sel.CodiceDeposito;
            richiesta.dataInizio = DataInizio;
            richiesta.dataFine = DataFine;
            richiesta.clienteDa = TClIn->text();
            richiesta.clienteA = TClFi->text();
            // For the opening balances run is used for this function alone, to classify the
            // warehouse causals. It is captured by reference, so richiesta must not be kept beyond
            // this block.
            richiesta.tipoCausale = [&run](const QString& causale) { return run.TipoCausaleVuoti(causale); };
            richiesta.pannello = [this](const QString& t) { pannello->setCaption(t); };
            // The movements are posted with the printout whole, or not at all.
            richiesta.completaStampa = [&d] {
                // Option 0 is the printer, so the failure is reported as a printer error; for
                // video and file it becomes an I/O error. Throwing stops the posting, which
                // depends on a whole printout.
                QString motivo;
                if (!d.completa_dispositivo(&motivo))
                    throw ErroreEsecuzione(d.opzioneScelta() == 0 ? errore::ErroreStampante : errore::ErroreIO,
                                           motivo);
            };
            postati = Crea_Mov_Da_StoMag(richiesta);
            d.chiudi_dispositivo();
            return;
        }
        // Connects the page to the chosen device and sets its geometry. This must come before
        // EsaminaMovMag, which writes its lines through the page.
        run.pagina.uscita = registri::UscitaDispositivo(d);
        registri::ImpostaGeometria(run.pagina, d);
        run.pannello = [this](const QString& t) { pannello->setCaption(t); };
        // Stays empty for runs that only print. It is declared after run, so it is destroyed
        // before it when an exception leaves the block.
        std::optional<UnitaVuoti> unita;
        try {
            if (scrive)
                unita.emplace(*archivio_, opzione == AzzeraProgressivi ? kAzzeramento
                                          : opzione == Ricostruzione  ? kRicostruzione
                                                                      : kLista);
        } catch (const db::DbError& e) {
            // A lock held by another program is handled here as a refusal. Other database errors
            // go on to causaInParole, which puts the cause into words.
            if (e.number() != db::err::Locked)
                throw;
            // Held by another program past the wait: nothing was printed or stored, and it is no fault.
            d.scarta_dispositivo();
            ui::beep();
            ui::messageBox(nonRegistrato + u' ' + ConMaiuscola(CausaRifiuto(e, db_->path())), kCaption, ui::Buttons::OK,
                           ui::Icon::Exclamation);
            return;
        }
        try {
            // The table of empties' codes is filled before the scan that looks them up.
            run.InitVuoti();
            run.EsaminaMovMag();
        } catch (const CampiMancanti&) {
            // The program ends here: it closes the store, so the run's unit goes first.
            if (unita)
                unita->Annulla();
            d.chiudi_dispositivo();
            close();
            return;
        }
        // The reset has neither the closing line nor the message that nothing was found. For the
        // others, a count of zero leaves the page without an ending, and the user is told.
        if (opzione != AzzeraProgressivi) {
            if (run.NumElaborati == 0) {
                ui::beep();
                info(kNessunMovimento);
            } else {
                run.FineStampa();
            }
        }
        // The printout is completed first and the positions are confirmed after it. In the
        // opposite order, a printer failure would leave changed positions without the statement
        // that documents them.
        if (unita) {
            // A printout that cannot be made whole ends the run here, and the unit, left open, is
            // annulled as it unwinds.
            QString motivo;
            if (!d.completa_dispositivo(&motivo))
                throw ErroreEsecuzione(d.opzioneScelta() == 0 ? errore::ErroreStampante : errore::ErroreIO, motivo);
            // Marks the moment when the printout is whole and nothing is stored yet. A run killed
            // here is the case DiCorseInterrotte reports at the next start.
            PuntoDiArresto("completata");
            // When the confirmation fails the finished printout is discarded, because it would
            // show balances that were not stored.
            if (!unita->Conferma(&motivo)) {
                d.scarta_dispositivo();
                ui::messageBox(nonRegistrato + u' ' + motivo, kCaption, ui::Buttons::OK, ui::Icon::Exclamation);
                return;
            }
        }
        // A rebuild that read no movement rewrote no customer: "done" would say the balances were rebuilt.
        d.chiudi_dispositivo(opzione == Ricostruzione && run.NumElaborati == 0
                                 ? u"Ricostruzione non eseguita: per le selezioni indicate non è stato letto alcun movimento "
                                   u"di vuoti, il saldo vuoti dei clienti è rimasto invariato."_s
                                 : QString());
    }), [&] {
        // Chosen by a function and not passed as a fixed text, because postati is known only after
        // the body has run. Runs that write nothing give an empty text.
        if (opzione == CreaSaldo)
            return postati > 0 ? u"I movimenti di apertura dei vuoti sono stati registrati (%1)."_s.arg(postati)
                               : u"Nessun movimento di apertura è stato registrato."_s;
        return scrive ? nonRegistrato : QString();
    });
    // Clears the progress text the run left in the panel.
    AzzeraTotali();
}

}  // namespace cellarix::velmpemp
