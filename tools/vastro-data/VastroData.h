#pragma once
// vastro-data: the host-data command used by tests and the demo.
#include <QStringList>
#include <QTextStream>

namespace cellarix::tools {

enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

// Runs one command line (the arguments after the program name); returns the exit code.
int runVastroData(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace cellarix::tools
