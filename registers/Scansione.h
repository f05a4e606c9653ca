#pragma once
// A register's scan of the movements (file 8). Read in the store's order (key 1: its pages one after
// another, copied) it costs a fraction of a read by documents (key 2: each movement sought at random
// in a store that outgrows the processor's caches), but the user must meet questions, and lines
// that tie, in the order of the documents. So a scan first goes by key 1 without a word (muta) and
// gives up at the first movement that would ask; it is then made again by key 2, as the register
// always read it.
#include "platform/ui/Avanzamento.h"
#include "registers/ListaOrdinata.h"
#include "shared/records/Record.h"

#include <QtGlobal>

#include <concepts>
#include <cstdint>
#include <functional>
#include <utility>

namespace cellarix::registri {

enum class EsitoScansione {
    Avanti,    // of a movement: go on to the next
    Finita,    // the last movement was examined
    Uscita,    // the user stopped the run
    DaRifare,  // a silent scan met what would ask: read again by key 2
};

// What a movement examined leaves: a silent scan that would have asked is made again, a run the
// user stopped ends, any other goes on.
inline EsitoScansione DopoMovimento(bool chiederebbe, bool fermata)
{
    if (chiederebbe)
        return EsitoScansione::DaRifare;
    return fermata ? EsitoScansione::Uscita : EsitoScansione::Avanti;
}

// A scan's progress on the status panel, which reads its clock once in kPasso records (the first of
// them) instead of at each: the clock costs more than most records of a scan, and at ten texts a
// second the panel shows what it showed.
class AvanzamentoScansione {
public:
    explicit AvanzamentoScansione(const ui::Avanzamento& pannello) : pannello_(pannello) {}
    template <class F>
        requires std::invocable<F&>
    void operator()(F&& testo)
    {
        if (n_++ % kPasso == 0)
            pannello_(std::forward<F>(testo));
    }

private:
    static constexpr unsigned kPasso = 32;
    const ui::Avanzamento& pannello_;
    unsigned n_ = 0;
};

// Reads every movement into mov, by key 1 when muta and by key 2 otherwise, and hands each to
// esamina, which says how to go on. A read that fails past the first makes a silent scan DaRifare
// and otherwise gives what erroreLettura makes of its code. A silent scan is DaRifare too when two
// of the lines it left in righe tie within their first distinte bytes: what follows them (the
// order the lines came in) would decide their order.
EsitoScansione ScorriMovimenti(qintptr h, rec::Record& mov, bool muta, const ListaOrdinata& righe, qsizetype distinte,
                               const std::function<EsitoScansione()>& esamina,
                               const std::function<EsitoScansione(int16_t codice)>& erroreLettura);

}  // namespace cellarix::registri
