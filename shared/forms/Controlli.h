#pragma once
// Controls that the suite's forms build alike.
#include <QString>

#include <initializer_list>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenuBar;
class QObject;
class QPushButton;
class QWidget;

namespace cellarix {

// A text field named nome, larghezza pixels wide, taking at most lunghezza typed characters (0: no limit).
QLineEdit* campoTesto(QWidget* parent, const char* nome, int lunghezza, int larghezza);

// A limit on what the user types or pastes into c: at most lunghezza characters, and never more than the
// field holds when it holds more. A text the program puts in (a stored value) is shown and kept whole:
// a cut would be written back as if the user had typed it. Called again, it changes the limit.
void limitaDigitazione(QLineEdit* c, int lunghezza);
// The limit of limitaDigitazione (0: none).
int limiteDigitazione(const QLineEdit* c);
// The width of a field of limitaDigitazione: larghezza pixels, or as wide as a text longer than the
// limit needs to be seen whole.
void larghezzaCampo(QLineEdit* c, int larghezza);

// The sunken label beside a code field that shows what the code stands for.
QLabel* descrizione(QWidget* parent, const char* nome, int larghezza = 260);
// The same set up on a label of the caller's kind (a QLabel or one derived from it).
QLabel* preparaDescrizione(QLabel* etichetta, const char* nome, int larghezza = 260);

// The "Stampante Scelta" frame: the "&Scegli" button (named nomeScegli), which opens the printer
// choice, beside the label Nome_Stampante with the chosen printer's name.
QGroupBox* corniceStampante(QWidget* parent, const char* nomeScegli, QPushButton*& scegli, QLabel*& nomeStampante);

// An option-button array: one button per voce in a row inside cornice, named nome_0, nome_1, ..., with
// those ids in the returned group (named nome, owned by parent). filtro, when given, watches each button's
// events.
QButtonGroup* gruppoOpzioni(QWidget* parent, QWidget* cornice, const char* nome, std::initializer_list<const char*> voci,
                            QObject* filtro = nullptr);

// A button named nome that Enter in a field does not press.
QPushButton* pulsante(QWidget* parent, const char* nome, const QString& testo);

// A check box named nome with the text testo (UTF-8).
QCheckBox* casella(QWidget* parent, const char* nome, const char* testo);

// A check box whose text wraps at its blanks when the box is narrower than the text, as the check
// boxes of the forms' original screens did: a caption laid out for two lines shows whole.
QCheckBox* casellaAcapo(const QString& testo, QWidget* parent);

// A form's row of buttons, kept to the right in the given order.
QHBoxLayout* rigaPulsanti(std::initializer_list<QPushButton*> pulsanti);

// The form's menu bar with its one entry "Help" (named nomeVoce), which opens the suite's help.
QMenuBar* menuHelp(QWidget* form, const char* nomeVoce);

}  // namespace cellarix
