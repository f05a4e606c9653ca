#include "shared/forms/AdattaSchermo.h"

#include "platform/ui/Schermo.h"

#include <QBoxLayout>
#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace cellarix {

void AdattaAlloSchermo(QWidget& form)
{
    auto* esterno = qobject_cast<QBoxLayout*>(form.layout());
    const int altezza = ui::kAltezzaSchermo - ui::kCorniceSchermo;
    if (!esterno || esterno->totalMinimumSize().height() <= altezza)
        return;
    auto* contenuto = new QWidget;
    auto* interno = new QBoxLayout(esterno->direction(), contenuto);
    interno->setContentsMargins(esterno->contentsMargins());
    interno->setSpacing(esterno->spacing());
    while (esterno->count() > 0) {
        const int fattore = esterno->stretch(0);
        QLayoutItem* voce = esterno->takeAt(0);
        if (QWidget* w = voce->widget()) {
            delete voce;
            interno->addWidget(w, fattore);
        } else if (QLayout* l = voce->layout()) {
            interno->addLayout(l, fattore);
        } else {
            interno->addItem(voce);
            interno->setStretch(interno->count() - 1, fattore);
        }
    }
    auto* area = new QScrollArea(&form);
    area->setObjectName(QStringLiteral("AreaScorrevole"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(contenuto);
    // As wide as the fields need beside the vertical bar: only the height scrolls.
    area->setMinimumWidth(contenuto->minimumSizeHint().width() + area->verticalScrollBar()->sizeHint().width());
    esterno->setContentsMargins(0, 0, 0, 0);
    esterno->addWidget(area);
    // The form's minimum size is the old layout's until the layout runs again: it would hold the resize.
    esterno->activate();
    form.resize(area->minimumWidth(), altezza);
}

}  // namespace cellarix
