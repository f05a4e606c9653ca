/*
 * Shows one customer's commission instalments in a modal dialog, filtered by due date, and lets
 * the user flip the accrued flag or force another due date. The rows come from the shared Stato,
 * and edits go straight into its RigheGriglia and RigheProvv; the file is touched only when OK
 * calls AggiornaProvvigioni. Leaving the date boxes sets the bounds, and leaving the second one
 * rebuilds the grid. Clicks and date changes find their stored row through indiceCorrente, which
 * maps the current grid line by way of IndiceRighe.
 */
#include "VELMCOMM/forms/Maturapr.h"

#include "platform/ui/Ui.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Convenzioni.h"
#include "shared/helpers/ControllaData.h"
#include "shared/helpers/Date.h"
#include "shared/text/VbText.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace cellarix::velmcomm {

namespace {

// Positions are given in twips and divided as integers: a width of 6855 becomes 457 pixels.
constexpr int kPixel = 15;  // twips per pixel

QRect posto(int left, int top, int width, int height)
{
    return {left / kPixel, top / kPixel, width / kPixel, height / kPixel};
}

QLabel* etichetta(QWidget* parent, const char* nome, const QString& testo, QRect rect, bool bordo = false)
{
    auto* l = new QLabel(testo, parent);
    l->setObjectName(QLatin1String(nome));
    l->setGeometry(rect);
    if (bordo)
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
    return l;
}

// The text of a date box with nothing typed in, compared character by character, so the blanks
// matter.
const QString kVuota = QStringLiteral("  /  /    ");

}  // namespace

// False means either an empty box, without a sound, or a text that is no date, with a beep and the
// text left as it is. After true the box holds dd/MM/yyyy, the form on which the callers' fixed
// offsets rely.
bool CompletaDataBox(CampoData& box)
{
    QString testo = box.testo();
    if (testo == kVuota)
        return false;
    // Cuts at the first unfilled position: "15/03/____" is converted as "15/03/".
    const qsizetype fine = testo.indexOf(QLatin1Char('_'));
    if (fine >= 0)
        testo.truncate(fine);
    const auto data = ConvertiData(testo.trimmed());
    if (!data) {
        ui::beep();
        return false;
    }
    box.setText(data->toString(QStringLiteral("dd/MM/yyyy")));
    return true;
}

