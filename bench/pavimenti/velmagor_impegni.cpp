// The agents' commitments, their floor: a line for each row of an open order of a deposit and period
// (file 23, the headers "T" then their rows "R"), sorted by agent, article, customer, date and row,
// with the article's description (file 1) and the customer's name (file 0), each read once by key.
//
//   pavimento_velmagor_impegni ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO FROM_AGENT TO_AGENT  (dates AAAAMMGG)
#include "Pavimento.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

using namespace pavimento;

namespace {

// Order header (RecOrdineT): TipoRecOrd 1/1, TipoOrd 2/1, DepOrd 3/3, SerieOrd 6/1, NumOrd 7/6,
// CodCliOrd 22/6, DepOrdRif 107/3, DataOrd Long 120, CodAgenteOrd 149/6, StatoOrd 292/1.
// Order row (RecOrdineR): the header's key then RigaOrd 13/3, CodCliOrd 22/6, CodArt 49/13,
// QtaOrdinata Double 176, QtaEvasa Double 284 (six).
// Article (RecAngart): CodArt 1/13, DescrArt 14/30. Party (RecAnagra): CodClienteAna 1/6,
// RagioneSociale 7/40.

struct Testata {
    char prefisso[12];  // the rows' key: "R", type, deposit, series, number
    char agente[6];
    char cliente[6];
    char data[8];
};

// A row taken: its sort line (agent, article, customer, date, deposit, series, number, row), then
// what its line shows.
struct Impegno {
    char chiave[48];
    char cliente[6];
    char numero[6];
    char serie;
    double ordinata;
    double evasa;
};

// A text column: trimmed, cut or padded, then its bar.
char* Colonna(char* p, const char* t, int n, int larghezza)
{
    n = Rifilato(t, n);
    Testo(p, larghezza, t, n);
    p[larghezza] = '|';
    return p + larghezza + 1;
}

// A quantity: its general text with a decimal comma (two decimals at least when it has any),
// right-aligned, its last digits kept when wider.
char* Quantita(char* p, double v, int larghezza)
{
    char t[48];
    int n = Generale(v, t);
    for (int i = 0; i < n; ++i)
        if (t[i] == '.') {
            t[i] = ',';
            if (n - i - 1 < 2)
                t[n++] = '0';
            break;
        }
    if (n >= larghezza)
        std::memcpy(p, t + n - larghezza, size_t(larghezza));
    else {
        std::memset(p, ' ', size_t(larghezza - n));
        std::memcpy(p + larghezza - n, t, size_t(n));
    }
    return p + larghezza;
}

// Names read by key 1 (a text field, trimmed), each once, by the code the lines hold (at most 16
// bytes); what a name is when its record is missing.
class Nomi {
public:
    Nomi(sqlite3* db, const char* sql, int offset, int larghezza, const char* mancante)
        : offset_(offset), larghezza_(larghezza), mancante_(mancante)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK)
            Fallito(sql, db);
    }
    ~Nomi() { sqlite3_finalize(s_); }
    // The name of a code, read with its key when first asked for.
    template <class Chiave>
    const std::string& di(const char* codice, int n, Chiave&& chiave)
    {
        Codice c{};
        std::memcpy(c.b, codice, size_t(n));
        if (ultimo_ && std::memcmp(&ultimo_->first, &c, sizeof c) == 0)
            return ultimo_->second;
        auto it = nomi_.find(c);
        if (it == nomi_.end()) {
            char k[16];
            const int lunga = chiave(k);
            sqlite3_reset(s_);
            sqlite3_bind_blob(s_, 1, k, lunga, SQLITE_STATIC);
            std::string nome = mancante_;
            if (sqlite3_step(s_) == SQLITE_ROW) {
                char t[64];
                const char* d = Byte(ImmagineDi(s_, 0), offset_, larghezza_, t);
                nome.assign(d, size_t(Rifilato(d, larghezza_)));
            }
            it = nomi_.emplace(c, std::move(nome)).first;
        }
        ultimo_ = &*it;
        return it->second;
    }

