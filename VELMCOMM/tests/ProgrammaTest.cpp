// VELMCOMM run offscreen on a small company, the host's journal entry simulated by the control's
// script lines: the grids of a saved entry, what OK and "Fine" write (the commission file dumped by
// the data tool before and after), an entry saved while a grid is open, and the start-up refusal.
#include "VELMCOMM/tests/Azienda.h"
#include "testing/Programma.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmcomm {
namespace {

const QString kStrumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");

class Programma : public ::testing::Test {
protected:
    void SetUp() override
    {
        caricaAzienda(azienda);
        if (HasFatalFailure())
            return;
        prima = provvigioni();
        ASSERT_EQ(prima.size(), 8);
    }

    QList<QJsonObject> provvigioni() { QString errore;
        auto righe = testing::DumpFile(kStrumento, azienda, 13, &errore);
        EXPECT_TRUE(errore.isEmpty()) << errore.toStdString();
        return righe; }

    testing::EsitoProgramma esegui(const QStringList& script)
    {
        return testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMCOMM"), azienda, script);
    }

    // The instalments whose record changed, as "document/number field=value ...".
    QStringList cambiate()
    {
        const QList<QJsonObject> dopo = provvigioni();
        QStringList out;
        EXPECT_EQ(dopo.size(), prima.size());
        for (qsizetype i = 0; i < dopo.size() && i < prima.size(); ++i) {
            if (dopo[i] == prima[i])
                continue;
            QString riga = dopo[i].value(QStringLiteral("NumDocProvv")).toString() + u'/' +
                           dopo[i].value(QStringLiteral("RigaProvv")).toString();
            for (auto it = dopo[i].begin(); it != dopo[i].end(); ++it)
                if (it.key() != QLatin1String("_image") && prima[i].value(it.key()) != it.value())
                    riga += u' ' + it.key() + u'=' + it.value().toString();
            out << riga;
        }
        return out;
    }

    testing::TempCompany azienda;
    QList<QJsonObject> prima;
};

TEST_F(Programma, OkRewritesWhatTheUserChangedAndNothingElse)
{
    const auto e = esegui({
        QStringLiteral("event 9"),
        QStringLiteral("event 14 0 20240305 00012"),
        // The first grid after the start stays empty until the bounds are left.
        QStringLiteral("key DaData Tab"),
        QStringLiteral("key AData Tab"),
        QStringLiteral("select Grid1 000123A"),
        QStringLiteral("key Grid1 Down"),
        QStringLiteral("set Data_Scadenza 15062024"),
        QStringLiteral("click Ok_Var"),
        QStringLiteral("click OK"),
        // The second customer's grid opens with the bounds last used: its row toggled twice.
        QStringLiteral("select Grid1 000124"),
        QStringLiteral("select Grid1 000124"),
        QStringLiteral("click OK"),
        QStringLiteral("event 10"),
    });
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log, QStringList());
    EXPECT_EQ(cambiate(), (QStringList{QStringLiteral("000123/01 FlagMaturazione=1"),
                                       QStringLiteral("000123/02 DataMaturazione=20240615")}));
}

TEST_F(Programma, FineStopsTheEntryWithoutWriting)
{
    const auto e = esegui({
        QStringLiteral("event 9"),
        QStringLiteral("event 13 0 20240305 00012"),
        QStringLiteral("key DaData Tab"),
        QStringLiteral("key AData Tab"),
        QStringLiteral("select Grid1 000123A"),
        QStringLiteral("click Annulla"),
        // No grid for the second customer: the next line runs in the add-on's idle state.
        QStringLiteral("event 10"),
    });
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(cambiate(), QStringList());
}

TEST_F(Programma, AnEntrySavedWhileAGridIsOpenWaitsForIt)
{
    const auto e = esegui({
        QStringLiteral("event 9"),
        QStringLiteral("event 14 0 20240306 00013"),
        QStringLiteral("key DaData Tab"),
        QStringLiteral("key AData Tab"),
        QStringLiteral("select Grid1 000125"),
        // The host saves another entry meanwhile: the open grid keeps its change.
        QStringLiteral("event 14 0 20240305 00012"),
        QStringLiteral("click OK"),
        QStringLiteral("click OK"),
        QStringLiteral("click OK"),
        QStringLiteral("event 10"),
    });
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log, QStringList{QStringLiteral("BOX\tClienti\texclamation\tOK\tCodice non esistente")});
    EXPECT_EQ(cambiate(), QStringList{QStringLiteral("000125/01 FlagMaturazione=1")});
}

TEST_F(Programma, AStoreThatCannotBeOpenedEndsTheProgramAtItsFirstFile)
{
    for (const QString& f : QDir(azienda.cartellaArchivi()).entryList(QDir::Files))
        QFile::remove(QDir(azienda.cartellaArchivi()).filePath(f));
    const auto e = esegui({QStringLiteral("event 9")});
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    ASSERT_EQ(e.log.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[0].startsWith(QStringLiteral("BOX\tERRORE\tnone\tOK\tImpossibile aprire l'archivio dell'azienda: ")))
        << e.log[0].toStdString();
}

TEST_F(Programma, AVariaDateThatIsNoDateIsRefused)
{
    const auto e = esegui({
        QStringLiteral("event 9"),
        QStringLiteral("event 14 0 20240306 00013"),
        QStringLiteral("key DaData Tab"),
        QStringLiteral("key AData Tab"),
        QStringLiteral("select Grid1 000125"),
        QStringLiteral("set Data_Scadenza 31022024"),
        QStringLiteral("click Ok_Var"),
        QStringLiteral("click OK"),
        QStringLiteral("event 10"),
    });
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log, (QStringList{QStringLiteral("BOX\tClienti\texclamation\tOK\tCodice non esistente"),
                                  QStringLiteral("BEEP"), QStringLiteral("BEEP"),
                                  QStringLiteral("BOX\tERRORE\texclamation\tOK\tData di scadenza errata"),
                                  // Leaving the box for OK: the date is still none.
                                  QStringLiteral("BEEP")}));
    EXPECT_EQ(cambiate(), QStringList{QStringLiteral("000125/01 FlagMaturazione=1")});
}

}  // namespace
}  // namespace cellarix::velmcomm
