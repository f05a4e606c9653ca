#pragma once
// A program of the suite run as a user runs it: its executable, offscreen, driven by a UI script on a
// test company; and the company's records as the data tool dumps them, to see what a run changed.
#include "testing/TempCompany.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace cellarix::testing {

struct EsitoProgramma {
    int stato = -1;      // exit code; -1 when the program crashed or did not end in time
    QStringList log;     // the UI log, one line per box, beep or dialog
    QString errori;      // standard error
    QStringList stampa;  // the print log, one line per event drawn
};

// Runs the executable eseguibile (a full path) with the script lines, with the company's Windows
// folder and CELLARIX_PRINT_DIR = root()/stampe. ambiente adds or replaces variables ("NAME=value").
// Runs at once on one company each need a nome of their own (for their script and logs). A box of the
// run that carries English words (BoxInInglese) fails the running test.
EsitoProgramma EseguiProgramma(const QString& eseguibile, const TempCompany& azienda, const QStringList& script,
                               const QStringList& ambiente = {}, const QString& nome = QString());

// The same run held at its kill point punto ("name:k", PuntoDiArresto's "ferma") while durante acts on
// what it has left there, then let go on. tenuto says whether the run reached the point; durante is
// not called when it ended before.
EsitoProgramma EseguiProgrammaFermato(const QString& eseguibile, const TempCompany& azienda, const QStringList& script,
                                      const QString& punto, const std::function<void()>& durante, bool* tenuto);

// Two starts of one program on one company with one script: the first held at its kill point punto
// ("name:k") while the second starts, until the second waits for it (PuntoDiArresto's "attesa") or ends;
// then the first goes on. The second's script and logs are named "secondo".
struct DueAvvii {
    EsitoProgramma primo, secondo;
    bool tenuto = false;  // the first reached punto
    bool atteso = false;  // the second waited for the first
};
DueAvvii DueAvviiInsieme(const QString& eseguibile, const TempCompany& azienda, const QStringList& script,
                         const QString& punto);

// n starts of one program at once on one company, each with the script (named "1-", "2-" ...).
QList<EsitoProgramma> AvviiInsieme(const QString& eseguibile, const TempCompany& azienda, const QStringList& script,
                                   int n);

// The same with the company first (the register programs' tests), no variables added.
EsitoProgramma EseguiProgramma(const TempCompany& azienda, const QString& eseguibile, const QStringList& script);

// The variables that preload the library at percorso into a program run by EseguiProgramma (a
// program built with the address sanitizer would refuse a library loaded before the sanitizer's own).
QStringList Precarica(const QString& percorso);

// The variables of a run in which the program, each time it gives back the lock of the folder of
// file after only reading file under it, stops until the file segnale, which it makes, is removed
// (testing/LetturaContesa.cpp): meanwhile the test writes file as another program would.
QStringList LetturaContesa(const QString& file, const QString& segnale);

// The box lines of a UI log whose title or text carries a word of the system's or a database's
// English ("Could", "locked", "not found", "Invalid", "error", "denied": whole words, case as written).
QStringList BoxInInglese(const QStringList& log);

// True when the run itself went wrong (the script not written, the program killed after the wait)
// rather than what the program did.
bool CorsaMancata(const EsitoProgramma& esito);

// The records of a host file in key order, one object each, as "vastro-data dump" writes them.
// strumento is the data tool's full path; errore receives its complaint (never empty) when it fails.
QList<QJsonObject> DumpFile(const QString& strumento, const TempCompany& azienda, int file,
                            QString* errore = nullptr);

// A form that waits at a box with a record it read (held at its kill point punto, "finestra:k") while
// another workstation's job (altro) runs to its end on the same company, then goes on; beside it the
// same two one after the other on twin companies. Each company comes from azienda; the stored state is
// the records of the host files file, one line each ("N {json}"), as the data tool (strumento) dumps them.
struct DuePostazioni {
    QString eseguibile;
    QStringList script;  // the form's lines, "close" included
    QString punto;
    std::function<void(const TempCompany&)> altro;
    std::function<std::unique_ptr<TempCompany>()> azienda;
    QString strumento;
    QList<int> file;
    // Files the form writes beside the store (a profile), whose whole text counts in the stored state.
    std::function<QStringList(const TempCompany&)> altriFile;
};

struct EsitoDuePostazioni {
    QStringList guasti;        // a run that did not end well or a form that did not wait at punto
    QStringList attesa;        // stored when the form waited
    QStringList altroPrima;    // the other job, then the form
    QStringList moduloPrima;   // the form, then the other job
    QStringList soloAltro;     // the other job alone: what a form that stored nothing leaves
    QStringList log;           // the boxes of the form that waited
};

EsitoDuePostazioni ConfrontaDuePostazioni(const DuePostazioni& d);

// Another workstation's maintenance of the article master, a DuePostazioni::altro: VELMLART's operation
// numero (1 to 10) on the articles from the code da on (valore: the percentage of operation 6, applied
// with 2 decimals), confirmed and run to its end. The company's printer must be set up (stampantePdf).
std::function<void(const TempCompany&)> ManutenzioneArticoli(int numero, const QString& da,
                                                             const QString& valore = QString());

}  // namespace cellarix::testing
