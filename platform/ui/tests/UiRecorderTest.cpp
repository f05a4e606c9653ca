#include "platform/host/BloccoScrittura.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/CorsaEsclusiva.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiRecorder.h"
#include "platform/win/Windows.h"

#include "TestApp.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QAbstractButton>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace cellarix::ui;

namespace {

class UiRecorderTest : public ::testing::Test {
protected:
    void SetUp() override { ensureTestApp(); }
    UiRecorder recorder;
};

// With a company store open, whose write lock the test takes (handle h).
class UiSulloStore : public UiRecorderTest {
protected:
    void SetUp() override
    {
        UiRecorderTest::SetUp();
        // A death test's child runs the test again from its start: its store goes inside the folder of
        // the parent, who removes it.
        const QString delPadre = qEnvironmentVariable("UITEST_CARTELLA");
        if (delPadre.isEmpty())
            dir.emplace();
        else
            dir.emplace(delPadre + QStringLiteral("/figlio-XXXXXX"));
        ASSERT_TRUE(dir->isValid());
        ASSERT_TRUE(cellarix::host::CreaArchivio(dir->path()));
        ASSERT_TRUE(cellarix::host::ApriArchivio(dir->path()));
    }
    void TearDown() override { cellarix::host::ChiudiArchivio(); }
    static constexpr qintptr h = 0;
    std::optional<QTemporaryDir> dir;
};

TEST_F(UiRecorderTest, QueuedAnswersAreUsedInOrderThenTheDefaultButton)
{
    ScopedUi scoped(recorder);
    recorder.queueAnswer(Answer::No);
    recorder.queueAnswer(Answer::Cancel);
    EXPECT_EQ(messageBox("primo", "T", Buttons::YesNo), Answer::No);
    EXPECT_EQ(messageBox("secondo", "T", Buttons::YesNoCancel), Answer::Cancel);
    // No reply left: the default button, the first one unless the box names another.
    EXPECT_EQ(messageBox("terzo", "T", Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(messageBox("quarto", "T", Buttons::YesNo, Icon::Question, Answer::No), Answer::No);
    EXPECT_EQ(messageBox("quinto", "T", Buttons::OKCancel, Icon::None, Answer::Cancel), Answer::Cancel);
    // A default the box does not offer falls back to its first button.
    EXPECT_EQ(messageBox("sesto", "T", Buttons::OK, Icon::None, Answer::No), Answer::OK);
    EXPECT_TRUE(recorder.errors().isEmpty());
    EXPECT_TRUE(recorder.unusedReplies().isEmpty());
}

TEST_F(UiRecorderTest, AnAnswerTheBoxDoesNotOfferIsAnErrorAndTheDefaultIsTaken)
{
    ScopedUi scoped(recorder);
    QStringList reported;
    recorder.setErrorSink([&](const QString& source, const QString&) { reported << source; });
    recorder.queueAnswer(Answer::Yes, "answer Yes");
    EXPECT_EQ(messageBox("Elaborazione terminata", "T", Buttons::OK), Answer::OK);
    EXPECT_EQ(reported, QStringList{"answer Yes"});
    EXPECT_EQ(recorder.errors().size(), 1);
}

// A box asked for while this process holds the company store's write lock keeps every other
// program's write waiting for the user: the recorder reports it as a fault of the run and still logs
// and answers it; a recorder with no sink (a test's) ends the process. After the transaction the
// same box is no fault.
TEST_F(UiSulloStore, ABoxWhileTheStoreIsHeldForWritingIsAFault)
{
    ScopedUi scoped(recorder);
    QStringList reported;
    recorder.setErrorSink([&](const QString&, const QString& reason) { reported << reason; });
    EXPECT_EQ(messageBox("prima", "T"), Answer::OK);
    ASSERT_TRUE(cellarix::host::IniziaTransazione(h));
    EXPECT_TRUE(cellarix::host::TieneBloccoScrittura());
    recorder.queueAnswer(Answer::No);
    EXPECT_EQ(messageBox("Il file è stato completato.", "T", Buttons::YesNo), Answer::No);
    // A dialog waits for the user as a box does.
    SaveFileRequest salva;
    salva.title = "Salva su file";
    saveFileDialog(salva);
    ASSERT_EQ(reported.size(), 2);
    EXPECT_TRUE(reported[0].contains("Il file è stato completato.")) << reported[0].toStdString();
    EXPECT_TRUE(reported[1].contains("Salva su file")) << reported[1].toStdString();
    EXPECT_TRUE(cellarix::host::ConfermaTransazione(h));
    EXPECT_FALSE(cellarix::host::TieneBloccoScrittura());
    EXPECT_EQ(messageBox("dopo", "T"), Answer::OK);
    EXPECT_EQ(reported.size(), 2);
    EXPECT_EQ(recorder.lines().size(), 4);
    UiRecorder senzaSink;
    ScopedUi diUnTest(senzaSink);
    ASSERT_TRUE(cellarix::host::IniziaTransazione(h));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qputenv("UITEST_CARTELLA", QFile::encodeName(dir->path()));
    EXPECT_DEATH(messageBox("sotto il blocco", "T"), "sotto il blocco");
    qunsetenv("UITEST_CARTELLA");
    cellarix::host::AnnullaTransazione(h);
}

namespace {

// The store's write lock for the life of the object, let go by its end whatever the way out.
struct Blocco {
    explicit Blocco(qintptr h) : h(h) { EXPECT_TRUE(cellarix::host::IniziaTransazione(h)); }
    ~Blocco()
    {
        if (cellarix::host::TieneBloccoScrittura())
            cellarix::host::AnnullaTransazione(h);
    }
    qintptr h;
};

}  // namespace

// A run that holds the company alone tells what it says under the lock once it lets the lock go, in
// order and with its beeps; its question ends the attempt, is asked with the lock let go, and the
// attempt after it gets the answer and what was told already without a box.
TEST_F(UiSulloStore, AnExclusiveRunNeverShowsABoxUnderTheLock)
{
    ScopedUi scoped(recorder);
    recorder.setErrorSink([](const QString&, const QString& reason) { ADD_FAILURE() << reason.toStdString(); });
    recorder.queueAnswer(Answer::OK);
    recorder.queueAnswer(Answer::Yes);
    QStringList risposte;
    int tentativi = 0;
    int ricominciati = 0;
    CorsaEsclusiva corsa;
    EXPECT_TRUE(corsa.esegui(
        [&] {
            ++tentativi;
            {
                Blocco blocco(h);
                beep();
                messageBox("movimento scartato", "T");
                risposte << answerWord(messageBox("Prosegui ?", "T", Buttons::YesNo));
                messageBox("movimento scartato", "T");
                beep();
                ASSERT_TRUE(cellarix::host::ConfermaTransazione(h));
            }
            messageBox("Elaborazione terminata", "T");
        },
        [&] { return ++ricominciati > 0; }));
    EXPECT_EQ(tentativi, 2);
    EXPECT_EQ(ricominciati, 1);
    EXPECT_EQ(risposte, QStringList{"Yes"});
    EXPECT_EQ(recorder.lines(), (QStringList{"BEEP", "BOX\tT\tnone\tOK\tmovimento scartato",
                                             "BOX\tT\tnone\tYesNo\tProsegui ?",
                                             "BOX\tT\tnone\tOK\tmovimento scartato", "BEEP",
                                             "BOX\tT\tnone\tOK\tElaborazione terminata"}));
    EXPECT_TRUE(recorder.unusedReplies().isEmpty());

    // A run that fails tells what it kept before the failure goes on, and a No is kept as given.
    const qsizetype prima = recorder.lines().size();
    recorder.queueAnswer(Answer::OK);
    recorder.queueAnswer(Answer::No);
    tentativi = 0;
    CorsaEsclusiva seconda;
    EXPECT_THROW(seconda.esegui([&] {
        ++tentativi;
        Blocco blocco(h);
        messageBox("prima", "T");
        if (messageBox("Prosegui ?", "T", Buttons::YesNo) == Answer::No)
            throw std::runtime_error("fermata");
    }),
                 std::runtime_error);
    EXPECT_EQ(tentativi, 2);
    EXPECT_EQ(recorder.lines().mid(prima),
              (QStringList{"BOX\tT\tnone\tOK\tprima", "BOX\tT\tnone\tYesNo\tProsegui ?"}));
}

// An attempt that meets a question before it has changed anything lets the lock go and goes on as a
// rehearsal: the questions to come are asked as they come, with the store free, and its first write
// ends it, before anything is changed. The attempt under the lock that follows has every answer. A
// question past a write costs one more attempt; one that data changed meanwhile brought before the
// first write, one more rehearsal.
TEST_F(UiSulloStore, AQuestionBeforeAnyWriteTurnsTheAttemptIntoARehearsal)
{
    ScopedUi scoped(recorder);
    recorder.setErrorSink([](const QString&, const QString& reason) { ADD_FAILURE() << reason.toStdString(); });
    for (const Answer a : {Answer::Yes, Answer::OK, Answer::No, Answer::OK, Answer::Yes, Answer::OK, Answer::No,
                           Answer::Yes})
        recorder.queueAnswer(a);
    QStringList tentativi, risposte;
    bool cambiati = false;
    CorsaEsclusiva corsa;
    EXPECT_TRUE(corsa.eseguiConRicognizione([&] {
        tentativi << "L";
        risposte.clear();
        std::optional<Blocco> blocco(h);
        corsa.bloccoPreso([&] { blocco.reset(); });
        if (cambiati)
            risposte << answerWord(messageBox("Nuova ?", "T", Buttons::YesNo));
        for (int i = 1; i <= 3; ++i) {
            beep();
            risposte << answerWord(messageBox(QStringLiteral("Causale %1 ?").arg(i), "T", Buttons::YesNo));
            messageBox("scartato", "T");
        }
        EXPECT_EQ(cellarix::host::TieneBloccoScrittura(), !corsa.inRicognizione());
        if (corsa.inRicognizione())
            tentativi.last() += ">R";
        EXPECT_TRUE(cellarix::host::SegnaConferma(h, "corsa"));
        EXPECT_FALSE(corsa.inRicognizione()) << "the first write ends the rehearsal";
        // The data the third attempt reads gained a question before the write.
        cambiati = true;
        risposte << answerWord(messageBox("Dopo ?", "T", Buttons::YesNo));
        ASSERT_TRUE(cellarix::host::ConfermaTransazione(h));
        corsa.bloccoLasciato();
    }));
    EXPECT_EQ(tentativi, (QStringList{"L>R", "L", "L>R", "L"}));
    EXPECT_EQ(risposte, (QStringList{"Yes", "Yes", "No", "Yes", "No"}));
    const QString scartato = "BOX\tT\tnone\tOK\tscartato";
    EXPECT_EQ(recorder.lines(), (QStringList{"BEEP", "BOX\tT\tnone\tYesNo\tCausale 1 ?", scartato, "BEEP",
                                             "BOX\tT\tnone\tYesNo\tCausale 2 ?", scartato, "BEEP",
                                             "BOX\tT\tnone\tYesNo\tCausale 3 ?", scartato,
                                             "BOX\tT\tnone\tYesNo\tDopo ?", "BOX\tT\tnone\tYesNo\tNuova ?"}));
    EXPECT_TRUE(recorder.unusedReplies().isEmpty());
    EXPECT_EQ(cellarix::host::Confermato(h, "corsa"), 1);
    EXPECT_FALSE(cellarix::host::TieneBloccoScrittura());
}

// What a damaged record brings into a box (a NUL, control characters, bytes the code page leaves
// undefined) is shown as blanks: the text is never cut at a NUL nor shows signs nobody can read.
TEST_F(UiRecorderTest, ControlCharactersAndUndefinedBytesShowAsBlanks)
{
    ScopedUi scoped(recorder);
    QString danneggiato = QStringLiteral("lotto A1");
    for (const char16_t c : {u'\0', u'\0', u' ', u'f', u'i', u'n', u'e', u'\u0081', u'\u009d', u'\ufffd', u'\a'})
        danneggiato += QChar(c);
    danneggiato += QStringLiteral(".\nriga 2");
    messageBox(danneggiato, QStringLiteral("Tito") + QChar(u'\0') + QStringLiteral("lo"));
    messageBox(QStringLiteral("senza titolo"));
    EXPECT_EQ(recorder.lines(), (QStringList{"BOX\tTito lo\tnone\tOK\tlotto A1   fine    .\\nriga 2",
                                             "BOX\tUITEST\tnone\tOK\tsenza titolo"}));
}

TEST_F(UiRecorderTest, LogLinesShowTitleIconButtonsAndTextOnOneLine)
{
    ScopedUi scoped(recorder);
    QStringList sunk;
    recorder.setLineSink([&](const QString& line) { sunk << line; });
    messageBox("Si è verificato il seguente errore nella Sub init_dispositivo :\n\r76-Path not found",
               "Errore", Buttons::OK, Icon::Critical);
    messageBox("a\r\nb\rc\nd\te", "Attenzione!", Buttons::YesNo, Icon::Question);
    messageBox("senza titolo", QString(), Buttons::OKCancel, Icon::Exclamation);
    messageBox("titolo vuoto", "", Buttons::YesNoCancel, Icon::Information);
    messageBox("nessuna icona");
    beep();
    cellarix::win::beep();  // the system beep reaches the same service
    const QStringList expected{
        "BOX\tErrore\tcritical\tOK\tSi è verificato il seguente errore nella Sub init_dispositivo :\\n76-Path not found",
        "BOX\tAttenzione!\tquestion\tYesNo\ta\\nb\\nc\\nd\\te",
        "BOX\tUITEST\texclamation\tOKCancel\tsenza titolo",
        "BOX\t\tinformation\tYesNoCancel\ttitolo vuoto",
        "BOX\tUITEST\tnone\tOK\tnessuna icona",
        "BEEP",
        "BEEP",
    };
    EXPECT_EQ(recorder.lines(), expected);
    EXPECT_EQ(sunk, expected);
}

TEST_F(UiRecorderTest, SaveDialogRepliesAreTakenAsTypedInTheDialog)
{
    ScopedUi scoped(recorder);
    const SaveFileRequest request{QString(), "/tmp/D_STM", "Quivel.txt", "TXT", QString()};
    recorder.queueSaveFile(QString("lista"));         // relative, no extension
    recorder.queueSaveFile(QString("/var/out.csv"));  // absolute, own extension
    recorder.queueSaveFile(std::nullopt);             // cancelled
    EXPECT_EQ(saveFileDialog(request), std::optional<QString>("/tmp/D_STM/lista.TXT"));
    EXPECT_EQ(saveFileDialog(request), std::optional<QString>("/var/out.csv"));
    EXPECT_EQ(saveFileDialog(request), std::nullopt);
    EXPECT_EQ(saveFileDialog(request), std::nullopt);  // no reply: cancelled
    EXPECT_EQ(recorder.lines().first(), "SAVE\t\t/tmp/D_STM\tQuivel.txt\tTXT\t/tmp/D_STM/lista.TXT");
    EXPECT_EQ(recorder.lines().last(), "SAVE\t\t/tmp/D_STM\tQuivel.txt\tTXT\t");
}

TEST_F(UiRecorderTest, HourglassNestsAndIgnoresAPopTooMany)
{
    ScopedUi scoped(recorder);
    {
        Hourglass outer;
        {
            Hourglass inner;
            EXPECT_EQ(recorder.hourglassDepth(), 2);
        }
        EXPECT_EQ(recorder.hourglassDepth(), 1);
    }
    ui().popHourglass();
    EXPECT_EQ(recorder.hourglassDepth(), 0);
    ui().pushHourglass();
    EXPECT_EQ(recorder.hourglassDepth(), 1);

    // The real service too: the pointer comes back only after the last pop.
    setUi(nullptr);
    ui().pushHourglass();
    ui().pushHourglass();
    ui().popHourglass();
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    ui().popHourglass();
    ui().popHourglass();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(UiRecorderTest, HelpOpensTheLinuxCounterpartOrSaysItIsMissing)
{
    ScopedUi scoped(recorder);
    QTemporaryDir dir;
    const QString hlp = QDir(dir.path()).filePath("CELLARIX.HLP");

    EXPECT_TRUE(helpDocumentFor(hlp).isEmpty());
    requestHelp(hlp);
    ASSERT_EQ(recorder.lines().size(), 1);
    EXPECT_TRUE(recorder.lines()[0].startsWith("BOX\tUITEST\texclamation\tOK\tLa guida non è disponibile"));
    EXPECT_TRUE(recorder.lines()[0].contains("CELLARIX.html")) << recorder.lines()[0].toStdString();

    // A PDF is found whatever the case of its name; an HTML file is preferred to it.
    QFile(QDir(dir.path()).filePath("cellarix.pdf")).open(QIODevice::WriteOnly);
    EXPECT_EQ(helpDocumentFor(hlp), QDir(dir.path()).filePath("cellarix.pdf"));
    QFile(QDir(dir.path()).filePath("Cellarix.Html")).open(QIODevice::WriteOnly);
    requestHelp(hlp);
    EXPECT_EQ(recorder.lines().last(), "HELP\t" + QDir(dir.path()).filePath("Cellarix.Html"));
}

// The real box: Italian buttons, the default button and the answer of each button.
TEST_F(UiRecorderTest, TheQtBoxOffersTheButtonsAndDefaultAsked)
{
    setUi(nullptr);
    struct Case {
        Buttons buttons;
        std::optional<Answer> def;
        QStringList texts;
        QString defaultText;
        QString press;  // a button text, or "Esc"
        Answer expected;
    };
    const Case cases[] = {
        {Buttons::OK, std::nullopt, {"OK"}, "OK", "Esc", Answer::OK},
        {Buttons::OKCancel, std::nullopt, {"OK", "Annulla"}, "OK", "Annulla", Answer::Cancel},
        {Buttons::YesNo, Answer::No, {"Sì", "No"}, "No", "Sì", Answer::Yes},
        {Buttons::YesNoCancel, std::nullopt, {"Sì", "No", "Annulla"}, "Sì", "Esc", Answer::Cancel},
    };
    for (const Case& c : cases) {
        QStringList texts;
        QString defaultText, title;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            for (QAbstractButton* b : box->buttons())
                texts << b->text();
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            if (c.press == "Esc") {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &esc);
            } else {
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == c.press)
                        b->click();
            }
        });
        EXPECT_EQ(messageBox("testo", QString(), c.buttons, Icon::Question, c.def), c.expected) << c.press.toStdString();
        texts.sort();
        QStringList want = c.texts;
        want.sort();
        EXPECT_EQ(texts, want);
        EXPECT_EQ(defaultText, c.defaultText);
        EXPECT_EQ(title, "UITEST");
    }
}

