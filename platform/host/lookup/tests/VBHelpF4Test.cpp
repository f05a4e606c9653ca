/*
 * Checks the look-up from two sides: its rows as plain strings, read with no window, and the modal
 * window worked by simulated keys and clicks. Each fixture test starts from a company of its own
 * that SetUp fills, and some add further records before they read or open the look-up. VBHelpF4
 * returns only once its window closes, so a window test hands cerca an action that looks at the
 * window, works it and has to leave it closed. The last test needs no company and exercises
 * RigheRicerca alone. The reading steps are state shared by the whole process, so the test that
 * changes them also restores them.
 */
#include "platform/host/lookup/VBHelpF4.h"

#include "platform/host/RecordManager.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/Records.h"
#include "testing/Applicazione.h"
#include "testing/TempCompany.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace cellarix;
using namespace cellarix::host;

// GoogleTest finds PrintTo through the namespace of its argument, so the overload must stand where
// QString does. Qt can be built inside a namespace of its own, which these macros open and close;
// outside it the overload would not be found and a failed comparison would not print the text in
// quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Latin-1 turns each byte into exactly one character, so a position in the string is the same
// position in the buffer.
QString riga(const QByteArray& buffer) { return QString::fromLatin1(buffer); }

class Ricerca : public ::testing::Test {
protected:
    // The handle the records are written under. The reads use others: 77 in righe, and the
    // window's own address in the window tests.
    static constexpr qintptr H = 11;

    // Opens every file number that the tests later pass to scrivi; a test writing to a further
    // file has to add it here.
    void SetUp() override
    {
        cellarix::testing::ensureApp("lookup_tests");
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        ASSERT_EQ(VBInit(H), 1);
        for (int16_t f : {0, 1, 3, 10, 14, 15, 33, 55, 63, 64})
            ASSERT_EQ(AperturaFile(H, f, 0), 1);

        // Written against code order, so a list in the right order can only owe it to the key and
        // not to the order of writing.
        articolo("VINO002", "Chianti Classico", "Riserva");
        articolo("VINO001", "Barolo", "");
        articolo("OLIO01", "Olio extravergine", "");

        fornitore('F', "000012", "ROSSI MARIO", "Alba");
        // Only the CLIFOR record is written, so this supplier has to be listed by its code with
        // name and town blank.
        fornitore('F', "000020", nullptr, nullptr);  // no name on file
        fornitore('C', "000013", "Rossini Bar", "Asti");  // a customer: not listed
        fornitore('F', "000031", "Cantina Rossetti", "Bra");

        // The first two characters are the group and the next three the subgroup: "01   " is group
        // 01 itself, while "01A1 " is its subgroup A1 and comes out as "01 A1 ".
        tabella("GM ", "01   ", "Vini rossi");
        tabella("GM ", "01A1 ", "Vini rossi DOC");
        tabella("GM ", "02   ", "Olio");
        tabella("DP ", "000", "Cantina");  // another kind of the same file
    }
    // GoogleTest calls TearDown before it destroys the fixture, so the handle is ended while
    // azienda still exists.
    void TearDown() override { VBEnd(H); }

    // Writes one record image and unlocks it once the write has answered 1. A failed ASSERT leaves
    // only this helper: the calling test is marked as failed but runs on.
    void scrivi(int16_t file, const QByteArray& immagine)
    {
        ASSERT_EQ(ScritturaRec32(H, file, immagine), 1);
        UnlockRec(H, file, immagine, 1);
    }

    void articolo(const char* codice, const char* descr, const char* descr2)
    {
        using namespace rec::RecAngart;
        rec::Record a(type);
        a.set(CodArt, QString::fromLatin1(codice));
        a.set(DescrArt, QString::fromLatin1(descr));
        a.set(DescrArt2, QString::fromLatin1(descr2));
        scrivi(1, a.image());
    }

