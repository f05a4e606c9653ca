/*
 * Writes host records back under a lock and turns a refusal into words for the user.
 * RileggiERiscrivi reads the record again with a lock, applies the caller's change and hands the
 * image to RiscriviRecord; SalvaCampiDelModulo reads in the same way but merges the form's images
 * through UnisciCampi before it writes. The store's last code and failure are shared state, so
 * they are read after a failing call and before UnlockRec, which forgets them.
 */
#include "shared/host/Riscrittura.h"

#include "platform/host/RecordManager.h"
#include "shared/records/RecordType.h"

#include <QByteArrayView>

namespace cellarix {

// Empty only for ErcodeFatto: RileggiERiscrivi takes an empty text as a sign that the store
// reported no failure.
QString MotivoErcode(int16_t codice)
{
    switch (codice) {
    case host::ErcodeFatto: return {};
    case host::ErcodeChiaveInesistente: return QStringLiteral("il record non esiste più");
    case host::ErcodeRecordBloccato: {
        // Who holds it, when the store tells.
        const QString chi = host::SpGetTitolare();
        return chi.isEmpty() ? QStringLiteral("il record è bloccato da un altro utente")
                             : QStringLiteral("il record è in uso da un altro programma: ") + chi;
    }
    case host::ErcodeFileNonAperto: return QStringLiteral("il file non è aperto");
    case host::ErcodeArchivioMancante:
    case host::ErcodeErroreArchivio: {
        const QString guasto = host::SpGetGuasto().testo;
        return guasto.isEmpty() ? QStringLiteral("errore dell'archivio (codice %1)").arg(codice) : guasto;
    }
    default: return QStringLiteral("errore %1 dell'archivio").arg(codice);
    }
}

EsitoRiscrittura RiscriviRecord(qintptr h, int16_t file, const QByteArray& rec)
{
    EsitoRiscrittura esito;
    esito.fatto = host::RiscritturaRec32(h, file, rec) > 0 && host::SpGetErcode() == host::ErcodeFatto;
    if (!esito.fatto)
        esito.motivo = MotivoErcode(host::SpGetErcode());
    // A rewrite that failed left no lock; releasing none is harmless.
    host::UnlockRec(h, file, rec, 1);
    return esito;
}

EsitoRiscrittura RileggiERiscrivi(qintptr h, int16_t file, QByteArray& rec,
                                  const std::function<void(QByteArray&)>& cambia)
{
    if (host::LetturaEqRec32(h, file, 1, rec, 1) <= 0) {
        EsitoRiscrittura esito{false, MotivoErcode(host::SpGetErcode())};
        // The read gave no record though the code stayed at ErcodeFatto: told as a record that no
        // longer exists.
        if (esito.motivo.isEmpty())
            esito.motivo = MotivoErcode(host::ErcodeChiaveInesistente);
        host::UnlockRec(h, file, rec, 1);
        return esito;
    }
    cambia(rec);
    return RiscriviRecord(h, file, rec);
}

QStringList UnisciCampi(const rec::RecordType& tipo, const CampiDelModulo& campi, QByteArray& attuale)
{
    const QByteArray& base = campi.base.isEmpty() ? campi.letto : campi.base;
    const auto pezzo = [](const QByteArray& b, int o, int w) { return QByteArrayView(b).sliced(o, w); };
    // Changes gather in a copy, so a field contested late in the loop leaves attuale without the
    // earlier ones.
    QByteArray unito = attuale;
    QStringList contesi;
    for (const rec::FieldDesc& f : tipo.fields) {
        const int w = f.elementWidth();
        for (int i = 0; i < f.count; ++i) {
            // Array elements are merged one by one: at offset 10 and width 4, element i = 1 starts
            // at byte 14 and is named "(2)" when contested.
            const int o = f.offset + i * w;
            // A piece that does not lie wholly inside all four images is skipped, since sliced
            // needs its range to exist.
            if (o + w > campi.letto.size() || o + w > campi.voluto.size() || o + w > unito.size() ||
                o + w > base.size())
                continue;
            const QByteArrayView voluto = pezzo(campi.voluto, o, w);
            const QByteArrayView letto = pezzo(campi.letto, o, w);
            const QByteArrayView ora = pezzo(attuale, o, w);
            // Nothing to carry when the form left the piece alone or the store already holds the
            // wanted value. With letto "A" and voluto "B", a stored "A" becomes "B", while a
            // stored "C" is contested unless base is "B" too.
            if (voluto == letto || voluto == ora)
                continue;
            if (ora != letto) {
                // Changed meanwhile by another program: what the form only restated gives way.
                if (voluto == pezzo(base, o, w))
                    continue;
                contesi << (f.isNamed() ? QString::fromLatin1(f.name.data(), qsizetype(f.name.size())) +
                                              (f.isArray() ? QStringLiteral("(%1)").arg(i + 1) : QString())
                                        : QStringLiteral("byte %1").arg(o));
                continue;
            }
            unito.replace(o, w, voluto.toByteArray());
        }
    }
    if (contesi.isEmpty())
        attuale = unito;
    return contesi;
}

namespace {

// Why the call that gave codice failed, read before anything else asks the store: a release forgets it.
void rifiutato(EsitoCampi& esito, int16_t codice)
{
    esito.codice = codice;
    esito.motivo = MotivoErcode(codice);
    // True only for an archive error of kind InUso; a single locked record (ErcodeRecordBloccato)
    // leaves it false.
    esito.inUso = codice == host::ErcodeErroreArchivio && host::SpGetGuasto().tipo == host::Guasto::InUso;
}

}  // namespace

EsitoCampi SalvaCampiDelModulo(qintptr h, int16_t file, const rec::RecordType& tipo, const CampiDelModulo& campi,
                               bool creaSeManca)
{
    EsitoCampi esito;
    // Starts as voluto because the read takes key 1 from this image, then replaces it with the
    // stored record.
    QByteArray attuale = campi.voluto;
    if (host::LetturaEqRec32(h, file, 1, attuale, 1) <= 0) {
        const int16_t codice = host::SpGetErcode();
        rifiutato(esito, codice == host::ErcodeFatto ? host::ErcodeChiaveInesistente : codice);
        host::UnlockRec(h, file, attuale, 1);
        // Tests the store's own code, not the one substituted above: a read that failed with
        // ErcodeFatto never creates a record.
        if (codice == host::ErcodeChiaveInesistente && creaSeManca) {
            esito = {};
            esito.fatto = host::ScritturaRec32(h, file, campi.voluto) > 0;
            esito.codice = host::SpGetErcode();
            if (!esito.fatto)
                rifiutato(esito, esito.codice);
            host::UnlockRec(h, file, campi.voluto, 1);
            esito.memorizzato = campi.voluto;
            return esito;
        }
        return esito;
    }
    esito.contesi = UnisciCampi(tipo, campi, attuale);
    esito.memorizzato = attuale;
    if (!esito.contesi.isEmpty()) {
        host::UnlockRec(h, file, attuale, 1);
        return esito;
    }
    // Both signs are required, a positive result and ErcodeFatto; the code is then kept before the
    // unlock below.
    esito.fatto = host::RiscritturaRec32(h, file, attuale) > 0 && host::SpGetErcode() == host::ErcodeFatto;
    esito.codice = host::SpGetErcode();
    if (!esito.fatto)
        rifiutato(esito, esito.codice);
    host::UnlockRec(h, file, attuale, 1);
    return esito;
}

}  // namespace cellarix
