#pragma once
// The article window: a new article made from a model article with its additional code and list
// prices (tool 1), or the list prices of an existing article changed (tool 2).
#include "VELMTOOL/Listini.h"
#include "VELMTOOL/forms/Finestra.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix::rec {
class Record;
}

namespace cellarix::ui {
class StatusPanel;
}

namespace cellarix::velmtool {

class Form3 : public Finestra {
    Q_OBJECT
public:
    explicit Form3(QWidget* parent = nullptr);

    bool Form_Load();
    void Crea_Click();

private:
    void AttivaCampi();
    void CalcolaPrzDaPzStd();
    void GotFocusNewArtico();
    // The article read into the fields; a damaged number leaves its field empty, named in danneggiati.
    void MostraArticoloOrigine(QStringList& danneggiati);
    void AzzeraCampi();
    void LeggiGruppo();
    void LeggiClifor(QLineEdit* campo, QLabel* descri);
    void Articolo_F4();
    void Articolo_Uscita();
    void NewArtico_Uscita();
    void CostoStd_Uscita();
    void Gruppo_F4(QLineEdit* campo);
    void Fornitore_F4();
    void CatVino_Uscita();
    void PrL_Entrata(int i, bool prezzo);
    void ArtFor_F4();
    // The list of the additional codes beginning with prefisso; the line chosen, or "".
    QString ElencoArticoli(const QString& prefisso, const QString& fornitore);
    void Configura_Click();
    void Pulisci_Click();
    void depositiRiga(int i, QString& pannello);
    QString mascheraPrezzo(int i) const;
    // The name a number field goes by in a message: its label's words.
    QString nomeCampo(const QLineEdit* campo) const;
    // In the list price change, a cost or mark-up left as it came recomputes no price: Tab and the
    // click on "Salva" pass through them and would replace the prices typed by hand.
    bool ricalcolaUscendo(const QLineEdit* campo) const;
    // A message of the window; the field gets the focus back.
    void avviso(const QString& testo, QWidget* fuoco, bool critico = false);

    using Testo = std::function<QString(const QLineEdit*)>;
    // The window's fields carried into the article, each field's text as testo gives it.
    void campiArticolo(rec::Record& a, const QString& codice, const Testo& testo) const;
    // Which record of letti_ an image is: its file and key 1.
    static QByteArray chiaveLetta(int16_t file, const QByteArray& immagine);
    // In the list-price change, what was read with the article, for a save that carries what was typed
    // into what is stored then: the fields' texts as shown, and the records the save rewrites as read.
    void ricordaMostrati();

    bool variazione_ = false;
    QHash<const QLineEdit*, QString> mostrati_;
    QString tipoMostrato_;
    QHash<QByteArray, QByteArray> letti_;
    QSet<QByteArray> mancanti_;  // of letti_, the records that were not on file: the save makes them
    QString testoEntrata_;  // the cost's or mark-up's text when it took the focus
    QByteArray articolo_;  // the article read last, which a save writes back with the fields
    QString articoloMostrato_;  // in the list-price change, the code of the article the fields show
    TabellaListini t_;

    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QLabel* LabelCodice;
    QLineEdit* Articolo;
    QLabel* DesArt;
    QLineEdit* NewArtico;
    QLineEdit* DesArt1;
    QLineEdit* DesArt2;
    QLineEdit* UdiM;
    QLineEdit* UdiM2;
    QLineEdit* Formato;
    QLineEdit* Gruppo;
    QLineEdit* Sottog;
    QLabel* DesGru;
    QLineEdit* Fornitore;
    QLabel* DesFor;
    QLineEdit* ArtFor;
    QComboBox* TipoCodagg;
    QLineEdit* Peso_Netto;
    QLineEdit* Peso_Lordo;
    QLineEdit* Cat_Vino;
    QLabel* L_artExist;
    QLineEdit* CostoStd;
    QLabel* L_PrzLis[kListini];
    QLineEdit* PrzLis[kListini];
    QLineEdit* PrL[kListini];
    QLineEdit* Sc1_Lis[kListini];
    QLineEdit* Sc2_Lis[kListini];
    QLabel* DepLis;
    QPushButton* Crea;
    QPushButton* Pulisci;
    QPushButton* Configura;
    QPushButton* Esci;
    ui::StatusPanel* pannello;
};

}  // namespace cellarix::velmtool
