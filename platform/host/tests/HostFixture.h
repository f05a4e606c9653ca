#pragma once
// A temporary company whose store the test reaches under handle H, with helpers to build images.
#include "platform/host/RecordManager.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace cellarix::host::prova {

// An image of the given length, blank but for the texts at their offsets.
inline QByteArray immagine(int lunghezza, std::initializer_list<std::pair<int, QByteArray>> campi)
{
    QByteArray b(lunghezza, ' ');
    for (const auto& [offset, testo] : campi)
        b.replace(offset, testo.size(), testo);
    return b;
}

inline QByteArray articolo(const QByteArray& codice, const QByteArray& descrizione = "articolo")
{
    return immagine(687, {{1, codice.leftJustified(13, ' ')}, {14, descrizione}});
}

class HostTest : public ::testing::Test {
protected:
    static constexpr qintptr H = 101;

    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        ASSERT_EQ(VBInit(H), 1);
    }

    void TearDown() override { VBEnd(H); }

    void apri(std::initializer_list<int16_t> files, qintptr h = H)
    {
        for (int16_t f : files)
            ASSERT_EQ(AperturaFile(h, f, 2), 1) << "file " << f;
    }

    // Stores a record and releases the lock the write leaves on it.
    void scrivi(int16_t file, const QByteArray& rec)
    {
        ASSERT_EQ(ScritturaRec32(H, file, rec), 1) << rec.left(40).constData();
        ASSERT_EQ(UnlockRec(H, file, rec, 1), 1);
    }

    // The bytes [offset, offset + width) of every record of a scan in key order.
    QStringList scansione(int16_t file, int16_t key, int lunghezza, int offset, int larghezza,
                          const QString& prefisso = QString())
    {
        QStringList visti;
        QByteArray rec(lunghezza, ' ');
        for (int r = LetturaFirstRec32(H, file, key, rec, prefisso); SpGetErcode() == 0;
             r = LetturaNextRec32(H, file, rec, key, prefisso)) {
            EXPECT_GT(r, 0);
            visti << QString::fromLatin1(rec.mid(offset, larghezza));
        }
        return visti;
    }

    cellarix::testing::TempCompany azienda;
};

}  // namespace cellarix::host::prova
