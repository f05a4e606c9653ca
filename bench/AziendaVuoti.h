#pragma once
// The empties statement's company: movimenti movements of 2025 on deposit 000, delivery notes of five
// rows to 400 customers, nine rows in ten delivering or taking back one of five empties (a few of them
// reversals), the others wine; each movement of its own originating document (key 2); and the empties
// database with the five empties.
#include "shared/config/Configurazione.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/TableRecords.h"

#include "bench/Azienda.h"
#include "bench/Vuoti.h"
#include "bench/AziendeElenchi.h"

namespace cellarix::bench {

class AziendaVuoti : public AziendaGenerata {
public:
    static constexpr int Clienti = 400;
    static constexpr const char* Vuoti[] = {"VUO001", "VUO002", "VUO003", "VUO004", "VUO005"};

    AziendaVuoti(qintptr h, int movimenti) : AziendaGenerata(h, {0, 1, 3, 8, 14, 15}), movimenti_(movimenti)
    {
        prepara();
        if (!pronta)
            return;
        pronta = bench::CreaDbVuotiCon(Vuoti);
    }

protected:
    bool genera() override
    {
        namespace M = rec::RecMovmag;
        namespace AN = rec::RecAnagra;
        const auto s = [this](int16_t f, const rec::Record& r) { return scrivi(f, r); };
        if (!ScriviAzienda(s, "000"))
            return false;
        // The empties are kept by this company.
        rec::Record pvn(rec::RecParDocumenti::type);
        pvn.set(rec::RecParDocumenti::CodTabella, u"PVN");
        pvn.set(rec::RecParDocumenti::GestioneVuoti, u"1");
        pvn.set(rec::RecParDocumenti::ParametroPVN, u"0");
        if (!scrivi(14, pvn))
            return false;
        if (!bench::ScriviArticoliVuoti([this](int16_t f, const rec::Record& r) { return scrivi(f, r); }, Vuoti))
            return false;
        for (int c = 1; c <= Clienti; ++c) {
            rec::Record r(AN::type);
            r.set(AN::CodClienteAna, cifre(c, 6));
            r.set(AN::RagioneSociale, QStringLiteral("Cliente ") + QString::number(c));
            r.set(AN::IndirizzoAna, QStringLiteral("Via dei Vuoti ") + QString::number(c));
            rec::Record k(rec::RecClifor::type);
            k.set(rec::RecClifor::TipoClFo, u"C");
            k.set(rec::RecClifor::CodClienteAna, cifre(c, 6));
            if (!scrivi(0, r) || !scrivi(3, k))
                return false;
        }
        // Five rows to a delivery note, of one date and one customer.
        Caso caso(4242);
        QString data;
        int32_t cliente = 0;
        for (int i = 0; i < movimenti_; ++i) {
            if (i % 5 == 0) {
                data = QStringLiteral("2025") + cifre(1 + caso(12), 2) + cifre(1 + caso(28), 2);
                cliente = int32_t(1 + caso(Clienti));
            }
            rec::Record m(M::type);
            const bool vuoto = caso(10) != 0;
            m.set(M::CodDep, u"000");
            m.set(M::ProgrMov, cifre(i % 1000000, 6));
            m.set(M::CodArt, vuoto ? QString::fromLatin1(Vuoti[caso(5)]) : QStringLiteral("VINO"));
            m.set(M::DataReg, data);
            m.set(M::DataDocMov, data);
            m.set(M::TipoDocMov, u"B");
            m.set(M::NumDoc, cifre(i / 5 % 1000000 + 1, 6));
            m.set(M::RigaMov, cifre(i % 5 + 1, 5));
            m.set(M::StornoMov, caso(50) == 0 ? u"1" : u"0");
            m.set(M::CodCausale, vuoto ? (caso(3) == 0 ? u"101" : u"100") : u"050");
            m.set(M::IndClFo, u"1");
            m.set(M::CodClFo, cliente);
            m.set(M::QtaMov, double(1 + caso(60)));
            m.set(M::ValoreMov, double(caso(30)));
            DocumentoOrigine(m, i);
            if (!scrivi(8, m))
                return false;
        }
        return true;
    }

private:
    int movimenti_;
};

}  // namespace cellarix::bench
