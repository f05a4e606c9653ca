// The register skeleton on a small company: deposit progressives at each register's position, the
// page frame, the tables, the causal check and the counterpart read.
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "registers/Avvio.h"
#include "registers/Campi.h"
#include "registers/Capienza.h"
#include "registers/Causali.h"
#include "registers/Consultazioni.h"
#include "registers/Immagini.h"
#include "registers/ListaOrdinata.h"
#include "registers/Movimento.h"
#include "registers/Pagina.h"
#include "registers/Progressivi.h"
#include "registers/Registrazioni.h"
#include "registers/StampaRegistro.h"
#include "registers/Tabelle.h"
#include "registers/Unita.h"
#include "shared/codec/Cp1252.h"
#include "shared/helpers/FileSospeso.h"
#include "shared/helpers/FormattaColonna.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"
#include "testing/AltroUtente.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>
#include <random>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace cellarix::registri {
namespace {

using ui::Answer;

class Registri : public ::testing::Test {
protected:
    static constexpr qintptr H = 7171;

    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        QString errore;
        ASSERT_TRUE(azienda.carica(R"(
{"type":"RecDeposito","CodTabella":"DP ","CodDeposito":"001","DescrDeposito":"Cantina","UltStampaReg":"  31122015            01062016","UltRigaReg":"    000120              000007"}
{"type":"RecDeposito","CodTabella":"DP ","CodDeposito":"002","DescrDeposito":"Magazzino"}
{"type":"RecCaum","CodTabella":"CM ","CodCaum":"001","DescrCausale":"Acquisti","SegnoCausale":"1"}
{"type":"RecCaum","CodTabella":"CM ","CodCaum":"002","DescrCausale":"Vendite","SegnoCausale":"2"}
{"type":"RecCaum","CodTabella":"CM ","CodCaum":"003","DescrCausale":"Rettifica","SegnoCausale":"X"}
{"type":"RecAngart","CodArt":"CAT01","DescrArt":"Rosso da tavola","GruppoMerc":"TV","SottogruppoMerc":"CAT"}
{"type":"RecAngart","CodArt":"CAT02","DescrArt":"Bianco","GruppoMerc":"TV","SottogruppoMerc":"cat"}
{"type":"RecAngart","CodArt":"CAT03","DescrArt":"Minuscolo","GruppoMerc":"tv","SottogruppoMerc":"CAT"}
{"type":"RecAngart","CodArt":"OLIO1","DescrArt":"Extravergine","GruppoMerc":"TV","SottogruppoMerc":"CAO"}
{"type":"RecAngart","CodArt":"F075","DescrArt":"Bottiglia","GruppoMerc":"TV","SottogruppoMerc":"FRM","Capacita":0.75}
{"type":"RecAngart","CodArt":"F100","DescrArt":"Fusto","GruppoMerc":"TV","SottogruppoMerc":"FRM","Capacita":100}
{"type":"RecAngart","CodArt":"F150","DescrArt":"Magnum","GruppoMerc":"TV","SottogruppoMerc":"frm","Capacita":1.5}
{"type":"RecAnagra","CodClienteAna":"000010","RagioneSociale":"Enoteca Rossi","CodNazione":"IT"}
{"type":"RecAnagra","CodClienteAna":"000011","RagioneSociale":"Weinhaus","CodNazione":"DE"}
{"type":"RecClifor","TipoClFo":"C","CodClienteAna":"000010"}
{"type":"RecClifor","TipoClFo":"F","CodClienteAna":"000011"}
)",
                                   &errore))
            << errore.toStdString();
        ASSERT_EQ(host::VBInit(H), 1);
        for (int16_t f : {0, 1, 3, 14, 15})
            host::AperturaFile(H, f, 2);
        scoped = std::make_unique<ui::ScopedUi>(recorder);
    }
    void TearDown() override
    {
        scoped.reset();
        host::VBEnd(H);
    }

    testing::TempCompany azienda;
    ui::UiRecorder recorder;
    std::unique_ptr<ui::ScopedUi> scoped;
};

TEST_F(Registri, ProgressivesLiveAtEachRegistersOwnPosition)
{
    EXPECT_EQ(LeggiProgressiviDeposito(H, QStringLiteral("001"), 3), QStringLiteral("31122015000120"));
    EXPECT_EQ(LeggiProgressiviDeposito(H, QStringLiteral("001"), 23), QStringLiteral("01062016000007"));
    EXPECT_EQ(LeggiProgressiviDeposito(H, QStringLiteral("009"), 3), QString());

    ASSERT_TRUE(ScriviProgressiviDeposito(H, QStringLiteral("001"), 23, QStringLiteral("20161231"), 125, QString()));
    EXPECT_EQ(LeggiProgressiviDeposito(H, QStringLiteral("001"), 23), QStringLiteral("31122016000125"));
    // The wine register's positions are untouched.
    EXPECT_EQ(LeggiProgressiviDeposito(H, QStringLiteral("001"), 3), QStringLiteral("31122015000120"));

    // An empty last date keeps the stored one; the line number is written all the same.
    ASSERT_TRUE(ScriviProgressiviDeposito(H, QStringLiteral("001"), 3, QString(), 7, QString()));
    EXPECT_EQ(LeggiProgressiviDeposito(H, QStringLiteral("001"), 3), QStringLiteral("31122015000007"));

    // A deposit that cannot be read is never written, and the user is told.
    EXPECT_FALSE(ScriviProgressiviDeposito(H, QStringLiteral("009"), 3, QStringLiteral("20161231"), 1,
                                           QStringLiteral("Titolo")));
    EXPECT_EQ(recorder.lines(), QStringList{QStringLiteral(
                                    "BOX\tTitolo\tinformation\tOK\tNon sono stati aggiornati i progressivi sul deposito <009>")});
}

TEST(DataIniziale, FollowsTheLastDefinitivePrint)
{
    const QDate oggi(2026, 5, 4);
    EXPECT_EQ(DataInizialeProposta(QStringLiteral("31122015000120"), oggi), QStringLiteral("01/01/2016"));
    EXPECT_EQ(DataInizialeProposta(QStringLiteral("00000000000000"), oggi), QStringLiteral("01/01/2026"));
    EXPECT_EQ(DataInizialeProposta(QString(), oggi), QStringLiteral("01/01/2026"));
    // A stored date that is no date proposes today.
    EXPECT_EQ(DataInizialeProposta(QStringLiteral("45132015000120"), oggi), QStringLiteral("04/05/2026"));
    // The same deposit chosen again keeps a typed start date; another one replaces it.
    EXPECT_EQ(DataInizialeDopoScelta(QStringLiteral("31122015000120"), false, QStringLiteral("15/03/2016"), oggi),
              std::nullopt);
    EXPECT_EQ(DataInizialeDopoScelta(QStringLiteral("31122015000120"), true, QStringLiteral("15/03/2016"), oggi),
              QStringLiteral("01/01/2016"));
    EXPECT_EQ(DataInizialeDopoScelta(QStringLiteral("31122015000120"), false, QStringLiteral("__/__/____"), oggi),
              QStringLiteral("01/01/2016"));
}

TEST(Pagina, FramesPagesAndStrikesTheFreeLines)
{
    PaginaRegistro p;
    QStringList scritte;
    int espulsioni = 0;
    bool stampante = false;
    p.uscita.riga = [&](QString& r) { scritte << r; };
    p.uscita.espelli = [&] { ++espulsioni; };
    p.uscita.suStampante = [&] { return stampante; };
    p.LunghezzaPagina = 66;
    p.MargineAlto = 3;
    p.MargineBasso = 3;
    for (int i = 0; i < 8; ++i)
        p.RigheTestata[i] = QStringLiteral("T%1").arg(i);
    p.RigheTestata[1] = QString(132, u'=');
    p.RigheTestata[9] = QString(132, u'*');

    // 66 - 8 - 3 - 3 - 4 = 48 body lines; the 49th starts page 2 without a closing line off the printer.
    p.inizia();
    for (int i = 1; i <= 49; ++i)
        p.scrivi(QStringLiteral("L%1").arg(i));
    EXPECT_EQ(scritte.size(), 2 * 11 + 49);
    EXPECT_EQ(scritte[11 + 48 + 3 + 1].mid(124, 4), QStringLiteral("0002"));
    EXPECT_EQ(espulsioni, 0);
    EXPECT_EQ(p.Cr, 47);

    // The close: the closing line and a diagonal over Cr - 1 lines.
    scritte.clear();
    p.Cr = 4;
    p.ChiusuraPagina();
    EXPECT_EQ(scritte, (QStringList{QString(132, u'*'), QStringLiteral(" ***"), QStringLiteral("   ***"),
                                    QStringLiteral("     ***")}));
    scritte.clear();
    p.Cr = 1;
    p.ChiusuraPagina();
    EXPECT_EQ(scritte.size(), 1);

    // On the printer a page that follows another is closed and ejected first; the first never is.
    stampante = true;
    scritte.clear();
    p.inizia();
    p.NuovaPagina();
    EXPECT_EQ(espulsioni, 0);
    p.NuovaPagina();
    EXPECT_EQ(espulsioni, 1);
    EXPECT_EQ(scritte[11], QString(132, u'*'));
    // Page numbers keep their last four digits.
    p.npag = 12344;
    p.NuovaPagina();
    EXPECT_EQ(p.RigheTestata[1].mid(124, 4), QStringLiteral("2345"));
}

