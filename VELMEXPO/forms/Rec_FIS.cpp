/*
 * Edits the fixed records of one dealer, stored as three long texts cut by field width, plus a
 * check box. Tables of widths and captions drive the building of the fields, and the same widths
 * are used to split a stored record and to join it again, so both directions depend on the order
 * of the tables. The constructor builds the window and loads it, carica() and mostra() fill the
 * fields, and voci() turns them back into values. OK saves through mostrati_; on a conflict it
 * shows the changed keys and stays open.
 */
#include "VELMEXPO/forms/Rec_FIS.h"

#include "VELMEXPO/Parametri.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/AdattaSchermo.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/text/VbText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace cellarix::velmexpo {

namespace {

// One field of a fixed record. The width is the typing limit as well as the space taken in the
// stored text, so changing it, or the order of a table, moves the fields that follow in records
// already stored.
struct Campo05 {
    int larghezza;
    const char* didascalia;
    const char* suggerimento;
};

// Six fields totalling 106 characters, or 109 with the three-letter tag in front.
const Campo05 kBGM[] = {
    {35, "Identificativo mittente(35)", "Partita Iva del Mittente"},
    {4, "Qualificatore Mitt.(04)", "Identificativo = ZZ"},
    {14, "Identificativo Rev.Ro(14)", "Identificativo Reverse Routing"},
    {35, "Identificativo Destinat.(35)", "Partita Iva del Destinatario"},
    {4, "Qualificatore Dest.(04)", "Identificativo = ZZ"},
    {14, "Identificativo Rev.Ro(14)", "Identificativo Reverse Routing"},
};
// An empty caption marks a field that continues the one above, as province, postal code and
// country do after the city. Each still takes its own row and its own place in the record.
const Campo05 kNAS[] = {
    {17, "Identificativo Fornitore(17)", "Partita Iva del Fornitore"},
    {3, "Tipo Fornitore(03)", "Identificativo = VA"},
    {70, "Rag.Sociale Fornitore(70)", "Ragione sociale del Fornitore"},
    {70, "Indirizzo (70)", "Indirizzo del Fornitore"},
    {35, "Città-Pr-Cap.(35-9-9-3)", "Città del fornitore"},
    {9, "", "Provincia del fornitore"},
    {9, "", "CAP del fornitore"},
    {3, "", "Nazione del fornitore"},
    {35, "P.Iva Nazionale(35)", "Partita Iva Nazionale"},
    {35, "Trib. di registrazione(35)", "Tribunale di registrazione"},
    {35, "Licenza+Reg+Capitale(35)", "Numero di licenza Import/Export"},
    {35, "", "Numero Registrazione Camera Commercio"},
    {35, "", "Capitale Sociale"},
};
const Campo05 kNAI[] = {
    {17, "Ident. Intestata Fatt.(17)", "Partita Iva dell'intestatario Fattura"},
    {3, "Tipo Intestatario(3)", "Identificativo = VA"},
    {70, "Rag.Sociale Intestat.(70)", "Ragione sociale dell'intestatario Fattura"},
    {70, "Indirizzo Intestatario (70)", "Indirizzo dell'intestatario Fattura"},
    {35, "Città-Pr-Cap.(35-9-9-3)", "Città dell'intestatario Fattura"},
    {9, "", "Provincia dell'intestatario Fattura"},
    {9, "", "CAP dell'intestatario Fattura"},
    {3, "", "Nazione dell'intestatario Fattura"},
    {35, "P.Iva Nazionale(35)", "Partita Iva Nazionale dell'intestatario Fattura"},
};

}  // namespace

