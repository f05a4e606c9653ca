#include "registers/Movimento.h"

#include "platform/ui/Ui.h"
#include "shared/records/Records.h"

#include <QDate>

#include <cmath>

namespace cellarix::registri {

namespace M = rec::RecMovmag;

bool MovimentoStampabile(const rec::Record& mov, const QString& titolo)
{
    const QString dataReg = mov.get(M::DataReg);
    const QDate data = QDate::fromString(dataReg, QStringLiteral("yyyyMMdd"));
    QString difetto;
    if (!std::isfinite(mov.get(M::QtaMov)))
        difetto = QStringLiteral("una quantità non valida");
    else if (!std::isfinite(mov.get(M::ValoreMov)))
        difetto = QStringLiteral("un valore non valido");
    else if (!data.isValid())
        difetto = QStringLiteral("una data di registrazione non valida (") + dataReg.trimmed() + QLatin1Char(')');
    if (difetto.isEmpty())
        return true;
    const QString quando = data.isValid() ? QStringLiteral(" del ") + data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    ui::messageBox(QStringLiteral("Il movimento doc. n. ") + mov.get(M::NumDoc).trimmed() + QLatin1Char('/') +
                       mov.get(M::TipoDocMov).trimmed() + quando + QStringLiteral(", articolo ") +
                       mov.get(M::CodArt).trimmed() + QStringLiteral(", deposito ") + mov.get(M::CodDep).trimmed() +
                       QStringLiteral(", ha ") + difetto + QStringLiteral(": il movimento viene scartato."),
                   titolo, ui::Buttons::OK, ui::Icon::Information);
    return false;
}

}  // namespace cellarix::registri
