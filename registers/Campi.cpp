#include "registers/Campi.h"

#include "shared/codec/Cp1252.h"
#include "shared/text/VbText.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <stdexcept>

namespace cellarix::registri {

namespace {

struct Tabella {
    std::array<char16_t, 256> carattere{};
    std::array<bool, 256> spazio{};
};

const Tabella& tabella()
{
    static const Tabella t = [] {
        Tabella r;
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            const QString testo = cp1252::decode(QByteArrayView(&c, 1));
            r.carattere[b] = testo.size() == 1 ? testo[0].unicode() : u'?';
            r.spazio[b] = QChar(r.carattere[b]).isSpace();
        }
        return r;
    }();
    return t;
}

}  // namespace

char16_t carattere(char byte)
{
    return tabella().carattere[std::uint8_t(byte)];
}

bool uguale(QByteArrayView campo, QStringView testo)
{
    if (campo.size() != testo.size())
        return false;
    const Tabella& t = tabella();
    for (qsizetype i = 0; i < campo.size(); ++i)
        if (t.carattere[std::uint8_t(campo[i])] != testo[i].unicode())
            return false;
    return true;
}

int confronta(QByteArrayView campo, QStringView testo)
{
    const Tabella& t = tabella();
    const qsizetype n = qMin(campo.size(), testo.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t a = t.carattere[std::uint8_t(campo[i])];
        if (a != testo[i].unicode())
            return a < testo[i].unicode() ? -1 : 1;
    }
    return campo.size() == testo.size() ? 0 : campo.size() < testo.size() ? -1 : 1;
}

QByteArrayView senzaSpazi(QByteArrayView campo)
{
    const Tabella& t = tabella();
    qsizetype da = 0;
    qsizetype a = campo.size();
    while (da < a && t.spazio[std::uint8_t(campo[da])])
        ++da;
    while (a > da && t.spazio[std::uint8_t(campo[a - 1])])
        --a;
    return campo.sliced(da, a - da);
}

double valoreCampo(QByteArrayView campo)
{
    // A date or a number of digits alone, as most fields hold, needs no parsing.
    if (campo.size() > 0 && campo.size() <= 15) {
        std::int64_t n = 0;
        qsizetype i = 0;
        for (; i < campo.size() && campo[i] >= '0' && campo[i] <= '9'; ++i)
            n = n * 10 + (campo[i] - '0');
        if (i == campo.size())
            return double(n);
    }
    const TestoCampo t(campo);
    try {
        return vb::Val(t.vista());
    } catch (const std::overflow_error&) {
        return 0;
    }
}

QStringView testoIntero(std::int32_t n, std::array<char16_t, 16>& testo)
{
    char cifre[16];
    const char* fine = std::to_chars(cifre, cifre + sizeof cifre, n).ptr;
    std::copy(static_cast<const char*>(cifre), fine, testo.begin());
    return QStringView(testo.data(), fine - cifre);
}

void ColonnaCampo(QVarLengthArray<char16_t, 64>& colonna, QByteArrayView campo, int tipo, qsizetype larghezza)
{
    const Tabella& tab = tabella();
    const auto caratteri = [&](QByteArrayView b) {
        for (const char c : b)
            colonna.append(tab.carattere[std::uint8_t(c)]);
    };
    const auto spazi = [&](qsizetype n) {
        for (; n > 0; --n)
            colonna.append(u' ');
    };
    const QByteArrayView t = senzaSpazi(campo);
    switch (tipo) {
    case 0: {
        const QByteArrayView testo = t.first(qBound<qsizetype>(0, larghezza, t.size()));
        caratteri(testo);
        spazi(larghezza - testo.size());
        break;
    }
    case 1:
        if (t.size() >= larghezza) {
            caratteri(t.last(qMax<qsizetype>(larghezza, 0)));
        } else {
            spazi(larghezza - t.size());
            caratteri(t);
        }
        break;
    default:
        caratteri(parte(t, 6, 2));
        colonna.append(u'/');
        caratteri(parte(t, 4, 2));
        colonna.append(u'/');
        caratteri(parte(t, 2, 2));
        break;
    }
}

TestoCampo::TestoCampo(QByteArrayView campo)
{
    const Tabella& t = tabella();
    testo_.resize(campo.size());
    for (qsizetype i = 0; i < campo.size(); ++i)
        testo_[i] = t.carattere[std::uint8_t(campo[i])];
}

}  // namespace cellarix::registri
