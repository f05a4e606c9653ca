#pragma once
#include <QByteArray>
#include <QProcess>

namespace cellarix::host::prova {

// A second program on the same company (LockHelper.cpp). A refused lock is answered at once: a
// helper that waited for the lock would never answer, and the test would fail on the missing reply.
class AltroProgramma {
public:
    AltroProgramma()
    {
        processo_.setProgram(QStringLiteral(CELLARIX_BIN_DIR "/host_lock_helper"));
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

    // Ends as a crash would, without releasing anything.
    void termina()
    {
        processo_.kill();
        processo_.waitForFinished();
    }

private:
    QProcess processo_;
};

}  // namespace cellarix::host::prova
