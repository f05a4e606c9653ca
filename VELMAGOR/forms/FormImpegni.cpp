/*
 * Runs the window of the agents' commitments print: it builds the controls, checks what is typed
 * and hands the choices to EsaminaImpegni together with the output device. Form_Load has to
 * succeed before the window is used, since it opens the host files that the look-ups and the print
 * read; caricato_ records that they are open and so must be closed once. The handlers that run on
 * leaving a field complete and check it, keeping the period in DataIniziale and DataFinale.
 * CmdOK_Click checks the period and the agent range again, then passes a copy of the choices made
 * by selezioni(). The print's working state lives in stato_ and is emptied after each run.
 */
#include "VELMAGOR/forms/FormImpegni.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/lookup/VBHelpF4.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/ErroreSub.h"
#include "shared/forms/StampaProtetta.h"
#include "shared/helpers/Date.h"
#include "shared/host/Depositi.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/host/Librerie.h"
#include "shared/host/MenuVastro.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/output/Frmlstamp.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"
#include "shared/text/VbText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace cellarix::velmagor {

namespace {

// The Windows virtual-key code of F4 (hexadecimal 73). Agente_Uscita passes it too, to open the
// agents' list without a key press.
constexpr int16_t kTastoF4 = 115;

// The host files in the order they are opened, each with the name its open failure gives.
constexpr FileDaAprire kFile[] = {
    {host::file::ANAGRA, "ANAGRA di"},   {host::file::CLIFOR, "CLIFOR di"},  {host::file::TABAZI, "TABAZI di"},
    {host::file::NAZIONI, "NAZIONI di"}, {host::file::GRPCLFR, "GRPCLFR di"}, {host::file::TABCOM, "TABCOM di"},
    {host::file::ANGART, "ANGART DI"},   {host::file::MOVMAG, "MOVMAG di"},  {host::file::ORDINI, "ORDINI DI"},
};
// The same nine files as kFile in another order: ANGART is fourth here and seventh there. A file
// added to one list belongs in the other as well, or what is opened and what is closed no longer
// match.
constexpr int16_t kChiusura[] = {host::file::ANAGRA,  host::file::CLIFOR, host::file::TABAZI,
                                 host::file::ANGART,  host::file::NAZIONI, host::file::GRPCLFR,
                                 host::file::TABCOM,  host::file::MOVMAG, host::file::ORDINI};

// Pads an agent code with zeros to the six digits its field holds: 42 becomes 000042.
QString seiCifre(double valore)
{
    return vb::Format(valore, u"000000");
}

// Each button's id is its place in voci, and selezioni() passes the checked id on as the value of
// tstampa or TpOrd. Reordering the texts therefore changes what a choice means: "Evasi" has to
// stay second to give 1.
QButtonGroup* opzioni(QWidget* form, QGroupBox* riquadro, const char* nome, const QStringList& voci)
{
    auto* gruppo = new QButtonGroup(form);
    gruppo->setObjectName(QString::fromLatin1(nome));
    auto* l = new QHBoxLayout(riquadro);
    for (int i = 0; i < voci.size(); ++i) {
        auto* b = new QRadioButton(voci[i], riquadro);
        b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(nome)).arg(i));
        gruppo->addButton(b, i);
        l->addWidget(b);
    }
    return gruppo;
}

// A step of the start-up whose run-time error is reported and skipped.
template <class F>
void passo(F&& f)
{
    // An exception leaves the rest of its own step undone, yet the next step still runs. Steps
    // that must stop the start are called outside passo and return false from Form_Load.
    try {
        f();
    } catch (const std::exception& e) {
        const auto [n, testo] = descriviErrore(e);
        ui::messageBox(QStringLiteral("Si è verificato l'errore") + vb::Str(n) +
                           QStringLiteral("Nell'oggetto Form, Routine Load.") + QStringLiteral("\r\nCausa: ") + testo,
                       QStringLiteral("Attenzione"), ui::Buttons::OK, ui::Icon::Exclamation);
    }
}

}  // namespace

