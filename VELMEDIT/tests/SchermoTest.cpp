// VELMEDIT on a real display, as a clerk meets it: a virtual X server with a window manager, the real
// message boxes, driven by the keyboard. What the screen shows is read back from the X server.
#include "testing/AltroUtente.h"
#include "testing/Programma.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtEndian>

#include <chrono>
#include <optional>
#include <thread>

namespace cellarix::velmedit {
namespace {

// One X screen as xwd writes it (ZPixmap, 24 or 32 bits a pixel).
struct Schermata {
    int larghezza = 0, altezza = 0, perRiga = 0, perPunto = 0;
    QByteArray punti;

    static std::optional<Schermata> da(const QByteArray& xwd)
    {
        if (xwd.size() < 100)
            return std::nullopt;
        const auto campo = [&](int i) { return qFromBigEndian<quint32>(xwd.constData() + 4 * i); };
        Schermata s;
        const quint32 testa = campo(0);
        s.larghezza = int(campo(4));
        s.altezza = int(campo(5));
        s.perPunto = int(campo(11)) / 8;
        s.perRiga = int(campo(12));
        const qint64 inizio = qint64(testa) + 12 * qint64(campo(19));
        if (campo(2) != 2 || (s.perPunto != 3 && s.perPunto != 4) || inizio + qint64(s.perRiga) * s.altezza > xwd.size())
            return std::nullopt;
        s.punti = xwd.mid(inizio, qint64(s.perRiga) * s.altezza);
        return s;
    }
    QByteArrayView punto(int x, int y) const { return QByteArrayView(punti).sliced(y * perRiga + x * perPunto, 3); }
};

// A program of the X tools, its output; bounded so that a hang fails with the test's name.
QByteArray strumento(const QProcessEnvironment& env, const QString& nome, const QStringList& argomenti, int ms = 20000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStandardPaths::findExecutable(nome), argomenti);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

void attendi(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A virtual X display of its own, with a window manager: started if the tools are installed.
class Schermo {
public:
    Schermo()
    {
        QStringList mancano;
        for (const char* t : {"Xvfb", "openbox", "xdotool", "xwd"})
            if (QStandardPaths::findExecutable(QLatin1String(t)).isEmpty())
                mancano << QLatin1String(t);
        if (!mancano.isEmpty()) {
            perche = QStringLiteral("no virtual display: %1 not installed (scripts/install-deps installs them)")
                         .arg(mancano.join(QStringLiteral(", ")));
            return;
        }
        for (int n = 90; n < 130 && display.isEmpty(); ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            server_.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                          {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            for (int i = 0; i < 200 && server_.state() != QProcess::NotRunning; ++i) {
                if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
                    display = QStringLiteral(":%1").arg(n);
                    break;
                }
                server_.waitForFinished(50);
            }
            if (display.isEmpty() && server_.state() != QProcess::NotRunning) {
                server_.kill();
                server_.waitForFinished();
            }
        }
        if (display.isEmpty()) {
            perche = QStringLiteral("no virtual display: Xvfb did not start");
            return;
        }
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        wm_.setProcessEnvironment(env);
        wm_.start(QStandardPaths::findExecutable(QStringLiteral("openbox")), {QStringLiteral("--sm-disable")});
        // The manager is in place once it tells the desktops it keeps.
        for (int i = 0; i < 200 && wm_.state() != QProcess::NotRunning; ++i) {
            if (!strumento(env, QStringLiteral("xdotool"), {QStringLiteral("get_num_desktops")}).isEmpty())
                return;
            wm_.waitForFinished(50);
        }
        perche = QStringLiteral("no virtual display: openbox did not start");
        display.clear();
    }
    ~Schermo()
    {
        for (QProcess* p : {&wm_, &server_})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished();
                }
            }
    }

    QByteArray xdotool(const QStringList& argomenti) const { return strumento(env, QStringLiteral("xdotool"), argomenti); }
    std::optional<Schermata> fotografa() const
    {
        return Schermata::da(strumento(env, QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")}));
    }
    // Whether the window is gone from the screen, within 20 s.
    bool senza(const QByteArray& finestra) const
    {
        for (int i = 0; i < 400; ++i) {
            if (!xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral(".")})
                     .split('\n')
                     .contains(finestra))
                return true;
            attendi(50);
        }
        return false;
    }
    // The first visible window whose title is titolo, once it is there.
    QByteArray finestra(const QString& titolo) const
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QLatin1Char('^') + titolo + QLatin1Char('$')})
            .split('\n')
            .value(0);
    }

    QString display;
    QString perche;
    QProcessEnvironment env;

