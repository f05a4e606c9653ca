/*
 * Puts up the generator's main window, gathers its fields into a Selezioni, runs Genera with it
 * and shows the figures in a summary window. The constructor only builds the widgets; Form_Load
 * has to succeed before the buttons are used, since it starts the libraries and opens the four
 * files under handle_. Closing the window or destroying it releases them, whichever comes first,
 * and caricato_ makes sure this happens once. The event filter runs the checks when a field is
 * left. Genera works in the calling thread, so the summary window has to repaint itself during a
 * run.
 */
#include "Barmaker/forms/TipoOp.h"

#include "Barmaker/RecordBrevi.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/lookup/VBHelpF4.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/host/Librerie.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/Record.h"
#include "shared/text/VbText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace cellarix::barmaker {

namespace {

// numero and modo go to AperturaFile as they are; nome is used only in the box that reports a file
// that did not open.
struct FileBarcode {
    int16_t numero;
    int16_t modo;
    const char* nome;
};
constexpr FileBarcode kFile[] = {
    {host::file::ANGART, 2, "ANGART"},
    {host::file::CODAGG, 2, "CODAGG"},
    {host::file::CLIFOR, 0, "CLIFOR"},
    {host::file::ANAGRA, 0, "ANAGRA"},
};

QLabel* etichetta(QWidget* parent, const char* nome)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(nome));
    return l;
}

class About : public QDialog {
public:
    explicit About(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("About"));
        setWindowTitle(QStringLiteral("Informazioni"));
        auto* testo = new QLabel(QStringLiteral("Barmaker\nGenerazione dei codici aggiuntivi degli articoli"), this);
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("OK"));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        auto* l = new QVBoxLayout(this);
        l->addWidget(testo);
        l->addWidget(ok);
    }
};

}  // namespace

// --- summary form --------------------------------------------------------------------------------

