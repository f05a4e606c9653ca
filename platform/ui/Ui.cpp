#include "platform/ui/Ui.h"

#include "platform/host/BloccoScrittura.h"
#include "platform/ui/AttesaMostrata.h"
#include "platform/ui/CorsaEsclusiva.h"
#include "platform/win/PuntoDiArresto.h"
#include "platform/win/Windows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTranslator>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace cellarix::ui {

namespace {

QWidget* dialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// What a title bar takes beside its text: the icon and the close button, with their margins.
constexpr int kPulsantiTitolo = 120;

// Without a QApplication (a tool or a core test) a dialog would abort the program.
bool haveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The width a window needs for the window manager to show its whole title: the text in a bold face
// and the title bar's own buttons.
int larghezzaTitolo(const QWidget& w)
{
    QFont grassetto = w.font();
    grassetto.setBold(true);
    return QFontMetrics(grassetto).horizontalAdvance(w.windowTitle()) + kPulsantiTitolo;
}

// The window manager cuts a title wider than the box: a short text with a long title (a program's
// name in capitals) would lose its middle. The box is made as wide as its title needs.
void allargaPerIlTitolo(QMessageBox& mb)
{
    auto* griglia = qobject_cast<QGridLayout*>(mb.layout());
    if (!griglia)
        return;
    griglia->addItem(new QSpacerItem(larghezzaTitolo(mb), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                     griglia->rowCount(), 0, 1, griglia->columnCount());
}

// Qt wraps a text wider than half the screen (500 pixels at most), though the box could hold it whole:
// a question then ends in a line of its last words. A text whose lines fit as wide a box as Qt makes
// for a text it cannot wrap keeps them whole.
void righeIntere(QMessageBox& mb)
{
    auto* etichetta = mb.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!etichetta || etichetta->textFormat() == Qt::RichText || Qt::mightBeRichText(mb.text()))
        return;
    etichetta->ensurePolished();
    const QFontMetrics misure(etichetta->font());
    int riga = 0;
    for (QString r : mb.text().split(QLatin1Char('\n'))) {
        r.remove(QLatin1Char('\r'));
        riga = std::max(riga, misure.horizontalAdvance(r));
    }
    riga += 2 * (etichetta->margin() + etichetta->frameWidth()) + 2;
    const QScreen* schermo = mb.screen() ? mb.screen() : QGuiApplication::primaryScreen();
    const int larghezza = schermo ? schermo->availableGeometry().width() : 1366;
    // Qt's own limit, less the icon and the margins beside the text.
    const int limite = (larghezza <= 1024 ? larghezza : std::min(larghezza - 480, 1000)) - 150;
    if (riga <= limite)
        etichetta->setMinimumWidth(riga);
}

// Every window of the program, as it is shown, is made as wide as its title needs (a message box has
// made room for it in its own layout); one that was placed keeps its centre.
class TitoliInteri final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() != QEvent::Show || !oggetto->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(oggetto);
        if (!w->isWindow() || (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog) ||
            qobject_cast<QMessageBox*>(w) || w->windowTitle().isEmpty())
            return false;
        const int serve = larghezzaTitolo(*w);
        if (w->width() >= serve || w->maximumWidth() < serve)
            return false;
        const int prima = w->width();
        w->setMinimumWidth(serve);
        w->resize(serve, w->height());
        if (w->testAttribute(Qt::WA_Moved))
            w->move(w->x() - (serve - prima) / 2, w->y());
        return false;
    }
};

