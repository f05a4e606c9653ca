/*
 * Lets the user choose the printer that reports go to. The dialog takes one snapshot of the
 * printer list, and a row's number serves as the printer's index throughout. Ok stores the choice
 * in the configuration file and sets the index on the output device, which is how the calling
 * function learns of it: it compares the index before and after, not the dialog's result.
 */
#include "shared/output/Frmlstamp.h"

#include "platform/ui/Ui.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/ErroreSub.h"
#include "shared/text/VbText.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace cellarix {

Frmlstamp::Frmlstamp(DispositivoUscita& dispositivo, QWidget* parent) : QDialog(parent), dispositivo_(dispositivo)
{
    setObjectName(QStringLiteral("Frmlstamp"));
    setWindowTitle(QStringLiteral("Scelta Stampante"));
    Label1 = new QLabel(QStringLiteral("Lista stampanti:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Lista = new QListWidget(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setSelectionMode(QAbstractItemView::SingleSelection);
    ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("ok"));
    annulla = new QPushButton(QStringLiteral("&Annulla"), this);
    annulla->setObjectName(QStringLiteral("annulla"));
    // With auto-default off, Annulla does not become the default button when it takes the focus,
    // so Ok stays the default.
    ok->setAutoDefault(false);
    annulla->setAutoDefault(false);
    ok->setDefault(true);  // Enter on the list takes the highlighted printer

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(ok);
    pulsanti->addWidget(annulla);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Lista);
    layout->addLayout(pulsanti);
    resize(420, 260);
    CentraForm(this);

    connect(ok, &QPushButton::clicked, this, [this] { ok_Click(); });
    connect(annulla, &QPushButton::clicked, this, [this] { reject(); });

    const QString memorizzata = configurazioneStampanti().stampante();
    // Rows are added in the order of stampanti_ and must stay so: selezione's row indexes this
    // list in ok_Click.
    stampanti_ = ui::printerSystem().printers();
    for (const ui::Printer& p : std::as_const(stampanti_))
        Lista->addItem(p.displayLine());

    // A stored printer is matched by its whole line and the first match wins. If it is no longer
    // in the list nothing is highlighted; the program's current printer is tried only when none is
    // stored.
    int scelta = -1;
    if (!memorizzata.isEmpty()) {
        for (qsizetype i = 0; i < stampanti_.size() && scelta < 0; ++i)
            if (stampanti_[i].line() == memorizzata)
                scelta = int(i);
    } else if (const auto corrente = dispositivo_.stampanteCorrente()) {
        for (qsizetype i = 0; i < stampanti_.size() && scelta < 0; ++i)
            if (stampanti_[i] == *corrente)
                scelta = int(i);
    }
    if (scelta >= 0) {
        Lista->setCurrentRow(scelta);
    } else {
        // Neither a current row nor a selection is left, so selezione gives -1 and Ok does nothing
        // until the user picks a printer.
        Lista->setCurrentRow(-1);
        Lista->clearSelection();
    }
}

// Asks the selection, not the current row, since a list can have a current row that is not
// highlighted.
int Frmlstamp::selezione() const
{
    const QModelIndexList righe = Lista->selectionModel()->selectedRows();
    return righe.isEmpty() ? -1 : righe.front().row();
}

// With no row highlighted it returns and the dialog stays open. A printer that is refused changes
// neither the stored choice nor IndiceStampante.
void Frmlstamp::ok_Click()
{
    const int riga = selezione();
    if (riga < 0 || riga >= stampanti_.size())
        return;
    ProteggiSub(QStringLiteral("ok_Click"), [&] {
        const ConfigurazioneStampanti configurazione = configurazioneStampanti();
        const ui::Printer& stampante = stampanti_[riga];
        const QString propria = stampante.section();
        // The length is read from the section named after the printer itself, while the choice is
        // written to the suite's section of the same file. A length of "66" is accepted; "0" is
        // refused.
        if (vb::CInt(vb::Val(LeggiStringaIni(QStringLiteral("Lunghezza"), {}, propria, configurazione.file))) != 0) {
            ScriviStringaIni(configurazione.sezione, QStringLiteral("Printer"), stampante.line(), configurazione.file);
            dispositivo_.IndiceStampante = int16_t(riga);
            accept();
            return;
        }
        ui::messageBox(QStringLiteral("La stampante ") + propria +
                           QStringLiteral(" non è configurata su [Vastro 2004]. Scegliere un'altra Stampante. "),
                       QString(), ui::Buttons::OK, ui::Icon::Critical);
        Lista->setFocus();
    });
}

void scegli_Click(QLabel* Nome_Stampante, QWidget* formPrincipale, DispositivoUscita& dispositivo)
{
    // Taken before the dialog runs, as ok_Click overwrites the index. After a cancel the two are
    // equal and no restart is asked for.
    const int16_t precedente = dispositivo.IndiceStampante;
    {
        Frmlstamp scelta(dispositivo, formPrincipale);
        scelta.exec();
    }
    // Still no printer resolved: -1 must not reach the indexing below.
    if (dispositivo.IndiceStampante == -1)
        return;
    const QList<ui::Printer> lista = ui::printerSystem().printers();
    // The list is read anew here and may be shorter than the one the dialog showed, hence the
    // upper bound.
    if (dispositivo.IndiceStampante < lista.size() && Nome_Stampante)
        Nome_Stampante->setText(NomeSuPorta(lista[dispositivo.IndiceStampante]));
    // Going from index 0 to 2 once a print has been made asks for the restart; before the first
    // print the new choice only changes the label. The new printer is already stored, so the next
    // start finds it.
    if (dispositivo.StampanteImpostata == 1 && dispositivo.IndiceStampante != precedente) {
        ui::messageBox(QStringLiteral("Per utilizzare la nuova stampante selezionata occorre riavviare il "
                                      "programma.Questo verrà chiuso con il tasto OK."),
                       QString(), ui::Buttons::OK, ui::Icon::Critical);
        if (formPrincipale)
            formPrincipale->close();
    }
}

}  // namespace cellarix
