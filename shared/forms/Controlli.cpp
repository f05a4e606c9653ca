#include "shared/forms/Controlli.h"

#include "shared/helpers/CellarixHelp.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

namespace cellarix {

QLineEdit* campoTesto(QWidget* parent, const char* nome, int lunghezza, int larghezza)
{
    auto* c = new QLineEdit(parent);
    c->setObjectName(QString::fromLatin1(nome));
    if (lunghezza > 0)
        c->setMaxLength(lunghezza);
    c->setFixedWidth(larghezza);
    return c;
}

QLabel* descrizione(QWidget* parent, const char* nome, int larghezza)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(nome));
    l->setMinimumWidth(larghezza);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

QGroupBox* corniceStampante(QWidget* parent, const char* nomeScegli, QPushButton*& scegli, QLabel*& nomeStampante)
{
    auto* cornice = new QGroupBox(QStringLiteral("Stampante Scelta"), parent);
    auto* riga = new QHBoxLayout(cornice);
    scegli = new QPushButton(QStringLiteral("&Scegli"), cornice);
    scegli->setObjectName(QString::fromLatin1(nomeScegli));
    scegli->setAutoDefault(false);
    nomeStampante = new QLabel(cornice);
    nomeStampante->setObjectName(QStringLiteral("Nome_Stampante"));
    riga->addWidget(scegli);
    riga->addWidget(nomeStampante, 1);
    return cornice;
}

QMenuBar* menuHelp(QWidget* form, const char* nomeVoce)
{
    auto* menu = new QMenuBar(form);
    QAction* help = menu->addAction(QStringLiteral("Help"));
    help->setObjectName(QString::fromLatin1(nomeVoce));
    QObject::connect(help, &QAction::triggered, form, [] { CellarixHelp(); });
    return menu;
}

}  // namespace cellarix
