#pragma once
// The operations' parameters "Parametri per la Gestione delle Produzioni": the causals, series letter,
// waste percentage and unloaded-article mask of each operation's section of the parameter file.
#include "shared/config/ParametriMostrati.h"

#include <QDialog>

#include <array>
#include <vector>

class QLineEdit;
class QPushButton;

namespace cellarix::ui {
class StatusPanel;
}

namespace cellarix::velmcops {

class Form1 : public QDialog {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // Start-up. False when the program must end (the user has been told).
    bool Form_Load();

protected:
    void done(int r) override;

private:
    void Causale_Entrata(int i);
    void Causale_Uscita(int i);
    void Causale_F4(int i);
    // Desc_Cau(i) for the code Causale(i) holds, as the load shows it.
    void mostraDescrizione(int i);
    void Comferma_Click();
    // For a file found removed or emptied at the save: the sections it held that the next save will not
    // write back, as the box's last sentence.
    QString sezioniPerse(const SalvataggioParametri& esito) const;
    void chiudi();

    // Each parameter of the window: its section, key and field, in the order they are written.
    struct Voce {
        const QString* sezione;
        const QString* chiave;
        QLineEdit* campo;
    };
    std::vector<Voce> campi() const;
    QList<VoceParametro> voci() const;
    ParametriMostrati mostrati_;
    // The sections the file held when the window read it, in the file's order.
    QStringList sezioniLette_;

    bool caricato_ = false;
    std::array<QLineEdit*, 16> Causale{};
    std::array<QLineEdit*, 16> Desc_Cau{};
    std::array<QLineEdit*, 6> ParteAlfa{};
    std::array<QLineEdit*, 2> Perc_Sfrido{};
    std::array<QLineEdit*, 2> Art_Scarico{};
    QPushButton* Comferma;
    ui::StatusPanel* pannello;
};

}  // namespace cellarix::velmcops
