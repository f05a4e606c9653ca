// The tax-mark register's test print, its floor: the movement lines of one deposit over a period,
// from the movements (file 8), the articles and their tax marks (file 1), the causals (file 15),
// the counterparts' names (file 0) and the deposit's last line number (file 14).
//
//   pavimento_velmrstp_prova ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO     (dates AAAAMMGG)
#include "Pavimento.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

using namespace pavimento;

namespace {

// Record fields (offset, width) of the images read.
// Article (RecAngart): CodArt 1/13, UnMisSec 76/2, GruppoMerc 92/2, SottogruppoMerc 94/3,
// CodContrVendita 392/15, ArtConfezione 430/1, ContrSuCont 431/1, PezziConfezione Integer 462.
// Movement (RecMovmag): CodDep 1/3, ProgrMov 4/6, CodArt 10/13, DataReg 23/8, DataDocMov 31/8,
// TipoDocMov 39/1, NumDoc 40/6, RigaMov 46/5, StornoMov 78/1, CodCausale 79/3, CodClFo Long 132,
// QtaMov Double 216.
// Causal (RecCaum, "CM "): CodCaum 4/3, DescrCausale 14/20, SegnoCausale 93/1.
// Party (RecAnagra): CodClienteAna 1/6, RagioneSociale 7/40.
// Deposit (RecDeposito, "DP "): CodDeposito 4/3, UltRigaReg 132/30 (this register's at 24/6).

struct Articolo {
    bool acquisto = false;  // the bought marks' columns (own production), else the sold ones'
    char iva[3];
    bool confezione = false;
    bool perConfezione = false;
    int16_t pezzi = 0;
};

struct Causale {
    char descrizione[20];
    int tipo = 0;
};

struct Riga {
    char chiave[50];  // DataReg, DataDocMov, TipoDocMov, NumDoc, ProgrMov, CodArt, RigaMov, CodDep
    const Articolo* articolo;
    const Causale* causale;
    int tipo;
    int32_t q;
    int32_t cliFor;
};

bool Uguale(const std::string& campo, const char* testo)
{
    std::string t = campo;
    for (char& c : t)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    t.resize(size_t(Lunghezza(t.data(), int(t.size()))));
    return t == testo;
}

// A count in ten places: right-aligned in nine and a blank, "*" over all when it does not fit.
void Quantita(char* d, int32_t q)
{
    if (q == 0) {
        std::memset(d, ' ', 9);
        d[9] = '0';
        return;
    }
    char t[24];
    Intero(t, 24, q);
    if (std::strspn(t, " ") < 15)
        std::memset(d, '*', 10);
    else {
        std::memcpy(d, t + 15, 9);
        d[9] = ' ';
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        Fallito("usage: pavimento_velmrstp_prova ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO");
    const char* deposito = argv[3];
    const int64_t da = Cifre(argv[4], int(std::strlen(argv[4]))), a = Cifre(argv[5], int(std::strlen(argv[5])));
    sqlite3* db = Apri(argv[1]);

    // The tax marks (TV/CIA bought, TV/CIV sold) in the order of their codes, then the articles
    // bearing one: the marks themselves and the wines sold with a sold one.
    std::unordered_map<std::string, Articolo> marche;
    std::vector<std::pair<std::string, std::pair<std::string, Articolo>>> vini;  // code, mark, article
    Righe(db, "SELECT img FROM f1 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        const bool tv = Uguale(Campo(im, 92, 2), "TV");
        Articolo art;
        art.pezzi = im.integer(462);
        art.confezione = im.at(430) == '1' && art.pezzi > 1;
        art.perConfezione = im.at(431) == '1' && art.pezzi >= 2;
        if (tv) {
            const std::string sotto = Campo(im, 94, 3);
            const bool cia = Uguale(sotto, "CIA"), civ = Uguale(sotto, "CIV");
            if (!cia && !civ)
                return;
            art.acquisto = cia;
            im.copia(art.iva, 76, 2);
            art.iva[2] = ' ';
            if (marche.size() >= 900)
                return;
            marche.emplace(Campo(im, 1, 13), art);
            // A sold mark moved on its own is a question, not a line: left out.
            if (cia)
                vini.push_back({Campo(im, 1, 13), {Campo(im, 1, 13), art}});
        } else if (!im.vuoto(392, 13)) {
            vini.push_back({Campo(im, 1, 13), {Campo(im, 392, 13), art}});
        }
    });
    std::unordered_map<std::string, Articolo> articoli;
    for (auto& [codice, v] : vini) {
        const auto m = marche.find(v.first);
        if (m == marche.end())
            continue;
        // A wine bearing a bought mark is refused with a word.
        if (codice != v.first && m->second.acquisto)
            continue;
        Articolo art = v.second;
        art.acquisto = m->second.acquisto;
        std::memcpy(art.iva, m->second.iva, 3);
        articoli.emplace(codice, art);
    }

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

    std::unordered_map<int32_t, std::string> nomi;
    Righe(db, "SELECT img FROM f0 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        char codice[6];
        im.copia(codice, 1, 6);
        nomi.emplace(int32_t(Cifre(codice, 6)), Campo(im, 7, 30));
    });