class QtUi final : public Ui {
public:
    Answer messageBox(const BoxRequest& box) override
    {
        // Until the user answers, every other program's write of the company waits: a fault of the
        // caller, who tells after its transaction. The box is shown all the same, and noted.
        if (host::TieneBloccoScrittura())
            std::fprintf(stderr, "%s: a box is shown while the company's store is held for writing: %s\n",
                         qPrintable(resolvedTitle(box)), qPrintable(box.text));
        if (!haveWidgets()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(resolvedTitle(box)), qPrintable(box.text));
            return defaultAnswer(box);
        }
        QMessageBox mb(dialogParent());
        mb.setWindowTitle(resolvedTitle(box));
        mb.setText(box.text);
        switch (box.icon) {
        case Icon::None: mb.setIcon(QMessageBox::NoIcon); break;
        case Icon::Critical: mb.setIcon(QMessageBox::Critical); break;
        case Icon::Exclamation: mb.setIcon(QMessageBox::Warning); break;
        case Icon::Information: mb.setIcon(QMessageBox::Information); break;
        case Icon::Question: mb.setIcon(QMessageBox::Question); break;
        }
        // The button texts of an Italian desktop, whatever translations are installed.
        std::vector<std::pair<QPushButton*, Answer>> made;
        for (Answer a : answersOf(box.buttons)) {
            QPushButton* b = nullptr;
            switch (a) {
            case Answer::OK: b = mb.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole); break;
            case Answer::Cancel: b = mb.addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole); break;
            case Answer::Yes: b = mb.addButton(QStringLiteral("Sì"), QMessageBox::YesRole); break;
            case Answer::No: b = mb.addButton(QStringLiteral("No"), QMessageBox::NoRole); break;
            }
            made.emplace_back(b, a);
            if (a == defaultAnswer(box))
                mb.setDefaultButton(b);
        }
        allargaPerIlTitolo(mb);
        righeIntere(mb);
        mb.exec();
        for (const auto& [b, a] : made)
            if (mb.clickedButton() == b)
                return a;
        // Closed without a button (Esc or the window's close box): the way out the box offers.
        const auto offered = answersOf(box.buttons);
        for (Answer a : {Answer::Cancel, Answer::No, Answer::OK})
            if (std::find(offered.begin(), offered.end(), a) != offered.end())
                return a;
        return defaultAnswer(box);
    }

    void beep() override
    {
        if (haveWidgets())
            QApplication::beep();
    }

    void pushHourglass() override
    {
        if (depth_++ == 0 && haveWidgets())
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }

    void popHourglass() override
    {
        if (depth_ == 0)
            return;
        if (--depth_ == 0 && haveWidgets())
            QApplication::restoreOverrideCursor();
    }

    std::optional<QString> saveFile(const SaveFileRequest& request) override
    {
        if (!haveWidgets())
            return std::nullopt;
        QFileDialog dialog(dialogParent(),
                           request.title.isEmpty() ? QStringLiteral("Salva con nome") : request.title);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!request.folder.isEmpty() && QFileInfo(request.folder).isDir())
            dialog.setDirectory(request.folder);
        dialog.setDefaultSuffix(request.defaultExtension);
        if (!request.filter.isEmpty())
            dialog.setNameFilter(request.filter);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    bool openDocument(const QString& path) override
    {
        return haveWidgets() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }

private:
    int depth_ = 0;
};

QtUi& qtUi()
{
    static QtUi instance;
    return instance;
}

Ui*& current()
{
    static Ui* service = nullptr;
    return service;
}

void routeSystemBeep()
{
    static bool routed = false;
    if (!routed) {
        routed = true;
        win::setBeepHandler([] { beep(); });
    }
}

}  // namespace

Ui& ui()
{
    routeSystemBeep();
    return current() ? *current() : qtUi();
}

Ui* setUi(Ui* service)
{
    routeSystemBeep();
    Ui* previous = current();
    current() = service;
    return previous;
}

ScopedUi::ScopedUi(Ui& service) : previous_(setUi(&service)) {}
ScopedUi::~ScopedUi() { setUi(previous_); }

namespace {

// A text read from a damaged record or file can hold a NUL, another control character or a byte the
// code page leaves undefined: in a box each is shown as a blank, never cut the text short or shown as
// a sign nobody can read. Line breaks and tabs stay.
QString leggibile(const QString& testo)
{
    const auto illeggibile = [](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\n' && u != u'\r' && u != u'\t') || (u >= 0x7F && u <= 0x9F) ||
               c == QChar::ReplacementCharacter;
    };
    if (std::none_of(testo.begin(), testo.end(), illeggibile))
        return testo;
    QString pulito = testo;
    std::replace_if(pulito.begin(), pulito.end(), illeggibile, QChar(u' '));
    return pulito;
}

}  // namespace

Answer messageBox(const QString& text, const QString& title, Buttons buttons, Icon icon,
                  std::optional<Answer> defaultButton)
{
    // A null title stays null: it shows the program's name.
    const BoxRequest box{leggibile(text), title.isNull() ? title : leggibile(title), buttons, icon, defaultButton};
    // A run that holds the company alone keeps what it says under the lock for later, tells what it
    // kept before anything it says once the lock is let go, and asks nothing twice.
    if (CorsaEsclusiva* corsa = CorsaEsclusiva::corrente())
        return corsa->box(box);
    PuntoDiArresto("finestra");
    return ui().messageBox(box);
}

