#include "platform/host/tests/HostFixture.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <vector>

namespace cellarix::host::prova {
namespace {

constexpr int16_t ANGART = 1;
constexpr int16_t MOVMAG = 8;
constexpr int16_t TABAZI = 14;

QByteArray tabella(int lunghezza, const QByteArray& tipo, const QByteArray& codice,
                   const QByteArray& descrizione = "")
{
    return immagine(lunghezza, {{1, tipo}, {4, codice.leftJustified(10, ' ')}, {15, descrizione}});
}

// A movement: the key-1 fields, the key-2 fields from offset 51 and a description.
QByteArray movimento(const QByteArray& dep, const QByteArray& progr, const QByteArray& art,
                     const QByteArray& data, const QByteArray& chiave2 = "",
                     const QByteArray& descrizione = "")
{
    return immagine(401, {{1, dep},
                          {4, progr},
                          {10, art.leftJustified(13, ' ')},
                          {23, data},
                          {31, data},
                          {39, "B"},
                          {40, "000123"},
                          {46, "00001"},
                          {51, chiave2},
                          {147, descrizione}});
}

class RecordManagerTest : public HostTest {};

TEST_F(RecordManagerTest, KindScanWithAPrefixEndsByItself)
{
    apri({TABAZI});
    for (const QByteArray& r :
         {tabella(225, "AZ1", ""), tabella(225, "DP ", "000", "Cantina"),
          tabella(225, "DP ", "001", "Negozio"), tabella(225, "GM ", "VI"), tabella(227, "PAZ", "")})
        scrivi(TABAZI, r);

    EXPECT_EQ(scansione(TABAZI, 1, 225, 4, 3, "DP "), QStringList({"000", "001"}));
    EXPECT_EQ(SpGetErcode(), ErcodeFineLettura);

    // Backwards too, from the last record of the kind.
    QByteArray rec(225, ' ');
    ASSERT_EQ(LetturaLastRec32(H, TABAZI, 1, rec, "DP "), 1);
    EXPECT_EQ(rec.mid(4, 3), "001");
    ASSERT_EQ(LetturaPrevRec32(H, TABAZI, rec, 1, "DP "), 1);
    EXPECT_EQ(rec.mid(4, 3), "000");
    EXPECT_LT(LetturaPrevRec32(H, TABAZI, rec, 1, "DP "), 0);
    EXPECT_EQ(SpGetErcode(), ErcodeFineLettura);

    // A kind with no records: nothing is read.
    EXPECT_LT(LetturaFirstRec32(H, TABAZI, 1, rec, "AG "), 0);
    EXPECT_EQ(SpGetErcode(), ErcodeFineLettura);
    // A scan that goes on from a record of another kind has passed the end of its own.
    rec = tabella(225, "GM ", "VI");
    EXPECT_LT(LetturaNextRec32(H, TABAZI, rec, 1, "DP "), 0);
    EXPECT_EQ(SpGetErcode(), ErcodeFuoriPrefisso);
}

TEST_F(RecordManagerTest, NextAfterADeleteReadsTheRecordThatFollowed)
{
    apri({ANGART});
    for (const char* c : {"A", "B", "C"})
        scrivi(ANGART, articolo(c));

    QByteArray rec(687, ' ');
    ASSERT_EQ(LetturaFirstRec32(H, ANGART, 1, rec), 1);
    ASSERT_EQ(LetturaNextRec32(H, ANGART, rec, 1), 1);
    ASSERT_EQ(rec.mid(1, 1), "B");
    ASSERT_EQ(CancellazioneRec32(H, ANGART, 1, rec, 0), 1);
    ASSERT_EQ(LetturaNextRec32(H, ANGART, rec, 1), 1);
    EXPECT_EQ(rec.mid(1, 1), "C");

    QByteArray b = articolo("B");
    EXPECT_LT(LetturaEqRec32(H, ANGART, 1, b, 0), 0);
    EXPECT_EQ(CancellazioneRec32(H, ANGART, 1, b, 0), -1);
    EXPECT_EQ(SpGetErcode(), ErcodeChiaveInesistente);
}

TEST_F(RecordManagerTest, EachReadOfAScanTakesThePrefixItNames)
{
    apri({TABAZI});
    for (const char* codice : {"000", "001", "002"})
        scrivi(TABAZI, tabella(225, "DP ", codice));
    QByteArray rec(225, ' ');
    ASSERT_EQ(LetturaFirstRec32(H, TABAZI, 1, rec, "D"), 1);
    ASSERT_EQ(LetturaNextRec32(H, TABAZI, rec, 1, "D"), 1);
    EXPECT_EQ(rec.mid(4, 3), "001");
    // The same text at a length of its own is another prefix, which the record in hand is outside.
    const QByteArray inMano = rec;
    EXPECT_LT(LetturaNextRec32(H, TABAZI, rec, 1, "D", 3), 0);
    EXPECT_EQ(SpGetErcode(), ErcodeFuoriPrefisso);
    EXPECT_EQ(rec, inMano);
    ASSERT_EQ(LetturaNextRec32(H, TABAZI, rec, 1, "DPX", 2), 1);
    EXPECT_EQ(rec.mid(4, 3), "002");
    EXPECT_LT(LetturaNextRec32(H, TABAZI, rec, 1, "DPX", 2), 0);
    EXPECT_EQ(SpGetErcode(), ErcodeFineLettura);
}

TEST_F(RecordManagerTest, DeleteInAKey2ScanTakesTheRecordInHandAmongEqualKeys)
{
    apri({MOVMAG});
    // Movements not tied to a document share key 2; key 1 keeps them apart.
    for (const char* a : {"A", "B", "C", "D"})
        scrivi(MOVMAG, movimento("000", "000001", a, "20260105"));

    QByteArray rec(401, ' ');
    ASSERT_EQ(LetturaFirstRec32(H, MOVMAG, 2, rec), 1);
    ASSERT_EQ(LetturaNextRec32(H, MOVMAG, rec, 2), 1);
    ASSERT_EQ(rec.mid(10, 1), "B");
    ASSERT_EQ(CancellazioneRec32(H, MOVMAG, 2, rec, 0), 1);
    QStringList resto;
    while (LetturaNextRec32(H, MOVMAG, rec, 2) > 0)
        resto << QString::fromLatin1(rec.mid(10, 1));
    EXPECT_EQ(resto, QStringList({"C", "D"}));
    EXPECT_EQ(scansione(MOVMAG, 2, 401, 10, 1), QStringList({"A", "C", "D"}));
}

TEST_F(RecordManagerTest, AKey2ScanKeepsRunsOfEqualKeysWholeWhereverItsReadsEnd)
{
    apri({MOVMAG});
    // Runs of equal key 2 of many lengths, so that a scan's successive reads end inside them, at
    // their ends and between them; each article written out of key-1 order.
    struct Gruppo {
        QByteArray chiave2;
        int quanti;
    };
    const std::vector<Gruppo> gruppi = {{"K1", 15}, {"K2", 1}, {"K3", 12}, {"L1", 7}, {"M1", 5}, {"M2", 2}};
    std::vector<std::pair<QByteArray, QByteArray>> scritti;  // key 2, article
    int n = 0;
    for (const Gruppo& g : gruppi) {
        for (int i = 0; i < g.quanti; ++i, ++n) {
            const QByteArray articolo = "A" + QByteArray::number((n * 17) % 97).rightJustified(3, '0');
            scrivi(MOVMAG, movimento("000", "000001", articolo, "20260105", g.chiave2));
            scritti.emplace_back(g.chiave2, articolo);
        }
    }
    std::sort(scritti.begin(), scritti.end());
    struct Caso {
        QString prefisso;
        QStringList atteso;
    };
    std::vector<Caso> casi = {{QString(), {}}, {QStringLiteral("K"), {}}, {QStringLiteral("K3"), {}},
                              {QStringLiteral("M"), {}}, {QStringLiteral("N"), {}}};
    for (Caso& caso : casi) {
        for (const auto& [chiave2, articolo] : scritti) {
            if (chiave2.startsWith(caso.prefisso.toLatin1()))
                caso.atteso << QString::fromLatin1(chiave2 + ' ' + articolo);
        }
    }
    for (const Caso& caso : casi) {
        QStringList visti;
        QByteArray rec(401, ' ');
        for (int r = LetturaFirstRec32(H, MOVMAG, 2, rec, caso.prefisso); r > 0;
             r = LetturaNextRec32(H, MOVMAG, rec, 2, caso.prefisso))
            visti << QString::fromLatin1(rec.mid(51, 2) + ' ' + rec.mid(10, 4));
        EXPECT_EQ(SpGetErcode(), ErcodeFineLettura);
        EXPECT_EQ(visti.join(u',').toStdString(), caso.atteso.join(u',').toStdString())
            << "prefisso " << caso.prefisso.toStdString();
    }
}

TEST_F(RecordManagerTest, DeleteByKey2OfARecordAlreadyGoneDeletesNoOther)
{
    apri({MOVMAG});
    for (const char* a : {"A", "B", "C"})
        scrivi(MOVMAG, movimento("000", "000001", a, "20260105"));

    // Two runs read B; the first deletes it, the second's deletion finds it gone.
    QByteArray letto(401, ' ');
    ASSERT_EQ(LetturaFirstRec32(H, MOVMAG, 2, letto), 1);
    ASSERT_EQ(LetturaNextRec32(H, MOVMAG, letto, 2), 1);
    ASSERT_EQ(letto.mid(10, 1), "B");
    ASSERT_EQ(CancellazioneRec32(H, MOVMAG, 2, letto, 0), 1);
    EXPECT_EQ(CancellazioneRec32(H, MOVMAG, 2, letto, 0), -1);
    EXPECT_EQ(SpGetErcode(), ErcodeChiaveInesistente);
    // A buffer whose key 2 no longer matches the stored record's is not that record either.
    QByteArray a = movimento("000", "000001", "A", "20260105", "ALTRA");
    EXPECT_EQ(CancellazioneRec32(H, MOVMAG, 2, a, 0), -1);
    EXPECT_EQ(scansione(MOVMAG, 2, 401, 10, 1), QStringList({"A", "C"}));
}

TEST_F(RecordManagerTest, RewriteInsideAScanLetsTheScanGoOn)
{
    apri({ANGART});
    for (const char* c : {"A", "B", "C"})
        scrivi(ANGART, articolo(c));

    QStringList visti;
    QByteArray rec(687, ' ');
    for (LetturaFirstRec32(H, ANGART, 1, rec); SpGetErcode() == 0;
         LetturaNextRec32(H, ANGART, rec, 1)) {
        visti << QString::fromLatin1(rec.mid(1, 1));
        rec.replace(14, 8, "rivisto ");
        ASSERT_EQ(RiscritturaRec32(H, ANGART, rec), 1);  // read without a lock
        ASSERT_EQ(UnlockCurrRec(H, ANGART), 1);
        EXPECT_EQ(SpGetErcode(), ErcodeFatto);
    }
    EXPECT_EQ(visti, QStringList({"A", "B", "C"}));
    EXPECT_EQ(scansione(ANGART, 1, 687, 14, 8), QStringList({"rivisto ", "rivisto ", "rivisto "}));
}

// A rewrite that keeps the keys and one that moves the record in key-2 order, on their own and
// inside a run that writes as one unit: every key finds the record as it now stands.
TEST_F(RecordManagerTest, ARewriteKeepsEveryKeyTrue)
{
    apri({MOVMAG});
    for (const bool unita : {false, true}) {
        SCOPED_TRACE(unita ? "in a unit" : "on its own");
        const QByteArray dep = unita ? "002" : "001";
        for (const char* a : {"A", "B", "C"})
            scrivi(MOVMAG, movimento(dep, "000001", a, "20260105", dep + "X" + a));
        if (unita) {
            ASSERT_TRUE(IniziaTransazione(H, false));
        }
        QByteArray b = movimento(dep, "000001", "B", "20260105", dep + "XB", "rivisto");
        ASSERT_EQ(RiscritturaRec32(H, MOVMAG, b), 1);
        QByteArray c = movimento(dep, "000001", "C", "20260105", dep + "W", "spostato");
        ASSERT_EQ(RiscritturaRec32(H, MOVMAG, c), 1);
        if (unita) {
            ASSERT_TRUE(ConfermaTransazione(H));
        }
        EXPECT_EQ(scansione(MOVMAG, 2, 401, 10, 1, QString::fromLatin1(dep)), QStringList({"C", "A", "B"}));
        QByteArray cercato = movimento(dep, "", "", "", dep + "XC");
        EXPECT_EQ(LetturaEqRec32(H, MOVMAG, 2, cercato, 0), -1);
        cercato = movimento(dep, "", "", "", dep + "W");
        ASSERT_EQ(LetturaEqRec32(H, MOVMAG, 2, cercato, 0), 1);
        EXPECT_EQ(cercato.mid(147, 8), "spostato");
        cercato = movimento(dep, "", "", "", dep + "XB");
        ASSERT_EQ(LetturaEqRec32(H, MOVMAG, 2, cercato, 0), 1);
        EXPECT_EQ(cercato.mid(147, 7), "rivisto");
    }
}

TEST_F(RecordManagerTest, RewriteOfAVanishedRecordAnswersMinusOne)
{
    apri({ANGART});
    scrivi(ANGART, articolo("A"));
    QByteArray letto = articolo("A");
    ASSERT_EQ(LetturaEqRec32(H, ANGART, 1, letto, 0), 1);
    ASSERT_EQ(CancellazioneRec32(H, ANGART, 1, articolo("A"), 2), 1);

    EXPECT_EQ(RiscritturaRec32(H, ANGART, letto), -1);
    EXPECT_EQ(SpGetErcode(), ErcodeChiaveInesistente);
    // The caller that checks after unlocking still learns that nothing was written.
    UnlockRec(H, ANGART, letto, 1);
    EXPECT_NE(SpGetErcode(), ErcodeFatto);
    // A rewrite identifies its record by key: it never turns into a new one.
    QByteArray rec(687, ' ');
    EXPECT_LT(LetturaFirstRec32(H, ANGART, 1, rec), 0);
}

TEST_F(RecordManagerTest, OpensAreCountedPerHandleAndFile)
{
    constexpr qintptr Form = 202;
    ASSERT_EQ(VBInit(Form), 1);
    EXPECT_EQ(VBInit(Form), 1);  // a second start changes nothing
    apri({ANGART});
    scrivi(ANGART, articolo("A"));
    apri({ANGART, ANGART}, Form);  // opened twice, with two modes

    QByteArray rec = articolo("A");
    EXPECT_GE(ChiusuraFile(Form, TABAZI), 0);  // never opened: harmless
    EXPECT_EQ(ChiusuraFile(Form, ANGART), 1);
    EXPECT_EQ(ChiusuraFile(Form, ANGART), 1);
    EXPECT_EQ(ChiusuraFile(Form, ANGART), 0);
    EXPECT_EQ(VBEnd(Form), 1);
    // The main form's open is untouched by the form's closes and end.
    EXPECT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 0), 1);
    // A handle that was never started reads what the main form opened.
    EXPECT_EQ(LetturaEqRec32(0, ANGART, 1, rec, 2), 1);

