/*
 * Turns up to eight typed measure lines into the quantity of one document row. The constructor
 * builds and wires the boxes, then Form_Load fills them from the row text held by VasVb. Leaving a
 * measure box checks its number and recomputes TotaleQta, so the total follows the lines.
 * Confirmation refuses a zero total, otherwise it writes the boxes back into the fixed columns of
 * v_.RigaDoc and closes the dialog. VasVb is held by reference and carries the data both ways, so
 * it must outlive the dialog.
 */
#include "VELMADOC/forms/FormMisure.h"

#include "VELMADOC/Quantita.h"
#include "VELMADOC/Righe.h"
#include "VELMADOC/forms/CampiRiga.h"
#include "VELMADOC/forms/VasVb.h"
#include "platform/control/Vasocx32.h"
#include "platform/ui/Ui.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/Fuoco.h"
#include "shared/helpers/ControllaNumero.h"
#include "shared/text/VbText.h"
#include "vuoti/Servizi.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace cellarix::velmadoc {

FormMisure::FormMisure(VasVb& vasvb, QWidget* parent) : QDialog(parent), v_(vasvb)
{
    setObjectName(QStringLiteral("FORM_MISURE"));
    setWindowTitle(QStringLiteral("Immissione Misure"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* cornice = new QGroupBox(QStringLiteral("Inserimento delle Misure"));
    auto* griglia = new QGridLayout(cornice);
    const char* intestazioni[] = {"N. Pezzi", "Base", "Altezza", "Profondità"};
    for (int c = 0; c < 4; ++c)
        griglia->addWidget(new QLabel(QString::fromUtf8(intestazioni[c])), 0, c);
    // Pointers to the four member arrays let one loop create the boxes and store them in the
    // members; grid row 0 is taken by the headings, hence i + 1.
    std::array<std::array<QLineEdit*, 8>*, 4> colonne = {&Pezzi, &Base, &Altezza, &Profond};
    const char* nomi[] = {"Pezzi", "Base", "Altezza", "Profond"};
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < 8; ++i) {
            auto* campo = new QLineEdit;
            campo->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(nomi[c])).arg(i));
            (*colonne[c])[i] = campo;
            griglia->addWidget(campo, i + 1, c);
        }
    }
    layout->addWidget(cornice);

    auto* articolo = new QGroupBox(QStringLiteral("Articolo in Lavorazione"));
    auto* griglia2 = new QGridLayout(articolo);
    RigaUnoArt = new QLineEdit;
    RigaUnoArt->setObjectName(QStringLiteral("RigaUnoArt"));
    RigaDueArt = new QLineEdit;
    RigaDueArt->setObjectName(QStringLiteral("RigaDueArt"));
    TotaleQta = new QLineEdit;
    TotaleQta->setObjectName(QStringLiteral("TotaleQta"));
    Label5 = new QLabel;
    Label5->setObjectName(QStringLiteral("Label5"));
    griglia2->addWidget(RigaUnoArt, 0, 0, 1, 3);
    griglia2->addWidget(RigaDueArt, 1, 0, 1, 3);
    griglia2->addWidget(TotaleQta, 2, 1);
    griglia2->addWidget(Label5, 2, 2);
    layout->addWidget(articolo);
    StampaSuFattura = new QCheckBox(QStringLiteral("Stampa Misure su Fattura"));
    StampaSuFattura->setObjectName(QStringLiteral("StampaSuFattura"));
    layout->addWidget(StampaSuFattura);
    Misure_ok = new QPushButton(QStringLiteral("Conferma"));
    Misure_ok->setObjectName(QStringLiteral("Misure_ok"));
    Misure_ok->setAutoDefault(false);
    layout->addWidget(Misure_ok);

    // Tab goes along each measure line as Enter does, then to the confirmation.
    QList<QWidget*> ordine;
    for (int i = 0; i < 8; ++i)
        ordine << Pezzi[i] << Base[i] << Altezza[i] << Profond[i];
    // The last fields stand in the chain even when Form_Load gives them ClickFocus; Tab then
    // passes over them and goes from the last depth to the check box.
    ordine << RigaUnoArt << RigaDueArt << TotaleQta << StampaSuFattura << Misure_ok;
    for (qsizetype i = 1; i < ordine.size(); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);

    for (int i = 0; i < 8; ++i) {
        // The tab reason makes the line edit select its whole text, so typing replaces the old
        // number.
        const auto vaiA = [](QLineEdit* campo) { return [campo] { campo->setFocus(Qt::TabFocusReason); }; };
        // Enter on an empty pieces box stays there: a line is started by its piece count.
        InstallaTasti(Pezzi[i], kTastiNumero, true, [this, i] {
            if (!Pezzi[i]->text().isEmpty())
                Base[i]->setFocus(Qt::TabFocusReason);
        });
        InstallaTasti(Base[i], kTastiNumero, true, vaiA(Altezza[i]));
        // The height drops a wrong key without a beep.
        InstallaTasti(Altezza[i], kTastiNumero, false, vaiA(Profond[i]));
        // Enter on a depth opens the next line; on the eighth it presses the confirmation.
        InstallaTasti(Profond[i], kTastiNumero, true,
                      i < 7 ? vaiA(Pezzi[i + 1]) : std::function<void()>([this] { Misure_ok->click(); }));
        InstallaUscita(Pezzi[i], [this, i] { MisuraUscita(Pezzi, i); });
        InstallaUscita(Base[i], [this, i] { MisuraUscita(Base, i); });
        InstallaUscita(Altezza[i], [this, i] { MisuraUscita(Altezza, i); });
        InstallaUscita(Profond[i], [this, i] { MisuraUscita(Profond, i); });
    }
    // Enter confirms only a total that reads as a number other than 0; otherwise the focus stays
    // here.
    InstallaTasti(TotaleQta, kTastiNumero, true, [this] {
        const auto q = vb::CDbl(TotaleQta->text().trimmed());
        if (q && *q != 0)
            Misure_ok->click();
    });
    InstallaUscita(TotaleQta, [this] { TotaleQta_LostFocus(); });
    InstallaUscita(RigaUnoArt, {});
    InstallaUscita(RigaDueArt, {});
    connect(Misure_ok, &QPushButton::clicked, this, &FormMisure::Misure_ok_Click);
    Form_Load();
}

