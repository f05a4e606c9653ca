/*
 * Builds a register form's window from the Cornice its subclass supplies and ties the opening and
 * closing of the register's files to the form's life. costruisci comes first, because the later
 * steps rely on the button groups, date fields and file lists it sets. avviaRegistro then opens
 * the files, and closing or destroying the form releases them once. The period is checked through
 * periodo where it exists, otherwise directly on dal_ and al_.
 */
#include "registers/forms/FormRegistro.h"

#include "platform/ui/StatusPanel.h"
#include "registers/Progressivi.h"
#include "registers/Unita.h"
#include "registers/forms/Registro.h"
#include "regparams/forms/FrmParReg.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/host/Librerie.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/output/Frmlstamp.h"
#include "shared/text/VbText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace cellarix::registri {

FormRegistro::FormRegistro(const QString& nome, const QString& titolo, QWidget* parent) : QWidget(parent)
{
    setObjectName(nome);
    setWindowTitle(titolo);
}

// A form destroyed without a close event still closes its files here; after closeEvent, scaricato_
// makes the call do nothing.
FormRegistro::~FormRegistro()
{
    if (caricato_)
        Form_Unload();
}

void FormRegistro::costruisci(const Cornice& c)
{
    // The spans copy a pointer and a length, not the entries, so the arrays must outlive the form:
    // Form_Unload may read fileChiusi_ as late as the destructor.
    fileAperti_ = c.fileAperti;
    fileChiusi_ = c.fileChiusi;

    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));

    auto* selezioni = corniceSelezioni(this, ComboDepositi, [&](QWidget* cornice) {
        const auto campi = c.campiData(cornice);
        dal_ = qobject_cast<QLineEdit*>(campi.first);
        al_ = qobject_cast<QLineEdit*>(campi.second);
        return campi;
    });

    auto* tipo = new QGroupBox(QStringLiteral("Tipo stampa"), this);
    Tstampa = c.verifica ? gruppoOpzioni(this, tipo, c.tipoStampa, {"Prova", "Definitiva", "Verifica"})
                         : gruppoOpzioni(this, tipo, c.tipoStampa, {"Prova", "Definitiva"});
    auto* direzione = new QGroupBox(QStringLiteral("Direzione Stampa"), this);
    dstampa = gruppoOpzioni(this, direzione, "dstampa", {"Stampante", "Video", "File"});

    QGroupBox* stampante = nullptr;
    // The printer frame is created here or after colonnaDestra because creation order sets the tab
    // order; moving it in the layout alone would not move its focus.
    if (!c.stampanteADestra)
        stampante = corniceStampante(this, "scegli", scegli, Nome_Stampante);

    auto* altre = new QGroupBox(QStringLiteral("Altre Selezioni"), this);
    auto* colonna = new QVBoxLayout(altre);
    for (QWidget* w : c.altreSelezioni(altre))
        colonna->addWidget(w);
    QWidget* sotto = c.colonnaDestra ? c.colonnaDestra() : nullptr;
    if (c.stampanteADestra)
        stampante = corniceStampante(this, "scegli", scegli, Nome_Stampante);

    if (c.parametri)
        Par_Reg = pulsante(this, "Par_Reg", QString::fromUtf8(c.parametri));
    CmdOK = pulsante(this, "CmdOK", QStringLiteral("&Ok"));
    CmdExit = pulsante(this, "CmdExit", QStringLiteral("&Fine Lav."));

    auto* menu = menuHelp(this, c.help);

    auto* sinistra = new QVBoxLayout;
    sinistra->addWidget(selezioni);
    sinistra->addWidget(tipo);
    sinistra->addWidget(direzione);
    auto* destra = new QVBoxLayout;
    destra->addWidget(altre);
    if (sotto)
        destra->addWidget(sotto);
    (c.stampanteADestra ? destra : sinistra)->addWidget(stampante);
    destra->addStretch();
    auto* alto = new QHBoxLayout;
    alto->addLayout(sinistra);
    alto->addLayout(destra);
    auto* pulsanti = new QHBoxLayout;
    if (Par_Reg)
        pulsanti->addWidget(Par_Reg);
    pulsanti->addStretch();
    pulsanti->addWidget(CmdOK);
    pulsanti->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(alto);
    layout->addLayout(pulsanti);
    layout->addWidget(pannello);

    // activated and idClicked fire on the user's action, not on setCurrentIndex or setChecked, so
    // code that changes a selection must call the handler itself where it wants the effects.
    connect(ComboDepositi, &QComboBox::activated, this, [this] { ComboDepositi_Click(); });
    connect(dstampa, &QButtonGroup::idClicked, this, [this](int i) { dstampa_Click(scegli, i); });
    connect(Tstampa, &QButtonGroup::idClicked, this, [this](int i) { Tstampa_Click(i); });
    connect(scegli, &QPushButton::clicked, this, [this] { scegli_Click(Nome_Stampante, this, dispositivo()); });
    if (Par_Reg)
        connect(Par_Reg, &QPushButton::clicked, this, [this] { Par_Reg_Click(); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { close(); });

    // With plain text fields periodo stays null, and avviaRegistro and iniziaStampa choose their
    // path by that.
    auto* dal = dynamic_cast<CampoData*>(dal_);
    auto* al = dynamic_cast<CampoData*>(al_);
    if (dal && al)
        periodo = new CampiPeriodo(dal, al, pannello, this);
}

