#include "shared/codec/Cp1252.h"

#include <QHash>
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

namespace {

// The code page's characters, asked of the system's codec once: a codec made for each line costs
// more than the line's whole printing. A byte decoded to no single character (0 in the table) and a
// character whose byte is not among them take the codec's own path as before.
struct Tabella {
    char16_t carattere[256] = {};
    QHash<char16_t, char> byte;
    Tabella()
    {
        for (int b = 0x80; b < 0x100; ++b) {
            // A codec of its own for each, as each call of decode() and encode() has.
            QStringDecoder decoder("windows-1252");
            const char c = char(b);
            const QString t = decoder(QByteArrayView(&c, 1));
            if (decoder.hasError() || t.size() != 1 || t[0] == QChar::ReplacementCharacter)
                continue;
            carattere[b] = t[0].unicode();
            // The way back only where the encoder gives this byte alone, as encode() accepts it.
            QStringEncoder encoder("windows-1252");
            const QByteArray indietro = encoder(t);
            if (!encoder.hasError() && indietro.size() == 1 && indietro[0] == c)
                byte.insert(t[0].unicode(), c);
        }
    }
};

const Tabella& tabella()
{
    static const Tabella t;
    return t;
}

QString decodeLento(QByteArrayView bytes)
{
    QStringDecoder decoder("windows-1252");
    return decoder(bytes);
}

}  // namespace

QString decode(QByteArrayView bytes)
{
    if (isAscii(bytes)) return QString::fromLatin1(bytes);
    const Tabella& t = tabella();
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            d[i] = b;
        } else if (t.carattere[b] != 0) {
            d[i] = t.carattere[b];
        } else {
            return decodeLento(bytes);
        }
    }
    return text;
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
    const Tabella& t = tabella();
    // Each character, or surrogate pair, becomes one byte: the bytes are laid in place, not appended.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* p = out.data();
    // Character by character, so that an unmappable one is replaced in its own place; the codec is
    // asked, afresh, only of a character outside the table (after one it cannot hold, a codec of
    // the system's keeps failing on the characters that follow).
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            *p++ = char(c);
            continue;
        }
        if (const auto trovato = t.byte.constFind(c); trovato != t.byte.constEnd()) {
            *p++ = *trovato;
            continue;
        }
        const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QStringView one = text.mid(i, len);
        i += len - 1;
        QStringEncoder encoder("windows-1252");
        const QByteArray b = encoder(one);
        *p++ = encoder.hasError() || b.size() != 1 || (b[0] == 0x1a && one[0].unicode() != 0x1a) ? '?' : b[0];
    }
    out.truncate(p - out.constData());
    return out;
}

}  // namespace cellarix::cp1252
