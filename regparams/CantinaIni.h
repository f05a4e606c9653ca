#pragma once
// "CANTINA.INI", the suite's options file in the Windows folder: its default text, the fixed-column
// reading every program uses, and the register options that the register parameters form edits.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace cellarix {

// Full path of the options file (the Windows folder + "CANTINA.INI", resolved without regard to case).
QString PercorsoCantinaIni();

// The 78 lines of the default text, without line ends.
const QStringList& TestoCantinaIniPredefinito();

// Writes the default text when the options file is missing or empty (blank lines only); a file with
// anything in it is never touched.
// False when the file could not be written, errore saying why.
bool ScriviCantinaIniPredefinito(QString* errore = nullptr);

// Fixed-column reading, for every program that reads its options by columns: the key is the upper case
// of a line's first 21 characters, "=" stands in column 22 and the value starts in column 23; a line
// that begins with ";" matches no key; when a key stands on several lines the last one wins.
class OpzioniCantina {
public:
    OpzioniCantina() = default;
    explicit OpzioniCantina(QStringList righe);
    // The options file as it is on disk now; nullopt when it cannot be read (missing included).
    static std::optional<OpzioniCantina> Leggi(const QString& percorso = PercorsoCantinaIni());
    // The same; when the file is there and cannot be read (no plain file), illeggibile receives the
    // message that names it, else it is cleared.
    static std::optional<OpzioniCantina> Leggi(const QString& percorso, QString& illeggibile);

    const QStringList& Righe() const { return righe_; }
    // Whether a line holds chiave (any case; "CODICE_LISTINO_PREMI" is compared on 20 characters).
    bool Presente(const QString& chiave) const;
    // larghezza characters from the value's column of the last line of chiave (fewer when the line
    // is shorter; the whole rest of the line when larghezza < 0); def when no line holds it.
    QString Valore(const QString& chiave, int larghezza, const QString& def = QString()) const;

private:
    QStringList righe_;
};

// The option controls of the register parameters form, as the reading and the rewrite address them:
// check boxes 0 to 6 and text boxes 0 to 5. The form's implementation runs its click rules when a
// check box changes.
class ControlliOpzioni {
public:
    virtual ~ControlliOpzioni() = default;
    virtual bool Spuntato(int indice) const = 0;
    virtual void ImpostaSpunta(int indice, bool spuntato) = 0;
    virtual QString Testo(int indice) const = 0;
    virtual void ImpostaTesto(int indice, const QString& testo) = 0;
    // Enables the text box without changing its colour.
    virtual void AbilitaTesto(int indice) = 0;
};

// Outcome of a read or a rewrite of the options file; errore is the text to report when !ok.
struct EsitoOpzioni {
    bool ok = true;
    QString errore;
};

// Fills the option controls from the options file. Errore receives a non-zero number when the file
// could not be read; when it was missing the default text is written and read back, and Errore is
// cleared again once that succeeds (the controls keep their preset values in that case).
// mostraErrore tells whether the caller must show the read-error box; perche, why a missing file
// could not be made (empty when it was made and read).
void LeggiCantinaIni(ControlliOpzioni& controlli, int16_t& Errore, bool* mostraErrore = nullptr,
                     QString* perche = nullptr);

// Rewrites the managed lines of the options file from the controls; every other line is kept byte for
// byte. A missing file is created from the default text first. On failure the file is left as it was.
EsitoOpzioni ScriviCantinaIni(const ControlliOpzioni& controlli);

// The rewrite on the lines alone (no file access).
QStringList RiscriviRigheCantina(const QStringList& righe, const ControlliOpzioni& controlli);

}  // namespace cellarix
