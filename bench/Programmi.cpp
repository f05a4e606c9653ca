// The programs as the user runs them: each started offscreen, driven through its form by a UI script,
// printing to a text file, over a generated company of 100,000 records of what it reads (movements,
// each of its own originating document so that key 2 is real; articles, customers, order rows); each
// run is timed side by side with one ordered scan of the same records through the record manager in
// this process (the movements in key-2 order, a listed master in key-1 order), and with a plain scan:
// every host file of the company that holds records read whole in key-1 order with the sqlite3 API
// alone. Lines per case:
//   PROGRAM case / one scan = MIN MEDIAN MAX
//   PROGRAM case / plain scan = MIN MEDIAN MAX
// over the runs (wall-clock times). The scan runs in a record-manager session opened for it, as a
// program's scan does. Beside each, the medians of the program's time and the scan's, each also as
// processor time (which a loaded machine disturbs less; a definitive print's waits on the disk are
// not in it), of a second scan in the same session (the store already mapped), the processor ratio,
// the program's peak memory (its own peak resident set, VmHWM, read while it runs, and with --million
// its peak private memory, RssAnon), what it printed, and its start-up (the program started and closed
// at once). A definitive print, and the export (whose marks are durable writes too), has one more line:
//   PROGRAM definitive print / durable floor = MIN MEDIAN MAX
// against the least durable work that stores what the program stored: the store after the run is
// compared with the store before it, and on a copy of the store before it plain SQLite, with the
// store's own settings, writes exactly those changes, each host file in the order of key 1 (an image
// alone where only the image changed), in one transaction, synced and checkpointed. The copy is then
// checked to hold what the program's store holds. A case measured against another of the same
// program (VELMPDOC's notes each into a file of its own, against the same into one file) has one more:
//   PROGRAM what / what = MIN MEDIAN MAX
// of the two cases' wall-clock times run by run. After the cases, once:
//   start-up / minimal Qt program = MIN MEDIAN MAX
// of processor times (the wall ratio beside it): each run's start-up, the median across the cases'
// programs, over that of a Qt Widgets program that only shows a window and closes (bench_minimo_qt),
// started after each program's start-up with the same platform and environment.
//
//   bench_programmi [--runs N] [--movements N] [--million] [--case TEXT]... [--list] [--log] [--output DIR]
//                   [--keep DIR]
// --case keeps the cases whose "PROGRAM case" contains TEXT (case-insensitive); only the companies
// those cases need are generated. --list names the cases, --log shows each case's last UI log,
// --output keeps each case's printed file in DIR as "PROGRAM case.txt" (the companies are the same
// on every run, so two builds' files can be compared); --keep keeps in DIR/"PROGRAM case" the company's
// folders as the last run left them (what a definitive print stored, to compare two builds' stores),
// and beside them the durable floor's store as "pavimento.db", the last run's script and esegui.sh,
// which runs the program on the kept company again (WRAP="valgrind --tool=callgrind" esegui.sh).
#include "platform/host/RecordManager.h"
#include "shared/config/Configurazione.h"

#include "bench/CasiProgrammi.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace cellarix;
using namespace cellarix::bench;

namespace {

using Orologio = std::chrono::steady_clock;

double secondi(Orologio::time_point da)
{
    return std::chrono::duration<double>(Orologio::now() - da).count();
}

struct Corsa {
    bool riuscita = false;
    double tempo = 0;    // seconds, wall clock
    double cpu = 0;      // seconds of processor, user and system
    long memoria = 0;    // peak resident set, KiB
    long privata = 0;    // peak private memory (RssAnon), KiB, when watched
    QString motivo;      // why it failed
};

// A running process's peak resident set (VmHWM) and private memory (RssAnon), KiB; 0 for what
// cannot be read.
std::pair<long, long> Memoria(pid_t pid)
{
    char percorso[64];
    std::snprintf(percorso, sizeof percorso, "/proc/%d/status", int(pid));
    FILE* f = std::fopen(percorso, "r");
    if (!f)
        return {0, 0};
    char riga[256];
    long picco = 0, privata = 0;
    while (std::fgets(riga, sizeof riga, f))
        if (std::sscanf(riga, "VmHWM: %ld", &picco) != 1 && std::sscanf(riga, "RssAnon: %ld", &privata) == 1)
            break;
    std::fclose(f);
    return {picco, privata};
}

// Starts the program with the script and waits for it, reading its memory every 10 ms: its peak
// resident set is its own from the start of the program (the usage the wait reports counts this
// process's resident set too, which the child shares until it starts the program); guarda: its
// private memory too.
Corsa EseguiProgramma(const QString& eseguibile, const testing::TempCompany& azienda, const QStringList& script,
                      bool guarda)
{
    Corsa c;
    const QDir cartella(azienda.root());
    const QString fileScript = cartella.filePath(QStringLiteral("script.txt"));
    const QString registro = cartella.filePath(QStringLiteral("ui.log"));
    {
        QFile f(fileScript);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            c.motivo = QStringLiteral("script not written");
            return c;
        }
        f.write(script.join(u'\n').toUtf8() + '\n');
    }
    QFile::remove(registro);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CELLARIX_WINDIR"), azienda.cartellaWindows());
    env.insert(QStringLiteral("CELLARIX_UI_SCRIPT"), fileScript);
    env.insert(QStringLiteral("CELLARIX_UI_LOG"), registro);
    env.insert(QStringLiteral("CELLARIX_PRINT_DIR"), cartella.filePath(QStringLiteral("stampe")));
    std::vector<QByteArray> variabili;
    for (const QString& v : env.toStringList())
        variabili.push_back(v.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& v : variabili)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    QByteArray percorso = QFile::encodeName(eseguibile);
    char* argv[] = {percorso.data(), nullptr};

