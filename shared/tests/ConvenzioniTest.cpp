/*
 * Exercises the behaviour that the forms share: focus colours and hints, leave checks, Tab stops,
 * typing limits, date entry, list keys, error boxes and fitting to the screen. Most tests use one
 * form with three plain fields, a date field and a status panel. They install behaviour on the
 * fields, activate the form, send keys or focus events, and read back palettes, texts and the
 * order in which handlers ran. Activation comes before the focus is set, because colours and leave
 * checks hang on focus events. Beeps and message boxes end up in a recorder.
 */
#include "platform/ui/Schermo.h"
#include "platform/ui/StatusPanel.h"
#include "shared/forms/AdattaSchermo.h"
#include "shared/forms/CampoData.h"
#include "shared/forms/Controlli.h"
#include "shared/forms/Convenzioni.h"
#include "shared/forms/ErroreSub.h"
#include "shared/tests/TestSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

using namespace cellarix;

namespace {

// ConApplicazione is a base so that it is built before the members: Qt needs its application
// object before the first widget exists.
class Convenzioni : public test::ConApplicazione, public ::testing::Test {
protected:
    Convenzioni()
    {
        auto* layout = new QVBoxLayout(&form);
        // The loop variable is a reference to the pointer, so the new field lands in the member
        // array.
        for (QLineEdit*& c : campi) {
            c = new QLineEdit(&form);
            layout->addWidget(c);
        }
        data = new CampoData(&form);
        layout->addWidget(data);
        pannello = new ui::StatusPanel(&form);
        layout->addWidget(pannello);
    }

    // Reads the Active group by name, so the answer does not depend on whether the window is
    // active at that moment.
    static QColor sfondo(QWidget* w) { return w->palette().color(QPalette::Active, QPalette::Base); }

