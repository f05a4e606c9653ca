/*
 * Selects the stock movements of a period and prints them as numbered register lines with their
 * litres. InitCatForTap loads the tables; EsaminaMovMag then scans the movements, collects a
 * sortable line for each that passes its tests, and in a second pass hands them in order to
 * stampaRiga. Maintenance and verification do their work inside the scan and have no second pass.
 * Articles, causals and counterparts are kept between movements until the generation of
 * consultazioni_ changes, which verificaLetti checks. A step that wants the run to end sets
 * UscitaDaStampa to "s".
 */
#include "VELMRTRA/Regcom.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "registers/Campi.h"
#include "registers/Causali.h"
#include "registers/Movimento.h"
#include "registers/Scansione.h"
#include "registers/Progressivi.h"
#include "shared/codec/Cp1252.h"
#include "shared/helpers/FormattaColonna.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace cellarix::velmrtra {

namespace A = rec::RecAngart;
namespace M = rec::RecMovmag;
using registri::parte;

namespace {

// A line's bytes before its number of arrival, of a print (the fields of a movement's line in the
// shared list) and of one that groups a causal (the causal besides).
constexpr qsizetype kLungaRiga = registri::LunghezzaChiaveMovimento;
// The fields of an ungrouped line add up to 50 bytes; the three of the causal make 53. The number
// of arrival starts right after them.
constexpr qsizetype kLungaRaggruppata = kLungaRiga + M::CodCausale.width;

// Column widths 6, 8, 8, 30, 12, 12, 18 and 30 with eight bars make the 132 characters of the
// page. The widths stampaRiga gives its columns have to stay the same as these.
const QString kRigaTratti = QStringLiteral(
    "------|--------|--------|------------------------------|------------|------------|------------------|------------------------------|");
// The intra-community layout fills the same 132 characters with widths 6, 8, 8, 30, 14, 10, 7, 37
// and 3 and nine bars.
const QString kTrattiIntra = QStringLiteral(
    "------|--------|--------|------------------------------|--------------|----------|-------|-------------------------------------|---|");

// An overflowing text counts as 0, so a restriction that holds one is treated as not set instead
// of ending the run with an exception.
double valore(const QString& t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

// The arguments are copies, so the caller's text stays as it was whatever the formatting does to
// its own.
QString colonna(QString v, int16_t tipo, int16_t larghezza, int16_t decimali = 0)
{
    return FormattaColonna(v, tipo, larghezza, decimali);
}

// A date AAAAMMGG as GG/MM/AA.
QString dataBreve(const QString& aaaammgg)
{
    return colonna(aaaammgg, 3, 6);
}

// The value of the number's general text (15 significant digits), without making the text.
double arrotondato(double v)
{
    // At 15 digits the sum 0.30000000000000004 is written as 0.3 and read back as 0.3. The longest
    // such text, with sign, point and exponent, is well within 32 characters.
    char cifre[32];
    const auto scritto = std::to_chars(cifre, cifre + sizeof cifre, v, std::chars_format::general, 15);
    double letto = 0;
    // An infinity, a NaN or a failed conversion takes the slower way through the text itself.
    if (!std::isfinite(v) || scritto.ec != std::errc() || std::from_chars(cifre, scritto.ptr, letto).ec != std::errc())
        return valore(vb::Str(v));
    return letto;
}

QString numero(double litri)
{
    return vb::Str(litri).trimmed();
}

QString testoTipo(int16_t tipo)
{
    // Made once and shared, because the scan asks for one of these texts for each movement that
    // gets as far as its causal. Other values, a negative one among them, are formatted on the
    // spot.
    static const QString cifre[] = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                    QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                                    QStringLiteral("8"), QStringLiteral("9")};
    return tipo >= 0 && tipo <= 9 ? cifre[tipo] : QString::number(tipo);
}

// A line beneath a register line, into sotto: its column bars, and prima followed by testo over
// the description column.
QByteArrayView rigaSotto(RigaByte& sotto, QByteArrayView riga, QByteArrayView prima, QByteArrayView testo = {})
{
    // The description column starts at byte 25, after 6 + 8 + 8 characters and three bars; a
    // shorter line is written from its end.
    const qsizetype kDa = qMin<qsizetype>(25, riga.size());
    sotto.clear();
    sotto.riempi(riga.size(), ' ');
    // Eight bytes at a time: each bar stays, any other byte becomes a blank.
    constexpr quint64 kBarre = 0x7c7c7c7c7c7c7c7cu, kSette = 0x7f7f7f7f7f7f7f7fu;
    qsizetype i = 0;
    for (; i + 8 <= riga.size(); i += 8) {
        quint64 otto;
        std::memcpy(&otto, riga.data() + i, 8);
        // A bar gives 0 in its byte, any other character something else. For '-' it is 0x2d ^ 0x7c
        // = 0x51, and 0x51 + 0x7f = 0xd0 has the high bit set; for a bar 0 + 0x7f has not. Masking
        // with 0x7f before the sum keeps a carry from reaching the next byte.
        const quint64 x = otto ^ kBarre;
        // The high bit of each byte that is no bar, then 0x7c ^ 0x5c = ' ' there.
        const quint64 altre = (((x & kSette) + kSette) | x) & ~kSette;
        // Shifted down, each high bit becomes a 1 in its own byte, so the product puts 0x5c
        // exactly where there is no bar.
        const quint64 fatti = kBarre ^ ((altre >> 7) * 0x5c);
        char b[8];
        std::memcpy(b, &fatti, 8);
        sotto.sovrascrivi(i, QByteArrayView(b, 8));
    }
    // The last bytes, at most seven, go one by one; only bars need writing, since sotto is already
    // filled with blanks.
    for (; i < riga.size(); ++i)
        if (riga[i] == '|')
            sotto.sovrascrivi(i, QByteArrayView("|", 1));
    const qsizetype fine = kDa + prima.size() + testo.size();
    // A text that runs past the end of the line widens sotto first, so that both pieces are
    // written over bytes that exist.
    if (fine > sotto.size())
        sotto.riempi(fine - sotto.size(), ' ');
    sotto.sovrascrivi(kDa, prima);
    sotto.sovrascrivi(kDa + prima.size(), testo);
    // The view looks into sotto, so it has to be used before the next line beneath is built there.
    return sotto.vista();
}

}  // namespace

QString TitoloRegistro(const QString& azienda, bool intra)
{
    // Cutting or filling the name to 40 characters keeps the sheet number at the same place
    // whatever the company is called.
    const QString nome = vb::padCut(azienda, 40);
    if (intra)
        return QStringLiteral("== OPERAZIONI INTRACOMUNITARIE DEI PRODOTTI SOGGETTI AD ACCISA Societa': ") + nome +
               QStringLiteral(" Foglio n. 0000 ===");
    return QStringLiteral("===  R E G I S T R O   GENERALE DI CARICO SCARICO      Societa': ") + nome +
           QStringLiteral("         Foglio n. 0000 ===");
}

// schedaVuota_ is a blank card built once; MarcaDefinitiva starts each card it reads from a copy
// of it.
Regcom::Regcom() : articolo_(A::type), schedaVuota_(rec::RecConart::type) {}

// Empties the results and tables of a print. InitCatForTap has to run again before the next scan:
// with the litre tables empty, aggiungiLitri drops whatever it is given.
void Regcom::ReimpostaStampa()
{
    PMovMag = 0;
    DesCau.clear();
    TpCaus.clear();
    tabelle.svuota();
    LitriCarico.clear();
    LitriScarico.clear();
    OrdMovMag.clear();
}

