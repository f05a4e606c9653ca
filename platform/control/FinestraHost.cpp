/*
 * Plays the host program's part around an add-on control: the window's fields feed the control's
 * numbered fields, its buttons raise numbered events on it, and its table mirrors the rows the
 * control holds. What differs between one kind of document and another comes from a description
 * built by documentoMagazzino or primaNota. The control owns the rows and the current row; the
 * window follows them through signals and keeps for itself only the unsaved mark, the last code
 * looked up and the highest number saved per letter. eseguiAddOn sets the order of a run: window,
 * script verbs, script, display, loading, event 9, event loop.
 */
#include "platform/control/FinestraHost.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/ScriptDriver.h"
#include "platform/ui/Ui.h"
#include "shared/records/Records.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>
#include <memory>

namespace cellarix::control {

namespace {

// The host window's own session on the company's store, for the article master: started at the
// first code typed, ended with the window.
class SessioneAnagrafica {
public:
    // avviata_ is set only after VBInit succeeds, so a window where no code was looked up ends no
    // session.
    ~SessioneAnagrafica()
    {
        if (avviata_)
            host::VBEnd(kHandle);
    }

    // A blank code returns before any session is started. A failed VBInit is tried again at the
    // next code, but the file is opened once only: if that fails, avviata_ is already true and
    // every later lookup returns nothing.
    std::optional<ArticoloHost> articolo(const QString& codice)
    {
        if (codice.trimmed().isEmpty())
            return std::nullopt;
        if (!avviata_) {
            if (host::VBInit(kHandle) != 1)
                return std::nullopt;
            avviata_ = true;
            aperto_ = host::AperturaFile(kHandle, host::file::ANGART, 0) == 1;
        }
        if (!aperto_)
            return std::nullopt;
        namespace A = rec::RecAngart;
        // The same record image carries the key in and the found article out. Both the call's
        // result and the error code must report success before its descriptions and unit are read.
        rec::Record r(A::type);
        r.set(A::CodArt, codice.trimmed());
        if (host::LetturaEqRec32(kHandle, host::file::ANGART, 1, r.image(), 0) != 1 ||
            host::SpGetErcode() != host::ErcodeFatto)
            return std::nullopt;
        return ArticoloHost{r.get(A::DescrArt).trimmed(), r.get(A::DescrArt2).trimmed(), r.get(A::UnMisPrinc).trimmed()};
    }

private:
    // The session is started, the file opened and read, and the session ended under this one
    // handle.
    static constexpr qintptr kHandle = 0x5103;
    bool avviata_ = false;
    bool aperto_ = false;
};

// A document's letter and number ("B000001"): the text before the digits at its end, and their
// number (-1 when there are none).
std::pair<QString, qint64> letteraENumero(const QString& documento)
{
    // "B000001" stops at index 1 and gives {"B", 1}; "B" alone leaves no digits, the conversion
    // fails and the number is -1. Digits too many for 64 bits give -1 as well, so callers test for
    // a negative number before counting on from it.
    const QString testo = documento.trimmed();
    qsizetype inizio = testo.size();
    while (inizio > 0 && testo.at(inizio - 1) >= QLatin1Char('0') && testo.at(inizio - 1) <= QLatin1Char('9'))
        --inizio;
    bool ok = false;
    const qint64 numero = testo.mid(inizio).toLongLong(&ok);
    return {testo.left(inizio), ok ? numero : -1};
}

}  // namespace

// Columns here count from 1, as componiRiga and aggiornaCorpo subtract 1 before they index the
// text. The row fields and the body columns describe the same positions twice, so a column moved
// in one list has to be moved in the other.
DescrizioneHost documentoMagazzino()
{
    DescrizioneHost d;
    d.titolo = QStringLiteral("Documenti di magazzino");
    d.campi = {{172, QStringLiteral("TipoDocumento"), QStringLiteral("Tipo documento"), QStringLiteral("0")},
               {171, QStringLiteral("Documento"), QStringLiteral("Documento (serie e numero)"), QStringLiteral("B000001")},
               {192, QStringLiteral("Causale"), QStringLiteral("Causale"), QString()},
               {225, QStringLiteral("Cliente"), QStringLiteral("Cliente"), QString()}};
    // This key goes out as the second argument of events 12 and 14; here it is the document type.
    d.chiave = [](const Vasocx32& c) { return c.campo(172); };
    // The columns of a delivery note's or an invoice's row.
    d.campiRiga = {{QStringLiteral("RigaArticolo"), QStringLiteral("Articolo"), 16, 13},
                   {QStringLiteral("RigaDescrizione"), QStringLiteral("Descrizione"), 30, 30},
                   {QStringLiteral("RigaDescrizione2"), QStringLiteral("Descrizione 2"), 61, 30},
                   {QStringLiteral("RigaUM"), QStringLiteral("UM"), 92, 2},
                   {QStringLiteral("RigaQuantita"), QStringLiteral("Quantità"), 109, 17, true},
                   {QStringLiteral("RigaPrezzo"), QStringLiteral("Prezzo"), 128, 15, true},
                   {QStringLiteral("RigaColli"), QStringLiteral("Colli"), 194, 3, true}};
    // These names must match names in campiRiga: campoRiga finds the fields by them, and a name
    // that matches none is passed over in silence.
    d.campoCodice = QStringLiteral("RigaArticolo");
    d.campoDescrizione = QStringLiteral("RigaDescrizione");
    d.campoDescrizione2 = QStringLiteral("RigaDescrizione2");
    d.campoUnita = QStringLiteral("RigaUM");
    // The description is copied into the window, and a std::function needs a callable that can be
    // copied. The shared pointer lets the copies use one session, which ends when the last of them
    // goes.
    auto anagrafica = std::make_shared<SessioneAnagrafica>();
    d.articolo = [anagrafica](const QString& codice) { return anagrafica->articolo(codice); };
    // A row the host composed has the columns of the row fields; a row an add-on wrote has its
    // fields joined by TABs: code, description, unit, quantity, VAT, price, two discounts, amount,
    // two more, packages, description line 2.
    d.colonneCorpo = {{QStringLiteral("Articolo"), 16, 13, 0},
                      {QStringLiteral("Descrizione"), 30, 30, 1},
                      {QStringLiteral("Descrizione 2"), 61, 30, 12},
                      {QStringLiteral("UM"), 92, 2, 2},
                      {QStringLiteral("Quantità"), 109, 17, 3, true},
                      {QStringLiteral("Prezzo"), 128, 15, 5, true},
                      {QStringLiteral("Importo"), 159, 18, 8, true},
                      {QStringLiteral("Colli"), 194, 3, 11, true}};
    // The constructor takes the field with this id as Numero; saving moves on to a next document
    // only when there is such a field.
    d.campoNumero = 171;
    // The first character of the document goes to index 6 and the last six of the rest, filled
    // with zeros, to indexes 8 to 13: "B12" gives "B" and "000012". The row fields start at column
    // 16, so they do not overwrite these.
    d.rigaVuota = [](const Vasocx32& c) {
        const QString documento = c.campo(171).trimmed();
        QString riga(330, QLatin1Char(' '));
        riga.replace(6, 1, documento.left(1));
        riga.replace(8, 6, documento.mid(1).trimmed().right(6).rightJustified(6, QLatin1Char('0')));
        return riga.left(330);
    };
    return d;
}

// With conCorpo false the constructor makes no table, no row fields and no row buttons, so Corpo
// stays unset and the methods that use it test for that.
DescrizioneHost primaNota()
{
    DescrizioneHost d;
    d.titolo = QStringLiteral("Prima Nota");
    d.campi = {{101, QStringLiteral("DataRegistrazione"), QStringLiteral("Data registrazione (gg/mm/aaaa)"),
                QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))},
               {102, QStringLiteral("NumeroRegistrazione"), QStringLiteral("Numero registrazione"), QString()}};
    d.conCorpo = false;
    d.chiave = [](const Vasocx32& c) {
        // "05/03/2024" with number "12" gives "20240305 00012". A date that does not parse goes
        // into the key as typed, and a number longer than five characters is not cut.
        const QDate data = QDate::fromString(c.campo(101).trimmed(), QStringLiteral("dd/MM/yyyy"));
        const QString giorno = data.isValid() ? data.toString(QStringLiteral("yyyyMMdd")) : c.campo(101).trimmed();
        return giorno + QLatin1Char(' ') + c.campo(102).trimmed().rightJustified(5, QLatin1Char('0'));
    };
    return d;
}

