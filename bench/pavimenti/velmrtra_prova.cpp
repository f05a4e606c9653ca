// The trade register's test print, its floor: the movement and lot lines of one deposit over a
// period, from the movements (file 8), the articles and their categories and formats (file 1), the
// causals (file 15), the counterparts' names (file 0) and the deposit's last line number (file 14).
//
//   pavimento_velmrtra_prova ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO     (dates AAAAMMGG)
#include "Pavimento.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

using namespace pavimento;

namespace {

// Record fields (offset, width) of the images read.
// Article (RecAngart): CodArt 1/13, DescrArt 14/30, Capacita Single 80, GruppoMerc 92/2,
// SottogruppoMerc 94/3, CodCategoria 119/13.
// Movement (RecMovmag): CodDep 1/3, ProgrMov 4/6, CodArt 10/13, DataReg 23/8, DataDocMov 31/8,
// TipoDocMov 39/1, NumDoc 40/6, RigaMov 46/5, StornoMov 78/1, CodCausale 79/3, Lotto 85/20,
// IndClFo 129/1, CodClFo Long 132, QtaMov Double 216, FlagRegistri 258/8 (the trade register's
// mark at its 7th byte).
// Causal (RecCaum, "CM "): CodTabella 1/3, CodCaum 4/3, DescrCausale 14/20, SegnoCausale 93/1.
// Party (RecAnagra): CodClienteAna 1/6, RagioneSociale 7/40.
// Deposit (RecDeposito, "DP "): CodTabella 1/3, CodDeposito 4/3, UltRigaReg 132/30.

struct Articolo {
    char descrizione[30];  // the category's description
    int64_t capacitaMl = 0;  // the format's capacity in thousandths of a litre
};

struct Causale {
    char descrizione[18];
    int tipo = 0;  // 1 load, 2 unload
};

// A selected movement: its sort key (as the register orders its lines), then what its line shows.
struct Riga {
    char chiave[50];  // DataReg, DataDocMov, TipoDocMov, NumDoc, ProgrMov, CodArt, RigaMov, CodDep
    int arrivo;
    int64_t litri;  // thousandths
    const Articolo* articolo;
    const Causale* causale;
    int32_t cliFor;
    char lotto[20];
};

// A text's length without its trailing blanks.
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        Fallito("usage: pavimento_velmrtra_prova ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO");
    const char* deposito = argv[3];
    const int64_t da = Cifre(argv[4], int(std::strlen(argv[4]))), a = Cifre(argv[5], int(std::strlen(argv[5])));
    sqlite3* db = Apri(argv[1]);

