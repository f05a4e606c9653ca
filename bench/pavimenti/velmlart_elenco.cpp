// The articles' listing, its floor: a numbered line an article in code order with every column of
// the article (file 1), of its stock card in a deposit (file 4) and its price in two lists with their
// discounts (file 29), the columns divided by "|"; an article with a second description has a
// second line holding it. The three files are read side by side in the order of their keys.
//
//   pavimento_velmlart_elenco ARCHIVE_DIR OUTPUT_FILE DEPOSIT LIST LIST DECIMALS QUANTITY_DECIMALS
#include "Pavimento.h"

#include <cmath>
#include <vector>

using namespace pavimento;

namespace {

// Article (RecAngart): CodArt 1/13, DescrArt 14/30, DescrArt2 44/30, UnMisPrinc 74/2, UnMisSec 76/2,
// Capacita Single 80, PesoLordo Single 84, PesoNetto Single 88, GruppoMerc 92/2, SottogruppoMerc 94/3,
// CodStatistico 97/4, CodIvaArt 101/3, ContropRicavi 105/7, CodCategoria 119/13, CodFornitore Long
// 148 (four), UltimoCostoAcq Double 272, CostoStandard Double 324, CodVuoto 332/30, CodContenitore
// 362/30, CodContrVendita 392/15, GradoColore 407/15, TipoVino 422/4, AnnoProd 426/4, ArtConfezione
// 430/1, ContrSuCont 431/1, PezziConfezione Integer 462, NomenclaturaComb 464/8, ProvinciaOrigine
// 472/2, NazioneOrigine 474/3, MassaUnitaria Double 480, DescrUMSupplem 488/10, MoltUMSupplem
// Double 500, IndicatoreMN 554/1.
// Stock card (RecConart): key 1/22 (deposit, article, "000000"), LottoRiordino Long 68, ScortaMinima
// Long 72, ScortaMassima Long 76, DataUltVendita Long 80, then Doubles: GiacenzaIniziale 84,
// ValGiacenzaIniziale 92, FabbisognoProd 100, QtaDaProdurre 108, QtaInLavorazione 116, QtaImpegnata
// 124, ValImpegnato 132, QtaOrdinata 140, ValOrdinato 148, CarichiFornitore 156, CarichiInterni 164,
// AltriCarichi 172, ValCarichi 180, ScarichiVendita 188, ScarichiInterni 196, AltriScarichi 204,
// ValVenduto 212, ProgrLibero1..4 260 268 276 284; ProgrLibero5, 6 Long 292, 296.
// Price (RecListino): key 1/18 (deposit, article, list), PrezzoListino Double 56, ScontoListino1
// Single 64, ScontoListino2 Single 68.

constexpr int W = 10;  // the numeric columns

class Riga {
public:
    char* p;
    void sep() { *p++ = '|'; }
    // Right-aligned; a text too wide fills its column with "*".
    void destra(const char* t, int n, int larghezza)
    {
        if (n > larghezza) {
            std::memset(p, '*', size_t(larghezza));
        } else {
            Bianchi(p, larghezza - n);
            std::memcpy(p + larghezza - n, t, size_t(n));
        }
        p += larghezza;
        sep();
    }
    void testo(const char* t, int n, int larghezza)
    {
        n = Rifilato(t, n);
        if (n > larghezza)
            n = larghezza;
        std::memcpy(p, t, size_t(n));
        Bianchi(p + n, larghezza - n);
        p += larghezza;
        sep();
    }
    // n blanks, a word at a time (the line's buffer has room past its end).
    static void Bianchi(char* d, int n)
    {
        static const char otto[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
        for (int i = 0; i < n; i += 8)
            std::memcpy(d + i, otto, 8);
    }
    void campo(const Immagine& im, int offset, int n, int larghezza)
    {
        char t[64];
        testo(Byte(im, offset, n, t), n, larghezza);
    }
    // The general text of a number.
    void generale(double v, int larghezza)
    {
        char t[48];
        destra(t, Generale(v, t), larghezza);
    }
    // A number rounded to decimali decimals with a decimal comma, "0" for a zero.
    void numero(double v, int larghezza, int decimali)
    {
        char t[48];
        int n;
        if (v == 0) {
            t[0] = '0';
            n = 1;
        } else if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
            n = 0;
            if (v < 0)
                t[n++] = '-';
            n += CifreDi(t + n, uint64_t(std::fabs(v)));
            if (decimali > 0) {
                t[n++] = ',';
                std::memset(t + n, '0', size_t(decimali));
                n += decimali;
            }
        } else {
            if (decimali < 1)
                Fallito("a figure with decimals in a column without");
            n = Arrotonda(v, decimali, 15, t);
        }
        destra(t, n, larghezza);
    }
    // v rounded half up to decimali decimals from its first cifre significant digits, as text.
    // Away from a half, the value itself rounds the same: the digits are needed only near one.
    static int Arrotonda(double v, int decimali, int cifre, char* t)
    {
        static const double dieci[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
        static const uint64_t interi[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
        const double modulo = std::fabs(v);
        if (decimali <= 6 && modulo < 1e9) {
            const double x = modulo * dieci[decimali];
            const double giu = std::floor(x);
            const double resto = x - giu;
            const double margine = cifre == 15 ? x * 1e-12 + 1e-12 : x * 1e-6 + 1e-6;
            if (std::fabs(resto - 0.5) > margine) {
                const uint64_t q = uint64_t(giu) + (resto > 0.5 ? 1 : 0);
                int n = 0;
                if (v < 0 && q != 0)
                    t[n++] = '-';
                n += CifreDi(t + n, q / interi[decimali]);
                t[n++] = ',';
                Zeri(t + n, decimali, q % interi[decimali]);
                return n + decimali;
            }
        }
        uint64_t m;
        int e;
        Forma(modulo, cifre, m, e);
        return Arrotondato(v < 0, m, cifre, e, decimali, t);
    }
    // A single's seven digits rounded to decimali decimals.
    void single(float v, int larghezza, int decimali)
    {
        if (v == 0 || (std::fabs(v) < 1e7f && v == std::trunc(v))) {
            numero(double(v), larghezza, decimali);
            return;
        }
        char t[48];
        destra(t, Arrotonda(double(v), decimali, 7, t), larghezza);
    }
    // A single's general text (seven digits), its end kept when wider.
    void singleADestra(float v, int larghezza)
    {
        char t[48];
        const int n = Generale(double(v), t, 7);
        const int da = n > larghezza ? n - larghezza : 0;
        destra(t + da, n - da, larghezza);
    }
    void siNo(char c, const char* si, const char* no)
    {
        std::memcpy(p, c == '1' ? si : no, 2);
        p += 2;
        sep();
    }
};

// A file read in key order beside the articles: the records of each article's key, in turn.
class Accanto {
public:
    Accanto(sqlite3* db, const char* sql, const char* deposito)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK)
            Fallito(sql, db);
        sqlite3_bind_blob(s_, 1, deposito, 3, SQLITE_TRANSIENT);
        avanti();
    }
    ~Accanto() { sqlite3_finalize(s_); }
    // Moves to the first record whose key from offset 1 is not below chiave; whether its key begins so.
    bool su(const char* chiave, int n)
    {
        while (c_) {
            const int c = std::memcmp(im_.b + 1, chiave, size_t(n));
            if (c >= 0)
                return c == 0;
            avanti();
        }
        return false;
    }
    const Immagine& immagine() const { return im_; }
    void avanti()
    {
        c_ = sqlite3_step(s_) == SQLITE_ROW;
        if (c_) {
            im_ = ImmagineDi(s_, 0);
            if (im_.n < 32)
                Fallito("a record shorter than its key");
        }
    }

private:
    sqlite3_stmt* s_ = nullptr;
    bool c_ = false;
    Immagine im_{};
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 8)
        Fallito("usage: pavimento_velmlart_elenco ARCHIVE_DIR OUTPUT_FILE DEPOSIT LIST LIST DECIMALS QUANTITY_DECIMALS");
    const char* deposito = argv[3];
    const char* listini[2] = {argv[4], argv[5]};
    const int d = int(Cifre(argv[6], int(std::strlen(argv[6])))), q = int(Cifre(argv[7], int(std::strlen(argv[7]))));
    sqlite3* db = Apri(argv[1]);
    Accanto schede(db, "SELECT img FROM f4 WHERE k1 >= ?1 ORDER BY k1", deposito);
    Accanto prezzi(db, "SELECT img FROM f29 WHERE k1 >= ?1 ORDER BY k1", deposito);
    Uscita out(argv[2]);
    int64_t progressivo = 0;
    // The second line: blanks between the bars, where the description's column holds the second one.
    std::vector<char> seconda;
    int posDescrizione = 0;
    static const double zeri[80] = {};
    const Immagine senzaScheda{reinterpret_cast<const unsigned char*>(zeri), int(sizeof zeri)};
    Righe(db, "SELECT img FROM f1 ORDER BY k1", [&](sqlite3_stmt* s) {
        const Immagine a = ImmagineDi(s, 0);
        char chiave[22];
        std::memcpy(chiave, deposito, 3);
        a.copia(chiave + 3, 1, 13);
        std::memcpy(chiave + 16, "000000", 6);
        // The stock card; without one every figure is zero.
        Immagine c = senzaScheda;
        double esistenza = 0, disponibilita = 0;
        if (schede.su(chiave, 22)) {
            c = schede.immagine();
            esistenza = c.double_(84) + c.double_(156) + c.double_(164) + c.double_(172) - c.double_(188) -
                        c.double_(196) - c.double_(204);
            disponibilita = esistenza - c.double_(124) - c.double_(116) - c.double_(108) - c.double_(100) + c.double_(140);
        }
        // The prices of the two lists.
        struct {
            double prezzo = 0;
            float sconto1 = 0, sconto2 = 0;
            bool trovato = false;
        } listino[2];
        for (bool su = prezzi.su(chiave, 16); su; prezzi.avanti(), su = prezzi.su(chiave, 16)) {
            const Immagine& p = prezzi.immagine();
            for (int k = 0; k < 2; ++k)
                if (!listino[k].trovato && p.at(17) == listini[k][0] && p.at(18) == listini[k][1]) {
                    listino[k] = {p.double_(56), p.single(64), p.single(68), true};
                }
        }

        Riga r{out.spazio(4096)};
        char* const inizio = r.p;
        // A row number wider than its column is shown as asterisks, as the listing does.
        if (++progressivo > 999999)
            std::memcpy(r.p, "******", 6);
        else
            Intero(r.p, 6, progressivo);
        r.p += 6;
        r.sep();
        r.campo(a, 1, 13, 13);
        {
            char t[6];
            a.copia(t, 92, 2);
            t[2] = '/';
            a.copia(t + 3, 94, 3);
            r.testo(t, 6, 6);
        }
        r.campo(a, 74, 2, 2);
        r.campo(a, 119, 13, 13);
        r.campo(a, 392, 15, 11);
        r.campo(a, 332, 30, 13);
        r.campo(a, 362, 30, 13);
        r.generale(a.integer(462), 5);
        r.campo(a, 101, 3, 3);
        r.campo(a, 105, 7, 7);
        posDescrizione = int(r.p - inizio);
        r.campo(a, 14, 30, 30);
        r.campo(a, 407, 6, 6);
        r.campo(a, 413, 9, 9);
        r.campo(a, 422, 4, 5);
        r.campo(a, 426, 4, 5);
        r.single(a.single(88), 7, 3);
        r.single(a.single(84), 7, 3);
        r.siNo(a.at(430), "SI", "NO");
        r.siNo(a.at(431), "SI", "NO");
        for (int k = 0; k < 4; ++k)
            r.generale(a.long_(148 + 4 * k), 6);
        r.numero(a.double_(324), W, d);
        r.numero(a.double_(272), W, d);
        {
            char t[8];
            a.copia(t, 464, 8);
            const char* u = t;
            const int n = Rifilato(u, 8);
            r.destra(u, n, 8);
        }
        r.campo(a, 472, 2, 2);
        r.campo(a, 474, 3, 3);
        r.numero(a.double_(480), 9, 5);
        r.campo(a, 488, 10, 10);
        r.numero(a.double_(500), 9, 5);
        r.siNo(a.at(554), "Si", "No");
        r.singleADestra(a.single(80), 7);
        r.campo(a, 76, 2, 2);
        r.campo(a, 97, 4, 4);

        // The stock card's columns.
        const double vendite = c.double_(188), venduto = c.double_(212);
        const double prezzoVendita = vendite == 0 ? 0.0 : venduto / vendite;
        const double caricati = c.double_(156) + c.double_(164) + c.double_(172) + c.double_(84);
        const double prezzoCarico = caricati == 0 ? 0.0 : (c.double_(92) + c.double_(180)) / caricati;
        r.numero(esistenza, W, q);
        r.numero(disponibilita, W, q);
        r.numero(prezzoVendita, W, d);
        r.numero(prezzoCarico, W, d);
        r.numero(c.long_(72), W, q);
        r.numero(c.long_(68), W, q);
        r.numero(c.long_(76), W, q);
        r.numero(c.double_(84), W, q);
        r.numero(c.double_(92), W, d);
        r.numero(c.double_(156), W, q);
        r.numero(c.double_(164), W, q);
        r.numero(c.double_(172), W, q);
        r.numero(c.double_(180), W, d);
        r.numero(c.double_(188), W, q);
        r.numero(c.double_(196), W, q);
        r.numero(c.double_(204), W, q);
        r.numero(c.double_(212), W, d);
        if (const int32_t data = c.long_(80); data == 0) {
            std::memset(r.p, ' ', 10);
            r.p += 10;
            r.sep();
        } else {
            if (data < 10000000 || data > 99999999)
                Fallito("a date of other than eight digits");
            char t[10];
            Zeri(t + 6, 4, uint64_t(data / 10000));
            Zeri(t + 3, 2, uint64_t(data / 100 % 100));
            Zeri(t, 2, uint64_t(data % 100));
            t[2] = t[5] = '/';
            r.testo(t, 10, 10);
        }
        r.numero(c.double_(124), W, q);
        r.numero(c.double_(132), W, d);
        r.numero(c.double_(140), W, q);
        r.numero(c.double_(148), W, d);
        r.numero(prezzoVendita - prezzoCarico, W, d);
        r.numero(prezzoCarico == 0 ? 0.0 : (prezzoVendita - prezzoCarico) / prezzoCarico * 100, 6, 2);
        {
            const double prezzo = listino[0].prezzo != 0 ? listino[0].prezzo : listino[1].prezzo;
            const double costo = a.double_(272);
            r.numero(costo > 0 && prezzo > 0 ? (prezzo - costo) / costo * 100 : 0.0, 6, 2);
        }
        r.numero(c.double_(260), W, q);
        r.numero(c.double_(268), W, q);
        r.numero(c.double_(276), W, d);
        r.numero(c.double_(284), W, d);
        r.numero(c.long_(292), W, q);
        r.numero(c.long_(296), W, q);
        for (const auto& l : listino) {
            if (l.prezzo == 0) {
                r.numero(0, 6, 2);
                r.numero(0, 6, 2);
            } else {
                r.single(l.sconto1, 6, 2);
                r.single(l.sconto2, 6, 2);
            }
            r.numero(l.prezzo, W, d);
        }
        const int lunghezza = int(r.p - inizio);
        *r.p++ = '\r';
        *r.p++ = '\n';
        if (seconda.empty()) {
            seconda.assign(inizio, inizio + lunghezza);
            for (char& ch : seconda)
                if (ch != '|')
                    ch = ' ';
        }
        char riserva[30];
        const char* due = Byte(a, 44, 30, riserva);
        const char* u = due;
        if (Rifilato(u, 30) > 0) {
            std::memcpy(r.p, seconda.data(), seconda.size());
            std::memcpy(r.p + posDescrizione, due, 30);
            r.p += seconda.size();
            *r.p++ = '\r';
            *r.p++ = '\n';
        }
        out.messi(int(r.p - inizio));
    });
    out.chiudi();
    sqlite3_close(db);
    return 0;
}
