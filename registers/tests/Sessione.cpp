/*
 * Plays one list of runs in two ways, each on a company from its own call of azienda, and reports
 * where the outcomes part. The first pass starts the program anew for each run and serves as the
 * expected side; the second feeds all the runs to a single start. Both go through the same
 * routine, which gathers printouts, messages and stored state as text, so what remains is to
 * compare lists and name the first difference in each.
 */
#include "registers/tests/Sessione.h"

#include "testing/Programma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace cellarix::registri::prova {

namespace {

// What one way left: the printouts, the boxes told (the company's folder named alike), the stored
// state; guasti for runs that did not end well.
struct Esito {
    QList<QByteArray> stampe;
    QStringList log;
    QStringList stato;
    QStringList guasti;
};

QByteArray contenuto(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(mancante)");
}

Esito esegui(const Sessione& s, bool unaSessione)
{
    Esito e;
    const auto azienda = s.azienda();
    const QString radice = azienda->root();
    // Printouts are numbered from 1 in the order of the runs, under the same names in both passes,
    // so they can be paired by index.
    const auto file = [&](qsizetype i) { return QDir(radice).filePath(QStringLiteral("stampa%1.txt").arg(i + 1)); };
    const auto annota = [&](const testing::EsitoProgramma& r, const QString& quale) {
        // Each pass has a root folder of its own; left in the messages, its path would show up as
        // a difference.
        for (const QString& riga : r.log)
            e.log << QString(riga).replace(radice, QStringLiteral("<azienda>"));
        // A run that ends badly is noted and the remaining ones still go on.
        if (r.stato != 0)
            e.guasti << quale + QStringLiteral(" (stato %1): ").arg(r.stato) + r.log.join(u'|') + r.errori;
    };
    if (unaSessione) {
        QStringList script;
        for (qsizetype i = 0; i < s.corse.size(); ++i)
            script << s.corse[i](file(i));
        // "close" comes once, after the last run; in the other branch it ends each run's script.
        annota(testing::EseguiProgramma(s.eseguibile, *azienda, script << QStringLiteral("close")),
               QStringLiteral("la sessione"));
    } else {
        for (qsizetype i = 0; i < s.corse.size(); ++i)
            annota(testing::EseguiProgramma(s.eseguibile, *azienda, s.corse[i](file(i)) << QStringLiteral("close")),
                   QStringLiteral("la corsa %1").arg(i + 1));
    }
    // One entry per run, a marker text standing in for a file that can't be opened, so the index
    // stays valid for both passes.
    for (qsizetype i = 0; i < s.corse.size(); ++i)
        e.stampe << contenuto(file(i));
    for (const int f : s.fileArchivio) {
        QString errore;
        for (const QJsonObject& o : testing::DumpFile(s.strumento, *azienda, f, &errore))
            e.stato << QString::number(f) + u' ' + QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        if (!errore.isEmpty())
            e.guasti << QStringLiteral("dump %1: %2").arg(f).arg(errore);
    }
    if (s.altriFile)
        for (const QString& f : s.altriFile(*azienda))
            e.stato << QFileInfo(f).fileName() + u' ' + QString::fromLatin1(contenuto(f));
    if (s.altroStato)
        e.stato << s.altroStato(*azienda);
    return e;
}

QString differenza(const QStringList& attese, const QStringList& trovate)
{
    // Goes to the end of the longer list, so a surplus line counts too: [A, B] against [A] stops
    // at "riga 2" with [B] and [(nulla)].
    for (qsizetype i = 0; i < std::max(attese.size(), trovate.size()); ++i) {
        const QString a = attese.value(i, QStringLiteral("(nulla)"));
        const QString t = trovate.value(i, QStringLiteral("(nulla)"));
        if (a != t)
            return QStringLiteral("riga %1: dopo un riavvio [%2], nella stessa sessione [%3]").arg(i + 1).arg(a, t);
    }
    return {};
}

QStringList righe(const QByteArray& testo)
{
    return QString::fromLatin1(testo).split(QStringLiteral("\r\n"));
}

}  // namespace

QStringList ConfrontaSessioni(const Sessione& s, QList<QByteArray>* stampe)
{
    const Esito riavvio = esegui(s, false);
    if (stampe)
        *stampe = riavvio.stampe;
    const Esito sessione = esegui(s, true);
    QStringList guasti = riavvio.guasti + sessione.guasti;
    for (qsizetype i = 0; i < s.corse.size(); ++i)
        if (sessione.stampe[i] != riavvio.stampe[i])
            guasti << QStringLiteral("stampa %1: ").arg(i + 1) + differenza(righe(riavvio.stampe[i]), righe(sessione.stampe[i]));
    if (sessione.log != riavvio.log)
        guasti << QStringLiteral("messaggi: ") + differenza(riavvio.log, sessione.log);
    if (sessione.stato != riavvio.stato)
        guasti << QStringLiteral("dati salvati: ") + differenza(riavvio.stato, sessione.stato);
    return guasti;
}

}  // namespace cellarix::registri::prova