// The control is kept by reference and must outlive the window. The description is moved into
// descrizione_, so the body reads the member and not the emptied parameter.
FinestraHost::FinestraHost(Vasocx32& controllo, DescrizioneHost descrizione, QWidget* parent)
    : QWidget(parent), controllo_(controllo), descrizione_(std::move(descrizione))
{
    setObjectName(QStringLiteral("FinestraHost"));
    setWindowTitle(descrizione_.titolo);
    controllo_.finestraHost = this;
    auto* layout = new QVBoxLayout(this);
    auto* campi = new QFormLayout;
    for (const CampoHost& c : std::as_const(descrizione_.campi)) {
        auto* campo = new QLineEdit(c.testo);
        campo->setObjectName(c.nome);
        if (c.id == descrizione_.campoNumero)
            Numero = campo;
        // The text given to the QLineEdit constructor raises no signal, so the starting value is
        // handed to the control here; otherwise the control would lack it until the user changed
        // the field.
        controllo_.impostaCampo(c.id, c.testo);
        // textChanged, unlike textEdited, also fires for setText, which is how a number set by
        // nuovoDocumento reaches the control.
        connect(campo, &QLineEdit::textChanged, this, [this, id = c.id](const QString& t) { controllo_.impostaCampo(id, t); });
        campi->addRow(c.etichetta, campo);
    }
    layout->addLayout(campi);

    const auto pulsante = [this](const char* nome, const QString& testo, auto azione) {
        auto* p = new QPushButton(testo);
        p->setObjectName(QLatin1String(nome));
        connect(p, &QPushButton::clicked, this, azione);
        return p;
    };
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(pulsante("CmdNuovo", QStringLiteral("&Nuovo"), [this] {
        // Nothing is asked once the control is closed. No is the default answer, so a stray Enter
        // keeps the rows.
        if (righeDaSalvare_ && !controllo_.chiuso() &&
            ui::messageBox(QStringLiteral("Il documento ha righe non salvate. Iniziare un nuovo documento senza salvare?"),
                           windowTitle(), ui::Buttons::YesNo, ui::Icon::Question, ui::Answer::No) != ui::Answer::Yes)
            return;
        nuovoDocumento();
    }));
    if (descrizione_.conCorpo) {
        // Without described columns the table has a single column that shows each row's text
        // whole.
        const qsizetype colonne = descrizione_.colonneCorpo.isEmpty() ? 1 : descrizione_.colonneCorpo.size();
        Corpo = new QTableWidget(0, int(colonne));
        Corpo->setObjectName(QStringLiteral("Corpo"));
        if (descrizione_.colonneCorpo.isEmpty()) {
            Corpo->setHorizontalHeaderLabels({QStringLiteral("Riga")});
            Corpo->setFont(QFont(QStringLiteral("Monospace")));
            Corpo->horizontalHeader()->setStretchLastSection(true);
        } else {
            QStringList etichette;
            for (const ColonnaCorpo& c : std::as_const(descrizione_.colonneCorpo))
                etichette << c.etichetta;
            Corpo->setHorizontalHeaderLabels(etichette);
            // The descriptions take what the figures leave.
            for (int k = 0; k < descrizione_.colonneCorpo.size(); ++k)
                Corpo->horizontalHeader()->setSectionResizeMode(
                    k, descrizione_.colonneCorpo.at(k).larghezza >= 30 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
        }
        // Tab leaves the body for the row's fields.
        Corpo->setTabKeyNavigation(false);
        // The cells only mirror the control's rows. A change goes through TestoRiga and the
        // buttons, so that the add-on gets its events.
        Corpo->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Corpo->setSelectionBehavior(QAbstractItemView::SelectRows);
        layout->addWidget(Corpo);
        if (!descrizione_.campiRiga.isEmpty()) {
            // What the user types in the row's fields makes the row text below.
            auto* riga = new QGridLayout;
            for (int i = 0; i < descrizione_.campiRiga.size(); ++i) {
                const CampoRigaHost& c = descrizione_.campiRiga.at(i);
                auto* campo = new QLineEdit;
                campo->setObjectName(c.nome);
                campo->setMaxLength(c.larghezza);
                riga->addWidget(new QLabel(c.etichetta), 0, i);
                riga->addWidget(campo, 1, i);
                campiRiga_.append(campo);
                // textEdited fires for typing only, so fields filled or cleared by code do not
                // compose the row; compilaDaArticolo therefore calls componiRiga itself.
                connect(campo, &QLineEdit::textEdited, this, &FinestraHost::componiRiga);
                if (c.nome == descrizione_.campoCodice && descrizione_.articolo)
                    connect(campo, &QLineEdit::editingFinished, this, &FinestraHost::compilaDaArticolo);
            }
            layout->addLayout(riga);
        }
        TestoRiga = new QLineEdit;
        TestoRiga->setObjectName(QStringLiteral("TestoRiga"));
        layout->addWidget(TestoRiga);
        // Moving to a row copies its text into TestoRiga, ready to be varied, and tells the
        // control. Row -1, when no cell is current, empties the text.
        connect(Corpo, &QTableWidget::currentCellChanged, this, [this](int riga) {
            TestoRiga->setText(riga >= 0 ? controllo_.righe().value(riga) : QString());
            controllo_.impostaRigaCorrente(riga);
        });
        // The add-on positions the body as the user would.
        connect(&controllo_, &Vasocx32::rigaCorrenteCambiata, this, [this](int riga) {
            // The test stops the echo: setCurrentCell raises currentCellChanged, which sets the
            // control's current row again.
            if (Corpo->currentRow() != riga)
                Corpo->setCurrentCell(riga, 0);
        });
        connect(&controllo_, &Vasocx32::corpoCambiato, this, &FinestraHost::aggiornaCorpo);
        connect(&controllo_, &Vasocx32::documentoIniziato, this, &FinestraHost::svuotaRiga);
        // Rows changed since the document was begun or saved are what closing would lose. Connected
        // after the add-on, so that rows it writes while the document is saved count as saved.
        connect(&controllo_, &Vasocx32::corpoCambiato, this, [this] { righeDaSalvare_ = true; });
        connect(&controllo_, &Vasocx32::EventoDocumento12, this, [this] { righeDaSalvare_ = false; });
        connect(&controllo_, &Vasocx32::EventoDocumento14, this, [this] { righeDaSalvare_ = false; });
        pulsanti->addWidget(pulsante("CmdConferma", QStringLiteral("&Conferma riga"), [this] {
            // The new row's index is the present count: with rows 0 to 2 it is "3". Event 22 reads
            // the row back from the control after event 16, so it carries what the row has become,
            // not what was typed, or an empty text if no row stands there.
            const QString riga = QString::number(controllo_.righe().size());
            solleva(16, {riga, TestoRiga->text()});
            if (!descrizione_.soloConferma)
                solleva(22, {riga, controllo_.righe().value(riga.toInt())});
        }));
        pulsanti->addWidget(pulsante("CmdVaria", QStringLiteral("&Varia riga"), [this] {
            const int r = rigaScelta();
            if (r < 0)
                return;
            // As with a new row, event 18 carries the typed text and event 23 the text the control
            // then holds.
            solleva(18, {QString::number(r), TestoRiga->text()});
            if (!descrizione_.soloConferma)
                solleva(23, {QString::number(r), controllo_.righe().value(r)});
        }));
        pulsanti->addWidget(pulsante("CmdElimina", QStringLiteral("&Elimina riga"), [this] {
            const int r = rigaScelta();
            if (r < 0)
                return;
            // The text is taken before event 17 so that event 24 can still name what is being
            // deleted. The window removes the row last, when both events have been raised.
            const QString testo = controllo_.righe().value(r);
            solleva(17, {QString::number(r)});
            if (!descrizione_.soloConferma)
                solleva(24, {QString::number(r), testo});
            controllo_.eliminaRiga(r);
        }));
        // The control may hold rows from before the signals were connected, so the table is filled
        // once here.
        aggiornaCorpo();
    }
    pulsanti->addWidget(pulsante("CmdSalva", QStringLiteral("&Salva"), [this] {
        solleva(14, {QStringLiteral("0"), descrizione_.chiave(controllo_)});
        // The host goes on with the next document of the letter.
        if (!Numero || controllo_.chiuso())
            return;
        // The highest number is kept for each letter, so saving an older document does not turn
        // the count back: after B000007, saving B000003 leaves 7 and the next is B000008.
        const auto [lettera, numero] = letteraENumero(Numero->text());
        if (numero >= 0)
            ultimoSalvato_[lettera] = std::max(ultimoSalvato_.value(lettera, -1), numero);
        nuovoDocumento();
    }));
    pulsanti->addWidget(pulsante("CmdChiudi", QStringLiteral("C&hiudi"), [this] { close(); }));
    layout->addLayout(pulsanti);
    // Event 10, raised by closeEvent, may itself end the session; chiudendo_ then keeps this from
    // calling close a second time.
    connect(&controllo_, &Vasocx32::sessioneFinita, this, [this] {
        if (!chiudendo_)
            close();
    });
    resize(QSize(descrizione_.conCorpo ? 900 : 420, descrizione_.conCorpo ? 460 : 140).expandedTo(minimumSizeHint()));
}

// In the middle of the screen, whole on it, as the host opens its document windows.
void FinestraHost::centra()
{
    const QScreen* schermo = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!schermo)
        return;
    const QRect area = schermo->availableGeometry();
    // qMax keeps the top left corner on the screen when the window is larger than the free area.
    move(area.x() + qMax(0, (area.width() - frameGeometry().width()) / 2),
         area.y() + qMax(0, (area.height() - frameGeometry().height()) / 2));
}

