/*
 * Describes ten fixed-length records of a document and accounting archive, each as a macro list of
 * byte positions. The lists are expanded at the end of the header into typed fields, one namespace
 * per record, and again in the source file into the table behind each type. Several records share
 * a file and differ only from some offset on, so code must know a record's kind before it picks a
 * namespace to read it with. Entries follow one another by offset, and where a number needs an
 * even offset or a multiple of four, the bytes before it are left uncovered.
 */
#pragma once
// Documents, orders, payment terms, commissions, journal rows and accounting causals.
#include "shared/records/RecordType.h"

// Fields: F(name, kind, offset, width, count); U(kind, offset, width, count) for a field without a
// name. Offsets from 0; the width of an array is that of all its elements.

// Delivery-note header (file 16, TBOLLE). Key 1: DepBol, SerieBol, NumBol.
#define CELLARIX_FIELDS_RecTBolle(F, U)     \
    F(InizioRec,    Text,       0,   1,  1) \
    F(DepBol,       Text,       1,   3,  1) \
    F(SerieBol,     Text,       4,   1,  1) \
    F(NumBol,       Text,       5,   6,  1) \
    F(TipoDocBol,    Text,      11,   1,  1) \
    U(              Text,      12,   3,  1) \
    U(              Text,      15,   1,  1) \
    F(ClienteBol,   Text,      16,   6,  1) \
    U(              Text,      22,   3,  1) \
    U(              Text,      25,   1,  1) \
    U(              Text,      26,   6,  1) \
    F(DepDocBol,     Text,      32,   3,  1) \
    U(              Text,      35,   6,  1) \
    F(CausaleBol,   Text,      41,   3,  1) \
    F(DataBol,      Long,      44,   4,  1) \
    U(              Text,      48,   1,  1) \
    U(              Text,      49,   2,  1) \
    U(              Double,    52,   8,  1) \
    U(              Text,      60,   3,  1) \
    U(              Text,      63,   5,  1) \
    U(              Text,      68,   5,  1) \
    U(              Text,      73,   6,  1) \
    U(              Text,      79,   1,  1) \
    U(              Text,      80,   1,  1) \
    U(              Text,      81,   2,  1) \
    U(              Text,      83,   3,  1) \
    U(              Double,    88,   8,  1) \
    U(              Double,    96,   8,  1) \
    U(              Double,   104,   8,  1) \
    U(              Double,   112,   8,  1) \
    U(              Double,   120,   8,  1) \
    U(              Double,   128,   8,  1) \
    U(              Double,   136,   8,  1) \
    U(              Long,     144,   4,  1) \
    U(              Long,     148,   4,  1) \
    U(              Long,     152,   4,  1) \
    U(              Text,     156,   2,  1) \
    U(              Text,     158,   2,  1) \
    U(              Text,     160,   2,  1) \
    U(              Text,     162,   2,  1) \
    U(              Text,     164,   2,  1) \
    U(              Text,     166,   6,  1) \
    U(              Text,     172,   6,  1) \
    U(              Long,     180,   4,  1) \
    U(              Long,     184,   4,  1) \
    U(              Integer,  188,   2,  1) \
    U(              Long,     192,   4,  1) \
    U(              Text,     196,   4,  1) \
    F(DestDiversaBol, Text,     200,   6,  1) \
    U(              Text,     206,   6,  1) \
    U(              Text,     212,   1,  1) \
    U(              Text,     213,   1,  1) \
    U(              Text,     214,   1,  1) \
    U(              Text,     215,   1,  1) \
    U(              Text,     216,   1,  1) \
    U(              Text,     217,   1,  1) \
    U(              Text,     218,  28,  1) \
    U(              Text,     246,  30,  1) \
    U(              Text,     276,  30,  1) \
    U(              Double,   308,   8,  1) \
    F(EsportataBol, Text,     316,   1,  1) \
    U(              Text,     317,   1,  1) \
    U(              Text,     318,   6,  1) \
    U(              Text,     324,   1,  1) \
    U(              Double,   328,   8,  1) \
    U(              Double,   336,   8,  1) \
    U(              Text,     344,   4,  1) \
    U(              Text,     348,   5,  1) \
    U(              Text,     353,   5,  1) \
    U(              Text,     358,   1,  1) \
    U(              Text,     359,   8,  1) \
    U(              Text,     367,   1,  1) \
    U(              Text,     368,  50,  1) \
    U(              Text,     418,   1,  1) \
    U(              Text,     419,   1,  1) \
    U(              Text,     420,  90,  1) \
    F(CodaRec,      Integer,  510,   2,  1) \
    F(FineRec,      Text,     512,   1,  1)

