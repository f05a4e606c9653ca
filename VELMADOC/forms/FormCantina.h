#pragma once
// "FORM_CANTINA": the cellar data of a row of input type 2. Quantity, gross weight and tare are kept
// consistent, a grape degree takes density and Brix from the company's must table, and the row's
// article is checked to belong to winemaking. Confirmed, it rewrites the row's quantity and amount
// and keeps the fields for the cellar rows written under the article row.
#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix::velmadoc {

class VasVb;

class FormCantina : public QDialog {
    Q_OBJECT
public:
    FormCantina(VasVb& vasvb, QWidget* parent = nullptr);

private:
    void Form_Load();
    void Quantita_GotFocus();
    void Cantina_Input_LostFocus(int i);
    void Input_par_LostFocus(int i);
    void CalcolaTara();
    void CercaMosto();
    void VerificaArticolo(const QString& codice);
    void ConfermaCantina();
    // A refused number empties the box, which takes the focus back; false then.
    bool Controlla(QLineEdit* campo);

    VasVb& v_;
    std::array<QLineEdit*, 5> Input_par{};
    std::array<QLabel*, 4> Parametri{};
    std::array<QLineEdit*, 10> Cantina_Input{};
    std::array<QLabel*, 10> Cantina_desc{};
    QPushButton* Cantina_ok;
};

}  // namespace cellarix::velmadoc
