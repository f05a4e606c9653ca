/*
 * Two dialogs that load slots of a 41-text array of transport data into boxes and write them back
 * only when Ok is pressed; closing them otherwise changes nothing. Each describes its boxes in a
 * static table, from which caselle builds the framed rows and the date box, and its constructor
 * then fills them from dati_. CmdOK_Click mirrors that loading slot by slot, so a change to one
 * needs the same change in the other. Slots 5, 6 and 15 appear in both dialogs, so a text saved in
 * one shows up in the other when both work on the same array.
 */
#include "VELMPDOC/forms/AltriPar.h"

#include "platform/ui/Ui.h"
#include "shared/forms/AdattaSchermo.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Convenzioni.h"
#include "shared/helpers/ControllaData.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cellarix::velmpdoc {

namespace {

// One row of a dialog. Rows with the same cornice share a frame, and the titles are compared as
// whole texts, so a single different blank opens a second frame.
struct Casella {
    // Place in the list that caselle returns and number in the box's object name; within a table
    // the values must run from 0 to n - 1 without repeats.
    int indice;
    // Slot of the data array the box stands for.
    int posizione;
    const char* cornice;
    const char* etichetta;
};

// AltriPar loads and saves by box number and does not look at posizione, so here the two numbers
// must stay equal.
const Casella kAltriPar[] = {
    {0, 0, "7 - Destinatario", "Rag.Soc."},
    {1, 1, "7 - Destinatario", "Indirizzo"},
    {2, 2, "7 - Destinatario", "Cap. Ciità"},
    {3, 3, "7 - Destinatario", "Luogo Con.1"},
    {4, 4, "7 - Destinatario", "Luogo Con.2"},
    {5, 5, "8 - Autorità competente del luogo di spedizione", "Autorità R 1  "},
    {6, 6, "8 - Autorità competente del luogo di spedizione", "Autorità R 2"},
    {7, 7, "9 - Trasportatore", "Rag.Soc."},
    {8, 8, "9 - Trasportatore", "Indirizzo"},
    {9, 9, "9 - Trasportatore", "Cap. Ciità"},
    {10, 10, "10 -Garanzia", "Garanzia"},
    {11, 11, "11 - Altri Dati Relativi al trasporto", "Altri Dati"},
    {12, 12, "14 - Rappresentante", "Rappr."},
    {13, 13, "15 /16/17- Luogo/Data Spedizione/Durata del Viaggio", "15-Luogo "},
    {14, 14, "15 /16/17- Luogo/Data Spedizione/Durata del Viaggio", "17-Durata"},
};

// The slots do not follow the order on screen: box 5 goes to slot 22 and box 7 to slot 19. Slots
// 15, 23, 24 and 25 are missing because the date box and the three lists hold them.
const Casella kParDoco[] = {
    {0, 5, "4 - Autorità competente del luogo di partenza", "Uff.Periferico"},
    {1, 6, "4 - Autorità competente del luogo di partenza", "Via n. cap"},
    {2, 16, "5 - Indicazioni Relative al Trasporto", "Mezzo Trasp."},
    {3, 17, "5 - Indicazioni Relative al Trasporto", "Matric./Targa"},
    {4, 18, "5 - Indicazioni Relative al Trasporto", "Luogo In.Trasp."},
    {5, 22, "5 - Indicazioni Relative al Trasporto", "Ora In. Trasp."},
    {6, 26, "8 - Designazione del prodotto", "Tit.Alcolometr."},
    {7, 19, "10 - Indicazioni Complementari prescritte dallo stato Membro Sped.", "Indic. Riga 1"},
    {8, 20, "10 - Indicazioni Complementari prescritte dallo stato Membro Sped.", "Indic. Riga 2"},
    {9, 21, "   - Nome del firmatario", "Nome "},
};

// The chosen entry is saved as its whole text, number included, so rewording one changes what new
// documents store but not the texts already saved.
const char* const kProdotti[] = {
    "01 - Uve Fresche", "02 - Mosto di Uve", "03 - Mosto di Uve parzialmente fermentato",
    "04 - Mosto di Uve Parzialmente Fermentato, ottenuto con uve parzialmente appassite",
    "05 - Mosto di Uve Fresche mutizzato con alcole", "06 - Mosto di Uve Concentrato ",
    "07 - Mosto di Uve Concentrato rettificato", "08 - Succo di Uva ", "09 - Succo di Uva Concentrato", "10 - Vino",
    "11 - Vino Nuovo ancora in fermentazione", "12 - Vino Atto a diventare vino da tavola", "13 - Vino da Tavola",
    "14 - V.Q.P.R.D.", "15 - Vino Liquoroso", "16 - Vino Spumante", "17 - Vino Spumante Gassificato",
    "18 - Vino Frizzante", "19 - Vino Frizzante Gassificato", "20 - Feccia di Vino", "21 - Vinaccia",
    "22 - Vinello", "23 - Vino Alcolizzato", "24 - Altro"};

// Ten entries; the long ones are two adjacent literals joined into one, so a comma between the
// halves would make an extra entry.
const char* const kManipolazioni[] = {
    "0 - Il Prodotto non è stato oggetto di alcuna manipolazione ",
    "1 - Il prodotto è stato arricchito",
    "2 - Il Prodotto è stato acidificato",
    "3 - Il Rprodotto è stato discacidificato",
    "4 - Il Prodotto è stato dolcificato",
    "5 - Il Prodotto è stato oggetto di una aggiunta di Alcol",
    "6 - Al Prodotto è stato aggiunto un prodotto originario di una unità geografica diversa da quella indicata "
    "nella designazione  ",
    "7 - Al Prodotto è stato aggiunto un prodotto provenniente da una varietà di vite diversa da quella indicata "
    "nella designazione",
    "8 - Al Prodotto è stato aggiunto un prodotto raccolto nel corso di un anno diverso da quello indicato nella "
    "designazione",
    "9 - Altre da Specificare"};

// The boxes of the table in their frames, in the order given; the date box in the frame named.
QList<QLineEdit*> caselle(QDialog* form, QVBoxLayout* layout, const Casella* tab, int n, CampoData*& data,
                          const char* corniceData, const char* etichettaData, QList<QPair<QString, QWidget*>> altri = {})
{
    // Sized up front because each box is put at its own indice, not appended.
    QList<QLineEdit*> boxes(n);
    QMap<QString, QGridLayout*> cornici;
    // A frame is made the first time its title is asked for, so frames stand in the order in which
    // the table first names them.
    const auto griglia = [&](const QString& titolo) {
        if (!cornici.contains(titolo)) {
            auto* g = new QGroupBox(titolo, form);
            layout->addWidget(g);
            cornici[titolo] = new QGridLayout(g);
        }
        return cornici[titolo];
    };
    for (int i = 0; i < n; ++i) {
        QGridLayout* g = griglia(QString::fromUtf8(tab[i].cornice));
        auto* c = new QLineEdit(form);
        c->setObjectName(QStringLiteral("Destinatario_%1").arg(tab[i].indice));
        c->setMinimumWidth(320);
        // The row count is the next row to use, which lets several calls add to the same frame
        // without keeping a counter.
        const int r = g->rowCount();
        g->addWidget(new QLabel(QString::fromUtf8(tab[i].etichetta), form), r, 0);
        g->addWidget(c, r, 1);
        boxes[tab[i].indice] = c;
        installaCampo(c, nullptr);
    }
    // data is the dialog's own pointer, set through the reference; the dialog can use it once
    // caselle has returned.
    data = new CampoData(form, QLatin1Char(' '));
    data->setObjectName(QStringLiteral("DataSpedizione"));
    // The title must match one in the table for the date to join that frame; it then comes below
    // the boxes already there.
    QGridLayout* g = griglia(QString::fromUtf8(corniceData));
    const int r = g->rowCount();
    g->addWidget(new QLabel(QString::fromUtf8(etichettaData), form), r, 0);
    g->addWidget(data, r, 1);
    Campo controllo;
    // The lambda takes a copy of the pointer, since it runs long after the parameter is gone. An
    // empty date, just "/  /" when trimmed, is accepted; a wrong one gives the message and brings
    // the focus back to the box.
    controllo.uscita = [data] {
        if (data->testo().trimmed() != QLatin1String("/  /") && !ControllaData(data->testo())) {
            ui::messageBox(QStringLiteral("Data Spedizione errata"), QString(), ui::Buttons::OK, ui::Icon::None);
            data->setFocus(Qt::OtherFocusReason);
        }
    };
    installaCampo(data, nullptr, controllo);
    for (const auto& [etichetta, w] : altri) {
        // Extra rows go under this one title, which matches the frame of the alcohol content box
        // in kParDoco.
        QGridLayout* gg = griglia(QStringLiteral("8 - Designazione del prodotto"));
        const int rr = gg->rowCount();
        gg->addWidget(new QLabel(etichetta, form), rr, 0);
        gg->addWidget(w, rr, 1);
        installaCampo(w, nullptr);
    }
    return boxes;
}

QPushButton* bottoneOk(QDialog* form, QVBoxLayout* layout)
{
    auto* ok = new QPushButton(QStringLiteral("&Ok"), form);
    ok->setObjectName(QStringLiteral("CmdOK"));
    // Inside a dialog a push button is otherwise auto-default, and Enter in a text box would press
    // Ok and close it.
    ok->setAutoDefault(false);
    layout->addWidget(ok);
    return ok;
}

QComboBox* combo(QDialog* form, const char* nome)
{
    auto* c = new QComboBox(form);
    c->setObjectName(QString::fromLatin1(nome));
    // Editable, so a saved text that is no longer in the list can still be shown and kept.
    c->setEditable(true);
    c->setMinimumWidth(320);
    return c;
}

}  // namespace

