#pragma once
// The managed price lists and deposits of the article tools: two sections of the per-company
// parameter file, one fixed-column value per list ("|01| 30,00| 5,00| 0,00|   |2|") and per deposit
// ("|001|").
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace cellarix::velmtool {

inline const QString kSezioneListini = QStringLiteral("VELMTOOL TABELLA LISTINI GESTITI");
inline const QString kSezioneDepositi = QStringLiteral("VELMTOOL TABELLA DEPOSITI GESTITI");
inline constexpr int kListini = 15;
inline constexpr int kDepositi = 4;

struct TabellaListini {
    std::array<QString, kListini> ListiniGestiti;   // list code, trimmed; blank: no list in the slot
    std::array<QString, kListini> RicaricoListino;  // mark-up per cent, as the column holds it
    std::array<QString, kListini> Sconto1Listino;
    std::array<QString, kListini> Sconto2Listino;
    std::array<QString, kListini> DepositoListino;  // the one deposit of the list; blank: all managed
    std::array<QString, kListini> DecimaliListino;
    std::array<QString, kDepositi> DepositiGestiti;
};

TabellaListini LeggiTabelleListini(const QString& fileParametri);
// The same from the keys leggi(sezione, chiave) gives.
TabellaListini TabellaListiniDa(const std::function<QString(const QString&, const QString&)>& leggi);

// A row of the table as typed.
struct RigaListino {
    QString codice, ricarico, sconto1, sconto2, deposito, decimali;
};

// The value of a "Listino_" key. Nothing, with the reason in errore, when the mark-up or a discount is
// no number or does not fit its column (mark-up -99,99 to 999,99, discounts -9,99 to 99,99).
std::optional<QString> ValoreListino(const RigaListino& riga, QString* errore = nullptr);
QString ValoreDeposito(const QString& codice);

// A number typed in the regional form (decimal comma, thousands point, a sign); an empty text is 0.
std::optional<double> NumeroRegionale(const QString& testo);

}  // namespace cellarix::velmtool
