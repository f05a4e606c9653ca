/*
 * Reads and writes record fields inside the fixed-length image, by typed constant or by name. Both
 * routes meet in the same low-level calls: text passes through the Windows-1252 codec and numbers
 * are copied as little-endian bytes, each through at(), which checks the image length first. The
 * by-name route first looks up the descriptor, checks the index and refuses values that do not
 * fit, where the typed route cuts long text.
 */
#include "shared/records/Record.h"

#include "shared/codec/Cp1252.h"

#include <QLatin1String>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace cellarix::rec {

namespace {

std::string qualified(const RecordType& type, QStringView field)
{
    return std::string(type.name) + '.' + field.toString().toStdString();
}

// Integral value of a QVariant, refusing fractions and text that is not a whole number.
bool wholeNumber(const QVariant& value, qlonglong& result)
{
    const int id = value.metaType().id();
    if (id == QMetaType::Double || id == QMetaType::Float) {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9.0e18)
            return false;
        result = static_cast<qlonglong>(d);
        return true;
    }
    bool ok = false;
    result = value.toLongLong(&ok);
    return ok;
}

}  // namespace

Record::Record(const RecordType& type) : m_type(&type), m_image(type.length, '\0')
{
    // The image starts as all NUL, which already gives zero numbers and gaps; only text fields,
    // unnamed ones included, are overwritten with the type's fill character.
    for (const FieldDesc& f : type.fields)
        if (f.kind == FieldKind::Text)
            std::memset(m_image.data() + f.offset, type.freshText, f.width);
}

Record::Record(const RecordType& type, const QByteArray& image) : m_type(&type), m_image(image)
{
    if (image.size() != type.length)
        throw std::length_error(std::string(type.name) + ": image of "
                                + std::to_string(image.size()) + " bytes, expected "
                                + std::to_string(type.length));
}

// Reached when the descriptor addresses differ, so two types with identical layouts still do not
// accept each other's fields.
void Record::wrongOwner(const RecordType* owner) const
{
    throw std::invalid_argument("field of " + std::string(owner->name) + " used on a record of "
                                + std::string(m_type->name));
}

int Record::checkIndex(int index, int count)
{
    // Indexes start at 1. The checked index is returned so that callers can use it directly inside
    // their offset arithmetic.
    if (index < 1 || index > count)
        throw std::out_of_range("array index " + std::to_string(index) + " outside 1.."
                                + std::to_string(count));
    return index;
}

void Record::wrongLength() const
{
    throw std::length_error(std::string(m_type->name) + ": image resized to " + std::to_string(m_image.size()) +
                            " bytes");
}

QString Record::text(int offset, int width) const
{
    return cp1252::decode(QByteArrayView(at(offset, width), width));
}

void Record::setText(int offset, int width, QStringView value)
{
    setRaw(offset, width, cp1252::encode(value));
}

// "AB" written to a field of width 5 copies two bytes and blanks the other three, so nothing of a
// longer earlier value remains.
void Record::setRaw(int offset, int width, QByteArrayView bytes)
{
    char* p = at(offset, width);
    const int n = std::min<int>(bytes.size(), width);
    // An empty view may hold no buffer at all, and memcpy takes no null pointer even for no bytes.
    if (n > 0)
        std::memcpy(p, bytes.data(), n);
    std::memset(p + n, ' ', width - n);
}

template <class T>
void Record::setNumber(int offset, T value)
{
    auto bytes = std::bit_cast<std::array<char, sizeof(T)>>(value);
    // The image is little-endian on every platform: the 16-bit value 258 is stored as 02 01.
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes.begin(), bytes.end());
    std::memcpy(at(offset, sizeof(T)), bytes.data(), sizeof(T));
}

// The template body is visible only in this source file, while the header's write() calls it from
// others. A further numeric type needs its own instantiation here or linking fails.
template void Record::setNumber<std::int16_t>(int, std::int16_t);
template void Record::setNumber<std::int32_t>(int, std::int32_t);
template void Record::setNumber<float>(int, float);
template void Record::setNumber<double>(int, double);

