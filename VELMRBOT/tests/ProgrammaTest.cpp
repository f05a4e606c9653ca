// VELMRBOT run as a user runs it, offscreen through the UI script driver, on the test company: the
// test print to a text file in the plain and the A4 layout, the definitive print with its marks,
// cards, postings and progressives, the period proposed afterwards, and a posting refused.
#include "VELMRBOT/tests/Azienda.h"
#include "platform/host/RecordManager.h"
#include "registers/tests/NelFrattempo.h"
#include "registers/tests/Sessione.h"
#include "shared/codec/Cp1252.h"
#include "testing/AltroUtente.h"
#include "testing/Interruzioni.h"
#include "shared/records/Records.h"
#include "testing/Programma.h"
#include "testing/StampaFallita.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>

#include <limits>
#include <memory>

namespace cellarix::velmrbot {
namespace {

using testing::EsitoProgramma;

const QString kTitolo = QStringLiteral("Registro di Imbottigliamento");

class Programma : public ::testing::Test {
protected:
    QString percorso(const QString& nome) const { return QDir(azienda->root()).filePath(nome); }
    EsitoProgramma esegui(const QStringList& script)
    {
        return testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMRBOT"), *azienda, script);
    }
    QList<QJsonObject> dump(int file)
    {
        return testing::DumpFile(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), *azienda, file);
    }
    static QStringList righe(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString testo = cp1252::decode(f.readAll());
        if (testo.endsWith(QLatin1String("\r\n")))
            testo.chop(2);
        return testo.split(QStringLiteral("\r\n"));
    }
    static QString box(const QString& titolo, const char* icona, const char* bottoni, const QString& testo)
    {
        return QStringLiteral("BOX\t%1\t%2\t%3\t%4").arg(titolo, QLatin1String(icona), QLatin1String(bottoni), testo);
    }
    // The movements of a file dump with their register flags, by document number.
    QMap<QString, QString> flagMovimenti()
    {
        QMap<QString, QString> m;
        for (const QJsonObject& r : dump(8))
            m.insert(r.value(QLatin1String("CodDep")).toString() + u'/' + r.value(QLatin1String("NumDoc")).toString() +
                         u'/' + r.value(QLatin1String("CodArt")).toString(),
                     r.value(QLatin1String("FlagRegistri")).toString());
        return m;
    }

