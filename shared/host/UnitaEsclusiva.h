#pragma once
// A run that must be the company's only writer while it works (a definitive print, a year change, a
// clean-up): one unit of the store, taken once the user has confirmed. A second such run, or another
// program's write in progress, is waited for as any writer waits for a busy store; other programs'
// writes wait for its end, reads go on. What it changes is stored together at its confirmation, or
// not at all.
#include "platform/host/RecordManager.h"

#include <QString>
#include <QtGlobal>

namespace cellarix::db {
class DbError;
}

namespace cellarix {

// Takes the store's write lock for h, waiting under the hourglass while another program writes (the
// store's wait). When the wait runs out or the store fails, beeps and says so in a box titled titolo,
// before this process holds the lock: false, and the run is not to start.
bool IniziaUnitaEsclusiva(qintptr h, const QString& titolo);
// What a box adds once a busy store stopped a run before it stored anything.
QString NienteRegistratoInUso();
// The cause of a write the company's store refused, for a box after "<what> non è stato ...: ": the
// store's words and, when another program held the data past the store's wait, that nothing was stored
// and that the job can be repeated once the other program has finished. Lower case first, a stop last.
QString CausaRifiuto(const host::GuastoArchivio& guasto);
// The same from a cause already in words (motivo) and whether the data were held by another program.
QString CausaRifiuto(QString motivo, bool inUso);
// The same for a database file (path: the file the program opened) that refused a write.
QString CausaRifiuto(const db::DbError& errore, const QString& percorso);
// A cause as the start of a sentence.
QString ConMaiuscola(QString testo);

class UnitaEsclusiva {
public:
    UnitaEsclusiva(qintptr h, const QString& titolo) : h_(h), titolo_(titolo) {}
    // Annulled when it was neither confirmed nor annulled (a run that ended on an exception).
    ~UnitaEsclusiva();
    UnitaEsclusiva(const UnitaEsclusiva&) = delete;
    UnitaEsclusiva& operator=(const UnitaEsclusiva&) = delete;

    bool Inizia();
    bool aperta() const { return aperta_; }
    // Stores everything. False when the store refused: nothing of the run is stored, motivo says why.
    bool Conferma(QString* motivo = nullptr);
    void Annulla();

private:
    qintptr h_;
    QString titolo_;
    bool aperta_ = false;
};

}  // namespace cellarix
