/*
 * Generates three companies, each sized by the count of the records its listing goes through:
 * articles, customers or order rows. They work alike: the constructor lists the files, keeps the
 * count and calls prepara(), and genera() writes the company's name and deposit through
 * ScriviAzienda() before the records of its own. Records are tied to each other by code alone,
 * built with cifre() from a loop counter or a bounded draw, so widths and ranges must agree on
 * both sides. A failed write ends the generation with false.
 */
#pragma once
// The listings' companies: records records of the listed master each, with what each line looks up
// beside it (the article's stock card and prices, the customer's card, the order row's article,
// customer and agent).
#include "shared/records/ArticleRecords.h"
#include "shared/records/DocumentRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/PriceCodeRecords.h"
#include "shared/records/TableRecords.h"

#include "bench/Azienda.h"

#include <algorithm>
#include <functional>

namespace cellarix::bench {

// The company's name and its deposit.
inline bool ScriviAzienda(const std::function<bool(int16_t, const rec::Record&)>& scrivi, const char* deposito)
{
    // The writer comes in as a function because scrivi() belongs to the company and this helper
    // stands outside the classes; each genera() wraps its own scrivi() in a lambda.
    rec::Record azienda(rec::RecAzienda_AZ1::type);
    azienda.set(rec::RecAzienda_AZ1::CodTabella, u"AZ1");
    azienda.set(rec::RecAzienda_AZ1::RagioneSociale, u"Cantina di Prova");
    rec::Record dep(rec::RecDeposito::type);
    dep.set(rec::RecDeposito::CodTabella, u"DP ");
    dep.set(rec::RecDeposito::CodDeposito, QString::fromLatin1(deposito));
    dep.set(rec::RecDeposito::DescrDeposito, u"Cantina");
    // Both records go to file 14, told apart by CodTabella; the deposit is not tried when the
    // company's record fails.
    return scrivi(14, azienda) && scrivi(14, dep);
}

// Articles with a stock card on deposit 000 (but one in fifty) and a price in list 01 (every other
// one also in list 02).
class AziendaArticoli : public AziendaGenerata {
public:
    AziendaArticoli(qintptr h, int articoli) : AziendaGenerata(h, {1, 4, 14, 15, 28, 29}), articoli_(articoli)
    {
        // Last step of construction, as genera() reads articoli_, which is set by then.
        prepara();
    }

protected:
    bool genera() override
    {
        namespace A = rec::RecAngart;
        namespace C = rec::RecConart;
        namespace L = rec::RecListino;
        const auto s = [this](int16_t f, const rec::Record& r) { return scrivi(f, r); };
        if (!ScriviAzienda(s, "000"))
            return false;
        // These codes have to match the ones that cifre(k + 1, 2) builds for the prices below.
        for (const char* listino : {"01", "02"}) {
            rec::Record l(rec::RecAnaListino::type);
            l.set(rec::RecAnaListino::CodListino, QString::fromLatin1(listino));
            l.set(rec::RecAnaListino::DescrListino, QStringLiteral("Listino ") + QLatin1String(listino));
            if (!scrivi(28, l))
                return false;
        }
        // Degree in six places, colour in nine: the padding keeps both parts at fixed positions
        // within GradoColore.
        const char* colori[] = {"12,5  Rosso    ", "13    Bianco   ", "11,5  Rosato   "};
        Caso caso(7171);
        for (int i = 0; i < articoli_; ++i) {
            const QString codice = QStringLiteral("A") + cifre(i, 7);
            rec::Record a(A::type);
            a.set(A::CodArt, codice);
            a.set(A::DescrArt, QStringLiteral("Vino della casa n. ") + QString::number(i));
            // The other articles have no second description; where there is one, the listing gives
            // it a line of its own.
            if (i % 10 == 0)
                a.set(A::DescrArt2, QStringLiteral("Riserva ") + QString::number(2015 + i % 10));
            a.set(A::UnMisPrinc, u"BT");
            a.set(A::UnMisSec, u"LT");
            a.set(A::Capacita, i % 3 ? 0.75f : 1.5f);
            a.set(A::PesoLordo, 1.3f);
            a.set(A::PesoNetto, 0.75f);
            a.set(A::GruppoMerc, i % 10 ? u"VI" : u"OL");
            a.set(A::SottogruppoMerc, u"ROS");
            a.set(A::CodStatistico, u"ST01");
            a.set(A::CodIvaArt, u"22 ");
            a.set(A::ContropRicavi, u"4010001");
            a.set(A::CodCategoria, QStringLiteral("CAT") + cifre(i % 20, 3));
            a.set(A::CodFornitore, 1, int32_t(1 + caso(50)));
            // Hundredths, from 0.01 to 9.00. The conversion to double comes before the division,
            // which in whole numbers would drop the cents.
            a.set(A::UltimoCostoAcq, double(1 + caso(900)) / 100);
            a.set(A::CostoStandard, double(1 + caso(900)) / 100);
            a.set(A::CodVuoto, u"VUOTO075");
            a.set(A::GradoColore, QString::fromLatin1(colori[i % 3]));
            a.set(A::TipoVino, u"DOC");
            a.set(A::AnnoProd, QString::number(2015 + i % 10));
            a.set(A::ArtConfezione, i % 2 ? u"1" : u"0");
            a.set(A::PezziConfezione, int16_t(6));
            a.set(A::NomenclaturaComb, u"22042138");
            a.set(A::ProvinciaOrigine, u"CN");
            a.set(A::NazioneOrigine, u"IT ");
            a.set(A::MassaUnitaria, 0.75);
            if (!scrivi(1, a))
                return false;
            // The card is filled, draws included, also for the articles that go without one (7,
            // 57, 107 and so on), so leaving a card out does not shift the draws of the articles
            // after it.
            rec::Record c(C::type);
            c.set(C::CodDep, u"000");
            c.set(C::CodArt, codice);
            c.set(C::ChiaveAgg, u"000000");
            c.set(C::ScortaMinima, int32_t(caso(100)));
            c.set(C::GiacenzaIniziale, double(caso(500)));
            c.set(C::ValGiacenzaIniziale, double(caso(5000)));
            c.set(C::CarichiFornitore, double(caso(1000)));
            c.set(C::ValCarichi, double(caso(10000)));
            c.set(C::ScarichiVendita, double(caso(800)));
            c.set(C::ValVenduto, double(caso(12000)));
            c.set(C::QtaImpegnata, double(caso(50)));
            // The date is held as a number: month 3 and day 15 make 20250000 + 300 + 15 =
            // 20250315.
            c.set(C::DataUltVendita, int32_t(20250000 + (1 + caso(12)) * 100 + 1 + caso(28)));
            // A few articles have no stock card.
            if (i % 50 != 7 && !scrivi(4, c))
                return false;
            // Article 4 gets two prices, in lists 01 and 02; article 5 gets one, in list 01.
            for (int k = 0; k < (i % 2 ? 1 : 2); ++k) {
                const QString listino = cifre(k + 1, 2);
                rec::Record l(L::type);
                // Deposit, article and list code stand three times in the record; the three sets
                // must carry the same values, so that they name the same price whichever is read.
                l.set(L::DepListino, u"000");
                l.set(L::CodArt, codice);
                l.set(L::CodListino, listino);
                l.set(L::CodArt2, codice);
                l.set(L::DepListino2, u"000");
                l.set(L::CodListino2, listino);
                l.set(L::CodListino3, listino);
                l.set(L::DepListino3, u"000");
                l.set(L::CodArt3, codice);
                // Prices run from 1.00 to 20.99.
                l.set(L::PrezzoListino, double(100 + caso(2000)) / 100);
                l.set(L::ScontoListino1, float(caso(20)));
                if (!scrivi(29, l))
                    return false;
            }
        }
        return true;
    }

private:
    int articoli_;
};

// Customers: the common master's record and the customer's card of each, codes 000001 upwards.
class AziendaClienti : public AziendaGenerata {
public:
    // The count is capped because the codes have six digits and start at 000001: a request for a
    // million customers makes 999,999.
    AziendaClienti(qintptr h, int clienti)
        : AziendaGenerata(h, {0, 3, 14, 15}), clienti_(std::min(clienti, 999999))
    {
        prepara();
    }

protected:
    // Each customer is a pair of records under one code, the master in file 0 and the card in file
    // 3, so both must be given the same codice.
    bool genera() override
    {
        namespace A = rec::RecAnagra;
        namespace C = rec::RecClifor;
        const auto s = [this](int16_t f, const rec::Record& r) { return scrivi(f, r); };
        if (!ScriviAzienda(s, "000"))
            return false;
        const char* localita[] = {"Alba", "Bra", "Asti", "Canelli", "Nizza Monferrato"};
        Caso caso(5151);
        for (int i = 1; i <= clienti_; ++i) {
            const QString codice = cifre(i, 6);
            rec::Record a(A::type);
            a.set(A::CodClienteAna, codice);
            a.set(A::RagioneSociale, QStringLiteral("Enoteca Cliente ") + QString::number(i));
            a.set(A::IndirizzoAna, QStringLiteral("Via Roma ") + QString::number(1 + caso(200)));
            a.set(A::LocalitaAna, QString::fromLatin1(localita[i % 5]));
            a.set(A::ProvinciaAna, u"CN");
            a.set(A::CapAna, u"12051");
            // A zero and ten digits make eleven characters, different for each customer: number 42
            // gets 00000000042, here and as CodiceFiscale.
            a.set(A::PartitaIva, QStringLiteral("0") + cifre(i, 10));
            a.set(A::CodiceFiscale, QStringLiteral("0") + cifre(i, 10));
            a.set(A::Telefono, QStringLiteral("0173 ") + cifre(caso(1000000), 6));
            a.set(A::CodSelezione, u"A1");
            a.set(A::CodNazione, u"IT");
            a.set(A::EMail, QStringLiteral("cliente") + QString::number(i) + QStringLiteral("@example.com"));
            a.set(A::Contatto, u"Ufficio acquisti");
            a.set(A::CampoLiberoAna1, u"nota");
            a.set(A::CampoLiberoAna3, double(caso(100)));
            rec::Record c(C::type);
            c.set(C::TipoClFo, u"C");
            c.set(C::CodClienteAna, codice);
            c.set(C::CodSottoconto, u"1501001");
            // Tenths, from 0.0 to 999.9. The three balances are drawn apart and bear no relation
            // to each other.
            c.set(C::SaldoIniziale, double(caso(10000)) / 10);
            c.set(C::SaldoDare, double(caso(10000)) / 10);
            c.set(C::SaldoAvere, double(caso(10000)) / 10);
            c.set(C::CodPagamento, u"RB");
            // Zones go round from 01 to 09: customer 8 is in 09, customer 9 in 01.
            c.set(C::ZonaCli, cifre(1 + i % 9, 2));
            c.set(C::SottozonaCli, u"A");
            // Twenty codes in turn, 000901 to 000920: customer 20 gets the first, customer 21 the
            // second.
            c.set(C::AgenteCli, cifre(900 + 1 + i % 20, 6));
            c.set(C::ListinoCli, u"01");
            c.set(C::Sconto1Cli, float(caso(10)));
            c.set(C::FatturaRiepilogativa, u"1");
            c.set(C::LivelloFatturazione, int16_t(1 + caso(3)));
            c.set(C::Fido, double(1000 * (1 + caso(20))));
            c.set(C::CodGruppoClFo, cifre(i % 7, 6));
            c.set(C::CampoLibero1, u"consegna mattino");
            // The remainder 0 marks the exception here: customers 10, 20, 30 and so on hold 1.
            c.set(C::ConsumatoreFinale, i % 10 ? u"0" : u"1");
            if (!scrivi(0, a) || !scrivi(3, c))
                return false;
        }
        return true;
    }

private:
    // Already capped by the constructor; genera() counts up to it inclusive.
    int clienti_;
};

// Open commitments of 2026 on deposit 000: orders of five rows, of 300 customers and 20 agents, on
// 2,000 articles; a tenth of the orders fulfilled (left out by the print).
class AziendaOrdini : public AziendaGenerata {
public:
    // These bound the masters' loops and the orders' draws alike; a draw with a larger bound would
    // name an article, customer or agent that has no record.
    static constexpr int Articoli = 2000, Clienti = 300, Agenti = 20;

