#pragma once
// One host record as its fixed-length 8-bit image. Fields are read and written in place, so every
// byte the suite does not interpret (unnamed fields, alignment gaps, CodaRec, FineRec) stays as
// read.
#include "shared/records/RecordType.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace cellarix::rec {

template <FieldKind Kind>
struct FieldValue;
template <>
struct FieldValue<FieldKind::Text> {
    using Type = QString;
    using Arg = QStringView;
};
template <>
struct FieldValue<FieldKind::Integer> {
    using Type = std::int16_t;
    using Arg = std::int16_t;
};
template <>
struct FieldValue<FieldKind::Long> {
    using Type = std::int32_t;
    using Arg = std::int32_t;
};
template <>
struct FieldValue<FieldKind::Single> {
    using Type = float;
    using Arg = float;
};
template <>
struct FieldValue<FieldKind::Double> {
    using Type = double;
    using Arg = double;
};

// Errors are thrown: std::out_of_range for an array index outside 1..count, std::invalid_argument
// for a field of another type, an unknown name or a value that does not fit, std::length_error for
// an image whose length is not the type's.
class Record {
public:
    // A new record: text fields blank (NUL for a type that starts so), numbers 0, gaps 0x00.
    explicit Record(const RecordType& type);
    // An image read from the host, kept byte for byte.
    Record(const RecordType& type, const QByteArray& image);

    const RecordType& type() const { return *m_type; }
    QByteArray& image() { return m_image; }
    const QByteArray& image() const { return m_image; }

    // Text comes back as stored, blanks and NULs included. Text is cut at the width and padded
    // with blanks, one Windows-1252 character per byte.
    template <const RecordType* T, FieldKind K, int O, int W, int N>
        requires(N == 1)
    typename FieldValue<K>::Type get(Field<T, K, O, W, N>) const
    {
        checkOwner(T);
        return read<K>(O, W);
    }
    template <const RecordType* T, FieldKind K, int O, int W, int N>
        requires(N > 1)
    typename FieldValue<K>::Type get(Field<T, K, O, W, N>, int index) const
    {
        checkOwner(T);
        return read<K>(O + (checkIndex(index, N) - 1) * (W / N), W / N);
    }
    template <const RecordType* T, FieldKind K, int O, int W, int N>
        requires(N == 1)
    void set(Field<T, K, O, W, N>, typename FieldValue<K>::Arg value)
    {
        checkOwner(T);
        write<K>(O, W, value);
    }
    template <const RecordType* T, FieldKind K, int O, int W, int N>
        requires(N > 1)
    void set(Field<T, K, O, W, N>, int index, typename FieldValue<K>::Arg value)
    {
        checkOwner(T);
        write<K>(O + (checkIndex(index, N) - 1) * (W / N), W / N, value);
    }

    // A text field's stored bytes, for keys and comparisons that need no decoding. The view lasts
    // while the image is not changed or swapped.
    template <const RecordType* T, int O, int W>
    QByteArrayView bytes(Field<T, FieldKind::Text, O, W, 1>) const
    {
        checkOwner(T);
        return QByteArrayView(at(O, W), W);
    }
    // Bytes written as they stand into a text field: cut at the width and padded with blanks.
    template <const RecordType* T, int O, int W>
    void setBytes(Field<T, FieldKind::Text, O, W, 1>, QByteArrayView value)
    {
        checkOwner(T);
        setRaw(O, W, value);
    }

    // By name, for tools and fixtures: named fields only; index 1..count for an array, 0 otherwise.
    // Unlike set(), a text longer than the field or a number out of the kind's range is an error.
    QVariant value(QStringView name, int index = 0) const;
    void setValue(QStringView name, const QVariant& value, int index = 0);

private:
    // Listings read every field of every record: the checks stay inline, their failures out of line.
    void checkOwner(const RecordType* owner) const
    {
        if (owner != m_type) [[unlikely]]
            wrongOwner(owner);
    }
    [[noreturn]] void wrongOwner(const RecordType* owner) const;
    static int checkIndex(int index, int count);
    // The image may be swapped through image(); never touch bytes it no longer has.
    const char* at(int offset, int width) const
    {
        if (m_image.size() != m_type->length) [[unlikely]]
            wrongLength();
        Q_ASSERT(offset >= 0 && offset + width <= m_image.size());
        return m_image.constData() + offset;
    }
    char* at(int offset, int width)
    {
        static_cast<const Record*>(this)->at(offset, width);
        return m_image.data() + offset;
    }
    [[noreturn]] void wrongLength() const;

    QString text(int offset, int width) const;
    void setRaw(int offset, int width, QByteArrayView bytes);
    void setText(int offset, int width, QStringView value);

    template <class T>
    T number(int offset) const
    {
        std::array<char, sizeof(T)> bytes;
        std::memcpy(bytes.data(), at(offset, sizeof(T)), sizeof(T));
        if constexpr (std::endian::native == std::endian::big)
            std::reverse(bytes.begin(), bytes.end());
        return std::bit_cast<T>(bytes);
    }
    template <class T>
    void setNumber(int offset, T value);

    template <FieldKind K>
    typename FieldValue<K>::Type read(int offset, int width) const
    {
        if constexpr (K == FieldKind::Text)
            return text(offset, width);
        else
            return number<typename FieldValue<K>::Type>(offset);
    }
    template <FieldKind K>
    void write(int offset, int width, typename FieldValue<K>::Arg value)
    {
        if constexpr (K == FieldKind::Text)
            setText(offset, width, value);
        else
            setNumber(offset, value);
    }

    const RecordType* m_type;
    QByteArray m_image;
};

}  // namespace cellarix::rec
