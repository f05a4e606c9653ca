#pragma once
// The general procedures the empties programs carry alike: the program folder, the suite's options
// as they read them from "CANTINA.INI", the host's document-input ("PVN") and accounting ("PCG")
// parameters, and the formatting and rounding of numbers.
#include <QString>
#include <QtGlobal>

class QAbstractButton;

#include <cstdint>

namespace cellarix::servizivuoti {

// The program's own folder followed by "\".
QString PercorsoApp();

// Gives a 3-D command button the named bitmap of the program folder, when the file is there (the
// restore's "ripr_*" fall back to the style's picture); the button keeps its caption in any case.
// The name stays in the button's property "immagine".
void FiguraPulsante(QAbstractButton* pulsante, const QString& file);

// The options of "CANTINA.INI" these programs read. Values are as the reading leaves them: the
// keys without a default keep what they held when the file has no line for them.
struct ValoriOpzioniCantina {
    int16_t PosizionePezziRiga2 = 1;         // POSIZIONEPEZZISURIGA2, columns 23-24
    QString SeparatorePezzi = QStringLiteral(" x");  // POSIZIONEPEZZISURIGA2, columns 25-26
    QString StampaTotLitriSuRiga2 = QStringLiteral("NO");
    QString RigheStaccoVuotiXBoll;
    QString RigheStaccoVuotiXFatt;
    QString PezziSuRiga2SeArtConf = QStringLiteral("SI");
    QString TuttiIVuotiSuCorpoDoc = QStringLiteral("NO");
    QString PrezzoUnitarioSuRiga1 = QStringLiteral("NO");
    QString DisattivaCodiceVuoto;            // DISATTIVA_CODICEVUOTO, columns 23-24, capitals
    QString SegnalaVuotiSuChiusura;
    QString CodiceListinoPremi = QStringLiteral("97");
    int16_t TipoDiInstallazione = 0;         // TIPO_DI_INSTALLAZIONE, numeric value of column 23
    QString TipoInputDiDefault;              // TIPO_INPUT_DI_DEFAULT, column 23 as written
    QString AttivaGestioneVuoti;             // ATTIVA_GESTIONE_VUOTI, columns 23-24, capitals
    QString VuotiUgualeAiColli;
    QString RiepilogoSuRigaDue;
    QString CodIvaXNoAddCauz;
};

// The program-wide options, filled by LeggiOpzioniCantina.
extern ValoriOpzioniCantina OpzioniCantina;

// Reads "CANTINA.INI" of the Windows folder into OpzioniCantina, writing the default text first when
// the file is missing. Returns PosizionePezziRiga2 as read. A file that is there and cannot be read is
// never written: OpzioniCantina keeps the defaults and illeggibile receives the message that names it;
// else illeggibile is cleared.
int16_t LeggiOpzioniCantina(QString& illeggibile);

// The document-input parameters ("PVN" of the company tables), read under the host handle h: the
// empties flag (numeric value of the character at 76), the parameter at 77 (numeric value) and the
// character at posizione of the third 4-character type entry. A posizione of 0 becomes 2, also in
// the caller's variable. "100" when the record cannot be read.
QString LeggiParametriPVN(qintptr h, int16_t& posizione);

// The number of decimals of values ("PCG", character at 75); "0" when the record cannot be read.
QString LeggiParametriPCG(qintptr h);

// The decimals of values that Arrotonda uses when none is given.
extern int16_t NDecValori;

// The count of digits after the decimal point of the value written as a number (0 when none).
int16_t ContaDecimali(double valore);

// The value with as many decimals as it has (at most 6), decimal comma: 12.5 gives "12,5".
QString FormattaNumero(double valore);

// The value rounded half away from zero to decimali decimals (NDecValori when not given).
double Arrotonda(double valore, int decimali);
double Arrotonda(double valore);

// The whole number right-aligned in 7 characters ("     12"); a longer text is not cut.
QString fn(int32_t valore);

}  // namespace cellarix::servizivuoti
