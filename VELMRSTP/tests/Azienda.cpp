/*
 * Loads the test company from its data file and reads or rewrites the expected printouts kept
 * beside it.
 */
#include "VELMRSTP/tests/Azienda.h"

#include "shared/config/Configurazione.h"

#include <gtest/gtest.h>

#include <QFile>

namespace cellarix::velmrstp::prova {

namespace {
const QString kDati = QStringLiteral(CELLARIX_SOURCE_DIR "/VELMRSTP/tests/data/");
}

AziendaContrassegni::AziendaContrassegni()
{
    QFile f(kDati + QStringLiteral("azienda.jsonl"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString errore;
    EXPECT_TRUE(carica(f.readAll(), &errore)) << errore.toStdString();
    stampantePdf({});  // 66 lines a page
}

void AziendaContrassegni::opzioni(const QStringList& righe)
{
    // The section heading goes first so that the given lines fall under it; an empty list gives
    // the heading alone.
    EXPECT_TRUE(scriviFile(cartellaWindows() + QStringLiteral("/CANTINA.INI"),
                           QStringList{QStringLiteral("[STAMPA REGISTRI CANTINA]")} + righe));
}

QStringList atteso(const char* nome)
{
    QFile f(kDati + QLatin1String(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    QString testo = QString::fromUtf8(f.readAll());
    // Only the final newline is cut, so split adds no empty last entry, yet a blank line before it
    // still counts.
    if (testo.endsWith(u'\n'))
        testo.chop(1);
    return testo.split(u'\n');
}

void aggiornaAtteso(const char* nome, const QStringList& righe)
{
    // A variable set to empty text counts as unset, and nothing is written.
    if (qEnvironmentVariableIsEmpty("CELLARIX_AGGIORNA_ATTESI"))
        return;
    QFile f(kDati + QLatin1String(nome));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write((righe.join(u'\n') + u'\n').toUtf8());
}

}  // namespace cellarix::velmrstp::prova