    // The categories (TV/CAT) in the order of their codes, the formats (TV/FRM), then the articles.
    std::unordered_map<std::string, std::string> categorie;  // code -> description
    std::vector<float> formati;
    std::vector<std::string> codici;
    std::vector<std::pair<std::string, float>> vini;  // category code and capacity of each article
    Righe(db, "SELECT img FROM f1 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        const bool tv = im.at(92) == 'T' && im.at(93) == 'V';
        const std::string sotto = Campo(im, 94, 3);
        if (tv && sotto == "FRM") {
            formati.push_back(im.single(80));
        } else if (tv && sotto == "CAT") {
            categorie.emplace(Campo(im, 1, 13), Campo(im, 14, 30));
        } else if (!tv && !im.vuoto(119, 13)) {
            codici.push_back(Campo(im, 1, 13));
            vini.emplace_back(Campo(im, 119, 13), im.single(80));
        }
    });
    std::unordered_map<std::string, Articolo> articoli;
    for (size_t i = 0; i < codici.size(); ++i) {
        const auto c = categorie.find(vini[i].first);
        const float capacita = vini[i].second;
        if (c == categorie.end() || capacita == 0 || std::find(formati.begin(), formati.end(), capacita) == formati.end())
            continue;
        Articolo art;
        std::memcpy(art.descrizione, c->second.data(), 30);
        art.capacitaMl = int64_t(double(capacita) * 1000 + 0.5);
        articoli.emplace(codici[i], art);
    }

    std::unordered_map<std::string, Causale> causali;
    Righe(db, "SELECT img FROM f15 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        if (Campo(im, 1, 3) != "CM ")
            return;
        Causale c;
        im.copia(c.descrizione, 14, 18);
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
            char ultima[30];
            im.copia(ultima, 132, 30);
            progressivo = Cifre(ultima, 30);
        }
    });

    std::vector<Riga> righe;
    righe.reserve(1 << 17);
    Righe(db, "SELECT img FROM f8 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        if (std::memcmp(im.b + 1, deposito, 3) != 0 || im.at(258 + 6) == 'C' || im.at(258 + 6) == 'c')
            return;
        const auto art = articoli.find(std::string(reinterpret_cast<const char*>(im.b) + 10, 13));
        if (art == articoli.end())
            return;
        const double quantita = im.double_(216);
        if (quantita == 0)
            return;
        const auto cau = causali.find(std::string(reinterpret_cast<const char*>(im.b) + 79, 3));
        if (cau == causali.end() || cau->second.tipo == 0)
            return;
        const int64_t data = Cifre(reinterpret_cast<const char*>(im.b) + 23, 8);
        if (data < da || data > a)
            return;
        Riga r;
        char* k = r.chiave;
        im.copia(k, 23, 8);
        im.copia(k + 8, 31, 8);
        im.copia(k + 16, 39, 1);
        im.copia(k + 17, 40, 6);
        im.copia(k + 23, 4, 6);
        im.copia(k + 29, 10, 13);
        im.copia(k + 42, 46, 5);
        im.copia(k + 47, 1, 3);
        r.arrivo = int(righe.size());
        r.litri = art->second.capacitaMl * int64_t(quantita);
        r.articolo = &art->second;
        r.causale = &cau->second;
        r.cliFor = im.long_(132);
        im.copia(r.lotto, 85, 20);
        righe.push_back(r);
    });
    // The lines sorted by their places, not moved.
    std::vector<const Riga*> ordine(righe.size());
    for (size_t i = 0; i < righe.size(); ++i)
        ordine[i] = &righe[i];
    std::sort(ordine.begin(), ordine.end(), [](const Riga* x, const Riga* y) {
        const int c = std::memcmp(x->chiave, y->chiave, sizeof x->chiave);
        return c < 0 || (c == 0 && x->arrivo < y->arrivo);
    });

    Uscita out(argv[2]);
    // Progr.|Data    |Numero  |Descrizione Categoria         |   Carico   |  Scarico   |Causale di        |Rag.Sociale...|
    constexpr int Larghezza = 132;
    static const int barre[] = {6, 15, 24, 55, 68, 81, 100, 131};
    char sotto[Larghezza + 2];
    std::memset(sotto, ' ', Larghezza);
    for (const int b : barre)
        sotto[b] = '|';
    sotto[Larghezza] = '\r';
    sotto[Larghezza + 1] = '\n';
    for (const Riga* pr : ordine) {
        // The register's numbers end at 999999: the print stops there, as the program's does.
        if (progressivo >= 999999)
            break;
        const Riga& r = *pr;
        char* l = out.spazio(2 * (Larghezza + 2));
        std::memcpy(l, sotto, Larghezza + 2);
        Intero(l, 6, ++progressivo);
        // The document's date, or the registration's when it has none, as GG/MM/AA.
        const char* d = Cifre(r.chiave + 8, 8) != 0 ? r.chiave + 8 : r.chiave;
        char* p = l + 7;
        p[0] = d[6], p[1] = d[7], p[2] = '/', p[3] = d[4], p[4] = d[5], p[5] = '/', p[6] = d[2], p[7] = d[3];
        const int n = Lunghezza(r.chiave + 17, 6);
        std::memcpy(l + 16 + 6 - n, r.chiave + 17, size_t(n));
        l[22] = '/';
        l[23] = r.chiave[16];
        std::memcpy(l + 25, r.articolo->descrizione, 30);
        Decimale(l + (r.causale->tipo == 1 ? 56 : 69), 12, r.litri, 3, false);
        std::memcpy(l + 82, r.causale->descrizione, 18);
        if (r.cliFor > 0)
            if (const auto nome = nomi.find(r.cliFor); nome != nomi.end())
                std::memcpy(l + 101, nome->second.data(), 30);
        // The test print shows the article over the end of the name's column.
        std::memcpy(l + Larghezza - 14, r.chiave + 29, size_t(Lunghezza(r.chiave + 29, 13)));
        int usati = Larghezza + 2;
        const int lotto = Lunghezza(r.lotto, 20);
        if (lotto > 0) {
            char* m = l + usati;
            std::memcpy(m, sotto, Larghezza + 2);
            std::memcpy(m + 25, "Lotto N.: ", 10);
            std::memcpy(m + 35, r.lotto, size_t(lotto));
            usati += Larghezza + 2;
        }
        out.messi(usati);
    }
    out.chiudi();
    sqlite3_close(db);
    return 0;
}
