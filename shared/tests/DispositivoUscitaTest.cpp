#include "shared/codec/Cp1252.h"
#include "shared/forms/ErroreSub.h"
#include "shared/forms/StampaProtetta.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/output/FrmVideo.h"
#include "shared/tests/TestSupport.h"
#include "testing/LimiteFile.h"
#include "testing/SenzaPrivilegi.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

using namespace cellarix;

namespace {

const QString kBox = QStringLiteral("BOX\t");
const QString kFine = QStringLiteral("BOX\tVELMTEST\tinformation\tOK\tElaborazione terminata");

class Dispositivo : public test::Azienda {
protected:
    Dispositivo()
    {
        d.collega([this] { return opzione; }, [] { return QStringLiteral("VELMTEST"); });
        scrivi("Stampe Cellarix", "printer", "Laser,CUPS,CUPS:");
        scrivi("Laser,CUPS:", "Lunghezza", "72");
        scrivi("Laser,CUPS:", "Top", "2");
        scrivi("Laser,CUPS:", "Bottom", "3.6");
        scrivi("Laser,CUPS:", "TipoCarattere", "Compresso");
        scrivi("Laser,CUPS:", "FontNormal", "Courier New");
        scrivi("Laser,CUPS:", "FontCompres", "Courier 17cpi");
        scrivi("Ufficio,CUPS:", "Lunghezza", "60");
    }

    // Opens the device as the main form's dstampa option says.
    bool apri(int opzioneDstampa)
    {
        opzione = opzioneDstampa;
        d.TipoDispositivo = int16_t(opzioneDstampa + 1);
        return d.init_dispositivo();
    }

    void scriviRighe(const QStringList& righe)
    {
        for (QString r : righe)
            d.output_riga(r);
    }

    QString anteprima() const { return azienda.cartellaTemporanei() + QStringLiteral("/videotmp.txt"); }

