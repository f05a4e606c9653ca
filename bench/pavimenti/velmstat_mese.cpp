// The general statistic by month, its floor: a deposit's sales to customers of each month of a
// period and of the period before, from the movements (file 8), their causals (file 15) and the
// articles (file 1); the twelve months' lines and the total's, as the statistic prints them.
//
//   pavimento_velmstat_mese ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO FROM_BEFORE TO_BEFORE   (AAAAMMGG)
#include "Statistica.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

using namespace pavimento;

namespace {

// Movement (RecMovmag): CodDep 1/3, CodArt 10/13, DataReg 23/8, StornoMov 78/1, CodCausale 79/3,
// IndClFo 129/1, QtaMov Double 216, ValoreMov Double 240.
// Causal (RecCaum, "CM "): CodTabella 1/3, CodCaum 4/3, Controp 42/1, SegnoCausale 93/1.
// Article (RecAngart): CodArt 1/13, GruppoMerc 92/2.

struct Mese {
    double importo[2] = {0, 0};  // this period, the one before
    float quantita[2] = {0, 0};
};

// v's share of totale in hundredths with a comma, right-aligned in 6, then "%|"; blank without one.
char* Quota(char* p, int64_t v, int64_t totale)
{
    if (v == 0 || totale == 0) {
        std::memcpy(p, "      %|", 8);
        return p + 8;
    }
    const bool negativo = (v < 0) != (totale < 0);
    const int64_t a = v < 0 ? -v : v, t = totale < 0 ? -totale : totale;
    int64_t c = a * 10000 / t;
    if (2 * (a * 10000 % t) >= t)
        ++c;
    char testo[24];
    int n = 0;
    if (negativo && c != 0)
        testo[n++] = '-';
    char cifre[20];
    Intero(cifre, 20, c / 100);
    int i = 0;
    while (cifre[i] == ' ')
        ++i;
    std::memcpy(testo + n, cifre + i, size_t(20 - i));
    n += 20 - i;
    testo[n++] = ',';
    testo[n++] = char('0' + c % 100 / 10);
    testo[n++] = char('0' + c % 10);
    std::memset(p, ' ', size_t(6 - n));
    std::memcpy(p + 6 - n, testo, size_t(n));
    std::memcpy(p + 6, "%|", 2);
    return p + 8;
}

}  // namespace

int main(int argc, char** argv)
{
    const Statistica st = ApriStatistica(argc, argv, "usage: pavimento_velmstat_mese ARCHIVE_DIR OUTPUT_FILE DEPOSIT FROM TO FROM_BEFORE TO_BEFORE");
    const char* deposito = st.deposito;
    const int64_t* da = st.da;
    const int64_t* a = st.a;
    sqlite3* db = st.db;
    const auto& causali = st.causali;
    const auto& articoli = st.articoli;

    Mese mesi[14];
    std::string codice(13, ' ');
    Righe(db, "SELECT img FROM f8", [&](sqlite3_stmt* s) {
        const Immagine im = ImmagineDi(s, 0);
        if (im.n < 248 || std::memcmp(im.b + 1, deposito, 3) != 0)
            return;
        const char* b = reinterpret_cast<const char*>(im.b);
        const auto causale = causali.find(std::string(b + 79, 3));
        if (causale == causali.end())
            return;
        if (im.at(129) != '1' && im.at(129) != 'C')
            return;
        codice.assign(b + 10, 13);
        if (codice == "-C           " || codice == "-D           " || !articoli.count(codice))
            return;
        const int64_t data = Cifre(b + 23, 8);
        const int periodo = data >= da[0] && data <= a[0] ? 0 : data >= da[1] && data <= a[1] ? 1 : -1;
        if (periodo < 0)
            return;
        const int mese = int(data / 100 % 100);
        if (mese < 1 || mese > 12)
            Fallito("a movement of no month");
        double q = im.double_(216), v = im.double_(240);
        if (im.at(78) == '1')
            q = -q, v = -v;
        if (causale->second == 1)
            q = -q, v = -v;
        Mese& m = mesi[mese];
        m.importo[periodo] += v;
        m.quantita[periodo] = float(m.quantita[periodo] + q);
    });
    for (int i = 1; i <= 12; ++i)
        for (int k = 0; k < 2; ++k) {
            mesi[13].importo[k] += mesi[i].importo[k];
            mesi[13].quantita[k] = float(mesi[13].quantita[k] + mesi[i].quantita[k]);
        }

    static const char* const nomi[14] = {"",        "Gennaio",  "Febbraio", "Marzo",     "Aprile",
                                         "Maggio",  "Giugno",   "Luglio",   "Agosto",    "Settembre",
                                         "Ottobre", "Novembre", "Dicembre", "Totale"};
    Uscita out(argv[2]);
    const int64_t totale[2] = {Intera(mesi[13].importo[0]), Intera(mesi[13].importo[1])};
    int64_t progressivoValore = 0, progressivoQuantita = 0;
    for (int i = 1; i <= 13; ++i) {
        char* const inizio = out.spazio(256);
        char* p = inizio;
        *p++ = '|';
        Testo(p, 9, nomi[i], int(std::strlen(nomi[i])));
        p += 9;
        *p++ = '|';
        const Mese& m = mesi[i];
        const int64_t q0 = Intera(m.quantita[0]), q1 = Intera(m.quantita[1]);
        const int64_t v0 = Intera(m.importo[0]), v1 = Intera(m.importo[1]);
        if (i < 13)
            progressivoValore += v0, progressivoQuantita += q0;
        p = Cella(p, 7, q0);
        p = Cella(p, 15, v0);
        p = Quota(p, v0, totale[0]);
        p = Cella(p, 7, q1);
        p = Cella(p, 15, v1);
        p = Quota(p, v1, totale[1]);
        p = Cella(p, 7, q0 - q1);
        p = Cella(p, 15, v0 - v1);
        p = Cella(p, 7, progressivoQuantita);
        p = Cella(p, 15, progressivoValore);
        // The line completed to the page's width and closed.
        std::memset(p, ' ', size_t(131 - (p - inizio)));
        p = inizio + 131;
        *p++ = '|';
        *p++ = '\r';
        *p++ = '\n';
        out.messi(int(p - inizio));
    }
    out.chiudi();
    sqlite3_close(db);
    return 0;
}
