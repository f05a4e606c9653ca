// The forms offscreen, for what only a form does: start-up state, the leave checks and look-ups of the
// code and group fields, the option checks, the column order of the boxes, the other-data dialog and
// the goods-group list, and a listing on the printer.
#include "VELMLART/AltriDatiTesto.h"
#include "VELMLART/forms/FrmVbQuivel.h"
#include "VELMLART/tests/Archivio.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/RecordingPrinter.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/UiRecorder.h"
#include "shared/config/Configurazione.h"
#include "shared/lookup/Scelta.h"
#include "testing/Applicazione.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <memory>

namespace cellarix::velmlart {
namespace {

using cellarix::ui::Answer;

using cellarix::testing::quandoModale;

// Qt needs its application object before the first widget is built. The fixture calls this once
// for its suite, and the test at the end that does without the fixture calls it for itself.
void applicazione() { cellarix::testing::ensureApp("velmlart_form_tests"); }

// Each test gets a company, a message recorder, a recording printer system and a loaded form of
// its own. The checks under test run when a field loses the focus, so a test types with scrivi(),
// leaves the field with tasto(), and then reads the labels, the form's stato() or the messages
// gathered by messaggi().
class FormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { applicazione(); }

    // The recorder and the printer system are put in place before the form is built, so that
    // whatever loading shows or asks of them is already recorded. A failed ASSERT ends the set-up
    // there and the test body is skipped.
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        ui = std::make_unique<cellarix::ui::ScopedUi>(recorder);
        stampanti = std::make_unique<cellarix::ui::ScopedPrinterSystem>(sistema);
        form = std::make_unique<FrmVbQuivel>();
        ASSERT_TRUE(form->Form_Load());
        // QApplication::focusWidget() is set only while a window of the application is active, and
        // tasto() and the focus checks depend on it.
        ASSERT_TRUE(cellarix::testing::attiva(form.get()));
    }

    // Undoes SetUp in reverse. It also runs after a set-up that failed half way, in which case
    // form can still be null.
    void TearDown() override
    {
        if (form)
            form->close();
        // The form goes first, so that closing and destroying it still happen with the recorder
        // and the recording printer in place.
        form.reset();
        stampanti.reset();
        ui.reset();
    }

    // Looks a control up by object name and type, in the form or, when dove is given, in a dialog.
    // Both must match: asking for a QLineEdit under the name of a label finds nothing. A miss
    // records a failure but does not stop the test, and the null pointer is returned to the
    // caller.
    template <class T = QWidget>
    T* c(const QString& nome, QWidget* dove = nullptr) const
    {
        T* w = (dove ? dove : static_cast<QWidget*>(form.get()))->findChild<T*>(nome);
        EXPECT_NE(w, nullptr) << nome.toStdString();
        return w;
    }
    QLineEdit* campo(const char* nome) const { return c<QLineEdit>(QString::fromLatin1(nome)); }
    QString testo(const char* nome) const { return c<QLabel>(QString::fromLatin1(nome))->text(); }
    QString pannello() const { return c<cellarix::ui::StatusPanel>(QStringLiteral("pannello"))->caption(); }

    // Types into a field as the user would: it takes the focus, its text is replaced.
    void scrivi(QLineEdit* campo, const QString& t)
    {
        // The focus is asked for first, so that the leave check of the field left behind runs
        // before the new text arrives. The keys below are sent to this field directly, whether or
        // not it was given the focus.
        campo->setFocus(Qt::MouseFocusReason);
        campo->selectAll();
        // An empty text would make keyClicks send no key at all and the selected text would stay,
        // so Delete is pressed to empty the field.
        if (t.isEmpty())
            QTest::keyClick(campo, Qt::Key_Delete);
        else
            QTest::keyClicks(campo, t);
    }
    // Sends the key to whichever control has the focus, not to a named one. Events are processed
    // before it, so that a pending focus move has taken place, and after it, so that the effects
    // of a leave check can be read at once. The ASSERT leaves only this helper, not the test that
    // calls it.
    void tasto(Qt::Key k)
    {
        QCoreApplication::processEvents();
        QWidget* fuoco = QApplication::focusWidget();
        ASSERT_NE(fuoco, nullptr);
        QTest::keyClick(fuoco, k);
        QCoreApplication::processEvents();
    }
    // Turns the recorded message boxes into "title: text". A box line holds BOX, title, icon,
    // buttons and text, parted by tabs, so part 1 is the title and everything from part 4 on is
    // the text. Lines of other kinds are passed over. The list grows through the whole test unless
    // the recorder is emptied, so later checks see the earlier messages too.
    QStringList messaggi() const
    {
        QStringList m;
        for (const QString& l : recorder.lines())
            if (l.startsWith(QLatin1String("BOX\t")))
                m << l.section(u'\t', 1, 1) + QStringLiteral(": ") + l.section(u'\t', 4);
        return m;
    }

    prova::AziendaProva azienda;
    // The recorder and the printer system are declared before the scopes that are built on them.
    // Members are destroyed in reverse order, so both outlive their scopes even if TearDown has
    // not released them.
    cellarix::ui::UiRecorder recorder;
    cellarix::ui::RecordingPrinterSystem sistema;
    std::unique_ptr<cellarix::ui::ScopedUi> ui;
    std::unique_ptr<cellarix::ui::ScopedPrinterSystem> stampanti;
    std::unique_ptr<FrmVbQuivel> form;
};

