#include "registers/Immagini.h"

#include "platform/host/RecordManager.h"
#include "platform/win/MemoriaGrande.h"
#include "registers/ListaOrdinata.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace cellarix::registri {

QByteArrayView NumeroInCoda(qsizetype n, char (&cifre)[10])
{
    if (n >= 0) {
        // Two digits a division: every line of a scan is numbered.
        static constexpr char kCoppie[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        auto u = static_cast<unsigned long long>(n);
        for (int k = 8; k >= 0; k -= 2, u /= 100) {
            const auto c = std::size_t(u % 100) * 2;
            cifre[k] = kCoppie[c];
            cifre[k + 1] = kCoppie[c + 1];
        }
        return QByteArrayView(cifre, 10);
    }
    for (int k = 9; k >= 0; --k, n /= 10)
        cifre[k] = char('0' + n % 10);
    return QByteArrayView(cifre, 10);
}

qsizetype NumeroDaCoda(QByteArrayView riga)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (riga.size() >= 10) {
            // The last eight digits read as one word, halves joined three times.
            const char* d = riga.data() + riga.size() - 10;
            if (d[0] >= '0' && d[0] <= '9' && d[1] >= '0' && d[1] <= '9') {
                std::uint64_t w;
                std::memcpy(&w, d + 2, 8);
                const std::uint64_t cifre = w - 0x3030303030303030u;
                // Only when all eight are digits: no byte borrowed from, none above 9.
                if (((w & 0xF0F0F0F0F0F0F0F0u) == 0x3030303030303030u) &&
                    (((cifre + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) == 0)) {
                    std::uint64_t v = ((cifre & 0x0F0F0F0F0F0F0F0Fu) * 2561) >> 8;
                    v = ((v & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
                    v = ((v & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;
                    return qsizetype(d[0] - '0') * 1000000000 + qsizetype(d[1] - '0') * 100000000 +
                           qsizetype(std::uint32_t(v));
                }
            }
        }
    }
    qsizetype n = 0;
    for (const char c : riga.last(qMin<qsizetype>(riga.size(), 10)))
        n = n * 10 + (c - '0');
    return n;
}

void AnticipaLinee(const ListaOrdinata& lista, qsizetype i, const ImmaginiTenute* immagini)
{
    if (i + 4 < lista.size()) {
        const QByteArrayView dopo = lista.byteAt(i + 4);
        __builtin_prefetch(dopo.data());
        __builtin_prefetch(dopo.data() + dopo.size() - 1);
    }
    if (immagini && i + 2 < lista.size())
        immagini->anticipa(NumeroDaCoda(lista.byteAt(i + 2)));
}

void AnticipaArrivi(const ListaOrdinata& lista, qsizetype i, const ImmaginiTenute* immagini)
{
    if (i + 4 < lista.size())
        __builtin_prefetch(lista.byteAt(i + 4).data());
    if (immagini && i + 2 < lista.size())
        immagini->anticipa(lista.arrivo(i + 2));
}

namespace {

// An image kept folded is a run of pieces, each a byte and what it says: 0-63, that many bytes
// plus one follow as they are; 64-127, as many blanks; 128-191, as many zero bytes.
constexpr std::size_t kPezzo = 64;
constexpr unsigned kBianchi = 1;
constexpr unsigned kZeri = 2;
// Runs shorter than this stay among the bytes as they are: a piece of two would save nothing.
constexpr std::size_t kCorsaMinima = 3;

// The most bytes n folded may take: the bytes as they are and a byte for each piece of them.
constexpr std::size_t PiegatiMassimi(std::size_t n)
{
    return n + n / kPezzo + 2;
}

std::size_t Piega(const char* s, std::size_t n, char* d)
{
    char* const inizio = d;
    std::size_t letti = 0;  // the bytes before this are written
    const auto comeSono = [&](std::size_t fine) {
        while (letti < fine) {
            const std::size_t k = std::min(fine - letti, kPezzo);
            *d++ = char(k - 1);
            std::memcpy(d, s + letti, k);
            d += k;
            letti += k;
        }
    };
    // Eight bytes at a time where they can: through the bytes of a field, along a run.
    const auto otto = [s](std::size_t i) {
        std::uint64_t w;
        std::memcpy(&w, s + i, sizeof w);
        return w;
    };
    constexpr std::uint64_t kUno = 0x0101010101010101ull;
    constexpr std::uint64_t kAlto = 0x8080808080808080ull;
    // The high bit of each zero byte: the lowest one set is the first such byte.
    const auto zeri = [](std::uint64_t w) { return (w - kUno) & ~w & kAlto; };
    std::size_t i = 0;
    while (i + kCorsaMinima <= n) {
        if (i + 8 <= n) {
            const std::uint64_t w = otto(i);
            const std::uint64_t candidati = zeri(w) | zeri(w ^ (kUno * ' '));
            // No blank and no zero byte: no run begins among them.
            if (candidati == 0) {
                i += 8;
                continue;
            }
            // To the first blank or zero byte.
            i += std::size_t(std::endian::native == std::endian::little ? std::countr_zero(candidati)
                                                                        : std::countl_zero(candidati)) / 8;
            if (i + kCorsaMinima > n)
                break;
        }
        const char c = s[i];
        if ((c != ' ' && c != '\0') || s[i + 1] != c || s[i + 2] != c) {
            ++i;
            continue;
        }
        comeSono(i);
        std::size_t j = i + kCorsaMinima;
        const std::uint64_t tutti = kUno * std::uint8_t(c);
        while (j + 8 <= n && otto(j) == tutti)
            j += 8;
        while (j < n && s[j] == c)
            ++j;
        const unsigned tipo = c == ' ' ? kBianchi : kZeri;
        for (std::size_t resto = j - i; resto > 0;) {
            const std::size_t k = std::min(resto, kPezzo);
            *d++ = char(tipo << 6 | unsigned(k - 1));
            resto -= k;
        }
        i = letti = j;
    }
    comeSono(n);
    return std::size_t(d - inizio);
}

void Spiega(const char* p, char* d, std::size_t n)
{
    char* const fine = d + n;
    while (d < fine) {
        const unsigned pezzo = std::uint8_t(*p++);
        const std::size_t k = std::min(std::size_t(pezzo % kPezzo) + 1, std::size_t(fine - d));
        switch (pezzo / kPezzo) {
        case 0:
            std::memcpy(d, p, k);
            p += k;
            break;
        case kBianchi:
            std::memset(d, ' ', k);
            break;
        default:
            std::memset(d, 0, k);
            break;
        }
        d += k;
    }
}

}  // namespace

void ImmaginiTenute::copia(qsizetype i, QByteArray& immagine) const
{
    const char* p = posto(i);
    if (immagine.size() != lunghezza_)
        immagine = QByteArray(lunghezza_, Qt::Uninitialized);
    // Into its own room: the bytes are written over, not shared.
    char* d = immagine.data();
    if (coda_ > 0) {
        quint32 numero;
        std::memcpy(&numero, p, sizeof numero);
        p += sizeof numero;
        const qsizetype resto = lunghezza_ - coda_;
        std::memcpy(d + coda_, code_.data() + std::size_t(numero) * std::size_t(resto), std::size_t(resto));
    }
    if (comeSta(i))
        std::memcpy(d, p, std::size_t(testa_));
    else
        Spiega(p, d, std::size_t(testa_));
}

ImmaginiTenute& ImmaginiTenute::operator=(ImmaginiTenute&& altre) noexcept
{
    if (this != &altre) {
        clear();
        blocchi_ = std::exchange(altre.blocchi_, {});
        usato_ = std::exchange(altre.usato_, 0);
        rilasciati_ = std::exchange(altre.rilasciati_, 0);
        posti_ = std::exchange(altre.posti_, {});
        lunghezza_ = altre.lunghezza_;
        testa_ = altre.testa_;
        codaChiesta_ = altre.codaChiesta_;
        pianiChiesti_ = altre.pianiChiesti_;
        pianiMassimi_ = altre.pianiMassimi_;
        piani_ = std::exchange(altre.piani_, 0);
        ultimaCoda_ = std::exchange(altre.ultimaCoda_, -1);
        coda_ = altre.coda_;
        code_ = std::exchange(altre.code_, {});
        note_ = std::exchange(altre.note_, {});
    }
    return *this;
}

void ImmaginiTenute::clear()
{
    for (char* b : blocchi_)
        std::free(b);
    blocchi_.clear();
    usato_ = 0;
    rilasciati_ = 0;
    // The memory goes back: a scan's images are let go when it ends.
    posti_ = {};
    piani_ = 0;
    ultimaCoda_ = -1;
    code_.clear();
    note_.clear();
}

quint32 ImmaginiTenute::numeroCoda(QByteArrayView coda)
{
    // A few ends are looked for; any other is kept as it comes, as a whole image would be.
    const std::size_t resto = std::size_t(coda.size());
    if (ultimaCoda_ >= 0 && std::memcmp(code_.data() + std::size_t(ultimaCoda_) * resto, coda.data(), resto) == 0)
        return quint32(ultimaCoda_);
    const quint32 numero = numeroCodaNuova(coda);
    ultimaCoda_ = numero;
    return numero;
}

quint32 ImmaginiTenute::numeroCodaNuova(QByteArrayView coda)
{
    constexpr std::size_t kNote = 64;
    const std::size_t resto = std::size_t(coda.size());
    const size_t h = qHash(coda);
    for (const auto& [hash, numero] : note_)
        if (hash == h && std::memcmp(code_.data() + numero * resto, coda.data(), resto) == 0)
            return numero;
    const auto numero = quint32(code_.size() / resto);
    code_.insert(code_.end(), coda.begin(), coda.end());
    if (note_.size() < kNote)
        note_.emplace_back(h, numero);
    return numero;
}

qsizetype ImmaginiTenute::aggiungi(QByteArrayView immagine)
{
    if (posti_.empty()) {
        lunghezza_ = qMax<qsizetype>(immagine.size(), 1);
        coda_ = codaChiesta_ > 0 && codaChiesta_ < lunghezza_ ? codaChiesta_ : 0;
        testa_ = coda_ == 0 ? lunghezza_ : coda_;
        pianiMassimi_ = pianiChiesti_ / testa_;
        piani_ = 0;
        ultimaCoda_ = -1;
        code_.clear();
        note_.clear();
    }
    const bool comeSono = piani_ == qsizetype(posti_.size()) && piani_ < pianiMassimi_;
    const std::size_t massimi = sizeof(quint32) + PiegatiMassimi(std::size_t(testa_));
    if (massimi > kBlocco)
        throw std::length_error("ImmaginiTenute: an image of " + std::to_string(lunghezza_) + " bytes");
    if (blocchi_.empty() || usato_ + massimi > kBlocco) {
        blocchi_.push_back(static_cast<char*>(MemoriaGrande(kBlocco)));
        usato_ = 0;
    }
    const std::size_t dove = (blocchi_.size() - 1) * kBlocco + usato_;
    if (dove / kAllineamento > std::numeric_limits<quint32>::max())
        throw std::bad_alloc();
    // An image shorter than the first is kept padded with blanks.
    QByteArray pieno;
    if (immagine.size() < lunghezza_) {
        pieno = immagine.toByteArray().leftJustified(lunghezza_, ' ');
        immagine = pieno;
    }
    char* p = blocchi_.back() + usato_;
    std::size_t n = 0;
    if (coda_ > 0) {
        const quint32 numero = numeroCoda(immagine.sliced(coda_, lunghezza_ - coda_));
        std::memcpy(p, &numero, sizeof numero);
        n = sizeof numero;
    }
    if (comeSono) {
        std::memcpy(p + n, immagine.data(), std::size_t(testa_));
        n += std::size_t(testa_);
        ++piani_;
    } else {
        n += Piega(immagine.data(), std::size_t(testa_), p + n);
    }
    usato_ += (n + kAllineamento - 1) & ~(kAllineamento - 1);
    posti_.push_back(quint32(dove / kAllineamento));
    return qsizetype(posti_.size()) - 1;
}

TenutaScansione::TenutaScansione(qintptr handle, bool& tieniImmagini, ImmaginiTenute* immagini, bool tieni,
                                 std::optional<bool> righeSchede)
    : handle_(handle), tieniImmagini_(tieniImmagini), immagini_(immagini), schede_(righeSchede.has_value())
{
    tieniImmagini_ = tieni;
    if (righeSchede)
        host::RicordaLetture(handle_, 4, *righeSchede);
}

TenutaScansione::~TenutaScansione()
{
    tieniImmagini_ = false;
    if (immagini_)
        immagini_->clear();
    if (schede_)
        host::RicordaLetture(handle_, 4, false);
}

}  // namespace cellarix::registri
