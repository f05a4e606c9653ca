// The printing of the six statistics: the rows of the scan as value lines, with their totals, and the
// agents' assignments read and stored again row by row.
#include "VELMSTAT/Assegnazioni.h"
#include "VELMSTAT/Formati.h"
#include "VELMSTAT/Statistiche.h"
#include "VELMSTAT/Tabelle.h"
#include "shared/helpers/Date.h"
#include "shared/text/VbText.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace cellarix::velmstat {

namespace {

// Indexed by the month's own number, so entry 0 is an empty filler. Entry 13 names the total row
// that StampaMensile prints after December.
const QString kMesi[14] = {
    QString(),
    QStringLiteral("Gennaio"), QStringLiteral("Febbraio"), QStringLiteral("Marzo"),    QStringLiteral("Aprile"),
    QStringLiteral("Maggio"),  QStringLiteral("Giugno"),   QStringLiteral("Luglio"),   QStringLiteral("Agosto"),
    QStringLiteral("Settembre"), QStringLiteral("Ottobre"), QStringLiteral("Novembre"), QStringLiteral("Dicembre"),
    QStringLiteral("Totale"),
};

// A code taken as a whole number and written with six digits; a code that is no number is a type
// mismatch, as its conversion raises one.
QString seiCifre(const QString& chiave)
{
    // Digits must come first: "12", "-3" and "12." pass, while an empty text, ".5", "1e3" and
    // "12,5" do not match and raise error 13 below.
    static const QRegularExpression numero(QStringLiteral("^[+-]?\\d+(\\.\\d*)?$"));
    const QString t = chiave.trimmed();
    if (!numero.match(t).hasMatch())
        throw ErroreRuntime{13, u"Tipo non corrispondente"_qs};
    // Half a unit is added before the cut to a whole number, so "12.5" gives "000013". The 6 is
    // only a minimum width, and right(6) keeps the last six digits of a longer code: "1234567"
    // gives "234567".
    return QStringLiteral("%1").arg(qint64(t.toDouble() + 0.5), 6, 10, QLatin1Char('0')).right(6);
}

// A line put together in a buffer of its own, then handed to the output in one string: appending to
// the string cell by cell costs more than the cells.
class Linea {
public:
    // Cells go into the fixed buffer until one does not fit; from then on the whole line lives in
    // lunga_. The text is copied before the call returns, so a cell may be a view of a temporary.
    Linea& operator<<(QStringView t)
    {
        // lunga_ being null is the sign that the buffer is still in use. With 510 characters held
        // and 5 more coming, the 510 move to lunga_ first and the 5 follow, so nothing is cut and
        // the order is kept. Later cells must go the same way even if they are short.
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
    // The view points at the parameter itself, which is good only because the other operator
    // copies the character before returning.
    Linea& operator<<(char16_t c) { return *this << QStringView(&c, 1); }
    // The line into riga, whose memory serves again.
    void in(QString& riga) const
    {
        if (!lunga_.isNull()) {
            riga = lunga_;
            return;
        }
        // The size is set before the copy, as the copy writes straight into the string's memory.
        // Only the first n_ characters of b_ have ever been written, so no more than those may be
        // read.
        riga.resize(n_);
        std::memcpy(reinterpret_cast<char16_t*>(riga.data()), b_.data(), size_t(n_) * sizeof(char16_t));
    }

private:
    // Left without initial values on purpose of speed alone: n_ tells how much of it is valid.
    std::array<char16_t, 512> b_;
    qsizetype n_ = 0;
    QString lunga_;  // a line longer than the buffer
};


// An average price's cell as Cella makes it of its text (tipo 2, 8 places, 2 decimals), without the
// strings of the general way: a value's text is a number, so one too wide is all "*".
void cellaMedio(Linea& riga, double v)
{
    char16_t rapido[24];
    qsizetype n = 0;
    // The quick way is tried only from 0.01 upwards in size. Smaller values, zero, and those that
    // dueDecimaliRapidi turns down go through the text and the format below.
    if (std::fabs(v) >= 0.01 && dueDecimaliRapidi(v, rapido, n)) {
        if (n > 8) {
            riga << QStringView(u"********");
            return;
        }
        for (qsizetype i = n; i < 8; ++i)
            riga << u' ';
        riga << QStringView(rapido, n);
        return;
    }
    static const QString schema = QStringLiteral("########0.00");
    QString testo = TestoDouble(v).trimmed();
    // A value whose text reads as zero keeps that text and is not put through the schema, so it
    // does not become "0.00".
    if (const double numero = val(testo); numero != 0)
        testo = vb::Format(numero, schema);
    if (testo.size() > 8) {
        riga << QStringView(u"********");
        return;
    }
    for (qsizetype i = testo.size(); i < 8; ++i)
        riga << u' ';
    riga << testo;
}

// The cell of a code as Cella makes it (tipo 0), appended: a code of printable ASCII characters
// and blanks, as codes are, is trimmed of its blanks alone without a string of its own.
void cellaCodice(Linea& riga, QStringView codice, int larghezza)
{
    // Tabs, control characters and anything beyond ASCII fail this test and are left to Cella,
    // since the quick way below knows only the plain blank.
    const bool semplice =
        std::all_of(codice.begin(), codice.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
    if (!semplice) {
        riga << Cella(codice.toString(), 0, int16_t(larghezza));
        return;
    }
    qsizetype da = 0, a = codice.size();
    while (da < a && codice[da] == u' ')
        ++da;
    // The bound is da and not 0, so for a code made only of blanks both ends meet and the slice is
    // empty, never negative in length.
    while (a > da && codice[a - 1] == u' ')
        --a;
    const QStringView testo = codice.sliced(da, std::min<qsizetype>(a - da, larghezza));
    riga << testo;
    for (qsizetype i = testo.size(); i < larghezza; ++i)
        riga << u' ';
}

}  // namespace

// --- monthly and agent statistics -------------------------------------------------------------

void Statistiche::StampaMensile(Tabelle& t)
{
    // Row 14 is asked for before prog takes its reference to it in t.r, a reference the loop keeps
    // and writes through to the end.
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
            // A month without an amount is left blank as well, instead of showing a share of 0.
            // Otherwise 50 out of 200 gives 25.
            if (v == 0 || totale == 0)
                return std::nullopt;
            return v * 100 / totale;
        };
        QString riga = u"|"_qs + Cella(kMesi[i], 0, 9) + u'|' + q(r.QtaVendutaAC, 7) + d(r.ImportoAC, 15) +
                       percento(quota(r.ImportoAC, tot.ImportoAC), 6);
        // The month is added before the running total is printed, so January's line already holds
        // January. Row 13 is kept out: it is the sum of the twelve months, and adding it would
        // double the year in the last line.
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

// The value as a percentage of the base: 120 against 80 gives 150, and equal figures give 100. It
// serves both for one year against the other and for a share of the total. A base of 0 gives no
// value, which avoids the division.
std::optional<double> indice(double v, double base)
{
    if (base == 0)
        return std::nullopt;
    return v * 100 / base;
}

}  // namespace

// Row 0 gathers the sales without an agent, rows 1 to n are the agents and row n+1 is filled with
// the total before printing starts. Agents are printed even when they sold nothing. A key that is
// not a number stops the printing with the error from seiCifre.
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
        // The number in the first column is the row's position, not the agent's code: row 7 prints
        // "0007" and row 12 prints "0012". The code is used only to look up the name.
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
        // Rows are chosen by the sum of the two years' quantities; the amounts have no part in it.
        // The total row passes the same test.
        if (float(r.QtaVendutaAC + r.QtaVendutaAP) == 0)
            continue;
        // For a category the key is read with val and padded to six digits before the look-up, so
        // 42 is searched as "000042".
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
        // Cell by cell into the one line kept for them: a statistic prints thousands of them.
        Linea riga;
        riga << u'|';
        // All the choices are views, so no string is built for the code. Row 0 and the total have
        // a fixed label in place of a key.
        cellaCodice(riga, i == n + 1 ? QStringView(u"TOTALE") : i == 0 ? QStringView(u"Fuori Magaz") : t.chiave(i), 13);
        riga << u'|';
        if (sel.StampaDesArt) {
            // Row 0 and the total have no article to look up; thirty blanks hold the column so
            // that the figures after it stay aligned.
            const QString descrizione = (i == 0 || i == n + 1) ? QString(30, u' ') : descrizioneArticolo(t.chiave(i).trimmed().toString());
            riga << Cella(descrizione, 0, 30) << u'|';
        }
        riga << cellaQ(r.QtaVendutaAC, 8);
        riga << cellaQ(r.QtaVendutaAP, 8);
        riga << cellaPercento(indice(r.QtaVendutaAC, r.QtaVendutaAP), 7);
        riga << cellaImporto(r.ImportoAC, 15);
        riga << cellaImporto(r.ImportoAP, 15);
        riga << cellaPercento(indice(r.ImportoAC, r.ImportoAP), 7);
        // The average price is amount over quantity. Without a quantity it is set to 0 just to
        // avoid the division, and the cell is then printed blank.
        const double medioAC = r.QtaVendutaAC != 0 ? r.ImportoAC / r.QtaVendutaAC : 0;
        const double medioAP = r.QtaVendutaAP != 0 ? r.ImportoAP / r.QtaVendutaAP : 0;
        // The condition is passed apart from the price because a price of 0 has two meanings:
        // goods sold for nothing print their zero, while no goods sold leaves eight blanks.
        const auto medio = [&](bool c, double v) {
            if (c)
                cellaMedio(riga, v);
            else
                riga << QStringView(u"        ");
            riga << u'|';
        };
        medio(r.QtaVendutaAC != 0, medioAC);
        medio(r.QtaVendutaAP != 0, medioAP);
        // The change in average price: 12 against 10 gives 20, and 0 against 10 gives -100. With
        // no price last year but one this year it is set at 100; with neither it stays empty.
        std::optional<double> incremento;
        if (medioAP != 0)
            incremento = medioAC * 100 / medioAP - 100;
        else if (medioAC != 0)
            incremento = 100;
        riga << cellaPercento(incremento, 7);
        // linea_ must be filled before scriviLinea, which takes no argument and writes the line
        // from there.
        riga.in(linea_);
        scriviLinea();
    }
}

