#pragma once
// File permissions that bind this thread for the length of a scope as they bind a user: the rights
// of the superuser to pass over them (to read, write and search any file, to act as any file's
// owner) leave the thread's effective set and come back at the end. A user, who has none of them,
// loses nothing: a test of a refused write runs the same as root (as CI runs) and as a user.
// access() still answers as the superuser: what is checked must be an open, a create or a rename.
#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace cellarix::testing {

class SenzaPrivilegi {
public:
    SenzaPrivilegi()
    {
        __user_cap_header_struct testa{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &testa, prima_) != 0)
            return;
        __user_cap_data_struct dopo[2] = {prima_[0], prima_[1]};
        for (const unsigned diritto : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            dopo[diritto / 32].effective &= ~(1u << (diritto % 32));
        tolti_ = ::syscall(SYS_capset, &testa, dopo) == 0;
    }
    ~SenzaPrivilegi()
    {
        __user_cap_header_struct testa{_LINUX_CAPABILITY_VERSION_3, 0};
        if (tolti_)
            ::syscall(SYS_capset, &testa, prima_);
    }
    SenzaPrivilegi(const SenzaPrivilegi&) = delete;
    SenzaPrivilegi& operator=(const SenzaPrivilegi&) = delete;

    // False when the rights could not be read or given up: the permissions may not bind.
    bool attivo() const { return tolti_; }

private:
    __user_cap_data_struct prima_[2]{};
    bool tolti_ = false;
};

// The programs this thread starts within a scope run without the superuser's rights (the thread keeps
// its own): a file's permissions bind them as they bind a user's program. A user has nothing to give
// up, and attivo() is false then.
class FigliSenzaPrivilegi {
public:
    FigliSenzaPrivilegi()
    {
        prima_ = ::prctl(PR_GET_SECUREBITS, 0, 0, 0, 0);
        attivo_ = prima_ >= 0 && ::prctl(PR_SET_SECUREBITS, prima_ | SECBIT_NOROOT, 0, 0, 0) == 0;
    }
    ~FigliSenzaPrivilegi()
    {
        if (attivo_)
            ::prctl(PR_SET_SECUREBITS, prima_, 0, 0, 0);
    }
    FigliSenzaPrivilegi(const FigliSenzaPrivilegi&) = delete;
    FigliSenzaPrivilegi& operator=(const FigliSenzaPrivilegi&) = delete;

    bool attivo() const { return attivo_; }

private:
    int prima_ = -1;
    bool attivo_ = false;
};

}  // namespace cellarix::testing
