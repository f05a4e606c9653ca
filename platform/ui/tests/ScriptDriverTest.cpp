// The script driver runs the probe form of ScriptProbe.cpp in a child process, offscreen.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "TestApp.h"

#include <gtest/gtest.h>

namespace {

struct ProbeRun {
    int status = -1;
    QStringList log;
    QString stderrText;
};

class ScriptDriver : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    ProbeRun run(const QStringList& script, bool withLog = true, bool startup = false)
    {
        QFile file(path("script.txt"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.join('\n').toUtf8() + '\n');
        file.close();
        QFile::remove(path("ui.log"));

        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!platform.isEmpty())
            env.insert("QT_QPA_PLATFORM", platform);
        else if (!env.value("QT_QPA_PLATFORM").startsWith("offscreen"))
            env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("CELLARIX_UI_SCRIPT", path("script.txt"));
        if (withLog)
            env.insert("CELLARIX_UI_LOG", path("ui.log"));
        env.insert("CELLARIX_PRINT_DIR", path("print"));
        env.insert("CELLARIX_WINDIR", path("windows"));
        env.insert("PROBE_FOLDER", dir.path());
        // A temporary folder of its own: what the probe leaves there is told apart from other runs'.
        QDir().mkpath(path(tmp));
        env.insert("TMPDIR", path(tmp));
        if (startup)
            env.insert("PROBE_STARTUP", "1");
        if (focusDialog)
            env.insert("PROBE_FOCUS_DIALOG", "1");
        probe.setProcessEnvironment(env);
        probe.start(QString(CELLARIX_BIN_DIR) + "/ui_script_probe", {});
        ProbeRun result;
        if (!probe.waitForFinished(30000)) {
            probe.kill();
            probe.waitForFinished();
            ADD_FAILURE() << "the probe did not end";
            return result;
        }
        result.status = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
        result.stderrText = QString::fromUtf8(probe.readAllStandardError());
        QFile log(path("ui.log"));
        if (log.open(QIODevice::ReadOnly))
            result.log = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
        return result;
    }

    QTemporaryDir dir;
    QString platform;  // QT_QPA_PLATFORM for the probe; empty: the test's own offscreen screen
    QString tmp = "tmp";  // the probe's TMPDIR, inside dir
    bool focusDialog = false;  // the code field opens the printer choice as it first takes the focus
};