    EXPECT_EQ(ChiusuraFile(H, ANGART), 1);
    EXPECT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 0), -1);
    EXPECT_EQ(SpGetErcode(), ErcodeFileNonAperto);
    EXPECT_LT(AperturaFile(H, 7, 2), 0);  // not a host file
    EXPECT_EQ(SpGetErcode(), ErcodeFileSconosciuto);
}

TEST_F(RecordManagerTest, EachRecordKeepsItsOwnLength)
{
    apri({TABAZI, ANGART});
    // Company-table kinds of 225, 227 and 231 bytes, each ending with its own trailing bytes.
    const QByteArray deposito = tabella(225, "DP ", "000").replace(222, 3, "\x01\x02Z");
    const QByteArray parametri = tabella(227, "PAZ", "").replace(224, 3, "\x03\x04Y");
    const QByteArray agente = tabella(231, "AG ", "000007").replace(228, 3, "\x05\x06X");
    for (const QByteArray& r : {deposito, parametri, agente})
        scrivi(TABAZI, r);

    for (const QByteArray& atteso : {agente, deposito, parametri}) {
        QByteArray rec = QByteArray(231, 'x').replace(0, 14, atteso.left(14));
        ASSERT_EQ(LetturaEqRec32(H, TABAZI, 1, rec, 0), 1);
        EXPECT_EQ(rec.left(atteso.size()), atteso);
        EXPECT_EQ(rec.mid(atteso.size()), QByteArray(231 - atteso.size(), 'x'));
        EXPECT_EQ(ImmagineCorrente(H, TABAZI), atteso);
    }

    // A program with a shorter image of the article reads and rewrites its part only.
    QByteArray pieno = articolo("A").replace(684, 3, "\x07\x08W");
    scrivi(ANGART, pieno);
    QByteArray corto = articolo("A").left(631);
    ASSERT_EQ(LetturaEqRec32(H, ANGART, 1, corto, 0), 1);
    EXPECT_EQ(corto, pieno.left(631));
    corto.replace(14, 8, "corto   ");
    ASSERT_EQ(RiscritturaRec32(H, ANGART, corto), 1);
    UnlockCurrRec(H, ANGART);
    QByteArray riletto = articolo("A");
    ASSERT_EQ(LetturaEqRec32(H, ANGART, 1, riletto, 0), 1);
    EXPECT_EQ(riletto, corto + pieno.mid(631));
}

