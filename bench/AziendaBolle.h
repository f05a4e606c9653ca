/*
 * Fills a temporary company inside one transaction and then copies two demo files next to it, so a
 * benchmark has both records and print layouts to work on. The constructor drives everything:
 * prepara() opens the listed archives and calls genera(), which writes the tables and parties
 * first and then each note followed by its rows. A false from any write ends genera() and makes
 * prepara() roll the transaction back. The copies start after the commit, and pronta ends true
 * when they succeed too. Note and rows are tied by the same deposit, series, date and number,
 * written on both sides.
 */
#pragma once
// The delivery notes' company: deposit 000, 400 customers, 200 wines, causal 050, and delivery notes
// of series B of 2025 of five rows each, righe rows in all, each row a movement found by its note's
// reference (key 2); the demo's print modules and section file beside the archives.
#include "VELMPDOC/Testi.h"
#include "platform/win/Windows.h"
#include "shared/config/Configurazione.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/DocumentRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/TableRecords.h"

#include "bench/Azienda.h"
#include "bench/AziendeElenchi.h"

#include <QDir>
#include <QFile>

namespace cellarix::bench {

class AziendaBolle : public AziendaGenerata {
public:
    // Clienti and Vini bound both the records written and the random draws, so a drawn customer or
    // wine is one that genera() has already written.
    static constexpr int Clienti = 400, Vini = 200, Righe = 5;

    // The list must hold each archive that genera() writes to, since prepara() opens these and no
    // others. righe_ is set before the body runs, because genera() and bolle() read it.
    AziendaBolle(qintptr h, int righe) : AziendaGenerata(h, {0, 1, 3, 8, 14, 15, 16, 55}), righe_(righe)
    {
        // Called here and not in the base constructor: genera() is pure virtual there, and the
        // call reaches this class's override once the base part is built.
        prepara();
        if (!pronta)
            return;
        const QString dbVuoti = PercorsoDbVuoti();
        const QString moduli = win::resolvePath(velmpdoc::CartellaModuli(dbVuoti));
        const QString demo = QStringLiteral(CELLARIX_SOURCE_DIR "/demo/data/");
        // The chain stops at the first failure, leaving pronta false although the records are
        // already committed. mkpath accepts a folder that exists, while QFile::copy refuses to
        // overwrite a file. The originals are read from the source tree, which must be present
        // when the benchmark runs.
        pronta = QDir().mkpath(moduli) &&
                 QFile::copy(demo + QStringLiteral("D_IMG/BO___000.IMG"), QDir(moduli).filePath(QStringLiteral("BO___000.IMG"))) &&
                 QFile::copy(demo + QStringLiteral("VE___TNC.TXT"), win::resolvePath(velmpdoc::FileSezioni(dbVuoti)));
    }

