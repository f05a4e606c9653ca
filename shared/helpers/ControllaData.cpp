#include "shared/helpers/ControllaData.h"

#include "shared/helpers/Date.h"
#include "shared/text/VbText.h"

#include <QDate>

#include <optional>
#include <stdexcept>

namespace cellarix {

namespace {

double valore(const QString& t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 1e9;
    }
}

}  // namespace

bool ControllaData(const QString& data)
{
    const QString giorno = data.mid(0, 2);
    const QString mese = data.mid(3, 2);
    const QString anno = data.mid(6, 4);
    if (giorno.trimmed().isEmpty() || valore(giorno) > 31)
        return false;
    if (mese.trimmed().isEmpty() || valore(mese) > 12)
        return false;
    if (anno.trimmed().size() < 4)
        return false;
    const std::optional<QDate> d = ConvertiData(data.trimmed());
    if (!d || !d->isValid())
        return false;
    return *d != QDate(9999, 1, 1);
}

}  // namespace cellarix
