#pragma once
// The print run every register starts from its OK button: the period's checks, the questions before
// a reprint and a definitive print, the unit a definitive print writes in, the output device opened
// and closed around the register's own scan; and the pieces of the outcome the registers share. A
// register gives its texts, its request and its steps.
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>

namespace cellarix {
class DispositivoUscita;
}

namespace cellarix::registri {

class PaginaRegistro;
class UnitaDefinitiva;

// How a definitive print asks about "Stampa Solo Riepilogo" when it is ticked.
enum class DomandaRiepilogo {
    Nessuna,     // the register has no summary-only print
    Propria,     // a question of its own between the two, without beep
    NellaPrima,  // within the first question, before its "Vuoi Continuare ?"
};

// What a register's print frame has of its own.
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

// One request of the OK button; in reprint mode its kind is already "Prova".
struct RichiestaStampa {
    int tstampa = 0;  // 0 "Prova", 1 "Definitiva", 2 "Verifica"
    bool ristampa = false;
    // A restore or maintenance run: asked about like a definitive print, but it writes outside a unit.
    bool manutenzione = false;
    bool soloRiepilogo = false;
    bool orizzontale = false;  // the printer in landscape
    int dstampa = 0;           // 0 printer, 1 preview, 2 file
    int32_t dataIniziale = 0;  // AAAAMMGG, 0 when not set
    int32_t dataFinale = 0;

    bool definitiva() const { return tstampa == 1 && !manutenzione; }
};

// The register's steps within the frame.
struct FasiStampa {
    std::function<void()> fuocoTData;  // after a refused period; may be empty
    // The first question of a definitive or maintenance run, asked before the definitive ones; false
    // ends the request. May be empty.
    std::function<bool()> primaDomanda;
    // A definitive print's last word before its unit begins; false ends the request. May be empty.
    std::function<bool()> primaDellUnita;
    // The scan and its outcome, with the device open, its page frame set and the hourglass shown.
    std::function<void(UnitaDefinitiva& unita)> esegui;
    // The register's reset after the device is closed.
    std::function<void()> azzera;
};

// The print run: false when a check, a No, a unit that cannot begin or a device that does not open
// ended the request with nothing opened or changed; true when it ran to its end. unitaAperta tells
// the register, for the length of the run, that a definitive print's unit holds the store; the
// unit is confirmed after esegui unless it was annulled there.
bool EseguiStampaRegistro(const CorniceStampa& cornice, const RichiestaStampa& richiesta, const FasiStampa& fasi,
                          qintptr handle, const QString& titolo, PaginaRegistro& pagina, bool& unitaAperta);

// A beep and a Yes/No question without icon: true for Yes.
bool Chiedi(const QString& testo, const QString& titolo, bool suono = true);
// A beep and an information box.
void Informa(const QString& testo, const QString& titolo);

// Nothing was printed: testo told (titled titolo), then the summary alone (riepilogo) when
// soloRiepilogo.
void NienteDaStampare(const QString& testo, const QString& titolo, bool soloRiepilogo,
                      const std::function<void()>& riepilogo);
// "Non Ci Sono Movimenti da trattare per il periodo selezionato", and when precedenti (a count of
// movements registered before the period) is not 0, how many there are and the period's start tdata.
QString NienteDaTrattare(int32_t precedenti, const QString& tdata);
// A definitive print's end: the deposit's progressives stored, unless incompleta (the run could not
// write all it must) or the write fails; then nothing of the unit is stored and the user is told.
void ChiudiDefinitiva(UnitaDefinitiva& unita, bool incompleta, qintptr handle, const QString& deposito,
                      int16_t posizione, const QString& ultimaData, int32_t ultimaRiga, const QString& titolo);

}  // namespace cellarix::registri
