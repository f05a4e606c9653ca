/*
 * Describes, byte by byte, the records held in files 14 and 15. Each layout is written once as a
 * macro that takes two other macros, F for rows with a name and U for rows without one, so the
 * same rows can be expanded for different purposes. The namespaces at the end expand them into
 * typed fields for callers, and TableRecords.cpp expands them again into the array behind each
 * type. Names such as CodaRec recur at different offsets, so a field and the type it is used with
 * must come from the same namespace.
 */
#pragma once
// Company tables (file 14, TABAZI) and common tables (file 15, TABCOM). Every record starts with
// CodTabella, the 3-character kind, and a 10-character code at offset 4 (CodiceTab, split by some
// kinds); key 1 is the two together. Each kind has its own layout and length.
#include "shared/records/RecordType.h"

// Fields: F(name, kind, offset, width, count); U(kind, offset, width, count) for a field without a
// name. Offsets from 0; the width of an array is that of all its elements.

// Deposit, kind "DP ". Key 1: CodDeposito + 7 blanks. Each register owns 8 characters of
// UltStampaReg and 6 of UltRigaReg from its own position.
#define CELLARIX_FIELDS_RecDeposito(F, U)     \
    F(InizioRec,      Text,       0,   1,  1) \
    F(CodTabella,     Text,       1,   3,  1) \
    F(CodDeposito,    Text,       4,   3,  1) \
    F(CodiceTabResto, Text,       7,   7,  1) \
    U(                Text,      14,   1,  1) \
    F(DescrDeposito,  Text,      15,  20,  1) \
    F(IndirizzoDep,   Text,      35,  35,  1) \
    F(LocalitaDep,    Text,      70,  25,  1) \
    F(ProvinciaDep,   Text,      95,   2,  1) \
    F(CapDep,         Text,      97,   5,  1) \
    F(UltStampaReg,   Text,     102,  30,  1) \
    F(UltRigaReg,     Text,     132,  30,  1) \
    U(                Text,     162,   1,  1) \
    U(                Text,     163,   1,  1) \
    U(                Text,     164,   1,  1) \
    U(                Text,     165,  27,  1) \
    U(                Text,     192,  30,  1) \
    F(CodaRec,        Integer,  222,   2,  1) \
    F(FineRec,        Text,     224,   1,  1)

// Goods group or subgroup, kind "GM " (CodSottogruppo blank for a group).
#define CELLARIX_FIELDS_RecGruppoMerc(F, U)   \
    F(InizioRec,      Text,       0,   1,  1) \
    F(CodTabella,     Text,       1,   3,  1) \
    F(CodGruppo,      Text,       4,   2,  1) \
    F(CodSottogruppo, Text,       6,   3,  1) \
    F(CodiceTabResto, Text,       9,   5,  1) \
    F(DescrGruppo,    Text,      14,  20,  1) \
    U(                Text,      34,  40,  1) \
    U(                Text,      74,  40,  1) \
    U(                Text,     114,   1,  1) \
    U(                Text,     115,   1,  1) \
    U(                Text,     116,  76,  1) \
    U(                Text,     192,  30,  1) \
    F(CodaRec,        Integer,  222,   2,  1) \
    F(FineRec,        Text,     224,   1,  1)

// Company name and data, kind "AZ1"; code blank.
#define CELLARIX_FIELDS_RecAzienda_AZ1(F, U)  \
    F(InizioRec,      Text,       0,   1,  1) \
    F(CodTabella,     Text,       1,   3,  1) \
    F(CodiceTab,      Text,       4,  10,  1) \
    U(                Text,      14,   1,  1) \
    F(RagioneSociale, Text,      15,  40,  1) \
    U(                Text,      55,  25,  1) \
    U(                Text,      80,   5,  1) \
    U(                Text,      85,  25,  1) \
    U(                Text,     110,   2,  1) \
    U(                Text,     112,   4,  1) \
    U(                Text,     116,   8,  1) \
    U(                Text,     124,  25,  1) \
    U(                Text,     149,   5,  1) \
    U(                Text,     154,  24,  1) \
    U(                Text,     178,   2,  1) \
    U(                Text,     180,   4,  1) \
    U(                Text,     184,   8,  1) \
    U(                Text,     192,  30,  1) \
    F(CodaRec,        Integer,  222,   2,  1) \
    F(FineRec,        Text,     224,   1,  1)

