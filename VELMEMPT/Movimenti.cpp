#include "VELMEMPT/Movimenti.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/Records.h"

#include <QFile>


namespace cellarix::velmempt {

namespace {

QByteArray chiaveContatore(const QString& serie)
{
    rec::Record r(rec::RecContatore::type);
    r.set(rec::RecContatore::CodTabella, QStringLiteral("PN "));
    r.image().replace(4, 10, cp1252::encode(QStringLiteral("0 00000") + serie.left(1) + QStringLiteral("  ")));
    return r.image();
}

QString messaggio(const char* cosa, const QString& serie)
{
    return QStringLiteral("Non è stato %1 il contatore relativo alla lettera <%2> sul deposito <000>")
        .arg(QLatin1String(cosa), serie);
}

}  // namespace

OpzioniResi LeggiFileCantina(const QString& cartellaWindows)
{
    OpzioniResi o;
    QFile f(win::resolvePath(cartellaWindows + QStringLiteral("CANTINA.INI")));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& grezza : f.readAll().split('\n')) {
            QString riga = cp1252::decode(grezza);
            if (riga.endsWith(u'\r'))
                riga.chop(1);
            const QString chiave = riga.left(21).toUpper();
            const QString valore = riga.mid(22).toUpper();
            if (chiave == QLatin1String("CONT_RESI_DA_GEST_VUO")) {
                if (valore.left(2) == QLatin1String("SI"))
                    o.resoSuSaldo = true;
            } else if (chiave == QLatin1String("SERIE_NUMERAZIONERESI")) {
                o.serie = valore.left(1);
            } else if (chiave == QLatin1String("CAUS_RESI_DA_GEST_VUO")) {
                o.causaleResi = valore.left(3);
            } else if (chiave == QLatin1String("CAUS_SALD_DA_GEST_VUO")) {
                o.causaleSaldo = valore.left(3);
            }
        }
    }
    if (o.causaleResi.isEmpty())
        o.causaleResi = QStringLiteral("025");
    if (o.causaleSaldo.isEmpty())
        o.causaleSaldo = QStringLiteral("028");
    return o;
}

ContatoreResi::~ContatoreResi()
{
    Rilascia();
}

std::optional<int32_t> ContatoreResi::Prendi(const QString& serie, QString* errore)
{
    Rilascia();
    serie_ = serie;
    record_ = chiaveContatore(serie);
    QByteArray letto = record_;
    if (host::LetturaEqRec32(h_, host::file::TABAZI, 1, letto, 1) <= 0) {
        if (host::SpGetErcode() == host::ErcodeRecordBloccato) {
            *errore = QStringLiteral("Il contatore relativo alla lettera <") + serie +
                      QStringLiteral("> sul deposito <000> è in uso su un'altra postazione.");
            return std::nullopt;
        }
        // A new series: its counter starts at 0, written and kept locked until it is stored.
        if (host::ScritturaRec32(h_, host::file::TABAZI, record_) <= 0) {
            *errore = messaggio("creato", serie);
            return std::nullopt;
        }
        bloccato_ = true;
        return 0;
    }
    record_ = letto;
    bloccato_ = true;
    rec::Record r(rec::RecContatore::type);
    r.image() = record_;
    return int32_t(r.get(rec::RecContatore::ValoreContatore));
}

bool ContatoreResi::Registra(int32_t numero, QString* errore)
{
    rec::Record r(rec::RecContatore::type);
    r.image() = record_;
    r.set(rec::RecContatore::ValoreContatore, numero);
    record_ = r.image();
    const bool ok = bloccato_ && host::RiscritturaRec32(h_, host::file::TABAZI, record_) > 0;
    Rilascia();
    if (!ok)
        *errore = messaggio("aggiornato", serie_);
    return ok;
}

void ContatoreResi::Rilascia()
{
    if (bloccato_)
        host::UnlockRec(h_, host::file::TABAZI, record_, 1);
    bloccato_ = false;
}

}  // namespace cellarix::velmempt
