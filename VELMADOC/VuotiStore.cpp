/*
 * Turns the empties a document carries into lines for one customer and later moves that customer's
 * stored position by them. VettoreVuoti gathers quantities by code; CaricaRigheVuoti joins them
 * with the price table and the stored position, and ApplicaPrezziContratto can then replace the
 * deposit prices. The edited lines come back in a CalcoloVuoti, which aggiorna_db_vuoti writes in
 * one transaction. The lines keep the balances as they were read, so the save applies a difference
 * instead of overwriting newer figures. The code width measured while loading must travel with the
 * lines, because the save uses it to cut the code out again.
 */
#include "VELMADOC/VuotiStore.h"

#include "VELMADOC/VuotiRighe.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"
#include "vuoti/DbVuoti.h"
#include "vuoti/Servizi.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace cellarix::velmadoc {

namespace {

QString testo(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

int32_t intero(const QVariant& v)
{
    // Null counts as 0 and halves round away from zero, so 2.5 gives 3.
    return v.isNull() ? 0 : int32_t(std::lround(v.toDouble()));
}

std::unique_ptr<db::Recordset> tabella(db::Database& db, const char* nome, const char* indice)
{
    auto rs = db.openTable(QString::fromLatin1(nome));
    rs->setIndex(QString::fromLatin1(indice));
    return rs;
}

// A note left empty is stored as an empty text, never as Null.
QString nota(const QString& t)
{
    return t.isNull() ? QStringLiteral("") : t;
}

QString sn(bool b)
{
    return b ? QStringLiteral("S") : QStringLiteral("N");
}

}  // namespace

bool VettoreVuoti::aggiungi(const QString& codice, double quantita)
{
    const QString c = codice.trimmed();
    // Entry 0 is never used, so the 51 slots hold at most 50 codes. Quantities of one code merge:
    // "A" with 3 and then " A " with 2 leave a single entry of 5.
    for (int i = 1; i <= NumVuoti && i < int(voci.size()); ++i) {
        if (voci[i].first == c) {
            voci[i].second += quantita;
            return true;
        }
    }
    // Tested after the search, so a full table still takes more of a code it already holds.
    if (NumVuoti + 1 >= int(voci.size()))
        return false;
    ++NumVuoti;
    voci[NumVuoti] = {c, quantita};
    return true;
}

QString RigaVuoti::codice() const
{
    const qsizetype trattino = CodiceDescrizione.indexOf(u'-');
    return (trattino < 0 ? CodiceDescrizione : CodiceDescrizione.left(trattino)).trimmed();
}

void ApplicaSaldo(RigaVuoti& r, int16_t StatoDocumento)
{
    // Summed in 64 bits so that a result too large for the field is caught before it is narrowed.
    // With 20 in charge, 5 taken, 0 returned and 4 other returns the balance is 21, or 25 when
    // StatoDocumento is 2.
    int64_t saldo = int64_t(r.VuotiInCarico) + r.Presi - r.Resi;
    if (StatoDocumento != 2)
        saldo -= r.VuotiResi;
    if (saldo < INT32_MIN || saldo > INT32_MAX)
        throw std::overflow_error("Overflow");
    r.NuovoSaldo = int32_t(saldo);
}

QString CodiceClienteSeiCifre(const QString& campo)
{
    // Text too large for a number, zero, negative values and codes above 999999 all give an empty
    // string, which aggiorna_db_vuoti takes as nothing to store. A fraction is dropped, not
    // rounded.
    double v = 0;
    try {
        v = vb::Val(campo);
    } catch (const std::overflow_error&) {
        return QString();
    }
    const auto n = static_cast<long long>(v);
    if (n <= 0 || n > 999999)
        return QString();
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

QString LeggiRagioneSociale(qintptr h, const QString& codice, QString* estremiCCIAA)
{
    using namespace rec::RecAnagra;
    // The image carries the key into the read and the found record out of it, so the key fields
    // must be set first.
    rec::Record r(type);
    r.set(InizioRec, u" ");
    r.set(CodClienteAna, codice);
    if (host::LetturaEqRec32(h, host::file::ANAGRA, 1, r.image(), 0) <= 0)
        return QStringLiteral("@");
    if (estremiCCIAA)
        *estremiCCIAA = vb::padCut(r.get(CampoLiberoAna2), 20);
    const QString nome = r.get(RagioneSociale);
    // Only leading blanks go; a name made entirely of blanks comes out empty, which differs from
    // the "@" of a missing customer.
    return nome.mid(int(std::find_if(nome.cbegin(), nome.cend(), [](QChar c) { return c != u' '; }) - nome.cbegin()));
}

int ContaTabVuoti(db::Database& db)
{
    return db.openTable(QStringLiteral("tabvuoti"))->recordCount();
}

bool EUnVuoto(db::Database& db, const QString& codice)
{
    // A blank code is refused at once, otherwise it would match a table row whose own code is
    // blank. The table is walked because stored codes are compared after trimming.
    const QString c = codice.trimmed();
    if (c.isEmpty())
        return false;
    auto rs = tabella(db, "tabvuoti", "ind_vuoti");
    for (; !rs->eof(); rs->moveNext())
        if (testo(rs->value(QStringLiteral("codart"))).trimmed() == c)
            return true;
    return false;
}

DatiClienteVuoti LeggiClienteVuoti(db::Database& db, const QString& codcli, const QString& oggi)
{
    DatiClienteVuoti d;
    // Today's date stands only when the customer has no row. A row whose date is Null gives an
    // empty date instead.
    d.DataUltimoReso = oggi;
    auto cli = tabella(db, "posvuoticli", "ind_posvuo_clienti");
    cli->seek({codcli});
    if (cli->noMatch())
        return d;
    d.presente = true;
    const QVariant data = cli->value(QStringLiteral("data ultimo reso"));
    d.DataUltimoReso = data.isNull() ? QString() : data.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    d.RifBolleReso1 = testo(cli->value(QStringLiteral("rifbollereso1")));
    d.RifBolleReso2 = testo(cli->value(QStringLiteral("rifbollereso2")));
    d.Contratto = testo(cli->value(QStringLiteral("Codice Contratto")));
    // Only "S" switches a flag on. A Null in an existing row therefore gives false, even for
    // AddebitoCauzioni, which starts as true when there is no row.
    d.AddebitoCauzioni = testo(cli->value(QStringLiteral("addebito cauzioni"))) == QLatin1String("S");
    d.StampaPremi = testo(cli->value(QStringLiteral("Stampa Premi"))) == QLatin1String("S");
    d.GestionePremi = testo(cli->value(QStringLiteral("Gestione Premi"))) == QLatin1String("S");
    const QVariant premi = cli->value(QStringLiteral("Importo Premi"));
    d.ImportoPremi = premi.isNull() ? 0 : servizivuoti::Arrotonda(premi.toDouble());
    return d;
}

QList<RigaVuoti> CaricaRigheVuoti(db::Database& db, const QString& codcli, const VettoreVuoti& vettore,
                                  int16_t TipoDocumento, int16_t StatoDocumento, int* lunghezzaCodice)
{
    struct Vuoto {
        QString codice, descrizione;
        double cauzione, vendita;
    };
    // The empties are collected first because no line can be padded until the widest code is
    // known. With codes "A1" and "BOX10" the width is 5 and the first line starts "A1   -".
    QList<Vuoto> vuoti;
    int larghezza = 0;
    for (auto rs = tabella(db, "tabvuoti", "ind_vuoti"); !rs->eof(); rs->moveNext()) {
        Vuoto v{testo(rs->value(QStringLiteral("codart"))).trimmed(), testo(rs->value(QStringLiteral("descrizione"))),
                rs->value(QStringLiteral("prezzo a cauzione")).toDouble(),
                rs->value(QStringLiteral("prezzo di vendita")).toDouble()};
        // The deposit price goes into the document's rows: one their price field cannot hold is refused here.
        if (!PrezzoEntraNellaRiga(v.cauzione))
            throw db::DbError(db::err::ConversionError,
                              QStringLiteral("il prezzo a cauzione del vuoto %1 nella tabella 'tabvuoti' (%2) è un "
                                             "numero che le righe del documento non possono contenere")
                                  .arg(v.codice, vb::Str(v.cauzione).trimmed()));
        larghezza = std::max(larghezza, int(v.codice.size()));
        vuoti.append(v);
    }
    auto pos = tabella(db, "posvuotivuo", "ind_posvuo_vuoti");
    QList<RigaVuoti> righe;
    for (const Vuoto& v : vuoti) {
        RigaVuoti r;
        r.CodiceDescrizione = v.codice.leftJustified(larghezza, u' ') + u'-' + v.descrizione;
        r.PrezzoCauzione = v.cauzione;
        r.PrezzoVendita = v.vendita;
        double q = 0;
        // The first match is enough, since aggiungi keeps one entry per code. An empty the
        // document does not carry stays at quantity 0 and still gets a line.
        for (int i = 1; i <= vettore.NumVuoti && i < int(vettore.voci.size()); ++i) {
            if (vettore.voci[i].first == v.codice) {
                q = std::nearbyint(vettore.voci[i].second);
                break;
            }
        }
        const auto n = int32_t(q);
        // The sign picks the side, so neither figure is negative and at most one is above zero. A
        // quantity of -3 means 3 returned on an ordinary document and 3 taken when TipoDocumento
        // is 2.
        if (TipoDocumento != 2) {
            r.Presi = n >= 1 ? n : 0;
            r.Resi = n >= 1 ? 0 : -n;
        } else {
            r.Resi = n >= 0 ? n : 0;
            r.Presi = n >= 0 ? 0 : -n;
        }
        // Without a stored position both stored figures stay 0, and the new balance is the
        // document's movement alone.
        pos->seek({codcli, v.codice});
        if (!pos->noMatch()) {
            r.VuotiInCarico = intero(pos->value(QStringLiteral("vuoti in carico")));
            r.VuotiResi = intero(pos->value(QStringLiteral("vuoti resi")));
        }
        ApplicaSaldo(r, StatoDocumento);
        righe.append(r);
    }
    if (lunghezzaCodice)
        *lunghezzaCodice = larghezza;
    return righe;
}

void ApplicaPrezziContratto(qintptr h, const QString& contratto, QList<RigaVuoti>& righe)
{
    if (contratto.trimmed().isEmpty())
        return;
    using namespace rec::RecFile63;
    // Every loading reads the contract from its first line: a restore shows its prices again.
    for (int m = 1; m <= 999; ++m) {
        // A fresh record for each line keeps the previous line's data out of the key image. The
        // line number is padded to three digits, 7 becoming "007", which is why the loop ends at
        // 999.
        rec::Record r(type);
        r.set(InizioRec, u" ");
        r.set(CodContratto, contratto);
        r.set(RigaContratto, QStringLiteral("%1").arg(m, 3, 10, QLatin1Char('0')));
        host::LetturaEqRec32(h, host::file::CONTRATTI, 1, r.image(), 0);
        // The outcome is taken from the host's error code, so no other host call may come between
        // the read and this test. Any code but ErcodeFatto ends the contract.
        if (host::SpGetErcode() != host::ErcodeFatto)
            break;
        const QString articolo = r.get(CodArt).trimmed();
        // One contract line prices one row at most, but a later contract line naming the same
        // empty replaces the earlier price. Articles that match no row are passed over.
        for (RigaVuoti& riga : righe) {
            if (riga.codice() == articolo) {
                const double prezzo = r.get(ValoreRigaContratto);
                if (!PrezzoEntraNellaRiga(prezzo))
                    throw FiguraNonValida(
                        QStringLiteral("Il prezzo del vuoto %1 alla riga %2 del contratto %3 (archivio dei contratti, "
                                       "file %4) è %5, un numero che le righe del documento non possono contenere.")
                            .arg(articolo, r.get(RigaContratto), contratto.trimmed())
                            .arg(host::file::CONTRATTI)
                            .arg(vb::Str(prezzo).trimmed()));
                riga.PrezzoCauzione = prezzo;
                break;
            }
        }
    }
}

std::unique_ptr<db::Database> ApriFilesVuoti(const QString& percorso, db::RepairReport* riparazione)
{
    return servizivuoti::ApriDbVuotiRiparando(percorso, {}, riparazione);
}

void aggiorna_db_vuoti(db::Database& db, const CalcoloVuoti& c, int16_t StatoDocumento, double& ImportoPremi,
                       QList<PosizioneCambiata>* cambiate)
{
    const QString codcli = CodiceClienteSeiCifre(c.CodiceCliente);
    if (codcli.isEmpty() || c.RigheVuoti.isEmpty())
        return;
    const QDate data = QDate::fromString(c.DataUltimoReso.trimmed(), QStringLiteral("dd/MM/yyyy"));
    // A date that is empty or does not parse is stored as Null.
    const QVariant dataReso = data.isValid() ? QVariant(data) : QVariant();
    // The sum is built in a local copy and handed to the caller after the commit, so a failed save
    // leaves ImportoPremi as it was.
    double importo = ImportoPremi;
    if (cambiate)
        cambiate->clear();
    // The transaction opens before the positions are read, so that the figures read and the
    // figures written belong to the same unit of work.
    db.beginTrans();
    try {
        auto cli = tabella(db, "posvuoticli", "ind_posvuo_clienti");
        cli->seek({codcli});
        if (cli->noMatch()) {
            db.execute(QStringLiteral("INSERT INTO posvuoticli ([codcli],[rifbollereso1],[rifbollereso2],"
                                      "[data ultimo reso],[addebito cauzioni],[Importo Premi]) VALUES (?,?,?,?,?,?)"),
                       {codcli, nota(c.RifBolleReso1), nota(c.RifBolleReso2), dataReso, sn(c.AddebitoCauzioni), importo});
        } else {
            const QVariant memorizzato = cli->value(QStringLiteral("Importo Premi"));
            // The document's premium is added to the stored one: 10.50 stored and 2.25 on the
            // document give 12.75, which is also what the caller gets back.
            importo = servizivuoti::Arrotonda(importo + (memorizzato.isNull() ? 0 : memorizzato.toDouble()));
            db.execute(QStringLiteral("UPDATE posvuoticli SET [Importo Premi]=?,[rifbollereso1]=?,[rifbollereso2]=?,"
                                      "[data ultimo reso]=?,[addebito cauzioni]=? WHERE [codcli]=?"),
                       {importo, nota(c.RifBolleReso1), nota(c.RifBolleReso2), dataReso, sn(c.AddebitoCauzioni), codcli});
        }
        auto pos = tabella(db, "posvuotivuo", "ind_posvuo_vuoti");
        for (const RigaVuoti& r : c.RigheVuoti) {
            // Cut by width and not at the first hyphen, so a code that contains one survives: "A-1
            // -Cassa" with width 5 gives "A-1".
            const QString codice = r.CodiceDescrizione.left(c.LunghezzaCodiceVuoto).trimmed();
            // The document moves the position by what it takes and returns and by the other returns it
            // charges, applied to the position as stored: what another workstation or program stored since
            // the dialog read it stays. Other returns another document has charged meanwhile are not
            // charged again.
            const int32_t resiLetti = StatoDocumento == 2 ? 0 : r.VuotiResi;
            pos->seek({codcli, codice});
            const bool presente = !pos->noMatch();
            const int32_t carico = presente ? intero(pos->value(QStringLiteral("vuoti in carico"))) : 0;
            const int32_t resi = presente ? intero(pos->value(QStringLiteral("vuoti resi"))) : 0;
            // Clamped only when positive, because std::clamp needs its lower bound not above the
            // upper one. If the dialog read 4 other returns and 3 are still stored, 3 are charged.
            const int32_t addebitati = resiLetti > 0 ? std::clamp(resi, 0, resiLetti) : resiLetti;
            // Say the dialog read 20 in charge and 4 other returns, took 5 and reached 21, while
            // the store now holds 23 and 3. The result is 23 + (21 - 20) + 4 - 3 = 25, that is 23
            // plus 5 taken less the 3 really charged, and the other returns drop to 0.
            const int64_t nuovoCarico = int64_t(carico) + (int64_t(r.NuovoSaldo) - r.VuotiInCarico) + resiLetti - addebitati;
            const int64_t nuoviResi = int64_t(resi) - addebitati;
            if (nuovoCarico < INT32_MIN || nuovoCarico > INT32_MAX || nuoviResi < INT32_MIN || nuoviResi > INT32_MAX)
                throw db::DbError(db::err::ConversionError,
                                  QStringLiteral("i vuoti del vuoto %1 non entrano nei campi della situazione vuoti").arg(codice));
            // A missing position compares as 0 and 0, so it is reported only if the dialog had
            // read something else.
            if (cambiate && (carico != r.VuotiInCarico || resi != r.VuotiResi))
                cambiate->append({codice, r.VuotiInCarico, r.VuotiResi, carico, resi, int32_t(nuovoCarico),
                                  int32_t(nuoviResi)});
            if (!presente) {
                db.execute(QStringLiteral("INSERT INTO posvuotivuo ([codcli],[codvuoto],[vuoti in carico],[vuoti resi],"
                                          "[progressivo resi]) VALUES (?,?,?,0,0)"),
                           {codcli, codice, int32_t(nuovoCarico)});
            } else {
                db.execute(QStringLiteral("UPDATE posvuotivuo SET [vuoti in carico]=?,[vuoti resi]=?,[progressivo resi]=0 "
                                          "WHERE [codcli]=? AND [codvuoto]=?"),
                           {int32_t(nuovoCarico), int32_t(nuoviResi), codcli, codice});
            }
        }
        db.commitTrans();
    } catch (...) {
        db.rollback();
        // The list describes writes that have just been undone, so it is emptied before the error
        // goes on.
        if (cambiate)
            cambiate->clear();
        throw;
    }
    ImportoPremi = importo;
}

}  // namespace cellarix::velmadoc
