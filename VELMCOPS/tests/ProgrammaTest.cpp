// VELMCOPS run offscreen on a small company through the UI script driver: each operation posts its
// rows (read back with the data tool), the counters propose and keep the document numbers, the
// parameters window writes its sections, and the refusals say why.
#include "platform/win/Windows.h"
#include "shared/config/Configurazione.h"
#include "testing/AltroUtente.h"
#include "testing/LimiteFile.h"
#include "testing/Programma.h"

#include <gtest/gtest.h>

#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QThread>

#include <optional>
#include <thread>

// GoogleTest finds PrintTo through the namespace of the argument's type. QString is a global type,
// so this function has to stay outside the namespaces below. It lets a failed comparison of
// QString or QStringList values show them as quoted text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmcops {
namespace {

// GoogleTest builds a new fixture object for each test, so each one starts with its own company
// and runs SetUp again. The program under test is a separate process: the tests reach it through
// the script it is given, and judge it by its log, its exit status, the parameter file and the
// rows in the company's archives.
class Programma : public ::testing::Test {
protected:
    // A failed ASSERT here returns from SetUp and GoogleTest then skips the test body, so no test
    // runs on a company that was only half loaded.
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMCOPS/tests/data/azienda.jsonl"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString errore;
        ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
        // The keys keep their underscores exactly as the program reads them. The letter T given
        // here is the one seen in front of the transfer numbers, as in "T5".
        parametri(QStringLiteral("TRAVASI"), {{"Causale_Scarico", "246"}, {"Causale__Carico", "245"},
                                              {"Causale_Aumento", "247"}, {"Causale__Calo__", "248"},
                                              {"Par_Alfa_NumDoc", "T"}});
        // These three sections get no document letter, so the operations that read them show bare
        // numbers in movimenti(), "10" and not a letter followed by 10.
        for (const char* s : {"APPROVAZIONE", "TAGLIO", "SFECCIATURA"})
            parametri(QString::fromLatin1(s), {{"Causale_Scarico", "246"}, {"Causale__Carico", "245"}});
        // Both sections also need a causal for the loss and a waste percentage. The percentage is
        // text with a decimal comma, the form in which the parameters window writes it too.
        for (const char* s : {"IMBOTTIGLIAMENTO", "CONFEZIONAMENTO"})
            parametri(QString::fromLatin1(s), {{"Causale_Scarico", "246"}, {"Causale__Carico", "245"},
                                                {"Causale_Perdita", "250"}, {"Par_Alfa_NumDoc", "B"},
                                                {"%Sfrido_Lavoraz", "2,00"}});
    }

    // The test and the program share this one file. Each call works the path out from the
    // company's archive folder, so helpers and lambdas can call it at any moment.
    QString fileParametri() const { return QDir(azienda.cartellaArchivi()).filePath(QStringLiteral("VE___PRW.TXT")); }

    // Writes key by key and leaves the other keys of the section alone. A test can therefore call
    // it after SetUp to change one value, as the refusals test does when it puts 251 over the load
    // causal of APPROVAZIONE and keeps the unload causal at 246.
    void parametri(const QString& sezione, std::initializer_list<std::pair<const char*, const char*>> valori)
    {
        for (const auto& [k, v] : valori)
            ScriviStringaIni(sezione, QString::fromLatin1(k), QString::fromLatin1(v), fileParametri());
    }

    // Returns only after the program has ended, so the archives and the parameter file can be read
    // straight afterwards. The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value. The exit status is left to the caller: one test expects 2.
    testing::EsitoProgramma esegui(const QStringList& script)
    {
        auto e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMCOPS"), azienda, script);
        EXPECT_FALSE(testing::CorsaMancata(e)) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        return e;
    }

    // Reads the rows of one archive by its number: 8 holds the movements, 14 the counters and 4
    // the progressives of the articles. A read error marks the test as failed, but whatever was
    // read is still returned, so the caller's own comparison is reported as well.
    QList<QJsonObject> dump(int file)
    {
        QString errore;
        const auto r = testing::DumpFile(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), azienda, file, &errore);
        EXPECT_TRUE(errore.isEmpty()) << errore.toStdString();
        return r;
    }

    // The movements as "article causal quantity value description", in the order they were posted.
    QStringList movimenti()
    {
        QList<QJsonObject> m = dump(8);
        // The dump's own order is not relied on. RigaMov is compared as text, so the result is the
        // posting order as long as those texts sort as the rows were posted.
        std::sort(m.begin(), m.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(u"RigaMov").toString() < b.value(u"RigaMov").toString();
        });
        QStringList r;
        for (const QJsonObject& o : m) {
            // The article code comes back padded with blanks. It is trimmed both for the
            // comparison with "-C" below and for the text that the tests expect.
            const QString articolo = o.value(u"CodArt").toString().trimmed();
            // A row with article "-C" is a note: it shows its description where the others show
            // quantity and value. So 98 of VINO2 loaded for 117.6 on document 5 of letter T reads
            // "VINO2 245 98 117.6 T5". The date is left out when it is 15/03/2026, and any other
            // adds " ?", which makes the comparison fail. All six texts go into one arg call, so a
            // percent sign inside a note is not taken for a place marker.
            r << QStringLiteral("%1 %2 %3 %4%5%6").arg(articolo, o.value(u"CodCausale").toString(),
                     articolo == QLatin1String("-C") ? o.value(u"DescrMov").toString().trimmed()
                                                     : QString::number(o.value(u"QtaMov").toDouble()) + QLatin1Char(' ') +
                                                           QString::number(o.value(u"ValoreMov").toDouble()),
                     o.value(u"TipoDocMov").toString(), o.value(u"NumDoc").toString().trimmed(),
                     o.value(u"DataDocMov").toString() == QLatin1String("20260315") ? QString() : QStringLiteral(" ?"));
        }
        return r;
    }

    // The last number stored in the company's document-number counter.
    int contatore()
    {
        // The records are filtered by type and the first counter found is the answer. That is
        // enough because a test works with one letter at a time.
        for (const QJsonObject& o : dump(14))
            if (o.value(u"type").toString() == QLatin1String("RecContatore"))
                return o.value(u"ValoreContatore").toInt();
        // -1 means that no counter exists, which differs from 0: a counter made when its letter
        // was typed, under which no number has been recorded yet.
        return -1;
    }

    // Joined with line breaks for searching a text wherever it stands and for the failure
    // messages. Tests that count boxes or waits filter e.log instead, where each entry is still
    // separate.
    QString log(const testing::EsitoProgramma& e) const { return e.log.join(u'\n'); }

    testing::TempCompany azienda;
};

// Fills the head of an operation. The order matters: leaving the letter's field makes the program
// look up the counter and propose a number, so NumeroDoc is set after it and replaces the
// proposal. A test that wants the proposed number sends only the Tab on AlfaDoc. The date is the
// one that movimenti() takes as expected.
QStringList documento(const char* numero)
{
    return {QStringLiteral("key AlfaDoc Tab"), QStringLiteral("set NumeroDoc ") + QLatin1String(numero),
            QStringLiteral("set DataDoc 15/03/2026"), QStringLiteral("key DataDoc Tab")};
}

// Fills product row i, counted from 0, and leaves each field with Tab so that the program checks
// it. With no quantity the QTA field is not touched at all, for the rows whose quantity the
// program works out itself; where the field has to be left as well, the caller adds that Tab.
QStringList prodotto(int i, const char* codice, const char* quantita = nullptr)
{
    QStringList s{QStringLiteral("set cod_p_%1 %2").arg(i).arg(QLatin1String(codice)), QStringLiteral("key cod_p_%1 Tab").arg(i)};
    if (quantita)
        s << QStringLiteral("set QTA_%1 %2").arg(i).arg(QLatin1String(quantita)) << QStringLiteral("key QTA_%1 Tab").arg(i);
    return s;
}