// The row is rebuilt from the blank row and all the fields at each keystroke, so text typed
// straight into TestoRiga is lost as soon as a row field is edited.
void FinestraHost::componiRiga()
{
    QString testo = descrizione_.rigaVuota ? descrizione_.rigaVuota(controllo_) : QString();
    for (int i = 0; i < campiRiga_.size(); ++i) {
        const CampoRigaHost& c = descrizione_.campiRiga.at(i);
        QString valore = campiRiga_.at(i)->text().left(c.larghezza);
        // Each value fills its whole width, so a shorter one leaves nothing of the old text
        // behind. Quantity "12", 17 wide from column 109, puts its digits in columns 124 and 125.
        valore = c.destra ? valore.rightJustified(c.larghezza) : valore.leftJustified(c.larghezza);
        // QString::replace does nothing past the end of the text, so a row too short for the
        // column is lengthened first.
        if (testo.size() < c.colonna - 1 + c.larghezza)
            testo = testo.leftJustified(c.colonna - 1 + c.larghezza);
        testo.replace(c.colonna - 1, c.larghezza, valore);
    }
    TestoRiga->setText(testo);
    TestoRiga->setCursorPosition(0);
}

// An empty name finds nothing, so a description that leaves a field name unset does not match a
// field without a name.
QLineEdit* FinestraHost::campoRiga(const QString& nome) const
{
    for (QLineEdit* campo : campiRiga_)
        if (!nome.isEmpty() && campo->objectName() == nome)
            return campo;
    return nullptr;
}

