// The statistic by product, its floor: a deposit's sales to customers of each article over a
// period and the period before, from the movements (file 8), their causals (file 15) and the
// articles (file 1); an article's line where it first shows among the documents (key 2), the
// total's line last.
//
//   pavimento_velmstat_prodotto ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO FROM_BEFORE TO_BEFORE   (AAAAMMGG)
#include "Pavimento.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace pavimento;

namespace {

// Movement (RecMovmag): CodDep 1/3, CodArt 10/13, the originating document 51/34 (key 2), DataReg
// 23/8, StornoMov 78/1, CodCausale 79/3, IndClFo 129/1, QtaMov Double 216, ValoreMov Double 240.
// Causal (RecCaum, "CM "): CodTabella 1/3, CodCaum 4/3, Controp 42/1, SegnoCausale 93/1.
// Article (RecAngart): CodArt 1/13, GruppoMerc 92/2.

struct Prodotto {
    char codice[13];
    char documento[34];  // the first document it shows in, and its movement's place in key 1
    int64_t posto = 0;
    double importo[2] = {0, 0};  // this period, the one before
    float quantita[2] = {0, 0};
};

// A whole figure right-aligned in larghezza, then "|".
char* Cella(char* p, int larghezza, int64_t v)
{
    Intero(p, larghezza, v);
    p[larghezza] = '|';
    return p + larghezza + 1;
}

int64_t Intera(double v)
{
    const auto i = int64_t(v);
    if (double(i) != v)
        Fallito("a figure with decimals");
    return i;
}

// A value with two decimals and a comma, right-aligned in larghezza ("*" over all of it when
// wider); a zero "0".
void DueDecimali(char* p, int larghezza, double v)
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
char* Percento(char* p, std::optional<double> v)
{
    if (v)
        DueDecimali(p, 7, *v);
    else
        std::memset(p, ' ', 7);
    std::memcpy(p + 7, "%|", 2);
    return p + 9;
}

std::optional<double> Indice(double v, double base)
{
    if (base == 0)
        return std::nullopt;
    return v * 100 / base;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 8)
        Fallito("usage: pavimento_velmstat_prodotto ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO FROM_BEFORE TO_BEFORE");
    const char* deposito = argv[3];
    if (std::strlen(deposito) != 3)
        Fallito("a deposit of three characters");
    int64_t da[2], a[2];
    for (int k = 0; k < 2; ++k) {
        da[k] = Cifre(argv[4 + 2 * k], int(std::strlen(argv[4 + 2 * k])));
        a[k] = Cifre(argv[5 + 2 * k], int(std::strlen(argv[5 + 2 * k])));
    }
    sqlite3* db = Apri(argv[1]);

