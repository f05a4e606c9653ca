// The commission processing on a small company: which customers and instalments an entry brings,
// the grid rows, the filter, and the rewrite of what the user changed (failures named).
#include "VELMCOMM/Provvigioni.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/records/Records.h"
#include "VELMCOMM/tests/Azienda.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QFile>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmcomm {
namespace {

class Provvigioni : public ::testing::Test {
protected:
    void SetUp() override
    {
        caricaAzienda(azienda);
        if (HasFatalFailure())
            return;
        s.handle = 0x4331;
        ASSERT_TRUE(ApriFiles(s));
    }
    void TearDown() override { ChiudiFiles(s); }

    // The processing of an entry; each grid shown is recorded as the customer, its name and agent,
    // and its rows, and answered by rispondi.
    QStringList tratta(const QString& chiave, const std::function<void()>& rispondi = {})
    {
        QStringList griglie;
        TrattaProvvigioni(s, chiave, [&] {
            QStringList righe;
            for (int i = 1; i <= s.NumRighe && i <= kMaxRighe; ++i)
                righe << s.RigheGriglia[i];
            griglie << s.ClientiRegistrazione[0] + u'|' + s.NomeCliente.trimmed() + u'|' + s.AgenteProvv + u'|' +
                           s.NomeAgente.trimmed() + u'|' + righe.join(u'|');
            if (rispondi)
                rispondi();
        });
        return griglie;
    }

    rec::Record rata(const char* documento, const char* numero)
    {
        rec::Record g(rec::RecProvvG::type);
        g.set(rec::RecProvvG::InizioRec, u" ");
        g.set(rec::RecProvvG::TipoRecProvv, u"G");
        g.set(rec::RecProvvG::AgenteProvv, QString::fromLatin1(documento).left(6));
        g.set(rec::RecProvvG::DataDocProvv, QString::fromLatin1(documento).mid(6, 8));
        g.set(rec::RecProvvG::SerieDocProvv, QString::fromLatin1(documento).mid(14, 1));
        g.set(rec::RecProvvG::NumDocProvv, QString::fromLatin1(documento).mid(15, 6));
        g.set(rec::RecProvvG::RigaProvv, QString::fromLatin1(numero));
        EXPECT_GT(host::LetturaEqRec32(s.handle, host::file::PROVVIGIONI, 1, g.image(), 0), 0) << documento << numero;
        return g;
    }