// The code typed is looked up once: a description typed over what the master gave stays.
void FinestraHost::compilaDaArticolo()
{
    QLineEdit* codice = campoRiga(descrizione_.campoCodice);
    if (!codice || codice->text().trimmed() == codiceCompilato_)
        return;
    // The code is noted before the lookup, so one that is not found is not searched again each
    // time the field is left.
    codiceCompilato_ = codice->text().trimmed();
    const std::optional<ArticoloHost> articolo = descrizione_.articolo(codiceCompilato_);
    if (!articolo)
        return;
    // The pairs hold references to the description and to the article found, both of which outlive
    // the loop.
    const std::pair<const QString&, const QString&> campi[] = {{descrizione_.campoDescrizione, articolo->descrizione},
                                                               {descrizione_.campoDescrizione2, articolo->descrizione2},
                                                               {descrizione_.campoUnita, articolo->unita}};
    for (const auto& [nome, testo] : campi)
        if (QLineEdit* campo = campoRiga(nome))
            campo->setText(testo);
    componiRiga();
}

// Forgetting the last code lets the same article be looked up again in the new document's first
// row.
void FinestraHost::svuotaRiga()
{
    for (QLineEdit* campo : std::as_const(campiRiga_))
        campo->clear();
    if (TestoRiga)
        TestoRiga->clear();
    codiceCompilato_.clear();
}

