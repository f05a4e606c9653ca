#include "shared/forms/Controlli.h"

#include "shared/helpers/CellarixHelp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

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
    return preparaDescrizione(new QLabel(parent), nome, larghezza);
}

QLabel* preparaDescrizione(QLabel* l, const char* nome, int larghezza)
{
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

QPushButton* pulsante(QWidget* parent, const char* nome, const QString& testo)
{
    auto* b = new QPushButton(testo, parent);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

namespace {

class CasellaAcapo : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter pittore(this);
        QStyleOptionButton opzione;
        initStyleOption(&opzione);
        const QRect testo = style()->subElementRect(QStyle::SE_CheckBoxContents, &opzione, this);
        opzione.text.clear();
        pittore.drawControl(QStyle::CE_CheckBox, opzione);
        pittore.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        pittore.drawText(testo, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
                         text().trimmed());
    }

    // The whole box takes the click, its text included.
    bool hitButton(const QPoint& punto) const override { return rect().contains(punto); }
};

}  // namespace

QCheckBox* casellaAcapo(const QString& testo, QWidget* parent)
{
    return new CasellaAcapo(testo, parent);
}

QCheckBox* casella(QWidget* parent, const char* nome, const char* testo)
{
    auto* c = new QCheckBox(QString::fromUtf8(testo), parent);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

QHBoxLayout* rigaPulsanti(std::initializer_list<QPushButton*> pulsanti)
{
    auto* riga = new QHBoxLayout;
    riga->addStretch();
    for (QPushButton* b : pulsanti)
        riga->addWidget(b);
    return riga;
}

QMenuBar* menuHelp(QWidget* form, const char* nomeVoce)
{
    auto* menu = new QMenuBar(form);
    QAction* help = menu->addAction(QStringLiteral("Help"));
    help->setObjectName(QString::fromLatin1(nomeVoce));
    QObject::connect(help, &QAction::triggered, form, [] { CellarixHelp(); });
    return menu;
}

QButtonGroup* gruppoOpzioni(QWidget* parent, QWidget* cornice, const char* nome, std::initializer_list<const char*> voci,
                            QObject* filtro)
{
    auto* gruppo = new QButtonGroup(parent);
    gruppo->setObjectName(QString::fromLatin1(nome));
    auto* riga = new QHBoxLayout(cornice);
    int i = 0;
    for (const char* v : voci) {
        auto* b = new QRadioButton(QString::fromUtf8(v), cornice);
        b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(nome)).arg(i));
        gruppo->addButton(b, i++);
        if (filtro)
            b->installEventFilter(filtro);
        riga->addWidget(b);
    }
    return gruppo;
}

}  // namespace cellarix
