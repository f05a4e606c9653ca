// What the office programs read of the demo company, read as they read it: the articles' VAT codes in
// the VAT table and their revenue accounts in the chart of accounts, the document-number counters of
// the series in use, and the customers' empties positions, which the empties statements expect to
// equal the totals of the empties movements.
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/win/Windows.h"
#include "shared/records/Records.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace cellarix::demo {
namespace {

constexpr qintptr H = 0x3e31;
const QString cartellaDati = QStringLiteral(CELLARIX_SOURCE_DIR "/demo/data/");

QList<QByteArray> tutti(int16_t file, int lunghezza)
{
    QList<QByteArray> r;
    QByteArray immagine(lunghezza, ' ');
    for (host::LetturaFirstRec32(H, file, 1, immagine); host::SpGetErcode() == host::ErcodeFatto;
         host::LetturaNextRec32(H, file, immagine, 1))
        r << immagine;
    return r;
}

class DemoUfficio : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        for (const char* nome : {"tabazi", "tabcom", "angart", "movmag", "caucon"}) {
            QFile f(cartellaDati + QLatin1String(nome) + QStringLiteral(".jsonl"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
            QString errore;
            ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << nome << ": " << errore.toStdString();
        }
        ASSERT_EQ(host::VBInit(H), 1);
        for (int16_t f : {host::file::ANGART, host::file::TABAZI, host::file::TABCOM, host::file::MOVMAG,
                          host::file::CAUCON})
            ASSERT_EQ(host::AperturaFile(H, f, 0), 1);
    }
    void TearDown() override { host::VBEnd(H); }

    // A record of a company table by its kind and 10-character code.
    bool trova(int16_t file, int lunghezza, const QByteArray& chiave, QByteArray* letto = nullptr)
    {
        QByteArray r(lunghezza, ' ');
        r.replace(1, chiave.size(), chiave);
        const bool ok = host::LetturaEqRec32(H, file, 1, r) > 0 && host::SpGetErcode() == host::ErcodeFatto;
        if (ok && letto)
            *letto = r;
        return ok;
    }

