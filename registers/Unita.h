#pragma once
// A definitive register print as one unit of the company's store: its marks, card updates, postings
// and the deposit's progressives are stored together when the run ends normally, or not at all. The
// unit holds the store's write lock from the user's confirmation to its end: a second definitive
// print, like other programs' writes, waits for it as for any busy store, reads go on.
#include "platform/win/PuntoDiArresto.h"
#include "shared/helpers/FileSospeso.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

namespace cellarix {
class DispositivoUscita;
}

namespace cellarix::registri {

// Applies the change kept in the file deposito to the file destinazione; false (errore says why) when
// it could not, the file then as it was.
using ApplicaDeposito = ApplicaModifica;

class UnitaDefinitiva {
public:
    // uscita, when given, is the device the run prints to: the confirmation makes the printout whole
    // before anything is stored. The device is opened before the unit begins, set to hand its
    // printout over whole (soloIntera).
    // nota, when given, is the print's note (NotaStampaDefinitiva): taken back in the unit's
    // transaction, so that it goes only with a print that is stored.
    UnitaDefinitiva(qintptr h, const QString& titolo, DispositivoUscita* uscita = nullptr,
                    const QString& nota = QString())
        : h_(h), titolo_(titolo), uscita_(uscita), nota_(nota)
    {
    }
    // Annulled when it was neither confirmed nor annulled (a run that ended on an exception).
    ~UnitaDefinitiva();
    UnitaDefinitiva(const UnitaDefinitiva&) = delete;
    UnitaDefinitiva& operator=(const UnitaDefinitiva&) = delete;

    // Takes the write lock, waiting while another program writes. When the wait runs out, the box
    // says so (titled with the form's caption) and the run is not to start: false. Within an exclusive run
    // (ui::CorsaEsclusiva) a question the run meets before its first change lets the lock go: the
    // unit stands open for the rehearsal the run goes on as, and its first write, the kept file's or
    // the confirmation included, ends that rehearsal before anything is changed.
    bool Inizia();
    bool aperta() const { return aperta_; }

    // A change of a file that cannot join the store's transaction: the run's own part of it (deposito)
    // kept now in a temporary file beside it, applied to the file by applica right after the
    // confirmation, under the store's write lock, to the file as it is then. False (errore says why)
    // when it cannot be kept; the file is untouched.
    bool PreparaFile(const QString& percorso, const QByteArray& deposito, ApplicaDeposito applica, QString* errore);

    // Completes the printout, then stores everything: true when confirmed (the prepared files then in
    // place; a file that could not be put in place is reported). A printout that could not be
    // completed, like a failed commit, stores nothing, and the box says why.
    bool Conferma();
    // Nothing of the run is stored.
    void Annulla();

private:
    // The exclusive run in progress no longer has this unit's lock to let go.
    void lasciaBlocco();

    struct FileInAttesa {
        FileSospeso sospeso;
        QString destinazione;
        ApplicaDeposito applica;
    };
    qintptr h_;
    QString titolo_;
    DispositivoUscita* uscita_;
    QString nota_;
    bool aperta_ = false;
    bool ricognizione_ = false;
    std::vector<FileInAttesa> file_;
};

// What the user is told when a failure stopped a definitive print and nothing of it was stored.
QString StampaNonRegistrata();

// A definitive print hands its printout over whole before its commit: killed in between, the user
// holds a printout of a run that was never stored. So the print notes itself (CorsaNotata.h) before
// its unit begins, with where it prints and, for a text file, the file as it stood then; its unit
// takes the note back as it stores. Waits for a busy store as the unit would; passes the kill point
// "annotata" once the note is stored. The note's name; empty
// when the device hands nothing over before the commit (the preview); nullopt when it could not be
// noted: the box titled titolo said why, and the print is not to start.
std::optional<QString> NotaStampaDefinitiva(qintptr h, const QString& titolo, const DispositivoUscita& uscita);
// After a print that was not stored and said so: its note goes.
void DimenticaStampaDefinitiva(qintptr h, const QString& nota);
// At a register program's start: each definitive print of this program whose process ended before
// its commit, told once in a box titled titolo, saying where it printed and that its printout, when
// it was handed over, is not part of the register and must be destroyed. A store another program
// holds is not waited for: a later start tells.
void DiStampeInterrotte(qintptr h, const QString& titolo);

// A start that finds the temporary file of an interrupted unit beside percorso (a register's
// parameter file) applies its change with applica when its unit was stored, else drops it, and says
// which in a box titled titolo (a change dropped whose print DiStampeInterrotte told goes without
// one: that box said it was not stored): only what the run changed, over what others wrote since, and only
// while the file holds what the run's change was made from (otherwise it is given up, and the box
// says what it would have written and what the file holds). The boxes come once the store is free
// again. False when nothing was left over.
bool CompletaFileSospeso(qintptr h, const QString& percorso, const QString& titolo, const ApplicaDeposito& applica);

// The changes of the file at percorso that definitive prints stored and that still wait to be put in
// it (FileSospesiInAttesa): a run that depends on the file asks under the store's write lock, its
// unit begun, and does not start while one waits. nullopt when the store could not be read.
std::optional<QList<FileSospeso>> FileInAttesa(qintptr h, const QString& percorso);

using cellarix::PuntoDiArresto;

}  // namespace cellarix::registri
