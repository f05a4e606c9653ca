/*
 * Runs a modal dialog that lists shipped documents, takes a receipt date for one of them and posts
 * its return through Rientri. Mostra drives the object's life: Form_Load starts the host session
 * and fills the list, the dialog runs, and Form_Unload ends the session. Much of the work hangs on
 * focus changes: leaving the list fills the labels, leaving the date field checks the date, and Ok
 * checks it again before posting. caricato_ keeps the session from being ended twice, while
 * chiusura_ and controllo_ stop closing and message boxes from setting off the focus handlers.
 * Each list row ends with an index into r_.OrdVer, which leads back to the shipment.
 */
#include "VELMREXC/forms/FRMRiDAA.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "registers/Avvio.h"
#include "registers/Causali.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Convenzioni.h"
#include "shared/helpers/ControllaData.h"
#include "shared/host/Librerie.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace cellarix::velmrexc {

namespace {

namespace F = host::file;
// Form_Load hands these files to AvviaRegistro; kFileChiusi is the separate list that Form_Unload
// hands to ChiudiRegistro.
constexpr registri::FileRegistro kFileAperti[] = {
    {F::ANAGRA, "ANAGRA"}, {F::CLIFOR, "CLIFOR"}, {F::TABAZI, "TABAZI"}, {F::TABCOM, "TABCOM"},
    {F::ANGART, "ANGART DI"}, {F::MOVMAG, "MOVMAG"}, {F::CONART, "CONART"}, {F::LISTINI, "LISTINI"},
};
constexpr int16_t kFileChiusi[] = {3, 0, 14, 1, 8, 15, 4, 29};

QLabel* etichetta(QWidget* parent, const char* nome)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(nome));
    // These labels start empty and are emptied again after each posting; the minimum width keeps
    // their column from collapsing.
    l->setMinimumWidth(80);
    return l;
}

}  // namespace

FRMRiDAA::FRMRiDAA(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRMRiDAA"));
    setWindowTitle(QStringLiteral("Registrazione Esemplare n.3 del DAA o Doc. equivalente"));
    setModal(true);
    costruisci();
}

// Does nothing after a normal Mostra, which has already unloaded the form; caricato_ makes the
// second call harmless.
FRMRiDAA::~FRMRiDAA()
{
    Form_Unload();
}

