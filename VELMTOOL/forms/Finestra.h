#pragma once
// What every tool window of the kit does alike: it works under its own host handle, starts the host
// libraries and opens its files when it loads, closes them when it goes, and runs one job at a time
// while pending window events still run.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace cellarix::velmtool {

// How a window's start-up failures are told.
struct Avvio {
    bool iconaCritica = false;
    QString titolo = QStringLiteral("ERRORE");
    QString librerie = QStringLiteral("Impossibile inizializzare le librerie di Vastro. Impossibile continuare.");
};

class Finestra : public QDialog {
    Q_OBJECT
public:
    explicit Finestra(QWidget* parent);
    ~Finestra() override;

    qintptr handle() const { return handle_; }

    void reject() override;

protected:
    // Starts the libraries and opens the files in order, each with the text its failure shows (icon as
    // given). False when the program must end.
    bool avvia(const std::vector<std::pair<int16_t, QString>>& file, const Avvio& avvio = {});
    void chiudiArchivi();
    void closeEvent(QCloseEvent* evento) override;

    // Runs lavoro with the window disabled, so that nothing in it starts a second run meanwhile;
    // false when a run is already going.
    bool esegui(const std::function<void()>& lavoro);
    // Lets pending window events run, at most about ten times a second.
    void eventi();
    bool inCorso() const { return inCorso_; }

private:
    qintptr handle_;
    std::vector<int16_t> aperti_;
    bool avviato_ = false;
    bool inCorso_ = false;
    qint64 ultimiEventi_ = 0;
};

}  // namespace cellarix::velmtool
