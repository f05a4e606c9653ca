// VELMEMPT run as a user runs it, offscreen through the UI script driver on a small company: the
// start-up refusals, a customer's position edited, confirmed and read back from the empties database.
#include "platform/db/Database.h"
#include "platform/db/SegnoRiparazione.h"
#include "platform/host/RecordManager.h"
#include "platform/win/Windows.h"
#include "shared/records/Records.h"
#include "shared/config/Configurazione.h"
#include "testing/AltroUtente.h"
#include "testing/Danni.h"
#include "testing/Programma.h"
#include "testing/SenzaPrivilegi.h"
#include "vuoti/DbVuoti.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>

#include <atomic>
#include <functional>
#include <optional>
#include <chrono>
#include <random>
#include <thread>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmempt {
namespace {

// The store's and the databases' wait, shortened for a test that holds them past it.
const QString kAttesaBreve = QStringLiteral("CELLARIX_ATTESA_PROVA=300");

// What the question of the positions says brings them back, in this program, which gives no dates.
const QString kRicostruzione = QStringLiteral(
    "Dopo la conferma le Posizioni Vuoti perse valgono zero. La \"Ricostruzione Saldo Vuoti\" di \"Stampa/Manutenzione  "
    "Vuoti\" ricostruisce i vuoti in carico dei clienti dalla lettura dei movimenti di magazzino: eseguirla su tutti i "
    "clienti, con Data Iniziale la data del primo movimento dei vuoti della ditta (con le date proposte non legge i "
    "movimenti degli anni precedenti). Nessun menu riporta i vuoti resi e il progressivo resi: vanno inseriti di nuovo "
    "in \"Gestione Vuoti\" per il cliente 000012.");

class Programma : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMEMPT/tests/data/azienda.jsonl"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString errore;
        ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
    }
    void creaDb()
    {
        servizivuoti::CreaDbVuoti(PercorsoDbVuoti());
        auto d = db::Database::open(PercorsoDbVuoti());
        d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('BT','Bottiglia',0.5,0.8)"));
        d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('CASSA','Cassa 12',2,3)"));
        d->execute(QStringLiteral("INSERT INTO posvuoticli ([codcli],[rifbollereso1],[data ultimo reso],"
                                  "[Codice Contratto],[Gestione Premi],[Stampa Premi],[Importo Premi]) "
                                  "VALUES ('000012','nota',datevalue('01/02/2024'),'','N','N',0)"));
        d->execute(QStringLiteral("INSERT INTO posvuotivuo VALUES ('000012','CASSA',40,5,25)"));
        d->close();
    }
    testing::EsitoProgramma esegui(const QStringList& script, const QStringList& ambiente = {})
    {
        const auto e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT"), azienda, script, ambiente);
        EXPECT_FALSE(testing::CorsaMancata(e)) << e.errori.toStdString();
        return e;
    }
    static QString box(const QString& titolo, const QString& icona, const QString& testo,
                       const QString& pulsanti = QStringLiteral("OK"))
    {
        return QStringLiteral("BOX\t") + titolo + u'\t' + icona + u'\t' + pulsanti + u'\t' + testo;
    }
    // One row of posvuotivuo: in charge, returned, running total.
    QList<int> riga(const QString& codcli, const QString& vuoto)
    {
        auto d = db::Database::open(PercorsoDbVuoti());
        auto rs = d->openSnapshot(QStringLiteral("SELECT * FROM posvuotivuo WHERE codcli=? AND codvuoto=?"),
                                  {codcli, vuoto});
        if (rs->eof())
            return {};
        return {rs->value(QStringLiteral("vuoti in carico")).toInt(), rs->value(QStringLiteral("vuoti resi")).toInt(),
                rs->value(QStringLiteral("progressivo resi")).toInt()};
    }

    // CANTINA.INI with the returns' options.
    void opzioni(const QStringList& righe)
    {
        ASSERT_TRUE(azienda.scriviFile(azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI"), righe));
    }
    QList<QJsonObject> dump(int file)
    {
        QString errore;
        const auto r = testing::DumpFile(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), azienda, file, &errore);
        EXPECT_TRUE(errore.isEmpty()) << errore.toStdString();
        return r;
    }
    // The movements as "customer article causal quantity reversal value series number date".
    QStringList movimenti()
    {
        QStringList r;
        for (const QJsonObject& o : dump(8))
            r << QStringLiteral("%1 %2 %3 %4 %5 %6 %7%8 %9")
                     .arg(o.value(u"CodClFo").toInt())
                     .arg(o.value(u"CodArt").toString(), o.value(u"CodCausale").toString())
                     .arg(o.value(u"QtaMov").toDouble())
                     .arg(o.value(u"StornoMov").toString())
                     .arg(o.value(u"ValoreMov").toDouble())
                     .arg(o.value(u"TipoDocMov").toString(), o.value(u"NumDoc").toString(), o.value(u"DataReg").toString());
        r.sort();
        return r;
    }
    // A return of ten crates of customer 12 in mode "R".
    static QStringList Reso10()
    {
        return {QStringLiteral("click resovuoti"), QStringLiteral("set codice_cliente 12"),
                QStringLiteral("key codice_cliente Tab"), QStringLiteral("set ultreso_1 10"),
                QStringLiteral("key ultreso_1 Tab"), QStringLiteral("answer Yes"),
                QStringLiteral("click conferma"), QStringLiteral("close")};
    }
    // Returns posted as movements numbered in series V, the first of them done: the counter holds 1.
    void primoResoNumerato()
    {
        creaDb();
        opzioni({QStringLiteral("CONT_RESI_DA_GEST_VUO=SI"), QStringLiteral("SERIE_NUMERAZIONERESI=V")});
        ASSERT_EQ(esegui(Reso10()).stato, 0);
        ASSERT_EQ(contatore(), 1);
    }
    // The returns' counter of series V: -1 when there is none.
    int contatore()
    {
        for (const QJsonObject& o : dump(14))
            if (o.value(u"type").toString() == QLatin1String("RecContatore"))
                return o.value(u"ValoreContatore").toInt();
        return -1;
    }

    testing::TempCompany azienda;
};

TEST_F(Programma, StartUpRefusals)
{
    // No empties database: the program ends after saying so.
    auto e = esegui({});
    EXPECT_EQ(e.stato, 1);
    ASSERT_FALSE(e.log.isEmpty());
    EXPECT_EQ(e.log.last(), box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                                QStringLiteral("Tabella Vuoti Inesistente (Errore 3024), Impossibile eseguire il Programma")))
        << e.log.join(u'\n').toStdString();

    // An empty table of empties.
    servizivuoti::CreaDbVuoti(PercorsoDbVuoti());
    e = esegui({});
    EXPECT_EQ(e.stato, 1);
    ASSERT_FALSE(e.log.isEmpty());
    EXPECT_EQ(e.log.last(), box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                                QStringLiteral("Lista Vuoti Vuota, Impossibile eseguire il Programma")));

    // The empties management switched off in the document parameters of another company.
    testing::TempCompany spenta;
    QString errore;
    ASSERT_TRUE(spenta.carica(R"({"type": "RecParDocumenti", "CodTabella": "PVN", "CodiceTab": "", "GestioneVuoti": "0"})",
                              &errore))
        << errore.toStdString();
    e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT"), spenta, {}, {}, QStringLiteral("spenta"));
    EXPECT_EQ(e.stato, 1);
    ASSERT_FALSE(e.log.isEmpty());
    EXPECT_EQ(e.log.last(), box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                                QStringLiteral("La Gestione Vuoti non è attiva, Impossibile eseguire il Programma")));
}

// An options file that is there and is no plain file is named, and the program stops before any
// return could be posted on the default causals.
TEST_F(Programma, AnOptionsFileThatIsNoPlainFileStopsTheStart)
{
    creaDb();
    const QString opzioni = azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI");
    ASSERT_EQ(::mkfifo(QFile::encodeName(opzioni).constData(), 0600), 0);
    const auto e = esegui({QStringLiteral("close")});
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    EXPECT_EQ(e.log, QStringList{box(QStringLiteral("Caricamento Situazione Vuoti e Reso Vuoti "),
                                     QStringLiteral("information"),
                                     QStringLiteral("Il file ") + opzioni +
                                         QStringLiteral(" non può essere letto: non è un file ordinario: è una pipe. "
                                                        "Impossibile proseguire."))});
}

// The empties database held by another program: the start says so, and what the user can do.
TEST_F(Programma, ADatabaseHeldByAnotherProgramIsToldAsSuch)
{
    creaDb();
    sqlite3* altro = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(win::resolvePath(PercorsoDbVuoti())).constData(), &altro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(altro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto e = esegui({QStringLiteral("close")}, {kAttesaBreve});
    sqlite3_exec(altro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(altro);
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    // Waited for with the hourglass and, before the program's first window, one of the wait's own; then told.
    EXPECT_EQ(e.log, (QStringList{QStringLiteral("WAIT\thourglass\tIn attesa dei dati in uso da un altro programma ..."),
                                  box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                                      QStringLiteral("Impossibile aprire l'archivio dei vuoti: il file ") +
                                          win::displayPath(PercorsoDbVuoti()) +
                                          QStringLiteral(" è in uso da un altro programma: riprovare quando ha "
                                                         "terminato (errore 3218)."))}));
}

// The positions' table unreadable: the start that repairs, and every start after it, asks about the
// records lost, naming the file, the table and the kept damaged copy. No ends the program before any
// balance is posted from zero; Yes lets the work go on from what the repair kept, and ends the asking.
TEST_F(Programma, ARepairThatLostPositionsIsAskedAboutAtEveryStartUntilConfirmed)
{
    creaDb();
    const QString file = win::resolvePath(PercorsoDbVuoti());
    ASSERT_TRUE(testing::AzzeraRadice(file, QStringLiteral("posvuotivuo")));
    auto e = esegui({QStringLiteral("startanswer No"), QStringLiteral("close")});
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    const QStringList copie = testing::CopieAccanto(file);
    ASSERT_EQ(copie.size(), 1) << copie.join(u' ').toStdString();
    ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log[0], box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                            QStringLiteral("Tabella Posizioni Vuoti Danneggiata (Errore 3049) nell'archivio ") +
                                win::displayPath(file) + QStringLiteral(". Segue la riparazione del Data Base")));
    // The tables by the names of the box before the repair; what Yes leaves and what rebuilds it; the
    // kept file told for the damaged one it is.
    const auto domanda = [&](const QString& testo) {
        const QString inizio = box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                                   QStringLiteral("L'archivio ") + win::displayPath(file) + QStringLiteral(" è stato riparato il "),
                                   QStringLiteral("YesNo"));
        return testo.startsWith(inizio) &&
               QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} alle \\d\\d:\\d\\d, ma"))
                   .match(testo.mid(inizio.size()))
                   .hasMatch() &&
               testo.endsWith(
                   QStringLiteral(", ma non è stato possibile recuperare tutti i record.\\nRecord persi: tabella Posizioni "
                                  "Vuoti: tutti i record (1).\\nIl file danneggiato è stato conservato come ") +
                   QFileInfo(file).absolutePath() + u'/' + copie[0] +
                   QStringLiteral(". Non è una copia da rimettere al posto dell'archivio: è il file com'era prima della "
                                  "riparazione, con il danno.\\n\\nFinché non si sceglie, nessun programma registra nelle "
                                  "tabelle elencate: i record persi sarebbero presi per record a zero. Si può rimettere al "
                                  "suo posto una copia di sicurezza dell'archivio, oppure confermare qui che le tabelle "
                                  "elencate ripartono da quello che la riparazione ha recuperato.\\n") +
                   kRicostruzione +
                   QStringLiteral("\\nConfermi che ripartono da quello che è stato recuperato?\\n(No: il programma "
                                  "termina senza registrare nulla)"));
    };
    EXPECT_TRUE(domanda(e.log[1])) << e.log[1].toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), QList<int>{});

    // The next start opens the repaired file, whole: it is asked again.
    e = esegui({QStringLiteral("startanswer No"), QStringLiteral("close")});
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(domanda(e.log[0])) << e.log[0].toStdString();

    // Confirmed: the positions start from what was kept, and no start asks again.
    e = esegui({QStringLiteral("startanswer Yes"), QStringLiteral("close")});
    EXPECT_EQ(e.stato, 0) << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(domanda(e.log[0])) << e.log[0].toStdString();
    e = esegui({QStringLiteral("click caricamento"), QStringLiteral("set codice_cliente 15"),
                QStringLiteral("key codice_cliente Tab"), QStringLiteral("set reso_1 3"), QStringLiteral("key reso_1 Tab"),
                QStringLiteral("click conferma"), QStringLiteral("close")});
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_TRUE(e.log.isEmpty()) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(riga(QStringLiteral("000015"), QStringLiteral("CASSA")), (QList<int>{0, 3, 0}));
}