void FRMRiDAA::costruisci()
{
    const QFont fisso = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Label8 = new QLabel(QStringLiteral("|Data Doc. |Numero |Cod. Articolo|Client|Ragione Sociale  |NA|"), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setFont(fisso);
    ListaDAA = new QComboBox(this);
    ListaDAA->setObjectName(QStringLiteral("ListaDAA"));
    ListaDAA->setEditable(false);
    ListaDAA->setFont(fisso);
    ListaDAA->setMinimumContentsLength(67);
    // The filter must be installed on both the list and the date field, because eventFilter is
    // what turns their focus changes into the LostFocus handlers.
    ListaDAA->installEventFilter(this);

    auto* Frame1 = new QGroupBox(QStringLiteral("Documento Selezionato"), this);
    auto* g = new QGridLayout(Frame1);
    Data_Documento = etichetta(Frame1, "Data_Documento");
    Numero_Documento = etichetta(Frame1, "Numero_Documento");
    Alfa_Documento = etichetta(Frame1, "Alfa_Documento");
    Destinatario = etichetta(Frame1, "Destinatario");
    Articolo = etichetta(Frame1, "Articolo");
    g->addWidget(new QLabel(QStringLiteral("Data Documento"), Frame1), 0, 0);
    g->addWidget(Data_Documento, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("N.ro Documento"), Frame1), 1, 0);
    auto* numero = new QHBoxLayout;
    numero->addWidget(Numero_Documento);
    numero->addWidget(new QLabel(QStringLiteral("/"), Frame1));
    numero->addWidget(Alfa_Documento);
    g->addLayout(numero, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Destinatario"), Frame1), 2, 0);
    g->addWidget(Destinatario, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Articolo"), Frame1), 3, 0);
    g->addWidget(Articolo, 3, 1);

    auto* Frame2 = new QGroupBox(QStringLiteral("Data di Rientro del Documento"), this);
    auto* riga = new QHBoxLayout(Frame2);
    DataRicezione = new CampoData(Frame2, QLatin1Char(' '));
    DataRicezione->setObjectName(QStringLiteral("DataRicezione"));
    DataRicezione->installEventFilter(this);
    Conferma = new QPushButton(QStringLiteral("&Ok"), Frame2);
    Conferma->setObjectName(QStringLiteral("Conferma"));
    riga->addWidget(new QLabel(QStringLiteral("Data Rientro"), Frame2));
    riga->addWidget(DataRicezione);
    riga->addWidget(Conferma);

    CmdExit = new QPushButton(QStringLiteral("&Fine Rientri"), this);
    CmdExit->setObjectName(QStringLiteral("CmdExit"));
    // Buttons in a QDialog are auto-default, so without this Enter in the date field could press
    // one of them.
    for (QPushButton* b : {Conferma, CmdExit})
        b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label8);
    layout->addWidget(ListaDAA);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    layout->addWidget(CmdExit, 0, Qt::AlignRight);

    // activated fires on a choice by the user, not on setCurrentIndex, so the preselection made by
    // ListaDAA_GotFocus does not push the focus on to the date field.
    connect(ListaDAA, &QComboBox::activated, this, [this] {
        ListaDAA_LostFocus();
        DataRicezione->setFocus(Qt::OtherFocusReason);
    });
    // textEdited is emitted for typing but not for clear() or setText(), so a refusal is forgotten
    // when the user edits the field, not when the code changes it.
    connect(DataRicezione, &QLineEdit::textEdited, this, [this] { rifiutata_.clear(); });
    connect(Conferma, &QPushButton::clicked, this, [this] { Conferma_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { close(); });
}

bool FRMRiDAA::Mostra()
{
    if (!Form_Load()) {
        // The program cannot go on without its files.
        QCoreApplication::exit(1);
        return false;
    }
    // Queued so that it runs inside exec(). ListaDAA_GotFocus may close the dialog when the list
    // is empty, and a close() made before exec() would be undone when exec() shows the window.
    QTimer::singleShot(0, this, [this] {
        ListaDAA->setFocus(Qt::OtherFocusReason);
        ListaDAA_GotFocus();
    });
    exec();
    Form_Unload();
    return true;
}

// Starts the session under this window's own handle, then loads the rows. The handle and title
// must be in r_ before AvviaRegistro. On failure caricato_ stays false, so Form_Unload does not
// close a session that did not start.
bool FRMRiDAA::Form_Load()
{
    adjustSize();
    CentraForm(this);
    r_.NCatVin = 900;
    r_.NFormati = 20;
    r_.handle = hWnd(this);
    r_.titolo = windowTitle();
    if (!registri::AvviaRegistro(r_.handle, kFileAperti))
        return false;
    caricato_ = true;
    r_.InitCatForTap();
    r_.CaricaListaDAA();
    ListaDAA->clear();
    ListaDAA->addItems(r_.ListaDAA);
    // Adding items to an empty combo box selects the first one; this undoes that, and
    // ListaDAA_GotFocus makes the selection once the dialog is running.
    ListaDAA->setCurrentIndex(-1);
    return true;
}

void FRMRiDAA::Form_Unload()
{
    if (!caricato_)
        return;
    caricato_ = false;
    registri::ChiudiRegistro(r_.handle, kFileChiusi);
}

// Closing a QDialog passes through here. The flag must be set before the base call hides the
// window, since the resulting loss of focus would otherwise check the date and open a box during
// closing. Nothing resets the flag, so one object serves one showing.
void FRMRiDAA::done(int esito)
{
    chiusura_ = true;
    QDialog::done(esito);
}

bool FRMRiDAA::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (!chiusura_) {
        if (oggetto == ListaDAA && evento->type() == QEvent::FocusOut) {
            ListaDAA_LostFocus();
        } else if (oggetto == DataRicezione && evento->type() == QEvent::FocusIn) {
            DataRicezione->setStyleSheet(QStringLiteral("background-color: rgb(255,255,0);"));
        } else if (oggetto == DataRicezione && evento->type() == QEvent::FocusOut) {
            DataRicezione->setStyleSheet(QString());
            // A click on "Ok" is checked by "Ok" itself, which says it once.
            const bool clicOk = static_cast<QFocusEvent*>(evento)->reason() == Qt::MouseFocusReason &&
                                QApplication::focusWidget() == Conferma;
            // Qt changes the focus widget before it sends FocusOut, so focusWidget() already names
            // the button that was clicked. Reaching Ok with Tab has another focus reason and does
            // run the check: 29/02/2015 followed by Tab and a click is refused twice, while
            // 31/02/2016 followed directly by a click is refused once.
            if (!controllo_ && !clicOk) {
                // A box of the check takes the focus itself: that is no new leave of the field.
                controllo_ = true;
                DataRicezione_LostFocus();
                controllo_ = false;
            }
        }
    }
    // The handlers above just observe; passing the event on lets the widgets do their own focus
    // handling.
    return QDialog::eventFilter(oggetto, evento);
}

// Called directly by Mostra and Conferma_Click, not by the event filter, which has no FocusIn case
// for the list. It selects the first row, or tells the user that nothing is left and closes the
// form.
void FRMRiDAA::ListaDAA_GotFocus()
{
    if (chiusura_)
        return;
    if (ListaDAA->count() == 0 || ListaDAA->itemText(0).isEmpty()) {
        ui::messageBox(QStringLiteral("Non Ci sono altri DAA o documenti equipollenti da trattare."),
                       QStringLiteral("ATTENZIONE"), ui::Buttons::OK, ui::Icon::None);
        close();
        return;
    }
    ListaDAA->setCurrentIndex(0);
}

// Cuts the selected row by fixed columns: date at 0 to 9, number at 11 to 16, letter at 17,
// article at 19 to 31, customer at 33 to 38. Any change to the row layout built by Rientri must be
// matched here and in voceSelezionata.
void FRMRiDAA::ListaDAA_LostFocus()
{
    if (ListaDAA->currentIndex() < 0)
        return;
    const QString l = ListaDAA->currentText();
    Data_Documento->setText(l.mid(0, 10));
    Numero_Documento->setText(l.mid(11, 6));
    Alfa_Documento->setText(l.mid(17, 1));
    const registri::Controparte cp = registri::LeggiCliFor(r_.handle, l.mid(33, 6), QStringLiteral("C"));
    Destinatario->setText(cp.testo.mid(1) + cp.Stato);
    // The lookup uses exactly 13 characters, so VB150 is padded with eight spaces. The read works
    // on the image of the same record, which is why DescrArt is taken from articolo once the
    // return code confirms the read.
    const QString codice = vb::padCut(l.mid(19, 13), 13);
    namespace A = rec::RecAngart;
    rec::Record articolo(A::type);
    articolo.set(A::InizioRec, u" ");
    articolo.set(A::CodArt, codice);
    host::LetturaEqRec32(r_.handle, 1, 1, articolo.image(), 0);
    if (host::SpGetErcode() == host::ErcodeFatto) {
        QString c = l.mid(19, 13);
        while (c.endsWith(u' '))
            c.chop(1);
        Articolo->setText(c + QStringLiteral(" - ") + articolo.get(A::DescrArt));
    }
}

// Finds the shipment by the number in the last six characters of the row, not by the row's
// position, which shifts as confirmed rows are removed: a row ending in 000002 gives OrdVer[2]
// wherever it stands. With no selection, or an ending that is no number, the index is 0; an index
// past the end gives an empty string.
QString FRMRiDAA::voceSelezionata() const
{
    const int numero = ListaDAA->currentIndex() < 0 ? 0 : ListaDAA->currentText().right(6).toInt();
    return numero < r_.OrdVer.size() ? r_.OrdVer.at(numero) : QString();
}

void FRMRiDAA::DataRicezione_LostFocus()
{
    if (chiusura_)
        return;
    // An untouched date mask is blanks around two slashes, which trims to "/  /". Leaving it empty
    // is allowed here; Conferma_Click is what insists on a date.
    if (DataRicezione->testo().trimmed() == QLatin1String("/  /"))
        return;
    ControllaRicezione(false);
}

bool FRMRiDAA::ControllaRicezione(bool ripeti)
{
    const QString testo = DataRicezione->testo();
    // The field given the focus back loses it again before anything was typed: said once is enough.
    if (!ripeti && testo == rifiutata_)
        return false;
    if (!ControllaData(testo)) {
        rifiutata_ = testo;
        ui::messageBox(QStringLiteral("Data Ricezione errata"), QString(), ui::Buttons::OK, ui::Icon::None);
        DataRicezione->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Reordered as year, month, day, so comparing strings compares dates: 09/01/2016 becomes
    // 20160109, which is below a document date of 20160110 and is refused. The same day is
    // accepted. Characters 13 to 20 of the OrdVer entry must hold the document date in that form.
    const QString ricezione = testo.mid(6, 4) + testo.mid(3, 2) + testo.left(2);
    if (ricezione < voceSelezionata().mid(13, 8)) {
        ui::messageBox(QStringLiteral("La Data di Ricezione non può essere precedente alla data del documento"),
                       QString(), ui::Buttons::OK, ui::Icon::None);
        // Unlike an invalid date, this one is wiped, so the next loss of focus finds an empty mask
        // and stays silent without needing rifiutata_.
        DataRicezione->clear();
        DataRicezione->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void FRMRiDAA::Conferma_Click()
{
    if (ListaDAA->currentIndex() < 0) {
        ui::messageBox(QStringLiteral("Selezionare un movimento prima di confermare."), QStringLiteral("ERRORE"),
                       ui::Buttons::OK, ui::Icon::None);
        ListaDAA->setFocus(Qt::OtherFocusReason);
        ListaDAA_GotFocus();
        return;
    }
    const QString testo = DataRicezione->testo();
    if (testo.trimmed() == QLatin1String("/  /")) {
        ui::messageBox(QStringLiteral("Inserire la Data di Ricezione del documento"), QString(), ui::Buttons::OK,
                       ui::Icon::None);
        DataRicezione->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Passing true makes Ok explain a refusal each time, even if the field has just reported the
    // same text.
    if (!ControllaRicezione(true))
        return;
    int16_t fallito = 0;
    r_.CreaMovimento(voceSelezionata(), testo, fallito);
    // When fallito is 1 the row stays and can be tried again; any other value takes it off the
    // list. The shipment has to be fetched before the removal, which changes the current row. The
    // date stays in its field, so the next document can be confirmed with it straight away.
    if (fallito != 1) {
        ListaDAA->removeItem(ListaDAA->currentIndex());
        for (QLabel* l : {Data_Documento, Numero_Documento, Alfa_Documento, Destinatario, Articolo})
            l->clear();
    }
    ListaDAA->setFocus(Qt::OtherFocusReason);
    ListaDAA_GotFocus();
}

}  // namespace cellarix::velmrexc
