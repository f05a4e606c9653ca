/*
 * Generates movements from a fixed seed and slips in a few exact twins that differ in their row
 * field alone. prepara(), called by the constructor, runs genera() in one transaction, so a failed
 * write leaves pronta false and rolls everything back. MovimentoPulizia draws each movement, and
 * DocumentoOrigine then completes it from the fields already set. The causal, deposits and
 * articles are written first, with the codes those draws can produce.
 */
#pragma once
// The movement clean-up's company: movimenti movements of 2024 and 2025 on four deposits (000 to
// 003), 2,000 articles with their stock cards on deposit 001, and 25 movements of deposit 001 keyed
// twice (the copy numbered "D" and four digits), which the clean-up of duplicates removes.
#include "shared/records/ArticleRecords.h"
#include "shared/records/TableRecords.h"

#include "bench/Azienda.h"

namespace cellarix::bench {

class AziendaPulizia : public AziendaGenerata {
public:
    static constexpr int Articoli = 2000;
    // An upper limit: the twins come at movements 7, 4007, 8007 and so on, so 10,000 movements
    // give 3 and all 25 need at least 96,008.
    static constexpr int Doppi = 25;

    AziendaPulizia(qintptr h, int movimenti) : AziendaGenerata(h, {1, 4, 8, 14, 15}), movimenti_(movimenti)
    {
        prepara();
    }

protected:
    bool genera() override
    {
        namespace M = rec::RecMovmag;
        rec::Record c(rec::RecCaum::type);
        c.set(rec::RecCaum::CodTabella, u"CM ");
        c.set(rec::RecCaum::CodCaum, u"010");
        c.set(rec::RecCaum::SegnoCausale, u"1");
        if (!scrivi(15, c))
            return false;
        // Four deposits, to match the four values MovimentoPulizia can draw for CodDep.
        for (int d = 0; d < 4; ++d) {
            rec::Record dep(rec::RecDeposito::type);
            dep.set(rec::RecDeposito::CodTabella, u"DP ");
            dep.set(rec::RecDeposito::CodDeposito, cifre(d, 3));
            dep.set(rec::RecDeposito::DescrDeposito, QStringLiteral("Deposito ") + QString::number(d));
            if (!scrivi(14, dep))
                return false;
        }
        for (int i = 0; i < Articoli; ++i) {
            rec::Record r(rec::RecAngart::type);
            r.set(rec::RecAngart::CodArt, QStringLiteral("ART") + cifre(i, 5));
            rec::Record k(rec::RecConart::type);
            k.set(rec::RecConart::CodDep, u"001");
            k.set(rec::RecConart::CodArt, QStringLiteral("ART") + cifre(i, 5));
            k.set(rec::RecConart::ChiaveAgg, u"000000");
            k.set(rec::RecConart::AltriCarichi, 1e6);
            k.set(rec::RecConart::ValCarichi, 1e7);
            if (!scrivi(1, r) || !scrivi(4, k))
                return false;
        }
        Caso caso(4242);
        int doppi = 0;
        for (int i = 0; i < movimenti_; ++i) {
            rec::Record m = MovimentoPulizia(caso, i, Articoli);
            DocumentoOrigine(m, i);
            if (i % 4000 == 7 && doppi < Doppi) {
                m.set(M::CodDep, u"001");
                // DocumentoOrigine has already copied the drawn deposit, so the reference must be
                // moved to 001 together with the movement.
                m.set(M::DepDocOrig, u"001");
                // Copied after both deposits are set, so that the twin matches in all but RigaMov,
                // which runs from D0000 to D0024.
                rec::Record d(M::type, m.image());
                d.set(M::RigaMov, QStringLiteral("D") + cifre(doppi++, 4));
                if (!scrivi(8, d))
                    return false;
            }
            if (!scrivi(8, m))
                return false;
        }
        return true;
    }

private:
    // Does not count the twins: 100,000 here puts 100,025 records in archive 8.
    int movimenti_;
};

}  // namespace cellarix::bench
