#pragma once
// The main form of the article listing, "Stampe Parametriche da Articoli": its selections, the
// start-up and stop with the saved selections, the code fields and their look-ups, the goods-group
// fields, the listing options and the OK run.
#include "VELMLART/Stato.h"
#include "shared/forms/FormElenco.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix {
enum class ListaPseudoArticoli;
}

namespace cellarix::velmlart {

class FrmVbQuivel : public FormElenco {
    Q_OBJECT
public:
    explicit FrmVbQuivel(QWidget* parent = nullptr);
    ~FrmVbQuivel() override;

    // Start-up: saved selections, host libraries and files, defaults, printer, column labels. False
    // when a host file the program cannot do without did not open (the user has been told).
    bool Form_Load();

    Stato& stato() { return stato_; }
    // The fields as the run reads them.
    Selezioni selezioni() const;
    QString FilePreferenze() const { return filePreferenze_; }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void costruisci();
    void collegaCampi();
    void Form_Unload() override;

    void CmdOK_Click() override;
    void AltreSel_Click();
    void ListaGruppi_Click();

    // Code fields and look-ups.
    void articolo_F4(QLineEdit* campo, QLabel* descrizione);
    void articolo_Uscita(QLineEdit* campo, QLabel* descrizione, bool finale);
    void pseudo_F4(QLineEdit* campo, QLabel* descrizione, ListaPseudoArticoli lista);
    void pseudo_Uscita(QLineEdit* campo, QLabel* descrizione, ListaPseudoArticoli lista);
    void CercaConF4(int16_t tasto);
    void Codice_Fornitore_Uscita();

    // Options.
    void decimali_Uscita(QLineEdit* campo);
    void Sep_Campo_Uscita() override;
    void Selezioni_F4();
    void Selezioni_Uscita();
    void abilita(QLineEdit* campo, bool abilita);
    QString suggerimentoNoRic(int indice) const override;
    QString& ordineColonne() override { return stato_.CampiInStampa; }

    Stato stato_;
    QString filePreferenze_;
    bool RicercaInCorso = false;

    // Tipo Selezione
    QLineEdit* Da_Cod_articolo;
    QLineEdit* A_Cod_articolo;
    QLabel* Des_Da_Articolo;
    QLabel* Des_A_Articolo;
    QLineEdit* Selezioni_;
    QLineEdit* gruppo;
    QLineEdit* sottogruppo;
    QLabel* descr_gruppo;
    QPushButton* ListaGruppi;
    QLineEdit* codice_catvino;
    QLabel* descr1_catvino;
    QLineEdit* codice_contenitore;
    QLabel* descr_codice_contenitore;
    QLineEdit* codice_vuoto;
    QLabel* descr_codice_vuoto;
    QLineEdit* Codice_formato;
    QLabel* Descr_Formato;
    QLineEdit* Codice_Fornitore;
    QLabel* descr_Codice_Fornitore;
    QLineEdit* Cod_Stat;
    QLineEdit* Ndec;
    QLineEdit* Ndec_qta;
    QCheckBox* Stampa_Progr;
    QLabel* VisAltriDati;
    // Altre selezioni
    QCheckBox* No_Es_0;
    QCheckBox* No_Obsoleti;
    QCheckBox* Qta_x_Formato;
    QLineEdit* Valore;
    QPushButton* AltreSel;
};

}  // namespace cellarix::velmlart
