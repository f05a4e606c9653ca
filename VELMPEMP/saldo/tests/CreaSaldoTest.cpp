// The opening empties balances on a small company: what the history nets to per customer and empty,
// posted and read back with the data tool; a second run that finds them; the refusals; a run that
// posts nothing because one of its movements is refused.
#include "VELMPEMP/saldo/CreaSaldo.h"
#include "VELMPEMP/saldo/tests/AziendaSaldo.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"
#include "testing/AltroUtente.h"
#include "testing/Programma.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <sqlite3.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmpemp {
namespace {

constexpr qintptr H = 5150;

class CreaSaldo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CaricaAziendaSaldo(azienda));
        ASSERT_EQ(host::VBInit(H), 1);
        for (int16_t file : {host::file::ANAGRA, host::file::CLIFOR, host::file::TABAZI, host::file::TABCOM,
                             host::file::ANGART, host::file::MOVMAG, host::file::STOMAG})
            ASSERT_GE(host::AperturaFile(H, file, 2), 0) << file;
        richiesta.hWnd = H;
        richiesta.titolo = QStringLiteral("Stampa/Manutenzione  Vuoti");
        richiesta.dtApertura = QStringLiteral("01/01/2025");
        richiesta.causaleSaldoIniziale = QStringLiteral("105");
        richiesta.codiceDeposito = QStringLiteral("000");
        richiesta.dataInizio = 20240101;
        richiesta.dataFine = 20241231;
        richiesta.clienteDa = QStringLiteral("000001");
        richiesta.clienteA = QStringLiteral("999999");
        richiesta.tipoCausale = [this](const QString& causale) { return tipoCausale(causale); };
    }
    void TearDown() override { host::VBEnd(H); }

    // The empties kind of a causal as the statements window gives it; a missing causal answers
    // what the test chose.
    int16_t tipoCausale(const QString& causale)
    {
        rec::Record r(rec::RecCaum::type);
        r.set(rec::RecCaum::CodTabella, QStringLiteral("CM "));
        r.set(rec::RecCaum::CodCaum, causale);
        if (host::LetturaEqRec32(H, host::file::TABCOM, 1, r.image(), 0) <= 0) {
            domande << causale;
            return rispostaCausaleMancante;
        }
        return int16_t(vb::Val(r.get(rec::RecCaum::SegnoCausale)));
    }

    // The movements of MOVMAG as "customer article quantity reversal value document type date causal",
    // in posting order.
    QStringList movimenti()
    {
        QString errore;
        QList<QJsonObject> m =
            testing::DumpFile(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), azienda, host::file::MOVMAG, &errore);
        EXPECT_TRUE(errore.isEmpty()) << errore.toStdString();
        std::sort(m.begin(), m.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(u"RigaMov").toString() < b.value(u"RigaMov").toString();
        });
        QStringList r;
        for (const QJsonObject& o : m)
            r << QStringLiteral("%1 %2 %3 %4 %5 [%6]%7 %8 %9 %10")
                     .arg(o.value(u"CodClFo").toInt())
                     .arg(o.value(u"CodArt").toString().trimmed())
                     .arg(o.value(u"QtaMov").toDouble())
                     .arg(o.value(u"StornoMov").toString())
                     .arg(o.value(u"ValoreMov").toDouble())
                     .arg(o.value(u"NumDoc").toString(), o.value(u"TipoDocMov").toString(),
                          o.value(u"DataReg").toString(), o.value(u"DataDocMov").toString(),
                          o.value(u"CodCausale").toString());
        return r;
    }

    QString log() const { return registro.lines().join(u'\n'); }

    testing::TempCompany azienda;
    ui::UiRecorder registro;
    ui::ScopedUi usa{registro};
    RichiestaSaldo richiesta;
    int16_t rispostaCausaleMancante = 0;
    QStringList domande;
};

const QStringList aperture = {
    // 3 delivered and 5 returned as a negative delivery: 2 back, carried as a reversal, value 0 as 1.
    QStringLiteral("12 CASSA 2 1 1 [ 1]A 20250101 20250101 105"),
    // 10 delivered, 4 returned; the values add up.
    QStringLiteral("12 VUO1 6 0 7.25 [ 2]A 20250101 20250101 105"),
    // An article of subgroup "vuo", whatever its group; its value keeps its cents.
    QStringLiteral("15 FUSTO 2 0 60 [ 3]A 20250101 20250101 105"),
    // 8 delivered, a delivery of 3 reversed, a return of 2 and its reversal: 5.
    QStringLiteral("15 VUO1 5 0 2.5 [ 4]A 20250101 20250101 105"),
};

