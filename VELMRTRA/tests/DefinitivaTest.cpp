// The definitive print, the stock control and the maintenance runs in process on the test company:
// what each writes to MOVMAG, CONART and the deposit record, and what a failure leaves.
#include "VELMRTRA/Regcom.h"
#include "VELMRTRA/tests/Azienda.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "registers/Progressivi.h"
#include "registers/Unita.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/records/Records.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace cellarix::velmrtra {
namespace {

namespace C = rec::RecConart;
namespace M = rec::RecMovmag;

// Scripts a person's answers to the print program, runs it on a throwaway company and reads the
// host files back to compare flags, cards, postings and deposit progressives with worked figures.
// The Definitiva fixture holds the company, the Regcom under test, its selections and the recorder
// that plays the user. A test loads extra records first, then calls avvia() to open session H,
// adjusts the selections, and runs the print through esegui() or its own queue of answers.
// movimenti(), carta() and archivio() read through session H, so they need it open. Locks and the
// killed run use child processes, synchronised by pipes.
constexpr qintptr H = 6262;

// The deposit-001 cards of the wines and of the first category.
const char* kCarte = R"({"type":"RecConart","CodDep":"001","CodArt":"VR075","ChiaveAgg":"000000","QtaCarichiPrec":1000}
{"type":"RecConart","CodDep":"001","CodArt":"CAT01","ChiaveAgg":"000000","GiacenzaIniziale":500,"CarichiFornitore":40,"ScarichiVendita":10}
)";

// One MOVMAG row reduced to what the checks compare. The flag keeps its blanks because its places
// matter: the first and the seventh characters are tested separately. The article is trimmed, so
// it compares with short codes such as CAT01.
struct Movimento {
    QString deposito, articolo, causale, riga, flag;
    double quantita = 0;
};

// Walks file 8 along key 1 and returns its rows in key order. The same record buffer serves as the
// position for the next read, so it must not be altered inside the loop. Any outcome other than
// ErcodeFatto, the end of the file included, ends the list.
QList<Movimento> movimenti()
{
    QList<Movimento> v;
    rec::Record m(M::type);
    host::LetturaFirstRec32(H, 8, 1, m.image(), QString(), 0, 0);
    while (host::SpGetErcode() == host::ErcodeFatto) {
        v.append({m.get(M::CodDep), m.get(M::CodArt).trimmed(), m.get(M::CodCausale), m.get(M::RigaMov),
                  m.get(M::FlagRegistri), m.get(M::QtaMov)});
        host::LetturaNextRec32(H, 8, m.image(), 1, QString(), 0, 0);
    }
    return v;
}

// Fills the four fields that identify a card and lets the read overwrite the same image with the
// stored record. The outcome of the read is not passed on, so ask for a card that exists. The last
// argument is 0 here; AltroBlocco passes 1 to hold the record locked.
rec::Record carta(const QString& deposito, const QString& articolo)
{
    rec::Record c(C::type);
    c.set(C::InizioRec, u" ");
    c.set(C::CodDep, deposito);
    c.set(C::CodArt, articolo);
    c.set(C::ChiaveAgg, u"000000");
    host::LetturaEqRec32(H, 4, 1, c.image(), 0);
    return c;
}

// Shared ground for the print tests: SetUp loads the cards of kCarte into a new company but opens
// no host session, which leaves a test free to add records or start a locking process before
// avvia(). TearDown closes the session, and Google Test calls it even after a fatal assertion in
// the test body.
class Definitiva : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        QString errore;
        ASSERT_TRUE(azienda.carica(kCarte, &errore)) << errore.toStdString();
    }
    void TearDown() override
    {
        scoped.reset();
        host::VBEnd(H);
    }

    // Opens the session and the files, then sets a definitive print of January 2016 for deposit
    // 001. It overwrites Tstampa with 1, so a test that wants another kind of run must change it
    // afterwards; Solo_Riepilogo and TuttiIDepositi are not touched and may be set before or
    // after.
    void avvia()
    {
        ASSERT_EQ(host::VBInit(H), 1);
        // Among these, 4 holds the cards, 8 the movements, 14 the deposit record and 15 the
        // causals. They must be open before the progressives are read a few lines below.
        for (int16_t f : {0, 1, 3, 4, 8, 14, 15, 29})
            host::AperturaFile(H, f, 2);
        r.handle = H;
        r.titolo = QStringLiteral("Registro");
        r.CodDepSel = QStringLiteral("001");
        r.ProgrDep = registri::LeggiProgressiviDeposito(H, r.CodDepSel, r.PosDep);
        r.DataIniziale = 20160101;
        r.DataFinale = 20160131;
        r.NDepositi = 2;
        s.Tstampa = 1;
        s.TData = QStringLiteral("01/01/2016");
        s.TDataF = QStringLiteral("31/01/2016");
        s.DepositoScelto = QStringLiteral("001 Cantina Centrale    ");
        s.Depositi = {s.DepositoScelto, QStringLiteral("002 Deposito Porto      ")};
        scoped = std::make_unique<ui::ScopedUi>(recorder);
    }

    // A run to a text file; the confirmations answered Yes, then the scan's questions.
    QStringList esegui(int domandeScansione)
    {
        const QString file = QDir(azienda.root()).filePath(QStringLiteral("registro.txt"));
        // Answers are queued in the order the print asks for them: the confirmations, the output
        // file, then the questions of the scan. A question added to the print needs its answer
        // added at the same place here.
        recorder.queueAnswer(ui::Answer::Yes);
        // With OKSflegga at 1, as in the maintenance runs, one more confirmation is queued before
        // the file is chosen.
        if (r.OKSflegga == 1)
            recorder.queueAnswer(ui::Answer::Yes);
        recorder.queueAnswer(ui::Answer::Yes);
        recorder.queueSaveFile(file);
        // The count depends on how far the run gets: 2 for a definitive print that has movements,
        // 1 for one that finds none, 0 for a maintenance run.
        for (int i = 0; i < domandeScansione; ++i)
            recorder.queueAnswer(ui::Answer::Yes);
        // EXPECT and not ASSERT: this function returns a value, and Google Test's fatal assertions
        // can be used only in functions returning void. A file that cannot be opened gives an
        // empty list.
        EXPECT_TRUE(r.EseguiStampa(s, 2, {}));
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    }

    prova::AziendaRegistro azienda;
    Regcom r;
    Selezioni s;
    ui::UiRecorder recorder;
    // Declared after the recorder it refers to, so it is destroyed first; members are destroyed in
    // reverse order of declaration.
    std::unique_ptr<ui::ScopedUi> scoped;
};

