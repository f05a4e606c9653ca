// The empties' movement statement, its floor: each customer's movements of empties on one deposit over
// a period, by customer, empty, dates and document, from the movements (file 8), the articles (file 1),
// the causals (file 15) and the customers' names (file 0); a customer's line, its movements' lines and
// each empty's total.
//
//   pavimento_velmpemp_estratto ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO   (dates AAAAMMGG)
#include "Pavimento.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

using namespace pavimento;

namespace {

// Record fields (offset, width) of the images read.
// Movement (RecMovmag): CodDep 1/3, ProgrMov 4/6, CodArt 10/13, DataReg 23/8, DataDocMov 31/8,
// TipoDocMov 39/1, NumDoc 40/6, RigaMov 46/5, StornoMov 78/1, CodCausale 79/3, IndClFo 129/1,
// CodClFo Long 132, DescrMov2 177/30, QtaMov Double 216, ValoreMov Double 240.
// Article (RecAngart): CodArt 1/13, GruppoMerc 92/2, SottogruppoMerc 94/3.
// Causal (RecCaum, "CM "): CodCaum 4/3, DescrCausale 14/20, SegnoCausale 93/1.
// Name (RecAnagra): CodClienteAna 1/6, RagioneSociale 7/40, IndirizzoAna 47/35, LocalitaAna 82/25,
// ProvinciaAna 107/2, CapAna 109/5.

constexpr int kChiave = 56;  // customer, empty, dates, document and key: no two movements share it

struct Causale {
    int tipo;
    char colonna[25], storno[25];  // code and description, as a reversal
};

struct Movimento {
    char chiave[kChiave];
    const Causale* causale;
    char stornato;
    char descrizione[30];
    int32_t cliente;
    double q, v;
};

// A whole quantity right-aligned in larghezza; a quantity with decimals is not this company's.
char* Quantita(char* p, int larghezza, double q)
{
    const float f = float(q);
    if (f != std::trunc(f) || std::fabs(f) >= 1e7f)
        Fallito("a quantity with decimals or too large");
    Intero(p, larghezza, int64_t(f));
    return p + larghezza;
}

// An amount with two decimals and a comma, no grouping, right-aligned in 11; a zero "0".
char* Valore(char* p, double v)
{
    if (v == 0) {
        std::memcpy(p, "          0", 11);
        return p + 11;
    }
    Decimale(p, 11, std::llround(v * 100) * 10, 2, false);
    return p + 11;
}

// Each sum rounded to the nearest whole number, halves to even.
int64_t Somma(int64_t totale, double q)
{
    return int64_t(std::nearbyint(double(totale) + q));
}

// Upper-cased text of a field without its trailing blanks equals t.
bool Uguale(const Immagine& im, int o, int n, const char* t)
{
    char c[16];
    im.copia(c, o, n);
    for (int i = 0; i < n; ++i)
        if (c[i] >= 'a' && c[i] <= 'z')
            c[i] = char(c[i] - 32);
    return Lunghezza(c, n) == int(std::strlen(t)) && std::memcmp(c, t, std::strlen(t)) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        Fallito("usage: pavimento_velmpemp_estratto ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO");
    const char* deposito = argv[3];
    if (std::strlen(deposito) != 3)
        Fallito("a deposit of three characters");
    const int64_t da = Cifre(argv[4], int(std::strlen(argv[4]))), a = Cifre(argv[5], int(std::strlen(argv[5])));
    sqlite3* db = Apri(argv[1]);

    std::unordered_map<std::string, Causale> causali;
    Righe(db, "SELECT img FROM f15", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        if (im.n < 94 || std::memcmp(im.b + 1, "CM ", 3) != 0)
            return;
        Causale c;
        const char segno = im.at(93);
        c.tipo = segno >= '0' && segno <= '9' ? segno - '0' : 0;
        char codice[3], descrizione[27] = {'S', 't', 'o', 'r', 'n', 'o', ' '};
        im.copia(codice, 4, 3);
        im.copia(descrizione + 7, 14, 20);
        Rifilato(c.colonna, 4, codice, 3);
        Rifilato(c.colonna + 4, 21, descrizione + 7, 20);
        Rifilato(c.storno, 4, codice, 3);
        Rifilato(c.storno + 4, 21, descrizione, 7 + Lunghezza(descrizione + 7, 20));
        causali.emplace(std::string(codice, 3), c);
    });
    // The articles that are empties: found, of group "TV" or subgroup "VUO".
    std::unordered_map<std::string, bool> vuoti;
    Righe(db, "SELECT img FROM f1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        vuoti.emplace(Campo(im, 1, 13), Uguale(im, 92, 2, "TV") || Uguale(im, 94, 3, "VUO"));
    });

    // The movements listed, by their line's key; the one read first settles a tie, so two that tie
    // are read again in the documents' order (key 2), as the statement then reads them.
    std::vector<Movimento> movimenti;
    struct Ordine {
        uint64_t parole[kChiave / 8];
        uint32_t indice;
    };
    std::vector<Ordine> ordine;
    const auto leggi = [&](const char* sql) {
        movimenti.clear();
        Righe(db, sql, [&](sqlite3_stmt* s) {
            const Immagine im = ImmagineDi(s, 0);
            if (im.n < 248 || std::memcmp(im.b + 1, deposito, 3) != 0)
                return;
            const char* b = reinterpret_cast<const char*>(im.b);
            const auto causale = causali.find(std::string(b + 79, 3));
            if (causale == causali.end())
                Fallito("a movement of a missing causal");
            if (causale->second.tipo == 0 || (b[129] != 'C' && b[129] != '1'))
                return;
            const std::string codice(b + 10, 13);
            const auto vuoto = vuoti.find(codice);
            if (vuoto == vuoti.end() || !vuoto->second || codice == "-C           " || codice == "-M           " ||
                codice == "-F           " || codice == "-D           ")
                return;
            const int64_t registrazione = Cifre(b + 23, 8);
            const int32_t cliente = im.long_(132);
            if (registrazione < da || registrazione > a || cliente < 1 || cliente > 999999)
                return;
            Movimento& m = movimenti.emplace_back();
            char* k = m.chiave;
            Zeri(k, 6, uint64_t(cliente));
            std::memcpy(k + 6, b + 10, 21);  // empty, registration date
            std::memcpy(k + 27, Cifre(b + 31, 8) == 0 ? b + 23 : b + 31, 8);
            std::memcpy(k + 35, b + 39, 7);  // the document's kind and number
            std::memcpy(k + 42, b + 4, 6);
            std::memcpy(k + 48, b + 46, 5);
            std::memcpy(k + 53, b + 1, 3);
            m.causale = &causale->second;
            m.stornato = b[78];
            std::memcpy(m.descrizione, b + 177, 30);
            m.cliente = cliente;
            m.q = im.double_(216);
            m.v = im.double_(240);
        });
        // Sorted as words of the key's bytes, most significant first, and the place it came in.
        ordine.resize(movimenti.size());
        for (size_t i = 0; i < movimenti.size(); ++i) {
            Ordine& o = ordine[i];
            for (int w = 0; w < 7; ++w) {
                uint64_t x;
                std::memcpy(&x, movimenti[i].chiave + 8 * w, 8);
                o.parole[w] = __builtin_bswap64(x);
            }
            o.indice = uint32_t(i);
        }
        std::sort(ordine.begin(), ordine.end(), [](const Ordine& x, const Ordine& y) {
            for (int w = 0; w < 7; ++w)
                if (x.parole[w] != y.parole[w])
                    return x.parole[w] < y.parole[w];
            return x.indice < y.indice;
        });
        for (size_t i = 1; i < ordine.size(); ++i)
            if (std::memcmp(ordine[i - 1].parole, ordine[i].parole, sizeof ordine[i].parole) == 0)
                return false;
        return true;
    };
    if (!leggi("SELECT img FROM f8"))
        leggi("SELECT img FROM f8 ORDER BY k2");

    // The customers' names, address, postcode, town and province.
    std::unordered_map<std::string, std::string> nomi;
    Righe(db, "SELECT img FROM f0", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        std::string t(111, ' ');
        im.copia(t.data(), 7, 40);
        im.copia(t.data() + 41, 47, 35);
        im.copia(t.data() + 77, 109, 5);
        im.copia(t.data() + 83, 82, 25);
        im.copia(t.data() + 109, 107, 2);
        nomi.emplace(Campo(im, 1, 6), std::move(t));
    });

    Uscita out(argv[2]);
    int64_t consegnati = 0, resi = 0;
    double valore = 0;
    int32_t cliente = 0;
    const char* vuoto = nullptr;  // the empty in progress, in its movements' key
    const auto totale = [&] {
        char* const inizio = out.spazio(256);
        char* p = inizio;
        *p++ = '|';
        std::memset(p, ' ', 65);
        p += 65;
        std::memcpy(p, "|Totale   ", 10);
        p = Rifilato(p + 10, 13, vuoto, 13);
        *p++ = '|';
        p = Quantita(p, 9, double(consegnati));
        *p++ = '|';
        p = Quantita(p, 9, double(resi));
        *p++ = '|';
        p = Quantita(p, 9, double(consegnati) - double(resi));
        *p++ = '|';
        p = Valore(p, valore);
        *p++ = '|';
        Chiudi(out, inizio, p);
        consegnati = resi = 0;
        valore = 0;
    };
    for (const Ordine& o : ordine) {
        const Movimento& m = movimenti[o.indice];
        const char* const k = m.chiave;
        if (m.cliente != cliente) {
            if (vuoto)
                totale();
            cliente = m.cliente;
            vuoto = nullptr;
            char* const inizio = out.spazio(256);
            char* p = inizio;
            std::memcpy(p, "|Cliente  ", 10);
            std::memcpy(p + 10, k, 6);
            std::memcpy(p + 16, " - ", 3);
            p += 19;
            if (const auto n = nomi.find(std::string(k, 6)); n != nomi.end()) {
                std::memcpy(p, n->second.data(), 111);
                p += 111;
            } else {
                std::memcpy(p, "Cliente non presente in anagrafica", 34);
                p += 34;
            }
            Chiudi(out, inizio, p);
        } else if (vuoto && std::memcmp(vuoto, k + 6, 13) != 0) {
            totale();
        }
        char* const inizio = out.spazio(256);
        char* p = inizio;
        *p++ = '|';
        if (vuoto && std::memcmp(vuoto, k + 6, 13) == 0)
            std::memset(p, ' ', 13);
        else
            Rifilato(p, 13, k + 6, 13);
        p += 13;
        *p++ = '|';
        const char* data = k + 27;
        const char gma[8] = {data[6], data[7], '/', data[4], data[5], '/', data[2], data[3]};
        std::memcpy(p, gma, 8);
        p += 8;
        *p++ = '|';
        // The document's number right-aligned, then its kind.
        const char* numero = k + 36;
        int inizioNumero = 0;
        while (inizioNumero < 6 && numero[inizioNumero] == ' ')
            ++inizioNumero;
        const int n = Lunghezza(numero + inizioNumero, 6 - inizioNumero);
        for (int i = 0; i < n; ++i)
            if (numero[inizioNumero + i] < '0' || numero[inizioNumero + i] > '9')
                Fallito("a document's number that is no number");
        std::memset(p, ' ', size_t(6 - n));
        std::memcpy(p + 6 - n, numero + inizioNumero, size_t(n));
        p += 6;
        *p++ = '/';
        *p++ = k[35] == '\0' ? ' ' : k[35];
        *p++ = '|';
        const bool storno = m.stornato == '1';
        std::memcpy(p, storno ? m.causale->storno : m.causale->colonna, 25);
        p += 25;
        *p++ = '|';
        std::memcpy(p, m.descrizione, 30);
        for (int c : {7, 14, 21})
            if (p[c] == ' ')
                p[c] = '|';
        p += 30;
        *p++ = '|';
        // A reversal undoes what its movement did: a return stored as a negative delivery counts by
        // its size, and its reversal takes that size off the returns again.
        const int tipo = m.causale->tipo;
        double q = tipo == 2 && m.q < 0 ? std::fabs(m.q) : m.q;
        double v = m.v;
        if (storno)
            q = -q, v = -v;
        const bool consegna = tipo == 2 && m.q > 0;
        if (consegna) {
            consegnati = Somma(consegnati, q);
            p = Quantita(p, 9, q);
            *p++ = '|';
            std::memset(p, ' ', 9);
            p += 9;
        } else {
            resi = Somma(resi, q);
            std::memset(p, ' ', 9);
            p += 9;
            *p++ = '|';
            p = Quantita(p, 9, q);
        }
        valore += v;
        *p++ = '|';
        std::memset(p, ' ', 9);
        p += 9;
        *p++ = '|';
        p = Valore(p, v);
        *p++ = '|';
        Chiudi(out, inizio, p);
        vuoto = k + 6;
    }
    if (vuoto)
        totale();
    out.chiudi();
    sqlite3_close(db);
    return 0;
}