void FormMisure::Form_Load()
{
    v_.FinestraDocumento = control::GetParent(v_.FinestraRiga);
    servizivuoti::NDecValori = 2;
    // Dots are dropped as thousands separators, so "1.250,5" becomes "1250,5". The change is made
    // in the shared QtaRiga, not just in the box.
    if (!v_.QtaRiga.trimmed().isEmpty())
        v_.QtaRiga.remove(u'.');
    TotaleQta->setText(v_.QtaRiga);
    // A column of 0 means that this document type has no such field; the unit and first
    // description are tested for it before they are read or written.
    const ColonneEvento c = ColonneDiTipo(v_.TipoDocumento);
    if (c.unitaMisura)
        Label5->setText(colonne(v_.RigaDoc, c.unitaMisura, 2));
    // The row texts of commitments and of documents made from them carry no first description line.
    if (c.descrizione1)
        RigaUnoArt->setText(colonne(v_.RigaDoc, c.descrizione1, 30));
    else
        Disabilita(RigaUnoArt);
    // Trailing blanks only: a description may begin with blanks of its own.
    const auto senzaCoda = [](QString t) {
        while (t.endsWith(u' '))
            t.chop(1);
        return t;
    };
    RigaUnoArt->setText(senzaCoda(RigaUnoArt->text()));
    RigaDueArt->setText(senzaCoda(colonne(v_.RigaDoc, c.descrizione2, 30)));
    // On a row being changed the measure boxes are closed, so no exit from them can recompute the
    // total over the quantity already on the row.
    const bool variazione = v_.RigaInVariazione == 1;
    for (auto* colonna : {&Pezzi, &Base, &Altezza, &Profond})
        for (QLineEdit* campo : *colonna)
            if (variazione)
                Disabilita(campo);
    if (variazione)
        StampaSuFattura->setEnabled(false);
    // With the measures closed, Tab must reach the total and descriptions; on a new row they take
    // the focus by mouse alone.
    for (QLineEdit* campo : {TotaleQta, RigaUnoArt, RigaDueArt})
        campo->setFocusPolicy(variazione ? Qt::StrongFocus : Qt::ClickFocus);
    adjustSize();
    CentraForm(this);
}

