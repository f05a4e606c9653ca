// The excise register's test print, its floor: the movement lines of one deposit over a period, from
// the movements (file 8), the articles, categories and formats (file 1), the causals (file 15), the
// counterparts (files 0 and 3), the excise rates (file 29) and the register's parameters file
// (VE___PRW.TXT in the archive folder: the balance carried, the last line, the amount's rules).
//
//   pavimento_velmrexc_prova ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO     (dates AAAAMMGG)
#include "Pavimento.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

using namespace pavimento;

namespace {

// Record fields (offset, width) of the images read.
// Article (RecAngart): CodArt 1/13, DescrArt2 44/30, Capacita Single 80, GruppoMerc 92/2,
// SottogruppoMerc 94/3, CodCategoria 119/13.
// Movement (RecMovmag): CodDep 1/3, ProgrMov 4/6, CodArt 10/13, DataReg 23/8, DataDocMov 31/8,
// TipoDocMov 39/1, NumDoc 40/6, RigaMov 46/5, StornoMov 78/1, CodCausale 79/3, IndClFo 129/1,
// CodClFo Long 132, QtaMov Double 216, FlagRegistri 258/8 (this register's mark at its 6th byte).
// Causal (RecCaum, "CM "): CodCaum 4/3, SegnoCausale 93/1.
// Party (RecAnagra): CodClienteAna 1/6, RagioneSociale 7/40, CodNazione 357/3.
// Customer/supplier (RecClifor): TipoClFo 1/1, CodClienteAna 2/6, the excise indicator at 220.
// Price (RecListino): DepListino 1/3, CodArt 4/13, CodListino 17/2, PrezzoListino Double 56.

struct Articolo {
    char categoria[10];  // the category's column
    float capacita = 0;  // the format's
    std::string codCategoria;
};

struct Parte {
    char nome[37];
    char stato[3];
    std::string variante;  // the rate's price list: the country's first two letters, coded
    bool scartata = false;
};

struct Riga {
    char chiave[68];  // the print order: DataReg, DataDocMov, TipoDocMov, NumDoc, ProgrMov, CodArt,
                      // RigaMov, CodDep, counterpart, marks, arrival
    const Articolo* articolo;
    const Parte* parte;
    int tipo;  // 1 load, 2 unload
    double quantita;
    double aliquota;
};

// A value as the register writes its numbers (no thousands' points, a point before the decimals,
// none before a fraction's point, up to three decimals): into t, its length returned.
int NumeroTesto(char* t, double v)
{
    int64_t m = std::llround(v * 1000);
    int n = 0;
    if (m < 0) {
        t[n++] = '-';
        m = -m;
    }
    const int64_t intero = m / 1000;
    int frazione = int(m % 1000);
    if (intero > 0) {
        char c[24];
        int k = 0;
        for (int64_t u = intero; u; u /= 10)
            c[k++] = char('0' + u % 10);
        while (k)
            t[n++] = c[--k];
    } else if (frazione == 0) {
        t[n++] = '0';
    }
    if (frazione) {
        t[n++] = '.';
        int cifre = 3;
        while (frazione % 10 == 0)
            frazione /= 10, --cifre;
        for (int p = cifre - 1, d = 1; p >= 0; --p, d *= 10)
            t[n + p] = char('0' + frazione / d % 10);
        n += cifre;
    }
    return n;
}

// A number right-aligned in larghezza places; one too wide fills them with "*".
void Colonna(char* d, int larghezza, double v)
{
    char t[32];
    const int n = NumeroTesto(t, v);
    if (n > larghezza) {
        std::memset(d, '*', size_t(larghezza));
        return;
    }
    std::memset(d, ' ', size_t(larghezza - n));
    std::memcpy(d + larghezza - n, t, size_t(n));
}

// The parameters file's value of a key (case not minded), after its "=".
std::string Valore(const std::string& testo, const char* chiave)
{
    const size_t n = std::strlen(chiave);
    for (size_t da = 0; da < testo.size();) {
        size_t a = testo.find('\n', da);
        if (a == std::string::npos)
            a = testo.size();
        std::string riga = testo.substr(da, a - da);
        while (!riga.empty() && (riga.back() == '\r' || riga.back() == ' '))
            riga.pop_back();
        if (riga.size() > n && riga[n] == '=' && strncasecmp(riga.c_str(), chiave, n) == 0)
            return riga.substr(n + 1);
        da = a + 1;
    }
    return {};
}

double Numero(const std::string& t) { return std::atof(t.c_str()); }

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        Fallito("usage: pavimento_velmrexc_prova ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO");
    const char* deposito = argv[3];
    const int64_t da = Cifre(argv[4], int(std::strlen(argv[4]))), a = Cifre(argv[5], int(std::strlen(argv[5])));

