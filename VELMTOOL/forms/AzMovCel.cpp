/*
 * Runs the year change from its window: it proposes a limit date, shows the registers' progress of
 * the first deposits and, on OK, deletes movements up to the limit and resets the progress if
 * asked. Form_Load must succeed first, since it opens the archives and fills TabDepositi, which
 * both the rows and the reset use. CmdOK_Click checks the date and hands its text to Azzera, which
 * does the whole work inside one exclusive unit and can be run more than once. DataLimite is the
 * shown date as a number, set again at OK.
 */
#include "VELMTOOL/forms/AzMovCel.h"

#include "VELMTOOL/CambioEsercizio.h"
#include "VELMTOOL/Programma.h"
#include "platform/host/FileHost.h"
#include "platform/ui/CorsaEsclusiva.h"
#include "platform/ui/Ui.h"
#include "platform/win/PuntoDiArresto.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/helpers/ControllaData.h"
#include "shared/helpers/Date.h"
#include "shared/host/UnitaEsclusiva.h"
#include "shared/text/VbText.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cellarix::velmtool {

namespace {

// A display box that neither typing nor the Tab key can reach; its object name carries the row, as
// in "Deposito_0".
QLineEdit* casella(QWidget* parent, const QString& nome, int i)
{
    auto* c = new QLineEdit(parent);
    c->setObjectName(QStringLiteral("%1_%2").arg(nome).arg(i));
    c->setReadOnly(true);
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

// A GGMMAAAA slot of the progress text shown as GG/MM/AAAA, or the empty mask when it reads 0.
QString dataSlot(const QString& slot)
{
    const QString t = slot.trimmed();
    try {
        // A slot that reads as zero counts as no date. When Val throws, the text is still cut like
        // a date: the exception must not escape, because this is called while the rows are being
        // filled.
        if (vb::Val(t) == 0)
            return QStringLiteral("  /  /    ");
    } catch (const std::exception&) {
    }
    return t.mid(0, 2) + u'/' + t.mid(2, 2) + u'/' + t.mid(4, 4);
}

}  // namespace

AzMovCel::AzMovCel(QWidget* parent) : Finestra(parent)
{
    setObjectName(QStringLiteral("AzMovCel"));
    setWindowTitle(QStringLiteral("Azzeramento Movimenti di Cellarix"));

    auto* limite = new QGroupBox(QStringLiteral("Data Limite"), this);
    auto* gl = new QHBoxLayout(limite);
    FData = new CampoData(limite);
    FData->setObjectName(QStringLiteral("FData"));
    gl->addWidget(new QLabel(QStringLiteral("FINO A DATA"), limite));
    gl->addWidget(FData);
    AzzPrRiga = new QCheckBox(QStringLiteral("Azzera Progressivi Riga Registri"), this);
    AzzPrRiga->setObjectName(QStringLiteral("AzzPrRiga"));

    auto* progressivi = new QGroupBox(QStringLiteral("Progressivi Registri"), this);
    auto* gp = new QGridLayout(progressivi);
    gp->addWidget(new QLabel(QStringLiteral("Deposito"), progressivi), 1, 0);
    gp->addWidget(new QLabel(QStringLiteral("Reg. Commercializzazione"), progressivi), 0, 1, 1, 2);
    gp->addWidget(new QLabel(QStringLiteral("Reg. Imbottigliamento"), progressivi), 0, 3, 1, 2);
    gp->addWidget(new QLabel(QStringLiteral("DT Ult.Stampa"), progressivi), 1, 1);
    gp->addWidget(new QLabel(QStringLiteral("Progr.Riga"), progressivi), 1, 2);
    gp->addWidget(new QLabel(QStringLiteral("DT Ult.Stampa"), progressivi), 1, 3);
    gp->addWidget(new QLabel(QStringLiteral("Progr.Riga"), progressivi), 1, 4);
    for (int i = 0; i < 3; ++i) {
        Deposito[i] = casella(progressivi, QStringLiteral("Deposito"), i);
        UltDtRCom[i] = casella(progressivi, QStringLiteral("UltDtRCom"), i);
        ProRigaC[i] = casella(progressivi, QStringLiteral("ProRigaC"), i);
        UltDtRImb[i] = casella(progressivi, QStringLiteral("UltDtRImb"), i);
        ProRigaI[i] = casella(progressivi, QStringLiteral("ProRigaI"), i);
        gp->addWidget(Deposito[i], i + 2, 0);
        gp->addWidget(UltDtRCom[i], i + 2, 1);
        gp->addWidget(ProRigaC[i], i + 2, 2);
        gp->addWidget(UltDtRImb[i], i + 2, 3);
        gp->addWidget(ProRigaI[i], i + 2, 4);
    }

    auto* avvertenza = new QGroupBox(QStringLiteral("Avvertenza"), this);
    auto* ga = new QVBoxLayout(avvertenza);
    auto* Label1 = new QLabel(
        QStringLiteral("Questa operazione  elimina tutti i movimenti generati dalla stampa dei registri di Commercializzazione e "
                       "Imbottigliamento, relativi alle Categorie Vino e ai Formati con data non superiore alla data limite "
                       "sottoindicata su tutti i depositi gestiti e azzera i progressivi dei registri di cantina qualora "
                       "richiesto."),
        avvertenza);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    ga->addWidget(Label1);

    CmdOK = pulsante(this, "CmdOK", QStringLiteral("&Ok"));
    CmdExit = pulsante(this, "CmdExit", QStringLiteral("&Annulla"));
    auto* pulsanti = rigaPulsanti({CmdOK, CmdExit});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(avvertenza);
    layout->addWidget(limite);
    layout->addWidget(AzzPrRiga);
    layout->addWidget(progressivi);
    layout->addLayout(pulsanti);

    Campo data;
    data.uscita = [this] { FData_Uscita(); };
    installaCampo(FData, nullptr, data);
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { reject(); });
}

