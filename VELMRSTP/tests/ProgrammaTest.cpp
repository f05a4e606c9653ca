// VELMRSTP run as a user runs it, offscreen through the UI script driver, on the test company: the
// test print to a text file, the definitive print and what it changed in the host files, the control
// print (which changes nothing), and the refusals of the print run.
#include "VELMRSTP/tests/Azienda.h"
#include "registers/tests/NelFrattempo.h"
#include "registers/tests/Sessione.h"
#include "shared/codec/Cp1252.h"
#include "testing/AltroUtente.h"
#include "testing/Interruzioni.h"
#include "testing/Programma.h"
#include "testing/StampaFallita.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <memory>

#include <sys/stat.h>

namespace cellarix::velmrstp {
namespace {

using testing::EsitoProgramma;

const QString kTitolo = QStringLiteral("Registro Contrassegni Iva");

class Programma : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString(); }

    QString percorso(const QString& nome) const { return QDir(azienda.root()).filePath(nome); }
    EsitoProgramma esegui(const QStringList& script)
    {
        return testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMRSTP"), azienda, script);
    }
    QList<QJsonObject> dump(int file) const
    {
        return testing::DumpFile(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), azienda, file);
    }
    // The records of a host file, those of type tipo, keyed by the given fields.
    QMap<QString, QJsonObject> record(int file, const QString& tipo, const QStringList& chiave) const
    {
        QMap<QString, QJsonObject> r;
        for (const QJsonObject& o : dump(file)) {
            if (o.value(QStringLiteral("type")).toString() != tipo)
                continue;
            QStringList k;
            for (const QString& c : chiave)
                k << o.value(c).toVariant().toString().trimmed();
            r.insert(k.join(u'/'), o);
        }
        return r;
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
    static QString info(const QString& testo) { return box(kTitolo, "information", "OK", testo); }
    static QString nonAmmesso()
    {
        return info(QStringLiteral("L'Articolo VA075         riporta un contrassegno Iva non ammesso"));
    }
    static QString precedenti()
    {
        return box(QStringLiteral("Attenzione!"), "none", "YesNo",
                   QStringLiteral("Ci sono n.0001 movimenti con data registrazione \\nminore del 01/01/2026 Prosegui ?"));
    }

    prova::AziendaContrassegni azienda;
};

// January 2026 of deposit 001, whose start date comes from its last definitive print.
QStringList gennaio()
{
    return {QStringLiteral("set TdataF 31/01/2026"), QStringLiteral("key TdataF Tab")};
}

// The definitive print of January to a text file (to the printer it selects, without one), every
// question answered Yes.
QStringList definitiva(const QString& file = {})
{
    QStringList script = gennaio() << QStringLiteral("option Tstampa 1");
    if (!file.isEmpty())
        script << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file;
    return script << QStringLiteral("answer Yes") << QStringLiteral("answer Yes") << QStringLiteral("answer OK")
                  << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK") << QStringLiteral("close");
}

TEST_F(Programma, TestPrintToATextFile)
{
    const QString file = percorso(QStringLiteral("registro.txt"));
    const auto prima = dump(8);
    const EsitoProgramma e = esegui(gennaio() << QStringLiteral("option dstampa 2")
                                              << QStringLiteral("savefile ") + file << QStringLiteral("answer OK")
                                              << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK")
                                              << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 7) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[0].endsWith(QStringLiteral("\tReTf.txt\tTXT\t") + file + QStringLiteral("\t*.txt"))) << e.log[0].toStdString();
    EXPECT_EQ(e.log.mid(1), (QStringList{QStringLiteral("BEEP"), nonAmmesso(), QStringLiteral("BEEP"), precedenti(),
                                         QStringLiteral("BEEP"), info(QStringLiteral("Elaborazione terminata"))}));
    prova::aggiornaAtteso("prova.txt", righe(file));
    EXPECT_EQ(righe(file), prova::atteso("prova.txt"));
    EXPECT_EQ(dump(8), prima);
}

