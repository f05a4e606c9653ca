// A small form for the UI script driver's tests: a code field with a leave check, a masked date
// field, a check box, an option group, a combo, a button that opens a modal choice dialog, one that
// opens a dialog too wide for the screen, a check box that disables or hides some of them, and an OK
// button whose run asks a question and saves a file.
// Closing asks for confirmation.
#include "platform/ui/Schermo.h"
#include "platform/ui/ScriptDriver.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

using namespace cellarix;

namespace {

class ChoiceDialog : public QDialog {
public:
    explicit ChoiceDialog(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("Frmlstamp"));
        setWindowTitle(QStringLiteral("Scelta Stampante"));
        auto* layout = new QVBoxLayout(this);
        list = new QListWidget;
        list->setObjectName(QStringLiteral("Lista"));
        list->addItems({QStringLiteral("Laser,CUPS,CUPS:"), QStringLiteral("PDF,PDF,FILE:")});
        layout->addWidget(list);
        auto* ok = new QPushButton(QStringLiteral("&Ok"));
        ok->setObjectName(QStringLiteral("ok"));
        ok->setDefault(true);
        auto* cancel = new QPushButton(QStringLiteral("&Annulla"));
        cancel->setObjectName(QStringLiteral("annulla"));
        layout->addWidget(ok);
        layout->addWidget(cancel);
        connect(ok, &QPushButton::clicked, this, [this] {
            if (list->selectedItems().isEmpty()) {
                ui::messageBox(QStringLiteral("Scegliere una stampante."), windowTitle(), ui::Buttons::OK,
                               ui::Icon::Critical);
                return;
            }
            accept();
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    QListWidget* list;
};

class Form : public QWidget {
public:
    // With PROBE_FOCUS_DIALOG the code field opens the choice of a printer the first time it takes the focus.
    bool sceltaAlFuoco = qEnvironmentVariableIsSet("PROBE_FOCUS_DIALOG");
    int paints = 0;  // paint events of the form, written out when the program ends

    Form()
    {
        setObjectName(QStringLiteral("FrmProva"));
        setWindowTitle(QStringLiteral("Prova"));
        auto* layout = new QVBoxLayout(this);
        codice = new QLineEdit;
        codice->setObjectName(QStringLiteral("Codice"));
        codice->setMaxLength(6);
        data = new QLineEdit;
        data->setObjectName(QStringLiteral("TData"));
        data->setInputMask(QStringLiteral("99/99/9999"));
        flag = new QCheckBox(QStringLiteral("Totali"));
        flag->setObjectName(QStringLiteral("Flag"));
        deposito = new QComboBox;
        deposito->setObjectName(QStringLiteral("Deposito"));
        deposito->addItems({QStringLiteral("000 Sede"), QStringLiteral("001 Cantina")});
        stampante = new QLabel;
        stampante->setObjectName(QStringLiteral("Nome_Stampante"));
        for (QWidget* w : {static_cast<QWidget*>(codice), static_cast<QWidget*>(data),
                           static_cast<QWidget*>(flag), static_cast<QWidget*>(deposito),
                           static_cast<QWidget*>(stampante)})
            layout->addWidget(w);
        dstampa = new QButtonGroup(this);
        dstampa->setObjectName(QStringLiteral("dstampa"));
        const QStringList captions{QStringLiteral("Stampa"), QStringLiteral("Video"), QStringLiteral("File")};
        for (int i = 0; i < 3; ++i) {
            auto* b = new QRadioButton(captions[i]);
            b->setObjectName(QStringLiteral("dstampa_%1").arg(i));
            dstampa->addButton(b, i);
            layout->addWidget(b);
        }
        dstampa->button(0)->setChecked(true);
        auto* scegli = new QPushButton(QStringLiteral("&Scegli"));
        scegli->setObjectName(QStringLiteral("scegli"));
        auto* ok = new QPushButton(QStringLiteral("&Ok"));
        ok->setObjectName(QStringLiteral("CmdOK"));
        auto* fine = new QPushButton(QStringLiteral("&Fine"));
        fine->setObjectName(QStringLiteral("CmdExit"));
        auto* grande = new QPushButton(QStringLiteral("&Grande"));
        grande->setObjectName(QStringLiteral("grande"));
        layout->addWidget(scegli);
        layout->addWidget(ok);
        layout->addWidget(fine);
        layout->addWidget(grande);
        auto* schermo = new QPushButton(QStringLiteral("&Schermo"));
        schermo->setObjectName(QStringLiteral("schermo"));
        layout->addWidget(schermo);
        // Ticked, it leaves the user no file output, no date, no printer choice, and hides the deposit
        // and the totals.
        auto* blocca = new QCheckBox(QStringLiteral("Blocca"));
        blocca->setObjectName(QStringLiteral("Blocca"));
        layout->addWidget(blocca);
        connect(blocca, &QCheckBox::toggled, this, [this, scegli](bool si) {
            dstampa->button(2)->setEnabled(!si);
            data->setEnabled(!si);
            scegli->setEnabled(!si);
            deposito->setVisible(!si);
            flag->setVisible(!si);
        });

        // Shortcuts of the window: F9, which no field takes, and Delete, which a line edit keeps for itself.
        for (const auto& [tasto, nome] : {std::pair{Qt::Key_F9, "F9"}, std::pair{Qt::Key_Delete, "Canc"}})
            connect(new QShortcut(QKeySequence(tasto), this), &QShortcut::activated, this, [this, nome = nome] {
                ui::messageBox(QStringLiteral("Scorciatoia ") + QLatin1String(nome), windowTitle(), ui::Buttons::OK,
                               ui::Icon::Information);
            });
        connect(codice, &QLineEdit::textEdited, this, [this] { ++edits; });
        codice->installEventFilter(this);
        connect(dstampa, &QButtonGroup::idClicked, this, [this](int id) { clickedOption = id; });
        connect(flag, &QCheckBox::clicked, this, [this] { ++flagClicks; });
        connect(deposito, &QComboBox::activated, this, [this](int i) { depositoScelto = i; });
        connect(scegli, &QPushButton::clicked, this, [this] { choosePrinter(); });
        connect(ok, &QPushButton::clicked, this, [this] { run(); });
        connect(fine, &QPushButton::clicked, this, &QWidget::close);
        connect(schermo, &QPushButton::clicked, this, [this] { showScreen(); });
        // A dialog wider than the smallest screen.
        connect(grande, &QPushButton::clicked, this, [this] {
            QDialog dialog(this);
            dialog.setObjectName(QStringLiteral("Grande"));
            dialog.setFixedSize(1400, 300);
            dialog.exec();
        });
    }

    // A window made to the screen's measure, as the preview is; then what the screen is, and the platform
    // the programs this one starts get.
    void showScreen()
    {
        auto* finestra = new QWidget(this, Qt::Window);
        finestra->setObjectName(QStringLiteral("Misura"));
        finestra->setAttribute(Qt::WA_DeleteOnClose);
        const QRect area = screen()->availableGeometry();
        finestra->resize(area.width(), area.height() - ui::kCorniceSchermo);
        finestra->show();
        ui::messageBox(QStringLiteral("Schermo %1x%2, ai programmi avviati: %3")
                           .arg(screen()->geometry().width())
                           .arg(screen()->geometry().height())
                           .arg(qEnvironmentVariable("QT_QPA_PLATFORM")),
                       windowTitle(), ui::Buttons::OK, ui::Icon::Information);
        finestra->close();
    }

    void chooseAtStartup()
    {
        if (!choosePrinter())
            ui::messageBox(QStringLiteral("Nessuna stampante scelta"), windowTitle(), ui::Buttons::OK,
                           ui::Icon::Exclamation);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A field that asks for what the form still lacks as it first takes the focus.
        if (watched == codice && event->type() == QEvent::FocusIn && sceltaAlFuoco) {
            sceltaAlFuoco = false;
            chooseAtStartup();
        }
        // The leave check: a code must be all letters.
        if (watched == codice && event->type() == QEvent::FocusOut) {
            for (QChar c : codice->text())
                if (!c.isLetter()) {
                    win::beep();
                    ui::messageBox(QStringLiteral("Codice errato:\r\nsolo lettere"), QString(), ui::Buttons::OK,
                                   ui::Icon::Exclamation);
                    break;
                }
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        QWidget::paintEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        if (ui::messageBox(QStringLiteral("Vuoi uscire?"), QStringLiteral("Attenzione!"), ui::Buttons::YesNo,
                           ui::Icon::Question, ui::Answer::No) != ui::Answer::Yes)
            event->ignore();
    }

private:
    bool choosePrinter()
    {
        ChoiceDialog dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        stampante->setText(dialog.list->selectedItems().first()->text());
        ui::messageBox(QStringLiteral("Scelta: ") + stampante->text(), windowTitle(), ui::Buttons::OK,
                       ui::Icon::Information);
        return true;
    }

    void run()
    {
        const QString summary = QStringLiteral("Codice=%1 Data=%2 Flag=%3/%4 dstampa=%5/%6 Deposito=%7/%8 "
                                               "Stampante=%9")
                                    .arg(codice->text())
                                    .arg(data->text())
                                    .arg(flag->isChecked() ? 1 : 0)
                                    .arg(flagClicks)
                                    .arg(dstampa->checkedId())
                                    .arg(clickedOption)
                                    .arg(deposito->currentText())
                                    .arg(depositoScelto)
                                    .arg(stampante->text());
        if (ui::messageBox(summary + QStringLiteral("\nModifiche: ") + QString::number(edits) +
                               QStringLiteral("\tSalvare?"),
                           QString(), ui::Buttons::YesNoCancel, ui::Icon::Question) != ui::Answer::Yes)
            return;
        ui::Hourglass hourglass;
        const auto path = ui::saveFileDialog({QString(), qEnvironmentVariable("PROBE_FOLDER"),
                                              QStringLiteral("Prova.txt"), QStringLiteral("TXT"), QString()});
        if (!path)
            return;
        QFile file(*path);
        if (file.open(QIODevice::WriteOnly))
            file.write(summary.toUtf8());
        ui::beep();
        ui::messageBox(QStringLiteral("Elaborazione terminata"), windowTitle(), ui::Buttons::OK,
                       ui::Icon::Information);
    }

    QLineEdit* codice;
    QLineEdit* data;
    QCheckBox* flag;
    QComboBox* deposito;
    QLabel* stampante;
    QButtonGroup* dstampa;
    int edits = 0;
    int clickedOption = -1;
    int flagClicks = 0;
    int depositoScelto = -1;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PROBE"));
    Form form;
    if (qEnvironmentVariableIsSet("PROBE_STARTUP")) {
        // The script starts before the form's start-up, which asks for a printer as no one is stored.
        ui::startScriptIfRequested(&form);
        form.chooseAtStartup();
        form.show();
    } else if (form.sceltaAlFuoco) {
        // The script starts before the form shows, whose first activation opens the choice.
        ui::startScriptIfRequested(&form);
        form.show();
    } else {
        form.show();
        ui::startScriptIfRequested(&form);
    }
    const int status = app.exec();
    // How often the form was painted, for the test that offscreen runs paint nothing.
    QFile paints(QDir(qEnvironmentVariable("PROBE_FOLDER")).filePath(QStringLiteral("paints.txt")));
    if (paints.open(QIODevice::WriteOnly))
        paints.write(QByteArray::number(form.paints));
    return status;
}
