#pragma once
// How every print of the suite ends when its output cannot be written or completed (a full disk, a
// failing device, a file that cannot take the chosen one's place, a printer that refuses the job):
// the output device is discarded, so the chosen file stays as it was (unless the failure came while
// the whole printout was copied into it) and nothing is left beside it, the preview is not shown and
// the print job is dropped; then one error box, in the suite's convention, says what failed and where
// and what the file holds; and the program goes on.
#include <QString>

#include <exception>
#include <functional>

namespace cellarix {

class DispositivoUscita;

// The error box of an error that ended a print: the box of nomeSub, its description followed by a line
// that names where the print was going (the file and what it holds; the preview; the printer) and, when
// given, by nota (what the run stored, or that it stored nothing).
void MostraErroreStampa(const DispositivoUscita& d, const QString& nomeSub, const std::exception& e,
                        const QString& nota = QString());

// Runs corpo, a print from the opening of the device to its closing. Whatever it throws ends the print:
// the device discarded, then MostraErroreStampa's box. False then. Whatever corpo keeps in a unit of
// the store must be annulled by its own unwinding (its guard's destructor), before the box.
// nota, when given, is asked for the box's last line once the print has failed.
bool StampaProtetta(DispositivoUscita& d, const QString& nomeSub, const std::function<void()>& corpo,
                    const std::function<QString()>& nota = {});

}  // namespace cellarix
