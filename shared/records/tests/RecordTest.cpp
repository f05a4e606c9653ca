/*
 * Checks how a Record places values in a fixed-length byte image and reads them back. The record
 * tests start from a fresh image or a prepared one, write through typed fields or by name, then
 * compare raw bytes at literal offsets with what the accessors return. Patterned images serve
 * where a stray write must be noticed, fresh ones where the starting contents matter. The last two
 * tests leave Record aside and try the registry of types and the layout check on small hand-made
 * field tables.
 */
#include "shared/records/Records.h"

#include <gtest/gtest.h>

#include <QSet>

#include <stdexcept>

using namespace cellarix::rec;

namespace {

// Neighbouring bytes all differ, so a write that strays outside its field shows in the image.
QByteArray patterned(int length)
{
    QByteArray image(length, '\0');
    // Bytes 0, 1 and 2 become 11, 48 and 85. As 37 is odd, a value comes back only after 256
    // bytes, so a run of bytes moved by a smaller distance shows as well.
    for (int i = 0; i < length; ++i)
        image[i] = char((i * 37 + 11) & 0xff);
    return image;
}

// The list is of unsigned char so that 0x80 and above can stand in braces; for a signed char they
// would be a narrowing error.
QByteArray bytes(std::initializer_list<unsigned char> values)
{
    QByteArray b;
    for (unsigned char v : values)
        b.append(char(v));
    return b;
}

// One letter fits the narrowest text, and 7 is exact in whole and floating kinds alike, so both
// read back without rounding.
QVariant sampleValue(const FieldDesc& f)
{
    return f.kind == FieldKind::Text ? QVariant(QStringLiteral("Z")) : QVariant(7);
}

}  // namespace

TEST(Record, RewriteChangesOnlyTheFieldWritten)
{
    const QByteArray read = patterned(RecAngart::type.length);
    Record article(RecAngart::type, read);
    article.set(RecAngart::DescrArt, u"Barolo");

    QByteArray expected = read;
    // DescrArt fills bytes 14 to 43: six letters, then 24 blanks. Comparing the whole image also
    // covers the bytes on either side.
    expected.replace(14, 30, QByteArray("Barolo").leftJustified(30, ' '));
    EXPECT_EQ(article.image(), expected);
}

TEST(Record, EveryNamedFieldOfEveryTypeWritesOnlyItsOwnBytes)
{
    for (const RecordType* type : allRecordTypes()) {
        for (const FieldDesc& f : type->fields) {
            if (!f.isNamed())
                continue;
            const QString name = QString::fromLatin1(f.name.data(), f.name.size());
            // An index of 0 stands for a plain field. The last element is the one whose overrun
            // would leave the array and hit the next field.
            const int index = f.isArray() ? f.count : 0;  // the last element of an array
            // For four elements of 4 bytes from offset 148, the last one starts at 148 + 3 * 4 =
            // 160.
            const int start = f.offset + (f.isArray() ? (f.count - 1) * f.elementWidth() : 0);
            const QByteArray read = patterned(type->length);

            Record record(*type, read);
            record.setValue(name, sampleValue(f), index);
            const QByteArray& written = record.image();
            SCOPED_TRACE(std::string(type->name) + "." + name.toStdString());
            // The comparisons below cut both images at the same places, which tells nothing once
            // the lengths differ, so a changed length ends the test here.
            ASSERT_EQ(written.size(), read.size());
            EXPECT_EQ(written.left(start), read.left(start));
            EXPECT_EQ(written.mid(start + f.elementWidth()), read.mid(start + f.elementWidth()));
            // Text comes back padded to its width, while a number of either sort turns into the
            // bare "7".
            const QString stored =
                f.kind == FieldKind::Text ? u"Z"_qs.leftJustified(f.elementWidth()) : u"7"_qs;
            EXPECT_EQ(record.value(name, index).toString(), stored);
        }
    }
}