    ui::UiRecorder registro;
    ui::ScopedUi usa{registro};
    QWidget form;
    QLineEdit* campi[3] = {};
    CampoData* data = nullptr;
    ui::StatusPanel* pannello = nullptr;
};

TEST_F(Convenzioni, FieldsTurnYellowWithTheirHintAndRunTheirLeaveCheck)
{
    QStringList eventi;
    Campo codice;
    codice.suggerimento = "Codice articolo Iniziale (F4 = lista)";
    codice.uscita = [&] { eventi << "uscita 0"; };
    codice.f4 = [&] { eventi << "F4 0"; };
    installaCampo(campi[0], pannello, codice);
    Campo altro;
    // This hint is worked out by a function and must reach the panel just as a fixed one does.
    altro.suggerimentoDa = [] { return QStringLiteral("calcolato"); };
    altro.svuotaPannello = false;
    altro.entrata = [&] { eventi << "entrata 1"; };
    installaCampo(campi[1], pannello, altro);
    test::attiva(&form);

    campi[0]->setFocus();
    EXPECT_EQ(sfondo(campi[0]), kColoreFuoco);
    EXPECT_EQ(sfondo(campi[1]), kColoreNormale);
    EXPECT_EQ(pannello->caption(), "Codice articolo Iniziale (F4 = lista)");

    // F4 runs its handler with Shift held down too.
    QTest::keyClick(campi[0], Qt::Key_F4, Qt::ShiftModifier);
    QTest::keyClick(campi[0], Qt::Key_Tab);
    EXPECT_EQ(sfondo(campi[0]), kColoreNormale);
    EXPECT_EQ(sfondo(campi[1]), kColoreFuoco);
    EXPECT_EQ(pannello->caption(), "calcolato");

    campi[2]->setFocus();  // this field keeps its hint when left
    EXPECT_EQ(pannello->caption(), "calcolato");
    // The leave check of the first field runs before the entry handler of the second. Nothing was
    // installed on the third field, so it adds no event and could not have replaced the hint.
    EXPECT_EQ(eventi, (QStringList{"F4 0", "uscita 0", "entrata 1"}));

    // A disabled field takes the button colour as its background. It is compared with the field's
    // own palette, so the test holds under whatever theme is in use.
    campi[1]->setEnabled(false);
    EXPECT_EQ(campi[1]->palette().color(QPalette::Disabled, QPalette::Base),
              campi[1]->palette().color(QPalette::Active, QPalette::Button));
}

// A field's colours come and go over whatever else its palette holds: what the form passes on to it,
// and what a program sets on the field itself between two visits.
TEST_F(Convenzioni, TheFocusColourKeepsWhatElseTheFieldsPaletteHolds)
{
    installaCampo(campi[0], pannello, {});
    installaCampo(campi[1], pannello, {});
    test::attiva(&form);
    // Both fields gain and lose the focus colour before the palettes change. A whole palette
    // remembered from these visits would bring old colours back later and fail the checks below.
    for (int giro = 0; giro < 2; ++giro) {
        campi[0]->setFocus();
        campi[1]->setFocus();
    }
    const auto colore = [](QWidget* w, QPalette::ColorRole ruolo) { return w->palette().color(QPalette::Active, ruolo); };

    // Qt passes a form's colour down only for roles the child has not set itself. The fields must
    // therefore set no more than their background, or this text colour would not reach them.
    QPalette delForm = form.palette();
    delForm.setColor(QPalette::Text, Qt::darkBlue);
    form.setPalette(delForm);
    // The focus is on the second field now, so this copy of the first one's palette holds the
    // normal background.
    QPalette proprio = campi[0]->palette();
    proprio.setColor(QPalette::Highlight, Qt::red);
    campi[0]->setPalette(proprio);
    // The second round catches a colour that survives the first visit but is lost on leaving.
    for (int giro = 0; giro < 2; ++giro) {
        SCOPED_TRACE(giro);
        campi[0]->setFocus();
        EXPECT_EQ(sfondo(campi[0]), kColoreFuoco);
        EXPECT_EQ(colore(campi[0], QPalette::Text), QColor(Qt::darkBlue));
        EXPECT_EQ(colore(campi[0], QPalette::Highlight), QColor(Qt::red));
        campi[1]->setFocus();
        EXPECT_EQ(sfondo(campi[0]), kColoreNormale);
        EXPECT_EQ(colore(campi[0], QPalette::Highlight), QColor(Qt::red));
        EXPECT_EQ(sfondo(campi[1]), kColoreFuoco);
        EXPECT_EQ(colore(campi[1], QPalette::Text), QColor(Qt::darkBlue));
    }
}

TEST_F(Convenzioni, AFieldLeftWhileADialogWasInFrontIsLeftWhenAnotherFieldTakesTheFocus)
{
    QStringList eventi;
    Campo codice;
    codice.uscita = [&] { eventi << "uscita 0"; };
    installaCampo(campi[0], pannello, codice);
    installaCampo(campi[1], pannello, Campo{});
    test::attiva(&form);
    campi[0]->setFocus();

    // A look-up dialog takes the front; when it closes the focus is put on the next field at once,
    // before the window had it back for the first one.
    QFocusEvent via(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // Losing the focus to another window is not leaving: the colour stays and the check waits.
    // sendEvent runs the filters without moving the real focus, so the first field gets no further
    // FocusOut.
    QApplication::sendEvent(campi[0], &via);
    EXPECT_EQ(sfondo(campi[0]), kColoreFuoco);
    EXPECT_TRUE(eventi.isEmpty());
    QFocusEvent arrivo(QEvent::FocusIn, Qt::TabFocusReason);
    // The arrival in the second field is what settles the departure still pending from the first,
    // and the check must run once.
    QApplication::sendEvent(campi[1], &arrivo);

    EXPECT_EQ(sfondo(campi[0]), kColoreNormale);
    EXPECT_EQ(sfondo(campi[1]), kColoreFuoco);
    EXPECT_EQ(eventi, QStringList{"uscita 0"});
}

TEST_F(Convenzioni, TabKeystrokesMoveOnAfterTheHandlerAndRunEachLeaveCheck)
{
    QStringList lasciati;
    for (int i = 0; i < 3; ++i) {
        Campo campo;
        // The index is captured by value, since the handler runs after the loop has ended.
        campo.uscita = [&lasciati, i] { lasciati << QString::number(i); };
        // A null panel is accepted for fields that have no hint to show.
        installaCampo(campi[i], nullptr, campo);
    }
    test::attiva(&form);
    campi[0]->setFocus();

    InviaTab(2);
    EXPECT_TRUE(campi[0]->hasFocus());  // not before the running handler has ended
    // The keystrokes are still queued, and this macro runs the event loop until they have arrived.
    // The third field is entered but not left, so no "2" is recorded.
    QTRY_VERIFY(campi[2]->hasFocus());
    EXPECT_EQ(lasciati, (QStringList{"0", "1"}));
}

// Tab enters a group of option buttons at its chosen option and stops at each box of an array of
// boxes, also in groups a form gains after Tab has been pressed in it.
TEST_F(Convenzioni, ButtonGroupsAddedAfterATabAreTabStopsAsWell)
{
    // giroTab reports object names, so every stop needs one.
    for (int i = 0; i < 3; ++i)
        campi[i]->setObjectName(QStringLiteral("campo_%1").arg(i));
    data->setObjectName(QStringLiteral("data"));
    pannello->setFocusPolicy(Qt::NoFocus);
    test::attiva(&form);
    // The round starts after the given field and ends on it. It has to run before the groups
    // exist, because the point is that groups added later are found.
    EXPECT_EQ(cellarix::testing::giroTab(campi[0]), (QStringList{"campo_1", "campo_2", "data", "campo_0"}));

    const auto gruppo = [&](const char* nome, bool esclusivo) {
        auto* g = new QButtonGroup(&form);
        g->setExclusive(esclusivo);
        for (int i = 0; i < 3; ++i) {
            // The casts give both branches a common type, which the conditional operator needs.
            QAbstractButton* b = esclusivo ? static_cast<QAbstractButton*>(new QRadioButton(&form))
                                           : static_cast<QAbstractButton*>(new QCheckBox(&form));
            b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(nome)).arg(i));
            form.layout()->addWidget(b);
            g->addButton(b, i);
            // A child added to a visible form stays hidden until shown, and a hidden one is no Tab
            // stop.
            b->show();
        }
        return g;
    };
    // With option 1 chosen, Tab must stop there and skip options 0 and 2, while the three boxes
    // are separate stops.
    gruppo("opzione", true)->button(1)->setChecked(true);
    gruppo("casella", false);
    EXPECT_EQ(cellarix::testing::giroTab(campi[0]),
              (QStringList{"campo_1", "campo_2", "data", "opzione_1", "casella_0", "casella_1", "casella_2", "campo_0"}));
}

