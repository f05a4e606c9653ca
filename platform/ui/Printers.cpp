/*
 * Names printers by device, driver and port, chooses their fonts, and draws documents on them
 * through Qt. printerSystem() gives the printer system in force, whose open() yields a surface
 * bound to one printer. A surface starts its document lazily: the first text or new page runs
 * begin(), which sets up device_ and painter_, and endDocument() or abortDocument() takes them
 * down so that the surface can serve again. For the PDF printer begin() creates the file itself
 * and holds its descriptor in reserved_ until the document is over. An opening error is kept in
 * failed_ and reported by endDocument().
 */
#include "platform/ui/Printers.h"

#include "platform/ui/RecordingPrinter.h"
#include "platform/win/CausaErrore.h"
#include "platform/win/FileScritto.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <optional>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace cellarix::ui {

QString Printer::line() const
{
    return deviceName + QLatin1Char(',') + driverName + QLatin1Char(',') + port;
}

QString Printer::section() const { return deviceName + QLatin1Char(',') + port; }

// Device and port must both match, so a CUPS queue that happens to be called PDF, with port
// "CUPS:", is not taken for the PDF printer. The driver is left out because printerLabel() has
// none to give.
bool Printer::isPdf() const
{
    return deviceName == QLatin1String(kPdfDevice) && port == QLatin1String(kPdfPort);
}

QString Printer::displayLine() const
{
    return isPdf() ? QStringLiteral("PDF (stampa su file PDF)") : line();
}

QString printerLabel(const QString& deviceName, const QString& port)
{
    if (Printer{deviceName, QString(), port}.isPdf())
        return QStringLiteral("PDF su file");
    return deviceName + QStringLiteral(" su ") + port;
}

QString printDir()
{
    const QString dir = qEnvironmentVariable("CELLARIX_PRINT_DIR");
    if (!dir.isEmpty())
        return dir;
    return QDir::homePath() + QStringLiteral("/.cellarix/print");
}

