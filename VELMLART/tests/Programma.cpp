/*
 * Runs the VELMLART executable and the vastro-data dump tool on a test company, and turns two
 * dumps into readable lines of difference. A run or dump that goes wrong adds a non-fatal test
 * failure, so the caller still gets a result and carries on. Differenze works only on the dumps
 * handed to it.
 */
#include "VELMLART/tests/Programma.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace cellarix::velmlart::prova {

namespace {

QString valore(const QJsonValue& v)
{
    if (v.isString())
        return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    // A JSON document holds an array or an object, not a bare number, so the value is wrapped and
    // the brackets cut off: 12.5 becomes [12.5], then 12.5.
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
    Esito esito = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMLART"), azienda, script);
    if (testing::CorsaMancata(esito))
        ADD_FAILURE() << "VELMLART: " << esito.errori.toStdString();
    return esito;
}

QList<QJsonObject> Dump(const testing::TempCompany& azienda, int file)
{
    QString errore;
    const QList<QJsonObject> righe =
        testing::DumpFile(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), azienda, file, &errore);
    EXPECT_TRUE(errore.isEmpty()) << errore.toStdString();
    return righe;
}

QStringList Differenze(const QList<QJsonObject>& prima, const QList<QJsonObject>& dopo, const QStringList& identita)
{
    QList<QJsonObject> tolti;
    QList<QJsonObject> aggiunti;
    // Whole objects are compared, _image included, so a record with any difference lands in both
    // lists.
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
            // _image is left out here because it would repeat a change that a named field already
            // shows.
            if (it.key() == QLatin1String("_image") || nuovo->value(it.key()) == it.value())
                continue;
            campi << it.key() + QLatin1Char(' ') + valore(it.value()) + QStringLiteral(" -> ") +
                         valore(nuovo->value(it.key()));
        }
        // Bytes that no named field covers count too.
        if (campi.isEmpty())
            campi << QStringLiteral("_image");
        righe << id + QStringLiteral(": ") + campi.join(QStringLiteral(", "));
        // Pairs each new record once; what stays in aggiunti was added. The erase comes last
        // because it invalidates nuovo.
        aggiunti.erase(nuovo);
    }
    for (const QJsonObject& r : aggiunti)
        righe << QStringLiteral("+ ") + identificativo(r, identita);
    // Makes the result independent of dump order.
    righe.sort();
    return righe;
}

}  // namespace cellarix::velmlart::prova
