#pragma once
// The host movement library as the posting programs call it: a 400-character movement row
// (rec::RecRMov) is checked, completed with defaults and posted as a warehouse movement of MOVMAG,
// with the article's progressives in CONART updated to match.
//
// Handles. Every call takes the caller's window handle first and reaches the company's records
// through the record manager under that handle (RecordManager.h). The library holds no file between
// calls: each call opens the files it reads (ANGART, CLIFOR, CONART, MOVMAG, TABAZI, TABCOM) and
// closes them again, so validating and posting work without ExOpenF_RMov and no open of the caller's
// is ever closed by the library.
//
// The row. Text fields left-aligned; a field made only of NULs and blanks is "not given". Numbers are
// read with a point or a comma as decimal separator, blanks and NULs around them ignored, an optional
// sign and exponent. A row shorter than 400 characters is completed with NULs.
//
// StringaEsiti. 100 characters "0" and a NUL; the library puts "1" at position n + 1 for every check
// n that failed or applied a default, and leaves the other positions as they came:
//   0-19  field rules: 0 CodDep, 1 CodArt, 2 CodCausale, 3 datdoc, 4 NumDoc, 5 QtaMov, 6 ValoreMov,
//         11 DatReg, 12 DepContr, 13 IndClFo, 17 and 18 the party that the causal's counterpart
//         indicator (TABCOM "CM " offset 42, "1" customer, "2" supplier) asks for when DepContr is
//         blank, 19 DepContr equal to CodDep;
//   20-31 codes missing from a host file: 20 deposit, 22 article, 23 causal, 24 the causal it calls
//         up, 25 counterpart deposit, 26 customer or supplier (CLIFOR), 27 agent, 28 zone,
//         29 sub-zone (an agent, zone or sub-zone of zeros is none), 30 VAT code;
//   32-40 defaults written into the row: 33 a counterpart that is a deposit clears codclfo and sets
//         IndClFo "3"; 34 blank DatReg takes datdoc; 35 UnMis "N"; 36 Moltip "1"; 37 a tipodoc that
//         is not a letter becomes a blank (letters, the registers' "C", "I", "T" included, are
//         kept); 38 stornocau other than "1" or "2" becomes "1"; 40 blank Desart takes
//         "Articolo Importato".
// Checks 7-10, 14-16, 21, 31, 32 and 39 are never flagged: the called-up causal posts no movement
// of its own, deposits are never customer or supplier groupings, revenue accounts are not looked
// up, and codclfo is kept for a deposit (the empties programs and the excise returns find their
// movements again by it). Check 11 asks only for a valid date.
//
// Special article codes "-C", "-D", "-M" and "-F" (comment and document rows) carry no article:
// they are not looked up and change no progressive.
//
// Results of ExS_ValidateRMov and ExS_ToRMov: 0 done; 1 a field rule failed (checks 0-19); 2 a code
// is missing from a host file (20-31); 3 the host files could not be opened or read; 4 (posting
// only) the movement could not be written, and nothing was changed.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

#include <cstdint>

namespace cellarix::host {

inline constexpr int16_t EsitoMovFatto = 0;
inline constexpr int16_t EsitoMovCampoErrato = 1;
inline constexpr int16_t EsitoMovCodiceMancante = 2;
inline constexpr int16_t EsitoMovArchiviNonLeggibili = 3;
inline constexpr int16_t EsitoMovNonScritto = 4;

// 1 when the library's files can be opened for the handle, 0 when not. May be called any number of
// times; the second argument changes nothing.
int16_t ExOpenF_RMov(qintptr h, int16_t modo = 1);

// Checks the row and applies the defaults into it; 0 when it can be posted. opzione changes nothing.
int16_t ExS_ValidateRMov(qintptr h, QByteArray& riga, QByteArray& esiti, int16_t opzione = 1);

// Checks the row again (with its defaults) and posts it in one transaction:
// - MOVMAG gets the movement with the row's key values as given (tipodoc, ProgrMov, NumDoc
//   included; a ProgrMov not given is "000000") and as RigaMov the company counter kept as a 4-byte
//   number at offset 120 of TABAZI "PAZ", raised by one per movement (after 99999 back to 1; the
//   record is created when missing) and left equal to the number used. StornoMov is "1" for a row
//   whose stornocau is "2", else "0"; FlagRegistri and the originating document are blank.
// - When the causal loads or unloads (SegnoCausale "1" or "2"), the article's CONART record of the
//   movement's deposit (created when missing) receives the quantity, or for the value positions the
//   value, in each progressive that FlagProgressivi flags: positions 1-10 and 14-17, in the order of
//   the record from GiacenzaIniziale (1) to ValVenduto (10), then QtaImpegnata to ValOrdinato. A
//   reversal adds the amounts of a load position to the matching unload position and the reverse
//   (3-6 with 7-10), and takes them out of the others, so that deleting the movement and taking
//   its amounts back from the side the causal and StornoMov give restores the stock; the record
//   itself comes back byte for byte when the causal flags the progressives that the clean-up takes
//   back from (5 and 6 for a load, 9 and 10 for an unload).
// The trailing arguments change nothing.
int16_t ExS_ToRMov(qintptr h, QByteArray& riga, QByteArray& esiti, int16_t a = 1, int16_t b = 0,
                   int16_t c = 0);

// What a movement adds to its article's CONART progressives under the rule above: the offset of each
// progressive and the amount (negative to take away). causale is the causal's TABCOM image; empty
// when the causal neither loads nor unloads.
struct VariazioneProgressivo {
    int offset;
    double importo;
    bool operator==(const VariazioneProgressivo&) const = default;
};
QList<VariazioneProgressivo> VariazioniProgressivi(QByteArrayView causale, bool storno, double quantita,
                                                   double valore);

// Harmless at any time: the library keeps nothing open. Always 1.
int16_t ExCloseF_RMov(qintptr h);

}  // namespace cellarix::host
