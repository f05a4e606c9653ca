/*
 * Holds each record layout once, as a macro list that is expanded twice: here into typed field
 * names, and in the matching source into the table behind the record type. An offset or width
 * changed in a list therefore reaches both uses together. Text fields may start at any byte, while
 * numbers start at a multiple of their width: 8 for Double, 4 for Long and Single, 2 for Integer.
 * Names such as CodClienteAna and CodaRec recur at different offsets, so each record has its own
 * namespace and a field must be taken from the record being read.
 */
#pragma once
// Names and addresses, customers and suppliers, their groups, sites and countries.
#include "shared/records/RecordType.h"

// Fields: F(name, kind, offset, width, count); U(kind, offset, width, count) for a field without a
// name. Offsets from 0; the width of an array is that of all its elements.

// Common master of names and addresses (file 0, ANAGRA), shared by a customer and a
// supplier with the same code. Key 1: CodClienteAna (6 digits); key 3: RagioneSociale.
#define CELLARIX_FIELDS_RecAnagra(F, U)         \
    F(InizioRec,        Text,       0,   1,  1) \
    F(CodClienteAna,    Text,       1,   6,  1) \
    F(RagioneSociale,   Text,       7,  40,  1) \
    F(IndirizzoAna,     Text,      47,  35,  1) \
    F(LocalitaAna,      Text,      82,  25,  1) \
    F(ProvinciaAna,     Text,     107,   2,  1) \
    F(CapAna,           Text,     109,   5,  1) \
    F(CodiceFiscale,    Text,     114,  16,  1) \
    F(PartitaIva,       Text,     130,  16,  1) \
    F(Telefono,         Text,     146,  18,  1) \
    F(Fax,              Text,     164,  18,  1) \
    U(                  Text,     182,   1,  1) \
    U(                  Text,     183,   1,  1) \
    F(LocalitaNascita,  Text,     184,  25,  1) \
    F(ProvinciaNascita, Text,     209,   2,  1) \
    F(DataNascita,      Long,     212,   4,  1) \
    F(CodSelezione,     Text,     216,   4,  1) \
    F(Contatto,         Text,     220,  35,  1) \
    F(CampoLiberoAna1,  Text,     255,  20,  1) \
    F(CampoLiberoAna2,  Text,     275,  20,  1) \
    F(CampoLiberoAna3,  Double,   296,   8,  1) \
    F(CampoLiberoAna4,  Double,   304,   8,  1) \
    F(CampoLiberoAna5,  Text,     312,   1,  1) \
    F(CampoLiberoAna6,  Text,     313,   1,  1) \
    F(CampoLiberoAna7,  Text,     314,   1,  1) \
    F(CampoLiberoAna8,  Text,     315,   1,  1) \
    U(                  Text,     316,   1,  1) \
    F(Cognome,          Text,     317,  20,  1) \
    F(Nome,             Text,     337,  20,  1) \
    F(CodNazione,       Text,     357,   3,  1) \
    U(                  Text,     360,   1,  1) \
    U(                  Text,     361,   1,  1) \
    F(EMail,            Text,     362,  80,  1) \
    F(SitoWeb,          Text,     442,  80,  1) \
    F(Cellulare,        Text,     522,  18,  1) \
    U(                  Text,     540,   1,  1) \
    U(                  Text,     541,   1,  1) \
    U(                  Text,     542,  15,  1) \
    U(                  Text,     557,   1,  1) \
    U(                  Text,     558,  80,  1) \
    U(                  Text,     638,  24,  1) \
    F(CodaRec,          Integer,  662,   2,  1) \
    F(FineRec,          Text,     664,   1,  1)

