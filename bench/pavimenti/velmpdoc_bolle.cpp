// The delivery notes' floor: stampate notes of one deposit and series, spread over all its notes as
// the benchmark asks for them (note 1 + k * notes / stampate), each laid out as the notes' print
// module lays out a note of one page: the company (file 14, AZ1-AZ4) and the deposit (file 14),
// then per note its header (file 16, by key 1), its customer (file 0), its payment (file 55) and
// its rows (file 8, by key 2, the note's reference). The module's texts are the floor's own.
//
//   pavimento_velmpdoc_bolle ARCHIVE_DIR OUTPUT_FILE DEPOSIT SERIES STAMPATE [parts]
// With "parts" each note goes to a file of its own, OUTPUT_FILE.0001 on, as the program's run
// writes them; without, all into OUTPUT_FILE.
#include "Pavimento.h"

#include <optional>
#include <string>

using namespace pavimento;

namespace {

// Record fields (offset, width) of the images read.
// Company (RecAzienda, file 14): AZ1 RagioneSociale 15/40; AZ2 address 83/25, post code 108/5,
// town 113/25, province 138/2; AZ3 fiscal code 116/16, VAT number 132/16.
// Deposit (RecDeposito, "DP "): DescrDeposito 15/20.
// Note (RecTBolle): DepBol 1/3, SerieBol 4/1, NumBol 5/6, TipoDocBol 11/1, ClienteBol 16/6,
// DepDocBol 32/3, CausaleBol 41/3, DataBol Long 44, payment 60/3, transport kinds 158/8,
// transporter 166/6, weight Single 180, parcels Integer 188, departure Long 192 and time 196/4,
// destination 200/6.
// Party (RecAnagra): name 7/40, address 47/35, town 82/25, province 107/2, post code 109/5, VAT 130/16.
// Payment (RecTPagame): description 4/30.
// Movement (RecMovmag): CodArt 10/13, DescrMov 147/30, UnMisMov 207/2, QtaMov Double 216,
// ColliMov Integer 256; key 2 the reference 51/34, its last three bytes the row's number.

constexpr int RigheCorpo = 20;

// A line put together in place: fields laid at their columns over blanks, written without its
// trailing blanks and with the module's line end.
struct Riga {
    char b[160];
    int n = 0;
    Riga& testo(const char* t)
    {
        const int k = int(std::strlen(t));
        std::memcpy(b + n, t, size_t(k));
        n += k;
        return *this;
    }
    Riga& campo(const Immagine& im, int offset, int larghezza)
    {
        im.copia(b + n, offset, larghezza);
        for (int i = 0; i < larghezza; ++i)
            if (b[n + i] == '\0')
                b[n + i] = ' ';
        n += larghezza;
        return *this;
    }
    Riga& spazi(int k)
    {
        std::memset(b + n, ' ', size_t(k));
        n += k;
        return *this;
    }
    Riga& intero(int larghezza, int64_t v)
    {
        Intero(b + n, larghezza, v);
        n += larghezza;
        return *this;
    }
    // A date AAAAMMGG as GG/MM/AAAA.
    Riga& data(int32_t v)
    {
        char d[8];
        Zeri(d, 8, uint64_t(v));
        char* p = b + n;
        p[0] = d[6], p[1] = d[7], p[2] = '/', p[3] = d[4], p[4] = d[5], p[5] = '/';
        std::memcpy(p + 6, d, 4);
        n += 10;
        return *this;
    }
    void in(Uscita& out)
    {
        const int k = Lunghezza(b, n);
        char* d = out.spazio(k + 2);
        std::memcpy(d, b, size_t(k));
        d[k] = '\r';
        d[k + 1] = '\n';
        out.messi(k + 2);
        n = 0;
    }
};

// The one row of a query by a key (null when there is none); its image stays valid until the
// statement is reset.
struct Lettura {
    sqlite3_stmt* s = nullptr;
    Lettura(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            Fallito(sql, db);
    }
    ~Lettura() { sqlite3_finalize(s); }
    bool leggi(const char* chiave, int n, Immagine& im)
    {
        sqlite3_reset(s);
        sqlite3_bind_blob(s, 1, chiave, n, SQLITE_STATIC);
        // A range's end: the key followed by the highest byte.
        char fine[40];
        if (sqlite3_bind_parameter_count(s) > 1 && n < int(sizeof fine)) {
            std::memcpy(fine, chiave, size_t(n));
            fine[n] = '\xff';
            sqlite3_bind_blob(s, 2, fine, n + 1, SQLITE_TRANSIENT);
        }
        if (sqlite3_step(s) != SQLITE_ROW)
            return false;
        im = ImmagineDi(s, 0);
        return true;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if ((argc != 6 && (argc != 7 || std::strcmp(argv[6], "parts") != 0)) || std::strlen(argv[3]) != 3 ||
        std::strlen(argv[4]) != 1)
        Fallito("usage: pavimento_velmpdoc_bolle ARCHIVE_DIR OUTPUT_FILE DEPOSIT SERIES STAMPATE [parts]");
    const bool parti = argc == 7;
    const char* deposito = argv[3];
    const char serie = argv[4][0];
    int64_t stampate = Cifre(argv[5], int(std::strlen(argv[5])));
    sqlite3* db = Apri(argv[1]);

    // The company's records and the deposit's, read once, kept as images of their own.
    Lettura tabella(db, "SELECT img FROM f14 WHERE k1 = ?1");
    std::string tenute[5];
    Immagine az[4], dep{};
    const auto tieni = [&](int i, const char* tipo, const char* codice) {
        char k[13];
        std::memset(k, ' ', sizeof k);
        std::memcpy(k, tipo, 3);
        std::memcpy(k + 3, codice, std::strlen(codice));
        Immagine im{};
        tenute[i] = tabella.leggi(k, 13, im) ? Campo(im, 0, 160) : std::string(160, ' ');
        return Immagine{reinterpret_cast<const unsigned char*>(tenute[i].data()), 160};
    };
    for (int i = 0; i < 4; ++i) {
        const char tipo[4] = {'A', 'Z', char('1' + i), '\0'};
        az[i] = tieni(i, tipo, "");
    }
    dep = tieni(4, "DP ", deposito);

    // The notes: the series' highest number is how many it holds, as they run from 1.
    char inizio[4] = {deposito[0], deposito[1], deposito[2], serie};
    int64_t bolle = 0;
    {
        Lettura ultima(db, "SELECT k1 FROM f16 WHERE k1 > ?1 AND k1 < ?2 ORDER BY k1 DESC LIMIT 1");
        Immagine im{};
        if (ultima.leggi(inizio, 4, im) && im.n >= 10)
            bolle = Cifre(reinterpret_cast<const char*>(im.b) + 4, 6);
    }
    if (bolle == 0)
        Fallito("no notes in the series");
    // A smaller company prints each of its notes.
    if (stampate > bolle)
        stampate = bolle;

    Lettura testata(db, "SELECT img FROM f16 WHERE k1 = ?1");
    Lettura cliente(db, "SELECT img FROM f0 WHERE k1 = ?1");
    Lettura pagamento(db, "SELECT img FROM f55 WHERE k1 = ?1");
    sqlite3_stmt* righe = nullptr;
    const char* sqlRighe = "SELECT k2, img FROM f8 WHERE k2 > ?1 AND k2 < ?2 ORDER BY k2, k1";
    if (sqlite3_prepare_v2(db, sqlRighe, -1, &righe, nullptr) != SQLITE_OK)
        Fallito(sqlRighe, db);

    std::optional<Uscita> uscita;
    if (!parti)
        uscita.emplace(argv[2]);
    std::string nomeParte = std::string(argv[2]) + ".0000";
    Riga r;
    std::string corpo[RigheCorpo];
    for (int64_t k = 0; k < stampate; ++k) {
        const int64_t numero = 1 + k * bolle / stampate;
        char chiave[10];
        std::memcpy(chiave, inizio, 4);
        Intero(chiave + 4, 6, numero);
        Immagine t{};
        if (!testata.leggi(chiave, 10, t))
            Fallito("a note is missing");
        // What this layout leaves out must be blank in the note: another destination, transporter or
        // transport kind would print from records the floor does not read.
        if (!t.vuoto(158, 8) || Cifre(reinterpret_cast<const char*>(t.b) + 166, 6) != 0 ||
            Cifre(reinterpret_cast<const char*>(t.b) + 200, 6) != 0)
            Fallito("a note with a destination, transporter or transport kind");
        const int32_t data = t.long_(44);

        // Its rows, from number 000 on while they follow one another; of equal keys the first.
        char riferimento[31];
        std::memcpy(riferimento, deposito, 3);
        Zeri(riferimento + 3, 8, uint64_t(data));
        riferimento[11] = t.at(4);
        t.copia(riferimento + 12, 5, 6);
        riferimento[18] = t.at(11);
        Zeri(riferimento + 19, 8, uint64_t(data));
        riferimento[27] = '0';
        t.copia(riferimento + 28, 41, 3);
        int n = 0;
        sqlite3_reset(righe);
        sqlite3_bind_blob(righe, 1, riferimento, sizeof riferimento, SQLITE_STATIC);
        char fine[sizeof riferimento + 1];
        std::memcpy(fine, riferimento, sizeof riferimento);
        fine[sizeof riferimento] = '\xff';
        sqlite3_bind_blob(righe, 2, fine, sizeof fine, SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(righe)) == SQLITE_ROW) {
            const char* k2 = static_cast<const char*>(sqlite3_column_blob(righe, 0));
            if (sqlite3_column_bytes(righe, 0) != 34)
                continue;
            const int64_t riga = Cifre(k2 + 31, 3);
            if (riga < n)
                continue;
            if (riga > n)
                break;
            if (n == RigheCorpo)
                Fallito("a note of more than one page");
            const Immagine m = ImmagineDi(righe, 1);
            Riga& c = r;
            c.campo(m, 10, 13).testo(" ").campo(m, 147, 30).testo(" ").campo(m, 207, 2).testo(" ");
            const double q = m.double_(216);
            const int64_t centesimi = int64_t(q * 100 + (q < 0 ? -0.5 : 0.5));
            Decimale(c.b + c.n, 12, centesimi * 10, 2);
            c.n += 12;
            c.testo(" ");
            const int16_t colli = m.integer(256);
            if (colli != 0)
                c.intero(5, colli);
            corpo[n].assign(c.b, size_t(c.n));
            c.n = 0;
            ++n;
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            Fallito(sqlRighe, db);
        if (n == 0)
            Fallito("a note without rows");

        char codice[6];
        t.copia(codice, 16, 6);
        Immagine a{};
        const bool anagrafica = cliente.leggi(codice, 6, a);
        static const unsigned char nulla[1] = {' '};
        if (!anagrafica)
            a = {nulla, 0};

        if (parti) {
            uscita.reset();
            Zeri(nomeParte.data() + nomeParte.size() - 4, 4, uint64_t(k + 1));
            uscita.emplace(nomeParte.c_str());
        }
        Uscita& out = *uscita;
        // The module's lines, in order.
        r.in(out);
        r.campo(az[0], 15, 40).spazi(12).testo("DOCUMENTO DI TRASPORTO").in(out);
        r.campo(az[1], 83, 25).testo(" ").campo(az[1], 108, 5).testo(" ").campo(az[1], 113, 25).testo(" ");
        r.campo(az[1], 138, 2).in(out);
        r.testo("P.IVA ").campo(az[2], 132, 16).testo("  C.F. ").campo(az[2], 116, 16).in(out);
        r.testo("D.D.T. N. ").campo(t, 5, 6);
        if (t.at(4) != ' ')
            r.testo("/").campo(t, 4, 1);
        r.testo(" del ").data(data).spazi(16).testo("Pagina 1").in(out);
        r.testo("Destinatario: ").campo(a, 7, 40).testo("  Cod. cliente: ").intero(6, Cifre(codice, 6)).in(out);
        r.spazi(14).campo(a, 47, 35).in(out);
        r.spazi(14).campo(a, 109, 5).testo(" ").campo(a, 82, 25);
        if (!a.vuoto(107, 2))
            r.testo("(").campo(a, 107, 2).testo(")");
        r.in(out);
        r.spazi(14).testo("P.IVA ").campo(a, 130, 16).in(out);
        r.testo("Luogo di destinazione:").in(out);
        r.in(out);
        r.testo("Causale del trasporto:                       Porto:").in(out);
        r.testo("Pagamento: ");
        Immagine p{};
        char codicePagamento[3];
        t.copia(codicePagamento, 60, 3);
        if (pagamento.leggi(codicePagamento, 3, p))
            r.campo(p, 4, 30);
        else
            r.spazi(30);
        r.testo(" Deposito: ").campo(dep, 15, 20).in(out);
        static const char trattini[] = "----------------------------------------------------------------------------";
        r.testo(trattini).in(out);
        r.testo("Articolo      Descrizione                    UM    Quantita' Colli").in(out);
        r.testo(trattini).in(out);
        for (int i = 0; i < RigheCorpo; ++i) {
            if (i < n)
                r.testo(corpo[i].c_str());
            r.in(out);
        }
        r.testo(trattini).in(out);
        r.in(out);
        r.testo("Aspetto dei beni:                       N. colli: ").intero(5, t.integer(188));
        r.testo("  Peso kg: ").intero(8, int64_t(t.single(180))).in(out);
        r.testo("Trasporto a cura del:").in(out);
        r.testo("Inizio trasporto: ").data(t.long_(192)).testo(" ore ").campo(t, 196, 2).testo(".").campo(t, 198, 2);
        r.testo("  Vettore:").in(out);
        r.in(out);
        r.testo("Firma del conducente ______________  Firma del destinatario ______________").in(out);
    }
    sqlite3_finalize(righe);
    uscita.reset();
    sqlite3_close(db);
    return 0;
}
