/*
 * Edits the 15 price-list rows and 4 deposit codes of the parameter file. Form_Load must run
 * before the dialog is shown: it reads the file into mostrati_, fills the fields from that read
 * and records, for each of the 19 keys, the value that a save of the untouched table would give.
 * Comferma_Click turns the fields into 19 values in the same order and hands them to mostrati_ to
 * be saved. The dialog closes accepted after a save and rejected when another program changed a
 * row edited here too; it stays open on a refused number or a failed write.
 */
#include "VELMTOOL/forms/Form2.h"

#include "VELMTOOL/Listini.h"
#include "VELMTOOL/Programma.h"
#include "VELMTOOL/forms/CampoNumerico.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "platform/win/PuntoDiArresto.h"
#include "platform/win/Windows.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/Fuoco.h"
#include "shared/text/VbText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace cellarix::velmtool {

namespace {

// Gives a control of a repeated row its own object name, the base name with the row's index from
// 0: the third Listino is Listino_2.
QLineEdit* campo(QWidget* parent, const char* nome, int i, int lunghezza, int larghezza, bool destra)
{
    auto* c = campoTesto(parent, nome, lunghezza, larghezza);
    c->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(nome)).arg(i));
    if (destra)
        c->setAlignment(Qt::AlignRight);
    return c;
}

// Pads the index to two digits, so row 3 gives Listino_03 and deposit 0 gives Deposito00. With
// another form of key, the values already in the file would no longer be found.
QString chiave(const char* radice, int i)
{
    return QLatin1String(radice) + QString::number(i).rightJustified(2, u'0');
}

// The 19 keys of the two sections, lists first: their section and key.
std::pair<QString, QString> voce(int k)
{
    // k runs from 0 to 18, and 15 to 18 stand for the four deposits: k = 17 gives Deposito02.
    // Form_Load, the save and its messages all count in this order, so a change here must be made
    // in each of them.
    return k < 15 ? std::pair{kSezioneListini, chiave("Listino_", k)} : std::pair{kSezioneDepositi, chiave("Deposito", k - 15)};
}

// A row's value as the save writes it, an empty number or decimals given its default.
std::optional<QString> valoreRiga(RigaListino r, QString* errore = nullptr)
{
    // r is a copy, so the defaults reach the value returned and not the fields on the window.
    // Form_Load and Comferma_Click both pass through here: a row stored with an empty mark-up
    // gives the same value at both moments and does not look typed over.
    for (QString* t : {&r.ricarico, &r.sconto1, &r.sconto2})
        if (t->trimmed().isEmpty())
            *t = QStringLiteral("0,00");
    if (r.decimali.trimmed().isEmpty())
        r.decimali = QStringLiteral("2");
    return ValoreListino(r, errore);
}

}  // namespace