// --- value lines of the last two statistics -------------------------------------------------------

void Statistiche::StampaRigaAssegnazioni(Tabelle& t, QStringView inizio, int ri, float assegnato,
                                         float variazioni, float assegnatoAP)
{
    const auto& r = t.at(ri);
    // Cell by cell into the one line kept for them: a statistic prints tens of thousands of them.
    Linea riga;
    riga << inizio;
    // The fifth cell is what remains: 100 assigned, 10 of variations, 30 committed and 50 sold
    // leave 30. The sum is done in double and rounded to float once, at the end.
    for (float v : {assegnato, variazioni, r.QtaImpegnataAC, r.QtaVendutaAC,
                    float(double(assegnato) + variazioni - r.QtaImpegnataAC - r.QtaVendutaAC)})
        riga << cellaQ(v, 9);
    // The date columns are printed only when the article's description is not, here and for the
    // year before.
    if (!sel.StampaDesArt)
        riga << cellaData(r.DataUltMovAC);
    riga << u'|';
    // One cell fewer than the current year: assegnatoAP already has the variations added in, so
    // they have no column of their own.
    for (float v : {assegnatoAP, r.QtaImpegnataAP, r.QtaVendutaAP,
                    float(double(assegnatoAP) - r.QtaImpegnataAP - r.QtaVendutaAP)})
        riga << cellaQ(v, 9);
    if (!sel.StampaDesArt)
        riga << cellaData(r.DataUltMovAP);
    riga.in(linea_);
    scriviLinea();
}

