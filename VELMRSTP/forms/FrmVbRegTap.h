#pragma once
// The tax-stamp register's main form "Registro Contrassegni Iva": deposit, period (two plain text
// date fields), kind of print (test, definitive, control), output device, summary only; start-up
// with the options of "CANTINA.INI", the print run and the stop.
#include "VELMRSTP/Regtap.h"
#include "registers/forms/FormRegistro.h"

class QLineEdit;

namespace cellarix::velmrstp {

class FrmVbRegTap : public registri::FormRegistro {
    Q_OBJECT
public:
    explicit FrmVbRegTap(QWidget* parent = nullptr);

    // Start-up; false when the program cannot go on (the user has been told).
    bool Form_Load();
    Regtap& regtap() { return r_; }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void ComboDepositi_Click() override;
    // TData from the deposit's last definitive print: the day after it, empty when never printed.
    void proponiInizio();
    // After a run, what it or another print may have stored is read again, as the next start would
    // read it; prima is what the form held before the run.
    void rileggiProgressivi(const QString& prima);
    void uscitaData(QLineEdit* campo);
    void CmdOK_Click() override;
    Selezioni selezioni() const;

    Regtap r_;

    QLineEdit* TData;
    QLineEdit* TdataF;
};

}  // namespace cellarix::velmrstp
