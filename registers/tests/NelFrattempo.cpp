/*
 * Runs one scenario in two ways, each on a company of its own, and reports where the results
 * differ. In one way the other workstation acts first and the print follows; in the other the
 * print is held at n.punto while the other acts. esegui gathers a run's printouts, boxes and
 * stored records into a Via, and the two Confronta functions compare a pair of them. For the
 * comparison to mean anything, n.azienda must give equal content at each call.
 */
#include "registers/tests/NelFrattempo.h"

#include "testing/Programma.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace cellarix::registri::prova {

namespace {

struct Via {
    QByteArray stampa;
    QByteArray altra;
    QStringList log;  // the print's boxes, the company's folder named alike
    QStringList stato;
};

// The marker keeps a file that cannot be read distinct from an empty printout.
QByteArray contenuto(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(mancante)");
}

// soloAltro: only the other workstation acts.
Via esegui(const NelFrattempo& n, bool attesa, QStringList& guasti, bool soloAltro = false)
{
    Via v;
    // The company is owned by this call and goes when it returns, so everything to be compared is
    // copied into v before then.
    const auto azienda = n.azienda();
    const QDir radice(azienda->root());
    const QString fileStampa = radice.filePath(QStringLiteral("stampa.txt"));
    const QString fileAltra = radice.filePath(QStringLiteral("altra.txt"));
    const QString via = attesa ? QStringLiteral("in attesa: ") : QStringLiteral("una dopo l'altra: ");
    const QStringList script = n.stampa(fileStampa) << QStringLiteral("close");
    testing::EsitoProgramma e;
    if (attesa) {
        bool tenuto = false;
        e = testing::EseguiProgrammaFermato(n.eseguibile, *azienda, script, n.punto,
                                            [&] { n.altro(*azienda, fileAltra); }, &tenuto);
        // Without this entry, a print that ran straight through would be compared as if it had
        // waited, and the test could pass without trying the case.
        if (!tenuto)
            guasti << via + QStringLiteral("la stampa non si è fermata a ") + n.punto;
    } else {
        n.altro(*azienda, fileAltra);
        if (!soloAltro)
            e = testing::EseguiProgramma(n.eseguibile, *azienda, script);
    }
    // With soloAltro no print was started, so e holds no run to judge and its log adds nothing to
    // v.
    if (!soloAltro && e.stato != 0)
        guasti << via + QStringLiteral("stato %1: ").arg(e.stato) + e.log.join(u'|') + e.errori;
    // The two companies have different root folders; without the common name, any box that shows a
    // path would count as a difference.
    for (const QString& riga : e.log)
        v.log << QString(riga).replace(azienda->root(), QStringLiteral("<azienda>"));
    v.stampa = contenuto(fileStampa);
    // A missing file counts as empty here because the other workstation may change data without
    // printing.
    v.altra = QFile::exists(fileAltra) ? contenuto(fileAltra) : QByteArray();
    for (const int f : n.fileArchivio) {
        QString errore;
        for (const QJsonObject& o : testing::DumpFile(n.strumento, *azienda, f, &errore))
            v.stato << QString::number(f) + u' ' + QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        if (!errore.isEmpty())
            guasti << via + QStringLiteral("dump %1: %2").arg(f).arg(errore);
    }
    if (n.altriFile)
        for (const QString& f : n.altriFile(*azienda))
            v.stato << QFileInfo(f).fileName() + u' ' + QString::fromLatin1(contenuto(f));
    return v;
}

// Reports the first difference and pads the shorter list: [a, b] against [a] gives "riga 2", with
// b on one side and "(nulla)" on the other. The sequential run must come first, as the text labels
// the sides by position.
QString differenza(const QStringList& attese, const QStringList& trovate)
{
    for (qsizetype i = 0; i < std::max(attese.size(), trovate.size()); ++i) {
        const QString a = attese.value(i, QStringLiteral("(nulla)"));
        const QString t = trovate.value(i, QStringLiteral("(nulla)"));
        if (a != t)
            return QStringLiteral("riga %1: una dopo l'altra [%2], in attesa [%3]").arg(i + 1).arg(a, t);
    }
    return {};
}

QStringList righe(const QByteArray& testo)
{
    // Latin-1 turns each byte into one character, so differing bytes stay different in the report.
    return QString::fromLatin1(testo).split(QStringLiteral("\r\n"));
}

// The other workstation's printout and the stored state of the two ways.
void confrontaDati(const Via& dopo, const Via& attesa, QStringList& guasti)
{
    if (attesa.altra != dopo.altra)
        guasti << QStringLiteral("la stampa dell'altra postazione: ") +
                      differenza(righe(dopo.altra), righe(attesa.altra));
    if (attesa.stato != dopo.stato)
        guasti << QStringLiteral("dati salvati: ") + differenza(dopo.stato, attesa.stato);
}

}  // namespace

