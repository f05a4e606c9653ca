#pragma once
// The barcode generator's main form, "Genera Barcode per [v/astro]": the article selections, the kind
// of code and its numbering, the test or definitive run, the next free code; and its summary form.
#include "Barmaker/Generatore.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix::barmaker {

// The summary of a run, "Messaggio finale": shown without waiting, updated after every selected article.
class Fine : public QDialog {
    Q_OBJECT
public:
    explicit Fine(QWidget* parent = nullptr);
    void mostra(const Avanzamento& a, bool prova);
    void concludi(const QString& messaggio);

    QLabel* ArtLetti;
    QLabel* CodaggIns;
    QLabel* TempoTot;
    QLabel* Prova;
    QLabel* Messaggio;
};

class TipoOp : public QWidget {
    Q_OBJECT
public:
    explicit TipoOp(QWidget* parent = nullptr);
    ~TipoOp() override;

    // Start-up: host libraries, lists, host files. False when the program must end (the user has
    // been told).
    bool Form_Load();

    Selezioni selezioni() const;
    Fine* fine() const { return fine_; }

protected:
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void costruisci();
    void ChiudiArchiviBarcode();
    bool ApriArchiviBarcode();

    void OK_Click();
    // Says so and takes the focus back when campo names an article the master does not hold.
    bool articoloNonTrovato(QLineEdit* campo);
    void Trova_Click();
    void articolo_F4(QLineEdit* campo);
    void TipoBarcode_Uscita();
    void CodCliFor_Uscita();
    void SelArticoli_Uscita();

    qintptr handle_ = 0;
    bool caricato_ = false;
    QPointer<Fine> fine_;

    QLineEdit* daCodArt;
    QLineEdit* aCodArt;
    QLineEdit* daGrMerc;
    QLineEdit* sottoGrMerc;
    QLineEdit* SelArticoli;
    QCheckBox* Unico;
    QComboBox* TipoBarcode;
    QLineEdit* Primobcode;
    QLineEdit* Ultbcode;
    QLineEdit* Passo;
    QCheckBox* Alfa;
    QLineEdit* CodCliFor;
    QLabel* LabelRagsoc;
    QComboBox* IndPrezzoPeso;
    QLineEdit* Quantita;
    QLineEdit* CodSel;
    QPushButton* Trova;
    QButtonGroup* TipoOp_;
    QPushButton* OK;
    QPushButton* Esci;
    QPushButton* Command1;
};

}  // namespace cellarix::barmaker