// Further company data, kind "AZ2"; code blank.
#define CELLARIX_FIELDS_RecAzienda_AZ2(F, U)\
    F(InizioRec,  Text,       0,   1,  1) \
    F(CodTabella, Text,       1,   3,  1) \
    F(CodiceTab,  Text,       4,  10,  1) \
    U(            Text,      14,  25,  1) \
    U(            Text,      39,   5,  1) \
    U(            Text,      44,  25,  1) \
    U(            Text,      69,   2,  1) \
    U(            Text,      71,   4,  1) \
    U(            Text,      75,   8,  1) \
    U(            Text,      83,  25,  1) \
    U(            Text,     108,   5,  1) \
    U(            Text,     113,  25,  1) \
    U(            Text,     138,   2,  1) \
    U(            Text,     140,   4,  1) \
    U(            Text,     144,   8,  1) \
    U(            Text,     152,  24,  1) \
    U(            Long,     176,   4,  1) \
    U(            Text,     180,   1,  1) \
    U(            Text,     181,   2,  1) \
    U(            Text,     183,   1,  1) \
    U(            Long,     184,   4,  1) \
    U(            Long,     188,   4,  1) \
    U(            Double,   192,   8,  1) \
    U(            Text,     200,  22,  1) \
    F(CodaRec,    Integer,  222,   2,  1) \
    F(FineRec,    Text,     224,   1,  1)

// Further company data, kind "AZ3"; code blank.
#define CELLARIX_FIELDS_RecAzienda_AZ3(F, U)\
    F(InizioRec,  Text,       0,   1,  1) \
    F(CodTabella, Text,       1,   3,  1) \
    F(CodiceTab,  Text,       4,  10,  1) \
    U(            Text,      14,  25,  1) \
    U(            Text,      39,   5,  1) \
    U(            Text,      44,  25,  1) \
    U(            Text,      69,   2,  1) \
    U(            Text,      71,   4,  1) \
    U(            Text,      75,   8,  1) \
    U(            Long,      84,   4,  1) \
    U(            Text,      88,   1,  1) \
    U(            Text,      89,  25,  1) \
    U(            Text,     114,   2,  1) \
    U(            Text,     116,  16,  1) \
    U(            Text,     132,  16,  1) \
    U(            Text,     148,  40,  1) \
    U(            Text,     188,   4,  1) \
    U(            Text,     192,   1,  1) \
    U(            Text,     193,   5,  1) \
    U(            Text,     198,   3,  1) \
    U(            Text,     201,   6,  1) \
    U(            Text,     207,  16,  1) \
    F(CodaRec,    Integer,  224,   2,  1) \
    F(FineRec,    Text,     226,   1,  1)

// Further company data, kind "AZ4"; code blank.
#define CELLARIX_FIELDS_RecAzienda_AZ4(F, U)\
    F(InizioRec,  Text,       0,   1,  1) \
    F(CodTabella, Text,       1,   3,  1) \
    F(CodiceTab,  Text,       4,  10,  1) \
    U(            Text,      14,  20,  1) \
    U(            Text,      34,  20,  1) \
    U(            Text,      54,  20,  1) \
    U(            Text,      74,  20,  1) \
    U(            Text,      94,  20,  1) \
    U(            Text,     114,  11,  1) \
    U(            Text,     125,   7,  1) \
    U(            Text,     132,   7,  1) \
    U(            Text,     139,   7,  1) \
    U(            Text,     146,  12,  1) \
    U(            Text,     158,   1,  1) \
    U(            Text,     159,   1,  1) \
    U(            Text,     160,   1,  1) \
    U(            Long,     164,   4,  1) \
    U(            Text,     168,   1,  1) \
    U(            Text,     169,   1,  1) \
    U(            Text,     170,  25,  1) \
    U(            Text,     195,  30,  1) \
    F(CodaRec,    Integer,  226,   2,  1) \
    F(FineRec,    Text,     228,   1,  1)

// Further company data, kind "AZ7"; code blank.
#define CELLARIX_FIELDS_RecAzienda_AZ7(F, U)\
    F(InizioRec,  Text,       0,   1,  1) \
    F(CodTabella, Text,       1,   3,  1) \
    F(CodiceTab,  Text,       4,  10,  1) \
    U(            Text,      14,  40,  1) \
    U(            Text,      54,  25,  1) \
    U(            Text,      79,  25,  1) \
    U(            Text,     104,  15,  1) \
    U(            Text,     119,  15,  1) \
    U(            Text,     134,  10,  1) \
    U(            Text,     144,  10,  1) \
    U(            Text,     154,  10,  1) \
    U(            Text,     164,   8,  1) \
    U(            Text,     172,   8,  1) \
    U(            Text,     180,   5,  1) \
    U(            Text,     185,   5,  1) \
    U(            Text,     190,   1,  1) \
    U(            Text,     191,   1,  1) \
    U(            Text,     192,  30,  1) \
    F(CodaRec,    Integer,  222,   2,  1) \
    F(FineRec,    Text,     224,   1,  1)

