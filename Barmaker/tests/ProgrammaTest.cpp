// Barmaker run offscreen on a small company through the UI script driver: the codes a definitive run
// writes to CODAGG (as the data tool dumps them), a test run writing nothing, "Trova", the refusals
// and the stops of a run that cannot go on.
#include "testing/Programma.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSet>

#include <array>
#include <memory>

namespace cellarix::barmaker {
namespace {

// The program runs as a process of its own, so the fixture prepares the company but opens no host
// session. Results are read back from the UI log and from a dump of the file.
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
        // EXPECT and not ASSERT: the result is still returned, so the caller's checks on the log
        // also report.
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
            // An empty party still takes its place in the join, which leaves two blanks between
            // kind and article, as in "8001234500092 05  A002".
            out << QStringList{v("CodAggiuntivo"), v("TipoCodAgg"), v("ClFoCodAgg"), v("CodArt")}.join(u' ');
        }
        // Sorted as text, so expected lists must be in text order: "098" comes before
        // "8001234500092", and "998" after it.
        out.sort();
        return out;
    }

    testing::TempCompany azienda;
    // The code A002 has in the test data. When codici() returns just this line, the run has
    // written nothing.
    const QString esistente = QStringLiteral("8001234500092 05  A002");
};

// The run kind is left untouched: a caller that adds no "option TipoOp 1" gets a test run. Group
// 01 keeps A003 out of the range.
QStringList selezioni(const QString& primo)
{
    return {QStringLiteral("set daCodArt A001"), QStringLiteral("set aCodArt B002"), QStringLiteral("set daGrMerc 01"),
            QStringLiteral("set Primobcode ") + primo};
}

// The check digit is worked out from the 12 typed digits. For 800123450100 the digits in odd
// places add up to 14 and those in even places to 10, taken three times: 14 + 30 = 44, and 6
// brings it to 50, hence 8001234501006.
TEST_F(Programma, ADefinitiveRunWritesEan13CodesWithTheirCheckDigits)
{
    const auto e = esegui(selezioni(QStringLiteral("800123450100"))
                          << QStringLiteral("option TipoOp 1") << QStringLiteral("click OK") << QStringLiteral("close"));
    // A single beep and no box: the run reached its end without a message to the user.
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
    // Primobcode is never typed, so the first code comes from Trova. The highest code,
    // 8001234500092, loses its check digit 2, the body 800123450009 steps to 800123450010, and the
    // run adds the check digit 8.
    esegui({QStringLiteral("click Trova"), QStringLiteral("set daCodArt A001"), QStringLiteral("set aCodArt A001"),
            QStringLiteral("option TipoOp 1"), QStringLiteral("click OK"), QStringLiteral("close")});
    EXPECT_EQ(codici(), (QStringList{QStringLiteral("8001234500092 05  A002"), QStringLiteral("8001234500108 05  A001")}));
}

// The highest code of the kind still lacks its check digit: the proposal is the next body, which the
// run takes as it stands.
TEST_F(Programma, TrovaTakesACodeWithoutItsCheckDigitWhole)
{
    QString errore;
    // This 12-digit code ranks highest in text order, although as a number it is smaller than
    // 8001234500092: the eleventh character is "2" against "0". Since it has no check digit to
    // drop, the next body is 800123450021, written as 8001234500214.
    ASSERT_TRUE(azienda.carica(R"({"type": "RecCodAgg", "CodAggiuntivo": "800123450020", "TipoCodAgg": "05", "CodArt": "B001", "CodArt2": "B001", "TipoCodAgg2": "05", "CodAggiuntivo2": "800123450020", "TipoCodAgg3": "05", "CodAggiuntivo3": "800123450020", "CodArt3": "B001", "FlagPrezzoPeso": "0"})",
                               &errore))
        << errore.toStdString();
    const auto e = esegui({QStringLiteral("click Trova"), QStringLiteral("set daCodArt A001"), QStringLiteral("set aCodArt A001"),
                           QStringLiteral("option TipoOp 1"), QStringLiteral("click OK"), QStringLiteral("close")});
    EXPECT_EQ(e.log, QStringList{QStringLiteral("BEEP")});
    EXPECT_EQ(codici(), (QStringList{QStringLiteral("8001234500092 05  A002"), QStringLiteral("800123450020 05  B001"),
                                     QStringLiteral("8001234500214 05  A001")}));
}