TEST_F(Registri, TablesHoldTheRegistersCategoriesAndFormats)
{
    TabelleRegistro t;
    OpzioniTabelle o;
    o.accisa = [](const QString& c) { return c.startsWith(QLatin1String("CAT01")) ? 2.5 : 0.0; };
    t.InitCatForTap(H, o, QStringLiteral("Titolo"));
    // Lower-case subgroups count, a lower-case group does not; the oil category is another register's.
    ASSERT_EQ(t.PCatVin(), 2);
    EXPECT_EQ(t.CercaCatVino(QStringLiteral("CAT02        ")), QStringLiteral("Bianco").leftJustified(30) + " 2");
    EXPECT_EQ(PosizioneCategoria(t.CercaCatVino(QStringLiteral("CAT02        "))), 2);
    EXPECT_EQ(t.CercaCatVino(QStringLiteral("CAT03        ")), QString());
    EXPECT_EQ(t.AccisaCatVin, (QList<double>{2.5, 0.0}));
    EXPECT_EQ(t.CodFormati.size(), 3);
    EXPECT_EQ(t.CercaFormato(1.5f), 3);
    EXPECT_EQ(t.CercaFormato(0.5f), 0);

    // The bottling register: the 100-litre format last, no categories; a full table stops the loading.
    OpzioniTabelle b;
    b.sottogruppoCat.clear();
    b.formato100InFondo = true;
    t.InitCatForTap(H, b, QStringLiteral("Titolo"));
    EXPECT_EQ(t.PCatVin(), 0);
    EXPECT_EQ(t.CapFormati, (QList<float>{0.75f, 1.5f, 100.0f}));
    OpzioniTabelle piena;
    piena.NCatVin = 1;
    t.InitCatForTap(H, piena, QStringLiteral("Titolo"));
    EXPECT_EQ(t.PCatVin(), 1);
    EXPECT_EQ(t.PFormati(), 0);  // the formats come after the category that stopped the loading
    EXPECT_EQ(recorder.lines().last(),
              QStringLiteral("BOX\tTitolo\tinformation\tOK\tRaggiunto il numero massimo delle Categorie Gestibili"));
}

TEST_F(Registri, UnknownFormatAsksOrWarns)
{
    recorder.queueAnswer(Answer::No);
    EXPECT_FALSE(SegnalaFormatoSconosciuto(FormatoSconosciuto::Domanda, QStringLiteral("VINO1"), QStringLiteral("T")));
    EXPECT_TRUE(SegnalaFormatoSconosciuto(FormatoSconosciuto::Avviso, QStringLiteral("VINO1"), QStringLiteral("T")));
    EXPECT_EQ(recorder.lines(),
              (QStringList{QStringLiteral("BEEP"),
                           QStringLiteral("BOX\tAttenzione!\tnone\tYesNo\tL'Articolo VINO1 ha un Formato Sconosciuto; "
                                          "il movimento viene scartato.\\n Prosegui ?"),
                           QStringLiteral("BEEP"),
                           QStringLiteral("BOX\tT\tinformation\tOK\tL'Articolo VINO1 ha un Formato Sconosciuto; il "
                                          "movimento viene scartato.")}));
}

TEST_F(Registri, CausalTypesReversalsAndFaults)
{
    struct Caso {
        const char* causale;
        bool storno;
        int16_t tipo;
        const char* descrizione;
    } casi[] = {
        {"001", false, 1, "Acquisti"},
        {"001", true, 2, "Storno Acquisti"},
        {"002", true, 1, "Storno Vendite"},
    };
    for (const Caso& c : casi) {
        const Causale r = ControllaCausale(H, QString::fromLatin1(c.causale), c.storno);
        EXPECT_EQ(r.tipo, c.tipo) << c.causale;
        EXPECT_EQ(r.DesCau.trimmed(), QString::fromLatin1(c.descrizione));
    }
    EXPECT_TRUE(recorder.lines().isEmpty());

    // Missing, and an indicator that is no digit: asked, never a crash.
    recorder.queueAnswer(Answer::Yes);
    EXPECT_EQ(ControllaCausale(H, QStringLiteral("099")).tipo, CausaleScartata);
    recorder.queueAnswer(Answer::No);
    EXPECT_EQ(ControllaCausale(H, QStringLiteral("003")).tipo, CausaleInterrotta);
    const QStringList l = recorder.lines();
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[1], QStringLiteral("BOX\tCausale Mancante\tnone\tYesNo\tAttenzione, la Causale 099 non esiste; il "
                                   "movimento verra' scartato\\nVuoi Continuare ?"));
    EXPECT_TRUE(l[3].contains(QLatin1String("la Causale 003 ha il tipo di carico/scarico non valido")));

    // Within a run a causal found is read once and a reversal still swaps; a missing one asks each time.
    CausaliLette lette;
    EXPECT_EQ(lette.ControllaCausale(H, QStringLiteral("001")).tipo, 1);
    EXPECT_EQ(lette.ControllaCausale(H, QStringLiteral("001"), true).DesCau.trimmed(), QStringLiteral("Storno Acquisti"));
    recorder.queueAnswer(Answer::Yes);
    recorder.queueAnswer(Answer::No);
    EXPECT_EQ(lette.ControllaCausale(H, QStringLiteral("099")).tipo, CausaleScartata);
    EXPECT_EQ(lette.ControllaCausale(H, QStringLiteral("099")).tipo, CausaleInterrotta);

    // Told without a question, or not at all: a missing or faulty causal asks nothing here.
    const qsizetype chieste = recorder.lines().size();
    const std::optional<Causale> trovata = lette.SenzaDomanda(H, "002");
    ASSERT_TRUE(trovata);
    EXPECT_EQ(trovata->tipo, 2);
    EXPECT_EQ(trovata->DesCau.trimmed(), QStringLiteral("Vendite"));
    EXPECT_FALSE(lette.SenzaDomanda(H, "099"));
    EXPECT_FALSE(lette.SenzaDomanda(H, "003"));
    EXPECT_EQ(recorder.lines().size(), chieste);
}

TEST_F(Registri, CounterpartKindOfTheMovementFindsItsRecord)
{
    struct Caso {
        const char* codice;
        const char* tipo;
        const char* atteso;
    } casi[] = {
        {"000010", "1", "0Enoteca Rossi"},  // indicator 220 of the customer record is NUL -> set below
        {"000010", "C", "0Enoteca Rossi"},
        {"000011", "2", "0Weinhaus"},
        {"000011", "1", " Weinhaus"},  // no customer record: the bare name, not taken for "0"
        {"000099", "1", "0Errore cliente non trovato in anagrafica"},
    };
    // Give both records a register indicator "0" so that the first character shows which was read.
    for (const auto& [tipo, codice] : {std::pair{"C", "000010"}, std::pair{"F", "000011"}}) {
        rec::Record cf(rec::RecClifor::type);
        cf.set(rec::RecClifor::TipoClFo, QString::fromLatin1(tipo));
        cf.set(rec::RecClifor::CodClienteAna, QString::fromLatin1(codice));
        ASSERT_EQ(host::LetturaEqRec32(H, 3, 1, cf.image(), 1), 1);
        cf.image()[220] = '0';
        ASSERT_EQ(host::RiscritturaRec32(H, 3, cf.image()), 1);
        host::UnlockRec(H, 3, cf.image(), 1);
    }
    for (const Caso& c : casi) {
        const Controparte r = LeggiCliFor(H, QString::fromLatin1(c.codice), QString::fromLatin1(c.tipo));
        EXPECT_EQ(r.testo.left(1) + r.testo.mid(1).trimmed(), QString::fromLatin1(c.atteso)) << c.codice << c.tipo;
    }
    EXPECT_EQ(LeggiCliFor(H, QStringLiteral("000011"), QStringLiteral("2")).Stato, QStringLiteral("DE "));
}

