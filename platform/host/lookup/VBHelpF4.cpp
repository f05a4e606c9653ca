#include "platform/host/lookup/VBHelpF4.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace cellarix::host {

namespace {

// How many rows the window reads before it shows, and how many at each step after: the first fill
// more than a screen, a step takes a few milliseconds, short enough not to hold back a key.
struct Passi {
    qsizetype primi = 1000;
    qsizetype ognuno = 2000;
    bool aMano = false;
};
Passi passi;

class ModelloRighe final : public QAbstractTableModel {
public:
    ModelloRighe(std::unique_ptr<LetturaRicerca> lettura, QString colonnaDescrizione, QObject* parent)
        : QAbstractTableModel(parent), lettura_(std::move(lettura)), colonnaDescrizione_(std::move(colonnaDescrizione))
    {
    }

    bool finita() const { return !lettura_; }

    // Reads the rows of up to n more records; those the search shows join the end of the list. The
    // files are closed once every row is read.
    void leggi(qsizetype n)
    {
        if (!lettura_)
            return;
        const qsizetype prima = righe_.size();
        if (!lettura_->leggi(righe_, n))
            lettura_.reset();
        QList<int> nuove;
        for (qsizetype i = prima; i < righe_.size(); ++i)
            if (filtro_.isEmpty() || righe_.descrizioneContiene(i, filtro_))
                nuove.append(int(i));
        if (nuove.isEmpty())
            return;
        beginInsertRows(QModelIndex(), int(visibili_.size()), int(visibili_.size() + nuove.size() - 1));
        visibili_.append(nuove);
        endInsertRows();
    }

