#pragma once
// A full disk for the length of a scope: no file of this process, nor of the programs it starts,
// may grow beyond byte bytes (the write fails as on a full disk, the signal it would raise is
// ignored). Files already longer can still be read.
#include <sys/resource.h>

#include <csignal>

namespace cellarix::testing {

class LimiteFile {
public:
    explicit LimiteFile(rlim_t byte)
        : segnale_(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &prima_);
        rlimit limite = prima_;
        limite.rlim_cur = byte;
        attivo_ = setrlimit(RLIMIT_FSIZE, &limite) == 0;
    }
    ~LimiteFile()
    {
        setrlimit(RLIMIT_FSIZE, &prima_);
        std::signal(SIGXFSZ, segnale_);
    }
    LimiteFile(const LimiteFile&) = delete;
    LimiteFile& operator=(const LimiteFile&) = delete;

    bool attivo() const { return attivo_; }

private:
    void (*segnale_)(int);
    rlimit prima_{};
    bool attivo_ = false;
};

}  // namespace cellarix::testing