// A file marked and answered No, then repaired again with nothing lost (an index's page spoilt): it is
// still the file that lost the positions, and the start asks again before any return is posted.
TEST_F(Programma, AMarkedFileRepairedAgainWithoutLossesIsStillAskedAbout)
{
    creaDb();
    const QString file = win::resolvePath(PercorsoDbVuoti());
    ASSERT_TRUE(testing::AzzeraRadice(file, QStringLiteral("posvuotivuo")));
    ASSERT_EQ(esegui({QStringLiteral("startanswer No"), QStringLiteral("close")}).stato, 1);
    ASSERT_TRUE(testing::AzzeraRadice(file, QStringLiteral("posvuoticli:ind_posvuo_clienti")));
    QStringList script{QStringLiteral("startanswer No")};
    script << Reso10();
    const auto e = esegui(script);
    EXPECT_EQ(e.stato, 1) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log[0], box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                            QStringLiteral("Tabella Clienti Vuoti Danneggiata (Errore 3049) nell'archivio ") +
                                win::displayPath(file) + QStringLiteral(". Segue la riparazione del Data Base")));
    EXPECT_TRUE(e.log[1].contains(QStringLiteral("Record persi: tabella Posizioni Vuoti: tutti i record (1).")))
        << e.log[1].toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), QList<int>{});
    EXPECT_TRUE(movimenti().isEmpty()) << movimenti().join(u'\n').toStdString();
}

// A marked file whose mark cannot be read (gone, a link, emptied, garbled, cut, a folder) or names another
// file: the start asks about every table, names the damaged copy beside it and says that the record of the
// repair could not be read; No posts nothing. Yes clears the file's identity: the work goes on, and no
// start asks again.
TEST_F(Programma, AMarkThatCannotBeReadIsAskedAboutWithEveryTable)
{
    const QString file = win::resolvePath(PercorsoDbVuoti());
    const QString segno = file + QStringLiteral("-riparazione");
    const auto scrivi = [](const QString& nome, const QByteArray& testo) {
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(testo), testo.size());
    };
    struct Caso {
        const char* caso;
        const char* perche;
        std::function<void()> guasta;
    };
    const Caso casi[] = {
        {"eliminato", "manca", [&] { ASSERT_TRUE(QFile::remove(segno)); }},
        {"collegamento sospeso", "non è un file ordinario: è un collegamento",
         [&] {
             ASSERT_TRUE(QFile::remove(segno));
             ASSERT_TRUE(QFile::link(file + QStringLiteral(".nessuno"), segno));
         }},
        {"collegamento al segno", "non è un file ordinario: è un collegamento",
         [&] {
             const QString altrove = azienda.cartellaWindows() + QStringLiteral("/segno");
             QFile::remove(altrove);
             ASSERT_TRUE(QFile::rename(segno, altrove));
             ASSERT_TRUE(QFile::link(altrove, segno));
         }},
        {"vuoto", "è incompleto o alterato", [&] { scrivi(segno, {}); }},
        {"alterato", "è incompleto o alterato", [&] { scrivi(segno, "identita=abc\n"); }},
        {"tagliato", "è incompleto o alterato",
         [&] {
             QFile f(segno);
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             const QByteArray testo = f.readAll();
             f.close();
             scrivi(segno, testo.left(testo.lastIndexOf('\n', testo.size() - 2) + 1));
         }},
        {"cartella", "non è un file ordinario: è una cartella",
         [&] {
             ASSERT_TRUE(QFile::remove(segno));
             ASSERT_TRUE(QDir().mkpath(segno));
         }},
        {"identità cambiata", "non corrisponde a questo archivio",
         [&] {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version = 4242", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         }},
    };
    // Each case is told on its own: a failing one does not hide the others.
    const auto prova = [&](const Caso& c) {
        QDir(segno).removeRecursively();
        QFile::remove(segno);
        QFile::remove(file);
        for (const QString& k : testing::CopieAccanto(file))
            QFile::remove(QFileInfo(file).absolutePath() + u'/' + k);
        creaDb();
        ASSERT_TRUE(testing::AzzeraRadice(file, QStringLiteral("posvuotivuo")));
        ASSERT_FALSE(db::repairDatabase(file).complete());
        const QStringList copie = testing::CopieAccanto(file);
        ASSERT_EQ(copie.size(), 1);
        c.guasta();
        QStringList script{QStringLiteral("startanswer No")};
        script << Reso10();
        const auto e = esegui(script);
        EXPECT_EQ(e.stato, 1) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        ASSERT_EQ(e.log.size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.log[0],
                  box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                      QStringLiteral("L'archivio ") + win::displayPath(file) +
                          QStringLiteral(" è stato riparato, ma non è stato possibile recuperare tutti i record.\\nLa "
                                         "registrazione della riparazione non può essere letta: il file ") +
                          win::displayPath(segno) + QStringLiteral(" che registra i record persi ") +
                          QString::fromUtf8(c.perche) +
                          QStringLiteral(". Non si sa quali record siano stati persi: possono mancarne in ogni tabella "
                                         "(Vuoti, Clienti Vuoti, Posizioni Vuoti).\\nIl file danneggiato è stato "
                                         "conservato come ") +
                          QFileInfo(file).absolutePath() + u'/' + copie[0] +
                          QStringLiteral(". Non è una copia da rimettere al posto dell'archivio: è il file com'era prima "
                                         "della riparazione, con il danno.\\n\\nFinché non si sceglie, nessun programma "
                                         "registra nelle tabelle elencate: i record persi sarebbero presi per record a "
                                         "zero. Si può rimettere al suo posto una copia di sicurezza dell'archivio, oppure "
                                         "confermare qui che le tabelle elencate ripartono da quello che la riparazione ha "
                                         "recuperato.\\nLa tabella Vuoti si ricarica dall'archivio articoli con il "
                                         "pulsante \"Agg.Tab.Vuoti\" dell'anagrafica articoli, prima di ogni "
                                         "ricostruzione.\\nNessun menu riporta i dati dei Clienti Vuoti persi (note sul "
                                         "reso, date dell'ultimo reso e dello scarico dei progressivi, addebito cauzioni, "
                                         "codice contratto, gestione, stampa e importo dei premi): la \"Ricostruzione "
                                         "Saldo Vuoti\" ne crea le righe vuote, e vanno inseriti di nuovo in \"Gestione "
                                         "Vuoti\".\\n") +
                          kRicostruzione +
                          QStringLiteral("\\nConfermi che ripartono da quello che è stato recuperato?\\n(No: il "
                                         "programma termina senza registrare nulla)"),
                      QStringLiteral("YesNo")));
        EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), QList<int>{});
        EXPECT_TRUE(movimenti().isEmpty()) << movimenti().join(u'\n').toStdString();
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.caso);
        prova(c);
    }

    // Confirmed: the return is posted over what the repair kept, and the file is marked no more.
    QStringList script{QStringLiteral("startanswer Yes")};
    script << Reso10();
    auto e = esegui(script);
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{0, 10, 0}));
    e = esegui({QStringLiteral("close")});
    EXPECT_EQ(e.stato, 0) << e.errori.toStdString();
    EXPECT_TRUE(e.log.isEmpty()) << e.log.join(u'\n').toStdString();
}

// A link planted under the mark's name: the repair at the start replaces it with the mark, and the
// user's file it pointed to stays as it was.
TEST_F(Programma, TheRepairNeverWritesItsMarkThroughALink)
{
    creaDb();
    const QString file = win::resolvePath(PercorsoDbVuoti());
    const QString nota = azienda.cartellaWindows() + QStringLiteral("/nota.txt");
    ASSERT_TRUE(azienda.scriviFile(nota, {QStringLiteral("del cliente")}));
    QFile n(nota);
    ASSERT_TRUE(n.open(QIODevice::ReadOnly));
    const QByteArray prima = n.readAll();
    n.close();
    ASSERT_TRUE(QFile::link(nota, file + QStringLiteral("-riparazione")));
    ASSERT_TRUE(testing::AzzeraRadice(file, QStringLiteral("posvuotivuo")));
    auto e = esegui({QStringLiteral("startanswer No"), QStringLiteral("close")});
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[1].contains(QStringLiteral("Record persi: tabella Posizioni Vuoti: tutti i record (1).")))
        << e.log[1].toStdString();
    ASSERT_TRUE(n.open(QIODevice::ReadOnly));
    EXPECT_EQ(n.readAll(), prima);
    EXPECT_FALSE(QFileInfo(file + QStringLiteral("-riparazione")).isSymLink());
    // The mark written is the program's own: the next start reads it.
    e = esegui({QStringLiteral("startanswer No"), QStringLiteral("close")});
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[0].contains(QStringLiteral("Record persi: tabella Posizioni Vuoti: tutti i record (1).")))
        << e.log[0].toStdString();
}

// Two starts at once on the damaged file: the second opens the file the first has just repaired, while
// the first asks, and is asked the same; answered No, neither stores anything.
TEST_F(Programma, ASecondStartOnTheFileJustRepairedIsAskedAsTheFirst)
{
    creaDb();
    const QString file = win::resolvePath(PercorsoDbVuoti());
    ASSERT_TRUE(testing::AzzeraRadice(file, QStringLiteral("posvuotivuo")));
    const QString velmempt = QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT");
    testing::EsitoProgramma secondo;
    bool tenuto = false;
    const auto primo = testing::EseguiProgrammaFermato(
        velmempt, azienda, {QStringLiteral("startanswer No"), QStringLiteral("close")}, QStringLiteral("finestra:2"),
        [&] {
            secondo = testing::EseguiProgramma(velmempt, azienda, {QStringLiteral("startanswer No"), QStringLiteral("close")},
                                               {}, QStringLiteral("secondo"));
        },
        &tenuto);
    ASSERT_TRUE(tenuto);
    EXPECT_EQ(primo.stato, 1) << primo.log.join(u'\n').toStdString() << primo.errori.toStdString();
    EXPECT_EQ(secondo.stato, 1) << secondo.log.join(u'\n').toStdString() << secondo.errori.toStdString();
    ASSERT_EQ(primo.log.size(), 2) << primo.log.join(u'\n').toStdString();
    ASSERT_EQ(secondo.log.size(), 1) << secondo.log.join(u'\n').toStdString();
    EXPECT_EQ(secondo.log[0], primo.log[1]);
    EXPECT_TRUE(secondo.log[0].startsWith(box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                                              QStringLiteral("L'archivio ") + win::displayPath(file) +
                                                  QStringLiteral(" è stato riparato il "),
                                              QStringLiteral("YesNo"))))
        << secondo.log[0].toStdString();
    EXPECT_TRUE(secondo.log[0].contains(QStringLiteral("Record persi: tabella Posizioni Vuoti: tutti i record (1).")))
        << secondo.log[0].toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), QList<int>{});
}

