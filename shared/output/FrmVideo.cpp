/*
 * Shows a finished report page by page from its work file, which holds fixed-length records, so
 * that a page is found by arithmetic and read when asked for, not kept in memory. Loading counts
 * the pages, sets the two paging buttons and shows page 1; each click then moves the page number
 * by one and reads again. The window owns the work file: closing it, by button, Esc or the title
 * bar, removes the file first and then emits the signal that ends a modal wait.
 */
#include "shared/output/FrmVideo.h"

#include "platform/ui/Schermo.h"
#include "platform/win/FileLetto.h"
#include "shared/codec/Cp1252.h"
#include "shared/forms/Convenzioni.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

namespace cellarix {

namespace {

// The form's measures were given in twips, 15 to a pixel on the screens it was drawn for.
constexpr int twips(int t) { return t / 15; }

}  // namespace

// The order matters: the window's measure needs the text box with its font set, and loading writes
// to the text box, the label and both paging buttons, so all children exist before the last two
// calls.
FrmVideo::FrmVideo(const QString& fileAnteprima, QWidget* parent)
    : QWidget(parent, Qt::Window), nomeFile_(fileAnteprima)
{
    setObjectName(QStringLiteral("FrmVideo"));
    setWindowTitle(QStringLiteral("Output su video"));
    videotext = new QPlainTextEdit(this);
    videotext->setObjectName(QStringLiteral("videotext"));
    videotext->setReadOnly(true);
    videotext->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont carattere(QStringLiteral("Courier New"));
    // Every family named is fixed-pitch, with the style hint as a last resort: the report's
    // columns line up by blanks alone, and the window's width is reckoned from one letter.
    carattere.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                           QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    carattere.setStyleHint(QFont::TypeWriter);
    videotext->setFont(carattere);

    pprec = new QPushButton(QStringLiteral("Pagina &Prec."), this);
    pprec->setObjectName(QStringLiteral("pprec"));
    psucc = new QPushButton(QStringLiteral("Pagina &Succ."), this);
    psucc->setObjectName(QStringLiteral("psucc"));
    chiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("chiudi"));
    connect(pprec, &QPushButton::clicked, this, [this] { pprec_Click(); });
    connect(psucc, &QPushButton::clicked, this, [this] { psucc_Click(); });
    connect(chiudi, &QPushButton::clicked, this, [this] { close(); });

    Pagina = new QLabel(this);
    Pagina->setObjectName(QStringLiteral("Pagina"));
    Pagina->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // 292 pixels, just where the third button and its gap end in resizeEvent (4 + 3 * (88 + 8)),
    // so the buttons are not cut off.
    setMinimumWidth(twips(4380));
    apriAllaMisuraDelloSchermo();
    carica();
}

// As wide as a whole printed line when the screen has room, as tall as the screen leaves once the
// title bar and the desktop's panel are drawn, in the middle of the screen.
void FrmVideo::apriAllaMisuraDelloSchermo()
{
    const QScreen* schermo = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = schermo ? schermo->availableGeometry()
                               : QRect(0, 0, ui::kLarghezzaSchermo, ui::kAltezzaSchermo);
    const QFontMetrics misure(videotext->font());
    // 132 letters plus what surrounds them: frame, document margins, vertical scroll bar and the
    // 11 pixels resizeEvent leaves free at the right.
    const int riga = misure.horizontalAdvance(QString(kLunghezzaRecord, QLatin1Char('M'))) +
                     2 * videotext->frameWidth() + int(videotext->document()->documentMargin() * 2) +
                     videotext->verticalScrollBar()->sizeHint().width() + twips(165);
    resize(qBound(minimumWidth(), riga, area.width()), area.height() - ui::kCorniceSchermo);
    CentraForm(this);
}

// Gets the keys that the focused child did not use. Esc with a modifier is left to the base class.
void FrmVideo::keyPressEvent(QKeyEvent* evento)
{
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(evento);
}

FrmVideo::~FrmVideo() { scarica(); }

void FrmVideo::carica()
{
    // Opened without waiting: a pipe put under the work file's name would hold the window for ever.
    win::apriPerLeggere(free_, nomeFile_);
    // Whole records only: the division drops an incomplete one at the end, as leggi_pagina does.
    // 70 records make 70 / 66 = 1 page and 4 records over, so 2 pages; an empty file gives 0.
    const qint64 record = free_.size() / kLunghezzaRecord;
    np_ = int32_t(record / kRighePagina + (record % kRighePagina ? 1 : 0));
    pprec->setEnabled(false);
    psucc->setEnabled(np_ > 1);
    pag_ = 1;
    leggi_pagina(pag_);
}

