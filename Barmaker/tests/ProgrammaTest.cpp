// Barmaker run offscreen on a small company through the UI script driver: the codes a definitive run
// writes to CODAGG (as the data tool dumps them), a test run writing nothing, "Trova", the refusals
// and the stops of a run that cannot go on.
#include "testing/Programma.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>

namespace cellarix::barmaker {
namespace {

class Programma : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/Barmaker/tests/data/azienda.jsonl"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString errore;
        ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
    }

    testing::EsitoProgramma esegui(const QStringList& script)
    {
        auto e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/Barmaker"), azienda, script);
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        return e;
    }

    // Each additional code as "code kind party article", the three key groups checked to agree.
    QStringList codici()
    {
        QString errore;
        const auto righe = testing::DumpFile(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), azienda, 51, &errore);
        EXPECT_TRUE(errore.isEmpty()) << errore.toStdString();
        QStringList out;
        for (const QJsonObject& r : righe) {
            const auto v = [&r](const char* campo) { return r.value(QLatin1String(campo)).toString().trimmed(); };
            EXPECT_EQ(v("CodAggiuntivo"), v("CodAggiuntivo2"));
            EXPECT_EQ(v("CodAggiuntivo"), v("CodAggiuntivo3"));
            EXPECT_EQ(v("CodArt"), v("CodArt2"));
            EXPECT_EQ(v("CodArt"), v("CodArt3"));
            EXPECT_EQ(v("TipoCodAgg"), v("TipoCodAgg3"));
            EXPECT_EQ(v("ClFoCodAgg"), v("ClFoCodAgg2"));
            out << QStringList{v("CodAggiuntivo"), v("TipoCodAgg"), v("ClFoCodAgg"), v("CodArt")}.join(u' ');
        }
        out.sort();
        return out;
    }

    testing::TempCompany azienda;
    const QString esistente = QStringLiteral("8001234500092 05  A002");
};

QStringList selezioni(const QString& primo)
{
    return {QStringLiteral("set daCodArt A001"), QStringLiteral("set aCodArt B002"), QStringLiteral("set daGrMerc 01"),
            QStringLiteral("set Primobcode ") + primo};
}

TEST_F(Programma, ADefinitiveRunWritesEan13CodesWithTheirCheckDigits)
{
    const auto e = esegui(selezioni(QStringLiteral("800123450100"))
                          << QStringLiteral("option TipoOp 1") << QStringLiteral("click OK") << QStringLiteral("close"));
    EXPECT_EQ(e.log, QStringList{QStringLiteral("BEEP")});
    // A002 has its EAN-13 already and is passed over; its code goes to B001.
    EXPECT_EQ(codici(), (QStringList{QStringLiteral("8001234500092 05  A002"), QStringLiteral("8001234501006 05  A001"),
                                     QStringLiteral("8001234501013 05  B001"), QStringLiteral("8001234501020 05  B002")}));
}

TEST_F(Programma, ATestRunWritesNothing)
{
    const auto e = esegui(selezioni(QStringLiteral("800123450100")) << QStringLiteral("click OK") << QStringLiteral("close"));
    EXPECT_EQ(e.log, QStringList{QStringLiteral("BEEP")});
    EXPECT_EQ(codici(), QStringList{esistente});
}

TEST_F(Programma, TrovaProposesTheCodeAfterTheHighestOfTheKind)
{
    esegui({QStringLiteral("click Trova"), QStringLiteral("set daCodArt A001"), QStringLiteral("set aCodArt A001"),
            QStringLiteral("option TipoOp 1"), QStringLiteral("click OK"), QStringLiteral("close")});
    EXPECT_EQ(codici(), (QStringList{QStringLiteral("8001234500092 05  A002"), QStringLiteral("8001234500108 05  A001")}));
}

