#pragma once
// A run that takes the company alone once the user has confirmed it (a definitive print, a clean-up,
// a year change) holds the store's write lock to its end: no box of it may wait for the user under
// that lock, or every other program's write waits too. While it runs, what it tells under the lock
// is kept and told, in order, as soon as the lock is let go. A question it asks under the lock ends
// the attempt: DomandaRinviata unwinds it, so that nothing of it is stored, the question is asked
// with the lock let go, and the run starts over from its beginning. The attempts after it get the
// answers given so far, and what was told already, without a box.
//
// A run that may meet many questions (a print asking once per movement) is rehearsed instead: an
// attempt that meets a question before it has changed anything lets the lock go there and goes on
// as a rehearsal, a pass that holds no lock and writes nothing, where the questions still to come
// are asked as they come and what it tells is told at once. Its first write ends it, and the attempt
// under the lock that follows has every answer: a question costs a wait, not one more run. Only a
// question that attempt did not see coming (the data changed meanwhile) turns it into a rehearsal
// again, and one past its first write starts it over.
#include "platform/ui/Ui.h"

#include <QList>

#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace cellarix::ui {

// Thrown by messageBox for a question asked under the store's write lock within a CorsaEsclusiva
// that has no answer for it yet. No std::exception: no handler of failures may take it for one.
struct DomandaRinviata {
    BoxRequest box;
    bool suono = false;  // a beep came before it
};

// Thrown by the first write of a rehearsal, before anything is changed. No std::exception either.
struct RicognizioneFinita {};

class CorsaEsclusiva {
public:
    CorsaEsclusiva();
    ~CorsaEsclusiva();
    CorsaEsclusiva(const CorsaEsclusiva&) = delete;
    CorsaEsclusiva& operator=(const CorsaEsclusiva&) = delete;

    // Runs tentativo until an attempt ends with no question left unanswered: after each question,
    // once it is answered, ricomincia (may be empty) puts back what the attempt used up; false from it
    // stops the run (it has said why), and then so does this. What the run kept is told before this
    // returns, also when tentativo throws.
    bool esegui(const std::function<void()>& tentativo, const std::function<bool()>& ricomincia = {});
    // The same, except that a question met under the lock before the attempt changed anything lets
    // the lock go, and the attempt goes on as a rehearsal (ricomincia is called after it too). A
    // rehearsal that ends without writing is the run's last attempt: it stored nothing.
    bool eseguiConRicognizione(const std::function<void()>& tentativo, const std::function<bool()>& ricomincia = {});
    // The attempt in progress is a rehearsal: it holds no lock, and its first write ends it.
    bool inRicognizione() const { return ricognizione_; }
    // Told by the unit of an attempt once it holds the store's write lock: lascia lets the lock go
    // and makes the unit a rehearsal's. Until bloccoLasciato, while the attempt has changed nothing.
    void bloccoPreso(std::function<void()> lascia);
    void bloccoLasciato() { lascia_ = nullptr; }

    // The message-box layer's side, while this run is the current one.
    Answer box(const BoxRequest& box);
    void beep();
    // Tells what was kept: the lock is let go.
    void racconta();

    static CorsaEsclusiva* corrente();

private:
    using Chiave = std::tuple<QString, QString, int, int>;
    struct Tenuto {
        BoxRequest box;
        bool suono;
    };
    static Chiave chiave(const BoxRequest& b);
    // Shows b, after a beep when suono; the answer stands for the attempts to come.
    Answer mostra(const BoxRequest& b, bool suono);
    bool corri(const std::function<void()>& tentativo, const std::function<bool()>& ricomincia, bool ricognizioni);
    static void primaDiScrivere();

    CorsaEsclusiva* precedente_;
    // Per box, the answers given, in the order its occurrences came.
    std::map<Chiave, std::vector<Answer>> date_;
    // Per box, how many times the current attempt has met it.
    std::map<Chiave, std::size_t> viste_;
    QList<Tenuto> tenuti_;
    bool suonoInSospeso_ = false;
    bool ricognizioni_ = false;
    bool ricognizione_ = false;
    // The attempt has changed the store under the lock: it cannot go on as a rehearsal.
    bool scritto_ = false;
    std::function<void()> lascia_;
};

}  // namespace cellarix::ui
