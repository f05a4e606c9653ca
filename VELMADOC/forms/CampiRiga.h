#pragma once
// The behaviour the row dialogs give their number boxes: the characters a box takes (others
// dropped, with a beep or silently), what Enter does, and the colours of a box that is not typed in.
#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

namespace cellarix::velmadoc {

inline const QString kTastiNumero = QStringLiteral("0123456789+-,.");

struct TastiCampo {
    QString ammessi;                // empty: any character
    bool beep = true;               // a dropped character beeps
    std::function<void()> invio;    // Enter; nothing when empty
    std::function<void()> entrata;  // the box takes the focus
    std::function<void()> uscita;   // the user leaves the box (not another window taking the front)
};
void InstallaTasti(QLineEdit* campo, TastiCampo tasti);
void InstallaTasti(QLineEdit* campo, const QString& ammessi, bool beep = true, std::function<void()> invio = {},
                   std::function<void()> entrata = {}, std::function<void()> uscita = {});

// The suite's field conventions (colours) with a leave check, and with an arrival too.
void InstallaUscita(QWidget* campo, std::function<void()> uscita, std::function<void()> entrata = {});

// A box shown in the button-face colour and closed to the user, or back to its white.
void Disabilita(QWidget* campo);
// A box painted yellow whether or not it has the focus.
void Evidenzia(QWidget* campo);

}  // namespace cellarix::velmadoc