// Opens nothing of the host: that is left to Form_Load, which can report failure through its
// result.
FormImpegni::FormImpegni(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VELMAGOR"));
    setWindowTitle(kTitolo);
    costruisci();
}

FormImpegni::~FormImpegni()
{
    // Covers a window destroyed without having been closed; after a closeEvent the flag is already
    // false and the files are not closed twice.
    if (caricato_) {
        caricato_ = false;
        ChiudiFilesVastro();
    }
}

// Creates the controls first, then the layouts, then the field actions and signals, which need the
// pointers already set. Qt's default Tab order follows the order of creation, so moving a block of
// controls also changes the path of the Tab key.
void FormImpegni::costruisci()
{
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));

    auto* date = new QGroupBox(QStringLiteral("Selezione per Data Impegno"), this);
    auto* gd = new QGridLayout(date);
    TData = new CampoData(date);
    TData->setObjectName(QStringLiteral("TData"));
    TDataF = new CampoData(date);
    TDataF->setObjectName(QStringLiteral("TDataF"));
    gd->addWidget(new QLabel(QStringLiteral("Data Iniziale"), date), 0, 0);
    gd->addWidget(TData, 0, 1);
    gd->addWidget(new QLabel(QStringLiteral("Data Finale"), date), 1, 0);
    gd->addWidget(TDataF, 1, 1);

    auto* agenti = new QGroupBox(QStringLiteral("Selezione Per Agente"), this);
    auto* ga = new QGridLayout(agenti);
    DaAgente = campoTesto(agenti, "DaAgente", 6, 70);
    AAgente = campoTesto(agenti, "AAgente", 6, 70);
    ga->addWidget(new QLabel(QStringLiteral("Da Agente"), agenti), 0, 0);
    ga->addWidget(DaAgente, 0, 1);
    ga->addWidget(new QLabel(QStringLiteral("A Agente"), agenti), 1, 0);
    ga->addWidget(AAgente, 1, 1);

    ComboDepositi = new QComboBox(this);
    ComboDepositi->setObjectName(QStringLiteral("ComboDepositi"));

    auto* altre = new QGroupBox(QStringLiteral("Altre Selezioni"), this);
    auto* go = new QGridLayout(altre);
    Articolo = campoTesto(altre, "Articolo", 13, 130);
    SaltoAlCambio = new QCheckBox(QStringLiteral("Salto Pagina al Cambio Agente"), altre);
    SaltoAlCambio->setObjectName(QStringLiteral("SaltoAlCambio"));
    EscludiFM = new QCheckBox(QStringLiteral("Escludi Fuori Magazzino"), altre);
    EscludiFM->setObjectName(QStringLiteral("EscludiFM"));
    SoloArtVino = new QCheckBox(QStringLiteral("Solo Articoli Vino"), altre);
    SoloArtVino->setObjectName(QStringLiteral("SoloArtVino"));
    go->addWidget(new QLabel(QStringLiteral("Cod.Articolo"), altre), 0, 0);
    go->addWidget(Articolo, 0, 1);
    go->addWidget(SaltoAlCambio, 1, 0, 1, 2);
    go->addWidget(EscludiFM, 2, 0, 1, 2);
    go->addWidget(SoloArtVino, 3, 0, 1, 2);

    auto* tipo = new QGroupBox(QStringLiteral("Tipo Stampa"), this);
    tstampa = opzioni(this, tipo, "tstampa",
                      {QStringLiteral("Inevasi o Parzialmente Evasi"), QStringLiteral("Evasi"), QStringLiteral("Tutti")});
    auto* ordine = new QGroupBox(QStringLiteral("Tipo Ordinamento"), this);
    TpOrd = opzioni(this, ordine, "TpOrd", {QStringLiteral("Articolo Cliente"), QStringLiteral("Cliente Articolo")});
    auto* direzione = new QGroupBox(QStringLiteral("Direzione Stampa"), this);
    dstampa = opzioni(this, direzione, "dstampa",
                      {QStringLiteral("Stampante"), QStringLiteral("Video"), QStringLiteral("File")});

    auto* stampante = corniceStampante(this, "Scegli", Scegli, Nome_Stampante);

    CmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdExit = new QPushButton(QStringLiteral("&Fine Lav."), this);
    CmdExit->setObjectName(QStringLiteral("CmdExit"));
    // In a dialog, Enter presses an auto-default button; with this off, Enter typed in a field
    // does not start the print or close the window.
    for (QPushButton* b : {CmdOK, CmdExit})
        b->setAutoDefault(false);

    auto* sinistra = new QVBoxLayout;
    sinistra->addWidget(date);
    sinistra->addWidget(agenti);
    auto* deposito = new QHBoxLayout;
    deposito->addWidget(new QLabel(QStringLiteral("Deposito"), this));
    deposito->addWidget(ComboDepositi, 1);
    sinistra->addLayout(deposito);
    sinistra->addWidget(altre);
    auto* destra = new QVBoxLayout;
    destra->addWidget(tipo);
    destra->addWidget(ordine);
    destra->addWidget(direzione);
    destra->addWidget(stampante);
    auto* alto = new QHBoxLayout;
    alto->addLayout(sinistra);
    alto->addLayout(destra);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(CmdOK);
    pulsanti->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(alto);
    layout->addLayout(pulsanti);
    layout->addWidget(pannello);

    Campo data;
    data.entrata = [this] { pannello->setCaption(QString()); };
    data.uscita = [this] { TData_Uscita(); };
    installaCampo(TData, pannello, data);
    data.uscita = [this] { TDataF_Uscita(); };
    installaCampo(TDataF, pannello, data);
    // c is captured by value, so each handler keeps its own field after the loop has ended; a
    // reference would dangle.
    for (QLineEdit* c : {DaAgente, AAgente}) {
        Campo agente;
        agente.suggerimento = QStringLiteral("<F4>=Lista Agenti");
        agente.uscita = [this, c] { Agente_Uscita(c); };
        agente.f4 = [this, c] { CercaConF4(kTastoF4, c); };
        installaCampo(c, pannello, agente);
    }
    Campo articolo;
    articolo.suggerimento = QStringLiteral("<F4>=Lista Articoli - Se indicato limita la stampa a quest'ultimo");
    articolo.uscita = [this] { Articolo_Uscita(); };
    articolo.f4 = [this] { Articolo_F4(); };
    installaCampo(Articolo, pannello, articolo);

    // activated comes from a choice by the user, not from setCurrentIndex, so the line Form_Load
    // selects does not reach CodDepSel here. CmdOK_Click reads the code again for that reason.
    connect(ComboDepositi, &QComboBox::activated, this, [this] { CodDepSel = ComboDepositi->currentText().left(3); });
    connect(dstampa, &QButtonGroup::idClicked, this, [this](int i) { dstampa_Click(i); });
    connect(Scegli, &QPushButton::clicked, this, [this] { scegli_Click(Nome_Stampante, this, dispositivo()); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { close(); });
}

