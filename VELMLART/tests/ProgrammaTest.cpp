// The VELMLART executable run offscreen on the test company through the UI script driver: the listing
// to a text file, to the preview and to the printer, the questions and refusals of the OK run, and
// the selections that come back at the next start.
#include "VELMLART/tests/Archivio.h"
#include "VELMLART/tests/Programma.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "platform/host/RecordManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace cellarix::velmlart {
namespace {

using prova::Esito;

class Programma : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString(); }

    QString percorso(const QString& nome) const { return QDir(azienda.root()).filePath(nome); }
    QString stampe() const { return percorso(QStringLiteral("stampe")); }
    QString anteprima() const { return azienda.cartellaTemporanei() + QStringLiteral("/videotmp.txt"); }

    Esito esegui(const QStringList& script) { return prova::EseguiVelmlart(azienda, script); }

    static QString leggi(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? cp1252::decode(f.readAll()) : QString();
    }

    prova::AziendaProva azienda;
};

// The listing of the tests below: articles A100 to B200 of group 01 supplied by 000012, the
// description, the group and the standard cost, then the stock and two price lists with discounts.
// The group, once accepted, sends the focus to its subgroup.
QStringList selezioniElenco()
{
    return {
        QStringLiteral("set Da_Cod_articolo A100"),
        QStringLiteral("set A_Cod_articolo B200"),
        QStringLiteral("set gruppo 01"),
        QStringLiteral("key gruppo Tab"),
        QStringLiteral("set Codice_Fornitore 12"),
        QStringLiteral("set Ndec 2"),
        QStringLiteral("check DatiInStampa_9 1"),
        QStringLiteral("check DatiInStampa_0 1"),
        QStringLiteral("check DatiInStampa_18 1"),
        QStringLiteral("click AltreSel"),
        QStringLiteral("check DatiInStampa_0 1"),
        QStringLiteral("set Listino_0 01"),
        QStringLiteral("set Listino_1 02"),
        QStringLiteral("check StampaSconti 1"),
        QStringLiteral("click CmdOK"),
    };
}

// A reviewed expected file of VELMLART/tests/data.
QStringList atteso(const char* nome)
{
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMLART/tests/data/") + QLatin1String(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    QString testo = QString::fromUtf8(f.readAll());
    if (testo.endsWith(u'\n'))
        testo.chop(1);
    return testo.split(u'\n');
}

QString senzaSpaziFinali(QString s)
{
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

TEST_F(Programma, ListingToATextFile)
{
    const QString file = percorso(QStringLiteral("elenco.txt"));
    const Esito e = esegui(selezioniElenco() << QStringLiteral("option dstampa 2")
                                             << QStringLiteral("savefile ") + file << QStringLiteral("click CmdOK")
                                             << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 3) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[0].startsWith(QStringLiteral("SAVE\t\t") + azienda.cartellaTemporanei()));
    EXPECT_TRUE(e.log[0].endsWith(QStringLiteral("\tQuivel.txt\tTXT\t") + file));
    EXPECT_EQ(e.log.mid(1), (QStringList{QStringLiteral("BEEP"),
                                         QStringLiteral("BOX\tStampe Parametriche da Articoli\tinformation\tOK\t"
                                                        "Elaborazione terminata")}));

    QString testo = leggi(file);
    ASSERT_TRUE(testo.endsWith(QLatin1String("\r\n")));
    testo.chop(2);
    const QStringList righe = testo.split(QStringLiteral("\r\n"));
    EXPECT_EQ(righe, atteso("elenco.txt"));
}