// What starts on a damaged file leave: the file whole but for the positions lost, one damaged copy kept,
// one mark naming it, nothing else beside the database.
void ControllaUnaRiparazione(const QString& file)
{
    auto d = db::Database::open(file);
    EXPECT_EQ(d->openSnapshot(QStringLiteral("SELECT * FROM tabvuoti"))->recordCount(), 2);
    EXPECT_EQ(d->openSnapshot(QStringLiteral("SELECT * FROM posvuoticli"))->recordCount(), 1);
    d->close();
    const QStringList copie = testing::CopieAccanto(file);
    EXPECT_EQ(copie.size(), 1) << copie.join(u' ').toStdString();
    const auto segno = db::segnoRiparazione(file);
    ASSERT_TRUE(segno.has_value());
    EXPECT_EQ(segno->copie.size(), 1) << segno->copie.join(u' ').toStdString();
    const QFileInfo info(file);
    EXPECT_EQ(info.dir().entryList({u'.' + info.fileName() + u'*'}, QDir::AllEntries | QDir::Hidden), QStringList());
}

// Removes the database and every file of its beside it.
bool TogliArchivio(const QString& file)
{
    const QFileInfo info(file);
    for (const QString& f : info.dir().entryList({info.fileName() + u'*', u'.' + info.fileName() + u'*'},
                                                 QDir::Files | QDir::Hidden))
        if (!info.dir().remove(f))
            return false;
    return true;
}

QStringList SenzaAttesa(QStringList log)
{
    log.removeIf([](const QString& riga) { return riga.startsWith(QLatin1String("WAIT\t")); });
    return log;
}

// Two starts on one damaged file, the first held at each point of its repair: the second waits for it, then
// opens the file it repaired and is asked about the same losses. It never repairs it again, nor takes away
// what the first is making.
TEST_F(Programma, TwoStartsOnADamagedFileRepairItOnce)
{
    const QString file = win::resolvePath(PercorsoDbVuoti());
    for (const char* punto : {"copia:1", "sostituzione:1", "conservata:1"}) {
        SCOPED_TRACE(punto);
        ASSERT_TRUE(TogliArchivio(file));
        creaDb();
        ASSERT_TRUE(testing::AzzeraRadice(file, QStringLiteral("posvuotivuo")));
        const auto d = testing::DueAvviiInsieme(QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT"), azienda,
                                                {QStringLiteral("startanswer No"), QStringLiteral("close")},
                                                QLatin1String(punto));
        ASSERT_TRUE(d.tenuto) << d.primo.log.join(u'\n').toStdString();
        EXPECT_TRUE(d.atteso) << d.secondo.log.join(u'\n').toStdString();
        EXPECT_EQ(d.primo.stato, 1) << d.primo.errori.toStdString();
        EXPECT_EQ(d.secondo.stato, 1) << d.secondo.errori.toStdString();
        ASSERT_EQ(d.primo.log.size(), 2) << d.primo.log.join(u'\n').toStdString();
        EXPECT_TRUE(d.primo.log[1].contains(QStringLiteral("Record persi: tabella Posizioni Vuoti: tutti i record (1).")))
            << d.primo.log[1].toStdString();
        EXPECT_EQ(SenzaAttesa(d.secondo.log), QStringList{d.primo.log[1]}) << d.secondo.log.join(u'\n').toStdString();
        ControllaUnaRiparazione(file);
    }
}

// Twenty starts on one damaged file: the first held in its repair while nineteen more start at once. The
// repair's lock makes each of them wait for it (none finds the file in use or repairs it too), and each is
// then asked the one question about the one repair.
TEST_F(Programma, TwentyStartsAtOnceOnADamagedFileRepairItOnce)
{
    creaDb();
    const QString file = win::resolvePath(PercorsoDbVuoti());
    ASSERT_TRUE(testing::AzzeraRadice(file, QStringLiteral("posvuotivuo")));
    const QString velmempt = QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT");
    const QStringList script{QStringLiteral("startanswer No"), QStringLiteral("close")};
    constexpr int kAltri = 19;
    std::vector<testing::EsitoProgramma> altri(kAltri);
    std::vector<std::thread> corse;
    std::vector<std::atomic<bool>> finiti(kAltri);
    std::vector<bool> attesi(kAltri, false);
    bool tenuto = false;
    const auto primo = testing::EseguiProgrammaFermato(
        velmempt, azienda, script, QStringLiteral("copia:1"),
        [&] {
            for (int i = 0; i < kAltri; ++i)
                corse.emplace_back([&, i] {
                    altri[i] = testing::EseguiProgramma(
                        velmempt, azienda, script,
                        {QStringLiteral("CELLARIX_ARRESTO_PROVA=segnala:attesa:1"),
                         QStringLiteral("CELLARIX_ARRESTO_SEGNALE=") + azienda.root() +
                             QStringLiteral("/attesa-%1").arg(i)},
                        QString::number(i + 2) + u'-');
                    finiti[i] = true;
                });
            // Bounded by each run itself.
            for (int i = 0; i < kAltri; ++i) {
                const QString segnale = azienda.root() + QStringLiteral("/attesa-%1").arg(i);
                while (!QFile::exists(segnale) && !finiti[i])
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                attesi[i] = QFile::exists(segnale);
            }
        },
        &tenuto);
    for (std::thread& t : corse)
        t.join();
    ASSERT_TRUE(tenuto) << primo.log.join(u'\n').toStdString();
    const QString danno = box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                              QStringLiteral("Tabella Posizioni Vuoti Danneggiata (Errore 3049) nell'archivio ") +
                                  win::displayPath(file) + QStringLiteral(". Segue la riparazione del Data Base"));
    ASSERT_EQ(SenzaAttesa(primo.log).size(), 2) << primo.log.join(u'\n').toStdString();
    const QString domanda = primo.log[1];
    EXPECT_EQ(SenzaAttesa(primo.log), (QStringList{danno, domanda}));
    EXPECT_TRUE(domanda.contains(QStringLiteral("Record persi: tabella Posizioni Vuoti: tutti i record (1).")))
        << domanda.toStdString();
    for (int i = 0; i < kAltri; ++i) {
        SCOPED_TRACE(i + 2);
        const testing::EsitoProgramma& e = altri[i];
        EXPECT_FALSE(testing::CorsaMancata(e)) << e.errori.toStdString();
        EXPECT_TRUE(attesi[i]) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.stato, 1) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        EXPECT_EQ(SenzaAttesa(e.log), QStringList{domanda}) << e.log.join(u'\n').toStdString();
    }
    ControllaUnaRiparazione(file);
}

// The start that repaired killed as it would ask: the mark was on disk before the repaired file took the
// database's place, so the next start asks.
TEST_F(Programma, AStartKilledAfterItsRepairLeavesTheMark)
{
    creaDb();
    const QString file = win::resolvePath(PercorsoDbVuoti());
    ASSERT_TRUE(testing::AzzeraRadice(file, QStringLiteral("posvuotivuo")));
    const auto ucciso = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT"), azienda,
                                                 {QStringLiteral("startanswer No"), QStringLiteral("close")},
                                                 {QStringLiteral("CELLARIX_ARRESTO_PROVA=finestra:2")});
    EXPECT_NE(ucciso.stato, 0);
    EXPECT_NE(ucciso.stato, 1);
    EXPECT_EQ(testing::CopieAccanto(file).size(), 1);
    const auto e = esegui({QStringLiteral("startanswer No"), QStringLiteral("close")});
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[0].contains(QStringLiteral("Record persi: tabella Posizioni Vuoti: tutti i record (1).")))
        << e.log[0].toStdString();
}

// A start killed as its repair had kept the damaged file and written the mark, before the repaired file took
// the database's place: the next start, this user's or another's, finishes the repair with that copy and is
// asked about it. The killed start's user makes files for no one else; the lock file it left is a lock for
// the next user all the same.
TEST_F(Programma, AStartKilledOnceItsRepairKeptTheDamagedFileIsFinishedByTheNext)
{
    const QString file = win::resolvePath(PercorsoDbVuoti());
    const QString lock = QFileInfo(file).absolutePath() + QStringLiteral("/.") + QFileInfo(file).fileName() +
                         QStringLiteral(".upkeep-lock");
    for (const bool altroUtente : {false, true}) {
        SCOPED_TRACE(altroUtente ? "another user" : "the same user");
        ASSERT_TRUE(TogliArchivio(file));
        const QFileInfo info(file);
        creaDb();
        ASSERT_TRUE(testing::AzzeraRadice(file, QStringLiteral("posvuotivuo")));
        const mode_t maschera = ::umask(077);
        const auto ucciso = esegui({QStringLiteral("startanswer No"), QStringLiteral("close")},
                                   {QStringLiteral("CELLARIX_ARRESTO_PROVA=conservata:1")});
        ::umask(maschera);
        EXPECT_NE(ucciso.stato, 0);
        EXPECT_NE(ucciso.stato, 1);
        ASSERT_EQ(testing::CopieAccanto(file).size(), 1);
        ASSERT_TRUE(QFileInfo::exists(lock));
        std::optional<testing::FigliSenzaPrivilegi> utente;
        if (altroUtente) {
            if (::chown(QFile::encodeName(lock).constData(), 65534, 65534) != 0)
                GTEST_SKIP() << "only the superuser can give the lock file to another user";
            utente.emplace();
            if (!utente->attivo())
                GTEST_SKIP() << "the program would run with the superuser's rights";
        }
        const auto e = esegui({QStringLiteral("startanswer No"), QStringLiteral("close")});
        utente.reset();
        EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
        ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(e.log[1].contains(QStringLiteral("Record persi: tabella Posizioni Vuoti: tutti i record (1).")))
            << e.log[1].toStdString();
        EXPECT_TRUE(e.log[1].contains(QStringLiteral("Il file danneggiato è stato conservato come ") +
                                      win::displayPath(info.dir().filePath(testing::CopieAccanto(file).value(0))) +
                                      u'.'))
            << e.log[1].toStdString();
        ControllaUnaRiparazione(file);
    }
}

// A position loaded before another program's repair replaced the database, the loss then confirmed by
// a third: what this program holds open is no longer the database, and the save says so.
TEST_F(Programma, ASaveAfterARepairReplacedTheDatabaseAsksForANewStart)
{
    creaDb();
    const QString file = win::resolvePath(PercorsoDbVuoti());
    bool tenuto = false;
    const auto e = testing::EseguiProgrammaFermato(
        QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT"), azienda, Reso10(), QStringLiteral("finestra:1"),
        [&] {
            ASSERT_TRUE(testing::AzzeraRadice(file, QStringLiteral("posvuotivuo")));
            ASSERT_FALSE(db::repairDatabase(file).complete());
            const auto segno = db::segnoRiparazione(file);
            ASSERT_TRUE(segno.has_value());
            ASSERT_TRUE(db::confermaRiparazione(file, *segno));
        },
        &tenuto);
    ASSERT_TRUE(tenuto);
    const QStringList box = e.log.filter(QStringLiteral("NON è stata aggiornata"));
    ASSERT_EQ(box.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(box[0].contains(QStringLiteral("La Situazione Vuoti NON è stata aggiornata in quanto si è verificato "
                                               "l'errore 3051: il file ") +
                                win::displayPath(file) +
                                QStringLiteral(" è stato riparato o compattato da un altro programma mentre questo lo "
                                               "teneva aperto: chiudere il programma e avviarlo di nuovo. Non è stato "
                                               "registrato nulla.")))
        << box[0].toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), QList<int>{});
    EXPECT_EQ(movimenti(), QStringList{});
}

