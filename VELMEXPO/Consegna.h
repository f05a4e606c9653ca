#pragma once
// What an export hands over and what it marks agree, whatever stops it. Each run keeps a journal
// in the company's archive folder, held locked while the run lives: it names the new file that is
// built beside each export file, then (once every new file is whole and on the disk) what each
// export file looked like, and is noted in the same store transaction as the marks. After that transaction the new files go in place. A start that finds
// the journal of a run that died drops it when the transaction never committed (the files stay as
// they were, nothing is marked) and completes it otherwise, adding only the run's own lines to
// what each file holds now.
//
// The store keeps its own record of a confirmed run, for when the journal or a new file is lost:
// one note, named after the journal, with the files the run names and each record it marked with
// the mark it found. Such a run is undone instead: its marks are taken back in one transaction
// with that note, so the next export takes those documents again.
//
// The journal and the note each carry checks of what they say and each keeps what the other says
// of the run: a start acts on what checks out, on no file but the run's own, and whatever it
// cannot read whole it never calls complete or never made.
#include "shared/forms/ErroreSub.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace cellarix::velmexpo {

class Giornale;
class ScritturaGiornale;

// A record the run marked: its file, key 1 and the mark byte it held before.
struct DocumentoMarcato {
    int16_t file = 0;
    QByteArray chiave;
    char prima = ' ';
};
// The key 1 of a record the export marks, and the offset of its mark, by file (TFATTU, TBOLLE,
// PROVVIGIONI "G").
QByteArray ChiaveMarcata(int16_t file, QByteArrayView immagine);
qsizetype PosizioneMarca(int16_t file);

// The run-time error n of a file (61 disk full, 70 permission denied, 76 path not found) with its text.
ErroreEsecuzione erroreFile(int32_t n);

// The state of an export file that says whether it changed since: a file that is not there, or
// its size, time and inode; a link is not followed, and what is no plain file (altro) is never the
// file a run made. Nor is one with another name too (which may be a file of the user's) or of
// another user: nomi and altrui say so, and are no part of whether the file changed.
struct Identita {
    bool esiste = false;
    qint64 dimensione = 0;
    qint64 tempo = 0;
    quint64 inode = 0;
    bool altro = false;
    quint64 nomi = 1;
    bool altrui = false;
    bool operator==(const Identita& i) const
    {
        return esiste == i.esiste && dimensione == i.dimensione && tempo == i.tempo && inode == i.inode && altro == i.altro;
    }
};
Identita IdentitaDi(const QString& percorso);
// Why what has the name of a file of a run (its journal, a file it prepared) is not the run's own,
// to follow the file's name in a message; empty when it is, or when nothing has the name.
QString NonDellaCorsa(const Identita& i);

// Appends riga as an export file holds it: its Windows-1252 bytes and "\r\n".
void AccodaRiga(QByteArray& dati, QStringView riga);

// A text file an export writes: its lines go into a new file beside it (after what it held,
// when appending), which the journal puts in its place. Lines the new file cannot take wait in
// memory for prepara, which starts the new file afresh. Errors are ErroreEsecuzione 61, 70, 76.
class FileExport {
public:
    FileExport(Giornale& giornale, const QString& nomeWindows, bool accoda);
    // Removes the new file unless the journal took it.
    ~FileExport();
    FileExport(const FileExport&) = delete;
    FileExport& operator=(const FileExport&) = delete;
    void scrivi(const QString& riga);
    // n lines already as the file holds them (AccodaRiga).
    void scriviRighe(QByteArrayView righe, qsizetype n);
    // Makes the new file whole and synced; may be called again after a failure.
    void prepara();
    qsizetype righe() const { return righe_; }
    // After prepara met a full disk: the file, the room it needs whole and the room left there.
    QString spazioNecessario() const;

private:
    friend class Giornale;
    int apri();
    void scarica();
    void riprendi();
    bool scriviTutto(QByteArrayView dati);

    Giornale& giornale_;
    int indice_ = 0;
    QString percorso_;
    QString nuovoNome_;
    bool accoda_;
    QByteArray dati_;               // the lines not in the new file
    qsizetype righe_ = 0;
    std::unique_ptr<QFile> nuovo_;  // the new file, while it takes the lines
    qint64 scritti_ = 0;            // the bytes it holds
    qint64 base_ = 0;               // of which the old file's, before the run's lines
    Identita prima_;                // the old file as it was copied
    bool completo_ = false;         // dati_ holds the whole file, what it held included
    bool chiuso_ = false;           // the new file could not be begun
    bool preso_ = false;            // the journal owns the new file
};

// The journal of one run. Without a folder (no dealer store) it lies beside the export files and
// serves the run alone.
class Giornale {
public:
    Giornale(qintptr h, const QString& fileParametri);
    // Removed, with the new files, unless the run was confirmed and its files are still to place.
    ~Giornale();
    Giornale(const Giornale&) = delete;
    Giornale& operator=(const Giornale&) = delete;

