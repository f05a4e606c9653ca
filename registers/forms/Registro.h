#pragma once
// The parts of a register's main form that every register shares: the deposit list, the two date
// fields of the period, the output-device option and the kind-of-print option.
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <utility>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace cellarix {
class CampoData;
namespace ui {
class StatusPanel;
}
}  // namespace cellarix

namespace cellarix::registri {

// Fills lista with the company's deposits ("CCC description"); the count. When not even one can be
// read: the box "Errore nella lettura dei Depositi; impossibile continuare " (titled titolo) and the
// single line "9999"; the count is then 0 and the program goes on.
int16_t CaricaDepositiRegistro(qintptr h, QComboBox& lista, const QString& titolo);

// The index of the list entry whose code (first 3 characters) is codice; -1 when none.
int IndiceDeposito(const QComboBox& lista, const QString& codice);

// The period of a register: the two masked date fields TData and TDataF and their numbers AAAAMMGG
// (0 = not set). A field entered turns yellow with its text selected; "d" writes today; a field left
// empty gets today's date; a date CompletaData refuses keeps the focus and the number; an end before
// the start says "La Data Finale deve essere superiore alla data Iniziale" (titled with the form's
// caption) and sends the focus to the start.
class CampiPeriodo : public QObject {
    Q_OBJECT
public:
    CampiPeriodo(CampoData* TData, CampoData* TDataF, ui::StatusPanel* pannello, QWidget* form);

    int32_t DataIniziale = 0;
    int32_t DataFinale = 0;

    // Writes a start or end text into its field and sets its number from it.
    void impostaInizio(const QString& ggmmaaaa);
    void impostaFine(const QString& ggmmaaaa);

    // At OK: ControllaPeriodo on the two fields, into DataIniziale and DataFinale.
    bool controlla();

private:
    void uscita(CampoData* campo);
    CampoData* TData_;
    CampoData* TDataF_;
    QWidget* form_;
};

// The period's two fields checked again when the print starts (ControllaCampoData, titled titolo):
// false, with the focus on the field, when one holds no real date; otherwise inizio and fine are the
// numbers AAAAMMGG of what the fields show (0 for an empty field, which the print run refuses).
bool ControllaPeriodo(QLineEdit& dal, QLineEdit& al, const QString& titolo, int32_t& inizio, int32_t& fine);

// The frame of the deposit list (ComboDepositi, made here) and the period's two date fields, each
// beside its label ("Deposito", "Data Iniziale", "Data Finale"; labels Deposito_0 to Deposito_2).
// campiData makes the two date fields inside the frame: their kind and names are the register's own
// (CampiData in FormRegistro.h).
QGroupBox* corniceSelezioni(QWidget* parent, QComboBox*& ComboDepositi,
                            const std::function<std::pair<QWidget*, QWidget*>(QWidget* cornice)>& campiData);

// Output-device option: the printer (0) enables the printer choice, the preview and the file disable it.
void dstampa_Click(QPushButton* scegli, int indice);

// Kind-of-print option: "Definitiva" (1) disables "Video" and selects the printer; any other kind
// enables "Video" again. "Verifica" (2) unticks and disables Solo_Riepilogo; other kinds enable it.
// A null Solo_Riepilogo (a register without it) is passed over.
void Tstampa_Click(int indice, QButtonGroup* dstampa, QCheckBox* Solo_Riepilogo, QPushButton* scegli);

}  // namespace cellarix::registri
