/*
 * Provides a masked date entry and two ways to check it. The field filters keys as they are typed;
 * CompletaData then turns a partial entry into a full date, while ControllaCampoData accepts only
 * a whole date and explains a refusal in a box.
 */
#include "shared/forms/CampoData.h"

#include "platform/ui/Ui.h"
#include "shared/helpers/ControllaData.h"
#include "shared/helpers/Date.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace cellarix {

CampoData::CampoData(QWidget* parent, QChar segnaposto) : QLineEdit(parent), segnaposto_(segnaposto)
{
    // "9" of the original mask is an optional digit, "0" in Qt's.
    setInputMask(QStringLiteral("00/00/0000;") + segnaposto);
}

// Must match what displayText() gives for an untouched field, because CompletaData compares the
// two to recognise an empty entry.
QString CampoData::vuoto() const
{
    const QString due(2, segnaposto_);
    return due + QLatin1Char('/') + due + QLatin1Char('/') + QString(4, segnaposto_);
}

void CampoData::keyPressEvent(QKeyEvent* evento)
{
    const QString t = evento->text();
    // Only the keys that type a character are filtered; moving, deleting and the function keys pass.
    if (t.size() == 1 && (t[0].unicode() >= 0x20 || t[0].unicode() == 8) && t[0].unicode() != 0x7f) {
        int16_t keyAscii = int16_t(t[0].unicode());
        QString oggi;
        // The filter answers through both arguments: keyAscii set to 0 means the key is refused,
        // and a text in oggi replaces the whole field.
        FiltroTastiData(keyAscii, oggi);
        if (keyAscii == 0) {
            evento->accept();
            return;
        }
        if (!oggi.isEmpty()) {
            setText(oggi);
            evento->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(evento);
}

void CampoData::mousePressEvent(QMouseEvent* evento)
{
    QLineEdit::mousePressEvent(evento);
    // With "12/__/____" the first free place is 3, so a click at 8 moves the cursor back to 3. A
    // full field gives -1 and is left alone, as is a selection, which moving the cursor would
    // clear.
    const qsizetype libero = displayText().indexOf(segnaposto_);
    if (libero >= 0 && !hasSelectedText() && cursorPosition() > libero)
        setCursorPosition(int(libero));
}

bool CompletaData(CampoData& campo)
{
    QString testo = campo.testo();
    if (testo == campo.vuoto())
        return true;
    const qsizetype fine = testo.indexOf(QLatin1Char('_'));
    if (fine >= 0)
        testo.truncate(fine);
    const auto data = ConvertiData(testo);
    if (!data) {
        campo.setFocus();
        ui::beep();
        return false;
    }
    campo.setText(data->toString(QStringLiteral("dd/MM/yyyy")));
    return true;
}

bool ControllaCampoData(QLineEdit& campo, const QString& titolo, QDate* data)
{
    // Cleared first, so an empty or refused field never leaves the caller with an earlier date.
    if (data)
        *data = QDate();
    const QString testo = campo.text();
    // Only the mask's separators and placeholders: nothing typed.
    if (std::all_of(testo.cbegin(), testo.cend(), [](QChar c) { return c == u'/' || c == u'_' || c.isSpace(); }))
        return true;
    if (const std::optional<QDate> d = DataIntera(testo)) {
        if (data)
            *data = *d;
        return true;
    }
    ui::beep();
    // The box comes before setFocus, since it takes the focus while open. displayText() shows the
    // placeholders that text() leaves out of a masked field.
    ui::messageBox(QStringLiteral("Data non valida: ") + campo.displayText() +
                       QStringLiteral("\r\nIndicare una data esistente nella forma GG/MM/AAAA."),
                   titolo, ui::Buttons::OK, ui::Icon::Information);
    campo.setFocus(Qt::OtherFocusReason);
    campo.selectAll();
    return false;
}

}  // namespace cellarix
