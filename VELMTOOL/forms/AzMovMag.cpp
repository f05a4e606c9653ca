/*
 * Runs the movement clean-up window in its three modes: deletion, deletion of reversals, and
 * replacement of one field's value. Form_Load fixes the mode from the menu's choice and adapts the
 * controls. The leaving handlers then pad and look up what is typed and keep the date limits and
 * the causal's type for later. CmdOK_Click checks everything again, opens the listing's device and
 * starts Pulisci, which runs the scan inside one exclusive unit. The listing must be complete
 * before the unit is confirmed, and the count reaches the user after that.
 */
#include "VELMTOOL/forms/AzMovMag.h"

#include "VELMTOOL/Programma.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/lookup/VBHelpF4.h"
#include "platform/ui/CorsaEsclusiva.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "platform/win/PuntoDiArresto.h"
#include "shared/codec/Cp1252.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/Fuoco.h"
#include "shared/helpers/ControllaData.h"
#include "shared/helpers/Date.h"
#include "shared/host/Depositi.h"
#include "shared/host/UnitaEsclusiva.h"
#include "shared/output/Frmlstamp.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "shared/text/VbText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cellarix::velmtool {

namespace Caum = rec::RecCaum;
namespace Angart = rec::RecAngart;

namespace {

// Gives the field the colour of a button besides disabling it, so that it looks closed in every
// style that paints the Base role.
void grigio(QWidget* campo)
{
    QPalette p = campo->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    campo->setPalette(p);
    campo->setEnabled(false);
}

// Fills with zeros on the left and keeps the last characters: "7" at width 3 gives "007", "1234"
// gives "234". An empty text gives all zeros, so callers that accept a blank must test for it
// first.
QString zeri(const QString& testo, int larghezza)
{
    return (QString(larghezza, u'0') + testo.trimmed()).right(larghezza);
}

}  // namespace

