/*
 * Builds the menu window and owns the session that the operations run in. Form_Load fills the
 * shared stato() with the window handle and the parameter file path, then starts the host
 * libraries; it must succeed before a click is handled. A click opens TABCOM, checks the causals
 * listed for that entry and runs the matching window modally. termina() undoes the start-up and
 * can be reached from a close, a failed open or the destructor.
 */
#include "VELMCOPS/forms/OpeMenu.h"

#include "VELMCOPS/Cantina.h"
#include "VELMCOPS/forms/Form1.h"
#include "VELMCOPS/forms/Form16.h"
#include "VELMCOPS/forms/FormOperazione.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/Convenzioni.h"
#include "shared/host/Librerie.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace cellarix::velmcops {

namespace {

// A null sezione marks an entry with no causals to check. chiavi does not own its elements: they
// live as long as the static table in voce().
struct Voce {
    const char* didascalia;
    const QString* sezione;
    std::initializer_list<const QString*> chiavi;
};

// i is the button's position, 0 to 7, and is not checked. The row order must agree with the switch
// in SceltaLAvoro_Click.
const Voce& voce(int i)
{
    static const Voce voci[] = {
        {"1 - &Imbottigliamento", &sezione::Imbottigliamento, {&chiave::Scarico, &chiave::Carico, &chiave::Perdita}},
        {"2 - &Confezionamento", &sezione::Confezionamento, {&chiave::Scarico, &chiave::Carico, &chiave::Perdita}},
        {"3 - &Approvazione", &sezione::Approvazione, {&chiave::Scarico, &chiave::Carico}},
        {"4 - A&rricchimento", &sezione::Taglio, {&chiave::Scarico, &chiave::Carico}},
        {"5 - &Tagli", &sezione::Taglio, {&chiave::Scarico, &chiave::Carico}},
        {"6 - &Sfecciatura", &sezione::Sfecciatura, {&chiave::Scarico, &chiave::Carico}},
        {"7 - &Travasi /Declassamento", &sezione::Travasi,
         {&chiave::Scarico, &chiave::Carico, &chiave::Aumento, &chiave::Calo}},
        {"8 - C&onfigurazione Lavoro", nullptr, {}},
    };
    return voci[i];
}

// A window that failed to start ends the program, as its load's message said.
void fine()
{
    // The exit waits for the event loop, so the click handler returns first; exec() in main then
    // returns 1 as the process result.
    QTimer::singleShot(0, qApp, [] { QApplication::exit(1); });
}

}  // namespace

OpeMenu::OpeMenu(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OpeMenu"));
    setWindowTitle(QStringLiteral("Operazioni di Cantina"));
    auto* l = new QVBoxLayout(this);
    for (int i = 0; i < 8; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(voce(i).didascalia), this);
        b->setObjectName(QStringLiteral("SceltaLAvoro_%1").arg(i));
        b->setAutoDefault(false);
        // i is captured by value, so each button keeps its own row number after the loop ends.
        connect(b, &QPushButton::clicked, this, [this, i] { SceltaLAvoro_Click(i); });
        l->addWidget(b);
        SceltaLAvoro[i] = b;
    }
    CmdExit = new QPushButton(QStringLiteral("&Fine Lavoro"), this);
    CmdExit->setObjectName(QStringLiteral("CmdExit"));
    // Going through close() makes closeEvent run, and with it termina().
    connect(CmdExit, &QPushButton::clicked, this, [this] { close(); });
    l->addWidget(CmdExit);
}

OpeMenu::~OpeMenu()
{
    // Covers exits without a close event, as after fine(); if termina() has already run, this call
    // does nothing.
    termina();
}

bool OpeMenu::Form_Load()
{
    adjustSize();
    CentraForm(this);
    Stato& s = stato();
    s.hWndSessione = hWnd(this);
    CartellaWindows = DirWindows();
    const QString percorso = PercorsoDbVuoti();
    // Without the company's configuration there is no parameter file to name.
    if (isConfigError(percorso)) {
        ui::messageBox(percorso, QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Critical);
        return false;
    }
    // The last ten characters give way to ten others: a name like VEabcdef.xyz becomes
    // VE___PRW.TXT, and the folder is kept.
    s.FileParametri = percorso.left(percorso.size() - 10) + QStringLiteral("___PRW.TXT");
    if (InizializzaLibrerie(s.hWndSessione) == 0) {
        ui::messageBox(MessaggioAperturaFallita(
                           QStringLiteral("Impossibile inizializzare le librerie di Vastro. Impossibile continuare.")),
                       QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Critical);
        return false;
    }
    // Set only once the libraries have started, so a failed start leaves termina() nothing to
    // release.
    caricato_ = true;
    return true;
}

void OpeMenu::termina()
{
    if (!caricato_)
        return;
    // Cleared before the release, so a second call returns at once. The file is closed while the
    // libraries are still up.
    caricato_ = false;
    host::ChiusuraFile(stato().hWndSessione, host::file::TABCOM);
    TerminaLibrerie(stato().hWndSessione);
}

void OpeMenu::closeEvent(QCloseEvent* evento)
{
    termina();
    QWidget::closeEvent(evento);
}

void OpeMenu::SceltaLAvoro_Click(int indice)
{
    const qintptr h = stato().hWndSessione;
    if (host::AperturaFile(h, host::file::TABCOM, 2) < 0) {
        ui::messageBox(MessaggioAperturaFallita(QStringLiteral("Impossibile aprire il file TABCOM di Vastro. Impossibile continuare.")),
                       QStringLiteral("ERRORE"));
        termina();
        fine();
        return;
    }
    // Entries 0 and 1 both open Form16; this stored index is the one thing set differently for
    // them here.
    if (indice <= 1)
        stato().TipoProduzione = int16_t(indice);
    const Voce& v = voce(indice);
    if (v.sezione) {
        for (const QString* k : v.chiavi) {
            // The first missing causal ends the click, with no window built.
            if (!LeggiCausale(h, Parametro(*v.sezione, *k)).esiste)
                return;
        }
    }
    // The window also has this menu as parent, but the pointer deletes it when the click ends, so
    // closed windows do not pile up until the menu goes.
    std::unique_ptr<QDialog> finestra;
    switch (indice) {
    case 0:
    case 1: {
        auto f = std::make_unique<Form16>(this);
        if (!f->Form_Load())
            return fine();
        finestra = std::move(f);
        break;
    }
    case 7: {
        auto f = std::make_unique<Form1>(this);
        if (!f->Form_Load())
            return fine();
        finestra = std::move(f);
        break;
    }
    default: {
        // Follows the menu order, not the enum's: entry 2 takes element 0, Approvazione, and entry
        // 6 takes element 4, Travasi.
        static const Operazione operazioni[] = {Operazione::Approvazione, Operazione::Arricchimento, Operazione::Taglio,
                                                Operazione::Sfecciatura, Operazione::Travasi};
        auto f = std::make_unique<FormOperazione>(operazioni[indice - 2], this);
        if (!f->Form_Load())
            return fine();
        finestra = std::move(f);
    }
    }
    finestra->exec();
}

}  // namespace cellarix::velmcops