bool AzMovCel::Form_Load()
{
    if (!avvia({{host::file::TABAZI, QStringLiteral("Impossibile aprire il file TABAZI di Vastro. Impossibile continuare.")},
                {host::file::TABCOM, QStringLiteral("Impossibile aprire il file TABCOM di Vastro. Impossibile continuare.")},
                {host::file::ANGART, QStringLiteral("Impossibile aprire il file ANGART DI Vastro. Impossibile continuare.")},
                {host::file::MOVMAG, QStringLiteral("Impossibile aprire il file MOVMAG di Vastro. Impossibile continuare.")},
                {host::file::CONART, QStringLiteral("Impossibile aprire il file CONART di Vastro. Impossibile continuare.")}}))
        return false;
    const int32_t inizio = LeggiInizioEsercizio(handle());
    // Without a fiscal year there is no limit to propose, so the archives that avvia opened are
    // closed again before the refusal.
    if (inizio == 0) {
        ui::messageBox(QStringLiteral("Manca la data di inizio anno fiscale (Archivi, Azienda, Progressivi Azienda). "
                                      "Impossibile continuare."),
                       QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::None);
        chiudiArchivi();
        return false;
    }
    // The proposal takes the year alone, from the first four digits of the start: 20230701 gives
    // 01/01/2023.
    FData->setText(QStringLiteral("01/01/") + QString::number(inizio).left(4));
    // The date is kept as year, month and day in one number, so 01/01/2023 is held as 20230101 and
    // a later date is a greater number.
    DataLimite = RovesciaData(FData->testo()).toInt();
    TabDepositi = CaricaTabellaDepositi(handle());
    programma().TabDepositi = TabDepositi;
    if (TabDepositi.isEmpty())
        ui::messageBox(QStringLiteral("Errore nella lettura dei Depositi; impossibile continuare "), windowTitle(),
                       ui::Buttons::OK, ui::Icon::Information);
    mostraProgressivi();
    return true;
}

void AzMovCel::mostraProgressivi()
{
    // Stops at the third deposit or at the end of the list, whichever comes first. The rows are a
    // view of the first deposits, while the reset in Azzera is given the whole list.
    for (int i = 0; i < 3 && i < TabDepositi.size(); ++i) {
        QString date, righe;
        LeggiProgressiviRegistri(handle(), TabDepositi[i], date, righe);
        Deposito[i]->setText(TabDepositi[i]);
        // Both texts are cut in steps of ten characters, the commercialisation register first and
        // the bottling register ten places on. The dates are the eight characters at 2 and 12, the
        // row numbers the six at 4 and 14.
        UltDtRCom[i]->setText(dataSlot(date.mid(2, 8)));
        UltDtRImb[i]->setText(dataSlot(date.mid(12, 8)));
        ProRigaC[i]->setText(righe.mid(4, 6));
        ProRigaI[i]->setText(righe.mid(14, 6));
    }
}

