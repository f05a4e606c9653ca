// The customers' listing, its floor: a line a customer in code order, every column of the common
// master (file 0), of the customer's card (file 3) and of both records' free fields, the columns
// divided by "|" and each line numbered; the two files read side by side in code order.
//
//   pavimento_velmlpar_elenco ARCHIVE_DIR OUTPUT_FILE
#include "Pavimento.h"

#include <cmath>
#include <initializer_list>

using namespace pavimento;

namespace {

// Common master (RecAnagra): CodClienteAna 1/6, RagioneSociale 7/40, IndirizzoAna 47/35,
// LocalitaAna 82/25, ProvinciaAna 107/2, CapAna 109/5, CodiceFiscale 114/16, PartitaIva 130/16,
// Telefono 146/18, Fax 164/18, LocalitaNascita 184/25, ProvinciaNascita 209/2, DataNascita Long 212,
// CodSelezione 216/4, Contatto 220/35, CampoLiberoAna1..8 255/20 275/20 296 D 304 D 312..315/1,
// Cognome 317/20, Nome 337/20, CodNazione 357/3, EMail 362/80, SitoWeb 442/80, Cellulare 522/18.
// Customer (RecClifor): TipoClFo 1/1, CodClienteAna 2/6, CodSottoconto 14/7, SaldoIniziale D 24,
// SaldoDare D 32, SaldoAvere D 40, CodPagamento 72/3, MezzoTrasporto 81/2, CodVettore 83/6,
// Porto 89/2, AspettoBeni 91/2, ZonaCli 93/2, SottozonaCli 95/3, AgenteCli 98/6, CodEsenzioneIva
// 104/2, EstremiAutorizzazione 106/8, its date Long 116, CodAbi 120/5, CodCab 125/5, ListinoCli
// 133/2, Sconto1Cli Single 136, Sconto2Cli Single 140, ScaglioneProvv 144/1, flags 145..148/1,
// Fido D 152, CampoLibero1..8 160/20 180/20 200 D 208 D 216..219/1, FlagIntra 220/1, ScorporoIva
// 223/1, UltPrezziGestione 234/1, UltPrezziProposta 235/1, ContropartitaRicavo 236/7,
// ContoCorrente 245/20, CodGruppoClFo 277/6, LivelloFatturazione Integer 284, ConsumatoreFinale 333/1.

bool Bianco(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b == 0x20 || (b >= 0x09 && b <= 0x0d) || b == 0xa0;
}

class Riga {
public:
    char* p;
    void sep() { *p++ = '|'; }
    // A text trimmed of its blanks, left-aligned in larghezza (cut).
    void testo(const char* t, int n, int larghezza)
    {
        int da = 0;
        while (n > da && Bianco(t[n - 1]))
            --n;
        while (da < n && Bianco(t[da]))
            ++da;
        Testo(p, larghezza, t + da, n - da);
        p += larghezza;
    }
    void campo(const Immagine& im, int offset, int n, int larghezza)
    {
        if (offset + n <= im.n) {
            testo(reinterpret_cast<const char*>(im.b) + offset, n, larghezza);
            return;
        }
        char t[128];
        im.copia(t, offset, n);
        testo(t, n, larghezza);
    }
    // Trimmed, right-aligned.
    void destra(const Immagine& im, int offset, int n, int larghezza)
    {
        char t[64];
        im.copia(t, offset, n);
        int da = 0;
        while (n > da && Bianco(t[n - 1]))
            --n;
        while (da < n && Bianco(t[da]))
            ++da;
        std::memset(p, ' ', size_t(larghezza - (n - da)));
        std::memcpy(p + larghezza - (n - da), t + da, size_t(n - da));
        p += larghezza;
    }
    void siNo(char c)
    {
        p[0] = c == '1' ? 'S' : 'N';
        p[1] = c == '1' ? 'i' : 'o';
        p += 2;
    }
    // Right-aligned; a text too wide fills its column with "*".
    void destraTesto(const char* t, int n, int larghezza)
    {
        if (n > larghezza) {
            std::memset(p, '*', size_t(larghezza));
            p += larghezza;
            return;
        }
        std::memset(p, ' ', size_t(larghezza - n));
        std::memcpy(p + larghezza - n, t, size_t(n));
        p += larghezza;
    }
    // The number's general text (15 significant digits, no leading zero before the point).
    void generale(double v, int larghezza)
    {
        char t[40];
        destraTesto(t, Generale(v, t), larghezza);
    }
    static int Generale(double v, char* t)
    {
        int n = 0;
        if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
            char c[24];
            Intero(c, 24, int64_t(v));
            int i = 0;
            while (c[i] == ' ')
                ++i;
            std::memcpy(t, c + i, size_t(24 - i));
            return 24 - i;
        }
        if (v < 0)
            t[n++] = '-';
        // Most figures are a few decimals' number, whose double is the nearest to it: their 15 digits
        // are those decimals (the binary value lies far nearer than half a 15th digit).
        const double modulo = std::fabs(v);
        if (modulo < 1e9) {
            int64_t scala = 10;
            for (int decimali = 1; decimali <= 6; ++decimali, scala *= 10) {
                const int64_t k = std::llround(modulo * double(scala));
                if (double(k) / double(scala) != modulo)
                    continue;
                if (k / scala) {
                    char c[24];
                    Intero(c, 24, k / scala);
                    int i = 0;
                    while (c[i] == ' ')
                        ++i;
                    std::memcpy(t + n, c + i, size_t(24 - i));
                    n += 24 - i;
                }
                int64_t resto = k % scala;
                int cifre = decimali;
                while (resto % 10 == 0)
                    resto /= 10, --cifre;
                t[n++] = '.';
                Zeri(t + n, cifre, uint64_t(resto));
                return n + cifre;
            }
        }
        const long double a = std::fabs(static_cast<long double>(v));
        // The places of the whole part, and the decimals that make 15 significant digits.
        int cifre = 0;
        long double dieci = 1;
        while (dieci <= a) {
            dieci *= 10;
            ++cifre;
        }
        if (cifre == 0)
            while (a * dieci * 10 < 1 && cifre > -20) {
                dieci /= 10;
                --cifre;
            }
        int decimali = 15 - cifre;
        long double scala = 1;
        for (int k = 0; k < decimali; ++k)
            scala *= 10;
        uint64_t m = uint64_t(std::llroundl(a * scala));
        while (decimali > 0 && m % 10 == 0) {
            m /= 10;
            --decimali;
        }
        uint64_t potenza = 1;
        for (int k = 0; k < decimali; ++k)
            potenza *= 10;
        const uint64_t intera = m / potenza, resto = m % potenza;
        if (intera) {
            char c[24];
            Intero(c, 24, int64_t(intera));
            int i = 0;
            while (c[i] == ' ')
                ++i;
            std::memcpy(t + n, c + i, size_t(24 - i));
            n += 24 - i;
        }
        if (decimali) {
            t[n++] = '.';
            Zeri(t + n, decimali, resto);
            n += decimali;
        }
        return n;
    }
    // A date AAAAMMGG as GG/MM/AAAA, blanks for none.
    void data(int32_t v, int larghezza)
    {
        if (v == 0) {
            std::memset(p, ' ', size_t(larghezza));
            p += larghezza;
            return;
        }
        char t[10];
        Zeri(t + 6, 4, uint64_t(v / 10000));
        Zeri(t + 3, 2, uint64_t(v / 100 % 100));
        Zeri(t, 2, uint64_t(v % 100));
        t[2] = t[5] = '/';
        testo(t, 10, larghezza);
    }
    // A discount: a whole value as its digits and two decimals, a zero "0".
    void sconto(float v, int larghezza)
    {
        if (v == 0) {
            destraTesto("0", 1, larghezza);
            return;
        }
        if (v != std::trunc(v) || std::fabs(v) >= 1e7f)
            Fallito("a discount with decimals");
        char c[24];
        Intero(c, 24, int64_t(v));
        int i = 0;
        while (c[i] == ' ')
            ++i;
        char t[28];
        const int n = 24 - i;
        std::memcpy(t, c + i, size_t(n));
        std::memcpy(t + n, ",00", 3);
        destraTesto(t, n + 3, larghezza);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        Fallito("usage: pavimento_velmlpar_elenco ARCHIVE_DIR OUTPUT_FILE");
    sqlite3* db = Apri(argv[1]);
    sqlite3_stmt* clienti = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT img FROM f3 ORDER BY k1", -1, &clienti, nullptr) != SQLITE_OK)
        Fallito("customers", db);
    bool altro = sqlite3_step(clienti) == SQLITE_ROW;
    Uscita out(argv[2]);
    int64_t progressivo = 0;
    Righe(db, "SELECT img FROM f0 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine a = ImmagineDi(s, 0);
        // The customer's card of the same code, found reading on in key order.
        Immagine c{};
        while (altro) {
            c = ImmagineDi(clienti, 0);
            char chiave[7] = {'C'};
            a.copia(chiave + 1, 1, 6);
            char sua[7];
            c.copia(sua, 1, 7);
            const int confronto = std::memcmp(sua, chiave, 7);
            if (confronto == 0)
                break;
            if (confronto > 0)
                return;
            altro = sqlite3_step(clienti) == SQLITE_ROW;
        }
        if (!altro)
            return;
        Riga r{out.spazio(2048)};
        char* const inizio = r.p;
        Intero(r.p, 6, ++progressivo);
        r.p += 6;
        r.sep();
        // The common master.
        const struct {
            short offset, n, larghezza;
        } comuni[] = {{1, 6, 6},     {7, 40, 40},   {47, 35, 35},  {109, 5, 5},   {82, 25, 25},
                      {107, 2, 2},   {146, 18, 18}, {164, 18, 18}, {522, 18, 18}, {130, 11, 11},
                      {114, 16, 16}, {362, 40, 40}, {442, 60, 60}, {220, 35, 35}};
        for (const auto& k : comuni) {
            r.campo(a, k.offset, k.n, k.larghezza);
            r.sep();
        }
        char t[64];
        a.copia(t, 317, 20);
        t[20] = ' ';
        a.copia(t + 21, 337, 20);
        r.testo(t, 40, 40);
        r.sep();
        a.copia(t, 184, 25);
        t[25] = ' ';
        a.copia(t + 26, 209, 2);
        r.testo(t, 28, 28);
        r.sep();
        r.data(a.long_(212), 10);
        r.sep();
        r.campo(a, 216, 4, 4);
        r.sep();
        r.campo(a, 357, 3, 3);
        r.sep();
        r.siNo(c.at(333));
        r.sep();
        // The customer's card.
        r.campo(c, 72, 3, 3);
        r.sep();
        r.generale(c.double_(152), 13);
        r.sep();
        r.campo(c, 14, 7, 7);
        r.sep();
        r.campo(c, 236, 7, 7);
        r.sep();
        r.campo(c, 93, 2, 2);
        r.sep();
        r.campo(c, 95, 3, 3);
        r.sep();
        r.campo(c, 277, 6, 6);
        r.sep();
        r.siNo(c.at(220));
        r.sep();
        r.campo(c, 104, 2, 2);
        r.sep();
        r.campo(c, 106, 8, 8);
        r.sep();
        r.data(c.long_(116), 10);
        r.sep();
        r.siNo(c.at(234));
        r.sep();
        r.siNo(c.at(235));
        r.sep();
        r.campo(c, 120, 5, 5);
        r.sep();
        r.campo(c, 125, 5, 5);
        r.sep();
        r.campo(c, 245, 20, 20);
        r.sep();
        r.campo(c, 98, 6, 6);
        r.sep();
        r.campo(c, 144, 1, 2);
        r.sep();
        r.campo(c, 133, 2, 2);
        r.sep();
        r.sconto(c.single(136), 5);
        r.sep();
        r.sconto(c.single(140), 5);
        r.sep();
        {
            char f[20];
            int n = 0;
            for (const int o : {145, 146, 147, 148, 223}) {
                f[n++] = c.at(o) == '1' ? 'S' : 'N';
                f[n++] = c.at(o) == '1' ? 'i' : 'o';
                f[n++] = '|';
            }
            const int16_t livello = c.integer(284);
            if (livello < 0 || livello > 9)
                Fallito("a level of more than a digit");
            f[n++] = char('0' + livello);
            r.testo(f, n, 17);
            r.sep();
        }
        r.destra(c, 83, 6, 6);
        r.sep();
        r.destra(c, 81, 2, 2);
        r.sep();
        r.campo(c, 91, 2, 2);
        r.sep();
        r.destra(c, 89, 2, 2);
        r.sep();
        const double iniziale = c.double_(24), dare = c.double_(32), avere = c.double_(40);
        r.generale(iniziale, 13);
        r.sep();
        r.generale(dare, 13);
        r.sep();
        r.generale(avere, 13);
        r.sep();
        r.generale(iniziale + dare - avere, 13);
        r.sep();
        // The free fields, the customer's and then the common master's.
        for (const Immagine* im : std::initializer_list<const Immagine*>{&c, &a}) {
            const int o = im == &c ? 160 : 255;
            const int d = im == &c ? 200 : 296;
            r.campo(*im, o, 20, 20);
            r.sep();
            r.campo(*im, o + 20, 20, 20);
            r.sep();
            r.generale(im->double_(d), 13);
            r.sep();
            r.generale(im->double_(d + 8), 13);
            r.sep();
            for (int k = 0; k < 4; ++k) {
                r.campo(*im, d + 16 + k, 1, 2);
                r.sep();
            }
        }
        *r.p++ = '\r';
        *r.p++ = '\n';
        out.messi(int(r.p - inizio));
        altro = sqlite3_step(clienti) == SQLITE_ROW;
    });
    sqlite3_finalize(clienti);
    out.chiudi();
    sqlite3_close(db);
    return 0;
}