// Company parameters, kind "PAZ"; code blank. InizioEsercizio counts as 0 when the
// record is missing.
#define CELLARIX_FIELDS_RecParAzienda(F, U)    \
    F(InizioRec,       Text,       0,   1,  1) \
    F(CodTabella,      Text,       1,   3,  1) \
    F(CodiceTab,       Text,       4,  10,  1) \
    U(                 Long,      16,   4,  1) \
    U(                 Long,      20,   4,  1) \
    U(                 Long,      24,   4,  1) \
    U(                 Long,      28,   4,  1) \
    U(                 Long,      32,   4,  1) \
    U(                 Double,    36,   8,  1) \
    U(                 Double,    44,   8,  1) \
    U(                 Double,    52,   8,  1) \
    U(                 Double,    60,   8,  1) \
    U(                 Long,      68,   4,  1) \
    U(                 Double,    72,   8,  1) \
    U(                 Long,      80,   4,  1) \
    U(                 Double,    84,   8,  1) \
    U(                 Long,      92,   4,  1) \
    U(                 Double,    96,   8,  1) \
    U(                 Double,   104,   8,  1) \
    U(                 Long,     112,   4,  1) \
    U(                 Long,     116,   4,  1) \
    F(InizioEsercizio, Long,     120,   4,  1) \
    U(                 Long,     124,   4,  1) \
    U(                 Long,     128,   4,  1) \
    U(                 Double,   132,   8,  1) \
    U(                 Double,   140,   8,  1) \
    U(                 Double,   148,   8,  1) \
    U(                 Double,   156,   8,  1) \
    U(                 Long,     164,   4,  1) \
    U(                 Long,     168,   4,  1) \
    U(                 Long,     172,   4,  1) \
    U(                 Double,   176,   8,  1) \
    U(                 Double,   184,   8,  1) \
    U(                 Double,   192,   8,  1) \
    U(                 Double,   200,   8,  1) \
    U(                 Text,     208,  16,  1) \
    F(CodaRec,         Integer,  224,   2,  1) \
    F(FineRec,         Text,     226,   1,  1)

// Document-input parameters, kind "PVN"; code blank.
#define CELLARIX_FIELDS_RecParDocumenti(F, U)\
    F(InizioRec,  Text,       0,   1,  1) \
    F(CodTabella, Text,       1,   3,  1) \
    F(CodiceTab,  Text,       4,  10,  1) \
    U(            Text,      14,   1,  1) \
    U(            Text,      15,   1,  1) \
    U(            Text,      16,   1,  1) \
    U(            Text,      17,   1,  1) \
    U(            Text,      18,   2,  1) \
    U(            Text,      20,   2,  1) \
    U(            Text,      22,   2,  1) \
    F(TabellaTipi, Text,      24,  36,  9) \
    U(            Text,      60,   1,  1) \
    U(            Text,      61,   1,  1) \
    U(            Text,      62,   1,  1) \
    U(            Text,      63,   1,  1) \
    U(            Text,      64,   1,  1) \
    U(            Text,      65,   1,  1) \
    U(            Text,      66,   1,  1) \
    U(            Text,      67,   2,  1) \
    U(            Text,      69,   1,  1) \
    U(            Text,      70,   1,  1) \
    U(            Text,      71,   1,  1) \
    U(            Text,      72,   1,  1) \
    U(            Text,      73,   1,  1) \
    U(            Text,      74,   2,  1) \
    F(GestioneVuoti, Text,    76,   1,  1) \
    F(ParametroPVN, Text,     77,   1,  1) \
    U(            Text,      78,   1,  1) \
    U(            Text,      79,   2,  1) \
    U(            Text,      81,   1,  1) \
    U(            Text,      82,   1,  1) \
    U(            Text,      83,   1,  1) \
    U(            Text,      84,   1,  1) \
    U(            Text,      85,   2,  1) \
    U(            Text,      87,   3,  1) \
    U(            Text,      90,   1,  1) \
    U(            Text,      91,   1,  1) \
    U(            Text,      92,   1,  1) \
    U(            Text,      93,   1,  1) \
    U(            Text,      94,   1,  1) \
    U(            Text,      95,   5,  1) \
    U(            Text,     100,   5,  1) \
    U(            Text,     105,   4,  1) \
    U(            Text,     109,   8,  1) \
    U(            Text,     117,  58,  1) \
    U(            Text,     175,   1,  1) \
    U(            Text,     176,   8,  1) \
    U(            Text,     184,   3,  1) \
    U(            Text,     187,   3,  1) \
    U(            Text,     190,   1,  1) \
    U(            Text,     191,   1,  1) \
    U(            Text,     192,   1,  1) \
    U(            Text,     193,   1,  1) \
    U(            Text,     194,   1,  1) \
    U(            Text,     195,  18,  9) \
    U(            Text,     213,   1,  1) \
    U(            Text,     214,   1,  1) \
    U(            Text,     215,   1,  1) \
    U(            Text,     216,   1,  1) \
    U(            Text,     217,   1,  1) \
    U(            Text,     218,   2,  1) \
    U(            Text,     220,   1,  1) \
    U(            Text,     221,   1,  1) \
    F(CodaRec,    Integer,  222,   2,  1) \
    F(FineRec,    Text,     224,   1,  1)

