#pragma once
// The progress of a run as the status panel shows it. A scan reports every record, but only about
// ten texts a second reach the panel: the text of a record that would not be shown is never built,
// and the form is painted at that pace, not once per record.
#include <QElapsedTimer>
#include <QString>

#include <concepts>
#include <functional>
#include <utility>

namespace cellarix::ui {

class Avanzamento {
public:
    using Mostra = std::function<void(const QString&)>;

    Avanzamento() = default;
    template <class F>
        requires std::constructible_from<Mostra, F> && (!std::same_as<std::decay_t<F>, Avanzamento>)
    Avanzamento(F&& f) : mostra_(std::forward<F>(f))
    {
    }

    explicit operator bool() const { return bool(mostra_); }

    // A record's progress: testo() is called, and its text shown, only when a tenth of a second has
    // passed since the last text shown.
    template <class F>
        requires std::invocable<F&>
    void operator()(F&& testo) const
    {
        if (mostra_ && dovuto())
            mostra_(testo());
    }

    // A text shown at once: the start or the end of a phase.
    void operator()(const QString& testo) const
    {
        if (!mostra_)
            return;
        mostra_(testo);
        ultimo_.start();
    }

private:
    bool dovuto() const
    {
        if (ultimo_.isValid() && ultimo_.elapsed() < intervalloMs)
            return false;
        ultimo_.start();
        return true;
    }

    static constexpr qint64 intervalloMs = 100;
    Mostra mostra_;
    mutable QElapsedTimer ultimo_;
};

}  // namespace cellarix::ui
