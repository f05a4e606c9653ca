/*
 * Prepares a temporary company, runs the VELMSTAT executable on it and turns what the run leaves,
 * database rows or text files, into lists of lines for the tests to compare. Building the company
 * loads its records and printer settings, so both are in place before a run. The agents' database
 * is reached through one path built from the company, shared by the code that fills it and the
 * code that reads it back. Expected and written files differ in encoding but go through the same
 * line cleaning.
 */
#include "VELMSTAT/tests/Programma.h"

#include "VELMSTAT/Assegnazioni.h"
#include "platform/db/Database.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>

namespace cellarix::velmstat::prova {

AziendaStatistiche::AziendaStatistiche()
{
    if (!isValid())
        return;
    QFile dati(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMSTAT/tests/data/statistiche.jsonl"));
    // A constructor cannot use the ASSERT macros, so a failed load is recorded and construction
    // goes on.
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
    // Company 001 gives VE001AGE.MDB.
    return cartellaArchivi() + QStringLiteral("/VE") + codice() + QStringLiteral("AGE.MDB");
}

QString AziendaStatistiche::file(const QString& nome) const
{
    return QDir(root()).filePath(nome);
}

void ProgrammaAnni(const AziendaStatistiche& azienda)
{
    // The tables must exist before the inserts below.
    Assegnazioni::CreaDbAssegnazioni(azienda.percorsoAgenti());
    auto db = db::Database::open(azienda.percorsoAgenti());
    db->execute(QStringLiteral("Insert into ESERCIZI ([Anno]) values (?)"), {QStringLiteral("2023")});
    db->execute(QStringLiteral("Insert into ESERCIZI ([Anno]) values (?)"), {QStringLiteral("2024")});
    const QString riga = QStringLiteral("Insert into ASSEGNAZIONI ([Anno],[CodAgente],[CodArticolo],[Assegnato],[Variazioni],"
                                        "[Impegnato],[Venduto],[Disponibile],[Data Aggiornamento]) values (?,?,?,?,?,?,?,?,?)");
    // The available quantity is given, not worked out here: 100 - 10 = 90 for 2024 and 50 + 5 = 55
    // for 2023.
    db->execute(riga, {QStringLiteral("2024"), QStringLiteral("000012"), QStringLiteral("VINO1"), 100.0, -10.0, 0.0, 0.0,
                       90.0, QDate(2024, 7, 1)});
    db->execute(riga, {QStringLiteral("2023"), QStringLiteral("000012"), QStringLiteral("VINO1"), 50.0, 5.0, 0.0, 0.0,
                       55.0, QDate(2023, 7, 1)});
    db->close();
}

QStringList RigheAgenti(const AziendaStatistiche& azienda)
{
    auto db = db::Database::open(azienda.percorsoAgenti());
    // The sort makes the list independent of the order of insertion, where 2024 comes before 2023.
    auto rs = db->openSnapshot(QStringLiteral("select * from ASSEGNAZIONI order by Anno, CodAgente, CodArticolo"));
    QStringList righe;
    while (!rs->eof()) {
        QStringList r;
        for (const char* c : {"Anno", "CodAgente", "CodArticolo", "Assegnato", "Variazioni", "Impegnato", "Venduto",
                              "Disponibile"})
            r << rs->value(QString::fromLatin1(c)).toString().trimmed();
        r << rs->value(QStringLiteral("Data Aggiornamento")).toDate().toString(QStringLiteral("dd/MM/yyyy"));
        righe << r.join(u' ');
        rs->moveNext();
    }
    return righe;
}

Esito EseguiVelmstat(const testing::TempCompany& azienda, const QStringList& script)
{
    Esito esito = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMSTAT"), azienda, script);
    // The failure is recorded without leaving the function, so the caller still receives the
    // outcome.
    if (testing::CorsaMancata(esito))
        ADD_FAILURE() << "VELMSTAT: " << esito.errori.toStdString();
    return esito;
}

namespace {

QStringList righe(QString testo)
{
    // CR LF is replaced first, or the CR would hide the blanks before it from the trimming loop.
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Splitting would turn the final newline into an extra empty line. Only one is dropped, so
    // blank lines at the end still count.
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
    // If the file does not open, the list still holds one empty line, because splitting an empty
    // text gives one entry.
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