    int64_t progressivo = 0;
    Righe(db, "SELECT img FROM f14 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        if (Campo(im, 1, 3) == "DP " && Campo(im, 4, 3) == deposito) {
            char ultima[6];
            im.copia(ultima, 132 + 24, 6);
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
        const double quantita = im.double_(216);
        if (quantita == 0)
            return;
        const auto art = articoli.find(std::string(b + 10, 13));
        if (art == articoli.end())
            return;
        const int64_t data = Cifre(b + 23, 8);
        if (data < da || data > a)
            return;
        Riga r;
        char* k = r.chiave;
        std::memcpy(k, b + 23, 23);
        std::memcpy(k + 23, b + 4, 6);
        std::memcpy(k + 29, b + 10, 13);
        std::memcpy(k + 42, b + 46, 5);
        std::memcpy(k + 47, b + 1, 3);
        r.articolo = &art->second;
        r.causale = &cau->second;
        r.tipo = cau->second.tipo;
        if (b[78] == '1')
            r.tipo = 3 - r.tipo;
        double pezzi = quantita;
        if (art->second.confezione)
            pezzi = std::trunc(double(art->second.pezzi) * quantita);
        if (art->second.perConfezione)
            pezzi = std::trunc(quantita / double(art->second.pezzi));
        r.q = int32_t(std::nearbyint(pezzi));
        r.cliFor = im.long_(132);
        righe.push_back(r);
    });
    std::vector<const Riga*> ordine(righe.size());
    for (size_t i = 0; i < righe.size(); ++i)
        ordine[i] = &righe[i];
    std::stable_sort(ordine.begin(), ordine.end(),
                     [](const Riga* x, const Riga* y) { return std::memcmp(x->chiave, y->chiave, sizeof x->chiave) < 0; });

    // Progr.|Data    |Numero  |C. |CAUSALE             |  Carico  | Scarico  |  Carico  | Scarico  |Codice|Rag.Sociale...|
    constexpr int Larghezza = 132;
    char vuota[Larghezza + 2];
    std::memset(vuota, ' ', sizeof vuota);
    for (const int p : {6, 15, 24, 28, 49, 60, 71, 82, 93, 100, 131})
        vuota[p] = '|';
    vuota[Larghezza] = '\r';
    vuota[Larghezza + 1] = '\n';
    Uscita out(argv[2]);
    for (const Riga* pr : ordine) {
        // The register's numbers end at 999999: the print stops there, as the program's does.
        if (progressivo >= 999999)
            break;
        const Riga& r = *pr;
        char* l = out.spazio(Larghezza + 2);
        std::memcpy(l, vuota, Larghezza + 2);
        Intero(l, 6, ++progressivo);
        const char* k = r.chiave;
        const char* d = Cifre(k + 8, 8) != 0 ? k + 8 : k;
        char* p = l + 7;
        p[0] = d[6], p[1] = d[7], p[2] = '/', p[3] = d[4], p[4] = d[5], p[5] = '/', p[6] = d[2], p[7] = d[3];
        {
            int i = 0;
            while (i < 6 && k[17 + i] == ' ')
                ++i;
            const int n = Lunghezza(k + 17, 6) - i;
            if (n > 0)
                std::memcpy(l + 22 - n, k + 17 + i, size_t(n));
            l[22] = '/';
            l[23] = k[16];
        }
        std::memcpy(l + 25, r.articolo->iva, 3);
        Testo(l + 29, 20, r.causale->descrizione, Lunghezza(r.causale->descrizione, 20));
        char* c = l + (r.articolo->acquisto ? 50 : 72) + (r.tipo == 2 ? 11 : 0);
        Quantita(c, r.q);
        if (r.cliFor >= 1) {
            Zeri(l + 94, 6, uint64_t(r.cliFor % 1000000));
            const auto nome = nomi.find(r.cliFor);
            if (nome != nomi.end())
                std::memcpy(l + 101, nome->second.data(), 30);
            else
                Testo(l + 101, 30, "Errore cliente non trovato in anagrafica", 40);
        }
        // The test print shows the article over the end of the name's column.
        std::memcpy(l + 118, k + 29, 13);
        out.messi(Larghezza + 2);
    }
    out.chiudi();
    sqlite3_close(db);
    return 0;
}
