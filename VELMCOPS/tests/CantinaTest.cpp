// The cellar operations' numbers, movement row and quantity formulas.
#include "VELMCOPS/Cantina.h"
#include "platform/ui/UiRecorder.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"

#include <gtest/gtest.h>

namespace cellarix::velmcops {
namespace {

TEST(Numeri, FormatsAndReadings)
{
    // A lone point is read as the decimal sign here, while in 1.234,50 below it separates
    // thousands.
    EXPECT_EQ(FormattaQta(QStringLiteral("12.5")), QStringLiteral("12,50000"));
    EXPECT_EQ(FormattaQta(QStringLiteral("3")), QStringLiteral("3,00000"));
    // Text that is not a number comes back as it was.
    EXPECT_EQ(FormattaQta(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(FormattaValore(QStringLiteral("1234,5")), QStringLiteral("1.234,50"));
    EXPECT_EQ(FormattaValore(QStringLiteral("0")), QStringLiteral("0,00"));
    EXPECT_EQ(TestoRegionale(0.5), QStringLiteral("0,5"));
    EXPECT_EQ(TestoRegionale(-2.25), QStringLiteral("-2,25"));
    // The invariant form keeps a leading space in the sign's place for a positive number and drops
    // the zero before the point.
    EXPECT_EQ(TestoInvariante(12.5), QStringLiteral(" 12.5"));
    EXPECT_EQ(TestoInvariante(0.5), QStringLiteral(" .5"));
    // Space, digit, point and twelve decimals make 15 characters, the width of the row's number
    // fields.
    EXPECT_EQ(TestoInvariante(10.0 / 3), QStringLiteral(" 3.") + QString(12, QLatin1Char('3')));
    // 12.5 / 3 is 4.16666..., and the last digit stays 6: the text is cut at 15 characters, not
    // rounded.
    EXPECT_EQ(TestoInvariante(12.5 / 3), QStringLiteral(" 4.166666666666"));
    EXPECT_DOUBLE_EQ(Numero(QString()), 0);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("1.234,50")), 1234.5);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("-5")), -5);
}

// pos and larghezza count bytes from zero; the cut is made before decoding, on the row as stored.
QString campo(const QByteArray& riga, int pos, int larghezza)
{
    return cp1252::decode(riga.mid(pos, larghezza));
}

