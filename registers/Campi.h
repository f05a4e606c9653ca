#pragma once
// Record fields taken as the Windows-1252 bytes they are stored as, one character per byte: a scan
// compares, trims and reads them without making a text of each field of each movement.
#include "shared/output/RigaByte.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace cellarix::registri {

// The character of one byte, as cp1252::decode gives it.
char16_t carattere(char byte);

// The field's text equals testo.
bool uguale(QByteArrayView campo, QStringView testo);
// The field's text against testo, as QString::compare: below, equal to or above 0.
int confronta(QByteArrayView campo, QStringView testo);
// The field without the blanks QString::trimmed would take off its text.
QByteArrayView senzaSpazi(QByteArrayView campo);
inline bool vuoto(QByteArrayView campo)
{
    return senzaSpazi(campo).isEmpty();
}
// QString::mid's part of a line of bytes (a sorted-list line that carries a movement's fields).
inline QByteArrayView parte(QByteArrayView riga, qsizetype da, qsizetype n)
{
    da = qMin(da, riga.size());
    return riga.sliced(da, qMin(n, riga.size() - da));
}

// Whether the eight bytes at d are all decimal digits, and then their number in n: a stored date,
// which every movement of a scan has, read a word at a time.
inline bool ottoCifre(const char* d, std::uint64_t& n)
{
    std::uint64_t v;
    std::memcpy(&v, d, 8);
    // Each byte's high half 3, and still 3 with 6 added: 0x30 to 0x39 (nothing carries between bytes).
    constexpr std::uint64_t kAlte = 0xF0F0F0F0F0F0F0F0u, kTre = 0x3030303030303030u;
    if ((v & kAlte) != kTre || ((v + 0x0606060606060606u) & kAlte) != kTre)
        return false;
    // The first byte is the most significant digit: pairs, then fours, then the eight.
    v = ((v & 0x0F0F0F0F0F0F0F0Fu) * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
    n = ((v & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;
    return true;
}

// The number of a field of decimal digits only (a stored date), as vb::Val reads its text; none
// for any other field, which the caller reads as text.
std::optional<double> cifre(QByteArrayView campo);

// The field's number as vb::Val reads its text; 0 for a number too large.
double numeroCampo(QByteArrayView campo);

// A listing line made column by column on the stack and handed over as one text: a register
// writes hundreds of thousands of them.
class RigaElenco {
public:
    RigaElenco& operator<<(QStringView testo)
    {
        t_.append(testo.utf16(), testo.size());
        return *this;
    }
    RigaElenco& operator<<(char16_t c)
    {
        t_.append(c);
        return *this;
    }
    void spazi(qsizetype k);
    // A column of a text, as AccodaColonna makes it.
    void colonna(QStringView valore, int16_t tipo, int16_t larghezza, int16_t decimali = 0);
    // The same of a field's text (tipo 0 text, 1 right-aligned and 3 a date AAAAMMGG made of the
    // bytes themselves).
    void campo(QByteArrayView campo, int16_t tipo, int16_t larghezza);
    // The field's text as it stands.
    void testoCampo(QByteArrayView campo);
    QStringView vista() const { return QStringView(t_.constData(), t_.size()); }
    // Becomes riga's text; riga keeps its room.
    void in(QString& riga) const;

private:
    QVarLengthArray<char16_t, 768> t_;
};

// A field's column (as RigaElenco::campo makes it) appended to riga.
void AccodaCampo(QString& riga, QByteArrayView campo, int16_t tipo, int16_t larghezza);

// The same column as the field's Windows-1252 bytes, appended to a line of bytes.
void AccodaCampo(RigaByte& riga, QByteArrayView campo, int16_t tipo, int16_t larghezza);

// A movement line's first columns: its number right-aligned in six, "|", the document's date as
// AAMMGG, "|", the document's number, "/".
void AccodaInizioMovimento(RigaByte& riga, std::int32_t numero, QByteArrayView data, QByteArrayView numeroDocumento);

// The decimal text of a number, held in testo.
QStringView testoIntero(std::int32_t n, std::array<char16_t, 16>& testo);

// The field's text, held on the caller's stack.
class TestoCampo {
public:
    explicit TestoCampo(QByteArrayView campo);
    QStringView vista() const { return QStringView(testo_.constData(), testo_.size()); }

private:
    QVarLengthArray<char16_t, 64> testo_;
};

// A run's cache keyed by a field's bytes, looked up without copying them; its entries stay where
// they are while others are added.
struct HashByte {
    using is_transparent = void;
    // Codes of a few bytes (an article, a causal) are hashed from two words, inline: every
    // movement looks up several of them.
    std::size_t operator()(std::string_view s) const
    {
        const char* d = s.data();
        const std::size_t n = s.size();
        std::uint64_t a = 0, b = 0;
        if (n > 16) {
            return std::hash<std::string_view>{}(s);
        } else if (n >= 8) {
            std::memcpy(&a, d, 8);
            std::memcpy(&b, d + n - 8, 8);
        } else if (n >= 4) {
            std::uint32_t x, y;
            std::memcpy(&x, d, 4);
            std::memcpy(&y, d + n - 4, 4);
            a = x;
            b = y;
        } else if (n > 0) {
            a = std::uint64_t(std::uint8_t(d[0])) | std::uint64_t(std::uint8_t(d[n / 2])) << 8 |
                std::uint64_t(std::uint8_t(d[n - 1])) << 16;
        }
        std::uint64_t h = (a ^ std::rotl(b, 29) ^ n) * 0x9E3779B97F4A7C15u;
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93u;
        return std::size_t(h ^ (h >> 29));
    }
};
template <class T>
using MappaByte = std::unordered_map<std::string, T, HashByte, std::equal_to<>>;
inline std::string_view chiaveByte(QByteArrayView campo)
{
    return std::string_view(campo.data(), std::size_t(campo.size()));
}

// Column texts of a run, each made once per value (a number's bits, a code, a text) and then
// answered from memory.
template <class Chiave, class Testo = QString>
class TestiPerValore {
public:
    template <class Fai>
    const Testo& operator()(const Chiave& chiave, Fai&& fai)
    {
        auto it = testi_.constFind(chiave);
        if (it == testi_.constEnd())
            it = testi_.insert(chiave, fai());
        return *it;
    }
    void clear() { testi_.clear(); }

private:
    QHash<Chiave, Testo> testi_;
};

}  // namespace cellarix::registri
