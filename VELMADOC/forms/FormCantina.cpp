/*
 * Runs the dialog that enters a cellar operation for one document row and keeps quantity, gross
 * weight and tare consistent with each other. Data comes in from the shared VasVb object in
 * Form_Load, is checked and recalculated as each box loses the focus, and goes back to VasVb in
 * ConfermaCantina when the button is clicked. Sugar and density values are looked up from the
 * grape percentage, and the tare result is recomputed from the quantity and the tare percentage.
 * Boxes are addressed by index throughout, so the caption tables, the layout and the handlers must
 * keep the same order.
 */
#include "VELMADOC/forms/FormCantina.h"

#include "VELMADOC/Misure.h"
#include "VELMADOC/Quantita.h"
#include "VELMADOC/Righe.h"
#include "VELMADOC/forms/CampiRiga.h"
#include "VELMADOC/forms/VasVb.h"
#include "platform/control/Vasocx32.h"
#include "platform/ui/Ui.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/Fuoco.h"
#include "shared/helpers/ControllaNumero.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"
#include "vuoti/Servizi.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cellarix::velmadoc {

namespace {

struct CampoCantina {
    const char* didascalia;
    int lunghezza;
};
// The fifth entry has no caption and gets no label: its box shows the result of CalcolaTara and is
// placed beside the quantity.
const CampoCantina kParametri[5] = {{"Gr. Uva %", 5}, {"Peso Lordo", 12}, {"Tara Peso", 12}, {"% Tara ", 5}, {"", 10}};
const CampoCantina kCantina[10] = {
    {"Quantità ", 12},
    {"Descrizione della operazione", 30},
    {"N. Recipiente Provenienza", 10},
    {"N.Recipiente Destinazione", 10},
    {"Massa Volumica", 12},
    {"Grado Rifratto BRIX", 12},
    {"Titolo Alcolometrico Effettivo", 12},
    {"Titolo Alcolometrico Totale", 12},
    {"Estremi CCIAA Numero", 12},
    {"Estremi CCIAA Data", 10},
};

// A field read as a number; an empty or unreadable text reads 0.
double valore(const QLineEdit* campo)
{
    return NumeroLocale(campo->text());
}

}  // namespace

