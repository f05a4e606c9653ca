#include "shared/codec/Cp1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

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
    // What follows one keeps its own letters.
    EXPECT_EQ(cp1252::encode(QString::fromUtf8("\u4e00è€\U0001F600à")), QByteArray("?\xe8\x80?\xe0"));
}

TEST(Cp1252, NulAndControlBytesSurvive)
{
    const QByteArray bytes("A\0B\x1a", 4);
    EXPECT_EQ(cp1252::encode(cp1252::decode(bytes)), bytes);
}

// The quick ways must give what the system's codec gives, character by character, for every byte
// and every character of the basic plane, alone and among others.
TEST(Cp1252, EveryByteAndCharacterAsTheSystemCodecGivesThem)
{
    for (int b = 0; b < 0x100; ++b) {
        const QByteArray bytes = QByteArray("a") + char(b) + "\xe8";
        QStringDecoder decoder("windows-1252");
        EXPECT_EQ(cp1252::decode(bytes), decoder(bytes)) << b;
    }
    for (int u = 0x80; u < 0x10000; ++u) {
        const QChar c{char16_t(u)};
        if (c.isSurrogate())
            continue;
        QStringEncoder encoder("windows-1252");
        QByteArray atteso = encoder(QStringView(&c, 1));
        if (encoder.hasError() || atteso.size() != 1 || atteso[0] == 0x1a)
            atteso = "?";
        EXPECT_EQ(cp1252::encode(QString(c)), atteso) << u;
        EXPECT_EQ(cp1252::encode(QStringLiteral("\u00e8") + c + u'x'), QByteArray("\xe8") + atteso + 'x') << u;
    }
}
