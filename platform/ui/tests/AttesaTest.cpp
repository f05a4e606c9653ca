#include "platform/ui/AttesaMostrata.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/UiRecorder.h"
#include "platform/win/AttesaDati.h"

#include "TestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

using namespace cellarix;
using namespace cellarix::ui;

namespace {

// A window that counts its paintings.
class Finestra : public QWidget {
public:
    Finestra()
    {
        auto* l = new QVBoxLayout(this);
        campo = new QLineEdit(this);
        pannello = new StatusPanel(this);
        l->addWidget(campo);
        l->addWidget(pannello);
        pannello->setCaption(QStringLiteral("Pronto"));
    }
    QLineEdit* campo;
    StatusPanel* pannello;
    int dipinta = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++dipinta; }
};

// A write that waits (the store's busy handler, called as SQLite calls it) shows the hourglass and the
// status line and keeps the window painted, without taking the user's keys; the wait's end puts back
// what the panel said, at once when the write is refused, at the event loop when it went through.
TEST(Attesa, AWaitShowsTheHourglassAndTheStatusLineAndPaintsOnlyTheWindows)
{
    ensureTestApp();
    UiRecorder recorder;
    ScopedUi scoped(recorder);
    Finestra f;
    f.show();
    QCoreApplication::processEvents();
    // Put in place as the application was made, as in every program.
    const win::GancioAttesa gancio = win::impostaGancioAttesa(nullptr);
    ASSERT_EQ(gancio, &mostraAttesaDati);
    win::impostaGancioAttesa(gancio);

    QCoreApplication::postEvent(f.campo, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    int limite = 600;
    int volte = 0;
    int dipintaPrima = f.dipinta;
    bool vista = false;
    QElapsedTimer t;
    t.start();
    while (win::attendiDati(&limite, volte++)) {
        if (t.elapsed() > 300 && !vista) {
            vista = true;
            EXPECT_EQ(recorder.hourglassDepth(), 1);
            EXPECT_EQ(f.pannello->caption(), testoAttesaDati());
            EXPECT_GT(f.dipinta, dipintaPrima);
            dipintaPrima = f.dipinta;
        }
    }
    EXPECT_GE(t.elapsed(), 600);
    EXPECT_TRUE(vista);
    EXPECT_GT(f.dipinta, dipintaPrima);  // painted again through the wait, not once
    EXPECT_TRUE(f.campo->text().isEmpty());
    // Refused: all back before the box.
    EXPECT_EQ(recorder.hourglassDepth(), 0);
    EXPECT_EQ(f.pannello->caption(), QStringLiteral("Pronto"));
    EXPECT_EQ(recorder.lines(),
              QStringList{QStringLiteral("WAIT\thourglass\tIn attesa dei dati in uso da un altro programma ...")});

    // A wait that ends with the write done, at the user's next act: back at the event loop.
    win::LavoroConAttese::prossimo();
    t.restart();
    for (volte = 0; t.elapsed() < 300; ++volte)
        ASSERT_EQ(win::attendiDati(&limite, volte), 1);
    EXPECT_EQ(recorder.hourglassDepth(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.hourglassDepth(), 0);
    EXPECT_EQ(f.pannello->caption(), QStringLiteral("Pronto"));
    EXPECT_EQ(f.campo->text(), QStringLiteral("a"));  // posted to the control by the program, not given by the user

    // A write that finds the data free at once, or that must not wait: nothing shown.
    recorder = UiRecorder();
    int zero = 0;
    EXPECT_EQ(win::attendiDati(&zero, 0), 0);
    limite = 100;
    for (volte = 0; win::attendiDati(&limite, volte); ++volte) {
    }
    EXPECT_TRUE(recorder.lines().isEmpty());
    EXPECT_EQ(recorder.hourglassDepth(), 0);
}

// A key and a click on w, given to w's window as the window system gives a user's input to it: kept
// until the program's event loop hands them over.
void inputDellUtente(QWidget* w, Qt::Key tasto, const QString& testo)
{
    QWindow* finestra = w->window()->windowHandle();
    ASSERT_NE(finestra, nullptr);
    const QPointF punto = w->mapTo(w->window(), QPointF(w->width() / 2.0, w->height() / 2.0));
    const QPointF globale = w->window()->mapToGlobal(punto);
    QCoreApplication::postEvent(finestra, new QKeyEvent(QEvent::KeyPress, tasto, Qt::NoModifier, testo));
    QCoreApplication::postEvent(finestra, new QKeyEvent(QEvent::KeyRelease, tasto, Qt::NoModifier, testo));
    QCoreApplication::postEvent(finestra, new QMouseEvent(QEvent::MouseButtonPress, punto, punto, globale, Qt::LeftButton,
                                                          Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(finestra, new QMouseEvent(QEvent::MouseButtonRelease, punto, punto, globale,
                                                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// The program's event loop, until it has waited for the user a few times.
void inAscolto()
{
    for (int i = 0; i < 4; ++i) {
        QTimer::singleShot(1, [] {});
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// What the user clicks and types while a wait shows is dropped once the program listens again, never
// played back on what the window shows then: after a refused write as after one that went through.
// What the user gives afterwards is the user's.
TEST(Attesa, InputGivenWhileAWaitShowsIsDroppedNotPlayedBack)
{
    ensureTestApp();
    UiRecorder recorder;
    ScopedUi scoped(recorder);
    Finestra f;
    auto* bottone = new QPushButton(QStringLiteral("Elimina"), &f);
    f.layout()->addWidget(bottone);
    int cliccato = 0;
    QObject::connect(bottone, &QPushButton::clicked, [&] { ++cliccato; });
    f.show();
    f.activateWindow();
    f.campo->setFocus();
    inAscolto();
    for (const bool rifiutata : {true, false}) {
        allaProssimaAttesa([&] { inputDellUtente(bottone, Qt::Key_X, QStringLiteral("x")); });
        int limite = 400;
        int volte = 0;
        QElapsedTimer t;
        t.start();
        while (win::attendiDati(&limite, volte++) && (rifiutata || t.elapsed() < 300)) {
        }
        EXPECT_EQ(recorder.lines().filter(QStringLiteral("WAIT")).size(), rifiutata ? 1 : 2);
        inAscolto();
        EXPECT_EQ(cliccato, 0) << rifiutata;
        EXPECT_TRUE(f.campo->text().isEmpty()) << rifiutata;
        EXPECT_EQ(recorder.hourglassDepth(), 0);
    }
    inputDellUtente(bottone, Qt::Key_X, QStringLiteral("x"));
    inAscolto();
    EXPECT_EQ(cliccato, 1);
    EXPECT_EQ(f.campo->text(), QStringLiteral("x"));
}

// An accelerator (Alt with a button's letter) typed while the wait shows is dropped too: the window
// system gives it to the shortcuts before the window sees the key.
TEST(Attesa, AnAcceleratorGivenWhileAWaitShowsActsOnNothing)
{
    ensureTestApp();
    UiRecorder recorder;
    ScopedUi scoped(recorder);
    Finestra f;
    auto* bottone = new QPushButton(QStringLiteral("&Elimina"), &f);
    f.layout()->addWidget(bottone);
    int cliccato = 0;
    QObject::connect(bottone, &QPushButton::clicked, [&] { ++cliccato; });
    f.show();
    f.activateWindow();
    f.campo->setFocus();
    inAscolto();
    QTest::keyClick(f.windowHandle(), Qt::Key_E, Qt::AltModifier);
    QTest::qWait(300);  // a button's accelerator clicks it a moment later
    ASSERT_EQ(cliccato, 1);
    cliccato = 0;
    allaProssimaAttesa([&] { QTest::keyClick(f.windowHandle(), Qt::Key_E, Qt::AltModifier); });
    int limite = 300;
    int volte = 0;
    while (win::attendiDati(&limite, volte++)) {
    }
    inAscolto();
    QTest::qWait(300);
    EXPECT_EQ(cliccato, 0);
    QTest::keyClick(f.windowHandle(), Qt::Key_E, Qt::AltModifier);
    QTest::qWait(300);  // a button's accelerator clicks it a moment later
    EXPECT_EQ(cliccato, 1);
}

// The words a visible window shows.
QStringList testiMostrati()
{
    QStringList testi;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            for (const QLabel* l : w->findChildren<QLabel*>())
                testi << l->text();
    return testi;
}

// A wait before the program's first window, or over windows without a status line, says in a window
// of its own what it waits for, gone with the wait. Refused, it ends the job's waits: the next wait
// of the job is refused at once, unseen; once the program has waited for the user, a wait waits again.
TEST(Attesa, AWaitWithNoStatusLineShowsItsWordsInAWindowOfItsOwnAndEndsTheJob)
{
    ensureTestApp();
    UiRecorder recorder;
    ScopedUi scoped(recorder);
    inAscolto();
    QWidget senzaPannello;
    for (const bool finestra : {false, true}) {
        if (finestra)
            senzaPannello.show();
        recorder = UiRecorder();
        int limite = 400;
        int volte = 0;
        bool vista = false;
        while (win::attendiDati(&limite, volte++))
            vista = vista || testiMostrati().contains(testoAttesaDati());
        EXPECT_TRUE(vista) << finestra;
        EXPECT_FALSE(testiMostrati().contains(testoAttesaDati())) << finestra;
        EXPECT_EQ(recorder.lines(), QStringList{QStringLiteral("WAIT\thourglass\t") + testoAttesaDati()});
        EXPECT_EQ(win::attendiDati(&limite, 0), 0);
        EXPECT_EQ(recorder.lines().size(), 1);
        inAscolto();
        EXPECT_EQ(win::attendiDati(&limite, 0), 1);
    }
}

}  // namespace