TEST_F(Definitiva, MarksCardsPostsCategoriesAndStoresTheDeposit)
{
    avvia();
    // Both questions of the scan are answered, so the print goes through to its postings.
    const QStringList righe = esegui(2);
    const QString log = recorder.lines().join(u'\n');
    EXPECT_FALSE(log.contains(QLatin1String("Non e' stato possibile"))) << log.toStdString();

    int marcati = 0;
    QList<Movimento> categoria;
    for (const Movimento& m : movimenti()) {
        if (m.causale == QLatin1String("261") || m.causale == QLatin1String("262")) {
            if (m.riga != QLatin1String("00011"))
                categoria.append(m);
            continue;
        }
        const bool nelPeriodo = m.deposito == QLatin1String("001") && m.articolo != QLatin1String("OE1") &&
                                m.riga != QLatin1String("00008") && m.riga != QLatin1String("00013");
        if (m.riga == QLatin1String("00010")) {
            EXPECT_EQ(m.flag, QStringLiteral("      C ")) << "printed before: left alone";
        } else if (nelPeriodo) {
            // S in the first place and C in the seventh are written together. The first goes with
            // the update of the card, the second with the register, and the killed-run test below
            // checks that neither appears alone.
            EXPECT_EQ(m.flag, QStringLiteral("S     C ")) << m.riga.toStdString();
            ++marcati;
        } else {
            EXPECT_EQ(m.flag.trimmed(), QString()) << m.riga.toStdString();
        }
    }
    EXPECT_EQ(marcati, 7);

    // The card of VR075: loads 120, unloads 12 (a reversed load) + 6 + 12 + 6.
    const rec::Record vr = carta(QStringLiteral("001"), QStringLiteral("VR075"));
    // The period's loads are added to the 1000 already on the card, not written over it.
    EXPECT_DOUBLE_EQ(vr.get(C::QtaCarichiPrec), 1000 + 120);
    EXPECT_DOUBLE_EQ(vr.get(C::QtaScarichiPrec), 12 + 6 + 12 + 6);

    // One load and one unload of CAT01, one unload of CAT02, dated with the last registration date.
    ASSERT_EQ(categoria.size(), 3);
    const QStringList attesi{QStringLiteral("CAT01|261|90"), QStringLiteral("CAT01|262|27"),
                             QStringLiteral("CAT02|262|15")};
    QStringList trovati;
    for (const Movimento& m : categoria) {
        trovati << m.articolo + u'|' + m.causale + u'|' + QString::number(m.quantita);
        // A category posting carries a small c in the seventh place, which keeps it apart from the
        // capital C of a printed movement; marcati() relies on that difference.
        EXPECT_EQ(m.flag, QStringLiteral("SNN   c ")) << m.articolo.toStdString();
        EXPECT_EQ(m.deposito, QStringLiteral("001"));
    }
    // Sorted on both sides, so the check does not depend on the order in which the postings are
    // stored.
    trovati.sort();
    EXPECT_EQ(trovati, attesi);

    // The deposit goes on from the last date and line; the summary took CAT01's balance as previous.
    EXPECT_EQ(registri::LeggiProgressiviDeposito(H, QStringLiteral("001"), 3), QStringLiteral("20012016000127"));
    // The previous balance is the card's 500 + 40 - 10 = 530. The period adds 90 and takes 27,
    // giving 530 + 90 - 27 = 593.
    EXPECT_TRUE(righe.contains(QStringLiteral("CAT01        |Vino rosso da tavola                |001 |          "
                                              "530,0000|           90,0000|           27,0000|          593,0000|")))
        << righe.join(u'\n').toStdString();

    // A second definitive print of the same period finds nothing to print and stores nothing.
    const qsizetype inizio = recorder.lines().size();
    r.ProgrDep = registri::LeggiProgressiviDeposito(H, r.CodDepSel, r.PosDep);
    esegui(1);
    const QString secondo = recorder.lines().mid(inizio).join(u'\n');
    EXPECT_TRUE(secondo.contains(QLatin1String("Non Ci Sono Movimenti da trattare per il periodo selezionato")))
        << secondo.toStdString();
    EXPECT_EQ(registri::LeggiProgressiviDeposito(H, QStringLiteral("001"), 3), QStringLiteral("20012016000127"));
}