    // The notes' numbers: 1 to this.
    int bolle() const { return (righe_ + Righe - 1) / Righe; }

protected:
    bool genera() override
    {
        namespace A = rec::RecAngart;
        namespace B = rec::RecTBolle;
        namespace M = rec::RecMovmag;
        namespace AN = rec::RecAnagra;
        // scrivi() is protected, so the lambda lends it to ScriviAzienda, whose records then join
        // the same transaction.
        const auto s = [this](int16_t f, const rec::Record& r) { return scrivi(f, r); };
        if (!ScriviAzienda(s, "000"))
            return false;
        rec::Record causale(rec::RecCaum::type);
        causale.set(rec::RecCaum::CodTabella, u"CM ");
        causale.set(rec::RecCaum::CodCaum, u"050");
        causale.set(rec::RecCaum::DescrCausale, u"Vendita");
        if (!scrivi(15, causale))
            return false;
        rec::Record pagamento(rec::RecTPagame::type);
        pagamento.set(rec::RecTPagame::CodPagamento, u"R30");
        pagamento.set(rec::RecTPagame::DescrPagamento, u"Rimessa diretta 30 gg");
        if (!scrivi(55, pagamento))
            return false;
        for (int i = 0; i < Vini; ++i) {
            rec::Record a(A::type);
            a.set(A::CodArt, QStringLiteral("VINO") + cifre(i, 3));
            a.set(A::DescrArt, QStringLiteral("Rosso di collina n. ") + QString::number(i));
            a.set(A::UnMisPrinc, u"BT");
            a.set(A::Capacita, 0.75f);
            a.set(A::GruppoMerc, u"VI");
            a.set(A::SottogruppoMerc, u"ROS");
            if (!scrivi(1, a))
                return false;
        }
        const char* localita[] = {"Alba", "Bra", "Asti", "Canelli", "Nizza Monferrato"};
        for (int c = 1; c <= Clienti; ++c) {
            rec::Record r(AN::type);
            r.set(AN::CodClienteAna, cifre(c, 6));
            r.set(AN::RagioneSociale, QStringLiteral("Enoteca Cliente ") + QString::number(c));
            r.set(AN::IndirizzoAna, QStringLiteral("Via Roma ") + QString::number(c));
            // c % 5 keeps the index within the five towns: customer 1 gets Bra, customer 5 gets
            // Alba.
            r.set(AN::LocalitaAna, QString::fromLatin1(localita[c % 5]));
            r.set(AN::ProvinciaAna, u"CN");
            r.set(AN::CapAna, u"12051");
            // One zero and ten digits make the eleven characters of an Italian VAT number;
            // customer 7 gets 00000000007.
            r.set(AN::PartitaIva, QStringLiteral("0") + cifre(c, 10));
            rec::Record k(rec::RecClifor::type);
            k.set(rec::RecClifor::TipoClFo, u"C");
            k.set(rec::RecClifor::CodClienteAna, cifre(c, 6));
            if (!scrivi(0, r) || !scrivi(3, k))
                return false;
        }
        // The fixed seed makes the draws repeat from run to run; adding, removing or moving a draw
        // changes the records that follow.
        Caso caso(6161);
        long progressivo = 0;
        // bolle() rounds up, so 12 rows give (12 + 4) / 5 = 3 notes, the last with two rows. Zero
        // rows give no notes.
        for (int n = 1; n <= bolle(); ++n) {
            // The months rise with the note number: of 100 notes, number 1 falls in month 01 and
            // number 100 in 1 + 99 * 12 / 100 = 12. Days stop at 28 so that the date exists in any
            // month.
            const QString data = QStringLiteral("2025") + cifre(1 + (n - 1) * 12 / bolle(), 2) + cifre(1 + caso(28), 2);
            // Padded with blanks, not zeros: note 12 is "    12". NumDocOrig below takes this same
            // string, because a zero-padded one would not match the note's number; NumDoc has the
            // zero-padded form.
            const QString numero = QString::number(n).rightJustified(6, u' ');
            const int cliente = 1 + int(caso(Clienti));
            rec::Record b(B::type);
            b.set(B::DepBol, u"000");
            b.set(B::SerieBol, u"B");
            b.set(B::NumBol, numero);
            b.set(B::TipoDocBol, u"B");
            b.set(B::ClienteBol, cifre(cliente, 6));
            b.set(B::DepDocBol, u"000");
            b.set(B::CausaleBol, u"050");
            b.set(B::DataBol, data.toInt());
            // A customer's note in Italian, paid by remittance, leaving on its day at eight.
            b.image().replace(15, 1, "C");
            b.image().replace(48, 1, "I");
            // The same code as the payment record written to archive 55 above.
            b.image().replace(60, 3, "R30");
            const int32_t partenza = data.toInt();
            // The date goes in as the four raw bytes of an integer, 20250307 for 7 March 2025. The
            // length is passed explicitly because those bytes are not a terminated string, and
            // replacing four with four keeps the later offsets in place.
            b.image().replace(192, 4, reinterpret_cast<const char*>(&partenza), 4);
            b.image().replace(196, 4, "0800");
            if (!scrivi(16, b))
                return false;
            // progressivo runs on across the notes and ends the last one early when righe_ is
            // reached.
            for (int r = 0; r < Righe && progressivo < righe_; ++r, ++progressivo) {
                // A multiple of six from 6 to 120, so that ColliMov below divides exactly: a draw
                // of 3 gives 24 bottles, 4 packages and a value of 108.
                const double quantita = double(6 * (1 + caso(20)));
                rec::Record m(M::type);
                m.set(M::CodDep, u"000");
                m.set(M::ProgrMov, cifre(progressivo % 1000000, 6));
                m.set(M::CodArt, QStringLiteral("VINO") + cifre(caso(Vini), 3));
                m.set(M::DataReg, data);
                m.set(M::DataDocMov, data);
                m.set(M::TipoDocMov, u"B");
                m.set(M::NumDoc, cifre(n % 1000000, 6));
                m.set(M::RigaMov, cifre(r + 1, 5));
                m.set(M::DepDocOrig, u"000");
                m.set(M::DataDocOrig, data);
                m.set(M::TipoDocOrig, u"B");
                m.set(M::NumDocOrig, numero);
                m.set(M::SerieDocOrig, u"B");
                m.set(M::DataDocOrig2, data);
                m.set(M::StornoMov, u"0");
                m.set(M::CodCausale, u"050");
                // Counts from 000 within the note, whereas RigaMov counts from 00001.
                m.set(M::RigaDocOrig, cifre(r, 3));
                m.set(M::IndClFo, u"1");
                m.set(M::CodClFo, int32_t(cliente));
                m.set(M::DescrMov, QStringLiteral("Rosso di collina"));
                m.set(M::UnMisMov, u"BT");
                m.set(M::QtaMov, quantita);
                m.set(M::Prezzo, 4.5);
                m.set(M::ValoreMov, quantita * 4.5);
                m.set(M::CodIva, u"022");
                m.set(M::ColliMov, int16_t(quantita / 6));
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
