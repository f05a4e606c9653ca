/*
 * Posts the movements of one operation to the host's warehouse file as fixed-width rows, and works
 * out the quantity formulas typed by the user. PropostaNumero reads a letter's counter without
 * reserving a number. RegistraOperazione later reads the counter again under lock and settles the
 * number there. It first checks all the rows, composing each with ComponiRiga, and then writes
 * them and the counter in one transaction. The formula side is separate: RisolviFormula replaces
 * the letters with values and hands the text to Calcola. The parameter file and the deposit used
 * for proposals come from the single object behind stato().
 */
#include "VELMCOPS/Cantina.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/movimenti/Movimenti.h"
#include "platform/ui/Ui.h"
#include "platform/win/PuntoDiArresto.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/host/ContatoreDocumenti.h"
#include "shared/host/UnitaEsclusiva.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "shared/text/VbText.h"

#include <cmath>

namespace cellarix::velmcops {

// One instance for the whole program, built at the first call; callers receive a reference, so a
// change made through it is seen by the others.
Stato& stato()
{
    static Stato s;
    return s;
}

// The default passed for a missing key is an empty string, so the caller cannot tell a missing key
// from an empty one.
QString Parametro(const QString& sezione, const QString& chiave)
{
    return LeggiStringaIni(chiave, QString(), sezione, stato().FileParametri);
}

// ---- Numbers ----

std::optional<double> NumeroRegionale(const QString& testo)
{
    return vb::CDbl(testo);
}

// The "0" in front makes an empty text read as 0 and ",5" as 0,5. It spoils a signed text, since
// "-5" becomes "0-5", so the text is then tried as it stands. What still is no number counts as 0.
double Numero(const QString& testo)
{
    if (const auto v = vb::CDbl(QLatin1Char('0') + testo))
        return *v;
    return vb::CDbl(testo).value_or(0);
}

// The first point is taken as a decimal comma, so "1.5" becomes "1,50000". A text that is no
// number comes back unformatted, but with that point already replaced.
QString FormattaQta(QString testo)
{
    const qsizetype punto = testo.indexOf(QLatin1Char('.'));
    if (punto >= 0)
        testo[punto] = QLatin1Char(',');
    const auto v = vb::CDbl(testo);
    return v ? vb::Format(*v, u"#0.00000") : testo;
}

// Unlike FormattaQta, it leaves a point as it is before the conversion. A text that is no number
// is returned unchanged.
QString FormattaValore(const QString& testo)
{
    const auto v = vb::CDbl(testo);
    return v ? vb::Format(*v, u"#,0.00") : testo;
}

// Str keeps a leading place for the sign and uses a point whatever the regional settings. The cut
// at 15 characters, the width of the row's number fields, drops decimals: 10/3 is written as "
// 3.333333333333". It is harmless only for values that EntraNellaRiga accepts.
QString TestoInvariante(double valore)
{
    return vb::Str(valore).left(15);
}

// Tells whether TestoInvariante can cut the value without changing its size: decimals may be lost,
// whole digits may not.
bool EntraNellaRiga(double valore)
{
    if (!std::isfinite(valore))
        return false;
    const QString t = vb::Str(valore);
    // Cutting a text in exponent form could drop the exponent and leave a completely different
    // number.
    if (t.contains(QLatin1Char('E'), Qt::CaseInsensitive))
        return false;
    const qsizetype punto = t.indexOf(QLatin1Char('.'));
    // The characters before the point include the sign place, so 14 whole digits fit and 15 do
    // not.
    return (punto < 0 ? t.size() : punto) <= 15;
}

// ---- Causals and counters ----

Causale LeggiCausale(qintptr h, const QString& codice)
{
    // The key is built from three padded parts, the table code, the causal's three characters and
    // seven blanks; each must keep its width for the equal-key read to match.
    rec::Record r(rec::RecCaum::type);
    r.set(rec::RecCaum::CodTabella, QStringLiteral("CM "));
    r.set(rec::RecCaum::CodCaum, vb::padCut(codice, 3));
    r.set(rec::RecCaum::CodiceTabResto, QStringLiteral("       "));
    Causale c;
    if (host::LetturaEqRec32(h, host::file::TABCOM, 1, r.image(), 0) <= 0 || host::SpGetErcode() != 0) {
        ui::beep();
        ui::messageBox(QStringLiteral("Attenzione, la Causale ") + codice + QStringLiteral(" non esiste. Impossibile Proseguire"),
                       kTitolo);
        return c;
    }
    // Set only after a successful read, so a caller must check it before using the description or
    // the type.
    c.esiste = true;
    c.descrizione = r.get(rec::RecCaum::DescrCausale);
    c.tipo = int16_t(vb::Val(r.get(rec::RecCaum::SegnoCausale)));
    return c;
}

// Gives the counter's value plus one, or an empty text when there is no letter or the counter
// cannot be read. Two stations can receive the same proposal, because nothing is held;
// RegistraOperazione resolves that when it posts.
QString PropostaNumero(qintptr h, const QString& lettera)
{
    if (lettera.trimmed().isEmpty())
        return QString();
    ContatoreDocumenti c(h, stato().DepositoLavoro, lettera);
    switch (c.Leggi(false, true)) {
    case ContatoreDocumenti::Lettura::Letto:
        return QString::number(qint64(c.valore()) + 1);
    case ContatoreDocumenti::Lettura::NonCreato: {
        // Refused by the store (held by another program past the wait): said why.
        const host::GuastoArchivio g = host::SpGetGuasto();
        if (g.tipo == host::Guasto::Nessuno)
            ui::messageBox(MessaggioContatore(QStringLiteral("creato"), lettera, stato().DepositoLavoro), kTitolo);
        else
            ui::messageBox(MessaggioContatore(QStringLiteral("creato"), lettera, stato().DepositoLavoro) +
                               QStringLiteral(": ") + CausaRifiuto(g),
                           kTitolo, ui::Buttons::OK, ui::Icon::Exclamation);
        break;
    }
    default:
        break;
    }
    return QString();
}

// ---- Movement rows ----

bool RigaDiNota(const QString& articolo)
{
    // The comparison is exact apart from outer blanks, so "-c" is treated as an article code. Note
    // rows skip the article read and the size checks in RegistraOperazione.
    return articolo.trimmed() == QLatin1String("-C");
}

namespace {

// The text is padded or cut to the field's width before it replaces the bytes. A replacement of
// another length would shift every field after it.
void metti(QByteArray& riga, int pos, int larghezza, const QString& testo)
{
    riga.replace(pos, larghezza, cp1252::encode(vb::padCut(testo, larghezza)));
}

// Expects dd/mm/yyyy and picks the parts by position: "10/01/2024" becomes "20240110".
QString dataInvertita(const QString& data)
{
    return data.mid(6, 4) + data.mid(3, 2) + data.mid(0, 2);
}

QString spazi(int n)
{
    return QString(n, QLatin1Char(' '));
}

}  // namespace

// Composes one row without reading or writing any file. For an article row the caller must pass
// the image of the article record already read; for a note row that argument is not used.
QByteArray ComponiRiga(const Movimento& m, const Documento& d, const QByteArray& articolo)
{
    // Positions that no call below fills, 233-311, 341-349 and 387-399, keep these zero bytes; the
    // other fields are overwritten with text or blanks.
    QByteArray riga(400, '\0');
    const bool nota = RigaDiNota(m.articolo);
    // A note's number is tried only with the "0" in front, so a signed or unreadable text counts
    // as 0. An article row goes through Numero, which keeps the sign.
    double valore = nota ? vb::CDbl(QLatin1Char('0') + m.valore).value_or(0) : Numero(m.valore);
    const double quantita = nota ? vb::CDbl(QLatin1Char('0') + m.quantita).value_or(0) : Numero(m.quantita);
    // The replacement comes before the unit price is worked out: quantity 4 with value 0 is
    // written with value 1 and unit price .25.
    if (!nota && valore == 0)
        valore = 1;  // an article row never carries a zero value
    const QString testoValore = TestoInvariante(valore);
    metti(riga, 0, 3, d.deposito);
    metti(riga, 3, 13, m.articolo.trimmed());
    metti(riga, 24, 3, m.causale);
    metti(riga, 34, 15, TestoInvariante(quantita));
    metti(riga, 49, 15, testoValore);
    if (nota) {
        const QString tipo = m.tipoNota.trimmed();
        QString descrizione;
        // The type chooses the wording: none leaves the note alone, "LOTTO" puts a lot prefix
        // before it, and any other type is itself printed after "del". The field then keeps the
        // first 30 characters.
        if (tipo.isEmpty())
            descrizione = m.nota;
        else if (tipo == QLatin1String("LOTTO"))
            descrizione = QStringLiteral("Lotto n. ") + m.nota;
        else
            descrizione = QStringLiteral("Aut CCIAAN ") + m.nota + QStringLiteral(" del ") + m.tipoNota;
        metti(riga, 84, 30, descrizione);
        metti(riga, 114, 30, QStringLiteral(" "));
        metti(riga, 189, 15, QStringLiteral("0"));
        metti(riga, 165, 2, spazi(2));
        metti(riga, 211, 3, spazi(3));
    } else {
        const rec::Record a(rec::RecAngart::type, articolo);
        metti(riga, 84, 30, a.get(rec::RecAngart::DescrArt));
        metti(riga, 114, 30, a.get(rec::RecAngart::DescrArt2));
        // A zero quantity has no unit price: it stays at zero rather than divide by it.
        metti(riga, 189, 15, TestoInvariante(quantita != 0 ? valore / quantita : 0));
        metti(riga, 165, 2, a.get(rec::RecAngart::UnMisPrinc));
        metti(riga, 211, 3, a.get(rec::RecAngart::CodIvaArt));
    }
    const QString data = dataInvertita(d.data).trimmed();
    metti(riga, 16, 8, data);
    metti(riga, 151, 8, data);
    metti(riga, 27, 6, d.numero);
    // The blank in front supplies the character when the letter is empty; with a longer text the
    // last character is taken.
    metti(riga, 33, 1, (QLatin1Char(' ') + d.alfa).right(1));
    metti(riga, 64, 1, QStringLiteral("3"));
    metti(riga, 65, 6, QStringLiteral("000000"));
    metti(riga, 145, 6, QStringLiteral("000000"));
    metti(riga, 312, 15, testoValore);
    metti(riga, 327, 12, QStringLiteral("1"));
    // These fields carry no data here but must hold blanks instead of the zero bytes the row
    // started with.
    for (const auto& [pos, larghezza] : {std::pair{71, 6}, {80, 1}, {81, 3}, {144, 1}, {160, 2}, {162, 3}, {175, 7},
                                        {182, 6}, {188, 1}, {204, 7}, {214, 3}, {217, 7}, {224, 3}, {227, 6},
                                        {339, 2}, {350, 20}, {370, 1}, {371, 1}, {372, 15}})
        metti(riga, pos, larghezza, QString());
    for (const int pos : {77, 78, 79, 159})
        metti(riga, pos, 1, QStringLiteral("1"));
    metti(riga, 167, 8, QStringLiteral("1"));
    return riga;
}

// Returns 0 when everything is posted, otherwise the number of refused rows, or 1 for a failure
// that concerns the whole operation. On success d.numero holds the number actually used, which can
// differ from the one passed in.
int RegistraOperazione(qintptr h, Documento& d, const QList<Movimento>& righe)
{
    if (host::ExOpenF_RMov(h, 1) == 0) {
        ui::messageBox(QStringLiteral("Errore di apertura dei files necessari per l'importazione."), QStringLiteral("ERRORE"));
        return 1;
    }
    int errori = 0;
    QList<QByteArray> pronte;
    // Every row is checked before anything is written, and a refused row does not stop the loop,
    // so the user is told about each one in a single attempt.
    for (const Movimento& m : righe) {
        const QString codice = vb::padCut(m.articolo.trimmed(), 13);
        QByteArray articolo;
        if (!RigaDiNota(m.articolo)) {
            rec::Record a(rec::RecAngart::type);
            a.set(rec::RecAngart::CodArt, m.articolo.trimmed());
            if (host::LetturaEqRec32(h, host::file::ANGART, 1, a.image(), 0) <= 0 || host::SpGetErcode() != 0) {
                ui::messageBox(QStringLiteral("Si è verificato un errore nella lettura dell'articolo ") + codice +
                                   QStringLiteral("Impossibile Generare il movimento di magazzino"),
                               kTitolo);
                ++errori;
                continue;
            }
            articolo = a.image();
            // A number the row cannot carry would be posted as another one.
            const double q = Numero(m.quantita);
            const double v = Numero(m.valore);
            // The unit price is checked too, because it can be too long when its parts are not:
            // value 1000000000000 with quantity 0.001 gives 1000000000000000. Testing q first
            // avoids dividing by zero.
            if (!EntraNellaRiga(q) || !EntraNellaRiga(v) || (q != 0 && !EntraNellaRiga(v / q))) {
                ui::messageBox(QStringLiteral("Il movimento di magazzino relativo all'articolo ") + codice +
                                   QStringLiteral(" ha una quantità o un valore troppo grande. Impossibile Generare il "
                                                  "movimento di magazzino"),
                               kTitolo);
                ++errori;
                continue;
            }
        }
        QByteArray riga = ComponiRiga(m, d, articolo);
        QByteArray esiti = QByteArray(100, '0') + QByteArray(1, '\0');
        if (host::ExS_ValidateRMov(h, riga, esiti, 1) != 0) {
            ui::beep();
            ui::messageBox(QStringLiteral("Si sono riscontrati errori o incoerenze nella scrittura del movimento di "
                                          "magazzino relativa all'articolo ") + codice,
                           kTitolo);
            ++errori;
            continue;
        }
        pronte.append(riga);
    }
    // One refused row stops the whole operation: with three rows and one refused, the two good
    // ones are not written either.
    if (errori > 0) {
        ui::messageBox(QStringLiteral("Nessun movimento dell'operazione è stato registrato."), kTitolo);
        return errori;
    }
    const QString nessuno = QStringLiteral(" Nessun movimento dell'operazione è stato registrato.");
    // One unit: a row refused at writing takes back those written before it, and the number stored
    // in the counter is the one the rows carry.
    if (!host::IniziaTransazione(h)) {
        const host::GuastoArchivio g = host::SpGetGuasto();
        ui::messageBox(QStringLiteral("Impossibile registrare i movimenti di magazzino: ") + CausaRifiuto(g) +
                           (g.tipo == host::Guasto::InUso ? QString() : nessuno),
                       kTitolo, ui::Buttons::OK, ui::Icon::Exclamation);
        return 1;
    }
    // The transaction is undone before the message appears, so it does not stay open while the box
    // waits for the user. The returned 1 lets a caller leave with "return annulla(...)".
    const auto annulla = [&](const QString& motivo) {
        host::AnnullaTransazione(h);
        ui::messageBox(motivo + nessuno, kTitolo);
        return 1;
    };
    const QString scelto = d.numero;
    // Stays empty for a document without a letter: its number is then used as given and no counter
    // is touched.
    std::optional<ContatoreDocumenti> contatore;
    if (!d.alfa.trimmed().isEmpty()) {
        // Locked until the unit ends: whoever posts under the same letter meanwhile waits for this number.
        contatore.emplace(h, d.deposito, d.alfa);
        const auto letto = contatore->Leggi(true, true);
        if (letto != ContatoreDocumenti::Lettura::Letto && letto != ContatoreDocumenti::Lettura::Creato)
            return annulla(MessaggioContatore(QStringLiteral("aggiornato"), d.alfa, d.deposito) +
                           (letto == ContatoreDocumenti::Lettura::Bloccato
                                ? QStringLiteral(": è in uso su un'altra postazione.")
                                : QStringLiteral(".")));
        // Only a proposal the user left unchanged is renumbered; a number typed by hand is kept.
        // If 13 was proposed and another station has since used it, the counter reads 13 and this
        // operation takes 14.
        if (!d.proposto.trimmed().isEmpty() && d.numero.trimmed() == d.proposto.trimmed()) {
            d.numero = QString::number(qint64(contatore->valore()) + 1);
            // The rows were composed with the earlier number, so the new one must be put into each
            // of them before writing.
            for (QByteArray& riga : pronte)
                metti(riga, 27, 6, d.numero);
        }
    }
    for (QByteArray& riga : pronte) {
        QByteArray esiti = QByteArray(100, '0') + QByteArray(1, '\0');
        if (host::ExS_ToRMov(h, riga, esiti, 1, 0, 0) != 0)
            return annulla(QStringLiteral("Il movimento di magazzino relativo all'articolo ") +
                           cp1252::decode(riga.mid(3, 13)) + QStringLiteral(" non è stato registrato."));
        PuntoDiArresto("registrazione");
    }
    if (contatore) {
        const auto usato = int32_t(vb::Val(d.numero));
        // The counter only moves forward: posting number 7 by hand while it stands at 12 leaves it
        // at 12.
        if (usato > contatore->valore() && !contatore->Registra(usato))
            return annulla(MessaggioContatore(QStringLiteral("aggiornato"), d.alfa, d.deposito) + QLatin1Char('.'));
        contatore->Rilascia();
    }
    if (!host::ConfermaTransazione(h)) {
        host::AnnullaTransazione(h);
        ui::messageBox(QStringLiteral("Impossibile registrare i movimenti di magazzino.") + nessuno, kTitolo);
        return 1;
    }
    // Told only after the transaction is confirmed, so the number shown is the one really stored.
    if (d.numero != scelto)
        ui::messageBox(QStringLiteral("Il numero ") + scelto.trimmed() +
                           QStringLiteral(" è stato usato da un'altra operazione nel frattempo: l'operazione è stata "
                                          "registrata con il numero ") +
                           d.numero + QLatin1Char('.'),
                       kTitolo);
    return 0;
}

// ---- Quantity formulas ----

QString TestoNumero(double valore)
{
    // Same text as Str without the sign place and uncut, so arrotondato can read it back with Val.
    return vb::Str(valore).trimmed();
}

namespace {

// One element of a formula. A number uses valore; an operator or a negation uses priorita.
// Brackets never become elements, as their depth is already counted in the priority.
struct Gettone {
    enum Tipo { Numero, Operatore, Negazione } tipo;
    double valore = 0;
    QChar op;
    int priorita = 0;
};

bool operatore(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('/');
}

// The value rounded as its number text is: every intermediate result keeps 15 significant digits.
double arrotondato(double v)
{
    return vb::Val(TestoNumero(v));
}

}  // namespace

// Puts the formula into postfix order, operands before their operator, and then evaluates it with
// a stack. The argument is replaced only on success. A malformed text or a division by zero beeps
// and returns false, while too many elements or a missing operand throw ErroreFormula.
bool Calcola(QString& espressione)
{
    QString e = espressione;
    // Only the first comma becomes a point. A second one is refused in the loop below as an
    // unknown character, and so is a blank.
    const qsizetype virgola = e.indexOf(QLatin1Char(','));
    if (virgola >= 0)
        e[virgola] = QLatin1Char('.');
    e = e.toLower();
    const qsizetype n = e.size();
    // Past the end it gives a null character, which the checks below use to recognise an operator
    // or an open bracket left at the end.
    const auto dopo = [&](qsizetype i) { return i + 1 < n ? e[i + 1] : QChar(); };
    const auto rifiuta = [] {
        ui::beep();
        return false;
    };

    QList<Gettone> uscita, attesa;
    int profondita = 0, gettoni = 0;
    // Each bracket counts as well: "(1+2)*3" has 7 elements.
    const auto conta = [&] {
        if (++gettoni > 26)
            throw ErroreFormula(9, QStringLiteral("ha più di 26 elementi tra numeri, operatori e parentesi"));
    };
    QString numero;
    int punti = 0;
    // Called wherever a number may end. With no digits pending it has nothing to do and succeeds;
    // two points in one number, as in "1.2.3", make it fail.
    const auto chiudiNumero = [&]() -> bool {
        if (numero.isEmpty())
            return true;
        if (punti >= 2)
            return false;
        conta();
        uscita.append({Gettone::Numero, vb::Val(numero), QChar(), 0});
        numero.clear();
        punti = 0;
        return true;
    };

    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = e[i];
        const QChar s = dopo(i);
        if (c.isDigit() && c.unicode() < 128) {
            // There is no implied multiplication: "2(3)" is refused here and "(2)3" at the closing
            // bracket.
            if (s == QLatin1Char('('))
                return rifiuta();
            numero += c;
        } else if (c == QLatin1Char('.')) {
            if (!(s.isDigit() && s.unicode() < 128))
                return rifiuta();
            numero += c;
            ++punti;
        } else if (operatore(c) || c == QLatin1Char('(') || c == QLatin1Char(')')) {
            if (!chiudiNumero())
                return rifiuta();
            if (operatore(c)) {
                // Two operators in a row are refused, so a negative factor needs brackets:
                // "2*(-3)" and not "2*-3".
                if (s.isNull() || s == QLatin1Char(')') || operatore(s))
                    return rifiuta();
                // A minus at the start or after "(" changes the sign of what follows. A plus at
                // the start is still an ordinary operator, so "+5" ends in the missing-operand
                // error.
                const bool inizio = i == 0 || e[i - 1] == QLatin1Char('(');
                Gettone g{Gettone::Operatore, 0, c, 0};
                if (c == QLatin1Char('-') && inizio) {
                    g.tipo = Gettone::Negazione;
                    g.priorita = profondita * 3 + 3;
                } else {
                    // Each bracket level adds 3, so the weakest operator inside, at 4, outranks
                    // the strongest outside, at 3. In "2*(4-1)" the minus has 4 and the product 2,
                    // so the subtraction is done first.
                    g.priorita = profondita * 3 + (c == QLatin1Char('*') || c == QLatin1Char('/') ? 2 : 1);
                }
                conta();
                // Equal priorities also leave the waiting list, which makes the operators work
                // from left to right: "8-3-2" gives 3. With a strict comparison it would give 7.
                while (!attesa.isEmpty() && attesa.last().priorita >= g.priorita)
                    uscita.append(attesa.takeLast());
                attesa.append(g);
            } else if (c == QLatin1Char('(')) {
                if (s.isNull() || s == QLatin1Char(')') || s == QLatin1Char('+') || s == QLatin1Char('*') ||
                    s == QLatin1Char('/'))
                    return rifiuta();
                conta();
                ++profondita;
            } else {
                if ((s.isDigit() && s.unicode() < 128) || s == QLatin1Char('.') || s == QLatin1Char('('))
                    return rifiuta();
                conta();
                // A ")" before its "(" would leave the evaluation without its operands.
                if (--profondita < 0)
                    return rifiuta();
            }
        } else {
            return rifiuta();
        }
    }
    if (!chiudiNumero() || profondita != 0)
        return rifiuta();
    while (!attesa.isEmpty())
        uscita.append(attesa.takeLast());

