#pragma once
// Correction of the EAN-13 additional codes (kind "05" of CODAGG) stored with their 12 data digits
// only: each gets its check digit and is stored again as a 13-digit code.
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>

namespace cellarix::velmlart {

// Corrects every such code of the file, in the order of key 3, and returns how many it corrected.
// A corrected code is written only when no record has its key yet, and the original is removed only
// once the corrected one is stored: a code is never lost. A failure stops the run with a message;
// the user may also stop at the 1000th code, or go past a code whose corrected form already exists.
// pannello receives the progress texts; completa, when given, tells whether the run reached the end
// of the file (or the user's stop at the 1000th code) rather than a failure.
int32_t RettificaBarcode(qintptr h, const std::function<void(const QString&)>& pannello = {},
                         bool* completa = nullptr);

}  // namespace cellarix::velmlart
