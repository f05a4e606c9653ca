#include "VELMREXC/Regacc.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/MemoriaGrande.h"
#include "registers/Campi.h"
#include "registers/Causali.h"
#include "registers/Movimento.h"
#include "registers/Progressivi.h"
#include "registers/Registrazioni.h"
#include "registers/Scansione.h"
#include "registers/Unita.h"
#include "shared/codec/Cp1252.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"


#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace cellarix::velmrexc {

namespace A = rec::RecAngart;
namespace M = rec::RecMovmag;
using registri::parte;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTratti = QStringLiteral(
    "------|--------|---|--------|--------|-------------------------------------|---|----------|----------|--------|---------|----------|");

// A register line built in place as the bytes it is written as, its columns as FormattaDato makes
// them of the fields' text.
class Riga {
public:
    Riga() = default;
    Riga(const Riga&) = delete;
    Riga& operator=(const Riga&) = delete;

    [[gnu::always_inline]] Riga& operator+=(char c)
    {
        *aggiunti(1) = c;
        return *this;
    }
    [[gnu::always_inline]] Riga& operator+=(QByteArrayView t)
    {
        if (!t.isEmpty())
            std::memcpy(aggiunti(t.size()), t.data(), std::size_t(t.size()));
        return *this;
    }
    void spazi(qsizetype n)
    {
        if (n > 0)
            std::memset(aggiunti(n), ' ', std::size_t(n));
    }
    // Right-aligned in larghezza; a long text loses its beginning.
    void destra(QByteArrayView t, qsizetype larghezza)
    {
        t = t.trimmed();
        if (t.size() >= larghezza) {
            *this += t.last(larghezza);
            return;
        }
        spazi(larghezza - t.size());
        *this += t;
    }
    // A field's column from its stored bytes: 0 left-aligned, 1 right-aligned (a long text loses its
    // beginning), 3 a date AAAAMMGG as GG/MM/AA.
    void campo(QByteArrayView campo, int tipo, qsizetype larghezza)
    {
        const QByteArrayView t = registri::senzaSpazi(campo);
        switch (tipo) {
        case 0: {
            const QByteArrayView testo = t.first(qMin(t.size(), larghezza));
            *this += testo;
            spazi(larghezza - testo.size());
            break;
        }
        case 1:
            if (t.size() >= larghezza) {
                *this += t.last(larghezza);
            } else {
                spazi(larghezza - t.size());
                *this += t;
            }
            break;
        default:
            *this += parte(t, 6, 2);
            *this += '/';
            *this += parte(t, 4, 2);
            *this += '/';
            *this += parte(t, 2, 2);
            break;
        }
    }
    QByteArrayView vista() const { return QByteArrayView(c_, n_); }

private:
    // Room for n more bytes at the end, to be written: a line fits on the stack, a longer one
    // moves to the heap.
    [[gnu::always_inline]] char* aggiunti(qsizetype n)
    {
        if (n_ + n > capacita_) [[unlikely]]
            cresci(n_ + n);
        char* p = c_ + n_;
        n_ += n;
        return p;
    }
    [[gnu::noinline]] void cresci(qsizetype minimo)
    {
        capacita_ = qMax(2 * capacita_, minimo);
        std::vector<char> grande(static_cast<std::size_t>(capacita_));
        std::copy_n(c_, n_, grande.data());
        grande_ = std::move(grande);
        c_ = grande_.data();
    }

    char fisso_[320];
    std::vector<char> grande_;
    char* c_ = fisso_;
    qsizetype n_ = 0;
    qsizetype capacita_ = std::size(fisso_);
};

QString col(QString v, int16_t tipo, int16_t larghezza, int16_t decimali = 0)
{
    return FormattaDato(v, tipo, larghezza, decimali);
}

// A number's column that never loses its leading digits: one too wide fills it with "*", as the
// other registers' number columns do, for the run's check of what its columns hold.
QString colonnaNumero(const QString& testo, int16_t tipo, int16_t larghezza, int16_t decimali = 0)
{
    QString intero;
    AccodaDato(intero, testo, tipo, 64, decimali);
    if (intero.trimmed().size() > larghezza)
        return QString(larghezza, u'*');
    return col(testo, tipo, larghezza, decimali);
}

QString codice6(int32_t codice)
{
    return QStringLiteral("%1").arg(codice, 6, 10, QLatin1Char('0')).right(6);
}

// The text fields of a movement, read as mov.bytes() reads them but with the image's length checked
// once, not for each: the selection and the print read a dozen of each movement. Valid while the
// image is not written.
class CampiMovimento {
public:
    explicit CampiMovimento(const rec::Record& mov) : d_(mov.bytes(M::InizioRec).data()) {}
    template <const rec::RecordType* T, int O, int W>
    QByteArrayView operator()(rec::Field<T, rec::FieldKind::Text, O, W, 1>) const
    {
        static_assert(T == &M::type);
        return QByteArrayView(d_ + O, W);
    }

private:
    const char* d_;
};

