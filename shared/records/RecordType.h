#pragma once
// The host record types, each declared once as a list of fields. From that list come the typed
// field constants (RecAngart::CodArt) used with Record, and the descriptor (RecAngart::type) that
// by-name access and the data tool read.
#include <QStringView>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace cellarix::rec {

enum class FieldKind : std::uint8_t { Text, Integer, Long, Single, Double };

// Bytes of one number of the kind; text has no fixed size.
constexpr int numberSize(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer: return 2;
    case FieldKind::Long:
    case FieldKind::Single: return 4;
    case FieldKind::Double: return 8;
    case FieldKind::Text: break;
    }
    return 0;
}

struct FieldDesc {
    std::string_view name;  // empty: carried as read, interpreted by no program
    int offset = 0;
    int width = 0;  // the whole field: all elements of an array
    FieldKind kind = FieldKind::Text;
    int count = 1;  // elements of an array, indexed from 1; 1 for a single value

    constexpr int elementWidth() const { return width / count; }
    constexpr bool isArray() const { return count > 1; }
    constexpr bool isNamed() const { return !name.empty(); }
};

struct RecordType {
    std::string_view name;  // "RecAzienda/AZ3" where the kinds of one type differ in layout
    int fileNumber = -1;    // host file; -1 for a record that lives in no host file
    int length = 0;
    std::span<const std::string_view> kinds{};  // kind tags at offset 1 that use this layout
    std::span<const FieldDesc> fields{};        // ascending, unnamed fields included
    char freshText = ' ';                     // what the text fields of a new record hold

    // Named fields only; nullptr when the type has no field of that name.
    const FieldDesc* field(QStringView fieldName) const;
};

// Every record type, in a fixed order.
const std::vector<const RecordType*>& allRecordTypes();
const RecordType* findRecordType(QStringView name);

enum class LayoutFault : std::uint8_t {
    None = 0,
    BadShape = 1,        // width or count not positive, or text width not a multiple of the count
    WrongWidth = 2,      // a number whose width is not its size times its count
    Misaligned = 3,      // a number not at a multiple of min(size, 4)
    Overlap = 4,         // a field that starts before the previous one ends
    UnexplainedGap = 5,  // bytes between fields that alignment does not account for
    WrongLength = 6,     // the last field does not end at the record's length
    DuplicateName = 7,
};

// The first fault of a layout; `at` receives the offset of the field at fault (the length when the
// record ends wrongly).
constexpr LayoutFault layoutFault(std::span<const FieldDesc> fields, int length, int* at = nullptr)
{
    auto fault = [at](LayoutFault f, int offset) {
        if (at)
            *at = offset;
        return f;
    };
    int end = 0;
    for (const FieldDesc& f : fields) {
        if (f.width <= 0 || f.count <= 0 || f.width % f.count != 0)
            return fault(LayoutFault::BadShape, f.offset);
        int start = end;
        if (f.kind != FieldKind::Text) {
            const int size = numberSize(f.kind);
            if (f.width != size * f.count)
                return fault(LayoutFault::WrongWidth, f.offset);
            const int align = size < 4 ? size : 4;
            if (f.offset % align != 0)
                return fault(LayoutFault::Misaligned, f.offset);
            start = (end + align - 1) / align * align;
        }
        if (f.offset < end)
            return fault(LayoutFault::Overlap, f.offset);
        if (f.offset != start)
            return fault(LayoutFault::UnexplainedGap, f.offset);
        end = f.offset + f.width;
    }
    if (end != length)
        return fault(LayoutFault::WrongLength, length);
    for (std::size_t i = 0; i < fields.size(); ++i)
        for (std::size_t j = i + 1; j < fields.size(); ++j)
            if (fields[i].isNamed() && fields[i].name == fields[j].name)
                return fault(LayoutFault::DuplicateName, fields[j].offset);
    return LayoutFault::None;
}

// For the static_assert beside each type: 0 for a sound layout, else 10000 * fault + offset, a
// number the compiler shows when the assertion fails.
constexpr int layoutDiagnostic(const RecordType& type)
{
    int at = 0;
    const LayoutFault f = layoutFault(type.fields, type.length, &at);
    return f == LayoutFault::None ? 0 : 10000 * int(f) + at;
}

// A named field of one record type, as a compile-time constant: Record::get/set take it.
template <const RecordType* Owner, FieldKind Kind, int Offset, int Width, int Count>
struct Field {
    static constexpr const RecordType* owner = Owner;
    static constexpr FieldKind kind = Kind;
    static constexpr int offset = Offset;
    static constexpr int width = Width;
    static constexpr int count = Count;
    static constexpr int elementWidth = Width / Count;
};

}  // namespace cellarix::rec

// Expansions of a type's field list CELLARIX_FIELDS_<type>(F, U): F(name, kind, offset, width,
// count) for a named field, U(kind, offset, width, count) for a field without a name.
#define CELLARIX_TYPED_FIELD(name, kind, offset, width, count)                             \
    inline constexpr ::cellarix::rec::Field<&type, ::cellarix::rec::FieldKind::kind, offset, \
                                            width, count>                                   \
        name{};
#define CELLARIX_NO_FIELD(kind, offset, width, count)
#define CELLARIX_DESCRIBE_FIELD(name, kind, offset, width, count) \
    ::cellarix::rec::FieldDesc{#name, offset, width, ::cellarix::rec::FieldKind::kind, count},
#define CELLARIX_DESCRIBE_UNNAMED(kind, offset, width, count) \
    ::cellarix::rec::FieldDesc{{}, offset, width, ::cellarix::rec::FieldKind::kind, count},
