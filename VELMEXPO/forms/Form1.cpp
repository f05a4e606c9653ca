/*
 * Builds the export window and carries a request from the dealer choice to the finished files.
 * Form_Load finds the parameter store, opens the host files and fills the lists. Leaving the
 * dealer field loads that dealer into p_, whose layout code decides which controls are usable and
 * which search runs. CmdOK_Click then checks the fields again, packs them into a Selezioni and
 * hands it with p_ to an Esportazione. The flag caricato_ records that the host files are open, so
 * that closing the window and destroying it do not both close them.
 */
#include "VELMEXPO/forms/Form1.h"

#include "VELMEXPO/Avvio.h"
#include "VELMEXPO/forms/ParClienti.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/AlfaDoc.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/ErroreSub.h"
#include "shared/helpers/ControllaData.h"
#include "shared/helpers/Date.h"
#include "shared/host/Depositi.h"
#include "shared/host/Librerie.h"
#include "shared/host/MenuVastro.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/output/Frmlstamp.h"
#include "shared/text/VbText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace cellarix::velmexpo {

namespace {

// Applied to the trimmed text of Nome_File, before any fixed name or layout 02 suffix is joined to
// it.
constexpr int kLunghezzaNomeFile = 30;

// The host files in the order they are opened, each with the name its open failure gives.
constexpr FileDaAprire kFile[] = {
    {host::file::TABAZI, "TABAZI di"},
    {host::file::TABCOM, "TABCOM di"},
    {host::file::MOVMAG, "MOVMAG di"},
    {host::file::TBOLLE, "TBOLLE di"},
    {host::file::TFATTU, "TFATTU di"},
    {host::file::ANGART, "ANGART DI"},
    {host::file::ANAGRA, "ANAGRAFICA COMUNE di"},
    {host::file::SEDI_DIVERSE, "SEDI DIVERSE di"},
    {host::file::TPAGAME, "TESTATE PAGAMENTI di"},
    {host::file::PROVVIGIONI, "PROVVIGIONI di"},
    {host::file::CLIFOR, "CLIFOR di"},
    {host::file::LISTINI, "LISTINI di"},
};
// The same twelve files as kFile, in the order handed over for closing. Form_Load passes both
// lists when opening, so a file added to one belongs in the other too.
constexpr int16_t kChiusura[] = {host::file::MOVMAG,       host::file::TFATTU,  host::file::TBOLLE,      host::file::TABAZI,
                                 host::file::TABCOM,       host::file::ANGART,  host::file::SEDI_DIVERSE, host::file::ANAGRA,
                                 host::file::TPAGAME,      host::file::PROVVIGIONI, host::file::CLIFOR,  host::file::LISTINI};

// Digits and backspace pass; any other character beeps and is dropped.
class SoloCifre : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key before the field sees it, and returning false lets it
    // through. The filter watches key presses and leaves other events to QObject.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return QObject::eventFilter(o, e);
        const auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        // Empty text covers keys such as the arrows, and codes below 0x20 cover Enter and Ctrl
        // shortcuts, where Ctrl+C arrives as character 3. Without these tests, navigation and
        // copying would beep and be lost.
        if (t.isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab ||
            t.at(0).unicode() < 0x20 || t.at(0).isDigit())
            return false;
        ui::beep();
        return true;
    }
};

}  // namespace

// Builds the widgets and nothing more. The host files are opened by Form_Load, which can fail and
// report it, as a constructor could not without throwing.
Form1::Form1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kTitoloForm1);
    costruisci();
}

// Covers a window destroyed without a close event. The flag is cleared before closing, here and in
// closeEvent, so whichever runs second finds nothing to do.
Form1::~Form1()
{
    if (caricato_) {
        caricato_ = false;
        chiudiFile();
    }
}