TEST_F(Definitiva, AllDepositsUpdateEachMovementsOwnCardAndPostPerDeposit)
{
    QString errore;
    // Loaded before avvia() opens the files. Deposit 002 gets a card for VR075 with no quantities,
    // so the 60 litres found there afterwards come from this run alone.
    ASSERT_TRUE(azienda.carica(
        R"({"type":"RecConart","CodDep":"002","CodArt":"VR075","ChiaveAgg":"000000"})", &errore));
    avvia();
    s.TuttiIDepositi = true;
    esegui(2);
    // Each movement goes to the card of its own deposit: 60 on 002, while 001 reaches the same
    // 1120 as when it is printed alone.
    EXPECT_DOUBLE_EQ(carta(QStringLiteral("002"), QStringLiteral("VR075")).get(C::QtaCarichiPrec), 60);
    EXPECT_DOUBLE_EQ(carta(QStringLiteral("001"), QStringLiteral("VR075")).get(C::QtaCarichiPrec), 1000 + 120);
    QStringList categorie;
    for (const Movimento& m : movimenti())
        if (m.causale.startsWith(QLatin1String("26")) && m.riga != QLatin1String("00011"))
            categorie << m.deposito + u'|' + m.articolo + u'|' + m.causale + u'|' + QString::number(m.quantita);
    categorie.sort();
    // Deposit 001 gets the same three postings as in the single-deposit print, and 002 gets its
    // own load of 45 instead of having it added to the 90 of 001.
    EXPECT_EQ(categorie, (QStringList{QStringLiteral("001|CAT01|261|90"), QStringLiteral("001|CAT01|262|27"),
                                      QStringLiteral("001|CAT02|262|15"), QStringLiteral("002|CAT01|261|45")}));
}

TEST_F(Definitiva, SummaryOnlyAdvancesTheNumberingWithoutLines)
{
    s.Solo_Riepilogo = true;
    avvia();
    recorder.queueAnswer(ui::Answer::Yes);  // the summary-only question, after the first confirmation
    const QStringList righe = esegui(2);
    // The first line of this print would carry number 121, so its absence shows that no detail
    // line was written. The progressives still move on to 127, because the seven movements are
    // registered all the same.
    for (const QString& l : righe)
        EXPECT_FALSE(l.startsWith(QLatin1String("   121|"))) << l.toStdString();
    EXPECT_TRUE(righe.join(u'\n').contains(QLatin1String("R I E P I L O G O"))) << righe.join(u'\n').toStdString();
    EXPECT_EQ(registri::LeggiProgressiviDeposito(H, QStringLiteral("001"), 3), QStringLiteral("20012016000127"));
}

// A posting the library refuses is reported with its reason and left out; the other postings, the
// marks and the deposit's progressives are stored, so that the next print goes on from this one.
TEST_F(Definitiva, ARefusedPostingIsReportedAndTheRunGoesOn)
{
    avvia();
    // Without causal 262 the unload of a category cannot be posted.
    rec::Record caum(rec::RecCaum::type);
    caum.set(rec::RecCaum::InizioRec, u" ");
    caum.set(rec::RecCaum::CodTabella, u"CM ");
    caum.set(rec::RecCaum::CodCaum, u"262");
    // The causal is deleted through session H, so this has to come after avvia() has opened file
    // 15. The three fields set above identify the record to delete.
    ASSERT_EQ(host::CancellazioneRec32(H, 15, 1, caum.image(), 0), 1);

    esegui(2);
    const QString testo = QStringLiteral("Non e' stato possibile creare il movimento con la causale 262 per la Categoria CAT01");
    const QStringList rifiuti = recorder.lines().filter(testo);
    ASSERT_EQ(rifiuti.size(), 1) << recorder.lines().join(u'\n').toStdString();
    // The library's reason follows the text.
    EXPECT_GT(rifiuti[0].mid(rifiuti[0].indexOf(testo) + testo.size()).trimmed().size(), 10) << rifiuti[0].toStdString();
    // CAT02 has just one posting, the unload of 15, so it is refused as well. Of the three
    // postings of a normal run only the CAT01 load of 90 remains.
    EXPECT_EQ(recorder.lines().filter(QStringLiteral("per la Categoria CAT02")).size(), 1);
    EXPECT_TRUE(recorder.lines().filter(QStringLiteral("Non sono stati aggiornati")).isEmpty());
    EXPECT_EQ(registri::LeggiProgressiviDeposito(H, QStringLiteral("001"), 3), QStringLiteral("20012016000127"));
    QStringList categoria;
    int marcati = 0;
    for (const Movimento& m : movimenti()) {
        if (m.causale.startsWith(QLatin1String("26")) && m.riga != QLatin1String("00011"))
            categoria << m.articolo + u'|' + m.causale + u'|' + QString::number(m.quantita);
        else if (m.flag == QLatin1String("S     C "))
            ++marcati;
    }
    EXPECT_EQ(categoria, QStringList{QStringLiteral("CAT01|261|90")});
    EXPECT_EQ(marcati, 7);
}

