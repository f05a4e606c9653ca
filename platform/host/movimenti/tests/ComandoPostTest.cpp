/*
 * Feeds JSON rows to runPostCommand through in-memory streams and checks its exit code, its result
 * lines, its error lines and the movements left in MOVMAG. A bad line is reported by its number on
 * the error stream and does not stop the rows after it.
 */
#include "platform/host/movimenti/ComandoPost.h"
#include "platform/host/movimenti/tests/MovimentiFixture.h"

#include <QTextStream>

namespace cellarix::host::prova {
namespace {

class ComandoPostTest : public MovimentiTest {
protected:
    int esegui(const QString& ingresso, const QStringList& argomenti = {})
    {
        // The input stream needs a string it may point at and change, hence the copy. The outputs
        // are members, so they outlive the streams.
        QString in = ingresso;
        QTextStream sin(&in);
        QTextStream sout(&uscita);
        QTextStream serr(&errori);
        return runPostCommand(argomenti, sin, sout, serr);
    }

    QString uscita;
    QString errori;
};

TEST_F(ComandoPostTest, EachRowGivesItsResultsAndBadLinesTheirNumber)
{
    // The empty third line gives neither result nor error but is counted, so the bad ones are 2, 4
    // and 6; the last has four characters for the three of CodDep.
    const QString righe = QStringLiteral(
        R"({"type":"RecRMov","CodDep":"001","CodArt":"VINO001","datdoc":"20240131","CodCausale":"261","NumDoc":"999999","tipodoc":"C","QtaMov":"12.5","IndClFo":"1","DatReg":"","Desart":"Rosso"})"
        "\n"
        R"({"CodDep":"001","CodArt":"NESSUNO",)"
        "\n\n"
        R"({"CodDep":"001","Colore":"rosso"})"
        "\n"
        R"({"CodDep":"001","CodArt":"NESSUNO","datdoc":"20240131","CodCausale":"261","NumDoc":1,"QtaMov":"1,5","IndClFo":"1"})"
        "\n"
        R"({"CodDep":"0001"})"
        "\n");
    EXPECT_EQ(esegui(righe), 1);

    const QStringList linee = uscita.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linee.size(), 2);
    // Fields not named are NULs: their defaults are applied and flagged.
    QString esiti(41, u'0');
    for (int n : {34, 35, 36, 38})
        esiti[n] = u'1';
    EXPECT_EQ(linee[0], u"validate=0 post=0 esiti="_qs + esiti);
    esiti = QString(41, u'0');
    // This row names neither tipodoc nor Desart, which adds 37 and 40 to the defaults above; 22 is
    // the missing article.
    for (int n : {22, 34, 35, 36, 37, 38, 40})
        esiti[n] = u'1';
    EXPECT_EQ(linee[1], u"validate=2 post=2 esiti="_qs + esiti);

    const QStringList errate = errori.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(errate.size(), 3) << errori.toStdString();
    EXPECT_TRUE(errate[0].startsWith(u"line 2: ")) << errate[0].toStdString();
    EXPECT_EQ(errate[1], u"line 4: unknown field Colore");
    EXPECT_TRUE(errate[2].startsWith(u"line 6: ")) << errate[2].toStdString();

    const auto tutti = movimenti();
    ASSERT_EQ(tutti.size(), 1);
    const rec::Record m(Movmag::type, tutti[0]);
    EXPECT_EQ(m.get(Movmag::DataReg), u"20240131");
    EXPECT_EQ(m.get(Movmag::QtaMov), 12.5);
}

TEST_F(ComandoPostTest, ArgumentsAreRefused)
{
    EXPECT_EQ(esegui(QString(), {u"extra"_qs}), 2);
    EXPECT_TRUE(uscita.isEmpty());
}

}  // namespace
}  // namespace cellarix::host::prova
