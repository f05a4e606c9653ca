#pragma once
// The article editor "Anagrafica articoli vini e bevande ": one article of the article master at a
// time, with the suite's wine and beverage fields and its pseudo-articles of group "TV". Its start-up
// also installs the suite (host menu entries, the add-on's block, the empties database).
#include "VELMEDIT/Articolo.h"
#include "shared/records/Record.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QTimer;

namespace cellarix::ui {
class StatusPanel;
}

namespace cellarix::velmedit {

class articoli : public QWidget {
    Q_OBJECT
public:
    explicit articoli(QWidget* parent = nullptr);
    ~articoli() override;

    // The start-up; false when the program must end (the user has been told why).
    bool Form_Load();

protected:
    bool event(QEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void costruisci();
    QLineEdit* campo(QWidget* cornice, const char* nome, int lunghezza, int x, int y, int larghezza);
    QLabel* etichetta(QWidget* cornice, const QString& testo, int x, int y);
    QLabel* descrizione(QWidget* cornice, const char* nome, int x, int y, int larghezza);
    QGroupBox* cornice(const char* nome, const QString& titolo, int x, int y, int larghezza, int altezza);

    // Record commands and navigation.
    void nuovo_Click();
    void elimina_Click();
    void ripristina_Click();
    void precedente_Click();
    void successivo_Click();
    void spostamento(bool avanti);
    void vai_prec();
    void vai_succ();
    void verifica_scorrimento();
    bool salvaPrimaDiProseguire();  // the save question answered Yes; false when the save failed
    void AggiornaTabVuo_Click();
    void crea_tabella_vuoti();
    void Form_Unload();

    // Display and enabling.
    void mostra_record();
    void abilita_campi();
    void disabilita_campi();
    void pos_campi(int alto);
    void posiziona(int posizione);
    void scelta_gruppo();
    void visualizza_gruppo();
    void prepara_nuovo();
    bool controlla_campi();
    bool crea_record();
    bool aggiorna_record();
    CampiArticolo campiForm() const;
    void pulsante(QPushButton* p, bool attivo);
    void marcaModificato();

    // Field events.
    void entrata(QWidget* w);
    void uscita(QWidget* w);
    bool tasto(QWidget* w, QKeyEvent* e);
    bool tastoForm(QWidget* w, int carattere);
    void f4(QWidget* w);
    void listaPseudoArticoli(QLineEdit* campo);
    // The code checks of the fields' leaves: true when the code is accepted (or blank where that is allowed).
    bool controlloCategoria();
    bool controlloPseudoArticolo(QLineEdit* campo);
    bool controlloContrassegno();
    bool controlloCodiceIva();
    bool controlloContropartita();
    bool codiceDelFuocoAccettato();
    void uscitaGruppo();
    void uscitaSottogruppo();
    void uscitaMoltiplicatore();
    void uscitaQuantita(QLineEdit* campo);
    QString suggerimento(QWidget* w) const;
    void numeroNonValido(QLineEdit* campo);

    // Reads of the host files into a record of the caller's.
    bool leggiArticolo(const QString& codice, rec::Record& articolo);

    // Controls.
    QFrame* cont = nullptr;
    QScrollBar* barra = nullptr;
    ui::StatusPanel* pannello = nullptr;
    QGroupBox *l_codart, *l_descrizione, *l_catvino, *Frame3, *l_gruppo, *l_um, *l_civa, *l_cod, *l_cric;
    QLineEdit *codice_articolo, *descr1, *descr2, *codice_catvino, *gruppo, *sottogruppo, *um_principale,
        *moltiplicatore, *um_secondaria, *codice_iva, *contriva_vend, *codice_vuoto, *descr_codice_vuoto,
        *codice_contenitore, *pezzi_per_conf, *Grad_Alcolica, *Colore, *Tipo, *Annata, *Litri_Bt, *Peso_lordo,
        *contrpart_ric;
    QLabel *descr1_catvino, *descr2_catvino, *descr_gruppo, *descr_sottogruppo, *descr_codiva,
        *descr_contriva_vend, *descr_codice_contenitore, *descr_contrpart_ric, *Label7;
    QCheckBox *Articolo_Confezione, *Contr_Su_Cont;
    QPushButton *nuovo, *elimina, *ripristina, *precedente, *successivo, *Help, *AggiornaTabVuo;
    QListWidget* lista_frm = nullptr;
    QTimer* Timer1 = nullptr;

    // The form's state.
    rec::Record ArticoloCorrente;
    CampiArticolo campiMostrati_;  // the fields as mostra_record showed ArticoloCorrente
    int ArticoloPresente = 0;
    bool DatiModificati = false;
    int UltimaDirezione = 1;
    bool FormAttivato = false;
    bool SaltaControlli = false;
    bool ScorrimentoInCorso = false;
    bool RicercaInCorso = false;
    QPointer<QWidget> UltimoControllo;
    QPointer<QWidget> campoAttivo_;  // the field whose entry ran last: only it has a leave to run
    int AggiornaTabVuotiInUscita = 0;
    QString UltimoCodiceIva;
    QString UltimaContropartita;
    int ricordaConfezione_ = 0;
    int ricordaContrSuCont_ = 0;
    bool caricato_ = false;
    bool chiuso_ = false;
    bool dannoDetto_ = false;  // the user was told that the empties database is damaged
};

}  // namespace cellarix::velmedit
