// VELMADOC run offscreen on a small company, the host's document entry simulated by the control's
// script lines: the document kind each causal field gives and the body row written back with that
// kind's columns, the row handed back by a confirmed new row, and the options file made at start.
#include "shared/codec/Cp1252.h"
#include "shared/records/Records.h"
#include "testing/Programma.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace cellarix::velmadoc {
namespace {

// A causal of the host's code table: the characters the add-on classifies by (offsets 38, 42, 51
// and 93) lie in unnamed bytes, so the record travels as an image.
QByteArray causale(const QString& codice, char c38, char c51, char c42 = ' ', char c93 = '0')
{
    rec::Record r(rec::RecCaum::type);
    r.set(rec::RecCaum::InizioRec, QStringLiteral(" "));
    r.set(rec::RecCaum::CodTabella, QStringLiteral("CM "));
    r.set(rec::RecCaum::CodCaum, codice);
    r.set(rec::RecCaum::CodiceTabResto, QString());
    r.set(rec::RecCaum::DescrCausale, codice);
    r.image()[38] = c38;
    r.image()[42] = c42;
    r.image()[51] = c51;
    r.image()[93] = c93;
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("RecCaum")},
                  {QStringLiteral("_image"), QString::fromLatin1(r.image().toHex())}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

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

// An event text of 330 characters with the document letter and number, and marks at given columns.
QString testo(const QList<std::pair<int, QString>>& campi)
{
    QString t(330, u' ');
    t.replace(6, 1, QStringLiteral("B"));
    t.replace(8, 6, QStringLiteral("000012"));
    for (const auto& [colonna, valore] : campi)
        t.replace(colonna - 1, valore.size(), valore);
    return t;
}

QString rigaScritta(const QStringList& log, int indice)
{
    const QString inizio = QStringLiteral("ROW\t%1\t").arg(indice);
    for (const QString& l : log)
        if (l.startsWith(inizio))
            return l.mid(inizio.size());
    return QString();
}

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
            QStringLiteral("row 0 %1").arg(QString(320, u'.')),
            QStringLiteral("event 9"),
            QStringLiteral("event 12 0 B000012"),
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

}  // namespace
}  // namespace cellarix::velmadoc
