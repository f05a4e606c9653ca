#pragma once
// A field of the article tools that takes a number as typed: "." becomes ",", digits, "," (and, when
// asked, "+" and "-") pass, any other character sounds a beep and is dropped.
#include <QLineEdit>

namespace cellarix::velmtool {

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