    // Reads on until more than n rows are shown, or every row is read.
    void leggiFinoA(qsizetype n)
    {
        if (finita() || visibili_.size() > n)
            return;
        ui::Hourglass attesa;
        while (!finita() && visibili_.size() <= n)
            leggi(std::max(passi.ognuno, qsizetype(1)));
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(visibili_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        const qsizetype i = visibili_[index.row()];
        return index.column() == 0 ? righe_.codice(i) : righe_.descrizione(i);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? QStringLiteral("Codice") : colonnaDescrizione_;
    }

    // Only the rows whose description contains testo (every row for an empty text).
    void filtra(const QString& testo)
    {
        beginResetModel();
        filtro_ = testo;
        visibili_.clear();
        for (int i = 0; i < righe_.size(); ++i)
            if (testo.isEmpty() || righe_.descrizioneContiene(i, testo))
                visibili_.append(i);
        endResetModel();
    }

    // The first shown row whose code begins with testo, or else the first with a greater code; the
    // last row when every code is smaller. Letter case counts in neither test.
    // Rows not read yet are read as far as the answer needs: up to the first code that begins with
    // testo, to the end when none does.
    int posizione(const QString& testo)
    {
        // The rows come in the order of their codes' bytes. For a text of no letter (digits, blanks,
        // signs: every character below 'A') that order and the search's agree, so the first code
        // greater than the text, not beginning with it, shows that no row further on begins with it.
        const bool senzaLettere = std::all_of(testo.begin(), testo.end(), [](QChar c) { return c < u'A'; });
        for (int da = 0;;) {
            for (int i = da; i < visibili_.size(); ++i) {
                if (righe_.codiceIniziaCon(visibili_[i], testo))
                    return i;
                if (senzaLettere && righe_.confrontaCodice(visibili_[i], testo) > 0)
                    return i;
            }
            if (finita())
                break;
            da = int(visibili_.size());
            leggiFinoA(da);
        }
        if (visibili_.isEmpty())
            return -1;
        for (int i = 0; i < visibili_.size(); ++i)
            if (righe_.confrontaCodice(visibili_[i], testo) > 0)
                return i;
        return int(visibili_.size()) - 1;
    }

    // The row handed back for a shown row; null when there is none.
    QString riga(int row) const
    {
        return row >= 0 && row < visibili_.size() ? righe_.riga(visibili_[row]) : QString();
    }

private:
    std::unique_ptr<LetturaRicerca> lettura_;  // null once every row is read
    RigheRicerca righe_;
    QList<int> visibili_;
    QString filtro_;
    QString colonnaDescrizione_;
};

class FinestraRicerca final : public QDialog {
public:
    FinestraRicerca(QWidget* finestra, const TipoRicerca& tipo, int16_t modo, const QString& testo)
        : QDialog(finestra), perTesto_(modo == RicercaPerTesto)
    {
        setObjectName(QStringLiteral("VBHelpF4"));
        setWindowTitle(tipo.titolo);

        auto* etichetta = new QLabel(perTesto_ ? QStringLiteral("Cerca nella descrizione:")
                                               : QStringLiteral("Cerca dal codice:"),
                                     this);
        Ricerca = new QLineEdit(this);
        Ricerca->setObjectName(QStringLiteral("Ricerca"));
        etichetta->setBuddy(Ricerca);

        // The look-up reads under a handle of its own, as a form of the host would. It shows once the
        // first rows are read and reads the rest a step at a time while the user looks; each step's
        // reads share one read transaction, over before the window waits for the user again.
        {
            ui::Hourglass attesa;
            modello_ = new ModelloRighe(tipo.apri(reinterpret_cast<qintptr>(this)), tipo.colonnaDescrizione, this);
            modello_->leggi(std::max(passi.primi, qsizetype(1)));
        }

        Lista = new QTableView(this);
        Lista->setObjectName(QStringLiteral("Lista"));
        Lista->setModel(modello_);
        Lista->setSelectionBehavior(QAbstractItemView::SelectRows);
        Lista->setSelectionMode(QAbstractItemView::SingleSelection);
        Lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Lista->setTabKeyNavigation(false);
        Lista->verticalHeader()->hide();
        Lista->verticalHeader()->setDefaultSectionSize(Lista->fontMetrics().height() + 4);
        Lista->horizontalHeader()->setStretchLastSection(true);
        Lista->setColumnWidth(0, 140);

        CmdOK = new QPushButton(QStringLiteral("&Ok"), this);
        CmdOK->setObjectName(QStringLiteral("CmdOK"));
        CmdAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
        CmdAnnulla->setObjectName(QStringLiteral("CmdAnnulla"));
        CmdOK->setAutoDefault(false);
        CmdAnnulla->setAutoDefault(false);

        auto* riga = new QHBoxLayout;
        riga->addWidget(etichetta);
        riga->addWidget(Ricerca, 1);
        auto* pulsanti = new QHBoxLayout;
        pulsanti->addStretch();
        pulsanti->addWidget(CmdOK);
        pulsanti->addWidget(CmdAnnulla);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(riga);
        layout->addWidget(Lista, 1);
        layout->addLayout(pulsanti);
        resize(600, 420);
        centra(finestra);

        connect(CmdOK, &QPushButton::clicked, this, [this] { scegli(); });
        connect(CmdAnnulla, &QPushButton::clicked, this, &QDialog::reject);
        connect(Lista, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
            if (i.isValid())
                scegli();
        });
        connect(Ricerca, &QLineEdit::textChanged, this, [this] { cerca(); });
        Ricerca->installEventFilter(this);
        Lista->installEventFilter(this);

        Ricerca->setText(testo.trimmed());
        cerca();
        Ricerca->setFocus();

        connect(modello_, &QAbstractItemModel::rowsInserted, this, [this] {
            // A text search that found nothing yet highlights its first row as it comes.
            if (!Lista->currentIndex().isValid())
                evidenzia(0);
        });
        lettura_ = new QTimer(this);
        lettura_->setInterval(0);
        connect(lettura_, &QTimer::timeout, this, [this] { avanza(); });
        if (!passi.aMano && !modello_->finita())
            lettura_->start();
    }

    // One step of the reading; false once every row is read.
    bool avanza()
    {
        modello_->leggi(std::max(passi.ognuno, qsizetype(1)));
        if (modello_->finita())
            lettura_->stop();
        return !modello_->finita();
    }