    std::string parametri;
    {
        const std::string file = std::string(argv[1]) + "/VE___PRW.TXT";
        std::FILE* f = std::fopen(file.c_str(), "rb");
        if (!f)
            Fallito("parameters not read");
        char b[4096];
        size_t n;
        while ((n = std::fread(b, 1, sizeof b, f)) > 0)
            parametri.append(b, n);
        std::fclose(f);
    }
    const std::string dep(deposito, 3);
    double saldo = Numero(Valore(parametri, ("Val_Depos_UltimaSt" + dep).c_str()));
    int64_t progressivo = int64_t(Numero(Valore(parametri, ("Progr_RigaDeposito" + dep).c_str()).substr(0, 6)));
    double percentuale = Numero(Valore(parametri, "Percent_CalcoloAccisa"));
    if (percentuale == 0)
        percentuale = 10;
    const double arrotondamento = Numero(Valore(parametri, "Arrotondamento_Accisa"));
    const auto alfa = [&](const char* chiave) {
        const std::string v = Valore(parametri, chiave);
        return v.empty() ? ' ' : v[0];
    };
    const char alfaDaa = alfa("ParteAlfaNumerica_DAA"), alfaDas = alfa("ParteAlfaNumerica_DAS"),
               alfaXab = alfa("ParteAlfaNumerica_XAB");
    std::string rientro = Valore(parametri, "Codice_CausaleRientro").substr(0, 3);
    if (Cifre(rientro.c_str(), int(rientro.size())) == 0)
        rientro = "264";
    rientro.resize(3, ' ');

    sqlite3* db = Apri(argv[1]);

