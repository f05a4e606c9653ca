/*
 * A plain-text label whose two setters differ in how much they repaint: the panel alone, or its
 * whole window.
 */
#include "platform/ui/StatusPanel.h"

namespace cellarix::ui {

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setTextFormat(Qt::PlainText);
    setMinimumHeight(fontMetrics().height() + 6);
}

void StatusPanel::setCaption(const QString& text)
{
    // An unchanged text costs no repaint.
    if (text == this->text())
        return;
    setText(text);
    if (isVisible())
        repaint();
}

void StatusPanel::mostraAvanzamento(const QString& text)
{
    setText(text);
    if (isVisible())
        window()->repaint();
}

}  // namespace cellarix::ui
