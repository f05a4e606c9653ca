#pragma once
// The order strings CampiInStampa and CampiAltriDati: the chosen column boxes as two-digit indexes,
// in the order in which they were last ticked (kept as every parametric listing keeps them).
#include "shared/helpers/ColonneElenco.h"

namespace cellarix::velmlart {

using cellarix::AggiornaOrdine;
using cellarix::Coppie;
using cellarix::DueCifre;
using cellarix::SelezioniCorrentiColonna;
using cellarix::SuggerimentoColonna;

}  // namespace cellarix::velmlart