// The old file is let go without being removed, because the new report may have been written under
// the same name. It must be closed before carica opens free_ again.
void FrmVideo::ricarica(const QString& fileAnteprima)
{
    if (free_.isOpen())
        free_.close();
    nomeFile_ = fileAnteprima;
    carica();
}

// The file goes with the window, by the name it was opened with.
void FrmVideo::scarica()
{
    if (nomeFile_.isEmpty())
        return;
    if (free_.isOpen())
        free_.close();
    QFile::remove(nomeFile_);
    // The empty name marks the file as gone, so the destructor, coming after closeEvent, does not
    // remove a newer file of that name.
    nomeFile_.clear();
}

bool FrmVideo::leggi_pagina(int32_t& npag)
{
    QString testo;
    if (free_.isOpen()) {
        // Page 2 starts at record 66, byte 66 * 132 = 8712. The 64-bit type keeps the offsets of a
        // long report from overflowing.
        const qint64 primo = (qint64(npag) - 1) * kRighePagina;
        for (int i = 0; i < kRighePagina; ++i) {
            const qint64 inizio = (primo + i) * kLunghezzaRecord;
            // Stops at the end of the file, so the last page may be short. A page number below 1
            // gives a negative offset and an empty page.
            if (inizio < 0 || inizio + kLunghezzaRecord > free_.size() || !free_.seek(inizio))
                break;
            const QByteArray record = free_.read(kLunghezzaRecord);
            if (record.size() < kLunghezzaRecord)
                break;
            testo += cp1252::decode(record) + QStringLiteral("\r\n");
        }
    }
    videotext->setPlainText(testo);
    // An empty report has np_ 0 and still reads "Pagina 1 di 1".
    Pagina->setText(QStringLiteral("Pagina %1 di %2").arg(npag).arg(qMax(np_, 1)));
    return true;
}

void FrmVideo::pprec_Click()
{
    // Tested before the step: leaving page 2 arrives at page 1, which has none before it. The
    // disabled button is the only thing that keeps pag_ from going below 1.
    if (pag_ == 2)
        pprec->setEnabled(false);
    if (np_ > 1)
        psucc->setEnabled(true);
    --pag_;
    leggi_pagina(pag_);
}

void FrmVideo::psucc_Click()
{
    // With 3 pages, the click on page 2 arrives at the last one and turns the button off; nothing
    // else stops pag_ at np_.
    if (pag_ == np_ - 1)
        psucc->setEnabled(false);
    if (np_ > 1)
        pprec->setEnabled(true);
    ++pag_;
    leggi_pagina(pag_);
}

void FrmVideo::attendi()
{
    QEventLoop attesa;
    // Connected before the window shows, so no closing can be missed. The modality too must be set
    // before show, as Qt does not apply it to a window already visible.
    connect(this, &FrmVideo::chiuso, &attesa, &QEventLoop::quit);
    setWindowModality(Qt::ApplicationModal);
    show();
    attesa.exec();
}

void FrmVideo::closeEvent(QCloseEvent* evento)
{
    // The file is removed before chiuso is emitted, so whoever waits in attendi goes on with it
    // already closed and dropped.
    scarica();
    evento->accept();
    Q_EMIT chiuso();
}

void FrmVideo::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    const int w = width();
    const int h = height();
    // The 79 pixels left below hold the buttons, which start 64 from the bottom and are 33 high.
    // qMax keeps a tiny window from giving negative sizes.
    videotext->setGeometry(0, 0, qMax(0, w - twips(165)), qMax(0, h - twips(1185)));
    const int top = h - twips(960);
    const int larghezza = twips(1320);
    const int altezza = twips(495);
    pprec->setGeometry(twips(60), top, larghezza, altezza);
    psucc->setGeometry(twips(60) + larghezza + twips(120), top, larghezza, altezza);
    chiudi->setGeometry(twips(60) + 2 * (larghezza + twips(120)), top, larghezza, altezza);
    const int dopo = twips(60) + 3 * (larghezza + twips(120));
    Pagina->setGeometry(dopo, top, qMax(0, w - dopo - twips(60)), altezza);
}

}  // namespace cellarix
