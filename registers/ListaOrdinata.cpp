#include "registers/ListaOrdinata.h"

#include "platform/win/MemoriaGrande.h"
#include "shared/codec/Cp1252.h"
#include "shared/output/RigaByte.h"

#include <QList>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace cellarix::registri {

namespace {

// Each Windows-1252 byte's place among the case-folded characters of the code page: the folded
// text of one character per byte orders as these places do.
struct Pieghe {
    std::array<std::uint8_t, 256> rango{};
    std::array<bool, 256> semplice{};  // folds to one character
    bool comeByte = false;  // each byte below 'A' is its own place
};

const Pieghe& pieghe()
{
    static const Pieghe p = [] {
        Pieghe r;
        std::array<char16_t, 256> piegato{};
        QList<char16_t> ordinati;
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            const QString f = cp1252::decode(QByteArrayView(&c, 1)).toCaseFolded();
            r.semplice[b] = f.size() == 1;
            piegato[b] = r.semplice[b] ? f[0].unicode() : 0;
            if (r.semplice[b])
                ordinati << piegato[b];
        }
        std::sort(ordinati.begin(), ordinati.end());
        ordinati.erase(std::unique(ordinati.begin(), ordinati.end()), ordinati.end());
        for (int b = 0; b < 256; ++b)
            if (r.semplice[b])
                r.rango[b] = std::uint8_t(std::lower_bound(ordinati.begin(), ordinati.end(), piegato[b]) - ordinati.begin());
        r.comeByte = true;
        for (int b = 0; b < 0x41; ++b)
            r.comeByte = r.comeByte && r.semplice[b] && r.rango[b] == b;
        return r;
    }();
    return p;
}

constexpr std::size_t kBlocco = std::size_t(2) << 20;
constexpr std::int32_t kPrefisso = 24;  // bytes in Voce::prefisso

}  // namespace

ListaOrdinata::Voce& ListaOrdinata::Voci::at(std::size_t i)
{
    if (i >= n_)
        throw std::out_of_range("ListaOrdinata: no line " + std::to_string(i));
    return dati_[i];
}

void ListaOrdinata::Voci::cresci(std::size_t minimo)
{
    // The entries are moved as bytes.
    static_assert(std::is_trivially_copyable_v<Voce>);
    // Small lists stay on the heap; past this many entries the range is reserved.
    constexpr std::size_t kPiccola = std::size_t(1) << 14;
    // Address space only: a page is taken when an entry first lands on it.
    constexpr std::size_t kRiservate = std::size_t(1) << 24;
    const std::size_t capacita = std::max({minimo, capacita_ * 2, std::size_t(64)});
    if (capacita <= kPiccola) {
        auto* nuovi = static_cast<Voce*>(std::realloc(dati_, capacita * sizeof(Voce)));
        if (!nuovi)
            throw std::bad_alloc();
        dati_ = nuovi;
        capacita_ = capacita;
        return;
    }
    if (mappa_) {
        // Beyond the reserved range (a list of millions of lines): moved whole, pages and all.
        if (!mappa_.cresci(capacita * sizeof(Voce)))
            throw std::bad_alloc();
    } else {
        MappaGrande m(std::max(capacita, kRiservate) * sizeof(Voce));
        if (!m)
            throw std::bad_alloc();
        if (n_ > 0)
            std::memcpy(static_cast<void*>(m.data()), dati_, n_ * sizeof(Voce));
        std::free(dati_);
        mappa_ = std::move(m);
    }
    dati_ = reinterpret_cast<Voce*>(mappa_.data());
    capacita_ = mappa_.size() / sizeof(Voce);
}

void ListaOrdinata::Voci::rilascia()
{
    if (!mappa_)
        std::free(dati_);
    mappa_ = {};
    dati_ = nullptr;
    n_ = capacita_ = 0;
}

void ListaOrdinata::Libera::operator()(char* p) const
{
    std::free(p);
}

char* ListaOrdinata::posto(std::size_t n)
{
    if (n > kBlocco) {
        // A line longer than a block gets one of its own.
        grandi_.push_back(std::make_unique_for_overwrite<char[]>(n));
        return grandi_.back().get();
    }
    if (blocco_ < blocchi_.size() && usato_ + n > kBlocco) {
        ++blocco_;
        usato_ = 0;
    }
    if (blocco_ == blocchi_.size())
        blocchi_.emplace_back(static_cast<char*>(MemoriaGrande(kBlocco)));
    char* dove = blocchi_[blocco_].get() + usato_;
    usato_ += n;
    return dove;
}

