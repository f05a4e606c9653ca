#pragma once
// The excise register's own readings: its two options of "CANTINA.INI", the parameters of one deposit
// in the section "[GESTIONE REGISTRI ACCISE]" of the company's parameter file and the store of the
// progressives of a definitive print; the column formatter and the state filter of the price list.
#include "registers/Tabelle.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace cellarix::rec {
class Record;
}

namespace cellarix::velmrexc {

struct OpzioniAccise {
    QString DepLav;                          // working deposit, upper case; empty when not set
    QString RiStampa = QStringLiteral("NO"); // "SI": every print is a reprint
    QString illeggibile;                     // the file is there and could not be read: what names it; no print
};

// The options file of the Windows folder; the defaults when it is missing or unreadable.
OpzioniAccise LeggiFileIni(const QString& file);

struct ParametriAccise {
    double Garanzia = 0;
    double Gara_USt = 0;
    double Perc_Acc = 0;
    double Arro_Acc = 0;
    QString Prog_rig;
    QString Prog_dat;
    QString Alfa_DAA;
    QString Alfa_DAS;
    QString Alfa_XAB;
    QString CausaleRientro;
    bool causaleLetta = false;  // the section holds the return causal's key

    // Last print date GGMMAAAA (8 digits) followed by the last line number (6 digits).
    QString ProgrDep() const;
};

// The section's values for deposito read from righe (the last line of a key wins; the section ends
// at a line whose first non-blank character is "["). Values are numbers with "." or "," as decimal
// separator, whatever the locale.
ParametriAccise LeggiSezioneAccise(const QStringList& righe, const QString& deposito);

// The same from the parameter file at percorso; a missing file is created with the default text
// first. errore receives what went wrong when the file could be neither read nor created.
ParametriAccise LeggiParRegistro(const QString& percorso, const QString& deposito, QString* errore = nullptr);

// The section with the progressives of a definitive print for deposito: the three lines replaced
// where they stand, or added before the section's end. The balance is written with "." always.
QStringList RiscriviProgressiviAccise(const QStringList& righe, const QString& deposito, double ProGara,
                                      int32_t PMovMag, const QString& UltimaData);
// The file's lines with them, for a write that joins a definitive print's unit; nullopt (errore
// set) when the file exists but cannot be read. lette, when given, receives the lines as the file
// held them (none when it is missing).
std::optional<QStringList> ParRegistroAggiornato(const QString& percorso, const QString& deposito, double ProGara,
                                                 int32_t PMovMag, const QString& UltimaData, QString* errore = nullptr,
                                                 QStringList* lette = nullptr);
// The change of a definitive print to the file whose lines with its progressives are righe (as
// ParRegistroAggiornato gives them): the deposit's own three lines, for ApplicaDepositoRighe, with
// those the file held before (prima), which it is applied over only.
QByteArray DepositoProgressiviAccise(const QStringList& righe, const QString& deposito, const QStringList& prima);
// The progressives a change kept by DepositoProgressiviAccise sets, as the user reads them: the
// deposit (empty when the change names none), the last line, the balance and the date (GG/MM/AAAA).
struct ProgressiviInAttesa {
    QString deposito;
    QString riga;
    QString saldo;
    QString data;
};
ProgressiviInAttesa LeggiProgressiviInAttesa(const QByteArray& dati);
// Why the deposit's progressives in the file's lines cannot be trusted (the file empty, without the
// section, or with a value of the deposit that is no number or date); empty when they can. A
// deposit without lines is a deposit never printed.
QString ProgressiviNonLeggibili(const QStringList& righe, const QString& deposito);
// Stores them in the file; the file is replaced only when complete. False (errore set) on failure.
bool ScriviParRegistro(const QString& percorso, const QString& deposito, double ProGara, int32_t PMovMag,
                       const QString& UltimaData, QString* errore = nullptr);

// A register column: 0 left-aligned, 1 right-aligned (a long text loses its beginning), 2 number with
// decimali decimals (decimal comma) right-aligned, 3 AAAAMMGG to GG/MM/AA (GG/MM/AAAA with
// lunghezza 8), 4 the same from GGMMAAAA; any other kind the trimmed text. campo becomes the result.
QString FormattaDato(QString& campo, int16_t tipo, int16_t lunghezza, int16_t decimali = 0);
// The same column appended to riga.
void AccodaDato(QString& riga, QStringView campo, int16_t tipo, int16_t lunghezza, int16_t decimali = 0);

// "M", "I", "S", "U" become "1", "2", "3", "4": the state variant of the excise price list.
QString FiltraStato(QString& Paese);

// The description of a wine category in the excise register: its second description line, or
// "Vino Tranquillo" when that is blank.
QString DescrizioneCategoria(const rec::Record& categoria);

// The excise register's category and format tables: wine categories only ("CAT"), described by
// DescrizioneCategoria.
registri::OpzioniTabelle OpzioniTabelleAccise(int16_t NCatVin, int16_t NFormati);

// A number as plain text: "." as decimal point, no leading blank, no grouping.
QString TestoNumero(double valore);

// The excise amount of a line (always positive): litres (capacity x pieces) x rate per hectolitre x
// percentage, rounded up to the next multiple of the step when the step is above 0.
double ImportoAccisa(float capacita, double pezzi, double aliquota, double Perc_Acc, double Arro_Acc);

}  // namespace cellarix::velmrexc
