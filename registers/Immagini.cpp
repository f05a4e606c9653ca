/*
 * Turns record images into compact copies in large blocks and back, and writes and reads the
 * ten-digit number that ties a sorted line to its image. The first image added to an empty store
 * fixes the length, where the shared ends begin and how many images stay plain. Each image then
 * becomes an optional end number followed by its head, either plain or folded against the
 * reference, and copying out reverses those steps. The reference is built once, at the first fold,
 * and must not change until the store is cleared, because every folded image is read back against
 * it. The prefetch helpers only warm the cache for a pass over the sorted list.
 */
#include "registers/Immagini.h"

#include "platform/host/RecordManager.h"
#include "platform/win/MemoriaGrande.h"
#include "registers/ListaOrdinata.h"

#include <QHash>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The view returned points into cifre, so it lasts only as long as the caller's array. Only the
// ten lowest digits are written: a number of eleven digits loses its first.
QByteArrayView NumeroInCoda(qsizetype n, char (&cifre)[10])
{
    if (n >= 0) {
        // Two digits a division: every line of a scan is numbered.
        static constexpr char kCoppie[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        auto u = static_cast<unsigned long long>(n);
        // The pairs are filled from the right: 1234 puts "34" at 8 and "12" at 6, and the rounds
        // left over write "00".
        for (int k = 8; k >= 0; k -= 2, u /= 100) {
            const auto c = std::size_t(u % 100) * 2;
            cifre[k] = kCoppie[c];
            cifre[k + 1] = kCoppie[c + 1];
        }
        return QByteArrayView(cifre, 10);
    }
    // A negative n leaves remainders of zero or less, so its characters lie at or below '0': -12
    // ends in "/." and the digit loop of NumeroDaCoda sums that back to -12.
    for (int k = 9; k >= 0; --k, n /= 10)
        cifre[k] = char('0' + n % 10);
    return QByteArrayView(cifre, 10);
}

// Ten plain digits take the quick way; a shorter line or any other character falls through to the
// loop, which uses the bytes there are. An empty line gives 0.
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
                    // The first digit is in the lowest byte, so each step multiplies the lower
                    // half by 10, 100 or 10000 and adds the upper one: 1,2,3,4,5,6,7,8 becomes
                    // 12,34,56,78, then 1234,5678, then 12345678.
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

namespace {

// A line and what was kept beside it (ListaOrdinata::carico), which lies just before it.
void AnticipaRiga(const ListaOrdinata& lista, qsizetype i)
{
    const QByteArrayView carico = lista.carico(i);
    if (carico.isEmpty()) {
        const QByteArrayView riga = lista.byteAt(i);
        __builtin_prefetch(riga.data());
        __builtin_prefetch(riga.data() + riga.size() - 1);
        return;
    }
    // The line follows its carico directly, so one run covers both. The steps of 64 start wherever
    // the carico does and may pass over the cache line holding the last byte, which is therefore
    // asked for separately.
    const char* fine = carico.data() + carico.size() + lista.byteAt(i).size();
    for (const char* p = carico.data(); p < fine; p += 64)
        __builtin_prefetch(p);
    __builtin_prefetch(fine - 1);
}

}  // namespace

// The two distances work together: line i + 2 was asked for two calls ago, so its closing number
// can be read now without a wait. That number indexes the images unchecked, so with images given,
// each line without a carico must end in a valid one.
void AnticipaLinee(const ListaOrdinata& lista, qsizetype i, const ImmaginiTenute* immagini)
{
    if (i + 4 < lista.size())
        AnticipaRiga(lista, i + 4);
    if (immagini && i + 2 < lista.size() && lista.carico(i + 2).isEmpty())
        immagini->anticipa(NumeroDaCoda(lista.byteAt(i + 2)));
}

// The image's number is the line's place of arrival, held in the list's entry, so the line needs
// no digits at its end. This holds only if one image was added for each line, in the same order.
void AnticipaArrivi(const ListaOrdinata& lista, qsizetype i, const ImmaginiTenute* immagini)
{
    if (i + 4 < lista.size())
        AnticipaRiga(lista, i + 4);
    if (immagini && i + 2 < lista.size() && lista.carico(i + 2).isEmpty())
        immagini->anticipa(lista.arrivo(i + 2));
}

namespace {

// An image kept folded is, after its end's number, a mask with a bit for each four bytes of its head
// (the last four padded with zero bytes), set where they differ from the reference's, then those four
// bytes of each, in order. Most of a movement's words are those of most movements: a dozen or two of
// its sixty-five differ.
constexpr std::size_t kParola = 4;

std::uint32_t Parola(const char* p)
{
    // Copied because p may have any alignment. Words are only compared for equality or copied
    // back, so the machine's byte order does not matter.
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The last word of a head that ends within it, padded with zero bytes.
std::uint32_t ParolaCorta(const char* p, std::size_t n)
{
    // Reading four bytes straight from p would run past the head, into the image's end or beyond
    // the image.
    char b[kParola] = {};
    for (std::size_t k = 0; k < n; ++k)
        b[k] = p[k];
    return Parola(b);
}

// A mask's bits kept in n bytes, the first byte the lowest: the last of a head's may be short.
void ScriviMaschera(char* d, std::uint64_t maschera, std::size_t n)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (n == 8) {
            std::memcpy(d, &maschera, 8);
            return;
        }
    }
    for (std::size_t k = 0; k < n; ++k)
        d[k] = char(maschera >> (8 * k));
}

std::uint64_t LeggiMaschera(const char* p, std::size_t n)
{
    std::uint64_t maschera = 0;
    if constexpr (std::endian::native == std::endian::little) {
        if (n == 8) {
            std::memcpy(&maschera, p, 8);
            return maschera;
        }
    }
    // Without the cast to an unsigned byte, a char with its top bit set could be widened with its
    // sign and fill all the higher bits of the mask.
    for (std::size_t k = 0; k < n; ++k)
        maschera |= std::uint64_t(std::uint8_t(p[k])) << (8 * k);
    return maschera;
}

}  // namespace