// False means the window is not ready for use. The order matters: the window handle is stored
// before the host calls that take it, and the files are opened before the deposits are loaded.
bool FormImpegni::Form_Load()
{
    adjustSize();
    CentraForm(this);
    stato_.handle = hWnd(this);
    passo([] { CartellaWindows = DirWindows(); });
    passo([this] {
        // click() rather than setChecked(), because idClicked follows a click: this is how
        // dstampa_Click first sets the state of Scegli.
        for (QButtonGroup* g : {tstampa, TpOrd, dstampa})
            g->button(0)->click();
    });
    passo([this] {
        // The day is taken once, so both dates agree even around midnight. Opened on 14 March
        // 2024, the form proposes 01/01/2024 to 14/03/2024, kept as 20240101 and 20240314.
        const QDate oggi = QDate::currentDate();
        TData->setText(QStringLiteral("01/01/") + oggi.toString(QStringLiteral("yyyy")));
        TDataF->setText(oggi.toString(QStringLiteral("dd/MM/yyyy")));
        DataFinale = RovesciaData(TDataF->testo()).toInt();
        DataIniziale = RovesciaData(TData->testo()).toInt();
    });
    passo([this] { EscludiFM->setChecked(true); });
    // The menu entry is written before anything else of the host, so a failing start still leaves it.
    if (!CreaAggancioSuMenuVastro(QStringLiteral("VELMAGOR"), kTitolo, QStringLiteral("1"), QStringLiteral("Ordin"),
                                  QCoreApplication::applicationDirPath()))
        return false;
    if (!ApriLibrerieEFile(stato_.handle, kFile, kChiusura))
        return false;
    // Set only once the opening has succeeded: until then closeEvent and the destructor leave the
    // files alone.
    caricato_ = true;
    dispositivo().collega(dstampa, this);
    dispositivo().varianti.chiudiA131 = true;
    // Reads the count when it is called, so it follows the print in progress instead of fixing the
    // value at start-up.
    dispositivo().varianti.conteggio = [this] { return long(stato_.PMovMag); };
    passo([this] {
        CaricaDepositi(stato_.handle, *ComboDepositi);
        ComboDepositi->setCurrentIndex(0);
    });
    QString illeggibile;
    passo([this, &illeggibile] {
        DepLav = LeggiFileIni(illeggibile);
        // The deposit's number serves as a line index: "002" selects index 2, the third line of
        // the list. Zero, or a number not below the line count, leaves the first line selected.
        const int posizione = int(vb::ValOZero(DepLav));
        if (posizione != 0 && posizione < ComboDepositi->count())
            ComboDepositi->setCurrentIndex(posizione);
    });
    // The working deposit is never taken for the first one when the options could not be read.
    if (!illeggibile.isEmpty()) {
        ui::messageBox(illeggibile, kTitolo, ui::Buttons::OK, ui::Icon::Information);
        // The files are open by now and caricato_ is true, so after this failure closeEvent or the
        // destructor closes them.
        return false;
    }
    passo([this] { PulisciOrdinamento(stato_); });
    passo([this] { Nome_Stampante->setText(dispositivo().NomeStampante()); });
    return true;
}