// Invoice header (file 17, TFATTU). Key 1: RegIvaFat, the 2 characters at 2, SerieFat, NumFat.
#define CELLARIX_FIELDS_RecTFattu(F, U)     \
    F(InizioRec,    Text,       0,   1,  1) \
    F(RegIvaFat,    Text,       1,   1,  1) \
    U(              Text,       2,   2,  1) \
    F(SerieFat,     Text,       4,   1,  1) \
    F(NumFat,       Text,       5,   6,  1) \
    F(TipoDocFat,    Text,      11,   1,  1) \
    F(DataFat,      Long,      12,   4,  1) \
    U(              Text,      16,   2,  1) \
    F(CausaleFat,   Text,      18,   3,  1) \
    F(DepDocFat,     Text,      21,   3,  1) \
    U(              Text,      24,   6,  1) \
    F(ClienteFat,   Text,      30,   6,  1) \
    U(              Text,      36,   6,  1) \
    U(              Text,      42,   6,  1) \
    U(              Text,      48,   1,  1) \
    U(              Text,      49,   2,  1) \
    U(              Double,    52,   8,  1) \
    F(PagamentoFat,  Text,      60,   3,  1) \
    U(              Text,      63,   5,  1) \
    U(              Text,      68,   5,  1) \
    U(              Text,      73,   6,  1) \
    U(              Text,      79,   1,  1) \
    U(              Text,      80,   1,  1) \
    F(ZonaFat,       Text,      81,   2,  1) \
    U(              Text,      83,   3,  1) \
    U(              Text,      86,   2,  1) \
    U(              Text,      88,   2,  1) \
    U(              Text,      90,   2,  1) \
    U(              Text,      92,   2,  1) \
    U(              Text,      94,   2,  1) \
    U(              Text,      96,   6,  1) \
    U(              Text,     102,   6,  1) \
    U(              Long,     108,   4,  1) \
    U(              Long,     112,   4,  1) \
    U(              Integer,  116,   2,  1) \
    U(              Double,   120,   8,  1) \
    U(              Long,     128,   4,  1) \
    U(              Long,     132,   4,  1) \
    U(              Long,     136,   4,  1) \
    U(              Double,   140,   8,  1) \
    U(              Double,   148,   8,  1) \
    U(              Double,   156,   8,  1) \
    U(              Double,   164,   8,  1) \
    U(              Long,     172,   4,  1) \
    F(CodIvaFat,     Integer,  176,  10,  5) \
    F(ImponibileFat, Double,   188,  40,  5) \
    F(ImpostaFat,    Double,   228,  40,  5) \
    F(TotaleA,       Double,   268,   8,  1) \
    F(TotaleB,       Double,   276,   8,  1) \
    F(TotaleC,       Double,   284,   8,  1) \
    U(              Double,   292,   8,  1) \
    U(              Double,   300,   8,  1) \
    U(              Double,   308,   8,  1) \
    U(              Double,   316,   8,  1) \
    U(              Double,   324,   8,  1) \
    F(TotaleD,       Double,   332,   8,  1) \
    F(TotaleE,       Double,   340,   8,  1) \
    F(ScadenzeFat,   Long,     348, 100, 25) \
    U(              Double,   448, 200, 25) \
    U(              Long,     648, 100, 25) \
    U(              Text,     748,  50, 25) \
    U(              Text,     798,  25,  1) \
    U(              Text,     823,   1,  1) \
    U(              Text,     824,   1,  1) \
    U(              Long,     828,   4,  1) \
    U(              Text,     832,   4,  1) \
    U(              Text,     836,  28,  1) \
    U(              Text,     864,  30,  1) \
    U(              Text,     894,  30,  1) \
    U(              Text,     924,   1,  1) \
    U(              Text,     925,   1,  1) \
    U(              Double,   928,   8,  1) \
    F(EsportataFat, Text,     936,   1,  1) \
    U(              Text,     937,   1,  1) \
    U(              Text,     938,   6,  1) \
    U(              Text,     944,   1,  1) \
    U(              Long,     948,   4,  1) \
    U(              Long,     952,   4,  1) \
    U(              Text,     956,   1,  1) \
    U(              Double,   960,   8,  1) \
    U(              Double,   968,   8,  1) \
    U(              Double,   976,   8,  1) \
    U(              Double,   984,   8,  1) \
    U(              Text,     992,   1,  1) \
    U(              Double,   996,   8,  1) \
    U(              Double,  1004,   8,  1) \
    U(              Text,    1012,   1,  1) \
    U(              Text,    1013,   4,  1) \
    U(              Double,  1020,   8,  1) \
    U(              Double,  1028,   8,  1) \
    U(              Text,    1036,   1,  1) \
    U(              Text,    1037,   5,  1) \
    U(              Text,    1042,   5,  1) \
    U(              Text,    1047,   1,  1) \
    U(              Text,    1048,   8,  1) \
    U(              Text,    1056,   1,  1) \
    U(              Text,    1057,  50,  1) \
    U(              Text,    1107,   1,  1) \
    U(              Text,    1108,   1,  1) \
    U(              Text,    1109,   3,  1) \
    U(              Text,    1112, 268,  1) \
    F(CodaRec,      Integer, 1380,   2,  1) \
    F(FineRec,      Text,    1382,   1,  1)

