/*
 * Ties the host libraries and files to the life of a dialog and guards a running job. avvia opens
 * them, and chiudiArchivi undoes what was opened, from whichever of reject, closeEvent or the
 * destructor comes first. While esegui runs a job, inCorso_ blocks both closing paths, because
 * eventi lets window events in.
 */
#include "VELMTOOL/forms/Finestra.h"

#include "VELMTOOL/Programma.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/forms/Convenzioni.h"
#include "shared/host/Librerie.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>

namespace cellarix::velmtool {

Finestra::Finestra(QWidget* parent) : QDialog(parent), handle_(hWnd(this))
{
    setModal(true);
}

Finestra::~Finestra()
{
    chiudiArchivi();
}

bool Finestra::avvia(const std::vector<std::pair<int16_t, QString>>& file, const Avvio& avvio)
{
    adjustSize();
    CentraForm(this);
    programma().hWndSessione = handle_;
    if (InizializzaLibrerie(handle_) == 0) {
        ui::messageBox(MessaggioAperturaFallita(avvio.librerie), avvio.titolo, ui::Buttons::OK, ui::Icon::Critical);
        return false;
    }
    // Set before the first file opens, so a failure halfway still closes the earlier files and
    // ends the libraries.
    avviato_ = true;
    for (const auto& [numero, messaggio] : file) {
        if (host::AperturaFile(handle_, numero, 2) < 0) {
            ui::messageBox(MessaggioAperturaFallita(messaggio), avvio.titolo, ui::Buttons::OK,
                           avvio.iconaCritica ? ui::Icon::Critical : ui::Icon::None);
            chiudiArchivi();
            return false;
        }
        aperti_.push_back(numero);
    }
    return true;
}

void Finestra::chiudiArchivi()
{
    if (!avviato_)
        return;
    // Cleared first: QDialog::closeEvent on a visible dialog calls reject, which comes here again
    // and must find nothing to do.
    avviato_ = false;
    for (int16_t f : aperti_)
        host::ChiusuraFile(handle_, f);
    aperti_.clear();
    TerminaLibrerie(handle_);
}

void Finestra::reject()
{
    if (inCorso_)
        return;
    chiudiArchivi();
    QDialog::reject();
}

void Finestra::closeEvent(QCloseEvent* evento)
{
    if (inCorso_) {
        evento->ignore();
        return;
    }
    chiudiArchivi();
    QDialog::closeEvent(evento);
}

bool Finestra::esegui(const std::function<void()>& lavoro)
{
    if (inCorso_)
        return false;
    inCorso_ = true;
    setEnabled(false);
    // The restoring is in a destructor so that an exception from lavoro cannot leave the window
    // disabled and refusing to close.
    struct Fine {
        Finestra* f;
        ~Fine()
        {
            f->setEnabled(true);
            f->inCorso_ = false;
        }
    } fine{this};
    lavoro();
    return true;
}

void Finestra::eventi()
{
    const qint64 adesso = QDateTime::currentMSecsSinceEpoch();
    // With the last pass at 1000 ms, a call at 1099 returns and one at 1100 runs.
    if (adesso - ultimiEventi_ < 100)
        return;
    ultimiEventi_ = adesso;
    QCoreApplication::processEvents();
}

}  // namespace cellarix::velmtool
