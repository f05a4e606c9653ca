// The statistic by product, its floor: a deposit's sales to customers of each article over a
// period and the period before, from the movements (file 8), their causals (file 15) and the
// articles (file 1); an article's line where it first shows among the documents (key 2), the
// total's line last.
//
//   pavimento_velmstat_prodotto ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO FROM_BEFORE TO_BEFORE   (AAAAMMGG)
#include "Statistica.h"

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

}  // namespace

int main(int argc, char** argv)
{
    const Statistica st = ApriStatistica(argc, argv, "usage: pavimento_velmstat_prodotto ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO FROM_BEFORE TO_BEFORE");
    const char* deposito = st.deposito;
    const int64_t* da = st.da;
    const int64_t* a = st.a;
    sqlite3* db = st.db;
    const auto& causali = st.causali;
    const auto& articoli = st.articoli;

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