TEST_F(Programma, DefinitivePrintMarksPostsAndStoresTheProgressives)
{
    const QString file = percorso(QStringLiteral("definitiva.txt"));
    const EsitoProgramma e =
        esegui(definitiva(file));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log.last(), info(QStringLiteral("Elaborazione terminata"))) << e.log.join(u'\n').toStdString();
    EXPECT_FALSE(e.log.join(u'\n').contains(QLatin1String("Non e' stato possibile"))) << e.log.join(u'\n').toStdString();

    // The printed movements (flags as the data tool lists them, without trailing blanks): "S" at 7 ("c" where the trade register had its "C"), "S" at 1 with the
    // card brought up to date; the others as they were.
    const auto mov = record(8, QStringLiteral("RecMovmag"), {QStringLiteral("ProgrMov"), QStringLiteral("CodCausale")});
    const auto flag = [&](const char* chiave) {
        return mov.value(QLatin1String(chiave)).value(QStringLiteral("FlagRegistri")).toString();
    };
    EXPECT_EQ(flag("000001/001"), QStringLiteral("S     S"));
    EXPECT_EQ(flag("000002/002"), QStringLiteral("S     S"));
    EXPECT_EQ(flag("000003/002"), QStringLiteral("S     S"));
    EXPECT_EQ(flag("000004/002"), QStringLiteral("S     S"));
    EXPECT_EQ(flag("000006/001"), QStringLiteral("S     S"));
    EXPECT_EQ(flag("000007/001"), QStringLiteral("S     c"));
    for (const char* fuori : {"000005/002", "000009/002", "000010/002", "000011/001", "000013/010", "000014/002"})
        EXPECT_EQ(flag(fuori).trimmed(), QString()) << fuori;

    // The adjusting movements of the sale stamp: its stamped articles loaded 54 and unloaded 36.
    const auto rettifica = [&](const char* causale) {
        for (const QJsonObject& o : mov)
            if (o.value(QStringLiteral("CodArt")).toString().trimmed() == QLatin1String("CIV075") &&
                o.value(QStringLiteral("CodCausale")).toString() == QLatin1String(causale))
                return o;
        return QJsonObject();
    };
    for (const auto& [causale, quantita] : {std::pair{"261", 54.0}, std::pair{"262", 36.0}}) {
        const QJsonObject r = rettifica(causale);
        ASSERT_FALSE(r.isEmpty()) << causale;
        EXPECT_EQ(r.value(QStringLiteral("QtaMov")).toDouble(), quantita);
        EXPECT_EQ(r.value(QStringLiteral("DataReg")).toString(), QStringLiteral("20260116"));
        EXPECT_EQ(r.value(QStringLiteral("NumDoc")).toString(), QStringLiteral("999999"));
        EXPECT_EQ(r.value(QStringLiteral("TipoDocMov")).toString(), QStringLiteral("T"));
        EXPECT_EQ(r.value(QStringLiteral("FlagRegistri")).toString(), QStringLiteral("SNN   S"));
    }
    // The purchase stamp moved by itself: nothing to adjust.
    for (const QJsonObject& o : mov)
        EXPECT_FALSE(o.value(QStringLiteral("CodArt")).toString().trimmed() == QLatin1String("CIA075") &&
                     o.value(QStringLiteral("NumDoc")).toString() == QLatin1String("999999"))
            << "posted on the purchase stamp";

    const auto schede = record(4, QStringLiteral("RecConart"), {QStringLiteral("CodDep"), QStringLiteral("CodArt")});
    const auto prog = [&](const char* art, const char* campo) {
        return schede.value(QStringLiteral("001/") + QLatin1String(art)).value(QLatin1String(campo)).toDouble();
    };
    EXPECT_EQ(prog("VR075", "QtaCarichiPrec"), 100 + 6 + 12 + 36);
    EXPECT_EQ(prog("VR075", "ValCarichiPrec"), 30);
    EXPECT_EQ(prog("VR075", "QtaScarichiPrec"), 10 + 24);
    EXPECT_EQ(prog("VR075", "ValScarichiPrec"), 120);
    EXPECT_EQ(prog("VS6", "QtaScarichiPrec"), 2);
    EXPECT_EQ(prog("CIA075", "QtaCarichiPrec"), 600);

    // Slot 23: the last registration date printed and the last line; the other registers' untouched.
    const auto depositi = record(14, QStringLiteral("RecDeposito"), {QStringLiteral("CodDeposito")});
    EXPECT_EQ(depositi.value(QStringLiteral("001")).value(QStringLiteral("UltStampaReg")).toString(),
              QStringLiteral("  15062025            16012026"));
    EXPECT_EQ(depositi.value(QStringLiteral("001")).value(QStringLiteral("UltRigaReg")).toString(),
              QStringLiteral("    000077              000151"));
    EXPECT_EQ(depositi.value(QStringLiteral("002")).value(QStringLiteral("UltStampaReg")).toString().trimmed(), QString());

    // The same summary as the test print's, but definitive.
    const QStringList righe = Programma::righe(file);
    EXPECT_TRUE(righe.contains(QStringLiteral("10  |Contrassegni vendite 0,75        |001 |          |          |          |          |      300 |       54 |       36 |      318 |")))
        << righe.join(u'\n').toStdString();
}

// A number its column cannot hold, on a line or in the summary: the definitive print stores nothing
// and ends saying which movement or stamp and why; the test print says the same and prints on.
struct Eccesso {
    const char* nome;
    const char* record;
    const char* motivo;
};

void PrintTo(const Eccesso& e, std::ostream* os)
{
    *os << e.nome;
}

