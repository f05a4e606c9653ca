/*
 * Writes invoices and their movements into a temporary company, then a text file in the archives
 * folder that lists the customers as a dealer's points of sale. The constructor runs prepara()
 * first, so that the text file is written once the records are committed, and pronta covers both
 * steps. Invoices draw their customer from the same range the text file lists, which is what links
 * the two. genera() writes each invoice ahead of its rows and repeats the invoice's number and
 * date in them.
 */
#pragma once
// The export's company: deposit 000, a dealer of layout 00 with 200 points of sale (customers 000001
// to 000200), and immediate invoices of VAT register 01 of five rows each of 2025, righe rows in all,
// for those points of sale; each row its own movement, found by its invoice's reference (key 2).
#include "shared/records/ArticleRecords.h"
#include "shared/records/DocumentRecords.h"

#include "bench/Azienda.h"
#include "bench/AziendeElenchi.h"

#include <QStringList>

namespace cellarix::bench {

class AziendaEsportazione : public AziendaGenerata {
public:
    static constexpr int Articoli = 2000, Punti = 200, Righe = 5;

    AziendaEsportazione(qintptr h, int righe)
        : AziendaGenerata(h, {0, 1, 3, 8, 13, 14, 15, 16, 17, 29, 42, 55}), righe_(righe)
    {
        prepara();
        QStringList concessionario{QStringLiteral("[GRUPPO CLIENTI DEL FORNITORE BREM]"),
                                   QStringLiteral("Cod_Fornit_Brem=BREM|Brem Supermercati   "),
                                   QStringLiteral("CodiceTracciato=00"), QStringLiteral("UnicoCli_Vastro=000000"),
                                   QStringLiteral("Nome_File_Bolle=brem.txt"), QStringLiteral("Rif_BollaVastro=Da D.D.T.")};
        // The entry index starts at 000 and the customer at 000001, so i = 6 gives
        // Cliente_Num_006=000007|00000007|Negozio 7. The second arg() is separate because it takes
        // a number and a width; the negative width pads the 7 with blanks on the right to twelve
        // characters.
        for (int i = 0; i < Punti; ++i)
            concessionario << QStringLiteral("Cliente_Num_%1=%2|%3|Negozio %4")
                                  .arg(cifre(i, 3), cifre(i + 1, 6), cifre(i + 1, 8))
                                  .arg(i + 1, -12);
        // The && skips the file when prepara() failed, and a failed write turns pronta false.
        pronta = pronta && azienda.scriviFile(azienda.cartellaArchivi() + QStringLiteral("/VE__BREM.TXT"), concessionario);
    }

protected:
    bool genera() override
    {
        // The export picks the invoices of the deposit chosen in its list, which the deposits fill.
        if (!ScriviAzienda([this](int16_t f, const rec::Record& r) { return scrivi(f, r); }, "000"))
            return false;
        for (int i = 0; i < Articoli; ++i) {
            rec::Record r(rec::RecAngart::type);
            // Codes V00000 to V01999; the rows below build theirs with the same prefix and width,
            // and draw below Articoli, so they find their article.
            r.set(rec::RecAngart::CodArt, QStringLiteral("V") + cifre(i, 5));
            if (!scrivi(1, r))
                return false;
        }
        namespace F = rec::RecTFattu;
        namespace M = rec::RecMovmag;
        Caso caso(4242);
        // Rounded up so that leftover rows get an invoice: 23 rows make 27 / 5 = 5 invoices, the
        // last with three rows.
        const int fatture = (righe_ + Righe - 1) / Righe;
        long progressivo = 0;
        for (int n = 1; n <= fatture; ++n) {
            // Months advance with the invoice number across the year, while the day is drawn from
            // 1 to 28, which exists in any month.
            const QString data = QStringLiteral("2025") + cifre(1 + (n - 1) * 12 / fatture, 2) + cifre(1 + caso(28), 2);
            const QString numero = cifre(n, 6);
            rec::Record f(F::type);
            f.set(F::RegIvaFat, u"1");
            f.set(F::NumFat, numero);
            f.set(F::TipoDocFat, u"0");
            // The invoice takes the date as a number, its movements as the eight-character text.
            f.set(F::DataFat, data.toInt());
            f.set(F::CausaleFat, u"050");
            f.set(F::DepDocFat, u"000");
            f.set(F::ClienteFat, cifre(1 + caso(Punti), 6));
            if (!scrivi(17, f))
                return false;
            for (int r = 0; r < Righe && progressivo < righe_; ++r) {
                rec::Record m(M::type);
                m.set(M::CodDep, u"000");
                // Incremented here, before RigaMov reads it, so both fields carry the same count.
                // The seventh movement, second row of invoice 2, gets 000007 and 00007, with
                // RigaDocOrig 001.
                m.set(M::ProgrMov, cifre(++progressivo % 1000000, 6));
                m.set(M::CodArt, QStringLiteral("V") + cifre(caso(Articoli), 5));
                m.set(M::DataReg, data);
                m.set(M::DataDocMov, data);
                m.set(M::TipoDocMov, u"F");
                m.set(M::NumDoc, numero);
                m.set(M::RigaMov, cifre(progressivo % 100000, 5));
                // The reference carries 101, not the deposit 000 on which the movement itself
                // stands.
                m.set(M::DepDocOrig, u"101");
                m.set(M::DataDocOrig, data);
                m.set(M::NumDocOrig, numero);
                m.set(M::SerieDocOrig, u"F");
                m.set(M::DataDocOrig2, data);
                m.set(M::StornoMov, u"0");
                m.set(M::CodCausale, u"050");
                m.set(M::RigaDocOrig, cifre(r, 3));
                m.set(M::DescrMov, u"Vino");
                m.set(M::QtaMov, double(1 + caso(50)));
                m.set(M::ValoreMov, double(1 + caso(500)));
                m.set(M::CodIva, u"22");
                if (!scrivi(8, m))
                    return false;
            }
        }
        return true;
    }

private:
    int righe_;
};

}  // namespace cellarix::bench