TEST(Riga, ArticleAndNoteRows)
{
    rec::Record a(rec::RecAngart::type);
    a.set(rec::RecAngart::CodArt, QStringLiteral("VINO1"));
    a.set(rec::RecAngart::DescrArt, QStringLiteral("Rosso sfuso"));
    a.set(rec::RecAngart::UnMisPrinc, QStringLiteral("LT"));
    a.set(rec::RecAngart::CodIvaArt, QStringLiteral("22 "));
    const Documento d{QStringLiteral("001"), QStringLiteral("7"), QStringLiteral("AB"), QStringLiteral("15/03/2024"), QString()};

    // The fields go in as code, value, quantity and causal. The spaces around VINO1 check that the
    // code is trimmed before it is padded to 13.
    const QByteArray r = ComponiRiga({QStringLiteral(" VINO1 "), QStringLiteral("12,50"), QStringLiteral("3,00000"),
                                      QStringLiteral("245"), QString(), QString()},
                                     d, a.image());
    // Stops the test on a wrong length, since the offsets below would then mean nothing.
    ASSERT_EQ(r.size(), 400);
    EXPECT_EQ(campo(r, 0, 3), QStringLiteral("001"));
    EXPECT_EQ(campo(r, 3, 13), QStringLiteral("VINO1        "));
    EXPECT_EQ(campo(r, 16, 8), QStringLiteral("20240315"));
    EXPECT_EQ(campo(r, 151, 8), QStringLiteral("20240315"));
    EXPECT_EQ(campo(r, 24, 3), QStringLiteral("245"));
    EXPECT_EQ(campo(r, 27, 6), QStringLiteral("7     "));
    // The column holds one character, and of AB it is the B that is kept.
    EXPECT_EQ(campo(r, 33, 1), QStringLiteral("B"));
    EXPECT_EQ(campo(r, 34, 15), QStringLiteral(" 3             "));
    EXPECT_EQ(campo(r, 49, 15), QStringLiteral(" 12.5          "));
    EXPECT_EQ(campo(r, 312, 15), campo(r, 49, 15));
    // The unit price is value over quantity, 12.5 / 3, cut to the field's 15 characters.
    EXPECT_EQ(campo(r, 189, 15), QStringLiteral(" 4.166666666666"));
    EXPECT_EQ(campo(r, 84, 11), QStringLiteral("Rosso sfuso"));
    EXPECT_EQ(campo(r, 165, 2), QStringLiteral("LT"));
    EXPECT_EQ(campo(r, 211, 3), QStringLiteral("22 "));
    EXPECT_EQ(campo(r, 64, 7), QStringLiteral("3000000"));
    EXPECT_EQ(campo(r, 159, 1), QStringLiteral("1"));
    EXPECT_EQ(campo(r, 167, 8), QStringLiteral("1       "));
    // These nine bytes are binary zeros, not spaces, so they are compared without decoding.
    EXPECT_EQ(r.mid(233, 9), QByteArray(9, '\0'));

    // A zero value becomes 1; a zero quantity leaves the unit price at zero.
    const QByteArray zero = ComponiRiga({QStringLiteral("VINO1"), QString(), QStringLiteral("0"), QStringLiteral("245"), QString(), QString()},
                                         d, a.image());
    EXPECT_EQ(campo(zero, 49, 15).trimmed(), QStringLiteral("1"));
    // The value is 1 and the quantity 0, so the price is set to 0 instead of the result of a
    // division by zero.
    EXPECT_EQ(campo(zero, 189, 15).trimmed(), QStringLiteral("0"));

    // Only the document's letters are left out, to show that column 33 is then a space.
    const Documento vuoto{QStringLiteral("001"), QStringLiteral("7"), QString(), QStringLiteral("15/03/2024"), QString()};
    // A note has no article, so an empty image is passed; its text goes where an article row has
    // the description.
    const QByteArray nota = ComponiRiga(Movimento::nota_(QStringLiteral("245"), QStringLiteral("123"), QStringLiteral("15/03/2024")), vuoto, {});
    EXPECT_EQ(campo(nota, 84, 30), QStringLiteral("Aut CCIAAN 123 del 15/03/2024 "));
    EXPECT_EQ(campo(nota, 33, 1), QStringLiteral(" "));
    EXPECT_EQ(campo(nota, 34, 15).trimmed(), QStringLiteral("0"));
    EXPECT_EQ(campo(nota, 189, 15).trimmed(), QStringLiteral("0"));
    // LOTTO in the date's place selects the lot wording instead of the authorisation one.
    const QByteArray lotto = ComponiRiga(Movimento::nota_(QStringLiteral("245"), QStringLiteral("L24-001"), QStringLiteral("LOTTO")), d, {});
    EXPECT_EQ(campo(lotto, 84, 30).trimmed(), QStringLiteral("Lotto n. L24-001"));
    const QByteArray lunga = ComponiRiga(Movimento::nota_(QStringLiteral("245"), QStringLiteral("12345"), QStringLiteral("15/03/2024")), d, {});
    // The full text has 11 + 5 + 5 + 10 = 31 characters, one more than the field, so the year
    // loses its last digit.
    EXPECT_EQ(campo(lunga, 84, 30), QStringLiteral("Aut CCIAAN 12345 del 15/03/202"));
}