    // righe counts order rows, not orders; genera() works out the orders from it.
    AziendaOrdini(qintptr h, int righe) : AziendaGenerata(h, {0, 1, 14, 15, 23}), righe_(righe) { prepara(); }

protected:
    bool genera() override
    {
        namespace T = rec::RecOrdineT;
        namespace R = rec::RecOrdineR;
        const auto s = [this](int16_t f, const rec::Record& r) { return scrivi(f, r); };
        if (!ScriviAzienda(s, "000"))
            return false;
        for (int i = 0; i < Articoli; ++i) {
            rec::Record a(rec::RecAngart::type);
            a.set(rec::RecAngart::CodArt, QStringLiteral("ART") + cifre(i, 5));
            a.set(rec::RecAngart::DescrArt, QStringLiteral("Articolo ") + QString::number(i));
            a.set(rec::RecAngart::CodCategoria, QStringLiteral("CAT") + cifre(i % 20, 3));
            if (!scrivi(1, a))
                return false;
        }
        // One loop covers both kinds: 1 to 300 are customers under that same code, 301 to 320 are
        // agents coded 901 to 920, the range that 901 + caso(Agenti) draws from below.
        for (int i = 1; i <= Clienti + Agenti; ++i) {
            const int codice = i <= Clienti ? i : 900 + i - Clienti;
            rec::Record a(rec::RecAnagra::type);
            a.set(rec::RecAnagra::CodClienteAna, cifre(codice, 6));
            a.set(rec::RecAnagra::RagioneSociale,
                  (i <= Clienti ? QStringLiteral("Cliente ") : QStringLiteral("Agente ")) + QString::number(codice));
            if (!scrivi(0, a))
                return false;
            // An agent has a record in the tables besides its name in the common master.
            if (i > Clienti) {
                rec::Record t(rec::RecAgente::type);
                t.set(rec::RecAgente::CodTabella, u"AG ");
                t.set(rec::RecAgente::CodAgenteTab, cifre(codice, 6));
                if (!scrivi(14, t))
                    return false;
            }
        }
        Caso caso(9191);
        // Rounded up, so that a remainder gets an order of its own: 12 rows make 3 orders, 0 rows
        // none.
        const int ordini = (righe_ + 4) / 5;
        for (int o = 0; o < ordini; ++o) {
            const QString numero = cifre(o % 999999 + 1, 6);
            // Numbers have six digits and start again at 000001 after 999,999 orders; the change
            // of series keeps the order that reuses a number distinct from the first one.
            const QString serie = o < 999999 ? QStringLiteral("A") : QStringLiteral("B");
            const QString cliente = cifre(1 + caso(Clienti), 6);
            // The order's head and its rows lie in the same file, told apart by TipoRecOrd (T or
            // R) and joined by type, deposit, series and number, which must be equal in both.
            rec::Record t(T::type);
            t.set(T::TipoRecOrd, u"T");
            t.set(T::TipoOrd, u"I");
            t.set(T::DepOrd, u"000");
            t.set(T::SerieOrd, serie);
            t.set(T::NumOrd, numero);
            t.set(T::CodCliOrd, cliente);
            t.set(T::DepOrdRif, u"000");
            t.set(T::DataOrd, int32_t(20260000 + (1 + caso(12)) * 100 + 1 + caso(28)));
            t.set(T::CodAgenteOrd, cifre(901 + caso(Agenti), 6));
            // A draw of 0, one in ten, gives E; the other nine leave a space.
            t.set(T::StatoOrd, caso(10) ? u" " : u"E");
            if (!scrivi(23, t))
                return false;
            // The second condition cuts the last order short: with 12 rows, the third order (o =
            // 2) stops at r = 2, since 10 + 3 is past 12.
            for (int r = 1; r <= 5 && o * 5 + r <= righe_; ++r) {
                rec::Record riga(R::type);
                riga.set(R::TipoRecOrd, u"R");
                riga.set(R::TipoOrd, u"I");
                riga.set(R::DepOrd, u"000");
                riga.set(R::SerieOrd, serie);
                riga.set(R::NumOrd, numero);
                riga.set(R::RigaOrd, cifre(r, 3));
                riga.set(R::CodCliOrd, cliente);
                riga.set(R::CodArt, QStringLiteral("ART") + cifre(caso(Articoli), 5));
                riga.set(R::QtaOrdinata, double(1 + caso(120)));
                // One row in three, on average, gets a fulfilled quantity from 0 to 59. The second
                // draw is made just for those rows, so rows differ in how many draws they use.
                riga.set(R::QtaEvasa, 1, double(caso(3) ? 0 : caso(60)));
                if (!scrivi(23, riga))
                    return false;
            }
        }
        return true;
    }

private:
    // Total of rows over all the orders; at 0 the masters are still written.
    int righe_;
};

}  // namespace cellarix::bench