TEST(Record, NewRecordHasBlankTextZeroNumbersAndZeroGaps)
{
    for (const RecordType* type : allRecordTypes()) {
        // Starting from NULs covers numbers and gaps together, so just the text fields are painted
        // over. Their fill comes from the type, because it is not a blank everywhere: RecRMov
        // below must be NUL throughout.
        QByteArray expected(type->length, '\0');
        // The width of an array field spans its elements together, so one replace fills them in
        // one go.
        for (const FieldDesc& f : type->fields)
            if (f.kind == FieldKind::Text)
                expected.replace(f.offset, f.width, QByteArray(f.width, type->freshText));
        EXPECT_EQ(Record(*type).image(), expected) << type->name;
    }
    const QByteArray article = Record(RecAngart::type).image();
    EXPECT_EQ(article.mid(0, 2), "  ");                        // InizioRec, CodArt
    EXPECT_EQ(article.mid(132, 4), QByteArray(4, '\0'));       // Integer, then its gap
    EXPECT_EQ(article.mid(684, 3), QByteArray("\0\0 ", 3));  // CodaRec, FineRec
    // The movement row starts as NULs: fields no program sets must reach the library so.
    EXPECT_EQ(Record(RecRMov::type).image(), QByteArray(400, '\0'));
}

TEST(Record, TextIsCutAndPaddedToTheWidth)
{
    struct Case {
        QString value;
        QByteArray stored;
    };
    // The field holds 13 bytes: "VINO001" gains six blanks, the long name loses "A-2019", and a
    // null string is stored as blanks. Accented letters and the euro sign take one Windows-1252
    // byte each, so characters and bytes count the same. The last literal is split because the 1
    // after \x80 would be read as another hex digit.
    const Case cases[] = {
        {u"VINO001"_qs, "VINO001      "},
        {u"BAROLO-RISERVA-2019"_qs, "BAROLO-RISERV"},
        {QString(), QByteArray(13, ' ')},
        {QString::fromUtf8("Caffè €1"), QByteArray("Caff\xe8 \x80" "1").leftJustified(13, ' ')},
    };
    for (const Case& c : cases) {
        Record article(RecAngart::type);
        article.set(RecAngart::CodArt, c.value);
        EXPECT_EQ(article.image().mid(1, 13), c.stored) << c.value.toStdString();
        // Reading keeps the padding, so a caller that wants the bare code has to trim it.
        EXPECT_EQ(article.get(RecAngart::CodArt),
                  c.value.left(13).leftJustified(13, ' ')) << c.value.toStdString();
        EXPECT_EQ(article.bytes(RecAngart::CodArt), c.stored) << c.value.toStdString();

        // Bytes go in as they stand, cut and padded the same way.
        Record byBytes(RecAngart::type);
        // Sixteen more bytes force a cut: "VINO001" becomes "VINO001012345".
        byBytes.setBytes(RecAngart::CodArt, c.stored.trimmed() + "0123456789abcdef");
        const QByteArray expected = (c.stored.trimmed() + "0123456789abcdef").left(13);
        EXPECT_EQ(byBytes.image().mid(1, 13), expected);
        // The shorter value must also blank the tail of the longer one just stored, or "012345"
        // would remain after "VINO001".
        byBytes.setBytes(RecAngart::CodArt, c.stored.trimmed());
        EXPECT_EQ(byBytes.image(), article.image()) << c.value.toStdString();
    }
}

TEST(Record, TextIsReadAsStoredWithBlanksAndNuls)
{
    QByteArray image = Record(RecAngart::type).image();
    image.replace(1, 13, QByteArray("AB\0 \x80", 5).leftJustified(13, '\0'));
    const Record article(RecAngart::type, image);
    // Reading neither stops at the first NUL nor trims. The 7 counts UTF-8 bytes, three of them
    // for the euro sign; that makes 5 characters, and 8 NULs complete the 13.
    EXPECT_EQ(article.get(RecAngart::CodArt),
              QString::fromUtf8("AB\0 €", 7) + QString(8, QChar(0)));
}

