/*
 * Runs a dialog where the user picks an agent and an article and edits the quantities assigned to
 * that pair, one row per year slot. Figures travel through the arrays of the shared assegnazioni()
 * object: a read fills them and MostraSlot shows them, while on confirming PassaValoriAVettori
 * copies the fields back before SalvaAssegnazioni stores them. Entering the agent or article field
 * empties the rows, and leaving it with both codes present reads them again. Form_Load has to
 * succeed before the dialog is used, since it sets the handle that the file calls need;
 * Form_Unload gives the files and libraries back once.
 */
#include "VELMSTAT/forms/AsAgenti.h"

#include "VELMSTAT/Assegnazioni.h"
#include "VELMSTAT/Formati.h"
#include "VELMSTAT/forms/CampoDataStatistica.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/lookup/VBHelpF4.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/host/Librerie.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "shared/text/VbText.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace cellarix::velmstat {

namespace F = host::file;

namespace {

const QString kCaption = QStringLiteral("Situazione Assegnazioni Agenti");

// The number a code field holds, with a value too large for a double counted as 0. Callers read 0
// as "no usable code", so an overflowing text ends up with the blank ones instead of throwing out
// of an event handler.
double valore(const QString& t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

// The keys a quantity column takes; anything else typed is dropped with a beep.
class FiltroTasti : public QObject {
public:
    // The field being filtered is also passed as the parent, so Qt deletes the filter together
    // with the field.
    FiltroTasti(QObject* parent, QString ammessi) : QObject(parent), ammessi_(std::move(ammessi)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Only key presses are judged; other events take the default path.
        if (e->type() != QEvent::KeyPress)
            return QObject::eventFilter(o, e);
        const QString t = static_cast<QKeyEvent*>(e)->text();
        // Keys without a single printable character, such as arrows, Tab, Backspace (0x08) and
        // Delete (0x7f), go through to the field. Without this test editing and moving about would
        // be blocked too.
        if (t.size() != 1 || t[0].unicode() < 0x20 || t[0].unicode() == 0x7f)
            return false;
        if (t[0].isDigit() || ammessi_.contains(t[0]))
            return false;
        ui::beep();
        // Returning true consumes the event, so the refused character never reaches the field.
        return true;
    }

private:
    QString ammessi_;
};

// Makes one cell of the year grid. The slot number is part of the object name: "Assegnato" in slot
// 2 becomes "Assegnato_2".
QLineEdit* campo(QWidget* padre, const QString& nome, int riga, int lunghezza, int larghezza)
{
    auto* c = new QLineEdit(padre);
    c->setObjectName(QStringLiteral("%1_%2").arg(nome).arg(riga));
    limitaDigitazione(c, lunghezza);
    c->setFixedWidth(larghezza);
    return c;
}

}  // namespace

AsAgenti::AsAgenti(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AsAgenti"));
    setWindowTitle(kCaption);
    setModal(true);
    costruisci();
    collega();
}

// Covers a form destroyed without passing through done(); after a normal close Form_Unload returns
// at once.
AsAgenti::~AsAgenti()
{
    if (caricato_)
        Form_Unload();
}

// Builds the widgets and the tab order only. The handlers are attached by collega, which needs the
// fields to exist already.
void AsAgenti::costruisci()
{
    auto* agente = new QGroupBox(QStringLiteral("Agente da Trattare"), this);
    auto* rigaAgente = new QHBoxLayout(agente);
    Cod_Agente = new QLineEdit(agente);
    Cod_Agente->setObjectName(QStringLiteral("Cod_Agente"));
    limitaDigitazione(Cod_Agente, 20);
    Cod_Agente->setFixedWidth(90);
    Descr_Agente = new QLabel(agente);
    Descr_Agente->setObjectName(QStringLiteral("Descr_Agente"));
    Descr_Agente->setMinimumWidth(300);
    rigaAgente->addWidget(Cod_Agente);
    rigaAgente->addWidget(Descr_Agente, 1);

    auto* articolo = new QGroupBox(QStringLiteral("Articolo da Trattare"), this);
    auto* rigaArticolo = new QHBoxLayout(articolo);
    Articolo = new QLineEdit(articolo);
    Articolo->setObjectName(QStringLiteral("Articolo"));
    limitaDigitazione(Articolo, 13);
    Articolo->setFixedWidth(130);
    Des_Art = new QLabel(articolo);
    Des_Art->setObjectName(QStringLiteral("Des_Art"));
    Des_Art->setMinimumWidth(300);
    rigaArticolo->addWidget(Articolo);
    rigaArticolo->addWidget(Des_Art, 1);

    auto* situazione = new QGroupBox(QStringLiteral("Situazione Assegnazioni "), this);
    auto* g = new QGridLayout(situazione);
    // The titles follow the column order of the array riga below; the two must be changed
    // together. The column headed "Venduto" is the field Evaso.
    const QString titoli[] = {QStringLiteral("Anno"),      QStringLiteral("Assegnato"),  QStringLiteral("Variazioni+-"),
                              QStringLiteral("Impegnato"), QStringLiteral("Venduto"),    QStringLiteral("Differenza"),
                              QStringLiteral("Data Ult.Agg.")};
    for (int c = 0; c < 7; ++c)
        g->addWidget(new QLabel(titoli[c], situazione), 0, c);
    for (int r = 0; r < kSlotAnni; ++r) {
        Anno[r] = campo(situazione, QStringLiteral("Anno"), r, 4, 50);
        Assegnato[r] = campo(situazione, QStringLiteral("Assegnato"), r, 15, 100);
        Variazioni[r] = campo(situazione, QStringLiteral("Variazioni"), r, 15, 100);
        Impegnato[r] = campo(situazione, QStringLiteral("Impegnato"), r, 15, 100);
        Evaso[r] = campo(situazione, QStringLiteral("Evaso"), r, 15, 100);
        Differenza[r] = campo(situazione, QStringLiteral("Differenza"), r, 15, 100);
        // The difference is worked out by CalcolaDifferenza and never typed, so the field is
        // disabled and takes no focus. It is left out of the tab order for the same reason.
        Differenza[r]->setEnabled(false);
        Differenza[r]->setFocusPolicy(Qt::NoFocus);
        DataUltAg[r] = new CampoDataStatistica(situazione, QLatin1Char(' '));
        DataUltAg[r]->setObjectName(QStringLiteral("DataUltAg_%1").arg(r));
        DataUltAg[r]->setFixedWidth(100);
        QWidget* riga[] = {Anno[r], Assegnato[r], Variazioni[r], Impegnato[r], Evaso[r], Differenza[r], DataUltAg[r]};
        // Grid row 0 holds the titles, so slot r sits in grid row r + 1.
        for (int c = 0; c < 7; ++c)
            g->addWidget(riga[c], r + 1, c);
        // Years take digits only: Backspace would pass the filter even if it were not listed. The
        // quantities add the decimal comma, and the minus sign is admitted just for Variazioni and
        // Impegnato.
        Anno[r]->installEventFilter(new FiltroTasti(Anno[r], QStringLiteral("\b")));
        Assegnato[r]->installEventFilter(new FiltroTasti(Assegnato[r], QStringLiteral(",")));
        Variazioni[r]->installEventFilter(new FiltroTasti(Variazioni[r], QStringLiteral(",-")));
        Impegnato[r]->installEventFilter(new FiltroTasti(Impegnato[r], QStringLiteral(",-")));
        Evaso[r]->installEventFilter(new FiltroTasti(Evaso[r], QStringLiteral(",")));
    }

    Conferma = new QPushButton(QStringLiteral("&Conferma"), this);
    Conferma->setObjectName(QStringLiteral("Conferma"));
    Command1 = new QPushButton(QStringLiteral("C&ompatta"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Fine = new QPushButton(QStringLiteral("&Fine"), this);
    Fine->setObjectName(QStringLiteral("Fine"));
    auto* pulsanti = new QHBoxLayout;
    for (QPushButton* b : {Conferma, Command1, Fine}) {
        // Push buttons in a QDialog are auto-default, so Enter in a text field would click one of
        // them. Turning that off keeps Enter from confirming or closing by accident.
        b->setAutoDefault(false);
        pulsanti->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(agente);
    layout->addWidget(articolo);
    layout->addWidget(situazione);
    layout->addLayout(pulsanti);

    // Focus runs along each slot from left to right, then to the next slot. Fine comes before
    // Command1 here, although Command1 stands between the other two buttons on screen.
    QList<QWidget*> ordine{Cod_Agente, Articolo};
    for (int r = 0; r < kSlotAnni; ++r)
        ordine << Anno[r] << Assegnato[r] << Variazioni[r] << Impegnato[r] << Evaso[r] << DataUltAg[r];
    ordine << Conferma << Fine << Command1;
    for (qsizetype i = 1; i < ordine.size(); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);
}

// Ties entering, leaving and F4 of the fields to the methods below. The lambdas capture this and,
// for the slots, the row number by value, because r is gone when they run.
void AsAgenti::collega()
{
    Campo agente;
    // The figures on screen belong to the previous agent and article, so they are emptied as soon
    // as one of the two codes may change. The years do not depend on the pair and are read again
    // from the archive.
    agente.entrata = [this] {
        PulisciCampi();
        Leggi_DbAnni();
    };
    agente.uscita = [this] { Cod_Agente_LostFocus(); };
    agente.f4 = [this] { CercaConF4(115); };
    installaCampo(Cod_Agente, nullptr, agente);

    Campo articolo;
    articolo.entrata = [this] {
        PulisciCampi();
        Leggi_DbAnni();
    };
    articolo.uscita = [this] { Articolo_LostFocus(); };
    articolo.f4 = [this] { Articolo_F4(); };
    installaCampo(Articolo, nullptr, articolo);

    for (int r = 0; r < kSlotAnni; ++r) {
        Campo anno;
        anno.entrata = [this] {
            // With 999 the check covers agent and article only: the year cannot be required on the
            // way into the very field where it is typed.
            int16_t esito = 999;
            ControlloAgenteArticolo(esito);
        };
        installaCampo(Anno[r], nullptr, anno);
        for (QLineEdit* q : {Assegnato[r], Variazioni[r], Impegnato[r], Evaso[r]}) {
            Campo quantita;
            quantita.entrata = [this, r] {
                // Passing the row number adds the check that this slot has a year. The local
                // variable is needed because the parameter is a reference; its value afterwards is
                // not used here.
                int16_t esito = int16_t(r);
                ControlloAgenteArticolo(esito);
            };
            quantita.uscita = [this, r] { CalcolaDifferenza(r); };
            installaCampo(q, nullptr, quantita);
        }
        Campo data;
        data.entrata = [this, r] {
            int16_t esito = int16_t(r);
            ControlloAgenteArticolo(esito);
            // A blank date is offered as today's when the field is entered; a date already there
            // is kept. Blank is told by comparing with vuoto(), the field's own empty value, here
            // and on leaving.
            if (DataUltAg[r]->testo() == DataUltAg[r]->vuoto())
                DataUltAg[r]->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        };
        data.uscita = [this, r] {
            if (DataUltAg[r]->testo() != DataUltAg[r]->vuoto())
                CompletaData(*DataUltAg[r]);
        };
        installaCampo(DataUltAg[r], nullptr, data);
    }
    connect(Conferma, &QPushButton::clicked, this, [this] { Conferma_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Fine, &QPushButton::clicked, this, [this] { close(); });
}

// Prepares the form and returns false if it cannot work. When the libraries do not start nothing
// has to be released; from there on each failure goes through Form_Unload before returning.
bool AsAgenti::Form_Load()
{
    adjustSize();
    CentraForm(this);
    handle_ = hWnd(this);
    if (InizializzaLibrerie(handle_) == 0) {
        ui::messageBox(MessaggioAperturaFallita(QStringLiteral("Impossibile inizializzare le librerie di Vastro. Impossibile continuare.")),
                       QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Critical);
        return false;
    }
    const struct {
        int16_t numero;
        const char* messaggio;
    } file[] = {
        {F::ANAGRA, "Impossibile aprire il file ANAGRA di Vastro. Impossibile continuare."},
        {F::TABAZI, "Impossibile aprire il file TABAZI di Vastro. Impossibile continuare."},
        {F::ANGART, "Impossibile aprire il file ANGART DI Vastro. Impossibile continuare."},
    };
    // Set once the libraries are running, before the first file is opened: from this point done()
    // and the destructor owe a Form_Unload.
    caricato_ = true;
    for (const auto& f : file) {
        // A negative result means the file did not open. The loop stops at the first failure, so a
        // single message is shown.
        if (host::AperturaFile(handle_, f.numero, 2) < 0) {
            ui::messageBox(MessaggioAperturaFallita(QString::fromLatin1(f.messaggio)), QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::None);
            Form_Unload();
            return false;
        }
    }
    if (!assegnazioni().VerificaDbAssegnazioni()) {
        Form_Unload();
        return false;
    }
    // The years are read only after the archive has been verified. Setting the focus comes last,
    // as entering the agent field works on the slots and the archive.
    Leggi_DbAnni();
    Cod_Agente->setFocus();
    return true;
}

// Closing by button, by Esc or with an accept or reject ends here in QDialog, which makes it the
// one place to release the files before the dialog finishes.
void AsAgenti::done(int r)
{
    if (caricato_)
        Form_Unload();
    QDialog::done(r);
}

void AsAgenti::Form_Unload()
{
    // Several paths lead here: a failed load, done() and the destructor. The flag lets the first
    // one through and turns the others into no-ops, so the files and libraries are not released
    // twice.
    if (scaricato_)
        return;
    scaricato_ = true;
    // After a failed load this also runs for files that were not opened. The libraries are ended
    // after the closings, which still need them.
    for (int16_t f : {F::ANAGRA, F::TABAZI, F::ANGART})
        host::ChiusuraFile(handle_, f);
    TerminaLibrerie(handle_);
}

// Puts the years of the archive into the first slots and locks them. With three years, slots 0 to
// 2 become fixed and the following ones stay open for a new year.
void AsAgenti::Leggi_DbAnni()
{
    Assegnazioni& a = assegnazioni();
    QStringList anni;
    // When the protected read fails the slots keep what they had.
    if (!a.LetturaProtetta([&] { anni = a.Esercizi(); }))
        return;
    // Years beyond the number of slots are not shown.
    for (int k = 0; k < qMin<int>(anni.size(), kSlotAnni); ++k) {
        a.VettAnno[k] = anni[k];
        // VettAnniDb keeps the year as read from the archive, while VettAnno is overwritten with
        // the field's text on confirming.
        a.VettAnniDb[k] = anni[k];
        Anno[k]->setText(anni[k]);
        Anno[k]->setEnabled(false);
        Anno[k]->setFocusPolicy(Qt::NoFocus);
    }
}

// The qualified name is needed: inside the class the plain name would find this member, which
// hides the shared function.
QString AsAgenti::LeggiAgente(const QString& codice) { return cellarix::LeggiAgente(handle_, codice); }

// Empties fields and arrays together, so that figures of the previous pair cannot come back
// through MostraSlot. Years are left alone, and the array's empty date is kDataVuota, not an empty
// string.
void AsAgenti::PulisciCampi()
{
    Assegnazioni& a = assegnazioni();
    for (int r = 0; r < kSlotAnni; ++r) {
        for (QLineEdit* c : {Assegnato[r], Variazioni[r], Impegnato[r], Evaso[r], Differenza[r]})
            c->clear();
        a.VettAssegnato[r].clear();
        a.VettVariazioni[r].clear();
        a.VettImpegnato[r].clear();
        a.VettVenduto[r].clear();
        a.VettDisponibile[r].clear();
        DataUltAg[r]->clear();
        a.VettDataAgg[r] = kDataVuota;
    }
}

// Checks what must be filled in before a slot is worked on; esito carries the request in and the
// answer out. A slot number asks for the year of that slot as well, 999 asks for agent and article
// only. If agent or article is missing, 999 comes back as 888; a slot number comes back unchanged,
// even when the year was refused.
void AsAgenti::ControlloAgenteArticolo(int16_t& esito)
{
    const auto rifiuta = [](const QString& testo, QLineEdit* campo, QLabel* descrizione) {
        ui::beep();
        ui::messageBox(testo, kCaption, ui::Buttons::OK, ui::Icon::Information);
        campo->clear();
        if (descrizione)
            descrizione->clear();
        // The focus moves after the message box has closed and the field has been emptied, so the
        // user lands in a blank field ready for typing.
        campo->setFocus();
    };
    // The agent is checked first, so with both codes missing only the agent is asked for. A code
    // worth zero counts as missing.
    if (valore(Cod_Agente->text()) == 0) {
        rifiuta(QStringLiteral("Occorre Selezionare l'agente da trattare"), Cod_Agente, Descr_Agente);
    } else if (Articolo->text().trimmed().isEmpty()) {
        rifiuta(QStringLiteral("Occorre Selezionare l'articolo da trattare"), Articolo, Des_Art);
    } else {
        // The range test comes before the access to Anno, which keeps 999 from being used as an
        // index.
        if (esito >= 0 && esito < kSlotAnni && Anno[esito]->text().trimmed().isEmpty())
            rifiuta(QStringLiteral("Occorre Inserire L'esercizio di riferimento"), Anno[esito], nullptr);
        return;
    }
    // Reached only after a refusal, because the accepted case has already returned.
    if (esito == 999)
        esito = 888;
}

// Recomputes a slot's difference as (Assegnato + Variazioni) - (Impegnato + Evaso). With 100, -20,
// 30 and 10 it gives 80 - 40 = 40.
void AsAgenti::CalcolaDifferenza(int r)
{
    // Blank cells become a visible 0, so leaving one quantity fills in the whole row.
    for (QLineEdit* c : {Assegnato[r], Variazioni[r], Impegnato[r], Evaso[r], Differenza[r]})
        if (c->text().trimmed().isEmpty())
            c->setText(QStringLiteral("0"));
    const auto numero = [](QLineEdit* c) {
        try {
            return NumeroRegionale(c->text());
        } catch (const ErroreRuntime&) {
            // A text that is no number does not count; it is refused when the row is stored.
            return 0.0;
        }
    };
    // A variation may not take away more than was assigned. With 10 assigned and -15 typed the sum
    // is -5: the variation is set to 0, and the difference below reads the field again and so uses
    // 10.
    if (numero(Assegnato[r]) + numero(Variazioni[r]) < 0) {
        ui::messageBox(QStringLiteral("La variazione non può superare l'assegnazione."), QStringLiteral("Controllo Input"),
                       ui::Buttons::OK, ui::Icon::Exclamation);
        Variazioni[r]->setText(QStringLiteral("0"));
    }
    QString differenza =
        vb::Str((numero(Assegnato[r]) + numero(Variazioni[r])) - (numero(Impegnato[r]) + numero(Evaso[r])));
    // The number is written with a point, whereas the quantity fields use a decimal comma: 12.5 is
    // shown as 12,5.
    const qsizetype punto = differenza.indexOf(QLatin1Char('.'));
    if (punto >= 0)
        differenza[punto] = QLatin1Char(',');
    Differenza[r]->setText(differenza);
}

void AsAgenti::PassaValoriAForm()
{
    const int n = assegnazioni().NumeroEsercizi();
    for (int k = 0; k < n; ++k)
        MostraSlot(k);
}

// Copies one slot from the shared arrays to the fields, the reverse of PassaValoriAVettori. A
// column added to one has to be added to the other.
void AsAgenti::MostraSlot(int k)
{
    const Assegnazioni& a = assegnazioni();
    Anno[k]->setText(a.VettAnno[k]);
    Assegnato[k]->setText(a.VettAssegnato[k]);
    Variazioni[k]->setText(a.VettVariazioni[k]);
    Impegnato[k]->setText(a.VettImpegnato[k]);
    Evaso[k]->setText(a.VettVenduto[k]);
    Differenza[k]->setText(a.VettDisponibile[k]);
    DataUltAg[k]->setText(a.VettDataAgg[k]);
}

// Takes over the selection and all slots, blank ones included, so that values left in the arrays
// by an earlier read are replaced by what is on screen.
void AsAgenti::PassaValoriAVettori()
{
    Assegnazioni& a = assegnazioni();
    a.CodAgenteSel = Cod_Agente->text();
    a.CodArticoloSel = Articolo->text();
    for (int k = 0; k < kSlotAnni; ++k) {
        a.VettAnno[k] = Anno[k]->text();
        a.VettAssegnato[k] = Assegnato[k]->text();
        a.VettVariazioni[k] = Variazioni[k]->text();
        a.VettImpegnato[k] = Impegnato[k]->text();
        a.VettVenduto[k] = Evaso[k]->text();
        a.VettDisponibile[k] = Differenza[k]->text();
        a.VettDataAgg[k] = DataUltAg[k]->testo();
    }
}

// Opens the agent lookup and copies the choice into the form. Any value of tasto other than 115
// does nothing; the callers here pass 115.
void AsAgenti::CercaConF4(int16_t tasto)
{
    if (tasto != 115)
        return;
    int16_t modo = 3;
    // A numeric code is padded to six digits, 12 becoming 000012, and searched with mode 1.
    // Anything else is only trimmed and uses mode 3.
    if (valore(Cod_Agente->text()) != 0) {
        Cod_Agente->setText(QStringLiteral("%1").arg(qint64(valore(Cod_Agente->text())), 6, 10, QLatin1Char('0')));
        modo = 1;
    } else {
        Cod_Agente->setText(Cod_Agente->text().trimmed());
    }
    // The lookup answers in this buffer of 100 blanks: the code in the first 6 bytes, the
    // description in 40 bytes from offset 9. It is cut as bytes before decoding, so the offsets
    // hold. A result other than 1 leaves the description untouched.
    QByteArray buffer(100, ' ');
    if (host::VBHelpF4(this, Cod_Agente, 0, modo, 22, buffer) != 1)
        return;
    Cod_Agente->setText(cp1252::decode(buffer.left(6)));
    Descr_Agente->setText(cp1252::decode(buffer.mid(9, 40)));
    InviaTab(1);
}

void AsAgenti::Cod_Agente_LostFocus()
{
    // A blank field is simply left, so the user can move on without an agent. A text such as "abc"
    // or "0" has no positive value and opens the lookup instead.
    if (valore(Cod_Agente->text()) <= 0) {
        if (Cod_Agente->text().trimmed().isEmpty())
            Cod_Agente->clear();
        else
            CercaConF4(115);
        return;
    }
    Cod_Agente->setText(QStringLiteral("%1").arg(qint64(valore(Cod_Agente->text())), 6, 10, QLatin1Char('0')));
    Descr_Agente->setText(LeggiAgente(Cod_Agente->text()).left(40));
    // LeggiAgente reports an unknown agent through a text beginning with "Errore", which has to be
    // tested before the description is accepted.
    if (Descr_Agente->text().startsWith(QStringLiteral("Errore"))) {
        ui::beep();
        ui::messageBox(QStringLiteral("l'AGENTE Selezionato Non Esiste"), kCaption, ui::Buttons::OK,
                       ui::Icon::Information);
        Cod_Agente->clear();
        Descr_Agente->clear();
        Cod_Agente->setFocus();
        return;
    }
    // The figures need both codes. If the article is still missing, Articolo_LostFocus does the
    // reading later.
    if (!Articolo->text().trimmed().isEmpty()) {
        Assegnazioni& a = assegnazioni();
        a.CodAgenteSel = Cod_Agente->text();
        a.CodArticoloSel = Articolo->text();
        // The slots are shown only if the protected read succeeded; otherwise they stay as the
        // entry handler left them.
        if (a.LetturaProtetta([&a] { a.LeggiAssegnazioni(); }))
            PassaValoriAForm();
    }
}

void AsAgenti::Articolo_F4()
{
    QByteArray buffer(100, ' ');
    if (host::VBHelpF4(this, Articolo, 0, 1, 30, buffer) != 1)
        return;
    // The code takes the first 13 bytes of the answer, the same length the field accepts, without
    // its padding.
    Articolo->setText(cp1252::decode(buffer.left(13)).trimmed());
    rec::Record art(rec::RecAngart::type);
    art.set(rec::RecAngart::InizioRec, QStringLiteral(" "));
    art.set(rec::RecAngart::CodArt, Articolo->text());
    host::LetturaEqRec32(handle_, F::ANGART, 1, art.image(), 0);
    // Here the outcome is taken from SpGetErcode, and an article that cannot be read gets an empty
    // description rather than a message.
    Des_Art->setText(host::SpGetErcode() == 0 ? art.get(rec::RecAngart::DescrArt) : QString());
    InviaTab(1);
}

// Checks the typed article against ANGART and, when it exists, reads the figures of the pair. A
// blank field is left without a message; an unknown code is cleared and the focus brought back.
void AsAgenti::Articolo_LostFocus()
{
    if (Articolo->text().trimmed().isEmpty())
        return;
    namespace A = rec::RecAngart;
    rec::Record art(A::type);
    art.set(A::InizioRec, QStringLiteral(" "));
    art.set(A::CodArt, Articolo->text());
    // The key is a blank InizioRec plus the article code, and the record is read into the image of
    // art. Only a result above 0 counts as found, and only then are the descriptions taken from
    // it.
    if (host::LetturaEqRec32(handle_, F::ANGART, 1, art.image(), 0) > 0) {
        Des_Art->setText(art.get(A::DescrArt) + QLatin1Char(' ') + art.get(A::DescrArt2));
        Assegnazioni& a = assegnazioni();
        a.CodAgenteSel = Cod_Agente->text();
        a.CodArticoloSel = Articolo->text();
        if (a.LetturaProtetta([&a] { a.LeggiAssegnazioni(); }))
            PassaValoriAForm();
        return;
    }
    ui::messageBox(QStringLiteral("Codice Articolo inesistente."), QStringLiteral("Articoli"), ui::Buttons::OK,
                   ui::Icon::Exclamation);
    Articolo->clear();
    Des_Art->clear();
    Articolo->setFocus();
}

// Stores the slots after the checks. The order matters: SalvaAssegnazioni receives no figures as
// arguments, so PassaValoriAVettori must have filled the arrays first.
void AsAgenti::Conferma_Click()
{
    int16_t esito = 999;
    ControlloAgenteArticolo(esito);
    // 888 means agent or article is missing and the user has already been told, so nothing is
    // copied or stored.
    if (esito == 888)
        return;
    // A date the field's leave check refused is still in the field: it must not be stored, nor the
    // day of the run put in its place.
    for (CampoData* data : DataUltAg)
        if (!ControllaCampoData(*data, kCaption))
            return;
    PassaValoriAVettori();
    Assegnazioni& a = assegnazioni();
    a.SalvaAssegnazioni(1);
    switch (a.UltimoEsito) {
    case EsitoSalvataggio::Errore:
        // Nothing stored: what the user typed stays, to be confirmed again.
        return;
    case EsitoSalvataggio::Rifiutata:
        // The arrays are shown again after a refusal too, but the focus is not moved to the
        // article, so the user stays on this one.
        MostraSlot();
        return;
    case EsitoSalvataggio::Registrata:
    case EsitoSalvataggio::NessunaRiga:
        MostraSlot();
        // Going back to the article starts the next entry: its entry handler empties the
        // quantities just stored.
        Articolo->setFocus();
        return;
    }
}

// Shows the slots that have a year in the arrays, including one just typed by the user, and skips
// the unused ones.
void AsAgenti::MostraSlot()
{
    for (int k = 0; k < kSlotAnni; ++k)
        if (!assegnazioni().VettAnno[k].trimmed().isEmpty())
            MostraSlot(k);
}

void AsAgenti::Command1_Click()
{
    const ui::Answer a = ui::messageBox(
        QStringLiteral("Questa operazione compatta l'archivio <Vuoti> potenzialmente frammentato.\r\n"
                       "Per il corretto funzionamento di questa operazione e' necessario che gli archivi\r\n"
                       "non siano utilizzati da nessun altro utente.\r\n"
                       "Vuoi Compattare ?"),
        QStringLiteral("Gestione Vuoti"), ui::Buttons::YesNo, ui::Icon::None);
    // Any answer but Yes leaves the archive untouched.
    if (a != ui::Answer::Yes)
        return;
    // The closing message is handed over as a callback, so it is up to CompattaDbAssegnazioni
    // whether and when it appears.
    assegnazioni().CompattaDbAssegnazioni([] {
        ui::messageBox(QStringLiteral("Operazione Terminata"), kCaption, ui::Buttons::OK, ui::Icon::Information);
    });
}

}  // namespace cellarix::velmstat
