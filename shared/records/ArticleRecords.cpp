/*
 * Turns the header's field lists into one descriptor table and one RecordType per article file. In
 * each namespace the fields array has to come first, because type takes it in its initializer, and
 * the check after type stops the build when layoutDiagnostic returns anything but zero.
 */
#include "shared/records/ArticleRecords.h"

namespace cellarix::rec {

namespace RecAngart {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecAngart(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
// The length counts the closing byte: FineRec starts at 686 and is one byte wide, so 686 + 1 =
// 687.
constexpr RecordType type{.name = "RecAngart", .fileNumber = 1, .length = 687, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecAngart

namespace RecMovmag {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecMovmag(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecMovmag", .fileNumber = 8, .length = 401, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecMovmag

namespace RecConart {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecConart(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecConart", .fileNumber = 4, .length = 331, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecConart

namespace RecConbak {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecConbak(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecConbak", .fileNumber = 5, .length = 249, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecConbak

}  // namespace cellarix::rec
