/*
 * Writes the master records first and then the movements that refer to them, so that each article,
 * customer and agent code drawn at random already has its record. The two sides agree through
 * shared rules: Articoli, Clienti and Agenti bound both the loops that write the masters and the
 * draws, and cifre() pads the codes to matching widths. The constructor keeps the number of
 * movements and calls prepara(); genera() does the writing and gives up with false at the first
 * record that fails.
 */
#pragma once
// The statistics' company: its name, deposit 000, a sale, a customer's return and a supplier's load
// that the statistics leave out, 2,000 articles in 20 categories, 300 customers in six groups (and
// some in none), 20 agents, and movimenti movements of 2024 and 2025 on deposit 000 with an agent (a
// tenth without) and a zone.
#include "shared/records/ArticleRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"

#include "bench/Azienda.h"

namespace cellarix::bench {

class AziendaStatistiche : public AziendaGenerata {
public:
    // File numbers as scrivi() takes them and as the constructor lists them for the base; a file
    // that genera() writes to has to be on that list.
    static constexpr int16_t ANAGRA = 0, ANGART = 1, CLIFOR = 3, MOVMAG = 8, TABCOM = 15, TABAZI = 14,
                             GRPCLFR = 64;
    static constexpr int Articoli = 2000;
    static constexpr int Clienti = 300;
    static constexpr int Agenti = 20;