    static QByteArray leggi(const QString& percorso)
    {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QStringList stampato(int quale = 0) const { return stampanti.records().at(quale)->lines(); }

    int opzione = -1;
    DispositivoUscita d;
};

TEST_F(Dispositivo, PrinterDrawsEachLineOneSixthOfAnInchLowerWithTheConfiguredStyles)
{
    d.IndiceStampante = -1;  // as NomeStampante leaves it at start-up
    ASSERT_FALSE(apri(0));
    EXPECT_EQ(d.IndiceStampante, 0);
    EXPECT_EQ(d.StampanteImpostata, 1);
    EXPECT_EQ(d.LunghezzaPagina, 72);
    EXPECT_EQ(d.MargineAlto, 2);
    EXPECT_EQ(d.MargineBasso, 4);  // rounded
    EXPECT_EQ(d.TipoCarattere, "c");
    EXPECT_EQ(d.FontNormale, "Courier New");
    EXPECT_EQ(d.FontCompresso, "Courier 17cpi");

    scriviRighe({"prima", "seconda"});
    d.ImpostaCarattere("g");
    scriviRighe({"in grassetto"});
    d.ImpostaCarattere("n");
    d.NuovaPaginaStampante();
    scriviRighe({"pagina due"});
    d.chiudi_dispositivo();

    ASSERT_EQ(stampanti.records().size(), 1);
    EXPECT_EQ(stampanti.records()[0]->printer.deviceName, "Laser");
    EXPECT_EQ(stampato(), (QStringList{
                              "1/1 0.000 0.167 Courier 17cpi 12 - portrait|prima",
                              "1/1 0.000 0.333 Courier 17cpi 12 - portrait|seconda",
                              "1/1 0.000 0.500 Courier 17cpi 12 b portrait|in grassetto",
                              "NEWPAGE 1/2",
                              "1/2 0.000 0.167 Courier New 12 - portrait|pagina due",
                              "END 1",
                          }));
    EXPECT_EQ(righeUi(), (QStringList{"BEEP", kFine}));
}

TEST_F(Dispositivo, APageEndStartsNoPageUntilALineIsPrintedOnIt)
{
    d.IndiceStampante = -1;
    ASSERT_FALSE(apri(0));
    scriviRighe({"ultima riga"});
    d.NuovaPaginaStampante();  // a register closes its last page so
    d.NuovaPaginaStampante();
    d.chiudi_dispositivo();
    EXPECT_EQ(stampato(), (QStringList{"1/1 0.000 0.167 Courier 17cpi 12 - portrait|ultima riga", "END 1"}));
}

TEST_F(Dispositivo, LandscapeHas48LinesAndACompressedFontOfSevenPoints)
{
    scrivi("Laser,CUPS:", "FontCompres", "Arial Narrow");
    d.IndiceStampante = -1;
    d.StampaOrizzontale = 1;
    ASSERT_FALSE(apri(0));
    EXPECT_EQ(d.LunghezzaPagina, 48);
    scriviRighe({"larga"});
    d.chiudi_dispositivo();
    EXPECT_EQ(stampato(), (QStringList{"1/1 0.000 0.167 Arial Narrow 7 - landscape|larga", "END 1"}));
}

TEST_F(Dispositivo, StoredPrinterValueIsResolvedToDeviceAndPort)
{
    const struct {
        const char* valore;
        int indice;
        QStringList ui;
    } casi[] = {
        {"Laser,CUPS,CUPS:", 0, {}},
        {"Ufficio,CUPS:", 1, {}},  // device and port alone
        {"PDF,PDF,FILE:", 2, {}},
        {"Laser,cups,cups:", 0,
         {"BOX\tSHAREDTEST\tcritical\tOK\tLa stampante scelta non è inclusa nella lista delle Stampanti. "
          "Verrà utilizzata la Stampante Laser"}},
        {"Vecchia,HP,LPT1:", 0,
         {"BOX\tSHAREDTEST\tcritical\tOK\tLa stampante scelta non è inclusa nella lista delle Stampanti. "
          "Verrà utilizzata la Stampante Laser"}},
        {"Laser", 0,
         {"BOX\tSHAREDTEST\tcritical\tOK\tSi è verificato il seguente errore nella Sub init_dispositivo :\\n"
          "5-Chiamata di routine o argomento non validi",
          "BOX\tSHAREDTEST\tcritical\tOK\tLa stampante scelta non è inclusa nella lista delle Stampanti. "
          "Verrà utilizzata la Stampante Laser"}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.valore);
        registro = ui::UiRecorder();
        scrivi("Stampe Cellarix", "printer", c.valore);
        DispositivoUscita nuovo;
        nuovo.IndiceStampante = -1;
        nuovo.TipoDispositivo = 1;
        EXPECT_FALSE(nuovo.init_dispositivo());
        EXPECT_EQ(nuovo.IndiceStampante, c.indice);
        EXPECT_EQ(registro.lines(), c.ui);
        // The section read is the chosen printer's own.
        EXPECT_EQ(nuovo.LunghezzaPagina, c.indice == 0 ? 72 : c.indice == 1 ? 60 : 66);
    }
}

TEST_F(Dispositivo, NoPrinterAtAllStopsTheReportAfterTheErrorBoxes)
{
    stampanti.setPrinters({});
    d.IndiceStampante = -1;
    EXPECT_TRUE(apri(0));
    const QString indice = "BOX\tSHAREDTEST\tcritical\tOK\tSi è verificato il seguente errore nella Sub "
                           "init_dispositivo :\\n9-Indice non incluso nell'intervallo";
    EXPECT_EQ(righeUi(), (QStringList{indice, indice}));
}

TEST_F(Dispositivo, PageLengthIs66WhenNotConfiguredAnd48InLandscape)
{
    const struct {
        const char* lunghezza;  // nullptr: a printer without a section
        int16_t orizzontale;
        int16_t attesa;
        bool errore;
    } casi[] = {
        {nullptr, 0, 66, false}, {"0", 0, 66, false},    {"-5", 0, 66, false},  {"abc", 0, 66, false},
        {"70.5", 0, 70, false},  {"71.5", 0, 72, false}, {"72", 1, 48, false},  {"99999", 0, 66, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.lunghezza ? c.lunghezza : "(missing)");
        registro = ui::UiRecorder();
        if (c.lunghezza) {
            scrivi("Stampe Cellarix", "printer", "Laser,CUPS,CUPS:");
            scrivi("Laser,CUPS:", "Lunghezza", c.lunghezza);
        } else {
            scrivi("Stampe Cellarix", "printer", "PDF,PDF,FILE:");
        }
        DispositivoUscita nuovo;
        nuovo.IndiceStampante = -1;
        nuovo.StampaOrizzontale = c.orizzontale;
        nuovo.TipoDispositivo = 1;
        EXPECT_FALSE(nuovo.init_dispositivo());
        EXPECT_EQ(nuovo.LunghezzaPagina, c.attesa);
        EXPECT_EQ(registro.lines(), c.errore ? QStringList{"BOX\tSHAREDTEST\tcritical\tOK\tSi è verificato il seguente "
                                                            "errore nella Sub init_dispositivo :\\n6-Overflow"}
                                             : QStringList{});
    }
}

TEST_F(Dispositivo, LaterOpeningsReadNoKeyAndKeepTheProgramsPrinter)
{
    // Before any printer: 66 lines and no margins.
    ASSERT_FALSE(apri(1));
    EXPECT_EQ(d.LunghezzaPagina, 66);
    EXPECT_EQ(d.MargineAlto, 0);
    d.chiudi_dispositivo();

    d.IndiceStampante = -1;
    ASSERT_FALSE(apri(0));
    scriviRighe({"uno"});
    d.chiudi_dispositivo();

    scrivi("Laser,CUPS:", "Lunghezza", "50");
    scrivi("Stampe Cellarix", "printer", "Ufficio,CUPS,CUPS:");
    d.ImpostaCarattere("g");  // a style left over from the first report goes at the next opening
    ASSERT_FALSE(apri(0));
    EXPECT_EQ(d.LunghezzaPagina, 72);
    EXPECT_EQ(d.IndiceStampante, 0);
    scriviRighe({"due"});
    d.chiudi_dispositivo();
    ASSERT_EQ(stampanti.records().size(), 1);
    EXPECT_EQ(stampato(), (QStringList{"1/1 0.000 0.167 Courier 17cpi 12 - portrait|uno", "END 1",
                                       "2/1 0.000 0.167 Courier 17cpi 12 - portrait|due", "END 2"}));

    // A preview of the same run keeps the printer's page.
    ASSERT_FALSE(apri(1));
    EXPECT_EQ(d.LunghezzaPagina, 72);
    EXPECT_EQ(d.MargineAlto, 2);
}

TEST_F(Dispositivo, PreviewFileHolds132ByteRecordsAndStartsEmpty)
{
    // A leftover of an earlier run, in another case: found, and emptied.
    QFile vecchio(azienda.cartellaTemporanei() + "/VIDEOTMP.TXT");
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    vecchio.write(QByteArray(132 * 5, 'x'));
    vecchio.close();

    ASSERT_FALSE(apri(1));
    EXPECT_EQ(d.DirTemporanei, azienda.cartellaTemporanei() + "/");
    EXPECT_EQ(d.NomeFileUscita, d.DirTemporanei + "videotmp.txt");
    // A character outside the code page, here a pair of surrogates, takes one byte like any other.
    scriviRighe({QString(140, 'a') + "b", "corta €", "", QString::fromUtf16(u"x\U0001F377y"), "ultima"});
    d.chiudi_dispositivo();

    const QByteArray dati = leggi(vecchio.fileName());
    ASSERT_EQ(dati.size(), 5 * 132);
    EXPECT_EQ(dati.left(132), QByteArray(132, 'a'));
    EXPECT_EQ(dati.mid(132, 132), cp1252::encode(u"corta €") + QByteArray(125, ' '));
    EXPECT_EQ(dati.mid(264, 132), QByteArray(132, ' '));
    EXPECT_EQ(dati.at(132 + 6), char(0x80));
    EXPECT_EQ(dati.mid(396, 132), QByteArray("x?y").leftJustified(132, ' '));
    EXPECT_EQ(dati.mid(528), QByteArray("ultima").leftJustified(132, ' '));

    // No closing box after a preview; the preview window shows it and takes the file with it.
    EXPECT_EQ(righeUi(), QStringList());
    ASSERT_NE(d.anteprima(), nullptr);
    EXPECT_TRUE(d.anteprima()->isVisible());
    d.anteprima()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(vecchio.fileName()));

