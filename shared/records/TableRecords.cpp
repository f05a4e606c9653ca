/*
 * Builds the compile-time descriptors of the table records in files 14 and 15, one namespace per
 * layout. Each block expands its field list from the header into an array, sets the accepted
 * three-character kinds beside it, and joins both with a name, a file number and a length in a
 * RecordType. layoutDiagnostic then runs on that constant during compilation, so a non-zero answer
 * stops the build before any record is read. At run time allRecordTypes() hands out the addresses
 * of these objects and findRecordType() searches them by their name text.
 */
#include "shared/records/TableRecords.h"

namespace cellarix::rec {

namespace RecDeposito {
namespace {
// The list that the header expands into typed fields is expanded here into descriptors, with the U
// entries passed on as well, so one edit in the header changes both views. The unnamed namespace
// keeps the array local to this source file.
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecDeposito(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
// The trailing blank is part of the kind: CodTabella is 3 characters wide, so a two-letter kind is
// padded to fill it.
constexpr std::string_view kinds[] = {"DP "};
}  // namespace
// The extern declaration in the header gives this object external linkage; without it a constexpr
// variable would be local to this source file and Registry.cpp could not link to it. The length is
// the offset of FineRec plus its width, 224 + 1 = 225.
constexpr RecordType type{.name = "RecDeposito", .fileNumber = 14, .length = 225,
                          .kinds = kinds, .fields = fields};
// Evaluated by the compiler, so a change to the field list, kinds or length that makes the
// diagnostic non-zero fails here and not at run time.
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecDeposito

namespace RecGruppoMerc {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecGruppoMerc(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"GM "};
}  // namespace
constexpr RecordType type{.name = "RecGruppoMerc", .fileNumber = 14, .length = 225,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecGruppoMerc

namespace RecAzienda_AZ1 {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecAzienda_AZ1(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"AZ1"};
}  // namespace
// The name uses a slash where the namespace has an underscore. findRecordType() compares this
// text, so "RecAzienda/AZ1" is found and "RecAzienda_AZ1" gives nullptr.
constexpr RecordType type{.name = "RecAzienda/AZ1", .fileNumber = 14, .length = 225,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecAzienda_AZ1

namespace RecAzienda_AZ2 {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecAzienda_AZ2(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"AZ2"};
}  // namespace
constexpr RecordType type{.name = "RecAzienda/AZ2", .fileNumber = 14, .length = 225,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecAzienda_AZ2

namespace RecAzienda_AZ3 {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecAzienda_AZ3(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"AZ3"};
}  // namespace
// The fields add up to 225 bytes as in the kinds above; 2 more are skipped to align numbers,
// giving 227.
constexpr RecordType type{.name = "RecAzienda/AZ3", .fileNumber = 14, .length = 227,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecAzienda_AZ3

namespace RecAzienda_AZ4 {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecAzienda_AZ4(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"AZ4"};
}  // namespace
// Here 4 bytes are skipped for alignment, so 225 bytes of fields take 229.
constexpr RecordType type{.name = "RecAzienda/AZ4", .fileNumber = 14, .length = 229,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecAzienda_AZ4

namespace RecAzienda_AZ7 {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecAzienda_AZ7(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"AZ7"};
}  // namespace
constexpr RecordType type{.name = "RecAzienda/AZ7", .fileNumber = 14, .length = 225,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecAzienda_AZ7

namespace RecParAzienda {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecParAzienda(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"PAZ"};
}  // namespace
constexpr RecordType type{.name = "RecParAzienda", .fileNumber = 14, .length = 227,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecParAzienda

namespace RecParDocumenti {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecParDocumenti(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"PVN"};
}  // namespace
constexpr RecordType type{.name = "RecParDocumenti", .fileNumber = 14, .length = 225,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecParDocumenti

namespace RecParPCG {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecParPCG(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"PCG"};
}  // namespace
// Also 225 bytes of fields and 4 skipped ones.
constexpr RecordType type{.name = "RecParPCG", .fileNumber = 14, .length = 229,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecParPCG

namespace RecAgente {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecAgente(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"AG "};
}  // namespace
// The longest layout in file 14: 225 bytes of fields plus 6 skipped before its numbers make 231.
constexpr RecordType type{.name = "RecAgente", .fileNumber = 14, .length = 231,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecAgente

namespace RecContatore {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecContatore(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"PN "};
}  // namespace
constexpr RecordType type{.name = "RecContatore", .fileNumber = 14, .length = 227,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecContatore

namespace RecCaum {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecCaum(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"CM "};
}  // namespace
// From here on the records belong to file 15, where the fields of a layout add up to 161 bytes.
// This one skips none, so that is also its length.
constexpr RecordType type{.name = "RecCaum", .fileNumber = 15, .length = 161,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecCaum

namespace RecCodIva {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecCodIva(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"CI "};
}  // namespace
// 161 bytes of fields plus 4 skipped for alignment.
constexpr RecordType type{.name = "RecCodIva", .fileNumber = 15, .length = 165,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecCodIva

namespace RecVettore {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecVettore(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"SP "};
}  // namespace
constexpr RecordType type{.name = "RecVettore", .fileNumber = 15, .length = 161,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecVettore

namespace RecBanca {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecBanca(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"BN "};
}  // namespace
constexpr RecordType type{.name = "RecBanca", .fileNumber = 15, .length = 161,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecBanca

namespace RecValuta {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecValuta(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"VL "};
}  // namespace
// Same sum as RecCodIva, 161 + 4, so length and file number agree and the kind has to tell the two
// apart.
constexpr RecordType type{.name = "RecValuta", .fileNumber = 15, .length = 165,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecValuta

namespace RecZona {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecZona(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
constexpr std::string_view kinds[] = {"ZN "};
}  // namespace
constexpr RecordType type{.name = "RecZona", .fileNumber = 15, .length = 161,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecZona

namespace RecLingua {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecLingua(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
// Two kinds share one layout, so a record of this type may carry either value in CodTabella.
constexpr std::string_view kinds[] = {"LG ", "LGN"};
}  // namespace
constexpr RecordType type{.name = "RecLingua", .fileNumber = 15, .length = 161,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecLingua

namespace RecEtichette {
namespace {
constexpr FieldDesc fields[] = {
    CELLARIX_FIELDS_RecEtichette(CELLARIX_DESCRIBE_FIELD, CELLARIX_DESCRIBE_UNNAMED)};
// The same kind text as RecDeposito. The file number, 15 here and 14 there, is what separates
// them, so a lookup by kind alone is ambiguous.
constexpr std::string_view kinds[] = {"DP "};
}  // namespace
constexpr RecordType type{.name = "RecEtichette", .fileNumber = 15, .length = 161,
                          .kinds = kinds, .fields = fields};
static_assert(layoutDiagnostic(type) == 0);
}  // namespace RecEtichette

}  // namespace cellarix::rec
