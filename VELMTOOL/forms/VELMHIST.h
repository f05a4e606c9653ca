#pragma once
// "Variazione Contabile Articoli su Storico": the historical accounting record of an article for one
// deposit (CONBAK) shown, changed, created and deleted.
#include "VELMTOOL/forms/Finestra.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix::velmtool {

class VELMHIST : public Finestra {
    Q_OBJECT
public:
    explicit VELMHIST(QWidget* parent = nullptr);

    bool Form_Load();

private:
    void ComboDepositi_Click();
    void Articolo_F4();
    void Articolo_Uscita();
    void Valore_Uscita(int i);
    void Nuovo_Click();
    void Elimina_Click();
    void AssegnaValoriAForm();
    bool aggiorna_record();
    // The record read last with the values, each value's text as testo gives it by its index.
    QByteArray recordDaiValori(const std::function<QString(int)>& testo) const;
    void prepara_nuovo();

    QString DepositoScelto;
    bool DatiModificati = false;
    QString TestoPrecedente;
    QByteArray conbak_;
    QStringList mostrati_;    // the values' texts as the record read last showed them
    QString articoloLetto_;   // the article whose record the buttons stand for

    QComboBox* ComboDepositi;
    QLineEdit* Articolo;
    QLineEdit* DesArt;
    QLineEdit* Valore[22];
    QPushButton* Nuovo;
    QPushButton* Elimina;
    QPushButton* annulla;
};

}  // namespace cellarix::velmtool
