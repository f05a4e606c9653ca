/*
 * These tests drive printing through one surface interface, first with surfaces that record what
 * is drawn and then with the printer system that writes PDF files. Drawing text opens a document
 * when none is open, and ending or aborting it leaves the surface ready for the next one with its
 * font and orientation kept. The recording tests compare text lines, while the PDF tests look at
 * the files, their names and the optional print log. The PDF tests share a fixture that passes the
 * print folder through process-wide environment variables, so it must clear them after each test.
 */
#include "platform/ui/Printers.h"
#include "platform/ui/RecordingPrinter.h"

#include "TestApp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace cellarix::ui;

namespace {

TEST(RecordingSurface, RecordsTextPositionFontPagesAndOrientation)
{
    // Each expected text line reads document/page, x and y in inches to three decimals, font,
    // size, style, orientation and text. A y of 1.0 / 6 is thus 0.167, and the flags true, false,
    // true give "bu", while no flags give "-".
    RecordingSurface surface;
    surface.setFont({"Courier New", 12});
    surface.drawText(0, 1.0 / 6, "riga 1");
    surface.setFont({"Courier New", 7, true, false, true});
    surface.setOrientation(Orientation::Landscape);  // from the next page on
    surface.drawText(0, 2.0 / 6, "riga 2");
    surface.newPage();
    surface.drawText(0.5, 1.0 / 6, "pagina 2");
    EXPECT_TRUE(surface.endDocument());
    // The printer object goes on: the next text begins a second document with the same settings.
    surface.drawText(0, 1.0 / 6, "secondo");
    surface.abortDocument();
    surface.endDocument();  // nothing open: nothing recorded

    EXPECT_EQ(surface.record().lines(), (QStringList{
                                            "1/1 0.000 0.167 Courier New 12 - portrait|riga 1",
                                            "1/1 0.000 0.333 Courier New 7 bu portrait|riga 2",
                                            "NEWPAGE 1/2",
                                            "1/2 0.500 0.167 Courier New 7 bu landscape|pagina 2",
                                            "END 1",
                                            "2/1 0.000 0.167 Courier New 7 bu landscape|secondo",
                                            "ABORT 2",
                                        }));
    // The aborted document counts here, and its text is one of the four below.
    EXPECT_EQ(surface.record().documents(), 2);
    EXPECT_EQ(surface.record().pages(1), 2);
    EXPECT_EQ(surface.record().texts().size(), 4);
}

TEST(RecordingPrinterSystem, KeepsEachPrinterObjectsRecord)
{
    // The last argument is the index of the default printer, here the PDF entry.
    RecordingPrinterSystem system({{"Laser", "winspool", "LPT1:"}, {"PDF", "PDF", "FILE:"}}, 1);
    EXPECT_EQ(system.defaultPrinter(), 1);
    {
        // The surface is gone before the records are read: the system must keep them beyond the
        // surface's life.
        auto surface = system.open(system.printers()[0]);
        surface->drawText(0, 0, "x");
        surface->endDocument();
    }
    ASSERT_EQ(system.records().size(), 1);
    EXPECT_EQ(system.records()[0]->printer.section(), "Laser,LPT1:");
    EXPECT_EQ(system.records()[0]->texts().size(), 1);
}

TEST(Printers, TheListAlwaysHoldsThePdfPrinter)
{
    ensureTestApp();
    // With the system's printers included the list depends on the machine, so only what holds
    // everywhere is checked: PDF comes last and the default is a valid index.
    for (bool withSystem : {true, false}) {
        QtPrinterSystem system(withSystem);
        const QList<Printer> list = system.printers();
        ASSERT_FALSE(list.isEmpty());
        EXPECT_EQ(list.last().line(), "PDF,PDF,FILE:");
        EXPECT_EQ(list.last().section(), "PDF,FILE:");
        EXPECT_TRUE(list.last().isPdf());
        const int def = system.defaultPrinter();
        EXPECT_GE(def, 0);
        EXPECT_LT(def, list.size());
        for (const Printer& p : list)  // the stored "device,driver,port" must split back into the same three
            EXPECT_EQ(p.line().split(',').size(), 3) << p.line().toStdString();
    }
    EXPECT_EQ(QtPrinterSystem(false).printers().size(), 1);
}

TEST(Printers, APitchFontPrintsThatManyCharactersPerInch)
{
    ensureTestApp();
    // PDF output lets the metrics be measured without a real printer.
    QPrinter device(QPrinter::HighResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    for (double cpi : {10.0, 12.0, 17.0}) {
        const QFont font = printerFont({QString("Courier %1cpi").arg(cpi), 12}, &device);
        // The advance is in device units, so dividing by the device's dots per inch gives inches.
        // At 17 cpi, 17 letters of 1/17 inch each must fill one inch, whatever the 12 points asked
        // for.
        const double inches =
            QFontMetricsF(font, &device).horizontalAdvance(QString(int(cpi), 'M')) / device.logicalDpiX();
        EXPECT_NEAR(inches, 1.0, 0.03) << cpi;
    }
    // Any other name keeps the size it is given.
    EXPECT_EQ(printerFont({"Courier New", 7}, &device).pointSizeF(), 7);
}

// Every test gets its own temporary folder, removed with the fixture, so counts of PDFs start from
// zero.
class PdfPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestApp();
        ASSERT_TRUE(dir.isValid());
        printDirectory = QDir(dir.path()).filePath("print");  // created by the first document
        qputenv("CELLARIX_PRINT_DIR", printDirectory.toUtf8());
    }
    void TearDown() override
    {
        // Left set, these would send a later test's printouts to a folder already deleted. The log
        // variable is cleared here too, so a test that stops at a failed assertion does not leave
        // it behind.
        qunsetenv("CELLARIX_PRINT_DIR");
        qunsetenv("CELLARIX_PRINT_LOG");
    }
    // A folder not yet created gives an empty list, not an error.
    QStringList pdfs() const { return QDir(printDirectory).entryList({"*.pdf"}, QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    QString printDirectory;
};

TEST_F(PdfPrinter, EachDocumentIsANewPdfInThePrintFolder)
{
    QtPrinterSystem system(false);
    auto surface = system.open(system.printers().last());
    surface->setFont({"Courier New", 12});
    // The last line lies at 66 / 6 = 11 inches, still inside an A4 page of about 11.7, so the only
    // page break is the explicit one below.
    for (int i = 1; i <= 66; ++i)
        surface->drawText(0, i / 6.0, QString("riga %1").arg(i));
    surface->setOrientation(Orientation::Landscape);
    surface->newPage();
    surface->setFont({"Courier 17cpi", 12, true});
    surface->drawText(0, 1 / 6.0, "seconda pagina");
    ASSERT_TRUE(surface->endDocument()) << surface->errorString().toStdString();
    // Kept now, because the next document changes what outputFile() returns.
    const QString first = surface->outputFile();
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(printDirectory).absoluteFilePath());

    surface->drawText(0, 1 / 6.0, "secondo documento");
    ASSERT_TRUE(surface->endDocument());
    EXPECT_NE(surface->outputFile(), first);
    ASSERT_EQ(pdfs().size(), 2);

    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // Two pages, the second one turned to landscape (A4: 595 x 842 points).
    const QRegularExpression box("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]");
    QList<QPair<double, double>> sizes;
    // Latin-1 maps each byte to one character, so the binary parts of the PDF cannot upset the
    // search.
    for (auto it = box.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const auto m = it.next();
        sizes.append({m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_LT(sizes[0].first, sizes[0].second);
    EXPECT_GT(sizes[1].first, sizes[1].second);
}

TEST_F(PdfPrinter, ThePrintLogGetsEachDocumentAsItEnds)
{
    const QString logFile = QDir(dir.path()).filePath("print.log");
    qputenv("CELLARIX_PRINT_LOG", logFile.toUtf8());
    // Reads the file afresh at each call. Text ending in a line break splits into a last empty
    // entry, hence the "" closing each expected list.
    const auto log = [&] {
        QFile f(logFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n') : QStringList();
    };
    {
        QFile f(logFile);  // an earlier run's lines stay
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier\n");
    }
    {
        QtPrinterSystem system(false);
        auto surface = system.open(system.printers().last());
        surface->setFont({"Courier 17cpi", 12});
        surface->drawText(0, 1 / 6.0, "intestazione");
        surface->drawText(0, 2 / 6.0, "riga");
        surface->setOrientation(Orientation::Landscape);
        surface->newPage();
        surface->drawText(0, 1 / 6.0, "totale àè");
        EXPECT_EQ(log(), (QStringList{"earlier", ""}));  // nothing before the document ends
        ASSERT_TRUE(surface->endDocument()) << surface->errorString().toStdString();
        EXPECT_EQ(pdfs().size(), 1);  // the PDF is written as without the log
        surface->drawText(0, 1 / 6.0, "interrotta");
    }  // a printer object that goes with a document open aborts it
    // The log names the font as it was requested, not the size worked out for the pitch. The
    // second document stays landscape because the surface keeps its settings.
    EXPECT_EQ(log(), (QStringList{
                         "earlier",
                         "1/1 0.000 0.167 Courier 17cpi 12 - portrait|intestazione",
                         "1/1 0.000 0.333 Courier 17cpi 12 - portrait|riga",
                         "NEWPAGE 1/2",
                         "1/2 0.000 0.167 Courier 17cpi 12 - landscape|totale àè",
                         "END 1",
                         "2/1 0.000 0.167 Courier 17cpi 12 - landscape|interrotta",
                         "ABORT 2",
                         "",
                     }));
    EXPECT_EQ(pdfs().size(), 1);
}

// The PDF's name can be foreseen: a link planted under it must not lead the printout elsewhere.
TEST_F(PdfPrinter, ALinkUnderTheComingNameIsNotWrittenThrough)
{
    // One second for every document: the printer itself names the file the next one would take.
    const QDateTime adesso = QDateTime::currentDateTime();
    QtPrinterSystem system(false, [adesso] { return adesso; });
    const auto stampa = [&] {
        auto surface = system.open(system.printers().last());
        surface->drawText(0, 1 / 6.0, "stampa");
        EXPECT_TRUE(surface->endDocument()) << surface->errorString().toStdString();
        return surface->outputFile();
    };
    const QString nome = stampa();
    ASSERT_FALSE(nome.isEmpty());
    // The name must be free before the link can take it.
    ASSERT_TRUE(QFile::remove(nome));
    // This file does not exist, so the link dangles: a check that follows links would take the
    // name as free, and writing there would create the target.
    const QString victim = QDir(dir.path()).filePath("victim.pdf");
    ASSERT_TRUE(QFile::link(victim, nome));

    const QString pdf = stampa();
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_TRUE(QFileInfo(nome).isSymLink());
    // The link is left alone and the next free name is used: x.pdf is taken, so the printout
    // becomes x_2.pdf.
    EXPECT_EQ(QFileInfo(pdf).fileName(), QFileInfo(nome).completeBaseName() + "_2.pdf");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
}

TEST_F(PdfPrinter, AnEmptyOrAbortedDocumentLeavesNoFile)
{
    QtPrinterSystem system(false);
    auto surface = system.open(system.printers().last());
    // Ending with nothing drawn counts as success.
    EXPECT_TRUE(surface->endDocument());
    surface->drawText(0, 0, "annullata");
    surface->abortDocument();
    EXPECT_TRUE(pdfs().isEmpty());
}

TEST_F(PdfPrinter, AFolderThatCannotBeMadeFailsTheDocument)
{
    // A plain file stands where a parent folder is needed, so creating the folder fails whatever
    // the user's permissions.
    QFile blocker(QDir(dir.path()).filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("CELLARIX_PRINT_DIR", QDir(dir.path()).filePath("file/print").toUtf8());
    QtPrinterSystem system(false);
    auto surface = system.open(system.printers().last());
    surface->drawText(0, 0, "x");
    // Drawing reports nothing; the failure comes out when the document ends.
    EXPECT_FALSE(surface->endDocument());
    EXPECT_FALSE(surface->errorString().isEmpty());
    // The failure belongs to that document only.
    qputenv("CELLARIX_PRINT_DIR", printDirectory.toUtf8());
    // The surface is still the one opened under the bad folder, so the variable must be read again
    // for a new document.
    surface->drawText(0, 0, "y");
    EXPECT_TRUE(surface->endDocument());
    EXPECT_EQ(pdfs().size(), 1);
}

}  // namespace