// What every register's scan leaves out, and says why.
// What a run looked up is answered from memory only while the store proves it unchanged: a record
// another program deleted, or one changed inside a transaction (where no proof is given), is read anew.
TEST_F(Registri, LookUpsOfARunFollowChangesOfTheStore)
{
    namespace A = rec::RecAngart;
    Consultazioni c;
    c.inizia(H);
    const QString cliente = QStringLiteral("000010");
    ASSERT_TRUE(c.controparte(cliente, QStringLiteral("1")).trovata);
    ASSERT_NE(c.articolo(QStringLiteral("F075")), nullptr);
    EXPECT_EQ(c.articolo(QStringLiteral("NESSUNO")), nullptr);
    EXPECT_EQ(c.causale(QStringLiteral("002")).tipo, 2);
    EXPECT_EQ(c.causale(QByteArrayView("002"), true).tipo, 1);

    // Another program empties the common master.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(host::FileArchivio(azienda.cartellaArchivi()).toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DELETE FROM f0", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_FALSE(c.controparte(cliente, QStringLiteral("1")).trovata);

    // A change of this program's own inside a transaction.
    ASSERT_TRUE(host::IniziaTransazione(H));
    rec::Record a(A::type, *c.articolo(QStringLiteral("F075")));
    a.set(A::DescrArt, u"Bordolese");
    ASSERT_EQ(host::RiscritturaRec32(H, 1, a.image()), 1);
    const QByteArray* letto = c.articolo(QStringLiteral("F075"));
    ASSERT_NE(letto, nullptr);
    EXPECT_EQ(rec::Record(A::type, *letto).get(A::DescrArt).trimmed(), QStringLiteral("Bordolese"));
    host::AnnullaTransazione(H);
    EXPECT_EQ(rec::Record(A::type, *c.articolo(QStringLiteral("F075"))).get(A::DescrArt).trimmed(),
              QStringLiteral("Bottiglia"));
}

// The second pass finds each movement again from its line of the sorted list, which orders by
// registration date and document before the rest of key 1.
TEST_F(Registri, AMovementIsReadAgainFromItsSortedLine)
{
    namespace M = rec::RecMovmag;
    ASSERT_TRUE(azienda.carica(R"(
{"type":"RecMovmag","CodDep":"001","ProgrMov":"000007","CodArt":"F075","DataReg":"20160105","DataDocMov":"20160104","TipoDocMov":"I","NumDoc":"000101","RigaMov":"00002","CodCausale":"001","QtaMov":600,"DescrMov":"Secondo"}
{"type":"RecMovmag","CodDep":"002","ProgrMov":"000003","CodArt":"CAT01","DataReg":"20160102","DataDocMov":"20160102","TipoDocMov":"F","NumDoc":"000050","RigaMov":"00001","CodCausale":"002","QtaMov":12,"DescrMov":"Primo"}
)"));
    ASSERT_GT(host::AperturaFile(H, 8, 2), 0);
    ListaOrdinata lista;
    std::vector<QByteArray> immagini;
    rec::Record mov(M::type);
    for (host::LetturaFirstRec32(H, 8, 1, mov.image()); host::SpGetErcode() == host::ErcodeFatto;
         host::LetturaNextRec32(H, 8, mov.image(), 1)) {
        AccodaChiaveMovimento(lista, mov);
        immagini.push_back(mov.image());
    }
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista.byteAt(0), QByteArrayView("2016010220160102F000050000003CAT01        00001002"));
    const QByteArray secondo = rec::Record(M::type, immagini[0]).get(M::DescrMov).startsWith(u"Secondo")
                                   ? immagini[0]
                                   : immagini[1];
    // Read into a record that holds another movement: the key is all that is taken from the line.
    rec::Record letto(M::type, secondo);
    ASSERT_TRUE(RileggiMovimento(H, lista.byteAt(0), letto));
    EXPECT_EQ(letto.get(M::DescrMov).trimmed(), QStringLiteral("Primo"));
    ASSERT_TRUE(RileggiMovimento(H, lista.byteAt(1), letto));
    EXPECT_EQ(letto.image(), secondo);
    EXPECT_FALSE(RileggiMovimento(H, QByteArrayView("2016010220160102F000050000003CAT01        00009002"), letto));
}

// Marks given out of the store's order come back in it, each movement read as stored: across more
// than one block of reads, past a long run of unmarked movements, a movement marked twice, and one
// that is not there. Their flags are what the last mark of each wrote.
TEST_F(Registri, MarksComeBackInKeyOrderEachWithItsMovementAsStored)
{
    namespace M = rec::RecMovmag;
    constexpr int n = 1500;
    QByteArray righe;
    for (int i = 0; i < n; ++i)
        righe += QStringLiteral(R"({"type":"RecMovmag","CodDep":"001","ProgrMov":"%1","CodArt":"A%2","DataReg":"20160105","CodCausale":"001","QtaMov":1,"DescrMov":"D%3"})")
                     .arg(i, 6, 10, QChar(u'0'))
                     .arg(i, 5, 10, QChar(u'0'))
                     .arg(i)
                     .toLatin1() +
                 '\n';
    ASSERT_TRUE(azienda.carica(righe));
    ASSERT_GT(host::AperturaFile(H, 8, 2), 0);
    const auto marcato = [](int i) { return i % 3 != 0 && (i < 600 || i > 700); };
    const auto movimento = [](int i) {
        rec::Record mov(M::type);
        mov.set(M::CodDep, QStringLiteral("001"));
        mov.set(M::ProgrMov, QStringLiteral("%1").arg(i, 6, 10, QChar(u'0')));
        mov.set(M::CodArt, QStringLiteral("A%1").arg(i, 5, 10, QChar(u'0')));
        mov.set(M::DataReg, QStringLiteral("20160105"));
        return mov;
    };
    MarcheInAttesa marche;
    std::vector<std::pair<QString, char>> attese;
    for (int i = n - 1; i >= 0; --i)
        if (marcato(i)) {
            marche.aggiungi(movimento(i), char('a' + i % 20));
            attese.emplace_back(QStringLiteral("A%1").arg(i, 5, 10, QChar(u'0')), char('a' + i % 20));
        }
    marche.aggiungi(movimento(800), 'X');
    marche.aggiungi(movimento(801), 'Y');
    marche.aggiungi(movimento(n + 5), 'Z');
    attese.emplace_back(QStringLiteral("A00800"), 'X');
    attese.emplace_back(QStringLiteral("A00801"), 'Y');
    std::sort(attese.begin(), attese.end());
    ASSERT_TRUE(host::IniziaTransazione(H));
    rec::Record mov(M::type);
    std::vector<std::pair<QString, char>> lette;
    QString assente;
    marche.scrivi(H, mov, [&](bool letto, char dato) {
        const QString codice = mov.get(M::CodArt).trimmed();
        if (!letto) {
            assente = codice;
            return true;
        }
        EXPECT_EQ(mov.get(M::DescrMov).trimmed(), u'D' + QString::number(mov.get(M::ProgrMov).toInt()))
            << codice.toStdString();
        lette.emplace_back(codice, dato);
        QByteArray flag = FlagRegistri(mov);
        flag[2] = dato;
        EXPECT_TRUE(RiscriviFlag(H, mov, flag)) << codice.toStdString();
        return true;
    });
    ASSERT_TRUE(host::ConfermaTransazione(H));
    EXPECT_EQ(assente, QStringLiteral("A%1").arg(n + 5, 5, 10, QChar(u'0')));
    ASSERT_EQ(lette.size(), attese.size());
    for (size_t i = 0; i < lette.size(); ++i)
        EXPECT_EQ(lette[i].first, attese[i].first) << i;
    int letti = 0;
    for (host::LetturaFirstRec32(H, 8, 1, mov.image()); host::SpGetErcode() == host::ErcodeFatto;
         host::LetturaNextRec32(H, 8, mov.image(), 1), ++letti) {
        const int i = mov.get(M::ProgrMov).toInt();
        const char atteso = i == 800 ? 'X' : i == 801 ? 'Y' : marcato(i) ? char('a' + i % 20) : ' ';
        EXPECT_EQ(FlagRegistri(mov).at(2), atteso) << i;
    }
    EXPECT_EQ(letti, n);
}