// Order header, kind "T" (file 23, ORDINI). Key 1: TipoRecOrd, TipoOrd ("I" a commitment), DepOrd,
// SerieOrd, NumOrd.
#define CELLARIX_FIELDS_RecOrdineT(F, U)  \
    F(InizioRec,  Text,       0,   1,  1) \
    F(TipoRecOrd, Text,       1,   1,  1) \
    F(TipoOrd,    Text,       2,   1,  1) \
    F(DepOrd,     Text,       3,   3,  1) \
    F(SerieOrd,   Text,       6,   1,  1) \
    F(NumOrd,     Text,       7,   6,  1) \
    U(            Text,      13,   3,  1) \
    U(            Text,      16,   1,  1) \
    U(            Text,      17,   1,  1) \
    U(            Text,      18,   3,  1) \
    U(            Text,      21,   1,  1) \
    F(CodCliOrd,  Text,      22,   6,  1) \
    U(            Text,      28,   3,  1) \
    U(            Text,      31,   1,  1) \
    U(            Text,      32,   6,  1) \
    U(            Text,      38,   1,  1) \
    U(            Text,      39,   1,  1) \
    U(            Text,      40,   8,  1) \
    U(            Text,      48,   3,  1) \
    U(            Text,      51,   1,  1) \
    U(            Text,      52,   6,  1) \
    U(            Text,      58,  12,  1) \
    U(            Text,      70,   1,  1) \
    U(            Text,      71,   1,  1) \
    U(            Text,      72,   3,  1) \
    U(            Text,      75,   1,  1) \
    U(            Text,      76,   6,  1) \
    U(            Text,      82,  25,  1) \
    F(DepOrdRif,  Text,     107,   3,  1) \
    U(            Text,     110,   6,  1) \
    U(            Text,     116,   3,  1) \
    F(DataOrd,    Long,     120,   4,  1) \
    U(            Text,     124,   1,  1) \
    U(            Text,     125,   2,  1) \
    U(            Double,   128,   8,  1) \
    U(            Text,     136,   3,  1) \
    U(            Text,     139,   5,  1) \
    U(            Text,     144,   5,  1) \
    F(CodAgenteOrd, Text,   149,   6,  1) \
    U(            Text,     155,   1,  1) \
    U(            Text,     156,   1,  1) \
    U(            Text,     157,   2,  1) \
    U(            Text,     159,   3,  1) \
    U(            Double,   164,   8,  1) \
    U(            Double,   172,   8,  1) \
    U(            Double,   180,   8,  1) \
    U(            Double,   188,   8,  1) \
    U(            Double,   196,   8,  1) \
    U(            Double,   204,   8,  1) \
    U(            Double,   212,   8,  1) \
    U(            Long,     220,   4,  1) \
    U(            Long,     224,   4,  1) \
    U(            Long,     228,   4,  1) \
    U(            Text,     232,   2,  1) \
    U(            Text,     234,   2,  1) \
    U(            Text,     236,   2,  1) \
    U(            Text,     238,   2,  1) \
    U(            Text,     240,   2,  1) \
    U(            Text,     242,   6,  1) \
    U(            Text,     248,   6,  1) \
    U(            Long,     256,   4,  1) \
    U(            Long,     260,   4,  1) \
    U(            Integer,  264,   2,  1) \
    U(            Long,     268,   4,  1) \
    U(            Text,     272,   4,  1) \
    U(            Text,     276,   6,  1) \
    U(            Text,     282,   6,  1) \
    U(            Text,     288,   1,  1) \
    U(            Text,     289,   1,  1) \
    U(            Text,     290,   1,  1) \
    U(            Text,     291,   1,  1) \
    F(StatoOrd,   Text,     292,   1,  1) \
    U(            Text,     293,   1,  1) \
    U(            Long,     296,   4,  1) \
    U(            Text,     300,  28,  1) \
    U(            Text,     328,  30,  1) \
    U(            Text,     358,  30,  1) \
    U(            Integer,  388,   2,  1) \
    U(            Double,   392,   8,  1) \
    U(            Text,     400,   1,  1) \
    U(            Text,     401,   1,  1) \
    U(            Double,   404,   8,  1) \
    U(            Double,   412,   8,  1) \
    U(            Text,     420,   8,  1) \
    U(            Text,     428,   1,  1) \
    U(            Text,     429,  50,  1) \
    U(            Text,     479,   1,  1) \
    U(            Text,     480,  16,  1) \
    F(CodaRec,    Integer,  496,   2,  1) \
    F(FineRec,    Text,     498,   1,  1)

