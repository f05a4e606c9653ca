#include "platform/ui/AttesaMostrata.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/UiRecorder.h"
#include "platform/win/AttesaDati.h"

#include "TestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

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

    // A wait that ends with the write done: back at the event loop.
    t.restart();
    for (volte = 0; t.elapsed() < 300; ++volte)
        ASSERT_EQ(win::attendiDati(&limite, volte), 1);
    EXPECT_EQ(recorder.hourglassDepth(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.hourglassDepth(), 0);
    EXPECT_EQ(f.pannello->caption(), QStringLiteral("Pronto"));
    EXPECT_EQ(f.campo->text(), QStringLiteral("a"));  // the key is the user's once the program listens again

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

}  // namespace