    // Its standard error goes to a file: Qt's warnings would fill the benchmark's report.
    const QByteArray errori = QFile::encodeName(cartella.filePath(QStringLiteral("errori.log")));
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_addopen(&azioni, 2, errori.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Files named without a folder are the company's, as for a user who starts it from there.
    const QByteArray radice = QFile::encodeName(azienda.root());
    posix_spawn_file_actions_addchdir_np(&azioni, radice.constData());
    const auto inizio = Orologio::now();
    pid_t pid = 0;
    const int avvio = posix_spawn(&pid, percorso.constData(), &azioni, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&azioni);
    if (avvio != 0) {
        c.motivo = QStringLiteral("not started: ") + eseguibile;
        return c;
    }
    int stato = 0;
    rusage uso{};
    long picco = 0;
    for (;;) {
        const pid_t finito = wait4(pid, &stato, WNOHANG, &uso);
        if (finito == pid || (finito < 0 && errno != EINTR))
            break;
        if (finito == 0) {
            const auto [residente, privata] = Memoria(pid);
            picco = std::max(picco, residente);
            if (guarda)
                c.privata = std::max(c.privata, privata);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    c.tempo = secondi(inizio);
    c.cpu = double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
    // A run too short to be read once: the wait's figure, which is never below the program's own.
    c.memoria = picco > 0 ? picco : uso.ru_maxrss;
    if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0) {
        QFile log(registro);
        log.open(QIODevice::ReadOnly);
        QFile err(QFile::decodeName(errori));
        err.open(QIODevice::ReadOnly);
        c.motivo = QStringLiteral("ended with status %1; UI log:\n").arg(stato) + QString::fromUtf8(log.readAll()) +
                   QStringLiteral("standard error:\n") + QString::fromUtf8(err.readAll());
        return c;
    }
    c.riuscita = true;
    return c;
}

// Runs a job floor as a whole process: pavimento ARCHIVE_DIR OUTPUT_FILE ARGS..., its standard error
// kept in errori. Its processor time (user and system) and wall time.
Corsa EseguiPavimento(const QString& eseguibile, const QString& archivi, const QString& uscita,
                      const QStringList& argomenti, const QString& errori)
{
    Corsa c;
    std::vector<QByteArray> parole{QFile::encodeName(eseguibile), QFile::encodeName(archivi), QFile::encodeName(uscita)};
    for (const QString& a : argomenti)
        parole.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& p : parole)
        argv.push_back(p.data());
    argv.push_back(nullptr);
    const QByteArray fileErrori = QFile::encodeName(errori);
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_addopen(&azioni, 2, fileErrori.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QFile::remove(uscita);
    const auto inizio = Orologio::now();
    pid_t pid = 0;
    const int avvio = posix_spawn(&pid, parole[0].constData(), &azioni, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&azioni);
    if (avvio != 0) {
        c.motivo = QStringLiteral("not started: ") + eseguibile;
        return c;
    }
    int stato = 0;
    rusage uso{};
    while (wait4(pid, &stato, 0, &uso) < 0 && errno == EINTR) {
    }
    c.tempo = secondi(inizio);
    c.cpu = double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
    c.memoria = uso.ru_maxrss;
    if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0) {
        QFile err(errori);
        err.open(QIODevice::ReadOnly);
        c.motivo = QStringLiteral("the job floor ended with status %1: ").arg(stato) + QString::fromUtf8(err.readAll()).trimmed();
        return c;
    }
    c.riuscita = true;
    return c;
}

// Where two byte strings first differ; -1 when they are the same.
qsizetype PrimaDifferenza(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const auto d = std::mismatch(a.begin(), a.begin() + n, b.begin());
    const qsizetype i = d.first - a.begin();
    return i < n ? i : (a.size() == b.size() ? -1 : n);
}

double TempoCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

struct Tempi {
    double tempo;
    double cpu;
    double ripetuta;  // wall clock of a second scan in the same session
};

// One scan of the case's records in the order of its key through the record manager, in a session
// opened for it as a program opens its own; then the same scan again, which finds the store already
// mapped. nullopt when a scan did not read every record.
std::optional<Tempi> Scansione(const Lettura& l, long attesi)
{
    if (host::VBInit(H) != 1 || host::AperturaFile(H, l.file, 0) <= 0) {
        host::VBEnd(H);
        return std::nullopt;
    }
    const auto scansione = [&l] {
        QByteArray rec(700, ' ');
        long letti = 0;
        for (host::LetturaFirstRec32(H, l.file, l.chiave, rec); host::SpGetErcode() == host::ErcodeFatto;
             host::LetturaNextRec32(H, l.file, rec, l.chiave))
            ++letti;
        return letti;
    };
    auto inizio = Orologio::now();
    const double cpu = TempoCpu();
    const long letti = scansione();
    Tempi t{secondi(inizio), TempoCpu() - cpu, 0};
    inizio = Orologio::now();
    const long ancora = scansione();
    t.ripetuta = secondi(inizio);
    host::VBEnd(H);
    if (letti < attesi || ancora < attesi)
        return std::nullopt;
    return t;
}

// A value of one store's row, kept to be bound on another connection.
struct Valore {
    sqlite3_value* v = nullptr;
    explicit Valore(sqlite3_value* da) : v(sqlite3_value_dup(da)) {}
    Valore(Valore&& o) noexcept : v(std::exchange(o.v, nullptr)) {}
    Valore& operator=(Valore&&) = delete;
    ~Valore() { sqlite3_value_free(v); }
};

// What a run changed in its store: for each table, in the order of key 1, each row removed, rewritten
// or added, as the statement that makes the change and the values it binds.
struct Cambi {
    std::vector<QByteArray> istruzioni;
    struct Cambio {
        int istruzione;
        std::vector<Valore> valori;
    };
    std::vector<Cambio> cambi;
    long cancellati = 0, immagini = 0, righe = 0, aggiunti = 0;
};

// A connection to a store with another attached as "altro"; null on a failure.
using Connessione = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;
Connessione ApriConAltro(const QString& file, const QString& altro)
{
    sqlite3* db = nullptr;
    const bool aperto = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    Connessione c(db, &sqlite3_close);
    sqlite3_stmt* s = nullptr;
    const bool unito = aperto && sqlite3_prepare_v2(c.get(), "ATTACH ?1 AS altro", -1, &s, nullptr) == SQLITE_OK &&
                       sqlite3_bind_text(s, 1, QFile::encodeName(altro).constData(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                       sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    return unito ? std::move(c) : Connessione(nullptr, &sqlite3_close);
}

// The rows of a query, each handed to f; false when the query fails.
template <class F>
bool Righe(sqlite3* db, const QByteArray& sql, F&& f)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        f(s);
    sqlite3_finalize(s);
    return rc == SQLITE_DONE;
}

// The host file a table of the store holds ("f" and its number); -1 for the store's own tables.
int NumeroFile(const QByteArray& tabella)
{
    const bool cifre = tabella.size() > 1 && tabella[0] == 'f' &&
                       std::all_of(tabella.begin() + 1, tabella.end(), [](char c) { return c >= '0' && c <= '9'; });
    return cifre ? tabella.mid(1).toInt() : -1;
}

bool FileHost(const QByteArray& tabella)
{
    return NumeroFile(tabella) >= 0;
}

// The tables of a store (of "altro" when attached so), the host files in their numbers' order first.
std::vector<QByteArray> Tabelle(sqlite3* db, const char* schema = "main")
{
    std::vector<QByteArray> t;
    Righe(db, QByteArray("SELECT name FROM ") + schema + ".sqlite_schema WHERE type = 'table' ORDER BY name",
          [&](sqlite3_stmt* s) { t.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))); });
    const auto ordine = [](const QByteArray& n) { return FileHost(n) ? NumeroFile(n) : 1 << 20; };
    std::stable_sort(t.begin(), t.end(), [&](const QByteArray& a, const QByteArray& b) { return ordine(a) < ordine(b); });
    return t;
}