// General-ledger parameters, kind "PCG"; code blank.
#define CELLARIX_FIELDS_RecParPCG(F, U)   \
    F(InizioRec,  Text,       0,   1,  1) \
    F(CodTabella, Text,       1,   3,  1) \
    F(CodiceTab,  Text,       4,  10,  1) \
    U(            Text,      14,   2,  1) \
    U(            Text,      16,   2,  1) \
    U(            Text,      18,   2,  1) \
    U(            Text,      20,   2,  1) \
    U(            Text,      22,   2,  1) \
    U(            Text,      24,   2,  1) \
    U(            Text,      26,   2,  1) \
    U(            Text,      28,   2,  1) \
    U(            Text,      30,   2,  1) \
    U(            Text,      32,  20,  5) \
    U(            Text,      52,  20,  5) \
    U(            Text,      72,   2,  1) \
    U(            Text,      74,   1,  1) \
    F(DecimaliValori, Text,   75,   1,  1) \
    U(            Text,      76,   1,  1) \
    U(            Text,      77,   1,  1) \
    U(            Text,      78,   1,  1) \
    U(            Text,      79,   1,  1) \
    U(            Text,      80,   1,  1) \
    U(            Text,      81,   1,  1) \
    U(            Text,      82,   1,  1) \
    U(            Text,      83,   1,  1) \
    U(            Text,      84,   1,  1) \
    U(            Text,      85,   1,  1) \
    U(            Text,      86,   1,  1) \
    U(            Text,      87,   2,  1) \
    U(            Text,      89,   2,  1) \
    U(            Text,      91,   1,  1) \
    U(            Text,      92,   1,  1) \
    U(            Text,      93,   1,  1) \
    U(            Long,      96,   4,  1) \
    U(            Text,     100,   1,  1) \
    U(            Text,     101,   2,  1) \
    U(            Text,     103,   1,  1) \
    U(            Text,     104,   1,  1) \
    U(            Text,     105,   1,  1) \
    U(            Text,     106,   1,  1) \
    U(            Text,     107,   1,  1) \
    U(            Long,     108,   4,  1) \
    U(            Long,     112,   4,  1) \
    U(            Double,   116,   8,  1) \
    U(            Text,     124,   2,  1) \
    U(            Text,     126,   2,  1) \
    U(            Text,     128,   5,  1) \
    U(            Text,     133,  30,  1) \
    U(            Text,     163,   1,  1) \
    U(            Text,     164,   1,  1) \
    U(            Text,     165,   1,  1) \
    U(            Text,     166,   1,  1) \
    U(            Text,     167,   1,  1) \
    U(            Text,     168,   1,  1) \
    U(            Text,     169,   1,  1) \
    U(            Text,     170,   1,  1) \
    U(            Text,     171,   2,  1) \
    U(            Text,     173,   1,  1) \
    U(            Text,     174,   1,  1) \
    U(            Text,     175,   2,  1) \
    U(            Text,     177,   1,  1) \
    U(            Text,     178,   1,  1) \
    U(            Integer,  180,   2,  1) \
    U(            Integer,  182,   2,  1) \
    U(            Text,     184,   1,  1) \
    U(            Text,     185,   8,  1) \
    U(            Text,     193,   8,  1) \
    U(            Text,     201,   1,  1) \
    U(            Text,     202,   8,  1) \
    U(            Text,     210,   1,  1) \
    U(            Text,     211,  14,  1) \
    F(CodaRec,    Integer,  226,   2,  1) \
    F(FineRec,    Text,     228,   1,  1)

// Agent, kind "AG ". Key 1: CodAgenteTab + 4 blanks.
#define CELLARIX_FIELDS_RecAgente(F, U)       \
    F(InizioRec,      Text,       0,   1,  1) \
    F(CodTabella,     Text,       1,   3,  1) \
    F(CodAgenteTab,   Text,       4,   6,  1) \
    F(CodiceTabResto, Text,      10,   4,  1) \
    U(                Double,    16,   8,  1) \
    U(                Double,    24,   8,  1) \
    U(                Double,    32,   8,  1) \
    U(                Double,    40,   8,  1) \
    U(                Text,      48,   1,  1) \
    U(                Long,      52,  40, 10) \
    U(                Text,      92,   1,  1) \
    U(                Text,      93,   1,  1) \
    U(                Text,      94,   1,  1) \
    U(                Text,      95, 102,  1) \
    U(                Text,     197,  30,  1) \
    F(CodaRec,        Integer,  228,   2,  1) \
    F(FineRec,        Text,     230,   1,  1)

// Document-number counter, kind "PN ". The code has six parts, at 4, 5, 6, 8, 11 and 12.
#define CELLARIX_FIELDS_RecContatore(F, U)     \
    F(InizioRec,       Text,       0,   1,  1) \
    F(CodTabella,      Text,       1,   3,  1) \
    U(                 Text,       4,   1,  1) \
    U(                 Text,       5,   1,  1) \
    U(                 Text,       6,   2,  1) \
    U(                 Text,       8,   3,  1) \
    U(                 Text,      11,   1,  1) \
    U(                 Text,      12,   2,  1) \
    F(ValoreContatore, Long,      16,   4,  1) \
    U(                 Long,      20,   4,  1) \
    U(                 Long,      24,   4,  1) \
    U(                 Text,      28, 166,  1) \
    U(                 Text,     194,  30,  1) \
    F(CodaRec,         Integer,  224,   2,  1) \
    F(FineRec,         Text,     226,   1,  1)

