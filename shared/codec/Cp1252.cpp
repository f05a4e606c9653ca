#include "shared/codec/Cp1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace cellarix::cp1252 {

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

namespace {
bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}
}  // namespace

QString decode(QByteArrayView bytes)
{
    if (isAscii(bytes)) return QString::fromLatin1(bytes);
    QStringDecoder decoder("windows-1252");
    return decoder(bytes);
}

void appendDecoded(QString& text, QByteArrayView bytes)
{
    if (isAscii(bytes))
        text.append(QLatin1StringView(bytes.data(), bytes.size()));
    else
        text.append(decode(bytes));
}

QByteArray encode(QStringView text)
{
    if (isAscii(text)) return text.toLatin1();
    QByteArray out;
    out.reserve(text.size());
    QStringEncoder encoder("windows-1252");
    // Character by character, so that an unmappable one is replaced in its own place.
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        QStringView one = text.mid(i, len);
        i += len - 1;
        if (one.size() == 1 && one[0].unicode() < 0x80) {
            out.append(static_cast<char>(one[0].unicode()));
            continue;
        }
        QByteArray b = encoder(one);
        if (encoder.hasError() || b.size() != 1 || (b[0] == 0x1a && one[0].unicode() != 0x1a)) {
            out.append('?');
            encoder.resetState();
        } else {
            out.append(b);
        }
    }
    return out;
}

}  // namespace cellarix::cp1252