// A position loaded before another program's repair lost the positions: its save stores nothing over
// them and says why, naming the file.
TEST_F(Programma, ASaveLoadedBeforeARepairThatLostPositionsStoresNothing)
{
    creaDb();
    const QString file = win::resolvePath(PercorsoDbVuoti());
    db::RepairReport riparazione;
    bool tenuto = false;
    const auto e = testing::EseguiProgrammaFermato(
        QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT"), azienda,
        {QStringLiteral("click resovuoti"), QStringLiteral("set codice_cliente 12"),
         QStringLiteral("key codice_cliente Tab"), QStringLiteral("set ultreso_1 10"), QStringLiteral("key ultreso_1 Tab"),
         QStringLiteral("answer Yes"), QStringLiteral("click conferma"), QStringLiteral("close")},
        QStringLiteral("finestra:1"),
        [&] {
            ASSERT_TRUE(testing::AzzeraRadice(file, QStringLiteral("posvuotivuo")));
            riparazione = db::repairDatabase(file);
        },
        &tenuto);
    ASSERT_TRUE(tenuto);
    ASSERT_FALSE(riparazione.complete());
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("La Situazione Vuoti del cliente 000012 NON è stata aggiornata: l'archivio ") +
                           win::displayPath(file) +
                           QStringLiteral(" è stato riparato e non è stato possibile recuperare tutti i record."))
                  .size(),
              1)
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), QList<int>{});
}

// One empty's code changed by a byte into another's (the 20-litre keg's into the 75 cl bottle's) and
// the index that told them apart lost: neither row is kept as that code's record, and as the byte's
// page is one the damage touched, none of its rows is: the table's one page is counted lost, and the
// damaged file is kept as it was.
TEST_F(Programma, ARepairKeepsNoRowUnderAnotherEmptysCode)
{
    creaDb();
    {
        auto d = db::Database::open(PercorsoDbVuoti());
        d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('VT1','Bottiglia 75 cl',0.1,0.2)"));
        d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('VT2','Fusto 20 l',30,40)"));
    }
    const QString file = win::resolvePath(PercorsoDbVuoti());
    ASSERT_TRUE(testing::CambiaChiave(file, QStringLiteral("tabvuoti"), QStringLiteral("tabvuoti:ind_vuoti"),
                                      "VT2Fusto 20 l", 2, '1'));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray danneggiato = f.readAll();
    f.close();
    const auto e = esegui({QStringLiteral("startanswer No"), QStringLiteral("close")});
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    const QStringList copie = testing::CopieAccanto(file);
    ASSERT_EQ(copie.size(), 1) << copie.join(u' ').toStdString();
    const QString copia = QFileInfo(file).absolutePath() + u'/' + copie[0];
    ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log[0], box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                            QStringLiteral("Tabella Vuoti Danneggiata (Errore 3049) nell'archivio ") +
                                win::displayPath(file) + QStringLiteral(". Segue la riparazione del Data Base")));
    EXPECT_TRUE(e.log[1].startsWith(box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                                        QStringLiteral("L'archivio ") + win::displayPath(file) +
                                            QStringLiteral(" è stato riparato il "),
                                        QStringLiteral("YesNo"))))
        << e.log[1].toStdString();
    EXPECT_TRUE(e.log[1].contains(QStringLiteral("Record persi: tabella Vuoti: tutti i record (4).\\nIl file danneggiato "
                                                 "è stato conservato come ") +
                                  copia + QStringLiteral(". Non è una copia")))
        << e.log[1].toStdString();
    QFile k(copia);
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    EXPECT_TRUE(k.readAll() == danneggiato);
    auto d = db::Database::open(PercorsoDbVuoti());
    auto rs = d->openSnapshot(QStringLiteral("SELECT codart FROM tabvuoti ORDER BY codart"));
    QStringList codici;
    for (; !rs->eof(); rs->moveNext())
        codici << rs->value(QStringLiteral("codart")).toString();
    EXPECT_EQ(codici, QStringList{});
}

// The empties' table as SQLite holds it: each row's rowid and every field as its kind and its bytes.
QStringList RigheVuoti(const QString& file)
{
    QStringList righe;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT rowid, quote(codart), typeof(descrizione) || ':' || hex(descrizione), quote([prezzo a cauzione]), "
                               "quote([prezzo di vendita]) FROM tabvuoti ORDER BY rowid",
                           -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList r;
            for (int i = 0; i < 5; ++i)
                r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            righe << r.join(u'|');
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return righe;
}

// 64 random bytes over the end of the empties' only page, where its first rows lie, as a disk that wrote
// another sector's bytes there. Rows still read from that page (a pallet's price of some thousands, a
// sale price of -123) are the damage's: none becomes a record, every row of the page is counted lost
// and stays in the kept copy, and after Yes the empties' table holds no figure the damage wrote.
TEST_F(Programma, NoRowOfAPageTheDamageTouchedBecomesARecord)
{
    creaDb();
    {
        auto d = db::Database::open(PercorsoDbVuoti());
        d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('VUOTOPALLET01','PALLET EPAL IN LEGNO 80X120 CM',2.345,15)"));
        d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('VUOTOPALLET02','PALLET EPAL IN LEGNO 80X120 CM',2.345,15)"));
        d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('VT1','Bottiglia 75 cl',0.1,0.2)"));
        d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('VT2','Fusto 20 l',30,40)"));
        d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('VT3','Cassa\t6 bt',1,2)"));
    }
    const QString file = win::resolvePath(PercorsoDbVuoti());
    const QStringList prima = RigheVuoti(file);
    ASSERT_EQ(prima.size(), 7);
    int pagina = 0;
    {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'tabvuoti'", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            pagina = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    ASSERT_GT(pagina, 1);
    QByteArray rumore(64, '\0'), danneggiato;
    std::mt19937 casuale(1);
    for (char& c : rumore)
        c = char(casuale());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(qint64(pagina) * 4096 - rumore.size()));
        ASSERT_EQ(f.write(rumore), rumore.size());
        ASSERT_TRUE(f.seek(0));
        danneggiato = f.readAll();
    }
    // Confirmed, the table starts from what came back: nothing, and the program says so as at any start.
    const auto e = esegui({QStringLiteral("startanswer Yes"), QStringLiteral("close")});
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    const QStringList copie = testing::CopieAccanto(file);
    ASSERT_EQ(copie.size(), 1) << copie.join(u' ').toStdString();
    const QStringList dopo = RigheVuoti(file);
    for (const QString& r : dopo)
        EXPECT_TRUE(prima.contains(r)) << r.toStdString();  // a figure the damage wrote, taken for a record
    EXPECT_TRUE(dopo.isEmpty());
    ASSERT_EQ(e.log.size(), 3) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[1].contains(QStringLiteral("Record persi: tabella Vuoti: tutti i record (7).\\nIl file danneggiato")))
        << e.log[1].toStdString();
    EXPECT_EQ(e.log[2], box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                            QStringLiteral("Lista Vuoti Vuota, Impossibile eseguire il Programma")));
    QFile k(QFileInfo(file).absolutePath() + u'/' + copie[0]);
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    EXPECT_TRUE(k.readAll() == danneggiato);
}

// What a repair says it lost is true. A table whose pages the damage did not touch is no loss, whatever
// its descriptions hold (a TAB copied from the host, a letter in the host's code page that is no UTF-8,
// which no program here writes): its rows come back byte for byte. A file cut inside the empties' page,
// with the index that counted them, says that how many were lost is not known rather than a number lower
// than the truth. Answered No, the program ends before it stores anything.
TEST_F(Programma, ARepairCountsOnlyWhatTheDamageTook)
{
    const struct {
        const char* nome;
        bool taglio;  // else the root of the positions' table, emptied, is lost
        const char* domanda;
    } casi[] = {
        {"an empty table lost", false, nullptr},
        {"cut inside the empties' page", true, "tabella Vuoti: un numero non noto di record (recuperati 4); tabella "
                                               "Clienti Vuoti: tutti i record; tabella Posizioni Vuoti: tutti i record."},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(win::resolvePath(PercorsoDbVuoti()));
        creaDb();
        const QString file = win::resolvePath(PercorsoDbVuoti());
        {
            auto d = db::Database::open(file);
            for (int i = 1; i <= 6; ++i)
                d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES (?, ?, 1, 2)"),
                           {QStringLiteral("VT%1").arg(i), QStringLiteral("Cassa\t%1 bt").arg(i)});
            if (!c.taglio)
                d->execute(QStringLiteral("DELETE FROM posvuotivuo"));
        }
        if (!c.taglio) {
            sqlite3* altro = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &altro), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(altro, "UPDATE tabvuoti SET descrizione = CAST(CAST(descrizione AS BLOB) || x'e8' AS TEXT) "
                                          "WHERE codart LIKE 'VT%'",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(altro);
        }
        const QStringList prima = RigheVuoti(file);
        if (c.taglio)
            ASSERT_TRUE(testing::TagliaTraIRecord(file, QStringLiteral("tabvuoti")));
        else
            ASSERT_TRUE(testing::AzzeraRadice(file, QStringLiteral("posvuotivuo")));
        const auto e = c.domanda ? esegui({QStringLiteral("startanswer No"), QStringLiteral("close")})
                                 : esegui({QStringLiteral("close")});
        if (!c.domanda) {
            EXPECT_EQ(e.stato, 0) << e.errori.toStdString();
            EXPECT_EQ(e.log, QStringList{box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                                             QStringLiteral("Tabella Posizioni Vuoti Danneggiata (Errore 3049) "
                                                            "nell'archivio ") +
                                                 win::displayPath(file) +
                                                 QStringLiteral(". Segue la riparazione del Data Base"))});
            EXPECT_TRUE(testing::CopieAccanto(file).isEmpty());
            EXPECT_EQ(RigheVuoti(file), prima);
            continue;
        }
        EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
        ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(e.log[1].contains(QStringLiteral("Record persi: ") + QLatin1String(c.domanda)))
            << e.log[1].toStdString();
        EXPECT_TRUE(e.log[1].endsWith(QStringLiteral("(No: il programma termina senza registrare nulla)")))
            << e.log[1].toStdString();
        auto d = db::Database::open(file);
        EXPECT_EQ(d->openTable(QStringLiteral("tabvuoti"))->recordCount(), 4);
        EXPECT_EQ(d->openTable(QStringLiteral("posvuotivuo"))->recordCount(), 0);
    }
}

// A database of an older release that is read-only: the columns it lacks cannot be added, and the
// start says which file and why.
TEST_F(Programma, AReadOnlyDatabaseThatNeedsItsColumnsIsToldAsSuch)
{
    QList<db::TableDef> vecchio = servizivuoti::SchemaDbVuoti();
    vecchio[1].fields.removeIf([](const db::FieldDef& f) { return f.name.endsWith(QLatin1String("Premi")); });
    db::Database::create(PercorsoDbVuoti(), vecchio);
    const QString file = win::resolvePath(PercorsoDbVuoti());
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    const testing::FigliSenzaPrivilegi utente;
    if (!utente.attivo() && ::geteuid() == 0)
        GTEST_SKIP() << "the program would run with the superuser's rights";
    const auto e = esegui({QStringLiteral("close")});
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    EXPECT_EQ(e.log, QStringList{box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                                     QStringLiteral("Impossibile aprire l'archivio dei vuoti: il file ") +
                                         win::displayPath(file) + QStringLiteral(" è in sola lettura (errore 3051)."))});
}