// Row n+1 must already hold the general total when this is called, since two of the percentages
// are shares of it. The same method prints articles, category totals and the general total, whose
// own shares come out as 100 when it is not zero.
void Statistiche::StampaRigaCategoria(Tabelle& t, QStringView inizio, int ri)
{
    const int n = t.NRighe;
    const auto& r = t.at(ri);
    const auto& tot = t.at(n + 1);
    Linea riga;
    riga << inizio << cellaQ(r.QtaVendutaAC, 8) << cellaQ(r.QtaVendutaAP, 8);
    riga << cellaPercento(indice(r.QtaVendutaAC, r.QtaVendutaAP), 7);
    riga << cellaPercento(indice(r.QtaVendutaAC, tot.QtaVendutaAC), 7);
    riga << cellaImporto(r.ImportoAC, 15);
    riga << cellaImporto(r.ImportoAP, 15);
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
    // The year is the first four digits of the starting date, so 20240101 gives "2024", to be
    // compared as text with the record's year.
    const QString annoAC = QString::number(sel.DataIniziale[0]).left(4);
    const QString annoAP = QString::number(sel.DataIniziale[1]).left(4);
    // The row of each trimmed key: the first row that holds it.
    QHash<QString, int> righe;
    // Going from the last row to the first matters: insert replaces an earlier entry, so of
    // several rows with the same key the lowest is the one that remains.
    for (int i = t.NRighe; i >= 1; --i)
        righe.insert(t.chiave(i).trimmed().toString(), i);
    for (const RigaAssegnazione& a : ass->Righe()) {
        if (a.Anno != annoAC && a.Anno != annoAP)
            continue;
        ++s.PMovMag;
        const QString chiave = (a.CodAgente + a.CodArticolo).trimmed();
        // An unknown key enters the hash with 0, which is free to mean "no row" because the rows
        // in it are numbered from 1. As this is a reference, the new row's number is stored in the
        // hash too, and a second record with the same key finds it.
        int& riga = righe[chiave];
        if (riga == 0) {
            riga = ++t.NRighe;
            // The key is kept at 19 characters, 6 for the agent and 13 for the article, filled
            // with blanks; the printing later cuts it at those places.
            t.impostaChiave(riga, (a.CodAgente + a.CodArticolo + QString(13, u' ')).left(19));
        }
        auto& r = t.at(riga);
        const int32_t data = a.DataAggiornamento.isValid() ? a.DataAggiornamento.toString(u"yyyyMMdd"_qs).toInt() : 0;
        if (a.Anno == annoAC) {
            // Quantities of several records add up, but the date is that of the last record read.
            r.DataUltMovAC = data;
            r.QtaVendutaAC = float(r.QtaVendutaAC + a.Venduto);
            r.QtaImpegnataAC = float(r.QtaImpegnataAC + a.Impegnato);
            r.AssegnatoAC = float(r.AssegnatoAC + a.Assegnato);
            r.VariazioniAC = float(r.VariazioniAC + a.Variazioni);
        } else {
            r.DataUltMovAP = data;
            r.QtaVendutaAP = float(r.QtaVendutaAP + a.Venduto);
            r.QtaImpegnataAP = float(r.QtaImpegnataAP + a.Impegnato);
            // Last year's variations go straight into the assigned quantity, as the printed line
            // has no separate place for them.
            r.AssegnatoAP = float(r.AssegnatoAP + a.Assegnato + a.Variazioni);
        }
    }
    t.chiudi();
}

