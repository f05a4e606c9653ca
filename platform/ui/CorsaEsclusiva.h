#pragma once
// A run that takes the company alone once the user has confirmed it (a definitive print, a clean-up,
// a year change) keeps the store's write lock to its end by design: other programs' writes wait for
// it whatever it asks the user meanwhile. The questions and warnings of such a run are part of it, and
// no fault of the message-box layer while it is marked (marks nest).
namespace cellarix::ui {

void segnaCorsaEsclusiva(bool inizio);
bool corsaEsclusiva();

}  // namespace cellarix::ui