// A long title over a short text: the box is as wide as its title, which the window manager would cut.
TEST_F(UiRecorderTest, TheQtBoxIsWideEnoughForItsTitle)
{
    setUi(nullptr);
    const QString title = "ANAGRAFICA ARTICOLI VINI E BEVANDE - AGGIORNAMENTO LISTINI";
    int width = 0;
    int needed = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        needed = box->fontMetrics().horizontalAdvance(title);
        box->buttons().first()->click();
    });
    messageBox("Fatto.", title, Buttons::OK, Icon::Information);
    EXPECT_GT(needed, 0);
    EXPECT_GE(width, needed + 60) << width << " for a title of " << needed;
}

// A question as wide as the box can be is not wrapped: a line of its last words would hang under it.
TEST_F(UiRecorderTest, TheQtBoxKeepsOnOneLineATextThatFitsIt)
{
    setUi(nullptr);
    const QString question = "Confermi la generazione dei movimenti di Magazzino su [Vastro 2000] ?";
    int height = 0, line = 0, labelWidth = 0, textWidth = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        height = label->height();
        line = label->fontMetrics().lineSpacing();
        labelWidth = label->width();
        textWidth = label->fontMetrics().horizontalAdvance(question);
        box->buttons().first()->click();
    });
    messageBox(question, "PRODUZIONE", Buttons::YesNo, Icon::Question, Answer::No);
    ASSERT_GT(line, 0);
    EXPECT_LT(height, 2 * line) << "label " << labelWidth << " for a text of " << textWidth;
}

