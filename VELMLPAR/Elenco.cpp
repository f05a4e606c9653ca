/*
 * Lists the ANAGRA file in code or name order, alone or joined to CLIFOR, as lines of chosen
 * columns for printer, preview or file, and can replace one code in the CLIFOR records it lists.
 * PreparaIntestazione builds the heading rows and EsaminaRecord takes them for a run. There a
 * column plan and a Filtro are made once; then each master record is joined, filtered, rewritten
 * if asked, turned into bytes by rigaDiStampa and sent out by scriviByte. Headings and lines both
 * take their columns from colonneScelte, which keeps titles over values. The rows left (Cr), the
 * page number (npag) and the first-page mark (Primst) are shared by spazio and NuovaPagina, and
 * EsaminaRecord resets them before its first line.
 */
#include "VELMLPAR/Elenco.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "shared/codec/Cp1252.h"
#include "shared/helpers/ColonneElenco.h"
#include "shared/helpers/ColonnaTesto.h"
#include "shared/helpers/FormattaColonna.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/output/RigaByte.h"
#include "shared/records/PartyRecords.h"
#include "shared/text/VbText.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace cellarix::velmlpar {

namespace A = rec::RecAnagra;
namespace C = rec::RecClifor;
using rec::Record;

namespace {

// The common master's consumer flag, a byte its layout leaves unnamed.
constexpr int kConsumatoreAnagra = 541;

// A column's code is its position in one of the tables below, and the switches further down use
// the same numbers. Inserting or moving an entry therefore means renumbering those cases too.
struct DefColonna {
    const char* titolo;
    int16_t larghezza;
};

// Titles and widths (UTF-8 titles).
const DefColonna kComuni[kColonneComuni] = {
    {"Codice", 6},          {"Ragione Sociale", 40}, {"Indirizzo", 35},     {"C.a.p", 5},
    {"Località", 25},       {"Pr", 2},               {"Telefono", 18},      {"Fax", 18},
    {"Cellulare", 18},      {"Partita Iva", 11},     {"Codice Fiscale", 16}, {"E-Mail", 40},
    {"Sito Web", 60},       {"Contatto", 35},        {"Cognome e Nome", 40},
    {"Località                  Pr", 28},            {"Data Nascita", 10},  {"Sel.", 4},
    {"Naz", 3},             {"CF", 2},
};
// The width of a column made of several fields includes the separators inside it. Zona is 2 + 1 +
// 3 = 6, the authorisation 8 + 1 + 10 = 19, the two discounts 5 + 1 + 5 = 11, and the flags five
// times 2 + 1 plus 2 for the level = 17.
const DefColonna kCliFor[kColonneCliFor] = {
    {"C.P", 3},           {"Fido", 13},          {"Sot/Coge", 7},       {"Con/Ric", 7},
    {"Zona", 6},          {"Gruppo", 6},         {"In", 2},             {"CI", 2},
    {"Estremi autorizzazione", 19},              {"U.Pz.", 5},          {"Banca/Agenz", 11},
    {"N. Conto Corrente", 20},                   {"C.Age.", 6},         {"SP", 2},
    {"Li", 2},            {"% Sc1|% Sc2", 11},   {"Fr|Ab|As|Pb|Si|Lf", 17},
    {"Vettor", 6},        {"Mt", 2},             {"Ab", 2},             {"Po", 2},
    {"Saldo Iniz.P.", 13}, {"Saldo Dare P.", 13}, {"Saldo Avere P", 13}, {"Saldo Attua.P", 13},
    {"", 0},
};
// Entries 0-9 are read from the customer or supplier, 10-19 from the common master. The untitled
// entries of width 0 keep the two halves ten apart, which colonnaLibera relies on when it takes
// the code modulo 10.
const DefColonna kLibere[kColonneLibere] = {
    {"Campo libero 1", 20}, {"Campo libero 2", 20}, {"Campo liber.3", 13}, {"Campo liber.4", 13},
    {"L5", 2},              {"L6", 2},              {"L7", 2},             {"L8", 2},
    {"", 0},                {"", 0},
    {"Campo libero 1", 20}, {"Campo libero 2", 20}, {"Campo liber.3", 13}, {"Campo liber.4", 13},
    {"L5", 2},              {"L6", 2},              {"L7", 2},             {"L8", 2},
    {"", 0},                {"", 0},
};

// The columns of a line in order: common master, customer/supplier, free fields; codes outside a
// table are left out.
struct Scelta {
    int tabella;  // 0 common, 1 customer/supplier, 2 free
    int indice;
};
// Both the headings and the plan of the line are built from this list, so a code dropped here
// disappears from both and the columns stay aligned. The range checks here are also what lets the
// later table look-ups go without their own.
QList<Scelta> colonneScelte(const Scelte& s)
{
    QList<Scelta> r;
    for (int i : Coppie(s.SuAnagrafeCom))
        if (i >= 0 && i < kColonneComuni)
            r.append({0, i});
    for (int i : Coppie(s.SuAnagrafeCli))
        if (i >= 0 && i < kColonneCliFor)
            r.append({1, i});
    for (int i : Coppie(s.SuCampiLiberi))
        if (i >= 0 && i < kColonneLibere)
            r.append({2, i});
    return r;
}

const DefColonna& definizione(const Scelta& c)
{
    return c.tabella == 0 ? kComuni[c.indice] : c.tabella == 1 ? kCliFor[c.indice] : kLibere[c.indice];
}

// Output to file has no pages, no margins and no filling to 132 characters; the tests on this
// function below switch those off together.
bool suFile(const Selezioni& sel) { return sel.dstampa == 2; }

// Printer and preview lines shorter than 132 are completed to 131 and closed with the separator.
QString completa(QString riga, const Selezioni& sel, QChar riempimento)
{
    // A line of 100 characters gets 31 fill characters and the separator, 132 in all. One of 131
    // gets just the separator, and one of 132 or more is left as it is.
    if (!suFile(sel) && riga.size() < 132)
        riga = riga.leftJustified(131, riempimento) + sel.Separatore;
    return riga;
}

// The columns of a line are appended to it as they are made, each in place, as bytes.
// A flag of one byte read as the runtime's Val of its text: only "1" is 1.
QByteArrayView siNo(char flag)
{
    return flag == '1' ? QByteArrayView("Si", 2) : QByteArrayView("No", 2);
}

// The first n bytes of a stored text (its first n characters).
QByteArrayView primi(QByteArrayView b, qsizetype n)
{
    // The view's first() requires n to be within its size, so a shorter text is taken whole.
    return b.first(std::min(n, b.size()));
}

// A date AAAAMMGG as GG/MM/AAAA in larghezza; blanks for 0.
void dataByte(RigaByte& riga, int32_t valore, int16_t larghezza)
{
    if (valore == 0) {
        riga.riempi(larghezza, ' ');
        return;
    }
    char cifre[16] = {};
    const int n = int(std::to_chars(cifre, cifre + sizeof cifre, valore).ptr - cifre);
    char t[16];
    int k = 0;
    // Copies digits from position da, stopping where the number ends. 20240315 gives 15, 03 and
    // 2024, hence 15/03/2024. A number with too few digits leaves its parts empty: 2024 alone
    // becomes //2024.
    const auto parte = [&](int da, int quanti) {
        for (int j = da; j < n && j < da + quanti; ++j)
            t[k++] = cifre[j];
    };
    parte(6, 2);
    t[k++] = '/';
    parte(4, 2);
    t[k++] = '/';
    parte(0, 4);
    // The text is cut when the column is narrower than the date and filled with blanks when it is
    // wider, so exactly larghezza bytes are added; a negative width counts as 0 here.
    const int quanti = std::min<int>(k, std::max<int>(larghezza, 0));
    riga.append(QByteArrayView(t, quanti));
    riga.riempi(larghezza - quanti, ' ');
}

// The plan of a line, made once for a run: a column that shows one field as it stands (a text, a
// number) is its place in the image; the others are made by their own code below.
struct Colonna {
    // Altra is the default mode, so a code without a case in the three functions below is handed
    // at print time to valoreComune or valoreCliFor, or adds nothing if it is a free field.
    enum Modo : uint8_t { Testo, TestoADestra, Numero, Altra };
    Modo modo = Altra;
    bool cliFor = false;  // the customer's image, else the common master's
    int16_t offset = 0;
    int16_t campo = 0;  // the field's bytes the column shows
    int16_t larghezza = 0;
    // Read back only for columns of mode Altra, which are still chosen by table and code when the
    // line is made.
    Scelta scelta{};
    bool corto = false;  // a text the line copies 64 bytes at a time
    CampoCorto campoCorto;
};

// Place and width come from the type F at compile time; the argument f just lets the type be
// deduced. The default limit of 16384 bytes is chosen so that the result still fits int16_t.
template <class F>
Colonna diCampo(Colonna::Modo modo, bool cliFor, F f, int16_t larghezza, int primiByte = 1 << 14)
{
    // The last three members stay empty here because pianoDi fills them once it knows the choice
    // and the length of the record.
    return {modo, cliFor, int16_t(F::offset), int16_t(std::min(F::width, primiByte)), larghezza, {}, false, {}};
}

// Codes 14, 15, 16 and 19 have no case on purpose: two joined fields, a date and a flag cannot be
// copied as they stand, so they keep mode Altra and valoreComune makes them.
Colonna colonnaComune(int i)
{
    const int16_t w = kComuni[i].larghezza;
    const auto t = [&](auto f, int primiByte = 1 << 14) { return diCampo(Colonna::Testo, false, f, w, primiByte); };
    switch (i) {
    case 0: return t(A::CodClienteAna);
    case 1: return t(A::RagioneSociale);
    case 2: return t(A::IndirizzoAna);
    case 3: return t(A::CapAna);
    case 4: return t(A::LocalitaAna);
    case 5: return t(A::ProvinciaAna);
    case 6: return t(A::Telefono);
    case 7: return t(A::Fax);
    case 8: return t(A::Cellulare);
    case 9: return t(A::PartitaIva, 11);
    case 10: return t(A::CodiceFiscale);
    case 11: return t(A::EMail, 40);
    case 12: return t(A::SitoWeb, 60);
    case 13: return t(A::Contatto);
    case 17: return t(A::CodSelezione);
    case 18: return t(A::CodNazione);
    default: return {};
    }
}

// Codes 4, 6, 8, 9, 10, 15, 16 and 24 are absent because they combine fields, show a flag or are
// calculated; valoreCliFor makes them. A code moved from one function to the other must leave the
// first, since a mode other than Altra never reaches valoreCliFor.
Colonna colonnaCliFor(int i)
{
    const int16_t w = kCliFor[i].larghezza;
    const auto t = [&](auto f) { return diCampo(Colonna::Testo, true, f, w); };
    const auto d = [&](auto f) { return diCampo(Colonna::TestoADestra, true, f, w); };
    const auto n = [&](auto f) { return diCampo(Colonna::Numero, true, f, w); };
    switch (i) {
    case 0: return t(C::CodPagamento);
    case 1: return n(C::Fido);
    case 2: return t(C::CodSottoconto);
    case 3: return t(C::ContropartitaRicavo);
    case 5: return t(C::CodGruppoClFo);
    case 7: return t(C::CodEsenzioneIva);
    case 11: return t(C::ContoCorrente);
    case 12: return t(C::AgenteCli);
    case 13: return t(C::ScaglioneProvv);
    case 14: return t(C::ListinoCli);
    case 17: return d(C::CodVettore);
    case 18: return d(C::MezzoTrasporto);
    case 19: return t(C::AspettoBeni);
    case 20: return d(C::Porto);
    case 21: return n(C::SaldoIniziale);
    case 22: return n(C::SaldoDare);
    case 23: return n(C::SaldoAvere);
    default: return {};
    }
}

// Each case names the field of both records and the code picks one. Code 12 is not below 10, so it
// reads the common master; 12 % 10 is 2, so it shows CampoLiberoAna3 as a number. Codes 8, 9, 18
// and 19 end in the default and print nothing but their separator.
Colonna colonnaLibera(int i)
{
    const int16_t w = kLibere[i].larghezza;
    const bool cliFor = i < 10;
    const auto t = [&](auto fc, auto fa) {
        return cliFor ? diCampo(Colonna::Testo, true, fc, w) : diCampo(Colonna::Testo, false, fa, w);
    };
    const auto n = [&](auto fc, auto fa) {
        return cliFor ? diCampo(Colonna::Numero, true, fc, w) : diCampo(Colonna::Numero, false, fa, w);
    };
    switch (i % 10) {
    case 0: return t(C::CampoLibero1, A::CampoLiberoAna1);
    case 1: return t(C::CampoLibero2, A::CampoLiberoAna2);
    case 2: return n(C::CampoLibero3, A::CampoLiberoAna3);
    case 3: return n(C::CampoLibero4, A::CampoLiberoAna4);
    case 4: return t(C::CampoLibero5, A::CampoLiberoAna5);
    case 5: return t(C::CampoLibero6, A::CampoLiberoAna6);
    case 6: return t(C::CampoLibero7, A::CampoLiberoAna7);
    case 7: return t(C::CampoLibero8, A::CampoLiberoAna8);
    default: return {};
    }
}

QList<Colonna> pianoDi(const QList<Scelta>& scelte)
{
    QList<Colonna> piano;
    for (const Scelta& s : scelte) {
        Colonna c = s.tabella == 0 ? colonnaComune(s.indice)
                    : s.tabella == 1 ? colonnaCliFor(s.indice)
                                     : colonnaLibera(s.indice);
        c.scelta = s;
        const int lunghezza = c.cliFor ? C::type.length : A::type.length;
        // The short copy reads 64 bytes whatever the field's width, so those bytes must lie inside
        // the record. In a record of 150 bytes, a 10-byte field at offset 100 would read up to
        // 164, so it takes the ordinary path through testo instead.
        if (c.modo == Colonna::Testo && c.campo >= 1 && c.campo <= 64 && c.offset + 64 <= lunghezza) {
            c.corto = true;
            c.campoCorto = CampoCorto::di(c.campo, c.larghezza);
        }
        piano.append(c);
    }
    return piano;
}

// The stored image of a record as its layout reads it.
const char* immagineDi(const Record& r)
{
    // The columns are read at fixed offsets without further checks, so an image of another length
    // must stop here, before a pointer into it is used.
    if (r.image().size() != r.type().length)
        throw std::length_error(std::string(r.type().name) + ": image resized to " + std::to_string(r.image().size()) +
                                " bytes");
    return r.image().constData();
}

double doppio(const char* p)
{
    // The number is copied out byte by byte because a field may start at an address not aligned
    // for a double. It is stored low byte first, hence the reversal on a machine of the other
    // order.
    std::array<char, sizeof(double)> b;
    std::memcpy(b.data(), p, b.size());
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(b.begin(), b.end());
    return std::bit_cast<double>(b);
}

// A field of an image whose length the line checked once.
template <class F>
QByteArrayView vista(const char* immagine, F)
{
    return QByteArrayView(immagine + F::offset, F::width);
}

template <class T, class F>
T numeroDi(const char* immagine, F)
{
    // Stops compilation when the number type asked for is not as wide as the field, which would
    // otherwise take in bytes of its neighbour or leave some out.
    static_assert(sizeof(T) == F::width);
    std::array<char, sizeof(T)> b;
    std::memcpy(b.data(), immagine + F::offset, b.size());
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(b.begin(), b.end());
    return std::bit_cast<T>(b);
}

// Two text fields as one, a blank between them.
template <class F1, class F2>
void dueCampi(RigaByte& riga, const char* immagine, F1 primo, F2 secondo, qsizetype quanti, int16_t larghezza)
{
    // The first field keeps its full stored width, filling blanks included, so the second starts
    // at the same position in every line. The limit quanti is applied to the joined text, not to
    // each field.
    char t[F1::width + 1 + F2::width];
    std::memcpy(t, immagine + F1::offset, F1::width);
    t[F1::width] = ' ';
    std::memcpy(t + F1::width + 1, immagine + F2::offset, F2::width);
    riga.testo(primi(QByteArrayView(t, sizeof t), quanti), larghezza);
}

// The columns the plan does not copy from a field.
void valoreComune(RigaByte& riga, int i, const char* a, const char* c, const Selezioni& sel)
{
    const int16_t w = kComuni[i].larghezza;
    switch (i) {
    case 14: return dueCampi(riga, a, A::Cognome, A::Nome, 40, w);
    case 15: return dueCampi(riga, a, A::LocalitaNascita, A::ProvinciaNascita, 1 << 14, w);
    case 16: return dataByte(riga, numeroDi<int32_t>(a, A::DataNascita), w);
    // The common-master listing reads no customer or supplier, so the flag has to come from the
    // master's own byte; in the other listings it comes from the joined record.
    case 19:
        return riga.testo(siNo(sel.CliFor == Comune ? a[kConsumatoreAnagra] : vista(c, C::ConsumatoreFinale).front()), w);
    default: return;
    }
}

// Separators between the parts of a column are added here, but not the one after it, which
// rigaDiStampa adds for every column. Adding it here as well would shift all the columns that
// follow.
void valoreCliFor(RigaByte& riga, int i, const char* c, QByteArrayView sep)
{
    const int16_t w = kCliFor[i].larghezza;
    const auto flag = [&](auto f) { return siNo(vista(c, f).front()); };
    switch (i) {
    case 4:
        riga.testo(vista(c, C::ZonaCli), 2);
        riga.append(sep);
        return riga.testo(vista(c, C::SottozonaCli), 3);
    case 6: return riga.testo(flag(C::FlagIntra), w);
    case 8: {
        riga.testo(vista(c, C::EstremiAutorizzazione), 8);
        riga.append(sep);
        // The date of the authorisation, a 4-byte number the layout leaves unnamed.
        const auto* b = reinterpret_cast<const unsigned char*>(c + 116);
        // Putting the bytes together low byte first gives the same number on any machine and needs
        // no alignment; reading them as unsigned keeps a byte above 127 from spreading its sign.
        // Bytes BB D7 34 01 make 0x0134D7BB, that is 20240315, printed as 15/03/2024.
        return dataByte(riga, int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24),
                        10);
    }
    case 9:
        riga.append(flag(C::UltPrezziGestione));
        riga.append(sep);
        riga.append(flag(C::UltPrezziProposta));
        return;
    case 10:
        riga.testo(vista(c, C::CodAbi), 5);
        riga.append(sep);
        return riga.testo(vista(c, C::CodCab), 5);
    case 15:
        riga.numeroSingle(numeroDi<float>(c, C::Sconto1Cli), 5, 2);
        riga.append(sep);
        riga.numeroSingle(numeroDi<float>(c, C::Sconto2Cli), 5, 2);
        return;
    case 16: {
        // The separator is one character, one byte.
        char t[5 * (2 + 8) + 32];
        qsizetype n = 0;
        for (const QByteArrayView sn : {flag(C::FatturaRiepilogativa), flag(C::AddebitoBolli), flag(C::AddebitoSpese),
                                        flag(C::PrezziInBolla), flag(C::ScorporoIva)}) {
            std::memcpy(t + n, sn.data(), 2);
            n += 2;
            // The buffer has room for five flags of 2 bytes with up to 8 bytes of separator each,
            // plus 32 for the level. This limit keeps the copy within that room. With a one-byte
            // separator the level starts at byte 15, leaving it 2 of the column's 17.
            const qsizetype s = std::min<qsizetype>(sep.size(), 8);
            std::memcpy(t + n, sep.data(), size_t(s));
            n += s;
        }
        // vb's Str of the level, trimmed.
        char livello[32];
        const qsizetype quanti = vb::StrBytes(numeroDi<int16_t>(c, C::LivelloFatturazione), livello);
        const QByteArrayView testo = SenzaBianchi(QByteArrayView(livello, quanti));
        std::memcpy(t + n, testo.data(), size_t(testo.size()));
        n += testo.size();
        return riga.testo(QByteArrayView(t, n), w);
    }
    // The current balance is worked out for each line from three stored ones: opening 100, debit
    // 50 and credit 30 give 120. Having no field of its own, it cannot be the target of a code
    // replacement.
    case 24:
        return riga.numeroGenerale(numeroDi<double>(c, C::SaldoIniziale) + numeroDi<double>(c, C::SaldoDare) -
                                       numeroDi<double>(c, C::SaldoAvere),
                                   w);
    default: return;
    }
}