// Reads the form as Form_Load left it, before any key or click, and then tries how the three
// output options open and lock the controls that depend on them.
TEST_F(FormTest, StartsWithItsDefaults)
{
    EXPECT_EQ(campo("Selezioni")->text(), kAsterischi);
    EXPECT_TRUE(c<QRadioButton>(QStringLiteral("dstampa_1"))->isChecked());
    EXPECT_FALSE(c<QPushButton>(QStringLiteral("scegli"))->isEnabled());
    EXPECT_FALSE(campo("Sep_Campo")->isEnabled());
    // The separator is held as a character code, just as 59 gives ";" in the test of the options.
    // 124 is the "|" character.
    EXPECT_EQ(campo("Sep_Campo")->text(), QStringLiteral("124"));
    EXPECT_FALSE(campo("Valore")->isEnabled());
    EXPECT_TRUE(c<QCheckBox>(QStringLiteral("Stampa_Progr"))->isChecked());
    EXPECT_TRUE(c<QCheckBox>(QStringLiteral("No_Obsoleti"))->isChecked());
    EXPECT_EQ(campo("Ndec")->text(), QStringLiteral("0"));
    EXPECT_EQ(testo("VisAltriDati"), QStringLiteral("AltriDati = No"));
    EXPECT_EQ(testo("Nome_Stampante"), QStringLiteral("PDF su file"));
    EXPECT_EQ(form->stato().StringaAltriDati, StringaAltriDatiIniziale());
    // The array counts from 0 and the labels from 1: entry 0 is number 1 and entry 5 is number 6.
    EXPECT_EQ(form->stato().EtichetteLibere[0], QStringLiteral("Prog.Lib.1"));
    EXPECT_EQ(form->stato().EtichetteLibere[5], QStringLiteral("Qta Lib.6"));
    // Loading must not show a message or leave any other line in the log.
    EXPECT_TRUE(recorder.lines().isEmpty()) << recorder.lines().join(u'\n').toStdString();

    // The file option opens the separator; the printer option the printer choice.
    c<QRadioButton>(QStringLiteral("dstampa_2"))->click();
    EXPECT_TRUE(campo("Sep_Campo")->isEnabled());
    // Choosing the printer also takes the choice away from the file option, so the separator has
    // to lock again in the same click.
    c<QRadioButton>(QStringLiteral("dstampa_0"))->click();
    EXPECT_FALSE(campo("Sep_Campo")->isEnabled());
    EXPECT_TRUE(c<QPushButton>(QStringLiteral("scegli"))->isEnabled());
}

// The final code goes through two different refusals. A100 exists but sorts before the initial
// B100. ZZZ sorts after it, so only the look-up in the archive can refuse it.
TEST_F(FormTest, ArticleCodesAreCheckedWhenLeft)
{
    scrivi(campo("Da_Cod_articolo"), QStringLiteral("B100"));
    tasto(Qt::Key_Tab);
    EXPECT_EQ(testo("Des_Da_Articolo").trimmed(), QStringLiteral("Grappa invecchiata"));
    scrivi(campo("A_Cod_articolo"), QStringLiteral("A100"));
    tasto(Qt::Key_Tab);
    scrivi(campo("A_Cod_articolo"), QStringLiteral("ZZZ"));
    tasto(Qt::Key_Tab);
    // Both refusals are listed, in the order in which they happened, because messaggi() still
    // holds the first one.
    EXPECT_EQ(messaggi(), (QStringList{QStringLiteral("Articoli: Codice Articolo Finale Minore dell'iniziale"),
                                       QStringLiteral("Articoli: Codice Articolo inesistente.")}));
    // An article code that is refused is wiped together with its description, and the focus
    // returns to the field. The supplier field in the next test behaves differently and keeps the
    // code.
    EXPECT_TRUE(campo("A_Cod_articolo")->text().isEmpty());
    EXPECT_TRUE(testo("Des_A_Articolo").isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), campo("A_Cod_articolo"));
}

// Follows the supplier, format, container, empty and wine category fields, which differ in what
// they do with a refused code: the supplier keeps it, the container wipes it with a message, and
// the category wipes it in silence.
TEST_F(FormTest, SupplierCodesAndPseudoArticles)
{
    scrivi(campo("Codice_Fornitore"), QStringLiteral("12"));
    tasto(Qt::Key_Tab);
    // Leaving the field fills the code with zeros to six digits, 12 becoming 000012, before it is
    // shown and looked up.
    EXPECT_EQ(campo("Codice_Fornitore")->text(), QStringLiteral("000012"));
    EXPECT_EQ(testo("descr_Codice_Fornitore").trimmed(), QStringLiteral("Vetreria Rossi Srl"));
    // 15 is a customer, not a supplier: refused, kept in the field, focus back.
    scrivi(campo("Codice_Fornitore"), QStringLiteral("15"));
    tasto(Qt::Key_Tab);
    EXPECT_EQ(messaggi(), QStringList{QStringLiteral("Fornitori: Codice non esistente")});
    EXPECT_EQ(campo("Codice_Fornitore")->text(), QStringLiteral("000015"));
    EXPECT_TRUE(testo("descr_Codice_Fornitore").isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), campo("Codice_Fornitore"));
    // It holds the focus until it is put right.
    scrivi(campo("Codice_formato"), QString());
    EXPECT_EQ(QApplication::focusWidget(), campo("Codice_Fornitore"));
    // An empty supplier is acceptable, so emptying the field releases the focus for the steps that
    // follow.
    scrivi(campo("Codice_Fornitore"), QString());

    // Emptied in place, so that the scope opened in SetUp goes on recording into the same object
    // and the list checked below holds only what happens from here on.
    recorder = {};
    scrivi(campo("Codice_formato"), QStringLiteral("FRM075"));
    tasto(Qt::Key_Tab);
    // Accepting the format also stores its capacity. 0.75 has an exact float value, so a plain
    // equality is enough.
    EXPECT_EQ(form->stato().CapacitaFormato, 0.75f);
    // FRM075 exists as a format but not as a container, so this field must refuse what the one
    // before it accepted.
    scrivi(campo("codice_contenitore"), QStringLiteral("FRM075"));
    tasto(Qt::Key_Tab);
    scrivi(campo("codice_vuoto"), QStringLiteral("VUO01"));
    tasto(Qt::Key_Tab);
    // The code just accepted as an empty is not a wine category.
    scrivi(campo("codice_catvino"), QStringLiteral("VUO01"));
    tasto(Qt::Key_Tab);
    // A category refused says nothing; the same empties pseudo-article serves as container and empty.
    EXPECT_EQ(messaggi(), QStringList{QStringLiteral("Contenitori: Codice contenitore inesistente.")});
    EXPECT_TRUE(campo("codice_contenitore")->text().isEmpty());
    EXPECT_TRUE(testo("descr_codice_vuoto").startsWith(QStringLiteral("Cassa 6 bottiglie")));
    EXPECT_TRUE(campo("codice_catvino")->text().isEmpty());
    scrivi(campo("codice_catvino"), QStringLiteral("R01"));
    tasto(Qt::Key_Tab);
    EXPECT_EQ(testo("descr1_catvino").trimmed(), QStringLiteral("Riserva"));
    // Leaving the format empty must reset the capacity, or the 0.75 of the previous format would
    // stay in force.
    scrivi(campo("Codice_formato"), QString());
    tasto(Qt::Key_Tab);
    EXPECT_EQ(form->stato().CapacitaFormato, 0.0f);
}

