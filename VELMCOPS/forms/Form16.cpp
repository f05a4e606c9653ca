#include "VELMCOPS/forms/Form16.h"

namespace cellarix::velmcops {

Form16::Form16(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form16"));
}

Form16::~Form16() = default;

bool Form16::Form_Load()
{
    return true;
}

}  // namespace cellarix::velmcops