// Fixes the section for the life of the dialog, builds the three groups from their tables and ends
// by loading the values.
Rec_FIS::Rec_FIS(QString FileParametri, QString CodFornitoreParRec, QWidget* parent)
    : QDialog(parent), FileParametri_(std::move(FileParametri)), sezione_(kPrefissoSezione + CodFornitoreParRec)
{
    setObjectName(QStringLiteral("Rec_FIS"));
    setWindowTitle(QStringLiteral("Tracciato dei Record Fissi "));
    setModal(true);
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));
    auto* layout = new QVBoxLayout(this);
    // Builds one group from a table. The table is taken by reference to the array, so its length
    // is known to the loop, and the fields enter the list in table order, which mostra() and
    // voci() follow.
    const auto gruppo = [&](const QString& titolo, const char* nome, const auto& campi, QList<QLineEdit*>& lista) {
        auto* g = new QGroupBox(titolo, this);
        auto* gl = new QGridLayout(g);
        int i = 0;
        for (const Campo05& c : campi) {
            // The box is about seven pixels per character plus ten, up to 420: width 35 gives 255,
            // while width 70 would give 500 and is held at 420.
            auto* e = campoTesto(g, QStringLiteral("%1_%2").arg(QLatin1String(nome)).arg(i).toLatin1().constData(), c.larghezza,
                                 std::min(420, c.larghezza * 7 + 10));
            gl->addWidget(new QLabel(QString::fromUtf8(c.didascalia), g), i, 0);
            gl->addWidget(e, i, 1);
            Campo o;
            o.suggerimento = QString::fromUtf8(c.suggerimento);
            // The padding is removed on entry, so the user edits the bare text, and put back on
            // leaving. The pointer and the width are captured by value because the handlers run
            // long after this loop.
            o.entrata = [e] { e->setText(e->text().trimmed()); };
            o.uscita = [e, w = c.larghezza] { e->setText(vb::padCut(e->text(), w)); };
            installaCampo(e, pannello, o);
            lista << e;
            ++i;
        }
        layout->addWidget(g);
    };
    gruppo(QStringLiteral("Record BGM - Informazioni Inizio documento"), "R_BGM", kBGM, R_BGM);
    gruppo(QStringLiteral("Record NAS - Informazioni sul Fornitore"), "R_NAS", kNAS, R_NAS);
    gruppo(QStringLiteral("Record NAI - Informazioni sull'Intestatario della Fattura"), "R_NAI", kNAI, R_NAI);
    auto* altre = new QGroupBox(QStringLiteral("Altre Impostazioni fisse"), this);
    auto* la = new QVBoxLayout(altre);
    Cod_Neg_Fax_Vastro = new QCheckBox(QStringLiteral("Codice Negozio da N.ro Fax di Vastro"), altre);
    Cod_Neg_Fax_Vastro->setObjectName(QStringLiteral("Cod_Neg_Fax_Vastro"));
    la->addWidget(Cod_Neg_Fax_Vastro);
    layout->addWidget(altre);
    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("CmdOK"));
    ok->setAutoDefault(false);
    layout->addWidget(ok, 0, Qt::AlignRight);
    layout->addWidget(pannello);
    connect(ok, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    // Reacts to clicked, which setChecked() does not emit, so loading the box does not put this
    // explanation in the panel.
    connect(Cod_Neg_Fax_Vastro, &QCheckBox::clicked, this, [this] {
        pannello->setCaption(QStringLiteral("Se attivato, sul file viene riportato come identificati del negozio il codice caricato sul "
                                            "campo FAX del destinatario della merce"));
    });
    adjustSize();
    AdattaAlloSchermo(*this);
    CentraForm(this);

    // Comes last because it fills the fields and the box created above.
    carica();
}

// Fills the window from the dealer's section and records what it shows. If the dealer has no
// Cod_Fornit_Brem value, it gives a message and returns with the fields still empty.
void Rec_FIS::carica()
{
    // The four keys from one read, the one the save compares with.
    mostrati_.leggi(FileParametri_);
    const QString voce = mostrati_.valore(sezione_, QStringLiteral("Cod_Fornit_Brem"));
    if (voce.trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Il Fornitore indicato non esiste."), QStringLiteral("Impossibile Continuare"), ui::Buttons::YesNo);
        return;
    }
    if (voce.contains(QLatin1Char('|')))
        setWindowTitle(QStringLiteral("Tracciato dei Record Fissi  ") + voce.section(QLatin1Char('|'), 1));
    for (const char* k : {"Cod_Neg_Fax", "Record_BGM", "Record_NAS", "Record_NAI"})
        mostra(QLatin1String(k), mostrati_.valore(sezione_, QLatin1String(k)));
    // The comparison values come from voci() and not from the raw text. A stored record shorter
    // than its full width is padded by it, and OK builds the same padded text again if nothing is
    // edited.
    mostrati_.mostrati(voci());
}

