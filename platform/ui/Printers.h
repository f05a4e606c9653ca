#pragma once
// The system printer list and the printer object the output device draws on.
//
// A printer is named, as on Windows, by device name, driver name and port, so that the printer
// configuration ("device,driver,port" and the section "device,port") works unchanged:
//   - CUPS printers (Qt's list, empty without CUPS): device = the queue name, driver "CUPS",
//     port "CUPS:". A queue whose name holds a comma cannot be stored in the configuration.
//   - the PDF printer, always present and last in the list: device "PDF", driver "PDF", port "FILE:".
//     Each document becomes a new PDF file in printDir().
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QPaintDevice;

namespace cellarix::ui {

inline constexpr char kPdfDevice[] = "PDF";
inline constexpr char kPdfDriver[] = "PDF";
inline constexpr char kPdfPort[] = "FILE:";
inline constexpr char kCupsDriver[] = "CUPS";
inline constexpr char kCupsPort[] = "CUPS:";

struct Printer {
    QString deviceName;
    QString driverName;
    QString port;

    QString line() const;     // "device,driver,port": the printer list's line and the stored choice
    QString section() const;  // "device,port": the printer's section of the configuration
    // What the user reads: the line, but for the PDF printer, whose Windows-style name would
    // say nothing to a user (its line and section stay as the configuration stores them).
    QString displayLine() const;
    bool isPdf() const;
    bool operator==(const Printer&) const = default;
};

// "device su port" as a main form shows the printer in use; the PDF printer by a readable name.
QString printerLabel(const QString& deviceName, const QString& port);

// CELLARIX_PRINT_DIR, or ~/.cellarix/print.
QString printDir();

enum class Orientation { Portrait, Landscape };

struct PrintFont {
    // A name containing a pitch ("Courier 17cpi", a printer-resident font on Windows) prints in a
    // fixed-pitch font sized to that many characters per inch; an empty name prints in Courier New.
    QString name;
    double pointSize = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const PrintFont&) const = default;
};

// The Qt font that prints pf on device (nullptr: on the screen).
QFont printerFont(const PrintFont& pf, QPaintDevice* device);

// The program's printer object. Positions are in inches from the top left of the printable area,
// y being the top of the text, as the Windows printer placed it; the caller keeps the current
// position. A document begins with the first text or new page and ends with endDocument() or
// abortDocument(); font and orientation carry over to the next document, as they did there.
class PrintSurface {
public:
    virtual ~PrintSurface() = default;
    // Takes effect on the next page begun.
    virtual void setOrientation(Orientation orientation) = 0;
    virtual void setFont(const PrintFont& font) = 0;
    virtual void drawText(double x, double y, const QString& text) = 0;
    virtual void newPage() = 0;
    // Sends the document to the printer (writes the PDF). False when it could not; see errorString().
    virtual bool endDocument() = 0;
    virtual void abortDocument() = 0;
    virtual QString errorString() const { return {}; }
    // The file the last document was written to, for the PDF printer; empty otherwise.
    virtual QString outputFile() const { return {}; }
};

class PrinterSystem {
public:
    virtual ~PrinterSystem() = default;
    virtual QList<Printer> printers() = 0;
    // Index into printers() of the desktop's default printer; the PDF printer when there is none.
    virtual int defaultPrinter() = 0;
    virtual std::unique_ptr<PrintSurface> open(const Printer& printer) = 0;
};

// Qt's printers (QPrinterInfo, CUPS) and the PDF printer, drawn with QPainter on QPrinter.
// withSystemPrinters false lists the PDF printer alone (scripted runs never send paper anywhere).
// clock, when given, stands for the time that names each PDF file.
class QtPrinterSystem : public PrinterSystem {
public:
    explicit QtPrinterSystem(bool withSystemPrinters = true, std::function<QDateTime()> clock = {})
        : withSystemPrinters_(withSystemPrinters), clock_(std::move(clock))
    {
    }
    QList<Printer> printers() override;
    int defaultPrinter() override;
    std::unique_ptr<PrintSurface> open(const Printer& printer) override;

private:
    bool withSystemPrinters_;
    std::function<QDateTime()> clock_;
};

// The printer system in use: a QtPrinterSystem unless setPrinterSystem() put another in place.
PrinterSystem& printerSystem();
// nullptr puts the Qt printers back; returns the previous one. The caller keeps ownership.
PrinterSystem* setPrinterSystem(PrinterSystem* system);

class ScopedPrinterSystem {
public:
    explicit ScopedPrinterSystem(PrinterSystem& system) : previous_(setPrinterSystem(&system)) {}
    ~ScopedPrinterSystem() { setPrinterSystem(previous_); }
    ScopedPrinterSystem(const ScopedPrinterSystem&) = delete;
    ScopedPrinterSystem& operator=(const ScopedPrinterSystem&) = delete;

private:
    PrinterSystem* previous_;
};

}  // namespace cellarix::ui
