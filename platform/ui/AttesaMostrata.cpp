#include "platform/ui/AttesaMostrata.h"

#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiRecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace cellarix::ui {

namespace {

// A wait shorter than this (another program's own write ending) is not worth a flicker.
constexpr qint64 kDopoMs = 150;
// The windows are painted again about ten times a second, as a run's progress.
constexpr qint64 kRidisegnoMs = 100;

struct Stato {
    QElapsedTimer dallInizio;
    QElapsedTimer dalDisegno;
    bool mostrata = false;
    QList<QPair<QPointer<StatusPanel>, QString>> pannelli;  // each with the text it showed before
};

Stato& stato()
{
    static Stato s;
    return s;
}

void ridisegna()
{
    stato().dalDisegno.start();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->repaint();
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
    ui().popHourglass();
}

void mostra()
{
    Stato& s = stato();
    s.mostrata = true;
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
    // What the user is shown goes into the log of a run that keeps one.
    if (auto* registro = dynamic_cast<UiRecorder*>(&ui()))
        registro->attesaDati(mostrato);
    // A write that went through ends the wait without telling: the hourglass and the line go as soon as
    // the program is back in its event loop.
    QTimer::singleShot(0, qApp, chiudi);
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

}  // namespace cellarix::ui
