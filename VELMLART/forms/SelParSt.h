#pragma once
// "Lista Selezioni Particolari": the operation codes that Selezioni accepts in place of a pattern.
// Its answer is Scelta(1): the first 9 characters of the chosen line, or "" when cancelled.
#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace cellarix::velmlart {

class SelParSt : public QDialog {
    Q_OBJECT
public:
    explicit SelParSt(QWidget* parent = nullptr);

    static const QStringList& testi();
    void reject() override;

protected:
    bool event(QEvent* evento) override;

private:
    void scegli();

    QListWidget* List1;
    QPushButton* ok;
    QPushButton* cancel;
};

}  // namespace cellarix::velmlart
