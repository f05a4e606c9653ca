// VELMRTRA run as a user runs it, offscreen through the UI script driver, on the test company: the
// test print of a period to a text file and to the preview, the proposed start date, and the
// refusals and questions of the print run.
#include "VELMRTRA/tests/Azienda.h"
#include "platform/host/RecordManager.h"
#include "shared/codec/Cp1252.h"
#include "testing/Programma.h"
#include "testing/StampaFallita.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace cellarix::velmrtra {
namespace {

using testing::EsitoProgramma;

const QString kTitolo = QStringLiteral("Registro di Commercializzazione Vino");

class Programma : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString(); }

    QString percorso(const QString& nome) const { return QDir(azienda.root()).filePath(nome); }
    EsitoProgramma esegui(const QStringList& script)
    {
        return testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMRTRA"), azienda, script);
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
    QString box(const QString& titolo, const char* icona, const char* bottoni, const QString& testo) const
    {
        return QStringLiteral("BOX\t%1\t%2\t%3\t%4").arg(titolo, QLatin1String(icona), QLatin1String(bottoni), testo);
    }

    prova::AziendaRegistro azienda;
};

// January 2016 of deposit 001: its start date comes from the stored last print.
QStringList gennaio()
{
    return {QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab")};
}

TEST_F(Programma, TestPrintOfAPeriodToATextFile)
{
    const QString file = percorso(QStringLiteral("registro.txt"));
    const EsitoProgramma e = esegui(gennaio() << QStringLiteral("option dstampa 2")
                                              << QStringLiteral("savefile ") + file
                                              << QStringLiteral("answer Yes") << QStringLiteral("answer Yes")
                                              << QStringLiteral("click CmdOK") << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 7) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[0].endsWith(QStringLiteral("\tRCom.txt\tTXT\t") + file + QStringLiteral("\t*.txt"))) << e.log[0].toStdString();
    // The movement on a category itself, then the movement before the period.
    EXPECT_EQ(e.log[1], QStringLiteral("BEEP"));
    EXPECT_EQ(e.log[2],
              box(QStringLiteral("Attenzione!"), "none", "YesNo",
                  QStringLiteral("Il movimento di magazzino sottoindicato non è ammesso\\nin quanto si riferisce ad una "
                                 "Categoria:\\nArticolo          :CAT01\\nDocumento n.:999999C del 14/01/16\\nCausale   "
                                 "      : 261 Carico categoria    \\nPrendere nota degli estremi del movimento e "
                                 "provvedere a\\nverificarne la coerenza.Il movimento verrà scartato.\\n\\nProsegui nella "
                                 "elaborazione ?")));
    EXPECT_EQ(e.log[4], box(QStringLiteral("Attenzione!"), "none", "YesNo",
                            QStringLiteral("Ci sono n.0001 movimenti con data registrazione \\nminore del 01/01/2016 "
                                           "Prosegui ?")));
    EXPECT_EQ(e.log.mid(5), (QStringList{QStringLiteral("BEEP"),
                                         box(kTitolo, "information", "OK", QStringLiteral("Elaborazione terminata"))}));
    prova::aggiornaAtteso("registro.txt", righe(file));
    EXPECT_EQ(righe(file), prova::atteso("registro.txt"));
}

