// The invoice run on a company whose invoice numbers do not follow their rows' order: every
// selected invoice gets its own rows, whatever lies between them, and only those get marked.
#include "VELMEXPO/Esporta.h"
#include "VELMEXPO/LettoreRighe.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "platform/win/CausaErrore.h"
#include "platform/win/Windows.h"
#include "shared/forms/ErroreSub.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/DocumentRecords.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <tuple>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace cellarix::velmexpo {
namespace {

namespace F = rec::RecTFattu;
namespace M = rec::RecMovmag;

constexpr qintptr H = 7;

class RigheFatture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        ASSERT_EQ(host::VBInit(H), 1);
        for (int16_t f : {host::file::TFATTU, host::file::MOVMAG, host::file::TBOLLE})
            ASSERT_GT(host::AperturaFile(H, f, 2), 0);
    }
    void TearDown() override { host::VBEnd(H); }

    void fattura(const char* regIva, int numero, int32_t data, const char* cliente)
    {
        rec::Record f(F::type);
        f.set(F::RegIvaFat, QString::fromLatin1(regIva));
        f.set(F::NumFat, QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0')));
        f.set(F::TipoDocFat, u"0");
        f.set(F::DataFat, data);
        f.set(F::CausaleFat, u"050");
        f.set(F::DepDocFat, u"000");
        f.set(F::ClienteFat, QString::fromLatin1(cliente));
        ASSERT_GT(host::ScritturaRec32(H, host::file::TFATTU, f.image()), 0);
        host::UnlockRec(H, host::file::TFATTU, f.image());
    }

    // A row of invoice numero numbered riga, its article naming both unless given.
    void riga(int numero, int32_t data, int riga, double quantita = 1, double valore = 1, const QString& descrizione = {},
              const QString& articolo = {})
    {
        const QString num = QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0'));
        rec::Record m(M::type);
        m.set(M::CodDep, u"000");
        m.set(M::ProgrMov, QStringLiteral("%1").arg(++progressivo, 6, 10, QLatin1Char('0')));
        m.set(M::CodArt, articolo.isEmpty() ? codice(numero, riga) : articolo);
        m.set(M::DataDocMov, QString::number(data));
        m.set(M::NumDoc, num);
        m.set(M::DepDocOrig, u"101");
        m.set(M::DataDocOrig, QString::number(data));
        m.set(M::NumDocOrig, num);
        m.set(M::SerieDocOrig, u"F");
        m.set(M::DataDocOrig2, QString::number(data));
        m.set(M::StornoMov, u"0");
        m.set(M::CodCausale, u"050");
        m.set(M::RigaDocOrig, QStringLiteral("%1").arg(riga, 3, 10, QLatin1Char('0')));
        m.set(M::QtaMov, quantita);
        m.set(M::ValoreMov, valore);
        if (!descrizione.isEmpty())
            m.set(M::DescrMov, descrizione);
        ASSERT_GT(host::ScritturaRec32(H, host::file::MOVMAG, m.image()), 0);
        host::UnlockRec(H, host::file::MOVMAG, m.image());
    }

    static QString codice(int numero, int riga) { return QStringLiteral("%1R%2").arg(numero, 3, 10, QLatin1Char('0')).arg(riga, 2, 10, QLatin1Char('0')); }

    // The dealer of these tests: layout 00, customers 1 and 2 its points of sale.
    static Concessionario brem()
    {
        Concessionario p;
        p.CodConcessionario = QStringLiteral("BREM");
        p.CodiceTracciato = QStringLiteral("00");
        p.MaxCli = 1;
        p.PuntoVenditaVastro[0] = QStringLiteral("000000000001");
        p.PuntoVenditaVastro[1] = QStringLiteral("000000000002");
        return p;
    }

    // The article of each line written, and the numbers of the invoices marked.
    QStringList esporta(QStringList* marcate)
    {
        ui::UiRecorder recorder;
        ui::ScopedUi servizio(recorder);
        const Concessionario p = brem();
        Selezioni s;
        s.Nome_File = QDir(azienda.root()).filePath(QStringLiteral("brem.txt"));
        s.CodDepSel = QStringLiteral("000");
        s.Tipo_Fatt = {true, true, true, true, false};
        s.accodaPrimo = false;
        Esportazione run(H, p, s, azienda.cartellaArchivi() + QStringLiteral("/VE__BREM.TXT"), {});
        EXPECT_EQ(run.Ricerca_Fatture(QString(), QString()), EsitoRun::Fatto) << recorder.lines().join(u'\n').toStdString();
        QFile f(s.Nome_File);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList articoli;
        for (const QByteArray& l : f.readAll().split('\n'))
            if (!l.isEmpty())
                articoli << cp1252::decode(l.mid(39, 6));
        rec::Record t(F::type);
        for (host::LetturaFirstRec32(H, host::file::TFATTU, 1, t.image()); host::SpGetErcode() == 0;
             host::LetturaNextRec32(H, host::file::TFATTU, t.image(), 1))
            if (t.get(F::EsportataFat) == QLatin1String("1"))
                *marcate << t.get(F::RegIvaFat) + t.get(F::NumFat).right(2);
        return articoli;
    }

    // The numbers of the invoices marked exported.
    static QStringList fattureMarcate()
    {
        QStringList marcate;
        rec::Record t(F::type);
        for (host::LetturaFirstRec32(H, host::file::TFATTU, 1, t.image()); host::SpGetErcode() == 0;
             host::LetturaNextRec32(H, host::file::TFATTU, t.image(), 1))
            if (t.get(F::EsportataFat) == QLatin1String("1"))
                marcate << t.get(F::NumFat);
        return marcate;
    }

    testing::TempCompany azienda;
    int progressivo = 0;
};

