/*
 * Reads the settings for posting returned empties from a text file, one option a line, and fills
 * in default causals at the end. Keys are matched by position and without regard to case, so a
 * line that is indented or padded is passed over.
 */
#include "VELMEMPT/Movimenti.h"

#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"

namespace cellarix::velmempt {

OpzioniResi LeggiFileCantina(const QString& cartellaWindows)
{
    OpzioniResi o;
    const auto dati = LeggiCantinaIni(win::resolvePath(cartellaWindows + QStringLiteral("CANTINA.INI")), o.illeggibile);
    if (dati) {
        for (const QByteArray& grezza : dati->split('\n')) {
            QString riga = cp1252::decode(grezza);
            if (riga.endsWith(u'\r'))
                riga.chop(1);
            // The four keys are each 21 characters long, so the value starts at offset 22, after
            // one separator: CAUS_RESI_DA_GEST_VUO=031 gives 031.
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

}  // namespace cellarix::velmempt