TEST_F(Programma, ABalanceEditedInModeCAndAReturnInModeR)
{
    creaDb();
    auto e = esegui({QStringLiteral("click caricamento"), QStringLiteral("set codice_cliente 12"),
                     QStringLiteral("key codice_cliente Tab"), QStringLiteral("set prec_0 7"),
                     QStringLiteral("key prec_0 Tab"), QStringLiteral("set rifbolle2 DDT dell'8 marzo"),
                     QStringLiteral("answer Yes"), QStringLiteral("click conferma"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("BT")), (QList<int>{7, 0, 0}));
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{40, 5, 25}));
    {
        auto d = db::Database::open(PercorsoDbVuoti());
        auto rs = d->openSnapshot(QStringLiteral("SELECT * FROM posvuoticli WHERE codcli='000012'"));
        EXPECT_EQ(rs->value(QStringLiteral("rifbollereso2")).toString(), QStringLiteral("DDT dell'8 marzo"));
        EXPECT_EQ(rs->value(QStringLiteral("rifbollereso1")).toString(), QStringLiteral("nota"));
    }

    // Mode "R" without movements: the last return is counted among the returns on record.
    e = esegui({QStringLiteral("click resovuoti"), QStringLiteral("set codice_cliente 12"),
                QStringLiteral("key codice_cliente Tab"), QStringLiteral("set ultreso_1 10"),
                QStringLiteral("key ultreso_1 Tab"), QStringLiteral("answer Yes"), QStringLiteral("click conferma"),
                QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{40, 15, 25}));

    // A wrong date keeps the customer loaded and writes nothing.
    e = esegui({QStringLiteral("click caricamento"), QStringLiteral("set codice_cliente 12"),
                QStringLiteral("key codice_cliente Tab"), QStringLiteral("set prec_1 99"),
                QStringLiteral("key prec_1 Tab"), QStringLiteral("set data_ultimo_reso 31022024"),
                QStringLiteral("click conferma"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log.contains(box(QStringLiteral("Gestione Vuoti"), QStringLiteral("exclamation"),
                                   QStringLiteral("Data ultimo reso errata"))))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{40, 15, 25}));
}

TEST_F(Programma, ACustomerWithoutPositionIsSavedWithoutTheQuestion)
{
    creaDb();
    const auto e = esegui({QStringLiteral("click caricamento"), QStringLiteral("set codice_cliente 15"),
                           QStringLiteral("key codice_cliente Tab"), QStringLiteral("set reso_1 3"),
                           QStringLiteral("key reso_1 Tab"), QStringLiteral("click conferma"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(riga(QStringLiteral("000015"), QStringLiteral("BT")), (QList<int>{0, 0, 0}));
    EXPECT_EQ(riga(QStringLiteral("000015"), QStringLiteral("CASSA")), (QList<int>{0, 3, 0}));
}

// A customer's code is checked when the field is left, however it was typed; closing the window
// while the field has the focus checks nothing.
TEST_F(Programma, ACustomerCodeIsCheckedWhenLeftNeverWhenTheWindowCloses)
{
    creaDb();
    const QString nonEsiste = box(QStringLiteral("Clienti"), QStringLiteral("exclamation"), QStringLiteral("Codice non esistente"));
    const QString salvare = box(QStringLiteral("Gestione Vuoti"), QStringLiteral("question"),
                                QStringLiteral("I dati sono stati modificati.\\nVuoi salvare?"), QStringLiteral("YesNo"));
    const QStringList lascia{QStringLiteral("key codice_cliente Tab")};
    const QStringList salva = lascia + QStringList{QStringLiteral("answer No"), QStringLiteral("click conferma")};
    const struct {
        const char* codice;
        QStringList dopo;  // what follows the code's typing
        QStringList log;
    } casi[] = {
        {"12", {}, {}},
        {"000012", {}, {}},
        {"99", {}, {}},
        // Customer 000012 has a position: its save asks first.
        {"12", salva, {salvare}},
        {"000012", salva, {salvare}},
        {"99", lascia, {nonEsiste}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.codice) + (c.dopo.isEmpty() ? " closed" : " left"));
        const QStringList script = QStringList{QStringLiteral("click resovuoti"),
                                               QStringLiteral("set codice_cliente ") + QLatin1String(c.codice)} +
                                   c.dopo;
        const auto e = esegui(script + QStringList{QStringLiteral("close")});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.log, c.log) << e.log.join(u'\n').toStdString();
    }
}

// The index of the empties' table dropped by another hand: the start says which file and what is
// wrong, never that the list is empty, and waits for the program's own repair, which makes the index
// again; the start then goes on.
TEST_F(Programma, ADroppedIndexIsToldAndRepairedFromTheStart)
{
    creaDb();
    {
        auto d = db::Database::open(PercorsoDbVuoti());
        d->execute(QStringLiteral("DROP TABLE tabvuoti"));
        d->execute(QStringLiteral("CREATE TABLE tabvuoti (codart text(13), descrizione text(30), "
                                  "[prezzo a cauzione] double, [prezzo di vendita] double)"));
        d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('BT','Bottiglia',0.5,0.8)"));
        d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('CASSA','Cassa 12',2,3)"));
    }
    const QString guasto =
        box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
            QStringLiteral("Impossibile aprire l'archivio dei vuoti: il file ") + win::displayPath(PercorsoDbVuoti()) +
                QStringLiteral(": 'ind_vuoti' non è un indice della tabella 'tabvuoti' (errore 3800).\\nPer proseguire "
                               "riparare l'archivio con il pulsante Ripara, oppure ripristinarlo da una copia di "
                               "sicurezza."));
    // Only the repair can be chosen meanwhile.
    auto e = esegui({QStringLiteral("click caricamento"), QStringLiteral("close")});
    EXPECT_EQ(e.stato, 2);
    EXPECT_EQ(e.log.first(), guasto);

    e = esegui({QStringLiteral("answer Yes"), QStringLiteral("click Ripara"), QStringLiteral("click caricamento"),
                QStringLiteral("set codice_cliente 12"), QStringLiteral("key codice_cliente Tab"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    ASSERT_EQ(e.log.size(), 3) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log[0], guasto);
    EXPECT_TRUE(e.log[2].endsWith(QStringLiteral("\tinformation\tOK\tOperazione Terminata"))) << e.log[2].toStdString();
    auto d = db::Database::open(PercorsoDbVuoti());
    d->verify(servizivuoti::SchemaDbVuoti());
    EXPECT_EQ(d->openTable(QStringLiteral("tabvuoti"))->recordCount(), 2);
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{40, 5, 25}));
}

// A save the database file refuses (read-only for everyone, or for its owner alone while its group may
// write) names the file and the cause, not an advice about the list of empties that would not help;
// nothing is stored.
TEST_F(Programma, ASaveOnAReadOnlyDatabaseSaysWhichFileAndWhy)
{
    creaDb();
    const QString file = win::resolvePath(PercorsoDbVuoti());
    const testing::FigliSenzaPrivilegi utente;
    if (!utente.attivo() && ::geteuid() == 0)
        GTEST_SKIP() << "the program would run with the superuser's rights";
    for (const mode_t modo : {mode_t(0444), mode_t(0464)}) {
        SCOPED_TRACE(modo);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), modo), 0);
        const auto e = esegui(Reso10());
        const QStringList box = e.log.filter(QStringLiteral("NON è stata aggiornata"));
        ASSERT_EQ(box.size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(box[0].contains(QStringLiteral("La Situazione Vuoti NON è stata aggiornata in quanto si è verificato "
                                                   "l'errore 3051: il file ") +
                                    win::displayPath(file) + QStringLiteral(" è in sola lettura.")))
            << box[0].toStdString();
        EXPECT_FALSE(box[0].contains(QStringLiteral("Lista Vuoti"))) << box[0].toStdString();
        EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{40, 5, 25}));
        EXPECT_EQ(movimenti(), QStringList{});
    }
}

TEST_F(Programma, CompactionKeepsEveryRow)
{
    creaDb();
    const auto e = esegui({QStringLiteral("answer Yes"), QStringLiteral("click Compatta"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{40, 5, 25}));
    EXPECT_FALSE(QFileInfo::exists(win::resolvePath(PercorsoDbVuoti()).replace(QStringLiteral("VUO.MDB"), QStringLiteral("BAK.MDB"))));
}

TEST_F(Programma, ReturnsPostedAsNumberedMovementsFromTheSeriesCounter)
{
    creaDb();
    opzioni({QStringLiteral("CONT_RESI_DA_GEST_VUO=SI"), QStringLiteral("SERIE_NUMERAZIONERESI=V")});
    const QString oggi = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const auto e = esegui({QStringLiteral("click resovuoti"), QStringLiteral("set codice_cliente 12"),
                           QStringLiteral("key codice_cliente Tab"), QStringLiteral("set ultreso_1 10"),
                           QStringLiteral("key ultreso_1 Tab"), QStringLiteral("answer Yes"), QStringLiteral("click conferma"),
                           // A second save takes the next number; a new customer needs no question.
                           QStringLiteral("set codice_cliente 15"), QStringLiteral("key codice_cliente Tab"),
                           QStringLiteral("set ultreso_0 3"), QStringLiteral("key ultreso_0 Tab"),
                           QStringLiteral("click conferma"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("SONO STATI CREATI I MOVIMENTI")).size(), 2) << e.log.join(u'\n').toStdString();
    // 10 cases back at 2 each, 3 bottles at 0,5: the movements of series V, numbers 1 and 2.
    EXPECT_EQ(movimenti(), (QStringList{QStringLiteral("12 CASSA 025 10 0 20 V1 20240201"),
                                        QStringLiteral("15 BT 025 3 0 1.5 V2 ") + oggi}))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(contatore(), 2);
    // A posted return lowers the balance and is not counted among the returns on record.
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{30, 5, 25}));
    EXPECT_EQ(riga(QStringLiteral("000015"), QStringLiteral("BT")), (QList<int>{-3, 0, 0}));
}

// With the movements ticked, the question comes once for each press of "Caricamento vuoti", when the
// button hands the focus on; "Reso vuoti" asks nothing.
TEST_F(Programma, TheMovementQuestionIsAskedOncePerPressOfTheLoadButton)
{
    creaDb();
    opzioni({QStringLiteral("CONT_RESI_DA_GEST_VUO=SI")});
    const QString domanda = box(QStringLiteral("Generazione Movimenti Sado Vuoti"), QStringLiteral("question"),
                                QStringLiteral("La procedura genererà i movimenti di magazzino su [Vastro2000] per "
                                               "tutti i saldi riportati sulla colonna <Saldo Attuale>, "
                                               "indipendentemente dal valore che questa aveva prima della "
                                               "variazione.\\nConfermi?"),
                                QStringLiteral("YesNo"));
    const struct {
        QStringList script;
        qsizetype domande;
    } casi[] = {
        {{QStringLiteral("answer Yes"), QStringLiteral("click caricamento")}, 1},
        {{QStringLiteral("answer Yes"), QStringLiteral("click caricamento"), QStringLiteral("answer No"),
          QStringLiteral("click caricamento")},
         2},
        {{QStringLiteral("click resovuoti")}, 0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.script.join(u' ').toStdString());
        const auto e = esegui(c.script + QStringList{QStringLiteral("close")});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.log.count(domanda), c.domande) << e.log.join(u'\n').toStdString();
    }
}

TEST_F(Programma, AMovementTheLibraryRefusesLeavesTheReturnPendingAndTheDatabaseUnchanged)
{
    creaDb();
    // A causal of returns missing from the company tables: the library refuses the movement.
    opzioni({QStringLiteral("CONT_RESI_DA_GEST_VUO=SI"), QStringLiteral("SERIE_NUMERAZIONERESI=V"),
             QStringLiteral("CAUS_RESI_DA_GEST_VUO=099")});
    const auto e = esegui({QStringLiteral("click resovuoti"), QStringLiteral("set codice_cliente 12"),
                           QStringLiteral("key codice_cliente Tab"), QStringLiteral("set ultreso_1 10"),
                           QStringLiteral("key ultreso_1 Tab"), QStringLiteral("answer Yes"), QStringLiteral("click conferma"),
                           QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log.contains(box(QStringLiteral("Caricamento Situazione Vuoti e Reso Vuoti "), QStringLiteral("exclamation"),
                                   QStringLiteral("Movimenti di magazzino non generabili per: CASSA.\\nLa Situazione "
                                                  "Vuoti NON è stata aggiornata e nessun movimento è stato generato."))))
        << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(movimenti().isEmpty());
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{40, 5, 25}));
    EXPECT_TRUE(riga(QStringLiteral("000012"), QStringLiteral("BT")).isEmpty());
    EXPECT_LE(contatore(), 0);
}