// The line of a record into riga, by the run's plan; sep is the separator's byte.
void rigaDiStampa(RigaByte& riga, const QList<Colonna>& piano, const Selezioni& sel, QByteArrayView sep,
                  const Record& anagra, const Record& clifor, int prRiga)
{
    riga.clear();
    // The line begins with a 6-wide number and a separator, or with the separator alone.
    // PreparaIntestazione starts its dashes and titles in the same way, so the two must change
    // together.
    if (sel.Stampa_Progr)
        riga.numeroGenerale(prRiga, 6);
    riga.append(sep);
    // The order matters: the plan's cliFor flag is the index, false for the common master and true
    // for the customer or supplier. Both lengths are checked at this point, even when the plan
    // uses only one of the records.
    const char* const immagini[2] = {immagineDi(anagra), immagineDi(clifor)};
    const char* const a = immagini[0];
    const char* const cf = immagini[1];
    for (const Colonna& c : piano) {
        const char* p = immagini[c.cliFor] + c.offset;
        switch (c.modo) {
        case Colonna::Testo:
            if (c.corto)
                riga.testoCorto(p, c.campoCorto);
            else
                riga.testo(QByteArrayView(p, c.campo), c.larghezza);
            break;
        case Colonna::TestoADestra: riga.testoADestra(QByteArrayView(p, c.campo), c.larghezza); break;
        case Colonna::Numero: riga.numeroGenerale(doppio(p), c.larghezza); break;
        case Colonna::Altra:
            // A free field of mode Altra matches neither branch and adds no text.
            if (c.scelta.tabella == 0)
                valoreComune(riga, c.scelta.indice, a, cf, sel);
            else if (c.scelta.tabella == 1)
                valoreCliFor(riga, c.scelta.indice, cf, sep);
            break;
        }
        // Added after empty columns too, since the headings also have a separator for each of
        // them.
        riga.append(sep);
    }
    // The same rule as completa, but counted in bytes on the line being built: 100 bytes get 31
    // blanks and the separator.
    if (!suFile(sel) && riga.size() < 132) {
        riga.riempi(131 - riga.size(), ' ');
        riga.append(sep);
    }
}

