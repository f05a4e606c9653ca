#include "VELMSTAT/tests/Programma.h"

#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace cellarix::velmstat::prova {

AziendaStatistiche::AziendaStatistiche()
{
    if (!isValid())
        return;
    QFile dati(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMSTAT/tests/data/statistiche.jsonl"));
    EXPECT_TRUE(dati.open(QIODevice::ReadOnly));
    QString errore;
    EXPECT_TRUE(carica(dati.readAll(), &errore)) << errore.toStdString();
    const QString ini = cartellaWindows() + QStringLiteral("/VASTRO.INI");
    ScriviStringaIni(QStringLiteral("Stampe Cellarix"), QStringLiteral("printer"), QStringLiteral("PDF,PDF,FILE:"), ini);
    ScriviStringaIni(QStringLiteral("PDF,FILE:"), QStringLiteral("Lunghezza"), QStringLiteral("66"), ini);
    ScriviStringaIni(QStringLiteral("PDF,FILE:"), QStringLiteral("Top"), QStringLiteral("0"), ini);
    ScriviStringaIni(QStringLiteral("PDF,FILE:"), QStringLiteral("Bottom"), QStringLiteral("0"), ini);
}

QString AziendaStatistiche::percorsoAgenti() const
{
    return cartellaArchivi() + QStringLiteral("/VE") + codice() + QStringLiteral("AGE.MDB");
}

QString AziendaStatistiche::file(const QString& nome) const
{
    return QDir(root()).filePath(nome);
}

Esito EseguiVelmstat(const testing::TempCompany& azienda, const QStringList& script)
{
    const QDir cartella(azienda.root());
    QFile file(cartella.filePath(QStringLiteral("script.txt")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(script.join(u'\n').toUtf8() + '\n');
    file.close();
    const QString registro = cartella.filePath(QStringLiteral("ui.log"));
    QFile::remove(registro);

    QProcess programma;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CELLARIX_WINDIR"), azienda.cartellaWindows());
    env.insert(QStringLiteral("CELLARIX_UI_SCRIPT"), file.fileName());
    env.insert(QStringLiteral("CELLARIX_UI_LOG"), registro);
    env.insert(QStringLiteral("CELLARIX_PRINT_DIR"), cartella.filePath(QStringLiteral("stampe")));
    programma.setProcessEnvironment(env);
    programma.start(QStringLiteral(CELLARIX_BIN_DIR "/VELMSTAT"), {});
    Esito esito;
    if (!programma.waitForFinished(60000)) {
        programma.kill();
        programma.waitForFinished();
        ADD_FAILURE() << "VELMSTAT did not end";
        return esito;
    }
    esito.stato = programma.exitStatus() == QProcess::NormalExit ? programma.exitCode() : -1;
    esito.errori = QString::fromUtf8(programma.readAllStandardError());
    QFile log(registro);
    if (log.open(QIODevice::ReadOnly))
        esito.log = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return esito;
}

namespace {

QStringList righe(QString testo)
{
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (testo.endsWith(u'\n'))
        testo.chop(1);
    QStringList r = testo.split(u'\n');
    for (QString& riga : r)
        while (riga.endsWith(u' '))
            riga.chop(1);
    return r;
}

}  // namespace

QStringList Atteso(const QString& nome)
{
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMSTAT/tests/data/") + nome);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    return righe(QString::fromUtf8(f.readAll()));
}

QStringList Scritto(const QString& percorso)
{
    QFile f(percorso);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << percorso.toStdString();
    return righe(cp1252::decode(f.readAll()));
}

}  // namespace cellarix::velmstat::prova
