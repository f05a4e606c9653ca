/*
 * Drives ExS_ValidateRMov and ExS_ToRMov against a company on disk and compares MOVMAG, CONART and
 * the TABAZI counter with what each posting or refusal should leave. Table-driven tests change one
 * field of a good row per case; others follow the counter, undo movements the way the clean-up
 * does, or make a write fail. A second process, run through ProcessoAusiliario, supplies the lock
 * and the competing postings. The last test has no company and puts the environment back for
 * whatever runs after it.
 */
#include "platform/host/movimenti/tests/MovimentiFixture.h"

#include "shared/config/Configurazione.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

namespace cellarix::host::prova {
namespace {

// The key the registers reread their movement by: their own values and the counter read right
// after posting.
QByteArray chiaveRilettura(const rec::Record& riga, int32_t contatore)
{
    // Only the fields set here differ from an empty record. That is enough to read by key 1, and
    // FailedWriteChangesNothing also writes the image as a whole movement to occupy that key.
    rec::Record m(Movmag::type);
    m.set(Movmag::InizioRec, u" ");
    m.set(Movmag::CodDep, riga.get(RMov::CodDep));
    m.set(Movmag::ProgrMov, riga.get(RMov::ProgrMov));
    m.set(Movmag::CodArt, riga.get(RMov::CodArt));
    m.set(Movmag::DataReg, riga.get(RMov::DatReg));
    m.set(Movmag::DataDocMov, riga.get(RMov::datdoc));
    m.set(Movmag::TipoDocMov, riga.get(RMov::tipodoc));
    m.set(Movmag::NumDoc, riga.get(RMov::NumDoc));
    // Padded from the left to five digits: 42 becomes "0000042" and its last five characters are
    // "00042".
    m.set(Movmag::RigaMov, (u"00000"_qs + QString::number(contatore)).right(5));
    return m.image();
}

TEST_F(MovimentiTest, PostedRowIsReadBackByKey1AsTheRegistersDoIt)
{
    // Starting from 41, the three postings below take 42, 43 and 44.
    parametri(41);
    const QByteArray parametriPrima = *leggiParametri();
    for (const QString& tipo : {u"C"_qs, u"I"_qs, u"T"_qs}) {
        rec::Record r = riga(u"CAT01"_qs);
        r.set(RMov::tipodoc, tipo);
        r.set(RMov::CODIVA, u"22");
        r.set(RMov::Lotto, u"L24-01");
        QByteArray immagine = r.image();
        QByteArray esiti = esitiNuovi();
        ASSERT_EQ(convalida(immagine, esiti), 0);
        // Nothing is missing from this row, so validation must neither touch a byte nor flag a
        // check; otherwise the key built from r would not find the movement.
        EXPECT_EQ(immagine, r.image()) << "a complete row is posted as given";
        EXPECT_EQ(esiti, esitiNuovi());
        ASSERT_EQ(ExS_ToRMov(H, immagine, esiti, 1, 0, 0), 0);

        // The key comes from the row as the caller built it and from the counter read before any
        // other posting. It finds the movement only if the posting copied the key values unchanged
        // and left the counter equal to the number it used.
        QByteArray m = chiaveRilettura(r, contatore());
        ASSERT_GT(LetturaEqRec32(H, MovmagF, 1, m, 1), 0) << tipo.toStdString();
        const rec::Record letto(Movmag::type, m);
        EXPECT_EQ(letto.get(Movmag::QtaMov), 12.5);
        EXPECT_EQ(letto.get(Movmag::CodCausale), u"261");
        EXPECT_EQ(letto.get(Movmag::StornoMov), u"0");
        EXPECT_EQ(letto.get(Movmag::DescrMov), u"Rosso di collina"_qs.leftJustified(30));
        EXPECT_EQ(letto.get(Movmag::IndClFo), u"1");
        EXPECT_EQ(letto.get(Movmag::CodIva), u"22 ");
        EXPECT_EQ(letto.get(Movmag::Lotto), u"L24-01"_qs.leftJustified(20));
        EXPECT_EQ(letto.get(Movmag::CambioValuta), 1.0);
        EXPECT_EQ(m.mid(207, 2), "LT") << "the unit the excise returns copy back";
        EXPECT_EQ(letto.get(Movmag::FlagRegistri), u"        ");

        // The register then marks it and rewrites it.
        rec::Record marcato(Movmag::type, m);
        // Rewriting must work on the image just read, since a register changes its flags after
        // posting; the record was read with the lock argument set and is unlocked afterwards.
        marcato.set(Movmag::FlagRegistri, u" NN    S");
        EXPECT_EQ(RiscritturaRec32(H, MovmagF, marcato.image()), 1);
        UnlockRec(H, MovmagF, marcato.image(), 1);
    }
    EXPECT_EQ(contatore(), 44);
    // Only the counter changed: the fiscal-year start the year change reads stays.
    QByteArray parametriDopo = *leggiParametri();
    // The counter bytes are made equal first, so the comparison covers every other byte of the
    // record.
    parametriDopo.replace(120, 4, parametriPrima.mid(120, 4));
    EXPECT_EQ(parametriDopo, parametriPrima);
}

TEST_F(MovimentiTest, ProgrMovIsKeptAsGiven)
{
    rec::Record r = riga();
    r.set(RMov::ProgrMov, u"000123");
    ASSERT_EQ(registra(r), 0);
    rec::Record vuoto = riga();
    // Six NULs instead of the zeros that riga sets, so that "000000" in the movement can only come
    // from the posting.
    vuoto.image().replace(145, 6, QByteArray(6, '\0'));
    ASSERT_EQ(registra(vuoto), 0);
    const auto tutti = movimenti();
    ASSERT_EQ(tutti.size(), 2);
    QSet<QByteArray> progr;
    for (const QByteArray& m : tutti)
        progr << m.mid(4, 6);
    // No parameters were written beforehand, so the two movements are numbered 1 and 2 by a
    // counter record that the first posting creates.
    EXPECT_EQ(progr, (QSet<QByteArray>{"000123", "000000"}));
}

TEST_F(MovimentiTest, CounterNumbersTheMovements)
{
    struct Caso {
        // Without a value the TABAZI record does not exist at all, which is a different path from
        // a record whose counter is 0, though both give 1.
        std::optional<int32_t> prima;
        int32_t dopo;
    };
    for (const Caso& c : {Caso{std::nullopt, 1}, Caso{0, 1}, Caso{41, 42}, Caso{99999, 1}}) {
        // movimenti returns a finished list, so deleting does not disturb a scan in progress. Old
        // movements have to go because two of the cases end at number 1 and would otherwise meet
        // the same key.
        for (const QByteArray& m : movimenti()) {
            ASSERT_EQ(CancellazioneRec32(H, MovmagF, 1, m, 0), 1);
        }
        if (const auto p = leggiParametri()) {
            ASSERT_EQ(CancellazioneRec32(H, Tabazi, 1, *p, 0), 1);
        }
        if (c.prima)
            parametri(*c.prima);
        ASSERT_EQ(registra(riga()), 0);
        EXPECT_EQ(contatore(), c.dopo);
        const auto tutti = movimenti();
        ASSERT_EQ(tutti.size(), 1);
        EXPECT_EQ(tutti[0].mid(46, 5), QString::number(c.dopo).rightJustified(5, u'0').toLatin1());
        ASSERT_TRUE(leggiParametri());
        // A record created by the posting must have its full length, not just the bytes up to the
        // counter.
        EXPECT_EQ(ImmagineCorrente(H, Tabazi).size(), rec::RecParAzienda::type.length);
    }
}

// Each default: how the row is spoilt, the check flagged, and the field as it comes back.
TEST_F(MovimentiTest, DefaultsAreAppliedIntoTheRowAndFlagged)
{
    struct Caso {
        const char* nome;
        std::function<void(rec::Record&)> cambia;
        int controllo;  // -1: nothing flagged
        int offset;
        QByteArray atteso;
    };
    // set cannot be relied on to show how a NUL field is treated, so these cases put NULs straight
    // into the image; a blank field and a NUL field both count as not given.
    const QByteArray nul(30, '\0');
    // A blank tipodoc is not flagged because it already is what the default would write, while a
    // NUL or a digit is changed and flagged. Letters stay as they are, lower case included.
    const Caso casi[] = {
        {"blank DatReg", [](rec::Record& r) { r.set(RMov::DatReg, u""); }, 34, 151, "20240131"},
        {"NUL DatReg", [&](rec::Record& r) { r.image().replace(151, 8, nul.left(8)); }, 34, 151,
         "20240131"},
        {"NUL UnMis", [&](rec::Record& r) { r.image().replace(165, 2, nul.left(2)); }, 35, 165, "N "},
        {"NUL Moltip", [&](rec::Record& r) { r.image().replace(167, 8, nul.left(8)); }, 36, 167,
         "1       "},
        {"NUL tipodoc", [](rec::Record& r) { r.image()[33] = '\0'; }, 37, 33, " "},
        {"digit tipodoc", [](rec::Record& r) { r.set(RMov::tipodoc, u"5"); }, 37, 33, " "},
        {"tipodoc I", [](rec::Record& r) { r.set(RMov::tipodoc, u"I"); }, -1, 33, "I"},
        {"tipodoc b", [](rec::Record& r) { r.set(RMov::tipodoc, u"b"); }, -1, 33, "b"},
        {"tipodoc A", [](rec::Record& r) { r.set(RMov::tipodoc, u"A"); }, -1, 33, "A"},
        {"blank tipodoc", [](rec::Record& r) { r.set(RMov::tipodoc, u" "); }, -1, 33, " "},
        {"stornocau 0", [](rec::Record& r) { r.set(RMov::stornocau, u"0"); }, 38, 159, "1"},
        {"stornocau NUL", [](rec::Record& r) { r.image()[159] = '\0'; }, 38, 159, "1"},
        {"blank Desart", [](rec::Record& r) { r.set(RMov::Desart, u""); }, 40, 84,
         QByteArray("Articolo Importato").leftJustified(30)},
        {"deposit counterpart", [](rec::Record& r) {
             // 000123 is an existing customer, so the row would be valid without the deposit. The
             // expected "3000000" is IndClFo "3" followed by the six zeros of the cleared codclfo.
             r.set(RMov::DepContr, u"002");
             r.set(RMov::codclfo, u"000123");
         }, 33, 64, "3000000"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        rec::Record r = riga();
        c.cambia(r);
        QByteArray immagine = r.image();
        QByteArray esiti = esitiNuovi();
        // An applied default does not refuse the row: the result is 0 although a check is flagged.
        ASSERT_EQ(convalida(immagine, esiti), 0);
        // The whole list is compared, so a default that sets off a second check is noticed.
        EXPECT_EQ(segnati(esiti), c.controllo < 0 ? QList<int>{} : QList<int>{c.controllo});
        EXPECT_EQ(immagine.mid(c.offset, c.atteso.size()), c.atteso);
        ASSERT_EQ(ExS_ToRMov(H, immagine, esiti, 1, 0, 0), 0);
        // Movements of earlier cases stay in the file; the counter tells which one belongs to this
        // case.
        const QByteArray m = ultimoMovimento();
        // The registration date is the same whether the row gave it or validation copied it from
        // datdoc.
        EXPECT_EQ(m.mid(23, 8), "20240131");
        // Compared with the validated image, not with r: a tipodoc of "5" must arrive in MOVMAG as
        // a blank.
        EXPECT_EQ(m.at(39), immagine.at(33));
    }
}

// An article's three-digit VAT code is the table's two-digit one.
TEST_F(MovimentiTest, AThreeDigitVatCodeIsFoundByItsTwoDigits)
{
    parametri(10);
    rec::Record r = riga();
    // The table holds only "22", so "022" passes only if its leading zero is disregarded. The
    // refusal of "023" in the next test shows that the digits still count.
    r.set(RMov::CODIVA, u"022");
    QByteArray immagine = r.image();
    QByteArray esiti = esitiNuovi();
    EXPECT_EQ(convalida(immagine, esiti), 0) << esiti.constData();
}

// Each refusal: the result, the check flagged, and nothing written anywhere.
TEST_F(MovimentiTest, RefusedRowsChangeNothing)
{
    parametri(10);
    // One good posting first, so that there are a movement and a CONART record that a refusal
    // could damage. It raises the counter from 10 to 11, the value expected after every case.
    ASSERT_EQ(registra(riga()), 0);
    causale("280", '1', flag({5}), '1');
    const auto movimentiPrima = movimenti();
    const auto conartPrima = conart("001", "VINO001");
    ASSERT_TRUE(conartPrima);

    struct Caso {
        const char* nome;
        std::function<void(rec::Record&)> cambia;
        int16_t risultato;
        int controllo;
    };
    // A value that breaks a field rule gives 1, a well-formed code that is not on file gives 2:
    // deposit "A1" fails check 0, while "009" passes it and fails check 20. Causal "000" counts as
    // a field error, not as a missing code.
    const Caso casi[] = {
        {"deposit not a number", [](rec::Record& r) { r.set(RMov::CodDep, u"A1"); }, 1, 0},
        {"unknown deposit", [](rec::Record& r) { r.set(RMov::CodDep, u"009"); }, 2, 20},
        {"blank article", [](rec::Record& r) { r.set(RMov::CodArt, u""); }, 1, 1},
        {"unknown article", [](rec::Record& r) { r.set(RMov::CodArt, u"NESSUNO"); }, 2, 22},
        {"causal 000", [](rec::Record& r) { r.set(RMov::CodCausale, u"000"); }, 1, 2},
        {"unknown causal", [](rec::Record& r) { r.set(RMov::CodCausale, u"999"); }, 2, 23},
        {"called-up causal missing", [](rec::Record& r) { r.set(RMov::CodCausale, u"270"); }, 2, 24},
        {"missing datdoc", [](rec::Record& r) { r.image().replace(16, 8, QByteArray(8, '\0')); }, 1, 3},
        {"impossible datdoc", [](rec::Record& r) { r.set(RMov::datdoc, u"20230230"); }, 1, 3},
        {"impossible DatReg", [](rec::Record& r) { r.set(RMov::DatReg, u"2024013"); }, 1, 11},
        {"number of document", [](rec::Record& r) { r.set(RMov::NumDoc, u"12A"); }, 1, 4},
        {"quantity not a number", [](rec::Record& r) { r.set(RMov::QtaMov, u"abc"); }, 1, 5},
        {"quantity with two points", [](rec::Record& r) { r.set(RMov::QtaMov, u"1.2.3"); }, 1, 5},
        {"missing quantity", [](rec::Record& r) { r.image().replace(34, 15, QByteArray(15, '\0')); }, 1, 5},
        {"value not a number", [](rec::Record& r) { r.set(RMov::ValoreMov, u"1O"); }, 1, 6},
        {"counterpart not a number", [](rec::Record& r) { r.set(RMov::DepContr, u"X"); }, 1, 12},
        {"IndClFo 9", [](rec::Record& r) { r.set(RMov::IndClFo, u"9"); }, 1, 13},
        {"customer causal without customer", [](rec::Record& r) {
             // Causal 280 asks for a customer. The row has a blank DepContr, and IndClFo "3" names
             // neither customer nor supplier, so check 17 fails.
             r.set(RMov::CodCausale, u"280");
             r.set(RMov::IndClFo, u"3");
         }, 1, 17},
        {"counterpart is the deposit", [](rec::Record& r) { r.set(RMov::DepContr, u"001"); }, 1, 19},
        {"unknown counterpart", [](rec::Record& r) { r.set(RMov::DepContr, u"007"); }, 2, 25},
        {"unknown customer", [](rec::Record& r) { r.set(RMov::codclfo, u"000555"); }, 2, 26},
        {"unknown agent", [](rec::Record& r) { r.set(RMov::AgenteMov, u"000009"); }, 2, 27},
        {"unknown zone", [](rec::Record& r) { r.set(RMov::ZonaMov, u"NO"); }, 2, 28},
        {"unknown VAT code", [](rec::Record& r) { r.set(RMov::CODIVA, u"99"); }, 2, 30},
        {"unknown VAT code in three digits", [](rec::Record& r) { r.set(RMov::CODIVA, u"023"); }, 2, 30},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        rec::Record r = riga();
        c.cambia(r);
        QByteArray immagine = r.image();
        QByteArray esiti = esitiNuovi();
        EXPECT_EQ(convalida(immagine, esiti), c.risultato);
        // Only the named check is required, as one bad value may set off others too.
        EXPECT_TRUE(segnati(esiti).contains(c.controllo)) << segnati(esiti).size();
        // Posting regardless is refused as well.
        EXPECT_EQ(ExS_ToRMov(H, immagine, esiti, 1, 0, 0), c.risultato);
        EXPECT_EQ(movimenti(), movimentiPrima);
        EXPECT_EQ(conart("001", "VINO001"), conartPrima);
        EXPECT_EQ(contatore(), 11);
    }
    // Codes that are there pass.
    rec::Record r = riga();
    // The counterpart of the refusals above: the same fields with codes that SetUp wrote are
    // accepted, so it was the missing code that refused them.
    r.set(RMov::codclfo, u"000123");
    r.set(RMov::AgenteMov, u"000007");
    r.set(RMov::CODIVA, u"22");
    EXPECT_EQ(registra(r), 0);
}

TEST_F(MovimentiTest, NumbersAreReadInEveryWriterForm)
{
    struct Caso {
        QByteArray testo;
        double valore;
    };
    const Caso casi[] = {
        {"12.5", 12.5}, {" 12.5", 12.5}, {"12,5", 12.5},           {" .5", 0.5},
        {"-4", -4},     {"1E+2", 100},   {QByteArray("3\0\0", 3), 3},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.testo.constData());
        rec::Record r = riga();
        // The quantity goes into the image byte by byte because one of the forms contains NULs;
        // padding to 15 keeps the fields after it in place.
        r.image().replace(34, 15, c.testo.leftJustified(15));
        const QString senzaNul = QString::fromLatin1(c.testo).remove(QChar(0));
        r.set(RMov::ValoreMov, senzaNul);
        r.set(RMov::ValoreValuta, senzaNul);
        ASSERT_EQ(registra(r), 0);
        const rec::Record m(Movmag::type, ultimoMovimento());
        // Exact comparison is sound here, because 12.5, 0.5 and the whole numbers in the table
        // have exact binary values.
        EXPECT_EQ(m.get(Movmag::QtaMov), c.valore);
        EXPECT_EQ(m.get(Movmag::ValoreMov), c.valore);
        EXPECT_EQ(m.get(Movmag::ValoreValuta), c.valore);
    }
}

TEST_F(MovimentiTest, LoadUnloadAndReversalAreTakenBackExactlyByTheCleanUp)
{
    rec::Record iniziale(Conart::type);
    iniziale.set(Conart::CodDep, u"001");
    iniziale.set(Conart::CodArt, u"VINO001");
    iniziale.set(Conart::ChiaveAgg, u"000000");
    iniziale.set(Conart::GiacenzaIniziale, 50);
    iniziale.set(Conart::AltriCarichi, 5);
    iniziale.set(Conart::ValCarichi, 40);
    // These bytes and CodaRec take no part in a posting. They show that an existing record is
    // updated in place and not rebuilt.
    iniziale.image().replace(23, 3, "XYZ");
    iniziale.set(Conart::CodaRec, 7);
    scrivi(ConartF, iniziale.image());

    auto posta = [&](const QString& dep, const QString& cau, const QString& qta, const QString& val,
                     const QString& storno) {
        rec::Record r = riga(u"VINO001"_qs, cau, qta);
        r.set(RMov::CodDep, dep);
        r.set(RMov::ValoreMov, val);
        r.set(RMov::stornocau, storno);
        ASSERT_EQ(registra(r), 0);
    };
    // 5 + 10 gives 15 in AltriCarichi and 40 + 100 gives 140 in ValCarichi.
    posta(u"001"_qs, u"261"_qs, u"10"_qs, u"100"_qs, u"1"_qs);  // load
    auto c = rec::Record(Conart::type, *conart("001", "VINO001"));
    EXPECT_EQ(c.get(Conart::AltriCarichi), 15);
    EXPECT_EQ(c.get(Conart::ValCarichi), 140);
    posta(u"001"_qs, u"262"_qs, u"4"_qs, u"30"_qs, u"1"_qs);  // unload
    // The reversed load is added to the unload side and not subtracted from the load side.
    // AltriScarichi becomes 4 + 3 = 7 and ValVenduto 30 + 20 = 50, while AltriCarichi stays at 15.
    posta(u"001"_qs, u"261"_qs, u"3"_qs, u"20"_qs, u"2"_qs);  // reversal of a load
    c = rec::Record(Conart::type, *conart("001", "VINO001"));
    EXPECT_EQ(c.get(Conart::AltriCarichi), 15);
    EXPECT_EQ(c.get(Conart::AltriScarichi), 7);
    EXPECT_EQ(c.get(Conart::ValVenduto), 50);
    EXPECT_EQ(c.get(Conart::GiacenzaIniziale), 50);
    EXPECT_EQ(c.image().mid(23, 3), "XYZ");
    EXPECT_EQ(c.get(Conart::CodaRec), 7);
    // A deposit without progressives gets its record.
    posta(u"002"_qs, u"262"_qs, u"2.5"_qs, u"7"_qs, u"1"_qs);
    const auto nuovo = conart("002", "VINO001");
    ASSERT_TRUE(nuovo);
    EXPECT_EQ(rec::Record(Conart::type, *nuovo).get(Conart::AltriScarichi), 2.5);

    const auto tutti = movimenti();
    ASSERT_EQ(tutti.size(), 4);
    int storni = 0;
    for (const QByteArray& m : tutti)
        storni += m.at(78) == '1';
    EXPECT_EQ(storni, 1);

    // The movement clean-up: each deleted movement's quantity and value leave the side of its
    // causal, the other side for a reversal.
    for (const QByteArray& m : tutti) {
        ASSERT_EQ(CancellazioneRec32(H, MovmagF, 1, m, 0), 1);
        const rec::Record mov(Movmag::type, m);
        QByteArray cau(rec::RecCaum::type.length, ' ');
        cau.replace(1, 3, "CM ");
        cau.replace(4, 3, mov.get(Movmag::CodCausale).toLatin1());
        ASSERT_GT(LetturaEqRec32(H, Tabcom, 1, cau, 0), 0);
        // Byte 93 of the causal is its sign, 1 for a load and 2 for an unload; 3 - s swaps the
        // two. The reversal of causal 261 therefore becomes 3 - 1 = 2 and is taken back from the
        // unload side, where the posting had put it.
        int s = cau.at(93) - '0';
        if (mov.get(Movmag::StornoMov) == u"1")
            s = 3 - s;
        auto letto = conart(mov.get(Movmag::CodDep).toLatin1(), mov.get(Movmag::CodArt).toLatin1());
        ASSERT_TRUE(letto);
        rec::Record r(Conart::type, *letto);
        const double q = mov.get(Movmag::QtaMov);
        const double v = mov.get(Movmag::ValoreMov);
        if (s == 1) {
            r.set(Conart::AltriCarichi, r.get(Conart::AltriCarichi) - q);
            r.set(Conart::ValCarichi, r.get(Conart::ValCarichi) - v);
        } else {
            r.set(Conart::AltriScarichi, r.get(Conart::AltriScarichi) - q);
            r.set(Conart::ValVenduto, r.get(Conart::ValVenduto) - v);
        }
        ASSERT_EQ(RiscritturaRec32(H, ConartF, r.image()), 1);
        UnlockRec(H, ConartF, r.image(), 1);
    }
    // Compared byte for byte: 15 - 10 returns to 5, 140 - 100 to 40, and the unload side ends at 7
    // - 4 - 3 = 0. The amounts are whole numbers, so no rounding is left behind.
    EXPECT_EQ(*conart("001", "VINO001"), iniziale.image());
    // The record that the posting created for deposit 002 is not removed by the clean-up; it stays
    // with its amounts at zero.
    const rec::Record azzerato(Conart::type, *conart("002", "VINO001"));
    EXPECT_EQ(azzerato.get(Conart::AltriScarichi), 0);
    EXPECT_EQ(azzerato.get(Conart::ValVenduto), 0);
}

TEST_F(MovimentiTest, ProgressivesFollowTheCausalFlags)
{
    struct Caso {
        const char* nome;
        QString articolo;
        QString causale;
        QString storno;
        QList<std::pair<int, double>> attesi;  // offset, amount; empty: no CONART record at all
    };
    // Causal 263 flags positions 3 and 6, which lie at offsets 156 and 180. Its reversal moves
    // both four positions on, 32 bytes of 8-byte numbers, to 188 and 212. Position 1 has no
    // matching unload position, so a reversal takes 6 away and leaves -6.
    const Caso casi[] = {
        {"supplier load", u"A1"_qs, u"263"_qs, u"1"_qs, {{156, 6}, {180, 9}}},
        {"supplier load reversed", u"A2"_qs, u"263"_qs, u"2"_qs, {{188, 6}, {212, 9}}},
        {"opening stock reversed", u"A3"_qs, u"264"_qs, u"2"_qs, {{84, -6}}},
        {"causal that neither loads nor unloads", u"A4"_qs, u"265"_qs, u"1"_qs, {}},
        {"comment row", u"-C"_qs, u"261"_qs, u"1"_qs, {}},
    };
    // One article per case, so that each starts without a CONART record. "-C" is not written to
    // ANGART, and its row must be accepted all the same.
    for (const QString& a : {u"A1"_qs, u"A2"_qs, u"A3"_qs, u"A4"_qs})
        articolo(a, u"Articolo "_qs + a, u"PZ"_qs, QString());
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        rec::Record r = riga(c.articolo, c.causale, u"6"_qs);
        r.set(RMov::ValoreMov, u"9");
        r.set(RMov::stornocau, c.storno);
        ASSERT_EQ(registra(r), 0);
        const auto cartella = conart("001", c.articolo.toLatin1());
        ASSERT_EQ(cartella.has_value(), !c.attesi.isEmpty());
        if (cartella) {
            QByteArray atteso = rec::Record(Conart::type).image();
            // Byte 0 and the key are taken from the record itself; everything after byte 22 must
            // equal an empty record plus the expected amounts, so a progressive changed by mistake
            // shows up.
            atteso.replace(0, 23, cartella->left(23));
            for (const auto& [offset, importo] : c.attesi)
                qToLittleEndian<double>(importo, atteso.data() + offset);
            EXPECT_EQ(*cartella, atteso);
        }
    }
}

TEST_F(MovimentiTest, FailedWriteChangesNothing)
{
    parametri(41);
    // A movement already holding the key the posting will take.
    rec::Record r = riga();
    // The counter stands at 41, so the posting will take 42 and run into this record.
    rec::Record esistente(Movmag::type, chiaveRilettura(r, 42));
    scrivi(MovmagF, esistente.image());
    const auto movimentiPrima = movimenti();

    QByteArray immagine = r.image();
    QByteArray esiti = esitiNuovi();
    ASSERT_EQ(convalida(immagine, esiti), 0);
    EXPECT_EQ(ExS_ToRMov(H, immagine, esiti, 1, 0, 0), EsitoMovNonScritto);
    EXPECT_EQ(movimenti(), movimentiPrima);
    // The number 42 is given back and no CONART record remains, although a successful posting
    // would have created one: the three files change together or not at all.
    EXPECT_EQ(contatore(), 41);
    EXPECT_FALSE(conart("001", "VINO001"));
}

class ProcessoAusiliario {
public:
    explicit ProcessoAusiliario(const QStringList& argomenti)
    {
        // The child inherits the environment, and with it the CELLARIX_WINDIR that leads it to the
        // same company.
        p.setProgram(QStringLiteral(CELLARIX_BIN_DIR "/movimenti_test_helper"));
        p.setArguments(argomenti);
        p.start();
    }
    ~ProcessoAusiliario()
    {
        // End of input is what makes the helper finish and let go of its lock. It gets ten seconds
        // for that before it is killed.
        p.closeWriteChannel();
        if (!p.waitForFinished(10000))
            p.kill();
    }
    QProcess p;
};

TEST_F(MovimentiTest, ProgressivesLockedByAnotherProgramLeaveTheMovementUnwritten)
{
    parametri(41);
    // This posting creates the CONART record, which must exist for the helper to find and lock it;
    // it also moves the counter to 42.
    ASSERT_EQ(registra(riga()), 0);
    const auto movimentiPrima = movimenti();
    const auto conartPrima = conart("001", "VINO001");
    {
        ProcessoAusiliario blocco({u"blocca-conart"_qs, u"001"_qs, u"VINO001"_qs});
        ASSERT_TRUE(blocco.p.waitForReadyRead(10000));
        // Posting must wait for this line: before it the lock may not be in place yet, and the
        // posting would succeed.
        ASSERT_EQ(blocco.p.readLine().trimmed(), "ready 1");
        EXPECT_EQ(registra(riga()), EsitoMovNonScritto);
        EXPECT_EQ(movimenti(), movimentiPrima);
        EXPECT_EQ(conart("001", "VINO001"), conartPrima);
        // The refused posting had number 43 within reach but did not use it up; the next one,
        // after the helper has ended with this block, gets it.
        EXPECT_EQ(contatore(), 42);
    }
    EXPECT_EQ(registra(riga()), 0);
    EXPECT_EQ(contatore(), 43);
}

TEST_F(MovimentiTest, TwoProgramsPostingAtOnceGetDistinctRows)
{
    constexpr int Righe = 200;
    QByteArray json;
    // All rows are alike, so nothing but RigaMov can tell their movements apart. A number handed
    // out twice would make one of the two writes fail on the key.
    for (int i = 0; i < Righe; ++i)
        json += R"({"CodDep":"001","CodArt":"VINO001","datdoc":"20240131","CodCausale":"261",)"
                R"("NumDoc":"000001","tipodoc":"A","QtaMov":" 1","IndClFo":"3","DatReg":"20240131"})"
                "\n";
    ProcessoAusiliario uno({u"post"_qs});
    ProcessoAusiliario due({u"post"_qs});
    // Both get all their rows before either is waited for, so that they post at the same time.
    for (ProcessoAusiliario* a : {&uno, &due}) {
        ASSERT_TRUE(a->p.waitForStarted(10000));
        a->p.write(json);
        ASSERT_TRUE(a->p.waitForBytesWritten(10000));
        a->p.closeWriteChannel();
    }
    for (ProcessoAusiliario* a : {&uno, &due}) {
        ASSERT_TRUE(a->p.waitForFinished(60000));
        const QList<QByteArray> righe = a->p.readAllStandardOutput().trimmed().split('\n');
        ASSERT_EQ(righe.size(), Righe) << a->p.readAllStandardError().constData();
        // Only the start is compared, because fields the rows leave out, such as UnMis and Desart,
        // are flagged in the rest of the line.
        for (const QByteArray& riga : righe)
            EXPECT_TRUE(riga.startsWith("validate=0 post=0 ")) << riga.constData();
    }
    QSet<QByteArray> numeri;
    for (const QByteArray& m : movimenti())
        numeri << m.mid(46, 5);
    EXPECT_EQ(numeri.size(), 2 * Righe);
    EXPECT_EQ(contatore(), 2 * Righe);
    // Each row adds 1 to the same progressive. A total below 400 would mean that one program
    // overwrote an amount the other had just written.
    EXPECT_EQ(rec::Record(Conart::type, *conart("001", "VINO001")).get(Conart::AltriCarichi),
              2.0 * Righe);
}

TEST_F(MovimentiTest, LibraryKeepsNoFilesOfTheCaller)
{
    EXPECT_EQ(ExCloseF_RMov(H), 1) << "nothing opened yet";
    EXPECT_EQ(ExOpenF_RMov(H, 1), 1);
    EXPECT_EQ(ExOpenF_RMov(H, 1), 1);
    // A handle that opened MOVMAG once keeps exactly that open after posting under it.
    constexpr qintptr G = 202;
    // The number of opens is checked by closing: the first close must succeed, so the caller's
    // open survived, and the second must find nothing, so the library left none of its own.
    ASSERT_EQ(AperturaFile(G, MovmagF, 2), 1);
    QByteArray r = riga().image();
    QByteArray esiti = esitiNuovi();
    ASSERT_EQ(ExS_ValidateRMov(G, r, esiti, 0), 0);
    ASSERT_EQ(ExS_ToRMov(G, r, esiti, 1, 0, 0), 0);
    EXPECT_EQ(ExCloseF_RMov(G), 1);
    EXPECT_EQ(ChiusuraFile(G, MovmagF), 1);
    EXPECT_EQ(ChiusuraFile(G, MovmagF), 0);
    EXPECT_EQ(movimenti().size(), 1);
}

TEST(MovimentiSenzaAzienda, NothingCanBeOpenedWithoutACompany)
{
    QTemporaryDir vuota;
    // Environment and directory are process-wide and are saved for the end of the test. The
    // archive is closed before the switch, so that the calls below have to look in the empty
    // directory.
    const QByteArray windirPrima = qgetenv("CELLARIX_WINDIR");
    const QString cartellaPrima = CartellaWindows;
    ChiudiArchivio();
    qputenv("CELLARIX_WINDIR", QFile::encodeName(vuota.path()));
    CartellaWindows = DirWindows();

    // EXPECT and not ASSERT from here on: an early return would skip the lines that restore the
    // directory and spoil later tests.
    EXPECT_EQ(ExOpenF_RMov(5, 1), 0);
    QByteArray r = riga().image();
    QByteArray esiti = esitiNuovi();
    EXPECT_EQ(ExS_ValidateRMov(5, r, esiti, 1), EsitoMovArchiviNonLeggibili);
    EXPECT_EQ(ExS_ToRMov(5, r, esiti, 1, 0, 0), EsitoMovArchiviNonLeggibili);
    EXPECT_EQ(ExCloseF_RMov(5), 1);

    ChiudiArchivio();
    qputenv("CELLARIX_WINDIR", windirPrima);
    CartellaWindows = cartellaPrima;
}

}  // namespace
}  // namespace cellarix::host::prova
