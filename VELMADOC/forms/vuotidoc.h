#pragma once
// The empties dialog "Caricamento vuoti": for the document's customer one line per empty with the
// stored balance, the empties taken and returned on this document, the other returns and the new
// balance, valued at deposit and at sale price. Confirming hands the lines and the customer's data
// back; any other closing discards this calculation.
#include "VELMADOC/VuotiStore.h"
#include "platform/control/Vasocx32.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace cellarix {
class CampoData;
namespace ui {
class StatusPanel;
}
}  // namespace cellarix

namespace cellarix::velmadoc {

// What the dialog reads of the document.
struct DocumentoVuoti {
    qintptr h = 0;                       // host handle of the main form
    control::Hwnd FinestraDocumento = 0;
    int16_t TipoDocumento = 0;
    int16_t TipoInput = 0;
    int16_t StatoDocumento = 0;
    const VettoreVuoti* vettore = nullptr;
    db::Database* db = nullptr;
    QString titolo;                      // the program's own title
    std::function<QString(const QString&)> ragioneSociale;  // the customer's name by its code
};

class vuotidoc : public QDialog {
    Q_OBJECT
public:
    vuotidoc(const DocumentoVuoti& documento, QWidget* parent = nullptr);

    // Shows the dialog modally; true when it was confirmed (risultato and the option are then set).
    bool esegui();
    // The loading: the customer of the document's window and its lines; false (after saying so)
    // when the window has no customer.
    bool Form_Load();

    CalcoloVuoti risultato;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    // False, told in a box, when the empties database could not be read.
    bool prepara_dati();
    void mostra_lista();
    void vis_saldo_rigavuoti(int k);
    void attivazione();
    void preparaCasella(QLineEdit* casella);
    bool registraCasella(QLineEdit* casella, int k, bool presa);
    void abilitaRipristino();
    void conferma_Click();

    DocumentoVuoti doc_;
    bool confermato_ = false;
    int n_ = 0;
    QString contratto_;

    QLabel* codice_cliente = nullptr;
    QLabel* ragione_sociale = nullptr;
    QPushButton* Help = nullptr;
    CampoData* data_ultimo_reso = nullptr;
    QLineEdit* rifbolle1 = nullptr;
    QLineEdit* rifbolle2 = nullptr;
    QCheckBox* addebito_cauz = nullptr;
    QCheckBox* Tutti_Vuoti_Su_Corpo = nullptr;
    QCheckBox* St_Premi = nullptr;
    QLabel* Vl_Premi = nullptr;
    std::array<QLineEdit*, 8> descr{};
    std::array<QLabel*, 8> pzcauz{};
    std::array<QLabel*, 8> prec{};
    std::array<QLineEdit*, 8> presi{};
    std::array<QLineEdit*, 8> resi{};
    std::array<QLabel*, 8> totresi{};
    std::array<QLabel*, 8> diff{};
    QScrollBar* barra = nullptr;
    QLabel* vpc_totale = nullptr;
    QLabel* vpv_totale = nullptr;
    QPushButton* conferma = nullptr;
    QPushButton* ripristina = nullptr;
    ui::StatusPanel* pannello = nullptr;
};

}  // namespace cellarix::velmadoc
