#pragma once
// A printer that prints nothing and records what was drawn where, for tests of the printing code; and
// the print log of black-box runs, in the same words.
#include "platform/ui/Printers.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace cellarix::ui {

struct PrintEvent {
    enum Kind { Text, NewPage, EndDocument, AbortDocument };
    Kind kind = Text;
    int document = 0;  // from 1
    int page = 0;      // from 1 within its document
    double x = 0;
    double y = 0;
    QString text;
    PrintFont font;           // in effect for the text
    Orientation orientation;  // of the page
};

struct PrintRecord {
    Printer printer;
    QList<PrintEvent> events;

    QList<PrintEvent> texts() const;
    int documents() const;
    int pages(int document) const;
    // One readable line per event, for comparing a whole print at once:
    //   "1/1 0.000 0.167 Courier New 12 biu portrait|text", "NEWPAGE 1/2", "END 1", "ABORT 1".
    // (style letters: b bold, i italic, u underline, "-" for none).
    QStringList lines() const;
};

class RecordingSurface final : public PrintSurface {
public:
    explicit RecordingSurface(std::shared_ptr<PrintRecord> record = std::make_shared<PrintRecord>());

    void setOrientation(Orientation orientation) override { orientation_ = orientation; }
    void setFont(const PrintFont& font) override { font_ = font; }
    void drawText(double x, double y, const QString& text) override;
    void newPage() override;
    bool endDocument() override;
    void abortDocument() override;

    const PrintRecord& record() const { return *record_; }

private:
    void beginPageIfNeeded();

    std::shared_ptr<PrintRecord> record_;
    PrintFont font_;
    Orientation orientation_ = Orientation::Portrait;
    Orientation pageOrientation_ = Orientation::Portrait;
    int document_ = 0;
    int page_ = 0;  // 0: no document open
};

// Passes everything on to the surface it wraps and appends what was drawn to a text file, as
// PrintRecord::lines() words it, one UTF-8 line per event, when the document ends or is aborted (the
// lines say what the program drew and ended, whatever the wrapped printer made of it). Documents are
// numbered from 1 within the printer object, as RecordingSurface numbers them.
class LoggingSurface final : public PrintSurface {
public:
    LoggingSurface(std::unique_ptr<PrintSurface> surface, QString logFile);
    ~LoggingSurface() override;

    void setOrientation(Orientation orientation) override;
    void setFont(const PrintFont& font) override;
    void drawText(double x, double y, const QString& text) override;
    void newPage() override;
    bool endDocument() override;
    void abortDocument() override;
    QString errorString() const override { return surface_->errorString(); }
    QString outputFile() const override { return surface_->outputFile(); }

private:
    void flush();

    std::unique_ptr<PrintSurface> surface_;
    QString logFile_;
    std::shared_ptr<PrintRecord> record_ = std::make_shared<PrintRecord>();
    RecordingSurface recorder_{record_};
    bool open_ = false;
    bool warned_ = false;
};

// surface inside a LoggingSurface writing to the file CELLARIX_PRINT_LOG names; surface itself when
// the variable is not set.
std::unique_ptr<PrintSurface> withPrintLog(std::unique_ptr<PrintSurface> surface);

// A fixed printer list whose printers record. Each open() adds a record that outlives the surface.
class RecordingPrinterSystem final : public PrinterSystem {
public:
    explicit RecordingPrinterSystem(QList<Printer> list = {{QString::fromLatin1(kPdfDevice),
                                                            QString::fromLatin1(kPdfDriver),
                                                            QString::fromLatin1(kPdfPort)}},
                                    int defaultIndex = 0)
        : list_(std::move(list)), default_(defaultIndex)
    {
    }

    QList<Printer> printers() override { return list_; }
    int defaultPrinter() override { return default_; }
    std::unique_ptr<PrintSurface> open(const Printer& printer) override;

    void setPrinters(QList<Printer> list, int defaultIndex = 0)
    {
        list_ = std::move(list);
        default_ = defaultIndex;
    }
    // Every printer object opened, oldest first.
    const QList<std::shared_ptr<PrintRecord>>& records() const { return records_; }

private:
    QList<Printer> list_;
    int default_;
    QList<std::shared_ptr<PrintRecord>> records_;
};

}  // namespace cellarix::ui
