#include "VELMTOOL/forms/CampoNumerico.h"

#include "platform/ui/Ui.h"

#include <QKeyEvent>

namespace cellarix::velmtool {

CampoNumerico::CampoNumerico(QWidget* parent, const char* nome, bool segni, int larghezza)
    : QLineEdit(parent), segni_(segni)
{
    setObjectName(QString::fromLatin1(nome));
    setFixedWidth(larghezza);
}

void CampoNumerico::keyPressEvent(QKeyEvent* evento)
{
    const QString t = evento->text();
    if (t.size() != 1 || t[0].unicode() < 32 || (evento->modifiers() & Qt::ControlModifier)) {
        QLineEdit::keyPressEvent(evento);
        return;
    }
    const QChar c = t[0];
    if (c == u'.') {
        QKeyEvent virgola(evento->type(), Qt::Key_Comma, evento->modifiers(), QStringLiteral(","));
        QLineEdit::keyPressEvent(&virgola);
        return;
    }
    if (c.isDigit() || c == u',' || (segni_ && (c == u'+' || c == u'-'))) {
        QLineEdit::keyPressEvent(evento);
        return;
    }
    ui::beep();
}

}  // namespace cellarix::velmtool
