/*
 * Defines the RecordType objects for the document, order, payment, commission and accounting
 * records, each from a table that its header list fills through the describing macros. Two types
 * may name the same file number: 23, 13 and 10 each appear twice, with different field lists for
 * the different records stored there. In each namespace the tables precede type, which uses them,
 * and a compile-time check on type follows.
 */
#include "shared/records/DocumentRecords.h"

namespace cellarix::rec {

namespace RecTBolle {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecTBolle(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
// The header's extern declaration gives this constexpr object external linkage, so the include is
// needed for linking as well as for the field list. The fields array stays private to this source,
// and has static storage, so it lasts as long as type does.
constexpr RecordType type{.name = "RecTBolle", .fileNumber = 16, .length = 513, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecTBolle

namespace RecTFattu {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecTFattu(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecTFattu", .fileNumber = 17, .length = 1383, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecTFattu

namespace RecOrdineT {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecOrdineT(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
// Order headers and rows share file 23, so each type lists the kind it stands for: "T" here, "R"
// in RecOrdineR. Types for which no kinds are given keep that member's default.
constexpr std::string_view kinds[] = {"T"};
}  // namespace
constexpr RecordType type{.name = "RecOrdineT", .fileNumber = 23, .length = 499,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecOrdineT

namespace RecOrdineR {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecOrdineR(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"R"};
}  // namespace
constexpr RecordType type{.name = "RecOrdineR", .fileNumber = 23, .length = 491,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecOrdineR

namespace RecTPagame {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecTPagame(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecTPagame", .fileNumber = 55, .length = 341, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecTPagame

namespace RecProvvT {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecProvvT(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"T"};
}  // namespace
// Designated initializers must follow the member order of RecordType, which is why kinds stands
// between length and fields wherever it is given.
constexpr RecordType type{.name = "RecProvvT", .fileNumber = 13, .length = 105,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecProvvT

namespace RecProvvG {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecProvvG(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"G"};
}  // namespace
constexpr RecordType type{.name = "RecProvvG", .fileNumber = 13, .length = 103,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecProvvG

namespace RecRigaPrimaNota {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecRigaPrimaNota(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecRigaPrimaNota", .fileNumber = 11, .length = 309,
                          .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecRigaPrimaNota

namespace RecCaucon {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecCaucon(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecCaucon", .fileNumber = 10, .length = 217, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecCaucon

namespace RecCausaleCont {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecCausaleCont(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"C"};
}  // namespace
// Number and length are the same as for RecCaucon, so the kinds entry "C" is what sets this type
// apart, besides its name and fields.
constexpr RecordType type{.name = "RecCausaleCont", .fileNumber = 10, .length = 217,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecCausaleCont

}  // namespace cellarix::rec
