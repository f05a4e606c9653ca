// The export in layout 00, its floor: a dealer's immediate invoices of one deposit over a period,
// each row a 128-byte line, from the invoices (file 17), their rows (file 8, found by the invoice's
// reference as key 2 orders them) and the dealer's points of sale (VE__<DEALER>.TXT); then each
// invoice exported is marked as such in the store, in one durable transaction after the file is on
// the disk, as the program marks them.
//
//   pavimento_velmexpo_00 ARCHIVE_DIR OUTPUT_FILE DEALER DEPOSIT FROM TO     (dates AAAAMMGG)
#include "Pavimento.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

using namespace pavimento;

// Invoice (RecTFattu): NumFat 5/6, TipoDocFat 11/1, DataFat Long 12, CausaleFat 18/3, DepDocFat 21/3,
// ClienteFat 30/6, EsportataFat 936/1.
// Row (RecMovmag): CodArt 10/13, DataDocMov 31/8, NumDoc 40/6, DataDocOrig 54/8, NumDocOrig 63/6,
// SerieDocOrig 69/1, StornoMov 78/1, CodCausale 79/3, DescrMov 147/30, QtaMov Double 216,
// ValoreMov Double 240.

namespace {

// What a row's line shows, and its key 2 (its order within its invoice).
struct Riga {
    char chiave2[34];
    char data[6], numero[6], articolo[13], descrizione[30];
    double quantita, valore;
};

// An invoice's reference as its rows carry it: number, date, causal.
std::string Riferimento(const char* numero, const char* data, const char* causale)
{
    std::string k(numero, 6);
    k.append(data, 8);
    k.append(causale, 3);
    return k;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 7)
        Fallito("usage: pavimento_velmexpo_00 ARCHIVE_DIR OUTPUT_FILE DEALER DEPOSIT FROM TO");
    const std::string concessionario = argv[3];
    const char* deposito = argv[4];
    const int64_t da = Cifre(argv[5], int(std::strlen(argv[5]))), a = Cifre(argv[6], int(std::strlen(argv[6])));

    // The points of sale: "Cliente_Num_NNN=CUSTOMER|CODE|name".
    std::unordered_map<std::string, std::string> punti;
    {
        const std::string file = std::string(argv[1]) + "/VE__" + concessionario + ".TXT";
        std::FILE* f = std::fopen(file.c_str(), "rb");
        if (!f)
            Fallito("dealer's file not read");
        char riga[512];
        while (std::fgets(riga, sizeof riga, f)) {
            if (std::strncmp(riga, "Cliente_Num_", 12) != 0)
                continue;
            const char* uguale = std::strchr(riga, '=');
            const char* barra = uguale ? std::strchr(uguale, '|') : nullptr;
            const char* fine = barra ? std::strchr(barra + 1, '|') : nullptr;
            if (fine)
                punti.emplace(std::string(uguale + 1, size_t(barra - uguale - 1)), std::string(barra + 1, size_t(fine - barra - 1)));
        }
        std::fclose(f);
    }