// The register mark of a movement as a number: a blank (or anything but a digit) counts 0.
int marca(const rec::Record& mov)
{
    const char c = mov.bytes(M::FlagRegistri).at(kPosInd - 1);
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

QString testo(QByteArrayView l, qsizetype da, qsizetype n)
{
    return cp1252::decode(parte(l, da, n));
}

QString descrizioneMovimento(const rec::Record& mov)
{
    return QStringLiteral("  Esame Movimento ") + mov.get(M::CodArt) + QStringLiteral("n.doc.") + mov.get(M::NumDoc) +
           QLatin1Char('/') + mov.get(M::TipoDocMov) + QStringLiteral(" del ") + col(mov.get(M::DataDocMov), 3, 6);
}

bool domanda(const QString& testo, const QString& titolo)
{
    return ui::messageBox(testo, titolo, ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::Yes;
}

// What the print and its panel read of a movement besides key 1, which the line carries: a test
// print keeps these bytes of each movement it selects, not the whole record. Not the description:
// it prints only for an article that cannot be read, and a kept movement's article was read in
// the selection, whose look-ups stand as long as what was kept does.
struct CampoTenuto {
    int da;
    int n;
};
static_assert(M::StornoMov.offset + M::StornoMov.width == M::CodCausale.offset);
constexpr CampoTenuto kTenuti[] = {
    {M::StornoMov.offset, M::StornoMov.width + M::CodCausale.width},
    {M::IndClFo.offset, M::IndClFo.width},
    {M::CodClFo.offset, M::CodClFo.width},
    {M::QtaMov.offset, M::QtaMov.width},
    {M::FlagRegistri.offset, M::FlagRegistri.width},
};
constexpr int kByteTenuti = [] {
    int n = 0;
    for (const CampoTenuto& c : kTenuti)
        n += c.n;
    return n;
}();

// The image's length was checked by the reads of its fields before.
QByteArrayView tieni(const rec::Record& mov, char (&carico)[kByteTenuti])
{
    Q_ASSERT(mov.image().size() == mov.type().length);
    const char* d = mov.image().constData();
    char* p = carico;
    for (const CampoTenuto& c : kTenuti) {
        std::memcpy(p, d + c.da, std::size_t(c.n));
        p += c.n;
    }
    return QByteArrayView(carico, kByteTenuti);
}

char* immagine(rec::Record& mov)
{
    if (mov.image().size() != mov.type().length)
        throw std::length_error("MOVMAG image of " + std::to_string(mov.image().size()) + " bytes");
    return mov.image().data();
}

// A check line's bytes before its coda: the movement's own, key 1 among them.
constexpr qsizetype kLungaVerifica = 58;

// The print-order line of a check line (AggiungiVerifica's, with its ten-digit coda), 68 bytes
// like it: registration date, document and the rest of key 1, then what orders the check among
// lines equal so far but for case (counterpart, marks, arrival), so that those print in the
// order of the check.
constexpr qsizetype kLungaStampa = 68;
void rigaDiStampa(QByteArrayView s, char* d)
{
    Q_ASSERT(s.size() >= kLungaStampa);
    // Spelled out: copies of known lengths, without a call each.
    const char* v = s.data();
    std::memcpy(d, v + 36, 8);       // DataReg
    std::memcpy(d + 8, v + 13, 8);   // DataDocMov
    std::memcpy(d + 16, v + 6, 7);   // TipoDocMov, NumDoc
    std::memcpy(d + 23, v + 52, 6);  // ProgrMov
    std::memcpy(d + 29, v + 21, 13); // CodArt
    std::memcpy(d + 42, v + 44, 8);  // RigaMov, CodDep
    std::memcpy(d + 50, v, 6);       // counterpart
    std::memcpy(d + 56, v + 34, 2);  // marks
    std::memcpy(d + 58, v + 58, 10); // arrival
}

// Key 1 of a movement from its print line (rigaDiStampa), into its image: the fields lie
// there in four runs, as they do in the record.
void chiaveDaStampa(QByteArrayView l, rec::Record& mov)
{
    static_assert(M::InizioRec.offset == 0 && M::CodDep.offset == 1 && M::ProgrMov.offset == 4 &&
                  M::CodArt.offset == 10 && M::DataReg.offset == 23 && M::DataDocMov.offset == 31 &&
                  M::TipoDocMov.offset == 39 && M::NumDoc.offset == 40 && M::RigaMov.offset == 46 &&
                  M::RigaMov.width == 5);
    Q_ASSERT(l.size() >= 50);
    char* d = immagine(mov);
    const char* p = l.data();
    d[0] = ' ';
    std::memcpy(d + 1, p + 47, 3);   // CodDep
    std::memcpy(d + 4, p + 23, 19);  // ProgrMov, CodArt
    std::memcpy(d + 23, p, 23);      // DataReg, DataDocMov, TipoDocMov, NumDoc
    std::memcpy(d + 46, p + 42, 5);  // RigaMov
}

void riprendi(QByteArrayView carico, rec::Record& mov)
{
    Q_ASSERT(carico.size() == kByteTenuti);
    char* d = immagine(mov);
    std::memset(d + M::DescrMov.offset, ' ', M::DescrMov.width);
    const char* p = carico.data();
    for (const CampoTenuto& c : kTenuti) {
        std::memcpy(d + c.da, p, std::size_t(c.n));
        p += c.n;
    }
}

// What phase 3 reads of a print line: key 1 of its movement (chiaveDaStampa); the rest only orders.
constexpr qsizetype kChiaveStampa = 50;

// The keys of the print lines of a run that keeps nothing of its movements beside them, copied out
// of the sorted list in print order so that the list's memory goes before the marks begin to fill
// the unit, and each stretch of them goes once read: at a million movements the lines and the
// marks held for the commit would otherwise take their most together.
class ChiaviInOrdine {
public:
    explicit ChiaviInOrdine(const registri::ListaOrdinata& lista)
        : n_(std::size_t(lista.size())), tratti_((n_ + kPerTratto - 1) / kPerTratto)
    {
        for (std::size_t t = 0; t < tratti_.size(); ++t) {
            const std::size_t da = t * kPerTratto, a = std::min(n_, da + kPerTratto);
            tratti_[t] = Tratto((a - da) * kChiave);
            char* d = tratti_[t].p;
            for (std::size_t i = da; i < a; ++i, d += kChiave) {
                if (i + 8 < n_)
                    // The lines lie in the order they came, far apart in this one.
                    __builtin_prefetch(lista.byteAt(qsizetype(i + 8)).data());
                const QByteArrayView l = lista.byteAt(qsizetype(i));
                Q_ASSERT(l.size() >= kChiaveStampa);
                std::memcpy(d, l.data(), kChiave);
            }
        }
    }

    // The i-th key; i only grows: the stretches before i's are gone.
    QByteArrayView at(std::size_t i)
    {
        const std::size_t t = i / kPerTratto;
        for (; letti_ < t; ++letti_)
            tratti_[letti_] = Tratto();
        return QByteArrayView(tratti_[t].p + (i % kPerTratto) * kChiave, kChiaveStampa);
    }

private:
    static constexpr std::size_t kChiave = std::size_t(kChiaveStampa);
    static constexpr std::size_t kByteTratto = std::size_t(2) << 20;
    static constexpr std::size_t kPerTratto = kByteTratto / kChiave;
    // A stretch of keys: a huge page of its own, mapped and given back whole, or a small one on the
    // heap.
    struct Tratto {
        MappaGrande grande;
        std::unique_ptr<char[]> piccolo;
        char* p = nullptr;
        Tratto() = default;
        explicit Tratto(std::size_t byte)
        {
            if (byte < kMemoriaGrandeMinima) {
                piccolo = std::make_unique_for_overwrite<char[]>(byte);
                p = piccolo.get();
                return;
            }
            grande = MappaGrande(kByteTratto);
            if (!grande)
                throw std::bad_alloc();
            p = grande.data();
        }
    };

    std::size_t n_;
    std::vector<Tratto> tratti_;
    std::size_t letti_ = 0;  // stretches before this one are gone
};

}  // namespace

void AggiungiVerifica(registri::ListaOrdinata& lista, const rec::Record& mov, bool rientro, QByteArrayView coda,
                      QByteArrayView carico)
{
    char codice[16];
    const int32_t numero = mov.get(M::CodClFo);
    int n = 0;
    if (numero >= 0 && numero <= 999999) {
        for (int k = 5, v = numero; k >= 0; --k, v /= 10)
            codice[k] = char('0' + v % 10);
        n = 6;
    } else {
        n = std::snprintf(codice, sizeof codice, "%06d", int(numero));
    }
    const QByteArrayView cliFor = QByteArrayView(codice, n).last(qMin(n, 6));
    const char segni[2] = {rientro ? '0' : '1', char('0' + marca(mov))};
    const CampiMovimento f(mov);
    lista.aggiungi({cliFor, f(M::TipoDocMov), f(M::NumDoc), f(M::DataDocMov), f(M::CodArt), QByteArrayView(segni, 2),
                    f(M::DataReg), f(M::RigaMov), f(M::CodDep), f(M::ProgrMov), coda},
                   carico);
}

void ChiaveDaVerifica(const QString& s, rec::Record& mov)
{
    mov.set(M::InizioRec, u" ");
    mov.set(M::CodDep, s.mid(49, 3));
    mov.set(M::ProgrMov, s.mid(52, 6));
    mov.set(M::CodArt, s.mid(21, 13));
    mov.set(M::DataReg, s.mid(36, 8));
    mov.set(M::DataDocMov, s.mid(13, 8));
    mov.set(M::TipoDocMov, s.mid(6, 1));
    mov.set(M::NumDoc, s.mid(7, 6));
    mov.set(M::RigaMov, s.mid(44, 5));
}

Regacc::Regacc() : pagina(registri::FormaPagina{{1, 2, 3, 4, 5, 6, 7, 8, 9}, 2, 10, 11}) {}

void Regacc::ReimpostaStampa()
{
    PMovMag = 0;
    DesCau.clear();
    TpCaus.clear();
    tabelle.svuota();
    OrdVer.clear();
}

void Regacc::LeggiParRegistro(const QString& deposito, bool controllaCausale)
{
    QString errore;
    parametri = velmrexc::LeggiParRegistro(percorsoParametri, deposito, &errore);
    ProgrDep = parametri.ProgrDep();
    if (!errore.isEmpty()) {
        ui::messageBox(QStringLiteral("Impossibile leggere i parametri del registro: ") + errore, titolo,
                       ui::Buttons::OK, ui::Icon::Information);
        return;
    }
    if (!parametri.causaleLetta || !controllaCausale)
        return;
    TpCaus = QString::number(ControllaCausale(parametri.CausaleRientro));
    if (TpCaus != QLatin1String("0") && OkLettoCausale == 0) {
        ui::messageBox(QStringLiteral("La causale ") + parametri.CausaleRientro +
                           QStringLiteral(" per la registrazione dei rientri dei DAA non è impostata correttamente. "
                                          "Prima di Proseguire verificare in Causali di Magazzino"),
                       titolo, ui::Buttons::OK, ui::Icon::Information);
        OkLettoCausale = 1;
    }
}

void Regacc::InitCatForTap()
{
    tabelle.InitCatForTap(handle, OpzioniTabelleAccise(NCatVin, NFormati), titolo);
}

int16_t Regacc::ControllaCausale(const QString& causale)
{
    const registri::Causale c = consultazioni.causale(causale);
    DesCau = c.DesCau;
    return c.tipo;
}

double Regacc::AliquotaAccisa(const QString& categoria, const QString& stato)
{
    QString variante = stato.left(2);
    return consultazioni.prezzo(QStringLiteral("000"), categoria, FiltraStato(variante)).value_or(0.0);
}

void Regacc::verificaLetti()
{
    const quint64 g = consultazioni.generazione();
    if (g != generazione_) {
        articoli_.clear();
        controparti_.clear();
        causali_.clear();
        generazione_ = g;
    }
}

const registri::Causale& Regacc::causale(QByteArrayView codice)
{
    auto it = causali_.find(registri::chiaveByte(codice));
    if (it != causali_.end())
        return it->second;
    // A missing or faulty causal is not kept: its question comes again.
    causaleNonTenuta_ = consultazioni.causale(codice);
    if (causaleNonTenuta_.letta)
        return causali_.emplace(std::string(registri::chiaveByte(codice)), causaleNonTenuta_).first->second;
    verificaLetti();  // after its question
    return causaleNonTenuta_;
}

const registri::Causale* Regacc::causaleSenzaDomanda(QByteArrayView codice)
{
    auto it = causali_.find(registri::chiaveByte(codice));
    if (it == causali_.end()) {
        std::optional<registri::Causale> c = consultazioni.causaleSenzaDomanda(codice);
        if (!c)
            return nullptr;
        it = causali_.emplace(std::string(registri::chiaveByte(codice)), std::move(*c)).first;
    }
    return &it->second;
}

// The same texts movement after movement: not assigned again.
void Regacc::ricorda(const registri::Causale& c)
{
    if (!DesCau.isSharedWith(c.DesCau))
        DesCau = c.DesCau;
}

void Regacc::ricorda(const ControparteLetta& cp)
{
    if (!Stato.isSharedWith(cp.cp.Stato))
        Stato = cp.cp.Stato;
}

Regacc::Articolo* Regacc::articolo(QByteArrayView codice)
{
    auto it = articoli_.find(registri::chiaveByte(codice));
    if (it == articoli_.end()) {
        Articolo a;
        if (const QByteArray* letto = consultazioni.articolo(codice)) {
            const rec::Record r(A::type, *letto);
            a.trovato = true;
            a.codArt = r.get(A::CodArt);
            a.codCategoria = r.get(A::CodCategoria);
            a.tv = r.get(A::GruppoMerc).toUpper() == QLatin1String("TV");
            a.conCategoria = !a.codCategoria.trimmed().isEmpty();
            a.catVino = tabelle.CercaCatVino(a.codCategoria);
            a.colCategoria = cp1252::encode(col(a.catVino.left(30), 0, 10));
            a.capacitaArticolo = r.get(A::Capacita);
            a.formato = tabelle.CercaFormato(a.capacitaArticolo);
            if (a.formato > 0)
                a.capacita = tabelle.CapFormati.value(a.formato - 1);
        }
        it = articoli_.emplace(std::string(registri::chiaveByte(codice)), std::move(a)).first;
    }
    return it->second.trovato ? &it->second : nullptr;
}

const Regacc::ControparteLetta& Regacc::controparte(int32_t codice, QByteArrayView indicatore)
{
    const qint64 chiave = (qint64(codice) << 8) | (indicatore.isEmpty() ? 0 : quint8(indicatore[0]));
    auto it = controparti_.find(chiave);
    if (it == controparti_.end()) {
        ControparteLetta c;
        c.cp = consultazioni.controparte(codice6(codice), cp1252::decode(indicatore));
        c.scartata = c.cp.testo.left(1) == QLatin1String("0");
        c.colNome = cp1252::encode(col(c.cp.testo.mid(1), 0, 37));
        c.colStato = cp1252::encode(col(c.cp.Stato, 0, 3));
        QString variante = c.cp.Stato.left(2);
        c.variante = FiltraStato(variante);
        it = controparti_.emplace(chiave, std::move(c)).first;
    }
    return it->second;
}

Regacc::Aliquota Regacc::aliquota(Articolo& a, const ControparteLetta& c)
{
    auto it = a.aliquote.constFind(c.variante);
    if (it == a.aliquote.constEnd()) {
        Aliquota al;
        al.valore = AliquotaAccisa(a.codCategoria, c.cp.Stato);
        al.colonna = cp1252::encode(colonnaNumero(TestoNumero(al.valore), 1, 8));
        it = a.aliquote.insert(c.variante, al);
    }
    return *it;
}

const QByteArray& Regacc::colonnaLitri(float litri)
{
    const quint32 chiave = std::bit_cast<quint32>(litri);
    return colonneLitri_(chiave, [&] {
        return std::isfinite(litri) ? cp1252::encode(colonnaNumero(QString::number(double(litri), 'g', 9), 2, 9, 3))
                                    : QByteArray(9, '*');
    });
}

const QByteArray& Regacc::colonnaImporto(double importo)
{
    const quint64 chiave = std::bit_cast<quint64>(importo);
    return colonneImporto_(chiave, [&] { return cp1252::encode(colonnaNumero(TestoNumero(importo), 1, 9)); });
}

bool Regacc::riscriviMarca(rec::Record& mov, QChar segno)
{
    if (marcheInAttesa_) {
        marche_.aggiungi(mov, char(segno.unicode()));
        return true;
    }
    QByteArray flag = registri::FlagRegistri(mov);
    flag[kPosInd - 1] = char(segno.unicode());
    mov.setBytes(M::FlagRegistri, flag);
    const bool fatto = host::RiscritturaRec32(handle, 8, mov.image()) > 0;
    const bool sbloccato = host::UnlockRec(handle, 8, mov.image(), 2) >= 0 || !fatto;
    if (!fatto || !sbloccato) {
        ++NonAggiornati;
        return false;
    }
    registri::PuntoDiArresto("marca");
    return true;
}

void Regacc::scriviMarche(rec::Record& mov)
{
    marcheInAttesa_ = false;
    marche_.scrivi(handle, mov, [&](bool letto, char segno) {
        if (!letto)
            ++NonAggiornati;
        else
            riscriviMarca(mov, QChar(segno));
        return true;
    });
}

void Regacc::costruisciTestata(const Selezioni& s)
{
    QStringList& t = pagina.RigheTestata;
    for (QString& r : t)
        r.clear();
    t[1] = QString(132, u'=');
    t[2] = QStringLiteral("== OPERAZIONI INTRACOMUNITARIE DEI PRODOTTI SOGGETTI AD ACCISA Societa': ") +
           vb::padCut(LeggiAzienda(handle), 40) + QStringLiteral(" Foglio n. 0000 ===");
    t[3] = t[1];
    QString tipo;
    if (s.Tstampa == 1)
        tipo = QStringLiteral("STAMPA DEFINITIVA");
    else if (s.Tstampa == 2)
        tipo = QStringLiteral("STAMPA DI VERIFICA");
    else
        tipo = QStringLiteral("STAMPA DI PROVA  ");
    t[4] = QStringLiteral(" Da Data: ") + s.TData + QStringLiteral("  A data: ") + s.TDataF +
           QStringLiteral(" - Deposito:") + s.DepositoScelto + QStringLiteral("- ") + tipo +
           QStringLiteral("    VINCOLO DI GARANZIA L.") + col(TestoNumero(parametri.Garanzia), 1, 10);
    t[5] = kTratti;
    t[6] = QStringLiteral("Progr.|Data    |Tip|Numero  |Data    |Destinatario                         |Sta|Categoria | "
                          "Litri    |Aliquota|Importo  |Saldo     |");
    t[7] = QStringLiteral("Riga  |Registr.|Doc|Documen.|Documen.|                                     |to |Accisa    |  "
                          "        | X Hl   |Accisa   |Garanzia  |");
    t[8] = kTratti;
    t[9] = QStringLiteral("      |        |   |        |        |                                     |   |          "
                          "|(*)Saldo Garanzia precedente |          |");
    t[10] = QString(132, u'*');
}

void Regacc::EsaminaMovMag(const Selezioni& s, const AzioniForm& form)
{
    const ui::Avanzamento& pannello = form.pannello;
    const bool stampa = OKSflegga == 0;
    const bool verifica = s.Tstampa == 2;
    const QString& rientro = parametri.CausaleRientro;
    const bool saltaStampati = stampa && opzioni.RiStampa == QLatin1String("NO");
    // A definitive print holds the store: it prints from what its scan kept, as a test print does,
    // its marks kept to be written after the print in the store's order (read in the print's, each
    // would seek its movement at random).
    const bool differite = stampa && s.Tstampa == 1 && unitaAperta;
    const bool conCarico = tieniImmagini;

    consultazioni.inizia(handle, unitaAperta);
    generazione_ = consultazioni.generazione();
    generazioneScansione_ = generazione_;
    OrdVer.clear();
    qsizetype scelti = 0;
    qsizetype rientri = 0;
    char cifre[10];
    char carico[kByteTenuti];
    articoli_.clear();
    controparti_.clear();
    causali_.clear();
    PMovMag = 0;
    MovMagPre = 0;
    NonAggiornati = 0;
    UltimaData.clear();
    UscitaDaStampa.clear();
    pagina.inizia();
    Accisa = 0;
    if (stampa) {
        ProGara = parametri.Gara_USt;
        PMovMag = registri::UltimaRiga(ProgrDep);
    }
    costruisciTestata(s);

    // Phase 1: selection, silent by key 1 while no two lines tie before their arrival: then the
    // sorted list is the same either way.
    rec::Record mov(M::type);
    using registri::EsitoScansione;
    const auto scansione = [&](bool muta) {
        OrdVer.clear();
        scelti = 0;
        rientri = 0;
        MovMagPre = 0;
        bool chiederebbe = false;
        const auto movimento = [&] {
            // The movement's fields are read as their bytes, and what each article, counterpart
            // and causal gives is worked out once.
            const int m = marca(mov);
            const CampiMovimento f(mov);
            if (saltaStampati && m == 2)
                return;
            if (!registri::uguale(f(M::CodDep), CodDepSel))
                return;
            pannello([&] { return descrizioneMovimento(mov); });
            verificaLetti();
            const QByteArrayView causale = f(M::CodCausale);
            const registri::Causale* c = muta ? causaleSenzaDomanda(causale) : &this->causale(causale);
            if (!c) {
                chiederebbe = true;
                return;
            }
            ricorda(*c);
            const int16_t tipo = c->tipo;
            if (tipo == registri::CausaleInterrotta) {
                UscitaDaStampa = QStringLiteral("s");
                return;
            }
            const bool diRientro = registri::uguale(causale, rientro);
            if (stampa && !diRientro && tipo == 0)
                return;
            const int32_t cliFor = mov.get(M::CodClFo);
            if (cliFor <= 0)
                return;
            const ControparteLetta& cp = controparte(cliFor, f(M::IndClFo));
            ricorda(cp);
            if (cp.scartata)
                return;
            const Articolo* art = articolo(f(M::CodArt));
            if (!art)
                return;
            if (stampa) {
                if (art->tv || !art->conCategoria || art->catVino.isEmpty() || art->capacitaArticolo == 0)
                    return;
                if (art->formato == 0) {
                    if (muta)
                        chiederebbe = true;
                    else if (!registri::SegnalaFormatoSconosciuto(registri::FormatoSconosciuto::Domanda,
                                                                 art->codArt, titolo))
                        UscitaDaStampa = QStringLiteral("s");
                    return;
                }
                if (verifica && m != 1)
                    return;
                if (muta ? !registri::DifettoMovimento(mov).isEmpty()
                         : !registri::MovimentoStampabile(mov, titolo)) {
                    chiederebbe = muta;
                    return;
                }
            }
            const double data = registri::numeroCampo(f(M::DataReg));
            if (data < DataIniziale && m != 1)
                ++MovMagPre;
            if ((data >= DataIniziale && data <= DataFinale) || m == 1) {
                rientri += diRientro;
                AggiungiVerifica(OrdVer, mov, diRientro, registri::NumeroInCoda(scelti++, cifre),
                                 conCarico ? tieni(mov, carico) : QByteArrayView());
            }
        };
        const auto esamina = [&] {
            movimento();
            return registri::DopoMovimento(chiederebbe, UscitaDaStampa == QLatin1String("s"));
        };
        const auto erroreLettura = [&](int16_t codice) {
            if (domanda(QStringLiteral("Errore ") + vb::Str(codice) +
                            QStringLiteral(" nel ciclo di lettura dei movimenti di magazzino Vuoi Continuare?"),
                        QStringLiteral("Attenzione!")))
                return EsitoScansione::Finita;
            UscitaDaStampa = QStringLiteral("s");
            return EsitoScansione::Uscita;
        };
        return registri::ScorriMovimenti(handle, mov, muta, OrdVer, kLungaVerifica, esamina, erroreLettura);
    };
    EsitoScansione esito = scansione(true);
    if (esito == EsitoScansione::DaRifare)
        esito = scansione(false);
    if (esito == EsitoScansione::Uscita)
        return;

    // Phase 2: every return against its shipment, then each line is written over by its line of
    // the print order, in the same list: no second copy of the lines, and no check order to make
    // when there is no return.
    const qsizetype n = OrdVer.size();
    for (qsizetype i = 0; rientri > 0 && i < n; ++i) {
        const QByteArrayView riga = OrdVer.byteAt(i);
        if (i + 8 < n) {
            // The lines lie in the order they came, far apart in this one.
            const QByteArrayView dopo = OrdVer.byteAt(i + 8);
            __builtin_prefetch(dopo.data());
            __builtin_prefetch(dopo.data() + dopo.size() - 1);
        }
        if (parte(riga, 34, 1) == "0") {
            const QByteArrayView dopo = i + 1 < n ? OrdVer.byteAt(i + 1) : QByteArrayView();
            if (parte(dopo, 0, 34) != parte(riga, 0, 34) || parte(dopo, 34, 1) == "0") {
                QString domandaTesto;
                if (parte(dopo, 34, 1) == "0")
                    domandaTesto = QStringLiteral("Il seguente documento di rientro probabilmente è stato registrato "
                                                  "due volte:") + kCrLf + QStringLiteral("Documento n. ") +
                                   testo(riga, 7, 6) + QLatin1Char('/') + testo(riga, 6, 1) + QStringLiteral(" del ") +
                                   testo(riga, 13, 8) + QStringLiteral(" Articolo:") + testo(riga, 21, 13) + kCrLf;
                else
                    domandaTesto = QStringLiteral("Il rientro con Documento n. ") + testo(riga, 7, 6) + QLatin1Char('/') +
                                   testo(riga, 6, 1) + QStringLiteral(" del ") + testo(riga, 13, 8) + kCrLf +
                                   QStringLiteral("non ha il riscontro con il documento emesso di pari numero") + kCrLf;
                ui::beep();
                if (!domanda(domandaTesto + QStringLiteral("Vuoi Continuare ?"),
                             QStringLiteral("Verifica Coerenza Movimenti Accisa"))) {
                    UscitaDaStampa = QStringLiteral("s");
                    return;
                }
            }
        }
    }
    OrdVer.riscriviTutte(kLungaStampa,
                         [](QByteArrayView riga, QByteArrayView, char* stampa) { rigaDiStampa(riga, stampa); });

    // Phase 3: print or restore.
    const auto rileggi = [&](QByteArrayView l) {
        chiaveDaStampa(l, mov);
        host::LetturaEqRec32(handle, 8, 1, mov.image(), 0);
        if (host::SpGetErcode() == host::ErcodeFatto)
            return true;
        ui::messageBox(QStringLiteral("Errore nella lettura dei Movimenti di magazzino "), titolo, ui::Buttons::OK,
                       ui::Icon::Information);
        return false;
    };
    // Without kept movements only the lines' keys are read from here on: the list goes.
    std::optional<ChiaviInOrdine> chiavi;
    if (!conCarico) {
        chiavi.emplace(OrdVer);
        OrdVer = registri::ListaOrdinata();
    }
    bool chiesto = false;
    marcheInAttesa_ = differite;
    marche_.clear();
    if (differite)
        marche_.reserveChiavi(n);
    // Wherever the print stops, what it marked is written.
    [&] {
        for (qsizetype i = 0; i < n; ++i) {
            const QByteArrayView l = chiavi ? chiavi->at(std::size_t(i)) : OrdVer.byteAt(i);
            if (!chiavi && i + 4 < n) {
                // The lines lie in the order they came, far apart in this one.
                const QByteArrayView c = OrdVer.carico(i + 4);
                const QByteArrayView dopo = OrdVer.byteAt(i + 4);
                __builtin_prefetch(c.data());
                __builtin_prefetch(dopo.data() + dopo.size() - 1);
            }
            verificaLetti();
            const bool tenuta = conCarico && generazione_ == generazioneScansione_;
            bool senzaData = false;
            if (tenuta) {
                chiaveDaStampa(l, mov);
                riprendi(OrdVer.carico(i), mov);
                senzaData = registri::numeroCampo(mov.bytes(M::DataDocMov)) == 0;
            }
            // A movement without a document date may be deleted below: that one is read as it stands.
            if (!tenuta || senzaData) {
                if (!rileggi(l))
                    return;
                senzaData = registri::numeroCampo(mov.bytes(M::DataDocMov)) == 0;
            }
            pannello([&] { return descrizioneMovimento(mov).replace(0, 17, QStringLiteral("  Stampa Movimento")); });
            bool domandato = false;
            if (stampa && !chiesto) {
                chiesto = true;
                if (MovMagPre > 0) {
                    domandato = true;
                    ui::beep();
                    if (!domanda(QStringLiteral("Ci sono n.") + vb::Format(MovMagPre, u"0000") +
                                     QStringLiteral(" movimenti con data registrazione ") + kCrLf +
                                     QStringLiteral("minore del ") + s.TData + QStringLiteral(" Prosegui ?"),
                                 QStringLiteral("Attenzione!"))) {
                        UscitaDaStampa = QStringLiteral("s");
                        return;
                    }
                }
            }
            // The answer stands for the movement as it was when the question was raised, in every
            // attempt of the run: the store is free while the question waits, and an attempt after it
            // reuses the answer without asking.
            QByteArray visto;
            QByteArray chiave;
            if (senzaData) {
                chiave = mov.image().left(M::RigaMov.offset + M::RigaMov.width);
                auto v = vistiSenzaData_.constFind(chiave);
                visto = v != vistiSenzaData_.cend() ? v.value() : *vistiSenzaData_.insert(chiave, mov.image());
            }
            if (senzaData &&
                domanda(QStringLiteral(" Il  movimento doc. n. ") + mov.get(M::NumDoc) + QLatin1Char('/') +
                            mov.get(M::TipoDocMov) + QStringLiteral(" non ha la data del documento. Vuoi Annullarlo?"),
                        QStringLiteral("Attenzione!"))) {
                // Only the movement the user saw goes, and with it its line; one changed meanwhile is
                // told and then taken as it stands now.
                host::LetturaEqRec32(handle, 8, 1, mov.image(), 0);
                if (host::SpGetErcode() == host::ErcodeChiaveInesistente)
                    continue;
                if (host::SpGetErcode() != host::ErcodeFatto) {
                    ui::messageBox(QStringLiteral("Errore nella lettura dei Movimenti di magazzino "), titolo,
                                   ui::Buttons::OK, ui::Icon::Information);
                    return;
                }
                if (mov.image() != visto || nonAnnullati_.contains(chiave)) {
                    nonAnnullati_.insert(chiave);
                    ui::messageBox(QStringLiteral("Il movimento doc. n. ") + mov.get(M::NumDoc) + QLatin1Char('/') +
                                       mov.get(M::TipoDocMov) +
                                       QStringLiteral(" è stato modificato nel frattempo da un altro programma: non "
                                                      "è stato annullato."),
                                   titolo, ui::Buttons::OK, ui::Icon::Exclamation);
                } else {
                    if (host::CancellazioneRec32(handle, 8, 1, mov.image(), 0) > 0)
                        continue;
                    ++NonAggiornati;
                    ui::messageBox(QStringLiteral("Non e' stato possibile annullare il movimento doc. n. ") +
                                       mov.get(M::NumDoc) + QLatin1Char('/') + mov.get(M::TipoDocMov),
                                   titolo, ui::Buttons::OK, ui::Icon::Exclamation);
                }
            }
            // While a question waited, what the run looked up may have changed.
            if (domandato || senzaData)
                verificaLetti();
            if (!stampa) {
                const double data = registri::numeroCampo(mov.bytes(M::DataReg));
                // Only the marks of the period go: a shipment printed earlier keeps its own.
                if (marca(mov) != 0 && data >= DataIniziale && data <= DataFinale && riscriviMarca(mov, u' '))
                    ++PMovMag;
                continue;
            }
            if (!stampaMovimento(s, mov))
                return;
        }
    }();
    if (differite) {
        OrdVer = registri::ListaOrdinata();
        // A print refused for what it could not hold stores nothing: its marks are dropped.
        if (capienza.rifiutata()) {
            marcheInAttesa_ = false;
            marche_.clear();
        } else {
            scriviMarche(mov);
        }
    }
}

bool Regacc::stampaMovimento(const Selezioni& s, rec::Record& mov)
{
    const bool verifica = s.Tstampa == 2;
    const bool definitiva = s.Tstampa == 1;
    const CampiMovimento f(mov);
    const QByteArrayView causale = f(M::CodCausale);
    const bool diRientro = registri::uguale(causale, parametri.CausaleRientro);
    // 1. A shipment printed before closes now.
    if (marca(mov) == 1 && !verifica) {
        if (definitiva)
            riscriviMarca(mov, u'2');
        return true;
    }
    // 2.
    const registri::Causale& c = this->causale(causale);
    ricorda(c);
    int16_t tipo = c.tipo;
    if (tipo == registri::CausaleInterrotta) {
        UscitaDaStampa = QStringLiteral("s");
        return false;
    }
    if (diRientro && tipo == 0)
        tipo = 1;
    if (f(M::StornoMov) == "1")
        tipo = tipo == 1 ? 2 : tipo == 2 ? 1 : tipo;
    // 3. Every value of the line belongs to this movement: an article that cannot be read gives no
    // category, no litres, no rate.
    float capacita = 0;
    Aliquota aliquota;
    Articolo* art = articolo(f(M::CodArt));
    const ControparteLetta& cp = controparte(mov.get(M::CodClFo), f(M::IndClFo));
    ricorda(cp);
    if (art) {
        capacita = art->capacita;
        aliquota = this->aliquota(*art, cp);
        if (aliquota.valore == 0 && EscludiAccisaZero == 1)
            return true;
    }
    Accisa = aliquota.valore;
    // 6.
    const double quantita = mov.get(M::QtaMov);
    const double pezzi = registri::CalcolaQta(quantita);
    const float litri = float(double(capacita) * pezzi);
    // 7, 8, 9.
    const double importo = ImportoAccisa(capacita, pezzi, aliquota.valore, parametri.Perc_Acc, parametri.Arro_Acc);
    // 4.
    if (!registri::NumeroRigaDisponibile(PMovMag, titolo)) {
        UscitaDaStampa = QStringLiteral("s");
        return false;
    }
    ++PMovMag;
    const QByteArrayView dataReg = f(M::DataReg);
    if (registri::confronta(dataReg, UltimaData) > 0)
        UltimaData = registri::TestoCampo(dataReg).vista().toString();
    // 5.
    const QByteArrayView alfa = f(M::TipoDocMov);
    QByteArrayView tipoDoc = "   ";
    if (registri::uguale(alfa, parametri.Alfa_DAA))
        tipoDoc = "DAA";
    else if (registri::uguale(alfa, parametri.Alfa_DAS))
        tipoDoc = "DAS";
    else if (registri::uguale(alfa, parametri.Alfa_XAB))
        tipoDoc = "XAB";
    QByteArrayView dataDoc = f(M::DataDocMov);
    if (registri::numeroCampo(dataDoc) == 0)
        dataDoc = dataReg;
    Accisa = tipo == 1 ? importo : -importo;
    // 10.
    if (!verifica)
        ProGara += Accisa;
    Riga riga;
    char numero[16];
    riga.destra(QByteArrayView(numero, std::to_chars(numero, numero + sizeof numero, PMovMag).ptr - numero), 6);
    riga += '|';
    riga.campo(dataReg, 3, 6);
    riga += '|';
    riga += tipoDoc;
    riga += '|';
    riga.campo(f(M::NumDoc), 1, 6);
    riga += registri::vuoto(alfa) ? ' ' : '/';
    riga += alfa;
    riga += '|';
    riga.campo(dataDoc, 3, 6);
    riga += '|';
    riga += cp.colNome;
    riga += '|';
    riga += cp.colStato;
    riga += '|';
    if (art)
        riga += art->colCategoria;
    else
        riga.campo(f(M::DescrMov), 0, 10);
    // A number its column cannot hold: a definitive print stops before the line. The balance,
    // stored as it is printed, fits its field when it fits its column.
    const auto cape = [&](QByteArrayView fatta, double valore, QStringView colonna, int16_t larghezza) {
        if (fatta.isEmpty() || fatta.front() != '*') [[likely]]
            return true;
        if (capienza.stampa(cp1252::decode(fatta), valore, {colonna, larghezza},
                            [&] { return registri::NomeMovimento(mov); }))
            return true;
        UscitaDaStampa = QStringLiteral("s");
        return false;
    };
    riga += '|';
    if (quantita != 0) {
        const QByteArray& litriCol = colonnaLitri(litri);
        if (!cape(litriCol, litri, u"Litri", 9))
            return false;
        riga += tipo == 1 ? 'C' : 'S';
        riga += litriCol;
    } else {
        riga.spazi(10);
    }
    riga += '|';
    if (tipo != 2) {
        riga += QByteArrayView("Rientro ");
    } else if (art) {
        if (!cape(aliquota.colonna, aliquota.valore, u"Aliquota", 8))
            return false;
        riga += aliquota.colonna;
    } else {
        riga.destra(cp1252::encode(TestoNumero(0)), 8);
    }
    riga += '|';
    const QByteArray& importoCol = colonnaImporto(importo);
    if (!cape(importoCol, importo, u"Importo", 9))
        return false;
    riga += importoCol;
    riga += '|';
    if (verifica) {
        riga.spazi(10);
    } else {
        char cifre[32];
        const qsizetype n = vb::StrBytes(ProGara, cifre);
        QByteArrayView saldo = QByteArrayView(cifre, n).trimmed();
        if (saldo.size() > 10)
            saldo = "**********";
        if (!cape(saldo, ProGara, u"Saldo", 10))
            return false;
        riga.destra(saldo, 10);
    }
    riga += '|';
    // 11, 12. The carried balance of a new page is the one before this line: written into the
    // heading only when a line starts a page.
    const auto scrivi = [&](QByteArrayView r) {
        if (pagina.Cr <= 0)
            pagina.RigheTestata[9].replace(121, 10, colonnaNumero(TestoNumero(ProGara - Accisa), 1, 10));
        pagina.scrivi(r);
    };
    scrivi(riga.vista());
    if (!art) {
        QByteArray nota = riga.vista().toByteArray();
        for (char& ch : nota)
            if (ch != '|')
                ch = ' ';
        nota.replace(36, 37, cp1252::encode(vb::padCut(QStringLiteral("Articolo non trovato: accisa a zero"), 37)));
        scrivi(nota);
    }
    // 13.
    if (definitiva)
        riscriviMarca(mov, diRientro ? u'2' : u'1');
    return true;
}

}  // namespace cellarix::velmrexc