// A print from the fields kept beside its lines: the movement's key and those fields come back in
// the list's order, the other bytes stay; past the bound a line comes without, for its image.
TEST(Movimento, KeptFieldsComeBackWithTheKeyOfTheirLineWithinTheirBound)
{
    namespace M = rec::RecMovmag;
    const auto movimento = [](const char* articolo, const char* data, double quantita, const char* descrizione) {
        rec::Record m(M::type);
        m.setBytes(M::CodDep, "001");
        m.setBytes(M::ProgrMov, "000007");
        m.setBytes(M::CodArt, articolo);
        m.setBytes(M::DataReg, data);
        m.setBytes(M::DataDocMov, data);
        m.setBytes(M::TipoDocMov, "F");
        m.setBytes(M::NumDoc, "000101");
        m.setBytes(M::RigaMov, "00002");
        m.set(M::QtaMov, quantita);
        m.setBytes(M::DescrMov, descrizione);
        m.setBytes(M::Lotto, "non tenuto");
        return m;
    };
    CampiMovimento campi{{M::QtaMov.offset, M::QtaMov.width}, {M::DescrMov.offset, M::DescrMov.width}};
    campi.limita(M::QtaMov.width + M::DescrMov.width);
    const rec::Record tenuto = movimento("VR075", "20160105", 600, "Secondo");
    const rec::Record senza = movimento("CAT01", "20160102", 12, "Primo");
    ListaOrdinata lista;
    campi.accoda(lista, tenuto);
    campi.accoda(lista, senza);
    ASSERT_EQ(lista.size(), 2);

    rec::Record m = movimento("ALTRO", "20991231", 1, "Altro");
    m.setBytes(M::Lotto, "di prima");
    const QByteArray prima = m.image();
    EXPECT_FALSE(campi.riprendi(lista, 0, m));  // "Primo" sorts first and came past the bound
    EXPECT_EQ(m.image(), prima);
    ASSERT_TRUE(campi.riprendi(lista, 1, m));
    EXPECT_EQ(m.image().first(M::RigaMov.offset + M::RigaMov.width),
              tenuto.image().first(M::RigaMov.offset + M::RigaMov.width));
    EXPECT_EQ(m.get(M::QtaMov), 600);
    EXPECT_EQ(m.get(M::DescrMov).trimmed(), QStringLiteral("Secondo"));
    EXPECT_EQ(m.get(M::Lotto).trimmed(), QStringLiteral("di prima"));
}

TEST(Movimento, ANumberThatIsNoFiniteNumberOrAnImpossibleDateIsReported)
{
    namespace M = rec::RecMovmag;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double quantita, valore;
        const char* data;
        const char* difetto;  // "" when printable
    } casi[] = {
        {12, 24, "20160229", ""},
        {nan, 24, "20160115", "una quantità non valida"},
        {-inf, 24, "20160115", "una quantità non valida"},
        {12, inf, "20160115", "un valore non valido"},
        {1e20, 24, "20160115", "una quantità non valida"},
        {-1e15, 24, "20160115", "una quantità non valida"},
        {12, 1e300, "20160115", "un valore non valido"},
        {999999999999999, -999999999999999, "20160115", ""},
        {12, 24, "20150229", "una data di registrazione non valida (20150229)"},
        {12, 24, "20160231", "una data di registrazione non valida (20160231)"},
        {12, 24, "2016AB01", "una data di registrazione non valida (2016AB01)"},
        // Century years leap only every fourth century; there is no year 0, month 0 or day 0.
        {12, 24, "20000229", ""},
        {12, 24, "20161231", ""},
        {12, 24, "19000229", "una data di registrazione non valida (19000229)"},
        {12, 24, "20160431", "una data di registrazione non valida (20160431)"},
        {12, 24, "00000101", "una data di registrazione non valida (00000101)"},
        {12, 24, "20161301", "una data di registrazione non valida (20161301)"},
        {12, 24, "20160001", "una data di registrazione non valida (20160001)"},
        {12, 24, "20160100", "una data di registrazione non valida (20160100)"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.data);
        ui::UiRecorder recorder;
        ui::ScopedUi scoped(recorder);
        rec::Record mov(M::type);
        mov.set(M::QtaMov, c.quantita);
        mov.set(M::ValoreMov, c.valore);
        mov.set(M::DataReg, QString::fromLatin1(c.data));
        mov.set(M::NumDoc, QStringLiteral("000103"));
        mov.set(M::TipoDocMov, QStringLiteral("I"));
        mov.set(M::CodArt, QStringLiteral("VR075"));
        mov.set(M::CodDep, QStringLiteral("001"));
        const bool atteso = *c.difetto == 0;
        EXPECT_EQ(registri::DifettoMovimento(mov), QString::fromUtf8(c.difetto));
        EXPECT_TRUE(recorder.lines().isEmpty());
        EXPECT_EQ(registri::MovimentoStampabile(mov, QStringLiteral("Registro")), atteso);
        if (atteso) {
            EXPECT_TRUE(recorder.lines().isEmpty());
            continue;
        }
        ASSERT_EQ(recorder.lines().size(), 1);
        EXPECT_TRUE(recorder.lines()[0].startsWith(QStringLiteral("BOX\tRegistro\tinformation\tOK\tIl movimento doc. n. 000103/I")));
        EXPECT_TRUE(recorder.lines()[0].endsWith(QStringLiteral(", articolo VR075, deposito 001, ha ") +
                                                 QString::fromUtf8(c.difetto) +
                                                 QStringLiteral(": il movimento viene scartato.")))
            << recorder.lines()[0].toStdString();
    }
}

// A number's text cut to a field keeps its whole part, or it is another number: said once by a test
// print, which goes on; a definitive print stops at it and says so when it ends.
TEST(Capienza, ANumberFitsAFieldWhenTheCutLosesNoWholeDigit)
{
    const struct {
        const char* testo;
        bool entra;
    } casi[] = {
        {"120.5", true},
        {"999999999999999", true},      // fifteen digits
        {"1234.56789012345", true},     // loses its last decimal
        {"12345678901234.5", true},     // its point at the 15th character
        {"-1234567890123.5", true},
        {"123456789012345.5", true},    // cut at its point
        {"1000000000000000", false},    // a sixteenth digit
        {"1000000000000000.5", false},  // its point past the width
        {"2.02500000000008E+15", false},  // cut to 2.025
        {"-123456789012345", false},
    };
    ui::UiRecorder recorder;
    ui::ScopedUi scoped(recorder);
    for (const auto& c : casi) {
        SCOPED_TRACE(c.testo);
        Capienza prova;
        prova.inizia(false, QStringLiteral("Registro"));
        EXPECT_TRUE(prova.memorizza(QString::fromLatin1(c.testo), 1, {u"quantità", 15, true}, [] { return QString(); }));
        Capienza definitiva;
        definitiva.inizia(true, QStringLiteral("Registro"));
        EXPECT_EQ(definitiva.memorizza(QString::fromLatin1(c.testo), 1, {u"quantità", 15, true}, [] { return QString(); }),
                  c.entra);
        EXPECT_EQ(definitiva.rifiutata(), !c.entra);
    }
    EXPECT_EQ(recorder.lines().filter(QStringLiteral("non può essere memorizzato")).size(), 4);

    // The test print tells the first value only; the definitive print tells once, when it ends.
    const qsizetype prima = recorder.lines().size();
    Capienza prova;
    prova.inizia(false, QStringLiteral("Registro"));
    const auto chi = [] { return QStringLiteral("La categoria CAT01, deposito 001"); };
    EXPECT_TRUE(prova.stampa(u"******************", 2.025e15, {u"Totale Carico", 18}, chi));
    EXPECT_TRUE(prova.stampa(u"******************", 3e15, {u"Totale Carico", 18}, chi));
    EXPECT_TRUE(prova.stampa(u"     1,0000", 1.0, {u"Totale Carico", 18}, chi));
    EXPECT_FALSE(prova.rifiutata());
    Capienza definitiva;
    definitiva.inizia(true, QStringLiteral("Registro"));
    EXPECT_TRUE(definitiva.stampa(u"     1,0000", 1.0, {u"Totale Carico", 18}, chi));
    EXPECT_FALSE(definitiva.stampa(u"******************", 2.025e15, {u"Totale Carico", 18}, chi));
    definitiva.comunica();
    definitiva.comunica();
    const QStringList box = recorder.lines().mid(prima).filter(QStringLiteral("BOX"));
    ASSERT_EQ(box.size(), 2) << recorder.lines().join(u'\n').toStdString();
    const QString motivo = QStringLiteral("La categoria CAT01, deposito 001: il valore 2025000000000000 non può essere "
                                          "stampato: non entra nei 18 caratteri della colonna \"Totale Carico\".");
    EXPECT_TRUE(box[0].endsWith(motivo)) << box[0].toStdString();
    EXPECT_TRUE(box[1].contains(motivo + QStringLiteral("\\nLa stampa definitiva non è stata registrata")))
        << box[1].toStdString();
}

TEST(Quantita, BottlingConvertsByTheArticlesFreeFields)
{
    EXPECT_EQ(CalcolaQta(7.5), 7.5);
    EXPECT_EQ(CalcolaQtaConfezioni(2, QStringLiteral("1"), QStringLiteral(" "), 6), 12);
    EXPECT_EQ(CalcolaQtaConfezioni(13, QStringLiteral(" "), QStringLiteral("1"), 6), 2);
    EXPECT_EQ(CalcolaQtaConfezioni(13, QStringLiteral("1"), QStringLiteral("1"), 1), 13);
    // A reversal converts to the opposite of its original.
    EXPECT_EQ(CalcolaQtaConfezioni(-13, QStringLiteral(" "), QStringLiteral("1"), 6), -2);
    EXPECT_EQ(CalcolaQtaConfezioni(-2.5, QStringLiteral("1"), QStringLiteral(" "), 3), -7);
}

