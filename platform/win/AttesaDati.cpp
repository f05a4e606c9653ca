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

// The job the calling thread's waits belong to (LavoroConAttese).
struct Lavoro {
    int aperti = 0;
    qint64 spesoMs = 0;  // waited so far
    bool rifiutato = false;
};

Lavoro& lavoro()
{
    thread_local Lavoro l;
    return l;
}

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
    thread_local qint64 spesoPrima = 0;  // what the job had waited when this wait began
    Lavoro& l = lavoro();
    const int proprio = limite ? *static_cast<const int*>(limite) : -1;
    if (proprio == 0)
        return 0;  // a write that must not wait is no refusal of the job
    qint64 limiteMs = proprio > 0 ? proprio : attesaDatiMs();
    if (volte == 0) {
        inizio.start();
        spesoPrima = l.spesoMs;
    }
    if (l.aperti > 0) {
        if (volte == 0 && l.rifiutato)
            return 0;
        limiteMs = std::min<qint64>(limiteMs, attesaDatiMs() - spesoPrima);
    }
    const qint64 trascorsi = inizio.isValid() ? inizio.elapsed() : 0;
    if (l.aperti > 0)
        l.spesoMs = spesoPrima + trascorsi;
    if (limiteMs <= 0 || trascorsi >= limiteMs) {
        l.rifiutato = l.aperti > 0;
        if (volte > 0 && gancio_)
            gancio_(FaseAttesa::Fine);
        return 0;
    }
    if (gancio_)
        gancio_(volte == 0 ? FaseAttesa::Inizio : FaseAttesa::Passo);
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(kPassoMs, limiteMs - trascorsi)));
    return 1;
}

LavoroConAttese::LavoroConAttese()
{
    if (lavoro().aperti++ == 0)
        prossimo();
}

LavoroConAttese::~LavoroConAttese()
{
    --lavoro().aperti;
}

void LavoroConAttese::prossimo()
{
    lavoro().spesoMs = 0;
    lavoro().rifiutato = false;
}

int LavoroConAttese::restoMs()
{
    const Lavoro& l = lavoro();
    if (l.aperti == 0)
        return -1;
    return l.rifiutato ? 0 : int(std::max<qint64>(0, attesaDatiMs() - l.spesoMs));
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