AltriPar::AltriPar(std::array<QString, 41>& DatiTrasporto, QWidget* parent) : QDialog(parent), dati_(DatiTrasporto)
{
    setObjectName(QStringLiteral("AltriPar"));
    setWindowTitle(QStringLiteral("Altri parametri relativi al trasporto"));
    auto* layout = new QVBoxLayout(this);
    Destinatario = caselle(this, layout, kAltriPar, 15, DataSpedizione,
                           "15 /16/17- Luogo/Data Spedizione/Durata del Viaggio", "16-Data");
    connect(bottoneOk(this, layout), &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    // Box k is slot k here, for the 15 rows of the table.
    for (int k = 0; k <= 14; ++k)
        Destinatario[k]->setText(dati_[size_t(k)]);
    DataSpedizione->setText(dati_[15]);
    // The size is settled first, then fitted to the screen, and the form is centred last because
    // its position depends on the final size.
    adjustSize();
    AdattaAlloSchermo(*this);
    CentraForm(this);
}

void AltriPar::CmdOK_Click()
{
    for (int k = 0; k <= 14; ++k)
        dati_[size_t(k)] = Destinatario[k]->text();
    // The date is saved as the box gives it, so an empty one is stored with its slashes.
    dati_[15] = DataSpedizione->testo();
    accept();
}

ParDoco::ParDoco(std::array<QString, 41>& DatiTrasporto, const std::array<QString, 101>& TabellaZoneViticole,
                 QWidget* parent)
    : QDialog(parent), dati_(DatiTrasporto)
{
    setObjectName(QStringLiteral("ParDoco"));
    setWindowTitle(QStringLiteral("Altre Notizie per stampa DOCO"));
    // The lists are made before caselle, which needs the pointers to place them in their rows;
    // their entries can be added later.
    Prodotto = combo(this, "Prodotto");
    ZonaViticola = combo(this, "ZonaViticola");
    Manipolazioni = combo(this, "Manipolazioni");
    auto* layout = new QVBoxLayout(this);
    Destinatario = caselle(this, layout, kParDoco, 10, DataSpedizione, "5 - Indicazioni Relative al Trasporto",
                           "Data In.Trasp.",
                           {{QStringLiteral("Codice Prod."), Prodotto},
                            {QStringLiteral("Zona Viticola"), ZonaViticola},
                            {QStringLiteral("Manipolazioni"), Manipolazioni}});
    connect(bottoneOk(this, layout), &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    for (const char* p : kProdotti)
        Prodotto->addItem(QString::fromUtf8(p));
    for (const char* p : kManipolazioni)
        Manipolazioni->addItem(QString::fromUtf8(p));
    // The table is filled from the start, and the first empty text ends it; entries after a gap
    // are not offered.
    for (const QString& z : TabellaZoneViticole) {
        if (z.isEmpty())
            break;
        ZonaViticola->addItem(z);
    }
    // Goes through posizione, as the save does: box 2 shows slot 16.
    for (int k = 0; k < 10; ++k)
        Destinatario[k]->setText(dati_[size_t(kParDoco[k].posizione)]);
    DataSpedizione->setText(dati_[15]);
    // Adding the first entry to an empty list already selects it, so the saved text must be set
    // after filling. When nothing was saved the first entry is shown, and pressing Ok stores it
    // even if untouched: an empty slot 23 becomes "01 - Uve Fresche". A list without entries stays
    // empty.
    const auto testo = [](QComboBox* c, const QString& t) {
        c->setEditText(t);
        if (t.isEmpty() && c->count() > 0) {
            c->setCurrentIndex(0);
            c->setEditText(c->itemText(0));
        }
    };
    testo(Prodotto, dati_[23]);
    testo(ZonaViticola, dati_[24]);
    testo(Manipolazioni, dati_[25]);
    adjustSize();
    CentraForm(this);
}

void ParDoco::CmdOK_Click()
{
    for (int k = 0; k < 10; ++k)
        dati_[size_t(kParDoco[k].posizione)] = Destinatario[k]->text();
    dati_[15] = DataSpedizione->testo();
    // In an editable list currentText is what stands in the box, typed or chosen, so free text is
    // saved too.
    dati_[23] = Prodotto->currentText();
    dati_[24] = ZonaViticola->currentText();
    dati_[25] = Manipolazioni->currentText();
    accept();
}

}  // namespace cellarix::velmpdoc
