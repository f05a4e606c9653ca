#pragma once
// The agents' commitments print "IMPEGNI PER AGENTE": the open orders (kind "I" of ORDINI, file 23)
// of a period and deposit, one line per order row, grouped by agent and totalled per article or
// customer; and the small readers and formatters it uses.
#include "platform/ui/Avanzamento.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <vector>

namespace cellarix {
class DispositivoUscita;
}

namespace cellarix::velmagor {

inline const QString kTitolo = QStringLiteral("Impegni per Agente");

// What the print takes from the form.
struct Selezioni {
    QString TData;   // texts of the date boxes, for the heading
    QString TDataF;
    int32_t DataIniziale = 0;  // AAAAMMGG, 0 none
    int32_t DataFinale = 0;
    QString DaAgente;
    QString AAgente;
    QString CodDepSel;
    QString rigaDeposito;  // the selected line of the deposit list
    QString Articolo;
    bool SaltoAlCambio = false;
    bool EscludiFM = true;
    bool SoloArtVino = false;
    int tstampa = 0;  // 0 open or partly fulfilled, 1 fulfilled, 2 all
    int TpOrd = 0;    // 0 article then customer, 1 customer then article
};

// What the print shows of an accepted row, kept from the reading: the print needs no second read.
// Its texts are the stored bytes, so that a year's rows cost no allocation each.
struct RigaImpegno {
    std::array<char, 13> articolo{};  // CodArt
    std::array<char, 6> cliente{};    // CodCliOrd
    std::array<char, 6> numero{};     // NumOrd
    char serie = ' ';                 // SerieOrd
    double ordinata = 0;
    double evasa = 0;  // the six delivered quantities summed
};

// The page and print state of the form.
struct Stato {
    qintptr handle = 0;
    int32_t PMovMag = 0;  // rows accepted; 32 bits, so that no count of a large archive wraps around
    int16_t Primst = 0;
    int16_t Cr = 0;
    int16_t npag = 0;
    std::array<QString, 11> Testata;  // lines 1 to 10
    QStringList OrdMovImp;            // sort lines in order, as LetturaImpegni leaves them
    std::vector<RigaImpegno> Righe;   // the row of each sort line, in the same order
};

// Progress texts go to the form's status panel at most about ten times a second.
using Pannello = ui::Avanzamento;

// Empties the sort list, the headings and the counts.
void PulisciOrdinamento(Stato& stato);

// The column text of a value: 0 left-aligned, 1 a number with a decimal comma right-aligned, 3 a date
// AAAAMMGG as GG/MM/AAAA (larghezza 8) or GG/MM/AA. valore is trimmed in place.
QString FormattaCampo(QString& valore, int16_t tipo, int16_t larghezza, int16_t decimali);

// The working deposit of the commitments print in "CANTINA.INI": the three characters from column 23,
// in capitals, of the last line whose key is "DEPOSITODILAVOROORDIN"; "" when there is none.
// illeggibile receives the message that names the file when it is there and cannot be read, else it
// is cleared.
QString LeggiFileIni(QString& illeggibile);

// Reads the order headers and rows that qualify and fills OrdMovImp and Righe, counting them in PMovMag.
void LetturaImpegni(Stato& stato, const Selezioni& s, const Pannello& pannello);

// Heading lines of the print.
void PreparaIntestazione(Stato& stato, const Selezioni& s, const QString& azienda);

// Reads, sorts and prints the commitments to the open output device. The rows it reads stay its own:
// OrdMovImp and Righe are left as they were.
void EsaminaImpegni(Stato& stato, const Selezioni& s, DispositivoUscita& uscita, const Pannello& pannello);

}  // namespace cellarix::velmagor
