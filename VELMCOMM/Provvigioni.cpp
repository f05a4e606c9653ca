/*
 * Finds the customers moved by one saved journal entry, collects their commission instalments as
 * text rows and writes back the rows the user has changed. TrattaProvvigioni drives it: the scan
 * of the entry fills the customer list and the two accrual selectors, then a customer's
 * instalments go into RigheGriglia for display and into RigheProvv for writing, under the same
 * index. The grid form edits those two arrays in place, and AggiornaProvvigioni compares the old
 * and new text held in a RigheProvv row to decide what to rewrite. The shared state is one Stato,
 * and ApriFiles has to succeed before the reads.
 */
#include "VELMCOMM/Provvigioni.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/forms/ErroreSub.h"
#include "shared/helpers/Date.h"
#include "shared/host/Librerie.h"
#include "shared/host/Riscrittura.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

namespace cellarix::velmcomm {

namespace {

using rec::Record;

// RigheGriglia rows are split on this tab again, to fill the grid and to change the accrued
// column.
const QString kTab = QStringLiteral("\t");

// Text that is no whole number, blank included, raises error 13 instead of counting as 0. In
// CaricaProvvigioni this stops the loading and leaves the rows collected so far.
int32_t numeroTesto(const QString& testo)
{
    bool ok = false;
    const int valore = testo.trimmed().toInt(&ok);
    if (!ok)
        throw errore::di(13);
    return valore;
}

// Each result is two characters wide because RigheProvv keeps this text at fixed offsets; a
// shorter one would shift the key and the dates behind it.
QString siNo(const QString& flag)
{
    if (flag == QLatin1String("0"))
        return QStringLiteral("No");
    if (flag == QLatin1String("1"))
        return QStringLiteral("Si");
    return QStringLiteral("  ");
}

// Spaces are dropped before the conversion, so " 3" gives index 3, "RD".
QString tipoPagamento(const QString& testo)
{
    static const char* const sigle[] = {"Tr", "RB", "AB", "RD", "Co", "Ce", "Bo", "Cr", "AC", "RI"};
    bool ok = false;
    const int tipo = QString(testo).remove(QLatin1Char(' ')).toInt(&ok);
    // Not a number, or none of the ten: two blanks, as for an unknown type.
    return ok && tipo >= 0 && tipo <= 9 ? QLatin1String(sigle[tipo]) : QStringLiteral("  ");
}

// The key of an instalment: " G", the document's key parts and the instalment number (image
// offsets 2-28 as the row keeps them).
void chiaveRata(Record& g, const QString& parti)
{
    g.set(rec::RecProvvG::InizioRec, u" ");
    g.set(rec::RecProvvG::TipoRecProvv, u"G");
    // Cp1252 takes one byte per character, so 27 characters replace exactly 27 bytes and the
    // fields behind the key stay in place.
    g.image().replace(2, 27, cp1252::encode(vb::padCut(parti, 27)));
}

// PROVVI alone is opened with mode 2, and it is the one file of the six that AggiornaProvvigioni
// rewrites.
struct FileComm {
    int16_t numero;
    int16_t modo;
    const char* nome;
};

// In the order they are opened; file 11's failure says CAUCON, as it always did.
constexpr FileComm kFile[] = {{host::file::CLIFOR, 0, "CLIFOR"},    {host::file::ANAGRA, 0, "ANAGRA"},
                              {host::file::TABAZI, 0, "TABAZI"},    {host::file::PROVVIGIONI, 2, "PROVVI"},
                              {host::file::CAUCON, 0, "CAUCON"},    {host::file::PRIMANOTA, 0, "CAUCON"}};

}  // namespace

bool ApriFiles(Stato& s)
{
    // The libraries start before the first file is opened; ChiudiFiles keeps the reverse order and
    // ends them after the last close.
    InizializzaLibrerie(s.handle);
    for (const FileComm& f : kFile) {
        if (host::AperturaFile(s.handle, f.numero, f.modo) < 0) {
            ui::messageBox(MessaggioAperturaFallita(QStringLiteral("Impossibile aprire il file %1 di Vastro. Impossibile continuare.")
                                                        .arg(QLatin1String(f.nome))),
                           QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::None);
            // The files opened so far are closed and the libraries ended before the program ends.
            ChiudiFiles(s);
            return false;
        }
    }
    return true;
}

void ChiudiFiles(Stato& s)
{
    for (int16_t f : {host::file::ANAGRA, host::file::CLIFOR, host::file::PROVVIGIONI, host::file::TABAZI,
                      host::file::CAUCON, host::file::PRIMANOTA})
        host::ChiusuraFile(s.handle, f);
    TerminaLibrerie(s.handle);
}

// "20240315" gives "15/03/2024". An eight-character date gives ten characters, a width on which
// offset 19 of the RigheGriglia rows depends.
QString FormattaData(const QString& data)
{
    return data.mid(6, 2) + QLatin1Char('/') + data.mid(4, 2) + QLatin1Char('/') + data.left(4);
}

// Walks the row numbers from 1 and tries sign "A", then "D", so one number can bring two rows. The
// first number with neither sign ends the scan, as do a causal that cannot be read and an eleventh
// customer; the customers found before that stay in the list.
void LeggiClientiRegistrazione(Stato& s, const QString& CampiChiaveRecord)
{
    Record riga(rec::RecRigaPrimaNota::type);
    riga.set(rec::RecRigaPrimaNota::InizioRec, u" ");
    riga.set(rec::RecRigaPrimaNota::DataRegPN, CampiChiaveRecord.mid(0, 8));
    // Character 8 is skipped: "20240115-00042" gives date "20240115" and number "00042".
    riga.set(rec::RecRigaPrimaNota::NumRegPN, CampiChiaveRecord.mid(9, 5));
    // The read fills the image that also held the key, so the row's fields are taken from riga
    // afterwards. Row 7 is searched as "007".
    const auto leggi = [&s, &riga](int n, const QString& segno) {
        riga.set(rec::RecRigaPrimaNota::RigaPN, QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
        riga.set(rec::RecRigaPrimaNota::SegnoPN, segno);
        return host::LetturaEqRec32(s.handle, host::file::PRIMANOTA, 1, riga.image(), 0) >= 0;
    };
    // A customer row: its causal decides; false ends the scan.
    const auto cliente = [&s, &riga]() {
        Record causale(rec::RecCausaleCont::type);
        causale.set(rec::RecCausaleCont::InizioRec, u" ");
        causale.set(rec::RecCausaleCont::TipoRecCaus, u"C");
        causale.set(rec::RecCausaleCont::CodCausaleCont, riga.get(rec::RecRigaPrimaNota::CausaleContPN));
        if (host::LetturaEqRec32(s.handle, host::file::CAUCON, 1, causale.image(), 0) <= 0) {
            ui::messageBox(QStringLiteral("Errore nella lettura della registrazione"), QStringLiteral("ERRORE"),
                           ui::Buttons::OK, ui::Icon::Critical);
            return false;
        }
        // "S" selects accrued instalments and "P" those not yet accrued, in either letter case.
        // The selectors belong to the whole entry: a single "S" row makes accrued instalments
        // eligible for all its customers.
        const QString flag = causale.get(rec::RecCausaleCont::FlagProvv).toUpper();
        if (flag != QLatin1String("P") && flag != QLatin1String("S"))
            return true;
        if (flag == QLatin1String("S"))
            s.SelezionaMaturate = 1;
        else
            s.SelezionaNonMaturate = 1;
        if (s.NumClienti >= kMaxClienti) {
            ui::messageBox(QStringLiteral("La gestione delle provvigioni verrà limitata ai primi 10 clienti movimentati"),
                           QStringLiteral("AVVERTERNZA"), ui::Buttons::OK, ui::Icon::Critical);
            return false;
        }
        // Incrementing first leaves element 0 free for the customer in work. A customer on two
        // qualifying rows takes two places.
        s.ClientiRegistrazione[++s.NumClienti] = riga.get(rec::RecRigaPrimaNota::ContoPN);
        return true;
    };
    for (int n = 1;; ++n) {
        bool letta = leggi(n, QStringLiteral("A"));
        if (!letta) {
            letta = leggi(n, QStringLiteral("D"));
            if (!letta)
                return;
        }
        while (letta) {
            if (riga.get(rec::RecRigaPrimaNota::TipoContoPN) == QLatin1String("C") && !cliente())
                return;
            // After an "A" row the same number is tried with "D"; after a "D" row the test is
            // false and the next number follows.
            letta = riga.get(rec::RecRigaPrimaNota::SegnoPN) == QLatin1String("A") && leggi(n, QStringLiteral("D"));
        }
    }
}

void LeggiDatiCliente(Stato& s, const QString& codice, QString& nome)
{
    // Nothing of the previous customer stays: a missing one shows its code with no name or agent.
    nome.clear();
    s.AgenteProvv.clear();
    Record cf(rec::RecClifor::type);
    cf.set(rec::RecClifor::TipoClFo, u"C");
    cf.set(rec::RecClifor::CodClienteAna, codice);
    if (host::LetturaEqRec32(s.handle, host::file::CLIFOR, 1, cf.image(), 0) <= 0) {
        ui::messageBox(QStringLiteral("Codice non esistente"), QStringLiteral("Clienti"), ui::Buttons::OK,
                       ui::Icon::Exclamation);
        return;
    }
    // This agent is provisional: CaricaProvvigioni replaces it with the one on the first
    // qualifying instalment. A customer missing from ANAGRA keeps the agent but has no name, and
    // no message is shown.
    s.AgenteProvv = cf.get(rec::RecClifor::AgenteCli);
    Record anagrafica(rec::RecAnagra::type);
    anagrafica.set(rec::RecAnagra::CodClienteAna, codice);
    if (host::LetturaEqRec32(s.handle, host::file::ANAGRA, 1, anagrafica.image(), 0) > 0)
        nome = anagrafica.get(rec::RecAnagra::RagioneSociale);
}

void LeggiNomeAgente(Stato& s, const QString& codice, QString& nome)
{
    Record anagrafica(rec::RecAnagra::type);
    anagrafica.set(rec::RecAnagra::CodClienteAna, codice);
    nome.clear();
    if (host::LetturaEqRec32(s.handle, host::file::ANAGRA, 1, anagrafica.image(), 0) > 0)
        nome = anagrafica.get(rec::RecAnagra::RagioneSociale);
}

// Scans the "T" records of PROVVI and, for those of the customer in element 0, looks up the "G"
// instalments by key. The caller passes NumRighe as n, so the count is right for the rows already
// stored even when an exception ends the loading.
void CaricaProvvigioni(Stato& s, int16_t& n)
{
    n = 0;
    // Emptying the arrays keeps the previous customer's rows from being shown or rewritten.
    s.RigheGriglia.fill(QString());
    s.RigheProvv.fill(QString());
    s.IndiceRighe.fill(0);
    const QString cliente = s.ClientiRegistrazione[0];
    Record t(rec::RecProvvT::type);
    Record g(rec::RecProvvG::type);
    host::LetturaFirstRec32(s.handle, host::file::PROVVIGIONI, 1, t.image(), QStringLiteral("T"), 1, 0);
    while (host::SpGetErcode() == host::ErcodeFatto) {
        if (t.get(rec::RecProvvT::ClienteProvv) == cliente) {
            const QString documento = cp1252::decode(QByteArrayView(t.image()).sliced(2, 25));
            // The 25 characters shared with the document plus "01", "02" and so on make the
            // 27-character key. The first missing number ends the search: with 01, 02 and 04 on
            // file, 04 is not reached. One that does not qualify is only passed over.
            for (int k = 1;; ++k) {
                chiaveRata(g, documento + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')));
                if (host::LetturaEqRec32(s.handle, host::file::PROVVIGIONI, 1, g.image(), 0) <= 0)
                    break;
                const int32_t maturata = numeroTesto(g.get(rec::RecProvvG::FlagMaturazione));
                if (!((s.SelezionaNonMaturate == 1 && maturata == 0) || (s.SelezionaMaturate == 1 && maturata == 1)))
                    continue;
                ++n;
                const QString agente = g.get(rec::RecProvvG::AgenteProvv);
                if (n == 1)
                    s.AgenteProvv = agente;
                // At the 101st qualifying instalment n stays at 101 with 100 rows stored, which is
                // why the loops over the rows cap NumRighe at kMaxRighe.
                if (n > kMaxRighe)
                    return;
                // With agents 12, 12 and 15 the third row turns the value into "*", which then
                // holds for the rest of the customer.
                if (s.AgenteProvv != QLatin1String("*") && s.AgenteProvv != agente)
                    s.AgenteProvv = QStringLiteral("*");
                const QString scadenza = g.get(rec::RecProvvG::DataMaturazione);
                const QString mt = siNo(g.get(rec::RecProvvG::FlagMaturazione));
                // Readers take the due date at offset 19: 7 characters of number and series, a
                // tab, 10 of document date and a tab. A change of width or order here must be
                // carried to each mid(19, 10) and replace(19, 10).
                s.RigheGriglia[n] = g.get(rec::RecProvvG::NumDocProvv) + g.get(rec::RecProvvG::SerieDocProvv) + kTab +
                                    FormattaData(g.get(rec::RecProvvG::DataDocProvv)) + kTab + FormattaData(scadenza) +
                                    kTab + vb::Format(g.get(rec::RecProvvG::ImponibileProvv), u"###,###0.00") + kTab +
                                    vb::Format(g.get(rec::RecProvvG::Provvigione), u"###,###0.00") + kTab +
                                    tipoPagamento(g.get(rec::RecProvvG::TipoPagProvv)) + kTab +
                                    siNo(g.get(rec::RecProvvG::FlagSTProvv)) + kTab + mt + kTab;
                // Fixed layout of 47 characters: 0-1 the current accrued text, 2-3 the same as
                // read, 4-30 the record key, 31-38 the due date as read, 39-46 the current one.
                // Inside the key, 4-9 is the agent, 10-17 the document date, 19 the series, 20-25
                // the number and 29-30 the instalment.
                s.RigheProvv[n] = mt + mt + cp1252::decode(QByteArrayView(g.image()).sliced(2, 27)) + scadenza + scadenza;
            }
        }
        host::LetturaNextRec32(s.handle, host::file::PROVVIGIONI, t.image(), 1, QStringLiteral("T"), 1, 0);
    }
}

// Both bounds are included. The grid's line k then stands for stored row IndiceRighe[k], so rows
// keep their index whatever the filter hides.
void FiltraRighe(Stato& s)
{
    s.RigheMostrate = 0;
    for (int i = 1; i <= std::min<int>(s.NumRighe, kMaxRighe); ++i) {
        const double scadenza = vb::Val(RovesciaData(s.RigheGriglia[i].mid(19, 10)));
        if (scadenza >= s.DataIniziale && scadenza <= s.DataFinale)
            s.IndiceRighe[++s.RigheMostrate] = int16_t(i);
    }
}

// "SiNo" at the start means changed from No to Si. A flag clicked twice is back to "NoNo" and
// counts as unchanged.
bool RigaCambiata(const QString& r)
{
    return r.mid(0, 2) != r.mid(2, 2) || r.mid(39, 8) != r.mid(31, 8);
}

int AggiornaProvvigioni(Stato& s)
{
    QStringList mancate;
    int riscritte = 0;
    for (int i = 1; i <= std::min<int>(s.NumRighe, kMaxRighe); ++i) {
        const QString r = s.RigheProvv[i];
        if (r.isEmpty() || !RigaCambiata(r))
            continue;
        Record g(rec::RecProvvG::type);
        chiaveRata(g, r.mid(4, 27));
        // Only the accrued flag and the due date are set in the image handed to the callback; its
        // other fields go back as they came. Accrued text other than "Si" or "No" leaves the flag
        // alone.
        const EsitoRiscrittura esito = RileggiERiscrivi(s.handle, host::file::PROVVIGIONI, g.image(), [&r](QByteArray& immagine) {
            Record letto(rec::RecProvvG::type, immagine);
            if (r.startsWith(QLatin1String("Si")))
                letto.set(rec::RecProvvG::FlagMaturazione, u"1");
            else if (r.startsWith(QLatin1String("No")))
                letto.set(rec::RecProvvG::FlagMaturazione, u"0");
            letto.set(rec::RecProvvG::DataMaturazione, r.mid(39, 8));
            immagine = letto.image();
        });
        if (esito.fatto) {
            ++riscritte;
            continue;
        }
        // Document number and series, its date, the instalment, the agent.
        mancate << QStringLiteral("Documento %1 del %2, rata %3, agente %4: %5")
                       .arg(r.mid(20, 6).trimmed() + r.mid(19, 1).trimmed(), FormattaData(r.mid(10, 8)), r.mid(29, 2),
                            r.mid(4, 6).trimmed(), esito.motivo);
    }
    if (!mancate.isEmpty())
        ui::messageBox(QStringLiteral("Le seguenti provvigioni non sono state aggiornate:\n") + mancate.join(u'\n'),
                       QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Critical);
    return riscritte;
}

// Runs the steps in order for each customer, each inside its own passo, so that an error in one
// does not cancel the others. The date bounds are not reset here and carry over from one entry to
// the next.
void TrattaProvvigioni(Stato& s, const QString& CampiChiaveRecord, const std::function<void()>& mostraGriglia)
{
    // A failing statement is reported and the processing goes on with the next one.
    const auto passo = [](auto&& corpo) {
        try {
            corpo();
        } catch (const std::exception& e) {
            ui::beep();
            ui::messageBox(QStringLiteral("Si è verificato l'errore ") + vb::Str(descriviErrore(e).first) +
                               QStringLiteral(" nella sub TrattaProvvigioni"),
                           kTitoloPrincipale, ui::Buttons::OK, ui::Icon::Information);
        }
    };
    s.SelezionaMaturate = 0;
    s.SelezionaNonMaturate = 0;
    s.ClientiRegistrazione.fill(QString());
    s.NumClienti = 0;
    passo([&] { LeggiClientiRegistrazione(s, CampiChiaveRecord); });
    const int16_t clienti = s.NumClienti;
    for (int16_t i = 1; i <= clienti; ++i) {
        // The reading functions and the grid form take the customer from element 0, so it is set
        // before any of them runs.
        s.ClientiRegistrazione[0] = s.ClientiRegistrazione[i];
        s.NomeAgente.clear();
        passo([&] { LeggiDatiCliente(s, s.ClientiRegistrazione[0], s.NomeCliente); });
        s.ClienteCorrente = i;
        passo([&] { CaricaProvvigioni(s, s.NumRighe); });
        if (s.NumRighe > 0) {
            passo([&] {
                // "*" has the numeric value 0, so it falls to the second branch and shows the
                // several-agents text. With no agent the name stays empty.
                if (vb::Val(s.AgenteProvv) > 0)
                    LeggiNomeAgente(s, s.AgenteProvv, s.NomeAgente);
                else if (s.AgenteProvv == QLatin1String("*"))
                    s.NomeAgente = kPiuAgenti;
            });
            passo(mostraGriglia);
        }
        // The form's Annulla button puts kFine in element 0, and the customers still to come are
        // skipped.
        if (s.ClientiRegistrazione[0] == kFine)
            break;
    }
}

}  // namespace cellarix::velmcomm
