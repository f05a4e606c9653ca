// VELMAGOR run offscreen on a small company through the UI script driver: the commitments report to
// a text file compared with reviewed expected files, the refusals of the form and of the OK request,
// and the program's own entry in the host menu.
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "testing/Programma.h"
#include "testing/StampaFallita.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>

#include <sys/stat.h>

// Runs the built program with a list of UI script commands on a temporary company, then checks its
// exit status, the log of boxes and file requests, the printed pages or the report file, and the
// host's INI file. Tests go through esegui(), which makes one run, or through rapporto(), which
// wraps it for a report saved as text and returns its lines. Settings and company data stay on
// disk between the runs of one test. PrintTo makes googletest show a QString as quoted text when a
// comparison fails.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmagor {
namespace {

// Each test gets its own company, so records added with carica() or changed INI entries do not
// reach other tests.
class Programma : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMAGOR/tests/data/azienda.jsonl"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString errore;
        ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
        // Only the test that prints with dstampa 0 looks at the pages of this printer; the others
        // that make a report save it to a file.
        azienda.stampantePdf({.lunghezza = 30, .alto = 0, .basso = 0, .compresso = false});
    }

    QString vastroIni() const { return azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI"); }
    QString percorso(const QString& nome) const { return QDir(azienda.root()).filePath(nome); }

    // The result carries the exit status in stato, the boxes and file requests in log, the
    // printer's output in stampa and the error text in errori.
    testing::EsitoProgramma esegui(const QStringList& script)
    {
        return testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMAGOR"), azienda, script);
    }

    // The report of the script's selections written to a file: its lines.
    QStringList rapporto(const QStringList& selezioni, testing::EsitoProgramma* esito = nullptr)
    {
        // The file of an earlier call is removed, so a run that writes nothing cannot pass with
        // old lines.
        const QString file = percorso(QStringLiteral("impegni.txt"));
        QFile::remove(file);
        // The caller's selections come after the period and so may replace it. The savefile answer
        // stands before the click on CmdOK, because that click is what asks for the file name.
        const auto e = esegui(QStringList{QStringLiteral("set TData 01/01/2026"), QStringLiteral("set TDataF 31/12/2026")}
                              << selezioni << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file
                              << QStringLiteral("click CmdOK") << QStringLiteral("close"));
        // EXPECT and not ASSERT, since ASSERT cannot be used in a method that returns a value. A
        // run that goes wrong still returns what lines there are.
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        if (esito)
            *esito = e;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The report is Windows-1252 text with CR LF after each line. The last pair is taken off
        // before the split, which would otherwise add an empty line at the end.
        QString testo = cp1252::decode(f.readAll());
        EXPECT_TRUE(testo.endsWith(QLatin1String("\r\n")));
        testo.chop(2);
        return testo.split(QStringLiteral("\r\n"));
    }

    testing::TempCompany azienda;
};

// The expected files are UTF-8 with a plain line feed. The final one is dropped, as rapporto()
// drops its last CR LF, so that both lists end on the last printed line.
QStringList atteso(const char* nome)
{
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMAGOR/tests/data/") + QLatin1String(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    QString testo = QString::fromUtf8(f.readAll());
    if (testo.endsWith(u'\n'))
        testo.chop(1);
    return testo.split(u'\n');
}

// Runs with the form's own defaults for everything but the period and the output. The log must
// hold three entries in this order: the request for the file, with ImAge.txt in it, then the beep
// and the closing box.
TEST_F(Programma, CommitmentsByArticleAndCustomerToATextFile)
{
    testing::EsitoProgramma e;
    const QStringList righe = rapporto({}, &e);
    // An ASSERT, because the next lines index the log.
    ASSERT_EQ(e.log.size(), 3) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[0].startsWith(QStringLiteral("SAVE\t")));
    EXPECT_TRUE(e.log[0].contains(QStringLiteral("\tImAge.txt\t")));
    EXPECT_EQ(e.log.mid(1), (QStringList{QStringLiteral("BEEP"), QStringLiteral("BOX\tImpegni per Agente\tinformation\tOK\t"
                                                                               "Elaborazione terminata")}));
    EXPECT_EQ(righe, atteso("articolo-cliente.txt"));
}