AzMovMag::AzMovMag(QWidget* parent) : Finestra(parent)
{
    setObjectName(QStringLiteral("AzMovMag"));
    setWindowTitle(QStringLiteral("Azzeramento Movimenti di Magazzino"));
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));

    auto* selezione = new QGroupBox(QStringLiteral("Selezione movimenti"), this);
    auto* gs = new QGridLayout(selezione);
    DaData = new CampoData(selezione, u' ');
    DaData->setObjectName(QStringLiteral("DaData"));
    AData = new CampoData(selezione, u' ');
    AData->setObjectName(QStringLiteral("AData"));
    Storno = new QCheckBox(selezione);
    Storno->setObjectName(QStringLiteral("Storno"));
    Causale = campoTesto(selezione, "Causale", 3, 50);
    Descr_Cau = descrizione(selezione, "Descr_Cau", 180);
    Cau_Ric = descrizione(selezione, "Cau_Ric", 180);
    Causale2 = campoTesto(selezione, "Causale2", 3, 50);
    Deposito[0] = campoTesto(selezione, "Deposito_0", 3, 50);
    Deposito[1] = campoTesto(selezione, "Deposito_1", 3, 50);
    Doppi = new QCheckBox(QStringLiteral("Solo movimenti doppi"), selezione);
    Doppi->setObjectName(QStringLiteral("Doppi"));
    Articolo = campoTesto(selezione, "Articolo", 13, 130);
    DesArt = descrizione(selezione, "DesArt", 220);
    No_Causale = new QCheckBox(QStringLiteral("Rimuovi solo Movimenti senza causale"), selezione);
    No_Causale->setObjectName(QStringLiteral("No_Causale"));
    // The row counter moves on in the last addWidget of each line, through r++; a control added to
    // a line must come before that call.
    int r = 0;
    gs->addWidget(new QLabel(QStringLiteral("Da Data Reg."), selezione), r, 0);
    gs->addWidget(DaData, r, 1);
    gs->addWidget(new QLabel(QStringLiteral("A Data Reg."), selezione), r, 2);
    gs->addWidget(AData, r, 3);
    gs->addWidget(Storno, r++, 4);
    gs->addWidget(new QLabel(QStringLiteral("Causale"), selezione), r, 0);
    gs->addWidget(Causale, r, 1);
    gs->addWidget(Descr_Cau, r, 2, 1, 2);
    gs->addWidget(new QLabel(QStringLiteral("Cau2"), selezione), r, 4);
    gs->addWidget(Causale2, r++, 5);
    gs->addWidget(Cau_Ric, r++, 2, 1, 2);
    gs->addWidget(new QLabel(QStringLiteral("Deposito Movimen."), selezione), r, 0);
    gs->addWidget(Deposito[0], r, 1);
    gs->addWidget(new QLabel(QStringLiteral("Dep. Controparte"), selezione), r, 2);
    gs->addWidget(Deposito[1], r, 3);
    gs->addWidget(Doppi, r++, 4, 1, 2);
    gs->addWidget(new QLabel(QStringLiteral("Articolo"), selezione), r, 0);
    gs->addWidget(Articolo, r, 1);
    gs->addWidget(DesArt, r++, 2, 1, 3);
    gs->addWidget(No_Causale, r++, 0, 1, 4);

    Sostituzione = new QGroupBox(QStringLiteral("Sostituzione valori"), this);
    Sostituzione->setObjectName(QStringLiteral("Sostituzione"));
    auto* gv = new QGridLayout(Sostituzione);
    auto* opzioni = new QWidget(Sostituzione);
    // The position of an option is its id and becomes CampoScelto. The lengths in Cambia_Click,
    // the hints in PannelloNew, the cases in ControllaInput and the scan itself depend on this
    // order.
    Cambia = gruppoOpzioni(this, opzioni, "Cambia",
                           {"Causale", "Cli/For", "Agente", "Articolo", "Indicatori", "Data Reg."});
    Old_Val = campoTesto(Sostituzione, "Old_Val", 0, 120);
    New_Val = campoTesto(Sostituzione, "New_Val", 0, 120);
    gv->addWidget(opzioni, 0, 0, 1, 4);
    gv->addWidget(new QLabel(QStringLiteral("Vecchio Valore"), Sostituzione), 1, 0);
    gv->addWidget(Old_Val, 1, 1);
    gv->addWidget(new QLabel(QStringLiteral("Nuovo Valore"), Sostituzione), 1, 2);
    gv->addWidget(New_Val, 1, 3);

    auto* direzione = new QGroupBox(QStringLiteral("Direzione Stampa"), this);
    // These ids matter too: 2 means no listing, and CmdOK_Click adds one to the id to get the
    // device type.
    dstampa = gruppoOpzioni(this, direzione, "dstampa", {"Stampante", "Video", "No Stampa"});
    auto* stampante = corniceStampante(this, "Scegli", Scegli, Nome_Stampante);

    auto* avvertenza = new QGroupBox(QStringLiteral("Avvertenza"), this);
    auto* ga = new QVBoxLayout(avvertenza);
    Label1 = new QLabel(QStringLiteral("Questo programma elimina dal magazzino tutti i movimenti selezionati non collegati a "
                                       "testate di documenti. Prima di procedere si consiglia vivamente di fare le copie "
                                       "degli archivi"),
                        avvertenza);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    ga->addWidget(Label1);

    CmdOK = pulsante(this, "CmdOK", QStringLiteral("&Ok"));
    CmdExit = pulsante(this, "CmdExit", QStringLiteral("&Annulla"));
    auto* pulsanti = rigaPulsanti({CmdOK, CmdExit});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(avvertenza);
    layout->addWidget(selezione);
    layout->addWidget(Sostituzione);
    auto* uscita = new QHBoxLayout;
    uscita->addWidget(direzione);
    uscita->addWidget(stampante);
    layout->addLayout(uscita);
    layout->addLayout(pulsanti);
    layout->addWidget(pannello);

    Campo data;
    data.uscita = [this] { DaData_Uscita(); };
    installaCampo(DaData, nullptr, data);
    data.uscita = [this] { AData_Uscita(); };
    installaCampo(AData, nullptr, data);
    Campo causale;
    causale.uscita = [this] { Causale_Uscita(); };
    causale.f4 = [this] { Causale_F4(Causale); };
    installaCampo(Causale, nullptr, causale);
    causale.uscita = [this] { Causale2_Uscita(); };
    causale.f4 = [this] { Causale_F4(Causale2); };
    installaCampo(Causale2, nullptr, causale);
    Campo deposito;
    deposito.uscita = [this] { Deposito0_Uscita(); };
    installaCampo(Deposito[0], nullptr, deposito);
    // The counterpart deposit has no handler of its own; whether it is open is decided when the
    // first deposit is left.
    installaCampo(Deposito[1], nullptr, {});
    Campo articolo;
    articolo.uscita = [this] { Articolo_Uscita(); };
    articolo.f4 = [this] { Articolo_F4(); };
    installaCampo(Articolo, nullptr, articolo);
    // Both value fields show the hint for the chosen field on entry and are padded on leaving. The
    // panel is not to be cleared for them, or the hint would be lost.
    for (QLineEdit* c : {Old_Val, New_Val}) {
        Campo valore;
        valore.svuotaPannello = false;
        valore.entrata = [this] { PannelloNew(); };
        valore.uscita = [this, c] { ControllaInput(c); };
        installaCampo(c, nullptr, valore);
    }

    // The chain leads from Causale straight to the movement's deposit; Causale2 is not part of it.
    setTabOrder(DaData, AData);
    setTabOrder(AData, Storno);
    setTabOrder(Storno, Causale);
    setTabOrder(Causale, Deposito[0]);
    setTabOrder(Deposito[0], Deposito[1]);
    setTabOrder(Deposito[1], Doppi);
    setTabOrder(Doppi, Articolo);

    // The caption appears while the box is ticked. The signal is clicked, which Qt sends for the
    // user's action and not for setChecked.
    connect(Storno, &QCheckBox::clicked, this,
            [this] { Storno->setText(Storno->isChecked() ? QStringLiteral(" Storno") : QString()); });
    connect(Cambia, &QButtonGroup::idClicked, this, [this](int i) { Cambia_Click(i); });
    connect(Scegli, &QPushButton::clicked, this, [this] { scegli_Click(Nome_Stampante, this, uscita_); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { reject(); });
}

