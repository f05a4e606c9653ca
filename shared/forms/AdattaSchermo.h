#pragma once
// A form taller than the smallest screen the suite is used on (platform/ui/Schermo.h) keeps its
// fields in a scroll area, so that its buttons and every field stay within reach.
class QWidget;

namespace cellarix {

// Moves the form's box layout into a scroll area when its minimum height does not fit the screen's
// usable height, and opens the form at that height; a form that fits is left as it is.
void AdattaAlloSchermo(QWidget& form);

}  // namespace cellarix
