#include "shared/forms/FormElenco.h"

#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/Fuoco.h"
#include "shared/helpers/ColonneElenco.h"
#include "shared/host/Librerie.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/output/Frmlstamp.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cellarix {

FormElenco::FormElenco(const QString& nome, const QString& titolo, QWidget* parent) : QWidget(parent)
{
    setObjectName(nome);
    setWindowTitle(titolo);
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));
}

void FormElenco::caselleNoRic(QWidget* cornice)
{
    No_Ric = new QButtonGroup(this);
    No_Ric->setObjectName(QStringLiteral("No_Ric"));
    No_Ric->setExclusive(false);
    for (int i = 0; i < 6; ++i) {
        auto* box = new QCheckBox(cornice);
        box->setObjectName(QStringLiteral("No_Ric_%1").arg(i));
        No_Ric->addButton(box, i);
        box->installEventFilter(this);
    }
}

QGroupBox* FormElenco::direzioneStampa(int lunghezzaSeparatore)
{
    auto* direzione = new QGroupBox(QStringLiteral("Direzione Stampa"), this);
    dstampa = gruppoOpzioni(this, direzione, "dstampa", {"Stampa", "Video", "File"}, this);
    direzione->layout()->addWidget(new QLabel(QStringLiteral("Sep.Campo"), direzione));
    Sep_Campo = campoTesto(direzione, "Sep_Campo", lunghezzaSeparatore, 50);
    direzione->layout()->addWidget(Sep_Campo);
    return direzione;
}

QGroupBox* FormElenco::caselleColonne(const QString& titolo, std::span<const char* const> testi, int righe)
{
    auto* cornice = new QGroupBox(titolo, this);
    auto* griglia = new QGridLayout(cornice);
    DatiInStampa = new QButtonGroup(this);
    DatiInStampa->setObjectName(QStringLiteral("DatiInStampa"));
    DatiInStampa->setExclusive(false);
    for (int i = 0; i < int(testi.size()); ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(testi[i]), cornice);
        box->setObjectName(QStringLiteral("DatiInStampa_%1").arg(i));
        DatiInStampa->addButton(box, i);
        box->installEventFilter(this);
        griglia->addWidget(box, i % righe, i / righe);
    }
    return cornice;
}

void FormElenco::pulsantiOkFine()
{
    CmdOK = pulsante(this, "CmdOK", QStringLiteral("&Ok"));
    CmdExit = pulsante(this, "CmdExit", QStringLiteral("&Fine"));
}

void FormElenco::collegaCornice()
{
    connect(DatiInStampa, &QButtonGroup::idClicked, this, [this](int i) { DatiInStampa_Click(i); });
    connect(dstampa, &QButtonGroup::idClicked, this, [this](int i) { dstampa_Click(i); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { close(); });
    connect(scegli, &QPushButton::clicked, this, [this] { scegli_Click(Nome_Stampante, this, dispositivo()); });
}

qintptr FormElenco::iniziaCaricamento()
{
    adjustSize();
    CentraForm(this);
    CartellaWindows = DirWindows();
    const qintptr handle = hWnd(this);
    dispositivo().collega(dstampa, this);
    return handle;
}

void FormElenco::chiudi()
{
    if (!caricato_ || scaricato_)
        return;
    scaricato_ = true;
    Form_Unload();
}

void FormElenco::closeEvent(QCloseEvent* evento)
{
    chiudi();
    QWidget::closeEvent(evento);
}

bool FormElenco::eventFilter(QObject* oggetto, QEvent* evento)
{
    auto* box = qobject_cast<QAbstractButton*>(oggetto);
    if (box && evento->type() == QEvent::FocusIn) {
        if (dstampa->id(box) >= 0)
            pannello->setCaption(QString());
        else if (No_Ric->id(box) >= 0)
            pannello->setCaption(suggerimentoNoRic(No_Ric->id(box)));
        else if (DatiInStampa->id(box) >= 0)
            pannello->setCaption(SuggerimentoColonna(DatiInStampa->id(box)));
    } else if (box && evento->type() == QEvent::FocusOut && DatiInStampa->id(box) >= 0) {
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        // A ticked box left moves to the end of the order; an unticked one leaves it.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
            AggiornaOrdine(ordineColonne(), DatiInStampa->id(box), box->isChecked());
    }
    return QWidget::eventFilter(oggetto, evento);
}

bool FormElenco::separatoreAccettato()
{
    if (dstampa->checkedId() == 2 && !ControllaSeparatore(Sep_Campo->text()).separatore) {
        Sep_Campo_Uscita();
        return false;
    }
    return true;
}

std::optional<QChar> FormElenco::separatoreUscita()
{
    const EsitoSeparatore e = ControllaSeparatore(Sep_Campo->text());
    Sep_Campo->setText(e.testo);
    if (!e.separatore) {
        ui::messageBox(QStringLiteral("Valore non ammesso."), QStringLiteral("Errore"), ui::Buttons::OK,
                       ui::Icon::Exclamation);
        rimettiFuoco(Sep_Campo);
    }
    return e.separatore;
}

void FormElenco::dstampa_Click(int indice)
{
    scegli->setEnabled(indice == 0);
    Sep_Campo->setEnabled(indice == 2);
}

void FormElenco::DatiInStampa_Click(int indice)
{
    if (InCaricamento == 1)
        return;
    AggiornaOrdine(ordineColonne(), indice, DatiInStampa->button(indice)->isChecked());
    pannello->setCaption(SelezioniCorrentiColonna(indice, ordineColonne()));
}

}  // namespace cellarix
