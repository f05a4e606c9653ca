#include "VELMRBOT/forms/FrmVbRegImb.h"

#include "platform/host/FileHost.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "registers/Avvio.h"
#include "registers/Progressivi.h"
#include "registers/forms/Registro.h"
#include "regparams/forms/FrmParReg.h"
#include "shared/forms/Controlli.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Convenzioni.h"
#include "shared/helpers/CellarixHelp.h"
#include "shared/host/Depositi.h"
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

namespace cellarix::velmrbot {

namespace {

const QString kTitolo = QStringLiteral("Registro di Imbottigliamento");

namespace F = host::file;
constexpr registri::FileRegistro kFileAperti[] = {
    {F::ANAGRA, "ANAGRA"}, {F::TABAZI, "TABAZI"}, {F::TABCOM, "TABCOM"}, {F::ANGART, "ANGART DI"},
    {F::MOVMAG, "MOVMAG"}, {F::CONART, "CONART"}, {F::CONBAK, "CONBAK"}, {F::ANGBAK, "ANGBAK"},
    {F::UPREZZI, "UPREZZI"},
};
constexpr int16_t kFileChiusi[] = {0, 14, 1, 8, 15, 4, 5, 2, 54};

QCheckBox* casella(QWidget* parent, const char* nome, const char* testo)
{
    auto* c = new QCheckBox(QString::fromUtf8(testo), parent);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

double valore(const QString& t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

}  // namespace

FrmVbRegImb::FrmVbRegImb(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmVbRegImb"));
    setWindowTitle(kTitolo);
    costruisci();
}

FrmVbRegImb::~FrmVbRegImb()
{
    if (caricato_)
        Form_Unload();
}

void FrmVbRegImb::costruisci()
{
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));

    auto* selezioni = registri::CorniceSelezioni(this, ComboDepositi, TData, "TData", TDataF, "TDataF");

    auto* tipo = new QGroupBox(QStringLiteral("Tipo stampa"), this);
    tstampa = gruppoOpzioni(this, tipo, "tstampa", {"Prova", "Definitiva"});
    auto* direzione = new QGroupBox(QStringLiteral("Direzione Stampa"), this);
    dstampa = gruppoOpzioni(this, direzione, "dstampa", {"Stampante", "Video", "File"});

    auto* stampante = corniceStampante(this, "scegli", scegli, Nome_Stampante);

    auto* altre = new QGroupBox(QStringLiteral("Altre Selezioni"), this);
    auto* colonna = new QVBoxLayout(altre);
    Formato_A4 = casella(altre, "Formato_A4", "Stampa su formato A4 ");
    Stampa_Riga3 = casella(altre, "Stampa_Riga3", "Stampa 3^ Riga da Artico ");
    Solo_Riepilogo = casella(altre, "Solo_Riepilogo", "Stampa solo Riepilogo");
    for (QCheckBox* c : {Formato_A4, Stampa_Riga3, Solo_Riepilogo})
        colonna->addWidget(c);

    Par_Reg = new QPushButton(QStringLiteral("&Parametri Registro"), this);
    Par_Reg->setObjectName(QStringLiteral("Par_Reg"));
    CmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdExit = new QPushButton(QStringLiteral("&Fine Lav."), this);
    CmdExit->setObjectName(QStringLiteral("CmdExit"));
    for (QPushButton* b : {Par_Reg, CmdOK, CmdExit})
        b->setAutoDefault(false);

