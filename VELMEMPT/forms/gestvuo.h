#pragma once
// The empties management "Caricamento Situazione Vuoti e Reso Vuoti ": one customer's position of
// returnable empties, loaded from the empties database, edited as a load of the current balance
// (mode "C") or as returns from a delivery note (mode "R") and written back.
#include "VELMEMPT/Posizione.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace cellarix::ui {
class StatusPanel;
}

namespace cellarix::velmempt {

class gestvuo : public QWidget {
    Q_OBJECT
public:
    explicit gestvuo(QWidget* parent = nullptr);
    ~gestvuo() override;

    // The start-up; false when the program must end (the user has been told why).
    bool Form_Load();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void costruisci();
    QLineEdit* cella(int colonna, int riga);

    // riparabile, when given, is set when the database has a fault its repair mends.
    bool ApriFilesVuoti(bool* riparabile = nullptr);
    // The start after the database has opened: interrupted saves completed, the list of empties shown.
    bool ProseguiAvvio();
    // The start stopped at a fault the repair mends: only Ripara (and the exit) can be used.
    void InAttesaDellaRiparazione(bool attesa);
    bool attesaRiparazione_ = false;
    void ChiudiDbVuoti();
    void ChiudiArchivi();
    void Compatta_Ripara(const QString& cr);

    void scegliModo(const QString& modo);
    void confermaMovimenti();
    void entrataCliente();
    void uscitaCliente();
    int CercaConF4();
    int CercaContrattoConF4();
    void CercaContratto();

    void mostra_vuoti();
    void prepara_dati();
    void mostra_lista();
    void mostra_valori();
    void righeVisibili(int n);
    void abilitaColonna(int colonna, bool ab);
    void aggiorna(int colonna, int riga);
    void modificato();
    void statoRipristina(bool attivo);
    void Attiva_Gestione_Premi();

    void conferma_Click();
    void invio_conferma();
    bool aggiorna_db_vuoti();
    void ripristina_Click();
    void tornaAllaScelta();

    // Every control starts as null: building one raises events (a tool tip set, a focus) that reach
    // eventFilter before the others exist, and it compares against all of them.
    ui::StatusPanel* pannello = nullptr;
    QPushButton* CmdExit = nullptr;
    QPushButton* caricamento = nullptr;
    QPushButton* resovuoti = nullptr;
    QPushButton* conferma = nullptr;
    QPushButton* ripristina = nullptr;
    QPushButton* Compatta = nullptr;
    QPushButton* Ripara = nullptr;
    QLabel* l_car = nullptr;
    QLabel* l_res = nullptr;
    QLabel* ragione_sociale = nullptr;
    QGroupBox* f_codice = nullptr;
    QGroupBox* f_dati = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* codice_cliente = nullptr;
    QLineEdit* data_ultimo_reso = nullptr;
    QLineEdit* rifbolle1 = nullptr;
    QLineEdit* rifbolle2 = nullptr;
    QLineEdit* Cod_Contratto = nullptr;
    QLineEdit* Vl_Premi = nullptr;
    QCheckBox* addebito_cauz = nullptr;
    QCheckBox* Att_Premi = nullptr;
    QCheckBox* St_Premi = nullptr;
    QCheckBox* ResoSuSaldo = nullptr;
    QScrollBar* barra = nullptr;
    // Grid: descr, pzcauz, pzvend, prec, ultreso, reso, totale, totresi; eight rows each.
    QWidget* griglia[8][8] = {};
    QLabel* totali[8] = {};

    QString TipoGestione;
    std::unique_ptr<db::Database> dbVuoti;
    Posizione posizione;
    OpzioniResi opzioniResi;
    int32_t numeroSenzaSerie = 0;
    bool DatiModificati = false;
    bool caricato_ = false;
    bool clienteCaricato_ = false;
    bool chiusura_ = false;
};

}  // namespace cellarix::velmempt
