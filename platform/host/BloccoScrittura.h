#pragma once
// Whether this process holds the write lock of a company store it opened (a transaction begun, a
// write in progress): until it lets go, no other program can write the company. The message-box
// layer asks it before every box.
namespace cellarix::host {

bool TieneBloccoScrittura();

// A pass that must change nothing, in the store or beside it (a run rehearsed without the lock to
// meet its questions first), names what every write calls before it changes anything: the guard
// ends the pass by throwing. Null, as it starts: writes go ahead.
using GuardiaScritture = void (*)();
void ImpostaGuardiaScritture(GuardiaScritture guardia);
// Calls the guard, when one is set. A write of a file that belongs to a run of the store asks it too.
void PrimaDiScrivere();

}  // namespace cellarix::host
