// The statistic by customers' category and article, its floor: a deposit's sales to customers of each
// category and article over a period and the period before, from the movements (file 8), their
// causals (file 15), the articles (file 1), the customers (file 3) and the categories (file 64); the
// articles of a category in the order of their codes, the categories in the order of theirs (no
// category first), each category's total after its articles, the general total last.
//
//   pavimento_velmstat_categorie_prodotto ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO FROM_BEFORE TO_BEFORE
#include "Statistica.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

using namespace pavimento;

namespace {

// Movement: CodArt 10/13, CodClFo Long 132.
// Customer (RecClifor): TipoClFo 1/1, CodClienteAna 2/6, CodGruppoClFo 277/6.
// Category (RecGrpClFr): CodGruppoClFo 1/6, DescrGruppoClFo 7/30.

struct Riga {
    char chiave[19];  // category, article
    double importo[2] = {0, 0};  // this period, the one before
    float quantita[2] = {0, 0};
};

// The cells of a line after its first ones: quantities, their index and share of the whole, amounts,
// their index and share.
void Valori(Uscita& out, char* inizio, char* p, const Riga& r, const Riga& tutte)
{
    p = Cella(p, 8, Intera(r.quantita[0]));
    p = Cella(p, 8, Intera(r.quantita[1]));
    p = Percento(p, Indice(r.quantita[0], r.quantita[1]));
    p = Percento(p, Indice(r.quantita[0], tutte.quantita[0]));
    p = Cella(p, 15, Intera(r.importo[0]));
    p = Cella(p, 15, Intera(r.importo[1]));
    p = Percento(p, Indice(r.importo[0], r.importo[1]));
    p = Percento(p, Indice(r.importo[0], tutte.importo[0]));
    Chiudi(out, inizio, p);
}

void Totale(Uscita& out, const char* titolo, const Riga& r, const Riga& tutte)
{
    char* const inizio = out.spazio(256);
    char* p = inizio;
    std::memcpy(p, "|      |", 8);
    p = Rifilato(p + 8, 37, titolo, int(std::strlen(titolo)));
    *p++ = '|';
    Valori(out, inizio, p, r, tutte);
}

void Somma(Riga& t, const Riga& r)
{
    for (int k = 0; k < 2; ++k) {
        t.importo[k] += r.importo[k];
        t.quantita[k] += r.quantita[k];
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const Statistica st = ApriStatistica(argc, argv, "usage: pavimento_velmstat_categorie_prodotto ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO FROM_BEFORE TO_BEFORE");
    sqlite3* db = st.db;

    // Each customer's category as its code stands, "000000" for none.
    std::unordered_map<int64_t, std::string> categorie;
    Righe(db, "SELECT img FROM f3", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        if (im.at(1) != 'C')
            return;
        char c[6], g[6];
        im.copia(c, 2, 6);
        im.copia(g, 277, 6);
        categorie[Cifre(c, 6)] = Nullo(g, 6) ? std::string("000000") : std::string(g, 6);
    });

    // The rows print by their keys, whatever order their movements came in: the store's own.
    std::vector<Riga> righe;
    std::unordered_map<std::string, int> indice;
    std::string chiave(19, ' ');
    Righe(db, "SELECT img FROM f8", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        Movimento m;
        if (!Preso(st, im, m))
            return;
        const auto cliente = categorie.find(im.long_(132));
        chiave.replace(0, 6, cliente == categorie.end() ? "000000" : cliente->second.data(), 6);
        chiave.replace(6, 13, m.b + 10, 13);
        auto [i, nuova] = indice.try_emplace(chiave, int(righe.size()));
        if (nuova)
            std::memcpy(righe.emplace_back().chiave, chiave.data(), 19);
        Riga& r = righe[size_t(i->second)];
        r.importo[m.periodo] += m.v;
        r.quantita[m.periodo] = float(r.quantita[m.periodo] + m.q);
    });
    std::sort(righe.begin(), righe.end(),
              [](const Riga& x, const Riga& y) { return std::memcmp(x.chiave, y.chiave, 19) < 0; });
    Riga generale;
    for (const Riga& r : righe)
        Somma(generale, r);

    std::unordered_map<std::string, std::string> descrizioni;
    Righe(db, "SELECT img FROM f64", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        descrizioni.emplace(Campo(im, 1, 6), Campo(im, 7, 30));
    });

    Uscita out(argv[2]);
    Riga categoria;
    for (size_t i = 0; i < righe.size(); ++i) {
        const Riga& r = righe[i];
        if (i == 0 || std::memcmp(r.chiave, righe[i - 1].chiave, 6) != 0) {
            if (i > 0) {
                Totale(out, "TOTALE CATEGORIA", categoria, generale);
                categoria = Riga();
            }
            char* const inizio = out.spazio(256);
            char* p = inizio;
            *p++ = '|';
            std::memcpy(p, r.chiave, 6);
            p += 6;
            *p++ = '|';
            if (std::memcmp(r.chiave, "000000", 6) == 0) {
                p = Rifilato(p, 40, "Vendite Clienti Senza Categoria", 31);
            } else {
                const auto d = descrizioni.find(std::string(r.chiave, 6));
                p = d == descrizioni.end() ? Rifilato(p, 30, "", 0) : Rifilato(p, 30, d->second.data(), 30);
            }
            Chiudi(out, inizio, p);
        }
        char* const inizio = out.spazio(256);
        char* p = inizio;
        std::memcpy(p, "|      |", 8);
        p += 8;
        std::memcpy(p, r.chiave + 6, 13);
        p += 13;
        std::memcpy(p, "                        |", 25);
        p += 25;
        Valori(out, inizio, p, r, generale);
        Somma(categoria, r);
    }
    Totale(out, "TOTALE Categoria", categoria, generale);
    Totale(out, "TOTALE GENERALE", generale, generale);
    out.chiudi();
    sqlite3_close(db);
    return 0;
}