TEST(ListaOrdinata, AscendingWithoutRegardToCase)
{
    ListaOrdinata l;
    for (const char* r : {"20160102b", "20160102A", "20160101z", "20160102a"})
        l.aggiungi(QString::fromLatin1(r));
    QStringList ordine;
    for (qsizetype i = 0; i < l.size(); ++i)
        ordine << l.at(i);
    EXPECT_EQ(ordine, (QStringList{"20160101z", "20160102A", "20160102a", "20160102b"}));
}

TEST(ListaOrdinata, LinesDistinctWithinTheirFirstBytes)
{
    const struct {
        std::vector<QByteArrayView> righe;
        qsizetype n;
        bool distinte;
    } casi[] = {
        {{"000002D0000000000000000000005", "000001D0000000000000000000009"}, 28, true},
        // Equal but for case: their order is that in which they came.
        {{"000001D0000000000000000000005", "000001d0000000000000000000005"}, 28, false},
        {{"000001D000000000000000000000\xc9", "000001D000000000000000000000\xe9"}, 29, false},
        {{"abcdefghijklmnopqrstuvwxyz1", "ABCDEFGHIJKLMNOPQRSTUVWXYZ2"}, 27, true},
        {{"abcdefghijklmnopqrstuvwxyz1", "ABCDEFGHIJKLMNOPQRSTUVWXYZ2"}, 26, false},
        {{"ab1", "AB2"}, 2, false},
        {{"ab1", "ac2"}, 2, true},
        {{"ab1", "ac"}, 3, false},                   // a line shorter than n
        {{"stra\xdf" "e", "strasse"}, 4, false},  // a character that folds to two
        {{}, 10, true},
    };
    for (const auto& c : casi) {
        ListaOrdinata l;
        for (const QByteArrayView r : c.righe)
            l.aggiungi(r);
        EXPECT_EQ(l.distinteFino(c.n), c.distinte) << (c.righe.empty() ? "" : c.righe[0].toByteArray().constData());
    }
}

TEST(ListaOrdinata, BytesAndTextSortTogetherByTheFoldedText)
{
    // The code page's byte order is not the text's: the euro sign (0x80) follows the accented
    // letters (0xC0, 0xE0), and a character outside the code page falls between them.
    ListaOrdinata l;
    l.aggiungi(QString::fromUtf8("x\u20ac"));
    l.aggiungi(QByteArrayView("x\xe0"));
    l.aggiungi(QString::fromUtf8("x\u03a9"));
    l.aggiungi(QByteArrayView("x\xc0"));
    l.aggiungi(QString::fromUtf8("X\u00c0"));
    l.aggiungi(QByteArrayView("x\x80"));
    QStringList ordine;
    QList<QByteArray> byte;
    for (qsizetype i = 0; i < l.size(); ++i) {
        ordine << l.at(i);
        byte << l.byteAt(i).toByteArray();
    }
    EXPECT_EQ(ordine, (QStringList{QString::fromUtf8("x\u00e0"), QString::fromUtf8("x\u00c0"), QString::fromUtf8("X\u00c0"),
                                   QString::fromUtf8("x\u03a9"), QString::fromUtf8("x\u20ac"), QString::fromUtf8("x\u20ac")}));
    EXPECT_EQ(byte, (QList<QByteArray>{"x\xe0", "x\xc0", "X\xc0", "x?", "x\x80", "x\x80"}));
}

TEST(ListaOrdinata, KeepsLinesLongerThanItsBlocksAndAfterAClear)
{
    ListaOrdinata l;
    const QByteArray lunga = QByteArray(2100000, 'b') + "fine";
    for (int giro = 0; giro < 2; ++giro) {
        l.clear();
        l.aggiungi(QByteArrayView(lunga));
        for (int i = 0; i < 3000; ++i)
            l.aggiungi(QByteArrayView(QByteArray::number(100000 + i).repeated(4)));
        l.aggiungi(QByteArrayView("a"));
        ASSERT_EQ(l.size(), 3002);
        EXPECT_EQ(l.byteAt(0), "100000100000100000100000");
        EXPECT_EQ(l.byteAt(2999), "102999102999102999102999");
        EXPECT_EQ(l.byteAt(3000), "a");
        EXPECT_EQ(l.byteAt(3001), lunga);
    }
}

TEST(ListaOrdinata, AListOfAYearsMovementsGrowsAndIsUsedAgainAfterAClear)
{
    // More lines than a small list holds on the heap, in the reverse of their order.
    ListaOrdinata l;
    for (int giro = 0; giro < 2; ++giro) {
        l.clear();
        const int n = 40000 + giro * 1000;
        for (int i = n - 1; i >= 0; --i)
            l.aggiungi(QByteArrayView(QByteArray::number(1000000 + i)));
        ASSERT_EQ(l.size(), n);
        for (int i : {0, 1, 16383, 16384, n - 1}) {
            EXPECT_EQ(l.byteAt(i), QByteArray::number(1000000 + i));
            EXPECT_EQ(l.arrivo(i), n - 1 - i);
        }
    }
}

TEST(ListaOrdinata, OrdersAsAStableSortOfTheFoldedText)
{
    // Short lines of few characters, so that equal keys, prefixes and case pairs are frequent;
    // some come as text, one in eight with a character outside the code page.
    const QByteArray alfabeto("aAbB0 \x80\xe0\xc0\xdf\xff\x00\x9f", 13);
    std::mt19937 caso(11);
    ListaOrdinata l;
    QStringList righe;
    for (int i = 0; i < 3000; ++i) {
        // Half of them begin alike for longer than the part most lines are told apart by.
        QByteArray b = caso() % 2 ? QByteArray("2025010120250101") : QByteArray();
        if (!b.isEmpty() && caso() % 3 == 0)
            b[int(caso() % 16)] = alfabeto[int(caso() % alfabeto.size())];
        for (int k = int(caso() % 6); k > 0; --k)
            b += alfabeto[int(caso() % alfabeto.size())];
        QString t = cp1252::decode(b);
        if (caso() % 8 == 0)
            t += QChar(0x3a9);
        if (caso() % 2 == 0 || t.size() != b.size())
            l.aggiungi(t);
        else
            l.aggiungi(QByteArrayView(b));
        righe << t;
    }
    const QStringList arrivate = righe;
    std::stable_sort(righe.begin(), righe.end(),
                     [](const QString& a, const QString& b) { return a.toCaseFolded() < b.toCaseFolded(); });
    QStringList ordine, perArrivo;
    for (qsizetype i = 0; i < l.size(); ++i) {
        ordine << l.at(i);
        // Each line finds again what came with it.
        perArrivo << arrivate.at(l.arrivo(i));
    }
    EXPECT_EQ(ordine, righe);
    EXPECT_EQ(perArrivo, righe);
}

// Lines longer than the part most lines are told apart by, of bytes either side of 'A' (the
// digits, blanks and signs below it order as themselves), with words alike and words that differ
// in case alone.
TEST(ListaOrdinata, LongLinesOrderAsTheFoldedText)
{
    const QByteArray alfabeto("@A a0[`zZ\x7f\xe9\xc9", 12);
    std::mt19937 caso(5);
    ListaOrdinata l;
    QStringList righe;
    for (int i = 0; i < 3000; ++i) {
        QByteArray b("2025010120250101@0000000 ");
        for (int k = 0; k < 3; ++k)
            if (caso() % 3 == 0)
                b[int(caso() % b.size())] = alfabeto[int(caso() % alfabeto.size())];
        for (int k = int(caso() % 12); k > 0; --k)
            b += alfabeto[int(caso() % alfabeto.size())];
        l.aggiungi(QByteArrayView(b));
        righe << cp1252::decode(b);
    }
    std::stable_sort(righe.begin(), righe.end(),
                     [](const QString& a, const QString& b) { return a.toCaseFolded() < b.toCaseFolded(); });
    QStringList ordine;
    for (qsizetype i = 0; i < l.size(); ++i)
        ordine << l.at(i);
    EXPECT_EQ(ordine, righe);
}

