/*
 * Lays out four fixed-length records byte by byte, each as one macro list expanded twice: here,
 * inside the record's namespace, for the typed fields, and in the source file for the descriptor
 * table behind type. Since both uses share one list, an offset changed there changes for both. In
 * these layouts Single, Long and Double start on multiples of four and Integer on even offsets,
 * and the bytes skipped to get there belong to no entry. InizioRec opens each record at 0, and
 * CodaRec and FineRec close it.
 */
#pragma once
// The article master, its warehouse movements and its progressives per deposit.
#include "shared/records/RecordType.h"

// Fields: F(name, kind, offset, width, count); U(kind, offset, width, count) for a field without a
// name. Offsets from 0; the width of an array is that of all its elements.

// Article master (file 1, ANGART). Key 1: CodArt. The suite's pseudo-articles are
// articles of group "TV"; the free fields from 332 to 431 carry the wine data.
#define CELLARIX_FIELDS_RecAngart(F, U)         \
    F(InizioRec,        Text,       0,   1,  1) \
    F(CodArt,           Text,       1,  13,  1) \
    F(DescrArt,         Text,      14,  30,  1) \
    F(DescrArt2,        Text,      44,  30,  1) \
    F(UnMisPrinc,       Text,      74,   2,  1) \
    F(UnMisSec,         Text,      76,   2,  1) \
    F(Capacita,         Single,    80,   4,  1) \
    F(PesoLordo,        Single,    84,   4,  1) \
    F(PesoNetto,        Single,    88,   4,  1) \
    F(GruppoMerc,       Text,      92,   2,  1) \
    F(SottogruppoMerc,  Text,      94,   3,  1) \
    F(CodStatistico,    Text,      97,   4,  1) \
    F(CodIvaArt,        Text,     101,   3,  1) \
    U(                  Text,     104,   1,  1) \
    F(ContropRicavi,    Text,     105,   7,  1) \
    U(                  Text,     112,   7,  1) \
    F(CodCategoria,     Text,     119,  13,  1) \
    U(                  Integer,  132,   2,  1) \
    U(                  Double,   136,   8,  1) \
    F(MaxMesiInvenduto, Text,     144,   2,  1) \
    F(StampaInventario, Text,     146,   1,  1) \
    U(                  Text,     147,   1,  1) \
    F(CodFornitore,     Long,     148,  16,  4) \
    F(CodArtFornitore,  Text,     164,  60,  4) \
    U(                  Double,   224,  32,  4) \
    U(                  Long,     256,  16,  4) \
    F(UltimoCostoAcq,   Double,   272,   8,  1) \
    U(                  Long,     280,   4,  1) \
    U(                  Double,   284,   8,  1) \
    U(                  Double,   292,   8,  1) \
    U(                  Double,   300,   8,  1) \
    U(                  Double,   308,   8,  1) \
    U(                  Double,   316,   8,  1) \
    F(CostoStandard,    Double,   324,   8,  1) \
    F(CodVuoto,         Text,     332,  30,  1) \
    F(CodContenitore,   Text,     362,  30,  1) \
    F(CodContrVendita,  Text,     392,  15,  1) \
    F(GradoColore,      Text,     407,  15,  1) \
    F(TipoVino,         Text,     422,   4,  1) \
    F(AnnoProd,         Text,     426,   4,  1) \
    F(ArtConfezione,    Text,     430,   1,  1) \
    F(ContrSuCont,      Text,     431,   1,  1) \
    U(                  Double,   432,   8,  1) \
    U(                  Double,   440,   8,  1) \
    U(                  Double,   448,   8,  1) \
    U(                  Long,     456,   4,  1) \
    F(UnitaConfezione,  Integer,  460,   2,  1) \
    F(PezziConfezione,  Integer,  462,   2,  1) \
    F(NomenclaturaComb, Text,     464,   8,  1) \
    F(ProvinciaOrigine, Text,     472,   2,  1) \
    F(NazioneOrigine,   Text,     474,   3,  1) \
    F(MassaUnitaria,    Double,   480,   8,  1) \
    F(DescrUMSupplem,   Text,     488,  10,  1) \
    F(MoltUMSupplem,    Double,   500,   8,  1) \
    U(                  Text,     508,   1,  1) \
    U(                  Text,     509,   4,  1) \
    U(                  Text,     513,   2,  1) \
    F(DescrScontrino,   Text,     515,  25,  1) \
    U(                  Text,     540,   1,  1) \
    U(                  Text,     541,  13,  1) \
    F(IndicatoreMN,     Text,     554,   1,  1) \
    U(                  Text,     555,   1,  1) \
    U(                  Text,     556,   1,  1) \
    U(                  Double,   560,   8,  1) \
    F(GestioneLotti,    Text,     568,   1,  1) \
    U(                  Long,     572,   4,  1) \
    U(                  Text,     576,   5,  1) \
    U(                  Text,     581,  15,  1) \
    U(                  Text,     596,   1,  1) \
    F(Obsoleto,         Text,     597,   1,  1) \
    U(                  Text,     598,   2,  1) \
    U(                  Double,   600,   8,  1) \
    U(                  Text,     608,   1,  1) \
    U(                  Text,     609,   1,  1) \
    U(                  Text,     610,   1,  1) \
    U(                  Text,     611,   3,  1) \
    U(                  Text,     614,   6,  1) \
    U(                  Text,     620,   1,  1) \
    U(                  Text,     621,  62,  1) \
    F(CodaRec,          Integer,  684,   2,  1) \
    F(FineRec,          Text,     686,   1,  1)