TEST_F(Definitiva, StockControlComparesArticlesWithTheCategory)
{
    QString errore;
    ASSERT_TRUE(azienda.carica(
        R"({"type":"RecConart","CodDep":"001","CodArt":"VR5","ChiaveAgg":"000000","GiacenzaIniziale":20})", &errore));
    avvia();
    // Set after avvia(), which would put it back to 1. The answers are queued by hand because this
    // run asks different questions from the ones esegui() prepares, the first of them answered
    // with OK.
    s.Tstampa = 2;
    const QString file = QDir(azienda.root()).filePath(QStringLiteral("verifica.txt"));
    recorder.queueAnswer(ui::Answer::OK);   // the verification is at the last operation
    recorder.queueSaveFile(file);
    recorder.queueAnswer(ui::Answer::Yes);  // the movement on a category
    ASSERT_TRUE(r.EseguiStampa(s, 2, {}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString testo = QString::fromLatin1(f.readAll());
    // (1) 20 damigiane of 5 litres; (2) CAT01's balance 530; (3) the unprinted movements of 001 whatever
    // their date: 90 - 9 - 18 + 20 - 10.
    EXPECT_TRUE(testo.contains(QStringLiteral("CAT01        |Vino rosso da tavola          |001|        100,0000|"
                                              "        530,0000|         73,0000|        603,0000|     -503,0000|")))
        << testo.toStdString();
    EXPECT_TRUE(testo.contains(QLatin1String("STAMPA DI CONTROLLO ESISTENZA SU CATEGORIE")));
    for (const Movimento& m : movimenti())
        EXPECT_EQ(m.flag.trimmed(), m.riga == QLatin1String("00010") ? QStringLiteral("C") : QString());
}

// Each maintenance run of the options file on January of deposit 001, with its count.
TEST_F(Definitiva, MaintenanceRunsCountWhatTheyDid)
{
    // One maintenance run: the option that starts it, the message it must show and a check on the
    // movements left afterwards.
    struct Caso {
        const char* nome;
        std::function<void(OpzioniRegcom&)> opzioni;
        const char* messaggio;  // "" when none
        std::function<void(const QList<Movimento>&)> verifica;
    };
    const QList<Caso> casi{
        {"mark", [](OpzioniRegcom& o) { o.FleggaRegistriCantina = QStringLiteral("SI"); }, "",
         [](const QList<Movimento>& v) {
             for (const Movimento& m : v)
                 if (m.deposito == QLatin1String("001") && m.riga != QLatin1String("00008") &&
                     m.riga != QLatin1String("00012") && m.riga != QLatin1String("00013")) {
                     EXPECT_EQ(m.flag.mid(6, 1), QStringLiteral("c")) << m.riga.toStdString();
                 }
         }},
        {"unmark", [](OpzioniRegcom& o) { o.SFleggaRegistriCantina = QStringLiteral("SI"); }, "",
         [](const QList<Movimento>& v) {
             for (const Movimento& m : v)
                 EXPECT_EQ(m.flag.trimmed(), QString()) << m.riga.toStdString();
         }},
        {"delete deposit", [](OpzioniRegcom& o) { o.AzzeraMovimentiDeposito = QStringLiteral("001"); },
         "Sono stati azzerati n.  9 movimenti di magazzino. E' necessario lanciare la ricostruzione totale del "
         "magazzino",
         [](const QList<Movimento>& v) {
             QStringList righe;
             for (const Movimento& m : v)
                 righe << m.riga;
             righe.sort();
             // Four of the thirteen movements remain, which agrees with the nine counted in the
             // message.
             EXPECT_EQ(righe, (QStringList{QStringLiteral("00008"), QStringLiteral("00009"), QStringLiteral("00012"),
                                           QStringLiteral("00013")}));
         }},
        {"delete own",
         [](OpzioniRegcom& o) {
             // The two options work together: the first asks for the deletion, the second narrows
             // it to causal 261. One movement of the thirteen goes, the CAT01 posting, and twelve
             // stay.
             o.AzzeraMovimentiCantina = QStringLiteral("SI");
             o.TrattaRegistriCantina_codCau = QStringLiteral("261");
         },
         "Sono stati azzerati n.  1 movimenti di magazzino. E' necessario lanciare la ricostruzione totale del "
         "magazzino",
         [](const QList<Movimento>& v) {
             EXPECT_EQ(v.size(), 12);
             for (const Movimento& m : v)
                 EXPECT_NE(m.articolo, QStringLiteral("CAT01"));
         }},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // These runs rewrite or delete movements, so each case gets a new company, built before
        // avvia() opens the session on it. The cards of kCarte are not loaded here.
        prova::AziendaRegistro fresca;
        ASSERT_TRUE(fresca.isValid());
        avvia();
        r.OKSflegga = 1;
        c.opzioni(r.opzioni);
        s.Tstampa = 0;
        const qsizetype inizio = recorder.lines().size();
        esegui(0);
        const QStringList log = recorder.lines().mid(inizio);
        if (*c.messaggio) {
            EXPECT_TRUE(log.join(u'\n').contains(QString::fromUtf8(c.messaggio))) << log.join(u'\n').toStdString();
        }
        EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("Non è stato possibile")));
        c.verifica(movimenti());
        // The session is closed before the company of this case is destroyed at the end of the
        // iteration. Replacing r drops the option just set; otherwise the next case would run with
        // both.
        scoped.reset();
        host::VBEnd(H);
        r = Regcom();
    }
}

