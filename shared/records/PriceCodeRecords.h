#pragma once
// Price lists, additional article codes, bills of materials, movement history and contracts.
#include "shared/records/RecordType.h"

// Fields: F(name, kind, offset, width, count); U(kind, offset, width, count) for a field without a
// name. Offsets from 0; the width of an array is that of all its elements.

// Price list (file 28, ANAGRAFE LISTINI). Key 1: CodListino.
#define CELLARIX_FIELDS_RecAnaListino(F, U) \
    F(InizioRec,    Text,       0,   1,  1) \
    F(CodListino,   Text,       1,   2,  1) \
    F(DescrListino, Text,       3,  20,  1) \
    U(              Text,      23,   2,  1) \
    U(              Text,      25,   2,  1) \
    U(              Text,      27,   1,  1) \
    U(              Long,      28,   4,  1) \
    U(              Text,      32,   2,  1) \
    U(              Text,      34,  43,  1) \
    F(CodaRec,      Integer,   78,   2,  1) \
    F(FineRec,      Text,      80,   1,  1)

// Price of an article in a list for a deposit (file 29, LISTINI). The three key groups at
// 1-18, 19-36 and 37-54 hold the same values; readers position by key 1.
#define CELLARIX_FIELDS_RecListino(F, U)      \
    F(InizioRec,      Text,       0,   1,  1) \
    F(DepListino,     Text,       1,   3,  1) \
    F(CodArt,         Text,       4,  13,  1) \
    F(CodListino,     Text,      17,   2,  1) \
    F(CodArt2,        Text,      19,  13,  1) \
    F(DepListino2,    Text,      32,   3,  1) \
    F(CodListino2,    Text,      35,   2,  1) \
    F(CodListino3,    Text,      37,   2,  1) \
    F(DepListino3,    Text,      39,   3,  1) \
    F(CodArt3,        Text,      42,  13,  1) \
    F(PrezzoListino,  Double,    56,   8,  1) \
    F(ScontoListino1, Single,    64,   4,  1) \
    F(ScontoListino2, Single,    68,   4,  1) \
    U(                Double,    72,   8,  1) \
    U(                Text,      80,   1,  1) \
    U(                Text,      81,   1,  1) \
    U(                Text,      82,  28,  1) \
    F(CodaRec,        Integer,  110,   2,  1) \
    F(FineRec,        Text,     112,   1,  1)

// Additional article code, such as a barcode (file 51, CODAGG). Its four values are held
// three times, in the orders of keys 1 (1-46), 2 (47-92) and 3 (93-138).
#define CELLARIX_FIELDS_RecCodAgg(F, U)       \
    F(InizioRec,      Text,       0,   1,  1) \
    F(CodAggiuntivo,  Text,       1,  25,  1) \
    F(TipoCodAgg,     Text,      26,   2,  1) \
    F(ClFoCodAgg,     Text,      28,   6,  1) \
    F(CodArt,         Text,      34,  13,  1) \
    F(CodArt2,        Text,      47,  13,  1) \
    F(TipoCodAgg2,    Text,      60,   2,  1) \
    F(ClFoCodAgg2,    Text,      62,   6,  1) \
    F(CodAggiuntivo2, Text,      68,  25,  1) \
    F(TipoCodAgg3,    Text,      93,   2,  1) \
    F(ClFoCodAgg3,    Text,      95,   6,  1) \
    F(CodAggiuntivo3, Text,     101,  25,  1) \
    F(CodArt3,        Text,     126,  13,  1) \
    F(QtaCodAgg,      Double,   140,   8,  1) \
    F(CodSelezione,   Text,     148,   5,  1) \
    F(FlagPrezzoPeso, Text,     153,   1,  1) \
    U(                Text,     154,  44,  1) \
    F(CodaRec,        Integer,  198,   2,  1) \
    F(FineRec,        Text,     200,   1,  1)

// Bill-of-materials row, kind "R0" (file 26, diba). Key 1: TipoRecDiba, CodArtComposto,
// VarianteDiba "001".
#define CELLARIX_FIELDS_RecDiba(F, U)           \
    F(InizioRec,        Text,       0,   1,  1) \
    F(TipoRecDiba,      Text,       1,   2,  1) \
    F(CodArtComposto,   Text,       3,  13,  1) \
    F(VarianteDiba,     Text,      16,   3,  1) \
    F(CodArtComponente, Text,      19,  13,  1) \
    U(                  Text,      32,   4,  1) \
    F(UnMisComponente,  Text,      36,   2,  1) \
    U(                  Double,    40,   8,  1) \
    F(FormulaDiba,      Text,      48,  30,  1) \
    F(FlagCosto,        Text,      78,   2,  1) \
    U(                  Text,      80,   1,  1) \
    U(                  Long,      84,   4,  1) \
    U(                  Text,      88,   1,  1) \
    U(                  Double,    92,   8,  1) \
    U(                  Text,     100,   4,  1) \
    U(                  Text,     104,   4,  1) \
    U(                  Text,     108,  89,  1) \
    F(CodaRec,          Integer,  198,   2,  1) \
    F(FineRec,          Text,     200,   1,  1)