// Warehouse movement (file 8, MOVMAG). Key 1: offsets 1-50, CodDep to RigaMov, ordered by
// article first. Key 2: offsets 51-84, the originating document, DepDocOrig to RigaDocOrig.
#define CELLARIX_FIELDS_RecMovmag(F, U)      \
    F(InizioRec,     Text,       0,   1,  1) \
    F(CodDep,        Text,       1,   3,  1) \
    F(ProgrMov,      Text,       4,   6,  1) \
    F(CodArt,        Text,      10,  13,  1) \
    F(DataReg,       Text,      23,   8,  1) \
    F(DataDocMov,    Text,      31,   8,  1) \
    F(TipoDocMov,    Text,      39,   1,  1) \
    F(NumDoc,        Text,      40,   6,  1) \
    F(RigaMov,       Text,      46,   5,  1) \
    F(DepDocOrig,    Text,      51,   3,  1) \
    F(DataDocOrig,   Text,      54,   8,  1) \
    F(TipoDocOrig,   Text,      62,   1,  1) \
    F(NumDocOrig,    Text,      63,   6,  1) \
    F(SerieDocOrig,  Text,      69,   1,  1) \
    F(DataDocOrig2,  Text,      70,   8,  1) \
    F(StornoMov,     Text,      78,   1,  1) \
    F(CodCausale,    Text,      79,   3,  1) \
    F(RigaDocOrig,   Text,      82,   3,  1) \
    F(Lotto,         Text,      85,  20,  1) \
    U(               Text,     105,  13,  1) \
    U(               Text,     118,   8,  1) \
    F(DepContr,      Text,     126,   3,  1) \
    F(IndClFo,       Text,     129,   1,  1) \
    F(CodClFo,       Long,     132,   4,  1) \
    F(AgenteMov,     Text,     136,   6,  1) \
    F(ZonaMov,       Text,     142,   2,  1) \
    F(SottozonaMov,  Text,     144,   3,  1) \
    F(DescrMov,      Text,     147,  30,  1) \
    F(DescrMov2,     Text,     177,  30,  1) \
    F(UnMisMov,       Text,     207,   2,  1) \
    U(               Long,     212,   4,  1) \
    F(QtaMov,        Double,   216,   8,  1) \
    F(Prezzo,        Double,   224,   8,  1) \
    F(Sconto1,       Single,   232,   4,  1) \
    F(Sconto2,       Single,   236,   4,  1) \
    F(ValoreMov,     Double,   240,   8,  1) \
    U(               Single,   248,   4,  1) \
    F(CodIva,        Text,     252,   3,  1) \
    F(ColliMov,      Integer,  256,   2,  1) \
    F(FlagRegistri,  Text,     258,   8,  1) \
    F(ContropRicavi, Text,     266,   7,  1) \
    U(               Text,     273,   3,  1) \
    F(MarcaMov,      Text,     276,   1,  1) \
    U(               Text,     277,   3,  1) \
    U(               Text,     280,   1,  1) \
    U(               Text,     281,   6,  1) \
    U(               Text,     287,   3,  1) \
    U(               Text,     290,   6,  1) \
    U(               Text,     296,   2,  1) \
    U(               Text,     298,   4,  1) \
    U(               Text,     302,   4,  1) \
    U(               Text,     306,   3,  1) \
    U(               Text,     309,  12,  1) \
    F(ValoreValuta,  Double,   324,   8,  1) \
    F(CambioValuta,  Double,   332,   8,  1) \
    F(CodValuta,     Text,     340,   2,  1) \
    U(               Text,     342,   1,  1) \
    U(               Text,     343,   1,  1) \
    U(               Double,   344,   8,  1) \
    U(               Text,     352,   6,  1) \
    U(               Text,     358,   6,  1) \
    U(               Text,     364,   1,  1) \
    U(               Text,     365,  32,  1) \
    F(CodaRec,       Integer,  398,   2,  1) \
    F(FineRec,       Text,     400,   1,  1)

