/*
 * Provides the working parts that a register form puts together: the deposit list, the selection
 * frame, the period and the reactions to the print options. CampiPeriodo hooks into the two date
 * fields and updates its numbers as the user leaves them; ControllaPeriodo reads both fields again
 * when the print starts. The option handlers act on the widgets passed to them and keep no state
 * of their own.
 */
#include "registers/forms/Registro.h"

#include "platform/ui/Ui.h"
#include "registers/Progressivi.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Convenzioni.h"
#include "shared/host/Depositi.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace cellarix::registri {

// Entries are appended without clearing lista. After a failed read the list still has one line, so
// callers must tell failure by the returned 0, not by the list's count.
int16_t CaricaDepositiRegistro(qintptr h, QComboBox& lista, const QString& titolo)
{
    const QStringList voci = ElencoDepositi(h);
    if (voci.isEmpty()) {
        ui::messageBox(QStringLiteral("Errore nella lettura dei Depositi; impossibile continuare "), titolo,
                       ui::Buttons::OK, ui::Icon::Information);
        lista.addItem(QStringLiteral("9999"));
        return 0;
    }
    lista.addItems(voci);
    return int16_t(voci.size());
}

// codice must be the bare three characters, as a longer text cannot equal left(3): "001" finds
// "001 Cantina". The first match wins.
int IndiceDeposito(const QComboBox& lista, const QString& codice)
{
    for (int i = 0; i < lista.count(); ++i)
        if (lista.itemText(i).left(3) == codice)
            return i;
    return -1;
}

CampiPeriodo::CampiPeriodo(CampoData* TData, CampoData* TDataF, ui::StatusPanel* pannello, QWidget* form)
    : QObject(form), TData_(TData), TDataF_(TDataF), form_(form)
{
    // campo is captured by value, so each field's hooks keep their own pointer after the loop
    // moves on.
    for (CampoData* campo : {TData, TDataF}) {
        Campo opzioni;
        opzioni.entrata = [campo] { campo->selectAll(); };
        opzioni.uscita = [this, campo] { uscita(campo); };
        installaCampo(campo, pannello, opzioni);
    }
}

void CampiPeriodo::impostaInizio(const QString& testo)
{
    TData_->setText(testo);
    // setText does not run the exit hook, so the number has to be set here as well.
    DataIniziale = NumeroData(testo);
}

void CampiPeriodo::impostaFine(const QString& testo)
{
    TDataF_->setText(testo);
    DataFinale = NumeroData(testo);
}

// The empty field is filled before CompletaData sees it, so leaving it blank counts as today. A
// refused date returns before either number changes.
void CampiPeriodo::uscita(CampoData* campo)
{
    if (campo->testo() == campo->vuoto())
        campo->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    if (!CompletaData(*campo))
        return;
    const int32_t numero = NumeroData(campo->testo());
    if (campo == TData_) {
        DataIniziale = numero;
        return;
    }
    DataFinale = numero;
    // AAAAMMGG numbers compare in date order: an end of 20250301 against a start of 20250307 is
    // reported, while equal dates pass as a one-day period. A start still at 0 lets the end
    // through.
    if (DataFinale < DataIniziale) {
        ui::beep();
        ui::messageBox(QStringLiteral("La Data Finale deve essere superiore alla data Iniziale"), form_->windowTitle(),
                       ui::Buttons::OK, ui::Icon::Information);
        TData_->setFocus(Qt::OtherFocusReason);
    }
}

bool CampiPeriodo::controlla()
{
    return ControllaPeriodo(*TData_, *TDataF_, form_->windowTitle(), DataIniziale, DataFinale);
}

// The second field is not checked once the first is refused, and the outputs are written after
// both pass, so a refusal leaves inizio and fine unchanged.
bool ControllaPeriodo(QLineEdit& dal, QLineEdit& al, const QString& titolo, int32_t& inizio, int32_t& fine)
{
    if (!ControllaCampoData(dal, titolo) || !ControllaCampoData(al, titolo))
        return false;
    inizio = NumeroData(dal.text());
    fine = NumeroData(al.text());
    return true;
}

QGroupBox* corniceSelezioni(QWidget* parent, QComboBox*& ComboDepositi,
                            const std::function<std::pair<QWidget*, QWidget*>(QWidget* cornice)>& campiData)
{
    auto* selezioni = new QGroupBox(parent);
    auto* g = new QGridLayout(selezioni);
    ComboDepositi = new QComboBox(selezioni);
    ComboDepositi->setObjectName(QStringLiteral("ComboDepositi"));
    ComboDepositi->setMinimumWidth(260);
    // The date fields are made after the combo, so the focus runs from deposit to start to end.
    const auto [dal, al] = campiData(selezioni);
    const char* etichette[] = {"Deposito", "Data Iniziale", "Data Finale"};
    QWidget* campi[] = {ComboDepositi, dal, al};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromLatin1(etichette[i]), selezioni);
        l->setObjectName(QStringLiteral("Deposito_%1").arg(i));
        g->addWidget(l, i, 0);
        g->addWidget(campi[i], i, 1);
    }
    return selezioni;
}

void dstampa_Click(QPushButton* scegli, int indice)
{
    scegli->setEnabled(indice == 0);
}

void Tstampa_Click(int indice, QButtonGroup* dstampa, QCheckBox* Solo_Riepilogo, QPushButton* scegli)
{
    if (indice == 1) {
        dstampa->button(1)->setEnabled(false);
        dstampa->button(0)->setChecked(true);
        // Checking the button in code emits no click, so the printer choice is enabled by calling
        // the handler directly.
        if (scegli)
            dstampa_Click(scegli, 0);
    } else {
        dstampa->button(1)->setEnabled(true);
    }
    if (!Solo_Riepilogo)
        return;
    if (indice == 2) {
        Solo_Riepilogo->setChecked(false);
        Solo_Riepilogo->setEnabled(false);
    } else {
        // The box can be used again but stays unticked: the tick removed by "Verifica" is not
        // restored.
        Solo_Riepilogo->setEnabled(true);
    }
}

}  // namespace cellarix::registri
