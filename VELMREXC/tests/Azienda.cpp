/*
 * Builds the company the register tests run against and gives access to its parameter file,
 * options and expected printouts. The constructor loads the records, writes the default parameters
 * and sets up the printer; a test then changes what it needs before it starts the program.
 */
#include "VELMREXC/tests/Azienda.h"

#include "regparams/FileRighe.h"
#include "shared/config/Configurazione.h"

#include <gtest/gtest.h>

#include <QFile>

namespace cellarix::velmrexc::prova {

// Tests replace entries 2, 3 and 4 by position and search for some of these lines by their exact
// text, so a line inserted near the top or reworded breaks them.
QStringList ParametriPredefiniti()
{
    return {
        QStringLiteral("[GESTIONE REGISTRI ACCISE]"),
        QStringLiteral("Val_Depos_Garanzia001=50000"),
        QStringLiteral("Val_Depos_UltimaSt001=0000050000"),
        QStringLiteral("Progr_RigaDeposito001=000010"),
        QStringLiteral("Data_Ultima_Stampa001=0"),
        QStringLiteral("Percent_CalcoloAccisa=10"),
        QStringLiteral("Arrotondamento_Accisa=1000"),
        QStringLiteral("ParteAlfaNumerica_DAA=D"),
        QStringLiteral("ParteAlfaNumerica_DAS=S"),
        QStringLiteral("ParteAlfaNumerica_XAB=X"),
        QStringLiteral("Codice_CausaleRientro=264"),
        QString(),
        QStringLiteral("[ALTRO PROGRAMMA]"),
        QStringLiteral("Chiave=valore"),
    };
}

AziendaAccise::AziendaAccise()
{
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMREXC/tests/data/azienda.jsonl"));
    // EXPECT is used because gtest's ASSERT macros cannot return from a constructor; after a
    // failure construction simply goes on.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString errore;
    EXPECT_TRUE(carica(f.readAll(), &errore)) << errore.toStdString();
    scriviParametri(ParametriPredefiniti());
    stampantePdf({.lunghezza = 22, .alto = 1, .basso = 1});
}

QString AziendaAccise::fileParametri() const
{
    return cartellaArchivi() + QStringLiteral("/VE___PRW.TXT");
}

QStringList AziendaAccise::parametri() const
{
    // A file that cannot be read gives the same empty list as an empty one.
    return LeggiRigheFile(fileParametri()).value_or(QStringList());
}

void AziendaAccise::scriviParametri(const QStringList& righe)
{
    EXPECT_TRUE(ScriviRigheFile(fileParametri(), righe));
}

void AziendaAccise::opzioni(const QStringList& righe)
{
    EXPECT_TRUE(scriviFile(cartellaWindows() + QStringLiteral("/CANTINA.INI"), righe));
}

void AziendaAccise::aggiungi(const QStringList& righe)
{
    QString errore;
    EXPECT_TRUE(carica(righe.join(u'\n').toUtf8(), &errore)) << errore.toStdString();
}

QStringList atteso(const char* nome)
{
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMREXC/tests/data/") + QLatin1String(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    QString testo = QString::fromUtf8(f.readAll());
    // One final newline is dropped so that split adds no empty last line: "a\nb\n" gives two
    // entries.
    if (testo.endsWith(u'\n'))
        testo.chop(1);
    return testo.split(u'\n');
}

// Rewrites the expected file in the source tree when the environment variable is set and not
// empty. Called before atteso, it makes the comparison that follows read the lines just written,
// so the changed file itself must be checked by hand.
void aggiornaAtteso(const char* nome, const QStringList& righe)
{
    if (qEnvironmentVariableIsEmpty("CELLARIX_AGGIORNA_ATTESI"))
        return;
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMREXC/tests/data/") + QLatin1String(nome));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write((righe.join(u'\n') + u'\n').toUtf8());
}

}  // namespace cellarix::velmrexc::prova
