#include "VELMEXPO/LettoreRighe.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "shared/codec/Cp1252.h"
#include "shared/output/RigaByte.h"
#include "shared/records/ArticleRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace cellarix::velmexpo {

namespace M = rec::RecMovmag;

RighePerChiave2::RighePerChiave2(qintptr h, std::vector<QByteArray> prefissi) : h_(h), m_(M::type)
{
    std::sort(prefissi.begin(), prefissi.end());
    for (QByteArray& p : prefissi) {
        if (!attesi_.empty() && attesi_.back().first == p)
            ++attesi_.back().second;
        else
            attesi_.emplace_back(std::move(p), 1);
    }
}

const QByteArray* RighePerChiave2::righe(const QByteArray& prefisso)
{
    while (!guasto_) {
        const auto it = pronte_.find(prefisso);
        if (it != pronte_.end()) {
            if (corrente_.isDetached() && corrente_.capacity() > 0)
                liberi_.push_back(std::move(corrente_));
            if (--it->second == 0) {
                corrente_ = std::move(it->first);
                pronte_.erase(it);
            } else {
                corrente_ = it->first;
            }
            return &corrente_;
        }
        if (prossimo_ >= attesi_.size() || prefisso < attesi_[prossimo_].first)
            return nullptr;
        if (!chiudiProssimo()) {
            guasto_ = true;
            pronte_.clear();
        }
    }
    return nullptr;
}

bool RighePerChiave2::errore() const
{
    const int16_t codice = host::SpGetErcode();
    return codice != host::ErcodeFatto && codice != host::ErcodeFineLettura;
}

bool RighePerChiave2::chiudiProssimo()
{
    const QByteArray& p = attesi_[prossimo_].first;
    QByteArray& immagine = m_.image();
    QByteArray raccolte;
    if (!liberi_.empty()) {
        raccolte = std::move(liberi_.back());
        liberi_.pop_back();
        raccolte.resize(0);
    }
    int saltate = 0;
    while (!fineFile_) {
        if (!posizionato_) {
            immagine.replace(51, p.size(), p);
            posizionato_ =
                host::LetturaFirstRec32(h_, host::file::MOVMAG, 2, immagine, cp1252::decode(p), int16_t(p.size()), 0) > 0;
            if (errore())
                return false;
            if (!posizionato_)
                break;
        }
        const int confronto = std::memcmp(immagine.constData() + 51, p.constData(), size_t(p.size()));
        if (confronto > 0)
            break;
        if (confronto == 0) {
            // Room for a few rows at once: appending alone copies the rows so far each time.
            if (raccolte.capacity() < raccolte.size() + immagine.size())
                raccolte.reserve(std::max<qsizetype>(raccolte.capacity() * 2, immagine.size() * 8));
            raccolte.append(immagine);
        } else if (++saltate > saltoMassimo) {
            posizionato_ = false;
            continue;
        }
        posizionato_ = host::LetturaNextRec32(h_, host::file::MOVMAG, immagine, 2, QString(), 0, 0) > 0;
        if (errore())
            return false;
        // At the end of the file no document after this one has rows.
        fineFile_ = !posizionato_;
    }
    pronte_.insert(p, {std::move(raccolte), attesi_[prossimo_].second});
    ++prossimo_;
    return true;
}


// ---- rows in the store's order ----