TEST_F(RigheFatture, EachInvoiceGetsItsOwnRowsInNumberOrderWhateverTheirDates)
{
    ASSERT_TRUE(host::IniziaTransazione(H));
    // Numbers rise as dates fall, so the rows come in the reverse of the invoices' order.
    QStringList attese, marcateAttese;
    const auto data = [](int n) { return 20250130 - n; };
    for (int n = 1; n <= 8; ++n) {
        // Invoice 5 is another customer's, with more rows in the way than are worth reading on;
        // invoice 6 has none; invoice 7 stops at its missing row 2.
        const int righe = n == 5 ? 100 : n == 6 ? 0 : n == 7 ? 4 : 1 + n % 3;
        fattura("1", n, data(n), n == 5 ? "000009" : n % 2 ? "000001" : "000002");
        for (int r = 0; r < righe; ++r) {
            if (n == 7 && r == 2)
                continue;
            riga(n, data(n), r);
            if (n != 5 && !(n == 7 && r > 2))
                attese << codice(n, r);
        }
        if (n != 5)
            marcateAttese << QStringLiteral("1%1").arg(n, 2, 10, QLatin1Char('0'));
    }
    // Another register's invoice under the same number and date shares invoice 3's rows.
    fattura("2", 3, data(3), "000001");
    for (int r = 0; r < 1 + 3 % 3; ++r)
        attese << codice(3, r);
    marcateAttese << QStringLiteral("203");
    ASSERT_TRUE(host::ConfermaTransazione(H));

    QStringList marcate;
    EXPECT_EQ(esporta(&marcate), attese);
    EXPECT_EQ(marcate, marcateAttese);
}

TEST_F(RigheFatture, AnInvoiceMarkedByAnotherProgramDuringTheRunLeavesNothingExportedNorMarked)
{
    ASSERT_TRUE(host::IniziaTransazione(H));
    for (int n = 1; n <= 3; ++n) {
        fattura("1", n, 20250110 + n, "000001");
        if (n != 3)  // invoice 3 has no rows: its box comes once the others were read
            riga(n, 20250110 + n, 0);
    }
    ASSERT_TRUE(host::ConfermaTransazione(H));

    ui::UiRecorder recorder;
    ui::ScopedUi servizio(recorder);
    // Meanwhile another program exports invoice 1 and marks it.
    recorder.setLineSink([](const QString& riga) {
        if (!riga.contains(QLatin1String("Non ci sono righe")))
            return;
        constexpr qintptr altro = 8;
        ASSERT_EQ(host::VBInit(altro), 1);
        ASSERT_GT(host::AperturaFile(altro, host::file::TFATTU, 2), 0);
        rec::Record f(F::type);
        f.set(F::RegIvaFat, u"1");
        f.set(F::NumFat, u"000001");
        ASSERT_GT(host::LetturaEqRec32(altro, host::file::TFATTU, 1, f.image(), 0), 0);
        f.set(F::EsportataFat, u"1");
        EXPECT_GT(host::RiscritturaRec32(altro, host::file::TFATTU, f.image()), 0);
        host::UnlockRec(altro, host::file::TFATTU, f.image(), 1);
        host::VBEnd(altro);
    });
    Concessionario p;
    p.CodConcessionario = QStringLiteral("BREM");
    p.CodiceTracciato = QStringLiteral("00");
    p.MaxCli = 0;
    p.PuntoVenditaVastro[0] = QStringLiteral("000000000001");
    Selezioni s;
    s.Nome_File = QDir(azienda.root()).filePath(QStringLiteral("brem.txt"));
    s.CodDepSel = QStringLiteral("000");
    s.Tipo_Fatt = {true, true, true, true, false};
    s.accodaPrimo = false;
    Esportazione run(H, p, s, azienda.cartellaArchivi() + QStringLiteral("/VE__BREM.TXT"), {});
    EXPECT_EQ(run.Ricerca_Fatture(QString(), QString()), EsitoRun::Interrotto);
    EXPECT_TRUE(recorder.lines().last().contains(QLatin1String("i documenti n. 000001 sono stati esportati e contrassegnati da un "
                                                               "altro programma durante questo export")))
        << recorder.lines().join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(s.Nome_File));
    EXPECT_EQ(fattureMarcate(), QStringList{QStringLiteral("000001")});
}

