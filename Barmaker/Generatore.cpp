/*
 * Gives additional codes to the articles of a range and proposes the code to start from. Genera
 * walks the article file in key order, keeps the articles that fit the mask and group, and numbers
 * them from a current code, stepping past codes that CODAGG already holds. That current code
 * travels without its check character: completo adds it for look-ups and writing, while stepping
 * and the comparison with the last code use the bare form. The record manager reports through
 * SpGetErcode, so a status has to be taken before the next call changes it.
 */
#include "Barmaker/Generatore.h"

#include "Barmaker/RecordBrevi.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/barcode/VerificaBarcode.h"
#include "shared/records/PriceCodeRecords.h"
#include "shared/records/Record.h"
#include "shared/text/VbText.h"

#include <QElapsedTimer>

#include <stdexcept>

namespace cellarix::barmaker {

namespace C = rec::RecCodAgg;
namespace A = RecAngartBreve;
using rec::Record;

namespace {

// Takes trailing blanks and NULs off a stored field so that it compares equal to typed text;
// leading blanks stay.
QString rtrim(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && (s[n - 1] == u' ' || s[n - 1] == QChar(u'\0')))
        --n;
    return s.left(n);
}

bool soloCifre(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

double valore(const QString& testo)
{
    try {
        return vb::Val(testo);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

// The whole number a code begins with (blanks before it skipped), as far as it goes.
__int128 numeroIniziale(const QString& codice)
{
    const QString t = codice.trimmed();
    __int128 n = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            break;
        n = n * 10 + (c.unicode() - u'0');
        // Stops beyond 2^100, well before the next times ten could overflow 128 bits; a longer run
        // of digits is cut off rather than wrapped.
        if (n > (__int128(1) << 100))
            break;
    }
    return n;
}

// Peels off the lowest digit and puts it in front: 120 gives "0", then "20", then "120". n must
// not be negative, or the text stays empty.
QString testoNumero(__int128 n)
{
    if (n == 0)
        return QStringLiteral("0");
    QString s;
    while (n > 0) {
        s.prepend(QChar(u'0' + int(n % 10)));
        n /= 10;
    }
    return s;
}

void errore(const QString& testo)
{
    ui::messageBox(testo, QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::None);
}

void interruzione(const QString& testo)
{
    ui::messageBox(testo + QStringLiteral(" Elaborazione interrotta."), QStringLiteral("ERRORE"), ui::Buttons::OK,
                   ui::Icon::Exclamation);
}

QString codiceTipo(int16_t tipo)
{
    return TipiBarcode().value(tipo - 1).left(2);
}

// The code as written: with its check character computed, for the kinds that have one.
QString completo(const Selezioni& s, const QString& corrente)
{
    QString codice = corrente;
    if (s.IndPrezzoPeso == 0 && s.tipo >= tipo_barcode::Ean8) {
        // The question mark holds the place of the check character; VerificaBarcode puts the
        // computed one into codice, while s and corrente stay as they were.
        codice += u'?';
        int16_t tipo = s.tipo;
        int16_t generato = 0;
        VerificaBarcode(tipo, codice, generato);
    }
    return codice;
}

// One code of a kind per article and party: true when the article has one already.
bool articoloHaCodice(qintptr h, const Selezioni& s, const QString& articolo)
{
    Record r(C::type);
    r.set(C::CodArt2, articolo);
    r.set(C::TipoCodAgg2, codiceTipo(s.tipo));
    r.set(C::ClFoCodAgg2, s.CodCliFor);
    // A generic read lands on the first key equal to or above the one asked for. Both statuses
    // below only mean that a record was found, so its fields are compared as well.
    host::LetturaGenRec32(h, host::file::CODAGG, 2, r.image());
    const int16_t esito = host::SpGetErcode();
    if (esito != host::ErcodeFatto && esito != host::ErcodeChiaveMaggiore)
        return false;
    return r.get(C::TipoCodAgg2) == codiceTipo(s.tipo) && rtrim(r.get(C::CodArt2)) == rtrim(articolo) &&
           rtrim(r.get(C::ClFoCodAgg2)) == s.CodCliFor;
}

// A code goes to one article only: true when CODAGG holds it already, whatever its kind, party or
// article (the read starts before the lowest kind and party of the code).
bool codiceEsiste(qintptr h, const QString& codice)
{
    Record r(C::type);
    r.set(C::CodAggiuntivo, codice);
    r.set(C::TipoCodAgg, QString());
    r.set(C::ClFoCodAgg, QString());
    host::LetturaGenRec32(h, host::file::CODAGG, 1, r.image());
    const int16_t esito = host::SpGetErcode();
    if (esito != host::ErcodeFatto && esito != host::ErcodeChiaveMaggiore)
        return false;
    return rtrim(r.get(C::CodAggiuntivo)) == rtrim(codice);
}

// Article, code, kind and party are stored once for each of three keys. The copies must agree:
// codiceEsiste reads by key 1, articoloHaCodice by key 2 and Trova by key 3, and a copy left out
// would hide the record from one of them.
Record nuovoCodice(const Selezioni& s, const QString& codice, const QString& articolo)
{
    // A clear record: nothing of an earlier read goes into the new one.
    Record r(C::type);
    const QString tipo = codiceTipo(s.tipo);
    r.set(C::CodAggiuntivo, codice);
    r.set(C::TipoCodAgg, tipo);
    r.set(C::ClFoCodAgg, s.CodCliFor);
    r.set(C::CodArt, articolo);
    r.set(C::CodArt2, articolo);
    r.set(C::TipoCodAgg2, tipo);
    r.set(C::ClFoCodAgg2, s.CodCliFor);
    r.set(C::CodAggiuntivo2, codice);
    r.set(C::TipoCodAgg3, tipo);
    r.set(C::ClFoCodAgg3, s.CodCliFor);
    r.set(C::CodAggiuntivo3, codice);
    r.set(C::CodArt3, articolo);
    r.set(C::QtaCodAgg, valore(s.Quantita));
    r.set(C::CodSelezione, s.CodSel);
    r.set(C::FlagPrezzoPeso, QString::number(s.IndPrezzoPeso));
    return r;
}

enum class Passo { Fatto, Oltre, Fermo };

// Moves the current code on; Fermo (after its box) when it cannot.
Passo avanza(const Selezioni& s, int passo, int larghezza, QString& corrente)
{
    const std::optional<QString> dopo =
        s.Alfa ? AvanzaAlfabetico(s.tipo, corrente) : AvanzaNumerico(corrente, passo, larghezza);
    if (!dopo) {
        interruzione(s.Alfa ? QStringLiteral("Il codice ") + corrente + QStringLiteral(" non ha un codice successivo valido.")
                            : QStringLiteral("Il codice successivo a ") + corrente +
                                  QStringLiteral(" supera la lunghezza del primo codice."));
        return Passo::Fermo;
    }
    // A step of 0 gives the same code back. Without this stop the loop in Genera that passes over
    // taken codes would never end.
    if (*dopo == corrente) {
        interruzione(QStringLiteral("Il codice ") + corrente + QStringLiteral(" esiste già e il passo non lo fa avanzare."));
        return Passo::Fermo;
    }
    corrente = *dopo;
    return Passo::Fatto;
}

// No last code means no limit. The last code itself may still be given out: with "0100" as the
// last, "0100" passes and "0101" is beyond.
bool oltreUltimo(const Selezioni& s, const QString& corrente)
{
    return !s.Ultbcode.isEmpty() && ConfrontaCodici(corrente, s.Ultbcode) > 0;
}

// A definitive run checks and writes each article's code under the store's write lock, so that a
// second run at the same time sees the codes this one wrote; nothing of an article is kept half.
class Blocco {
public:
    // In a test run no transaction is opened and attivo() stays false, so a caller must look at
    // the kind of run before taking false for a failure.
    Blocco(qintptr h, bool definitivo) : h_(h), attivo_(definitivo && host::IniziaTransazione(h)) {}
    ~Blocco()
    {
        // Leaving the scope by a return, a break or with nothing written rolls back, unless
        // conferma has run.
        if (attivo_)
            host::AnnullaTransazione(h_);
    }
    bool attivo() const { return attivo_; }
    bool conferma()
    {
        // Cleared before the commit, so that the destructor does not roll back a transaction whose
        // commit was already tried, even when it failed.
        attivo_ = false;
        return host::ConfermaTransazione(h_);
    }

private:
    qintptr h_;
    bool attivo_;
};

QString motivoArchivio()
{
    const QString testo = host::SpGetGuasto().testo;
    return testo.isEmpty() ? QString() : QLatin1Char(' ') + testo;
}

}  // namespace

// Position and leading digits must stay in step: codiceTipo finds the entry by position and stores
// its digits, and the form opens or closes fields by the same digits.
const QStringList& TipiBarcode()
{
    static const QStringList tipi{
        QStringLiteral("01 - Altro"),  QStringLiteral("02 - Fornitore"), QStringLiteral("03 - Cliente"),
        QStringLiteral("04 - EAN-8"),  QStringLiteral("05 - EAN-13"),    QStringLiteral("06 - ISBN"),
        QStringLiteral("07 - CODE 39"), QStringLiteral("08 - CODABAR"),  QStringLiteral("09 - 2/5 INTERLEAVED"),
    };
    return tipi;
}

const QStringList& IndicatoriPrezzoPeso()
{
    static const QStringList voci{QStringLiteral("0 Nessuno"), QStringLiteral("1 Prezzo"), QStringLiteral("2 Peso")};
    return voci;
}

bool ConfrontaMaschera(const QString& CodArt, const QString& maschera)
{
    if (maschera == kMascheraTutti)
        return true;
    // Each of the 13 positions must hold the same character in both or be missing from both,
    // unless the mask has "*", which also takes a missing one. So "AB***********" takes "ABC",
    // while a mask of just "AB" refuses it at the third position.
    for (qsizetype i = 0; i < 13; ++i) {
        const bool haM = i < maschera.size();
        const bool haC = i < CodArt.size();
        if (haM && maschera[i] == u'*')
            continue;
        if (haM != haC || (haM && maschera[i] != CodArt[i]))
            return false;
    }
    return true;
}

std::optional<QString> AvanzaNumerico(const QString& codice, int passo, int larghezza)
{
    // Only the leading digits count and what follows them is dropped: in width 4 a step of 1 turns
    // "0099" into "0100" and "12AB" into "0013", while "9999" gives nothing because 10000 needs
    // five characters.
    const __int128 n = numeroIniziale(codice) + passo;
    if (n < 0)
        return std::nullopt;
    const QString t = testoNumero(n);
    if (t.size() > larghezza)
        return std::nullopt;
    return t.rightJustified(larghezza, u'0');
}

std::optional<QString> AvanzaAlfabetico(int16_t tipo, const QString& codice)
{
    if (codice.isEmpty())
        return std::nullopt;
    // Only the last character moves, with no carry to the one before. From "A9" the trials start
    // at character 58 and go up until VerificaBarcode accepts one.
    for (int k = codice.back().unicode() + 1; k <= 255; ++k) {
        QString candidato = codice;
        candidato.back() = QChar(k);
        QString prova = candidato + u'?';
        int16_t t = tipo;
        int16_t generato = 0;
        if (VerificaBarcode(t, prova, generato) == 1)
            return candidato;
    }
    return std::nullopt;
}

int ConfrontaCodici(const QString& a, const QString& b)
{
    // Digits are compared as text, so length cannot overflow anything: without leading zeros the
    // longer number is greater, and at equal length text order is number order. "0099" against
    // "100" is two digits against three, hence -1.
    if (soloCifre(a) && soloCifre(b)) {
        auto senzaZeri = [](const QString& s) {
            qsizetype i = 0;
            while (i + 1 < s.size() && s[i] == u'0')
                ++i;
            return s.mid(i);
        };
        const QString x = senzaZeri(a);
        const QString y = senzaZeri(b);
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        return x.compare(y);
    }
    return a.compare(b);
}

bool ArticoloEsiste(qintptr h, const QString& codice)
{
    Record articolo(A::type);
    articolo.set(A::InizioRec, QStringLiteral(" "));
    articolo.set(A::CodArt, rtrim(codice));
    return host::LetturaEqRec32(h, host::file::ANGART, 1, articolo.image(), 0) > 0;
}

Esito Genera(qintptr h, const Selezioni& s, const std::function<void(const Avanzamento&)>& avanzamento)
{
    Esito esito;
    QElapsedTimer orologio;
    orologio.start();
    if (s.Primobcode.isEmpty()) {
        errore(QStringLiteral("Impostare il campo Primo Barcode"));
        return esito;
    }
    int passo = 0;
    try {
        passo = vb::CInt(valore(s.Passo));
    } catch (const std::overflow_error&) {
        errore(QStringLiteral("Il passo deve essere compreso fra -32768 e 32767."));
        return esito;
    }
    if (s.Alfa) {
        QString prova = s.Primobcode + u'?';
        int16_t tipo = s.tipo;
        int16_t generato = 0;
        if (VerificaBarcode(tipo, prova, generato) == 0) {
            errore(QStringLiteral("Il codice a barre di partenza non e' valido."));
            return esito;
        }
    }
    // completo appends the check character itself, so an EAN-13 start must have 12 characters and
    // an EAN-8 start 7. Price and weight codes get none and are exempt.
    if (s.IndPrezzoPeso == 0 && ((s.tipo == tipo_barcode::Ean13 && s.Primobcode.size() != 12) ||
                                 (s.tipo == tipo_barcode::Ean8 && s.Primobcode.size() != 7))) {
        errore(QStringLiteral("Il codice a barre non deve contenere l'ultimo carattere di controllo."));
        return esito;
    }
    esito.avviato = true;
    // The first code fixes the width of the run: starting from "0001", numeric stepping can go no
    // further than "9999".
    const int larghezza = int(s.Primobcode.size());
    QString corrente = s.Primobcode;
    Avanzamento& conta = esito.conteggi;
    if (avanzamento)
        avanzamento(conta);

    Record articolo(A::type);
    const QString da = rtrim(s.daCodArt);
    articolo.set(A::CodArt, da.isEmpty() ? QStringLiteral(" ") : da);
    articolo.set(A::InizioRec, QStringLiteral(" "));
    const QString finale = rtrim(s.aCodArt);
    host::LetturaGenRec32(h, host::file::ANGART, 1, articolo.image());
    int16_t stato = host::SpGetErcode();
    bool limite = false;
    // The look-ups and writes in the body change the record manager's status too, so stato is
    // taken right after each article read and kept for the loop test.
    for (; stato == host::ErcodeFatto || stato == 9512 || stato == host::ErcodeChiaveMaggiore;
         stato = host::SpGetErcode()) {
        const QString codArt = articolo.get(A::CodArt);
        // Passing the last article or the last code is a normal end: limite keeps the check after
        // the loop from taking it for a failed read.
        if ((!finale.isEmpty() && rtrim(codArt) > finale) || oltreUltimo(s, corrente)) {
            limite = true;
            break;
        }
        const bool scelto = ConfrontaMaschera(codArt, s.SelArticoli) &&
                            (s.daGrMerc.isEmpty() || s.daGrMerc == articolo.get(A::GruppoMerc));
        if (scelto) {
            ++conta.ArtLetti;
            const auto aggiorna = [&] {
                conta.TempoTot = orologio.elapsed() / 1000;
                if (avanzamento)
                    avanzamento(conta);
            };
            // Taken before the look-ups, so that what they find still holds when the code is
            // written. It ends with this block, before the next article is read.
            Blocco blocco(h, s.Definitivo);
            if (s.Definitivo && !blocco.attivo()) {
                aggiorna();
                interruzione(QStringLiteral("I codici aggiuntivi non sono accessibili in scrittura.") + motivoArchivio());
                return esito;
            }
            bool assegna = !s.Unico || !articoloHaCodice(h, s, codArt);
            if (assegna) {
                // A code that exists already is passed over: the article gets the next free one.
                while (codiceEsiste(h, completo(s, corrente))) {
                    if (avanza(s, passo, larghezza, corrente) == Passo::Fermo)
                        return esito;
                    // Running past the last code while looking for a free one ends the run
                    // normally; this article is counted but gets no code.
                    if (oltreUltimo(s, corrente)) {
                        assegna = false;
                        break;
                    }
                }
                if (!assegna) {
                    aggiorna();
                    limite = true;
                    break;
                }
            }
            if (assegna) {
                const QString codice = completo(s, corrente);
                if (s.Definitivo) {
                    const Record nuovo = nuovoCodice(s, codice, codArt);
                    host::ScritturaRec32(h, host::file::CODAGG, nuovo.image());
                    // Taken before UnlockRec and the commit can change it. A failed commit is
                    // turned into an error status below, so that it is reported like a failed
                    // write.
                    int16_t scritto = host::SpGetErcode();
                    if (scritto == host::ErcodeFatto) {
                        host::UnlockRec(h, host::file::CODAGG, nuovo.image(), 1);
                        if (!blocco.conferma())
                            scritto = host::ErcodeErroreArchivio;
                    }
                    if (scritto != host::ErcodeFatto) {
                        aggiorna();
                        interruzione(QStringLiteral("Errore ") + QString::number(scritto) +
                                     QStringLiteral(" nella scrittura del codice ") + codice + u'.' + motivoArchivio());
                        return esito;
                    }
                }
                ++conta.CodaggIns;
                // The code is already written and counted at this point, so a stop here ends the
                // run without undoing it.
                if (avanza(s, passo, larghezza, corrente) == Passo::Fermo) {
                    aggiorna();
                    return esito;
                }
            }
            aggiorna();
        }
        host::LetturaNextRec32(h, host::file::ANGART, articolo.image(), 1);
    }
    // A read that failed is no end of the articles.
    if (!limite && stato != host::ErcodeFineLettura) {
        interruzione(QStringLiteral("Errore ") + QString::number(stato) +
                     QStringLiteral(" nella lettura degli articoli."));
        return esito;
    }
    esito.completo = true;
    return esito;
}

QString Trova(qintptr h, int16_t tipo, const QString& CodCliFor)
{
    const QString voce = TipiBarcode().value(tipo - 1);
    const QString scelto = voce.left(2);
    // Asks for the kind after the chosen one: "05 - EAN-13" gives 5, plus 1 is 6, padded to "06";
    // kind 9 gives "10". The read lands just behind the chosen kind, and the read backwards then
    // reaches its last record.
    const QString cercato = (QStringLiteral("00") + QString::number(qint64(valore(voce)) + 1)).right(2);
    Record r(C::type);
    r.set(C::TipoCodAgg3, cercato);
    // An EAN code no longer than its body has no check digit yet: taken whole, so that the proposal
    // keeps the width a run asks for.
    const qsizetype corpo = tipo == tipo_barcode::Ean8 ? 7 : tipo == tipo_barcode::Ean13 ? 12 : 0;
    const auto codiceDi = [tipo, corpo](const Record& x) {
        QString codice = rtrim(x.get(C::CodAggiuntivo3));
        // A 13-digit EAN-13 loses its last digit and a 12-digit one stays whole. For the later
        // kinds corpo is 0, so the last character goes whenever there is one; kinds below EAN-8
        // keep the whole code.
        if (tipo >= tipo_barcode::Ean8 && codice.size() > corpo)
            codice.chop(1);
        return codice;
    };
    // One past the code found, keeping its width.
    const auto successivo = [](const QString& codice) {
        const int larghezza = int(codice.size());
        const QString t = testoNumero(numeroIniziale(codice) + 1);
        return t.size() >= larghezza ? t : t.rightJustified(larghezza, u'0');
    };
    host::LetturaGenRec32(h, host::file::CODAGG, 3, r.image());
    if (r.get(C::TipoCodAgg3) == scelto)
        return successivo(codiceDi(r));
    host::LetturaPrevRec32(h, host::file::CODAGG, r.image(), 3);
    if (r.get(C::TipoCodAgg3) == scelto && rtrim(r.get(C::ClFoCodAgg3)) == CodCliFor &&
        host::SpGetErcode() == host::ErcodeFatto)
        return successivo(codiceDi(r));
    if (tipo == tipo_barcode::Ean8)
        return QStringLiteral("1111111");
    if (tipo == tipo_barcode::Ean13)
        return QStringLiteral("111111111111");
    return QStringLiteral("1");
}

}  // namespace cellarix::barmaker
