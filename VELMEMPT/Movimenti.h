#pragma once
// The options of the empties' returns in "CANTINA.INI".
#include <QString>

namespace cellarix::velmempt {

struct OpzioniResi {
    bool resoSuSaldo = false;  // movements posted by default
    QString serie;             // series letter of the document numbers; empty: no counter
    QString causaleResi;       // causal of returns (mode "R")
    QString causaleSaldo;      // causal of balances (mode "C")
    QString illeggibile;       // the file is there and could not be read: the message that names it
};

// Reads the four options from "CANTINA.INI" in cartellaWindows. The causals are "025" and "028"
// whenever the file leaves them empty, also when it is missing or cannot be read.
OpzioniResi LeggiFileCantina(const QString& cartellaWindows);

}  // namespace cellarix::velmempt
