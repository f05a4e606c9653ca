// The article listing, in the order the listing runs: its device, the price and account readers, the
// files read beside the articles, the headings and the columns of a line (as bytes, with the text
// form they must equal), then the scan with its page control and totals. The columns and the scan
// share the run's state and its per-run plan, so they stay in one file.
#include "VELMLART/Elenco.h"

#include "VELMLART/AltriDatiTesto.h"
#include "VELMLART/Operazioni.h"
#include "VELMLART/Ordine.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/forms/ErroreSub.h"
#include "shared/helpers/Date.h"
#include "shared/helpers/ColonnaTesto.h"
#include "shared/helpers/FormattaColonna.h"
// DispositivoUscita.h keeps a QPointer<QWidget> without including QWidget.
#include <QWidget>
#include "shared/output/DispositivoUscita.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/PriceCodeRecords.h"
#include "shared/records/TableRecords.h"
#include "shared/text/VbText.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

namespace cellarix::velmlart {

Elenco::~Elenco() = default;

namespace A = rec::RecAngart;
namespace C = rec::RecConart;

namespace {


const QString kNomeScansione = QStringLiteral("EsaminaArticoli");
const QString kNomeIntestazione = QStringLiteral("PreparaIntestazione");

// A negative count gives an empty text.
QString spazi(int n) { return QString(qMax(n, 0), QLatin1Char(' ')); }

// Formats a number through its Basic text form. It serves the totals line, while the article lines
// write their numbers as bytes through RigaByte, so the two must agree on width and decimals for
// the totals to stand under their columns.
QString numero(double valore, int larghezza, int decimali)
{
    QString v = vb::Str(valore);
    int16_t tipo = 2;
    return FormattaColonna(v, tipo, int16_t(larghezza), int16_t(decimali));
}

int16_t decimaliDi(const QString& testo)
{
    const double v = vb::Val(testo);
    // Halves are rounded away from zero: 2.5 gives Int(3.0) = 3, and -2.5 gives -Int(3.0) = -3.
    // The bounds of -99 and 99 are applied while the value is still a double, so the cast to
    // int16_t cannot overflow.
    return int16_t(qBound(-99.0, v < 0 ? -vb::Int(-v + 0.5) : vb::Int(v + 0.5), 99.0));
}

// Whether two byte strings are equal; asked for each column and price of an article, where Qt's
// comparison is a call of its own around the library's.
bool uguali(QByteArrayView a, QByteArrayView b)
{
    // The sizes are compared first, and empty views never reach memcmp, which must not be given a
    // null pointer.
    return a.size() == b.size() && (a.isEmpty() || std::memcmp(a.data(), b.data(), size_t(a.size())) == 0);
}

// What dove held gives way to the bytes, in the buffer it already has.
void copiaIn(QByteArray& dove, QByteArrayView byte)
{
    dove.resize(byte.size());
    // An empty view may hold a null pointer, which memcpy must not receive even for a length of
    // zero.
    if (!byte.isEmpty())
        std::memcpy(dove.data(), byte.data(), size_t(byte.size()));
}

// The title is 65 characters, the company name 40 and the tail 27, 132 in all. The tail has 19
// characters before its four zeros, so they fall on positions 125 to 128, where NuovaPagina writes
// the page number. Changing either text moves them.
const QString kTitoloPrima = QStringLiteral("===  S T A M P A  DI  CONTROLLO ARTICOLI               Societa': ");
const QString kTitoloDopo = QStringLiteral("         Foglio n. 0000 ===");

}  // namespace

// --- device --------------------------------------------------------------------------------------

int UscitaDispositivo::opzione() const { return d_.opzioneScelta(); }
void UscitaDispositivo::output_riga(QString& riga) { d_.output_riga(riga); }
void UscitaDispositivo::output_byte(QByteArrayView riga) { d_.output_byte(riga); }
void UscitaDispositivo::nuovaPagina() { d_.NuovaPaginaStampante(); }
int16_t UscitaDispositivo::LunghezzaPagina() const { return d_.LunghezzaPagina; }
int16_t UscitaDispositivo::MargineAlto() const { return d_.MargineAlto; }
int16_t UscitaDispositivo::MargineBasso() const { return d_.MargineBasso; }

// The base version turns the line's bytes into text and hands it to output_riga, so a device that
// defines only the text form still receives the article lines, which are made as bytes.
void Uscita::output_byte(QByteArrayView riga)
{
    QString testo = cp1252::decode(riga);
    output_riga(testo);
}

// --- readers -------------------------------------------------------------------------------------

PrezzoListino LeggiListino(qintptr h, const QString& deposito, const QString& codArt, const QString& listino)
{
    namespace L = rec::RecListino;
    // One look-up by key and without lock, for a single list. Any result other than ErcodeFatto
    // gives an empty price, so the caller sees zeros for a list in which the article has no
    // record.
    rec::Record r(L::type);
    r.set(L::DepListino, deposito);
    r.set(L::CodArt, codArt);
    r.set(L::CodListino, listino.left(2));
    host::LetturaEqRec32(h, host::file::LISTINI, 1, r.image(), 0);
    if (host::SpGetErcode() != host::ErcodeFatto)
        return {};
    return {r.get(L::PrezzoListino), r.get(L::ScontoListino1), r.get(L::ScontoListino2)};
}

QString LeggiAnagrafeListini(qintptr h, const QString& listino)
{
    namespace L = rec::RecAnaListino;
    // Returns the description of a price list, or an empty text when the read does not succeed;
    // the heading then shows blanks under the list's code.
    rec::Record r(L::type);
    r.set(L::CodListino, listino.left(2));
    host::LetturaEqRec32(h, host::file::ANAGRAFE_LISTINI, 1, r.image(), 0);
    if (host::SpGetErcode() != host::ErcodeFatto)
        return {};
    return r.get(L::DescrListino);
}

void LeggiDescPar(qintptr h, std::array<QString, 6>& etichette)
{
    namespace E = rec::RecEtichette;
    // Fills in the key of one label record and reads it. The record belongs to the caller, which
    // takes the labels from it only after a true result.
    const auto leggi = [h](const char* gruppo, rec::Record& r) {
        r.set(E::CodTabella, u"DP ");
        // The code is "5", the group and 7 blanks; the first two parts have no name of their own.
        r.image().replace(4, 3, QByteArray("5") + gruppo);
        host::LetturaEqRec32(h, host::file::TABCOM, 1, r.image(), 0);
        return host::SpGetErcode() == host::ErcodeFatto;
    };
    rec::Record r502(E::type);
    // Without the first record no label is touched. Without the second one, the first two labels
    // are already set and the other four stay as the caller passed them.
    if (!leggi("02", r502))
        return;
    // Labels 7 and 8 of the first record become elements 0 and 1; labels 1 to 4 of the second
    // become elements 2 to 5.
    etichette[0] = r502.get(E::Etichette, 7).trimmed();
    etichette[1] = r502.get(E::Etichette, 8).trimmed();
    rec::Record r503(E::type);
    if (!leggi("03", r503))
        return;
    for (int i = 0; i < 4; ++i)
        etichette[2 + i] = r503.get(E::Etichette, i + 1).trimmed();
}

// --- files read beside the articles --------------------------------------------------------------

// A file read in the order of key 1 beside the article master, read in the same order: each article's
// records come from one forward scan instead of a look-up per article. A read that fails other than
// at the end leaves it broken: the caller then looks records up itself.
class Elenco::Accanto {
public:
    Accanto(qintptr h, int16_t file, const rec::RecordType& tipo) : h_(h), file_(file), corrente_(tipo) {}