    // The row chosen, empty when none was.
    QString scelta() const { return scelta_; }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress)
            return QDialog::eventFilter(oggetto, evento);
        auto* tasto = static_cast<QKeyEvent*>(evento);
        // A move to rows not read yet waits for them.
        const int corrente = std::max(Lista->currentIndex().row(), 0);
        const int pagina = std::max(Lista->viewport()->height() / std::max(Lista->verticalHeader()->defaultSectionSize(), 1), 1);
        switch (tasto->key()) {
        case Qt::Key_Down:
            modello_->leggiFinoA(corrente + 1);
            break;
        case Qt::Key_PageDown:
            modello_->leggiFinoA(qsizetype(corrente) + pagina);
            break;
        case Qt::Key_End:
            if (tasto->modifiers() & Qt::ControlModifier)
                modello_->leggiFinoA(std::numeric_limits<qsizetype>::max());
            break;
        default:
            break;
        }
        switch (tasto->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            scegli();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The highlight moves from the search box too, so the user need not leave it.
            if (oggetto == Ricerca) {
                QKeyEvent copia(tasto->type(), tasto->key(), tasto->modifiers());
                QCoreApplication::sendEvent(Lista, &copia);
                return true;
            }
            break;
        default:
            break;
        }
        return QDialog::eventFilter(oggetto, evento);
    }

private:
    void centra(QWidget* finestra)
    {
        QRect area;
        if (finestra && finestra->isVisible())
            area = finestra->frameGeometry();
        else if (const QScreen* schermo = QGuiApplication::primaryScreen())
            area = schermo->availableGeometry();
        if (area.isValid())
            move(area.center() - rect().center());
    }

    void cerca()
    {
        const QString testo = Ricerca->text().trimmed();
        int riga = 0;
        if (perTesto_)
            modello_->filtra(testo);
        else
            riga = modello_->posizione(testo);
        evidenzia(riga);
    }

    void evidenzia(int riga)
    {
        if (modello_->rowCount() == 0)
            return;
        const QModelIndex indice = modello_->index(std::max(riga, 0), 0);
        Lista->setCurrentIndex(indice);
        Lista->scrollTo(indice, QAbstractItemView::PositionAtTop);
    }

    void scegli()
    {
        // A text search that has found nothing yet chooses the first row it finds further on.
        if (!Lista->currentIndex().isValid()) {
            modello_->leggiFinoA(0);
            evidenzia(0);
        }
        const QString r = modello_->riga(Lista->currentIndex().row());
        if (r.isNull())
            return;
        scelta_ = r;
        accept();
    }

    bool perTesto_;
    ModelloRighe* modello_ = nullptr;
    QTimer* lettura_ = nullptr;
    QLineEdit* Ricerca;
    QTableView* Lista;
    QPushButton* CmdOK;
    QPushButton* CmdAnnulla;
    QString scelta_;
};

}  // namespace

void PassiRicerca(qsizetype primi, qsizetype ognuno, bool aMano)
{
    const Passi normali;
    passi = {primi > 0 ? primi : normali.primi, ognuno > 0 ? ognuno : normali.ognuno, aMano};
}

bool AvanzaRicerca(QWidget* finestra)
{
    auto* f = dynamic_cast<FinestraRicerca*>(finestra);
    return f && f->avanza();
}

int16_t VBHelpF4(QWidget* finestra, QWidget* campo, int16_t /*riservato*/, int16_t modo, int16_t tipo,
                 QByteArray& buffer)
{
    const TipoRicerca* t = tipoRicerca(tipo);
    if (!t) {
        qWarning("VBHelpF4: no look-up for kind %d", int(tipo));
        return -1;
    }
    const QString testo = campo ? campo->property("text").toString() : QString();
    FinestraRicerca f(finestra, *t, modo, testo);
    if (f.exec() != QDialog::Accepted || f.scelta().isEmpty())
        return 0;
    const int lunghezza = buffer.isEmpty() ? LunghezzaRigaRicerca : int(buffer.size());
    buffer = cp1252::encode(f.scelta()).leftJustified(lunghezza, ' ', true);
    return 1;
}

}  // namespace cellarix::host