// A typing limit limits what is typed or pasted; a text the program puts in (a stored value) is shown
// whole, the field as wide as it needs, and stays whole until the user shortens it.
TEST_F(Convenzioni, ATypingLimitLimitsTypingAndKeepsAStoredTextWhole)
{
    // Two characters may be typed, and the field starts 30 pixels wide.
    QLineEdit* zona = campoTesto(&form, "zona", 2, 30);
    form.layout()->addWidget(zona);
    test::attiva(&form);
    zona->setFocus();
    // The text counts as visible when its width in the field's own font, plus 4 pixels, fits
    // inside the frame.
    const auto visibile = [zona] {
        return zona->contentsRect().width() >= QFontMetrics(zona->font()).horizontalAdvance(zona->text()) + 4;
    };

    QTest::keyClicks(zona, "123");
    EXPECT_EQ(zona->text(), "12");
    EXPECT_EQ(zona->width(), 30);

    zona->setText("000600");
    EXPECT_EQ(zona->text(), "000600");
    EXPECT_TRUE(visibile()) << zona->width();
    QTest::keyClick(zona, Qt::Key_End);
    // Six characters are already over the limit of two, so the key is dropped and nothing stored
    // is cut.
    QTest::keyClicks(zona, "7");
    EXPECT_EQ(zona->text(), "000600");
    QTest::keyClick(zona, Qt::Key_Backspace);
    // Five characters are still too many. Shortening by one does not open a place until the text
    // is below the limit.
    QTest::keyClicks(zona, "78");
    EXPECT_EQ(zona->text(), "00060");
    // A program's change that lengthens it (a leave check's) is kept whole as well.
    zona->setText(zona->text() + "\\");
    EXPECT_EQ(zona->text(), "00060\\");
    EXPECT_TRUE(visibile());

    // Typed over, it takes what the limit allows, and is as wide as made again.
    zona->selectAll();
    // The first key replaces the selection, which leaves room for A and B but not for C.
    QTest::keyClicks(zona, "ABC");
    EXPECT_EQ(zona->text(), "AB");
    EXPECT_EQ(zona->width(), 30);
    QGuiApplication::clipboard()->setText("XYZ");
    QTest::keyClick(zona, Qt::Key_Backspace);
    // One of the two places is free after Backspace, so the paste is cut to its first character.
    QTest::keyClick(zona, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(zona->text(), "AX");

    // A key that a form's own filter, put in place as the form is made, turns into another character is
    // limited as well.
    struct Virgola : QObject {
        // Returning true keeps the point from the line edit, and the comma goes in through insert,
        // a way that bypasses the key handling. The limit must hold there too.
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->text() != ".")
                return false;
            static_cast<QLineEdit*>(o)->insert(",");
            return true;
        }
    } virgola;
    QLineEdit* importo = campoTesto(&form, "importo", 2, 30);
    importo->installEventFilter(&virgola);
    QCoreApplication::processEvents();
    // The first point fills the second place as a comma; the comma made from the second point
    // finds no room.
    QTest::keyClicks(importo, "1..");
    EXPECT_EQ(importo->text(), "1,");

    // A limit changed keeps the text whole as well.
    zona->setText("ABCDEF");
    limitaDigitazione(zona, 1);
    EXPECT_EQ(zona->text(), "ABCDEF");
    EXPECT_EQ(limiteDigitazione(zona), 1);
}