    sqlite3* db = ApriPerScrivere(argv[1]);
    // The rows of each reference, read in the store's order (key 1) and put in the order of key 2
    // within their invoice: an index seek a row would cost more than the whole job.
    std::vector<Riga> tutte;
    tutte.reserve(1 << 17);
    std::unordered_map<std::string, std::vector<int>> righe;
    Righe(db, "SELECT img FROM f8 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        if (im.n < 248 || im.at(69) != 'F' || im.at(78) != '0')
            return;
        const char* b = reinterpret_cast<const char*>(im.b);
        righe[Riferimento(b + 63, b + 54, b + 79)].push_back(int(tutte.size()));
        Riga& r = tutte.emplace_back();
        im.copia(r.chiave2, 51, 34);
        im.copia(r.data, 33, 6);
        im.copia(r.numero, 40, 6);
        im.copia(r.articolo, 10, 13);
        im.copia(r.descrizione, 147, 30);
        r.quantita = im.double_(216);
        r.valore = im.double_(240);
    });

    Uscita out(argv[2]);
    char numero[8];
    // Each invoice exported: its key 1, one after another in one buffer (each length first).
    std::string marche;
    const auto aggiungi = [&](const void* d, int n) {
        marche.append(reinterpret_cast<const char*>(&n), sizeof n);
        marche.append(static_cast<const char*>(d), size_t(n));
    };
    Righe(db, "SELECT k1, img FROM f17 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 1);
        if (std::memcmp(im.b + 21, deposito, 3) != 0 || im.at(11) != '0' || im.at(936) == '1')
            return;
        const int32_t data = im.long_(12);
        if (data < da || data > a)
            return;
        const auto punto = punti.find(std::string(reinterpret_cast<const char*>(im.b) + 30, 6));
        if (punto == punti.end())
            return;
        char testoData[8];
        Zeri(testoData, 8, uint64_t(data));
        im.copia(numero, 5, 6);
        if (im.n < 937)
            Fallito("an invoice's image without its mark");
        aggiungi(sqlite3_column_blob(s, 0), sqlite3_column_bytes(s, 0));
        // An invoice without rows writes nothing, yet is marked.
        const auto trovate = righe.find(Riferimento(numero, testoData, reinterpret_cast<const char*>(im.b) + 18));
        if (trovate == righe.end())
            return;
        std::vector<int>& ordine = trovate->second;
        std::stable_sort(ordine.begin(), ordine.end(), [&](int x, int y) {
            return std::memcmp(tutte[size_t(x)].chiave2, tutte[size_t(y)].chiave2, 34) < 0;
        });
        for (const int i : ordine) {
            const Riga& m = tutte[size_t(i)];
            char* l = out.spazio(130);
            std::memset(l, ' ', 128);
            l[128] = '\r';
            l[129] = '\n';
            Testo(l + 6 - int(concessionario.size()), int(concessionario.size()), concessionario.data(), int(concessionario.size()));
            std::memcpy(l + 6, m.data, 6);     // the document's date as AAMMGG
            std::memcpy(l + 12, m.numero, 6);  // its number
            // The delivery note's reference (11 places) stays blank.
            const std::string& codice = punto->second;
            std::memcpy(l + 29 + 8 - int(codice.size()), codice.data(), codice.size());
            l[37] = '0', l[38] = '1';
            // The article without its blanks, right-aligned in 6 (its last 6 characters).
            int inizio = 0, fine = 13;
            while (inizio < fine && m.articolo[inizio] == ' ')
                ++inizio;
            while (fine > inizio && m.articolo[fine - 1] == ' ')
                --fine;
            const int n = fine - inizio < 6 ? fine - inizio : 6;
            std::memcpy(l + 39 + 6 - n, m.articolo + fine - n, size_t(n));
            // The quantity in hundredths, the unit price in hundred-thousandths cut, not rounded.
            const auto q = int64_t(m.quantita);
            Intero(l + 45, 7, q * 100);
            std::memcpy(l + 52, "   0", 4);
            if (q == 0) {
                std::memcpy(l + 56, " 00000000", 9);
            } else {
                const auto v = int64_t(m.valore);
                Intero(l + 56, 4, v / q);
                Zeri(l + 60, 5, uint64_t((v % q) * 100000 / q));
            }
            std::memcpy(l + 65, m.descrizione, 30);
            l[95] = '1';
            out.messi(130);
        }
    });
    out.chiudi(true);

    IniziaUnita(db);
    sqlite3_stmt* u = nullptr;
    // The mark set by the store itself: no image kept or copied here (the cast keeps the image a blob).
    if (sqlite3_prepare_v2(db, "UPDATE f17 SET img = CAST(substr(img, 1, 936) || x'31' || substr(img, 938) AS BLOB) WHERE k1 = ?1",
                           -1, &u, nullptr) != SQLITE_OK)
        Fallito("marks", db);
    for (size_t p = 0; p < marche.size();) {
        int n;
        std::memcpy(&n, marche.data() + p, sizeof n);
        sqlite3_bind_blob(u, 1, marche.data() + p + sizeof n, n, SQLITE_STATIC);
        p += sizeof n + size_t(n);
        if (sqlite3_step(u) != SQLITE_DONE)
            Fallito("a mark not written", db);
        sqlite3_reset(u);
    }
    sqlite3_finalize(u);
    ConfermaUnita(db);
    sqlite3_close(db);
    return 0;
}
