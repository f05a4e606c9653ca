// Another program on the same company (the one CELLARIX_WINDIR names), for the tests:
//   post                    posts the JSON rows of stdin as "vastro-data post" does
//   blocca-conart DEP ART   locks that CONART record, says "ready <result>" and keeps the lock
//                           until stdin ends
#include "platform/host/RecordManager.h"
#include "platform/host/movimenti/ComandoPost.h"

#include <QByteArray>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

using namespace cellarix::host;

int main(int argc, char** argv)
{
    constexpr qintptr h = 9;
    if (VBInit(h) != 1)
        return 3;
    const std::string modo = argc > 1 ? argv[1] : "";
    if (modo == "post") {
        QTextStream in(stdin);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return runPostCommand({}, in, out, err);
    }
    if (modo == "blocca-conart" && argc == 4) {
        AperturaFile(h, 4, 2);
        QByteArray c(331, ' ');
        c.replace(1, 3, QByteArray(argv[2]).leftJustified(3, ' ', true));
        c.replace(4, 13, QByteArray(argv[3]).leftJustified(13, ' ', true));
        c.replace(17, 6, "000000");
        std::cout << "ready " << LetturaEqRec32(h, 4, 1, c, 1) << std::endl;
        std::string riga;
        while (std::getline(std::cin, riga)) {
        }
        return 0;
    }
    return 2;
}