// Makes no check of its own: callers test caricato_ and clear it first.
void FormImpegni::ChiudiFilesVastro()
{
    ChiudiFileELibrerie(stato_.handle, kChiusura);
}

void FormImpegni::closeEvent(QCloseEvent* evento)
{
    if (caricato_) {
        caricato_ = false;
        ChiudiFilesVastro();
    }
    QWidget::closeEvent(evento);
}

// Takes the period and CodDepSel from the members, not from the controls, so the caller must have
// refreshed them. checkedId() would be -1 with no button checked; the clicks in Form_Load prevent
// that.
Selezioni FormImpegni::selezioni() const
{
    Selezioni s;
    s.TData = TData->testo();
    s.TDataF = TDataF->testo();
    s.DataIniziale = DataIniziale;
    s.DataFinale = DataFinale;
    s.DaAgente = DaAgente->text();
    s.AAgente = AAgente->text();
    s.CodDepSel = CodDepSel;
    s.rigaDeposito = ComboDepositi->currentText();
    s.Articolo = Articolo->text();
    s.SaltoAlCambio = SaltoAlCambio->isChecked();
    s.EscludiFM = EscludiFM->isChecked();
    s.SoloArtVino = SoloArtVino->isChecked();
    s.tstampa = tstampa->checkedId();
    s.TpOrd = TpOrd->checkedId();
    return s;
}