// The rows kept for their invoices fill their bound: the last invoices read theirs by key 2, and
// every invoice gets the same rows in the same order whatever the bound.
TEST_F(RigheFatture, RowsReadInTheStoresOrderComeByInvoiceInNumberOrderWithinAnyBound)
{
    ASSERT_TRUE(host::IniziaTransazione(H));
    // The store's order (the article's first) is the reverse of the rows' and mixes the invoices;
    // two rows under one number keep it between them; invoice 4 has none.
    const auto articolo = [](int n, int r) { return QStringLiteral("%1%2").arg(9 - r).arg(n); };
    for (int n = 1; n <= 5; ++n) {
        fattura("1", n, 20250110 + n, "000001");
        for (int r = (n == 4 ? -1 : n + 1); r >= 0; --r)
            riga(n, 20250110 + n, r, 1, n * 100 + r, QStringLiteral("Riga %1").arg(r), articolo(n, r));
    }
    riga(2, 20250112, 1, 1, 999, {}, articolo(2, 1));
    // A row whose last bytes (its record's tail, past the last whole word) are its own.
    {
        rec::Record m(M::type);
        m.set(M::CodDep, u"000");
        m.set(M::ProgrMov, u"999999");
        m.set(M::DepDocOrig, u"101");
        m.set(M::DataDocOrig, QString::number(20250113));
        m.set(M::NumDocOrig, u"000003");
        m.set(M::SerieDocOrig, u"F");
        m.set(M::DataDocOrig2, QString::number(20250113));
        m.set(M::StornoMov, u"0");
        m.set(M::CodCausale, u"050");
        m.set(M::RigaDocOrig, u"009");
        m.set(M::CodaRec, int16_t(-2));
        m.set(M::FineRec, u"\u00e9");
        ASSERT_GT(host::ScritturaRec32(H, host::file::MOVMAG, m.image()), 0);
        host::UnlockRec(H, host::file::MOVMAG, m.image());
    }
    ASSERT_TRUE(host::ConfermaTransazione(H));
    const auto prefisso = [](int n) {
        rec::Record m(M::type);
        m.set(M::DepDocOrig, u"101");
        m.set(M::DataDocOrig, QString::number(20250110 + n));
        m.set(M::NumDocOrig, QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')));
        m.set(M::SerieDocOrig, u"F");
        m.set(M::DataDocOrig2, QString::number(20250110 + n));
        m.set(M::StornoMov, u"0");
        m.set(M::CodCausale, u"050");
        return m.image().mid(M::DepDocOrig.offset, M::RigaDocOrig.offset - M::DepDocOrig.offset);
    };
    // Each invoice's rows as row number and value, in the order handed out.
    const auto leggi = [&](qsizetype limite, qsizetype* perChiave2) {
        std::vector<QByteArray> prefissi;
        for (int n = 1; n <= 5; ++n)
            prefissi.push_back(prefisso(n));
        LettoreRighe lettore(H, prefissi, limite);
        QStringList righe;
        for (int n = 1; n <= 5; ++n) {
            const QByteArray* r = lettore.righe(prefisso(n));
            EXPECT_NE(r, nullptr);
            if (!r)
                continue;
            QStringList questa;
            const qsizetype lunghezza = rec::Record(M::type).image().size();
            for (qsizetype i = 0; i + lunghezza <= r->size(); i += lunghezza) {
                const rec::Record m(M::type, r->mid(i, lunghezza));
                questa << m.get(M::RigaDocOrig) + QLatin1Char(':') + QString::number(m.get(M::ValoreMov)) + m.get(M::DescrMov).trimmed();
            }
            righe << questa.join(u' ');
        }
        *perChiave2 = lettore.documentiPerChiave2();
        return righe;
    };
    qsizetype perChiave2 = 0;
    const QStringList tutte = leggi(LettoreRighe::kLimite, &perChiave2);
    EXPECT_EQ(perChiave2, 0);
    EXPECT_EQ(tutte.value(1).toStdString(), "000:200Riga 0 001:201Riga 1 001:999 002:202Riga 2 003:203Riga 3");
    EXPECT_EQ(tutte.value(3).toStdString(), "");
    for (const qsizetype limite : {1000, 300, 0}) {
        EXPECT_EQ(leggi(limite, &perChiave2).join(u'|').toStdString(), tutte.join(u'|').toStdString()) << limite;
        EXPECT_GT(perChiave2, 0) << limite;
    }
    // Kept or read by key 2, every row comes back byte for byte.
    const auto immagini = [&](qsizetype limite) {
        std::vector<QByteArray> prefissi;
        for (int n = 1; n <= 5; ++n)
            prefissi.push_back(prefisso(n));
        LettoreRighe lettore(H, prefissi, limite);
        QByteArrayList tutte;
        for (int n = 1; n <= 5; ++n) {
            const QByteArray* r = lettore.righe(prefisso(n));
            tutte << (r ? *r : QByteArray("none"));
        }
        return tutte;
    };
    const QByteArrayList tenute = immagini(LettoreRighe::kLimite), perChiave = immagini(0);
    ASSERT_EQ(tenute.size(), perChiave.size());
    for (qsizetype n = 0; n < tenute.size(); ++n)
        EXPECT_EQ(tenute[n].toHex().toStdString(), perChiave[n].toHex().toStdString()) << n + 1;
}

TEST_F(RigheFatture, Layout00WritesEachQuantityAndPriceAndTextAsItsColumnsHoldThem)
{
    ASSERT_TRUE(host::IniziaTransazione(H));
    fattura("1", 1, 20250110, "000001");
    const struct {
        double quantita, valore;
        const char16_t* descrizione;
    } righe[] = {
        {3, 10, u"Vino rosso"},              // a price of endless decimals
        {2.5, 7.25, u"Caff\u00e8 \u20ac"},    // a text outside ASCII
        {-1, 2, u"Reso"},                    // a return
        {0, 5, u"Omaggio"},                  // no quantity, no price
        {1234567, 0.5, u"Sfuso"},            // a quantity wider than its column
        {1, 0.0000001, u""},                 // a price in the exponent form
        {0.125, 1e16, u"Una descrizione che va oltre la fine della riga di centoventotto caratteri"},  // and beyond
        {3, 20, u"Sei"},                     // a price cut, not rounded, at its fifth decimal
    };
    for (int r = 0; r < int(std::size(righe)); ++r)
        riga(1, 20250110, r, righe[r].quantita, righe[r].valore, QString::fromUtf16(righe[r].descrizione));
    ASSERT_TRUE(host::ConfermaTransazione(H));

    QStringList marcate;
    esporta(&marcate);
    QFile f(QDir(azienda.root()).filePath(QStringLiteral("brem.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray atteso =
        "  BREM250110000001                   01001R00    300   0   33333"
        "3Vino rosso                    1                                \r\n"
        "  BREM250110000001                   01001R01    250   0   29000"
        "0Caff\xe8"" \x80""                       1                                \r\n"
        "  BREM250110000001                   01001R02   -100   0  -20000"
        "0Reso                          1                                \r\n"
        "  BREM250110000001                   01001R03    000   0 0000000"
        "0Omaggio                       1                                \r\n"
        "  BREM250110000001                   01001R043456700   0   40500"
        "0Sfuso                         1                                \r\n"
        "  BREM250110000001                   01001R05    100   0E-070000"
        "0                              1                                \r\n"
        "  BREM250110000001                   01001R06    012   0E+160000"
        "0Una descrizione che va oltre l1                                \r\n"
        "  BREM250110000001                   01001R07    300   0   66666"
        "6Sei                           1                                \r\n";
    EXPECT_EQ(f.readAll(), atteso);
}

// The invoices a run takes, each field read as its text says: a number with blanks or a letter in
// it, a type or a mark of one character, a deposit outside ASCII. An invoice taken is marked, rows
// or not.
TEST_F(RigheFatture, TheSelectionReadsEachInvoicesFieldsAsTheirTextsRead)
{
    const struct {
        const char* numero;
        const char* deposito;
        char tipo;
        char marca;
        const char* cliente;
        bool presa;
    } fatture[] = {
        {"000010", "0\xe9" "0", '0', ' ', "000001", true},
        {" 00011", "0\xe9" "0", '3', '0', "000002", true},   // blanks skipped, a type no box leaves out
        {"00012A", "0\xe9" "0", '0', '2', "000001", true},   // the digits before a letter; a mark of 2
        {"000013", "0\xe9" "0", '1', ' ', "000001", false},  // a type left out
        {"000014", "0\xe9" "0", '0', '1', "000001", false},  // already marked
        {"000099", "0\xe9" "0", '0', ' ', "000001", false},  // past the last number
        {"000015", "0e0", '0', ' ', "000001", false},       // another deposit, its bytes ASCII
        {"000016", "0\xe8" "0", '0', ' ', "000001", false},  // another deposit outside ASCII
        {"000017", "0\xe9" "0", '0', ' ', "000003", false},  // no point of sale
    };
    ASSERT_TRUE(host::IniziaTransazione(H));
    QStringList attese;
    for (const auto& c : fatture) {
        rec::Record f(F::type);
        f.set(F::RegIvaFat, u"1");
        f.setBytes(F::NumFat, c.numero);
        f.setBytes(F::TipoDocFat, QByteArrayView(&c.tipo, 1));
        f.set(F::DataFat, 20250110);
        f.set(F::CausaleFat, u"050");
        f.setBytes(F::DepDocFat, c.deposito);
        f.set(F::ClienteFat, QString::fromLatin1(c.cliente));
        f.setBytes(F::EsportataFat, QByteArrayView(&c.marca, 1));
        ASSERT_GT(host::ScritturaRec32(H, host::file::TFATTU, f.image()), 0);
        host::UnlockRec(H, host::file::TFATTU, f.image());
        if (c.presa || c.marca == '1')
            attese << cp1252::decode(c.numero);
    }
    ASSERT_TRUE(host::ConfermaTransazione(H));

    ui::UiRecorder recorder;
    ui::ScopedUi servizio(recorder);
    const Concessionario p = brem();
    Selezioni s;
    s.Nome_File = QDir(azienda.root()).filePath(QStringLiteral("brem.txt"));
    s.CodDepSel = QStringLiteral("0\u00e90");
    s.A_Num_Doc = QStringLiteral("000050");
    s.Tipo_Fatt = {true, true, false, true, false};
    s.accodaPrimo = false;
    Esportazione run(H, p, s, azienda.cartellaArchivi() + QStringLiteral("/VE__BREM.TXT"), {});
    EXPECT_EQ(run.Ricerca_Fatture(QString(), QString()), EsitoRun::Fatto) << recorder.lines().join(u'\n').toStdString();
    QStringList marcate = fattureMarcate();
    marcate.sort();
    attese.sort();
    EXPECT_EQ(marcate, attese);
}

// A start while another run of the company is between its commit and its files' placing: the run
// has its record in the store and its journal locked, and the start leaves both to it.
TEST_F(RigheFatture, AStartLeavesARunThatIsStillPlacingItsFilesAlone)
{
    ASSERT_GT(host::AperturaFile(H, host::file::PROVVIGIONI, 2), 0);
    fattura("1", 1, 20250110, "000001");
    const QString store = azienda.cartellaArchivi() + QStringLiteral("/VE__BREM.TXT");
    const QString nome = QDir(azienda.root()).filePath(QStringLiteral("brem.txt"));
    ui::UiRecorder recorder;
    ui::ScopedUi servizio(recorder);
    {
        Giornale g(H, store);
        FileExport f(g, nome, false);
        f.scrivi(QStringLiteral("riga"));
        f.prepara();
        ASSERT_TRUE(host::IniziaTransazione(H));
        rec::Record t(F::type);
        t.set(F::RegIvaFat, u"1");
        t.set(F::NumFat, u"000001");
        ASSERT_GT(host::LetturaEqRec32(H, host::file::TFATTU, 1, t.image(), 0), 0);
        const char prima = t.image().at(PosizioneMarca(host::file::TFATTU));
        t.set(F::EsportataFat, u"1");
        ASSERT_GT(host::RiscritturaRec32(H, host::file::TFATTU, t.image()), 0);
        host::UnlockRec(H, host::file::TFATTU, t.image());
        QString errore;
        ASSERT_TRUE(g.registra(&errore, {{host::file::TFATTU, ChiaveMarcata(host::file::TFATTU, t.image()), prima}}))
            << errore.toStdString();
        ASSERT_TRUE(host::ConfermaTransazione(H));

        EXPECT_FALSE(CompletaExportInterrotti(H, store, QStringLiteral("t")));
        EXPECT_TRUE(recorder.lines().isEmpty()) << recorder.lines().join(u'\n').toStdString();
        ASSERT_TRUE(g.completa(&errore)) << errore.toStdString();
    }
    EXPECT_EQ(fattureMarcate(), QStringList{QStringLiteral("000001")});
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("riga\r\n"));
    EXPECT_FALSE(CompletaExportInterrotti(H, store, QStringLiteral("t")));
    EXPECT_TRUE(recorder.lines().isEmpty()) << recorder.lines().join(u'\n').toStdString();
}

// A confirmed run whose journal is lost with its new file: the next start gives each record the run
// marked the mark it held before, unless the mark was taken back since, names them by file and key,
// and is then done with the run.
TEST_F(RigheFatture, ARunWhoseJournalIsLostGivesEachRecordBackItsOwnMark)
{
    namespace B = rec::RecTBolle;
    namespace G = rec::RecProvvG;
    ASSERT_GT(host::AperturaFile(H, host::file::PROVVIGIONI, 2), 0);
    struct Caso {
        int16_t file;
        rec::Record record;
        char prima;   // noted by the run
        char attesa;  // after the start
    };
    std::vector<Caso> casi;
    for (const auto& [numero, marca, prima] : {std::tuple{"000003", "1", 'S'}, {"000001", "1", ' '}, {"000002", "1", '0'},
                                              {"000004", "2", ' '}}) {
        rec::Record f(F::type);
        f.set(F::RegIvaFat, u"1");
        f.set(F::NumFat, QString::fromLatin1(numero));
        f.set(F::EsportataFat, QString::fromLatin1(marca));
        casi.push_back({host::file::TFATTU, f, prima, marca[0] == '1' ? prima : marca[0]});
    }
    rec::Record b(B::type);
    b.set(B::DepBol, u"000");
    b.set(B::SerieBol, u"A");
    b.set(B::NumBol, u"000012");
    b.set(B::EsportataBol, u"1");
    casi.push_back({host::file::TBOLLE, b, 'N', 'N'});
    rec::Record g(G::type);
    g.set(G::TipoRecProvv, u"G");
    g.set(G::AgenteProvv, u"AG0001");
    g.set(G::NumDocProvv, u"000777");
    g.set(G::RigaProvv, u"01");
    g.set(G::Marcature, u"1X");
    casi.push_back({host::file::PROVVIGIONI, g, '0', '0'});
    std::vector<DocumentoMarcato> marcati;
    for (const Caso& c : casi) {
        ASSERT_GT(host::ScritturaRec32(H, c.file, c.record.image()), 0);
        host::UnlockRec(H, c.file, c.record.image());
        marcati.push_back({c.file, ChiaveMarcata(c.file, c.record.image()), c.prima});
    }

    const QString store = azienda.cartellaArchivi() + QStringLiteral("/VE__BREM.TXT");
    ui::UiRecorder recorder;
    ui::ScopedUi servizio(recorder);
    QString preparato;
    {
        Giornale giornale(H, store);
        FileExport f(giornale, QDir(azienda.root()).filePath(QStringLiteral("brem.txt")), false);
        f.scrivi(QStringLiteral("riga"));
        f.prepara();
        ASSERT_TRUE(host::IniziaTransazione(H));
        QString errore;
        ASSERT_TRUE(giornale.registra(&errore, marcati)) << errore.toStdString();
        ASSERT_TRUE(host::ConfermaTransazione(H));
        // Only the journal is lost: the new file is kept, as a run stopped there keeps it.
        const QStringList nuovi = QDir(azienda.root()).entryList({QStringLiteral("brem.txt.*")}, QDir::Files);
        ASSERT_EQ(nuovi.size(), 1);
        ASSERT_TRUE(QFile::copy(QDir(azienda.root()).filePath(nuovi.front()), QDir(azienda.root()).filePath(QStringLiteral("copia"))));
        preparato = QDir(azienda.root()).filePath(nuovi.front());
    }
    ASSERT_TRUE(QFile::rename(QDir(azienda.root()).filePath(QStringLiteral("copia")), preparato));

    EXPECT_TRUE(CompletaExportInterrotti(H, store, QStringLiteral("t")));
    ASSERT_EQ(recorder.lines().size(), 1);
    EXPECT_TRUE(recorder.lines().front().contains(
        QStringLiteral("il suo giornale non è stato trovato. I documenti fattura n. 000001, fattura n. 000002, fattura n. 000003, "
                       "bolla n. 000012A, provvigione 000777/01 non sono più contrassegnati")))
        << recorder.lines().front().toStdString();
    for (Caso& c : casi) {
        QByteArray immagine = c.record.image();
        ASSERT_GT(host::LetturaEqRec32(H, c.file, 1, immagine), 0);
        EXPECT_EQ(immagine.at(PosizioneMarca(c.file)), c.attesa) << c.file << ' ' << ChiaveMarcata(c.file, immagine).constData();
    }
    EXPECT_FALSE(CompletaExportInterrotti(H, store, QStringLiteral("t")));
    EXPECT_EQ(recorder.lines().size(), 1);
}

// The note of a run whose journal is lost names a file that is not one of the run's: the start
// removes nothing, takes no mark back, keeps the note and says which file and which document.
TEST_F(RigheFatture, ANoteNamingAnotherFileIsLeftWithItsMarks)
{
    fattura("1", 1, 20250110, "000001");
    rec::Record t(F::type);
    t.set(F::RegIvaFat, u"1");
    t.set(F::NumFat, u"000001");
    ASSERT_GT(host::LetturaEqRec32(H, host::file::TFATTU, 1, t.image(), 0), 0);
    t.set(F::EsportataFat, u"1");
    ASSERT_GT(host::RiscritturaRec32(H, host::file::TFATTU, t.image()), 0);
    host::UnlockRec(H, host::file::TFATTU, t.image());
    const QString altro = QDir(azienda.root()).filePath(QStringLiteral("altro.txt"));
    {
        QFile f(altro);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("altro\r\n");
    }
    const QString token = QStringLiteral("n0ta");
    VoceGiornale v;
    v.indice = 1;
    v.destinazione = QDir(azienda.root()).filePath(QStringLiteral("brem.txt"));
    v.nuovo = altro;
    ScritturaGiornale scrittura(token);
    scrittura.file(v);
    const QString nota = QStringLiteral("VELMEXPO.corsa.") + token;
    ASSERT_TRUE(host::IniziaTransazione(H));
    ASSERT_TRUE(host::SegnaConferma(
        H, nota, DatiNota(scrittura.testa(), {{host::file::TFATTU, ChiaveMarcata(host::file::TFATTU, t.image()), ' '}})));
    ASSERT_TRUE(host::ConfermaTransazione(H));

    ui::UiRecorder recorder;
    ui::ScopedUi servizio(recorder);
    const QString store = azienda.cartellaArchivi() + QStringLiteral("/VE__BREM.TXT");
    for (int volta = 0; volta < 2; ++volta) {
        EXPECT_TRUE(CompletaExportInterrotti(H, store, QStringLiteral("t")));
        ASSERT_EQ(recorder.lines().size(), volta + 1);
        EXPECT_TRUE(recorder.lines().back().contains(
            QStringLiteral("i dati dell'azienda che lo descrivono nominano il file ") + altro +
            QStringLiteral(", che non è un file dell'export. I dati dell'azienda che lo descrivono, i contrassegni dei documenti e "
                           "i file di export sono stati lasciati come erano. Il documento fattura n. 000001 è contrassegnato")))
            << recorder.lines().back().toStdString();
        QFile f(altro);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("altro\r\n"));
        EXPECT_EQ(fattureMarcate(), QStringList{QStringLiteral("000001")});
        EXPECT_EQ(host::Confermato(H, nota), 1);
    }
}

// The export file is built beside its place; a run that never confirms it leaves the old file
// and nothing else.
class FileDaEsportare : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cartella.isValid());
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        ASSERT_EQ(host::VBInit(H), 1);
        nome = cartella.filePath(QStringLiteral("uscita.txt"));
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("vecchio\r\n");
        f.close();
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        permessi = QFile::permissions(nome);
        for (int i = 0; i < 20000; ++i)
            righe << QStringLiteral("%1").arg(i, 60, 10, QLatin1Char('0'));
    }

    QByteArray contenuto() const
    {
        QFile f(nome);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QByteArray atteso(bool accoda) const
    {
        QByteArray a = accoda ? QByteArray("vecchio\r\n") : QByteArray();
        for (const QString& r : righe)
            a += r.toLatin1() + "\r\n";
        return a;
    }

    void TearDown() override { host::VBEnd(H); }

    QStringList presenti() const { return QDir(cartella.path()).entryList(QDir::Files); }
    // What the run's journal leaves in the archive folder once done: the lock of the folder alone.
    QStringList giornali() const
    {
        return QDir(azienda.cartellaArchivi()).entryList({QStringLiteral("VELMEXPO.*")}, QDir::Files);
    }
    QString store() const { return azienda.cartellaArchivi() + QStringLiteral("/VE__BREM.TXT"); }

    // The close of a run: the file made whole, the journal noted with the marks, the file put in place.
    static void consegna(FileExport& f, Giornale& g)
    {
        f.prepara();
        ASSERT_TRUE(host::IniziaTransazione(H));
        QString errore;
        ASSERT_TRUE(g.registra(&errore)) << errore.toStdString();
        ASSERT_TRUE(host::ConfermaTransazione(H));
        ASSERT_TRUE(g.completa(&errore)) << errore.toStdString();
    }

    testing::TempCompany azienda;
    QTemporaryDir cartella;
    QString nome;
    QFileDevice::Permissions permessi;
    QStringList righe;
};

