// The logic of the delivery-note printing on the test company: the document search and the transport
// data it leaves, the readers, the template variables and the body rows of a document.
#include "VELMPDOC/Documenti.h"
#include "VELMPDOC/tests/Azienda.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/config/Configurazione.h"
#include "platform/win/Windows.h"
#include "testing/TempCompany.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// GoogleTest finds this function by the namespace of its argument, so it must stay global like
// QString; inside cellarix it would not be found and a failed comparison would not show the text
// in readable form.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmpdoc {
namespace {

using namespace prova;

// Each test gets a new fixture, hence a company, a recorder and a Documenti of its own; records
// added by one test do not reach the others.
class DocumentiTest : public ::testing::Test {
protected:
    // The data is loaded before the host starts and the files are opened, and the company data is
    // read only once the files are open. A failed ASSERT here skips the test body, but GoogleTest
    // still calls TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(azienda_.isValid());
        QString errore;
        ASSERT_TRUE(azienda_.carica(azienda(), &errore)) << errore.toStdString();
        ASSERT_EQ(host::VBInit(h), 1);
        for (int16_t f : {host::file::ANAGRA, host::file::CLIFOR, host::file::TABAZI, host::file::TABCOM,
                          host::file::ANGART, host::file::MOVMAG, host::file::TPAGAME, host::file::NAZIONI,
                          host::file::TBOLLE, host::file::TFATTU, host::file::SEDI_DIVERSE})
            ASSERT_GE(host::AperturaFile(h, f, 2), 0);
        // Each item begins with the three-digit deposit code, and its position is the value a
        // search stores in depositoScelto: "002 Magazzino Porto" is item 1.
        doc.m.depositi = QStringList{QStringLiteral("000 Cantina"), QStringLiteral("002 Magazzino Porto")};
        doc.Percorso_dbvuoti = PercorsoDbVuoti();
        doc.LeggiDatiAzienda();
        doc.InitCatForTap();
        // The module folder is derived from Percorso_dbvuoti, so that must be set first;
        // resolvePath turns the result into a path QDir can open.
        const QString cartella = win::resolvePath(CartellaModuli(doc.Percorso_dbvuoti));
        QDir().mkpath(cartella);
        QFile f(QDir(cartella).filePath(QStringLiteral("BODAA000.IMG")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A body of ten lines with one template line per row. The fields come out as article code,
        // nomenclature code, quantity and article description, in widths 8, 8, 6 and 12. The file
        // is closed by the destructor at the end of SetUp, before a test prints with it.
        f.write("\xAE""C10;1\xAF\r\n\xAEV800;8\xAF|\xAEV801;8\xAF|\xAEV808;6\xAF|\xAEV212;12\xAF\r\n");
    }
    void TearDown() override { host::VBEnd(h); }

    // Fills the fields a user would type and searches. The number goes into NumeroBolla for an
    // invoice too (tipo 1), and the search then fills NumeroFattura. Numbers are passed without
    // padding: "7" finds the stored "     7".
    void cerca(int tipo, const QString& alfa, const QString& numero)
    {
        doc.m.TipoDoc = tipo;
        doc.m.AlfaBolla = alfa;
        doc.m.NumeroBolla = numero;
        doc.m.RegIvaV = QStringLiteral("01");
        doc.RicercaDoc();
    }

    // Collects the lines that EsaminaMovMag hands to the riga callback; the other callbacks stay
    // unset. Calling it twice in a test is a second print by the same Documenti, which shows
    // whether anything read earlier is kept wrongly.
    QStringList stampa()
    {
        QStringList righe;
        Uscita u;
        u.riga = [&](QString& r) { righe << r; };
        doc.EsaminaMovMag(u);
        return righe;
    }

    // A module line as the print pass hands it over outside the body.
    QString variabile(const char* campo)
    {
        QString RigaSt, altri;
        int16_t a = 0, b = 0;
        // Latin-1 decoding keeps each byte's value, so AE and AF arrive as the field marks. The
        // body numbers and the extra text are discarded, and the empty Uscita has no callbacks to
        // receive styles.
        doc.EsaminaRiga(QString::fromLatin1(campo), RigaSt, a, b, altri, 0, 0, Uscita{});
        return RigaSt;
    }

    // The order of these members matters: usa refers to registro and doc is built from h, so both
    // must be declared after what they use. Destruction runs the other way round, so usa goes
    // before the recorder.
    testing::TempCompany azienda_;
    ui::UiRecorder registro;
    ui::ScopedUi usa{registro};
    const qintptr h = 4242;
    Documenti doc{h};
};

// The three searches run on one object, from the fullest document to the one that does not exist,
// so that a value left over from an earlier search would show up.
TEST_F(DocumentiTest, ASearchLeavesNoTransportDataOrHeaderOfAnotherDocument)
{
    cerca(0, QStringLiteral("A"), QStringLiteral("1"));
    ASSERT_TRUE(doc.documentoTrovato);
    EXPECT_EQ(doc.m.Cod_Cli, QStringLiteral("000123"));
    EXPECT_EQ(doc.m.Data_Bolla, QStringLiteral("29/11/2026"));
    EXPECT_EQ(doc.m.DataFattura, QStringLiteral("29/11/2026"));
    EXPECT_EQ(doc.m.DesCauMag, QStringLiteral("Vendita             "));
    // The document's deposit "002" is the second item: found by its code, not its number.
    EXPECT_EQ(doc.m.depositoScelto, 1);
    // Postcode, a blank, the town filled to 25 characters, a blank and the province. They are the
    // customer's, since the alternate destination has no town.
    EXPECT_EQ(doc.DatiTrasporto[2], QStringLiteral("53024 ") + QStringLiteral("Montalcino").leftJustified(25) +
                                        QStringLiteral(" SI"));
    EXPECT_EQ(doc.DatiTrasporto[3].trimmed(), QStringLiteral("Enoteca - Magazzino"));
    EXPECT_EQ(doc.DatiTrasporto[7].trimmed(), QStringLiteral("Trasporti Veloci S.p.A."));
    // Castelprova is the town of the company record, not that of the note's deposit, which is
    // Livorno.
    EXPECT_EQ(doc.DatiTrasporto[13].trimmed(), QStringLiteral("Castelprova"));

    // The invoice has neither destination nor transporter: nothing of the note stays.
    cerca(1, QString(), QStringLiteral("7"));
    ASSERT_TRUE(doc.documentoTrovato);
    EXPECT_EQ(doc.m.NumeroFattura, QStringLiteral("7"));
    EXPECT_EQ(doc.m.DataFattura, QStringLiteral("01/12/2026"));
    // Entries 3 and 7 were seen filled by the note above, with the destination and the
    // transporter, so finding them empty proves that the second search cleared them.
    for (int k : {3, 4, 7, 8, 9})
        EXPECT_TRUE(doc.DatiTrasporto[size_t(k)].isEmpty()) << k;

    // A failed search leaves nothing for OK to print.
    cerca(0, QStringLiteral("A"), QStringLiteral("99"));
    EXPECT_FALSE(doc.documentoTrovato);
    EXPECT_TRUE(doc.m.Cod_Cli.isEmpty());
    // The comparison covers everything recorded since the start of the test, so it also proves
    // that the two successful searches showed no message.
    EXPECT_EQ(registro.lines(), QStringList{QStringLiteral("BOX\tStampa  Documenti di Trasporto di Vastro\tinformation\tOK\t"
                                                           "il documento indicato non è presente in archivio")});
}

TEST_F(DocumentiTest, AMissingCausalAskedToStopTakesNoDocument)
{
    // The answer has to be queued before the call that asks. No gives the result 9999 and leaves
    // DesCau empty, whereas the existing causal 050 returns 1.
    registro.queueAnswer(ui::Answer::No);
    doc.m.TipoDoc = 0;
    EXPECT_EQ(doc.ControllaCausale(QStringLiteral("999")), 9999);
    EXPECT_TRUE(doc.DesCau.isEmpty());
    EXPECT_EQ(registro.lines(), (QStringList{QStringLiteral("BEEP"), QStringLiteral("BOX\tCausale Mancante\tnone\tYesNo\t"
                                                                                   "Attenzione, la Causale 999 non esiste. \\nVuoi Continuare ?")}));
    EXPECT_EQ(doc.ControllaCausale(QStringLiteral("050")), 1);
}

TEST_F(DocumentiTest, PrintOptionsOfCantinaIni)
{
    const QString ini = azienda_.cartellaWindows() + QStringLiteral("/CANTINA.INI");
    EXPECT_EQ(doc.LeggiPosRiga(ini), QString());  // missing: the defaults, without a word
    EXPECT_EQ(doc.PosPezzi, 1);
    EXPECT_EQ(doc.StTotLitri, QStringLiteral("NO"));
    EXPECT_EQ(doc.StPezzi, QStringLiteral("SI"));
    EXPECT_EQ(doc.StXNom, 0);
    // Keys are matched without regard to case and PosPezzi takes the leading number, so "01 x"
    // gives 1. "no" is stored as "NO". The grouping stays 0: one line begins with a semicolon, and
    // the other has a blank after SI, which makes the value differ from SI.
    ASSERT_TRUE(azienda_.scriviFile(ini, {QStringLiteral("PosizionePezziSuRiga2 01 x"),
                                          QStringLiteral("PEZZISURIGA2SEARTCONF no"),
                                          QStringLiteral(";RAGGRUPPAXNOMENCLATUR SI"),
                                          QStringLiteral("RAGGRUPPAXNOMENCLATUR SI ")}));
    EXPECT_EQ(doc.LeggiPosRiga(ini), QString());
    EXPECT_EQ(doc.PosPezzi, 1);
    EXPECT_EQ(doc.StPezzi, QStringLiteral("NO"));
    EXPECT_EQ(doc.StXNom, 0);
    // "x1" does not begin with a digit and gives 0, not the default 1. Without the trailing blank,
    // a lower-case "si" switches the grouping on.
    ASSERT_TRUE(azienda_.scriviFile(ini, {QStringLiteral("POSIZIONEPEZZISURIGA2 x1"),
                                          QStringLiteral("raggruppaxnomenclatur si")}));
    EXPECT_EQ(doc.LeggiPosRiga(ini), QString());
    EXPECT_EQ(doc.PosPezzi, 0);
    EXPECT_EQ(doc.StXNom, 1);
}

TEST_F(DocumentiTest, LanguageTextsAreTenToARecord)
{
    // The cases sit on the edges of the records. Text 10 is still the last of the first record; 12
    // becomes slot 12-10=2 of the second, read at 29+10*(2-1)=39; 20 is its slot 10, read at 119.
    const struct {
        int16_t punt;
        int16_t slot;
        const char* testo;
    } casi[] = {{1, 1, "Quantita' "}, {10, 10, "Decimo    "}, {12, 2, "Merce     "}, {20, 10, "Ventesimo "}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.punt);
        const int16_t p = doc.LeggiRecLingue(QStringLiteral("I"), c.punt);
        EXPECT_EQ(p, c.slot);
        EXPECT_EQ(Testo(doc.RecLingua, 29 + 10 * (p - 1), 10), QString::fromLatin1(c.testo));
    }
}

TEST_F(DocumentiTest, MissingRecordsLeaveBlankBuffers)
{
    EXPECT_EQ(doc.LeggiAnagrafica(QStringLiteral("000123")).trimmed(),
              QStringLiteral("Enoteca del Borgo di Sopra e di Sotto S."));
    // The existing customer is read first, so the buffer holds real data when the missing one is
    // asked for. The call returns a text in place of the name, and the street in the buffer must
    // be blank, not that of 000123.
    EXPECT_EQ(doc.LeggiAnagrafica(QStringLiteral("000999")), QStringLiteral("Anagrafica non presente in archivio"));
    EXPECT_TRUE(Testo(doc.RecAnagra, 47, 35).trimmed().isEmpty());
    doc.LeggiRecSped(QStringLiteral("2"), QStringLiteral("01"));
    EXPECT_EQ(Testo(doc.RecVettore, 14, 20).trimmed(), QStringLiteral("Vettore"));
    // "2" and "09" make a code that is not stored. The transporter read just before must not
    // remain in the buffer.
    doc.LeggiRecSped(QStringLiteral("2"), QStringLiteral("09"));
    EXPECT_TRUE(Testo(doc.RecVettore, 14, 20).trimmed().isEmpty());
    EXPECT_TRUE(Testo(doc.RecVettore, 34, 1).trimmed().isEmpty());
}

TEST_F(DocumentiTest, VariablesWithPrefixesWidthsAndOptions)
{
    cerca(0, QStringLiteral("B"), QStringLiteral("1"));  // no such note: the letters alone matter here
    // A new recorder drops the message of the failed search. That search also empties the customer
    // code, so the letter and the code are set again below.
    registro = ui::UiRecorder();
    doc.m.AlfaBolla = QStringLiteral("B");
    doc.m.Cod_Cli = QStringLiteral("000123");
    const struct {
        const char* riga;
        const char* attesa;
    } casi[] = {
        {"[\xAEV0;/\xAF\xAE""F1\xAF\xAEV104;2\xAF]", "[/B ]"},
        {"[\xAEV0;/\xAF\xAE""F5\xAF\xAEV111;2\xAF]", "[   ]"},
        {"[\xAEV106;6\xAF]", "[   123]"},
        {"[\xAEV900;4\xAF]", "[    ]"},
        {"[\xAEV109;R8\"0\xAF]", "[00053024]"},
        // Letters of the code page in the text and as the fill character.
        {"caff\xE8 \xAEV109;R8\"\xE9\xAF", "caff\xE8 \xE9\xE9\xE9""53024"},
        {"[\xAEV106;8;.,2\xAF]", "[  123,00]"},
        {"abc\xAEV107\xAF""def", "abcdef"},
        {"a\xAEQ\xAF b", "a"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.riga);
        EXPECT_EQ(variabile(c.riga), QString::fromLatin1(c.attesa));
    }
    // With a blank letter, F1 still keeps the three places of prefix and field, while F1N drops
    // them altogether.
    doc.m.AlfaBolla = QStringLiteral(" ");
    EXPECT_EQ(variabile("[\xAEV0;/\xAF\xAE""F1\xAF\xAEV104;2\xAF]"), QStringLiteral("[   ]"));
    EXPECT_EQ(variabile("[\xAEV0;/\xAF\xAE""F1N\xAF\xAEV104;2\xAF]"), QStringLiteral("[]"));
}

TEST_F(DocumentiTest, TheFieldsBeforeABodyFieldStillTakeEffect)
{
    // A printer style given on the body's own line holds for the body.
    QStringList stili;
    Uscita u;
    // The callback must be set before the line is examined: the style is sent out during that
    // call, not stored in the results.
    u.carattere = [&](const QString& s) { stili << s; };
    QString RigaSt, altri;
    int16_t corpo = 0, movimento = 0;
    doc.m.dstampa = 0;
    doc.EsaminaRiga(QString::fromLatin1("x\xAES;CO\xAF\xAE""C12;2;A\xAF"), RigaSt, corpo, movimento, altri, 0, 0, u);
    // For a line with a body field the result is this fixed word and the leading "x" is lost. The
    // three parts of C12;2;A come back separately, as 12, 2 and "A".
    EXPECT_EQ(RigaSt, QStringLiteral("CorpoBolla"));
    EXPECT_EQ(stili, QStringList{QStringLiteral("c")});
    EXPECT_EQ(corpo, 12);
    EXPECT_EQ(movimento, 2);
    EXPECT_EQ(altri, QStringLiteral("A"));
}

TEST_F(DocumentiTest, AWineRowWhoseArticleIsMissingIsPrintedAndTold)
{
    QString errore;
    // Adds to the company already loaded while its files are open. The key 1 values starting with
    // X keep these rows apart from rows 0 and 1 of the first note.
    ASSERT_TRUE(azienda_.carica(
        Immagine("", rec::RecTBolle::type).t(1, 3, QString()).t(4, 1, QStringLiteral("A")).t(5, 6, QStringLiteral("     2"))
                .t(16, 6, QStringLiteral("000123")).t(41, 3, QStringLiteral("050")).l(44, 20261129).json() +
            movimento(QStringLiteral("   "), QStringLiteral("A"), QStringLiteral("     2"), QStringLiteral(" "),
                      QStringLiteral("050"), 0, QStringLiteral("NOART"), 6, QStringLiteral("Articolo sparito"))
                .t(4, 6, QStringLiteral("X00000")).json() +
            movimento(QStringLiteral("   "), QStringLiteral("A"), QStringLiteral("     2"), QStringLiteral(" "),
                      QStringLiteral("050"), 1, QStringLiteral("VINO01"), 12, QStringLiteral("Rosso"))
                .t(4, 6, QStringLiteral("X00001")).json(),
        &errore))
        << errore.toStdString();
    cerca(0, QStringLiteral("A"), QStringLiteral("2"));
    registro = ui::UiRecorder();
    doc.m.tstampa = 0;
    doc.m.XNomenclatura = true;
    // A deposit that is missing no longer stops the rows.
    doc.DepLav = QStringLiteral("009");
    // Deposit 009 is not stored, so the read fails; the print that follows must deliver the rows
    // all the same.
    EXPECT_FALSE(doc.LeggiDeposito());
    const QStringList righe = stampa();
    ASSERT_GE(righe.size(), 2);
    // The code and quantity come from the row itself, while nomenclature and description come from
    // the article and are empty here. The row's own "Articolo sparito" is not used, just as the
    // next line shows the article's "Rosso di Prova 2024" cut to 12 and not the row's "Rosso".
    EXPECT_EQ(righe[0], QStringLiteral("NOART   |        |     6|"));
    EXPECT_EQ(righe[1], QStringLiteral("VINO01  |22042138|    12|Rosso di Pro"));
    EXPECT_EQ(registro.lines(), QStringList{QStringLiteral(
                                    "BOX\tStampa  Documenti di Trasporto di Vastro\texclamation\tOK\tL'articolo NOART di una riga "
                                    "del documento non è presente in archivio: la riga è stampata senza i dati dell'articolo.")});

    // The article stored meanwhile by another program: the next print of the run reads it.
    ASSERT_TRUE(azienda_.carica(
        articolo(QStringLiteral("NOART"), QStringLiteral("Articolo ritrovato"), QStringLiteral("CAT001"),
                 QStringLiteral("22042199")).json(),
        &errore))
        << errore.toStdString();
    // Emptied so that the last check sees only the second print, which must no longer report the
    // article.
    registro = ui::UiRecorder();
    const QStringList dopo = stampa();
    // The fields left empty before are now filled, so the earlier failed read was not remembered.
    // The test looks for the line anywhere and does not fix its position.
    EXPECT_TRUE(dopo.contains(QStringLiteral("NOART   |22042199|     6|Articolo rit"))) << dopo.join(u'\n').toStdString();
    EXPECT_TRUE(registro.lines().isEmpty()) << registro.lines().join(u'\n').toStdString();
}

TEST_F(DocumentiTest, TheRowsOfANoteRunFromZeroToTheFirstMissingNumber)
{
    // Note A 2 of deposit 000 has rows 0, 1 and 3, and a second row 1 of a greater key 1; note A 3's
    // row 0 follows in key order.
    const auto riga = [](const QString& numero, int n, const QString& descr, const QString& chiave1) {
        // The row number n and key 1 are given separately, which makes it possible to store two
        // rows numbered 1 under different keys.
        return movimento(QStringLiteral("000"), QStringLiteral("A"), numero, QStringLiteral("B"), QStringLiteral("050"),
                         n, QStringLiteral("VINO01"), 6, descr)
            .t(4, 6, chiave1)
            .json();
    };
    const QString due = QStringLiteral("     2");
    QString errore;
    ASSERT_TRUE(azienda_.carica(
        Immagine("", rec::RecTBolle::type).t(1, 3, QStringLiteral("000")).t(4, 1, QStringLiteral("A")).t(5, 6, due)
                .t(11, 1, QStringLiteral("B")).t(16, 6, QStringLiteral("000123")).t(41, 3, QStringLiteral("050"))
                .l(44, 20261129).json() +
            riga(due, 0, QStringLiteral("zero"), QStringLiteral("Y00000")) +
            riga(due, 1, QStringLiteral("uno"), QStringLiteral("Y00001")) +
            riga(due, 1, QStringLiteral("uno doppia"), QStringLiteral("Y00009")) +
            riga(due, 3, QStringLiteral("tre"), QStringLiteral("Y00003")) +
            riga(QStringLiteral("     3"), 0, QStringLiteral("altra bolla"), QStringLiteral("Y00010")),
        &errore))
        << errore.toStdString();
    QFile modulo(QDir(win::resolvePath(CartellaModuli(doc.Percorso_dbvuoti))).filePath(QStringLiteral("BO___000.IMG")));
    ASSERT_TRUE(modulo.open(QIODevice::WriteOnly));
    // Five body lines with one template line per row; V214 prints the description of the row
    // itself, so the output tells which records were chosen. The module is closed explicitly
    // because this same test reads it.
    modulo.write("\xAE""C5;1\xAF\r\n\xAEV214;12\xAF\r\n");
    modulo.close();
    doc.m.tstampa = 2;
    cerca(0, QStringLiteral("A"), QStringLiteral("2"));
    ASSERT_TRUE(doc.documentoTrovato);
    // Of the two rows numbered 1, the one with the smaller key, Y00001, is printed. Row 2 is
    // missing, so "tre" is not reached, and blank lines fill the body up to five.
    const QStringList prima{QStringLiteral("zero"), QStringLiteral("uno"), QString(), QString(), QString()};
    EXPECT_EQ(stampa(), prima);

    // Row 2 stored meanwhile by another program: the next print of the run has the rows up to 3.
    ASSERT_TRUE(azienda_.carica(riga(due, 2, QStringLiteral("due"), QStringLiteral("Y00002")), &errore))
        << errore.toStdString();
    // With row 2 present the sequence goes on to 3 and ends at the missing 4. "uno doppia" still
    // does not appear, nor does the row of note 3.
    const QStringList dopo{QStringLiteral("zero"), QStringLiteral("uno"), QStringLiteral("due"), QStringLiteral("tre"),
                           QString()};
    EXPECT_EQ(stampa(), dopo);
    EXPECT_TRUE(registro.lines().isEmpty()) << registro.lines().join(u'\n').toStdString();
}

}  // namespace
}  // namespace cellarix::velmpdoc