    QList<double> pila;
    for (const Gettone& g : uscita) {
        if (g.tipo == Gettone::Numero) {
            pila.append(g.valore);
            continue;
        }
        if (g.tipo == Gettone::Negazione) {
            if (pila.isEmpty())
                throw ErroreFormula(9, QStringLiteral("ha un operatore senza il numero su cui operare"));
            pila.last() = arrotondato(-pila.last());
            continue;
        }
        if (pila.size() < 2)
            throw ErroreFormula(9, QStringLiteral("ha un operatore senza il numero su cui operare"));
        // The right operand was pushed last, so it comes off first; swapping the two would invert
        // subtractions and divisions.
        const double destro = pila.takeLast();
        const double sinistro = pila.takeLast();
        double r = 0;
        switch (g.op.unicode()) {
        case '+': r = sinistro + destro; break;
        case '-': r = sinistro - destro; break;
        case '*': r = sinistro * destro; break;
        default:
            // A division by zero has no value: the formula is refused rather than posting a wrong quantity.
            if (destro == 0)
                return rifiuta();
            r = sinistro / destro;
        }
        // Rounding at each step keeps binary residues out of the result: 0.1+0.2 goes on as .3.
        pila.append(arrotondato(r));
    }
    // An empty text gets here with nothing on the stack; RisolviFormula returns before calling
    // with one.
    if (pila.size() != 1)
        throw ErroreFormula(9, QStringLiteral("ha un operatore senza il numero su cui operare"));
    espressione = TestoNumero(pila.first());
    return true;
}

// Gives an empty text for a blank formula, no value when Calcola refuses it, otherwise the result
// as text. An ErroreFormula thrown by Calcola passes through to the caller.
std::optional<QString> RisolviFormula(const QString& formula, const ChiediValore& chiedi)
{
    const QString origine = formula.toUpper();
    QString risolto;
    for (qsizetype k = 0; k < origine.size(); ++k) {
        const QChar c = origine[k];
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            risolto += chiedi(c, risolto + origine.mid(k));
        else
            risolto += c;
    }
    if (risolto.trimmed().isEmpty())
        return QString();
    if (!Calcola(risolto))
        return std::nullopt;
    return risolto;
}

}  // namespace cellarix::velmcops