TEST(ListaOrdinata, WrittenOverOrdersByTheNewLinesThenByTheOrderTheyStood)
{
    // Lines "A B" written over as "B" + A's first character, taken from the line itself: ordered
    // again by the new line, equal ones in the order A gave them when the list was read before, in
    // the order they came when not; each with its carico and arrival.
    const QByteArray alfabeto("aAbB0 \xe0\xc0\xdf", 9);
    for (const bool letta : {true, false}) {
        SCOPED_TRACE(letta);
        std::mt19937 caso(5);
        ListaOrdinata l;
        struct Riga {
            QByteArray a, b, carico;
        };
        std::vector<Riga> arrivate;
        for (int i = 0; i < 2000; ++i) {
            Riga r;
            for (int k = 0; k < 3; ++k) {
                r.a += alfabeto[int(caso() % alfabeto.size())];
                r.b += alfabeto[int(caso() % alfabeto.size())];
            }
            r.a += QByteArray::number(10000 + i);  // every A apart
            r.carico = QByteArray::number(i).repeated(int(caso() % 3));
            l.aggiungi({QByteArrayView(r.a.left(3)), QByteArrayView(r.a.mid(3)), QByteArrayView(r.b)}, r.carico);
            arrivate.push_back(r);
        }
        const auto piegato = [](const QByteArray& b) { return cp1252::decode(b).toCaseFolded(); };
        std::vector<int> ordine(arrivate.size());
        for (int i = 0; i < int(ordine.size()); ++i)
            ordine[size_t(i)] = i;
        if (letta) {
            std::stable_sort(ordine.begin(), ordine.end(), [&](int x, int y) {
                return piegato(arrivate[size_t(x)].a) < piegato(arrivate[size_t(y)].a);
            });
            for (qsizetype i = 0; i < l.size(); ++i)
                ASSERT_EQ(l.arrivo(i), ordine[size_t(i)]);
        }
        l.riscriviTutte(4, [](QByteArrayView riga, QByteArrayView, char* nuova) {
            std::memcpy(nuova, riga.last(3).data(), 3);
            nuova[3] = riga[0];
        });
        const auto nuova = [&](int x) { return arrivate[size_t(x)].b + arrivate[size_t(x)].a.left(1); };
        std::stable_sort(ordine.begin(), ordine.end(), [&](int x, int y) { return piegato(nuova(x)) < piegato(nuova(y)); });
        for (qsizetype i = 0; i < l.size(); ++i) {
            ASSERT_EQ(l.arrivo(i), ordine[size_t(i)]) << i;
            EXPECT_EQ(l.byteAt(i), nuova(ordine[size_t(i)]));
            EXPECT_EQ(l.at(i), cp1252::decode(nuova(ordine[size_t(i)])));
            EXPECT_EQ(l.carico(i), arrivate[size_t(ordine[size_t(i)])].carico);
        }
        // A line longer than one it would replace has no room.
        EXPECT_THROW(l.riscriviTutte(5, [](QByteArrayView, QByteArrayView, char*) {}), std::length_error);
    }
}

TEST(Campi, AreComparedAndTrimmedAsTheirDecodedText)
{
    QByteArray tutti;
    for (int b = 0; b < 256; ++b)
        tutti += char(b);
    EXPECT_EQ(TestoCampo(tutti).vista().toString(), cp1252::decode(tutti));

    // 0xA0 is a no-break space: a blank to the text, not to the bytes' own trimming.
    const QByteArray campi[] = {"001",      " 001 ",      "\xa0" "C\t", "\x80",      "",        "  ", "00", "\xe0",
                                "20250131", "2025013100", "20250131\x80", "2025013\x80" "1"};
    const QString testi[] = {u"001"_qs,      u"00"_qs,         QString::fromUtf8("\u20ac"), u"C"_qs,
                             QString(),      u"\u00e0b"_qs,    u"20250131"_qs,              u"20250130"_qs,
                             u"2025013100"_qs, u"2025013\u20ac1"_qs, u"2025013\u01001"_qs,      u"20250131\u20ac"_qs};
    const auto segno = [](int n) { return (n > 0) - (n < 0); };
    for (const QByteArray& campo : campi) {
        const QString t = cp1252::decode(campo);
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(cp1252::decode(senzaSpazi(campo).toByteArray()), t.trimmed());
        EXPECT_EQ(vuoto(campo), t.trimmed().isEmpty());
        for (const QString& testo : testi) {
            EXPECT_EQ(uguale(campo, testo), t == testo) << testo.toStdString();
            EXPECT_EQ(segno(confronta(campo, testo)), segno(t.compare(testo))) << testo.toStdString();
        }
    }
}

// A field's column and number are those of its text, whatever the field holds.
TEST(Campi, ColumnsAndNumbersAreThoseOfTheText)
{
    const QByteArray campi[] = {"20160105", " 2016010", "20160105 ", "000101", "  12  ", "1234567", "\xe0" "bc\x80",
                                "Rosso della Casa 0,75         ", "", "   ", "\xa0" "7", "-3", "1e3", "0000000000000001",
                                QByteArray(70, 'x') + "  "};
    const std::pair<int16_t, int16_t> colonne[] = {{0, 30}, {0, 1}, {0, 0}, {0, -1}, {1, 6}, {1, 3}, {1, 0},
                                                   {2, 8},  {3, 6}, {3, 8}, {4, 6}, {9, 5}, {0, 100}, {1, 100}};
    for (const QByteArray& campo : campi) {
        const QString testo = cp1252::decode(campo);
        SCOPED_TRACE(testo.toStdString());
        for (const auto& [tipo, larghezza] : colonne) {
            QString atteso = QStringLiteral("|");
            AccodaColonna(atteso, testo, tipo, larghezza);
            RigaElenco daCampo;
            daCampo << u'|';
            daCampo.campo(campo, tipo, larghezza);
            EXPECT_EQ(daCampo.vista(), atteso) << tipo << ' ' << larghezza;
            RigaElenco daTesto;
            daTesto << u'|';
            daTesto.colonna(testo, tipo, larghezza);
            EXPECT_EQ(daTesto.vista(), atteso) << tipo << ' ' << larghezza;
        }
        const std::optional<double> n = cifre(campo);
        const bool soloCifre = !campo.isEmpty() && campo.size() <= 15 &&
                               std::all_of(campo.begin(), campo.end(), [](char c) { return c >= '0' && c <= '9'; });
        EXPECT_EQ(n.has_value(), soloCifre);
        if (n) {
            EXPECT_EQ(*n, vb::Val(testo));
        }
        EXPECT_EQ(numeroCampo(campo), vb::Val(testo));
    }
}

// A movement line's first columns, however its number, date and document number look.
TEST(Campi, AMovementLinesFirstColumnsAreThoseOfTheText)
{
    const QByteArray date[] = {"20250131", "2025013 ", " 2025013", "2025013:", "", "202501"};
    const QByteArray documenti[] = {"000123", "   123", "12345 ", "12:456", "1234567", "", "/23456"};
    for (const int numero : {0, 7, 999999, 1000000, -1}) {
        for (const QByteArray& data : date) {
            for (const QByteArray& documento : documenti) {
                SCOPED_TRACE(std::to_string(numero) + " " + data.toStdString() + " " + documento.toStdString());
                QString atteso;
                AccodaColonna(atteso, QString::number(numero), 1, 6);
                atteso += u'|';
                AccodaColonna(atteso, cp1252::decode(data), 3, 6);
                atteso += u'|';
                AccodaColonna(atteso, cp1252::decode(documento), 1, 6);
                atteso += u'/';
                RigaByte riga;
                AccodaInizioMovimento(riga, numero, data, documento);
                EXPECT_EQ(riga.vista(), cp1252::encode(atteso));
            }
        }
    }
}

TEST(Campi, ValueAsValReadsTheText)
{
    const QByteArray campi[] = {"20160105", "00000000", "99999999", "2016010:", "/0160105", "1234567\xb9",
                                "12 45678", "000206", "  12", "1 2", "1.5", "-3", "", "        ",
                                "12a", "&H1F", "999999999999999", "1234567890123456", "1e3", "\xa0" "7"};
    for (const QByteArray& campo : campi) {
        SCOPED_TRACE(campo.toStdString());
        EXPECT_EQ(numeroCampo(campo), vb::Val(cp1252::decode(campo)));
    }
    EXPECT_EQ(numeroCampo("1e999"), 0);  // too large for a number
    std::array<char16_t, 16> testo;
    for (const int n : {0, 7, -42, 999999, std::numeric_limits<int32_t>::min()})
        EXPECT_EQ(testoIntero(n, testo).toString(), QString::number(n));
}

TEST(ImmaginiTenute, KeepEachImageAndItsNumberAcrossBlocks)
{
    // More images than one block holds, each telling its number.
    ImmaginiTenute immagini;
    for (int giro = 0; giro < 2; ++giro) {
        immagini.clear();
        for (int i = 0; i < 6000; ++i) {
            QByteArray immagine(401, char('a' + i % 26));
            immagine.replace(0, 6, QByteArray::number(i).rightJustified(6, '0'));
            char cifre[10];
            ASSERT_EQ(NumeroDaCoda(QByteArray("chiave") + NumeroInCoda(immagini.aggiungi(immagine), cifre).toByteArray()), i);
        }
        ASSERT_EQ(immagini.size(), 6000);
        for (const int i : {0, 1, 5228, 5229, 5230, 5999}) {
            QByteArray letta(401, ' ');
            immagini.copia(i, letta);
            EXPECT_EQ(letta.left(6), QByteArray::number(i).rightJustified(6, '0'));
            EXPECT_EQ(letta.at(400), char('a' + i % 26));
        }
    }
}

