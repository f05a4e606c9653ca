#pragma once
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <csignal>

namespace cellarix::host::prova {

// A second program on the same company (LockHelper.cpp). A refused lock is answered at once: a
// helper that waited for the lock would never answer, and the test would fail on the missing reply.
class AltroProgramma {
public:
    AltroProgramma() : AltroProgramma(QStringList()) {}
    // Started through prima (a command that runs the program it is given last, as unshare does).
    explicit AltroProgramma(QStringList prima)
    {
        const QString programma = QStringLiteral(CELLARIX_BIN_DIR "/host_lock_helper");
        if (prima.isEmpty()) {
            processo_.setProgram(programma);
        } else {
            processo_.setProgram(prima.takeFirst());
            processo_.setArguments(prima << programma);
        }
        processo_.start();
    }
    ~AltroProgramma()
    {
        processo_.kill();
        processo_.waitForFinished();
    }

    QByteArray risposta()
    {
        while (!processo_.canReadLine()) {
            if (!processo_.waitForReadyRead(30000))
                return "nessuna risposta";
        }
        return processo_.readLine().trimmed();
    }

    QByteArray chiedi(const QByteArray& comando)
    {
        processo_.write(comando + '\n');
        return risposta();
    }

    // Ends as a crash would, without releasing anything. Started through another command, the
    // program itself is killed, and that command ends once it has ended.
    void termina()
    {
        const qint64 pid = processo_.processId();
        QFile figli(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        if (processo_.arguments().isEmpty() || !figli.open(QIODevice::ReadOnly))
            processo_.kill();
        else
            for (const QByteArray& figlio : figli.readAll().split(' '))
                if (figlio.trimmed().toLongLong() > 0)
                    ::kill(pid_t(figlio.trimmed().toLongLong()), SIGKILL);
        processo_.waitForFinished();
    }

private:
    QProcess processo_;
};

}  // namespace cellarix::host::prova
