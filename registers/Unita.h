#pragma once
// A definitive register print as one unit of the company's store: its marks, card updates, postings
// and the deposit's progressives are stored together when the run ends normally, or not at all. The
// unit holds the store's write lock from the user's confirmation to its end: a second definitive
// print is refused at once, other programs' writes wait as for any busy store, reads go on.
#include "platform/win/PuntoDiArresto.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace cellarix::registri {

class UnitaDefinitiva {
public:
    UnitaDefinitiva(qintptr h, const QString& titolo) : h_(h), titolo_(titolo) {}
    // Annulled when it was neither confirmed nor annulled (a run that ended on an exception).
    ~UnitaDefinitiva();
    UnitaDefinitiva(const UnitaDefinitiva&) = delete;
    UnitaDefinitiva& operator=(const UnitaDefinitiva&) = delete;

    // Takes the write lock without waiting. When another program writes, the box says so (titled
    // with the form's caption) and the run is not to start: false.
    bool Inizia();
    bool aperta() const { return aperta_; }

    // A file that cannot join the store's transaction: written now to a temporary file beside it,
    // put in place right after the confirmation. False (errore says why) when it cannot be written;
    // the old file is untouched.
    bool PreparaFile(const QString& percorso, const QByteArray& dati, QString* errore);

    // Stores everything: true when confirmed (the prepared files then in place; a file that could
    // not be put in place is reported). On failure nothing is stored and the box says why.
    bool Conferma();
    // Nothing of the run is stored.
    void Annulla();

private:
    struct FileInAttesa {
        QString temporaneo;
        QString destinazione;
        QString nome;
    };
    qintptr h_;
    QString titolo_;
    bool aperta_ = false;
    std::vector<FileInAttesa> file_;
};

// What the user is told when a failure stopped a definitive print and nothing of it was stored.
QString StampaNonRegistrata();

// A start that finds the temporary file of an interrupted unit beside percorso (a register's
// parameter file) completes it when its unit was stored, else drops it, and says which in a box
// titled titolo. False when nothing was left over.
bool CompletaFileSospeso(qintptr h, const QString& percorso, const QString& titolo);

using cellarix::PuntoDiArresto;

}  // namespace cellarix::registri