TEST(ImmaginiTenute, ImagesThatEndAlikeComeBackWhole)
{
    // Ends shared by most images, a hundred more met once each (beyond those looked for), and a
    // short image: every image comes back byte for byte, across blocks and after a clear.
    ImmaginiTenute immagini;
    immagini.condividiCode(258);
    for (int giro = 0; giro < 2; ++giro) {
        immagini.clear();
        QList<QByteArray> attese;
        for (int i = 0; i < 12000; ++i) {
            QByteArray immagine(401, char('a' + i % 26));
            immagine.replace(0, 6, QByteArray::number(i).rightJustified(6, '0'));
            immagine.replace(300, 3, i % 100 == 7 ? QByteArray::number(i).rightJustified(3, '0').right(3) : "end");
            if (i == 5)
                immagine.truncate(350);
            ASSERT_EQ(immagini.aggiungi(immagine), i);
            attese << immagine.leftJustified(401, ' ');
        }
        for (const int i : {0, 5, 7, 107, 4000, 4001, 11907, 11999}) {
            QByteArray letta(401, '?');
            const QByteArray condivisa = letta;  // written into its own room, not the shared one
            immagini.copia(i, letta);
            EXPECT_EQ(letta, attese.at(i)) << i;
            EXPECT_EQ(condivisa, QByteArray(401, '?'));
            QByteArray corta;
            immagini.copia(i, corta);
            EXPECT_EQ(corta, attese.at(i)) << i;
        }
    }
}

TEST(ImmaginiTenute, RunsOfBlanksAndZerosComeBackAndTakeLittleRoom)
{
    // Images made of runs of blanks, of zero bytes and of other bytes, of every length from one
    // to well over a piece, at the start, in the middle and at the end; each comes back byte for
    // byte, kept whole and with its end kept once, folded from the first or after some kept as
    // they are.
    std::mt19937 caso(40);
    QList<QByteArray> attese;
    for (int i = 0; i < 3000; ++i) {
        QByteArray immagine;
        while (immagine.size() < 401) {
            const int lunga = i % 7 == 0 ? 1 + int(caso() % 200) : 1 + int(caso() % 6);
            switch (caso() % 4) {
            case 0: immagine += QByteArray(lunga, ' '); break;
            case 1: immagine += QByteArray(lunga, '\0'); break;
            case 2: immagine += QByteArray(lunga, char(caso() % 256)); break;
            default:
                for (int k = 0; k < lunga; ++k)
                    immagine += char(caso() % 256);
            }
        }
        immagine.truncate(401);
        attese << immagine;
    }
    attese[0] = QByteArray(401, ' ');
    attese[1] = QByteArray(401, '\0');
    for (const qsizetype coda : {0, 258}) {
        for (const qsizetype comeSono : {0, 1000 * 401}) {
            ImmaginiTenute immagini;
            immagini.condividiCode(coda);
            immagini.tieniComeSonoFino(comeSono);
            for (const QByteArray& immagine : attese)
                immagini.aggiungi(immagine);
            for (qsizetype i = 0; i < attese.size(); ++i) {
                QByteArray letta;
                immagini.copia(i, letta);
                ASSERT_EQ(letta, attese.at(i)) << coda << ' ' << comeSono << ' ' << i;
            }
        }
    }

    // A movement as a year holds many: its unused fields blank or zero.
    QByteArray movimento(401, ' ');
    movimento.replace(0, 51, " 001000049VINO0000     2025111420251114B000010000040");
    movimento.replace(132, 4, QByteArray(4, '\0'));
    movimento.replace(212, 46, QByteArray(46, '\0'));
    movimento.replace(216, 8, "\x00\x00\x00\x00\x00\x80\x41\x40", 8);
    // Past the bytes kept as they are, they take a third of their size.
    ImmaginiTenute immagini;
    immagini.condividiCode(258);
    immagini.tieniComeSonoFino(1000 * 258);
    for (int i = 0; i < 50000; ++i) {
        movimento.replace(4, 6, QByteArray::number(i).rightJustified(6, '0'));
        immagini.aggiungi(movimento);
    }
    EXPECT_LT(immagini.byteTenuti(), 50000 * 401 / 3);
    QByteArray letta;
    immagini.copia(49999, letta);
    EXPECT_EQ(letta, movimento);
}

TEST(ImmaginiTenute, WhatMostImagesShareTakesNoRoomOnceFolded)
{
    // A year's movements: the same article, causal, description and measures in most, their
    // numbers and dates their own. Folded, the shared text costs no more than blanks would.
    QByteArray movimento(401, ' ');
    movimento.replace(0, 51, " 001000007SFR          2016031120160311I000002000020");
    movimento.replace(132, 6, QByteArray(6, '\0'));
    movimento.replace(138, 11, "           ");
    movimento.replace(212, 46, QByteArray(46, '\0'));
    const auto tenuti = [&](const QByteArray& testo) {
        QByteArray immagine = movimento;
        immagine.replace(149, testo.size(), testo);
        ImmaginiTenute immagini;
        immagini.condividiCode(258);
        immagini.tieniComeSonoFino(1000 * 258);
        for (int i = 0; i < 200000; ++i) {
            immagine.replace(4, 6, QByteArray::number(i).rightJustified(6, '0'));
            immagine.replace(22, 8, QByteArray::number(20160101 + i % 28));
            immagini.aggiungi(immagine);
        }
        QByteArray letta;
        immagini.copia(199999, letta);
        EXPECT_EQ(letta, immagine);
        return immagini.byteTenuti();
    };
    EXPECT_LE(tenuti("Rosso sfuso imbottigliato     400        .75"), tenuti(""));
}

// A count adds in 64 bits; past them, or when it is no count of that range, the total is held at the
// range's end on its side, which no column holds.
TEST(Capienza, ACountAddsIn64BitsAndPastThemIsHeldAtTheEnd)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    const struct {
        int64_t totale;
        double conteggio;
        bool entra;
        int64_t dopo;
    } casi[] = {
        {2149879421, 99999, true, 2149979420},  // past 32 bits
        {-2149879421, -99999, true, -2149979420},
        {kMax - 5, 5, true, kMax},
        {kMax - 5, 6, false, kMax},
        {kMin + 5, -6, false, kMin},
        {kMax, -1, true, kMax - 1},
        {0, 9.3e18, false, kMax},  // no count of 64 bits
        {0, -9.3e18, false, kMin},
        {0, std::numeric_limits<double>::quiet_NaN(), false, kMax},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.conteggio);
        int64_t totale = c.totale;
        EXPECT_EQ(SommaConteggio(totale, c.conteggio), c.entra);
        EXPECT_EQ(totale, c.dopo);
    }
}

