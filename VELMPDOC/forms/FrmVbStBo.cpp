/*
 * Runs the window that prints warehouse documents, one per press of Ok, as DAA, DAS, DDT or DOCO.
 * Form_Load opens the archives and loads the options; leaving the number field then makes doc_
 * search the document, and Ok checks the input before sending the print to the chosen device.
 * Controls and doc_ exchange values through the mask doc_.m: leggiCampi fills it before a search,
 * a module check or a print, and mostraCampi shows what a search left there. caricato_ marks that
 * the archives are to be closed, once, by closing or by destruction. The helper classes spare
 * repeated measuring and layout between documents.
 */
#include "VELMPDOC/forms/FrmVbStBo.h"

#include "VELMPDOC/forms/AltriPar.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/lookup/VBHelpF4.h"
#include "platform/host/movimenti/Movimenti.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/AlfaDoc.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/ErroreSub.h"
#include "shared/forms/StampaProtetta.h"
#include "shared/helpers/ControllaData.h"
#include "shared/host/Depositi.h"
#include "shared/host/Librerie.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/output/Frmlstamp.h"
#include "shared/text/VbText.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace cellarix::velmpdoc {

namespace {

// An archive to open at start-up: its host number and the words that name it in the message shown
// when opening fails.
struct FileHost {
    int16_t numero;
    const char* nome;
};
// Form_Load opens these three before it loads the depots and options, and kAltri after them. An
// archive added to either table must also be added to the list in ChiudiFilesVastro, which is kept
// by hand.
constexpr FileHost kPrimi[] = {{host::file::ANAGRA, "ANAGRA di"}, {host::file::CLIFOR, "CLIFOR di"}, {host::file::TABAZI, "TABAZI di"}};
constexpr FileHost kAltri[] = {
    {host::file::TABCOM, "TABCOM di"},   {host::file::ANGART, "ANGART DI"},   {host::file::MOVMAG, "MOVMAG di"},
    {host::file::TPAGAME, "TPAGAME di"}, {host::file::NAZIONI, "NAZIONO di"}, {host::file::ANGBAK, "ANGBAK di"},
    {host::file::UPREZZI, "UPREZZI di"}, {host::file::TBOLLE, "TBOLLE di"},   {host::file::TFATTU, "TFATTU di"},
    {host::file::SEDI_DIVERSE, "SEDI DIVERSE di"}};


// A start-up step whose run-time error is reported once and skipped: retried, it would only fail again.
template <class F>
void passo(F&& f)
{
    // The statements after the one that throws are skipped too, so Form_Load puts unrelated work
    // into separate steps: a failure in one leaves the next to run. A step returns nothing, and a
    // result that must stop the start-up is carried out through a captured variable, as
    // illeggibile is.
    try {
        f();
    } catch (const std::exception& e) {
        const auto [n, testo] = descriviErrore(e);
        ui::messageBox(QStringLiteral("Si è verificato l'errore ") + vb::Str(n), QStringLiteral("Attenzione"),
                       ui::Buttons::OK, ui::Icon::Exclamation);
    }
}

// Digits and backspace pass; any other key that types a character beeps and is dropped.
class FiltroCifre final : public QObject {
public:
    using QObject::QObject;
    // Qt offers a key first as a ShortcutOverride and then as a KeyPress, and both pass through
    // here. Returning true ends the event at this filter; returning false hands it on to the
    // field.
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        const QEvent::Type tipo = evento->type();
        if (tipo != QEvent::KeyPress && tipo != QEvent::ShortcutOverride)
            return false;
        // A line edit matches every keystroke against each of the platform's standard key bindings,
        // twice (as a shortcut, then as a key), which costs far more than the rest of a note: a plain
        // digit is none of them, so it is taken here as the line edit takes it.
        auto* campo = qobject_cast<QLineEdit*>(oggetto);
        const auto* tasto = static_cast<QKeyEvent*>(evento);
        const QString t = tasto->text();
        // A plain digit, from the main keys or the keypad, is inserted here only when the field
        // has nothing that could change or refuse it: no validator, completer, input mask or
        // password display, and not read-only. A digit typed with Shift, as some keyboard layouts
        // need, fails this test but is let through to the field further down.
        const bool cifra = campo && t.size() == 1 && t[0].unicode() >= u'0' && t[0].unicode() <= u'9' &&
                           (tasto->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) == Qt::NoModifier &&
                           !campo->isReadOnly() && !campo->validator() && !campo->completer() &&
                           campo->inputMask().isEmpty() && campo->echoMode() == QLineEdit::Normal;
        if (tipo == QEvent::ShortcutOverride) {
            if (!cifra)
                return false;
            // Accepting the override tells Qt that the key is wanted as text, so it arrives next
            // as a KeyPress and is inserted by the branch below. Inserting here as well would type
            // the digit twice.
            evento->accept();
            return true;
        }
        if (cifra) {
            // insert replaces a selection and respects the field's maximum length, as typing does:
            // with "123" selected, typing 7 leaves "7".
            campo->insert(t);
            evento->accept();
            return true;
        }
        // Keys with no text, such as the arrows, and control characters go on to the field: Tab is
        // 9 and Ctrl+C gives 3, both below 0x20. Backspace is 8 and is excluded here just to be
        // let through by its own test below.
        if (t.size() != 1 || (t[0].unicode() < 0x20 && t[0].unicode() != 8) || t[0].unicode() == 0x7f)
            return false;
        // isDigit is also true for digits of other scripts; the limit of 0x80 keeps just 0 to 9,
        // the ones the number fields are read by. The others fall through to the beep.
        if (t[0].isDigit() && t[0].unicode() < 0x80)
            return false;
        if (t[0].unicode() == 8)
            return false;
        ui::beep();
        return true;
    }
};

// Focus in and out of a control that takes no colour (check boxes).
class FiltroFuoco final : public QObject {
public:
    // Either callback may be empty and is then skipped. The check boxes with a hint pass just the
    // entry one, Etichette just the exit one.
    FiltroFuoco(QObject* p, std::function<void()> entrata, std::function<void()> uscita)
        : QObject(p), entrata_(std::move(entrata)), uscita_(std::move(uscita))
    {
    }
    bool eventFilter(QObject*, QEvent* evento) override
    {
        if (evento->type() == QEvent::FocusIn && entrata_)
            entrata_();
        if (evento->type() == QEvent::FocusOut && uscita_) {
            // Switching to another window or opening a popup also takes the focus away, but the
            // user has not left the control, so the exit action waits for a real move to another
            // one.
            const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
                uscita_();
        }
        // The filter only watches: the event goes on to the control, which still needs it to draw
        // its own focus.
        return false;
    }

private:
    std::function<void()> entrata_, uscita_;
};