// Order row, kind "R" (file 23, ORDINI). Key 1: as the header, then RigaOrd.
#define CELLARIX_FIELDS_RecOrdineR(F, U)  \
    F(InizioRec,  Text,       0,   1,  1) \
    F(TipoRecOrd, Text,       1,   1,  1) \
    F(TipoOrd,    Text,       2,   1,  1) \
    F(DepOrd,     Text,       3,   3,  1) \
    F(SerieOrd,   Text,       6,   1,  1) \
    F(NumOrd,     Text,       7,   6,  1) \
    F(RigaOrd,    Text,      13,   3,  1) \
    U(            Text,      16,   1,  1) \
    U(            Text,      17,   1,  1) \
    U(            Text,      18,   3,  1) \
    U(            Text,      21,   1,  1) \
    F(CodCliOrd,  Text,      22,   6,  1) \
    U(            Text,      28,   3,  1) \
    U(            Text,      31,   1,  1) \
    U(            Text,      32,   6,  1) \
    U(            Text,      38,   1,  1) \
    U(            Text,      39,   3,  1) \
    U(            Text,      42,   1,  1) \
    U(            Text,      43,   6,  1) \
    F(CodArt,     Text,      49,  13,  1) \
    U(            Text,      62,   8,  1) \
    U(            Text,      70,   1,  1) \
    U(            Text,      71,   1,  1) \
    U(            Text,      72,   3,  1) \
    U(            Text,      75,   1,  1) \
    U(            Text,      76,   6,  1) \
    U(            Text,      82,  25,  1) \
    U(            Text,     107,  30,  1) \
    U(            Text,     137,  30,  1) \
    U(            Text,     167,   2,  1) \
    U(            Long,     172,   4,  1) \
    F(QtaOrdinata, Double,  176,   8,  1) \
    U(            Double,   184,   8,  1) \
    U(            Long,     192,   4,  1) \
    U(            Long,     196,   4,  1) \
    U(            Long,     200,   4,  1) \
    U(            Text,     204,   3,  1) \
    U(            Text,     207,   7,  1) \
    U(            Integer,  214,   2,  1) \
    U(            Text,     216,   4,  1) \
    U(            Text,     220,   1,  1) \
    U(            Text,     221,   1,  1) \
    U(            Text,     222,   6,  1) \
    U(            Text,     228,   6,  1) \
    U(            Long,     236,  24,  6) \
    U(            Long,     260,  24,  6) \
    F(QtaEvasa,   Double,   284,  48,  6) \
    U(            Text,     332, 155,  1) \
    F(CodaRec,    Integer,  488,   2,  1) \
    F(FineRec,    Text,     490,   1,  1)