    testing::TempCompany azienda;
};

TEST_F(DemoUfficio, EveryArticlesVatCodeIsInTheTableAsTheEditorAndTheDocumentsLookItUp)
{
    namespace A = rec::RecAngart;
    int articoli = 0;
    for (const QByteArray& a : tutti(host::file::ANGART, A::type.length)) {
        const QByteArray codice = a.mid(A::CodIvaArt.offset, A::CodIvaArt.width).trimmed();
        if (codice.isEmpty())
            continue;
        // The editor: the number in two digits, cut to two; the documents: the last two digits.
        const QByteArray editor = QByteArray::number(codice.toInt()).rightJustified(2, '0').left(2);
        const QByteArray documenti = (QByteArray("00") + codice).right(2);
        for (const QByteArray& chiave : {editor, documenti}) {
            QByteArray iva;
            EXPECT_TRUE(trova(host::file::TABCOM, rec::RecCodIva::type.length, "CI " + chiave + QByteArray(8, ' '), &iva))
                << a.mid(A::CodArt.offset, A::CodArt.width).constData() << " VAT " << codice.constData();
            EXPECT_FALSE(iva.mid(14, 15).trimmed().isEmpty()) << codice.constData();
        }
        ++articoli;
    }
    EXPECT_GT(articoli, 150);
}

TEST_F(DemoUfficio, EveryArticlesRevenueAccountIsNamedInTheChartOfAccountsAsTheEditorReadsIt)
{
    namespace A = rec::RecAngart;
    QMap<QByteArray, QByteArray> nomi;
    for (const QByteArray& a : tutti(host::file::ANGART, A::type.length)) {
        const QByteArray conto = a.mid(A::ContropRicavi.offset, A::ContropRicavi.width).trimmed();
        if (conto.isEmpty())
            continue;
        // Kind "P", then group, account and sub-account: the seven digits cut 2, 2 and 3.
        QByteArray r(rec::RecCaucon::type.length, ' ');
        r.replace(1, 8, "P" + conto.leftJustified(7, ' '));
        ASSERT_GE(host::LetturaEqRec32(H, host::file::CAUCON, 1, r), 0);
        ASSERT_EQ(host::SpGetErcode(), host::ErcodeFatto) << a.mid(A::CodArt.offset, A::CodArt.width).constData();
        nomi[conto] = r.mid(rec::RecCaucon::DescrConto.offset, rec::RecCaucon::DescrConto.width).trimmed();
    }
    const QMap<QByteArray, QByteArray> attesi{{"5101001", "Ricavi vendita vino"},
                                              {"5101002", "Ricavi vendita spumante"},
                                              {"5101003", "Ricavi vendita olio"},
                                              {"5101004", "Ricavi vendita altri"},
                                              {"5101005", "Ricavi cauzioni vuoti"}};
    EXPECT_EQ(nomi, attesi);
}

TEST_F(DemoUfficio, TheSeriesInUseHaveTheirCountersAtTheLastNumberUsed)
{
    // The cellar operations' letters, and the series of the empties returns.
    QStringList serie{QStringLiteral("R")};
    QFile parametri(cartellaDati + QStringLiteral("VE___PRW.TXT"));
    ASSERT_TRUE(parametri.open(QIODevice::ReadOnly));
    for (const QByteArray& riga : parametri.readAll().split('\n'))
        if (riga.startsWith("Par_Alfa_NumDoc="))
            serie << QString::fromLatin1(riga.mid(16).trimmed());
    ASSERT_EQ(serie.size(), 7);

    namespace M = rec::RecMovmag;
    QMap<QString, int> usato;
    for (const QByteArray& m : tutti(host::file::MOVMAG, M::type.length))
        if (m.mid(M::CodDep.offset, 3) == "000") {
            const QString lettera = QString::fromLatin1(m.mid(M::TipoDocOrig.offset, 1));
            usato[lettera] = std::max(usato.value(lettera), m.mid(M::NumDoc.offset, 6).trimmed().toInt());
        }
    for (const QString& lettera : serie) {
        QByteArray contatore;
        ASSERT_TRUE(trova(host::file::TABAZI, rec::RecContatore::type.length,
                          "PN 0 00000" + lettera.toLatin1() + "  ", &contatore))
            << lettera.toStdString();
        EXPECT_EQ(rec::Record(rec::RecContatore::type, contatore).get(rec::RecContatore::ValoreContatore),
                  usato.value(lettera))
            << lettera.toStdString();
    }
}

// The cellar operations post their movements with the series letter beside the number, written
// without leading zeros: the history's documents of those series are numbered the same way, so the
// registers print "71/I" before the next operation's "79/I".
TEST_F(DemoUfficio, TheCellarOperationsHistoryIsNumberedAsTheCellarProgramNumbersIt)
{
    QSet<QByteArray> serie;
    QFile parametri(cartellaDati + QStringLiteral("VE___PRW.TXT"));
    ASSERT_TRUE(parametri.open(QIODevice::ReadOnly));
    for (const QByteArray& riga : parametri.readAll().split('\n'))
        if (riga.startsWith("Par_Alfa_NumDoc="))
            serie << riga.mid(16).trimmed();

    namespace M = rec::RecMovmag;
    int movimenti = 0;
    QStringList altrimenti;  // number/letter of each movement numbered otherwise
    for (const QByteArray& m : tutti(host::file::MOVMAG, M::type.length)) {
        const QByteArray lettera = m.mid(M::TipoDocOrig.offset, 1);
        if (m.mid(M::CodDep.offset, 3) != "000" || !serie.contains(lettera))
            continue;
        const QByteArray numero = m.mid(M::NumDoc.offset, M::NumDoc.width);
        const QByteArray atteso = QByteArray::number(numero.trimmed().toInt()).leftJustified(M::NumDoc.width);
        if (m.mid(M::TipoDocMov.offset, 1) != lettera || numero != atteso)
            altrimenti << QString::fromLatin1(numero + '/' + m.mid(M::TipoDocMov.offset, 1));
        ++movimenti;
    }
    EXPECT_GT(movimenti, 100);
    EXPECT_TRUE(altrimenti.isEmpty()) << altrimenti.size() << " movements, as " << altrimenti.first().toStdString();
}

TEST_F(DemoUfficio, EmptiesPositionsAreTheTotalsOfTheEmptiesMovements)
{
    namespace M = rec::RecMovmag;
    namespace CM = rec::RecCaum;
    // Taken less returned per customer and empty on deposit 000, by the statements' rule: a causal
    // whose empties kind is 2 delivers (a negative quantity returns), any other kind but 0 returns.
    QMap<QString, int> tenuti, resi;
    for (const QByteArray& m : tutti(host::file::MOVMAG, M::type.length)) {
        const rec::Record mov(M::type, m);
        if (!mov.get(M::CodArt).startsWith(QLatin1String("VUO")) || mov.get(M::IndClFo) != u"1" ||
            mov.get(M::CodDep) != u"000")
            continue;
        QByteArray causale;
        ASSERT_TRUE(trova(host::file::TABCOM, CM::type.length, "CM " + m.mid(M::CodCausale.offset, 3) + "       ",
                          &causale));
        const int tipo = causale.mid(CM::SegnoCausale.offset, 1).toInt();
        if (tipo == 0)
            continue;
        int q = int(std::lround(mov.get(M::QtaMov))) * (mov.get(M::StornoMov) == u"1" ? -1 : 1);
        const QString chiave = QStringLiteral("%1|%2").arg(mov.get(M::CodClFo), 6, 10, QLatin1Char('0'))
                                   .arg(mov.get(M::CodArt).trimmed());
        if (tipo == 2 && mov.get(M::QtaMov) > 0) {
            tenuti[chiave] += q;
        } else {
            q = tipo == 2 ? std::abs(q) : q;
            tenuti[chiave] -= q;
            resi[chiave] += q;
        }
        // The movement's second line: the balance before, taken, returned, the balance after.
        const QStringList colonne = mov.get(M::DescrMov2).split(u' ', Qt::SkipEmptyParts);
        ASSERT_EQ(colonne.size(), 4) << mov.get(M::DescrMov2).toStdString();
        EXPECT_EQ(colonne[3].toInt(), tenuti[chiave]) << chiave.toStdString();
        EXPECT_GT(mov.get(M::ValoreMov), 0) << chiave.toStdString();
    }
    ASSERT_GT(tenuti.size(), 10);

    QFile sql(cartellaDati + QStringLiteral("vuoti.sql"));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    static const QRegularExpression riga(
        QStringLiteral(R"(^INSERT INTO posvuotivuo .* VALUES \('(\d+)','(\w+)',(-?\d+),(-?\d+),(-?\d+)\)$)"));
    QMap<QString, int> posizioni;
    for (const QString& s : QString::fromUtf8(sql.readAll()).split(u'\n')) {
        const auto m = riga.match(s);
        if (!m.hasMatch())
            continue;
        const QString chiave = m.captured(1) + u'|' + m.captured(2);
        // The position statement's new balance: held less returned on record.
        posizioni[chiave] = m.captured(3).toInt() - m.captured(4).toInt();
        EXPECT_EQ(m.captured(5).toInt(), resi.value(chiave)) << chiave.toStdString();
    }
    EXPECT_EQ(posizioni, tenuti);
}

}  // namespace
}  // namespace cellarix::demo
