#include "shared/forms/Convenzioni.h"

#include "platform/ui/StatusPanel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace cellarix {

namespace {

void colora(QWidget* campo, const QColor& colore)
{
    QPalette p = campo->palette();
    p.setColor(QPalette::Active, QPalette::Base, colore);
    p.setColor(QPalette::Inactive, QPalette::Base, colore);
    campo->setPalette(p);
}

class FiltroCampo final : public QObject {
public:
    FiltroCampo(QWidget* campo, ui::StatusPanel* pannello, Campo opzioni)
        : QObject(campo), pannello_(pannello), opzioni_(std::move(opzioni))
    {
        QPalette p = campo->palette();
        p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Button));
        campo->setPalette(p);
        colora(campo, kColoreNormale);
    }

    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        auto* campo = static_cast<QWidget*>(oggetto);
        switch (evento->type()) {
        case QEvent::FocusIn: {
            // The window coming back to the front (after a message box) gives the focus back to the
            // field that had it: that is no new arrival.
            if (dentro_)
                break;
            // A field left while a dialog was in front may never see the focus again: arriving here
            // is its leaving, so its colour, hint and leave check are not lost.
            QPointer<FiltroCampo>& corrente = correnti()[campo->window()];
            if (corrente && corrente != this && corrente->dentro_)
                corrente->lascia();
            corrente = this;
            dentro_ = true;
            imposta(kColoreFuoco);
            if (pannello_ && (opzioni_.suggerimentoDa || !opzioni_.suggerimento.isEmpty()))
                pannello_->setCaption(opzioni_.suggerimentoDa ? opzioni_.suggerimentoDa() : opzioni_.suggerimento);
            if (opzioni_.entrata)
                opzioni_.entrata();
            break;
        }
        case QEvent::FocusOut: {
            // Nor is another window taking the front a leaving.
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
            if (!dentro_ || motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
                break;
            // A window that closes (and is then destroyed, its controls one by one) leaves no field:
            // a leave check run now would work on controls already gone.
            if (!static_cast<QWidget*>(oggetto)->window()->isVisible()) {
                dentro_ = false;
                break;
            }
            lascia();
            break;
        }
        case QEvent::ShortcutOverride: {
            // A line edit matches each key it is offered as a shortcut against all of the platform's
            // editing keys; Tab and Shift+Tab are none of them, and leaving the field is every
            // note's keystroke: the key goes on as the line edit would let it go, to the shortcuts.
            const auto* tasto = static_cast<QKeyEvent*>(evento);
            if ((tasto->key() == Qt::Key_Tab || tasto->key() == Qt::Key_Backtab) &&
                (tasto->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier && qobject_cast<QLineEdit*>(campo))
                return true;
            break;
        }
        case QEvent::KeyPress:
            if (opzioni_.f4 && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F4) {
                opzioni_.f4();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void lascia()
    {
        dentro_ = false;
        imposta(kColoreNormale);
        if (pannello_ && opzioni_.svuotaPannello)
            pannello_->setCaption(QString());
        if (opzioni_.uscita)
            opzioni_.uscita();
    }

    // A field goes back and forth between two palettes, one per colour: each is made once and set again
    // as long as the field's palette is still the one it was made from (nothing else has changed it).
    // A field that already has the colour keeps its palette.
    void imposta(const QColor& colore)
    {
        auto* campo = static_cast<QWidget*>(parent());
        const QPalette& attuale = campo->palette();
        const auto ha = [&](QPalette::ColorGroup g) {
            return attuale.isBrushSet(g, QPalette::Base) && attuale.brush(g, QPalette::Base).style() == Qt::SolidPattern &&
                   attuale.color(g, QPalette::Base) == colore;
        };
        if (ha(QPalette::Active) && ha(QPalette::Inactive))
            return;
        const int i = colore == kColoreFuoco ? 1 : 0;
        Passaggio& p = passaggi_[i];
        // What a palette set on the field gives depends on the roles set on the field itself, the
        // others coming from around it: the palette the other colour left, untouched since, holds the
        // roles of that colour's palette, so one comparison with it stands for every later turn.
        const bool dallAltro = ultimo_ == 1 - i && attuale.isCopyOf(lasciata_);
        if (p.fatto && ((dallAltro && p.dallAltro) || (attuale.resolveMask() == p.da.resolveMask() && attuale == p.da))) {
            p.dallAltro = dallAltro;
            campo->setPalette(p.a);
        } else {
            p.da = attuale;
            colora(campo, colore);
            p.a = campo->palette();
            p.fatto = true;
            p.dallAltro = passaggi_[1 - i].dallAltro = false;
        }
        lasciata_ = campo->palette();
        ultimo_ = i;
    }

    struct Passaggio {
        bool fatto = false;
        QPalette da;             // the palette the colour was set on
        QPalette a;              // what it became
        bool dallAltro = false;  // the other colour's palette has been found equal to da
    };
    Passaggio passaggi_[2];  // to the normal colour, to the focus colour
    QPalette lasciata_;      // the field's palette as the last colour set left it
    int ultimo_ = -1;        // that colour

    // The field of each window that last took the focus.
    static QHash<QWidget*, QPointer<FiltroCampo>>& correnti()
    {
        static QHash<QWidget*, QPointer<FiltroCampo>> perFinestra;
        return perFinestra;
    }

    QPointer<ui::StatusPanel> pannello_;
    Campo opzioni_;
    bool dentro_ = false;
};

class FiltroF4 final : public QObject {
public:
    FiltroF4(QObject* campo, std::function<void()> f4) : QObject(campo), f4_(std::move(f4)) {}
    bool eventFilter(QObject*, QEvent* evento) override
    {
        if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F4) {
            f4_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> f4_;
};

class FiltroLista final : public QObject {
public:
    FiltroLista(QDialog* form, QAbstractItemView* lista, std::function<void()> scegli,
                std::function<void()> annulla)
        : QObject(form), lista_(lista), scegli_(std::move(scegli)), annulla_(std::move(annulla))
    {
    }
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress)
            return false;
        const int tasto = static_cast<QKeyEvent*>(evento)->key();
        if (tasto == Qt::Key_Escape) {
            annulla_();
            return true;
        }
        if (oggetto == lista_ && (tasto == Qt::Key_Return || tasto == Qt::Key_Enter)) {
            scegli_();
            return true;
        }
        return false;
    }

private:
    QPointer<QAbstractItemView> lista_;
    std::function<void()> scegli_;
    std::function<void()> annulla_;
};

// Qt keeps one Tab stop per button group: the button that last had the focus. A group of option
// buttons is entered at its chosen option, and each box of a control array of boxes is a stop of its
// own: set so just before Tab moves the focus.
void fermateDeiGruppi(const QList<QPointer<QButtonGroup>>& gruppi)
{
    const auto tab = [](QAbstractButton* b, bool fermata) {
        const Qt::FocusPolicy p = b->focusPolicy();
        const auto voluta = Qt::FocusPolicy(fermata ? (p | Qt::TabFocus) : (p & ~Qt::TabFocus));
        if (voluta != p)
            b->setFocusPolicy(voluta);
    };
    for (QButtonGroup* gruppo : gruppi) {
        if (!gruppo)
            continue;
        const QList<QAbstractButton*> bottoni = gruppo->buttons();
        QAbstractButton* scelto = gruppo->exclusive() ? gruppo->checkedButton() : nullptr;
        if (gruppo->exclusive() && !scelto)
            continue;
        for (QAbstractButton* b : bottoni)
            tab(b, !scelto || b == scelto);
    }
}

class FermateTab final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        switch (evento->type()) {
        // Every object that joins or leaves a window (a group among them) passes here first.
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::ParentChange:
            ++generazione_;
            return false;
        case QEvent::KeyPress:
            break;
        default:
            return false;
        }
        if (!oggetto->isWidgetType())
            return false;
        const int tasto = static_cast<QKeyEvent*>(evento)->key();
        if (tasto == Qt::Key_Tab || tasto == Qt::Key_Backtab)
            fermateDeiGruppi(gruppiDi(static_cast<QWidget*>(oggetto)->window()));
        return false;
    }

private:
    // A form's groups are looked for once, not at every Tab: again only after an object has joined or
    // left any window since.
    const QList<QPointer<QButtonGroup>>& gruppiDi(QWidget* finestra)
    {
        if (finestra != finestra_ || generazione_ != letta_) {
            gruppi_.clear();
            for (QButtonGroup* g : finestra->findChildren<QButtonGroup*>())
                gruppi_.append(g);
            finestra_ = finestra;
            letta_ = generazione_;
        }
        return gruppi_;
    }

    quint64 generazione_ = 0;  // counts the objects that joined or left a parent
    quint64 letta_ = 0;        // the count gruppi_ was looked for at
    QPointer<QWidget> finestra_;
    QList<QPointer<QButtonGroup>> gruppi_;
};