// Text fields compared trimmed; a NUL never written reads as a blank.
QString campo(const QString& t)
{
    QString r = t;
    r.replace(QChar(u'\0'), QLatin1Char(' '));
    return r.trimmed();
}

// One selection of the table: rejected by a filled field that differs (or, with its exclusion box,
// that is equal), or by an empty field over a record that has a value when the box is ticked.
// The field is read only when the selection needs it (valore gives its text).
template <class Valore>
bool scarta(const QString& selezione, Valore valore, bool escludi, bool comeNumeriDiverso, bool comeNumeriUguale)
{
    // True means that the record is to be dropped. An empty selection without its exclusion box
    // returns before valore is called, so it costs no read of the field.
    const QString s = selezione.trimmed();
    if (s.isEmpty() && !escludi)
        return false;
    const QString v = campo(valore());
    if (s.isEmpty())
        return escludi && !v.isEmpty();
    // The box decides which of the two number flags applies. For an agent, flagged true and false,
    // a selection of 5 accepts a stored 05 because they are equal as numbers; with the box ticked
    // the texts are compared, 5 and 05 differ, and the record is kept.
    const bool uguale = (escludi ? comeNumeriUguale : comeNumeriDiverso) ? vb::ValOZero(s) == vb::ValOZero(v) : s == v;
    return escludi ? uguale : !uguale;
}

}  // namespace

