/*
 * Adds key filtering and focus callbacks to edit boxes through Qt event filters, and recolours
 * boxes through their palettes. InstallaTasti attaches a FiltroTasti that sees the box's events
 * first and swallows the keys it refuses; InstallaUscita goes through the shared field conventions
 * instead. A box can have both, each with its own callbacks.
 */
#include "VELMADOC/forms/CampiRiga.h"

#include "platform/ui/Ui.h"
#include "shared/forms/Convenzioni.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace cellarix::velmadoc {

namespace {

class FiltroTasti final : public QObject {
public:
    // The box is the filter's parent, so Qt deletes the filter with it and eventFilter can find
    // the box through parent().
    FiltroTasti(QLineEdit* campo, TastiCampo tasti) : QObject(campo), tasti_(std::move(tasti)) {}

    bool eventFilter(QObject*, QEvent* evento) override
    {
        if (evento->type() == QEvent::FocusIn && tasti_.entrata) {
            tasti_.entrata();
            return false;
        }
        if (evento->type() == QEvent::FocusOut && tasti_.uscita) {
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
            auto* campo = static_cast<QWidget*>(parent());
            // Switching windows, opening a popup or hiding the dialog does not count as leaving
            // the box.
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && campo->window()->isVisible())
                tasti_.uscita();
            return false;
        }
        if (evento->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (tasti_.invio)
                tasti_.invio();
            // Enter is swallowed even without a callback, so it never reaches the dialog's default
            // button.
            return true;
        }
        const QString t = k->text();
        // Arrows give no text and Backspace gives a control character, so editing keys pass
        // whatever the allowed set is.
        if (tasti_.ammessi.isEmpty() || t.isEmpty() || t[0].unicode() < 32 || t[0].unicode() == 127 ||
            tasti_.ammessi.contains(t[0]))
            return false;
        if (tasti_.beep)
            ui::beep();
        return true;
    }

private:
    TastiCampo tasti_;
};

}  // namespace

void InstallaTasti(QLineEdit* campo, TastiCampo tasti)
{
    campo->installEventFilter(new FiltroTasti(campo, std::move(tasti)));
}

void InstallaTasti(QLineEdit* campo, const QString& ammessi, bool beep, std::function<void()> invio,
                   std::function<void()> entrata, std::function<void()> uscita)
{
    TastiCampo t;
    t.ammessi = ammessi;
    t.beep = beep;
    t.invio = std::move(invio);
    t.entrata = std::move(entrata);
    t.uscita = std::move(uscita);
    InstallaTasti(campo, std::move(t));
}

void InstallaUscita(QWidget* campo, std::function<void()> uscita, std::function<void()> entrata)
{
    Campo c;
    c.uscita = std::move(uscita);
    c.entrata = std::move(entrata);
    installaCampo(campo, nullptr, std::move(c));
}

void Disabilita(QWidget* campo)
{
    QPalette p = campo->palette();
    // Only the Disabled colour changes, so the box regains its own background once enabled.
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Button));
    campo->setPalette(p);
    campo->setEnabled(false);
}

void Evidenzia(QWidget* campo)
{
    QPalette p = campo->palette();
    p.setColor(QPalette::Active, QPalette::Base, kColoreFuoco);
    // Inactive is set too, so the colour stays when another window comes to the front.
    p.setColor(QPalette::Inactive, QPalette::Base, kColoreFuoco);
    campo->setPalette(p);
}

}  // namespace cellarix::velmadoc