Form2::Form2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Tabella dei Ricarichi su Listini"));
    setModal(true);
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));

    auto* Frame1 = new QGroupBox(QStringLiteral("Tabella % Ricarichi su listini"), this);
    auto* g1 = new QGridLayout(Frame1);
    const char* titoli[] = {"Listino", "Descrizione", "% Ricarico", "1° Sc.", "2° Sc.", "Dep.", "De"};
    for (int c = 0; c < 7; ++c)
        g1->addWidget(new QLabel(QString::fromUtf8(titoli[c]), Frame1), 0, c);
    // Each field shows its hint with the row counted from 1, the number with its sign's blank.
    const auto suggerimento = [](const char* prima, int i, const char* dopo) {
        return QString::fromUtf8(prima) + vb::Str(i + 1) + QString::fromUtf8(dopo);
    };
    for (int i = 0; i < 15; ++i) {
        Listino[i] = campo(Frame1, "Listino", i, 2, 40, false);
        auto* descr = new QLineEdit(Frame1);
        descr->setObjectName(QStringLiteral("Descr_Listino_%1").arg(i));
        descr->setFocusPolicy(Qt::NoFocus);
        Ricarico[i] = new CampoNumerico(Frame1, "Ricarico", true, 70);
        Sc1[i] = new CampoNumerico(Frame1, "Sc1", true, 60);
        Sc2[i] = new CampoNumerico(Frame1, "Sc2", true, 60);
        for (const auto& [c, nome] : std::initializer_list<std::pair<QLineEdit*, const char*>>{
                 {Ricarico[i], "Ricarico"}, {Sc1[i], "Sc1"}, {Sc2[i], "Sc2"}}) {
            c->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(nome)).arg(i));
            limitaDigitazione(c, 6);
            c->setAlignment(Qt::AlignRight);
        }
        Deposito[i] = campo(Frame1, "Deposito", i, 3, 50, true);
        Decimali[i] = campo(Frame1, "Decimali", i, 1, 30, false);
        // The order follows titoli, since c is the column of both heading and field. Row 0 holds
        // the headings, so list i sits in grid row i + 1.
        QLineEdit* riga[] = {Listino[i], descr, Ricarico[i], Sc1[i], Sc2[i], Deposito[i], Decimali[i]};
        for (int c = 0; c < 7; ++c)
            g1->addWidget(riga[c], i + 1, c);
        const struct {
            QLineEdit* campo;
            const char* prima;
            const char* dopo;
        } suggerimenti[] = {
            {Listino[i], "Codice del", "° Listino gestito"},
            {Ricarico[i], "% di ricarico prevista sul", "° listino"},
            {Sc1[i], "Primo Sconto previsto sul ", "° listino"},
            {Sc2[i], "Secondo Sconto previsto sul", "°  listino"},
            {Deposito[i], "Unico deposito di validità del ", "° listino <TAB>=Tutti"},
            {Decimali[i], "N.ro Decimali previsti sul ", "° listino"},
        };
        for (const auto& s : suggerimenti) {
            Campo opzioni;
            opzioni.suggerimento = suggerimento(s.prima, i, s.dopo);
            opzioni.svuotaPannello = false;
            // The field's pointer is copied into the lambda, which runs on a later focus change,
            // when s and suggerimenti no longer exist.
            QLineEdit* c = s.campo;
            opzioni.entrata = [c] {
                c->setText(c->text().trimmed());
                c->selectAll();
            };
            installaCampo(c, pannello, opzioni);
        }
    }

    auto* Frame2 = new QGroupBox(QStringLiteral("Depositi Gestiti"), this);
    auto* g2 = new QGridLayout(Frame2);
    for (int j = 0; j < 4; ++j) {
        Dp_Ges[j] = campo(Frame2, "Dp_Ges", j, 3, 50, true);
        auto* descr = new QLineEdit(Frame2);
        descr->setObjectName(QStringLiteral("Descr_Dep_%1").arg(j));
        descr->setFocusPolicy(Qt::NoFocus);
        // Fills down and then across, each code with its description on its right: j = 1 lands in
        // row 1, column 0, and j = 3 in row 1, column 2.
        g2->addWidget(Dp_Ges[j], j % 2, (j / 2) * 2);
        g2->addWidget(descr, j % 2, (j / 2) * 2 + 1);
        Campo opzioni;
        opzioni.suggerimento = vb::Str(j + 1) + QString::fromUtf8("° Deposito Gestito");
        opzioni.svuotaPannello = false;
        QLineEdit* c = Dp_Ges[j];
        opzioni.entrata = [c] { c->selectAll(); };
        installaCampo(c, pannello, opzioni);
    }

    Comferma = new QPushButton(QStringLiteral("Conferma"), this);
    Comferma->setObjectName(QStringLiteral("Comferma"));
    Comferma->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    layout->addWidget(Comferma);
    layout->addWidget(pannello);
    connect(Comferma, &QPushButton::clicked, this, [this] { Comferma_Click(); });
}

void Form2::Form_Load()
{
    adjustSize();
    CentraForm(this);
    // What the table shows and what the file held are of one read.
    const QString file = programma().FileParametri;
    mostrati_.leggi(file);
    const TabellaListini t =
        TabellaListiniDa([this](const QString& sezione, const QString& k) { return mostrati_.valore(sezione, k); });
    for (int i = 0; i < 15; ++i) {
        Listino[i]->setText(t.ListiniGestiti[i]);
        Ricarico[i]->setText(t.RicaricoListino[i]);
        Sc1[i]->setText(t.Sconto1Listino[i]);
        Sc2[i]->setText(t.Sconto2Listino[i]);
        Deposito[i]->setText(t.DepositoListino[i]);
        Decimali[i]->setText(t.DecimaliListino[i]);
    }
    for (int j = 0; j < 4; ++j)
        Dp_Ges[j]->setText(t.DepositiGestiti[j]);
    // What the file held and what a save of the table as shown would write: another workstation may
    // change the file while the table is open, and only what was typed here is carried into it.
    QList<VoceParametro> voci;
    for (int k = 0; k < 19; ++k) {
        const auto [sezione, chiaveFile] = voce(k);
        // A stored row that cannot be turned into a value falls back on the text read from the
        // file, so that its key still has an entry to compare with.
        const QString mostrato = k < 15 ? valoreRiga(riga(k)).value_or(mostrati_.valore(sezione, chiaveFile))
                                        : ValoreDeposito(Dp_Ges[k - 15]->text());
        voci.append({sezione, chiaveFile, mostrato});
    }
    mostrati_.mostrati(voci);
}