QString ConsumatoreAnagra(const Record& anagra)
{
    // The image must be at least 542 bytes long, as sliced() requires its range to exist. The
    // result is one character of text, so callers can compare it just as they do the customer's
    // flag.
    return cp1252::decode(QByteArrayView(anagra.image()).sliced(kConsumatoreAnagra, 1));
}

QList<int> CodiciSalvati(const QString& valore, int massimo)
{
    QList<int> codici;
    // An odd length can count a last piece of one character or leave it out: 3 characters give
    // 1.5, rounded to 2 pieces, while 5 give 2.5, also rounded to 2, and the fifth is not read.
    const int quanti = int(std::nearbyint(valore.size() / 2.0));  // halves to even, as the runtime rounds
    for (int k = 0; k < quanti; ++k) {
        const int codice = int(vb::ValOZero(valore.mid(2 * k, 2)));
        // Codes out of range and repeated ones are passed over, and the rest keep the order in
        // which they first appear: 030103 with a maximum of 10 gives 3 and 1.
        if (codice >= 0 && codice <= massimo && !codici.contains(codice))
            codici.append(codice);
    }
    return codici;
}

QString OrdineDa(const QList<int>& codici)
{
    QString t;
    for (int c : codici)
        t += DueCifre(c);
    return t;
}

QString FlagDa(const QList<int>& codici, int lunghezza)
{
    // The position is the code: codes 0 and 2 in a length of 4 give 1010. The order of the codes
    // is lost, and codes beyond the length are ignored.
    QString t(lunghezza, QLatin1Char('0'));
    for (int c : codici)
        if (c >= 0 && c < lunghezza)
            t[c] = QLatin1Char('1');
    return t;
}