// Article progressives per deposit (file 4, CONART). Key 1: CodDep, CodArt, ChiaveAgg "000000".
#define CELLARIX_FIELDS_RecConart(F, U)            \
    F(InizioRec,           Text,       0,   1,  1) \
    F(CodDep,              Text,       1,   3,  1) \
    F(CodArt,              Text,       4,  13,  1) \
    F(ChiaveAgg,           Text,      17,   6,  1) \
    U(                     Text,      23,  13,  1) \
    U(                     Text,      36,   3,  1) \
    U(                     Text,      39,   6,  1) \
    U(                     Text,      45,   6,  1) \
    U(                     Text,      51,   3,  1) \
    U(                     Text,      54,  13,  1) \
    F(LottoRiordino,       Long,      68,   4,  1) \
    F(ScortaMinima,        Long,      72,   4,  1) \
    F(ScortaMassima,       Long,      76,   4,  1) \
    F(DataUltVendita,      Long,      80,   4,  1) \
    F(GiacenzaIniziale,    Double,    84,   8,  1) \
    F(ValGiacenzaIniziale, Double,    92,   8,  1) \
    F(FabbisognoProd,      Double,   100,   8,  1) \
    F(QtaDaProdurre,       Double,   108,   8,  1) \
    F(QtaInLavorazione,    Double,   116,   8,  1) \
    F(QtaImpegnata,        Double,   124,   8,  1) \
    F(ValImpegnato,        Double,   132,   8,  1) \
    F(QtaOrdinata,         Double,   140,   8,  1) \
    F(ValOrdinato,         Double,   148,   8,  1) \
    F(CarichiFornitore,    Double,   156,   8,  1) \
    F(CarichiInterni,      Double,   164,   8,  1) \
    F(AltriCarichi,        Double,   172,   8,  1) \
    F(ValCarichi,          Double,   180,   8,  1) \
    F(ScarichiVendita,     Double,   188,   8,  1) \
    F(ScarichiInterni,     Double,   196,   8,  1) \
    F(AltriScarichi,       Double,   204,   8,  1) \
    F(ValVenduto,          Double,   212,   8,  1) \
    U(                     Double,   220,   8,  1) \
    F(QtaCarichiPrec,      Double,   228,   8,  1) \
    F(ValCarichiPrec,      Double,   236,   8,  1) \
    F(QtaScarichiPrec,     Double,   244,   8,  1) \
    F(ValScarichiPrec,     Double,   252,   8,  1) \
    F(ProgrLibero1,        Double,   260,   8,  1) \
    F(ProgrLibero2,        Double,   268,   8,  1) \
    F(ProgrLibero3,        Double,   276,   8,  1) \
    F(ProgrLibero4,        Double,   284,   8,  1) \
    F(ProgrLibero5,        Long,     292,   4,  1) \
    F(ProgrLibero6,        Long,     296,   4,  1) \
    U(                     Text,     300,  27,  1) \
    F(CodaRec,             Integer,  328,   2,  1) \
    F(FineRec,             Text,     330,   1,  1)

// Historical article progressives per deposit (file 5, CONBAK). Key 1 as CONART.
#define CELLARIX_FIELDS_RecConbak(F, U)            \
    F(InizioRec,           Text,       0,   1,  1) \
    F(CodDep,              Text,       1,   3,  1) \
    F(CodArt,              Text,       4,  13,  1) \
    F(ChiaveAgg,           Text,      17,   6,  1) \
    U(                     Text,      23,  13,  1) \
    U(                     Text,      36,   3,  1) \
    U(                     Text,      39,   6,  1) \
    F(DataUltVendita,      Long,      48,   4,  1) \
    F(GiacenzaIniziale,    Double,    52,   8,  1) \
    F(ValGiacenzaIniziale, Double,    60,   8,  1) \
    F(FabbisognoProd,      Double,    68,   8,  1) \
    F(QtaDaProdurre,       Double,    76,   8,  1) \
    F(QtaInLavorazione,    Double,    84,   8,  1) \
    F(QtaImpegnata,        Double,    92,   8,  1) \
    F(ValImpegnato,        Double,   100,   8,  1) \
    F(QtaOrdinata,         Double,   108,   8,  1) \
    F(ValOrdinato,         Double,   116,   8,  1) \
    F(CarichiFornitore,    Double,   124,   8,  1) \
    F(CarichiInterni,      Double,   132,   8,  1) \
    F(AltriCarichi,        Double,   140,   8,  1) \
    F(ValCarichi,          Double,   148,   8,  1) \
    F(ScarichiVendita,     Double,   156,   8,  1) \
    F(ScarichiInterni,     Double,   164,   8,  1) \
    F(AltriScarichi,       Double,   172,   8,  1) \
    F(ValVenduto,          Double,   180,   8,  1) \
    U(                     Double,   188,   8,  1) \
    F(QtaCarichiPrec,      Double,   196,   8,  1) \
    F(ValCarichiPrec,      Double,   204,   8,  1) \
    F(QtaScarichiPrec,     Double,   212,   8,  1) \
    F(ValScarichiPrec,     Double,   220,   8,  1) \
    U(                     Text,     228,  18,  1) \
    F(CodaRec,             Integer,  246,   2,  1) \
    F(FineRec,             Text,     248,   1,  1)