namespace {

Printer pdfPrinter()
{
    return {QString::fromLatin1(kPdfDevice), QString::fromLatin1(kPdfDriver), QString::fromLatin1(kPdfPort)};
}

// Windows printers carried fonts named by their pitch ("Courier 10cpi"); here they become a
// fixed-pitch font as wide as the pitch says.
std::optional<double> pitchOf(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("(\\d+(?:[.,]\\d+)?)\\s*cpi"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    const double cpi = QString(m.captured(1)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    // printerFont() divides by the pitch, so "0cpi" counts as no pitch.
    if (cpi <= 0)
        return std::nullopt;
    return cpi;
}

const QStringList& fixedPitchFamilies()
{
    static const QStringList families{QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                                      QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")};
    return families;
}

}  // namespace

QFont printerFont(const PrintFont& pf, QPaintDevice* device)
{
    QFont font;
    const auto pitch = pitchOf(pf.name);
    // A pitch in the name decides the size, not the family, so such a name takes the fixed-pitch
    // list just as a blank one does.
    if (pf.name.trimmed().isEmpty() || pitch) {
        font.setFamilies(fixedPitchFamilies());
        font.setStyleHint(QFont::TypeWriter);
    } else if (pf.name.contains(QLatin1String("courier"), Qt::CaseInsensitive)) {
        font.setFamilies(QStringList{pf.name} + fixedPitchFamilies());
        font.setStyleHint(QFont::TypeWriter);
    } else {
        font.setFamily(pf.name);
    }
    font.setBold(pf.bold);
    font.setItalic(pf.italic);
    font.setUnderline(pf.underline);
    // Qt refuses point sizes of zero or less.
    font.setPointSizeF(pf.pointSize > 0 ? pf.pointSize : 12);
    // The pitch overrides pf.pointSize. An M is measured at 10 points and the size scaled in
    // proportion: for 10 cpi at 1200 dpi a character should be 120 dots wide, so a measured
    // advance of 100 gives 10 * 120 / 100 = 12 points.
    if (pitch) {
        const double probe = 10;
        font.setPointSizeF(probe);
        const double advance = QFontMetricsF(font, device).horizontalAdvance(QLatin1Char('M'));
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = device ? device->logicalDpiX() : screen ? screen->logicalDotsPerInchX() : 96;
        if (advance > 0)
            font.setPointSizeF(probe * (dpi / *pitch) / advance);
    }
    return font;
}

namespace {

// A new PDF file in the print folder, made here so that a link planted under the name of a coming
// printout never leads the printout elsewhere: its descriptor (-1 with errno when none could be
// made) and its name.
std::pair<int, QString> newPdfFile(const QDateTime& now)
{
    QString app = QCoreApplication::applicationName();
    // Keeps path separators out of the file name.
    app.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")));
    if (app.isEmpty())
        app = QStringLiteral("stampa");
    const QDir dir(printDir());
    const QString stem = app + QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString name = stem + QStringLiteral(".pdf");
    // Documents named in the same second collide: the first takes stem.pdf, the next stem_2.pdf,
    // then stem_3.pdf. Another name is tried just for EEXIST; other errors, such as a folder
    // without write permission, are returned at once.
    for (int n = 2;; ++n) {
        const int fd = win::apriPerScrivere(dir.filePath(name), win::Scrittura::Nuovo);
        if (fd >= 0 || errno != EEXIST || n > 10000)
            return {fd, dir.filePath(name)};
        name = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".pdf");
    }
}

class QtPrintSurface final : public PrintSurface {
public:
    QtPrintSurface(Printer printer, std::function<QDateTime()> clock)
        : printer_(std::move(printer)), clock_(std::move(clock))
    {
    }
    // A document still open is discarded, not printed.
    ~QtPrintSurface() override
    {
        if (active_)
            abortDocument();
        closeReserved();
    }

    void setOrientation(Orientation orientation) override
    {
        orientation_ = orientation;
        if (active_)
            device_->setPageOrientation(qtOrientation());
    }

    // With no document open the font is just remembered, and begin() applies it.
    void setFont(const PrintFont& font) override
    {
        font_ = font;
        if (active_)
            painter_.setFont(printerFont(font_, device_.get()));
    }

    void drawText(double x, double y, const QString& text) override
    {
        if (!active_ && !begin())
            return;
        const QFontMetricsF metrics(painter_.font(), device_.get());
        // QPainter places text by its baseline while y is the top of the text, hence the ascent:
        // at 1200 dpi, y = 0.5 becomes 600 plus the ascent.
        painter_.drawText(QPointF(x * device_->logicalDpiX(), y * device_->logicalDpiY() + metrics.ascent()),
                          text);
    }

    // Before any text this also starts the document, so page 1 stays blank and what follows lands
    // on page 2.
    void newPage() override
    {
        if (!active_ && !begin())
            return;
        device_->newPage();
    }

    bool endDocument() override
    {
        // Reports a failed begin() once and clears the flag, so the next document gets a fresh
        // try.
        if (failed_) {
            failed_ = false;
            return false;
        }
        if (!active_)
            return true;
        active_ = false;
        // Ending the painter completes the output, so it comes before the device is released and
        // before the descriptor closes, through which Qt may have been told to reach the file.
        const bool ended = painter_.end();
        device_.reset();
        closeReserved();
        // The size is also 0 for a missing file, so an unwritten PDF is reported even when the
        // painter ended well.
        if (!ended || (printer_.isPdf() && QFileInfo(outputFile_).size() == 0)) {
            error_ = QStringLiteral("Stampa non riuscita su %1").arg(printer_.section());
            return false;
        }
        return true;
    }

    void abortDocument() override
    {
        failed_ = false;
        if (!active_)
            return;
        active_ = false;
        // Must precede painter_.end(), which would otherwise complete the job normally.
        device_->abort();
        painter_.end();
        device_.reset();
        if (printer_.isPdf())
            QFile::remove(outputFile_);
        closeReserved();
    }

    QString errorString() const override { return error_; }
    QString outputFile() const override { return outputFile_; }

private:
    QPageLayout::Orientation qtOrientation() const
    {
        return orientation_ == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    }

    // Returns false so that begin() can pass it straight on. The file is removed just when
    // reserved_ shows that this surface made it: after a failed creation outputFile_ may name a
    // file that was already there.
    bool fail(const QString& why)
    {
        error_ = why;
        failed_ = true;
        device_.reset();
        if (reserved_ >= 0) {
            QFile::remove(outputFile_);
            closeReserved();
        }
        return false;
    }

    void closeReserved()
    {
        if (reserved_ >= 0)
            ::close(reserved_);
        reserved_ = -1;
    }

    bool begin()
    {
        // After a failure, drawing calls do nothing until the document is ended or aborted; a
        // retry on each call could start a document halfway through its text.
        if (failed_)
            return false;
        error_.clear();
        if (printer_.isPdf()) {
            device_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
            device_->setOutputFormat(QPrinter::PdfFormat);
            if (!QDir().mkpath(printDir()))
                return fail(QStringLiteral("Impossibile creare la cartella %1").arg(printDir()));
            closeReserved();
            std::tie(reserved_, outputFile_) = newPdfFile(clock_ ? clock_() : QDateTime::currentDateTime());
            if (reserved_ < 0)
                return fail(QStringLiteral("Impossibile creare il file %1: %2")
                                .arg(outputFile_, win::causaErrore(errno)));
            // Qt opens the file by name: the name of the file just made, which no link can stand for.
            const QString proprio = QStringLiteral("/proc/self/fd/%1").arg(reserved_);
            device_->setOutputFileName(QFileInfo::exists(proprio) ? proprio : outputFile_);
            // A4 with the narrow unprintable border of a laser printer, so that 66 lines of 1/6 inch
            // fit a portrait page and 48 a landscape one.
            device_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), qtOrientation(),
                                               QMarginsF(5, 3, 5, 3), QPageLayout::Millimeter));
        } else {
            const QPrinterInfo info = QPrinterInfo::printerInfo(printer_.deviceName);
            if (info.isNull())
                return fail(QStringLiteral("La stampante %1 non è installata").arg(printer_.deviceName));
            device_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
            device_->setPageOrientation(qtOrientation());
        }
        // Puts the origin at the corner of the printable area, from which drawText() measures.
        device_->setFullPage(false);
        device_->setDocName(QCoreApplication::applicationName());
        if (!painter_.begin(device_.get()))
            return fail(QStringLiteral("Impossibile avviare la stampa su %1").arg(printer_.section()));
        // Comes after painter_.begin(), which resets the painter's font and pen, and needs the
        // device to measure a pitched font.
        painter_.setFont(printerFont(font_, device_.get()));
        painter_.setPen(Qt::black);
        active_ = true;
        return true;
    }