// Customer or supplier (file 3, CLIFOR). Key 1: TipoClFo ("C" or "F"), CodClienteAna.
#define CELLARIX_FIELDS_RecClifor(F, U)              \
    F(InizioRec,             Text,       0,   1,  1) \
    F(TipoClFo,              Text,       1,   1,  1) \
    F(CodClienteAna,         Text,       2,   6,  1) \
    U(                       Text,       8,   6,  1) \
    F(CodSottoconto,         Text,      14,   7,  1) \
    F(SaldoIniziale,         Double,    24,   8,  1) \
    F(SaldoDare,             Double,    32,   8,  1) \
    F(SaldoAvere,            Double,    40,   8,  1) \
    U(                       Double,    48,   8,  1) \
    U(                       Double,    56,   8,  1) \
    U(                       Double,    64,   8,  1) \
    F(CodPagamento,          Text,      72,   3,  1) \
    U(                       Text,      75,   2,  1) \
    U(                       Text,      77,   2,  1) \
    U(                       Text,      79,   2,  1) \
    F(MezzoTrasporto,        Text,      81,   2,  1) \
    F(CodVettore,            Text,      83,   6,  1) \
    F(Porto,                 Text,      89,   2,  1) \
    F(AspettoBeni,           Text,      91,   2,  1) \
    F(ZonaCli,               Text,      93,   2,  1) \
    F(SottozonaCli,          Text,      95,   3,  1) \
    F(AgenteCli,             Text,      98,   6,  1) \
    F(CodEsenzioneIva,       Text,     104,   2,  1) \
    F(EstremiAutorizzazione, Text,     106,   8,  1) \
    U(                       Long,     116,   4,  1) \
    F(CodAbi,                Text,     120,   5,  1) \
    F(CodCab,                Text,     125,   5,  1) \
    U(                       Text,     130,   1,  1) \
    U(                       Text,     131,   2,  1) \
    F(ListinoCli,            Text,     133,   2,  1) \
    F(Sconto1Cli,            Single,   136,   4,  1) \
    F(Sconto2Cli,            Single,   140,   4,  1) \
    F(ScaglioneProvv,        Text,     144,   1,  1) \
    F(FatturaRiepilogativa,  Text,     145,   1,  1) \
    F(AddebitoBolli,         Text,     146,   1,  1) \
    F(AddebitoSpese,         Text,     147,   1,  1) \
    F(PrezziInBolla,         Text,     148,   1,  1) \
    U(                       Text,     149,   1,  1) \
    F(Fido,                  Double,   152,   8,  1) \
    F(CampoLibero1,          Text,     160,  20,  1) \
    F(CampoLibero2,          Text,     180,  20,  1) \
    F(CampoLibero3,          Double,   200,   8,  1) \
    F(CampoLibero4,          Double,   208,   8,  1) \
    F(CampoLibero5,          Text,     216,   1,  1) \
    F(CampoLibero6,          Text,     217,   1,  1) \
    F(CampoLibero7,          Text,     218,   1,  1) \
    F(CampoLibero8,          Text,     219,   1,  1) \
    F(FlagIntra,             Text,     220,   1,  1) \
    U(                       Text,     221,   1,  1) \
    U(                       Text,     222,   1,  1) \
    F(ScorporoIva,           Text,     223,   1,  1) \
    U(                       Text,     224,   1,  1) \
    U(                       Text,     225,   4,  1) \
    U(                       Text,     229,   1,  1) \
    U(                       Text,     230,   1,  1) \
    U(                       Text,     231,   1,  1) \
    U(                       Text,     232,   2,  1) \
    F(UltPrezziGestione,     Text,     234,   1,  1) \
    F(UltPrezziProposta,     Text,     235,   1,  1) \
    F(ContropartitaRicavo,   Text,     236,   7,  1) \
    U(                       Text,     243,   1,  1) \
    U(                       Text,     244,   1,  1) \
    F(ContoCorrente,         Text,     245,  20,  1) \
    U(                       Text,     265,   5,  1) \
    U(                       Text,     270,   5,  1) \
    U(                       Text,     275,   1,  1) \
    U(                       Text,     276,   1,  1) \
    F(CodGruppoClFo,         Text,     277,   6,  1) \
    F(LivelloFatturazione,   Integer,  284,   2,  1) \
    U(                       Text,     286,   1,  1) \
    U(                       Text,     287,   1,  1) \
    U(                       Text,     288,   8,  1) \
    U(                       Text,     296,   4,  1) \
    U(                       Text,     300,  30,  1) \
    U(                       Text,     330,   1,  1) \
    U(                       Text,     331,   1,  1) \
    U(                       Text,     332,   1,  1) \
    F(ConsumatoreFinale,     Text,     333,   1,  1) \
    U(                       Text,     334,   1,  1) \
    U(                       Text,     335,   3,  1) \
    U(                       Text,     338,   1,  1) \
    U(                       Text,     339,   1,  1) \
    U(                       Text,     340,   1,  1) \
    U(                       Text,     341,   8,  1) \
    U(                       Text,     349,   1,  1) \
    U(                       Text,     350,   6,  1) \
    U(                       Text,     356,   8,  1) \
    U(                       Text,     364,   1,  1) \
    U(                       Text,     365,  20,  1) \
    U(                       Text,     385, 122,  1) \
    F(CodaRec,               Integer,  508,   2,  1) \
    F(FineRec,               Text,     510,   1,  1)

// Group of customers and suppliers (file 64, GRPCLFR). Key 1: CodGruppoClFo.
#define CELLARIX_FIELDS_RecGrpClFr(F, U)       \
    F(InizioRec,       Text,       0,   1,  1) \
    F(CodGruppoClFo,   Text,       1,   6,  1) \
    F(DescrGruppoClFo, Text,       7,  30,  1) \
    U(                 Text,      37,  14,  1) \
    F(CodaRec,         Integer,   52,   2,  1) \
    F(FineRec,         Text,      54,   1,  1)

