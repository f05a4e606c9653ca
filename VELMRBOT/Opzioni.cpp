/*
 * Sets part of the options to defaults, then overlays what the options file holds. Each option is
 * replaced only when its key is present, and its text is upper-cased first, so "si" counts as
 * "SI". Numbers go through one tolerant conversion, and the row position is bounded last.
 */
#include "VELMRBOT/Opzioni.h"

#include "shared/text/VbText.h"

#include <stdexcept>

namespace cellarix::velmrbot {

namespace {

// A number too large for 16 bits becomes 0 instead of an exception, so callers must cope with 0.
int16_t intero(const QString& testo)
{
    try {
        return vb::CInt(vb::Val(testo));
    } catch (const std::overflow_error&) {
        return 0;
    }
}

}  // namespace

void LeggiFileIni(OpzioniRegimb& o, const QString& file)
{
    o.FleggaSchedeArticoli = QStringLiteral("SI");
    o.RiStampa = QStringLiteral("NO");
    o.DepLav.clear();
    o.PosRiga = 1;
    o.FormatoA4 = false;
    const auto letto = OpzioniCantina::Leggi(file, o.illeggibile);
    if (!letto)
        return;
    const OpzioniCantina& c = *letto;
    const auto testo = [&](const char* chiave, int larghezza) {
        return c.Valore(QString::fromLatin1(chiave), larghezza).toUpper();
    };
    const auto presente = [&](const char* chiave) { return c.Presente(QString::fromLatin1(chiave)); };
    if (presente("FLEGGA_SCHEDEARTICOLI"))
        o.FleggaSchedeArticoli = testo("FLEGGA_SCHEDEARTICOLI", 2);
    if (presente("DEPOSITODILAVOROORDIN"))
        o.DepLav = testo("DEPOSITODILAVOROORDIN", 3);
    if (presente("STAMPA_REGISTRICANTIN"))
        o.RiStampa = testo("STAMPA_REGISTRICANTIN", 2);
    if (presente("POSIZIONEPEZZISURIGA2"))
        o.PosRiga = intero(testo("POSIZIONEPEZZISURIGA2", 2));
    if (presente("VINOSFUSODAMOVMACOLLI"))
        o.ColliSfuso = intero(testo("VINOSFUSODAMOVMACOLLI", 1));
    if (presente("STAMPA_R_IMBOTT_IN_A4"))
        o.FormatoA4 = testo("STAMPA_R_IMBOTT_IN_A4", 2) == QLatin1String("SI");
    // Unlike the A4 flag, "NO" here does not clear an earlier true.
    if (presente("STAMPA_R_IMBOTT_IN_OR") && testo("STAMPA_R_IMBOTT_IN_OR", 2) == QLatin1String("SI"))
        o.Orizzontale = true;
    if (presente("N_CAR_COLONNA_R_IMBOT")) {
        const int16_t larghezza = intero(testo("N_CAR_COLONNA_R_IMBOT", 2));
        // Zero or a negative number keeps the width already held in o.
        if (larghezza > 0)
            o.NCarColonna = larghezza;
    }
    // An entry of "0" ends as 1, and "40" as 17.
    if (o.PosRiga < 1)
        o.PosRiga = 1;
    if (o.PosRiga > 17)
        o.PosRiga = 17;
}

}  // namespace cellarix::velmrbot