// Warehouse causal, kind "CM " (common tables). Key 1: CodCaum + 7 blanks.
#define CELLARIX_FIELDS_RecCaum(F, U)            \
    F(InizioRec,         Text,       0,   1,  1) \
    F(CodTabella,        Text,       1,   3,  1) \
    F(CodCaum,           Text,       4,   3,  1) \
    F(CodiceTabResto,    Text,       7,   7,  1) \
    F(DescrCausale,      Text,      14,  20,  1) \
    U(                   Text,      34,   1,  1) \
    F(CausaleRichiamata, Text,      35,   3,  1) \
    U(                   Text,      38,   1,  1) \
    U(                   Text,      39,   1,  1) \
    U(                   Text,      40,   2,  1) \
    F(Controp,           Text,      42,   1,  1) \
    U(                   Text,      43,   1,  1) \
    U(                   Text,      44,   1,  1) \
    U(                   Text,      45,   1,  1) \
    U(                   Text,      46,   1,  1) \
    U(                   Text,      47,   1,  1) \
    U(                   Text,      48,   1,  1) \
    U(                   Text,      49,   1,  1) \
    U(                   Text,      50,   1,  1) \
    U(                   Text,      51,   1,  1) \
    U(                   Text,      52,   1,  1) \
    F(FlagProgressivi,   Text,      53,  40,  1) \
    F(SegnoCausale,      Text,      93,   1,  1) \
    U(                   Text,      94,   1,  1) \
    U(                   Text,      95,   1,  1) \
    U(                   Text,      96,   2,  1) \
    U(                   Text,      98,   3,  1) \
    U(                   Text,     101,   1,  1) \
    U(                   Text,     102,   1,  1) \
    U(                   Text,     103,   1,  1) \
    U(                   Text,     104,   3,  1) \
    U(                   Text,     107,   3,  1) \
    U(                   Text,     110,  48,  1) \
    F(CodaRec,           Integer,  158,   2,  1) \
    F(FineRec,           Text,     160,   1,  1)

// VAT code, kind "CI " (common tables). Code in two parts, at 4 and 6.
#define CELLARIX_FIELDS_RecCodIva(F, U)   \
    F(InizioRec,  Text,       0,   1,  1) \
    F(CodTabella, Text,       1,   3,  1) \
    F(CodIvaTab,   Text,       4,   2,  1) \
    U(            Text,       6,   8,  1) \
    F(DescrIva,   Text,      14,  15,  1) \
    F(Aliquota,    Double,    32,   8,  1) \
    U(            Double,    40,   8,  1) \
    U(            Text,      48,   3,  1) \
    U(            Text,      51,   3,  1) \
    U(            Text,      54,   1,  1) \
    U(            Text,      55,   2,  1) \
    U(            Text,      57,   1,  1) \
    U(            Text,      58,   1,  1) \
    U(            Text,      59,   1,  1) \
    U(            Text,      60,   1,  1) \
    U(            Text,      61,   1,  1) \
    U(            Text,      62,   1,  1) \
    U(            Text,      63,   1,  1) \
    U(            Text,      64,   1,  1) \
    U(            Text,      65,   1,  1) \
    U(            Text,      66,   1,  1) \
    U(            Text,      67,   1,  1) \
    U(            Text,      68,   1,  1) \
    U(            Text,      69,   1,  1) \
    U(            Text,      70,   1,  1) \
    U(            Text,      71,   1,  1) \
    U(            Text,      72,   1,  1) \
    U(            Text,      73,   1,  1) \
    U(            Text,      74,   2,  1) \
    U(            Text,      76,  85,  1) \
    F(CodaRec,    Integer,  162,   2,  1) \
    F(FineRec,    Text,     164,   1,  1)

// Carrier, kind "SP " (common tables). Code in three parts, at 4, 5 and 7.
#define CELLARIX_FIELDS_RecVettore(F, U)    \
    F(InizioRec,    Text,       0,   1,  1) \
    F(CodTabella,   Text,       1,   3,  1) \
    U(              Text,       4,   1,  1) \
    U(              Text,       5,   2,  1) \
    U(              Text,       7,   7,  1) \
    F(DescrVettore, Text,      14,  20,  1) \
    U(              Text,      34,   1,  1) \
    U(              Text,      35,   1,  1) \
    U(              Text,      36,   1,  1) \
    U(              Text,      37,   1,  1) \
    U(              Text,      38,   1,  1) \
    U(              Text,      39,   2,  1) \
    U(              Text,      41, 117,  1) \
    F(CodaRec,      Integer,  158,   2,  1) \
    F(FineRec,      Text,     160,   1,  1)

