#pragma once
// The choice between the wine and the olive-oil register, asked once at start-up.
#include <QDialog>

class QButtonGroup;

namespace cellarix::velmrtra {

class Sce_Reg : public QDialog {
    Q_OBJECT
public:
    explicit Sce_Reg(QWidget* parent = nullptr);
    // "CAT" (wine, also when the window is closed without "Conferma") or "CAO" (oil).
    QString SottogruppoCat() const { return sottogruppo_; }

private:
    QButtonGroup* SS_Tp_Reg;
    QString sottogruppo_ = QStringLiteral("CAT");
};

}  // namespace cellarix::velmrtra
