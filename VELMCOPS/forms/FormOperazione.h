#pragma once
// The single-product operation windows: transfer and declassing (Form17), improving blend (Form18),
// enrichment (Form19), lees removal (Form20) and approval (Form21). One design, told apart by the
// operation: which product frames, notes and approval fields they have and which rows they post.
#include <QDialog>
#include <QString>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix {
class CampoData;
namespace ui {
class StatusPanel;
}
}  // namespace cellarix

namespace cellarix::velmcops {

enum class Operazione { Travasi, Taglio, Arricchimento, Sfecciatura, Approvazione };

class FormOperazione : public QDialog {
    Q_OBJECT
public:
    FormOperazione(Operazione operazione, QWidget* parent = nullptr);
    ~FormOperazione() override;

    // Start-up. False when the program must end (the user has been told).
    bool Form_Load();

protected:
    void done(int r) override;

private:
    void costruisci();
    QString sezione() const;
    bool haProdotto(int i) const;
    bool haQuantita(int i) const;
    bool haNote() const;

    void AlfaDoc_Uscita();
    void cod_p_Uscita(int i);
    void QTA_Uscita(int i);
    void Command1_Click();
    QList<struct Movimento> righe() const;
    void svuota();

    Operazione op_;
    bool caricato_ = false;
    std::array<QString, 3> ValoreUnitario;

    QComboBox* ComboDepositi;
    QLineEdit* NumeroDoc;
    QLineEdit* AlfaDoc;
    CampoData* DataDoc;
    std::array<QGroupBox*, 3> Frame1{};
    std::array<QLineEdit*, 3> cod_p{};
    std::array<QLineEdit*, 3> des_p{};
    std::array<QLineEdit*, 3> QTA{};
    std::array<QLineEdit*, 3> valore{};
    std::array<QLabel*, 3> Label4{};
    QLabel* Label3_2 = nullptr;
    std::array<QLineEdit*, 2> Nota{};
    QLineEdit* NumeroApprov = nullptr;
    CampoData* DataApprov = nullptr;
    QPushButton* Command1;
    QPushButton* Command2;
    ui::StatusPanel* pannello;
};

}  // namespace cellarix::velmcops
