// The routines of the delivery-note printing that need no host record: the field formatter, the
// amount in words and the section file.
#include "VELMPDOC/Testi.h"
#include "platform/ui/UiRecorder.h"
#include "shared/codec/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// gtest finds this by argument-dependent lookup, so it stands in the global namespace with QString
// and not in the test namespace. The quotes make padding visible when two fields differ.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmpdoc {
namespace {

// Runs each row through the string layout, the byte layout and the layout into a caller's buffer,
// and expects the same field from the three, so a change made to one of them alone fails here.
TEST(FormattaDato, NumbersDatesAndOverflow)
{
    // Traced: "1234,5" as kind 2, width 10, two decimals and grouping becomes "1.234,50", eight
    // characters, and two blanks in front fill the ten. "123456789" needs nine characters in a
    // width of 8, so eight stars come out.
    const struct {
        const char* valore;
        // The rows fix the kinds: 0 is text, padded on the right and cut at the width; 1 is a
        // number without decimals; 2 has a decimal comma, which stays even with zero decimals
        // ("12,"); 3 is a date with the year first, 4 one with the day first. A negative width
        // gives an empty field.
        int16_t tipo, larghezza, decimali, migliaia;
        // "-" moves the minus behind the number, as in " 1.234,50-"; an empty string keeps it in
        // front.
        const char* segno;
        // A half rounds away from zero: -0,005 at two decimals is -0,01, while -0,001 rounds to
        // zero and loses its sign.
        const char* atteso;
    } casi[] = {
        {"1234,5", 2, 10, 2, 1, "", "  1.234,50"},
        {"-1234,5", 2, 10, 2, 1, "", " -1.234,50"},
        {"-1234,5", 2, 10, 2, 1, "-", " 1.234,50-"},
        {"123456789", 1, 8, 0, 0, "", "********"},
        {"-42", 1, 8, 0, 0, "", "     -42"},
        {"-12,5", 2, 8, 2, 0, "", "  -12,50"},
        {"12,5", 2, 8, 2, 0, "", "   12,50"},
        {"-123456", 1, 10, 0, 1, "", "  -123.456"},
        {"999", 1, 10, 0, 1, "", "       999"},
        {"20161129", 3, 8, 0, 0, "", "29/11/16"},
        {"20161129", 3, 10, 0, 0, "", "29/11/2016"},
        {"29112016", 4, 10, 0, 0, "", "29/11/2016"},
        {"abc", 0, 5, 0, 0, "", "abc  "},
        // A number that only grouping or its sign makes too wide prints stars, never cut.
        {"1234567", 2, 9, 2, 0, "", "*********"},
        {"-12,5", 2, 5, 2, 0, "", "*****"},
        // A no-break space is a blank to trim; a letter of the code page one character.
        {"  caffè ", 0, 8, 0, 0, "", "caffè   "},
        {"abcdef", 0, 3, 0, 0, "", "abc"},
        {" 12,345 ", 2, 6, 0, 0, "", "   12,"},
        {"12", 1, -2, 0, 0, "", ""},
        {"2016", 3, 10, 0, 0, "", "//2016"},
        // A value too small to show is the column's zero; one it can show, or too large, is too wide.
        {"-2,93872545461939E-306", 2, 10, 2, 0, "", "      0,00"},
        {"-2,93872545461939E-306", 2, 10, 2, 1, "", "      0,00"},
        {"2,93872545461939E-306", 1, 8, 0, 0, "", "       0"},
        // A value that rounds to zero at the field's decimals is the column's zero, with no sign.
        {"-1E-300", 2, 10, 2, 0, "", "      0,00"},
        {"-0,001", 2, 10, 2, 0, "", "      0,00"},
        {"-0,001", 2, 10, 2, 1, "-", "      0,00"},
        {"-0,00", 2, 10, 2, 0, "", "      0,00"},
        {"-0,4", 2, 10, 0, 0, "", "        0,"},
        {"-0,005", 2, 10, 2, 0, "", "     -0,01"},
        // With decimals a number fits as the field shows it rounded, whatever the length of its own text;
        // the minus of an exponent is no sign.
        {"1,23456789012345E-03", 2, 10, 4, 0, "", "    0,0012"},
        {"-7,49999981373549E-04", 2, 8, 3, 0, "", "  -0,001"},
        {"7,49999981373549E-04", 2, 8, 4, 0, "", "  0,0007"},
        {"2,09999990463257", 2, 6, 2, 0, "", "  2,10"},
        {"-7,5E-04", 1, 10, 0, 0, "", "         0"},
        {"-1,23456789012345E+20", 2, 10, 2, 0, "", "**********"},
        {"2,09999990463257", 1, 6, 0, 0, "", "******"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.valore);
        QString v = QString::fromUtf8(c.valore);
        // Each layout gets its own copy of the kind, since it may change it; the values left
        // behind are compared too.
        int16_t tipo = c.tipo;
        const QString atteso = QString::fromUtf8(c.atteso);
        EXPECT_EQ(FormattaDato(v, tipo, c.larghezza, c.decimali, c.migliaia, QString::fromUtf8(c.segno)), atteso);
        // The print pass lays the same out as bytes.
        int16_t tipoB = c.tipo;
        // In cp1252 "è" is one byte, so a width in bytes is a width in characters: "caffè" takes
        // five and gets three blanks in a field of 8. An empty segno starts with its terminator,
        // which makes the sign flag false.
        EXPECT_EQ(FormattaDatoByte(cp1252::encode(QString::fromUtf8(c.valore)), tipoB, c.larghezza, c.decimali,
                                   c.migliaia, c.segno[0] == '-'),
                  cp1252::encode(atteso));
        EXPECT_EQ(tipoB, tipo);
        int16_t tipoIn = c.tipo;
        QByteArray in;
        FormattaDatoIn(cp1252::encode(QString::fromUtf8(c.valore)), tipoIn, c.larghezza, c.decimali, c.migliaia,
                       c.segno[0] == '-', in);
        EXPECT_EQ(in, cp1252::encode(atteso));
        EXPECT_EQ(tipoIn, tipo);
    }
}

// The layout into a kept buffer writes a number's own digits where the number read from them would
// give them back: it must agree with the layout through the number wherever that holds or not.
TEST(FormattaDato, TheLayoutInPlaceAgreesWithTheByteLayout)
{
    // The list holds what could part copied digits from a number read and printed again: leading
    // zeros, a digit missing on one side of the comma, decimals such as "2,675" that binary cannot
    // hold exactly, long digit strings, exponents, and texts such as "1-2".
    const char* const valori[] = {"0", "7", "007", "90", ",5", "5,", "0,125", "0,135", "2,675", "1,005", "1234,5",
                                  "-1234,5", "12,3456", "99999999999999", "123456789012,34", "1234567890123,4",
                                  "0,1", "1E+20", "-2,93872545461939E-306", "7,5E-04", "-7,49999981373549E-04", "12 34", "1-2", "+5", " 42 ", "", "00,00", "999,995", "3,14159"};
    // One buffer serves all the calls, so bytes left over from a longer field would show in the
    // next comparison, as when the width goes from 24 back to 0.
    QByteArray in;
    for (const char* v : valori) {
        for (int16_t decimali : {-1, 0, 1, 2, 3, 6}) {
            for (int16_t larghezza : {0, 4, 8, 16, 24}) {
                for (int16_t migliaia : {0, 1}) {
                    for (int16_t tipo : {1, 2}) {
                        SCOPED_TRACE(testing::Message() << v << " " << decimali << " " << larghezza << " " << migliaia
                                                        << " " << tipo);
                        int16_t tipoB = tipo, tipoIn = tipo;
                        // The byte layout is the reference here: the test shows that the two
                        // agree, and the table above says what the field should be.
                        const QByteArray atteso = FormattaDatoByte(v, tipoB, larghezza, decimali, migliaia, false);
                        FormattaDatoIn(v, tipoIn, larghezza, decimali, migliaia, false, in);
                        EXPECT_EQ(in, atteso);
                        EXPECT_EQ(tipoIn, tipoB);
                    }
                }
            }
        }
    }
}

// A ten drops its last vowel before UNO and OTTO (28 is VENTOTTO), but CENTO keeps its own (108 is
// CENTOOTTO). A single million or milliard is joined to UN. The decimals are read as one whole
// number after the comma, so 1.25 ends in VENTICINQUE. 2e12 comes out in digits, not words.
TEST(NumeroInLettere, WordsForTheWorkedAmounts)
{
    const struct {
        double n;
        const char* parole;
    } casi[] = {
        {0, "ZERO"},           {1, "UNO"},           {21, "VENTUNO"},        {28, "VENTOTTO"},
        {31, "TRENTUNO"},      {100, "CENTO"},       {108, "CENTOOTTO"},     {120, "CENTOVENTI"},
        {181, "CENTOOTTANTUNO"}, {1000, "MILLE"},    {2000, "DUEMILA"},      {21000, "VENTUNOMILA"},
        {101000, "CENTOUNOMILA"}, {1000000, "UNMILIONE"}, {1000001, "UNMILIONEUNO"},
        {1100000, "UNMILIONECENTOMILA"}, {3000000, "TREMILIONI"}, {1e9, "UNMILIARDO"},
        {25e9, "VENTICINQUEMILIARDI"}, {0.5, "ZERO,CINQUE"}, {1.25, "UNO,VENTICINQUE"},
        {12.345, "DODICI,TRECENTOQUARANTACINQUE"}, {12.5, "DODICI,CINQUE"},
        // Each leading zero of the decimals is said: 12,05 is not 12,5.
        {12.05, "DODICI,ZEROCINQUE"}, {0.007, "ZERO,ZEROZEROSETTE"}, {-3.5, "MENOTRE,CINQUE"},
        {2e12, "2000000000000"},
        // Below the last figure said: zero, not a sign with no words.
        {-1e-300, "ZERO"}, {-1e-15, "ZERO"}, {-0.001, "MENOZERO,ZEROZEROUNO"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(NumeroInLettere(c.n), QString::fromUtf8(c.parole));
    }
}

// Gives each test a temporary folder in place of the host's. No database is created: its path
// serves to find the sections file beside it. Message boxes go to the recorder, where a test can
// count them.
class FileSezioniTest : public ::testing::Test {
protected:
    QString db() const { return dir.path() + QStringLiteral("/001/VE001VUO.MDB"); }
    QString tnc() const { return dir.path() + QStringLiteral("/001/VE___TNC.TXT"); }
    void scrivi(const QStringList& righe)
    {
        QDir().mkpath(dir.path() + QStringLiteral("/001"));
        QFile f(tnc());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp1252::encode(righe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    QString contenuto() const
    {
        QFile f(tnc());
        return f.open(QIODevice::ReadOnly) ? cp1252::decode(f.readAll()) : QString();
    }
    QTemporaryDir dir;
    // Declared before usa, which refers to it: members are destroyed in reverse order, so the
    // recorder is still there when usa is undone.
    ui::UiRecorder registro;
    ui::ScopedUi usa{registro};
};

TEST_F(FileSezioniTest, NamesFromTheEmptiesDatabase)
{
    EXPECT_EQ(FileSezioni(QStringLiteral("C:\\HOST\\001\\VE001VUO.MDB")), QStringLiteral("C:\\HOST\\001\\VE___TNC.TXT"));
    EXPECT_EQ(CartellaModuli(QStringLiteral("C:\\HOST\\001\\VE001VUO.MDB")), QStringLiteral("C:\\HOST\\D_IMG\\"));
}

TEST_F(FileSezioniTest, AMissingFileIsWrittenAsItsSkeleton)
{
    // QFile creates a file but not its folder, so the folder must exist before the skeleton can be
    // written.
    QDir().mkpath(dir.path() + QStringLiteral("/001"));
    TestiSezioni t;
    LeggiDescNomCom(db(), t);
    const QString testo = contenuto();
    EXPECT_TRUE(testo.startsWith(QStringLiteral("[AUTORITA' COMPETENTE DEL LUOGO DI SPEDIZIONE]\r\n\r\n\r\n[GARANZIA]\r\n")));
    EXPECT_TRUE(testo.endsWith(QStringLiteral("[TABELLA DEGLI ARTICOLI CON NOMENCLATURA COMBINATA GESTITI DALLA AZIENDA]\r\n"
                                              "|NOMENCL.|1^ RIGA DESCRIZIONE NOMENCLAT.|2^ RIGA DESCRIZIONE NOMENCLAT.|\r\n")));
    EXPECT_EQ(testo.count(QLatin1Char('[')), 10);
    // Zones count from entry 0, nomenclature rows from entry 1. The skeleton's empty lines and the
    // table's header row must not be stored there as data.
    EXPECT_TRUE(t.TabellaZoneViticole[0].isEmpty());
    EXPECT_TRUE(t.TabellaNomenclature[1].isEmpty());
    EXPECT_TRUE(registro.lines().isEmpty());
}

// Headings match whatever their case and may come in another order than the skeleton's. A
// section's lines go to fixed positions: the first section fills 5 and 6, the transport one starts
// at 16. The five sections with no valid heading here are appended after the last line, in the
// skeleton's order.
TEST_F(FileSezioniTest, SectionsFillTheirPositionsAndAMissingOneIsAppended)
{
    scrivi({QStringLiteral("[autorita' competente del luogo di spedizione]"), QStringLiteral("Ufficio Dogane Siena"),
            QStringLiteral("Via Roma 1"), QStringLiteral("terza riga"), QStringLiteral("[INDICAZIONI RELATIVE AL TRASPORTO(DOCO)]"),
            QStringLiteral("Autocarro"), QStringLiteral("[RAPPRESENTANTE]"), QStringLiteral("Mario Bianchi"),
            QStringLiteral("[TABELLA ZONE VITICOLE(DOCO)]"), QStringLiteral("C II"), QStringLiteral("C III"),
            QStringLiteral(" [FINE]"),
            QStringLiteral("[TABELLA DEGLI ARTICOLI CON NOMENCLATURA COMBINATA GESTITI DALLA AZIENDA]"),
            QStringLiteral("|NOMENCL.|1^ RIGA DESCRIZIONE NOMENCLAT.|2^ RIGA DESCRIZIONE NOMENCLAT.|"), QString(),
            QStringLiteral("|22042138|Vini rossi DOP                |in recipienti <= 2 l          |"),
            QStringLiteral("|22042179|Vini bianchi DOP              |in recipienti <= 2 l          |"),
            QStringLiteral("[GARANZIA] ")});
    TestiSezioni t;
    // The transport section has a single line, so nothing is read for position 17: its old text
    // must survive the loading and its letto flag stay false.
    t.DatiTrasporto[17] = QStringLiteral("prima");
    LeggiDescNomCom(db(), t);
    EXPECT_EQ(t.DatiTrasporto[5], QStringLiteral("Ufficio Dogane Siena"));
    EXPECT_EQ(t.DatiTrasporto[6], QStringLiteral("Via Roma 1"));
    EXPECT_EQ(t.DatiTrasporto[16], QStringLiteral("Autocarro"));
    EXPECT_FALSE(t.letto[17]);
    EXPECT_EQ(t.DatiTrasporto[17], QStringLiteral("prima"));
    EXPECT_EQ(t.DatiTrasporto[12], QStringLiteral("Mario Bianchi"));
    EXPECT_EQ(t.TabellaZoneViticole[0], QStringLiteral("C II"));
    EXPECT_EQ(t.TabellaZoneViticole[1], QStringLiteral("C III"));
    // The line " [FINE]" after the two zones must not be stored as a third one.
    EXPECT_TRUE(t.TabellaZoneViticole[2].isEmpty());
    EXPECT_TRUE(t.TabellaNomenclature[1].startsWith(QStringLiteral("|22042138|")));
    EXPECT_TRUE(t.TabellaNomenclature[2].startsWith(QStringLiteral("|22042179|")));
    // "[GARANZIA] " with its blank is no heading: the section is appended with two empty lines.
    EXPECT_TRUE(contenuto().endsWith(QStringLiteral("[GARANZIA] \r\n[GARANZIA]\r\n\r\n\r\n[ALTRI DATI RELATIVI AL TRASPORTO]\r\n\r\n\r\n"
                                                    "[DURATA DEL VIAGGIO]\r\n\r\n\r\n[INDICAZIONI COMPLEMENTARI(DOCO)]\r\n\r\n\r\n"
                                                    "[NOME DEL FIRMATARIO(DOCO)]\r\n\r\n\r\n")));
}

// The skeleton of the sections from the first one on, as the loading appends them.
QString scheletro(int da)
{
    const char* const intestazioni[] = {"[AUTORITA' COMPETENTE DEL LUOGO DI SPEDIZIONE]", "[GARANZIA]",
                                        "[ALTRI DATI RELATIVI AL TRASPORTO]", "[RAPPRESENTANTE]", "[DURATA DEL VIAGGIO]",
                                        "[INDICAZIONI RELATIVE AL TRASPORTO(DOCO)]", "[INDICAZIONI COMPLEMENTARI(DOCO)]",
                                        "[NOME DEL FIRMATARIO(DOCO)]", "[TABELLA ZONE VITICOLE(DOCO)]"};
    QString t;
    // With da at 0 all nine text sections come out; with 1 the text begins at [GARANZIA], for a
    // file that already has the first heading. The table of articles closes it in both cases.
    for (int s = da; s < 9; ++s)
        t += QLatin1String(intestazioni[s]) + QStringLiteral("\r\n\r\n\r\n");
    return t + QStringLiteral("[TABELLA DEGLI ARTICOLI CON NOMENCLATURA COMBINATA GESTITI DALLA AZIENDA]\r\n"
                              "|NOMENCL.|1^ RIGA DESCRIZIONE NOMENCLAT.|2^ RIGA DESCRIZIONE NOMENCLAT.|\r\n");
}

// A file the user left without its last line end, or with a heading glued to a line, gets the
// missing headings on lines of their own and loads as what it says.
TEST_F(FileSezioniTest, ADamagedFileGetsItsHeadingsOnLinesOfTheirOwn)
{
    const QString autorita = QStringLiteral("[AUTORITA' COMPETENTE DEL LUOGO DI SPEDIZIONE]\r\n");
    const struct {
        const char* nome;
        QString prima;  // the file as the user left it
        QString dopo;   // and once loaded
        // The expected first line under the first heading. A null QString equals an empty one, so
        // QString() stands for nothing loaded.
        QString posizione5;
    } casi[] = {
        {"a bracket", QStringLiteral("["), QStringLiteral("[\r\n") + scheletro(0), QString()},
        {"a letter", QStringLiteral("x"), QStringLiteral("x\r\n") + scheletro(0), QString()},
        {"a lone carriage return ends its line", QStringLiteral("x\r"), QStringLiteral("x\r") + scheletro(0), QString()},
        {"an empty file", QString(), scheletro(0), QString()},
        {"a section's last line", autorita + QStringLiteral("UFFICIO DOGANE DI TREVISO"),
         autorita + QStringLiteral("UFFICIO DOGANE DI TREVISO\r\n") + scheletro(1), QStringLiteral("UFFICIO DOGANE DI TREVISO")},
        {"a heading glued by an older loading", autorita + QStringLiteral("UFFICIO DOGANE DI TREVISO[GARANZIA]\r\n"),
         autorita + QStringLiteral("UFFICIO DOGANE DI TREVISO[GARANZIA]\r\n") + scheletro(1),
         QStringLiteral("UFFICIO DOGANE DI TREVISO[GARANZIA]")},
    };
    QDir().mkpath(dir.path() + QStringLiteral("/001"));
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        {
            // The inner block closes the file, and so flushes it, before the loading opens it.
            // Truncate removes what the previous case left in the same file.
            QFile f(tnc());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(cp1252::encode(c.prima));
        }
        TestiSezioni t;
        LeggiDescNomCom(db(), t);
        EXPECT_EQ(contenuto(), c.dopo);
        // A "[GARANZIA]" glued to a line is part of its text: the line is loaded whole and the
        // section is appended as missing.
        EXPECT_EQ(t.DatiTrasporto[5], c.posizione5);
        EXPECT_TRUE(t.DatiTrasporto[6].isEmpty());
        EXPECT_TRUE(t.TabellaNomenclature[1].isEmpty());
        // Loaded again, the file is whole and stays as it is.
        TestiSezioni ancora;
        LeggiDescNomCom(db(), ancora);
        EXPECT_EQ(contenuto(), c.dopo);
        EXPECT_EQ(ancora.DatiTrasporto[5], c.posizione5);
    }
    EXPECT_TRUE(registro.lines().isEmpty());
}

// The zone table ends at entry 100, so of the 102 zones, numbered 0 to 101, the last finds no
// place. The error ends the loading with a message and does not reach the caller; the zones
// already read stay.
TEST_F(FileSezioniTest, AnOverflowingZoneTableEndsTheLoadingWithError9)
{
    QStringList righe{QStringLiteral("[TABELLA ZONE VITICOLE(DOCO)]")};
    for (int i = 0; i < 102; ++i)
        righe << QStringLiteral("Zona %1").arg(i);
    // This table follows the zones, so its entry 1 staying empty shows that the reading stopped at
    // the overflow instead of skipping the extra zone.
    righe << QStringLiteral("[TABELLA DEGLI ARTICOLI CON NOMENCLATURA COMBINATA GESTITI DALLA AZIENDA]")
          << QStringLiteral("|22042138|Vini rossi DOP                |in recipienti <= 2 l          |");
    // With the other eight headings present no section is missing, so the overflow is the one
    // irregular thing in the file.
    for (const char* s : {"[AUTORITA' COMPETENTE DEL LUOGO DI SPEDIZIONE]", "[GARANZIA]", "[ALTRI DATI RELATIVI AL TRASPORTO]",
                          "[RAPPRESENTANTE]", "[DURATA DEL VIAGGIO]", "[INDICAZIONI RELATIVE AL TRASPORTO(DOCO)]",
                          "[INDICAZIONI COMPLEMENTARI(DOCO)]", "[NOME DEL FIRMATARIO(DOCO)]"})
        righe << QString::fromLatin1(s);
    scrivi(righe);
    TestiSezioni t;
    LeggiDescNomCom(db(), t);
    EXPECT_EQ(t.TabellaZoneViticole[100], QStringLiteral("Zona 100"));
    EXPECT_TRUE(t.TabellaNomenclature[1].isEmpty());
    // Comparing the whole list also proves that the message is shown just once.
    EXPECT_EQ(registro.lines(), QStringList{QStringLiteral("BOX\tAttenzione\texclamation\tOK\tSi è verificato l'errore  9 in LeggiDescNomCom")});
}

}  // namespace
}  // namespace cellarix::velmpdoc
