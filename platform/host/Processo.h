#pragma once
// A process told apart from a later one the system gives the same id: its id and its start time. A
// lock or a note a run left counts while its process runs.
#include <QtGlobal>

namespace cellarix::host {

struct Processo {
    qint64 pid = 0;
    qint64 avvio = 0;  // 0 when the system does not tell
};

// This process (a forked child is another one).
Processo QuestoProcesso();
// Whether the process pid, started at avvio, still runs.
bool ProcessoVivo(qint64 pid, qint64 avvio);

}  // namespace cellarix::host
