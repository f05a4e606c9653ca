// Record locks: a row per lock in the store, naming the process (id and presence file) and the
// handle that holds it. A lock counts while its holder runs, or while that cannot be told; one left
// by a process that ended is void and taken over. Inside a unit this process's own locks are kept in
// memory and written when the unit ends.
#include "platform/host/Presenza.h"
#include "platform/host/Processo.h"
#include "platform/host/ArchivioSqliteInterno.h"

#include <QFile>
#include <QFileInfo>

#include <pthread.h>
#include <unistd.h>

namespace cellarix::host {

namespace {

// Fields 3 (state) and 22 (start time) of /proc/<pid>/stat; false when the process does not exist.
bool statoProcesso(qint64 pid, char* stato, qint64* avvio)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray riga = f.readAll();
    // The command name in parentheses may hold blanks: count fields after its closing one.
    const qsizetype chiusa = riga.lastIndexOf(')');
    if (chiusa < 0)
        return false;
    const QList<QByteArray> campi = riga.mid(chiusa + 2).split(' ');
    if (campi.size() < 20)
        return false;
    *stato = campi[0].isEmpty() ? '?' : campi[0][0];
    *avvio = campi[19].toLongLong();
    return true;
}

}  // namespace

// A holder written before presence files: a process that ended (or whose id now names a newer
// process) left it void.
bool ProcessoVivo(qint64 pid, qint64 avvio)
{
    char stato = 0;
    qint64 avvioAttuale = 0;
    if (!statoProcesso(pid, &stato, &avvioAttuale))
        return false;
    return stato != 'Z' && stato != 'X' && avvioAttuale == avvio;
}

Processo QuestoProcesso()
{
    const Proprietario io = Proprietario::diQuestoProcesso(0);
    return {io.pid, io.avvio};
}

namespace detail {

QString ArchivioSqlite::cartella() const
{
    return QFileInfo(file_).absolutePath();
}

bool ArchivioSqlite::presenzaPronta(const Proprietario& chi)
{
    if (presenzaPer_ == chi.avvio)
        return true;
    QString errore;
    if (!AssicuraPresenza(cartella(), &errore)) {
        guasto_ = GuastoArchivio{Guasto::Altro,
                                 QStringLiteral("i blocchi dei dati dell'azienda non possono essere registrati: ") + errore};
        return false;
    }
    presenzaPer_ = chi.avvio;
    return true;
}

void ArchivioSqlite::registraNominati()
{
    RegistraNominati(this, cartella(), [this](qint64 avvio) { return nomina(avvio); });
}

void ArchivioSqlite::togliNominati()
{
    TogliNominati(this);
}

// Whether a lock row, a note ("pid avvio ...") or a pending change's name ("..._pid_<-avvio>") names
// the holder avvio. Text matched loosely: a number found where it is not meant only keeps a file.
std::optional<bool> ArchivioSqlite::nomina(qint64 avvio)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT EXISTS (SELECT 1 FROM blocchi WHERE avvio = ?1)"
                           " OR EXISTS (SELECT 1 FROM confermati WHERE instr(CAST(dati AS TEXT), ' ' || ?1 || ' ') > 0"
                           " OR instr(nome, '_' || (-?1)) > 0)",
                           -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return std::nullopt;
    }
    sqlite3_bind_int64(s, 1, avvio);
    std::optional<bool> detto;
    if (sqlite3_step(s) == SQLITE_ROW)
        detto = sqlite3_column_int(s, 0) != 0;
    sqlite3_finalize(s);
    return detto;
}

int16_t ArchivioSqlite::bloccatoDaAltri(int16_t file, const QByteArray& k1, const Proprietario& chi)
{
    if (leggeraPer(file, k1, chi))
        return ErcodeFatto;
    QList<std::pair<qint64, qint64>> altri;
    {
        Uso u(istruzione(AltriBlocchi, 0, 0, [] {
            return QByteArray("SELECT DISTINCT pid, avvio FROM blocchi WHERE file = ?1 AND k1 = ?2"
                              " AND NOT (pid = ?3 AND avvio = ?4)");
        }));
        if (!u)
            return ErcodeErroreArchivio;
        sqlite3_bind_int(*u, 1, file);
        legaBlob(*u, 2, k1);
        sqlite3_bind_int64(*u, 3, chi.pid);
        sqlite3_bind_int64(*u, 4, chi.avvio);
        int rc;
        while ((rc = sqlite3_step(*u)) == SQLITE_ROW)
            altri.append({sqlite3_column_int64(*u, 0), sqlite3_column_int64(*u, 1)});
        if (rc != SQLITE_DONE)
            return fallito();
    }
    for (const auto& [pid, avvio] : altri) {
        // A holder that cannot be told gone keeps its lock: who it is goes to the user.
        if (const Titolare t = TitolareDi(cartella(), pid, avvio); t.vita != Vita::Finito) {
            titolare_ = t.chi;
            return ErcodeRecordBloccato;
        }
        Uso u(istruzione(TogliBlocchiProcesso, 0, 0,
                         [] { return QByteArray("DELETE FROM blocchi WHERE pid = ?1 AND avvio = ?2"); }));
        if (!u)
            return ErcodeErroreArchivio;
        sqlite3_bind_int64(*u, 1, pid);
        sqlite3_bind_int64(*u, 2, avvio);
        if (sqlite3_step(*u) != SQLITE_DONE)
            return fallito();
    }
    return ErcodeFatto;
}