FormCantina::FormCantina(VasVb& vasvb, QWidget* parent) : QDialog(parent), v_(vasvb)
{
    setObjectName(QStringLiteral("FORM_CANTINA"));
    setWindowTitle(QStringLiteral("OPERAZIONI DI CANTINA"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* Frame1 = new QGroupBox(QStringLiteral("Parametri di calcolo"));
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* griglia1 = new QGridLayout(Frame1);
    for (int i = 0; i < 5; ++i) {
        Input_par[i] = new QLineEdit;
        Input_par[i]->setObjectName(QStringLiteral("Input_par_%1").arg(i));
        limitaDigitazione(Input_par[i], kParametri[i].lunghezza);
    }
    for (int i = 0; i < 4; ++i) {
        Parametri[i] = new QLabel(QString::fromUtf8(kParametri[i].didascalia));
        Parametri[i]->setObjectName(QStringLiteral("Parametri_%1").arg(i));
        griglia1->addWidget(Parametri[i], 0, i);
        griglia1->addWidget(Input_par[i], 1, i);
    }
    layout->addWidget(Frame1);
    auto* griglia = new QGridLayout;
    for (int i = 0; i < 10; ++i) {
        Cantina_Input[i] = new QLineEdit;
        Cantina_Input[i]->setObjectName(QStringLiteral("Cantina_Input_%1").arg(i));
        limitaDigitazione(Cantina_Input[i], kCantina[i].lunghezza);
        Cantina_desc[i] = new QLabel(QString::fromUtf8(kCantina[i].didascalia));
        Cantina_desc[i]->setObjectName(QStringLiteral("Cantina_desc_%1").arg(i));
    }
    griglia->addWidget(Input_par[4], 0, 0);
    griglia->addWidget(Cantina_desc[0], 0, 1);
    griglia->addWidget(Cantina_Input[0], 0, 2);
    griglia->addWidget(Cantina_desc[1], 1, 0, 1, 3);
    griglia->addWidget(Cantina_Input[1], 2, 0, 1, 3);
    for (int i = 2; i < 10; ++i) {
        griglia->addWidget(Cantina_desc[i], i + 1, 0, 1, 2);
        griglia->addWidget(Cantina_Input[i], i + 1, 2);
    }
    layout->addLayout(griglia);
    Cantina_ok = new QPushButton(QStringLiteral("Conferma"));
    Cantina_ok->setObjectName(QStringLiteral("Cantina_ok"));
    // Keeps Qt from making this the button that Enter presses by itself; the boxes below click it
    // explicitly.
    Cantina_ok->setAutoDefault(false);
    layout->addWidget(Cantina_ok);
    QWidget* prima = Input_par[0];
    for (QWidget* w : {static_cast<QWidget*>(Input_par[1]), static_cast<QWidget*>(Input_par[2]),
                       static_cast<QWidget*>(Input_par[3])}) {
        setTabOrder(prima, w);
        prima = w;
    }
    for (QLineEdit* w : Cantina_Input) {
        setTabOrder(prima, w);
        prima = w;
    }
    setTabOrder(prima, Cantina_ok);
    // The calculated box comes after the button, so tabbing through the entries does not stop on
    // it.
    setTabOrder(Cantina_ok, Input_par[4]);

    for (int i = 0; i < 5; ++i) {
        InstallaTasti(Input_par[i], kTastiNumero);
        InstallaUscita(Input_par[i], [this, i] { Input_par_LostFocus(i); });
    }
    for (int i = 0; i < 10; ++i) {
        // The description and the two registration boxes take any text. An empty set of allowed
        // characters switches the filter off for them, and Cantina_Input_LostFocus skips the same
        // three indexes.
        const bool testoLibero = i == 1 || i == 8 || i == 9;
        InstallaTasti(Cantina_Input[i], testoLibero ? QString() : kTastiNumero, true, [this] { Cantina_ok->click(); });
        InstallaUscita(Cantina_Input[i], [this, i] { Cantina_Input_LostFocus(i); },
                       i == 0 ? std::function<void()>([this] { Quantita_GotFocus(); }) : std::function<void()>());
    }
    connect(Cantina_ok, &QPushButton::clicked, this, [this] {
        // The row is written before the dialog closes, so VasVb is complete by the time the caller
        // sees it accepted.
        ConfermaCantina();
        accept();
    });
    // Runs last because it fills and disables boxes that must already exist.
    Form_Load();
}

void FormCantina::Form_Load()
{
    v_.FinestraDocumento = control::GetParent(v_.FinestraRiga);
    v_.LeggiCliente();
    // The registration text is cut by position, the number from the first ten characters and the
    // date from the last ten.
    Cantina_Input[8]->setText(v_.EstremiCCIAACliente.left(10).trimmed());
    Cantina_Input[9]->setText(v_.EstremiCCIAACliente.right(10).trimmed());
    // This setting is shared with the servizivuoti code and is read again when ConfermaCantina
    // writes the quantity.
    servizivuoti::NDecValori = 2;
    if (!v_.QtaRiga.trimmed().isEmpty())
        v_.QtaRiga.remove(u'.');
    Cantina_Input[0]->setText(v_.QtaRiga);
    const ColonneEvento c = ColonneDiTipo(v_.TipoDocumento);
    if (c.unitaMisura)
        Cantina_desc[0]->setText(Cantina_desc[0]->text() + colonne(v_.RigaDoc, c.unitaMisura, 2));
    if (v_.RigaInVariazione == 0) {
        Cantina_Input[1]->setText(v_.DescrizioneCantina);
    } else {
        // When RigaInVariazione is not 0, only the quantity stays open; the parameters and the
        // other nine boxes are closed.
        for (QLineEdit* campo : Input_par)
            Disabilita(campo);
        for (int i = 1; i < 10; ++i)
            Disabilita(Cantina_Input[i]);
    }
    adjustSize();
    CentraForm(this);
}

bool FormCantina::Controlla(QLineEdit* campo)
{
    QString t = campo->text().trimmed();
    // An empty box is valid here; Cantina_Input_LostFocus gives the quantity its default before it
    // gets this far.
    if (t.isEmpty())
        return true;
    int16_t errore = 0;
    ControllaNumero(t, errore);
    // A text the check lets through that still reads as no number ("1.2.3") is refused as well.
    if (errore || !vb::CDbl(t)) {
        ui::beep();
        // The refused text is removed, so callers that go on after a failure read the box as 0.
        campo->clear();
        rimettiFuoco(campo);
        return false;
    }
    campo->setText(t);
    return true;
}

void FormCantina::Quantita_GotFocus()
{
    // The article is checked each time the quantity takes the focus. The check only warns and
    // never stops the entry.
    VerificaArticolo(colonne(v_.RigaDoc, ColonneDiTipo(v_.TipoDocumento).articolo, 13));
    if (valore(Input_par[1]) != 0) {
        if (valore(Input_par[2]) == 0)
            Input_par[2]->setText(QStringLiteral("0"));
        CalcolaTara();
    }
}

void FormCantina::Cantina_Input_LostFocus(int i)
{
    if (i == 1 || i == 8 || i == 9)
        return;
    QLineEdit* campo = Cantina_Input[i];
    if (!campo->text().trimmed().isEmpty())
        Controlla(campo);
    else if (i == 0)
        campo->setText(QStringLiteral("1"));
    if (i != 0)
        return;
    QLineEdit* lordo = Input_par[1];
    QLineEdit* tara = Input_par[2];
    // With no weights entered, the quantity is taken as the gross weight with no tare.
    if (valore(lordo) == 0 && valore(tara) == 0) {
        lordo->setText(campo->text());
        tara->setText(QStringLiteral("0"));
    }
    if (valore(tara) != 0 || valore(lordo) != 0) {
        const double q = valore(campo);
        // Whichever weight is missing is derived from the other: quantity 40 and tare 5 give gross
        // 45, while quantity 40 and gross 50 give tare 10.
        if (valore(lordo) == 0)
            lordo->setText(ScriviNumero(valore(tara) + q));
        if (valore(tara) == 0)
            tara->setText(ScriviNumero(valore(lordo) - q));
        // With both weights entered by hand the three figures may disagree. Gross 50, tare 5 and
        // quantity 40 beep and send the user back to the gross weight.
        if (q != valore(lordo) - valore(tara)) {
            ui::beep();
            rimettiFuoco(lordo);
        }
    }
    CalcolaTara();
}

void FormCantina::Input_par_LostFocus(int i)
{
    QLineEdit* campo = Input_par[i];
    // The result is not needed: a refused box has been cleared and reads 0, so the calculations
    // below that depend on it are skipped.
    Controlla(campo);
    QLineEdit* lordo = Input_par[1];
    QLineEdit* tara = Input_par[2];
    QLineEdit* quantita = Cantina_Input[0];
    switch (i) {
    case 0:
        if (valore(campo) > 99) {
            ui::beep();
            rimettiFuoco(campo);
        }
        if (valore(campo) > 0)
            CercaMosto();
        break;
    case 1:
        // Here the quantity follows the weights, the reverse of leaving the quantity box. Gross 50
        // and tare 5 give quantity 45.
        if (valore(lordo) != 0) {
            if (valore(tara) == 0)
                tara->clear();
            quantita->setText(ScriviNumero(valore(lordo) - valore(tara)));
        }
        break;
    case 2:
        if (valore(tara) != 0) {
            // Without a gross weight the current quantity is taken as gross before the tare comes
            // off: quantity 40 and tare 5 give gross 40 and quantity 35.
            if (valore(lordo) == 0)
                lordo->setText(quantita->text());
            if (valore(lordo) != 0)
                quantita->setText(ScriviNumero(valore(lordo) - valore(tara)));
        }
        break;
    case 3:
        if (valore(campo) > 100) {
            ui::beep();
            rimettiFuoco(campo);
        }
        if (valore(campo) != 0)
            CalcolaTara();
        break;
    default:
        break;
    }
}

void FormCantina::CalcolaTara()
{
    // The namespace prefix is required, since the member of the same name would otherwise hide the
    // free function.
    Input_par[4]->setText(velmadoc::CalcolaTara(Cantina_Input[0]->text(), Input_par[3]->text()));
}

void FormCantina::CercaMosto()
{
    const int riga = velmadoc::CercaMosto(v_.TabellaMosti, valore(Input_par[0]));
    // A negative index means no row was found, and the two boxes keep what they hold.
    if (riga < 0)
        return;
    Cantina_Input[4]->setText(colonne(v_.TabellaMosti[riga], 23, 10).trimmed());
    Cantina_Input[5]->setText(colonne(v_.TabellaMosti[riga], 34, 10).trimmed());
}

void FormCantina::VerificaArticolo(const QString& codice)
{
    using namespace rec::RecAngart;
    if (!v_.ExistArticolo(codice))
        return;
    const QString titolo = QStringLiteral("ATTENZIONE");
    rec::Record articolo(type, v_.articolo_);
    if (articolo.get(GruppoMerc) == QLatin1String("TV")) {
        ui::messageBox(QStringLiteral("L'articolo ") + codice + QStringLiteral(" è riservato. Se ne sconsiglia la movimentazione manuale"),
                       titolo, ui::Buttons::OK, ui::Icon::Exclamation);
        return;
    }
    // Copied out before the second ExistArticolo call, which loads the linked article into the
    // same v_.articolo_.
    const QString collegato = articolo.get(CodCategoria);
    if (collegato.trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("L'articolo ") + codice +
                           QStringLiteral(" non appartiene alla vinificazione. Se ne sconsiglia la movimentazione."),
                       titolo, ui::Buttons::OK, ui::Icon::Exclamation);
        return;
    }
    if (!v_.ExistArticolo(collegato))
        return;
    rec::Record legato(type, v_.articolo_);
    // The linked article must have group "TV" and a subgroup starting with "R"; anything else
    // brings the warning. The linked record is read, but the message names the article of the row.
    if (legato.get(GruppoMerc) + legato.get(SottogruppoMerc).left(1) != QLatin1String("TVR"))
        ui::messageBox(QStringLiteral("L'articolo ") + codice +
                           QStringLiteral(" non appartiene alla vinificazione. Se ne sconsiglia la movimentazione"),
                       titolo, ui::Buttons::OK, ui::Icon::Exclamation);
}

void FormCantina::ConfermaCantina()
{
    if (Cantina_Input[0]->text().isEmpty())
        Cantina_Input[0]->setText(QStringLiteral("0"));
    // The sign as the locale reads it: -0,5 stays negative.
    const double q = valore(Cantina_Input[0]);
    const ColonneEvento c = ColonneDiTipo(v_.TipoDocumento);
    v_.CodArtRiga = colonne(v_.RigaDoc, c.articolo, 13);
    // The boxes are stored as typed text, while the quantity also goes into the row as a number
    // below.
    for (int k = 0; k < 10; ++k)
        v_.DatiCantinaRiga.dati[k] = Cantina_Input[k]->text();
    for (int k = 0; k < 5; ++k)
        v_.DatiCantinaRiga.parametri[k] = Input_par[k]->text();
    ScriviQuantitaImporto(v_.RigaDoc, c, q, servizivuoti::NDecValori);
    // Called last, once the article, the cellar data and the row's quantity are all in place.
    v_.RigaNuovaConfermata();
}

}  // namespace cellarix::velmadoc
