#pragma once
// The file layer the record manager opens its stores through: the system's own, except that a
// connection that reads its store by copying pages (LettureComplete) may ask for them in pieces of
// many pages, one read of the system each, instead of one read per page, where it reads on through
// the file; a read far from the one before (a look-up) takes its page alone.
#include <sqlite3.h>

namespace cellarix::host::detail {

// The name to open a store with (the layer is registered on the first call, over the system's
// default layer at that moment).
const char* NomeLetturaAPezzi();
// Turns the reading in pieces on or off for the connection's main file; nothing when the store was
// not opened through the layer. The pieces are handed out only while the store's WAL index shows
// that the file under them cannot have changed.
void LetturaAPezzi(sqlite3* db, bool si);

}  // namespace cellarix::host::detail