class Colonne : public Programma, public ::testing::WithParamInterface<Eccesso> {};

TEST_P(Colonne, AValueItsColumnCannotHoldStopsTheDefinitivePrintAndIsToldByTheTestPrint)
{
    QString errore;
    ASSERT_TRUE(azienda.carica(GetParam().record, &errore)) << errore.toStdString();
    const QString motivo = QString::fromUtf8(GetParam().motivo);
    const auto archivi = [&] { return QList{dump(8), dump(4), dump(14)}; };
    const QList<QList<QJsonObject>> prima = archivi();

    // On the PDF printer: the refused print leaves no document in the print folder.
    const EsitoProgramma e = esegui(definitiva());
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log.last(), info(motivo + QStringLiteral("\\nLa stampa definitiva non è stata registrata: nessun "
                                                         "movimento è stato segnato come stampato e i progressivi "
                                                         "sono rimasti invariati.")))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("non può essere")).size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("Elaborazione terminata")), QStringList()) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(QDir(percorso(QStringLiteral("stampe"))).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(archivi() == prima) << "the refused print stored nothing";

    const QString file = percorso(QStringLiteral("registro.txt"));
    const EsitoProgramma p = esegui(gennaio() << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file
                                              << QStringLiteral("answer OK") << QStringLiteral("answer Yes")
                                              << QStringLiteral("click CmdOK") << QStringLiteral("close"));
    ASSERT_EQ(p.stato, 0) << p.log.join(u'\n').toStdString() << p.errori.toStdString();
    EXPECT_EQ(p.log.filter(QStringLiteral("non può essere")), QStringList{info(motivo)}) << p.log.join(u'\n').toStdString();
    EXPECT_EQ(p.log.last(), info(QStringLiteral("Elaborazione terminata")));
    const QString stampato = righe(file).join(u'\n');
    EXPECT_TRUE(stampato.contains(QLatin1String("R I E P I L O G O"))) << stampato.toStdString();
    EXPECT_TRUE(stampato.contains(QLatin1String("Contrassegni acquisti 0,75"))) << stampato.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Programma, Colonne,
    ::testing::Values(
        // Three billion stamps: beyond the register's whole numbers.
        Eccesso{"ALine",
                R"({"type":"RecMovmag","CodDep":"001","ProgrMov":"000901","CodArt":"VR075","DataReg":"20260120","DataDocMov":"20260120","TipoDocMov":"F","NumDoc":"000901","RigaMov":"00901","CodCausale":"002","QtaMov":3000000000,"CodClFo":10,"IndClFo":"1"})",
                "Il movimento doc. n. 000901/F del 20/01/2026, articolo VR075, deposito 001: il valore 3000000000 non "
                "può essere stampato: la colonna \"Compravendita Scarico\" tiene i numeri interi da -999999999 a "
                "999999999."},
        // Three of nine hundred million each beside the deposit's 36: each line fits, their total does not.
        Eccesso{"ATotal",
                R"({"type":"RecMovmag","CodDep":"001","ProgrMov":"000901","CodArt":"VR075","DataReg":"20260120","DataDocMov":"20260120","TipoDocMov":"F","NumDoc":"000901","RigaMov":"00901","CodCausale":"002","QtaMov":900000000,"CodClFo":10,"IndClFo":"1"}
{"type":"RecMovmag","CodDep":"001","ProgrMov":"000902","CodArt":"VR075","DataReg":"20260121","DataDocMov":"20260121","TipoDocMov":"F","NumDoc":"000902","RigaMov":"00902","CodCausale":"002","QtaMov":900000000,"CodClFo":10,"IndClFo":"1"}
{"type":"RecMovmag","CodDep":"001","ProgrMov":"000903","CodArt":"VR075","DataReg":"20260122","DataDocMov":"20260122","TipoDocMov":"F","NumDoc":"000903","RigaMov":"00903","CodCausale":"002","QtaMov":900000000,"CodClFo":10,"IndClFo":"1"})",
                "Il movimento doc. n. 000903/F del 22/01/2026, articolo VR075, deposito 001: il valore 2700000036 non "
                "può essere stampato: la colonna \"Compravendita Scarico\" tiene i numeri interi da -999999999 a "
                "999999999."},
        Eccesso{"TheSummary",
                R"({"type":"RecConart","CodDep":"001","CodArt":"CIV150","ChiaveAgg":"000000","GiacenzaIniziale":2025000000000075})",
                "Il contrassegno CIV150, deposito 001: il valore 2025000000000075 non può essere stampato: non entra "
                "nei 10 caratteri della colonna \"Compravendita Preced.\"."},
        // Thirty billion stamps loaded after the period: taken off the stock for the previous balance.
        Eccesso{"AStampMovementAfterThePeriod",
                R"({"type":"RecMovmag","CodDep":"001","ProgrMov":"000902","CodArt":"CIA075","DataReg":"20260210","DataDocMov":"20260210","TipoDocMov":"A","NumDoc":"000902","RigaMov":"00902","CodCausale":"001","QtaMov":30000000000,"CodClFo":20,"IndClFo":"2"})",
                "Il contrassegno CIA075, deposito 001: il valore -29999999250 non può essere stampato: non entra "
                "nei 10 caratteri della colonna \"Produzione Propria Preced.\"."},
        // A card's progressive that is no number.
        Eccesso{"ACardThatIsNoNumber",
                R"({"type":"RecConart","CodDep":"001","CodArt":"CIV150","ChiaveAgg":"000000","GiacenzaIniziale":"NaN"})",
                "Il contrassegno CIV150, deposito 001: il valore per la colonna \"Compravendita Preced.\" non è un "
                "numero e non può essere stampato."}),
    [](const ::testing::TestParamInfo<Eccesso>& i) { return std::string(i.param.nome); });

