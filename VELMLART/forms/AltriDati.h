#pragma once
// "Selezione Atri Dati per stampe varie da Articoli": the accounting and price-list columns, the
// deposit, the price lists, the movement period and the movement-change choices, handed back in
// StringaAltriDati.
#include "VELMLART/Stato.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace cellarix {
class CampoData;
namespace ui {
class StatusPanel;
}
}  // namespace cellarix

namespace cellarix::velmlart {

class AltriDati : public QDialog {
    Q_OBJECT
public:
    AltriDati(Stato& stato, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void Form_Load();
    void CmdOK_Click();
    void CmdExit_Click();
    void DatiInStampa_Click(int indice);
    void TData_Uscita();
    void TDataF_Uscita();
    QString selezioniCorrenti() const;
    bool vuota(const CampoData* data) const;

    Stato& stato_;
    int16_t InCaricamento = 0;

    QButtonGroup* DatiInStampa;
    std::array<QLineEdit*, 4> Listino{};
    QCheckBox* StampaSconti;
    QLineEdit* Deposito;
    QCheckBox* Da_Movimenti;
    CampoData* TData;
    CampoData* TDataF;
    QButtonGroup* Agg_Campi;
    QPushButton* CmdOK;
    QPushButton* CmdExit;
    ui::StatusPanel* pannello;
};

}  // namespace cellarix::velmlart