// A figure is one thing to select: a double click on the "-" of "-4" selects the whole figure, not the
// sign alone, and Ctrl+A selects the whole text before any field's key filter can drop it as a key.
class FigureIntere final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        const QEvent::Type tipo = evento->type();
        if (tipo != QEvent::KeyPress && tipo != QEvent::MouseButtonDblClick)
            return false;
        auto* campo = qobject_cast<QLineEdit*>(oggetto);
        if (!campo)
            return false;
        if (tipo == QEvent::KeyPress) {
            if (!static_cast<QKeyEvent*>(evento)->matches(QKeySequence::SelectAll))
                return false;
        } else if (static_cast<QMouseEvent*>(evento)->button() != Qt::LeftButton || !eFigura(campo->text())) {
            return false;
        }
        campo->selectAll();
        return true;
    }

private:
    // Digits with their sign, separators and blanks: what a figure field holds ("-4", "13,5", "1.250").
    static bool eFigura(const QString& testo)
    {
        bool cifra = false;
        for (const QChar c : testo) {
            if (c.isDigit())
                cifra = true;
            else if (c != u'-' && c != u'+' && c != u',' && c != u'.' && c != u' ')
                return false;
        }
        return cifra || testo.trimmed() == QLatin1String("-");
    }
};

void installaTabNegliArray()
{
    if (auto* app = QCoreApplication::instance()) {
        app->installEventFilter(new FermateTab(app));
        app->installEventFilter(new FigureIntere(app));
    }
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installaTabNegliArray)