// Builds the controls, connects them and loads the data last, because Form_Load writes to nearly
// all of them. Their parent is the dialog or one of its frames, so Qt deletes them with it.
Maturapr::Maturapr(Stato& stato, QWidget* parent) : QDialog(parent), s_(stato)
{
    setObjectName(QStringLiteral("MATURAPR"));
    setWindowTitle(QStringLiteral("Lista Provvigioni Cliente"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(7110 / kPixel, 7380 / kPixel - 30);

    // The frames' captions, the codes and names bold, as the form shows them.
    QFont grassetto = font();
    grassetto.setBold(true);
    Frame1 = new QGroupBox(QStringLiteral("Cliente"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(posto(120, 120, 6855, 615));
    AnaCom_0 = new QLineEdit(Frame1);
    AnaCom_0->setObjectName(QStringLiteral("AnaCom_0"));
    AnaCom_0->setGeometry(posto(120, 240, 1215, 285));
    AnaCom_0->setEnabled(false);
    RagSoc_0 = etichetta(Frame1, "RagSoc_0", QString(), posto(1560, 240, 5055, 255), true);

    Frame2 = new QGroupBox(QStringLiteral("Agente"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(posto(120, 720, 6855, 615));
    AnaCom_1 = new QLineEdit(Frame2);
    AnaCom_1->setObjectName(QStringLiteral("AnaCom_1"));
    AnaCom_1->setGeometry(posto(120, 240, 1215, 285));
    AnaCom_1->setEnabled(false);
    RagSoc_1 = etichetta(Frame2, "RagSoc_1", QString(), posto(1560, 240, 5055, 255), true);
    for (QWidget* w : std::initializer_list<QWidget*>{Frame1, Frame2, AnaCom_0, AnaCom_1, RagSoc_0, RagSoc_1})
        w->setFont(grassetto);

    Frame3 = new QGroupBox(QStringLiteral("Filtro per data scadenza"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setGeometry(posto(120, 1320, 6855, 1215));
    etichetta(Frame3, "Label1", QStringLiteral("Da Data"), posto(120, 360, 975, 255));
    DaData = new CampoData(Frame3, QLatin1Char(' '));
    DaData->setObjectName(QStringLiteral("DaData"));
    DaData->setGeometry(posto(1320, 300, 1215, 330));
    etichetta(Frame3, "Label2", QStringLiteral("A  Data"), posto(2640, 360, 855, 255));
    AData = new CampoData(Frame3, QLatin1Char(' '));
    AData->setObjectName(QStringLiteral("AData"));
    AData->setGeometry(posto(3720, 300, 1215, 330));
    Tot_Righe = etichetta(Frame3, "Tot_Righe", QString(), posto(5040, 360, 1575, 255), true);
    etichetta(Frame3, "Label3", QStringLiteral("Data maturazione da forzare su provvigione"), posto(120, 720, 4455, 255));
    Data_Scadenza = new CampoData(Frame3, QLatin1Char(' '));
    Data_Scadenza->setObjectName(QStringLiteral("Data_Scadenza"));
    Data_Scadenza->setGeometry(posto(4560, 720, 1215, 330));
    Ok_Var = new QPushButton(QStringLiteral("&Varia"), Frame3);
    Ok_Var->setObjectName(QStringLiteral("Ok_Var"));
    Ok_Var->setGeometry(posto(5880, 720, 855, 375));

    Grid1 = new QTableWidget(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setGeometry(posto(120, 2640, 6855, 3615));
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One selected line at a time, since the edits apply to the current line alone.
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->verticalHeader()->setVisible(false);
    QFont carattereGriglia = Grid1->font();
    carattereGriglia.setPointSizeF(carattereGriglia.pointSizeF() - 1);
    Grid1->setFont(carattereGriglia);
    Grid1->verticalHeader()->setDefaultSectionSize(QFontMetrics(carattereGriglia).height() + 6);

    NCli = etichetta(this, "NCli", QString(), posto(120, 6360, 3135, 255));
    OK = new QPushButton(QStringLiteral("&OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setGeometry(posto(3720, 6360, 1212, 615));
    Annulla = new QPushButton(QStringLiteral("&Fine"), this);
    Annulla->setObjectName(QStringLiteral("Annulla"));
    Annulla->setGeometry(posto(5160, 6360, 1212, 615));

    Campo da, a, scadenza;
    da.uscita = [this] { DaData_LostFocus(); };
    a.uscita = [this] { AData_LostFocus(); };
    scadenza.entrata = [this] { Data_Scadenza_GotFocus(); };
    scadenza.uscita = [this] { Data_Scadenza_LostFocus(); };
    installaCampo(DaData, nullptr, da);
    installaCampo(AData, nullptr, a);
    installaCampo(Data_Scadenza, nullptr, scadenza);
    // The signal comes from a mouse click on a cell, so moving through the grid with the keys does
    // not flip a flag.
    connect(Grid1, &QTableWidget::clicked, this, [this] { Grid1_Click(); });
    connect(Ok_Var, &QPushButton::clicked, this, [this] { Ok_Var_Click(); });
    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    connect(Annulla, &QPushButton::clicked, this, [this] { Annulla_Click(); });
    Form_Load();
}

void Maturapr::Form_Load()
{
    CentraForm(this);
    AnaCom_0->setText(s_.ClientiRegistrazione[0]);
    RagSoc_0->setText(s_.NomeCliente);
    AnaCom_1->setText(s_.AgenteProvv);
    RagSoc_1->setText(s_.NomeAgente);
    InizializzaGriglia();
    // The bounds are still 0 until a date box has been left, and the grid then starts empty. For
    // later customers they are already set: 20240315 is shown as "15/03/2024" and the rows appear
    // at once.
    if (s_.DataIniziale != 0) {
        const QString da = QString::number(s_.DataIniziale);
        DaData->setText(da.mid(6, 2) + u'/' + da.mid(4, 2) + u'/' + da.left(4));
        if (s_.DataFinale != 0) {
            const QString a = QString::number(s_.DataFinale);
            AData->setText(a.mid(6, 2) + u'/' + a.mid(4, 2) + u'/' + a.left(4));
        }
        MettiRigheSuGriglia();
    }
    NCli->setText(QStringLiteral("Cliente n.") + vb::Str(s_.ClienteCorrente) + u'/' + QString::number(s_.NumClienti));
    // The dialog takes the focus once it is shown.
    QTimer::singleShot(1, this, [this] { activateWindow(); });
}

// Leaves the grid with no lines and no current cell, so indiceCorrente gives 0 until the user
// picks a line.
void Maturapr::InizializzaGriglia()
{
    static const struct {
        const char* titolo;
        int larghezza;
    } colonne[] = {{"N.Doc.", 800},     {"Data doc.", 1200},   {"Scadenza", 1200}, {"Imponibile", 1200},
                   {"Provvigione", 1200}, {"TP", 350},         {"ST", 350},        {"MT", 350}};
    Grid1->clear();
    Grid1->setRowCount(0);
    Grid1->setColumnCount(8);
    for (int c = 0; c < 8; ++c) {
        Grid1->setHorizontalHeaderItem(c, new QTableWidgetItem(QLatin1String(colonne[c].titolo)));
        Grid1->setColumnWidth(c, colonne[c].larghezza / kPixel);
    }
    Grid1->horizontalHeader()->setMinimumSectionSize(20);
    Grid1->setCurrentCell(-1, -1);
}

// Appends to the lines already there, so InizializzaGriglia has to run first. Otherwise line k-1
// would no longer match IndiceRighe[k] and an edit would reach the wrong instalment.
void Maturapr::MettiRigheSuGriglia()
{
    FiltraRighe(s_);
    for (int k = 1; k <= s_.RigheMostrate; ++k) {
        const QStringList colonne = s_.RigheGriglia[s_.IndiceRighe[k]].split(u'\t');
        const int riga = Grid1->rowCount();
        Grid1->insertRow(riga);
        // A stored row ends with a tab, so the split gives a ninth, empty piece; the limit of 8
        // leaves it out.
        for (int c = 0; c < 8 && c < colonne.size(); ++c) {
            auto* cella = new QTableWidgetItem(colonne.at(c));
            if (c >= 3 && c <= 4)
                cella->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid1->setItem(riga, c, cella);
        }
    }
    // The widths are the form's; a wider screen font widens a column to what it holds.
    for (int c = 0; c < 8; ++c) {
        const int larghezza = Grid1->columnWidth(c);
        Grid1->resizeColumnToContents(c);
        Grid1->setColumnWidth(c, std::max(larghezza, Grid1->columnWidth(c)));
    }
    Grid1->setCurrentCell(-1, -1);
    Tot_Righe->setText(QStringLiteral("Righe ") + vb::Str(s_.RigheMostrate) + QStringLiteral(" su") + vb::Str(s_.NumRighe));
}

// An empty or unreadable date counts as 1 January 2000. The grid is not filtered again here, but
// when AData is left.
void Maturapr::DaData_LostFocus()
{
    s_.DataIniziale = CompletaDataBox(*DaData) ? RovesciaData(DaData->testo()).toInt() : 20000101;
}

// An empty or unreadable date counts as 31 December 2999. When the bounds are reversed the focus
// goes back to DaData, and the grid is still rebuilt, with no lines because no date can meet both
// bounds.
void Maturapr::AData_LostFocus()
{
    s_.IndiceRighe.fill(0);
    s_.DataFinale = CompletaDataBox(*AData) ? RovesciaData(AData->testo()).toInt() : 29991231;
    if (s_.DataIniziale > s_.DataFinale) {
        ui::beep();
        ui::messageBox(QStringLiteral("Data finale incoerente."), QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::None);
        DaData->setFocus(Qt::OtherFocusReason);
    }
    InizializzaGriglia();
    MettiRigheSuGriglia();
}

// Gives the stored row behind the current grid line, or 0 when there is none; 0 can serve for that
// because stored rows start at 1. With the third line current and IndiceRighe[3] equal to 7, the
// result is 7.
int Maturapr::indiceCorrente() const
{
    const int riga = Grid1->currentRow();
    return riga >= 0 && riga < s_.RigheMostrate ? s_.IndiceRighe[riga + 1] : 0;
}

void Maturapr::Data_Scadenza_GotFocus()
{
    Data_Scadenza->selectAll();
    // The row's own due date is offered only in an empty box, so a date already entered stays and
    // can be applied to several rows in turn.
    const int r = indiceCorrente();
    if (Data_Scadenza->testo() == kVuota && r >= 1)
        Data_Scadenza->setText(s_.RigheGriglia[r].mid(19, 10));
}

void Maturapr::Data_Scadenza_LostFocus()
{
    // An empty box may be left, as forcing a date is optional; a text that is no date brings the
    // focus back.
    if (Data_Scadenza->testo() != kVuota && !CompletaDataBox(*Data_Scadenza))
        Data_Scadenza->setFocus(Qt::OtherFocusReason);
}

// Flips "No" and "Si" in the visible cell, in RigheProvv and in RigheGriglia together, so that the
// screen, the later rewrite and a rebuilt grid agree.
void Maturapr::Grid1_Click()
{
    const int r = indiceCorrente();
    if (r < 1)
        return;
    const int riga = Grid1->currentRow();
    Grid1->setCurrentCell(riga, 7);
    QTableWidgetItem* cella = Grid1->item(riga, 7);
    const QString prima = cella ? cella->text() : QString();
    const QString dopo = prima == QLatin1String("No") ? QStringLiteral("Si")
                         : prima == QLatin1String("Si") ? QStringLiteral("No")
                                                        : QString();
    if (cella)
        cella->setText(dopo);
    // Only characters 0-1 change; 2-3 keep the flag as read for RigaCambiata. An empty text must
    // not get here, as replacing two characters with none would shift the key and the dates.
    if (!dopo.isEmpty())
        s_.RigheProvv[r].replace(0, 2, dopo);
    // The accrued column of the stored row, so that a rebuilt grid shows what "&OK" writes.
    QStringList colonne = s_.RigheGriglia[r].split(u'\t');
    if (colonne.size() > 7) {
        colonne[7] = dopo;
        s_.RigheGriglia[r] = colonne.join(u'\t');
    }
}

// Puts the date in Data_Scadenza on the current row, in both stored arrays and in the visible
// cell. The filter is not applied again, so a row moved outside the bounds stays visible until the
// next rebuild.
void Maturapr::Ok_Var_Click()
{
    const int r = indiceCorrente();
    if (Data_Scadenza->testo() == kVuota || r < 1 || s_.RigheProvv[r].isEmpty())
        return;
    // A date that is none is refused here rather than written into the instalment.
    if (!CompletaDataBox(*Data_Scadenza) || !ControllaData(Data_Scadenza->testo())) {
        ui::messageBox(QStringLiteral("Data di scadenza errata"), QStringLiteral("ERRORE"), ui::Buttons::OK,
                       ui::Icon::Exclamation);
        Data_Scadenza->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString testo = Data_Scadenza->testo();
    // Ten characters replace ten, so the columns behind the due date keep their offsets.
    s_.RigheGriglia[r].replace(19, 10, testo);
    const int riga = Grid1->currentRow();
    Grid1->setCurrentCell(riga, 2);
    if (QTableWidgetItem* cella = Grid1->item(riga, 2))
        cella->setText(testo);
    // "15/03/2024" becomes "20240315" at 39-46, while 31-38 keep the date as read, and the
    // difference marks the row for rewriting.
    s_.RigheProvv[r].replace(39, 8, testo.mid(6, 4) + testo.mid(3, 2) + testo.left(2));
}

void Maturapr::OK_Click()
{
    // Every changed instalment is written, also one the bounds no longer show.
    AggiornaProvvigioni(s_);
    // The dialog closes even if some rows could not be rewritten; AggiornaProvvigioni has already
    // named them in its message.
    accept();
}

void Maturapr::Annulla_Click()
{
    // The mark makes TrattaProvvigioni stop after this customer. Nothing is written for the
    // current one, while customers already confirmed with OK stay written. Closing the window from
    // its title bar rejects without the mark, so the next customer still follows.
    s_.ClientiRegistrazione[0] = kFine;
    reject();
}

}  // namespace cellarix::velmcomm
