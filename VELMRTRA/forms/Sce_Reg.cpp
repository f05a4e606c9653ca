/*
 * Asks which register to run and keeps the answer as a category subgroup for the caller to read
 * after exec. The constructor builds the whole dialog, and the answer changes only when the button
 * is pressed.
 */
#include "VELMRTRA/forms/Sce_Reg.h"

#include "shared/forms/Convenzioni.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cellarix::velmrtra {

Sce_Reg::Sce_Reg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Sce_Reg"));
    setWindowTitle(QStringLiteral("Scelta Tipo Registro"));
    auto* cornice = new QGroupBox(QStringLiteral("Tipo Registro"), this);
    auto* colonna = new QVBoxLayout(cornice);
    SS_Tp_Reg = new QButtonGroup(this);
    SS_Tp_Reg->setObjectName(QStringLiteral("SS_Tp_Reg"));
    const QString voci[] = {QStringLiteral("Registro di Commercializzazione del Vino"),
                            QStringLiteral("Registro di Commercializzazione dell'Olio")};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(voci[i], cornice);
        b->setObjectName(QStringLiteral("SS_Tp_Reg_%1").arg(i));
        // The ids 0 and 1 follow the order of voci and are the ones the confirmation tests, so a
        // change of order must be made in both places.
        SS_Tp_Reg->addButton(b, i);
        colonna->addWidget(b);
    }
    // One button is checked from the start, so a confirmation finds a choice even if the user
    // touched nothing.
    SS_Tp_Reg->button(0)->setChecked(true);
    auto* SSCommand1 = new QPushButton(QStringLiteral("Conferma"), this);
    SSCommand1->setObjectName(QStringLiteral("SSCommand1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cornice);
    layout->addWidget(SSCommand1);
    connect(SSCommand1, &QPushButton::clicked, this, [this] {
        if (SS_Tp_Reg->checkedId() == 0)
            sottogruppo_ = QStringLiteral("CAT");
        else if (SS_Tp_Reg->checkedId() == 1)
            sottogruppo_ = QStringLiteral("CAO");
        accept();
    });
    adjustSize();
    CentraForm(this);
}

}  // namespace cellarix::velmrtra
