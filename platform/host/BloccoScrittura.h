#pragma once
// Whether this process holds the write lock of a company store it opened (a transaction begun, a
// write in progress): until it lets go, no other program can write the company. The message-box
// layer asks it before every box.
namespace cellarix::host {

bool TieneBloccoScrittura();

}  // namespace cellarix::host