bool AzMovMag::Form_Load()
{
    modo_ = programma().LavoroScelto;
    // The video is the starting choice, so a run produces a listing unless the user chooses "No
    // Stampa".
    dstampa->button(1)->setChecked(true);
    switch (modo_) {
    case kModoStorni:
        grigio(Causale2);
        Sostituzione->hide();
        // This mode works on reversals by itself, so the options for a reversal, a second causal
        // and duplicates are closed.
        Storno->setEnabled(false);
        grigio(Deposito[1]);
        Doppi->setEnabled(false);
        Label1->setText(QStringLiteral("Questo Programma elimina dall'archivio dei movimenti, non collegati a testate di "
                                       "documenti, tutte le righe di storno generate dalla variazione degli IMPEGNI e degli "
                                       "ORDINI."));
        setWindowTitle(QStringLiteral("Azzeramento Movimenti di storno generati da Impegni e ordini"));
        break;
    case kModoSostituzione:
        grigio(Causale2);
        grigio(Deposito[1]);
        Doppi->hide();
        Label1->setText(QStringLiteral("Questo Programma consente di sostituire sui movimenti di magazzino selezionati, non "
                                       "collegati a Testate di documenti, i campi indicati nella sezione <Sostituzione "
                                       "Valori>."));
        setWindowTitle(QStringLiteral("Sostituzione Valori su Movimenti di Magazzino"));
        break;
    default:
        // A menu choice other than the two above becomes plain deletion, so after this switch
        // modo_ holds one of the three known modes.
        modo_ = kModoCancellazione;
        Sostituzione->hide();
        // Deletion starts restricted to duplicated movements; the user must untick the box to
        // delete all the selected ones.
        Doppi->setChecked(true);
        break;
    }
    if (!avvia({{host::file::TABAZI, QStringLiteral("Impossibile aprire il file TABAZI di Vastro. Impossibile continuare.")},
                {host::file::TABCOM, QStringLiteral("Impossibile aprire il file TABCOM di Vastro. Impossibile continuare.")},
                {host::file::ANGART, QStringLiteral("Impossibile aprire il file ANGART DI Vastro. Impossibile continuare.")},
                {host::file::MOVMAG, QStringLiteral("Impossibile aprire il file MOVMAG di Vastro. Impossibile continuare.")},
                {host::file::CONART, QStringLiteral("Impossibile aprire il file CONART di Vastro. Impossibile continuare.")}}))
        return false;
    programma().TabDepositi = CaricaTabellaDepositi(handle());
    if (programma().TabDepositi.isEmpty())
        ui::messageBox(QStringLiteral("Errore nella lettura dei Depositi; impossibile continuare "), windowTitle(),
                       ui::Buttons::OK, ui::Icon::Information);
    uscita_.collega(dstampa, this);
    uscita_.varianti.nulInSpazi = true;
    uscita_.varianti.attendiAnteprima = true;
    Nome_Stampante->setText(uscita_.NomeStampante());
    return true;
}

