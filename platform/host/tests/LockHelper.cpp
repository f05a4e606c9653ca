// Another program on the same company, for the lock tests: it starts a session on the company that
// CELLARIX_WINDIR names, opens ANGART and answers each stdin line with "<result> <ercode>":
//   lock CODE     locking read (mode 1) of article CODE
//   rewrite CODE  plain read, then rewrite
//   unlock CODE   UnlockRec
//   add CODE      writes article CODE (description "aggiunto") and unlocks it
//   delete CODE   deletes article CODE
//   describe CODE rewrites the description of article CODE to "cambiato"
//   hold CODE     begins a transaction and writes article CODE in it, keeping the store's write lock
//   release CODE  confirms that transaction
// It ends at end of input, leaving its locks as they are.
#include "platform/host/RecordManager.h"

#include <QByteArray>

#include <cstdio>
#include <iostream>
#include <string>

using namespace cellarix::host;

int main()
{
    constexpr qintptr h = 7;
    const int16_t avvio = VBInit(h);
    const int16_t apertura = AperturaFile(h, 1, 2);
    std::cout << "ready " << avvio << ' ' << apertura << std::endl;
    std::string comando;
    std::string codice;
    while (std::cin >> comando >> codice) {
        QByteArray rec(687, ' ');
        rec.replace(1, qsizetype(codice.size()), codice.c_str());
        int16_t risultato = -1;
        if (comando == "lock") {
            risultato = LetturaEqRec32(h, 1, 1, rec, 1);
        } else if (comando == "rewrite") {
            if (LetturaEqRec32(h, 1, 1, rec, 0) > 0)
                risultato = RiscritturaRec32(h, 1, rec);
        } else if (comando == "unlock") {
            risultato = UnlockRec(h, 1, rec, 1);
        } else if (comando == "add") {
            rec.replace(14, 8, "aggiunto");
            if ((risultato = ScritturaRec32(h, 1, rec)) > 0)
                risultato = UnlockRec(h, 1, rec, 1);
        } else if (comando == "delete") {
            risultato = CancellazioneRec32(h, 1, 1, rec, 0);
        } else if (comando == "describe") {
            if (LetturaEqRec32(h, 1, 1, rec, 0) > 0) {
                rec.replace(14, 8, "cambiato");
                if ((risultato = RiscritturaRec32(h, 1, rec)) > 0)
                    risultato = UnlockRec(h, 1, rec, 1);
            }
        } else if (comando == "hold") {
            risultato = IniziaTransazione(h) && ScritturaRec32(h, 1, rec) > 0 ? 1 : -1;
        } else if (comando == "release") {
            risultato = ConfermaTransazione(h) ? 1 : -1;
        }
        std::cout << risultato << ' ' << SpGetErcode() << std::endl;
    }
    return 0;
}
