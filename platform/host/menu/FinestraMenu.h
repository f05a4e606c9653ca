#pragma once
// The host menu: lists the menu entries of the host configuration under their groups and starts the
// chosen program from the programs' folder, in the host's folder, with the environment the menu has.
#include "platform/host/menu/VociMenu.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace cellarix::menu {

class FinestraMenu : public QWidget {
    Q_OBJECT
public:
    explicit FinestraMenu(QString cartellaProgrammi, QWidget* parent = nullptr);

    // Reads the entries again (the programs write their own entries when they start).
    void aggiorna();
    // Starts the program of the highlighted entry; false (after saying why) when it could not.
    bool avvia();

    // The names of the programs started from this menu that are still running.
    QStringList programmiAperti() const;

protected:
    bool event(QEvent* evento) override;
    // Quitting while programs it started are open asks first, naming them.
    void closeEvent(QCloseEvent* evento) override;

private:
    // The folder a program starts in: the host's folder of the configuration, else the programs' own.
    QString cartellaAvvio() const;

    struct Avviato {
        qint64 pid;
        QString nome;
        QString percorso;
    };
    QList<Avviato> avviati_;
    QString cartellaProgrammi_;
    QList<VoceMenu> voci_;
    QListWidget* Voci;
    QLabel* Stato;
    QPushButton* CmdAvvia;
    QPushButton* CmdEsci;
};

}  // namespace cellarix::menu