    // Inside the store transaction of the marks, every file prepared: the run and the records it
    // marked noted in the store, the files' state written and synced. False (errore says why) leaves
    // the transaction to be annulled.
    bool registra(QString* errore, const std::vector<DocumentoMarcato>& documenti = {});
    // After the commit: the files in place. False (errore says why) leaves the rest to the next start.
    bool completa(QString* errore);

private:
    friend class FileExport;
    int aggiungi(FileExport& f, QString* nuovo);
    bool accoda(const QByteArray& riga);

    qintptr h_;
    QString percorso_;
    QString nome_;  // the name noted in the store
    int fd_ = -1;
    std::vector<FileExport*> file_;
    std::unique_ptr<ScritturaGiornale> scrittura_;
    bool registrato_ = false;
    bool confermato_ = false;
};

// One export file as a journal tells it: named when the run opens it, prepared (the bytes of the old
// file it copied, and that file as it was) once registered, and the file that goes in place once
// decided, with the export file then and that file as it was made.
struct VoceGiornale {
    int indice = 0;
    bool accoda = false;
    QString nuovo, destinazione;
    bool preparata = false;
    qint64 base = 0;
    Identita prima;
    QString pronto;
    Identita decisa;
    Identita fatta;
};

// The journal's lines as a run and a start write them. Each line ends with a check of itself and of
// the lines before it, the first of the run's token: a line changed, lost or moved is seen, and a
// journal is read only as far as it is whole. A start's message stands on a line checked by itself.
class ScritturaGiornale {
public:
    explicit ScritturaGiornale(const QString& token, const QByteArray& catena = {});
    QByteArray file(const VoceGiornale& v);
    // What the run marked, its files' state and the note the store keeps (DatiNota).
    QByteArray registrazione(const std::vector<VoceGiornale>& voci, const QByteArray& nota);
    QByteArray decisione(const VoceGiornale& v);
    QByteArray avviso(const QString& messaggio) const;
    const QByteArray& testa() const { return testa_; }

private:
    QByteArray riga(const QByteArray& contenuto);
    QByteArray token_;
    QByteArray catena_;
    QByteArray testa_;
};

// The data of the store's note of a run: the lines naming its files and each record it marked with
// the mark it held before, sealed by a check of the whole.
QByteArray DatiNota(const QByteArray& testa, const std::vector<DocumentoMarcato>& documenti);

// What a start reads of a journal (of the run of token) and of the store's note of its run, acting on
// nothing: the files each names (-1 for a note that cannot be read) and whether the note, read, is
// written back the same.
struct LetturaGiornale {
    qsizetype file = 0;
    bool integro = false;
    bool deciso = false;
    qsizetype fileNota = -1;
    qsizetype documenti = -1;
    bool notaRiscritta = false;
};
LetturaGiornale LeggiGiornale(const QByteArray& giornale, const QByteArray& nota, const QString& token = QStringLiteral("0"));

// What a start finds of one run: the journal's text (none for a note with no journal), whether the
// store notes the run (1) or not (0) and the note's data, and the files and records as they are now.
struct QuadroCorsa {
    QString token;
    QString percorso;  // the journal's, for the messages
    bool conGiornale = true;
    QString guasto;    // why the journal, no plain file, was not read
    Identita fileGiornale;  // the journal as it was opened

    QByteArray giornale;
    int16_t nota = 0;
    QByteArray datiNota;
    std::function<Identita(const QString&)> identita;
    std::function<bool(const DocumentoMarcato&)> marcato;
};

// What the start does: nothing; drops a run that was never registered (its prepared files removed);
// tells a run another start undid; puts the files in place; takes the marks back; or, when what it
// reads cannot be trusted or names a file that is not the run's own, touches nothing and tells. A
// run that nothing is left to act on (of an older format, that may have been completed, or that the
// store does not know while its documents are marked) is told once (accantonata): its journal, note
// and prepared files go, the marks and export files stay. The marks of a run the store does not
// know are never taken back, and its files placed only when they are all in place already.
enum class EsitoCorsa { Nessuno, Scartata, Avviso, Completata, Annullata, Conservata, Accantonata };

struct DecisioneCorsa {
    EsitoCorsa esito = EsitoCorsa::Nessuno;
    std::vector<VoceGiornale> voci;            // the run's own files
    bool decisa = false;                       // the journal names every file that goes in place
    std::vector<DocumentoMarcato> documenti;   // what the run marked, when known
    bool documentiNoti = false;
    QString perche;                            // why the run is undone or left as it is
    QString avviso;                            // what a start that undid the run had to tell
    QByteArray catena;                         // the check the journal's next line follows
    // Set aside: each prepared file, maybe the only copy of its lines, is kept beside under a name
    // of its own (Accantonato) rather than removed.
    bool conservaPreparati = false;
};
DecisioneCorsa DecidiCorsa(const QuadroCorsa& q);

// The name a prepared file of a run set aside is kept under, beside it: no run's journal names it.
QString Accantonato(const VoceGiornale& v);

// At start: completes or drops what each run that died left, each told in a box titled titolo.
// True when something was found.
bool CompletaExportInterrotti(qintptr h, const QString& fileParametri, const QString& titolo);

}  // namespace cellarix::velmexpo
