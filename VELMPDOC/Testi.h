#pragma once
// The text routines of the delivery-note printing that read no host record: the field formatter, the
// amount in words, the section file "VE___TNC.TXT" and the module folder, and the raw access to the
// 8-bit record images the templates print by offset.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace cellarix::velmpdoc {

// Fields of a record image by offset: text decoded from Windows-1252, numbers little-endian.
QString Testo(const QByteArray& img, int offset, int larghezza);
void ScriviTesto(QByteArray& img, int offset, int larghezza, const QString& testo);
double Doppio(const QByteArray& img, int offset);
float Singolo(const QByteArray& img, int offset);
int32_t Lungo(const QByteArray& img, int offset);
int16_t Intero(const QByteArray& img, int offset);
void ScriviDoppio(QByteArray& img, int offset, double v);
void ScriviSingolo(QByteArray& img, int offset, float v);
void ScriviLungo(QByteArray& img, int offset, int32_t v);
void ScriviIntero(QByteArray& img, int offset, int16_t v);

// A number as the system writes it into a text: decimal comma, no leading blank, 15 significant
// digits (7 for a single-precision value).
QString CStr(double v);
QString CStrSingolo(float v);
// The number of a text written with a decimal comma (blanks around ignored); 0 when it is none.
double NumeroVirgola(const QString& testo);

// x without the blanks a text trims at either end once decoded (the no-break space among them).
QByteArray SenzaBianchiByte(const QByteArray& x);
// The same as a view into x.
QByteArrayView SenzaBianchiVista(QByteArrayView x);

// A number written with a negative exponent ("-2,93872545461939E-306", a damaged quantity) that rounds
// to zero at decimali decimals.
bool TroppoPiccolo(QByteArrayView v, int decimali);

// Formats valore by tipo (0 text, 1 whole number, 2 with decimali decimals, 3 date AAAAMMGG, 4 date
// GGMMAAAA) into larghezza characters; migliaia 1 groups thousands (and makes tipo 1); segno "-" puts
// the minus after the number. A number that does not fit prints larghezza "*": with decimals, as the
// field shows it rounded; a value that rounds to zero is the field's zero, with no sign. valore ends holding
// the result, tipo as it was used.
QString FormattaDato(QString& valore, int16_t& tipo, int16_t larghezza, int16_t decimali, int16_t migliaia,
                     const QString& segno);
// The same on Windows-1252 bytes, as the print pass lays its lines out; segnoDopo stands for segno "-".
QByteArray FormattaDatoByte(QByteArray valore, int16_t& tipo, int16_t larghezza, int16_t decimali, int16_t migliaia,
                            bool segnoDopo);
// The same into r, which keeps its room from one field to the next.
void FormattaDatoIn(QByteArrayView valore, int16_t& tipo, int16_t larghezza, int16_t decimali, int16_t migliaia,
                    bool segnoDopo, QByteArray& r);

// The amount in Italian words, in capitals without blanks; the decimals after a comma, one "ZERO" for
// each of their leading zeros (12,05 is DODICI,ZEROCINQUE).
QString NumeroInLettere(double N);

// The section file's texts: transport data positions, wine zones and combined-nomenclature lines.
struct TestiSezioni {
    std::array<QString, 41> DatiTrasporto;
    std::array<bool, 41> letto{};  // positions the file gave
    std::array<QString, 101> TabellaZoneViticole;
    std::array<QString, 101> TabellaNomenclature;
};

// "VE___TNC.TXT" beside the company's empties database (the path PercorsoDbVuoti gives).
QString FileSezioni(const QString& percorsoDbVuoti);
// Loads the section file, appending the skeleton of every section it lacks (the whole file when it is
// missing). A table that overflows shows the suite's error box and ends the loading.
void LeggiDescNomCom(const QString& percorsoDbVuoti, TestiSezioni& testi);

// The folder of the print modules: the empties database's path less its last 16 characters, "D_IMG\".
QString CartellaModuli(const QString& percorsoDbVuoti);

}  // namespace cellarix::velmpdoc
