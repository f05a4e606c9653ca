/*
 * Scans the warehouse movements once and copies into each one of the period the zone, sub-zone and
 * agent of its customer, as far as the choices ask for it. Varia_MovMag turns StringaAltriDati
 * into a Scelte and tries the change on a copy; a movement that would change goes to riscrivi,
 * which locks it, repeats the same tests on what is stored now and rewrites it. The period and the
 * choices in stato must be set before the call, and NumElaborati is counted up from the value it
 * holds then.
 */
#include "VELMLART/VariaMovimenti.h"

#include "VELMLART/AltriDatiTesto.h"
#include "VELMLART/Operazioni.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/forms/ErroreSub.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/Record.h"
#include "shared/text/VbText.h"

namespace cellarix::velmlart {

namespace M = rec::RecMovmag;

namespace {

const QString kNomeSub = QStringLiteral("Varia_MovMag");
const QString kAttenzione = QStringLiteral("Attenzione!");

struct Scelte {
    bool zona = false;
    bool agente = false;
    bool sempre = false;  // also where the movement already has a code
    QString inizio;
    QString fine;
};

// Both ends belong to the period. The dates are compared as text, which follows the calendar only
// while all three are written year first and at the same width: "20240131" comes before
// "20240201".
bool nelPeriodo(const rec::Record& m, const Scelte& s)
{
    const QString data = m.get(M::DataReg);
    return data >= s.inizio && data <= s.fine;
}

// Movements passed to the statistics, or tied to a document header, are never changed.
bool escluso(const rec::Record& m)
{
    const QString flag = m.get(M::FlagRegistri);
    return mid(flag, 3, 1) == QLatin1String("S") || mid(flag, 4, 1) == QLatin1String("N");
}

// The customer's codes written into the movement in memory; false when nothing applies.
bool applica(qintptr h, rec::Record& m, const Scelte& s)
{
    const QString cliente = QString::number(m.get(M::CodClFo));
    bool cambiato = false;
    if (s.zona) {
        const QString zona = Leggi_Anagrafe_Cliente(h, cliente, 1);
        // A customer without a zone never blanks the one on the movement. ZonaMov alone decides
        // whether the movement already has a code; the sub-zone is then replaced together with it.
        if (!zona.trimmed().isEmpty() && (m.get(M::ZonaMov).trimmed().isEmpty() || s.sempre)) {
            // The five characters split into two and three: "01002" gives zone "01" and sub-zone
            // "002".
            m.set(M::ZonaMov, zona.left(2));
            m.set(M::SottozonaMov, zona.right(3));
            cambiato = true;
        }
    }
    if (s.agente) {
        const QString agente = Leggi_Anagrafe_Cliente(h, cliente, 2);
        // Agents are tested as numbers, so blanks or "000000" mean no agent on either side. With
        // sempre, cambiato becomes true even when the code written equals the one already there.
        if (vb::Val(agente) != 0 && (vb::Val(m.get(M::AgenteMov)) == 0 || s.sempre)) {
            m.set(M::AgenteMov, agente);
            cambiato = true;
        }
    }
    return cambiato;
}

QString descrizione(const rec::Record& m)
{
    return m.get(M::CodArt) + QStringLiteral("n.doc.") + m.get(M::NumDoc) + QStringLiteral("/") +
           m.get(M::TipoDocMov) + QStringLiteral(" del ") + m.get(M::DataDocMov);
}

// The movement read again under lock and changed from what is stored now. True when it was rewritten;
// fermati is set when a rewrite failed and the user chose to stop.
bool riscrivi(qintptr h, const rec::Record& letto, const Scelte& s, bool& fermati)
{
    // letto stays as the scan saw it, for the message; its copy carries the key into the new read
    // and then receives the stored record.
    rec::Record m = letto;
    int16_t codice = host::ErcodeFatto;
    host::GuastoArchivio guasto;
    if (host::LetturaEqRec32(h, host::file::MOVMAG, 1, m.image(), 1) > 0) {
        // The date, the flags or the customer may have changed since the scan, so each test runs
        // again; applica also writes the codes into m here. This way out has to release the lock
        // as well.
        if (!nelPeriodo(m, s) || escluso(m) || !applica(h, m, s)) {
            host::UnlockRec(h, host::file::MOVMAG, m.image(), 1);
            return false;
        }
        const bool riscritto = host::RiscritturaRec32(h, host::file::MOVMAG, m.image()) > 0;
        // Code and fault are saved before UnlockRec, so that the message below speaks of the
        // rewrite, whatever the unlock reports.
        codice = host::SpGetErcode();
        guasto = host::SpGetGuasto();
        host::UnlockRec(h, host::file::MOVMAG, m.image(), 1);
        if (riscritto)
            return true;
    } else {
        codice = host::SpGetErcode();
        guasto = host::SpGetGuasto();
        // A movement no longer found under its key is not a failure: the user is not asked and it
        // is not counted.
        if (codice == host::ErcodeChiaveInesistente)
            return false;
    }
    const QString motivo = MotivoNonAggiornato(codice, guasto);
    fermati = ui::messageBox(QStringLiteral("Il movimento ") + descrizione(letto).simplified() +
                                 QStringLiteral(" non è stato aggiornato") + motivo +
                                 QStringLiteral(". Vuoi Continuare?"),
                             kAttenzione, ui::Buttons::YesNo, ui::Icon::None, ui::Answer::No) != ui::Answer::Yes;
    return false;
}

}  // namespace

QString Leggi_Anagrafe_Cliente(qintptr h, const QString& codice, int tipo)
{
    namespace CF = rec::RecClifor;
    rec::Record r(CF::type);
    r.set(CF::TipoClFo, u"C");
    // Padded to six digits: "123" becomes "00000123" and then "000123". Five zeros are enough
    // because a number has at least one digit.
    r.set(CF::CodClienteAna, (QStringLiteral("00000") + codice).right(6));
    host::LetturaEqRec32(h, host::file::CLIFOR, 1, r.image(), 0);
    if (host::SpGetErcode() != host::ErcodeFatto)
        return {};
    if (tipo == 1)
        return r.get(CF::ZonaCli) + r.get(CF::SottozonaCli);
    if (tipo == 2)
        return r.get(CF::AgenteCli);
    return {};
}

void Varia_MovMag(Stato& stato, const std::function<void(const QString&)>& pannello)
{
    const qintptr h = stato.handle;
    Scelte s;
    s.zona = vb::Val(mid(stato.StringaAltriDati, kPosVariaZona, 1)) == 1;
    s.agente = vb::Val(mid(stato.StringaAltriDati, kPosVariaZona + 1, 1)) == 1;
    s.sempre = mid(stato.StringaAltriDati, kPosVariaZona + 2, 1) == QLatin1String("1");
    s.inizio = stato.DataIniMov;
    s.fine = stato.DataFinMov;

    rec::Record m(M::type);
    host::LetturaFirstRec32(h, host::file::MOVMAG, 1, m.image(), QString(), 0, 0);
    int16_t codice = host::SpGetErcode();
    bool fermati = false;
    while (codice != host::ErcodeFineLettura) {
        // A read error other than the end of the archive does not end the scan by itself: after a
        // Yes, control falls to the next read at the bottom of the loop.
        if (codice != host::ErcodeFatto) {
            if (ui::messageBox(QStringLiteral("Errore ") + vb::Str(codice) +
                                   QStringLiteral(" nel ciclo di lettura dei movimenti di magazzino Vuoi Continuare?"),
                               kAttenzione, ui::Buttons::YesNo, ui::Icon::None) != ui::Answer::Yes)
                break;
        } else {
            // An exception costs only the movement in hand: it is shown and the scan goes on with
            // the next one.
            try {
                if (nelPeriodo(m, s)) {
                    if (pannello)
                        pannello(QStringLiteral("  Esame Movimento ") + descrizione(m));
                    // The customer decides first on the image of the scan; only a movement that
                    // changes is locked.
                    rec::Record prova = m;
                    // The tests run from cheapest to dearest: flags in memory, then the customer's
                    // record, then the locked read. prova takes the trial change, so m still holds
                    // the movement as scanned when the next read uses it.
                    if (!escluso(m) && applica(h, prova, s) && riscrivi(h, m, s, fermati))
                        ++stato.NumElaborati;
                }
            } catch (const std::exception& e) {
                MostraErroreSub(kNomeSub, e);
            }
            if (fermati)
                break;
        }
        host::LetturaNextRec32(h, host::file::MOVMAG, m.image(), 1, QString(), 0, 0);
        codice = host::SpGetErcode();
    }
}

}  // namespace cellarix::velmlart
