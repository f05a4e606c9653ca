/*
 * Reads a movement's causal and its counterpart from the record store and works out its quantity
 * in packs. leggi does the one read of a causal: the free ControllaCausale turns its failure into
 * a question to the user, while SenzaDomanda turns it into no value. CausaliLette keeps causals
 * that were found in two separate maps, one by text and one by stored bytes, always unswapped; a
 * reversal is swapped on the copy handed out. LeggiCliFor joins the master record with the
 * customer/supplier indicator.
 */
#include "registers/Causali.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include <cmath>
#include <stdexcept>

namespace cellarix::registri {

namespace {

// The answer travels in Causale::tipo. CausaleScartata is 0, which a causal read with indicator
// "0" carries too, so only letta tells the two apart.
int16_t chiedi(const QString& testo)
{
    ui::beep();
    const ui::Answer r = ui::messageBox(testo + QStringLiteral("\r\nVuoi Continuare ?"),
                                        QStringLiteral("Causale Mancante"), ui::Buttons::YesNo, ui::Icon::None);
    return r == ui::Answer::Yes ? CausaleScartata : CausaleInterrotta;
}

double valore(const QString& t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        // A number too large counts as 0, so the flag it came from is simply not set.
        return 0;
    }
}

}  // namespace

namespace {

// Takes its causal by value, so the entry in a cache stays unswapped. A type other than 1 and 2
// stays as it is, but the description still gets its prefix.
Causale scambia(Causale c)
{
    c.DesCau = QStringLiteral("Storno ") + c.DesCau;
    if (c.tipo == 1)
        c.tipo = 2;
    else if (c.tipo == 2)
        c.tipo = 1;
    return c;
}

}  // namespace

const QString& TestoTipo(int16_t tipo)
{
    static const QString cifre[] = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                    QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                                    QStringLiteral("8"), QStringLiteral("9")};
    if (tipo >= 0 && tipo <= 9)
        return cifre[tipo];
    // One text per thread, rewritten by each call outside 0 to 9 (9999, for instance): a caller
    // that keeps the result past the next such call must copy it.
    thread_local QString testo;
    testo = QString::number(tipo);
    return testo;
}

Causale CausaliLette::ControllaCausale(qintptr h, const QString& causale, bool storno)
{
    auto it = lette_.constFind(causale);
    if (it == lette_.constEnd()) {
        // Read with storno false whatever the caller asked: the entry serves both plain movements
        // and reversals, and the swap comes at the return.
        const Causale c = registri::ControllaCausale(h, causale, false);
        if (!c.letta)
            return c;
        it = lette_.insert(causale, c);
    }
    return storno ? scambia(*it) : *it;
}

Causale CausaliLette::ControllaCausale(qintptr h, QByteArrayView causale, bool storno)
{
    auto it = letteByte_.find(chiaveByte(causale));
    if (it == letteByte_.end()) {
        const Causale c = registri::ControllaCausale(h, cp1252::decode(causale), false);
        if (!c.letta)
            return c;
        // The key is a copy of the bytes, since the view belongs to the caller and may not outlive
        // the call.
        it = letteByte_.emplace(std::string(chiaveByte(causale)), c).first;
    }
    return storno ? scambia(it->second) : it->second;
}

namespace {

// The causal as read (letta), or not: then domanda, when given, gets what the user is asked.
Causale leggi(qintptr h, const QString& causale, QString* domanda)
{
    namespace C = rec::RecCaum;
    // The key fields are set in the same image that the read then fills, and the outcome is taken
    // from SpGetErcode before any other read can replace it.
    rec::Record r(C::type);
    r.set(C::InizioRec, u" ");
    r.set(C::CodTabella, u"CM ");
    r.set(C::CodCaum, causale);
    r.set(C::CodiceTabResto, u"");
    Causale c;
    host::LetturaEqRec32(h, 15, 1, r.image(), 0);
    if (host::SpGetErcode() != host::ErcodeFatto) {
        if (domanda)
            *domanda = QStringLiteral("Attenzione, la Causale ") + causale +
                       QStringLiteral(" non esiste; il movimento verra' scartato");
        return c;
    }
    const QString indicatore = r.get(C::SegnoCausale);
    // isDigit accepts decimal digits of other scripts too; the limit at 0x7f leaves "0" to "9", so
    // digitValue gives 0 to 9.
    if (indicatore.isEmpty() || !indicatore[0].isDigit() || indicatore[0].unicode() > 0x7f) {
        // The indicator says neither load nor unload: the movement cannot be counted.
        if (domanda)
            *domanda = QStringLiteral("Attenzione, la Causale ") + causale +
                       QStringLiteral(" ha il tipo di carico/scarico non valido; il movimento verra' scartato");
        return c;
    }
    // Filled only after both checks: a failed read returns the defaults, with tipo 0 and letta
    // false.
    c.DesCau = r.get(C::DescrCausale);
    c.FlCausVin = cp1252::decode(r.image().mid(51, 1));
    c.tipo = int16_t(indicatore[0].digitValue());
    c.letta = true;
    return c;
}

}  // namespace