EsitoNelFrattempo ConfrontaNelFrattempo(const NelFrattempo& n)
{
    EsitoNelFrattempo esito;
    const Via dopo = esegui(n, false, esito.guasti);
    const Via attesa = esegui(n, true, esito.guasti);
    esito.stampa = attesa.stampa;
    if (attesa.stampa != dopo.stampa)
        esito.guasti << QStringLiteral("la stampa: ") + differenza(righe(dopo.stampa), righe(attesa.stampa));
    confrontaDati(dopo, attesa, esito.guasti);
    // Every box of the print made after the other, in its order; what the print that waited told
    // beyond them apart (beeps aside).
    qsizetype j = 0;
    // The sequential boxes must appear in the same order within the waiting run's log. [A, B]
    // against [A, X, B] matches both and puts X in avvisi; against [A, X], j stops at 1 and B is
    // reported missing. A beep that matches the next expected line still advances j.
    for (const QString& riga : attesa.log) {
        if (j < dopo.log.size() && riga == dopo.log[j])
            ++j;
        else if (riga != QLatin1String("BEEP"))
            esito.avvisi << riga;
    }
    if (j < dopo.log.size())
        esito.guasti << QStringLiteral("messaggi: in attesa manca [%1]").arg(dopo.log[j]);
    return esito;
}

// The printouts are not compared, since the twin company made no print of its own; the other's
// printout and the stored state are.
EsitoNelFrattempo ConfrontaSoloLAltro(const NelFrattempo& n)
{
    EsitoNelFrattempo esito;
    const Via altro = esegui(n, false, esito.guasti, true);
    const Via attesa = esegui(n, true, esito.guasti);
    esito.stampa = attesa.stampa;
    confrontaDati(altro, attesa, esito.guasti);
    for (const QString& riga : attesa.log)
        if (riga != QLatin1String("BEEP"))
            esito.avvisi << riga;
    return esito;
}

void ControllaParametriNonSalvati(const NelFrattempo& n, const QString& deposito, const QString& variati)
{
    const EsitoNelFrattempo e = ConfrontaSoloLAltro(n);
    EXPECT_TRUE(e.guasti.isEmpty()) << e.guasti.join(u'\n').toStdString();
    // Comparing the filtered list with a one-entry list demands exactly one such box, with its
    // title, icon, button and text. The failure message lists the unfiltered boxes.
    EXPECT_EQ(e.avvisi.filter(QStringLiteral("Nel frattempo")),
              QStringList{QStringLiteral("BOX\tParametri e opzioni \texclamation\tOK\tNel frattempo un altro programma "
                                         "ha variato i progressivi del deposito ") +
                          deposito + QStringLiteral(": ") + variati +
                          QStringLiteral(". Non è stato registrato nulla: il modulo mostra ora i valori registrati, da "
                                         "cui ripetere le variazioni.")})
        << e.avvisi.join(u'\n').toStdString();
}

std::function<void(const testing::TempCompany&, const QString& file)>
AltraStampa(const QString& eseguibile, std::function<QStringList(const QString& file)> righe)
{
    // The function keeps its own copies of eseguibile and righe, so it can be stored in
    // NelFrattempo::altro after the arguments are gone. A bad exit is recorded as a test failure
    // here, not in guasti.
    return [eseguibile, righe = std::move(righe)](const testing::TempCompany& a, const QString& file) {
        const testing::EsitoProgramma e =
            testing::EseguiProgramma(eseguibile, a, righe(file) << QStringLiteral("close"), {}, QStringLiteral("altra"));
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    };
}

}  // namespace cellarix::registri::prova