    // Writes a supplier for 'F' or a customer for 'C'. The code and type go to CLIFOR, the name
    // and town to an ANAGRA record of the same code, which is how the look-up has to join them.
    // With a null nome the master record is left out and localita is not used.
    void fornitore(char tipo, const char* codice, const char* nome, const char* localita)
    {
        rec::Record c(rec::RecClifor::type);
        c.set(rec::RecClifor::TipoClFo, QString(QLatin1Char(tipo)));
        c.set(rec::RecClifor::CodClienteAna, QString::fromLatin1(codice));
        scrivi(3, c.image());
        if (!nome)
            return;
        rec::Record a(rec::RecAnagra::type);
        a.set(rec::RecAnagra::CodClienteAna, QString::fromLatin1(codice));
        a.set(rec::RecAnagra::RagioneSociale, QString::fromLatin1(nome));
        a.set(rec::RecAnagra::LocalitaAna, QString::fromLatin1(localita));
        scrivi(0, a.image());
    }

    void tabella(const char* kind, const char* codice, const char* descr)
    {
        // One record type serves for every table kind here, since the bytes are placed by hand:
        // kind at 1-3, code at 4-13, description at 14-33. Each replacement must be as long as the
        // span it replaces, or the rest of the image shifts; hence kind needs exactly three
        // characters, and codice and descr may not exceed 10 and 20.
        rec::Record t(rec::RecGruppoMerc::type);
        QByteArray& b = t.image();
        b.replace(1, 3, kind);
        b.replace(4, 10, QByteArray(codice).leftJustified(10, ' '));
        b.replace(14, 20, QByteArray(descr).leftJustified(20, ' '));
        scrivi(14, b);
    }

    QStringList righe(int16_t tipo)
    {
        // Reads the whole look-up without a window. The kind must exist, as the pointer from
        // tipoRicerca is used unchecked.
        QStringList r;
        for (const RigaRicerca& x : tipoRicerca(tipo)->leggi(77))
            r << x.riga;
        return r;
    }

    // Runs the look-up on a field holding testo; azione works the window.
    int16_t cerca(int16_t tipo, int16_t modo, const QString& testo, QByteArray& buffer,
                  std::function<void(QWidget*)> azione)
    {
        QLineEdit campo(testo);
        // The action is registered before the call because VBHelpF4 blocks in the dialog's own
        // event loop. If the action leaves the window open, the test fails and the window is
        // closed here; otherwise the call would never return.
        cellarix::testing::quandoModale([azione](QWidget* f) {
            azione(f);
            if (f->isVisible()) {
                ADD_FAILURE() << "the look-up is still open";
                f->close();
            }
        });
        return VBHelpF4(nullptr, &campo, 0, modo, tipo, buffer);
    }

    // Looks only at the model, so it gives the rows read so far that pass the filter, and asking
    // causes no further reading. Column 0 is the code, 1 the description.
    static QStringList mostrate(QWidget* finestra, int colonna = 0)
    {
        auto* lista = finestra->findChild<QTableView*>("Lista");
        QStringList r;
        for (int i = 0; i < lista->model()->rowCount(); ++i)
            r << lista->model()->index(i, colonna).data().toString();
        return r;
    }

    // With nothing highlighted the current row is -1, the index made from it is invalid and the
    // answer is an empty string. The tests rely on this to tell that a text search has found
    // nothing yet.
    static QString evidenziata(QWidget* finestra)
    {
        auto* lista = finestra->findChild<QTableView*>("Lista");
        return lista->model()->index(lista->currentIndex().row(), 0).data().toString();
    }

    cellarix::testing::TempCompany azienda;
};