    AziendaStatistiche(qintptr h, int movimenti)
        : AziendaGenerata(h, {ANAGRA, ANGART, CLIFOR, MOVMAG, TABCOM, TABAZI, GRPCLFR}), movimenti_(movimenti)
    {
        // Called here and not from the base's constructor, where a virtual call would not reach
        // this genera() and movimenti_ would not be set yet.
        prepara();
    }

protected:
    bool genera() override
    {
        namespace CM = rec::RecCaum;
        rec::Record azienda(rec::RecAzienda_AZ1::type);
        azienda.set(rec::RecAzienda_AZ1::CodTabella, u"AZ1");
        azienda.set(rec::RecAzienda_AZ1::RagioneSociale, u"Cantina di Prova");
        if (!scrivi(14, azienda))
            return false;
        rec::Record dep(rec::RecDeposito::type);
        dep.set(rec::RecDeposito::CodTabella, u"DP ");
        dep.set(rec::RecDeposito::CodDeposito, u"000");
        dep.set(rec::RecDeposito::DescrDeposito, u"Deposito Centrale");
        if (!scrivi(TABAZI, dep))
            return false;
        // Code, counterpart and sign of each causal. The counterpart has to agree with the IndClFo
        // of the movements below: 1 for 050 and 052, 2 for 010.
        const struct {
            const char* codice;
            const char* controparte;
            const char* segno;
        } causali[] = {{"050", "1", "2"}, {"052", "1", "1"}, {"010", "2", "1"}};
        for (const auto& c : causali) {
            rec::Record r(CM::type);
            r.set(CM::CodTabella, u"CM ");
            r.set(CM::CodCaum, QString::fromLatin1(c.codice));
            r.set(CM::Controp, QString::fromLatin1(c.controparte));
            r.set(CM::SegnoCausale, QString::fromLatin1(c.segno));
            if (!scrivi(TABCOM, r))
                return false;
        }
        for (int i = 0; i < Articoli; ++i) {
            rec::Record r(rec::RecAngart::type);
            r.set(rec::RecAngart::CodArt, QStringLiteral("ART") + cifre(i, 5));
            r.set(rec::RecAngart::DescrArt, QStringLiteral("Articolo ") + QString::number(i));
            // Article 37 falls in CAT017 and group VI, article 40 in CAT000 and group OL.
            r.set(rec::RecAngart::CodCategoria, QStringLiteral("CAT") + cifre(i % 20, 3));
            r.set(rec::RecAngart::GruppoMerc, i % 10 ? u"VI" : u"OL");
            if (!scrivi(ANGART, r))
                return false;
        }
        for (int g = 1; g <= 6; ++g) {
            rec::Record r(rec::RecGrpClFr::type);
            r.set(rec::RecGrpClFr::CodGruppoClFo, cifre(g, 6));
            r.set(rec::RecGrpClFr::DescrGruppoClFo, QStringLiteral("Gruppo ") + QString::number(g));
            if (!scrivi(GRPCLFR, r))
                return false;
        }
        for (int i = 1; i <= Clienti; ++i) {
            rec::Record a(rec::RecAnagra::type);
            a.set(rec::RecAnagra::CodClienteAna, cifre(i, 6));
            a.set(rec::RecAnagra::RagioneSociale, QStringLiteral("Cliente ") + QString::number(i));
            rec::Record c(rec::RecClifor::type);
            c.set(rec::RecClifor::TipoClFo, u"C");
            c.set(rec::RecClifor::CodClienteAna, cifre(i, 6));
            // The remainder runs from 0 to 6 while the groups start at 1, so customers 7, 14 and
            // so on hold 000000, which has no group record.
            c.set(rec::RecClifor::CodGruppoClFo, cifre(i % 7, 6));
            if (!scrivi(ANAGRA, a) || !scrivi(CLIFOR, c))
                return false;
        }
        for (int i = 1; i <= Agenti; ++i) {
            rec::Record a(rec::RecAnagra::type);
            // Agents share the common master with the customers, so their codes start at 901, past
            // the last customer's 300.
            a.set(rec::RecAnagra::CodClienteAna, cifre(900 + i, 6));
            a.set(rec::RecAnagra::RagioneSociale, QStringLiteral("Agente ") + QString::number(i));
            rec::Record t(rec::RecAgente::type);
            t.set(rec::RecAgente::CodTabella, u"AG ");
            t.set(rec::RecAgente::CodAgenteTab, cifre(900 + i, 6));
            if (!scrivi(ANAGRA, a) || !scrivi(TABAZI, t))
                return false;
        }
        const char* zone[] = {"NO", "TO", "AT", "CN"};
        Caso caso(12345);
        namespace M = rec::RecMovmag;
        for (int i = 0; i < movimenti_; ++i) {
            rec::Record m(M::type);
            // Days stop at 28 so that the date exists in any month: draws of 1, 2 and 14 give
            // 20250315.
            const QString data = QString::number(2024 + int(caso(2))) + cifre(1 + caso(12), 2) + cifre(1 + caso(28), 2);
            const int causale = int(caso(10));
            // Two values more than there are agents: 20 and 21 leave AgenteMov unset.
            const int agente = int(caso(Agenti + 2));
            m.set(M::CodDep, u"000");
            m.set(M::ProgrMov, cifre(i % 999999 + 1, 6));
            m.set(M::CodArt, QStringLiteral("ART") + cifre(caso(Articoli), 5));
            m.set(M::DataReg, data);
            m.set(M::DataDocMov, data);
            m.set(M::TipoDocMov, u"B");
            // Five rows share a number: i = 7 gives document 000002, row 00003. Date and customer
            // are still drawn for each row, not for each document.
            m.set(M::NumDoc, cifre(i / 5 + 1, 6));
            m.set(M::RigaMov, cifre(i % 5 + 1, 5));
            m.set(M::CodCausale, causale < 8 ? u"050" : causale == 8 ? u"052" : u"010");
            m.set(M::IndClFo, causale < 9 ? u"1" : u"2");
            m.set(M::CodClFo, int32_t(1 + caso(Clienti)));
            if (agente < Agenti)
                m.set(M::AgenteMov, cifre(901 + agente, 6));
            m.set(M::ZonaMov, QString::fromLatin1(zone[caso(4)]));
            m.set(M::QtaMov, double(1 + caso(50)));
            m.set(M::ValoreMov, double(1 + caso(500)));
            // Changes the record, so it has to come before the write; i differs for each movement.
            DocumentoOrigine(m, i);
            if (!scrivi(MOVMAG, m))
                return false;
        }
        return true;
    }

private:
    int movimenti_;
};

}  // namespace cellarix::bench
