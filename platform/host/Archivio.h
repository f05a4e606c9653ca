#pragma once
// Where the host records are kept: one store per company archive folder, one table per host file.
// The record manager speaks to a store only through this interface, so that another kind of
// database can stand behind it. Every call is atomic; calls that check or take locks and change
// records do both in one transaction, so that programs running at once on the same company
// neither lose a write nor see half of one.
#include "platform/host/RecordManager.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace cellarix::host {

// Who holds a record lock: a process (its id and its presence file's number, see Presenza.h; a start
// time in rows written before) and the window handle it locked the record under.
struct Proprietario {
    qint64 pid = 0;
    qint64 avvio = 0;
    qint64 handle = 0;

    static Proprietario diQuestoProcesso(qint64 handle);
};

// A position in the order of key n: the key and, to tell apart records with equal keys, key 1.
struct Posizione {
    QByteArray chiave;
    QByteArray chiave1;
};

class Archivio {
public:
    enum class Direzione { Avanti, Indietro };

    virtual ~Archivio() = default;

    // Result codes of these calls are the record manager's (0 done, 9512 none, 95xx failures).

    // The first record in the order of key n (Avanti) or the last (Indietro) after, or before, the
    // position; the whole order when da is null. inclusivo takes the position itself too (Avanti only).
    // entro, when not empty: the key n from which on the caller has no use for records (a forward
    // scan within a prefix): none of them is read ahead for it.
    virtual int16_t cerca(int16_t file, int16_t n, Direzione direzione, const Posizione* da,
                          bool inclusivo, QByteArray& immagine, const QByteArray& entro = {}) = 0;
    // The record after the one a forward scan in the order of key n served last, when the caller's
    // buffer still holds that record's image and the rows read ahead are still valid: the position
    // is then known without building its keys. False when it cannot tell, immagine left as it was;
    // cerca() then decides.
    virtual bool continua(int16_t file, int16_t n, QByteArrayView rec, QByteArray& immagine) = 0;
    // Every record of the file in the order of key 1, handed to ogni one after the other by one
    // read of the store, until ogni answers false; ogni only reads. The record handed last, whole,
    // goes into ultima however the run ends. ErcodeFineLettura once every record was handed,
    // ErcodeFatto when ogni stopped the run.
    virtual int16_t scorri(int16_t file, const std::function<bool(QByteArrayView)>& ogni, QByteArray& ultima) = 0;
    // The record whose key 1 equals k1.
    virtual int16_t trova(int16_t file, const QByteArray& k1, QByteArray& immagine) = 0;
    // The first record, in the order of key 1, whose key n equals the given one.
    virtual int16_t leggiUguale(int16_t file, int16_t n, const QByteArray& chiave, QByteArray& immagine) = 0;

    // The first record whose key n equals the given one, locked for who unless another live process
    // holds a lock on it.
    virtual int16_t leggiBloccando(int16_t file, int16_t n, const QByteArray& chiave,
                                   const Proprietario& chi, QByteArray& immagine) = 0;
    // Adds a record and locks it for who; a record with the same key 1 refuses it.
    virtual int16_t scrivi(int16_t file, const QByteArray& immagine, const Proprietario& chi) = 0;
    // Adds a record without locking it (the data tool's load); ErcodeChiaveDoppia as scrivi.
    virtual int16_t aggiungi(int16_t file, const QByteArray& immagine) = 0;
    // Replaces the record whose key 1 is k1 and locks it. An image shorter than the stored record
    // replaces only its own length; the stored image comes back in salvata.
    virtual int16_t riscrivi(int16_t file, const QByteArray& k1, const QByteArray& immagine,
                             const Proprietario& chi, QByteArray& salvata) = 0;
    // Deletes the record at the position in the order of key n: the one with the position's key 1,
    // when its key n is still the position's; ErcodeChiaveInesistente when there is none.
    virtual int16_t cancella(int16_t file, int16_t n, const Posizione& dove,
                             const Proprietario& chi) = 0;

