#pragma once
// The empties database as the statements use it: the table of empties with each customer's position
// beside it, the read of a customer's position, the creation of the rows a customer lacks, and the
// two rewrites of the positions (held empties rebuilt from the movements, progressives reset).
#include "platform/db/Database.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace cellarix::velmpemp {

inline constexpr int kMaxVuoti = 100;

// One empty of "tabvuoti", with the position of the customer being read.
struct RigaTabVuoti {
    QString CodiceDescrizione;  // codart + "|" + descrizione
    double PrezzoCauzione = 0;
    double PrezzoVendita = 0;
    int32_t VuotiInCarico = 0;
    int32_t VuotiResi = 0;
    int64_t NuovoSaldo = 0;  // the difference of two 32-bit counts
    QString codice() const { return CodiceDescrizione.section(u'|', 0, 0).trimmed(); }
};

// The empties a run knows and the movement totals of the customer in progress, by slot.
struct TabelleVuoti {
    // Slots 1 to NumVuoti: article codes of the empties, 13 characters as stored.
    std::array<QString, kMaxVuoti + 1> CodiciVuoti;
    int16_t NumVuoti = 0;
    QList<RigaTabVuoti> TabVuoti;
    std::array<int64_t, kMaxVuoti + 1> TotaleConsegnatiVuoto{};
    std::array<int64_t, kMaxVuoti + 1> TotaleResiVuoto{};
    std::array<double, kMaxVuoti + 1> TotaleValoreVuoto{};

    // The slot of the code (13 characters, exact), 0 when none.
    int16_t CercaVuoto(const QString& codice) const;
    void azzeraTotali();
};

// What the read of a customer does to the store besides reading.
enum class Operazione {
    Lettura,       // reads only
    CreaMancanti,  // "Aggiorna Lista Clienti": the missing rows are created
    Ricostruisci,  // held empties rewritten from the movement totals
    Azzera,        // the three counters set to 0
};

// A customer's position as the statements show it.
struct PosizioneCliente {
    int16_t stampa = 1;  // 1: no position, or nothing held or returned
    QString Addebito, DataUltimo, Rif1, Rif2, Ge_Premi, St_Premi;
    double Vl_Premi = 0;
};

// The read found a column the database lacks: the program cannot go on.
struct CampiMancanti {};

class ArchivioVuoti {
public:
    // Opens the three tables on their primary indexes.
    explicit ArchivioVuoti(db::Database& db);
    ~ArchivioVuoti();

    // Refills TabVuoti from "tabvuoti" in code order.
    void CaricaTabVuoti(TabelleVuoti& t);
    int16_t NumeroVuoti() const;

    bool esiste_cliente(const QString& cod);

    // Reads the customer's position into p and the rows of t.TabVuoti, doing what operazione asks.
    // codiceVuoto (trimmed; empty = all) limits the rebuild and the reset to one empty. EsitoStampante
    // becomes 1 when the user chose to stop after a database failure. Throws CampiMancanti after its
    // message when the database lacks a column.
    void LeggiVuotiCliente(int32_t codcli, PosizioneCliente& p, TabelleVuoti& t, Operazione operazione,
                           const QString& codiceVuoto, int16_t& EsitoStampante);
    // Creates the customer's row and the missing rows of its empties, all in one transaction.
    void aggiorna_db_vuoti(const QString& Codice_cliente, TabelleVuoti& t, int16_t& EsitoStampante);

private:
    friend class UnitaVuoti;
    void rinuncia();
    db::Database& db_;
    // The transaction level a failure rolls back to: the run's own unit stays open.
    int livelloBase_ = 0;
    std::unique_ptr<db::Recordset> tabvuoti_, posvuoticli_, posvuotivuo_;
};

// What one run writes to the positions (the rows it creates, the rebuild, the reset) as one unit:
// stored when the run ends with its printout whole, or not at all. The rows' own transactions nest
// in it, and a failure the run goes on after undoes only its own row. The run is noted in the
// database first (CorsaNotata.h), as cosa: a run killed before its commit is told by the next start.
class UnitaVuoti {
public:
    UnitaVuoti(ArchivioVuoti& archivio, const QString& cosa);
    // Not confirmed: nothing of the run is stored.
    ~UnitaVuoti();
    UnitaVuoti(const UnitaVuoti&) = delete;
    UnitaVuoti& operator=(const UnitaVuoti&) = delete;

    // Stores the run; false, with errore saying why, when the store did not take it.
    bool Conferma(QString* errore);
    void Annulla();

private:
    ArchivioVuoti& archivio_;
    bool aperta_ = false;
    QString nota_;
};

}  // namespace cellarix::velmpemp
