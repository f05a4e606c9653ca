// The bottling register's test print, its floor: the movement lines of one deposit over a period
// with their lot and causal lines, from the movements (file 8), the articles and the bottle formats
// (file 1), the causals (file 15) and the deposit's last line number (file 14).
//
//   pavimento_velmrbot_prova ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO     (dates AAAAMMGG)
#include "Pavimento.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

using namespace pavimento;

namespace {

// Record fields (offset, width) of the images read.
// Article (RecAngart): CodArt 1/13, Capacita Single 80, GruppoMerc 92/2, SottogruppoMerc 94/3,
// CodContrVendita 392/15, ArtConfezione 430/1, ContrSuCont 431/1, PezziConfezione Integer 462.
// Movement (RecMovmag): CodDep 1/3, ProgrMov 4/6, CodArt 10/13, DataReg 23/8, DataDocMov 31/8,
// TipoDocMov 39/1, NumDoc 40/6, RigaMov 46/5, StornoMov 78/1, CodCausale 79/3, Lotto 85/20,
// DescrMov 147/30, DescrMov2 177/30, QtaMov Double 216, ColliMov Integer 256.
// Causal (RecCaum, "CM "): CodCaum 4/3, DescrCausale 14/20, SegnoCausale 93/1.
// Deposit (RecDeposito, "DP "): CodDeposito 4/3, UltRigaReg 132/30 (this register's at 14/6).
constexpr int Larghezza = 131;  // then "|"
constexpr int Cella = 5;        // a format's column
constexpr int PosRiga = 1;      // the bottles' place in the second description

struct Articolo {
    bool tv = false;
    bool sfuso = false;
    float capacita = 0;
    bool perConfezione = false;
    int16_t pezzi = 0;
    bool confezione = false;  // ArtConfezione "1"
};

struct Causale {
    char descrizione[20];
    int tipo = 0;
};

struct Riga {
    char chiave[50];  // DataReg, DataDocMov, TipoDocMov, NumDoc, ProgrMov, CodArt, RigaMov, CodDep
    int formato;      // 1-based, 0 none
    int tipo;         // 1 bottled, 2 loss
    int vendita;      // a bulk wine's bottles: 1 written in the description, 2 its pieces, 0 no bulk wine
    double q;
    int16_t colli;
    char descrizione[30];
    char bottiglie[9];
    char lotto[20];
    char causale[3];  // as printed
    const Causale* letta;
    bool storno;
};

// The leading and trailing blanks of a field left out: its first byte in *da, its length returned.
int Spogliato(const char* t, int n, int* da)
{
    int i = 0;
    while (i < n && t[i] == ' ')
        ++i;
    *da = i;
    return Lunghezza(t, n) - i < 0 ? 0 : Lunghezza(t, n) - i;
}

// A number of a text as Val reads it: digits with a point.
double Val(const char* t, int n)
{
    std::string s(t, size_t(n));
    return std::atof(s.c_str());
}

// A whole number right-aligned in larghezza places, "*" over all of them when it does not fit.
void Conteggio(char* d, int larghezza, int64_t v)
{
    char t[24];
    Intero(t, 24, v);
    if (std::strspn(t, " ") < size_t(24 - larghezza))
        std::memset(d, '*', size_t(larghezza));
    else
        std::memcpy(d, t + 24 - larghezza, size_t(larghezza));
}

// Litres, three decimals and no thousands' points, right-aligned in 12 places.
void Litri(char* d, float l)
{
    char t[40];
    Decimale(t, 40, std::llround(double(l) * 1000), 3, false);
    if (std::strspn(t, " ") < 28)
        std::memset(d, '*', 12);
    else
        std::memcpy(d, t + 28, 12);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        Fallito("usage: pavimento_velmrbot_prova ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO");
    const char* deposito = argv[3];
    const int64_t da = Cifre(argv[4], int(std::strlen(argv[4]))), a = Cifre(argv[5], int(std::strlen(argv[5])));
    sqlite3* db = Apri(argv[1]);

    // The formats in the order of their codes, the 100-litre one last and without a column.
    std::vector<float> formati;
    bool cento = false;
    std::unordered_map<std::string, Articolo> articoli;
    Righe(db, "SELECT img FROM f1 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        Articolo art;
        art.tv = (im.at(92) & ~0x20) == 'T' && (im.at(93) & ~0x20) == 'V';
        const std::string sotto = Campo(im, 94, 3);
        art.capacita = im.single(80);
        if (art.tv && sotto == "FRM") {
            if (art.capacita == 100)
                cento = true;
            else if (formati.size() < 20)
                formati.push_back(art.capacita);
        }
        std::string contratto = Campo(im, 392, 15);
        int inizio;
        const int n = Spogliato(contratto.data(), 15, &inizio);
        art.sfuso = contratto.compare(size_t(inizio), size_t(n), "SFUSO") == 0 && n == 5;
        art.confezione = Val(reinterpret_cast<const char*>(im.b) + 430, 1) == 1;
        art.pezzi = im.integer(462);
        art.perConfezione = im.at(431) == '1' && art.pezzi >= 2;
        articoli.emplace(Campo(im, 1, 13), art);
    });
    const int colonne = int(formati.size());
    if (cento)
        formati.push_back(100);
    const auto cercaFormato = [&](float capacita) {
        for (size_t i = 0; i < formati.size(); ++i)
            if (formati[i] == capacita)
                return int(i + 1);
        return 0;
    };