// A plain scan: every host file of the store that holds records (a generated company holds only what
// its programs read) read whole in the order of key 1 with the sqlite3 API alone, each image copied
// out, through the store's own settings. Seconds, wall clock and processor; the records read in righe.
std::optional<Tempi> ScansioneSemplice(const QString& archivio, long& righe, QByteArray& tabelle)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(archivio).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    const qint64 mappa = std::max<qint64>(qint64(256) << 20, QFileInfo(archivio).size() * 2);
    bool riuscito = sqlite3_exec(db, ("PRAGMA temp_store=MEMORY; PRAGMA mmap_size=" + QByteArray::number(mappa)).constData(),
                                 nullptr, nullptr, nullptr) == SQLITE_OK;
    std::vector<QByteArray> piene;
    for (const QByteArray& t : Tabelle(db))
        if (FileHost(t))
            riuscito = riuscito && Righe(db, "SELECT EXISTS (SELECT 1 FROM " + t + ")", [&](sqlite3_stmt* s) {
                           if (sqlite3_column_int(s, 0))
                               piene.push_back(t);
                       });
    std::vector<char> immagine(1 << 16);
    righe = 0;
    const auto inizio = Orologio::now();
    const double cpu = TempoCpu();
    for (const QByteArray& t : piene)
        riuscito = riuscito && Righe(db, "SELECT img FROM " + t + " ORDER BY k1", [&](sqlite3_stmt* s) {
                       const int quanti = std::min<int>(sqlite3_column_bytes(s, 0), int(immagine.size()));
                       std::memcpy(immagine.data(), sqlite3_column_blob(s, 0), size_t(quanti));
                       ++righe;
                   });
    const Tempi tempi{secondi(inizio), TempoCpu() - cpu, 0};
    sqlite3_close(db);
    tabelle.clear();
    for (const QByteArray& t : piene)
        tabelle += (tabelle.isEmpty() ? "" : " ") + t;
    if (!riuscito || righe == 0)
        return std::nullopt;
    return tempi;
}

// What the program changed: its store after the run (dopo) against the store as it was (prima).
// A host file's row whose keys stayed as they were and whose image changed is an image rewrite;
// the locks' and confirmations' tables are compared row by row. nullopt when the stores cannot be
// read or their tables differ.
std::optional<Cambi> CambiDelProgramma(const QString& prima, const QString& dopo)
{
    const Connessione c = ApriConAltro(dopo, prima);
    if (!c || Tabelle(c.get()) != Tabelle(c.get(), "altro"))
        return std::nullopt;
    Cambi cambi;
    bool ok = true;
    // A row of each query is a change made by the statement istruzione, binding its columns in order.
    const auto aggiungi = [&](const QByteArray& sql, int istruzione, long& conto) {
        ok = ok && Righe(c.get(), sql, [&](sqlite3_stmt* s) {
                 Cambi::Cambio cambio{istruzione, {}};
                 for (int k = 0; k < sqlite3_column_count(s); ++k)
                     cambio.valori.emplace_back(sqlite3_column_value(s, k));
                 cambi.cambi.push_back(std::move(cambio));
                 ++conto;
             });
    };
    for (const QByteArray& t : Tabelle(c.get())) {
        if (FileHost(t)) {
            // The four changes of a host file, merged in the order of key 1.
            const int base = int(cambi.istruzioni.size());
            cambi.istruzioni.insert(cambi.istruzioni.end(),
                                    {"DELETE FROM " + t + " WHERE k1 = ?1", "UPDATE " + t + " SET img = ?4 WHERE k1 = ?1",
                                     "UPDATE " + t + " SET k2 = ?2, k3 = ?3, img = ?4 WHERE k1 = ?1",
                                     "INSERT INTO " + t + " (k1, k2, k3, img) VALUES (?1, ?2, ?3, ?4)"});
            long conti[4] = {};
            // Each row: the kind of change, then key 1 (all a removal binds), keys 2 and 3, the image.
            ok = ok && Righe(c.get(),
                             "SELECT 0, o.k1, NULL, NULL, NULL FROM altro." + t + " o WHERE NOT EXISTS (SELECT 1 FROM main." + t +
                                 " WHERE k1 = o.k1) UNION ALL SELECT CASE WHEN a.k2 IS o.k2 AND a.k3 IS o.k3 THEN 1 "
                                 "ELSE 2 END, a.k1, a.k2, a.k3, a.img FROM main." + t + " a JOIN altro." + t +
                                 " o ON o.k1 = a.k1 WHERE a.img IS NOT o.img OR a.k2 IS NOT o.k2 OR a.k3 IS NOT o.k3 "
                                 "UNION ALL SELECT 3, a.k1, a.k2, a.k3, a.img FROM main." + t +
                                 " a WHERE NOT EXISTS (SELECT 1 FROM altro." + t + " WHERE k1 = a.k1) ORDER BY 2",
                             [&](sqlite3_stmt* s) {
                                 const int tipo = sqlite3_column_int(s, 0);
                                 Cambi::Cambio cambio{base + tipo, {}};
                                 for (int k = 1; k <= (tipo == 0 ? 1 : 4); ++k)
                                     cambio.valori.emplace_back(sqlite3_column_value(s, k));
                                 cambi.cambi.push_back(std::move(cambio));
                                 ++conti[tipo];
                             });
            cambi.cancellati += conti[0];
            cambi.immagini += conti[1];
            cambi.righe += conti[2];
            cambi.aggiunti += conti[3];
            continue;
        }
        std::vector<QByteArray> colonne;
        Righe(c.get(), "SELECT name FROM pragma_table_info('" + t + "') ORDER BY cid",
              [&](sqlite3_stmt* s) { colonne.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))); });
        QByteArray uguali, posti;
        for (size_t k = 0; k < colonne.size(); ++k) {
            uguali += (k ? " AND " : "") + colonne[k] + " IS ?" + QByteArray::number(k + 1);
            posti += (k ? ", ?" : "?") + QByteArray::number(k + 1);
        }
        const int cancella = int(cambi.istruzioni.size());
        cambi.istruzioni.push_back("DELETE FROM " + t + " WHERE " + uguali);
        cambi.istruzioni.push_back("INSERT INTO " + t + " VALUES (" + posti + ")");
        aggiungi("SELECT * FROM altro." + t + " EXCEPT SELECT * FROM main." + t, cancella, cambi.cancellati);
        aggiungi("SELECT * FROM main." + t + " EXCEPT SELECT * FROM altro." + t, cancella + 1, cambi.aggiunti);
    }
    if (!ok)
        return std::nullopt;
    return cambi;
}

