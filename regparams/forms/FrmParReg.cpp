/*
 * A modal dialog that shows and saves the progressives and parameters of one register together
 * with the cellar options. Mostra keeps the caller's values, Form_Load fills the controls and
 * remembers what was read and shown, and the OK button checks the inputs, saves the parameters and
 * then the options. Only what differs from the remembered values is meant to be stored. When
 * another program has moved the progressives meanwhile, progressiviVariati reports it and loads
 * the form again. tipo_ decides which inputs are open and whether the parameters live in the
 * parameter file or in the progress text.
 */
#include "regparams/forms/FrmParReg.h"

#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "regparams/CantinaIni.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/helpers/ControllaData.h"
#include "shared/host/UnitaEsclusiva.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace cellarix {

namespace {

// Label and greatest input length of each field, in the order of CampiParametri. Both are texts;
// costruisci turns the length into a number.
const char* const kParametri[10][2] = {
    {"Progressivo Riga del Registro", "6"},
    {"Data Ultima Stampa bollato", "8"},
    {"Parte alfanum. che identifica un  DAA", "1"},
    {"Parte alfanum. che identifica un  DAS", "1"},
    {"Parte alfanum. che identifica un XAB", "1"},
    {"Valore Dep. Garanzia", "12"},
    {"Valore Ultima Stampa", "12"},
    {"% Calcolo della Accisa", "3"},
    {"Arrotondamento Accisa", "4"},
    {"Causale di Rientro", "3"},
};

const char* const kOpzioni[7] = {
    "Disattiva movim. su stampa schede Articoli",
    "Riattiva   movim. su stampa  schede Articoli",
    "Riattiva   movim. su stampa registri Cantina",
    "Disattiva movim. su stampa registri Cantina",
    "Annulla movim. gener. da stampa registri ",
    "Annula Movim. del  deposito selezionato",
    "Ristampa registro selezionato",
};

const char* const kEtichetteOpzioni[6] = {
    "Deposito di Lavoro", "Causale per Raggruppamento", "Numero Documento", "Causale Mag.del documento",
    "Deposito da Annullare", "",
};

// One length for each of the seven inputs, whereas there are only six labels: input 3 has none of
// its own.
const int kLunghezzeOpzioni[7] = {3, 3, 6, 1, 3, 3, 1};

QString nomeIndice(const char* nome, int i)
{
    return QString::fromLatin1(nome) + QLatin1Char('_') + QString::number(i);
}

// An open text box is white; a closed one disabled, in the button-face colour. A box that is enabled
// again without being opened keeps that colour.
void apri(QLineEdit* campo, bool aperto)
{
    campo->setEnabled(aperto);
    QPalette p = campo->palette();
    const QColor colore = aperto ? kColoreNormale : p.color(QPalette::Active, QPalette::Button);
    // Active and Inactive are both set so that the colour does not change when another window
    // comes to the front. Disabled is always the button colour, which is what a closed box shows.
    p.setColor(QPalette::Active, QPalette::Base, colore);
    p.setColor(QPalette::Inactive, QPalette::Base, colore);
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Button));
    campo->setPalette(p);
}

// Runs azione when the field loses the focus to another control of the form.
class FiltroUscita final : public QObject {
public:
    // The field becomes the parent and so deletes the filter with itself; nobody else has to.
    FiltroUscita(QWidget* campo, std::function<void()> azione) : QObject(campo), azione_(std::move(azione))
    {
        campo->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* evento) override
    {
        if (evento->type() == QEvent::FocusOut) {
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
            // Switching to another window or opening a popup such as the context menu also takes
            // the focus away, but the user has not left the field, so no check runs.
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
                azione_();
        }
        // The event is only observed: false lets the field handle its own loss of focus.
        return false;
    }

private:
    std::function<void()> azione_;
};

}  // namespace