// Gives false both for an empty field and for a text that is no date, with a beep for the second.
// On success the field is rewritten in the normal form, which the callers then read back.
bool AzMovMag::VerificaData(CampoData* campo)
{
    if (campo->testo() == campo->vuoto())
        return false;
    const QString data = NormalizzaData(campo->testo());
    if (data.isEmpty()) {
        ui::beep();
        return false;
    }
    campo->setText(data);
    return true;
}

void AzMovMag::DaData_Uscita()
{
    // Without a usable date the lower limit becomes 20000101. The limits are numbers with the year
    // first, so comparing them compares the dates: 31/12/2022 is 20221231, below 20230101.
    DataDaSel = VerificaData(DaData) ? RovesciaData(DaData->testo()).toInt() : 20000101;
}

void AzMovMag::AData_Uscita()
{
    DataASel = VerificaData(AData) ? RovesciaData(AData->testo()).toInt() : 29991231;
    // DataDaSel is still 0 if the first field was never left, and then this check passes;
    // CmdOK_Click is what refuses the missing limit.
    if (DataDaSel > DataASel) {
        ui::beep();
        ui::messageBox(QStringLiteral("Data finale incoerente."), QStringLiteral("ERRORE"));
        rimettiFuoco(DaData);
    }
}

void AzMovMag::Articolo_F4()
{
    programma().hWndSessione = handle();
    QByteArray buffer(100, ' ');
    if (host::VBHelpF4(this, Articolo, 0, 1, host::RicercaArticoliDescrizione, buffer) > 0) {
        // The chosen row has fixed columns: the code in the first 13 characters and the
        // description in 30 characters from position 16.
        const QString riga = cp1252::decode(buffer);
        Articolo->setText(riga.mid(0, 13).trimmed());
        DesArt->setText(riga.mid(16, 30));
    }
}

// Serves both causal fields. The description is shown for the first one alone, because the window
// has no box for the second.
void AzMovMag::Causale_F4(QLineEdit* campo)
{
    programma().hWndSessione = handle();
    QByteArray buffer(100, ' ');
    if (host::VBHelpF4(this, campo, 0, 1, host::RicercaCausaliMagazzino, buffer) != 1)
        return;
    campo->setText(cp1252::decode(buffer).mid(0, 3).trimmed());
    if (campo == Causale) {
        QByteArray causale;
        // The linked causal and TipoCausaleSel are not set here: that is the work of
        // Causale_Uscita.
        if (VerificaCausale(campo->text(), causale))
            Descr_Cau->setText(rec::Record(Caum::type, causale).get(Caum::DescrCausale));
    }
    InviaTab();
}

void AzMovMag::Articolo_Uscita()
{
    DesArt->clear();
    const QString t = Articolo->text();
    if (t.isEmpty())
        return;
    // These codes stand for kinds of row and not for articles, so they get a fixed description and
    // no look-up. The match is on the whole text, with letter case counting.
    static const QHash<QString, QString> speciali = {{QStringLiteral("-M"), QStringLiteral("FUORI MAGAZZINO")},
                                                     {QStringLiteral("-F"), QStringLiteral("FORFAIT")},
                                                     {QStringLiteral("-D"), QStringLiteral("RIGA DESCRITTIVA")},
                                                     {QStringLiteral("-C"), QStringLiteral("RIGA COMMENTO")}};
    if (speciali.contains(t)) {
        DesArt->setText(speciali.value(t));
        return;
    }
    rec::Record a(Angart::type);
    a.set(Angart::CodArt, t);
    // Both signs of failure are tested, the negative result and the status code, before the
    // record's description is used.
    if (host::LetturaEqRec32(handle(), host::file::ANGART, 1, a.image(), 0) < 0 || host::SpGetErcode() != 0) {
        ui::beep();
        ui::messageBox(QStringLiteral("Attenzione, L'articolo ") + t + QStringLiteral(" non esiste."));
        return;
    }
    DesArt->setText(a.get(Angart::DescrArt));
}

