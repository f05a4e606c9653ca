/*
 * Shows the configured menu entries in a list under their group headings and starts the program of
 * the current one as a detached process. aggiorna() replaces voci_ and the list rows together, and
 * each entry row carries its index into voci_, through which avvia() finds the program to start.
 * Every successful start is noted in avviati_, which closeEvent() checks by way of
 * programmiAperti() before it lets the window go. The list is filled at construction and again
 * whenever the window is activated.
 */
#include "platform/host/menu/FinestraMenu.h"

#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace cellarix::menu {

namespace {

constexpr int RuoloVoce = Qt::UserRole;  // index of the entry in voci_; absent for headings and lines

const QString titolo = QStringLiteral("Vastro");

}  // namespace

FinestraMenu::FinestraMenu(QString cartellaProgrammi, QWidget* parent)
    : QWidget(parent), cartellaProgrammi_(std::move(cartellaProgrammi))
{
    setObjectName(QStringLiteral("vastro"));
    Voci = new QListWidget(this);
    Voci->setObjectName(QStringLiteral("Voci"));
    Stato = new QLabel(this);
    Stato->setObjectName(QStringLiteral("Stato"));
    CmdAvvia = new QPushButton(QStringLiteral("&Avvia"), this);
    CmdAvvia->setObjectName(QStringLiteral("CmdAvvia"));
    CmdEsci = new QPushButton(QStringLiteral("&Esci"), this);
    CmdEsci->setObjectName(QStringLiteral("CmdEsci"));

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(Stato, 1);
    pulsanti->addWidget(CmdAvvia);
    pulsanti->addWidget(CmdEsci);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Voci, 1);
    layout->addLayout(pulsanti);
    resize(420, 520);

    connect(CmdAvvia, &QPushButton::clicked, this, [this] { avvia(); });
    connect(CmdEsci, &QPushButton::clicked, this, &QWidget::close);
    connect(Voci, &QListWidget::itemActivated, this, [this] { avvia(); });
    // Must come after the widgets are created, since it fills Voci and sets Stato and CmdAvvia.
    aggiorna();
}

void FinestraMenu::aggiorna()
{
    const QString file = fileConfigurazione();
    QString azienda;
    win::getProfileString(QStringLiteral("AMBIENTE"), QStringLiteral("Codice Azienda"), QString(), azienda, 2048, file);
    azienda = azienda.trimmed();
    setWindowTitle(azienda.isEmpty() ? titolo : titolo + QStringLiteral(" - Azienda ") + azienda);

    // The highlighted entry is remembered by its numero, because its row and index may differ
    // after the reload. This has to happen before voci_ is replaced, as the stored index belongs
    // to the old list. Numbers read from the file are never negative, so -1 matches no entry.
    const int prima = Voci->currentItem() ? Voci->currentItem()->data(RuoloVoce).toInt() : -1;
    const int numeroPrima = prima >= 0 && prima < voci_.size() ? voci_[prima].numero : -1;
    voci_ = leggiVociMenu(file);
    Voci->clear();
    QString gruppo;
    QListWidgetItem* daEvidenziare = nullptr;
    for (int i = 0; i < voci_.size(); ++i) {
        const VoceMenu& v = voci_[i];
        // Only neighbouring entries share a heading: groups A, A, B give headings above the first
        // and third rows, while A, B, A repeats A. A heading takes the place of a separator line,
        // and an entry without a group can still get the line.
        const bool nuovoGruppo = i == 0 || v.gruppo.trimmed() != gruppo;
        if (nuovoGruppo && !v.gruppo.trimmed().isEmpty()) {
            auto* intestazione = new QListWidgetItem(v.gruppo.trimmed(), Voci);
            QFont grassetto = intestazione->font();
            grassetto.setBold(true);
            intestazione->setFont(grassetto);
            // Enabled but not selectable: the text is not greyed out, and with no RuoloVoce data
            // avvia() refuses the row.
            intestazione->setFlags(Qt::ItemIsEnabled);
        } else if (v.separatore && i > 0) {
            auto* linea = new QListWidgetItem(Voci);
            linea->setFlags(Qt::NoItemFlags);
            linea->setSizeHint(QSize(0, 9));
            auto* tratto = new QFrame;
            tratto->setFrameShape(QFrame::HLine);
            tratto->setFrameShadow(QFrame::Sunken);
            // The list takes ownership of the frame, which is why it is created without a parent.
            Voci->setItemWidget(linea, tratto);
        }
        gruppo = v.gruppo.trimmed();
        auto* voce = new QListWidgetItem(v.voce.trimmed(), Voci);
        voce->setData(RuoloVoce, i);
        voce->setToolTip(v.eseguibile);
        // The first entry is the fallback, replaced when the remembered one turns up: with numbers
        // 1, 3, 5 and 3 remembered, row 1 is taken first, then 3, and 5 changes nothing.
        if (!daEvidenziare || v.numero == numeroPrima)
            daEvidenziare = voce;
    }
    if (daEvidenziare)
        Voci->setCurrentItem(daEvidenziare);
    CmdAvvia->setEnabled(!voci_.isEmpty());
    Stato->setText(voci_.isEmpty() ? QStringLiteral("Nessuna voce di menu in ") + QFileInfo(file).fileName()
                                   : QString());
}

