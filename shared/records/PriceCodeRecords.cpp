/*
 * Turns the field lists of the price, article code, bill of materials, movement and contract
 * records into the runtime descriptors that by-name access searches. Each list is expanded a
 * second time here, after the header has made typed constants of it, so offsets and widths have
 * one source for both. The descriptor's span points at a table private to its namespace, and a
 * static_assert then walks that table, so a faulty layout stops the build.
 */
#include "shared/records/PriceCodeRecords.h"

namespace cellarix::rec {

namespace RecAnaListino {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecAnaListino(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecAnaListino", .fileNumber = 28, .length = 81,
                          .fields = fields};
// With length 80 instead of 81 this would fail showing 60080: fault 6 (WrongLength) times 10000,
// plus the length.
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecAnaListino

namespace RecListino {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecListino(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecListino", .fileNumber = 29, .length = 113, .fields = fields};
// CodArt3 ends at 55 and PrezzoListino starts at 56; the check accepts the gap because a Double is
// aligned to 4 bytes.
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecListino

namespace RecCodAgg {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecCodAgg(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecCodAgg", .fileNumber = 51, .length = 201, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecCodAgg

namespace RecDiba {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecDiba(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
// Compared with the two bytes at offset 1, which here are TipoRecDiba.
constexpr std::string_view kinds[] = {"R0"};
}  // namespace
constexpr RecordType type{.name = "RecDiba", .fileNumber = 26, .length = 201,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecDiba

namespace RecStomag {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecStomag(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecStomag", .fileNumber = 22, .length = 327, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecStomag

namespace RecFile63 {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecFile63(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecFile63", .fileNumber = 63, .length = 107, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecFile63

}  // namespace cellarix::rec
