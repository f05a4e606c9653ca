#include "platform/host/ArchivioSqliteTenute.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QHash>
#include <QList>

namespace cellarix::host::detail {
namespace {

struct Riscrittura {
    QByteArray k1;
    int da;
    QByteArray byte;
};

// The held changes of one file, as they are handed out to be written.
QList<QByteArray> scritte(RiscrittureTenute& t)
{
    QList<QByteArray> r;
    t.scrivi(8, [&](const RiscrittureTenute::Toppa& p) {
        r << p.k1.toByteArray() + '@' + QByteArray::number(p.da) + '=' + p.byte.toByteArray();
        return true;
    });
    return r;
}

// Whatever order the rewrites came in, they are written in key 1's order (as SQLite orders blobs:
// a key before the longer ones it begins), each record once, with every byte changed.
TEST(RiscrittureTenuteTest, WrittenInKeyOrderEachRecordOnce)
{
    const QByteArray base(8, '.');
    struct Caso {
        const char* nome;
        QList<Riscrittura> riscritture;
        QList<QByteArray> attese;
    };
    const QList<Caso> casi = {
        {"ascending", {{"a", 1, "x"}, {"b", 2, "y"}, {"c", 3, "z"}}, {"a@1=x", "b@2=y", "c@3=z"}},
        {"descending", {{"c", 3, "z"}, {"b", 2, "y"}, {"a", 1, "x"}}, {"a@1=x", "b@2=y", "c@3=z"}},
        {"a key before the longer one it begins", {{"ab", 1, "x"}, {"a", 2, "y"}}, {"a@2=y", "ab@1=x"}},
        {"ascending, one rewritten again in place", {{"a", 1, "x"}, {"b", 2, "y"}, {"a", 1, "w"}, {"c", 3, "z"}},
         {"a@1=w", "b@2=y", "c@3=z"}},
        {"ascending, one rewritten again over more bytes",
         {{"a", 1, "x"}, {"b", 2, "y"}, {"a", 4, "w"}, {"c", 3, "z"}},
         {"a@1=x..w", "b@2=y", "c@3=z"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        RiscrittureTenute t;
        QHash<QByteArray, QByteArray> ora;
        for (const Riscrittura& r : c.riscritture) {
            if (!ora.contains(r.k1))
                ora.insert(r.k1, base);
            QByteArray& i = ora[r.k1];
            i.replace(r.da, r.byte.size(), r.byte);
            ASSERT_TRUE(t.tieni(8, r.k1, i, r.da, r.da + r.byte.size()));
        }
        QByteArray letta = base;
        EXPECT_TRUE(t.applica(8, "a", letta));
        EXPECT_EQ(scritte(t), c.attese);
        EXPECT_TRUE(t.vuote());
        EXPECT_EQ(t.byte(), 0u);
    }
}

}  // namespace
}  // namespace cellarix::host::detail