namespace cellarix::rec {

namespace RecAngart {
// The extern matters: a constexpr object at namespace scope has internal linkage unless an earlier
// declaration says otherwise. With this one in view, the definition in the source file becomes a
// single object that other sources can link to. Code that sees only this declaration can refer to
// type at run time but cannot use its contents in a constant expression.
extern const RecordType type;
// Named entries go to CELLARIX_TYPED_FIELD within this namespace, which keeps CodArt at offset 1
// here apart from CodArt at offset 10 in RecMovmag; unnamed ones go to CELLARIX_NO_FIELD. An
// element's size is the width divided by the count: CodArtFornitore has 60 / 4 = 15 bytes per
// element, so its third element starts at 164 + 2 * 15 = 194, while the third CodFornitore starts
// at 148 + 2 * 4 = 156. UnMisSec ends at 77 and Capacita starts at 80, so bytes 78 and 79 are
// covered by no entry.
CELLARIX_FIELDS_RecAngart(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecAngart

namespace RecMovmag {
// The two keys lie back to back: key 1 takes the 50 bytes from 1 to 50 and key 2 the 34 bytes from
// 51 to 84, with no gap inside either. Widening a field in that stretch would push the later ones
// out of the byte ranges the keys are defined on.
extern const RecordType type;
// DataReg, DataDocMov, DataDocOrig and DataDocOrig2 are eight-character Text, whereas
// DataUltVendita in RecConart is a four-byte Long, so the two forms need converting before they
// can be compared. Doubles need only a multiple of four here: the unnamed Text at 309 ends at 320
// and ValoreValuta follows at 324, which eight does not divide. A plain C++ struct on a platform
// that aligns double to eight bytes would place it at 328, so such a struct cannot be laid over
// the record.
CELLARIX_FIELDS_RecMovmag(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecMovmag

namespace RecConart {
// Key 1 is 3 + 13 + 6 = 22 bytes, at offsets 1 to 22. RecConbak has the same three fields at the
// same offsets, so a key built for one file has the right shape for the other.
extern const RecordType type;
// From GiacenzaIniziale at 84 to ProgrLibero4 at 284 the record is an unbroken run of (284 - 84) /
// 8 + 1 = 26 Doubles, one of them unnamed, at 220 between ValVenduto and QtaCarichiPrec. Leaving
// that entry out and closing up the rest would make each later field read its neighbour's value,
// still a Double and so easy to miss. ProgrLibero5 and ProgrLibero6 are four-byte Longs at 292 and
// 296, so a loop over the six ProgrLibero fields cannot treat them as one array.
CELLARIX_FIELDS_RecConart(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecConart

namespace RecConbak {
// At 249 bytes against 331, this record is 82 bytes shorter than the one in file 4, so a buffer
// sized for one type does not fit the other exactly. Take the size from the type that matches the
// file being read.
extern const RecordType type;
// The entries up to offset 44 are the same as in RecConart. From DataUltVendita to ValScarichiPrec
// the two layouts also run in step, but 32 bytes lower here: GiacenzaIniziale is at 52 instead of
// 84, and ValScarichiPrec at 220 instead of 252. LottoRiordino, ScortaMinima, ScortaMassima and
// the ProgrLibero fields have no counterpart, so values must be carried over by field name and not
// by copying the whole record. A field added to that common stretch in one list breaks the fixed
// distance unless the other list gets it too.
CELLARIX_FIELDS_RecConbak(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecConbak

}  // namespace cellarix::rec
