#pragma once
// "FORM_MISURE": up to eight measure lines of a row of input type 3 or 4 (pieces, base, height and,
// for type 4, depth) summed into the row's quantity. Confirmed, it rewrites the row's descriptions,
// quantity and amount and keeps the lines for the measure rows written under the article row.
#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix::velmadoc {

class VasVb;

class FormMisure : public QDialog {
    Q_OBJECT
public:
    FormMisure(VasVb& vasvb, QWidget* parent = nullptr);

private:
    void Form_Load();
    void CalcolaTotaleMisure();
    void MisuraUscita(std::array<QLineEdit*, 8>& colonna, int i);
    void TotaleQta_LostFocus();
    void Misure_ok_Click();
    void CreaRigaCorpoMisure();

    VasVb& v_;
    std::array<QLineEdit*, 8> Pezzi{};
    std::array<QLineEdit*, 8> Base{};
    std::array<QLineEdit*, 8> Altezza{};
    std::array<QLineEdit*, 8> Profond{};
    QLineEdit* RigaUnoArt;
    QLineEdit* RigaDueArt;
    QLineEdit* TotaleQta;
    QLabel* Label5;
    QCheckBox* StampaSuFattura;
    QPushButton* Misure_ok;
};

}  // namespace cellarix::velmadoc
