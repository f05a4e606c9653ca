#include "VELMSTAT/Statistiche.h"

#include "VELMSTAT/Assegnazioni.h"
#include "VELMSTAT/Formati.h"
#include "VELMSTAT/LettureAnagrafe.h"
#include "platform/db/Database.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/helpers/Date.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "shared/text/VbText.h"

#include <QDate>
#include <QtEndian>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cellarix::velmstat {

namespace M = rec::RecMovmag;
namespace A = rec::RecAngart;
namespace N = rec::RecAnagra;
namespace C = rec::RecClifor;
namespace G = rec::RecGrpClFr;
namespace K = rec::RecCaum;
namespace F = host::file;

namespace {

const QString kTitoli[6] = {
    QStringLiteral("===  STATISTICA RIEPILOGATIVA GENERALE                 Societa': "),
    QStringLiteral("===  STATISTICA AGENTI                                 Societa': "),
    QStringLiteral("===  STATISTICA PER CATEGORIA CLIENTI                  Societa': "),
    QStringLiteral("===  STATISTICA PER PRODOTTO                           Societa': "),
    QStringLiteral("===  STATISTICA PER AGENTE-ASSEGNATO-IMPEGNATO-VENDUTO Societa': "),
    QStringLiteral("===  STATISTICA PER CATEGORIA CLIENTI/PRODOTTO         Societa': "),
};

const QString kMesi[14] = {
    QString(),
    QStringLiteral("Gennaio"), QStringLiteral("Febbraio"), QStringLiteral("Marzo"),    QStringLiteral("Aprile"),
    QStringLiteral("Maggio"),  QStringLiteral("Giugno"),   QStringLiteral("Luglio"),   QStringLiteral("Agosto"),
    QStringLiteral("Settembre"), QStringLiteral("Ottobre"), QStringLiteral("Novembre"), QStringLiteral("Dicembre"),
    QStringLiteral("Totale"),
};

struct Blocco {
    QString r6, r7, r8, r9;
};

Blocco bloccoColonne(int16_t k, bool descrizioni)
{
    switch (k) {
    case Mensile:
        return {u"|---------|-------|---------------|-------|-------|---------------|-------|-------|---------------|-------|---------------|"_qs,
                u"|MESI     |Fatturato Anno in corso|% su   |Fatturato Anno Preced. |% su   |Differenza Anno Corso -|Progressivi Anno in    |"_qs,
                u"|         |                       |Anno in|                       |Anno   |Anno Precedente        |Corso                  |"_qs,
                u"|         |Quant. |Valore         |Corso  |Quant. |Valore         |Preced.|Quant. |Valore         |Quant. |Valore         |"_qs};
    case Agenti:
        return {u"|----|----------------------------------------|--------|--------|--------|---------------|---------------|--------|"_qs,
                u"|Cod.|Ragione Sociale Agente                  |Quantità|Quantità|Indice  |Importo Anno   |Importo Anno   |Indice  |"_qs,
                u"|    |                                        |Anno in |Anno pre|Quantità|in corso       |precedente     |Importi |"_qs,
                u"|    |                                        |corso   |cedente |   %    |               |               |   %    |"_qs};
    case CategorieClienti:
        return {u"|------|------------------------------|--------|--------|--------|--------|---------------|---------------|--------|--------|"_qs,
                u"|Codice|Descrizione Categoria         |Quantità|Quantità|Indice  |Indice  |Importo Anno   |Importo Anno   |Indice  |Indice  |"_qs,
                u"|      |                              |Anno in |Anno pre|Quantità|Quantità|in corso       |precedente     |Importi |Importi |"_qs,
                u"|      |                              |corso   |cedente |   %    |Su Tot. |               |               |   %    |su Tot. |"_qs};
    case Prodotti: {
        const QString vuota = QString(30, u' ') + u'|';
        return {u"|-------------|"_qs + (descrizioni ? u"------------------------------|"_qs : QString()) +
                    u"--------|--------|--------|---------------|---------------|--------|--------|--------|--------|"_qs,
                u"|Codice       |"_qs + (descrizioni ? u"Descrizione dell'articolo     |"_qs : QString()) +
                    u"Quantità|Quantità|Indice  |Importo Anno   |Importo Anno   |Indice  |Prezzo  |Prezzo  |Increm. |"_qs,
                u"|Articolo     |"_qs + (descrizioni ? vuota : QString()) +
                    u"Anno in |Anno pre|Quantità|in corso       |precedente     |Importi |Medio   |Medio   |Prezzo  |"_qs,
                u"|             |"_qs + (descrizioni ? vuota : QString()) +
                    u"corso   |cedente |   %    |               |               |   %    |Anno Cor|Anno Pr.|Medio   |"_qs};
    }
    case AgenteProdotto:
        if (!descrizioni)
            return {u"|-------------|---------|---------|---------|---------|---------|----------||---------|---------|---------|---------|----------|"_qs,
                    u"|Codice       |************************ANNO IN CORSO***********************||******************ANNO PRECEDENTE*****************|"_qs,
                    u"|             |Quantità |Variaz.su|Quantità |Quantità |Quantità |Data Ult. ||Quantità |Quantità |Quantità |Quantità |Data Ult. |"_qs,
                    u"|Articolo     |Assegnato|Assegnato|Impegnato|Venduto  |Rimanenza|Moviment. ||Assegnato|Impegnato|Venduto  |Rimanenza|Moviment. |"_qs};
        return {u"|-------------|-------------------------|---------|---------|---------|---------|---------||---------|---------|---------|---------|"_qs,
                u"|Codice       |Descrizione Articolo     |********************ANNO IN CORSO****************||************ANNO PRECEDENTE************|"_qs,
                u"|             |                         |Quantità |Variaz.su|Quantità |Quantità |Quantità ||Quantità |Quantità |Quantità |Quantità |"_qs,
                u"|Articolo     |                         |Assegnato|Assegnato|Impegnato|Venduto  |Rimanenza||Assegnato|Impegnato|Venduto  |Rimanenza|"_qs};
    case CategoriaProdotto:
        return {u"|------|-------------------------------------|--------|--------|--------|--------|---------------|---------------|--------|--------|"_qs,
                u"|Cod.  |Descrizione Categoria/Prodotto       |Quantità|Quantità|Indice  |Indice  |Importo Anno   |Importo Anno   |Indice  |Indice  |"_qs,
                u"|      |                                     |Anno in |Anno pre|Quantità|Quantità|in corso       |precedente     |Importi |Importi |"_qs,
                u"|      |                                     |corso   |cedente |   %    |Su Tot. |               |               |   %    |su Tot. |"_qs};
    default:
        return {};
    }
}

// Captions of the selection line, per statistic and filter.
QString didascaliaFiltro(int16_t k, int filtro)
{
    static const QString zone[3] = {u" ZONA: "_qs, u" SOTTOZONA: "_qs, u" NAZIONE: "_qs};
    static const QString clienti[3] = {u"COD.SEL.: "_qs, u" GRUPPO : "_qs, u" NAZIONE: "_qs};
    static const QString gruppi[3] = {u" GRUPPO: "_qs, u" SOTTOGRUPPO: "_qs, u" NAZIONE: "_qs};
    if (k == CategorieClienti || k == CategoriaProdotto)
        return clienti[filtro];
    if (k == Prodotti || k == AgenteProdotto)
        return gruppi[filtro];
    return zone[filtro];
}

double val(QStringView t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        throw ErroreRuntime{6, u"Overflow"_qs};
    }
}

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
        static const std::array<char16_t, 256> tabella = [] {
            std::array<char16_t, 256> t{};
            for (int b = 0; b < 256; ++b) {
                const char c = char(b);
                t[b] = cp1252::decode(QByteArrayView(&c, 1)).at(0).unicode();
            }
            return t;
        }();
        const auto* p = reinterpret_cast<const uchar*>(immagine.constData()) + offset;
        for (int i = 0; i < W; ++i)
            c_[i] = tabella[p[i]];
    }
    QStringView testo() const { return QStringView(c_.data(), W); }

private:
    std::array<char16_t, W> c_;
};