// Three transfers in one window cover the three outcomes: less loaded than unloaded, more, and the
// same. They also cover the three ways a number meets the counter: typed on first use, proposed,
// and typed below the last one.
TEST_F(Programma, TransferPostsUnloadLoadAndLossOrIncreaseUnderCountedNumbers)
{
    // The letter's first use creates its counter and proposes nothing: the number is typed. The next
    // operation is proposed the number after it.
    auto e = esegui(QStringList{QStringLiteral("click SceltaLAvoro_6")} << documento("5") << prodotto(0, "VINO1", "100")
                    << prodotto(1, "VINO2", "98") << QStringLiteral("set Nota_0 travaso vasca 3") << QStringLiteral("set Nota_1   ")
                    << QStringLiteral("click Command1") << QStringLiteral("key AlfaDoc Tab") << prodotto(0, "VINO1", "100")
                    << prodotto(1, "VINO1", "103") << QStringLiteral("click Command1")
                    // a number below the counter's is posted but leaves the counter where it was
                    << QStringLiteral("key AlfaDoc Tab") << QStringLiteral("set NumeroDoc 3") << prodotto(0, "VINO1", "10")
                    << prodotto(1, "VINO1", "10") << QStringLiteral("click Command1") << QStringLiteral("click Command2")
                    << QStringLiteral("close"));
    EXPECT_EQ(e.stato, 0);
    // First transfer: 100 out and 98 in, so the missing 2 are posted with 248 at 1.20 each, the
    // price of the loaded VINO2 (117.6 / 98). Second: 103 in against 100 out gives a load of 100
    // and an increase of 3 with 247, worth 6. Third: 10 against 10 needs no third row. The note of
    // row 0 follows its unload, while the blank note of row 1 posts nothing.
    EXPECT_EQ(movimenti(), (QStringList{QStringLiteral("VINO1 246 100 200 T5"), QStringLiteral("-C 246 travaso vasca 3 T5"),
                                        QStringLiteral("VINO2 245 98 117.6 T5"), QStringLiteral("VINO1 248 2 2.4 T5"),
                                        QStringLiteral("VINO1 246 100 200 T6"), QStringLiteral("VINO1 245 100 200 T6"),
                                        QStringLiteral("VINO1 247 3 6 T6"), QStringLiteral("VINO1 246 10 20 T3"),
                                        QStringLiteral("VINO1 245 10 20 T3")}))
        << log(e).toStdString();
    // One confirmation for each of the three operations, the one with the lower number included.
    EXPECT_EQ(e.log.filter(QStringLiteral("SONO STATI CREATI I MOVIMENTI DI MAGAZZINO SU [VASTRO 2000]")).size(), 3) << log(e).toStdString();
    // The numbers were used in the order 5, 6, 3. The counter keeps the highest, so number 3 has
    // not taken it back.
    EXPECT_EQ(contatore(), 6);
}

TEST_F(Programma, BottlingExplodesTheBillAsksTheLetterAndPostsTheRun)
{
    // Leaving the quantity opens a prompt for the value of the letter used in the bill's formulas.
    // The first Command1 confirms that prompt with QtaSost 1, and the second records the run. The
    // same button names belong to both windows, so the meaning of a click depends on which one is
    // open.
    auto e = esegui({QStringLiteral("click SceltaLAvoro_0"), QStringLiteral("key AlfaDoc Tab"), QStringLiteral("set NumeroDoc 1"),
                     QStringLiteral("set NumeroApprov 123"), QStringLiteral("set DataApprov 15/03/2026"),
                     QStringLiteral("set Numero_Lotto L24"), QStringLiteral("set DataDoc 15/03/2026"),
                     QStringLiteral("set cod_p_0 BOT075"), QStringLiteral("key cod_p_0 Tab"), QStringLiteral("set QTA_0 100"),
                     QStringLiteral("key QTA_0 Tab"), QStringLiteral("set QtaSost 1"), QStringLiteral("click Command1"),
                     // the corks' row chosen in the grid and taken away
                     QStringLiteral("select Grid1 003"), QStringLiteral("click CmdArt_2"), QStringLiteral("answer Yes"), QStringLiteral("click Command1"), QStringLiteral("click Command2"),
                     QStringLiteral("close")});
    EXPECT_EQ(e.stato, 0);
    // The wine's 150 is shared between use and loss in proportion to their quantities: 150 x 75 /
    // 76 = 148.03 and 150 x 1 / 76 = 1.97. The bottle product is loaded at 180, which is that 150
    // plus 30 for the glass. The corks have no row and add nothing to the value, because their
    // line was taken out of the grid. The approval and the lot follow as notes on the load.
    EXPECT_EQ(movimenti(), (QStringList{QStringLiteral("VINOCOMP 246 75 148.03 B1"), QStringLiteral("VINOCOMP 250 1 1.97 B1"),
                                        QStringLiteral("VETRO075 246 100 30 B1"), QStringLiteral("BOT075 245 100 180 B1"),
                                        QStringLiteral("-C 245 Aut CCIAAN 123 del 15/03/2026 B1"),
                                        QStringLiteral("-C 245 Lotto n. L24 B1")}))
        << log(e).toStdString();
    EXPECT_EQ(contatore(), 1);
}

// Four kinds of operation are run one after the other in the same program, each under its own
// typed number, so a row in the result can be traced to its operation by the number at its end.
TEST_F(Programma, SingleProductOperationsPostTheirRowsInOrder)
{
    // Records the operation and then leaves its window, which brings back the choice window that
    // the next SceltaLAvoro click needs.
    const QStringList fine{QStringLiteral("click Command1"), QStringLiteral("click Command2")};
    QStringList script{QStringLiteral("click SceltaLAvoro_2")};
    // VINO2 is given no quantity: its field is only left with Tab, and the load is still expected
    // with the 100 of the other product.
    script << documento("10") << prodotto(0, "VINO1", "100") << prodotto(1, "VINO2") << QStringLiteral("key QTA_1 Tab")
           << QStringLiteral("set NumeroApprov 77") << QStringLiteral("set DataApprov 15/03/2026") << fine;
    // The lees are typed in row 1 but posted first. Their note belongs to that row and so follows
    // their load, ahead of the wine's unload.
    script << QStringLiteral("click SceltaLAvoro_5") << documento("11") << prodotto(0, "VINO1", "1000")
           << prodotto(1, "FECCIA", "30") << QStringLiteral("set Nota_1 fecce vasca 2") << fine;
    // Row 0 is the finished product and has no quantity. It receives the sum of the two wines
    // used: 100 + 10 = 110, with value 200 + 30 = 230.
    script << QStringLiteral("click SceltaLAvoro_3") << documento("12") << prodotto(0, "VINO2")
           << prodotto(1, "VINO1", "100") << prodotto(2, "MOSTO", "10") << fine;
    // Only the added MOSTO has a quantity. VINO2 is loaded with the same 5 and with the same value
    // 15, not with a value worked out from its own price.
    script << QStringLiteral("click SceltaLAvoro_4") << documento("13") << prodotto(0, "VINO2") << prodotto(1, "MOSTO", "5")
           << QStringLiteral("set Nota_0 migliorato") << fine << QStringLiteral("close");
    auto e = esegui(script);
    EXPECT_EQ(e.stato, 0);
    // The order of the rows is part of what is checked, and it differs by operation: approval,
    // lees removal and the improving blend post the load first, enrichment posts it last. In the
    // approval VINO2 is loaded at 120, its own price for 100, and not at the 200 that is unloaded.
    EXPECT_EQ(movimenti(), (QStringList{
                               // approval: load, unload, the approval note
                               QStringLiteral("VINO2 245 100 120 10"), QStringLiteral("VINO1 246 100 200 10"),
                               QStringLiteral("-C 245 Aut CCIAAN 77 del 15/03/2026 10"),
                               // lees removal: the lees and their note before the unload
                               QStringLiteral("FECCIA 245 30 3 11"), QStringLiteral("-C 245 fecce vasca 2 11"),
                               QStringLiteral("VINO1 246 1000 2000 11"),
                               // enrichment: two unloads, then the finished product with their sums
                               QStringLiteral("VINO1 246 100 200 12"), QStringLiteral("MOSTO 246 10 30 12"),
                               QStringLiteral("VINO2 245 110 230 12"),
                               // improving blend: loaded with the added product's quantity and value
                               QStringLiteral("VINO2 245 5 15 13"), QStringLiteral("-C 245 migliorato 13"),
                               QStringLiteral("MOSTO 246 5 15 13")}))
        << log(e).toStdString();
    // Counting the confirmations shows that each of the four was accepted. A missing row alone
    // would not tell a refused operation from one recorded differently.
    EXPECT_EQ(e.log.filter(QStringLiteral("SONO STATI CREATI")).size(), 4) << log(e).toStdString();
}

