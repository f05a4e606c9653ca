#pragma once
// The smallest screen the suite is used on is 1366x768: every window must fit it whole, title bar
// and the desktop's panel included.
#include <QString>

class QWidget;

namespace cellarix::ui {

inline constexpr int kLarghezzaSchermo = 1366;
inline constexpr int kAltezzaSchermo = 768;
// What the window manager's title bar and the desktop's panel take of the screen's height.
inline constexpr int kCorniceSchermo = 70;

// Why the window w, at its present size, does not fit that screen, or, shown on a screen at least that
// large, lies partly off it; an empty text when it fits.
// Without posizione only the size counts (a window about to be placed).
QString FuoriSchermo(const QWidget& w, bool posizione = true);

}  // namespace cellarix::ui