    // The categories (TV/CAT), the formats (TV/FRM), then the articles.
    std::unordered_map<std::string, std::string> categorie;  // code -> description
    std::vector<float> formati;
    std::vector<std::pair<std::string, Articolo>> vini;
    Righe(db, "SELECT img FROM f1 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        const bool tv = (im.at(92) & ~0x20) == 'T' && (im.at(93) & ~0x20) == 'V';
        const std::string sotto = Campo(im, 94, 3);
        if (tv && sotto == "FRM") {
            if (formati.size() < 20)
                formati.push_back(im.single(80));
        } else if (tv && sotto == "CAT") {
            // The second description without its leading blanks, else the still wine's.
            std::string d = Campo(im, 44, 30);
            d.erase(0, d.find_first_not_of(' ') == std::string::npos ? d.size() : d.find_first_not_of(' '));
            d += "Vino Tranquillo";
            d.resize(30, ' ');
            categorie.emplace(Campo(im, 1, 13), d);
        } else if (!tv && !im.vuoto(119, 13) && im.single(80) != 0) {
            Articolo art;
            art.codCategoria = Campo(im, 119, 13);
            art.capacita = im.single(80);
            vini.emplace_back(Campo(im, 1, 13), art);
        }
    });
    std::unordered_map<std::string, Articolo> articoli;
    for (auto& [codice, art] : vini) {
        const auto c = categorie.find(art.codCategoria);
        const auto f = std::find(formati.begin(), formati.end(), art.capacita);
        if (c == categorie.end() || f == formati.end())
            continue;
        const int n = Lunghezza(c->second.data(), 10);
        Testo(art.categoria, 10, c->second.data(), n);
        articoli.emplace(codice, art);
    }

    std::unordered_map<std::string, int> causali;  // code -> 0, 1 load, 2 unload
    Righe(db, "SELECT img FROM f15 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        if (Campo(im, 1, 3) == "CM ")
            causali.emplace(Campo(im, 4, 3), im.at(93) == '1' ? 1 : im.at(93) == '2' ? 2 : 0);
    });

    std::unordered_map<std::string, char> indicatori;  // kind and code -> the excise indicator
    Righe(db, "SELECT img FROM f3 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        indicatori.emplace(Campo(im, 1, 7), im.at(220));
    });
    std::unordered_map<std::string, Parte> anagrafiche;  // code -> the party, as a customer
    std::unordered_map<std::string, Parte> fornitori;
    Righe(db, "SELECT img FROM f0 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        Parte p;
        const std::string nome = Campo(im, 7, 40);
        Testo(p.nome, 37, nome.data(), Lunghezza(nome.data(), 37));
        im.copia(p.stato, 357, 3);
        for (int i = 0; i < 2; ++i) {
            const char c = p.stato[i];
            if (c == ' ' && Lunghezza(p.stato, 2) <= i)
                break;
            p.variante += c == 'M' ? '1' : c == 'I' ? '2' : c == 'S' ? '3' : c == 'U' ? '4' : c;
        }
        p.variante.resize(2, ' ');
        const std::string codice = Campo(im, 1, 6);
        for (const char tipo : {'C', 'F'}) {
            Parte q = p;
            const auto i = indicatori.find(tipo + codice);
            q.scartata = i != indicatori.end() && i->second == '0';
            (tipo == 'C' ? anagrafiche : fornitori).emplace(codice, q);
        }
    });

    std::unordered_map<std::string, double> aliquote;  // category and price list -> rate
    Righe(db, "SELECT img FROM f29 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        if (Campo(im, 1, 3) == "000")
            aliquote.emplace(Campo(im, 4, 15), im.double_(56));
    });

    std::vector<Riga> righe;
    righe.reserve(1 << 17);
    int64_t arrivo = 0;
    Righe(db, "SELECT img FROM f8 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        const char* b = reinterpret_cast<const char*>(im.b);
        const char segno = im.at(258 + 5);
        const int marca = segno >= '0' && segno <= '9' ? segno - '0' : 0;
        if (im.n < 266 || std::memcmp(b + 1, deposito, 3) != 0)
            return;
        const auto cau = causali.find(std::string(b + 79, 3));
        if (cau == causali.end())
            return;
        const bool diRientro = std::memcmp(b + 79, rientro.data(), 3) == 0;
        if (!diRientro && cau->second == 0)
            return;
        const int32_t cliFor = im.long_(132);
        if (cliFor <= 0)
            return;
        char codice[6];
        Zeri(codice, 6, uint64_t(cliFor % 1000000));
        const char ind = char(im.at(129) & ~0x20);
        const auto& parti = ind == 'F' || ind == '2' ? fornitori : anagrafiche;
        const auto cp = parti.find(std::string(codice, 6));
        if (cp == parti.end() || cp->second.scartata)
            return;
        const auto art = articoli.find(std::string(b + 10, 13));
        if (art == articoli.end())
            return;
        const int64_t data = Cifre(b + 23, 8);
        if (!((data >= da && data <= a) || marca == 1))
            return;
        const uint64_t n = uint64_t(arrivo++);
        if (marca == 1)
            return;  // a shipment printed before closes without a line
        const auto al = aliquote.find(art->second.codCategoria + cp->second.variante);
        const double aliquota = al == aliquote.end() ? 0 : al->second;
        if (aliquota == 0)
            return;
        int tipo = cau->second;
        if (diRientro && tipo == 0)
            tipo = 1;
        if (b[78] == '1')
            tipo = tipo == 1 ? 2 : tipo == 2 ? 1 : tipo;
        Riga r;
        char* k = r.chiave;
        std::memcpy(k, b + 23, 8);
        std::memcpy(k + 8, b + 31, 8);
        std::memcpy(k + 16, b + 39, 7);
        std::memcpy(k + 23, b + 4, 6);
        std::memcpy(k + 29, b + 10, 13);
        std::memcpy(k + 42, b + 46, 5);
        std::memcpy(k + 47, b + 1, 3);
        std::memcpy(k + 50, codice, 6);
        k[56] = diRientro ? '0' : '1';
        k[57] = char('0' + marca);
        Zeri(k + 58, 10, n);
        r.articolo = &art->second;
        r.parte = &cp->second;
        r.tipo = tipo;
        r.quantita = im.double_(216);
        r.aliquota = aliquota;
        righe.push_back(r);
    });
    std::vector<const Riga*> ordine(righe.size());
    for (size_t i = 0; i < righe.size(); ++i)
        ordine[i] = &righe[i];
    std::sort(ordine.begin(), ordine.end(),
              [](const Riga* x, const Riga* y) { return std::memcmp(x->chiave, y->chiave, sizeof x->chiave) < 0; });

    Uscita out(argv[2]);
    // Progr.|Data    |Tip|Numero  |Data    |Destinatario                         |Sta|Categoria | Litri    |Aliquota|Importo  |Saldo     |
    constexpr int Larghezza = 132;
    for (const Riga* pr : ordine) {
        // The register's numbers end at 999999: the print stops there, as the program's does.
        if (progressivo >= 999999)
            break;
        const Riga& r = *pr;
        const double importo0 = [&] {
            double v = std::fabs(((double(r.articolo->capacita) * r.quantita) * (r.aliquota / 100)) * percentuale / 100);
            if (arrotondamento > 0 && std::floor(v / arrotondamento) * arrotondamento < v)
                v = std::floor(v / arrotondamento + 1) * arrotondamento;
            return v;
        }();
        const double accisa = r.tipo == 1 ? importo0 : -importo0;
        saldo += accisa;
        char* l = out.spazio(Larghezza + 2);
        Intero(l, 6, ++progressivo);
        l[6] = '|';
        const char* k = r.chiave;
        char* p = l + 7;
        p[0] = k[6], p[1] = k[7], p[2] = '/', p[3] = k[4], p[4] = k[5], p[5] = '/', p[6] = k[2], p[7] = k[3];
        l[15] = '|';
        const char alfa = k[16];
        std::memcpy(l + 16, alfa == alfaDaa ? "DAA" : alfa == alfaDas ? "DAS" : alfa == alfaXab ? "XAB" : "   ", 3);
        l[19] = '|';
        {
            const char* num = k + 17;
            int i = 0, n = 6;
            while (i < n && num[i] == ' ')
                ++i;
            n = Lunghezza(num, 6);
            std::memset(l + 20, ' ', 6);
            std::memcpy(l + 26 - (n - i), num + i, size_t(n - i));
        }
        l[26] = alfa == ' ' ? ' ' : '/';
        l[27] = alfa;
        l[28] = '|';
        const char* dd = Cifre(k + 8, 8) != 0 ? k + 8 : k;
        p = l + 29;
        p[0] = dd[6], p[1] = dd[7], p[2] = '/', p[3] = dd[4], p[4] = dd[5], p[5] = '/', p[6] = dd[2], p[7] = dd[3];
        l[37] = '|';
        std::memcpy(l + 38, r.parte->nome, 37);
        l[75] = '|';
        std::memcpy(l + 76, r.parte->stato, 3);
        l[79] = '|';
        std::memcpy(l + 80, r.articolo->categoria, 10);
        l[90] = '|';
        if (r.quantita != 0) {
            const float litri = float(double(r.articolo->capacita) * r.quantita);
            l[91] = r.tipo == 1 ? 'C' : 'S';
            const int64_t ml = std::llround(double(litri) * 1000);
            char t[41] = {};
            Decimale(t, 40, ml, 3, false);
            if (std::strspn(t, " ") < 31)
                std::memset(l + 92, '*', 9);
            else
                std::memcpy(l + 92, t + 31, 9);
        } else {
            std::memset(l + 91, ' ', 10);
        }
        l[101] = '|';
        if (r.tipo != 2)
            std::memcpy(l + 102, "Rientro ", 8);
        else
            Colonna(l + 102, 8, r.aliquota);
        l[110] = '|';
        Colonna(l + 111, 9, importo0);
        l[120] = '|';
        Colonna(l + 121, 10, saldo);
        l[131] = '|';
        l[132] = '\r';
        l[133] = '\n';
        out.messi(Larghezza + 2);
    }
    out.chiudi();
    sqlite3_close(db);
    return 0;
}