// What a label of one line of plain text asks for: its text's box with the label's margin, indent and
// frame, at least its minimum size. The label would lay the same text out three times for its two
// hints, which come out equal for such a text; other labels are measured by the label itself.
std::optional<QSize> misuraRiga(const QLabel& l)
{
    // No value means that the label must measure itself. That covers wrapped text, pictures, rich
    // text and a label with a buddy, whose size does not follow from the box of its text alone.
    if (l.wordWrap() || l.buddy() || !l.pixmap().isNull() || l.textFormat() == Qt::RichText ||
        (l.textFormat() == Qt::AutoText && Qt::mightBeRichText(l.text())) || l.text().isEmpty())
        return std::nullopt;
    const QFontMetrics fm = l.fontMetrics();
    const int margine = l.margin();
    // The margin counts on both sides, in width and in height. Take margin 2, no indent set (-1),
    // a frame, and an x 7 pixels wide: both start at 4, the indent becomes 7 - 4 = 3, and for text
    // aligned left and centred vertically the width allowance grows to 7 while the height
    // allowance stays 4.
    int larghezza = 2 * margine, altezza = larghezza;
    // Alignment is resolved by the direction of the text, so that a leading or trailing alignment
    // becomes a plain left or right before the tests below look at it.
    const int allinea =
        QStyle::visualAlignment(l.text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, l.alignment());
    int rientro = l.indent();
    if (rientro < 0 && l.frameWidth())
        rientro = fm.horizontalAdvance(u'x') - margine * 2;
    if (rientro > 0) {
        if (allinea & (Qt::AlignLeft | Qt::AlignRight))
            larghezza += rientro;
        if (allinea & (Qt::AlignTop | Qt::AlignBottom))
            altezza += rientro;
    }
    const QMargins bordi = l.contentsMargins();
    const int righe = (allinea & ~(Qt::AlignVCenter | Qt::AlignHCenter)) | Qt::TextExpandTabs;
    const QRect r = fm.boundingRect(0, 0, 2000 - larghezza - bordi.left() - bordi.right(), 2000, righe, l.text());
    // The contents margins, which include the frame, are added last, and the label's minimum size
    // is a floor: a short text in a label at least 80 wide still asks for 80.
    return QSize(r.width() + larghezza + bordi.left() + bordi.right(), r.height() + altezza + bordi.top() + bordi.bottom())
        .expandedTo(l.minimumSize());
}

// A label that measures each text it shows once: every note shows its customer, date and hints, mostly
// ones shown before, and measuring a text lays it out anew, which costs more than printing the note.
// The sizes are the label's own, so the form lays out as it always did.
template <class Etichetta>
class MisuraUnaVolta final : public Etichetta {
public:
    using Etichetta::Etichetta;
    QSize sizeHint() const override { return misura().suggerita; }
    QSize minimumSizeHint() const override { return misura().minima; }

protected:
    void changeEvent(QEvent* evento) override
    {
        const QEvent::Type t = evento->type();
        // Stored sizes hold for one font, style and direction. They are dropped before the base
        // class handles the change, since it may ask for the hints at once and would be given the
        // old ones. Other settings that affect the size, such as margin, indent or minimum size,
        // do not empty the store, so they belong before the first measuring.
        if (t == QEvent::FontChange || t == QEvent::StyleChange || t == QEvent::LayoutDirectionChange)
            misure_.clear();
        Etichetta::changeEvent(evento);
    }

private:
    struct Misura {
        QSize suggerita, minima;
    };
    // Both hints come from one lookup keyed by the text, so the second hint asked for the same
    // text costs nothing more. The result is returned by value because a later insertion or
    // clearing may move or destroy the stored entry.
    Misura misura() const
    {
        // Empty, a label measures by whether it ever had a text: it is measured afresh, as it costs little.
        if (this->text().isEmpty())
            return {Etichetta::sizeHint(), Etichetta::minimumSizeHint()};
        auto it = misure_.constFind(this->text());
        if (it == misure_.cend()) {
            // A bound on memory in a long session: at 1024 texts the store is emptied whole and
            // fills again from the texts still in use.
            if (misure_.size() >= 1024)
                misure_.clear();
            Misura m;
            if (const auto riga = misuraRiga(*this)) {
                m.minima = m.suggerita = *riga;
            } else {
                m.minima = Etichetta::minimumSizeHint();
                m.suggerita = Etichetta::sizeHint();
            }
            it = misure_.insert(this->text(), m);
        }
        return *it;
    }
    // Mutable because Qt asks for size hints through const methods, and those are what fill it.
    mutable QHash<QString, Misura> misure_;
};

// The place of a label whose text changes at every note (the customer, the date, the hints): it asks the
// layout for the label's room, and asks again only when the room the label needs has changed in a way
// that moves anything, so that a new text of the same size repaints its label without laying the whole
// form out anew. A label at the foot of a column (the status panel) whose width stays within the widest
// of the others' does not move anything either; the room it asked for last is checked again whenever
// the form is laid out, so it is given its own as soon as the others no longer cover it.
class Riquadro final : public QWidget {
public:
    // Takes the label over as its child and copies its policy and size limits, so that the layout
    // treats this box as it would have treated the label. The limits are copied once: a minimum or
    // maximum set on the label later does not reach the layout.
    Riquadro(QLabel* etichetta, QWidget* parent) : QWidget(parent), etichetta_(etichetta)
    {
        setSizePolicy(etichetta->sizePolicy());
        setMinimumSize(etichetta->minimumSize());
        setMaximumSize(etichetta->maximumSize());
        etichetta->setParent(this);
        // Measured after the label has changed parent, as a font or style taken from the parent
        // can change its size.
        data_ = {etichetta->sizeHint(), etichetta->minimumSizeHint()};
        parent->installEventFilter(this);
    }
    QSize sizeHint() const override { return data_.suggerita; }
    QSize minimumSizeHint() const override { return data_.minima; }

protected:
    bool event(QEvent* evento) override
    {
        switch (evento->type()) {
        // This widget has no layout of its own, so when the label's needs change Qt posts the
        // request here and not to the form. Handling it here is what keeps a mere change of text
        // from reaching the form's layout.
        case QEvent::LayoutRequest:
            controlla();
            return true;
        // While the box is hidden the label's requests are not posted, so a text set before the
        // window appears is caught up with here.
        case QEvent::Show:
            controlla();
            break;
        case QEvent::Resize:
            // With no layout inside, nothing else would give the label its size: it is made to
            // fill the box by hand.
            etichetta_->setGeometry(rect());
            break;
        default:
            break;
        }
        return QWidget::event(evento);
    }
    // Reached after the parent's layout has run.
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() == QEvent::LayoutRequest && oggetto == parent() && data_ != misura())
            controlla();
        return false;
    }

