#pragma once
#include <QString>

namespace cellarix::velmexpo {

// The host library start-up profile "VASOPEN.INI" in the Windows folder: written with its seven lines
// when missing, left alone when it exists. A failed write throws the error on.
void ScriviVasOpenIni();

}  // namespace cellarix::velmexpo