TEST(Record, ArrayElementsAreIndexedFromOne)
{
    Record article(RecAngart::type);
    article.set(RecAngart::CodFornitore, 1, 0x01020304);
    article.set(RecAngart::CodFornitore, 4, -1);
    article.set(RecAngart::CodArtFornitore, 2, u"F-22");
    // Element n of CodFornitore starts at 148 + (n - 1) * 4, so the first is at 148 and the fourth
    // at 160, with the two unset ones still zero between them.
    EXPECT_EQ(article.image().mid(148, 4), bytes({0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(article.image().mid(152, 8), QByteArray(8, '\0'));
    EXPECT_EQ(article.image().mid(160, 4), bytes({0xff, 0xff, 0xff, 0xff}));
    // The elements of CodArtFornitore are 15 bytes wide, so the second starts at 164 + 15 = 179
    // and the first must still be blank.
    EXPECT_EQ(article.image().mid(164, 30), QByteArray(15, ' ') + "F-22           ");
    EXPECT_EQ(article.get(RecAngart::CodFornitore, 1), 0x01020304);
    EXPECT_EQ(article.get(RecAngart::CodFornitore, 4), -1);
    EXPECT_EQ(article.get(RecAngart::CodArtFornitore, 2), u"F-22           "_qs);

    const QByteArray before = article.image();
    // Four elements make 1 to 4 valid: 0 and 5 lie just outside. The image is compared afterwards
    // because a refused index must leave the bytes as they were.
    for (int bad : {0, 5, -1}) {
        EXPECT_THROW(article.get(RecAngart::CodFornitore, bad), std::out_of_range);
        EXPECT_THROW(article.set(RecAngart::CodFornitore, bad, 9), std::out_of_range);
        EXPECT_THROW(article.set(RecAngart::CodArtFornitore, bad, u"X"), std::out_of_range);
    }
    EXPECT_EQ(article.image(), before);
}

TEST(Record, NumbersAreLittleEndianAtTheirOffsets)
{
    Record article(RecAngart::type);
    article.set(RecAngart::Capacita, 0.75f);
    article.set(RecAngart::PezziConfezione, -2);
    article.set(RecAngart::UnitaConfezione, 0x0102);
    article.set(RecAngart::UltimoCostoAcq, 1.5);
    // As a float 0.75 is 0x3f400000, stored low byte first.
    EXPECT_EQ(article.image().mid(80, 4), bytes({0x00, 0x00, 0x40, 0x3f}));
    // UnitaConfezione sits at 460 and PezziConfezione right after it at 462, where -2 is 0xfffe.
    // The later write must spare its neighbour.
    EXPECT_EQ(article.image().mid(460, 4), bytes({0x02, 0x01, 0xfe, 0xff}));
    EXPECT_EQ(article.image().mid(272, 8), bytes({0, 0, 0, 0, 0, 0, 0xf8, 0x3f}));

    // A Double that starts at a multiple of 4 but not of 8, read from bytes placed by hand.
    QByteArray image = Record(RecConart::type).image();
    // Offset 84 is 21 * 4 but no multiple of 8; the bytes are 0xc024000000000000, which is -10.0.
    image.replace(84, 8, bytes({0, 0, 0, 0, 0, 0, 0x24, 0xc0}));
    // Read from the low end this is 0x0134d6e5, or 20240101.
    image.replace(80, 4, bytes({0xe5, 0xd6, 0x34, 0x01}));
    const Record progressives(RecConart::type, image);
    EXPECT_EQ(progressives.get(RecConart::GiacenzaIniziale), -10.0);
    EXPECT_EQ(progressives.get(RecConart::DataUltVendita), 20240101);
}

TEST(Record, ByNameReadsAndWritesTheSameBytesAsTheTypedFields)
{
    Record movement(RecMovmag::type);
    movement.setValue(u"QtaMov", 12.5);
    // A text of digits is converted for a numeric field, so callers may pass what was typed.
    movement.setValue(u"CodClFo", QStringLiteral("123"));
    movement.setValue(u"CodArt", QStringLiteral("VINO001"));
    EXPECT_EQ(movement.get(RecMovmag::QtaMov), 12.5);
    EXPECT_EQ(movement.get(RecMovmag::CodClFo), 123);
    EXPECT_EQ(movement.value(u"CodArt"), QVariant(u"VINO001      "_qs));
    EXPECT_EQ(movement.value(u"Sconto1").toFloat(), 0.0f);

    Record article(RecAngart::type);
    // Here the index comes last, after the value, whereas the typed set takes it before the value.
    // Swapping the two would still compile.
    article.setValue(u"CodFornitore", 42, 3);
    EXPECT_EQ(article.get(RecAngart::CodFornitore, 3), 42);
    EXPECT_EQ(article.value(u"CodFornitore", 3).toInt(), 42);
}

TEST(Record, ByNameReportsWhatItCannotStore)
{
    struct Case {
        const char16_t* field;
        QVariant value;
        int index;
        bool outOfRange;  // else invalid_argument
    };
    // Where the typed set cuts a long text, writing by name refuses it. 40000 is above the 32767
    // of a two-byte integer, 4294967296 is 2^32 and would wrap to 0 in four bytes, 12.5 would lose
    // its half, and 1e39 is beyond the largest float, about 3.4e38. The last three have a good
    // value but a wrong index: 0 or 5 on an array of four, and 1 on a plain field.
    const Case cases[] = {
        {u"NoSuchField", 1, 0, false},
        {u"", QStringLiteral("x"), 0, false},            // fields without a name are not reachable
        {u"CodArt", QStringLiteral("ABCDEFGHIJKLMN"), 0, false},  // 14 characters in 13
        {u"CodArt", QString::fromUtf8("vino \u4e00"), 0, false},  // not in Windows-1252
        {u"PezziConfezione", 40000, 0, false},
        {u"CodFornitore", 4294967296LL, 1, false},
        {u"CodFornitore", 12.5, 1, false},
        {u"CostoStandard", QStringLiteral("12,5"), 0, false},
        {u"Capacita", 1e39, 0, false},
        {u"CostoStandard", QVariant(), 0, false},
        {u"CodFornitore", 1, 0, true},
        {u"CodFornitore", 1, 5, true},
        {u"CodArt", QStringLiteral("A"), 1, true},
    };
    // One record serves all the cases, so a partial write by one of them is still there in the
    // comparison after the loop.
    Record article(RecAngart::type, patterned(RecAngart::type.length));
    const QByteArray before = article.image();
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.field).toStdString() + " = "
                     + c.value.toString().toStdString());
        if (c.outOfRange)
            EXPECT_THROW(article.setValue(c.field, c.value, c.index), std::out_of_range);
        else
            EXPECT_THROW(article.setValue(c.field, c.value, c.index), std::invalid_argument);
    }
    EXPECT_EQ(article.image(), before);
    EXPECT_THROW(article.value(u"NoSuchField"), std::invalid_argument);
    // Without an index an array is asked for element 0, which it does not have.
    EXPECT_THROW(article.value(u"CodFornitore"), std::out_of_range);
}

