/*
 * Builds the record types for the party files: a field list from the header becomes a constant
 * table, a type refers to it, and a static_assert stops compilation unless layoutDiagnostic
 * returns 0. The header must come first, because its extern declarations give these constexpr
 * objects external linkage; otherwise they would be local to this source.
 */
#include "shared/records/PartyRecords.h"

namespace cellarix::rec {

namespace RecAnagra {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecAnagra(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
// Zero is a real file number here, so "no file" has to be tested as -1, the movement row's value.
constexpr RecordType type{.name = "RecAnagra", .fileNumber = 0, .length = 665, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecAnagra

namespace RecClifor {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecClifor(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
// 511 is FineRec's offset 510 plus its width 1.
constexpr RecordType type{.name = "RecClifor", .fileNumber = 3, .length = 511, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecClifor

namespace RecGrpClFr {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecGrpClFr(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecGrpClFr", .fileNumber = 64, .length = 55, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecGrpClFr

namespace RecSede {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecSede(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecSede", .fileNumber = 42, .length = 453, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecSede

namespace RecNazione {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecNazione(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecNazione", .fileNumber = 33, .length = 49, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecNazione

}  // namespace cellarix::rec