TEST_F(Programma, RefusalsSayWhyAndARefusedRowRecordsNothing)
{
    // Both calls replace one value written by SetUp. 251 exists but asks for a customer, so it is
    // refused only when the movement is written; 999 does not exist, so it is refused when the
    // operation is chosen.
    parametri(QStringLiteral("APPROVAZIONE"), {{"Causale__Carico", "251"}});
    parametri(QStringLiteral("TAGLIO"), {{"Causale_Scarico", "999"}});
    // The script goes straight on to another choice after this click. That works only because the
    // refused operation has left the choice window in front.
    QStringList script{QStringLiteral("click SceltaLAvoro_4")};  // a causal missing: the window does not open
    // 30/02/2026 is well formed but is not a day of the calendar, and 1,2,3 has too many commas to
    // be a number. The click on Command1 then tries to record with those fields unfilled.
    script << QStringLiteral("click SceltaLAvoro_6") << QStringLiteral("set DataDoc 30/02/2026") << QStringLiteral("key DataDoc Tab")
           << QStringLiteral("set QTA_0 1,2,3") << QStringLiteral("key QTA_0 Tab") << QStringLiteral("click Command1")
           << QStringLiteral("click Command2");
    // The library refuses the load (its causal asks for a customer): neither row is recorded.
    script << QStringLiteral("click SceltaLAvoro_2") << documento("20") << prodotto(0, "VINO1", "100") << prodotto(1, "VINO2")
           << QStringLiteral("key QTA_1 Tab") << QStringLiteral("click Command1") << QStringLiteral("click Command2");
    // A formula dividing by zero is refused and its row is kept at zero.
    script << QStringLiteral("click SceltaLAvoro_1") << QStringLiteral("set cod_p_0 BOT2") << QStringLiteral("key cod_p_0 Tab")
           << QStringLiteral("set QTA_0 10") << QStringLiteral("key QTA_0 Tab") << QStringLiteral("click Command2")
           << QStringLiteral("close");
    auto e = esegui(script);
    EXPECT_EQ(e.stato, 0);
    const QString testo = log(e);
    // Each text comes from a different refusal, so a failure names the one that was not given.
    // They are read as UTF-8 because of the accented letters.
    for (const char* atteso :
         {"Attenzione, la Causale 999 non esiste. Impossibile Proseguire", "Data errata",
          "Impossibile Continuare. Controllare i dati inseriti",
          "Si sono riscontrati errori o incoerenze nella scrittura del movimento di magazzino relativa all'articolo VINO2",
          "Nessun movimento dell'operazione è stato registrato.", "La formula non è accettata dal Programma."})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("SONO STATI CREATI"))) << testo.toStdString();
    // Some refusals are told by sound, which the driver writes in the log as BEEP.
    EXPECT_FALSE(e.log.filter(QStringLiteral("BEEP")).isEmpty()) << testo.toStdString();
    // This covers the unload of VINO1 too. That row was acceptable by itself and must not be left
    // behind when the load that goes with it is refused.
    EXPECT_TRUE(movimenti().isEmpty());
}

