#pragma once
// The host start-up library (VBInit, VBEnd) and record manager (AperturaFile ... SpGetErcode) as the
// programs call them, over one store per company archive folder (Archivio.h).
//
// Handles. Every call takes a window handle first. VBInit(h) starts a session for h; several live
// at once in one process, each with its own open files. A call under a handle that was never
// started (0 included) works on the store of the most recently started live session; without one,
// on the store ApriArchivio opened, else on the company's that the configuration names.
//
// Records. A record argument is the caller's 8-bit image; its size is the caller's length. One
// file holds records of different lengths: a write stores the image as long as it is, and a read
// copies back only the caller's length (bytes of the buffer beyond the stored record stay as they
// were). After a read that found nothing, or failed, the buffer is left exactly as it was: callers
// that print from it print what they had. Writes, rewrites, deletions and unlocks never change it.
//
// Keys (Chiavi.h). Each key is a byte string of fields of the image, ordered by its bytes. A key
// prefix is compared with the start of that string: for MOVMAG and STOMAG key 1, whose article
// comes first, a prefix selects by article. Records with equal keys 2 or 3 follow the order of key 1.
//
// Results. Reads return 1 when a record was read and -1 when not, never 0. Other calls return 1
// when done and -1 on failure, except EsisteKey (1 found, 0 not, -1 failed) and ChiusuraFile
// (1 closed, 0 nothing to close). The trailing arguments the programs pass as 0 (and the 2 of some
// look-ups) change nothing.
//
// Locks. A write, a rewrite and a locking read (mode 1) lock the record for this process until
// UnlockRec, UnlockCurrRec, the close of the file under that handle or VBEnd. A lock never stands
// in the way of the process that holds it; another process's locking read, rewrite or deletion of
// the record is refused at once with ErcodeRecordBloccato. The locks of a process that ended are void.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <functional>

