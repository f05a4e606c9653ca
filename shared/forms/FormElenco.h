#pragma once
// The frame of the parametric listings' main forms: the status panel, the boxes that reverse a
// selection (No_Ric), the column boxes (DatiInStampa) with their hints and order, the output device
// with its field separator, the printer, "Ok" and "Fine", and the start and stop of the form. A
// listing's form places these where its layout wants them, sets its tab order and adds its own.
#include <QChar>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <span>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cellarix {

namespace ui {
class StatusPanel;
}

class FormElenco : public QWidget {
    Q_OBJECT
protected:
    // Makes the status panel, the form's first control.
    FormElenco(const QString& nome, const QString& titolo, QWidget* parent);

    // The six reversing boxes, unlabelled, inside cornice.
    void caselleNoRic(QWidget* cornice);
    // "Direzione Stampa": dstampa ("Stampa", "Video", "File"), then "Sep.Campo" and Sep_Campo taking at
    // most lunghezzaSeparatore characters (0: no limit).
    QGroupBox* direzioneStampa(int lunghezzaSeparatore);
    // The column boxes titled testi inside a frame titled titolo, righe to a column.
    QGroupBox* caselleColonne(const QString& titolo, std::span<const char* const> testi, int righe);
    void pulsantiOkFine();
    // The frame's own handlers, once its controls are made.
    void collegaCornice();

    // The start of Form_Load: size and place, the Windows folder, the output device following dstampa.
    // The form's handle.
    qintptr iniziaCaricamento();
    // Form_Unload once, after a complete start-up; the form's destructor calls it too.
    void chiudi();

    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

    // At OK: a separator refused when left is refused again (the run would use the one before it).
    bool separatoreAccettato();
    // Sep_Campo left: the character it gives; a refused value is said and keeps the focus.
    std::optional<QChar> separatoreUscita();
    void dstampa_Click(int indice);
    void DatiInStampa_Click(int indice);

    virtual void CmdOK_Click() = 0;
    virtual void Form_Unload() = 0;
    virtual void Sep_Campo_Uscita() = 0;
    // The hint of a reversing box, which depends on whether its field is filled.
    virtual QString suggerimentoNoRic(int indice) const = 0;
    // The chosen columns' order string.
    virtual QString& ordineColonne() = 0;

    ui::StatusPanel* pannello = nullptr;
    QButtonGroup* No_Ric = nullptr;
    QButtonGroup* DatiInStampa = nullptr;
    QButtonGroup* dstampa = nullptr;
    QLineEdit* Sep_Campo = nullptr;
    QPushButton* scegli = nullptr;
    QLabel* Nome_Stampante = nullptr;
    QPushButton* CmdOK = nullptr;
    QPushButton* CmdExit = nullptr;
    int16_t InCaricamento = 0;  // 1 while the saved columns are ticked: no click of theirs counts
    bool caricato_ = false;

private:
    bool scaricato_ = false;
};

}  // namespace cellarix
