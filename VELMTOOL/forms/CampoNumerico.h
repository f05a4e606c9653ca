#pragma once
// A field of the article tools that takes a number as typed: "." becomes ",", digits, "," (and, when
// asked, "+" and "-") pass, any other character sounds a beep and is dropped.
#include <QLineEdit>
#include <QStringList>

namespace cellarix::velmtool {

// The text a field shows of a stored number (testo, v): unchanged, or empty with the field's name
// added to danneggiati when the number is damaged (no number, infinite, or a magnitude only an
// exponent writes, as text or another type read as a number gives): no field reads that back.
QString TestoRegistrato(const QString& testo, double v, const QString& campo, QStringList& danneggiati);

// The one box that tells the damaged numbers of a record, by their fields' names; di names the
// record ("dell'articolo X"). Nothing when none is damaged.
void AvvisaDanneggiati(const QStringList& danneggiati, const QString& di, const QString& titolo);

// The refusal of a text that is no number, by the field's name.
QString NonNumero(const QString& testo, const QString& campo);

class CampoNumerico : public QLineEdit {
    Q_OBJECT
public:
    CampoNumerico(QWidget* parent, const char* nome, bool segni, int larghezza = 80);

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    bool segni_;
};

}  // namespace cellarix::velmtool
