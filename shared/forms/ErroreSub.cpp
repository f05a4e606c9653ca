#include "shared/forms/ErroreSub.h"

#include "platform/ui/Ui.h"

#include <new>

namespace cellarix {

namespace errore {

QString descrizione(int32_t numero)
{
    switch (numero) {
    case ChiamataNonValida: return QStringLiteral("Chiamata di routine o argomento non validi");
    case Overflow: return QStringLiteral("Overflow");
    case MemoriaEsaurita: return QStringLiteral("Memoria esaurita");
    case IndiceFuoriIntervallo: return QStringLiteral("Indice non incluso nell'intervallo");
    case NumeroFileNonValido: return QStringLiteral("Nome o numero di file non valido");
    case ErroreIO: return QStringLiteral("Errore di I/O della periferica");
    case AccessoNegato: return QStringLiteral("Errore di accesso al percorso/file");
    case PercorsoNonTrovato: return QStringLiteral("Impossibile trovare il percorso");
    case ErroreStampante: return QStringLiteral("Errore della stampante");
    default: return {};
    }
}

ErroreEsecuzione di(int32_t numero) { return ErroreEsecuzione(numero, descrizione(numero)); }

ErroreEsecuzione diFile(int32_t numero, const QString& file, const QString& causa)
{
    return ErroreEsecuzione(numero, descrizione(numero) + QStringLiteral(": ") + file + QStringLiteral(": ") + causa, file,
                            causa);
}

}  // namespace errore

std::pair<int32_t, QString> descriviErrore(const std::exception& e)
{
    if (const auto* err = dynamic_cast<const ErroreEsecuzione*>(&e))
        return {err->numero(), err->descrizione()};
    if (dynamic_cast<const std::overflow_error*>(&e))
        return {errore::Overflow, errore::descrizione(errore::Overflow)};
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return {errore::MemoriaEsaurita, errore::descrizione(errore::MemoriaEsaurita)};
    return {errore::ChiamataNonValida, QString::fromLocal8Bit(e.what())};
}

QString TestoErroreSub(const QString& nomeSub, int32_t numero, const QString& descrizione)
{
    return QStringLiteral("Si è verificato il seguente errore nella Sub ") + nomeSub + QStringLiteral(" :\n") +
           QString::number(numero) + QLatin1Char('-') + descrizione;
}

void MostraErroreSub(const QString& nomeSub, int32_t numero, const QString& descrizione)
{
    ui::messageBox(TestoErroreSub(nomeSub, numero, descrizione), QString(), ui::Buttons::OK, ui::Icon::Critical);
}

void MostraErroreSub(const QString& nomeSub, const std::exception& e)
{
    const auto [numero, descrizione] = descriviErrore(e);
    MostraErroreSub(nomeSub, numero, descrizione);
}

}  // namespace cellarix
