// The empties database as the article editor creates it: its three tables with their keys and
// zero-length rules, and what the start-up check makes of the files it may find at the path.
#include "vuoti/DbVuoti.h"
#include "platform/ui/UiRecorder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

namespace cellarix::servizivuoti {
namespace {

// Turns a thrown DbError into its number, and no error into 0, so that a refusal can be compared
// with the expected code. Other exceptions are not caught and fail the test.
int errore(const std::function<void()>& f)
{
    try {
        f();
    } catch (const db::DbError& e) {
        return e.number();
    }
    return 0;
}

// Each test gets a fresh fixture and with it a new temporary folder, so no database is left over
// from another test.
class DbVuotiTest : public ::testing::Test {
protected:
    QString percorso() const { return dir.filePath(QStringLiteral("VE001VUO.MDB")); }
    QTemporaryDir dir;
};

// Only the refusals go through errore; the writes expected to succeed are called plainly, and a
// DbError from one of them would end the test as failed.
TEST_F(DbVuotiTest, CreatedWithItsTablesKeysAndZeroLengthRules)
{
    CreaDbVuoti(percorso());
    EXPECT_EQ(EsaminaDbVuoti(percorso()).stato, StatoDb::Buono);
    auto db = db::Database::open(percorso());

    auto tab = db->openTable(QStringLiteral("tabvuoti"));
    EXPECT_EQ(tab->fieldNames(), (QStringList{"codart", "descrizione", "prezzo a cauzione", "prezzo di vendita"}));
    tab->setIndex(QStringLiteral("ind_vuoti"));
    tab->addNew();
    // Stored with trailing blanks up to 13 characters. The bare "VUO001" below must still collide
    // with it, so the blanks do not count in the key.
    tab->setValue(QStringLiteral("codart"), QStringLiteral("VUO001       "));
    tab->setValue(QStringLiteral("descrizione"), QString(""));
    tab->update();
    tab->addNew();
    tab->setValue(QStringLiteral("codart"), QStringLiteral("VUO001"));
    EXPECT_EQ(errore([&] { tab->update(); }), db::err::DuplicateKey);
    // Drops the refused row before the next addNew starts another one.
    tab->cancelUpdate();
    tab->addNew();
    tab->setValue(QStringLiteral("codart"), QString(""));
    // The code is refused with the zero-length error, although descrizione took the same value
    // above.
    EXPECT_EQ(errore([&] { tab->update(); }), db::err::ZeroLength);
    tab->cancelUpdate();

    auto cli = db->openTable(QStringLiteral("posvuoticli"));
    EXPECT_EQ(cli->fieldNames(),
              (QStringList{"codcli", "rifbollereso1", "rifbollereso2", "data ultimo reso", "data scarico progresi",
                           "addebito cauzioni", "Codice Contratto", "Gestione Premi", "Stampa Premi", "Importo Premi"}));
    cli->setIndex(QStringLiteral("ind_posvuo_clienti"));
    cli->addNew();
    cli->setValue(QStringLiteral("codcli"), QStringLiteral("000012"));
    // The two dates and the premium amount are left unset, so the update also shows that these
    // columns are not required.
    for (const char* campo : {"rifbollereso1", "rifbollereso2", "addebito cauzioni", "Codice Contratto",
                              "Gestione Premi", "Stampa Premi"})
        cli->setValue(QString::fromLatin1(campo), QString(""));
    cli->update();

    // Two rows may share the customer or the empty, never both.
    auto vuo = db->openTable(QStringLiteral("posvuotivuo"));
    // The seek at the end goes through this index, so it must be chosen before that.
    vuo->setIndex(QStringLiteral("ind_posvuo_vuoti"));
    // Adds one customer and empty pair with a fixed quantity; only the two key columns vary.
    const auto riga = [&](const char* cliente, const char* vuoto) {
        vuo->addNew();
        vuo->setValue(QStringLiteral("codcli"), QString::fromLatin1(cliente));
        vuo->setValue(QStringLiteral("codvuoto"), QString::fromLatin1(vuoto));
        vuo->setValue(QStringLiteral("vuoti in carico"), 30);
        vuo->update();
    };
    riga("000012", "VUO001");
    riga("000012", "VUO002");
    riga("000013", "VUO001");
    EXPECT_EQ(errore([&] { riga("000012", "VUO001"); }), db::err::DuplicateKey);
    // The key parts follow the order customer, empty. The second row added is looked for, to show
    // that it is found by the pair and that the refused duplicate did no harm to it.
    vuo->seek({QStringLiteral("000012"), QStringLiteral("VUO002")});
    EXPECT_FALSE(vuo->noMatch());
}

TEST_F(DbVuotiTest, CreationNeverLeavesAPartialFile)
{
    // A folder that does not exist: the creation fails and nothing appears.
    const QString altrove = dir.filePath(QStringLiteral("manca/VE001VUO.MDB"));
    EXPECT_EQ(errore([&] { CreaDbVuoti(altrove); }), db::err::InvalidPath);
    EXPECT_EQ(EsaminaDbVuoti(altrove).stato, StatoDb::Mancante);
    // Hidden files are listed too, so a working file left behind under a dot name would also be
    // noticed.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // An existing database is never created over.
    CreaDbVuoti(percorso());
    EXPECT_EQ(errore([&] { CreaDbVuoti(percorso()); }), db::err::DatabaseExists);
}

TEST_F(DbVuotiTest, FilesThatAreNoWholeDatabaseAreNotTakenForOne)
{
    // A failed ASSERT leaves only this lambda, not the test. The QFile closes at the end of the
    // scope, so the bytes are written out before the examination reads them.
    const auto scrivi = [&](const QByteArray& byte) {
        QFile f(percorso());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(byte);
    };
    scrivi(QByteArray());
    // Zero bytes have a state of their own, apart from the 4096 bytes of content below that is no
    // database.
    EXPECT_EQ(EsaminaDbVuoti(percorso()).stato, StatoDb::Vuoto);
    scrivi(QByteArray(4096, 'x'));
    EXPECT_EQ(EsaminaDbVuoti(percorso()).stato, StatoDb::Danneggiato);

    // A database of ours that lacks a table.
    QFile::remove(percorso());
    QList<db::TableDef> parte = SchemaDbVuoti();
    // Takes the last table out of the real schema, so the file opens as a database and fails only
    // on the missing table.
    parte.removeLast();
    db::Database::create(percorso(), parte);
    const EsameDb esame = EsaminaDbVuoti(percorso());
    EXPECT_EQ(esame.stato, StatoDb::Danneggiato);
    // The state alone equals that of the garbage file above; the error number tells the two apart.
    EXPECT_EQ(esame.errore, db::err::TableNotFound);
}

// What stands under the database's name and is no plain file is named at start-up as what it is,
// never as a missing database (nor, a pipe, waited on).
TEST_F(DbVuotiTest, ADatabaseThatIsNoPlainFileIsNamedAtStartUp)
{
    // Each case has a name for the trace, the action that puts the object at the path, and the
    // words expected for it in the message.
    const struct {
        const char* caso;
        std::function<bool(const QString&)> pianta;
        const char* cosa;
    } casi[] = {
        {"pipe", [](const QString& f) { return ::mkfifo(QFile::encodeName(f).constData(), 0600) == 0; }, "una pipe"},
        {"folder", [](const QString& f) { return QDir().mkdir(f); }, "una cartella"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        // Clears what the previous round left. Removing a file does not take away a folder, nor
        // rmdir a pipe, so both are tried and their results ignored.
        QFile::remove(percorso());
        QDir().rmdir(percorso());
        ASSERT_TRUE(c.pianta(percorso()));
        // Made anew in each round, so the lines compared below hold only this round's message box.
        ui::UiRecorder registro;
        ui::ScopedUi usa{registro};
        EXPECT_EQ(ApriDbVuotiAllAvvio(percorso()), nullptr);
        EXPECT_EQ(registro.lines(),
                  QStringList{QStringLiteral("BOX\tAttenzione\texclamation\tOK\tImpossibile aprire l'archivio dei vuoti: '") +
                              percorso() + QStringLiteral("' non è un file ordinario: è ") + QString::fromUtf8(c.cosa) +
                              QStringLiteral(" (errore 3051).")});
        // The examination by itself must not answer Mancante either, which would make the path
        // look free for a new database.
        EXPECT_EQ(EsaminaDbVuoti(percorso()).stato, StatoDb::Danneggiato);
    }
}

}  // namespace
}  // namespace cellarix::servizivuoti
