/*
 * Fills a temporary company for the tests by writing records through the host layer. The
 * constructor does nothing more when the temporary company is not valid; otherwise it configures
 * the printer and, on request, runs popola. articolo and conart just compose records in memory,
 * and scrivi stores them in a host session of its own. caricaDati is the other way in, loading
 * records from a fixture file.
 */
#include "VELMLART/tests/Archivio.h"

#include "platform/host/RecordManager.h"
#include "shared/config/Configurazione.h"
#include "shared/records/Records.h"

#include <gtest/gtest.h>

#include <QFile>

namespace cellarix::velmlart::prova {

namespace A = rec::RecAngart;
namespace C = rec::RecConart;

namespace {
// One handle for the whole of scrivi: the open, the write, the unlock and the close have to name
// the same session.
constexpr qintptr kScrittore = 7001;
}

AziendaProva::AziendaProva(bool riempi)
{
    if (!isValid())
        return;
    configuraStampante();
    if (riempi)
        popola();
}

void AziendaProva::scrivi(int16_t file, const rec::Record& r)
{
    // The session is opened and ended around a single record, so the code under test finds no file
    // left open by the writer.
    host::VBInit(kScrittore);
    host::AperturaFile(kScrittore, file, 2);
    // EXPECT and not ASSERT: after a refused write the function still goes on to unlock, close and
    // end the session.
    EXPECT_EQ(host::ScritturaRec32(kScrittore, file, r.image()), 1) << "file " << file;
    host::UnlockRec(kScrittore, file, r.image(), 1);
    host::ChiusuraFile(kScrittore, file);
    host::VBEnd(kScrittore);
}

rec::Record AziendaProva::articolo(const QString& codice, const QString& descrizione, const QString& gruppo,
                                   const QString& sottogruppo, const std::function<void(rec::Record&)>& altri) const
{
    rec::Record r(A::type);
    r.set(A::CodArt, codice);
    r.set(A::DescrArt, descrizione);
    r.set(A::GruppoMerc, gruppo);
    r.set(A::SottogruppoMerc, sottogruppo);
    // Runs last, so a test can also replace the values set above; an empty function is skipped, as
    // calling it would throw.
    if (altri)
        altri(r);
    return r;
}

rec::Record AziendaProva::conart(const QString& deposito, const QString& codice, double giacenzaIniziale,
                                 double carichiFornitore, double scarichiVendita, double valVenduto,
                                 const std::function<void(rec::Record&)>& altri) const
{
    rec::Record r(C::type);
    r.set(C::CodDep, deposito);
    r.set(C::CodArt, codice);
    // The same value in each record built here, so these records are told apart by deposit and
    // article code.
    r.set(C::ChiaveAgg, u"000000");
    r.set(C::GiacenzaIniziale, giacenzaIniziale);
    r.set(C::CarichiFornitore, carichiFornitore);
    r.set(C::ScarichiVendita, scarichiVendita);
    r.set(C::ValVenduto, valVenduto);
    if (altri)
        altri(r);
    return r;
}

void AziendaProva::configuraStampante(int lunghezza, int alto, int basso)
{
    stampantePdf({.lunghezza = lunghezza, .alto = alto, .basso = basso});
}

void AziendaProva::popola()
{
    // Articles and pseudo-articles, in no particular order: the master keeps them by code.
    scrivi(1, articolo(u"A100"_qs, u"Barbera d'Asti DOCG"_qs, u"01"_qs, u"A1"_qs, [](rec::Record& r) {
        r.set(A::DescrArt2, u"Superiore");
        r.set(A::CodCategoria, u"CAT01");
        // Element 1 of the article's suppliers receives 12. A200 below has the same supplier in
        // element 2, so a search of the first element alone would miss it.
        r.set(A::CodFornitore, 1, 12);
        r.set(A::CodStatistico, u"S1");
        r.set(A::Capacita, 0.75f);
        r.set(A::PesoNetto, 1.2f);
        r.set(A::CostoStandard, 2.5);
        r.set(A::UltimoCostoAcq, 2.2);
        r.set(A::UnMisPrinc, u"BT");
        r.set(A::UnMisSec, u"CT");
    }));
    scrivi(1, articolo(u"A200"_qs, u"Dolcetto d'Alba"_qs, u"01"_qs, u"B2"_qs, [](rec::Record& r) {
        r.set(A::CodFornitore, 2, 12);
        r.set(A::CodStatistico, u"S1");
        r.set(A::Capacita, 0.75f);
        r.set(A::CostoStandard, 1.8);
        r.set(A::UnMisPrinc, u"BT");
    }));
    scrivi(1, articolo(u"B100"_qs, u"Grappa invecchiata"_qs, u"02"_qs, QString(), [](rec::Record& r) {
        r.set(A::Obsoleto, u"1");
        // Supplier 15 is stored further down with type C and without a name, unlike supplier 12.
        r.set(A::CodFornitore, 1, 15);
    }));
    scrivi(1, articolo(u"B200"_qs, u"Moscato spumante"_qs, u"02"_qs, u"A1"_qs, [](rec::Record& r) {
        r.set(A::CodCategoria, u"R01");
        r.set(A::Capacita, 1.5f);
        r.set(A::CodVuoto, u"VUO01");
        r.set(A::CostoStandard, 3.0);
    }));
    // A one-character group, with neither a subgroup nor an accounting record: the case of an
    // article that has nothing in file 4.
    scrivi(1, articolo(u"C100"_qs, u"Vino sfuso"_qs, u"5"_qs));
    // The pseudo-articles share group TV and differ by subgroup. A100 refers to CAT01, B200 to R01
    // and VUO01, and FRM075 has the 0.75 capacity of A100 and A200.
    scrivi(1, articolo(u"CAT01"_qs, u"Rosso DOCG"_qs, u"TV"_qs, u"CAT"_qs));
    scrivi(1, articolo(u"FRM075"_qs, u"Bottiglia 0,75"_qs, u"TV"_qs, u"FRM"_qs,
                       [](rec::Record& r) { r.set(A::Capacita, 0.75f); }));
    scrivi(1, articolo(u"R01"_qs, u"Riserva"_qs, u"TV"_qs, u"R01"_qs));
    scrivi(1, articolo(u"VUO01"_qs, u"Cassa 6 bottiglie"_qs, u"TV"_qs, u"VUO"_qs));

    // The four numbers are initial stock, supplier receipts, sales issues and value sold: here 100
    // + 50 - 30 = 120. For B200 below they cancel out, 0 + 12 - 12 = 0.
    scrivi(4, conart(u"000"_qs, u"A100"_qs, 100, 50, 30, 450, [](rec::Record& r) {
        r.set(C::ValGiacenzaIniziale, 200.0);
        r.set(C::ValCarichi, 100.0);
        r.set(C::QtaImpegnata, 10.0);
        r.set(C::ProgrLibero1, 5.0);
        r.set(C::DataUltVendita, 20240315);
    }));
    scrivi(4, conart(u"000"_qs, u"A200"_qs, 20, 0, 5, 60));
    scrivi(4, conart(u"000"_qs, u"B200"_qs, 0, 12, 12, 180,
                     [](rec::Record& r) { r.set(C::ProgrLibero1, 3.0); }));
    // The same article in a second deposit, with different figures, so that mixing up the deposits
    // shows in the result.
    scrivi(4, conart(u"001"_qs, u"A100"_qs, 7, 0, 0, 0));

    namespace L = rec::RecListino;
    // Deposit, article and list code are each stored three times in the record, and the copies
    // have to agree. The two discounts follow the price.
    const auto prezzo = [this](const char* listino, const char* codice, double p, float s1, float s2) {
        rec::Record r(L::type);
        r.set(L::DepListino, u"000");
        r.set(L::CodArt, QString::fromLatin1(codice));
        r.set(L::CodListino, QString::fromLatin1(listino));
        r.set(L::CodArt2, QString::fromLatin1(codice));
        r.set(L::DepListino2, u"000");
        r.set(L::CodListino2, QString::fromLatin1(listino));
        r.set(L::CodListino3, QString::fromLatin1(listino));
        r.set(L::DepListino3, u"000");
        r.set(L::CodArt3, QString::fromLatin1(codice));
        r.set(L::PrezzoListino, p);
        r.set(L::ScontoListino1, s1);
        r.set(L::ScontoListino2, s2);
        scrivi(29, r);
    };
    prezzo("01", "A100", 5.5, 10, 5);
    prezzo("02", "A100", 6.0, 0, 0);
    // A200 has no price in list 02, and B200 and C100 have none at all, which covers the missing
    // price.
    prezzo("01", "A200", 4.25, 0, 0);

    namespace AL = rec::RecAnaListino;
    for (const auto& [codice, descrizione] :
         {std::pair{u"01"_qs, u"Listino Ingrosso"_qs}, std::pair{u"02"_qs, u"Listino Dettaglio"_qs}}) {
        rec::Record r(AL::type);
        r.set(AL::CodListino, codice);
        r.set(AL::DescrListino, descrizione);
        scrivi(28, r);
    }

    namespace AZ = rec::RecAzienda_AZ1;
    rec::Record azienda(AZ::type);
    azienda.set(AZ::CodTabella, u"AZ1");
    azienda.set(AZ::RagioneSociale, u"Cantina Sociale di Prova");
    scrivi(14, azienda);

    namespace G = rec::RecGruppoMerc;
    for (const auto& [gruppo, sotto, descrizione] :
         {std::tuple{"01", "", "Vini rossi"}, std::tuple{"01", "A1", "Rossi DOCG"}, std::tuple{"01", "B2", "Rossi DOC"},
          std::tuple{"02", "", "Distillati"}, std::tuple{"02", "A1", "Grappe"}, std::tuple{"5", "", "Sfusi"}}) {
        rec::Record r(G::type);
        // File 14 holds several kinds of record, told apart by this table code: AZ1 above for the
        // company, GM for the goods groups. A1 occurs under both 01 and 02 with different
        // descriptions, so a look-up needs group and subgroup together.
        r.set(G::CodTabella, u"GM ");
        r.set(G::CodGruppo, QString::fromLatin1(gruppo));
        r.set(G::CodSottogruppo, QString::fromLatin1(sotto));
        r.set(G::DescrGruppo, QString::fromLatin1(descrizione));
        scrivi(14, r);
    }

    namespace E = rec::RecEtichette;
    const auto etichette = [this](const char* gruppo, const QStringList& testi, int primo) {
        rec::Record r(E::type);
        r.set(E::CodTabella, u"DP ");
        // Part of the key is written straight into the record's bytes: "5" and the two characters
        // of gruppo replace exactly three, "02" giving "502", so the fields behind them do not
        // shift.
        r.image().replace(4, 3, QByteArray("5") + gruppo);
        for (int i = 0; i < testi.size(); ++i)
            r.set(E::Etichette, primo + i, testi[i]);
        scrivi(15, r);
    };
    // The labels start at element primo: this record fills elements 7 and 8, the next one elements
    // 1 to 4.
    etichette("02", {u"Prog.Lib.1"_qs, u"Prog.Lib.2"_qs}, 7);
    etichette("03", {u"Val.Lib.3"_qs, u"Val.Lib.4"_qs, u"Qta Lib.5"_qs, u"Qta Lib.6"_qs}, 1);

    namespace CF = rec::RecClifor;
    namespace AN = rec::RecAnagra;
    for (const auto& [tipo, codice] : {std::pair{"F", "000012"}, std::pair{"C", "000015"}}) {
        rec::Record r(CF::type);
        r.set(CF::TipoClFo, QString::fromLatin1(tipo));
        r.set(CF::CodClienteAna, QString::fromLatin1(codice));
        scrivi(3, r);
    }
    rec::Record nome(AN::type);
    nome.set(AN::CodClienteAna, u"000012");
    nome.set(AN::RagioneSociale, u"Vetreria Rossi Srl");
    scrivi(0, nome);
}

void caricaDati(testing::TempCompany& azienda, const char* nome)
{
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMLART/tests/data/") + QLatin1String(nome));
    // ASSERT leaves this function but not the calling test, which goes on unless it checks
    // HasFatalFailure.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    QString errore;
    ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << nome << ": " << errore.toStdString();
}

}  // namespace cellarix::velmlart::prova
