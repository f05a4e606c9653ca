/*
 * Fills a modal pick list from the article master and leaves the chosen line in Scelta(1). The
 * constructor scans the whole file once, keeping the records elencato accepts and showing each as
 * rigaLista lays it out. The buttons and the list's keys end in scegli or reject, and both write
 * Scelta(1) before the dialog closes, so the caller finds this showing's answer there.
 */
#include "shared/lookup/FormeLista.h"

#include "platform/host/RecordManager.h"
#include "shared/forms/Convenzioni.h"
#include "shared/host/Librerie.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace cellarix {

namespace {

struct Descrizione {
    const char* nome;
    const char* titolo;
    bool fisso;  // the list in a fixed-pitch font (all but the categories)
};

Descrizione descrizione(ListaPseudoArticoli lista)
{
    switch (lista) {
    case ListaPseudoArticoli::catvino: return {"catvino", "Lista Categorie vino", false};
    case ListaPseudoArticoli::contenit: return {"contenit", "Lista Contenitori", true};
    case ListaPseudoArticoli::vuoti: return {"vuoti", "Lista Vuoti", true};
    case ListaPseudoArticoli::contriva: return {"contriva", "Contrassegni IVA vendite", true};
    case ListaPseudoArticoli::TAB_FORM: return {"TAB_FORM", "Formati Presenti in archivio", true};
    }
    // Reached only by a value outside the enumeration.
    return {"", "", false};
}

// A NUL left in a never-written field would cut the line short on screen and in the caller's text.
QString comeMostrato(QString testo)
{
    // One blank for one NUL keeps the length, so the columns the caller cuts from the line do not
    // move.
    testo.replace(QChar(u'\0'), QLatin1Char(' '));
    return testo;
}

}  // namespace

// Group "TV" is required first, then the subgroup picks the list. The categories take "CAT" and
// whatever starts with "R"; contenit and vuoti share "VUO" and so show the same records.
bool elencato(ListaPseudoArticoli lista, const rec::Record& articolo)
{
    using namespace rec::RecAngart;
    if (articolo.get(GruppoMerc) != QLatin1String("TV"))
        return false;
    const QString sottogruppo = articolo.get(SottogruppoMerc);
    switch (lista) {
    case ListaPseudoArticoli::catvino: return sottogruppo == QLatin1String("CAT") || sottogruppo.startsWith(QLatin1Char('R'));
    case ListaPseudoArticoli::contenit:
    case ListaPseudoArticoli::vuoti: return sottogruppo == QLatin1String("VUO");
    case ListaPseudoArticoli::contriva: return sottogruppo == QLatin1String("CIV");
    case ListaPseudoArticoli::TAB_FORM: return sottogruppo == QLatin1String("FRM");
    }
    return false;
}

// Builds fixed columns that callers cut by position: 13 + 3 + 30 gives 46 characters, and TAB_FORM
// adds 10 for 56. A capacity of 0.75 formats to five characters, so right(10) leaves five blanks
// before it.
QString rigaLista(ListaPseudoArticoli lista, const rec::Record& articolo)
{
    using namespace rec::RecAngart;
    QString riga = vb::padCut(articolo.get(CodArt), 13) + QStringLiteral(" - ") + vb::padCut(articolo.get(DescrArt), 30);
    if (lista == ListaPseudoArticoli::TAB_FORM)
        riga += (QString(10, QLatin1Char(' ')) + vb::Format(articolo.get(Capacita), u"###,##0.000")).right(10);
    return comeMostrato(riga);
}

FormListaPseudoArticoli::FormListaPseudoArticoli(ListaPseudoArticoli lista, QWidget* parent) : QDialog(parent)
{
    const Descrizione d = descrizione(lista);
    setObjectName(QString::fromLatin1(d.nome));
    setWindowTitle(QString::fromUtf8(d.titolo));

    lista_ = new QListWidget(this);
    lista_->setObjectName(QStringLiteral("lista"));
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Columns padded with blanks line up only in a fixed-pitch font.
    if (d.fisso)
        lista_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ok_ = new QPushButton(QStringLiteral("&Ok"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(ok_);
    pulsanti->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lista_);
    layout->addLayout(pulsanti);
    resize(560, 320);
    CentraForm(this);

    connect(ok_, &QPushButton::clicked, this, [this] { scegli(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    installaTastiLista(this, lista_, [this] { scegli(); }, [this] { reject(); });

    // Every showing reads the article master again, under the form's own handle. A master that
    // cannot be opened or read gives an empty list.
    const qintptr h = hWnd(this);
    host::AperturaFile(h, 1, 0);
    rec::Record articolo(rec::RecAngart::type);
    // Goes through the file by key 1 into the same image; a result of zero or less ends the loop,
    // whether at the end of the file or on an error.
    for (int16_t r = host::LetturaFirstRec32(h, 1, 1, articolo.image(), QString()); r > 0;
         r = host::LetturaNextRec32(h, 1, articolo.image(), 1, QString())) {
        if (elencato(lista, articolo))
            lista_->addItem(rigaLista(lista, articolo));
    }
    host::ChiusuraFile(h, 1);
}

// Clears the answer before the base class ends exec(), so the caller reads "" after a cancel.
void FormListaPseudoArticoli::reject()
{
    Scelta(1) = QString();
    QDialog::reject();
}

bool FormListaPseudoArticoli::event(QEvent* evento)
{
    // Showing counts too: a modal form shown is the active window, though a desktop without a
    // window manager never says so.
    if ((evento->type() == QEvent::WindowActivate || evento->type() == QEvent::Show) && lista_->count() > 0)
        lista_->setCurrentRow(0);
    return QDialog::event(evento);
}

// An empty list has no current line: the dialog is still accepted, but with "", so the caller must
// test Scelta(1) rather than the result of exec().
void FormListaPseudoArticoli::scegli()
{
    const QListWidgetItem* riga = lista_->currentItem();
    Scelta(1) = riga ? riga->text() : QString();
    accept();
}

}  // namespace cellarix