TEST_F(FileDaEsportare, ConfirmedReplacesOrAppendsKeepingThePermissions)
{
    for (bool accoda : {true, false}) {
        {
            Giornale g(H, store());
            FileExport f(g, nome, accoda);
            for (const QString& r : righe)
                f.scrivi(r);
            consegna(f, g);
        }
        EXPECT_EQ(contenuto(), atteso(accoda)) << accoda;
        EXPECT_EQ(QFile::permissions(nome), permessi);
        EXPECT_EQ(presenti(), QStringList{QStringLiteral("uscita.txt")});
        EXPECT_EQ(giornali(), QStringList{QStringLiteral("VELMEXPO.lock")});
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("vecchio\r\n");
    }
}

// The lock under which a run places its files cannot be taken (a folder has its name): nothing is
// placed, and the run says which file and why; its journal stays for the next start.
TEST_F(FileDaEsportare, ALockThatCannotBeTakenPlacesNothingAndSaysWhy)
{
    const QString lucchetto = azienda.cartellaArchivi() + QStringLiteral("/VELMEXPO.lock");
    ASSERT_TRUE(QDir().mkpath(lucchetto));
    {
        Giornale g(H, store());
        FileExport f(g, nome, true);
        for (const QString& r : righe)
            f.scrivi(r);
        f.prepara();
        ASSERT_TRUE(host::IniziaTransazione(H));
        QString errore;
        ASSERT_TRUE(g.registra(&errore)) << errore.toStdString();
        ASSERT_TRUE(host::ConfermaTransazione(H));
        EXPECT_FALSE(g.completa(&errore));
        EXPECT_EQ(errore, lucchetto + QStringLiteral(": ") + win::causaErrore(EISDIR)) << errore.toStdString();
    }
    EXPECT_EQ(contenuto(), QByteArray("vecchio\r\n"));
    EXPECT_EQ(giornali().size(), 1) << giornali().join(u' ').toStdString();
}