TEST(Formule, CalcolaAcceptsArithmeticAndRefusesTheRest)
{
    ui::UiRecorder registro;
    ui::ScopedUi usa(registro);
    // Each pair is a formula and its expected result. Equal operators group from the left:
    // 12-2-2-2 is 6, where grouping from the right would give 10. A negative operand after an
    // operator needs brackets, so 10-(-2) passes and 2*-3 does not.
    const std::pair<const char*, const char*> casi[] = {
        {"0,75", ".75"}, {"1/3", ".333333333333333"}, {"2+3*4", "14"}, {"(2+3)*4", "20"}, {"2*3-4*5", "-14"},
        {"2-3+4", "3"}, {"12-2-2-2", "6"}, {"48/2/2/2", "6"}, {"-5", "-5"}, {"-(2+3)*4", "-20"},
        {"(-2+3)*4", "4"}, {"10-(-2)", "12"}, {"(-2)*3", "-6"}, {"2*(1+0,5)", "3"},
        // refused: nullptr
        {"2*-3", nullptr}, {"2 * 3", nullptr}, {"5.", nullptr}, {"2(3)", nullptr}, {"(2)3", nullptr},
        {"1,5+1,5", nullptr}, {"2à", nullptr}, {"(2", nullptr}, {"2)+(3", nullptr}, {"5/0", nullptr},
        {"2*3/0", nullptr}, {"1.2.3", nullptr}, {"a", nullptr},
    };
    for (const auto& [testo, atteso] : casi) {
        QString e = QString::fromUtf8(testo);
        const bool ok = Calcola(e);
        EXPECT_EQ(ok, atteso != nullptr) << testo;
        // Calcola writes the result over the formula, but a refused formula must keep its text.
        EXPECT_EQ(e, atteso ? QString::fromLatin1(atteso) : QString::fromUtf8(testo)) << testo;
    }
    // 26 tokens are evaluated, the 27th stops with error 9; so does a "+" with nothing before it.
    QString ventisei = QStringLiteral("-(1+1+1+1+1+1+1+1+1+1+1+1)");
    // Twelve ones, eleven plus signs, two brackets and the leading minus make 26 tokens.
    EXPECT_TRUE(Calcola(ventisei));
    EXPECT_EQ(ventisei, QStringLiteral("-12"));
    QString ventisette = QStringLiteral("(1+1+1+1+1+1+1+1+1+1+1+1+1)");
    // Thirteen ones, twelve plus signs and two brackets make 27. This failure is an exception, not
    // a false result, so a caller has to handle both.
    EXPECT_THROW(Calcola(ventisette), ErroreFormula);
    QString piu = QStringLiteral("+3");
    EXPECT_THROW(Calcola(piu), ErroreFormula);
}

TEST(Formule, LettersAreAskedOneByOne)
{
    ui::UiRecorder registro;
    ui::ScopedUi usa(registro);
    QStringList chieste;
    QStringList valori{QStringLiteral("3"), QStringLiteral("4")};
    // Records the letter and the formula as it stands at each question, then answers with the next
    // queued value; valori must hold one for every question expected.
    const auto chiedi = [&](QChar c, const QString& corrente) {
        chieste << QString(c) + QLatin1Char(':') + corrente;
        return valori.takeFirst();
    };
    // The formula is put in capitals, and each answer replaces one occurrence: A*A becomes 3*A,
    // then A is asked again and 3*4 gives 12.
    EXPECT_EQ(RisolviFormula(QStringLiteral("a*A"), chiedi), QStringLiteral("12"));
    EXPECT_EQ(chieste, (QStringList{QStringLiteral("A:A*A"), QStringLiteral("A:3*A")}));
    // The queue is empty by now, so an empty formula must return without asking anything.
    EXPECT_EQ(RisolviFormula(QString(), chiedi), QString());
    valori = {QStringLiteral("-1")};
    // The answer -1 would put a minus right after the *, the form refused above in 2*-3, so there
    // is no result.
    EXPECT_EQ(RisolviFormula(QStringLiteral("2*A"), chiedi), std::nullopt);
}

}  // namespace
}  // namespace cellarix::velmcops