Intestazione PreparaIntestazione(const Scelte& scelte, const Selezioni& sel, const QString& azienda)
{
    // For a file only rows 5, 6 and 8 are filled. Slot 7 is not set here at all, and NuovaPagina
    // passes over slots that are empty.
    Intestazione t;
    const QString sep(sel.Separatore);
    if (!suFile(sel)) {
        t.Testata[1] = QString(132, QLatin1Char('='));
        t.Testata[3] = t.Testata[1];
        // The row comes to 132 characters: 65 of title, 40 of company name and 27 of closing text.
        // That puts the four zeros at position 124, where NuovaPagina writes the page number, so
        // changing the length of any piece means changing that position too.
        t.Testata[2] = QStringLiteral("===  S T A M P A  DI  CONTROLLO ANAGRAFICA CLI/FOR     Societa': ") +
                       vb::padCut(azienda, 40) + QStringLiteral("         Foglio n. 0000 ===");
        QString r4;
        // A selection is shown only if its own code is filled. Sottozona goes with Zona, so with a
        // blank Zona it does not appear.
        const auto aggiungi = [&r4](const QString& campo, const QString& testo) {
            if (!campo.trimmed().isEmpty())
                r4 += testo;
        };
        aggiungi(sel.Da_Codice, QStringLiteral(" Da Codice: ") + sel.Da_Codice);
        aggiungi(sel.A_Codice, QStringLiteral("  a Codice: ") + sel.A_Codice);
        aggiungi(sel.Zona, QStringLiteral("  Zona: ") + sel.Zona + u'/' + sel.Sottozona + u' ' + sel.descr_zona.trimmed());
        aggiungi(sel.Sottoconto, QStringLiteral("  Sottoconto Coge: ") + sel.Sottoconto + u' ' +
                                     sel.Descr_Sottoconto.trimmed());
        aggiungi(sel.Codice_Agente,
                 QStringLiteral("  Agente: ") + sel.Codice_Agente + u' ' + sel.descr_Agente.trimmed());
        aggiungi(sel.Codice_Pagamento, QStringLiteral("  Codice Pagamento: ") + sel.Codice_Pagamento + u' ' +
                                           sel.Descr_Pagamento.trimmed());
        aggiungi(sel.Gruppo, QStringLiteral("  Gruppo Cli/For: ") + sel.Gruppo + u' ' + sel.Descr_Gruppo.trimmed());
        aggiungi(sel.Codice_Nazione, QStringLiteral("  Nazione: ") + sel.Codice_Nazione + u' ' + sel.Descr_Nazione);
        t.Testata[4] = r4 + QStringLiteral("  Codice Selezione: ") + sel.Codice_Selezioni;
    }
    QString trattini = sel.Stampa_Progr ? QStringLiteral("------") + sep : sep;
    QString titoli = sel.Stampa_Progr ? QStringLiteral("Progr.") + sep : sep;
    for (const Scelta& c : colonneScelte(scelte)) {
        const DefColonna& d = definizione(c);
        trattini += QString(d.larghezza, QLatin1Char('-')) + sep;
        // The title is decoded before it is cut, so that its width counts characters: Località is
        // 8 characters but 9 bytes in UTF-8, and cutting bytes would put the following titles out
        // of line.
        titoli += vb::padCut(QString::fromUtf8(d.titolo), d.larghezza) + sep;
        (c.tabella == 0 ? t.LargCom[c.indice] : c.tabella == 1 ? t.LargCliFor[c.indice] : t.LargLib[c.indice]) =
            d.larghezza;
    }
    t.Testata[5] = completa(trattini, sel, QLatin1Char('-'));
    t.Testata[6] = completa(titoli, sel, QLatin1Char(' '));
    // The same dashes close the titles from below.
    t.Testata[8] = t.Testata[5];
    return t;
}

QString PreparaRigaDiStampa(const Scelte& scelte, const Selezioni& sel, const Record& anagra, const Record& clifor,
                            int prRiga)
{
    RigaByte riga;
    // The plan is made anew on each call, which suits a single line; a run over the file makes it
    // once and calls rigaDiStampa directly.
    rigaDiStampa(riga, pianoDi(colonneScelte(scelte)), sel, RigaByte::bytesDi(QString(sel.Separatore)), anagra, clifor, prRiga);
    return cp1252::decode(riga.vista());
}

namespace {

// The selections as a run tests each record: what each asks worked out once.
class Filtro {
public:
    explicit Filtro(const Selezioni& s)
        : s_(s), da_(vb::ValOZero(s.Da_Codice)), fine_(vb::ValOZero(s.A_Codice)), daNome_(s.Da_Codice.trimmed()),
          finoNome_(s.A_Codice.trimmed())
    {
        // This list and the next one run in parallel: entry i of one belongs to entry i of the
        // other. Zona and Sottozona share one exclusion box, which is why it appears twice.
        const QString* tabella[] = {&s.Zona, &s.Sottozona, &s.Sottoconto, &s.Codice_Agente, &s.Codice_Pagamento,
                                    &s.Gruppo, &s.Codice_Nazione};
        const bool escludi[] = {s.No_Ric[0], s.No_Ric[0], s.No_Ric[1], s.No_Ric[2], s.No_Ric[3], s.No_Ric[4], s.No_Ric[5]};
        // A ticked box counts even when its field is empty, since it then drops the records that
        // have a value. If nothing is asked, scarta passes over all seven tests.
        for (int i = 0; i < 7; ++i)
            tabella_ = tabella_ || escludi[i] || !tabella[i]->trimmed().isEmpty();
        const QStringView maschera = QStringView(s.Codice_Selezioni).left(4);
        // An empty mask also counts as asking nothing, because all_of is true for an empty range.
        maschera_ = !std::all_of(maschera.begin(), maschera.end(), [](QChar m) { return m == u'*'; });
    }

    bool scarta(const Record& a, const Record& c) const
    {
        const Selezioni& s = s_;
        // The tests stop at the first one that rejects, and the fields are fetched through the
        // lambdas, so those after it are not read.
        if (tabella_ &&
            (velmlpar::scarta(s.Zona, [&] { return c.get(C::ZonaCli); }, s.No_Ric[0], false, false) ||
             velmlpar::scarta(s.Sottozona, [&] { return c.get(C::SottozonaCli); }, s.No_Ric[0], false, false) ||
             velmlpar::scarta(s.Sottoconto, [&] { return c.get(C::CodSottoconto); }, s.No_Ric[1], false, false) ||
             velmlpar::scarta(s.Codice_Agente, [&] { return c.get(C::AgenteCli); }, s.No_Ric[2], true, false) ||
             velmlpar::scarta(s.Codice_Pagamento, [&] { return c.get(C::CodPagamento); }, s.No_Ric[3], true, false) ||
             velmlpar::scarta(s.Gruppo, [&] { return c.get(C::CodGruppoClFo); }, s.No_Ric[4], true, true) ||
             velmlpar::scarta(s.Codice_Nazione, [&] { return a.get(A::CodNazione); }, s.No_Ric[5], false, false)))
            return true;

        if (s.TipoOrd == 0) {
            const double codice = valoreCodice(a.bytes(A::CodClienteAna));
            // Both ends are included: from 100 to 200 keeps 100 and 200 and drops 250. A final
            // code worth 0 sets no upper limit.
            if (da_ > codice || (fine_ != 0 && fine_ < codice))
                return true;
        } else {
            const QString nome = a.get(A::RagioneSociale);
            // Only as many characters as the limit has are compared, so a limit covers all names
            // that begin with it. From B to C keeps Carlo, whose first letter equals the limit,
            // and drops Dario. Upper and lower case count as different.
            if (QString::compare(nome.left(daNome_.size()), daNome_) < 0)
                return true;
            if (!finoNome_.isEmpty() && QString::compare(nome.left(finoNome_.size()), finoNome_) > 0)
                return true;
        }

        if (!maschera_)
            return false;
        // A short code is filled with blanks so that four positions can be read from it. A mask of
        // A*1* accepts AB1X and rejects AB2X; a mask shorter than four tests just the positions it
        // has.
        const QString codice = a.get(A::CodSelezione).leftJustified(4);
        for (int i = 0; i < 4 && i < s.Codice_Selezioni.size(); ++i) {
            const QChar m = s.Codice_Selezioni[i];
            if (m != u'*' && m != codice[i])
                return true;
        }
        return false;
    }

private:
    // Val of a code: a code of digits alone is their number.
    static double valoreCodice(QByteArrayView codice)
    {
        long long v = 0;
        // Digits are added up directly from the bytes, without making a text. One other byte, a
        // blank included, abandons the sum and has the whole code read by ValOZero.
        for (const char b : codice) {
            if (b < '0' || b > '9')
                return vb::ValOZero(cp1252::decode(codice));
            v = v * 10 + (b - '0');
        }
        return double(v);
    }