// Opens the look-up list with F4 twice, once choosing a row and once cancelling.
TEST_F(FormTest, ListFormsFillTheFieldAndNeverAColumnHeading)
{
    QLineEdit* formato = campo("Codice_formato");
    formato->setFocus();
    // The handler is set before the key is pressed, because a modal list holds up the call that
    // opened it until the list is closed. The handler does the choosing from inside.
    quandoModale([](QWidget* lista) {
        EXPECT_EQ(lista->objectName(), QStringLiteral("TAB_FORM"));
        auto* righe = lista->findChild<QListWidget*>(QStringLiteral("lista"));
        ASSERT_EQ(righe->count(), 1);
        righe->setCurrentRow(0);
        QTest::keyClick(righe, Qt::Key_Return);
    });
    tasto(Qt::Key_F4);
    // The choice moves the focus on, and the leave check sets the capacity.
    EXPECT_EQ(formato->text(), QStringLiteral("FRM075"));
    EXPECT_EQ(form->stato().CapacitaFormato, 0.75f);
    EXPECT_NE(QApplication::focusWidget(), formato);
    // The chosen row stays behind in Scelta(1). The label of the first free column must still be
    // its own and not the text of that row.
    EXPECT_FALSE(Scelta(1).isEmpty());
    EXPECT_EQ(form->stato().EtichetteLibere[0], QStringLiteral("Prog.Lib.1"));

    // The wine categories: "CAT" and every subgroup beginning with "R".
    campo("codice_catvino")->setFocus();
    quandoModale([](QWidget* lista) {
        auto* righe = lista->findChild<QListWidget*>(QStringLiteral("lista"));
        ASSERT_EQ(righe->count(), 2);
        lista->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    });
    tasto(Qt::Key_F4);
    // Cancelling leaves the field as it was and the focus in it, whereas a choice moves the focus
    // on.
    EXPECT_TRUE(campo("codice_catvino")->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), campo("codice_catvino"));
}

// The subgroup field opens only behind an accepted group. The test goes through a choice from the
// search, a wrong pair, an accepted group and an emptied one.
TEST_F(FormTest, GoodsGroupFieldsAndTheirLookUp)
{
    QLineEdit* gruppo = campo("gruppo");
    QLineEdit* sottogruppo = campo("sottogruppo");
    gruppo->setFocus();
    EXPECT_FALSE(sottogruppo->isEnabled());
    EXPECT_EQ(pannello(), QStringLiteral("Limita la stampa agli articoli del Gruppo merceologico selezionato (F4 = lista)"));
    // A row with a subgroup fills both fields and moves the focus past the subgroup.
    quandoModale([](QWidget* ricerca) {
        EXPECT_EQ(ricerca->objectName(), QStringLiteral("VBHelpF4"));
        auto* testo = ricerca->findChild<QLineEdit*>(QStringLiteral("Ricerca"));
        // The search text names the group and the subgroup together, so that the row found has
        // both parts to hand back.
        testo->setText(QStringLiteral("01 B2"));
        QTest::keyClick(testo, Qt::Key_Return);
    });
    tasto(Qt::Key_F4);
    QCoreApplication::processEvents();
    EXPECT_EQ(gruppo->text(), QStringLiteral("01"));
    // The subgroup comes back at its full width of three characters, B2 and a blank.
    EXPECT_EQ(sottogruppo->text(), QStringLiteral("B2 "));
    EXPECT_EQ(testo("descr_gruppo").trimmed(), QStringLiteral("Vini rossi"));
    // With both fields filled, the next stop is the exclusion box after the subgroup.
    EXPECT_EQ(QApplication::focusWidget(), c<QWidget>(QStringLiteral("No_Ric_0")));
    EXPECT_TRUE(recorder.lines().isEmpty()) << recorder.lines().join(u'\n').toStdString();

    // A pair that does not exist sends the focus back to the group, which locks its subgroup.
    scrivi(sottogruppo, QStringLiteral("X9"));
    tasto(Qt::Key_Tab);
    EXPECT_EQ(messaggi(), QStringList{QStringLiteral(
                              "Anagrafica articoli - Gruppo merceologico: Codice inesistente. Gruppo merceologico")});
    EXPECT_EQ(QApplication::focusWidget(), gruppo);
    EXPECT_FALSE(sottogruppo->isEnabled());
    // The refused subgroup stays visible although its field is now locked. It can be corrected
    // only after the group has been left and accepted again.
    EXPECT_EQ(sottogruppo->text(), QStringLiteral("X9"));
    // An accepted group gives its subgroup the focus.
    tasto(Qt::Key_Tab);
    EXPECT_TRUE(sottogruppo->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), sottogruppo);
    // The subgroup is emptied before the focus moves to the group, since the pair with X9 was
    // refused when the field was left.
    scrivi(sottogruppo, QString());
    scrivi(gruppo, QString());
    tasto(Qt::Key_Tab);
    // Without a group there is nothing a subgroup could belong to, so the field locks again and
    // the description disappears.
    EXPECT_FALSE(sottogruppo->isEnabled());
    EXPECT_TRUE(testo("descr_gruppo").isEmpty());
}