// While a box of the definitive print waits for the user (the movement it warns of, then its question
// before the first line), another program writes the company. The question is asked with the store
// free and the print made again with the answer given: the user sees every box once, in the same
// order, and the printout and the store are those of a print nobody waited on.
TEST_F(Programma, TheDefinitivePrintsBoxesWaitWithTheStoreFreeForOtherPrograms)
{
    const QString programma = QStringLiteral(CELLARIX_BIN_DIR "/VELMRSTP");
    // Cards, movements and the tables that keep the deposit's progressives.
    const auto archivio = [](const prova::AziendaContrassegni& a) {
        QList<QJsonObject> r;
        for (int file : {4, 8, 14})
            r << testing::DumpFile(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), a, file);
        return r;
    };
    const QString atteso = percorso(QStringLiteral("definitiva.txt"));
    const EsitoProgramma solo = esegui(definitiva(atteso));
    ASSERT_EQ(solo.stato, 0) << solo.log.join(u'\n').toStdString() << solo.errori.toStdString();
    // The first two boxes are the questions before the print; then the warning and the question.
    ASSERT_EQ(solo.log.filter(QStringLiteral("BOX\t")).mid(2, 2), (QStringList{nonAmmesso(), precedenti()}))
        << solo.log.join(u'\n').toStdString();
    for (const char* punto : {"finestra:3", "finestra:4"}) {
        SCOPED_TRACE(punto);
        prova::AziendaContrassegni a;
        const QString file = QDir(a.root()).filePath(QStringLiteral("definitiva.txt"));
        QList<QByteArray> scritture;
        bool tenuto = false;
        const EsitoProgramma e = testing::EseguiProgrammaFermato(
            programma, a, definitiva(file), QLatin1String(punto),
            [&] {
                testing::AltroUtente altro(a.cartellaWindows());
                scritture << altro.avvio() << altro.tieniArchivio() << altro.lasciaArchivio();
            },
            &tenuto);
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        EXPECT_TRUE(tenuto);
        EXPECT_EQ(scritture, (QList<QByteArray>{"ready 1", "1 0", "1 0"}));
        // Each company has a folder of its own, which the save dialog names.
        EXPECT_EQ(e.log.mid(1).replaceInStrings(a.root(), QStringLiteral("<azienda>")),
                  solo.log.mid(1).replaceInStrings(azienda.root(), QStringLiteral("<azienda>")));
        EXPECT_EQ(righe(file), righe(atteso));
        EXPECT_EQ(archivio(a), archivio(azienda));
    }
}

TEST_F(Programma, AnAdjustingMovementTheLibraryRefusesIsReportedAndNotMarked)
{
    // A sale stamp whose VAT code the company does not have: its adjusting movement cannot be posted.
    QString errore;
    ASSERT_TRUE(azienda.carica(R"({"type":"RecAngart","CodArt":"CIV500","DescrArt":"Contrassegni vendite 5","GruppoMerc":"TV","SottogruppoMerc":"CIV","UnMisSec":"10","CodIvaArt":"999"}
{"type":"RecAngart","CodArt":"V500","DescrArt":"Rosso 5 litri","GruppoMerc":"01","CodContrVendita":"CIV500"}
{"type":"RecMovmag","CodDep":"001","ProgrMov":"000020","CodArt":"V500","DataReg":"20260119","DataDocMov":"20260119","NumDoc":"000120","RigaMov":"00020","CodCausale":"001","QtaMov":3}
)",
                               &errore))
        << errore.toStdString();
    const auto rigaDeposito = [&] {
        return record(14, QStringLiteral("RecDeposito"), {QStringLiteral("CodDeposito")})
            .value(QStringLiteral("001"))
            .value(QStringLiteral("UltRigaReg"))
            .toString();
    };
    const QString riga = rigaDeposito();
    const EsitoProgramma e =
        esegui(definitiva(percorso(QStringLiteral("definitiva.txt"))));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    // With the library's reason; the run goes on and stores the deposit's progressives.
    const QStringList rifiuti = e.log.filter(info(QStringLiteral("Non e' stato possibile creare il movimento con la "
                                                                 "causale 261 per IL contrassegno CIV500       \\n ")));
    ASSERT_EQ(rifiuti.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(rifiuti[0].contains(QLatin1String("TABCOM(tabiva)"))) << rifiuti[0].toStdString();
    EXPECT_NE(rigaDeposito(), riga);
    int rettifiche = 0;
    for (const QJsonObject& o : dump(8)) {
        if (o.value(QStringLiteral("NumDoc")).toString() != QLatin1String("999999"))
            continue;
        EXPECT_EQ(o.value(QStringLiteral("CodArt")).toString().trimmed(), QStringLiteral("CIV075"));
        ++rettifiche;
    }
    EXPECT_EQ(rettifiche, 2);
}