TEST_F(RecordManagerTest, TheImageOfTheRecordReadLastStaysAsItWasHandedOut)
{
    apri({ANGART});
    const QByteArray a = articolo("A", "primo");
    const QByteArray b = articolo("B", "secondo");
    scrivi(ANGART, a);
    scrivi(ANGART, b);
    QByteArray rec = articolo("A");
    ASSERT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 0), 1);
    const QByteArray data = ImmagineCorrente(H, ANGART);
    // Reads of records of the same length, found and not, change nothing already handed out.
    for (const QByteArray& chiave : {QByteArray("B"), QByteArray("Z"), QByteArray("A"), QByteArray("B")}) {
        rec = articolo(chiave);
        LetturaEqRec32(H, ANGART, 1, rec, 0);
    }
    EXPECT_EQ(data, a);
    EXPECT_EQ(ImmagineCorrente(H, ANGART), b);
    rec = articolo("Z");
    EXPECT_LT(LetturaEqRec32(H, ANGART, 1, rec, 0), 0);
    EXPECT_EQ(ImmagineCorrente(H, ANGART), b);

    // A scan long enough to be read ahead many rows at a time: every image handed out stays as
    // it was, and the scan's end leaves the last one as the record read last.
    QList<QByteArray> scritti = {a, b};
    for (int i = 0; i < 60; ++i) {
        scritti << articolo("C" + QByteArray::number(i).rightJustified(2, '0'), "scansione");
        scrivi(ANGART, scritti.back());
    }
    QList<QByteArray> dati;
    rec = articolo("");
    for (int r = LetturaFirstRec32(H, ANGART, 1, rec); r > 0; r = LetturaNextRec32(H, ANGART, rec, 1)) {
        EXPECT_EQ(ImmagineCorrente(H, ANGART), rec);
        dati << ImmagineCorrente(H, ANGART);
    }
    EXPECT_EQ(SpGetErcode(), ErcodeFineLettura);
    EXPECT_EQ(dati, scritti);
    EXPECT_EQ(ImmagineCorrente(H, ANGART), scritti.back());
}