    std::unique_ptr<prova::AziendaImbottigliamento> azienda = std::make_unique<prova::AziendaImbottigliamento>();
};

// January 2016 of deposit 001: its start date comes from the stored last print.
QStringList gennaio()
{
    return {QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab")};
}

TEST_F(Programma, TestPrintToATextFile)
{
    const QString file = percorso(QStringLiteral("registro.txt"));
    const EsitoProgramma e = esegui(gennaio() << QStringLiteral("check Stampa_Riga3 1") << QStringLiteral("option dstampa 2")
                                              << QStringLiteral("savefile ") + file << QStringLiteral("answer Yes")
                                              << QStringLiteral("click CmdOK") << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    ASSERT_FALSE(e.log.isEmpty());
    EXPECT_TRUE(e.log[0].endsWith(file + QStringLiteral("\t*.txt"))) << e.log[0].toStdString();
    EXPECT_EQ(e.log.mid(1), (QStringList{
                                QStringLiteral("BEEP"),
                                box(QStringLiteral("Attenzione!"), "none", "YesNo",
                                    QStringLiteral("Ci sono n.0001 movimenti con data registrazione \\nminore del "
                                                   "01/01/2016 Prosegui ?")),
                                QStringLiteral("BEEP"),
                                box(kTitolo, "information", "OK", QStringLiteral("Elaborazione terminata"))}))
        << e.log.join(u'\n').toStdString();
    prova::aggiornaAtteso("registro.txt", righe(file));
    EXPECT_EQ(righe(file), prova::atteso("registro.txt"));
}

TEST_F(Programma, A4PrintsTheFormatsBeyondTheEighthInASecondBlock)
{
    ASSERT_TRUE(azienda->aggiungi("formati.jsonl"));
    const QString file = percorso(QStringLiteral("registroA4.txt"));
    const EsitoProgramma e = esegui(gennaio() << QStringLiteral("check Formato_A4 1") << QStringLiteral("option dstampa 2")
                                              << QStringLiteral("savefile ") + file << QStringLiteral("answer Yes")
                                              << QStringLiteral("click CmdOK") << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    prova::aggiornaAtteso("registroA4.txt", righe(file));
    EXPECT_EQ(righe(file), prova::atteso("registroA4.txt"));
}

// The definitive print of January: "Definitiva" moves the output to the printer; a text file is
// chosen all the same.
QStringList definitiva(const QString& file)
{
    return gennaio() << QStringLiteral("option tstampa 1") << QStringLiteral("option dstampa 2")
                     << QStringLiteral("savefile ") + file << QStringLiteral("answer Yes") << QStringLiteral("answer Yes")
                     << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK") << QStringLiteral("close");
}

// A movement whose quantity is no number is reported, printed nowhere and left unmarked; the rest of
// the period is printed and marked as always.
TEST_F(Programma, AMovementWithAQuantityThatIsNoNumberIsReportedAndLeftOut)
{
    {
        namespace M = rec::RecMovmag;
        constexpr qintptr h = 5151;
        ASSERT_EQ(host::VBInit(h), 1);
        ASSERT_GE(host::AperturaFile(h, 8, 2), 0);
        rec::Record mov(M::type);
        bool cambiato = false;
        for (host::LetturaFirstRec32(h, 8, 1, mov.image(), QString(), 0, 0); host::SpGetErcode() == host::ErcodeFatto;
             host::LetturaNextRec32(h, 8, mov.image(), 1, QString(), 0, 0)) {
            if (mov.get(M::NumDoc) == QLatin1String("000103") && mov.get(M::CodArt).trimmed() == QLatin1String("VR075")) {
                mov.set(M::QtaMov, std::numeric_limits<double>::quiet_NaN());
                cambiato = host::RiscritturaRec32(h, 8, mov.image()) > 0;
                break;
            }
        }
        host::VBEnd(h);
        ASSERT_TRUE(cambiato);
    }
    const QString file = percorso(QStringLiteral("definitivo.txt"));
    const EsitoProgramma e = esegui(gennaio() << QStringLiteral("option tstampa 1") << QStringLiteral("option dstampa 2")
                                              << QStringLiteral("savefile ") + file << QStringLiteral("answer Yes")
                                              << QStringLiteral("answer Yes") << QStringLiteral("answer OK")
                                              << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK")
                                              << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QString log = e.log.join(u'\n');
    EXPECT_TRUE(log.contains(box(kTitolo, "information", "OK",
                                 QStringLiteral("Il movimento doc. n. 000103/I del 15/01/2016, articolo VR075, "
                                                "deposito 001, ha una quantità non valida: il movimento viene "
                                                "scartato."))))
        << log.toStdString();
    const QString stampato = righe(file).join(u'\n');
    EXPECT_TRUE(stampato.contains(QLatin1String("STAMPA DEFINITIVA")));
    EXPECT_FALSE(stampato.contains(QRegularExpression(QStringLiteral("\\b(nan|inf)\\b"),
                                                      QRegularExpression::CaseInsensitiveOption)))
        << stampato.toStdString();
    EXPECT_FALSE(stampato.contains(QLatin1String("000103"))) << stampato.toStdString();
    const QMap<QString, QString> flag = flagMovimenti();
    EXPECT_EQ(flag.value(QStringLiteral("001/000103/VR075")), QString());
    EXPECT_EQ(flag.value(QStringLiteral("001/000101/VR075")), QStringLiteral("S    S"));
}

// A NUL after a lot number is never copied into the register: it is printed as a blank, and the
// definitive print goes on as always.
TEST_F(Programma, ANulInALotNumberIsPrintedAsABlank)
{
    {
        namespace M = rec::RecMovmag;
        constexpr qintptr h = 5152;
        ASSERT_EQ(host::VBInit(h), 1);
        ASSERT_GE(host::AperturaFile(h, 8, 2), 0);
        rec::Record mov(M::type);
        bool cambiato = false;
        for (host::LetturaFirstRec32(h, 8, 1, mov.image(), QString(), 0, 0); host::SpGetErcode() == host::ErcodeFatto;
             host::LetturaNextRec32(h, 8, mov.image(), 1, QString(), 0, 0)) {
            if (mov.get(M::NumDoc) == QLatin1String("000101") && mov.get(M::CodArt).trimmed() == QLatin1String("VR075")) {
                mov.setBytes(M::Lotto, QByteArray("L160105\0\x01", 9) + QByteArray(11, ' '));
                cambiato = host::RiscritturaRec32(h, 8, mov.image()) > 0;
                break;
            }
        }
        host::VBEnd(h);
        ASSERT_TRUE(cambiato);
    }
    const QString definitivo = percorso(QStringLiteral("definitivo.txt"));
    const EsitoProgramma e = esegui(definitiva(definitivo));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_TRUE(e.log.join(u'\n').endsWith(box(kTitolo, "information", "OK", QStringLiteral("Elaborazione terminata"))))
        << e.log.join(u'\n').toStdString();
    QFile f(definitivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray stampato = f.readAll();
    EXPECT_TRUE(stampato.contains("|Lotto N.: L160105             |")) << stampato.toStdString();
    EXPECT_FALSE(stampato.contains('\0'));
    EXPECT_FALSE(stampato.contains('\x01'));
    EXPECT_EQ(flagMovimenti().value(QStringLiteral("001/000101/VR075")), QStringLiteral("S    S"));
}

TEST_F(Programma, DefinitivePrintMarksPostsAndStoresTheProgressives)
{
    const EsitoProgramma e = esegui(definitiva(percorso(QStringLiteral("definitivo.txt"))));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QString log = e.log.join(u'\n');
    EXPECT_TRUE(log.contains(QLatin1String("Stampa Definitiva\tnone\tYesNo\tPer il corretto funzionamento")));
    EXPECT_TRUE(log.contains(QLatin1String("Stampa Definitiva\tnone\tYesNo\tPrima di utilizzare")));
    EXPECT_FALSE(log.contains(QLatin1String("Non e' stato possibile"))) << log.toStdString();
    EXPECT_TRUE(log.endsWith(box(kTitolo, "information", "OK", QStringLiteral("Elaborazione terminata"))));
    EXPECT_TRUE(righe(percorso(QStringLiteral("definitivo.txt"))).join(u'\n').contains(QLatin1String("STAMPA DEFINITIVA")));

    // Marks: the registered movements at positions 1 and 6; the others as they were.
    const QMap<QString, QString> flag = flagMovimenti();
    const QString segnato = QStringLiteral("S    S");
    for (const char* m : {"001/000101/VR075", "001/000101/VB150", "001/000102/VB150", "001/000102/-C",
                          "001/000103/VR075", "001/000104/VR100", "001/000105/SFR", "001/000106/SFR",
                          "001/000111/SFR", "001/000107/VR075"})
        EXPECT_EQ(flag.value(QString::fromLatin1(m)), segnato) << m;
    for (const char* m : {"001/000099/VR075", "001/000108/VR075", "002/000201/VR075", "001/000109/VB150"})
        EXPECT_EQ(flag.value(QString::fromLatin1(m)), QString()) << m;

    // Cards: the wine's loads of the period (the reversal taking its bottles back); a bulk wine's none.
    for (const QJsonObject& c : dump(4)) {
        if (c.value(QLatin1String("CodArt")).toString() != QLatin1String("VR075"))
            continue;
        EXPECT_EQ(c.value(QLatin1String("QtaCarichiPrec")).toDouble(), 10 + 600 - 120);
        EXPECT_EQ(c.value(QLatin1String("ValCarichiPrec")).toDouble(), 20 + 1200 + 240);
    }

    // One "261" per format with bottles, the 100-litre one included, already registered.
    QMap<QString, double> postati;
    for (const QJsonObject& m : dump(8)) {
        if (m.value(QLatin1String("CodCausale")).toString() != QLatin1String("261"))
            continue;
        const QString art = m.value(QLatin1String("CodArt")).toString();
        postati.insert(art, m.value(QLatin1String("QtaMov")).toDouble());
        EXPECT_EQ(m.value(QLatin1String("FlagRegistri")).toString(), QStringLiteral("SNN  S")) << art.toStdString();
        EXPECT_EQ(m.value(QLatin1String("DataReg")).toString(), QStringLiteral("20160127"));
        EXPECT_EQ(m.value(QLatin1String("NumDoc")).toString(), QStringLiteral("999999"));
        EXPECT_EQ(m.value(QLatin1String("TipoDocMov")).toString(), QStringLiteral("I"));
    }
    EXPECT_EQ(postati, (QMap<QString, double>{{QStringLiteral("F075"), 920}, {QStringLiteral("F100"), 20},
                                              {QStringLiteral("F150"), 120}}));

    // The deposit's slot: the last date and line; the other registers' slots untouched.
    bool trovato = false;
    for (const QJsonObject& d : dump(14)) {
        if (d.value(QLatin1String("CodTabella")).toString() != QLatin1String("DP") ||
            d.value(QLatin1String("CodDeposito")).toString() != QLatin1String("001"))
            continue;
        trovato = true;
        EXPECT_EQ(d.value(QLatin1String("UltStampaReg")).toString(), QStringLiteral("  30062015  27012016  31032015"));
        EXPECT_EQ(d.value(QLatin1String("UltRigaReg")).toString(), QStringLiteral("    000077    000048    000009"));
    }
    EXPECT_TRUE(trovato);

    // The next print starts the day after, numbers on and passes the registered movements over.
    const QString file = percorso(QStringLiteral("febbraio.txt"));
    const EsitoProgramma f = esegui({QStringLiteral("set TDataF 10/02/2016"), QStringLiteral("key TDataF Tab"),
                                     QStringLiteral("option dstampa 2"), QStringLiteral("savefile ") + file,
                                     QStringLiteral("answer Yes"), QStringLiteral("click CmdOK"), QStringLiteral("close")});
    ASSERT_EQ(f.stato, 0) << f.log.join(u'\n').toStdString() << f.errori.toStdString();
    const QStringList stampa = righe(file);
    EXPECT_TRUE(stampa.join(u'\n').contains(QLatin1String("Da Data: 28/01/2016     A data: 10/02/2016")));
    QStringList voci;
    for (const QString& r : stampa)
        if (r.size() > 5 && r[5].isDigit())
            voci << r.left(25);
    EXPECT_EQ(voci, QStringList{QStringLiteral("    49|05/02/16|000108/I|")});
}

// Two movements of a format, each asked about, in the store's order one way and in their documents'
// the other: the questions come in the documents' order, as the register reads them.
TEST_F(Programma, QuestionsOfTheScanComeInTheOrderOfTheDocuments)
{
    const QString movimento = QStringLiteral(
        R"({"type":"RecMovmag","CodDep":"001","ProgrMov":"%1","CodArt":"F075","DataReg":"20160110","DataDocMov":"20160110","TipoDocMov":"I","NumDoc":"%1","RigaMov":"00040","DepDocOrig":"001","DataDocOrig":"%2","CodCausale":"245","QtaMov":6})");
    QString errore;
    ASSERT_TRUE(azienda->carica((movimento.arg(QStringLiteral("000501"), QStringLiteral("20160201")) + u'\n' +
                                 movimento.arg(QStringLiteral("000502"), QStringLiteral("20160101")))
                                    .toUtf8(),
                                &errore))
        << errore.toStdString();
    const EsitoProgramma e = esegui(gennaio() << QStringLiteral("option dstampa 2")
                                              << QStringLiteral("savefile ") + percorso(QStringLiteral("prova.txt"))
                                              << QStringLiteral("answer Yes") << QStringLiteral("answer Yes")
                                              << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK")
                                              << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    QStringList documenti;
    for (const QString& riga : e.log)
        if (riga.contains(QLatin1String("si riferisce ad un Formato")))
            documenti << riga.mid(riga.indexOf(QLatin1String("Documento n.:")), 20);
    EXPECT_EQ(documenti, (QStringList{QStringLiteral("Documento n.:000502I"), QStringLiteral("Documento n.:000501I")}))
        << e.log.join(u'\n').toStdString();
}

// The article the scan leaves in hand is the one of the last movement in the documents' order,
// wherever the store keeps it: a comment at the head of the register counts its quantity by that
// article's packages (six a piece here) onto the comment's card, as the register always did.
TEST_F(Programma, TheArticleInHandAfterTheScanIsTheLastDocumentsOne)
{
    QString errore;
    ASSERT_TRUE(azienda->carica(
        QByteArrayLiteral(
            R"({"type":"RecAngart","CodArt":"PK075","DescrArt":"Rosso in cartoni","GruppoMerc":"01","Capacita":0.75,"ArtConfezione":"1","PezziConfezione":6})"
            "\n"
            R"({"type":"RecMovmag","CodDep":"001","ProgrMov":"000000","CodArt":"PK075","DataReg":"20160205","DataDocMov":"20160205","TipoDocMov":"I","NumDoc":"000601","RigaMov":"00041","DepDocOrig":"001","DataDocOrig":"20991231","CodCausale":"001","QtaMov":1})"
            "\n"
            R"({"type":"RecMovmag","CodDep":"001","ProgrMov":"000000","CodArt":"-C","DataReg":"20160102","DataDocMov":"20160102","TipoDocMov":"I","NumDoc":"000100","RigaMov":"00042","CodCausale":"245","QtaMov":10,"DescrMov":"Inizio mese"})"
            "\n"
            R"({"type":"RecConart","CodDep":"001","CodArt":"-C","ChiaveAgg":"000000"})"),
        &errore))
        << errore.toStdString();
    const EsitoProgramma e = esegui(definitiva(percorso(QStringLiteral("definitivo.txt"))));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    bool trovata = false;
    for (const QJsonObject& c : dump(4)) {
        if (c.value(QLatin1String("CodArt")).toString().trimmed() != QLatin1String("-C"))
            continue;
        trovata = true;
        EXPECT_EQ(c.value(QLatin1String("QtaCarichiPrec")).toDouble(), 60);
    }
    EXPECT_TRUE(trovata);
}

// In A4 the formats beyond the eighth print in a second block: its movements are marked as the first
// block's are, each once.
TEST_F(Programma, A4DefinitivePrintMarksTheMovementsOfBothBlocks)
{
    ASSERT_TRUE(azienda->aggiungi("formati.jsonl"));
    const QString file = percorso(QStringLiteral("definitivoA4.txt"));
    QStringList script = definitiva(file);
    script.insert(2, QStringLiteral("check Formato_A4 1"));
    const EsitoProgramma e = esegui(script);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_TRUE(e.log.join(u'\n').endsWith(box(kTitolo, "information", "OK", QStringLiteral("Elaborazione terminata"))))
        << e.log.join(u'\n').toStdString();
    const QStringList stampa = righe(file);
    // The entry of a document (an expression of its date and number), as a whole line.
    const auto riga = [&](const char* documento) {
        return stampa.indexOf(QRegularExpression(QStringLiteral("\\s+\\d+\\|") + QLatin1String(documento) + QStringLiteral("\\|.*")));
    };
    const qsizetype primo = riga("27/01/16\\|000111/I"), secondo = riga("18/01/16\\|000110/I");
    EXPECT_GE(primo, 0);
    EXPECT_GT(secondo, primo) << stampa.join(u'\n').toStdString();

    const QMap<QString, QString> flag = flagMovimenti();
    for (const char* m : {"001/000101/VR075", "001/000101/VB150", "001/000102/VB150", "001/000102/-C",
                          "001/000103/VR075", "001/000104/VR100", "001/000105/SFR", "001/000106/SFR",
                          "001/000111/SFR", "001/000107/VR075", "001/000110/VR20"})
        EXPECT_EQ(flag.value(QString::fromLatin1(m)), QStringLiteral("S    S")) << m;
    for (const char* m : {"001/000099/VR075", "001/000108/VR075", "002/000201/VR075", "001/000109/VB150"})
        EXPECT_EQ(flag.value(QString::fromLatin1(m)), QString()) << m;
}

// Another user holds a bulk wine's movement of the period: its mark cannot be written, and the print,
// run to its end, stores nothing of its marks, cards, postings and progressives, and hands over
// nothing it printed.
TEST_F(Programma, AMovementAnotherUserHoldsLeavesTheDefinitivePrintStoredNotAtAll)
{
    namespace M = rec::RecMovmag;
    rec::Record tenuto(M::type);
    {
        constexpr qintptr h = 5152;
        ASSERT_EQ(host::VBInit(h), 1);
        ASSERT_GE(host::AperturaFile(h, 8, 2), 0);
        for (host::LetturaFirstRec32(h, 8, 1, tenuto.image(), QString(), 0, 0); host::SpGetErcode() == host::ErcodeFatto;
             host::LetturaNextRec32(h, 8, tenuto.image(), 1, QString(), 0, 0))
            if (tenuto.get(M::NumDoc) == QLatin1String("000106") && tenuto.get(M::CodArt).trimmed() == QLatin1String("SFR"))
                break;
        const bool trovato = host::SpGetErcode() == host::ErcodeFatto;
        host::VBEnd(h);
        ASSERT_TRUE(trovato);
    }
    const QList<QJsonObject> movimenti = dump(8), schede = dump(4), tabelle = dump(14);
    cellarix::testing::AltroUtente altro(azienda->cartellaWindows());
    ASSERT_EQ(altro.avvio(), "ready 1");
    ASSERT_EQ(altro.blocca(8, tenuto.image()), "1 0");

    const QString file = percorso(QStringLiteral("definitivo.txt"));
    const EsitoProgramma e = esegui(definitiva(file));
    altro.termina();
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QString log = e.log.join(u'\n');
    EXPECT_TRUE(log.contains(box(kTitolo, "information", "OK", QStringLiteral("Errore nella lettura dei Movimenti di magazzino "))))
        << log.toStdString();
    EXPECT_TRUE(e.log.last().contains(QStringLiteral("La stampa definitiva non è stata registrata"))) << log.toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("Elaborazione terminata")), QStringList()) << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file)) << "what was printed is not handed over";
    EXPECT_EQ(dump(8), movimenti);
    EXPECT_EQ(dump(4), schede);
    EXPECT_EQ(dump(14), tabelle);
}

// A number too wide for its column, in a line or in the summary: the definitive print stores nothing
// and ends saying which movement or format and why; the test print says the same and prints on.
TEST_F(Programma, AValueItsColumnCannotHoldStopsTheDefinitivePrintAndIsToldByTheTestPrint)
{
    struct Caso {
        const char* nome;
        const char* record;
        QString inizio;  // the box names the movement or format...
        QString fine;    // ...and the column
        bool stampante;  // the definitive print on the PDF printer, else to a text file
        bool inTesta = false;  // told as the heading is made, before the print's question
    };
    const Caso casi[] = {
        {"a line",
         R"({"type":"RecMovmag","CodDep":"001","ProgrMov":"000000","CodArt":"VR075","DataReg":"20160120","DataDocMov":"20160120","TipoDocMov":"I","NumDoc":"000901","RigaMov":"00901","StornoMov":"0","CodCausale":"245","QtaMov":900000000000000,"DescrMov":"Enorme"})",
         QStringLiteral("Il movimento doc. n. 000901/I del 20/01/2016, articolo VR075, deposito 001: il valore "),
         QStringLiteral(" non può essere stampato: non entra nei 12 caratteri della colonna \"Sfuso Litri Imbottigl.\"."),
         false},
        {"the summary",
         R"({"type":"RecConart","CodDep":"001","CodArt":"F150","ChiaveAgg":"000000","GiacenzaIniziale":2025000000000075})",
         QStringLiteral("Il formato F150, deposito 001: il valore 2025000000000075"),
         QStringLiteral(" non può essere stampato: non entra nei 18 caratteri della colonna \"Saldo Precedente\"."),
         true},
        // Past 2^53 the floating-point sum of the card's loads loses the 1: the box names the sum itself.
        {"a sum of the summary",
         R"({"type":"RecConart","CodDep":"001","CodArt":"F150","ChiaveAgg":"000000","GiacenzaIniziale":9007199254740992,"CarichiFornitore":1})",
         QStringLiteral("Il formato F150, deposito 001: il valore 9007199254740993 "),
         QStringLiteral("non può essere stampato: non entra nei 18 caratteri della colonna \"Saldo Precedente\"."),
         false},
        {"a capacity that is no number",
         R"({"type": "RecAngart", "CodArt": "F300", "DescrArt": "Formato 3 l", "GruppoMerc": "TV", "SottogruppoMerc": "FRM", "UnMisPrinc": "BT", "Capacita": "NaN"})",
         QStringLiteral("Il formato F300: il valore per la colonna \"Capacità\""),
         QStringLiteral(" non è un numero e non può essere stampato."), false, true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        azienda.reset();
        azienda = std::make_unique<prova::AziendaImbottigliamento>();
        QString errore;
        ASSERT_TRUE(azienda->carica(c.record, &errore)) << errore.toStdString();
        const auto archivi = [&] { return QList{dump(8), dump(4), dump(14)}; };
        const QList<QList<QJsonObject>> prima = archivi();

        // Nothing of it is handed over: no file made, no document in the print folder.
        const QString definitivo = percorso(QStringLiteral("definitivo.txt"));
        QStringList script = definitiva(definitivo);
        if (c.stampante)
            script.removeIf([](const QString& l) { return l.startsWith(u"savefile") || l.startsWith(u"option dstampa"); });
        const EsitoProgramma e = esegui(script);
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        ASSERT_FALSE(e.log.isEmpty());
        const QString ultimo = e.log.last();
        EXPECT_TRUE(ultimo.startsWith(box(kTitolo, "information", "OK", c.inizio))) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(ultimo.contains(c.fine + QStringLiteral("\\nLa stampa definitiva non è stata registrata")))
            << ultimo.toStdString();
        EXPECT_EQ(e.log.filter(QStringLiteral("non può essere")).size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.log.filter(QStringLiteral("Elaborazione terminata")), QStringList()) << e.log.join(u'\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(definitivo));
        EXPECT_EQ(QDir(percorso(QStringLiteral("stampe"))).entryList(QDir::Files), QStringList());
        EXPECT_TRUE(archivi() == prima) << "the refused print stored nothing";

        const QString file = percorso(QStringLiteral("registro.txt"));
        QStringList prova = gennaio() << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file;
        if (c.inTesta)
            prova << QStringLiteral("answer OK");
        const EsitoProgramma p = esegui(prova << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK")
                                              << QStringLiteral("close"));
        ASSERT_EQ(p.stato, 0) << p.log.join(u'\n').toStdString() << p.errori.toStdString();
        const QStringList detti = p.log.filter(QStringLiteral("non può essere"));
        ASSERT_EQ(detti.size(), 1) << p.log.join(u'\n').toStdString();
        EXPECT_TRUE(detti[0].startsWith(box(kTitolo, "information", "OK", c.inizio))) << detti[0].toStdString();
        EXPECT_TRUE(detti[0].endsWith(c.fine)) << detti[0].toStdString();
        EXPECT_EQ(p.log.last(), box(kTitolo, "information", "OK", QStringLiteral("Elaborazione terminata")));
        const QString stampato = righe(file).join(u'\n');
        EXPECT_TRUE(stampato.contains(QLatin1String("R I E P I L O G O"))) << stampato.toStdString();
        EXPECT_TRUE(stampato.contains(QLatin1String("000111/I"))) << stampato.toStdString();
        EXPECT_FALSE(stampato.contains(QRegularExpression(QStringLiteral("\\b(NAN|INF)\\b")))) << stampato.toStdString();
    }
}

// The summary line of a format in a printout; empty when none.
QString rigaRiepilogo(const QStringList& stampa, const char* formato)
{
    for (const QString& r : stampa)
        if (r.startsWith(QLatin1String(formato)) && r.contains(QLatin1String("|001 |")))
            return r;
    return QString();
}

// The bottles of a format add up past 32 bits: 21,500 lines of 99,999 bottles print and post their
// true total, and nothing is said.
TEST_F(Programma, TheBottlesOfAFormatAddUpPast32Bits)
{
    QByteArray dati;
    for (int i = 0; i < 21500; ++i)
        dati += QStringLiteral(
                     R"({"type":"RecMovmag","CodDep":"001","ProgrMov":"000000","CodArt":"VR075","DataReg":"20160121","DataDocMov":"20160121","TipoDocMov":"I","NumDoc":"%1","RigaMov":"00030","StornoMov":"0","CodCausale":"245","QtaMov":99999,"DescrMov":"Rosso della Casa 0,75"})")
                     .arg(300000 + i)
                     .toUtf8() +
                 '\n';
    QString errore;
    ASSERT_TRUE(azienda->carica(dati, &errore)) << errore.toStdString();
    // 920 bottles of the fixture's own, on a previous balance of 600.
    const QString totali = QStringLiteral("|        2149979420|        2149980020|");

    const QString file = percorso(QStringLiteral("registro.txt"));
    const EsitoProgramma p = esegui(gennaio() << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file
                                              << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK")
                                              << QStringLiteral("close"));
    ASSERT_EQ(p.stato, 0) << p.log.join(u'\n').toStdString() << p.errori.toStdString();
    EXPECT_EQ(p.log.filter(QStringLiteral("non può essere")), QStringList());
    EXPECT_EQ(p.log.last(), box(kTitolo, "information", "OK", QStringLiteral("Elaborazione terminata")));
    const QString riga = rigaRiepilogo(righe(file), "F075");
    EXPECT_TRUE(riga.contains(totali)) << riga.toStdString();

    const QString definitivo = percorso(QStringLiteral("definitivo.txt"));
    const EsitoProgramma d = esegui(definitiva(definitivo));
    ASSERT_EQ(d.stato, 0) << d.log.join(u'\n').toStdString() << d.errori.toStdString();
    EXPECT_EQ(d.log.last(), box(kTitolo, "information", "OK", QStringLiteral("Elaborazione terminata")));
    EXPECT_TRUE(rigaRiepilogo(righe(definitivo), "F075").contains(totali));
    QMap<QString, double> postati;
    for (const QJsonObject& m : dump(8))
        if (m.value(QLatin1String("CodCausale")).toString() == QLatin1String("261"))
            postati.insert(m.value(QLatin1String("CodArt")).toString(), m.value(QLatin1String("QtaMov")).toDouble());
    EXPECT_EQ(postati, (QMap<QString, double>{{QStringLiteral("F075"), 2149979420.0}, {QStringLiteral("F100"), 20},
                                              {QStringLiteral("F150"), 120}}));
}

// A format's bottles that its posting, its summary column or 64 bits cannot hold, each line's below
// the movements' limit (reached in the summary alone, which checks no line): the definitive print
// stores nothing and ends saying which format or movement and why; the test print says the same and
// prints on.
TEST_F(Programma, BottlesAFormatCannotHoldStopTheDefinitivePrintAndAreToldByTheTestPrint)
{
    const QString movimento = QStringLiteral(
        R"({"type":"RecMovmag","CodDep":"001","ProgrMov":"000000","CodArt":"%1","DataReg":"20160121","DataDocMov":"20160121","TipoDocMov":"I","NumDoc":"%2","RigaMov":"00031","StornoMov":"0","CodCausale":"245","QtaMov":%3,"DescrMov":"Enorme"})");
    struct Caso {
        const char* nome;
        const char* articolo;
        const char* quantita;
        int righe;
        QString inizio;  // the box names the format or movement...
        QString fine;    // ...and the field or column
        const char* formato;  // the format whose summary line shows stars, when it has one
    };
    const Caso casi[] = {
        {"the posting", "VR100", "999999999999980", 1,
         QStringLiteral("Il formato F100, deposito 001: il valore 1000000000000000 non può essere memorizzato"),
         QStringLiteral(": non entra nei 15 caratteri del campo \"quantità del movimento 261\"."), nullptr},
        {"the summary's column", "VR075", "999999999999999", 1001,
         QStringLiteral("Il formato F075, deposito 001: il valore 1000999999999999919 "),
         QStringLiteral(" non può essere stampato: non entra nei 18 caratteri della colonna \"Totale Carico\"."), "F075"},
        {"negative", "VR075", "-999999999999999", 1001,
         QStringLiteral("Il formato F075, deposito 001: il valore -1000999999999998079 "),
         QStringLiteral(" non può essere stampato: non entra nei 18 caratteri della colonna \"Totale Carico\"."), "F075"},
        // 480 bottles before them, then the 9,224th passes 64 bits.
        {"64 bits", "VR075", "999999999999999", 9300,
         QStringLiteral("Il movimento doc. n. 309223/I del 21/01/2016, articolo VR075, deposito 001: il valore 9223999999999991256 "),
         QStringLiteral(" non può essere stampato: non entra nei 18 caratteri della colonna \"Totale Carico\"."), "F075"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        azienda.reset();
        azienda = std::make_unique<prova::AziendaImbottigliamento>();
        QByteArray dati;
        for (int i = 0; i < c.righe; ++i)
            dati += movimento.arg(QLatin1String(c.articolo)).arg(300000 + i).arg(QLatin1String(c.quantita)).toUtf8() + '\n';
        QString errore;
        ASSERT_TRUE(azienda->carica(dati, &errore)) << errore.toStdString();
        const auto archivi = [&] { return QList{dump(8), dump(4), dump(14)}; };
        const QList<QList<QJsonObject>> prima = archivi();

        const QString definitivo = percorso(QStringLiteral("definitivo.txt"));
        QStringList script = definitiva(definitivo);
        script.insert(2, QStringLiteral("check Solo_Riepilogo 1"));
        script.insert(script.indexOf(QStringLiteral("click CmdOK")), QStringLiteral("answer Yes"));
        const EsitoProgramma e = esegui(script);
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        ASSERT_FALSE(e.log.isEmpty());
        const QString ultimo = e.log.last();
        EXPECT_TRUE(ultimo.startsWith(box(kTitolo, "information", "OK", c.inizio))) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(ultimo.contains(c.fine + QStringLiteral("\\nLa stampa definitiva non è stata registrata")))
            << ultimo.toStdString();
        EXPECT_EQ(e.log.filter(QStringLiteral("non può essere")).size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.log.filter(QStringLiteral("Elaborazione terminata")), QStringList()) << e.log.join(u'\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(definitivo));
        EXPECT_TRUE(archivi() == prima) << "the refused print stored nothing";

        const QString file = percorso(QStringLiteral("registro.txt"));
        const EsitoProgramma p = esegui(gennaio() << QStringLiteral("check Solo_Riepilogo 1")
                                                  << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file
                                                  << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK")
                                                  << QStringLiteral("close"));
        ASSERT_EQ(p.stato, 0) << p.log.join(u'\n').toStdString() << p.errori.toStdString();
        const QStringList detti = p.log.filter(QStringLiteral("non può essere"));
        ASSERT_EQ(detti.size(), 1) << p.log.join(u'\n').toStdString();
        EXPECT_TRUE(detti[0].startsWith(box(kTitolo, "information", "OK", c.inizio))) << detti[0].toStdString();
        EXPECT_TRUE(detti[0].endsWith(c.fine)) << detti[0].toStdString();
        EXPECT_EQ(p.log.last(), box(kTitolo, "information", "OK", QStringLiteral("Elaborazione terminata")));
        const QStringList stampa = righe(file);
        EXPECT_TRUE(rigaRiepilogo(stampa, "F150").contains(QLatin1String("|               120|")))
            << stampa.join(u'\n').toStdString();
        if (c.formato) {
            EXPECT_TRUE(rigaRiepilogo(stampa, c.formato).contains(QLatin1String("|******************|")))
                << stampa.join(u'\n').toStdString();
        }
    }
}

TEST_F(Programma, ARefusedPostingWritesNothingForItsFormat)
{
    azienda.reset();
    azienda = std::make_unique<prova::AziendaImbottigliamento>(QStringList{QStringLiteral("\"CodCaum\": \"261\"")});
    const EsitoProgramma e = esegui(definitiva(percorso(QStringLiteral("definitivo.txt"))));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    QStringList rifiuti;
    for (const QString& r : e.log)
        if (r.contains(QLatin1String("Non e' stato possibile")))
            rifiuti << r;
    // Each with the library's reason; the run goes on and stores the deposit's progressives.
    const auto rifiuto = [](const char* formato) {
        return box(kTitolo, "information", "OK",
                   QStringLiteral("Non e' stato possibile creare il movimento con la causale 261 per il Formato ") +
                       QString::fromLatin1(formato) +
                       QStringLiteral("\\n Non esiste il Codice  Causale di Magazzino  Nell'Archivio  TABCOM(caumag)  ."));
    };
    EXPECT_EQ(rifiuti, (QStringList{rifiuto("F075         "), rifiuto("F150         "), rifiuto("F100         ")}));
    for (const QJsonObject& m : dump(8)) {
        EXPECT_NE(m.value(QLatin1String("CodCausale")).toString(), QStringLiteral("261"));
        EXPECT_NE(m.value(QLatin1String("NumDoc")).toString(), QStringLiteral("999999"));
    }
    bool trovato = false;
    for (const QJsonObject& d : dump(14)) {
        if (d.value(QLatin1String("CodTabella")).toString() == QLatin1String("DP") &&
            d.value(QLatin1String("CodDeposito")).toString() == QLatin1String("001")) {
            trovato = true;
            EXPECT_EQ(d.value(QLatin1String("UltRigaReg")).toString(), QStringLiteral("    000077    000048    000009"));
        }
    }
    EXPECT_TRUE(trovato);
}

TEST_F(Programma, RegisterParametersStoreTheEditedProgressives)
{
    const EsitoProgramma e = esegui({QStringLiteral("answer Yes"), QStringLiteral("click Par_Reg"),
                                     QStringLiteral("set Parametri_Input_0 000060"),
                                     QStringLiteral("set Parametri_Input_1 15032016"), QStringLiteral("click OkOpzioni"),
                                     QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_TRUE(e.log.join(u'\n').contains(QLatin1String("Variazione Parametri Registro\tnone\tYesNo\tLa Variazione")));
    bool trovato = false;
    for (const QJsonObject& d : dump(14)) {
        if (d.value(QLatin1String("CodTabella")).toString() != QLatin1String("DP") ||
            d.value(QLatin1String("CodDeposito")).toString() != QLatin1String("001"))
            continue;
        trovato = true;
        EXPECT_EQ(d.value(QLatin1String("UltStampaReg")).toString(), QStringLiteral("  30062015  15032016  31032015"));
        EXPECT_EQ(d.value(QLatin1String("UltRigaReg")).toString(), QStringLiteral("    000077    000060    000009"));
    }
    EXPECT_TRUE(trovato);
}

TEST_F(Programma, ReprintOptionMakesEveryRunATestPrintOfAllMovements)
{
    azienda->opzioni({QStringLiteral("STAMPA_REGISTRICANTIN=SI")});
    const QString file = percorso(QStringLiteral("ristampa.txt"));
    QStringList script = definitiva(file);
    script.removeOne(QStringLiteral("answer Yes"));  // one question instead of the definitive print's two
    const EsitoProgramma e = esegui(script);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QString log = e.log.join(u'\n');
    EXPECT_TRUE(log.contains(QLatin1String("Ristampa Movimenti\tnone\tYesNo\tQuesta procedura")));
    EXPECT_FALSE(log.contains(QLatin1String("Stampa Definitiva")));
    const QString stampa = righe(file).join(u'\n');
    EXPECT_TRUE(stampa.contains(QLatin1String("STAMPA DI PROVA")));
    EXPECT_FALSE(stampa.contains(QLatin1String("STAMPA DEFINITIVA")));
    // The movement registered before comes again; the previous balances are not shown.
    EXPECT_TRUE(stampa.contains(QLatin1String("|Gia' registrato")));
    EXPECT_TRUE(stampa.contains(QLatin1String("F075         |Formato 0,75 l                      |001 |                 0|")));
    for (const QString& f : flagMovimenti())
        EXPECT_TRUE(f.isEmpty() || f == QLatin1String("S    S")) << f.toStdString();
    EXPECT_EQ(flagMovimenti().value(QStringLiteral("001/000101/VR075")), QString());
}


// Killed at any moment, the definitive print leaves nothing behind: the rerun prints the same period
// with the same numbering and stores what one whole run stores. Two at once: the second waits for the first.
testing::ProvaInterruzioni definitivaDaInterrompere()
{
    testing::ProvaInterruzioni p;
    p.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMRBOT");
    p.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    p.azienda = [] { return std::make_unique<prova::AziendaImbottigliamento>(); };
    p.script = [](const QString& file) { return definitiva(file); };
    p.fileArchivio = {4, 8, 14};
    p.interrottaDetta = true;
    return p;
}

// Killed at any of its points, the definitive print is completed exactly by a rerun. One case a point:
// a run of them all takes longer than a test's time limit on a busy machine.
class InterruzioneAUnPunto : public ::testing::TestWithParam<const char*> {};

TEST_P(InterruzioneAUnPunto, AKilledDefinitivePrintIsCompletedExactlyByARerun)
{
    const QStringList guasti = testing::VerificaInterruzione(definitivaDaInterrompere(), QString::fromLatin1(GetParam()));
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Punti, InterruzioneAUnPunto,
                         ::testing::Values("marca:1", "marca:5", "registrazione:1", "registrazione:3", "progressivo:1"),
                         [](const auto& i) { return testing::NomeMomento(i.param); });

// Killed a while after it took the store, wherever that falls, the same; a run may outlive the times.
TEST(Interruzioni, AKilledDefinitivePrintIsCompletedExactlyByARerun)
{
    const QStringList guasti =
        testing::VerificaInterruzioni(definitivaDaInterrompere(), {QStringLiteral("tempo:0"), QStringLiteral("tempo:5")});
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
}

// Killed just before, during and right after its commit, the print has written every line of its
// printout: once stored, a rerun has nothing more to print.
INSTANTIATE_TEST_SUITE_P(AlCommit, InterruzioneAUnPunto, ::testing::Values("completata:1", "sincronia:1", "conferma:1"),
                         [](const auto& i) { return testing::NomeMomento(i.param); });

// Another program takes the store between the print's note and its unit: the print is refused, says
// so, and is never told as interrupted.
TEST(Interruzioni, APrintRefusedAfterItsNoteIsNeverToldAsInterrupted)
{
    const QStringList guasti = testing::VerificaStampaRifiutata(definitivaDaInterrompere());
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
}

TEST(Interruzioni, TwoDefinitivePrintsAtOnceTheSecondWaitsForTheFirst)
{
    const QStringList guasti = testing::VerificaDueInsieme(definitivaDaInterrompere());
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
}

// A test print whose output cannot be completed (a full disk; a file that cannot be replaced) ends in
// one box naming the file: the program goes on, the file is as it was, nothing is left beside it.
TEST_F(Programma, ATestPrintThatCannotBeCompletedIsToldAndLeavesTheFile)
{
    testing::ProvaStampaFallita p;
    p.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMRBOT");
    p.azienda = azienda.get();
    p.script = [](const QString& file) {
        return gennaio() << QStringLiteral("check Stampa_Riga3 1") << QStringLiteral("option dstampa 2")
               << QStringLiteral("savefile ") + file << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK");
    };
    const QStringList errori = testing::VerificaStampeFallite(p);
    EXPECT_TRUE(errori.isEmpty()) << errori.join(u'\n').toStdString();
}

// A second definitive print in one sitting goes on from the line and date the first one stored, as
// it does after a start of its own.
TEST(Sessione, PrintsInOneSittingDoWhatTheyDoEachAfterAStart)
{
    const auto definitiva = [](const char* fine) {
        return [=](const QString& file) {
            return QStringList{QStringLiteral("set TDataF ") + QLatin1String(fine), QStringLiteral("key TDataF Tab"),
                               QStringLiteral("option tstampa 1"),  QStringLiteral("option dstampa 2"),
                               QStringLiteral("savefile ") + file,  QStringLiteral("answer Yes"),
                               QStringLiteral("answer Yes"),        QStringLiteral("answer Yes"),
                               QStringLiteral("click CmdOK")};
        };
    };
    registri::prova::Sessione s;
    s.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMRBOT");
    s.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    s.azienda = [] { return std::make_unique<prova::AziendaImbottigliamento>(); };
    s.corse = {definitiva("31/01/2016"), definitiva("29/02/2016")};
    s.fileArchivio = {4, 8, 14};
    QList<QByteArray> stampe;
    const QStringList guasti = registri::prova::ConfrontaSessioni(s, &stampe);
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
    const QString febbraio = cp1252::decode(stampe.value(1));
    // January ended on line 48 and its last date, 27/01/2016.
    EXPECT_TRUE(febbraio.contains(QLatin1String("Da Data: 28/01/2016"))) << febbraio.toStdString();
    EXPECT_TRUE(febbraio.contains(QLatin1String("\r\n    49|05/02/16|"))) << febbraio.toStdString();
}

// Two workstations, one deposit. A's form waits on the first question of its definitive print of
// January while B prints the first days of the same period. Confirmed, A numbers from the line B
// stored: printouts and store as if B had printed first and A after it; and A says, at its end,
// from which line it went on.
TEST(NelFrattempo, APrintWhoseFormWaitedNumbersFromWhatIsStoredWhenItTakesTheCompany)
{
    const QString programma = QStringLiteral(CELLARIX_BIN_DIR "/VELMRBOT");
    const auto stampa = [](const char* al, const QString& file) {
        return QStringList{QStringLiteral("set TData 01/01/2016"), QStringLiteral("key TData Tab"),
                           QStringLiteral("set TDataF ") + QLatin1String(al), QStringLiteral("key TDataF Tab"),
                           QStringLiteral("option tstampa 1"), QStringLiteral("option dstampa 2"),
                           QStringLiteral("savefile ") + file, QStringLiteral("answer Yes"),
                           QStringLiteral("answer Yes"), QStringLiteral("answer Yes"),
                           QStringLiteral("click CmdOK")};
    };
    registri::prova::NelFrattempo n;
    n.eseguibile = programma;
    n.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    n.azienda = [] { return std::make_unique<prova::AziendaImbottigliamento>(); };
    n.stampa = [&](const QString& file) { return stampa("31/01/2016", file); };
    n.punto = QStringLiteral("finestra:1");
    n.altro = registri::prova::AltraStampa(programma, [&](const QString& file) { return stampa("10/01/2016", file); });
    n.fileArchivio = {4, 8, 14};
    const registri::prova::EsitoNelFrattempo e = registri::prova::ConfrontaNelFrattempo(n);
    EXPECT_TRUE(e.guasti.isEmpty()) << e.guasti.join(u'\n').toStdString();
    EXPECT_EQ(e.avvisi, QStringList{QStringLiteral("BOX\t") + kTitolo + QStringLiteral(
                            "\tinformation\tOK\tNel frattempo un'altra stampa definitiva ha registrato righe del deposito "
                            "001 Cantina Centrale, o ne sono stati variati i progressivi: la stampa è proseguita dall'ultima riga "
                            "registrata, la n. 42 del 05/01/2016, e non dalla n. 40 del 31/12/2015 letta in precedenza.")})
        << e.avvisi.join(u'\n').toStdString();
    EXPECT_TRUE(cp1252::decode(e.stampa).contains(QLatin1String("\r\n    43|"))) << cp1252::decode(e.stampa).toStdString();
}

// A's register parameters form shows line 40 of 31/12/2015, read when the deposit was chosen; while
// A waits on the question before the form, B prints January definitively (line 48 of 27/01/2016).
// A types line 45 and confirms: nothing is stored over B's progressives, A is told and shown what
// is stored, and confirms that unchanged; the company is as B alone left it.
TEST(NelFrattempo, TheParametersFormStoresNothingOverProgressivesAPrintStoredMeanwhile)
{
    const QString programma = QStringLiteral(CELLARIX_BIN_DIR "/VELMRBOT");
    registri::prova::NelFrattempo n;
    n.eseguibile = programma;
    n.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    n.azienda = [] { return std::make_unique<prova::AziendaImbottigliamento>(); };
    n.stampa = [](const QString&) {
        return QStringList{QStringLiteral("answer Yes"), QStringLiteral("click Par_Reg"),
                           QStringLiteral("set Parametri_Input_0 000045"), QStringLiteral("click OkOpzioni"),
                           QStringLiteral("click OkOpzioni")};
    };
    n.punto = QStringLiteral("finestra:1");
    n.altro = registri::prova::AltraStampa(programma, [](const QString& file) {
        QStringList script = definitiva(file);
        script.removeLast();  // "close", which the other workstation's run adds
        return script;
    });
    n.fileArchivio = {8, 14};
    registri::prova::ControllaParametriNonSalvati(n, QStringLiteral("001 Cantina Centrale"),
                                                  QStringLiteral("Progressivo Riga del Registro da 000040 a 000048; "
                                                                 "Data Ultima Stampa bollato da 31/12/2015 a 27/01/2016"));
}

}  // namespace
}  // namespace cellarix::velmrbot