void FormImpegni::CmdOK_Click()
{
    // Returns nothing, so "return rifiuta(...)" reports and leaves in one statement. The focus is
    // set after the message box has closed, as the box takes it while open.
    const auto rifiuta = [](const QString& testo, QWidget* fuoco) {
        ui::beep();
        ui::messageBox(testo, kTitolo, ui::Buttons::OK, ui::Icon::Information);
        fuoco->setFocus(Qt::OtherFocusReason);
    };
    // The period is read again from its fields: a date their leave check refused (or never saw) must
    // neither start the report nor leave the previous period in force.
    QDate dal, al;
    // When the first date is refused the second is not examined, so the user deals with one field
    // at a time.
    if (!ControllaCampoData(*TData, kTitolo, &dal) || !ControllaCampoData(*TDataF, kTitolo, &al))
        return;
    // A field that passes the check without holding a valid date gives 0, which is then refused as
    // a missing period.
    DataIniziale = dal.isValid() ? dal.toString(QStringLiteral("yyyyMMdd")).toInt() : 0;
    DataFinale = al.isValid() ? al.toString(QStringLiteral("yyyyMMdd")).toInt() : 0;
    if (DataIniziale == 0 || DataFinale == 0)
        return rifiuta(QStringLiteral("Il Periodo di Stampa e' obbligatorio"), TData);
    // Year, month and day in one number compare as dates do: 20240131 is below 20240201. Equal
    // dates pass and give a period of one day.
    if (DataFinale < DataIniziale)
        return rifiuta(QStringLiteral("Il Periodo di Stampa richiesto e' incoerente"), TData);
    // An empty bound opens the range on its side, and the value used is written to the field where
    // the user sees it.
    if (DaAgente->text().isEmpty())
        DaAgente->setText(QStringLiteral("000001"));
    if (AAgente->text().isEmpty())
        AAgente->setText(QStringLiteral("999999"));
    // Compared as numbers, since as text "9" would come after "10". Equal codes pass and print a
    // single agent.
    if (vb::ValOZero(AAgente->text()) < vb::ValOZero(DaAgente->text()))
        return rifiuta(QStringLiteral("L'agente finale deve esse superiore all'agente Iniziale"), DaAgente);

    DispositivoUscita& uscita = dispositivo();
    uscita.NomeFileDefault = QStringLiteral("ImAge.txt");
    // The ids start at 0 and the device types at 1: printer 1, video 2, file 3. The type and
    // default file name are set before init_dispositivo.
    uscita.TipoDispositivo = int16_t(dstampa->checkedId() + 1);
    if (uscita.init_dispositivo())
        return;
    CodDepSel = ComboDepositi->currentText().left(3);
    const auto mostra = [this](const QString& t) { pannello->setCaption(t); };
    // An error ends the report there: what it printed so far is not handed over as a whole one.
    StampaProtetta(uscita, QStringLiteral("CmdOK_Click"), [&] {
        ui::Hourglass clessidra;
        EsaminaImpegni(stato_, selezioni(), uscita, mostra);
        // The count has to be read before PulisciOrdinamento empties it. An empty result still
        // goes on to close the device.
        if (stato_.PMovMag == 0) {
            ui::beep();
            ui::messageBox(QStringLiteral("Non Ci Sono Impegni per il periodo selezionato"), kTitolo, ui::Buttons::OK,
                           ui::Icon::Information);
        }
        uscita.chiudi_dispositivo();
    });
    PulisciOrdinamento(stato_);
    pannello->setCaption(QString());
}

void FormImpegni::dstampa_Click(int indice)
{
    pannello->setCaption(QString());
    // Index 0 is the printer, the one destination for which choosing a printer has a meaning.
    Scegli->setEnabled(indice == 0);
}

void FormImpegni::TData_Uscita()
{
    if (TData->testo() == TData->vuoto())
        TData->setText(QStringLiteral("01/01/") + QDate::currentDate().toString(QStringLiteral("yyyy")));
    // If the date is refused, DataIniziale keeps its former value until CmdOK_Click reads the
    // field again.
    if (CompletaData(*TData))
        DataIniziale = RovesciaData(TData->testo()).toInt();
}

void FormImpegni::TDataF_Uscita()
{
    if (TDataF->testo() == TDataF->vuoto())
        TDataF->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    if (!CompletaData(*TDataF))
        return;
    DataFinale = RovesciaData(TDataF->testo()).toInt();
    // The order is checked on leaving the final date; an initial date later moved past it is
    // caught by CmdOK_Click.
    if (DataFinale < DataIniziale) {
        ui::beep();
        ui::messageBox(QStringLiteral("La Data Finale deve essere superiore alla data Iniziale"), kTitolo,
                       ui::Buttons::OK, ui::Icon::Information);
        TData->setFocus(Qt::OtherFocusReason);
    }
}