TEST_F(Programma, ACodeThatExistsIsPassedOverWhenCodesMustBeNew)
{
    esegui({QStringLiteral("set daCodArt A001"), QStringLiteral("set aCodArt A001"), QStringLiteral("check Unico 0"),
            QStringLiteral("set Primobcode 800123450009"), QStringLiteral("option TipoOp 1"), QStringLiteral("click OK"),
            QStringLiteral("close")});
    EXPECT_EQ(codici(), (QStringList{QStringLiteral("8001234500092 05  A002"), QStringLiteral("8001234500108 05  A001")}));
}

TEST_F(Programma, SupplierCodesCarryTheSupplierAndKeepTheirWidth)
{
    const auto e = esegui({QStringLiteral("select TipoBarcode 02 - Fornitore"), QStringLiteral("key TipoBarcode Tab"),
                           QStringLiteral("set CodCliFor 12"), QStringLiteral("key CodCliFor Tab"),
                           QStringLiteral("set daCodArt A001"), QStringLiteral("set aCodArt B002"),
                           QStringLiteral("set daGrMerc 01"), QStringLiteral("set Primobcode 098"),
                           QStringLiteral("set Passo 900"), QStringLiteral("option TipoOp 1"), QStringLiteral("click OK"),
                           QStringLiteral("close")});
    // "098", "998", then the third code would need four digits: the run stops and says so.
    ASSERT_EQ(e.log.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log[0], QStringLiteral("BOX\tERRORE\texclamation\tOK\tIl codice successivo a 998 supera la lunghezza "
                                       "del primo codice. Elaborazione interrotta."));
    EXPECT_EQ(codici(), (QStringList{QStringLiteral("098 02 000012 A001"), QStringLiteral("8001234500092 05  A002"),
                                     QStringLiteral("998 02 000012 A002")}));
}

TEST_F(Programma, TheLastCodeIsComparedAsANumber)
{
    esegui(selezioni(QStringLiteral("0998")) << QStringLiteral("select TipoBarcode 01 - Altro")
                                               << QStringLiteral("set Ultbcode 999") << QStringLiteral("option TipoOp 1")
                                               << QStringLiteral("click OK") << QStringLiteral("close"));
    EXPECT_EQ(codici(), (QStringList{QStringLiteral("0998 01  A001"), QStringLiteral("0999 01  A002"),
                                     QStringLiteral("8001234500092 05  A002")}));
}

TEST_F(Programma, RefusalsAndAnUnknownSupplier)
{
    const auto e = esegui({QStringLiteral("click OK"), QStringLiteral("set Primobcode 8001234501006"),
                           QStringLiteral("click OK"), QStringLiteral("select TipoBarcode 07 - CODE 39"),
                           QStringLiteral("key TipoBarcode Tab"), QStringLiteral("check Alfa 1"),
                           QStringLiteral("set Primobcode abc"), QStringLiteral("click OK"),
                           QStringLiteral("set SelArticoli A001**********"), QStringLiteral("key SelArticoli Tab"),
                           QStringLiteral("select TipoBarcode 02 - Fornitore"), QStringLiteral("key TipoBarcode Tab"),
                           QStringLiteral("set CodCliFor 77"), QStringLiteral("key CodCliFor Tab"),
                           QStringLiteral("close")});
    EXPECT_EQ(e.log, (QStringList{
                         QStringLiteral("BOX\tERRORE\tnone\tOK\tImpostare il campo Primo Barcode"),
                         QStringLiteral("BOX\tERRORE\tnone\tOK\tIl codice a barre non deve contenere l'ultimo carattere "
                                        "di controllo."),
                         QStringLiteral("BOX\tERRORE\tnone\tOK\tIl codice a barre di partenza non e' valido."),
                         QStringLiteral("BOX\tERRORE\tnone\tOK\tIl campo deve essere di 13 caratteri."),
                         QStringLiteral("BOX\tERRORE\tcritical\tOK\tAnagrafica non trovata."),
                     }));
    EXPECT_EQ(codici(), QStringList{esistente});
}

}  // namespace
}  // namespace cellarix::barmaker