TEST_F(Programma, ParametersWindowWritesItsSectionsAndLeavesTheRest)
{
    // The whole file is replaced by a known text. Its first section belongs to other users of the
    // file and holds a fixed-column line with no equals sign and with blanks at its end, which a
    // save has to give back byte for byte. CONFEZIONAMENTO and three other sections are absent, so
    // the save must also add them.
    const QByteArray iniziale = "[REGISTRO VINI]\r\n0001  Colonna fissa   12,50  \r\n[IMBOTTIGLIAMENTO]\r\n"
                                "Causale_Scarico=246\r\nCausale__Carico=245\r\nCausale_Perdita=250\r\n"
                                "Par_Alfa_NumDoc=B\r\n%Sfrido_Lavoraz=2,00\r\nArt.__Scaricato=\r\n[TRAVASI]\r\n"
                                "Causale_Scarico=246\r\nCausale__Carico=245\r\nCausale_Aumento=247\r\n"
                                "Causale__Calo__=248\r\nPar_Alfa_NumDoc=T\r\n";
    // The ASSERT leaves only this lambda, not the test. It can be used here because the lambda
    // returns nothing.
    const auto scrivi = [](const QString& percorso, const QByteArray& testo) {
        QFile f(percorso);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(testo);
    };
    // Reads raw bytes and not text, so a change in line ends or trailing blanks shows up in the
    // comparisons.
    const auto leggi = [](const QString& percorso) {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    scrivi(fileParametri(), iniziale);

    // Closed without confirming: nothing written.
    auto e = esegui({QStringLiteral("click SceltaLAvoro_7"), QStringLiteral("set Causale_12 245"),
                     QStringLiteral("key Causale_12 Escape"), QStringLiteral("close")});
    // A value was typed before Escape, so the identical bytes show that fields do not reach the
    // file as they are left, but only through the confirmation.
    EXPECT_EQ(leggi(fileParametri()), iniziale);

    // The causal fields are numbered through the sections in order: 0-2 bottling, 3-5 packaging,
    // then two for each of the next three sections, so that 12 is the unload causal of TRAVASI.
    // Typing 5 there is read as 005 and refused. 245 exists, so it only draws a warning and is
    // kept.
    e = esegui({QStringLiteral("click SceltaLAvoro_7"), QStringLiteral("set Causale_3 246"), QStringLiteral("key Causale_3 Tab"),
                QStringLiteral("set ParteAlfa_1 c"), QStringLiteral("set Perc_Sfrido_1 2,5"), QStringLiteral("key Perc_Sfrido_1 Tab"),
                QStringLiteral("set Causale_12 5"), QStringLiteral("key Causale_12 Tab"), QStringLiteral("set Causale_12 245"),
                QStringLiteral("key Causale_12 Tab"), QStringLiteral("click Comferma"), QStringLiteral("close")});
    EXPECT_EQ(e.stato, 0);
    const QString testo = log(e);
    // The number appears as 005, the three-digit form of the 5 that was typed.
    EXPECT_TRUE(testo.contains(QStringLiteral("Attenzione, la Causale 005 non esiste. Impossibile Proseguire"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("Attenzione, la Causale 245 è qualificata come Causale di Carico mentre deve "
                                              "funzionare come Causale di Scarico")))
        << testo.toStdString();

    // The same 26 keys written in the window's order over the same file.
    const QString atteso = QDir(azienda.root()).filePath(QStringLiteral("atteso.txt"));
    scrivi(atteso, iniziale);
    // The values after the save. The letter typed as c is stored as C, and 2,5 as 2,50. The
    // packaging load causal 255 is neither typed nor present in the starting text, so it is the
    // window that supplies it. Fields left empty are still written as empty keys. The order
    // counts, because missing sections and keys are added in the order of writing and the files
    // are compared byte by byte.
    const QList<std::pair<const char*, QList<std::pair<const char*, const char*>>>> sezioni = {
        {"IMBOTTIGLIAMENTO", {{"Causale_Scarico", "246"}, {"Causale__Carico", "245"}, {"Causale_Perdita", "250"},
                              {"Par_Alfa_NumDoc", "B"}, {"%Sfrido_Lavoraz", "2,00"}, {"Art.__Scaricato", ""}}},
        {"CONFEZIONAMENTO", {{"Causale_Scarico", "246"}, {"Causale__Carico", "255"}, {"Causale_Perdita", ""},
                             {"Par_Alfa_NumDoc", "C"}, {"%Sfrido_Lavoraz", "2,50"}, {"Art.__Scaricato", ""}}},
        {"APPROVAZIONE", {{"Causale_Scarico", ""}, {"Causale__Carico", ""}, {"Par_Alfa_NumDoc", ""}}},
        {"TAGLIO", {{"Causale_Scarico", ""}, {"Causale__Carico", ""}, {"Par_Alfa_NumDoc", ""}}},
        {"SFECCIATURA", {{"Causale_Scarico", ""}, {"Causale__Carico", ""}, {"Par_Alfa_NumDoc", ""}}},
        {"TRAVASI", {{"Causale_Scarico", "246"}, {"Causale__Carico", "245"}, {"Causale_Aumento", "247"},
                     {"Causale__Calo__", "248"}, {"Par_Alfa_NumDoc", "T"}}},
    };
    for (const auto& [sezione, chiavi] : sezioni)
        for (const auto& [k, v] : chiavi) {
            // The table holds 246 for this key, the value in the starting file. The script
            // replaced it with 245, so that is what goes into the expected file.
            const bool cambiata = QLatin1String(sezione) == QLatin1String("TRAVASI") && QLatin1String(k) == QLatin1String("Causale_Scarico");
            ScriviStringaIni(QString::fromLatin1(sezione), QString::fromLatin1(k),
                             cambiata ? QStringLiteral("245") : QString::fromLatin1(v), atteso);
        }
    EXPECT_EQ(leggi(fileParametri()), leggi(atteso));
    // Checked apart from the comparison above: the expected file is written through the same
    // ScriviStringaIni, so damage done to the fixed-column line would be the same in both files
    // and would not show.
    EXPECT_TRUE(leggi(fileParametri()).startsWith("[REGISTRO VINI]\r\n0001  Colonna fissa   12,50  \r\n"));
}

// The parameters window waits at a box while another workstation changes the file: what the user did
// not change keeps the other's value, as with the two one after the other, also when the box is one of
// the opening's. A parameter the user changed that the other changed too is not written over: nothing is
// written, what the other stored is shown (every key it changed), what the user typed elsewhere stays,
// and the change made again over it is written with the rest.
TEST_F(Programma, TheParametersWindowThatWaitedKeepsWhatAnotherWorkstationChanged)
{
    // Two changes in two sections. Leaving Causale_12 with 245 opens the warning about a load
    // causal used for unloading, and this is the box at which the program is held, unless the
    // opening has already shown one.
    const QStringList modifiche = {QStringLiteral("click SceltaLAvoro_7"), QStringLiteral("set ParteAlfa_0 Q"),
                                   QStringLiteral("set Causale_12 245"), QStringLiteral("key Causale_12 Tab"),
                                   QStringLiteral("click Comferma")};
    // Repeats the causal only. The letter Q is not typed again, so the final file can hold it only
    // if the window kept it through the refusal.
    const QStringList ancora = {QStringLiteral("set Causale_12 245"), QStringLiteral("key Causale_12 Tab"),
                                QStringLiteral("click Comferma")};
    // Split into lines so that a failure shows which lines differ instead of two whole files.
    const auto leggi = [this] {
        QFile f(fileParametri());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n")) : QStringList();
    };
    // Joining with the same separator used for the split gives back the exact text, so each case
    // can start from the bytes written by SetUp.
    const QByteArray iniziale = leggi().join(QStringLiteral("\r\n")).toLatin1();
    // One value stored by the other workstation. The pointers refer to string literals, so the
    // struct owns nothing.
    struct Chiave {
        const char* sezione;
        const char* chiave;
        const char* valore;
    };
    const struct {
        const char* nome;
        QList<Chiave> altro;
        bool causaleMancante;  // the last causal read missing from TABCOM: the opening's box is the one that waits
        // True when the other workstation changed a key that the user changed as well. In these
        // cases that is Causale_Scarico of TRAVASI, which becomes X in the file while the window
        // holds 245.
        bool rifiutata;
    } casi[] = {
        {"altra chiave", {{"TRAVASI", "Par_Alfa_NumDoc", "X"}}, false, false},
        {"stessa chiave", {{"TRAVASI", "Causale_Scarico", "X"}}, false, true},
        {"stessa chiave e altre",
         {{"TRAVASI", "Causale_Scarico", "X"}, {"TRAVASI", "Par_Alfa_NumDoc", "Z"}, {"CONFEZIONAMENTO", "%Sfrido_Lavoraz", "3,00"}},
         false,
         true},
        {"box dell'apertura",
         {{"CONFEZIONAMENTO", "Causale__Carico", "255"}, {"CONFEZIONAMENTO", "%Sfrido_Lavoraz", "3,00"},
          {"IMBOTTIGLIAMENTO", "Causale_Perdita", "251"}},
         true,
         false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // Puts the file back before each run. It is closed before parametri() is called, because
        // that works on the file through its path and must find the text already written. 444 is
        // the missing causal that makes the window show a box while it opens.
        const auto prima = [&] {
            QFile f(fileParametri());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(iniziale);
            f.close();
            if (c.causaleMancante)
                parametri(QStringLiteral("TRAVASI"), {{"Causale__Calo__", "444"}});
        };
        // Plays the other workstation. It is called directly in the reference run, and by the
        // driver while the program is held in the second run.
        const auto altro = [&] {
            for (const Chiave& k : c.altro)
                parametri(QString::fromLatin1(k.sezione), {{k.chiave, k.valore}});
        };
        // The reference run: the other workstation writes first and the window opens afterwards,
        // so there is no conflict. In the cases with the same key, the user's 245 simply replaces
        // X.
        prima();
        altro();
        auto e = esegui(QStringList(modifiche) << QStringLiteral("close"));
        ASSERT_EQ(e.stato, 0) << log(e).toStdString();
        const QStringList inFila = leggi();

        // Same start, but now the other workstation writes while the window is already open with
        // the old values.
        prima();
        bool tenuto = false;
        // The program stops at the first box, altro runs, and then the script goes on. The
        // repeated change is added only where the first confirmation is refused. After it the file
        // should match the reference, since 245 is then typed over an X that the user has been
        // shown.
        e = testing::EseguiProgrammaFermato(QStringLiteral(CELLARIX_BIN_DIR "/VELMCOPS"), azienda,
                                            QStringList(modifiche) << (c.rifiutata ? ancora : QStringList())
                                                                   << QStringLiteral("close"),
                                            QStringLiteral("finestra:1"), altro, &tenuto);
        // Tells whether the program was really held. Without the stop, equal files would say
        // nothing about a change made in the meantime.
        ASSERT_TRUE(tenuto);
        ASSERT_EQ(e.stato, 0) << log(e).toStdString() << e.errori.toStdString();
        EXPECT_EQ(leggi(), inFila);
        // Checked in both directions: the message must appear in the refused cases and must be
        // absent when the keys changed by the two do not overlap.
        EXPECT_EQ(log(e).contains(QStringLiteral("un'altra postazione ha cambiato nel file")), c.rifiutata)
            << log(e).toStdString();
        if (c.causaleMancante) {
            // The first box has to be the one about 444, which shows that the program was held
            // during the opening and not at the later warning. value(0) gives an empty text if
            // there was no box, so the check fails without reading past the list.
            EXPECT_TRUE(e.log.filter(QStringLiteral("BOX")).value(0).contains(QStringLiteral("Attenzione, la Causale 444 non esiste"))) << log(e).toStdString();
        }
    }
}

// Another program writes the file while the window's save waits for the folder's lock: the comparison
// is made under that lock, so the other's write is seen, and the save refused, not written over.
TEST_F(Programma, TheParametersWindowComparesUnderTheLockItWritesUnder)
{
    // An optional, so that the lock can be let go at a chosen moment inside the callback instead
    // of at the end of the scope.
    std::optional<win::FolderWriteLock> blocco;
    blocco.emplace(fileParametri());
    bool tenuto = false;
    // The program is held at its first wait, which the save reaches because the lock was taken
    // before the start. After the refusal the window is still open, and Escape leaves it without
    // another attempt.
    const auto e = testing::EseguiProgrammaFermato(
        QStringLiteral(CELLARIX_BIN_DIR "/VELMCOPS"), azienda,
        {QStringLiteral("click SceltaLAvoro_7"), QStringLiteral("set Causale_12 248"), QStringLiteral("click Comferma"), QStringLiteral("key Causale_12 Escape"),
         QStringLiteral("close")},
        QStringLiteral("attesa:1"),
        [&] {
            // The order is the point of the test: the value is written while the lock is still
            // held and the lock is released afterwards, so the save cannot get in before the
            // change. A comparison made before the wait would still have found 246.
            parametri(QStringLiteral("TRAVASI"), {{"Causale_Scarico", "247"}});
            blocco.reset();
        },
        &tenuto);
    // Does nothing if the callback has already released the lock. If the program did not reach the
    // wait, it frees the folder here.
    blocco.reset();
    ASSERT_TRUE(tenuto);
    EXPECT_EQ(e.stato, 0) << log(e).toStdString() << e.errori.toStdString();
    // 247 is the other program's value. Finding 248 would mean that the save had written over it.
    EXPECT_EQ(LeggiStringaIni(QStringLiteral("Causale_Scarico"), QString(), QStringLiteral("TRAVASI"), fileParametri()),
              QStringLiteral("247"));
    // The message must name the section and the key as well, so that the user knows which value to
    // look at again.
    EXPECT_TRUE(log(e).contains(QStringLiteral("un'altra postazione ha cambiato nel file")) &&
                log(e).contains(QStringLiteral("[TRAVASI] Causale_Scarico")))
        << log(e).toStdString();
}

// The parameter file removed or emptied while the window waits at a box: the save says so, not that keys were
// changed elsewhere, and names the sections of other programs the file held that the next save will not
// write back; it stores nothing; confirmed again, the window's values are written.
TEST_F(Programma, TheParametersWindowTellsAFileRemovedOrEmptiedMeanwhile)
{
    // Two sections that the parameters window does not write. They are lost with the file, and the
    // message has to list them by name.
    parametri(QStringLiteral("GESTIONE REGISTRI ACCISE"), {{"Val_Depos_Garanzia001", "0000050000"}});
    parametri(QStringLiteral("VELMTOOL TABELLA LISTINI GESTITI"), {{"Riga01", "01"}});
    // The two cases run the same script and differ in what happens to the file and in the words
    // that describe it.
    const struct {
        const char* nome;
        bool tolto;
        const char* detto;
    } casi[] = {{"tolto", true, " non c'è più."}, {"svuotato", false, " è stato svuotato."}};
    // Kept in memory because the first case deletes the file; the second has to start again from
    // the full text.
    QByteArray iniziale;
    {
        QFile f(fileParametri());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        iniziale = f.readAll();
    }
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        {
            QFile f(fileParametri());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(iniziale);
        }
        // A key that the script does not touch. It must have a value now, otherwise finding it
        // unchanged at the end would prove nothing.
        const QString prima =
            LeggiStringaIni(QStringLiteral("Par_Alfa_NumDoc"), QString(), QStringLiteral("TRAVASI"), fileParametri());
        ASSERT_FALSE(prima.isEmpty());
        bool tenuto = false;
        // Comferma is clicked twice: the first is refused with the explanation, the second writes
        // the window's values to the file.
        const auto e = testing::EseguiProgrammaFermato(
            QStringLiteral(CELLARIX_BIN_DIR "/VELMCOPS"), azienda,
            {QStringLiteral("click SceltaLAvoro_7"), QStringLiteral("set Causale_12 245"), QStringLiteral("key Causale_12 Tab"),
             QStringLiteral("click Comferma"), QStringLiteral("click Comferma"), QStringLiteral("close")},
            QStringLiteral("finestra:1"),
            [&] {
                // Removed and emptied are told apart because the program sees a missing file in
                // one case and a file of zero bytes in the other.
                if (c.tolto) {
                    QFile::remove(fileParametri());
                } else {
                    QFile f(fileParametri());
                    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
                }
            },
            &tenuto);
        ASSERT_TRUE(tenuto);
        EXPECT_EQ(e.stato, 0) << log(e).toStdString() << e.errori.toStdString();
        const QStringList box = e.log.filter(QStringLiteral("NON sono stati registrati"));
        // Exactly one, although the window was confirmed twice: the second confirmation does not
        // repeat the warning.
        ASSERT_EQ(box.size(), 1) << log(e).toStdString();
        EXPECT_TRUE(box[0].contains(QStringLiteral("\texclamation\tOK\tI parametri NON sono stati registrati: dopo che "
                                                   "sono stati letti, il file ")) &&
                    box[0].contains(QStringLiteral("VE___PRW.TXT") + QString::fromUtf8(c.detto)))
            << box[0].toStdString();
        EXPECT_TRUE(box[0].endsWith(QStringLiteral("il file sarà scritto con questi valori. Il file non conterrà più le "
                                                   "sezioni [GESTIONE REGISTRI ACCISE], [VELMTOOL TABELLA LISTINI GESTITI], "
                                                   "che aveva quando è stato letto: i loro valori vanno registrati di nuovo "
                                                   "dai programmi che li usano o ripresi da una copia del file.")))
            << box[0].toStdString();
        // Both kinds of value must be back: the 245 that was typed and, below, the letter that was
        // only read at the opening. The second shows that the save writes all the window's values
        // here and not just the changes.
        EXPECT_EQ(LeggiStringaIni(QStringLiteral("Causale_Scarico"), QString(), QStringLiteral("TRAVASI"), fileParametri()),
                  QStringLiteral("245"));
        EXPECT_EQ(LeggiStringaIni(QStringLiteral("Par_Alfa_NumDoc"), QString(), QStringLiteral("TRAVASI"), fileParametri()),
                  prima);
    }
}

// The folder's lock held by another program for longer than the save may wait: the save waits the one
// wait, shown, then says as a warning, naming the folder, that nothing was stored and that it can be
// confirmed again; the file stays as it was.
TEST_F(Programma, TheParametersWindowWaitsForTheFolderHeldElsewhereThenSaysSo)
{
    const QString prima = LeggiStringaIni(QStringLiteral("Causale_Scarico"), QString(), QStringLiteral("TRAVASI"), fileParametri());
    // Held to the end of the test, so the program cannot obtain the folder at any point of its
    // run. Reading the value with LeggiStringaIni further down still works with the lock held.
    const win::FolderWriteLock blocco(fileParametri());
    ASSERT_TRUE(blocco.held());
    // The setting shortens the wait, so that the test does not last as long as the real limit.
    // Escape then closes a window that is expected to be still open after the failed save.
    const auto e = testing::EseguiProgramma(
        QStringLiteral(CELLARIX_BIN_DIR "/VELMCOPS"), azienda,
        {QStringLiteral("click SceltaLAvoro_7"), QStringLiteral("set Causale_12 248"), QStringLiteral("click Comferma"),
         QStringLiteral("key Causale_12 Escape"), QStringLiteral("close")},
        {QStringLiteral("CELLARIX_ATTESA_PROVA=1000")});
    ASSERT_EQ(e.stato, 0) << log(e).toStdString() << e.errori.toStdString();
    EXPECT_EQ(LeggiStringaIni(QStringLiteral("Causale_Scarico"), QString(), QStringLiteral("TRAVASI"), fileParametri()), prima);
    const QStringList attese = e.log.filter(QStringLiteral("WAIT"));
    // A single wait: the save does not try again by itself after the time has run out.
    ASSERT_EQ(attese.size(), 1) << log(e).toStdString();
    EXPECT_TRUE(attese[0].startsWith(QStringLiteral("WAIT\thourglass\t"))) << attese[0].toStdString();
    const QStringList box = e.log.filter(QStringLiteral("BOX"));
    ASSERT_EQ(box.size(), 1) << log(e).toStdString();
    // The message shows the folder with links resolved, so the expected path has to be made
    // canonical too. A temporary folder may well be reached through a link.
    const QString cartella = QFileInfo(azienda.cartellaArchivi()).canonicalFilePath();
    EXPECT_TRUE(box[0].contains(QStringLiteral("\texclamation\tOK\tI parametri NON sono stati registrati: il file ")) &&
                box[0].contains(QStringLiteral("VE___PRW.TXT non è stato scritto (la cartella ") + cartella +
                                QStringLiteral(" è in uso da un altro programma). Le modifiche sono rimaste: confermare di "
                                               "nuovo quando l'altro programma ha terminato.")))
        << box[0].toStdString();
}

// A parameter file that cannot be written (a full disk) is told: nothing is stored, the window stays
// open with what was typed.
TEST_F(Programma, TheParametersWindowTellsAFileItCannotWrite)
{
    // Long enough that the store's own writes stay below the limit that stops its rewrite.
    {
        // Each line is 52 bytes: 9 for the name, 1 for the equals sign, 40 for the value and 2 for
        // the line end. 8000 of them add 416,000 bytes to the parameter file, and the limit below
        // is taken from its size.
        QFile f(fileParametri());
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("[ALTRO PROGRAMMA]\r\n");
        for (int i = 0; i < 8000; ++i)
            f.write(QStringLiteral("Riga%1=%2\r\n").arg(i, 5, 10, QLatin1Char('0')).arg(QString(40, u'x')).toLatin1());
    }
    const QString prima = LeggiStringaIni(QStringLiteral("Causale_Scarico"), QString(), QStringLiteral("TRAVASI"), fileParametri());
    // Declared outside the block so that the result outlives the limit, which covers the run of
    // the program but not the checks that follow.
    testing::EsitoProgramma e;
    {
        const testing::LimiteFile discoPieno(QFileInfo(fileParametri()).size());
        ASSERT_TRUE(discoPieno.attivo());
        e = esegui({QStringLiteral("click SceltaLAvoro_7"), QStringLiteral("set Causale_12 248"), QStringLiteral("click Comferma"),
                    QStringLiteral("key Causale_12 Escape"), QStringLiteral("close")});
    }
    EXPECT_EQ(e.stato, 0) << log(e).toStdString();
    // The old value must still be readable: a rewrite stopped halfway must not have replaced the
    // file.
    EXPECT_EQ(LeggiStringaIni(QStringLiteral("Causale_Scarico"), QString(), QStringLiteral("TRAVASI"), fileParametri()), prima);
    const QStringList box = e.log.filter(QStringLiteral("BOX"));
    ASSERT_EQ(box.size(), 1) << log(e).toStdString();
    // The comparison stops at the opening bracket. The reason that follows in the message is left
    // free.
    EXPECT_TRUE(box[0].contains(QStringLiteral("I parametri NON sono stati registrati: il file ")) &&
                box[0].contains(QStringLiteral("VE___PRW.TXT non è stato scritto (")))
        << box[0].toStdString();
}

TEST_F(Programma, TwoOperationsAtOnceUnderOneLetterTakeTwoNumbers)
{
    // Contains neither letter nor number, so that each use decides what comes before it: a typed 5
    // for the first transfer, the proposal for the two that run together.
    const QStringList travaso = QStringList{QStringLiteral("set DataDoc 15/03/2026"), QStringLiteral("key DataDoc Tab")}
                                << prodotto(0, "VINO1", "10") << prodotto(1, "VINO1", "10")
                                << QStringLiteral("click Command1") << QStringLiteral("click Command2")
                                << QStringLiteral("close");
    // Creates the counter and brings it to 5. Without this the letter would have nothing to
    // propose to the two programs.
    auto e = esegui(QStringList{QStringLiteral("click SceltaLAvoro_6")} << documento("5") << travaso);
    ASSERT_EQ(contatore(), 5) << log(e).toStdString();

    // Both are proposed 6 while another program holds the store; the box of an OK refused for the
    // missing article says the proposal is made. Then both post, one after the other.
    cellarix::testing::AltroUtente altro(azienda.cartellaWindows());
    ASSERT_EQ(altro.avvio(), "ready 1");
    ASSERT_EQ(altro.tieniArchivio(), "1 0");
    // Leaving the letter proposes 6. The click on Command1 with no article is refused on purpose:
    // its box reaches the log and is the sign, awaited below, that this program already has its
    // proposal. The transfer follows.
    const QStringList script = QStringList{QStringLiteral("click SceltaLAvoro_6"), QStringLiteral("key AlfaDoc Tab"),
                                           QStringLiteral("click Command1")}
                               << travaso;
    testing::EsitoProgramma a, b;
    const QString programma = QStringLiteral(CELLARIX_BIN_DIR "/VELMCOPS");
    // The prefixes keep the two logs apart in the same company folder. The threads write into a
    // and b by reference, so both are joined before these are read.
    std::thread primo([&] { a = testing::EseguiProgramma(programma, azienda, script, {}, QStringLiteral("a-")); });
    std::thread secondo([&] { b = testing::EseguiProgramma(programma, azienda, script, {}, QStringLiteral("b-")); });
    // Reads the log while the program is still running. A file not yet there counts as not
    // proposed.
    const auto proposto = [this](const char* nome) {
        QFile f(QDir(azienda.root()).filePath(QLatin1String(nome) + QStringLiteral("ui.log")));
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("Controllare i dati inseriti");
    };
    // Waits at most 400 x 20 ms = 8 seconds. If a program does not get there the test goes on, the
    // threads are still joined, and the checks below report it.
    for (int i = 0; i < 400 && !(proposto("a-") && proposto("b-")); ++i)
        QThread::msleep(20);
    // Leaves both programs some time to go on with their scripts after the box, before the store
    // is released.
    QThread::msleep(300);
    // An EXPECT and not an ASSERT: returning here would destroy two threads that have not been
    // joined, which ends the whole test process.
    EXPECT_EQ(altro.lasciaArchivio(), "1 0");
    primo.join();
    secondo.join();
    altro.termina();
    EXPECT_EQ(a.stato, 0);
    EXPECT_EQ(b.stato, 0);
    // The two scripts are equal, so the result is the same whichever program comes first. The rows
    // must not be mixed: both rows of 6 come before those of 7.
    EXPECT_EQ(movimenti(), (QStringList{QStringLiteral("VINO1 246 10 20 T5"), QStringLiteral("VINO1 245 10 20 T5"),
                                        QStringLiteral("VINO1 246 10 20 T6"), QStringLiteral("VINO1 245 10 20 T6"),
                                        QStringLiteral("VINO1 246 10 20 T7"), QStringLiteral("VINO1 245 10 20 T7")}))
        << log(a).toStdString() << "\n--\n" << log(b).toStdString();
    EXPECT_EQ(contatore(), 7);
    // Counted over the two logs together because either program may be the second. Only that one
    // is told that its number became 7.
    EXPECT_EQ((log(a) + log(b)).count(QStringLiteral("è stato usato da un'altra operazione nel frattempo: l'operazione è "
                                                     "stata registrata con il numero 7")),
              1)
        << log(a).toStdString() << "\n--\n" << log(b).toStdString();
}

// Held past the wait (shortened for the test), the store refuses the operation: the box says as a
// warning why in words and that it can be done again; nothing is posted.
TEST_F(Programma, AnOperationWithTheStoreHeldElsewhereIsRefusedInWords)
{
    const QStringList prima = movimenti();
    const auto contatorePrima = contatore();
    cellarix::testing::AltroUtente altro(azienda.cartellaWindows());
    ASSERT_EQ(altro.tieniArchivio(), "1 0");
    // The store stays held for the whole run, so both attempts in this script, creating the
    // counter and recording the movements, run out of time.
    const auto e = testing::EseguiProgramma(
        QStringLiteral(CELLARIX_BIN_DIR "/VELMCOPS"), azienda,
        QStringList{QStringLiteral("click SceltaLAvoro_6")} << documento("5") << prodotto(0, "VINO1", "10")
                                                            << prodotto(1, "VINO1", "10") << QStringLiteral("click Command1")
                                                            << QStringLiteral("click Command2") << QStringLiteral("close"),
        {QStringLiteral("CELLARIX_ATTESA_PROVA=300")});
    EXPECT_EQ(altro.lasciaArchivio(), "1 0");
    EXPECT_EQ(e.stato, 0) << log(e).toStdString() << e.errori.toStdString();
    // The same words end both boxes, so they are built once. The archive is shown with the path as
    // displayed to the user.
    const QString inUso = QStringLiteral("i dati dell'azienda sono in uso da un altro programma (archivio ") +
                          win::displayPath(azienda.cartellaArchivi() + QStringLiteral("/host.db")) +
                          QStringLiteral("). Non è stato registrato nulla: il lavoro si può ripetere quando l'altro "
                                         "programma ha terminato.");
    // The letter's counter, made as the letter is typed, and the operation.
    EXPECT_EQ(e.log.filter(QStringLiteral("BOX")),
              (QStringList{QStringLiteral("BOX\tVELMCOPS\texclamation\tOK\tNon è stato creato il contatore relativo alla "
                                          "lettera <T> sul deposito <001>: ") +
                               inUso,
                           QStringLiteral("BOX\tVELMCOPS\texclamation\tOK\tImpossibile registrare i movimenti di magazzino: ") +
                               inUso}))
        << log(e).toStdString();
    // One wait for each of the two attempts.
    EXPECT_EQ(e.log.count(QStringLiteral("WAIT\thourglass\tIn attesa dei dati in uso da un altro programma ...")), 2);
    EXPECT_EQ(movimenti(), prima);
    EXPECT_EQ(contatore(), contatorePrima);
}

TEST_F(Programma, AnOperationKilledBeforeItsCounterIsStoredLeavesNothing)
{
    // An ordinary transfer first: it leaves 2 rows and a counter at 5, the state that each killed
    // run has to give back.
    auto e = esegui(QStringList{QStringLiteral("click SceltaLAvoro_6")} << documento("5") << prodotto(0, "VINO1", "10")
                    << prodotto(1, "VINO1", "10") << QStringLiteral("click Command1") << QStringLiteral("close"));
    ASSERT_EQ(contatore(), 5) << log(e).toStdString();
    // No number is typed, so the operation uses the one proposed from the counter. This is what
    // makes the last check of the test meaningful.
    const QStringList script = QStringList{QStringLiteral("click SceltaLAvoro_6"), QStringLiteral("key AlfaDoc Tab"),
                                           QStringLiteral("set DataDoc 15/03/2026"), QStringLiteral("key DataDoc Tab")}
                               << prodotto(0, "VINO1", "10") << prodotto(1, "VINO1", "10") << QStringLiteral("click Command1")
                               << QStringLiteral("close");
    // Killed after its two rows, before its counter; then after its first row.
    for (const char* punto : {"registrazione:2", "registrazione:1"}) {
        // Called directly because esegui() has no way to pass the setting that names the stopping
        // point.
        const auto k = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMCOPS"), azienda, script,
                                                {QStringLiteral("CELLARIX_ARRESTO_PROVA=") + QLatin1String(punto)});
        EXPECT_EQ(k.stato, -1) << punto << log(k).toStdString();
        // The 2 rows are those of the first transfer. The second pass starts from the store left
        // by the first kill, so it also shows that the store can still be opened and used.
        EXPECT_EQ(movimenti().size(), 2) << punto;
        EXPECT_EQ(contatore(), 5) << punto;
    }
    // The next operation takes the number the killed one did not record.
    e = esegui(script);
    // mid(2) skips the rows of the first transfer. Number 6 is used here for the first time, so
    // the killed runs have left no gap.
    EXPECT_EQ(movimenti().mid(2), (QStringList{QStringLiteral("VINO1 246 10 20 T6"), QStringLiteral("VINO1 245 10 20 T6")}))
        << log(e).toStdString();
    EXPECT_EQ(contatore(), 6);
}

TEST_F(Programma, AFormulaThatCannotBeWorkedOutStopsTheRunAndNamesItsComponent)
{
    QString errore;
    // Adds a product and its bill to the company loaded by SetUp. The raw string has a delimiter
    // of its own because the formula ends with a bracket followed by a quote, which would close a
    // plain one. TAPPO stands between two components with good formulas, so the message has to
    // pick out the right one.
    ASSERT_TRUE(azienda.carica(
        R"J({"type": "RecAngart", "CodArt": "BOT3", "DescrArt": "Rosso 0,75 tappato", "UnMisPrinc": "NR", "Capacita": 0.75, "CodCategoria": "VINO1", "CostoStandard": 4}
{"type": "RecDiba", "TipoRecDiba": "R0", "CodArtComposto": "BOT3", "VarianteDiba": "001", "CodArtComponente": "VINOCOMP", "UnMisComponente": "LT", "FormulaDiba": "0,75"}
{"type": "RecDiba", "TipoRecDiba": "R0", "CodArtComposto": "BOT3", "VarianteDiba": "002", "CodArtComponente": "TAPPO", "UnMisComponente": "NR", "FormulaDiba": "((((((((((((((1))))))))))))))"}
{"type": "RecDiba", "TipoRecDiba": "R0", "CodArtComposto": "BOT3", "VarianteDiba": "003", "CodArtComponente": "VETRO075", "UnMisComponente": "NR", "FormulaDiba": "1"}
)J",
        &errore))
        << errore.toStdString();
    // The value of the bottles' letter: beyond what a number text or a movement row can carry.
    const struct {
        const char* prodotto;
        // Empty for a product whose formulas contain no letter: no prompt opens, so the script
        // must not try to fill one in.
        QString lettera;
        QString atteso;
    } casi[] = {
        {"BOT3", QString(),
         QStringLiteral("SI E' VERIFICATO L'ERRORE 9 NELLA Routine PreparaGriglia.\nLa formula \"((((((((((((((1))))))))))))))\" "
                        "del componente TAPPO ha più di 26 elementi tra numeri, operatori e parentesi.")},
        {"BOT075", QStringLiteral("1") + QString(308, QLatin1Char('0')),
         QStringLiteral("SI E' VERIFICATO L'ERRORE 6 NELLA Routine PreparaGriglia.\nLa formula \"A\" del componente VETRO075 "
                        "ha per la lettera A il valore 1E+308, fuori dai limiti di un movimento di magazzino.")},
        {"BOT075", QStringLiteral("1") + QString(12, QLatin1Char('0')),
         QStringLiteral("SI E' VERIFICATO L'ERRORE 6 NELLA Routine PreparaGriglia.\nLa formula \"A\" del componente VETRO075 dà "
                        "una quantità o un valore troppo grande per un movimento di magazzino.")},
    };
    // The three cases fail at different points: the formula is too long, the value of the letter
    // is out of range by itself (1E+308 still fits a double), or the letter is accepted and the
    // result is too large (1E12 for each of 100 bottles).
    for (const auto& c : casi) {
        QStringList script{QStringLiteral("click SceltaLAvoro_0"), QStringLiteral("key AlfaDoc Tab"),
                           QStringLiteral("set NumeroDoc 1"), QStringLiteral("set DataDoc 15/03/2026"),
                           QStringLiteral("set cod_p_0 ") + QLatin1String(c.prodotto), QStringLiteral("key cod_p_0 Tab"),
                           QStringLiteral("set QTA_0 100"), QStringLiteral("key QTA_0 Tab")};
        // Answers the prompt opened by leaving the quantity. The Command1 added here confirms the
        // value, while the one in the next statement tries to record the run.
        if (!c.lettera.isEmpty())
            script << QStringLiteral("set QtaSost ") + c.lettera << QStringLiteral("click Command1");
        script << QStringLiteral("answer Yes") << QStringLiteral("click Command1") << QStringLiteral("click Command2")
               << QStringLiteral("close");
        // The "Yes" is for the question a run that went on would ask; a refused one has none.
        const auto e = esegui(script);
        // The log writes line breaks as escapes, to keep each entry on one line. The longer escape
        // is replaced first, otherwise its first half would be left in the text.
        const QString testo = log(e).replace(QStringLiteral("\\r\\n"), QStringLiteral("\n")).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        EXPECT_TRUE(testo.contains(c.atteso)) << c.prodotto << "\n" << testo.toStdString();
        // The error comes while the grid is prepared. This second message shows that the later
        // attempt to record is refused as well, and does not post what had been worked out up to
        // then.
        EXPECT_TRUE(testo.contains(QStringLiteral("L'operazione non può essere registrata."))) << testo.toStdString();
        EXPECT_FALSE(testo.contains(QStringLiteral("SONO STATI CREATI"))) << testo.toStdString();
        EXPECT_TRUE(movimenti().isEmpty()) << c.prodotto;
    }
}