    // The causals of sales to customers: their sign (1 a return, subtracted; 2 a sale).
    std::unordered_map<std::string, int> causali;
    Righe(db, "SELECT img FROM f15", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        if (im.n < 94 || std::memcmp(im.b + 1, "CM ", 3) != 0 || im.at(42) != '1')
            return;
        const char segno = im.at(93);
        if (segno == '1' || segno == '2')
            causali.emplace(std::string(reinterpret_cast<const char*>(im.b) + 4, 3), segno - '0');
    });
    // The articles a sale counts for: found, and not of the group "TV".
    std::unordered_set<std::string> articoli;
    Righe(db, "SELECT img FROM f1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        if (im.at(92) == 'T' && im.at(93) == 'V')
            return;
        char codice[13];
        im.copia(codice, 1, 13);
        articoli.emplace(codice, 13);
    });

    // The movements in the store's order (key 1), each article's sums and its first document.
    std::vector<Prodotto> prodotti;
    std::unordered_map<std::string, int> righe;
    std::string codice(13, ' ');
    int64_t posto = 0;
    Righe(db, "SELECT img FROM f8 ORDER BY k1", [&](sqlite3_stmt* s) {
        ++posto;
        const Immagine im = ImmagineDi(s, 0);
        if (im.n < 248 || std::memcmp(im.b + 1, deposito, 3) != 0)
            return;
        const char* b = reinterpret_cast<const char*>(im.b);
        const auto causale = causali.find(std::string(b + 79, 3));
        if (causale == causali.end())
            return;
        if (im.at(129) != '1' && im.at(129) != 'C')
            return;
        codice.assign(b + 10, 13);
        if (codice == "-C           " || codice == "-D           " || !articoli.count(codice))
            return;
        if (codice == "-M           " || codice == "-F           ")
            Fallito("a movement out of the store");
        const int64_t data = Cifre(b + 23, 8);
        const int periodo = data >= da[0] && data <= a[0] ? 0 : data >= da[1] && data <= a[1] ? 1 : -1;
        if (periodo < 0)
            return;
        double q = im.double_(216), v = im.double_(240);
        if (im.at(78) == '1')
            q = -q, v = -v;
        if (causale->second == 1)
            q = -q, v = -v;
        auto [r, nuovo] = righe.try_emplace(codice, int(prodotti.size()));
        if (nuovo) {
            Prodotto& p = prodotti.emplace_back();
            std::memcpy(p.codice, b + 10, 13);
            std::memcpy(p.documento, b + 51, 34);
            p.posto = posto;
        }
        Prodotto& p = prodotti[size_t(r->second)];
        if (const int c = std::memcmp(b + 51, p.documento, 34); c < 0) {
            std::memcpy(p.documento, b + 51, 34);
            p.posto = posto;
        }
        p.importo[periodo] += v;
        p.quantita[periodo] = float(p.quantita[periodo] + q);
    });
    std::sort(prodotti.begin(), prodotti.end(), [](const Prodotto& x, const Prodotto& y) {
        const int c = std::memcmp(x.documento, y.documento, 34);
        return c != 0 ? c < 0 : x.posto < y.posto;
    });
    Prodotto totale;
    std::memcpy(totale.codice, "TOTALE       ", 13);
    for (const Prodotto& p : prodotti)
        for (int k = 0; k < 2; ++k) {
            totale.importo[k] += p.importo[k];
            totale.quantita[k] = float(totale.quantita[k] + p.quantita[k]);
        }
    prodotti.push_back(totale);

    Uscita out(argv[2]);
    for (const Prodotto& r : prodotti) {
        if (float(r.quantita[0] + r.quantita[1]) == 0)
            continue;
        char* const inizio = out.spazio(256);
        char* p = inizio;
        *p++ = '|';
        std::memcpy(p, r.codice, 13);
        p += 13;
        *p++ = '|';
        p = Cella(p, 8, Intera(r.quantita[0]));
        p = Cella(p, 8, Intera(r.quantita[1]));
        p = Percento(p, Indice(r.quantita[0], r.quantita[1]));
        p = Cella(p, 15, Intera(r.importo[0]));
        p = Cella(p, 15, Intera(r.importo[1]));
        p = Percento(p, Indice(r.importo[0], r.importo[1]));
        const double medioAC = r.quantita[0] != 0 ? r.importo[0] / r.quantita[0] : 0;
        const double medioAP = r.quantita[1] != 0 ? r.importo[1] / r.quantita[1] : 0;
        for (int k = 0; k < 2; ++k) {
            if (r.quantita[k] != 0)
                DueDecimali(p, 8, k == 0 ? medioAC : medioAP);
            else
                std::memset(p, ' ', 8);
            p[8] = '|';
            p += 9;
        }
        std::optional<double> incremento;
        if (medioAP != 0)
            incremento = medioAC * 100 / medioAP - 100;
        else if (medioAC != 0)
            incremento = 100;
        p = Percento(p, incremento);
        // The line completed to the page's width and closed.
        std::memset(p, ' ', size_t(131 - (p - inizio)));
        p = inizio + 131;
        *p++ = '|';
        *p++ = '\r';
        *p++ = '\n';
        out.messi(int(p - inizio));
    }
    out.chiudi();
    sqlite3_close(db);
    return 0;
}
