#pragma once
// The printer choice: lists the printers, accepts only one the host has configured (its "Lunghezza" is
// not 0), stores it as the suite's printer and sets IndiceStampante.
#include "shared/output/DispositivoUscita.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace cellarix {

class Frmlstamp : public QDialog {
    Q_OBJECT
public:
    explicit Frmlstamp(DispositivoUscita& dispositivo, QWidget* parent = nullptr);

    // The highlighted line, -1 for none: its index is a printer's position in the list.
    int selezione() const;

private:
    void ok_Click();

    DispositivoUscita& dispositivo_;
    QList<ui::Printer> stampanti_;
    QLabel* Label1;
    QListWidget* Lista;
    QPushButton* ok;
    QPushButton* annulla;
};

// The main form's "Scegli" button: asks for a printer and shows it in Nome_Stampante. A new printer
// after the program has printed asks for a restart and closes formPrincipale.
void scegli_Click(QLabel* Nome_Stampante, QWidget* formPrincipale, DispositivoUscita& dispositivo = cellarix::dispositivo());

}  // namespace cellarix
