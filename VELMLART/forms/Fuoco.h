#pragma once
// The focus a leave check gives back, and the focus a dialog returns (shared by the suite's forms).
#include "shared/forms/Fuoco.h"

namespace cellarix::velmlart {

using cellarix::FuocoDaRiprendere;
using cellarix::riprendiFuoco;
using cellarix::rimettiFuoco;

}  // namespace cellarix::velmlart
