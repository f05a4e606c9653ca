// The least a Qt Widgets program costs to start: one small window shown and closed at once, as a
// program of the suite is when its script says only "close". bench_programmi starts it beside the
// programs' start-up, with their platform and environment, as the yardstick of that start-up.
#include <QApplication>
#include <QLabel>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel finestra(QStringLiteral("Cellarix"));
    finestra.resize(320, 200);
    finestra.show();
    // Closed once the event loop has shown it: the last window closed ends the program.
    QTimer::singleShot(0, &finestra, &QWidget::close);
    return app.exec();
}