// Looks up a causal by its exact key, made of the table code "CM ", the causal and an empty rest.
// A failed read shows the message here, so the callers add none. The image is handed over on
// success alone; on false the caller's buffer is unchanged.
bool AzMovMag::VerificaCausale(const QString& codice, QByteArray& causale)
{
    rec::Record c(Caum::type);
    c.set(Caum::CodTabella, u"CM ");
    c.set(Caum::CodCaum, codice);
    c.set(Caum::CodiceTabResto, u"");
    if (host::LetturaEqRec32(handle(), host::file::TABCOM, 1, c.image(), 0) < 0 || host::SpGetErcode() != 0) {
        ui::beep();
        ui::messageBox(QStringLiteral("Attenzione, la Causale ") + codice + QStringLiteral(" non esiste."));
        return false;
    }
    causale = c.image();
    return true;
}

void AzMovMag::Causale_Uscita()
{
    // The linked causal and the type are cleared before anything else, so that no early return
    // below leaves those of the causal typed before.
    Cau_Ric->clear();
    TipoCausaleSel = 0;
    // A blank means no filter and must stay blank: padding would turn it into "000".
    if (Causale->text().trimmed().isEmpty()) {
        Descr_Cau->clear();
        return;
    }
    Causale->setText(zeri(Causale->text(), 3));
    QByteArray immagine;
    if (!VerificaCausale(Causale->text(), immagine)) {
        Descr_Cau->clear();
        return;
    }
    const rec::Record c(Caum::type, immagine);
    if (modo_ == kModoStorni) {
        const QString flag = c.get(Caum::FlagProgressivi);
        // For reversals the causal must have a "1" in the 14th or the 16th character of its flags.
        // One is enough; with neither, the focus goes back to the field and the type stays 0.
        if (flag.mid(13, 1) != QLatin1String("1") && flag.mid(15, 1) != QLatin1String("1")) {
            ui::messageBox(QStringLiteral("Attenzione, la Causale richiamata (") + Causale->text() +
                           QStringLiteral(") non è ammessa."));
            rimettiFuoco(Causale);
            return;
        }
    }
    Descr_Cau->setText(c.get(Caum::DescrCausale));
    // Kept for Deposito0_Uscita, where the value 3 opens the counterpart deposit.
    TipoCausaleSel = int16_t(c.get(Caum::Controp).toInt());
    const QString collegata = c.get(Caum::CausaleRichiamata);
    // Both "000" and a blank mean that there is no linked causal. One that is named but not found
    // gives the message of VerificaCausale and leaves the box empty.
    if (collegata.trimmed() != QLatin1String("000") && !collegata.trimmed().isEmpty()) {
        QByteArray r;
        if (VerificaCausale(collegata, r))
            Cau_Ric->setText(collegata + u'-' + rec::Record(Caum::type, r).get(Caum::DescrCausale));
    }
}

void AzMovMag::Causale2_Uscita()
{
    Cau_Ric->clear();
    TipoCausaleSel = 0;
    if (Causale2->text().trimmed().isEmpty())
        return;
    Causale2->setText(zeri(Causale2->text(), 3));
    QByteArray immagine;
    // Called for its message alone: the image is not used, and the code stays in the field even
    // when it is not found.
    VerificaCausale(Causale2->text(), immagine);
}

// The counterpart deposit is open while the causal is filled in and its type is 3. In the other
// case it is emptied as well as disabled, because selezioni reads the text of a disabled field too
// and an old value would still filter the movements.
void AzMovMag::Deposito0_Uscita()
{
    if (TipoCausaleSel == 3 && !Causale->text().trimmed().isEmpty()) {
        Deposito[1]->setEnabled(true);
        Deposito[1]->setFocusPolicy(Qt::StrongFocus);
    } else {
        Deposito[1]->clear();
        Deposito[1]->setEnabled(false);
        Deposito[1]->setFocusPolicy(Qt::NoFocus);
    }
}

