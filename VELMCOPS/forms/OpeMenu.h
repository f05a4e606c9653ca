#pragma once
// The menu "Operazioni di Cantina": eight operations and the exit; each operation opens only when the
// causals its section of the parameter file names exist.
#include <QWidget>

#include <array>

class QPushButton;

namespace cellarix::velmcops {

class OpeMenu : public QWidget {
    Q_OBJECT
public:
    explicit OpeMenu(QWidget* parent = nullptr);
    ~OpeMenu() override;

    // Start-up. False when the program must end (the user has been told).
    bool Form_Load();

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void SceltaLAvoro_Click(int indice);
    void termina();

    bool caricato_ = false;
    std::array<QPushButton*, 8> SceltaLAvoro{};
    QPushButton* CmdExit;
};

}  // namespace cellarix::velmcops
