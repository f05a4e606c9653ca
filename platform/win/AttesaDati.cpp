#include "platform/win/AttesaDati.h"

#include "platform/win/PuntoDiArresto.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <sys/file.h>

namespace cellarix::win {

namespace {

// Short enough that the program's windows are painted again at once, long enough to cost nothing.
constexpr int kPassoMs = 20;

GancioAttesa gancio_ = nullptr;

}  // namespace

int attesaDatiMs()
{
    // Read at each wait, so that a test may shorten it for some of its cases only.
    bool ok = false;
    const int prova = qEnvironmentVariableIntValue("CELLARIX_ATTESA_PROVA", &ok);
    return ok && prova >= 0 ? prova : 10000;
}

GancioAttesa impostaGancioAttesa(GancioAttesa gancio)
{
    return std::exchange(gancio_, gancio);
}

int attendiDati(void* limite, int volte)
{
    // One wait at a time per thread: a wait never calls a store or a database.
    thread_local QElapsedTimer inizio;
    const int proprio = limite ? *static_cast<const int*>(limite) : -1;
    const int limiteMs = proprio >= 0 ? proprio : attesaDatiMs();
    if (volte == 0)
        inizio.start();
    const qint64 trascorsi = inizio.isValid() ? inizio.elapsed() : 0;
    if (limiteMs <= 0 || trascorsi >= limiteMs) {
        if (volte > 0 && gancio_)
            gancio_(FaseAttesa::Fine);
        return 0;
    }
    if (gancio_)
        gancio_(volte == 0 ? FaseAttesa::Inizio : FaseAttesa::Passo);
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(kPassoMs, limiteMs - trascorsi)));
    return 1;
}

int bloccaConAttesa(int fd)
{
    for (int volte = 0;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        const int e = errno;
        if (e == EINTR)
            continue;
        if (e != EWOULDBLOCK)
            return e;
        // Never a blocking flock: a program stopped while it holds the lock would hang this one unseen.
        if (volte == 0)
            PuntoDiArresto("attesa");
        if (!attendiDati(nullptr, volte++))
            return EWOULDBLOCK;
    }
}

}  // namespace cellarix::win
