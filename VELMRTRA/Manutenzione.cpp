// The maintenance operations a run of the options file applies to each selected movement: flag
// transformation, unmark, mark, currency reset, and the two cancellations.
#include "VELMRTRA/Regcom.h"

#include "platform/host/RecordManager.h"
#include "shared/helpers/FormattaColonna.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include <stdexcept>

namespace cellarix::velmrtra {

namespace A = rec::RecAngart;
namespace M = rec::RecMovmag;

namespace {

double valore(const QString& t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

QString sinistra(const QString& t)
{
    qsizetype i = 0;
    while (i < t.size() && t.at(i) == u' ')
        ++i;
    return t.mid(i);
}

QString dataBreve(QString aaaammgg)
{
    int16_t tipo = 3;
    return FormattaColonna(aaaammgg, tipo, 6, 0);
}

bool si(const QString& v)
{
    return v == QLatin1String("SI");
}

}  // namespace

void Regcom::Manutenzione(const rec::Record& letto, const AzioniForm& form)
{
    const OpzioniRegcom& o = opzioni;
    const auto pannello = [&](const char* azione) {
        form.pannello([&] {
            return QLatin1String(azione) + letto.get(M::CodArt) + QStringLiteral("n.doc.") + letto.get(M::NumDoc) +
                   QLatin1Char('/') + letto.get(M::TipoDocMov) + QStringLiteral(" del ") +
                   dataBreve(letto.get(M::DataDocMov));
        });
    };

    // M1 to M4 on a record; true when it is to be written.
    const auto applica = [&](rec::Record& mov) {
        QString flag = vb::padCut(mov.get(M::FlagRegistri), 8);
        const QString prima = flag;
        const int p = PosInd - 1;
        // M1.
        if (o.SFleggaSchedeArticoli != QLatin1String("NO")) {
            const int n = int(valore(o.SFleggaSchedeArticoli));
            const QString v = vb::padCut(o.ValCampo, 2);
            if (n >= 0 && n < 8 && flag.at(n).toUpper() == v.at(0))
                flag[n] = v.at(1);
        }
        // M2.
        if (si(o.SFleggaRegistriCantina)) {
            const QChar c = flag.at(p).toUpper();
            if (c == u'C' || c == u'S')
                flag[p] = u' ';
            if (flag.at(5).toUpper() == u'S')
                flag[5] = u' ';
        }
        // M3.
        if (si(o.FleggaRegistriCantina)) {
            const QChar c = flag.at(p);
            if (c == u' ' || c == u'C' || c == u'S')
                flag[p] = u'c';
            const QString causale = mov.get(M::CodCausale);
            if (flag.at(5) == u' ' && (causale == QLatin1String("245") || causale == QLatin1String("250")))
                flag[5] = u'S';
        }
        bool cambia = flag != prima;
        mov.set(M::FlagRegistri, flag);
        // M4: done whenever the movement is in the home currency, whether or not it differs.
        if (si(o.AzzeraCodiceCambio) && valore(mov.get(M::CodValuta)) == 0) {
            mov.set(M::CambioValuta, 1.0);
            mov.set(M::CodValuta, u"  ");
            mov.set(M::ValoreValuta, mov.get(M::ValoreMov));
            cambia = true;
        }
        return cambia;
    };

    // M5. The change goes onto the movement as stored now, read with its lock.
    rec::Record prova = letto;
    if (applica(prova)) {
        pannello("  Riscrive il movimento ");
        rec::Record mov = letto;
        host::LetturaEqRec32(handle, 8, 1, mov.image(), 1);
        if (host::SpGetErcode() == host::ErcodeFatto) {
            applica(mov);
            if (host::RiscritturaRec32(handle, 8, mov.image()) == 1)
                ++PMovMag;
            else
                ++ManutenzioniFallite;
            host::UnlockRec(handle, 8, mov.image(), 1);
        } else {
            ++ManutenzioniFallite;
        }
    }

    // The cancellations delete this very movement (its key 1): key 2, the originating document, is
    // shared by many movements.
    bool cancellato = false;
    const auto cancella = [&] {
        pannello("  Cancella il movimento ");
        if (host::CancellazioneRec32(handle, 8, 1, letto.image(), 0) == 1) {
            ++PMovMag;
            cancellato = true;
        } else {
            ++ManutenzioniFallite;
        }
    };
    // M6.
    if (!o.AzzeraMovimentiDeposito.isEmpty()) {
        const bool altroDoc = valore(o.TrattaRegistriCantina_NumDoc) != 0 &&
                              sinistra(o.TrattaRegistriCantina_NumDoc) != sinistra(letto.get(M::NumDoc));
        const bool altraAlfa = !o.TrattaRegistriCantina_AlfDoc.trimmed().isEmpty() &&
                               sinistra(o.TrattaRegistriCantina_AlfDoc) != sinistra(letto.get(M::TipoDocMov));
        const bool altraCausale = valore(o.TrattaRegistriCantina_codCau) != 0 &&
                                  valore(o.TrattaRegistriCantina_codCau) != valore(letto.get(M::CodCausale));
        if (!altroDoc && !altraAlfa && !altraCausale)
            cancella();
    }
    // M7. A movement M6 has already cancelled is not there to cancel again.
    if (si(o.AzzeraMovimentiCantina) && !cancellato && EsisteArticolo(letto.get(M::CodArt)) &&
        articolo_.get(A::GruppoMerc).toUpper() == QLatin1String("TV") &&
        articolo_.get(A::SottogruppoMerc).toUpper() == SottogruppoCat &&
        (valore(o.TrattaRegistriCantina_codCau) == 0 ||
         valore(o.TrattaRegistriCantina_codCau) == valore(letto.get(M::CodCausale))))
        cancella();
}

}  // namespace cellarix::velmrtra