TEST_F(Ricerca, RowsOfEachKindInKeyOrderWithTheirFieldsAtFixedPlaces)
{
    const auto pad = [](const QString& t) { return t.leftJustified(LunghezzaRigaRicerca, u' '); };
    EXPECT_EQ(righe(RicercaArticoli),
              (QStringList{pad("OLIO01        Olio extravergine"),
                           pad("VINO001       Barolo"),
                           pad("VINO002       Chianti Classico               Riserva")}));
    EXPECT_EQ(righe(RicercaFornitori),
              (QStringList{pad("000012   ROSSI MARIO                              Alba"),
                           pad("000020"),
                           pad("000031   Cantina Rossetti                         Bra")}));
    EXPECT_EQ(righe(RicercaGruppiMerceologici),
              (QStringList{pad("01       Vini rossi"), pad("01 A1    Vini rossi DOC"), pad("02       Olio")}));
    // What the callers cut from the rows.
    const QString fornitore = righe(RicercaFornitori).first();
    // The row layouts count positions from 1 and mid counts from 0: the name at 10-49 is mid(9,
    // 40).
    EXPECT_EQ(fornitore.mid(0, 6), "000012");
    EXPECT_EQ(fornitore.mid(9, 40), QString("ROSSI MARIO").leftJustified(40));
    const QString sottogruppo = righe(RicercaGruppiMerceologici)[1];
    EXPECT_EQ(sottogruppo.mid(0, 2), "01");
    EXPECT_EQ(sottogruppo.mid(3, 3), "A1 ");
    EXPECT_EQ(sottogruppo.mid(9, 20), QString("Vini rossi DOC").leftJustified(20));
    EXPECT_EQ(tipoRicerca(99), nullptr);
}

TEST_F(Ricerca, EachNameIsTheMastersOfItsCodeWhateverLiesBetweenThem)
{
    const auto pad = [](const QString& t) { return t.leftJustified(LunghezzaRigaRicerca, u' '); };
    // Customers' names between the suppliers' in the master, and a supplier whose code is greater.
    fornitore('C', "000014", "Bar Centrale", "Asti");
    fornitore('C', "000015", "Enoteca Roma", "Alba");
    // Its code falls between customer 000015 and the nameless supplier 000020, so the reading must
    // pass over names of customers and still leave 000020 blank instead of giving it a neighbour's
    // name.
    fornitore('F', "000016", "Vetreria Astigiana", "Asti");
    fornitore('F', "000099", "Tappi Nord", "Bra");
    // More names of the master, of no list, than are read through before the next is sought.
    for (int n = 40; n < 80; ++n) {
        // Codes 000040 to 000079, in the master only. They lie between suppliers 000031 and
        // 000099, so the name of 000099 is reached only past forty names that no supplier has.
        rec::Record a(rec::RecAnagra::type);
        a.set(rec::RecAnagra::CodClienteAna, QStringLiteral("0000%1").arg(n));
        a.set(rec::RecAnagra::RagioneSociale, QStringLiteral("Altro"));
        scrivi(0, a.image());
    }
    EXPECT_EQ(righe(RicercaFornitori),
              (QStringList{pad("000012   ROSSI MARIO                              Alba"),
                           pad("000016   Vetreria Astigiana                       Asti"),
                           pad("000020"),
                           pad("000031   Cantina Rossetti                         Bra"),
                           pad("000099   Tappi Nord                               Bra")}));
    EXPECT_EQ(righe(RicercaClienti),
              (QStringList{pad("000013   Rossini Bar                              Asti"),
                           pad("000014   Bar Centrale                             Asti"),
                           pad("000015   Enoteca Roma                             Alba")}));
}

// Writes a record of type tipo with the given fields, and bytes at offsets a layout leaves unnamed.
void RecordDa(rec::Record& r, std::initializer_list<std::pair<const char*, QVariant>> campi,
              std::initializer_list<std::pair<int, const char*>> byte = {})
{
    for (const auto& [nome, valore] : campi)
        r.setValue(QString::fromLatin1(nome), valore);
    // The bytes go in after the named fields and so win where both cover the same place. As many
    // bytes are replaced as testo has, which keeps the image's length while the span lies inside
    // it.
    for (const auto& [offset, testo] : byte)
        r.image().replace(offset, int(qstrlen(testo)), testo);
}