// Fills the list dialog, checks the string it hands back, and then opens it again to clear it.
// While a list is in force it replaces the single group field of the form.
TEST_F(FormTest, TheGoodsGroupList)
{
    quandoModale([this](QWidget* lista) {
        EXPECT_EQ(lista->windowTitle(), QStringLiteral("Lista Gruppi Merceologici"));
        scrivi(c<QLineEdit>(QStringLiteral("gruppo_0"), lista), QStringLiteral("01"));
        tasto(Qt::Key_Tab);
        scrivi(c<QLineEdit>(QStringLiteral("sottogruppo_0"), lista), QStringLiteral("A1"));
        tasto(Qt::Key_Tab);
        EXPECT_EQ(c<QLabel>(QStringLiteral("descr_Sgruppo_0"), lista)->text().trimmed(), QStringLiteral("Rossi DOCG"));
        scrivi(c<QLineEdit>(QStringLiteral("gruppo_1"), lista), QStringLiteral("5"));
        // The third row gets a subgroup without a group. It adds nothing to the string checked
        // after OK.
        scrivi(c<QLineEdit>(QStringLiteral("sottogruppo_2"), lista), QStringLiteral("X"));
        c<QPushButton>(QStringLiteral("CmdOK"), lista)->click();
    });
    c<QPushButton>(QStringLiteral("ListaGruppi"))->click();
    // Each row takes six characters: the group filled to three and the subgroup filled to three.
    // Row 0 gives "01 A1 ", and row 1, which has group 5 and no subgroup, gives "5" and five
    // blanks, twelve characters in all.
    EXPECT_EQ(form->stato().GruppiSelezionati, QStringLiteral("01 A1 5     "));
    EXPECT_FALSE(campo("gruppo")->isEnabled());
    EXPECT_EQ(testo("descr_gruppo"), QStringLiteral("LISTA GRUPPI = SI "));

    // Shown again; "Ann." then "Ok" gives the fields back.
    quandoModale([this](QWidget* lista) {
        // The rows are filled again from that string, so the values come back at full width: two
        // characters for a group, three for a subgroup.
        EXPECT_EQ(c<QLineEdit>(QStringLiteral("gruppo_1"), lista)->text(), QStringLiteral("5 "));
        EXPECT_EQ(c<QLineEdit>(QStringLiteral("sottogruppo_0"), lista)->text(), QStringLiteral("A1 "));
        // This button empties the rows but leaves the dialog open. It is the OK after it that
        // hands the empty list to the form and unlocks the group field.
        c<QPushButton>(QStringLiteral("CmdAnnulla"), lista)->click();
        EXPECT_TRUE(c<QLineEdit>(QStringLiteral("gruppo_0"), lista)->text().isEmpty());
        c<QPushButton>(QStringLiteral("CmdOK"), lista)->click();
    });
    c<QPushButton>(QStringLiteral("ListaGruppi"))->click();
    EXPECT_TRUE(form->stato().GruppiSelezionati.isEmpty());
    EXPECT_TRUE(campo("gruppo")->isEnabled());
    EXPECT_TRUE(testo("descr_gruppo").isEmpty());
}