void Regcom::InitCatForTap(bool intra)
{
    registri::OpzioniTabelle o;
    o.sottogruppoCat = SottogruppoCat;
    o.NCatVin = NCatVin;
    o.NFormati = NFormati;
    // Only the intra-community register prints an excise amount, so only there is a rate looked up
    // for each category: its price in list "97" of deposit "000". A price that cannot be read
    // gives 0, and stampaRiga then leaves the amount blank. The handle is copied so that the
    // function does not hold on to this object.
    if (intra) {
        const qintptr h = handle;
        o.accisa = [h](const QString& codCat) {
            namespace L = rec::RecListino;
            rec::Record l(L::type);
            l.set(L::DepListino, u"000");
            l.set(L::CodArt, codCat);
            l.set(L::CodListino, u"97");
            host::LetturaEqRec32(h, 29, 1, l.image(), 0);
            return host::SpGetErcode() == host::ErcodeFatto ? l.get(L::PrezzoListino) : 0.0;
        };
    }
    tabelle.InitCatForTap(handle, o, titolo);
    consultazioni_.inizia(handle, unitaAperta);
    generazione_ = consultazioni_.generazione();
    // The kept articles hold positions in the tables just rebuilt, so they cannot outlive them.
    // generazione_ is taken after inizia, so that the first verificaLetti compares with the state
    // this run starts from.
    articoli_.clear();
    controparti_.clear();
    causali_.clear();
    dimenticaVisti();
    colonneNome_.clear();
    litri_.clear();
    // Categories are numbered from 1, with 0 for none, hence one row more than there are
    // categories.
    LitriCarico.assign(tabelle.PCatVin() + 1, {});
    LitriScarico.assign(tabelle.PCatVin() + 1, {});
}

// Drops what was kept once consultazioni_ reports another generation. Pointers and references into
// the maps end here too, so a caller asks again after this call instead of using an older one.
// litri_ stays, because it depends on nothing but the number rounded.
void Regcom::verificaLetti()
{
    const quint64 g = consultazioni_.generazione();
    if (g != generazione_) {
        articoli_.clear();
        controparti_.clear();
        causali_.clear();
        dimenticaVisti();
        colonneNome_.clear();
        generazione_ = g;
    }
}

// Both shortcuts point into articoli_ and causali_, so they have to be reset whenever those maps
// are emptied; otherwise the next look-up would follow a pointer to an entry that is gone.
void Regcom::dimenticaVisti()
{
    articoloVisto_ = nullptr;
    causaliViste_.fill({});
}

namespace {

// Two codes of n bytes (1 to 16) alike, a word or two at a time.
inline bool ugualiCorti(const char* a, const char* b, qsizetype n)
{
    std::uint64_t x, y, z, w;
    // The first eight and the last eight bytes overlap and together cover any length from 8 to 16:
    // for the 13 bytes of an article code they are bytes 0 to 7 and 5 to 12.
    if (n >= 8) {
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        std::memcpy(&z, a + n - 8, 8);
        std::memcpy(&w, b + n - 8, 8);
        return ((x ^ y) | (z ^ w)) == 0;
    }
    return std::memcmp(a, b, std::size_t(n)) == 0;
}

}  // namespace

// Returns the article kept for a code, reading it at the first request, or null if there is none.
// The pointer leads into articoli_ and callers hold it while other articles are added, so the map
// must not move its entries. It ends when verificaLetti or InitCatForTap empties the map.
Regcom::Articolo* Regcom::articolo(QByteArrayView codice)
{
    // The scan reads an article's movements one after another: the article of the last look-up
    // is most often the one asked for again.
    if (articoloVisto_ && codice.size() == articoloVistoN_ && ugualiCorti(codice.data(), articoloVistoCodice_, codice.size()))
        return articoloVisto_->image.isEmpty() ? nullptr : articoloVisto_;
    auto it = articoli_.find(registri::chiaveByte(codice));
    if (it == articoli_.end()) {
        // An article that cannot be read is kept too, with an empty image, so its other movements
        // do not look for it again.
        Articolo a;
        if (const QByteArray* letto = consultazioni_.articolo(codice)) {
            const rec::Record r(A::type, *letto);
            a.image = r.image();
            a.codArt = r.get(A::CodArt);
            a.tv = r.get(A::GruppoMerc).toUpper() == QLatin1String("TV");
            a.categoria = r.get(A::SottogruppoMerc).toUpper() == SottogruppoCat;
            a.codCategoria = r.bytes(A::CodCategoria).toByteArray();
            const QString cat = r.get(A::CodCategoria);
            a.conCategoria = !cat.trimmed().isEmpty();
            a.catVino = tabelle.CercaCatVino(cat);
            QString colonna;
            AccodaColonna(colonna, QStringView(a.catVino).left(30), 0, 30);
            // The description column is kept already formatted and encoded, so that stampaRiga
            // only has to append its bytes.
            a.colDescrizione = cp1252::encode(colonna);
            a.posCategoria = registri::PosizioneCategoria(a.catVino);
            a.capacita = r.get(A::Capacita);
            // Position 0 means that the capacity is not among the known formats; formatoNoto and
            // the litre calculation rely on it.
            a.posFormato = tabelle.CercaFormato(a.capacita);
            a.codVuoto = r.get(A::CodVuoto);
        }
        it = articoli_.emplace(std::string(registri::chiaveByte(codice)), std::move(a)).first;
    }
    // An empty code or one longer than the buffer is not remembered. The article remembered before
    // stays valid, because a code is compared with it only when the lengths agree.
    if (codice.size() >= 1 && codice.size() <= qsizetype(sizeof articoloVistoCodice_)) {
        articoloVisto_ = &it->second;
        articoloVistoN_ = codice.size();
        std::memcpy(articoloVistoCodice_, codice.data(), std::size_t(codice.size()));
    }
    return it->second.image.isEmpty() ? nullptr : &it->second;
}

// Rounds to 15 digits and keeps the result, since the same capacity and quantity come back often.
// The key is the bit pattern, so no two different products share a result.
double Regcom::litri(double prodotto)
{
    const quint64 chiave = std::bit_cast<quint64>(prodotto);
    auto it = litri_.constFind(chiave);
    if (it == litri_.constEnd())
        it = litri_.insert(chiave, arrotondato(prodotto));
    return *it;
}

bool Regcom::altraCategoria(Articolo& a)
{
    // The field has three states: negative until asked, then 0 or 1. It becomes 1 only if the
    // category has a card of its own and that card is not in the subgroup of this register; a
    // category without a card leaves the article in.
    if (a.altraCategoria < 0) {
        const Articolo* categoria = articolo(a.codCategoria);
        a.altraCategoria = categoria && !categoria->categoria;
    }
    return a.altraCategoria == 1;
}

// Leaves the article's record in articolo_, where Manutenzione reads its groups. When the answer
// is false articolo_ still holds the article before, so it may be read only after a true.
bool Regcom::EsisteArticolo(const QString& codice)
{
    const Articolo* a = articolo(cp1252::encode(codice));
    if (!a)
        return false;
    articolo_.image() = a->image;
    return true;
}

// Keeps the causal together with its 18-character print column. The column is made first, because
// c is moved away in the return.
Regcom::CausaleLetta Regcom::letta(registri::Causale c)
{
    QString colonna;
    AccodaColonna(colonna, c.DesCau, 0, 18);
    return {std::move(c), cp1252::encode(colonna)};
}