    // Held by reference, while the limits and marks below are worked out once in the constructor.
    // The selections must outlive the filter, and changing them after it is made would leave the
    // two in disagreement.
    const Selezioni& s_;
    double da_, fine_;
    QString daNome_, finoNome_;
    bool tabella_ = false;  // a selection of the tables asks something
    bool maschera_ = false;  // the selection code is not all "*"
};

}  // namespace

bool FiltraSelezioni(const Selezioni& s, const Record& a, const Record& c)
{
    // True means rejected. The filter is prepared for this one call, so a loop over records should
    // keep its own Filtro, as EsaminaRecord does.
    return Filtro(s).scarta(a, c);
}

bool ColonnaSostituibile(int colonna)
{
    // Column 8 has no case in SostituisceCampi, and column 24 is calculated from other fields, so
    // neither can take a new code.
    return colonna >= 0 && colonna <= 23 && colonna != 8;
}

int ColonnaSostituzione(const Scelte& scelte)
{
    if (scelte.SuAnagrafeCli.size() < 2)
        return -1;
    // Only the first customer/supplier column chosen can be the one replaced; its code is the
    // first two characters. The default of -1 covers a pair that yields no code, and the test then
    // refuses it.
    const int colonna = Coppie(scelte.SuAnagrafeCli.left(2)).value(0, -1);
    return ColonnaSostituibile(colonna) ? colonna : -1;
}

bool SostituisceCampi(const Scelte& s, Record& c)
{
    // Changes the record in memory only; Elenco::sostituisci writes it. The result is true as soon
    // as one field has changed, so in columns with several parts the others may be as before. The
    // old and new codes are laid out by position, in the order in which the column shows its
    // parts.
    const int colonna = ColonnaSostituzione(s);
    if (colonna < 0)
        return false;
    const QString& vecchio = s.CodiceVecchio;
    const QString& nuovo = s.CodiceNuovo;
    bool ok = false;
    // A text field whose trimmed content equals the old code takes the new one.
    const auto testo = [&](auto f) {
        // Only the field is trimmed. The old code is compared as it stands, so blanks around it
        // would prevent a match.
        if (campo(c.get(f)) == vecchio) {
            c.set(f, nuovo);
            ok = true;
        }
    };
    // Part k (1-based, n characters) of the old code against a field of n characters.
    const auto parte = [&](auto f, int da, int n) {
        // Here da counts from 0. For column 10 an old code of 0100002000 is read as 01000 and
        // 02000, and each part is compared and replaced separately, whether or not the other one
        // matches.
        if (c.get(f) == vecchio.mid(da, n).leftJustified(n)) {
            c.set(f, nuovo.mid(da, n));
            ok = true;
        }
    };
    const auto doppio = [&](auto f) {
        // The leading zero makes an empty old code read as 0, so it finds the records whose field
        // is zero.
        if (c.get(f) == vb::ValOZero(QStringLiteral("0") + vecchio)) {
            c.set(f, vb::ValOZero(QStringLiteral("0") + nuovo));
            ok = true;
        }
    };
    // Discounts are kept in 4 bytes: the typed number is compared at that precision.
    const auto sconto = [&](auto f, int da) {
        // Each discount takes five characters: an old code of 10.0005.00 is read as 10 from
        // position 0 and as 5 from position 5.
        const float v = float(vb::ValOZero(QStringLiteral("0") + vecchio.mid(da, 5)));
        if (c.get(f) == v) {
            c.set(f, float(vb::ValOZero(QStringLiteral("0") + nuovo.mid(da, 5))));
            ok = true;
        }
    };
    const auto carattere = [&](auto f, int posizione) {
        // An old code too short to reach this position leaves the flag alone, and the test comes
        // first because indexing past the end of the text is not allowed.
        if (posizione < vecchio.size() && c.get(f) == QString(vecchio[posizione])) {
            c.set(f, nuovo.mid(posizione, 1));
            ok = true;
        }
    };
    switch (colonna) {
    case 0: testo(C::CodPagamento); break;
    case 1:
        if (c.get(C::Fido) == vb::ValOZero(QStringLiteral("0") + vecchio)) {
            c.set(C::Fido, vb::ValOZero(nuovo));
            ok = true;
        }
        break;
    case 2: testo(C::CodSottoconto); break;
    case 3: testo(C::ContropartitaRicavo); break;
    case 4:
        // The two fields must match together and change together, unlike the two parts of column
        // 10.
        if (c.get(C::ZonaCli) + c.get(C::SottozonaCli) == vecchio) {
            c.set(C::ZonaCli, nuovo.mid(0, 2));
            c.set(C::SottozonaCli, nuovo.mid(2, 3));
            ok = true;
        }
        break;
    case 5: testo(C::CodGruppoClFo); break;
    case 6: testo(C::FlagIntra); break;
    case 7: testo(C::CodEsenzioneIva); break;
    case 9:
        carattere(C::UltPrezziGestione, 0);
        carattere(C::UltPrezziProposta, 1);
        break;
    case 10:
        parte(C::CodAbi, 0, 5);
        parte(C::CodCab, 5, 5);
        break;
    case 11:
        if (c.get(C::ContoCorrente) == vecchio) {
            c.set(C::ContoCorrente, nuovo);
            ok = true;
        }
        break;
    case 12: testo(C::AgenteCli); break;
    case 13: testo(C::ScaglioneProvv); break;
    case 14: testo(C::ListinoCli); break;
    case 15:
        sconto(C::Sconto1Cli, 0);
        sconto(C::Sconto2Cli, 5);
        break;
    // Characters 0 to 4 stand for the flags and character 5 for the level. Each is compared
    // separately, so a record that agrees on just one of them still has that one changed and
    // counts as changed.
    case 16: {
        carattere(C::FatturaRiepilogativa, 0);
        carattere(C::AddebitoBolli, 1);
        carattere(C::AddebitoSpese, 2);
        carattere(C::PrezziInBolla, 3);
        carattere(C::ScorporoIva, 4);
        if (vecchio.size() > 5 && vb::ValOZero(vecchio.mid(5, 1)) == c.get(C::LivelloFatturazione)) {
            c.set(C::LivelloFatturazione, int16_t(vb::ValOZero(nuovo.mid(5, 1))));
            ok = true;
        }
        break;
    }
    case 17: testo(C::CodVettore); break;
    case 18: testo(C::MezzoTrasporto); break;
    case 19: testo(C::AspettoBeni); break;
    case 20: testo(C::Porto); break;
    case 21: doppio(C::SaldoIniziale); break;
    case 22: doppio(C::SaldoDare); break;
    case 23: doppio(C::SaldoAvere); break;
    default: break;
    }
    return ok;
}