TEST_F(Ricerca, TheKindsOfTheListingsAndStatisticsHandBackTheirRowsAsCallersCutThem)
{
    const auto salva = [this](const rec::RecordType& tipo, int16_t file,
                              std::initializer_list<std::pair<const char*, QVariant>> campi,
                              std::initializer_list<std::pair<int, const char*>> byte = {}) {
        rec::Record r(tipo);
        RecordDa(r, campi, byte);
        scrivi(file, r.image());
    };
    salva(rec::RecTPagame::type, 55, {{"CodPagamento", "RB3"}, {"DescrPagamento", "Ri.Ba. 30/60/90"}});
    salva(rec::RecTPagame::type, 55, {{"CodPagamento", "001"}, {"DescrPagamento", "Rimessa diretta"}});
    salva(rec::RecNazione::type, 33, {{"CodNazione", "IT"}, {"DescrNazione", "Italia"}});
    salva(rec::RecGrpClFr::type, 64, {{"CodGruppoClFo", "000007"}, {"DescrGruppoClFo", "Enoteche"}});
    // The ten bytes at offset 4 hold the zone in two characters followed by the sub-zone: "01A" is
    // handed back as "01 A".
    salva(rec::RecZona::type, 15, {{"CodTabella", "ZN "}, {"DescrZona", "Piemonte"}}, {{4, "01        "}});
    salva(rec::RecZona::type, 15, {{"CodTabella", "ZN "}, {"DescrZona", "Langhe"}}, {{4, "01A       "}});
    // After the type letter P come group 05, account 20 and sub-account 001, which the row
    // separates with blanks: "05 20 001".
    salva(rec::RecCaucon::type, 10, {{"DescrConto", "Clienti Italia"}}, {{1, "P0520001 "}});
    salva(rec::RecCaucon::type, 10, {{"DescrConto", "Vendite"}}, {{1, "C001     "}});  // a causal: not an account
    // The agent's record gets no name here. The expected ROSSI MARIO comes from the master record
    // that SetUp wrote for code 000012.
    salva(rec::RecAgente::type, 14, {{"CodTabella", "AG "}, {"CodAgenteTab", "000012"}, {"CodiceTabResto", "    "}});
    salva(rec::RecCaum::type, 15, {{"CodTabella", "CM "}, {"CodCaum", "245"}, {"CodiceTabResto", "       "},
                                   {"DescrCausale", "Carico imbottigl."}});
    // Three records make two contracts, written out of order: CONTR-001 must come first, as one
    // row that joins its empties in the order of their row numbers. The first element spells out
    // std::tuple so that the type of the braced ones after it can be deduced.
    for (const auto& [contratto, riga, vuoto] : {std::tuple{"CONTR-002", "001", "CASSA"}, {"CONTR-001", "002", "VUO002"},
                                                 {"CONTR-001", "001", "VUO001"}})
        salva(rec::RecFile63::type, 63, {{"CodContratto", contratto}, {"RigaContratto", riga}, {"CodArt", vuoto}});

    const auto pad = [](const QString& t) { return t.leftJustified(LunghezzaRigaRicerca, u' '); };
    // The expected rows include what SetUp wrote. Code 000020 is missing from the common master
    // because it has a supplier record but no ANAGRA record.
    const struct {
        int16_t tipo;
        QStringList righe;
    } casi[] = {
        {RicercaAnagrafiche,
         {pad("000012   ROSSI MARIO                              Alba"),
          pad("000013   Rossini Bar                              Asti"),
          pad("000031   Cantina Rossetti                         Bra")}},
        {RicercaClienti, {pad("000013   Rossini Bar                              Asti")}},
        {RicercaAgenti, {pad("000012   ROSSI MARIO                              Alba")}},
        {RicercaPagamenti, {pad("001   Rimessa diretta"), pad("RB3   Ri.Ba. 30/60/90")}},
        {RicercaNazioni, {pad("IT    Italia")}},
        {RicercaGruppiClientiFornitori, {pad("000007   Enoteche")}},
        {RicercaZone, {pad("01       Piemonte"), pad("01 A     Langhe")}},
        {RicercaConti, {pad("05 20 001  Clienti Italia")}},
        {RicercaCausaliMagazzino, {pad("245 Carico imbottigl.")}},
        {RicercaContratti, {pad("CONTR-001         VUO001, VUO002"), pad("CONTR-002         CASSA")}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.tipo);
        EXPECT_EQ(righe(c.tipo), c.righe);
    }
    // The account's three parts joined are the 7-character sub-account the listing selects on.
    EXPECT_EQ(tipoRicerca(RicercaConti)->leggi(77).first().codice, "0520001");
    const QString conto = righe(RicercaConti).first();
    EXPECT_EQ(conto.mid(0, 2) + conto.mid(3, 2) + conto.mid(6, 3), "0520001");
    EXPECT_EQ(conto.mid(11, 25), QString("Clienti Italia").leftJustified(25));
    EXPECT_EQ(righe(RicercaPagamenti).last().mid(6, 30), QString("Ri.Ba. 30/60/90").leftJustified(30));
}