// Payment terms (file 55, TPAGAME). Key 1: CodPagamento.
#define CELLARIX_FIELDS_RecTPagame(F, U)      \
    F(InizioRec,      Text,       0,   1,  1) \
    F(CodPagamento,   Text,       1,   3,  1) \
    F(DescrPagamento, Text,       4,  30,  1) \
    U(                Double,    36,   8,  1) \
    U(                Text,      44,   3,  1) \
    U(                Text,      47,   1,  1) \
    U(                Text,      48,   1,  1) \
    U(                Text,      49,   1,  1) \
    U(                Text,      50,   1,  1) \
    U(                Double,    52,   8,  1) \
    U(                Long,      60,   4,  1) \
    U(                Long,      64,   4,  1) \
    U(                Text,      68,   1,  1) \
    U(                Text,      69,   1,  1) \
    U(                Text,      70,   1,  1) \
    U(                Integer,   72,   2,  1) \
    U(                Text,      74,   2,  1) \
    U(                Text,      76,   1,  1) \
    U(                Text,      77,   1,  1) \
    U(                Text,      78,   1,  1) \
    U(                Text,      79,  30,  1) \
    U(                Text,     109,  30,  1) \
    U(                Text,     139,  30,  1) \
    U(                Text,     169,  30,  1) \
    U(                Text,     199,  30,  1) \
    U(                Text,     229,  30,  1) \
    U(                Text,     259,  30,  1) \
    U(                Text,     289,  30,  1) \
    U(                Text,     319,   1,  1) \
    U(                Text,     320,   3,  1) \
    U(                Text,     323,   3,  1) \
    U(                Text,     326,  12,  1) \
    F(CodaRec,        Integer,  338,   2,  1) \
    F(FineRec,        Text,     340,   1,  1)

// Commission of an agent on a document, kind "T" (file 13, PROVVIGIONI). Key 1: offsets 1-26,
// TipoRecProvv to the 2 characters at 25.
#define CELLARIX_FIELDS_RecProvvT(F, U)     \
    F(InizioRec,    Text,       0,   1,  1) \
    F(TipoRecProvv, Text,       1,   1,  1) \
    F(AgenteProvv,  Text,       2,   6,  1) \
    F(DataDocProvv, Text,       8,   8,  1) \
    U(              Text,      16,   1,  1) \
    F(SerieDocProvv, Text,      17,   1,  1) \
    F(NumDocProvv,  Text,      18,   6,  1) \
    U(              Text,      24,   1,  1) \
    U(              Text,      25,   2,  1) \
    U(              Text,      27,   2,  1) \
    U(              Text,      29,   6,  1) \
    U(              Text,      35,   8,  1) \
    F(ClienteProvv, Text,      43,   6,  1) \
    F(ImportoDoc,    Double,    52,   8,  1) \
    U(              Double,    60,   8,  1) \
    U(              Double,    68,   8,  1) \
    U(              Text,      76,  25,  1) \
    F(CodaRec,      Integer,  102,   2,  1) \
    F(FineRec,      Text,     104,   1,  1)

// Commission row, kind "G" (file 13, PROVVIGIONI). Key 1: as "T", then RigaProvv.
#define CELLARIX_FIELDS_RecProvvG(F, U)        \
    F(InizioRec,       Text,       0,   1,  1) \
    F(TipoRecProvv,    Text,       1,   1,  1) \
    F(AgenteProvv,     Text,       2,   6,  1) \
    F(DataDocProvv,    Text,       8,   8,  1) \
    U(                 Text,      16,   1,  1) \
    F(SerieDocProvv,    Text,      17,   1,  1) \
    F(NumDocProvv,     Text,      18,   6,  1) \
    U(                 Text,      24,   1,  1) \
    U(                 Text,      25,   2,  1) \
    F(RigaProvv,       Text,      27,   2,  1) \
    U(                 Text,      29,   6,  1) \
    F(DataMaturazione, Text,      35,   8,  1) \
    F(ImponibileProvv, Double,    44,   8,  1) \
    F(Provvigione,      Double,    52,   8,  1) \
    F(TipoPagProvv,    Text,      60,   2,  1) \
    U(                 Text,      62,   1,  1) \
    U(                 Text,      63,   5,  1) \
    F(FlagSTProvv,     Text,      68,   1,  1) \
    F(FlagMaturazione, Text,      69,   1,  1) \
    F(Marcature,        Text,      70,  29,  1) \
    F(CodaRec,         Integer,  100,   2,  1) \
    F(FineRec,         Text,     102,   1,  1)