// Creates the widgets first and hooks up the handlers last, because the handlers touch several
// fields at once and need them all to exist. Qt parents own the widgets, so nothing here is
// deleted by hand.
void Form1::costruisci()
{
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));

    auto* lavoro = new QGroupBox(QStringLiteral("Scelta del Lavoro "), this);
    auto* gl = new QGridLayout(lavoro);
    F_BREM = new QComboBox(lavoro);
    F_BREM->setObjectName(QStringLiteral("F_BREM"));
    F_BREM->setMinimumWidth(260);
    // Not cut at 30 characters: a longer name, typed or stored, is refused by the OK button.
    Nome_File = campoTesto(lavoro, "Nome_File", 0, 260);
    // textEdited is emitted for typing but not for setText, so the name stored by F_BREM_Uscita,
    // or the trimming done on entering and leaving the field, does not count as the user's own.
    connect(Nome_File, &QLineEdit::textEdited, this, [this] { nomeDaiParametri_ = false; });
    Sce_Exp = new QGroupBox(QStringLiteral("Tipo Esport"), lavoro);
    Sce_Exp->setObjectName(QStringLiteral("Sce_Exp"));
    Fat_Pro = gruppoOpzioni(this, Sce_Exp, "Fat_Pro", {"Fatture Evase", "Provvigioni"});
    Fat_Pro->setExclusive(false);  // neither option is set until a layout-06 dealer is chosen
    // Stays hidden until F_BREM_Uscita loads a dealer with layout 06.
    Sce_Exp->hide();
    gl->addWidget(new QLabel(QStringLiteral("Cod.Export"), lavoro), 0, 0);
    gl->addWidget(F_BREM, 0, 1);
    gl->addWidget(new QLabel(QStringLiteral("Nome file"), lavoro), 1, 0);
    gl->addWidget(Nome_File, 1, 1);
    gl->addWidget(Sce_Exp, 2, 0, 1, 2);

    auto* selezione = new QGroupBox(QStringLiteral("Selezione documenti"), this);
    auto* gs = new QGridLayout(selezione);
    ComboDepositi = new QComboBox(selezione);
    ComboDepositi->setObjectName(QStringLiteral("ComboDepositi"));
    TData = new CampoData(selezione);
    TData->setObjectName(QStringLiteral("TData"));
    TDataF = new CampoData(selezione);
    TDataF->setObjectName(QStringLiteral("TDataF"));
    LabelDa = new QLabel(QStringLiteral("Da Data Doc."), selezione);
    LabelA = new QLabel(QStringLiteral("A  Data Doc."), selezione);
    Da_Num_Doc = campoTesto(selezione, "Da_Num_Doc", 6, 70);
    A_Num_Doc = campoTesto(selezione, "A_Num_Doc", 6, 70);
    Alfa_Doc = campoTesto(selezione, "Alfa_Doc", 1, 25);
    Reg_Iva = campoTesto(selezione, "Reg_Iva", 2, 30);
    Causale_Mag = campoTesto(selezione, "Causale_Mag", 3, 40);
    gs->addWidget(new QLabel(QStringLiteral("Deposito"), selezione), 0, 0);
    gs->addWidget(ComboDepositi, 0, 1, 1, 3);
    gs->addWidget(LabelDa, 1, 0);
    gs->addWidget(TData, 1, 1);
    gs->addWidget(LabelA, 1, 2);
    gs->addWidget(TDataF, 1, 3);
    gs->addWidget(new QLabel(QStringLiteral("Da N. Doc."), selezione), 2, 0);
    gs->addWidget(Da_Num_Doc, 2, 1);
    gs->addWidget(new QLabel(QStringLiteral("A  N. Doc."), selezione), 2, 2);
    gs->addWidget(A_Num_Doc, 2, 3);
    gs->addWidget(new QLabel(QStringLiteral("/"), selezione), 3, 0);
    gs->addWidget(Alfa_Doc, 3, 1);
    gs->addWidget(new QLabel(QStringLiteral("Registro Iva"), selezione), 3, 2);
    gs->addWidget(Reg_Iva, 3, 3);
    gs->addWidget(new QLabel(QStringLiteral("Caus.Mag."), selezione), 4, 0);
    gs->addWidget(Causale_Mag, 4, 1);

    Frame3 = new QGroupBox(QStringLiteral("Tipo documento da esportare"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto* gt = new QVBoxLayout(Frame3);
    Tipo_Fatt = new QButtonGroup(this);
    Tipo_Fatt->setObjectName(QStringLiteral("Tipo_Fatt"));
    // Turning exclusivity off lets several document types be ticked together. The ids 0 to 4 given
    // below are also the indexes of Selezioni::Tipo_Fatt, and F_BREM_Uscita treats id 4 as the
    // delivery notes, so the order of the captions matters.
    Tipo_Fatt->setExclusive(false);
    const char* tipi[] = {"Fatt. Differita", "Fatt. Immediata", "Fatt. Accompagnatoria", "Nota di Accredito", "Bolle/DTT"};
    for (int i = 0; i < 5; ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(tipi[i]), Frame3);
        c->setObjectName(QStringLiteral("Tipo_Fatt_%1").arg(i));
        Tipo_Fatt->addButton(c, i);
        gt->addWidget(c);
    }

    Frame6 = new QGroupBox(QStringLiteral("Altre Selezioni"), this);
    Frame6->setObjectName(QStringLiteral("Frame6"));
    auto* ga = new QVBoxLayout(Frame6);
    RiEsporta = new QCheckBox(QStringLiteral("Esporta Doc. già esportati"), Frame6);
    RiEsporta->setObjectName(QStringLiteral("RiEsporta"));
    Contrassegna = new QCheckBox(QStringLiteral("Contrassegna Doc. esportati"), Frame6);
    Contrassegna->setObjectName(QStringLiteral("Contrassegna"));
    ga->addWidget(RiEsporta);
    ga->addWidget(Contrassegna);

    auto* direzione = new QGroupBox(QStringLiteral("Direzione Stampa"), this);
    // The position of an option carries meaning: Form_Load and CmdOK_Click take id 2 as "No
    // Stampa", and the device type is the id plus one.
    dstampa = gruppoOpzioni(this, direzione, "dstampa", {"Stampante", "Video", "No Stampa"});
    auto* stampante = corniceStampante(this, "Scegli", Scegli, Nome_Stampante);

    CmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    AltriDati = new QPushButton(QStringLiteral("&Parametri"), this);
    AltriDati->setObjectName(QStringLiteral("AltriDati"));
    CmdExit = new QPushButton(QStringLiteral("&Fine Lav."), this);
    CmdExit->setObjectName(QStringLiteral("CmdExit"));
    for (QPushButton* b : {CmdOK, AltriDati, CmdExit})
        b->setAutoDefault(false);

    auto* sinistra = new QVBoxLayout;
    sinistra->addWidget(lavoro);
    sinistra->addWidget(selezione);
    auto* destra = new QVBoxLayout;
    destra->addWidget(Frame3);
    destra->addWidget(Frame6);
    destra->addWidget(direzione);
    destra->addWidget(stampante);
    auto* alto = new QHBoxLayout;
    alto->addLayout(sinistra);
    alto->addLayout(destra);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(new QLabel(QStringLiteral("Rev.02/10"), this));
    pulsanti->addStretch();
    pulsanti->addWidget(CmdOK);
    pulsanti->addWidget(AltriDati);
    pulsanti->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(alto);
    layout->addLayout(pulsanti);
    layout->addWidget(pannello);

    const auto vuota = [this] { pannello->setCaption(QString()); };
    Campo dealer;
    dealer.svuotaPannello = false;
    dealer.entrata = [this] { F_BREM_Entrata(); };
    dealer.uscita = [this] { F_BREM_Uscita(); };
    installaCampo(F_BREM, pannello, dealer);
    // The code is the part before the first hyphen, so "000123-Name" gives "000123". activated is
    // emitted for a choice by the user and not for setCurrentIndex, which is why riempiFornitori
    // sets the code itself. The rest of p_ follows when the field is left.
    connect(F_BREM, &QComboBox::activated, this,
            [this] { p_.CodConcessionario = F_BREM->currentText().section(QLatin1Char('-'), 0, 0); });

    auto* cifre = new SoloCifre(this);
    for (QLineEdit* c : {Da_Num_Doc, A_Num_Doc, Reg_Iva})
        c->installEventFilter(cifre);
    // One Campo is refilled for field after field, so a handler that is not reassigned carries
    // over to the next one: the two number fields and Reg_Iva share the same entry handler.
    Campo c;
    c.entrata = vuota;
    c.uscita = [this] { Da_Num_Doc_Uscita(); };
    installaCampo(Da_Num_Doc, pannello, c);
    c.uscita = [this] { A_Num_Doc_Uscita(); };
    installaCampo(A_Num_Doc, pannello, c);
    // A blank register falls back to 01, the same value Form_Load starts with.
    c.uscita = [this] {
        if (Reg_Iva->text().trimmed().isEmpty())
            Reg_Iva->setText(QStringLiteral("01"));
    };
    installaCampo(Reg_Iva, pannello, c);
    c.entrata = [this] {
        Nome_File->setText(Nome_File->text().trimmed());
        pannello->setCaption(QString());
    };
    c.uscita = [this] { Nome_File->setText(Nome_File->text().trimmed()); };
    installaCampo(Nome_File, pannello, c);
    c.entrata = [this] {
        Alfa_Doc->setText(Alfa_Doc->text().trimmed());
        pannello->setCaption(QString());
    };
    // Without this reset, leaving Alfa_Doc would run the handler that trims Nome_File.
    c.uscita = nullptr;
    installaCampo(Alfa_Doc, pannello, c);
    ApplicaAlfaDoc(Alfa_Doc);
    Campo data;
    // The first date cannot be entered before a dealer code is set: focus is sent back to the
    // dealer list.
    data.entrata = [this] {
        if (p_.CodConcessionario.isEmpty()) {
            F_BREM->setFocus(Qt::OtherFocusReason);
            return;
        }
        pannello->setCaption(QString());
    };
    data.uscita = [this] { TData_Uscita(); };
    installaCampo(TData, pannello, data);
    data.entrata = vuota;
    data.uscita = [this] { TDataF_Uscita(); };
    installaCampo(TDataF, pannello, data);
    installaCampo(Causale_Mag, pannello, {});

    connect(ComboDepositi, &QComboBox::activated, this, [] {});
    // idClicked comes from a click and not from setChecked, so the option preset by F_BREM_Uscita
    // does not run Fat_Pro_Click.
    connect(Fat_Pro, &QButtonGroup::idClicked, this, [this](int i) { Fat_Pro_Click(i); });
    connect(Tipo_Fatt, &QButtonGroup::idClicked, this, [this] { pannello->setCaption(QString()); });
    connect(Scegli, &QPushButton::clicked, this, [this] { scegli_Click(Nome_Stampante, this, dispositivo()); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(AltriDati, &QPushButton::clicked, this, [this] { AltriDati_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { close(); });
}

// The order matters: the parameter store is located first, then the menu entry is made, then the
// host files are opened, and the lists that read them are filled last. Each false return comes
// before caricato_ is set, so neither closeEvent nor the destructor will then try to close the
// files.
bool Form1::Form_Load()
{
    adjustSize();
    CentraForm(this);
    h_ = hWnd(this);
    try {
        CartellaWindows = DirWindows();
        const QString db = PercorsoDbVuoti();
        FileParametri_ = FileParametriDa(db);
        // With no parameter file name, the text in db is itself shown as the error message.
        if (FileParametri_.isEmpty()) {
            // Without the company's archive folder there is no dealer store to work on.
            ui::messageBox(db, QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Critical);
            return false;
        }
        TipoProgramma = 10;
        dstampa->button(2)->setChecked(true);
        ScriviVasOpenIni();
    } catch (const std::exception& e) {
        const auto [n, testo] = descriviErrore(e);
        ui::messageBox(QStringLiteral("Si è verificato l'errore ") + QString::number(n), QStringLiteral("Attenzione"),
                       ui::Buttons::OK, ui::Icon::Exclamation);
        return false;
    }
    if (!CreaAggancioSuMenuVastro(QStringLiteral("VELMEXPO"), QStringLiteral("Export Documenti di Vendita"), QStringLiteral("1"),
                                  QStringLiteral("Ruvi"), QCoreApplication::applicationDirPath()))
        return false;
    if (!ApriLibrerieEFile(h_, kFile, kChiusura))
        return false;
    // Set as soon as the files are open and before the remaining steps, so that the destructor
    // closes them even if one of those steps throws.
    caricato_ = true;
    // Runs while the files are open and before the user can start a new export from this window.
    CompletaExportInterrotti(h_, FileParametri_, kTitoloForm1);
    dispositivo().collega(dstampa, this);
    CaricaDepositi(h_, *ComboDepositi);
    ComboDepositi->setCurrentIndex(0);
    pannello->setCaption(QString());
    Nome_Stampante->setText(dispositivo().NomeStampante());
    Tipo_Fatt->button(0)->setChecked(true);
    Reg_Iva->setText(QStringLiteral("01"));
    Contrassegna->setChecked(true);
    riempiFornitori();
    return true;
}

// addItems appends without clearing, so calling this on a filled list would duplicate the dealers.
// Form_Load calls it once on the empty list, and AltriDati_Click calls it when the count is zero.
// With no dealers, p_ keeps its empty code and CmdOK_Click refuses to run.
void Form1::riempiFornitori()
{
    const QStringList voci = ListaFornitori(FileParametri_);
    F_BREM->addItems(voci);
    if (!voci.isEmpty()) {
        F_BREM->setCurrentIndex(0);
        p_.CodConcessionario = F_BREM->currentText().section(QLatin1Char('-'), 0, 0);
    }
}

// Does not look at caricato_ itself: the callers test and clear the flag first.
void Form1::chiudiFile()
{
    ChiudiFileELibrerie(h_, kChiusura);
}

void Form1::closeEvent(QCloseEvent* evento)
{
    if (caricato_) {
        caricato_ = false;
        chiudiFile();
    }
    QWidget::closeEvent(evento);
}

// An index of -1 means there is no dealer to pick, so entering the list leads straight to the
// parameters dialog, where dealers are kept.
void Form1::F_BREM_Entrata()
{
    if (F_BREM->currentIndex() == -1) {
        AltriDati_Click();
        return;
    }
    pannello->setCaption(QStringLiteral("Codice del Concessionario"));
}

// The inner block destroys the dialog before the list is read again. Focus then returns to the
// dealer list, and leaving it makes F_BREM_Uscita load the dealer afresh from the parameter file,
// so p_ is not left with the values from before the dialog.
void Form1::AltriDati_Click()
{
    {
        ParClienti form(FileParametri_, this);
        form.exec();
    }
    if (F_BREM->count() == 0)
        riempiFornitori();
    F_BREM->setFocus(Qt::OtherFocusReason);
}

// Loads the chosen dealer and adapts the window to its layout. It runs each time the field is left
// with a code set, and a dealer that loads replaces whatever name was typed in Nome_File with the
// stored destination.
void Form1::F_BREM_Uscita()
{
    if (p_.CodConcessionario.trimmed().isEmpty())
        return;
    // Undoes the hiding done for a previous layout 07 dealer, before any early return can leave
    // the window without these controls.
    for (QWidget* w : std::initializer_list<QWidget*>{Frame3, Reg_Iva, Causale_Mag, Frame6, Alfa_Doc})
        w->show();
    // The load works on a copy, so when the dealer does not exist p_ keeps its earlier values
    // except for the two fields copied back below.
    Concessionario nuovo = p_;
    const EsitoCaricamento esito = CaricaConcessionario(FileParametri_, nuovo);
    if (esito == EsitoCaricamento::NonEsiste) {
        p_.ConcessionarioU = nuovo.ConcessionarioU;
        p_.CodCliDaTelefon = nuovo.CodCliDaTelefon;
        ui::messageBox(QStringLiteral("Il Fornitore indicato non esiste."), kTitoloForm1, ui::Buttons::OK, ui::Icon::Information);
        Nome_File->clear();
        nomeDaiParametri_ = false;
        F_BREM->setFocus(Qt::OtherFocusReason);
        return;
    }
    p_ = nuovo;
    Nome_File->setText(p_.Nome_File_Bolle);
    nomeDaiParametri_ = true;
    Alfa_Doc->setText(p_.Tutti_Doc_Serie);
    Causale_Mag->setText(p_.Tutti_Doc_Causa);
    // The dealer has already been taken into p_ here, but the return skips the layout rules below,
    // so the document types keep the state they had.
    if (esito == EsitoCaricamento::SenzaPuntiVendita) {
        ui::messageBox(QStringLiteral("Il Fornitore non ha codicata la lista dei Punti Vendita."), kTitoloForm1, ui::Buttons::OK,
                       ui::Icon::Information);
        AltriDati->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString& t = p_.CodiceTracciato;
    Sce_Exp->setVisible(t == QLatin1String("06"));
    // The group starts non-exclusive so that it can have no choice at all. Once an option is set,
    // it becomes exclusive, and a choice already made is kept.
    if (t == QLatin1String("06") && Fat_Pro->checkedId() < 0) {
        Fat_Pro->setExclusive(true);
        Fat_Pro->button(0)->setChecked(true);
    }
    if (t == QLatin1String("07")) {
        for (QWidget* w : std::initializer_list<QWidget*>{Frame3, Frame6, Reg_Iva, Alfa_Doc, Causale_Mag})
            w->hide();
    }
    // The field shows the dealer's stored value and is not open to typing once a layout has been
    // applied.
    Causale_Mag->setEnabled(false);
    // These layouts export delivery notes and match cases 1, 2 and 4 of the switch in CmdOK_Click,
    // so the two places must change together. For "04", types 0 to 3 are cleared and disabled,
    // type 4 is ticked and the register is disabled. For "06", type 0 is ticked, types 1 to 3 keep
    // their ticks and type 4 is cleared.
    const bool bolle = t == QLatin1String("01") || t == QLatin1String("02") || t == QLatin1String("04");
    for (int i = 0; i < 4; ++i) {
        Tipo_Fatt->button(i)->setEnabled(!bolle);
        if (bolle)
            Tipo_Fatt->button(i)->setChecked(false);
    }
    if (!bolle)
        Tipo_Fatt->button(0)->setChecked(true);
    Tipo_Fatt->button(4)->setChecked(bolle);
    Tipo_Fatt->button(4)->setEnabled(false);
    Reg_Iva->setEnabled(!bolle);
}

// Switches the window between invoices (index 0) and commissions (index 1), enabling the document
// filters for invoices alone.
void Form1::Fat_Pro_Click(int indice)
{
    Fat_Pro->setExclusive(true);
    Fat_Pro->button(indice)->setChecked(true);
    const bool fatture = indice == 0;
    Frame3->setEnabled(fatture);
    for (QWidget* w : std::initializer_list<QWidget*>{ComboDepositi, Alfa_Doc, Da_Num_Doc, A_Num_Doc})
        w->setEnabled(fatture);
    // CmdOK_Click refuses a number equal to zero, and these fields are now disabled, so the full
    // range is filled in for the user.
    if (!fatture) {
        Da_Num_Doc->setText(QStringLiteral("000001"));
        A_Num_Doc->setText(QStringLiteral("999999"));
    }
    LabelDa->setText(fatture ? QStringLiteral("Da Data Doc.") : QStringLiteral("Da Data Mat."));
    LabelA->setText(fatture ? QStringLiteral("A Data Doc.") : QStringLiteral("A Data Mat."));
}

// A field left blank takes today's date. If CompletaData rejects the text, DataIniziale keeps its
// previous value, and CmdOK_Click works both dates out again from the fields.
void Form1::TData_Uscita()
{
    if (TData->testo() == TData->vuoto())
        TData->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    if (CompletaData(*TData))
        DataIniziale = RovesciaData(TData->testo()).toInt();
}

void Form1::TDataF_Uscita()
{
    if (TDataF->testo() == TDataF->vuoto())
        TDataF->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    if (!CompletaData(*TDataF))
        return;
    DataFinale = RovesciaData(TDataF->testo()).toInt();
    // The dates are compared as plain integers, which relies on RovesciaData putting the year
    // first. Equal dates pass, giving a range of one day.
    if (DataFinale < DataIniziale) {
        ui::beep();
        ui::messageBox(QStringLiteral("La Data Finale deve essere superiore alla data Iniziale"), kTitoloForm1, ui::Buttons::OK,
                       ui::Icon::Information);
        TData->setFocus(Qt::OtherFocusReason);
    }
}

// Pads to six digits by keeping the right end: "42" becomes "00000042" and then "000042". A blank
// field becomes 000001, the lowest number CmdOK_Click accepts.
void Form1::Da_Num_Doc_Uscita()
{
    const QString t = Da_Num_Doc->text().trimmed();
    Da_Num_Doc->setText(t.isEmpty() ? QStringLiteral("000001") : (QStringLiteral("000000") + t).right(6));
}

void Form1::A_Num_Doc_Uscita()
{
    const QString t = A_Num_Doc->text().trimmed();
    A_Num_Doc->setText(t.isEmpty() ? QStringLiteral("999999") : (QStringLiteral("000000") + t).right(6));
    // Compared by value after the padding. From 000010 to 000005 is refused and focus goes back to
    // the first number, while equal numbers select a single document.
    if (vb::ValOZero(Da_Num_Doc->text()) > vb::ValOZero(A_Num_Doc->text())) {
        ui::beep();
        ui::messageBox(QStringLiteral("Il numero finale deve essere maggiore dell'iniziale"), kTitoloForm1, ui::Buttons::OK,
                       ui::Icon::Information);
        Da_Num_Doc->setFocus(Qt::OtherFocusReason);
    }
}

// Tells the user why the request stops and puts focus on the field to correct. It returns void so
// that CmdOK_Click can refuse and leave in one statement.
void Form1::rifiuta(const QString& testo, QWidget* fuoco)
{
    ui::beep();
    ui::messageBox(testo, kTitoloForm1, ui::Buttons::OK, ui::Icon::Information);
    fuoco->setFocus(Qt::OtherFocusReason);
}

// Works in stages: check the fields, settle the file names, collect the selections, open the
// listing device, run the export, close the device. Every refusal comes before the device is
// opened and the Esportazione is created, so a refused request has exported nothing.
void Form1::CmdOK_Click()
{
    ProgressivoRiga = 0;
    const QString& t = p_.CodiceTracciato;
    if (p_.CodConcessionario.trimmed().isEmpty())
        return rifiuta(QStringLiteral("Occorre selezionare il Concessionario."), F_BREM);
    const bool l06 = t == QLatin1String("06");
    const bool l07 = t == QLatin1String("07");
    if (l06 && Fat_Pro->checkedId() < 0)
        return rifiuta(QStringLiteral("Occorre scegliere il tipo di documenti da esportare."), Fat_Pro->button(0));
    // The dates are checked again here: a field may hold a text that never passed its leave check.
    for (CampoData* campo : {TData, TDataF}) {
        if (campo->testo() != campo->vuoto() && !ControllaData(campo->testo()))
            return rifiuta(QStringLiteral("Data non valida."), campo);
    }
    // Zero stands for a date not given, which happens when the field was not left since leaving it
    // blank fills in today. Layout 02 refuses a zero final date just below.
    DataIniziale = TData->testo() == TData->vuoto() ? 0 : RovesciaData(NormalizzaData(TData->testo())).toInt();
    DataFinale = TDataF->testo() == TDataF->vuoto() ? 0 : RovesciaData(NormalizzaData(TDataF->testo())).toInt();
    if (Nome_File->text().trimmed().size() > kLunghezzaNomeFile)
        return rifiuta(QStringLiteral("Il nome del file non può superare i %1 caratteri.").arg(kLunghezzaNomeFile), Nome_File);
    if (t == QLatin1String("02")) {
        if (DataFinale == 0)
            return rifiuta(QStringLiteral("Occorre indicare la data finale."), TDataF);
        // Joins "BL" and the dealer code in six digits to the name: "C:\exp\" with dealer 1234
        // becomes "C:\exp\BL001234".
        Nome_File->setText(Nome_File->text() + QStringLiteral("BL") + (QStringLiteral("000000") + p_.CodConcessionario).right(6));
    }
    if (Nome_File->text().trimmed().isEmpty())
        return rifiuta(QStringLiteral("Occorre indicare il nome del file da generare."), Nome_File);
    if (vb::ValOZero(Da_Num_Doc->text()) == 0)
        return rifiuta(QStringLiteral("Inserire il numero del primo documento da trattare."), Da_Num_Doc);
    if (vb::ValOZero(A_Num_Doc->text()) == 0)
        return rifiuta(QStringLiteral("Inserire il numero dell'ultimo documento da trattare."), A_Num_Doc);

    // Layouts 06 and 07 have fixed file names, and Nome_File is the text put in front of them. For
    // the other layouts both names stay empty and Nome_File is the whole destination.
    QString primo, secondo;
    if (l06 && Fat_Pro->checkedId() == 0) {
        primo = QStringLiteral("T_FATTUR.TXT");
        secondo = QStringLiteral("R_FATTUR.TXT");
    } else if (l06) {
        primo = QStringLiteral("PROVVI.TXT");
    } else if (l07) {
        primo = QStringLiteral("DDT.tbo");
        secondo = QStringLiteral("DDT.rbo");
    }
    const QString cartella = Nome_File->text();
    // A stored destination without its folder (a damaged parameter) would land wherever the program
    // was started: only a name the user typed goes there.
    const QString nomePrimo = cartella + primo;
    // The names are joined with no separator added, so a folder must end with one: "C:\exp\" gives
    // "C:\exp\DDT.tbo", while "C:\exp" gives "C:\expDDT.tbo". As the fixed names hold no slash,
    // one found here comes from Nome_File.
    if (nomeDaiParametri_ && !nomePrimo.contains(QLatin1Char('\\')) && !nomePrimo.contains(QLatin1Char('/')))
        return rifiuta(QStringLiteral("La destinazione ") + nomePrimo +
                           QStringLiteral(" indicata nei parametri del concessionario non comprende la cartella. "
                                          "Impossibile proseguire."),
                       Nome_File);
    // Layout 07 also needs an existing source file, named in the dealer's parameters and looked
    // for under the same prefix as the output.
    if (l07) {
        const QString origine = cartella + p_.Nm_File_Ori;
        const QFileInfo info(win::resolvePath(origine));
        // A blank source name is left to the next test. Otherwise origine would be just the
        // folder, which exists without being a file, and the user would get the wrong message.
        if (!p_.Nm_File_Ori.trimmed().isEmpty() && info.exists() && !info.isFile())
            return rifiuta(QStringLiteral("Il file ") + origine + QStringLiteral(" non è un file ordinario. Impossibile Proseguire."),
                           Nome_File);
        if (p_.Nm_File_Ori.trimmed().isEmpty() || !info.isFile())
            return rifiuta(QStringLiteral("Il file ") + origine + QStringLiteral(" non esiste. Impossibile Proseguire."), Nome_File);
    }
    Selezioni s;
    s.Nome_File = cartella;
    s.accodaPrimo = false;
    s.accodaSecondo = false;
    if (QFileInfo(win::resolvePath(nomePrimo)).isFile()) {
        const auto r = ui::messageBox(QStringLiteral("Il file ") + nomePrimo +
                                          QStringLiteral(" gia esiste. Vuoi Cancellare il File ?\r\n(Rispondendo No i documenti "
                                                         "esportati verranno accodati al file esistente)"),
                                      QStringLiteral("Attenzione!"), ui::Buttons::YesNo);
        // One answer, asked about the first file, decides for both: No appends to them and Yes
        // leaves both flags false.
        s.accodaPrimo = s.accodaSecondo = r == ui::Answer::No;
    }
    // The first three characters of the entry are the depot code. An empty list gives an empty
    // code.
    s.CodDepSel = ComboDepositi->currentText().left(3);
    s.DataIniziale = DataIniziale;
    s.DataFinale = DataFinale;
    s.Da_Num_Doc = Da_Num_Doc->text();
    s.A_Num_Doc = A_Num_Doc->text();
    s.Alfa_Doc = Alfa_Doc->text();
    s.Reg_Iva = Reg_Iva->text();
    for (int i = 0; i < 5; ++i)
        s.Tipo_Fatt[size_t(i)] = Tipo_Fatt->button(i)->isChecked();
    s.RiEsporta = RiEsporta->isChecked();
    s.Contrassegna = Contrassegna->isChecked();
    s.NoStampa = dstampa->checkedId() == 2;

    DispositivoUscita& uscita = dispositivo();
    // Turns the option ids 0, 1 and 2 into device types 1, 2 and 3.
    uscita.TipoDispositivo = int16_t(dstampa->checkedId() + 1);
    // "No Stampa" opens nothing: the lines go to the export files only.
    if (!s.NoStampa && uscita.init_dispositivo())
        return;
    EsitoRun esito = EsitoRun::Fatto;
    {
        ui::Hourglass clessidra;
        Esportazione run(h_, p_, s, FileParametri_, [](QString& riga) { output_riga(riga); });
        const int valore = int(vb::ValOZero(t));
        // Turns the layout text into a number: "06" gives 6, while a value outside 0 to 7, such as
        // "12", gives 0. Numbers without a case of their own, 0, 3 and 5, take the default branch
        // and search the invoices.
        run.TipoExp = int16_t(valore >= 0 && valore <= 7 ? valore : 0);
        run.ProgressivoRiga = ProgressivoRiga;
        ProteggiSub(QStringLiteral("CmdOK_Click"), [&] {
            switch (run.TipoExp) {
            case 1:
            case 2:
            case 4:
                esito = run.Ricerca_Bolle();
                break;
            case 6:
                esito = Fat_Pro->checkedId() == 0 ? run.Ricerca_Fatture(primo, secondo) : run.Ricerca_Provvigioni(primo);
                break;
            case 7:
                esito = run.Genera_File_Consorzio(primo, secondo);
                break;
            default:
                esito = run.Ricerca_Fatture(primo, secondo);
                break;
            }
        });
        // The run counts on its own copy, started from the zero set at the top, and its final
        // value is brought back here.
        ProgressivoRiga = run.ProgressivoRiga;
    }
    // A refused or abandoned run rolled back whatever it had begun: its box said why.
    ProteggiSub(QStringLiteral("CmdOK_Click"), [&] {
        // An empty text marks a normal end. The call is also made for "No Stampa", where
        // init_dispositivo was skipped.
        uscita.chiudi_dispositivo(esito == EsitoRun::Fatto
                                      ? QString()
                                      : QStringLiteral("Elaborazione interrotta: non è stato esportato nulla, nessun documento "
                                                       "è stato contrassegnato e i file di export sono rimasti invariati."));
    });
    pannello->setCaption(QString());
    // A bad path sends the user to the file name. After any other outcome focus goes to the dealer
    // list, ready for the next export, and leaving it reloads the dealer and the stored
    // destination.
    if (esito == EsitoRun::PercorsoErrato)
        Nome_File->setFocus(Qt::OtherFocusReason);
    else
        F_BREM->setFocus(Qt::OtherFocusReason);
}

}  // namespace cellarix::velmexpo