void AzMovCel::FData_Uscita()
{
    // Leaving the field empty fills in today's date, which then becomes the limit.
    if (FData->testo() == FData->vuoto())
        FData->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // DataLimite follows the field when the date can be completed; otherwise it keeps its earlier
    // value, which is why OK reads the field again.
    if (CompletaData(*FData))
        DataLimite = RovesciaData(FData->testo()).toInt();
}

void AzMovCel::CmdOK_Click()
{
    // The limit is the date the field shows, read again here: a text that is no date stops the run.
    const QString testo = FData->testo();
    // Here an empty field is not filled with today's date: it gives 0, which the next check
    // refuses with its own message.
    if (testo == FData->vuoto()) {
        DataLimite = 0;
    } else if (!ControllaData(testo)) {
        ui::beep();
        ui::messageBox(QStringLiteral("La data limite non è valida."), windowTitle(), ui::Buttons::OK, ui::Icon::Information);
        FData->setFocus(Qt::OtherFocusReason);
        return;
    } else {
        DataLimite = RovesciaData(testo).toInt();
    }
    if (DataLimite == 0) {
        ui::beep();
        ui::messageBox(QStringLiteral("Il Periodo di Stampa e' obbligatorio"), windowTitle(), ui::Buttons::OK,
                       ui::Icon::Information);
        FData->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The text is captured by value, so every attempt works with the date that was checked above.
    esegui([this, testo] {
        ui::Hourglass clessidra;
        // A question under the store's lock is asked with the lock let go, and the run made again.
        ui::CorsaEsclusiva corsa;
        corsa.esegui([&] { Azzera(testo); });
    });
}

void AzMovCel::Azzera(const QString& testo)
{
    {
        // The deletions, their corrections and the deposits' reset are stored together or not at all,
        // and a second run (here or elsewhere) cannot work on the same movements meanwhile.
        UnitaEsclusiva unita(handle(), windowTitle());
        if (!unita.Inizia())
            return;
        // A new object for each attempt, so that a repeated run does not go on from the results of
        // the one before it.
        CambioEsercizio c;
        c.h = handle();
        c.titolo = windowTitle();
        c.eventi = [this] { eventi(); };
        c.EsaminaMovMag(DataLimite);
        // The reset needs both the tick and at least one deleted movement: with nothing to delete,
        // the registers' progress stays as it was even when the box is ticked.
        if (AzzPrRiga->isChecked() && c.MovimentiAnnullati >= 1)
            c.AggiornaDepositi(testo, TabDepositi);
        // It hands the user nothing but what it stores: complete before its commit.
        PuntoDiArresto("completata");
        // Until this succeeds nothing counts as done. On failure the method leaves before the rows
        // are refreshed and before a number of deleted movements is announced.
        if (QString motivo; !unita.Conferma(&motivo)) {
            ui::messageBox(QStringLiteral("L'azzeramento non è stato registrato: ") + motivo +
                               QStringLiteral(". Nessun movimento è stato annullato e i progressivi sono rimasti invariati."),
                           windowTitle(), ui::Buttons::OK, ui::Icon::Information);
            return;
        }
        // The rows show what the deposits hold now, the run's reset included.
        mostraProgressivi();
        // The number is announced after the commit, so it tells of stored deletions. A run that
        // found nothing passes through the same commit and gets the other message.
        if (c.MovimentiAnnullati != 0)
            ui::messageBox(QStringLiteral("Sono stati annullati n. ") + vb::Str(double(c.MovimentiAnnullati)) +
                               QStringLiteral(" Movimenti di magazzino"),
                           windowTitle(), ui::Buttons::OK, ui::Icon::Information);
        else
            ui::messageBox(QStringLiteral("Non Ci Sono Movimenti da annullare per il periodo selezionato"), windowTitle(),
                           ui::Buttons::OK, ui::Icon::Information);
    }
}

}  // namespace cellarix::velmtool