// Alternate site (file 42, SEDI DIVERSE). Key 1: CodClienteAna, the character at 7, CodSede.
#define CELLARIX_FIELDS_RecSede(F, U)             \
    F(InizioRec,          Text,       0,   1,  1) \
    F(CodClienteAna,      Text,       1,   6,  1) \
    F(IndSede,             Text,       7,   1,  1) \
    F(CodSede,            Text,       8,   6,  1) \
    F(RagioneSocialeSede, Text,      14,  40,  1) \
    F(IndirizzoSede,      Text,      54,  35,  1) \
    F(LocalitaSede,       Text,      89,  25,  1) \
    F(ProvinciaSede,      Text,     114,   2,  1) \
    F(CapSede,            Text,     116,   5,  1) \
    F(TelefonoSede,        Text,     121,  18,  1) \
    F(FaxSede,             Text,     139,  18,  1) \
    U(                    Text,     157,  80,  1) \
    U(                    Text,     237,  80,  1) \
    U(                    Text,     317,  80,  1) \
    U(                    Text,     397,   6,  1) \
    U(                    Text,     403,  20,  1) \
    U(                    Text,     423,  26,  1) \
    F(CodaRec,            Integer,  450,   2,  1) \
    F(FineRec,            Text,     452,   1,  1)

// Country (file 33, NAZIONI). Key 1: CodNazione.
#define CELLARIX_FIELDS_RecNazione(F, U)    \
    F(InizioRec,    Text,       0,   1,  1) \
    F(CodNazione,   Text,       1,   3,  1) \
    F(DescrNazione, Text,       4,  20,  1) \
    U(              Text,      24,   3,  1) \
    U(              Text,      27,   1,  1) \
    U(              Text,      28,   3,  1) \
    U(              Text,      31,  14,  1) \
    F(CodaRec,      Integer,   46,   2,  1) \
    F(FineRec,      Text,      48,   1,  1)

namespace cellarix::rec {

namespace RecAnagra {
// The definition is constexpr, so the object is ready before any run-time initialiser and globals
// in other sources can read it in any order. Code that sees only this declaration can't use its
// values in constant expressions.
extern const RecordType type;
// Two bytes belong to no field, named or unnamed. ProvinciaNascita ends at 210 and DataNascita
// needs a multiple of 4, so 211 is skipped; CampoLiberoAna2 ends at 294 and CampoLiberoAna3 needs
// a multiple of 8, so 295 is skipped. Widening a field moves the ones after it and may change
// these gaps, so later offsets have to be worked out again.
CELLARIX_FIELDS_RecAnagra(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecAnagra

namespace RecClifor {
// The type letter comes before the code in the key, so one code can have two rows here: "C000123"
// and "F000123" in bytes 1 to 7. Both lead to the single RecAnagra row "000123". A lookup by code
// alone doesn't fill the key, and CodClienteAna starts at 2 here, not at 1 as in RecAnagra.
extern const RecordType type;
// Alignment leaves more gaps here than in the other party records: bytes 21 to 23 before
// SaldoIniziale, 114 and 115 before the unnamed Long, 135 before Sconto1Cli, 150 and 151 before
// Fido, 283 before LivelloFatturazione and 507 before CodaRec. For example, CodSottoconto ends at
// 20 and the next multiple of 8 is 24. No descriptor covers these bytes, unlike the U entries,
// which are described but have no name to use in code.
CELLARIX_FIELDS_RecClifor(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecClifor

namespace RecGrpClFr {
// The 6-character key has the same width as CodGruppoClFo in RecClifor, where it sits at 277
// instead of 1. The two widths must stay equal for a customer's group code to match a row here.
extern const RecordType type;
// The unnamed text ends at 50, so byte 51 is skipped to put CodaRec on the even offset 52. FineRec
// at 54 then closes the 55 bytes.
CELLARIX_FIELDS_RecGrpClFr(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecGrpClFr

namespace RecSede {
// The three key parts lie side by side: 6 + 1 + 6 characters fill bytes 1 to 13. One CodClienteAna
// can thus have several sites, told apart by IndSede and CodSede together.
extern const RecordType type;
// Name, address, telephone and fax have the same widths as in RecAnagra, so their text fits either
// way, but the block can't be copied whole. Up to CapSede each field lies 7 bytes further on, as
// with 47 and 54 for the street. RecAnagra then has 32 bytes of CodiceFiscale and PartitaIva that
// this record lacks, so its telephone is at 146 and this one at 121. Copy field by field.
CELLARIX_FIELDS_RecSede(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecSede

namespace RecNazione {
// CodNazione is 3 characters wide both here and in RecAnagra, where it starts at 357, so the code
// stored with an address can serve as this record's key without padding or cutting.
extern const RecordType type;
// DescrNazione fills bytes 4 to 23 and unnamed text runs from 24 to 44. Byte 45 is skipped so that
// CodaRec starts at the even offset 46.
CELLARIX_FIELDS_RecNazione(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecNazione

}  // namespace cellarix::rec
