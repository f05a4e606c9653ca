/*
 * Passes the arguments and standard streams to runVastroData, whose result becomes the exit code.
 */
#include "tools/vastro-data/VastroData.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return cellarix::tools::runVastroData(app.arguments().mid(1), out, err);
}
