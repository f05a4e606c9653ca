/*
 * Turns an exception that ends a print into one error box and a false result. StampaProtetta runs
 * corpo; when a std::exception comes out, it discards the device, then asks nota for its text and
 * hands both to MostraErroreStampa. There the error's own description gains a line that
 * EsitoStampa builds from the device's option, file name and state, before MostraErroreSub shows
 * it.
 */
#include "shared/forms/StampaProtetta.h"

#include "platform/win/Windows.h"
#include "shared/forms/ErroreSub.h"
#include "shared/output/DispositivoUscita.h"

#include <QDir>

namespace cellarix {

namespace {

// What became of the print, naming where the device was writing: the file chosen (and what it holds),
// the preview's work file, or the printer.
// A file the error already names is not named again.
QString EsitoStampa(const DispositivoUscita& d, bool fileNominato)
{
    switch (d.opzioneScelta()) {
    case 0: {
        const auto stampante = d.stampanteCorrente();
        return QStringLiteral("La stampa su ") + (stampante ? NomeSuPorta(*stampante) : QStringLiteral("stampante")) +
               QStringLiteral(" non è stata completata.");
    }
    case 1:
        return QStringLiteral("La stampa a video (") + QDir::toNativeSeparators(win::resolvePath(d.NomeFileUscita)) +
               QStringLiteral(") non è stata completata.");
    case 2: {
        const QString file = d.fileIncompleto() ? QStringLiteral("il file contiene una stampa incompleta.")
                                                : QStringLiteral("il file è rimasto com'era.");
        if (fileNominato)
            return QStringLiteral("La stampa non è stata completata: ") + file;
        return QStringLiteral("La stampa nel file ") + QDir::toNativeSeparators(d.NomeFileUscita) +
               QStringLiteral(" non è stata completata: ") + file;
    }
    // An option other than 0, 1 or 2 gives an empty text, which MostraErroreStampa skips, so the
    // box gets no blank line.
    default:
        return QString();
    }
}

}  // namespace

void MostraErroreStampa(const DispositivoUscita& d, const QString& nomeSub, const std::exception& e,
                        const QString& nota)
{
    auto [numero, descrizione] = descriviErrore(e);
    const auto* esecuzione = dynamic_cast<const ErroreEsecuzione*>(&e);
    // An exception of another type counts as naming no file, so the line for option 2 gives the
    // path itself.
    const bool fileNominato = esecuzione && !esecuzione->file().isEmpty();
    for (const QString& riga : {EsitoStampa(d, fileNominato), nota})
        if (!riga.isEmpty())
            descrizione += QLatin1Char('\n') + riga;
    MostraErroreSub(nomeSub, numero, descrizione);
}

bool StampaProtetta(DispositivoUscita& d, const QString& nomeSub, const std::function<void()>& corpo,
                    const std::function<QString()>& nota)
{
    try {
        corpo();
        return true;
    } catch (const std::exception& e) {
        // The discard must precede the message: EsitoStampa asks fileIncompleto afterwards, so the
        // box describes the file as the discard left it. An empty nota is tested before the call,
        // since calling it would throw std::bad_function_call.
        d.scarta_dispositivo();
        MostraErroreStampa(d, nomeSub, e, nota ? nota() : QString());
        return false;
    }
}

}  // namespace cellarix