    // The next preview makes it again.
    ASSERT_FALSE(apri(1));
    scriviRighe({"ancora"});
    d.chiudi_dispositivo();
    EXPECT_EQ(leggi(anteprima()).size(), 132);
}

// The preview's work file and a listing's file lie in folders others may write: a link planted under
// their names must not lead the report over the file it points to.
TEST_F(Dispositivo, APlantedLinkIsNotWrittenThrough)
{
    const QString vittima = azienda.root() + "/vittima.txt";
    const QString listino = azienda.root() + "/D_STM/Quivel.txt";
    QDir().mkpath(azienda.root() + "/D_STM");
    for (const QString& nome : {anteprima(), listino}) {
        SCOPED_TRACE(nome.toStdString());
        QFile v(vittima);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("da non toccare");
        v.close();
        ASSERT_TRUE(QFile::link(vittima, nome));

        const bool testo = nome == listino;
        if (testo)
            registro.queueSaveFile(listino);
        ASSERT_FALSE(apri(testo ? 2 : 1));
        scriviRighe({"riga del rapporto"});
        if (testo) {
            d.chiudi_dispositivo();
            EXPECT_EQ(leggi(nome), "riga del rapporto\r\n");
        } else {
            ASSERT_TRUE(d.completa_dispositivo());
            EXPECT_EQ(leggi(nome), QByteArray("riga del rapporto").leftJustified(132, ' '));
        }
        EXPECT_FALSE(QFileInfo(nome).isSymLink());
        EXPECT_EQ(leggi(vittima), "da non toccare");
    }
}

TEST_F(Dispositivo, APreviewWhileTheLastIsOnScreenShowsInTheSameWindow)
{
    ASSERT_FALSE(apri(1));
    scriviRighe({"prima", "prima"});
    d.chiudi_dispositivo();
    FrmVideo* finestra = d.anteprima();
    ASSERT_NE(finestra, nullptr);

    ASSERT_FALSE(apri(1));
    scriviRighe({"seconda"});
    d.chiudi_dispositivo();
    EXPECT_EQ(d.anteprima(), finestra);
    EXPECT_EQ(finestra->findChild<QPlainTextEdit*>("videotext")->toPlainText().trimmed(), "seconda");
}

TEST_F(Dispositivo, EmptyPreviewShowsNothing)
{
    ASSERT_FALSE(apri(1));
    d.chiudi_dispositivo();
    EXPECT_EQ(d.anteprima(), nullptr);
    EXPECT_EQ(righeUi(), QStringList());
}

TEST_F(Dispositivo, PreviewFolderThatCannotBeOpenedStopsTheReport)
{
    scrivi("AMBIENTE", "Dir temporanei", azienda.root() + "/manca/");
    EXPECT_TRUE(apri(1));
    EXPECT_EQ(righeUi(), (QStringList{"BOX\tSHAREDTEST\tcritical\tOK\tSi è verificato il seguente errore nella Sub "
                                      "init_dispositivo :\\n76-Impossibile trovare il percorso"}));
}

TEST_F(Dispositivo, TextFileIsChosenBesideTheTemporaryFolderAndWrittenWithCrLf)
{
    const QString tmp = azienda.root() + "/D_TMP/D_TMP/";
    QDir().mkpath(azienda.root() + "/D_STM/D_TMP");
    scrivi("AMBIENTE", "Dir temporanei", tmp);
    const QString scelto = azienda.root() + "/D_STM/D_TMP/elenco.txt";
    QFile esistente(scelto);
    ASSERT_TRUE(esistente.open(QIODevice::WriteOnly));
    esistente.write("vecchio contenuto più lungo del nuovo\r\n");
    esistente.close();

    d.NomeFileDefault = "Quivel.txt";
    registro.queueSaveFile(QStringLiteral("elenco.txt"));
    ASSERT_FALSE(apri(2));
    EXPECT_EQ(d.NomeFileUscita, scelto);
    scriviRighe({"Caffè 1,50 €", "", "fine"});
    d.chiudi_dispositivo();

    EXPECT_EQ(leggi(scelto), cp1252::encode(u"Caffè 1,50 €") + "\r\n\r\nfine\r\n");
    EXPECT_EQ(righeUi(), (QStringList{"SAVE\t\t" + azienda.root() + "/D_STM/D_TMP/\tQuivel.txt\tTXT\t" + scelto,
                                      "BEEP", kFine}));
}

// A line given as bytes reaches the file and the printer as its text would.
TEST_F(Dispositivo, ALineOfBytesIsWrittenAsItsText)
{
    const QByteArray righe[] = {"semplice|1,50|", "caff\xe8 \x80 \x81\x8d|", ""};
    const auto scrivi = [&](bool comeByte) {
        for (const QByteArray& r : righe) {
            if (comeByte) {
                d.output_byte(r);
            } else {
                QString testo = cp1252::decode(r);
                d.output_riga(testo);
            }
        }
    };
    QByteArray file[2];
    for (const bool comeByte : {false, true}) {
        const QString scelto = azienda.root() + (comeByte ? "/byte.txt" : "/testo.txt");
        registro.queueSaveFile(scelto);
        ASSERT_FALSE(apri(2));
        scrivi(comeByte);
        d.chiudi_dispositivo();
        file[comeByte] = leggi(scelto);
    }
    EXPECT_EQ(file[1], file[0]);
    EXPECT_TRUE(file[1].startsWith("semplice|1,50|\r\ncaff\xe8 \x80 "));

    for (const bool comeByte : {false, true}) {
        ASSERT_FALSE(apri(0));
        scrivi(comeByte);
        d.chiudi_dispositivo();
    }
    // What each document drew, without its number.
    QStringList linee;
    for (const auto& documento : stampanti.records())
        for (const QString& l : documento->lines())
            if (!l.startsWith(u"END"))
                linee << l.section(u'|', 1);
    ASSERT_EQ(linee.size(), 6) << linee.join(u'\n').toStdString();
    EXPECT_EQ(linee.mid(3), linee.mid(0, 3));
}

// A listing is fixed text: a control byte of a record's text (a NUL, a TAB, DEL, one the code page
// leaves undefined) is written as a blank on every device, whether the line comes as bytes or as
// text, on the plain ASCII path and beside other characters; the caller's line stays as it was.
TEST_F(Dispositivo, ControlBytesOfARecordAreWrittenAsBlanks)
{
    const struct {
        QByteArray riga, scritta;
    } casi[] = {
        {QByteArray("|ROS075  \0    |", 15), "|ROS075       |"},
        {"a\tb\x7f", "a b "},
        {QByteArray("\0", 1), " "},
        // Long enough to be copied in blocks: the control byte in the last, overlapping one.
        {QByteArray(40, 'x') + '\x1f', QByteArray(40, 'x') + ' '},
        {"caff\xe8 \x80\x81\x8d\x1b|", "caff\xe8 \x80   |"},
    };
    for (const bool comeByte : {false, true}) {
        SCOPED_TRACE(comeByte ? "bytes" : "text");
        const auto scrivi = [&] {
            for (const auto& c : casi) {
                if (comeByte) {
                    d.output_byte(c.riga);
                } else {
                    QString testo = cp1252::decode(c.riga);
                    const QString prima = testo;
                    d.output_riga(testo);
                    EXPECT_EQ(testo, prima);
                }
            }
        };
        const QString scelto = azienda.root() + (comeByte ? "/byte.txt" : "/testo.txt");
        registro.queueSaveFile(scelto);
        ASSERT_FALSE(apri(2));
        scrivi();
        d.chiudi_dispositivo();
        QByteArray atteso;
        for (const auto& c : casi)
            atteso += c.scritta + "\r\n";
        EXPECT_EQ(leggi(scelto), atteso);

        QFile::remove(anteprima());
        ASSERT_FALSE(apri(1));
        scrivi();
        d.chiudi_dispositivo();
        atteso.clear();
        for (const auto& c : casi)
            atteso += c.scritta.leftJustified(FrmVideo::kLunghezzaRecord, ' ');
        EXPECT_EQ(leggi(anteprima()), atteso);
        if (d.anteprima())
            d.anteprima()->close();
        QCoreApplication::processEvents();

        ASSERT_FALSE(apri(0));
        scrivi();
        d.chiudi_dispositivo();
        // What this print drew: the last lines of all documents, without their numbers.
        QStringList disegnate;
        for (const auto& documento : stampanti.records())
            for (const QString& l : documento->lines())
                if (!l.startsWith(u"END"))
                    disegnate << l.section(u'|', 1);
        QStringList attese;
        for (const auto& c : casi)
            attese << cp1252::decode(c.scritta);
        EXPECT_EQ(disegnate.mid(disegnate.size() - attese.size()), attese);
    }
}

// The user may switch the dstampa option while a report is written: each line goes where the
// option says when it is written, and a button gone or given another id counts as the form has it.
TEST_F(Dispositivo, EachLineGoesWhereTheOptionChosenNowSays)
{
    QWidget form;
    auto* dstampa = new QButtonGroup(&form);
    QRadioButton* bottoni[3];
    for (int i = 0; i < 3; ++i) {
        bottoni[i] = new QRadioButton(&form);
        dstampa->addButton(bottoni[i], i);
    }
    d.collega(dstampa, &form);
    EXPECT_EQ(d.opzioneScelta(), -1);

    const QString scelto = azienda.root() + "/scelto.txt";
    registro.queueSaveFile(scelto);
    bottoni[2]->setChecked(true);
    d.TipoDispositivo = 3;
    ASSERT_FALSE(d.init_dispositivo());
    QString riga = "file";
    d.output_riga(riga);
    bottoni[1]->setChecked(true);  // the preview's records go to the file open
    riga = "video";
    d.output_riga(riga);
    bottoni[2]->setChecked(true);
    d.output_byte("di nuovo file");
    d.chiudi_dispositivo();
    EXPECT_EQ(leggi(scelto), "file\r\n" + QByteArray("video").leftJustified(132) + "di nuovo file\r\n");

    dstampa->setId(bottoni[2], 0);
    d.TipoDispositivo = 1;
    ASSERT_FALSE(d.init_dispositivo());
    EXPECT_EQ(d.opzioneScelta(), 0);
    d.scarta_dispositivo();
    dstampa->removeButton(bottoni[2]);
    EXPECT_EQ(d.opzioneScelta(), -1);
    bottoni[1]->setChecked(true);
    EXPECT_EQ(d.opzioneScelta(), 1);
    delete bottoni[1];
    EXPECT_EQ(d.opzioneScelta(), -1);
    delete dstampa;
    EXPECT_EQ(d.opzioneScelta(), -1);
}

TEST_F(Dispositivo, ALongReportReachesTheTextFileWhole)
{
    // Far more than one write's worth, with characters beyond ASCII scattered among plain lines.
    QStringList righe;
    QByteArray atteso;
    for (int i = 0; i < 6000; ++i) {
        const QString riga = QString::number(i).rightJustified(6) + (i % 7 == 3 ? QStringLiteral("|Caffè €") : QString()) +
                             QString(120, QLatin1Char('a' + i % 26));
        righe << riga;
        atteso += cp1252::encode(riga) + "\r\n";
    }
    const QString scelto = azienda.root() + "/lungo.txt";
    registro.queueSaveFile(scelto);
    ASSERT_FALSE(apri(2));
    scriviRighe(righe);
    d.chiudi_dispositivo();
    EXPECT_EQ(leggi(scelto), atteso);
}

TEST_F(Dispositivo, FailuresOnClosingGoToTheCallerWithoutTheClosingBox)
{
    // A printer that cannot print the document.
    class Guasta final : public ui::PrintSurface {
    public:
        void setOrientation(ui::Orientation) override {}
        void setFont(const ui::PrintFont&) override {}
        void drawText(double, double, const QString&) override {}
        void newPage() override {}
        bool endDocument() override { return false; }
        void abortDocument() override {}
        QString errorString() const override { return "Stampa non riuscita su Laser,CUPS:"; }
    };
    class SistemaGuasto final : public ui::PrinterSystem {
    public:
        QList<ui::Printer> printers() override { return {{"Laser", "CUPS", "CUPS:"}}; }
        int defaultPrinter() override { return 0; }
        std::unique_ptr<ui::PrintSurface> open(const ui::Printer&) override { return std::make_unique<Guasta>(); }
    } guasto;
    ui::ScopedPrinterSystem usaGuasto(guasto);
    ASSERT_FALSE(apri(0));
    scriviRighe({"persa"});
    try {
        d.chiudi_dispositivo();
        ADD_FAILURE() << "no error";
    } catch (const ErroreEsecuzione& e) {
        EXPECT_EQ(e.numero(), 482);
        EXPECT_EQ(e.descrizione(), "Stampa non riuscita su Laser,CUPS:");
    }

    // A text file on a full disk.
    {
        registro.queueSaveFile(azienda.root() + "/pieno.txt");
        ASSERT_FALSE(apri(2));
        scriviRighe({"persa"});
        const cellarix::testing::LimiteFile discoPieno(0);
        try {
            d.chiudi_dispositivo();
            ADD_FAILURE() << "no error";
        } catch (const ErroreEsecuzione& e) {
            EXPECT_EQ(e.numero(), 57);
        }
    }
    EXPECT_FALSE(righeUi().contains(kFine));
}

// A report discarded (a run that stored nothing of what it printed) reaches no device: no document
// for the printer, no preview, and the file chosen as it was before, or not there when it was not;
// no closing box.
TEST_F(Dispositivo, ADiscardedReportIsHandedOverNowhere)
{
    ASSERT_FALSE(apri(0));
    scriviRighe({"scartata"});
    d.scarta_dispositivo();
    ASSERT_EQ(stampanti.records().size(), 1);
    EXPECT_TRUE(stampato().last().startsWith("ABORT")) << stampato().join(u'\n').toStdString();
    EXPECT_FALSE(stampato().join(u'\n').contains("END")) << stampato().join(u'\n').toStdString();

    ASSERT_FALSE(apri(1));
    scriviRighe({"scartata"});
    d.scarta_dispositivo();
    EXPECT_EQ(d.anteprima(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(anteprima()));

    const QDir cartella(azienda.root() + "/D_STM");
    QDir().mkpath(cartella.path());
    const QString esistente = cartella.filePath("esistente.txt");
    QFile f(esistente);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("registro di ieri\r\n");
    f.close();
    for (const QString& scelto : {esistente, cartella.filePath("nuovo.txt")}) {
        SCOPED_TRACE(scelto.toStdString());
        const QByteArray prima = leggi(scelto);
        registro.queueSaveFile(scelto);
        ASSERT_FALSE(apri(2));
        scriviRighe(QStringList(3000, QString(130, u'x')));
        d.scarta_dispositivo();
        EXPECT_EQ(leggi(scelto), prima);
        EXPECT_EQ(QFileInfo::exists(scelto), scelto == esistente);
    }
    EXPECT_EQ(cartella.entryList(QDir::Files | QDir::Hidden), QStringList{"esistente.txt"});
    EXPECT_FALSE(righeUi().contains(kFine)) << righeUi().join(u'\n').toStdString();
}

// A report that wrote not one line (its run answered No, or found nothing to print) leaves the chosen
// file as it was, its time included, and makes none that did not exist; beside it or, with no room
// there, through the temporary folder; closed at once or made whole first.
TEST_F(Dispositivo, AReportWithNoLineLeavesTheChosenFileAsItWas)
{
    const QDir cartella(azienda.root() + "/D_STM");
    QDir().mkpath(cartella.path());
    const QString esistente = cartella.filePath("esistente.txt");
    const QString lungo = cartella.filePath(QString(240, u'r') + ".txt");
    const QDateTime ieri = QDateTime::currentDateTime().addDays(-1);
    for (const QString& f : {esistente, lungo}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("registro di ieri\r\n");
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(ieri, QFileDevice::FileModificationTime));
    }
    for (const bool completa : {false, true}) {
        for (const QString& scelto : {esistente, lungo, cartella.filePath("nuovo.txt")}) {
            SCOPED_TRACE(scelto.toStdString());
            SCOPED_TRACE(completa);
            const QByteArray prima = leggi(scelto);
            const qsizetype da = righeUi().size();
            registro.queueSaveFile(scelto);
            ASSERT_FALSE(apri(2));
            if (completa) {
                EXPECT_TRUE(d.completa_dispositivo());
            }
            d.chiudi_dispositivo();
            EXPECT_EQ(righeUi().mid(da).filter(kBox), QStringList{kFine});
            EXPECT_EQ(leggi(scelto), prima);
            EXPECT_EQ(QFileInfo::exists(scelto), scelto != cartella.filePath("nuovo.txt"));
            if (QFileInfo::exists(scelto)) {
                EXPECT_EQ(QFileInfo(scelto).lastModified(), ieri);
            }
        }
    }
    EXPECT_EQ(cartella.entryList(QDir::Files | QDir::Hidden), (QStringList{"esistente.txt", QString(240, u'r') + ".txt"}));
}

// A preview discarded once its work file is closed (its close failed on a full disk; or it was made
// whole and the run then stored nothing) leaves no work file behind and shows nothing.
TEST_F(Dispositivo, ADiscardedPreviewLeavesNoWorkFileOnceClosed)
{
    ASSERT_FALSE(apri(1));
    scriviRighe({"persa"});
    {
        const cellarix::testing::LimiteFile discoPieno(0);
        EXPECT_THROW(d.chiudi_dispositivo(), ErroreEsecuzione);
    }
    d.scarta_dispositivo();
    EXPECT_FALSE(QFileInfo::exists(anteprima()));

    ASSERT_FALSE(apri(1));
    scriviRighe({"scartata"});
    ASSERT_TRUE(d.completa_dispositivo());
    d.scarta_dispositivo();
    EXPECT_FALSE(QFileInfo::exists(anteprima()));
    EXPECT_EQ(d.anteprima(), nullptr);
}

// A run killed while writing a text file leaves its temporary beside the chosen file; the next print
// to that file removes it, but not one a running print holds, one just made, or a stranger's.
TEST_F(Dispositivo, TheNextPrintToAFileRemovesWhatAKilledRunLeftBesideIt)
{
    const QDir cartella(azienda.root() + "/D_STM");
    QDir().mkpath(cartella.path());
    const auto lascia = [&](const char* nome, bool vecchio) {
        QFile f(cartella.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mezza stampa\r\n");
        f.flush();
        if (vecchio)
            f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    };
    lascia(".registro.txt.3fa2c1", true);   // its run was killed
    lascia(".registro.txt.77b0e4", true);   // another print still writes it
    lascia(".registro.txt.9c01d5", false);  // just made: its writer may not hold it yet
    lascia(".registro.txt.copia", true);    // not a temporary of ours
    lascia(".altro.txt.3fa2c1", true);      // beside another file
    const int tenuto = ::open(QFile::encodeName(cartella.filePath(".registro.txt.77b0e4")).constData(), O_RDWR);
    ASSERT_GE(tenuto, 0);
    struct flock blocco {};
    blocco.l_type = F_WRLCK;
    blocco.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(tenuto, F_OFD_SETLK, &blocco), 0);

    const auto stampa = [&](const char* nome) {
        registro.queueSaveFile(cartella.filePath(nome));
        ASSERT_FALSE(apri(2));
        scriviRighe({"stampa intera"});
        d.chiudi_dispositivo();
    };
    stampa("registro.txt");
    EXPECT_EQ(cartella.entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{".altro.txt.3fa2c1", ".registro.txt.77b0e4", ".registro.txt.9c01d5", ".registro.txt.copia",
                           "registro.txt"}));