// Puts one stored value into its controls, both at loading and after a conflict. It must be given
// one of the four keys of voci(), since a key it does not recognise is treated as Record_NAI.
void Rec_FIS::mostra(const QString& chiave, const QString& testo)
{
    if (chiave == QLatin1String("Cod_Neg_Fax")) {
        double fax = 0;
        try {
            fax = vb::Val(testo);
        } catch (const std::overflow_error&) {
        }
        // The box is checked for exactly 1. A number too large to convert leaves fax at 0 and so
        // unchecks it.
        Cod_Neg_Fax_Vastro->setChecked(fax == 1);
        return;
    }
    const QList<QLineEdit*>& campi = chiave == QLatin1String("Record_BGM")   ? R_BGM
                                     : chiave == QLatin1String("Record_NAS") ? R_NAS
                                                                             : R_NAI;
    // Starts after the three-letter tag. In Record_BGM the fields then begin at 3, 38, 42, 56, 91
    // and 95. Where the text is shorter, mid() returns an empty text, so the missing fields are
    // blanked and keep nothing from before.
    int pos = 3;
    for (QLineEdit* e : campi) {
        e->setText(testo.mid(pos, limiteDigitazione(e)));
        pos += limiteDigitazione(e);
    }
}

// Gives the four values for the fields as they stand, in the form that mostra() can split again:
// tag first, then the fields in list order.
QList<VoceParametro> Rec_FIS::voci() const
{
    // Every field at its width, entered or not, so each one keeps its place in the record.
    const auto unisci = [](const char* tag, const QList<QLineEdit*>& campi) {
        QString t = QLatin1String(tag);
        for (QLineEdit* e : campi)
            t += vb::padCut(e->text(), limiteDigitazione(e));
        return t;
    };
    return {{sezione_, QStringLiteral("Cod_Neg_Fax"), Cod_Neg_Fax_Vastro->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
            {sezione_, QStringLiteral("Record_BGM"), unisci("BGM", R_BGM)},
            {sezione_, QStringLiteral("Record_NAS"), unisci("NAS", R_NAS)},
            {sezione_, QStringLiteral("Record_NAI"), unisci("NAI", R_NAI)}};
}

// Saves and closes only when the values were written. In the other two cases the window stays
// open, so the user can look at it and press OK again.
void Rec_FIS::CmdOK_Click()
{
    const SalvataggioParametri esito = mostrati_.salva(voci());
    if (!esito.contese.isEmpty()) {
        // What the other workstation stored is shown; what was typed here on other keys stays.
        for (const VoceParametro& x : esito.cambiate)
            mostra(x.chiave, x.valore);
        // Must follow mostra(), because voci() reads the fields it has just changed. A record is a
        // single key, so showing the stored one replaces what was typed in any of its fields.
        mostrati_.rimostrati(voci());
        ui::beep();
        ui::messageBox(ParametriMostrati::Rifiuto(QStringLiteral("I record fissi"), FileParametri_, esito.contese), windowTitle(),
                       ui::Buttons::OK, ui::Icon::Exclamation);
        return;
    }
    if (!esito.scritto) {
        ui::beep();
        ui::messageBox(ParametriMostrati::NonScritti(QStringLiteral("I record fissi"), FileParametri_, esito), windowTitle(),
                       ui::Buttons::OK, ui::Icon::Exclamation);
        return;
    }
    accept();
}

}  // namespace cellarix::velmexpo
