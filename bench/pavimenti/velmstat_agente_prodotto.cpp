// The statistic by agent and article, its floor: a deposit's sales to customers, their commitments
// and the date of the last movement of each agent and article over a period and the period before,
// from the movements (file 8), their causals (file 15), the articles (file 1) and the agents' names
// (file 0); the articles of an agent in the order of their codes, the agents in the order of theirs
// (no agent first), each agent's total after its articles, the general total last. The assignments
// stay at zero: the benchmark's company programs no year in the agents' database.
//
//   pavimento_velmstat_agente_prodotto ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO FROM_BEFORE TO_BEFORE
#include "Statistica.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

using namespace pavimento;

namespace {

// Movement: CodArt 10/13, AgenteMov 136/6. Name (RecAnagra): CodClienteAna 1/6, RagioneSociale 7/40.

struct Riga {
    char chiave[19];  // agent, article
    float venduta[2] = {0, 0};  // this period, the one before
    float impegnata[2] = {0, 0};
    int64_t ultima[2] = {0, 0};  // the last movement's date
};

// A quantity cell of 9 places and "|".
char* Q(char* p, float v)
{
    return Cella(p, 9, Intera(v));
}

// A date AAAAMMGG as GG/MM/AAAA and "|", blank for none.
char* Data(char* p, int64_t d)
{
    if (d == 0) {
        std::memcpy(p, "          |", 11);
        return p + 11;
    }
    Zeri(p, 2, uint64_t(d % 100));
    p[2] = '/';
    Zeri(p + 3, 2, uint64_t(d / 100 % 100));
    p[5] = '/';
    Zeri(p + 6, 4, uint64_t(d / 10000));
    p[10] = '|';
    return p + 11;
}

// The value cells of a line: assigned, varied, committed, sold, left and the last date this period,
// then the same before (no variations).
void Valori(Uscita& out, char* inizio, char* p, const Riga& r)
{
    p = Q(p, 0);
    p = Q(p, 0);
    p = Q(p, r.impegnata[0]);
    p = Q(p, r.venduta[0]);
    p = Q(p, float(0.0 - r.impegnata[0] - r.venduta[0]));
    p = Data(p, r.ultima[0]);
    *p++ = '|';
    p = Q(p, 0);
    p = Q(p, r.impegnata[1]);
    p = Q(p, r.venduta[1]);
    p = Q(p, float(0.0 - r.impegnata[1] - r.venduta[1]));
    p = Data(p, r.ultima[1]);
    Chiudi(out, inizio, p);
}

void Totale(Uscita& out, const char* titolo, const Riga& r)
{
    char* const inizio = out.spazio(256);
    char* p = inizio;
    *p++ = '|';
    p = Rifilato(p, 13, titolo, int(std::strlen(titolo)));
    *p++ = '|';
    Valori(out, inizio, p, r);
}

void Somma(Riga& t, const Riga& r)
{
    for (int k = 0; k < 2; ++k) {
        t.venduta[k] += r.venduta[k];
        t.impegnata[k] += r.impegnata[k];
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const Statistica st = ApriStatistica(argc, argv, "usage: pavimento_velmstat_agente_prodotto ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO FROM_BEFORE TO_BEFORE");
    sqlite3* db = st.db;

    // The rows print by their keys, whatever order their movements came in: the store's own.
    std::vector<Riga> righe;
    std::unordered_map<std::string, int> indice;
    std::string chiave(19, ' ');
    Righe(db, "SELECT img FROM f8", [&](sqlite3_stmt* s) {
        Movimento m;
        if (!Preso(st, ImmagineDi(s, 0), m, true))
            return;
        const char* b = m.b;
        if (Nullo(b + 136, 6))
            chiave.replace(0, 6, "000000");
        else
            chiave.replace(0, 6, b + 136, 6);
        chiave.replace(6, 13, b + 10, 13);
        auto [i, nuova] = indice.try_emplace(chiave, int(righe.size()));
        if (nuova)
            std::memcpy(righe.emplace_back().chiave, chiave.data(), 19);
        Riga& r = righe[size_t(i->second)];
        const int k = m.periodo;
        if (r.ultima[k] < m.data)
            r.ultima[k] = m.data;
        if (m.tipo != 0)
            r.venduta[k] = float(r.venduta[k] + m.q);
        else if (m.impegno != 0)
            r.impegnata[k] = float(r.impegnata[k] + (m.impegno == 2 ? -m.q : m.q));
    });
    std::sort(righe.begin(), righe.end(),
              [](const Riga& x, const Riga& y) { return std::memcmp(x.chiave, y.chiave, 19) < 0; });

    std::unordered_map<std::string, std::string> nomi;
    Righe(db, "SELECT img FROM f0", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        nomi.emplace(Campo(im, 1, 6), Campo(im, 7, 40));
    });

    Uscita out(argv[2]);
    Riga agente, generale;
    for (size_t i = 0; i < righe.size(); ++i) {
        const Riga& r = righe[i];
        if (i == 0 || std::memcmp(r.chiave, righe[i - 1].chiave, 6) != 0) {
            if (i > 0) {
                Totale(out, "TOTALE Agente", agente);
                agente = Riga();
            }
            char* const inizio = out.spazio(256);
            char* p = inizio;
            *p++ = '|';
            if (std::memcmp(r.chiave, "000000", 6) == 0) {
                p = Rifilato(p, 40, "Vendite senza Agente", 20);
            } else {
                const auto nome = nomi.find(std::string(r.chiave, 6));
                p = nome == nomi.end() ? Rifilato(p, 40, "", 0) : Rifilato(p, 40, nome->second.data(), 40);
            }
            Chiudi(out, inizio, p);
        }
        char* const inizio = out.spazio(256);
        char* p = inizio;
        *p++ = '|';
        std::memcpy(p, r.chiave + 6, 13);
        p += 13;
        *p++ = '|';
        Valori(out, inizio, p, r);
        Somma(agente, r);
        Somma(generale, r);
    }
    Totale(out, "TOTALE Agente", agente);
    Totale(out, "TOTALE GENER.", generale);
    out.chiudi();
    sqlite3_close(db);
    return 0;
}