TEST_F(Ricerca, NulInAStoredTextReadsAsBlank)
{
    rec::Record a(rec::RecAngart::type);
    a.set(rec::RecAngart::CodArt, u"ZETA");
    // Overwrites the bytes of the description with NULs. The array is built by length because a C
    // string would end at its first NUL. ZETA sorts after the other articles, so its row is the
    // last one.
    a.image().replace(14, 30, QByteArray(30, '\0'));
    scrivi(1, a.image());
    EXPECT_EQ(righe(RicercaArticoli).last(), QString("ZETA").leftJustified(LunghezzaRigaRicerca));
}

TEST_F(Ricerca, CodeSearchHighlightsTheFieldsCodeAndEnterHandsBackItsRow)
{
    QByteArray buffer(LunghezzaRigaRicerca, ' ');
    QStringList tutte;
    QString prima;
    const int16_t esito = cerca(RicercaArticoli, RicercaPerCodice, "VINO002", buffer, [&](QWidget* f) {
        tutte = mostrate(f);
        // Taken before any key is pressed, so it shows that the field's text alone has placed the
        // highlight.
        prima = evidenziata(f);
        QTest::keyClick(f->findChild<QLineEdit*>("Ricerca"), Qt::Key_Return);
    });
    EXPECT_EQ(esito, 1);
    EXPECT_EQ(tutte, (QStringList{"OLIO01", "VINO001", "VINO002"}));  // a code search hides nothing
    EXPECT_EQ(prima, "VINO002");
    EXPECT_EQ(buffer.size(), LunghezzaRigaRicerca);
    EXPECT_EQ(riga(buffer).left(13), "VINO002      ");
    EXPECT_EQ(riga(buffer).mid(14, 16), "Chianti Classico");
}

TEST_F(Ricerca, CodeSearchGoesToTheNextCodeAndTheUserMovesOn)
{
    const struct {
        const char* testo;
        const char* evidenziata;
    } casi[] = {
        {"", "OLIO01"},
        {"vino", "VINO001"},   // letter case ignored
        {"P", "VINO001"},      // no code begins so: the next one
        {"p", "VINO001"},      // ... whatever its case
        {"ZZZ", "VINO002"},    // past every code: the last
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.testo);
        QByteArray buffer(LunghezzaRigaRicerca, ' ');
        QString vista;
        cerca(RicercaArticoli, RicercaPerCodice, c.testo, buffer, [&](QWidget* f) {
            vista = evidenziata(f);
            f->findChild<QPushButton*>("CmdAnnulla")->click();
        });
        EXPECT_EQ(vista, c.evidenziata);
    }

    // Down from the search box, then Ok: the row below the code typed.
    QByteArray buffer(80, 'x');  // a caller's shorter buffer gets the row cut to its length
    const int16_t esito = cerca(RicercaFornitori, RicercaPerCodice, "000012", buffer, [](QWidget* f) {
        // The window's event filter passes the key on to the list, so the highlight moves from
        // 000012 to 000020 while the focus stays in the search box. That row is blank after its
        // code, so no 'x' may be left in the 80 bytes.
        QTest::keyClick(f->findChild<QLineEdit*>("Ricerca"), Qt::Key_Down);
        f->findChild<QPushButton*>("CmdOK")->click();
    });
    EXPECT_EQ(esito, 1);
    EXPECT_EQ(buffer, QByteArray("000020").leftJustified(80, ' '));
}