int16_t ArchivioSqlite::blocca(int16_t file, const QByteArray& k1, const Proprietario& chi)
{
    if (inUnita(chi)) {
        bloccaInUnita(file, k1, chi.handle);
        return ErcodeFatto;
    }
    if (!presenzaPronta(chi))
        return ErcodeErroreArchivio;
    Uso u(istruzione(Blocca, 0, 0, [] {
        return QByteArray("INSERT OR IGNORE INTO blocchi (file, k1, pid, avvio, handle)"
                          " VALUES (?1, ?2, ?3, ?4, ?5)");
    }));
    if (!u)
        return ErcodeErroreArchivio;
    sqlite3_bind_int(*u, 1, file);
    legaBlob(*u, 2, k1);
    sqlite3_bind_int64(*u, 3, chi.pid);
    sqlite3_bind_int64(*u, 4, chi.avvio);
    sqlite3_bind_int64(*u, 5, chi.handle);
    return sqlite3_step(*u) == SQLITE_DONE ? ErcodeFatto : fallito();
}

bool ArchivioSqlite::sblocca(int16_t file, const QByteArray& k1, const Proprietario& chi)
{
    bool rilasciato = false;
    if (inUnita(chi)) {
        rilasciato = sbloccaInUnita(file, k1, 0, true);
        if (nostriPrima_.isEmpty() || !nostriPrima_.contains(chiaveBlocco(file, k1)))
            return rilasciato;
    }
    // Looked up first: a release of nothing must not wait for another program's long write.
    {
        Uso u(istruzione(HaBlocco, 0, 0, [] {
            return QByteArray("SELECT 1 FROM blocchi WHERE file = ?1 AND k1 = ?2 AND pid = ?3 AND avvio = ?4 LIMIT 1");
        }));
        if (!u)
            return false;
        sqlite3_bind_int(*u, 1, file);
        legaBlob(*u, 2, k1);
        sqlite3_bind_int64(*u, 3, chi.pid);
        sqlite3_bind_int64(*u, 4, chi.avvio);
        const int rc = sqlite3_step(*u);
        if (rc == SQLITE_DONE)
            return rilasciato;
        if (rc != SQLITE_ROW) {
            fallito();
            return false;
        }
    }
    if (!apriRinviati())
        return false;
    Uso u(istruzione(Sblocca, 0, 0, [] {
        return QByteArray("DELETE FROM blocchi WHERE file = ?1 AND k1 = ?2 AND pid = ?3 AND avvio = ?4");
    }));
    if (!u)
        return false;
    sqlite3_bind_int(*u, 1, file);
    legaBlob(*u, 2, k1);
    sqlite3_bind_int64(*u, 3, chi.pid);
    sqlite3_bind_int64(*u, 4, chi.avvio);
    if (sqlite3_step(*u) != SQLITE_DONE) {
        fallito();
        return false;
    }
    return rilasciato || sqlite3_changes(db_) > 0;
}

void ArchivioSqlite::sbloccaHandle(const Proprietario& chi, int16_t file)
{
    if (inUnita(chi)) {
        depositaSospeso();
        QList<std::pair<int16_t, QByteArray>> tenuti;
        for (auto it = bloccatiUnita_.cbegin(); it != bloccatiUnita_.cend(); ++it) {
            for (const Tenuto& t : it.value()) {
                if ((file < 0 || t.file == file) && t.handle == chi.handle)
                    tenuti.append({t.file, it.key()});
            }
        }
        for (const auto& [f, k1] : std::as_const(tenuti))
            sbloccaInUnita(f, k1, chi.handle, false);
    }
    // A program that locked nothing closes its files and ends without waiting for the store.
    {
        Uso u(istruzione(HaBlocchiHandle, 0, 0, [] {
            return QByteArray("SELECT 1 FROM blocchi WHERE pid = ?1 AND avvio = ?2 AND handle = ?3"
                              " AND (?4 < 0 OR file = ?4) LIMIT 1");
        }));
        if (!u)
            return;
        sqlite3_bind_int64(*u, 1, chi.pid);
        sqlite3_bind_int64(*u, 2, chi.avvio);
        sqlite3_bind_int64(*u, 3, chi.handle);
        sqlite3_bind_int(*u, 4, file);
        const int rc = sqlite3_step(*u);
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW) {
            fallito();
            return;
        }
    }
    if (!apriRinviati())
        return;
    Uso u(istruzione(SbloccaHandle, 0, 0, [] {
        return QByteArray("DELETE FROM blocchi WHERE pid = ?1 AND avvio = ?2 AND handle = ?3"
                          " AND (?4 < 0 OR file = ?4)");
    }));
    if (!u)
        return;
    sqlite3_bind_int64(*u, 1, chi.pid);
    sqlite3_bind_int64(*u, 2, chi.avvio);
    sqlite3_bind_int64(*u, 3, chi.handle);
    sqlite3_bind_int(*u, 4, file);
    if (sqlite3_step(*u) != SQLITE_DONE)
        fallito();
}

}  // namespace detail

namespace {
qint64 pidNoto = -1;
qint64 avvioNoto = 0;
}  // namespace

Proprietario Proprietario::diQuestoProcesso(qint64 handle)
{
    // Asked for every record a run locks: the id is asked of the system once, and again in a forked
    // child, which is another process with its own id and start time.
    static const bool figli = pthread_atfork(nullptr, nullptr, [] { pidNoto = -1; }) == 0;
    if (pidNoto < 0 || !figli) {
        pidNoto = getpid();
        avvioNoto = IdentitaPresenza();
    }
    return Proprietario{pidNoto, avvioNoto, handle};
}

}  // namespace cellarix::host