const QByteArray& Regcom::colonnaNome(int32_t codice, QByteArrayView tipo, QStringView nome)
{
    // The code is shifted by eight bits to make room for the type byte: code 12 with type 'C' (67)
    // gives 12 * 256 + 67 = 3139. Codes of 0 or less share key 0, which no positive code can give;
    // stampaRiga passes an empty name for them.
    const qint64 chiave = codice > 0 ? (qint64(codice) << 8) | (tipo.isEmpty() ? 0 : quint8(tipo[0])) : 0;
    return colonneNome_(chiave, [&] {
        QString c;
        AccodaColonna(c, nome, 0, 30);
        return cp1252::encode(c);
    });
}

namespace {

// A causal's key among those read: its code (at most 7 bytes) and whether it is swapped; the
// bytes after it are zero.
std::string_view chiaveCausale(QByteArrayView codice, bool storno, char (&chiave)[8])
{
    std::memset(chiave, 0, sizeof chiave);
    const qsizetype n = qMin<qsizetype>(codice.size(), 7);
    std::copy_n(codice.data(), n, chiave);
    chiave[n] = storno ? '1' : '0';
    // "245" not swapped becomes "2450", swapped "2451", each four bytes long. The view looks into
    // the caller's buffer, which has to outlive it.
    return std::string_view(chiave, std::size_t(n + 1));
}

}  // namespace

Regcom::CausaleVista& Regcom::causaleVista(std::string_view k, const char (&chiave)[8])
{
    std::uint64_t parola;
    std::memcpy(&parola, chiave, 8);
    // The top four bits of the product choose one of 16 slots, so causaliViste_ needs that many.
    // Two causals may meet in one slot: the later one takes it over, and the earlier is found
    // again through the map.
    CausaleVista& v = causaliViste_[((parola + k.size()) * 0x9E3779B97F4A7C15u) >> 60];
    if (!(v.parola == parola && v.lunghezza == k.size()))
        v = {parola, k.size(), nullptr};
    return v;
}

Regcom::CausaleLetta* Regcom::causaleTenuta(std::string_view k, CausaleVista& vista)
{
    // An empty slot is filled from causali_, so the next request for the same causal skips the
    // map. Null means that the causal has not been read yet.
    if (!vista.causale) {
        auto it = causali_.find(k);
        if (it != causali_.end())
            vista.causale = &it->second;
    }
    return vista.causale;
}

// The look-up of the silent scan: null where no causal can be had without a question. Nothing is
// kept for that case, so the scan that may ask starts afresh with it.
const Regcom::CausaleLetta* Regcom::causaleSenzaDomanda(QByteArrayView codice, bool storno)
{
    char chiave[8];
    const std::string_view k = chiaveCausale(codice, storno, chiave);
    CausaleVista& vista = causaleVista(k, chiave);
    if (CausaleLetta* c = causaleTenuta(k, vista))
        return c;
    std::optional<registri::Causale> c = consultazioni_.causaleSenzaDomanda(codice, storno);
    if (!c)
        return nullptr;
    return vista.causale = &causali_.emplace(std::string(k), letta(std::move(*c))).first->second;
}

// The look-up that may put a question to the user. A causal that was read is kept; any other goes
// into causaleNonTenuta_, which the next such causal overwrites, so the reference returned is good
// only until then.
const Regcom::CausaleLetta& Regcom::causale(QByteArrayView codice, bool storno)
{
    char chiave[8];
    const std::string_view k = chiaveCausale(codice, storno, chiave);
    CausaleVista& vista = causaleVista(k, chiave);
    if (CausaleLetta* c = causaleTenuta(k, vista))
        return *c;
    registri::Causale c = consultazioni_.causale(codice, storno);
    if (c.letta)
        return *(vista.causale = &causali_.emplace(std::string(k), letta(std::move(c))).first->second);
    // A missing or faulty causal is not kept, and what was looked up may have changed while its
    // question waited.
    causaleNonTenuta_ = letta(std::move(c));
    verificaLetti();
    return causaleNonTenuta_;
}

registri::Controparte Regcom::controparte(int32_t codice, QByteArrayView tipo)
{
    // Code and type together identify a counterpart, since the same number may occur under
    // different types. The look-up itself wants the code as six digits: 12 is asked for as
    // "000012".
    const qint64 chiave = (qint64(codice) << 8) | (tipo.isEmpty() ? 0 : quint8(tipo[0]));
    auto it = controparti_.constFind(chiave);
    if (it == controparti_.constEnd())
        it = controparti_.insert(chiave, consultazioni_.controparte(QStringLiteral("%1").arg(codice, 6, 10, QLatin1Char('0')),
                                                                    cp1252::decode(tipo)));
    return *it;
}

void Regcom::aggiungiLitri(std::vector<std::array<double, kColonneDeposito>>& t, int categoria, double litri)
{
    // Category 0 stands for an article without a category; it is ignored here, as are a category
    // or a deposit column outside the table, so callers need not check first.
    if (categoria <= 0 || categoria >= int(t.size()) || IndDeposito < 0 || IndDeposito >= kColonneDeposito)
        return;
    t[categoria][IndDeposito] += litri;
}

void Regcom::impostaIndDeposito(const Selezioni& s, QByteArrayView deposito)
{
    // With a single deposit chosen, all litres go into the first column.
    if (!s.TuttiIDepositi) {
        IndDeposito = 0;
        return;
    }
    // Movements of one deposit often follow each other, and the column found for the last one
    // still holds. EsaminaMovMag empties ultimoDeposito_ at the start, so a column from an earlier
    // run is not taken over.
    if (deposito == ultimoDeposito_)
        return;
    for (int i = 0; i < NDepositi && i < s.Depositi.size(); ++i) {
        if (registri::uguale(deposito, QStringView(s.Depositi[i]).left(3))) {
            IndDeposito = i;
            break;
        }
    }
    ultimoDeposito_ = deposito.toByteArray();
}

bool Regcom::formatoNoto(int16_t posizione, float capacita, const QString& codArt)
{
    // Position 0 is a fault only when there is a capacity to look up; an article with capacity 0
    // has no format to miss.
    if (posizione != 0 || capacita == 0)
        return true;
    // A No stops the scan; the run then ends as after any stop.
    if (!registri::SegnalaFormatoSconosciuto(registri::FormatoSconosciuto::Domanda, codArt, titolo)) {
        UscitaDaStampa = QStringLiteral("s");
        return false;
    }
    return true;
}