// Covers the number of decimals, the separator code, the operation with its percentage, and the
// hints of the exclusion boxes. The message counts run on through the whole test, so each refusal
// adds one to the total.
TEST_F(FormTest, OptionsAreCheckedWhenLeft)
{
    scrivi(campo("Ndec"), QStringLiteral("6"));
    tasto(Qt::Key_Tab);
    EXPECT_EQ(messaggi(), QStringList{QStringLiteral("Errore: Valore non ammesso.")});
    EXPECT_EQ(QApplication::focusWidget(), campo("Ndec"));
    // An empty number of decimals is not refused but becomes 0 when the field is left.
    scrivi(campo("Ndec"), QString());
    tasto(Qt::Key_Tab);
    EXPECT_EQ(campo("Ndec")->text(), QStringLiteral("0"));

    c<QRadioButton>(QStringLiteral("dstampa_2"))->click();
    scrivi(campo("Sep_Campo"), QStringLiteral("9"));
    tasto(Qt::Key_Tab);
    EXPECT_EQ(form->stato().CarattereSeparatore, QStringLiteral("\t"));
    // 300 is refused, and the separator accepted before it, the tab of code 9, stays in force.
    scrivi(campo("Sep_Campo"), QStringLiteral("300"));
    tasto(Qt::Key_Tab);
    EXPECT_EQ(form->stato().CarattereSeparatore, QStringLiteral("\t"));
    // One message for the decimals and one for code 300.
    EXPECT_EQ(messaggi().size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), campo("Sep_Campo"));
    scrivi(campo("Sep_Campo"), QStringLiteral("59"));
    tasto(Qt::Key_Tab);
    EXPECT_EQ(form->stato().CarattereSeparatore, QStringLiteral(";"));
    // A text that is no number is code 0, no character: refused when left and again at OK.
    scrivi(campo("Sep_Campo"), QStringLiteral("abc"));
    tasto(Qt::Key_Tab);
    EXPECT_EQ(messaggi().size(), 3);
    EXPECT_EQ(QApplication::focusWidget(), campo("Sep_Campo"));
    EXPECT_EQ(form->stato().CarattereSeparatore, QStringLiteral(";"));
    // click() on a button does not move the focus, so the leave check of the separator does not
    // run here. The fourth message therefore comes from the check that OK makes itself.
    c<QPushButton>(QStringLiteral("CmdOK"))->click();
    EXPECT_EQ(messaggi().size(), 4);
    EXPECT_EQ(messaggi().back(), QStringLiteral("Errore: Valore non ammesso."));
    EXPECT_EQ(QApplication::focusWidget(), campo("Sep_Campo"));
    scrivi(campo("Sep_Campo"), QStringLiteral("59"));
    tasto(Qt::Key_Tab);

    // The percentage is open only for its operation; a point is typed as a comma.
    scrivi(campo("Selezioni"), QStringLiteral("TORVALE06"));
    tasto(Qt::Key_Tab);
    // The code is filled with asterisks to 13 characters: nine and four here, two and eleven for
    // AB further down.
    EXPECT_EQ(campo("Selezioni")->text(), QStringLiteral("TORVALE06****"));
    ASSERT_TRUE(campo("Valore")->isEnabled());
    // Typed key by key, the point turns into a comma, the x is dropped and the minus stays, which
    // leaves 1,5-.
    scrivi(campo("Valore"), QStringLiteral("1.5x-"));
    EXPECT_EQ(campo("Valore")->text(), QStringLiteral("1,5-"));
    scrivi(campo("Selezioni"), QStringLiteral("AB"));
    tasto(Qt::Key_Tab);
    EXPECT_EQ(campo("Selezioni")->text(), QStringLiteral("AB***********"));
    EXPECT_FALSE(campo("Valore")->isEnabled());
    // Choosing another operation empties the percentage as well as locking it, so no old value is
    // left behind in a closed field.
    EXPECT_TRUE(campo("Valore")->text().isEmpty());

    // The hint of a reversing box follows its row's field.
    c<QWidget>(QStringLiteral("No_Ric_4"))->setFocus();
    EXPECT_EQ(pannello(), QStringLiteral("Stampa solo gli Articoli che non hanno il Codice Vuoto"));
    campo("codice_vuoto")->setText(QStringLiteral("VUO01"));
    c<QWidget>(QStringLiteral("No_Ric_4"))->setFocus();
    // No_Ric_4 already has the focus, so setting it once more raises no focus event and the panel
    // keeps its old hint. Going to the neighbouring box and back makes the hint be worked out
    // again, now with a code in the row's field.
    c<QWidget>(QStringLiteral("No_Ric_3"))->setFocus();
    c<QWidget>(QStringLiteral("No_Ric_4"))->setFocus();
    EXPECT_EQ(pannello(), QStringLiteral("Esclude dalla stampa gli Articoli che hanno il codice vuoto Indicato"));
}

// The order of the columns is a string of two-digit box numbers. Ticking a box adds its number at
// the end, unticking takes it out, and leaving a ticked box moves its number to the end.
TEST_F(FormTest, ColumnsComeInTheOrderTheyWereTicked)
{
    const auto box = [this](int i) { return c<QCheckBox>(QStringLiteral("DatiInStampa_%1").arg(i)); };
    // As under the mouse: the box takes the focus, then the click.
    const auto clic = [&](int i) {
        box(i)->setFocus(Qt::MouseFocusReason);
        box(i)->click();
    };
    clic(12);
    clic(5);
    clic(12);
    clic(12);
    // The string goes through "12", "1205", "05" and "0512". The third click unticks box 12 and
    // the fourth ticks it again behind 05.
    EXPECT_EQ(form->stato().CampiInStampa, QStringLiteral("0512"));
    EXPECT_EQ(pannello(), QStringLiteral("12 - da selezionare se si vuole in stampa - Selezioni Correnti:05-12-"));
    // A ticked box that is left moves to the end.
    box(5)->setFocus();
    EXPECT_EQ(pannello(), QStringLiteral("05 - da selezionare se si vuole in stampa"));
    // Box 5 is still ticked, so moving the focus away from it takes "0512" to "1205" without any
    // click.
    box(7)->setFocus();
    EXPECT_EQ(form->stato().CampiInStampa, QStringLiteral("1205"));
}

