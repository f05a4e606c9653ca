/*
 * Generates a company whose movements all fall in 2025, after the last print date stored on its
 * deposit. The constructor passes control to prepara(), which opens the archives and runs genera()
 * in one transaction, so pronta is simply the outcome of that transaction. genera() writes the
 * tables, articles and customers before the movements, which refer to them by codes built with the
 * same prefixes and widths. The exception is causal 099, put on chosen movements after their other
 * fields are filled in.
 */
#pragma once
// The trade register's company: its name, deposit 001 (last printed on 31/12/2024), four causals
// that load and unload in turn and the two of the categories' movements, 200 wines in ten categories
// and four sizes, 50 customers, and movimenti movements of 2025 on the wines, a quarter with a lot;
// ignote of them, spread over the movements, on causal 099, which the company lacks.
#include "shared/records/Records.h"

#include "bench/Azienda.h"

namespace cellarix::bench {

class AziendaCommercializzazione : public AziendaGenerata {
public:
    static constexpr int Vini = 200;
    static constexpr int Categorie = 10;

    // With ignote left at 0 each movement keeps the causal drawn for it. Both counts are stored
    // before prepara() runs, since genera() reads them.
    AziendaCommercializzazione(qintptr h, int movimenti, int ignote = 0)
        : AziendaGenerata(h, {0, 1, 3, 8, 14, 15, 29}), movimenti_(movimenti), ignote_(ignote)
    {
        prepara();
    }

protected:
    bool genera() override
    {
        namespace A = rec::RecAngart;
        namespace M = rec::RecMovmag;
        namespace CM = rec::RecCaum;
        namespace D = rec::RecDeposito;
        rec::Record azienda(rec::RecAzienda_AZ1::type);
        azienda.set(rec::RecAzienda_AZ1::CodTabella, u"AZ1");
        azienda.set(rec::RecAzienda_AZ1::RagioneSociale, u"Cantina di Prova");
        if (!scrivi(14, azienda))
            return false;
        rec::Record dep(D::type);
        dep.set(D::CodTabella, u"DP ");
        dep.set(D::CodDeposito, u"001");
        dep.set(D::DescrDeposito, u"Cantina");
        // Ten characters: two blanks, then day, month and year. The row number below is likewise
        // padded to ten, with four blanks before six digits.
        dep.set(D::UltStampaReg, u"  31122024");
        dep.set(D::UltRigaReg, u"    000000");
        if (!scrivi(14, dep))
            return false;
        for (int c = 1; c <= 4; ++c) {
            rec::Record r(CM::type);
            r.set(CM::CodTabella, u"CM ");
            r.set(CM::CodCaum, cifre(c, 3));
            r.set(CM::DescrCausale, QStringLiteral("Causale ") + QString::number(c));
            // Odd causals get sign 1 and even ones sign 2; the movement loop relies on this parity
            // to decide which movements have a customer.
            r.set(CM::SegnoCausale, c % 2 ? u"1" : u"2");
            if (!scrivi(15, r))
                return false;
        }
        // The definitive print posts each category's loads and unloads with these.
        for (int c : {261, 262}) {
            rec::Record r(CM::type);
            r.set(CM::CodTabella, u"CM ");
            r.set(CM::CodCaum, QString::number(c));
            r.set(CM::DescrCausale, c == 261 ? u"Carico categoria" : u"Scarico categoria");
            r.set(CM::SegnoCausale, c == 261 ? u"1" : u"2");
            if (!scrivi(15, r))
                return false;
        }
        // Shared by the four FRM articles and the wines, so that each wine's capacity equals that
        // of one of those articles.
        const float capacita[] = {0.375f, 0.75f, 1.5f, 5.0f};
        for (int f = 0; f < 4; ++f) {
            rec::Record r(A::type);
            r.set(A::CodArt, QStringLiteral("FRM") + cifre(f, 2));
            r.set(A::GruppoMerc, u"TV");
            r.set(A::SottogruppoMerc, u"FRM");
            r.set(A::Capacita, capacita[f]);
            if (!scrivi(1, r))
                return false;
        }
        for (int c = 0; c < Categorie; ++c) {
            rec::Record r(A::type);
            r.set(A::CodArt, QStringLiteral("CAT") + cifre(c, 3));
            r.set(A::DescrArt, QStringLiteral("Categoria ") + QString::number(c));
            r.set(A::GruppoMerc, u"TV");
            r.set(A::SottogruppoMerc, u"CAT");
            r.set(A::UnMisPrinc, u"LT");
            if (!scrivi(1, r))
                return false;
        }
        for (int v = 0; v < Vini; ++v) {
            rec::Record r(A::type);
            r.set(A::CodArt, QStringLiteral("VINO") + cifre(v, 4));
            r.set(A::GruppoMerc, u"01");
            // Wine 13 goes to CAT003 with 0.75. As 10 and 4 are both even, a category sees two of
            // the four sizes: even categories get 0.375 and 1.5, odd ones 0.75 and 5.0. Changing
            // Categorie changes this mix.
            r.set(A::CodCategoria, QStringLiteral("CAT") + cifre(v % Categorie, 3));
            r.set(A::UnMisPrinc, u"BT");
            r.set(A::Capacita, capacita[v % 4]);
            if (!scrivi(1, r))
                return false;
        }
        for (int k = 1; k <= 50; ++k) {
            rec::Record a(rec::RecAnagra::type);
            a.set(rec::RecAnagra::CodClienteAna, cifre(k, 6));
            a.set(rec::RecAnagra::RagioneSociale, QStringLiteral("Cliente ") + QString::number(k));
            // Each customer needs two records, the master data in archive 0 and the type in
            // archive 3, joined by the same six-digit code.
            rec::Record c(rec::RecClifor::type);
            c.set(rec::RecClifor::TipoClFo, u"C");
            c.set(rec::RecClifor::CodClienteAna, cifre(k, 6));
            if (!scrivi(0, a) || !scrivi(3, c))
                return false;
        }
        Caso caso(4242);
        for (int i = 0; i < movimenti_; ++i) {
            rec::Record m(M::type);
            const QString data = QStringLiteral("2025") + cifre(1 + caso(12), 2) + cifre(1 + caso(28), 2);
            const int causale = 1 + int(caso(4));
            m.set(M::CodDep, u"001");
            // Runs from 000001 to 999999 and then starts again at 000001, so 000000 does not
            // occur.
            m.set(M::ProgrMov, cifre(i % 999999 + 1, 6));
            m.set(M::CodArt, QStringLiteral("VINO") + cifre(caso(Vini), 4));
            m.set(M::DataReg, data);
            m.set(M::DataDocMov, data);
            m.set(M::TipoDocMov, u"B");
            // Five consecutive movements share a number: i = 12 gives document 000003, row 00003.
            // Their dates are still drawn one by one.
            m.set(M::NumDoc, cifre(i / 5 + 1, 6));
            m.set(M::RigaMov, cifre(i % 5 + 1, 5));
            m.set(M::CodCausale, cifre(causale, 3));
            m.set(M::QtaMov, double(1 + caso(120)));
            // Even causals, the unloads, name one of the 50 customers; the loads carry indicator 3
            // and no customer code. The extra draw happens on unloads alone, so the causal drawn
            // also shifts the draws after it.
            if (causale % 2 == 0) {
                m.set(M::IndClFo, u"1");
                m.set(M::CodClFo, int32_t(1 + caso(50)));
            } else {
                m.set(M::IndClFo, u"3");
            }
            // Must follow the setting of deposit, document date and type, which it copies from the
            // movement.
            DocumentoOrigine(m, i);
            // One draw in four on average, giving a lot such as L20250314. Marking a causal as
            // unknown, just below, uses no draw, so a different ignote leaves the other movements
            // as they were.
            if (caso(4) == 0)
                m.set(M::Lotto, QStringLiteral("L") + data);
            // The middle movement of each of ignote equal runs; the others as without them.
            if (const qint64 j = qint64(i) * ignote_ / movimenti_;
                ignote_ > 0 && i == (2 * j + 1) * movimenti_ / (2 * ignote_))
                m.set(M::CodCausale, u"099");
            if (!scrivi(8, m))
                return false;
        }
        return true;
    }

private:
    int movimenti_;
    // With 1,000 movements and 4 here, the runs are 250 long and the marked movements are 125,
    // 375, 625 and 875. The count comes out exact while it is at most half of movimenti_. Such a
    // movement keeps the customer or indicator chosen for its drawn causal.
    int ignote_;
};

}  // namespace cellarix::bench