namespace {

// Where key 2 lies in a row's image, and the row number that ends it.
constexpr qsizetype kInizioChiave = 51;
constexpr qsizetype kRiga = 82;
constexpr qsizetype kFineChiave = 85;
constexpr qsizetype kPrefisso = kRiga - kInizioChiave;
static_assert(M::RigaDocOrig.offset == kRiga && M::RigaDocOrig.width == kFineChiave - kRiga);

constexpr uint32_t kNessuno = UINT32_MAX;

// A kept row: the next of its group, its group, its row number, its image's length, the lengths of
// its bytes before key 2 and after the key start, both folded, then those; the key start is its
// group's.
struct Testa {
    uint32_t prossima;
    uint32_t gruppo;
    char riga[3];
    uint8_t prima;
    uint16_t dopo;
    uint16_t lunghezza;
};
static_assert(sizeof(Testa) == 16);

// Folded: a byte below 0x80 is followed by that many plus one bytes as they are; 0x80 + n stands
// for n + 1 blanks, 0xC0 + n for n + 1 zero bytes (n below 64). Most of a row is unused fields.
constexpr qsizetype kPiegaMinima = 3;

char* letterali(const char* s, qsizetype n, char* out)
{
    while (n > 0) {
        const qsizetype k = std::min<qsizetype>(n, 128);
        *out++ = char(k - 1);
        RigaByte::copia(out, s, k);
        out += k;
        s += k;
        n -= k;
    }
    return out;
}

char* piega(const char* s, qsizetype n, char* out)
{
    // Three bytes at a time through the text: a run of three takes in the third of them.
    qsizetype inizio = 0, i = 0;
    while (i + kPiegaMinima <= n) {
        const char c = s[i + 2];
        if (c != ' ' && c != '\0') {
            i += 3;
            continue;
        }
        qsizetype r = i + 2;
        while (r > i && s[r - 1] == c)
            --r;
        qsizetype j = i + 3;
        const uint64_t otto = 0x0101010101010101u * static_cast<unsigned char>(c);
        for (uint64_t w; j + 8 <= n && (std::memcpy(&w, s + j, 8), w == otto);)
            j += 8;
        while (j < n && s[j] == c)
            ++j;
        if (j - r >= kPiegaMinima) {
            out = letterali(s + inizio, r - inizio, out);
            const char base = c == ' ' ? char(0x80) : char(0xC0);
            for (qsizetype resta = j - r; resta > 0; resta -= 64)
                *out++ = char(base + std::min<qsizetype>(resta, 64) - 1);
            inizio = j;
        }
        i = j;
    }
    return letterali(s + inizio, n - inizio, out);
}

// At worst a fold adds a byte for each 128 and one more.
constexpr qsizetype piegatiAlPiu(qsizetype n) { return n + n / 128 + 1; }

// What unfolding may write past its end.
constexpr qsizetype kMargine = 8;

// Unfolds n folded bytes to out; where it ends.
char* spiega(const char* s, qsizetype n, char* out)
{
    const char* fine = s + n;
    while (s < fine) {
        const auto t = static_cast<unsigned char>(*s++);
        if (t < 0x80) {
            RigaByte::copia(out, s, t + 1);
            out += t + 1;
            s += t + 1;
        } else {
            // Whole words: out has kMargine bytes of room past the rows.
            const uint64_t otto = t < 0xC0 ? 0x2020202020202020u : 0;
            const qsizetype k = (t & 0x3F) + 1;
            for (qsizetype i = 0; i < k; i += 8)
                std::memcpy(out + i, &otto, 8);
            out += k;
        }
    }
    return out;
}

uint64_t hashChiave(const char* s)
{
    // 31 bytes: four words, the last overlapping the third.
    uint64_t h = 0x9E3779B97F4A7C15u;
    for (const int da : {0, 8, 16, int(kPrefisso) - 8}) {
        uint64_t w;
        std::memcpy(&w, s + da, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDu;
        h ^= h >> 32;
    }
    return h;
}

}  // namespace

LettoreRighe::LettoreRighe(qintptr h, std::vector<QByteArray> prefissi, qsizetype limite)
    : h_(h), limite_(std::min<qsizetype>(limite, kNessuno))
{
    size_t posti = 16;
    while (posti < prefissi.size() * 2)
        posti *= 2;
    posti_.assign(posti, kNessuno);
    chiavi_.reserve(prefissi.size() * size_t(kPrefisso));
    for (const QByteArray& p : prefissi) {
        // Every key start reaches the row number, where a kept row's own bytes resume.
        if (p.size() != kPrefisso) {
            guasto_ = true;
            return;
        }
        uint32_t& posto = cerca(p.constData());
        if (posto == kNessuno) {
            posto = uint32_t(gruppi_.size());
            chiavi_.insert(chiavi_.end(), p.begin(), p.end());
            gruppi_.emplace_back();
        }
        ++gruppi_[posto].documenti;
    }
    taglio_ = uint32_t(gruppi_.size());
}

LettoreRighe::~LettoreRighe()
{
    std::free(dati_);
}

uint32_t& LettoreRighe::cerca(const char* chiave)
{
    const size_t maschera = posti_.size() - 1;
    for (size_t i = size_t(hashChiave(chiave)) & maschera;; i = (i + 1) & maschera) {
        uint32_t& posto = posti_[i];
        if (posto == kNessuno || std::memcmp(chiavi_.data() + size_t(posto) * kPrefisso, chiave, size_t(kPrefisso)) == 0)
            return posto;
    }
}

void LettoreRighe::taglia(uint32_t n, qsizetype servono)
{
    // The last documents' rows go, a quarter of the bound at least, so that this is rare.
    qsizetype liberati = 0;
    while (taglio_ > n && (usati_ - liberati + servono > limite_ || liberati < limite_ / 4)) {
        --taglio_;
        liberati += gruppi_[taglio_].byte;
    }
    // The rows left moved down in their order, each group's chain made again.
    for (uint32_t g = 0; g < taglio_; ++g)
        gruppi_[g].testa = gruppi_[g].coda = kNessuno;
    qsizetype scritti = 0;
    for (qsizetype letti = 0; letti < usati_;) {
        Testa t;
        std::memcpy(&t, dati_ + letti, sizeof t);
        const qsizetype lunga = qsizetype(sizeof t) + t.prima + t.dopo;
        if (t.gruppo < taglio_) {
            std::memmove(dati_ + scritti, dati_ + letti, size_t(lunga));
            aggancia(t.gruppo, uint32_t(scritti));
            scritti += lunga;
        }
        letti += lunga;
    }
    for (uint32_t g = taglio_; g < gruppi_.size(); ++g)
        gruppi_[g] = Gruppo{kNessuno, kNessuno, 0, gruppi_[g].documenti};
    usati_ = scritti;
    // The memory past them goes back.
    if (char* meno = static_cast<char*>(std::realloc(dati_, size_t(std::max<qsizetype>(usati_, 1))))) {
        dati_ = meno;
        capienza_ = std::max<qsizetype>(usati_, 1);
    }
}

void LettoreRighe::aggancia(uint32_t g, uint32_t dove)
{
    Gruppo& gr = gruppi_[g];
    if (gr.coda == kNessuno)
        gr.testa = dove;
    else
        std::memcpy(dati_ + gr.coda + offsetof(Testa, prossima), &dove, sizeof dove);
    gr.coda = dove;
    uint32_t nessuno = kNessuno;
    std::memcpy(dati_ + dove + offsetof(Testa, prossima), &nessuno, sizeof nessuno);
}

void LettoreRighe::aggiungi(uint32_t n, const QByteArray& immagine)
{
    const qsizetype lunghezza = immagine.size();
    const qsizetype massimo = qsizetype(sizeof(Testa)) + piegatiAlPiu(kInizioChiave) + piegatiAlPiu(lunghezza - kRiga);
    if (usati_ + massimo > limite_) {
        taglia(n, massimo);
        if (n >= taglio_)
            return;
    }
    if (usati_ + massimo > capienza_) {
        // Doubled, within the bound: untouched room costs no memory, and a large block grows in place.
        const qsizetype capienza = std::min(std::max(usati_ + massimo, capienza_ * 2), limite_);
        char* dati = static_cast<char*>(std::realloc(dati_, size_t(capienza)));
        if (!dati)
            throw std::bad_alloc();
        dati_ = dati;
        capienza_ = capienza;
    }
    const char* s = immagine.constData();
    char* p = dati_ + usati_;
    Testa t{kNessuno, n, {s[kRiga], s[kRiga + 1], s[kRiga + 2]}, 0, 0, uint16_t(lunghezza)};
    char* meta = piega(s, kInizioChiave, p + sizeof t);
    char* fine = piega(s + kRiga, lunghezza - kRiga, meta);
    t.prima = uint8_t(meta - (p + sizeof t));
    t.dopo = uint16_t(fine - meta);
    std::memcpy(p, &t, sizeof t);
    aggancia(n, uint32_t(usati_));
    usati_ = fine - dati_;
    gruppi_[n].byte += uint32_t(usati_ - (p - dati_));
}

bool LettoreRighe::raccogli()
{
    // The store read whole, page after page: copied, not touched through its map.
    const host::ConLettureComplete complete(h_);
    rec::Record m(M::type);
    QByteArray& immagine = m.image();
    for (host::LetturaFirstRec32(h_, host::file::MOVMAG, 1, immagine, QString(), 0, 0); host::SpGetErcode() == host::ErcodeFatto;
         host::LetturaNextRec32(h_, host::file::MOVMAG, immagine, 1, QString(), 0, 0)) {
        // A shorter image has blanks for key 2's missing bytes, as its key has.
        if (immagine.size() < kFineChiave)
            immagine.resize(kFineChiave, ' ');
        // Lengths are kept in 16 bits; no record comes near.
        if (immagine.size() > 0xFFFF)
            return false;
        const uint32_t g = cerca(immagine.constData() + kInizioChiave);
        if (g < taglio_)
            aggiungi(g, immagine);
    }
    return host::SpGetErcode() == host::ErcodeFineLettura;
}

const QByteArray* LettoreRighe::righe(const QByteArray& prefisso)
{
    if (!letto_) {
        letto_ = true;
        if (!guasto_ && !raccogli())
            guasto_ = true;
        if (guasto_) {
            std::free(dati_);
            dati_ = nullptr;
            return nullptr;
        }
        // The documents that did not fit read theirs by key 2, in one scan of it.
        if (taglio_ < gruppi_.size()) {
            std::vector<QByteArray> altri;
            for (size_t g = taglio_; g < gruppi_.size(); ++g) {
                perChiave2_ += gruppi_[g].documenti;
                for (int d = 0; d < gruppi_[g].documenti; ++d)
                    altri.emplace_back(chiavi_.data() + g * size_t(kPrefisso), kPrefisso);
            }
            resto_ = std::make_unique<RighePerChiave2>(h_, std::move(altri));
        }
    }
    if (guasto_ || prefisso.size() != kPrefisso)
        return nullptr;
    const uint32_t n = cerca(prefisso.constData());
    if (n == kNessuno)
        return nullptr;
    if (n >= taglio_)
        return resto_->righe(prefisso);
    Gruppo& g = gruppi_[n];
    if (g.documenti == 0)
        return nullptr;
    --g.documenti;
    // Key 2's order: by row number, rows of one number in the store's order, which is key 1's.
    riga_.clear();
    qsizetype totale = 0;
    for (uint32_t o = g.testa; o != kNessuno;) {
        Testa t;
        std::memcpy(&t, dati_ + o, sizeof t);
        riga_.push_back(o);
        totale += t.lunghezza;
        o = t.prossima;
    }
    const auto numero = [this](uint32_t o) { return dati_ + o + offsetof(Testa, riga); };
    for (size_t i = 1; i < riga_.size(); ++i)
        for (size_t j = i; j > 0 && std::memcmp(numero(riga_[j - 1]), numero(riga_[j]), 3) > 0; --j)
            std::swap(riga_[j - 1], riga_[j]);
    corrente_.reserve(totale + kMargine);
    corrente_.resize(totale);
    char* out = corrente_.data();
    const char* chiave = chiavi_.data() + size_t(n) * kPrefisso;
    for (const uint32_t o : riga_) {
        Testa t;
        std::memcpy(&t, dati_ + o, sizeof t);
        const char* p = dati_ + o + sizeof t;
        out = spiega(p, t.prima, out);
        std::memcpy(out, chiave, size_t(kPrefisso));
        out = spiega(p + t.prima, t.dopo, out + kPrefisso);
    }
    // The words past the end fell on the terminator a QByteArray keeps.
    corrente_.data()[totale] = '\0';
    return &corrente_;
}

}  // namespace cellarix::velmexpo
