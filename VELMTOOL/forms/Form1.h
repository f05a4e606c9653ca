#pragma once
// The tool kit's menu "Tools Kit per V/astro": seven tools, each opened modally over the menu.
#include <QWidget>

class QButtonGroup;
class QPushButton;

namespace cellarix::velmtool {

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // Start-up. False when the program must end (the user has been told).
    bool Form_Load();
    void SceltaLAvoro_Click(int indice);

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void termina();

    QButtonGroup* SceltaLAvoro;
    QPushButton* CmdExit;
    bool avviato_ = false;
};

}  // namespace cellarix::velmtool
