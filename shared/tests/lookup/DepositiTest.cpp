/*
 * Checks the list of "DP " records, the company parameter and the normalising of dates. The
 * fixture opens file 14 of a temporary company under its own handle; the tests write records
 * through deposito and scrivi, then read them back with the functions under test. The date test
 * needs no fixture.
 */
#include "platform/host/RecordManager.h"
#include "shared/host/Depositi.h"
#include "shared/records/Records.h"
#include "shared/tests/TestSupport.h"

#include <QComboBox>

using namespace cellarix;

namespace {

class Depositi : public test::Azienda {
protected:
    static constexpr qintptr H = 32;
    // ASSERT needs a function that returns void, so this cannot move into the constructor.
    void SetUp() override
    {
        ASSERT_EQ(host::VBInit(H), 1);
        ASSERT_EQ(host::AperturaFile(H, 14, 0), 1);
    }
    // Runs before the base class destroys the temporary company, so the handle ends while the
    // company is still there.
    ~Depositi() override { host::VBEnd(H); }

    void scrivi(const QByteArray& immagine)
    {
        ASSERT_EQ(host::ScritturaRec32(H, 14, immagine), 1);
        host::UnlockRec(H, 14, immagine, 1);
    }
    void deposito(const QString& codice, const QString& descrizione)
    {
        using namespace rec::RecDeposito;
        rec::Record d(type);
        d.set(CodTabella, u"DP ");
        d.set(CodDeposito, codice);
        d.set(DescrDeposito, descrizione);
        scrivi(d.image());
    }
};

TEST_F(Depositi, ItemsInCodeOrderOfFixedWidthAndAppendedEachTime)
{
    deposito("002", "Spaccio");
    deposito("000", "Cantina sociale di Castelventoso");  // cut to 20
    // Records of other kinds on either side must not enter the list.
    using namespace rec::RecParAzienda;
    rec::Record paz(type);
    paz.set(CodTabella, u"PAZ");
    scrivi(paz.image());
    rec::Record prima(type);
    // "DO " sorts just before "DP ", and "PAZ" after it.
    prima.set(CodTabella, u"DO ");
    scrivi(prima.image());

    const QStringList attese{"000 Cantina sociale di C", "002 Spaccio             "};
    EXPECT_EQ(ElencoDepositi(H), attese);
    QComboBox lista;
    CaricaDepositi(H, lista);
    CaricaDepositi(H, lista);
    // Two loads of two items without clearing in between, so item 2 is the first one again. An
    // item is 3 + 1 + 20 = 24 characters wide.
    ASSERT_EQ(lista.count(), 4);
    EXPECT_EQ(lista.itemText(2), attese[0]);
    EXPECT_EQ(lista.itemText(1).size(), 24);
}

TEST_F(Depositi, CompanyParameterOrZeroWhenMissing)
{
    EXPECT_EQ(LeggiParametroPAZ(H), 0);
    using namespace rec::RecParAzienda;
    rec::Record paz(type);
    paz.set(CodTabella, u"PAZ");
    paz.set(CodiceTab, u"");
    paz.set(InizioEsercizio, 20260101);
    scrivi(paz.image());
    EXPECT_EQ(LeggiParametroPAZ(H), 20260101);
}

TEST(NormalizzaData, CompleteDatesOnlyInDayMonthYear)
{
    // Single digits are padded; an unfilled mask, 31 February and month 13 give an empty text.
    const struct {
        const char* testo;
        const char* atteso;
    } casi[] = {
        {"05/03/2026", "05/03/2026"}, {"5/3/2026", "05/03/2026"}, {"__/__/____", ""},
        {"05/03/20__", ""},           {"31/02/2026", ""},         {"", ""},
        {"29/02/2024", "29/02/2024"}, {"12/13/2026", ""},
    };
    for (const auto& c : casi)
        EXPECT_EQ(NormalizzaData(QString::fromLatin1(c.testo)), QString::fromLatin1(c.atteso)) << c.testo;
}

}  // namespace
