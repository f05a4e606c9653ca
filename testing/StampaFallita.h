#pragma once
// A print to "File" whose output cannot be completed, run through the program's script: the file
// chosen already holds a text of its own, in a folder of its own, and either no file may grow as long
// as the printout (a full disk: it cannot be written whole) or the file chosen cannot be replaced (the
// final rename fails, as over a file made immutable, for root and a user alike). The program must
// neither abort nor hand anything over: it ends normally, its last box is the error box of the
// print's Sub, naming the file, and the only one of its kind; the file is as it was and nothing is
// left beside it.
#include "testing/Programma.h"

#include <functional>

namespace cellarix::testing {

struct ProvaStampaFallita {
    QString eseguibile;
    const TempCompany* azienda = nullptr;
    // The print to that file, its "savefile" line and any answers included, without "close".
    std::function<QStringList(const QString& file)> script;
    QString sub = QStringLiteral("CmdOK_Click");  // the Sub the error box names
    bool nonSostituibile = false;  // the file chosen cannot be replaced, rather than a full disk
    QString nomeFile = QStringLiteral("stampa.txt");  // the name of the file chosen
    QStringList ambiente;
};

// One text per fault; empty when the run ended as it must. esito, when given, receives the run.
QStringList VerificaStampaFallita(const ProvaStampaFallita& p, EsitoProgramma* esito = nullptr);

// The same print both ways: on a full disk, then over a file that cannot be replaced; each text
// begins with the way that failed.
QStringList VerificaStampeFallite(ProvaStampaFallita p);

}  // namespace cellarix::testing
