/*
 * Lets the user edit the production parameters of six sections of the parameter file. Form_Load
 * starts the host session and fills the boxes from one read kept in mostrati_; the focus actions
 * then complete and check what is typed. Comferma_Click hands the texts to mostrati_ for saving
 * and either shows another workstation's changes, reports a failed write or closes the window.
 * Causals share one flat index from 0 to 15, which kSezioni, the key table, the type table and the
 * widget arrays must all follow in the same order.
 */
#include "VELMCOPS/forms/Form1.h"

#include "VELMCOPS/Cantina.h"
#include "VELMCOPS/forms/Comuni.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/lookup/VBHelpF4.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/Ui.h"
#include "platform/win/FileLetto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/AdattaSchermo.h"
#include "shared/forms/AlfaDoc.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/host/Librerie.h"

#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace cellarix::velmcops {

namespace {

// One group box and its section in the file. Its causals take the flat indexes from primaCausale
// on, as many as causali says.
struct Sezione {
    const QString* nome;
    const char* didascalia;
    int primaCausale;
    int causali;
};
// The ranges must follow one another without gap or overlap: 3+3+2+2+2+4 makes the 16 indexes, and
// the last section holds 12 to 15. The position matters too, since code testing s < 2 gives the
// shrinkage and article boxes to the first two sections.
const Sezione kSezioni[] = {
    {&sezione::Imbottigliamento, "Parametri per Imbottigliamento", 0, 3},
    {&sezione::Confezionamento, "Parametri per Confezionamento", 3, 3},
    {&sezione::Approvazione, "Parametri per L' Approvazione", 6, 2},
    {&sezione::Taglio, "Parametri per L' Arricchimento/Taglio", 8, 2},
    {&sezione::Sfecciatura, "Parametri per La Sfecciatura", 10, 2},
    {&sezione::Travasi, "Parametri per Travasi", 12, 4},
};

// The section headers of a parameter file, in its order, as the profile reader takes them.
QStringList sezioniDi(const QString& file)
{
    // A file that cannot be opened gives an empty list, and sezioniPerse then has no section to
    // name.
    QFile f;
    if (!win::apriPerLeggere(f, win::resolvePath(file)))
        return {};
    QStringList sezioni;
    while (!f.atEnd()) {
        const QString riga = cp1252::decode(f.readLine()).trimmed();
        if (!riga.startsWith(u'['))
            continue;
        const qsizetype chiusa = riga.indexOf(u']');
        // Without a closing bracket the rest of the line is the name, so "[TAGLIO" and "[TAGLIO]
        // x" both give TAGLIO. Names that differ in case alone are kept once.
        const QString nome = riga.mid(1, chiusa < 0 ? -1 : chiusa - 1).trimmed();
        if (!nome.isEmpty() && !sezioni.contains(nome, Qt::CaseInsensitive))
            sezioni << nome;
    }
    return sezioni;
}

// Key and row label of each causal of a section, in index order.
const QString* chiaveCausale(int i)
{
    // The same key returns in several sections, so it identifies a value together with its section
    // alone: indexes 2 and 5 are both Causale_Perdita, the first for bottling and the second for
    // packaging. The entries point to the constants themselves, which outlive the window.
    static const QString* chiavi[16] = {&chiave::Scarico, &chiave::Carico,  &chiave::Perdita, &chiave::Scarico,
                                        &chiave::Carico,  &chiave::Perdita, &chiave::Scarico, &chiave::Carico,
                                        &chiave::Scarico, &chiave::Carico,  &chiave::Scarico, &chiave::Carico,
                                        &chiave::Scarico, &chiave::Carico,  &chiave::Aumento, &chiave::Calo};
    return chiavi[i];
}

// Compares the key's text, not its index, so one label serves all sections. The last line is the
// fallback: a new key without its own test would be labelled as a decrease.
QString etichetta(const QString& k)
{
    if (k == chiave::Scarico)
        return QStringLiteral("Causale per lo Scarico");
    if (k == chiave::Carico)
        return QStringLiteral("Causale per il  Carico");
    if (k == chiave::Perdita)
        return QStringLiteral("Causale per la Perdita");
    if (k == chiave::Aumento)
        return QStringLiteral("Causale per Aumenti");
    return QStringLiteral("Causale per Cali");
}

// 1 load, 2 unload: what each causal must be.
int tipoRichiesto(int i)
{
    // Follows the order of chiaveCausale: loss and decrease count as unloads, increase (index 14)
    // as a load. Causale_Uscita uses it for a warning, not to refuse a code.
    static const int tipi[16] = {2, 1, 2, 2, 1, 2, 2, 1, 2, 1, 2, 1, 2, 1, 1, 2};
    return tipi[i];
}

// Passes typed characters through AlfaDocTasto, which may refuse one or give another in its place.
// The accepted character is inserted here and the event is consumed, otherwise the original key
// would be typed as well.
class FiltroLettera : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Backspace and keys without text are left to the field, so correcting and moving still
        // work.
        if (k->text().isEmpty() || k->key() == Qt::Key_Backspace)
            return false;
        const int tasto = AlfaDocTasto(k->text()[0].unicode());
        if (tasto == 0)
            return true;
        static_cast<QLineEdit*>(o)->insert(QString(QChar(tasto)));
        return true;
    }
};

}  // namespace