    // Moves to the first record whose key is not below chiave (the key's bytes from offset 1, or a
    // prefix of them); false when broken.
    bool vai(QByteArrayView chiave)
    {
        if (stato_ == Guasto)
            return false;
        // An equal or higher key continues from the record in hand; only a lower one, or the first
        // request, positions the file anew. The scan therefore pays off only while the articles
        // come in ascending order.
        if (stato_ == Nuovo || ultima_.compare(chiave) > 0) {
            // Out of order (or the first): the scan starts again where the key would be.
            QByteArray& immagine = corrente_.image();
            // Zero bytes after the given part make the lowest key that begins with it, so a prefix
            // lands on its first record. Byte 0 is not part of the key, hence the offset of 1.
            std::fill(immagine.begin(), immagine.end(), '\0');
            std::copy(chiave.begin(), chiave.end(), immagine.begin() + 1);
            host::LetturaGenRec32(h_, file_, 1, immagine);
            const int16_t codice = host::SpGetErcode();
            // ErcodeChiaveMaggiore is a good result here: the key asked for need not exist, and
            // the record in hand is then one that follows it.
            stato_ = codice == host::ErcodeFatto || codice == host::ErcodeChiaveMaggiore ? Posato
                     : codice == host::ErcodeFineLettura                                  ? Finito
                                                                                          : Guasto;
        }
        ultima_.resize(chiave.size());
        std::copy(chiave.begin(), chiave.end(), ultima_.begin());
        // Records below the key are passed over. If the file holds articles 1, 2 and 4 and the
        // scan stands on 1, a request for 3 steps over 1 and 2 and stops on 4; su then answers
        // false, and 4 is still in hand when its turn comes.
        while (stato_ == Posato && chiaveCorrente(chiave.size()).compare(chiave) < 0)
            avanti();
        // True means that the scan can be relied on, not that the key was found: at the end of the
        // file it is still true, and su gives the answer.
        return stato_ != Guasto;
    }
    void avanti()
    {
        // The next record is read into the same buffer, whose present contents mark the place in
        // the file. Views taken from the previous record show other data after this call.
        host::LetturaNextRec32(h_, file_, corrente_.image(), 1);
        const int16_t codice = host::SpGetErcode();
        stato_ = codice == host::ErcodeFatto ? Posato : codice == host::ErcodeFineLettura ? Finito : Guasto;
    }
    bool guasto() const { return stato_ == Guasto; }
    // Whether the record in hand has a key that begins with prefisso.
    bool su(QByteArrayView prefisso) const
    {
        // After the end or a failure the buffer may still hold an old record, so the state is
        // tested before the key is.
        return stato_ == Posato && uguali(chiaveCorrente(prefisso.size()), prefisso);
    }
    const rec::Record& record() const { return corrente_; }

private:
    QByteArrayView chiaveCorrente(qsizetype n) const
    {
        // The view starts after byte 0 and is cut to the bytes the image has, so a request longer
        // than the record cannot read past it.
        return QByteArrayView(corrente_.image()).sliced(1, std::min(n, corrente_.image().size() - 1));
    }