    // Later prints of the same run, into the same folder, still find what was left there: beside
    // another file, and what was held or too new at the first print.
    ::close(tenuto);
    {
        QFile nuovo(cartella.filePath(".registro.txt.9c01d5"));
        ASSERT_TRUE(nuovo.open(QIODevice::Append));
        nuovo.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    }
    stampa("altro.txt");
    stampa("registro.txt");
    EXPECT_EQ(cartella.entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{".registro.txt.copia", "altro.txt", "registro.txt"}));
}

// A print to a file that cannot begin stops the caller with one box naming the file and the reason, in
// the clerk's words.
TEST_F(Dispositivo, AFileThatCannotBeOpenedIsNamedWithItsReason)
{
    const QDir cartella(azienda.root() + "/D_STM");
    QDir().mkpath(cartella.filePath("cartella.txt"));
    QFile semplice(cartella.filePath("semplice.txt"));
    ASSERT_TRUE(semplice.open(QIODevice::WriteOnly));
    semplice.close();
    QFile bloccato(cartella.filePath("bloccato.txt"));
    ASSERT_TRUE(bloccato.open(QIODevice::WriteOnly));
    bloccato.write("registro di ieri\r\n");
    bloccato.close();
    QFile::setPermissions(bloccato.fileName(), QFileDevice::ReadOwner);
    QDir().mkpath(azienda.root() + "/sola");
    struct Caso {
        QString scelto;
        QString causa;
    };
    const Caso casi[] = {
        {cartella.filePath("cartella.txt"), "al suo posto c'è una cartella"},
        {cartella.filePath("semplice.txt/elenco.txt"), "una parte del percorso è un file e non una cartella"},
        {cartella.filePath("manca/elenco.txt"), "la cartella non esiste"},
        {cartella.filePath(QString(300, u'n') + ".txt"), "il nome del file è troppo lungo"},
        {bloccato.fileName(), "il file è in sola lettura"},
        {azienda.root() + "/sola/elenco.txt", "mancano i permessi necessari"},
    };
    QFile::setPermissions(azienda.root() + "/sola", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The folder's permissions bind as they bind a user.
    const cellarix::testing::SenzaPrivilegi utente;
    ASSERT_TRUE(utente.attivo());
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.scelto.toStdString());
        const qsizetype da = righeUi().size();
        registro.queueSaveFile(c.scelto);
        EXPECT_TRUE(apri(2));
        EXPECT_EQ(righeUi().mid(da + 1), QStringList{kBox + "VELMTEST\tcritical\tOK\tImpossibile scrivere il file " +
                                                     c.scelto + ": " + c.causa + "."});
    }
    QFile::setPermissions(azienda.root() + "/sola", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(leggi(bloccato.fileName()), "registro di ieri\r\n");
    EXPECT_EQ(cartella.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"bloccato.txt", "cartella.txt", "semplice.txt"}));
    EXPECT_TRUE(QDir(cartella.filePath("cartella.txt")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Where nothing can be made beside the chosen file (a folder the user may not write; a name too long
// for the temporary's, which binds the superuser too), a file that can be written is written through
// the temporary folder; a run that must hand its file over whole refuses before it begins.
TEST_F(Dispositivo, AFileWithNoRoomBesideItIsWrittenUnlessItMustBeWhole)
{
    const QDir cartella(azienda.root() + "/D_STM");
    QDir().mkpath(cartella.path());
    const QString lungo = cartella.filePath(QString(240, u'r') + ".txt");
    QDir().mkpath(azienda.root() + "/sola");
    // The folder's permissions bind as they bind a user.
    const cellarix::testing::SenzaPrivilegi utente;
    ASSERT_TRUE(utente.attivo());
    for (const QString& scelto : {lungo, azienda.root() + "/sola/registro.txt"}) {
        SCOPED_TRACE(scelto.toStdString());
        const QString sola = QFileInfo(scelto).absolutePath();
        QFile f(scelto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("registro di ieri\r\n");
        f.close();
        const auto cartellaChiusa = [&](bool chiusa) {
            if (sola != cartella.path())
                QFile::setPermissions(sola, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                (chiusa ? QFileDevice::Permissions() : QFileDevice::WriteOwner));
        };
        cartellaChiusa(true);

        const qsizetype da = righeUi().size();
        d.soloIntera = true;
        registro.queueSaveFile(scelto);
        EXPECT_TRUE(apri(2));
        ASSERT_EQ(righeUi().size(), da + 2);
        EXPECT_TRUE(righeUi()[da + 1].startsWith(kBox + "VELMTEST\tcritical\tOK\tImpossibile scrivere il file " + scelto +
                                            ": nella sua cartella non si può creare il file provvisorio ("))
            << righeUi()[da + 1].toStdString();
        EXPECT_EQ(leggi(scelto), "registro di ieri\r\n");

        d.soloIntera = false;
        registro.queueSaveFile(scelto);
        ASSERT_FALSE(apri(2));
        scriviRighe({"stampa di oggi"});
        d.chiudi_dispositivo();
        EXPECT_EQ(leggi(scelto), "stampa di oggi\r\n");
        EXPECT_TRUE(righeUi().contains(kFine));
        cartellaChiusa(false);
        EXPECT_EQ(QDir(sola).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(scelto).fileName()});
    }

    // A new file of such a name is made, and removed when it cannot be written whole.
    QFile::remove(lungo);
    registro.queueSaveFile(lungo);
    ASSERT_FALSE(apri(2));
    scriviRighe({"nuova"});
    d.chiudi_dispositivo();
    EXPECT_EQ(leggi(lungo), "nuova\r\n");
    QFile::remove(lungo);
    registro.queueSaveFile(lungo);
    ASSERT_FALSE(apri(2));
    scriviRighe({"persa"});
    {
        const cellarix::testing::LimiteFile discoPieno(0);
        EXPECT_THROW(d.chiudi_dispositivo(), ErroreEsecuzione);
    }
    EXPECT_TRUE(cartella.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// With no room beside the chosen file, its contents stay until the printout is whole in the temporary
// folder, then the printout is copied over them. The box of a failed print says what the file holds:
// as it was when the printout failed, part of the printout when the copy failed.
TEST_F(Dispositivo, AFileWithNoRoomBesideItKeepsItsContentsUntilThePrintoutIsWhole)
{
    const QDir cartella(azienda.root() + "/D_STM");
    QDir().mkpath(cartella.path());
    const QString lungo = cartella.filePath(QString(240, u'r') + ".txt");
    const QDir temporanei(azienda.cartellaTemporanei());
    const QStringList primaNeiTemporanei = temporanei.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Exactly one chunk of lines: the printout is all in the temporary before the device is closed.
    const QStringList righe(1986, QString(130, u'x'));
    QByteArray intera;
    for (qsizetype i = 0; i < righe.size(); ++i)
        intera += QByteArray(130, 'x') + "\r\n";
    enum class Guasto { Nessuno, Stampando, Copiando };
    for (const Guasto guasto : {Guasto::Nessuno, Guasto::Stampando, Guasto::Copiando}) {
        SCOPED_TRACE(int(guasto));
        QFile f(lungo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("registro di ieri\r\n");
        f.close();
        const qsizetype da = righeUi().size();
        registro.queueSaveFile(lungo);
        StampaProtetta(d, "CmdOK_Click", [&] {
            ASSERT_FALSE(apri(2));
            std::optional<cellarix::testing::LimiteFile> discoPieno;
            if (guasto == Guasto::Stampando)
                discoPieno.emplace(1000);
            scriviRighe(righe);
            if (guasto == Guasto::Copiando)
                discoPieno.emplace(1000);
            d.chiudi_dispositivo();
        });
        const QString errore = kBox + "SHAREDTEST\tcritical\tOK\tSi è verificato il seguente errore nella Sub CmdOK_Click :"
                                      "\\n57-Errore di I/O della periferica: " + lungo +
                               ": il file supera la dimensione massima consentita\\nLa stampa non è stata completata: ";
        switch (guasto) {
        case Guasto::Nessuno:
            EXPECT_EQ(leggi(lungo), intera);
            EXPECT_EQ(righeUi().last(), kFine);
            break;
        case Guasto::Stampando:
            EXPECT_EQ(leggi(lungo), "registro di ieri\r\n");
            EXPECT_FALSE(d.fileIncompleto());
            EXPECT_EQ(righeUi().mid(da + 1), QStringList{errore + "il file è rimasto com'era."});
            break;
        case Guasto::Copiando:
            EXPECT_EQ(leggi(lungo), intera.left(1000));
            EXPECT_TRUE(d.fileIncompleto());
            EXPECT_EQ(righeUi().mid(da + 1), QStringList{errore + "il file contiene una stampa incompleta."});
            break;
        }
        EXPECT_EQ(cartella.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(lungo).fileName()});
        EXPECT_EQ(temporanei.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), primaNeiTemporanei);
    }
}

// A report that cannot be written whole (a full disk while it is written or when it is closed, a
// rename refused) throws error 57 naming the file and the cause; the chosen file stays as it was,
// nothing is left beside it, and closing the device afterwards shows nothing.
TEST_F(Dispositivo, AFileThatCannotBeWrittenWholeIsNamedAndLeftAsItWas)
{
    const QDir cartella(azienda.root() + "/D_STM");
    QDir().mkpath(cartella.path());
    const QString scelto = cartella.filePath("registro.txt");
    enum class Guasto { Scrivendo, Chiudendo, Rinominando };
    for (const Guasto guasto : {Guasto::Scrivendo, Guasto::Chiudendo, Guasto::Rinominando}) {
        SCOPED_TRACE(int(guasto));
        QFile f(scelto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("registro di ieri\r\n");
        f.close();
        const qsizetype da = righeUi().size();
        registro.queueSaveFile(scelto);
        ASSERT_FALSE(apri(2));
        std::optional<ErroreEsecuzione> errore;
        try {
            std::optional<cellarix::testing::LimiteFile> discoPieno;
            if (guasto != Guasto::Rinominando)
                discoPieno.emplace(0);
            // Far more than one write's worth when it fails while writing.
            scriviRighe(guasto == Guasto::Scrivendo ? QStringList(3000, QString(130, u'x')) : QStringList{"riga"});
            if (guasto == Guasto::Rinominando) {
                // Something else took the name meanwhile: a folder with a file in it.
                QFile::remove(scelto);
                QDir().mkpath(scelto);
                QFile dentro(scelto + "/dentro.txt");
                ASSERT_TRUE(dentro.open(QIODevice::WriteOnly));
            }
            d.chiudi_dispositivo();
        } catch (const ErroreEsecuzione& e) {
            errore = e;
        }
        ASSERT_TRUE(errore);
        EXPECT_EQ(errore->numero(), 57);
        EXPECT_EQ(errore->file(), scelto);
        EXPECT_FALSE(errore->causa().isEmpty());
        EXPECT_EQ(errore->descrizione(), "Errore di I/O della periferica: " + scelto + ": " + errore->causa());
        if (guasto == Guasto::Rinominando) {
            EXPECT_TRUE(QFileInfo(scelto).isDir());
            QDir(scelto).removeRecursively();
        } else {
            EXPECT_EQ(leggi(scelto), "registro di ieri\r\n");
        }
        // A run that goes on after the error (each item caught on its own) writes nowhere and is told
        // nothing more.
        EXPECT_NO_THROW(scriviRighe(QStringList(3000, QString(130, u'y'))));
        EXPECT_NO_THROW(d.chiudi_dispositivo());
        EXPECT_EQ(righeUi().size(), da + 1) << righeUi().join(u'\n').toStdString();
        EXPECT_EQ(cartella.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  guasto == Guasto::Rinominando ? QStringList() : QStringList{"registro.txt"});
    }

    // A run that completes the file before it stores anything hears the same, to tell in its own box.
    QFile f(scelto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("registro di ieri\r\n");
    f.close();
    registro.queueSaveFile(scelto);
    ASSERT_FALSE(apri(2));
    scriviRighe({"riga"});
    QString motivo;
    {
        const cellarix::testing::LimiteFile discoPieno(0);
        EXPECT_FALSE(d.completa_dispositivo(&motivo));
    }
    EXPECT_TRUE(motivo.startsWith(scelto + ": ")) << motivo.toStdString();
    EXPECT_GT(motivo.size(), scelto.size() + 2);
    EXPECT_EQ(leggi(scelto), "registro di ieri\r\n");
    EXPECT_EQ(cartella.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"registro.txt"});
}

TEST_F(Dispositivo, CancelledSaveDialogStopsWithoutAMessage)
{
    registro.queueSaveFile(std::nullopt);
    EXPECT_TRUE(apri(2));
    ASSERT_EQ(righeUi().size(), 1);
    EXPECT_TRUE(righeUi()[0].startsWith("SAVE\t\t"));

    // The calling form's dialog brings its own title; the rest is the device's.
    registro.queueSaveFile(std::nullopt);
    ui::SaveFileRequest cd;
    cd.title = "Salva su file";
    cd.defaultExtension = "txt";
    d.NomeFileDefault = "RCom.txt";
    EXPECT_TRUE(d.init_dispositivo(cd));
    ASSERT_EQ(righeUi().size(), 2);
    EXPECT_TRUE(righeUi()[1].startsWith("SAVE\tSalva su file\t"));
    EXPECT_TRUE(righeUi()[1].contains("\tRCom.txt\tTXT\t"));
}

TEST_F(Dispositivo, ProgramVariantsChangeTheCallersLine)
{
    d.varianti.nulInSpazi = true;
    d.varianti.chiudiA131 = true;
    ASSERT_FALSE(apri(1));
    const struct {
        QString riga;
        QString attesa;
    } casi[] = {
        {QString::fromLatin1("a\0b", 3), "a b" + QString(128, ' ') + "|"},
        {" *** ", " *** "},
        {QString(131, 'x'), QString(131, 'x')},
        {QString(130, 'x'), QString(130, 'x') + " |"},
    };
    for (const auto& c : casi) {
        QString riga = c.riga;
        d.output_riga(riga);
        EXPECT_EQ(riga, c.attesa);
    }
    d.chiudi_dispositivo();
}

TEST_F(Dispositivo, ItemCountDecidesThePreviewAndTheClosingBoxOfATextFile)
{
    long elementi = 0;
    d.varianti.conteggio = [&] { return elementi; };

    ASSERT_FALSE(apri(1));
    scriviRighe({"intestazione"});
    d.chiudi_dispositivo();
    EXPECT_EQ(d.anteprima(), nullptr);

    registro.queueSaveFile(azienda.root() + "/vuoto.txt");
    ASSERT_FALSE(apri(2));
    d.chiudi_dispositivo();
    EXPECT_FALSE(righeUi().contains(kFine));

    elementi = 3;
    registro.queueSaveFile(azienda.root() + "/pieno.txt");
    ASSERT_FALSE(apri(2));
    d.chiudi_dispositivo();
    EXPECT_TRUE(righeUi().contains(kFine));
}

TEST_F(Dispositivo, WaitingPreviewReturnsWhenClosed)
{
    d.varianti.attendiAnteprima = true;
    ASSERT_FALSE(apri(1));
    scriviRighe({"attesa"});
    bool vista = false;
    test::quandoModale([&](QWidget* w) {
        vista = w->objectName() == "FrmVideo";
        w->close();
    });
    d.chiudi_dispositivo();
    EXPECT_TRUE(vista);
    EXPECT_FALSE(QFileInfo::exists(anteprima()));
}

TEST_F(Dispositivo, StylesChangeTheFontAsTheLetterSays)
{
    d.FontNormale = "Courier 10cpi";
    d.FontCompresso = "Courier 17CPI";  // "cpi" counts in lower case only
    const struct {
        const char* tipo;
        QString nome;
        double punti;
        const char* stile;
    } passi[] = {
        {"n", "Courier 10cpi", 12, ""},  // the size stays as it was
        {"c", "Courier 17CPI", 7, ""},
        {"g", "Courier 17CPI", 7, "g"},
        {"i", "Courier 17CPI", 7, "i"},  // styles do not add up
        {"s", "Courier 17CPI", 7, "s"},
        {"", "Courier 17CPI", 7, ""},
        {"x", "Courier 17CPI", 7, ""},
    };
    for (const auto& p : passi) {
        SCOPED_TRACE(p.tipo);
        d.ImpostaCarattere(p.tipo);
        EXPECT_EQ(d.carattere().name, p.nome);
        EXPECT_EQ(d.carattere().pointSize, p.punti);
        EXPECT_EQ(d.carattere().bold, QString(p.stile) == "g");
        EXPECT_EQ(d.carattere().italic, QString(p.stile) == "i");
        EXPECT_EQ(d.carattere().underline, QString(p.stile) == "s");
    }
}

TEST_F(Dispositivo, NomeStampanteShowsTheStoredPrinterOrTheCurrentOne)
{
    const struct {
        const char* valore;
        const char* atteso;
    } casi[] = {
        {"Laser,CUPS,CUPS:", "Laser su CUPS:"},
        {"Vecchia,LPT1:", "Vecchia su LPT1:"},  // not checked against the list
        {"Vecchia", "Ufficio su CUPS:"},        // no comma: the desktop's default
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.valore);
        scrivi("Stampe Cellarix", "printer", c.valore);
        d.IndiceStampante = 3;
        EXPECT_EQ(d.NomeStampante(), c.atteso);
        EXPECT_EQ(d.IndiceStampante, -1);
    }
    EXPECT_EQ(righeUi(), QStringList());

    // After the first printer opening the program's printer is the current one.
    d.IndiceStampante = 0;
    ASSERT_FALSE(apri(0));
    EXPECT_EQ(d.NomeStampante(), "Laser su CUPS:");

    stampanti.setPrinters({});
    DispositivoUscita senza;
    EXPECT_EQ(senza.NomeStampante(), "");
}

TEST_F(Dispositivo, NomeStampanteAsksForAPrinterWhenNoneIsStored)
{
    scrivi("Stampe Cellarix", "printer", "");
    test::quandoModale([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Scelta Stampante");
        w->findChild<QListWidget*>("Lista")->setCurrentRow(0);
        w->findChild<QPushButton*>("ok")->click();
    });
    EXPECT_EQ(d.NomeStampante(), "Laser su CUPS:");
    EXPECT_EQ(d.IndiceStampante, 0);

    scrivi("Stampe Cellarix", "printer", "");
    test::quandoModale([](QWidget* w) { w->findChild<QPushButton*>("annulla")->click(); });
    EXPECT_EQ(d.NomeStampante(), "Ufficio su CUPS:");
    EXPECT_EQ(d.IndiceStampante, -1);
}

}  // namespace
