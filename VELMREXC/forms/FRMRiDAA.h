#pragma once
// The document-return form "Registrazione Esemplare n.3 del DAA o Doc. equivalente": the shipments of
// the chosen deposit still waiting for their document, the receipt date and the posting of the return.
// It works under its own host session, started for its own window and ended when it closes; the main
// form's session goes on meanwhile.
#include "VELMREXC/Rientri.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace cellarix {
class CampoData;
}

namespace cellarix::velmrexc {

class FRMRiDAA : public QDialog {
    Q_OBJECT
public:
    explicit FRMRiDAA(QWidget* parent = nullptr);
    ~FRMRiDAA() override;

    Rientri& rientri() { return r_; }
    // Load, then the form modally until it closes. False when the host session could not start.
    bool Mostra();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    void done(int esito) override;

private:
    void costruisci();
    bool Form_Load();
    void Form_Unload();
    void ListaDAA_GotFocus();
    void ListaDAA_LostFocus();
    void DataRicezione_LostFocus();
    // The receipt date's check; false once its refusal is shown and the focus is back on the field.
    // ripeti shows a refusal again even when the field's leave check has just said it.
    bool ControllaRicezione(bool ripeti);
    void Conferma_Click();
    QString voceSelezionata() const;

    Rientri r_;
    bool caricato_ = false;
    bool chiusura_ = false;
    bool controllo_ = false;
    QString rifiutata_;  // the receipt date refused last, until the field is typed in

    QComboBox* ListaDAA;
    QLabel* Label8;
    QLabel* Data_Documento;
    QLabel* Numero_Documento;
    QLabel* Alfa_Documento;
    QLabel* Destinatario;
    QLabel* Articolo;
    CampoData* DataRicezione;
    QPushButton* Conferma;
    QPushButton* CmdExit;
};

}  // namespace cellarix::velmrexc
