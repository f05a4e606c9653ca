#include "shared/codec/Cp1252.h"

#include <gtest/gtest.h>

using namespace cellarix;

TEST(Cp1252, RoundTripsTheCharactersLatin1WouldLose)
{
    const QString text = QString::fromUtf8("€ “Barolo” è già più");
    const QByteArray bytes = cp1252::encode(text);
    EXPECT_EQ(bytes, QByteArray("\x80 \x93" "Barolo\x94 \xe8 gi\xe0 pi\xf9"));
    EXPECT_EQ(cp1252::decode(bytes), text);
}

TEST(Cp1252, UnmappableCharacterBecomesQuestionMarkInPlace)
{
    EXPECT_EQ(cp1252::encode(QString::fromUtf8("a\u4e00b\U0001F600c")), QByteArray("a?b?c"));
}

TEST(Cp1252, NulAndControlBytesSurvive)
{
    const QByteArray bytes("A\0B\x1a", 4);
    EXPECT_EQ(cp1252::encode(cp1252::decode(bytes)), bytes);
}