void AzMovMag::Cambia_Click(int i)
{
    Old_Val->clear();
    New_Val->clear();
    CampoScelto = int16_t(i);
    // The greatest length by field, in the order of the options: three for a causal, six for a
    // customer or an agent, thirteen for an article, eight for the indicators and the date. Values
    // typed for the previous field are cleared above, since they may not fit.
    static const int lunghezze[] = {3, 6, 6, 13, 8, 8};
    limitaDigitazione(Old_Val, lunghezze[i]);
    limitaDigitazione(New_Val, lunghezze[i]);
    // The indicators start as eight asterisks, one for each position; the user replaces those that
    // matter.
    if (i == 4) {
        Old_Val->setText(QStringLiteral("********"));
        New_Val->setText(QStringLiteral("********"));
    }
}

void AzMovMag::PannelloNew()
{
    static const char* suggerimenti[] = {
        "Formattare su 3 cifre con <0> come carattere di riempimento",
        "Codice Cliente o Fornitore da sostituire",
        "Formattare su 6 cifre con <0> come carattere di riempimento",
        "",
        ("1=Schede Articoli 2=Imp.Componenti 3=Statistiche 4=Testata 5-6-7=Cellarix 8=Esportazione.        Valori "
         "Ammessi:SPACE-S-N. Su Vecchio valore #=Qualsiasi valore"),
        "Formattare su 8 cifre rovesciata :Es. 20021201 = 01/12/2002",
    };
    // Before a field is chosen CampoScelto is -1, which must not be used as an index. The article
    // has an empty hint, so choosing it blanks the panel.
    if (CampoScelto >= 0 && CampoScelto <= 5)
        pannello->setCaption(QString::fromUtf8(suggerimenti[CampoScelto]));
}

// Brings a typed value to its full width: a causal "5" becomes "005", an agent "12" becomes
// "000012", and the indicators "S" become "S*******". An empty causal or agent becomes all zeros.
// The other fields stay as typed.
void AzMovMag::ControllaInput(QLineEdit* campo)
{
    switch (CampoScelto) {
    case 0:
        campo->setText(zeri(campo->text(), 3));
        break;
    case 2:
        campo->setText(zeri(campo->text(), 6));
        break;
    case 4:
        campo->setText((campo->text() + QStringLiteral("********")).left(8));
        break;
    default:
        break;
    }
}

// Copies the window into the structure the scan works on. The dates come from the members and not
// from the fields, so rileggiData must have run before.
SelezioniPulizia AzMovMag::selezioni() const
{
    SelezioniPulizia s;
    s.modo = modo_;
    s.DataDaSel = DataDaSel;
    s.DataASel = DataASel;
    s.CampoScelto = CampoScelto;
    s.Causale = Causale->text();
    s.Causale2 = Causale2->text();
    s.Deposito = Deposito[0]->text();
    s.DepositoControparte = Deposito[1]->text();
    s.Articolo = Articolo->text();
    s.Old_Val = Old_Val->text();
    s.New_Val = New_Val->text();
    s.Storno = Storno->isChecked();
    s.No_Causale = No_Causale->isChecked();
    // The tick counts in deletion mode alone, whatever state the box is in elsewhere.
    s.Doppi = Doppi->isChecked() && modo_ == kModoCancellazione;
    s.NoStampa = dstampa->checkedId() == 2;
    return s;
}

// Reads a limit again at OK and is stricter than the leaving handlers: a text that is no date
// stops the run, where they would fall back to the widest limit. When it gives false, data is
// unchanged and the focus is back on the field.
bool AzMovMag::rileggiData(CampoData* campo, int32_t& data, int32_t vuota)
{
    if (campo->testo().trimmed() == campo->vuoto().trimmed()) {
        // Left empty once, the field stands for the widest limit; never left, it is still missing.
        if (data != 0)
            data = vuota;
        return true;
    }
    const QString testo = NormalizzaData(campo->testo());
    if (testo.isEmpty() || !ControllaData(testo)) {
        ui::beep();
        ui::messageBox(QStringLiteral("La data indicata non è valida."), windowTitle(), ui::Buttons::OK,
                       ui::Icon::Information);
        rimettiFuoco(campo);
        return false;
    }
    data = RovesciaData(testo).toInt();
    return true;
}