TEST_F(CreaSaldo, NetBalancesArePostedOnceAndASecondRunFindsThem)
{
    EXPECT_EQ(Crea_Mov_Da_StoMag(richiesta), 4) << log().toStdString();
    EXPECT_EQ(movimenti(), aperture) << log().toStdString();
    EXPECT_TRUE(registro.lines().isEmpty()) << log().toStdString();

    // Again, and for one customer only: nothing more is posted, and the user is told why.
    for (const QString& da : {QStringLiteral("1"), QStringLiteral("15")}) {
        registro = {};
        richiesta.clienteDa = da;
        EXPECT_EQ(Crea_Mov_Da_StoMag(richiesta), 0);
        EXPECT_EQ(movimenti(), aperture);
        EXPECT_EQ(registro.lines().filter(QStringLiteral("esistono già")).size(), 1) << log().toStdString();
    }
    // Another opening date is another opening.
    registro = {};
    richiesta.clienteDa = QStringLiteral("15");
    richiesta.dtApertura = QStringLiteral("02/01/2025");
    EXPECT_EQ(Crea_Mov_Da_StoMag(richiesta), 2) << log().toStdString();
    EXPECT_EQ(movimenti().size(), 6);
}

TEST_F(CreaSaldo, RefusalsPostNothing)
{
    struct Caso {
        const char* causale;
        const char* data;
        const char* messaggio;
    };
    const Caso casi[] = {
        {"", "01/01/2025", "la causale da utilizzare per l'apertura sotto il parametro <Caus_x_Saldo_Iniziale>"},
        {"105", "31/02/2025", "La Data di Apertura del Saldo Vuoti non è corretta"},
        {"105", "__/__/____", "La Data di Apertura del Saldo Vuoti non è corretta"},
        {"105", "1/1/2025", "La Data di Apertura del Saldo Vuoti non è corretta"},
    };
    for (const Caso& c : casi) {
        registro = {};
        richiesta.causaleSaldoIniziale = QString::fromUtf8(c.causale);
        richiesta.dtApertura = QString::fromUtf8(c.data);
        EXPECT_EQ(Crea_Mov_Da_StoMag(richiesta), 0);
        EXPECT_EQ(registro.lines().filter(QString::fromUtf8(c.messaggio)).size(), 1) << c.data << log().toStdString();
    }
    EXPECT_TRUE(movimenti().isEmpty());
}

// The run's note refused by the store while the store itself takes writes: without its note a run
// killed after its printout was handed over would never be told, so nothing is posted and the user is
// told why.
TEST_F(CreaSaldo, ARunWhoseNoteTheStoreRefusesPostsNothing)
{
    const QString archivio = QDir(azienda.cartellaArchivi()).filePath(QStringLiteral("host.db"));
    ASSERT_TRUE(QFile::exists(archivio)) << archivio.toStdString();
    sqlite3* altro = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(archivio).constData(), &altro), SQLITE_OK);
    const auto esegui = [&](const char* sql) {
        char* errore = nullptr;
        EXPECT_EQ(sqlite3_exec(altro, sql, nullptr, nullptr, &errore), SQLITE_OK) << (errore ? errore : "");
        sqlite3_free(errore);
    };
    esegui("CREATE TRIGGER nota_rifiutata BEFORE INSERT ON confermati BEGIN SELECT RAISE(ABORT, 'nota rifiutata'); END");
    EXPECT_EQ(Crea_Mov_Da_StoMag(richiesta), 0);
    EXPECT_EQ(registro.lines().filter(QString::fromUtf8("Impossibile registrare i movimenti di magazzino: ")).size(), 1)
        << log().toStdString();
    EXPECT_EQ(registro.lines().filter(QString::fromUtf8(" Nessun movimento di apertura è stato registrato.")).size(), 1)
        << log().toStdString();
    EXPECT_TRUE(movimenti().isEmpty()) << log().toStdString();
    // The note taken again, the same run posts all.
    esegui("DROP TRIGGER nota_rifiutata");
    sqlite3_close(altro);
    registro = {};
    EXPECT_EQ(Crea_Mov_Da_StoMag(richiesta), 4) << log().toStdString();
    EXPECT_EQ(movimenti(), aperture);
}

