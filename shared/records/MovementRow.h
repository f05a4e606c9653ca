#pragma once
// The movement row handed to the host movement library, which checks it and posts it as a
// warehouse movement.
#include "shared/records/RecordType.h"

// Fields: F(name, kind, offset, width, count); U(kind, offset, width, count) for a field without a
// name. Offsets from 0; the width of an array is that of all its elements.

// Movement row: all text, no InizioRec/CodaRec/FineRec, in no host file. A new row is
// 400 NUL characters: the fields no program sets reach the library as NULs.
#define CELLARIX_FIELDS_RecRMov(F, U)        \
    F(CodDep,        Text,       0,   3,  1) \
    F(CodArt,        Text,       3,  13,  1) \
    F(datdoc,        Text,      16,   8,  1) \
    F(CodCausale,    Text,      24,   3,  1) \
    F(NumDoc,        Text,      27,   6,  1) \
    F(tipodoc,       Text,      33,   1,  1) \
    F(QtaMov,        Text,      34,  15,  1) \
    F(ValoreMov,     Text,      49,  15,  1) \
    F(IndClFo,       Text,      64,   1,  1) \
    F(codclfo,       Text,      65,   6,  1) \
    F(AgenteMov,     Text,      71,   6,  1) \
    U(               Text,      77,   1,  1) \
    U(               Text,      78,   1,  1) \
    U(               Text,      79,   1,  1) \
    U(               Text,      80,   1,  1) \
    F(DepContr,      Text,      81,   3,  1) \
    F(Desart,        Text,      84,  30,  1) \
    F(Desart2,       Text,     114,  30,  1) \
    U(               Text,     144,   1,  1) \
    F(ProgrMov,      Text,     145,   6,  1) \
    F(DatReg,        Text,     151,   8,  1) \
    F(stornocau,     Text,     159,   1,  1) \
    F(ZonaMov,       Text,     160,   2,  1) \
    F(SottozonaMov,  Text,     162,   3,  1) \
    F(UnMis,         Text,     165,   2,  1) \
    F(Moltip,        Text,     167,   8,  1) \
    F(Sconto1,       Text,     175,   7,  1) \
    F(Sconto2,       Text,     182,   6,  1) \
    U(               Text,     188,   1,  1) \
    F(Prezzo,        Text,     189,  15,  1) \
    U(               Text,     204,   7,  1) \
    F(CODIVA,        Text,     211,   3,  1) \
    U(               Text,     214,   3,  1) \
    F(ContropRicavi, Text,     217,   7,  1) \
    U(               Text,     224,   3,  1) \
    U(               Text,     227,   6,  1) \
    U(               Text,     233,   9,  1) \
    U(               Text,     242,   9,  1) \
    U(               Text,     251,   1,  1) \
    U(               Text,     252,   1,  1) \
    U(               Text,     253,   1,  1) \
    U(               Text,     254,   1,  1) \
    U(               Text,     255,   1,  1) \
    U(               Text,     256,   3,  1) \
    U(               Text,     259,   1,  1) \
    U(               Text,     260,   6,  1) \
    U(               Text,     266,   3,  1) \
    U(               Text,     269,   1,  1) \
    U(               Text,     270,   1,  1) \
    U(               Text,     271,   1,  1) \
    U(               Text,     272,   1,  1) \
    U(               Text,     273,   1,  1) \
    U(               Text,     274,   1,  1) \
    U(               Text,     275,   1,  1) \
    U(               Text,     276,   1,  1) \
    U(               Text,     277,   1,  1) \
    U(               Text,     278,   1,  1) \
    U(               Text,     279,   1,  1) \
    U(               Text,     280,   1,  1) \
    U(               Text,     281,   6,  1) \
    U(               Text,     287,   2,  1) \
    U(               Text,     289,   4,  1) \
    U(               Text,     293,   4,  1) \
    U(               Text,     297,   3,  1) \
    U(               Text,     300,  12,  1) \
    F(ValoreValuta,  Text,     312,  15,  1) \
    F(CambioValuta,  Text,     327,  12,  1) \
    F(CodValuta,     Text,     339,   2,  1) \
    U(               Text,     341,   1,  1) \
    U(               Text,     342,   8,  1) \
    F(Lotto,         Text,     350,  20,  1) \
    U(               Text,     370,   1,  1) \
    U(               Text,     371,   1,  1) \
    U(               Text,     372,  15,  1) \
    U(               Text,     387,   6,  1) \
    U(               Text,     393,   6,  1) \
    U(               Text,     399,   1,  1)

namespace cellarix::rec {

namespace RecRMov {
extern const RecordType type;
CELLARIX_FIELDS_RecRMov(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecRMov

}  // namespace cellarix::rec
