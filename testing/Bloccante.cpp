// Another user's program on the same company, for the tests of the rewrites: it starts a session on
// the company that CELLARIX_WINDIR names, says "ready" and answers each line "lock FILE HEX" with
// "<result> <ercode>" of a locking read (mode 1) by key 1 of the record whose image HEX is (the file
// is opened at its first lock); "unita 0 0" takes the store's write lock until "fine 0 0".
// It ends at the end of its input, or when killed, leaving its locks as they are.
#include "platform/host/RecordManager.h"

#include <QByteArray>

#include <iostream>
#include <set>
#include <string>

using namespace cellarix::host;

int main()
{
    constexpr qintptr h = 77;
    const int16_t avvio = VBInit(h);
    std::set<int> aperti;
    std::cout << "ready " << avvio << std::endl;
    std::string comando;
    int file = 0;
    std::string hex;
    while (std::cin >> comando >> file >> hex) {
        if (aperti.insert(file).second)
            AperturaFile(h, int16_t(file), 2);
        if (comando == "unita" || comando == "fine") {
            const bool fatto = comando == "unita" ? IniziaTransazione(h) : ConfermaTransazione(h);
            std::cout << (fatto ? 1 : -1) << ' ' << SpGetErcode() << std::endl;
            continue;
        }
        QByteArray rec = QByteArray::fromHex(QByteArray::fromStdString(hex));
        const int16_t risultato = comando == "lock" ? LetturaEqRec32(h, int16_t(file), 1, rec, 1) : int16_t(-1);
        std::cout << risultato << ' ' << SpGetErcode() << std::endl;
    }
    return 0;
}