// The texts must stand in the order of RigaListino's members. Comferma_Click relies on the same
// order when it builds rows with a single field filled.
RigaListino Form2::riga(int i) const
{
    return {Listino[i]->text(), Ricarico[i]->text(), Sc1[i]->text(), Sc2[i]->text(), Deposito[i]->text(), Decimali[i]->text()};
}

void Form2::Comferma_Click()
{
    // The tests' hold: the moment a user leaves the table waiting before its save.
    PuntoDiArresto("salva");
    pannello->setCaption(QString());
    // valoreRiga would supply these defaults anyway; putting them in the fields lets the user see
    // what is being stored if the table stays open.
    for (int i = 0; i < 15; ++i) {
        for (QLineEdit* c : {Ricarico[i], Sc1[i], Sc2[i]})
            if (c->text().trimmed().isEmpty())
                c->setText(QStringLiteral("0,00"));
        if (Decimali[i]->text().trimmed().isEmpty())
            Decimali[i]->setText(QStringLiteral("2"));
    }
    // Every row is checked before the first is written: a refused number leaves the file as it was.
    QStringList valori;
    for (int i = 0; i < 15; ++i) {
        QString errore;
        const auto v = valoreRiga(riga(i), &errore);
        if (!v) {
            ui::beep();
            ui::messageBox(errore, windowTitle(), ui::Buttons::OK, ui::Icon::Information);
            // Finds the refused number by trying each one alone, in a row whose other texts are
            // empty: the mark-up first, then the first discount, and the second discount when
            // neither of those is picked.
            QLineEdit* sbagliato = !NumeroRegionale(Ricarico[i]->text()) || !ValoreListino({{}, Ricarico[i]->text(), {}, {}, {}, {}})
                                       ? Ricarico[i]
                                   : !ValoreListino({{}, {}, Sc1[i]->text(), {}, {}, {}}) ? Sc1[i]
                                                                                            : Sc2[i];
            rimettiFuoco(sbagliato);
            return;
        }
        valori << *v;
    }
    // The deposits have no check that can stop the save. They are appended after the 15 rows so
    // that valori[15] belongs to Deposito00, as voce counts.
    for (int j = 0; j < 4; ++j)
        valori << ValoreDeposito(Dp_Ges[j]->text());
    // A row another workstation changed since the table was shown keeps its change, unless it was
    // typed over here too: then nothing is written.
    const QString file = programma().FileParametri;
    QList<VoceParametro> voci;
    for (int k = 0; k < 19; ++k) {
        const auto [sezione, chiaveFile] = voce(k);
        voci.append({sezione, chiaveFile, valori[k]});
    }
    const SalvataggioParametri esito = mostrati_.salva(voci);
    QStringList contese;
    for (int k = 0; k < 19; ++k) {
        const auto [sezione, chiaveFile] = voce(k);
        // A contested key comes back as its section in brackets followed by the key. Matching it
        // to k gives the number the user knows: k = 3 is row 4 of the lists, k = 15 is deposit 1.
        if (esito.contese.contains(QStringLiteral("[%1] %2").arg(sezione, chiaveFile)))
            contese << (k < 15 ? QStringLiteral("la riga %1 dei listini").arg(k + 1)
                               : QStringLiteral("il deposito gestito %1").arg(k - 14));
    }
    if (!contese.isEmpty()) {
        ui::beep();
        ui::messageBox(QStringLiteral("La tabella non è stata salvata: nel frattempo un altro programma ha cambiato nel file ") +
                           win::displayPath(file) + u' ' + contese.join(QStringLiteral(", ")) +
                           QStringLiteral(", modificata anche qui. Non è stato scritto nulla: riaprire la tabella per "
                                          "vederla come è ora nel file."),
                       windowTitle(), ui::Buttons::OK, ui::Icon::Exclamation);
        // Closed unsaved: the article window reads the table again from the file as it closes.
        reject();
        return;
    }
    if (!esito.scritto) {
        ui::beep();
        ui::messageBox(ParametriMostrati::NonScritti(QStringLiteral("I dati della tabella"), file, esito), windowTitle(),
                       ui::Buttons::OK, ui::Icon::Exclamation);
        // The table stays open with what was typed, so Comferma can be pressed again.
        return;
    }
    accept();
}

}  // namespace cellarix::velmtool