TEST_F(Programma, ACompactionKilledMidwayLosesNothing)
{
    creaDb();
    {
        // Enough rows for the copy to be caught in its middle.
        auto d = db::Database::open(PercorsoDbVuoti());
        d->beginTrans();
        for (int c = 100; c < 1100; ++c)
            d->execute(QStringLiteral("INSERT INTO posvuotivuo VALUES (?,'BT',?,0,0)"),
                       {QString::number(c).rightJustified(6, u'0'), c});
        d->commitTrans();
    }
    for (const char* punto : {"copia:1", "sostituzione:1"}) {
        const auto e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT"), azienda,
                                                {QStringLiteral("answer Yes"), QStringLiteral("click Compatta"),
                                                 QStringLiteral("close")},
                                                {QStringLiteral("CELLARIX_ARRESTO_PROVA=") + QLatin1String(punto)});
        EXPECT_EQ(e.stato, -1) << punto << " was not killed: " << e.log.join(u'\n').toStdString();
        EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{40, 5, 25})) << punto;
        auto d = db::Database::open(PercorsoDbVuoti());
        EXPECT_EQ(d->openSnapshot(QStringLiteral("SELECT * FROM posvuotivuo"))->recordCount(), 1001) << punto;
    }
    // The next compaction runs to its end on the file the killed ones left.
    const auto e = esegui({QStringLiteral("answer Yes"), QStringLiteral("click Compatta"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log.contains(box(QStringLiteral("Caricamento Situazione Vuoti e Reso Vuoti "), QStringLiteral("information"),
                                   QStringLiteral("Operazione Terminata"))))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{40, 5, 25}));
}

TEST_F(Programma, AReturnKilledBetweenItsMovementsAndTheDatabaseIsCompletedOrDroppedAtTheNextStart)
{
    opzioni({QStringLiteral("CONT_RESI_DA_GEST_VUO=SI"), QStringLiteral("SERIE_NUMERAZIONERESI=V")});
    const QStringList reso10{QStringLiteral("click resovuoti"), QStringLiteral("set codice_cliente 12"),
                             QStringLiteral("key codice_cliente Tab"), QStringLiteral("set ultreso_1 10"),
                             QStringLiteral("key ultreso_1 Tab"), QStringLiteral("answer Yes"),
                             QStringLiteral("click conferma"), QStringLiteral("close")};
    const QString completato = box(QStringLiteral("Caricamento Situazione Vuoti e Reso Vuoti "),
                                   QStringLiteral("information"),
                                   QStringLiteral("Il salvataggio della Situazione Vuoti del cliente 000012 era stato "
                                                  "interrotto dopo la generazione dei movimenti di magazzino: la "
                                                  "Situazione Vuoti è stata completata."));
    const auto sospesi = [] {
        const QFileInfo db(win::resolvePath(PercorsoDbVuoti()));
        return db.dir().entryList({db.fileName() + QStringLiteral(".*")}, QDir::Files);
    };
    struct Caso {
        const char* punto;
        QStringList movimentiDopo;
        QList<int> cassaDopo;
        bool detto;
    };
    const QString oggi = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    for (const Caso& c : {Caso{"sospeso:1", {}, {40, 5, 25}, false},
                          Caso{"movimenti:1", {QStringLiteral("12 CASSA 025 10 0 20 V1 20240201")}, {30, 5, 25}, true}}) {
        QFile::remove(win::resolvePath(PercorsoDbVuoti()));
        creaDb();
        const auto ucciso =
            testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT"), azienda, reso10,
                                     {QStringLiteral("CELLARIX_ARRESTO_PROVA=") + QLatin1String(c.punto)});
        ASSERT_EQ(ucciso.stato, -1) << c.punto << " was not killed: " << ucciso.log.join(u'\n').toStdString();
        EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{40, 5, 25})) << c.punto;
        EXPECT_EQ(sospesi().size(), 1) << c.punto;

        const auto e = esegui({QStringLiteral("close")});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.log.contains(completato), c.detto) << c.punto << e.log.join(u'\n').toStdString();
        EXPECT_EQ(movimenti(), c.movimentiDopo) << c.punto;
        EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), c.cassaDopo) << c.punto;
        EXPECT_TRUE(sospesi().isEmpty()) << c.punto << sospesi().join(u' ').toStdString();
    }
}

// A return killed once its movements were stored, whose file beside the database was then lost or
// damaged: the next start completes it from the store's note (30 cases of 40 after a return of 10),
// tells it once and leaves nothing; the start after says nothing.
TEST_F(Programma, AReturnWhoseFileWasLostOrDamagedIsCompletedFromTheStore)
{
    opzioni({QStringLiteral("CONT_RESI_DA_GEST_VUO=SI"), QStringLiteral("SERIE_NUMERAZIONERESI=V")});
    const QStringList reso10{QStringLiteral("click resovuoti"), QStringLiteral("set codice_cliente 12"),
                             QStringLiteral("key codice_cliente Tab"), QStringLiteral("set ultreso_1 10"),
                             QStringLiteral("key ultreso_1 Tab"), QStringLiteral("answer Yes"),
                             QStringLiteral("click conferma"), QStringLiteral("close")};
    const QString completato = box(QStringLiteral("Caricamento Situazione Vuoti e Reso Vuoti "),
                                   QStringLiteral("information"),
                                   QStringLiteral("Il salvataggio della Situazione Vuoti del cliente 000012 era stato "
                                                  "interrotto dopo la generazione dei movimenti di magazzino: la "
                                                  "Situazione Vuoti è stata completata."));
    const QFileInfo db(win::resolvePath(PercorsoDbVuoti()));
    const auto accanto = [&] { return db.dir().entryList({db.fileName() + QStringLiteral(".*")}, QDir::Files); };
    const struct {
        const char* nome;
        QByteArray contenuto;  // null: removed
    } casi[] = {{"lost", QByteArray()}, {"cut", QByteArray(R"({"codcli":"000012","righe":[{"codice")")}, {"empty", QByteArray("")}};
    qsizetype resi = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(db.filePath());
        creaDb();
        const auto ucciso = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT"), azienda, reso10,
                                                     {QStringLiteral("CELLARIX_ARRESTO_PROVA=movimenti:1")});
        ASSERT_EQ(ucciso.stato, -1) << ucciso.log.join(u'\n').toStdString();
        const QStringList lasciati = accanto();
        ASSERT_EQ(lasciati.size(), 1);
        const QString sospeso = db.dir().filePath(lasciati[0]);
        if (c.contenuto.isNull()) {
            ASSERT_TRUE(QFile::remove(sospeso));
        } else {
            QFile f(sospeso);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.contenuto);
        }

        auto e = esegui({QStringLiteral("close")});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.log.count(completato), 1) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{30, 5, 25}));
        // One movement per return, each posted once.
        EXPECT_EQ(movimenti().size(), ++resi);
        EXPECT_EQ(accanto(), QStringList());

        e = esegui({QStringLiteral("close")});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(e.log.filter(QStringLiteral("interrotto")).isEmpty()) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{30, 5, 25}));
    }
}

// A return killed once its movements were stored, whose file beside the database was then lost and
// whose store's note keeps no change (an older program's): the next start says once that the change
// is lost, and leaves nothing beside the database, the database's own journal included.
TEST_F(Programma, AReturnWhoseChangeIsLostIsToldOnceAndLeavesNothingBesideTheDatabase)
{
    creaDb();
    opzioni({QStringLiteral("CONT_RESI_DA_GEST_VUO=SI"), QStringLiteral("SERIE_NUMERAZIONERESI=V")});
    const auto ucciso = testing::EseguiProgramma(
        QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT"), azienda,
        {QStringLiteral("click resovuoti"), QStringLiteral("set codice_cliente 12"), QStringLiteral("key codice_cliente Tab"),
         QStringLiteral("set ultreso_1 10"), QStringLiteral("key ultreso_1 Tab"), QStringLiteral("answer Yes"),
         QStringLiteral("click conferma"), QStringLiteral("close")},
        {QStringLiteral("CELLARIX_ARRESTO_PROVA=movimenti:1")});
    ASSERT_EQ(ucciso.stato, -1) << ucciso.log.join(u'\n').toStdString();
    const QFileInfo db(win::resolvePath(PercorsoDbVuoti()));
    const auto accanto = [&] {
        return db.dir().entryList({db.fileName() + QStringLiteral("*")}, QDir::Files | QDir::Hidden).filter(
            QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(db.fileName()) + QStringLiteral(".")));
    };
    const QStringList lasciati = accanto().filter(QStringLiteral(".sospeso"));
    ASSERT_EQ(lasciati.size(), 1) << accanto().join(u' ').toStdString();
    ASSERT_TRUE(QFile::remove(db.dir().filePath(lasciati[0])));
    {
        constexpr qintptr h = 0x7e59;
        ASSERT_NE(host::VBInit(h), 0);
        EXPECT_TRUE(host::SegnaConferma(h, lasciati[0].chopped(int(qstrlen(".sospeso"))), QByteArray()));
        host::VBEnd(h);
    }

    auto e = esegui({QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("è andata persa")).size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(accanto(), QStringList());
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{40, 5, 25}));

    e = esegui({QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log, QStringList());
    EXPECT_EQ(accanto(), QStringList());
}

TEST_F(Programma, TwoWorkstationsSavingOneCustomerNeverWriteStaleFigures)
{
    creaDb();
    opzioni({QStringLiteral("CONT_RESI_DA_GEST_VUO=SI"), QStringLiteral("SERIE_NUMERAZIONERESI=V")});
    const auto reso = [](int casse) {
        return QStringList{QStringLiteral("click resovuoti"), QStringLiteral("set codice_cliente 12"),
                           QStringLiteral("key codice_cliente Tab"), QStringLiteral("set ultreso_1 %1").arg(casse),
                           QStringLiteral("key ultreso_1 Tab"), QStringLiteral("answer Yes"),
                           QStringLiteral("click conferma"), QStringLiteral("close")};
    };
    // The first workstation loads the customer and, its save begun, waits; the second loads and
    // saves meanwhile.
    testing::EsitoProgramma primo;
    std::thread t([&] {
        primo = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT"), azienda, reso(5),
                                         {QStringLiteral("CELLARIX_ARRESTO_PROVA=sosta:6000")}, QStringLiteral("primo-"));
    });
    const QString registro = QDir(azienda.root()).filePath(QStringLiteral("primo-ui.log"));
    bool inAttesa = false;
    for (int i = 0; i < 300 && !inAttesa; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        QFile f(registro);
        inAttesa = f.open(QIODevice::ReadOnly) && f.readAll().contains("Vuoi salvare?");
    }
    const auto secondo = esegui(reso(10));
    t.join();
    ASSERT_TRUE(inAttesa);
    ASSERT_EQ(secondo.stato, 0) << secondo.log.join(u'\n').toStdString();
    ASSERT_EQ(primo.stato, 0) << primo.log.join(u'\n').toStdString() << primo.errori.toStdString();
    EXPECT_TRUE(primo.log.contains(box(QStringLiteral("Caricamento Situazione Vuoti e Reso Vuoti "),
                                       QStringLiteral("exclamation"),
                                       QStringLiteral("La Situazione Vuoti del cliente 000012 è stata modificata da "
                                                      "un'altra postazione dopo il caricamento: viene ricaricata.\\nLa "
                                                      "Situazione Vuoti NON è stata aggiornata e nessun movimento è "
                                                      "stato generato."))))
        << primo.log.join(u'\n').toStdString();
    // Only the second save's return: one movement, one number, the 40 cases less its 10.
    EXPECT_EQ(movimenti(), QStringList{QStringLiteral("12 CASSA 025 10 0 20 V1 20240201")});
    EXPECT_EQ(contatore(), 1);
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{30, 5, 25}));
}

