#pragma once
// The cellar operations' own logic: program-wide state, the numbers as the windows keep them, the
// movement row and the posting of an operation, causals, document-number counters, and the quantity
// formulas of the bills of materials. Nothing here shows a widget; messages go through platform/ui.
#include "shared/text/VbText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

namespace cellarix::velmcops {

inline const QString kTitolo = QStringLiteral("VELMCOPS");
inline const QString kMovimentiCreati = QStringLiteral("SONO STATI CREATI I MOVIMENTI DI MAGAZZINO SU [VASTRO 2000]");

// What every window of the program shares.
struct Stato {
    qintptr hWndSessione = 0;
    QString FileParametri;
    int16_t TipoProduzione = 0;  // 0 bottling, 1 packaging
    QString DepositoLavoro;
};
Stato& stato();

// The parameter-file sections and keys.
namespace sezione {
inline const QString Imbottigliamento = QStringLiteral("IMBOTTIGLIAMENTO");
inline const QString Confezionamento = QStringLiteral("CONFEZIONAMENTO");
inline const QString Approvazione = QStringLiteral("APPROVAZIONE");
inline const QString Taglio = QStringLiteral("TAGLIO");
inline const QString Sfecciatura = QStringLiteral("SFECCIATURA");
inline const QString Travasi = QStringLiteral("TRAVASI");
}  // namespace sezione
namespace chiave {
inline const QString Scarico = QStringLiteral("Causale_Scarico");
inline const QString Carico = QStringLiteral("Causale__Carico");
inline const QString Perdita = QStringLiteral("Causale_Perdita");
inline const QString Aumento = QStringLiteral("Causale_Aumento");
inline const QString Calo = QStringLiteral("Causale__Calo__");
inline const QString Alfa = QStringLiteral("Par_Alfa_NumDoc");
inline const QString Sfrido = QStringLiteral("%Sfrido_Lavoraz");
inline const QString ArtScaricato = QStringLiteral("Art.__Scaricato");
}  // namespace chiave

// A key of the program's section in the parameter file; "" when missing.
QString Parametro(const QString& sezione, const QString& chiave);

// ---- Numbers ----

// A text read with the regional settings; empty when it is no number.
std::optional<double> NumeroRegionale(const QString& testo);
// The windows' reading with "0" put in front: an empty text is 0. A negative text or one that is no
// number cannot be read so: it is read without the "0", and is 0 when even that fails.
double Numero(const QString& testo);
using vb::TestoRegionale;
// The quantity shown with five decimals ("12,50000"); the first "." of testo becomes "," first.
// A text that is no number comes back unchanged.
QString FormattaQta(QString testo);
// The value shown with thousands points and two decimals ("1.234,50").
QString FormattaValore(const QString& testo);
// The number as the movement row carries it: point, leading blank when not negative, no zero before
// the point, at most 15 significant digits; cut to 15 characters.
QString TestoInvariante(double valore);
// Whether a movement row carries the number as it is: finite, written without an exponent, and its
// whole part within the row's 15 characters.
bool EntraNellaRiga(double valore);

// ---- Causals and counters ----

struct Causale {
    bool esiste = false;
    QString descrizione;  // 20 characters
    int16_t tipo = 0;     // "1" load, "2" unload, "0" no stock moved
};
// The causal of TABCOM (file open under h); a missing one beeps and shows "Attenzione, la Causale ...
// non esiste. Impossibile Proseguire".
Causale LeggiCausale(qintptr h, const QString& codice);

// The next number of letter lettera on the working deposit, "" when the letter is blank or its counter
// has just been created (a failed creation is told).
QString PropostaNumero(qintptr h, const QString& lettera);

// ---- Movement rows and posting ----

struct Documento {
    QString deposito;
    QString numero;
    QString alfa;
    QString data;      // GG/MM/AAAA
    QString proposto;  // the number the letter proposed; numero equal to it stands for "the next one"
};

struct Movimento {
    QString articolo;  // "-C" for a note row
    QString valore;
    QString quantita;
    QString causale;
    QString nota;
    QString tipoNota;  // "", "LOTTO" or a date
    static Movimento nota_(const QString& causale, const QString& testo, const QString& tipo = QString())
    {
        return Movimento{QStringLiteral("-C"), QStringLiteral(" "), QStringLiteral(" "), causale, testo, tipo};
    }
};

bool RigaDiNota(const QString& articolo);

// The 400-character row of a movement; articolo is the article's ANGART image (unused for a note row).
QByteArray ComponiRiga(const Movimento& m, const Documento& d, const QByteArray& articolo);

// Posts the rows of one operation as one unit: every row is built and checked first, and recorded only
// when all pass, in one store transaction; otherwise nothing is recorded. Each failure is told as it is
// found. Returns the number of failures (0: every row recorded).
// With a series letter, the number is taken and the letter's counter stored in that same unit, under
// the counter's lock: the proposed number becomes the counter's next one at that moment (told when it
// changed, d.numero then holds it), a number typed by hand is kept; a number below the counter's
// leaves it where it was.
int RegistraOperazione(qintptr h, Documento& d, const QList<Movimento>& righe);

// ---- Quantity formulas ----

// A run-time error of the evaluation that stops the explosion (9: too many tokens, an operator
// without a left operand), with its cause in words for the user ("ha più di 26 elementi ...").
struct ErroreFormula : std::runtime_error {
    explicit ErroreFormula(int n, const QString& causa = QString())
        : std::runtime_error("formula"), numero(n), motivo(causa) {}
    int numero;
    QString motivo;
};

// Evaluates the expression; on acceptance it is replaced by its value as a number text (".75", "-20")
// and true comes back. A rejected expression beeps, stays as it was and gives false.
bool Calcola(QString& espressione);

// A number text of the formulas: point, no zero before it, "-" for negatives, 15 significant digits.
QString TestoNumero(double valore);

// Resolves a bill's formula: every letter A-Z is replaced by what chiedi gives for it (a number text),
// then the text is evaluated. Empty for an empty formula; std::nullopt when the formula is rejected.
using ChiediValore = std::function<QString(QChar lettera, const QString& formulaCorrente)>;
std::optional<QString> RisolviFormula(const QString& formula, const ChiediValore& chiedi);

}  // namespace cellarix::velmcops
