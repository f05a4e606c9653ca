// Compacts or repairs a database and kills itself at the step named on the command line, as a machine
// that goes down in the middle would; with "none" it runs to its end and prints what the repair lost
// ("complete" or "lost"), so that a test can run two at once and hold them at their kill points.
#include "platform/db/Database.h"
#include "platform/db/UpkeepHook.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: db_upkeep_helper compact|repair DATABASE copying|written|none\n");
        return 2;
    }
    using cellarix::db::testing::UpkeepStep;
    if (std::strcmp(argv[3], "none") != 0) {
        const UpkeepStep at = std::strcmp(argv[3], "copying") == 0 ? UpkeepStep::Copying : UpkeepStep::Written;
        cellarix::db::testing::setUpkeepHook([at](UpkeepStep step) {
            if (step == at) std::raise(SIGKILL);
            return true;
        });
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    try {
        if (std::strcmp(argv[1], "repair") == 0)
            std::printf("%s\n", cellarix::db::repairDatabase(path).complete() ? "complete" : "lost");
        else cellarix::db::compactDatabase(path);
    } catch (const cellarix::db::DbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