// Two stores hold the same: the same tables, indexes and rows (what their dumps show).
bool StessoContenuto(const QString& a, const QString& b)
{
    const Connessione c = ApriConAltro(a, b);
    if (!c)
        return false;
    const auto schema = [&](const char* s) {
        QByteArray tutto;
        Righe(c.get(), QByteArray("SELECT type, name, sql FROM ") + s + ".sqlite_schema ORDER BY name", [&](sqlite3_stmt* r) {
            for (int k = 0; k < 3; ++k)
                tutto += QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(r, k))) + '\x1f';
        });
        return tutto;
    };
    if (schema("main") != schema("altro"))
        return false;
    for (const QByteArray& t : Tabelle(c.get())) {
        long diverse = -1;
        if (!Righe(c.get(),
                   "SELECT (SELECT count(*) FROM (SELECT * FROM main." + t + " EXCEPT SELECT * FROM altro." + t +
                       ")) + (SELECT count(*) FROM (SELECT * FROM altro." + t + " EXCEPT SELECT * FROM main." + t + "))",
                   [&](sqlite3_stmt* s) { diverse = sqlite3_column_int64(s, 0); }) ||
            diverse != 0)
            return false;
    }
    return true;
}

// The durable floor of a run that stores: on a copy of the store as it was (prima), plain SQLite with
// the store's own settings and a unit's cache writes exactly what the program changed, table by
// table in the order of key 1, in one transaction, then syncs and checkpoints. Seconds, wall clock and
// processor; nullopt on a failure.
std::optional<std::pair<double, double>> PavimentoDurevole(const QString& prima, const QString& copia,
                                                           const Cambi& cambi)
{
    for (const char* coda : {"", "-wal", "-shm"})
        QFile::remove(copia + QLatin1String(coda));
    if (!QFile::copy(prima, copia))
        return std::nullopt;
    const auto inizio = Orologio::now();
    const double cpu = TempoCpu();
    sqlite3* db = nullptr;
    bool riuscito = sqlite3_open_v2(QFile::encodeName(copia).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
    // Its pages copied, not mapped: the least work for pages read once or twice.
    riuscito = riuscito &&
               sqlite3_exec(db, "PRAGMA synchronous=FULL; PRAGMA temp_store=MEMORY; PRAGMA journal_mode=WAL; "
                                "PRAGMA mmap_size=0; PRAGMA cache_size=-65536; BEGIN IMMEDIATE",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    std::vector<sqlite3_stmt*> istruzioni(cambi.istruzioni.size(), nullptr);
    for (const Cambi::Cambio& c : cambi.cambi) {
        if (!riuscito)
            break;
        sqlite3_stmt*& s = istruzioni[size_t(c.istruzione)];
        const QByteArray& sql = cambi.istruzioni[size_t(c.istruzione)];
        if (!s && sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
            riuscito = false;
            break;
        }
        // An image rewrite binds the keys too: its statement names no ?2 or ?3, which take them unused.
        for (size_t k = 0; k < c.valori.size(); ++k)
            sqlite3_bind_value(s, int(k + 1), c.valori[k].v);
        riuscito = sqlite3_step(s) == SQLITE_DONE && sqlite3_changes(db) == 1;
        sqlite3_reset(s);
    }
    for (sqlite3_stmt* s : istruzioni)
        sqlite3_finalize(s);
    riuscito = riuscito && sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    const std::pair<double, double> t{secondi(inizio), TempoCpu() - cpu};
    if (!riuscito)
        return std::nullopt;
    return t;
}

// The company's folders as generated, put back before each run that changes them.
const QStringList Cartelle{QStringLiteral("windows"), QStringLiteral("vastro"), QStringLiteral("archivi")};

bool Copia(const QString& da, const QString& a)
{
    QDir().mkpath(a);
    QDirIterator it(da, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString destinazione = a + it.filePath().mid(da.size());
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(destinazione))
                return false;
        } else if (!QFile::copy(it.filePath(), destinazione)) {
            return false;
        }
    }
    return true;
}

bool Conserva(const testing::TempCompany& azienda)
{
    for (const QString& c : Cartelle)
        if (!Copia(azienda.root() + u'/' + c, azienda.root() + QStringLiteral("/originale/") + c))
            return false;
    return true;
}

// The company's folders as a run left them, in cartella (replacing what was there).
bool Tieni(const testing::TempCompany& azienda, const QString& cartella)
{
    QDir(cartella).removeRecursively();
    for (const QString& c : Cartelle)
        if (!Copia(azienda.root() + u'/' + c, cartella + u'/' + c))
            return false;
    return true;
}

