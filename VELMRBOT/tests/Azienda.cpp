/*
 * Loads the test company from JSON-lines data in the source tree, less any filtered lines, and
 * reads or rewrites the expected printouts that tests compare against.
 */
#include "VELMRBOT/tests/Azienda.h"

#include "shared/config/Configurazione.h"

#include <gtest/gtest.h>

#include <QFile>

namespace cellarix::velmrbot::prova {

QByteArray datiProva(const char* nome)
{
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMRBOT/tests/data/") + QLatin1String(nome));
    // EXPECT, since ASSERT cannot be used in a function returning a value; a missing file fails
    // the test and yields empty data.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll();
}

AziendaImbottigliamento::AziendaImbottigliamento(const QStringList& togli)
{
    QByteArray righe;
    for (const QByteArray& riga : datiProva("azienda.jsonl").split('\n')) {
        const QString testo = QString::fromUtf8(riga);
        // Plain substring match on the raw line, so togli must repeat the file's own spacing and
        // quotes.
        if (std::none_of(togli.begin(), togli.end(), [&](const QString& t) { return testo.contains(t); }))
            righe += riga + '\n';
    }
    QString errore;
    EXPECT_TRUE(carica(righe, &errore)) << errore.toStdString();
    stampantePdf({.lunghezza = 22, .alto = 2, .basso = 2});
}

bool AziendaImbottigliamento::aggiungi(const char* nome)
{
    QString errore;
    const bool ok = carica(datiProva(nome), &errore);
    EXPECT_TRUE(ok) << errore.toStdString();
    return ok;
}

void AziendaImbottigliamento::opzioni(const QStringList& righe)
{
    EXPECT_TRUE(scriviFile(cartellaWindows() + QStringLiteral("/CANTINA.INI"), righe));
}

QStringList atteso(const char* nome)
{
    QString testo = QString::fromUtf8(datiProva(nome));
    // Without this, "a\nb\n" would split into three lines, the last one empty.
    if (testo.endsWith(u'\n'))
        testo.chop(1);
    return testo.split(u'\n');
}

void aggiornaAtteso(const char* nome, const QStringList& righe)
{
    // A variable set to an empty value counts as unset, leaving the expected file untouched.
    if (qEnvironmentVariableIsEmpty("CELLARIX_AGGIORNA_ATTESI"))
        return;
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMRBOT/tests/data/") + QLatin1String(nome));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write((righe.join(u'\n') + u'\n').toUtf8());
}

}  // namespace cellarix::velmrbot::prova
