#include "shared/host/Riscrittura.h"

#include "platform/host/RecordManager.h"

namespace cellarix {

QString MotivoErcode(int16_t codice)
{
    switch (codice) {
    case host::ErcodeFatto: return {};
    case host::ErcodeChiaveInesistente: return QStringLiteral("il record non esiste più");
    case host::ErcodeRecordBloccato: return QStringLiteral("il record è bloccato da un altro utente");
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
        if (esito.motivo.isEmpty())
            esito.motivo = MotivoErcode(host::ErcodeChiaveInesistente);
        host::UnlockRec(h, file, rec, 1);
        return esito;
    }
    cambia(rec);
    return RiscriviRecord(h, file, rec);
}

}  // namespace cellarix
