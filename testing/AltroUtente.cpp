/*
 * Drives the cellarix_bloccante process through its standard input and output, each command
 * waiting for one answer line, so that answers stay paired with commands.
 */
#include "testing/AltroUtente.h"

#include <QProcessEnvironment>

namespace cellarix::testing {

AltroUtente::AltroUtente(const QString& cartellaWindows)
{
    if (!cartellaWindows.isEmpty()) {
        // Starts from the inherited environment because setProcessEnvironment replaces all of it.
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CELLARIX_WINDIR"), cartellaWindows);
        processo_.setProcessEnvironment(env);
    }
    processo_.setProgram(QStringLiteral(CELLARIX_BIN_DIR "/cellarix_bloccante"));
    processo_.start();
    avvio_ = risposta();
}

AltroUtente::~AltroUtente()
{
    termina();
}

QByteArray AltroUtente::risposta()
{
    // A timeout or an ended process yields a text that no real answer matches.
    while (!processo_.canReadLine()) {
        if (!processo_.waitForReadyRead(30000))
            return "nessuna risposta";
    }
    return processo_.readLine().trimmed();
}

QByteArray AltroUtente::blocca(int16_t file, const QByteArray& immagine)
{
    processo_.write("lock " + QByteArray::number(file) + ' ' + immagine.toHex() + '\n');
    return risposta();
}

QByteArray AltroUtente::tieniArchivio()
{
    // The zeros fill the file and image fields, which the process reads for every command.
    processo_.write("unita 0 0\n");
    return risposta();
}

QByteArray AltroUtente::lasciaArchivio()
{
    processo_.write("fine 0 0\n");
    return risposta();
}

void AltroUtente::termina()
{
    if (processo_.state() == QProcess::NotRunning)
        return;
    processo_.kill();
    processo_.waitForFinished();
}

}  // namespace cellarix::testing