// Inline: every line of a scan passes here.
inline void ListaOrdinata::segna(Voce& v, const char* dove, std::size_t n)
{
    // The places of the first bytes, most significant first; a shorter line is padded with the
    // lowest place, so that a line that begins another has its prefix and is told apart by the
    // full comparison.
    const Pieghe& p = pieghe();
    if (n >= std::size_t(kPrefisso)) {
        // Most lines: no byte to pad, a word of eight at a time.
        for (std::size_t w = 0; w < 3; ++w) {
#if defined(__GNUC__)
            if constexpr (std::endian::native == std::endian::little) {
                // Digits, blanks and signs (each byte below 'A': with 0x3F added none reaches 0x80)
                // are their own places: the word is its bytes, most significant first.
                std::uint64_t otto;
                std::memcpy(&otto, dove + w * 8, 8);
                if (p.comeByte && ((otto | (otto + 0x3F3F3F3F3F3F3F3Fu)) & 0x8080808080808080u) == 0) {
                    v.prefisso[w] = __builtin_bswap64(otto);
                    continue;
                }
            }
#endif
            std::uint64_t parola = 0;
            for (std::size_t k = 0; k < 8; ++k)
                parola = (parola << 8) | p.rango[std::uint8_t(dove[w * 8 + k])];
            v.prefisso[w] = parola;
        }
    } else {
        v.prefisso[0] = v.prefisso[1] = v.prefisso[2] = 0;
        for (std::size_t k = 0; k < std::size_t(kPrefisso); ++k)
            v.prefisso[k / 8] = (v.prefisso[k / 8] << 8) | (k < n ? p.rango[std::uint8_t(dove[k])] : 0);
    }
    // Only a byte above 0x7F may fold to more than one character: most lines are told by eight
    // bytes at a time.
    v.testuale = false;
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t otto;
        std::memcpy(&otto, dove + k, 8);
        if (otto & 0x8080808080808080ull)
            break;
    }
    for (; k < n && !v.testuale; ++k)
        v.testuale = !p.semplice[std::uint8_t(dove[k])];
}

ListaOrdinata::Voce ListaOrdinata::voce(std::initializer_list<QByteArrayView> parti, QByteArrayView carico)
{
    if (carico.size() > 0xFFFF)
        throw std::length_error("ListaOrdinata: carico of " + std::to_string(carico.size()) + " bytes");
    std::size_t n = 0;
    for (const QByteArrayView parte : parti)
        n += std::size_t(parte.size());
    const std::size_t c = std::size_t(carico.size());
    char* dove = posto(c + n);
    // The fields are a few bytes each: copied in place, without a call.
    RigaByte::copia(dove, carico.data(), qsizetype(c));
    dove += c;
    std::size_t scritti = 0;
    for (const QByteArrayView parte : parti) {
        RigaByte::copia(dove + scritti, parte.data(), parte.size());
        scritti += std::size_t(parte.size());
    }
    Voce v;
    v.byte = dove;
    v.lunghezza = std::int32_t(n);
    v.arrivo = std::int32_t(voci_.size());
    v.carico = std::uint16_t(c);
    segna(v, dove, n);
    return v;
}

void ListaOrdinata::aggiungi(const QString& riga)
{
    const QByteArray byte = cp1252::encode(riga);
    Voce v = voce({byte});
    // A character the code page lacks has no byte to order by.
    v.testuale = v.testuale || cp1252::decode(byte) != riga;
    testi_[v.arrivo] = riga;
    voci_.push_back(v);
    ordinata_ = false;
}

void ListaOrdinata::aggiungi(QByteArrayView riga)
{
    aggiungi({riga});
}

void ListaOrdinata::aggiungi(std::initializer_list<QByteArrayView> parti)
{
    voci_.push_back(voce(parti));
    ordinata_ = false;
}

void ListaOrdinata::aggiungi(std::initializer_list<QByteArrayView> parti, QByteArrayView carico)
{
    voci_.push_back(voce(parti, carico));
    ordinata_ = false;
}

void ListaOrdinata::reserve(qsizetype n)
{
    voci_.reserve(std::size_t(qMax<qsizetype>(n, 0)));
}

void ListaOrdinata::clear()
{
    voci_.clear();
    testi_.clear();
    // The blocks stay for the next lines.
    blocco_ = 0;
    usato_ = 0;
    grandi_.clear();
    ordinata_ = true;
}

const QString& ListaOrdinata::testo(const Voce& v) const
{
    auto it = testi_.find(v.arrivo);
    if (it == testi_.end())
        it = testi_.emplace(v.arrivo, cp1252::decode(QByteArrayView(v.byte, v.lunghezza))).first;
    return it->second;
}

const QString& ListaOrdinata::at(qsizetype i) const
{
    ordina();
    return testo(voci_.at(std::size_t(i)));
}

QByteArrayView ListaOrdinata::byteAt(qsizetype i) const
{
    ordina();
    const Voce& v = voci_.at(std::size_t(i));
    return QByteArrayView(v.byte, v.lunghezza);
}