// Whole and broken quantities of every size, and open ones below zero, each in its column of ten:
// a figure wider than the column keeps its last characters.
TEST_F(Programma, QuantitiesOfEverySizeInTheirColumns)
{
    struct Caso {
        double ordinata, evasa;
        const char* colonne;  // ordered, delivered and open, as printed
    };
    // The open figure is ordered less delivered: 100 - 350 gives -250, and 12345.25 - 0.5 gives
    // 12344,75. A fraction below one has no leading zero, so 0.5 prints as ,50. 12345678901 has
    // eleven digits and loses its first in a column of ten.
    const Caso casi[] = {
        {123, 0, "       123|         0|       123|"},
        {4567, 1200, "      4567|      1200|      3367|"},
        {98765, 98765, "     98765|     98765|         0|"},
        {1234567, 7, "   1234567|         7|   1234560|"},
        {100, 350, "       100|       350|      -250|"},
        {12345678901, 1, "2345678901|         1|2345678900|"},
        {12345.25, 0.5, "  12345,25|       ,50|  12344,75|"},
        {99, 100, "        99|       100|        -1|"},
    };
    // One order head for customer 000010 and agent 000901; the cases become its rows.
    QByteArray righe = R"({"type": "RecOrdineT", "TipoRecOrd": "T", "TipoOrd": "I", "DepOrd": "000", "SerieOrd": "Q", )"
                       R"("NumOrd": "000009", "CodCliOrd": "000010", "DepOrdRif": "000", "DataOrd": 20261201, )"
                       R"("CodAgenteOrd": "000901", "StatoOrd": " "})"
                       "\n";
    // The index k goes into both the row number and the article code, QTA0 to QTA7, and is read
    // back from the printed line. Both places have room for one digit, so the table can hold ten
    // cases at most. Quantities are written with 'f' to keep the large ones out of exponent form.
    for (int k = 0; k < int(std::size(casi)); ++k)
        righe += QStringLiteral(R"({"type": "RecOrdineR", "TipoRecOrd": "R", "TipoOrd": "I", "DepOrd": "000", )"
                                R"("SerieOrd": "Q", "NumOrd": "000009", "RigaOrd": "00%1", "CodCliOrd": "000010", )"
                                R"("CodArt": "QTA%1", "QtaOrdinata": %2, "QtaEvasa": [%3, 0, 0, 0, 0, 0]})")
                     .arg(k)
                     .arg(casi[k].ordinata, 0, 'f', 2)
                     .arg(casi[k].evasa, 0, 'f', 2)
                     .toUtf8() +
                 "\n";
    QString errore;
    ASSERT_TRUE(azienda.carica(righe, &errore)) << errore.toStdString();
    int viste = 0;
    for (const QString& riga : rapporto({})) {
        // The article is the first column, so the rows of this test are known by their code;
        // headings and the company's own rows are passed over.
        if (!riga.startsWith(QLatin1String("|QTA")))
            continue;
        ASSERT_EQ(riga.size(), 132) << riga.toStdString();
        // Position 0 is the bar and 1 to 3 are QTA, which leaves the case number at position 4.
        const int k = riga.mid(4, 1).toInt();
        // The last 33 characters are the three quantities: three columns of ten, each closed by a
        // bar.
        EXPECT_EQ(riga.right(33), QLatin1String(casi[k].colonne)) << riga.toStdString();
        ++viste;
    }
    // Without this count a row missing from the report would go unnoticed, as the loop checks only
    // rows it finds.
    EXPECT_EQ(viste, int(std::size(casi)));
}

// A control byte in a record's text (a NUL in an article code) is printed as the blank it stands for.
TEST_F(Programma, AControlByteOfARecordIsPrintedAsABlank)
{
    const QByteArray righe =
        R"({"type": "RecOrdineT", "TipoRecOrd": "T", "TipoOrd": "I", "DepOrd": "000", "SerieOrd": "Q", )"
        R"("NumOrd": "000009", "CodCliOrd": "000010", "DepOrdRif": "000", "DataOrd": 20261201, )"
        R"("CodAgenteOrd": "000901", "StatoOrd": " "})"
        "\n"
        R"({"type": "RecOrdineR", "TipoRecOrd": "R", "TipoOrd": "I", "DepOrd": "000", "SerieOrd": "Q", )"
        R"("NumOrd": "000009", "RigaOrd": "001", "CodCliOrd": "000010", "CodArt": "ROS075  \u0000", "QtaOrdinata": 3})"
        "\n";
    QString errore;
    ASSERT_TRUE(azienda.carica(righe, &errore)) << errore.toStdString();
    const QStringList stampa = rapporto({});
    const auto riga = std::find_if(stampa.begin(), stampa.end(), [](const QString& r) { return r.startsWith(u"|ROS075"); });
    ASSERT_NE(riga, stampa.end());
    // The company has no article ROS075, so the row is printed with "Articolo Inesistente" as its
    // description and not left out.
    EXPECT_EQ(*riga, QStringLiteral("|ROS075       |Articolo Inesistente          |000010|Enoteca del Corso        "
                                    "|000009/Q|01/12/2026|         3|         0|         3|"));
}

