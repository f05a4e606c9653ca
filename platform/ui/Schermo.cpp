#include "platform/ui/Schermo.h"

#include <QScreen>
#include <QWidget>

namespace cellarix::ui {

QString FuoriSchermo(const QWidget& w, bool posizione)
{
    const QString nome = w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
    // A window laid out larger than its screen is shrunk at most to its minimum size: the larger of the
    // two is what the user gets.
    const QSize s = w.size().expandedTo(w.minimumSize()).expandedTo(w.minimumSizeHint());
    if (s.width() > kLarghezzaSchermo || s.height() > kAltezzaSchermo - kCorniceSchermo)
        return QStringLiteral("the window %1 is %2x%3: larger than a %4x%5 screen")
            .arg(nome)
            .arg(s.width())
            .arg(s.height())
            .arg(kLarghezzaSchermo)
            .arg(kAltezzaSchermo);
    // Where it stands tells only on a screen as large as the smallest one: on a smaller one any large
    // window runs off it.
    const QScreen* schermo = w.screen();
    if (!posizione || !w.isVisible() || !schermo)
        return {};
    const QRect area = schermo->geometry();
    if (area.width() < kLarghezzaSchermo || area.height() < kAltezzaSchermo)
        return {};
    const QRect cornice = w.frameGeometry();
    if (area.contains(cornice))
        return {};
    return QStringLiteral("the window %1 at %2,%3 %4x%5 runs off the %6x%7 screen")
        .arg(nome)
        .arg(cornice.x())
        .arg(cornice.y())
        .arg(cornice.width())
        .arg(cornice.height())
        .arg(area.width())
        .arg(area.height());
}

}  // namespace cellarix::ui