private:
    struct Misura {
        QSize suggerita, minima;
        bool operator==(const Misura&) const = default;
    };
    // Asks the label, which answers from its store for a text already seen, so checking on each
    // request is cheap.
    Misura misura() const { return {etichetta_->sizeHint(), etichetta_->minimumSizeHint()}; }

    // data_ is what the layout has been told. It changes only together with updateGeometry;
    // storing a covered size without announcing it would make the later comparisons measure
    // against a room the layout never heard of.
    void controlla()
    {
        const Misura adesso = misura();
        if (adesso == data_ || coperta(adesso))
            return;
        data_ = adesso;
        updateGeometry();
    }

    // In a column, the change from the room asked for last to m is covered when the height stays and
    // both widths are within the widest of the column's other items.
    bool coperta(const Misura& m) const
    {
        if (m.suggerita.height() != data_.suggerita.height() || m.minima.height() != data_.minima.height())
            return false;
        auto* colonna = qobject_cast<QBoxLayout*>(parentWidget() ? parentWidget()->layout() : nullptr);
        if (!colonna || (colonna->direction() != QBoxLayout::TopToBottom && colonna->direction() != QBoxLayout::BottomToTop))
            return false;
        // The start value -1 means that no other item counts: no width is then within it, and the
        // change is not covered. Empty items, such as hidden widgets, take no room and must not be
        // counted as wide.
        int altre = -1;
        // Stays false for a box that sits in the grid: the form's column holds the grid as one
        // item, so the box is not found among the column's own. Such a box always asks again,
        // since its width can move the grid's columns.
        bool presente = false;
        for (int i = 0; i < colonna->count(); ++i) {
            QLayoutItem* voce = colonna->itemAt(i);
            if (voce->widget() == this)
                presente = true;
            else if (!voce->isEmpty())
                altre = std::max(altre, voce->minimumSize().width());
        }
        // The old width counts as well as the new one. With the other items at 610, a change from
        // 200 to 300 is covered; one from 700 to 300 is not, because 700 was setting the column's
        // width and the form may now become narrower.
        const int propria = std::max({m.suggerita.width(), m.minima.width(), data_.suggerita.width(),
                                      data_.minima.width(), minimumWidth()});
        return presente && propria <= altre;
    }

    QLabel* etichetta_;
    // The sizes last given to the layout, which may differ from the label's present ones while the
    // difference is covered.
    Misura data_;
};

// A field given the text it already shows, with nothing to undo or redo and its cursor at the end,
// is left as it is: setting the text would leave it just so. Most notes leave the invoice and module
// fields unchanged. The field the focus is moving to may be among them: nothing has been typed in it
// yet, so there is no composing that setting the text would reset.
void mostraTesto(QLineEdit* campo, const QString& testo)
{
    if (campo->text() == testo && campo->inputMask().isEmpty() && !campo->isModified() && !campo->isUndoAvailable() &&
        !campo->isRedoAvailable() && !campo->hasSelectedText() && campo->cursorPosition() == testo.size())
        return;
    campo->setText(testo);
}

QLabel* etichetta(QWidget* p, const char* nome, int larghezza = 80)
{
    return preparaDescrizione(new MisuraUnaVolta<QLabel>(p), nome, larghezza);
}

}  // namespace

// The window's handle is made first, as doc_ keeps it and passes for the window in the host calls,
// from opening the archives to closing them.
FrmVbStBo::FrmVbStBo(QWidget* parent) : QWidget(parent), doc_(hWnd(this))
{
    setObjectName(QStringLiteral("FrmVbStBo"));
    setWindowTitle(kTitolo);
    costruisci();
    // doc_ moves the focus by object name and knows no widget. The names given in costruisci are
    // therefore part of the agreement with it: a name that no control bears is ignored without a
    // message.
    doc_.fuoco = [this](const QString& nome) {
        if (auto* w = findChild<QWidget*>(nome))
            w->setFocus(Qt::OtherFocusReason);
    };
}

// A form destroyed without being closed still has to release the archives. After closeEvent the
// flag is already false and nothing is closed twice.
FrmVbStBo::~FrmVbStBo()
{
    if (caricato_) {
        caricato_ = false;
        ChiudiFilesVastro();
    }
}