// Returns the bytes written to d: the mask, then the differing words. A head of 260 bytes has 65
// words and a 9-byte mask, so three differing words take 9 + 12 = 21 bytes. In the worst case
// every word is written, and the caller must have that room.
std::size_t ImmaginiTenute::piega(const char* s, char* d) const
{
    const std::size_t testa = std::size_t(testa_);
    const std::size_t intere = testa / kParola;
    const std::size_t byteMaschera = (parole_ + 7) / 8;
    const char* r = riferimento_.data();
    char* w = d + byteMaschera;
    for (std::size_t inizio = 0; inizio < parole_; inizio += 64) {
        const std::size_t fine = std::min(intere, inizio + 64);
        std::uint64_t maschera = 0;
        std::size_t j = inizio;
#if defined(__SSE2__)
        // Four words a compare.
        for (; j + 4 <= fine; j += 4) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j * kParola));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + j * kParola));
            // One bit for each word, the first lowest, set where equal, then flipped: if only the
            // third differs, 1011 becomes 0100.
            const auto uguali = unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, b))));
            maschera |= std::uint64_t(uguali ^ 0xFu) << (j - inizio);
        }
#endif
        for (; j < fine; ++j)
            maschera |= std::uint64_t(Parola(s + j * kParola) != Parola(r + j * kParola)) << (j - inizio);
        // Clearing the lowest set bit each round writes the words in rising order, the order in
        // which spiega takes them back.
        for (std::uint64_t k = maschera; k != 0; k &= k - 1, w += kParola)
            std::memcpy(w, s + (inizio + std::size_t(std::countr_zero(k))) * kParola, kParola);
        // The short word goes after the whole ones of its group, and so last of all. The reference
        // is padded with zero bytes too, so equal bytes compare equal.
        if (intere < parole_ && intere < inizio + 64) {
            const std::uint32_t ultima = ParolaCorta(s + intere * kParola, testa - intere * kParola);
            if (ultima != Parola(r + intere * kParola)) {
                maschera |= std::uint64_t(1) << (intere - inizio);
                std::memcpy(w, &ultima, kParola);
                w += kParola;
            }
        }
        // The last group writes only the mask bytes left to it. With 65 words that is one byte;
        // writing eight would overwrite the words already placed after the mask.
        ScriviMaschera(d + inizio / 8, maschera, std::min<std::size_t>(8, byteMaschera - inizio / 8));
    }
    return std::size_t(w - d);
}

