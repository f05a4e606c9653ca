#include "platform/host/lookup/VBHelpF4.h"

#include "shared/codec/Cp1252.h"

#include <QLatin1StringView>

#include <algorithm>

namespace cellarix::host {

namespace {

// Bytes the code page and Latin-1 read alike, so that a view of them needs no decoding.
bool comeLatin1(QByteArrayView b)
{
    for (char c : b) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 && u < 0xA0)
            return false;
    }
    return true;
}

}  // namespace

void RigheRicerca::append(const RigaRicerca& r)
{
    // The row is LunghezzaRigaRicerca characters, mostly blanks at its end: they are put back when read.
    qsizetype fine = r.riga.size();
    while (fine > 0 && r.riga[fine - 1] == u' ')
        --fine;
    const QStringView testi[] = {r.codice, r.descrizione, QStringView(r.riga).first(fine)};
    const qsizetype inizio = testi_.size();
    bool utf8 = false;
    for (QStringView t : testi) {
        // Plain ASCII, as nearly every text is, goes in as it is, with no string of its own.
        const qsizetype prima = testi_.size();
        testi_.resize(prima + t.size());
        char* d = testi_.data() + prima;
        bool ascii = true;
        for (QChar c : t) {
            ascii = ascii && c.unicode() < 0x80;
            *d++ = char(c.unicode());
        }
        if (!ascii) {
            const QByteArray b = cp1252::encode(t);
            // A '?' may stand for a character the code page has no byte for.
            if ((!cp1252::isAscii(b) || b.contains('?')) && cp1252::decode(b) != t)
                utf8 = true;
            testi_.resize(prima);
            testi_.append(b);
        }
        fini_.push_back(testi_.size());
    }
    if (utf8) {
        testi_.truncate(inizio);
        fini_.resize(fini_.size() - 3);
        for (QStringView t : testi) {
            testi_.append(t.toUtf8());
            fini_.push_back(testi_.size());
        }
        inUtf8_.push_back(size() - 1);
    }
}

bool RigheRicerca::inUtf8(qsizetype i) const
{
    return std::binary_search(inUtf8_.begin(), inUtf8_.end(), i);
}

QByteArrayView RigheRicerca::byte(qsizetype i, int parte) const
{
    const size_t k = size_t(i) * 3 + size_t(parte);
    const qsizetype inizio = k == 0 ? 0 : fini_[k - 1];
    return QByteArrayView(testi_).sliced(inizio, fini_[k] - inizio);
}

QString RigheRicerca::testo(qsizetype i, int parte) const
{
    const QByteArrayView b = byte(i, parte);
    if (inUtf8(i))
        return QString::fromUtf8(b);
    return cp1252::decode(b);
}

QString RigheRicerca::riga(qsizetype i) const
{
    return testo(i, 2).leftJustified(LunghezzaRigaRicerca, QLatin1Char(' '));
}

bool RigheRicerca::codiceIniziaCon(qsizetype i, const QString& t) const
{
    const QByteArrayView b = byte(i, 0);
    if (comeLatin1(b) && !inUtf8(i))
        return QLatin1StringView(b).startsWith(t, Qt::CaseInsensitive);
    return codice(i).startsWith(t, Qt::CaseInsensitive);
}

int RigheRicerca::confrontaCodice(qsizetype i, const QString& t) const
{
    const QByteArrayView b = byte(i, 0);
    if (comeLatin1(b) && !inUtf8(i))
        return QLatin1StringView(b).compare(t, Qt::CaseInsensitive);
    return QString::compare(codice(i), t, Qt::CaseInsensitive);
}

bool RigheRicerca::descrizioneContiene(qsizetype i, const QString& t) const
{
    const QByteArrayView b = byte(i, 1);
    if (comeLatin1(b) && !inUtf8(i))
        return QLatin1StringView(b).contains(t, Qt::CaseInsensitive);
    return descrizione(i).contains(t, Qt::CaseInsensitive);
}

}  // namespace cellarix::host