TEST_F(Ricerca, TextSearchListsTheNamesContainingItAsTheUserTypes)
{
    QByteArray buffer(LunghezzaRigaRicerca, ' ');
    QStringList prima, dopo;
    const int16_t esito = cerca(RicercaFornitori, RicercaPerTesto, "  ROSS ", buffer, [&](QWidget* f) {
        prima = mostrate(f, 1);
        auto* ricerca = f->findChild<QLineEdit*>("Ricerca");
        // The window has trimmed the field's text to "ROSS", so typing goes on from there to
        // "ROSSett", which only Rossetti contains once letter case is ignored. With the blanks
        // kept nothing would match.
        QTest::keyClicks(ricerca, "ett");
        dopo = mostrate(f, 1);
        QTest::keyClick(f->findChild<QTableView*>("Lista"), Qt::Key_Enter);
    });
    EXPECT_EQ(prima, (QStringList{"ROSSI MARIO", "Cantina Rossetti"}));  // the customer Rossini is not a supplier
    EXPECT_EQ(dopo, (QStringList{"Cantina Rossetti"}));
    EXPECT_EQ(esito, 1);
    EXPECT_EQ(riga(buffer).left(6), "000031");
}

TEST_F(Ricerca, NoChoiceLeavesTheBufferAsItWas)
{
    const QByteArray prima = QByteArray("01").leftJustified(LunghezzaRigaRicerca, ' ');
    const std::function<void(QWidget*)> modi[] = {
        [](QWidget* f) { QTest::keyClick(f->findChild<QLineEdit*>("Ricerca"), Qt::Key_Escape); },
        [](QWidget* f) { f->findChild<QPushButton*>("CmdAnnulla")->click(); },
        [](QWidget* f) { f->close(); },
        // Nothing to choose: Ok does nothing, the window stays until cancelled.
        [](QWidget* f) {
            // The text empties the list, so there is no current row and riga gives back a null
            // string, on which scegli returns without accepting.
            QTest::keyClicks(f->findChild<QLineEdit*>("Ricerca"), "nessuno");
            f->findChild<QPushButton*>("CmdOK")->click();
            EXPECT_TRUE(f->isVisible());
            f->findChild<QPushButton*>("CmdAnnulla")->click();
        },
    };
    for (const auto& modo : modi) {
        QByteArray buffer = prima;
        EXPECT_EQ(cerca(RicercaGruppiMerceologici, RicercaPerTesto, "", buffer, modo), 0);
        EXPECT_EQ(buffer, prima);
    }
}

