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
    // A run's progress: a run turns no event loop, so the whole form is painted with the text (a box
    // closed during the run leaves nothing of itself behind). Called at the pace of ui::Avanzamento.
    void mostraAvanzamento(const QString& text);
    QString caption() const { return text(); }
};

}  // namespace cellarix::ui