// Creates and wires the widgets without touching the host or the parameter file. Form_Load does
// that and must be called before the window is used.
Form1::Form1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Parametri per la Gestione delle Produzioni"));
    pannello = new ui::StatusPanel(this);
    pannello->setObjectName(QStringLiteral("pannello"));
    auto* layout = new QVBoxLayout(this);
    QList<QWidget*> tab, dopo;
    for (int s = 0; s < 6; ++s) {
        const Sezione& sz = kSezioni[s];
        auto* f = new QGroupBox(QString::fromLatin1(sz.didascalia), this);
        f->setObjectName(QStringLiteral("Parametri_%1").arg(s));
        auto* g = new QGridLayout(f);
        for (int k = 0; k < sz.causali; ++k) {
            // Turns the place in the box into the flat index: the second causal of TAGLIO (s 3, k
            // 1) is 8+1, so its widget is named Causale_9.
            const int i = sz.primaCausale + k;
            Causale[i] = campoTesto(f, QStringLiteral("Causale_%1").arg(i).toLatin1().constData(), 3, 40);
            Desc_Cau[i] = campoTesto(f, QStringLiteral("Desc_Cau_%1").arg(i).toLatin1().constData(), 0, 180);
            Desc_Cau[i]->setReadOnly(true);
            // The description is output, so it is kept out of the focus chain.
            Desc_Cau[i]->setFocusPolicy(Qt::NoFocus);
            g->addWidget(new QLabel(etichetta(*chiaveCausale(i)), f), k, 0);
            g->addWidget(Causale[i], k, 1);
            g->addWidget(Desc_Cau[i], k, 2);
            tab << Causale[i];
        }
        ParteAlfa[s] = campoTesto(f, QStringLiteral("ParteAlfa_%1").arg(s).toLatin1().constData(), 1, 30);
        g->addWidget(new QLabel(QStringLiteral("Parte ALfan. Numeraz."), f), 0, 3);
        g->addWidget(ParteAlfa[s], 0, 4);
        tab << ParteAlfa[s];
        if (s < 2) {
            Perc_Sfrido[s] = campoTesto(f, QStringLiteral("Perc_Sfrido_%1").arg(s).toLatin1().constData(), 6, 60);
            Art_Scarico[s] = campoTesto(f, QStringLiteral("Art_Scarico_%1").arg(s).toLatin1().constData(), 13, 130);
            g->addWidget(new QLabel(QStringLiteral("% fissa per Sfrido"), f), 1, 3);
            g->addWidget(Perc_Sfrido[s], 1, 4);
            g->addWidget(new QLabel(QStringLiteral("Articolo da Scaricare"), f), 2, 3);
            g->addWidget(Art_Scarico[s], 2, 4);
            tab << Perc_Sfrido[s];
            // Held apart so that the article boxes come after the confirm button in the tab order.
            dopo << Art_Scarico[s];
        }
        layout->addWidget(f);
    }
    Comferma = new QPushButton(QStringLiteral("Conferma"), this);
    Comferma->setObjectName(QStringLiteral("Comferma"));
    // In a dialog an auto-default button is pressed by Enter from a text field; this keeps Enter
    // from saving by accident.
    Comferma->setAutoDefault(false);
    layout->addWidget(Comferma);
    layout->addWidget(pannello);
    tab << Comferma << dopo;
    // Links neighbours pair by pair; the bound k + 1 stops at the last pair.
    for (int k = 0; k + 1 < tab.size(); ++k)
        setTabOrder(tab[k], tab[k + 1]);

    // Wires the life of a causal box: entering may propose a code, leaving completes and checks
    // it, F4 looks it up. The index is captured by value because the closures run long after the
    // loop has ended.
    for (int i = 0; i < 16; ++i) {
        Campo c;
        c.suggerimento = QStringLiteral("Codice della causale da utilizzare per le operazioni di produzione");
        c.svuotaPannello = false;
        c.entrata = [this, i] { Causale_Entrata(i); };
        c.uscita = [this, i] { Causale_Uscita(i); };
        c.f4 = [this, i] { Causale_F4(i); };
        installaCampo(Causale[i], pannello, c);
    }
    for (QLineEdit* a : ParteAlfa) {
        Campo c;
        c.suggerimento = QStringLiteral("Lettera che identifica la numerazione da utilizzare");
        c.svuotaPannello = false;
        installaCampo(a, pannello, c);
        // Installed after installaCampo, so Qt runs it first, and a key it consumes does not reach
        // filters installed earlier.
        a->installEventFilter(new FiltroLettera(a));
    }
    for (int s = 0; s < 2; ++s) {
        Campo p;
        p.suggerimento = QStringLiteral("Percentuale di sfrido fissa da calcolare sul Vino Scaricato");
        p.svuotaPannello = false;
        // Rewrites the percentage with two decimals on leaving, so "12,5" becomes "12,50" and is
        // saved in that form.
        p.uscita = [this, s] { Perc_Sfrido[s]->setText(FormattaValore(Perc_Sfrido[s]->text())); };
        installaCampo(Perc_Sfrido[s], pannello, p);
        FiltraTasti(Perc_Sfrido[s], kNumeri);
        Campo a;
        a.suggerimento = QStringLiteral("Sostituire nella stringa i caratteri che identificano l'articolo da Scaricare "
                                        "(Da utilizzare in assenza di distinta base)");
        a.svuotaPannello = false;
        // An empty box gets the question marks as a pattern to overtype, which shows the position
        // of each character of the code. A pattern already there is left alone.
        a.entrata = [this, s] {
            if (Art_Scarico[s]->text().isEmpty())
                Art_Scarico[s]->setText(QStringLiteral("?????????????"));
        };
        installaCampo(Art_Scarico[s], pannello, a);
    }
    connect(Comferma, &QPushButton::clicked, this, [this] { Comferma_Click(); });
}

