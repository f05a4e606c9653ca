#pragma once
// What the cellar windows build alike: key filters, the date rule, the deposit list, the start and end
// of a window's host session.
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace cellarix {
class CampoData;
namespace ui {
class StatusPanel;
}
}  // namespace cellarix

namespace cellarix::velmcops {

// Typed characters other than those of ammessi are refused with a beep (control keys pass).
void FiltraTasti(QLineEdit* campo, const QString& ammessi);
inline const QString kCifre = QStringLiteral("0123456789");
inline const QString kNumeri = QStringLiteral("0123456789+-,.");

// Calls azione when w loses the focus.
void AllUscita(QWidget* w, std::function<void()> azione);

// A date box that holds only its mask's separators.
bool DataVuota(const CampoData* campo);
// Leaving a date box: a two-digit year gets "20" before it; an invalid date shows "Data errata" and
// takes the focus back. True when the date is empty or valid.
bool EsciData(CampoData* campo);

// Fills the list with the deposits (file 14 open under h), selects the first and makes it the
// working deposit; when none can be read, says so and puts "9999".
void CaricaListaDepositi(qintptr h, QComboBox* lista);

// The document frame of every operation window: deposit list, number, series letter and date, with
// their hints, key filters and leave checks (the letter proposes the next number).
struct CampiDocumento {
    QGroupBox* cornice;
    QComboBox* ComboDepositi;
    QLineEdit* NumeroDoc;
    QLineEdit* AlfaDoc;
    CampoData* DataDoc;
};
CampiDocumento CorniceDocumento(QWidget* parent, const QString& titolo, ui::StatusPanel* pannello);
// The property of NumeroDoc that keeps the number the letter proposed last.
inline constexpr const char* kProposto = "proposto";
// A date box's hint, whole text selected on entry and the date rule on leaving.
void InstallaData(CampoData* campo, ui::StatusPanel* pannello, const QString& suggerimento);

// Starts the host libraries for the session and opens the files, in order, telling the first failure.
// False when the program must end.
bool ApriSessione(std::initializer_list<int16_t> file);
// Closes the files, the movement library and the libraries of the session, once: aperta says whether
// the window's session is still open and is false afterwards.
void ChiudiSessione(bool& aperta, std::initializer_list<int16_t> file);

// The article record read by code (file 1 open under h); empty when missing.
QByteArray LeggiArticolo(qintptr h, const QString& codice);

// The progressives of an article on the working deposit: quantity in, quantity out, value in.
struct Progressivi {
    bool letti = false;
    double entrate = 0;
    double uscite = 0;
    double valoreEntrate = 0;
};
Progressivi LeggiProgressivi(qintptr h, const QString& codice);

// Puts testo into a description field showing its start: a text wider than the field keeps its
// beginning, which names the thing, in sight.
void MostraDallInizio(QLineEdit* campo, const QString& testo);

// The F4 article look-up of a code field: the chosen code, its description in descrizione, and the
// focus moved on. ANGART is opened under the window's own handle for the look-up.
void CercaArticolo(QWidget* finestra, QLineEdit* codice, QLineEdit* descrizione);

}  // namespace cellarix::velmcops