// Builds the controls first, then places them, then ties behaviour to them. The panel comes early
// because the fields are given it for their hints; the signals are connected last, so nothing done
// while building runs a handler.
void FrmVbStBo::costruisci()
{
    auto* menu = menuHelp(this, "Help");
    pannello = new MisuraUnaVolta<ui::StatusPanel>(this);
    pannello->setObjectName(QStringLiteral("pannello"));
    // The position in this table is the index used below and in TipoDoc_Click, which rewrites
    // entries 2 and 5 when the document is an invoice. Inserting a caption in the middle would
    // shift the ones after it.
    static const char* const didascalie[] = {"Deposito",   "Causale Mag.",     "N. Bolla",  "Cliente",      "Gr. Merc.",
                                             "Data Bolla", "Modulo di Stampa", "N. Fatt.",  "Data Fattura", "Tipo Stampa"};
    for (int i = 0; i < 10; ++i) {
        auto* l = new QLabel(QString::fromUtf8(didascalie[i]), this);
        l->setObjectName(QStringLiteral("Deposito_%1").arg(i));
        Deposito << l;
    }

    auto* tipo = new QGroupBox(this);
    TipoDoc = gruppoOpzioni(this, tipo, "TipoDoc", {"Bolla", "Fat.-Reg.Iva"});
    RegIvaV = campoTesto(this, "RegIvaV", 2, 40);
    AlfaBolla = campoTesto(this, "AlfaBolla", 1, 30);
    NumeroBolla = campoTesto(this, "NumeroBolla", 6, 80);
    NumeroFattura = campoTesto(this, "NumeroFattura", 6, 80);
    AlfaFattura = campoTesto(this, "AlfaFattura", 1, 30);
    DataFattura = new CampoData(this, QLatin1Char(' '));
    DataFattura->setObjectName(QStringLiteral("DataFattura"));
    ComboDepositi = new QComboBox(this);
    ComboDepositi->setObjectName(QStringLiteral("ComboDepositi"));
    Cod_Cli = etichetta(this, "Cod_Cli");
    Descr_Cli = etichetta(this, "Descr_Cli", 280);
    CausaleMag = etichetta(this, "CausaleMag", 40);
    DesCauMag = etichetta(this, "DesCauMag", 160);
    Data_Bolla = etichetta(this, "Data_Bolla");

    auto* scelta = new QGroupBox(QStringLiteral("Scelta Tipo di Stampa"), this);
    // The order of the captions sets the button ids, 0 to 3, on which tstampa_Click, the Etichette
    // box and AltriDati_Click rely.
    tstampa = gruppoOpzioni(this, scelta, "tstampa", {"DAA ", "DAS", "DDT", "DOCO"});
    Etichette = new QCheckBox(QStringLiteral("Stampa Etichette"), this);
    Etichette->setObjectName(QStringLiteral("Etichette"));
    Modulo = campoTesto(this, "Modulo", 3, 50);
    Gruppo = campoTesto(this, "Gruppo", 2, 40);
    Sottogruppo = campoTesto(this, "Sottogruppo", 3, 50);
    descr_Gruppo = etichetta(this, "descr_Gruppo", 160);
    Descr_Sottogruppo = etichetta(this, "Descr_Sottogruppo", 160);
    EsclusoGruppoMerc = new QCheckBox(QStringLiteral("Escludi"), this);
    EsclusoGruppoMerc->setObjectName(QStringLiteral("EsclusoGruppoMerc"));
    SoloArtVino = new QCheckBox(QStringLiteral("Solo Articoli Vino"), this);
    SoloArtVino->setObjectName(QStringLiteral("SoloArtVino"));
    XNomenclatura = new QCheckBox(QStringLiteral("Rag. x Nomenclatura"), this);
    XNomenclatura->setObjectName(QStringLiteral("XNomenclatura"));

    auto* direzione = new QGroupBox(QStringLiteral("Direzione Stampa"), this);
    dstampa = gruppoOpzioni(this, direzione, "dstampa", {"Stampante", "Video", "File"});
    auto* stampante = corniceStampante(this, "Scegli", Scegli, Nome_Stampante);
    CmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    AltriDati = new QPushButton(QStringLiteral("Altri &Dati"), this);
    AltriDati->setObjectName(QStringLiteral("AltriDati"));
    CmdExit = new QPushButton(QStringLiteral("&Fine"), this);
    CmdExit->setObjectName(QStringLiteral("CmdExit"));
    for (QPushButton* b : {CmdOK, AltriDati, CmdExit})
        b->setAutoDefault(false);

    // Wraps the labels whose text changes with the document, so that a new text does not lay the
    // form out again when its size is the same.
    const auto posto = [this](QLabel* l) { return new Riquadro(l, this); };
    auto* g = new QGridLayout;
    int r = 0;
    g->addWidget(tipo, r, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Reg.Iva"), this), r, 2);
    g->addWidget(RegIvaV, r++, 3);
    g->addWidget(Deposito[2], r, 0);
    g->addWidget(AlfaBolla, r, 1);
    g->addWidget(NumeroBolla, r, 2);
    g->addWidget(Deposito[5], r, 3);
    g->addWidget(posto(Data_Bolla), r++, 4);
    g->addWidget(Deposito[7], r, 0);
    g->addWidget(NumeroFattura, r, 1);
    g->addWidget(AlfaFattura, r, 2);
    g->addWidget(Deposito[8], r, 3);
    g->addWidget(DataFattura, r++, 4);
    g->addWidget(Deposito[0], r, 0);
    g->addWidget(ComboDepositi, r++, 1, 1, 4);
    g->addWidget(Deposito[3], r, 0);
    g->addWidget(posto(Cod_Cli), r, 1);
    g->addWidget(posto(Descr_Cli), r++, 2, 1, 3);
    g->addWidget(Deposito[1], r, 0);
    g->addWidget(posto(CausaleMag), r, 1);
    g->addWidget(posto(DesCauMag), r++, 2, 1, 3);
    g->addWidget(Deposito[9], r, 0);
    g->addWidget(scelta, r++, 1, 1, 4);
    g->addWidget(Deposito[6], r, 0);
    g->addWidget(Modulo, r, 1);
    g->addWidget(Etichette, r, 2);
    g->addWidget(XNomenclatura, r, 3);
    g->addWidget(SoloArtVino, r++, 4);
    g->addWidget(Deposito[4], r, 0);
    g->addWidget(Gruppo, r, 1);
    g->addWidget(posto(descr_Gruppo), r, 2);
    g->addWidget(Sottogruppo, r, 3);
    g->addWidget(posto(Descr_Sottogruppo), r++, 4);
    g->addWidget(EsclusoGruppoMerc, r++, 1);
    g->addWidget(direzione, r, 0, 1, 2);
    g->addWidget(stampante, r++, 2, 1, 3);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(CmdOK);
    pulsanti->addWidget(AltriDati);
    pulsanti->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(g);
    layout->addLayout(pulsanti);
    layout->addWidget(posto(pannello));

    // The order of the Tab key follows the work on a document and not the creation of the
    // controls. setTabOrder links two neighbours at a time, so the pairs must be linked from first
    // to last.
    QWidget* ordine[] = {TipoDoc->button(0), TipoDoc->button(1), RegIvaV, AlfaBolla, NumeroBolla, NumeroFattura,
                         AlfaFattura, DataFattura, tstampa->button(0), tstampa->button(1), tstampa->button(2),
                         tstampa->button(3), Modulo, XNomenclatura, SoloArtVino, Gruppo, Sottogruppo,
                         EsclusoGruppoMerc, dstampa->button(0), dstampa->button(1), dstampa->button(2), Scegli,
                         CmdOK, CmdExit, AltriDati, Etichette, ComboDepositi};
    for (size_t i = 1; i < std::size(ordine); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);

    // Common set-up of a text field: the hint on entry plus optional actions for leaving, F4 and
    // entering. An action not given stays an empty function.
    const auto campo = [this](QLineEdit* c, const char* hint, std::function<void()> uscita = {},
                              std::function<void()> f4 = {}, std::function<void()> entrata = {}) {
        Campo o;
        o.suggerimento = QString::fromUtf8(hint);
        o.svuotaPannello = false;  // the hint stays until another field shows its own
        o.uscita = std::move(uscita);
        o.f4 = std::move(f4);
        o.entrata = std::move(entrata);
        installaCampo(c, pannello, o);
    };
    // Blanks around the letter are removed on entry: in a field one character long, a blank left
    // there would take the room of the letter to be typed.
    const auto spunta = [](QLineEdit* c) { c->setText(c->text().trimmed()); };
    campo(AlfaBolla, "Parte alfanumerica della Bolla da ricercare", {}, {}, [this, spunta] { spunta(AlfaBolla); });
    ApplicaAlfaDoc(AlfaBolla);
    campo(AlfaFattura, "Parte alfanumerica della Fattura associata alla bolla", {}, {},
          [this, spunta] { spunta(AlfaFattura); });
    ApplicaAlfaDoc(AlfaFattura);
    campo(NumeroBolla, "Numero del documento da ricercare", [this] { NumeroBolla_Uscita(); });
    campo(NumeroFattura, "Numero attribuito alla fattura della bolla");
    campo(RegIvaV, "Numero Registro Iva Associato", [this] { RegIvaV_Uscita(); });
    campo(Modulo, "Numero del Modulo di Stampa utilizzato", [this] { Modulo_Uscita(); });
    campo(Gruppo, "Limita la stampa agli articoli del Gruppo merceologico selezionato (F4 = lista)",
          [this] { Gruppo_Uscita(); }, [this] { Gruppo_F4(); },
          [this] {
              Sottogruppo->setEnabled(false);
              colora(Sottogruppo, false);
          });
    campo(Sottogruppo, "Sottogruppo merceologico (F4 = lista)", [this] { Sottogruppo_Uscita(); },
          [this] { Sottogruppo_F4(); });
    // Qt runs the filter installed last first, so the digit filter sees a key before the filters
    // put on these fields earlier. The field owns its filter and deletes it with itself.
    for (QLineEdit* c : {NumeroBolla, NumeroFattura, RegIvaV, Modulo})
        c->installEventFilter(new FiltroCifre(c));
    Campo data;
    data.suggerimento = QStringLiteral("data della fattura associata alla bolla");
    data.svuotaPannello = false;
    data.uscita = [this] { DataFattura_Uscita(); };
    installaCampo(DataFattura, pannello, data);
    const auto suggerimento = [this](QWidget* w, const char* hint, std::function<void()> uscita = {}) {
        w->installEventFilter(new FiltroFuoco(w, [this, hint] { pannello->setCaption(QString::fromUtf8(hint)); },
                                              std::move(uscita)));
    };
    suggerimento(EsclusoGruppoMerc, "Da Spuntare per escludere dalla stampa gli articoli del Gruppo selezionato");
    suggerimento(SoloArtVino, "Da Spuntare se la stampa deve essere limitata agli articoli che hanno la categoria vino");
    suggerimento(XNomenclatura, "Da Spuntare se gli articolo devono essere raggruppati per nomenclatura combinata");
    // Leaving this box ticked selects the first print type. click() is used so that tstampa_Click
    // runs as well; checking the button by setChecked would change the choice without enabling the
    // fields that go with it.
    Etichette->installEventFilter(new FiltroFuoco(Etichette, {}, [this] {
        if (Etichette->isChecked())
            tstampa->button(0)->click();
    }));

    // idClicked is emitted for a click by the user or by click(), not for setChecked.
    connect(TipoDoc, &QButtonGroup::idClicked, this, [this](int i) { TipoDoc_Click(i); });
    connect(tstampa, &QButtonGroup::idClicked, this, [this](int i) { tstampa_Click(i); });
    connect(dstampa, &QButtonGroup::idClicked, this, [this](int i) { dstampa_Click(i); });
    // activated comes from a choice by the user, not from setCurrentIndex. A depot shown by
    // mostraCampi therefore leaves CodDepSel alone, and Form_Load has to set it by hand for the
    // first depot. The first three characters of the entry are the code.
    connect(ComboDepositi, &QComboBox::activated, this,
            [this] { doc_.CodDepSel = ComboDepositi->currentText().left(3); });
    connect(Scegli, &QPushButton::clicked, this, [this] { scegli_Click(Nome_Stampante, this, dispositivo()); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(AltriDati, &QPushButton::clicked, this, [this] { AltriDati_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { close(); });
}

// A closed field takes the button colour as its background. The colour is read from the Active
// group and written to both Active and Inactive, so the field looks the same when the window loses
// the focus.
void FrmVbStBo::colora(QWidget* campo, bool abilitato)
{
    QPalette p = campo->palette();
    const QColor c = abilitato ? kColoreNormale : p.color(QPalette::Active, QPalette::Button);
    p.setColor(QPalette::Active, QPalette::Base, c);
    p.setColor(QPalette::Inactive, QPalette::Base, c);
    campo->setPalette(p);
}

// True means that the window is ready for use. Before each return of false a message has told the
// user why. The order matters: libraries, first archives, options and paths, remaining archives,
// then the output device.
bool FrmVbStBo::Form_Load()
{
    adjustSize();
    CentraForm(this);
    passo([] { CartellaWindows = DirWindows(); });
    passo([this] {
        TipoProgramma = 10;
        doc_.NCatVin = 900;
    });
    passo([this] {
        // Clicking the default buttons also runs their handlers, which puts the fields that depend
        // on them into their starting state.
        tstampa->button(0)->click();
        dstampa->button(0)->click();
        TipoDoc->button(0)->click();
        Scegli->setEnabled(true);
        Modulo->setText(QStringLiteral("000"));
    });
    const qintptr h = doc_.h;
    InizializzaLibrerie(h);
    host::AperturaFile(h, host::file::TABAZI, 0);
    host::ChiusuraFile(h, host::file::TABAZI);
    // Zero from this second call ends the start-up; the result of the first is not looked at.
    // caricato_ is still false here, so closing the window will not try to close archives.
    if (InizializzaLibrerie(h) == 0) {
        ui::messageBox(MessaggioAperturaFallita(QStringLiteral("Impossibile inizializzare le librerie di Vastro. Impossibile continuare.")),
                       QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Critical);
        return false;
    }
    const auto apri = [h](const FileHost& f) {
        // A negative result is a failure; zero or more means that the archive is open.
        if (host::AperturaFile(h, f.numero, 2) >= 0)
            return true;
        ui::messageBox(MessaggioAperturaFallita(QStringLiteral("Impossibile aprire il file ") + QLatin1String(f.nome) +
                                                QStringLiteral(" Vastro. Impossibile continuare.")),
                       QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::None);
        return false;
    };
    // Set before the first opening and not after the last: if the fifth archive fails, the ones
    // already open must still be closed when the window goes.
    caricato_ = true;
    for (const FileHost& f : kPrimi)
        if (!apri(f))
            return false;
    passo([this] { CaricaDepositi(doc_.h, *ComboDepositi); });
    QString illeggibile;
    passo([this, &illeggibile] {
        illeggibile = doc_.LeggiPosRiga(CartellaWindows + QStringLiteral("CANTINA.INI"));
        // The click on the first print type has already set this box, but from the value StXNom
        // had before the options were read, so it is set again.
        XNomenclatura->setChecked(doc_.StXNom == 1);
    });
    // No document is printed on the default row layout when the options could not be read.
    if (!illeggibile.isEmpty()) {
        // Shown outside the step because passo cannot make Form_Load return. An empty text means
        // that the options were read.
        ui::messageBox(illeggibile, kTitolo, ui::Buttons::OK, ui::Icon::Information);
        return false;
    }
    passo([this] { doc_.LeggiDatiAzienda(); });
    passo([this] {
        if (ComboDepositi->count() > 0) {
            ComboDepositi->setCurrentIndex(0);
            doc_.CodDepSel = ComboDepositi->currentText().left(3);
        }
    });
    doc_.Percorso_dbvuoti = PercorsoDbVuoti();
    // The same string carries either the path or the text of a configuration error, so it must be
    // tested before it is used as a path.
    if (isConfigError(doc_.Percorso_dbvuoti)) {
        ui::messageBox(doc_.Percorso_dbvuoti, kTitolo, ui::Buttons::OK, ui::Icon::Information);
        return false;
    }
    passo([this] {
        TestiSezioni testi;
        LeggiDescNomCom(doc_.Percorso_dbvuoti, testi);
        // Only the entries marked as read replace those in doc_; the others keep the value they
        // have. The two tables below are replaced whole.
        for (size_t k = 0; k < testi.DatiTrasporto.size(); ++k)
            if (testi.letto[k])
                doc_.DatiTrasporto[k] = testi.DatiTrasporto[k];
        doc_.TabellaZoneViticole = testi.TabellaZoneViticole;
        doc_.TabellaNomenclature = testi.TabellaNomenclature;
    });
    for (const FileHost& f : kAltri)
        if (!apri(f))
            return false;
    dispositivo().collega(dstampa, this);
    dispositivo().varianti.nulInSpazi = true;
    passo([this] { doc_.InitCatForTap(); });
    passo([this] {
        doc_.PulisciOrdinamento();
        pannello->setCaption(QString());
    });
    passo([this] { Nome_Stampante->setText(dispositivo().NomeStampante()); });
    return true;
}

// Closes the thirteen archives of kPrimi and kAltri without checking which were opened, then the
// movements. The libraries are ended last, since the closing calls go through them.
void FrmVbStBo::ChiudiFilesVastro()
{
    for (int16_t f : {host::file::ANAGRA, host::file::TABAZI, host::file::ANGART, host::file::MOVMAG, host::file::TABCOM,
                      host::file::TPAGAME, host::file::NAZIONI, host::file::ANGBAK, host::file::UPREZZI,
                      host::file::TBOLLE, host::file::TFATTU, host::file::SEDI_DIVERSE, host::file::CLIFOR})
        host::ChiusuraFile(doc_.h, f);
    host::ExCloseF_RMov(doc_.h);
    TerminaLibrerie(doc_.h);
}

void FrmVbStBo::closeEvent(QCloseEvent* evento)
{
    if (caricato_) {
        // Cleared before the closing, so that the destructor, which runs later, finds nothing left
        // to do.
        caricato_ = false;
        ChiudiFilesVastro();
    }
    QWidget::closeEvent(evento);
}

// Takes one snapshot of the controls into the mask. doc_ works on that copy, so a change made on
// screen afterwards does not reach it until this runs again.
void FrmVbStBo::leggiCampi()
{
    Maschera& m = doc_.m;
    // An id other than 0 counts as the second type, including the -1 of a group with no button
    // checked.
    m.TipoDoc = TipoDoc->checkedId() == 0 ? 0 : 1;
    m.AlfaBolla = AlfaBolla->text();
    m.NumeroBolla = NumeroBolla->text();
    m.AlfaFattura = AlfaFattura->text();
    m.NumeroFattura = NumeroFattura->text();
    m.DataFattura = DataFattura->testo();
    m.RegIvaV = RegIvaV->text();
    m.tstampa = tstampa->checkedId();
    m.Etichette = Etichette->isChecked();
    m.Modulo = Modulo->text();
    m.Gruppo = Gruppo->text();
    m.Sottogruppo = Sottogruppo->text();
    m.EsclusoGruppoMerc = EsclusoGruppoMerc->isChecked();
    m.SoloArtVino = SoloArtVino->isChecked();
    m.XNomenclatura = XNomenclatura->isChecked();
    m.dstampa = dstampa->checkedId();
    m.depositi.clear();
    for (int i = 0; i < ComboDepositi->count(); ++i)
        m.depositi << ComboDepositi->itemText(i);
    m.depositoScelto = ComboDepositi->currentIndex();
}

// Writes back the fields that describe the document and leaves the search keys, the print type and
// the options as the user set them.
void FrmVbStBo::mostraCampi()
{
    const Maschera& m = doc_.m;
    Cod_Cli->setText(m.Cod_Cli);
    Descr_Cli->setText(m.Descr_Cli);
    CausaleMag->setText(m.CausaleMag);
    DesCauMag->setText(m.DesCauMag);
    Data_Bolla->setText(m.Data_Bolla);
    mostraTesto(AlfaFattura, m.AlfaFattura);
    mostraTesto(NumeroFattura, m.NumeroFattura);
    mostraTesto(DataFattura, m.DataFattura);
    mostraTesto(Modulo, m.Modulo);
    // An index outside the list, such as -1 for no depot, leaves the present choice in place.
    if (m.depositoScelto >= 0 && m.depositoScelto < ComboDepositi->count())
        ComboDepositi->setCurrentIndex(m.depositoScelto);
}

// The invoice fields and the register exclude each other: a delivery note may carry an invoice
// number and date, while an invoice is searched within a register, so the register is given 01
// when it is empty or zero.
void FrmVbStBo::TipoDoc_Click(int indice)
{
    const bool bolla = indice == 0;
    Deposito[2]->setText(bolla ? QStringLiteral("N. Bolla") : QStringLiteral("N. Fatt."));
    Deposito[5]->setText(bolla ? QStringLiteral("Data Bolla") : QStringLiteral("Data Fatt."));
    for (QWidget* w : {static_cast<QWidget*>(NumeroFattura), static_cast<QWidget*>(AlfaFattura),
                       static_cast<QWidget*>(DataFattura)}) {
        w->setEnabled(bolla);
        colora(w, bolla);
    }
    RegIvaV->setEnabled(!bolla);
    colora(RegIvaV, !bolla);
    if (!bolla && vb::ValOZero(RegIvaV->text()) == 0)
        RegIvaV->setText(QStringLiteral("01"));
}

void FrmVbStBo::tstampa_Click(int indice)
{
    pannello->setCaption(QStringLiteral("Indica il tipo di documento da stampare"));
    // Ids 0 and 1 are DAA and DAS, the types that can be limited by group, wine or nomenclature.
    // For the other two the limits are closed and their boxes unticked, so that no earlier choice
    // goes on working unseen.
    const bool vino = indice == 0 || indice == 1;
    for (QLineEdit* c : {Gruppo, Sottogruppo}) {
        c->setEnabled(vino);
        colora(c, vino);
    }
    XNomenclatura->setEnabled(vino);
    SoloArtVino->setEnabled(vino);
    EsclusoGruppoMerc->setEnabled(vino);
    EsclusoGruppoMerc->setChecked(false);
    if (vino) {
        XNomenclatura->setChecked(doc_.StXNom == 1);
        // DAA starts limited to wine articles, DAS does not; the user may change either
        // afterwards. Changing type discards the ticks made by hand.
        SoloArtVino->setChecked(indice == 0);
    } else {
        XNomenclatura->setChecked(false);
        SoloArtVino->setChecked(false);
    }
}

void FrmVbStBo::dstampa_Click(int indice)
{
    pannello->setCaption(QString());
    // A printer can be chosen only when the print goes to one; screen and file leave the button
    // closed.
    Scegli->setEnabled(indice == 0);
}

// The search reads its keys from the mask and leaves its results there, hence the three steps in
// this order. Showing without searching would put back the values just read.
void FrmVbStBo::NumeroBolla_Uscita()
{
    leggiCampi();
    doc_.RicercaDoc();
    mostraCampi();
}

void FrmVbStBo::RegIvaV_Uscita()
{
    // A leading zero and the last two characters give two digits: "7" becomes "07", "12" passes
    // through "012" and stays "12". An empty field becomes "0", which is zero, and so "01".
    RegIvaV->setText((QStringLiteral("0") + RegIvaV->text()).right(2));
    if (vb::ValOZero(RegIvaV->text()) == 0)
        RegIvaV->setText(QStringLiteral("01"));
}

void FrmVbStBo::Modulo_Uscita()
{
    // Zeros are added on the right: "5" becomes "500", "12" becomes "120" and an empty field
    // "000", while "005" stays as it is.
    Modulo->setText((Modulo->text() + QStringLiteral("000")).left(3));
    if (vb::ValOZero(Modulo->text()) == 0)
        Modulo->setText(QStringLiteral("000"));
    leggiCampi();
    int16_t errore = 0, righe = 0;
    doc_.Verifica_ApreFileImg(errore, 1, righe);
    // Keeps the refusal already shown for this module, so that CmdOK_Click can stop the print
    // without repeating the same message. With no error it is emptied, and a later refusal is
    // shown.
    moduloSegnalato_ = errore == 1 ? doc_.ControllaModulo() : QString();
    if (errore == 1)
        dstampa->button(0)->setFocus(Qt::OtherFocusReason);
}

void FrmVbStBo::DataFattura_Uscita()
{
    // A date field left blank still holds its separators, "/  /" once trimmed, and counts as no
    // date. Other texts must pass ControllaData, or the focus returns to the field.
    if (DataFattura->testo().trimmed() != QLatin1String("/  /") && !ControllaData(DataFattura->testo())) {
        ui::messageBox(QStringLiteral("Data Fattura errata"), QString(), ui::Buttons::OK, ui::Icon::None);
        DataFattura->setFocus(Qt::OtherFocusReason);
    }
}

void FrmVbStBo::Gruppo_F4()
{
    QByteArray buffer(80, ' ');
    // A result other than 1 means that no row was chosen, and the fields stay as they were.
    if (host::VBHelpF4(this, Gruppo, 0, host::RicercaPerCodice, host::RicercaGruppiMerceologici, buffer) != 1)
        return;
    const QString riga = cp1252::decode(buffer);
    // The row has fixed columns, counted from 0: group in 0 and 1, sub-group in 3 to 5,
    // description in 9 to 28. A row "AB 012   Rossi" gives group AB, sub-group 012 and description
    // Rossi.
    Gruppo->setText(riga.left(2));
    descr_Gruppo->setText(riga.mid(9, 20));
    // Opened before the tabs are sent, because the Tab key skips a disabled control. One tab goes
    // to the sub-group; when the row has already filled it, two go past it.
    Sottogruppo->setEnabled(true);
    colora(Sottogruppo, true);
    if (!riga.mid(3, 3).trimmed().isEmpty()) {
        Sottogruppo->setText(riga.mid(3, 3));
        Descr_Sottogruppo->setText(riga.mid(9, 20));
        InviaTab(2);
    } else {
        InviaTab(1);
    }
}

void FrmVbStBo::Sottogruppo_F4()
{
    QByteArray buffer(80, ' ');
    if (host::VBHelpF4(this, Gruppo, 0, host::RicercaPerCodice, host::RicercaGruppiMerceologici, buffer) != 1)
        return;
    const QString riga = cp1252::decode(buffer);
    Sottogruppo->setText(riga.left(2));
    Descr_Sottogruppo->setText(riga.mid(9, 20));
    if (!riga.mid(3, 3).trimmed().isEmpty()) {
        Sottogruppo->setEnabled(true);
        colora(Sottogruppo, true);
        Sottogruppo->setText(riga.mid(3, 3));
        Descr_Sottogruppo->setText(riga.mid(9, 20));
        InviaTab(1);
    }
}

// Looks up a group, or a group with its sub-group, in one table. The record's key is "GM "
// followed by the code in ten characters, and the description stands in the twenty after it. If
// nothing is found, descrizione is not touched, and both callers stop there, with the focus sent
// to Gruppo.
bool FrmVbStBo::leggiGruppo(const QString& codice, QString& descrizione)
{
    QByteArray r(200, ' ');
    ScriviTesto(r, 1, 3, QStringLiteral("GM "));
    ScriviTesto(r, 4, 10, codice);
    if (host::LetturaEqRec32(doc_.h, host::file::TABAZI, 1, r, 0) < 0) {
        ui::messageBox(QStringLiteral("Codice inesistente. Gruppo merceologico"),
                       QStringLiteral("Anagrafica articoli - Gruppo merceologico"), ui::Buttons::OK, ui::Icon::Exclamation);
        descr_Gruppo->clear();
        Gruppo->setFocus(Qt::OtherFocusReason);
        return false;
    }
    descrizione = Testo(r, 14, 20);
    return true;
}

void FrmVbStBo::Gruppo_Uscita()
{
    pannello->setCaption(QString());
    // No group means no limit: what depends on it is emptied and closed, so that a sub-group left
    // from before cannot take part in the print.
    if (Gruppo->text().trimmed().isEmpty()) {
        Sottogruppo->clear();
        Sottogruppo->setEnabled(false);
        colora(Sottogruppo, false);
        descr_Gruppo->clear();
        Descr_Sottogruppo->clear();
        EsclusoGruppoMerc->setChecked(false);
        EsclusoGruppoMerc->setEnabled(false);
        return;
    }
    QString descr;
    // The code is brought to its full two characters, as the key has fixed columns: "A" is looked
    // up as "A" and a blank.
    if (!leggiGruppo(vb::padCut(Gruppo->text(), 2), descr))
        return;
    descr_Gruppo->setText(descr);
    Sottogruppo->setEnabled(true);
    colora(Sottogruppo, true);
    Sottogruppo->setFocus(Qt::OtherFocusReason);
    // Escludi stays closed after a group alone; Sottogruppo_Uscita opens it once the sub-group has
    // been found.
    EsclusoGruppoMerc->setChecked(false);
    EsclusoGruppoMerc->setEnabled(false);
}

void FrmVbStBo::Sottogruppo_Uscita()
{
    pannello->setCaption(QString());
    if (Sottogruppo->text().trimmed().isEmpty()) {
        Sottogruppo->setEnabled(false);
        colora(Sottogruppo, false);
        EsclusoGruppoMerc->setChecked(false);
        EsclusoGruppoMerc->setEnabled(false);
        return;
    }
    QString descr;
    // Both parts are padded so that the sub-group starts at the third character: group "A" and
    // sub-group "12" give "A 12 " and not "A12".
    if (!leggiGruppo(vb::padCut(Gruppo->text(), 2) + vb::padCut(Sottogruppo->text(), 3), descr))
        return;
    Descr_Sottogruppo->setText(descr);
    EsclusoGruppoMerc->setChecked(false);
    EsclusoGruppoMerc->setEnabled(true);
}

// The checks run from the cheapest to the module's, and each failure returns before the output
// device is touched. The print itself runs inside StampaProtetta.
void FrmVbStBo::CmdOK_Click()
{
    leggiCampi();
    // A number on screen is not enough: the search must have found the document and shown a
    // customer, since the print takes its data from what the search left in doc_.
    if (vb::ValOZero(NumeroBolla->text()) == 0 || vb::ValOZero(Cod_Cli->text()) == 0 || !doc_.documentoTrovato) {
        ui::beep();
        ui::messageBox(QStringLiteral("Inserire il numero bolla da stampare prima di proseguire con la stampa"), kTitolo,
                       ui::Buttons::OK, ui::Icon::Information);
        NumeroBolla->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The invoice date prints as typed: it is checked again before anything is printed. The check
    // depends on the text alone, which a run of notes mostly leaves as the last one had it.
    const QString dataFattura = DataFattura->testo();
    // fatta separates a check not yet made from one made on an empty text, as the stored text
    // starts empty too.
    if (!dataControllata_.fatta || dataFattura != dataControllata_.testo) {
        dataControllata_.fatta = true;
        dataControllata_.testo = dataFattura;
        dataControllata_.valida = dataFattura.trimmed() == QLatin1String("/  /") || ControllaData(dataFattura);
    }
    if (!dataControllata_.valida) {
        ui::messageBox(QStringLiteral("Data Fattura errata"), QString(), ui::Buttons::OK, ui::Icon::None);
        DataFattura->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A module that cannot print stops here, before the output is opened (and reported as done);
    // the box the module field has just shown is not shown again.
    QStringList righeModulo;
    // The lines of the module read by this check are kept and handed to doc_ below, so the print
    // uses the same lines that were checked.
    if (const QString rifiuto = doc_.ControllaModulo(&righeModulo); !rifiuto.isEmpty()) {
        ui::beep();
        if (rifiuto != moduloSegnalato_)
            ui::messageBox(rifiuto, kTitolo, ui::Buttons::OK, ui::Icon::Information);
        // Spares the message just once: pressing Ok again with the same module shows it.
        moduloSegnalato_.clear();
        dstampa->button(0)->setFocus(Qt::OtherFocusReason);
        return;
    }
    DispositivoUscita& uscita = dispositivo();
    uscita.NomeFileDefault = QStringLiteral("StBol.txt");
    // The button ids 0, 1 and 2 become device types 1, 2 and 3: printer, screen and file.
    uscita.TipoDispositivo = int16_t(dstampa->checkedId() + 1);
    ui::SaveFileRequest cd;
    cd.title = QStringLiteral("Salva su file");
    cd.defaultExtension = QStringLiteral("txt");
    // True means that the output was not opened, and the print is given up with the form
    // unchanged.
    if (uscita.init_dispositivo(cd))
        return;
    doc_.DepLav = ComboDepositi->currentText().left(3);
    // An error ends the print there: what it printed so far is not handed over as a whole one.
    StampaProtetta(uscita, QStringLiteral("CmdOK_Click"), [&] {
        ui::Hourglass clessidra;
        // A missing depot is reported but does not stop the print.
        if (!doc_.LeggiDeposito())
            ui::messageBox(QStringLiteral("Il deposito ") + doc_.DepLav +
                               QStringLiteral(" non è presente in archivio: i suoi dati non saranno stampati."),
                           kTitolo, ui::Buttons::OK, ui::Icon::Information);
        // doc_ prints through these four functions and does not know the device. They hold a
        // reference to it, good for the length of this block, which is as long as u lives.
        Uscita u;
        u.riga = [&uscita](QString& r) { uscita.output_riga(r); };
        u.rigaByte = [&uscita](QByteArrayView r) { uscita.output_byte(r); };
        u.nuovaPagina = [&uscita] { uscita.NuovaPaginaStampante(); };
        u.carattere = [&uscita](const QString& s) { uscita.ImpostaCarattere(s); };
        // Must come before EsaminaMovMag, which prints with it. The local list is empty
        // afterwards.
        doc_.moduloControllato = std::move(righeModulo);
        doc_.EsaminaMovMag(u);
        // Inside the protected block on purpose: an exception in the print jumps over it.
        uscita.chiudi_dispositivo();
    });
    doc_.PulisciOrdinamento();
    pannello->setCaption(QString());
}

void FrmVbStBo::AltriDati_Click()
{
    if (vb::ValOZero(NumeroBolla->text()) == 0) {
        ui::beep();
        ui::messageBox(QStringLiteral("Inserire il numero della bolla da stampare."), kTitolo, ui::Buttons::OK,
                       ui::Icon::Information);
        AlfaBolla->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Id 3 is DOCO, which has its own form and also needs the table of wine zones. Both forms work
    // on doc_.DatiTrasporto by reference, so what they store with OK stays for the following
    // documents until it is changed again. exec waits for the form to close, so a local object is
    // enough.
    if (tstampa->checkedId() == 3) {
        ParDoco form(doc_.DatiTrasporto, doc_.TabellaZoneViticole, this);
        form.exec();
    } else {
        AltriPar form(doc_.DatiTrasporto, this);
        form.exec();
    }
}

}  // namespace cellarix::velmpdoc