// Beside a kept company, the last run's script and esegui.sh, which runs the program on it once more as
// the benchmark did: WRAP before the program, e.g. WRAP="valgrind --tool=callgrind", to profile one case.
bool TieniEsecuzione(const testing::TempCompany& azienda, const QString& cartella, const QString& programma)
{
    const QString script = cartella + QStringLiteral("/script.txt");
    QFile::remove(script);
    if (!QFile::copy(azienda.root() + QStringLiteral("/script.txt"), script))
        return false;
    // What else the program reads beside the company's folders (the delivery notes' print modules).
    for (const QFileInfo& d : QDir(azienda.root()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (d.fileName().endsWith(QLatin1String("D_IMG")) && !Copia(d.filePath(), cartella + u'/' + d.fileName()))
            return false;
    // The copies name the company's folder, which is gone after the run: they name the kept one.
    const QByteArray vecchia = QFile::encodeName(azienda.root()), nuova = QFile::encodeName(QFileInfo(cartella).absoluteFilePath());
    QStringList testi{script};
    for (QDirIterator i(cartella, {QStringLiteral("*.INI")}, QDir::Files, QDirIterator::Subdirectories); i.hasNext();)
        testi << i.next();
    for (const QString& t : testi) {
        QFile g(t);
        if (!g.open(QIODevice::ReadOnly))
            return false;
        const QByteArray prima = g.readAll();
        g.close();
        if (prima.contains(vecchia) && (!g.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                                        g.write(QByteArray(prima).replace(vecchia, nuova)) < 0 || !g.flush()))
            return false;
    }
    QDir(cartella).mkpath(QStringLiteral("temp"));
    QFile f(cartella + QStringLiteral("/esegui.sh"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write("#!/bin/sh\ncd \"$(dirname \"$0\")\" || exit 1\nmkdir -p stampe\n"
            "QT_QPA_PLATFORM=offscreen CELLARIX_WINDIR=\"$PWD/windows\" CELLARIX_UI_SCRIPT=\"$PWD/script.txt\" "
            "CELLARIX_UI_LOG=\"$PWD/ui.log\" CELLARIX_PRINT_DIR=\"$PWD/stampe\" exec $WRAP \"" +
            QFile::encodeName(QFileInfo(programma).absoluteFilePath()) + "\" \"$@\"\n");
    return f.error() == QFileDevice::NoError &&
           f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

bool Ripristina(const testing::TempCompany& azienda)
{
    for (const QString& c : Cartelle) {
        const QString viva = azienda.root() + u'/' + c;
        if (!QDir(viva).removeRecursively() || !Copia(azienda.root() + QStringLiteral("/originale/") + c, viva))
            return false;
    }
    return true;
}

long RigheFile(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    long n = 0;
    while (!f.atEnd()) {
        const QByteArray blocco = f.read(1 << 20);
        n += blocco.count('\n');
    }
    return n;
}

long RigheLog(const testing::TempCompany& azienda)
{
    return RigheFile(QDir(azienda.root()).filePath(QStringLiteral("ui.log")));
}

// What a program's run left in a file of its company's folder (its UI log, its standard error).
QByteArray LasciatoDa(const testing::TempCompany& azienda, const char* nome)
{
    QFile f(QDir(azienda.root()).filePath(QLatin1String(nome)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Opzioni {
    int corse = 5;
    int movimenti = 100000;
    QStringList casi;
    bool elenco = false;
    bool registro = false;
    bool privata = false;  // watch each run's private memory
    QString uscite;  // where each case's printed file is kept, when given
    QString aziende;  // where each case's company is kept after its last run, when given
};

std::optional<Opzioni> LeggiOpzioni(int argc, char** argv)
{
    Opzioni o;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        const bool valore = i + 1 < argc;
        if (a == "--runs" && valore)
            o.corse = std::max(1, atoi(argv[++i]));
        else if (a == "--movements" && valore)
            o.movimenti = std::max(1, atoi(argv[++i]));
        else if (a == "--million")
            o.movimenti = 1000000, o.privata = true;
        else if (a == "--case" && valore)
            o.casi << QString::fromLocal8Bit(argv[++i]);
        else if (a == "--list")
            o.elenco = true;
        else if (a == "--log")
            o.registro = true;
        else if (a == "--output" && valore)
            o.uscite = QFile::decodeName(argv[++i]);
        else if (a == "--keep" && valore)
            o.aziende = QFile::decodeName(argv[++i]);
        else
            return std::nullopt;
    }
    return o;
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Start-up times of one program over the runs, wall and processor.
struct Avvii {
    std::vector<double> tempi, cpu;
};

// The programs' start-up against the minimal Qt program's: run by run, the median across the cases'
// programs over the median of the minimal program's runs beside them, so that no one program's
// start-up stands for all.
void Avvio(const std::vector<Avvii>& programmi, const std::vector<Avvii>& minimi, int corse)
{
    if (programmi.empty())
        return;
    std::vector<double> rapporti, rapportiTempo, cpuProgrammi, cpuMinimi, tempiProgrammi, tempiMinimi;
    for (int r = 0; r < corse; ++r) {
        std::vector<double> cp, cm, tp, tm;
        for (size_t c = 0; c < programmi.size(); ++c) {
            cp.push_back(programmi[c].cpu[size_t(r)]);
            tp.push_back(programmi[c].tempi[size_t(r)]);
            cm.push_back(minimi[c].cpu[size_t(r)]);
            tm.push_back(minimi[c].tempi[size_t(r)]);
        }
        cpuProgrammi.push_back(Mediana(cp));
        cpuMinimi.push_back(Mediana(cm));
        tempiProgrammi.push_back(Mediana(tp));
        tempiMinimi.push_back(Mediana(tm));
        rapporti.push_back(cpuProgrammi.back() / cpuMinimi.back());
        rapportiTempo.push_back(tempiProgrammi.back() / tempiMinimi.back());
    }
    std::printf("start-up / minimal Qt program = %.2f %.2f %.2f (wall %.2f)\n    medians: start-up processor %.3f s "
                "(wall %.3f s), minimal Qt program processor %.3f s (wall %.3f s); a run's start-up is the median "
                "across the %d cases' programs\n",
                *std::min_element(rapporti.begin(), rapporti.end()), Mediana(rapporti),
                *std::max_element(rapporti.begin(), rapporti.end()), Mediana(rapportiTempo), Mediana(cpuProgrammi),
                Mediana(tempiProgrammi), Mediana(cpuMinimi), Mediana(tempiMinimi), int(programmi.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    const std::optional<Opzioni> opzioni = LeggiOpzioni(argc, argv);
    if (!opzioni) {
        std::fprintf(stderr,
                     "usage: %s [--runs N] [--movements N] [--million] [--case TEXT]... [--list] [--log] "
                     "[--output DIR] [--keep DIR]\n",
                     argv[0]);
        return 2;
    }
    std::vector<Prova> prove = Prove();
    std::erase_if(prove, [&](const Prova& p) {
        return !opzioni->casi.isEmpty() && std::none_of(opzioni->casi.begin(), opzioni->casi.end(), [&](const QString& c) {
            return p.nome().contains(c, Qt::CaseInsensitive);
        });
    });
    if (opzioni->elenco || prove.empty()) {
        for (const Prova& p : prove)
            std::printf("%s\n", qPrintable(p.nome()));
        return prove.empty() ? 1 : 0;
    }
    const QString cartellaProgrammi = QFileInfo(QFile::decodeName("/proc/self/exe")).canonicalPath();
    std::printf("%d records per company, %d runs a case\n", opzioni->movimenti, opzioni->corse);
    int fallite = 0;
    // Each case's times, wall and processor, for the cases measured against it.
    QHash<QString, std::pair<std::vector<double>, std::vector<double>>> misurati;
    // Each program's test print's processor times, run by run: a definitive print's marks are what
    // it costs beyond them.
    std::map<QString, std::vector<double>> cpuProve;
    // Each case's program's start-up, run by run, and the minimal Qt program's started beside it.
    std::vector<Avvii> avviiProgrammi, avviiMinimi;
    QString minimoMancato;
    for (const Tipo& tipo : Tipi()) {
        if (std::none_of(prove.begin(), prove.end(), [&](const Prova& p) { return !std::strcmp(p.tipo, tipo.nome); }))
            continue;
        const auto inizio = Orologio::now();
        std::unique_ptr<AziendaGenerata> azienda = tipo.genera(opzioni->movimenti);
        host::VBEnd(H);
        if (!azienda->pronta || !Conserva(azienda->azienda)) {
            std::printf("%s company: not generated\n", tipo.nome);
            ++fallite;
            continue;
        }
        std::printf("%s company generated in %.1f s\n", tipo.nome, secondi(inizio));
        std::fflush(stdout);
        for (const Prova& p : prove) {
            if (std::strcmp(p.tipo, tipo.nome))
                continue;
            const QString uscita =
                QDir(azienda->azienda.root()).filePath(p.file.isEmpty() ? QStringLiteral("stampa.txt") : p.file);
            std::vector<double> rapporti, tempi, scansioni, rapportiCpu, cpu, cpuScansioni, ripetute;
            std::vector<double> pavimenti, rapportiPavimento, cpuPavimenti;
            std::vector<double> semplici, cpuSemplici, rapportiSemplici, rapportiCpuSemplici;
            std::vector<double> lavori, cpuLavori, rapportiLavoro, rapportiCpuLavoro;
            qsizetype byteLavoro = 0;
            long memoria = 0, privata = 0, righe = 0, log = 0, righeSemplici = 0;
            QByteArray tabelleSemplici;
            Cambi cambiati;
            // The program started and closed at once, before the case's runs: what the process start costs;
            // each time followed by the minimal Qt program, so that the two see the same load.
            std::vector<double> avvii, cpuAvvii;
            Avvii minimi;
            QString avvioMancato;
            for (int r = 0; r < opzioni->corse && avvioMancato.isEmpty(); ++r) {
                const Corsa a = EseguiProgramma(cartellaProgrammi + u'/' + p.programma, azienda->azienda,
                                                {QStringLiteral("close")}, false);
                if (!a.riuscita)
                    avvioMancato = a.motivo.section(u'\n', 0, 0);
                avvii.push_back(a.tempo);
                cpuAvvii.push_back(a.cpu);
                const Corsa m = EseguiProgramma(cartellaProgrammi + QStringLiteral("/bench_minimo_qt"), azienda->azienda,
                                                {QStringLiteral("close")}, false);
                if (!m.riuscita)
                    minimoMancato = m.motivo.section(u'\n', 0, 0);
                minimi.tempi.push_back(m.tempo);
                minimi.cpu.push_back(m.cpu);
            }
            if (avvioMancato.isEmpty() && minimoMancato.isEmpty()) {
                avviiProgrammi.push_back({avvii, cpuAvvii});
                avviiMinimi.push_back(std::move(minimi));
            }
            // The customers' codes have six digits.
            const long attesi = p.lettura.file == 0 ? std::min(opzioni->movimenti, 999999) : opzioni->movimenti;
            QString motivo;
            for (int r = 0; r < opzioni->corse && motivo.isEmpty(); ++r) {
                if (p.cambia && !Ripristina(azienda->azienda)) {
                    motivo = QStringLiteral("company not restored");
                    break;
                }
                // A floor that writes the store gets its own copy of the archive folder as generated.
                const QString archiviPavimento = azienda->azienda.root() + QStringLiteral("/pavimento-archivi");
                if (p.pavimentoScrive &&
                    (!QDir(archiviPavimento).removeRecursively() ||
                     !Copia(azienda->azienda.root() + QStringLiteral("/originale/archivi"), archiviPavimento))) {
                    motivo = QStringLiteral("the job floor's archive folder not copied");
                    break;
                }
                // What the generation or the restore left to write back would be written during the run.
                ::sync();
                QFile::remove(uscita);
                // The job floor reads the store the program is about to read.
                const QString uscitaPavimento = QDir(azienda->azienda.root()).filePath(QStringLiteral("pavimento.txt"));
                Corsa lavoro;
                if (!p.pavimento.isEmpty()) {
                    lavoro = EseguiPavimento(cartellaProgrammi + QStringLiteral("/pavimento_") + p.pavimento,
                                             p.pavimentoScrive ? archiviPavimento
                                                               : azienda->azienda.root() + QStringLiteral("/archivi"),
                                             uscitaPavimento,
                                             p.argomentiPavimento,
                                             QDir(azienda->azienda.root()).filePath(QStringLiteral("pavimento.log")));
                    if (!lavoro.riuscita) {
                        motivo = lavoro.motivo;
                        break;
                    }
                }
                const QStringList script = p.script(uscita, opzioni->movimenti);
                // A floor that writes each document into a file of its own, as the program does: joined as its.
                if (!p.pavimento.isEmpty() && p.argomentiPavimento.endsWith(QStringLiteral("parts"))) {
                    int parti = 0;
                    while (QFileInfo::exists(Prova::Parte(uscitaPavimento, parti + 1)))
                        ++parti;
                    if (parti == 0 || !UnisciParti(uscitaPavimento, parti)) {
                        motivo = QStringLiteral("the job floor's parts were not joined");
                        break;
                    }
                }
                const Corsa c = EseguiProgramma(cartellaProgrammi + u'/' + p.programma, azienda->azienda, script,
                                                opzioni->privata);
                if (const auto parti = script.filter(QRegularExpression(QStringLiteral("^savefile .*\\.\\d{4}$"))).size();
                    parti > 0 && !UnisciParti(uscita, int(parti))) {
                    motivo = QStringLiteral("a document's file was not written; UI log:\n") +
                             QString::fromUtf8(LasciatoDa(azienda->azienda, "ui.log")) +
                             QStringLiteral("standard error:\n") + QString::fromUtf8(LasciatoDa(azienda->azienda, "errori.log"));
                    break;
                }
                righe = RigheFile(uscita);
                log = RigheLog(azienda->azienda);
                if (!c.riuscita) {
                    motivo = c.motivo;
                    break;
                }
                if (p.stampa && righe <= 0) {
                    motivo = QStringLiteral("nothing printed; UI log:\n") + QString::fromUtf8(LasciatoDa(azienda->azienda, "ui.log"));
                    break;
                }
                if (!p.pavimento.isEmpty()) {
                    QFile programma(uscita), pavimento(uscitaPavimento);
                    programma.open(QIODevice::ReadOnly);
                    pavimento.open(QIODevice::ReadOnly);
                    const QByteArray tutto = programma.readAll();
                    const QByteArray atteso = p.filtro ? p.filtro(tutto) : tutto;
                    const QByteArray scritto = pavimento.readAll();
                    if (const qsizetype d = PrimaDifferenza(atteso, scritto); d >= 0 || atteso.isEmpty()) {
                        motivo = QStringLiteral("the job floor did not write what the program wrote: first difference "
                                                "at byte %1 (program %2 bytes, floor %3)")
                                     .arg(d)
                                     .arg(atteso.size())
                                     .arg(scritto.size());
                        break;
                    }
                    if (p.pavimentoScrive &&
                        !StessoContenuto(host::FileArchivio(archiviPavimento),
                                         host::FileArchivio(azienda->azienda.root() + QStringLiteral("/archivi")))) {
                        motivo = QStringLiteral("the job floor's store differs from the program's");
                        break;
                    }
                    byteLavoro = scritto.size();
                    lavori.push_back(lavoro.tempo);
                    cpuLavori.push_back(lavoro.cpu);
                    rapportiLavoro.push_back(c.tempo / lavoro.tempo);
                    rapportiCpuLavoro.push_back(c.cpu / lavoro.cpu);
                }
                const std::optional<Tempi> scansione = Scansione(p.lettura, attesi);
                if (!scansione) {
                    motivo = QStringLiteral("the scan did not read every record");
                    break;
                }
                const QString radice = azienda->azienda.root();
                const QString archivio = host::FileArchivio(radice + QStringLiteral("/archivi"));
                const std::optional<Tempi> semplice = ScansioneSemplice(archivio, righeSemplici, tabelleSemplici);
                if (!semplice) {
                    motivo = QStringLiteral("the plain scan failed");
                    break;
                }
                semplici.push_back(semplice->tempo);
                cpuSemplici.push_back(semplice->cpu);
                rapportiSemplici.push_back(c.tempo / semplice->tempo);
                rapportiCpuSemplici.push_back(c.cpu / semplice->cpu);
                if (p.definitiva) {
                    const QString prima = host::FileArchivio(radice + QStringLiteral("/originale/archivi"));
                    const QString copia = radice + QStringLiteral("/pavimento.db");
                    std::optional<Cambi> cambi = CambiDelProgramma(prima, archivio);
                    if (!cambi || cambi->cambi.empty()) {
                        motivo = QStringLiteral("what the program stored could not be read, or it stored nothing");
                        break;
                    }
                    const auto pavimento = PavimentoDurevole(prima, copia, *cambi);
                    if (!pavimento) {
                        motivo = QStringLiteral("the durable floor did not write what the program stored");
                        break;
                    }
                    if (!StessoContenuto(copia, archivio)) {
                        motivo = QStringLiteral("the durable floor's store differs from the program's");
                        break;
                    }
                    cambiati = std::move(*cambi);
                    pavimenti.push_back(pavimento->first);
                    cpuPavimenti.push_back(pavimento->second);
                    rapportiPavimento.push_back(c.tempo / pavimento->first);
                }
                tempi.push_back(c.tempo);
                scansioni.push_back(scansione->tempo);
                rapporti.push_back(c.tempo / scansione->tempo);
                cpu.push_back(c.cpu);
                cpuScansioni.push_back(scansione->cpu);
                ripetute.push_back(scansione->ripetuta);
                rapportiCpu.push_back(c.cpu / scansione->cpu);
                memoria = std::max(memoria, c.memoria);
                privata = std::max(privata, c.privata);
            }
            if (!motivo.isEmpty()) {
                // What the failed run left, to look into.
                if (!opzioni->aziende.isEmpty())
                    Tieni(azienda->azienda, QDir(opzioni->aziende).filePath(p.nome()));
                std::printf("%s: FAILED: %s\n", qPrintable(p.nome()), qPrintable(motivo));
                ++fallite;
                continue;
            }
            std::printf("%s / one scan = %.1f %.1f %.1f\n", qPrintable(p.nome()),
                        *std::min_element(rapporti.begin(), rapporti.end()), Mediana(rapporti),
                        *std::max_element(rapporti.begin(), rapporti.end()));
            std::printf("    medians: program %.2f s (processor %.2f s), scan %.3f s (processor %.3f s; again in "
                        "its session %.3f s), processor ratio %.1f; peak memory %.0f MiB; %ld lines printed, %ld UI "
                        "log lines\n",
                        Mediana(tempi), Mediana(cpu), Mediana(scansioni), Mediana(cpuScansioni), Mediana(ripetute),
                        Mediana(rapportiCpu), memoria / 1024.0, righe, log);
            if (opzioni->privata)
                std::printf("    peak private memory (RssAnon) %.0f MiB\n", privata / 1024.0);
            std::printf("%s / plain scan = %.1f %.1f %.1f\n", qPrintable(p.nome()),
                        *std::min_element(rapportiSemplici.begin(), rapportiSemplici.end()), Mediana(rapportiSemplici),
                        *std::max_element(rapportiSemplici.begin(), rapportiSemplici.end()));
            std::printf("    medians: plain scan %.3f s (processor %.3f s) of %ld records (%s), processor ratio %.1f; ",
                        Mediana(semplici), Mediana(cpuSemplici), righeSemplici, tabelleSemplici.constData(),
                        Mediana(rapportiCpuSemplici));
            if (avvioMancato.isEmpty())
                std::printf("start-up %.3f s (processor %.3f s)\n", Mediana(avvii), Mediana(cpuAvvii));
            else
                std::printf("start-up not measured: %s\n", qPrintable(avvioMancato));
            if (!p.pavimento.isEmpty())
                std::printf("%s / job floor = %.2f %.2f %.2f (wall %.2f)\n    medians: floor %.3f s (processor %.3f s), "
                            "program processor %.3f s; both wrote the same %lld bytes%s\n",
                            qPrintable(p.nome()), *std::min_element(rapportiCpuLavoro.begin(), rapportiCpuLavoro.end()),
                            Mediana(rapportiCpuLavoro), *std::max_element(rapportiCpuLavoro.begin(), rapportiCpuLavoro.end()),
                            Mediana(rapportiLavoro), Mediana(lavori), Mediana(cpuLavori), Mediana(cpu),
                            static_cast<long long>(byteLavoro),
                            p.pavimentoScrive ? " and their stores hold the same" : "");
            if (p.caso == QLatin1String("test print"))
                cpuProve[p.programma] = cpu;
            if (p.definitiva && p.caso == QLatin1String("definitive print")) {
                const auto prova = cpuProve.find(p.programma);
                std::vector<double> marche;
                for (size_t i = 0; prova != cpuProve.end() && i < std::min(prova->second.size(), cpu.size()); ++i)
                    marche.push_back((cpu[i] - prova->second[i]) / cpuPavimenti[i]);
                if (marche.empty())
                    std::printf("%s definitive marks / durable floor: not measured without its test print\n",
                                qPrintable(p.programma));
                else
                    std::printf("%s definitive marks / durable floor = %.2f %.2f %.2f\n    medians: definitive print "
                                "processor %.3f s, test print %.3f s, durable floor %.3f s\n",
                                qPrintable(p.programma), *std::min_element(marche.begin(), marche.end()),
                                Mediana(marche), *std::max_element(marche.begin(), marche.end()), Mediana(cpu),
                                Mediana(prova->second), Mediana(cpuPavimenti));
            }
            if (p.definitiva)
                std::printf("%s / durable floor = %.1f %.1f %.1f\n    medians: floor %.3f s (processor %.3f s); it writes "
                            "%ld image rewrites, %ld rows rewritten with their keys, %ld added, %ld removed; its store "
                            "holds what the program's does\n",
                            qPrintable(p.nome()), *std::min_element(rapportiPavimento.begin(), rapportiPavimento.end()),
                            Mediana(rapportiPavimento),
                            *std::max_element(rapportiPavimento.begin(), rapportiPavimento.end()), Mediana(pavimenti),
                            Mediana(cpuPavimenti), cambiati.immagini, cambiati.righe, cambiati.aggiunti,
                            cambiati.cancellati);
            misurati.insert(p.nome(), {tempi, cpu});
            if (const auto altro = misurati.constFind(p.contro); !p.contro.isEmpty() && altro != misurati.constEnd()) {
                std::vector<double> volte, volteCpu;
                for (std::size_t r = 0; r < std::min(tempi.size(), altro->first.size()); ++r) {
                    volte.push_back(altro->first[r] / tempi[r]);
                    volteCpu.push_back(altro->second[r] / cpu[r]);
                }
                std::printf("%s %s = %.2f %.2f %.2f\n    medians: %.2f s against %.2f s (processor %.2f s against %.2f "
                            "s), processor ratio %.2f\n",
                            qPrintable(p.programma), qPrintable(p.rapporto), *std::min_element(volte.begin(), volte.end()),
                            Mediana(volte), *std::max_element(volte.begin(), volte.end()), Mediana(altro->first),
                            Mediana(tempi), Mediana(altro->second), Mediana(cpu), Mediana(volteCpu));
            }
            // The last run's file, to compare what the programs print before and after a change.
            if (!opzioni->uscite.isEmpty()) {
                QDir().mkpath(opzioni->uscite);
                const QString copia = QDir(opzioni->uscite).filePath(p.nome() + QStringLiteral(".txt"));
                QFile::remove(copia);
                QFile::copy(uscita, copia);
            }
            const QString pavimento = QDir(azienda->azienda.root()).filePath(QStringLiteral("pavimento.db"));
            if (!opzioni->aziende.isEmpty() &&
                (!Tieni(azienda->azienda, QDir(opzioni->aziende).filePath(p.nome())) ||
                 (p.definitiva && !QFile::copy(pavimento, QDir(opzioni->aziende).filePath(p.nome() + QStringLiteral("/pavimento.db")))) ||
                 !TieniEsecuzione(azienda->azienda, QDir(opzioni->aziende).filePath(p.nome()),
                                  cartellaProgrammi + u'/' + p.programma)))
                std::printf("    the company was not kept in %s\n", qPrintable(opzioni->aziende));
            for (const char* coda : {"", "-wal", "-shm"})
                QFile::remove(pavimento + QLatin1String(coda));
            QDir(azienda->azienda.root() + QStringLiteral("/pavimento-archivi")).removeRecursively();
            if (opzioni->registro)
                std::printf("%s", LasciatoDa(azienda->azienda, "ui.log").constData());
            std::fflush(stdout);
        }
    }
    if (!minimoMancato.isEmpty())
        std::printf("start-up / minimal Qt program: not measured: %s\n", qPrintable(minimoMancato));
    else
        Avvio(avviiProgrammi, avviiMinimi, opzioni->corse);
    return fallite ? 1 : 0;
}
