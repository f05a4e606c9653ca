// The reads of a master file by key 1 that read ahead in key order: each answer is the one a read by
// key gives, for codes asked in any order, missing ones before, among and after the records.
#include "VELMSTAT/LettureAnagrafe.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace cellarix::velmstat {
namespace {

constexpr qintptr H = 4343;

TEST(LettureAnagrafe, OgniRispostaComeLaLetturaPerChiave)
{
    testing::TempCompany azienda;
    ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
    // Every other code of 1200 exists, so that reading ahead passes codes that have no record.
    QByteArray righe;
    for (int i = 2; i <= 1200; i += 2)
        righe += R"({"type": "RecAngart", "InizioRec": " ", "CodArt": "A)" + QByteArray::number(i).rightJustified(5, '0') +
                 R"(", "DescrArt": "Articolo )" + QByteArray::number(i) + "\"}\n";
    QString errore;
    ASSERT_TRUE(azienda.carica(righe, &errore)) << errore.toStdString();
    ASSERT_EQ(host::VBInit(H), 1);
    host::AperturaFile(H, host::file::ANGART, 2);

    std::vector<int> codici(1203);
    std::iota(codici.begin(), codici.end(), 0);
    std::shuffle(codici.begin(), codici.end(), std::mt19937(7));
    // Asked twice, the second time from what was kept.
    codici.insert(codici.end(), codici.begin(), codici.begin() + 300);

    LettureAnagrafe letture(host::file::ANGART);
    letture.inizia(H);
    int trovati = 0;
    for (size_t k = 0; k < codici.size(); ++k) {
        const int i = codici[k];
        rec::Record r(rec::RecAngart::type);
        r.set(rec::RecAngart::InizioRec, u" "_qs);
        r.set(rec::RecAngart::CodArt, u"A"_qs + QString::number(i).rightJustified(5, u'0'));
        QByteArray atteso = r.image();
        host::LetturaEqRec32(H, host::file::ANGART, 1, atteso, 0);
        const bool esiste = host::SpGetErcode() == 0;
        QByteArray letto = r.image();
        ASSERT_EQ(letture.leggi(r.image(), letto), esiste) << i;
        EXPECT_EQ(letto, esiste ? atteso : r.image()) << i;
        if (k < 1203)
            trovati += esiste;
    }
    EXPECT_EQ(trovati, 600);
    host::VBEnd(H);
}

}  // namespace
}  // namespace cellarix::velmstat