Fine::Fine(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fine"));
    setWindowTitle(QStringLiteral("Messaggio finale"));
    ArtLetti = etichetta(this, "ArtLetti");
    CodaggIns = etichetta(this, "CodaggIns");
    TempoTot = etichetta(this, "TempoTot");
    Prova = etichetta(this, "Prova");
    Messaggio = etichetta(this, "Messaggio");
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    // Closing only hides the window, so TipoOp can show the same one again for the next run.
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Articoli letti:"), this), 0, 0);
    g->addWidget(ArtLetti, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Codici aggiuntivi inseriti:"), this), 1, 0);
    g->addWidget(CodaggIns, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Tempo impiegato in secondi:"), this), 2, 0);
    g->addWidget(TempoTot, 2, 1);
    g->addWidget(Prova, 3, 0, 1, 2);
    g->addWidget(Messaggio, 4, 0, 1, 2);
    g->addWidget(ok, 5, 1);
}

void Fine::mostra(const Avanzamento& a, bool prova)
{
    TempoTot->setText(u' ' + QString::number(a.TempoTot));
    CodaggIns->setText(u' ' + QString::number(a.CodaggIns));
    ArtLetti->setText(u' ' + QString::number(a.ArtLetti));
    Prova->setText(prova ? QStringLiteral("In Prova") : QString());
    // Draws at once: during a run control does not return to the event loop, and a normal update
    // would wait until the end.
    repaint();
}

// An empty text clears the closing message of an earlier run.
void Fine::concludi(const QString& messaggio)
{
    Messaggio->setText(messaggio);
    repaint();
}

// --- main form -----------------------------------------------------------------------------------

TipoOp::TipoOp(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TipoOp"));
    setWindowTitle(kTitolo);
    costruisci();
}

TipoOp::~TipoOp()
{
    // Covers a form destroyed without being closed; after closeEvent the flag is already false and
    // nothing is released twice.
    if (caricato_) {
        caricato_ = false;
        ChiudiArchiviBarcode();
        TerminaLibrerie(handle_);
    }
}

void TipoOp::costruisci()
{
    auto* selezioniBox = new QGroupBox(QStringLiteral("Selezioni"), this);
    auto* gs = new QGridLayout(selezioniBox);
    daCodArt = campoTesto(selezioniBox, "daCodArt", 13, 130);
    aCodArt = campoTesto(selezioniBox, "aCodArt", 13, 130);
    daGrMerc = campoTesto(selezioniBox, "daGrMerc", 2, 40);
    sottoGrMerc = campoTesto(selezioniBox, "sottoGrMerc", 3, 50);
    SelArticoli = campoTesto(selezioniBox, "SelArticoli", 0, 150);
    SelArticoli->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Unico = new QCheckBox(QStringLiteral("Codice unico"), selezioniBox);
    Unico->setObjectName(QStringLiteral("Unico"));
    gs->addWidget(new QLabel(QStringLiteral("da Cod. Articolo"), selezioniBox), 0, 0);
    gs->addWidget(daCodArt, 0, 1);
    gs->addWidget(new QLabel(QStringLiteral("a Cod. Articolo"), selezioniBox), 1, 0);
    gs->addWidget(aCodArt, 1, 1);
    auto* gruppo = new QHBoxLayout;
    gruppo->addWidget(daGrMerc);
    gruppo->addWidget(new QLabel(QStringLiteral("/"), selezioniBox));
    gruppo->addWidget(sottoGrMerc);
    gruppo->addStretch();
    gs->addWidget(new QLabel(QStringLiteral("Gruppo Merceologico"), selezioniBox), 2, 0);
    gs->addLayout(gruppo, 2, 1);
    gs->addWidget(new QLabel(QStringLiteral("Selezione sul codice"), selezioniBox), 3, 0);
    gs->addWidget(SelArticoli, 3, 1);
    gs->addWidget(Unico, 4, 1);

    auto* barcodeBox = new QGroupBox(QStringLiteral("Barcode"), this);
    auto* gb = new QGridLayout(barcodeBox);
    TipoBarcode = new QComboBox(barcodeBox);
    TipoBarcode->setObjectName(QStringLiteral("TipoBarcode"));
    Primobcode = campoTesto(barcodeBox, "Primobcode", 25, 200);
    Ultbcode = campoTesto(barcodeBox, "Ultbcode", 25, 200);
    Passo = campoTesto(barcodeBox, "Passo", 6, 60);
    Alfa = new QCheckBox(QStringLiteral("Alfabetico"), barcodeBox);
    Alfa->setObjectName(QStringLiteral("Alfa"));
    CodCliFor = campoTesto(barcodeBox, "CodCliFor", 6, 70);
    LabelRagsoc = etichetta(barcodeBox, "LabelRagsoc");
    LabelRagsoc->setMinimumWidth(260);
    IndPrezzoPeso = new QComboBox(barcodeBox);
    IndPrezzoPeso->setObjectName(QStringLiteral("IndPrezzoPeso"));
    Quantita = campoTesto(barcodeBox, "Quantita", 0, 90);
    CodSel = campoTesto(barcodeBox, "CodSel", 5, 60);
    Trova = new QPushButton(QStringLiteral("Trova"), barcodeBox);
    Trova->setObjectName(QStringLiteral("Trova"));
    Trova->setAutoDefault(false);
    int r = 0;
    // Puts a caption, its field and an optional neighbour into row r and moves r on, so the order
    // of the calls below is the order on screen.
    const auto riga = [&](const QString& testo, QWidget* w, QWidget* accanto = nullptr) {
        gb->addWidget(new QLabel(testo, barcodeBox), r, 0);
        gb->addWidget(w, r, 1);
        if (accanto)
            gb->addWidget(accanto, r, 2);
        ++r;
    };
    riga(QStringLiteral("Tipo"), TipoBarcode);
    riga(QStringLiteral("Primo Barcode"), Primobcode, Trova);
    riga(QStringLiteral("Ultimo Barcode"), Ultbcode);
    riga(QStringLiteral("Passo"), Passo, Alfa);
    riga(QStringLiteral("Codice Cli/For"), CodCliFor, LabelRagsoc);
    riga(QStringLiteral("Ind. Prezzo/Peso"), IndPrezzoPeso);
    riga(QStringLiteral("Quantità"), Quantita);
    riga(QStringLiteral("Codice selezione"), CodSel);

    auto* operazioneBox = new QGroupBox(QStringLiteral("Tipo operazione"), this);
    auto* go = new QHBoxLayout(operazioneBox);
    TipoOp_ = new QButtonGroup(this);
    TipoOp_->setObjectName(QStringLiteral("TipoOp"));
    const QString voci[] = {QStringLiteral("Prova"), QStringLiteral("Definitivo")};
    // The button ids carry the meaning: selezioni() takes id 1 as a definitive run.
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(voci[i], operazioneBox);
        b->setObjectName(QStringLiteral("TipoOp_%1").arg(i));
        TipoOp_->addButton(b, i);
        go->addWidget(b);
    }
    // Starts on the test run, so that writing codes takes a deliberate choice.
    TipoOp_->button(0)->setChecked(true);

    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    Esci = new QPushButton(QStringLiteral("Esci"), this);
    Esci->setObjectName(QStringLiteral("Esci"));
    Command1 = new QPushButton(QStringLiteral("?"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    for (QPushButton* b : {OK, Esci, Command1})
        b->setAutoDefault(false);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(Command1);
    pulsanti->addStretch();
    pulsanti->addWidget(OK);
    pulsanti->addWidget(Esci);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(selezioniBox);
    layout->addWidget(barcodeBox);
    layout->addWidget(operazioneBox);
    layout->addLayout(pulsanti);

    // Only the widgets listed here reach eventFilter; a field left out gets neither the selection
    // on entry nor a check on leaving.
    for (QWidget* w : std::initializer_list<QWidget*>{daCodArt, aCodArt, daGrMerc, SelArticoli, Primobcode, Ultbcode,
                                                      Passo, CodCliFor, TipoBarcode})
        w->installEventFilter(this);

    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    connect(Esci, &QPushButton::clicked, this, [this] { close(); });
    connect(Trova, &QPushButton::clicked, this, [this] { Trova_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] {
        About about(this);
        about.exec();
    });
}

// Order matters: the handle comes before the library calls that use it, and the lists are filled
// before TipoBarcode_Uscita reads the current entry. False means that the user has seen a box and
// the form must not be used.
bool TipoOp::Form_Load()
{
    adjustSize();
    CentraForm(this);
    handle_ = hWnd(this);
    ChiudiArchiviBarcode();
    TerminaLibrerie(handle_);
    if (InizializzaLibrerie(handle_) == 0) {
        ui::messageBox(MessaggioAperturaFallita(QStringLiteral("Impossibile inizializzare le librerie di Vastro. Impossibile continuare.")),
                       QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Critical);
        return false;
    }
    TipoBarcode->addItems(TipiBarcode());
    // Entry 4 is "05 - EAN-13", the same kind 5 that Selezioni starts with.
    TipoBarcode->setCurrentIndex(4);
    Unico->setChecked(true);
    IndPrezzoPeso->addItems(IndicatoriPrezzoPeso());
    IndPrezzoPeso->setCurrentIndex(0);
    SelArticoli->setText(kMascheraTutti);
    Passo->setText(QStringLiteral("1"));
    // No focus has left the list yet, so the fields that depend on the kind are set by hand; for
    // EAN-13 the party and the alphabetic stepping are closed.
    TipoBarcode_Uscita();
    if (!ApriArchiviBarcode()) {
        // Some files may have opened before the one that failed, so all are closed.
        ChiudiArchiviBarcode();
        TerminaLibrerie(handle_);
        return false;
    }
    // Set last: closeEvent and the destructor release only what a complete load has opened.
    caricato_ = true;
    return true;
}

bool TipoOp::ApriArchiviBarcode()
{
    // Stops at the first file that fails and leaves the earlier ones open for the caller to close.
    for (const FileBarcode& f : kFile) {
        if (host::AperturaFile(handle_, f.numero, f.modo) < 0) {
            ui::messageBox(MessaggioAperturaFallita(QStringLiteral("Impossibile aprire il file ") + QString::fromLatin1(f.nome) +
                               QStringLiteral(" di Vastro. Impossibile continuare.")),
                           QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::None);
            return false;
        }
    }
    return true;
}

void TipoOp::ChiudiArchiviBarcode()
{
    // Must name the same files as kFile. It also runs when none is open, as at the start of
    // Form_Load.
    for (int16_t f : {host::file::ANGART, host::file::CODAGG, host::file::CLIFOR, host::file::ANAGRA})
        host::ChiusuraFile(handle_, f);
}

void TipoOp::closeEvent(QCloseEvent* evento)
{
    if (caricato_) {
        caricato_ = false;
        ChiudiArchiviBarcode();
        TerminaLibrerie(handle_);
    }
    if (fine_)
        fine_->close();
    QWidget::closeEvent(evento);
}

bool TipoOp::eventFilter(QObject* oggetto, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::FocusIn:
        // The selection waits for the next turn of the event loop, because a mouse press that gave
        // the focus would place the cursor afterwards and undo it. With c as context the call is
        // dropped if the field is destroyed first.
        if (auto* c = qobject_cast<QLineEdit*>(oggetto))
            QTimer::singleShot(0, c, [c] { c->selectAll(); });
        break;
    case QEvent::FocusOut: {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        // Switching to another window or opening a list is not leaving the field, so no check
        // runs.
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
            break;
        if ((oggetto == daCodArt || oggetto == aCodArt) &&
            (motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason)) {
            // Left with the keyboard, an unknown article is said at once; a click on OK says it there.
            articoloNonTrovato(static_cast<QLineEdit*>(oggetto));
        } else if (oggetto == TipoBarcode) {
            // The dependent fields change when the list is left, not while the user steps through
            // its entries.
            TipoBarcode_Uscita();
        } else if (oggetto == CodCliFor) {
            CodCliFor_Uscita();
        } else if (oggetto == SelArticoli) {
            SelArticoli_Uscita();
        }
        break;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F4 && (oggetto == daCodArt || oggetto == aCodArt)) {
            articolo_F4(static_cast<QLineEdit*>(oggetto));
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(oggetto, evento);
}

Selezioni TipoOp::selezioni() const
{
    Selezioni s;
    s.daCodArt = daCodArt->text();
    s.aCodArt = aCodArt->text();
    s.daGrMerc = daGrMerc->text();
    s.SelArticoli = SelArticoli->text();
    // The list counts from 0 and the kinds from 1: entry 4 is kind 5.
    s.tipo = int16_t(TipoBarcode->currentIndex() + 1);
    s.Primobcode = Primobcode->text();
    s.Ultbcode = Ultbcode->text();
    s.Passo = Passo->text();
    s.Alfa = Alfa->isChecked();
    s.CodCliFor = CodCliFor->text();
    s.IndPrezzoPeso = IndPrezzoPeso->currentIndex();
    s.Quantita = Quantita->text();
    s.CodSel = CodSel->text();
    s.Unico = Unico->isChecked();
    s.Definitivo = TipoOp_->checkedId() == 1;
    return s;
}

void TipoOp::OK_Click()
{
    // A typed article code that names no article would give the codes to other articles of the range
    // without a word.
    for (QLineEdit* campo : {daCodArt, aCodArt})
        if (articoloNonTrovato(campo))
            return;
    const Selezioni s = selezioni();
    const bool prova = !s.Definitivo;
    bool aperto = false;
    const Esito esito = Genera(handle_, s, [&](const Avanzamento& a) {
        // Genera calls back for the first time once it has accepted the selections, so a refused
        // run opens no summary window. The window is made once and reused, hence the message of
        // the last run is cleared here.
        if (!aperto) {
            aperto = true;
            if (!fine_)
                fine_ = new Fine(this);
            fine_->concludi(QString());
            fine_->show();
        }
        fine_->mostra(a, prova);
    });
    if (!esito.avviato || !fine_)
        return;
    if (esito.completo) {
        fine_->concludi(QStringLiteral("Elaborazione terminata correttamente"));
        ui::beep();
    } else {
        fine_->concludi(QStringLiteral("Elaborazione interrotta"));
    }
}

// True means that the box was shown and the caller should stop. An empty field is no error,
// because it leaves that end of the range open.
bool TipoOp::articoloNonTrovato(QLineEdit* campo)
{
    if (campo->text().trimmed().isEmpty() || ArticoloEsiste(handle_, campo->text()))
        return false;
    ui::messageBox(QStringLiteral("Articolo non trovato: ") + campo->text().trimmed() + QLatin1Char('.'),
                   QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Critical);
    // With this reason the article field that loses the focus again is not checked in eventFilter,
    // which reacts to Tab and Backtab there; otherwise a second box could follow the first.
    campo->setFocus(Qt::OtherFocusReason);
    return true;
}

void TipoOp::Trova_Click()
{
    // The namespace is needed because inside the class Trova is the button.
    Primobcode->setText(barmaker::Trova(handle_, int16_t(TipoBarcode->currentIndex() + 1), CodCliFor->text()));
}

void TipoOp::articolo_F4(QLineEdit* c)
{
    QByteArray buffer(80, ' ');
    // A look-up closed without a choice leaves the field as it was.
    if (host::VBHelpF4(this, c, 0, host::RicercaPerCodice, host::RicercaArticoli, buffer) != 1)
        return;
    // The chosen article code is in the first 13 bytes of the buffer, padded with blanks on the
    // right.
    QString codice = cp1252::decode(buffer.left(13));
    while (codice.endsWith(u' '))
        codice.chop(1);
    c->setText(codice);
}

void TipoOp::TipoBarcode_Uscita()
{
    const QString tipo = TipoBarcode->currentText().left(2);
    // Kinds 02 and 03, supplier and customer, are the ones that carry a party. For the others the
    // party is emptied as well as closed, because selezioni() reads the field whether it is
    // enabled or not.
    if (tipo == QLatin1String("02") || tipo == QLatin1String("03")) {
        CodCliFor->setEnabled(true);
        Alfa->setEnabled(true);
    } else {
        CodCliFor->clear();
        CodCliFor->setEnabled(false);
        LabelRagsoc->clear();
        const bool alfa = tipo == QLatin1String("01") || tipo == QLatin1String("07") || tipo == QLatin1String("08");
        Alfa->setEnabled(alfa);
        // Unticked too, since a disabled box keeps its tick and Genera would still step
        // alphabetically.
        if (!alfa)
            Alfa->setChecked(false);
    }
}

void TipoOp::CodCliFor_Uscita()
{
    if (CodCliFor->text().isEmpty())
        return;
    QString t = CodCliFor->text();
    while (t.startsWith(u' '))
        t.remove(0, 1);
    // Party codes are looked up with six characters: " 42" loses its blank and becomes "00000042",
    // of which the last six are "000042".
    CodCliFor->setText((QStringLiteral("000000") + t).right(6));
    const QString tipo = TipoBarcode->currentText().left(2);
    rec::Record parte(RecCliforBreve::type);
    // The party type is part of what is looked up: kind 02 asks for F, and kind 03, the only other
    // one with this field open, for C.
    parte.set(RecCliforBreve::TipoClFo, tipo == QLatin1String("02") ? QStringLiteral("F") : QStringLiteral("C"));
    parte.set(RecCliforBreve::CodClienteAna, CodCliFor->text());
    if (host::LetturaEqRec32(handle_, host::file::CLIFOR, 1, parte.image(), 0) < 0) {
        ui::messageBox(QStringLiteral("Anagrafica non trovata."), QStringLiteral("ERRORE"), ui::Buttons::OK,
                       ui::Icon::Critical);
        // The name of an earlier party must not stay beside a code that was not found.
        LabelRagsoc->clear();
        CodCliFor->setFocus(Qt::OtherFocusReason);
        return;
    }
    namespace N = rec::RecAnagra;
    // The name is taken from the common master, found by the code of the party record just read.
    rec::Record anagrafe(N::type);
    anagrafe.set(N::CodClienteAna, parte.get(RecCliforBreve::CodClienteAna));
    if (host::LetturaEqRec32(handle_, host::file::ANAGRA, 1, anagrafe.image(), 0) > 0)
        LabelRagsoc->setText(anagrafe.get(N::RagioneSociale).trimmed());
}

void TipoOp::SelArticoli_Uscita()
{
    const QString t = SelArticoli->text();
    if (t.size() > 13) {
        ui::messageBox(QStringLiteral("Il campo deve essere di 13 caratteri."), QStringLiteral("ERRORE"),
                       ui::Buttons::OK, ui::Icon::None);
        return;
    }
    // A short mask is filled with "*": "AB" becomes "AB" and eleven stars. Unfilled,
    // ConfrontaMaschera would refuse every code longer than the mask.
    if (t.size() < 13)
        SelArticoli->setText(t.leftJustified(13, u'*'));
}

}  // namespace cellarix::barmaker
