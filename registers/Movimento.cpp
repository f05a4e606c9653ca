/*
 * Checks movement records, lists them for sorting, reads them back and marks them. A movement
 * enters a ListaOrdinata as a line of key fields joined without separators, with chosen pieces of
 * its record beside it while the limit allows. From that line alone key 1 can be rebuilt, either
 * to read the record again or to complete the pieces kept. Marks are collected as keys or as image
 * numbers; numbers must pass through prendiChiavi before scrivi, which goes through the movements
 * in key-1 order and hands them to a callback until it answers false.
 */
#include "registers/Movimento.h"

#include "platform/host/Chiavi.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/RicordaLetta.h"
#include "platform/ui/Ui.h"
#include "platform/win/PuntoDiArresto.h"
#include "registers/Campi.h"
#include "registers/Immagini.h"
#include "registers/ListaOrdinata.h"
#include "shared/records/Records.h"

#include <QDate>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace cellarix::registri {

namespace M = rec::RecMovmag;

namespace {

// The registration date's eight digits into n, when it has eight digits.
bool cifreRegistrazione(const rec::Record& mov, int (&n)[8])
{
    // On a false return n is only partly filled, or not at all, so a caller may use it only after
    // true.
    const QByteArrayView b = mov.bytes(M::DataReg);
    bool cifre = b.size() == 8;
    for (qsizetype i = 0; cifre && i < 8; ++i) {
        cifre = b[i] >= '0' && b[i] <= '9';
        n[i] = b[i] - '0';
    }
    return cifre;
}

// The registration date AAAAMMGG; eight digits, the common case, are read without making a text.
QDate dataRegistrazione(const rec::Record& mov)
{
    int n[8];
    // Eight digits that are no calendar day, such as 20230230, give an invalid QDate here, so
    // callers still have to test isValid().
    if (cifreRegistrazione(mov, n))
        return QDate(n[0] * 1000 + n[1] * 100 + n[2] * 10 + n[3], n[4] * 10 + n[5], n[6] * 10 + n[7]);
    return QDate::fromString(mov.get(M::DataReg), QStringLiteral("yyyyMMdd"));
}

// Whether the registration date is a date, as dataRegistrazione(mov).isValid() says: a date of
// eight digits is checked in integers, every movement of a scan having one.
bool dataRegistrazioneValida(const rec::Record& mov)
{
    const QByteArrayView b = mov.bytes(M::DataReg);
    std::uint64_t data;
    // Anything but eight digits goes the slow way through QDate, so that both ways give the same
    // answer.
    if (b.size() != 8 || !ottoCifre(b.data(), data))
        return dataRegistrazione(mov).isValid();
    // For 20240229 the divisions give 2024, then 202402 % 100 = 2, then 29.
    const int anno = int(data / 10000);
    const int mese = int(data / 100 % 100);
    const int giorno = int(data % 100);
    static constexpr int kGiorni[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // QDate has no year 0, so it is refused here too. The month is checked before it serves as an
    // index into kGiorni.
    if (anno == 0 || mese < 1 || mese > 12 || giorno < 1)
        return false;
    const bool bisestile = (anno % 4 == 0 && anno % 100 != 0) || anno % 400 == 0;
    // February gets its extra day here: 29 passes in 2024 and 2000, but not in 1900, which is
    // divisible by 100 and not by 400.
    return giorno <= kGiorni[mese - 1] + (mese == 2 && bisestile ? 1 : 0);
}

}  // namespace

bool NumeroStampabile(double valore)
{
    // The limit itself is already refused, and the same bound holds for negative values.
    return std::isfinite(valore) && std::fabs(valore) < kLimiteNumeri;
}

QString DifettoMovimento(const rec::Record& mov)
{
    // Only the first defect found is reported, in the order quantity, value, date. The text is
    // worded to follow "ha" in the message of SegnalaMovimentoScartato.
    if (!NumeroStampabile(mov.get(M::QtaMov)))
        return QStringLiteral("una quantità non valida");
    if (!NumeroStampabile(mov.get(M::ValoreMov)))
        return QStringLiteral("un valore non valido");
    if (!dataRegistrazioneValida(mov))
        return QStringLiteral("una data di registrazione non valida (") + mov.get(M::DataReg).trimmed() +
               QLatin1Char(')');
    return QString();
}

bool MovimentoStampabile(const rec::Record& mov, const QString& titolo)
{
    // An empty text means no defect; only a defective movement brings up a message.
    const QString difetto = DifettoMovimento(mov);
    if (difetto.isEmpty())
        return true;
    SegnalaMovimentoScartato(mov, difetto, titolo);
    return false;
}

QString NomeMovimento(const rec::Record& mov)
{
    // The date is left out when it is not valid, which is the very case when the date is the
    // defect being reported; DifettoMovimento then shows its raw text.
    const QDate data = dataRegistrazione(mov);
    const QString quando = data.isValid() ? QStringLiteral(" del ") + data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    return QStringLiteral("Il movimento doc. n. ") + mov.get(M::NumDoc).trimmed() + QLatin1Char('/') +
           mov.get(M::TipoDocMov).trimmed() + quando + QStringLiteral(", articolo ") + mov.get(M::CodArt).trimmed() +
           QStringLiteral(", deposito ") + mov.get(M::CodDep).trimmed();
}

void SegnalaMovimentoScartato(const rec::Record& mov, const QString& difetto, const QString& titolo)
{
    ui::messageBox(NomeMovimento(mov) + QStringLiteral(", ha ") + difetto +
                       QStringLiteral(": il movimento viene scartato."),
                   titolo, ui::Buttons::OK, ui::Icon::Information);
}

// The line has no separators, so ChiaveDaRiga cuts it at fixed places: 8 + 8 + 1 + 6 + 6 + 13 + 5
// + 3 = 50 bytes. A changed field width must stop the build here.
static_assert(LunghezzaChiaveMovimento == M::DataReg.width + M::DataDocMov.width + M::TipoDocMov.width +
                                            M::NumDoc.width + M::ProgrMov.width + M::CodArt.width + M::RigaMov.width +
                                            M::CodDep.width);

void AccodaChiaveMovimento(ListaOrdinata& lista, const rec::Record& mov)
{
    // The order of the fields is the sort order of the list: registration date first, then
    // document date, type and number. ChiaveDaRiga and CampiMovimento::accoda depend on the same
    // sequence.
    lista.aggiungi({mov.bytes(M::DataReg), mov.bytes(M::DataDocMov), mov.bytes(M::TipoDocMov), mov.bytes(M::NumDoc),
                    mov.bytes(M::ProgrMov), mov.bytes(M::CodArt), mov.bytes(M::RigaMov), mov.bytes(M::CodDep)});
}

namespace {

// The kind of record and key 1 of an AccodaChiaveMovimento line into the image at d. A line shorter
// than a key is taken as padded with blanks.
void ChiaveDaRiga(QByteArrayView riga, char* d)
{
    // The copies below use literal lengths, so the record layout they rely on is pinned here. The
    // fields fill bytes 1 to 50 of the image, with the kind of record at byte 0.
    static_assert(M::InizioRec.offset == 0 && M::CodDep.offset == 1 && M::ProgrMov.offset == 4 &&
                  M::CodArt.offset == 10 && M::DataReg.offset == 23 && M::DataDocMov.offset == 31 &&
                  M::TipoDocMov.offset == 39 && M::NumDoc.offset == 40 && M::RigaMov.offset == 46 &&
                  M::RigaMov.offset + M::RigaMov.width == 51);
    char corta[LunghezzaChiaveMovimento];
    const char* l = riga.data();
    // Without the padding the fixed-length copies would read past the end of a short line. Of a
    // longer line only the first 50 bytes are used.
    if (riga.size() < LunghezzaChiaveMovimento) {
        std::memset(corta, ' ', sizeof corta);
        std::memcpy(corta, riga.data(), std::size_t(riga.size()));
        l = corta;
    }
    d[0] = ' ';
    // The source positions are running totals of the widths in the line: 0, 8, 16, 17, 23, 29, 42,
    // 47. The destinations follow the record, where the same fields stand in another order.
    std::memcpy(d + M::DataReg.offset, l, 8);
    std::memcpy(d + M::DataDocMov.offset, l + 8, 8);
    std::memcpy(d + M::TipoDocMov.offset, l + 16, 1);
    std::memcpy(d + M::NumDoc.offset, l + 17, 6);
    std::memcpy(d + M::ProgrMov.offset, l + 23, 6);
    std::memcpy(d + M::CodArt.offset, l + 29, 13);
    std::memcpy(d + M::RigaMov.offset, l + 42, 5);
    std::memcpy(d + M::CodDep.offset, l + 47, 3);
}

}  // namespace

// Keeps the image with the greatest key 2, and among equal key 2 the one with the greatest key 1.
// Images may be proposed in any order; the first is taken without comparison.
void UltimoNeiDocumenti::proponi(const QByteArray& immagine)
{
    static const host::DefinizioneFile* const def = host::definizioneFile(host::file::MOVMAG);
    char k[64];
    if (!immagine_.isEmpty()) {
        const QByteArray k2 = host::chiaveInBuffer(*def, 2, immagine, k, sizeof k);
        int c = k2.compare(chiave2_);
        if (c == 0) {
            // Key 1 of the kept image is needed only to break a tie, so it is built at the first
            // tie and then reused. A null chiave1_ means not built yet.
            if (chiave1_.isNull())
                chiave1_ = host::chiave(*def, 1, immagine_);
            c = host::chiaveInBuffer(*def, 1, immagine, k, sizeof k).compare(chiave1_);
        }
        // With both keys equal the image already kept stays.
        if (c <= 0)
            return;
    }
    immagine_ = immagine;
    chiave2_ = host::chiave(*def, 2, immagine);
    // The old key 1 belongs to the image just replaced; left in place, it would decide the next
    // tie wrongly.
    chiave1_ = QByteArray();
}

bool RileggiMovimento(qintptr h, QByteArrayView riga, rec::Record& mov)
{
    // The image serves both as the key for the read and as the place the record is read into, so
    // what mov held before is lost even when the read fails.
    ChiaveDaRiga(riga, mov.image().data());
    host::LetturaEqRec32(h, 8, 1, mov.image(), 0);
    return host::SpGetErcode() == host::ErcodeFatto;
}

void CampiMovimento::aggiungi(std::initializer_list<Tratto> tratti)
{
    // Checked before any piece is stored, since tratti_ has a fixed number of places.
    if (n_ + tratti.size() > tratti_.size())
        throw std::length_error("CampiMovimento: " + std::to_string(n_ + tratti.size()) + " fields");
    for (const Tratto& t : tratti) {
        // These bounds are what lets tieni and rimetti copy without checks of their own: a piece
        // lies inside the record, and the pieces together fit a buffer of kMassimi bytes.
        if (t.da < 0 || t.n <= 0 || t.da + t.n > M::type.length || byte_ + t.n > kMassimi)
            throw std::length_error("CampiMovimento: field at " + std::to_string(t.da));
        tratti_[n_++] = t;
        byte_ += t.n;
    }
}

QByteArrayView CampiMovimento::tieni(const ListaOrdinata& lista, const rec::Record& mov,
                                     char (&carico)[kMassimi]) const
{
    if (mov.image().size() != M::type.length)
        throw std::length_error("CampiMovimento: an image of " + std::to_string(mov.image().size()) + " bytes");
    // The line about to be added is counted too: with 40 bytes a line and a limit of 1000, the
    // 25th line still gets its pieces and the 26th gets none. A negative limite_ means no limit.
    if (limite_ >= 0 && (lista.size() + 1) * byte_ > limite_)
        return {};
    const char* s = mov.image().constData();
    char* p = carico;
    // The pieces are packed end to end in the order they were added, with no lengths stored;
    // rimetti must walk the same tratti_ to find them.
    for (std::size_t k = 0; k < n_; ++k) {
        std::memcpy(p, s + tratti_[k].da, std::size_t(tratti_[k].n));
        p += tratti_[k].n;
    }
    return QByteArrayView(carico, byte_);
}

bool CampiMovimento::rimetti(QByteArrayView carico, rec::Record& mov) const
{
    // Nothing was kept for this line, for instance because the limit was reached. mov is left
    // untouched and the caller has to get the record another way.
    if (carico.isEmpty())
        return false;
    if (mov.image().size() != M::type.length)
        throw std::length_error("CampiMovimento: an image of " + std::to_string(mov.image().size()) + " bytes");
    // Only the total length can be compared, so the pieces must be put back by an object set up
    // with the same fields as the one that kept them.
    if (carico.size() != byte_)
        throw std::logic_error("CampiMovimento: a line kept with other fields");
    char* d = mov.image().data();
    const char* p = carico.data();
    for (std::size_t k = 0; k < n_; ++k) {
        // Bytes of the image outside the pieces keep whatever mov held before.
        std::memcpy(d + tratti_[k].da, p, std::size_t(tratti_[k].n));
        p += tratti_[k].n;
    }
    return true;
}

void CampiMovimento::accoda(ListaOrdinata& lista, const rec::Record& mov) const
{
    // tieni returns a view of this buffer, so the buffer has to outlive the call to aggiungi.
    char carico[kMassimi];
    lista.aggiungi({mov.bytes(M::DataReg), mov.bytes(M::DataDocMov), mov.bytes(M::TipoDocMov), mov.bytes(M::NumDoc),
                    mov.bytes(M::ProgrMov), mov.bytes(M::CodArt), mov.bytes(M::RigaMov), mov.bytes(M::CodDep)},
                   tieni(lista, mov, carico));
}

bool CampiMovimento::riprendi(const ListaOrdinata& lista, qsizetype i, rec::Record& mov) const
{
    if (!rimetti(lista.carico(i), mov))
        return false;
    // The key fields come from the line itself, so they need not be among the pieces kept. rimetti
    // has already checked that the image is long enough for them.
    ChiaveDaRiga(lista.byteAt(i), mov.image().data());
    return true;
}

bool RiscriviFlag(qintptr h, rec::Record& mov, const QByteArray& flag)
{
    mov.setBytes(M::FlagRegistri, flag);
    host::RiscritturaRec32(h, 8, mov.image());
    // The outcome is taken before UnlockRec so that it is that of the rewrite. The unlock follows
    // whether or not the rewrite succeeded.
    const bool riscritto = host::SpGetErcode() == host::ErcodeFatto;
    host::UnlockRec(h, 8, mov.image(), 2);
    if (riscritto)
        PuntoDiArresto("marca");
    return riscritto;
}

namespace {

// A movement's key 1 as the store orders it: the article (10 to 22), the deposit and number (1 to
// 9), then the fields at 23 to 50.
constexpr std::size_t kChiave1 = 50;
// The copies in this part use literal positions: 13 + 9 + 28 = 50 bytes of key, taken from image
// bytes 10, 1 and 23.
static_assert(M::CodArt.offset == 10 && M::CodDep.offset == 1 && M::ProgrMov.offset == 4 && M::DataReg.offset == 23);

}  // namespace

void MarcheInAttesa::aggiungi(const rec::Record& mov, char dato)
{
    const char* d = mov.image().constData();
    // With the article at 0, deposit and number at 13 and the rest at 22, a plain byte comparison
    // of the first 50 bytes gives key-1 order. The last byte carries dato and is no part of the
    // key.
    std::array<char, 51>& m = marche_.emplace_back();
    std::memcpy(m.data(), d + 10, 13);
    std::memcpy(m.data() + 13, d + 1, 9);
    std::memcpy(m.data() + 22, d + 23, 28);
    m[kChiave1] = dato;
}

void MarcheInAttesa::aggiungi(qsizetype immagine, char dato)
{
    // Only the number is held here, so the images must stay available until prendiChiavi has run.
    numerate_.emplace_back(quint32(immagine), dato);
}

void MarcheInAttesa::prendiChiavi(const ImmaginiTenute& immagini)
{
    marche_.reserve(marche_.size() + numerate_.size());
    rec::Record mov(M::type);
    for (const auto& [numero, dato] : numerate_) {
        immagini.copia(qsizetype(numero), mov.image());
        aggiungi(mov, dato);
    }
    // The numbers are now keys in marche_; left here, they would be converted a second time by a
    // later call.
    numerate_ = {};
}

void MarcheInAttesa::prendiChiavi(ListaOrdinata& righe, ImmaginiTenute& immagini)
{
    // The lines are dropped before any key is built, so righe comes back empty.
    righe = ListaOrdinata();
    // Ascending numbers are needed for the order check below, and later by scrivi, which releases
    // images as it moves forward.
    std::sort(numerate_.begin(), numerate_.end(),
              [](const std::pair<quint32, char>& a, const std::pair<quint32, char>& b) { return a.first < b.first; });
    // The images in the order of their numbers are in key-1 order, each movement once.
    bool inOrdine = marche_.empty() && !numerate_.empty();
    rec::Record mov(M::type);
    std::array<char, kChiave1> prima{};
    // Marks already held as keys rule this way out from the start: scrivi goes through either the
    // images or the keys, not both.
    for (std::size_t i = 0; inOrdine && i < numerate_.size(); ++i) {
        immagini.copia(qsizetype(numerate_[i].first), mov.image());
        const char* d = mov.image().constData();
        std::array<char, kChiave1> k;
        std::memcpy(k.data(), d + 10, 13);
        std::memcpy(k.data() + 13, d + 1, 9);
        std::memcpy(k.data() + 22, d + 23, 28);
        // The comparison is strict, so a movement marked twice also fails it and goes by keys,
        // where the second mark is read afresh after the first.
        inOrdine = i == 0 || std::memcmp(prima.data(), k.data(), kChiave1) < 0;
        prima = k;
    }
    if (inOrdine) {
        // numerate_ stays filled on purpose: scrivi finds the images through it, and a non-empty
        // immagini_ tells it to take that way.
        immagini_ = std::move(immagini);
        immagini.clear();
        return;
    }
    // Out of order or repeated, the movements are turned into keys for scrivi to sort, after which
    // the images are no longer needed.
    prendiChiavi(immagini);
    immagini.clear();
}

void MarcheInAttesa::scrivi(qintptr h, rec::Record& mov, const std::function<bool(bool letto, char dato)>& marca)
{
    if (immagini_.size() > 0) {
        // The marks are taken out of the object first, so it is left empty even if marca stops the
        // loop early; the marks not reached are dropped.
        auto numerate = std::move(numerate_);
        numerate_ = {};
        for (const auto& [numero, dato] : numerate) {
            immagini_.copia(qsizetype(numero), mov.image());
            // The numbers ascend, so images before this one will not be asked for again.
            immagini_.rilasciaPrima(qsizetype(numero));
            // As the scan read it: under the store's write lock nothing else wrote it since.
            host::RicordaLetta(h, 8, mov.image());
            if (!marca(true, dato))
                break;
        }
        immagini_.clear();
        return;
    }
    auto marche = std::move(marche_);
    marche_ = {};
    // Sorted by reference, not moved 51 bytes at a time: the first 24 bytes of each key beside its
    // number decide nearly every comparison. Equal keys keep the order they were marked in.
    struct Voce {
        quint64 k[3];
        quint32 numero;
    };
    std::vector<Voce, AllocatoreGrande<Voce>> ordine(marche.size());
    for (std::size_t i = 0; i < marche.size(); ++i) {
        Voce& v = ordine[i];
        for (std::size_t w = 0; w < 3; ++w) {
            std::memcpy(&v.k[w], marche[i].data() + w * 8, 8);
            // Read as big-endian, the first byte of the key weighs most, so comparing integers
            // orders as comparing bytes does. The three words cover the article, the deposit and
            // number, and the first two bytes of the registration date.
            v.k[w] = qFromBigEndian(v.k[w]);
        }
        v.numero = quint32(i);
    }
    std::sort(ordine.begin(), ordine.end(), [&marche](const Voce& a, const Voce& b) {
        for (std::size_t w = 0; w < 3; ++w)
            if (a.k[w] != b.k[w])
                return a.k[w] < b.k[w];
        // Bytes 24 to 49 remain to be compared. std::sort is not stable, so the number of the mark
        // settles equal keys.
        const int c = std::memcmp(marche[a.numero].data() + 24, marche[b.numero].data() + 24, kChiave1 - 24);
        return c != 0 ? c < 0 : a.numero < b.numero;
    });
    // Puts a mark's key back where aggiungi took it from, with the blank kind of record in front,
    // ready for a read by key 1.
    const auto metti = [&mov](const std::array<char, 51>& m) {
        char* d = mov.image().data();
        d[0] = ' ';
        std::memcpy(d + 10, m.data(), 13);
        std::memcpy(d + 1, m.data() + 13, 9);
        std::memcpy(d + 23, m.data() + 22, 28);
    };
    const auto chiaveDi = [](const QByteArray& immagine, char (&k)[kChiave1]) {
        // A movement's image is never shorter than its key: a blank key compares as no mark.
        if (immagine.size() < 51) {
            std::memset(k, ' ', kChiave1);
            return;
        }
        const char* d = immagine.constData();
        std::memcpy(k, d + 10, 13);
        std::memcpy(k + 13, d + 1, 9);
        std::memcpy(k + 22, d + 23, 28);
    };
    // Marks lie close together in the store: a block of them is read by stepping a scan, a seek
    // made only past a gap, before any of them is written (a write ends what the scan read ahead).
    // A mark the scan does not meet exactly, or met again, is read by its key as it comes.
    constexpr std::size_t kBlocco = 1024;
    constexpr int kPassiMassimi = 16;
    const qsizetype lunghezza = mov.image().size();
    QByteArray letti;
    std::vector<char> trovato;
    for (std::size_t inizio = 0; inizio < ordine.size(); inizio += kBlocco) {
        const std::size_t fine = std::min(ordine.size(), inizio + kBlocco);
        letti.resize(qsizetype(fine - inizio) * lunghezza);
        trovato.assign(fine - inizio, 0);
        // Each block starts with a fresh seek, because the writes of the block before ended its
        // scan.
        bool posizionato = false;
        bool finito = false;
        char k[kChiave1];
        for (std::size_t j = inizio; j < fine && !finito; ++j) {
            const std::array<char, 51>& m = marche[ordine[j].numero];
            // A repeated mark is left as not found, so the second pass reads it by key after the
            // first mark was handled. An image read ahead would lack what that write changed.
            if (j > inizio && std::memcmp(marche[ordine[j - 1].numero].data(), m.data(), kChiave1) == 0)
                continue;
            int passi = 0;
            // Starting below zero makes the scan step at least once for a new mark, since the
            // record it stands on was already compared with the mark before.
            int confronto = -1;
            while (true) {
                bool cercato = false;
                if (!posizionato) {
                    metti(m);
                    host::LetturaGenRec32(h, 8, 1, mov.image());
                    const int16_t esito = host::SpGetErcode();
                    // Landing on a greater key is a normal outcome of the seek. Any other failure
                    // ends the reading ahead for this block only, and its remaining marks are read
                    // by key.
                    if (esito != host::ErcodeFatto && esito != host::ErcodeChiaveMaggiore) {
                        finito = true;
                        break;
                    }
                    posizionato = true;
                    cercato = true;
                } else if (confronto < 0) {
                    // After 16 steps without reaching the mark the gap is taken as wide, and the
                    // next turn of the loop seeks the mark directly.
                    if (passi++ >= kPassiMassimi) {
                        posizionato = false;
                        continue;
                    }
                    host::LetturaNextRec32(h, 8, mov.image(), 1);
                    if (host::SpGetErcode() != host::ErcodeFatto) {
                        finito = true;
                        break;
                    }
                }
                chiaveDi(mov.image(), k);
                confronto = std::memcmp(k, m.data(), kChiave1);
                // A seek lands at or past its key; should one not, the mark is read by its key below
                // rather than sought again.
                if (confronto >= 0 || cercato)
                    break;
            }
            // Past the mark without meeting it, confronto is positive: nothing is stored and the
            // scan stays where it is for the next mark.
            if (!finito && confronto == 0) {
                std::memcpy(letti.data() + qsizetype(j - inizio) * lunghezza, mov.image().constData(), size_t(lunghezza));
                trovato[j - inizio] = 1;
            }
        }
        // Writing begins only here, when the scan of the block is over, and goes in sorted order.
        for (std::size_t j = inizio; j < fine; ++j) {
            const std::array<char, 51>& m = marche[ordine[j].numero];
            bool letto;
            if (trovato[j - inizio]) {
                std::memcpy(mov.image().data(), letti.constData() + qsizetype(j - inizio) * lunghezza, size_t(lunghezza));
                // As the scan read it: under the store's write lock nothing else wrote it since.
                host::RicordaLetta(h, 8, mov.image());
                letto = true;
            } else {
                // The image still holds the record of an earlier mark or scan step, so the key is
                // set again before the read. A failed read is passed on to marca as letto false
                // and does not stop the loop by itself.
                metti(m);
                host::LetturaEqRec32(h, 8, 1, mov.image(), 0);
                letto = host::SpGetErcode() == host::ErcodeFatto;
            }
            // A false answer ends the whole run, later blocks included; the marks left were
            // already taken out of the object and are not kept for another call.
            if (!marca(letto, m[kChiave1]))
                return;
        }
    }
}

}  // namespace cellarix::registri