// Journal-entry row (file 11, PRIMANOTA). Key 1: the registration (8 + 5 characters), a
// blank, RigaPN, SegnoPN.
#define CELLARIX_FIELDS_RecRigaPrimaNota(F, U)\
    F(InizioRec,     Text,       0,   1,  1) \
    F(DataRegPN,     Text,       1,   8,  1) \
    F(NumRegPN,      Text,       9,   5,  1) \
    U(               Text,      14,   1,  1) \
    F(RigaPN,        Text,      15,   3,  1) \
    F(SegnoPN,       Text,      18,   1,  1) \
    U(               Text,      19,   7,  1) \
    F(TipoContoPN,   Text,      26,   1,  1) \
    F(ContoPN,       Text,      27,   6,  1) \
    U(               Text,      33,   8,  1) \
    U(               Text,      41,   5,  1) \
    U(               Text,      46,   1,  1) \
    U(               Text,      47,   2,  1) \
    U(               Text,      49,   8,  1) \
    U(               Long,      60,   4,  1) \
    U(               Long,      64,   4,  1) \
    U(               Text,      68,   1,  1) \
    U(               Long,      72,   4,  1) \
    F(CausaleContPN, Text,      76,   2,  1) \
    U(               Text,      78,  20,  1) \
    U(               Double,   100,   8,  1) \
    U(               Double,   108,   8,  1) \
    U(               Text,     116,   2,  1) \
    U(               Text,     118,   7,  1) \
    U(               Text,     125,   1,  1) \
    U(               Long,     128,   4,  1) \
    U(               Double,   132,   8,  1) \
    U(               Text,     140,   2,  1) \
    U(               Long,     144,   4,  1) \
    U(               Text,     148,  10,  1) \
    U(               Text,     158,   2,  1) \
    U(               Double,   160,   8,  1) \
    U(               Double,   168,   8,  1) \
    U(               Long,     176,   4,  1) \
    U(               Text,     180,   1,  1) \
    U(               Text,     181,   1,  1) \
    U(               Text,     182,   1,  1) \
    U(               Text,     183,   1,  1) \
    U(               Long,     184,   4,  1) \
    U(               Long,     188,   4,  1) \
    U(               Double,   192,   8,  1) \
    U(               Double,   200,   8,  1) \
    U(               Text,     208,   2,  1) \
    U(               Text,     210,   8,  1) \
    U(               Text,     218,   1,  1) \
    U(               Text,     219,  50,  1) \
    U(               Text,     269,   1,  1) \
    U(               Text,     270,   1,  1) \
    U(               Text,     271,  34,  1) \
    F(CodaRec,       Integer,  306,   2,  1) \
    F(FineRec,       Text,     308,   1,  1)

// Chart-of-accounts record (file 10, CAUCON). Key 1: offsets 1-9.
#define CELLARIX_FIELDS_RecCaucon(F, U)   \
    F(InizioRec,  Text,       0,   1,  1) \
    U(            Text,       1,   1,  1) \
    U(            Text,       2,   2,  1) \
    U(            Text,       4,   2,  1) \
    U(            Text,       6,   3,  1) \
    U(            Text,       9,   1,  1) \
    F(DescrConto, Text,      10,  25,  1) \
    U(            Text,      35,   1,  1) \
    U(            Text,      36,   1,  1) \
    U(            Text,      37,   1,  1) \
    U(            Text,      38,   1,  1) \
    U(            Text,      39,   1,  1) \
    U(            Text,      40,   1,  1) \
    U(            Text,      41,   1,  1) \
    U(            Text,      42,   1,  1) \
    U(            Text,      43,   1,  1) \
    U(            Text,      44,   1,  1) \
    U(            Text,      45,  20,  5) \
    U(            Text,      65,   5,  5) \
    U(            Text,      70,   7,  1) \
    U(            Text,      77,   1,  1) \
    U(            Text,      78,   1,  1) \
    U(            Text,      79,   1,  1) \
    U(            Text,      80,   1,  1) \
    U(            Text,      81, 133,  1) \
    F(CodaRec,    Integer,  214,   2,  1) \
    F(FineRec,    Text,     216,   1,  1)

// Accounting causal, kind "C" (file 10, CAUCON). Key 1: "C", CodCausaleCont, 5 blanks.
#define CELLARIX_FIELDS_RecCausaleCont(F, U)  \
    F(InizioRec,      Text,       0,   1,  1) \
    F(TipoRecCaus,    Text,       1,   1,  1) \
    F(CodCausaleCont, Text,       2,   2,  1) \
    U(                Text,       4,   5,  1) \
    U(                Text,       9,   1,  1) \
    U(                Text,      10,  20,  1) \
    U(                Text,      30,  36,  9) \
    U(                Text,      66,   1,  1) \
    U(                Text,      67,   1,  1) \
    U(                Text,      68,  35,  5) \
    U(                Text,     103,  35,  5) \
    U(                Text,     138,   1,  1) \
    U(                Text,     139,   1,  1) \
    F(FlagProvv,      Text,     140,   1,  1) \
    U(                Text,     141,   1,  1) \
    U(                Text,     142,   1,  1) \
    U(                Text,     143,   1,  1) \
    U(                Text,     144,   2,  1) \
    U(                Text,     146,   1,  1) \
    U(                Text,     147,   1,  1) \
    U(                Text,     148,   1,  1) \
    U(                Text,     149,   1,  1) \
    U(                Text,     150,   1,  1) \
    U(                Text,     151,   1,  1) \
    U(                Integer,  152,   2,  1) \
    U(                Text,     154,   1,  1) \
    U(                Text,     155,   1,  1) \
    U(                Text,     156,   1,  1) \
    U(                Text,     157,   2,  1) \
    U(                Text,     159,   1,  1) \
    U(                Text,     160,   1,  1) \
    U(                Text,     161,   6,  1) \
    U(                Text,     167,   1,  1) \
    U(                Text,     168,   1,  1) \
    U(                Text,     169,   1,  1) \
    U(                Text,     170,   1,  1) \
    U(                Text,     171,  43,  1) \
    F(CodaRec,        Integer,  214,   2,  1) \
    F(FineRec,        Text,     216,   1,  1)