void FormRegistro::Tstampa_Click(int indice)
{
    // The qualifier is needed: this member hides the free function of the same name, and the
    // unqualified four-argument call would not compile.
    registri::Tstampa_Click(indice, dstampa, Solo_Riepilogo, scegli);
}

void FormRegistro::iniziaCaricamento()
{
    adjustSize();
    CentraForm(this);
    CartellaWindows = DirWindows();
    Tstampa->button(0)->setChecked(true);
    dstampa->button(0)->setChecked(true);
    scegli->setEnabled(true);
}

bool FormRegistro::avviaRegistro(qintptr& handle, QString& titolo)
{
    handle = handle_ = hWnd(this);
    titolo = windowTitle();
    dispositivo().collega(dstampa, this);
    if (!AvviaRegistro(handle_, fileAperti_))
        return false;
    // Set only after the files are open, so a failed start leaves closeEvent and the destructor
    // with nothing to close. handle and titolo are filled in even then.
    caricato_ = true;
    DiStampeInterrotte(handle_, titolo);
    return true;
}

bool FormRegistro::avviaRegistro(qintptr& handle, QString& titolo, int32_t& fine)
{
    const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (periodo) {
        // Sets field and number together; writing the field alone would leave DataFinale at its
        // former value. For 07/03/2025, fine becomes 20250307.
        periodo->impostaFine(oggi);
        fine = periodo->DataFinale;
    } else {
        al_->setText(oggi);
        fine = NumeroData(al_->text());
    }
    return avviaRegistro(handle, titolo);
}

bool FormRegistro::iniziaStampa(bool ristampa, bool clic, int32_t& inizio, int32_t& fine)
{
    if (ristampa) {
        Tstampa->button(0)->setChecked(true);
        // setChecked does not run the handler, which enables "Video" again after "Definitiva"
        // disabled it. Without clic the controls stay as they were.
        if (clic)
            Tstampa_Click(0);
    }
    if (!periodo)
        return ControllaPeriodo(*dal_, *al_, windowTitle(), inizio, fine);
    if (!periodo->controlla())
        return false;
    inizio = periodo->DataIniziale;
    fine = periodo->DataFinale;
    return true;
}

void FormRegistro::avanzamento(const QString& testo)
{
    pannello->mostraAvanzamento(testo);
}

void FormRegistro::fuocoInizio()
{
    dal_->setFocus(Qt::OtherFocusReason);
}

// salva captures this call's parameters by reference, posDep and val among them, so it is valid
// only until this method returns.
bool FormRegistro::parametriProgressivi(int16_t tipo, QString& progrDep, const QString& deposito, int16_t posDep,
                                        QString& ultimaData, int32_t& ultimaRiga, bool val)
{
    const auto salva = [&](const QString& letti, const QString& nuovi) {
        // The text holds GGMMAAAA and then a six-character line number: "07032025000125" gives
        // data "20250307" and riga 125. For a line such as "12A", Val reads 12 while toLong gives
        // 0.
        const QString data = nuovi.mid(4, 4) + nuovi.mid(2, 2) + nuovi.left(2);
        const int32_t riga = val ? int32_t(vb::ValOZero(nuovi.mid(8, 6))) : int32_t(nuovi.mid(8, 6).toLong());
        const bool cambiaData = nuovi.left(8) != letti.left(8);
        const bool cambiaRiga = nuovi.mid(8, 6) != letti.mid(8, 6);
        EsitoProgressivi esito;
        switch (CambiaProgressiviDeposito(handle_, deposito, posDep, letti, cambiaData ? data : QString(),
                                          cambiaRiga ? std::optional<int32_t>(riga) : std::nullopt, windowTitle(),
                                          esito.archivio)) {
        case CambioProgressivi::Scritti:
            esito.stato = EsitoProgressivi::Scritti;
            break;
        case CambioProgressivi::NonScritti:
            // Nothing was stored: the form keeps showing what the store holds.
            esito.stato = EsitoProgressivi::NonScritti;
            return esito;
        case CambioProgressivi::Variati:
            esito.stato = EsitoProgressivi::Variati;
            return esito;
        }
        // The NonScritti and Variati cases have returned by now, so the caller's last date and
        // line change only once the store has accepted them.
        ultimaData = data;
        ultimaRiga = riga;
        return esito;
    };
    return parametriRegistro(tipo, progrDep, deposito, salva);
}

// True means that the user confirmed and the dialog was shown, not that anything was stored. The
// dialog is made on first use and kept for later calls.
bool FormRegistro::parametriRegistro(int16_t tipo, QString& progressivi, const QString& deposito,
                                     SalvaProgressivi salva)
{
    if (!ConfermaVariazioneParametri())
        return false;
    if (!parametri_)
        parametri_ = new FrmParReg(this);
    // The boxes name the deposit as the combo shows it.
    const QString mostrato = ComboDepositi && ComboDepositi->currentText().left(3) == deposito.left(3)
                                 ? ComboDepositi->currentText()
                                 : QString();
    parametri_->Mostra(tipo, progressivi, deposito, std::move(salva), mostrato);
    return true;
}

void FormRegistro::closeEvent(QCloseEvent* evento)
{
    if (caricato_)
        Form_Unload();
    QWidget::closeEvent(evento);
}

void FormRegistro::Form_Unload()
{
    if (scaricato_)
        return;
    // caricato_ stays true after a close, so this flag is what keeps the destructor from closing
    // the files a second time.
    scaricato_ = true;
    ChiudiRegistro(handle_, fileChiusi_);
}

}  // namespace cellarix::registri
