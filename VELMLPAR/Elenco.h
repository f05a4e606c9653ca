#pragma once
// The customer and supplier listing without its forms: the column choices and their preferences, the
// column tables with the heading and the line, the selection test, the code substitution and the scan
// of the common master that writes the listing.
#include "shared/records/Record.h"

#include <QChar>
#include <QList>
#include <QString>

#include <array>
#include <functional>

namespace cellarix {
class DispositivoUscita;
}

namespace cellarix::velmlpar {

inline const QString kTitolo = QStringLiteral("Stampe Parametriche da Anagrafiche, Clienti, Fornitori");
inline const QString kSezioneSelezioni = QStringLiteral("SELEZIONI SU STAMPE CLIENTI CELLARIX");

inline constexpr int kColonneComuni = 20;     // DatiInStampa of the main form
inline constexpr int kColonneCliFor = 26;     // AltreSel: 25 columns and "Stampa Estesa"
inline constexpr int kColonneLibere = 20;     // AltreSe2
inline constexpr int kStampaEstesa = 25;

// What is listed (the Cli_For options).
enum TipoElenco { Clienti = 0, Fornitori = 1, Comune = 2, CliFor = 3 };

// The column choices and the substitution request, alive for the whole run.
struct Scelte {
    QString SuAnagrafeCom;
    QString SuAnagrafeCli;
    QString SuCampiLiberi;
    QString FlagAnagrafeCli;  // 25 state digits, empty until a choice exists
    QString FlagCampiLiberi;  // 20 state digits
    int16_t TipoAnagrafe = 0;
    int16_t SostituzioneCodici = 0;
    QString CodiceVecchio;
    QString CodiceNuovo;
};

// The codes of a saved order value: two characters each from the first, as many as half the length
// rounds to (halves to even), each the number its two characters begin with. Codes above massimo are
// left out, so a hand-edited value cannot name a box that does not exist.
QList<int> CodiciSalvati(const QString& valore, int massimo);
// The order text of those codes, two digits each.
QString OrdineDa(const QList<int>& codici);
// The 25 (or 20) state digits of an order: "1" at each chosen code below lunghezza.
QString FlagDa(const QList<int>& codici, int lunghezza);

// The selections of the main form, as a request reads them.
struct Selezioni {
    int CliFor = Clienti;
    int TipoOrd = 0;  // 0 code, 1 name
    QString Zona, Sottozona, Sottoconto, Codice_Agente, Codice_Pagamento, Gruppo, Codice_Nazione;
    QString descr_zona, Descr_Sottoconto, descr_Agente, Descr_Pagamento, Descr_Gruppo, Descr_Nazione;
    QString Da_Codice, A_Codice;
    QString Codice_Selezioni = QStringLiteral("****");
    std::array<bool, 6> No_Ric{};
    int Tp_Clifor = 0;  // 0 all, 1 final consumers, 2 firms
    bool Stampa_Progr = true;
    QChar Separatore = QChar(124);
    int dstampa = 0;  // 0 printer, 1 preview, 2 file
};

// The heading lines (1-8; 0, 9 and 10 unused) and the width of each chosen column.
struct Intestazione {
    std::array<QString, 11> Testata;
    std::array<int16_t, kColonneComuni> LargCom{};
    std::array<int16_t, kColonneCliFor> LargCliFor{};
    std::array<int16_t, kColonneLibere> LargLib{};
};

// azienda is the company name for line 2 (cut or padded to 40).
Intestazione PreparaIntestazione(const Scelte& scelte, const Selezioni& sel, const QString& azienda);

// The line of the current record; prRiga is its progressive number.
QString PreparaRigaDiStampa(const Scelte& scelte, const Selezioni& sel, const rec::Record& anagra,
                            const rec::Record& clifor, int prRiga);

// True when the record is left out by the selections (both buffers as the scan read them).
bool FiltraSelezioni(const Selezioni& sel, const rec::Record& anagra, const rec::Record& clifor);

// The column whose code a confirmed request replaces: the first of SuAnagrafeCli; -1 when there is
// none or it is one that cannot be substituted (8, 24, "Stampa Estesa").
int ColonnaSostituzione(const Scelte& scelte);
bool ColonnaSostituibile(int colonna);
// Applies the request to a CLIFOR record; true when a field changed.
bool SostituisceCampi(const Scelte& scelte, rec::Record& clifor);

// Consumer flag of the common master (offset 541).
QString ConsumatoreAnagra(const rec::Record& anagra);

// One run of the listing: scan of the common master, selection, substitution and output.
class Elenco {
public:
    Elenco(qintptr h, const Scelte& scelte, const Selezioni& sel, DispositivoUscita& uscita);

    // Writes the listing with the heading already prepared; leaves PrRiga at the lines listed.
    void EsaminaRecord(const Intestazione& intestazione);

    int PrRiga = 0;
    int16_t npag = 0;
    int16_t Primst = 0;
    int16_t Cr = 0;
    // Rewrites that failed: code and reason, for the one report at the end.
    QStringList sostituzioniFallite;
    int sostituzioniEseguite = 0;  // records rewritten with the new code

private:
    void NuovaPagina();
    void scrivi(QString riga);
    void scriviByte(QByteArrayView riga);
    // The line that follows takes its place on the page: a new page, or the titles of a file, first.
    void spazio();
    bool sostituisci(rec::Record& clifor);

    qintptr h_;
    const Scelte& scelte_;
    const Selezioni& sel_;
    DispositivoUscita& uscita_;
    std::array<QString, 11> testata_;
};

}  // namespace cellarix::velmlpar