qsizetype ListaOrdinata::arrivo(qsizetype i) const
{
    ordina();
    return voci_.at(std::size_t(i)).arrivo;
}

void ListaOrdinata::sostituisci(qsizetype i, const QString& riga)
{
    ordina();
    Voce& posto = voci_.at(std::size_t(i));
    const QByteArray byte = cp1252::encode(riga);
    Voce v = voce({byte}, QByteArrayView(posto.byte - posto.carico, posto.carico));
    v.testuale = v.testuale || cp1252::decode(byte) != riga;
    v.arrivo = posto.arrivo;
    testi_[v.arrivo] = riga;
    posto = v;
}

QByteArrayView ListaOrdinata::carico(qsizetype i) const
{
    ordina();
    const Voce& v = voci_.at(std::size_t(i));
    return QByteArrayView(v.byte - v.carico, v.carico);
}

void ListaOrdinata::riscriviTutte(qsizetype lunghezza,
                                  const std::function<void(QByteArrayView, QByteArrayView, char*)>& riscrivi)
{
    QVarLengthArray<char, 256> nuova(qMax<qsizetype>(lunghezza, 0));
    const std::size_t n = std::size_t(nuova.size());
    for (std::size_t i = 0; i < voci_.size(); ++i) {
        Voce& v = voci_[i];
        if (n > std::size_t(v.lunghezza))
            throw std::length_error("ListaOrdinata: a line of " + std::to_string(n) + " bytes over one of " +
                                    std::to_string(v.lunghezza));
        if (i + 8 < voci_.size())
            __builtin_prefetch(voci_[i + 8].byte);
        // Made aside first: it is made of the line itself.
        riscrivi(QByteArrayView(v.byte, v.lunghezza), QByteArrayView(v.byte - v.carico, v.carico), nuova.data());
        char* dove = const_cast<char*>(v.byte);
        if (n > 0)
            std::memcpy(dove, nuova.constData(), n);
        v.lunghezza = std::int32_t(n);
        segna(v, dove, n);
    }
    testi_.clear();
    ordinata_ = voci_.empty();
}

int ListaOrdinata::confronta(const Voce& a, const Voce& b) const
{
    if (a.testuale || b.testuale)
        return testo(a).toCaseFolded().compare(testo(b).toCaseFolded());
    for (int k = 0; k < 3; ++k)
        if (a.prefisso[k] != b.prefisso[k])
            return a.prefisso[k] < b.prefisso[k] ? -1 : 1;
    const Pieghe& p = pieghe();
    const std::int32_t n = std::min(a.lunghezza, b.lunghezza);
    for (std::int32_t k = kPrefisso; k < n; ++k) {
        if (a.byte[k] != b.byte[k]) {
            const std::uint8_t ra = p.rango[std::uint8_t(a.byte[k])];
            const std::uint8_t rb = p.rango[std::uint8_t(b.byte[k])];
            if (ra != rb)
                return ra < rb ? -1 : 1;
        }
    }
    return a.lunghezza == b.lunghezza ? 0 : a.lunghezza < b.lunghezza ? -1 : 1;
}

bool ListaOrdinata::distinteFino(qsizetype n) const
{
    ordina();
    const Pieghe& p = pieghe();
    for (std::size_t i = 0; i < voci_.size(); ++i) {
        const Voce& b = voci_[i];
        if (b.testuale || b.lunghezza < n)
            return false;
        if (i == 0)
            continue;
        // In order, each line differs from all before it once it differs from the one before.
        const Voce& a = voci_[i - 1];
        qsizetype k = 0;
        if (n >= kPrefisso) {
            if (a.prefisso[0] != b.prefisso[0] || a.prefisso[1] != b.prefisso[1] || a.prefisso[2] != b.prefisso[2])
                continue;
            k = kPrefisso;
        }
        while (k < n && p.rango[std::uint8_t(a.byte[k])] == p.rango[std::uint8_t(b.byte[k])])
            ++k;
        if (k == n)
            return false;
    }
    return true;
}

void ListaOrdinata::ordina() const
{
    if (ordinata_)
        return;
    // In place, without the buffer of a stable sort: lines that compare equal keep the order
    // they stand in.
    for (std::size_t i = 0; i < voci_.size(); ++i)
        voci_[i].posto = std::int32_t(i);
    std::sort(voci_.begin(), voci_.end(), [this](const Voce& a, const Voce& b) {
        // Most pairs differ in the prefixes: told apart here, without a call.
        if (!(a.testuale | b.testuale)) {
            for (int k = 0; k < 3; ++k)
                if (a.prefisso[k] != b.prefisso[k])
                    return a.prefisso[k] < b.prefisso[k];
        }
        const int c = confronta(a, b);
        return c != 0 ? c < 0 : a.posto < b.posto;
    });
    ordinata_ = true;
}

}  // namespace cellarix::registri