void beep()
{
    if (CorsaEsclusiva* corsa = CorsaEsclusiva::corrente()) {
        corsa->beep();
        return;
    }
    ui().beep();
}

std::optional<QString> saveFileDialog(const SaveFileRequest& request) { return ui().saveFile(request); }

Hourglass::Hourglass() { ui().pushHourglass(); }
Hourglass::~Hourglass() { ui().popHourglass(); }

QString helpDocumentFor(const QString& helpFile)
{
    const QFileInfo info(helpFile);
    const QDir dir = info.absoluteDir();
    const QString base = info.completeBaseName();
    if (base.isEmpty())
        return {};
    const QStringList entries = dir.entryList(QDir::Files | QDir::Readable);
    for (const QString& ext : {QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("pdf")}) {
        const QString wanted = base + QLatin1Char('.') + ext;
        for (const QString& entry : entries)
            if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
                return dir.filePath(entry);
    }
    return {};
}

void requestHelp(const QString& helpFile)
{
    const QString document = helpDocumentFor(helpFile);
    if (document.isEmpty()) {
        const QFileInfo info(helpFile);
        const QString base = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
        messageBox(QStringLiteral("La guida non è disponibile: nella cartella %1 non c'è il file %2.html "
                                  "né il file %2.pdf.")
                       .arg(QDir::toNativeSeparators(info.absolutePath()), base),
                   QString(), Buttons::OK, Icon::Exclamation);
        return;
    }
    if (!ui().openDocument(document))
        messageBox(QStringLiteral("Non è stato possibile aprire la guida %1: manca un programma per "
                                  "visualizzarla.")
                       .arg(QDir::toNativeSeparators(document)),
                   QString(), Buttons::OK, Icon::Exclamation);
}

std::vector<Answer> answersOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::OK: return {Answer::OK};
    case Buttons::OKCancel: return {Answer::OK, Answer::Cancel};
    case Buttons::YesNo: return {Answer::Yes, Answer::No};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    }
    return {Answer::OK};
}

Answer defaultAnswer(const BoxRequest& box)
{
    const auto offered = answersOf(box.buttons);
    if (box.defaultButton && std::find(offered.begin(), offered.end(), *box.defaultButton) != offered.end())
        return *box.defaultButton;
    return offered.front();
}

QString resolvedTitle(const BoxRequest& box)
{
    return box.title.isNull() ? QCoreApplication::applicationName() : box.title;
}

QString iconWord(Icon icon)
{
    switch (icon) {
    case Icon::None: return QStringLiteral("none");
    case Icon::Critical: return QStringLiteral("critical");
    case Icon::Exclamation: return QStringLiteral("exclamation");
    case Icon::Information: return QStringLiteral("information");
    case Icon::Question: return QStringLiteral("question");
    }
    return QStringLiteral("none");
}

QString buttonsWord(Buttons buttons)
{
    switch (buttons) {
    case Buttons::OK: return QStringLiteral("OK");
    case Buttons::OKCancel: return QStringLiteral("OKCancel");
    case Buttons::YesNo: return QStringLiteral("YesNo");
    case Buttons::YesNoCancel: return QStringLiteral("YesNoCancel");
    }
    return QStringLiteral("OK");
}

QString answerWord(Answer answer)
{
    switch (answer) {
    case Answer::OK: return QStringLiteral("OK");
    case Answer::Cancel: return QStringLiteral("Cancel");
    case Answer::Yes: return QStringLiteral("Yes");
    case Answer::No: return QStringLiteral("No");
    }
    return QStringLiteral("OK");
}

std::optional<Answer> answerFromWord(const QString& word)
{
    for (Answer a : {Answer::OK, Answer::Cancel, Answer::Yes, Answer::No})
        if (word.compare(answerWord(a), Qt::CaseInsensitive) == 0)
            return a;
    return std::nullopt;
}

bool installQtItalian()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    // Once per application, however often asked.
    if (app->property("cellarixQtItalian").toBool())
        return true;
    auto* traduzione = new QTranslator(app);
    if (!traduzione->load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(traduzione)) {
        delete traduzione;
        return false;
    }
    app->setProperty("cellarixQtItalian", true);
    return true;
}

namespace {

// Runs when the program's QApplication is made, so no program can forget it.
void allAvvio()
{
    installQtItalian();
    win::impostaGancioAttesa(mostraAttesaDati);
    seguiLavori();
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(new TitoliInteri(app));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(allAvvio)

}  // namespace cellarix::ui
