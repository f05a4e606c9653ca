#include "platform/host/LetturaAPezzi.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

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

}  // namespace
}  // namespace cellarix::host::detail