namespace cellarix::host {

// SpGetErcode: the code of the last call of the record manager. Callers take 1 to 9511 as errors.
inline constexpr int16_t ErcodeFatto = 0;
inline constexpr int16_t ErcodeChiaveDoppia = 9501;      // a record with that key 1 exists
inline constexpr int16_t ErcodeRecordBloccato = 9502;    // locked by another process
inline constexpr int16_t ErcodeFileNonAperto = 9503;     // no session of the process opened it
inline constexpr int16_t ErcodeFileSconosciuto = 9504;   // not a host file number of the suite
inline constexpr int16_t ErcodeChiaveSconosciuta = 9505; // not a key of that file
inline constexpr int16_t ErcodeArchivioMancante = 9506;  // no company store could be opened
inline constexpr int16_t ErcodeErroreArchivio = 9507;    // the store failed (disk, damage, busy)
inline constexpr int16_t ErcodeChiaveInesistente = 9512; // no record with that key; no lock to release
inline constexpr int16_t ErcodeChiaveMaggiore = 9513;    // LetturaGenRec32 read a greater key
inline constexpr int16_t ErcodeFineLettura = 9515;       // a scan reached the end of the file or prefix
// A scan went on from a record outside its prefix: it had already passed the end of that kind.
inline constexpr int16_t ErcodeFuoriPrefisso = 9516;

// Why the company's store could not be opened or a call failed for the store (ErcodeArchivioMancante,
// ErcodeErroreArchivio): the kind, and a sentence for the user that names the store.
enum class Guasto {
    Nessuno,
    Configurazione,  // the host configuration names no company archive folder
    Mancante,        // no store in the archive folder
    NonArchivio,     // the file is not a company store (an empty file included)
    Danneggiato,
    SolaLettura,
    DiscoPieno,
    InUso,           // another program holds the company's data longer than a write waits
    NonLocale,       // the archive folder is not on a disk of this machine (a network folder)
    Altro,
};

struct GuastoArchivio {
    Guasto tipo = Guasto::Nessuno;
    QString testo;
};

// Start-up library. VBInit finds the company from the host configuration (VASTRO.INI, the company's
// PARPE.INI, its archive folder) and opens its store: 1 when started, 0 when the configuration or
// the store fails. A second VBInit for a live handle changes nothing and gives 1. VBEnd ends only
// that handle's session: its files are closed and its locks released. When it ends the last started
// session, it also ends the handles that worked without one and have no file open any more.
int16_t VBInit(qintptr h);
int16_t VBEnd(qintptr h);

// mode 0 or 2 (the programs' modes; neither restricts what may be done). Opens are counted per
// handle and file: a file opened twice is closed twice. -1 for an unknown number or no store.
int16_t AperturaFile(qintptr h, int16_t file, int16_t mode = 0);
// Harmless for a file the handle never opened; another handle's opens stay as they are.
int16_t ChiusuraFile(qintptr h, int16_t file);

// The first record whose key equals the buffer's key fields. mode 1 locks it.
int16_t LetturaEqRec32(qintptr h, int16_t file, int16_t key, QByteArray& rec, int16_t mode = 0);
// The first (last) record in key order whose key begins with the prefix ("" = any). A positive
// lunghezzaPrefisso takes that many characters of the prefix text.
int16_t LetturaFirstRec32(qintptr h, int16_t file, int16_t key, QByteArray& rec,
                          const QString& prefix = QString(), int16_t lunghezzaPrefisso = 0,
                          int16_t m = 0);
int16_t LetturaLastRec32(qintptr h, int16_t file, int16_t key, QByteArray& rec,
                         const QString& prefix = QString(), int16_t lunghezzaPrefisso = 0,
                         int16_t m = 0);
// The record after (before) the one whose key the buffer holds, also when other reads of the file
// came in between or that record was deleted; 9515 when none follows within the prefix. No position
// is kept apart from the buffer: a program that looks ahead with a record of its own, to come back
// after, first gives that record the key of the current one.
int16_t LetturaNextRec32(qintptr h, int16_t file, QByteArray& rec, int16_t key,
                         const QString& prefix = QString(), int16_t lunghezzaPrefisso = 0,
                         int16_t m = 0);
// A run that reads every record of a file once, in the order of key 1, and meanwhile reads other
// records but writes nothing and asks nothing of the user (a silent scan): each record is read into
// rec as LetturaFirstRec32 and then LetturaNextRec32 would read it, and ogni is called after each;
// false from ogni stops the run at that record. The records come from one read of the store: they
// are the store as it was at the first of them. The code afterwards is ErcodeFineLettura once every
// record was read (-1), 0 when ogni stopped the run (1), the failure's otherwise (-1). Unlike a
// Next, the run does not go on from rec's key: ogni changing rec's key fields moves nothing. After
// a failure of the store the record read last (ImmagineCorrente) is the one it was before the run.
int16_t LetturaTuttiRec32(qintptr h, int16_t file, QByteArray& rec, const std::function<bool()>& ogni);
int16_t LetturaPrevRec32(qintptr h, int16_t file, QByteArray& rec, int16_t key,
                         const QString& prefix = QString(), int16_t lunghezzaPrefisso = 0,
                         int16_t m = 0);
// The first record whose key is equal to or greater than the buffer's: code 0 for an equal key,
// 9513 for a greater one, 9515 (and -1) when there is none.
int16_t LetturaGenRec32(qintptr h, int16_t file, int16_t key, QByteArray& rec, int16_t a = 0,
                        const QString& prefix = QString(), int16_t b = 0, int16_t c = 0);

// Adds a record; a record with the same key 1 refuses it (ErcodeChiaveDoppia).
int16_t ScritturaRec32(qintptr h, int16_t file, const QByteArray& rec);
// Rewrites the record whose key 1 the buffer holds: the record read last, as callers keep its key
// fields, also when it was read without a lock or in the middle of a scan (the scan goes on). -1
// (9512) when that record no longer exists. An image shorter than the stored record leaves the
// rest of the stored record as it was.
int16_t RiscritturaRec32(qintptr h, int16_t file, const QByteArray& rec);
// Deletes the record whose key (number key) equals the buffer's; of records with equal keys, the
// one that the buffer holds, and no other: -1 (9512) when that one is gone. mode 0 or 2.
int16_t CancellazioneRec32(qintptr h, int16_t file, int16_t key, const QByteArray& rec,
                           int16_t mode = 0);
// Releases this process's lock on the record the buffer holds, whichever key number the caller
// names. Code 0 when a lock was released, 9512 when there was none (a rewrite that failed left none).
int16_t UnlockRec(qintptr h, int16_t file, const QByteArray& rec, int16_t key = 1);
// The same for the record read or written last under the handle.
int16_t UnlockCurrRec(qintptr h, int16_t file);
// 1 when a record has that key (the key as text, laid out as in the record), 0 when not.
int16_t EsisteKey(qintptr h, int16_t file, int16_t key, const QString& text);

// Keeps its value until the next call of the record manager; reading it changes nothing.
int16_t SpGetErcode();
// Beside the code: why the last call failed for the store (Nessuno when it did not), also after
// a VBInit that gave 0.
GuastoArchivio SpGetGuasto();
// Who holds the record of the last call refused with ErcodeRecordBloccato, for the user: the
// program, when it started and its user as far as known ("VELMEDIT (avviato il 18/12/2026 alle
// 09:12, utente mario)"), or why that cannot be told.
QString SpGetTitolare();

// For the data tool and tests.

// The store file of an archive folder, and an empty store created there (with the folder).
QString FileArchivio(const QString& cartellaArchivi);
// The folder of the store the handle works on; empty without one.
QString CartellaArchivio(qintptr h);
bool CreaArchivio(const QString& cartellaArchivi, QString* errore = nullptr);
// Opens the store of an archive folder for calls under handles that VBInit did not start.
bool ApriArchivio(const QString& cartellaArchivi, QString* errore = nullptr);
// Ends every session of the process and closes the store ApriArchivio opened.
void ChiudiArchivio();
// Rewrites the store of the company the configuration names into as few pages as its records need
// (after a load or a year change), checked whole before and holding the same records after. Refused,
// with the reason, while any program holds the store open (this process's own sessions included).
bool CompattaArchivio(QString* errore = nullptr);
// How long a write waits for another program's write before it fails (10 seconds unless set, or negative).
void ImpostaAttesaArchivio(int millisecondi);
// A program that will read again by key 1 the records of a file it scans asks their store to keep
// them as they are read, and says when it no longer needs them (the memory goes back then). A
// record read again while nothing was committed since, by any program, asks the store nothing;
// after a change it is read from the store as always. Inside a transaction (IniziaTransazione)
// the process's own writes keep what was kept as it is stored: no other program can commit then.
void RicordaLetture(qintptr h, int16_t file, bool si);
// A program whose run reads whole files once, each in the order of key 1 (a listing), asks for it
// and says when the run is over (each true undone by a false). Meanwhile the store's pages are
// copied, 64 KB at a read, never read through the store's map: on a machine whose first touch of each
// mapped page costs more than a copy (a virtual one) that is faster, for a run that comes back to
// no page, and the run's memory stays small. Records read are the same either way.
void LettureComplete(qintptr h, bool si);
// LettureComplete for as long as it lives.
class ConLettureComplete {
public:
    explicit ConLettureComplete(qintptr h, bool si = true) : h_(h), si_(si)
    {
        if (si_)
            LettureComplete(h_, true);
    }
    ~ConLettureComplete()
    {
        if (si_)
            LettureComplete(h_, false);
    }
    ConLettureComplete(const ConLettureComplete&) = delete;
    ConLettureComplete& operator=(const ConLettureComplete&) = delete;

private:
    qintptr h_;
    bool si_;
};
// A run of reads that asks nothing of the user (a look-up's list, a listing's records) asks for it and
// says when the run is over (each true undone by a false). Meanwhile the reads share one read
// transaction of the store instead of beginning and ending one each: they see the store as it was
// at the first of them, while other programs go on writing and committing. A write, a transaction
// or a copying read of the run's process ends the shared transaction first, and the reads after it
// begin another. Once the run is over every read sees what others committed.
void LettureInBlocco(qintptr h, bool si);
// LettureInBlocco for as long as it lives.
class ConLettureInBlocco {
public:
    explicit ConLettureInBlocco(qintptr h) : h_(h) { LettureInBlocco(h_, true); }
    ~ConLettureInBlocco() { LettureInBlocco(h_, false); }
    ConLettureInBlocco(const ConLettureInBlocco&) = delete;
    ConLettureInBlocco& operator=(const ConLettureInBlocco&) = delete;

private:
    qintptr h_;
};
// A mark of what the handle's store holds: two equal marks, taken apart, prove that nothing was
// committed in between, by any program, nor changed or taken back by this process's transaction.
// Empty when no proof can be given (a store that keeps no write-ahead log): then nothing may be
// taken as unchanged. A program that
// keeps what it read for a run checks it before each use.
QByteArray TimbroArchivio(qintptr h);
// A number for the handle's store's mark as it was seen last, by this call or by TimbroArchivio:
// it stays the same only while every mark taken in between was equal. A scan that checks its
// kept records once a record compares a number where the mark's bytes cost a copy. 0: no proof.
quint64 GenerazioneArchivio(qintptr h);
// The whole stored image of the record read or written last under the handle (empty if none):
// a caller reading with a buffer of one length learns the record's own.
QByteArray ImmagineCorrente(qintptr h, int16_t file);
// Adds a record as ScritturaRec32 does but leaves it unlocked: the data tool's load.
int16_t AggiungiRecord(qintptr h, int16_t file, const QByteArray& rec);
// Groups the calls of a handle's store into one transaction: nothing is kept unless confirmed.
// The outer transaction holds the store's write lock to its end: other programs read on, their
// writes wait as for any busy store. With attendi false it does not wait for another program's
// write (false at once, SpGetGuasto InUso). Transactions nest: one begun inside another joins it,
// is confirmed into it and can be annulled alone; only the outer confirmation stores anything.
bool IniziaTransazione(qintptr h, bool attendi = true);
bool ConfermaTransazione(qintptr h);
void AnnullaTransazione(qintptr h);
// A name noted inside a transaction is kept only when the transaction is confirmed: a file written
// beside the store for that transaction is put in place after it, and a start that finds the file
// left over learns from the name whether the transaction was confirmed. A note may carry data, what
// that start needs of the transaction (noting a name again replaces its data). Confermato and
// DatiConferma: 1 noted, 0 not, -1 failed; dati is the note's data, empty when it carries none.
// ConfermeCon: the names noted that begin with prefisso (taken as it is, '%' and '_' too), in
// order; empty with *ok false when the store failed.
bool SegnaConferma(qintptr h, const QString& nome, const QByteArray& dati = QByteArray());
int16_t Confermato(qintptr h, const QString& nome);
int16_t DatiConferma(qintptr h, const QString& nome, QByteArray& dati);
QStringList ConfermeCon(qintptr h, const QString& prefisso, bool* ok = nullptr);
bool DimenticaConferma(qintptr h, const QString& nome);

}  // namespace cellarix::host