// Shares letteByte_ with the byte form of ControllaCausale, so a causal found by either is not
// read again by the other. A failure is not kept, and a later ControllaCausale reads it again and
// asks.
std::optional<Causale> CausaliLette::SenzaDomanda(qintptr h, QByteArrayView causale, bool storno)
{
    auto it = letteByte_.find(chiaveByte(causale));
    if (it == letteByte_.end()) {
        const Causale c = leggi(h, cp1252::decode(causale), nullptr);
        if (!c.letta)
            return std::nullopt;
        it = letteByte_.emplace(std::string(chiaveByte(causale)), c).first;
    }
    return storno ? scambia(it->second) : it->second;
}

Causale ControllaCausale(qintptr h, const QString& causale, bool storno)
{
    QString domanda;
    Causale c = leggi(h, causale, &domanda);
    if (!c.letta) {
        // The user's answer replaces the type, and storno has no effect on a causal that was not
        // read.
        c.tipo = chiedi(domanda);
        return c;
    }
    return storno ? scambia(c) : c;
}

double CalcolaQta(double qtamov)
{
    return qtamov;
}

double CalcolaQtaConfezioni(double qtamov, const QString& liber7, const QString& liber8, int16_t liber14)
{
    return Confezioni(liber7, liber8, liber14)(qtamov);
}

// The flags are compared as numbers, not as texts. Both need at least 2 pieces, so the division
// never meets a zero.
Confezioni::Confezioni(const QString& liber7, const QString& liber8, int16_t liber14)
    : moltiplica(valore(liber7) == 1 && liber14 > 1), divide(valore(liber8) == 1 && liber14 >= 2), pezzi(liber14)
{
}

double Confezioni::operator()(double qtamov) const
{
    double q = qtamov;
    if (moltiplica)
        q = std::trunc(double(pezzi) * qtamov);
    // Starts again from qtamov, not from the product: with 6 pieces, 13 gives 78 when multiplied
    // and 2 when divided, and 2 when both flags are set. With neither flag the quantity keeps its
    // decimals.
    if (divide)
        q = std::trunc(qtamov / double(pezzi));
    return q;
}

QString TipoCliFor(const QString& indicatore)
{
    const QString i = indicatore.trimmed().toUpper();
    if (i == QLatin1String("1") || i == QLatin1String("C"))
        return QStringLiteral("C");
    if (i == QLatin1String("2") || i == QLatin1String("F"))
        return QStringLiteral("F");
    // The empty kind makes LeggiCliFor skip the customer/supplier read.
    return QString();
}

Controparte LeggiCliFor(qintptr h, const QString& codclfoc, const QString& IndCliFoc, bool conIndicatore)
{
    namespace N = rec::RecAnagra;
    namespace CF = rec::RecClifor;
    Controparte c;
    rec::Record a(N::type);
    a.set(N::InizioRec, u" ");
    a.set(N::CodClienteAna, codclfoc);
    host::LetturaEqRec32(h, 0, 1, a.image(), 0);
    if (host::SpGetErcode() != host::ErcodeFatto) {
        // The "0" holds the indicator's place, so the first character can be read the same way
        // whether or not the code was found. Address and nation stay empty.
        c.testo = (conIndicatore ? QStringLiteral("0") : QString()) +
                  QStringLiteral("Errore cliente non trovato in anagrafica");
        return c;
    }
    c.trovata = true;
    const QString nome = a.get(N::RagioneSociale);
    c.indirizzo = a.get(N::IndirizzoAna);
    c.Stato = a.get(N::CodNazione);
    if (!conIndicatore) {
        c.testo = nome;
        return c;
    }
    // The blank stands both when the kind is unknown and when the record is missing; neither makes
    // the counterpart not found.
    QString indicatore = QStringLiteral(" ");
    const QString tipo = TipoCliFor(IndCliFoc);
    if (!tipo.isEmpty()) {
        rec::Record cf(CF::type);
        cf.set(CF::InizioRec, u" ");
        cf.set(CF::TipoClFo, tipo);
        cf.set(CF::CodClienteAna, codclfoc);
        host::LetturaEqRec32(h, 3, 1, cf.image(), 0);
        if (host::SpGetErcode() == host::ErcodeFatto)
            indicatore = cp1252::decode(cf.image().mid(220, 1));
    }
    c.testo = indicatore + nome;
    return c;
}

}  // namespace cellarix::registri
