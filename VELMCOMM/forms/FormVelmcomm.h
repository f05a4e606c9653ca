#pragma once
// The add-on's main form "VastroVb": never shown, it carries the host control, whose events open the
// files (9), hand each saved journal entry to the commission processing (13, 14) and end the program
// (10).
#include "VELMCOMM/Provvigioni.h"
#include "platform/control/Vasocx32.h"

#include <QStringList>
#include <QWidget>

namespace cellarix::velmcomm {

class FormVelmcomm : public QWidget {
    Q_OBJECT
public:
    explicit FormVelmcomm(QWidget* parent = nullptr);

    control::Vasocx32& controllo() { return *Vasocx321; }
    Stato& stato() { return s_; }

private:
    void EventoApertura9();
    void EventoDocumento(const QString& testo);
    void EventoChiusura10(control::Hwnd finestra);
    void TrattaProvvigioni(const QString& CampiChiaveRecord);

    control::Vasocx32* Vasocx321;
    Stato s_;
    bool aperto_ = false;
    // An entry saved while another is being processed waits for it, and so does the end of the work.
    bool inCorso_ = false;
    QStringList inAttesa_;
    std::optional<control::Hwnd> chiusuraInAttesa_;
};

}  // namespace cellarix::velmcomm
