#include "VELMEXPO/LettoreRighe.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "shared/codec/Cp1252.h"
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

// A kept row: the next of its group, its group, its row number, its image's length, the length of
// its differences (prima unused, 0), then those; the key start is its group's.
struct Testa {
    uint32_t prossima;
    uint32_t gruppo;
    char riga[3];
    uint8_t prima;
    uint16_t dopo;
    uint16_t lunghezza;
};
static_assert(sizeof(Testa) == 16);

// A row is kept as its differences from the first row kept, word by word (8 bytes, the image
// padded with zeros to whole words): runs of differing words, each the first word's number (16
// bits), how many (8 bits), then the words. Rows of one file differ in a few fields; comparing
// whole words costs less than looking for runs of blanks byte by byte.
constexpr qsizetype kParola = 8;
constexpr qsizetype kParoleMassime = 255;  // of a run

constexpr qsizetype parole(qsizetype n) { return (n + kParola - 1) / kParola; }

// At worst every word differs.
constexpr qsizetype differenzeAlPiu(qsizetype n) { return parole(n) * kParola + 3 * (parole(n) / kParoleMassime + 1); }

// What restoring a row may write past its end: the rest of its last word.
constexpr qsizetype kMargine = kParola;

// The words of riga (nParole of them) that differ from those of riferimento (nRif), to out; where
// it ends.
char* differenze(const char* riga, qsizetype nParole, const char* riferimento, qsizetype nRif, char* out)
{
    const qsizetype comuni = std::min(nParole, nRif);
    const auto uguale = [&](qsizetype w) {
        uint64_t a, b;
        std::memcpy(&a, riga + w * kParola, 8);
        std::memcpy(&b, riferimento + w * kParola, 8);
        return a == b;
    };
    for (qsizetype w = 0;;) {
        while (w < comuni && uguale(w))
            ++w;
        if (w >= nParole)
            return out;
        const qsizetype inizio = w;
        do
            ++w;
        while (w < nParole && w - inizio < kParoleMassime && (w >= comuni || !uguale(w)));
        const auto primo = static_cast<uint16_t>(inizio);
        std::memcpy(out, &primo, 2);
        out[2] = char(w - inizio);
        std::memcpy(out + 3, riga + inizio * kParola, size_t((w - inizio) * kParola));
        out += 3 + (w - inizio) * kParola;
    }
}

// A row of lunghezza bytes restored to out from its n bytes of differences from riferimento
// (nRif bytes); it may write up to kMargine bytes past its end.
void ripristina(const char* s, qsizetype n, qsizetype lunghezza, const char* riferimento, qsizetype nRif, char* out)
{
    std::memcpy(out, riferimento, size_t(std::min(lunghezza, nRif)));
    for (const char* fine = s + n; s < fine;) {
        uint16_t primo;
        std::memcpy(&primo, s, 2);
        const qsizetype k = static_cast<unsigned char>(s[2]) * kParola;
        std::memcpy(out + primo * kParola, s + 3, size_t(k));
        s += 3 + k;
    }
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
    const qsizetype nParole = parole(lunghezza);
    // The row padded with zeros to whole words, its key start as the reference's: its group has it.
    riga_.resize(size_t(nParole * kParola));
    char* copia = riga_.data();
    std::memcpy(copia, immagine.constData(), size_t(lunghezza));
    std::memset(copia + lunghezza, 0, size_t(nParole * kParola - lunghezza));
    if (riferimento_.empty())
        riferimento_ = riga_;
    std::memcpy(copia + kInizioChiave, riferimento_.data() + kInizioChiave, size_t(kPrefisso));
    const qsizetype massimo = qsizetype(sizeof(Testa)) + differenzeAlPiu(lunghezza);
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
    char* fine = differenze(copia, nParole, riferimento_.data(), qsizetype(riferimento_.size()) / kParola, p + sizeof t);
    t.dopo = uint16_t(fine - (p + sizeof t));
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
        // Lengths are kept in 16 bits, a row's differences too; no record comes near.
        if (differenzeAlPiu(immagine.size()) > 0xFFFF)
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
    ordine_.clear();
    qsizetype totale = 0;
    for (uint32_t o = g.testa; o != kNessuno;) {
        Testa t;
        std::memcpy(&t, dati_ + o, sizeof t);
        ordine_.push_back(o);
        totale += t.lunghezza;
        o = t.prossima;
    }
    const auto numero = [this](uint32_t o) { return dati_ + o + offsetof(Testa, riga); };
    for (size_t i = 1; i < ordine_.size(); ++i)
        for (size_t j = i; j > 0 && std::memcmp(numero(ordine_[j - 1]), numero(ordine_[j]), 3) > 0; --j)
            std::swap(ordine_[j - 1], ordine_[j]);
    corrente_.reserve(totale + kMargine);
    corrente_.resize(totale);
    char* out = corrente_.data();
    const char* chiave = chiavi_.data() + size_t(n) * kPrefisso;
    for (const uint32_t o : ordine_) {
        Testa t;
        std::memcpy(&t, dati_ + o, sizeof t);
        ripristina(dati_ + o + sizeof t, t.dopo, t.lunghezza, riferimento_.data(), qsizetype(riferimento_.size()), out);
        std::memcpy(out + kInizioChiave, chiave, size_t(kPrefisso));
        out += t.lunghezza;
    }
    // The words past the end fell on the terminator a QByteArray keeps.
    corrente_.data()[totale] = '\0';
    return &corrente_;
}

}  // namespace cellarix::velmexpo
