/*
 * Filters what is typed into numeric fields and words the messages about numbers that cannot be
 * used. For a stored record, the numbers go through TestoRegistrato with one shared list, which
 * AvvisaDanneggiati then turns into a single box. The key filter judges single characters and not
 * the whole text, so "1,,2" can be typed and the text must still be parsed when read.
 */
#include "VELMTOOL/forms/CampoNumerico.h"

#include "VELMTOOL/Listini.h"
#include "platform/ui/Ui.h"

#include <QKeyEvent>

#include <cmath>

namespace cellarix::velmtool {

QString TestoRegistrato(const QString& testo, double v, const QString& campo, QStringList& danneggiati)
{
    // Both must hold: a text that parses is still dropped when v is infinite or NaN.
    if (std::isfinite(v) && NumeroRegionale(testo))
        return testo;
    danneggiati << campo;
    return {};
}

void AvvisaDanneggiati(const QStringList& danneggiati, const QString& di, const QString& titolo)
{
    if (danneggiati.isEmpty())
        return;
    const QString campi = u'"' + danneggiati.join(QLatin1String("\", \"")) + u'"';
    const QString testo =
        danneggiati.size() == 1
            ? QStringLiteral("Il valore registrato nel campo ") + campi + u' ' + di +
                  QStringLiteral(" è danneggiato: il campo è lasciato vuoto e, se non viene corretto, sarà salvato come 0.")
            : QStringLiteral("I valori registrati nei campi ") + campi + u' ' + di +
                  QStringLiteral(" sono danneggiati: i campi sono lasciati vuoti e, se non vengono corretti, saranno "
                                 "salvati come 0.");
    ui::messageBox(testo, titolo, ui::Buttons::OK, ui::Icon::Exclamation);
}

QString NonNumero(const QString& testo, const QString& campo)
{
    return QStringLiteral("Il valore ") + testo.trimmed() + QStringLiteral(" del campo \"") + campo +
           QStringLiteral("\" non è un numero.");
}

CampoNumerico::CampoNumerico(QWidget* parent, const char* nome, bool segni, int larghezza)
    : QLineEdit(parent), segni_(segni)
{
    setObjectName(QString::fromLatin1(nome));
    setFixedWidth(larghezza);
}

void CampoNumerico::keyPressEvent(QKeyEvent* evento)
{
    const QString t = evento->text();
    // Keys without a single printable character, such as the arrows or Backspace, and Ctrl
    // shortcuts keep QLineEdit's own handling.
    if (t.size() != 1 || t[0].unicode() < 32 || (evento->modifiers() & Qt::ControlModifier)) {
        QLineEdit::keyPressEvent(evento);
        return;
    }
    const QChar c = t[0];
    if (c == u'.') {
        // A new event carries the comma so that QLineEdit inserts it at the cursor or over the
        // selection as usual; 12.5 typed becomes 12,5.
        QKeyEvent virgola(evento->type(), Qt::Key_Comma, evento->modifiers(), QStringLiteral(","));
        QLineEdit::keyPressEvent(&virgola);
        return;
    }
    if (c.isDigit() || c == u',' || (segni_ && (c == u'+' || c == u'-'))) {
        QLineEdit::keyPressEvent(evento);
        return;
    }
    ui::beep();
}

}  // namespace cellarix::velmtool
