#include "platform/win/PuntoDiArresto.h"

#include <QByteArray>
#include <QHash>
#include <QtGlobal>

#include <QFile>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace cellarix {

void PuntoDiArresto(const char* punto)
{
    static const QByteArray richiesta = qgetenv("CELLARIX_ARRESTO_PROVA");
    if (richiesta.isEmpty())
        return;
    static QHash<QByteArray, int> passaggi;
    const QByteArray p(punto);
    if (richiesta.startsWith("ferma:") || richiesta.startsWith("segnala:")) {
        // "ferma:inizio:1,conferma:1": several moments, each its own pass.
        const qsizetype due = richiesta.indexOf(':');
        const QList<QByteArray> voci = richiesta.mid(due + 1).split(',');
        if (std::none_of(voci.begin(), voci.end(), [&](const QByteArray& v) { return v.startsWith(p + ':'); }))
            return;
        const int n = ++passaggi[p];
        const bool qui = std::any_of(voci.begin(), voci.end(),
                                     [&](const QByteArray& v) { return v == p + ':' + QByteArray::number(n); });
        if (!qui)
            return;
        const QList<QByteArray> parti{richiesta.left(due)};
        // The file says "here"; a test that holds the process here removes it to let it go on.
        const QString segnale = QFile::decodeName(qgetenv("CELLARIX_ARRESTO_SEGNALE"));
        QFile f(segnale);
        if (segnale.isEmpty() || !f.open(QIODevice::WriteOnly))
            return;
        f.close();
        if (parti[0] == "ferma")
            while (QFile::exists(segnale))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
    }
    if (richiesta.startsWith("sosta:")) {
        // Holds the store a while, for the tests of two prints at once.
        if (p == "inizio")
            std::this_thread::sleep_for(std::chrono::milliseconds(richiesta.mid(6).toInt()));
        return;
    }
    if (richiesta.startsWith("tempo:")) {
        if (p == "inizio") {
            const int ms = richiesta.mid(6).toInt();
            std::thread([ms] {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                ::kill(::getpid(), SIGKILL);
            }).detach();
        }
        return;
    }
    // The store's log syncs count from the moment a unit's printout is complete: its commit's first.
    static bool completata = false;
    if (p == "completata")
        completata = true;
    if (p == "sincronia" && !completata)
        return;
    const int n = ++passaggi[p];
    const qsizetype due = richiesta.indexOf(':');
    if (due < 0 || richiesta.left(due) != p || richiesta.mid(due + 1).toInt() != n)
        return;
    std::fflush(nullptr);
    ::kill(::getpid(), SIGKILL);
}

}  // namespace cellarix
