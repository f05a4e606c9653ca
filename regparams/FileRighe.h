#pragma once
// Fixed-column text files of the suite ("CANTINA.INI", the per-company "VE___PRW.TXT"): 8-bit lines
// read whole, and rewrites that never leave a file half-written.
#include "shared/helpers/FileSospeso.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace cellarix {

// Every line of the file, without its line end (CR LF, or a lone LF); nullopt when it cannot be read.
// errore, when given, receives why.
std::optional<QStringList> LeggiRigheFile(const QString& percorso, QString* errore = nullptr);

// The bytes of righe as the files hold them: 8-bit text, each line ended by CR LF.
QByteArray TestoRigheFile(const QStringList& righe);

// Writes righe, each ended by CR LF, to a temporary file beside percorso and puts it in place of the
// old file only when it is complete. On failure the old file is untouched and errore says why.
bool ScriviRigheFile(const QString& percorso, const QStringList& righe, QString* errore = nullptr);

// Makes the file at percorso from righe when it is missing, as one writer only (a file another made
// first is left as it is). A file that is there is not touched, nor its folder locked: its writers
// replace it whole by a rename, so its readers need no lock. False, errore saying why, when the file
// is missing and could not be made.
bool CreaRigheFileSeManca(const QString& percorso, const QStringList& righe, QString* errore = nullptr);

// The key of a fixed-column line: the upper case of its first 21 characters.
QString ChiaveRiga(const QString& riga);

// A section runs from its header line (sezione, in any case) to the next line whose first non-blank
// character is "[". The lines of the section whose key is among chiavi, the last one of each key, in
// the order they stand.
QStringList RigheDiChiavi(const QStringList& righe, const QString& sezione, const QStringList& chiavi);
// righe with each of nuove in place of every line of the section with its key, or added at the
// section's end when it has none; a file without the section gains it at its end. Every other line
// stays as it is: what a program writes this way leaves the lines of the others alone.
QStringList ApplicaRigheSezione(const QStringList& righe, const QString& sezione, const QStringList& nuove);

// A change of some lines of one section kept apart from its file until it can be applied: the
// section's header line followed by the lines (TestoRigheFile), then the header again followed by
// prima, the lines of the same keys as the file held them when the change was made.
QByteArray DepositoRighe(const QString& sezione, const QStringList& nuove, const QStringList& prima);
struct ModificaRighe {
    QString sezione;
    QStringList nuove;
    std::optional<QStringList> prima;  // none in a change kept without them
};
// The change a deposit holds; nullopt when it holds none readable.
std::optional<ModificaRighe> LeggiDepositoRighe(const QByteArray& dati);
// Applies the change in the file deposito to the file at destinazione (a missing file is taken as
// empty), which is replaced only when complete, and only while the section's lines of its keys are
// still those it was made from: Superata otherwise, errore saying what they are now. NonRiuscita,
// with errore saying why, when it could not be applied.
EsitoModifica ApplicaDepositoRighe(const QString& deposito, const QString& destinazione, QString* errore = nullptr);

// Leading number of a value text, blanks skipped; "." or "," as decimal separator whatever the
// locale; 0 when there is none.
double ValoreNumerico(const QString& testo);

// A number text as the parameter files store it: a decimal comma becomes ".".
QString NumeroPerFile(const QString& testo);
// The same text as the forms show it, with the decimal comma.
QString NumeroPerForm(const QString& testo);

}  // namespace cellarix
