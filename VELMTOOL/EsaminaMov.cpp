/*
 * Selects warehouse movements by the user's criteria and deletes them, removes duplicates or
 * reversal pairs, or replaces the value of one field. esegui scans the file in key 2 order: a
 * plain deletion acts at once, while the other jobs first collect one fixed-width line per
 * movement in OrdMovMag, sort the lines and then reread each record they need. The line layout is
 * shared by RigaOrdinamento, rileggi and the comparisons in esegui, so the three must change
 * together. Each movement dealt with ends in conta, which counts it and sends it to the listing.
 */
#include "VELMTOOL/EsaminaMov.h"

#include "VELMTOOL/Cancellazione.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "shared/text/VbText.h"

#include <algorithm>
#include <stdexcept>

namespace cellarix::velmtool {

namespace Movmag = rec::RecMovmag;
namespace Caum = rec::RecCaum;

namespace {

// A number as the listing and the ordering line show it: no grouping, a point before the decimals,
// right-aligned in its column, of which a longer text keeps its last characters.
QString colonna(const QString& testo, int larghezza)
{
    return testo.size() > larghezza ? testo.right(larghezza) : testo.rightJustified(larghezza, u' ');
}

// Str puts a blank before a positive number, hence the trim: 12.5 in a column of 10 becomes six
// blanks and 12.5.
QString numero(double valore, int larghezza)
{
    return colonna(vb::Str(valore).trimmed(), larghezza);
}

// A text whose number is too large counts as 0 instead of ending the run with an exception.
double valoreDi(const QString& testo)
{
    try {
        return vb::Val(testo);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

}  // namespace

// The titles are as wide as the columns of RigaElenco, for example 13 for the article and 10 for
// quantity and value, so a width changed there has to change here too.
QString EsaminaMov::Intestazione()
{
    return QStringLiteral("|DEP|COD. ARTICOLO|DT  REG.|N. DOC|A|DT  DOC.|CAU|CODCLI|QUANTITA' |VALORE MOV|AGENTE|");
}

QString EsaminaMov::RigaElenco(const QByteArray& movimento)
{
    const rec::Record m(Movmag::type, movimento);
    const QChar b = u'|';
    return b + m.get(Movmag::CodDep) + b + m.get(Movmag::CodArt) + b + m.get(Movmag::DataReg) + b +
           m.get(Movmag::NumDoc) + b + m.get(Movmag::TipoDocMov) + b + m.get(Movmag::DataDocMov) + b +
           m.get(Movmag::CodCausale) + b + colonna(QString::number(m.get(Movmag::CodClFo)), 6) + b +
           numero(m.get(Movmag::QtaMov), 10) + b + numero(m.get(Movmag::ValoreMov), 10) + b +
           m.get(Movmag::AgenteMov) + b;
}

// Builds 80 characters: deposit at 0, article 3, document date 16, number 24, type 30, causal 31,
// customer/supplier 34, quantity 40, value 50, row 60, reversal flag 65, registration date 66 and
// progressive 74. The first 60 say what was moved; the rest tells apart, and finds again, the
// single record.
QString EsaminaMov::RigaOrdinamento(const QByteArray& movimento) const
{
    const rec::Record m(Movmag::type, movimento);
    // With two causals chosen for deletion, both are written as 000, so a movement under 010 and
    // its twin under 020 get the same first 60 characters and count as duplicates.
    const bool dueCausali = s_.modo == kModoCancellazione && !s_.Causale.trimmed().isEmpty() &&
                            !s_.Causale2.trimmed().isEmpty();
    QString progressivo = m.get(Movmag::ProgrMov).trimmed();
    progressivo = progressivo.rightJustified(6, u'0').right(6);
    return m.get(Movmag::CodDep) + vb::padCut(m.get(Movmag::CodArt).trimmed(), 13) + m.get(Movmag::DataDocMov) +
           m.get(Movmag::NumDoc) + m.get(Movmag::TipoDocMov) +
           (dueCausali ? QStringLiteral("000") : m.get(Movmag::CodCausale)) +
           colonna(QString::number(m.get(Movmag::CodClFo)), 6) + numero(m.get(Movmag::QtaMov), 10) +
           numero(m.get(Movmag::ValoreMov), 10) + m.get(Movmag::RigaMov) + m.get(Movmag::StornoMov) +
           m.get(Movmag::DataReg) + progressivo;
}

// Turns the criteria into bytes once, padded to the field width, so that Seleziona can compare
// them directly with the record. A blank criterion becomes an empty array, which means no filter.
// The second causal counts only in deletion and only beside a first one.
EsaminaMov::EsaminaMov(qintptr h, const SelezioniPulizia& s) : h_(h), s_(s)
{
    const auto campo = [](const QString& testo, int larghezza) {
        return testo.trimmed().isEmpty() ? QByteArray() : cp1252::encode(vb::padCut(testo, larghezza));
    };
    causale_ = campo(s_.Causale, 3);
    if (s_.modo == kModoCancellazione && !causale_.isEmpty())
        causale2_ = campo(s_.Causale2, 3);
    deposito_ = campo(s_.Deposito, 3);
    depositoControparte_ = campo(s_.DepositoControparte, 3);
    articolo_ = cp1252::encode(s_.Articolo.trimmed());
}

// Every movement of the file passes here: its bytes are compared as they stand, without decoding.
bool EsaminaMov::Seleziona(const QByteArray& movimento) const
{
    if (movimento.size() < Movmag::type.length)
        return false;
    const char* m = movimento.constData();
    const auto campo = [m](auto f) { return QByteArrayView(m + f.offset, f.width); };
    // Offset 69 tells a movement of a document; with indicator 4 ("N") it stays out.
    if (!(m[Movmag::SerieDocOrig.offset] == ' ' || m[Movmag::FlagRegistri.offset + 3] != 'N' || s_.CampoScelto == 4))
        return false;
    // The date is built digit by digit and both limits are included; a single character that is
    // not a digit rules the movement out.
    int32_t dataReg = 0;
    for (char c : campo(Movmag::DataReg)) {
        if (c < '0' || c > '9')
            return false;
        dataReg = dataReg * 10 + (c - '0');
    }
    if (dataReg < s_.DataDaSel || dataReg > s_.DataASel)
        return false;
    const QByteArrayView causale = campo(Movmag::CodCausale);
    if (!causale_.isEmpty() && causale != causale_ && (causale2_.isEmpty() || causale != causale2_))
        return false;
    if (s_.modo == kModoCancellazione) {
        const char storno = m[Movmag::StornoMov.offset];
        // The reversal flag filters only deletions. A flag that is not a digit counts as 0, and
        // one from 2 to 9 matches neither choice.
        const int valore = storno >= '0' && storno <= '9' ? storno - '0' : 0;
        if (valore != (s_.Storno ? 1 : 0))
            return false;
    }
    if (!deposito_.isEmpty() && campo(Movmag::CodDep) != deposito_)
        return false;
    if (!depositoControparte_.isEmpty() && campo(Movmag::DepContr) != depositoControparte_)
        return false;
    // Both sides are trimmed here because articolo_, unlike the other criteria, is not padded.
    if (!articolo_.isEmpty() && campo(Movmag::CodArt).trimmed() != articolo_)
        return false;
    // No_Causale keeps only causals with a numeric value of 0, such as blanks or 000; 010 is ruled
    // out.
    if (s_.No_Causale && valoreDi(cp1252::decode(causale.toByteArray())) != 0)
        return false;
    return true;
}

int EsaminaMov::VerificaCausale(const QString& causale)
{
    rec::Record c(Caum::type);
    c.set(Caum::CodTabella, u"CM ");
    c.set(Caum::CodCaum, causale);
    c.set(Caum::CodiceTabResto, u"");
    if (host::LetturaEqRec32(h_, host::file::TABCOM, 1, c.image(), 0) > 0 && host::SpGetErcode() == 0)
        return int(valoreDi(c.get(Caum::SegnoCausale)));
    ui::beep();
    ui::messageBox(QStringLiteral("Attenzione, la Causale ") + causale + QStringLiteral(" non esiste."));
    return 0;
}

void EsaminaMov::avvisa(const QString& testo)
{
    ui::messageBox(testo, titolo, ui::Buttons::OK, ui::Icon::Information);
}

// Called only after the change has succeeded. The heading goes out just before the first listed
// line, so a run that treats nothing prints nothing.
void EsaminaMov::conta(const QByteArray& movimento)
{
    ++MovimentiTrattati;
    if (s_.NoStampa || !output_riga)
        return;
    if (!intestato_) {
        intestato_ = true;
        QString t = Intestazione();
        output_riga(t);
    }
    QString riga = RigaElenco(movimento);
    output_riga(riga);
}

// VerificaCausale returns 0 for a missing causal after its message; the movement is then deleted
// without touching the progressives.
void EsaminaMov::cancella(const QByteArray& movimento)
{
    const rec::Record m(Movmag::type, movimento);
    const int lato = LatoMovimento(VerificaCausale(m.get(Movmag::CodCausale)), movimento);
    switch (CancellaMovimento(h_, movimento, 2, lato)) {
    case EsitoCancellazione::Fatto:
        conta(movimento);
        return;
    case EsitoCancellazione::ContabiliIllegibili:
        avvisa(QStringLiteral("Errore nella lettura dei Dati Contabili dell' Articolo ") + m.get(Movmag::CodArt) +
               QStringLiteral(": il movimento resta in archivio."));
        return;
    case EsitoCancellazione::ContabiliNonScritti:
    case EsitoCancellazione::NonCancellato:
        avvisa(QStringLiteral("Impossibile cancellare il movimento ") + RigaElenco(movimento) +
               QStringLiteral(": il movimento resta in archivio."));
        return;
    }
}

// Changes the chosen field only where the record holds the old value; otherwise it returns without
// writing or counting. movimento keeps the old image while m takes the new value, as the deletion
// further down needs the old key.
void EsaminaMov::sostituisci(QByteArray movimento)
{
    rec::Record m(Movmag::type, movimento);
    const QString o = s_.Old_Val;
    const QString n = s_.New_Val;
    bool cambiaChiave = false;
    switch (s_.CampoScelto) {
    case 0:
        if (o != m.get(Movmag::CodCausale))
            return;
        m.set(Movmag::CodCausale, n);
        break;
    case 1:
        if (valoreDi(o) != m.get(Movmag::CodClFo))
            return;
        try {
            // CLng throws when the new code does not fit a long integer; the record is then left
            // as it is.
            m.set(Movmag::CodClFo, vb::CLng(valoreDi(n)));
        } catch (const std::overflow_error&) {
            avvisa(QStringLiteral("Il nuovo valore non è un codice valido."));
            return;
        }
        break;
    case 2:
        if (vb::padCut(o, 6) != m.get(Movmag::AgenteMov))
            return;
        m.set(Movmag::AgenteMov, n);
        break;
    case 3:
        if (vb::padCut(o, 13) != m.get(Movmag::CodArt))
            return;
        m.set(Movmag::CodArt, vb::padCut(n, 13));
        cambiaChiave = true;
        break;
    case 4: {
        QString ind = m.get(Movmag::FlagRegistri);
        bool cambiato = false;
        // Each of the eight flags is judged alone, and one match is enough to change the record.
        // In the old value # matches whatever is there, * leaves the position as it is, and
        // another character must be equal. With old *N****** and new *S******, NNNNNNNN becomes
        // NSNNNNNN. Positions past the end of either text count as blank.
        for (int p = 0; p < 8; ++p) {
            const QChar op = p < o.size() ? o[p] : u' ';
            if (op == u'#' || (op != u'*' && op == ind[p])) {
                ind[p] = p < n.size() ? n[p] : u' ';
                cambiato = true;
            }
        }
        if (!cambiato)
            return;
        m.set(Movmag::FlagRegistri, ind);
        break;
    }
    case 5:
        if (o != m.get(Movmag::DataReg))
            return;
        m.set(Movmag::DataReg, n);
        cambiaChiave = true;
        break;
    default:
        return;
    }
    if (cambiaChiave) {
        // The movement under its new key is written first; the old one goes only once it is there.
        bool fatto = host::IniziaTransazione(h_);
        // Article and registration date belong to the key, so the movement is written as a new
        // record and the old one deleted. Each step runs only if the one before succeeded, and a
        // failure rolls both back.
        fatto = fatto && host::ScritturaRec32(h_, host::file::MOVMAG, m.image()) > 0;
        fatto = fatto && host::CancellazioneRec32(h_, host::file::MOVMAG, 1, movimento, 0) >= 0;
        fatto = fatto && host::ConfermaTransazione(h_);
        if (!fatto) {
            host::AnnullaTransazione(h_);
            avvisa(QStringLiteral("Impossibile variare il movimento ") + RigaElenco(movimento) +
                   QStringLiteral(": il movimento resta com'era."));
            return;
        }
        host::UnlockRec(h_, host::file::MOVMAG, m.image(), 1);
    } else {
        if (host::RiscritturaRec32(h_, host::file::MOVMAG, m.image()) < 0) {
            avvisa(QStringLiteral("Impossibile variare il movimento ") + RigaElenco(movimento) +
                   QStringLiteral(": il movimento resta com'era."));
            return;
        }
        host::UnlockRec(h_, host::file::MOVMAG, m.image(), 2);
    }
    conta(m.image());
}

// Rebuilds the key from the sorting line and reads the record by key 1, since the line does not
// hold the whole movement: the agent, for one, is missing. When the read fails the user is told
// and movimento stays unchanged, so callers must use it only after true.
bool EsaminaMov::rileggi(const QString& riga, QByteArray& movimento)
{
    rec::Record m(Movmag::type);
    m.set(Movmag::CodDep, riga.mid(0, 3));
    m.set(Movmag::ProgrMov, riga.mid(74, 6));
    m.set(Movmag::CodArt, riga.mid(3, 13));
    m.set(Movmag::DataReg, riga.mid(66, 8));
    m.set(Movmag::DataDocMov, riga.mid(16, 8));
    m.set(Movmag::TipoDocMov, riga.mid(30, 1));
    m.set(Movmag::NumDoc, riga.mid(24, 6));
    m.set(Movmag::RigaMov, riga.mid(60, 5));
    const QString testo = QStringLiteral("  Esame Movimento ") + riga.mid(3, 13) + QStringLiteral("n.doc.") +
                          riga.mid(24, 6) + riga.mid(30, 1) + QStringLiteral(" del ") + riga.mid(16, 8);
    if (pannello)
        pannello(testo);
    if (host::LetturaEqRec32(h_, host::file::MOVMAG, 1, m.image(), 0) < 0 || host::SpGetErcode() != 0) {
        avvisa(QStringLiteral("Errore nella lettura ") + testo);
        return false;
    }
    movimento = m.image();
    return true;
}

void EsaminaMov::esegui()
{
    MovimentiTrattati = 0;
    OrdMovMag.clear();
    intestato_ = false;
    if (pannello)
        pannello(QStringLiteral("ESAME MOVIMENTI IN CORSO - <ATTENDERE PREGO>"));
    // Replacements are collected first because they may change key fields, and the scan would
    // otherwise run over records it is rewriting. Only duplicates and reversals have a ceiling on
    // the number of lines.
    const bool lista = s_.Doppi || s_.modo != kModoCancellazione;
    const bool limite = s_.Doppi || s_.modo == kModoStorni;
    const bool cancellaSubito = s_.modo == kModoCancellazione && !s_.Doppi;

    rec::Record m(Movmag::type);
    host::LetturaFirstRec32(h_, host::file::MOVMAG, 2, m.image(), QString());
    int16_t stato = host::SpGetErcode();
    long letti = 0;
    while (stato == host::ErcodeFatto) {
        if (eventi && ++letti % 256 == 0)
            eventi();
        if (Seleziona(m.image())) {
            if (cancellaSubito)
                cancella(m.image());
            else
                OrdMovMag.append(RigaOrdinamento(m.image()));
        }
        // Reaching the ceiling ends the scan, not the job: the lines gathered so far are still
        // sorted and processed.
        if (limite && OrdMovMag.size() >= kMassimoOrdinabili) {
            avvisa(QStringLiteral("Attenzione, raggiunto il numero massimo di movimenti ordinabili. L'elaborazione è "
                                  "interrotta al movimento ") +
                   OrdMovMag.last());
            break;
        }
        host::LetturaNextRec32(h_, host::file::MOVMAG, m.image(), 2, QString());
        stato = host::SpGetErcode();
        if (stato == host::ErcodeFatto || stato == host::ErcodeFineLettura || stato == host::ErcodeFuoriPrefisso)
            continue;
        const ui::Answer r = ui::messageBox(QStringLiteral("Errore") + vb::Str(stato) +
                                                QStringLiteral(" nel ciclo di lettura dei movimenti di magazzino Vuoi Continuare?"),
                                            QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None);
        // No gives up the collected lines altogether, while Yes stops reading and processes them.
        if (r == ui::Answer::No)
            return;
        break;
    }
    if (!lista)
        return;

    // Sorting brings lines with the same first 60 characters next to each other, so comparing
    // neighbours is enough.
    std::sort(OrdMovMag.begin(), OrdMovMag.end());
    const qsizetype n = OrdMovMag.size();
    // Past the end this gives an empty text, which cannot equal the start of a real line, so the
    // last movement finds no partner.
    const auto riga = [this, n](qsizetype i) { return i < n ? OrdMovMag.at(i) : QString(); };
    QByteArray movimento;
    for (qsizetype i = 0; i < n; ++i) {
        if (eventi && i % 256 == 0)
            eventi();
        const QString a = riga(i);
        const QString b = riga(i + 1);
        if (s_.modo == kModoCancellazione) {
            // Only the row number, 60 to 64, may differ between duplicates. The earlier line of
            // each equal pair goes, so of three identical movements the first two are deleted and
            // the last stays.
            if (a.left(60) == b.left(60) && a.mid(65, 15) == b.mid(65, 15) && rileggi(a, movimento))
                cancella(movimento);
        } else if (s_.modo == kModoStorni) {
            // A pair agrees in the first 60 characters but not in the reversal flag at 65: the
            // movement and its reversal, which are both deleted.
            if (a.left(60) == b.left(60) && a.mid(65, 1) != b.mid(65, 1)) {
                if (rileggi(a, movimento))
                    cancella(movimento);
                if (rileggi(b, movimento))
                    cancella(movimento);
                // Skips the partner just handled, so that it is not paired again with the line
                // after it.
                ++i;
            }
        } else if (rileggi(a, movimento)) {
            sostituisci(movimento);
        }
    }
}

}  // namespace cellarix::velmtool