// Another program places its files (it holds the lock) for longer than a writer waits: the run waits the
// one wait, then places nothing and says that the folder is in use; its journal stays for the next start.
TEST_F(FileDaEsportare, ALockHeldElsewhereIsWaitedForThenPlacesNothing)
{
    const QString lucchetto = azienda.cartellaArchivi() + QStringLiteral("/VELMEXPO.lock");
    const int altro = ::open(QFile::encodeName(lucchetto).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(altro, 0);
    ASSERT_EQ(::flock(altro, LOCK_EX | LOCK_NB), 0);
    qputenv("CELLARIX_ATTESA_PROVA", "300");
    {
        Giornale g(H, store());
        FileExport f(g, nome, true);
        for (const QString& r : righe)
            f.scrivi(r);
        f.prepara();
        ASSERT_TRUE(host::IniziaTransazione(H));
        QString errore;
        ASSERT_TRUE(g.registra(&errore)) << errore.toStdString();
        ASSERT_TRUE(host::ConfermaTransazione(H));
        EXPECT_FALSE(g.completa(&errore));
        EXPECT_EQ(errore, win::folderBusy(azienda.cartellaArchivi())) << errore.toStdString();
    }
    qunsetenv("CELLARIX_ATTESA_PROVA");
    ::close(altro);
    EXPECT_EQ(contenuto(), QByteArray("vecchio\r\n"));
    EXPECT_EQ(giornali().size(), 2) << giornali().join(u' ').toStdString();
}

TEST_F(FileDaEsportare, AnUnconfirmedRunLeavesTheOldFileAlone)
{
    {
        Giornale g(H, store());
        FileExport f(g, nome, true);
        for (const QString& r : righe)
            f.scrivi(r);
        f.prepara();
    }
    EXPECT_EQ(contenuto(), QByteArray("vecchio\r\n"));
    EXPECT_EQ(presenti(), QStringList{QStringLiteral("uscita.txt")});
    EXPECT_TRUE(giornali().isEmpty());
}

TEST_F(FileDaEsportare, AFullDiskMidwayKeepsEveryLineForTheNextTry)
{
    // A file size limit stands for the full disk: the second block no longer fits.
    const auto vecchioSegnale = std::signal(SIGXFSZ, SIG_IGN);
    rlimit prima{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &prima), 0);
    rlimit limite = prima;
    limite.rlim_cur = 400 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    Giornale g(H, store());
    FileExport f(g, nome, true);
    for (const QString& r : righe)
        f.scrivi(r);
    int errore = 0;
    try {
        f.prepara();
    } catch (const ErroreEsecuzione& e) {
        errore = e.numero();
    }
    setrlimit(RLIMIT_FSIZE, &prima);
    std::signal(SIGXFSZ, vecchioSegnale);
    EXPECT_EQ(errore, 61);
    EXPECT_EQ(contenuto(), QByteArray("vecchio\r\n"));
    EXPECT_TRUE(f.spazioNecessario().startsWith(QStringLiteral("Il file ") + nome + QStringLiteral(" richiede ") +
                                               QLocale(QLocale::Italian).toString(qint64(atteso(true).size())) +
                                               QStringLiteral(" byte liberi nel suo disco; ne restano ")))
        << f.spazioNecessario().toStdString();
    consegna(f, g);
    EXPECT_EQ(contenuto(), atteso(true));
    EXPECT_EQ(presenti(), QStringList{QStringLiteral("uscita.txt")});
}