// The option controls as the options file's reading and rewrite address them.
class FrmParReg::Controlli final : public ControlliOpzioni {
public:
    explicit Controlli(FrmParReg& form) : form_(form) {}
    bool Spuntato(int i) const override { return form_.Opzioni_Check[i]->isChecked(); }
    // A change runs the form's click rules, as a click would.
    void ImpostaSpunta(int i, bool spuntato) override { form_.Opzioni_Check[i]->setChecked(spuntato); }
    QString Testo(int i) const override { return form_.Opzioni_Input[i]->text(); }
    void ImpostaTesto(int i, const QString& testo) override { form_.Opzioni_Input[i]->setText(testo); }
    void AbilitaTesto(int i) override { form_.Opzioni_Input[i]->setEnabled(true); }

private:
    FrmParReg& form_;
};

FrmParReg::FrmParReg(QWidget* parent) : QDialog(parent), controlli_(new Controlli(*this))
{
    costruisci();
}

FrmParReg::~FrmParReg()
{
    // The inputs lose the focus while the dialog is taken down: no check runs on a form already gone.
    for (int i = 0; i < 10; ++i)
        Parametri_Input[i]->removeEventFilter(filtriUscita_[i]);
    delete controlli_;
}

void FrmParReg::costruisci()
{
    setObjectName(QStringLiteral("FrmParReg"));
    setWindowTitle(QStringLiteral("Parametri e opzioni "));
    setModal(true);

    Frame1 = new QGroupBox(QStringLiteral("Parametri Specifici del Registro"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* griglia1 = new QGridLayout(Frame1);
    for (int i = 0; i < 10; ++i) {
        Parametri_Label[i] = new QLabel(QString::fromUtf8(kParametri[i][0]), Frame1);
        Parametri_Label[i]->setObjectName(nomeIndice("Parametri_Label", i));
        Parametri_Input[i] = new QLineEdit(Frame1);
        Parametri_Input[i]->setObjectName(nomeIndice("Parametri_Input", i));
        limitaDigitazione(Parametri_Input[i], QByteArray(kParametri[i][1]).toInt());
        const int riga = i % 5;
        // The ten fields fill two blocks of five rows, each with a label column and an input
        // column: field 7 goes to row 2, with its label in column 2 and its input in column 3.
        const int colonna = (i / 5) * 2;
        griglia1->addWidget(Parametri_Label[i], riga, colonna);
        griglia1->addWidget(Parametri_Input[i], riga, colonna + 1);
        filtriUscita_[i] = new FiltroUscita(Parametri_Input[i], [this, i] { Parametri_Input_LostFocus(i); });
    }

    Frame2 = new QGroupBox(QStringLiteral("Opzioni e Configurazioni particolari"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* griglia2 = new QGridLayout(Frame2);
    for (int i = 0; i < 7; ++i) {
        Opzioni_Check[i] = new QCheckBox(QString::fromUtf8(kOpzioni[i]), Frame2);
        Opzioni_Check[i]->setObjectName(nomeIndice("Opzioni_Check", i));
        griglia2->addWidget(Opzioni_Check[i], i, 0);
        // toggled also fires when code changes a box. That is wanted while the options file is
        // read, but not while Form_Load resets the boxes, which is what silenzio_ holds back.
        connect(Opzioni_Check[i], &QCheckBox::toggled, this, [this, i] {
            if (!silenzio_)
                Opzioni_Check_Click(i);
        });
    }
    for (int i = 0; i < 6; ++i) {
        Opzioni_Label[i] = new QLabel(QString::fromUtf8(kEtichetteOpzioni[i]), Frame2);
        Opzioni_Label[i]->setObjectName(nomeIndice("Opzioni_Label", i));
    }
    for (int i = 0; i < 7; ++i) {
        Opzioni_Input[i] = new QLineEdit(Frame2);
        Opzioni_Input[i]->setObjectName(nomeIndice("Opzioni_Input", i));
        limitaDigitazione(Opzioni_Input[i], kLunghezzeOpzioni[i]);
        // textEdited fires for the user's typing and not for setText, so the upper-case rewrite in
        // Opzioni_Input_KeyPress does not call itself.
        connect(Opzioni_Input[i], &QLineEdit::textEdited, this, [this, i] { Opzioni_Input_KeyPress(i); });
    }
    // Labels 0..5 stand beside inputs 0, 1, 2 (with 3 on its right), 4, 5 and 6.
    const int righeInput[7] = {0, 1, 2, 2, 3, 4, 5};
    const int etichette[7] = {0, 1, 2, -1, 3, 4, 5};
    for (int i = 0; i < 7; ++i) {
        if (etichette[i] >= 0)
            griglia2->addWidget(Opzioni_Label[etichette[i]], righeInput[i], 1);
        griglia2->addWidget(Opzioni_Input[i], righeInput[i], i == 3 ? 3 : 2);
    }

    OkOpzioni = new QPushButton(QStringLiteral("OK"), this);
    OkOpzioni->setObjectName(QStringLiteral("OkOpzioni"));
    // Without this, Enter pressed in an input could activate the button and save a form still
    // being filled in.
    OkOpzioni->setAutoDefault(false);
    connect(OkOpzioni, &QPushButton::clicked, this, [this] { OkOpzioni_Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(OkOpzioni);
    pulsanti->addStretch();
    layout->addLayout(pulsanti);
}

// progrDepParametri goes in and out: the 14-character progress text for the bottling and trade
// kinds, the register designation for winemaking. The dialog works on a copy, and the caller's
// text changes only when the form was saved. salva may be empty; the caller then has to store the
// returned text itself.
bool FrmParReg::Mostra(int16_t tipoProgramma, QString& progrDepParametri, const QString& codDepSel,
                       SalvaProgressivi salva, const QString& depositoMostrato)
{
    salva_ = std::move(salva);
    tipo_ = tipoProgramma;
    progressivi_ = progrDepParametri;
    deposito_ = codDepSel;
    depositoMostrato_ = depositoMostrato.trimmed().isEmpty() ? codDepSel.trimmed() : depositoMostrato.trimmed();
    // The dialog can be shown more than once, so the result of an earlier showing must not count
    // when this one is closed without OK.
    salvato_ = false;
    Form_Load();
    CentraForm(this);
    exec();
    if (salvato_)
        progrDepParametri = progressivi_;
    return salvato_;
}

void FrmParReg::Form_Load()
{
    // Every showing starts from the form as designed; only the form variables carry over.
    silenzio_ = true;
    Frame1->setTitle(QStringLiteral("Parametri Specifici del Registro"));
    for (QLineEdit* campo : Parametri_Input) {
        campo->clear();
        apri(campo, true);
    }
    for (QLineEdit* campo : Opzioni_Input) {
        campo->clear();
        apri(campo, true);
    }
    for (QCheckBox* casella : Opzioni_Check) {
        casella->setChecked(false);
        casella->setEnabled(true);
    }
    silenzio_ = false;

    struct Stato {
        int parametriAperti;  // inputs 0 .. n-1 open, the rest closed
        int opzioniAperte;    // inputs 0 .. n-1 open of 0..5
        bool caselleAbilitate;  // checks 0..5
    };
    // One row for each register kind, in the order of TipoRegistro. Excise opens all ten
    // parameters but none of option inputs 0 to 5; bottling opens two and one. A kind outside 0 to
    // 3 takes the row of the trade kind, which matches the default branches below.
    static const Stato perTipo[4] = {{2, 1, false}, {2, 2, true}, {5, 1, true}, {10, 0, false}};
    const Stato& stato = perTipo[tipo_ >= 0 && tipo_ <= 3 ? tipo_ : 1];
    for (int i = 0; i < 10; ++i)
        apri(Parametri_Input[i], i < stato.parametriAperti);
    // Must come before the options are read: a box ticked by that reading runs
    // Opzioni_Check_Click, which opens its inputs, and these loops would close them again. They
    // stop short of index 6, whose input and box keep the state given by the reset above.
    for (int i = 0; i < 6; ++i)
        apri(Opzioni_Input[i], i < stato.opzioniAperte);
    for (int i = 0; i < 6; ++i)
        Opzioni_Check[i]->setEnabled(stato.caselleAbilitate);

    bool mostraErrore = false;
    LeggiCantinaIni(*controlli_, ErroreLettura, &mostraErrore, &perche_);
    if (mostraErrore)
        ui::messageBox(QStringLiteral("Errore nella lettura del file di Opzioni CANTINA.INI. "), windowTitle(),
                       ui::Buttons::OK, ui::Icon::Information);
    // Taken after the reading and the click rules it set off, so that the comparison on OK sees
    // only the user's own changes.
    opzioniLette_ = statoOpzioni();

    CampiParametri campi;
    EsitoParametri esito;
    switch (tipo_) {
    case RegistroImbottigliamento:
        LeggiParRegImb(progressivi_, campi);
        break;
    // Both kinds live in the parameter file. For winemaking progressivi_ is the designation, and
    // the reading may fill it with the register printed last.
    case RegistroVinificazione:
    case RegistroAccise: {
        QString errore;
        const QString percorso = PercorsoParametriRegistri(&errore);
        if (percorso.isEmpty())
            esito = {false, errore};
        else if (tipo_ == RegistroAccise)
            esito = LeggiParRegAcc(percorso, deposito_, campi);
        else
            esito = LeggiParRegVin(percorso, deposito_, progressivi_, PrimaLetturaProgressivi, campi);
        break;
    }
    default: {
        LeggiParRegCom(progressivi_, campi, riga2Letta_);
        Opzioni_Input[6]->setText(riga2Letta_);
        // Read back from the input, whose length is limited: if it held the text otherwise than
        // the file does, OK would take the difference for a change by the user.
        riga2Letta_ = Opzioni_Input[6]->text();
        break;
    }
    }
    // Two copies are kept, the text as read and the text as the input shows it. salvaParametri
    // needs both to tell a change by the user from one made by the input.
    letti_ = campi;
    for (int i = 0; i < 10; ++i) {
        Parametri_Input[i]->setText(campi[i]);
        mostrati_[i] = Parametri_Input[i]->text();
    }
    if (!esito.ok)
        ui::messageBox(QStringLiteral("Errore nella lettura dei parametri del registro.\r\n") + esito.errore,
                       windowTitle(), ui::Buttons::OK, ui::Icon::Information);
    // Only now is the designation known, since the reading may have set it. The title was reset at
    // the start, so repeated loads do not add to it.
    if (tipo_ == RegistroVinificazione)
        Frame1->setTitle(Frame1->title() + QLatin1Char(' ') + progressivi_);
}

// Applies the rules between the option boxes after each change, whether by the user or by the
// options file. Boxes 0 and 1 exclude each other, and of boxes 1 to 6 only one may be ticked, so
// only box 0 can stand beside another.
void FrmParReg::Opzioni_Check_Click(int indice)
{
    const auto avvisa = [this](const QString& testo) {
        ui::beep();
        ui::messageBox(testo, windowTitle(), ui::Buttons::OK, ui::Icon::Information);
    };
    if (Opzioni_Check[0]->isChecked() && Opzioni_Check[1]->isChecked()) {
        avvisa(QStringLiteral("E' consentita una sola opzione tra le due"));
        // Box 1 gives way whichever of the two was ticked last. setChecked fires toggled, so this
        // method has already run again for box 1 when it returns here.
        Opzioni_Check[1]->setChecked(false);
        return;
    }
    int spuntate = 0;
    for (int i = 1; i <= 6; ++i)
        spuntate += Opzioni_Check[i]->isChecked() ? 1 : 0;
    if (spuntate >= 2) {
        avvisa(QStringLiteral("E' consentita una sola selezione oltre la prima della lista"));
        Opzioni_Check[indice]->setChecked(false);
        return;
    }
    const bool spuntata = Opzioni_Check[indice]->isChecked();
    // Boxes 2 and 3 open inputs 2 to 4, box 5 opens input 5 as well, and box 4 opens input 4
    // alone. In the remaining cases, an unticked box included, inputs 2 to 5 are emptied and
    // closed, so that no text stays behind in a closed input.
    if (spuntata && (indice == 2 || indice == 3 || indice == 5)) {
        for (int i = 2; i <= (indice == 5 ? 5 : 4); ++i)
            apri(Opzioni_Input[i], true);
    } else if (spuntata && indice == 4) {
        apri(Opzioni_Input[4], true);
    } else {
        for (int i = 2; i <= 5; ++i) {
            Opzioni_Input[i]->clear();
            apri(Opzioni_Input[i], false);
        }
    }
}

void FrmParReg::Opzioni_Input_KeyPress(int indice)
{
    QLineEdit* campo = Opzioni_Input[indice];
    const QString maiuscolo = campo->text().toUpper();
    if (maiuscolo == campo->text())
        return;
    // setText moves the cursor to the end, which would disturb typing in the middle of the text,
    // so its position is put back.
    const int cursore = campo->cursorPosition();
    campo->setText(maiuscolo);
    campo->setCursorPosition(cursore);
}

// Warns as soon as a field is left with a point in it, such as "12.5", and sends the user back
// there. This only helps during typing; ParametriValidi is the check that stops a save.
bool FrmParReg::Parametri_Input_LostFocus(int indice)
{
    if (!Parametri_Input[indice]->text().contains(QLatin1Char('.')))
        return true;
    ui::messageBox(QStringLiteral("Utilizzare la virgola come separatore della parte decimale."), windowTitle(),
                   ui::Buttons::OK, ui::Icon::Information);
    // After the focus change under way has ended.
    QTimer::singleShot(0, Parametri_Input[indice], [campo = Parametri_Input[indice]] { campo->setFocus(); });
    return false;
}

// What the parameter file or the progress text cannot hold exactly is refused before anything is
// saved: the line number (6 digits), the last print date (GGMMAAAA) and the values (Italian form, the
// two balances within their 10 characters). An empty input stays allowed: it is what a deposit that
// was never printed shows.
bool FrmParReg::ParametriValidi()
{
    static const QRegularExpression intero(QStringLiteral("^[0-9]{1,6}$"));
    // Accepts "12", "12,", "12,5", ",5" and a leading sign; refuses "1.000,5", because of the
    // point, and a comma alone.
    static const QRegularExpression numero(QStringLiteral("^[+-]?([0-9]+(,[0-9]*)?|,[0-9]+)$"));
    for (int i = 0; i < 10; ++i) {
        QLineEdit* campo = Parametri_Input[i];
        const QString t = campo->text().trimmed();
        // Closed inputs are passed over, since the user could not correct them.
        if (!campo->isEnabled() || t.isEmpty())
            continue;
        QString errore;
        if (i == 0 && !intero.match(t).hasMatch()) {
            errore = QStringLiteral("Il progressivo riga deve essere un numero intero da 0 a 999999.");
        } else if (i == 1) {
            // A stored date loses its leading zero in some readings ("1022016"); zeros alone: never printed.
            const QString data = t.size() == 7 ? QLatin1Char('0') + t : t;
            if (!t.contains(QRegularExpression(QStringLiteral("^0+$"))) && !DataGGMMAAAA(data))
                errore = QStringLiteral("La data ultima stampa deve essere una data esistente nella forma GGMMAAAA.");
        } else if (i >= 5 && i <= 8) {
            if (!numero.match(t).hasMatch())
                errore = QStringLiteral("Il valore deve essere un numero con la virgola come separatore decimale.");
            else if (i <= 6 && t.size() > 10)
                errore = QStringLiteral("Il valore non può superare i 10 caratteri.");
        }
        if (errore.isEmpty())
            continue;
        ui::beep();
        ui::messageBox(Parametri_Label[i]->text().trimmed() + QStringLiteral(": ") + errore, windowTitle(),
                       ui::Buttons::OK, ui::Icon::Information);
        campo->setFocus(Qt::OtherFocusReason);
        campo->selectAll();
        // Stops at the first input refused, so the user sees one message and finds that text
        // selected.
        return false;
    }
    return true;
}

void FrmParReg::OkOpzioni_Click()
{
    if (!ParametriValidi())
        return;
    if (Opzioni_Check[5]->isChecked() && Opzioni_Input[5]->text().trimmed().isEmpty()) {
        ui::beep();
        ui::messageBox(QStringLiteral("Occorre indicare il Deposito da annullare"), windowTitle(), ui::Buttons::OK,
                       ui::Icon::Information);
    }

    // Parameters come before options: when they are not stored the form stays open and CANTINA.INI
    // has not been rewritten by this OK.
    if (!salvaParametri())
        return;

    // Options are written only if they were read. Otherwise the boxes show the reset state, and
    // saving would put that over the user's real options.
    if (ErroreLettura == 0) {
        // The options form one whole, bound by their rules: written all together, and only when the
        // user changed one of them, so that an unchanged form does not put back what another wrote.
        const EsitoOpzioni opzioni =
            statoOpzioni() == opzioniLette_ ? EsitoOpzioni{} : ScriviCantinaIni(*controlli_);
        if (!opzioni.ok)
            ui::messageBox(QStringLiteral("Le opzioni non sono state salvate nel file CANTINA.INI.\r\n") + opzioni.errore,
                           windowTitle(), ui::Buttons::OK, ui::Icon::Exclamation);
    } else if (!perche_.isEmpty()) {
        // Missing, and not made at the start: what stood in the way is what the user must know.
        ui::messageBox(QStringLiteral("Le opzioni non sono state salvate: il file CANTINA.INI mancava e non è stato "
                                      "possibile crearlo: ") +
                           perche_ +
                           (win::isFolderBusy(perche_)
                                ? QStringLiteral(".\r\nRiaprire la finestra quando l'altro programma ha terminato.")
                                : QStringLiteral(".")),
                       windowTitle(), ui::Buttons::OK, ui::Icon::Exclamation);
    } else {
        ui::messageBox(QStringLiteral("Le opzioni non sono state salvate: il file CANTINA.INI non è stato letto."),
                       windowTitle(), ui::Buttons::OK, ui::Icon::Exclamation);
    }
    // Reached even when the options could not be saved: the parameters are stored by then, and the
    // caller must receive their new values.
    salvato_ = true;
    accept();
}

// Returns true when the form may close. On false the user has been told why, here or by the store,
// and the form stays open.
bool FrmParReg::salvaParametri()
{
    // A field the user left as shown is written as read: a text the input cut short is not changed.
    CampiParametri campi;
    for (int i = 0; i < 10; ++i) {
        const QString testo = Parametri_Input[i]->text();
        // The comparison is with the shown text, but the value kept is the one read, so an
        // untouched field equals letti_ and is not counted as changed.
        campi[i] = testo == mostrati_[i] ? letti_[i] : testo;
    }
    SalvataggioParametri s;
    bool nonScritti = false;  // the store said why: the form stays, as typed, for an OK again
    switch (tipo_) {
    case RegistroVinificazione:
    case RegistroAccise: {
        QString errore;
        const QString percorso = PercorsoParametriRegistri(&errore);
        if (percorso.isEmpty())
            s.esito = {false, errore};
        else if (tipo_ == RegistroAccise)
            s = SalvaParRegAcc(percorso, deposito_, letti_, campi);
        else
            s = SalvaParRegVin(percorso, deposito_, progressivi_, letti_, campi);
        break;
    }
    default: {
        // This option is not part of statoOpzioni, so it has its own comparison and its own write.
        // The bottling kind does not use it.
        if (tipo_ != RegistroImbottigliamento && Opzioni_Input[6]->text() != riga2Letta_)
            ScriviStampaRiga2(Opzioni_Input[6]->text());
        QString nuovi = progressivi_;
        // The bottling writer serves the trade kind too, since both use the same 14-character
        // layout. It works on a copy because salva_ needs the old text along with the new one.
        ScriviParRegImb(nuovi, campi);
        if (nuovi == progressivi_)
            break;
        // With no store given, the new text is only kept here, and Mostra hands it back to the
        // caller.
        if (!salva_) {
            progressivi_ = nuovi;
            break;
        }
        // The old text goes along so that the store can tell whether the record still holds it. On
        // Variati, archivio is decoded like the first reading and compared with letti_ field by
        // field.
        const EsitoProgressivi e = salva_(progressivi_, nuovi);
        if (e.stato == EsitoProgressivi::Variati) {
            LeggiParRegImb(e.archivio, s.ora);
            for (const int i : kProgressiviDeposito)
                if (s.ora[size_t(i)] != letti_[size_t(i)])
                    s.variati << i;
            // Form_Load reads these kinds from progressivi_, so the stored text must be in place
            // before the form is loaded again.
            progressivi_ = e.archivio;
        } else if (e.stato == EsitoProgressivi::Scritti) {
            progressivi_ = e.archivio;
        } else {
            // No message here, because the store has already given one.
            nonScritti = true;
        }
        break;
    }
    }
    if (!s.variati.isEmpty()) {
        progressiviVariati(s.variati, s.ora);
        return false;
    }
    if (nonScritti)
        return false;
    // Nothing stored is never taken for a save: the form stays as typed, for an OK again.
    if (!s.esito.ok) {
        ui::messageBox(QStringLiteral("I parametri del registro non sono stati salvati.\r\n") + s.esito.errore +
                           (win::isFolderBusy(s.esito.errore) ? QStringLiteral(".\r\n") + NienteRegistratoInUso() : QString()),
                       windowTitle(), ui::Buttons::OK, ui::Icon::Exclamation);
        return false;
    }
    return true;
}

void FrmParReg::progressiviVariati(const QList<int>& variati, const CampiParametri& ora)
{
    // A date as the clerk writes it; one never printed (zeros) is none.
    const auto valore = [](int campo, const QString& v) {
        // Only field 1 is a date: "1022016" is shown as "01/02/2016", while zeros or an empty text
        // become "nessuna". A text that is no valid date is shown as it stands.
        const QString t = v.trimmed();
        if (campo != 1)
            return t.isEmpty() ? QStringLiteral("nessuno") : t;
        if (t.count(u'0') == t.size())
            return QStringLiteral("nessuna");
        const QString data = t.size() == 7 ? QLatin1Char('0') + t : t;
        if (!DataGGMMAAAA(data))
            return t;
        return data.left(2) + u'/' + data.mid(2, 2) + u'/' + data.mid(4, 4);
    };
    QStringList parti;
    // The message must be built before Form_Load, which replaces letti_ and with it the old values
    // named here.
    for (const int i : variati)
        parti << Parametri_Label[i]->text().simplified() + QStringLiteral(" da ") + valore(i, letti_[size_t(i)]) +
                     QStringLiteral(" a ") + valore(i, ora[size_t(i)]);
    QString deposito = depositoMostrato_;
    if (tipo_ == RegistroVinificazione && !progressivi_.isEmpty())
        deposito += QStringLiteral(" (registro ") + progressivi_ + QLatin1Char(')');
    ui::beep();
    ui::messageBox(QStringLiteral("Nel frattempo un altro programma ha variato i progressivi del deposito ") + deposito +
                       QStringLiteral(": ") + parti.join(QStringLiteral("; ")) +
                       QStringLiteral(". Non è stato registrato nulla: il modulo mostra ora i valori registrati, "
                                      "da cui ripetere le variazioni."),
                   windowTitle(), ui::Buttons::OK, ui::Icon::Exclamation);
    // Replaces all that was typed, options included, with what is stored now. The next OK then
    // compares against these fresh values.
    Form_Load();
}

// A snapshot for comparison only: seven entries for the boxes, then the texts of inputs 0 to 5.
// Input 6 is left out because riga2Letta_ watches it.
QStringList FrmParReg::statoOpzioni() const
{
    QStringList stato;
    for (const QCheckBox* casella : Opzioni_Check)
        stato << (casella->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    for (int i = 0; i < 6; ++i)
        stato << Opzioni_Input[i]->text();
    return stato;
}

// True only for an explicit Yes; any other answer counts as a refusal.
bool ConfermaVariazioneParametri()
{
    return ui::messageBox(QStringLiteral("La Variazione di Alcuni Parametri può comportare la distruzione di dati. "
                                         "Vuoi Continuare ?"),
                          QStringLiteral("Variazione Parametri Registro"), ui::Buttons::YesNo) == ui::Answer::Yes;
}

}  // namespace cellarix
