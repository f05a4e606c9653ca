#pragma once
// What a change spread over two stores leaves beside its file between the two commits: a file
// "<file>.<token>.sospeso" written whole and synced before the first commit, whose name
// "<file>.<token>" the company's store notes in that same commit, with the change itself as the
// note's data. A start that finds either completes the change when the store has its name, else
// drops the file: a file lost or damaged is made again from the store's note. A change is applied
// only over the state it was made from (which it carries); over another it is given up and told.
// Until it is completed, no run that depends on it starts (FileSospesiInAttesa).
//
// A change is applied once whatever stops it: whoever applies it records that it did in the same
// step (the target's own transaction, or the one rename that replaces the file), and only then
// notes in the store that it is applied, removes what the change left and forgets the note. A kill
// anywhere in between leaves a change that the next start finds applied, and only tidies.
#include "platform/host/Presenza.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace cellarix {

struct FileSospeso {
    QString percorso;  // the file on disk (it may be lost: the store's note keeps the change)
    QString nome;      // the name the store notes
    // For a start completing it: the change to apply, from the store's note or, for a note that
    // holds none readable, from the file; empty when neither gives it.
    QByteArray dati;
    bool notato = false;  // the store has the name
};

// Writes dati to a new file sospeso beside percorso, unbuffered and synced (a full disk is seen
// here, never in a late flush). On failure nothing is left and errore says why. The caller notes
// sospeso.nome with dati in the store (host::SegnaConferma) in its transaction. The name tells this
// process as the holder of the change (TitolareModifica): its presence file is the caller's to make
// beside the store first.
bool ScriviFileSospeso(const QString& percorso, const QByteArray& dati, FileSospeso& sospeso, QString* errore);

// The files sospesi left beside percorso (a path as the programs name it: resolved on disk), one
// per change, whether waiting or halfway through a replacement.
QList<FileSospeso> FileSospesi(const QString& percorso);

// What came of applying a change to its file.
enum class EsitoModifica {
    Applicata,
    NonRiuscita,  // errore says why; the file as it was, the change waiting
    // The file no longer holds the state the change was made from: nothing applied, and errore says
    // what the file holds now.
    Superata,
};

// Applies the change kept in the file deposito to the file destinazione, which it replaces only
// when whole, and only while it holds the state the change was made from.
using ApplicaModifica = std::function<EsitoModifica(const QString& deposito, const QString& destinazione, QString* errore)>;

// Puts the change of f into the file destinazione, which cannot join a transaction: applica makes
// the changed file beside it from a copy of it, and one rename puts that in place. The rename is the
// change's only commit point: a call after a kill before it makes the file again from the file as
// it is then (what was written since stays); after it, FileSospesoSostituito is true. The change is
// f.dati when given (its file written again from it if lost or different), else its file. Runs under
// the store's write lock and holds the folder's write lock (win::FolderWriteLock) from the copy to
// the rename, which every writer of such files takes: nothing written meanwhile is put back.
// NonRiuscita, with errore, when the file could not be replaced: the change then waits as before.
// Superata when applica finds the file changed since: the file stays as it is and the change's files
// go, its note left to say what it was until the caller forgets it.
EsitoModifica SostituisciConFileSospeso(const FileSospeso& f, const QString& destinazione, const ApplicaModifica& applica,
                               QString* errore);
// True when the change of f is in its file already, left only to be tidied: its file is marked
// whole and the file made from it is gone. Taken as applied only while the store has the name.
bool FileSospesoSostituito(const FileSospeso& f);

// What a change left once it is applied: the store's note says so, then the files go, then the
// note. Outside any transaction of the store.
void RiordinaFileSospeso(qintptr h, const FileSospeso& f);
// Removes every file of f's change.
void RimuoviFileSospeso(const FileSospeso& f);

// The program whose run made f's change, judged by its presence file beside h's store; nullopt for a
// change whose name tells no other program's run (made before names did, or by this process).
std::optional<host::Titolare> TitolareModifica(qintptr h, const FileSospeso& f);

// Whether f's change was made by the process pid whose presence number is avvio (as a note of its
// run names it, CorsaNotata.h).
bool ModificaDi(const FileSospeso& f, qint64 pid, qint64 avvio);

// How a user of the mechanism completes its changes.
struct Completamento {
    // True when the change is applied already (its record is there): a run or a start killed after
    // applying it. Asked before the store's note, which a tidying may have forgotten.
    std::function<bool(const FileSospeso&)> applicata;
    // Applies the change with its record, in one step that recognises a change applied meanwhile,
    // and says so; with giaApplicata it only says so. True when the change is in place, or given up
    // and told because what it changes no longer holds the state it was made from (its files then
    // removed: its note says what it was until the store forgets it).
    std::function<bool(const FileSospeso& f, bool giaApplicata)> completa;
    // Told after a change that was never confirmed was dropped (optional).
    std::function<void(const FileSospeso&)> scartato;
    // Whether data hold a change this user can apply (optional: any data that are not empty).
    std::function<bool(const QByteArray&)> leggibile;
    // Told once of a change confirmed by the store that neither its note nor its file gives whole
    // any more (dati: what is left of it, possibly nothing): the note is then forgotten, the files
    // removed.
    std::function<void(const FileSospeso&, const QByteArray& dati)> perduto;
    // True when the run that made the change still goes on (optional): that run completes it, so it
    // is left as it is, neither applied nor told.
    std::function<bool(const FileSospeso&)> inCorso;
};

// A start's completion of what was left beside percorso, decided under the store's write lock (a
// change that is running holds it from its file to its commit, so its file is not taken for left
// over; without attendi nothing is done while another program writes). The changes are the files
// beside percorso and the store's notes named after it, whose file may be gone. A change applied
// already, or applied now by completa, is tidied as RiordinaFileSospeso does; one that could not be
// completed stays for a later start. A file whose name the store has not is removed, then
// told to scartato, except a file marked whole (a change tidied, or one nobody made), which goes
// unsaid, as does a changed file left with neither a file waiting nor a note. solo, when given,
// limits it to the change of that name. True when a change was found.
bool CompletaFileSospesi(qintptr h, const QString& percorso, const Completamento& c, bool attendi = false,
                         const QString& solo = {});

// The changes of percorso the store confirmed that still wait (applicata, as Completamento's, tells
// those applied already), each with what it changes in dati (empty when nothing gives it). Asked
// under the store's or the target's write lock, lest a change complete meanwhile. nullopt when the
// store could not be read.
std::optional<QList<FileSospeso>> FileSospesiInAttesa(qintptr h, const QString& percorso,
                                                       const std::function<bool(const FileSospeso&)>& applicata);

}  // namespace cellarix