TEST_F(Programma, ACodeThatExistsIsPassedOverWhenCodesMustBeNew)
{
    // 800123450009 with its check digit 2 is the code A002 holds. The run goes on to 800123450010
    // and gives A001 that one, with check digit 8.
    esegui({QStringLiteral("set daCodArt A001"), QStringLiteral("set aCodArt A001"), QStringLiteral("check Unico 0"),
            QStringLiteral("set Primobcode 800123450009"), QStringLiteral("option TipoOp 1"), QStringLiteral("click OK"),
            QStringLiteral("close")});
    EXPECT_EQ(codici(), (QStringList{QStringLiteral("8001234500092 05  A002"), QStringLiteral("8001234500108 05  A001")}));
}

// Two definitive runs at once over the same articles from the same first code: every article ends
// with one code, no code on two articles, and neither run stops on the other's codes.
TEST_F(Programma, TwoRunsAtOnceGiveEachArticleOneCodeOfItsOwn)
{
    QString righe;
    // Adds articles D000 to D149 to group 01, which makes each run long enough for the two to
    // overlap. The number is padded to three digits, and both places marked %1 take the same
    // value.
    for (int i = 0; i < 150; ++i)
        righe += QStringLiteral(R"({"type": "RecAngart", "CodArt": "D%1", "DescrArt": "Vino %1", "GruppoMerc": "01"})")
                     .arg(i, 3, 10, QLatin1Char('0')) +
                 u'\n';
    QString errore;
    ASSERT_TRUE(azienda.carica(righe.toUtf8(), &errore)) << errore.toStdString();
    const QDir cartella(azienda.root());
    QFile script(cartella.filePath(QStringLiteral("insieme.txt")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringList{QStringLiteral("set daGrMerc 01"), QStringLiteral("set Primobcode 800123450100"),
                             QStringLiteral("option TipoOp 1"), QStringLiteral("click OK"), QStringLiteral("close")}
                     .join(u'\n')
                     .toUtf8() +
                 '\n');
    script.close();
    // QProcess can be neither copied nor moved, so the array holds pointers.
    std::array<std::unique_ptr<QProcess>, 2> corse;
    // Both processes are started before either is waited for; waiting inside this loop would run
    // them one after the other and test nothing about sharing the file.
    for (size_t i = 0; i < corse.size(); ++i) {
        corse[i] = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("CELLARIX_WINDIR"), azienda.cartellaWindows());
        // The script is shared because it is just read, while each process needs a log of its own
        // so that its messages can be told apart.
        env.insert(QStringLiteral("CELLARIX_UI_SCRIPT"), script.fileName());
        env.insert(QStringLiteral("CELLARIX_UI_LOG"), cartella.filePath(QStringLiteral("insieme%1.log").arg(i)));
        corse[i]->setProcessEnvironment(env);
        corse[i]->start(QStringLiteral(CELLARIX_BIN_DIR "/Barmaker"), {});
    }
    for (size_t i = 0; i < corse.size(); ++i) {
        // Two minutes are allowed for each process. If the wait fails the test ends here, and
        // destroying a QProcess that is still running kills it.
        ASSERT_TRUE(corse[i]->waitForFinished(120000));
        QFile log(cartella.filePath(QStringLiteral("insieme%1.log").arg(i)));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString testo = QString::fromUtf8(log.readAll());
        EXPECT_EQ(corse[i]->exitStatus(), QProcess::NormalExit) << "signal " << corse[i]->exitCode();
        EXPECT_EQ(corse[i]->exitCode(), 0) << testo.toStdString() << corse[i]->readAllStandardError().toStdString();
        EXPECT_FALSE(testo.contains(QLatin1String("ERRORE"))) << testo.toStdString();
        EXPECT_EQ(testing::BoxInInglese(testo.split(u'\n')), QStringList()) << testo.toStdString();
    }
    const QStringList tutti = codici();
    QSet<QString> usati;
    QMap<QString, int> perArticolo;
    // The code is the first part of the line and the article the last. Counting from the end
    // matters, because an empty party adds an empty part in the middle.
    for (const QString& riga : tutti) {
        const QStringList parti = riga.split(u' ');
        EXPECT_FALSE(usati.contains(parti.first())) << riga.toStdString();
        usati.insert(parti.first());
        ++perArticolo[parti.last()];
    }
    // Group 01: A001, A002, B001, B002, C001 and the 150 added.
    EXPECT_EQ(perArticolo.size(), 155);
    // A002 is included with the code it had from the start: neither run may add a second one.
    for (auto i = perArticolo.cbegin(); i != perArticolo.cend(); ++i)
        EXPECT_EQ(i.value(), 1) << i.key().toStdString();
}

