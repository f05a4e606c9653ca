/*
 * Restricts what is typed into a line edit to capital letters and, when the focus leaves, reduces
 * its text to one character. A filter object on the field passes each typed character through
 * AlfaDocTasto, then drops it, replaces it or lets the field handle it.
 */
#include "shared/forms/AlfaDoc.h"

#include "platform/ui/Ui.h"
#include "shared/forms/Convenzioni.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace cellarix {

int AlfaDocTasto(int tasto)
{
    if ((tasto >= 'A' && tasto <= 'Z') || tasto == 8)
        return tasto;
    // For example 'c' is 99, and 99 - 97 + 65 gives 67, 'C'.
    if (tasto >= 'a' && tasto <= 'z')
        return tasto - 'a' + 'A';
    ui::beep();
    return 0;
}

namespace {

class FiltroAlfaDoc final : public QObject {
public:
    explicit FiltroAlfaDoc(QLineEdit* campo) : QObject(campo) {}

    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        auto* campo = static_cast<QLineEdit*>(oggetto);
        if (evento->type() == QEvent::KeyPress) {
            const QString t = static_cast<QKeyEvent*>(evento)->text();
            // Only keys that type a character are filtered; moving, deleting and function keys pass.
            if (t.size() != 1 || (t[0].unicode() < 0x20 && t[0].unicode() != 8) || t[0].unicode() == 0x7f)
                return false;
            const int tasto = AlfaDocTasto(t[0].unicode());
            if (tasto == 0)
                return true;
            // A converted letter is inserted here, replacing any selection, and the event is
            // consumed; otherwise the field would type the lower-case letter too.
            if (tasto != t[0].unicode()) {
                campo->insert(QString(QChar(tasto)));
                return true;
            }
            return false;
        }
        if (evento->type() == QEvent::FocusOut) {
            // Another window taking the front is no leaving.
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
            if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
                return false;
            QPalette p = campo->palette();
            p.setColor(QPalette::Active, QPalette::Base, kColoreNormale);
            p.setColor(QPalette::Inactive, QPalette::Base, kColoreNormale);
            campo->setPalette(p);
            const QString testo = campo->text();
            // "AB" becomes "B". The event still goes on to the field, which does its own focus
            // handling with the reduced text.
            campo->setText(testo.isEmpty() ? QStringLiteral(" ") : testo.right(1));
        }
        return false;
    }
};

}  // namespace

void ApplicaAlfaDoc(QLineEdit* campo)
{
    // The field owns the filter as its parent. Qt runs the filter installed last first, hence the
    // required order after installaCampo.
    campo->installEventFilter(new FiltroAlfaDoc(campo));
}

}  // namespace cellarix
