#pragma once
// "Lista Gruppi Merceologici": up to ten goods groups, each with an optional subgroup, that the
// listing takes in place of the single group of the main form.
#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix::velmlart {

class CampiGruppo;

class ListaGrp : public QDialog {
    Q_OBJECT
public:
    // gruppiSelezionati: the list in force, shown again; OK replaces it, Ann. empties it.
    ListaGrp(QString& gruppiSelezionati, QWidget* parent = nullptr);
    ~ListaGrp() override;

private:
    void CmdOK_Click();
    void CmdAnnulla_Click();

    QString& GruppiSelezionati;
    std::array<QLineEdit*, 10> gruppo{};
    std::array<QLineEdit*, 10> sottogruppo{};
    std::array<QLabel*, 10> descr_gruppo{};
    std::array<QLabel*, 10> descr_Sgruppo{};
    std::array<CampiGruppo*, 10> campi{};
    QPushButton* CmdOK;
    QPushButton* CmdAnnulla;
};

}  // namespace cellarix::velmlart
