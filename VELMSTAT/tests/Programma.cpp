#include "VELMSTAT/tests/Programma.h"

#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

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
    Esito esito = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMSTAT"), azienda, script);
    if (testing::CorsaMancata(esito))
        ADD_FAILURE() << "VELMSTAT: " << esito.errori.toStdString();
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
