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
    // Every causal: whether of customers, its type (the sign's digit, 0 for none: no sale, a
    // commitment at most) and what a commitment of it does (1 adds, 2 takes away: FlagProgressivi's
    // 14th place).
    struct Causale {
        bool clienti;
        int tipo;
        int impegno;
    };
    std::unordered_map<std::string, Causale> tutteCausali;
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
        if (im.n < 94 || std::memcmp(im.b + 1, "CM ", 3) != 0)
            return;
        const auto cifra = [](char c) { return c >= '0' && c <= '9' ? c - '0' : 0; };
        st.tutteCausali.emplace(std::string(reinterpret_cast<const char*>(im.b) + 4, 3),
                                Statistica::Causale{im.at(42) == '1', cifra(im.at(93)), cifra(im.at(66))});
        if (im.at(42) != '1')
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

// A movement the statistics take: of the deposit, of a customers' causal, to a customer, of an
// article that counts (found, not of "TV", no service and no out-of-store code), registered in one of
// the two periods. Its quantity and amount are signed as the reversal and a return say.
// Movement: CodDep 1/3, CodArt 10/13, DataReg 23/8, StornoMov 78/1, CodCausale 79/3, IndClFo 129/1,
// QtaMov Double 216, ValoreMov Double 240, MarcaMov 276/1.
struct Movimento {
    const char* b;
    int periodo;  // 0 this period, 1 the one before
    int64_t data;
    int tipo;     // the causal's: 0 no sale
    int impegno;  // a commitment's: 1 adds its quantity, 2 takes it away, 0 none
    double q, v;
};

// conImpegni: the causals of no sale are taken too, for their dates and commitments.
inline bool Preso(const Statistica& st, const Immagine& im, Movimento& m, bool conImpegni = false)
{
    if (im.n < 277 || std::memcmp(im.b + 1, st.deposito, 3) != 0)
        return false;
    const char* b = reinterpret_cast<const char*>(im.b);
    const auto causale = st.tutteCausali.find(std::string(b + 79, 3));
    if (causale == st.tutteCausali.end())
        Fallito("a movement of a missing causal");
    if (!causale->second.clienti || (b[129] != '1' && b[129] != 'C'))
        return false;
    const int tipo = causale->second.tipo;
    if (tipo == 0 && !conImpegni)
        return false;
    const std::string codice(b + 10, 13);
    if (codice == "-C           " || codice == "-D           " || codice == "-M           " ||
        codice == "-F           " || !st.articoli.count(codice))
        return false;
    m.data = Cifre(b + 23, 8);
    m.periodo = m.data >= st.da[0] && m.data <= st.a[0] ? 0 : m.data >= st.da[1] && m.data <= st.a[1] ? 1 : -1;
    if (m.periodo < 0)
        return false;
    m.b = b;
    m.tipo = tipo;
    m.q = im.double_(216);
    m.v = im.double_(240);
    if (b[78] == '1')
        m.q = -m.q, m.v = -m.v;
    if (tipo == 1)
        m.q = -m.q, m.v = -m.v;
    const int op = causale->second.impegno;
    m.impegno = tipo == 0 && b[276] == 'I' && (op == 1 || op == 2) ? op : 0;
    return true;
}

// Whether a code reads as the number zero: blanks skipped, a sign, digits up to the first other
// character.
inline bool Nullo(const char* t, int n)
{
    int i = 0;
    while (i < n && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    if (i < n && (t[i] == '+' || t[i] == '-'))
        ++i;
    for (bool punto = false; i < n; ++i) {
        if (t[i] >= '1' && t[i] <= '9')
            return false;
        if (t[i] == '.' && !punto)
            punto = true;
        else if (t[i] != '0' && t[i] != ' ' && t[i] != '\t')
            break;
    }
    return true;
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
