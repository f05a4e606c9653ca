/*
 * Shows, edits and deletes the accounting figures of one article in one deposit, held as a CONBAK
 * record keyed by deposit, article code and the fixed text "000000". Leaving the article field
 * reads that record into conbak_ and the value fields; the Nuovo button saves changed values, then
 * clears the fields for the next article. The form keeps no flag for whether the record is on
 * file: an enabled Elimina button means that it is, and both saving and the question before it
 * depend on that. conbak_ and mostrati_ are filled together from the same read, so that a save can
 * tell typed values from untouched ones.
 */
#include "VELMTOOL/forms/VELMHIST.h"

#include "VELMTOOL/Articoli.h"
#include "VELMTOOL/Listini.h"
#include "VELMTOOL/forms/CampoNumerico.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/lookup/VBHelpF4.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/Fuoco.h"
#include "shared/host/Depositi.h"
#include "shared/host/Riscrittura.h"
#include "shared/host/UnitaEsclusiva.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"
#include "shared/text/VbText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

namespace cellarix::velmtool {

namespace Conbak = rec::RecConbak;
namespace Angart = rec::RecAngart;

namespace {

// One row of the form: the label, where its value lies in the CONBAK image, and how many decimals
// it shows. decimali 0 also marks the value as a whole number handled through the record's named
// field, not as a double at offset.
struct Voce {
    const char* etichetta;
    int offset;  // of the record's field; 48 is the date of the last sale, a whole number
    int decimali;
};
// The position in this table is the index of the field in Valore, so the order counts:
// recordDaiValori takes the date from index 10. Moving a row means changing that index too.
constexpr Voce kVoci[22] = {
    {"Giacenza Iniziale", 52, 5},        {"Valore Giacenza Iniziale", 60, 2}, {"Carichi Fornitore", 124, 5},
    {"Carichi Interni", 132, 5},         {"Altri Carichi", 140, 5},           {"Valore Carichi", 148, 2},
    {"Scarichi Vendita", 156, 5},        {"Scarichi Interni", 164, 5},        {"Altri Scarichi", 172, 5},
    {"Valore Venduto", 180, 2},          {"Data Ultima Vendita", 48, 0},      {"Fabbisogno Produzione", 68, 5},
    {"Quantità da produrre", 76, 5},     {"Quantità in Lavorazione", 84, 5},  {"Quantità Impegnato", 92, 5},
    {"Valore Impegnato", 100, 2},        {"Quantità Ordinato", 108, 5},       {"Valore Ordinato", 116, 2},
    {"Qta Carichi Precedenti", 196, 5},  {"Val. Carichi Precedenti", 204, 2}, {"Qta Scarichi Precedenti", 212, 5},
    {"Val. Scarichi Precedenti", 220, 2},
};

// Copies the bytes instead of casting the pointer because the offsets need not be aligned for a
// double: 52, for one, is no multiple of 8. The length is not checked, so r must reach at least
// offset + 8 bytes.
double leggiDouble(const QByteArray& r, int offset)
{
    double v = 0;
    std::memcpy(&v, r.constData() + offset, sizeof v);
    return v;
}

// The counterpart of leggiDouble, with the same precondition on the length. data() detaches a
// shared QByteArray first, so other copies of the same bytes keep their old value.
void scriviDouble(QByteArray& r, int offset, double v)
{
    std::memcpy(r.data() + offset, &v, sizeof v);
}

// Builds the format mask: 2 decimals give "###0.00", or "###,###0.00" with migliaia. Whole numbers
// do not come through here, since 0 decimals would leave a mask ending in a bare point.
QString formato(int decimali, bool migliaia)
{
    return (migliaia ? QStringLiteral("###,###0.") : QStringLiteral("###0.")) + QString(decimali, u'0');
}

const QString kTitoloArticoli = QStringLiteral("Creazione articoli di magazzino");

}  // namespace

// Builds the fields and wires their entry, exit and F4 handlers. It reads no file; the deposits
// and the state of the buttons come from Form_Load.
VELMHIST::VELMHIST(QWidget* parent) : Finestra(parent)
{
    setObjectName(QStringLiteral("VELMHIST"));
    setWindowTitle(QStringLiteral("Variazione Contabile Articoli su Storico"));

    auto* Frame1 = new QGroupBox(this);
    auto* g1 = new QGridLayout(Frame1);
    ComboDepositi = new QComboBox(Frame1);
    ComboDepositi->setObjectName(QStringLiteral("ComboDepositi"));
    Articolo = campoTesto(Frame1, "Articolo", 13, 130);
    DesArt = campoTesto(Frame1, "DesArt", 30, 260);
    DesArt->setFocusPolicy(Qt::NoFocus);
    g1->addWidget(new QLabel(QStringLiteral("Deposito"), Frame1), 0, 0);
    g1->addWidget(ComboDepositi, 0, 1, 1, 2);
    g1->addWidget(new QLabel(QStringLiteral("Articolo"), Frame1), 1, 0);
    g1->addWidget(Articolo, 1, 1);
    g1->addWidget(DesArt, 1, 2);

    auto* Frame2 = new QGroupBox(this);
    auto* g2 = new QGridLayout(Frame2);
    for (int i = 0; i < 22; ++i) {
        auto* etichetta = new QLabel(QString::fromUtf8(kVoci[i].etichetta), Frame2);
        etichetta->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Valore[i] = new CampoNumerico(Frame2, "Valore", false, 130);
        Valore[i]->setObjectName(QStringLiteral("Valore_%1").arg(i));
        Valore[i]->setAlignment(Qt::AlignRight);
        // Two blocks of 11 rows side by side, label then field: index 13 lands in row 2, with its
        // label in column 2 and its field in column 3.
        const int colonna = i < 11 ? 0 : 2;
        g2->addWidget(etichetta, i % 11, colonna);
        g2->addWidget(Valore[i], i % 11, colonna + 1);
        Campo c;
        // The text on entry is what Valore_Uscita compares with to decide whether the value was
        // changed.
        c.entrata = [this, i] {
            TestoPrecedente = Valore[i]->text();
            Valore[i]->selectAll();
        };
        c.uscita = [this, i] { Valore_Uscita(i); };
        installaCampo(Valore[i], nullptr, c);
    }

    Nuovo = pulsante(this, "Nuovo", QStringLiteral("&Nuovo"));
    Elimina = pulsante(this, "Elimina", QStringLiteral("&Elimina"));
    annulla = pulsante(this, "annulla", QStringLiteral("&Annulla"));
    auto* pulsanti = rigaPulsanti({Nuovo, Elimina, annulla});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    layout->addLayout(pulsanti);

    Campo articolo;
    // Going back to the article field starts the tracking of changes afresh.
    articolo.entrata = [this] { DatiModificati = false; };
    articolo.uscita = [this] { Articolo_Uscita(); };
    articolo.f4 = [this] { Articolo_F4(); };
    installaCampo(Articolo, nullptr, articolo);
    // activated fires only on a choice made by the user, not on setCurrentIndex, which is why
    // Form_Load sets DepositoScelto itself.
    connect(ComboDepositi, &QComboBox::activated, this, [this] { ComboDepositi_Click(); });
    connect(Nuovo, &QPushButton::clicked, this, [this] { Nuovo_Click(); });
    connect(Elimina, &QPushButton::clicked, this, [this] { Elimina_Click(); });
    connect(annulla, &QPushButton::clicked, this, [this] { reject(); });
}

// Returns false when avvia fails on one of the files, each paired here with its own message. Both
// buttons stay disabled until an article has been read.
bool VELMHIST::Form_Load()
{
    const auto file = [](const char* nome) {
        return QStringLiteral("Impossibile aprire il file ") + QLatin1String(nome) + QStringLiteral(" Vastro. Impossibile continuare.");
    };
    if (!avvia({{host::file::ANAGRA, file("ANAGRA di")},
                {host::file::CLIFOR, file("CLIFOR di")},
                {host::file::TABAZI, file("TABAZI di")},
                {host::file::ANGART, file("ANGART DI")},
                {host::file::CONART, file("CONART di")},
                {host::file::CONBAK, file("CONBAK di")},
                {host::file::ANGBAK, file("ANGBAK di")}}))
        return false;
    CaricaDepositi(handle(), *ComboDepositi);
    if (ComboDepositi->count() == 0) {
        ui::messageBox(QStringLiteral("Errore nella lettura dei Depositi; impossibile continuare "), windowTitle(),
                       ui::Buttons::OK, ui::Icon::Information);
        // With no deposits the list still gets one entry, so there is a current item; the deposit
        // code taken from it below is "999", the first three characters.
        ComboDepositi->addItem(QStringLiteral("9999"));
    }
    ComboDepositi->setCurrentIndex(0);
    DepositoScelto = ComboDepositi->currentText().left(3);
    Elimina->setEnabled(false);
    Nuovo->setEnabled(false);
    return true;
}

// Reads again only if the article field still shows the article last read. A code typed since then
// is left to Articolo_Uscita, which runs when the field is left.
void VELMHIST::ComboDepositi_Click()
{
    DepositoScelto = ComboDepositi->currentText().left(3);
    // The buttons and values stand for the article in the deposit shown: another deposit is read anew.
    if (!articoloLetto_.isEmpty() && Articolo->text().trimmed() == articoloLetto_)
        Articolo_Uscita();
}

void VELMHIST::Articolo_F4()
{
    QByteArray buffer(100, ' ');
    if (host::VBHelpF4(this, Articolo, 0, 1, host::RicercaArticoliDescrizione, buffer) > 0) {
        // The chosen line has fixed columns: the code in the first 13 characters, the description
        // in 30 characters from position 16. cp1252 has one byte per character, so byte and
        // character positions agree.
        const QString riga = cp1252::decode(buffer);
        Articolo->setText(riga.mid(0, 13).trimmed());
        DesArt->setText(riga.mid(16, 30));
    }
}

// Checks that the article exists, then looks for its CONBAK record in the chosen deposit. There
// are three outcomes: record found, key not on file (an empty form for a new record), or a read
// error that disables both buttons.
void VELMHIST::Articolo_Uscita()
{
    if (Articolo->text().trimmed().isEmpty()) {
        rimettiFuoco(annulla);
        return;
    }
    QByteArray articolo;
    if (!LeggiArticolo(handle(), Articolo->text(), articolo)) {
        ui::messageBox(QStringLiteral("Articolo inesistente !"), kTitoloArticoli, ui::Buttons::OK, ui::Icon::Critical);
        rimettiFuoco(Articolo);
        ui::beep();
        return;
    }
    DesArt->setText(rec::Record(Angart::type, articolo).get(Angart::DescrArt));
    // The three fields of the key must be set before the read, which searches with this image and
    // returns the record in it.
    rec::Record c(Conbak::type);
    c.set(Conbak::CodDep, DepositoScelto);
    c.set(Conbak::CodArt, vb::padCut(Articolo->text(), 13));
    c.set(Conbak::ChiaveAgg, u"000000");
    // Set before the read so that choosing another deposit looks the article up again even when
    // this deposit has no record for it. A real read error clears it below.
    articoloLetto_ = Articolo->text().trimmed();
    if (host::LetturaEqRec32(handle(), host::file::CONBAK, 1, c.image(), 0) < 0) {
        if (host::SpGetErcode() != host::ErcodeChiaveInesistente) {
            ui::messageBox(QStringLiteral("Errore nella lettura dei Dati Contabili della Categoria ") +
                               vb::padCut(Articolo->text(), 13),
                           windowTitle(), ui::Buttons::OK, ui::Icon::Information);
            articoloLetto_.clear();
            Elimina->setEnabled(false);
            Nuovo->setEnabled(false);
            return;
        }
        // A new record starts empty: nothing of the article read before is carried into it.
        conbak_ = c.image();
        for (QLineEdit* v : Valore)
            v->clear();
        Elimina->setEnabled(false);
        Nuovo->setEnabled(true);
        return;
    }
    // conbak_ must be in place before AssegnaValoriAForm, which takes the values from it.
    conbak_ = c.image();
    AssegnaValoriAForm();
    Elimina->setEnabled(true);
    Nuovo->setEnabled(true);
}

// Fills the fields from conbak_, without thousands separators, and collects in danneggiati the
// labels to be named in one warning at the end.
void VELMHIST::AssegnaValoriAForm()
{
    const rec::Record c(Conbak::type, conbak_);
    QStringList danneggiati;
    for (int i = 0; i < 22; ++i) {
        if (kVoci[i].decimali == 0) {
            Valore[i]->setText(vb::Format(c.get(Conbak::DataUltVendita), u"########"));
        } else {
            const double v = leggiDouble(conbak_, kVoci[i].offset);
            Valore[i]->setText(TestoRegistrato(vb::Format(v, formato(kVoci[i].decimali, false)), v,
                                               QString::fromUtf8(kVoci[i].etichetta), danneggiati));
        }
    }
    // The texts are taken after formatting, exactly as displayed, because aggiorna_record rebuilds
    // from them the record as the user saw it.
    mostrati_.clear();
    for (const QLineEdit* v : Valore)
        mostrati_ << v->text();
    AvvisaDanneggiati(danneggiati,
                      QStringLiteral("dei dati contabili dell'articolo ") + Articolo->text().trimmed() +
                          QStringLiteral(" sul deposito ") + DepositoScelto,
                      windowTitle());
}

// Rejects a text that is not a number and brings the focus back; otherwise rewrites it in the
// field's format, with thousands separators except for the date. The text is compared after this
// rewriting, so DatiModificati refers to the formatted value.
void VELMHIST::Valore_Uscita(int i)
{
    const QString t = Valore[i]->text();
    const auto v = NumeroRegionale(t);
    if (!v) {
        ui::beep();
        ui::messageBox(NonNumero(t, QString::fromUtf8(kVoci[i].etichetta)), windowTitle(), ui::Buttons::OK,
                       ui::Icon::Information);
        rimettiFuoco(Valore[i]);
        return;
    }
    if (kVoci[i].decimali == 0)
        Valore[i]->setText(vb::Format(*v, u"######"));
    else
        Valore[i]->setText(vb::Format(*v, formato(kVoci[i].decimali, true)));
    if (Valore[i]->text() != TestoPrecedente)
        DatiModificati = true;
}

// Clears the values but leaves the article code in its field, ready to be replaced; leaving that
// field then reads a record again.
void VELMHIST::prepara_nuovo()
{
    for (QLineEdit* v : Valore)
        v->clear();
    rimettiFuoco(Articolo);
}

// Saves the fields, inserting a new record or merging into the stored one, and returns true only
// if the save succeeded. On false the user has been told why, and the caller must not clear the
// form.
bool VELMHIST::aggiorna_record()
{
    for (QLineEdit* v : Valore)
        if (v->text().isEmpty())
            v->setText(QStringLiteral("0"));
    // Every field is checked before anything is written: recordDaiValori turns a text it cannot
    // read into 0, which would otherwise replace a stored figure.
    for (int i = 0; i < 22; ++i) {
        if (!NumeroRegionale(Valore[i]->text())) {
            ui::messageBox(NonNumero(Valore[i]->text(), QString::fromUtf8(kVoci[i].etichetta)), windowTitle(),
                           ui::Buttons::OK, ui::Icon::Information);
            rimettiFuoco(Valore[i]);
            return false;
        }
    }
    const bool esiste = Elimina->isEnabled();
    // The record as the fields now ask for it.
    const QByteArray voluto = recordDaiValori([this](int i) { return Valore[i]->text(); });
    // Every refusal (the store held past the wait, a change made elsewhere meanwhile) is a warning.
    const auto nonSalvati = [this](const QString& perche) {
        ui::messageBox(QStringLiteral("Impossibile salvare i dati contabili dell'articolo ") + Articolo->text().trimmed() +
                           QStringLiteral(" sul deposito ") + DepositoScelto + perche,
                       windowTitle(), ui::Buttons::OK, ui::Icon::Exclamation);
        return false;
    };
    if (!esiste) {
        const int16_t r = host::ScritturaRec32(handle(), host::file::CONBAK, voluto);
        // The words of the failure before the release forgets them.
        const QString causa = r < 0 ? CausaRifiuto(MotivoErcode(host::SpGetErcode()),
                                                   host::SpGetGuasto().tipo == host::Guasto::InUso)
                                    : QString();
        host::UnlockCurrRec(handle(), host::file::CONBAK);
        if (r < 0)
            return nonSalvati(QStringLiteral(": ") + causa);
        conbak_ = voluto;
        return true;
    }
    // The values are carried into the record as stored now: a value another workstation changed since
    // it was shown keeps its change, unless it was typed over here too.
    const QByteArray base = recordDaiValori([this](int i) { return mostrati_.value(i); });
    const EsitoCampi esito = SalvaCampiDelModulo(handle(), host::file::CONBAK, Conbak::type, {conbak_, voluto, base});
    if (!esito.contesi.isEmpty()) {
        QStringList voci;
        // The save names the contested fields as the record type does; their offsets lead back to
        // the labels the user sees on the form.
        for (const QString& campo : esito.contesi)
            if (const rec::FieldDesc* f = Conbak::type.field(campo))
                for (const Voce& v : kVoci)
                    if (v.offset == f->offset)
                        voci << QString::fromUtf8(v.etichetta);
        nonSalvati(QStringLiteral(": nel frattempo un altro programma ha cambiato ") + voci.join(QStringLiteral(", ")) +
                   QStringLiteral(", modificato anche qui. Non è stato scritto nulla: i valori sono ora mostrati come sono "
                                  "in archivio."));
        // The stored record becomes the new starting point, so a later save compares with what is
        // shown now. Returning false keeps the form on this article, with the typed values
        // replaced by the stored ones.
        conbak_ = esito.memorizzato;
        AssegnaValoriAForm();
        DatiModificati = false;
        return false;
    }
    if (!esito.fatto)
        return nonSalvati(QStringLiteral(": ") + CausaRifiuto(esito.motivo, esito.inUso));
    conbak_ = esito.memorizzato;
    return true;
}

// Builds a CONBAK image from texts supplied by testo, which lets one routine serve both the typed
// values and those first shown. It starts from a copy of conbak_, so bytes that no field covers
// are kept, and conbak_ itself does not change.
QByteArray VELMHIST::recordDaiValori(const std::function<QString(int)>& testo) const
{
    rec::Record c(Conbak::type, conbak_);
    // Index 10 is the date's row in kVoci. Val is enough here because the date is formatted
    // without separators.
    c.set(Conbak::DataUltVendita, int32_t(std::lround(vb::Val(testo(10)))));
    for (int i = 0; i < 22; ++i)
        if (kVoci[i].decimali != 0)
            scriviDouble(c.image(), kVoci[i].offset, NumeroRegionale(testo(i)).value_or(0));
    c.set(Conbak::CodDep, DepositoScelto);
    c.set(Conbak::CodArt, vb::padCut(Articolo->text(), 13));
    c.set(Conbak::ChiaveAgg, u"000000");
    return c.image();
}

// Saves if needed, then moves on to the next article. With nothing modified it only clears the
// form, so an untouched new record is not written.
void VELMHIST::Nuovo_Click()
{
    if (!DatiModificati) {
        prepara_nuovo();
        return;
    }
    // The preset Yes is the answer for a record not yet on file: its values are saved without a
    // question. For an existing one, No discards the changes and Cancel stays on the article.
    ui::Answer r = ui::Answer::Yes;
    if (Elimina->isEnabled())
        r = ui::messageBox(QStringLiteral("I dati sono stati modificati.\r\nVuoi salvare ?"),
                           QStringLiteral("CONTABILE ARTICOLI"), ui::Buttons::YesNoCancel, ui::Icon::Question);
    if (r == ui::Answer::Cancel)
        return;
    // A refused save stops here, before the fields are cleared, so DatiModificati is not reset by
    // this method and the form stays filled.
    if (r == ui::Answer::Yes && !aggiorna_record())
        return;
    DatiModificati = false;
    prepara_nuovo();
}

// Deletes the record held in conbak_ after a confirmation. If the deletion fails, the form and the
// buttons stay as they were.
void VELMHIST::Elimina_Click()
{
    if (ui::messageBox(QStringLiteral("Cancellazione dati dall'archivio.\r\nVuoi cancellare?"),
                       QStringLiteral("Contabile Articoli"), ui::Buttons::YesNo, ui::Icon::Question) != ui::Answer::Yes) {
        rimettiFuoco(Valore[0]);
        return;
    }
    if (host::CancellazioneRec32(handle(), host::file::CONBAK, 1, conbak_, 2) < 0) {
        ui::messageBox(QStringLiteral("Impossibile cancellare i dati contabili dell'articolo ") + Articolo->text().trimmed() +
                           QStringLiteral(" sul deposito ") + DepositoScelto + QStringLiteral(": ") +
                           CausaRifiuto(MotivoErcode(host::SpGetErcode()),
                                        host::SpGetGuasto().tipo == host::Guasto::InUso),
                       windowTitle(), ui::Buttons::OK, ui::Icon::Exclamation);
        return;
    }
    // The record is gone, so Elimina must no longer say that it exists. DatiModificati is reset as
    // well: left true with Elimina disabled, the next Nuovo would write the record again without
    // asking.
    Elimina->setEnabled(false);
    DatiModificati = false;
    prepara_nuovo();
}

}  // namespace cellarix::velmtool