TEST_F(RecordManagerTest, AFailedReadLeavesTheBufferAsItWas)
{
    apri({ANGART});
    scrivi(ANGART, articolo("B", "unico"));
    const QByteArray prima = articolo("Z", "resti del record precedente");

    struct Caso {
        const char* nome;
        std::function<int16_t(QByteArray&)> leggi;
        int16_t codice;
    };
    const Caso casi[] = {
        {"Eq", [](QByteArray& r) { return LetturaEqRec32(H, ANGART, 1, r, 0); }, ErcodeChiaveInesistente},
        {"Eq mode 1", [](QByteArray& r) { return LetturaEqRec32(H, ANGART, 1, r, 1); }, ErcodeChiaveInesistente},
        {"Next", [](QByteArray& r) { return LetturaNextRec32(H, ANGART, r, 1); }, ErcodeFineLettura},
        {"Gen", [](QByteArray& r) { return LetturaGenRec32(H, ANGART, 1, r, 0, ""); }, ErcodeFineLettura},
        {"First", [](QByteArray& r) { return LetturaFirstRec32(H, ANGART, 1, r, "X"); }, ErcodeFineLettura},
        {"Key", [](QByteArray& r) { return LetturaEqRec32(H, ANGART, 2, r, 0); }, ErcodeChiaveSconosciuta},
    };
    for (const Caso& c : casi) {
        QByteArray rec = prima;
        EXPECT_LT(c.leggi(rec), 0) << c.nome;
        EXPECT_EQ(SpGetErcode(), c.codice) << c.nome;
        EXPECT_EQ(rec, prima) << c.nome;
    }
}

