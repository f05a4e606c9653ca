/*
 * Shows the start menu and runs one tool at a time as a dialog on top of it. Form_Load has to
 * succeed first: it starts the host libraries and fills the shared Programma values. A click
 * stores its index there, asks for confirmation except for the first two entries, then loads and
 * runs the dialog; a tool that fails to load closes the menu too. termina gives up the menu's own
 * hold on the libraries, from closeEvent or the destructor.
 */
#include "VELMTOOL/forms/Form1.h"

#include "VELMTOOL/Programma.h"
#include "VELMTOOL/forms/AzMovCel.h"
#include "VELMTOOL/forms/AzMovMag.h"
#include "VELMTOOL/forms/Form3.h"
#include "VELMTOOL/forms/VELMHIST.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "regparams/ParametriRegistro.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/Convenzioni.h"
#include "shared/host/Librerie.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace cellarix::velmtool {

namespace {

const QString kDomandaCopie =
    QStringLiteral("Prima di procedere con la presente operazione si consiglia si Eseguire le copie. Vuoi Continuare ?");

bool conferma(const QString& testo, const QString& titolo)
{
    // Only an answer of No stops the job; any other result lets it go on.
    return ui::messageBox(testo, titolo, ui::Buttons::YesNo, ui::Icon::None) != ui::Answer::No;
}

}  // namespace

Form1::Form1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tools Kit per V/astro"));
    auto* layout = new QVBoxLayout(this);
    SceltaLAvoro = new QButtonGroup(this);
    SceltaLAvoro->setObjectName(QStringLiteral("SceltaLAvoro"));
    const char* voci[] = {
        "1 - &Generazione Articoli",
        "2 - &Variazione Listini",
        " 3 - Variazione Cont. &Articoli su CONBAK",
        " 4 - &Cancellazione  Movimenrti Magazzino",
        " 5 - Cancellazione &Movimenti Storno Impegni",
        " 6 - &Sostituzione Campi su Movimenti Mag.",
        " 7 - Cambio Esercizio &Cellarix",
    };
    // The loop index becomes the button id, and that id is the case in SceltaLAvoro_Click, one
    // less than the number in the label. Reordering voci therefore means reordering the cases as
    // well.
    for (int i = 0; i < 7; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(voci[i]), this);
        b->setObjectName(QStringLiteral("SceltaLAvoro_%1").arg(i));
        b->setAutoDefault(false);
        SceltaLAvoro->addButton(b, i);
        layout->addWidget(b);
    }
    CmdExit = new QPushButton(QStringLiteral("&Fine Lavoro"), this);
    CmdExit->setObjectName(QStringLiteral("CmdExit"));
    CmdExit->setAutoDefault(false);
    layout->addWidget(CmdExit);
    connect(SceltaLAvoro, &QButtonGroup::idClicked, this, [this](int i) { SceltaLAvoro_Click(i); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { close(); });
}

Form1::~Form1()
{
    termina();
}

bool Form1::Form_Load()
{
    adjustSize();
    CentraForm(this);
    Programma& p = programma();
    // Finestra::avvia later puts a tool's handle here, so termina asks hWnd(this) again and does
    // not read this value back.
    p.hWndSessione = hWnd(this);
    p.TipoCodAgg = QStringLiteral("05");
    CartellaWindows = DirWindows();
    if (InizializzaLibrerie(p.hWndSessione) == 0) {
        ui::messageBox(MessaggioAperturaFallita(QStringLiteral("Impossibile inizializzare le librerie di Vastro. Impossibile continuare.")),
                       QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Critical);
        return false;
    }
    // From here on even a false return leaves libraries to be ended, and termina does so only when
    // this flag is set.
    avviato_ = true;
    const QString eseguibile =
        LeggiStringaIni(QStringLiteral("Eseguibile"), QString(), QStringLiteral("MENU2"), CartellaWindows + QStringLiteral("vastro.ini"));
    // Id 6 is the entry labelled 7; hiding it leaves the other ids unchanged.
    SceltaLAvoro->button(6)->setVisible(OffriCambioEsercizio(eseguibile));
    // A parameter file named after an error text would be created where nobody looks for it.
    QString errore;
    p.FileParametri = PercorsoParametriRegistri(&errore);
    if (p.FileParametri.isEmpty()) {
        ui::messageBox(errore, QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Critical);
        return false;
    }
    return true;
}

void Form1::SceltaLAvoro_Click(int indice)
{
    Programma& p = programma();
    // Stored before any dialog is built: 0 and 1 share Form3, 3 to 5 share AzMovMag, and the
    // constructors are not told which entry was clicked.
    p.LavoroScelto = int16_t(indice);
    switch (indice) {
    case 0:
    case 1: {
        Form3 f(this);
        // When loading fails, the zero timer puts off closing the menu until control is back in
        // the event loop. By then this function has returned and f, which lives on its stack, is
        // destroyed, so the tool is gone before its parent closes.
        if (f.Form_Load())
            f.exec();
        else
            QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    case 2: {
        if (!conferma(QStringLiteral("Prima di procedere con la modifica delle contabili articoli si consiglia si Eseguire "
                                     "le copie. Vuoi Continuare ?"),
                      QStringLiteral("Variazione Contabile Articoli su CONBAK")))
            return;
        VELMHIST f(this);
        if (f.Form_Load())
            f.exec();
        else
            QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    case 3:
    case 4:
    case 5: {
        const QString titoli[] = {QStringLiteral("Azzeramento Movimenti di Magazzino"),
                                  QStringLiteral("Azzeramento Movimenti di storno su Impegni/Ordini"),
                                  QStringLiteral("Sostituzione Campi su Movimenti di Magazzino")};
        // Index 4 takes titoli[1]. A No returns before the dialog is built, so no tool file has
        // been opened and the menu simply stays up.
        if (!conferma(kDomandaCopie, titoli[indice - 3]))
            return;
        AzMovMag f(this);
        if (f.Form_Load())
            f.exec();
        else
            QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    case 6: {
        if (!conferma(kDomandaCopie, QStringLiteral("Azzeramento Movimenti Articoli Speciali generati da Cellarix")))
            return;
        AzMovCel f(this);
        if (f.Form_Load())
            f.exec();
        else
            QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    default:
        return;
    }
}

void Form1::termina()
{
    if (!avviato_)
        return;
    // Closing the window comes here first and the destructor again later; the cleared flag makes
    // the second call do nothing.
    avviato_ = false;
    // The menu's own handle: each tool ended the libraries for its own when it closed.
    host::ChiusuraFile(hWnd(this), host::file::TABCOM);
    // Comes last, since the file close above still goes through the host.
    TerminaLibrerie(hWnd(this));
}

void Form1::closeEvent(QCloseEvent* evento)
{
    termina();
    QWidget::closeEvent(evento);
}

}  // namespace cellarix::velmtool
