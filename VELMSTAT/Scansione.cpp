// The scan of the movements: the checks that accept a movement of the selected periods and
// deposit, and its quantities and amounts added into the row of its key. The sums and the rows'
// numbers depend on the order the movements are added in, which is the documents' (key 2); read
// that way each movement is sought at random in a store that outgrows the processor's caches, so
// the scan reads in the store's order and adds in the documents', unless a movement would ask. Sums
// of whole numbers that stay within the significand are exact whatever the order: those are added
// as read, and only the rows' first documents are compared.
#include "VELMSTAT/Formati.h"
#include "VELMSTAT/Statistiche.h"
#include "VELMSTAT/Tabelle.h"
#include "platform/db/Database.h"
#include "platform/host/Chiavi.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "shared/text/VbText.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cellarix::velmstat {

namespace M = rec::RecMovmag;
namespace A = rec::RecAngart;
namespace N = rec::RecAnagra;
namespace C = rec::RecClifor;
namespace F = host::file;

namespace {

// A movement's key 2, its originating document: where it lies in the image, and its bytes.
constexpr int kInizioDocumento = M::DepDocOrig.offset;
constexpr int kChiaveDocumento = M::RigaDocOrig.offset + M::RigaDocOrig.width - M::DepDocOrig.offset;

// Whole number of a stored date AAAAMMGG (one to eight digits); a date that is no number is a type
// mismatch.
int32_t numeroData(QStringView data)
{
    const QStringView t = data.trimmed();
    const bool cifre = !t.isEmpty() && t.size() <= 8 &&
                       std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!cifre)
        throw ErroreRuntime{13, u"Tipo non corrispondente"_qs};
    return t.toInt();
}

// A text field of a record image decoded into a buffer of its own, for the scan that reads a few
// short fields of every movement: the code page maps each byte to one character, so the text is the
// one cp1252::decode gives, without a string to allocate.
template <int W>
class Campo {
public:
    Campo(const QByteArray& immagine, int offset)
    {
        const auto* p = reinterpret_cast<const uchar*>(immagine.constData()) + offset;
        uchar tutti = 0;
        for (int i = 0; i < W; ++i) {
            tutti |= p[i];
            c_[i] = p[i];
        }
        // Plain ASCII is its own text; the code page's table is made only for a field that needs it.
        if (tutti < 0x80)
            return;
        static const std::array<char16_t, 256> tabella = [] {
            std::array<char16_t, 256> t{};
            for (int b = 0; b < 256; ++b) {
                const char c = char(b);
                t[size_t(b)] = cp1252::decode(QByteArrayView(&c, 1)).at(0).unicode();
            }
            return t;
        }();
        for (int i = 0; i < W; ++i)
            c_[i] = tabella[p[i]];
    }
    QStringView testo() const { return QStringView(c_.data(), W); }

private:
    std::array<char16_t, W> c_;
};

[[noreturn, gnu::noinline, gnu::cold]] void lunghezzaErrata(const rec::RecordType& tipo, qsizetype lunghezza)
{
    throw std::length_error(std::string(tipo.name) + ": image of " + std::to_string(lunghezza) + " bytes, expected " +
                            std::to_string(tipo.length));
}

// An image of another length is refused as rec::Record refuses it, before any byte is read. Asked for
// several fields of every movement: the comparison stays inline, the message is made apart.
template <class F>
inline void controllaLunghezza(const QByteArray& immagine, F)
{
    if (immagine.size() != F::owner->length) [[unlikely]]
        lunghezzaErrata(*F::owner, immagine.size());
}

template <class F>
Campo<F::width> campo(const QByteArray& immagine, F f)
{
    static_assert(F::kind == rec::FieldKind::Text && F::count == 1);
    controllaLunghezza(immagine, f);
    return Campo<F::width>(immagine, F::offset);
}

// The bytes of a field, to look up what the scan keeps by them; valid while the image is.
template <class F>
QByteArrayView byteCampo(const QByteArray& immagine, F f)
{
    controllaLunghezza(immagine, f);
    return QByteArrayView(immagine.constData() + F::offset, F::width);
}

// A code of at most eight bytes as one word, for a compact key.
quint64 parola(QByteArrayView b)
{
    quint64 w = 0;
    std::memcpy(&w, b.data(), std::min<size_t>(size_t(b.size()), sizeof w));
    return w;
}

// Bytes all digits and not all zeros: a number other than zero, without asking Val.
bool cifreNonNulle(QByteArrayView b)
{
    bool cifre = true, nulle = true;
    for (const char c : b) {
        cifre &= c >= '0' && c <= '9';
        nulle &= c == '0';
    }
    return cifre && !nulle;
}