    std::unordered_map<std::string, Causale> causali;
    Righe(db, "SELECT img FROM f15 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        if (Campo(im, 1, 3) != "CM ")
            return;
        Causale c;
        im.copia(c.descrizione, 14, 20);
        c.tipo = im.at(93) == '1' ? 1 : im.at(93) == '2' ? 2 : 0;
        causali.emplace(Campo(im, 4, 3), c);
    });

    int64_t progressivo = 0;
    Righe(db, "SELECT img FROM f14 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        if (Campo(im, 1, 3) == "DP " && Campo(im, 4, 3) == deposito) {
            char ultima[6];
            im.copia(ultima, 132 + 14, 6);
            progressivo = Cifre(ultima, 6);
        }
    });

    std::vector<Riga> righe;
    righe.reserve(1 << 17);
    Righe(db, "SELECT img FROM f8 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        const char* b = reinterpret_cast<const char*>(im.b);
        if (im.n < 266 || std::memcmp(b + 1, deposito, 3) != 0)
            return;
        const auto cau = causali.find(std::string(b + 79, 3));
        if (cau == causali.end() || cau->second.tipo == 0)
            return;
        const auto art = articoli.find(std::string(b + 10, 13));
        if (art == articoli.end() || art->second.tv)
            return;
        const Articolo& ar = art->second;
        Riga r;
        r.vendita = 0;
        float capacita = ar.capacita;
        std::memcpy(r.causale, b + 79, 3);
        r.colli = im.integer(256);
        if (ar.sfuso && cau->second.tipo == 2) {
            // A bulk wine unloaded with its bottles given is a bottling.
            char scritta[3];
            im.copia(scritta, 177 + PosRiga + 10, 3);
            int i;
            const int n = Spogliato(scritta, 3, &i);
            const double bottiglia = Val(scritta + i, n);
            if (bottiglia != 0 || r.colli != 0) {
                r.vendita = bottiglia != 0 ? 1 : 2;
                if (bottiglia != 0) {
                    capacita = float(bottiglia);
                } else {
                    const double diviso = im.double_(216) / double(r.colli);
                    capacita = std::isfinite(diviso) ? float(std::round(diviso * 1000) / 1000) : 0;
                }
                std::memcpy(r.causale, "245", 3);
            }
        }
        if (std::memcmp(r.causale, "245", 3) != 0 && std::memcmp(r.causale, "250", 3) != 0)
            return;
        if (capacita == 0)
            return;
        r.formato = cercaFormato(ar.perConfezione ? float(ar.pezzi) : capacita);
        if (r.formato == 0 && r.vendita == 0)
            return;
        const int64_t data = Cifre(b + 23, 8);
        if (data < da || data > a)
            return;
        char* k = r.chiave;
        std::memcpy(k, b + 23, 23);
        std::memcpy(k + 23, b + 4, 6);
        std::memcpy(k + 29, b + 10, 13);
        std::memcpy(k + 42, b + 46, 5);
        std::memcpy(k + 47, b + 1, 3);
        r.tipo = r.vendita ? 1 : cau->second.tipo;
        r.storno = b[78] == '1';
        const double qta = im.double_(216);
        double q = r.storno ? -qta : qta;
        if (ar.confezione && ar.pezzi > 1)
            q = std::trunc(double(ar.pezzi) * q);
        if (ar.perConfezione)
            q = std::trunc(q / double(ar.pezzi));
        r.q = qta == 0 ? 0 : q;
        im.copia(r.descrizione, 147, 30);
        im.copia(r.bottiglie, 177 + PosRiga - 1, 9);
        im.copia(r.lotto, 85, 20);
        r.letta = &cau->second;
        righe.push_back(r);
    });
    std::vector<const Riga*> ordine(righe.size());
    for (size_t i = 0; i < righe.size(); ++i)
        ordine[i] = &righe[i];
    std::stable_sort(ordine.begin(), ordine.end(),
                     [](const Riga* x, const Riga* y) { return std::memcmp(x->chiave, y->chiave, sizeof x->chiave) < 0; });

    // A line beneath an entry: number, date and document blank, every cell blank.
    char sotto[Larghezza + 3];
    std::memset(sotto, ' ', sizeof sotto);
    for (const int p : {6, 15, 24, 55, 68, 81})
        sotto[p] = '|';
    for (int k = 1; k <= colonne; ++k)
        sotto[81 + k * (Cella + 1)] = '|';
    sotto[Larghezza] = '|';
    sotto[Larghezza + 1] = '\r';
    sotto[Larghezza + 2] = '\n';
    constexpr int N = Larghezza + 3;

    Uscita out(argv[2]);
    for (const Riga* pr : ordine) {
        // The register's numbers end at 999999: the print stops there, as the program's does.
        if (progressivo >= 999999)
            break;
        const Riga& r = *pr;
        char* l = out.spazio(3 * N);
        std::memcpy(l, sotto, N);
        Intero(l, 6, ++progressivo);
        const char* k = r.chiave;
        char* p = l + 7;
        p[0] = k[14], p[1] = k[15], p[2] = '/', p[3] = k[12], p[4] = k[13], p[5] = '/', p[6] = k[10], p[7] = k[11];
        {
            int i;
            const int n = Spogliato(k + 17, 6, &i);
            std::memcpy(l + 16 + 6 - n, k + 17 + i, size_t(n));
            l[22] = '/';
            l[23] = k[16];
        }
        {
            int i;
            const int n = Spogliato(r.descrizione, 30, &i);
            std::memcpy(l + 25, r.descrizione + i, size_t(n));
        }
        if (r.q != 0 && r.tipo == 1) {
            const float litri = r.vendita ? float(r.q) : float(r.q * double(formati[size_t(r.formato - 1)]));
            Litri(l + 56, litri);
            if (r.formato >= 1 && r.formato <= colonne) {
                char* c = l + 82 + (r.formato - 1) * (Cella + 1);
                if (r.vendita == 1) {
                    int i;
                    const int n = Spogliato(r.bottiglie, 9, &i);
                    if (n < Cella)
                        std::memcpy(c + Cella - n, r.bottiglie + i, size_t(n));
                    else
                        std::memcpy(c, r.bottiglie + i + n - Cella, size_t(Cella));
                } else {
                    Conteggio(c, Cella, r.vendita == 2 ? int64_t(r.colli) : std::llround(r.q));
                }
            }
        } else if (r.q != 0 && r.tipo == 2 && r.formato > 0) {
            Litri(l + 69, float(r.q * double(formati[size_t(r.formato - 1)])));
        }
        int usati = N;
        const int lotto = Lunghezza(r.lotto, 20);
        int i0 = 0;
        while (i0 < lotto && r.lotto[i0] == ' ')
            ++i0;
        if (lotto > i0) {
            char* m = l + usati;
            std::memcpy(m, sotto, N);
            std::memcpy(m + 25, "Lotto N.: ", 10);
            std::memcpy(m + 35, r.lotto + i0, size_t(std::min(lotto - i0, 20)));
            usati += N;
        }
        char* m = l + usati;
        std::memcpy(m, sotto, N);
        std::memcpy(m + 25, r.causale, 3);
        // "Storno " and the causal's description, left in 26 places.
        char d[40];
        int nd = 0;
        if (r.storno) {
            std::memcpy(d, "Storno ", 7);
            nd = 7;
        }
        std::memcpy(d + nd, r.letta->descrizione, 20);
        nd += Lunghezza(r.letta->descrizione, 20);
        Testo(m + 29, 26, d, nd);
        usati += N;
        out.messi(usati);
    }
    out.chiudi();
    sqlite3_close(db);
    return 0;
}