// Goes through the refusals of the dialog one after the other, then checks how the accepted
// choices are packed into one string, and how they are read back and cleared.
TEST_F(FormTest, TheOtherDataDialog)
{
    form->stato().EtichetteLibere[0] = QStringLiteral("Etichetta 1");
    // Holds a text other than the label, so that the check on box 25 shows that the caption comes
    // from the label.
    Scelta(1) = QStringLiteral("FRM075        - Bottiglia 0,75");
    quandoModale([this](QWidget* d) {
        EXPECT_EQ(c<QCheckBox>(QStringLiteral("DatiInStampa_25"), d)->text(), QStringLiteral("Etichetta 1"));
        EXPECT_FALSE(c<QCheckBox>(QStringLiteral("DatiInStampa_31"), d)->isVisible());
        EXPECT_EQ(c<QLineEdit>(QStringLiteral("Deposito"), d)->text(), QStringLiteral("000"));
        // Box 24 is the one that makes the first OK ask for a price list. Box 7 asks for nothing
        // and only has to turn up in the result.
        c<QCheckBox>(QStringLiteral("DatiInStampa_7"), d)->click();
        c<QCheckBox>(QStringLiteral("DatiInStampa_24"), d)->click();
        // The mark-up needs a price list; the movements a period.
        c<QPushButton>(QStringLiteral("CmdOK"), d)->click();
        // With the price list given, the second OK gets past the mark-up and stops at the missing
        // dates instead.
        c<QCheckBox>(QStringLiteral("Da_Movimenti"), d)->click();
        scrivi(c<QLineEdit>(QStringLiteral("Listino_0"), d), QStringLiteral("01"));
        c<QPushButton>(QStringLiteral("CmdOK"), d)->click();
        auto* inizio = c<QLineEdit>(QStringLiteral("TData"), d);
        auto* fine = c<QLineEdit>(QStringLiteral("TDataF"), d);
        scrivi(inizio, QStringLiteral("15032024"));
        tasto(Qt::Key_Tab);
        // An empty end date may not be left; one before the start is refused.
        ASSERT_EQ(QApplication::focusWidget(), fine);
        tasto(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), fine);
        // The keys are added without scrivi(), since the field is still empty and already has the
        // focus.
        QTest::keyClicks(fine, QStringLiteral("01032024"));
        tasto(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), inizio);
        scrivi(fine, QStringLiteral("31032024"));
        tasto(Qt::Key_Tab);
        c<QPushButton>(QStringLiteral("CmdOK"), d)->click();
    });
    c<QPushButton>(QStringLiteral("AltreSel"))->click();
    // Three refusals in the order of the steps: price list, dates, and an end before the start.
    // Trying to leave the empty end date holds the focus without adding a message.
    EXPECT_EQ(messaggi(), (QStringList{QStringLiteral("Ricarico Presunto: Scegliere almeno un listino uitile per il "
                                                      "calcolo del Ricarico presunto"),
                                       QStringLiteral("Date Errate: Occorre indicare le date di selezione dei movimenti"),
                                       QStringLiteral("Selezione Atri Dati per stampe varie da Articoli: La Data Finale "
                                                      "deve essere superiore alla data Iniziale")}));
    const QString s = form->stato().StringaAltriDati;
    ASSERT_EQ(s.size(), 71);
    // The character at a box's own number tells whether it is ticked, counting from 0, so boxes 7
    // and 24 are read at places 7 and 24.
    EXPECT_EQ(s.mid(7, 1), QStringLiteral("1"));
    EXPECT_EQ(s.mid(24, 1), QStringLiteral("1"));
    // Place 35 is the box ticked by leaving the price list. The four price lists follow from place
    // 39, two characters each, and only the first is filled.
    EXPECT_EQ(s.mid(35, 12), QStringLiteral("1000") + QStringLiteral("01      "));
    // After two characters the period is written with the year first: 15/03/2024 is 20240315 at
    // place 49 and 31/03/2024 is 20240331 at place 57.
    EXPECT_EQ(s.mid(47, 18), QStringLiteral("012024031520240331"));
    // Leaving the price list ticked "Prezzi Listino" as a click does.
    EXPECT_EQ(form->stato().CampiAltriDati, QStringLiteral("072435"));
    EXPECT_EQ(testo("VisAltriDati"), QStringLiteral("AltriDati = Si"));

    // Reopened: the choices come back; Annulla clears them.
    quandoModale([this](QWidget* d) {
        EXPECT_TRUE(c<QCheckBox>(QStringLiteral("Da_Movimenti"), d)->isChecked());
        EXPECT_EQ(c<QLineEdit>(QStringLiteral("TDataF"), d)->text(), QStringLiteral("31/03/2024"));
        EXPECT_EQ(c<QLineEdit>(QStringLiteral("Listino_0"), d)->text(), QStringLiteral("01"));
        // Escape works as the cancel button does. The string is left empty, not set back to the
        // one the form starts with, and the label reads "No" in both cases.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    c<QPushButton>(QStringLiteral("AltreSel"))->click();
    EXPECT_TRUE(form->stato().StringaAltriDati.isEmpty());
    EXPECT_TRUE(form->stato().CampiAltriDati.isEmpty());
    EXPECT_EQ(testo("VisAltriDati"), QStringLiteral("AltriDati = No"));
}

// The controls of ordine that Tab can reach now, in that order: those enabled and shown, and of a
// group of option buttons the chosen one.
QStringList fermateTab(QWidget* form, const QStringList& ordine)
{
    QStringList fermate;
    for (const QString& nome : ordine) {
        auto* w = form->findChild<QWidget*>(nome);
        EXPECT_NE(w, nullptr) << nome.toStdString();
        auto* opzione = qobject_cast<QRadioButton*>(w);
        // isVisibleTo() asks whether the control would show with the form, not whether it is on
        // the screen at this moment. The cast gives null for anything but an option button, and
        // those other controls need not be checked to count.
        if (w && w->isEnabled() && w->isVisibleTo(form) && (!opzione || opzione->isChecked()))
            fermate << nome;
    }
    return fermate;
}

// Walks the round from the first stop both ways: each is the expected order, and together they reach
// every control that takes the focus by Tab.
void controllaGiro(QWidget* form, const QStringList& atteso)
{
    ASSERT_GT(atteso.size(), 1);
    QWidget* primo = form->findChild<QWidget*>(atteso.first());
    QStringList avanti = cellarix::testing::giroTab(primo);
    // Guards the takeLast() below, which needs at least one element.
    ASSERT_FALSE(avanti.isEmpty());
    // The round starts after the first stop and ends on it. From A it gives B, C, A, so moving the
    // last to the front gives A, B, C.
    avanti.prepend(avanti.takeLast());
    EXPECT_EQ(avanti, atteso);
    QStringList indietro = cellarix::testing::giroTab(primo, true);
    // Backwards from A the round gives C, B, A, which only needs turning round.
    std::reverse(indietro.begin(), indietro.end());
    EXPECT_EQ(indietro, atteso);
    // A control that takes the focus by Tab but is missing from the expected list would show up
    // here. The order has been checked above, so both lists are sorted and compared as sets.
    QStringList tutti = cellarix::testing::controlliTab(form);
    QStringList ordinati = atteso;
    tutti.sort();
    ordinati.sort();
    EXPECT_EQ(tutti, ordinati);
}

// Tab and Shift+Tab reach every control of the form in reading order, each box of a control array in
// turn.
TEST_F(FormTest, TabWalksEveryControlInReadingOrder)
{
    QStringList ordine{QStringLiteral("gruppo"), QStringLiteral("sottogruppo"), QStringLiteral("No_Ric_0"),
                       QStringLiteral("ListaGruppi"), QStringLiteral("Da_Cod_articolo"), QStringLiteral("A_Cod_articolo"),
                       QStringLiteral("Selezioni")};
    // Each of these code fields is followed by the exclusion box of its own row, whose number is
    // paired with it here.
    for (const auto& [campo, escludi] : {std::pair{"codice_catvino", 1}, std::pair{"Codice_Fornitore", 2},
                                         std::pair{"Codice_formato", 3}, std::pair{"codice_vuoto", 4},
                                         std::pair{"codice_contenitore", 5}})
        ordine << QString::fromLatin1(campo) << QStringLiteral("No_Ric_%1").arg(escludi);
    ordine << QStringLiteral("Cod_Stat") << QStringLiteral("Ndec") << QStringLiteral("Ndec_qta")
           << QStringLiteral("Stampa_Progr") << QStringLiteral("No_Es_0") << QStringLiteral("No_Obsoleti")
           << QStringLiteral("Qta_x_Formato") << QStringLiteral("Valore") << QStringLiteral("AltreSel")
           << QStringLiteral("scegli") << QStringLiteral("dstampa_0") << QStringLiteral("dstampa_1")
           << QStringLiteral("dstampa_2") << QStringLiteral("Sep_Campo");
    for (int i = 0; i < 25; ++i)
        ordine << QStringLiteral("DatiInStampa_%1").arg(i);
    ordine << QStringLiteral("CmdOK") << QStringLiteral("CmdExit");

    const QStringList atStart = fermateTab(form.get(), ordine);
    // Of the 58 names listed, six are no stop at the start: the subgroup, the percentage, the
    // printer choice, the separator and the two options that are not chosen.
    EXPECT_EQ(atStart.size(), 52) << atStart.join(u' ').toStdString();
    controllaGiro(form.get(), atStart);
    // A ticked box of the array and the "File" option: the other boxes stay stops of their own, and
    // the field separator opens.
    c<QCheckBox>(QStringLiteral("DatiInStampa_3"))->click();
    c<QRadioButton>(QStringLiteral("dstampa_2"))->click();
    // The file option takes the place of the PDF one and the separator is added, so this round has
    // one stop more than the first.
    const QStringList conFile = fermateTab(form.get(), ordine);
    EXPECT_TRUE(conFile.contains(QStringLiteral("Sep_Campo")));
    controllaGiro(form.get(), conFile);
    // Walking through the empty fields also runs their leave checks, and none of them may
    // complain.
    EXPECT_TRUE(messaggi().isEmpty()) << messaggi().join(u'\n').toStdString();
}

// Takes the round of the other-data dialog from inside the modal handler, then leaves it with
// Escape.
TEST_F(FormTest, TabWalksTheOtherDataDialogAndEscCancelsIt)
{
    form->stato().EtichetteLibere[0] = QStringLiteral("Etichetta 1");
    QStringList ordine;
    for (int i = 0; i < 36; ++i)
        ordine << QStringLiteral("DatiInStampa_%1").arg(i);
    for (int i = 0; i < 4; ++i)
        ordine << QStringLiteral("Listino_%1").arg(i);
    ordine << QStringLiteral("StampaSconti") << QStringLiteral("Deposito") << QStringLiteral("Da_Movimenti")
           << QStringLiteral("TData") << QStringLiteral("TDataF") << QStringLiteral("Agg_Campi_0")
           << QStringLiteral("Agg_Campi_1") << QStringLiteral("Agg_Campi_2") << QStringLiteral("CmdOK")
           << QStringLiteral("CmdExit");
    // Shows that the handler ran. Without it, a dialog that did not open would skip the checks
    // inside and the test would still pass.
    bool aperto = false;
    quandoModale([&](QWidget* d) {
        aperto = true;
        // An end date may not be left empty: the round goes past it with a period given.
        scrivi(c<QLineEdit>(QStringLiteral("TData"), d), QStringLiteral("01012024"));
        scrivi(c<QLineEdit>(QStringLiteral("TDataF"), d), QStringLiteral("31012024"));
        const QStringList atteso = fermateTab(d, ordine);
        // Of the free columns only those with a label show.
        EXPECT_EQ(atteso.size(), 46) << atteso.join(u' ').toStdString();
        controllaGiro(d, atteso);
        // The key goes to the control that has the focus, as when a user presses it, and has to
        // close the dialog from there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    c<QPushButton>(QStringLiteral("AltreSel"))->click();
    ASSERT_TRUE(aperto);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(form->stato().StringaAltriDati.isEmpty());
    EXPECT_TRUE(messaggi().isEmpty()) << messaggi().join(u'\n').toStdString();
}

// Leaving a price list ticks box 35, but here the user has ticked it already. The column must then
// keep its place, without being added again or moved behind the stock.
TEST_F(FormTest, APriceListLeftKeepsThePlaceOfItsColumn)
{
    quandoModale([this](QWidget* d) {
        // As under the mouse: "Prezzi Listino", then the stock.
        for (int i : {35, 0}) {
            auto* box = c<QCheckBox>(QStringLiteral("DatiInStampa_%1").arg(i), d);
            box->setFocus(Qt::MouseFocusReason);
            box->click();
        }
        scrivi(c<QLineEdit>(QStringLiteral("Listino_0"), d), QStringLiteral("01"));
        tasto(Qt::Key_Tab);
        c<QPushButton>(QStringLiteral("CmdOK"), d)->click();
    });
    c<QPushButton>(QStringLiteral("AltreSel"))->click();
    // The price lists come after the stock only when the user clicks "Prezzi Listino" again.
    EXPECT_EQ(form->stato().CampiAltriDati, QStringLiteral("3500"));
    EXPECT_EQ(form->stato().StringaAltriDati.mid(39, 2), QStringLiteral("01"));
}

// Prints a small listing through the recording printer and checks its page count, the place of its
// lines and some of their texts.
TEST_F(FormTest, AListingOnThePrinter)
{
    azienda.configuraStampante(20, 1, 1);
    c<QRadioButton>(QStringLiteral("dstampa_0"))->click();
    c<QCheckBox>(QStringLiteral("DatiInStampa_18"))->click();
    scrivi(campo("Ndec"), QStringLiteral("2"));
    scrivi(campo("Cod_Stat"), QStringLiteral("S1"));
    c<QPushButton>(QStringLiteral("CmdOK"))->click();
    EXPECT_EQ(messaggi(), QStringList{QStringLiteral("Stampe Parametriche da Articoli: Elaborazione terminata")});

    ASSERT_EQ(sistema.records().size(), 1);
    const cellarix::ui::PrintRecord& stampa = *sistema.records()[0];
    EXPECT_EQ(stampa.printer.deviceName, QStringLiteral("PDF"));
    const QList<cellarix::ui::PrintEvent> testi = stampa.texts();
    // 20 lines, 1 at the top and 1 at the foot, 8 of heading, 4 kept free: 6 for the two articles
    // and the totals block, one page.
    EXPECT_EQ(stampa.documents(), 1);
    EXPECT_EQ(stampa.pages(1), 1);
    // One blank line at the top, eight of heading, two articles and three of totals, 14 texts in
    // all. The articles are therefore entries 9 and 10 and the totals 11 to 13.
    ASSERT_EQ(testi.size(), 1 + 8 + 2 + 3);
    EXPECT_TRUE(testi[0].text.isEmpty());
    // Entry n lies at (n + 1) / 6. Entry 1 at 2/6 and entry 13 at 14/6 show that the spacing holds
    // from the heading down to the last line.
    EXPECT_NEAR(testi[1].y, 2.0 / 6, 1e-9);
    EXPECT_EQ(testi[1].font.pointSize, 7);  // the configured style "c"
    // The heading repeats the selections made, here the statistics code typed above.
    EXPECT_EQ(testi[4].text, QStringLiteral(" Cod.Stat.: S1"));
    EXPECT_TRUE(testi[9].text.startsWith(QStringLiteral("     1|A100         |          2,50|")));
    EXPECT_TRUE(testi[12].text.startsWith(QStringLiteral(" T O T A L E  VALORE|        327,00|")))
        << testi[12].text.toStdString();
    EXPECT_NEAR(testi[13].y, 14.0 / 6, 1e-9);
}

// Works without the fixture, because the company's configuration has to be changed before the form
// is loaded.
TEST(FormSenzaArchivi, SaysOnceThatTheSelectionsAreNotKept)
{
    applicazione();
    prova::AziendaProva azienda(false);
    // The company's configuration names no archive folder.
    ScriviStringaIni(QStringLiteral("Dir Archivi Client"), QStringLiteral("Azienda"), QString(),
                     azienda.cartellaHost() + QStringLiteral("/D_AZI/001PARPE.INI"));
    cellarix::ui::UiRecorder recorder;
    cellarix::ui::ScopedUi ui(recorder);
    cellarix::ui::RecordingPrinterSystem sistema;
    cellarix::ui::ScopedPrinterSystem stampanti(sistema);
    // The host records are reached all the same, through the store opened here.
    ASSERT_TRUE(host::ApriArchivio(azienda.cartellaArchivi()));
    // Without a folder, a path made from an empty name would point to the root directory. Whether
    // such a file is there already is noted first, so that one left by something else does not
    // decide the result.
    const bool primaEsiste = QFile::exists(QStringLiteral("/VE___PRW.TXT"));
    {
        // The form lives in a block of its own, so that the single message expected below covers
        // loading, closing and destroying it.
        FrmVbQuivel form;
        ASSERT_TRUE(form.Form_Load());
        EXPECT_TRUE(form.FilePreferenze().isEmpty());
        form.close();
    }
    ASSERT_EQ(recorder.lines().size(), 1);
    EXPECT_TRUE(recorder.lines()[0].endsWith(
        QStringLiteral("Impossibile individuare la cartella archivi dell'azienda: le selezioni delle stampe non "
                       "saranno lette né salvate.")));
    EXPECT_EQ(QFile::exists(QStringLiteral("/VE___PRW.TXT")), primaEsiste);
}

}  // namespace
}  // namespace cellarix::velmlart