// Another process holding a lock on one record (by its key 1) until it goes.
class AltroBlocco {
public:
    // Returns only when the child has reported, so the lock is already in place when the test goes
    // on. If a pipe or the fork fails, bloccato() stays false and the test's assertion stops it
    // there.
    AltroBlocco(int16_t file, const QByteArray& immagine)
    {
        int pronto[2];
        int fine[2];
        if (pipe(pronto) != 0 || pipe(fine) != 0)
            return;
        // The tests build this object before avvia(), so the child does not inherit an open
        // session H; it opens session 7777 of its own, and the lock belongs to another process.
        figlio_ = fork();
        if (figlio_ == 0) {
            close(pronto[0]);
            // The child must give up its copy of the write end. While it held one, the read below
            // would never see the end of the pipe and the child would never leave.
            close(fine[1]);
            host::VBInit(7777);
            host::AperturaFile(7777, file, 2);
            QByteArray rec = immagine;
            host::LetturaEqRec32(7777, file, 1, rec, 1);
            const char esito = host::SpGetErcode() == host::ErcodeFatto ? 'x' : 'n';
            [[maybe_unused]] auto n = write(pronto[1], &esito, 1);
            char b;
            // Nothing is ever sent on this pipe: the read blocks until the parent closes its end,
            // and that is the signal to go. The lock lasts as long as this wait.
            while (read(fine[0], &b, 1) > 0) {
            }
            // Leaves without running the destructors and exit handlers copied from the parent, so
            // the child cannot continue the tests or clean up the parent's company.
            _exit(0);
        }
        // With the parent's copy closed, a child that dies before writing makes the read below
        // return 0 instead of waiting for ever.
        close(pronto[1]);
        close(fine[0]);
        fine_ = fine[1];
        char esito = 0;
        bloccato_ = read(pronto[0], &esito, 1) == 1 && esito == 'x';
        close(pronto[0]);
    }
    ~AltroBlocco()
    {
        // Closing comes before waiting: the child leaves only when this end is closed, so the
        // opposite order would hang.
        close(fine_);
        // The guard matters because waitpid with -1 would wait for whichever child happened to
        // exist.
        if (figlio_ > 0)
            waitpid(figlio_, nullptr, 0);
    }
    bool bloccato() const { return bloccato_; }

private:
    pid_t figlio_ = -1;
    int fine_ = -1;
    bool bloccato_ = false;
};

// The key of the first movement of VR075 in the period.
rec::Record primoVR075()
{
    // Only the fields of the key are filled, which is enough to find the record. They must match
    // the test company's row exactly, or the child finds nothing and bloccato() is false.
    rec::Record m(M::type);
    m.set(M::InizioRec, u" ");
    m.set(M::CodDep, u"001");
    m.set(M::ProgrMov, u"000001");
    m.set(M::CodArt, u"VR075");
    m.set(M::DataReg, u"20160105");
    m.set(M::DataDocMov, u"20160105");
    m.set(M::TipoDocMov, u"A");
    m.set(M::NumDoc, u"000101");
    m.set(M::RigaMov, u"00001");
    return m;
}

// A movement another program holds locked is neither rewritten nor counted, and the user is told.
TEST_F(Definitiva, MaintenanceCountsOnlyWhatWasWritten)
{
    AltroBlocco altro(8, primoVR075().image());
    ASSERT_TRUE(altro.bloccato());

    avvia();
    r.OKSflegga = 1;
    r.opzioni.FleggaRegistriCantina = QStringLiteral("SI");
    s.Tstampa = 0;
    esegui(0);

    EXPECT_TRUE(recorder.lines().join(u'\n').contains(
        QStringLiteral("Non è stato possibile trattare n.  1 movimenti di magazzino")))
        << recorder.lines().join(u'\n').toStdString();
    for (const Movimento& m : movimenti())
        if (m.riga == QLatin1String("00001") || m.riga == QLatin1String("00002")) {
            EXPECT_EQ(m.flag.mid(6, 1), m.riga == QLatin1String("00001") ? QStringLiteral(" ") : QStringLiteral("c"));
        }
}

QStringList marcati()
{
    QStringList righe;
    for (const Movimento& m : movimenti())
        if (m.flag.contains(u'C') && m.riga != QLatin1String("00010"))
            righe << m.riga;
    return righe;
}

// Another program's lock, taken before the print, on a movement of the period refuses its mark:
// the print stores nothing.
TEST_F(Definitiva, AMovementLockedByAnotherProgramStopsThePrintStoringNothing)
{
    AltroBlocco altro(8, primoVR075().image());
    ASSERT_TRUE(altro.bloccato());
    avvia();
    // Read after avvia(), which opens the deposit file, and before the print, to be compared with
    // what is stored at the end.
    const QString progressivi = registri::LeggiProgressiviDeposito(H, QStringLiteral("001"), 3);
    esegui(2);
    const QString log = recorder.lines().join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("Non è stato possibile marcare il movimento VR075"))) << log.toStdString();
    // One movement is locked, yet none of the seven keeps a mark: those marked before the refusal
    // are undone with the rest.
    EXPECT_EQ(marcati(), QStringList());
    EXPECT_DOUBLE_EQ(carta(QStringLiteral("001"), QStringLiteral("VR075")).get(C::QtaCarichiPrec), 1000);
    EXPECT_EQ(registri::LeggiProgressiviDeposito(H, QStringLiteral("001"), 3), progressivi);
}