void Regcom::costruisciTestata(const Selezioni& s)
{
    // The list must already have its ten lines, because they are filled by index; whatever is not
    // set below stays blank.
    QStringList& t = pagina.RigheTestata;
    for (QString& r : t)
        r.clear();
    t[9] = QString(132, u'*');
    // The row of asterisks is set for a verification too, which has no other heading.
    if (s.Tstampa == 2)
        return;
    t[0] = QString(132, u'=');
    t[2] = t[0];
    t[1] = TitoloRegistro(LeggiAzienda(handle), s.Solo_Intra);
    QString deposito;
    if (!s.TuttiIDepositi) {
        deposito = s.DepositoScelto + QStringLiteral(" - ");
    } else {
        deposito = QStringLiteral(" Tutti - ");
        if (!opzioni.DepEsclusi.isEmpty()) {
            deposito += QStringLiteral(" Esclusi Dep. ");
            // Excluding 003 and 005 gives " Tutti -  Esclusi Dep. 003-005-".
            for (const QString& d : opzioni.DepEsclusi)
                deposito += d + QLatin1Char('-');
        }
    }
    QString tipo;
    if (s.Tstampa == 1)
        tipo = QStringLiteral("STAMPA DEFINITIVA");
    else if (s.Solo_Intra)
        tipo = QStringLiteral("(Art.37 del D.L.vo 26/10/1995 n. 504)");
    else
        tipo = QStringLiteral("STAMPA DI PROVA  ");
    t[3] = QStringLiteral("     Da Data: ") + s.TData + QStringLiteral("     A data: ") + s.TDataF +
           QStringLiteral("   -  Deposito:") + deposito + tipo;
    if (s.Solo_Intra) {
        t[4] = kTrattiIntra;
        t[5] = QStringLiteral("Progr.|Data    |Numero  |Descrizione Categoria         |Carico/Scarico| Importo  "
                              "|Causale|Rag.Sociale Cliente/Fornitore        |Sta|");
        t[6] = QStringLiteral("Riga  |Documen.|Documen.|                              |    Litri     | Accisa   "
                              "|       |                                     |to |");
    } else {
        t[4] = kRigaTratti;
        t[5] = QStringLiteral("Progr.|Data    |Numero  |Descrizione Categoria         |   Carico   |  Scarico   "
                              "|Causale di        |Rag.Sociale Cliente/Fornitore |");
        t[6] = QStringLiteral("Riga  |Documen.|Documen.|                              |   Litri    |  Litri     "
                              "|Magazzino         |                              |");
    }
    // The rule under the column titles repeats the one above them, whichever layout was chosen.
    t[7] = t[4];
}

// The group of consecutive lines being summed. chiave is the first 38 bytes of the line: two
// dates, progressive, article and causal; it is empty while no group is open. A group whose
// quantities add up to 0 prints no line.
struct Regcom::Gruppo {
    QByteArray chiave;
    int conteggio = 0;
    double quantita = 0;
};

