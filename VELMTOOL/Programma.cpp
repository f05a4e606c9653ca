/*
 * Holds the run-wide values in one function-local object, created at the first call, and reads the
 * deposit codes from the company tables.
 */
#include "VELMTOOL/Programma.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"

namespace cellarix::velmtool {

Programma& programma()
{
    static Programma p;
    return p;
}

QStringList CaricaTabellaDepositi(qintptr h)
{
    using rec::RecDeposito::CodDeposito;
    QStringList depositi;
    rec::Record d(rec::RecDeposito::type);
    // The first read that fails, at the start or midway, ends the loop; the codes gathered until
    // then are returned.
    for (int16_t r = host::LetturaFirstRec32(h, host::file::TABAZI, 1, d.image(), QStringLiteral("DP "));
         r > 0 && host::SpGetErcode() == host::ErcodeFatto;
         r = host::LetturaNextRec32(h, host::file::TABAZI, d.image(), 1, QStringLiteral("DP ")))
        depositi << d.get(CodDeposito);
    return depositi;
}

bool OffriCambioEsercizio(const QString& eseguibile)
{
    return eseguibile.size() >= 8 && eseguibile.right(8) == QLatin1String("VELMRTRA");
}

}  // namespace cellarix::velmtool