// Another program holds the company's store. Let go within the wait, the run waits for it and posts
// all; held past the wait, the run stops before its note as before its movements, and says why.
TEST_F(CreaSaldo, AStoreHeldElsewhereIsWaitedForOrTheRunStopsAndSaysWhy)
{
    {
        testing::AltroUtente altro(azienda.cartellaWindows());
        ASSERT_EQ(altro.tieniArchivio(), "1 0");
        host::ImpostaAttesaArchivio(300);
        EXPECT_EQ(Crea_Mov_Da_StoMag(richiesta), 0);
        host::ImpostaAttesaArchivio(10000);
        EXPECT_EQ(registro.lines().filter(QString::fromUtf8(
                      "\texclamation\tOK\tImpossibile registrare i movimenti di magazzino: i dati dell'azienda sono "
                      "in uso da un altro programma (archivio ")).size(), 1) << log().toStdString();
        EXPECT_EQ(registro.lines().filter(QString::fromUtf8(
                      ". Nessun movimento di apertura è stato registrato. Il lavoro si può ripetere quando l'altro "
                      "programma ha terminato.")).size(), 1) << log().toStdString();
        ASSERT_EQ(altro.lasciaArchivio(), "1 0");
    }
    EXPECT_TRUE(movimenti().isEmpty());
    // No note of it is left for a start to tell.
    EXPECT_TRUE(GenerazioniInterrotte(H).isEmpty());

    registro = {};
    std::atomic<int> tenuto{0};
    std::thread altro([&] {
        testing::AltroUtente utente(azienda.cartellaWindows());
        tenuto = utente.tieniArchivio() == "1 0" ? 1 : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        utente.lasciaArchivio();
    });
    // Bounded by the other program's start.
    while (tenuto == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int16_t postati = tenuto == 1 ? Crea_Mov_Da_StoMag(richiesta) : int16_t(-1);
    altro.join();
    EXPECT_EQ(postati, 4) << log().toStdString();
    EXPECT_EQ(movimenti(), aperture) << log().toStdString();
    EXPECT_TRUE(registro.lines().isEmpty()) << log().toStdString();
}

TEST_F(CreaSaldo, AMovementTheLibraryRefusesLeavesTheWholeRunUnposted)
{
    // Customer 30 is missing from CLIFOR: the library refuses its movement.
    QString errore;
    ASSERT_TRUE(azienda.carica(R"({"type": "RecStomag", "CodDep": "000", "ProgrMov": "000000", "CodArt": "VUO1", "DataReg": "20240501", "DataDocMov": "20240501", "TipoDocMov": "B", "NumDoc": "9", "RigaMov": "00099", "StornoMov": "0", "CodCausale": "100", "IndClFo": "C", "CodClFo": 30, "QtaMov": 7})",
                               &errore))
        << errore.toStdString();
    EXPECT_EQ(Crea_Mov_Da_StoMag(richiesta), 0);
    EXPECT_TRUE(movimenti().isEmpty());
    EXPECT_EQ(registro.lines(),
              (QStringList{QStringLiteral("BEEP"),
                           QStringLiteral("BOX\t\tnone\tOK\tSi sono riscontrati errori o incoerenze nella scrittura del "
                                          "movimento di magazzino relativa all'articolo VUO1         "),
                           QStringLiteral("BOX\tStampa/Manutenzione  Vuoti\tinformation\tOK\tMovimenti non generati: 1 "
                                          "su 5. Nessun movimento di apertura è stato registrato.")}))
        << log().toStdString();
}

TEST_F(CreaSaldo, AMissingCausalAsksAndStopsOrDropsTheMovement)
{
    QString errore;
    ASSERT_TRUE(azienda.carica(R"({"type": "RecStomag", "CodDep": "000", "ProgrMov": "000000", "CodArt": "VUO1", "DataReg": "20240501", "DataDocMov": "20240501", "TipoDocMov": "B", "NumDoc": "9", "RigaMov": "00099", "StornoMov": "0", "CodCausale": "077", "IndClFo": "C", "CodClFo": 12, "QtaMov": 7})",
                               &errore))
        << errore.toStdString();
    rispostaCausaleMancante = 9999;
    EXPECT_EQ(Crea_Mov_Da_StoMag(richiesta), 0);
    EXPECT_EQ(domande, QStringList{QStringLiteral("077")});
    EXPECT_TRUE(movimenti().isEmpty());

    rispostaCausaleMancante = 0;
    EXPECT_EQ(Crea_Mov_Da_StoMag(richiesta), 4) << log().toStdString();
    EXPECT_EQ(movimenti(), aperture);
}

}  // namespace
}  // namespace cellarix::velmpemp
