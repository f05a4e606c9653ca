#include "VELMAGOR/Impegni.h"
#include "VELMAGOR/Ordinamento.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/MemoriaGrande.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/DocumentRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/Record.h"
#include "shared/text/VbText.h"

#include <QFile>

#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cellarix::velmagor {

namespace T = rec::RecOrdineT;
namespace R = rec::RecOrdineR;
namespace A = rec::RecAngart;
namespace N = rec::RecAnagra;
using rec::Record;

namespace {

QString senzaSpazi(const QString& s)
{
    QString t = s;
    t.remove(u' ');
    return t;
}

QString zeri(const QString& codice, int larghezza)
{
    return (QString(larghezza, u'0') + senzaSpazi(codice)).right(larghezza);
}

const QString kRegola[2] = {
    QStringLiteral("|-------------|------------------------------|------|-------------------------|--------|----------|"
                   "----------|----------|----------|"),
    QStringLiteral("|------|------------------------------|-------------|-------------------------|--------|----------|"
                   "----------|----------|----------|"),
};
const QString kTitoli[2] = {
    QStringLiteral("|Cod.Articolo |Descrizione Articolo          |Client|Ragione Sociale Cliente  |Num.Doc.|Data Doc. |"
                   "Qta Impeg.|Qta Evasa |Qta Ineva.|"),
    QStringLiteral("|Client|Ragione Sociale Cliente       |Cod. Articolo|Descrizione Articolo     |Num.Doc.|Data Doc. |"
                   "Qta Impeg.|Qta Evasa |Qta Ineva.|"),
};

using ordinamento::Tavole;
using ordinamento::tavole;

// The bytes of a text field as QString::trimmed() leaves its decoded text.
QByteArrayView rifilato(QByteArrayView v)
{
    const Tavole& t = tavole();
    qsizetype i = 0, n = v.size();
    while (i < n && t.spazio[uint8_t(v[i])])
        ++i;
    while (n > i && t.spazio[uint8_t(v[n - 1])])
        --n;
    return v.sliced(i, n - i);
}

// QString::mid on bytes.
QByteArrayView parte(QByteArrayView v, qsizetype da, qsizetype n)
{
    da = std::min(da, v.size());
    return v.sliced(da, std::min(n, v.size() - da));
}

// A report line built in place: each column has its width, so no line outgrows the buffer.
class Riga {
public:
    void svuota() { n_ = 0; }
    void metti(char c)
    {
        Q_ASSERT(n_ < qsizetype(sizeof b_));
        b_[n_++] = c;
    }
    void metti(QByteArrayView v)
    {
        Q_ASSERT(n_ + v.size() <= qsizetype(sizeof b_));
        std::memcpy(b_ + n_, v.data(), size_t(v.size()));
        n_ += v.size();
    }
    void spazi(qsizetype k)
    {
        Q_ASSERT(n_ + k <= qsizetype(sizeof b_));
        std::memset(b_ + n_, ' ', size_t(k));
        n_ += k;
    }
    QByteArrayView testo() const { return QByteArrayView(b_, n_); }

private:
    char b_[512];
    qsizetype n_ = 0;
};

// A text column (FormattaCampo type 0) and the bar after it.
void colonna(Riga& riga, QByteArrayView valore, int larghezza)
{
    const QByteArrayView v = parte(rifilato(valore), 0, larghezza);
    riga.metti(v);
    riga.spazi(larghezza - v.size());
    riga.metti('|');
}

// A number column: FormattaCampo type 1 without decimals to cut.
void colonnaNumero(Riga& riga, QByteArrayView valore, int larghezza)
{
    const QByteArrayView v = rifilato(valore);
    if (!std::memchr(v.data(), '.', size_t(v.size()))) {
        // No decimals to turn or complete (a document's number, a whole figure): the text as it is.
        if (v.size() >= larghezza) {
            riga.metti(v.sliced(v.size() - larghezza, larghezza));
        } else {
            riga.spazi(larghezza - v.size());
            riga.metti(v);
        }
        return;
    }
    QVarLengthArray<char, 64> t;
    t.append(v.data(), v.size());
    const qsizetype p = v.indexOf('.');
    if (p >= 0) {
        t[p] = ',';
        if (t.size() - p - 1 < 2)
            t.append('0');
    }
    if (t.size() >= larghezza) {
        riga.metti(QByteArrayView(t.data() + t.size() - larghezza, larghezza));
    } else {
        riga.spazi(larghezza - t.size());
        riga.metti(QByteArrayView(t.data(), t.size()));
    }
}

// The digits of 0 to 99, two by two.
constexpr char kCoppieCifre[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                "8081828384858687888990919293949596979899";

void colonnaValore(Riga& riga, double valore, int larghezza)
{
    // A whole quantity (as most are) is its digits: no point to turn into a comma. Below 1e15 the
    // value converts to a whole number exactly, and the conversion back tells whether it is one.
    const bool misurabile = std::fabs(valore) < 1e15;
    const long long intero = misurabile ? static_cast<long long>(valore) : 0;
    if (misurabile && double(intero) == valore && !(intero == 0 && std::signbit(valore))) {
        // Written from the right into blanks, two digits at a time: the column is the end of that text.
        char cifre[32];
        std::memset(cifre, ' ', sizeof cifre);
        const bool negativo = intero < 0;
        auto u = static_cast<unsigned long long>(negativo ? -intero : intero);
        qsizetype i = sizeof cifre;
        for (; u >= 100; u /= 100) {
            i -= 2;
            std::memcpy(cifre + i, kCoppieCifre + 2 * (u % 100), 2);
        }
        if (u >= 10) {
            i -= 2;
            std::memcpy(cifre + i, kCoppieCifre + 2 * u, 2);
        } else {
            cifre[--i] = char('0' + u);
        }
        if (negativo)
            cifre[--i] = '-';
        riga.metti(QByteArrayView(cifre + sizeof cifre - larghezza, larghezza));
        return;
    }
    char testo[32];
    colonnaNumero(riga, QByteArrayView(testo, vb::StrBytes(valore, testo)), larghezza);
}

// The article of a row, read afresh: a missing article has its description replaced and no category.
struct Articolo {
    bool trovato = false;
    QByteArray descrizione;
    QString categoria;
    QByteArray descrizioneRifilata;  // as a column shows it, trimmed once for every row
};
// a: the buffer of the reads, the same for each article: a record made afresh costs more than the read.
Articolo LeggiArticolo(qintptr h, Record& a, const QString& codice)
{
    a.set(A::InizioRec, QStringLiteral(" "));
    a.set(A::CodArt, codice);
    host::LetturaEqRec32(h, host::file::ANGART, 1, a.image(), 0);
    if (host::SpGetErcode() != host::ErcodeFatto)
        return {false, QByteArrayLiteral("Articolo Inesistente          "), QString(), QByteArrayLiteral("Articolo Inesistente")};
    QByteArray descrizione = a.bytes(A::DescrArt).toByteArray();
    QByteArray rifilata = rifilato(descrizione).toByteArray();
    return {true, std::move(descrizione), a.get(A::CodCategoria), std::move(rifilata)};
}

QByteArray LeggiCliente(qintptr h, const QString& codice)
{
    Record c(N::type);
    c.set(N::CodClienteAna, codice);
    host::LetturaEqRec32(h, host::file::ANAGRA, 1, c.image(), 0);
    if (host::SpGetErcode() != host::ErcodeFatto)
        return QByteArrayLiteral("Anagrafica non trovata").leftJustified(40);
    return c.bytes(N::RagioneSociale).toByteArray();
}

// A run's articles and customers, each read once by its stored code: the same few hundred come back
// on every row.
class Anagrafiche {
public:
    explicit Anagrafiche(qintptr h) : h_(h), letto_(A::type) {}
    const Articolo& articolo(QByteArrayView codice)
    {
        // A code of up to fifteen bytes (as they all are) is two numbers, its length in the top byte.
        if (codice.size() <= 15) {
            Codice c{{0, uint64_t(codice.size()) << 56}};
            std::memcpy(c.parte, codice.data(), size_t(codice.size()));
            auto it = articoliBrevi_.find(c);
            if (it == articoliBrevi_.end())
                it = articoliBrevi_.emplace(c, LeggiArticolo(h_, letto_, cp1252::decode(codice))).first;
            return it->second;
        }
        if (ultimoArticolo_ && codice == QByteArrayView(ultimoArticolo_->first))
            return ultimoArticolo_->second;
        std::string chiave(codice.data(), size_t(codice.size()));
        auto it = articoli_.find(chiave);
        if (it == articoli_.end())
            it = articoli_.emplace(std::move(chiave), LeggiArticolo(h_, letto_, cp1252::decode(codice))).first;
        ultimoArticolo_ = &*it;
        return it->second;
    }
    // A customer (or an agent) by its code as stored, read with its code in six digits.
    const QByteArray& cliente(QByteArrayView codice) { return anagrafica(codice).nome; }
    // Its name as a column shows it.
    const QByteArray& clienteRifilato(QByteArrayView codice) { return anagrafica(codice).rifilato; }

private:
    struct Anagrafica {
        QByteArray nome;
        QByteArray rifilato;
    };
    const Anagrafica& anagrafica(QByteArrayView codice)
    {
        // A code of up to seven bytes (as they all are) is a number with its length in the top byte.
        if (codice.size() <= 7) {
            uint64_t numero = uint64_t(codice.size()) << 56;
            std::memcpy(&numero, codice.data(), size_t(codice.size()));
            if (ultimoBreve_ && ultimoBreve_->first == numero)
                return ultimoBreve_->second;
            auto it = brevi_.find(numero);
            if (it == brevi_.end())
                it = brevi_.emplace(numero, leggi(codice)).first;
            ultimoBreve_ = &*it;
            return it->second;
        }
        if (ultimoCliente_ && codice == QByteArrayView(ultimoCliente_->first))
            return ultimoCliente_->second;
        std::string chiave(codice.data(), size_t(codice.size()));
        auto it = clienti_.find(chiave);
        if (it == clienti_.end())
            it = clienti_.emplace(std::move(chiave), leggi(codice)).first;
        ultimoCliente_ = &*it;
        return it->second;
    }
    Anagrafica leggi(QByteArrayView codice)
    {
        QByteArray nome = LeggiCliente(h_, zeri(cp1252::decode(codice), 6));
        QByteArray rifilatoNome = rifilato(nome).toByteArray();
        return Anagrafica{std::move(nome), std::move(rifilatoNome)};
    }

    qintptr h_;
    Record letto_;  // the buffer the articles are read into
    std::unordered_map<std::string, Articolo> articoli_;
    std::unordered_map<std::string, Anagrafica> clienti_;
    std::unordered_map<uint64_t, Anagrafica> brevi_;
    using Codice = ordinamento::Codice16;
    std::unordered_map<Codice, Articolo, ordinamento::HashCodice16> articoliBrevi_;
    const std::pair<const uint64_t, Anagrafica>* ultimoBreve_ = nullptr;
    // The last asked for; elements of the maps stay where they are as the maps grow.
    const std::pair<const std::string, Articolo>* ultimoArticolo_ = nullptr;
    const std::pair<const std::string, Anagrafica>* ultimoCliente_ = nullptr;
};

QString numeroRiga(const QString& numero)
{
    return zeri(numero, 6);
}

template <size_t N>
QByteArrayView byteDi(const std::array<char, N>& a)
{
    return QByteArrayView(a.data(), qsizetype(N));
}

template <size_t N>
QString testoDi(const std::array<char, N>& byte)
{
    return cp1252::decode(byteDi(byte));
}

template <size_t N>
void copia(std::array<char, N>& a, QByteArrayView byte)
{
    std::copy_n(byte.begin(), N, a.begin());
}

using ordinamento::Elenco;
using ordinamento::Lette;

class Stampa {
public:
    Stampa(Stato& stato, const Selezioni& s, DispositivoUscita& uscita, Anagrafiche& anagrafiche)
        : st_(stato), s_(s), uscita_(uscita), stampante_(uscita.opzioneScelta() == 0), anagrafiche_(anagrafiche)
    {
        regola_ = cp1252::encode(st_.Testata[6]);
        etichetta_ = cp1252::encode(
            (s_.TpOrd == 0 ? QStringLiteral("TOTALE ARTICOLO") : QStringLiteral("TOTALE CLIENTE")).rightJustified(77));
    }

    void scrivi(QString riga) { uscita_.output_riga(riga); }
    void scrivi(QByteArrayView riga) { uscita_.output_byte(riga); }

    void NuovaPagina()
    {
        auto& righe = st_.Testata;
        ++st_.npag;
        const QString pagina = (QStringLiteral("0000") + QString::number(st_.npag)).right(4);
        if (righe[2].size() >= 128) {
            righe[2].replace(124, 4, pagina);
            // Its bytes take the number as the text did, a byte a character.
            if (!testataDi_[2].isNull() && testataDi_[2].size() == righe[2].size()) {
                testataDi_[2].replace(124, 4, pagina);
                for (int k = 0; k < 4; ++k)
                    testataByte_[2][124 + k] = char(pagina[k].unicode());
            }
        }
        if (st_.Primst == 1 && stampante_) {
            scrivi(righe[6]);
            uscita_.NuovaPaginaStampante();
        } else {
            st_.Primst = 1;
        }
        for (int i = 0; i < uscita_.MargineAlto; ++i)
            scrivi(QByteArrayView());
        int scritte = 0;
        for (int i = 1; i <= 10; ++i) {
            if (righe[i].isEmpty())
                continue;
            // A heading is the same bytes on every page, but for the page's number.
            QByteArray& byte = testataByte_[size_t(i)];
            if (testataDi_[size_t(i)] != righe[i]) {
                byte = cp1252::encode(righe[i]);
                testataDi_[size_t(i)] = cp1252::decode(byte) == righe[i] ? righe[i] : QString();
            }
            if (testataDi_[size_t(i)].isNull())
                scrivi(righe[i]);
            else
                scrivi(QByteArrayView(byte));
            ++scritte;
        }
        st_.Cr = int16_t(uscita_.LunghezzaPagina - scritte - uscita_.MargineAlto - uscita_.MargineBasso - 4);
    }

    // Takes n lines of the page, starting a new page when they do not fit.
    void riserva(int n)
    {
        st_.Cr = int16_t(st_.Cr - n);
        if (st_.Cr < 0) {
            NuovaPagina();
            st_.Cr = int16_t(st_.Cr - 1);
        }
    }

    // The total of the group in hand, when there is one; the next row starts a new group.
    void chiudiGruppo()
    {
        if (!inGruppo_)
            return;
        st_.Cr = int16_t(st_.Cr - 1);
        scrivi(QByteArrayView(regola_));
        Riga& riga = totale_;
        riga.svuota();
        riga.metti('|');
        riga.metti(etichetta_);
        riga.metti('|');
        riga.spazi(8);
        riga.metti('|');
        riga.spazi(10);
        riga.metti('|');
        for (double& totale : totali_) {
            colonnaValore(riga, totale, 10);
            riga.metti('|');
            totale = 0;
        }
        st_.Cr = int16_t(st_.Cr - 1);
        scrivi(riga.testo());
        st_.Cr = int16_t(st_.Cr - 1);
        scrivi(QByteArrayView(regola_));
        inGruppo_ = false;
    }

    static bool uguale(const std::string& tenuto, QByteArrayView codice)
    {
        return tenuto.size() == size_t(codice.size()) && std::memcmp(tenuto.data(), codice.data(), tenuto.size()) == 0;
    }

    void controllaGruppo(QByteArrayView corrente)
    {
        if (inGruppo_ && uguale(gruppo_, corrente))
            return;
        chiudiGruppo();
        gruppo_.assign(corrente.data(), size_t(corrente.size()));
        inGruppo_ = true;
    }

    void agente(QByteArrayView codice)
    {
        if (haAgente_ && uguale(agente_, codice))
            return;
        // A group never runs on from one agent to the next.
        chiudiGruppo();
        if (s_.SaltoAlCambio && haAgente_)
            st_.Cr = 0;
        riserva(2);
        const QString nome = cp1252::decode(anagrafiche_.cliente(codice));
        scrivi(QStringLiteral(" Agente ") + cp1252::decode(codice) + QStringLiteral(" - ") + vb::padCut(nome, 40));
        scrivi(QByteArrayView(regola_));
        agente_.assign(codice.data(), size_t(codice.size()));
        haAgente_ = true;
    }

    // data: the eight characters of the sort line from its 26th, the order's date.
    void riga(QByteArrayView data, const Lette::Voce& r)
    {
        // One buffer for every row line: a line is the same 132 characters each time.
        Riga& testo = testo_;
        testo.svuota();
        testo.metti('|');
        const QByteArrayView articolo = parte(r.testo(), s_.TpOrd == 0 ? 6 : 12, 13);
        const QByteArrayView codice = byteDi(r.cliente);
        controllaGruppo(s_.TpOrd == 0 ? articolo : codice);
        // The columns of an article and of a customer are the same on each of their rows.
        if (!haArticolo_ || !uguale(articoloColonne_, articolo)) {
            Riga& c = colonneArticolo_;
            c.svuota();
            colonna(c, articolo, 13);
            colonna(c, anagrafiche_.articolo(articolo).descrizioneRifilata, s_.TpOrd == 0 ? 30 : 25);
            articoloColonne_.assign(articolo.data(), size_t(articolo.size()));
            haArticolo_ = true;
        }
        const QByteArrayView cliente = colonneCliente(codice);
        if (s_.TpOrd == 0) {
            testo.metti(colonneArticolo_.testo());
            testo.metti(cliente);
        } else {
            testo.metti(cliente);
            testo.metti(colonneArticolo_.testo());
        }
        colonnaNumero(testo, byteDi(r.numero), 6);
        testo.metti('/');
        const QByteArrayView serie = rifilato(QByteArrayView(&r.serie, 1));
        testo.metti(serie.isEmpty() ? ' ' : serie[0]);
        testo.metti('|');
        // FormattaCampo type 3, eight wide: GG/MM/AAAA.
        const bool* spazio = tavole().spazio;
        const QByteArrayView giorno =
            data.size() == 8 && !spazio[uint8_t(data[0])] && !spazio[uint8_t(data[7])] ? data : rifilato(data);
        testo.metti(parte(giorno, 6, 2));
        testo.metti('/');
        testo.metti(parte(giorno, 4, 2));
        testo.metti('/');
        testo.metti(parte(giorno, 0, 4));
        testo.metti('|');
        const double valori[3] = {r.ordinata, r.evasa, r.ordinata - r.evasa};
        for (int i = 0; i < 3; ++i) {
            colonnaValore(testo, valori[i], 10);
            testo.metti('|');
            totali_[i] += valori[i];
        }
        riserva(1);
        scrivi(testo.testo());
    }

    // The original printer object dropped a page break that nothing followed; here it would print a
    // blank sheet, so the report ends on its last line.
    void fine() { chiudiGruppo(); }

private:
    // A customer's code and name columns, made on its first row.
    QByteArrayView colonneCliente(QByteArrayView codice)
    {
        if (codice.size() > 7) {
            Riga& c = colonneCliente_;
            c.svuota();
            colonneClienteIn(c, codice);
            return c.testo();
        }
        uint64_t numero = uint64_t(codice.size()) << 56;
        std::memcpy(&numero, codice.data(), size_t(codice.size()));
        auto it = clienti_.find(numero);
        if (it == clienti_.end()) {
            Riga& c = colonneCliente_;
            c.svuota();
            colonneClienteIn(c, codice);
            it = clienti_.emplace(numero, c.testo().toByteArray()).first;
        }
        return it->second;
    }
    void colonneClienteIn(Riga& c, QByteArrayView codice)
    {
        if (s_.TpOrd == 0) {
            colonna(c, codice, 6);
            colonna(c, anagrafiche_.clienteRifilato(codice), 25);
        } else {
            colonna(c, zeriDi(codice), 6);
            colonna(c, anagrafiche_.clienteRifilato(codice), 30);
        }
    }

    // The customer's code in six digits, as the customer first column shows it.
    QByteArrayView zeriDi(QByteArrayView codice)
    {
        zeri_ = cp1252::encode(zeri(cp1252::decode(codice), 6));
        return zeri_;
    }

    Stato& st_;
    const Selezioni& s_;
    DispositivoUscita& uscita_;
    // Each heading line as bytes, and the text they were made from (null when the text has no bytes
    // that read back as it).
    std::array<QByteArray, 11> testataByte_;
    std::array<QString, 11> testataDi_;
    const bool stampante_;
    Anagrafiche& anagrafiche_;
    QByteArray regola_;
    QByteArray etichetta_;
    Riga testo_;
    Riga totale_;
    Riga colonneArticolo_;
    // The codes in hand kept as strings: short ones, as all codes are, are kept without allocating.
    std::string articoloColonne_;
    bool haArticolo_ = false;
    Riga colonneCliente_;
    std::unordered_map<uint64_t, QByteArray> clienti_;
    QByteArray zeri_;
    std::string agente_;
    bool haAgente_ = false;
    std::string gruppo_;
    bool inGruppo_ = false;
    double totali_[3] = {0, 0, 0};
};

// Where a field begins in its record.
template <const rec::RecordType* T, rec::FieldKind K, int O, int W, int N>
constexpr int CampoDa(rec::Field<T, K, O, W, N>)
{
    return O;
}

// Every value of an array of doubles, read from the image at once (a year's rows read six each).
template <const rec::RecordType* T, int O, int W, int N>
void Doppi(const Record& r, rec::Field<T, rec::FieldKind::Double, O, W, N> campo, double (&valori)[N])
{
    static_assert(W == 8 * N);
    if constexpr (std::endian::native == std::endian::little) {
        if (r.image().size() >= O + W) {
            std::memcpy(valori, r.image().constData() + O, size_t(W));
            return;
        }
    }
    for (int i = 0; i < N; ++i)
        valori[i] = r.get(campo, i + 1);
}

// Whether the record of ORDINI read last, as stored, is of that kind: the first character of its key.
// The scans read on without a prefix, which lets the store hand over the next record from what it
// has read ahead instead of seeking it; a record of another kind ends them as the prefix would.
bool diTipo(const QByteArray& immagine, char tipo)
{
    // The buffer holds the stored bytes as far as it reaches, and it reaches past the kind.
    return immagine.size() > 1 && immagine[1] == tipo;
}

// The order rows read in key order for the headers taken, in key order: one forward scan of the rows
// serves every header instead of a search for each. A read that fails other than at the end ends it:
// the headers after it read their own rows.
class RigheAccanto {
public:
    explicit RigheAccanto(qintptr h) : h_(h), corrente_(R::type) {}

    // A header's key as the prefix of its rows' keys: kind "R", type, deposit, series and number.
    static constexpr int kPrefisso = 12;
    static std::array<char, kPrefisso> prefissoDi(const Record& t)
    {
        std::array<char, kPrefisso> prefisso;
        std::copy_n(t.image().constData() + 1, kPrefisso, prefisso.begin());
        prefisso[0] = 'R';
        return prefisso;
    }

    // Calls f with each row whose key begins with prefisso, in key order.
    template <class F>
    void perOgni(QByteArrayView prefisso, F&& f)
    {
        int date = 0;
        if (stato_ == Nuovo) {
            host::LetturaFirstRec32(h_, host::file::ORDINI, 1, corrente_.image(), QStringLiteral("R"), 1, 0);
            esito();
        }
        if (stato_ != Guasto && ultimo_.compare(prefisso) <= 0) {
            ultimo_.resize(prefisso.size());
            std::copy(prefisso.begin(), prefisso.end(), ultimo_.begin());
            while (stato_ == Posato && confronta(prefisso) < 0)
                avanti();
            for (; stato_ == Posato && confronta(prefisso) == 0; avanti(), ++date)
                f(corrente_);
            if (stato_ != Guasto)
                return;
        }
        // The header's own search, past the rows already given.
        const QString testo = cp1252::decode(prefisso);
        Record r(R::type);
        for (int16_t e = host::LetturaFirstRec32(h_, host::file::ORDINI, 1, r.image(), testo, kPrefisso, 0); e > 0;
             e = host::LetturaNextRec32(h_, host::file::ORDINI, r.image(), 1, testo, kPrefisso, 0))
            if (date-- <= 0)
                f(r);
    }

private:
    QByteArrayView chiave() const { return QByteArrayView(corrente_.image()).sliced(1, kPrefisso); }
    // The order of the row's key against a header's prefix, as their bytes order.
    int confronta(QByteArrayView prefisso) const
    {
        if (prefisso.size() != kPrefisso)
            return chiave().compare(prefisso);
        return std::memcmp(corrente_.image().constData() + 1, prefisso.data(), kPrefisso);
    }
    void avanti()
    {
        host::LetturaNextRec32(h_, host::file::ORDINI, corrente_.image(), 1, QString(), 0, 0);
        esito();
    }
    void esito()
    {
        const int16_t codice = host::SpGetErcode();
        stato_ = codice == host::ErcodeFatto         ? (diTipo(corrente_.image(), 'R') ? Posato : Finito)
                 : codice == host::ErcodeFineLettura ? Finito
                                                     : Guasto;
    }

    enum { Nuovo, Posato, Finito, Guasto };
    qintptr h_;
    Record corrente_;
    QByteArray ultimo_;
    int stato_ = Nuovo;
};

}  // namespace

void PulisciOrdinamento(Stato& stato)
{
    stato.PMovMag = 0;
    for (QString& t : stato.Testata)
        t.clear();
    stato.OrdMovImp.clear();
    stato.Righe.clear();
}

QString FormattaCampo(QString& valore, int16_t tipo, int16_t larghezza, int16_t decimali)
{
    valore = valore.trimmed();
    switch (tipo) {
    case 0:
        return (valore + QString(larghezza, u' ')).left(larghezza);
    case 1: {
        QString t = valore;
        const qsizetype p = t.indexOf(u'.');
        if (p >= 0) {
            t[p] = u',';
            const qsizetype decimaliScritti = t.size() - p - 1;
            if (decimaliScritti < 2)
                t += u'0';
            else if (decimali > 0 && decimaliScritti > decimali)
                t.truncate(p + 3);
        }
        return (QString(larghezza, u' ') + t).right(larghezza);
    }
    case 3:
    case 4: {
        const bool stored = tipo == 3;
        const QString g = stored ? valore.mid(6, 2) : valore.mid(0, 2);
        const QString m = stored ? valore.mid(4, 2) : valore.mid(2, 2);
        const QString a = stored ? valore.mid(0, 4) : valore.mid(4, 4);
        return g + u'/' + m + u'/' + (larghezza == 8 ? a : a.right(2));
    }
    default:
        return valore;
    }
}

QString LeggiFileIni(QString& illeggibile)
{
    const auto dati = LeggiCantinaIni(win::resolvePath(CartellaWindows + QStringLiteral("CANTINA.INI")), illeggibile);
    if (!dati)
        return QString();
    QString deposito;
    for (QString riga : cp1252::decode(*dati).split(u'\n')) {
        if (riga.endsWith(u'\r'))
            riga.chop(1);
        if (riga.left(21).toUpper() == QLatin1String("DEPOSITODILAVOROORDIN"))
            deposito = riga.mid(22, 3).toUpper();
    }
    return deposito;
}

namespace {

// Reads the order headers and rows that qualify, counting them in PMovMag, and sorts their lines.
Lette Leggi(Stato& stato, const Selezioni& s, const Pannello& pannello, Anagrafiche& anagrafiche)
{
    const qintptr h = stato.handle;
    const double daAgente = vb::ValOZero(s.DaAgente);
    const double aAgente = vb::ValOZero(s.AAgente);
    const QString articoloScelto = senzaSpazi(s.Articolo);
    Lette lette;
    // The headers taken, read first: the rows are then read in one pass of their own.
    struct Presa {
        std::array<char, 12> prefisso;
        std::array<char, 6> cliente;
        std::array<char, 6> agente;
        int32_t data;
    };
    Elenco<Presa> prese;
    // The orders are read once, headers then rows, each in key order: their pages are copied, not
    // touched through the store's map.
    const host::ConLettureComplete complete(h);
    // The run's reads share one read transaction, given up before a box waits for the user.
    std::optional<host::ConLettureInBlocco> blocco(std::in_place, h);
    Record t(T::type);
    char tipiUltimi[6];
    bool tipiProvati = false, tipiScelti = false;
    // The agent's code as a number: six digits as they are, anything else as the runtime reads it.
    const auto agenteTra = [&](QByteArrayView codice) {
        double agente = 0;
        if (codice.size() == 6 && std::all_of(codice.begin(), codice.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            int32_t v = 0;
            for (const char c : codice)
                v = v * 10 + (c - '0');
            agente = v;
        } else {
            agente = vb::ValOZero(t.get(T::CodAgenteOrd));
        }
        return agente >= daAgente && agente <= aAgente;
    };
    host::LetturaFirstRec32(h, host::file::ORDINI, 1, t.image(), QStringLiteral("T"), 1, 0);
    while (host::SpGetErcode() == host::ErcodeFatto) {
        // The deposit, kinds and state of a header decide together, and most headers share them:
        // their texts are tested once for each content of their bytes.
        char tipi[6];
        std::memcpy(tipi, t.bytes(T::DepOrdRif).data(), 3);
        tipi[3] = t.bytes(T::TipoRecOrd)[0];
        tipi[4] = t.bytes(T::TipoOrd)[0];
        tipi[5] = t.bytes(T::StatoOrd)[0];
        if (!tipiProvati || std::memcmp(tipi, tipiUltimi, sizeof tipi) != 0) {
            const QString stato_ = t.get(T::StatoOrd);
            const bool statoScelto = s.tstampa == 2 || (s.tstampa == 0 ? stato_ != QLatin1String("E")
                                                                         : stato_ == QLatin1String("E"));
            tipiScelti = t.get(T::DepOrdRif) == s.CodDepSel && t.get(T::TipoRecOrd) == QLatin1String("T") &&
                         t.get(T::TipoOrd) == QLatin1String("I") && statoScelto;
            std::memcpy(tipiUltimi, tipi, sizeof tipi);
            tipiProvati = true;
        }
        const int32_t data = t.get(T::DataOrd);
        if (tipiScelti && data >= s.DataIniziale && data <= s.DataFinale && agenteTra(t.bytes(T::CodAgenteOrd))) {
            Presa& p = prese.emplace_back();
            p.prefisso = RigheAccanto::prefissoDi(t);
            copia(p.cliente, t.bytes(T::CodCliOrd));
            copia(p.agente, t.bytes(T::CodAgenteOrd));
            p.data = data;
        }
        host::LetturaNextRec32(h, host::file::ORDINI, t.image(), 1, QString(), 0, 0);
        const int16_t esito = host::SpGetErcode();
        if (esito == host::ErcodeFatto && !diTipo(t.image(), 'T'))
            break;
        if (esito != host::ErcodeFatto && esito != host::ErcodeFineLettura) {
            blocco.reset();
            ui::messageBox(QStringLiteral("Errore ") + vb::Str(esito) + QStringLiteral(" nel ciclo di lettura degli Impegni"),
                           kTitolo, ui::Buttons::OK, ui::Icon::Information);
            break;
        }
    }
    RigheAccanto righe(h);
    static constexpr int kCodaChiave = 13;
    static_assert(CampoDa(R::SerieOrd) == CampoDa(R::DepOrd) + 3 && CampoDa(R::NumOrd) == CampoDa(R::SerieOrd) + 1 &&
                  CampoDa(R::RigaOrd) == CampoDa(R::NumOrd) + 6 && CampoDa(R::RigaOrd) + 3 == CampoDa(R::DepOrd) + kCodaChiave);
    unsigned char alti = 0;  // the bytes of every line OR-ed together
    for (const Presa& p : prese) {
        const int32_t data = p.data;
        // The panel asks the clock whether it is due: not for every one of a year's orders.
        if ((&p - prese.begin()) % 64 == 0) {
            pannello([&] {
                // The header's number and series stand in its key.
                return QStringLiteral("  Esame Impegno N.:") + numeroRiga(cp1252::decode(parte(byteDi(p.prefisso), 6, 6))) +
                       u'/' + cp1252::decode(parte(byteDi(p.prefisso), 5, 1)) + QStringLiteral(" del ") + vb::Str(data);
            });
        }
        char giorno[16];
        const char* fineGiorno = std::to_chars(giorno, giorno + sizeof giorno, data).ptr;
        const qsizetype cifre = fineGiorno - giorno;
        // The date in the sort line: at least eight characters, zeros before.
        std::array<char, 16> data8;
        data8.fill('\0');
        const qsizetype zeriData = cifre < 8 ? 8 - cifre : 0;
        std::fill_n(data8.begin(), zeriData, '0');
        std::copy(static_cast<const char*>(giorno), fineGiorno, data8.begin() + zeriData);
        const qsizetype lunghezzaData = zeriData + cifre;
        // Every row of the order, whatever gaps its numbering has.
        righe.perOgni(byteDi(p.prefisso), [&](const Record& r) {
            // The article's code without blanks, from its bytes; a code that begins with a letter
            // or digit is no marker row's ("-D", "-C", "-M", "-F") and needs no compacting.
            const QByteArrayView codice = r.bytes(R::CodArt);
            char compatto[13];
            qsizetype n = 0;
            const bool marcatore = codice.isEmpty() || codice[0] == ' ' || codice[0] == '-';
            if (marcatore || !articoloScelto.isEmpty()) {
                for (char c : codice)
                    if (c != ' ')
                        compatto[n++] = c;
            }
            const QByteArrayView a(compatto, n);
            if (marcatore && (a == "-D" || a == "-C"))
                return;
            if (marcatore && s.EscludiFM && (a == "-M" || a == "-F"))
                return;
            if (s.SoloArtVino) {
                const Articolo& art = anagrafiche.articolo(codice);
                if (!art.trovato || senzaSpazi(art.categoria).isEmpty())
                    return;
            }
            if (!articoloScelto.isEmpty() && cp1252::decode(a) != articoloScelto)
                return;
            ++stato.PMovMag;
            Lette::Voce& v = lette.voci.emplace_back();
            copia(v.cliente, r.bytes(R::CodCliOrd));
            copia(v.numero, r.bytes(R::NumOrd));
            v.serie = r.bytes(R::SerieOrd)[0];
            v.ordinata = r.get(R::QtaOrdinata);
            double evase[6];
            Doppi(r, R::QtaEvasa, evase);
            v.evasa = 0;
            for (const double e : evase)
                v.evasa += e;
            // The sort line: agent, article and customer (or customer and article), date, deposit,
            // series, number and row, as stored.
            char* l = reinterpret_cast<char*>(v.linea.data());
            char* const inizio = l;
            std::memcpy(l, p.agente.data(), 6);
            if (s.TpOrd == 0) {
                std::memcpy(l + 6, codice.data(), 13);
                std::memcpy(l + 19, p.cliente.data(), 6);
            } else {
                std::memcpy(l + 6, p.cliente.data(), 6);
                std::memcpy(l + 12, codice.data(), 13);
            }
            l += 25;
            std::memcpy(l, data8.data(), data8.size());
            l += lunghezzaData;
            // Deposit, series, number and row follow one another in the row's key.
            std::memcpy(l, r.bytes(R::DepOrd).data(), kCodaChiave);
            l += kCodaChiave;
            v.lunghezza = uint8_t(l - inizio);
            std::fill(l, reinterpret_cast<char*>(v.linea.data() + v.linea.size()), '\0');
            // The whole line, NULs included, a word at a time.
            uint64_t parola = 0;
            for (size_t i = 0; i < v.linea.size(); i += 8) {
                uint64_t w;
                std::memcpy(&w, v.linea.data() + i, 8);
                parola |= w;
            }
            alti |= (parola & 0x8080808080808080u) ? 0x80 : 0;
        });
    }
    lette.oltreAscii = alti >= 0x80;
    // The hidden list kept its lines sorted as text; each line is a row of its own, so no two are equal.
    lette.ordina(s.TpOrd == 0 ? 19 : 12);
    return lette;
}

}  // namespace

void LetturaImpegni(Stato& stato, const Selezioni& s, const Pannello& pannello)
{
    Anagrafiche anagrafiche(stato.handle);
    const Lette lette = Leggi(stato, s, pannello, anagrafiche);
    stato.OrdMovImp.reserve(stato.OrdMovImp.size() + lette.voci.size());
    stato.Righe.reserve(stato.Righe.size() + size_t(lette.voci.size()));
    for (const Lette::Voce& v : lette.voci) {
        stato.OrdMovImp << cp1252::decode(v.testo());
        RigaImpegno& r = stato.Righe.emplace_back();
        copia(r.articolo, parte(v.testo(), s.TpOrd == 0 ? 6 : 12, 13));
        r.cliente = v.cliente;
        r.numero = v.numero;
        r.serie = v.serie;
        r.ordinata = v.ordinata;
        r.evasa = v.evasa;
    }
}

void PreparaIntestazione(Stato& stato, const Selezioni& s, const QString& azienda)
{
    auto& t = stato.Testata;
    t[1] = QString(132, u'=');
    t[2] = QStringLiteral("===  IMPEGNI PER AGENTE").leftJustified(55) + QStringLiteral("Societa': ") + azienda +
           QStringLiteral("         Foglio n. 0000 ===");
    t[3] = QString(132, u'=');
    t[4] = QStringLiteral("IMPEGNI DAL: ") + s.TData + QStringLiteral(" Al: ") + s.TDataF + QStringLiteral(" - Deposito:") +
           s.rigaDeposito + QStringLiteral(" - ");
    const QString tipi[3] = {QStringLiteral("Solo Impegni Inevasi o Parzialmente Evasi"),
                             QStringLiteral("Solo Impegni Totalmente Evasi"), QStringLiteral("Tutti gli Impegni")};
    t[5] = tipi[std::clamp(s.tstampa, 0, 2)] +
           (s.TpOrd == 0 ? QStringLiteral(" - Ordinati per Articolo-Cliente") : QStringLiteral(" - Ordinati per Cliente-Articolo"));
    const int ordine = s.TpOrd == 0 ? 0 : 1;
    t[6] = kRegola[ordine];
    t[7] = kTitoli[ordine];
    t[8] = kRegola[ordine];
    for (int i = 6; i <= 8; ++i)
        if (t[i].size() < 131)
            t[i] = t[i].leftJustified(131, i == 7 ? u' ' : u'-') + u'|';
    t[9].clear();
    t[10].clear();
}

void EsaminaImpegni(Stato& stato, const Selezioni& s, DispositivoUscita& uscita, const Pannello& pannello)
{
    stato.PMovMag = 0;
    stato.npag = 0;
    stato.Primst = 0;
    stato.Cr = 0;
    PreparaIntestazione(stato, s, LeggiAzienda(stato.handle));
    Anagrafiche anagrafiche(stato.handle);
    Lette lette = Leggi(stato, s, pannello, anagrafiche);
    if (pannello)
        pannello(QStringLiteral("stampa in Esecuzione - Attendere Prego"));
    // The articles and customers first met on the page are read in one read transaction too, not in
    // one each; nothing here waits for the user.
    const host::ConLettureInBlocco blocco(stato.handle);
    Stampa stampa(stato, s, uscita, anagrafiche);
    for (const Lette::Voce& r : lette.voci) {
        const QByteArrayView linea = r.testo();
        const QByteArrayView data = parte(linea, 25, 8);
        // The panel asks the clock whether it is due: not for every one of a year's rows.
        if ((&r - lette.voci.begin()) % 64 == 0) {
            pannello([&] {
                return QStringLiteral("  Stampa Impegno N.:") + numeroRiga(testoDi(r.numero)) + u'/' +
                       cp1252::decode(QByteArrayView(&r.serie, 1)) + QStringLiteral(" del ") + cp1252::decode(data);
            });
        }
        stampa.agente(parte(linea, 0, 6));
        stampa.riga(data, r);
    }
    stampa.fine();
}

}  // namespace cellarix::velmagor