// Starts from the reference's head and writes the kept words over it, walking the mask in the same
// groups of 64 as piega.
void ImmaginiTenute::spiega(const char* p, char* d) const
{
    const std::size_t testa = std::size_t(testa_);
    const std::size_t intere = testa / kParola;
    const std::size_t byteMaschera = (parole_ + 7) / 8;
    std::memcpy(d, riferimento_.data(), testa);
    const char* w = p + byteMaschera;
    for (std::size_t inizio = 0; inizio < parole_; inizio += 64) {
        std::uint64_t maschera = LeggiMaschera(p + inizio / 8, std::min<std::size_t>(8, byteMaschera - inizio / 8));
        // The short word's bit is taken out of the mask because the loop below writes four bytes
        // at a time: past the head it would spoil the end copia has already put there, or leave
        // the buffer.
        std::uint64_t corta = 0;
        if (intere < parole_ && intere < inizio + 64) {
            corta = maschera & std::uint64_t(1) << (intere - inizio);
            maschera ^= corta;
        }
        for (; maschera != 0; maschera &= maschera - 1, w += kParola)
            std::memcpy(d + (inizio + std::size_t(std::countr_zero(maschera))) * kParola, w, kParola);
        if (corta) {
            for (std::size_t k = intere * kParola; k < testa; ++k)
                d[k] = *w++;
        }
    }
}

void ImmaginiTenute::faiRiferimento(const char* prima)
{
    // Each word the one most of the images kept as they are hold (a majority vote over a few
    // thousand of them), else the first image's to fold.
    riferimento_.assign(parole_ * kParola, '\0');
    // The vote covers whole words only, so a short last word always comes from this image, as does
    // everything when no image was kept plain.
    std::memcpy(riferimento_.data(), prima, std::size_t(testa_));
    if (piani_ == 0)
        return;
    constexpr qsizetype kCampioni = 4096;
    // With 100000 plain images the step is 24 and 4167 of them are looked at.
    const qsizetype passo = qMax<qsizetype>(1, piani_ / kCampioni);
    const std::size_t intere = std::size_t(testa_) / kParola;
    std::vector<std::pair<std::uint32_t, qsizetype>> voti(intere, {0, 0});
    for (qsizetype i = 0; i < piani_; i += passo) {
        const char* immagine = posto(i) + (coda_ > 0 ? sizeof(quint32) : 0);
        for (std::size_t j = 0; j < intere; ++j) {
            const std::uint32_t w = Parola(immagine + j * kParola);
            auto& [candidata, conto] = voti[j];
            // A word seen again adds a vote and another takes one away; at zero the next word
            // becomes the candidate. A word held by more than half of the samples wins. Any other
            // outcome costs only space, since folding is exact against any reference.
            if (conto == 0)
                candidata = w, conto = 1;
            else
                conto += candidata == w ? 1 : -1;
        }
    }
    for (std::size_t j = 0; j < intere; ++j)
        std::memcpy(riferimento_.data() + j * kParola, &voti[j].first, kParola);
}

// The number must be that of an image still held: neither it nor its block is checked, and
// rilasciaPrima leaves null blocks behind.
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
        // Ends all have the same length, so the number times that length is the offset.
        std::memcpy(d + coda_, code_.data() + std::size_t(numero) * std::size_t(resto), std::size_t(resto));
    }
    if (comeSta(i))
        std::memcpy(d, p, std::size_t(testa_));
    else
        spiega(p, d);
}

ImmaginiTenute& ImmaginiTenute::operator=(ImmaginiTenute&& altre) noexcept
{
    if (this != &altre) {
        clear();
        // The blocks are owned through bare pointers: taking them out of altre keeps its
        // destructor from freeing them again. Its list of places is emptied too, so its next image
        // sets up the layout afresh.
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
        parole_ = altre.parole_;
        riferimento_ = std::exchange(altre.riferimento_, {});
        ultimaCoda_ = std::exchange(altre.ultimaCoda_, -1);
        coda_ = altre.coda_;
        code_ = std::exchange(altre.code_, {});
        note_ = std::exchange(altre.note_, {});
    }
    return *this;
}

void ImmaginiTenute::clear()
{
    // Blocks already given back by rilasciaPrima are null here, and free ignores null.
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
    riferimento_.clear();
}

quint32 ImmaginiTenute::numeroCoda(QByteArrayView coda)
{
    // A few ends are looked for; any other is kept as it comes, as a whole image would be.
    const std::size_t resto = std::size_t(coda.size());
    // The comparison needs no length check: within one filling of the store every end has the same
    // size.
    if (ultimaCoda_ >= 0 && std::memcmp(code_.data() + std::size_t(ultimaCoda_) * resto, coda.data(), resto) == 0)
        return quint32(ultimaCoda_);
    const quint32 numero = numeroCodaNuova(coda);
    ultimaCoda_ = numero;
    return numero;
}