// Sums the raw texts of all eight lines by the rule for the input type and overwrites TotaleQta,
// including a value typed there by hand.
void FormMisure::CalcolaTotaleMisure()
{
    Misure righe;
    for (int i = 0; i < 8; ++i)
        righe[i] = {Pezzi[i]->text(), Base[i]->text(), Altezza[i]->text(), Profond[i]->text()};
    TotaleQta->setText(ScriviNumero(TotaleMisure(righe, v_.TipoInput)));
}

// The column is recognised by the address of its member array, so callers must pass the members
// themselves, not copies.
void FormMisure::MisuraUscita(std::array<QLineEdit*, 8>& colonna, int i)
{
    QLineEdit* campo = colonna[i];
    // Leaving a base or height supplies a missing piece count, even if that box is itself empty:
    // base 2,5 with no pieces counts as 1 piece. It comes before the sum so that the total
    // includes it.
    if ((&colonna == &Base || &colonna == &Altezza) && Pezzi[i]->text().isEmpty())
        Pezzi[i]->setText(QStringLiteral("1"));
    QString t = campo->text().trimmed();
    if (!t.isEmpty()) {
        int16_t errore = 0;
        ControllaNumero(t, errore);
        if (errore) {
            ui::beep();
            campo->clear();
            rimettiFuoco(campo);
        } else {
            campo->setText(t);
        }
    }
    // Runs after a refused number too, so the total then reflects the emptied box. Depth enters
    // the sum for type 4, so with type 3 leaving it recomputes nothing.
    if (&colonna != &Profond || v_.TipoInput == 4)
        CalcolaTotaleMisure();
}

// An empty or zero total becomes 1, for example "0,00". Text that is no number fails the first
// test, is refused with a beep and takes the focus back.
void FormMisure::TotaleQta_LostFocus()
{
    QString t = TotaleQta->text().trimmed();
    const auto valore = vb::CDbl(t);
    if (t.isEmpty() || (valore && *valore == 0)) {
        TotaleQta->setText(QStringLiteral("1"));
        return;
    }
    int16_t errore = 0;
    ControllaNumero(t, errore);
    const auto letto = vb::CDbl(t);
    if (errore || !letto || *letto == 0) {
        ui::beep();
        TotaleQta->clear();
        rimettiFuoco(TotaleQta);
        return;
    }
    TotaleQta->setText(t);
}

// The confirmation can also come from Enter on the last depth, without TotaleQta being visited, so
// zero is tested again here.
void FormMisure::Misure_ok_Click()
{
    if (std::fabs(NumeroLocale(TotaleQta->text())) == 0) {
        rimettiFuoco(TotaleQta);
        return;
    }
    CreaRigaCorpoMisure();
    accept();
}

// RigaNuovaConfermata comes last because the measures, article code, print flag and row text must
// already be in VasVb when it runs.
void FormMisure::CreaRigaCorpoMisure()
{
    for (int i = 0; i < 8; ++i)
        v_.MisureRighe[i] = {Pezzi[i]->text(), Base[i]->text(), Altezza[i]->text(), Profond[i]->text()};
    // The sign as the locale reads it: -0,5 stays negative.
    const double q = NumeroLocale(TotaleQta->text());
    const ColonneEvento c = ColonneDiTipo(v_.TipoDocumento);
    v_.CodArtRiga = colonne(v_.RigaDoc, c.articolo, 13);
    v_.StampaMisureSuFattura = StampaSuFattura->isChecked() ? 1 : 0;
    // The amount is written with the two decimals that Form_Load put in NDecValori.
    ScriviQuantitaImporto(v_.RigaDoc, c, q, servizivuoti::NDecValori);
    // Both descriptions are padded or cut to exactly 30 characters, so the columns after them keep
    // their place.
    if (c.descrizione1)
        poniColonne(v_.RigaDoc, c.descrizione1, 30, vb::padCut(RigaUnoArt->text(), 30));
    poniColonne(v_.RigaDoc, c.descrizione2, 30, vb::padCut(RigaDueArt->text(), 30));
    v_.RigaNuovaConfermata();
}

}  // namespace cellarix::velmadoc
