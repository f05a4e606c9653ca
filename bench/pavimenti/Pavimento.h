#pragma once
// What every job floor shares: the store opened as the programs open it, its rows read with the
// sqlite3 API alone, record fields read from the images' bytes, and lines put together by hand into
// a buffer written with stdio. No Qt, no formatted printing: a floor is the least a job can cost.
//
// The store: ARCHIVE_DIR/host.db, a table "f<N>" per host file (k1, k2, k3 BLOB keys built from
// the image's fields, so their byte order is the keys' order; img BLOB the 8-bit record image).
// Numbers in an image are little-endian binary (Integer 2 bytes, Long 4, Single 4, Double 8).
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace pavimento {

// Stops the floor: a floor that cannot do its job writes nothing the benchmark could take for output.
[[noreturn]] inline void Fallito(const char* cosa, sqlite3* db = nullptr)
{
    std::fputs(cosa, stderr);
    if (db) {
        std::fputs(": ", stderr);
        std::fputs(sqlite3_errmsg(db), stderr);
    }
    std::fputc('\n', stderr);
    std::exit(1);
}

// The store of an archive folder opened with these flags and settings; the connection is used by one
// thread, without the library's locks around every call.
inline sqlite3* ApriArchivio(const char* cartella, int flag, const char* impostazioni)
{
    std::string file = cartella;
    file += "/host.db";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, flag | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        Fallito("store not opened", db);
    if (sqlite3_exec(db, impostazioni, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fallito("store settings", db);
    return db;
}

// The store read-only, its pages copied, never mapped (the library's default), as the programs read a
// file whole: a page read once costs less copied than faulted in through a map.
inline sqlite3* Apri(const char* cartella)
{
    return ApriArchivio(cartella, SQLITE_OPEN_READONLY, "PRAGMA temp_store=MEMORY; PRAGMA mmap_size=0");
}

// The store opened to be written as well, with the settings a program's session gives a store it
// writes: every commit synced (WAL, FULL), its pages copied as Apri's are.
inline sqlite3* ApriPerScrivere(const char* cartella)
{
    return ApriArchivio(cartella, SQLITE_OPEN_READWRITE,
                        "PRAGMA synchronous=FULL; PRAGMA temp_store=MEMORY; PRAGMA journal_mode=WAL; "
                        "PRAGMA mmap_size=0");
}

// The changes of one unit of work: begun with a unit's page cache, committed, and the log copied
// back into the store, which is how a program's commit and close leave it.
inline void IniziaUnita(sqlite3* db)
{
    if (sqlite3_exec(db, "PRAGMA cache_size=-65536; BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fallito("transaction not begun", db);
}

inline void ConfermaUnita(sqlite3* db)
{
    if (sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fallito("transaction not committed", db);
}

// Each row of a query handed to f.
template <class F>
void Righe(sqlite3* db, const char* sql, F&& f)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
        Fallito(sql, db);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        f(s);
    if (rc != SQLITE_DONE)
        Fallito(sql, db);
    sqlite3_finalize(s);
}

// A row's image: its bytes and length (a shorter image reads as blanks beyond its end).
struct Immagine {
    const unsigned char* b;
    int n;
    char at(int i) const { return i < n ? char(b[i]) : ' '; }
    // A field's bytes copied into d (blanks beyond the image).
    void copia(char* d, int offset, int larghezza) const
    {
        for (int i = 0; i < larghezza; ++i)
            d[i] = at(offset + i);
    }
    int16_t integer(int o) const
    {
        int16_t v = 0;
        if (o + 2 <= n)
            std::memcpy(&v, b + o, 2);
        return v;
    }
    int32_t long_(int o) const
    {
        int32_t v = 0;
        if (o + 4 <= n)
            std::memcpy(&v, b + o, 4);
        return v;
    }
    float single(int o) const
    {
        float v = 0;
        if (o + 4 <= n)
            std::memcpy(&v, b + o, 4);
        return v;
    }
    double double_(int o) const
    {
        double v = 0;
        if (o + 8 <= n)
            std::memcpy(&v, b + o, 8);
        return v;
    }
    bool vuoto(int o, int larghezza) const
    {
        for (int i = 0; i < larghezza; ++i)
            if (at(o + i) != ' ' && at(o + i) != '\0')
                return false;
        return true;
    }
};

inline Immagine ImmagineDi(sqlite3_stmt* s, int colonna)
{
    return {static_cast<const unsigned char*>(sqlite3_column_blob(s, colonna)), sqlite3_column_bytes(s, colonna)};
}

// n bytes of an image from offset o: the image's own where it holds them, else a copy in riserva
// with blanks beyond its end.
inline const char* Byte(const Immagine& im, int o, int n, char* riserva)
{
    if (o + n <= im.n)
        return reinterpret_cast<const char*>(im.b) + o;
    im.copia(riserva, o, n);
    return riserva;
}

// The output file, built in a large buffer and written in blocks.
class Uscita {
public:
    explicit Uscita(const char* percorso) : f_(std::fopen(percorso, "wb"))
    {
        if (!f_)
            Fallito("output not opened");
    }
    ~Uscita() { chiudi(); }
    // sincronizza: on the disk before it returns, as a file that marks in the store depend on.
    void chiudi(bool sincronizza = false)
    {
        if (!f_)
            return;
        svuota();
        if (sincronizza && (std::fflush(f_) != 0 || ::fsync(fileno(f_)) != 0))
            Fallito("output not synced");
        if (std::fclose(f_) != 0)
            Fallito("output not written");
        f_ = nullptr;
    }
    // Room for n more bytes at the returned place; mettere() then says how many were used.
    char* spazio(int n)
    {
        if (usati_ + n > int(sizeof buf_))
            svuota();
        return buf_ + usati_;
    }
    void messi(int n) { usati_ += n; }
    void scrivi(const char* d, int n)
    {
        std::memcpy(spazio(n), d, size_t(n));
        messi(n);
    }
    void scrivi(const char* testo) { scrivi(testo, int(std::strlen(testo))); }

private:
    void svuota()
    {
        if (usati_ && std::fwrite(buf_, 1, size_t(usati_), f_) != size_t(usati_))
            Fallito("output not written");
        usati_ = 0;
    }
    std::FILE* f_;
    int usati_ = 0;
    char buf_[1 << 16];
};

// Fixed-width numbers, by hand.

// v right-aligned in larghezza places, blanks before (the most significant digits kept when wider).
inline void Intero(char* d, int larghezza, int64_t v)
{
    const bool negativo = v < 0;
    uint64_t u = negativo ? uint64_t(-v) : uint64_t(v);
    int i = larghezza;
    do {
        d[--i] = char('0' + u % 10);
        u /= 10;
    } while (u && i > 0);
    if (negativo && i > 0)
        d[--i] = '-';
    while (i > 0)
        d[--i] = ' ';
}

// v in larghezza digits with leading zeros.
inline void Zeri(char* d, int larghezza, uint64_t v)
{
    for (int i = larghezza; i > 0; --i) {
        d[i - 1] = char('0' + v % 10);
        v /= 10;
    }
}

// The number of a text of digits (blanks and anything else skipped).
inline int64_t Cifre(const char* d, int n)
{
    int64_t v = 0;
    for (int i = 0; i < n; ++i)
        if (d[i] >= '0' && d[i] <= '9')
            v = v * 10 + (d[i] - '0');
    return v;
}

// A value in thousandths (millesimi) as Italian text, right-aligned in larghezza places: a point
// every three digits of the whole part, a comma before the decimali decimals (1,234.5 with 3 →
// "1.234,500"). The value must already be rounded to its decimals.
inline void Decimale(char* d, int larghezza, int64_t millesimi, int decimali, bool migliaia = true)
{
    const bool negativo = millesimi < 0;
    uint64_t u = negativo ? uint64_t(-millesimi) : uint64_t(millesimi);
    uint64_t scala = 1;
    for (int k = 0; k < 3 - decimali; ++k)
        scala *= 10;
    u /= scala;
    char t[40];
    int i = 40;
    for (int k = 0; k < decimali; ++k) {
        t[--i] = char('0' + u % 10);
        u /= 10;
    }
    if (decimali)
        t[--i] = ',';
    int gruppo = 0;
    do {
        if (migliaia && gruppo == 3) {
            t[--i] = '.';
            gruppo = 0;
        }
        t[--i] = char('0' + u % 10);
        u /= 10;
        ++gruppo;
    } while (u);
    if (negativo)
        t[--i] = '-';
    const int n = 40 - i;
    if (n >= larghezza) {
        std::memcpy(d, t + i, size_t(larghezza));
        return;
    }
    std::memset(d, ' ', size_t(larghezza - n));
    std::memcpy(d + larghezza - n, t + i, size_t(n));
}

// A field's text left-aligned in larghezza places (blank-padded, cut).
inline void Testo(char* d, int larghezza, const char* t, int n)
{
    const int k = n < larghezza ? n : larghezza;
    std::memcpy(d, t, size_t(k));
    if (k < larghezza)
        std::memset(d + k, ' ', size_t(larghezza - k));
}

// A text field of an image, as it stands.
inline std::string Campo(const Immagine& im, int offset, int larghezza)
{
    std::string s(size_t(larghezza), ' ');
    im.copia(s.data(), offset, larghezza);
    return s;
}

// The length of a text without its trailing blanks and NULs.
inline int Lunghezza(const char* t, int n)
{
    while (n > 0 && (t[n - 1] == ' ' || t[n - 1] == '\0'))
        --n;
    return n;
}

// A text left-aligned in larghezza, blanks trimmed at both ends first, padded or cut.
inline char* Rifilato(char* p, int larghezza, const char* t, int n)
{
    while (n > 0 && t[0] == ' ')
        ++t, --n;
    Testo(p, larghezza, t, Lunghezza(t, n));
    return p + larghezza;
}

// The line from inizio to p completed to the page's width and closed.
inline void Chiudi(Uscita& out, char* inizio, char* p)
{
    if (p - inizio < 131)
        std::memset(p, ' ', size_t(131 - (p - inizio)));
    p = inizio + 131;
    *p++ = '|';
    *p++ = '\r';
    *p++ = '\n';
    out.messi(int(p - inizio));
}

// The bytes of a text without the blanks at either end (the control blanks 9 to 13 and the
// non-breaking 0xA0 count too): its start moved on and its length returned.
inline int Rifilato(const char*& t, int n)
{
    const auto bianco = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b == 0x20 || (b >= 0x09 && b <= 0x0d) || b == 0xa0;
    };
    while (n > 0 && bianco(t[n - 1]))
        --n;
    while (n > 0 && bianco(*t))
        ++t, --n;
    return n;
}

// The digits of u written to d; how many.
inline int CifreDi(char* d, uint64_t u)
{
    char c[20];
    int i = 20;
    do {
        c[--i] = char('0' + u % 10);
        u /= 10;
    } while (u);
    std::memcpy(d, c + i, size_t(20 - i));
    return 20 - i;
}

// 10^k for k from -40 to 40.
inline long double Potenza(int k)
{
    static const auto tavola = [] {
        struct {
            long double v[81];
        } t{};
        t.v[40] = 1;
        for (int i = 41; i < 81; ++i)
            t.v[i] = t.v[i - 1] * 10;
        for (int i = 39; i >= 0; --i)
            t.v[i] = t.v[i + 1] / 10;
        return t;
    }();
    return tavola.v[k + 40];
}

// A positive value's first cifre significant digits, rounded, as an integer m, and the power of ten
// of the first (value ≈ m × 10^(e + 1 − cifre)).
inline void Forma(double modulo, int cifre, uint64_t& m, int& e)
{
    e = int(std::floor(std::log10(modulo)));
    if (e < -39 || e > 39)
        Fallito("a number out of range");
    if (modulo < Potenza(e))
        --e;
    else if (modulo >= Potenza(e + 1))
        ++e;
    const int k = cifre - 1 - e;
    const long double x = k >= 0 ? static_cast<long double>(modulo) * Potenza(k)
                                 : static_cast<long double>(modulo) / Potenza(-k);
    m = uint64_t(x + 0.5L);
    const uint64_t limite = uint64_t(Potenza(cifre));
    if (m >= limite) {
        m /= 10;
        ++e;
    }
}

// A number's general text in cifre significant digits ("." as its point and no zero before it, no
// leading blank) written to t; its length. A number that would need an exponent stops the floor.
inline int Generale(double v, char* t, int cifre = 15)
{
    int n = 0;
    if (v == 0) {
        t[0] = '0';
        return 1;
    }
    if (v < 0)
        t[n++] = '-';
    const double modulo = v < 0 ? -v : v;
    if (modulo < 1e15 && modulo == double(uint64_t(modulo)) && uint64_t(modulo) < uint64_t(Potenza(cifre)))
        return n + CifreDi(t + n, uint64_t(modulo));
    uint64_t m;
    int e;
    Forma(modulo, cifre, m, e);
    if (e < -4 || e >= cifre)
        Fallito("a number in exponent form");
    // The decimals of the digits, the zeros that end them dropped.
    int decimali = cifre - 1 - e;
    while (decimali > 0 && m % 10 == 0) {
        m /= 10;
        --decimali;
    }
    if (decimali <= 0)
        return n + CifreDi(t + n, m * uint64_t(Potenza(-decimali)));
    const uint64_t potenza = uint64_t(Potenza(decimali));
    if (m / potenza)
        n += CifreDi(t + n, m / potenza);
    t[n++] = '.';
    Zeri(t + n, decimali, m % potenza);
    return n + decimali;
}

// The text of a number given by its significant digits (m, cifre of them, the first of power e),
// rounded half up to decimali decimals with a decimal comma ("-" only before a figure that is not
// zero), written to t; its length.
inline int Arrotondato(bool negativo, uint64_t m, int cifre, int e, int decimali, char* t)
{
    // The value times 10^decimali, rounded.
    const int tenute = e + 1 + decimali;
    uint64_t q = 0;
    if (tenute >= cifre) {
        q = m * uint64_t(Potenza(tenute - cifre));
    } else if (tenute >= 0) {
        const uint64_t via = uint64_t(Potenza(cifre - tenute));
        q = m / via + (m % via >= via / 2 ? 1 : 0);
    }
    int n = 0;
    if (negativo && q != 0)
        t[n++] = '-';
    const uint64_t scala = uint64_t(Potenza(decimali));
    n += CifreDi(t + n, q / scala);
    if (decimali > 0) {
        t[n++] = ',';
        Zeri(t + n, decimali, q % scala);
        n += decimali;
    }
    return n;
}

}  // namespace pavimento