namespace cellarix::rec {

namespace RecTBolle {
// Key 1 is 3 + 1 + 6 = 10 bytes, at offsets 1 to 10, directly after InizioRec. The three parts are
// Text and touch each other, so they can be filled in as one stretch, provided each keeps its full
// width.
extern const RecordType type;
// Most of this record is unnamed, and those entries reach CELLARIX_NO_FIELD with only kind,
// offset, width and count. They still have to stay in the list, since the same list fills the
// descriptor table. DataBol is a four-byte Long at 44, right after CausaleBol, which ends at 43.
// ClienteBol and DestDiversaBol are both six characters wide but lie far apart, at 16 and 200. To
// name an unnamed entry, turn its U into an F with the same numbers; the layout does not move.
CELLARIX_FIELDS_RecTBolle(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecTBolle

namespace RecTFattu {
// This is the longest record in the header: FineRec sits at 1382, which gives 1383 bytes. A buffer
// shared between these types has to be sized for this one.
extern const RecordType type;
// CodIvaFat, ImponibileFat and ImpostaFat have five elements each but different element sizes, so
// one index gives different steps: element 2, counting from 0, is at 176 + 2 * 2 = 180, 188 + 2 *
// 8 = 204 and 228 + 2 * 8 = 244. CodIvaFat ends at 185, and bytes 186 and 187 are skipped so that
// the Doubles start on a multiple of four. ScadenzeFat has 25 Longs and is followed by three
// unnamed arrays of the same count; its element 9 is at 348 + 9 * 4 = 384, and that of the Doubles
// after it at 448 + 9 * 8 = 520.
CELLARIX_FIELDS_RecTFattu(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecTFattu

namespace RecOrdineT {
// The kind is the first byte of key 1, so headers and rows form separate ranges of the key instead
// of each header being followed by its rows. To go from a header to its rows, the key has to be
// rebuilt with "R" in that byte.
extern const RecordType type;
// The key takes 1 + 1 + 3 + 1 + 6 = 12 bytes, at offsets 1 to 12. The three characters at 13,
// which hold RigaOrd in a row, are an unnamed entry here. CodCliOrd is at 22 in both layouts, but
// DataOrd at 120 and StatoOrd at 292 belong to the header alone: in a row, 120 falls inside an
// unnamed Text and 292 inside the QtaEvasa array. DataOrd is a Long, and byte 119 before it is
// skipped to bring it to a multiple of four.
CELLARIX_FIELDS_RecOrdineT(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecOrdineT

namespace RecOrdineR {
// A row is 491 bytes and a header 499, although both come from file 23, so a reader that does not
// yet know the kind needs room for the longer one.
extern const RecordType type;
// RigaOrd extends the header's 12 key bytes to 15, so the rows of one order share the first 12 and
// are told apart by the last three characters. QtaOrdinata is a single Double at 176, while
// QtaEvasa is an array of six, 48 / 6 = 8 bytes each. Two unnamed arrays of six Longs come just
// before it, at 236 and 260. Element 2, counting from 0, is at 236 + 2 * 4 = 244, 260 + 2 * 4 =
// 268 and 284 + 2 * 8 = 300. Reading QtaEvasa as one value would give the first element only.
CELLARIX_FIELDS_RecOrdineR(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecOrdineR

namespace RecTPagame {
// CodPagamento is three characters wide, the same as PagamentoFat in the invoice header, so the
// two compare without trimming or padding. Changing one width without the other would end that.
extern const RecordType type;
// Besides the fields that open and close the record, only the code and its description are named.
// The eight Texts of 30 bytes from 79 to 318 are separate entries, not one array with a count of
// eight: the last starts at 79 + 7 * 30 = 289. DescrPagamento ends at 33, and the Double after it
// starts at 36, so bytes 34 and 35 are uncovered. The Text at 326 ends at 337, which lets CodaRec
// follow at 338 with no skipped byte.
CELLARIX_FIELDS_RecTPagame(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecTPagame

namespace RecProvvT {
// Key 1 is 26 bytes: 1 for the kind, 6 for AgenteProvv, 8 for DataDocProvv, then 1 + 1 + 6 + 1 + 2
// up to offset 26. With the agent ahead of the date, the records of one agent lie together within
// a kind, in order of the date text.
extern const RecordType type;
// The first 27 bytes are laid out as in the "G" record, but what follows is not. ImportoDoc is a
// Double at 52, exactly where "G" keeps Provvigione, also a Double. Reading a record through the
// wrong namespace therefore returns a well-formed number with another meaning, so TipoRecProvv
// must be looked at first. ClienteProvv, at 43 to 48, likewise runs into the bytes that hold
// ImponibileProvv in the other kind. Bytes 49 to 51 are skipped to bring ImportoDoc to a multiple
// of four.
CELLARIX_FIELDS_RecProvvT(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecProvvT

namespace RecProvvG {
// RigaProvv adds two characters to the 26 key bytes of the "T" record, so key 1 runs from 1 to 28
// and the rows of one document differ only in those last two. The record itself is two bytes
// shorter, 103 against 105.
extern const RecordType type;
// DataMaturazione is eight-character Text from 35 to 42, and byte 43 is skipped so that
// ImponibileProvv can start at 44. That offset is a multiple of four but not of eight, so its
// bytes should be copied out, not read through a double pointer that expects stricter alignment.
// FlagSTProvv and FlagMaturazione are neighbours of one byte each, at 68 and 69, and Marcature
// starts right behind them at 70. A write that is one byte too long in either flag would change
// the next field without any sign of error.
CELLARIX_FIELDS_RecProvvG(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecProvvG

namespace RecRigaPrimaNota {
// Key 1 is 8 + 5 + 1 + 3 + 1 = 18 bytes, at offsets 1 to 18. The unnamed character at 14 is part
// of it, so a key put together from the named fields alone would be one byte short and would shift
// RigaPN and SegnoPN.
extern const RecordType type;
// SegnoPN is the last byte of the key, so changing it on a stored row changes the row's key and
// not just a value. DataRegPN and NumRegPN together identify the registration, and its rows share
// those 13 characters. CodaRec is the one numeric entry with a name: the Longs and Doubles between
// 60 and 207 are all unnamed, so this namespace gives no typed access to an amount. CausaleContPN
// is two characters wide, as CodCausaleCont is in RecCausaleCont.
CELLARIX_FIELDS_RecRigaPrimaNota(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecRigaPrimaNota

namespace RecCaucon {
// This type and RecCausaleCont have the same file number and the same length of 217, so neither
// tells the two records apart. The difference lies in the byte at offset 1, which is unnamed here
// and called TipoRecCaus there.
extern const RecordType type;
// The entries follow one another without a skipped byte, because everything before CodaRec is Text
// and the last Text ends at 81 + 133 - 1 = 213, just ahead of the even offset 214. DescrConto
// covers 10 to 34. In a record of kind "C" the same bytes are a Text of 20 up to 29 and the first
// five bytes of an array, so reading DescrConto there would join two unrelated pieces. The array
// at 45 has 20 / 5 = 4 characters per element and the one at 65 has one per element.
CELLARIX_FIELDS_RecCaucon(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecCaucon

namespace RecCausaleCont {
// CodCausaleCont follows the kind byte directly, at 2 and 3, and the blanks after it belong to the
// key. A lookup has to fill them in, since a key with only the three leading characters has a
// different length from the stored one.
extern const RecordType type;
// The unnamed arrays fix where FlagProvv lies: 9 elements of 4 characters from 30, then 5 of 7
// from 68 and 5 of 7 from 103, which ends at 137. Two single characters follow, and FlagProvv is
// at 140. In the array at 68, element 2, counting from 0, starts at 68 + 2 * 7 = 82. Changing a
// count without the width would alter the element size, 35 / 5 = 7, while the total still fits.
// The Integer at 152 is already on an even offset, so this layout needs no skipped bytes either.
CELLARIX_FIELDS_RecCausaleCont(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecCausaleCont

}  // namespace cellarix::rec
