#pragma once
// The records the export reads, by the short names its layouts use for them.
#include "shared/records/ArticleRecords.h"
#include "shared/records/DocumentRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/PriceCodeRecords.h"
#include "shared/records/TableRecords.h"

namespace cellarix::velmexpo {

namespace F = rec::RecTFattu;
namespace B = rec::RecTBolle;
namespace M = rec::RecMovmag;
namespace A = rec::RecAngart;
namespace C = rec::RecClifor;
namespace N = rec::RecAnagra;
namespace S = rec::RecSede;
namespace I = rec::RecCodIva;
namespace P = rec::RecTPagame;
namespace T = rec::RecProvvT;
namespace G = rec::RecProvvG;

}  // namespace cellarix::velmexpo
