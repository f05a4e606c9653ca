#pragma once
// The generator reads the article master and the customers and suppliers through shorter images than
// the rest of the suite: the 631-byte article and the 371-byte customer or supplier record. Both start
// as the full records do, so their keys and the fields read here sit at the same offsets; the record
// manager copies back only an image's own length, so they work on the same store as the full ones.
// Its 665-byte common master is the suite's RecAnagra.
#include "shared/records/RecordType.h"

#define CELLARIX_FIELDS_RecAngartBreve(F, U)    \
    F(InizioRec,        Text,       0,   1,  1) \
    F(CodArt,           Text,       1,  13,  1) \
    F(DescrArt,         Text,      14,  30,  1) \
    F(DescrArt2,        Text,      44,  30,  1) \
    U(                  Text,      74,  18,  1) \
    F(GruppoMerc,       Text,      92,   2,  1) \
    U(                  Text,      94, 534,  1) \
    F(CodaRec,          Integer,  628,   2,  1) \
    F(FineRec,          Text,     630,   1,  1)

#define CELLARIX_FIELDS_RecCliforBreve(F, U)    \
    F(InizioRec,        Text,       0,   1,  1) \
    F(TipoClFo,         Text,       1,   1,  1) \
    F(CodClienteAna,    Text,       2,   6,  1) \
    U(                  Text,       8, 360,  1) \
    F(CodaRec,          Integer,  368,   2,  1) \
    F(FineRec,          Text,     370,   1,  1)

namespace cellarix::barmaker {

namespace RecAngartBreve {
extern const rec::RecordType type;
CELLARIX_FIELDS_RecAngartBreve(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecAngartBreve

namespace RecCliforBreve {
extern const rec::RecordType type;
CELLARIX_FIELDS_RecCliforBreve(CELLARIX_TYPED_FIELD, CELLARIX_NO_FIELD)
}  // namespace RecCliforBreve

}  // namespace cellarix::barmaker