// A long list shows its first rows before the rest is read; what the user does before the reading
// ends answers as it would over the whole list. The window takes its reading's steps only when asked.
TEST_F(Ricerca, ALongListShowsItsFirstRowsAndWhatTheUserDoesEarlyFindsTheRowsReadLater)
{
    // Makes codes 000100 to 000139 named "Fornitore 0" to "Fornitore 39". With 000190 and the
    // three suppliers of SetUp the list has 44 rows.
    for (int n = 0; n < 40; ++n)
        fornitore('F', qPrintable(QStringLiteral("0001%1").arg(n, 2, 10, QLatin1Char('0'))),
                  qPrintable(QStringLiteral("Fornitore %1").arg(n)), "Asti");
    fornitore('F', "000190", "Vetreria Zeta", "Bra");
    const QStringList codici = [this] {
        QStringList c;
        for (const QString& r : righe(RicercaFornitori))
            c << r.left(6).trimmed();
        return c;
    }();
    ASSERT_EQ(codici.size(), 44);
    // Five rows before the window shows, five at each step, and no timer: the rows read at any
    // moment depend only on what the test does.
    PassiRicerca(5, 5, true);
    struct Ripristina {
        // Runs on every way out of the test, a failed ASSERT included, so that tests run later in
        // the process get the normal steps back.
        ~Ripristina() { PassiRicerca(); }
    } ripristina;

    // Shown with the first rows; each step adds rows in key order, down to the last.
    QStringList aperta, dopoUnPasso, allaFine;
    QString sceso;
    QByteArray nessuna;
    cerca(RicercaFornitori, RicercaPerCodice, "", nessuna, [&](QWidget* f) {
        aperta = mostrate(f);
        AvanzaRicerca(f);
        dopoUnPasso = mostrate(f);
        // Down past the last row read: the highlight goes on to the row below as it is read.
        auto* ricerca = f->findChild<QLineEdit*>("Ricerca");
        // Ten rows are read and the highlight is on the first. Nine keys reach the last of them,
        // index 9; the tenth asks for index 10, which makes the window read another step before
        // the highlight moves there.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(ricerca, Qt::Key_Down);
        sceso = evidenziata(f);
        while (AvanzaRicerca(f)) {
        }
        allaFine = mostrate(f);
        f->findChild<QPushButton*>("CmdAnnulla")->click();
    });
    EXPECT_EQ(aperta, codici.mid(0, 5));
    EXPECT_EQ(dopoUnPasso, codici.mid(0, 10));
    EXPECT_EQ(sceso, codici[10]);
    EXPECT_EQ(allaFine, codici);

    // No code begins with "0001Z", and as '9' sorts below 'Z' every code is smaller, so the whole
    // list is read and its last row is taken. "Fornitore 3" also matches 30 to 39, but 000103
    // comes first in key order.
    const struct {
        int16_t modo;
        const char* campo;       // the field's text the look-up starts from
        const char* digitato;    // typed in the window before any step
        QString evidenziata;     // highlighted before the choice
        const char* scelta;      // the row chosen with Enter
    } casi[] = {
        {RicercaPerCodice, "00019", "", "000190", "000190   Vetreria Zeta"},  // a code far on: read up to it
        {RicercaPerCodice, "", "0001Z", "000190", "000190   Vetreria Zeta"},  // none begins so: the next
        {RicercaPerTesto, "", "zeta", "", "000190   Vetreria Zeta"},          // not read yet: Enter finds it
        {RicercaPerTesto, "Fornitore 3", "", "", "000103   Fornitore 3"},      // the first of those found on
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.campo) + "|" + c.digitato);
        QByteArray buffer(LunghezzaRigaRicerca, ' ');
        QString vista;
        const int16_t esito = cerca(RicercaFornitori, c.modo, c.campo, buffer, [&](QWidget* f) {
            auto* ricerca = f->findChild<QLineEdit*>("Ricerca");
            // Each character typed starts a search of its own, over the rows read by then.
            QTest::keyClicks(ricerca, c.digitato);
            vista = evidenziata(f);
            QTest::keyClick(ricerca, Qt::Key_Return);
        });
        EXPECT_EQ(esito, 1);
        EXPECT_EQ(vista, c.evidenziata);
        EXPECT_EQ(riga(buffer).left(int(qstrlen(c.scelta))), c.scelta);
    }

    // A code of digits that no row has: the next code, found without reading the rows after it.
    QString vista;
    qsizetype lette = 0;
    // "0001055" falls between 000105 and 000106. It holds no letter, so the first greater code
    // ends the search: 000106 is the tenth row, found after one further step of five.
    cerca(RicercaFornitori, RicercaPerCodice, "0001055", nessuna, [&](QWidget* f) {
        vista = evidenziata(f);
        lette = mostrate(f).size();
        f->findChild<QPushButton*>("CmdAnnulla")->click();
    });
    EXPECT_EQ(vista, "000106");
    EXPECT_LT(lette, codici.size());
}