// Covers a window destroyed without passing through done. After a normal closing the flag makes
// this a no-op.
Form1::~Form1()
{
    chiudi();
}

// Releases TABCOM and the libraries once. It is reached from done, from the destructor and from a
// failed load, so caricato_ is cleared before the calls.
void Form1::chiudi()
{
    if (!caricato_)
        return;
    caricato_ = false;
    host::ChiusuraFile(stato().hWndSessione, host::file::TABCOM);
    TerminaLibrerie(stato().hWndSessione);
}

// Accepting and rejecting a QDialog both end here, so the session is released whichever way the
// user leaves.
void Form1::done(int r)
{
    chiudi();
    QDialog::done(r);
}

// Starts the session and fills the boxes. False means the failure has already been shown and no
// session is left open by this window.
bool Form1::Form_Load()
{
    adjustSize();
    AdattaAlloSchermo(*this);
    CentraForm(this);
    const qintptr h = stato().hWndSessione;
    if (InizializzaLibrerie(h) == 0) {
        ui::messageBox(MessaggioAperturaFallita(
                           QStringLiteral("Impossibile inizializzare le librerie di Vastro. Impossibile continuare.")),
                       QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Critical);
        return false;
    }
    // Set as soon as the libraries have started, not after TABCOM opens, because the failure
    // branch below relies on chiudi to end them.
    caricato_ = true;
    if (host::AperturaFile(h, host::file::TABCOM, 2) < 0) {
        ui::messageBox(MessaggioAperturaFallita(QStringLiteral("Impossibile aprire il file TABCOM di Vastro. Impossibile continuare.")),
                       QStringLiteral("ERRORE"));
        chiudi();
        return false;
    }
    // One read fills every field: a box of a missing causal may wait while another workstation saves.
    mostrati_.leggi(stato().FileParametri);
    // Taken now because a later save may write the file anew; sezioniPerse needs the names it had
    // when it was read.
    sezioniLette_ = sezioniDi(stato().FileParametri);
    for (int s = 0; s < 6; ++s) {
        const QString& sz = *kSezioni[s].nome;
        if (s < 2) {
            Art_Scarico[s]->setText(mostrati_.valore(sz, chiave::ArtScaricato));
            Perc_Sfrido[s]->setText(mostrati_.valore(sz, chiave::Sfrido));
        }
        ParteAlfa[s]->setText(mostrati_.valore(sz, chiave::Alfa));
        for (int k = 0; k < kSezioni[s].causali; ++k) {
            const int i = kSezioni[s].primaCausale + k;
            // The code must be in its box before mostraDescrizione, which reads it from there. A
            // causal missing from TABCOM brings up the message of LeggiCausale during loading.
            Causale[i]->setText(mostrati_.valore(sz, *chiaveCausale(i)));
            mostraDescrizione(i);
        }
    }
    // Called after the loop so that voci() gives the texts as the boxes hold them, rather than as
    // they stand in the file.
    mostrati_.mostrati(voci());
    return true;
}