TEST_F(RecordManagerTest, ADuplicateKeyIsRefused)
{
    apri({ANGART});
    scrivi(ANGART, articolo("A", "primo"));
    EXPECT_EQ(ScritturaRec32(H, ANGART, articolo("A", "secondo")), -1);
    EXPECT_EQ(SpGetErcode(), ErcodeChiaveDoppia);
    EXPECT_GE(SpGetErcode(), 1);
    EXPECT_LE(SpGetErcode(), 9511);  // the registers count it as an error
    EXPECT_EQ(scansione(ANGART, 1, 687, 14, 7), QStringList({"primo  "}));
}

TEST_F(RecordManagerTest, ErcodeKeepsItsValueUntilTheNextCall)
{
    apri({ANGART});
    QByteArray rec = articolo("A");
    LetturaEqRec32(H, ANGART, 1, rec, 0);
    EXPECT_EQ(SpGetErcode(), ErcodeChiaveInesistente);
    EXPECT_EQ(SpGetErcode(), ErcodeChiaveInesistente);
    scrivi(ANGART, articolo("A"));
    EXPECT_EQ(SpGetErcode(), ErcodeFatto);
}

TEST_F(RecordManagerTest, GenReadsTheFirstKeyEqualOrGreater)
{
    apri({ANGART});
    scrivi(ANGART, articolo("A001"));
    scrivi(ANGART, articolo("A003"));

    struct Caso {
        const char* cercato;
        int16_t risultato;
        int16_t codice;
        const char* letto;
    };
    for (const Caso& c : {Caso{"A001", 1, ErcodeFatto, "A001"}, Caso{"A002", 1, ErcodeChiaveMaggiore, "A003"},
                          Caso{" ", 1, ErcodeChiaveMaggiore, "A001"}, Caso{"B", -1, ErcodeFineLettura, "B"}}) {
        QByteArray rec = articolo(c.cercato);
        EXPECT_EQ(LetturaGenRec32(H, ANGART, 1, rec, 0, ""), c.risultato) << c.cercato;
        EXPECT_EQ(SpGetErcode(), c.codice) << c.cercato;
        EXPECT_EQ(rec.mid(1, 4).trimmed(), QByteArray(c.letto)) << c.cercato;
    }
}

