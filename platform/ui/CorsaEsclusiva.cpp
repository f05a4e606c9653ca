#include "platform/ui/CorsaEsclusiva.h"

#include "platform/win/PuntoDiArresto.h"

#include <utility>

namespace cellarix::ui {

namespace {

CorsaEsclusiva*& attuale()
{
    static CorsaEsclusiva* corsa = nullptr;
    return corsa;
}

}  // namespace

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
    if (b.buttons == Buttons::OK) {
        tenuti_.append({b, s});
        return Answer::OK;
    }
    throw DomandaRinviata{b, s};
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
    for (;;) {
        viste_.clear();
        suonoInSospeso_ = false;
        try {
            tentativo();
        } catch (const DomandaRinviata& domanda) {
            // The attempt has let the lock go as it unwound: what it told, then its question.
            racconta();
            mostra(domanda.box, domanda.suono);
            if (ricomincia && !ricomincia()) {
                racconta();
                return false;
            }
            continue;
        } catch (...) {
            racconta();
            throw;
        }
        racconta();
        return true;
    }
}

}  // namespace cellarix::ui