// Clears first, so a blank or missing causal never keeps the description of the previous code.
void Form1::mostraDescrizione(int i)
{
    Desc_Cau[i]->clear();
    if (Causale[i]->text().trimmed().isEmpty())
        return;
    // The qualified name is needed because inside the class Causale means the array of boxes.
    const velmcops::Causale c = LeggiCausale(stato().hWndSessione, Causale[i]->text());
    if (c.esiste)
        MostraDallInizio(Desc_Cau[i], c.descrizione);
}

// Proposes a code for the load and loss causals of bottling (1, 2) and packaging (4, 5) when the
// box is blank. Other indexes have no proposal and stay empty; a code already present is not
// replaced.
void Form1::Causale_Entrata(int i)
{
    if (!Causale[i]->text().trimmed().isEmpty())
        return;
    static const QHash<int, QString> proposte{{1, QStringLiteral("245")},
                                              {2, QStringLiteral("250")},
                                              {4, QStringLiteral("255")},
                                              {5, QStringLiteral("260")}};
    if (proposte.contains(i))
        Causale[i]->setText(proposte.value(i));
}

// Blank is allowed and just clears the description. Otherwise the code is completed, looked up in
// TABCOM and compared with the type its position needs.
void Form1::Causale_Uscita(int i)
{
    const QString t = Causale[i]->text().trimmed();
    if (t.isEmpty()) {
        Desc_Cau[i]->clear();
        return;
    }
    // Pads to three characters from the left: "7" becomes "0007" and then "007", while "245" stays
    // as it is.
    const QString codice = (QStringLiteral("000") + t).right(3);
    Causale[i]->setText(codice);
    const velmcops::Causale c = LeggiCausale(stato().hWndSessione, codice);
    if (!c.esiste) {
        ui::beep();
        Desc_Cau[i]->clear();
        // An unknown code sends the user back to the box, so the way out is an existing code or a
        // blank one.
        Causale[i]->setFocus(Qt::OtherFocusReason);
        return;
    }
    MostraDallInizio(Desc_Cau[i], c.descrizione);
    QString avviso;
    if (c.tipo == 0)
        avviso = QStringLiteral(" non movimenta il magazzino, se ne sconsiglia l'uso ");
    else if (c.tipo == 1 && tipoRichiesto(i) == 2)
        avviso = QStringLiteral(" è qualificata come Causale di Carico mentre deve funzionare come Causale di Scarico");
    else if (c.tipo == 2 && tipoRichiesto(i) == 1)
        avviso = QStringLiteral(" è qualificata come Causale di Scarico mentre deve funzionare come Causale di Carico");
    // These are warnings: the code stays and can be saved. At index 14, which needs a load, a
    // causal of type 2 brings up the third text, while type 0 warns at any index.
    if (!avviso.isEmpty()) {
        ui::beep();
        ui::messageBox(QStringLiteral("Attenzione, la Causale ") + codice + avviso, kTitolo);
    }
}

// TABCOM is opened and closed under the window's own handle, apart from the session handle that
// LeggiCausale uses. The first three characters of the chosen row are the code. Moving the focus
// on then runs Causale_Uscita, which checks it and fills the description.
void Form1::Causale_F4(int i)
{
    const qintptr proprio = hWnd(this);
    host::AperturaFile(proprio, host::file::TABCOM, 2);
    QByteArray buffer(host::LunghezzaRigaRicerca, ' ');
    if (host::VBHelpF4(this, Causale[i], 0, host::RicercaPerCodice, host::RicercaCausaliMagazzino, buffer) == 1) {
        Causale[i]->setText(cp1252::decode(buffer.left(3)).trimmed());
        InviaTab();
    }
    host::ChiusuraFile(proprio, host::file::TABCOM);
}