// Only the first 64 different ends are remembered. A later one may be stored more than once, which
// costs memory but still reads back correctly.
quint32 ImmaginiTenute::numeroCodaNuova(QByteArrayView coda)
{
    constexpr std::size_t kNote = 64;
    const std::size_t resto = std::size_t(coda.size());
    const size_t h = qHash(coda);
    // The hash only sorts out candidates; the bytes decide, so two ends with the same hash stay
    // apart.
    for (const auto& [hash, numero] : note_)
        if (hash == h && std::memcmp(code_.data() + numero * resto, coda.data(), resto) == 0)
            return numero;
    const auto numero = quint32(code_.size() / resto);
    code_.insert(code_.end(), coda.begin(), coda.end());
    if (note_.size() < kNote)
        note_.emplace_back(h, numero);
    return numero;
}

// Returns the image's number, which is its index in posti_. Of an image longer than the first,
// only the first lunghezza_ bytes are kept.
qsizetype ImmaginiTenute::aggiungi(QByteArrayView immagine)
{
    if (posti_.empty()) {
        // At least one byte, so the divisions below never meet a zero: an empty first image is
        // kept as one blank.
        lunghezza_ = qMax<qsizetype>(immagine.size(), 1);
        coda_ = codaChiesta_ > 0 && codaChiesta_ < lunghezza_ ? codaChiesta_ : 0;
        testa_ = coda_ == 0 ? lunghezza_ : coda_;
        // With the default 32 MiB and a head of 260 bytes, 129055 images stay plain.
        pianiMassimi_ = pianiChiesti_ / testa_;
        parole_ = (std::size_t(testa_) + kParola - 1) / kParola;
        riferimento_.clear();
        piani_ = 0;
        ultimaCoda_ = -1;
        code_.clear();
        note_.clear();
    }
    // Once one image is folded, all later ones are too, so comeSta can tell the two kinds by
    // number alone.
    const bool comeSono = piani_ == qsizetype(posti_.size()) && piani_ < pianiMassimi_;
    // The most an image can take in either form. A new block is begun when this might not fit,
    // because an image must lie whole in one block for posto to give a single pointer.
    const std::size_t massimi = sizeof(quint32) + (parole_ + 7) / 8 + parole_ * kParola;
    if (massimi > kBlocco)
        throw std::length_error("ImmaginiTenute: an image of " + std::to_string(lunghezza_) + " bytes");
    if (blocchi_.empty() || usato_ + massimi > kBlocco) {
        blocchi_.push_back(static_cast<char*>(MemoriaGrande(kBlocco)));
        usato_ = 0;
    }
    // The place counts through all blocks: 100 bytes into the third is 4194404, stored as 1048601,
    // and posto divides it back into block 2, offset 100. Entries of blocchi_ must therefore never
    // shift.
    const std::size_t dove = (blocchi_.size() - 1) * kBlocco + usato_;
    if (dove / kAllineamento > std::numeric_limits<quint32>::max())
        throw std::bad_alloc();
    // An image shorter than the first is kept padded with blanks.
    QByteArray pieno;
    // From here on immagine views pieno, which is declared outside the branch so that it outlives
    // the copying below.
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
        // A head has at least one word, so an empty reference can only mean that none has been
        // made yet.
        if (riferimento_.empty())
            faiRiferimento(immagine.data());
        n += piega(immagine.data(), p + n);
    }
    // Rounded up to a multiple of four, 21 to 24, so that the next place divides exactly by
    // kAllineamento.
    usato_ += (n + kAllineamento - 1) & ~(kAllineamento - 1);
    posti_.push_back(quint32(dove / kAllineamento));
    return qsizetype(posti_.size()) - 1;
}

// The flag and the images are the caller's and must outlive this object, whose destructor writes
// to both. schede_ records that righeSchede was given, not its value: without it the store's
// setting is left alone at both ends.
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
    // Set to false whatever it held before the scan, so holds on the same flag do not nest.
    tieniImmagini_ = false;
    if (immagini_)
        immagini_->clear();
    if (schede_)
        host::RicordaLetture(handle_, 4, false);
}

}  // namespace cellarix::registri