// Used by both the New button and a save. The number moves on only if it is not above the highest
// saved for its letter; a higher one typed by the user stays.
void FinestraHost::nuovoDocumento()
{
    if (Numero) {
        // A number already saved is not given to a second document.
        const auto [lettera, numero] = letteraENumero(Numero->text());
        const auto salvato = ultimoSalvato_.constFind(lettera);
        if (numero >= 0 && salvato != ultimoSalvato_.cend() && numero <= *salvato &&
            *salvato < std::numeric_limits<qint64>::max()) {
            // The digits keep their width: B000007 has six, so 8 becomes "000008". When the number
            // outgrows the width it takes one digit more, as B9 to B10. The limit tested above
            // keeps the addition from overflowing.
            const qsizetype cifre = Numero->text().trimmed().size() - lettera.size();
            Numero->setText(lettera + QString::number(*salvato + 1).rightJustified(cifre, u'0'));
        }
    }
    // Raised after the number is set, so the add-on finds the new number in the control's field.
    solleva(12, {QStringLiteral("0"), descrizione_.chiave(controllo_)});
}

// Takes the control's current row, not the table's. An index past the table becomes -1 and a
// negative one passes through, so callers need only test for less than zero.
int FinestraHost::rigaScelta() const
{
    return Corpo && controllo_.rigaCorrente() < Corpo->rowCount() ? controllo_.rigaCorrente() : -1;
}

