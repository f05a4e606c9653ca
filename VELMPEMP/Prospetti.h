#pragma once
// The empties statements and the two position operations driven by the same scans: the movement
// statement and the rebuild of held empties (two passes over the warehouse movements), the position
// statement, the deposit balance and premium statements and the reset of the progressives (one scan
// of the customers each). The form collects its fields into Selezioni; lines go through the page frame.
#include "VELMPEMP/Archivio.h"
#include "registers/Campi.h"
#include "registers/ListaOrdinata.h"
#include "registers/Pagina.h"
#include "shared/output/RigaByte.h"
#include "shared/records/Record.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <type_traits>
#include <unordered_map>

namespace cellarix::velmpemp {

inline const QString kCaption = QStringLiteral("Stampa/Manutenzione  Vuoti");
inline const QString kNonPresente = QStringLiteral("Cliente non presente in anagrafica");
inline const QString kNessunMovimento = QStringLiteral("Non Ci Sono Movimenti da stampare per il periodo selezionato");

enum Elaborazione : int16_t {
    Movimenti = 0,
    Situazione = 1,
    SaldoContabile = 2,
    SituazionePremi = 3,
    Ricostruzione = 4,
    AzzeraProgressivi = 5,
    CreaSaldo = 6,
};

// What the form holds when OK is pressed.
struct Selezioni {
    int16_t tstampa = Situazione;
    QString CodiceDeposito;  // 3 characters
    QString Deposito;        // the chosen line of ComboDepositi
    QString TData, TDataF;   // as shown
    int32_t DataInizio = 0, DataFine = 0;
    QString codice_vuoto;
    QString TClIn, TClFi;
    bool SaltoXCliente = false;
    bool SoloSaldoNoZero = false;
    bool Aggiorna_Lista = false;
};

// A customer's name, address, postcode, town and province (107 characters) from the common master
// (open on h) into rec: by code (modo 0), the first record (1), the next after rec (2), or the first
// from the code on (3); modo goes back to 0. kNonPresente when nothing was read.
QString LeggiCliFor(qintptr h, QByteArray& rec, int16_t& modo, const QString& codice);

class Prospetti {
public:
    // h: the main form's handle, with ANAGRA, ANGART, MOVMAG, TABAZI and TABCOM open.
    Prospetti(qintptr h, ArchivioVuoti& archivio, const Selezioni& sel);

    registri::PaginaRegistro pagina;
    std::function<void(const QString&)> pannello;

    TabelleVuoti tabelle;
    int32_t NumElaborati = 0;
    // The run read the whole of what it was asked to; false when the user stopped it.
    bool completa = true;

    // Fills the empties' codes from the article master; tells the user when more than can be kept.
    void InitVuoti();
    // The empties kind of a warehouse causal: 0 none, 2 delivery, another value a return, 9999 stop.
    int16_t TipoCausaleVuoti(const QString& causale);
    // With chiederebbe given, a missing causal sets it to true (and gives 0) instead of asking.
    int16_t TipoCausaleVuoti(QByteArrayView causale, bool* chiederebbe = nullptr);
    // Runs the chosen processing.
    void EsaminaMovMag();
    // Ends a listing: a line of asterisks and the diagonal over the free lines.
    void FineStampa();

    QString LeggiCliFor(const QString& codice) { return velmpemp::LeggiCliFor(h_, RecAnagra_, ModoLetturaAnagrafe, codice); }
    int16_t ModoLetturaAnagrafe = 0;

private:
    void intestazioni();
    void scrivi(const QString& riga) { pagina.scrivi(riga); }
    void separatore();
    void mostra(const QString& testo, bool subito = false);

    void scansioneMovimenti();
    void StampaTotPerVuoto(int64_t& consegnati, int64_t& resi, double& valore, const QString& codice);
    void rigaCliente(int32_t cliente);
    void scansioneClienti();
    bool primoCliente();
    Operazione operazione() const;
    // Writes each listed line's empty as its place among the codes met, when that orders the lines
    // as before; gives the length of the lines' keys.
    qsizetype chiaviCorte();

    qintptr h_;
    ArchivioVuoti& archivio_;
    const Selezioni& sel_;
    QByteArray RecAnagra_;
    QString DescrizioneCausale;
    QString VuotoCorrente;
    int32_t ClienteCorrente = 0;
    int16_t MovimentiAnteriori = 0;

    // What the scan made of an article the first time it met it.
    struct Articolo {
        QByteArray byte;       // the code's 13 bytes, as stored
        QString codice;        // the same as text
        bool trovato = false;
        bool vuoto = false;    // group "TV" or subgroup "VUO"
        bool escluso = false;  // "-C", "-M", "-F", "-D"
        bool scelto = true;    // the empty chosen, or none chosen
        int16_t slot = 0;      // CercaVuoto
        QString colonna;       // the code as the detail line shows it
        QByteArray colonnaByte;  // the same as the line's bytes
        int posto = 0;           // among the folded codes met (chiaviCorte)
    };
    Articolo& articolo(QByteArrayView codice);
    registri::MappaByte<Articolo> articoli_;
    struct Causale {
        int16_t tipo = 0;
        QString descrizione;
        QString colonna;        // code and description as the detail line shows them
        QString colonnaStorno;  // the same for a reversal
        QByteArray colonnaByte, colonnaStornoByte;  // both as the line's bytes
    };
    // A causal found in the table, kept where it is while others are added.
    const Causale* causale(QByteArrayView codice);
    std::unordered_map<quint32, Causale> causali_;
    registri::ListaOrdinata OrdMovMag;
    // What the second pass takes of each movement listed, kept beside its line in the list: read
    // in the line's order, it comes with the line instead of from elsewhere in memory.
    struct MovimentoElencato {
        const Articolo* articolo;
        const Causale* causale;
        char storno;
        char descrizione2[30];
        int32_t cliente;
        double quantita;
        double valore;
        static MovimentoElencato di(const rec::Record& r, const Articolo* a, const Causale* c);
    };
    static_assert(std::is_trivially_copyable_v<MovimentoElencato>);
    // A line of the statement, made again in place for each movement.
    RigaByte riga_;
    QElapsedTimer orologio_;
};

}  // namespace cellarix::velmpemp