    auto* menu = new QMenuBar(this);
    QAction* help = menu->addAction(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help"));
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
    connect(tstampa, &QButtonGroup::idClicked, this,
            [this](int i) { registri::Tstampa_Click(i, dstampa, nullptr, scegli); });
    connect(scegli, &QPushButton::clicked, this, [this] { scegli_Click(Nome_Stampante, this, dispositivo()); });
    connect(Par_Reg, &QPushButton::clicked, this, [this] { Par_Reg_Click(); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { close(); });
}

// --- start-up and stop ---------------------------------------------------------------------------

bool FrmVbRegImb::Form_Load()
{
    adjustSize();
    CentraForm(this);
    r_.NFormati = 200;
    r_.opzioni.NCarColonna = 5;
    CartellaWindows = DirWindows();
    tstampa->button(0)->setChecked(true);
    dstampa->button(0)->setChecked(true);
    scegli->setEnabled(true);
    r_.PosInd = 6;
    r_.PosDep = 13;
    periodo_->impostaFine(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    r_.DataFinale = periodo_->DataFinale;

    r_.handle = hWnd(this);
    r_.titolo = windowTitle();
    dispositivo().collega(dstampa, this);
    if (!registri::AvviaRegistro(r_.handle, kFileAperti))
        return false;
    caricato_ = true;
    CaricaDepositi(r_.handle, *ComboDepositi);
    // No entry is chosen until the options have had their say.
    ComboDepositi->setCurrentIndex(-1);
    AzzeraDatiStampa();
    Nome_Stampante->setText(dispositivo().NomeStampante());
    return true;
}

void FrmVbRegImb::closeEvent(QCloseEvent* evento)
{
    if (caricato_)
        Form_Unload();
    QWidget::closeEvent(evento);
}

void FrmVbRegImb::Form_Unload()
{
    if (scaricato_)
        return;
    scaricato_ = true;
    registri::ChiudiRegistro(r_.handle, kFileChiusi);
}

// --- options and deposit -------------------------------------------------------------------------

void FrmVbRegImb::VerificaParCantina()
{
    LeggiFileIni(r_.opzioni);
    Formato_A4->setChecked(r_.opzioni.FormatoA4);
    if (ComboDepositi->count() == 0)
        return;
    if (ComboDepositi->currentIndex() < 0)
        selezionaDeposito(0);
    // The working deposit is the one whose code it names.
    if (valore(r_.opzioni.DepLav) != 0) {
        const int indice = registri::IndiceDeposito(*ComboDepositi, r_.opzioni.DepLav);
        if (indice >= 0)
            selezionaDeposito(indice);
    }
    r_.DepositoCorrente = ComboDepositi->currentText().left(3);
    r_.ProgrDep = registri::LeggiProgressiviDeposito(r_.handle, r_.DepositoCorrente, r_.PosDep);
    if (NormalizzaData(TData->testo()).isEmpty())
        periodo_->impostaInizio(registri::DataInizialeProposta(r_.ProgrDep));
    if (const int32_t numero = registri::NumeroData(TData->testo()); numero != 0)
        periodo_->DataIniziale = numero;
    r_.DataIniziale = periodo_->DataIniziale;
}

void FrmVbRegImb::AzzeraDatiStampa()
{
    VerificaParCantina();
    r_.AzzeraDatiStampa();
    pannello->setCaption(QString());
}

void FrmVbRegImb::selezionaDeposito(int indice)
{
    if (indice < 0 || indice >= ComboDepositi->count())
        return;
    ComboDepositi->setCurrentIndex(indice);
    ComboDepositi_Click();
}

void FrmVbRegImb::ComboDepositi_Click()
{
    r_.DepositoCorrente = ComboDepositi->currentText().left(3);
    r_.ProgrDep = registri::LeggiProgressiviDeposito(r_.handle, r_.DepositoCorrente, r_.PosDep);
    periodo_->impostaInizio(registri::DataInizialeProposta(r_.ProgrDep));
    r_.DataIniziale = periodo_->DataIniziale;
}

void FrmVbRegImb::Par_Reg_Click()
{
    if (!ConfermaVariazioneParametri())
        return;
    QString progressivi = r_.ProgrDep;
    if (!parametri_)
        parametri_ = new FrmParReg(this);
    parametri_->Mostra(0, progressivi, r_.DepositoCorrente);
    if (progressivi != r_.ProgrDep) {
        r_.UltimaData = progressivi.mid(4, 4) + progressivi.mid(2, 2) + progressivi.left(2);
        r_.PMovMag = int32_t(valore(progressivi.mid(8, 6)));
        registri::ScriviProgressiviDeposito(r_.handle, r_.DepositoCorrente, r_.PosDep, r_.UltimaData, r_.PMovMag,
                                            windowTitle());
    }
    VerificaParCantina();
}

// --- the run -------------------------------------------------------------------------------------

Selezioni FrmVbRegImb::selezioni() const
{
    Selezioni s;
    s.tstampa = tstampa->checkedId();
    s.Formato_A4 = Formato_A4->isChecked();
    s.Stampa_Riga3 = Stampa_Riga3->isChecked();
    s.Solo_Riepilogo = Solo_Riepilogo->isChecked();
    s.TData = TData->testo();
    s.TDataF = TDataF->testo();
    s.DepositoScelto = ComboDepositi->currentText();
    return s;
}

void FrmVbRegImb::CmdOK_Click()
{
    if (r_.opzioni.RiStampa == QLatin1String("SI")) {
        tstampa->button(0)->setChecked(true);
        registri::Tstampa_Click(0, dstampa, nullptr, scegli);
    }
    if (!periodo_->controlla())
        return;
    r_.DataIniziale = periodo_->DataIniziale;
    r_.DataFinale = periodo_->DataFinale;
    AzioniForm azioni;
    azioni.pannello = [this](const QString& t) { pannello->mostraAvanzamento(t); };
    azioni.fuocoTData = [this] { TData->setFocus(Qt::OtherFocusReason); };
    if (r_.EseguiStampa(selezioni(), dstampa->checkedId(), azioni))
        AzzeraDatiStampa();
}

}  // namespace cellarix::velmrbot