void AzMovMag::CmdOK_Click()
{
    // The scan lets pending events through while it works, so a second OK could arrive during a
    // run; it is dropped here.
    if (inCorso())
        return;
    MovimentiTrattati = 0;
    // Shows the reason and puts the focus on the field to correct. It returns nothing, so the
    // checks below can refuse and leave in one statement.
    const auto rifiuta = [this](const QString& testo, QWidget* fuoco) {
        ui::messageBox(testo, windowTitle(), ui::Buttons::OK, ui::Icon::Information);
        rimettiFuoco(fuoco);
    };
    if (modo_ == kModoSostituzione) {
        // Read from the buttons again: checkedId gives -1 when no option is chosen.
        CampoScelto = int16_t(Cambia->checkedId());
        if (CampoScelto < 0)
            return rifiuta(QStringLiteral("Attenzione, Occorre selezionare un campo da variare."), Cambia->button(0));
        if (Old_Val->text() == New_Val->text())
            return rifiuta(QStringLiteral("I due valori non possono essere uguali"), Old_Val);
        if (CampoScelto == 4) {
            // Filling up to eight characters keeps the loop's indexes inside both texts when fewer
            // were typed.
            const QString o = Old_Val->text().leftJustified(8, u' ');
            const QString n = New_Val->text().leftJustified(8, u' ');
            for (int p = 0; p < 8; ++p) {
                // Position by position, an asterisk must face an asterisk, and any other character
                // must face a different one. "S*******" to "N*******" passes; "S*******" to
                // "*N******" fails at the first position, and so does "SS******" to "SN******",
                // where the first S would not change.
                if ((o[p] == u'*') != (n[p] == u'*') || (o[p] == n[p] && o[p] != u'*'))
                    return rifiuta(QStringLiteral("I due valori non sono coerenti"), Old_Val);
            }
        }
    }
    const QString c1 = Causale->text().trimmed();
    const QString c2 = Causale2->text().trimmed();
    if (modo_ == kModoCancellazione) {
        if (!c2.isEmpty() && c1.isEmpty())
            return rifiuta(QStringLiteral("Attenzione, la Causale 2 opera esclusivamente abbinata alla causale 1."), Causale);
        // Two blank causals are equal as well but simply mean no filter, so the test asks that at
        // least one be filled.
        if ((!c1.isEmpty() || !c2.isEmpty()) && c1 == c2)
            return rifiuta(QStringLiteral("Le due causali non possono essere uguali."), Causale);
    }
    if (modo_ == kModoStorni && c1.isEmpty())
        return rifiuta(QStringLiteral("Attenzione, la Causale è obbligatoria."), Causale);
    // The run deletes on the limits the fields show now, read again here.
    if (!rileggiData(DaData, DataDaSel, 20000101) || !rileggiData(AData, DataASel, 29991231))
        return;
    // A limit of 0 belongs to a field that is empty and was never left; the clean-up does not run
    // on a period the user has not passed through.
    if (DataDaSel == 0 || DataASel == 0) {
        ui::beep();
        return rifiuta(QStringLiteral("Il filtro per data è obbligatorio"), DaData);
    }
    // Tested again because the limits may have changed just above, after the check made on leaving
    // the field.
    if (DataDaSel > DataASel) {
        ui::beep();
        return rifiuta(QStringLiteral("Data finale incoerente."), DaData);
    }
    const int opzione = dstampa->checkedId();
    uscita_.TipoDispositivo = int16_t(opzione + 1);
    // Without its listing a deletion leaves no record of what it did: a device that did not open stops
    // it. Opened before the run takes the store, so that its dialogs never keep others waiting.
    if (opzione != 2 && uscita_.init_dispositivo())
        return;
    const bool sostituzione = modo_ == kModoSostituzione;
    bool iniziata = true;
    bool registrato = false;
    // The window is disabled before the run takes the store: the check of the field that loses the
    // focus so speaks first.
    esegui([&] {
        // A question under the store's lock is asked with the lock let go, and the run made again.
        ui::CorsaEsclusiva corsa;
        // The inner assignment keeps what Pulisci returned. The outer one joins it with the result
        // of the exclusive run; the right side of && is evaluated after the call, so it sees the
        // value of the last attempt. The second function prepares a repeat: the listing begun is
        // thrown away and the device opened again, so that rows of an abandoned attempt are not
        // listed twice.
        iniziata = corsa.esegui([&] { iniziata = Pulisci(sostituzione, registrato); },
                                [&] {
                                    if (opzione == 2)
                                        return true;
                                    uscita_.scarta_dispositivo();
                                    return !uscita_.riapri_dispositivo();
                                }) &&
                   iniziata;
    });
    // The run did not begin, so the opened listing is discarded instead of closed, and no count is
    // shown.
    if (!iniziata) {
        if (opzione != 2)
            uscita_.scarta_dispositivo();
        rimettiFuoco(DaData);
        return;
    }
    // The run began but was not stored. Pulisci has already told the user why, so here the device
    // is closed and the totals are skipped.
    if (!registrato) {
        uscita_.chiudi_dispositivo();
        rimettiFuoco(DaData);
        return;
    }
    if (MovimentiTrattati != 0)
        ui::messageBox((sostituzione ? QStringLiteral("Sono stati variati n. ") : QStringLiteral("Sono stati annullati n. ")) +
                           vb::Str(double(MovimentiTrattati)) + QStringLiteral(" Movimenti di magazzino"),
                       windowTitle(), ui::Buttons::OK, ui::Icon::Information);
    else
        ui::messageBox(sostituzione ? QStringLiteral("Non Ci Sono Movimenti che soddisfano le selezioni impostate")
                                    : QStringLiteral("Non Ci Sono Movimenti da annullare per il periodo selezionato"),
                       windowTitle(), ui::Buttons::OK, ui::Icon::Information);
    uscita_.chiudi_dispositivo();
    rimettiFuoco(DaData);
}