QString FinestraMenu::cartellaAvvio() const
{
    // The host starts its programs in its own folder, where relative names such as "export\\" lie.
    QString host;
    win::getProfileString(QStringLiteral("AMBIENTE"), QStringLiteral("Dir vastro"), QString(), host, 2048,
                          fileConfigurazione());
    host = host.trimmed();
    // A configured folder that does not exist is passed over, so the program still gets a working
    // directory.
    if (!host.isEmpty() && QFileInfo(win::resolvePath(host)).isDir())
        return win::resolvePath(host);
    return cartellaProgrammi_;
}

bool FinestraMenu::avvia()
{
    const QListWidgetItem* item = Voci->currentItem();
    // Headings and separator lines have no index, so the request ends here without a message.
    if (!item || !item->data(RuoloVoce).isValid())
        return false;
    // This reference points into voci_, which aggiorna() replaces, so it must not be used after
    // anything that can reactivate the window.
    const VoceMenu& v = voci_[item->data(RuoloVoce).toInt()];
    const QString nome = nomeProgramma(v.eseguibile);
    const QString programma = percorsoProgramma(cartellaProgrammi_, nome);
    if (programma.isEmpty()) {
        ui::messageBox(QStringLiteral("Il programma ") + (nome.isEmpty() ? v.eseguibile.trimmed() : nome) +
                           QStringLiteral(" non è installato: non si trova nella cartella dei programmi ") + cartellaProgrammi_ +
                           QStringLiteral("."),
                       titolo, ui::Buttons::OK, ui::Icon::Exclamation);
        return false;
    }
    QProcess processo;
    processo.setProgram(programma);
    processo.setWorkingDirectory(cartellaAvvio());
    // A UI script drives the menu, not the programs it starts.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // Only the copy handed to the program changes; the menu's own environment stays as it is.
    ambiente.remove(QStringLiteral("CELLARIX_UI_SCRIPT"));
    ambiente.remove(QStringLiteral("CELLARIX_UI_LOG"));
    // A check of the demo can hand the started program a script and a log of its own.
    for (const auto& [proprio, perProgramma] : {std::pair{"CELLARIX_UI_SCRIPT", "CELLARIX_UI_SCRIPT_PROGRAMMA"},
                                                std::pair{"CELLARIX_UI_LOG", "CELLARIX_UI_LOG_PROGRAMMA"}}) {
        // With CELLARIX_UI_LOG_PROGRAMMA=a.log the program sees CELLARIX_UI_LOG=a.log and not the
        // longer name. If the value is empty or unset, it sees neither.
        const QString valore = ambiente.value(QLatin1String(perProgramma));
        ambiente.remove(QLatin1String(perProgramma));
        if (!valore.isEmpty())
            ambiente.insert(QLatin1String(proprio), valore);
    }
    processo.setProcessEnvironment(ambiente);
    qint64 pid = 0;
    // A detached process outlives both this local QProcess and the menu; one started with start()
    // would be killed when processo is destroyed.
    if (!processo.startDetached(&pid)) {
        ui::messageBox(QStringLiteral("Impossibile avviare ") + programma + QStringLiteral("."), titolo,
                       ui::Buttons::OK, ui::Icon::Critical);
        return false;
    }
    // The full path is kept because programmiAperti() looks for it among the arguments of the
    // process.
    avviati_.append({pid, nome, programma});
    return true;
}

QStringList FinestraMenu::programmiAperti() const
{
    QStringList aperti;
    for (const Avviato& a : avviati_) {
        // A process id is given again once its program has ended: it is ours while it runs our file.
        QFile riga(QStringLiteral("/proc/%1/cmdline").arg(a.pid));
        // A process that has ended has no such file, so it counts as closed. Its record stays in
        // avviati_ and is tested again on the next call.
        if (!riga.open(QIODevice::ReadOnly))
            continue;
        // The arguments are separated by zero bytes, and a whole one must equal the path. Any
        // position counts, so a script run by its interpreter is recognised too. Two running
        // copies of a program give one name.
        const QList<QByteArray> argomenti = riga.readAll().split('\0');
        if (argomenti.contains(QFile::encodeName(a.percorso)) && !aperti.contains(a.nome))
            aperti.append(a.nome);
    }
    return aperti;
}

void FinestraMenu::closeEvent(QCloseEvent* evento)
{
    const QStringList aperti = programmiAperti();
    if (!aperti.isEmpty() &&
        ui::messageBox(QStringLiteral("Sono ancora aperti programmi avviati dal menu: ") +
                           aperti.join(QStringLiteral(", ")) + QStringLiteral(".\nUscire dal menu?"),
                       titolo, ui::Buttons::YesNo, ui::Icon::Question, ui::Answer::No) != ui::Answer::Yes) {
        // Ignoring the event keeps the window open. CmdEsci also arrives here, since it calls
        // close().
        evento->ignore();
        return;
    }
    QWidget::closeEvent(evento);
}

bool FinestraMenu::event(QEvent* evento)
{
    // Coming back from a started program activates the window, so entries changed meanwhile appear
    // then. The event still goes on to QWidget.
    if (evento->type() == QEvent::WindowActivate)
        aggiorna();
    return QWidget::event(evento);
}

}  // namespace cellarix::menu
