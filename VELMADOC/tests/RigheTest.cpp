// The row texts and rules: the columns of each kind of document, the rewriters, the packages rule,
// the separator-row rule and the document kind from the causal.
#include "VELMADOC/Righe.h"

#include <gtest/gtest.h>

#include <QList>

namespace cellarix::velmadoc {
namespace {

// An event text whose every column holds a letter of its own position, so that a copied field
// names the columns it came from.
QString testoEvento(int lunghezza)
{
    // Column 109 is index 108, and 108 % 26 = 4 gives E; a copy taken one column off would begin
    // with D or F and be caught.
    QString t;
    for (int i = 0; i < lunghezza; ++i)
        t += QChar(u'A' + i % 26);
    return t;
}

TEST(Righe, EveryKindOfDocumentHasItsEventColumns)
{
    struct Caso {
        int16_t tipo;
        ColonneRiga attese;
    };
    const Caso casi[] = {{0, {90, 16, 61, 109, 194, 17}},  {1, {90, 16, 61, 109, 194, 17}},
                         {3, {90, 16, 61, 109, 194, 17}},  {4, {116, 52, 102, 161, 241, 12}},
                         {5, {116, 53, 103, 162, 242, 12}}, {6, {116, 37, 87, 146, 226, 12}}};
    for (const Caso& c : casi) {
        ColonneRiga r;
        PuntaRigaDati(c.tipo, r);
        EXPECT_EQ(r.PuntFineR2, c.attese.PuntFineR2) << c.tipo;
        EXPECT_EQ(r.PuntArt, c.attese.PuntArt) << c.tipo;
        EXPECT_EQ(r.InizioR2, c.attese.InizioR2) << c.tipo;
        EXPECT_EQ(r.PuntQta, c.attese.PuntQta) << c.tipo;
        EXPECT_EQ(r.PuntCol, c.attese.PuntCol) << c.tipo;
        EXPECT_EQ(r.NcarQta, c.attese.NcarQta) << c.tipo;
    }
    // A kind without a layout must leave the structure alone, so it's filled with recognisable
    // values first and the article column has to stay 2.
    ColonneRiga r{1, 2, 3, 4, 5, 6};
    PuntaRigaDati(7, r);
    EXPECT_EQ(r.PuntArt, 2);
}

TEST(Righe, RewritersCopyTheEventFieldsIntoTheBodyRow)
{
    struct Copia {
        int corpo, evento, larghezza;
    };
    struct Caso {
        int16_t tipo;
        QList<Copia> campi;
    };
    const QList<Caso> casi = {
        {0, {{49, 109, 17}, {140, 194, 3}, {144, 61, 30}, {105, 159, 18}}},
        {2, {{49, 109, 17}, {140, 194, 3}, {144, 61, 30}, {105, 159, 18}}},
        {6, {{49, 146, 12}, {127, 226, 3}, {135, 87, 30}, {208, 191, 18}}},
        {4, {{49, 161, 12}, {127, 241, 3}, {135, 102, 30}, {271, 206, 18}, {289, 249, 12}}},
        {5, {{49, 162, 12}, {127, 242, 3}, {135, 103, 30}, {271, 207, 18}, {289, 250, 12}}},
    };
    const QString evento = testoEvento(340);
    for (const Caso& c : casi) {
        // The body row is 325 dots and a closing NUL, so an untouched column is easy to tell from
        // a copied one. The copies overwrite in place: the length must still be 326 afterwards.
        QString corpo(325, u'.');
        corpo += QChar(0);
        QString doc = evento;
        RiscriviRiga(corpo, doc, c.tipo);
        // The merged row is handed back in both arguments, so the event text the caller passed in
        // is replaced too.
        EXPECT_EQ(doc, corpo) << c.tipo;
        EXPECT_EQ(corpo.size(), 326) << c.tipo;
        EXPECT_EQ(corpo.left(48), QString(48, u'.')) << c.tipo;
        for (const Copia& k : c.campi)
            EXPECT_EQ(corpo.mid(k.corpo - 1, k.larghezza), evento.mid(k.evento - 1, k.larghezza))
                << c.tipo << " column " << k.corpo;
    }
    // An empty body row takes the event text unchanged.
    QString vuoto;
    QString doc = evento;
    Riga_da_BolleFatt(vuoto, doc);
    EXPECT_EQ(vuoto, evento);
    EXPECT_EQ(doc, evento);
}

TEST(Righe, PackagesRuleAndDecimalPoint)
{
    // The quantity is split into packages only when it divides exactly: 24 / 6 = 4 packages of 6,
    // while 25 becomes 25 packages of 1. Zero pieces also fall back to 1, so there is no division
    // by zero. The pieces are rewritten by the call, hence the new value before each one.
    QString qta, pezzi = QStringLiteral("6");
    RegolaColli(24, qta, pezzi);
    EXPECT_EQ(qta, QStringLiteral("4"));
    EXPECT_EQ(pezzi, QStringLiteral("6"));
    pezzi = QStringLiteral("6");
    RegolaColli(25, qta, pezzi);
    EXPECT_EQ(qta, QStringLiteral("25"));
    EXPECT_EQ(pezzi, QStringLiteral("1"));
    pezzi = QStringLiteral("0");
    RegolaColli(7, qta, pezzi);
    EXPECT_EQ(qta, QStringLiteral("7"));
    EXPECT_EQ(pezzi, QStringLiteral("1"));

    EXPECT_EQ(FormaPuntoDecimale(QStringLiteral("12,5")), QStringLiteral("12.5"));
    EXPECT_EQ(FormaPuntoDecimale(QStringLiteral(" 12 ")), QStringLiteral("12"));
    EXPECT_EQ(FormaPuntoDecimale(QStringLiteral("0,75")), QStringLiteral("0.75"));
}

TEST(Righe, SeparatorRuleIsCorrected)
{
    // An empty rule stays empty and an unreadable one becomes D01.01. Otherwise the parts are
    // corrected one by one: 75 is brought down to 60, zeros are raised to 01, and a blank between
    // the numbers becomes a dot.
    const std::pair<QString, QString> casi[] = {
        {QStringLiteral("C01*01"), QStringLiteral("C01*01")}, {QStringLiteral("X"), QStringLiteral("D01.01")},
        {QStringLiteral("D02.75"), QStringLiteral("D02.60")}, {QStringLiteral("C00 00"), QStringLiteral("C01.01")},
        {QString(), QString()},
    };
    for (const auto& [regola, attesa] : casi)
        EXPECT_EQ(CorreggiRigheStacco(regola), attesa) << regola.toStdString();
}

TEST(Righe, DocumentKindFromTheCausal)
{
    struct Caso {
        int id;
        const char* caratteri;  // offsets 38, 42, 93
        int16_t tipo, posizione;
    };
    // Field 202 gives kind 6 whatever the character at offset 38, which on 192 and 214 tells an
    // invoice from a delivery note. On 192 a 3 at offset 42 wins over a 1 at offset 93: "131" is
    // kind 3, not 2.
    const Caso casi[] = {
        {192, "0  ", 1, 2}, {192, "1  ", 0, 1}, {202, "0  ", 6, 4}, {202, "1  ", 6, 4},
        {214, "0  ", 5, 2}, {214, "1  ", 4, 1}, {192, "1 1", 2, 2}, {192, "131", 3, 1},
        {192, "9  ", 9, 9},  // another character leaves both as they were
    };
    for (const Caso& c : casi) {
        // Both start at 9, a value none of the recognised cases gives, so the last case can show
        // that nothing was assigned.
        int16_t tipo = 9, posizione = 9;
        ClassificaDocumento(c.id, QChar::fromLatin1(c.caratteri[0]), QChar::fromLatin1(c.caratteri[1]),
                            QChar::fromLatin1(c.caratteri[2]), tipo, posizione);
        EXPECT_EQ(tipo, c.tipo) << c.id << c.caratteri;
        EXPECT_EQ(posizione, c.posizione) << c.id << c.caratteri;
    }
}

}  // namespace
}  // namespace cellarix::velmadoc