// A save stopped once its change was stored whole, at the steps where the save itself or the start
// completing it tidies after it: the start that follows applies nothing again (30 cases of 40 after
// a return of 10, never 20), says once that the save had been stored and only its leftovers were
// removed (never that it completed it) and leaves nothing behind.
struct Interruzione {
    const char* salvataggio;  // where the save is killed
    const char* avvio;        // where the start completing it is killed, if it is
};

class SalvataggioInterrotto : public Programma, public ::testing::WithParamInterface<Interruzione> {};

TEST_P(SalvataggioInterrotto, IsAppliedOnceAndToldOnce)
{
    creaDb();
    opzioni({QStringLiteral("CONT_RESI_DA_GEST_VUO=SI"), QStringLiteral("SERIE_NUMERAZIONERESI=V")});
    const QString vuoti = QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT");
    const auto uccidi = [&](const QStringList& script, const char* punto) {
        const auto e = testing::EseguiProgramma(vuoti, azienda, script,
                                                {QStringLiteral("CELLARIX_ARRESTO_PROVA=") + QLatin1String(punto)});
        EXPECT_EQ(e.stato, -1) << punto << " was not killed: " << e.log.join(u'\n').toStdString();
    };
    const QString registrato = box(QStringLiteral("Caricamento Situazione Vuoti e Reso Vuoti "),
                                   QStringLiteral("information"),
                                   QStringLiteral("Il salvataggio della Situazione Vuoti del cliente 000012 era stato "
                                                  "interrotto dopo essere stato registrato per intero (Situazione "
                                                  "Vuoti e movimenti di magazzino): sono stati rimossi solo i file "
                                                  "rimasti."));
    const QList<int> applicato{30, 5, 25};
    uccidi({QStringLiteral("click resovuoti"), QStringLiteral("set codice_cliente 12"),
            QStringLiteral("key codice_cliente Tab"), QStringLiteral("set ultreso_1 10"),
            QStringLiteral("key ultreso_1 Tab"), QStringLiteral("answer Yes"), QStringLiteral("click conferma"),
            QStringLiteral("close")},
           GetParam().salvataggio);
    if (GetParam().avvio) {
        uccidi({QStringLiteral("close")}, GetParam().avvio);
        EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), applicato);
    }

    auto e = esegui({QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log.count(registrato), 1) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("interrotto")).size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), applicato);
    EXPECT_EQ(movimenti(), QStringList{QStringLiteral("12 CASSA 025 10 0 20 V1 20240201")});
    const QFileInfo db(win::resolvePath(PercorsoDbVuoti()));
    EXPECT_EQ(db.dir().entryList({db.fileName() + QStringLiteral(".*")}, QDir::Files), QStringList());
    {
        auto d = db::Database::open(PercorsoDbVuoti());
        EXPECT_EQ(d->openSnapshot(QStringLiteral("SELECT * FROM sospesiapplicati"))->recordCount(), 0);
    }

    e = esegui({QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log.filter(QStringLiteral("interrotto")).isEmpty()) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), applicato);
}

INSTANTIATE_TEST_SUITE_P(Passi, SalvataggioInterrotto,
                         ::testing::Values(Interruzione{"applicata:1", nullptr}, Interruzione{"dimenticata:1", nullptr},
                                           Interruzione{"movimenti:1", "applicata:1"},
                                           Interruzione{"movimenti:1", "dimenticata:1"}),
                         [](const ::testing::TestParamInfo<Interruzione>& i) {
                             std::string nome = std::string(i.param.salvataggio) +
                                                (i.param.avvio ? std::string("_avvio_") + i.param.avvio : "");
                             for (char& c : nome)
                                 if (c == ':')
                                     c = '_';
                             return nome;
                         });

// A save killed once its change was stored, whose note that it was applied a repair then lost: the
// question names that note in the clerk's words and what its loss means, and the start after the
// confirmation applies nothing a second time (30 cases of 40 after a return of 10, never 20).
TEST_F(Programma, ASaveWhoseAppliedNoteWasLostIsNeverAppliedTwice)
{
    creaDb();
    opzioni({QStringLiteral("CONT_RESI_DA_GEST_VUO=SI"), QStringLiteral("SERIE_NUMERAZIONERESI=V")});
    const auto ucciso = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT"), azienda, Reso10(),
                                                 {QStringLiteral("CELLARIX_ARRESTO_PROVA=applicata:1")});
    ASSERT_EQ(ucciso.stato, -1) << ucciso.log.join(u'\n').toStdString();
    const QList<int> applicato{30, 5, 25};
    ASSERT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), applicato);
    const QString file = win::resolvePath(PercorsoDbVuoti());
    ASSERT_TRUE(testing::AzzeraRadice(file, QStringLiteral("sospesiapplicati")));

    const auto e = esegui({QStringLiteral("startanswer Yes"), QStringLiteral("close")});
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QStringList domande = e.log.filter(QStringLiteral("\tYesNo\t"));
    ASSERT_EQ(domande.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(domande[0].contains(QStringLiteral("Record persi: tabella Salvataggi Vuoti Completati: tutti i record (1).")))
        << domande[0].toStdString();
    EXPECT_TRUE(domande[0].contains(QStringLiteral("\\nI Salvataggi Vuoti Completati dicono quali salvataggi della "
                                                   "Situazione Vuoti, interrotti dopo la generazione dei movimenti di "
                                                   "magazzino, erano già stati registrati")))
        << domande[0].toStdString();
    EXPECT_FALSE(e.log.join(u'\n').contains(QStringLiteral("sospesiapplicati"))) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), applicato);
    EXPECT_EQ(movimenti(), QStringList{QStringLiteral("12 CASSA 025 10 0 20 V1 20240201")});

    // Nothing waits any more: the next start applies nothing either.
    const auto poi = esegui({QStringLiteral("close")});
    EXPECT_EQ(poi.stato, 0) << poi.errori.toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), applicato);
}

// A save killed after its movements, which the next start cannot complete either (another program
// holds the database): in that run a save of the customer is refused, naming what waits, and
// writes nothing; the start after completes the waiting save over the figures it was made from.
TEST_F(Programma, ASaveIsRefusedWhileAnInterruptedSaveOfTheCustomerWaits)
{
    creaDb();
    opzioni({QStringLiteral("CONT_RESI_DA_GEST_VUO=SI"), QStringLiteral("SERIE_NUMERAZIONERESI=V")});
    const auto reso = [](int casse) {
        return QStringList{QStringLiteral("click resovuoti"), QStringLiteral("set codice_cliente 12"),
                           QStringLiteral("key codice_cliente Tab"), QStringLiteral("set ultreso_1 %1").arg(casse),
                           QStringLiteral("key ultreso_1 Tab"), QStringLiteral("answer Yes"),
                           QStringLiteral("click conferma"), QStringLiteral("close")};
    };
    const QString vuoti = QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT");
    const auto ucciso =
        testing::EseguiProgramma(vuoti, azienda, reso(10), {QStringLiteral("CELLARIX_ARRESTO_PROVA=movimenti:1")});
    ASSERT_EQ(ucciso.stato, -1) << ucciso.log.join(u'\n').toStdString();

    // The database is held while the program starts, and let go once its save begins.
    // The start waits for it (shortened for the test) and gives up.
    qputenv("CELLARIX_ATTESA_PROVA", "300");
    auto altro = db::Database::open(PercorsoDbVuoti());
    altro->beginTrans();
    bool tenuto = false;
    testing::EsitoProgramma e = testing::EseguiProgrammaFermato(
        vuoti, azienda, reso(5), QStringLiteral("inizio:1"),
        [&] {
            altro->rollback();
            altro->close();
        },
        &tenuto);
    qunsetenv("CELLARIX_ATTESA_PROVA");
    ASSERT_TRUE(tenuto) << e.log.join(u'\n').toStdString();
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("non può ancora essere completato")).size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log.contains(box(QStringLiteral("Caricamento Situazione Vuoti e Reso Vuoti "),
                                   QStringLiteral("exclamation"),
                                   QStringLiteral("La Situazione Vuoti del cliente 000012 non può essere salvata: un "
                                                  "salvataggio precedente dello stesso cliente, interrotto dopo la "
                                                  "generazione dei movimenti di magazzino, non è ancora stato "
                                                  "applicato (CASSA: in carico da 40 a 30). Chiudere e riavviare il "
                                                  "programma, che lo completerà, poi ripetere il salvataggio.\\nLa "
                                                  "Situazione Vuoti NON è stata aggiornata e nessun movimento è "
                                                  "stato generato."))))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(movimenti(), QStringList{QStringLiteral("12 CASSA 025 10 0 20 V1 20240201")});
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{40, 5, 25}));

    e = esegui({QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("è stata completata")).size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{30, 5, 25}));
    EXPECT_EQ(movimenti(), QStringList{QStringLiteral("12 CASSA 025 10 0 20 V1 20240201")});
}

