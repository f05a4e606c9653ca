#pragma once
// A process told apart from a later one the system gives the same id: its id and its presence file's
// number (see Presenza.h). A lock or a note a run left counts while its process runs.
#include <QtGlobal>

namespace cellarix::host {

struct Processo {
    qint64 pid = 0;
    qint64 avvio = 0;  // the presence file's number; a start time in rows and notes written before
};

// This process (a forked child is another one).
Processo QuestoProcesso();
// Whether the process pid, started at avvio (a start time, 0 or more), still runs, as this
// namespace's /proc tells: only for rows and notes written before presence files.
bool ProcessoVivo(qint64 pid, qint64 avvio);

}  // namespace cellarix::host