TEST_F(Programma, ALeftValuePromptAbandonsTheRunAndAScriptFaultThereEndsTheProgram)
{
    // Ends by leaving the quantity, which opens the prompt for the letter's value. What follows, a
    // cancel or the end of the script, therefore meets that prompt.
    const QStringList esplosione{QStringLiteral("click SceltaLAvoro_0"), QStringLiteral("key AlfaDoc Tab"),
                                 QStringLiteral("set NumeroDoc 1"),      QStringLiteral("set DataDoc 15/03/2026"),
                                 QStringLiteral("set cod_p_0 BOT075"),   QStringLiteral("key cod_p_0 Tab"),
                                 QStringLiteral("set QTA_0 100"),        QStringLiteral("key QTA_0 Tab")};
    // Cancelled: told so, and the run is refused until the bill is exploded again. Leaving the
    // quantity for the exit button opens the prompt again: it is cancelled before the form closes.
    auto e = esegui(QStringList(esplosione) << QStringLiteral("click Command2") << QStringLiteral("click Command1")
                                            << QStringLiteral("click Command2") << QStringLiteral("click Command2")
                                            << QStringLiteral("close"));
    EXPECT_EQ(e.stato, 0) << log(e).toStdString();
    EXPECT_TRUE(log(e).contains(QStringLiteral("Esplosione della distinta base annullata"))) << log(e).toStdString();
    EXPECT_TRUE(log(e).contains(QStringLiteral("l'esplosione della distinta base è stata annullata"))) << log(e).toStdString();
    // A cancelled prompt must not be treated as a value of zero, which would give this other
    // message.
    EXPECT_FALSE(log(e).contains(QStringLiteral("non può essere uguale a Zero"))) << log(e).toStdString();
    EXPECT_TRUE(movimenti().isEmpty());

    // The script ends with the prompt open: the driver's fault closes it and the program ends.
    e = esegui(esplosione);
    EXPECT_EQ(e.stato, 2) << log(e).toStdString();
    EXPECT_TRUE(log(e).contains(QStringLiteral("the dialog INPUTQTA is still open"))) << log(e).toStdString();
    EXPECT_TRUE(movimenti().isEmpty());
    // 0 and not -1: leaving the letter's field created the counter, but no number was recorded
    // under it.
    EXPECT_EQ(contatore(), 0);  // no document number taken
}