// An image of another length is refused as rec::Record refuses it, before any byte is read.
template <class F>
void controllaLunghezza(const QByteArray& immagine, F)
{
    if (immagine.size() != F::owner->length)
        throw std::length_error(std::string(F::owner->name) + ": image of " + std::to_string(immagine.size()) +
                                " bytes, expected " + std::to_string(F::owner->length));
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
QByteArray byteCampo(const QByteArray& immagine, F f)
{
    controllaLunghezza(immagine, f);
    return QByteArray::fromRawData(immagine.constData() + F::offset, F::width);
}

// Bytes all digits and not all zeros: a number other than zero, without asking Val.
bool cifreNonNulle(QByteArrayView b)
{
    return std::all_of(b.begin(), b.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           std::any_of(b.begin(), b.end(), [](char c) { return c != '0'; });
}

// A code taken as a whole number and written with six digits; a code that is no number is a type
// mismatch, as its conversion raises one.
QString seiCifre(const QString& chiave)
{
    static const QRegularExpression numero(QStringLiteral("^[+-]?\\d+(\\.\\d*)?$"));
    const QString t = chiave.trimmed();
    if (!numero.match(t).hasMatch())
        throw ErroreRuntime{13, u"Tipo non corrispondente"_qs};
    return QStringLiteral("%1").arg(qint64(t.toDouble() + 0.5), 6, 10, QLatin1Char('0')).right(6);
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

// A statistic prints the same few quantities (zero above all) and dates in many cells: each
// cell is worked out once, as its text depends on nothing but the value, the kind and the width. The
// texts lie one after another in one buffer, found through an open table of their places; past a
// bound a run of ever new values only pays the look-up. A cell given holds until the next call.
class Celle {
public:
    explicit Celle(size_t limite) : limite_(limite) {}

    // tipo: the kind of cell and its width, never 0.
    template <class Calcola>
    QStringView cella(quint64 valore, quint32 tipo, Calcola calcola)
    {
        if (posti_.empty())
            posti_.assign(256, Posto{});
        size_t i = posto(valore, tipo);
        for (; posti_[i].tipo != 0; i = (i + 1) & (posti_.size() - 1)) {
            const Posto& p = posti_[i];
            if (p.valore == valore && p.tipo == tipo)
                return QStringView(testi_.data() + p.inizio, qsizetype(p.lunghezza));
        }
        const QString c = calcola();
        if (voci_ >= limite_) {
            fuori_ = c;
            return fuori_;
        }
        const Posto nuovo{valore, tipo, quint32(testi_.size()), quint32(c.size())};
        testi_.append(reinterpret_cast<const char16_t*>(c.constData()), size_t(c.size()));
        ++voci_;
        if (voci_ * 2 > posti_.size()) {
            std::vector<Posto> vecchi(posti_.size() * 2);
            vecchi.swap(posti_);
            for (const Posto& p : vecchi)
                if (p.tipo != 0)
                    colloca(p);
            colloca(nuovo);
        } else {
            posti_[i] = nuovo;
        }
        return QStringView(testi_.data() + nuovo.inizio, qsizetype(nuovo.lunghezza));
    }

private:
    struct Posto {
        quint64 valore = 0;
        quint32 tipo = 0;  // 0: free
        quint32 inizio = 0;
        quint32 lunghezza = 0;
    };
    size_t posto(quint64 valore, quint32 tipo) const
    {
        quint64 h = (valore ^ (quint64(tipo) << 47) ^ tipo) * 0x9E3779B97F4A7C15ull;
        return size_t(h >> 32) & (posti_.size() - 1);
    }
    void colloca(const Posto& p)
    {
        size_t i = posto(p.valore, p.tipo);
        while (posti_[i].tipo != 0)
            i = (i + 1) & (posti_.size() - 1);
        posti_[i] = p;
    }
    size_t limite_;
    size_t voci_ = 0;
    std::vector<Posto> posti_;
    std::u16string testi_;
    QString fuori_;
};

enum TipoCella : quint32 { CellaQuantita = 1 << 16, CellaPercento = 2 << 16, CellaData = 3 << 16 };

Celle celle_(32768);
Celle& celle()
{
    return celle_;
}

// The share's text as FormattaColonna makes it of the value's 15-digit text: that text reads back as
// a number whose 15 digits are its own, so the value itself rounds to the same two decimals, which
// Format gives, or, away from a half hundredth, the hundredths of the value itself. A text too wide
// is a number, which the cell fills with "*".
// Into cella, whose memory serves again.
void testoPercento(double v, int16_t larghezza, QString& cella)
{
    if (v == 0 || !std::isfinite(v) || larghezza <= 0 || larghezza > 32) {
        cella = Cella(TestoDouble(v), 2, larghezza, 2);
        return;
    }
    char16_t testo[48];
    qsizetype n = 0;
    const double a = std::fabs(v);
    const double centesimi = a * 100;
    const double parte = centesimi - std::floor(centesimi);
    if (a < 1e6 && std::fabs(parte - 0.5) > 1e-6) {
        // Far from a half hundredth, the value rounds as its 15-digit text does (nine decimals at
        // least, off by less than a billionth).
        const long long c = (long long)std::floor(centesimi) + (parte > 0.5 ? 1 : 0);
        if (v < 0 && c != 0)
            testo[n++] = u'-';
        char cifre[24];
        const char* fine = std::to_chars(cifre, cifre + sizeof cifre, c / 100).ptr;
        for (const char* p = cifre; p != fine; ++p)
            testo[n++] = char16_t(*p);
        testo[n++] = u',';
        testo[n++] = char16_t(u'0' + (c % 100) / 10);
        testo[n++] = char16_t(u'0' + c % 10);
    } else {
        static const std::array<QString, 33> schemi = [] {
            std::array<QString, 33> s;
            for (int w = 0; w <= 32; ++w)
                s[size_t(w)] = QString(w, u'#') + u"0.00"_qs;
            return s;
        }();
        const QString t = vb::Format(v, schemi[size_t(larghezza)]);
        if (t.size() > qsizetype(std::size(testo))) {
            cella = QString(larghezza, u'*');
            return;
        }
        for (QChar c : t)
            testo[n++] = c.unicode();
    }
    if (n > larghezza) {
        cella = QString(larghezza, u'*');
        return;
    }
    cella.resize(0);
    cella.resize(larghezza - n, u' ');
    cella.append(reinterpret_cast<const QChar*>(testo), n);
}

QStringView cellaPercento(std::optional<double> v, int16_t larghezza)
{
    // Shares seldom repeat: keeping them would cost more fresh memory than working them out again.
    // A missing share is a blank cell, kept.
    if (!v)
        return celle().cella(0, CellaPercento | quint16(larghezza), [&] { return QString(larghezza, u' ') + u"%|"_qs; });
    static QString cella;
    testoPercento(*v, larghezza, cella);
    cella += u"%|";
    return cella;
}

QString percento(std::optional<double> v, int16_t larghezza)
{
    return cellaPercento(v, larghezza).toString();
}

QStringView cellaQ(float v, int16_t w)
{
    quint32 bit;
    std::memcpy(&bit, &v, sizeof bit);
    return celle().cella(bit, CellaQuantita | quint16(w), [&] { return Cella(TestoSingle(v), 1, w) + u'|'; });
}

QString q(float v, int16_t w)
{
    return cellaQ(v, w).toString();
}

// The date cell of the value lines (AAAAMMGG, 0 for none).
QStringView cellaData(int32_t v)
{
    return celle().cella(quint32(v), CellaData, [&] {
        return v == 0 ? Cella(QString(), 0, 10) + u'|' : Cella(QString::number(v), 3, 8) + u'|';
    });
}

// An amount's cell as FormattaColonna makes it of the amount's text: the 15 significant digits
// to_chars gives (the runtime's text), without a zero before the point, a decimal comma and at least
// two decimals; a text too wide is a number, which the cell fills with "*". A text with an exponent
// takes the general way.
QString testoImporto(double x, int16_t larghezza)
{
    char buf[64];
    std::string_view t;
    const double a = std::fabs(x);
    if (a >= 1e-4 && a < 1e9 && std::round(x * 1e6) / 1e6 == x) {
        // A whole number of millionths, as amounts are: the nearest double to it, whose 15 digits
        // are its own digits.
        const long long k = std::llround(a * 1e6);
        char* p = buf;
        if (x < 0)
            *p++ = '-';
        p = std::to_chars(p, buf + sizeof buf, k / 1000000).ptr;
        long long frazione = k % 1000000;
        if (frazione != 0) {
            *p++ = '.';
            int cifre = 6;
            while (frazione % 10 == 0) {
                frazione /= 10;
                --cifre;
            }
            char* f = p + cifre;
            for (char* c = f; c != p; frazione /= 10)
                *--c = char('0' + frazione % 10);
            p = f;
        }
        t = std::string_view(buf, size_t(p - buf));
    } else {
        const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
        t = std::string_view(buf, r.ec == std::errc() ? size_t(r.ptr - buf) : 0);
    }
    if (x == 0 || !std::isfinite(x) || t.empty() || t.find_first_of("eE") != std::string_view::npos ||
        larghezza <= 0 || larghezza > 48)
        return Cella(TestoDouble(x), 1, larghezza);
    char16_t testo[64];
    qsizetype n = 0, virgola = -1;
    size_t i = 0;
    if (t[0] == '-') {
        testo[n++] = u'-';
        i = 1;
    }
    // No zero before the point, as the runtime writes a number.
    if (t.size() > i + 1 && t[i] == '0' && t[i + 1] == '.')
        ++i;
    for (; i < t.size(); ++i) {
        if (t[i] == '.') {
            virgola = n;
            testo[n++] = u',';
        } else {
            testo[n++] = char16_t(t[i]);
        }
    }
    if (virgola >= 0 && n - virgola - 1 < 2)
        testo[n++] = u'0';
    if (n > larghezza)
        return QString(larghezza, u'*');
    QString cella(larghezza - n, u' ');
    cella.append(reinterpret_cast<const QChar*>(testo), n);
    return cella;
}

// Amounts summed over many movements carry binary noise in their last digits, which would make the
// 15-digit text too wide for its cell; they are shown to the millionth, well past any amount's own.
QString d(double v, int16_t w)
{
    return testoImporto(std::round(v * 1e6) / 1e6, w) + u'|';
}

// An article code of a row key, 13 characters as padCut gives them.
void aggiungiArticolo(QString& riga, QStringView codice)
{
    codice = codice.left(13);
    riga.append(codice);
    for (qsizetype i = codice.size(); i < 13; ++i)
        riga.append(u' ');
}

// A printed line and what the output may add to it.
constexpr qsizetype kLarghezzaRiga = 140;

// The rows print in the order of their key followed by their row number, written as wide as the largest
// number needs (at least four digits).
int CifreRiga(int righe)
{
    return std::max(4, int(QString::number(righe).size()));
}

// Rows by the bytes of their key: each key's hash, row, length and bytes one after another in one
// buffer, and an open table of their places, where a table of byte arrays would take a block of
// memory per key and a statistic of many keys pays for every fresh page it touches. The table grows
// without hashing a key again.
class IndiceByte {
public:
    static size_t hash(QByteArrayView chiave)
    {
        // Eight bytes at a time: keys are a few tens of bytes, looked up once per movement.
        quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(chiave.size());
        const char* p = chiave.data();
        qsizetype n = chiave.size();
        for (; n >= 8; p += 8, n -= 8) {
            quint64 x;
            std::memcpy(&x, p, sizeof x);
            h = (h ^ x) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        quint64 resto = 0;
        std::memcpy(&resto, p, size_t(n));
        h = (h ^ resto) * 0x94D049BB133111EBull;
        return size_t(h ^ (h >> 29));
    }
    // The row of the bytes, or -1.
    int trova(QByteArrayView chiave, size_t h) const
    {
        if (posti_.empty())
            return -1;
        for (size_t i = h & (posti_.size() - 1);; i = (i + 1) & (posti_.size() - 1)) {
            const quint32 p = posti_[i];
            if (p == 0)
                return -1;
            const Voce v = voce(p - 1);
            if (v.hash == quint32(h) && v.chiave == chiave)
                return v.riga;
        }
    }
    // Bytes not there yet, with their hash.
    void aggiungi(QByteArrayView chiave, size_t h, int riga)
    {
        const quint32 posto = quint32(byte_.size());
        const Testa testa{quint32(h), riga, quint32(chiave.size())};
        byte_.resize(byte_.size() + qsizetype(sizeof testa) + chiave.size());
        char* p = byte_.data() + posto;
        std::memcpy(p, &testa, sizeof testa);
        std::memcpy(p + sizeof testa, chiave.data(), size_t(chiave.size()));
        ++voci_;
        if (voci_ * 4 > posti_.size() * 3) {
            posti_.assign(std::max<size_t>(1024, posti_.size() * 2), 0);
            for (qsizetype q = 0; q < byte_.size(); q += qsizetype(sizeof(Testa) + voce(quint32(q)).chiave.size()))
                colloca(quint32(q));
        } else {
            colloca(posto);
        }
    }
private:
    struct Testa {
        quint32 hash;
        int riga;
        quint32 lunghezza;
    };
    struct Voce {
        quint32 hash;
        int riga;
        QByteArrayView chiave;
    };
    Voce voce(quint32 posto) const
    {
        const char* p = byte_.constData() + posto;
        Testa t;
        std::memcpy(&t, p, sizeof t);
        return Voce{t.hash, t.riga, QByteArrayView(p + sizeof t, t.lunghezza)};
    }
    void colloca(quint32 posto)
    {
        size_t i = voce(posto).hash & (posti_.size() - 1);
        while (posti_[i] != 0)
            i = (i + 1) & (posti_.size() - 1);
        posti_[i] = posto + 1;
    }
    QByteArray byte_;
    std::vector<quint32> posti_;  // a place in byte_ plus one; 0 free
    size_t voci_ = 0;
};

}  // namespace

// The rows of one run: rows 1 to NRighe hold a key each; row 0 the movements without one; the two
// rows after the last keyed row are the totals. Rows grow with the keys: no key shares a row.
struct Statistiche::Tabelle {
    struct Riga {
        float QtaVendutaAC = 0, QtaVendutaAP = 0;
        double ImportoAC = 0, ImportoAP = 0;
        float QtaImpegnataAC = 0, QtaImpegnataAP = 0;
        float AssegnatoAC = 0, AssegnatoAP = 0, VariazioniAC = 0;
        int32_t DataUltMovAC = 0, DataUltMovAP = 0;
        int32_t lunghezzaChiave = 0;
        const char16_t* chiave = nullptr;  // in testi
    };
    // The texts of the row keys one after another in blocks that never move: a statistic of many
    // keys takes no block of memory per key.
    class Testi {
    public:
        const char16_t* aggiungi(QStringView t)
        {
            if (usati_ + size_t(t.size()) > dimensione_) {
                dimensione_ = std::max<size_t>(32768, size_t(t.size()));
                blocchi_.emplace_back(new char16_t[dimensione_]);
                usati_ = 0;
            }
            char16_t* p = blocchi_.back().get() + usati_;
            std::memcpy(p, t.utf16(), size_t(t.size()) * sizeof(char16_t));
            usati_ += size_t(t.size());
            return p;
        }

    private:
        std::vector<std::unique_ptr<char16_t[]>> blocchi_;
        size_t usati_ = 0, dimensione_ = 0;
    };
    Testi testi;
    // Row i's key (empty for a row without one).
    QStringView chiave(int i) const
    {
        const Riga& x = r[size_t(i)];
        return QStringView(x.chiave, x.lunghezzaChiave);
    }
    void impostaChiave(int i, QStringView k)
    {
        Riga& x = at(i);
        x.chiave = testi.aggiungi(k);
        x.lunghezzaChiave = int32_t(k.size());
    }
    // Rows added one by one leave the ones before in place: a statistic of many keys neither copies
    // them again nor touches fresh memory for the copies, as a growing array would.
    std::deque<Riga> r = std::deque<Riga>(15);
    int NRighe = 0;
    // The keyed row of each key, by the key's text or, for numeric keys, by its value.
    QHash<QString, int> righe;
    QHash<double, int> righeNumeriche;
    // The keyed row of the bytes of a movement that make its key, so that a key met again is neither
    // decoded nor built: many bytes may lead to one key, never one bytes to two.
    IndiceByte righeByte;
    // Whether the bytes of an agent code are no number, told once per bytes.
    QHash<QByteArray, bool> agentiSenzaNumero;

    // Adds the quantities and amounts sold of rows da to a, one row after another, into row totale.
    void sommaVendite(int da, int a, int totale)
    {
        Riga& tot = r[size_t(totale)];
        for (int i = da; i <= a; ++i) {
            tot.QtaVendutaAC += r[size_t(i)].QtaVendutaAC;
            tot.QtaVendutaAP += r[size_t(i)].QtaVendutaAP;
            tot.ImportoAC += r[size_t(i)].ImportoAC;
            tot.ImportoAP += r[size_t(i)].ImportoAP;
        }
    }

    Riga& at(int i)
    {
        if (i >= int(r.size()))
            r.resize(size_t(i) + 3);
        return r[size_t(i)];
    }
    // The row of a key made of the fields of a movement (and of what is read once per customer),
    // through the bytes they came from; trova works the key out and finds or makes its row.
    template <class Trova>
    int rigaByte(std::initializer_list<QByteArrayView> parti, Trova trova)
    {
        std::array<char, 64> breve;
        qsizetype n = 0;
        for (QByteArrayView p : parti)
            n += p.size();
        QByteArray lunga;
        char* b = breve.data();
        if (n > qsizetype(breve.size())) {
            lunga.resize(n);
            b = lunga.data();
        }
        qsizetype k = 0;
        for (QByteArrayView p : parti) {
            std::memcpy(b + k, p.data(), size_t(p.size()));
            k += p.size();
        }
        const QByteArrayView chiave(b, n);
        const size_t h = IndiceByte::hash(chiave);
        if (const int riga = righeByte.trova(chiave, h); riga >= 0)
            return riga;
        const int riga = trova();
        righeByte.aggiungi(chiave, h, riga);
        return riga;
    }
    // Rows 1 to NRighe in the order of their key text followed by the row number as wide as the largest
    // (CifreRiga), compared as text. Keys of one length compare by themselves, the row number settling
    // a tie, so the texts are built only for two keys of different lengths.
    std::vector<int> ordine() const
    {
        std::vector<int> righe;
        righe.reserve(size_t(std::max(NRighe, 0)));
        // Keys of one length (at most 24) and of characters below 256, as a rule, compare as their
        // bytes: as three words read most significant byte first, the row number last.
        const qsizetype lunghezza = NRighe >= 1 ? chiave(1).size() : 0;
        bool perByte = lunghezza <= 24;
        for (int i = 1; perByte && i <= NRighe; ++i) {
            const QStringView k = chiave(i);
            perByte = k.size() == lunghezza &&
                      std::all_of(k.begin(), k.end(), [](QChar c) { return c.unicode() < 256; });
        }
        if (perByte) {
            struct Parole {
                std::array<quint64, 3> p;
                int riga;
            };
            std::vector<Parole> parole;
            parole.reserve(size_t(std::max(NRighe, 0)));
            for (int i = 1; i <= NRighe; ++i) {
                std::array<uchar, 24> byte{};
                const QStringView k = chiave(i);
                for (qsizetype c = 0; c < k.size(); ++c)
                    byte[size_t(c)] = uchar(k[c].unicode());
                Parole w{{}, i};
                for (size_t j = 0; j < w.p.size(); ++j) {
                    quint64 x;
                    std::memcpy(&x, byte.data() + 8 * j, sizeof x);
                    w.p[j] = qFromBigEndian(x);
                }
                parole.push_back(w);
            }
            std::sort(parole.begin(), parole.end(), [](const Parole& a, const Parole& b) {
                if (a.p[0] != b.p[0])
                    return a.p[0] < b.p[0];
                if (a.p[1] != b.p[1])
                    return a.p[1] < b.p[1];
                if (a.p[2] != b.p[2])
                    return a.p[2] < b.p[2];
                return a.riga < b.riga;
            });
            for (const Parole& w : parole)
                righe.push_back(w.riga);
            return righe;
        }
        // Keys of one length compare by themselves, the row number settling a tie, so the texts
        // are built only for two keys of different lengths.
        struct Voce {
            std::u16string_view chiave;
            int riga;
        };
        std::vector<Voce> voci;
        voci.reserve(size_t(std::max(NRighe, 0)));
        for (int i = 1; i <= NRighe; ++i) {
            const QStringView k = chiave(i);
            voci.push_back({std::u16string_view(k.utf16(), size_t(k.size())), i});
        }
        const int cifre = CifreRiga(NRighe);
        std::sort(voci.begin(), voci.end(), [cifre](const Voce& a, const Voce& b) {
            if (a.chiave.size() == b.chiave.size()) {
                const int c = a.chiave.compare(b.chiave);
                return c != 0 ? c < 0 : a.riga < b.riga;
            }
            const auto testo = [cifre](const Voce& v) {
                return QStringView(v.chiave).toString() + QString::number(v.riga).rightJustified(cifre, u'0');
            };
            return testo(a) < testo(b);
        });
        for (const Voce& v : voci)
            righe.push_back(v.riga);
        return righe;
    }
    // The total rows n+1 and n+2 exist once the keys are known.
    void chiudi()
    {
        if (int(r.size()) < NRighe + 3)
            r.resize(NRighe + 3);
    }
};

Statistiche::Statistiche(Stato& stato, const Selezioni& selezioni, Uscita& uscita, Assegnazioni* assegnazioni)
    : s(stato), sel(selezioni), out(uscita), ass(assegnazioni)
{
    RecMovmag = rec::Record(M::type).image();
    RecAngart = rec::Record(A::type).image();
    RecAnagra = rec::Record(N::type).image();
    RecClifor = rec::Record(C::type).image();
    RecGrpClFr = rec::Record(G::type).image();
    RecCaum = rec::Record(K::type).image();
}

QString RigaRegola(int16_t statistica, bool descrizioni)
{
    return bloccoColonne(statistica, descrizioni).r6;
}

// --- heading and pages ---------------------------------------------------------------------------

void Statistiche::PreparaIntestazione(const QString& azienda)
{
    auto& T = s.TestataStampa;
    T[10] = QString(132, u'*');
    T[1] = QString(132, u'=');
    const int16_t k = sel.tstampa;
    if (k >= 0 && k <= 5) {
        // A missing company record gives a blank name, so the page number still has its columns.
        T[2] = kTitoli[k] + vb::padCut(azienda, 40) + u"         Foglio n. 0000 ==="_qs;
        T[3] = QString(132, u'=');
        T[4] = (k == CategoriaProdotto ? u"Anno in corso  Dal: "_qs : u"Anno in corso: Dal: "_qs) + sel.TData[0] +
               u" Al: "_qs + sel.TDataF[0] + u" Anno Precedente Dal: "_qs + sel.TData[1] + u" Al: "_qs +
               sel.TDataF[1] + u" - Deposito:"_qs + sel.Deposito + u" - "_qs;
        T[5] = u"Fatturato Totale"_qs;
        if (!(sel.Filtro[0] + sel.Filtro[1] + sel.Filtro[2]).isEmpty()) {
            T[5] = u"Fatturato "_qs;
            for (int f = 0; f < 3; ++f) {
                if (sel.Filtro[f].isEmpty())
                    continue;
                if (f == 0 && (k == CategorieClienti || k == CategoriaProdotto) && sel.Filtro[0] == u"****"_qs)
                    continue;
                T[5] += didascaliaFiltro(k, f) + sel.Filtro[f];
            }
        }
        const Blocco b = bloccoColonne(k, sel.StampaDesArt);
        T[6] = b.r6;
        T[7] = b.r7;
        T[8] = b.r8;
        T[9] = b.r9;
        T[10] = b.r6;
    }
    if (sel.Filtro[3] != kMascheraArticolo)
        T[5] += u" Selezione su codice: "_qs + sel.Filtro[3];
    if (sel.DaUltima)
        T[5] += u" Situazione all'ultima elaborazione"_qs;
    for (int i = 6; i <= 10; ++i) {
        if (T[i].size() < 131) {
            const QChar riempi = (i == 6 || i == 10) ? u'-' : u' ';
            T[i] = T[i] + QString(131 - T[i].size(), riempi) + u'|';
        }
    }
}

void Statistiche::NuovaPagina()
{
    auto& T = s.TestataStampa;
    ++s.npag;
    const QString pagina = (u"0000"_qs + QString::number(s.npag)).right(4);
    if (T[2].size() < 128)
        T[2] = T[2].leftJustified(128, u' ');
    T[2].replace(124, 4, pagina);
    if (s.Primst == 1 && out.stampante()) {
        QString regola = T[10];
        out.output_riga(regola);
        out.nuovaPagina();
    } else {
        s.Primst = 1;
    }
    for (int i = 0; i < out.MargineAlto; ++i) {
        QString vuota;
        out.output_riga(vuota);
    }
    int scritte = 0;
    for (int i = 1; i <= 10; ++i) {
        if (T[i].isEmpty())
            continue;
        QString riga = T[i];
        out.output_riga(riga);
        ++scritte;
    }
    s.Cr = int16_t(out.LunghezzaPagina - scritte - out.MargineAlto - out.MargineBasso - 4);
}

void Statistiche::FineStampa()
{
    QString asterischi(132, u'*');
    out.output_riga(asterischi);
    int i = 0;
    while (s.Cr >= 2) {
        ++i;
        QString riga = QString(2 * i - 1, u' ') + u"***"_qs;
        out.output_riga(riga);
        --s.Cr;
    }
    if (out.stampante())
        out.nuovaPagina();
}

void Statistiche::scrivi(QString riga)
{
    --s.Cr;
    if (s.Cr < 0) {
        NuovaPagina();
        --s.Cr;
    }
    out.output_riga(riga);
}

void Statistiche::scriviLinea()
{
    --s.Cr;
    if (s.Cr < 0) {
        NuovaPagina();
        --s.Cr;
    }
    out.output_riga(linea_);
}

void Statistiche::regola()
{
    scrivi(s.TestataStampa[10]);
}

// --- causal and records --------------------------------------------------------------------------

EsitoCausale Statistiche::ControllaCausale(const QString& causale, int16_t& tipo)
{
    rec::Record r(K::type, RecCaum);
    r.set(K::CodTabella, u"CM "_qs);
    r.set(K::CodCaum, causale);
    r.set(K::CodiceTabResto, QString(7, u' '));
    RecCaum = r.image();
    const auto letta_ = causali_.constFind(causale);
    if (letta_ != causali_.constEnd()) {
        RecCaum = *letta_;
    } else {
        host::LetturaEqRec32(s.handle, F::TABCOM, 1, RecCaum, 0);
        if (host::SpGetErcode() == 0)
            causali_.insert(causale, RecCaum);
    }
    if (!causali_.contains(causale)) {
        ui::beep();
        const ui::Answer a = ui::messageBox(u"Attenzione, la Causale "_qs + causale +
                                                u" non esiste; il movimento verra' scartato\r\nVuoi Continuare ?"_qs,
                                            u"Causale Mancante"_qs, ui::Buttons::YesNo, ui::Icon::None);
        s.DesCau.clear();
        tipo = 0;
        return a == ui::Answer::No ? EsitoCausale::Interrompi : EsitoCausale::Scarta;
    }
    const rec::Record letta(K::type, RecCaum);
    s.DesCau = letta.get(K::DescrCausale);
    tipo = int16_t(val(letta.get(K::SegnoCausale)));
    s.Controparte = int16_t(val(letta.get(K::Controp)));
    const QString op = letta.get(K::FlagProgressivi);
    s.OpQtIm = int16_t(val(op.mid(13, 1)));
    s.OpVlIm = int16_t(val(op.mid(14, 1)));
    return EsitoCausale::Trovata;
}

bool Statistiche::leggiArticolo(const QString& codice)
{
    rec::Record r(A::type, RecAngart);
    r.set(A::InizioRec, u" "_qs);
    r.set(A::CodArt, codice);
    rec::Record vuoto(A::type);
    vuoto.set(A::CodArt, codice);
    // A missing article leaves nothing of the one read before.
    const Letto letto = leggi(articoli_, F::ANGART, r.get(A::CodArt), r.image());
    RecAngart = letto.trovato ? letto.immagine : vuoto.image();
    return letto.trovato;
}

Statistiche::Letto Statistiche::leggi(QHash<QString, Letto>& cache, int16_t file, const QString& chiave,
                                      const QByteArray& richiesta)
{
    const auto trovato = cache.constFind(chiave);
    if (trovato != cache.constEnd())
        return *trovato;
    Letto letto{richiesta, false};
    LettureAnagrafe* lettore = file == F::ANGART ? &lettureArticoli_
                               : file == F::ANAGRA ? &lettureAnagrafe_
                               : file == F::CLIFOR ? &lettureClienti_
                                                   : nullptr;
    if (lettore && lettore->iniziata()) {
        letto.trovato = lettore->leggi(richiesta, letto.immagine);
    } else {
        host::LetturaEqRec32(s.handle, file, 1, letto.immagine, 0);
        letto.trovato = host::SpGetErcode() == 0;
    }
    if (!letto.trovato)
        letto.immagine = richiesta;
    cache.insert(chiave, letto);
    return letto;
}

QString Statistiche::nomeAnagrafe(const QString& codice)
{
    rec::Record r(N::type);
    r.set(N::CodClienteAna, codice);
    RecAnagra = leggi(anagrafiche_, F::ANAGRA, codice, r.image()).immagine;
    return rec::Record(N::type, RecAnagra).get(N::RagioneSociale);
}

QString Statistiche::descrizioneGruppo(const QString& codice)
{
    rec::Record r(G::type);
    r.set(G::CodGruppoClFo, codice);
    RecGrpClFr = r.image();
    host::LetturaEqRec32(s.handle, F::GRPCLFR, 1, RecGrpClFr, 0);
    if (host::SpGetErcode() != 0)
        RecGrpClFr = r.image();
    return rec::Record(G::type, RecGrpClFr).get(G::DescrGruppoClFo);
}

QString Statistiche::descrizioneArticolo(const QString& codice)
{
    leggiArticolo(codice);
    return rec::Record(A::type, RecAngart).get(A::DescrArt);
}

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

QString Statistiche::LeggiCliFor(const QString& codclfoc)
{
    rec::Record r(N::type, RecAnagra);
    switch (s.TipoLettura) {
    case 0:
        r.set(N::CodClienteAna, codclfoc);
        RecAnagra = r.image();
        host::LetturaEqRec32(s.handle, F::ANAGRA, 1, RecAnagra, 0);
        break;
    case 1:
        s.TipoLettura = 0;
        r.set(N::CodClienteAna, QString());
        RecAnagra = r.image();
        host::LetturaFirstRec32(s.handle, F::ANAGRA, 1, RecAnagra, QString(), 0, 0);
        break;
    case 2:
        s.TipoLettura = 0;
        host::LetturaNextRec32(s.handle, F::ANAGRA, RecAnagra, 1, QString(), 0, 0);
        break;
    default:
        return u"Cliente non presente in anagrafica"_qs;
    }
    if (host::SpGetErcode() != 0)
        return u"Cliente non presente in anagrafica"_qs;
    const rec::Record letto(N::type, RecAnagra);
    return letto.get(N::RagioneSociale) + letto.get(N::IndirizzoAna) + letto.get(N::CapAna) +
           letto.get(N::LocalitaAna) + letto.get(N::ProvinciaAna);
}

void Statistiche::iniziaLetture()
{
    for (LettureAnagrafe* l : {&lettureArticoli_, &lettureAnagrafe_, &lettureClienti_})
        l->inizia(s.handle);
}

void Statistiche::verificaLetti()
{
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
    rec::Record vuoto(M::type);
    RecMovmag = vuoto.image();
    host::LetturaFirstRec32(s.handle, F::MOVMAG, 2, RecMovmag, QString(), 0, 0);
    consultazioni_.inizia(s.handle);
    generazione_ = consultazioni_.generazione();
    iniziaLetture();
    while (host::SpGetErcode() == 0) {
        verificaLetti();
        bool interrompi = false;
        Accettato accettato;
        if (accetta(accettato, interrompi))
            accumula(accettato, t);
        if (interrompi)
            return;
        host::LetturaNextRec32(s.handle, F::MOVMAG, RecMovmag, 2, QString(), 0, 0);
        const int16_t codice = host::SpGetErcode();
        if (codice != 0 && codice != host::ErcodeFineLettura)
            ui::messageBox(u"Errore "_qs + vb::Str(codice) + u" nel ciclo di lettura dei movimenti di magazzino"_qs,
                           kTitolo, ui::Buttons::OK, ui::Icon::Information);
    }
    t.chiudi();
    verificaLetti();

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

bool Statistiche::accetta(Accettato& accettato, bool& interrompi)
{
    // The movement stays in RecMovmag, whose key the scan goes on from: it is read in place, and
    // written only where a blank document date takes the registration date.
    if (depositoByte_ ? byteCampo(RecMovmag, M::CodDep) != *depositoByte_
                      : campo(RecMovmag, M::CodDep).testo() != deposito_)
        return false;
    if (!cifreNonNulle(byteCampo(RecMovmag, M::DataDocMov)) && val(campo(RecMovmag, M::DataDocMov).testo()) == 0) {
        rec::Record mov(M::type, RecMovmag);
        mov.set(M::DataDocMov, mov.get(M::DataReg));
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
    const QByteArray codCausale = byteCampo(mov, M::CodCausale);
    const auto vista = causaliViste_.constFind(codCausale);
    if (vista != causaliViste_.constEnd()) {
        // Most movements find what the one before left: nothing to copy again.
        if (!RecCaum.isSharedWith(vista->immagine))
            RecCaum = vista->immagine;
        if (!s.DesCau.isSharedWith(vista->DesCau))
            s.DesCau = vista->DesCau;
        s.Controparte = vista->Controparte;
        s.OpQtIm = vista->OpQtIm;
        s.OpVlIm = vista->OpVlIm;
        if (!s.TpCaus.isSharedWith(vista->TpCaus))
            s.TpCaus = vista->TpCaus;
        tipo = vista->tipo;
    } else {
        switch (ControllaCausale(campo(mov, M::CodCausale).testo().toString(), tipo)) {
        case EsitoCausale::Interrompi: interrompi = true; return false;
        case EsitoCausale::Scarta: return false;
        case EsitoCausale::Trovata: break;
        }
        s.TpCaus = QString::number(tipo);
        causaliViste_.insert(QByteArray(codCausale.constData(), codCausale.size()),
                             {RecCaum, s.DesCau, s.TpCaus, tipo, s.Controparte, s.OpQtIm, s.OpVlIm});
    }
    if (s.Controparte != 1)
        return false;

    const QByteArray codArt = byteCampo(mov, M::CodArt);
    auto articolo = articoliVisti_.find(codArt);
    if (articolo == articoliVisti_.end()) {
        ArticoloVisto a;
        const auto codice = campo(mov, M::CodArt);
        const QStringView tagliato = codice.testo().trimmed();
        a.escluso = tagliato == u"-C" || tagliato == u"-D";
        a.fuoriMagazzino = tagliato == u"-M" || tagliato == u"-F";
        a.maschera = sel.Filtro[3] == kMascheraArticolo || corrisponde(sel.Filtro[3], codice.testo().toString(), 13);
        articolo = articoliVisti_.insert(QByteArray(codArt.constData(), codArt.size()), a);
    }
    // A customer's movement carries "1" as the host writes it (the movement library checks it so); "C"
    // is taken as well.
    const auto tipoClFo = campo(mov, M::IndClFo);
    if ((tipoClFo.testo() != u"C" && tipoClFo.testo() != u"1") || articolo->escluso)
        return false;
    if (!articolo->maschera)
        return false;
    if ((sel.SoloArtVino || sel.EscludiFM) && articolo->fuoriMagazzino)
        return false;
    if (!articolo->fuoriMagazzino) {
        if (!articolo->letto) {
            articolo->trovato = leggiArticolo(campo(mov, M::CodArt).testo().toString());
            articolo->immagine = RecAngart;
            const rec::Record art(A::type, RecAngart);
            articolo->scartato = art.get(A::GruppoMerc) == u"TV"_qs ||
                                 (sel.SoloArtVino && art.get(A::CodCategoria).trimmed().isEmpty());
            articolo->letto = true;
        }
        if (!RecAngart.isSharedWith(articolo->immagine))
            RecAngart = articolo->immagine;
        if (!articolo->trovato || articolo->scartato)
            return false;
    }

    // The customer: a missing record leaves blank fields for the filters, never another's.
    const rec::Record numeri(M::type, mov);
    const int32_t codClFo = numeri.get(M::CodClFo);
    const int16_t k = sel.tstampa;
    const bool perCliente = k == CategorieClienti || k == CategoriaProdotto;
    auto cliente = clientiVisti_.find(codClFo);
    if (cliente == clientiVisti_.end()) {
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
        cliente = clientiVisti_.insert(codClFo, c);
    }
    if (!RecAnagra.isSharedWith(cliente->anagra))
        RecAnagra = cliente->anagra;
    if (!RecClifor.isSharedWith(cliente->clifor))
        RecClifor = cliente->clifor;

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

    const int32_t data = numeroData(campo(mov, M::DataReg).testo());
    const bool corrente = data >= sel.DataIniziale[0] && data <= sel.DataFinale[0];
    const bool precedente = data >= sel.DataIniziale[1] && data <= sel.DataFinale[1];
    if (!corrente && !precedente)
        return false;
    ++s.PMovMag;
    accettato = {data, tipo, &*cliente};
    return true;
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
    const QByteArray& mov = RecMovmag;
    const int32_t data = a.data;
    int riga = 0;
    switch (sel.tstampa) {
    case Mensile:
        riga = int(val(campo(mov, M::DataReg).testo().mid(4, 2)));
        if (riga < 1 || riga > 12)
            throw ErroreRuntime{9, u"Indice non compreso nell'intervallo"_qs};
        break;
    case Agenti: {
        const auto agente = campo(mov, M::AgenteMov);
        riga = val(agente.testo()) == 0 ? 0 : trovaRiga(t, agente.testo(), false);
        break;
    }
    case AgenteProdotto: {
        const QByteArray codice = byteCampo(RecMovmag, M::AgenteMov);
        if (!cifreNonNulle(codice)) {
            auto senzaNumero = t.agentiSenzaNumero.constFind(codice);
            if (senzaNumero == t.agentiSenzaNumero.constEnd())
                senzaNumero = t.agentiSenzaNumero.insert(QByteArray(codice.constData(), codice.size()),
                                                         val(campo(mov, M::AgenteMov).testo()) == 0);
            if (*senzaNumero)
                RecMovmag.replace(M::AgenteMov.offset, M::AgenteMov.width, "000000");
        }
        const QByteArray agente = byteCampo(RecMovmag, M::AgenteMov);
        const QByteArray articolo = byteCampo(RecMovmag, M::CodArt);
        riga = t.rigaByte({agente, articolo}, [&] {
            // Only these very bytes decode to a key of plain ASCII, so such a key unknown to the
            // bytes is a new one.
            const auto ascii = [](const QByteArray& b) {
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
        const QString categoria = rec::Record(C::type, RecClifor).get(C::CodGruppoClFo);
        riga = val(categoria) == 0 ? 0 : trovaRiga(t, categoria, true);
        break;
    }
    case CategoriaProdotto: {
        // The category is the customer's: worked out once per run.
        std::optional<QString>& categoria = a.cliente->categoria;
        if (!categoria) {
            QString c = rec::Record(C::type, RecClifor).get(C::CodGruppoClFo);
            categoria = val(c) == 0 ? u"000000"_qs : c;
        }
        const QString& testo = *categoria;
        const QByteArrayView byteCategoria(reinterpret_cast<const char*>(testo.constData()), testo.size() * 2);
        // The article's bytes close the key at a fixed width, so the category before them is told apart.
        const QByteArray articolo = byteCampo(mov, M::CodArt);
        riga = t.rigaByte({byteCategoria, articolo}, [&] {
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
        const auto codice = campo(mov, M::CodArt);
        const QStringView articolo = codice.testo().trimmed();
        riga = (articolo == u"-M" || articolo == u"-F") ? 0 : trovaRiga(t, codice.testo(), false);
        break;
    }
    default:
        return;
    }

    const rec::Record numeri(M::type, RecMovmag);
    double qta = numeri.get(M::QtaMov);
    double valore = numeri.get(M::ValoreMov);
    if (val(campo(mov, M::StornoMov).testo()) == 1) {
        qta = -qta;
        valore = -valore;
    }
    const int16_t tipo = a.tipo;
    if (tipo == 1) {
        qta = -qta;
        valore = -valore;
    }
    // The period is told by the date itself, so a period across two years keeps all its movements.
    const bool corrente = data >= sel.DataIniziale[0] && data <= sel.DataFinale[0];
    Tabelle::Riga& r = t.at(riga);
    int32_t& ultima = corrente ? r.DataUltMovAC : r.DataUltMovAP;
    if (ultima < data)
        ultima = data;
    if (tipo != 0) {
        (corrente ? r.ImportoAC : r.ImportoAP) += valore;
        float& venduta = corrente ? r.QtaVendutaAC : r.QtaVendutaAP;
        venduta = float(venduta + qta);
    } else if (campo(mov, M::MarcaMov).testo() == u"I" && (s.OpQtIm == 1 || s.OpQtIm == 2)) {
        float& impegnata = corrente ? r.QtaImpegnataAC : r.QtaImpegnataAP;
        impegnata = float(impegnata + (s.OpQtIm == 2 ? -qta : qta));
    }
}

// --- monthly and agent statistics -------------------------------------------------------------

void Statistiche::StampaMensile(Tabelle& t)
{
    t.at(14);
    t.sommaVendite(1, 12, 13);
    auto& tot = t.r[13];
    auto& prog = t.r[14];
    for (int i = 1; i <= 13; ++i) {
        if (i == 13)
            regola();
        const auto& r = t.r[i];
        // A year whose amounts cancel out has no share to give: the cell stays blank.
        const auto quota = [](double v, double totale) -> std::optional<double> {
            if (v == 0 || totale == 0)
                return std::nullopt;
            return v * 100 / totale;
        };
        QString riga = u"|"_qs + Cella(kMesi[i], 0, 9) + u'|' + q(r.QtaVendutaAC, 7) + d(r.ImportoAC, 15) +
                       percento(quota(r.ImportoAC, tot.ImportoAC), 6);
        if (i < 13) {
            prog.ImportoAC += r.ImportoAC;
            prog.QtaVendutaAC = float(prog.QtaVendutaAC + r.QtaVendutaAC);
        }
        riga += q(r.QtaVendutaAP, 7) + d(r.ImportoAP, 15) + percento(quota(r.ImportoAP, tot.ImportoAP), 6) +
                q(float(r.QtaVendutaAC - r.QtaVendutaAP), 7) + d(r.ImportoAC - r.ImportoAP, 15) +
                q(prog.QtaVendutaAC, 7) + d(prog.ImportoAC, 15);
        scrivi(riga);
    }
}

namespace {

std::optional<double> indice(double v, double base)
{
    if (base == 0)
        return std::nullopt;
    return v * 100 / base;
}

}  // namespace

void Statistiche::StampaAgenti(Tabelle& t)
{
    const int n = t.NRighe;
    t.sommaVendite(0, n, n + 1);
    for (int i = 0; i <= n + 1; ++i) {
        if (i == n + 1)
            regola();
        const auto& r = t.r[i];
        QString nome;
        if (i == n + 1)
            nome = u"Riepilogo Vendite               TOTALE"_qs;
        else if (i == 0)
            nome = u"Vendite senza Agente"_qs;
        else
            nome = nomeAnagrafe(seiCifre(t.chiave(i).toString()));
        const QString riga = u"|"_qs + Cella((u"000"_qs + QString::number(i)).right(4), 0, 4) + u'|' +
                             Cella(nome, 0, 40) + u'|' + q(r.QtaVendutaAC, 8) + q(r.QtaVendutaAP, 8) +
                             percento(indice(r.QtaVendutaAC, r.QtaVendutaAP), 7) + d(r.ImportoAC, 15) +
                             d(r.ImportoAP, 15) + percento(indice(r.ImportoAC, r.ImportoAP), 7);
        scrivi(riga);
    }
}

// --- customer-category and product statistics ---------------------------------------------------

void Statistiche::StampaCategorie(Tabelle& t)
{
    const int n = t.NRighe;
    t.sommaVendite(0, n, n + 1);
    auto& tot = t.r[n + 1];
    for (int i = 0; i <= n + 1; ++i) {
        if (i == n + 1)
            regola();
        const auto& r = t.r[i];
        if (float(r.QtaVendutaAC + r.QtaVendutaAP) == 0)
            continue;
        QString descrizione;
        if (i == n + 1)
            descrizione = u"Riepilogo Vendite     TOTALE"_qs;
        else if (i == 0)
            descrizione = u"Vendite senza Categoria Clienti"_qs;
        else
            descrizione = descrizioneGruppo(QStringLiteral("%1").arg(qint64(val(t.chiave(i))), 6, 10, QLatin1Char('0')).right(6));
        const QString riga = u"|"_qs + Cella((u"000000"_qs + QString::number(i)).right(6), 0, 6) + u'|' +
                             Cella(descrizione, 0, 30) + u'|' + q(r.QtaVendutaAC, 8) + q(r.QtaVendutaAP, 8) +
                             percento(indice(r.QtaVendutaAC, r.QtaVendutaAP), 7) +
                             percento(indice(r.QtaVendutaAC, tot.QtaVendutaAC), 7) + d(r.ImportoAC, 15) +
                             d(r.ImportoAP, 15) + percento(indice(r.ImportoAC, r.ImportoAP), 7) +
                             percento(indice(r.ImportoAC, tot.ImportoAC), 7);
        scrivi(riga);
    }
}

void Statistiche::StampaProdotti(Tabelle& t)
{
    const int n = t.NRighe;
    t.sommaVendite(0, n, n + 1);
    for (int i = 0; i <= n + 1; ++i) {
        if (i == n + 1)
            regola();
        const auto& r = t.r[i];
        if (float(r.QtaVendutaAC + r.QtaVendutaAP) == 0)
            continue;
        QString codice = i == n + 1 ? u"TOTALE"_qs : i == 0 ? u"Fuori Magaz"_qs : t.chiave(i).toString();
        QString riga = u"|"_qs + Cella(codice, 0, 13) + u'|';
        if (sel.StampaDesArt) {
            const QString descrizione = (i == 0 || i == n + 1) ? QString(30, u' ') : descrizioneArticolo(t.chiave(i).trimmed().toString());
            riga += Cella(descrizione, 0, 30) + u'|';
        }
        riga += q(r.QtaVendutaAC, 8) + q(r.QtaVendutaAP, 8) + percento(indice(r.QtaVendutaAC, r.QtaVendutaAP), 7) +
                d(r.ImportoAC, 15) + d(r.ImportoAP, 15) + percento(indice(r.ImportoAC, r.ImportoAP), 7);
        const double medioAC = r.QtaVendutaAC != 0 ? r.ImportoAC / r.QtaVendutaAC : 0;
        const double medioAP = r.QtaVendutaAP != 0 ? r.ImportoAP / r.QtaVendutaAP : 0;
        riga += (r.QtaVendutaAC != 0 ? Cella(TestoDouble(medioAC), 2, 8, 2) : QString(8, u' ')) + u'|';
        riga += (r.QtaVendutaAP != 0 ? Cella(TestoDouble(medioAP), 2, 8, 2) : QString(8, u' ')) + u'|';
        std::optional<double> incremento;
        if (medioAP != 0)
            incremento = medioAC * 100 / medioAP - 100;
        else if (medioAC != 0)
            incremento = 100;
        riga += percento(incremento, 7);
        scrivi(riga);
    }
}

// --- value lines of the last two statistics -------------------------------------------------------

namespace {

// A line put together in a buffer of its own, then handed to the output in one string: appending to
// the string cell by cell costs more than the cells.
class Linea {
public:
    Linea& operator<<(QStringView t)
    {
        if (!lunga_.isNull() || n_ + t.size() > qsizetype(b_.size())) {
            if (lunga_.isNull())
                lunga_ = QStringView(b_.data(), n_).toString();
            lunga_.append(t);
            return *this;
        }
        std::memcpy(b_.data() + n_, t.utf16(), size_t(t.size()) * sizeof(char16_t));
        n_ += t.size();
        return *this;
    }
    Linea& operator<<(char16_t c) { return *this << QStringView(&c, 1); }
    // The line into riga, whose memory serves again.
    void in(QString& riga) const
    {
        if (!lunga_.isNull()) {
            riga = lunga_;
            return;
        }
        riga.resize(n_);
        std::memcpy(reinterpret_cast<char16_t*>(riga.data()), b_.data(), size_t(n_) * sizeof(char16_t));
    }

private:
    std::array<char16_t, 512> b_;
    qsizetype n_ = 0;
    QString lunga_;  // a line longer than the buffer
};

}  // namespace

void Statistiche::StampaRigaAssegnazioni(Tabelle& t, QStringView inizio, int ri, float assegnato,
                                         float variazioni, float assegnatoAP)
{
    const auto& r = t.at(ri);
    // Cell by cell into the one line kept for them: a statistic prints tens of thousands of them.
    Linea riga;
    riga << inizio;
    for (float v : {assegnato, variazioni, r.QtaImpegnataAC, r.QtaVendutaAC,
                    float(double(assegnato) + variazioni - r.QtaImpegnataAC - r.QtaVendutaAC)})
        riga << cellaQ(v, 9);
    if (!sel.StampaDesArt)
        riga << cellaData(r.DataUltMovAC);
    riga << u'|';
    for (float v : {assegnatoAP, r.QtaImpegnataAP, r.QtaVendutaAP,
                    float(double(assegnatoAP) - r.QtaImpegnataAP - r.QtaVendutaAP)})
        riga << cellaQ(v, 9);
    if (!sel.StampaDesArt)
        riga << cellaData(r.DataUltMovAP);
    riga.in(linea_);
    scriviLinea();
}

void Statistiche::StampaRigaCategoria(Tabelle& t, QStringView inizio, int ri)
{
    const int n = t.NRighe;
    const auto& r = t.at(ri);
    const auto& tot = t.at(n + 1);
    Linea riga;
    riga << inizio << cellaQ(r.QtaVendutaAC, 8) << cellaQ(r.QtaVendutaAP, 8);
    riga << cellaPercento(indice(r.QtaVendutaAC, r.QtaVendutaAP), 7);
    riga << cellaPercento(indice(r.QtaVendutaAC, tot.QtaVendutaAC), 7);
    riga << d(r.ImportoAC, 15);
    riga << d(r.ImportoAP, 15);
    riga << cellaPercento(indice(r.ImportoAC, r.ImportoAP), 7);
    riga << cellaPercento(indice(r.ImportoAC, tot.ImportoAC), 7);
    riga.in(linea_);
    scriviLinea();
}

// --- agent-product statistic ----------------------------------------------------------------------

void Statistiche::caricaDaUltima(Tabelle& t)
{
    if (!ass)
        return;
    const QString annoAC = QString::number(sel.DataIniziale[0]).left(4);
    const QString annoAP = QString::number(sel.DataIniziale[1]).left(4);
    // The row of each trimmed key: the first row that holds it.
    QHash<QString, int> righe;
    for (int i = t.NRighe; i >= 1; --i)
        righe.insert(t.chiave(i).trimmed().toString(), i);
    for (const RigaAssegnazione& a : ass->Righe()) {
        if (a.Anno != annoAC && a.Anno != annoAP)
            continue;
        ++s.PMovMag;
        const QString chiave = (a.CodAgente + a.CodArticolo).trimmed();
        int& riga = righe[chiave];
        if (riga == 0) {
            riga = ++t.NRighe;
            t.impostaChiave(riga, (a.CodAgente + a.CodArticolo + QString(13, u' ')).left(19));
        }
        auto& r = t.at(riga);
        const int32_t data = a.DataAggiornamento.isValid() ? a.DataAggiornamento.toString(u"yyyyMMdd"_qs).toInt() : 0;
        if (a.Anno == annoAC) {
            r.DataUltMovAC = data;
            r.QtaVendutaAC = float(r.QtaVendutaAC + a.Venduto);
            r.QtaImpegnataAC = float(r.QtaImpegnataAC + a.Impegnato);
            r.AssegnatoAC = float(r.AssegnatoAC + a.Assegnato);
            r.VariazioniAC = float(r.VariazioniAC + a.Variazioni);
        } else {
            r.DataUltMovAP = data;
            r.QtaVendutaAP = float(r.QtaVendutaAP + a.Venduto);
            r.QtaImpegnataAP = float(r.QtaImpegnataAP + a.Impegnato);
            r.AssegnatoAP = float(r.AssegnatoAP + a.Assegnato + a.Variazioni);
        }
    }
    t.chiudi();
}

void Statistiche::aggiornaAssegnazioni(Tabelle& t, int ri, float& assegnato, float& variazioni, float& assegnatoAP)
{
    if (!ass)
        return;
    const auto& r = t.at(ri);
    // The rows come agent by agent: the agent's code stays from the row before, as a rule.
    const QStringView agente = t.chiave(ri).left(6), articolo = t.chiave(ri).mid(6, 13);
    if (ass->CodAgenteSel != agente)
        ass->CodAgenteSel = agente.toString();
    if (ass->CodArticoloSel != articolo)
        ass->CodArticoloSel = articolo.toString();
    const int anni = ass->NumeroEsercizi();
    if (anni == 0)
        return;  // no programmed year: nothing to read or store
    for (int k = 0; k < anni; ++k) {
        ass->VettAssegnato[k] = u"0"_qs;
        ass->VettVariazioni[k] = u"0"_qs;
    }
    ass->LeggiAssegnazioni();
    const QString annoAC = QString::number(sel.DataIniziale[0]).left(4);
    const QString annoAP = QString::number(sel.DataIniziale[1]).left(4);
    const auto dataAgg = [](int32_t data) {
        return data != 0 ? RaddrizzaData(QString::number(data), 4, u"/"_qs)
                         : QDate::currentDate().toString(u"dd/MM/yyyy"_qs);
    };
    for (int k = 0; k < anni; ++k) {
        const QString anno = ass->VettAnno[k];
        if (anno == annoAC) {
            assegnato = float(NumeroRegionale(ass->VettAssegnato[k]));
            variazioni = float(NumeroRegionale(ass->VettVariazioni[k]));
            ass->VettImpegnato[k] = TestoRegionale(r.QtaImpegnataAC);
            ass->VettVenduto[k] = TestoRegionale(r.QtaVendutaAC);
            ass->VettDisponibile[k] =
                TestoRegionale(float(double(assegnato) + variazioni - r.QtaImpegnataAC - r.QtaVendutaAC));
            ass->VettDataAgg[k] = dataAgg(r.DataUltMovAC);
            ass->SalvaAssegnazioni(0);
        } else if (anno == annoAP) {
            assegnatoAP = float(NumeroRegionale(ass->VettAssegnato[k]) + NumeroRegionale(ass->VettVariazioni[k]));
            ass->VettImpegnato[k] = TestoRegionale(r.QtaImpegnataAP);
            ass->VettVenduto[k] = TestoRegionale(r.QtaVendutaAP);
            ass->VettDisponibile[k] = TestoRegionale(float(double(assegnatoAP) - r.QtaImpegnataAP - r.QtaVendutaAP));
            ass->VettDataAgg[k] = dataAgg(r.DataUltMovAP);
            ass->SalvaAssegnazioni(0);
        }
    }
}

void Statistiche::StampaAgenteProdotto(Tabelle& t)
{
    std::optional<Assegnazioni::Lotto> lotto;
    if (!sel.DaUltima && ass)
        lotto.emplace(*ass);
    const int n = t.NRighe;
    t.chiudi();
    const std::vector<int> OrdMovMag = t.ordine();

    const QString spazioDescrizione = sel.StampaDesArt ? QString(25, u' ') + u'|' : QString();
    float agAss = 0, agVar = 0, agAssAP = 0;
    float genAss = 0, genVar = 0, genAssAP = 0;
    const auto azzeraAgente = [&] {
        auto& tot = t.at(n + 1);
        tot.ImportoAC = tot.ImportoAP = 0;
        tot.QtaVendutaAC = tot.QtaVendutaAP = tot.QtaImpegnataAC = tot.QtaImpegnataAP = 0;
        agAss = agVar = agAssAP = 0;
    };
    QString agentePrec;
    bool conAgente = false;  // the agent has a number: its assignments are read and stored
    for (int p = 1; p <= n + 1; ++p) {
        if (p == n + 1) {
            regola();
            StampaRigaAssegnazioni(t, u"|"_qs + Cella(u"TOTALE Agente"_qs, 0, 13) + u'|' + spazioDescrizione, n + 1,
                                   agAss, agVar, agAssAP);
            azzeraAgente();
            regola();
            // The general total: row n+1 becomes the sum of every row.
            auto& tot = t.at(n + 1);
            for (int i = 1; i <= n; ++i) {
                const auto& r = t.at(i);
                tot.ImportoAC += r.ImportoAC;
                tot.ImportoAP += r.ImportoAP;
                tot.QtaVendutaAC += r.QtaVendutaAC;
                tot.QtaVendutaAP += r.QtaVendutaAP;
                tot.QtaImpegnataAC += r.QtaImpegnataAC;
                tot.QtaImpegnataAP += r.QtaImpegnataAP;
            }
            StampaRigaAssegnazioni(t, u"|"_qs + Cella(u"TOTALE GENER."_qs, 0, 13) + u'|' + spazioDescrizione, n + 1,
                                   genAss, genVar, genAssAP);
            break;
        }
        const int ri = OrdMovMag[size_t(p - 1)];
        const QStringView chiave = t.chiave(ri);
        const QStringView agente = QStringView(chiave).left(6);
        if (agente != agentePrec) {
            if (!agentePrec.isEmpty()) {
                s.Cr = int16_t(s.Cr - 2);
                if (s.Cr < 0) {
                    NuovaPagina();
                    s.Cr = int16_t(s.Cr - 2);
                }
                out.output_riga(s.TestataStampa[10]);
                QString totale = u"|"_qs + Cella(u"TOTALE Agente"_qs, 0, 13) + u'|' + spazioDescrizione;
                StampaRigaAssegnazioni(t, totale, n + 1, agAss, agVar, agAssAP);
                QString r10 = s.TestataStampa[10];
                out.output_riga(r10);
                azzeraAgente();
            }
            agentePrec = agente.toString();
            conAgente = val(agente) != 0;
            const QString nome = agente == u"000000" ? u"Vendite senza Agente"_qs : nomeAnagrafe(agentePrec);
            scrivi(u"|"_qs + Cella(nome, 0, 40));
        }
        QString& riga = inizio_;
        riga.resize(0);
        riga += u'|';
        aggiungiArticolo(riga, QStringView(chiave).mid(6, 13));
        riga += u'|';
        if (sel.StampaDesArt)
            riga += Cella(descrizioneArticolo(chiave.mid(6, 13).toString()), 0, 25) + u'|';
        float assegnato = 0, variazioni = 0, assegnatoAP = 0;
        if (sel.DaUltima) {
            assegnato = t.at(ri).AssegnatoAC;
            variazioni = t.at(ri).VariazioniAC;
            assegnatoAP = t.at(ri).AssegnatoAP;
        } else if (conAgente) {
            aggiornaAssegnazioni(t, ri, assegnato, variazioni, assegnatoAP);
        }
        StampaRigaAssegnazioni(t, riga, ri, assegnato, variazioni, assegnatoAP);
        // The row into the agent's subtotal and the general totals.
        auto& tot = t.at(n + 1);
        const auto& r = t.at(ri);
        tot.ImportoAC += r.ImportoAC;
        tot.ImportoAP += r.ImportoAP;
        tot.QtaVendutaAC += r.QtaVendutaAC;
        tot.QtaVendutaAP += r.QtaVendutaAP;
        tot.QtaImpegnataAC += r.QtaImpegnataAC;
        tot.QtaImpegnataAP += r.QtaImpegnataAP;
        agAss += assegnato;
        agVar += variazioni;
        agAssAP += assegnatoAP;
        genAss += assegnato;
        genVar += variazioni;
        genAssAP += assegnatoAP;
    }
}

// --- category-product statistic -------------------------------------------------------------------

void Statistiche::StampaCategoriaProdotto(Tabelle& t)
{
    const int n = t.NRighe;
    t.chiudi();
    auto& generale = t.at(n + 1);
    for (int i = 1; i <= n; ++i) {
        const auto& r = t.at(i);
        generale.ImportoAC += r.ImportoAC;
        generale.QtaVendutaAC += r.QtaVendutaAC;
        generale.ImportoAP += r.ImportoAP;
        generale.QtaVendutaAP += r.QtaVendutaAP;
    }
    const std::vector<int> OrdMovMag = t.ordine();

    const auto azzeraCategoria = [&] {
        auto& c = t.at(n + 2);
        c.ImportoAC = c.ImportoAP = 0;
        c.QtaVendutaAC = c.QtaVendutaAP = 0;
    };
    const auto etichetta = [](const QString& testo) { return u"|      |"_qs + Cella(testo, 0, 37) + u'|'; };
    QString categoriaPrec;
    for (int j = 1; j <= n; ++j) {
        const int ri = OrdMovMag[size_t(j - 1)];
        const QStringView chiave = t.chiave(ri);
        const QStringView categoria = QStringView(chiave).left(6);
        if (categoria != categoriaPrec) {
            if (!categoriaPrec.isEmpty()) {
                s.Cr = int16_t(s.Cr - 2);
                if (s.Cr < 0) {
                    NuovaPagina();
                    s.Cr = int16_t(s.Cr - 2);
                }
                QString r10 = s.TestataStampa[10];
                out.output_riga(r10);
                StampaRigaCategoria(t, etichetta(u"TOTALE CATEGORIA"_qs), n + 2);
                QString r10b = s.TestataStampa[10];
                out.output_riga(r10b);
                azzeraCategoria();
            }
            categoriaPrec = categoria.toString();
            if (categoria == u"000000")
                scrivi(u"|000000|"_qs + Cella(u"Vendite Clienti Senza Categoria"_qs, 0, 40));
            else
                scrivi(u"|"_qs + categoriaPrec + u'|' + Cella(descrizioneGruppo(categoriaPrec), 0, 30));
        }
        QString& riga = inizio_;
        riga.resize(0);
        riga += QStringView(u"|      |");
        aggiungiArticolo(riga, QStringView(chiave).mid(6, 13));
        if (sel.StampaDesArt)
            riga += Cella(descrizioneArticolo(chiave.mid(6, 13).toString()), 0, 24) + u'|';
        else
            riga += QStringView(u"                        |");
        StampaRigaCategoria(t, riga, ri);
        auto& c = t.at(n + 2);
        const auto& r = t.at(ri);
        c.ImportoAC += r.ImportoAC;
        c.ImportoAP += r.ImportoAP;
        c.QtaVendutaAC += r.QtaVendutaAC;
        c.QtaVendutaAP += r.QtaVendutaAP;
    }
    regola();
    StampaRigaCategoria(t, etichetta(u"TOTALE Categoria"_qs), n + 2);
    azzeraCategoria();
    regola();
    StampaRigaCategoria(t, etichetta(u"TOTALE GENERALE"_qs), n + 1);
}

}  // namespace cellarix::velmstat
