#include "shared/host/LeggiAzienda.h"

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

}  // namespace cellarix
