/*
 * Fetches names from the host files by exact key: the company's for headings, and an agent's with
 * the address. Each function fills the key fields of an empty record, reads into that same image
 * and checks SpGetErcode before it takes a field.
 */
#include "shared/host/LeggiAzienda.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "shared/records/Records.h"

namespace cellarix {

QString LeggiAzienda(qintptr h)
{
    using namespace rec::RecAzienda_AZ1;
    rec::Record azienda(type);
    azienda.set(CodTabella, u"AZ1");
    azienda.set(CodiceTab, u"");
    host::LetturaEqRec32(h, 14, 1, azienda.image(), 0);
    if (host::SpGetErcode() != host::ErcodeFatto)
        return QString();
    QString nome = azienda.get(RagioneSociale);
    nome.replace(QChar(u'\0'), QLatin1Char(' '));
    return nome;
}

// The same code is looked up twice: the agent's table record must exist first, then the master
// record supplies the text. "Errore" comes back as an ordinary string, so callers have to compare
// for it.
QString LeggiAgente(qintptr h, const QString& codice)
{
    rec::Record agente(rec::RecAgente::type);
    agente.set(rec::RecAgente::CodTabella, QStringLiteral("AG "));
    agente.set(rec::RecAgente::CodAgenteTab, codice);
    // The key includes these blanks after the six digits.
    agente.set(rec::RecAgente::CodiceTabResto, QStringLiteral("    "));
    host::LetturaEqRec32(h, host::file::TABAZI, 1, agente.image(), 0);
    if (host::SpGetErcode() != host::ErcodeFatto)
        return QStringLiteral("Errore");
    namespace N = rec::RecAnagra;
    rec::Record anagra(N::type);
    anagra.set(N::CodClienteAna, codice);
    host::LetturaEqRec32(h, host::file::ANAGRA, 1, anagra.image(), 0);
    if (host::SpGetErcode() != host::ErcodeFatto)
        return QStringLiteral("Errore");
    // No separators are added: the parts can be told apart only by their stored widths.
    return anagra.get(N::RagioneSociale) + anagra.get(N::IndirizzoAna) + anagra.get(N::CapAna) +
           anagra.get(N::LocalitaAna) + anagra.get(N::ProvinciaAna);
}

}  // namespace cellarix