// Refills the whole table from the control's rows at each change; setItem takes ownership of the
// new cell and deletes the one it replaces.
void FinestraHost::aggiornaCorpo()
{
    if (!Corpo)
        return;
    const QStringList righe = controllo_.righe();
    Corpo->setRowCount(int(righe.size()));
    for (int i = 0; i < righe.size(); ++i) {
        const QString& testo = righe.at(i);
        if (descrizione_.colonneCorpo.isEmpty()) {
            Corpo->setItem(i, 0, new QTableWidgetItem(QString(testo).replace(QLatin1Char('\t'), QLatin1Char(' '))));
            continue;
        }
        // One TAB anywhere in the row decides how it is read. "A1⇥Vino⇥BT⇥6", with ⇥ for TAB,
        // shows 6 as quantity from field 3 and an empty price, since value() gives an empty text
        // for the missing field 5. Without a TAB, quantity is the 17 characters from index 108.
        const bool campi = testo.contains(QLatin1Char('\t'));
        const QStringList parti = campi ? testo.split(QLatin1Char('\t')) : QStringList();
        for (int k = 0; k < descrizione_.colonneCorpo.size(); ++k) {
            const ColonnaCorpo& c = descrizione_.colonneCorpo.at(k);
            const QString valore = campi ? parti.value(c.campoTab) : testo.mid(c.colonna - 1, c.larghezza);
            auto* cella = new QTableWidgetItem(valore.trimmed());
            if (c.destra)
                cella->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Corpo->setItem(i, k, cella);
        }
    }
    if (controllo_.rigaCorrente() >= 0 && controllo_.rigaCorrente() < Corpo->rowCount())
        Corpo->setCurrentCell(controllo_.rigaCorrente(), 0);
}

// The control's answer is dropped here; the script's event verb returns it.
void FinestraHost::solleva(int numero, const QStringList& argomenti)
{
    controllo_.solleva(numero, argomenti);
}

void FinestraHost::closeEvent(QCloseEvent* evento)
{
    if (righeDaSalvare_ && !controllo_.chiuso() &&
        ui::messageBox(QStringLiteral("Il documento ha righe non salvate. Chiudere senza salvare?"), windowTitle(),
                       ui::Buttons::YesNo, ui::Icon::Question, ui::Answer::No) != ui::Answer::Yes) {
        // An ignored event leaves the window open with chiudendo_ still false, so a later end of
        // the session can close it.
        evento->ignore();
        return;
    }
    // Set before event 10, since the handler of sessioneFinita reads it if the add-on ends the
    // session during that event.
    chiudendo_ = true;
    if (!controllo_.chiuso())
        controllo_.solleva(10, {});
    evento->accept();
}

