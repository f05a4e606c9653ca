/*
 * Lets a test call the tool's commands as functions and get the exit code and both outputs back as
 * strings. SetUp saves the environment variable and the CartellaWindows global before making a
 * company, and TearDown restores them, so tests do not affect each other through these. The load
 * and dump helpers work on whichever company useCompany selected last.
 */
#pragma once
// Runs vastro-data in-process on companies of a temporary folder.
#include "platform/host/Chiavi.h"
#include "platform/host/RecordManager.h"
#include "shared/config/Configurazione.h"
#include "tools/vastro-data/VastroData.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace cellarix::tools::test {

// The code is the tool's exit code, or -1 when load could not write its input file.
struct Outcome {
    int code;
    QString out;
    QString err;
};

inline Outcome run(const QStringList& args)
{
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const int code = runVastroData(args, outStream, errStream);
    outStream.flush();
    errStream.flush();
    return {code, out, err};
}

// Each test starts with company "001" under root("a"), made by init-company and named by
// CELLARIX_WINDIR; useCompany switches to another.
class DataToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Kept apart from the value because qgetenv returns an empty array for an unset variable
        // too, and TearDown must then unset it, not set it to empty.
        windirWasSet_ = qEnvironmentVariableIsSet("CELLARIX_WINDIR");
        windirBefore_ = qgetenv("CELLARIX_WINDIR");
        cartellaBefore_ = CartellaWindows;
        useCompany(root(QStringLiteral("a")));
    }

    void TearDown() override
    {
        // Called while the temporary folder still exists; dir_ removes it only when the fixture is
        // destroyed, after TearDown.
        host::ChiudiArchivio();
        if (windirWasSet_)
            qputenv("CELLARIX_WINDIR", windirBefore_);
        else
            qunsetenv("CELLARIX_WINDIR");
        CartellaWindows = cartellaBefore_;
    }

    QString root(const QString& name) const { return dir_.filePath(name); }

    void useCompany(const QString& root, const QString& code = QStringLiteral("001"))
    {
        const Outcome made = run({QStringLiteral("init-company"), root, code});
        ASSERT_EQ(made.code, 0) << made.err.toStdString();
        ASSERT_TRUE(made.out.startsWith(QStringLiteral("CELLARIX_WINDIR=")));
        // "CELLARIX_WINDIR=" is 16 characters long, so the rest is the folder, with the line end
        // trimmed off.
        qputenv("CELLARIX_WINDIR", QFile::encodeName(made.out.trimmed().mid(16)));
    }

    Outcome load(const QByteArray& lines)
    {
        // The counter gives each call its own file, input1.jsonl, then input2.jsonl.
        const QString path = dir_.filePath(QStringLiteral("input%1.jsonl").arg(++inputs_));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(lines) != lines.size())
            return {-1, {}, QStringLiteral("input not written")};
        f.close();
        return run({QStringLiteral("load"), path});
    }

    Outcome dump(int file, const QStringList& options = {})
    {
        return run(QStringList{QStringLiteral("dump"), QString::number(file)} + options);
    }

    // Every host file of the suite, in file order.
    QString dumpAll()
    {
        QString all;
        for (const host::DefinizioneFile& def : host::fileConosciuti()) {
            const Outcome d = dump(def.numero);
            EXPECT_EQ(d.code, 0) << def.numero << ' ' << d.err.toStdString();
            all += d.out;
        }
        return all;
    }

private:
    QTemporaryDir dir_;
    bool windirWasSet_ = false;
    QByteArray windirBefore_;
    QString cartellaBefore_;
    int inputs_ = 0;
};

}  // namespace cellarix::tools::test
