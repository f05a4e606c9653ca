#pragma once
// What the sales statistics' floors share: their arguments, the causals and articles a sale counts for,
// and the cells of their lines.
//
//   pavimento_velmstat_* ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO FROM_BEFORE TO_BEFORE   (AAAAMMGG)
#include "Pavimento.h"

#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace pavimento {

// Causal (RecCaum, "CM "): CodTabella 1/3, CodCaum 4/3, Controp 42/1, SegnoCausale 93/1.
// Article (RecAngart): CodArt 1/13, GruppoMerc 92/2.
struct Statistica {
    const char* deposito;
    int64_t da[2], a[2];  // this period, the one before
    sqlite3* db;
    // The causals of sales to customers: their sign (1 a return, subtracted; 2 a sale).
    std::unordered_map<std::string, int> causali;
    // The articles a sale counts for: found, and not of the group "TV".
    std::unordered_set<std::string> articoli;
};

inline Statistica ApriStatistica(int argc, char** argv, const char* uso)
{
    if (argc != 8)
        Fallito(uso);
    Statistica st;
    st.deposito = argv[3];
    if (std::strlen(st.deposito) != 3)
        Fallito("a deposit of three characters");
    for (int k = 0; k < 2; ++k) {
        st.da[k] = Cifre(argv[4 + 2 * k], int(std::strlen(argv[4 + 2 * k])));
        st.a[k] = Cifre(argv[5 + 2 * k], int(std::strlen(argv[5 + 2 * k])));
    }
    st.db = Apri(argv[1]);

    Righe(st.db, "SELECT img FROM f15", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        if (im.n < 94 || std::memcmp(im.b + 1, "CM ", 3) != 0 || im.at(42) != '1')
            return;
        const char segno = im.at(93);
        if (segno == '1' || segno == '2')
            st.causali.emplace(std::string(reinterpret_cast<const char*>(im.b) + 4, 3), segno - '0');
    });
    Righe(st.db, "SELECT img FROM f1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        if (im.at(92) == 'T' && im.at(93) == 'V')
            return;
        char codice[13];
        im.copia(codice, 1, 13);
        st.articoli.emplace(codice, 13);
    });
    return st;
}

// A whole figure right-aligned in larghezza, then "|".
inline char* Cella(char* p, int larghezza, int64_t v)
{
    Intero(p, larghezza, v);
    p[larghezza] = '|';
    return p + larghezza + 1;
}

inline int64_t Intera(double v)
{
    const auto i = int64_t(v);
    if (double(i) != v)
        Fallito("a figure with decimals");
    return i;
}

// A value with two decimals and a comma, right-aligned in larghezza ("*" over all of it when
// wider); a zero "0".
inline void DueDecimali(char* p, int larghezza, double v)
{
    char testo[40];
    int n = 0;
    if (v == 0) {
        testo[n++] = '0';
    } else {
        const double a = std::fabs(v);
        if (a >= 1e15)
            Fallito("a figure too large");
        const double centesimi = a * 100;
        const double parte = centesimi - std::floor(centesimi);
        const auto c = int64_t(std::floor(centesimi)) + (parte >= 0.5 ? 1 : 0);
        if (v < 0 && c != 0)
            testo[n++] = '-';
        char cifre[20];
        Intero(cifre, 20, c / 100);
        int i = 0;
        while (cifre[i] == ' ')
            ++i;
        std::memcpy(testo + n, cifre + i, size_t(20 - i));
        n += 20 - i;
        testo[n++] = ',';
        testo[n++] = char('0' + c % 100 / 10);
        testo[n++] = char('0' + c % 10);
    }
    if (n > larghezza) {
        std::memset(p, '*', size_t(larghezza));
        return;
    }
    std::memset(p, ' ', size_t(larghezza - n));
    std::memcpy(p + larghezza - n, testo, size_t(n));
}

// A share in 7 places then "%|", blank without one.
inline char* Percento(char* p, std::optional<double> v)
{
    if (v)
        DueDecimali(p, 7, *v);
    else
        std::memset(p, ' ', 7);
    std::memcpy(p + 7, "%|", 2);
    return p + 9;
}

inline std::optional<double> Indice(double v, double base)
{
    if (base == 0)
        return std::nullopt;
    return v * 100 / base;
}

}  // namespace pavimento
