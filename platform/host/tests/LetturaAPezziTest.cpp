#include "platform/host/LetturaAPezzi.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <fstream>
#include <string>

namespace cellarix::host::detail {
namespace {

// A store in WAL mode read in pieces by one connection while another (or the reader itself) changes
// it and copies the log back into the file, as a checkpoint does: the pieces read before are
// never handed out for what changed under them.
class LetturaAPezziTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const QByteArray file = QFile::encodeName(dir_.filePath(QStringLiteral("s.db")));
        ASSERT_EQ(sqlite3_open(file.constData(), &scrittore_), SQLITE_OK);
        esegui(scrittore_, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT);"
                           "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 1500)"
                           " INSERT INTO t SELECT k, printf('%0400d', k) FROM n;"
                           "PRAGMA wal_checkpoint(TRUNCATE);");
        ASSERT_EQ(sqlite3_open_v2(file.constData(), &lettore_, SQLITE_OPEN_READWRITE, NomeLetturaAPezzi()), SQLITE_OK);
        // Pages copied, and so few kept by SQLite that a scan reads each page from the file again.
        esegui(lettore_, "PRAGMA mmap_size=0; PRAGMA cache_size=10;");
        LetturaAPezzi(lettore_, true);
    }
    void TearDown() override
    {
        sqlite3_close(lettore_);
        sqlite3_close(scrittore_);
    }

    static void esegui(sqlite3* db, const char* sql)
    {
        char* errore = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &errore), SQLITE_OK) << (errore ? errore : "");
        sqlite3_free(errore);
    }
    // Every value's sum of lengths and the value of k, each read in a statement of its own.
    std::string leggi(int k)
    {
        esegui(lettore_, "SELECT sum(length(v)) FROM t");
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(lettore_, "SELECT v FROM t WHERE k = ?", -1, &s, nullptr), SQLITE_OK);
        sqlite3_bind_int(s, 1, k);
        std::string v = sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
        sqlite3_finalize(s);
        return v;
    }

    QTemporaryDir dir_;
    sqlite3* scrittore_ = nullptr;
    sqlite3* lettore_ = nullptr;
};

TEST_F(LetturaAPezziTest, WhatAnotherConnectionOrTheReaderCopiedBackIsReadAsItIsNow)
{
    struct Caso {
        const char* nome;
        bool dalLettore;         // the reader changes and copies back itself
        const char* copiaDopo;   // the checkpoint after the reader read the pieces again; none if null
    };
    int k = 100;
    for (const Caso& caso : {Caso{"only in the log", false, nullptr}, Caso{"copied back, log kept", false, "PASSIVE"},
                             Caso{"copied back, log restarted", false, "TRUNCATE"},
                             Caso{"the reader's own", true, "TRUNCATE"}}) {
        SCOPED_TRACE(caso.nome);
        k += 300;
        ASSERT_EQ(leggi(k), QByteArray::number(k).rightJustified(400, '0').toStdString());
        sqlite3* chi = caso.dalLettore ? lettore_ : scrittore_;
        esegui(chi, ("UPDATE t SET v = 'cambiato' WHERE k = " + std::to_string(k)).c_str());
        // The page is in the log; the pieces around it, read now, hold it as the file had it.
        EXPECT_EQ(leggi(k), "cambiato");
        if (caso.copiaDopo)
            esegui(chi, (std::string("PRAGMA wal_checkpoint(") + caso.copiaDopo + ")").c_str());
        EXPECT_EQ(leggi(k), "cambiato");
        EXPECT_EQ(leggi(k - 1), QByteArray::number(k - 1).rightJustified(400, '0').toStdString());
    }
}

// What this process has read from files so far: bytes and reads of the system (/proc/self/io).
struct Letto {
    long long byte = 0, letture = 0;
};
Letto LettoFinora()
{
    Letto l;
    std::ifstream io("/proc/self/io");
    std::string nome;
    long long valore = 0;
    while (io >> nome >> valore) {
        if (nome == "rchar:")
            l.byte = valore;
        else if (nome == "syscr:")
            l.letture = valore;
    }
    return l;
}

// A scan through the file is read a piece at a time; look-ups by key, whose pages lie anywhere,
// read their pages alone: a piece each would copy sixteen times what they need.
TEST(LetturaAPezzi, AScanReadsPiecesAndLookUpsReadPages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("s.db")));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, NomeLetturaAPezzi()),
              SQLITE_OK);
    const auto esegui = [db](const char* sql) { EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK); };
    // 40,000 rows of 400 bytes: some 16 MB of 4 KB pages, far more than the pieces kept.
    esegui("PRAGMA page_size=4096; PRAGMA journal_mode=WAL; CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT);"
           "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 40000)"
           " INSERT INTO t SELECT k, printf('%0400d', k) FROM n; PRAGMA wal_checkpoint(TRUNCATE);"
           "PRAGMA mmap_size=0; PRAGMA cache_size=10;");
    LetturaAPezzi(db, true);

    Letto prima = LettoFinora();
    esegui("SELECT sum(length(v)) FROM t");
    Letto dopo = LettoFinora();
    EXPECT_LT(dopo.letture - prima.letture, 1000) << "a scan of some 4,000 pages";

    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT v FROM t WHERE k = ?", -1, &s, nullptr), SQLITE_OK);
    prima = LettoFinora();
    for (int i = 0; i < 200; ++i) {
        // Keys spread over the table, never near the last one.
        sqlite3_bind_int(s, 1, 1 + (i * 7919) % 40000);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        sqlite3_reset(s);
    }
    dopo = LettoFinora();
    sqlite3_finalize(s);
    EXPECT_LT(dopo.byte - prima.byte, 200LL * 32 * 1024) << "200 look-ups of a few pages each";
    sqlite3_close(db);
}

}  // namespace
}  // namespace cellarix::host::detail
