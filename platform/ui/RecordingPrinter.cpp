/*
 * Records print calls as events instead of printing them, and turns those events into text lines.
 * RecordingSurface numbers documents and pages and appends to a shared PrintRecord, which can be
 * read after the surface is gone. LoggingSurface feeds the same calls to a recorder and to a real
 * surface, then writes the recorded lines to a file when the document ends or is aborted. Both
 * follow the lazy start of the real printer: a document begins with its first text or new page.
 */
#include "platform/ui/RecordingPrinter.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

namespace cellarix::ui {

QList<PrintEvent> PrintRecord::texts() const
{
    QList<PrintEvent> out;
    std::copy_if(events.begin(), events.end(), std::back_inserter(out),
                 [](const PrintEvent& e) { return e.kind == PrintEvent::Text; });
    return out;
}

// Takes the highest document number, not a count of endings, so a document still open is included;
// an empty record gives 0.
int PrintRecord::documents() const
{
    int n = 0;
    for (const PrintEvent& e : events)
        n = std::max(n, e.document);
    return n;
}

// A NewPage event carries the number of the page it opens, so a blank last page counts too. An
// unknown document gives 0.
int PrintRecord::pages(int document) const
{
    int n = 0;
    for (const PrintEvent& e : events)
        if (e.document == document)
            n = std::max(n, e.page);
    return n;
}

QStringList PrintRecord::lines() const
{
    QStringList out;
    for (const PrintEvent& e : events) {
        switch (e.kind) {
        case PrintEvent::Text: {
            QString style;
            if (e.font.bold)
                style += QLatin1Char('b');
            if (e.font.italic)
                style += QLatin1Char('i');
            if (e.font.underline)
                style += QLatin1Char('u');
            // The text goes in with the last arg() call, which fills its three places at once, so
            // a text containing "%1" is kept as it is.
            out.append(QStringLiteral("%1/%2 %3 %4 %5 %6 %7 %8|%9")
                           .arg(e.document)
                           .arg(e.page)
                           .arg(e.x, 0, 'f', 3)
                           .arg(e.y, 0, 'f', 3)
                           .arg(e.font.name)
                           .arg(e.font.pointSize)
                           .arg(style.isEmpty() ? QStringLiteral("-") : style,
                                e.orientation == Orientation::Landscape ? QStringLiteral("landscape")
                                                                        : QStringLiteral("portrait"),
                                e.text));
            break;
        }
        case PrintEvent::NewPage:
            out.append(QStringLiteral("NEWPAGE %1/%2").arg(e.document).arg(e.page));
            break;
        case PrintEvent::EndDocument: out.append(QStringLiteral("END %1").arg(e.document)); break;
        case PrintEvent::AbortDocument: out.append(QStringLiteral("ABORT %1").arg(e.document)); break;
        }
    }
    return out;
}

// Numbering goes on from what the record already holds: after documents 1 and 2 the next is 3. The
// record must not be null.
RecordingSurface::RecordingSurface(std::shared_ptr<PrintRecord> record) : record_(std::move(record))
{
    document_ = record_->documents();
}

// The orientation is fixed when the page begins, so a later setOrientation() shows from the next
// page on, as the interface promises.
void RecordingSurface::beginPageIfNeeded()
{
    if (page_ == 0) {
        ++document_;
        page_ = 1;
        pageOrientation_ = orientation_;
    }
}

void RecordingSurface::drawText(double x, double y, const QString& text)
{
    beginPageIfNeeded();
    PrintEvent e;
    e.kind = PrintEvent::Text;
    e.document = document_;
    e.page = page_;
    e.x = x;
    e.y = y;
    e.text = text;
    e.font = font_;
    e.orientation = pageOrientation_;
    record_->events.append(e);
}

// With no document open, page 1 is begun first and the event says page 2, matching the blank first
// page of the real printer.
void RecordingSurface::newPage()
{
    beginPageIfNeeded();
    ++page_;
    pageOrientation_ = orientation_;
    PrintEvent e;
    e.kind = PrintEvent::NewPage;
    e.document = document_;
    e.page = page_;
    e.orientation = pageOrientation_;
    record_->events.append(e);
}

// Ending when nothing was drawn succeeds and leaves no event. Setting page_ back to 0 closes the
// document while document_ keeps its count.
bool RecordingSurface::endDocument()
{
    if (page_ == 0)
        return true;
    PrintEvent e;
    e.kind = PrintEvent::EndDocument;
    e.document = document_;
    e.page = page_;
    e.orientation = pageOrientation_;
    record_->events.append(e);
    page_ = 0;
    return true;
}

void RecordingSurface::abortDocument()
{
    if (page_ == 0)
        return;
    PrintEvent e;
    e.kind = PrintEvent::AbortDocument;
    e.document = document_;
    e.page = page_;
    e.orientation = pageOrientation_;
    record_->events.append(e);
    page_ = 0;
}

LoggingSurface::LoggingSurface(std::unique_ptr<PrintSurface> surface, QString logFile)
    : surface_(std::move(surface)), logFile_(std::move(logFile))
{
}

LoggingSurface::~LoggingSurface()
{
    // The wrapped printer aborts an open document when it goes: the log says so too.
    if (open_)
        abortDocument();
}

void LoggingSurface::setOrientation(Orientation orientation)
{
    recorder_.setOrientation(orientation);
    surface_->setOrientation(orientation);
}

void LoggingSurface::setFont(const PrintFont& font)
{
    recorder_.setFont(font);
    surface_->setFont(font);
}

// open_ is set even if the wrapped printer cannot start, since the log tells what the program
// drew.
void LoggingSurface::drawText(double x, double y, const QString& text)
{
    open_ = true;
    recorder_.drawText(x, y, text);
    surface_->drawText(x, y, text);
}

void LoggingSurface::newPage()
{
    open_ = true;
    recorder_.newPage();
    surface_->newPage();
}

// The result is the wrapped printer's alone. The recorder must end before flush(), or the END line
// would miss this batch.
bool LoggingSurface::endDocument()
{
    const bool ended = surface_->endDocument();
    recorder_.endDocument();
    flush();
    return ended;
}

void LoggingSurface::abortDocument()
{
    surface_->abortDocument();
    recorder_.abortDocument();
    flush();
}

void LoggingSurface::flush()
{
    open_ = false;
    if (record_->events.isEmpty())
        return;
    const QStringList lines = record_->lines();
    // Cleared before the file is opened, so events that cannot be logged are dropped rather than
    // piling up or appearing with a later document.
    record_->events.clear();  // the recorder keeps its own document count
    QFile log(logFile_);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // One warning per surface, however many documents fail to reach the log.
        if (!warned_)
            std::fprintf(stderr, "cannot write the print log %s\n", qPrintable(logFile_));
        warned_ = true;
        return;
    }
    for (const QString& line : lines)
        log.write(line.toUtf8() + '\n');
}

std::unique_ptr<PrintSurface> withPrintLog(std::unique_ptr<PrintSurface> surface)
{
    const QString file = qEnvironmentVariable("CELLARIX_PRINT_LOG");
    if (file.isEmpty())
        return surface;
    return std::make_unique<LoggingSurface>(std::move(surface), file);
}

// The list and the surface share the record, so it stays readable after the surface is destroyed.
// Starting empty, it numbers its documents from 1.
std::unique_ptr<PrintSurface> RecordingPrinterSystem::open(const Printer& printer)
{
    auto record = std::make_shared<PrintRecord>();
    record->printer = printer;
    records_.append(record);
    return std::make_unique<RecordingSurface>(record);
}

}  // namespace cellarix::ui