// A printout that could only be written in place (no room beside the chosen file: here a name too long
// for the temporary's) cannot be handed over whole: the print is refused before it stores anything,
// and the file stays as it was.
TEST_F(Definitiva, AFileThatCannotBeHandedOverWholeRefusesThePrintBeforeItBegins)
{
    avvia();
    // The name has 244 characters, so the file itself can still be created, as the write below
    // proves, but a longer name derived from it goes past the usual limit of 255.
    const QString file = QDir(azienda.root()).filePath(QString(240, u'r') + QStringLiteral(".txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("registro di ieri\r\n");
    }
    const QString progressivi = registri::LeggiProgressiviDeposito(H, QStringLiteral("001"), 3);
    // The same answers as esegui(), which cannot be used because it chooses registro.txt. None is
    // queued for the scan, since the refusal comes before it.
    recorder.queueAnswer(ui::Answer::Yes);
    if (r.OKSflegga == 1)
        recorder.queueAnswer(ui::Answer::Yes);
    recorder.queueAnswer(ui::Answer::Yes);
    recorder.queueSaveFile(file);
    r.EseguiStampa(s, 2, {});
    const QStringList log = recorder.lines();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().contains(QStringLiteral("Impossibile scrivere il file ") + file +
                                    QStringLiteral(": nella sua cartella non si può creare il file provvisorio")))
        << log.join(u'\n').toStdString();
    EXPECT_EQ(marcati(), QStringList());
    EXPECT_DOUBLE_EQ(carta(QStringLiteral("001"), QStringLiteral("VR075")).get(C::QtaCarichiPrec), 1000);
    EXPECT_EQ(registri::LeggiProgressiviDeposito(H, QStringLiteral("001"), 3), progressivi);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "registro di ieri\r\n");
    // The early return must also switch this setting off again, as it does not belong to r or to
    // the selections.
    EXPECT_FALSE(dispositivo().soloIntera);
}

// A card locked by another program is reported and left as it was; the movements are marked.
TEST_F(Definitiva, ACardLockedByAnotherProgramIsReportedAndLeftAlone)
{
    // The same four key fields that carta() sets, this time given to a process that locks the card
    // in file 4.
    rec::Record c(C::type);
    c.set(C::InizioRec, u" ");
    c.set(C::CodDep, u"001");
    c.set(C::CodArt, u"VR075");
    c.set(C::ChiaveAgg, u"000000");
    AltroBlocco altro(4, c.image());
    ASSERT_TRUE(altro.bloccato());
    avvia();
    esegui(2);
    const QString log = recorder.lines().join(u'\n');
    EXPECT_TRUE(log.contains(QLatin1String("Errore nella lettura dei Dati Contabili della Categoria VR075")))
        << log.toStdString();
    // A locked card does not stop the print as a locked movement does: all seven marks and the new
    // progressives are stored, and only this card keeps its 1000.
    EXPECT_EQ(marcati().size(), 7) << marcati().join(u' ').toStdString();
    EXPECT_DOUBLE_EQ(carta(QStringLiteral("001"), QStringLiteral("VR075")).get(C::QtaCarichiPrec), 1000);
    EXPECT_EQ(registri::LeggiProgressiviDeposito(H, QStringLiteral("001"), 3), QStringLiteral("20012016000127"));
}

// Every record of a host file in key order: what a run stored there.
QList<QByteArray> archivio(int16_t file, const rec::RecordType& tipo)
{
    // Whole images are kept rather than chosen fields, so comparing two lists byte by byte also
    // reveals a change in a field no other check looks at.
    QList<QByteArray> v;
    rec::Record r(tipo);
    host::LetturaFirstRec32(H, file, 1, r.image(), QString(), 0, 0);
    while (host::SpGetErcode() == host::ErcodeFatto) {
        v.append(r.image());
        host::LetturaNextRec32(H, file, r.image(), 1, QString(), 0, 0);
    }
    return v;
}

// A number too wide for its column, on a line or in the summary: a definitive print stores nothing
// and says which movement or category and why; a test print says the same once and prints on.
struct Eccesso {
    const char* nome;
    int enormi;  // movements of 9e14 litres each (5 litres a piece), beyond the 12 characters of a line's column
    const char* carte;
    // Without detail lines no line column can stop the print first, so the limit reached is one of
    // the summary or of the postings.
    bool soloRiepilogo;
    // The sentence both prints must show; the definitive one adds that nothing was registered.
    const char* motivo;
    // All deposits summed per category, with as many movements of -9e14 litres in deposit 002: the
    // summary's sums fit, the litres each deposit posts do not.
    bool totali = false;
};

// Google Test finds this overload by the type of its argument and prints the case's name in place
// of the raw bytes of the structure.
void PrintTo(const Eccesso& e, std::ostream* os)
{
    *os << e.nome;
}

// Definitiva already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Colonne : public Definitiva, public ::testing::WithParamInterface<Eccesso> {};