TEST(Record, RefusesAFieldOfAnotherTypeAndAnImageOfAnotherLength)
{
    Record movement(RecMovmag::type);
    // RecMovmag has a CodArt of its own, yet the typed field of RecAngart is refused: what counts
    // is the type a field belongs to, not its name.
    EXPECT_THROW(movement.get(RecAngart::CodArt), std::invalid_argument);
    EXPECT_THROW(movement.set(RecAngart::CodArt, u"X"), std::invalid_argument);

    EXPECT_THROW(Record(RecAngart::type, QByteArray(631, ' ')), std::length_error);
    // The image can be changed from outside through this reference, so access checks the length
    // again and does not rely on the constructor.
    movement.image().chop(1);
    EXPECT_THROW(movement.get(RecMovmag::QtaMov), std::length_error);
}

TEST(RecordTypes, RegistryNamesEveryTypeOnce)
{
    const auto& types = allRecordTypes();
    // A type added or removed has to be matched by this number.
    EXPECT_EQ(types.size(), 46u);
    // A set drops duplicates, so equal sizes mean that no two types share a name.
    QSet<QString> names;
    for (const RecordType* type : types)
        names.insert(QString::fromLatin1(type->name.data(), type->name.size()));
    EXPECT_EQ(names.size(), qsizetype(types.size()));

    const RecordType* az3 = findRecordType(u"RecAzienda/AZ3");
    ASSERT_EQ(az3, &RecAzienda_AZ3::type);
    EXPECT_EQ(az3->fileNumber, 14);
    EXPECT_EQ(az3->length, 227);
    ASSERT_EQ(az3->kinds.size(), 1u);
    EXPECT_EQ(az3->kinds[0], "AZ3");
    EXPECT_EQ(findRecordType(u"RecRMov")->fileNumber, -1);
    // The lookup wants the whole name in its exact case, and answers null for an unknown one where
    // the record accessors throw.
    EXPECT_EQ(findRecordType(u"RecAzienda"), nullptr);
    EXPECT_EQ(findRecordType(u"recangart"), nullptr);
}

