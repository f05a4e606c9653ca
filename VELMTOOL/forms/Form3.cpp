#include "VELMTOOL/forms/Form3.h"

namespace cellarix::velmtool {

Form3::Form3(QWidget* parent) : Finestra(parent)
{
    setObjectName(QStringLiteral("Form3"));
}

bool Form3::Form_Load()
{
    return true;
}

}  // namespace cellarix::velmtool