void installaCampo(QWidget* campo, ui::StatusPanel* pannello, Campo opzioni)
{
    campo->installEventFilter(new FiltroCampo(campo, pannello, std::move(opzioni)));
}

void installaF4(QWidget* campo, std::function<void()> f4)
{
    campo->installEventFilter(new FiltroF4(campo, std::move(f4)));
}

void InviaTab(int volte)
{
    QMetaObject::invokeMethod(
        qApp,
        [volte] {
            for (int i = 0; i < volte; ++i) {
                QWidget* fuoco = QApplication::focusWidget();
                if (!fuoco)
                    return;
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
                QApplication::sendEvent(fuoco, &tab);
            }
        },
        Qt::QueuedConnection);
}

namespace {

void centra(QWidget* w)
{
    const QScreen* schermo = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!schermo)
        return;
    const QRect area = schermo->availableGeometry();
    const QSize cornice = w->frameGeometry().size();
    // A form larger than the screen keeps its top left corner on it.
    w->move(area.x() + qMax(0, (area.width() - cornice.width()) / 2),
            area.y() + qMax(0, (area.height() - cornice.height()) / 2));
}

// A form is centred in its constructor, before its layout has given it its final size: it is
// centred again as it is first shown, when that size is known.
class CentraAllaComparsa : public QObject {
public:
    static constexpr const char* kNome = "CentraAllaComparsa";

    explicit CentraAllaComparsa(QWidget* w) : QObject(w)
    {
        setObjectName(QLatin1String(kNome));
        w->installEventFilter(this);
    }

    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Show && oggetto == parent()) {
            auto* w = static_cast<QWidget*>(oggetto);
            // A layout grows its form to its minimum size only when it next runs: now.
            if (w->layout())
                w->layout()->activate();
            centra(w);
            deleteLater();
            oggetto->removeEventFilter(this);
        }
        return false;
    }
};

}  // namespace

void CentraForm(QWidget* w)
{
    centra(w);
    if (!w->isVisible() &&
        !w->findChild<QObject*>(QLatin1String(CentraAllaComparsa::kNome), Qt::FindDirectChildrenOnly))
        new CentraAllaComparsa(w);
}

void installaTastiLista(QDialog* form, QAbstractItemView* lista, std::function<void()> scegli,
                        std::function<void()> annulla)
{
    auto* filtro = new FiltroLista(form, lista, scegli, std::move(annulla));
    // Esc reaches the form from any control that leaves it alone; the list sees Enter first.
    form->installEventFilter(filtro);
    lista->installEventFilter(filtro);
    QObject::connect(lista, &QAbstractItemView::doubleClicked, filtro, [scegli](const QModelIndex& i) {
        if (i.isValid())
            scegli();
    });
}

}  // namespace cellarix
