/*
 * Shows one dealer's settings in a dialog and writes them back to that dealer's section of the
 * parameter file. Leaving the dealer code field loads the section, and leaving the layout and
 * customer code fields adjusts which other controls are shown, enabled or renamed. Loading fills
 * the fields from a single read and hands mostrati_ the values it will compare at the save. OK
 * builds the values again from the fields, and if mostrati_ reports contested keys the dealer is
 * reloaded and the uncontested typing is put back. Layout 05 also opens Rec_FIS for its fixed
 * records.
 */
#include "VELMEXPO/forms/ParClienti.h"

#include "VELMEXPO/Parametri.h"
#include "VELMEXPO/forms/Rec_FIS.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/text/VbText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <stdexcept>

namespace cellarix::velmexpo {

namespace {

// Pads with zeros on the left and keeps the last six characters: "42" becomes "000042". A blank
// text would become "000000", so the callers test for zero first and clear the field or leave it
// as it is.
QString seiCifre(const QString& t)
{
    return (QStringLiteral("000000") + t.trimmed()).right(6);
}

// Key filter that swallows typed characters other than digits, with a beep. The optional predicate
// is asked at each key press, so one field can change its rule while the window is open.
class SoloCifre : public QObject {
public:
    SoloCifre(QObject* parent, std::function<bool()> attivo = {}) : QObject(parent), attivo_(std::move(attivo)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Other events, and key presses while the predicate says no, go on to the normal handling.
        if (e->type() != QEvent::KeyPress || (attivo_ && !attivo_()))
            return QObject::eventFilter(o, e);
        const auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        // Keys without text, such as the arrows, and control characters, such as Backspace or
        // Ctrl+C, must pass or the field could not be edited. Returning false lets the field
        // handle the key itself.
        if (t.isEmpty() || t.at(0).unicode() < 0x20 || t.at(0).isDigit())
            return false;
        ui::beep();
        // Returning true ends the event here, so the refused character does not reach the field.
        return true;
    }

private:
    std::function<bool()> attivo_;
};

// Key of one outlet row, with the number padded to three digits: 7 gives Cliente_Num_007 and 105
// gives Cliente_Num_105. Loading, voci() and campiChiavi() must use this same form to meet on the
// same key.
QString chiaveRiga(int n)
{
    return QStringLiteral("Cliente_Num_%1").arg(n, 3, 10, QLatin1Char('0'));
}

}  // namespace

// Builds the controls first, then attaches the enter and leave behaviour, since the handlers refer
// to fields of other groups. No dealer is read here: the fields stay empty until Cod_For_Brem is
// left.
ParClienti::ParClienti(QString FileParametri, QWidget* parent) : QDialog(parent), FileParametri_(std::move(FileParametri))
{
    setObjectName(QStringLiteral("ParClienti"));
    setWindowTitle(QStringLiteral("Scelta Clienti da Esportare"));
    setModal(true);
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));

    auto* Frame1 = new QGroupBox(QStringLiteral("Scelta del Fornitore"), this);
    auto* g = new QGridLayout(Frame1);
    Cod_For_Brem = campoTesto(Frame1, "Cod_For_Brem", 6, 70);
    Descr_For = campoTesto(Frame1, "Descr_For", 0, 200);
    Tracciato = campoTesto(Frame1, "Tracciato", 2, 30);
    Serie = campoTesto(Frame1, "Serie", 1, 25);
    Causale_Mag = campoTesto(Frame1, "Causale_Mag", 3, 40);
    Nome_File_Generato = campoTesto(Frame1, "Nome_File_Generato", 30, 260);
    Rif_Bolla = campoTesto(Frame1, "Rif_Bolla", 0, 200);
    LabelCliente1 = new QLabel(QStringLiteral("Cod. Cliente 1"), Frame1);
    Cod_Max_Cli_Vastro = campoTesto(Frame1, "Cod_Max_Cli_Vastro", 6, 70);
    Sep_Campo = campoTesto(Frame1, "Sep_Campo", 1, 25);
    ParRec = new QPushButton(QStringLiteral("Parametri per Tracciato 05"), Frame1);
    ParRec->setObjectName(QStringLiteral("ParRec"));
    LabelCliente2 = new QLabel(QStringLiteral("Cod. Cliente 2"), Frame1);
    Sec_cli_Vastro = campoTesto(Frame1, "Sec_cli_Vastro", 6, 70);
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Cod. Fornitore"), Frame1), r, 0);
    g->addWidget(Cod_For_Brem, r, 1);
    g->addWidget(Descr_For, r++, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Trac."), Frame1), r, 0);
    g->addWidget(Tracciato, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Alfa Doc"), Frame1), r, 2);
    g->addWidget(Serie, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("Causale Mag."), Frame1), r, 0);
    g->addWidget(Causale_Mag, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("File Generato"), Frame1), r, 0);
    g->addWidget(Nome_File_Generato, r++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Rif. DDT"), Frame1), r, 0);
    g->addWidget(Rif_Bolla, r++, 1, 1, 3);
    g->addWidget(LabelCliente1, r, 0);
    g->addWidget(Cod_Max_Cli_Vastro, r, 1);
    g->addWidget(Sep_Campo, r, 2);
    g->addWidget(ParRec, r++, 3);
    g->addWidget(LabelCliente2, r, 0);
    g->addWidget(Sec_cli_Vastro, r++, 1);

    Frm_Consorzio = new QGroupBox(QStringLiteral("Parametri per tracciato 07 "), this);
    Frm_Consorzio->setObjectName(QStringLiteral("Frm_Consorzio"));
    auto* gc = new QGridLayout(Frm_Consorzio);
    Nome_File_Ori = campoTesto(Frm_Consorzio, "Nome_File_Ori", 0, 260);
    Listino_Quote = campoTesto(Frm_Consorzio, "Listino_Quote", 2, 30);
    Alfa_Bolle_Quote = campoTesto(Frm_Consorzio, "Alfa_Bolle_Quote", 1, 25);
    gc->addWidget(new QLabel(QStringLiteral("Nome file origine:"), Frm_Consorzio), 0, 0);
    gc->addWidget(Nome_File_Ori, 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("Listino Prezzi delle Quote da addebitare"), Frm_Consorzio), 1, 0);
    gc->addWidget(Listino_Quote, 1, 1);
    gc->addWidget(new QLabel(QStringLiteral("Parte Alfanumerica Bolle Quote da addebitare"), Frm_Consorzio), 2, 0);
    gc->addWidget(Alfa_Bolle_Quote, 2, 1);

    auto* liste = new QHBoxLayout;
    // Two groups of twenty rows share one build. Each pass also stores its frame and first heading
    // in the members that later show, hide and rename them.
    for (int lista = 0; lista < 2; ++lista) {
        auto* frame = new QGroupBox(QStringLiteral("Lista clienti e parametri per Esportazione"), this);
        frame->setObjectName(lista == 0 ? QStringLiteral("Frame2") : QStringLiteral("Frame3"));
        auto* gl = new QGridLayout(frame);
        auto* l3 = new QLabel(QStringLiteral("Cod.Cli Vastro"), frame);
        gl->addWidget(l3, 0, 0);
        gl->addWidget(new QLabel(QStringLiteral("Cod.Punto Vendita"), frame), 0, 1);
        gl->addWidget(new QLabel(QStringLiteral("Des. punto vendita "), frame), 0, 2);
        for (int i = 0; i < 20; ++i) {
            // Object names number the second list from 100 while righe_ is continuous: list 1, row
            // 3 is named with 103 but is stored at index 23.
            const int indice = lista * 100 + i;
            Riga& riga = righe_[size_t(lista * 20 + i)];
            riga.Cod_Cli_Vastro = campoTesto(frame, QStringLiteral("Cod_Cli_Vastro_%1").arg(indice).toLatin1().constData(), 6, 70);
            riga.Cod_Cli_Brem = campoTesto(frame, QStringLiteral("Cod_Cli_Brem_%1").arg(indice).toLatin1().constData(), 8, 80);
            riga.Rag_Soc_Cli = campoTesto(frame, QStringLiteral("Rag_Soc_Cli_%1").arg(indice).toLatin1().constData(), 20, 160);
            gl->addWidget(riga.Cod_Cli_Vastro, i + 1, 0);
            gl->addWidget(riga.Cod_Cli_Brem, i + 1, 1);
            gl->addWidget(riga.Rag_Soc_Cli, i + 1, 2);
        }
        (lista == 0 ? Frame2 : Frame3) = frame;
        (lista == 0 ? Label3_2 : Label3_3) = l3;
        liste->addWidget(frame);
    }

    CmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    // Keeps the dialog from picking this button as its default, so Enter pressed in a field does
    // not turn into a save through it.
    CmdOK->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frm_Consorzio);
    layout->addLayout(liste);
    layout->addWidget(CmdOK, 0, Qt::AlignRight);
    layout->addWidget(pannello);

    // These depend on the layout. They start hidden and appear when the dealer is loaded or when
    // Tracciato is left.
    for (QWidget* w : std::initializer_list<QWidget*>{Frame2, Frame3, Sec_cli_Vastro, LabelCliente2, Sep_Campo, Frm_Consorzio, ParRec})
        w->hide();

    // Shorthand for fields with a fixed hint. With rifila the text is trimmed on entry, which
    // removes the padding that leaving the field or the stored value may have added.
    const auto campo = [this](QLineEdit* c, QString hint, std::function<void()> uscita, bool svuota = true, bool rifila = false) {
        Campo o;
        o.suggerimento = std::move(hint);
        o.svuotaPannello = svuota;
        if (rifila)
            o.entrata = [c] { c->setText(c->text().trimmed()); };
        o.uscita = std::move(uscita);
        installaCampo(c, pannello, o);
    };
    campo(Cod_For_Brem, QStringLiteral("Codice del tipo di Export"), [this] { Cod_For_Brem_Uscita(); }, false);
    campo(Descr_For, QStringLiteral("Ragione Sociale del fornitore"),
          [this] { Descr_For->setText(vb::padCut(Descr_For->text(), 20)); }, false, true);
    {
        Campo o;
        o.suggerimento = QStringLiteral("<00>=Brem <02>=Pelmara <03>=Olsit  <04>=Quelmo <05>=Calvedra <06>=Tirvalle <07>=Consorzio");
        // On entry the consortium group is hidden and the code is brought to two digits, so "7" is
        // shown as "07". Tracciato_Uscita() shows the group again if the code is still 07.
        o.entrata = [this] {
            Frm_Consorzio->hide();
            Tracciato->setText(QStringLiteral("%1").arg(qint64(vb::ValOZero(Tracciato->text())), 2, 10, QLatin1Char('0')));
        };
        o.uscita = [this] { Tracciato_Uscita(); };
        installaCampo(Tracciato, pannello, o);
    }
    {
        Campo o;
        // Worked out by a function because the hint depends on the layout held by Tracciato at
        // that moment. The destination and first customer fields do the same.
        o.suggerimentoDa = [this] {
            return QStringLiteral("Serie documenti da Esportare.") +
                   (Tracciato->text() == QLatin1String("01") ? QStringLiteral(" Se omesso richiede in input i destinatari") : QString());
        };
        o.entrata = [this] { Serie->setText(Serie->text().trimmed()); };
        o.uscita = [this] { Serie->setText(Serie->text().trimmed().toUpper()); };
        installaCampo(Serie, pannello, o);
    }
    campo(Causale_Mag, QStringLiteral("Causale di Magazzino relativa ai documenti da Esportare."),
          [this] { Causale_Mag->setText(Causale_Mag->text().trimmed().toUpper()); }, true, true);
    {
        Campo o;
        o.suggerimentoDa = [this] {
            const QString t = Tracciato->text();
            return t == QLatin1String("02") || t == QLatin1String("06") || t == QLatin1String("07")
                       ? QStringLiteral("Percorso di destinazione dei files generati (Es. C:\\Export\\)")
                       : QStringLiteral("Nome del file generato, compreso il percorso di destinazione");
        };
        o.entrata = [this] { Nome_File_Generato->setText(Nome_File_Generato->text().trimmed()); };
        // For layouts 02, 06 and 07 the field holds a folder, so a closing backslash is added:
        // C:\Export becomes C:\Export\. Trimming comes first, otherwise a trailing blank would
        // hide a backslash that is already there.
        o.uscita = [this] {
            QString t = Nome_File_Generato->text().trimmed();
            const QString tr = Tracciato->text();
            if ((tr == QLatin1String("02") || tr == QLatin1String("06") || tr == QLatin1String("07")) && !t.endsWith(QLatin1Char('\\')))
                t += QLatin1Char('\\');
            Nome_File_Generato->setText(t);
        };
        installaCampo(Nome_File_Generato, pannello, o);
    }
    {
        Campo o;
        o.suggerimento = QStringLiteral("Stringa da ricercare su fattura differita per individuare il numero della bolle");
        // Entering a blank field proposes the default reference. The user may still blank it, and
        // voci() then writes the default in its place.
        o.entrata = [this] {
            Rif_Bolla->setText(Rif_Bolla->text().trimmed());
            if (Rif_Bolla->text().isEmpty())
                Rif_Bolla->setText(kRifBollaDefault);
        };
        o.uscita = [this] { Rif_Bolla->setText(Rif_Bolla->text().trimmed()); };
        installaCampo(Rif_Bolla, pannello, o);
    }
    {
        Campo o;
        o.suggerimentoDa = [this] {
            const QString t = Tracciato->text();
            if (t == QLatin1String("05"))
                return QStringLiteral("Codice del cliente al quale fatturare. I Negozi sono identificati dalla destinazione diversa merce");
            if (t == QLatin1String("06"))
                return QStringLiteral("Codice della Zona dei clienti da Trattare");
            return QStringLiteral("Solo se tutti i documenti sono intestati al cliente e punto vendita=dest.diversa");
        };
        o.uscita = [this] { Cod_Max_Cli_Uscita(); };
        installaCampo(Cod_Max_Cli_Vastro, pannello, o);
    }
    campo(Sep_Campo, QStringLiteral("Separatore di campo da utilizzare per separare i campi"), {}, false);
    campo(Sec_cli_Vastro, QStringLiteral("Impostare uguale a Cliente 1 per l'input dei punti vendita da 21 a 40"),
          [this] { Sec_cli_Uscita(); });
    campo(Nome_File_Ori, QString(), [this] { Nome_File_Ori->setText(Nome_File_Ori->text().trimmed()); }, false, true);
    campo(Listino_Quote, QString(), {}, false);
    campo(Alfa_Bolle_Quote, QString(), [this] { Alfa_Bolle_Quote->setText(Alfa_Bolle_Quote->text().toUpper()); }, false);

    Sec_cli_Vastro->installEventFilter(new SoloCifre(this));
    // Under layout 06 this field holds a zone code, which need not be numeric, so the digit filter
    // stands aside. The layout is read at each key press and not once here.
    Cod_Max_Cli_Vastro->installEventFilter(new SoloCifre(this, [this] { return Tracciato->text() != QLatin1String("06"); }));
    // One filter serves the first column of all forty rows. The dialog is its parent and deletes
    // it.
    auto* cifre = new SoloCifre(this);
    for (Riga& riga : righe_) {
        riga.Cod_Cli_Vastro->installEventFilter(cifre);
        Campo o;
        o.suggerimentoDa = [this] {
            return vb::ValOZero(Cod_Max_Cli_Vastro->text()) != 0
                       ? QStringLiteral("Codice destinazione diversa che identifica il punto vendita del Clinte ") + Cod_Max_Cli_Vastro->text()
                       : QStringLiteral("Codice del punto vendita sulla anagrafica clienti di Vastro");
        };
        // The row is captured by value, which copies its three pointers. A code of "57" becomes
        // "000057", while zero or blank clears the whole row, so that no outlet code or name is
        // left without the code that voci() needs to write the row.
        o.uscita = [r = riga] {
            if (vb::ValOZero(r.Cod_Cli_Vastro->text()) != 0) {
                r.Cod_Cli_Vastro->setText(seiCifre(r.Cod_Cli_Vastro->text()));
            } else {
                r.Cod_Cli_Vastro->clear();
                r.Cod_Cli_Brem->clear();
                r.Rag_Soc_Cli->clear();
            }
        };
        installaCampo(riga.Cod_Cli_Vastro, pannello, o);
        Campo b;
        b.suggerimento = QStringLiteral("Codice attribuito al punto vendita dal fornitore");
        // Pads to eight characters, "1234" to "00001234", because the stored row is read back by
        // fixed positions. A blank stays blank and does not turn into eight zeros.
        b.uscita = [c = riga.Cod_Cli_Brem] {
            if (!c->text().trimmed().isEmpty())
                c->setText((QStringLiteral("00000000") + c->text().trimmed()).right(8));
        };
        installaCampo(riga.Cod_Cli_Brem, pannello, b);
        Campo s;
        s.suggerimento = QStringLiteral("Ragione sociale del punto Vendita");
        s.entrata = [c = riga.Rag_Soc_Cli] { c->setText(c->text().trimmed()); };
        installaCampo(riga.Rag_Soc_Cli, pannello, s);
    }
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(ParRec, &QPushButton::clicked, this, [this] { ParRec_Click(); });
    adjustSize();
    CentraForm(this);
    // Work starts from the dealer code, since leaving that field is what loads the others.
    Cod_For_Brem->setFocus(Qt::OtherFocusReason);
}

