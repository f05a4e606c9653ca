#pragma once
// The barcode generator's work: additional codes numbered up from a first code for the articles of a
// code range, completed with their check characters and written to the additional-code file (51,
// CODAGG), or only counted in a test run; and the next free first code of a kind.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <optional>

namespace cellarix::barmaker {

inline const QString kTitolo = QStringLiteral("Genera Barcode per [v/astro]");
inline const QString kMascheraTutti = QStringLiteral("*************");

// The entries of the code-type list; the kind number is the position + 1.
const QStringList& TipiBarcode();
// The entries of the price/weight indicator list; the flag written is the position.
const QStringList& IndicatoriPrezzoPeso();

struct Selezioni {
    QString daCodArt;
    QString aCodArt;
    QString daGrMerc;
    QString SelArticoli = kMascheraTutti;
    int16_t tipo = 5;  // 1..9
    QString Primobcode;
    QString Ultbcode;
    QString Passo = QStringLiteral("1");
    bool Alfa = false;
    QString CodCliFor;
    int IndPrezzoPeso = 0;  // 0 none, 1 price, 2 weight
    QString Quantita;
    QString CodSel;
    bool Unico = true;
    bool Definitivo = false;
};

// The figures of the summary form.
struct Avanzamento {
    long ArtLetti = 0;   // articles selected
    long CodaggIns = 0;  // codes inserted (counted in a test run too; in a definitive run, written)
    long TempoTot = 0;   // whole seconds since the start
};

struct Esito {
    bool avviato = false;  // false: a selection was refused (its box shown), nothing done
    bool completo = false; // the run reached its end; false when it stopped on a fault (its box shown)
    Avanzamento conteggi;
};

// Runs the generator under the main form's handle h (files 1, 51, 3 and 0 open). Refusals and stops
// show their box; avanzamento is called after every selected article, and once before the first.
Esito Genera(qintptr h, const Selezioni& s, const std::function<void(const Avanzamento&)>& avanzamento = {});

// The first code to propose for the kind (1..9) and party: one past the highest code of the kind
// already in CODAGG, else the kind's default.
QString Trova(qintptr h, int16_t tipo, const QString& CodCliFor);

// True when an article of the master has the code (blanks on the right do not count).
bool ArticoloEsiste(qintptr h, const QString& codice);

// True when the 13-character article code fits the mask: "*" takes any character.
bool ConfrontaMaschera(const QString& CodArt, const QString& maschera);

// The code after codice when it counts by passo: its leading number plus passo, zero-padded to
// larghezza; nothing when the result is negative or longer than larghezza.
std::optional<QString> AvanzaNumerico(const QString& codice, int passo, int larghezza);
// The code after codice in the alphabetic stepping: its last character moved on to the next one that
// makes a valid code of the kind; nothing when no character up to 255 does.
std::optional<QString> AvanzaAlfabetico(int16_t tipo, const QString& codice);
// Orders two codes: by number when both are all digits, else as text. <0, 0, >0.
int ConfrontaCodici(const QString& a, const QString& b);

}  // namespace cellarix::barmaker
