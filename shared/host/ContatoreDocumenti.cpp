/*
 * Reads, creates and advances one document-number counter under a record lock. The constructor
 * builds the record's key, Leggi fetches the record and may keep it locked, and Registra rewrites
 * it and lets it go. record_ serves as key, as buffer and as the argument of the unlock, so it
 * must stay on the same counter for the object's whole life.
 */
#include "shared/host/ContatoreDocumenti.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "shared/text/VbText.h"

namespace cellarix {

namespace Cont = rec::RecContatore;

QString MessaggioContatore(const QString& cosa, const QString& lettera, const QString& deposito)
{
    return QStringLiteral("Non è stato %1 il contatore relativo alla lettera <%2> sul deposito <%3>")
        .arg(cosa, lettera, deposito);
}

ContatoreDocumenti::ContatoreDocumenti(qintptr h, const QString& deposito, const QString& lettera) : h_(h)
{
    rec::Record r(Cont::type);
    // The code takes 10 bytes from offset 4, as many as are replaced, so the record keeps its
    // length. Deposit "001" with letter "A" gives "0 00001A  ".
    r.set(Cont::CodTabella, QStringLiteral("PN "));
    // The code: "0", a blank, "00", the deposit, the letter and two blanks.
    r.image().replace(4, 10, cp1252::encode(QStringLiteral("0 00") + vb::padCut(deposito, 3) + vb::padCut(lettera, 1) +
                                            QStringLiteral("  ")));
    record_ = r.image();
}

ContatoreDocumenti::~ContatoreDocumenti()
{
    // Frees the counter when the caller leaves without Registra.
    Rilascia();
}

ContatoreDocumenti::Lettura ContatoreDocumenti::Leggi(bool blocca, bool crea)
{
    // A lock from an earlier read goes first, while bloccato_ still tells of it.
    Rilascia();
    // The read works on a copy, so a failed one leaves the key in record_ intact for the creation
    // below.
    QByteArray letto = record_;
    if (host::LetturaEqRec32(h_, host::file::TABAZI, 1, letto, blocca ? 1 : 0) > 0 && host::SpGetErcode() == 0) {
        record_ = letto;
        bloccato_ = blocca;
        valore_ = rec::Record(Cont::type, record_).get(Cont::ValoreContatore);
        return Lettura::Letto;
    }
    // Tested before crea, so that a counter held elsewhere is not taken for a missing one and
    // written anew.
    if (host::SpGetErcode() == host::ErcodeRecordBloccato)
        return Lettura::Bloccato;
    if (!crea)
        return Lettura::Mancante;
    rec::Record nuovo(Cont::type, record_);
    nuovo.set(Cont::ValoreContatore, 0);
    record_ = nuovo.image();
    valore_ = 0;
    // A write leaves the record locked: kept so when asked, released at once otherwise.
    if (host::ScritturaRec32(h_, host::file::TABAZI, record_) < 0 || host::SpGetErcode() != 0)
        return Lettura::NonCreato;
    // Set even when blocca is false, because Rilascia unlocks only when this is true.
    bloccato_ = true;
    if (!blocca)
        Rilascia();
    return Lettura::Creato;
}

// Needs a preceding Leggi that left the lock; without it nothing is written and the result is
// false. The lock is dropped on success and on failure alike, so the next number needs a new
// locked read.
bool ContatoreDocumenti::Registra(int32_t numero)
{
    rec::Record r(Cont::type, record_);
    r.set(Cont::ValoreContatore, numero);
    record_ = r.image();
    const bool ok = bloccato_ && host::RiscritturaRec32(h_, host::file::TABAZI, record_) > 0 && host::SpGetErcode() == 0;
    if (ok)
        valore_ = numero;
    Rilascia();
    return ok;
}

void ContatoreDocumenti::Rilascia()
{
    if (bloccato_)
        host::UnlockRec(h_, host::file::TABAZI, record_, 1);
    bloccato_ = false;
}

}  // namespace cellarix