// A definitive print whose movements ask about unknown causals asks each question once, in the
// movements' order and with the store free, and pays for them one more scan, not a run per question:
// what the rehearsal printed is not handed over and what it would store is not stored, in the store
// or beside it, so the deposit and the register's file go on once from where they stood.
TEST_F(Registri, ADefinitivePrintsQuestionsCostOneMoreScanNotARunEach)
{
    azienda.stampantePdf({.lunghezza = 66, .alto = 1, .basso = 1});
    constexpr int kMovimenti = 60;
    for (const int k : {0, 1, 2, 5, 30}) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(ScriviProgressiviDeposito(H, QStringLiteral("001"), 3, QStringLiteral("20151231"), 120, {}));
        ui::UiRecorder utente;
        ui::ScopedUi ambito(utente);
        QStringList falli;
        utente.setErrorSink([&](const QString&, const QString& motivo) { falli << motivo; });
        // The movements whose causal (1 followed by their number) the store lacks, spread over the period.
        const auto ignoto = [&](int i) { return k > 0 && i % (kMovimenti / k) == kMovimenti / k - 1; };
        const QString file = QDir(azienda.root()).filePath(QStringLiteral("registro%1.txt").arg(k));
        const QString parametri = QDir(azienda.root()).filePath(QStringLiteral("PARREG%1.INI").arg(k));
        ASSERT_TRUE(azienda.scriviFile(parametri, {QStringLiteral("[REGISTRO]")}));
        utente.queueAnswer(Answer::Yes);
        utente.queueAnswer(Answer::Yes);
        utente.queueSaveFile(file);
        for (int i = 0; i < k; ++i)
            utente.queueAnswer(Answer::Yes);

        PaginaRegistro pagina;
        bool unitaAperta = false, tieniImmagini = false;
        const QString titolo = QStringLiteral("Registro");
        int scansioni = 0, stampati = 0;
        FasiStampa f;
        f.prepara = [] {};
        f.azzera = [] {};
        f.esamina = [&] {
            ++scansioni;
            stampati = 0;
            for (int i = 0; i < kMovimenti; ++i) {
                if (ignoto(i) &&
                    ControllaCausale(H, QStringLiteral("1%1").arg(i, 2, 10, QLatin1Char('0'))).tipo == CausaleScartata)
                    continue;
                QString riga = QStringLiteral("Movimento %1").arg(i);
                dispositivo().output_riga(riga);
                ++stampati;
            }
        };
        f.esito = [&](UnitaDefinitiva& unita) {
            const ApplicaDeposito accoda = [](const QString& dal, const QString& nuovo, QString*) {
                QFile da(dal), a(nuovo);
                return da.open(QIODevice::ReadOnly) && a.open(QIODevice::Append) && a.write(da.readAll()) >= 0
                           ? EsitoModifica::Applicata
                           : EsitoModifica::NonRiuscita;
            };
            QString errore;
            ASSERT_TRUE(unita.PreparaFile(parametri, "[REGISTRO]\r\nStampata=1\r\n", accoda, &errore))
                << errore.toStdString();
            const int32_t ultima = UltimaRiga(LeggiProgressiviDeposito(H, QStringLiteral("001"), 3));
            ChiudiDefinitiva(unita, false, {H, QStringLiteral("001"), 3, QStringLiteral("20161231"), ultima + stampati},
                             titolo);
        };
        int tstampa = 1;
        const RichiestaStampa r(tstampa, QStringLiteral("NO"), 2, 20160101, 20161231);
        EXPECT_TRUE(EseguiStampaRegistro({}, r, f, {H, titolo, pagina, unitaAperta, tieniImmagini, nullptr}));

        EXPECT_TRUE(falli.isEmpty()) << falli.join(u'\n').toStdString();
        EXPECT_TRUE(utente.unusedReplies().isEmpty());
        QStringList domande, attese;
        for (const QString& l : utente.lines())
            if (l.contains(QLatin1String("Causale Mancante")))
                domande << l.section(u'\t', 4);
        for (int i = 0; i < kMovimenti; ++i)
            if (ignoto(i))
                attese << QStringLiteral("Attenzione, la Causale 1%1 non esiste; il movimento verra' scartato\\nVuoi "
                                         "Continuare ?")
                              .arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(domande, attese);
        EXPECT_EQ(scansioni, k == 0 ? 1 : 2);
        QFile stampa(file);
        ASSERT_TRUE(stampa.open(QIODevice::ReadOnly));
        EXPECT_EQ(stampa.readAll().count("Movimento "), kMovimenti - k);
        EXPECT_EQ(LeggiProgressiviDeposito(H, QStringLiteral("001"), 3),
                  QStringLiteral("31122016%1").arg(120 + kMovimenti - k, 6, 10, QLatin1Char('0')));
        QFile scritti(parametri);
        ASSERT_TRUE(scritti.open(QIODevice::ReadOnly));
        EXPECT_EQ(scritti.readAll().count("Stampata=1"), 1);
        EXPECT_TRUE(FileSospesi(parametri).isEmpty());
    }
}

TEST(Avvio, OpenFailureTexts)
{
    EXPECT_EQ(MessaggioApertura("ANGART DI"), QStringLiteral("Impossibile aprire il file ANGART DI Vastro. Impossibile continuare."));
    EXPECT_EQ(MessaggioApertura("MOVMAG"), QStringLiteral("Impossibile aprire il file MOVMAG di Vastro. Impossibile continuare."));
}

// A start that finds the file's folder held by another program for longer than a writer waits is
// refused after the one wait, as a warning in words naming the folder; the file stays as it was and the change is
// left for the next start.
TEST_F(Registri, ACompletionWaitsForTheFolderHeldElsewhereThenSaysSo)
{
    const QString cartella = QFileInfo(azienda.root()).canonicalFilePath();
    const QString percorso = cartella + QStringLiteral("/PARREG.INI");
    ASSERT_TRUE(azienda.scriviFile(percorso, {QStringLiteral("[REGISTRO]"), QStringLiteral("Riga=1")}));
    const QByteArray deposito("[REGISTRO]\r\nRiga=2\r\n");
    FileSospeso sospeso;
    QString errore;
    ASSERT_TRUE(host::IniziaTransazione(H));
    ASSERT_TRUE(ScriviFileSospeso(percorso, deposito, sospeso, &errore)) << errore.toStdString();
    ASSERT_TRUE(host::SegnaConferma(H, sospeso.nome, deposito));
    ASSERT_TRUE(host::ConfermaTransazione(H));
    QFile prima(percorso);
    ASSERT_TRUE(prima.open(QIODevice::ReadOnly));
    const QByteArray contenuto = prima.readAll();

    const int altro = ::open(QFile::encodeName(cartella).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(altro, 0);
    ASSERT_EQ(::flock(altro, LOCK_EX | LOCK_NB), 0);
    qputenv("CELLARIX_ATTESA_PROVA", "300");
    ui::UiRecorder utente;
    {
        ui::ScopedUi ambito(utente);
        const ApplicaDeposito applica = [](const QString&, const QString&, QString*) { return EsitoModifica::Applicata; };
        CompletaFileSospeso(H, percorso, QStringLiteral("Registro"), applica);
    }
    qunsetenv("CELLARIX_ATTESA_PROVA");
    ::close(altro);
    const QStringList box = utente.lines().filter(QStringLiteral("BOX"));
    ASSERT_EQ(box.size(), 1) << utente.lines().join(u'\n').toStdString();
    EXPECT_TRUE(box[0].contains(QStringLiteral("\texclamation\tOK\tUna stampa definitiva interrotta era stata registrata ma "
                                               "il file ")) &&
                box[0].contains(QStringLiteral("non può essere aggiornato: la cartella ") + cartella +
                                QStringLiteral(" è in uso da un altro programma. Righe non ancora applicate: ")) &&
                box[0].endsWith(QStringLiteral("Il prossimo avvio del programma riproverà.")))
        << box[0].toStdString();
    QFile dopo(percorso);
    ASSERT_TRUE(dopo.open(QIODevice::ReadOnly));
    EXPECT_EQ(dopo.readAll(), contenuto);
    EXPECT_EQ(FileSospesi(percorso).size(), 1);
}

// A start that completes a print killed after its commit tells the user once the store is free:
// while its box waits, another program writes the company.
TEST_F(Registri, ACompletionIsToldWithTheStoreFreeForOtherPrograms)
{
    const QString percorso = QDir(azienda.root()).filePath(QStringLiteral("PARREG.INI"));
    ASSERT_TRUE(azienda.scriviFile(percorso, {QStringLiteral("[REGISTRO]"), QStringLiteral("Riga=1")}));
    const QByteArray deposito("[REGISTRO]\r\nRiga=2\r\n");
    FileSospeso sospeso;
    QString errore;
    ASSERT_TRUE(host::IniziaTransazione(H));
    ASSERT_TRUE(ScriviFileSospeso(percorso, deposito, sospeso, &errore)) << errore.toStdString();
    ASSERT_TRUE(host::SegnaConferma(H, sospeso.nome, deposito));
    ASSERT_TRUE(host::ConfermaTransazione(H));

    testing::AltroUtente altro(azienda.cartellaWindows());
    ASSERT_EQ(altro.avvio(), "ready 1");
    struct Utente : ui::UiRecorder {
        testing::AltroUtente* altro = nullptr;
        QList<QByteArray> scritture;
        ui::Answer messageBox(const ui::BoxRequest& box) override
        {
            scritture << altro->tieniArchivio() << altro->lasciaArchivio();
            return UiRecorder::messageBox(box);
        }
    } utente;
    utente.altro = &altro;
    QStringList falli;
    utente.setErrorSink([&](const QString&, const QString& motivo) { falli << motivo; });
    ui::ScopedUi ambito(utente);
    const ApplicaDeposito applica = [](const QString& dal, const QString& nuovo, QString*) {
        QFile da(dal), a(nuovo);
        return da.open(QIODevice::ReadOnly) && a.open(QIODevice::Append) && a.write(da.readAll()) >= 0
                   ? EsitoModifica::Applicata
                   : EsitoModifica::NonRiuscita;
    };
    EXPECT_TRUE(CompletaFileSospeso(H, percorso, QStringLiteral("Registro"), applica));
    ASSERT_EQ(utente.lines().size(), 1);
    EXPECT_TRUE(utente.lines()[0].endsWith(QStringLiteral("è stato completato."))) << utente.lines()[0].toStdString();
    EXPECT_EQ(utente.scritture, (QList<QByteArray>{"1 0", "1 0"}));
    EXPECT_TRUE(falli.isEmpty()) << falli.join(u'\n').toStdString();
}

}  // namespace
}  // namespace cellarix::registri
