#pragma once
// What the tests of the options and parameter files share.
#include "regparams/CantinaIni.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <csignal>
#include <ostream>
#include <sys/resource.h>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace cellarix::test {

// Option controls without the form's click rules.
struct ControlliSemplici : ControlliOpzioni {
    std::array<bool, 7> spunte{};
    std::array<QString, 6> testi;
    std::array<bool, 6> abilitati{};
    bool Spuntato(int i) const override { return spunte[i]; }
    void ImpostaSpunta(int i, bool s) override { spunte[i] = s; }
    QString Testo(int i) const override { return testi[i]; }
    void ImpostaTesto(int i, const QString& t) override { testi[i] = t; }
    void AbilitaTesto(int i) override { abilitati[i] = true; }
};

inline QByteArray contenuto(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool scrivi(const QString& percorso, const QByteArray& dati)
{
    QFile f(percorso);
    return f.open(QIODevice::WriteOnly) && f.write(dati) == dati.size();
}

// Files written while it lives cannot grow beyond limite bytes: a write fails as on a full disk, even
// for root, to whom permissions mean nothing.
class LimiteFile {
public:
    explicit LimiteFile(rlim_t limite)
    {
        getrlimit(RLIMIT_FSIZE, &prima_);
        segnale_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = prima_;
        r.rlim_cur = limite;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~LimiteFile()
    {
        setrlimit(RLIMIT_FSIZE, &prima_);
        std::signal(SIGXFSZ, segnale_);
    }

private:
    rlimit prima_{};
    void (*segnale_)(int) = nullptr;
};

}  // namespace cellarix::test
