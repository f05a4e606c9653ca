#pragma once
// The forms' status panel ("pannello"): a sunken one-line panel for hints and the progress of scans.
#include <QLabel>

namespace cellarix::ui {

class StatusPanel : public QLabel {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent = nullptr);

    // A scan runs without returning to the event loop, so the new text is painted at once.
    void setCaption(const QString& text);
    QString caption() const { return text(); }
};

}  // namespace cellarix::ui