    // Nuovo is before the first request, Posato means a record is in hand, Finito that no record
    // is left ahead. Guasto is final: vai refuses from then on, and only a new object starts
    // again. From Finito a lower key can still position the scan anew.
    enum { Nuovo, Posato, Finito, Guasto };
    qintptr h_;
    int16_t file_;
    rec::Record corrente_;
    QByteArray ultima_;
    int stato_ = Nuovo;
};

// --- listing -------------------------------------------------------------------------------------

Elenco::Elenco(Stato& stato, const Selezioni& selezioni, Uscita& uscita)
    : stato_(stato), sel_(selezioni), uscita_(uscita), articolo_(A::type), conart_(C::type)
{
    // The default reader of the article master, in the order of key 1. The handle is copied into
    // the function when the object is built, so a later change of stato.handle does not reach it.
    letturaArticoli = [h = stato.handle](QByteArray& record, bool primo) {
        return primo ? host::LetturaFirstRec32(h, host::file::ANGART, 1, record, QString(), 0, 0)
                     : host::LetturaNextRec32(h, host::file::ANGART, record, 1, QString(), 0, 0);
    };
}

int16_t Elenco::dec() const { return decimaliDi(sel_.Ndec); }
int16_t Elenco::decQta() const { return decimaliDi(sel_.Ndec_qta); }

QList<int> Elenco::listiniStampati() const
{
    // Returns indexes into CodiciListino, not codes, and leaves out the blank entries: codes "01",
    // "", "03", "" give 0 and 2. Headings, lines and totals all use this list and so agree on the
    // number of price columns.
    QList<int> k;
    for (int i = 0; i < 4; ++i)
        if (!stato_.CodiciListino[i].trimmed().isEmpty())
            k.append(i);
    return k;
}

// Gives the heading parts of one article column, with two title rows and a width for each part.
// The widths must equal those pezzoDi and accodaArticolo use for the same column number, or the
// data no longer stands under its title. W is the width of the numeric columns.
QList<Elenco::Pezzo> Elenco::pezziArticolo(int i, int W) const
{
    const auto cut = [W](const QString& s) { return vb::padCut(s, W); };
    switch (i) {
    case 0: return {{QStringLiteral("Gruppo"), QStringLiteral("Merc. "), 6}};
    case 1: return {{QStringLiteral("UM"), QStringLiteral("  "), 2}};
    case 2: return {{QStringLiteral("Categoria    "), QStringLiteral("Vino         "), 13}};
    case 3: return {{QStringLiteral("Contrass.  "), QStringLiteral("Iva Vendita"), 11}};
    case 4: return {{QStringLiteral("Codice del   "), QStringLiteral("vuoto        "), 13}};
    case 5: return {{QStringLiteral("Codice del   "), QStringLiteral("Contenitore  "), 13}};
    case 6: return {{QStringLiteral("Pez.X"), QStringLiteral("Conf."), 5}};
    case 7: return {{QStringLiteral("Cod"), QStringLiteral("Iva"), 3}};
    case 8: return {{QStringLiteral("Controp"), QStringLiteral("Ricavi "), 7}};
    case 9: return {{QStringLiteral("Descrizione Articolo          "), spazi(30), 30}};
    case 10: return {{QStringLiteral("Grad. "), QStringLiteral("Alc. %"), 6}};
    case 11: return {{QStringLiteral("Colore   "), spazi(9), 9}};
    case 12: return {{QStringLiteral("Tipo "), QStringLiteral("Vino "), 5}};
    case 13: return {{QStringLiteral("Anno "), QStringLiteral("Prod."), 5}};
    case 14: return {{QStringLiteral("Peso   "), QStringLiteral("Netto  "), 7}};
    case 15: return {{QStringLiteral("Peso   "), QStringLiteral("Lordo  "), 7}};
    case 16: return {{QStringLiteral("A."), QStringLiteral("A."), 2}, {QStringLiteral("C."), QStringLiteral("C."), 2}};
    case 17: {
        QList<Pezzo> p;
        for (int k = 1; k <= 4; ++k)
            p.append({QStringLiteral("Fornit"), QStringLiteral("  %1   ").arg(k), 6});
        return p;
    }
    case 18: return {{cut(QStringLiteral("Costo Standard")), spazi(W), W}};
    case 19: return {{cut(QStringLiteral("Ultimo Costo  ")), cut(QStringLiteral("Acquisto      ")), W}};
    case 20: return {{QStringLiteral("Nomencla"), QStringLiteral("tura C. "), 8}};
    // Six parts under one column number: 2 + 3 + 9 + 10 + 9 + 2 = 35 characters, and 40 with the
    // five separators between them. accodaArticolo writes the six values in this same order.
    case 21:
        return {{QStringLiteral("PR"), QStringLiteral("Or"), 2},
                {QStringLiteral("NAZ"), QStringLiteral("Or."), 3},
                {QStringLiteral("Massa U. "), QStringLiteral("in Kg    "), 9},
                {QStringLiteral("Descr.U.M."), QStringLiteral("Supplem.  "), 10},
                {QStringLiteral("Molt.U.M."), QStringLiteral("Supplem. "), 9},
                {QStringLiteral("Id"), QStringLiteral("MN"), 2}};
    case 22: return {{QStringLiteral("Formato"), spazi(7), 7}, {QStringLiteral("UM"), QStringLiteral("Se"), 2}};
    case 24: return {{QStringLiteral("Cod."), QStringLiteral("Stat"), 4}};
    default: return {};  // 23 is the second description line, which takes no column
    }
}

QList<Elenco::Pezzo> Elenco::pezziAltriDati(int i, int W) const
{
    // Both titles are fitted to the numeric width W. They are decoded as UTF-8 before that, so an
    // accented letter counts as one character.
    const auto n = [W](const char* riga1, const char* riga2 = "") {
        return QList<Pezzo>{{vb::padCut(QString::fromUtf8(riga1), W), vb::padCut(QString::fromUtf8(riga2), W), W}};
    };
    switch (i) {
    case 0: return n("Esistenza     ");
    case 1: return n("Disponibilità ");
    case 2: return n("Prezzo Medio  ", "di Vendita    ");
    case 3: return n("Prezzo medio  ", "di carico     ");
    case 4: return n("Scorta Minima ");
    case 5: return n("Lotto di Rior-", "dino          ");
    case 6: return n("Scorta Massima");
    case 7: return n("Giacenza      ", "iniziale      ");
    case 8: return n("Valore Giacen-", "za iniziale   ");
    case 9: return n("Carichi da    ", "fornitore     ");
    case 10: return n("Carichi Inter-", "ni            ");
    case 11: return n("Altri Carichi ");
    case 12: return n("Valore Carichi");
    case 13: return n("Scarichi per  ", "vendita       ");
    case 14: return n("Scarichi      ", "Interni       ");
    case 15: return n("Altri Scarichi");
    case 16: return n("Valore Venduto");
    case 17: return {{QStringLiteral("Data Ult. "), QStringLiteral("vendita   "), 10}};
    case 18: return n("Quantità Impe-", "gnato         ");
    case 19: return n("Valore Impe-  ", "gnato         ");
    case 20: return n("Quantità Ordi-", "nato          ");
    case 21: return n("Valore Ordi-  ", "nato          ");
    case 22: return n("Ricarico      ", "Medio         ");
    case 23: return {{QStringLiteral("% Ric."), QStringLiteral("Medio "), 6}};
    case 24: return {{QStringLiteral("% Ric."), QStringLiteral("Presun"), 6}};
    case 25: case 26: case 27: case 28: case 29: case 30:
        return {{vb::padCut(stato_.EtichetteLibere[i - 25] + spazi(14), W), spazi(W), W}};
    // With discounts on, each list takes three parts, the two discounts and then the price, in the
    // order accodaAltriDati writes them. The description of each list is read from the archive
    // here, once per heading.
    case 35: {
        QList<Pezzo> p;
        for (int k : listiniStampati()) {
            const QString codice = stato_.CodiciListino[k];
            if (stato_.ConSconti == 1) {
                p.append({QStringLiteral("  1°  "), QStringLiteral("Sconto"), 6});
                p.append({QStringLiteral("  2°  "), QStringLiteral("Sconto"), 6});
            }
            p.append({vb::padCut(QStringLiteral("Listino ") + codice + spazi(4), W),
                      vb::padCut(LeggiAnagrafeListini(stato_.handle, codice) + spazi(W), W), W});
        }
        return p;
    }
    default: return {};  // 31-34 have no column
    }
}

// Builds the heading lines and also fixes PosDescrizione and the column widths that scriviRiga and
// lineaTotali use later. It must therefore run before the scan, with the same choice of columns.
void Elenco::PreparaIntestazione(int16_t& LarghezzaNumerici)
{
    ProteggiSub(kNomeIntestazione, [&] {
        const int W = LarghezzaNumerici;
        const QString& sep = stato_.CarattereSeparatore;
        auto& I = Intestazioni;

        if (!suFile()) {
            I[10] = QString(132, QLatin1Char('*'));
            I[1] = QString(132, QLatin1Char('='));
            // A missing company record gives an empty name: padded, so that the page number keeps its place.
            const QString nome = azienda ? azienda() : QString();
            I[2] = kTitoloPrima + nome.leftJustified(40, QLatin1Char(' ')) + kTitoloDopo;
            I[3] = QString(132, QLatin1Char('='));

            QString riepilogo;
            // A selection is named only when its field is not blank. The field tested and the
            // value shown are separate, so that the group can be shown together with its subgroup.
            const auto pezzo = [&](const QString& campo, const QString& etichetta, const QString& valore) {
                if (!campo.trimmed().isEmpty())
                    riepilogo += etichetta + valore;
            };
            pezzo(sel_.Da_Cod_articolo, QStringLiteral(" Da Cod.: "), sel_.Da_Cod_articolo);
            pezzo(sel_.A_Cod_articolo, QStringLiteral("  a Cod.: "), sel_.A_Cod_articolo);
            pezzo(sel_.gruppo, QStringLiteral(" Gruppo Merc.: "), sel_.gruppo + QLatin1Char('/') + sel_.sottogruppo);
            pezzo(sel_.codice_catvino, QStringLiteral(" Cat.Vino: "), sel_.codice_catvino);
            pezzo(sel_.Codice_Fornitore, QStringLiteral(" Fornitore: "), sel_.Codice_Fornitore);
            pezzo(sel_.Codice_formato, QStringLiteral("  Cod.Formato: "), sel_.Codice_formato);
            pezzo(sel_.codice_contenitore, QStringLiteral(" Cod.Contenit.: "), sel_.codice_contenitore);
            pezzo(sel_.codice_vuoto, QStringLiteral(" Cod.Vuoto: "), sel_.codice_vuoto);
            bool contabili = false;
            for (const QString& c : stato_.CampiContabili)
                contabili = contabili || c == QLatin1String("1");
            // The deposit matters only to accounting columns, so it is named when at least one of
            // them is chosen; an empty deposit is shown as all of them.
            if (contabili) {
                riepilogo += QStringLiteral(" -Deposito: ") + stato_.DepositoLavoro;
                if (stato_.DepositoLavoro.isEmpty())
                    riepilogo += QStringLiteral("Tutti -");
            }
            if (sel_.Selezioni.trimmed() != kAsterischi)
                riepilogo += QStringLiteral(" Sel. su codice: ") + sel_.Selezioni;
            pezzo(sel_.Cod_Stat, QStringLiteral(" Cod.Stat.: "), sel_.Cod_Stat);
            if (stato_.DaMovimenti == 1)
                riepilogo += QStringLiteral(" Movimenti dal ") + RaddrizzaData(stato_.DataIniMov, 4, QStringLiteral("/")) +
                             QStringLiteral(" al ") + RaddrizzaData(stato_.DataFinMov, 4, QStringLiteral("/"));
            if (sel_.Qta_x_Formato)
                riepilogo += QStringLiteral(" Qta espresse nella U.M. Secondaria");
            I[4] = riepilogo;
        }

        if (sel_.Stampa_Progr) {
            I[5] = QStringLiteral("------") + sep;
            I[6] = QStringLiteral("Progr.") + sep;
            I[7] = QStringLiteral("Riga  ") + sep;
            I[8] = QStringLiteral("------") + sep;
        } else {
            I[5] = I[6] = I[7] = I[8] = sep;
        }
        I[5] += QString(13, QLatin1Char('-')) + sep;
        I[6] += QStringLiteral("Codice       ") + sep;
        I[7] += QStringLiteral("Articolo     ") + sep;
        I[8] += QString(13, QLatin1Char('-')) + sep;

        // The four heading lines grow by the same width at each step, which keeps the separators
        // of the rules and of the titles one under the other.
        const auto aggiungi = [&](const QList<Pezzo>& pezzi) {
            for (const Pezzo& p : pezzi) {
                const QString trattini(p.larghezza, QLatin1Char('-'));
                I[5] += trattini + sep;
                I[6] += vb::padCut(p.riga1, p.larghezza) + sep;
                I[7] += vb::padCut(p.riga2, p.larghezza) + sep;
                I[8] += trattini + sep;
            }
        };
        for (int i : Coppie(stato_.CampiInStampa)) {
            if (i < 0 || i >= kCampiArticolo)
                continue;
            // Taken before the column is appended, so it is the offset from 0 of the first
            // description character. With a one-character separator, no row number and the
            // description as first column, it is 1 + 13 + 1 = 15; with the row number it is 21.
            if (i == kColonnaDescrizione1)
                PosDescrizione = int(I[5].size());
            const QList<Pezzo> pezzi = pezziArticolo(i, W);
            int larghezza = 0;
            for (const Pezzo& p : pezzi)
                larghezza += p.larghezza;
            // The separators between the parts count, the one after the last does not. Four
            // supplier parts of 6 give 24 + 3 = 27, the run of blanks lineaTotali puts there
            // before its own separator.
            LarghezzeArticolo[i] = int16_t(pezzi.isEmpty() ? 0 : larghezza + int(pezzi.size()) - 1);
            aggiungi(pezzi);
        }
        for (int i : Coppie(stato_.CampiAltriDati)) {
            if (i < 0 || i >= kCampiAltriDati)
                continue;
            if (i == 17)
                LarghezzeAltriDati[i] = 10;
            else if (i == 23 || i == 24)
                LarghezzeAltriDati[i] = 6;
            else if (i == kColonnaPrezziListino) {
                // Three lists with W at 12 give 3 * 12 + 2 = 38.
                const int liste = int(listiniStampati().size());
                // The price parts and the separators between them; the discount parts are not counted.
                LarghezzeAltriDati[i] = int16_t(liste == 0 ? 0 : liste * W + liste - 1);
            }
            aggiungi(pezziAltriDati(i, W));
        }

        // A short line is filled to 131 characters and closed with the separator, which makes 132
        // when the separator is one character. scriviRiga and lineaTotali do the same, so the
        // right edge is straight.
        if (!suFile() && I[5].size() < 132) {
            I[5] = I[5].leftJustified(131, QLatin1Char('-'), true) + sep;
            I[6] = I[6].leftJustified(131, QLatin1Char(' '), true) + sep;
            I[7] = I[7].leftJustified(131, QLatin1Char(' '), true) + sep;
            I[8] = I[8].leftJustified(131, QLatin1Char('-'), true) + sep;
        }
        I[9] = I[8];
        I[9].replace(QLatin1Char('-'), QLatin1Char(' '));
    });
}

// A column that shows one text field copies it from the image; the others are made below.
Elenco::PezzoArticolo Elenco::pezzoDi(int colonna)
{
    PezzoArticolo p;
    const auto testo = [&](auto f, int16_t larghezza, int da = 0, int quanti = -1) {
        p.colonna = -1;
        p.offset = int16_t(f.offset + da);
        p.campo = int16_t(quanti < 0 ? f.width - da : quanti);
        p.larghezza = larghezza;
        // The short form is chosen only for fields of 1 to 64 bytes that have at least 64 bytes of
        // record from their offset on. A field near the end of the record takes the ordinary path,
        // whatever its size.
        if (p.campo >= 1 && p.campo <= 64 && p.offset + 64 <= A::type.length) {
            p.corto = true;
            p.campoCorto = CampoCorto::di(p.campo, larghezza);
        }
    };
    p.colonna = int16_t(colonna);
    switch (colonna) {
    case 1: testo(A::UnMisPrinc, 2); break;
    case 2: testo(A::CodCategoria, 13); break;
    case 3: testo(A::CodContrVendita, 11); break;
    case 4: testo(A::CodVuoto, 13); break;
    case 5: testo(A::CodContenitore, 13); break;
    case 7: testo(A::CodIvaArt, 3); break;
    case 8: testo(A::ContropRicavi, 7); break;
    case 9: testo(A::DescrArt, 30); break;
    // One stored field feeds two columns: its first 6 bytes go to column 10 and the rest, from
    // offset 6, to column 11.
    case 10: testo(A::GradoColore, 6, 0, 6); break;
    case 11: testo(A::GradoColore, 9, 6); break;
    case 12: testo(A::TipoVino, 5); break;
    case 13: testo(A::AnnoProd, 5); break;
    case 24: testo(A::CodStatistico, 4); break;
    default: break;
    }
    return p;
}

// Each column is appended to the line with the separator after it, as it is made.
void Elenco::accodaArticolo(int W)
{
    const rec::Record& a = articolo_;
    RigaByte& r = riga_;
    const auto TB = [&](QByteArrayView v, int w) {
        r.testo(v, int16_t(w));
        r.append(sep_);
    };
    const auto D = [&](double v, int w) {
        r.numeroGenerale(v, int16_t(w));
        r.append(sep_);
    };
    const auto N = [&](double v, int w, int d) {
        r.numero(v, int16_t(w), int16_t(d));
        r.append(sep_);
    };
    // A single value goes through the double formatter only when singleComeDouble allows it for
    // that value and number of decimals; otherwise the formatter for singles writes it.
    const auto NS = [&](float v, int w, int d) {
        if (RigaByte::singleComeDouble(v, int16_t(d)))
            r.numero(double(v), int16_t(w), int16_t(d));
        else
            r.numeroSingle(v, int16_t(w), int16_t(d));
        r.append(sep_);
    };
    // A one-character flag is on when it holds "1", the only text of its size that reads as 1.
    const auto uno = [](QByteArrayView flag) { return flag.size() == 1 && flag[0] == '1'; };
    const auto siNoTesto = [&](QByteArrayView flag) { return QByteArrayView(uno(flag) ? "SI" : "NO", 2); };
    // A column made from more than one field, or not as it is stored.
    const auto calcolata = [&](int i) {
        switch (i) {
        case 0: {
            const QByteArrayView gruppo = a.bytes(A::GruppoMerc), sotto = a.bytes(A::SottogruppoMerc);
            // Group, slash and subgroup are joined on the stack; there is no allocation per
            // article while they fit in 32 bytes.
            QVarLengthArray<char, 32> t;
            t.append(gruppo.data(), gruppo.size());
            t.append('/');
            t.append(sotto.data(), sotto.size());
            return TB(QByteArrayView(t.constData(), t.size()), 6);
        }
        case 6: return D(a.get(A::PezziConfezione), 5);
        case 14: return NS(a.get(A::PesoNetto), 7, 3);
        case 15: return NS(a.get(A::PesoLordo), 7, 3);
        case 16:
            TB(siNoTesto(a.bytes(A::ArtConfezione)), 2);
            return TB(siNoTesto(a.bytes(A::ContrSuCont)), 2);
        case 17:
            for (int k = 1; k <= 4; ++k)
                D(a.get(A::CodFornitore, k), 6);
            return;
        // The column shows the unit cost, but the total is the value of the stock: 10 pieces at
        // 2.50 print 2.50 and add 25 to slot 39. Esistenza must therefore be set before this call.
        // Slots 39 and 40 belong to the two cost columns, and a cost that is not positive adds
        // nothing.
        case 18: {
            const double costo = a.get(A::CostoStandard);
            if (costo > 0)
                TotaliColonne[39] += Esistenza * costo;
            return N(costo, W, dec_);
        }
        case 19: {
            const double costo = a.get(A::UltimoCostoAcq);
            if (costo > 0)
                TotaliColonne[40] += Esistenza * costo;
            return N(costo, W, dec_);
        }
        case 20:
            r.testoADestra(a.bytes(A::NomenclaturaComb), 8);
            r.append(sep_);
            return;
        case 21:
            TB(a.bytes(A::ProvinciaOrigine), 2);
            TB(a.bytes(A::NazioneOrigine), 3);
            N(a.get(A::MassaUnitaria), 9, 5);
            TB(a.bytes(A::DescrUMSupplem), 10);
            N(a.get(A::MoltUMSupplem), 9, 5);
            return TB(uno(a.bytes(A::IndicatoreMN)) ? QByteArrayView("Si", 2) : QByteArrayView("No", 2), 2);
        case 22:
            r.singleADestra(a.get(A::Capacita), 7);
            r.append(sep_);
            return TB(a.bytes(A::UnMisSec), 2);
        case 23: {
            // The second description line takes no column.
            const QByteArrayView due = a.bytes(A::DescrArt2);
            // The blank test works on the stored bytes, so the field is decoded only when it has
            // something to show. Byte 0xa0 is the no-break space of code page 1252. The text is
            // left in RigaDue, which scriviRiga prints on a row of its own.
            const bool bianca = std::all_of(due.begin(), due.end(), [](char c) {
                const auto b = static_cast<unsigned char>(c);
                return b == 0x20 || (b >= 0x09 && b <= 0x0d) || b == 0xa0;
            });
            if (!bianca)
                RigaDue = a.get(A::DescrArt2);
            return;
        }
        default: return;
        }
    };
    // Every column of the article's own in one call: what the columns share is made once an article.
    const char* const immagine = a.image().constData();
    for (const PezzoArticolo& p : pianoArticolo_) {
        if (p.colonna >= 0) {
            calcolata(p.colonna);
            continue;
        }
        const char* campo = immagine + p.offset;
        if (p.corto)
            r.testoCorto(campo, p.campoCorto);
        else
            r.testo(QByteArrayView(campo, p.campo), p.larghezza);
        r.append(sep_);
    }
}

// Appends the accounting, progressive and price columns of the article. Quantities and values come
// from the accounting record or, when the listing is made from movements, from ProgressiviMov;
// S(k) reads entry k of the latter. Esistenza, Disponibilita and Fattore must already belong to
// this article.
void Elenco::accodaAltriDati(int W)
{
    int i = 0;  // the column in hand
    const rec::Record& c = conart_;
    RigaByte& r = riga_;
    const bool mov = stato_.DaMovimenti != 0;
    const auto S = [this](int k) { return ProgressiviMov[k]; };
    const int16_t d = dec_;
    const int16_t q = decQta_;
    const auto N = [&](double v, int w, int decimali) {
        r.numero(v, int16_t(w), int16_t(decimali));
        r.append(sep_);
    };
    const auto NS = [&](float v, int w, int decimali) {
        if (RigaByte::singleComeDouble(v, int16_t(decimali)))
            r.numero(double(v), int16_t(w), int16_t(decimali));
        else
            r.numeroSingle(v, int16_t(w), int16_t(decimali));
        r.append(sep_);
    };
    // A zero keeps its text "0", as a zero number does.
    const auto Z = [&](int w, int decimali) { N(0, w, decimali); };

    // Average prices: of the sales, and of the loads.
    const auto prezzoVendita = [&](bool daMovimenti) {
        // Value sold divided by quantity sold; with nothing sold the price is 0 instead of a
        // division by zero.
        const double quanti = daMovimenti ? S(7) : c.get(C::ScarichiVendita);
        const double valore = daMovimenti ? S(10) : c.get(C::ValVenduto);
        return quanti == 0 ? 0.0 : valore / quanti;
    };
    const auto prezzoCarico = [&](bool daMovimenti) {
        // The opening stock counts as a load in both quantity and value. An opening stock of 10
        // worth 20 and loads of 30 worth 100 give 120 / 40 = 3.
        const double quanti = daMovimenti ? S(3) + S(1) + S(4) + S(5)
                                          : c.get(C::CarichiFornitore) + c.get(C::CarichiInterni) +
                                                c.get(C::AltriCarichi) + c.get(C::GiacenzaIniziale);
        const double valore = daMovimenti ? S(2) + S(6) : c.get(C::ValGiacenzaIniziale) + c.get(C::ValCarichi);
        return quanti == 0 ? 0.0 : valore / quanti;
    };
    // A value that is totalled, with its decimals.
    const auto totale = [&](double valore, int decimali) {
        // The value is added as it is, before formatting rounds it, so a printed total can differ
        // slightly from the sum of the printed figures. The slot is that of the column in hand, i.
        TotaliColonne[i] += valore;
        N(valore, W, decimali);
    };

    // Every column of the article in one call: what the columns share is made once an article.
    const auto colonna = [&] {
        switch (i) {
        case 0: return totale(Esistenza * Fattore, q);
        case 1: return totale(Disponibilita * Fattore, q);
        case 2:
        case 3: {
            // The column prints a unit price while its total is the stock valued at that price: a
            // price of 4 with 5 in stock adds 20. Esistenza enters here without Fattore.
            const double prezzo = i == 2 ? prezzoVendita(mov) : prezzoCarico(mov);
            if (prezzo > 0)
                TotaliColonne[i] += prezzo * Esistenza;
            return prezzo == 0 ? Z(W, d) : N(prezzo, W, d);
        }
        case 4: return totale(c.get(C::ScortaMinima), q);
        case 5: return N(c.get(C::LottoRiordino), W, q);
        case 6: return N(c.get(C::ScortaMassima), W, q);
        case 7: return totale(Fattore * (mov ? S(1) : c.get(C::GiacenzaIniziale)), q);
        case 8: return totale(mov ? S(2) : c.get(C::ValGiacenzaIniziale), d);
        case 9: return totale(Fattore * (mov ? S(3) : c.get(C::CarichiFornitore)), q);
        case 10: return totale(Fattore * (mov ? S(4) : c.get(C::CarichiInterni)), q);
        case 11: return totale(Fattore * (mov ? S(5) : c.get(C::AltriCarichi)), q);
        case 12: return totale(mov ? S(6) : c.get(C::ValCarichi), d);
        case 13: return totale(Fattore * (mov ? S(7) : c.get(C::ScarichiVendita)), q);
        case 14: return totale(Fattore * (mov ? S(8) : c.get(C::ScarichiInterni)), q);
        case 15: return totale(Fattore * (mov ? S(9) : c.get(C::AltriScarichi)), q);
        case 16: return totale(mov ? S(10) : c.get(C::ValVenduto), d);
        case 17: {
            const int32_t data = c.get(C::DataUltVendita);
            if (data == 0) {
                r.riempi(10, ' ');
                r.append(sep_);
                return;
            }
            // AAAAMMGG as GG/MM/AAAA, in 10.
            char cifre[16];
            // Sixteen characters are enough for any int32_t, whose longest form has 11 with the
            // sign.
            const int n = int(std::to_chars(cifre, cifre + sizeof cifre, data).ptr - cifre);
            // Copies up to quanti digits from offset da and nothing when the number is shorter.
            // Day, month and year are taken from offsets 6, 4 and 0, and the blanks added
            // afterwards bring even an incomplete date to 10 characters.
            const auto parte = [&](int da, int quanti) {
                if (da < n)
                    r.append(QByteArrayView(cifre + da, std::min(quanti, n - da)));
            };
            const qsizetype inizio = r.size();
            parte(6, 2);
            r.append('/');
            parte(4, 2);
            r.append('/');
            parte(0, 4);
            r.riempi(10 - (r.size() - inizio), ' ');
            r.append(sep_);
            return;
        }
        case 18: return totale(Fattore * (mov ? S(14) : c.get(C::QtaImpegnata)), q);
        case 19: return totale(mov ? S(15) : c.get(C::ValImpegnato), d);
        case 20: return totale(Fattore * (mov ? S(16) : c.get(C::QtaOrdinata)), q);
        case 21: return totale(mov ? S(17) : c.get(C::ValOrdinato), d);
        // The markup columns call the two averages with false, so they are worked out from the
        // accounting record and not from the movements.
        case 22: return N(prezzoVendita(false) - prezzoCarico(false), W, d);
        case 23: {
            // The load price is the divisor, so a zero prints 0. A sale price of 12 on a load
            // price of 10 gives (12 - 10) / 10 * 100 = 20.
            const double carico = prezzoCarico(false);
            if (carico == 0)
                return Z(6, 2);
            return N((prezzoVendita(false) - carico) / carico * 100, 6, 2);
        }
        case 24: {
            // The first list given whose price is not zero.
            double prezzo = 0;
            for (qsizetype j = 0; j < listini_.size() && prezzo == 0; ++j)
                prezzo = prezzoListino(listini_[j]).prezzo;
            // Both cost and price must be above zero. A cost of 8 and a price of 10 give 2 / 8 *
            // 100 = 25.
            const double costo = articolo_.get(A::UltimoCostoAcq);
            if (costo > 0 && prezzo > 0)
                return N((prezzo - costo) / costo * 100, 6, 2);
            return Z(6, 2);
        }
        case 25: return totale(c.get(C::ProgrLibero1), q);
        case 26: return totale(c.get(C::ProgrLibero2), q);
        case 27: return totale(c.get(C::ProgrLibero3), d);
        case 28: return totale(c.get(C::ProgrLibero4), d);
        case 29: return N(c.get(C::ProgrLibero5), W, q);
        case 30: return N(c.get(C::ProgrLibero6), W, q);
        case 35:
            // A list without a price prints zeros in its discount columns as well, so each list
            // fills the same width on every line.
            for (int k : listini_) {
                const PrezzoListino p = prezzoListino(k);
                const bool senzaPrezzo = p.prezzo == 0;
                if (stato_.ConSconti == 1) {
                    senzaPrezzo ? Z(6, 2) : NS(p.sconto1, 6, 2);
                    senzaPrezzo ? Z(6, 2) : NS(p.sconto2, 6, 2);
                }
                senzaPrezzo ? Z(W, d) : N(p.prezzo, W, d);
            }
            return;
        default: return;
        }
    };
    // The helpers above capture i by reference, and totale uses it to choose the slot, so it must
    // be set before colonna runs.
    for (const int k : colonneAltriDati_) {
        i = k;
        colonna();
    }
}

// Builds the totals line by walking the same columns as the headings, with blanks of the right
// width where nothing is totalled. With row numbers the opening text is 20 characters, which
// covers the 6 of the number, a one-character separator and the 13 of the code.
QString Elenco::lineaTotali(int W) const
{
    const QString& sep = stato_.CarattereSeparatore;
    // Without the row number the line starts with a separator and the 13-character code column.
    QString r = sel_.Stampa_Progr ? QStringLiteral(" T O T A L E  VALORE") + sep
                                  : sep + QStringLiteral("TOTALE VALORE") + sep;
    const int16_t d = dec();
    for (int i : Coppie(stato_.CampiInStampa)) {
        if (i < 0 || i >= kCampiArticolo || i == kColonnaDescrizione2)
            continue;
        // Only the two cost columns have a total among the article's own; the others are filled
        // with the width measured by PreparaIntestazione.
        if (i == 18)
            r += numero(TotaliColonne[39], W, d);
        else if (i == 19)
            r += numero(TotaliColonne[40], W, d);
        else
            r += spazi(LarghezzeArticolo[i]);
        r += sep;
    }
    for (int i : Coppie(stato_.CampiAltriDati)) {
        // Columns 31 to 34 have neither heading nor data, so they must not leave even a separator
        // here.
        if (i < 0 || i >= kCampiAltriDati || (i > 30 && i < kColonnaPrezziListino))
            continue;
        if (i == kColonnaPrezziListino) {
            const int liste = int(listiniStampati().size());
            if (liste == 0)
                continue;
            // The two discount parts of each list with their separators: 14 characters a list.
            if (stato_.ConSconti == 1)
                r += spazi(14 * liste);
            // With two lists, discounts on and W at 12 the blanks are 28 + 25 = 53, and the
            // closing separator makes 54. The article lines use the same: twice 7 + 7 + 13.
            r += spazi(LarghezzeAltriDati[i]);
        } else if (i == 17 || i == 23 || i == 24) {
            // These three columns add nothing to TotaliColonne, so a zero is formatted, in the
            // column's own width instead of W.
            r += numero(TotaliColonne[i], LarghezzeAltriDati[i], d);
        } else {
            r += numero(TotaliColonne[i], W, d);
        }
        r += sep;
    }
    if (r.size() < 132)
        r = r.leftJustified(131, QLatin1Char(' '), true) + sep;
    return r;
}

// --- scan ----------------------------------------------------------------------------------------

PrezzoListino Elenco::prezzoListino(int k)
{
    namespace L = rec::RecListino;
    const QString& listino = stato_.CodiciListino[k];
    const QByteArrayView codArt = articolo_.bytes(A::CodArt);
    if (chiavePrezzi_ && uguali(codArt, codArtPrezzi_) && depositoPrezzi_ == stato_.DepositoLavoro) {
        // Another column of the same article.
        if (!prezziLetti_)
            return LeggiListino(stato_.handle, stato_.DepositoLavoro, articolo_.get(A::CodArt), listino);
        return prezziK_[size_t(k)];
    }
    copiaIn(codArtPrezzi_, codArt);
    // The key's deposit and list parts are made once a run (again if the deposit changes).
    if (!chiavePrezzi_ || depositoPrezzi_ != stato_.DepositoLavoro) {
        depositoPrezzi_ = stato_.DepositoLavoro;
        rec::Record& chiave = chiavePrezzi_.emplace(L::type);
        chiave.set(L::DepListino, stato_.DepositoLavoro);
        for (int j = 0; j < 4; ++j) {
            // The codes are kept as the record stores them, after the field has fitted them to its
            // width, so they can be compared with the bytes read without decoding.
            chiave.set(L::CodListino, stato_.CodiciListino[j].left(2));
            codiciListino_[j] = chiave.bytes(L::CodListino).toByteArray();
        }
    }
    rec::Record& chiave = *chiavePrezzi_;
    chiave.setBytes(L::CodArt, articolo_.bytes(A::CodArt));
    // A view of the key's leading part as it stands in the key record, valid while that record is
    // not changed. The deposit is in the same record, so a new deposit also makes the comparison
    // below fail and the prices are read again.
    const QByteArrayView articolo = QByteArrayView(chiave.image()).sliced(1, kChiaveArticoloListino);
    if (!uguali(articolo, articoloPrezzi_)) {
        // The article's prices in every list, read once for all its columns.
        copiaIn(articoloPrezzi_, articolo);
        // A list for which no record turns up keeps zeros, which the columns treat as no price.
        prezziK_.fill({});
        std::array<bool, 4> trovato{};
        if (!prezzi_)
            prezzi_ = std::make_unique<Accanto>(stato_.handle, host::file::LISTINI, L::type);
        prezziLetti_ = prezzi_->vai(articolo);
        // Walks all the price records of the article and stops at the first one of another
        // article, which stays in hand for a later request.
        for (; prezziLetti_ && prezzi_->su(articolo); prezzi_->avanti()) {
            const rec::Record& r = prezzi_->record();
            for (size_t j = 0; j < 4; ++j) {
                // The first record found for a list is the one that counts; later ones with the
                // same code are passed over. Two printed lists with the same code are both filled
                // from it.
                if (!trovato[j] && uguali(r.bytes(L::CodListino), codiciListino_[j])) {
                    trovato[j] = true;
                    prezziK_[j] = {r.get(L::PrezzoListino), r.get(L::ScontoListino1), r.get(L::ScontoListino2)};
                }
            }
        }
        // A failure in the middle of the walk discards what was read so far, so a half-read
        // article is not printed with zeros for the missing lists.
        prezziLetti_ = prezziLetti_ && !prezzi_->guasto();
    }
    if (!prezziLetti_)
        return LeggiListino(stato_.handle, stato_.DepositoLavoro, articolo_.get(A::CodArt), listino);
    return prezziK_[size_t(k)];
}

void Elenco::scrivi(const QString& riga)
{
    // output_riga takes a text it may change, so it receives a copy and the heading lines remain
    // usable for the next page.
    QString copia = riga;
    uscita_.output_riga(copia);
}

// Starts a page: numbers it, ejects the previous one where needed, writes the top margin and the
// heading lines, and sets RigheResidue to the rows left for data. The caller must still subtract
// the rows it is about to write.
void Elenco::NuovaPagina(std::array<QString, 11>& righe)
{
    ++NumPagina;
    // Page 7 gives "00007", whose last four characters are "0007". Only four digits fit, so the
    // number starts again from "0000" at page 10000.
    sovrascrivi(righe[2], 125, (QStringLiteral("0000") + QString::number(NumPagina)).right(4), 4);
    // Only the printer is asked for a new page, and not before the first heading, which would
    // leave a blank sheet in front.
    if (uscita_.opzione() == Uscita::Stampante && IntestazioneScritta == 1)
        uscita_.nuovaPagina();
    else
        IntestazioneScritta = 1;
    for (int i = 0; i < uscita_.MargineAlto(); ++i)
        scrivi(QString());
    int scritte = 0;
    for (int i = 1; i <= 8; ++i) {
        // An empty heading line, such as a summary with no selections, is neither written nor
        // counted, and its row is left to the data.
        if (righe[i].isEmpty())
            continue;
        scrivi(righe[i]);
        ++scritte;
    }
    // With 66 rows, margins of 3 and 3 and all 8 heading lines, 66 - 8 - 3 - 3 - 4 = 48 rows
    // remain.
    RigheResidue = uscita_.LunghezzaPagina() - scritte - uscita_.MargineAlto() - uscita_.MargineBasso() - 4;
}

// Writes the line held in riga_ and, if there is one, the second description beneath it. Both rows
// are counted before anything is written, so the two are never split between pages.
void Elenco::scriviRiga(const QString& rigaDue)
{
    const bool file = suFile();
    RigaByte& riga = riga_;
    if (!file && riga.size() < 132) {
        riga.riempi(131 - riga.size(), ' ');
        riga.append(sep_);
    }
    const bool due = !rigaDue.trimmed().isEmpty();
    const int righe = due ? 2 : 1;
    // With one row left and an article of two, the count falls to -1: a new page is started, and
    // from its 48 rows, say, 46 remain. For a file the count starts at 0 and keeps falling, so the
    // heading depends on IntestazioneScritta, which lets it out once.
    RigheResidue -= righe;
    if (RigheResidue < 0) {
        if (!file) {
            NuovaPagina(Intestazioni);
            // The article's lines count on the new page too, its second description included.
            RigheResidue -= righe;
        } else if (IntestazioneScritta == 0) {
            IntestazioneScritta = 1;
            scrivi(Intestazioni[6]);
        }
    }
    uscita_.output_byte(riga.vista());
    if (due) {
        sovrascrivi(Intestazioni[9], PosDescrizione + 1, rigaDue, 30);
        scrivi(Intestazioni[9]);
    }
}

// Loads the accounting record of the article in hand into conart_ and works out the stock and the
// availability. The record comes from the side scan, or from a look-up by key once that scan has
// failed.
void Elenco::leggiDatiContabili()
{
    // A fresh buffer for each article: a missing record gives zeros in every accounting column,
    // never a figure of the article before.
    if (QStringView(stato_.DepositoLavoro).trimmed().isEmpty())
        stato_.DepositoLavoro = QStringLiteral("000");
    // The key's parts other than the article are made once a run (again if the deposit changes).
    if (!chiaveConart_ || depositoConart_ != stato_.DepositoLavoro) {
        depositoConart_ = stato_.DepositoLavoro;
        rec::Record& chiave = chiaveConart_.emplace(C::type);
        chiave.set(C::InizioRec, u" ");
        chiave.set(C::CodDep, stato_.DepositoLavoro);
        chiave.set(C::ChiaveAgg, u"000000");
    }
    chiaveConart_->setBytes(C::CodArt, articolo_.bytes(A::CodArt));
    conart_ = *chiaveConart_;
    int16_t codice = host::ErcodeFatto;
    // This view points into conart_ itself, so it may be used only until conart_ is replaced by
    // the record found.
    const QByteArrayView chiave = QByteArrayView(conart_.image()).sliced(1, kChiaveConart);
    if (!contabili_)
        contabili_ = std::make_unique<Accanto>(stato_.handle, host::file::CONART, C::type);
    if (contabili_->vai(chiave)) {
        if (contabili_->su(chiave))
            conart_ = contabili_->record();
        else
            codice = host::ErcodeChiaveInesistente;
    } else {
        host::LetturaEqRec32(stato_.handle, host::file::CONART, 1, conart_.image(), 0);
        codice = host::SpGetErcode();
    }
    // Codes below ErcodeChiaveInesistente are reported to the user and the record is emptied. That
    // code and those above it pass without a message, and the article is listed with zero stock.
    if (codice != host::ErcodeFatto && codice < host::ErcodeChiaveInesistente) {
        ui::messageBox(QStringLiteral("Errore nella lettura dei Dati Contabili della Categoria ") +
                           conart_.get(C::CodArt),
                       kTitolo, ui::Buttons::OK, ui::Icon::Information);
        conart_ = rec::Record(C::type);
        Esistenza = 0;
        Disponibilita = 0;
        return;
    }
    if (codice != host::ErcodeFatto) {
        Esistenza = 0;
        Disponibilita = 0;
        return;
    }
    const rec::Record& c = conart_;
    // Opening stock plus the three kinds of load, less the three kinds of unload: 10 + 5 + 2 + 1 -
    // 6 - 3 - 1 = 8.
    Esistenza = c.get(C::GiacenzaIniziale) + c.get(C::CarichiFornitore) + c.get(C::CarichiInterni) +
                c.get(C::AltriCarichi) - c.get(C::ScarichiVendita) - c.get(C::ScarichiInterni) -
                c.get(C::AltriScarichi);
    // With that stock of 8, amounts of 2, 1, 1 and 1 taken off and 4 on order, 8 - 5 + 4 = 7 is
    // available. The result may be negative.
    Disponibilita = Esistenza - c.get(C::QtaImpegnata) - c.get(C::QtaInLavorazione) - c.get(C::QtaDaProdurre) -
                    c.get(C::FabbisognoProd) + c.get(C::QtaOrdinata);
}

// Takes one article from the filter to the written line. The stock must be known before the
// zero-stock test, and stock and factor before the columns are made, because the totals are added
// up while the columns are written.
void Elenco::elaboraArticolo(int16_t W)
{
    const EsitoFiltro esito = FiltraSelezioni(articolo_, sel_, stato_, operazione);
    // An article an operation changed is rewritten, never listed.
    if (esito == Riscrivi && !riscriviArticolo())
        interrotto_ = true;
    if (esito != Elenca)
        return;

    if (stato_.DaMovimenti == 0) {
        leggiDatiContabili();
    } else {
        Esistenza = 0;
        // The progressives are cleared for each article, so without a ricostruzione function, or
        // with entries it does not fill, zeros are printed instead of the previous article's
        // figures.
        ProgressiviMov.fill(0);
        if (ricostruzione)
            ricostruzione(articolo_, Esistenza, ProgressiviMov);
        Disponibilita = 0;
    }
    // The test comes before the counter is raised, so the printed row numbers have no gaps for the
    // articles left out.
    if (sel_.No_Es_0 && Esistenza == 0)
        return;

    RigaDue.clear();
    Fattore = 1;
    // Quantities are multiplied by the capacity: a stock of 100 with a capacity of 0.75 is shown
    // as 75. A zero capacity counts as 1, which leaves the quantities as they are.
    if (sel_.Qta_x_Formato) {
        Fattore = articolo_.get(A::Capacita);
        if (Fattore == 0)
            Fattore = 1;
    }
    ++stato_.NumElaborati;

    // One buffer for every line of the run.
    RigaByte& riga = riga_;
    riga.clear();
    if (sel_.Stampa_Progr)
        riga.numeroGenerale(stato_.NumElaborati, 6);
    riga.append(sep_);
    riga.testo(articolo_.bytes(A::CodArt), 13);
    riga.append(sep_);
    const QByteArray& immagine = articolo_.image();
    // accodaArticolo reads the fields through a bare pointer at fixed offsets, so an image of
    // another size must stop here. The exception is caught in EsaminaArticoli, which reports it
    // and goes on with the next article.
    if (immagine.size() != A::type.length)
        throw std::length_error("RecAngart: image resized to " + std::to_string(immagine.size()) + " bytes");
    // The article's own columns come first, as in the headings. This call may also fill RigaDue,
    // so scriviRiga has to come after it.
    accodaArticolo(W);
    accodaAltriDati(W);
    scriviRiga(RigaDue);
}

// The article is read again under lock and the operation applied to what is stored now, so that a
// change another user made since the scan read it is not overwritten. Only a rewrite that succeeded
// counts; a failed one is reported, and false means the user chose to stop.
bool Elenco::riscriviArticolo()
{
    const qintptr h = stato_.handle;
    // Works on a copy: the locked read and the operation change attuale, and articolo_ is still
    // there for the message and for the next read of the scan.
    rec::Record attuale = articolo_;
    int16_t codice = host::ErcodeFatto;
    host::GuastoArchivio guasto;
    if (host::LetturaEqRec32(h, host::file::ANGART, 1, attuale.image(), 1) > 0) {
        // If the article as stored now no longer calls for a rewrite, it is unlocked and the scan
        // goes on, without counting it.
        if (FiltraSelezioni(attuale, sel_, stato_, operazione) != Riscrivi) {
            host::UnlockRec(h, host::file::ANGART, attuale.image(), 1);
            return true;
        }
        const bool riscritto = host::RiscritturaRec32(h, host::file::ANGART, attuale.image()) > 0;
        // Code and failure details are taken before the unlock, which is another call to the
        // record manager and could replace them.
        codice = host::SpGetErcode();
        guasto = host::SpGetGuasto();
        host::UnlockRec(h, host::file::ANGART, attuale.image(), 1);
        if (riscritto) {
            ++stato_.NumElaborati;
            return true;
        }
    } else {
        codice = host::SpGetErcode();
        guasto = host::SpGetGuasto();
        // Removed by another user since the scan read it: nothing left to change.
        if (codice == host::ErcodeChiaveInesistente)
            return true;
    }
    const QString motivo = MotivoNonAggiornato(codice, guasto);
    return ui::messageBox(QStringLiteral("L'articolo ") + articolo_.get(A::CodArt).trimmed() +
                              QStringLiteral(" non è stato aggiornato") + motivo +
                              QStringLiteral(". Vuoi Continuare?"),
                          QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None, ui::Answer::No) ==
           ui::Answer::Yes;
}

// Reserves the row that the next scrivi will fill. When none is left a page is started, and the
// row is taken from the new page's count.
void Elenco::controlloPagina()
{
    --RigheResidue;
    if (RigheResidue < 0) {
        NuovaPagina(Intestazioni);
        --RigheResidue;
    }
}

// Writes the totals between two rules. Each of the three rows is checked on its own, so a page may
// end between them.
void Elenco::scriviTotali(int16_t W)
{
    controlloPagina();
    scrivi(Intestazioni[5]);
    const QString totali = lineaTotali(W);
    controlloPagina();
    scrivi(totali);
    controlloPagina();
    scrivi(Intestazioni[5]);
}

// Runs the whole listing. Headings, widths and PosDescrizione come from PreparaIntestazione, which
// must have run before. True means that the scan reached the end of the master; a read error that
// ended it or a stop by the user gives false.
bool Elenco::EsaminaArticoli(int16_t& LarghezzaNumerici)
{
    // The columns, the price lists and the decimals of every line, worked out once for the run.
    pianoArticolo_.clear();
    // Out-of-range column numbers are dropped, as PreparaIntestazione does, since they would index
    // past the width and total arrays.
    for (int i : Coppie(stato_.CampiInStampa))
        if (i >= 0 && i < kCampiArticolo)
            pianoArticolo_.append(pezzoDi(i));
    colonneAltriDati_.clear();
    for (int i : Coppie(stato_.CampiAltriDati))
        if (i >= 0 && i < kCampiAltriDati)
            colonneAltriDati_.append(i);
    listini_ = listiniStampati();
    sep_ = RigaByte::bytesDi(stato_.CarattereSeparatore);
    dec_ = dec();
    decQta_ = decQta();
    // The side scans and cached keys of an earlier run are discarded: a scan that failed stays
    // failed for its whole life, and cached prices could be out of date.
    contabili_.reset();
    prezzi_.reset();
    articoloPrezzi_.clear();
    codArtPrezzi_.clear();
    chiavePrezzi_.reset();
    chiaveConart_.reset();

    stato_.NumElaborati = 0;
    NumPagina = 0;
    IntestazioneScritta = 0;
    RigheResidue = 0;
    TotaliColonne.fill(0);

    // The articles, their cards and their prices are each read once, in the order of key 1.
    const host::ConLettureComplete complete(stato_.handle);
    articolo_ = rec::Record(A::type);
    letturaArticoli(articolo_.image(), true);
    // The outcome of a read is taken from SpGetErcode, not from the function's result, both here
    // and at the foot of the loop.
    int16_t codice = host::SpGetErcode();
    bool primo = true;
    int16_t errore = 0;
    interrotto_ = false;
    while (codice != host::ErcodeFineLettura) {
        if (codice != host::ErcodeFatto) {
            // A read error is never the end of the master: the user decides, and a listing stopped
            // here says so.
            if (primo) {
                ui::messageBox(QStringLiteral("Errore ") + vb::Str(codice) +
                                   QStringLiteral(" nella lettura degli articoli. La stampa non può proseguire."),
                               QStringLiteral("Attenzione!"), ui::Buttons::OK, ui::Icon::Exclamation);
                errore = codice;
                break;
            }
            // After a Yes the loop goes straight to the next read without processing the buffer;
            // the default answer is No.
            const ui::Answer risposta =
                ui::messageBox(QStringLiteral("Errore ") + vb::Str(codice) +
                                   QStringLiteral(" nel ciclo di lettura degli articoli Vuoi Continuare?"),
                               QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None, ui::Answer::No);
            if (risposta != ui::Answer::Yes) {
                errore = codice;
                break;
            }
        } else {
            // Cleared only by a good record, so an error that comes before any article ends the
            // run without a question.
            primo = false;
            // An exception costs only the article it came from: it is shown and the scan continues
            // with the next one.
            try {
                elaboraArticolo(LarghezzaNumerici);
            } catch (const std::exception& e) {
                MostraErroreSub(kNomeScansione, e);
            }
            if (interrotto_)
                break;
        }
        letturaArticoli(articolo_.image(), false);
        codice = host::SpGetErcode();
    }

    try {
        // The listing itself says that it is incomplete. On paper the note reserves its row
        // through controlloPagina; a file has no pages, so it is simply written.
        if (errore != 0) {
            QString nota = QStringLiteral("*** STAMPA INCOMPLETA: lettura degli articoli interrotta per l'errore") +
                           vb::Str(errore) + QStringLiteral(" ***");
            if (!suFile()) {
                controlloPagina();
            }
            scrivi(nota);
            return false;
        }
        // The user chose to stop after a failed rewrite: no totals are written and the result is
        // false.
        if (interrotto_)
            return false;
        // An empty listing has nothing to total, and a file never gets a totals line; both are
        // complete results.
        if (stato_.NumElaborati == 0 || suFile())
            return true;
        scriviTotali(LarghezzaNumerici);
    } catch (const std::exception& e) {
        MostraErroreSub(kNomeScansione, e);
    }
    // Reached after the totals or after an exception that was reported above; only a read error
    // that ended the scan makes the result false here.
    return errore == 0;
}

}  // namespace cellarix::velmlart