TEST_F(Programma, ARowRefusedAtWritingTakesBackTheRowsWrittenBeforeIt)
{
    // Another user's program holds the progressives of the loaded article: its posting cannot be
    // written, after the unload of the other article was.
    cellarix::testing::AltroUtente altro(azienda.cartellaWindows());
    ASSERT_EQ(altro.avvio(), "ready 1");
    // Builds the key of one row of archive 4: the deposit, the article and the aggregate key. The
    // image of the record is what the other user's program needs in order to lock that same row.
    rec::Record chiave(rec::RecConart::type);
    chiave.set(rec::RecConart::CodDep, u"001");
    chiave.set(rec::RecConart::CodArt, u"VINO2");
    chiave.set(rec::RecConart::ChiaveAgg, u"000000");
    ASSERT_EQ(altro.blocca(4, chiave.image()), "1 0");

    // VINO1 is unloaded first and its row can be written. The refusal comes only with the load of
    // VINO2, so there is already something to take back.
    auto e = esegui(QStringList{QStringLiteral("click SceltaLAvoro_6")} << documento("5") << prodotto(0, "VINO1", "100")
                    << prodotto(1, "VINO2", "100") << QStringLiteral("click Command1") << QStringLiteral("click Command2")
                    << QStringLiteral("close"));
    // The other program is ended before the archives are read, so its lock cannot affect the
    // dumps.
    altro.termina();
    // The blanks after VINO2 belong to the message, which shows the article code at its full
    // stored width.
    EXPECT_TRUE(log(e).contains(QStringLiteral("Il movimento di magazzino relativo all'articolo VINO2         non è stato "
                                               "registrato. Nessun movimento dell'operazione è stato registrato.")))
        << log(e).toStdString();
    EXPECT_FALSE(log(e).contains(QStringLiteral("SONO STATI CREATI"))) << log(e).toStdString();
    EXPECT_TRUE(movimenti().isEmpty());
    for (const QJsonObject& c : dump(4))
        if (c.value(u"CodArt").toString().trimmed() == QLatin1String("VINO1")) {
            // The movement is not the only thing to take back: the unload also adds to the totals
            // of its article, and those must return to zero.
            EXPECT_EQ(c.value(u"AltriScarichi").toDouble(), 0);
        }
}

}  // namespace
}  // namespace cellarix::velmcops
