#pragma once
// The agents' database ("AGE.MDB" beside the company's empties database): the programmed years and,
// per year, agent and article, the assigned, varied, committed, sold and available quantities with the
// date of the last update. One object per program: the statistics form opens it at start-up, the
// agent-product statistic and the assignments form read and write one agent and article at a time
// through the eight year slots.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace cellarix::db {
class Database;
class Recordset;
struct TableDef;
struct TerminiSegno;
}  // namespace cellarix::db

namespace cellarix::velmstat {

struct RigaAssegnazione {
    QString Anno;
    QString CodAgente;
    QString CodArticolo;
    double Assegnato = 0;
    double Variazioni = 0;
    double Impegnato = 0;
    double Venduto = 0;
    double Disponibile = 0;
    QDate DataAggiornamento;
};

inline constexpr int kSlotAnni = 8;
inline const QString kDataVuota = QStringLiteral("  /  /    ");

// A slot's row as LeggiAssegnazioni found it: what the save compares the slot and the stored row with.
struct RigaLetta {
    QString anno, agente, articolo;
    bool trovata = false;
    double valori[5] = {};  // Assegnato, Variazioni, Impegnato, Venduto, Disponibile as stored
    QDate data;
    std::array<QString, 5> testi{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                 QStringLiteral("0")};  // as given to the slot
    QString testoData = kDataVuota;
};

// How the last SalvaAssegnazioni ended.
enum class EsitoSalvataggio { Registrata, NessunaRiga, Errore, Rifiutata };

class Assegnazioni {
public:
    Assegnazioni();
    ~Assegnazioni();
    Assegnazioni(const Assegnazioni&) = delete;
    Assegnazioni& operator=(const Assegnazioni&) = delete;

    QString PercorsoDbAgenti;
    std::array<QString, kSlotAnni> VettAnniDb, VettAnno, VettAssegnato, VettVariazioni, VettImpegnato, VettVenduto,
        VettDisponibile, VettDataAgg;
    QString CodAgenteSel;
    QString CodArticoloSel;

    // The path from the company's empties database, and the database created when missing. False, after
    // the message, when the company path cannot be worked out: the program must end.
    bool VerificaDbAssegnazioni();
    static void CreaDbAssegnazioni(const QString& percorso);
    // The two tables as a new database holds them.
    static const QList<db::TableDef>& SchemaDbAssegnazioni();
    // Opens the database and its two tables (throws db::DbError, the database closed again): a table
    // without a field the program reads, or with a key or value that is not of its field's kind, is
    // refused here, named in the error's description.
    void ApriDbAssegnazioni();
    void ChiudiFilesDb();
    bool aperto() const;

    // The years of "ESERCIZI" in ascending order, every one of them.
    QStringList Esercizi() const;
    // How many slots the programmed years take (at most 8).
    int NumeroEsercizi() const;
    // The programmed years into VettAnniDb and VettAnno, slot by slot; true when the table holds more
    // than the slots (the further years are left out).
    bool CaricaAnni();

    void LeggiAssegnazioni();
    // Stores the slots of CodAgenteSel and CodArticoloSel in one transaction; false when nothing was
    // stored (an error, reported, or with modo 1 no row at all). Another workstation may have stored
    // the row since the slot was read: then only what the slot changed goes onto the row as stored
    // (Disponibile worked out again), the statistic's own figures (modo 0) as computed; where the user
    // (modo 1) typed over a figure that was changed meanwhile (the variation too), nothing is stored, the
    // user is told and the slots hold the stored rows again (Rifiutata). A year the agent had no row for,
    // left by the user as shown, stores no row (modo 1). Nothing is stored while a repair's mark holds.
    bool SalvaAssegnazioni(int16_t modo);
    EsitoSalvataggio UltimoEsito = EsitoSalvataggio::Registrata;
    // Compacts the file; the tables are open again afterwards, also after a failure (reported).
    bool CompattaDbAssegnazioni(const std::function<void()>& primaDiRiaprire = {});

    // Runs a read of the database for a form; a failure is told in a box (the file, the cause, and that
    // the assignments are not shown) and gives false.
    bool LetturaProtetta(const std::function<void()>& lettura) const;

    // What follows the error number in a box about this database: the file and the engine's words.
    QString DettaglioErrore(const QString& causa) const;

    // Every stored row, in the order of the table's index.
    QList<RigaAssegnazione> Righe() const;

    // One transaction around a run that reads and stores many agents and articles (the agent-product
    // statistic): one lock and one commit for the run instead of one per statement and per row, and the
    // programmed years counted once. Each SalvaAssegnazioni inside stays all-or-nothing on its own;
    // the run is stored by Conferma, so that a run ended by an error (its printout not made whole)
    // stores nothing. A Lotto begun inside another is confirmed into it. When the store cannot be
    // locked for the run, the rows are stored one by one as without it. An outer Lotto given cosa
    // notes the run first (CorsaNotata.h): killed before its commit, it is told by the next start.
    class Lotto {
    public:
        explicit Lotto(Assegnazioni& a, const QString& cosa = QString());
        // Not confirmed: nothing the run stored in it is kept.
        ~Lotto();
        Lotto(const Lotto&) = delete;
        Lotto& operator=(const Lotto&) = delete;

        // False when the store could not be locked: each row is stored as it is made.
        bool aperto() const { return aperto_; }
        // True when another program held the store past the wait: the run is not to start.
        bool occupato() const { return occupato_; }
        // Stores the run; false, told in a box, when the store did not take it.
        bool Conferma();

    private:
        Assegnazioni& a_;
        bool aperto_ = false;
        bool occupato_ = false;
        QString nota_;
    };

    // What to tell of each run of a Lotto noted and killed before its commit, its printout perhaps
    // handed over whole; each told once.
    QStringList AggiornamentiInterrotti();

private:
    // Slot k's row of CodAgenteSel and CodArticoloSel into the slot and its RigaLetta.
    void leggiRiga(int k);
    const RigaLetta& letta(int k) const;
    void salvaSlot(int k, int16_t modo, QStringList& cambiate, bool& scritta);
    QString messaggioErrore(int numero, const QString& descrizione, int16_t modo) const;

    std::array<RigaLetta, kSlotAnni> lette_;
    // The programmed years while a Lotto holds the store; -1 outside one.
    mutable int anniLotto_ = -1;
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<db::Recordset> assegnazioni_;
    std::unique_ptr<db::Recordset> esercizi_;
};

// The program's one store.
Assegnazioni& assegnazioni();

// The agents' database as its users know it, for the boxes of a repair: the tables by the names the
// program gives them, and what brings back what a repair lost.
const db::TerminiSegno& TerminiArchivioAgenti();

}  // namespace cellarix::velmstat
