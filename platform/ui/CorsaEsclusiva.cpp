#include "platform/ui/CorsaEsclusiva.h"

#include "platform/host/BloccoScrittura.h"
#include "platform/win/PuntoDiArresto.h"

#include <QScopeGuard>

#include <utility>

namespace cellarix::ui {

namespace {

CorsaEsclusiva*& attuale()
{
    static CorsaEsclusiva* corsa = nullptr;
    return corsa;
}

}  // namespace

void CorsaEsclusiva::primaDiScrivere()
{
    CorsaEsclusiva* corsa = corrente();
    if (!corsa)
        return;
    if (corsa->ricognizione_)
        throw RicognizioneFinita{};
    // The unit's own beginning takes the lock: what comes under it changes the store.
    if (!corsa->scritto_ && host::TieneBloccoScrittura())
        corsa->scritto_ = true;
}

void CorsaEsclusiva::bloccoPreso(std::function<void()> lascia)
{
    if (ricognizioni_)
        lascia_ = std::move(lascia);
}

CorsaEsclusiva::CorsaEsclusiva() : precedente_(std::exchange(attuale(), this)) {}

CorsaEsclusiva::~CorsaEsclusiva()
{
    attuale() = precedente_;
}

CorsaEsclusiva* CorsaEsclusiva::corrente()
{
    return attuale();
}

CorsaEsclusiva::Chiave CorsaEsclusiva::chiave(const BoxRequest& b)
{
    return {b.text, b.title, int(b.buttons), int(b.icon)};
}

Answer CorsaEsclusiva::mostra(const BoxRequest& b, bool suono)
{
    if (suono)
        ui().beep();
    PuntoDiArresto("finestra");
    const Answer risposta = ui().messageBox(b);
    date_[chiave(b)].push_back(risposta);
    return risposta;
}

Answer CorsaEsclusiva::box(const BoxRequest& b)
{
    const bool s = std::exchange(suonoInSospeso_, false);
    const Chiave k = chiave(b);
    const std::size_t volta = viste_[k]++;
    const std::vector<Answer>& date = date_[k];
    // Answered, or told, by an earlier attempt: the user is not asked twice.
    if (volta < date.size())
        return date[volta];
    if (host::TieneBloccoScrittura()) {
        if (b.buttons == Buttons::OK) {
            tenuti_.append({b, s});
            return Answer::OK;
        }
        // An attempt that has changed nothing yet need not start over: it lets the lock go and goes
        // on as the rehearsal.
        if (scritto_ || !lascia_)
            throw DomandaRinviata{b, s};
        std::exchange(lascia_, nullptr)();
        if (host::TieneBloccoScrittura())
            throw DomandaRinviata{b, s};
        ricognizione_ = true;
    }
    racconta();
    return mostra(b, s);
}

void CorsaEsclusiva::beep()
{
    // Heard with the box it comes before: under the lock that box waits, and in a rehearsal it may be
    // one answered already, which is not shown again.
    if (ricognizione_ || host::TieneBloccoScrittura()) {
        suonoInSospeso_ = true;
        return;
    }
    racconta();
    ui().beep();
}

void CorsaEsclusiva::racconta()
{
    // Each box may find more kept behind it (a box told from within a box never is, but stay safe).
    while (!tenuti_.isEmpty()) {
        const Tenuto t = tenuti_.takeFirst();
        mostra(t.box, t.suono);
    }
    if (std::exchange(suonoInSospeso_, false))
        ui().beep();
}

bool CorsaEsclusiva::esegui(const std::function<void()>& tentativo, const std::function<bool()>& ricomincia)
{
    return corri(tentativo, ricomincia, false);
}

bool CorsaEsclusiva::eseguiConRicognizione(const std::function<void()>& tentativo,
                                           const std::function<bool()>& ricomincia)
{
    return corri(tentativo, ricomincia, true);
}

bool CorsaEsclusiva::corri(const std::function<void()>& tentativo, const std::function<bool()>& ricomincia,
                           bool ricognizioni)
{
    const auto riprendi = [&] {
        if (!ricomincia || ricomincia())
            return true;
        racconta();
        return false;
    };
    // Every write of a rehearsal ends it; one under the lock says that the attempt changed the store.
    ricognizioni_ = ricognizioni;
    if (ricognizioni)
        host::ImpostaGuardiaScritture(primaDiScrivere);
    const auto senzaGuardia = qScopeGuard([this] {
        if (std::exchange(ricognizioni_, false))
            host::ImpostaGuardiaScritture(nullptr);
        ricognizione_ = false;
        lascia_ = nullptr;
    });
    const auto finisci = [this] {
        ricognizione_ = false;
        lascia_ = nullptr;
    };
    for (;;) {
        viste_.clear();
        suonoInSospeso_ = false;
        scritto_ = false;
        try {
            tentativo();
        } catch (const DomandaRinviata& domanda) {
            finisci();
            // The attempt has let the lock go as it unwound: what it told, then its question.
            racconta();
            mostra(domanda.box, domanda.suono);
            if (!riprendi())
                return false;
            continue;
        } catch (const RicognizioneFinita&) {
            finisci();
            // Its beep belongs to a box the attempt under the lock comes to.
            suonoInSospeso_ = false;
            if (!riprendi())
                return false;
            continue;
        } catch (...) {
            finisci();
            racconta();
            throw;
        }
        finisci();
        racconta();
        return true;
    }
}

}  // namespace cellarix::ui
