/*
 * Stands in for the desktop's dialogs: boxes, beeps, waits, save dialogs and help requests become
 * tab-separated log lines, and what needs a reply gets it at once from queues filled beforehand.
 * Boxes draw on answers_, which a question first tops up from questionAnswers_; save dialogs draw
 * on saves_. A reply has to be queued before its request arrives, and what is left over shows in
 * unusedReplies(). Lines and faults are kept in lists and also passed to a sink when one is set.
 */
#include "platform/ui/UiRecorder.h"

#include "platform/host/BloccoScrittura.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace cellarix::ui {

QString logField(const QString& text)
{
    // Most fields hold no line break nor tab: they go as they are.
    if (std::none_of(text.cbegin(), text.cend(),
                     [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\t'; }))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
            // A CR LF or LF CR pair is one line break.
            if (i + 1 < text.size()) {
                // Only two different characters pair up: CR LF CR LF gives two marks, and so does
                // LF LF, which keeps an empty line visible.
                const QChar next = text.at(i + 1);
                if ((next == QLatin1Char('\r') || next == QLatin1Char('\n')) && next != c)
                    ++i;
            }
        } else if (c == QLatin1Char('\t')) {
            out += QLatin1String("\\t");
        } else {
            out += c;
        }
    }
    return out;
}

QString UiRecorder::boxLine(const BoxRequest& box)
{
    return QStringList{QStringLiteral("BOX"), logField(resolvedTitle(box)), iconWord(box.icon),
                       buttonsWord(box.buttons), logField(box.text)}
        .join(QLatin1Char('\t'));
}

void UiRecorder::queueAnswer(Answer answer, const QString& source)
{
    // Without a source the reply is named as its script line would be, "answer Yes", so that a
    // fault can point to it.
    answers_.append({answer, source.isEmpty() ? QStringLiteral("answer ") + answerWord(answer) : source});
}

void UiRecorder::queueQuestionAnswer(Answer answer, const QString& source)
{
    questionAnswers_.append({answer, source});
}

void UiRecorder::queueSaveFile(std::optional<QString> path, const QString& source)
{
    // The name is built first, because the next line moves the path away.
    const QString named = source.isEmpty() ? QStringLiteral("savefile ") + path.value_or(QString()) : source;
    saves_.append({std::move(path), named});
}

void UiRecorder::sottoBlocco(const QString& what)
{
    if (!host::TieneBloccoScrittura())
        return;
    const QString reason = what + QStringLiteral(" is shown while the company's store is held for writing");
    if (!errorSink_) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        std::abort();
    }
    error(QString(), reason);
}

Answer UiRecorder::messageBox(const BoxRequest& box)
{
    // A box while this process holds the store's write lock keeps every other program's write waiting
    // for the user: an error of the run, logged as the others (its source empty). A recorder with no
    // error sink, one a test installed, ends the process there, so that the test fails whatever it
    // checks. The box is logged and answered all the same.
    sottoBlocco(QStringLiteral("the box \"%1\"").arg(logField(box.text)));
    add(boxLine(box));
    // A start-up answer goes to the front, so this question takes it before any ordinary answer. A
    // box with OK alone leaves it for the next question.
    if (box.buttons != Buttons::OK && !questionAnswers_.isEmpty())
        answers_.prepend(questionAnswers_.takeFirst());
    if (answers_.isEmpty()) {
        if (!questionsNeedAnswer_ || box.buttons == Buttons::OK)
            return defaultAnswer(box);
        error(QString(), QStringLiteral("no answer was queued for the question \"%1\" (%2)")
                             .arg(logField(box.text), buttonsWord(box.buttons)));
        // defaultAnswer() would give Yes for a YesNo box that names no default button; here that
        // box gets No, and one that offers Cancel gets Cancel.
        const auto offered = answersOf(box.buttons);
        for (Answer a : {Answer::Cancel, Answer::No})
            if (std::find(offered.begin(), offered.end(), a) != offered.end())
                return a;
        return defaultAnswer(box);
    }
    const Reply reply = answers_.takeFirst();
    const auto offered = answersOf(box.buttons);
    // The reply is already off the queue, so one that does not fit is spent: Yes for an OKCancel
    // box logs a fault, and the box gets its default.
    if (std::find(offered.begin(), offered.end(), reply.answer) == offered.end()) {
        error(reply.source, QStringLiteral("the box \"%1\" has no %2 button (%3)")
                                .arg(logField(box.text), answerWord(reply.answer), buttonsWord(box.buttons)));
        return defaultAnswer(box);
    }
    return reply.answer;
}

void UiRecorder::beep() { add(QStringLiteral("BEEP")); }

void UiRecorder::pushHourglass() { ++hourglassDepth_; }

void UiRecorder::attesaDati(const QString& pannello)
{
    // Without an hourglass the middle field stays empty, so the panel's text is the third field
    // either way.
    add(QStringLiteral("WAIT\t") + (hourglassDepth_ > 0 ? QStringLiteral("hourglass") : QString()) + u'\t' +
        logField(pannello));
}

void UiRecorder::popHourglass()
{
    // Below zero, the next push would only bring the depth back to zero and attesaDati() would
    // miss that hourglass.
    if (hourglassDepth_ > 0)
        --hourglassDepth_;
}

std::optional<QString> UiRecorder::saveFile(const SaveFileRequest& request)
{
    // A dialog waits for the user as a box does.
    sottoBlocco(QStringLiteral("the save dialog \"%1\"").arg(logField(request.title)));
    std::optional<QString> chosen;
    // An empty queue ends as a cancelled dialog, just as a queued nullopt does.
    if (!saves_.isEmpty())
        chosen = saves_.takeFirst().path;
    if (chosen) {
        QString path = *chosen;
        // With folder "/tmp" and extension "txt", "report" becomes "/tmp/report.txt", while
        // "report.csv" keeps its own extension.
        if (QFileInfo(path).isRelative() && !request.folder.isEmpty())
            path = QDir(request.folder).filePath(path);
        if (QFileInfo(path).suffix().isEmpty() && !request.defaultExtension.isEmpty())
            path += QLatin1Char('.') + request.defaultExtension;
        chosen = path;
    }
    QStringList campi{QStringLiteral("SAVE"), logField(request.title), logField(request.folder),
                      logField(request.fileName), logField(request.defaultExtension),
                      logField(chosen.value_or(QString()))};
    // The filter is a seventh field, present only when the request has one; a cancelled dialog
    // leaves the sixth empty.
    if (!request.filter.isEmpty())
        campi.append(logField(request.filter));
    add(campi.join(QLatin1Char('\t')));
    return chosen;
}

bool UiRecorder::openDocument(const QString& path)
{
    add(QStringLiteral("HELP\t") + logField(path));
    // True keeps requestHelp() from adding its box about a missing viewer.
    return true;
}

QStringList UiRecorder::unusedReplies() const
{
    QStringList out;
    for (const Reply& r : questionAnswers_ + answers_)
        out.append(r.source);
    for (const SaveReply& s : saves_)
        out.append(s.source);
    return out;
}

void UiRecorder::add(const QString& line)
{
    // Stored first, so a sink that reads the list finds the line there.
    lines_.append(line);
    if (lineSink_)
        lineSink_(line);
}

void UiRecorder::error(const QString& source, const QString& reason)
{
    errors_.append(source + QLatin1Char('\t') + reason);
    if (errorSink_)
        errorSink_(source, reason);
}

}  // namespace cellarix::ui
