#pragma once
// The production window of bottling and packaging: the product loaded, its bill of materials exploded
// into the component grid (quantity formulas resolved with the INPUTQTA dialog), the components
// corrected by hand, the run posted.
#include <QDialog>
#include <QString>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace cellarix {
class CampoData;
namespace ui {
class StatusPanel;
}
}  // namespace cellarix

namespace cellarix::velmcops {

struct Movimento;

// "Sostituzione valori su Qta": asks the value of one letter of a formula.
class INPUTQTA : public QDialog {
    Q_OBJECT
public:
    INPUTQTA(const QString& articolo, const QString& formula, QChar lettera, QWidget* parent = nullptr);
    // The value given as a number text, or the letter itself while none was given.
    QString ValoreSostituito;

protected:
    void done(int r) override;

private:
    void QtaSost_Uscita();
    QLineEdit* QtaSost;
};

class Form16 : public QDialog {
    Q_OBJECT
public:
    explicit Form16(QWidget* parent = nullptr);
    ~Form16() override;

    // Start-up. False when the program must end (the user has been told).
    bool Form_Load();

protected:
    void done(int r) override;

private:
    void costruisci();
    QString sezione() const;

    void cod_p_Uscita();
    void QTA_Uscita();
    void Command1_Click();
    void Command3_Click();
    QList<Movimento> Produzione() const;

    void InizializzaGriglia();
    void PreparaGriglia();
    void PulisciGriglia();
    void PulisciCampi();
    void CalcolaValScarico();
    void Grid1_Click(int riga);
    void CmdArt_Click(int i);
    void ARTICOLO_Uscita();
    void QTA_UTI_Uscita();
    void PERDITE_Uscita();
    bool passoArticolo(const QString& codice, const QString& flagCosto, QByteArray& articolo, bool& vino,
                       double& esistenza);
    void passoRiga(const QString& nr, const QString& codice, const QString& descrizione, const QString& um,
                   const QString& formula, bool vino, double esistenza);
    void aggiungiRiga(const QStringList& celle);

    bool caricato_ = false;
    QString ArticoloDaScaricare;
    float CapacitaProdotto = 0;
    QString ValoreUnitario0;
    QString CostoComponente;
    int rigaCorrente_ = -1;  // the grid's data row that is current; -1 the header row
    // The component the explosion works on and its formula, named when the explosion fails.
    QString componenteInEsame_;
    QString formulaInEsame_;
    bool esplosioneFallita_ = false;  // the grid lacks components: the run is not to be posted
    bool esplosioneAnnullata_ = false;  // ... because the user left a value prompt

    QLabel* Label5;
    QLabel* Label7;
    QLineEdit* Perc_Sfrido;
    QLineEdit* AlfaDoc;
    QLineEdit* NumeroDoc;
    QComboBox* ComboDepositi;
    CampoData* DataDoc;
    QGroupBox* Frame3;
    QLineEdit* NumeroApprov;
    CampoData* DataApprov;
    QLineEdit* Numero_Lotto;
    QLineEdit* cod_p;
    QLineEdit* des_p;
    QLineEdit* QTA;
    QLabel* Label4;
    QTableWidget* Grid1;
    QLineEdit* ARTICOLO;
    QLineEdit* DESCRIZIONE;
    QLineEdit* UM;
    QLineEdit* QTA_UTI;
    QLineEdit* PERDITE;
    QLineEdit* CST_ST;
    std::array<QPushButton*, 3> CmdArt{};
    QPushButton* Command1;
    QPushButton* Command3;
    QPushButton* Command2;
    ui::StatusPanel* pannello;
};

}  // namespace cellarix::velmcops