TEST_F(ScriptDriver, DrivesAFormThroughAModalDialogAndItsMessageBoxes)
{
    const ProbeRun r = run({
        "# a user's session",
        "set Codice AB1",
        "key Codice Tab",  // leave check: not all letters
        "set Codice abcdefgh",  // typed key by key: the field takes 6
        "set TData 01022024",
        "check Flag 1",
        "check Flag 1",  // already ticked: no click
        "option dstampa 2",
        "select Deposito 001",
        "click scegli",
        "click ok",  // inside the dialog: nothing highlighted yet
        "select Lista PDF",
        "key Lista Enter",  // the dialog's default button
        "answer Yes",
        "savefile uscita",
        "click CmdOK",
        "answer Yes",  // for the close at the end of the script
    });
    const QString summary =
        "Codice=abcdef Data=01/02/2024 Flag=1/1 dstampa=2/2 Deposito=001 Cantina/1 Stampante=PDF,PDF,FILE:";
    const QStringList expected{
        "BEEP",
        "BOX\tPROBE\texclamation\tOK\tCodice errato:\\nsolo lettere",
        "BOX\tScelta Stampante\tcritical\tOK\tScegliere una stampante.",
        "BOX\tProva\tinformation\tOK\tScelta: PDF,PDF,FILE:",
        "BOX\tPROBE\tquestion\tYesNoCancel\t" + summary + "\\nModifiche: 9\\tSalvare?",
        "SAVE\t\t" + dir.path() + "\tProva.txt\tTXT\t" + path("uscita.TXT"),
        "BEEP",
        "BOX\tProva\tinformation\tOK\tElaborazione terminata",
        "BOX\tAttenzione!\tquestion\tYesNo\tVuoi uscire?",
    };
    EXPECT_EQ(r.log, expected) << r.log.join('\n').toStdString();
    EXPECT_EQ(r.status, 0) << r.stderrText.toStdString();
    QFile out(path("uscita.TXT"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(out.readAll()), summary);
}

TEST_F(ScriptDriver, AKeyGoesToTheWindowsShortcutUnlessTheFocusedFieldTakesIt)
{
    const ProbeRun r = run({
        "set Codice abc",
        "key Codice F9",      // the window's shortcut: the field gets nothing
        "key Codice Home",
        "key Codice Delete",  // the line edit's own key: the shortcut does not run
        "key Flag Delete",    // a check box does not take it: the shortcut runs
        "answer Cancel",
        "click CmdOK",
        "answer Yes",
    });
    EXPECT_EQ(r.status, 0) << r.stderrText.toStdString();
    ASSERT_EQ(r.log.size(), 4) << r.log.join('\n').toStdString();
    EXPECT_EQ(r.log[0], "BOX\tProva\tinformation\tOK\tScorciatoia F9");
    EXPECT_EQ(r.log[1], "BOX\tProva\tinformation\tOK\tScorciatoia Canc");
    EXPECT_TRUE(r.log[2].contains("\tCodice=bc ")) << r.log[2].toStdString();
}

TEST_F(ScriptDriver, AStartUpDialogIsDrivenBeforeTheMainFormShows)
{
    const ProbeRun chosen = run({"select Lista Laser", "click ok", "answer No", "click CmdOK", "answer Yes"}, true, true);
    EXPECT_EQ(chosen.status, 0) << chosen.stderrText.toStdString();
    ASSERT_EQ(chosen.log.size(), 3) << chosen.log.join('\n').toStdString();
    EXPECT_EQ(chosen.log[0], "BOX\tProva\tinformation\tOK\tScelta: Laser,CUPS,CUPS:");
    EXPECT_TRUE(chosen.log[1].endsWith("Stampante=Laser,CUPS,CUPS:\\nModifiche: 0\\tSalvare?")) << chosen.log[1].toStdString();

    // A fault inside the start-up dialog ends the program too, though its main loop has not begun.
    const ProbeRun fault = run({"click Nessuno"}, true, true);
    EXPECT_EQ(fault.status, 2);
    EXPECT_EQ(fault.log, QStringList{"ERROR\tclick Nessuno\tno control named Nessuno"});
}

// A dialog that the form's first activation opens (a field's focus handler) belongs to no line: the
// script goes on inside it, and a script that ends or closes the form with it open fails, never waits.
TEST_F(ScriptDriver, ADialogOpenedAsTheFormFirstTakesTheFocusIsDrivenOrFailsTheRun)
{
    focusDialog = true;
    const ProbeRun driven = run({"select Lista Laser", "click ok", "answer Yes", "close"});
    EXPECT_EQ(driven.status, 0) << driven.stderrText.toStdString();
    EXPECT_EQ(driven.log, (QStringList{"BOX\tProva\tinformation\tOK\tScelta: Laser,CUPS,CUPS:",
                                       "BOX\tAttenzione!\tquestion\tYesNo\tVuoi uscire?"}))
        << driven.log.join('\n').toStdString();

    const struct {
        QStringList script;
        QString error;
    } faults[] = {
        {{"close"}, "ERROR\tclose\tthe dialog Frmlstamp is still open"},
        {{"select Lista Laser"}, "ERROR\t(end of script)\tthe dialog Frmlstamp is still open"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.script.join(" | ").toStdString());
        const ProbeRun r = run(f.script);
        EXPECT_EQ(r.status, 2) << r.stderrText.toStdString();
        EXPECT_EQ(r.log.value(r.log.size() - 1), f.error) << r.log.join('\n').toStdString();
    }
}

struct Fault {
    const char* name;
    QStringList script;
    QStringList logTail;  // the last lines of the log
};

TEST_F(ScriptDriver, FaultsOfTheScriptAreLoggedAndEndTheProgramWithAnError)
{
    const Fault faults[] = {
        {"unknown control", {"set Codice ABC", "click Nessuno", "click CmdOK"}, {"ERROR\tclick Nessuno\tno control named Nessuno"}},
        {"unknown option", {"option dstampa 3"}, {"ERROR\toption dstampa 3\tno control named dstampa_3"}},
        {"unknown command", {"premi CmdOK"}, {"ERROR\tpremi CmdOK\tunknown command"}},
        {"unknown key", {"key Codice F13"}, {"ERROR\tkey Codice F13\tunknown key \"F13\""}},
        {"bad check value", {"check Flag 2"}, {"ERROR\tcheck Flag 2\tcheck takes 0 or 1"}},
        {"no such entry", {"select Deposito 999"}, {"ERROR\tselect Deposito 999\tDeposito has no entry \"999\""}},
        {"answer not offered",
         {"answer OK", "close"},
         {"BOX\tAttenzione!\tquestion\tYesNo\tVuoi uscire?", "ERROR\tanswer OK\tthe box \"Vuoi uscire?\" has no OK button (YesNo)"}},
        {"reply never used",
         {"answer Yes", "savefile x.txt", "close"},
         {"BOX\tAttenzione!\tquestion\tYesNo\tVuoi uscire?", "ERROR\tsavefile x.txt\tno message box or save dialog used this reply"}},
        {"form refuses to close", {"answer No"}, {"BOX\tAttenzione!\tquestion\tYesNo\tVuoi uscire?", "ERROR\t(end of script)\tthe main form did not close"}},
        {"dialog left open", {"click scegli"}, {"ERROR\t(end of script)\tthe dialog Frmlstamp is still open"}},
        // A user cannot reach the form behind a modal dialog.
        {"control behind a modal dialog",
         {"click scegli", "set Codice ABC", "click ok"},
         {"ERROR\tset Codice ABC\tCodice lies in the window FrmProva, behind the open dialog Frmlstamp"}},
        {"option behind a modal dialog",
         {"click scegli", "option dstampa 1", "click ok"},
         {"ERROR\toption dstampa 1\tdstampa_1 lies in the window FrmProva, behind the open dialog Frmlstamp"}},
        // Nor a control that is disabled or hidden, not even to leave it as it is.
        {"disabled option", {"check Blocca 1", "option dstampa 2"}, {"ERROR\toption dstampa 2\tdstampa_2 is disabled"}},
        {"disabled field", {"check Blocca 1", "set TData 01012024"}, {"ERROR\tset TData 01012024\tTData is disabled"}},
        {"key on a disabled field", {"check Blocca 1", "key TData Tab"}, {"ERROR\tkey TData Tab\tTData is disabled"}},
        {"disabled button", {"check Blocca 1", "click scegli"}, {"ERROR\tclick scegli\tscegli is disabled"}},
        {"hidden combo", {"check Blocca 1", "select Deposito 001"}, {"ERROR\tselect Deposito 001\tDeposito is hidden"}},
        {"hidden check box", {"check Blocca 1", "check Flag 0"}, {"ERROR\tcheck Flag 0\tFlag is hidden"}},
        {"window off the screen",
         {"click grande", "click ok"},
         {"ERROR\tclick grande\tthe window Grande is 1400x300: larger than a 1366x768 screen"}},
        {"lines after the form closed",
         {"answer Yes", "click CmdExit", "click CmdOK"},
         {"BOX\tAttenzione!\tquestion\tYesNo\tVuoi uscire?", "ERROR\tclick CmdOK\tthe main form is closed"}},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        const ProbeRun r = run(f.script);
        EXPECT_EQ(r.status, 2) << r.stderrText.toStdString();
        ASSERT_GE(r.log.size(), f.logTail.size()) << r.log.join('\n').toStdString();
        EXPECT_EQ(r.log.mid(r.log.size() - f.logTail.size()), f.logTail) << r.log.join('\n').toStdString();
    }
}

// A scripted run on the offscreen platform as a user starts it (no screen of its own given) has the
// screen its windows are measured against, so a window made to the screen's measure fits it; the
// programs it starts get the platform as it was given. The temporary folder's name plays no part
// (Qt splits the platform's variable at ':'), and nothing is left in it.
TEST_F(ScriptDriver, PlainOffscreenRunsOnTheSmallestScreen)
{
    platform = "offscreen";
    for (const char* cartella : {"tmp", "tmp:con:due punti"}) {
        SCOPED_TRACE(cartella);
        tmp = cartella;
        const ProbeRun r = run({"click schermo", "answer Yes"});
        EXPECT_EQ(r.status, 0) << r.log.join('\n').toStdString() << r.stderrText.toStdString();
        EXPECT_EQ(r.log.value(0), "BOX\tProva\tinformation\tOK\tSchermo 1366x768, ai programmi avviati: offscreen")
            << r.log.join('\n').toStdString();
        EXPECT_EQ(QDir(path(tmp)).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST_F(ScriptDriver, AQuestionWithoutAQueuedAnswerIsAFaultAndIsNotAnsweredYes)
{
    // Yes would save: the run stops at the question and nothing is written.
    const ProbeRun r = run({"savefile uscita", "click CmdOK"});
    EXPECT_EQ(r.status, 2) << r.stderrText.toStdString();
    ASSERT_EQ(r.log.size(), 2) << r.log.join('\n').toStdString();
    EXPECT_TRUE(r.log[0].startsWith("BOX\tPROBE\tquestion\tYesNoCancel\t")) << r.log[0].toStdString();
    EXPECT_EQ(r.log[1], "ERROR\tclick CmdOK\tno answer was queued for the question \"" +
                            r.log[0].section('\t', 4) + "\" (YesNoCancel)");
    EXPECT_FALSE(QFile::exists(path("uscita.TXT")));

    // The close at the end of the script asks too; a box with OK alone needs no answer.
    const ProbeRun atEnd = run({"set Codice AB1", "key Codice Tab"});
    EXPECT_EQ(atEnd.status, 2) << atEnd.stderrText.toStdString();
    EXPECT_EQ(atEnd.log.mid(1), (QStringList{"BOX\tPROBE\texclamation\tOK\tCodice errato:\\nsolo lettere",
                                             "BOX\tAttenzione!\tquestion\tYesNo\tVuoi uscire?",
                                             "ERROR\t(end of script)\tno answer was queued for the question "
                                             "\"Vuoi uscire?\" (YesNo)"}))
        << atEnd.log.join('\n').toStdString();
}

TEST_F(ScriptDriver, CloseEndsTheScriptAndARefusedCloseLetsItGoOn)
{
    const ProbeRun refused = run({"answer No", "close", "answer Yes", "click CmdExit"});
    EXPECT_EQ(refused.status, 0) << refused.stderrText.toStdString();
    EXPECT_EQ(refused.log, (QStringList{"BOX\tAttenzione!\tquestion\tYesNo\tVuoi uscire?",
                                        "BOX\tAttenzione!\tquestion\tYesNo\tVuoi uscire?"}));

    // Without CELLARIX_UI_LOG the lines go to standard error.
    const ProbeRun toStderr = run({"answer Yes", "close"}, false);
    EXPECT_EQ(toStderr.status, 0);
    EXPECT_TRUE(toStderr.stderrText.contains("BOX\tAttenzione!\tquestion\tYesNo\tVuoi uscire?\n"))
        << toStderr.stderrText.toStdString();
}

// Offscreen no one sees a window: a run paints nothing, not even the form's first show, so that a
// long run's progress texts cost no repainting of the whole form.
TEST_F(ScriptDriver, AnOffscreenRunPaintsNothing)
{
    for (const bool startup : {false, true}) {
        const ProbeRun r = run(startup ? QStringList{"select Lista PDF,PDF,FILE:", "click ok", "set Codice 12",
                                                     "answer Yes", "close"}
                                       : QStringList{"set Codice 12", "answer Yes", "close"},
                               true, startup);
        EXPECT_EQ(r.status, 0) << r.stderrText.toStdString();
        QFile paints(path("paints.txt"));
        ASSERT_TRUE(paints.open(QIODevice::ReadOnly));
        EXPECT_EQ(paints.readAll(), "0") << (startup ? "with a start-up dialog" : "shown before the script");
    }
}

}  // namespace
