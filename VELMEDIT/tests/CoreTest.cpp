// The editor's logic without its form: article kinds, the record a new article or a rewrite makes,
// the suite's installation in the host's profiles and the refill of the empties table.
#include "VELMEDIT/Articolo.h"
#include "VELMEDIT/Installazione.h"
#include "VELMEDIT/TabellaVuoti.h"

#include "platform/db/Database.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/records/Records.h"
#include "testing/TempCompany.h"
#include "vuoti/DbVuoti.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Pins the editor's rules by running its functions on small inputs and comparing the result in
// full. The record tests start from one filled-in form, vino(), and read the record back through
// typed fields or, for bytes checked by position, through campo(). The Installazione fixture
// writes profiles into a temporary folder and compares their whole text, while a recorder takes
// the place of message boxes. The TabellaVuoti fixture loads a temporary company, opens a host
// session on it, and reads the refilled table back through a separate connection. PrintTo makes
// googletest show QString values as quoted text when a comparison fails.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmedit {
namespace {

using namespace rec::RecAngart;

// The subgroup counts only under group TV: "01" with "CAT" is an ordinary article. Blanks around
// the group are ignored, since " TV" still matches, but capitals matter, since "tv" with "frm"
// does not.
TEST(TipoArticolo, FromTheTrimmedGroupAndSubgroup)
{
    struct Caso {
        const char* gruppo;
        const char* sottogruppo;
        TipoArticolo tipo;
    };
    // Near misses sit beside the matches. "R01" is a register category while "R" and "R1" are
    // ordinary, so R alone or with one digit is not enough. "CAO" shows that sharing the first two
    // letters with "CAT" is not enough either.
    const Caso casi[] = {
        {"TV", "CAT", TipoArticolo::CategoriaVino},   {"TV", "R01", TipoArticolo::CategoriaRegistro},
        {"TV", "R", TipoArticolo::Ordinario},         {"TV", "R1", TipoArticolo::Ordinario},
        {"TV", "FRM", TipoArticolo::Formato},         {"TV", "CIV", TipoArticolo::Contrassegno},
        {"TV", "CIA", TipoArticolo::Contrassegno},    {"TV", "VUO", TipoArticolo::Vuoto},
        {"TV", "CAO", TipoArticolo::Ordinario},       {"tv", "frm", TipoArticolo::Ordinario},
        {"TV", " CA", TipoArticolo::Ordinario},       {" TV", "CAT", TipoArticolo::CategoriaVino},
        {"01", "CAT", TipoArticolo::Ordinario},       {"", "", TipoArticolo::Ordinario},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(tipoArticolo(QString::fromLatin1(c.gruppo), QString::fromLatin1(c.sottogruppo)), c.tipo)
            << c.gruppo << "/" << c.sottogruppo;
}

TEST(Numeri, ItalianDecimalsAndWholeNumbers)
{
    // Quantities have exactly three decimals, a comma before them and a dot between thousands.
    EXPECT_EQ(formatoQuantita(0.75f), QStringLiteral("0,750"));
    EXPECT_EQ(formatoQuantita(1234.5f), QStringLiteral("1.234,500"));
    EXPECT_EQ(testoSingolo(0.75f), QStringLiteral("0,75"));
    // 0.7f is not exactly 0.7; widened to double it is about 0.699999988. The text must be the
    // short decimal that was typed, without those extra digits.
    EXPECT_EQ(testoSingolo(0.7f), QStringLiteral("0,7"));
    EXPECT_EQ(testoSingolo(3.0f), QStringLiteral("3"));
    // Reading undoes formatoQuantita: the dot is dropped as a thousands mark and the comma becomes
    // the decimal point, so a formatted value can be read again unchanged.
    EXPECT_EQ(numeroDecimale(QStringLiteral("1.234,500")), 1234.5f);
    EXPECT_EQ(numeroDecimale(QStringLiteral(" 0,75 ")), 0.75f);
    // A field of blanks means 0 and is accepted. An empty result from the parser is kept for text
    // that is not a number.
    EXPECT_EQ(numeroDecimale(QStringLiteral("   ")), 0.0f);
    // Each of these must give no value at all, not 0, so that a caller can tell a typing error
    // from an empty field. A float ends near 3.4e38, so 1e99 could not be held.
    for (const char* rifiutato : {"1,2,3", ",,", "-", "abc", "1e99"})
        EXPECT_FALSE(numeroDecimale(QString::fromLatin1(rifiutato))) << rifiutato;
    EXPECT_EQ(numeroIntero(QStringLiteral("12")), 12);
    EXPECT_EQ(numeroIntero(QString()), 0);
    // 2,5 gives 2, so halves are not rounded up. Truncation and rounding to the even neighbour
    // would both satisfy this case.
    EXPECT_EQ(numeroIntero(QStringLiteral("2,5")), 2);
    // The refused whole numbers in these tests, 99999 here and 40000 for the pieces per pack, lie
    // above 32767, the largest signed 16-bit value.
    EXPECT_FALSE(numeroIntero(QStringLiteral("99999")));
}

// The valid form the record tests start from; each test changes only the fields it is about.
// moltiplicatore and litriBt hold the same 0,750, so a test that must tell which one feeds a
// record field has to change one of them first, as the rewrite test does.
CampiArticolo vino()
{
    CampiArticolo c;
    // The blanks on both sides are deliberate: the record must hold the code trimmed and then
    // padded on the right.
    c.codice = QStringLiteral(" VINO1 ");
    c.descr1 = QStringLiteral("Rosso");
    c.umPrincipale = QStringLiteral("BT");
    c.moltiplicatore = QStringLiteral("0,750");
    c.umSecondaria = QStringLiteral("LT");
    c.pesoLordo = QStringLiteral("1,300");
    c.litriBt = QStringLiteral("0,750");
    c.gruppo = QStringLiteral("01");
    c.codiceIva = QStringLiteral("020");
    c.contrpartRic = QStringLiteral("0102003");
    c.codiceVuoto = QStringLiteral("VUO01");
    // Differs from codiceVuoto so that the value found in CodVuoto reveals which of the two form
    // fields was used.
    c.descrCodiceVuoto = QStringLiteral("testo libero");
    c.gradAlcolica = QStringLiteral("12,5");
    c.colore = QStringLiteral("ROSSO");
    c.pezziPerConf = QStringLiteral("12");
    c.articoloConfezione = 1;
    return c;
}

// Reads bytes straight from the record image, with offsets counted from 0. cp1252 uses one byte
// for each character, so larghezza is also the length of the text returned, padding included.
QString campo(const rec::Record& r, int offset, int larghezza)
{
    return cp1252::decode(r.image().mid(offset, larghezza));
}

TEST(Articolo, ANewArticleTakesTheFormAndFixedStartingValues)
{
    // The buffer holds another article's values: none of them may pass into the new one.
    rec::Record a(type);
    a.image().fill('X');
    // The result is an optional error, so a false value means success. The same holds for
    // AggiornaArticolo.
    ASSERT_FALSE(CreaArticolo(vino(), false, a));
    // " VINO1 " loses its outer blanks and is then filled up to the 13 characters of the code
    // field.
    EXPECT_EQ(a.get(CodArt), QStringLiteral("VINO1        "));
    EXPECT_EQ(a.get(Capacita), 0.75f);
    EXPECT_EQ(a.get(PesoNetto), 0.75f);
    // A new article takes its unit mass from the litres. The expected value goes through float
    // first, because the litres are parsed as a float and then widened.
    EXPECT_EQ(a.get(MassaUnitaria), double(0.75f));
    // One field carries two values at fixed places: the alcohol grade in the first 6 characters
    // and the colour in the following 9. Changing either width would shift the colour for whoever
    // reads the field by position.
    EXPECT_EQ(a.get(GradoColore), QStringLiteral("12,5  ROSSO    "));
    EXPECT_EQ(a.get(CodVuoto).trimmed(), QStringLiteral("VUO01"));
    EXPECT_EQ(a.get(PezziConfezione), 12);
    EXPECT_EQ(a.get(ArtConfezione), QStringLiteral("1"));
    EXPECT_EQ(a.get(ContrSuCont), QStringLiteral("0"));
    EXPECT_EQ(campo(a, 104, 1), QStringLiteral("N"));
    // Bytes 144 to 147 as one run. The last two, at 146, are the pair that turns to "00" below for
    // articles kept off the inventory.
    EXPECT_EQ(campo(a, 144, 4), QStringLiteral("0 11"));
    EXPECT_EQ(campo(a, 555, 2), QStringLiteral("00"));
    EXPECT_EQ(campo(a, 597, 1), QStringLiteral("0"));
    EXPECT_EQ(campo(a, 608, 13), QString(13, u' '));
    EXPECT_EQ(a.get(CodaRec), 0);
    EXPECT_EQ(a.get(FineRec), QStringLiteral(" "));

    // Bottle formats and wine categories are kept off the inventory; the test is on exact capitals.
    CampiArticolo formato = vino();
    formato.gruppo = QStringLiteral("TV");
    formato.sottogruppo = QStringLiteral("FRM");
    // The second argument chooses the source of CodVuoto: false takes codiceVuoto, true takes
    // descrCodiceVuoto. Hence "VUO01" above and "testo libero" here, from the same form.
    ASSERT_FALSE(CreaArticolo(formato, true, a));
    EXPECT_EQ(campo(a, 146, 2), QStringLiteral("00"));
    EXPECT_EQ(a.get(CodVuoto).trimmed(), QStringLiteral("testo libero"));
    formato.gruppo = QStringLiteral("tv");
    formato.sottogruppo = QStringLiteral("frm");
    // The record is reused and still holds "00" at 146, so finding "11" afterwards proves that the
    // pair is written again and not just left alone.
    ASSERT_FALSE(CreaArticolo(formato, false, a));
    EXPECT_EQ(campo(a, 146, 2), QStringLiteral("11"));
}

TEST(Articolo, NumbersTheFieldCannotTakeAreRefusedAndNothingChanges)
{
    // The pointer to member lets one loop spoil a single field of an otherwise valid form, so the
    // error can only come from that field.
    struct Caso {
        QString CampiArticolo::*campo;
        const char* testo;
        const char* nome;
    };
    const Caso casi[] = {
        {&CampiArticolo::pesoLordo, "1,2,3", "Peso_lordo"},
        {&CampiArticolo::litriBt, "-", "Litri_Bt"},
        {&CampiArticolo::moltiplicatore, "0,7x", "moltiplicatore"},
        {&CampiArticolo::pezziPerConf, "40000", "pezzi_per_conf"},
    };
    for (const Caso& c : casi) {
        CampiArticolo campi = vino();
        campi.*c.campo = QString::fromLatin1(c.testo);
        rec::Record a(type);
        // The image is kept before the call because the update must be all or nothing. Storing
        // each field as soon as it was parsed would leave the fields before the bad one changed,
        // and the byte comparison would show it.
        const QByteArray prima = a.image();
        const auto errore = AggiornaArticolo(campi, false, a);
        ASSERT_TRUE(errore) << c.nome;
        // The error names the field with its own spelling, such as "Peso_lordo", which differs
        // from the C++ member pesoLordo.
        EXPECT_EQ(errore->campo, QString::fromLatin1(c.nome));
        EXPECT_EQ(a.image(), prima) << c.nome;
    }
}

TEST(Articolo, ARewriteKeepsWhatTheEditorDoesNotEdit)
{
    rec::Record a(type);
    ASSERT_FALSE(CreaArticolo(vino(), false, a));
    // The cost and byte 104 are given values a new article does not have; creation puts 'N' in
    // that byte. If a rewrite applied the starting values again, the 'S' would be lost.
    a.set(UltimoCostoAcq, 4.25);
    a.image()[104] = 'S';
    CampiArticolo campi = vino();
    // Litres now differ from the multiplier, 1,5 against 0,750. PesoNetto must follow them to 1.5,
    // while MassaUnitaria keeps its earlier 0.75.
    campi.litriBt = QStringLiteral("1,5");
    campi.descr1 = QStringLiteral("Rosso riserva");
    ASSERT_FALSE(AggiornaArticolo(campi, false, a));
    EXPECT_EQ(a.get(DescrArt).trimmed(), QStringLiteral("Rosso riserva"));
    EXPECT_EQ(a.get(PesoNetto), 1.5f);
    EXPECT_EQ(a.get(MassaUnitaria), double(0.75f));  // kept once it is not 0
    EXPECT_EQ(a.get(UltimoCostoAcq), 4.25);
    EXPECT_EQ(campo(a, 104, 1), QStringLiteral("S"));

    // With 0 stored, the unit mass counts as not set, and the next rewrite fills it from the
    // litres: 1,5 gives 1.5.
    a.set(MassaUnitaria, 0.0);
    ASSERT_FALSE(AggiornaArticolo(campi, false, a));
    EXPECT_EQ(a.get(MassaUnitaria), 1.5);
}

// ---- Installation ----

class Installazione : public ::testing::Test {
protected:
    // Messages go to the recorder, so no box waits for an answer during the test. The folder is
    // passed on with its closing slash.
    void SetUp() override
    {
        ui::setUi(&registro);
        cartella = dir.path() + u'/';
    }
    // The recorder is a member and dies with the fixture, so the global pointer must be cleared
    // before that.
    void TearDown() override { ui::setUi(nullptr); }

    // Replaces the whole file. It is opened without text mode, so the \r\n line ends are stored as
    // given and later comparisons are exact to the byte.
    void scrivi(const QString& nome, const QString& testo)
    {
        QFile f(dir.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(cp1252::encode(testo));
    }
    // A file that cannot be opened reads as an empty string, so comparing with expected text also
    // covers a file that was never created.
    QString leggi(const QString& nome) const
    {
        QFile f(dir.filePath(nome));
        return f.open(QIODevice::ReadOnly) ? cp1252::decode(f.readAll()) : QString();
    }
    static QString voce(int n, const QString& voce, const QString& eseguibile, const QString& gruppo,
                        const QString& separatore)
    {
        // The number is filled in first, then the four texts in a single arg call. That call
        // replaces them in one pass, so a percent sign inside a text is not taken for another
        // placeholder.
        return QStringLiteral("[MENU%1]\r\nVoceMenu=%2\r\nEseguibile=%3\r\nGruppo=%4\r\nSeparatore=%5\r\n")
            .arg(n)
            .arg(voce, eseguibile, gruppo, separatore);
    }
    // Builds the expected menu text from ProgrammiSuite: a blank line before each section, numbers
    // from 1, so entry i comes from index i - 1. The loop stops at the end of the list, so a kind
    // with fewer programs gives a shorter text. The local list hides the member programmi, which
    // is why the folder is written out here.
    QString suite(int tipo, int da = 1, int a = 14) const
    {
        QString testo;
        const QList<ProgrammaSuite> programmi = ProgrammiSuite(tipo);
        for (int i = da; i <= a && i <= programmi.size(); ++i)
            testo += QStringLiteral("\r\n") + voce(i, programmi[i - 1].voce, QStringLiteral("C:\\CELLARIX\\") + programmi[i - 1].programma,
                          QStringLiteral("Ruvi"), programmi[i - 1].separatore);
        return testo;
    }

    // The smallest configuration the installer accepts: the Vastro folder and an active company.
    // The test on missing configuration takes these away one at a time.
    const QString ambiente = QStringLiteral("[AMBIENTE]\r\nDir vastro=C:\\VASTRO\\\r\nCodice Azienda=001\r\n");
    const QString programmi = QStringLiteral("C:\\CELLARIX\\");
    QTemporaryDir dir;
    QString cartella;
    ui::UiRecorder registro;
};

TEST_F(Installazione, TheWholeSuiteIsWrittenOnceUnderItsNumbers)
{
    scrivi(QStringLiteral("vastro.ini"), ambiente);
    ASSERT_TRUE(RegistraVociMenu(cartella, programmi, 0));
    const QString atteso = ambiente + suite(0);
    EXPECT_EQ(leggi(QStringLiteral("vastro.ini")), atteso);
    // suite() takes its names from ProgrammiSuite, so a wrong name there would pass the comparison
    // above. This line checks one path against a literal.
    EXPECT_TRUE(leggi(QStringLiteral("vastro.ini")).contains(QStringLiteral("Eseguibile=C:\\CELLARIX\\VELMRMAK\r\n")));
    // A second start writes nothing.
    ASSERT_TRUE(RegistraVociMenu(cartella, programmi, 0));
    EXPECT_EQ(leggi(QStringLiteral("vastro.ini")), atteso);
    EXPECT_TRUE(registro.lines().isEmpty());

    // The reduced set, and no set at all for another kind.
    scrivi(QStringLiteral("vastro.ini"), ambiente);
    ASSERT_TRUE(RegistraVociMenu(cartella, programmi, 1));
    EXPECT_EQ(leggi(QStringLiteral("vastro.ini")), ambiente + suite(1));
    scrivi(QStringLiteral("vastro.ini"), ambiente);
    // A kind without programs still counts as success and leaves the file as it was.
    ASSERT_TRUE(RegistraVociMenu(cartella, programmi, 2));
    EXPECT_EQ(leggi(QStringLiteral("vastro.ini")), ambiente);
}

TEST_F(Installazione, OtherProgramsEntriesAreMovedAndNeverLost)
{
    const QString estraneo3 = voce(3, QStringLiteral("Contabilità"), QStringLiteral("C:\\VASTRO\\CONTAB"),
                                   QStringLiteral("Cont"), QStringLiteral("0"));
    const QString estraneo7 = voce(7, QStringLiteral("Magazzino"), QStringLiteral("C:\\VASTRO\\MAGAZZ"),
                                   QStringLiteral("Mag"), QStringLiteral("1"));
    // Another suite program under 5 is overwritten; an entry above the suite's numbers stays.
    const QString suite5 = voce(5, QStringLiteral("Vecchia voce"), QStringLiteral("C:\\ALTRO\\VELMTOOL"),
                                QStringLiteral("Ruvi"), QStringLiteral("0"));
    const QString sopra15 = voce(15, QStringLiteral("Impegni per Agente"), QStringLiteral("C:\\CELLARIX\\VELMAGOR"),
                                 QStringLiteral("Ordin"), QStringLiteral("1"));
    // Numbers 3, 5, 7 and 15 are taken beforehand. The suite needs 1 to 14, so the two foreign
    // entries must give way. They go after the highest number in use, 15, in their old order: 3
    // becomes 16 and 7 becomes 17.
    scrivi(QStringLiteral("vastro.ini"), ambiente + estraneo3 + suite5 + estraneo7 + sopra15);
    ASSERT_TRUE(RegistraVociMenu(cartella, programmi, 0));
    const QString testo = leggi(QStringLiteral("vastro.ini"));
    const QList<ProgrammaSuite> p = ProgrammiSuite(0);
    // Compares whole sections, so an entry with the right program but a leftover title, group or
    // separator from the old one fails. ProgrammiSuite(0) must hold at least 14 programs for this
    // indexing.
    for (int i = 1; i <= 14; ++i)
        EXPECT_TRUE(testo.contains(voce(i, p[i - 1].voce, programmi + p[i - 1].programma, QStringLiteral("Ruvi"),
                                        p[i - 1].separatore)))
            << i;
    EXPECT_TRUE(testo.contains(sopra15));
    EXPECT_TRUE(testo.contains(voce(16, QStringLiteral("Contabilità"), QStringLiteral("C:\\VASTRO\\CONTAB"),
                                    QStringLiteral("Cont"), QStringLiteral("0"))));
    EXPECT_TRUE(testo.contains(voce(17, QStringLiteral("Magazzino"), QStringLiteral("C:\\VASTRO\\MAGAZZ"),
                                    QStringLiteral("Mag"), QStringLiteral("1"))));
    EXPECT_FALSE(testo.contains(QStringLiteral("Vecchia voce")));
    // Only two entries were moved. A section 18 would mean that the old suite entry under 5 had
    // been kept as if it were foreign.
    EXPECT_FALSE(testo.contains(QStringLiteral("[MENU18]")));
    // Moved once: a second start finds everything in place.
    ASSERT_TRUE(RegistraVociMenu(cartella, programmi, 0));
    EXPECT_EQ(leggi(QStringLiteral("vastro.ini")), testo);
}

TEST_F(Installazione, MissingConfigurationEndsTheProgramWithItsMessage)
{
    // The folder is still empty here. The next two calls find a file first without the Vastro
    // folder and then without a company, so each call stops at a different check.
    EXPECT_FALSE(RegistraVociMenu(cartella, programmi, 0));
    scrivi(QStringLiteral("vastro.ini"), QStringLiteral("[AMBIENTE]\r\nCodice Azienda=001\r\n"));
    EXPECT_FALSE(RegistraVociMenu(cartella, programmi, 1));
    // Dots in place of a company code count as no active company, although the key is present.
    scrivi(QStringLiteral("vastro.ini"), QStringLiteral("[AMBIENTE]\r\nDir vastro=C:\\VASTRO\\\r\nCodice Azienda=...\r\n"));
    EXPECT_FALSE(RegistraVociMenu(cartella, programmi, 1));
    const QString titolo = QStringLiteral("BOX\tANAGRAFICA ARTICOLI BEVANDE\texclamation\tOK\t");
    // Comparing the full list fixes the order and also that each failed start shows exactly one
    // box.
    EXPECT_EQ(registro.lines(),
              (QStringList{titolo + QStringLiteral("Il File di Configurazione VASTRO.INI Non Esiste. Impossibile Proseguire"),
                           titolo + QStringLiteral("Non risulta la cartella di allocazione dei Files di Vastro. Impossibile Proseguire"),
                           titolo + QStringLiteral("Non risulta attiva nessuna Azienda. Impossibile Proseguire")}));
}

TEST_F(Installazione, TheAddOnBlockIsAppendedOnce)
{
    // Expected block: a link section for each document kind, then the section describing the
    // add-on itself. With ordini false only "Ordini/Impegni" is left out. The uneven spacing
    // around the equals signs is part of the compared text.
    const auto blocco = [](bool ordini) {
        QString t;
        for (const char* s : {"Gestione Bolle", "Fattura/Nota credito", "Ordini/Impegni", "Bolla da Impegni",
                              "Fattura da impegni"})
            if (ordini || QLatin1String(s) != QLatin1String("Ordini/Impegni"))
                t += u'[' + QString::fromLatin1(s) + QStringLiteral("]\r\nCollegamento1=Vasocx321.VELMADOC\r\n\r\n");
        return t + QStringLiteral(
                       "[Vasocx321.VELMADOC]\r\nCollegatoA=Gestione Bolle\r\nNomeProgramma=C:\\CELLARIX\\VELMADOC.EXE\r\n"
                       "ModalitaMessaggi=ModoDiretto\r\n32Bit=Si\r\nOS_NT=Si\r\nSincronizzaEventiNT=NO\r\nhWndCtrl=\r\n"
                       "FocusSuAperturaPrg = NO\r\nFocusSuChiusuraPrg = NO\r\nFocusSuToolbarPrg = NO\r\n"
                       "FocusSuListaPrg = SI\r\nFocusUscitaCodart = NO\r\n");
    };
    // The profile does not exist yet and is created. The folder is given in small letters but must
    // appear in capitals in NomeProgramma.
    ASSERT_TRUE(RegistraDocaddon(cartella, QStringLiteral("c:\\cellarix\\"), QString()));
    EXPECT_EQ(leggi(QStringLiteral("vastrovb.ini")), blocco(true));
    ASSERT_TRUE(RegistraDocaddon(cartella, QStringLiteral("c:\\cellarix\\"), QString()));
    EXPECT_EQ(leggi(QStringLiteral("vastrovb.ini")), blocco(true));

    // Appended after what the file holds (a last line without its end included), without orders for 7.
    scrivi(QStringLiteral("vastrovb.ini"), QStringLiteral("[Altro]\r\nChiave=1"));
    // The missing line end is added before the block; otherwise "[Gestione Bolle]" would run on
    // from "Chiave=1" and not be read as a section. The folder is again written in capitals, from
    // mixed case.
    ASSERT_TRUE(RegistraDocaddon(cartella, QStringLiteral("C:\\Cellarix\\"), QStringLiteral("7")));
    EXPECT_EQ(leggi(QStringLiteral("vastrovb.ini")), QStringLiteral("[Altro]\r\nChiave=1\r\n") + blocco(false));

    // The add-on's section heading alone, in whatever case, marks it as installed. Nothing is
    // added, not even the document links this file lacks.
    scrivi(QStringLiteral("vastrovb.ini"), QStringLiteral("[vasocx321.velmadoc]\r\n"));
    ASSERT_TRUE(RegistraDocaddon(cartella, programmi, QString()));
    EXPECT_EQ(leggi(QStringLiteral("vastrovb.ini")), QStringLiteral("[vasocx321.velmadoc]\r\n"));
}

// ---- Empties table ----

class TabellaVuoti : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid());
        // Three articles are empties; VUOX is not, because its subgroup is in small letters. For
        // CASSA, list 98 gives the deposit price 5 and list 99 the sale price 8. Its list 01 and
        // its row under depot 001 are there to be ignored. BT1 has no list 98 row, while FUSTO has
        // one with price 0.
        ASSERT_TRUE(azienda.carica(R"(
{"type": "RecAngart", "CodArt": "CASSA", "DescrArt": "Cassa 6 bottiglie", "GruppoMerc": "TV", "SottogruppoMerc": "VUO"}
{"type": "RecAngart", "CodArt": "BT1", "DescrArt": "Bottiglia 1 l", "GruppoMerc": "TV", "SottogruppoMerc": "VUO"}
{"type": "RecAngart", "CodArt": "FUSTO", "DescrArt": "Fusto", "GruppoMerc": "TV", "SottogruppoMerc": "VUO"}
{"type": "RecAngart", "CodArt": "VINO", "DescrArt": "Vino", "GruppoMerc": "01"}
{"type": "RecAngart", "CodArt": "VUOX", "DescrArt": "Non un vuoto", "GruppoMerc": "TV", "SottogruppoMerc": "vuo"}
{"type": "RecListino", "DepListino": "000", "CodArt": "CASSA", "CodListino": "98", "PrezzoListino": 5}
{"type": "RecListino", "DepListino": "000", "CodArt": "CASSA", "CodListino": "99", "PrezzoListino": 8}
{"type": "RecListino", "DepListino": "000", "CodArt": "CASSA", "CodListino": "01", "PrezzoListino": 1}
{"type": "RecListino", "DepListino": "001", "CodArt": "CASSA", "CodListino": "98", "PrezzoListino": 6}
{"type": "RecListino", "DepListino": "000", "CodArt": "BT1", "CodListino": "99", "PrezzoListino": 0.5}
{"type": "RecListino", "DepListino": "000", "CodArt": "FUSTO", "CodListino": "98", "PrezzoListino": 0}
)"));
        percorso = PercorsoDbVuoti();
        servizivuoti::CreaDbVuoti(percorso);
        // The session must be open before ANGART can be opened on the same handle, and a refill
        // works through that handle.
        ASSERT_EQ(host::VBInit(h), 1);
        host::AperturaFile(h, host::file::ANGART, 2);
    }
    void TearDown() override { host::VBEnd(h); }

    // Reads through the index so that the rows come in code order, whatever order they were
    // written in. Codes and descriptions are not trimmed, so their padding is compared too. A
    // price that was never set shows as 0.
    QStringList righe() const
    {
        auto db = db::Database::open(percorso);
        auto t = db->openTable(QStringLiteral("tabvuoti"));
        t->setIndex(QStringLiteral("ind_vuoti"));
        QStringList r;
        for (; !t->eof(); t->moveNext())
            r << t->value(QStringLiteral("codart")).toString() + u'|' + t->value(QStringLiteral("descrizione")).toString() +
                     u'|' + QString::number(t->value(QStringLiteral("prezzo a cauzione")).toDouble()) + u'|' +
                     QString::number(t->value(QStringLiteral("prezzo di vendita")).toDouble());
        return r;
    }

    const qintptr h = 7;
    testing::TempCompany azienda;
    QString percorso;
};

TEST_F(TabellaVuoti, OneRowPerEmptyWithItsPricesAsStored)
{
    const QStringList attese{
        QStringLiteral("BT1          |Bottiglia 1 l                 |0|0.5"),
        QStringLiteral("CASSA        |Cassa 6 bottiglie             |5|8"),
        QStringLiteral("FUSTO        |Fusto                         |0|0"),
    };
    EsitoTabellaVuoti esito = RiempiTabellaVuoti(h, percorso);
    ASSERT_TRUE(esito.aggiornata) << esito.errore;
    EXPECT_EQ(esito.righe, 3);
    // Only BT1 is reported. FUSTO also ends with deposit 0, but its list 98 row exists, so what
    // counts is a missing row and not a zero price.
    EXPECT_EQ(esito.senzaCauzione, QStringLiteral("BT1          "));
    EXPECT_EQ(righe(), attese);
    // A second refill gives the same table.
    esito = RiempiTabellaVuoti(h, percorso);
    ASSERT_TRUE(esito.aggiornata);
    // Rows added on top of the old ones would show up here as duplicates or as a duplicate key
    // error.
    EXPECT_EQ(righe(), attese);
}

TEST_F(TabellaVuoti, AFailedRefillKeepsTheRowsThereWere)
{
    // The description has 27 characters, more than the 20 the table below allows.
    ASSERT_TRUE(azienda.carica(
        R"({"type": "RecAngart", "CodArt": "ZZ", "DescrArt": "Vuoto con nome troppo lungo", "GruppoMerc": "TV", "SottogruppoMerc": "VUO"})"));
    // A table whose description is too short for the new empty: the write fails part-way.
    QFile::remove(win::resolvePath(percorso));
    QList<db::TableDef> schema = servizivuoti::SchemaDbVuoti();
    // Changes a copy of the schema, so the table differs from the regular one only in the size of
    // this field.
    schema[0].fields[1].size = 20;
    db::Database::create(percorso, schema);
    {
        // The inner block closes this connection before the refill opens the same file.
        auto db = db::Database::open(percorso);
        db->execute(QStringLiteral("INSERT INTO tabvuoti (codart, descrizione) VALUES (?, ?)"),
                    {QStringLiteral("VECCHIO"), QStringLiteral("Vuoto di prima")});
    }
    const EsitoTabellaVuoti esito = RiempiTabellaVuoti(h, percorso);
    EXPECT_FALSE(esito.aggiornata);
    EXPECT_EQ(esito.errore, db::err::FieldTooSmall);
    // The old row survives although a refill replaces the table's contents, so removing and
    // writing must succeed or fail together. The code is still unpadded, as inserted, which shows
    // that the row was not written again.
    EXPECT_EQ(righe(), QStringList{QStringLiteral("VECCHIO|Vuoto di prima|0|0")});

    // No database at all.
    QFile::remove(win::resolvePath(percorso));
    // A missing database is reported through the result and is not created on the way.
    EXPECT_EQ(RiempiTabellaVuoti(h, percorso).errore, db::err::FileNotFound);
}

}  // namespace
}  // namespace cellarix::velmedit