// A control byte in a record's text (a NUL in an article code) is listed as the blank it stands for.
TEST_F(Programma, AControlByteOfARecordIsListedAsABlank)
{
    azienda.scrivi(1, azienda.articolo(QStringLiteral("A150") + QChar(0), QStringLiteral("Nebbiolo"), QStringLiteral("01")));
    const QString file = percorso(QStringLiteral("elenco.txt"));
    const Esito e = esegui({QStringLiteral("check DatiInStampa_0 1"), QStringLiteral("option dstampa 2"),
                            QStringLiteral("savefile ") + file, QStringLiteral("click CmdOK"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QStringList righe = leggi(file).split(QStringLiteral("\r\n"));
    const auto riga = std::find_if(righe.begin(), righe.end(), [](const QString& r) { return r.contains(u"A150"); });
    ASSERT_NE(riga, righe.end()) << righe.join(u'\n').toStdString();
    EXPECT_EQ(*riga, QStringLiteral("     2|A150         |01/   |"));
}

TEST_F(Programma, TheSameListingToThePreviewAndThePrinter)
{
    // Short printer pages, so that the printed listing needs two.
    azienda.configuraStampante(20, 2, 2);
    // The preview file goes when its window closes: a second name keeps its content for the test.
    {
        QFile f(anteprima());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString copia = percorso(QStringLiteral("anteprima.bin"));
    ASSERT_EQ(::link(QFile::encodeName(anteprima()).constData(), QFile::encodeName(copia).constData()), 0);

    const Esito e = esegui(selezioniElenco() << QStringLiteral("option dstampa 1") << QStringLiteral("click CmdOK")
                                             << QStringLiteral("option dstampa 0") << QStringLiteral("click CmdOK")
                                             << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    // The preview closes without a box; the printer with one.
    EXPECT_EQ(e.log, (QStringList{QStringLiteral("BEEP"), QStringLiteral("BOX\tStampe Parametriche da Articoli\t"
                                                                         "information\tOK\tElaborazione terminata")}));
    EXPECT_FALSE(QFile::exists(anteprima()));

    QFile f(copia);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray record = f.readAll();
    ASSERT_EQ(record.size() % 132, 0);
    QStringList righe;
    for (qsizetype i = 0; i < record.size(); i += 132)
        righe << senzaSpaziFinali(cp1252::decode(record.mid(i, 132)));
    EXPECT_EQ(righe, atteso("anteprima.txt"));

    // Two articles and the totals block on pages of 20 lines: 2 at the top, 8 of heading, 2 at the foot
    // and 4 kept free leave 4, so the closing border starts a second page.
    const QStringList pdf = QDir(stampe()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(pdf.size(), 1);
    QFile stampa(QDir(stampe()).filePath(pdf[0]));
    ASSERT_TRUE(stampa.open(QIODevice::ReadOnly));
    const QString contenuto = QString::fromLatin1(stampa.readAll());
    EXPECT_EQ(contenuto.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))), 2);
    // What the pages hold, line by line at 1/6 inch: the top margin, the headings with the page number,
    // the articles and the totals on the first page, the headings again and the border on the second.
    EXPECT_EQ(e.stampa, atteso("stampa.txt"));
}

// The PDF printer as a new company has it: every character of the listing's 132-column lines lies on
// the page, where a reader of the PDF finds it.
TEST_F(Programma, TheWidestLinesLieWholeOnThePdfPrinterOfANewCompany)
{
    // The printer section that init-company writes, in place of the fixture's.
    QProcess init;
    init.start(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"),
               {QStringLiteral("init-company"), percorso(QStringLiteral("nuova")), QStringLiteral("X01")});
    ASSERT_TRUE(init.waitForFinished(30000) && init.exitCode() == 0) << init.readAllStandardError().toStdString();
    const QString sezione = QStringLiteral("PDF,FILE:");
    bool dentro = false;
    int chiavi = 0;
    for (const QString& riga : leggi(percorso(QStringLiteral("nuova/windows/VASTRO.INI"))).split(QStringLiteral("\r\n"))) {
        if (riga.startsWith(u'['))
            dentro = riga == u'[' + sezione + u']';
        else if (dentro && riga.contains(u'=')) {
            ScriviStringaIni(sezione, riga.section(u'=', 0, 0), riga.section(u'=', 1),
                             azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI"));
            ++chiavi;
        }
    }
    ASSERT_GT(chiavi, 0);

    const Esito e = esegui(selezioniElenco() << QStringLiteral("option dstampa 0") << QStringLiteral("click CmdOK")
                                             << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QStringList pdf = QDir(stampe()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(pdf.size(), 1);

    QProcess lettore;
    lettore.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QDir(stampe()).filePath(pdf[0]), QStringLiteral("-")});
    ASSERT_TRUE(lettore.waitForFinished(30000) && lettore.exitCode() == 0)
        << "pdftotext (poppler-utils): " << lettore.errorString().toStdString();
    // Blanks are the reader's guess at the spacing: the characters between them are what count.
    const auto senzaSpazi = [](QString s) { return s.remove(u' '); };
    QStringList letto;
    for (const QString& riga : QString::fromUtf8(lettore.readAllStandardOutput()).split(u'\n'))
        letto << senzaSpazi(riga);

    int larghezza = 0;
    for (const QString& evento : e.stampa) {
        const QString testo = evento.section(u'|', 1);
        if (evento.startsWith(QLatin1String("NEWPAGE")) || testo.trimmed().isEmpty())
            continue;
        larghezza = std::max(larghezza, int(senzaSpaziFinali(testo).size()));
        EXPECT_TRUE(letto.contains(senzaSpazi(testo))) << "not on the page: " << testo.toStdString();
    }
    EXPECT_EQ(larghezza, 132);
}

TEST_F(Programma, QuestionsAndRefusalsOfTheRun)
{
    QStringList script{
        // The second description needs the first.
        QStringLiteral("check DatiInStampa_23 1"),
        QStringLiteral("click CmdOK"),
        QStringLiteral("check DatiInStampa_23 0"),
        // Prices need a price list; one that does not exist is asked about.
        QStringLiteral("click AltreSel"),
        QStringLiteral("check DatiInStampa_35 1"),
        QStringLiteral("click CmdOK"),
        QStringLiteral("set Listino_0 03"),
        QStringLiteral("click CmdOK"),
        QStringLiteral("answer No"),
        QStringLiteral("click CmdOK"),
        QStringLiteral("click AltreSel"),
        QStringLiteral("click CmdExit"),
    };
    // Columns wider than a line even when narrowed: Yes goes back to the choice.
    for (int i = 0; i <= 22; ++i)
        script << QStringLiteral("check DatiInStampa_%1 1").arg(i);
    script << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK")
           // An operation asks first (Yes goes on); 06 without a percentage stops there.
           << QStringLiteral("set Selezioni TORVALE06") << QStringLiteral("key Selezioni Tab")
           << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK") << QStringLiteral("set Selezioni *") << QStringLiteral("key Selezioni Tab")
           // No keeps the wide lines; a cancelled save dialog ends the run in silence.
           << QStringLiteral("option dstampa 2") << QStringLiteral("answer No") << QStringLiteral("savefile")
           << QStringLiteral("click CmdOK")
           // Nothing qualifies: the preview shows nothing.
           << QStringLiteral("set Cod_Stat XX") << QStringLiteral("option dstampa 1") << QStringLiteral("answer No")
           << QStringLiteral("click CmdOK") << QStringLiteral("close");
    const Esito e = esegui(script);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();

    const QString titolo = QStringLiteral("Stampe Parametriche da Articoli");
    const auto box = [](const QString& t, const char* icona, const char* bottoni, const QString& testo) {
        return QStringLiteral("BOX\t%1\t%2\t%3\t%4").arg(t, QLatin1String(icona), QLatin1String(bottoni), testo);
    };
    const QString larghezza = box(QStringLiteral("Attenzione!"), "none", "YesNo",
                                  QStringLiteral("La Riga di Stampa è superiore a 132 caratteri  e sono stati ridotto a "
                                                 "10 caratteri i campi Numerici. Vuoi ridurre i dati in stampa ?"));
    const QStringList attesi{
        box(QStringLiteral("Riga 2 descrizione Articolo"), "exclamation", "OK",
            QStringLiteral("Occorre selezionare anche il campo Descrizione 1 dell'articolo")),
        box(QStringLiteral("Scelta Listini"), "exclamation", "OK", QStringLiteral("Scegliere almeno un listino da stampare")),
        QStringLiteral("BEEP"),
        box(QStringLiteral("Attenzione!"), "none", "YesNo",
            QStringLiteral("il listino 03 Non esiste. Prosegui con la stampa ?")),
        QStringLiteral("BEEP"),
        larghezza,
        QStringLiteral("BEEP"),  // the operation code padded to 13 characters
        box(QStringLiteral("Attenzione!"), "none", "YesNo",
            QStringLiteral("Confermi la Variazione del Costo Standard  dei prodotti selezionati con la Percentuale "
                           "Impostata ?")),
        box(QStringLiteral("VELMLART"), "none", "OK", QStringLiteral("Impostare la Percentuale di Variazione")),
        QStringLiteral("BEEP"),
        QStringLiteral("BEEP"),
        larghezza,
        QStringLiteral("SAVE\t\t%1/\tQuivel.txt\tTXT\t").arg(azienda.cartellaTemporanei()),
        QStringLiteral("BEEP"),
        larghezza,
        QStringLiteral("BEEP"),
        box(titolo, "information", "OK", QStringLiteral("Non Ci Sono Articoli che soddisfano le selezioni programmate")),
    };
    EXPECT_EQ(e.log, attesi);
    EXPECT_EQ(QFile(anteprima()).size(), 0);
}

TEST_F(Programma, SelectionsComeBackAtTheNextStart)
{
    const Esito prima = esegui({
        QStringLiteral("check DatiInStampa_9 1"),
        QStringLiteral("check DatiInStampa_0 1"),
        QStringLiteral("set Ndec 2"),
        QStringLiteral("set Ndec_qta 1"),
        QStringLiteral("click AltreSel"),
        QStringLiteral("check DatiInStampa_0 1"),
        QStringLiteral("set Deposito 001"),
        QStringLiteral("click CmdOK"),
        QStringLiteral("close"),
    });
    ASSERT_EQ(prima.stato, 0) << prima.log.join(u'\n').toStdString() << prima.errori.toStdString();
    EXPECT_TRUE(prima.log.isEmpty()) << prima.log.join(u'\n').toStdString();
    const QString preferenze = azienda.cartellaArchivi() + QStringLiteral("/VE___PRW.TXT");
    const QString salvate = leggi(preferenze);
    for (const char* riga : {"[SELEZIONI SU STAMPE VARIE CELLARIX]", "Su_Anagrafe_Art=0900", "Su_Contabil_Art=00",
                             "UltimoDepLavoro=001", "N_Dec_Val_Monet=2", "N_Dec_Val_Quant=1"})
        EXPECT_TRUE(salvate.contains(QLatin1String(riga))) << riga << "\n" << salvate.toStdString();

    // A pair that names no box, written by hand, is left out.
    QString modificate = salvate;
    modificate.replace(QStringLiteral("Su_Anagrafe_Art=0900"), QStringLiteral("Su_Anagrafe_Art=090099"));
    {
        QFile f(preferenze);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(cp1252::encode(modificate));
    }
    const QString file = percorso(QStringLiteral("ripristino.txt"));
    const Esito dopo = esegui({QStringLiteral("option dstampa 2"), QStringLiteral("savefile ") + file,
                               QStringLiteral("click CmdOK"), QStringLiteral("close")});
    ASSERT_EQ(dopo.stato, 0) << dopo.log.join(u'\n').toStdString() << dopo.errori.toStdString();
    QString testo = leggi(file);
    testo.chop(2);
    // The columns in their order, the deposit's stock and the decimals of the first run.
    EXPECT_EQ(testo.split(QStringLiteral("\r\n")), atteso("ripristino.txt"));
    EXPECT_TRUE(leggi(preferenze).contains(QLatin1String("Su_Anagrafe_Art=0900")));
}

// Another program holds the archive folder as the program closes: the selections are not saved, and
// the user is told so and why, after the wait shown in words.
TEST_F(Programma, SelectionsTheCloseCouldNotSaveAreToldWithWhy)
{
    const QString cartella = QFileInfo(azienda.cartellaArchivi()).canonicalFilePath();
    const int altro = ::open(QFile::encodeName(cartella).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(altro, 0);
    ASSERT_EQ(::flock(altro, LOCK_EX | LOCK_NB), 0);
    const Esito e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMLART"), azienda,
                                             {QStringLiteral("set Ndec 2"), QStringLiteral("close")},
                                             {QStringLiteral("CELLARIX_ATTESA_PROVA=300")});
    ::close(altro);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log.filter(QRegularExpression(QStringLiteral("^WAIT\t"))),
              QStringList{QStringLiteral("WAIT\thourglass\tIn attesa dei dati in uso da un altro programma ...")})
        << e.log.join(u'\n').toStdString();
    const QStringList detto = e.log.filter(QStringLiteral("Le selezioni delle stampe non sono state salvate nel file "));
    ASSERT_EQ(detto.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(detto[0].contains(QStringLiteral("VE___PRW.TXT.\\nla cartella ") + cartella +
                                  QStringLiteral(" è in uso da un altro programma")))
        << detto[0].toStdString();
    EXPECT_FALSE(leggi(azienda.cartellaArchivi() + QStringLiteral("/VE___PRW.TXT")).contains(QLatin1String("N_Dec_Val_Monet=2")));
}

// The price lists, discounts and period are saved as they stand in the other-data text, blanks and
// all: after a restart the listing asks exactly what it asked before, and the stop saves the same.
TEST_F(Programma, SavedPriceListsComeBackAtThePositionsTheyWereSavedFrom)
{
    const struct {
        const char* nome;
        QStringList altriDati;
        QString listini;  // what "Ultimi__Listini" holds
    } casi[] = {
        {"no price list", {QStringLiteral("check DatiInStampa_0 1")}, QStringLiteral("        00") + QString(16, u' ')},
        {"the second list alone", {QStringLiteral("check DatiInStampa_35 1"), QStringLiteral("set Listino_1 02")},
         QStringLiteral("  02    00") + QString(16, u' ')},
    };
    const QString preferenze = azienda.cartellaArchivi() + QStringLiteral("/VE___PRW.TXT");
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(preferenze);
        const auto elenco = [&](const QStringList& scelte, const QString& file) {
            const Esito e = esegui(QStringList(scelte) << QStringLiteral("option dstampa 2")
                                                       << QStringLiteral("savefile ") + file
                                                       << QStringLiteral("click CmdOK") << QStringLiteral("close"));
            EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
            return e.log.mid(1);  // the save dialog names the file
        };
        const QString primo = percorso(QStringLiteral("primo.txt")), dopo = percorso(QStringLiteral("dopo.txt"));
        const QStringList domande =
            elenco(QStringList{QStringLiteral("click AltreSel")} << c.altriDati << QStringLiteral("click CmdOK"), primo);
        EXPECT_EQ(domande.filter(QStringLiteral("Non esiste")), QStringList()) << domande.join(u'\n').toStdString();
        // Positions 40 to 65, then the movement-change flags, which never come back.
        const QString riga = QStringLiteral("\r\nUltimi__Listini=") + c.listini;
        const QString salvate = leggi(preferenze);
        EXPECT_TRUE(salvate.contains(riga + QStringLiteral("000   \r\n"))) << salvate.toStdString();

        EXPECT_EQ(elenco({}, dopo), domande);
        EXPECT_EQ(leggi(dopo), leggi(primo));
        QString attese = salvate;
        attese.replace(riga + QStringLiteral("000   \r\n"), riga + QStringLiteral("\r\n"));
        EXPECT_EQ(leggi(preferenze), attese);
    }
}

TEST_F(Programma, AStoreThatIsNoCompanyStoreIsNamedWithItsReasonAtStartUp)
{
    // An emptied store file must be refused with its reason, never taken for an empty company nor
    // blamed on the first file the program opens.
    const QString archivio = host::FileArchivio(azienda.cartellaArchivi());
    ASSERT_TRUE(QFile::remove(archivio));
    QFile vuoto(archivio);
    ASSERT_TRUE(vuoto.open(QIODevice::WriteOnly));
    vuoto.close();

    const Esito e = esegui({QStringLiteral("close")});
    ASSERT_EQ(e.log.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[0].startsWith(QStringLiteral("BOX\tERRORE\tnone\tOK\tImpossibile aprire l'archivio dell'azienda: ")))
        << e.log[0].toStdString();
    EXPECT_TRUE(e.log[0].contains(archivio)) << e.log[0].toStdString();
    EXPECT_FALSE(e.log[0].contains(QStringLiteral("il file MOVMAG"))) << e.log[0].toStdString();
    EXPECT_EQ(QFileInfo(archivio).size(), 0);
}

}  // namespace
}  // namespace cellarix::velmlart
