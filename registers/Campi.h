#pragma once
// Record fields taken as the Windows-1252 bytes they are stored as, one character per byte: a scan
// compares, trims and reads them without making a text of each field of each movement.
#include <QByteArrayView>
#include <QStringView>
#include <QVarLengthArray>

#include <array>
#include <cstdint>
#include <functional>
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

// Val of the field's text; 0 when it is too large for a number.
double valoreCampo(QByteArrayView campo);
// The decimal text of a number, held in testo.
QStringView testoIntero(std::int32_t n, std::array<char16_t, 16>& testo);

// A listing column of a field, made from its bytes as from its trimmed text, appended to riga (a
// text, or anything that takes a QStringView with +=): 0 left-aligned, cut or padded to larghezza;
// 1 right-aligned, a text longer than larghezza losing its beginning; 3 a date AAAAMMGG as GG/MM/AA.
void ColonnaCampo(QVarLengthArray<char16_t, 64>& colonna, QByteArrayView campo, int tipo, qsizetype larghezza);
template <class Riga>
void AccodaCampo(Riga& riga, QByteArrayView campo, int tipo, qsizetype larghezza)
{
    QVarLengthArray<char16_t, 64> colonna;
    ColonnaCampo(colonna, campo, tipo, larghezza);
    riga += QStringView(colonna.constData(), colonna.size());
}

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
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class T>
using MappaByte = std::unordered_map<std::string, T, HashByte, std::equal_to<>>;
inline std::string_view chiaveByte(QByteArrayView campo)
{
    return std::string_view(campo.data(), std::size_t(campo.size()));
}

}  // namespace cellarix::registri