// Changes four options from the default run at once: all the commitments, customer before article,
// a new page at each agent, and the "-M" rows kept in.
TEST_F(Programma, AllCommitmentsByCustomerWithAPageAtEachAgent)
{
    const QStringList righe = rapporto({QStringLiteral("option tstampa 2"), QStringLiteral("option TpOrd 1"),
                                        QStringLiteral("check SaltoAlCambio 1"), QStringLiteral("check EscludiFM 0")});
    EXPECT_EQ(righe, atteso("cliente-articolo.txt"));
}

// The period has two agents, 000901 and 000902, so there must be exactly one page change. The line
// just before it is the closing rule of the first agent's table, and the second entry after it is
// the heading with sheet number 0002.
TEST_F(Programma, OnThePrinterEachAgentAfterTheFirstStartsAPageClosedByTheRule)
{
    const auto e = esegui({QStringLiteral("set TData 01/01/2026"), QStringLiteral("set TDataF 31/12/2026"),
                           QStringLiteral("check SaltoAlCambio 1"), QStringLiteral("option dstampa 0"),
                           QStringLiteral("click CmdOK"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log, (QStringList{QStringLiteral("BEEP"), QStringLiteral("BOX\tImpegni per Agente\tinformation\tOK\t"
                                                                       "Elaborazione terminata")}));
    const qsizetype pagina = e.stampa.indexOf(QStringLiteral("NEWPAGE 1/2"));
    // More than 0 rather than 0 or more: a missing entry gives -1, and the next check reads the
    // entry before this one.
    ASSERT_GT(pagina, 0) << e.stampa.join(u'\n').toStdString();
    EXPECT_TRUE(e.stampa[pagina - 1].endsWith(QStringLiteral("|--------|----------|----------|----------|----------|")));
    EXPECT_TRUE(e.stampa[pagina + 2].endsWith(QStringLiteral("Foglio n. 0002 ===")));
    EXPECT_EQ(e.stampa.filter(QStringLiteral("NEWPAGE")).size(), 1);
    EXPECT_EQ(e.stampa.last(), QStringLiteral("END 1"));
}

TEST_F(Programma, AnAgentChosenByNameInTheLookUpLimitsTheReport)
{
    testing::EsitoProgramma e;
    // The name followed by Tab opens the look-up, and the first click on CmdOK confirms the choice
    // there. The form's own CmdOK is clicked by rapporto() at the end: the log has three entries,
    // those of a single report.
    const QStringList righe = rapporto({QStringLiteral("set DaAgente Bianchi"), QStringLiteral("key DaAgente Tab"),
                                        QStringLiteral("click CmdOK"), QStringLiteral("set AAgente 902"),
                                        QStringLiteral("key AAgente Tab")},
                                       &e);
    ASSERT_EQ(e.log.size(), 3) << e.log.join(u'\n').toStdString();
    const QStringList agenti = righe.filter(QStringLiteral(" Agente "));
    ASSERT_EQ(agenti.size(), 1);
    EXPECT_TRUE(agenti[0].startsWith(QStringLiteral(" Agente 000902 - Bianchi Luca")));
}

TEST_F(Programma, RefusalsOfTheFieldsAndOfTheRequest)
{
    // The reversed period and its OK account for the first two refusals. Then come an agent that
    // does not exist, a final agent below the first one, and an article that does not exist. The
    // last OK has valid fields but finds nothing in January 2025.
    const auto e = esegui({
        QStringLiteral("set TData 31/12/2026"), QStringLiteral("set TDataF 01/01/2026"), QStringLiteral("click CmdOK"),
        QStringLiteral("set TData 01/01/2025"), QStringLiteral("set TDataF 31/01/2025"),
        QStringLiteral("set DaAgente 905"), QStringLiteral("key DaAgente Tab"),
        QStringLiteral("set DaAgente 902"), QStringLiteral("set AAgente 901"), QStringLiteral("key AAgente Tab"),
        QStringLiteral("set Articolo NONCE"), QStringLiteral("key Articolo Tab"), QStringLiteral("set Articolo ART1"),
        QStringLiteral("option dstampa 2"), QStringLiteral("savefile ") + percorso(QStringLiteral("vuoto.txt")),
        QStringLiteral("click CmdOK"), QStringLiteral("close"),
    });
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QString box = QStringLiteral("BOX\tImpegni per Agente\tinformation\tOK\t");
    // Four refusals of a beep and a box make 8 entries, the article's box without a beep is the
    // ninth, and the last OK adds the file request, a beep and a box: 12.
    ASSERT_EQ(e.log.size(), 12) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log.mid(0, 9), (QStringList{QStringLiteral("BEEP"),
                                            box + QStringLiteral("La Data Finale deve essere superiore alla data Iniziale"),
                                            QStringLiteral("BEEP"),
                                            box + QStringLiteral("Il Periodo di Stampa richiesto e' incoerente"),
                                            QStringLiteral("BEEP"),
                                            box + QStringLiteral("l'AGENTE Selezionato Non Esiste"),
                                            QStringLiteral("BEEP"),
                                            box + QStringLiteral("l'Agente finale deve essere superiore a quello iniziale"),
                                            QStringLiteral("BOX\tArticoli\texclamation\tOK\tCodice Articolo inesistente.")}));
    // The file name is asked before the program finds that there is nothing to print.
    EXPECT_TRUE(e.log[9].startsWith(QStringLiteral("SAVE\t")));
    // Nothing in the period: no closing box after the file.
    EXPECT_EQ(e.log.mid(10), (QStringList{QStringLiteral("BEEP"),
                                         box + QStringLiteral("Non Ci Sono Impegni per il periodo selezionato")}));
}

// OK reads the period again: a date its field could not complete is refused there, with its text, and
// neither today's date nor the previous period takes its place.
TEST_F(Programma, OkRefusesAPeriodDateThatIsNoRealDate)
{
    // 31 February, 29 February of a year that is not a leap year, and day 00 of month 13 are shown
    // as typed. A lone 1 stays in the field's mask as 1_/__/____, and the box must show it that
    // way.
    const struct {
        const char* campo;
        const char* digitato;
        const char* mostrato;
    } casi[] = {
        {"TData", "31/02/2026", "31/02/2026"},
        {"TDataF", "29/02/2025", "29/02/2025"},
        {"TData", "00/13/2026", "00/13/2026"},
        {"TDataF", "1", "1_/__/____"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.digitato);
        const QString file = percorso(QStringLiteral("impegni.txt"));
        // A good period is set first and then one of its dates is replaced, so the refusal can
        // come only from that date.
        const auto e = esegui({QStringLiteral("set TData 01/01/2026"), QStringLiteral("set TDataF 31/12/2026"),
                               QStringLiteral("set %1 %2").arg(QLatin1String(c.campo), QLatin1String(c.digitato)),
                               QStringLiteral("option dstampa 2"), QStringLiteral("click CmdOK"),
                               QStringLiteral("close")});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        const QString rifiuto = QStringLiteral("BOX\tImpegni per Agente\tinformation\tOK\tData non valida: ") +
                                QLatin1String(c.mostrato);
        // One box in all means that neither a closing box nor a second refusal follows. No SAVE
        // entry means the refusal came before the file was asked.
        EXPECT_EQ(e.log.filter(QStringLiteral("BOX\t")).size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(e.log.filter(QStringLiteral("BOX\t")).value(0).startsWith(rifiuto)) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(e.log.filter(QStringLiteral("SAVE\t")).isEmpty());
        EXPECT_FALSE(QFile::exists(file));
    }
}

// Two starts must leave one entry. The menu section is read with an empty default, so a missing
// key would fail the comparison; MENU2 is read with "-", which comes back because the second start
// added nothing there.
TEST_F(Programma, TheProgramEntersItselfInTheHostMenuOnce)
{
    esegui({QStringLiteral("close")});
    esegui({QStringLiteral("close")});
    EXPECT_EQ(LeggiStringaIni(QStringLiteral("VoceMenu"), QString(), QStringLiteral("MENU1"), vastroIni()),
              QStringLiteral("Impegni per Agente"));
    // The INI value joins folder and program name with one backslash; the doubled one is the C++
    // escape.
    EXPECT_EQ(LeggiStringaIni(QStringLiteral("Eseguibile"), QString(), QStringLiteral("MENU1"), vastroIni()),
              QStringLiteral(CELLARIX_BIN_DIR "\\VELMAGOR"));
    EXPECT_EQ(LeggiStringaIni(QStringLiteral("Gruppo"), QString(), QStringLiteral("MENU1"), vastroIni()),
              QStringLiteral("Ordin"));
    EXPECT_EQ(LeggiStringaIni(QStringLiteral("Separatore"), QString(), QStringLiteral("MENU1"), vastroIni()),
              QStringLiteral("1"));
    EXPECT_EQ(LeggiStringaIni(QStringLiteral("VoceMenu"), QStringLiteral("-"), QStringLiteral("MENU2"), vastroIni()),
              QStringLiteral("-"));
}

TEST_F(Programma, NoActiveCompanyEndsTheProgramAfterTheMenuEntry)
{
    // Replaces the active company's code with dots in the temporary VASTRO.INI before the program
    // starts.
    ScriviStringaIni(QStringLiteral("AMBIENTE"), QStringLiteral("Codice Azienda"), QStringLiteral("..."), vastroIni());
    const auto e = esegui({QStringLiteral("close")});
    // Status 1 is what main returns when Form_Load gives false.
    EXPECT_EQ(e.stato, 1);
    EXPECT_EQ(e.log.value(0), QStringLiteral("BOX\tANAGRAFICA ARTICOLI BEVANDE\texclamation\tOK\t"
                                             "Non risulta attiva nessuna Azienda. Impossibile Proseguire"));
    // The entry is there although the start was refused, so the program writes it before it looks
    // for the active company.
    EXPECT_EQ(LeggiStringaIni(QStringLiteral("Eseguibile"), QString(), QStringLiteral("MENU1"), vastroIni()),
              QStringLiteral(CELLARIX_BIN_DIR "\\VELMAGOR"));
}

// An options file that is there and is no plain file is named, and the program stops before any
// report is asked on the first deposit in place of the working one.
TEST_F(Programma, AnOptionsFileThatIsNoPlainFileStopsTheStart)
{
    const QString opzioni = azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI");
    // Opening a pipe for reading normally blocks until something writes to it, so the program has
    // to look at the kind of file before it opens it, or the start would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(opzioni).constData(), 0600), 0);
    const auto e = esegui({QStringLiteral("close")});
    ASSERT_FALSE(testing::CorsaMancata(e)) << e.errori.toStdString();
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    // The whole log is compared: the box with the full path and the kind of file is the only
    // entry, so no other message follows it.
    EXPECT_EQ(e.log, (QStringList{QStringLiteral("BOX\tImpegni per Agente\tinformation\tOK\tIl file ") + opzioni +
                                  QStringLiteral(" non può essere letto: non è un file ordinario: è una pipe. "
                                                 "Impossibile proseguire.")}));
}

// A report whose output cannot be completed (a full disk; a file that cannot be replaced) ends in
// one box naming the file: the program goes on, the file is as it was, nothing is left beside it.
TEST_F(Programma, AReportThatCannotBeCompletedIsToldAndLeavesTheFile)
{
    testing::ProvaStampaFallita p;
    p.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMAGOR");
    // Only a pointer to the fixture's company is kept, which is valid because the fixture outlives
    // p.
    p.azienda = &azienda;
    // The checker chooses the file and passes its path in; the script answers the file request
    // with it.
    p.script = [](const QString& file) {
        return QStringList{QStringLiteral("set TData 01/01/2026"), QStringLiteral("set TDataF 31/12/2026"),
                           QStringLiteral("option dstampa 2"), QStringLiteral("savefile ") + file,
                           QStringLiteral("click CmdOK")};
    };
    // The checker returns one text for each thing that went wrong, so an empty list is a pass and
    // the joined texts explain a failure.
    const QStringList errori = testing::VerificaStampeFallite(p);
    EXPECT_TRUE(errori.isEmpty()) << errori.join(u'\n').toStdString();
}

}  // namespace
}  // namespace cellarix::velmagor
