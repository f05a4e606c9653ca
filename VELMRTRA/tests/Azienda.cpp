/*
 * Prepares the company the register's tests run on, with its data, options and printer, and reads
 * or rewrites their expected files. A test calls aggiornaAtteso before atteso, so that in update
 * mode it compares with the lines just written.
 */
#include "VELMRTRA/tests/Azienda.h"

#include "shared/config/Configurazione.h"

#include <gtest/gtest.h>

#include <QFile>

namespace cellarix::velmrtra::prova {

AziendaRegistro::AziendaRegistro()
{
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMRTRA/tests/data/azienda.jsonl"));
    // EXPECT is used because ASSERT returns from a void function and does not compile in a
    // constructor.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString errore;
    EXPECT_TRUE(carica(f.readAll(), &errore)) << errore.toStdString();
    opzioni({QStringLiteral("RAGGR_MOV_CON_CAUSALE=050"), QStringLiteral("STAMPA_RIGA2_SU_R_COM=1")});
    configuraStampante(22, 2, 2);
}

void AziendaRegistro::opzioni(const QStringList& righe)
{
    EXPECT_TRUE(scriviFile(cartellaWindows() + QStringLiteral("/CANTINA.INI"),
                           QStringList{QStringLiteral("[STAMPA REGISTRI CANTINA]")} + righe));
}

void AziendaRegistro::configuraStampante(int lunghezza, int alto, int basso)
{
    stampantePdf({.lunghezza = lunghezza, .alto = alto, .basso = basso});
}

QStringList atteso(const char* nome)
{
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMRTRA/tests/data/") + QLatin1String(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    QString testo = QString::fromUtf8(f.readAll());
    // The final newline is dropped before the split, or "a\nb\n" would give a third, empty line;
    // aggiornaAtteso adds it back when it writes.
    if (testo.endsWith(u'\n'))
        testo.chop(1);
    return testo.split(u'\n');
}

}  // namespace cellarix::velmrtra::prova

namespace cellarix::velmrtra::prova {

void aggiornaAtteso(const char* nome, const QStringList& righe)
{
    // Without the variable, or with it empty, the expected file stays untouched.
    if (qEnvironmentVariableIsEmpty("CELLARIX_AGGIORNA_ATTESI"))
        return;
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMRTRA/tests/data/") + QLatin1String(nome));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write((righe.join(u'\n') + u'\n').toUtf8());
}

}  // namespace cellarix::velmrtra::prova