TEST_F(Programma, ControlPrintComparesAndChangesNothing)
{
    const QString file = percorso(QStringLiteral("verifica.txt"));
    const auto movimenti = dump(8);
    const auto schede = dump(4);
    const auto tabelle = dump(14);
    const EsitoProgramma e = esegui(gennaio() << QStringLiteral("option Tstampa 2") << QStringLiteral("option dstampa 2")
                                              << QStringLiteral("answer OK") << QStringLiteral("savefile ") + file
                                              << QStringLiteral("answer Yes") << QStringLiteral("answer OK")
                                              << QStringLiteral("answer Yes") << QStringLiteral("answer OK")
                                              << QStringLiteral("click CmdOK") << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    ASSERT_GE(e.log.size(), 2);
    EXPECT_EQ(e.log[1], info(QStringLiteral("La stampa di controllo Esistenza Contrassegni è sempre all'ultima operazione "
                                            "di magazzino; indipendentemente dal periodo selezionato")));
    EXPECT_EQ(e.log.filter(QLatin1String("riporta un contrassegno Iva inesistente")),
              (QStringList{box(QStringLiteral("Attenzione!"), "none", "YesNo",
                               QStringLiteral("L'Articolo SF01          riporta un contrassegno Iva inesistente\\n Prosegui ?")),
                           box(QStringLiteral("Attenzione!"), "none", "YesNo",
                               QStringLiteral("L'Articolo VX075         riporta un contrassegno Iva inesistente\\n Prosegui ?"))}))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log.last(), info(QStringLiteral("Elaborazione terminata")));
    prova::aggiornaAtteso("verifica.txt", righe(file));
    EXPECT_EQ(righe(file), prova::atteso("verifica.txt"));
    EXPECT_EQ(dump(8), movimenti);
    EXPECT_EQ(dump(4), schede);
    EXPECT_EQ(dump(14), tabelle);
}

