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
#include <QVBoxLayout>

namespace cellarix::host {

namespace {

class ModelloRighe final : public QAbstractTableModel {
public:
    ModelloRighe(RigheRicerca righe, QString colonnaDescrizione, QObject* parent)
        : QAbstractTableModel(parent), righe_(std::move(righe)), colonnaDescrizione_(std::move(colonnaDescrizione))
    {
        for (int i = 0; i < righe_.size(); ++i)
            visibili_.append(i);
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
        visibili_.clear();
        for (int i = 0; i < righe_.size(); ++i)
            if (testo.isEmpty() || righe_.descrizioneContiene(i, testo))
                visibili_.append(i);
        endResetModel();
    }

    // The first shown row whose code begins with testo, or else the first with a greater code; the
    // last row when every code is smaller. Letter case counts in neither test.
    int posizione(const QString& testo) const
    {
        if (visibili_.isEmpty())
            return -1;
        for (int i = 0; i < visibili_.size(); ++i)
            if (righe_.codiceIniziaCon(visibili_[i], testo))
                return i;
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
    RigheRicerca righe_;
    QList<int> visibili_;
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

        RigheRicerca righe;
        {
            ui::Hourglass attesa;
            // The look-up reads under a handle of its own, as a form of the host would; its reads share
            // one read transaction, over before the window waits for the user.
            const qintptr h = reinterpret_cast<qintptr>(this);
            ConLettureInBlocco blocco(h);
            righe = tipo.leggi(h);
        }
        modello_ = new ModelloRighe(std::move(righe), tipo.colonnaDescrizione, this);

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
    }

    // The row chosen, empty when none was.
    QString scelta() const { return scelta_; }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress)
            return QDialog::eventFilter(oggetto, evento);
        auto* tasto = static_cast<QKeyEvent*>(evento);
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
        if (modello_->rowCount() == 0)
            return;
        const QModelIndex indice = modello_->index(std::max(riga, 0), 0);
        Lista->setCurrentIndex(indice);
        Lista->scrollTo(indice, QAbstractItemView::PositionAtTop);
    }

    void scegli()
    {
        const QString r = modello_->riga(Lista->currentIndex().row());
        if (r.isNull())
            return;
        scelta_ = r;
        accept();
    }

    bool perTesto_;
    ModelloRighe* modello_ = nullptr;
    QLineEdit* Ricerca;
    QTableView* Lista;
    QPushButton* CmdOK;
    QPushButton* CmdAnnulla;
    QString scelta_;
};

}  // namespace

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
