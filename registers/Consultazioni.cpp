/*
 * Answers a run's lookups of causals, counterparts, articles and prices from memory, reading the
 * store the first time each is asked. inizia must come first, as it sets the handle the reads use.
 * Most lookups then pass through verifica, which empties all the caches together when the store's
 * stamp has changed.
 */
#include "registers/Consultazioni.h"

#include "platform/host/RecordManager.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/Records.h"

namespace cellarix::registri {

// With bloccato no stamp is taken, because verifica returns at once and the caches last for the
// run. Otherwise the zero in generazioneArchivio_ sends the first verifica through the full
// comparison.
void Consultazioni::inizia(qintptr h, bool bloccato)
{
    h_ = h;
    bloccato_ = bloccato;
    svuota();
    timbro_ = bloccato ? QByteArray() : host::TimbroArchivio(h);
    generazioneArchivio_ = 0;
}

void Consultazioni::svuota()
{
    causali_.clear();
    controparti_.clear();
    articoli_.clear();
    prezzi_.clear();
    // Moves on with each emptying, so a changed number means that entries handed out earlier are
    // gone.
    ++generazione_;
}

// The number is taken before the stamp: if the store changes between the two, the older number is
// kept and the next call checks in full again.
void Consultazioni::verifica()
{
    if (bloccato_)
        return;
    // Asked once a record by a scan: the store's mark unchanged since the last full check is told
    // by a number, without the mark's bytes.
    const quint64 archivio = host::GenerazioneArchivio(h_);
    if (archivio != 0 && archivio == generazioneArchivio_)
        return;
    // Without a proof (an empty stamp) nothing read before may be used.
    QByteArray t = host::TimbroArchivio(h_);
    // Two empty stamps would compare equal, hence the separate test.
    if (t.isEmpty() || t != timbro_) {
        svuota();
        timbro_ = std::move(t);
    }
    // Left at 0 while there is no stamp, so the shortcut above cannot apply and the next call
    // checks again.
    generazioneArchivio_ = timbro_.isEmpty() ? 0 : archivio;
}

Causale Consultazioni::causale(QByteArrayView codice, bool storno)
{
    verifica();
    return causali_.ControllaCausale(h_, codice, storno);
}

// Makes no check of its own: it relies on a verifica the caller has already caused for the current
// record.
Causale Consultazioni::causaleVerificata(QByteArrayView codice, bool storno)
{
    return causali_.ControllaCausale(h_, codice, storno);
}

std::optional<Causale> Consultazioni::causaleSenzaDomanda(QByteArrayView codice, bool storno)
{
    verifica();
    return causali_.SenzaDomanda(h_, codice, storno);
}

Causale Consultazioni::causale(const QString& codice, bool storno)
{
    verifica();
    return causali_.ControllaCausale(h_, codice, storno);
}

// The reference points into the cache, which a later lookup may empty: copy what must last.
const Controparte& Consultazioni::controparte(const QString& codclfoc, const QString& IndCliFoc, bool conIndicatore)
{
    verifica();
    // The customer/supplier kind is all of the indicator that counts.
    const QString chiave = codclfoc + QChar(conIndicatore ? u'1' : u'0') + TipoCliFor(IndCliFoc);
    auto it = controparti_.constFind(chiave);
    if (it == controparti_.constEnd())
        it = controparti_.insert(chiave, LeggiCliFor(h_, codclfoc, IndCliFoc, conIndicatore));
    return *it;
}

const QByteArray* Consultazioni::articolo(QByteArrayView codice)
{
    namespace A = rec::RecAngart;
    verifica();
    auto it = articoli_.find(chiaveByte(codice));
    if (it == articoli_.end()) {
        rec::Record r(A::type);
        r.set(A::InizioRec, u" ");
        r.setBytes(A::CodArt, codice);
        host::LetturaEqRec32(h_, 1, 1, r.image(), 0);
        QByteArray immagine;
        if (host::SpGetErcode() == host::ErcodeFatto)
            immagine = r.image();
        // A missing article is kept as an empty image, so it is not read again and gives a null
        // pointer each time.
        it = articoli_.emplace(std::string(chiaveByte(codice)), std::move(immagine)).first;
    }
    return it->second.isEmpty() ? nullptr : &it->second;
}

const QByteArray* Consultazioni::articolo(const QString& codice)
{
    return articolo(QByteArrayView(cp1252::encode(codice)));
}

std::optional<double> Consultazioni::prezzo(const QString& deposito, const QString& articolo, const QString& listino)
{
    namespace L = rec::RecListino;
    verifica();
    // The zero characters keep the parts apart: without them "1" with "12" and "11" with "2" would
    // make the same key. A missing price is kept too, as no value.
    const QString chiave = deposito + QChar(0) + articolo + QChar(0) + listino;
    auto it = prezzi_.constFind(chiave);
    if (it == prezzi_.constEnd()) {
        rec::Record l(L::type);
        l.set(L::DepListino, deposito);
        l.set(L::CodArt, articolo);
        l.set(L::CodListino, listino);
        host::LetturaEqRec32(h_, 29, 1, l.image(), 0);
        std::optional<double> p;
        if (host::SpGetErcode() == host::ErcodeFatto)
            p = l.get(L::PrezzoListino);
        it = prezzi_.insert(chiave, p);
    }
    return *it;
}

}  // namespace cellarix::registri
