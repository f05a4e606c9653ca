/*
 * Judges number fields one key at a time and warns about a mandatory field left blank. The filters
 * work on plain text, and the form that takes a QLineEdit first has TestoAlTasto remove the
 * selection the key would replace.
 */
#include "vuoti/FiltroTasti.h"

#include "platform/ui/Ui.h"

#include <QLineEdit>
#include <QWidget>

namespace cellarix::servizivuoti {

int FiltroTastiDecimale(const QString& testo, int KeyAscii, int decimali)
{
    // Control codes such as Backspace (8) and the space pass through.
    if ((KeyAscii >= 33 && KeyAscii <= 43) || KeyAscii == 45 || KeyAscii == 47 || (KeyAscii >= 58 && KeyAscii <= 255))
        return 0;
    const qsizetype virgola = testo.indexOf(u',');
    if (KeyAscii == 44 || KeyAscii == 46)
        return virgola >= 0 ? 0 : 44;
    // With "12,34" and two decimals any further digit is dropped, wherever the caret stands, as
    // its position is not given.
    if (KeyAscii >= 48 && KeyAscii <= 57 && virgola >= 0 && testo.mid(virgola + 1).trimmed().size() == decimali)
        return 0;
    return KeyAscii;
}

int FiltroTastiIntero(const QString& testo, int inizio, int KeyAscii)
{
    if ((KeyAscii >= 33 && KeyAscii <= 44) || KeyAscii == 46 || KeyAscii == 47 || (KeyAscii >= 58 && KeyAscii <= 255))
        return 0;
    if (KeyAscii == 45)
        return testo.contains(u'-') || inizio > 0 ? 0 : KeyAscii;
    // A digit here would end up before the sign, as in "5-12".
    if (KeyAscii >= 48 && KeyAscii <= 57 && testo.startsWith(u'-') && inizio == 0)
        return 0;
    return KeyAscii;
}

QString TestoAlTasto(const QLineEdit& campo, int* inizio)
{
    QString resto = campo.text();
    *inizio = campo.cursorPosition();
    if (campo.hasSelectedText()) {
        *inizio = campo.selectionStart();
        // With "123456" and "34" selected, this leaves "1256" and inizio 2.
        resto.remove(*inizio, campo.selectedText().size());
    }
    return resto;
}

int FiltroTastiIntero(const QLineEdit& campo, int KeyAscii)
{
    int inizio = 0;
    const QString resto = TestoAlTasto(campo, &inizio);
    return FiltroTastiIntero(resto, inizio, KeyAscii);
}

void CampoObbligatorio(QWidget* campo)
{
    if (!campo || !campo->isEnabled())
        return;
    ui::messageBox(campo->objectName() + QStringLiteral(" - Campo obbligatorio."),
                   QStringLiteral("ANAGRAFICA ARTICOLI BEVANDE"), ui::Buttons::OK, ui::Icon::Exclamation);
    campo->setFocus(Qt::OtherFocusReason);
}

}  // namespace cellarix::servizivuoti