TEST_F(Programma, SupplierCodesCarryTheSupplierAndKeepTheirWidth)
{
    // The order of the steps matters: the kind is chosen and left with Tab before the supplier is
    // typed, and the supplier is left with Tab before the run. The typed 12 is stored as "000012".
    // A002 is not passed over here, because the code it has is of kind 05 and not 02.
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
    // 098 + 900 = 998 still fits three digits, 998 + 900 = 1898 does not. The two codes written
    // before the stop stay in the file, and B001 and B002 get none.
    EXPECT_EQ(codici(), (QStringList{QStringLiteral("098 02 000012 A001"), QStringLiteral("8001234500092 05  A002"),
                                     QStringLiteral("998 02 000012 A002")}));
}

// The first code has four digits and the last one three. 0998 and 0999 are within 999, and 1000 is
// past it, so B001 gets nothing. Compared as text, "1000" would come before "999" and the run
// would go on.
TEST_F(Programma, TheLastCodeIsComparedAsANumber)
{
    esegui(selezioni(QStringLiteral("0998")) << QStringLiteral("select TipoBarcode 01 - Altro")
                                               << QStringLiteral("set Ultbcode 999") << QStringLiteral("option TipoOp 1")
                                               << QStringLiteral("click OK") << QStringLiteral("close"));
    EXPECT_EQ(codici(), (QStringList{QStringLiteral("0998 01  A001"), QStringLiteral("0999 01  A002"),
                                     QStringLiteral("8001234500092 05  A002")}));
}

// A typed first or last article that names no article stops the run before it starts: nothing is
// written, not even to the articles of the range that exist.
TEST_F(Programma, AnUnknownArticleIsRefused)
{
    // The last case leaves the end of the range empty: an empty field is not reported as an
    // unknown article, so the single box is about ZZZ.
    const struct {
        const char* da;
        const char* a;
        const char* ignoto;
    } casi[] = {{"A000", "B002", "A000"}, {"A001", "B00Z", "B00Z"}, {"ZZZ", "", "ZZZ"}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.ignoto);
        const auto e = esegui({QStringLiteral("set daCodArt %1").arg(QLatin1String(c.da)),
                               QStringLiteral("set aCodArt %1").arg(QLatin1String(c.a)),
                               QStringLiteral("set Primobcode 800123450100"), QStringLiteral("option TipoOp 1"),
                               QStringLiteral("click OK"), QStringLiteral("close")});
        // The box is the whole log. With no beep after it, the run is seen not to have started,
        // although in two of the cases one end of the range does exist.
        EXPECT_EQ(e.log, QStringList{QStringLiteral("BOX\tERRORE\tcritical\tOK\tArticolo non trovato: %1.")
                                         .arg(QLatin1String(c.ignoto))});
        EXPECT_EQ(codici(), QStringList{esistente});
    }
    // Left with Tab, the field says it at once.
    for (const char* campo : {"daCodArt", "aCodArt"}) {
        SCOPED_TRACE(campo);
        // OK is never clicked here, so the box comes from leaving the field.
        const auto e = esegui({QStringLiteral("set %1 XYZ").arg(QLatin1String(campo)),
                               QStringLiteral("key %1 Tab").arg(QLatin1String(campo)), QStringLiteral("close")});
        EXPECT_EQ(e.log, QStringList{QStringLiteral("BOX\tERRORE\tcritical\tOK\tArticolo non trovato: XYZ.")});
    }
}

TEST_F(Programma, RefusalsAndAnUnknownSupplier)
{
    // The steps run in one process and build on each other: each refusal leaves the form open for
    // the next. In order they are an empty first code, an EAN-13 typed with its check digit, lower
    // case letters in a Code 39, an article mask whose length is not 13, and a supplier that is
    // not on file.
    const auto e = esegui({QStringLiteral("click OK"), QStringLiteral("set Primobcode 8001234501006"),
                           QStringLiteral("click OK"), QStringLiteral("select TipoBarcode 07 - CODE 39"),
                           QStringLiteral("key TipoBarcode Tab"), QStringLiteral("check Alfa 1"),
                           QStringLiteral("set Primobcode abc"), QStringLiteral("click OK"),
                           QStringLiteral("set SelArticoli A001**********"), QStringLiteral("key SelArticoli Tab"),
                           QStringLiteral("select TipoBarcode 02 - Fornitore"), QStringLiteral("key TipoBarcode Tab"),
                           QStringLiteral("set CodCliFor 77"), QStringLiteral("key CodCliFor Tab"),
                           QStringLiteral("close")});
    // The log keeps the order of the boxes, so a refusal that is missing, doubled or out of turn
    // fails the check.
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