// The one map from section and key to a box, used both for saving and for showing values that come
// back. It has 26 entries: 16 causals, 6 letters, 2 percentages and 2 articles. A parameter left
// out here would be neither saved nor refreshed.
std::vector<Form1::Voce> Form1::campi() const
{
    std::vector<Voce> v;
    for (int s = 0; s < 6; ++s) {
        const QString& sz = *kSezioni[s].nome;
        for (int k = 0; k < kSezioni[s].causali; ++k) {
            const int i = kSezioni[s].primaCausale + k;
            v.push_back({&sz, chiaveCausale(i), Causale[i]});
        }
        v.push_back({&sz, &chiave::Alfa, ParteAlfa[s]});
        if (s < 2) {
            v.push_back({&sz, &chiave::Sfrido, Perc_Sfrido[s]});
            v.push_back({&sz, &chiave::ArtScaricato, Art_Scarico[s]});
        }
    }
    return v;
}

// Copies the texts at the moment of the call, so it must be called again after a box changes.
QList<VoceParametro> Form1::voci() const
{
    QList<VoceParametro> voci;
    for (const Voce& c : campi())
        voci.append({*c.sezione, *c.chiave, c.campo->text()});
    return voci;
}

// Builds the sentence added to the failed-save message, naming sections read at loading that are
// not among the window's six. It is empty when the file was found as it was, or when no other
// section was there.
QString Form1::sezioniPerse(const SalvataggioParametri& esito) const
{
    if (esito.file == SalvataggioParametri::FileTrovato::Come)
        return QString();
    // The file is written again with the window's six sections alone: what other programs kept there
    // (the registers' values, the tool kit's lists, the print selections) is gone with it.
    QStringList perse;
    for (const QString& s : sezioniLette_)
        if (std::none_of(std::begin(kSezioni), std::end(kSezioni),
                         [&](const Sezione& z) { return z.nome->compare(s, Qt::CaseInsensitive) == 0; }))
            perse << u'[' + s + u']';
    if (perse.isEmpty())
        return QString();
    // Chooses singular or plural wording: with TAGLIO and one foreign section in the list, just
    // the foreign one is named, as "la sezione".
    const bool una = perse.size() == 1;
    return QStringLiteral(" Il file non conterrà più ") +
           (una ? QStringLiteral("la sezione ") : QStringLiteral("le sezioni ")) + perse.join(QStringLiteral(", ")) +
           QStringLiteral(", che aveva quando è stato letto: ") + (una ? QStringLiteral("i suoi") : QStringLiteral("i loro")) +
           QStringLiteral(" valori vanno registrati di nuovo dai programmi che li usano o ripresi da una copia del "
                          "file.");
}

// Has three outcomes: a conflict refreshes the boxes and stays, a failed write explains itself and
// stays, a successful write closes the window. The conflict test comes first, so a refusal is not
// reported as a write failure.
void Form1::Comferma_Click()
{
    const QString& file = stato().FileParametri;
    const SalvataggioParametri esito = mostrati_.salva(voci());
    if (!esito.contese.isEmpty()) {
        // What the other workstation stored is shown; what was typed here on other keys stays.
        for (const Voce& c : campi())
            for (const VoceParametro& x : esito.cambiate)
                if (*c.sezione == x.sezione && *c.chiave == x.chiave) {
                    c.campo->setText(x.valore);
                    // Finds the causal index by comparing box pointers, because the map does not
                    // carry it. Letters, percentages and articles match none and need no
                    // description.
                    for (int i = 0; i < 16; ++i)
                        if (c.campo == Causale[i])
                            mostraDescrizione(i);
                }
        // Must follow the setText calls, since voci() reads the boxes and has to include the
        // values just brought in.
        mostrati_.rimostrati(voci());
        ui::beep();
        ui::messageBox(ParametriMostrati::Rifiuto(QStringLiteral("I parametri"), file, esito.contese), kTitolo,
                       ui::Buttons::OK, ui::Icon::Exclamation);
        return;
    }
    if (!esito.scritto) {
        ui::beep();
        ui::messageBox(ParametriMostrati::NonScritti(QStringLiteral("I parametri"), file, esito) + sezioniPerse(esito),
                       kTitolo, ui::Buttons::OK, ui::Icon::Exclamation);
        return;
    }
    // Reached when there was no conflict and the file was written; it goes through done, which
    // releases the session.
    accept();
}

}  // namespace cellarix::velmcops