// --- the scan ------------------------------------------------------------------------------------

namespace {

// The customers (or suppliers) read in code order beside the common master read in code order: one
// forward scan of CLIFOR finds each one's record instead of a look-up per record.
class CliForAccanto {
public:
    static constexpr int kChiave = 7;  // kind and code

    CliForAccanto(qintptr h, char tipo) : h_(h), prefisso_(QString(QLatin1Char(tipo))), corrente_(C::type) {}

    // The record of kind and code cercata (its key's bytes) into clifor; false when there is none
    // (clifor is then as it was).
    bool trova(QByteArrayView cercata, Record& clifor)
    {
        // The first read waits for the first request, so a scan that is never asked for anything
        // reads nothing. A failed read leaves the scan finished, and later calls return false at
        // once.
        if (stato_ == Nuovo) {
            host::LetturaFirstRec32(h_, host::file::CLIFOR, 1, corrente_.image(), prefisso_, 1, 0);
            stato_ = host::SpGetErcode() == host::ErcodeFatto ? Posato : Finito;
        }
        while (stato_ == Posato) {
            // Keys must be asked for in ascending order, because the scan never goes back.
            // Standing on C000005, a request for C000003 finds nothing and leaves the record
            // waiting for a later request; one for C000007 reads on. After a match the scan stays
            // put, so the same key would be found again.
            const int confronto = QByteArrayView(corrente_.image()).sliced(1, kChiave).compare(cercata);
            if (confronto == 0) {
                // Copied, not shared: the next read fills the scan's own buffer again in place.
                std::memcpy(clifor.image().data(), corrente_.image().constData(), size_t(corrente_.image().size()));
                return true;
            }
            if (confronto > 0)
                return false;
            // The records of the next kind come after the last of this one, with greater keys:
            // the scan needs no prefix to end there, and reads on as a scan without one does.
            host::LetturaNextRec32(h_, host::file::CLIFOR, corrente_.image(), 1, QString(), 0, 0);
            if (host::SpGetErcode() != host::ErcodeFatto)
                stato_ = Finito;
        }
        return false;
    }

private:
    enum { Nuovo, Posato, Finito };
    qintptr h_;
    QString prefisso_;
    Record corrente_;
    int stato_ = Nuovo;
};

}  // namespace

Elenco::Elenco(qintptr h, const Scelte& scelte, const Selezioni& sel, DispositivoUscita& uscita)
    : h_(h), scelte_(scelte), sel_(sel), uscita_(uscita)
{
}

void Elenco::NuovaPagina()
{
    ++npag;
    QString& r2 = testata_[2];
    // The test skips a heading too short to hold the number, such as the empty one of a file. Page
    // 12 is written as 0012, and beyond 9999 only the last four digits remain.
    if (r2.size() >= 128)
        r2.replace(124, 4, (QStringLiteral("0000") + QString::number(npag)).right(4));
    // The first page only sets the mark, so the printer does not begin with an empty sheet. The
    // preview never asks for a new sheet.
    if (sel_.dstampa == 0 && Primst == 1)
        uscita_.NuovaPaginaStampante();
    else
        Primst = 1;
    for (int i = 0; i < uscita_.MargineAlto; ++i) {
        QString vuota;
        uscita_.output_riga(vuota);
    }
    int scritte = 0;
    for (int i = 1; i <= 8; ++i) {
        if (testata_[i].isEmpty())
            continue;
        // The device is given a copy, so the stored heading stays ready for the next page whatever
        // is done to the text.
        QString riga = testata_[i];
        uscita_.output_riga(riga);
        ++scritte;
    }
    // The rows left for lines on this page. With a length of 66, seven heading rows and margins of
    // 2 and 2, that is 66 - 7 - 2 - 2 - 4 = 51.
    Cr = int16_t(uscita_.LunghezzaPagina - scritte - uscita_.MargineAlto - uscita_.MargineBasso - 4);
}

void Elenco::scrivi(QString riga)
{
    spazio();
    uscita_.output_riga(riga);
}

void Elenco::scriviByte(QByteArrayView riga)
{
    // The row must be claimed before the line is sent, or a new page's headings would come out
    // after the line they should precede.
    spazio();
    uscita_.output_byte(riga);
}

void Elenco::spazio()
{
    // EsaminaRecord starts the count at 0, so the very first line goes to -1 and opens page one.
    // With 51 rows available, 51 lines bring the count down to 0 and the next one opens another
    // page.
    --Cr;
    if (Cr < 0) {
        if (!suFile(sel_)) {
            NuovaPagina();
            // NuovaPagina has just set the count afresh, and the line about to be written takes
            // the first of its rows.
            --Cr;
        } else if (Primst == 0) {
            // A file gets its row of titles once, before the first line, and no other heading.
            Primst = 1;
            QString titoli = testata_[6];
            uscita_.output_riga(titoli);
        }
    }
}

// Rewrites the customer or supplier with the new code: read again with a lock, so that nobody's
// change made since the scan read it is lost; the buffer shows the new code only when it was written.
bool Elenco::sostituisci(Record& clifor)
{
    // Starts from the image already read because the read by key below finds its key in this
    // buffer.
    Record bloccato(clifor.type(), clifor.image());
    const QString chiave = clifor.get(C::TipoClFo) + clifor.get(C::CodClienteAna);
    if (host::LetturaEqRec32(h_, host::file::CLIFOR, 1, bloccato.image(), 1) <= 0) {
        // The failure is noted for the caller of the run and clifor is left untouched, so the line
        // is still printed with the values the scan read.
        sostituzioniFallite << chiave + QStringLiteral(": errore ") + QString::number(host::SpGetErcode());
        return false;
    }
    bool scritto = false;
    // Finding no old code is not a failure: nothing is written and nothing is noted, but the lock
    // still has to be released below.
    if (SostituisceCampi(scelte_, bloccato)) {
        if (host::RiscritturaRec32(h_, host::file::CLIFOR, bloccato.image()) > 0) {
            scritto = true;
            ++sostituzioniEseguite;
        }
        else
            sostituzioniFallite << chiave + QStringLiteral(": errore ") + QString::number(host::SpGetErcode());
    }
    host::UnlockRec(h_, host::file::CLIFOR, bloccato.image(), 1);
    // After a failed rewrite this buffer holds a code that never reached the file, which is why
    // the record is read again below when nothing was written; the copy supplies the key for that
    // read.
    clifor = bloccato;
    if (!scritto) {
        // The line shows the record as it stands on file.
        host::LetturaEqRec32(h_, host::file::CLIFOR, 1, clifor.image(), 0);
    }
    return scritto;
}

