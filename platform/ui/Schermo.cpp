#include "platform/ui/Schermo.h"

#include <QWidget>

namespace cellarix::ui {

QString FuoriSchermo(const QWidget& w)
{
    // A window laid out larger than its screen is shrunk at most to its minimum size: the larger of the
    // two is what the user gets.
    const QSize s = w.size().expandedTo(w.minimumSize()).expandedTo(w.minimumSizeHint());
    if (s.width() <= kLarghezzaSchermo && s.height() <= kAltezzaSchermo - kCorniceSchermo)
        return {};
    const QString nome = w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
    return QStringLiteral("the window %1 is %2x%3: larger than a %4x%5 screen")
        .arg(nome)
        .arg(s.width())
        .arg(s.height())
        .arg(kLarghezzaSchermo)
        .arg(kAltezzaSchermo);
}

}  // namespace cellarix::ui