TEST_F(RecordManagerTest, MovementKey1GroupsEachArticleInArticleOrder)
{
    apri({MOVMAG});
    // In the order of the listed fields (deposit, number, article) the articles would interleave.
    const QByteArray movimenti[] = {
        movimento("000", "000001", "VINO02", "20260110", "", "m1"),
        movimento("000", "000002", "VINO01", "20260111", "", "m2"),
        movimento("001", "000001", "VINO02", "20260112", "", "m3"),
        movimento("001", "000002", "VINO01", "20260113", "", "m4"),
        movimento("002", "000001", "VINO03", "20260114", "", "m5"),
    };
    for (const QByteArray& m : movimenti)
        scrivi(MOVMAG, m);

    EXPECT_EQ(scansione(MOVMAG, 1, 401, 147, 2), QStringList({"m2", "m4", "m1", "m3", "m5"}));

    // Every key field set: the equality read finds that very movement.
    for (const QByteArray& m : movimenti) {
        QByteArray rec = m;
        rec.replace(147, 30, QByteArray(30, ' '));
        ASSERT_EQ(LetturaEqRec32(H, MOVMAG, 1, rec, 0), 1);
        EXPECT_EQ(rec, m);
    }
    // Only the article set: the generic read lands on its first movement.
    QByteArray rec = immagine(401, {{10, "VINO02"}});
    ASSERT_EQ(LetturaGenRec32(H, MOVMAG, 1, rec, 0, ""), 1);
    EXPECT_EQ(rec.mid(147, 2), "m1");
    EXPECT_EQ(SpGetErcode(), ErcodeChiaveMaggiore);
    // A prefix on key 1 selects an article.
    EXPECT_EQ(scansione(MOVMAG, 1, 401, 147, 2, "VINO01"), QStringList({"m2", "m4"}));
}