// Three cases: a number above zero is padded and looked up, so 42 is read as 000042; other text,
// "0" included, opens the list; blanks empty the field.
void FormImpegni::Agente_Uscita(QLineEdit* c)
{
    if (vb::ValOZero(c->text()) > 0) {
        c->setText(seiCifre(vb::ValOZero(c->text())));
        // A typed code is read, not judged by the name of the last look-up.
        Descr_Agente = LeggiAgente(stato_.handle, c->text()).left(40);
        // LeggiAgente reports a failed reading in the text it returns, so this test depends on
        // that wording.
        if (Descr_Agente.startsWith(QLatin1String("Errore"))) {
            ui::beep();
            ui::messageBox(QStringLiteral("l'AGENTE Selezionato Non Esiste"), kTitolo, ui::Buttons::OK,
                           ui::Icon::Information);
            // Emptied before the focus returns, so leaving the field again does not repeat the
            // message.
            c->clear();
            Descr_Agente.clear();
            c->setFocus(Qt::OtherFocusReason);
            return;
        }
    } else if (!c->text().trimmed().isEmpty()) {
        CercaConF4(kTastoF4, c);
    } else {
        c->clear();
    }
    // An empty final agent counts as 0: with 000005 as the first, 5 > 0 holds and 999999 is put
    // in.
    if (c == AAgente && vb::ValOZero(DaAgente->text()) > vb::ValOZero(AAgente->text())) {
        ui::beep();
        ui::messageBox(QStringLiteral("l'Agente finale deve essere superiore a quello iniziale"), kTitolo,
                       ui::Buttons::OK, ui::Icon::Information);
        AAgente->setText(QStringLiteral("999999"));
        DaAgente->setFocus(Qt::OtherFocusReason);
    }
}

// A number is searched by code, padded to six digits; anything else is trimmed and searched as
// text. Without a choice the field keeps that adjusted text.
void FormImpegni::CercaConF4(int16_t KeyCode, QLineEdit* codage)
{
    if (KeyCode != kTastoF4)
        return;
    int16_t modo = host::RicercaPerCodice;
    if (vb::ValOZero(codage->text()) != 0) {
        codage->setText(seiCifre(vb::ValOZero(codage->text())));
    } else {
        codage->setText(codage->text().trimmed());
        modo = host::RicercaPerTesto;
    }
    QByteArray buffer(host::LunghezzaRigaRicerca, ' ');
    if (host::VBHelpF4(this, codage, 0, modo, host::RicercaAgenti, buffer) != 1)
        return;
    // The code page gives one character for each byte, so columns of the row are positions in the
    // text: the code in 0 to 5, the name in 9 to 48.
    const QString riga = cp1252::decode(buffer);
    codage->setText(riga.left(6));
    Descr_Agente = riga.mid(9, 40);
    InviaTab();
}

void FormImpegni::Articolo_F4()
{
    QByteArray buffer(host::LunghezzaRigaRicerca, ' ');
    if (host::VBHelpF4(this, Articolo, 0, host::RicercaPerCodice, host::RicercaArticoli, buffer) != 1)
        return;
    // The code fills a column of 13 characters, so its trailing blanks are trimmed off.
    Articolo->setText(cp1252::decode(buffer).left(13).trimmed());
    InviaTab();
}

void FormImpegni::Articolo_Uscita()
{
    // Blank is a valid choice: the print is then not limited to one article.
    if (Articolo->text().trimmed().isEmpty())
        return;
    namespace A = rec::RecAngart;
    rec::Record a(A::type);
    a.set(A::CodArt, Articolo->text());
    // The record carries the wanted code in its key field. A result of zero or less, whether no
    // match or a failed read, gives the same message; the typed code stays for correction, and
    // CmdOK_Click does not check it again.
    if (host::LetturaEqRec32(stato_.handle, host::file::ANGART, 1, a.image(), 0) <= 0) {
        ui::messageBox(QStringLiteral("Codice Articolo inesistente."), QStringLiteral("Articoli"), ui::Buttons::OK,
                       ui::Icon::Exclamation);
        Articolo->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace cellarix::velmagor
