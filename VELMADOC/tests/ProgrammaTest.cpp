// VELMADOC run offscreen on a small company, the host's document entry simulated by the control's
// script lines: the document kind each causal field gives and the body row written back with that
// kind's columns, the row handed back by a confirmed new row, and the options file made at start.
#include "VELMADOC/tests/Documento.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/Records.h"
#include "testing/Programma.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace cellarix::velmadoc {
namespace {

using prova::causale;
using prova::rigaScritta;
using prova::testo;

class Programma : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        QByteArray righe = causale(QStringLiteral("VEN"), '1', '9') + causale(QStringLiteral("FAT"), '0', '9') +
                           causale(QStringLiteral("MIS"), '1', '9', '3') +
                           causale(QStringLiteral("RES"), '0', '9', ' ', '1');
        righe += R"({"type": "RecAngart", "CodArt": "ART1", "DescrArt": "Vino rosso", "PezziConfezione": 6})"
                 "\n";
        righe += R"({"type": "RecAnagra", "CodClienteAna": "000101", "RagioneSociale": "Enoteca Rossi"})"
                 "\n";
        QString errore;
        ASSERT_TRUE(azienda.carica(righe, &errore)) << errore.toStdString();
    }

    testing::EsitoProgramma esegui(const QStringList& script)
    {
        return testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMADOC"), azienda, script);
    }

    testing::TempCompany azienda;
};

TEST_F(Programma, EachCausalFieldGivesItsKindOfDocumentAndItsColumns)
{
    struct Caso {
        int id;
        QString causale;
        int colQta, colCol, colR2;       // event columns of quantity, packages and line 2
        int corpoQta, corpoCol, corpoR2;  // body columns they are copied to
    };
    const QList<Caso> casi = {
        {192, QStringLiteral("VEN"), 109, 194, 61, 49, 140, 144},  // delivery note
        {192, QStringLiteral("FAT"), 109, 194, 61, 49, 140, 144},  // invoice
        {192, QStringLiteral("MIS"), 109, 194, 61, 49, 140, 144},  // measures
        {192, QStringLiteral("RES"), 109, 194, 61, 49, 140, 144},  // return of empties
        {202, QStringLiteral("VEN"), 146, 226, 87, 49, 127, 135},  // commitment
        {214, QStringLiteral("VEN"), 161, 241, 102, 49, 127, 135}, // delivery note from commitments
        {214, QStringLiteral("FAT"), 162, 242, 103, 49, 127, 135}, // invoice from commitments
    };
    for (const Caso& c : casi) {
        const QString evento =
            testo({{c.colQta, QStringLiteral("24")}, {c.colCol, QStringLiteral("4")}, {c.colR2, QStringLiteral("Riserva")}});
        const auto e = esegui({
            QStringLiteral("field 192 %1").arg(c.id == 192 ? c.causale : QString()),
            QStringLiteral("field %1 %2").arg(c.id).arg(c.causale),
            QStringLiteral("event 9"),
            QStringLiteral("event 12 0 B000012"),
            QStringLiteral("row 0 %1").arg(QString(320, u'.')),
            QStringLiteral("event 22 0 ") + evento,
            QStringLiteral("event 14 0 B000012"),
            QStringLiteral("event 10"),
        });
        ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
        const QString corpo = rigaScritta(e.log, 0);
        ASSERT_FALSE(corpo.isEmpty()) << c.id << " " << c.causale.toStdString() << "\n" << e.log.join(u'\n').toStdString();
        EXPECT_EQ(corpo.mid(c.corpoQta - 1, 2), QStringLiteral("24")) << c.id << c.causale.toStdString();
        EXPECT_EQ(corpo.mid(c.corpoCol - 1, 1), QStringLiteral("4")) << c.id << c.causale.toStdString();
        EXPECT_EQ(corpo.mid(c.corpoR2 - 1, 7), QStringLiteral("Riserva")) << c.id << c.causale.toStdString();
        EXPECT_TRUE(corpo.startsWith(QStringLiteral("...."))) << c.id << c.causale.toStdString();
    }
}

TEST_F(Programma, ConfirmedRowLosesTheStopOfLineTwoAndOptionsAreWritten)
{
    const QString cantina = azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI");
    QFile::remove(cantina);
    const QString evento = testo({{16, QStringLiteral("ART1")}, {90, QStringLiteral(".")}, {109, QStringLiteral("24")}});
    QString atteso = evento;
    atteso[89] = u' ';
    const auto e = esegui({
        QStringLiteral("field 192 VEN"),
        QStringLiteral("event 9"),
        QStringLiteral("event 12 0 B000012"),
        QStringLiteral("event 16 0 ") + evento,
        QStringLiteral("event 10"),
    });
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    EXPECT_TRUE(e.log.contains(QStringLiteral("RETURN\t16\t0\t") + atteso)) << e.log.join(u'\n').toStdString();
    // A missing options file is written with the default text at start.
    QFile f(cantina);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString testoIni = cp1252::decode(f.readAll());
    EXPECT_TRUE(testoIni.contains(QStringLiteral("Tipo_Input_di_Default=7")));
}

// An options file that is there and is no plain file is named, never written over, and no row is
// laid out on the default options in its place.
TEST_F(Programma, AnOptionsFileThatIsNoPlainFileStopsTheStart)
{
    const QString cantina = azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI");
    ASSERT_EQ(::mkfifo(QFile::encodeName(cantina).constData(), 0600), 0);
    const auto e = esegui({QStringLiteral("field 192 VEN"), QStringLiteral("event 9"), QStringLiteral("event 10")});
    ASSERT_FALSE(testing::CorsaMancata(e)) << e.errori.toStdString();
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    EXPECT_EQ(e.log, QStringList{QStringLiteral("BOX\tVasVb\tinformation\tOK\tIl file ") + cantina +
                                 QStringLiteral(" non può essere letto: non è un file ordinario: è una pipe. "
                                                "Impossibile proseguire.")})
        << e.log.join(u'\n').toStdString();
    struct stat s {};
    ASSERT_EQ(::stat(QFile::encodeName(cantina).constData(), &s), 0);
    EXPECT_TRUE(S_ISFIFO(s.st_mode));
}

}  // namespace
}  // namespace cellarix::velmadoc
