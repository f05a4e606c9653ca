#include "VELMREXC/forms/FrmVbRegAcc.h"

#include "VELMREXC/forms/FRMRiDAA.h"
#include "platform/host/FileHost.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "registers/Avvio.h"
#include "registers/Progressivi.h"
#include "registers/Unita.h"
#include "registers/forms/Registro.h"
#include "regparams/ParametriRegistro.h"
#include "regparams/forms/FrmParReg.h"
#include "shared/forms/Controlli.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Convenzioni.h"
#include "shared/helpers/CellarixHelp.h"
#include "shared/host/Librerie.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/output/Frmlstamp.h"
#include "shared/text/VbText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace cellarix::velmrexc {

namespace {

const QString kTitolo = QStringLiteral("Registro merci  in sospensione di Accisa");

namespace F = host::file;
constexpr registri::FileRegistro kFileAperti[] = {
    {F::ANAGRA, "ANAGRA"}, {F::CLIFOR, "CLIFOR"}, {F::TABAZI, "TABAZI"}, {F::TABCOM, "TABCOM"},
    {F::ANGART, "ANGART DI"}, {F::MOVMAG, "MOVMAG"}, {F::CONART, "CONART"}, {F::CONBAK, "CONBAK"},
    {F::ANGBAK, "ANGBAK"}, {F::LISTINI, "LISTINI"},
};
constexpr int16_t kFileChiusi[] = {3, 0, 14, 1, 8, 15, 4, 5, 2, 29};

}  // namespace

FrmVbRegAcc::FrmVbRegAcc(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmVbRegAcc"));
    setWindowTitle(kTitolo);
    costruisci();
}

FrmVbRegAcc::~FrmVbRegAcc()
{
    if (caricato_)
        Form_Unload();
}