TEST_F(Ricerca, AKindWithoutLookUpOpensNoWindow)
{
    QByteArray buffer = "invariato";
    QLineEdit campo;
    // No action is registered for a window here: the call has to answer before it builds one.
    EXPECT_EQ(VBHelpF4(nullptr, &campo, 0, RicercaPerCodice, 99, buffer), -1);
    EXPECT_EQ(buffer, "invariato");
}

// The rows keep their texts as 8-bit bytes: each comes back as it went in, accented letters, the euro,
// a byte the code page leaves undefined and a letter it has no byte for alike, and the window's
// searches find them with letter case ignored.
TEST(RigheRicercaCompatte, EachTextComesBackAsItWentInAndIsFoundWhateverItsLetters)
{
    const auto larga = [](const QString& t) { return t.leftJustified(LunghezzaRigaRicerca, u' ', true); };
    // Decoded from the bytes themselves, so the expected text is whatever the codec makes of them.
    const QString indefinito = cp1252::decode(QByteArray("Ditta \x81\x8D"));
    const QList<RigaRicerca> date = {
        {"000001", "Rossi Mario", larga("000001   Rossi Mario                   Roma")},
        {"CITT\u00C0", "Citt\u00E0 d\u2019Alba 10 \u20AC", larga("CITT\u00C0 Citt\u00E0 d\u2019Alba 10 \u20AC   ")},
        {"000003", indefinito, larga("000003   " + indefinito)},
        {"\u0141D", "\u0141\u00F3d\u017A", larga("\u0141D  \u0141\u00F3d\u017A")},
        {"", "", larga("")},
        {"X", "riga piena", QString(LunghezzaRigaRicerca, u'x')},
    };
    RigheRicerca righe;
    for (const RigaRicerca& r : date)
        righe.append(r);
    // Must stop the test, as the loop below uses the same index into date.
    ASSERT_EQ(righe.size(), date.size());
    qsizetype i = 0;
    for (const RigaRicerca& r : righe) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.codice, date[i].codice);
        EXPECT_EQ(r.descrizione, date[i].descrizione);
        EXPECT_EQ(r.riga, date[i].riga);
        ++i;
    }
    EXPECT_EQ(i, date.size());
    EXPECT_TRUE(righe.descrizioneContiene(0, "ROSSI"));
    EXPECT_TRUE(righe.descrizioneContiene(1, "CITT\u00C0 D\u2019"));
    EXPECT_TRUE(righe.descrizioneContiene(1, "\u20AC"));
    EXPECT_FALSE(righe.descrizioneContiene(0, "citt\u00E0"));
    EXPECT_TRUE(righe.descrizioneContiene(3, "\u0142\u00D3"));
    EXPECT_TRUE(righe.codiceIniziaCon(1, "citt\u00E0"));
    EXPECT_TRUE(righe.codiceIniziaCon(3, "\u0142"));
    // The text is one character longer than the code "000001", so the code cannot begin with it.
    EXPECT_FALSE(righe.codiceIniziaCon(0, "0000010"));
    EXPECT_LT(righe.confrontaCodice(0, "000002"), 0);
    // Zero although the letters differ in case, so the comparison ignores case just as the prefix
    // test does.
    EXPECT_EQ(righe.confrontaCodice(1, "citt\u00E0"), 0);
    EXPECT_GT(righe.confrontaCodice(3, "\u0141C"), 0);
}

}  // namespace