TEST_P(Colonne, AValueItsColumnCannotHoldStopsTheDefinitivePrintAndIsToldByATestPrint)
{
    const Eccesso& e = GetParam();
    // The movements are appended directly after the cards, one JSON record per line. A case that
    // gives both must therefore end its cards with a newline; the present cases give one or the
    // other.
    QByteArray righe = e.carte;
    for (int n = 1; n <= e.enormi; ++n)
        for (const char* deposito : e.totali ? std::vector{"001", "002"} : std::vector{"001"})
            righe += QStringLiteral(R"({"type":"RecMovmag","CodDep":"%2","ProgrMov":"0009%1","CodArt":"VR5","DataReg":"20160120","DataDocMov":"20160120","TipoDocMov":"A","NumDoc":"0009%1","RigaMov":"009%1","CodCausale":"001","QtaMov":%3,"IndClFo":"3"})")
                         .arg(n, 2, 10, QLatin1Char('0'))
                         .arg(QLatin1String(deposito))
                         .arg(QLatin1String(deposito[2] == '1' ? "180000000000000" : "-180000000000000"))
                         .toUtf8() +
                     "\n";
    QString errore;
    ASSERT_TRUE(azienda.carica(righe, &errore)) << errore.toStdString();
    s.Solo_Riepilogo = e.soloRiepilogo;
    avvia();
    s.TuttiIDepositi = e.totali;
    r.opzioni.StampaTotaliCategorie = e.totali;
    // Taken with the files open and before anything runs, these copies are what the definitive
    // print must leave unchanged.
    const QList<QByteArray> movimenti = archivio(8, M::type);
    const QList<QByteArray> carte = archivio(4, C::type);
    const QList<QByteArray> tabelle = archivio(14, rec::RecDeposito::type);

    // The file chosen for it, yesterday's register, is left as it was.
    const QString registro = QDir(azienda.root()).filePath(QStringLiteral("registro.txt"));
    // It has the name esegui() chooses, so the print is asked to replace a file that already has
    // content.
    const QByteArray ieri = "Registro di ieri\r\n";
    {
        QFile f(registro);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(ieri), ieri.size());
    }
    if (e.soloRiepilogo)
        recorder.queueAnswer(ui::Answer::Yes);
    esegui(2);
    const QString motivo = QString::fromUtf8(e.motivo);
    const QStringList box = recorder.lines();
    ASSERT_FALSE(box.isEmpty());
    // The recorder writes a line break in a message as a backslash and an n, so the expected text
    // contains those two characters and not a real newline.
    EXPECT_TRUE(box.last().contains(motivo + QStringLiteral("\\nLa stampa definitiva non è stata registrata")))
        << box.join(u'\n').toStdString();
    EXPECT_EQ(box.filter(QStringLiteral("non può essere")).size(), 1) << box.join(u'\n').toStdString();
    EXPECT_EQ(box.filter(QStringLiteral("Elaborazione terminata")), QStringList()) << box.join(u'\n').toStdString();
    {
        QFile f(registro);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), ieri);
    }
    EXPECT_EQ(archivio(8, M::type), movimenti);
    EXPECT_EQ(archivio(4, C::type), carte);
    EXPECT_EQ(archivio(14, rec::RecDeposito::type), tabelle);

    // The test print of the same period.
    const qsizetype prima = recorder.lines().size();
    // A test print asks fewer questions, so its answers are queued here. It starts from files the
    // refused print left untouched and therefore meets the same value.
    s.Tstampa = 0;
    const QString file = QDir(azienda.root()).filePath(QStringLiteral("prova.txt"));
    recorder.queueSaveFile(file);
    recorder.queueAnswer(ui::Answer::Yes);
    recorder.queueAnswer(ui::Answer::Yes);
    EXPECT_TRUE(r.EseguiStampa(s, 2, {}));
    const QStringList prova = recorder.lines().mid(prima);
    const QStringList detti = prova.filter(QStringLiteral("non può essere"));
    // Exactly one warning, although the print continues to its summary and finishes normally.
    ASSERT_EQ(detti.size(), 1) << prova.join(u'\n').toStdString();
    EXPECT_TRUE(detti[0].contains(motivo)) << detti[0].toStdString();
    EXPECT_FALSE(detti[0].contains(QLatin1String("non è stata registrata")));
    EXPECT_TRUE(prova.last().contains(QLatin1String("Elaborazione terminata"))) << prova.join(u'\n').toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString testo = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(testo.contains(QLatin1String("R I E P I L O G O"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QLatin1String("CAT01        |Vino rosso da tavola"))) << testo.toStdString();
}

// An amount in the summary has four decimals, so 18 characters hold 13 digits before the comma;
// 2025000000000075,0000 needs 21. The large movements are 180000000000000 x 5 = 900000000000000
// litres each: one has 15 digits against a column of 12, and three with the usual 90 make
// 2700000000000090. The names become part of the test names, so they may contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Definitiva, Colonne,
    ::testing::Values(
        Eccesso{"ALine", 1, "", false,
                "Il movimento doc. n. 000901/A del 20/01/2016, articolo VR5, deposito 001: il valore 900000000000000 "
                "non può essere stampato: non entra nei 12 caratteri della colonna \"Carico Litri\"."},
        Eccesso{"APreviousBalance", 0,
                R"({"type":"RecConart","CodDep":"001","CodArt":"CAT02","ChiaveAgg":"000000","GiacenzaIniziale":2025000000000075})",
                false,
                "La categoria CAT02, deposito 001: il valore 2025000000000075 non può essere stampato: non entra nei 18 "
                "caratteri della colonna \"Saldo Precedente\"."},
        Eccesso{"APreviousBalanceThatIsNoNumber", 0,
                R"({"type":"RecConart","CodDep":"001","CodArt":"CAT02","ChiaveAgg":"000000","GiacenzaIniziale":"NaN"})",
                false,
                "La categoria CAT02, deposito 001: il valore per la colonna \"Saldo Precedente\" non è un numero e non "
                "può essere stampato."},
        // Lines not printed: the category's sum passes 1e15.
        Eccesso{"ASum", 3, "", true,
                "La categoria CAT01, deposito 001: il valore 2700000000000090 non può essere stampato: non entra nei "
                "18 caratteri della colonna \"Totale Carico\"."},
        // Cut to the movement's 15 characters, 2.70000000000009E+15 would be stored as 2.7.
        Eccesso{"ADepositsPosting", 3, "", true,
                "La categoria CAT01, deposito 001: il valore 2700000000000090 non può essere memorizzato: non entra "
                "nei 15 caratteri del campo \"quantità del movimento 261\".",
                true}),
    [](const ::testing::TestParamInfo<Eccesso>& i) { return std::string(i.param.nome); });