// A load of the balance killed after its movements, which changed only the header (the balance is
// posted as it stands): the refusal of a save while it waits says that only the header would change.
TEST_F(Programma, TheRefusalOfASaveNamesWhatTheWaitingSaveWouldChange)
{
    creaDb();
    opzioni({QStringLiteral("CONT_RESI_DA_GEST_VUO=SI"), QStringLiteral("SERIE_NUMERAZIONERESI=V")});
    const QStringList saldo{QStringLiteral("answer Yes"), QStringLiteral("click caricamento"),
                            QStringLiteral("set codice_cliente 12"), QStringLiteral("key codice_cliente Tab"),
                            QStringLiteral("set rifbolle2 DDT 9"), QStringLiteral("answer Yes"),
                            QStringLiteral("click conferma"), QStringLiteral("close")};
    const QString vuoti = QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT");
    const auto ucciso =
        testing::EseguiProgramma(vuoti, azienda, saldo, {QStringLiteral("CELLARIX_ARRESTO_PROVA=movimenti:1")});
    ASSERT_EQ(ucciso.stato, -1) << ucciso.log.join(u'\n').toStdString();
    ASSERT_EQ(movimenti(), QStringList{QStringLiteral("12 CASSA 028 40 0 80 V1 20240201")});

    // The start waits for it (shortened for the test) and gives up.
    qputenv("CELLARIX_ATTESA_PROVA", "300");
    auto altro = db::Database::open(PercorsoDbVuoti());
    altro->beginTrans();
    bool tenuto = false;
    const auto e = testing::EseguiProgrammaFermato(
        vuoti, azienda, saldo, QStringLiteral("inizio:1"),
        [&] {
            altro->rollback();
            altro->close();
        },
        &tenuto);
    qunsetenv("CELLARIX_ATTESA_PROVA");
    ASSERT_TRUE(tenuto) << e.log.join(u'\n').toStdString();
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QStringList rifiuti = e.log.filter(QStringLiteral("non può essere salvata"));
    ASSERT_EQ(rifiuti.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(rifiuti[0], box(QStringLiteral("Caricamento Situazione Vuoti e Reso Vuoti "), QStringLiteral("exclamation"),
                              QStringLiteral("La Situazione Vuoti del cliente 000012 non può essere salvata: un "
                                             "salvataggio precedente dello stesso cliente, interrotto dopo la "
                                             "generazione dei movimenti di magazzino, non è ancora stato applicato "
                                             "(nessuna quantità, solo note su reso). Chiudere e riavviare il "
                                             "programma, che lo completerà, poi ripetere il salvataggio.\\nLa "
                                             "Situazione Vuoti NON è stata aggiornata e nessun movimento è stato "
                                             "generato.")));
    // The start before it, which could not complete it, says the same.
    EXPECT_EQ(e.log.filter(QStringLiteral("Non applicato: nessuna quantità, solo note su reso. Il prossimo avvio")).size(), 1)
        << e.log.join(u'\n').toStdString();

    // Stored anew meanwhile, it is given up with the same words, and no figures of the position are
    // named where none would change.
    {
        auto d = db::Database::open(PercorsoDbVuoti());
        d->execute(QStringLiteral("UPDATE posvuoticli SET [rifbollereso1]='DDT 7' WHERE codcli='000012'"));
    }
    const auto dopo = esegui({QStringLiteral("close")});
    ASSERT_EQ(dopo.stato, 0) << dopo.log.join(u'\n').toStdString();
    EXPECT_EQ(dopo.log, QStringList{box(QStringLiteral("Caricamento Situazione Vuoti e Reso Vuoti "),
                                        QStringLiteral("exclamation"),
                                        QStringLiteral("Il salvataggio della Situazione Vuoti del cliente 000012 era "
                                                       "stato interrotto dopo la generazione dei movimenti di magazzino "
                                                       "e non è stato applicato: la Situazione Vuoti è stata modificata "
                                                       "dopo. Non applicato: nessuna quantità, solo note su reso. "
                                                       "Verificare la Situazione Vuoti del cliente con i movimenti di "
                                                       "magazzino generati."))});
}

// A save killed after its movements, whose customer's position is stored anew before the next
// start: the start applies nothing over it (the save was made from other figures), says what the
// save would have set and what the position holds, and leaves nothing behind; the start after says
// nothing.
TEST_F(Programma, ACompletionAtTheNextStartAppliesNothingOverAPositionStoredMeanwhile)
{
    creaDb();
    opzioni({QStringLiteral("CONT_RESI_DA_GEST_VUO=SI"), QStringLiteral("SERIE_NUMERAZIONERESI=V")});
    const auto ucciso = testing::EseguiProgramma(
        QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT"), azienda,
        {QStringLiteral("click resovuoti"), QStringLiteral("set codice_cliente 12"), QStringLiteral("key codice_cliente Tab"),
         QStringLiteral("set ultreso_1 10"), QStringLiteral("key ultreso_1 Tab"), QStringLiteral("set rifbolle2 reso 10"),
         QStringLiteral("answer Yes"), QStringLiteral("click conferma"), QStringLiteral("close")},
        {QStringLiteral("CELLARIX_ARRESTO_PROVA=movimenti:1")});
    ASSERT_EQ(ucciso.stato, -1) << ucciso.log.join(u'\n').toStdString();
    {
        // Meanwhile 8 more cases reach the customer and the first note changes.
        auto d = db::Database::open(PercorsoDbVuoti());
        d->execute(QStringLiteral("UPDATE posvuotivuo SET [vuoti in carico]=48 WHERE codcli='000012' AND codvuoto='CASSA'"));
        d->execute(QStringLiteral("INSERT INTO posvuotivuo VALUES ('000012','BT',6,1,2)"));
        d->execute(QStringLiteral("UPDATE posvuoticli SET [rifbollereso1]='DDT 7' WHERE codcli='000012'"));
    }
    auto e = esegui({QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log, QStringList{box(QStringLiteral("Caricamento Situazione Vuoti e Reso Vuoti "), QStringLiteral("exclamation"),
                                     QStringLiteral("Il salvataggio della Situazione Vuoti del cliente 000012 era stato "
                                                    "interrotto dopo la generazione dei movimenti di magazzino e non è "
                                                    "stato applicato: la Situazione Vuoti è stata modificata dopo. Non "
                                                    "applicato: CASSA: in carico da 40 a 30. Situazione Vuoti attuale: "
                                                    "CASSA: in carico 48, resi 5, totale resi 25. Verificare la "
                                                    "Situazione Vuoti del cliente con i movimenti di magazzino "
                                                    "generati."))});
    EXPECT_EQ(movimenti(), QStringList{QStringLiteral("12 CASSA 025 10 0 20 V1 20240201")});
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{48, 5, 25}));
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("BT")), (QList<int>{6, 1, 2}));
    {
        auto d = db::Database::open(PercorsoDbVuoti());
        auto rs = d->openSnapshot(QStringLiteral("SELECT * FROM posvuoticli WHERE codcli='000012'"));
        EXPECT_EQ(rs->value(QStringLiteral("rifbollereso1")).toString(), QStringLiteral("DDT 7"));
        EXPECT_EQ(rs->value(QStringLiteral("rifbollereso2")).toString(), QString());
    }
    const QFileInfo db(win::resolvePath(PercorsoDbVuoti()));
    EXPECT_EQ(db.dir().entryList({db.fileName() + QStringLiteral(".*")}, QDir::Files), QStringList());

    e = esegui({QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log, QStringList());
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{48, 5, 25}));
}

TEST_F(Programma, ASeriesCounterHeldOnAnotherWorkstationStopsTheSave)
{
    ASSERT_NO_FATAL_FAILURE(primoResoNumerato());
    const QStringList reso10 = Reso10();

    // Another workstation holds the counter of series V between its read and its rewrite.
    cellarix::testing::AltroUtente altro(azienda.cartellaWindows());
    ASSERT_EQ(altro.avvio(), "ready 1");
    rec::Record chiave(rec::RecContatore::type);
    chiave.set(rec::RecContatore::CodTabella, QStringLiteral("PN "));
    chiave.image().replace(4, 10, "0 00000V  ");
    ASSERT_EQ(altro.blocca(14, chiave.image()), "1 0");

    const auto e = esegui(reso10);
    altro.termina();
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log.contains(box(QStringLiteral("Caricamento Situazione Vuoti e Reso Vuoti "), QStringLiteral("exclamation"),
                                   QStringLiteral("Il contatore relativo alla lettera <V> sul deposito <000> è in uso su "
                                                  "un'altra postazione.\\nLa Situazione Vuoti NON è stata aggiornata e "
                                                  "nessun movimento è stato generato."))))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(movimenti().size(), 1);
    EXPECT_EQ(contatore(), 1);
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{30, 5, 25}));
}

TEST_F(Programma, AContractChosenWithF4PricesTheReturnedEmpties)
{
    creaDb();
    opzioni({QStringLiteral("CONT_RESI_DA_GEST_VUO=SI"), QStringLiteral("SERIE_NUMERAZIONERESI=V")});
    const auto e = esegui({QStringLiteral("click resovuoti"), QStringLiteral("set codice_cliente 12"),
                           QStringLiteral("key codice_cliente Tab"), QStringLiteral("set Cod_Contratto CONTR"),
                           QStringLiteral("key Cod_Contratto F4"), QStringLiteral("key Lista Enter"),
                           QStringLiteral("set ultreso_1 10"), QStringLiteral("key ultreso_1 Tab"), QStringLiteral("answer Yes"),
                           QStringLiteral("click conferma"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    // 10 cases at the contract's 2,50 rather than the deposit price of 2.
    EXPECT_EQ(movimenti(), QStringList{QStringLiteral("12 CASSA 025 10 0 25 V1 20240201")}) << e.log.join(u'\n').toStdString();
    auto d = db::Database::open(PercorsoDbVuoti());
    auto rs = d->openSnapshot(QStringLiteral("SELECT * FROM posvuoticli WHERE codcli='000012'"));
    EXPECT_EQ(rs->value(QStringLiteral("Codice Contratto")).toString(), QStringLiteral("CONTR-001"));
}

// A balance typed over the selected one in mode "C" is the balance stored, whatever its sign.
TEST_F(Programma, ABalanceTypedOverTheSelectedOneIsStored)
{
    creaDb();
    // The figure selected from the keyboard, with a double click on its sign, or with Ctrl+A.
    const QStringList tastiera{QStringLiteral("key prec_0 Home"), QStringLiteral("key prec_0 Shift+End")};
    const QStringList doppioClic{QStringLiteral("dblclick prec_0")};
    const QStringList tutto{QStringLiteral("key prec_0 Ctrl+A")};
    struct Caso {
        int saldo;
        QStringList selezione;
        QStringList tasti;
        int atteso;
    };
    const Caso casi[] = {
        {-4, tastiera, {QStringLiteral("6")}, 6},
        {-4, tastiera, {QStringLiteral("7")}, 7},
        {-4, tastiera, {QStringLiteral("-"), QStringLiteral("2")}, -2},
        {0, tastiera, {QStringLiteral("6")}, 6},
        {5, tastiera, {QStringLiteral("7")}, 7},
        {-4, doppioClic, {QStringLiteral("6")}, 6},
        {-4, tutto, {QStringLiteral("7")}, 7},
        {-4, tutto, {QStringLiteral("-"), QStringLiteral("3")}, -3},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.saldo);
        SCOPED_TRACE(c.selezione.join(u' ').toStdString());
        auto d = db::Database::open(PercorsoDbVuoti());
        d->execute(QStringLiteral("DELETE FROM posvuotivuo WHERE codvuoto='BT'"));
        d->execute(QStringLiteral("INSERT INTO posvuotivuo VALUES ('000012','BT',?,0,0)"), {c.saldo});
        d->close();
        QStringList script{QStringLiteral("click caricamento"), QStringLiteral("set codice_cliente 12"),
                           QStringLiteral("key codice_cliente Tab")};
        script << c.selezione;
        for (const QString& t : c.tasti)
            script << QStringLiteral("key prec_0 ") + t;
        script << QStringLiteral("key prec_0 Tab") << QStringLiteral("answer Yes") << QStringLiteral("click conferma")
               << QStringLiteral("close");
        const auto e = esegui(script);
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("BT")), (QList<int>{c.atteso, 0, 0}))
            << e.log.join(u'\n').toStdString();
    }
}

// A save that finds the empties database or the company's data held by another program longer than it
// waits says so in words, and stores nothing.
TEST_F(Programma, ASaveThatFindsTheDataHeldByAnotherProgramSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(primoResoNumerato());
    const QStringList reso10 = Reso10();
    const QString titolo = QStringLiteral("Caricamento Situazione Vuoti e Reso Vuoti ");

    // The empties database, held for a write of another program's.
    {
        sqlite3* altro = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(win::resolvePath(PercorsoDbVuoti())).constData(), &altro), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(altro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        const auto e = esegui(reso10, {kAttesaBreve});
        sqlite3_exec(altro, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(altro);
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        const QStringList box = e.log.filter(QStringLiteral("NON è stata aggiornata"));
        ASSERT_EQ(box.size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(box[0].startsWith(
            QStringLiteral("BOX\t") + titolo +
            QStringLiteral("\texclamation\tOK\tLa Situazione Vuoti NON è stata aggiornata in quanto si è verificato "
                           "l'errore 3218: l'archivio dei vuoti ") +
            win::displayPath(PercorsoDbVuoti()) +
            QStringLiteral(" è in uso da un altro programma. Non è stato registrato nulla: riprovare quando l'altro "
                           "programma ha terminato.")))
            << box[0].toStdString();
        EXPECT_FALSE(box[0].contains(QStringLiteral("Lista Vuoti"))) << box[0].toStdString();
    }
    // The company's data, held for a write of another program's: the counter could not be read.
    {
        cellarix::testing::AltroUtente altro(azienda.cartellaWindows());
        ASSERT_EQ(altro.avvio(), "ready 1");
        ASSERT_EQ(altro.tieniArchivio(), "1 0");
        const auto e = esegui(reso10, {kAttesaBreve});
        altro.termina();
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        const QStringList box = e.log.filter(QStringLiteral("contatore"));
        ASSERT_EQ(box.size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(box[0].startsWith(QStringLiteral("BOX\t") + titolo +
                                      QStringLiteral("\texclamation\tOK\tNon è stato possibile leggere il contatore "
                                                     "relativo alla lettera <V> sul deposito <000>: i dati dell'azienda "
                                                     "sono in uso da un altro programma (archivio ")))
            << box[0].toStdString();
        EXPECT_TRUE(box[0].endsWith(QStringLiteral(").\\nLa Situazione Vuoti NON è stata aggiornata e nessun movimento "
                                                   "è stato generato. Riprovare quando l'altro programma ha terminato.")))
            << box[0].toStdString();
    }
    EXPECT_EQ(movimenti().size(), 1);
    EXPECT_EQ(contatore(), 1);
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{30, 5, 25}));
}

}  // namespace
}  // namespace cellarix::velmempt
