#pragma once
// The print run every register starts from its OK button: the period's checks, the questions before
// a reprint and a definitive print, the unit a definitive print writes in, the output device opened
// and closed around the register's own scan; and the pieces of the outcome the registers share. A
// register gives its texts, its request and its steps.
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <optional>

namespace cellarix::registri {

class Capienza;
class ImmaginiTenute;
class PaginaRegistro;
class UnitaDefinitiva;

// How a definitive print asks about "Stampa Solo Riepilogo" when it is ticked.
enum class DomandaRiepilogo {
    Nessuna,     // the register has no summary-only print
    Propria,     // a question of its own between the two, without beep
    NellaPrima,  // within the first question, before its "Vuoi Continuare ?"
};

// What a register's print frame has of its own: its texts.
struct CorniceStampa {
    // The box that "Verifica" shows instead of the period's checks and the questions; null where the
    // register has no "Verifica".
    const char* verifica = nullptr;
    // The reprint question says that the summary's previous balance is not filled in.
    bool saldoPrecedente = true;
    DomandaRiepilogo riepilogo = DomandaRiepilogo::Propria;
    const char* nomeFile = "";                 // the print file the save dialog proposes
    const char* titoloFile = "Salva su file";  // the save dialog's title
};

// One request of the OK button. ristampa is the reprint option ("SI": a reprint, which is always a
// test print: tstampa, the kind the form shows, becomes "Prova" here and in the caller's selections).
struct RichiestaStampa {
    RichiestaStampa(int& tstampa, const QString& ristampa, int dstampa, int32_t dataIniziale, int32_t dataFinale);

    int tstampa;           // 0 "Prova", 1 "Definitiva", 2 "Verifica"
    bool ristampa;         // a reprint
    int dstampa;           // 0 printer, 1 preview, 2 file
    int32_t dataIniziale;  // AAAAMMGG, 0 when not set
    int32_t dataFinale;
    // A restore or maintenance run: asked about like a definitive print, but it writes outside a unit.
    bool manutenzione = false;
    bool soloRiepilogo = false;
    bool orizzontale = false;  // the printer in landscape
    // Why the register's options file could not be read: nothing is printed on the defaults.
    QString opzioniIlleggibili;

    bool definitiva() const { return tstampa == 1 && !manutenzione; }
};

// The register's run as the frame uses it.
struct StatoStampa {
    qintptr handle;
    const QString& titolo;
    PaginaRegistro& pagina;
    bool& unitaAperta;  // a definitive print's unit holds the store, for the length of the run
    bool& tieniImmagini;
    ImmaginiTenute* immagini;  // null where the register keeps no images of movements and cards
    // What the register's columns and fields could not hold; a definitive print refused by it is
    // annulled and says why once the device is discarded. Null where the register checks none.
    Capienza* capienza = nullptr;
};

// The register's steps within the frame.
struct FasiStampa {
    std::function<void()> fuocoTData{};  // after a refused period; may be empty
    // The first question of a definitive or maintenance run, asked before the definitive ones; false
    // ends the request. May be empty.
    std::function<bool()> primaDomanda{};
    // A definitive print's last word before its unit begins; false ends the request. May be empty.
    std::function<bool()> primaDellUnita{};
    // Asked once the unit holds the store: why a definitive print cannot run (a change of a file it
    // depends on still waits), the text of the box that refuses it after the unit is annulled; empty
    // when it can. May be empty.
    std::function<QString()> impedimento{};
    // Once a definitive print's unit holds the store, in each attempt: the deposit's progressives read
    // again where they are kept, for the run to number from; what the form read is only what it showed.
    // Returns what the user is told once the print is stored when they were no longer those (empty
    // when they were); nullopt when there is nothing the print may number from: the register has
    // said why, and the unit is annulled. May be empty.
    std::function<std::optional<QString>()> progressivi{};
    // With the device open, its page frame set and the hourglass shown: what comes before the scan;
    // for "Verifica" the stock print (controllo: false ends the run there, may be empty); the scan;
    // and its outcome.
    std::function<void()> prepara{};
    std::function<bool()> controllo{};
    std::function<void()> esamina{};
    std::function<void(UnitaDefinitiva& unita)> esito{};
    // The register's reset after the device is closed.
    std::function<void()> azzera{};
};

// The print run: false when a check, a No, a unit that cannot begin or a device that does not open
// ended the request with nothing opened or changed; true when it ran to its end. A definitive
// print's unit is confirmed after the outcome unless the outcome annulled it; one that stored nothing
// discards what it printed instead of closing the device.
bool EseguiStampaRegistro(const CorniceStampa& cornice, const RichiestaStampa& richiesta, const FasiStampa& fasi,
                          const StatoStampa& stato);

// A beep and a Yes/No question without icon: true for Yes.
bool Chiedi(const QString& testo, const QString& titolo, bool suono = true);
// A beep and an information box.
void Informa(const QString& testo, const QString& titolo);

// Nothing was printed: testo told (titled titolo), then the summary alone (riepilogo) when
// soloRiepilogo.
void NienteDaStampare(const QString& testo, const QString& titolo, bool soloRiepilogo,
                      const std::function<void()>& riepilogo);
// The outcome of a register whose summary follows its lines (bottling, tax stamps). When lines were
// printed (stampate): the register's last page closed first unless chiudiUltima is false, then the
// summary (totali) and its page end. Otherwise "Non Ci Sono Movimenti da stampare per il periodo
// selezionato" and, when soloRiepilogo, the summary alone. Returns stampate.
bool EsitoConRiepilogo(bool stampate, bool chiudiUltima, bool soloRiepilogo, const std::function<void()>& totali,
                       const std::function<void()>& chiudiPagina, const QString& titolo);
// "Non Ci Sono Movimenti da trattare per il periodo selezionato", and when precedenti (a count of
// movements registered before the period) is not 0, how many there are and the period's start tdata.
QString NienteDaTrattare(int32_t precedenti, const QString& tdata);
// Where a definitive print stores the deposit's progressives (ScriviProgressiviDeposito).
struct ProgressiviDeposito {
    qintptr handle;
    const QString& deposito;
    int16_t posizione;
    const QString& ultimaData;
    int32_t ultimaRiga;
};
// A definitive print's end: the deposit's progressives stored, unless incompleta (the run could not
// write all it must) or the write fails; then nothing of the unit is stored and the user is told.
void ChiudiDefinitiva(UnitaDefinitiva& unita, bool incompleta, const ProgressiviDeposito& p, const QString& titolo);

}  // namespace cellarix::registri
