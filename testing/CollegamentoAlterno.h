#pragma once
// A link that another process points, over and over, now at one file and now at the other, for the
// length of a scope. Each turn renames a ready link over the name, so whoever looks the name up finds
// one of the two, and whoever looks it up twice may find each once.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <cstdio>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace cellarix::testing {

class CollegamentoAlterno {
public:
    // The link stays on primo for sosta microseconds at each turn, on secondo only between two renames:
    // a look-up finds primo most times, so that two look-ups in a row that differ end on secondo.
    CollegamentoAlterno(const QString& nome, const QString& primo, const QString& secondo, int sosta = 0)
    {
        // Everything the other process needs, ready before it is made: it only calls the system.
        const QByteArray n = QFile::encodeName(nome), a = QFile::encodeName(primo), b = QFile::encodeName(secondo);
        const QByteArray pronto = n + ".alterno";
        if (::symlink(a.constData(), n.constData()) != 0)
            return;
        pid_ = ::fork();
        if (pid_ != 0)
            return;
        const struct timespec pausa {0, long(sosta) * 1000};
        for (;;) {
            for (const QByteArray* verso : {&b, &a}) {
                ::unlink(pronto.constData());
                if (::symlink(verso->constData(), pronto.constData()) != 0 ||
                    ::rename(pronto.constData(), n.constData()) != 0)
                    ::_exit(1);
            }
            if (sosta > 0)
                ::nanosleep(&pausa, nullptr);
        }
    }
    ~CollegamentoAlterno()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    CollegamentoAlterno(const CollegamentoAlterno&) = delete;
    CollegamentoAlterno& operator=(const CollegamentoAlterno&) = delete;

    // Whether the other process runs and points the link.
    bool avviato() const
    {
        return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0;
    }

private:
    pid_t pid_ = -1;
};

}  // namespace cellarix::testing
