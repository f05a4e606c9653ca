#include "VELMTOOL/forms/VELMHIST.h"

namespace cellarix::velmtool {

VELMHIST::VELMHIST(QWidget* parent) : Finestra(parent)
{
    setObjectName(QStringLiteral("VELMHIST"));
}

bool VELMHIST::Form_Load()
{
    return true;
}

}  // namespace cellarix::velmtool