// Bank, kind "BN " (common tables). Code in two parts, at 4 and 9.
#define CELLARIX_FIELDS_RecBanca(F, U)    \
    F(InizioRec,  Text,       0,   1,  1) \
    F(CodTabella, Text,       1,   3,  1) \
    U(            Text,       4,   5,  1) \
    U(            Text,       9,   5,  1) \
    F(DescrBanca, Text,      14,  15,  1) \
    U(            Text,      29,   5,  1) \
    U(            Text,      34,   5,  1) \
    U(            Text,      39,  15,  1) \
    U(            Text,      54, 104,  1) \
    F(CodaRec,    Integer,  158,   2,  1) \
    F(FineRec,    Text,     160,   1,  1)

// Currency, kind "VL " (common tables). Code in two parts, at 4 and 6.
#define CELLARIX_FIELDS_RecValuta(F, U)    \
    F(InizioRec,   Text,       0,   1,  1) \
    F(CodTabella,  Text,       1,   3,  1) \
    U(             Text,       4,   2,  1) \
    U(             Text,       6,   8,  1) \
    F(DescrValuta, Text,      14,  30,  1) \
    U(             Text,      44,   5,  1) \
    U(             Double,    52,   8,  1) \
    U(             Long,      60,   4,  1) \
    U(             Text,      64,   1,  1) \
    U(             Text,      65,   1,  1) \
    U(             Text,      66,   1,  1) \
    U(             Text,      67,   1,  1) \
    U(             Double,    68,   8,  1) \
    U(             Long,      76,   4,  1) \
    U(             Text,      80,  81,  1) \
    F(CodaRec,     Integer,  162,   2,  1) \
    F(FineRec,     Text,     164,   1,  1)

// Zone, kind "ZN " (common tables). Code in three parts, at 4, 6 and 9.
#define CELLARIX_FIELDS_RecZona(F, U)     \
    F(InizioRec,  Text,       0,   1,  1) \
    F(CodTabella, Text,       1,   3,  1) \
    U(            Text,       4,   2,  1) \
    U(            Text,       6,   3,  1) \
    U(            Text,       9,   5,  1) \
    F(DescrZona,  Text,      14,  20,  1) \
    U(            Text,      34,  40,  1) \
    U(            Text,      74,  40,  1) \
    U(            Text,     114,   1,  1) \
    U(            Text,     115,   1,  1) \
    U(            Text,     116,  42,  1) \
    F(CodaRec,    Integer,  158,   2,  1) \
    F(FineRec,    Text,     160,   1,  1)

// Language and its texts, kinds "LG " and "LGN" (common tables).
#define CELLARIX_FIELDS_RecLingua(F, U)    \
    F(InizioRec,   Text,       0,   1,  1) \
    F(CodTabella,  Text,       1,   3,  1) \
    U(             Text,       4,   1,  1) \
    U(             Text,       5,   2,  1) \
    U(             Text,       7,   7,  1) \
    U(             Text,      14,  15,  1) \
    F(TestiLingua, Text,      29, 100, 10) \
    U(             Text,     129,  29,  1) \
    F(CodaRec,     Integer,  158,   2,  1) \
    F(FineRec,     Text,     160,   1,  1)

// Eight labels, kind "DP " in the common tables with code "5", then "02" or "03", then
// blanks.
#define CELLARIX_FIELDS_RecEtichette(F, U)    \
    F(InizioRec,      Text,       0,   1,  1) \
    F(CodTabella,     Text,       1,   3,  1) \
    U(                Text,       4,   1,  1) \
    U(                Text,       5,   2,  1) \
    F(CodiceTabResto, Text,       7,   7,  1) \
    U(                Text,      14,  15,  1) \
    F(Etichette,      Text,      29, 120,  8) \
    U(                Text,     149,   9,  1) \
    F(CodaRec,        Integer,  158,   2,  1) \
    F(FineRec,        Text,     160,   1,  1)

