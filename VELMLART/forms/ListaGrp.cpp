/*
 * Edits the caller's list of goods groups, one string of six-character entries: two for the group,
 * a blank, three for the subgroup. The constructor builds ten rows, opens file 14 under the
 * dialog's own handle, attaches a CampiGruppo to each row and then spreads the string over the
 * rows. OK packs the rows back into the string and closes, while Ann. empties rows and string and
 * leaves the dialog open. The string is held by reference, so it has to outlive the dialog.
 */
#include "VELMLART/forms/ListaGrp.h"

#include "VELMLART/forms/CampiGruppo.h"
#include "platform/host/RecordManager.h"
#include "shared/forms/Controlli.h"
#include "shared/host/Librerie.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace cellarix::velmlart {

ListaGrp::ListaGrp(QString& gruppiSelezionati, QWidget* parent)
    : QDialog(parent), GruppiSelezionati(gruppiSelezionati)
{
    setObjectName(QStringLiteral("ListaGrp"));
    setWindowTitle(QStringLiteral("Lista Gruppi Merceologici"));

    auto* Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* griglia = new QGridLayout(Frame1);
    for (int i = 0; i < 10; ++i) {
        gruppo[i] = new QLineEdit(Frame1);
        gruppo[i]->setObjectName(QStringLiteral("gruppo_%1").arg(i));
        limitaDigitazione(gruppo[i], 2);
        gruppo[i]->setFixedWidth(40);
        sottogruppo[i] = new QLineEdit(Frame1);
        sottogruppo[i]->setObjectName(QStringLiteral("sottogruppo_%1").arg(i));
        limitaDigitazione(sottogruppo[i], 3);
        sottogruppo[i]->setFixedWidth(50);
        descr_gruppo[i] = new QLabel(Frame1);
        descr_gruppo[i]->setObjectName(QStringLiteral("descr_gruppo_%1").arg(i));
        descr_gruppo[i]->setMinimumWidth(170);
        descr_Sgruppo[i] = new QLabel(Frame1);
        descr_Sgruppo[i]->setObjectName(QStringLiteral("descr_Sgruppo_%1").arg(i));
        descr_Sgruppo[i]->setMinimumWidth(170);
        griglia->addWidget(gruppo[i], i, 0);
        griglia->addWidget(sottogruppo[i], i, 1);
        griglia->addWidget(descr_gruppo[i], i, 2);
        griglia->addWidget(descr_Sgruppo[i], i, 3);
    }
    CmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdAnnulla = new QPushButton(QStringLiteral("&Ann."), this);
    CmdAnnulla->setObjectName(QStringLiteral("CmdAnnulla"));
    // With auto-default left on, Enter in one of the fields would press a button and could end the
    // dialog.
    CmdOK->setAutoDefault(false);
    CmdAnnulla->setAutoDefault(false);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(CmdOK);
    pulsanti->addWidget(CmdAnnulla);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(pulsanti);

    // Tab runs from group to subgroup and then down to the next row, ending on the buttons; prima
    // is null just for the first row.
    QWidget* prima = nullptr;
    for (int i = 0; i < 10; ++i) {
        if (prima)
            setTabOrder(prima, gruppo[i]);
        setTabOrder(gruppo[i], sottogruppo[i]);
        prima = sottogruppo[i];
    }
    setTabOrder(prima, CmdOK);
    setTabOrder(CmdOK, CmdAnnulla);

    adjustSize();
    // Above the middle of the screen, clear of the main form's group fields.
    if (const QScreen* schermo = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = schermo->geometry();
        // The qMax keeps the title bar on the screen: a dialog 400 high on a 1080 screen starts at
        // 340 - 63 = 277, a taller one stops at the top edge.
        move(area.x() + (area.width() - width()) / 2, qMax(area.y(), area.y() + (area.height() - height()) / 2 - 63));
    }

    // The dialog reads the company tables under its own handle.
    const qintptr h = hWnd(this);
    host::AperturaFile(h, 14, 0);
    for (int i = 0; i < 10; ++i) {
        campi[i] = new CampiGruppo({this, gruppo[i], sottogruppo[i], descr_gruppo[i], descr_Sgruppo[i], nullptr},
                                   [this] { return hWnd(this); }, this);
    }

    if (!GruppiSelezionati.trimmed().isEmpty()) {
        // The division drops an incomplete tail and ten is the size of the arrays: 14 characters
        // fill 2 rows, 66 fill 10.
        const int voci = qMin<int>(int(GruppiSelezionati.size() / 6), 10);
        for (int j = 0; j < voci; ++j) {
            // Its two characters: the third is the blank between the group and the subgroup.
            gruppo[j]->setText(GruppiSelezionati.mid(j * 6, 2));
            sottogruppo[j]->setText(GruppiSelezionati.mid(j * 6 + 3, 3));
        }
    }

    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(CmdAnnulla, &QPushButton::clicked, this, [this] { CmdAnnulla_Click(); });
}

ListaGrp::~ListaGrp()
{
    // Pairs with the AperturaFile of the constructor; the window still exists here, because the
    // QWidget base is destroyed after this body.
    host::ChiusuraFile(hWnd(this), 14);
}

void ListaGrp::CmdOK_Click()
{
    QString lista;
    for (int i = 0; i < 10; ++i) {
        // A row without a group is left out even when its subgroup is filled, so the entries close
        // up: rows 0 and 3 come back as rows 0 and 1.
        if (gruppo[i]->text().trimmed().isEmpty())
            continue;
        // Padding and cutting to three keeps each entry at six characters, as the constructor
        // expects: "5" without a subgroup becomes "5" and five blanks.
        lista += gruppo[i]->text().leftJustified(3, QLatin1Char(' '), true) +
                 sottogruppo[i]->text().leftJustified(3, QLatin1Char(' '), true);
    }
    GruppiSelezionati = lista;
    accept();
}

void ListaGrp::CmdAnnulla_Click()
{
    // The caller's list is emptied at once, so closing the window afterwards does not bring the
    // earlier groups back.
    for (int i = 0; i < 10; ++i) {
        gruppo[i]->clear();
        sottogruppo[i]->clear();
        descr_gruppo[i]->clear();
        descr_Sgruppo[i]->clear();
    }
    GruppiSelezionati.clear();
}

}  // namespace cellarix::velmlart