// The number of eight digits, -1 for other bytes (which their text decides).
int32_t otto(const char* p)
{
    // Asked twice a movement: the eight bytes checked and added in one word, not one by one.
    quint64 v;
    std::memcpy(&v, p, sizeof v);
    v = qFromLittleEndian(v);
    constexpr quint64 alti = 0xF0F0F0F0F0F0F0F0u, zeri = 0x3030303030303030u;
    // Each byte 0x30..0x39: its high half 3, and still 3 with 6 added.
    if ((v & alti) != zeri || ((v + 0x0606060606060606u) & alti) != zeri)
        return -1;
    v -= zeri;
    v = (v * 2561) >> 8;                                          // pairs of digits
    v = ((v & 0x00FF00FF00FF00FFu) * 6553601) >> 16;              // fours
    v = ((v & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;      // eight
    return int32_t(v);
}

template <class T, class F>
T numero(const QByteArray& immagine, F)
{
    static_assert(sizeof(T) == F::width);
    T v;
    std::memcpy(&v, immagine.constData() + F::offset, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = qFromLittleEndian(v);
    return v;
}

// A mask of "*" and characters against a code of 13 (or 4) characters.
bool corrisponde(const QString& maschera, const QString& codice, int lunghezza)
{
    const QString c = vb::padCut(codice, lunghezza);
    for (int i = 0; i < lunghezza; ++i) {
        if (i >= maschera.size())
            return false;
        if (maschera[i] != u'*' && maschera[i] != c[i])
            return false;
    }
    return true;
}

}  // namespace

// --- the scan ------------------------------------------------------------------------------------

void Statistiche::EsaminaMovMag()
{
    s.PMovMag = 0;
    s.npag = 0;
    s.Primst = 0;
    s.Cr = 0;
    Tabelle t;
    try {
        esamina(t);
    } catch (const ErroreRuntime& e) {
        ui::messageBox(u"Si è verificato l'Errore"_qs + vb::Str(e.numero) + u" su EsaminaMovMag."_qs, kTitolo,
                       ui::Buttons::OK, ui::Icon::Information);
    } catch (const db::DbError& e) {
        ui::messageBox(u"Si è verificato l'Errore"_qs + vb::Str(e.number()) + u" su EsaminaMovMag."_qs, kTitolo,
                       ui::Buttons::OK, ui::Icon::Information);
    }
}

void Statistiche::iniziaLetture()
{
    for (LettureAnagrafe* l : {&lettureArticoli_, &lettureAnagrafe_, &lettureClienti_})
        l->inizia(s.handle);
}

inline void Statistiche::verificaLetti()
{
    // The store's mark unchanged since the last full check: neither the look-ups nor what was
    // worked out from them can have gone stale. Asked between movements: the rest is apart.
    const quint64 archivio = host::GenerazioneArchivio(s.handle);
    if (archivio != 0 && archivio == archivioVerificato_) [[likely]]
        return;
    verificaTutto(archivio);
}

void Statistiche::verificaTutto(quint64 archivio)
{
    archivioVerificato_ = archivio;
    const quint64 g = consultazioni_.generazione();
    if (g == generazione_)
        return;
    causali_.clear();
    articoli_.clear();
    anagrafiche_.clear();
    clienti_.clear();
    causaliViste_.clear();
    articoliVisti_.clear();
    clientiVisti_.clear();
    articoloVisto_ = nullptr;
    causaleVista_ = nullptr;
    clienteVisto_ = nullptr;
    articoliTutti_.reset();
    articoliTuttiGuasti_ = false;
    iniziaLetture();
    generazione_ = g;
}

void Statistiche::esamina(Tabelle& t)
{
    if (sel.DaUltima) {
        if (sel.tstampa == AgenteProdotto) {
            caricaDaUltima(t);
            StampaAgenteProdotto(t);
        }
        return;
    }

    deposito_ = vb::padCut(s.CodDepSel, 3);
    // The deposit compares as bytes when its text and its bytes say the same.
    depositoByte_.reset();
    if (const QByteArray b = cp1252::encode(deposito_); cp1252::decode(b) == deposito_)
        depositoByte_ = b;
    for (int f = 0; f < 3; ++f)
        filtri_[f] = sel.Filtro[f].trimmed();
    Esito esito = esaminaMuta(t, true);
    if (esito == Esito::Inesatta) {
        s.PMovMag = 0;
        esaminati_ = 0;
        esito = esaminaMuta(t, false);
    }
    if (esito != Esito::Fatta) {
        s.PMovMag = 0;
        esaminati_ = 0;
        if (!esaminaPerDocumenti(t))
            return;
    }

    switch (sel.tstampa) {
    case Mensile: StampaMensile(t); break;
    case Agenti: StampaAgenti(t); break;
    case CategorieClienti: StampaCategorie(t); break;
    case Prodotti: StampaProdotti(t); break;
    case AgenteProdotto: StampaAgenteProdotto(t); break;
    case CategoriaProdotto: StampaCategoriaProdotto(t); break;
    default: break;
    }
}

void Statistiche::primoMovimento(int16_t chiave)
{
    rec::Record vuoto(M::type);
    RecMovmag = vuoto.image();
    host::LetturaFirstRec32(s.handle, F::MOVMAG, chiave, RecMovmag, QString(), 0, 0);
    iniziaConsultazioni();
}

void Statistiche::iniziaConsultazioni()
{
    consultazioni_.inizia(s.handle);
    generazione_ = consultazioni_.generazione();
    archivioVerificato_ = 0;
    iniziaLetture();
}

bool Statistiche::esaminaPerDocumenti(Tabelle& t)
{
    primoMovimento(2);
    while (host::SpGetErcode() == 0) {
        verificaLetti();
        bool interrompi = false;
        Accettato accettato;
        if (accetta(accettato, interrompi))
            accumula(accettato, t);
        if (interrompi)
            return false;
        host::LetturaNextRec32(s.handle, F::MOVMAG, RecMovmag, 2, QString(), 0, 0);
        const int16_t codice = host::SpGetErcode();
        if (codice != 0 && codice != host::ErcodeFineLettura)
            ui::messageBox(u"Errore "_qs + vb::Str(codice) + u" nel ciclo di lettura dei movimenti di magazzino"_qs,
                           kTitolo, ui::Buttons::OK, ui::Icon::Information);
    }
    t.chiudi();
    verificaLetti();
    return true;
}

// Both asked for every movement: inline where the scan calls them.
inline Statistiche::Somma Statistiche::sommaDi(const Accettato& a, int riga) const
{
    Somma x;
    x.qta = numero<double>(RecMovmag, M::QtaMov);
    x.valore = numero<double>(RecMovmag, M::ValoreMov);
    // A digit or a blank is its own value; anything else is Val's to read.
    const char storno = RecMovmag.at(M::StornoMov.offset);
    const bool stornato = storno == '1'                           ? true
                          : storno == ' ' || (storno >= '0' && storno <= '9') ? false
                                                                  : val(campo(RecMovmag, M::StornoMov).testo()) == 1;
    if (stornato) {
        x.qta = -x.qta;
        x.valore = -x.valore;
    }
    x.tipo = a.tipo;
    if (x.tipo == 1) {
        x.qta = -x.qta;
        x.valore = -x.valore;
    }
    x.riga = riga;
    x.data = a.data;
    if (x.tipo == 0 && campo(RecMovmag, M::MarcaMov).testo() == u"I" && (s.OpQtIm == 1 || s.OpQtIm == 2))
        x.impegno = s.OpQtIm;
    return x;
}

inline void Statistiche::aggiungi(Tabelle& t, const Somma& x) const
{
    // The period is told by the date itself, so a period across two years keeps all its movements.
    const bool corrente = x.data >= sel.DataIniziale[0] && x.data <= sel.DataFinale[0];
    Tabelle::Riga& r = t.at(x.riga);
    int32_t& ultima = corrente ? r.DataUltMovAC : r.DataUltMovAP;
    if (ultima < x.data)
        ultima = x.data;
    if (x.tipo != 0) {
        (corrente ? r.ImportoAC : r.ImportoAP) += x.valore;
        float& venduta = corrente ? r.QtaVendutaAC : r.QtaVendutaAP;
        venduta = float(venduta + x.qta);
    } else if (x.impegno != 0) {
        float& impegnata = corrente ? r.QtaImpegnataAC : r.QtaImpegnataAP;
        impegnata = float(impegnata + (x.impegno == 2 ? -x.qta : x.qta));
    }
}

Statistiche::Esito Statistiche::esaminaMuta(Tabelle& t, bool perSomme)
{
    // Each accepted movement's addition, with its place among the documents: its key 2, then its
    // place in the store's order, which is key 1's, the order a read by documents breaks ties in.
    struct Posto {
        std::array<char, kChiaveDocumento> documento;
        quint32 indice;
    };
    const auto prima = [](const Posto& a, const Posto& b) {
        const int c = std::memcmp(a.documento.data(), b.documento.data(), a.documento.size());
        return c != 0 ? c < 0 : a.indice < b.indice;
    };
    // Rows in the order of their first places: a statistic of tens of thousands of rows compares
    // them over and over, so each place is compared as words, the key's bytes read big-endian.
    const auto ordinaRighe = [](std::vector<int>& righe, auto posto) {
        constexpr size_t kParole = (kChiaveDocumento + 7) / 8;
        struct Voce {
            std::array<quint64, kParole> parole;
            quint32 indice;
            int riga;
        };
        std::vector<Voce> voci(righe.size());
        for (size_t i = 0; i < righe.size(); ++i) {
            const Posto& p = posto(righe[i]);
            std::array<uchar, kParole * 8> b{};
            std::memcpy(b.data(), p.documento.data(), p.documento.size());
            for (size_t w = 0; w < kParole; ++w)
                voci[i].parole[w] = qFromBigEndian<quint64>(b.data() + 8 * w);
            voci[i].indice = p.indice;
            voci[i].riga = righe[i];
        }
        std::sort(voci.begin(), voci.end(), [](const Voce& a, const Voce& b) {
            for (size_t w = 0; w < kParole; ++w)
                if (a.parole[w] != b.parole[w])
                    return a.parole[w] < b.parole[w];
            return a.indice < b.indice;
        });
        for (size_t i = 0; i < righe.size(); ++i)
            righe[i] = voci[i].riga;
    };
    std::vector<Posto> posti;
    std::vector<Somma> somme;
    // Added as read: each row's first place, and the sizes of what it added, which bound every
    // partial sum. Whole numbers whose partial sums stay within the significand add exactly, in any
    // order.
    struct Primo {
        Posto posto;
        bool usato = false;
        double quantita = 0, valore = 0;
    };
    std::vector<Primo> primi;
    constexpr double kQuantitaEsatta = 16777216.0;        // a float's significand
    constexpr double kValoreEsatto = 9007199254740992.0;  // a double's
    quint32 accettati = 0;
    // The rows as the store's order meets them, one for each key text: rows by documents are made
    // from them in the documents' order, which numbers them.
    Tabelle prova;
    muta_ = true;
    daRifare_ = false;
    causaleVista_ = nullptr;
    clienteVisto_ = nullptr;
    // However the scan ends, what comes after it may ask again; the records and texts of the last
    // causal and customer met are where a scan by documents leaves them.
    const auto parla = qScopeGuard([this] {
        muta_ = false;
        if (causaleVista_) {
            RecCaum = causaleVista_->immagine;
            s.DesCau = causaleVista_->DesCau;
            s.TpCaus = causaleVista_->TpCaus;
        }
        if (clienteVisto_) {
            RecAnagra = clienteVisto_->anagra;
            RecClifor = clienteVisto_->clifor;
        }
    });
    try {
        // The store read whole, page after page: copied, not touched through its map.
        const host::ConLettureComplete complete(s.handle);
        RecMovmag = rec::Record(M::type).image();
        iniziaConsultazioni();
        Esito esito = Esito::Fatta;
        bool primo = true;
        host::LetturaTuttiRec32(s.handle, F::MOVMAG, RecMovmag, [&] {
            // The movements and every look-up among them are one read of the store: what was looked
            // up, checked at the first movement, cannot go stale under the later ones.
            if (primo) {
                verificaLetti();
                primo = false;
            }
            bool interrompi = false;
            Accettato accettato;
            if (accetta(accettato, interrompi)) {
                if (const int riga = rigaDi(accettato, prova, false); riga >= 0) {
                    Posto p;
                    std::memcpy(p.documento.data(), RecMovmag.constData() + kInizioDocumento, p.documento.size());
                    p.indice = accettati++;
                    const Somma x = sommaDi(accettato, riga);
                    if (perSomme) {
                        if (size_t(riga) >= primi.size())
                            primi.resize(size_t(riga) + 1);
                        Primo& r = primi[size_t(riga)];
                        if (!r.usato || prima(p, r.posto))
                            r.posto = p;
                        r.usato = true;
                        const double q = x.tipo != 0 || x.impegno != 0 ? x.qta : 0;
                        const double v = x.tipo != 0 ? x.valore : 0;
                        r.quantita += std::fabs(q);
                        r.valore += std::fabs(v);
                        // A partial sum is at most the sum of the sizes (the comparisons fail on NaN). Within
                        // those bounds each figure fits a whole number of 64 bits, which tells whether it is one.
                        if (!(r.quantita < kQuantitaEsatta && r.valore < kValoreEsatto) || q != double(qint64(q)) ||
                            v != double(qint64(v))) {
                            esito = Esito::Inesatta;
                            return false;
                        }
                        aggiungi(prova, x);
                    } else {
                        posti.push_back(p);
                        somme.push_back(x);
                    }
                }
            }
            if (daRifare_ || interrompi) {
                esito = Esito::DaRifare;
                return false;
            }
            return true;
        });
        if (esito != Esito::Fatta)
            return esito;
        if (host::SpGetErcode() != host::ErcodeFineLettura)
            return Esito::DaRifare;
    } catch (...) {
        // Made again by documents, where it stops as it always did.
        return Esito::DaRifare;
    }

    const bool chiavi = sel.tstampa != Mensile;
    const bool perValore = sel.tstampa == CategorieClienti;
    if (perSomme) {
        std::vector<int> righeUsate;
        for (int r = 0; r < int(primi.size()); ++r)
            if (primi[size_t(r)].usato)
                righeUsate.push_back(r);
        // Statistics printed in their keys' order number their rows for nothing else when the keys
        // are of one length (they then never tie) and the general totals, added row after row, are
        // whole numbers whose partial sums stay exact: the rows keep the scan's order, unsorted.
        bool soloChiavi = (sel.tstampa == AgenteProdotto || sel.tstampa == CategoriaProdotto) && t.NRighe == 0;
        if (soloChiavi) {
            double quantita = 0, valore = 0;
            qsizetype lunghezza = -1;
            for (const int r : righeUsate) {
                quantita += primi[size_t(r)].quantita;
                valore += primi[size_t(r)].valore;
                if (r == 0)
                    continue;
                const qsizetype l = prova.chiave(r).size();
                if (lunghezza >= 0 && l != lunghezza)
                    soloChiavi = false;
                lunghezza = l;
            }
            soloChiavi = soloChiavi && quantita < kQuantitaEsatta && valore < kValoreEsatto;
        }
        if (!soloChiavi)
            ordinaRighe(righeUsate, [&](int r) -> const Posto& { return primi[size_t(r)].posto; });
        if (chiavi && perValore) {
            // Two keys of one value (numbers written two ways) share a row: their movements are added
            // in the documents' order, all together.
            QSet<double> valori;
            for (const int r : righeUsate) {
                if (r == 0)
                    continue;
                const double v = val(prova.chiave(r));
                if (valori.contains(v))
                    return Esito::Inesatta;
                valori.insert(v);
            }
        }
        // The keys of the scan's rows are texts each its own: into rows still empty each makes a row,
        // without a look-up.
        const bool nuove = !perValore && t.NRighe == 0;
        for (const int r : righeUsate) {
            const int riga = chiavi && r != 0 ? trovaRiga(t, prova.chiave(r), perValore, nuove) : r;
            const Tabelle::Riga& o = prova.at(r);
            Tabelle::Riga& d = t.at(riga);
            d.QtaVendutaAC = float(d.QtaVendutaAC + o.QtaVendutaAC);
            d.QtaVendutaAP = float(d.QtaVendutaAP + o.QtaVendutaAP);
            d.ImportoAC += o.ImportoAC;
            d.ImportoAP += o.ImportoAP;
            d.QtaImpegnataAC = float(d.QtaImpegnataAC + o.QtaImpegnataAC);
            d.QtaImpegnataAP = float(d.QtaImpegnataAP + o.QtaImpegnataAP);
            d.DataUltMovAC = std::max(d.DataUltMovAC, o.DataUltMovAC);
            d.DataUltMovAP = std::max(d.DataUltMovAP, o.DataUltMovAP);
        }
        t.chiudi();
        verificaLetti();
        return Esito::Fatta;
    }

    // A row's sums follow the documents' order among its own movements alone: each row's movements
    // are put in that order apart, a few each where a whole year's would be sorted together, and
    // the rows are numbered in the order of their first movement, as reading by documents met them.
    int ultima = 0;
    for (const Somma& x : somme)
        ultima = std::max(ultima, x.riga);
    // The movements by row, each row's in the scan's order.
    std::vector<quint32> inizio(size_t(ultima) + 2, 0);
    for (const Somma& x : somme)
        ++inizio[size_t(x.riga) + 1];
    for (size_t r = 1; r < inizio.size(); ++r)
        inizio[r] += inizio[r - 1];
    {
        std::vector<Posto> perRiga(posti.size());
        std::vector<quint32> posto(inizio.begin(), inizio.end() - 1);
        for (const Posto& p : posti)
            perRiga[posto[size_t(somme[p.indice].riga)]++] = p;
        posti = std::move(perRiga);
    }
    std::vector<int> righeUsate;
    for (int r = 0; r <= ultima; ++r) {
        if (inizio[size_t(r)] == inizio[size_t(r) + 1])
            continue;
        std::sort(posti.begin() + inizio[size_t(r)], posti.begin() + inizio[size_t(r) + 1], prima);
        righeUsate.push_back(r);
    }
    ordinaRighe(righeUsate, [&](int r) -> const Posto& { return posti[inizio[size_t(r)]]; });
    // Each scanned row's row of the statistic, made in that order.
    std::vector<int> righe(size_t(ultima) + 1);
    for (int r = 0; r <= ultima; ++r)
        righe[size_t(r)] = r;
    bool distinte = true;
    if (chiavi) {
        const bool nuove = !perValore && t.NRighe == 0;
        for (const int r : righeUsate) {
            if (r == 0)
                continue;
            const int nuovoNumero = t.NRighe + 1;
            const int riga = trovaRiga(t, prova.chiave(r), perValore, nuove);
            righe[size_t(r)] = riga;
            // Two keys of one value (numbers written two ways) share a row: its sums take the
            // movements of both in the documents' order, all together.
            if (riga != nuovoNumero)
                distinte = false;
        }
    }
    if (distinte) {
        for (const int r : righeUsate) {
            for (quint32 i = inizio[size_t(r)]; i < inizio[size_t(r) + 1]; ++i) {
                Somma x = somme[posti[i].indice];
                x.riga = righe[size_t(r)];
                aggiungi(t, x);
            }
        }
    } else {
        std::sort(posti.begin(), posti.end(), prima);
        for (const Posto& p : posti) {
            Somma x = somme[p.indice];
            x.riga = righe[size_t(x.riga)];
            aggiungi(t, x);
        }
    }
    t.chiudi();
    verificaLetti();
    return Esito::Fatta;
}

bool Statistiche::accetta(Accettato& accettato, bool& interrompi)
{
    // The movement stays in RecMovmag, whose key the scan goes on from: it is read in place, and
    // written only where a blank document date takes the registration date.
    controllaLunghezza(RecMovmag, M::CodDep);
    if (depositoByte_ ? std::memcmp(RecMovmag.constData() + M::CodDep.offset, depositoByte_->constData(),
                                    M::CodDep.width) != 0
                      : campo(RecMovmag, M::CodDep).testo() != deposito_)
        return false;
    static_assert(M::DataDocMov.width == 8);
    if (otto(RecMovmag.constData() + M::DataDocMov.offset) <= 0 && val(campo(RecMovmag, M::DataDocMov).testo()) == 0) {
        // Written in the buffer, the date moves where a read by documents goes on from.
        if (muta_) {
            daRifare_ = true;
            return false;
        }
        rec::Record mov(M::type, RecMovmag);
        mov.set(M::DataDocMov, mov.get(M::DataReg));
        // The read by documents goes on from the buffer's keys: a date written there that sorts before
        // the stored one would bring it back to this movement for ever. A document date of other bytes
        // than blanks and zeros, or a registration date that sorts before it, is no date: refused as a
        // registration date that is no date is.
        const QByteArrayView letta = byteCampo(RecMovmag, M::DataDocMov);
        const bool vuota = std::all_of(letta.begin(), letta.end(), [](char c) { return c == ' ' || c == '0'; });
        if (!vuota || std::memcmp(mov.image().constData() + M::DataDocMov.offset, letta.data(), size_t(letta.size())) < 0)
            throw ErroreRuntime{13, u"Tipo non corrispondente"_qs};
        RecMovmag = mov.image();
    }
    const QByteArray& mov = RecMovmag;

    // The panel asks the clock whether its tenth of a second has passed: every 32 movements is
    // often enough (a few hundredths of a millisecond of work), and spares the clock the rest.
    if ((esaminati_++ & 31) == 0) {
        out.pannello([&] {
            const rec::Record m(M::type, mov);
            return u"  Esame Movimento "_qs + m.get(M::CodArt) + u"n.doc."_qs +
                   m.get(M::NumDoc).trimmed().rightJustified(6, u'0') + u'/' + m.get(M::TipoDocMov) + u" del "_qs +
                   Cella(m.get(M::DataDocMov), 3, 6);
        });
    }

    int16_t tipo = 0;
    const char* const codiceCausale = mov.constData() + M::CodCausale.offset;
    static_assert(M::CodCausale.width == 3);
    const quint32 chiaveCausale =
        quint32(uchar(codiceCausale[0])) | quint32(uchar(codiceCausale[1])) << 8 | quint32(uchar(codiceCausale[2])) << 16;
    if (const CausaleVista* const vista = causaliViste_.trova(chiaveCausale)) {
        // The scan itself reads only the numbers: a silent scan leaves the texts to its end.
        if (muta_) {
            causaleVista_ = vista;
        } else {
            if (!RecCaum.isSharedWith(vista->immagine))
                RecCaum = vista->immagine;
            if (!s.DesCau.isSharedWith(vista->DesCau))
                s.DesCau = vista->DesCau;
            if (!s.TpCaus.isSharedWith(vista->TpCaus))
                s.TpCaus = vista->TpCaus;
        }
        s.Controparte = vista->Controparte;
        s.OpQtIm = vista->OpQtIm;
        s.OpVlIm = vista->OpVlIm;
        tipo = vista->tipo;
    } else {
        switch (ControllaCausale(campo(mov, M::CodCausale).testo().toString(), tipo)) {
        case EsitoCausale::Interrompi: interrompi = true; return false;
        case EsitoCausale::Scarta: return false;
        case EsitoCausale::Trovata: break;
        }
        s.TpCaus = QString::number(tipo);
        causaleVista_ =
            causaliViste_.aggiungi(chiaveCausale, {RecCaum, s.DesCau, s.TpCaus, tipo, s.Controparte, s.OpQtIm, s.OpVlIm});
    }
    if (s.Controparte != 1)
        return false;

    const char* const codiceArticolo = mov.constData() + M::CodArt.offset;
    if (!articoloVisto_ || std::memcmp(codiceArticolo, codiceArticoloVisto_.data(), codiceArticoloVisto_.size()) != 0) {
        const QByteArrayView byteArticolo = byteCampo(mov, M::CodArt);
        const QByteArray codArt = QByteArray::fromRawData(byteArticolo.data(), byteArticolo.size());
        auto trovato = articoliVisti_.find(codArt);
        if (trovato == articoliVisti_.end()) {
            ArticoloVisto a;
            const auto codice = campo(mov, M::CodArt);
            const QStringView tagliato = codice.testo().trimmed();
            a.escluso = tagliato == u"-C" || tagliato == u"-D";
            a.fuoriMagazzino = tagliato == u"-M" || tagliato == u"-F";
            a.maschera =
                sel.Filtro[3] == kMascheraArticolo || corrisponde(sel.Filtro[3], codice.testo().toString(), 13);
            trovato = articoliVisti_.insert(QByteArray(codArt.constData(), codArt.size()), a);
        }
        articoloVisto_ = &*trovato;
        std::memcpy(codiceArticoloVisto_.data(), codiceArticolo, codiceArticoloVisto_.size());
    }
    ArticoloVisto* const articolo = articoloVisto_;
    // A customer's movement carries "1" as the host writes it (the movement library checks it so); "C"
    // is taken as well.
    const char tipoClFo = mov.at(M::IndClFo.offset);
    if ((tipoClFo != 'C' && tipoClFo != '1') || articolo->escluso)
        return false;
    if (!articolo->maschera)
        return false;
    if ((sel.SoloArtVino || sel.EscludiFM) && articolo->fuoriMagazzino)
        return false;
    if (!articolo->fuoriMagazzino) {
        // A silent scan needs only the verdict, which the articles read whole give; the other
        // scans read the article itself, whose record they leave in RecAngart.
        const bool giudicato =
            articolo->letto || (muta_ && giudicaDaTutti(*articolo, campo(mov, M::CodArt).testo(), byteCampo(mov, M::CodArt)));
        if (!giudicato || (!muta_ && !articolo->immagineLetta)) {
            articolo->trovato = leggiArticolo(campo(mov, M::CodArt).testo().toString());
            articolo->immagine = RecAngart;
            articolo->scartato = scartato(RecAngart);
            articolo->letto = true;
            articolo->immagineLetta = true;
        }
        if (!muta_ && !RecAngart.isSharedWith(articolo->immagine))
            RecAngart = articolo->immagine;
        if (!articolo->trovato || articolo->scartato)
            return false;
    }

    // The customer: a missing record leaves blank fields for the filters, never another's.
    const int32_t codClFo = numero<int32_t>(mov, M::CodClFo);
    const int16_t k = sel.tstampa;
    const bool perCliente = k == CategorieClienti || k == CategoriaProdotto;
    ClienteVisto* cliente = clientiVisti_.trova(quint32(codClFo));
    if (!cliente) {
        const QString codice = QStringLiteral("%1").arg(codClFo, 6, 10, QLatin1Char('0'));
        nomeAnagrafe(codice);
        rec::Record cli(C::type);
        cli.set(C::TipoClFo, u"C"_qs);
        cli.set(C::CodClienteAna, codice);
        RecClifor = leggi(clienti_, F::CLIFOR, codice, cli.image()).immagine;
        const rec::Record anagra(N::type, RecAnagra);
        const rec::Record clifor(C::type, RecClifor);
        ClienteVisto c{RecAnagra, RecClifor, true, std::nullopt};
        if (perCliente && !filtri_[0].isEmpty() && sel.Filtro[0] != u"****"_qs &&
            !corrisponde(sel.Filtro[0], anagra.get(N::CodSelezione), 4))
            c.filtri = false;
        if (perCliente && !filtri_[1].isEmpty() && filtri_[1] != clifor.get(C::CodGruppoClFo).trimmed())
            c.filtri = false;
        if (!filtri_[2].isEmpty() && filtri_[2] != anagra.get(N::CodNazione).trimmed())
            c.filtri = false;
        cliente = clientiVisti_.aggiungi(quint32(codClFo), c);
    }
    if (muta_) {
        clienteVisto_ = cliente;
    } else {
        if (!RecAnagra.isSharedWith(cliente->anagra))
            RecAnagra = cliente->anagra;
        if (!RecClifor.isSharedWith(cliente->clifor))
            RecClifor = cliente->clifor;
    }

    if (!cliente->filtri)
        return false;
    if (!perCliente) {
        if (!filtri_[0].isEmpty() && filtri_[0] != campo(mov, M::ZonaMov).testo().trimmed().toString().toUpper())
            return false;
        if (!filtri_[1].isEmpty() && filtri_[1] != campo(mov, M::SottozonaMov).testo().trimmed().toString().toUpper())
            return false;
    }
    if (k != AgenteProdotto && tipo == 0)
        return false;

    static_assert(M::DataReg.width == 8);
    const int32_t cifre = otto(mov.constData() + M::DataReg.offset);
    const int32_t data = cifre >= 0 ? cifre : numeroData(campo(mov, M::DataReg).testo());
    const bool corrente = data >= sel.DataIniziale[0] && data <= sel.DataFinale[0];
    const bool precedente = data >= sel.DataIniziale[1] && data <= sel.DataFinale[1];
    if (!corrente && !precedente)
        return false;
    ++s.PMovMag;
    accettato = {data, tipo, cliente, articolo, cifre >= 0};
    return true;
}

bool Statistiche::scartato(const QByteArray& articolo) const
{
    const rec::Record art(A::type, articolo);
    return art.get(A::GruppoMerc) == u"TV"_qs || (sel.SoloArtVino && art.get(A::CodCategoria).trimmed().isEmpty());
}

bool Statistiche::giudicaDaTutti(ArticoloVisto& articolo, QStringView codice, QByteArrayView byte)
{
    if (!articoliTutti_ && !articoliTuttiGuasti_)
        leggiTuttiArticoli();
    if (!articoliTutti_)
        return false;
    // The key a read of the article asks for is the code's text as a record holds it: the bytes
    // themselves when plain ASCII.
    QByteArray chiave;
    if (cp1252::isAscii(byte)) {
        chiave = QByteArray::fromRawData(byte.data(), byte.size());
    } else {
        rec::Record r(A::type);
        r.set(A::CodArt, codice.toString());
        chiave = r.image().mid(A::CodArt.offset, A::CodArt.width);
    }
    const auto trovato = articoliTutti_->constFind(chiave);
    articolo.trovato = trovato != articoliTutti_->constEnd();
    articolo.scartato = articolo.trovato && *trovato;
    articolo.letto = true;
    return true;
}

void Statistiche::leggiTuttiArticoli()
{
    // Each record into the buffer of the one before, as reading the file ahead in key order leaves
    // it; what decides a movement is kept by the record's key, never the record.
    const host::DefinizioneFile* def = host::definizioneFile(F::ANGART);
    QByteArray rec(A::type.length, ' ');
    QHash<QByteArray, bool> tutti;
    bool letti = def != nullptr;
    if (letti) {
        host::LetturaTuttiRec32(s.handle, F::ANGART, rec, [&] {
            const QByteArray chiave = host::chiave(*def, 1, rec);
            if (chiave.size() != A::CodArt.width) {
                letti = false;
                return false;
            }
            tutti.insert(chiave, scartato(rec));
            return true;
        });
    }
    if (letti && host::SpGetErcode() == host::ErcodeFineLettura)
        articoliTutti_ = std::move(tutti);
    else
        articoliTuttiGuasti_ = true;
}

int Statistiche::trovaRiga(Tabelle& t, QStringView chiave, bool numerica, bool nuova)
{
    if (numerica) {
        const double numero = val(chiave);
        if (const auto i = t.righeNumeriche.constFind(numero); i != t.righeNumeriche.constEnd())
            return *i;
        t.righeNumeriche.insert(numero, t.NRighe + 1);
    } else if (!nuova) {
        const QString testo = chiave.toString();
        if (const auto i = t.righe.constFind(testo); i != t.righe.constEnd())
            return *i;
        t.righe.insert(testo, t.NRighe + 1);
    }
    ++t.NRighe;
    t.impostaChiave(t.NRighe, chiave);
    return t.NRighe;
}

void Statistiche::accumula(const Accettato& a, Tabelle& t)
{
    if (const int riga = rigaDi(a, t, true); riga >= 0)
        aggiungi(t, sommaDi(a, riga));
}

quint32 Statistiche::numeroArticolo(ArticoloVisto& articolo, QByteArrayView byte)
{
    if (articolo.numero == 0) {
        auto numero = numeriArticoli_.constFind(QByteArray::fromRawData(byte.data(), byte.size()));
        if (numero == numeriArticoli_.constEnd())
            numero = numeriArticoli_.insert(byte.toByteArray(), quint32(numeriArticoli_.size()) + 1);
        articolo.numero = *numero;
    }
    return articolo.numero;
}

int Statistiche::rigaDi(const Accettato& a, Tabelle& t, bool perValore)
{
    const QByteArray& mov = RecMovmag;
    int riga = 0;
    switch (sel.tstampa) {
    case Mensile:
        if (a.dataInCifre)
            riga = a.data / 100 % 100;
        else
            riga = int(val(campo(mov, M::DataReg).testo().mid(4, 2)));
        if (riga < 1 || riga > 12)
            throw ErroreRuntime{9, u"Indice non compreso nell'intervallo"_qs};
        break;
    case Agenti: {
        // The agent's bytes decide its row: Val and the key's text only for bytes not met before.
        static_assert(M::AgenteMov.width <= 8);
        const QByteArrayView codice = byteCampo(mov, M::AgenteMov);
        riga = t.rigaCompatta(parola(codice), 0, [&] {
            const auto agente = campo(mov, M::AgenteMov);
            return val(agente.testo()) == 0 ? 0 : trovaRiga(t, agente.testo(), false);
        });
        break;
    }
    case AgenteProdotto: {
        const QByteArrayView codice = byteCampo(RecMovmag, M::AgenteMov);
        if (!cifreNonNulle(codice)) {
            auto senzaNumero = t.agentiSenzaNumero.constFind(QByteArray::fromRawData(codice.data(), codice.size()));
            if (senzaNumero == t.agentiSenzaNumero.constEnd())
                senzaNumero = t.agentiSenzaNumero.insert(QByteArray(codice.constData(), codice.size()),
                                                         val(campo(mov, M::AgenteMov).testo()) == 0);
            if (*senzaNumero)
                RecMovmag.replace(M::AgenteMov.offset, M::AgenteMov.width, "000000");
        }
        const QByteArrayView agente = byteCampo(RecMovmag, M::AgenteMov);
        const QByteArrayView articolo = byteCampo(RecMovmag, M::CodArt);
        // The agent's bytes and the article's number stand for the key's bytes.
        riga = t.rigaCompatta(parola(agente), numeroArticolo(*a.articolo, articolo), [&] {
            // Only these very bytes decode to a key of plain ASCII, so such a key unknown to the
            // bytes is a new one.
            const auto ascii = [](QByteArrayView b) {
                return std::all_of(b.begin(), b.end(), [](char c) { return uchar(c) < 0x80; });
            };
            std::array<char16_t, M::AgenteMov.width + M::CodArt.width> chiave;
            const auto testoAgente = campo(RecMovmag, M::AgenteMov);
            const auto testoArticolo = campo(RecMovmag, M::CodArt);
            std::copy(testoAgente.testo().utf16(), testoAgente.testo().utf16() + M::AgenteMov.width, chiave.begin());
            std::copy(testoArticolo.testo().utf16(), testoArticolo.testo().utf16() + M::CodArt.width,
                      chiave.begin() + M::AgenteMov.width);
            return trovaRiga(t, QStringView(chiave.data(), qsizetype(chiave.size())), false,
                             ascii(agente) && ascii(articolo));
        });
        break;
    }
    case CategorieClienti: {
        // The key is the customer's: its row is worked out once per customer and rows.
        ClienteVisto* const cliente = a.cliente;
        if (cliente && cliente->tabella == t.id)
            return cliente->riga;
        const QString categoria = rec::Record(C::type, cliente ? cliente->clifor : RecClifor).get(C::CodGruppoClFo);
        riga = val(categoria) == 0 ? 0 : trovaRiga(t, categoria, perValore);
        if (cliente) {
            cliente->tabella = t.id;
            cliente->riga = riga;
        }
        break;
    }
    case CategoriaProdotto: {
        // The category is the customer's: worked out once per run.
        std::optional<QString>& categoria = a.cliente->categoria;
        if (!categoria) {
            QString c = rec::Record(C::type, a.cliente->clifor).get(C::CodGruppoClFo);
            categoria = val(c) == 0 ? u"000000"_qs : c;
            auto numero = numeriCategorie_.constFind(*categoria);
            if (numero == numeriCategorie_.constEnd())
                numero = numeriCategorie_.insert(*categoria, quint32(numeriCategorie_.size()));
            a.cliente->numeroCategoria = *numero;
        }
        const QString& testo = *categoria;
        const QByteArrayView articolo = byteCampo(mov, M::CodArt);
        // The category's number and the article's stand for the category's text and the article's bytes.
        riga = t.rigaCompatta(a.cliente->numeroCategoria, numeroArticolo(*a.articolo, articolo), [&] {
            QString chiave;
            chiave.reserve(testo.size() + M::CodArt.width);
            chiave.append(testo).append(campo(mov, M::CodArt).testo());
            // The category's text is in the bytes already: article bytes of plain ASCII, which no
            // other bytes decode to, make a key that is new when its bytes are.
            return trovaRiga(t, chiave, false, cp1252::isAscii(articolo));
        });
        break;
    }
    case Prodotti: {
        // The key is the article's bytes: its row is worked out once per article and rows.
        ArticoloVisto* const visto = a.articolo;
        if (visto && visto->tabella == t.id)
            return visto->riga;
        const auto codice = campo(mov, M::CodArt);
        const QStringView articolo = codice.testo().trimmed();
        riga = (articolo == u"-M" || articolo == u"-F") ? 0 : trovaRiga(t, codice.testo(), false);
        if (visto) {
            visto->tabella = t.id;
            visto->riga = riga;
        }
        break;
    }
    default:
        return -1;
    }
    return riga;
}

}  // namespace cellarix::velmstat
