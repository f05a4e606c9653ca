/*
 * Expands the movement row's field list into a constant table and a 400-byte record type, with the
 * layout checked at compile time.
 */
#include "shared/records/MovementRow.h"

namespace cellarix::rec {

namespace RecRMov {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecRMov(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecRMov", .fileNumber = -1, .length = 400,
                          .fields = fields, .freshText = '\0'};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecRMov

}  // namespace cellarix::rec