// Warehouse movement in the history (file 22, STOMAG). Key 1 as MOVMAG's; the fields from 51
// repeat those of RecMovmag from 54, shifted down.
#define CELLARIX_FIELDS_RecStomag(F, U)     \
    F(InizioRec,    Text,       0,   1,  1) \
    F(CodDep,       Text,       1,   3,  1) \
    F(ProgrMov,     Text,       4,   6,  1) \
    F(CodArt,       Text,      10,  13,  1) \
    F(DataReg,      Text,      23,   8,  1) \
    F(DataDocMov,   Text,      31,   8,  1) \
    F(TipoDocMov,   Text,      39,   1,  1) \
    F(NumDoc,       Text,      40,   6,  1) \
    F(RigaMov,      Text,      46,   5,  1) \
    F(DataDocOrig,  Text,      51,   8,  1) \
    F(TipoDocOrig,  Text,      59,   1,  1) \
    F(NumDocOrig,   Text,      60,   6,  1) \
    F(SerieDocOrig, Text,      66,   1,  1) \
    F(DataDocOrig2, Text,      67,   8,  1) \
    F(StornoMov,    Text,      75,   1,  1) \
    F(CodCausale,   Text,      76,   3,  1) \
    F(RigaDocOrig,  Text,      79,   3,  1) \
    F(Lotto,        Text,      82,  20,  1) \
    U(              Text,     102,  13,  1) \
    U(              Text,     115,   8,  1) \
    F(DepContr,     Text,     123,   3,  1) \
    F(IndClFo,      Text,     126,   1,  1) \
    F(CodClFo,      Long,     128,   4,  1) \
    F(AgenteMov,    Text,     132,   6,  1) \
    F(ZonaMov,      Text,     138,   2,  1) \
    F(SottozonaMov, Text,     140,   3,  1) \
    F(DescrMov,     Text,     143,  30,  1) \
    F(DescrMov2,    Text,     173,  30,  1) \
    U(              Text,     203,   2,  1) \
    U(              Long,     208,   4,  1) \
    F(QtaMov,       Double,   212,   8,  1) \
    U(              Long,     220,   4,  1) \
    U(              Long,     224,   4,  1) \
    F(ValoreMov,    Double,   228,   8,  1) \
    U(              Text,     236,   2,  1) \
    U(              Double,   240,   8,  1) \
    U(              Double,   248,   8,  1) \
    U(              Text,     256,  68,  1) \
    F(CodaRec,      Integer,  324,   2,  1) \
    F(FineRec,      Text,     326,   1,  1)

// Row of a customer's contract (file 63). Key 1: CodContratto, RigaContratto.
#define CELLARIX_FIELDS_RecFile63(F, U)            \
    F(InizioRec,           Text,       0,   1,  1) \
    F(CodContratto,        Text,       1,  15,  1) \
    F(RigaContratto,       Text,      16,   3,  1) \
    U(                     Text,      19,   1,  1) \
    U(                     Text,      20,   1,  1) \
    U(                     Text,      21,   6,  1) \
    U(                     Text,      27,   1,  1) \
    F(CodArt,              Text,      28,  13,  1) \
    U(                     Text,      41,  15,  1) \
    U(                     Text,      56,  14,  1) \
    F(ValoreRigaContratto, Double,    72,   8,  1) \
    U(                     Long,      80,   4,  1) \
    U(                     Long,      84,   4,  1) \
    U(                     Text,      88,   1,  1) \
    U(                     Text,      89,   1,  1) \
    U(                     Long,      92,   4,  1) \
    U(                     Text,      96,   8,  1) \
    F(CodaRec,             Integer,  104,   2,  1) \
    F(FineRec,             Text,     106,   1,  1)

namespace cellarix::rec {

namespace RecAnaListino {
extern const RecordType type;
CELLARIX_FIELDS_RecAnaListino(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecAnaListino

namespace RecListino {
extern const RecordType type;
CELLARIX_FIELDS_RecListino(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecListino

namespace RecCodAgg {
extern const RecordType type;
CELLARIX_FIELDS_RecCodAgg(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecCodAgg

namespace RecDiba {
extern const RecordType type;
CELLARIX_FIELDS_RecDiba(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecDiba

namespace RecStomag {
extern const RecordType type;
CELLARIX_FIELDS_RecStomag(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecStomag

namespace RecFile63 {
extern const RecordType type;
CELLARIX_FIELDS_RecFile63(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecFile63

}  // namespace cellarix::rec
