// Every program that reads the options file "CANTINA.INI", run offscreen through the UI script driver on
// a company whose options file opens and then fails while it is read (it leads to the program's own
// memory, whose first page cannot be read): each names the file and the cause and does nothing on
// the default options in their place, as for a file that cannot be opened.
#include "VELMADOC/tests/Documento.h"
#include "platform/win/CausaErrore.h"
#include "shared/config/Configurazione.h"
#include "testing/Programma.h"
#include "testing/TempCompany.h"
#include "vuoti/DbVuoti.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <unistd.h>

namespace cellarix::testing {
namespace {

// A fixture of a program's own tests, loaded whole.
void carica(TempCompany& azienda, const char* dati)
{
    if (!*dati)
        return;
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/") + QLatin1String(dati));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << dati;
    QString errore;
    ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << dati << ": " << errore.toStdString();
}

TEST(OpzioniIlleggibili, AnOptionsFileWhoseReadFailsIsNamedByEveryProgram)
{
    const QStringList periodo = {QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab"),
                                 QStringLiteral("click CmdOK")};
    const struct Caso {
        const char* programma;
        const char* dati;        // the company's records, from the program's own tests
        QByteArray righe;        // or these
        bool dbVuoti;            // the empties' database made first
        QStringList parametri;   // the registers' parameter file, when the program needs one
        QStringList script;      // what reaches the reading of the options, then the close
        int stato;               // a start-up refusal ends the program, a print's refusal does not
    } casi[] = {
        // Read at start-up.
        {"VELMSTAT", "", {}, false, {}, {}, 1},
        {"VELMAGOR", "VELMAGOR/tests/data/azienda.jsonl", {}, false, {}, {}, 1},
        {"VELMPDOC", "", {}, false, {}, {}, 1},
        {"VELMEMPT", "VELMEMPT/tests/data/azienda.jsonl", {}, true, {}, {}, 1},
        {"VELMEDIT", "VELMEDIT/tests/data/azienda.jsonl", {}, false, {}, {}, 1},
        {"VELMPEMP", "VELMPEMP/tests/data/azienda.jsonl", {}, true, {}, {}, 1},
        // Read when the host's document asks for the empties of a row.
        {"VELMADOC", "", velmadoc::prova::causale(QStringLiteral("VEN"), '1', '9'), false, {},
         {QStringLiteral("field 192 VEN"), QStringLiteral("event 9"), QStringLiteral("event 10")}, 1},
        // Read when the print starts.
        {"VELMRTRA", "VELMRTRA/tests/data/azienda.jsonl", {}, false, {}, periodo, 0},
        {"VELMREXC", "VELMREXC/tests/data/azienda.jsonl", {}, false,
         {QStringLiteral("[GESTIONE REGISTRI ACCISE]"), QStringLiteral("Codice_CausaleRientro=264")}, periodo, 0},
        {"VELMRBOT", "VELMRBOT/tests/data/azienda.jsonl", {}, false, {}, periodo, 0},
        {"VELMRSTP", "VELMRSTP/tests/data/azienda.jsonl", {}, false, {},
         {QStringLiteral("set TdataF 31/01/2026"), QStringLiteral("key TdataF Tab"), QStringLiteral("click CmdOK")}, 0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.programma);
        TempCompany azienda;
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        carica(azienda, c.dati);
        QString errore;
        ASSERT_TRUE(azienda.carica(c.righe, &errore)) << errore.toStdString();
        azienda.stampantePdf({});
        if (c.dbVuoti)
            servizivuoti::CreaDbVuoti(PercorsoDbVuoti());
        if (!c.parametri.isEmpty()) {
            ASSERT_TRUE(azienda.scriviFile(azienda.cartellaArchivi() + QStringLiteral("/VE___PRW.TXT"), c.parametri));
        }
        const QString opzioni = azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI");
        ASSERT_EQ(::symlink("/proc/self/mem", QFile::encodeName(opzioni).constData()), 0);

        const EsitoProgramma e = EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/") + QLatin1String(c.programma),
                                                 azienda, QStringList(c.script) << QStringLiteral("close"));
        ASSERT_FALSE(CorsaMancata(e)) << e.errori.toStdString();
        EXPECT_EQ(e.stato, c.stato) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        const QString atteso = QStringLiteral("\tinformation\tOK\tIl file ") + opzioni +
                               QStringLiteral(" non può essere letto: ") + win::causaErrore(EIO) +
                               QStringLiteral(". Impossibile proseguire.");
        const QString ultima = e.log.isEmpty() ? QString() : e.log.last();
        EXPECT_TRUE(ultima.startsWith(QStringLiteral("BOX\t")) && ultima.endsWith(atteso)) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.log.filter(QStringLiteral("BOX\t")).size(), 1) << e.log.join(u'\n').toStdString();
    }
}

}  // namespace
}  // namespace cellarix::testing
