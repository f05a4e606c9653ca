/*
 * Builds the field tables and record types of the two short images from the field lists in the
 * header, and checks both layouts during compilation.
 */
#include "Barmaker/RecordBrevi.h"

namespace cellarix::barmaker {

using rec::FieldDesc;
using rec::RecordType;

namespace RecAngartBreve {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecAngartBreve(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecAngartBreve", .fileNumber = 1, .length = 631, .fields = fields};
// A field list that does not pass the layout diagnostic stops the build here, before any record is
// read.
static_assert(rec::layoutDiagnostic(type) == 0);
}  // namespace RecAngartBreve

namespace RecCliforBreve {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecCliforBreve(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
}  // namespace
constexpr RecordType type{.name = "RecCliforBreve", .fileNumber = 3, .length = 371, .fields = fields};
static_assert(rec::layoutDiagnostic(type) == 0);
}  // namespace RecCliforBreve

}  // namespace cellarix::barmaker