// A definitive print killed while it marks stores nothing: no mark, no card update.
TEST(DefinitivaInterrotta, AKilledRunStoresNoMarkAndNoCard)
{
    prova::AziendaRegistro azienda;
    ASSERT_TRUE(azienda.isValid());
    QByteArray righe = R"({"type":"RecConart","CodDep":"001","CodArt":"VR5","ChiaveAgg":"000000"})"
                       "\n";
    for (int i = 1; i <= 1500; ++i)
        righe += QStringLiteral(R"({"type":"RecMovmag","CodDep":"001","ProgrMov":"%1","CodArt":"VR5","DataReg":"201601%2","DataDocMov":"201601%2","NumDoc":"%1","RigaMov":"%3","CodCausale":"%4","QtaMov":%5,"IndClFo":"3"})")
                     .arg(700000 + i, 6, 10, QLatin1Char('0'))
                     .arg(10 + i % 20)
                     .arg(50000 + i)
                     .arg(i % 3 ? QStringLiteral("001") : QStringLiteral("002"))
                     .arg(i % 7 + 1)
                     .toUtf8() +
                 "\n";
    QString errore;
    ASSERT_TRUE(azienda.carica(righe, &errore)) << errore.toStdString();

    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    const pid_t figlio = fork();
    ASSERT_GE(figlio, 0);
    // The child calls the steps of the print itself and must always end through _exit or the kill;
    // returning would run the rest of the tests a second time.
    if (figlio == 0) {
        close(tubo[0]);
        ui::UiRecorder recorder;
        ui::ScopedUi scoped(recorder);
        for (int i = 0; i < 5; ++i)
            recorder.queueAnswer(ui::Answer::Yes);
        Regcom r;
        host::VBInit(H);
        for (int16_t f : {0, 1, 3, 4, 8, 14, 15, 29})
            host::AperturaFile(H, f, 2);
        r.handle = H;
        r.CodDepSel = QStringLiteral("001");
        r.ProgrDep = QStringLiteral("31122015000120");
        r.DataIniziale = 20160101;
        r.DataFinale = 20160131;
        r.NDepositi = 1;
        // Each line printed tells the parent: the lines come while the movements are marked.
        r.pagina.uscita.riga = [&](QString&) { [[maybe_unused]] auto n = write(tubo[1], "x", 1); };
        Selezioni s;
        s.Tstampa = 1;
        s.DepositoScelto = QStringLiteral("001 Cantina Centrale    ");
        AzioniForm form;
        r.InitCatForTap(false);
        // The unit is begun before the first mark, so all the marks fall inside it. Nothing here
        // completes it, and the kill arrives while it is still open.
        registri::UnitaDefinitiva unita(H, QStringLiteral("Registro"));
        if (!unita.Inizia())
            _exit(4);
        r.EsaminaMovMag(s, form);
        _exit(3);
    }
    // Unless the parent closes its own write end, the loop below would block for ever if the child
    // ended early.
    close(tubo[1]);
    // Killed while it marks: after some hundred movements, wherever it is then.
    char b[300];
    qsizetype letti = 0;
    // One byte stands for one printed line, so at least 300 of the 1500 movements have been
    // handled when the loop ends. A closed pipe or an error also ends it, and the check on the
    // exit status then decides.
    while (letti < 300) {
        const ssize_t n = read(tubo[0], b, sizeof b);
        if (n <= 0)
            break;
        letti += n;
    }
    kill(figlio, SIGKILL);
    int stato = 0;
    waitpid(figlio, &stato, 0);
    close(tubo[0]);
    // Killing a child that has already exited does not change its status, so a run that finished
    // with code 3 or failed with 4 is caught here instead of passing as an interruption.
    ASSERT_TRUE(WIFSIGNALED(stato)) << "the run ended before it was killed";

    // The parent opens its session only now, after the child is gone, and so sees what a program
    // started after the interruption would find.
    ASSERT_EQ(host::VBInit(H), 1);
    for (int16_t f : {4, 8})
        host::AperturaFile(H, f, 2);
    double carichi = 0;
    double scarichi = 0;
    int marcati = 0;
    int nonMarcati = 0;
    for (const Movimento& m : movimenti()) {
        if (m.articolo != QLatin1String("VR5") || m.riga.toInt() <= 50000)
            continue;
        const bool registro = m.flag.mid(6, 1) == QLatin1String("C");
        const bool scheda = m.flag.left(1) == QLatin1String("S");
        // The two marks are written as a pair, so a row with only one of them would mean half an
        // update.
        EXPECT_EQ(registro, scheda) << m.riga.toStdString();
        if (!registro) {
            ++nonMarcati;
            continue;
        }
        ++marcati;
        (m.causale == QLatin1String("001") ? carichi : scarichi) += m.quantita;
    }
    EXPECT_EQ(marcati, 0);
    EXPECT_EQ(nonMarcati, 1500);
    const rec::Record c = carta(QStringLiteral("001"), QStringLiteral("VR5"));
    // The card must agree with the movements that carry the mark. None does, so both sums are 0
    // and the card must still be empty.
    EXPECT_DOUBLE_EQ(c.get(C::QtaCarichiPrec), carichi);
    EXPECT_DOUBLE_EQ(c.get(C::QtaScarichiPrec), scarichi);
    EXPECT_DOUBLE_EQ(carichi + scarichi, 0);
    host::VBEnd(H);
}

}  // namespace
}  // namespace cellarix::velmrtra
