/*
 * Gives the operation windows their shared pieces: input checks, the document frame, the opening
 * and closing of the host session, and article reads. ApriSessione comes first, because the other
 * reads need open files. CaricaListaDepositi then stores the working deposit in stato(), and
 * LeggiProgressivi builds its key from it. In the frame, leaving the letter box fills the number
 * box and records the proposal beside it, so that posting can tell a proposed number from a typed
 * one.
 */
#include "VELMCOPS/forms/Comuni.h"

#include "VELMCOPS/Cantina.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/lookup/VBHelpF4.h"
#include "platform/host/movimenti/Movimenti.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "platform/ui/StatusPanel.h"
#include "shared/forms/AlfaDoc.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/helpers/ControllaData.h"
#include "shared/host/Depositi.h"
#include "shared/host/Librerie.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>

namespace cellarix::velmcops {

namespace {

// Turns a closure into an event filter. Both users here make the watched widget its parent, so the
// filter lives as long as the widget whose pointer the closure may hold. A true result from the
// closure stops the event there.
class Filtro : public QObject {
public:
    Filtro(QObject* parent, std::function<bool(QObject*, QEvent*)> f) : QObject(parent), f_(std::move(f)) {}
    bool eventFilter(QObject* o, QEvent* e) override { return f_(o, e); }

private:
    std::function<bool(QObject*, QEvent*)> f_;
};

// The text goes between "Impossibile aprire il file " and " Vastro", so each entry carries its own
// "di". A file number not listed gives an empty name, not an error.
const char* nomeFile(int16_t f)
{
    switch (f) {
    case host::file::TABAZI: return "TABAZI di";
    case host::file::TABCOM: return "TABCOM di";
    case host::file::ANGART: return "ANGART DI";
    case host::file::MOVMAG: return "MOVMAG di";
    case host::file::CONART: return "CONART di";
    case host::file::DIBA: return "diba di";
    default: return "";
    }
}

}  // namespace

void FiltraTasti(QLineEdit* campo, const QString& ammessi)
{
    campo->installEventFilter(new Filtro(campo, [ammessi](QObject*, QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        // Keys without text, such as arrows, and control codes below 32 or equal to 127 go
        // through, so editing and shortcuts keep working. With kCifre "7" passes, while "a" beeps
        // and is swallowed.
        if (t.isEmpty() || t[0].unicode() < 32 || t[0].unicode() == 127 || ammessi.contains(t[0]))
            return false;
        ui::beep();
        return true;
    }));
}

void AllUscita(QWidget* w, std::function<void()> azione)
{
    w->installEventFilter(new Filtro(w, [w, azione = std::move(azione)](QObject*, QEvent* e) {
        // A window that closes, and is then destroyed control by control, leaves no field: the
        // action would work on a form already gone.
        if (e->type() == QEvent::FocusOut && w->window()->isVisible())
            azione();
        // False lets the widget handle its own focus change after the action has run.
        return false;
    }));
}

bool DataVuota(const CampoData* campo)
{
    // An untouched "__/__/____" becomes blanks around the separators, and trimming leaves "/  /".
    // A single digit anywhere makes the comparison fail.
    QString t = campo->testo();
    t.replace(QLatin1Char('_'), QLatin1Char(' '));
    return t.trimmed() == QLatin1String("/  /");
}

bool EsciData(CampoData* campo)
{
    if (DataVuota(campo))
        return true;
    QString t = campo->testo();
    t.replace(QLatin1Char('_'), QLatin1Char(' '));
    t = t.trimmed();
    // Eight characters mean a two-digit year: "05/03/24__" trims to "05/03/24" and is stored as
    // "05/03/2024". The check below reads the box again, so it judges the completed date.
    if (t.size() == 8)
        campo->setText(t.left(6) + QStringLiteral("20") + t.right(2));
    if (ControllaData(campo->testo()))
        return true;
    ui::messageBox(QStringLiteral("Data errata"), kTitolo);
    campo->setFocus(Qt::OtherFocusReason);
    return false;
}

// The first three characters of the selected entry are the deposit code. With the fallback "9999"
// the working deposit is therefore "999". The list is emptied first, so a second call does not
// double the entries.
void CaricaListaDepositi(qintptr h, QComboBox* lista)
{
    lista->clear();
    const QStringList depositi = ElencoDepositi(h);
    if (depositi.isEmpty()) {
        ui::messageBox(QStringLiteral("Errore nella lettura dei Depositi; impossibile continuare "), kTitolo);
        lista->addItem(QStringLiteral("9999"));
    } else {
        lista->addItems(depositi);
    }
    lista->setCurrentIndex(0);
    stato().DepositoLavoro = lista->currentText().left(3);
}

// Builds the frame and wires its boxes. The returned pointers belong to the frame through Qt
// parentage, so they die with it. The deposit list is left empty for CaricaListaDepositi to fill.
CampiDocumento CorniceDocumento(QWidget* parent, const QString& titolo, ui::StatusPanel* pannello)
{
    CampiDocumento d;
    d.cornice = new QGroupBox(titolo, parent);
    d.cornice->setObjectName(QStringLiteral("Frame2"));
    d.ComboDepositi = new QComboBox(d.cornice);
    d.ComboDepositi->setObjectName(QStringLiteral("ComboDepositi"));
    d.NumeroDoc = campoTesto(d.cornice, "NumeroDoc", 6, 70);
    d.AlfaDoc = campoTesto(d.cornice, "AlfaDoc", 1, 30);
    d.DataDoc = new CampoData(d.cornice);
    d.DataDoc->setObjectName(QStringLiteral("DataDoc"));
    d.DataDoc->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    auto* l = new QHBoxLayout(d.cornice);
    l->addWidget(d.ComboDepositi, 1);
    l->addWidget(new QLabel(QStringLiteral("N. doc."), d.cornice));
    l->addWidget(d.NumeroDoc);
    l->addWidget(d.AlfaDoc);
    l->addWidget(new QLabel(QStringLiteral("Data Oper."), d.cornice));
    l->addWidget(d.DataDoc);

    Campo alfa;
    alfa.suggerimento = QStringLiteral("Parte alfanumerica del Numero di Registrazione");
    alfa.svuotaPannello = false;
    alfa.entrata = [a = d.AlfaDoc] { a->setText(a->text().trimmed()); };
    alfa.uscita = [a = d.AlfaDoc, n = d.NumeroDoc] {
        // Leaving the letter box overwrites the number, even one typed by hand, and keeps the same
        // text in kProposto. If "12" is proposed and the user then types "15", the property still
        // says "12", and the difference marks the number as typed.
        n->setText(PropostaNumero(stato().hWndSessione, a->text()));
        n->setProperty(kProposto, n->text());
    };
    installaCampo(d.AlfaDoc, pannello, alfa);
    ApplicaAlfaDoc(d.AlfaDoc);
    Campo numero;
    numero.suggerimento = QStringLiteral("Numero Attribuito alla operazione");
    numero.svuotaPannello = false;
    installaCampo(d.NumeroDoc, pannello, numero);
    // Qt runs the filter installed last first, so the digit check sees a key before any filter put
    // on the box earlier.
    FiltraTasti(d.NumeroDoc, kCifre);
    InstallaData(d.DataDoc, pannello, QStringLiteral("data di registrazione della operazione"));
    return d;
}

void InstallaData(CampoData* campo, ui::StatusPanel* pannello, const QString& suggerimento)
{
    Campo data;
    data.svuotaPannello = false;
    data.suggerimento = suggerimento;
    data.entrata = [campo] { campo->selectAll(); };
    // The result of EsciData is not needed here, since it shows the message and takes the focus
    // back itself.
    data.uscita = [campo] { EsciData(campo); };
    installaCampo(campo, pannello, data);
}

// The libraries must start before any file is opened. An opening fails when its result is
// negative; the first failure is shown and ends the loop, so later files are not tried.
bool ApriSessione(std::initializer_list<int16_t> file)
{
    const qintptr h = stato().hWndSessione;
    if (InizializzaLibrerie(h) == 0) {
        ui::messageBox(MessaggioAperturaFallita(
                           QStringLiteral("Impossibile inizializzare le librerie di Vastro. Impossibile continuare.")),
                       QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Critical);
        return false;
    }
    for (const int16_t f : file) {
        if (host::AperturaFile(h, f, 2) < 0) {
            ui::messageBox(MessaggioAperturaFallita(QStringLiteral("Impossibile aprire il file ") + QLatin1String(nomeFile(f)) +
                                                    QStringLiteral(" Vastro. Impossibile continuare.")),
                           QStringLiteral("ERRORE"));
            return false;
        }
    }
    return true;
}

void ChiudiSessione(bool& aperta, std::initializer_list<int16_t> file)
{
    if (!aperta)
        return;
    // Cleared before the closing calls, so a second call with the same flag finds nothing to do.
    // The libraries end last because the closures above them still use the session.
    aperta = false;
    const qintptr h = stato().hWndSessione;
    for (const int16_t f : file)
        host::ChiusuraFile(h, f);
    host::ExCloseF_RMov(h);
    TerminaLibrerie(h);
}

// The record image serves as key and as result: the code is written into it, and the read fills
// the same buffer. A result of zero or less counts as missing.
QByteArray LeggiArticolo(qintptr h, const QString& codice)
{
    rec::Record a(rec::RecAngart::type);
    a.set(rec::RecAngart::CodArt, codice);
    if (host::LetturaEqRec32(h, host::file::ANGART, 1, a.image(), 0) <= 0)
        return {};
    return a.image();
}

// The key is deposit, article and "000000", so the deposit must be chosen beforehand. Without a
// row, letti stays false and the sums stay 0, which lets the caller tell a missing row from an
// article with no movements. Opening stock counts as quantity in: 100 opening, 50 from suppliers
// and 10 internal give entrate 160.
Progressivi LeggiProgressivi(qintptr h, const QString& codice)
{
    rec::Record c(rec::RecConart::type);
    c.set(rec::RecConart::CodDep, stato().DepositoLavoro);
    c.set(rec::RecConart::CodArt, codice);
    c.set(rec::RecConart::ChiaveAgg, QStringLiteral("000000"));
    Progressivi p;
    if (host::LetturaEqRec32(h, host::file::CONART, 1, c.image(), 0) <= 0)
        return p;
    using namespace rec::RecConart;
    p.letti = true;
    p.entrate = c.get(GiacenzaIniziale) + c.get(CarichiFornitore) + c.get(CarichiInterni) + c.get(AltriCarichi);
    p.uscite = c.get(ScarichiVendita) + c.get(ScarichiInterni) + c.get(AltriScarichi);
    p.valoreEntrate = c.get(ValGiacenzaIniziale) + c.get(ValCarichi);
    return p;
}

void MostraDallInizio(QLineEdit* campo, const QString& testo)
{
    campo->setText(testo);
    // setText leaves the cursor at the end, which would scroll a long text to its tail.
    campo->setCursorPosition(0);
}

// ANGART stays open under the window's handle until the article has been read with that handle,
// and is closed whether or not something was chosen. Any look-up result other than 1 leaves both
// fields untouched.
void CercaArticolo(QWidget* finestra, QLineEdit* codice, QLineEdit* descrizione)
{
    const qintptr proprio = hWnd(finestra);
    host::AperturaFile(proprio, host::file::ANGART, 2);
    QByteArray buffer(host::LunghezzaRigaRicerca, ' ');
    if (host::VBHelpF4(finestra, codice, 0, host::RicercaPerCodice, host::RicercaArticoli, buffer) == 1) {
        // The first 13 characters of the chosen row are the article code.
        codice->setText(cp1252::decode(buffer.left(13)).trimmed());
        const QByteArray a = LeggiArticolo(proprio, codice->text());
        if (!a.isEmpty() && descrizione)
            MostraDallInizio(descrizione, rec::Record(rec::RecAngart::type, a).get(rec::RecAngart::DescrArt));
        InviaTab();
    }
    host::ChiusuraFile(proprio, host::file::ANGART);
}

}  // namespace cellarix::velmcops