void Elenco::EsaminaRecord(const Intestazione& intestazione)
{
    // The headings are copied because NuovaPagina writes the page number into them. The counters
    // are cleared here, so the same object can run again from page one.
    testata_ = intestazione.Testata;
    PrRiga = 0;
    npag = 0;
    Primst = 0;
    Cr = 0;
    const int16_t chiave = sel_.TipoOrd == 0 ? 1 : 3;
    const bool comune = sel_.CliFor == Comune;
    // All three conditions are needed: the common-master listing has no customer or supplier to
    // rewrite, the replacement must be asked for, and the first column chosen must be one that can
    // be replaced.
    const bool sostituzione = !comune && scelte_.SostituzioneCodici == 1 && ColonnaSostituzione(scelte_) >= 0;
    const QList<Colonna> colonne = pianoDi(colonneScelte(scelte_));
    // In code order the customers and suppliers come in the common master's order.
    const bool accanto = chiave == 1;
    // Then each file is read once, in that order.
    const host::ConLettureComplete complete(h_, accanto);
    // Otherwise each customer or supplier is read by its code: those reads share one read transaction.
    std::optional<host::ConLettureInBlocco> blocco;
    if (!accanto && !comune)
        blocco.emplace(h_);
    CliForAccanto primi(h_, sel_.CliFor == Fornitori ? 'F' : 'C');
    // Suppliers need a scan of their own because each scan only moves forward: one that alternated
    // between the two kinds would pass the customers still to come. It reads nothing unless both
    // kinds are asked for.
    CliForAccanto fornitori(h_, 'F');
    Record anagra(A::type);
    // In code order the key is made from the common master's code, without a record for it.
    char chiaveCliFor[CliForAccanto::kChiave];
    const auto leggi = [&](CliForAccanto& scansione, Record& r, char tipo) {
        if (accanto) {
            chiaveCliFor[0] = tipo;
            const QByteArrayView codice = anagra.bytes(A::CodClienteAna);
            // The code goes straight after the kind, and together they must fill the 7 bytes that
            // trova compares.
            std::copy(codice.begin(), codice.end(), chiaveCliFor + 1);
            return scansione.trova(QByteArrayView(chiaveCliFor, CliForAccanto::kChiave), r);
        }
        // The code must already be in the record when this read by key is made; only the kind is
        // set here. The loop puts the code there before the first call, and the second call finds
        // it in the record just read.
        r.set(C::TipoClFo, tipo == 'F' ? u"F" : u"C");
        return host::LetturaEqRec32(h_, host::file::CLIFOR, 1, r.image(), 0) >= 0;
    };

    const Filtro filtro(sel_);
    // The common-master listing reads no customer or supplier: their fields count as empty.
    Record clifor(C::type);
    RigaByte riga;
    const QByteArray sep = RigaByte::bytesDi(QString(sel_.Separatore));
    // Each continue below still passes through the next read. The loop ends at the first read that
    // does not report ErcodeFatto, whether at the end of the file or on an error.
    for (host::LetturaFirstRec32(h_, host::file::ANAGRA, chiave, anagra.image(), QString(), 0, 0);
         host::SpGetErcode() == host::ErcodeFatto;
         host::LetturaNextRec32(h_, host::file::ANAGRA, anagra.image(), chiave, QString(), 0, 0)) {
        if (!comune) {
            if (!accanto) {
                // An empty record each time, so that nothing of the previous customer remains
                // beside the new key.
                clifor = Record(C::type);
                clifor.setBytes(C::CodClienteAna, anagra.bytes(A::CodClienteAna));
            }
            if (!leggi(primi, clifor, sel_.CliFor == Fornitori ? 'F' : 'C'))
                continue;
        }
        if (sel_.Tp_Clifor == 1 || sel_.Tp_Clifor == 2) {
            const QString consumatore = comune ? ConsumatoreAnagra(anagra) : clifor.get(C::ConsumatoreFinale);
            // Value 1 keeps final consumers and 2 keeps the others; with any other value this test
            // is not made. For 2 and a flag of 1 the two sides differ and the record is passed
            // over.
            if ((sel_.Tp_Clifor == 1) != (consumatore == u"1"))
                continue;
        }
        // When both kinds are asked for, a code must exist as customer and as supplier. The
        // supplier's record takes the place of the customer's, so the consumer test above looks at
        // the customer, while the filter and the line use the supplier.
        if (sel_.CliFor == CliFor && !leggi(fornitori, clifor, 'F'))
            continue;
        if (filtro.scarta(anagra, clifor))
            continue;
        // Comes after the filter, so only listed records are rewritten and the selections see the
        // old values, and before the line, which then shows the new code. The record is a copy of
        // the scan's buffer, so changing it does not move the scan. The result is not needed: a
        // failure has been noted and the line is printed anyway.
        if (sostituzione)
            sostituisci(clifor);
        // Counts only the lines listed, so the printed numbers have no gaps for rejected records;
        // if it is still 0 at the end, the legend is left out.
        ++PrRiga;
        rigaDiStampa(riga, colonne, sel_, sep, anagra, clifor, PrRiga);
        scriviByte(riga.vista());
    }

    if (PrRiga > 0 && !suFile(sel_)) {
        static const char* const legenda[] = {
            " RUBRICA:Da Anagrafica Comune:<Sel.>=Codice Selezione <Naz>=Codice Nazione.",
            "         Da Anagrafe CLi/For :<C.P>=Codice Pagamento <In>=Elenchi INTRA <CI>=Codice Esen.Iva "
            "<U.Pz>=Ultimi Prezzi:Gestione,Proposta",
            "                              <SP>=Scaglione Provv. <Li>=Listino <Fr>=fattur. Riepilogativa "
            "<Ab>=Addebito Bolli <As>=Addebito Spese",
            "                              <Pb>=St.Prezzi in Bolla <Si>=Scorpori Iva Fine Fattura "
            "<Lf>=Livello Fatturazione <Mt>=Mezzo Trasporto",
            "                              <Ab>=Aspetti dei beni <Po>=Porto ",
        };
        // The legend goes through scrivi like any other line, so its rows are counted and it may
        // run on to a new page with its own headings.
        scrivi(testata_[5]);
        for (const char* l : legenda) {
            QString riga = QString::fromLatin1(l);
            if (riga.size() < 132)
                riga = riga.leftJustified(131) + sel_.Separatore;
            scrivi(riga);
        }
        scrivi(testata_[5]);
    }
}

}  // namespace cellarix::velmlpar
