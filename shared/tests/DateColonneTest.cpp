/*
 * Checks the helpers that read and show dates, fit values into report columns and put validation
 * messages together. Most tests walk a table of cases, with SCOPED_TRACE naming the failing one.
 * Two column tests hold no expected text: they take AccodaColonna on a text as the reference and
 * require AccodaNumero and AccodaTesto to append the same.
 */
#include "shared/codec/Cp1252.h"
#include "shared/helpers/Date.h"
#include "shared/helpers/ColonnaTesto.h"
#include "shared/helpers/FormattaColonna.h"
#include "shared/helpers/MessaggiValidazione.h"
#include "shared/tests/TestSupport.h"
#include "shared/text/VbText.h"

#include <stdexcept>
#include <string>

using namespace cellarix;

namespace {

TEST(Date, StoredAndShownForms)
{
    EXPECT_EQ(RovesciaData("01/02/2016"), "20160201");
    EXPECT_EQ(RovesciaData("29/11/2016"), "20161129");
    EXPECT_EQ(RaddrizzaData("20160201", 2, "/"), "01/02/16");
    EXPECT_EQ(RaddrizzaData("20160201", 4, "/"), "01/02/2016");
    EXPECT_EQ(RaddrizzaData("20161129", 4, "-"), "29-11-2016");
    EXPECT_EQ(RaddrizzaData("201611", 4, "/"), "/11/2016");  // not checked: short pieces
}

TEST(Date, KeyFilter)
{
    ui::UiRecorder registro;
    ui::ScopedUi usa(registro);
    const QString oggi = QDate::currentDate().toString("dd/MM/yyyy");
    // A refused key comes back as 0, with a beep. The letter d passes unchanged in either case but
    // also fills the text with today's date.
    const struct {
        char tasto;
        int16_t dopo;
        const char* testo;
        bool beep;
    } casi[] = {
        {'d', 'd', "oggi", false}, {'D', 'D', "oggi", false}, {'7', '7', "", false}, {'/', '/', "", false},
        {8, 8, "", false},         {'a', 0, "", true},        {'-', 0, "", true},    {' ', 0, "", true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(int(c.tasto));
        // Empties the recorder in place, so that the beeps compared below are this key's alone.
        registro = ui::UiRecorder();
        int16_t tasto = c.tasto;
        QString testo;
        FiltroTastiData(tasto, testo);
        EXPECT_EQ(tasto, c.dopo);
        EXPECT_EQ(testo, QString(c.testo) == "oggi" ? oggi : QString());
        EXPECT_EQ(registro.lines(), c.beep ? QStringList{"BEEP"} : QStringList{});
    }
}

TEST(Date, TypedDatesAreReadDayMonthYear)
{
    const int anno = QDate::currentDate().year();
    // A year of two digits gets its century: 16 gives 2016, 45 gives 1945. With no year, the
    // current one holds. A day or month out of range is refused, not carried over: 31/02/2016 does
    // not become 2 March.
    const struct {
        const char* testo;
        QDate attesa;  // null: no date
    } casi[] = {
        {"29/11/2016", {2016, 11, 29}}, {"1/2/2016", {2016, 2, 1}}, {"29/11/16", {2016, 11, 29}},
        {"29/11/45", {1945, 11, 29}},   {"29/11/", {anno, 11, 29}}, {"29/11", {anno, 11, 29}},
        {"29/02/2016", {2016, 2, 29}},  {"31/02/2016", {}},         {"29/13/2016", {}},
        {"00/01/2016", {}},             {"29", {}},                 {"", {}},
        {"ab/cd/efgh", {}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.testo);
        const auto data = ConvertiData(QString(c.testo));
        EXPECT_EQ(data.value_or(QDate()), c.attesa);
    }
}

TEST(Colonne, FormattaColonna)
{
    // Kind 2 rounds to the nearest when decimals are asked (1234.567 gives 1234,57) but down
    // without them. For the dates, kinds 3 and 4, the width counts digits without slashes: 8 shows
    // ten characters, 6 shows eight. Asterisks fill the column when a number's text is too long:
    // 12345678.9 with two decimals needs eleven characters and has ten.
    const struct {
        const char* valore;
        int16_t tipo;
        int16_t larghezza;
        int16_t decimali;
        const char* attesa;
        int16_t tipoDopo;
    } casi[] = {
        {"12.5", 2, 8, 2, "   12,50", 2},
        {"12.5", 2, 8, 0, "      12", 1},  // whole numbers go right-aligned as kind 1
        {"-12.5", 2, 8, 0, "     -13", 1},  // rounded down
        {"0", 2, 8, 2, "       0", 2},      // a zero is not formatted
        {" 1234.567 ", 2, 10, 2, "   1234,57", 2},
        {"-3.14159", 2, 8, 3, "  -3,142", 2},
        {"ABCDEFGHIJ", 0, 4, 0, "ABCD", 0},
        {"  AB  ", 0, 4, 0, "AB  ", 0},
        {"ABCDEFGHIJ", 1, 4, 0, "GHIJ", 1},  // a text keeps its last characters
        {"42", 1, 6, 0, "    42", 1},
        {"20161129", 3, 8, 0, "29/11/2016", 3},
        {"20161129", 3, 6, 0, "29/11/16", 3},
        {"29112016", 4, 8, 0, "29/11/2016", 4},
        {"29112016", 4, 6, 0, "29/11/16", 4},
        {"  libero ", 9, 3, 0, "libero", 9},
        // A number too wide for its column never loses digits.
        {"12345678.9", 2, 10, 2, "**********", 2},
        {"12345678", 2, 6, 0, "******", 1},
        {"1234567", 1, 6, 0, "******", 1},
        {"123456", 2, 6, 0, "123456", 1},
        {"1E+16", 2, 4, 0, "****", 1},  // very large numbers come in exponent form
        {"-1.5E+20", 1, 6, 0, "******", 1},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.valore);
        QString valore = c.valore;
        int16_t tipo = c.tipo;
        const QString risultato = FormattaColonna(valore, tipo, c.larghezza, c.decimali);
        EXPECT_EQ(risultato, c.attesa);
        // The result comes back twice, as return value and in the first argument. The kind is
        // rewritten too, from 2 to 1 when no decimals are asked.
        EXPECT_EQ(valore, risultato);
        EXPECT_EQ(tipo, c.tipoDopo);
    }
}

TEST(Colonne, ANumberGivesTheColumnOfItsText)
{
    // Values on which the number and its text could part: both zeros, halves at the fourth
    // decimal, a binary residue, exponent forms, subnormals, the largest double. At three decimals
    // 99999999.9995 takes twelve characters, or thirteen if it rounds up.
    const double valori[] = {0,     -0.0,   290,        1.0005,  -1.0005, 0.1 + 0.2, 123456789.0125, 99999999.9995,
                             1e15,  1e16,   1234567.891, 5e-324, 1e-310,  -2.5e-7,   1.7976931348623157e308};
    for (const double v : valori) {
        for (const int16_t decimali : {0, 3}) {
            SCOPED_TRACE(std::to_string(v) + " " + std::to_string(decimali));
            QString attesa = QStringLiteral("|");
            QString riga = attesa;
            try {
                AccodaColonna(attesa, vb::Str(v).trimmed(), 2, 12, decimali);
            } catch (const std::overflow_error&) {
                // Where the text route overflows, the number route must throw the same exception;
                // no column is left to compare.
                EXPECT_THROW(AccodaNumero(riga, v, 12, decimali), std::overflow_error);
                continue;
            }
            AccodaNumero(riga, v, 12, decimali);
            EXPECT_EQ(riga, attesa);
        }
    }
}

// AccodaTesto takes the stored bytes undecoded, yet must append what AccodaColonna gives for their
// decoded text as kind 0.
TEST(Colonne, StoredTextGivesTheColumnOfItsDecodedText)
{
    // Blanks the decoded text would lose at either end (tab, line feed, no-break space) and those it
    // keeps (NUL, the euro sign, an ellipsis), a text longer than its column, a column of none.
    const QByteArray testi[] = {"  ALBA  ", "\tBRA\n", "\xa0" "ASTI\xa0", "\x80 10", "A\x85", QByteArray("A\0B ", 4),
                                "", "     ", "CANELLI DI SOPRA"};
    for (const QByteArray& t : testi) {
        for (const int16_t larghezza : {0, 4, 10}) {
            SCOPED_TRACE(t.toHex().toStdString() + " " + std::to_string(larghezza));
            QString attesa = QStringLiteral("|");
            QString riga = attesa;
            AccodaColonna(attesa, cp1252::decode(t), 0, larghezza);
            AccodaTesto(riga, t, larghezza);
            EXPECT_EQ(riga, attesa);
        }
    }
}

TEST(MessaggiValidazione, ComposesTheFlaggedChecksOfTheRange)
{
    MessaggiValidazione m;
    m.CaricaMessaggiValidazione();
    EXPECT_EQ(m.testo(22), " Non esiste il Codice  Articolo  Nell'Archivio  ANGART ");
    EXPECT_EQ(m.testo(28), " Non esiste il Codice  Zona  Nell'Archivio  TABCOM(naz-zone)  ");
    EXPECT_EQ(m.testo(40), " Desart è stato settato di default a Articolo Importato");
    EXPECT_EQ(m.testo(41), "");

    QString esiti = QString(100, '0') + QChar(0);
    EXPECT_EQ(m.ComponiMessaggiValidazione(34, 44, esiti), "");

    esiti[35] = '1';  // positions 36 and 37
    esiti[36] = '1';
    esiti[10] = '1';  // outside the range
    // The flagged texts follow in order of position, each closed by a blank and a full stop.
    EXPECT_EQ(m.ComponiMessaggiValidazione(34, 44, esiti),
              " UnMis è stato settato di default a N . Moltip è stato settato di default a 1 .");

    QString fuori = QString(100, '0');
    fuori[41] = '1';  // index 41: no text
    fuori[43] = '1';  // beyond the texts: skipped
    // A flagged check whose text is empty still leaves its closing blank and stop, while a flag
    // past the last text leaves nothing: hence a single pair.
    EXPECT_EQ(m.ComponiMessaggiValidazione(34, 44, fuori), " .");
}

}  // namespace