TEST_F(Programma, NoToAnUnknownStampEndsTheControlPrintOnly)
{
    const QString file = percorso(QStringLiteral("verifica.txt"));
    // After the No the window is still there: a test print follows in the same session.
    const QString prova = percorso(QStringLiteral("prova.txt"));
    const EsitoProgramma e =
        esegui(gennaio() << QStringLiteral("option Tstampa 2") << QStringLiteral("option dstampa 2")
                         << QStringLiteral("answer OK") << QStringLiteral("savefile ") + file
                         << QStringLiteral("answer No") << QStringLiteral("click CmdOK")
                         << QStringLiteral("option Tstampa 0") << QStringLiteral("savefile ") + prova
                         << QStringLiteral("answer OK") << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK")
                         << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    // The control print printed nothing: no file is made.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(righe(prova), prova::atteso("prova.txt"));
}

TEST_F(Programma, PlainTextDateFields)
{
    // An empty start is refused where it stands; "d" gives today, which then lies after the end typed.
    const EsitoProgramma e = esegui({QStringLiteral("set TData "), QStringLiteral("key TData Tab"),
                                     QStringLiteral("key TData d"), QStringLiteral("set TdataF 1/1/20"),
                                     QStringLiteral("key TdataF Tab"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    EXPECT_EQ(e.log, (QStringList{QStringLiteral("BEEP"), QStringLiteral("BEEP"),
                                  info(QStringLiteral("La Data Finale deve essere superiore alla data Iniziale"))}))
        << e.log.join(u'\n').toStdString();
}

// An options file that is there and is no plain file is named, and nothing is printed on the default
// options in its place.
TEST_F(Programma, AnOptionsFileThatIsNoPlainFileStopsThePrint)
{
    const QString opzioni = azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI");
    QFile::remove(opzioni);
    ASSERT_EQ(::mkfifo(QFile::encodeName(opzioni).constData(), 0600), 0);
    const auto prima = dump(8);
    const EsitoProgramma e = esegui(gennaio() << QStringLiteral("option Tstampa 1") << QStringLiteral("click CmdOK")
                                              << QStringLiteral("close"));
    ASSERT_FALSE(testing::CorsaMancata(e)) << e.log.join(u'\n').toStdString();
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log, (QStringList{QStringLiteral("BEEP"),
                                  info(QStringLiteral("Il file ") + opzioni +
                                       QStringLiteral(" non può essere letto: non è un file ordinario: è una pipe. "
                                                      "Impossibile proseguire."))}))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(dump(8), prima);
}

TEST_F(Programma, RefusalsOfThePrintRun)
{
    // A working deposit never printed: its start date is empty and none is kept from deposit 001.
    azienda.opzioni({QStringLiteral("DEPOSITODILAVOROORDIN=002")});
    EsitoProgramma e = esegui({QStringLiteral("click CmdOK"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    EXPECT_EQ(e.log, (QStringList{QStringLiteral("BEEP"), info(QStringLiteral("Il Periodo di Stampa e' obbligatorio"))}))
        << e.log.join(u'\n').toStdString();

    // An inverted period; a definitive print declined at its first question, with the summary-only
    // warning in it.
    azienda.opzioni({});
    e = esegui({QStringLiteral("set TdataF 31/12/2025"), QStringLiteral("key TdataF Tab"), QStringLiteral("click CmdOK"),
                QStringLiteral("set TdataF 31/01/2026"), QStringLiteral("key TdataF Tab"),
                QStringLiteral("option Tstampa 1"), QStringLiteral("check Solo_Riepilogo 1"), QStringLiteral("answer No"),
                QStringLiteral("click CmdOK"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    EXPECT_EQ(e.log, (QStringList{
                         QStringLiteral("BEEP"),
                         info(QStringLiteral("La Data Finale deve essere superiore alla data Iniziale")),
                         QStringLiteral("BEEP"),
                         info(QStringLiteral("Il Periodo di Stampa richiesto e' incoerente")),
                         QStringLiteral("BEEP"),
                         box(QStringLiteral("Stampa Definitiva"), "none", "YesNo",
                             QStringLiteral("Per il corretto funzionamento di questa operazione e' necessario che gli "
                                            "archivi\\nnon siano utilizzati da nessun altro utente.\\n\\nAttenzione!!! "
                                            "E' selezionata la stampa del Solo Riepilogo.\\n\\nVuoi Continuare ?")),
                     }))
        << e.log.join(u'\n').toStdString();

    // A reprint is a test print whatever the kind chosen, and asks first.
    azienda.opzioni({QStringLiteral("STAMPA_REGISTRICANTIN=SI")});
    e = esegui(gennaio() << QStringLiteral("option Tstampa 1") << QStringLiteral("answer No")
                         << QStringLiteral("click CmdOK") << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    EXPECT_EQ(e.log, (QStringList{
                         QStringLiteral("BEEP"),
                         box(QStringLiteral("Ristampa Movimenti"), "none", "YesNo",
                             QStringLiteral("Questa procedura esegue le seguenti operazioni sui movimenti del periodo "
                                            "selezionato:\\n- Ristampa il registro anche se gia' stampato in "
                                            "bollato\\n- La colonna SALDO PRECEDENTE del riepilogo non verrà "
                                            "valorizzata in quanto non attendibile\\nVuoi Continuare ?")),
                     }))
        << e.log.join(u'\n').toStdString();
}


// Killed at any moment, the definitive print leaves nothing behind: the rerun prints the same period
// with the same numbering and stores what one whole run stores. Two at once: the second waits for the first.
testing::ProvaInterruzioni definitivaDaInterrompere()
{
    testing::ProvaInterruzioni p;
    p.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMRSTP");
    p.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    p.azienda = [] { return std::make_unique<prova::AziendaContrassegni>(); };
    p.script = definitiva;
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
                         ::testing::Values("marca:1", "marca:3", "registrazione:1", "registrazione:2", "progressivo:1"),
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
    p.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMRSTP");
    p.azienda = &azienda;
    p.script = [](const QString& file) {
        return gennaio() << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file << QStringLiteral("answer OK")
               << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK");
    };
    const QStringList errori = testing::VerificaStampeFallite(p);
    EXPECT_TRUE(errori.isEmpty()) << errori.join(u'\n').toStdString();
}

// A second definitive print in one sitting goes on from the line and date the first one stored, as
// it does after a start of its own.
TEST(Sessione, PrintsInOneSittingDoWhatTheyDoEachAfterAStart)
{
    // Each up to the end date, from the start date the deposit proposes; every question answered Yes.
    const auto definitiva = [](const char* fine) {
        return [=](const QString& file) {
            return QStringList{QStringLiteral("set TdataF ") + QLatin1String(fine), QStringLiteral("key TdataF Tab"),
                               QStringLiteral("option Tstampa 1"),    QStringLiteral("option dstampa 2"),
                               QStringLiteral("savefile ") + file,    QStringLiteral("answer Yes"),
                               QStringLiteral("answer Yes"),          QStringLiteral("answer OK"),
                               QStringLiteral("answer Yes"),          QStringLiteral("click CmdOK")};
        };
    };
    registri::prova::Sessione s;
    s.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMRSTP");
    s.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    s.azienda = [] { return std::make_unique<prova::AziendaContrassegni>(); };
    s.corse = {definitiva("31/01/2026"), definitiva("28/02/2026")};
    s.fileArchivio = {4, 8, 14};
    QList<QByteArray> stampe;
    const QStringList guasti = registri::prova::ConfrontaSessioni(s, &stampe);
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
    // January ended on line 151.
    const QString febbraio = cp1252::decode(stampe.value(1));
    EXPECT_TRUE(febbraio.contains(QLatin1String("Da Data: 17/01/2026"))) << febbraio.toStdString();
    EXPECT_TRUE(febbraio.contains(QLatin1String("\r\n   152|"))) << febbraio.toStdString();
}

// After a definitive print the start date proposed is the one a restart proposes: the day after the
// last registration date printed, here the period's last day.
TEST(Sessione, AfterADefinitivePrintTheStartDateIsTheOneARestartProposes)
{
    const auto definitiva = [](const char* fine) {
        return [=](const QString& file) {
            return QStringList{QStringLiteral("set TdataF ") + QLatin1String(fine), QStringLiteral("key TdataF Tab"),
                               QStringLiteral("option Tstampa 1"),    QStringLiteral("option dstampa 2"),
                               QStringLiteral("savefile ") + file,    QStringLiteral("answer Yes"),
                               QStringLiteral("answer Yes"),          QStringLiteral("answer OK"),
                               QStringLiteral("answer Yes"),          QStringLiteral("click CmdOK")};
        };
    };
    registri::prova::Sessione s;
    s.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMRSTP");
    s.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    s.azienda = [] {
        auto a = std::make_unique<prova::AziendaContrassegni>();
        QString errore;
        EXPECT_TRUE(a->carica(R"({"type":"RecMovmag","CodDep":"001","ProgrMov":"000020","CodArt":"VR075","DataReg":"20260331","DataDocMov":"20260331","NumDoc":"000120","RigaMov":"00020","CodCausale":"002","QtaMov":3,"CodClFo":10,"IndClFo":"1"}
{"type":"RecMovmag","CodDep":"001","ProgrMov":"000021","CodArt":"VR075","DataReg":"20260515","DataDocMov":"20260515","NumDoc":"000121","RigaMov":"00021","CodCausale":"002","QtaMov":6,"CodClFo":10,"IndClFo":"1"})",
                              &errore))
            << errore.toStdString();
        return a;
    };
    s.corse = {definitiva("31/03/2026"), definitiva("30/06/2026")};
    s.fileArchivio = {4, 8, 14};
    QList<QByteArray> stampe;
    const QStringList guasti = registri::prova::ConfrontaSessioni(s, &stampe);
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
    const QString secondo = cp1252::decode(stampe.value(1));
    EXPECT_TRUE(secondo.contains(QLatin1String("Da Data: 01/04/2026"))) << secondo.toStdString();
}

// While A's form waits on the first question of its definitive print of January, B prints the whole
// month: A, confirmed, has nothing left to print. Its next print in the same sitting starts where a
// restart starts: the day after B's last date, not the date A's form had proposed.
TEST(Sessione, AfterAPrintThatWaitedTheStartDateIsTheOneARestartProposes)
{
    const QString programma = QStringLiteral(CELLARIX_BIN_DIR "/VELMRSTP");
    prova::AziendaContrassegni a;
    const QDir radice(a.root());
    // B is asked about the movement before January, which it leaves unprinted; A, after it, is not.
    const auto definitiva = [&](const char* file, bool precedenti) {
        QStringList script{QStringLiteral("set TdataF 31/01/2026"), QStringLiteral("key TdataF Tab"),
                           QStringLiteral("option Tstampa 1"),      QStringLiteral("option dstampa 2"),
                           QStringLiteral("savefile ") + radice.filePath(QLatin1String(file)),
                           QStringLiteral("answer Yes"),            QStringLiteral("answer Yes"),
                           QStringLiteral("answer OK")};
        if (precedenti)
            script << QStringLiteral("answer Yes");
        return script << QStringLiteral("click CmdOK");
    };
    // A test print up to February from the start date proposed.
    const auto febbraio = [&](const QString& file) {
        return QStringList{QStringLiteral("set TdataF 28/02/2026"), QStringLiteral("key TdataF Tab"),
                           QStringLiteral("option Tstampa 0"),      QStringLiteral("option dstampa 2"),
                           QStringLiteral("savefile ") + file,      QStringLiteral("answer OK"),
                           QStringLiteral("answer Yes"),            QStringLiteral("click CmdOK"),
                           QStringLiteral("close")};
    };
    const QString sessione = radice.filePath(QStringLiteral("sessione.txt"));
    bool tenuto = false;
    const EsitoProgramma e = testing::EseguiProgrammaFermato(
        programma, a, definitiva("gennaio.txt", false) << febbraio(sessione), QStringLiteral("finestra:1"),
        [&] {
            const EsitoProgramma b = testing::EseguiProgramma(
                programma, a, definitiva("altra.txt", true) << QStringLiteral("close"), {}, QStringLiteral("altra"));
            EXPECT_EQ(b.stato, 0) << b.log.join(u'\n').toStdString() << b.errori.toStdString();
        },
        &tenuto);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_TRUE(tenuto);
    const QString riavvio = radice.filePath(QStringLiteral("riavvio.txt"));
    const EsitoProgramma r = testing::EseguiProgramma(programma, a, febbraio(riavvio));
    ASSERT_EQ(r.stato, 0) << r.log.join(u'\n').toStdString() << r.errori.toStdString();
    // B's January ended on 16/01/2026.
    for (const QString& file : {sessione, riavvio}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString testo = cp1252::decode(f.readAll());
        EXPECT_TRUE(testo.contains(QLatin1String("Da Data: 17/01/2026"))) << testo.toStdString();
    }
}

// Two workstations, one deposit. A's definitive print of January waits on its question about an
// unknown causal, asked with the store free; meanwhile B prints the first days of the same period.
// Answered, A numbers from the line B stored: printouts and store as if B had printed first and A
// after it; and A says, at its end, from which line it went on.
TEST(NelFrattempo, APrintThatWaitedNumbersFromWhatIsStoredWhenItTakesTheCompany)
{
    const QString programma = QStringLiteral(CELLARIX_BIN_DIR "/VELMRSTP");
    const auto stampa = [](const char* al, const QString& file) {
        return QStringList{QStringLiteral("set TData 01/01/2026"), QStringLiteral("key TData Tab"),
                           QStringLiteral("set TdataF ") + QLatin1String(al), QStringLiteral("key TdataF Tab"),
                           QStringLiteral("option Tstampa 1"), QStringLiteral("option dstampa 2"),
                           QStringLiteral("savefile ") + file, QStringLiteral("answer Yes"),
                           QStringLiteral("answer Yes"), QStringLiteral("answer OK"),
                           QStringLiteral("answer Yes"), QStringLiteral("answer Yes"),
                           QStringLiteral("click CmdOK")};
    };
    registri::prova::NelFrattempo n;
    n.eseguibile = programma;
    n.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    n.azienda = [] {
        auto a = std::make_unique<prova::AziendaContrassegni>();
        QString errore;
        EXPECT_TRUE(a->carica(R"({"type":"RecMovmag","CodDep":"001","ProgrMov":"000020","CodArt":"VR075","DataReg":"20260118","DataDocMov":"20260118","NumDoc":"000120","RigaMov":"00020","CodCausale":"999","QtaMov":3})",
                              &errore))
            << errore.toStdString();
        return a;
    };
    n.stampa = [&](const QString& file) { return stampa("31/01/2026", file); };
    n.punto = QStringLiteral("finestra:4");
    n.altro = registri::prova::AltraStampa(programma, [&](const QString& file) { return stampa("05/01/2026", file); });
    n.fileArchivio = {4, 8, 14};
    const registri::prova::EsitoNelFrattempo e = registri::prova::ConfrontaNelFrattempo(n);
    EXPECT_TRUE(e.guasti.isEmpty()) << e.guasti.join(u'\n').toStdString();
    EXPECT_EQ(e.avvisi, QStringList{QStringLiteral("BOX\t") + kTitolo + QStringLiteral(
                            "\tinformation\tOK\tNel frattempo un'altra stampa definitiva ha registrato righe del deposito 001 Cantina Centrale, o ne sono "
                            "stati variati i progressivi: la stampa è proseguita dall'ultima riga registrata, la n. 146 "
                            "del 05/01/2026, e non dalla n. 145 del 31/12/2025 letta in precedenza.")})
        << e.avvisi.join(u'\n').toStdString();
    EXPECT_TRUE(cp1252::decode(e.stampa).contains(QLatin1String("\r\n   147|"))) << cp1252::decode(e.stampa).toStdString();
}

}  // namespace
}  // namespace cellarix::velmrstp