TEST_F(Programma, TheSamePrintToThePreview)
{
    // The preview file goes when its window closes: a second name keeps its content for the test.
    const QString anteprima = azienda.cartellaTemporanei() + QStringLiteral("/videotmp.txt");
    {
        QFile f(anteprima);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString copia = percorso(QStringLiteral("anteprima.bin"));
    ASSERT_EQ(::link(QFile::encodeName(anteprima).constData(), QFile::encodeName(copia).constData()), 0);
    const EsitoProgramma e = esegui(gennaio() << QStringLiteral("option dstampa 1") << QStringLiteral("answer Yes")
                                              << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK")
                                              << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    // The preview shows itself instead of the closing box.
    EXPECT_FALSE(e.log.join(u'\n').contains(QLatin1String("Elaborazione terminata")));
    QFile f(anteprima);
    if (!f.exists())
        f.setFileName(copia);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray dati = f.readAll();
    ASSERT_EQ(dati.size() % 132, 0);
    QStringList record;
    for (qsizetype i = 0; i < dati.size(); i += 132) {
        QString r = cp1252::decode(dati.mid(i, 132));
        while (r.endsWith(u' '))
            r.chop(1);
        record << r;
    }
    QStringList file = prova::atteso("registro.txt");
    for (QString& r : file)
        while (r.endsWith(u' '))
            r.chop(1);
    EXPECT_EQ(record, file);
}

TEST_F(Programma, TheSamePrintOnThePrinterClosesEachFullPage)
{
    const EsitoProgramma e = esegui(gennaio() << QStringLiteral("answer Yes") << QStringLiteral("answer Yes")
                                              << QStringLiteral("click CmdOK") << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log.last(), box(kTitolo, "information", "OK", QStringLiteral("Elaborazione terminata")));
    // The printed lines, as the print log gives them after "|", page by page.
    QStringList pagine[2];
    for (const QString& riga : e.stampa) {
        const qsizetype barra = riga.indexOf(u'|');
        const int pagina = riga.section(u' ', 0, 0).section(u'/', 1, 1).toInt();
        if (barra > 0 && pagina >= 1 && pagina <= 2)
            pagine[pagina - 1] << riga.mid(barra + 1);
    }
    const QStringList file = prova::atteso("registro.txt");
    // Page 1 is the file's first page closed by the line of asterisks; page 2 starts with its margin.
    const qsizetype secondaPagina = file.indexOf(QString(), 2);
    ASSERT_GT(secondaPagina, 0);
    EXPECT_EQ(pagine[0], file.mid(0, secondaPagina) << QString(132, u'*'));
    // Page 2 ends the register; the summary follows on a page of its own.
    const qsizetype terzaPagina = file.indexOf(QString(), secondaPagina + 2);
    ASSERT_GT(terzaPagina, secondaPagina);
    EXPECT_EQ(pagine[1], file.mid(secondaPagina, terzaPagina - secondaPagina));
}

TEST_F(Programma, RefusalsAndQuestionsOfTheRun)
{
    const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // An inverted period; a reprint declined; a definitive print declined at its first question.
    azienda.opzioni({QStringLiteral("STAMPA_REGISTRICANTIN=SI")});
    EsitoProgramma e = esegui({QStringLiteral("set TData 01/02/2016"), QStringLiteral("key TData Tab"),
                               QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab"),
                               QStringLiteral("click CmdOK"), QStringLiteral("set TData 01/01/2016"),
                               QStringLiteral("key TData Tab"), QStringLiteral("answer No"),
                               QStringLiteral("click CmdOK"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    EXPECT_EQ(e.log, (QStringList{
                         QStringLiteral("BEEP"),
                         box(kTitolo, "information", "OK",
                             QStringLiteral("La Data Finale deve essere superiore alla data Iniziale")),
                         QStringLiteral("BEEP"),
                         box(kTitolo, "information", "OK", QStringLiteral("Il Periodo di Stampa richiesto e' incoerente")),
                         QStringLiteral("BEEP"),
                         box(QStringLiteral("Ristampa Movimenti"), "none", "YesNo",
                             QStringLiteral("Questa procedura esegue le seguenti operazioni sui movimenti del periodo "
                                            "selezionato:\\n- Ristampa il registro anche se gia' stampato in "
                                            "bollato\\n- La colonna SALDO PRECEDENTE del riepilogo non verrà "
                                            "valorizzata in quanto non attendibile\\nVuoi Continuare ?")),
                     }))
        << e.log.join(u'\n').toStdString();

    // Both mark options at once are refused; nothing in a period of deposit 002 says so.
    azienda.opzioni({QStringLiteral("FLEGGA_REGISTRICANTIN=SI"), QStringLiteral("SFLEGGAREGISTRICANTIN=SI")});
    e = esegui({QStringLiteral("click CmdOK"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    EXPECT_EQ(e.log.mid(e.log.size() - 2),
              (QStringList{QStringLiteral("BEEP"), box(kTitolo, "information", "OK",
                                                       QStringLiteral("Non sono ammesse le selezioni fatte IN CANTINA.INI"))}));

    azienda.opzioni({QStringLiteral("DEPOSITODILAVOROORDIN=002")});
    e = esegui({QStringLiteral("set TData 01/03/2016"), QStringLiteral("key TData Tab"),
                QStringLiteral("set TDataF 31/03/2016"), QStringLiteral("key TDataF Tab"),
                QStringLiteral("option dstampa 2"), QStringLiteral("savefile ") + percorso(QStringLiteral("vuoto.txt")),
                QStringLiteral("click CmdOK"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    EXPECT_EQ(e.log.mid(1), (QStringList{QStringLiteral("BEEP"),
                                         box(kTitolo, "information", "OK",
                                             QStringLiteral("Non Ci Sono Movimenti da trattare per il periodo "
                                                            "selezionato ma ci sono n.0001 movimenti con data "
                                                            "registrazione \\nminore del 01/03/2016")),
                                         QStringLiteral("BEEP"),
                                         box(kTitolo, "information", "OK", QStringLiteral("Elaborazione terminata"))}))
        << e.log.join(u'\n').toStdString();
    Q_UNUSED(oggi);

    // A definitive print asks three questions when only the summary is asked for; No ends it.
    azienda.opzioni({});
    e = esegui(gennaio() << QStringLiteral("option Tstampa 1") << QStringLiteral("check Solo_Riepilogo 1")
                         << QStringLiteral("answer Yes") << QStringLiteral("answer Yes") << QStringLiteral("answer No")
                         << QStringLiteral("click CmdOK") << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    const QString def = QStringLiteral("Stampa Definitiva");
    EXPECT_EQ(e.log, (QStringList{
                         QStringLiteral("BEEP"),
                         box(def, "none", "YesNo",
                             QStringLiteral("Per il corretto funzionamento di questa operazione e' necessario che gli "
                                            "archivi\\nnon siano utilizzati da nessun altro utente.\\nVuoi Continuare ?")),
                         box(def, "none", "YesNo",
                             QStringLiteral("Attenzione!!! E' selezionata la stampa del Solo Riepilogo.\\n\\nVuoi "
                                            "Continuare ?")),
                         QStringLiteral("BEEP"),
                         box(def, "none", "YesNo",
                             QStringLiteral("Prima di utilizzare il presente programma si consiglia di eseguire le "
                                            "copie degli archivi.\\nVuoi Continuare ?")),
                     }))
        << e.log.join(u'\n').toStdString();
}

TEST_F(Programma, NoToAnUnknownFormatEndsTheRunNormally)
{
    // A wine of 2 litres has no format; the movement on a category is taken away, so that the
    // format's question is the only one.
    {
        constexpr qintptr h = 4242;
        ASSERT_EQ(host::VBInit(h), 1);
        host::AperturaFile(h, 8, 2);
        QByteArray mov(401, ' ');
        ASSERT_EQ(host::LetturaFirstRec32(h, 8, 1, mov, QStringLiteral("CAT01")), 1);
        EXPECT_EQ(host::CancellazioneRec32(h, 8, 1, mov), 1);
        host::VBEnd(h);
    }
    QString errore;
    ASSERT_TRUE(azienda.carica(R"({"type":"RecAngart","CodArt":"VR2","GruppoMerc":"01","CodCategoria":"CAT01","Capacita":2}
{"type":"RecMovmag","CodDep":"001","ProgrMov":"000900","CodArt":"VR2","DataReg":"20160107","DataDocMov":"20160107","NumDoc":"000900","RigaMov":"00900","CodCausale":"001","QtaMov":5,"IndClFo":"3"}
)",
                               &errore))
        << errore.toStdString();
    const QString file = percorso(QStringLiteral("registro.txt"));
    const EsitoProgramma e = esegui(gennaio() << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file
                                              << QStringLiteral("answer No") << QStringLiteral("click CmdOK")
                                              << QStringLiteral("close"));
    // The program goes on to its normal end, the program ended by its own stop.
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    EXPECT_TRUE(e.log.join(u'\n').contains(
        QLatin1String("L'Articolo VR2           ha un Formato Sconosciuto; il movimento viene scartato.")))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log.last(), box(kTitolo, "information", "OK", QStringLiteral("Elaborazione terminata")));
    // It printed nothing: no file is made.
    EXPECT_FALSE(QFile::exists(file));
}

// A test print whose output cannot be completed (a full disk; a file that cannot be replaced) ends in
// one box naming the file: the program goes on, the file is as it was, nothing is left beside it.
TEST_F(Programma, ATestPrintThatCannotBeCompletedIsToldAndLeavesTheFile)
{
    testing::ProvaStampaFallita p;
    p.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMRTRA");
    p.azienda = &azienda;
    p.script = [](const QString& file) {
        return gennaio() << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file << QStringLiteral("answer Yes")
               << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK");
    };
    const QStringList errori = testing::VerificaStampeFallite(p);
    EXPECT_TRUE(errori.isEmpty()) << errori.join(u'\n').toStdString();
}

// With no room beside the chosen file (a name too long for a temporary's), a test print on a full disk
// still leaves the file as it was, and its box says so and why, in Italian.
TEST_F(Programma, ATestPrintWithNoRoomBesideTheFileLeavesItAsItWasOnAFullDisk)
{
    testing::ProvaStampaFallita p;
    p.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMRTRA");
    p.azienda = &azienda;
    p.nomeFile = QString(240, u'r') + QStringLiteral(".txt");
    p.script = [](const QString& file) {
        return gennaio() << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file << QStringLiteral("answer Yes")
               << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK");
    };
    EsitoProgramma e;
    const QStringList errori = testing::VerificaStampaFallita(p, &e);
    EXPECT_TRUE(errori.isEmpty()) << errori.join(u'\n').toStdString();
    ASSERT_FALSE(e.log.isEmpty());
    EXPECT_TRUE(e.log.last().endsWith(QStringLiteral(": il file supera la dimensione massima consentita\\nLa stampa non è "
                                                     "stata completata: il file è rimasto com'era.")))
        << e.log.last().toStdString();
}

}  // namespace
}  // namespace cellarix::velmrtra