    testing::TempCompany azienda;
    ui::UiRecorder recorder;
    ui::ScopedUi scoped{recorder};
    Stato s;
};

const QString kRiga1 = QStringLiteral("000123A\t10/01/2024\t10/02/2024\t1.250,50\t62,53\tRB\tNo\tNo\t");
const QString kRiga2 = QStringLiteral("000123A\t10/01/2024\t10/03/2024\t1.250,50\t62,52\tRB\tSi\tNo\t");

TEST_F(Provvigioni, AnEntryShowsEachCustomersInstalmentsAsItsCausalsSay)
{
    // "P" rows: instalments not yet accrued, one grid per customer row, agent and names read.
    EXPECT_EQ(tratta(QStringLiteral("20240305 00012")),
              (QStringList{QStringLiteral("000101|Enoteca Rossi|000901|Mario Verdi agente|") + kRiga1 + u'|' + kRiga2,
                           QStringLiteral("000102|Bar Bianchi|000902|Luca Neri agente|000124 \t15/01/2024\t15/04/2024\t800,00\t40,00\tCo\tNo\tNo\t")}));
    // The last customer's row as kept for the rewrite: accrued as set and as read, the key, the due
    // date as read and as set.
    EXPECT_EQ(s.RigheProvv[1], QStringLiteral("NoNo00090220240115  000124   012024041520240415"));
    // An "s" row (either case) shows the accrued ones; a causal of neither kind shows nothing.
    EXPECT_EQ(tratta(QStringLiteral("20240308 00015")),
              QStringList{QStringLiteral("000101|Enoteca Rossi|000901|Mario Verdi agente|000123A\t10/01/2024\t10/04/2024\t1.250,50\t62,52\tTr\tNo\tSi\t")});
    EXPECT_EQ(tratta(QStringLiteral("20240307 00014")), QStringList());
    EXPECT_EQ(tratta(QStringLiteral("20240309 00099")), QStringList());
    EXPECT_EQ(recorder.lines(), QStringList());
}

TEST_F(Provvigioni, ACustomerMissingFromTheRegistryShowsItsCodeWithNoName)
{
    s.NomeCliente = QStringLiteral("Enoteca Rossi");
    s.NomeAgente = QStringLiteral("Mario Verdi agente");
    s.AgenteProvv = QStringLiteral("000999");
    EXPECT_EQ(tratta(QStringLiteral("20240306 00013")),
              QStringList{QStringLiteral("000103||000901|Mario Verdi agente|000125 \t20/01/2024\t20/04/2024\t300,00\t15,00\tAB\tNo\tNo\t")});
    EXPECT_EQ(recorder.lines(), QStringList{QStringLiteral("BOX\tClienti\texclamation\tOK\tCodice non esistente")});
}

TEST_F(Provvigioni, OkRewritesOnlyTheChangedInstalmentsAlsoWhenFilteredOut)
{
    tratta(QStringLiteral("20240305 00012"), [this] {
        if (s.ClientiRegistrazione[0] != QLatin1String("000101"))
            return;
        // Row 1 accrued, row 2 toggled twice, then a new due date on row 2, and a filter that hides row 2.
        s.RigheProvv[1].replace(0, 2, QStringLiteral("Si"));
        s.RigheProvv[2].replace(0, 2, QStringLiteral("Si"));
        s.RigheProvv[2].replace(0, 2, QStringLiteral("No"));
        s.RigheProvv[2].replace(39, 8, QStringLiteral("20240615"));
        s.DataIniziale = 20240101;
        s.DataFinale = 20240228;
        FiltraRighe(s);
        EXPECT_EQ(s.RigheMostrate, 1);
        EXPECT_EQ(AggiornaProvvigioni(s), 2);
    });
    EXPECT_EQ(rata("00090120240110A000123", "01").get(rec::RecProvvG::FlagMaturazione), QStringLiteral("1"));
    const rec::Record seconda = rata("00090120240110A000123", "02");
    EXPECT_EQ(seconda.get(rec::RecProvvG::FlagMaturazione), QStringLiteral("0"));
    EXPECT_EQ(seconda.get(rec::RecProvvG::DataMaturazione), QStringLiteral("20240615"));
    EXPECT_EQ(seconda.get(rec::RecProvvG::Provvigione), 62.52);
    EXPECT_EQ(recorder.lines(), QStringList());
}

TEST_F(Provvigioni, AnInstalmentThatCannotBeRewrittenIsNamed)
{
    tratta(QStringLiteral("20240305 00012"), [this] {
        if (s.ClientiRegistrazione[0] != QLatin1String("000101"))
            return;
        s.RigheProvv[1].replace(0, 2, QStringLiteral("Si"));
        s.RigheProvv[2].replace(0, 2, QStringLiteral("Si"));
        // Another user removed the second instalment meanwhile.
        rec::Record g = rata("00090120240110A000123", "02");
        ASSERT_GT(host::CancellazioneRec32(s.handle, host::file::PROVVIGIONI, 1, g.image(), 0), 0);
        EXPECT_EQ(AggiornaProvvigioni(s), 1);
    });
    EXPECT_EQ(recorder.lines(),
              QStringList{QStringLiteral("BOX\tERRORE\tcritical\tOK\tLe seguenti provvigioni non sono state aggiornate:\\n"
                                         "Documento 000123A del 10/01/2024, rata 02, agente 000901: il record non esiste più")});
    EXPECT_EQ(rata("00090120240110A000123", "01").get(rec::RecProvvG::FlagMaturazione), QStringLiteral("1"));
}

TEST_F(Provvigioni, TheFilterKeepsDueDatesWithinTheBoundsABlankDateCountingAsZero)
{
    s.NumRighe = 3;
    s.RigheGriglia[1] = kRiga1;
    s.RigheGriglia[2] = kRiga2;
    s.RigheGriglia[3] = QStringLiteral("000125 \t20/01/2024\t  /  /    \t300,00\t15,00\tAB\tNo\tNo\t");
    const struct {
        int32_t da, a;
        QList<int16_t> righe;
    } casi[] = {
        {20000101, 29991231, {1, 2}}, {0, 29991231, {1, 2, 3}}, {20240210, 20240210, {1}}, {20240301, 20240101, {}}};
    for (const auto& c : casi) {
        s.DataIniziale = c.da;
        s.DataFinale = c.a;
        FiltraRighe(s);
        EXPECT_EQ(s.IndiceRighe.mid(1, s.RigheMostrate), c.righe) << c.da << " " << c.a;
    }
}

}  // namespace
}  // namespace cellarix::velmcomm