TEST_F(RecordManagerTest, KeyGivenAsTextAndKindsWithKeysOfTheirOwn)
{
    constexpr int16_t ORDINI = 23;
    apri({ANGART, ORDINI});
    scrivi(ANGART, articolo("VINO01"));
    EXPECT_EQ(EsisteKey(H, ANGART, 1, "VINO01"), 1);
    EXPECT_EQ(SpGetErcode(), ErcodeFatto);
    EXPECT_EQ(EsisteKey(H, ANGART, 1, "VINO0"), 0);
    EXPECT_EQ(SpGetErcode(), ErcodeChiaveInesistente);

    // An order header and its rows share the first 12 key bytes; a row adds its number.
    const QByteArray testata = immagine(499, {{1, "TI000A000042"}, {13, "HDR"}});
    scrivi(ORDINI, testata);
    for (const char* riga : {"001", "002"})
        scrivi(ORDINI, immagine(491, {{1, "RI000A000042"}, {13, riga}}));
    EXPECT_EQ(scansione(ORDINI, 1, 499, 13, 3, "R"), QStringList({"001", "002"}));
    QByteArray rec = immagine(499, {{1, "TI000A000042"}});
    ASSERT_EQ(LetturaEqRec32(H, ORDINI, 1, rec, 0), 1);
    EXPECT_EQ(rec, testata);
}

TEST(RecordManagerStartTest, WithoutAStoreNothingStartsOrOpens)
{
    cellarix::testing::TempCompany azienda;
    ASSERT_TRUE(azienda.isValid());
    ASSERT_TRUE(QFile::remove(FileArchivio(azienda.cartellaArchivi())));
    EXPECT_EQ(VBInit(5), 0);
    EXPECT_LT(AperturaFile(5, ANGART, 0), 0);
    EXPECT_EQ(SpGetErcode(), ErcodeArchivioMancante);
    EXPECT_EQ(VBEnd(5), 1);  // the session the open made; harmless
}

TEST(RecordManagerStartTest, AFormsSessionEndingLeavesTheFilesOfAHandleNeverStarted)
{
    cellarix::testing::TempCompany azienda;
    ASSERT_TRUE(azienda.isValid());
    constexpr qintptr Programma = 9, Form = 10;
    ASSERT_EQ(AperturaFile(Programma, ANGART, 2), 1);  // no VBInit: the configuration's company
    ASSERT_EQ(VBInit(Form), 1);
    ASSERT_EQ(AperturaFile(Form, ANGART, 0), 1);
    ASSERT_EQ(ScritturaRec32(Form, ANGART, articolo("A")), 1);
    ASSERT_EQ(ChiusuraFile(Form, ANGART), 1);
    ASSERT_EQ(VBEnd(Form), 1);

    QByteArray rec(687, ' ');
    EXPECT_EQ(LetturaFirstRec32(Programma, ANGART, 1, rec), 1) << SpGetErcode();
    EXPECT_EQ(rec.mid(1, 1), "A");
    EXPECT_EQ(ChiusuraFile(Programma, ANGART), 1);
}

}  // namespace
}  // namespace cellarix::host::prova