namespace cellarix::rec {

namespace RecDeposito {
// Only declared here. The definition in TableRecords.cpp is constexpr, but code that includes this
// header sees no value, so it cannot use the length or the kinds in a constant expression. This
// declaration must be visible before that definition, since it makes the object external and lets
// Registry.cpp take its address.
extern const RecordType type;
// U rows go to CELLARIX_NO_FIELD and offer callers no name, while the descriptor array still
// receives them. CodDeposito and CodiceTabResto split the code 3 + 7: deposit 001 has its digits
// at offsets 4 to 6 and blanks at 7 to 13. UltStampaReg and UltRigaReg have count 1, so a
// register's share is a slice and not an array element. At position 8 the shares are offsets 110
// to 117 and 140 to 145. A position above 22 would run past the 30 characters of UltStampaReg.
CELLARIX_FIELDS_RecDeposito(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecDeposito

namespace RecGruppoMerc {
// Several layouts share file 14 and length 225, so neither number identifies a goods group; the
// kind at offsets 1 to 3 does.
extern const RecordType type;
// The ten code characters are split 2 + 3 + 5, all with names. Group 12 with subgroup 003 has 12
// at offsets 4 and 5, 003 at 6 to 8 and blanks at 9 to 13. The record of group 12 itself differs
// in the key only by blanks at 6 to 8, so a test on CodGruppo alone also matches its subgroups.
// DescrGruppo starts right after the code, at 14, one place earlier than DescrDeposito.
CELLARIX_FIELDS_RecGruppoMerc(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecGruppoMerc

namespace RecAzienda_AZ1 {
// The RecAzienda kinds are separate records and not parts of one image. With the code blank, the
// key is the kind followed by ten blanks, so data spread over AZ1 and AZ2 needs a read for each.
extern const RecordType type;
// RagioneSociale is the only data field with a name, 40 characters at offsets 15 to 54, after a
// single unnamed character at 14. The fields from 55 to 221 have no name for callers. To give one
// a name, turn its U row into an F row with the same numbers: the layout stays as it is and the
// typed field appears in this namespace.
CELLARIX_FIELDS_RecAzienda_AZ1(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecAzienda_AZ1

namespace RecAzienda_AZ2 {
extern const RecordType type;
// Named fields cover only the frame: InizioRec, the key, CodaRec and FineRec. No byte is skipped
// in this layout, because the text widths happen to end where the numbers need to start. The text
// up to 175 leads straight to a Long at 176, and the three short texts at 180 to 183 take 1 + 2 +
// 1 bytes, which puts the next Long at 184. Changing one of those widths would move the numbers
// behind it off their 4-byte boundary.
CELLARIX_FIELDS_RecAzienda_AZ2(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecAzienda_AZ2

namespace RecAzienda_AZ3 {
// Its length is 227, so an image of 225 bytes, enough for AZ1 or AZ2, is too short to hold its
// last two bytes.
extern const RecordType type;
// Two bytes belong to no field. The text before the first Long ends at 82 and the Long starts at
// 84, which leaves out 83; the last text ends at 222 and CodaRec starts at 224, which leaves out
// 223. The offsets therefore cannot be worked out by adding up the widths alone. Each row states
// its own offset, and a new row must do the same.
CELLARIX_FIELDS_RecAzienda_AZ3(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecAzienda_AZ3

namespace RecAzienda_AZ4 {
extern const RecordType type;
// Three bytes, 161 to 163, are skipped so that the Long starts at 164, a multiple of 4. One more,
// 225, is skipped so that the 2-byte CodaRec starts at the even offset 226. CodaRec is thus 4
// bytes further on than in AZ1, and using the constant of another RecAzienda namespace here would
// read the tail of the last text field.
CELLARIX_FIELDS_RecAzienda_AZ4(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecAzienda_AZ4

namespace RecAzienda_AZ7 {
extern const RecordType type;
// All data fields are text, so nothing needs aligning and the rows follow each other without a
// break up to CodaRec at 222. The kinds go from AZ4 to AZ7 here; a record with a kind in between
// matches none of the types in this header.
CELLARIX_FIELDS_RecAzienda_AZ7(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecAzienda_AZ7

namespace RecParAzienda {
// The kind PAZ and a blank code make up the whole key, which leaves room for one key value in file
// 14.
extern const RecordType type;
// The code ends at 13 and the first Long starts at 16, so bytes 14 and 15 belong to no field.
// After that the numbers are packed with Long and Double on multiples of 4, not 8: the first
// Double is at 36. A plain C++ struct that aligns double to 8 bytes would put it at 40 and would
// not match the image. InizioEsercizio is the Long at 120 to 123, between unnamed numbers of the
// same size, so an offset wrong by 4 still gives a plausible-looking value.
CELLARIX_FIELDS_RecParAzienda(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecParAzienda

namespace RecParDocumenti {
extern const RecordType type;
// The width in a row is that of the whole array, so TabellaTipi has elements of 36 / 9 = 4
// characters. Element i starts at 24 + 4 * i: element 0 is at 24 to 27 and element 8, the last, at
// 56 to 59. Index 9 would land on the unnamed single characters from 60 on. The unnamed array at
// 195 works alike, with 18 / 9 = 2 characters for each element. GestioneVuoti and ParametroPVN are
// neighbours of one character each, at 76 and 77.
CELLARIX_FIELDS_RecParDocumenti(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecParDocumenti

namespace RecParPCG {
// The descriptor has length 229, while RecParDocumenti, also a parameter record of file 14 with a
// blank code, has 225. A buffer shared by both must fit the longer one.
extern const RecordType type;
// DecimaliValori is one text character and not a number. The digit 2 is stored as character code
// 50 in ASCII, so it has to be converted before it is used in arithmetic, and a blank needs its
// own case. Four bytes belong to no field: 94 and 95 before the Long at 96, 179 before the Integer
// at 180, and 225 before CodaRec. The two unnamed arrays at 32 and 52 hold five elements of 20 / 5
// = 4 characters each.
CELLARIX_FIELDS_RecParPCG(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecParPCG

namespace RecAgente {
extern const RecordType type;
// CodAgenteTab takes six of the ten code characters, so the code proper ends at 9 and
// CodiceTabResto fills 10 to 13. Six bytes are skipped: 14 and 15 before the first Double, 49 to
// 51 before the array of Longs, and 227 before CodaRec. That array has 40 / 10 = 4 bytes for each
// element, so element i is at 52 + 4 * i and the last one at 88 to 91. It has no name, so callers
// get no typed field for it.
CELLARIX_FIELDS_RecAgente(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecAgente

namespace RecContatore {
// Each different combination of the six code parts is a different key, and so a separate counter
// record.
extern const RecordType type;
// The code parts are 1, 1, 2, 3, 1 and 2 characters wide, which gives the full ten. None has a
// name, so a key has to be put together in that order with each part padded to its width; one part
// that is too short shifts those behind it and the key addresses another record. ValoreContatore
// is the Long at 16 to 19, after two skipped bytes, and is followed by two unnamed Longs of the
// same size.
CELLARIX_FIELDS_RecContatore(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecContatore

namespace RecCaum {
extern const RecordType type;
// FlagProgressivi is declared as one text of 40 characters and not as an array, so a single flag
// is taken by position: character i is at 53 + i, with i from 0 to 39. Position 39 is offset 92,
// and one step further is SegnoCausale at 93, so an index of 40 would read the sign as a flag.
// This layout has no number before CodaRec, so no byte is skipped.
CELLARIX_FIELDS_RecCaum(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecCaum

namespace RecCodIva {
extern const RecordType type;
// CodIvaTab is only the first two of the ten code characters; the other eight, at 6 to 13, have no
// name but still count in the key. Aliquota is a Double at 32 although DescrIva ends at 28, so
// bytes 29 to 31 belong to no field. Byte 161 is also skipped, to bring CodaRec to the even offset
// 162. Those 4 bytes are why this record is longer than the text-only ones of file 15.
CELLARIX_FIELDS_RecCodIva(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecCodIva

namespace RecVettore {
extern const RecordType type;
// The code parts are 1, 2 and 7 characters wide and none has a name, so the typed fields give
// CodTabella but not the rest of the key. DescrVettore follows at 14 to 33. Everything before
// CodaRec is text, so the rows join up without skipped bytes and CodaRec is at 158.
CELLARIX_FIELDS_RecVettore(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecVettore

namespace RecBanca {
extern const RecordType type;
// DescrBanca starts at 14 like DescrVettore but is 15 characters wide, not 20. A text of 20
// characters written at that offset would run over the unnamed field at 29 to 33. The code is two
// unnamed halves of five characters, at 4 to 8 and 9 to 13, and both are needed for the key.
CELLARIX_FIELDS_RecBanca(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecBanca

namespace RecValuta {
extern const RecordType type;
// DescrValuta has 30 characters, 14 to 43, the widest description among the file 15 layouts. Bytes
// 49 to 51 are skipped before the Double at 52. Later, four single characters at 64 to 67 fill
// exactly one 4-byte step, so the second Double can start at 68 without a skip. The last text ends
// at 160, and byte 161 is left out to put CodaRec at 162.
CELLARIX_FIELDS_RecValuta(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecValuta

namespace RecZona {
extern const RecordType type;
// Up to offset 115 the rows have the same offsets and widths as those of RecGruppoMerc, including
// the 2 + 3 + 5 split of the code. They part at 116, where the text is 42 characters here and 76
// there, and so CodaRec is at 158 here and at 222 there. The two are still not interchangeable,
// since this record is in file 15 and only 161 bytes long.
CELLARIX_FIELDS_RecZona(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecZona

namespace RecLingua {
// The descriptor accepts both kinds, so matching this type does not say which of the two a record
// is; that takes a look at CodTabella.
extern const RecordType type;
// TestiLingua holds ten texts of 100 / 10 = 10 characters. Text i starts at 29 + 10 * i, so text 0
// is at 29 to 38 and text 9 at 119 to 128. The texts touch each other with no separator, so a
// shorter one has to be padded to 10 characters or remains of the earlier content stay behind it.
CELLARIX_FIELDS_RecLingua(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecLingua

namespace RecEtichette {
// A key such as DP, blank, 502 and seven blanks could just as well belong to deposit 502 in file
// 14. Only the file number tells the two records apart, so the key must be used together with this
// type.
extern const RecordType type;
// Etichette holds eight labels of 120 / 8 = 15 characters. Label i starts at 29 + 15 * i: label 0
// is at 29 to 43 and label 7 at 134 to 148. The array begins at the same offset as TestiLingua,
// but the step is 15 and not 10, so the index arithmetic of one is wrong for the other. The first
// three code characters, at 4 to 6, have no names; CodiceTabResto covers only the seven blanks
// after them.
CELLARIX_FIELDS_RecEtichette(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecEtichette

}  // namespace cellarix::rec
