/*
 * Builds the help file's path from the running program's folder and passes it to ui::requestHelp.
 */
#include "shared/helpers/CellarixHelp.h"

#include "platform/ui/Ui.h"

#include <QCoreApplication>

namespace cellarix {

QString FileGuida()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/CELLARIX.HLP");
}

void CellarixHelp()
{
    ui::requestHelp(FileGuida());
}

}  // namespace cellarix
