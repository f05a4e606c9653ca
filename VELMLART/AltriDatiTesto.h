#pragma once
// StringaAltriDati, the text in which the other-data dialog hands its choices over (positions from 1):
//   1-36  one digit per AltriDati column box (index + 1)     49     "Leggi da movimenti"
//   37-39 deposit                                           50-57  start of the period, AAAAMMGG
//   40-47 four price lists of 2 characters                  58-65  end of the period, AAAAMMGG
//   48    discounts                                         66-68  zone, agent, overwrite (movement change)
#include <QString>

#include <array>
#include <cstdint>

namespace cellarix::velmlart {

inline constexpr int kPosDeposito = 37;
inline constexpr int kPosListini = 40;
inline constexpr int kPosSconti = 48;
inline constexpr int kPosDaMovimenti = 49;
inline constexpr int kPosDataIniziale = 50;
inline constexpr int kPosDataFinale = 58;
inline constexpr int kPosVariaZona = 66;
inline constexpr int kLunghezzaAltriDati = 71;

// Characters from position (from 1) as a Basic Mid: nothing beyond the end.
QString mid(const QString& testo, int posizione, int quanti = -1);
// Overwrites characters from position (from 1) as the Basic Mid statement: the text keeps its
// length, so what would fall beyond its end is dropped.
void sovrascrivi(QString& testo, int posizione, const QString& valore, int quanti = -1);

// The text start-up builds before the saved selections: no column, deposit "000", no price list,
// no discounts, no movements (65 characters).
QString StringaAltriDatiIniziale();

// True when position 1 to 36 holds anything but "0": some other-data column is chosen.
bool ColonneAltriDatiScelte(const QString& stringaAltriDati);

// The values of the other-data dialog when OK is pressed.
struct ValoriAltriDati {
    std::array<bool, 36> DatiInStampa{};
    QString Deposito;
    std::array<QString, 4> Listino;
    bool StampaSconti = false;
    bool Da_Movimenti = false;
    std::array<bool, 3> Agg_Campi{};
    int32_t DataIniziale = 0;
    int32_t DataFinale = 0;
};

// StringaAltriDati as the dialog's OK rebuilds it (71 characters).
QString ComponiStringaAltriDati(const ValoriAltriDati& v);

}  // namespace cellarix::velmlart
