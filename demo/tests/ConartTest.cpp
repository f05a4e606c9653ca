// The demo company's article progressives recomputed from its movements with the movement library's
// own rule: what a posting would have left in CONART is what the demo ships.
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/movimenti/Movimenti.h"
#include "shared/records/Records.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QMap>
#include <QtEndian>

#include <cmath>

namespace cellarix::demo {
namespace {

namespace C = rec::RecConart;
namespace M = rec::RecMovmag;
namespace CM = rec::RecCaum;

constexpr qintptr H = 0x3e30;

// Walks the whole archive along key 1. One buffer serves every read, and the list keeps each image
// as it stood when appended. The status is tested after each read, so the first one that does not
// end in ErcodeFatto closes the list; if that is the very first read, the list is empty.
QList<QByteArray> tutti(int16_t file, int lunghezza)
{
    QList<QByteArray> r;
    QByteArray immagine(lunghezza, ' ');
    for (host::LetturaFirstRec32(H, file, 1, immagine); host::SpGetErcode() == host::ErcodeFatto;
         host::LetturaNextRec32(H, file, immagine, 1))
        r << immagine;
    return r;
}

TEST(DemoCompany, ConartFollowsFromTheMovementsByTheLibrarysRule)
{
    testing::TempCompany azienda;
    ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
    for (const char* nome : {"tabcom", "movmag", "conart"}) {
        QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/demo/data/%1.jsonl").arg(QLatin1String(nome)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
        QString errore;
        ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << nome << ": " << errore.toStdString();
    }
    ASSERT_EQ(host::VBInit(H), 1);
    for (int16_t f : {host::file::TABCOM, host::file::MOVMAG, host::file::CONART})
        ASSERT_EQ(host::AperturaFile(H, f, 0), 1);

    // The table archive is filtered on the "CM " prefix, and the code is kept as raw bytes,
    // padding included, so that it matches the bytes cut from a movement below.
    QHash<QByteArray, QByteArray> causali;
    for (const QByteArray& t : tutti(host::file::TABCOM, CM::type.length))
        if (t.mid(CM::CodTabella.offset, 3) == "CM ")
            causali.insert(t.mid(CM::CodCaum.offset, CM::CodCaum.width), t);

    // Deposit and article (the first 17 bytes of both keys) -> CONART offset -> amount.
    QHash<QByteArray, QMap<int, double>> attesi;
    QMap<int, double> posizioni;  // every progressive the rule can touch, at 0
    for (const QByteArray& m : tutti(host::file::MOVMAG, M::type.length)) {
        const rec::Record mov(M::type, m);
        // A document's description row is no article: it has no progressives.
        if (mov.get(M::CodArt).trimmed() == u"-D")
            continue;
        const QByteArray causale = m.mid(M::CodCausale.offset, M::CodCausale.width);
        ASSERT_TRUE(causali.contains(causale)) << causale.constData();
        const auto variazioni = host::VariazioniProgressivi(causali[causale], mov.get(M::StornoMov) == u"1",
                                                            mov.get(M::QtaMov), mov.get(M::ValoreMov));
        const QByteArray chiave = m.mid(M::CodDep.offset, 3) + m.mid(M::CodArt.offset, M::CodArt.width);
        // The entry is made even when the rule yields no variation, so the article still counts in
        // the final comparison of sizes.
        QMap<int, double>& a = attesi[chiave];
        for (const auto& [offset, importo] : variazioni) {
            // A missing offset starts at 0: variations of 12 and -5 on the same one leave 7.
            a[offset] += importo;
            posizioni[offset] = 0;
        }
    }
    // Keeps the test from passing on an archive that loaded few or no movements.
    ASSERT_GT(attesi.size(), 100);

    int confrontati = 0;
    for (const QByteArray& c : tutti(host::file::CONART, C::type.length)) {
        const QByteArray chiave = c.mid(C::CodDep.offset, 3 + C::CodArt.width);
        ASSERT_TRUE(attesi.contains(chiave)) << "CONART without movements: " << chiave.constData();
        const QMap<int, double>& a = attesi.value(chiave);
        // Goes over the offsets touched by any article, not just this one's: a progressive its own
        // movements never reach must be stored as 0.
        for (auto it = posizioni.cbegin(); it != posizioni.cend(); ++it) {
            const double archiviato = qFromLittleEndian<double>(c.constData() + it.key());
            const double calcolato = a.value(it.key());
            // The tolerance absorbs the rounding of summed doubles: 7.0004 against 7 passes, 7.01
            // fails.
            EXPECT_LT(std::abs(archiviato - calcolato), 1e-3)
                << chiave.constData() << " at offset " << it.key() << ": " << archiviato << " stored, "
                << calcolato << " from the movements";
        }
        ++confrontati;
    }
    // The loop proved that each stored record has movements; equal counts add the converse, that
    // no article with movements lacks its record.
    EXPECT_EQ(confrontati, attesi.size());
    host::VBEnd(H);
}

}  // namespace
}  // namespace cellarix::demo
