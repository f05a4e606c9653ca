#pragma once
// A UI service that shows nothing: it logs every box, beep, save dialog and help request and answers
// from queues of replies. Tests install it with ScopedUi; the UI script driver writes its log.
//
// Log lines (fields separated by a tab; line breaks inside a field written as \n, tabs as \t):
//   BOX   title  icon  buttons  text
//   BEEP
//   SAVE  title  folder  proposed name  default extension  chosen path (empty when cancelled)  filter (when set)
//   HELP  document opened
//   WAIT  "hourglass" when it is up (else empty)  the status panels' line (empty when none shows)
//         a write began to wait for data another program holds
// icon: none, critical, exclamation, information, question; buttons: OK, OKCancel, YesNo, YesNoCancel.
#include "platform/ui/Ui.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace cellarix::ui {

class UiRecorder : public Ui {
public:
    // A reply for the next box, or the next save dialog (nullopt cancels it). source names the reply in
    // error reports (the script line that queued it).
    void queueAnswer(Answer answer, const QString& source = QString());
    void queueSaveFile(std::optional<QString> path, const QString& source = QString());
    // A reply that only a question takes (a box with OK alone leaves it), before the replies above.
    void queueQuestionAnswer(Answer answer, const QString& source);

    // A question (a box with more than one button) that finds no reply queued is an error when
    // questions must be answered: it answers as a box closed without a button would (Cancel, else No),
    // so that what nobody chose does not happen. Off by default: the box takes its default button.
    void setQuestionsNeedAnswer(bool need) { questionsNeedAnswer_ = need; }

    Answer messageBox(const BoxRequest& box) override;
    void beep() override;
    void pushHourglass() override;
    void popHourglass() override;
    // A write began to wait for data another program holds; pannello is what the status panels show
    // meanwhile (empty when the program shows none).
    void attesaDati(const QString& pannello);
    // A relative reply is taken in the request's folder, and the default extension is added to a name
    // that has none, as the dialog would do with a name typed there.
    std::optional<QString> saveFile(const SaveFileRequest& request) override;
    bool openDocument(const QString& path) override;

    QStringList lines() const { return lines_; }
    int hourglassDepth() const { return hourglassDepth_; }
    // The sources of the replies no box or dialog has used yet.
    QStringList unusedReplies() const;
    // Replies that did not fit: an answer the box did not offer, a question without a reply (when
    // questions need one; its source is empty). Each also goes to the error sink.
    QStringList errors() const { return errors_; }

    // Each log line as it is made; each error as (source, reason).
    void setLineSink(std::function<void(const QString&)> sink) { lineSink_ = std::move(sink); }
    void setErrorSink(std::function<void(const QString&, const QString&)> sink) { errorSink_ = std::move(sink); }

    static QString boxLine(const BoxRequest& box);

private:
    struct Reply {
        Answer answer;
        QString source;
    };
    QList<Reply> questionAnswers_;
    struct SaveReply {
        std::optional<QString> path;
        QString source;
    };
    void add(const QString& line);
    void error(const QString& source, const QString& reason);
    // A box or dialog while this process holds the store's write lock: an error of the run.
    void sottoBlocco(const QString& what);

    QList<Reply> answers_;
    QList<SaveReply> saves_;
    QStringList lines_;
    QStringList errors_;
    int hourglassDepth_ = 0;
    bool questionsNeedAnswer_ = false;
    std::function<void(const QString&)> lineSink_;
    std::function<void(const QString&, const QString&)> errorSink_;
};

// A log field: every line break (CR LF, LF CR, CR or LF) as \n and a tab as \t.
QString logField(const QString& text);

}  // namespace cellarix::ui
