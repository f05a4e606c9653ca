/*
 * Asks for the two numbers that make up a row's quantity and passes them to the routine that lays
 * them out in the row text. Form_Load adapts labels and boxes to the input type, the article and
 * the document type, then shows QtaRiga and PezziRiga from VasVb. Both buttons end in Conferma,
 * which fills in missing numbers, stores them back in VasVb, sets the request for empties and has
 * the row rewritten before the dialog closes.
 */
#include "VELMADOC/forms/FormProva.h"

#include "VELMADOC/Quantita.h"
#include "VELMADOC/forms/CampiRiga.h"
#include "VELMADOC/forms/VasVb.h"
#include "platform/control/Vasocx32.h"
#include "platform/ui/Ui.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/Fuoco.h"
#include "vuoti/Servizi.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace cellarix::velmadoc {

FormProva::FormProva(VasVb& vasvb, QWidget* parent) : QDialog(parent), v_(vasvb)
{
    setObjectName(QStringLiteral("form_prova"));
    setWindowTitle(QStringLiteral("  Inserimento Quantità           "));
    setModal(true);
    auto* griglia = new QGridLayout(this);
    Contenitori = new QLabel(QStringLiteral("N. Contenitori"));
    Contenitori->setObjectName(QStringLiteral("Contenitori"));
    molt = new QLabel(QStringLiteral("X"));
    molt->setObjectName(QStringLiteral("molt"));
    PezziXCont = new QLabel(QStringLiteral("N.Pezzi"));
    PezziXCont->setObjectName(QStringLiteral("PezziXCont"));
    cart = new QLineEdit;
    cart->setObjectName(QStringLiteral("cart"));
    cart->setToolTip(QStringLiteral("Numero contenitori o cartoni"));
    pz = new QLineEdit;
    pz->setObjectName(QStringLiteral("pz"));
    pz->setToolTip(QStringLiteral("Numero pezzi per contenitore o cartone"));
    ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("ok"));
    ok->setToolTip(QStringLiteral("Conferma le quantità impostate"));
    ok->setAutoDefault(false);
    ok_vuo = new QPushButton(QStringLiteral("OK  con   Vuoti"));
    ok_vuo->setObjectName(QStringLiteral("ok_vuo"));
    ok_vuo->setToolTip(QStringLiteral("Conferma le quantità impostate e calcola i vuoti e/o cauzioni"));
    ok_vuo->setAutoDefault(false);
    griglia->addWidget(Contenitori, 0, 0);
    griglia->addWidget(PezziXCont, 0, 2);
    griglia->addWidget(cart, 1, 0);
    griglia->addWidget(molt, 1, 1);
    griglia->addWidget(pz, 1, 2);
    griglia->addWidget(ok, 2, 0);
    griglia->addWidget(ok_vuo, 2, 2);

    // The selection is put off to the next turn of the event loop, since the event being handled
    // could still move the cursor and undo it.
    const auto tuttoScelto = [](QLineEdit* campo) {
        return [campo] { QTimer::singleShot(0, campo, [campo] { campo->selectAll(); }); };
    };
    // A quantity may carry a sign, pieces may not. The exit check is installed on cart alone.
    InstallaTasti(cart, QStringLiteral("0123456789+-,"), true, [this] { ok->click(); }, tuttoScelto(cart),
                  [this] { cart_LostFocus(); });
    InstallaTasti(pz, QStringLiteral("0123456789,"), true, [this] { ok->click(); }, tuttoScelto(pz));
    connect(ok, &QPushButton::clicked, this, [this] { Conferma(false); });
    connect(ok_vuo, &QPushButton::clicked, this, [this] { Conferma(true); });
    Form_Load();
}

