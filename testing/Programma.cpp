#include "testing/Programma.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>

namespace cellarix::testing {

EsitoProgramma EseguiProgramma(const TempCompany& azienda, const QString& eseguibile, const QStringList& script)
{
    EsitoProgramma esito;
    const QDir cartella(azienda.root());
    QFile file(cartella.filePath(QStringLiteral("script.txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        esito.errori = QStringLiteral("script not written");
        return esito;
    }
    file.write(script.join(u'\n').toUtf8() + '\n');
    file.close();
    const QString registro = cartella.filePath(QStringLiteral("ui.log"));
    const QString registroStampa = cartella.filePath(QStringLiteral("stampa.log"));
    QFile::remove(registro);
    QFile::remove(registroStampa);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CELLARIX_WINDIR"), azienda.cartellaWindows());
    env.insert(QStringLiteral("CELLARIX_UI_SCRIPT"), file.fileName());
    env.insert(QStringLiteral("CELLARIX_UI_LOG"), registro);
    env.insert(QStringLiteral("CELLARIX_PRINT_DIR"), cartella.filePath(QStringLiteral("stampe")));
    env.insert(QStringLiteral("CELLARIX_PRINT_LOG"), registroStampa);
    QProcess programma;
    programma.setProcessEnvironment(env);
    programma.start(eseguibile, {});
    if (!programma.waitForFinished(60000)) {
        programma.kill();
        programma.waitForFinished();
        esito.errori = QStringLiteral("the program did not end");
        return esito;
    }
    esito.stato = programma.exitStatus() == QProcess::NormalExit ? programma.exitCode() : -1;
    esito.errori = QString::fromUtf8(programma.readAllStandardError());
    QFile log(registro);
    if (log.open(QIODevice::ReadOnly))
        esito.log = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QFile stampa(registroStampa);
    if (stampa.open(QIODevice::ReadOnly))
        esito.stampa = QString::fromUtf8(stampa.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return esito;
}

QList<QJsonObject> DumpArchivio(const TempCompany& azienda, const QString& vastroData, int file)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CELLARIX_WINDIR"), azienda.cartellaWindows());
    QProcess strumento;
    strumento.setProcessEnvironment(env);
    strumento.start(vastroData, {QStringLiteral("dump"), QString::number(file)});
    QList<QJsonObject> righe;
    if (!strumento.waitForFinished(60000) || strumento.exitStatus() != QProcess::NormalExit || strumento.exitCode() != 0)
        return righe;
    for (const QByteArray& riga : strumento.readAllStandardOutput().split('\n'))
        if (!riga.trimmed().isEmpty())
            righe << QJsonDocument::fromJson(riga).object();
    return righe;
}

}  // namespace cellarix::testing