    Printer printer_;
    // Declared before painter_ so that the painter is destroyed first, while its device still
    // exists.
    std::unique_ptr<QPrinter> device_;
    QPainter painter_;
    PrintFont font_;
    Orientation orientation_ = Orientation::Portrait;
    bool active_ = false;
    bool failed_ = false;
    QString error_;
    QString outputFile_;
    std::function<QDateTime()> clock_;
    int reserved_ = -1;  // the PDF file made for the document, held open until it ends
};

// Returns a reference to the pointer so that setPrinterSystem() can assign through it; null stands
// for the Qt printers.
PrinterSystem*& current()
{
    static PrinterSystem* system = nullptr;
    return system;
}

}  // namespace

QList<Printer> QtPrinterSystem::printers()
{
    QList<Printer> list;
    if (withSystemPrinters_)
        for (const QString& name : QPrinterInfo::availablePrinterNames())
            list.append({name, QString::fromLatin1(kCupsDriver), QString::fromLatin1(kCupsPort)});
    // Stays last: defaultPrinter() falls back on the final index, which also means the list is
    // never empty.
    list.append(pdfPrinter());
    return list;
}

// With two queues and the second as desktop default this gives 1; with no default it gives 2, the
// PDF printer.
int QtPrinterSystem::defaultPrinter()
{
    const QList<Printer> list = printers();
    if (withSystemPrinters_) {
        const QString name = QPrinterInfo::defaultPrinterName();
        for (qsizetype i = 0; i < list.size(); ++i)
            if (!name.isEmpty() && list[i].deviceName == name && !list[i].isPdf())
                return int(i);
    }
    return int(list.size() - 1);
}

std::unique_ptr<PrintSurface> QtPrinterSystem::open(const Printer& printer)
{
    return withPrintLog(std::make_unique<QtPrintSurface>(printer, clock_));
}

PrinterSystem& printerSystem()
{
    static QtPrinterSystem qt;
    return current() ? *current() : qt;
}

// Hands back the raw pointer, null included, so that nested ScopedPrinterSystem objects restore
// exactly what they found.
PrinterSystem* setPrinterSystem(PrinterSystem* system)
{
    PrinterSystem* previous = current();
    current() = system;
    return previous;
}

}  // namespace cellarix::ui