// Expects InitCatForTap to have run. OKSflegga at 1 makes it a maintenance run whatever kind of
// print s asks for. One record, mov, serves the scan, the print and the writing of the marks in
// turn, so nothing may count on its content from one step to the next.
void Regcom::EsaminaMovMag(const Selezioni& s, const AzioniForm& form)
{
    const bool manutenzione = OKSflegga == 1;
    const bool verifica = s.Tstampa == 2;
    const bool raggruppa = !opzioni.Causale_Raggr.isEmpty();
    const bool definitiva = s.Tstampa == 1 && !manutenzione;
    registri::AvanzamentoScansione pannello(form.pannello);

    PMovMag = 0;
    MovMagPre = 0;
    pagina.inizia();
    OkRaggruppato = 0;
    UltimaData.clear();
    UscitaDaStampa.clear();
    ultimoDeposito_.clear();
    IndDeposito = 0;
    // The numbering goes on from the last line already printed. The intra-community register
    // starts at 1, and in a maintenance run PMovMag counts the movements changed.
    if (!s.Solo_Intra && !manutenzione)
        PMovMag = registri::UltimaRiga(ProgrDep);
    costruisciTestata(s);

    using registri::TestoCampo;
    // The movement's fields are read as their bytes: a scan of a year must not make a text of
    // each field of each movement.
    const auto comeTesto = [](QByteArrayView campo) { return TestoCampo(campo).vista().toString(); };
    // PosInd counts from 1. Both cases mean printed, because ScriviMarche writes a small 'c' over
    // an 'S' and a capital over anything else.
    const auto giaStampato = [&](const rec::Record& m) {
        const QByteArrayView flag = m.bytes(M::FlagRegistri);
        return PosInd >= 1 && PosInd <= flag.size() && (flag[PosInd - 1] == 'C' || flag[PosInd - 1] == 'c');
    };

    // The options stay as they are for the run.
    const bool restrizioni = opzioni.FleggaRegistriCantina == QLatin1String("SI") ||
                             opzioni.SFleggaRegistriCantina == QLatin1String("SI");
    qsizetype scelti = 0;
    char cifre[10];
    rec::Record mov(M::type);
    // A run that keeps what its scan read prints from the fields a line reads of its movement
    // besides its key, kept beside the line; a definitive one keeps the images too, for its marks
    // to be written over after the print.
    static_assert(M::StornoMov.offset + M::StornoMov.width == M::CodCausale.offset &&
                  M::DescrMov.offset + M::DescrMov.width == M::DescrMov2.offset);
    // Neighbouring fields are kept as one stretch, which the assertion on their offsets
    // guarantees. A further field that stampaRiga reads from the movement has to be listed here as
    // well, unless it is part of the line's key; otherwise the print would not get it back from
    // the scan.
    registri::CampiMovimento campi{{M::StornoMov.offset, M::StornoMov.width + M::CodCausale.width},
                                   {M::Lotto.offset, M::Lotto.width},
                                   {M::IndClFo.offset, M::IndClFo.width},
                                   {M::CodClFo.offset, M::CodClFo.width},
                                   {M::DescrMov.offset, M::DescrMov.width + M::DescrMov2.width},
                                   {M::QtaMov.offset, M::QtaMov.width}};
    // And what a definitive print's mark reads.
    if (definitiva) {
        // MarcaDefinitiva adds the value to the card and looks at the first flag, neither of which
        // a line prints.
        campi.aggiungi({{M::ValoreMov.offset, M::ValoreMov.width}, {M::FlagRegistri.offset, M::FlagRegistri.width}});
        campi.limita(registri::CampiMovimento::kLimiteConImmagini);
    }
    char conservati[registri::CampiMovimento::kMassimi];
    // The scan goes silent by key 1 while no two lines tie before their number of arrival: then the
    // sorted lines are the same either way. A maintenance run, which rewrites what it reads, and a
    // verification, whose sums follow the order, go by key 2.
    using registri::EsitoScansione;
    // Reads the movements once and fills OrdMovMag. With muta nothing may be shown or asked: a
    // movement that would need it sets chiederebbe instead, and the scan is given up to be made
    // again with muta false.
    const auto scansione = [&](bool muta) {
        // Each line ends with its number of arrival, which also finds its kept image.
        immagini.clear();
        // The marks and the fields after them are alike in most movements.
        immagini.condividiCode(M::FlagRegistri.offset);
        // Lines, count and earlier movements start from nothing each time, since a silent scan
        // given up halfway has already added to them.
        OrdMovMag.clear();
        scelti = 0;
        MovMagPre = 0;
        verificaLetti();
        // The print trusts the fields kept by this scan only while the generation is still this
        // one.
        generazioneScansione_ = generazione_;
        bool chiederebbe = false;
        // The causal of the movement; none, and the scan starts again, where it would ask.
        // It lasts until the next causal asked for.
        const auto causaleDi = [&](bool storno) -> const registri::Causale* {
            if (!muta)
                return &causale(mov.bytes(M::CodCausale), storno).causale;
            const CausaleLetta* c = causaleSenzaDomanda(mov.bytes(M::CodCausale), storno);
            chiederebbe = !c;
            return c ? &c->causale : nullptr;
        };
        // Tests one movement; each return before the collecting step drops it. verificaLetti comes
        // first, so that the article looked up below belongs to the present generation.
        const auto movimento = [&] {
            verificaLetti();
            const QByteArrayView codArt = mov.bytes(M::CodArt);
            // Only a code that begins with a dash or a blank is "-C" or "-D" once trimmed.
            const auto primo = codArt.isEmpty() ? std::uint8_t(0) : std::uint8_t(codArt[0]);
            // Looking at the first byte avoids trimming every code. Bytes from 0x7F up are judged
            // as characters, because a no-break space counts as a space too.
            const bool trattino = !codArt.isEmpty() && (primo == '-' || ((primo <= 0x20 || primo >= 0x7F) &&
                                                                         QChar(registri::carattere(char(primo))).isSpace()));
            const QByteArrayView codice = trattino ? registri::senzaSpazi(codArt) : QByteArrayView();
            const bool meno_C = codice == "-C";
            const bool flagC = giaStampato(mov);
            const bool storno = mov.bytes(M::StornoMov) == "1";
            const int32_t cliFor = mov.get(M::CodClFo);
            // 1. The register's articles only.
            Articolo* art = articolo(codArt);
            if (art) {
                // An article of group "TV" has to be in the register's subgroup; after that, any
                // article is dropped if its category belongs to another one.
                if (art->tv && !art->categoria)
                    return;
                if (art->conCategoria && altraCategoria(*art))
                    return;
            } else if (meno_C || codice == "-D") {
                if (SottogruppoCat == QLatin1String("CAO"))
                    return;
                // A code "-C" or "-D" without a card can be judged only by its causal. Other codes
                // without a card go on, and step 8 drops them unless the run is maintenance.
                const registri::Causale* c = causaleDi(storno);
                if (!c || c->FlCausVin == QLatin1String("2"))
                    return;
            }
            // 2. Already printed.
            if (!s.Solo_Intra && !manutenzione && flagC && opzioni.RiStampa == QLatin1String("NO"))
                return;
            // 3. Deposit.
            const QByteArrayView deposito = mov.bytes(M::CodDep);
            if (!s.TuttiIDepositi ? !registri::uguale(deposito, CodDepSel)
                                  : std::any_of(opzioni.DepEsclusi.cbegin(), opzioni.DepEsclusi.cend(),
                                                [&](const QString& d) { return registri::uguale(deposito, d); }))
                return;
            // 4.
            pannello([&] {
                return QStringLiteral("  Esame Movimento ") + comeTesto(codArt) + QStringLiteral("n.doc.") +
                       mov.get(M::NumDoc) + QLatin1Char('/') + mov.get(M::TipoDocMov) + QStringLiteral(" del ") +
                       dataBreve(mov.get(M::DataDocMov));
            });
            // 5. Causal.
            const registri::Causale* letta = causaleDi(storno);
            // Only a silent scan gets no causal, and causaleDi has already noted that it would
            // ask.
            if (!letta)
                return;
            const registri::Causale& c = *letta;
            DesCau = c.DesCau;
            TpCaus = testoTipo(c.tipo);
            // Ends the run and not just this movement.
            if (c.tipo == registri::CausaleInterrotta) {
                UscitaDaStampa = QStringLiteral("s");
                return;
            }
            // A causal of type 0 neither loads nor unloads, so a print has no use for it;
            // maintenance treats the movement all the same.
            if (c.tipo == 0 && !manutenzione)
                return;
            if (!manutenzione &&
                (muta ? !registri::DifettoMovimento(mov).isEmpty() : !registri::MovimentoStampabile(mov, titolo))) {
                // A defect found silently calls for the second scan, where MovimentoStampabile can
                // tell the user. In that scan the movement is simply dropped.
                chiederebbe = muta;
                return;
            }
            // 6. Intra-community: registered counterparts only.
            if (s.Solo_Intra) {
                if (cliFor < 1)
                    return;
                // A text that begins with '0' marks a counterpart the intra-community register
                // does not list. stampaRiga leaves this first character out of the name.
                if (controparte(cliFor, mov.bytes(M::IndClFo)).testo.startsWith(QLatin1Char('0')))
                    return;
            }
            // When true, the article tests from 8 to 10 are skipped and the movement goes straight
            // to its period: a "-C" without counterpart, or any movement of a maintenance run.
            bool periodo = false;
            // 7. A movement without article.
            if (meno_C && cliFor == 0) {
                if (verifica)
                    return;
                periodo = true;
            }
            // A maintenance run treats movements whatever their article.
            if (manutenzione)
                periodo = true;
            if (!periodo) {
                // 8.
                if (!art)
                    return;
                // 9. A movement on a category itself.
                if (art->tv && !s.Solo_Intra) {
                    // A movement on a category needs the warning below, so the silent scan gives
                    // up here. One already marked as printed is dropped without a word.
                    if (art->categoria && !flagC && muta) {
                        chiederebbe = true;
                    } else if (art->categoria && !flagC) {
                        ui::beep();
                        const QString causale = mov.get(M::CodCausale);
                        const bool rettifica = causale == QLatin1String("261") || causale == QLatin1String("262");
                        QString testo = QStringLiteral("Il movimento di magazzino sottoindicato non è ammesso\r\n"
                                                       "in quanto si riferisce ad una Categoria:\r\n");
                        testo += QStringLiteral("Articolo          :") + comeTesto(registri::senzaSpazi(codArt)) + QStringLiteral("\r\n");
                        testo += QStringLiteral("Documento n.:") + mov.get(M::NumDoc) + mov.get(M::TipoDocMov) +
                                 QStringLiteral(" del ") + dataBreve(mov.get(M::DataDocMov)) + QStringLiteral("\r\n");
                        testo += QStringLiteral("Causale         : ") + causale + QLatin1Char(' ') + DesCau +
                                 QStringLiteral("\r\n");
                        testo += QStringLiteral("Prendere nota degli estremi del movimento e provvedere a\r\n");
                        testo += rettifica ? QStringLiteral("verificarne la coerenza.Il movimento verrà scartato.\r\n")
                                           : QStringLiteral("eliminarlo da Movimenti magazzino. Il movimento verrà "
                                                            "scartato.\r\n");
                        testo += QStringLiteral("\r\nProsegui nella elaborazione ?");
                        if (ui::messageBox(testo, QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None) ==
                            ui::Answer::No)
                            UscitaDaStampa = QStringLiteral("s");
                    }
                    return;
                }
                // 10. An ordinary article of a known category and format.
                if (mov.get(M::QtaMov) == 0 || !art->conCategoria || art->catVino.isEmpty() || art->capacita == 0)
                    return;
                // The movement is dropped whatever the answer; a No also ends the run. A silent
                // scan cannot ask and is made again.
                if (art->posFormato == 0) {
                    if (muta)
                        chiederebbe = true;
                    else
                        formatoNoto(0, art->capacita, art->codArt);
                    return;
                }
                if (verifica) {
                    // V1-V3: the stock of the category at the last operation, whatever the date.
                    const registri::Causale cv = causale(mov.bytes(M::CodCausale), storno).causale;
                    TpCaus = testoTipo(cv.tipo);
                    impostaIndDeposito(s, deposito);
                    const double quantita = mov.get(M::QtaMov);
                    const double litri = arrotondato(double(art->capacita) * registri::CalcolaQta(quantita));
                    // A verification keeps one balance in LitriScarico: loads add and unloads
                    // subtract, so a load of 9 litres and an unload of 3 leave 6. It ends before
                    // the test of the period, which is why dates do not matter to it.
                    if (cv.tipo == 1)
                        aggiungiLitri(LitriScarico, art->posCategoria, litri);
                    else if (cv.tipo == 2)
                        aggiungiLitri(LitriScarico, art->posCategoria, -litri);
                    return;
                }
            }
            // 11. Period.
            const QByteArrayView dataReg = mov.bytes(M::DataReg);
            const double numeroData = registri::numeroCampo(dataReg);
            // Counted before being dropped: the first line of the print asks whether to go on in
            // spite of these earlier movements. Only those that passed the tests above are among
            // them.
            if (numeroData < DataIniziale)
                ++MovMagPre;
            if (numeroData < DataIniziale || numeroData > DataFinale)
                return;
            // 12. Restrictions of the mark operations.
            if (restrizioni) {
                // A restriction left at zero or blank admits everything. Causals are compared as
                // numbers, so "45" and "045" agree, while document number and letter are compared
                // as trimmed text.
                const OpzioniRegcom& o = opzioni;
                if (valore(o.TrattaRegistriCantina_NumDoc) != 0 &&
                    o.TrattaRegistriCantina_NumDoc.trimmed() != mov.get(M::NumDoc).trimmed())
                    return;
                if (!o.TrattaRegistriCantina_AlfDoc.trimmed().isEmpty() &&
                    o.TrattaRegistriCantina_AlfDoc.trimmed() != mov.get(M::TipoDocMov).trimmed())
                    return;
                if (valore(o.TrattaRegistriCantina_codCau) != 0 &&
                    valore(o.TrattaRegistriCantina_codCau) != valore(mov.get(M::CodCausale)))
                    return;
            }
            // 13. Collect.
            if (manutenzione) {
                Manutenzione(mov, form);
                return;
            }
            // The images are added in step with scelti, so the number at the end of a line also
            // finds its image.
            if (tieniImmagini && definitiva)
                immagini.aggiungi(mov.image());
            // Being last in the line, the number decides only between lines alike in everything
            // else, and leaves them in the order they were read.
            const QByteArrayView coda = registri::NumeroInCoda(scelti++, cifre);
            const QByteArrayView carico = tieniImmagini ? campi.tieni(OrdMovMag, mov, conservati) : QByteArrayView();
            // For grouping, article and causal come right after the dates and the progressive, so
            // that lines to be summed lie next to each other. Otherwise the document comes first
            // and its lines stay together.
            if (raggruppa)
                OrdMovMag.aggiungi({dataReg, mov.bytes(M::DataDocMov), mov.bytes(M::ProgrMov), codArt,
                                    mov.bytes(M::CodCausale), mov.bytes(M::TipoDocMov), mov.bytes(M::NumDoc),
                                    mov.bytes(M::RigaMov), deposito, coda},
                                   carico);
            else
                OrdMovMag.aggiungi({dataReg, mov.bytes(M::DataDocMov), mov.bytes(M::TipoDocMov), mov.bytes(M::NumDoc),
                                    mov.bytes(M::ProgrMov), codArt, mov.bytes(M::RigaMov), deposito, coda},
                                   carico);
        };
        const auto esamina = [&] {
            movimento();
            // UscitaDaStampa == "s", without a call for each movement.
            return registri::DopoMovimento(chiederebbe, UscitaDaStampa.size() == 1 && UscitaDaStampa.front() == u's');
        };
        const auto erroreLettura = [&](int16_t codice) {
            if (ui::messageBox(QStringLiteral("Errore ") + vb::Str(codice) +
                                   QStringLiteral(" nel ciclo di lettura dei movimenti di magazzino Vuoi Continuare?"),
                               QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::No)
                UscitaDaStampa = QStringLiteral("s");
            return EsitoScansione::Uscita;
        };
        return registri::ScorriMovimenti(handle, mov, muta, OrdMovMag, raggruppa ? kLungaRaggruppata : kLungaRiga,
                                         esamina, erroreLettura);
    };
    // Only a print tries the silent scan. If that meets a question, everything is read again with
    // questions allowed.
    EsitoScansione esito = scansione(!manutenzione && !verifica);
    if (esito == EsitoScansione::DaRifare)
        esito = scansione(false);
    // A scan broken off prints nothing; maintenance and verification have finished their work by
    // now.
    if (esito == EsitoScansione::Uscita || manutenzione || verifica)
        return;

    // Pass 2: the collected movements in order.
    const auto chiave = [&](QByteArrayView l, rec::Record& r) {
        // Each line of the scan has its fields whole: copied as they lie, without a call each.
        if (l.size() >= 53 && r.image().size() == M::type.length) {
            static_assert(M::InizioRec.offset == 0 && M::CodDep.offset == 1 && M::ProgrMov.offset == 4 &&
                          M::CodArt.offset == 10 && M::DataReg.offset == 23 && M::DataDocMov.offset == 31 &&
                          M::TipoDocMov.offset == 39 && M::NumDoc.offset == 40 && M::RigaMov.offset == 46);
            char* d = r.image().data();
            const char* p = l.data();
            d[0] = ' ';
            // Record offsets are on the left, line offsets on the right. Ungrouped, line bytes 16
            // to 22 are type and number of the document, 23 to 41 progressive and article, 42 to
            // 46 the row and 47 to 49 the deposit. Grouped, bytes 35 to 37 are the causal, passed
            // over here because it comes back with the kept fields or the record read again.
            std::memcpy(d + 23, p, 16);  // DataReg, DataDocMov
            if (raggruppa) {
                std::memcpy(d + 4, p + 16, 19);  // ProgrMov, CodArt
                std::memcpy(d + 39, p + 38, 12);  // TipoDocMov, NumDoc, RigaMov
                std::memcpy(d + 1, p + 50, 3);    // CodDep
            } else {
                std::memcpy(d + 39, p + 16, 7);   // TipoDocMov, NumDoc
                std::memcpy(d + 4, p + 23, 19);   // ProgrMov, CodArt
                std::memcpy(d + 46, p + 42, 5);   // RigaMov
                std::memcpy(d + 1, p + 47, 3);    // CodDep
            }
            return;
        }
        // The same placing field by field, for a line shorter than 53 bytes or a record of another
        // length. A change in the order of the collected fields has to be made in both ways.
        r.setBytes(M::InizioRec, " ");
        if (raggruppa) {
            r.setBytes(M::DataReg, parte(l, 0, 8));
            r.setBytes(M::DataDocMov, parte(l, 8, 8));
            r.setBytes(M::ProgrMov, parte(l, 16, 6));
            r.setBytes(M::CodArt, parte(l, 22, 13));
            r.setBytes(M::TipoDocMov, parte(l, 38, 1));
            r.setBytes(M::NumDoc, parte(l, 39, 6));
            r.setBytes(M::RigaMov, parte(l, 45, 5));
            r.setBytes(M::CodDep, parte(l, 50, 3));
        } else {
            r.setBytes(M::DataReg, parte(l, 0, 8));
            r.setBytes(M::DataDocMov, parte(l, 8, 8));
            r.setBytes(M::TipoDocMov, parte(l, 16, 1));
            r.setBytes(M::NumDoc, parte(l, 17, 6));
            r.setBytes(M::ProgrMov, parte(l, 23, 6));
            r.setBytes(M::CodArt, parte(l, 29, 13));
            r.setBytes(M::RigaMov, parte(l, 42, 5));
            r.setBytes(M::CodDep, parte(l, 47, 3));
        }
    };
    // Reads the movement again from the store by the key in its line. If it cannot be read, the
    // print stops there.
    const auto rileggi = [&](QByteArrayView l, rec::Record& r) {
        chiave(l, r);
        host::LetturaEqRec32(handle, 8, 1, r.image(), 0);
        if (host::SpGetErcode() != host::ErcodeFatto) {
            ui::messageBox(QStringLiteral("Errore nella lettura dei Movimenti di magazzino "), titolo, ui::Buttons::OK,
                           ui::Icon::Information);
            return false;
        }
        return true;
    };

    Gruppo gruppo;
    rec::Record precedente(M::type);
    if (definitiva)
        marche_.reserve(OrdMovMag.size());
    // Wherever the print stops, what it marked is written.
    [&] {
        for (qsizetype i = 0; i < OrdMovMag.size(); ++i) {
            const QByteArrayView riga = OrdMovMag.byteAt(i);
            registri::AnticipaLinee(OrdMovMag, i, tieniImmagini && definitiva ? &immagini : nullptr);
            verificaLetti();
            // Kept fields serve only if nothing has changed since the scan; otherwise the movement
            // is read again. When rimetti puts the fields back, chiave completes the record from
            // the line itself; failing that, the whole image is copied by its number of arrival.
            if (tieniImmagini && generazione_ == generazioneScansione_) {
                if (campi.rimetti(OrdMovMag.carico(i), mov))
                    chiave(riga, mov);
                else
                    immagini.copia(registri::NumeroDaCoda(riga), mov.image());
            } else if (!rileggi(riga, mov)) {
                return;
            }
            pannello([&] {
                return QStringLiteral("  Stampa Movimento ") + mov.get(M::CodArt) + QStringLiteral("n.doc.") +
                       mov.get(M::NumDoc) + QLatin1Char('/') + mov.get(M::TipoDocMov) + QStringLiteral(" del ") +
                       dataBreve(mov.get(M::DataDocMov));
            });
            impostaIndDeposito(s, mov.bytes(M::CodDep));
            // Asked once, before the first line is printed or marked, so that a No leaves
            // everything as it was.
            if (i == 0 && !s.Solo_Intra && MovMagPre > 0) {
                ui::beep();
                const QString testo = QStringLiteral("Ci sono n.") + vb::Format(MovMagPre, u"0000") +
                                      QStringLiteral(" movimenti con data registrazione \r\nminore del ") + s.TData +
                                      QStringLiteral(" Prosegui ?");
                if (ui::messageBox(testo, QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None) ==
                    ui::Answer::No) {
                    UscitaDaStampa = QStringLiteral("s");
                    return;
                }
                verificaLetti();  // what was looked up may have changed while the question waited
            }
            // The card is updated before the line is printed, and a failure stops the print ahead
            // of the line. -1 says that no image was kept for this movement.
            if (s.Tstampa == 1 && !MarcaDefinitiva(mov, tieniImmagini ? registri::NumeroDaCoda(riga) : -1)) {
                UscitaDaStampa = QStringLiteral("s");
                return;
            }
            bool avanti = true;
            if (raggruppa && registri::uguale(mov.bytes(M::CodCausale), opzioni.Causale_Raggr)) {
                // With quantities 5, 7 and 3 under one key, the group grows to 5, 12 and 15 with a
                // count of 3. The next key prints precedente with quantity 15 and then opens its
                // own group with a count of 1.
                if (parte(riga, 0, 38) != gruppo.chiave && !gruppo.chiave.isEmpty()) {
                    // The group in hand ends with the line before: it prints with the group's quantity.
                    if (gruppo.quantita != 0) {
                        precedente.set(M::QtaMov, gruppo.quantita);
                        // The line printed is the group's, so its litres go to the group's
                        // deposit; afterwards the column returns to that of the movement in hand.
                        impostaIndDeposito(s, precedente.bytes(M::CodDep));
                        avanti = stampaRiga(s, precedente, gruppo.conteggio);
                        impostaIndDeposito(s, mov.bytes(M::CodDep));
                    }
                    gruppo = {parte(riga, 0, 38).toByteArray(), 1, mov.get(M::QtaMov)};
                } else {
                    gruppo.conteggio += 1;
                    gruppo.chiave = parte(riga, 0, 38).toByteArray();
                    gruppo.quantita += mov.get(M::QtaMov);
                }
            } else {
                // A movement of another causal closes the open group first, which keeps the
                // printed lines in sorted order.
                if (gruppo.quantita != 0) {
                    precedente.set(M::QtaMov, gruppo.quantita);
                    impostaIndDeposito(s, precedente.bytes(M::CodDep));
                    avanti = stampaRiga(s, precedente, gruppo.conteggio);
                    impostaIndDeposito(s, mov.bytes(M::CodDep));
                }
                gruppo = {};
                if (avanti)
                    avanti = stampaRiga(s, mov, 0);
            }
            if (!avanti)
                return;
            // Copied into its own room: a shared image would be copied whole by the next read's key fields.
            QByteArray& copia = precedente.image();
            if (copia.size() == mov.image().size())
                std::copy(mov.image().cbegin(), mov.image().cend(), copia.begin());
            else
                copia = mov.image();
        }
        // No line follows to close the last group. mov still holds its last movement and the
        // deposit column is still its own. A print stopped earlier returns before this point.
        if (gruppo.quantita != 0) {
            mov.set(M::QtaMov, gruppo.quantita);
            stampaRiga(s, mov, gruppo.conteggio);
        }
    }();
    // If a number did not fit its column, the definitive print counts as refused and no movement
    // is marked.
    if (definitiva && capienza.rifiutata()) {
        marche_.clear();
    } else if (definitiva) {
        // The marks take their keys from the lines and the images, so both have to last until
        // here. ScriviMarche then uses mov as its working record.
        marche_.prendiChiavi(OrdMovMag, immagini);
        if (!ScriviMarche(mov))
            UscitaDaStampa = QStringLiteral("s");
    }
}

// Counts and prints one line; false stops the print, with UscitaDaStampa already set. For a group
// mov carries the summed quantity and nGruppo the number of movements; 0 is a movement by itself.
// Litres are added to the totals here, so each line must pass through once only.
bool Regcom::stampaRiga(const Selezioni& s, rec::Record& mov, int nGruppo)
{
    using registri::TestoCampo;
    // P1.
    const CausaleLetta& letta = causale(mov.bytes(M::CodCausale), mov.bytes(M::StornoMov) == "1");
    const registri::Causale& c = letta.causale;
    DesCau = c.DesCau;
    TpCaus = testoTipo(c.tipo);
    // Tested before the number is raised, so that a refusal leaves PMovMag at the last line
    // counted.
    if (!registri::NumeroRigaDisponibile(PMovMag, titolo)) {
        UscitaDaStampa = QStringLiteral("s");
        return false;
    }
    ++PMovMag;
    // P2. A line whose article cannot be read belongs to no category: it counts no litres.
    QStringView riga2;
    int16_t posCategoria = 0;
    int16_t posFormato = 0;
    float capacita = 0;
    const Articolo* art = articolo(mov.bytes(M::CodArt));
    if (art) {
        posCategoria = art->posCategoria;
        capacita = art->capacita;
        posFormato = art->posFormato;
        if (!formatoNoto(posFormato, capacita, art->codArt))
            return false;
        riga2 = art->codVuoto;
    }
    // P3.
    const QByteArrayView dataReg = mov.bytes(M::DataReg);
    // Only a later date replaces it, so UltimaData ends as the latest registration date of the
    // lines gone through.
    if (registri::confronta(dataReg, UltimaData) > 0)
        UltimaData = TestoCampo(dataReg).vista().toString();
    // P4.
    QByteArrayView data = mov.bytes(M::DataDocMov);
    // A movement without a document date shows its registration date instead.
    if (registri::numeroCampo(data) == 0)
        data = dataReg;
    RigaByte& riga = riga_;
    riga.clear();
    registri::AccodaInizioMovimento(riga, PMovMag, data, mov.bytes(M::NumDoc));
    // The asterisk takes the one character of the document type. A group of a single movement
    // prints like an ordinary line.
    if (nGruppo > 1) {
        riga.append('*');
        OkRaggruppato = 1;
    } else {
        registri::AccodaCampo(riga, mov.bytes(M::TipoDocMov), 0, 1);
    }
    riga.append('|');
    // The column kept with the article names its category; without an article, or if s asks for
    // it, the movement's own description stands there.
    if (art && !s.St_Des_Art)
        riga.append(art->colDescrizione);
    else
        registri::AccodaCampo(riga, mov.bytes(M::DescrMov), 0, 30);
    riga.append('|');
    // P5.
    const double quantita = mov.get(M::QtaMov);
    const double unita = registri::CalcolaQta(quantita);
    const bool conLitri = posCategoria > 0 && posFormato > 0;
    // 12 units of capacity 0.75 give 9 litres. Without a category or a known format the line
    // counts 0 litres and its column stays blank.
    const double litri = conLitri ? this->litri(double(capacita) * unita) : 0;
    const int32_t cliFor = mov.get(M::CodClFo);
    registri::Controparte controparte;
    if (cliFor > 0)
        controparte = this->controparte(cliFor, mov.bytes(M::IndClFo));
    // The first character of the text is the mark the scan tests for the intra-community register,
    // not part of the name.
    const QStringView nome = cliFor > 0 ? QStringView(controparte.testo).mid(1) : QStringView();
    // A number its column cannot hold: a definitive print stops before the line.
    const auto cape = [&](QStringView fatta, const auto& v, QStringView colonna, int16_t larghezza) {
        // A run that wants only the summary prints no lines, so a number too wide for its column
        // does not matter there.
        if (s.Solo_Riepilogo ||
            capienza.stampa(fatta, v, {colonna, larghezza}, [&] { return registri::NomeMovimento(mov); }))
            return true;
        UscitaDaStampa = QStringLiteral("s");
        return false;
    };
    if (!s.Solo_Intra) {
        static const QByteArray senzaLitri = [] {
            QString c;
            AccodaColonna(c, {}, 2, 12, 3);
            return cp1252::encode(c);
        }();
        // P6.
        const bool carico = conLitri && c.tipo == 1 && quantita != 0;
        // At most one of the two is true, so a line fills one litre column and leaves the other
        // blank; a causal of another type leaves both blank.
        const bool scarico = !carico && conLitri && c.tipo == 2 && quantita != 0;
        if (carico)
            aggiungiLitri(LitriCarico, posCategoria, litri);
        else if (scarico)
            aggiungiLitri(LitriScarico, posCategoria, litri);
        // First the load column, then the unload column, in the order of the headings.
        for (const bool litriQui : {carico, scarico}) {
            if (litriQui) {
                const qsizetype da = riga.size();
                riga.numero(litri, 12, 3);
                // A number too wide for its column fills it with "*".
                if (riga.vista()[da] == '*' &&
                    !cape(u"*", litri, carico ? u"Carico Litri" : u"Scarico Litri", 12))
                    return false;
            } else {
                riga.append(senzaLitri);
            }
            riga.append('|');
        }
        riga.append(letta.colonna);
        riga.append('|');
        riga.append(colonnaNome(cliFor, mov.bytes(M::IndClFo), nome));
        riga.append('|');
        // The fields are as wide as their places.
        if (s.Tstampa == 0)
            riga.sovrascrivi(riga.size() - 14, mov.bytes(M::CodArt));
        // The line ends with a bar, so three bytes from the fourth last place end just before it.
        // Written after the article code, the deposit takes that code's last three places when
        // both are shown.
        if (s.TuttiIDepositi)
            riga.sovrascrivi(riga.size() - 4, mov.bytes(M::CodDep));
    } else {
        // P7.
        QString cs;
        // Each form fills the 14 characters of the column: "C" with ten digits and three blanks,
        // or "S" with thirteen. Loads and unloads share the column but do not line up.
        if (!conLitri || quantita == 0) {
            cs = QString(14, u' ');
        } else if (c.tipo == 1) {
            cs = QStringLiteral("C") + colonna(numero(litri), 2, 10, 3) + QStringLiteral("   ");
            aggiungiLitri(LitriCarico, posCategoria, litri);
        } else {
            cs = QStringLiteral("S") + colonna(numero(litri), 2, 13, 3);
            aggiungiLitri(LitriScarico, posCategoria, litri);
        }
        if (!cape(QStringView(cs).mid(1), litri, u"Carico/Scarico Litri", c.tipo == 1 ? 10 : 13))
            return false;
        QString importo;
        // Positions count from 1 and the rates from 0. A rate of 0 leaves the amount blank.
        const double aliquota = conLitri ? tabelle.AccisaCatVin.value(posCategoria - 1) : 0;
        if (aliquota != 0) {
            // The size of the amount is taken without its sign, and a load gets a minus: 9 litres
            // at a rate of 2 are 18, with a minus for a load and without for an unload.
            importo = vb::Str(std::fabs(double(capacita) * unita * aliquota));
            if (c.tipo == 1)
                importo = QLatin1Char('-') + importo;
        }
        QString coda = cs;
        coda += u'|';
        AccodaColonna(coda, importo, 1, 10);
        if (!cape(QStringView(coda).last(10), QStringView(importo), u"Importo Accisa", 10))
            return false;
        coda += u'|';
        AccodaColonna(coda, DesCau, 0, 7);
        coda += u'|';
        AccodaColonna(coda, nome, 0, 37);
        coda += u'|';
        AccodaColonna(coda, cliFor > 0 ? QStringView(controparte.Stato) : QStringView(), 0, 3);
        coda += u'|';
        riga.append(cp1252::encode(coda));
    }
    // P8, P9.
    if (s.Solo_Riepilogo)
        return true;
    // A run for the summary alone has already returned, with number and litres counted. The view
    // looks into riga_ and stays good while the lines beneath are built in sotto_.
    const QByteArrayView fatta = riga.vista();
    pagina.scrivi(fatta);
    const QByteArrayView lotto = mov.bytes(M::Lotto);
    if (!registri::vuoto(lotto))
        pagina.scrivi(rigaSotto(sotto_, fatta, "Lotto N.: ", lotto));
    if (s.St_Riga_2) {
        // With type 1 the second line shows the movement's second description, otherwise the code
        // kept in the article's CodVuoto, which is blank when there is no article.
        const QString testo = opzioni.Tipo_Riga2_In_Stampa == 1 ? mov.get(M::DescrMov2) : riga2.toString();
        if (!testo.trimmed().isEmpty())
            pagina.scrivi(rigaSotto(sotto_, fatta, cp1252::encode(vb::padCut(testo, 30))));
    }
    // Tells the reader of the register why this quantity is missing from the litre columns and
    // totals.
    if (!art && quantita != 0)
        pagina.scrivi(rigaSotto(sotto_, fatta, "Senza categoria: litri esclusi"));
    return true;
}

}  // namespace cellarix::velmrtra