// Makes one attempt at the run and reports two things: the result says whether the unit began,
// registrato whether its changes were stored. A false result means no start; true with registrato
// false means that the run was undone.
bool AzMovMag::Pulisci(bool sostituzione, bool& registrato)
{
    // Set again at each attempt, so that a repeat does not inherit the outcome of the one before.
    registrato = false;
    // Every deletion or change of the run and its corrections are stored together or not at all,
    // and a second run (here or elsewhere) cannot work on the same movements meanwhile.
    UnitaEsclusiva unita(handle(), windowTitle());
    if (!unita.Inizia())
        return false;
    {
        ui::Hourglass clessidra;
        // A new scan for each attempt starts with a count of zero and an empty ordering list. Its
        // four outlets are filled in before esegui, which works through them.
        EsaminaMov scan(handle(), selezioni());
        scan.titolo = windowTitle();
        scan.output_riga = [this](QString& riga) { uscita_.output_riga(riga); };
        scan.pannello = [this](const QString& t) { pannello->setCaption(t); };
        scan.eventi = [this] { eventi(); };
        scan.esegui();
        pannello->setCaption(QString());
        // The listing is the user's record of what the run did: whole before the run is stored.
        QString motivo;
        const bool completa = uscita_.completa_dispositivo(&motivo);
        if (completa)
            PuntoDiArresto("completata");
        // An incomplete listing stops the run before the commit is tried, and motivo then holds
        // the listing's reason; otherwise it holds the commit's. In both cases the unit is
        // cancelled before the box opens, so the user does not read it with the unit still
        // pending.
        if (!completa || !unita.Conferma(&motivo)) {
            unita.Annulla();
            ui::messageBox((sostituzione ? QStringLiteral("La variazione non è stata registrata: ")
                                         : QStringLiteral("La cancellazione non è stata registrata: ")) +
                               motivo +
                               QStringLiteral(". Nessun movimento è stato toccato: l'elenco prodotto non vale."),
                           windowTitle(), ui::Buttons::OK, ui::Icon::Information);
            // True because the unit did begin: false would make the caller treat the run as one
            // that never started.
            return true;
        }
        // Copied after the commit, so a run that was undone leaves the 0 set by CmdOK_Click.
        MovimentiTrattati = scan.MovimentiTrattati;
        registrato = true;
    }
    return true;
}

}  // namespace cellarix::velmtool
