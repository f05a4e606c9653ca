/*
 * Shows a fixed list of operation lines and hands the code of the chosen one to the caller through
 * the shared Scelta(1). The Ok button and the list's keys both end in scegli, which stores the
 * answer before it accepts. Cancelling by button, key or window close goes through reject, which
 * blanks the answer. The caller therefore reads Scelta(1) after the dialog has ended.
 */
#include "VELMLART/forms/SelParSt.h"

#include "shared/forms/Convenzioni.h"
#include "shared/lookup/Scelta.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace cellarix::velmlart {

const QStringList& SelParSt::testi()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. A new line has to begin with a nine-character code, since scegli cuts there:
    // "TORVALE06 = Variazione..." answers "TORVALE06".
    static const QStringList t{
        QStringLiteral("TORVALE01 = Conversione del Campo Unità per confezione. "),
        QStringLiteral("TORVALE02 = Generazione del campo:Descrizione Scontrino."),
        QStringLiteral("TORVALE03 = Valorizzazione a <0> del campo <N.Max Mesi Invenduto> se di valore NULL"),
        QStringLiteral("TORVALE04 = Sostituzione ultimo costo di acquisto con costo standard"),
        QStringLiteral("TORVALE05 = Sostituzione della Massa unitaria in Kg se uguale a <0> con il peso netto degli articoli"),
        QStringLiteral("TORVALE06 = Variazione del Costo Standard della Percentuale richiesta"),
        QStringLiteral("TORVALE07 = Attivazione Gestione Lotti su Articoli di magazzino"),
        QStringLiteral("TORVALE08 = Azzera ultimo costo d'acquisto su Articoli di magazzino"),
        QStringLiteral("TORVALE09 = Sostituzione costo standard con ultimo costo di acquisto"),
        QStringLiteral("TORVALE10 = Variazione del flag attiva stampa inventario"),
        QStringLiteral("TORVALE11 = Rettifica Barcode Ean-13 su Articoli"),
    };
    return t;
}

SelParSt::SelParSt(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelParSt"));
    setWindowTitle(QStringLiteral("Lista Selezioni Particolari"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->addItems(testi());
    ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("ok"));
    cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(ok);
    pulsanti->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addLayout(pulsanti);
    resize(640, 300);
    CentraForm(this);

    connect(ok, &QPushButton::clicked, this, [this] { scegli(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    installaTastiLista(this, List1, [this] { scegli(); }, [this] { reject(); });
}

bool SelParSt::event(QEvent* evento)
{
    // Gives Ok a line to return from the start; a row already current is kept when the window is
    // activated again.
    if (evento->type() == QEvent::WindowActivate && List1->count() > 0 && !List1->currentItem())
        List1->setCurrentRow(0);
    return QDialog::event(evento);
}

void SelParSt::scegli()
{
    const QListWidgetItem* riga = List1->currentItem();
    // Without a current line the answer is empty, as after a cancel, although the dialog still
    // ends as accepted: callers have to test the text and not just the result.
    Scelta(1) = riga ? riga->text().left(9) : QString();
    accept();
}

// Closed without a choice, by any means: no earlier answer is left for the caller.
void SelParSt::reject()
{
    Scelta(1) = QString();
    QDialog::reject();
}

}  // namespace cellarix::velmlart