TEST(RecordTypes, LayoutCheckFindsEachFault)
{
    using K = FieldKind;
    struct Case {
        std::vector<FieldDesc> fields;
        int length;
        LayoutFault fault;
    };
    // A field is given as name, offset, width, kind and, for an array, count. A Long or Double
    // starts at a multiple of 4, so the gap from 1 to 4 is explained, but one from 1 to 8 is not,
    // nor is one before a text. Ten bytes do not divide into three elements, and twelve divided by
    // four leaves 3 bytes for a Long. Two fields without a name do not count as duplicates.
    const Case cases[] = {
        {{{"A", 0, 1, K::Text}, {"B", 4, 8, K::Double}, {"C", 12, 2, K::Integer}},
         14,
         LayoutFault::None},
        {{{"A", 0, 1, K::Text}, {"B", 2, 4, K::Long}}, 6, LayoutFault::Misaligned},
        {{{"A", 0, 1, K::Text}, {"B", 4, 4, K::Double}}, 8, LayoutFault::WrongWidth},
        {{{"A", 0, 4, K::Text}, {"B", 2, 2, K::Text}}, 4, LayoutFault::Overlap},
        {{{"A", 0, 1, K::Text}, {"B", 3, 2, K::Text}}, 5, LayoutFault::UnexplainedGap},
        {{{"A", 0, 1, K::Text}, {"B", 8, 4, K::Long}}, 12, LayoutFault::UnexplainedGap},
        {{{"A", 0, 1, K::Text}, {"B", 1, 2, K::Text}}, 4, LayoutFault::WrongLength},
        {{{"A", 0, 1, K::Text}, {"A", 1, 2, K::Text}}, 3, LayoutFault::DuplicateName},
        {{{"A", 0, 10, K::Text, 3}}, 10, LayoutFault::BadShape},
        {{{"A", 0, 12, K::Long, 4}}, 12, LayoutFault::WrongWidth},
        {{{{}, 0, 1, K::Text}, {{}, 1, 1, K::Text}}, 2, LayoutFault::None},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(layoutFault(cases[i].fields, cases[i].length), cases[i].fault) << "case " << i;

    // The field at fault has index 1 and offset 6; the value handed back is the offset.
    const FieldDesc misaligned[] = {{"A", 0, 6, K::Text}, {"B", 6, 8, K::Double}};
    int at = -1;
    EXPECT_EQ(layoutFault(misaligned, 14, &at), LayoutFault::Misaligned);
    EXPECT_EQ(at, 6);
}