void FormProva::Form_Load()
{
    v_.FinestraDocumento = control::GetParent(v_.FinestraRiga);
    servizivuoti::NDecValori = 2;
    if (v_.TipoInput == 1) {
        Contenitori->setText(QStringLiteral("Quantità"));
        cart->setToolTip(QStringLiteral("Quantità da fatturare"));
        molt->clear();
        PezziXCont->setText(QStringLiteral("N.Colli"));
        pz->setToolTip(QStringLiteral("N.ro colli o contenitori"));
    }
    const ArticoloRiga a = v_.articoloRiga();
    // For type 0 the pieces of a packaged or per-package article cannot be edited here.
    if (v_.TipoInput == 0 && (a.confezionato || a.perCollo))
        Disabilita(pz);
    else
        Evidenzia(pz);
    Evidenzia(cart);
    // Read before the boxes are filled, because it decides both the locked case and whether cart
    // starts blank.
    const bool quantitaZero = NumeroIniziale(v_.QtaRiga) == 0;
    // A changed type 0 row with zero quantity, in document types 4 and 5, is locked at 0; Conferma
    // tests the same condition to leave it at zero.
    if (quantitaZero && v_.RigaInVariazione == 1 && v_.TipoInput == 0 &&
        (v_.TipoDocumento == 4 || v_.TipoDocumento == 5)) {
        v_.PezziRiga = QStringLiteral("0");
        cart->setText(QStringLiteral("0"));
        Disabilita(pz);
        Disabilita(cart);
    }
    if (v_.GestioneVuotiAttiva == 0 || v_.TipoDocumento == 3) {
        ok_vuo->setVisible(false);
        ok_vuo->setEnabled(false);
    }
    pz->setText(v_.PezziRiga);
    // A zero quantity is not shown. The blank box then counts as 1 on confirmation, while "12.5"
    // is shown as "12,5".
    if (!quantitaZero) {
        const qsizetype punto = v_.QtaRiga.indexOf(u'.');
        if (punto >= 0)
            v_.QtaRiga[punto] = u',';
        cart->setText(v_.QtaRiga.trimmed());
    }
    adjustSize();
    CentraForm(this);
}

void FormProva::cart_LostFocus()
{
    if (CartValido(cart->text()))
        return;
    ui::beep();
    cart->clear();
    rimettiFuoco(cart);
}

// An empty or zero quantity becomes 1, except on the locked zero row, whose QtaRiga and PezziRiga
// stay as they were.
void FormProva::Conferma(bool conVuoti)
{
    QString t = cart->text();
    if (t.isEmpty())
        t = QStringLiteral("1");
    const bool resta = NumeroLocale(t) == 0 && v_.RigaInVariazione == 1 && v_.TipoInput == 0 &&
                       (v_.TipoDocumento == 4 || v_.TipoDocumento == 5);
    if (!resta) {
        const qsizetype punto = t.indexOf(u'.');
        if (punto >= 0)
            t[punto] = u',';
        if (NumeroLocale(t) == 0)
            t = QStringLiteral("1");
        v_.QtaRiga = t;
        v_.PezziRiga = pz->text();
        // Zero pieces would cancel the product for type 0, so they become 1; for type 1 this box
        // holds packages and may stay empty.
        if (NumeroIniziale(v_.PezziRiga) == 0 && v_.TipoInput == 0)
            v_.PezziRiga = QStringLiteral("1");
    }
    // Plain OK withdraws an earlier request for empties; the other button raises it only while
    // their handling is active.
    if (!conVuoti)
        v_.RichiestaVuoti = 0;
    else if (v_.GestioneVuotiAttiva == 1)
        v_.RichiestaVuoti = 1;
    CreaRigaQuantita();
    accept();
}

void FormProva::CreaRigaQuantita()
{
    RigaQuantita r{v_.TipoInput, v_.TipoDocumento, v_.ArticoloVuoto != 0, v_.QtaRiga, v_.PezziRiga};
    // The namespace is needed: the bare name would find this method and call it again. The
    // quantities are then taken back from r for the notification that follows.
    velmadoc::CreaRigaQuantita(v_.RigaDoc, r, v_.opzioniRiga2(), v_.articoloRiga());
    v_.QtaRiga = r.QtaRiga;
    v_.PezziRiga = r.PezziRiga;
    v_.RigaNuovaConfermata();
}

}  // namespace cellarix::velmadoc
