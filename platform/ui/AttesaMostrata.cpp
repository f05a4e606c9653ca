#include "platform/ui/AttesaMostrata.h"

#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiRecorder.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <utility>
#include <vector>

namespace cellarix::ui {

namespace {

// A wait shorter than this (another program's own write ending) is not worth a flicker.
constexpr qint64 kDopoMs = 150;
// The windows are painted again about ten times a second, as a run's progress.
constexpr qint64 kRidisegnoMs = 100;

// The user's clicks and keys that the window system kept while a wait showed: each comes to a window
// first (a program's own events go to its widgets), and is dropped there.
class InputScartato : public QObject {
public:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (!oggetto->isWindowType())
            return false;
        switch (evento->type()) {
        // The window system asks the window before it gives a key to the shortcuts (an accelerator,
        // Alt with a button's letter): taken by the window, the key is no shortcut, and comes to the
        // window as a key, dropped below.
        case QEvent::ShortcutOverride:
            evento->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
        }
    }
};

struct Stato {
    QElapsedTimer dallInizio;
    QElapsedTimer dalDisegno;
    bool mostrata = false;
    QList<QPair<QPointer<StatusPanel>, QString>> pannelli;  // each with the text it showed before
    QWidget* finestra = nullptr;  // the wait's own, where no status panel shows its words
    InputScartato* scarto = nullptr;  // in place from a wait's show until what it kept has come
    QMetaObject::Connection inAttesa;
    int attese = 0;  // the event loop's idle moments since the wait ended
    std::vector<std::function<void()>> durante;
};

Stato& stato()
{
    static Stato s;
    return s;
}

void scarta()
{
    Stato& s = stato();
    s.attese = 0;
    QObject::disconnect(std::exchange(s.inAttesa, {}));
    if (s.scarto)
        return;
    s.scarto = new InputScartato;
    qApp->installEventFilter(s.scarto);
}

// The wait is over: what the window system kept during it comes at the event loop's next rounds. Once
// the loop has gone idle twice it has all come (some platforms hand their input over only after the
// loop's first idle moment), and the user's input is the user's again.
void scartaFinoAllaQuiete()
{
    Stato& s = stato();
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (!s.scarto || s.inAttesa || !dispatcher)
        return;
    s.attese = 0;
    s.inAttesa = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, qApp, [] {
        Stato& st = stato();
        if (++st.attese < 2 || st.mostrata)
            return;
        QObject::disconnect(std::exchange(st.inAttesa, {}));
        qApp->removeEventFilter(st.scarto);
        delete std::exchange(st.scarto, nullptr);
    });
}

void ridisegna()
{
    stato().dalDisegno.start();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        // Every control on its own: the window's repaint alone leaves some (a framed label over which a box
        // closed) with what the box left on the screen.
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->isVisible() && !c->isWindow())
                c->update();
        w->repaint();
    }
}

// The wait is over: its last write went through (the program is back at its event loop) or was refused
// (a box follows).
void chiudi()
{
    Stato& s = stato();
    if (!s.mostrata)
        return;
    s.mostrata = false;
    for (const auto& [pannello, prima] : std::as_const(s.pannelli))
        if (pannello && pannello->caption() == testoAttesaDati())
            pannello->setCaption(prima);
    s.pannelli.clear();
    delete std::exchange(s.finestra, nullptr);
    ui().popHourglass();
    scartaFinoAllaQuiete();
}

void mostra()
{
    Stato& s = stato();
    s.mostrata = true;
    scarta();
    ui().pushHourglass();
    QString mostrato;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        for (StatusPanel* p : w->findChildren<StatusPanel*>()) {
            if (!p->isVisible())
                continue;
            s.pannelli.append({p, p->caption()});
            p->setText(testoAttesaDati());
            mostrato = testoAttesaDati();
        }
    }
    // Before the program's first window, or over windows without a status line, the wait still says
    // what it waits for: in a small window of its own, which takes neither the focus nor the input.
    if (mostrato.isEmpty()) {
        s.finestra = new QWidget(nullptr, Qt::Window | Qt::WindowDoesNotAcceptFocus);
        s.finestra->setAttribute(Qt::WA_ShowWithoutActivating);
        s.finestra->setAttribute(Qt::WA_QuitOnClose, false);
        s.finestra->setWindowTitle(QApplication::applicationDisplayName());
        auto* righe = new QVBoxLayout(s.finestra);
        righe->addWidget(new QLabel(testoAttesaDati(), s.finestra));
        s.finestra->show();
        mostrato = testoAttesaDati();
    }
    // What the user is shown goes into the log of a run that keeps one.
    if (auto* registro = dynamic_cast<UiRecorder*>(&ui()))
        registro->attesaDati(mostrato);
    // A write that went through ends the wait without telling: the hourglass and the line go as soon as
    // the program is back in its event loop.
    QTimer::singleShot(0, qApp, chiudi);
    for (const auto& azione : std::exchange(s.durante, {}))
        azione();
}

}  // namespace

QString testoAttesaDati()
{
    return QStringLiteral("In attesa dei dati in uso da un altro programma ...");
}

void mostraAttesaDati(win::FaseAttesa fase)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    Stato& s = stato();
    switch (fase) {
    case win::FaseAttesa::Inizio:
        if (!s.mostrata)
            s.dallInizio.start();
        break;
    case win::FaseAttesa::Passo:
        if (!s.mostrata && s.dallInizio.isValid() && s.dallInizio.elapsed() >= kDopoMs) {
            mostra();
            ridisegna();
        } else if (s.mostrata && s.dalDisegno.elapsed() >= kRidisegnoMs) {
            ridisegna();
        }
        break;
    case win::FaseAttesa::Fine:
        chiudi();
        break;
    }
}

void seguiLavori()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // The start's job: from the program's first moment to the first time it waits for the user.
    static win::LavoroConAttese* const avvio = new win::LavoroConAttese;
    Q_UNUSED(avvio);
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    // The program waits for the user's next act: at its main loop, or in a form of its own. A job's
    // boxes (a question, what it tells) and windows of its own (a preview) run loops of theirs within
    // it, and leave its wait where it was.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] {
        const QWidget* modale = QApplication::activeModalWidget();
        if (modale ? !qobject_cast<const QMessageBox*>(modale) : QThread::currentThread()->loopLevel() <= 1)
            win::LavoroConAttese::prossimo();
    });
}

void allaProssimaAttesa(std::function<void()> azione)
{
    stato().durante.push_back(std::move(azione));
}

}  // namespace cellarix::ui