namespace {

// "\t" is a TAB and "\\" a backslash; anything else as written.
QString testoScript(const QString& scritto)
{
    QString testo;
    for (qsizetype i = 0; i < scritto.size(); ++i) {
        // A pair is consumed together, so two backslashes followed by "t" give a backslash and a
        // "t", not a TAB. A lone backslash at the end has no partner and stays.
        if (scritto.at(i) == QLatin1Char('\\') && i + 1 < scritto.size()) {
            const QChar dopo = scritto.at(i + 1);
            if (dopo == QLatin1Char('t')) {
                testo += QLatin1Char('\t');
                ++i;
                continue;
            }
            if (dopo == QLatin1Char('\\')) {
                testo += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        testo += scritto.at(i);
    }
    return testo;
}

// The first word and the rest after one blank.
std::pair<QString, QString> parola(const QString& riga)
{
    const qsizetype spazio = riga.indexOf(QLatin1Char(' '));
    if (spazio < 0)
        return {riga, QString()};
    // Only one blank is dropped, so further blanks at the start of a row's text are kept.
    return {riga.left(spazio), riga.mid(spazio + 1)};
}

}  // namespace

void registraComandiScript(Vasocx32& controllo)
{
    // The verbs are registered outside the control and may be called after it is gone; QPointer
    // then reads as null.
    QPointer<Vasocx32> c(&controllo);
    // `field ID TEXT` and `row INDEX TEXT`: a number, then the text.
    const auto numeroETesto = [c](const char* verbo, const char* cosa, int massimo,
                                  void (Vasocx32::*imposta)(int, const QString&)) {
        // The lambda copies the two char pointers, not their text, so callers must pass strings
        // that last, such as literals.
        ui::addScriptVerb(QLatin1String(verbo), [=](const QString& resto) -> QString {
            const auto [parola1, testo] = parola(resto);
            bool ok = false;
            const int numero = parola1.toInt(&ok);
            if (!ok || numero < 0 || numero > massimo)
                return QStringLiteral("%1 takes %2 and a text").arg(QLatin1String(verbo), QLatin1String(cosa));
            if (c)
                (c.data()->*imposta)(numero, testoScript(testo));
            return {};
        });
    };
    numeroETesto("field", "a control id", std::numeric_limits<int>::max(), &Vasocx32::impostaCampo);
    numeroETesto("row", "a row index", 32767, &Vasocx32::impostaRiga);
    ui::addScriptVerb(QStringLiteral("event"), [c](const QString& resto) -> QString {
        const auto [evento, dopo] = parola(resto);
        bool ok = false;
        const int numero = evento.toInt(&ok);
        if (!ok)
            return QStringLiteral("event takes an event number");
        QStringList argomenti;
        // The second argument of these events is a text that may hold blanks, so only the first
        // word is split off: "16 2 Vino rosso" gives "2" and "Vino rosso". For the other events
        // each word is an argument.
        if (numero == 12 || numero == 13 || numero == 14 || numero == 16 || numero == 18 ||
            (numero >= 22 && numero <= 25)) {
            const auto [primo, testo] = parola(dopo);
            // With an index but no text the event still gets two arguments, the second empty; with
            // neither it gets none.
            if (!primo.isEmpty())
                argomenti = {primo, testoScript(testo)};
        } else if (!dopo.trimmed().isEmpty()) {
            argomenti = dopo.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        if (!c)
            return QStringLiteral("the control is gone");
        return c->solleva(numero, argomenti);
    });
}

// Returns 1 when loading fails, 0 when the add-on is already done before the event loop, and
// otherwise the loop's exit code. The window lives on this stack frame, so it is destroyed on each
// of these ways out.
int eseguiAddOn(Vasocx32& controllo, const DescrizioneHost& descrizione, const std::function<bool()>& caricamento)
{
    FinestraHost finestra(controllo, descrizione);
    // The verbs must be known before the script starts on the next step.
    registraComandiScript(controllo);
    // The script starts first so that it measures the window as it shows.
    const bool script = ui::startScriptIfRequested(&finestra);
    finestra.centra();
    finestra.show();
    if (caricamento && !caricamento())
        return 1;
    // Under a script event 9 is not raised here; the script can raise it with its event verb.
    if (!script)
        controllo.solleva(9, {});
    // With the session ended and the window closed during loading or event 9, the event loop would
    // start with no window left whose closing could end it.
    if (controllo.chiuso() && !finestra.isVisible())
        return 0;
    return QApplication::exec();
}

}  // namespace cellarix::control
