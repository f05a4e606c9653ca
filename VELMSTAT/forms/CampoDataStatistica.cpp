#include "VELMSTAT/forms/CampoDataStatistica.h"

#include <QKeyEvent>

namespace cellarix::velmstat {

void CampoDataStatistica::keyPressEvent(QKeyEvent* evento)
{
    // The mask takes digits alone: any other character is dropped before the common date keys see it.
    const QString t = evento->text();
    if (t.size() == 1 && t[0].unicode() >= 0x20 && t[0].unicode() != 0x7f && !t[0].isDigit()) {
        evento->accept();
        return;
    }
    QLineEdit::keyPressEvent(evento);
}

}  // namespace cellarix::velmstat