void FrmVbRegAcc::costruisci()
{
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));

    auto* selezioni = registri::CorniceSelezioni(this, ComboDepositi, TData, "TData", TDataF, "TDataF");

    auto* tipo = new QGroupBox(QStringLiteral("Tipo stampa"), this);
    Tstampa = gruppoOpzioni(this, tipo, "Tstampa", {"Prova", "Definitiva", "Verifica"});
    auto* direzione = new QGroupBox(QStringLiteral("Direzione Stampa"), this);
    dstampa = gruppoOpzioni(this, direzione, "dstampa", {"Stampante", "Video", "File"});

    auto* stampante = corniceStampante(this, "scegli", scegli, Nome_Stampante);

    auto* altre = new QGroupBox(QStringLiteral("Altre Selezioni"), this);
    auto* colonna = new QVBoxLayout(altre);
    Command1 = new QPushButton(QStringLiteral("&Inserisci Rientri DAA"), altre);
    Command1->setObjectName(QStringLiteral("Command1"));
    Ripristina_Stampa = new QCheckBox(QStringLiteral("Ripristina la  Stampa"), altre);
    Ripristina_Stampa->setObjectName(QStringLiteral("Ripristina_Stampa"));
    Escluso_Acc_Zero = new QCheckBox(QStringLiteral("Escludi Accisa=0"), altre);
    Escluso_Acc_Zero->setObjectName(QStringLiteral("Escluso_Acc_Zero"));
    colonna->addWidget(Command1);
    colonna->addWidget(Ripristina_Stampa);
    colonna->addWidget(Escluso_Acc_Zero);

    Par_Reg = new QPushButton(QStringLiteral("&Par.Registro"), this);
    Par_Reg->setObjectName(QStringLiteral("Par_Reg"));
    CmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdExit = new QPushButton(QStringLiteral("&Fine Lav."), this);
    CmdExit->setObjectName(QStringLiteral("CmdExit"));
    for (QPushButton* b : {scegli, Command1, Par_Reg, CmdOK, CmdExit})
        b->setAutoDefault(false);

    auto* menu = new QMenuBar(this);
    QAction* help = menu->addAction(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("help"));
    connect(help, &QAction::triggered, this, [] { CellarixHelp(); });

    auto* sinistra = new QVBoxLayout;
    sinistra->addWidget(selezioni);
    sinistra->addWidget(tipo);
    sinistra->addWidget(direzione);
    sinistra->addWidget(stampante);
    auto* destra = new QVBoxLayout;
    destra->addWidget(altre);
    destra->addStretch();
    auto* alto = new QHBoxLayout;
    alto->addLayout(sinistra);
    alto->addLayout(destra);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(Par_Reg);
    pulsanti->addStretch();
    pulsanti->addWidget(CmdOK);
    pulsanti->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(alto);
    layout->addLayout(pulsanti);
    layout->addWidget(pannello);

    periodo_ = new registri::CampiPeriodo(TData, TDataF, pannello, this);
    connect(ComboDepositi, &QComboBox::activated, this, [this] { ComboDepositi_Click(); });
    connect(dstampa, &QButtonGroup::idClicked, this, [this](int i) { registri::dstampa_Click(scegli, i); });
    connect(Tstampa, &QButtonGroup::idClicked, this, [this](int i) { Tstampa_Click(i); });
    connect(Escluso_Acc_Zero, &QCheckBox::toggled, this,
            [this](bool spuntato) { r_.EscludiAccisaZero = spuntato ? 1 : 0; });
    connect(Ripristina_Stampa, &QCheckBox::clicked, this, [this] { Ripristina_Stampa_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(scegli, &QPushButton::clicked, this, [this] { scegli_Click(Nome_Stampante, this, dispositivo()); });
    connect(Par_Reg, &QPushButton::clicked, this, [this] { Par_Reg_Click(); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { close(); });
}

// --- start-up and stop ---------------------------------------------------------------------------

bool FrmVbRegAcc::Form_Load()
{
    adjustSize();
    CentraForm(this);
    r_.NCatVin = 900;
    r_.NFormati = 20;
    CartellaWindows = DirWindows();
    Tstampa->button(0)->setChecked(true);
    dstampa->button(0)->setChecked(true);
    scegli->setEnabled(true);
    Escluso_Acc_Zero->setChecked(true);
    r_.EscludiAccisaZero = 1;
    TipoProgramma = 3;
    periodo_->impostaFine(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    r_.DataFinale = periodo_->DataFinale;

    r_.handle = hWnd(this);
    r_.titolo = windowTitle();
    dispositivo().collega(dstampa, this);
    if (!registri::AvviaRegistro(r_.handle, kFileAperti))
        return false;
    caricato_ = true;
    QString errore;
    r_.percorsoParametri = PercorsoParametriRegistri(&errore);
    if (r_.percorsoParametri.isEmpty())
        ui::messageBox(errore, windowTitle(), ui::Buttons::OK, ui::Icon::Information);
    else
        registri::CompletaFileSospeso(r_.handle, r_.percorsoParametri, windowTitle());
    if (!VerificaParCantina())
        return false;
    ReimpostaStampa();
    Nome_Stampante->setText(dispositivo().NomeStampante());
    return true;
}

void FrmVbRegAcc::closeEvent(QCloseEvent* evento)
{
    if (caricato_)
        Form_Unload();
    QWidget::closeEvent(evento);
}

void FrmVbRegAcc::Form_Unload()
{
    if (scaricato_)
        return;
    scaricato_ = true;
    registri::ChiudiRegistro(r_.handle, kFileChiusi);
}

void FrmVbRegAcc::ReimpostaStampa()
{
    r_.ReimpostaStampa();
    pannello->setCaption(QString());
}

// --- options and deposit -------------------------------------------------------------------------

void FrmVbRegAcc::LeggiFileIni()
{
    if (Ripristina_Stampa->isChecked()) {
        Ripristina_Stampa->setChecked(false);
        Ripristina_Stampa_Click();
    }
    r_.opzioni = velmrexc::LeggiFileIni(CartellaWindows + QStringLiteral("CANTINA.INI"));
}

bool FrmVbRegAcc::VerificaParCantina()
{
    r_.OKSflegga = 0;
    LeggiFileIni();
    ComboDepositi->clear();
    registri::CaricaDepositiRegistro(r_.handle, *ComboDepositi, windowTitle());
    if (ComboDepositi->count() == 0 || ComboDepositi->itemText(0) == QLatin1String("9999"))
        return false;
    // The working deposit is the one whose code it names.
    int indice = 0;
    double lavoro = 0;
    try {
        lavoro = vb::Val(r_.opzioni.DepLav);
    } catch (const std::overflow_error&) {
        lavoro = 0;
    }
    if (lavoro != 0)
        indice = std::max(0, registri::IndiceDeposito(*ComboDepositi, r_.opzioni.DepLav));
    ComboDepositi->setCurrentIndex(indice);
    ComboDepositi_Click();
    return true;
}

void FrmVbRegAcc::ComboDepositi_Click()
{
    r_.CodDepSel = ComboDepositi->currentText().left(3);
    r_.LeggiParRegistro(r_.CodDepSel);
    if (registri::StampatoInDefinitivo(r_.ProgrDep)) {
        const QString d = r_.ProgrDep.left(8);
        const QDate data = QDate(d.mid(4, 4).toInt(), d.mid(2, 2).toInt(), d.left(2).toInt());
        if (data.isValid()) {
            periodo_->impostaInizio(data.addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
            r_.DataIniziale = periodo_->DataIniziale;
            return;
        }
    }
    TData->clear();
    periodo_->DataIniziale = 0;
    r_.DataIniziale = 0;
}

// --- controls ------------------------------------------------------------------------------------

void FrmVbRegAcc::Tstampa_Click(int indice)
{
    registri::Tstampa_Click(indice, dstampa, nullptr, scegli);
}

void FrmVbRegAcc::Ripristina_Stampa_Click()
{
    if (Ripristina_Stampa->isChecked()) {
        Tstampa->button(0)->setEnabled(true);
        Tstampa->button(0)->setChecked(true);
        Tstampa_Click(0);
        Tstampa->button(1)->setEnabled(false);
        Tstampa->button(2)->setEnabled(false);
        r_.OKSflegga = 1;
        if (r_.opzioni.RiStampa == QLatin1String("SI")) {
            ui::beep();
            ui::messageBox(QStringLiteral("Non è ammessa la ristampa attivata in CANTINA.INI con il Ripristino dei "
                                          "movimenti"),
                           windowTitle(), ui::Buttons::OK, ui::Icon::Information);
            Ripristina_Stampa->setChecked(false);
            Ripristina_Stampa_Click();
        }
    } else {
        Tstampa->button(1)->setEnabled(true);
        Tstampa->button(2)->setEnabled(true);
        r_.OKSflegga = 0;
    }
}

void FrmVbRegAcc::Command1_Click()
{
    ui::Hourglass clessidra;
    pannello->setCaption(QStringLiteral("Esame Movimenti in Corso, Attendere prego"));
    FRMRiDAA rientri(this);
    rientri.rientri().CodDepSel = r_.CodDepSel;
    rientri.rientri().CausaleRientro = r_.parametri.CausaleRientro;
    rientri.rientri().EscludiAccisaZero = r_.EscludiAccisaZero;
    rientri.Mostra();
    pannello->setCaption(QString());
}

void FrmVbRegAcc::Par_Reg_Click()
{
    if (!ConfermaVariazioneParametri())
        return;
    QString progressivi = r_.ProgrDep;
    if (!parametri_)
        parametri_ = new FrmParReg(this);
    parametri_->Mostra(3, progressivi, r_.CodDepSel);
    VerificaParCantina();
}

void FrmVbRegAcc::CmdOK_Click()
{
    if (r_.opzioni.RiStampa == QLatin1String("SI"))
        Tstampa->button(0)->setChecked(true);
    if (!periodo_->controlla())
        return;
    r_.DataIniziale = periodo_->DataIniziale;
    r_.DataFinale = periodo_->DataFinale;
    Selezioni s;
    s.Tstampa = Tstampa->checkedId();
    s.TData = TData->testo();
    s.TDataF = TDataF->testo();
    s.DepositoScelto = ComboDepositi->currentText();
    AzioniForm azioni;
    azioni.pannello = [this](const QString& t) { pannello->mostraAvanzamento(t); };
    azioni.fuocoTData = [this] { TData->setFocus(Qt::OtherFocusReason); };
    azioni.finisciRipristino = [this] {
        Ripristina_Stampa->setChecked(false);
        Ripristina_Stampa_Click();
    };
    if (r_.EseguiStampa(s, dstampa->checkedId(), azioni))
        ReimpostaStampa();
}

}  // namespace cellarix::velmrexc