TEST_F(FileDaEsportare, AFullDiskAtTheLastWriteOfASmallFileLeavesTheOldOne)
{
    // Too little to be written before the end: only the last write meets the full disk.
    righe = righe.mid(0, 20);
    for (bool accoda : {false, true}) {
        const auto vecchioSegnale = std::signal(SIGXFSZ, SIG_IGN);
        rlimit prima{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &prima), 0);
        rlimit limite = prima;
        limite.rlim_cur = 600;
        int errore = 0;
        {
            Giornale g(H, store());
            FileExport f(g, nome, accoda);
            for (const QString& r : righe)
                f.scrivi(r);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
            try {
                f.prepara();
            } catch (const ErroreEsecuzione& e) {
                errore = e.numero();
            }
            setrlimit(RLIMIT_FSIZE, &prima);
            EXPECT_TRUE(f.spazioNecessario().startsWith(QStringLiteral("Il file ") + nome + QStringLiteral(" richiede ") +
                                                       QLocale(QLocale::Italian).toString(qint64(atteso(accoda).size())) + QStringLiteral(" byte")))
                << f.spazioNecessario().toStdString();
        }
        std::signal(SIGXFSZ, vecchioSegnale);
        EXPECT_EQ(errore, 61) << accoda;
        EXPECT_EQ(contenuto(), QByteArray("vecchio\r\n")) << accoda;
        EXPECT_EQ(presenti(), QStringList{QStringLiteral("uscita.txt")}) << accoda;
        EXPECT_TRUE(giornali().filter(QStringLiteral(".giornale")).isEmpty()) << accoda;
    }
}

}  // namespace
}  // namespace cellarix::velmexpo