    // Releases the locks that this process holds on the record; false when it held none.
    virtual bool sblocca(int16_t file, const QByteArray& k1, const Proprietario& chi) = 0;
    // Releases the locks taken under a handle, on one file or (file < 0) on all.
    virtual void sbloccaHandle(const Proprietario& chi, int16_t file) = 0;

    // Several calls in one transaction (the data tool's load, a definitive print): nothing is kept
    // unless confirmed. The outer transaction takes the store's write lock, waiting as a write does
    // unless attendi is false; one begun inside it is a savepoint that joins it, confirmed into it
    // or taken back alone.
    virtual bool iniziaTransazione(bool attendi = true) = 0;
    virtual bool confermaTransazione() = 0;
    virtual void annullaTransazione() = 0;
    // True while this connection holds the store's write lock: other programs' writes wait for it.
    virtual bool tieneBloccoScrittura() const = 0;

    // Names noted inside a transaction, kept only when it is confirmed: a file that cannot join
    // the transaction is put in place after it, and a name noted tells a later start that the
    // transaction was confirmed. A note may carry data (a null dati carries none, read back as
    // empty). confermato: 1 noted (its data in dati, when asked), 0 not, -1 failed. conferme: the
    // names that begin with prefisso, in order; empty with ok false when the store failed.
    virtual bool segnaConferma(const QString& nome, const QByteArray& dati) = 0;
    virtual int confermato(const QString& nome, QByteArray* dati) = 0;
    virtual bool dimenticaConferma(const QString& nome) = 0;
    virtual QStringList conferme(const QString& prefisso, bool* ok) = 0;

    // Why the last call that answered ErcodeErroreArchivio (or a failed transaction step) failed.
    virtual GuastoArchivio ultimoGuasto() const = 0;
    // Who holds the record the last call answered ErcodeRecordBloccato for, for the user.
    virtual QString titolareBlocco() const = 0;
    // The folder the store lies in, where its lock rows' and notes' holders keep their presence files.
    virtual QString cartella() const = 0;
    // How long a write waits for another program's write to end before it fails as InUso (negative: the
    // store's own wait).
    virtual void impostaAttesa(int millisecondi) = 0;
    // Keeps (or stops keeping) the records of a file as they are read, so that reading one again
    // by key 1 while nothing was committed since asks the store nothing.
    virtual void ricordaLetture(int16_t file, bool si) = 0;
    // Inside the transaction, the record of key 1 k1 is immagine, whole, as the caller read it in
    // this transaction and changed since by nothing but the store's held writes: a rewrite that
    // follows asks the store nothing for it. Outside one, nothing.
    virtual void ricordaLetta(int16_t file, const QByteArray& k1, const QByteArray& immagine) = 0;
    // While asked for (a count: each true undone by a false), pages are read by copying them
    // instead of through the store's map: see LettureComplete.
    virtual void leggiCopiando(bool si) = 0;
    // While asked for (a count, as leggiCopiando), reads share one read transaction instead of
    // beginning and ending one each: see LettureInBlocco.
    virtual void leggiInBlocco(bool si) = 0;
    // Equal when nothing was committed between two calls, by any process, nor changed or taken back
    // by this connection's own transaction; empty when that cannot be proven.
    virtual QByteArray timbro() = 0;
    // A number for the stamp seen last, by this call or by timbro(): it stays the same only while
    // every stamp seen in between was equal; 0 when no proof can be given.
    virtual quint64 generazioneTimbro() = 0;
};

// The store file of an archive folder (a Linux path).
QString fileArchivioSqlite(const QString& cartella);
// Opens the store of an archive folder; with crea, creates an empty one (and the folder) when no
// file is there. Opening never waits for another program's write. Null with the reason in guasto
// when it cannot be opened: a file that is not a company store (an empty file included) is refused.
std::shared_ptr<Archivio> apriArchivioSqlite(const QString& cartella, bool crea, GuastoArchivio* guasto);
// Rewrites the store of an archive folder into as few pages as its records need, checked whole before
// and holding the same records after. Refused at once while any program (this process's own store
// connections included) has the store open; others that open it meanwhile wait as for a write.
bool compattaArchivioSqlite(const QString& cartella, GuastoArchivio* guasto);

}  // namespace cellarix::host
