// The statistic by agent, its floor: a deposit's sales to customers by the agent of each movement over
// a period and the period before, from the movements (file 8), their causals (file 15), the articles
// (file 1) and the agents' names (file 0); an agent's line numbered where it first shows among the
// documents (key 2), the sales of no agent first, the total last.
//
//   pavimento_velmstat_agente ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO FROM_BEFORE TO_BEFORE   (AAAAMMGG)
#include "Statistica.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

using namespace pavimento;

namespace {

// Movement: the originating document 51/34 (key 2), AgenteMov 136/6.
// Name (RecAnagra): CodClienteAna 1/6, RagioneSociale 7/40.

struct Agente {
    char codice[6];
    char documento[34];  // the first document it shows in, and its movement's place in key 1
    int64_t posto = 0;
    double importo[2] = {0, 0};  // this period, the one before
    float quantita[2] = {0, 0};
};

// The code an agent's key names in the common master: its number in six digits.
std::string SeiCifre(const char* t, int n)
{
    while (n > 0 && t[0] == ' ')
        ++t, --n;
    n = Lunghezza(t, n);
    int i = 0;
    double x = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9')
        x = x * 10 + (t[i++] - '0');
    if (i == 0)
        Fallito("an agent's code that is no number");
    if (i < n && t[i] == '.') {
        double peso = 0.1;
        for (++i; i < n && t[i] >= '0' && t[i] <= '9'; ++i, peso /= 10)
            x += (t[i] - '0') * peso;
    }
    if (i != n)
        Fallito("an agent's code that is no number");
    std::string c(6, '0');
    Zeri(c.data(), 6, uint64_t(int64_t(x + 0.5)));
    return c;
}

}  // namespace

int main(int argc, char** argv)
{
    const Statistica st = ApriStatistica(argc, argv, "usage: pavimento_velmstat_agente ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO FROM_BEFORE TO_BEFORE");
    sqlite3* db = st.db;

    // The movements in the store's order (key 1), each agent's sums and its first document.
    std::vector<Agente> agenti;
    std::unordered_map<std::string, int> righe;
    Agente senza;
    std::string codice(6, ' ');
    int64_t posto = 0;
    Righe(db, "SELECT img FROM f8 ORDER BY k1", [&](sqlite3_stmt* s) {
        ++posto;
        Movimento m;
        if (!Preso(st, ImmagineDi(s, 0), m))
            return;
        const char* b = m.b;
        Agente* a = &senza;
        if (!Nullo(b + 136, 6)) {
            codice.assign(b + 136, 6);
            auto [r, nuovo] = righe.try_emplace(codice, int(agenti.size()));
            if (nuovo) {
                Agente& x = agenti.emplace_back();
                std::memcpy(x.codice, b + 136, 6);
                std::memcpy(x.documento, b + 51, 34);
                x.posto = posto;
            }
            a = &agenti[size_t(r->second)];
            if (std::memcmp(b + 51, a->documento, 34) < 0) {
                std::memcpy(a->documento, b + 51, 34);
                a->posto = posto;
            }
        }
        a->importo[m.periodo] += m.v;
        a->quantita[m.periodo] = float(a->quantita[m.periodo] + m.q);
    });
    std::sort(agenti.begin(), agenti.end(), [](const Agente& x, const Agente& y) {
        const int c = std::memcmp(x.documento, y.documento, 34);
        return c != 0 ? c < 0 : x.posto < y.posto;
    });
    agenti.insert(agenti.begin(), senza);
    Agente totale;
    for (const Agente& a : agenti)
        for (int k = 0; k < 2; ++k) {
            totale.importo[k] += a.importo[k];
            totale.quantita[k] = float(totale.quantita[k] + a.quantita[k]);
        }
    agenti.push_back(totale);

    // The agents' names.
    std::unordered_map<std::string, std::string> nomi;
    Righe(db, "SELECT img FROM f0", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        nomi.emplace(Campo(im, 1, 6), Campo(im, 7, 40));
    });

    Uscita out(argv[2]);
    for (size_t i = 0; i < agenti.size(); ++i) {
        const Agente& r = agenti[i];
        char* const inizio = out.spazio(256);
        char* p = inizio;
        *p++ = '|';
        Zeri(p, 4, i);
        p += 4;
        *p++ = '|';
        if (i + 1 == agenti.size()) {
            const char t[] = "Riepilogo Vendite               TOTALE";
            p = Rifilato(p, 40, t, int(sizeof t - 1));
        } else if (i == 0) {
            const char t[] = "Vendite senza Agente";
            p = Rifilato(p, 40, t, int(sizeof t - 1));
        } else {
            const auto nome = nomi.find(SeiCifre(r.codice, 6));
            if (nome == nomi.end())
                p = Rifilato(p, 40, "", 0);
            else
                p = Rifilato(p, 40, nome->second.data(), 40);
        }
        *p++ = '|';
        p = Cella(p, 8, Intera(r.quantita[0]));
        p = Cella(p, 8, Intera(r.quantita[1]));
        p = Percento(p, Indice(r.quantita[0], r.quantita[1]));
        p = Cella(p, 15, Intera(r.importo[0]));
        p = Cella(p, 15, Intera(r.importo[1]));
        p = Percento(p, Indice(r.importo[0], r.importo[1]));
        Chiudi(out, inizio, p);
    }
    out.chiudi();
    sqlite3_close(db);
    return 0;
}
