#include "VELMLART/tests/Programma.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>

namespace cellarix::velmlart::prova {

namespace {

QProcessEnvironment ambiente(const testing::TempCompany& azienda)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CELLARIX_WINDIR"), azienda.cartellaWindows());
    return env;
}

QString valore(const QJsonValue& v)
{
    if (v.isString())
        return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    QByteArray testo = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(testo.mid(1, testo.size() - 2));
}

QString identificativo(const QJsonObject& r, const QStringList& identita)
{
    QStringList parti;
    for (const QString& campo : identita)
        parti << r.value(campo).toVariant().toString();
    return parti.join(u'/');
}

}  // namespace

Esito EseguiVelmlart(const testing::TempCompany& azienda, const QStringList& script)
{
    const QDir cartella(azienda.root());
    QFile file(cartella.filePath(QStringLiteral("script.txt")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(script.join(u'\n').toUtf8() + '\n');
    file.close();
    const QString registro = cartella.filePath(QStringLiteral("ui.log"));
    QFile::remove(registro);
    const QString registroStampa = cartella.filePath(QStringLiteral("stampa.log"));
    QFile::remove(registroStampa);

    QProcess programma;
    QProcessEnvironment env = ambiente(azienda);
    env.insert(QStringLiteral("CELLARIX_UI_SCRIPT"), file.fileName());
    env.insert(QStringLiteral("CELLARIX_UI_LOG"), registro);
    env.insert(QStringLiteral("CELLARIX_PRINT_DIR"), cartella.filePath(QStringLiteral("stampe")));
    env.insert(QStringLiteral("CELLARIX_PRINT_LOG"), registroStampa);
    programma.setProcessEnvironment(env);
    programma.start(QStringLiteral(CELLARIX_BIN_DIR "/VELMLART"), {});
    Esito esito;
    if (!programma.waitForFinished(60000)) {
        programma.kill();
        programma.waitForFinished();
        ADD_FAILURE() << "VELMLART did not end";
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

QList<QJsonObject> Dump(const testing::TempCompany& azienda, int file)
{
    QProcess strumento;
    strumento.setProcessEnvironment(ambiente(azienda));
    strumento.start(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), {QStringLiteral("dump"), QString::number(file)});
    const bool finito = strumento.waitForFinished(60000);
    EXPECT_TRUE(finito && strumento.exitCode() == 0) << strumento.readAllStandardError().toStdString();
    QList<QJsonObject> righe;
    for (const QByteArray& riga : strumento.readAllStandardOutput().split('\n'))
        if (!riga.trimmed().isEmpty())
            righe << QJsonDocument::fromJson(riga).object();
    return righe;
}

QStringList Differenze(const QList<QJsonObject>& prima, const QList<QJsonObject>& dopo, const QStringList& identita)
{
    QList<QJsonObject> tolti;
    QList<QJsonObject> aggiunti;
    for (const QJsonObject& r : prima)
        if (!dopo.contains(r))
            tolti << r;
    for (const QJsonObject& r : dopo)
        if (!prima.contains(r))
            aggiunti << r;

    QStringList righe;
    for (const QJsonObject& vecchio : tolti) {
        const QString id = identificativo(vecchio, identita);
        const auto nuovo = std::find_if(aggiunti.begin(), aggiunti.end(),
                                        [&](const QJsonObject& r) { return identificativo(r, identita) == id; });
        if (nuovo == aggiunti.end()) {
            righe << QStringLiteral("- ") + id;
            continue;
        }
        QStringList campi;
        for (auto it = vecchio.begin(); it != vecchio.end(); ++it) {
            if (it.key() == QLatin1String("_image") || nuovo->value(it.key()) == it.value())
                continue;
            campi << it.key() + QLatin1Char(' ') + valore(it.value()) + QStringLiteral(" -> ") +
                         valore(nuovo->value(it.key()));
        }
        // Bytes that no named field covers count too.
        if (campi.isEmpty())
            campi << QStringLiteral("_image");
        righe << id + QStringLiteral(": ") + campi.join(QStringLiteral(", "));
        aggiunti.erase(nuovo);
    }
    for (const QJsonObject& r : aggiunti)
        righe << QStringLiteral("+ ") + identificativo(r, identita);
    righe.sort();
    return righe;
}

}  // namespace cellarix::velmlart::prova
