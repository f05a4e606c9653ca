#pragma once
// The masked date field: mask "99/99/9999", "_" (or the given character) in the places not typed yet,
// "d" or "D" for today, any other key but a digit, "/" and backspace refused with a beep.
#include <QLineEdit>

namespace cellarix {

class CampoData : public QLineEdit {
    Q_OBJECT
public:
    explicit CampoData(QWidget* parent = nullptr, QChar segnaposto = QLatin1Char('_'));

    // The text as the field shows it, placeholders included: "__/__/____" when nothing is typed.
    QString testo() const { return displayText(); }
    QString vuoto() const;

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    // A click past what is typed puts the cursor at the first place not typed yet: digits typed
    // after a gap would be taken for no date at all.
    void mousePressEvent(QMouseEvent* evento) override;

private:
    QChar segnaposto_;
};

// Completes a partly typed date into "dd/mm/yyyy". An empty field stays empty. A text that is no date
// gives false, a beep and the focus back to the field, and stays as typed.
bool CompletaData(CampoData& campo);

// The check of a date field when the work starts (OK, or the button that starts it). An empty field
// (nothing but "/", "_" and blanks) is true with an invalid *data: whether a date is required is the caller's rule. A
// date typed whole as GG/MM/AAAA is true with the date. Anything else (a partial date, an impossible
// one such as 31/02, letters) beeps, shows "Data non valida: ..." titled titolo, puts the focus on the
// field with its text selected, and is false; the field keeps what was typed.
bool ControllaCampoData(QLineEdit& campo, const QString& titolo, QDate* data = nullptr);

}  // namespace cellarix