// Built from the text now in the field, so loading, saving and the conflict keys all follow the
// dealer code shown at the time of the call.
QString ParClienti::sezione() const
{
    return kPrefissoSezione + Cod_For_Brem->text();
}

// Turns the first customer field into a two-character zone code for layout 06, or back to a
// six-character customer code. Loading and Tracciato_Uscita() both call it with either value, so a
// change of layout also undoes it.
void ParClienti::layout06(bool si)
{
    LabelCliente1->setText(si ? QStringLiteral("Codice Zona") : QStringLiteral("Cod. Cliente 1"));
    limitaDigitazione(Cod_Max_Cli_Vastro, si ? 2 : 6);
    larghezzaCampo(Cod_Max_Cli_Vastro, si ? 30 : 70);
    Sep_Campo->setVisible(si);
}

// Loads the dealer whose code was just entered, offering to create it if its section has no
// Cod_Fornit_Brem value. CmdOK_Click() also calls it to refresh the window after a refused save. A
// blank code leaves the window as it is.
void ParClienti::Cod_For_Brem_Uscita()
{
    if (Cod_For_Brem->text().trimmed().isEmpty())
        return;
    // Must come before the first use of sezione(), which takes the section name from this field.
    // Otherwise the lookup would use the code as typed.
    Cod_For_Brem->setText(Cod_For_Brem->text().toUpper());
    if (LeggiStringaIni(QStringLiteral("Cod_Fornit_Brem"), QString(), sezione(), FileParametri_).trimmed().isEmpty()) {
        if (ui::messageBox(QStringLiteral("Il Fornitore indicato non esiste. Vuoi Crearlo ?"), QStringLiteral("Creazione nuovo Fornitore"),
                           ui::Buttons::YesNo) == ui::Answer::No) {
            // The user did not want a new dealer: the focus returns to the code, and nothing is
            // read or written.
            Cod_For_Brem->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Written at once, before OK, so that the read below finds the new dealer. Closing the
        // window later without OK does not remove it.
        ScriviStringaIni(sezione(), QStringLiteral("Cod_Fornit_Brem"), Cod_For_Brem->text(), FileParametri_);
    }
    // Every field from one read, the one the save compares with.
    mostrati_.leggi(FileParametri_);
    // Looks up one key in the values just read, without going back to the file. That way the
    // fields come from the same state of it.
    const auto leggi = [this](const char* k) { return mostrati_.valore(sezione(), QLatin1String(k)); };
    const QString voce = leggi("Cod_Fornit_Brem");
    // The value is the code, a bar and the name: "F01|Ditta" gives "Ditta". The section runs to
    // the end of the text, so a name that itself contains a bar is kept whole.
    if (voce.contains(QLatin1Char('|')))
        Descr_For->setText(voce.section(QLatin1Char('|'), 1));
    const QString t = leggi("CodiceTracciato");
    Tracciato->setText(t);
    // Here just layouts 07 and 06 adjust the window, the latter through layout06(). The lists and
    // the 05 button are shown when Tracciato is left.
    if (t == QLatin1String("07")) {
        for (QWidget* w : std::initializer_list<QWidget*>{ParRec, Frame2, Frame3, Sec_cli_Vastro, LabelCliente2})
            w->hide();
        Frm_Consorzio->show();
    }
    // Filled whatever the layout: a change of layout shows them as stored, not blank.
    Nome_File_Ori->setText(leggi("Nome_File_Origine"));
    Listino_Quote->setText(leggi("Listino_Quote"));
    Alfa_Bolle_Quote->setText(leggi("Alfa_Bolle_Quote"));
    Cod_Max_Cli_Vastro->setText(leggi("UnicoCli_Vastro"));
    layout06(t == QLatin1String("06"));
    Sec_cli_Vastro->setText(leggi("SeconCli_Vastro"));
    Rif_Bolla->setText(leggi("Rif_BollaVastro"));
    Nome_File_Generato->setText(leggi("Nome_File_Bolle"));
    Serie->setText(leggi("Tutti_Doc_Serie"));
    Causale_Mag->setText(leggi("Tutti_Doc_Causa"));
    Sep_Campo->setText(leggi("Separator_Campo"));
    if (t != QLatin1String("06")) {
        // Equal customer codes mean that the second list continues the first, in rows 020 to 039;
        // otherwise it has rows 100 to 119. For i = 25 the key number is 25 or 105. Two blank
        // codes are equal too. Both fields must already be filled, and voci() and campiChiavi()
        // repeat the same rule.
        const int secondo = Cod_Max_Cli_Vastro->text() == Sec_cli_Vastro->text() ? 20 : 100;
        for (int i = 0; i < 40; ++i) {
            const QString v = leggi(chiaveRiga(i < 20 ? i : secondo + i - 20).toLatin1().constData());
            const Riga& riga = righe_[size_t(i)];
            // The row is split by fixed positions, counted from 0: 0 to 5, 7 to 14 and 16 to 35.
            // Characters 6 and 15 lie between the parts and are skipped. An empty value blanks the
            // row, which removes what a previous dealer left there.
            riga.Cod_Cli_Vastro->setText(v.isEmpty() ? QString() : v.mid(0, 6));
            riga.Cod_Cli_Brem->setText(v.isEmpty() ? QString() : v.mid(7, 8));
            riga.Rag_Soc_Cli->setText(v.isEmpty() ? QString() : v.mid(16, 20));
        }
    }
    // The texts are taken from the fields and not from the file, because CmdOK_Click() later
    // compares field text with field text to find what the user typed.
    caricati_.clear();
    for (const auto& [campo, chiave] : campiChiavi())
        caricati_.insert(campo, campo->text());
    // Every key OK may write, whatever the layout and the owners change to before it, is compared at
    // the save: the keys the window does not write as it stands, as the file holds them.
    QList<VoceParametro> tutte = voci();
    // Keys already given by voci(), so that the additions below do not list a key twice.
    QSet<QString> scritte;
    for (const VoceParametro& v : std::as_const(tutte))
        scritte.insert(v.chiave);
    QStringList altre = {QStringLiteral("Separator_Campo"), QStringLiteral("Nome_File_Origine"), QStringLiteral("Listino_Quote"),
                         QStringLiteral("Alfa_Bolle_Quote")};
    // Adds both possible ranges for the second list: n = 0 to 19 gives rows 020 to 039, and n = 20
    // to 39 gives rows 100 to 119. One of them is already in voci(), but editing a customer code
    // before OK can switch to the other.
    for (int n = 0; n < 40; ++n)
        altre << chiaveRiga(n < 20 ? n + 20 : n + 80);
    for (const QString& k : std::as_const(altre))
        if (!scritte.contains(k))
            tutte.append({sezione(), k, mostrati_.valore(sezione(), k)});
    mostrati_.mostrati(tutte);
}

// Applies the layout code to the rest of the window. The code is brought to two digits, so "7"
// becomes "07" and a blank becomes "00", which the exact comparisons here and elsewhere rely on.
void ParClienti::Tracciato_Uscita()
{
    const QString t = (QStringLiteral("00") + Tracciato->text()).right(2);
    Tracciato->setText(t);
    // Layout 05 leaves Serie and the second customer field as they were. For the others the series
    // is kept for 01 and 04 and otherwise cleared and disabled.
    if (t != QLatin1String("05")) {
        const bool serie = t == QLatin1String("01") || t == QLatin1String("04");
        if (!serie)
            Serie->clear();
        Serie->setEnabled(serie);
        if (t != QLatin1String("03"))
            Sec_cli_Vastro->setEnabled(true);
    }
    pannello->setCaption(QString());
    // Layouts 05, 06 and 07 do not use the outlet lists. The second customer code goes with the
    // lists, since it tells how the second one is numbered.
    const bool liste = t != QLatin1String("05") && t != QLatin1String("06") && t != QLatin1String("07");
    ParRec->setVisible(t == QLatin1String("05"));
    for (QWidget* w : std::initializer_list<QWidget*>{Frame2, Frame3, Sec_cli_Vastro, LabelCliente2})
        w->setVisible(liste);
    layout06(t == QLatin1String("06"));
    Frm_Consorzio->setVisible(t == QLatin1String("07"));
}

// Settles the first customer code and what depends on it. With a code, the rows of the first list
// are alternative destinations of that customer; without one, they are customers in their own
// right, and the headings say so.
void ParClienti::Cod_Max_Cli_Uscita()
{
    // A zone code is just trimmed: padding it to six digits would change it.
    if (Tracciato->text() == QLatin1String("06")) {
        Cod_Max_Cli_Vastro->setText(Cod_Max_Cli_Vastro->text().trimmed());
        return;
    }
    if (vb::ValOZero(Cod_Max_Cli_Vastro->text()) == 0) {
        Label3_2->setText(QStringLiteral("Cod.Cli Vastro"));
        Label3_3->setText(QStringLiteral("Cod.Cli Vastro"));
        Frame2->show();
        // A second customer has no meaning without the first, so it is emptied as well as
        // disabled; otherwise voci() would still write the old code.
        Sec_cli_Vastro->clear();
        Sec_cli_Vastro->setEnabled(false);
    } else {
        Cod_Max_Cli_Vastro->setText(seiCifre(Cod_Max_Cli_Vastro->text()));
        Label3_2->setText(QStringLiteral("Dest.Diversa"));
        Sec_cli_Vastro->setEnabled(true);
    }
    Serie->setEnabled(true);
}

// Does for the second list what Cod_Max_Cli_Uscita() does for the first, but enables or disables
// nothing. Zero or blank keeps the text and shows the list, while another code is padded to six
// digits.
void ParClienti::Sec_cli_Uscita()
{
    if (vb::ValOZero(Sec_cli_Vastro->text()) == 0) {
        Label3_3->setText(QStringLiteral("Cod.Cli Vastro"));
        Frame3->show();
    } else {
        Sec_cli_Vastro->setText(seiCifre(Sec_cli_Vastro->text()));
        Label3_3->setText(QStringLiteral("Dest.Diversa"));
    }
}

// Builds the values from the fields as they stand, without changing them. Loading uses it for the
// comparison values and OK for the save, so a value built differently in the two cases would look
// like an edit.
QList<VoceParametro> ParClienti::voci() const
{
    const QString sez = sezione();
    QList<VoceParametro> v;
    const auto voce = [&](const char* k, const QString& valore) { v.append({sez, QLatin1String(k), valore}); };
    voce("Cod_Fornit_Brem", Cod_For_Brem->text() + QLatin1Char('|') + Descr_For->text());
    voce("CodiceTracciato", Tracciato->text());
    voce("UnicoCli_Vastro", Cod_Max_Cli_Vastro->text());
    voce("SeconCli_Vastro", Sec_cli_Vastro->text());
    // A blank reference is written as the default: the default is no change of the user's.
    voce("Rif_BollaVastro", Rif_Bolla->text().trimmed().isEmpty() ? kRifBollaDefault : Rif_Bolla->text());
    voce("Nome_File_Bolle", Nome_File_Generato->text());
    voce("Tutti_Doc_Serie", Serie->text());
    voce("Tutti_Doc_Causa", Causale_Mag->text());
    // The keys proper to layouts 06 and 07 are given just under their own layout. Under another
    // one they are left out, so the save is not asked to replace them.
    if (Tracciato->text() == QLatin1String("06"))
        voce("Separator_Campo", Sep_Campo->text());
    if (Tracciato->text() == QLatin1String("07")) {
        voce("Nome_File_Origine", Nome_File_Ori->text());
        voce("Listino_Quote", Listino_Quote->text());
        voce("Alfa_Bolle_Quote", Alfa_Bolle_Quote->text());
    }
    // Uses the customer codes held now, so making them equal after loading moves the second list
    // from rows 100 to 119 to rows 020 to 039.
    const int secondo = Cod_Max_Cli_Vastro->text() == Sec_cli_Vastro->text() ? 20 : 100;
    for (int i = 0; i < 40; ++i) {
        const Riga& riga = righe_[size_t(i)];
        // A row without its first code is given an empty value and not left out. This is how a
        // cleared row replaces the stored one.
        v.append({sez, chiaveRiga(i < 20 ? i : secondo + i - 20),
                  riga.Cod_Cli_Vastro->text().trimmed().isEmpty()
                      ? QString()
                      : VocePuntoVendita(riga.Cod_Cli_Vastro->text(), riga.Cod_Cli_Brem->text(), riga.Rag_Soc_Cli->text())});
    }
    return v;
}

// Pairs the fields with their keys so that typing can be matched with the contested keys of a
// save. The dealer code is absent because it names the section itself; Cod_Fornit_Brem is paired
// with the name.
std::vector<std::pair<QLineEdit*, QString>> ParClienti::campiChiavi() const
{
    const QString sez = sezione();
    std::vector<std::pair<QLineEdit*, QString>> c;
    // The text must have the same form as the entries of esito.contese, which are compared with it
    // as strings. Both arguments go in one call, so a percent sign in the section is not taken for
    // a placeholder.
    const auto campo = [&](QLineEdit* e, const QString& k) { c.emplace_back(e, QStringLiteral("[%1] %2").arg(sez, k)); };
    campo(Descr_For, QStringLiteral("Cod_Fornit_Brem"));
    campo(Tracciato, QStringLiteral("CodiceTracciato"));
    campo(Cod_Max_Cli_Vastro, QStringLiteral("UnicoCli_Vastro"));
    campo(Sec_cli_Vastro, QStringLiteral("SeconCli_Vastro"));
    campo(Rif_Bolla, QStringLiteral("Rif_BollaVastro"));
    campo(Nome_File_Generato, QStringLiteral("Nome_File_Bolle"));
    campo(Serie, QStringLiteral("Tutti_Doc_Serie"));
    campo(Causale_Mag, QStringLiteral("Tutti_Doc_Causa"));
    campo(Sep_Campo, QStringLiteral("Separator_Campo"));
    campo(Nome_File_Ori, QStringLiteral("Nome_File_Origine"));
    campo(Listino_Quote, QStringLiteral("Listino_Quote"));
    campo(Alfa_Bolle_Quote, QStringLiteral("Alfa_Bolle_Quote"));
    const int secondo = Cod_Max_Cli_Vastro->text() == Sec_cli_Vastro->text() ? 20 : 100;
    for (int i = 0; i < 40; ++i) {
        const Riga& riga = righe_[size_t(i)];
        const QString k = chiaveRiga(i < 20 ? i : secondo + i - 20);
        // The three fields of a row are stored under one key, so if that key is contested none of
        // the three keeps what was typed.
        for (QLineEdit* e : {riga.Cod_Cli_Vastro, riga.Cod_Cli_Brem, riga.Rag_Soc_Cli})
            campo(e, k);
    }
    return c;
}

// Saves and closes, or stays open with a message if the save is refused or fails. With no dealer
// code there is no section to write, so it just closes.
void ParClienti::CmdOK_Click()
{
    if (Cod_For_Brem->text().trimmed().isEmpty()) {
        accept();
        return;
    }
    const SalvataggioParametri esito = mostrati_.salva(voci());
    if (!esito.contese.isEmpty()) {
        // The dealer as the file holds it now, and over it what was typed here on what is not contested.
        std::vector<std::pair<QLineEdit*, QString>> digitati;
        // Collected before the reload, which overwrites both the fields and caricati_. A field
        // counts as typed if its text differs from what loading put there; contested ones are
        // dropped and will show the file's value.
        for (const auto& [campo, chiave] : campiChiavi())
            if (campo->text() != caricati_.value(campo) && !esito.contese.contains(chiave))
                digitati.emplace_back(campo, campo->text());
        // Reloading also renews the comparison values, so the next OK is checked against what the
        // window now shows.
        Cod_For_Brem_Uscita();
        // In the order the user meets the fields, each with what leaving it does.
        for (QLineEdit* primo : {Tracciato, Cod_Max_Cli_Vastro, Sec_cli_Vastro})
            for (const auto& [campo, testo] : digitati)
                if (campo == primo) {
                    // The order matters: Tracciato_Uscita() can clear Serie, and
                    // Cod_Max_Cli_Uscita() can clear the second customer code. Each typed text is
                    // therefore put back after the handlers that could wipe it.
                    campo->setText(testo);
                    if (campo == Tracciato)
                        Tracciato_Uscita();
                    else if (campo == Cod_Max_Cli_Vastro)
                        Cod_Max_Cli_Uscita();
                    else
                        Sec_cli_Uscita();
                }
        // The remaining fields come last and are set directly, once the layout and the customer
        // codes are settled.
        for (const auto& [campo, testo] : digitati)
            if (campo != Tracciato && campo != Cod_Max_Cli_Vastro && campo != Sec_cli_Vastro)
                campo->setText(testo);
        ui::beep();
        ui::messageBox(ParametriMostrati::Rifiuto(QStringLiteral("I parametri del fornitore"), FileParametri_, esito.contese),
                       windowTitle(), ui::Buttons::OK, ui::Icon::Exclamation);
        return;
    }
    // Nothing was contested, but the write did not succeed. The window stays open with its
    // contents, so OK can be tried again.
    if (!esito.scritto) {
        ui::beep();
        ui::messageBox(ParametriMostrati::NonScritti(QStringLiteral("I parametri del fornitore"), FileParametri_, esito),
                       windowTitle(), ui::Buttons::OK, ui::Icon::Exclamation);
        return;
    }
    // Brings the field in line with the default that voci() has just written for a blank
    // reference.
    if (Rif_Bolla->text().trimmed().isEmpty())
        Rif_Bolla->setText(kRifBollaDefault);
    accept();
}

// Opens the fixed records of layout 05 for the dealer shown. That dialog saves by itself under
// keys that voci() here does not give, so its result is not needed.
void ParClienti::ParRec_Click()
{
    // The customer code is required first. Without it the user is sent back to that field and the
    // dialog is not opened.
    if (vb::ValOZero(Cod_Max_Cli_Vastro->text()) == 0) {
        ui::beep();
        ui::messageBox(QStringLiteral("Occorre impostare il codice che il Cliente Calvedra ha sulla anagrafica di Vastro"), windowTitle(),
                       ui::Buttons::OK, ui::Icon::Information);
        Cod_Max_Cli_Vastro->setFocus(Qt::OtherFocusReason);
        return;
    }
    Rec_FIS form(FileParametri_, Cod_For_Brem->text(), this);
    form.exec();
}

}  // namespace cellarix::velmexpo