TEST_F(Convenzioni, DateFieldTakesDigitsAndTodayAndRefusesOtherKeys)
{
    test::attiva(&form);
    data->setFocus();
    EXPECT_EQ(data->testo(), "__/__/____");

    // The refused x does not move the cursor, so the 9 lands in the second place.
    QTest::keyClicks(data, "2x9");
    EXPECT_EQ(data->testo(), "29/__/____");
    EXPECT_EQ(registro.lines(), QStringList{"BEEP"});

    // The letter D fills in today's date over what was typed, without a beep.
    QTest::keyClick(data, Qt::Key_D, Qt::ShiftModifier, 'D');
    EXPECT_EQ(data->testo(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(registro.lines(), QStringList{"BEEP"});
}

TEST_F(Convenzioni, AClickPastWhatIsTypedPutsTheCursorAtTheFirstFreePlace)
{
    const struct {
        const char* prima;
        bool aDestra;  // clicked at the right end, else at the left one
        const char* digitato;
        const char* dopo;
    } casi[] = {
        {"", true, "1203", "12/03/____"},
        {"12/0", true, "3", "12/03/____"},
        {"12/03/2024", false, "2", "22/03/2024"},  // a click into what is typed stays there
    };
    test::attiva(&form);
    for (const auto& c : casi) {
        SCOPED_TRACE(c.prima);
        // The focus is moved away first, so that the click is what enters the date field.
        campi[0]->setFocus();
        data->setText(c.prima);
        const QPoint punto(c.aDestra ? data->width() - 3 : 3, data->height() / 2);
        QTest::mouseClick(data, Qt::LeftButton, Qt::NoModifier, punto);
        ASSERT_TRUE(data->hasFocus());
        QTest::keyClicks(data, c.digitato);
        EXPECT_EQ(data->testo(), c.dopo);
        // What was typed is what leaving the field completes.
        campi[0]->setFocus();
        // Completing "12/03/____" adds the current year, so only the first five characters can be
        // compared.
        EXPECT_TRUE(CompletaData(*data));
        EXPECT_TRUE(data->testo().startsWith(QString(c.dopo).left(5)));
    }
}

TEST_F(Convenzioni, CompletaDataWritesTheWholeDateOrRefusesTheText)
{
    const int anno = QDate::currentDate().year();
    // A two-digit 16 becomes 2016, a missing year becomes the current one, and a month typed as 1
    // becomes 01. A day without a month cannot be completed, and a refused text stays as it was
    // typed. An empty field passes.
    const struct {
        const char* digitato;
        bool esito;
        QString dopo;
    } casi[] = {
        {"", true, "__/__/____"},
        {"29/11/2016", true, "29/11/2016"},
        {"29/11/16", true, "29/11/2016"},
        {"01/03/", true, "01/03/" + QString::number(anno)},
        {"31/02/2016", false, "31/02/2016"},
        {"29/1", true, "29/01/" + QString::number(anno)},
        {"2", false, "2_/__/____"},
    };
    test::attiva(&form);
    for (const auto& c : casi) {
        SCOPED_TRACE(c.digitato);
        // The recorder is emptied in place, because usa was given this very object.
        registro = ui::UiRecorder();
        campi[0]->setFocus();
        data->setText(c.digitato);
        EXPECT_EQ(CompletaData(*data), c.esito);
        EXPECT_EQ(data->testo(), c.dopo);
        EXPECT_EQ(registro.lines(), c.esito ? QStringList{} : QStringList{"BEEP"});
        // The focus was on another field, so finding it here shows that the refusal brought the
        // user back.
        EXPECT_EQ(data->hasFocus(), !c.esito);
    }
}

// What a form checks again when its work starts: only a whole real date, or nothing at all, passes.
TEST_F(Convenzioni, ControllaCampoDataRefusesWhatIsNoWholeRealDate)
{
    // Nothing is completed here: "01/01/24", which leaving the field would expand, is refused.
    const struct {
        const char* testo;
        bool esito;
        QDate data;
    } casi[] = {
        {"", true, QDate()},
        {"29/02/2016", true, QDate(2016, 2, 29)},
        {"31/02/2016", false, QDate()},
        {"29/02/2015", false, QDate()},
        {"1/1/24", false, QDate()},
        {"01/01/24", false, QDate()},
        {"2", false, QDate()},
        {"00/00/0000", false, QDate()},
    };
    test::attiva(&form);
    // The masked field and a plain one must give the same verdicts, although an empty mask still
    // displays its separators.
    for (QLineEdit* campo : {static_cast<QLineEdit*>(data), campi[1]}) {
        for (const auto& c : casi) {
            SCOPED_TRACE(std::string(c.testo) + (campo == data ? " masked" : " plain"));
            registro = ui::UiRecorder();
            campi[0]->setFocus();
            campo->setText(c.testo);
            // A date that occurs in no case, so it shows if the function leaves the output alone.
            // Empty and refused texts must both make it invalid.
            QDate letta(1999, 1, 1);
            EXPECT_EQ(ControllaCampoData(*campo, "Titolo", &letta), c.esito);
            EXPECT_EQ(letta, c.data);
            EXPECT_EQ(campo->hasFocus(), !c.esito);
            if (c.esito) {
                EXPECT_TRUE(registro.lines().isEmpty());
            } else {
                ASSERT_EQ(registro.lines().size(), 2);
                EXPECT_EQ(registro.lines()[0], "BEEP");
                EXPECT_TRUE(registro.lines()[1].startsWith("BOX\tTitolo\tinformation\tOK\tData non valida: "))
                    << registro.lines()[1].toStdString();
                // displayText includes what the mask shows, which is what a full selection covers.
                EXPECT_EQ(campo->selectedText(), campo->displayText()) << "the text is kept, selected";
            }
        }
    }
    // Letters in a plain field.
    campi[1]->setText("ab/cd/efgh");
    // The date output may be left out when only the verdict is wanted.
    EXPECT_FALSE(ControllaCampoData(*campi[1], "Titolo"));
}

TEST_F(Convenzioni, ListFormsTakeEnterAndDoubleClickAndCloseOnEsc)
{
    QDialog lista;
    auto* voci = new QListWidget(&lista);
    voci->addItems({"uno", "due"});
    auto* ok = new QPushButton("&Ok", &lista);
    auto* layout = new QVBoxLayout(&lista);
    layout->addWidget(voci);
    layout->addWidget(ok);
    QStringList eventi;
    // The handlers just record and leave the dialog open, which is why several keys can be tried
    // on one form.
    installaTastiLista(&lista, voci, [&] { eventi << "scelta " + voci->currentItem()->text(); },
                       [&] { eventi << "annullata"; });
    test::attiva(&lista);
    voci->setFocus();
    voci->setCurrentRow(1);

    QTest::keyClick(voci, Qt::Key_Return);
    QTest::keyClick(voci, Qt::Key_Enter);
    QTest::keyClick(voci, Qt::Key_Escape);
    QTest::keyClick(ok, Qt::Key_Escape);  // Esc anywhere in the form
    const QRect riga = voci->visualItemRect(voci->item(0));
    // A single click selects the row without choosing it, so it leaves no event. The double click
    // then chooses "uno".
    QTest::mouseClick(voci->viewport(), Qt::LeftButton, {}, riga.center());
    QTest::mouseDClick(voci->viewport(), Qt::LeftButton, {}, riga.center());
    EXPECT_EQ(eventi, (QStringList{"scelta due", "scelta due", "annullata", "annullata", "scelta uno"}));
}

TEST(ErroreSub, ErrorsShowTheSuitesBoxAndTheProcedureGoesOn)
{
    test::ensureApp();
    ui::UiRecorder registro;
    ui::ScopedUi usa(registro);
    // ProteggiSub catches what the procedure throws, shows it with the given name and returns
    // false; true means that nothing was thrown. A standard overflow_error is shown as number 6
    // with its own text dropped, while ErroreEsecuzione keeps its number and message.
    EXPECT_FALSE(ProteggiSub("CmdOK_Click", [] { throw errore::di(errore::PercorsoNonTrovato); }));
    EXPECT_FALSE(ProteggiSub("LeggiFileIni", [] { throw std::overflow_error("troppo grande"); }));
    EXPECT_FALSE(ProteggiSub("Scrivi", [] { throw ErroreEsecuzione(3022, "Chiave duplicata"); }));
    EXPECT_TRUE(ProteggiSub("Niente", [] {}));
    // The recorder writes a box as one line with tabs between its parts and a line break as a
    // backslash and n, hence the doubled backslash. The procedure that did not throw adds no line.
    EXPECT_EQ(registro.lines(),
              (QStringList{"BOX\tSHAREDTEST\tcritical\tOK\tSi è verificato il seguente errore nella Sub CmdOK_Click :\\n"
                           "76-Impossibile trovare il percorso",
                           "BOX\tSHAREDTEST\tcritical\tOK\tSi è verificato il seguente errore nella Sub LeggiFileIni :\\n"
                           "6-Overflow",
                           "BOX\tSHAREDTEST\tcritical\tOK\tSi è verificato il seguente errore nella Sub Scrivi :\\n"
                           "3022-Chiave duplicata"}));
}

}  // namespace

namespace {

// A form taller than the smallest screen keeps its fields, in their order, in a scroll area at the
// screen's usable height; a form that fits is left alone.
TEST(AdattaAlloSchermo, ATallFormScrollsAndAShortOneStaysAsItIs)
{
    test::ConApplicazione app;
    // Forty rows are taller than the screen allows, five are not.
    for (const int righe : {40, 5}) {
        SCOPED_TRACE(righe);
        QDialog form;
        auto* layout = new QVBoxLayout(&form);
        for (int i = 0; i < righe; ++i) {
            auto* c = new QLineEdit(&form);
            c->setObjectName(QStringLiteral("Campo_%1").arg(i));
            layout->addWidget(c);
        }
        auto* ok = new QPushButton(QStringLiteral("&Ok"), &form);
        ok->setObjectName(QStringLiteral("CmdOK"));
        layout->addWidget(ok);
        form.adjustSize();
        // Taken after adjustSize and before adapting, so it is the natural size that a short form
        // must keep.
        const QSize prima = form.size();
        AdattaAlloSchermo(form);
        form.show();
        QCoreApplication::processEvents();
        // An empty string means that nothing lies off the screen. Showing the form and running the
        // events first lets the layout settle.
        EXPECT_EQ(ui::FuoriSchermo(form), QString());
        const bool scorre = form.findChild<QScrollArea*>() != nullptr;
        EXPECT_EQ(scorre, righe == 40);
        if (!scorre) {
            EXPECT_EQ(form.size(), prima);
        }
        // findChild searches the whole tree, so the last field is found even if it now sits inside
        // the scroll area.
        EXPECT_NE(form.findChild<QLineEdit*>(QStringLiteral("Campo_%1").arg(righe - 1)), nullptr);
        EXPECT_TRUE(ok->isVisible());
        // The fields keep their order.
        QWidget* primo = form.findChild<QLineEdit*>(QStringLiteral("Campo_0"));
        // The two may have different parents after adapting, so both positions are converted to
        // the form's coordinates before they are compared.
        EXPECT_LT(primo->mapTo(&form, QPoint()).y(), ok->mapTo(&form, QPoint()).y());
    }
}

}  // namespace
