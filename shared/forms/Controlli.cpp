#include "shared/forms/Controlli.h"

#include "shared/helpers/CellarixHelp.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace cellarix {

namespace {

// The field's own limit (maxLength) would cut every text put in, the program's too, and setting it
// moves the cursor and drops the selection: the limit is kept here, on the user's input alone.
class LimiteDigitazione : public QObject {
public:
    LimiteDigitazione(QLineEdit* campo, int limite) : QObject(campo), limite(limite), campo_(campo)
    {
        connect(campo, &QLineEdit::textChanged, this, [this] { adatta(); });
        // First among the field's filters once the form has put its own in place: a form's filter that
        // puts in another character for the key typed (a comma for a point) puts it within the limit.
        QMetaObject::invokeMethod(this, [this] { campo_->installEventFilter(this); }, Qt::QueuedConnection);
    }

    int limite;
    int larghezza = 0;  // the field's width for what can be typed (0: the layout's)

    void adatta()
    {
        if (larghezza <= 0)
            return;
        int w = larghezza;
        if (campo_->text().size() > limite) {
            QStyleOptionFrame opt;
            opt.initFrom(campo_);
            opt.lineWidth = campo_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, campo_);
            const QMargins m = campo_->textMargins();
            const QFontMetrics fm(campo_->font());
            // The text, the field's inner margins and the cursor.
            const QSize testo(fm.horizontalAdvance(campo_->text()) + m.left() + m.right() + 4 + 2, fm.height());
            w = std::max(w, campo_->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, testo, campo_).width());
        }
        if (campo_->minimumWidth() != w || campo_->maximumWidth() != w)
            campo_->setFixedWidth(w);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A field being destroyed is told its focus went after it stopped being a line edit: nothing to limit.
        if (o != campo_ || !qobject_cast<QLineEdit*>(o) || limite <= 0 || campo_->isReadOnly())
            return false;
        switch (e->type()) {
        case QEvent::KeyPress: {
            const auto* k = static_cast<const QKeyEvent*>(e);
            if (k->matches(QKeySequence::Paste))
                return inserisci(QGuiApplication::clipboard()->text());
            const QString t = k->text();
            if (t.isEmpty() || t.at(0).unicode() < 0x20 || t.at(0).unicode() == 0x7f)
                return false;
            // A key on a full field goes on to the form's filters (which may refuse it with a beep, or put
            // in another character): the field's own limit stops what they put in, until the key is over.
            if (t.size() == 1 && libero() <= 0) {
                fissa(int(campo_->text().size()));
                return false;
            }
            return inserisci(t);
        }
        case QEvent::KeyRelease:
        case QEvent::FocusOut:
            fissa(kSenzaLimite);
            return false;
        case QEvent::InputMethod:
            return inserisci(static_cast<const QInputMethodEvent*>(e)->commitString());
        case QEvent::ContextMenu: {
            if (campo_->contextMenuPolicy() != Qt::DefaultContextMenu)
                return false;
            // The field's own menu, its Paste limited as typing is.
            std::unique_ptr<QMenu> menu(campo_->createStandardContextMenu());
            if (auto* incolla = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
                incolla->disconnect();
                connect(incolla, &QAction::triggered, this, [this] {
                    if (!inserisci(QGuiApplication::clipboard()->text()))
                        campo_->paste();
                });
            }
            menu->exec(static_cast<const QContextMenuEvent*>(e)->globalPos());
            return true;
        }
        case QEvent::Drop: {
            // Dropped text that would pass the limit is refused.
            const auto* d = static_cast<const QDropEvent*>(e);
            return d->mimeData() && libero() < d->mimeData()->text().size();
        }
        default:
            return false;
        }
    }

private:
    // What the limit leaves for text that takes the place of the selection.
    qsizetype libero() const
    {
        const qsizetype resta = campo_->text().size() - campo_->selectedText().size();
        return std::max<qsizetype>(limite, campo_->text().size()) - resta;
    }
    // True when the text was taken here, cut to the limit: the field is not to take it again.
    bool inserisci(const QString& t)
    {
        const qsizetype spazio = libero();
        if (t.size() <= spazio)
            return false;
        if (spazio > 0)
            campo_->insert(t.left(spazio));
        return true;
    }

    // The field's own limit, the cursor kept where it is (setting the limit puts it at the end). Only
    // ever the length of the text or none: nothing is cut.
    void fissa(int massimo)
    {
        if (campo_->maxLength() == massimo)
            return;
        const int cursore = campo_->cursorPosition();
        campo_->setMaxLength(massimo);
        campo_->setCursorPosition(cursore);
        if (massimo != kSenzaLimite)
            QTimer::singleShot(0, this, [this] { fissa(kSenzaLimite); });
    }

    static constexpr int kSenzaLimite = 32767;
    QLineEdit* campo_;
};

// Without a meta-object of its own, findChild would take any child for it.
LimiteDigitazione* limiteDi(const QLineEdit* c)
{
    for (QObject* figlio : c->children())
        if (auto* l = dynamic_cast<LimiteDigitazione*>(figlio))
            return l;
    return nullptr;
}

}  // namespace

void limitaDigitazione(QLineEdit* c, int lunghezza)
{
    if (auto* l = limiteDi(c)) {
        l->limite = lunghezza;
        l->adatta();
        return;
    }
    c->installEventFilter(new LimiteDigitazione(c, lunghezza));
}

void larghezzaCampo(QLineEdit* c, int larghezza)
{
    if (auto* l = limiteDi(c)) {
        l->larghezza = larghezza;
        l->adatta();
        return;
    }
    c->setFixedWidth(larghezza);
}

int limiteDigitazione(const QLineEdit* c)
{
    const auto* l = limiteDi(c);
    return l ? l->limite : 0;
}

QLineEdit* campoTesto(QWidget* parent, const char* nome, int lunghezza, int larghezza)
{
    auto* c = new QLineEdit(parent);
    c->setObjectName(QString::fromLatin1(nome));
    if (lunghezza > 0)
        limitaDigitazione(c, lunghezza);
    larghezzaCampo(c, larghezza);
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
