/*
 * Scans the additional codes in key order and replaces each 12-character one with the form
 * VerificaBarcode generates. RettificaBarcode drives the scan and keeps the count, while correggi
 * handles one record: locked re-read, check for a duplicate, write of the new record, removal of
 * the old one. The outcome correggi returns decides whether the scan counts the record, passes
 * over it or stops. The record buffer of the scan must keep the key it was read with, because the
 * next read starts from it.
 */
#include "VELMLART/Barcode.h"

#include "VELMLART/Stato.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/barcode/VerificaBarcode.h"
#include "shared/records/PriceCodeRecords.h"
#include "shared/records/Record.h"
#include "shared/text/VbText.h"

namespace cellarix::velmlart {

namespace CA = rec::RecCodAgg;

namespace {

const QString kAttenzione = QStringLiteral("Attenzione!");

bool candidato(const rec::Record& r)
{
    // The stored code is trimmed before it is measured, so trailing blanks do not count towards
    // the 12 characters.
    return r.get(CA::TipoCodAgg) == QLatin1String("05") && r.get(CA::CodAggiuntivo).trimmed().size() == 12;
}

// Corretto is the only outcome that is counted. Invariato and Saltato let the scan go on, and
// Errore ends it, also when the user answered No to the question about an existing code.
enum class Esito { Corretto, Invariato, Saltato, Errore };

void errore(const QString& testo)
{
    ui::messageBox(testo + QStringLiteral(" La rettifica dei barcode è interrotta."), kTitolo, ui::Buttons::OK,
                   ui::Icon::Exclamation);
}

// Stores the record read by the scan with its corrected code. The record is read again under lock
// first, so that what another user changed meanwhile is kept (and a record that no longer needs the
// correction is left alone).
Esito correggi(qintptr h, const rec::Record& letto, const QString& corretto)
{
    // The lock is taken on a copy, so the scan's own record keeps the key it was read with.
    rec::Record originale = letto;
    if (host::LetturaEqRec32(h, host::file::CODAGG, 1, originale.image(), 1) <= 0) {
        const int16_t codice = host::SpGetErcode();
        if (codice == host::ErcodeChiaveInesistente)
            return Esito::Invariato;
        errore(QStringLiteral("Il barcode ") + letto.get(CA::CodAggiuntivo).trimmed() +
               QStringLiteral(" dell'articolo ") + letto.get(CA::CodArt).trimmed() +
               (codice == host::ErcodeRecordBloccato ? QStringLiteral(" è in uso da un altro utente.")
                                                     : QStringLiteral(" non può essere letto (errore") +
                                                           vb::Str(codice) + QStringLiteral(").")));
        return Esito::Errore;
    }
    const QString codice12 = originale.get(CA::CodAggiuntivo).trimmed();
    // The record may have changed between the scan and the lock; unless it still holds the same
    // 12-character code it is unlocked and left alone.
    if (!candidato(originale) || codice12 != letto.get(CA::CodAggiuntivo).trimmed()) {
        host::UnlockRec(h, host::file::CODAGG, originale.image(), 1);
        return Esito::Invariato;
    }

    const QString articolo = originale.get(CA::CodArt).trimmed();
    rec::Record nuovo = originale;
    // The article and the code are each stored in three fields, and all of them must change
    // together so that the record agrees under every key that uses them.
    nuovo.set(CA::InizioRec, u" ");
    nuovo.set(CA::CodArt, articolo);
    nuovo.set(CA::CodArt2, articolo);
    nuovo.set(CA::CodArt3, articolo);
    nuovo.set(CA::CodAggiuntivo, corretto);
    nuovo.set(CA::CodAggiuntivo2, corretto);
    nuovo.set(CA::CodAggiuntivo3, corretto);
    nuovo.set(CA::FlagPrezzoPeso, u"0");

    const QString di = QStringLiteral(" dell'articolo ") + articolo;
    // The look-up fills its buffer with what it finds, so it works on a copy and nuovo keeps the
    // values to be written.
    rec::Record esistente = nuovo;
    if (host::LetturaEqRec32(h, host::file::CODAGG, 1, esistente.image(), 0) > 0) {
        host::UnlockRec(h, host::file::CODAGG, originale.image(), 1);
        const ui::Answer risposta =
            ui::messageBox(QStringLiteral("Attenzione, il barcode ") + corretto + di +
                               QStringLiteral(" esiste già: il barcode ") + codice12 +
                               QStringLiteral(" resta com'è. Vuoi Continuare?"),
                           kAttenzione, ui::Buttons::YesNo, ui::Icon::None);
        // Answering No returns Errore without a further message, which stops the whole run and
        // makes it count as not completed.
        return risposta == ui::Answer::Yes ? Esito::Saltato : Esito::Errore;
    }

    // The new record is written before the old one is deleted, so a stop between the two steps
    // leaves both records rather than none.
    if (host::ScritturaRec32(h, host::file::CODAGG, nuovo.image()) <= 0) {
        // The error code is taken before the unlock, which is another call to the record manager
        // and could replace it.
        const int16_t codice = host::SpGetErcode();
        host::UnlockRec(h, host::file::CODAGG, originale.image(), 1);
        errore(QStringLiteral("Errore") + vb::Str(codice) + QStringLiteral(" nella scrittura del barcode ") + corretto +
               di + QStringLiteral(": il barcode ") + codice12 + QStringLiteral(" resta com'è."));
        return Esito::Errore;
    }
    host::UnlockRec(h, host::file::CODAGG, nuovo.image(), 1);

    if (host::CancellazioneRec32(h, host::file::CODAGG, 1, originale.image(), 0) <= 0) {
        const int16_t codice = host::SpGetErcode();
        // Both forms must not stay: the corrected one goes again, the original stays as it was.
        const bool tolto = host::CancellazioneRec32(h, host::file::CODAGG, 1, nuovo.image(), 0) > 0;
        host::UnlockRec(h, host::file::CODAGG, originale.image(), 1);
        errore(QStringLiteral("Errore") + vb::Str(codice) + QStringLiteral(" nella cancellazione del barcode ") +
               codice12 + di +
               (tolto ? QStringLiteral(": il barcode resta com'è.")
                      : QStringLiteral(": restano sia il barcode ") + codice12 + QStringLiteral(" che ") + corretto +
                            QStringLiteral(".")));
        return Esito::Errore;
    }
    return Esito::Corretto;
}

}  // namespace

int32_t RettificaBarcode(qintptr h, const std::function<void(const QString&)>& pannello, bool* completa)
{
    // Set by a read error or by an Errore from correggi, and reported at the end through completa.
    bool fermata = false;
    const auto mostra = [&pannello](const QString& testo) {
        if (pannello)
            pannello(testo);
    };
    int32_t corretti = 0;
    QString ultimoArticolo;
    rec::Record r(CA::type);
    // A good read and the end of the file are the two normal results; any other code is shown and
    // marks the run as failed. The loop then ends by itself, since it goes on only while the code
    // is ErcodeFatto.
    const auto erroreLettura = [&fermata](int16_t codice) {
        if (codice == host::ErcodeFatto || codice == host::ErcodeFineLettura)
            return;
        ui::messageBox(QStringLiteral("Errore ") + vb::Str(codice) + QStringLiteral(" nel ciclo di lettura dei barcode"),
                       kTitolo, ui::Buttons::OK, ui::Icon::Information);
        fermata = true;
    };
    host::LetturaFirstRec32(h, host::file::CODAGG, 3, r.image(), QString(), 0, 0);
    int16_t codice = host::SpGetErcode();
    erroreLettura(codice);
    // The scan goes on from the record it corrected (its key stays in the buffer): the corrected
    // code is no longer a candidate, so each code is corrected once and the file read once.
    while (codice == host::ErcodeFatto) {
        if (candidato(r)) {
            ultimoArticolo = r.get(CA::CodArt).trimmed();
            // VerificaBarcode works on this copy, so r still holds the 12-character code that
            // correggi compares with the stored one.
            QString codiceAgg = r.get(CA::CodAggiuntivo).trimmed();
            int16_t tipo = tipo_barcode::Ean13;
            int16_t generato = 0;
            VerificaBarcode(tipo, codiceAgg, generato);
            if (generato == 1) {
                const Esito esito = correggi(h, r, codiceAgg);
                if (esito == Esito::Errore) {
                    fermata = true;
                    break;
                }
                if (esito == Esito::Corretto) {
                    ++corretti;
                    mostra(QStringLiteral("N.BarCode variati=") + vb::Str(corretti) + QStringLiteral("Articolo:") +
                           ultimoArticolo);
                    // The question comes once, when the count is exactly 1000; after a Yes the run
                    // goes on to the end of the file. A No leaves the loop with fermata still
                    // false, so the run counts as complete.
                    if (corretti == 1000 &&
                        ui::messageBox(QStringLiteral("Prosegui con la elaborazion dei successivi 1000 BarCode ?"),
                                       kAttenzione, ui::Buttons::YesNo, ui::Icon::None) != ui::Answer::Yes)
                        break;
                }
            }
        } else {
            mostra(QStringLiteral("Ricerca Barcode in corso - N.BarCode variati=") + vb::Str(corretti) +
                   QStringLiteral("- Ultimo Articolo:") + ultimoArticolo);
        }
        host::LetturaNextRec32(h, host::file::CODAGG, r.image(), 3, QString(), 0, 0);
        codice = host::SpGetErcode();
        erroreLettura(codice);
    }
    if (completa)
        *completa = !fermata;
    return corretti;
}

}  // namespace cellarix::velmlart