private:
    struct Codice {
        char b[16];
        bool operator==(const Codice& o) const { return std::memcmp(b, o.b, sizeof b) == 0; }
    };
    struct Hash {
        size_t operator()(const Codice& c) const
        {
            uint64_t x, y;
            std::memcpy(&x, c.b, 8);
            std::memcpy(&y, c.b + 8, 8);
            return size_t((x ^ (y * 0x9e3779b97f4a7c15u)) * 0xff51afd7ed558ccdu >> 17);
        }
    };
    sqlite3_stmt* s_ = nullptr;
    int offset_;
    int larghezza_;
    const char* mancante_;
    std::unordered_map<Codice, std::string, Hash> nomi_;
    const std::pair<const Codice, std::string>* ultimo_ = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 8)
        Fallito("usage: pavimento_velmagor_impegni ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO FROM_AGENT TO_AGENT");
    const char* deposito = argv[3];
    const int64_t da = Cifre(argv[4], int(std::strlen(argv[4]))), a = Cifre(argv[5], int(std::strlen(argv[5])));
    const int64_t daAgente = Cifre(argv[6], int(std::strlen(argv[6]))), aAgente = Cifre(argv[7], int(std::strlen(argv[7])));
    sqlite3* db = Apri(argv[1]);

    // The open orders taken, in key order.
    std::vector<Testata> testate;
    Righe(db, "SELECT img FROM f23 WHERE k1 >= X'54' AND k1 < X'55' ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        if (im.n < 293)
            Fallito("an order header shorter than its record");
        const char* b = reinterpret_cast<const char*>(im.b);
        int32_t data;
        std::memcpy(&data, b + 120, 4);
        const int64_t codice = Cifre(b + 149, 6);
        if (b[1] != 'T' || b[2] != 'I' || std::memcmp(b + 107, deposito, 3) != 0 || data < da || data > a ||
            codice < daAgente || codice > aAgente || b[292] == 'E')
            return;
        Testata& t = testate.emplace_back();
        std::memcpy(t.prefisso, b + 1, 12);
        t.prefisso[0] = 'R';
        std::memcpy(t.agente, b + 149, 6);
        std::memcpy(t.cliente, b + 22, 6);
        Zeri(t.data, 8, uint64_t(data));
    });

    // Their rows, from one scan of the rows in the same order.
    std::vector<Impegno> impegni;
    impegni.reserve(1 << 18);
    size_t prossima = 0;
    sqlite3_stmt* righe = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT img FROM f23 WHERE k1 >= X'52' AND k1 < X'53' ORDER BY k1", -1, &righe,
                           nullptr) != SQLITE_OK)
        Fallito("order rows", db);
    while (prossima < testate.size() && sqlite3_step(righe) == SQLITE_ROW) {
        const Immagine im = ImmagineDi(righe, 0);
        if (im.n < 332)
            Fallito("an order row shorter than its record");
        const char* b = reinterpret_cast<const char*>(im.b);
        int c = 1;
        while (prossima < testate.size() && (c = std::memcmp(testate[prossima].prefisso, b + 1, 12)) < 0)
            ++prossima;
        if (prossima == testate.size() || c != 0)
            continue;
        const Testata& t = testate[prossima];
        const char* codice = b + 49;
        char compatto[13];
        int n = 0;
        for (int i = 0; i < 13; ++i)
            if (codice[i] != ' ')
                compatto[n++] = codice[i];
        if (n == 2 && compatto[0] == '-' &&
            (compatto[1] == 'D' || compatto[1] == 'C' || compatto[1] == 'M' || compatto[1] == 'F'))
            continue;
        Impegno& r = impegni.emplace_back();
        char* k = r.chiave;
        std::memcpy(k, t.agente, 6);
        std::memcpy(k + 6, codice, 13);
        std::memcpy(k + 19, b + 22, 6);
        std::memcpy(k + 25, t.data, 8);
        std::memcpy(k + 33, b + 3, 13);  // deposit, series, number and row
        k[46] = k[47] = 0;
        unsigned char alti = 0;
        for (const char ch : r.chiave)
            alti |= static_cast<unsigned char>(ch);
        if (alti >= 0x80)
            Fallito("a sort line beyond ASCII");
        std::memcpy(r.cliente, b + 22, 6);
        std::memcpy(r.numero, b + 7, 6);
        r.serie = b[6];
        std::memcpy(&r.ordinata, b + 176, 8);
        r.evasa = 0;
        for (int i = 0; i < 6; ++i) {
            double v;
            std::memcpy(&v, b + 284 + 8 * i, 8);
            r.evasa += v;
        }
    }
    sqlite3_finalize(righe);
    std::sort(impegni.begin(), impegni.end(),
              [](const Impegno& x, const Impegno& y) { return std::memcmp(x.chiave, y.chiave, sizeof x.chiave) < 0; });

    Nomi articoli(db, "SELECT img FROM f1 WHERE k1 = ?1", 14, 30, "Articolo Inesistente");
    Nomi clienti(db, "SELECT img FROM f0 WHERE k1 = ?1", 7, 40, "Anagrafica non trovata");
    Uscita out(argv[2]);
    for (const Impegno& r : impegni) {
        char* const l = out.spazio(256);
        char* p = l;
        *p++ = '|';
        p = Colonna(p, r.chiave + 6, 13, 13);
        const std::string& descrizione = articoli.di(r.chiave + 6, 13, [&](char* k) {
            std::memcpy(k, r.chiave + 6, 13);
            return 13;
        });
        p = Colonna(p, descrizione.data(), int(descrizione.size()), 30);
        p = Colonna(p, r.cliente, 6, 6);
        // The customer is read by its code in six digits.
        const std::string& nome = clienti.di(r.cliente, 6, [&](char* k) {
            int cifre = 0;
            for (const char ch : r.cliente)
                if (ch != ' ')
                    k[cifre++] = ch;
            std::memmove(k + 6 - cifre, k, size_t(cifre));
            std::memset(k, '0', size_t(6 - cifre));
            return 6;
        });
        p = Colonna(p, nome.data(), int(nome.size()), 25);
        {
            const char* t = r.numero;
            const int n = Rifilato(t, 6);
            std::memset(p, ' ', size_t(6 - n));
            std::memcpy(p + 6 - n, t, size_t(n));
            p += 6;
        }
        *p++ = '/';
        *p++ = r.serie == ' ' ? ' ' : r.serie;
        *p++ = '|';
        const char* d = r.chiave + 25;
        p[0] = d[6], p[1] = d[7], p[2] = '/', p[3] = d[4], p[4] = d[5], p[5] = '/';
        std::memcpy(p + 6, d, 4);
        p[10] = '|';
        p += 11;
        for (const double v : {r.ordinata, r.evasa, r.ordinata - r.evasa}) {
            p = Quantita(p, v, 10);
            *p++ = '|';
        }
        *p++ = '\r';
        *p++ = '\n';
        out.messi(int(p - l));
    }
    out.chiudi();
    sqlite3_close(db);
    return 0;
}