namespace {

const FieldDesc& namedField(const RecordType& type, QStringView name, int index)
{
    const FieldDesc* f = type.field(name);
    if (!f)
        throw std::invalid_argument(std::string(type.name) + " has no field "
                                    + name.toString().toStdString());
    // A single value takes index 0 only, and an array refuses 0, so forgetting the index of an
    // array is an error rather than a read of its first element.
    if (f->isArray() ? (index < 1 || index > f->count) : index != 0)
        throw std::out_of_range(qualified(type, name) + ": index " + std::to_string(index)
                                + (f->isArray() ? " outside 1.." + std::to_string(f->count)
                                                : " given for a single value"));
    return *f;
}

int elementOffset(const FieldDesc& f, int index)
{
    // For an array at offset 10 with width 12 and count 3, index 2 gives 10 + 1 * 4 = 14. A single
    // value arrives with index 0, which the formula would place before the field.
    return f.offset + (f.isArray() ? (index - 1) * f.elementWidth() : 0);
}

}  // namespace

QVariant Record::value(QStringView name, int index) const
{
    const FieldDesc& f = namedField(*m_type, name, index);
    const int offset = elementOffset(f, index);
    switch (f.kind) {
    case FieldKind::Text: return text(offset, f.elementWidth());
    // Widened to int so that both integer kinds reach the caller as the same QVariant type.
    case FieldKind::Integer: return int(number<std::int16_t>(offset));
    case FieldKind::Long: return int(number<std::int32_t>(offset));
    case FieldKind::Single: return number<float>(offset);
    case FieldKind::Double: return number<double>(offset);
    }
    return {};
}

void Record::setValue(QStringView name, const QVariant& value, int index)
{
    const FieldDesc& f = namedField(*m_type, name, index);
    const int offset = elementOffset(f, index);
    // Throws, so the code after a call to it does not run. Each check comes before the write, and
    // a refused value leaves the image unchanged.
    auto refuse = [&](const std::string& why) {
        throw std::invalid_argument(qualified(*m_type, name) + ": " + why);
    };
    if (!value.isValid())
        refuse("no value");
    switch (f.kind) {
    case FieldKind::Text: {
        const QString s = value.toString();
        const QByteArray bytes = cp1252::encode(s);
        // A character the code page cannot hold does not survive encoding and decoding, so
        // comparing the result with the input finds it.
        if (cp1252::decode(bytes) != s)
            refuse("character outside Windows-1252 in \"" + s.toStdString() + '"');
        // Checked here because setText would cut the excess silently.
        if (bytes.size() > f.elementWidth())
            refuse("text longer than " + std::to_string(f.elementWidth()) + " characters");
        setText(offset, f.elementWidth(), s);
        return;
    }
    case FieldKind::Integer:
    case FieldKind::Long: {
        qlonglong n = 0;
        if (!wholeNumber(value, n))
            refuse("not a whole number: " + value.toString().toStdString());
        using I16 = std::numeric_limits<std::int16_t>;
        using I32 = std::numeric_limits<std::int32_t>;
        // The range is tested before the narrowing cast, which would otherwise wrap: 40000 is
        // refused for an Integer but fits a Long.
        if (f.kind == FieldKind::Integer) {
            if (n < I16::min() || n > I16::max())
                refuse(std::to_string(n) + " out of the Integer range");
            setNumber(offset, std::int16_t(n));
        } else {
            if (n < I32::min() || n > I32::max())
                refuse(std::to_string(n) + " out of the Long range");
            setNumber(offset, std::int32_t(n));
        }
        return;
    }
    case FieldKind::Single:
    case FieldKind::Double: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            refuse("not a number: " + value.toString().toStdString());
        if (f.kind == FieldKind::Double) {
            setNumber(offset, d);
        } else {
            // Only finite values are tested, so 1e39 is refused while infinity and NaN are stored
            // as they are.
            if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
                refuse(value.toString().toStdString() + " out of the Single range");
            setNumber(offset, float(d));
        }
        return;
    }
    }
}

const FieldDesc* RecordType::field(QStringView fieldName) const
{
    // A linear, case-sensitive search. Unnamed fields are skipped, so an empty name finds nothing,
    // and the length is passed explicitly because a string_view need not end in NUL. The pointer
    // returned refers to the type's own table.
    for (const FieldDesc& f : fields)
        if (f.isNamed() && QLatin1String(f.name.data(), qsizetype(f.name.size())) == fieldName)
            return &f;
    return nullptr;
}

}  // namespace cellarix::rec
