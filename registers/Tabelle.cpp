/*
 * Loads a register's wine categories and formats into memory in one pass over file 1, then answers
 * lookups from those lists. Codes and capacities of formats share an index, as do categories and
 * their excise values, so entries must be added in pairs. Lookups give positions from 1, with 0 or
 * an empty text for not found. A category's position travels as text behind its description, and
 * PosizioneCategoria takes it out again.
 */
#include "registers/Tabelle.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include <stdexcept>

namespace cellarix::registri {

namespace A = rec::RecAngart;

void TabelleRegistro::svuota()
{
    CatVin.clear();
    AccisaCatVin.clear();
    CodFormati.clear();
    CapFormati.clear();
    EsisteF100 = false;
}

void TabelleRegistro::InitCatForTap(qintptr h, const OpzioniTabelle& o, const QString& titolo)
{
    // Without this a second load would append to the first one's rows.
    svuota();
    QString codice100;
    rec::Record a(A::type);
    host::LetturaFirstRec32(h, 1, 1, a.image(), QString(), 0, 0);
    for (; host::SpGetErcode() == host::ErcodeFatto; host::LetturaNextRec32(h, 1, a.image(), 1, QString(), 0, 0)) {
        if (a.get(A::GruppoMerc) != QLatin1String("TV"))
            continue;
        const QString sotto = a.get(A::SottogruppoMerc).toUpper();
        const QString codice = a.get(A::CodArt);
        if (sotto == QLatin1String("FRM")) {
            if (PFormati() + 1 > o.NFormati) {
                ui::beep();
                ui::messageBox(QStringLiteral("Raggiunto il numero massimo dei Formati Gestibili"), titolo,
                               ui::Buttons::OK, ui::Icon::Information);
                // Ends the whole pass, so categories further on in the file are not loaded either.
                break;
            }
            const float capacita = a.get(A::Capacita);
            // Only a warning: the format still enters the table with capacity 0.
            if (capacita == 0) {
                ui::beep();
                ui::messageBox(QStringLiteral("Il Formato ") + codice +
                                   QStringLiteral(" ha la quantita' del formato a 0."),
                               titolo, ui::Buttons::OK, ui::Icon::Information);
            }
            // Held back to be added after the loop, so that it takes the last position;
            // formatoAggiunto is not called for it.
            if (o.formato100InFondo && capacita == 100) {
                EsisteF100 = true;
                codice100 = codice;
                continue;
            }
            CodFormati << codice;
            CapFormati << capacita;
            if (o.formatoAggiunto)
                o.formatoAggiunto(a);
        } else if (!o.sottogruppoCat.isEmpty() && (sotto == QLatin1String("CAT") || sotto == QLatin1String("CAO"))) {
            if (PCatVin() + 1 > o.NCatVin) {
                ui::beep();
                ui::messageBox(o.categoriePiene, titolo, ui::Buttons::OK, ui::Icon::Information);
                break;
            }
            if (sotto != o.sottogruppoCat)
                continue;
            // Fixed widths, 13 for the code and 30 for the description: CercaCatVino and
            // PosizioneCategoria cut at these columns.
            CatVin << vb::padCut(codice, 13) +
                          vb::padCut(o.descrizioneCat ? o.descrizioneCat(a) : a.get(A::DescrArt), 30);
            AccisaCatVin << (o.accisa ? o.accisa(codice) : 0.0);
        }
    }
    if (EsisteF100) {
        CodFormati << codice100;
        CapFormati << 100.0f;
    }
}

QString TabelleRegistro::CercaCatVino(const QString& codCat) const
{
    // Compared with 13 stored characters, so a shorter code matches only if padded to that width.
    const QString cercato = codCat;
    for (qsizetype i = 0; i < CatVin.size(); ++i)
        if (CatVin[i].left(13) == cercato)
            return CatVin[i].mid(13) + vb::Str(double(i + 1));
    return QString();
}

// Exact float comparison, the first match winning: with capacities 0.75 and 1.5, asking 1.5 gives
// 2.
int16_t TabelleRegistro::CercaFormato(float capacita) const
{
    for (qsizetype i = 0; i < CapFormati.size(); ++i)
        if (CapFormati[i] == capacita)
            return int16_t(i + 1);
    return 0;
}

int16_t PosizioneCategoria(const QString& risultato)
{
    try {
        // The position follows the 30 characters of description: the third category gives 3, and
        // an empty result, from a category not found, gives 0.
        return int16_t(vb::Val(QStringView(risultato).mid(30)));
    } catch (const std::overflow_error&) {
        return 0;
    }
}

bool SegnalaFormatoSconosciuto(FormatoSconosciuto modo, const QString& codArt, const QString& titolo)
{
    ui::beep();
    const QString testo =
        QStringLiteral("L'Articolo ") + codArt + QStringLiteral(" ha un Formato Sconosciuto; il movimento viene scartato.");
    // True lets the run go on: here at once, below only on a Yes.
    if (modo == FormatoSconosciuto::Avviso) {
        ui::messageBox(testo, titolo, ui::Buttons::OK, ui::Icon::Information);
        return true;
    }
    return ui::messageBox(testo + QStringLiteral("\r\n Prosegui ?"), QStringLiteral("Attenzione!"), ui::Buttons::YesNo,
                          ui::Icon::None) == ui::Answer::Yes;
}

}  // namespace cellarix::registri