private:
    QProcess server_;
    QProcess wm_;
};

class SuSchermo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMEDIT/tests/data/azienda.jsonl"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString errore;
        ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
    }
    testing::TempCompany azienda;
};

// The question "Vuoi salvare ?" answered, the save waits for the store another program holds: while it
// waits, where the box stood the screen shows the form again, at once and later, never the box's buttons.
TEST_F(SuSchermo, WhereTheClosedQuestionStoodTheFormIsPaintedWhileTheSaveWaits)
{
    Schermo schermo;
    if (schermo.display.isEmpty())
        GTEST_SKIP() << schermo.perche.toStdString();
    testing::AltroUtente altro(azienda.cartellaWindows());
    ASSERT_EQ(altro.tieniArchivio(), "1 0");

    QProcessEnvironment env = schermo.env;
    env.remove(QStringLiteral("CELLARIX_UI_SCRIPT"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("CELLARIX_WINDIR"), azienda.cartellaWindows());
    env.insert(QStringLiteral("CELLARIX_PRINT_DIR"), QDir(azienda.root()).filePath(QStringLiteral("stampe")));
    env.insert(QStringLiteral("CELLARIX_ATTESA_PROVA"), QStringLiteral("15000"));
    QProcess programma;
    programma.setProcessEnvironment(env);
    programma.start(QStringLiteral(CELLARIX_BIN_DIR "/VELMEDIT"), {});
    ASSERT_TRUE(programma.waitForStarted());
    const auto fine = qScopeGuard([&] {
        programma.kill();
        programma.waitForFinished();
    });

    const QByteArray form = schermo.finestra(QStringLiteral("Anagrafica articoli vini e bevande "));
    ASSERT_FALSE(form.isEmpty()) << programma.readAllStandardError().toStdString();
    schermo.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromLatin1(form)});
    schermo.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("ROSSO0750")});
    schermo.xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    schermo.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("X")});
    schermo.xdotool({QStringLiteral("key"), QStringLiteral("Return")});

    const QByteArray domanda = schermo.finestra(QStringLiteral("ANAGRAFICA ARTICOLI"));
    ASSERT_FALSE(domanda.isEmpty());
    QHash<QByteArray, int> g;
    for (const QByteArray& riga : schermo.xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::fromLatin1(domanda)})
                                      .split('\n'))
        if (const qsizetype uguale = riga.indexOf('='); uguale > 0)
            g.insert(riga.left(uguale), riga.mid(uguale + 1).toInt());
    // Answered as a clerk does, once it is on the screen.
    attendi(500);
    schermo.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    // Gone from the screen: the save has begun, and waits 15 s for the store. The pictures are taken well
    // inside it, so that a loaded machine still shows the wait painted, or the fault it must not show.
    ASSERT_TRUE(schermo.senza(domanda));
    attendi(3000);
    const std::optional<Schermata> primo = schermo.fotografa();
    attendi(3000);
    const std::optional<Schermata> secondo = schermo.fotografa();
    ASSERT_TRUE(primo && secondo);

    // The refusal answered, the form as the program paints it back at its loop.
    const QByteArray rifiuto = schermo.finestra(QStringLiteral("ANAGRAFICA ARTICOLI"));
    ASSERT_FALSE(rifiuto.isEmpty());
    attendi(500);
    schermo.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(schermo.senza(rifiuto));
    attendi(1500);
    const std::optional<Schermata> dopo = schermo.fotografa();
    ASSERT_TRUE(dopo);
    EXPECT_EQ(altro.lasciaArchivio(), "1 0");

    // Where the box stood the screen shows, during the wait, what it shows once the program is back at its
    // loop: the form, whose fields hold the same then.
    const int x0 = std::max(0, g.value("X")), y0 = std::max(0, g.value("Y"));
    const int x1 = std::min(dopo->larghezza, x0 + g.value("WIDTH")), y1 = std::min(dopo->altezza, y0 + g.value("HEIGHT"));
    ASSERT_GT(x1 - x0, 50);
    ASSERT_GT(y1 - y0, 50);
    for (const Schermata* s : {&*primo, &*secondo}) {
        SCOPED_TRACE(s == &*primo ? "3 s" : "6 s");
        int diversi = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                diversi += s->punto(x, y) != dopo->punto(x, y);
        EXPECT_EQ(diversi, 0) << "of " << (x1 - x0) * (y1 - y0) << " points where the box stood";
    }
}

}  // namespace
}  // namespace cellarix::velmedit