// Any other window is opened as wide as its title, and a centred one stays centred.
TEST_F(UiRecorderTest, WindowsAreOpenedAsWideAsTheirTitles)
{
    for (const bool placed : {false, true}) {
        QDialog dialog;
        dialog.setWindowTitle("Sostituzione valori su Qta");
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel("1"));
        dialog.adjustSize();
        if (placed)
            dialog.move(300, 200);
        const int centre = dialog.x() + dialog.width() / 2;
        QFont bold = dialog.font();
        bold.setBold(true);
        const int title = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle());
        ASSERT_LT(dialog.width(), title);
        dialog.show();
        EXPECT_GE(dialog.width(), title + 60) << placed;
        if (placed) {
            EXPECT_NEAR(dialog.x() + dialog.width() / 2, centre, 1);
        }
        dialog.adjustSize();  // its layout does not take it back
        EXPECT_GE(dialog.width(), title + 60) << placed;
    }
}

}  // namespace

// The application started as every program starts it: Qt's own buttons are already Italian.
TEST(QtItalian, StandardButtonsSpeakItalianFromStartUp)
{
    ensureTestApp();
    QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), u"Annulla"_qs);
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text().remove(u'&'), u"Salva"_qs);
    EXPECT_TRUE(installQtItalian());  // asked again: no second translator
}
