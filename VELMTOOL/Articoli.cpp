/*
 * Looks up and writes articles, merchandise groups, customer or supplier names, additional codes
 * and price list entries, one record image at a time, through the host file calls. A read fills
 * the key fields of a rec::Record, has the host replace its image with the record found, and takes
 * the answer from that same object. Codes are padded or cut to their field width first, because
 * keys and comparisons work on the full width. Writing is split in two: one function builds the
 * images with their repeated key fields, another sends them through the shared scrivi, which also
 * releases the lock.
 */
#include "VELMTOOL/Articoli.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/PriceCodeRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "shared/text/VbText.h"

namespace cellarix::velmtool {

namespace Angart = rec::RecAngart;
namespace CodAgg = rec::RecCodAgg;
namespace Listino = rec::RecListino;
namespace Gruppo = rec::RecGruppoMerc;

// Hands over the whole image for the caller to wrap in a record. On failure articolo keeps what it
// held, so only the return value tells whether it is fresh.
bool LeggiArticolo(qintptr h, const QString& codice, QByteArray& articolo)
{
    rec::Record a(Angart::type);
    a.set(Angart::CodArt, vb::padCut(codice, 13));
    // Both signs of failure count: a negative result, or an error code left behind by a call that
    // did not return one.
    if (host::LetturaEqRec32(h, host::file::ANGART, 1, a.image(), 0) < 0 || host::SpGetErcode() != 0)
        return false;
    articolo = a.image();
    return true;
}

// Asks for the key alone, for callers that need no field of the article.
bool EsisteArticolo(qintptr h, const QString& codice)
{
    return host::EsisteKey(h, host::file::ANGART, 1, vb::padCut(codice, 13)) == 1;
}

// An empty optional means the group is not in the table; a group with a blank description still
// returns a value.
std::optional<QString> DescrizioneGruppo(qintptr h, const QString& gruppo, const QString& sottogruppo)
{
    rec::Record g(Gruppo::type);
    // The table code is part of the key and is three characters wide, so the trailing blank
    // belongs to it.
    g.set(Gruppo::CodTabella, u"GM ");
    g.set(Gruppo::CodGruppo, gruppo);
    g.set(Gruppo::CodSottogruppo, sottogruppo);
    g.set(Gruppo::CodiceTabResto, u"");
    if (host::LetturaEqRec32(h, host::file::TABAZI, 1, g.image(), 0) < 0 || host::SpGetErcode() != 0)
        return std::nullopt;
    return g.get(Gruppo::DescrGruppo);
}

// Needs two records under the same code: the customer or supplier entry, found by type and code,
// then the registry entry that holds the name. errore is written only on failure, with a text
// telling which of the two is absent, and must not be null.
std::optional<QString> NomeClienteFornitore(qintptr h, const QString& tipo, const QString& codice, QString* errore)
{
    const bool cliente = tipo == QLatin1String("C");
    // The key holds six digits with leading zeros: "101" becomes "000101".
    const QString sei = vb::Format(vb::Val(codice), u"000000");
    rec::Record c(rec::RecClifor::type);
    c.set(rec::RecClifor::TipoClFo, tipo);
    c.set(rec::RecClifor::CodClienteAna, sei);
    if (host::LetturaEqRec32(h, host::file::CLIFOR, 1, c.image(), 0) < 0 || host::SpGetErcode() != 0) {
        *errore = cliente ? QStringLiteral("Cliente inesistente !") : QStringLiteral("Fornitore inesistente !");
        return std::nullopt;
    }
    rec::Record a(rec::RecAnagra::type);
    a.set(rec::RecAnagra::CodClienteAna, sei);
    if (host::LetturaEqRec32(h, host::file::ANAGRA, 1, a.image(), 0) < 0 || host::SpGetErcode() != 0) {
        *errore = cliente ? QStringLiteral("Anagrafica Cliente inesistente !")
                          : QStringLiteral("Anagrafica Fornitore inesistente !");
        return std::nullopt;
    }
    return a.get(rec::RecAnagra::RagioneSociale);
}

// Gives the first additional code of type "05" in the order of key 2, which is searched from the
// article and type with supplier and code left blank.
std::optional<QString> CodiceAggiuntivoArticolo(qintptr h, const QString& articolo)
{
    rec::Record c(CodAgg::type);
    c.set(CodAgg::CodArt2, vb::padCut(articolo, 13));
    c.set(CodAgg::TipoCodAgg2, u"05");
    c.set(CodAgg::ClFoCodAgg2, u"");
    c.set(CodAgg::CodAggiuntivo2, u"");
    // A generic read can stop on a record past the requested key, so the record reached must still
    // carry this article and type.
    const auto buono = [&] {
        return c.get(CodAgg::CodArt2) == vb::padCut(articolo, 13) && c.get(CodAgg::TipoCodAgg2) == QLatin1String("05");
    };
    if (host::LetturaGenRec32(h, host::file::CODAGG, 2, c.image()) > 0 && buono())
        return c.get(CodAgg::CodAggiuntivo2);
    // One step further is tried when the first record does not qualify; after that the article
    // counts as having no such code.
    if (host::LetturaNextRec32(h, host::file::CODAGG, c.image(), 2) > 0 && buono())
        return c.get(CodAgg::CodAggiuntivo2);
    return std::nullopt;
}

// The comparison takes all 25 characters, so "ABC" is not found merely because "ABCD" exists. Type
// and supplier play no part in the match.
bool EsisteCodiceAggiuntivo(qintptr h, const QString& codice)
{
    const QString cercato = vb::padCut(codice, 25);
    rec::Record c(CodAgg::type);
    c.set(CodAgg::CodAggiuntivo, cercato);
    if (host::LetturaGenRec32(h, host::file::CODAGG, 1, c.image()) > 0 && c.get(CodAgg::CodAggiuntivo) == cercato)
        return true;
    return host::LetturaNextRec32(h, host::file::CODAGG, c.image(), 1) > 0 && c.get(CodAgg::CodAggiuntivo) == cercato;
}

// Lists the codes starting with prefisso. The supplier counts only for type "02" and is compared
// as given, so it must already have the stored six-digit form, "000101" and not "101".
QStringList RigheCodiciAggiuntivi(qintptr h, const QString& prefisso, const QString& tipo, const QString& fornitore,
                                  const std::function<void()>& eventi)
{
    const bool perFornitore = tipo == QLatin1String("02");
    const QString forn = perFornitore ? fornitore : QString(6, u' ');
    rec::Record c(CodAgg::type);
    c.set(CodAgg::CodAggiuntivo, vb::padCut(prefisso, 25));
    c.set(CodAgg::TipoCodAgg, tipo);
    c.set(CodAgg::ClFoCodAgg, forn);
    c.set(CodAgg::CodArt, QString(13, u' '));
    QStringList righe;
    for (int16_t r = host::LetturaGenRec32(h, host::file::CODAGG, 1, c.image()); r > 0;
         r = host::LetturaNextRec32(h, host::file::CODAGG, c.image(), 1)) {
        const QString codice = c.get(CodAgg::CodAggiuntivo);
        // Key 1 runs in code order, so the first code without the prefix ends the search. A record
        // of another type or supplier is only skipped, since matching ones may follow.
        if (!codice.startsWith(prefisso))
            break;
        if (c.get(CodAgg::TipoCodAgg) == tipo && (!perFornitore || c.get(CodAgg::ClFoCodAgg) == forn)) {
            QByteArray articolo;
            rec::Record a(Angart::type);
            // When the article cannot be read, the new record stays in place and the code is still
            // listed.
            if (LeggiArticolo(h, c.get(CodAgg::CodArt), articolo))
                a = rec::Record(Angart::type, articolo);
            QString descr = a.get(Angart::DescrArt);
            while (descr.endsWith(u' '))
                descr.chop(1);
            // Fixed columns: after a 25-character code, the description starts at offset 26 and
            // the article code at 72.
            righe << codice + u' ' + vb::padCut(descr + u' ' + a.get(Angart::DescrArt2), 45) + u' ' + c.get(CodAgg::CodArt);
        }
        // Called for skipped records too, so a long run without matches still gives the caller its
        // turn.
        if (eventi)
            eventi();
    }
    return righe;
}

namespace {

// Writes a new record or rewrites it, writing it new when it is not there; the lock goes at once.
bool scrivi(qintptr h, int16_t file, bool nuovo, const QByteArray& immagine)
{
    int16_t r = nuovo ? host::ScritturaRec32(h, file, immagine) : host::RiscritturaRec32(h, file, immagine);
    // Only a missing key turns a rewrite into a new write; other errors fail. The reverse does not
    // happen: a refused new record is not rewritten.
    if (!nuovo && r < 0 && host::SpGetErcode() == host::ErcodeChiaveInesistente)
        r = host::ScritturaRec32(h, file, immagine);
    if (r < 0)
        return false;
    host::UnlockRec(h, file, immagine, 1);
    return true;
}

}  // namespace

// The same four values go into three groups of fields, which must agree: a record found through
// one key is read back from that key's own group. The supplier is kept for type "02" alone, as six
// digits, and is blank otherwise.
QByteArray RecordCodiceAggiuntivo(const QString& articolo, const QString& tipo, const QString& fornitore,
                                  const QString& codice)
{
    const QString art = vb::padCut(articolo, 13);
    const QString cod = vb::padCut(codice, 25);
    const QString forn = tipo == QLatin1String("02") ? vb::Format(vb::Val(fornitore), u"000000") : QString(6, u' ');
    rec::Record c(CodAgg::type);
    c.set(CodAgg::CodAggiuntivo, cod);
    c.set(CodAgg::TipoCodAgg, tipo);
    c.set(CodAgg::ClFoCodAgg, forn);
    c.set(CodAgg::CodArt, art);
    c.set(CodAgg::CodArt2, art);
    c.set(CodAgg::TipoCodAgg2, tipo);
    c.set(CodAgg::ClFoCodAgg2, forn);
    c.set(CodAgg::CodAggiuntivo2, cod);
    c.set(CodAgg::TipoCodAgg3, tipo);
    c.set(CodAgg::ClFoCodAgg3, forn);
    c.set(CodAgg::CodAggiuntivo3, cod);
    c.set(CodAgg::CodArt3, art);
    c.set(CodAgg::QtaCodAgg, 0.0);
    c.set(CodAgg::CodSelezione, u"");
    c.set(CodAgg::FlagPrezzoPeso, u"0");
    return c.image();
}

bool ScriviCodiceAggiuntivo(qintptr h, bool nuovo, const QString& articolo, const QString& tipo,
                            const QString& fornitore, const QString& codice)
{
    return scrivi(h, host::file::CODAGG, nuovo, RecordCodiceAggiuntivo(articolo, tipo, fornitore, codice));
}

// Builds one record per depot, with prices still to be set. A blank deposito stands for every
// non-blank managed depot: "000", "" and "001" give two records. With none managed the list is
// empty.
QList<QByteArray> RecordPrezziListino(const QString& articolo, const QString& listino, const QString& deposito,
                                      const TabellaListini& tabella)
{
    QStringList depositi;
    if (deposito.trimmed().isEmpty()) {
        for (const QString& d : tabella.DepositiGestiti)
            if (!d.trimmed().isEmpty())
                depositi << d;
    } else {
        depositi << deposito;
    }
    const QString art = vb::padCut(articolo, 13);
    QList<QByteArray> record;
    for (const QString& d : depositi) {
        rec::Record l(Listino::type);
        l.set(Listino::DepListino, d);
        l.set(Listino::CodArt, art);
        l.set(Listino::CodListino, listino);
        l.set(Listino::CodArt2, art);
        l.set(Listino::DepListino2, d);
        l.set(Listino::CodListino2, listino);
        l.set(Listino::CodListino3, listino);
        l.set(Listino::DepListino3, d);
        l.set(Listino::CodArt3, art);
        record << l.image();
    }
    return record;
}

// Changes the prices inside an existing image and leaves its keys alone. Discounts are narrowed to
// single precision, the price stays double.
void ImpostaPrezzo(QByteArray& listino, double prezzo, double sconto1, double sconto2)
{
    rec::Record l(Listino::type, listino);
    l.set(Listino::PrezzoListino, prezzo);
    l.set(Listino::ScontoListino1, float(sconto1));
    l.set(Listino::ScontoListino2, float(sconto2));
    listino = l.image();
}

// Stops at the first record that fails; those already written for earlier depots are not undone
// here. An empty list of depots writes nothing and returns true.
bool ScriviPrezziListino(qintptr h, bool nuovo, const QString& articolo, const QString& listino,
                         const QString& deposito, const TabellaListini& tabella, double prezzo, double sconto1,
                         double sconto2)
{
    for (QByteArray& l : RecordPrezziListino(articolo, listino, deposito, tabella)) {
        ImpostaPrezzo(l, prezzo, sconto1, sconto2);
        if (!scrivi(h, host::file::LISTINI, nuovo, l))
            return false;
    }
    return true;
}

// Reads a single depot even when deposito is blank: the first managed one, or "000" if that is
// blank too.
std::optional<PrezzoListino> LeggiPrezzo(qintptr h, const QString& articolo, const QString& listino,
                                         const QString& deposito, const TabellaListini& tabella)
{
    QString d = deposito;
    if (d.trimmed().isEmpty())
        d = tabella.DepositiGestiti[0];
    if (d.trimmed().isEmpty())
        d = QStringLiteral("000");
    rec::Record l(Listino::type);
    l.set(Listino::DepListino, d);
    l.set(Listino::CodArt, vb::padCut(articolo, 13));
    l.set(Listino::CodListino, listino);
    if (host::LetturaEqRec32(h, host::file::LISTINI, 1, l.image(), 0) < 0)
        return std::nullopt;
    return PrezzoListino{l.get(Listino::PrezzoListino), l.get(Listino::ScontoListino1), l.get(Listino::ScontoListino2)};
}

}  // namespace cellarix::velmtool
