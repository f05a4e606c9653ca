// scripts/demo run as the README gives it, on a build folder named relative to where it is started: the
// company is made, the menu opens and its entries name the programs wherever the menu runs them from.
#include "testing/Programma.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

TEST(ScriptDemo, ARelativeBuildFolderIsTakenFromWhereTheScriptStarts)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString script = temp.filePath("menu.script");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("close\n");
    }
    const QDir build = QFileInfo(QStringLiteral(CELLARIX_BIN_DIR)).dir();
    QProcess demo;
    // Started in the build folder's parent, naming it by its name alone.
    demo.setWorkingDirectory(QFileInfo(build.path()).path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CELLARIX_BUILD_DIR", build.dirName());
    env.insert("HOME", temp.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("CELLARIX_UI_SCRIPT", script);
    env.insert("CELLARIX_UI_LOG", temp.filePath("menu.log"));
    env.remove("CELLARIX_WINDIR");
    demo.setProcessEnvironment(env);
    demo.start("bash", {QStringLiteral(CELLARIX_SOURCE_DIR "/scripts/demo"), temp.filePath("demo")});
    ASSERT_TRUE(demo.waitForFinished(300000));
    const QString uscita = QString::fromUtf8(demo.readAllStandardOutput() + demo.readAllStandardError());
    EXPECT_EQ(demo.exitCode(), 0) << uscita.toStdString();
    QFile boxes(temp.filePath("menu.log"));
    if (boxes.open(QIODevice::ReadOnly)) {
        EXPECT_EQ(cellarix::testing::BoxInInglese(QString::fromUtf8(boxes.readAll()).split(u'\n')), QStringList());
    }

    // Every program of the menu is named by a path that holds whatever folder the menu runs in (the
    // programs not built are there too, named by the article editor, which says they are missing).
    QFile ini(temp.filePath("demo/windows/VASTRO.INI"));
    if (!ini.exists())
        ini.setFileName(temp.filePath("demo/windows/vastro.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << uscita.toStdString();
    bool registro = false;
    for (const QString& riga : QString::fromLatin1(ini.readAll()).split(QRegularExpression("\r?\n"))) {
        if (!riga.startsWith("Eseguibile="))
            continue;
        const QString programma = riga.mid(int(qstrlen("Eseguibile=")));
        EXPECT_TRUE(QDir::isAbsolutePath(programma)) << programma.toStdString();
        if (programma.endsWith("/VELMREXC")) {
            registro = true;
            EXPECT_TRUE(QFileInfo(programma).isExecutable()) << programma.toStdString();
        }
    }
    EXPECT_TRUE(registro);
}

}  // namespace
