#include "shared/helpers/CorsaNotata.h"

#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

namespace cellarix {
namespace {

QStringList tabelle(db::Database& d)
{
    QStringList nomi;
    for (auto rs = d.openSnapshot(QStringLiteral("SELECT name FROM sqlite_master ORDER BY name")); !rs->eof();
         rs->moveNext())
        nomi << rs->value(QStringLiteral("name")).toString();
    return nomi;
}

// A note of a run whose process still runs is no interrupted run: a start leaves it where it is.
// The run's commit takes it back, and the database holds no trace of it. A note whose process has
// ended is told once, also to a start of another process.
TEST(CorsaNotata, OnlyARunWhoseProcessEndedIsToldAndOnce)
{
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("vuoti.mdb"));
    db::Database::create(percorso, {{QStringLiteral("t"),
                                     {{QStringLiteral("c"), db::FieldType::Text, 10}},
                                     {{QStringLiteral("pk"), {QStringLiteral("c")}}}}});
    auto d = db::Database::open(percorso);
    const QStringList prima = tabelle(*d);

    const QString nome = NotaCorsa(*d, QStringLiteral("in corso"));
    ASSERT_FALSE(nome.isEmpty());
    EXPECT_TRUE(CorseInterrotte(*d).isEmpty());
    d->beginTrans();
    RitiraNotaCorsa(*d, nome);
    d->commitTrans();
    EXPECT_EQ(tabelle(*d), prima);

    const pid_t figlio = ::fork();
    ASSERT_GE(figlio, 0);
    if (figlio == 0) {
        auto altro = db::Database::open(percorso);
        ::_exit(NotaCorsa(*altro, QStringLiteral("uccisa")).isEmpty() ? 1 : 0);
    }
    int stato = 0;
    ASSERT_EQ(::waitpid(figlio, &stato, 0), figlio);
    ASSERT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0);
    const QList<CorsaInterrotta> corse = CorseInterrotte(*d);
    ASSERT_EQ(corse.size(), 1);
    EXPECT_EQ(corse[0].cosa, QStringLiteral("uccisa"));
    EXPECT_LE(qAbs(corse[0].inizio.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_TRUE(CorseInterrotte(*d).isEmpty());
    EXPECT_EQ(tabelle(*d), prima);
}

// A run that cannot be noted (another workstation writes the database past the wait) does not start:
// the note's failure is the run's, never given up in silence.
TEST(CorsaNotata, ANoteTheBusyDatabaseRefusesStopsTheRun)
{
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("vuoti.mdb"));
    db::Database::create(percorso, {{QStringLiteral("t"),
                                     {{QStringLiteral("c"), db::FieldType::Text, 10}},
                                     {{QStringLiteral("pk"), {QStringLiteral("c")}}}}});
    auto d = db::Database::open(percorso);
    const QStringList prima = tabelle(*d);
    auto altro = db::Database::open(percorso);
    altro->beginTrans();
    altro->execute(QStringLiteral("INSERT INTO t (c) VALUES ('altro')"));
    qputenv("CELLARIX_ATTESA_PROVA", "300");  // the wait, shortened for the test
    EXPECT_THROW(NotaCorsa(*d, QStringLiteral("in attesa")), db::DbError);
    qunsetenv("CELLARIX_ATTESA_PROVA");
    altro->rollback();
    EXPECT_EQ(tabelle(*d), prima);
    EXPECT_TRUE(CorseInterrotte(*d).isEmpty());
}

}  // namespace
}  // namespace cellarix