// Works both ways for one row: it hands back what was assigned to the agent for the article, and
// stores the row's committed, sold and remaining quantities with it. The three output values are
// not touched when there is no assignments object or no matching year, so the caller must set them
// to 0 first.
void Statistiche::aggiornaAssegnazioni(Tabelle& t, int ri, float& assegnato, float& variazioni, float& assegnatoAP)
{
    if (!ass)
        return;
    const auto& r = t.at(ri);
    // The rows come agent by agent: the agent's code stays from the row before, as a rule.
    const QStringView agente = t.chiave(ri).left(6), articolo = t.chiave(ri).mid(6, 13);
    // Copied into the text's own memory: a new string per row would cost more than the row's look-up.
    const auto copia = [](QString& d, QStringView s) {
        if (d == s)
            return;
        d.resize(s.size());
        std::copy(s.begin(), s.end(), d.begin());
    };
    copia(ass->CodAgenteSel, agente);
    copia(ass->CodArticoloSel, articolo);
    const int anni = ass->NumeroEsercizi();
    if (anni == 0)
        return;  // no programmed year: nothing to read or store
    // Every year is set to "0" before reading, or a year the read does not fill would keep the
    // figures of the row before.
    for (int k = 0; k < anni; ++k) {
        ass->VettAssegnato[k] = u"0"_qs;
        ass->VettVariazioni[k] = u"0"_qs;
    }
    ass->LeggiAssegnazioni();
    const QString annoAC = QString::number(sel.DataIniziale[0]).left(4);
    const QString annoAP = QString::number(sel.DataIniziale[1]).left(4);
    // A row without a movement date is stored with today's date.
    const auto dataAgg = [](int32_t data) {
        return data != 0 ? RaddrizzaData(QString::number(data), 4, u"/"_qs)
                         : QDate::currentDate().toString(u"dd/MM/yyyy"_qs);
    };
    // Only the two years being compared are stored; other programmed years are passed over. The
    // assigned quantity has to be read from its text first, because the remaining quantity saved
    // with it is worked out from it.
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

// Prints the rows in key order and breaks at each change of agent. Row n+1 serves twice, first as
// the running subtotal of the current agent and at the end as the general total. Assigned
// quantities are not kept in that row, hence the separate ag and gen variables.
void Statistiche::StampaAgenteProdotto(Tabelle& t)
{
    // Opened only when rows will be stored through aggiornaAssegnazioni; with DaUltima the figures
    // are already in the rows and nothing is written back.
    std::optional<Assegnazioni::Lotto> lotto;
    if (!sel.DaUltima && ass)
        lotto.emplace(*ass);
    const int n = t.NRighe;
    t.chiudi();
    // The row numbers in printing order. Rows of one agent must come together, as a subtotal is
    // printed whenever the agent changes.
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
    // The extra turn at n+1 closes the last agent, which no later change of agent would do, and
    // then prints the general total. With no rows it is the only turn.
    for (int p = 1; p <= n + 1; ++p) {
        if (p == n + 1) {
            regola();
            StampaRigaAssegnazioni(t, u"|"_qs + Cella(u"TOTALE Agente"_qs, 0, 13) + u'|' + spazioDescrizione, n + 1,
                                   agAss, agVar, agAssAP);
            // The row must be cleared before the general sum is built in it, or the last agent's
            // quantities would count twice.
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
            // On the first row there is no agent before it, so no subtotal is due.
            if (!agentePrec.isEmpty()) {
                // Two lines are taken from s.Cr for the two TestataStampa[10] lines sent straight
                // to out around the subtotal. If s.Cr was 1 it falls to -1, so a new page is
                // started first and the two are taken from its count, which keeps the subtotal
                // from being split.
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
            // The code "000000" has the value 0, so sales without an agent are printed with
            // nothing assigned and nothing stored.
            conAgente = val(agente) != 0;
            const QString nome = agente == u"000000" ? u"Vendite senza Agente"_qs : nomeAnagrafe(agentePrec);
            scrivi(u"|"_qs + Cella(nome, 0, 40));
        }
        // The member string is emptied, not replaced, so its memory serves row after row. Its
        // content has to last until StampaRigaAssegnazioni has used it.
        QString& riga = inizio_;
        riga.resize(0);
        riga += u'|';
        aggiungiArticolo(riga, QStringView(chiave).mid(6, 13));
        riga += u'|';
        if (sel.StampaDesArt)
            riga += Cella(descrizioneArticolo(chiave.mid(6, 13).toString()), 0, 25) + u'|';
        float assegnato = 0, variazioni = 0, assegnatoAP = 0;
        // The assigned figures come from the rows filled by caricaDaUltima, or else are read now,
        // with the row's quantities stored in the same step. In neither case they stay at 0.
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
    // Into the caller's own Lotto when it holds one: there the rows wait for the printout.
    if (lotto)
        lotto->Conferma();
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
    // The 37 places match the article's 13 and the description's 24 in the lines above, so the
    // figures of the totals fall in the same columns.
    const auto etichetta = [](const QString& testo) { return u"|      |"_qs + Cella(testo, 0, 37) + u'|'; };
    QString categoriaPrec;
    for (int j = 1; j <= n; ++j) {
        const int ri = OrdMovMag[size_t(j - 1)];
        const QStringView chiave = t.chiave(ri);
        const QStringView categoria = QStringView(chiave).left(6);
        if (categoria != categoriaPrec) {
            if (!categoriaPrec.isEmpty()) {
                // Room is made for the two lines around the subtotal as in StampaAgenteProdotto,
                // with a new page when fewer than two are left.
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
        // Without descriptions the column is kept and filled with blanks, so the line has the same
        // width either way.
        if (sel.StampaDesArt)
            riga += Cella(descrizioneArticolo(chiave.mid(6, 13).toString()), 0, 24) + u'|';
        else
            riga += QStringView(u"                        |");
        StampaRigaCategoria(t, riga, ri);
        // The article joins its category's total after any change of category has been dealt with;
        // added earlier, it would fall into the total of the category before.
        auto& c = t.at(n + 2);
        const auto& r = t.at(ri);
        c.ImportoAC += r.ImportoAC;
        c.ImportoAP += r.ImportoAP;
        c.QtaVendutaAC += r.QtaVendutaAC;
        c.QtaVendutaAP += r.QtaVendutaAP;
    }
    regola();
    // The loop prints a category's total only when the next one begins, so the last category is
    // closed here, before the general total.
    StampaRigaCategoria(t, etichetta(u"TOTALE Categoria"_qs), n + 2);
    azzeraCategoria();
    regola();
    StampaRigaCategoria(t, etichetta(u"TOTALE GENERALE"_qs), n + 1);
}

}  // namespace cellarix::velmstat
