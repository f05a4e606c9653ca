/*
 * Stores a movement through the host library in two passes, a validation and then the write, and
 * afterwards reads it back to set its register flags. The answer tells how far it got: Rifiutata
 * and NonScritta come before the movement is stored, NonRiletta and NonMarcata after it, when it
 * exists without the wanted flags confirmed. The flag readers at the top give a movement's marks
 * as Windows-1252 bytes.
 */
#include "registers/Registrazioni.h"

#include "platform/host/RecordManager.h"
#include "platform/host/movimenti/Movimenti.h"
#include "platform/ui/Ui.h"
#include "registers/Unita.h"
#include "shared/codec/Cp1252.h"
#include "shared/helpers/MessaggiValidazione.h"
#include "shared/host/Depositi.h"
#include "shared/records/MovementRow.h"
#include "shared/records/Records.h"

namespace cellarix::registri {

namespace M = rec::RecMovmag;
namespace R = rec::RecRMov;

namespace {

// Fixed-width cut; NULs, such as those of a padded row, become blanks in the text.
QString campo(const QByteArray& riga, int inizio, int larghezza)
{
    QByteArray b = riga.mid(inizio, larghezza);
    b.replace('\0', ' ');
    return cp1252::decode(b);
}

}  // namespace

QByteArray FlagRegistri(const rec::Record& mov)
{
    const QByteArrayView flag = mov.bytes(M::FlagRegistri);
    return cp1252::isAscii(flag) ? flag.toByteArray() : cp1252::encode(cp1252::decode(flag));
}

// Spares the conversion of the whole field when the first byte is plain ASCII.
char PrimoFlagRegistri(const rec::Record& mov)
{
    const char primo = mov.bytes(M::FlagRegistri).front();
    return static_cast<unsigned char>(primo) < 0x80 ? primo : FlagRegistri(mov).at(0);
}

// riga is padded in place to 400 bytes, so the caller's array may grow. motivo may be null and is
// filled only on Rifiutata.
EsitoRegistrazione RegistraMovimento(qintptr h, QByteArray& riga, int16_t PosInd, bool marcaSchede, QString* motivo)
{
    if (riga.size() < 400)
        riga.append(QByteArray(400 - riga.size(), '\0'));
    QByteArray esiti = QByteArray(100, '0') + QByteArray(1, '\0');
    MessaggiValidazione messaggi;
    const int16_t valida = host::ExS_ValidateRMov(h, riga, esiti, 1);
    messaggi.CaricaMessaggiValidazione();
    const auto rifiutata = [&] {
        if (motivo)
            *motivo = messaggi.ComponiMessaggiValidazione(0, 31, cp1252::decode(esiti));
        return EsitoRegistrazione::Rifiutata;
    };
    if (valida == host::EsitoMovCampoErrato || valida == host::EsitoMovCodiceMancante)
        return rifiutata();
    if (valida != host::EsitoMovFatto)
        return EsitoRegistrazione::NonScritta;
    const QString avvisi = messaggi.ComponiMessaggiValidazione(34, 44, cp1252::decode(esiti));
    // Warnings are shown but do not stop the registration.
    if (!avvisi.isEmpty())
        ui::messageBox(avvisi, QStringLiteral(" Warnings"), ui::Buttons::OK, ui::Icon::Information);
    const int16_t registrata = host::ExS_ToRMov(h, riga, esiti, 1, 0, 0);
    if (registrata == host::EsitoMovCampoErrato || registrata == host::EsitoMovCodiceMancante)
        return rifiutata();
    if (registrata != host::EsitoMovFatto)
        return EsitoRegistrazione::NonScritta;
    PuntoDiArresto("registrazione");

    // The library numbers the movement with the company counter and leaves the counter on it.
    rec::Record mov(M::type);
    mov.set(M::InizioRec, u" ");
    mov.set(M::CodDep, campo(riga, 0, 3));
    mov.set(M::ProgrMov, u"000000");
    mov.set(M::CodArt, campo(riga, 3, 13));
    mov.set(M::DataReg, campo(riga, 151, 8));
    mov.set(M::DataDocMov, campo(riga, 16, 8));
    mov.set(M::TipoDocMov, campo(riga, 33, 1));
    mov.set(M::NumDoc, campo(riga, 27, 6));
    // The counter has to be read while it still stands on this movement, before another one is
    // numbered; 37 gives 00037.
    mov.set(M::RigaMov, (QStringLiteral("00000") + QString::number(LeggiParametroPAZ(h))).right(5));
    host::LetturaEqRec32(h, 8, 1, mov.image(), 0);
    if (host::SpGetErcode() != host::ErcodeFatto)
        return EsitoRegistrazione::NonRiletta;
    QString flag = QStringLiteral(" NN     ");
    if (marcaSchede)
        flag[0] = u'S';
    // PosInd is 1-based and must lie within 1 to 8: with marcaSchede and PosInd 2 the flags become
    // SSN and five blanks.
    flag[PosInd - 1] = u'S';
    mov.set(M::FlagRegistri, flag);
    host::RiscritturaRec32(h, 8, mov.image());
    // Read before the unlock can set a code of its own.
    const bool scritto = host::SpGetErcode() == host::ErcodeFatto;
    host::UnlockRec(h, 8, mov.image(), 1);
    return scritto ? EsitoRegistrazione::Fatto : EsitoRegistrazione::NonMarcata;
}

}  // namespace cellarix::registri
