#pragma once
// A definitive register print interrupted as a kill would interrupt it, at many moments, then run
// again: the register the rerun prints and what the company stores afterwards must equal what one
// uninterrupted run prints and stores. The moments are named to the program through
// CELLARIX_ARRESTO_PROVA: "inizio:1" (the unit just taken), "marca:k", "registrazione:k",
// "progressivo:k", "cancellazione:k" (the k-th mark, posting, progressive written or movement deleted
// with its correction), "completata:1" (the printout complete, the store's commit not begun),
// "sincronia:k" (while the store syncs its log for the k-th time: the commit's), "conferma:1" (after
// the store's commit, before a file beside it is put in place), "nuovo:1" and "sostituzione:1" (the
// changed file made beside it, before and after it is marked ready; the rename comes next),
// "applicata:1" and "dimenticata:1" (the file in place, before and after the store notes the change
// applied) or "tempo:ms" (that long after the print took the store). A moment followed by "?" (as
// "inizio:2?", a second unit) need not come: a run that never meets it must store what one
// uninterrupted run stores. A run killed once its commit was
// written must have printed every line, and nothing it left stays after the rerun; one killed before
// must have left the host files as they were before it. The next start tells one interruption in one
// box, and a print stored as stored: never as interrupted before it was.
#include "testing/TempCompany.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>

namespace cellarix::testing {

struct ProvaInterruzioni {
    QString eseguibile;
    QString strumento;  // the data tool, for the stored state
    std::function<std::unique_ptr<TempCompany>()> azienda;  // a fresh company for each run
    std::function<QStringList(const QString& file)> script;  // a definitive print to that text file
    QList<int> fileArchivio;  // the host files of the stored state
    std::function<QStringList(const TempCompany&)> altriFile;  // files that hold progressives too
    bool fileDopoLaConferma = false;  // the print puts a file in place after its commit
    // A run killed before its commit is told by the next start, once: the printout it handed over
    // (its file whole) is not part of the register and must be destroyed; or nothing was written.
    bool interrottaDetta = false;
};

// One text per difference or failed run; empty when every interruption was completed exactly. A
// "tempo" that the run outlived is not counted; uccisi, when given, receives how many runs were
// killed.
QStringList VerificaInterruzioni(const ProvaInterruzioni& p, const QStringList& interruzioni, int* uccisi = nullptr);

// One moment, a point the run passes for certain: as above, and a run that was not killed there fails.
QStringList VerificaInterruzione(const ProvaInterruzioni& p, const QString& momento);

// A moment as the name of a test case ("marca:1" as "marca_1"): a long table of moments runs one
// case a moment, so that each case stays well inside a test's time limit on a busy machine.
inline std::string NomeMomento(std::string momento)
{
    std::replace_if(momento.begin(), momento.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return momento;
}

// Two definitive prints of one deposit at once, the second started while the first holds the store:
// the second waits. When the first goes on meanwhile, each prints in turn (the second first when a
// question of the first let the store go) and the registers and the store are those of the two one
// after the other; when the first holds the store past the wait, the second is refused
// ("... in uso da un altro programma", nothing stored) and writes no register, and the first prints
// and stores what one run alone does. Failures as above.
QStringList VerificaDueInsieme(const ProvaInterruzioni& p);

// A definitive print whose note is stored ("annotata") when another program takes the store, past
// the unit's wait: the print says in words that nothing was stored, writes no register, and no start
// after it tells it as interrupted; nothing of it is left beside the store. Failures as above.
QStringList VerificaStampaRifiutata(const ProvaInterruzioni& p);

// A definitive print while other programs start, read and write the company without pause (the data
// tool's dump and post, the same program started and closed): it neither dies nor prints otherwise
// than alone, and no reader is held back. riga is a movement row for the data tool's post (JSON)
// outside the printed period. Failures as above.
QStringList VerificaConAltriProgrammi(const ProvaInterruzioni& p, const QByteArray& riga);

}  // namespace cellarix::testing
