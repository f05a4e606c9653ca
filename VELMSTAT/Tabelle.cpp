// The order in which a statistic prints its keyed rows.
#include "VELMSTAT/Tabelle.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace cellarix::velmstat {

namespace {

// The rows print in the order of their key followed by their row number, written as wide as the largest
// number needs (at least four digits).
int CifreRiga(int righe)
{
    return std::max(4, int(QString::number(righe).size()));
}

}  // namespace

std::vector<int> Statistiche::Tabelle::ordine() const
{
    std::vector<int> righe;
    righe.reserve(size_t(std::max(NRighe, 0)));
    // Keys of one length (at most 24) and of characters below 256, as a rule, compare as their
    // bytes: as three words read most significant byte first, the row number last.
    const qsizetype lunghezza = NRighe >= 1 ? chiave(1).size() : 0;
    struct Parole {
        std::array<quint64, 3> p;
        int riga;
    };
    std::vector<Parole> parole;
    bool perByte = lunghezza <= 24;
    if (perByte) {
        // Each key's bytes taken in one pass that also tells whether all of them fit a byte: tens of
        // thousands of keys are read once, not twice.
        parole.resize(size_t(std::max(NRighe, 0)));
        for (int i = 1; perByte && i <= NRighe; ++i) {
            const QStringView k = chiave(i);
            if (k.size() != lunghezza) {
                perByte = false;
                break;
            }
            std::array<uchar, 24> byte{};
            char16_t tutti = 0;
            const char16_t* c = k.utf16();
            for (qsizetype j = 0; j < lunghezza; ++j) {
                tutti |= c[j];
                byte[size_t(j)] = uchar(c[j]);
            }
            perByte = tutti < 256;
            Parole& w = parole[size_t(i - 1)];
            w.riga = i;
            for (size_t j = 0; j < w.p.size(); ++j) {
                quint64 x;
                std::memcpy(&x, byte.data() + 8 * j, sizeof x);
                w.p[j] = qFromBigEndian(x);
            }
        }
    }
    if (perByte) {
        std::sort(parole.begin(), parole.end(), [](const Parole& a, const Parole& b) {
            if (a.p[0] != b.p[0])
                return a.p[0] < b.p[0];
            if (a.p[1] != b.p[1])
                return a.p[1] < b.p[1];
            if (a.p[2] != b.p[2])
                return a.p[2] < b.p[2];
            return a.riga < b.riga;
        });
        for (const Parole& w : parole)
            righe.push_back(w.riga);
        return righe;
    }
    // Keys of one length compare by themselves, the row number settling a tie, so the texts
    // are built only for two keys of different lengths.
    struct Voce {
        std::u16string_view chiave;
        int riga;
    };
    std::vector<Voce> voci;
    voci.reserve(size_t(std::max(NRighe, 0)));
    for (int i = 1; i <= NRighe; ++i) {
        const QStringView k = chiave(i);
        voci.push_back({std::u16string_view(k.utf16(), size_t(k.size())), i});
    }
    const int cifre = CifreRiga(NRighe);
    std::sort(voci.begin(), voci.end(), [cifre](const Voce& a, const Voce& b) {
        if (a.chiave.size() == b.chiave.size()) {
            const int c = a.chiave.compare(b.chiave);
            return c != 0 ? c < 0 : a.riga < b.riga;
        }
        const auto testo = [cifre](const Voce& v) {
            return QStringView(v.chiave).toString() + QString::number(v.riga).rightJustified(cifre, u'0');
        };
        return testo(a) < testo(b);
    });
    for (const Voce& v : voci)
        righe.push_back(v.riga);
    return righe;
}

}  // namespace cellarix::velmstat
