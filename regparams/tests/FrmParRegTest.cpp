// The register parameters form offscreen: which fields each register kind opens, the option rules,
// the decimal-point check, and what OK stores.
#include "platform/ui/Schermo.h"
#include "platform/ui/UiRecorder.h"
#include "regparams/FileRighe.h"
#include "regparams/forms/FrmParReg.h"
#include "regparams/tests/Supporto.h"
#include "shared/config/Configurazione.h"
#include "testing/Applicazione.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace cellarix {
namespace {

// The trailing space belongs to the title. box() puts a tab straight after it and the recorded
// lines are compared as text, so trimming it would break the comparisons.
const QString kTitolo = QStringLiteral("Parametri e opzioni ");

// Builds the line the recorder is expected to hold for a message box with an OK button: BOX,
// title, icon, buttons and text, separated by tabs. A box with other buttons, such as the question
// in QuestionBeforeOpening, has to be spelled out in full.
QString box(const QString& testo, const char* icona = "information")
{
    return QStringLiteral("BOX\t") + kTitolo + QLatin1Char('\t') + QLatin1String(icona) + QStringLiteral("\tOK\t") + testo;
}

// Gives each test its own temporary company, recorder and form. A test prepares the files, calls
// mostra() with the steps to run while the form is open, then checks the recorder, the files and
// the text handed back. GoogleTest builds a new fixture for each test, so state carries over only
// inside a test that opens the form more than once.
class FrmParRegTest : public ::testing::Test {
protected:
    // SetUp() would be too late for this: the form is a member, built together with the fixture,
    // and Qt needs the application object before the first widget.
    static void SetUpTestSuite() { testing::ensureApp("regparams_tests"); }

    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown() still runs, then with ui still
        // null.
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        ui = std::make_unique<ui::ScopedUi>(recorder);
    }
    // Ends the recording while the form still exists. Left to the destructor, the form, declared
    // last, would be destroyed first with the recorder still in place. reset() on a null pointer
    // does nothing.
    void TearDown() override { ui.reset(); }

    QString cantina() const { return azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI"); }
    QString parametri() const { return azienda.cartellaArchivi() + QStringLiteral("/VE___PRW.TXT"); }

    // Finds a control of the form by type and object name. A missing one is reported by its name
    // and comes back as null, so the names built below must match those the form gives its
    // widgets.
    template <typename T>
    T* controllo(const QString& nome) const
    {
        T* c = form.findChild<T*>(nome);
        EXPECT_NE(c, nullptr) << nome.toStdString();
        return c;
    }
    QLineEdit* parametro(int i) const { return controllo<QLineEdit>(QStringLiteral("Parametri_Input_%1").arg(i)); }
    QLineEdit* opzione(int i) const { return controllo<QLineEdit>(QStringLiteral("Opzioni_Input_%1").arg(i)); }
    QCheckBox* casella(int i) const { return controllo<QCheckBox>(QStringLiteral("Opzioni_Check_%1").arg(i)); }

    // Shows the form for tipo; azione runs while it is open and must close it (ok() or annulla()).
    bool mostra(int16_t tipo, QString& progressivi, const QString& deposito, std::function<void()> azione)
    {
        // Guards against a test that passes without testing: if the form never opens, the
        // expectations inside azione are never reached, and only this flag shows it.
        bool eseguita = false;
        // Must be registered before Mostra(), which returns only after the form has closed.
        testing::quandoModale([&](QWidget* w) {
            EXPECT_EQ(w, &form);
            testing::attiva(w);
            azione();
            eseguita = true;
            // Closes the form when azione did not, either because the test relies on it, as
            // ClosingWithoutOkStoresNothing does, or because a refused OK or an ASSERT in azione
            // left it open. Otherwise Mostra() would keep waiting.
            if (form.isVisible())
                form.reject();
        });
        const bool salvato = form.Mostra(tipo, progressivi, deposito);
        EXPECT_TRUE(eseguita);
        return salvato;
    }
    // click() emits the signal before it returns, so the tests check the outcome on the next line.
    // The form may still be open afterwards: a refused input or a refused store keeps it there.
    void ok() { controllo<QPushButton>(QStringLiteral("OkOpzioni"))->click(); }

    // Members are destroyed in reverse order, so the company, declared first, outlasts the
    // recorder and the form.
    testing::TempCompany azienda;
    ui::UiRecorder recorder;
    // Held by pointer so that recording can start in SetUp(), after the company is checked, and
    // stop in TearDown().
    std::unique_ptr<ui::ScopedUi> ui;
    FrmParReg form;
};

// Opens the same form object once per kind, so each opening also has to undo the one before: going
// from kind 1 to 2 closes option input 1 again, and going from 2 to 3 closes the checks.
TEST_F(FrmParRegTest, EachKindOpensItsFields)
{
    struct Caso {
        int16_t tipo;
        int parametriAperti;    // inputs 0 .. n-1
        int opzioniAperte;      // of inputs 1..5, those below n
        bool caselle;           // checks 0..5
    };
    // For kind 1 opzioniAperte is 2, so of inputs 1 to 5 only input 1 satisfies i < 2. The values
    // 1 and 0 both mean that none of the five opens.
    const Caso casi[] = {{0, 2, 1, false}, {1, 2, 2, true}, {2, 5, 1, true}, {3, 10, 0, false}};
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.tipo);
        QString progressivi = QStringLiteral("31122016000123");
        mostra(caso.tipo, progressivi, QStringLiteral("001"), [&] {
            EXPECT_EQ(ui::FuoriSchermo(form), QString());
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(parametro(i)->isEnabled(), i < caso.parametriAperti) << i;
            for (int i = 1; i <= 5; ++i)
                EXPECT_EQ(opzione(i)->isEnabled(), i < caso.opzioniAperte) << i;
            for (int i = 0; i <= 5; ++i)
                EXPECT_EQ(casella(i)->isEnabled(), caso.caselle) << i;
            // Check 6 and input 6 stay out of the table because they are open whatever the kind.
            EXPECT_TRUE(casella(6)->isEnabled());
            EXPECT_TRUE(opzione(6)->isEnabled());
            // The working deposit of the options opens input 0 for every kind, but an input closed by
            // the kind keeps its closed colour.
            EXPECT_TRUE(opzione(0)->isEnabled());
            EXPECT_EQ(opzione(0)->text(), "000");
            // Enabled state and colour are separate here: for kind 3 the input accepts text but
            // its base is not white. The Active group is named because a palette holds one set of
            // colours per state.
            const bool bianco = opzione(0)->palette().color(QPalette::Active, QPalette::Base) == QColor(Qt::white);
            EXPECT_EQ(bianco, caso.tipo != 3);
        });
    }
    EXPECT_TRUE(recorder.lines().isEmpty()) << recorder.lines().join('\n').toStdString();
}

// Walks a single open form through the rules, each step starting from the state the previous one
// left, so the steps cannot be reordered. The recorder is not emptied in between, which is why the
// second refusal is looked up with last().
TEST_F(FrmParRegTest, OptionRules)
{
    QString progressivi = QStringLiteral("31122016000123");
    mostra(1, progressivi, QString(), [&] {
        ASSERT_TRUE(casella(0)->isChecked());
        casella(1)->click();
        EXPECT_FALSE(casella(1)->isChecked());
        // A refused click beeps first and then shows the box. value() gives an empty string when
        // the line is missing, so the expectation fails instead of reading past the end.
        EXPECT_EQ(recorder.lines().value(0), "BEEP");
        EXPECT_EQ(recorder.lines().value(1), box("E' consentita una sola opzione tra le due"));

        // Check 2 opens inputs 2 to 4 and leaves input 5 closed.
        casella(2)->click();
        for (int i = 2; i <= 4; ++i)
            EXPECT_TRUE(opzione(i)->isEnabled()) << i;
        EXPECT_FALSE(opzione(5)->isEnabled());
        // Typed through key events and not with setText(), so that what the input does to typed
        // text takes part: the b becomes B.
        QTest::keyClicks(opzione(2), QStringLiteral("12"));
        QTest::keyClicks(opzione(3), QStringLiteral("b"));
        EXPECT_EQ(opzione(3)->text(), "B");

        // Refusing check 5 leaves check 2 on, yet inputs 2 to 5 are closed and emptied, so the 12
        // and the B typed above are lost.
        casella(5)->click();
        EXPECT_FALSE(casella(5)->isChecked());
        EXPECT_TRUE(casella(2)->isChecked());
        EXPECT_EQ(recorder.lines().last(), box("E' consentita una sola selezione oltre la prima della lista"));
        for (int i = 2; i <= 5; ++i) {
            EXPECT_FALSE(opzione(i)->isEnabled()) << i;
            EXPECT_TRUE(opzione(i)->text().isEmpty()) << i;
        }

        // Check 2 is still on, so this click turns it off. Without it check 4 would be refused
        // just as check 5 was.
        casella(2)->click();
        casella(4)->click();
        EXPECT_TRUE(opzione(4)->isEnabled());
        EXPECT_FALSE(opzione(2)->isEnabled());
        // Clearing the check closes its input again.
        casella(4)->click();
        EXPECT_FALSE(opzione(4)->isEnabled());
    });
}

// The file asks for two options that exclude each other. Check 6 stays on, check 4 is left off,
// and the box is already recorded when the steps begin, so the conflict is settled while loading.
TEST_F(FrmParRegTest, TwoOptionsInTheFileWarnWhileLoading)
{
    ASSERT_TRUE(ScriviRigheFile(cantina(), {QStringLiteral("Stampa_RegistriCantin=SI"),
                                            QStringLiteral("AzzeraMovimentiCantin=SI")}));
    QString progressivi;
    mostra(1, progressivi, QString(), [&] {
        EXPECT_TRUE(casella(6)->isChecked());
        EXPECT_FALSE(casella(4)->isChecked());
        EXPECT_TRUE(recorder.lines().contains(box("E' consentita una sola selezione oltre la prima della lista")));
    });
}

// The check runs when focus leaves an input. 12,5 passes in silence; 12.5 brings the box and the
// focus returns to input 6, although input 7 had just asked for it.
TEST_F(FrmParRegTest, DecimalPointIsRefusedWhenLeavingAParameter)
{
    QString progressivi;
    mostra(3, progressivi, QStringLiteral("001"), [&] {
        parametro(5)->setFocus();
        // Selects the loaded value so that the typed text replaces it instead of being added to
        // it.
        parametro(5)->selectAll();
        QTest::keyClicks(parametro(5), QStringLiteral("12,5"));
        parametro(6)->setFocus();
        // Lets events posted by the focus change run, so that the recorder and the focus are read
        // once things have settled.
        QApplication::processEvents();
        EXPECT_TRUE(recorder.lines().isEmpty());

        parametro(6)->selectAll();
        QTest::keyClicks(parametro(6), QStringLiteral("12.5"));
        parametro(7)->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(recorder.lines(), QStringList{box("Utilizzare la virgola come separatore della parte decimale.")});
        EXPECT_TRUE(parametro(6)->hasFocus());
    });
}

// For the trade the progress is one text, eight characters of date followed by six of number.
// Loading splits 31122016000123 into 31122016 and 000123, and OK joins the edited parts again,
// padding 124 to 000124.
TEST_F(FrmParRegTest, OkStoresTheTradeProgressAndTheOptions)
{
    ASSERT_FALSE(QFileInfo::exists(cantina()));
    QString progressivi = QStringLiteral("31122016000123");
    const bool salvato = mostra(1, progressivi, QString(), [&] {
        EXPECT_EQ(parametro(0)->text(), "000123");
        EXPECT_EQ(parametro(1)->text(), "31122016");
        parametro(0)->setText(QStringLiteral("124"));
        parametro(1)->setText(QStringLiteral("01012017"));
        opzione(0)->setText(QStringLiteral("7"));
        opzione(6)->setText(QStringLiteral("S"));
        casella(5)->click();  // no deposit given
        ok();
    });
    EXPECT_TRUE(salvato);
    EXPECT_EQ(progressivi, "01012017000124");
    // The box about the missing deposit does not stop the save: Mostra() still returns true and
    // the other values are stored.
    EXPECT_EQ(recorder.lines(), QStringList({"BEEP", box("Occorre indicare il Deposito da annullare")}));
    // Created with the default text at load, and saved all the same.
    const OpzioniCantina opzioni(LeggiRigheFile(cantina()).value());
    EXPECT_EQ(opzioni.Valore(QStringLiteral("DEPOSITODILAVOROORDIN"), 3), "007");
    // The leading semicolon is still there, so the option refused for lack of a deposit was not
    // switched on in the file.
    EXPECT_TRUE(opzioni.Righe().contains(";AzzeraMovimentiDeposi=   "));
    // Looked up by section and key and not as a loose line, so the value also has to stand in the
    // right section.
    EXPECT_EQ(LeggiStringaIni(QStringLiteral("STAMPA_RIGA2_SU_R_COM"), QString(),
                              QStringLiteral("STAMPA REGISTRI CANTINA"), CartellaWindows + QStringLiteral("Cantina.ini")),
              "S");
    EXPECT_EQ(form.ErroreLettura, 0);
}

// The store refuses the progress (held by another program past the wait, and says why): the form stays
// open as typed, and the OK again once the store is free stores it.
TEST_F(FrmParRegTest, AProgressTheStoreRefusedIsStoredByAnOkAgain)
{
    // Calls form.Mostra() directly, because mostra() has no argument for the store function.
    QStringList chiamate;
    // Plays the store: it notes what it was asked as "read>new", refuses the first call and
    // accepts the second. archivio reports what the store then holds, the old text after the
    // refusal and the new one after the success.
    const SalvaProgressivi salva = [&](const QString& letti, const QString& nuovi) {
        chiamate << letti + u'>' + nuovi;
        EsitoProgressivi e;
        // The call was appended just above, so size 1 means the first call.
        e.stato = chiamate.size() == 1 ? EsitoProgressivi::NonScritti : EsitoProgressivi::Scritti;
        e.archivio = chiamate.size() == 1 ? letti : nuovi;
        return e;
    };
    QString progressivi = QStringLiteral("31122016000123");
    bool eseguita = false;
    testing::quandoModale([&](QWidget* w) {
        testing::attiva(w);
        parametro(0)->setText(QStringLiteral("124"));
        ok();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(parametro(0)->text(), "124");
        // A second OK makes sense only on an open form. Had the first one closed it, the
        // expectation above reports that and no further call is made.
        if (form.isVisible())
            ok();
        EXPECT_FALSE(form.isVisible());
        eseguita = true;
        if (form.isVisible())
            form.reject();
    });
    EXPECT_TRUE(form.Mostra(1, progressivi, QStringLiteral("001"), salva));
    EXPECT_TRUE(eseguita);
    // Both calls carry the same text on the left: the refusal must not change what the form
    // considers read from the store.
    EXPECT_EQ(chiamate, QStringList({QStringLiteral("31122016000123>31122016000124"),
                                     QStringLiteral("31122016000123>31122016000124")}));
    EXPECT_EQ(progressivi, "31122016000124");
}

// The steps change a parameter and an option but press nothing, so mostra() rejects the form.
TEST_F(FrmParRegTest, ClosingWithoutOkStoresNothing)
{
    QString progressivi = QStringLiteral("31122016000123");
    const bool salvato = mostra(3, progressivi, QStringLiteral("001"), [&] {
        EXPECT_EQ(parametro(7)->text(), "10");
        parametro(0)->setText(QStringLiteral("5"));
        casella(6)->click();
    });
    EXPECT_FALSE(salvato);
    EXPECT_EQ(progressivi, "31122016000123");
    // The parameter file exists all the same, because loading creates it with the default text.
    EXPECT_EQ(LeggiRigheFile(parametri()).value(), TestoParametriPredefinito(QStringLiteral("001")));
    EXPECT_FALSE(OpzioniCantina(LeggiRigheFile(cantina()).value()).Valore("STAMPA_REGISTRICANTIN", 2) == "SI");
}

// Typed values take the width of the file: 57 becomes 000057, and 1234,5 becomes 00001234.5, ten
// characters with the comma turned into a point.
TEST_F(FrmParRegTest, OkStoresTheExciseParameters)
{
    QString progressivi;
    const bool salvato = mostra(3, progressivi, QStringLiteral("002"), [&] {
        parametro(0)->setText(QStringLiteral("57"));
        parametro(5)->setText(QStringLiteral("1234,5"));
        ok();
    });
    EXPECT_TRUE(salvato);
    const QStringList righe = LeggiRigheFile(parametri()).value();
    EXPECT_TRUE(righe.contains("Progr_RigaDeposito002=000057"));
    EXPECT_TRUE(righe.contains("Val_Depos_Garanzia002=00001234.5"));
    EXPECT_EQ(righe.indexOf("[GESTIONE REGISTRI VINIFICAZIONE]"), 12);  // other section untouched
}

// OK writes the field the user changed and nothing else: not a field whose stored value is longer than
// what can be typed in it (the percentage 12.75, shown whole), nor the fields another program changed in the file while the form
// was open (the DAS letter, the rounding), which keep that program's values.
TEST_F(FrmParRegTest, OkWritesOnlyTheFieldTheUserChanged)
{
    // righe follows what the file should hold: it takes the other program's changes below and,
    // after OK, the one change of the user.
    QStringList righe = TestoParametriPredefinito(QStringLiteral("001"));
    righe.replaceInStrings(QStringLiteral("Percent_CalcoloAccisa=10"), QStringLiteral("Percent_CalcoloAccisa=12.75"));
    ASSERT_TRUE(ScriviRigheFile(parametri(), righe));
    QString progressivi;
    const bool salvato = mostra(3, progressivi, QStringLiteral("001"), [&] {
        EXPECT_EQ(parametro(7)->text(), "12,75");
        righe.replaceInStrings(QStringLiteral("ParteAlfaNumerica_DAS="), QStringLiteral("ParteAlfaNumerica_DAS=Z"));
        righe.replaceInStrings(QStringLiteral("Arrotondamento_Accisa=1000"), QStringLiteral("Arrotondamento_Accisa=500"));
        // Written after the form has loaded. A save built from the values read at opening would
        // bring back the old letter and rounding.
        ASSERT_TRUE(ScriviRigheFile(parametri(), righe));
        parametro(0)->setText(QStringLiteral("57"));
        ok();
    });
    EXPECT_TRUE(salvato);
    // indexOf() compares whole lines, so the default line must still stand in righe unchanged for
    // the index to be valid.
    righe[righe.indexOf(QStringLiteral("Progr_RigaDeposito001=0"))] = QStringLiteral("Progr_RigaDeposito001=000057");
    EXPECT_EQ(LeggiRigheFile(parametri()).value(), righe);
    EXPECT_TRUE(recorder.lines().isEmpty()) << recorder.lines().join('\n').toStdString();
}

// OK refuses, one input at a time, what the files cannot hold exactly, and saves nothing until it is right.
TEST_F(FrmParRegTest, OkRefusesWhatCannotBeStoredExactly)
{
    struct Caso {
        int16_t tipo;
        int indice;
        const char* testo;
    };
    // The dates include days that do not exist: 31022016, and 29022015 because 2015 is not a leap
    // year. 123456789,5 is a proper number but takes eleven characters where the stored field has
    // ten.
    const Caso casi[] = {
        {1, 0, "1,5"},     {1, 0, "12a"},        {1, 0, "-1"},         {1, 1, "31022016"},    {1, 1, "29022015"},
        {0, 1, "1/1/24"},  {0, 1, "ab012016"},   {3, 1, "32012016"},   {3, 5, "12,5x"},       {3, 5, "1.234,5"},
        {3, 5, "123456789,5"}, {3, 6, "abc"},    {3, 7, "1e3"},        {3, 8, "--1"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(std::to_string(caso.tipo) + " " + std::to_string(caso.indice) + " " + caso.testo);
        recorder = ui::UiRecorder();
        ASSERT_TRUE(ScriviRigheFile(parametri(), TestoParametriPredefinito(QStringLiteral("001"))));
        QString progressivi = QStringLiteral("31122016000123");
        const bool salvato = mostra(caso.tipo, progressivi, QStringLiteral("001"), [&] {
            // setText() puts in text that a validator would stop at the keyboard, so the refusal
            // has to come from OK.
            parametro(caso.indice)->setText(QString::fromLatin1(caso.testo));
            ok();
            EXPECT_TRUE(form.isVisible());
            EXPECT_TRUE(parametro(caso.indice)->hasFocus());
            // Protects the two index reads below. It leaves only this lambda, after which mostra()
            // closes the form.
            ASSERT_GE(recorder.lines().size(), 2);
            EXPECT_EQ(recorder.lines()[0], "BEEP");
            // The message must open with the caption of the offending input. Only the beginning is
            // compared, so the wording of the reason is free.
            EXPECT_TRUE(recorder.lines()[1].startsWith(box(controllo<QLabel>(
                QStringLiteral("Parametri_Label_%1").arg(caso.indice))->text().trimmed() + ": ")))
                << recorder.lines()[1].toStdString();
        });
        EXPECT_FALSE(salvato);
        EXPECT_EQ(progressivi, "31122016000123");
        EXPECT_EQ(LeggiRigheFile(parametri()).value(), TestoParametriPredefinito(QStringLiteral("001")));
    }
    // Corrected, the same values are saved.
    QString progressivi = QStringLiteral("31122016000123");
    // The first OK leaves the form open, so the correction happens in the same opening. 999999
    // fills the six digits completely, and 29022016 exists because 2016 is a leap year.
    EXPECT_TRUE(mostra(1, progressivi, QString(), [&] {
        parametro(0)->setText(QStringLiteral("12a"));
        ok();
        parametro(0)->setText(QStringLiteral("999999"));
        parametro(1)->setText(QStringLiteral("29022016"));
        ok();
    }));
    EXPECT_EQ(progressivi, "29022016999999");
}

// The inputs' leave check does not run while the form is taken down.
TEST_F(FrmParRegTest, DestroyingTheFormRunsNoLeaveCheck)
{
    // Needs a form of its own: the fixture's form is destroyed only after TearDown() has ended the
    // recording, when a box would no longer be noticed.
    auto altro = std::make_unique<FrmParReg>();
    altro->show();
    testing::attiva(altro.get());
    auto* campo = altro->findChild<QLineEdit*>(QStringLiteral("Parametri_Input_5"));
    ASSERT_NE(campo, nullptr);
    campo->setFocus();
    // The text has a decimal point and the input has the focus, so a leave check run during
    // destruction would show its box.
    campo->setText(QStringLiteral("12.5"));
    ASSERT_TRUE(campo->hasFocus());
    altro.reset();
    QApplication::processEvents();
    EXPECT_TRUE(recorder.lines().isEmpty()) << recorder.lines().join('\n').toStdString();
}

// The designation starts empty and the only dated line of deposit 003 belongs to Reg05, so the
// form picks R05, shows it in the caption and hands it back after OK.
TEST_F(FrmParRegTest, WinemakingCaptionShowsTheRegisterFound)
{
    ASSERT_TRUE(ScriviRigheFile(parametri(), {QStringLiteral("[GESTIONE REGISTRI VINIFICAZIONE]"),
                                              QStringLiteral("Data_U_Stampa003Reg05=15032020")}));
    QString designazione;
    mostra(2, designazione, QStringLiteral("003"), [&] {
        EXPECT_EQ(controllo<QGroupBox>(QStringLiteral("Frame1"))->title(), "Parametri Specifici del Registro R05");
        EXPECT_EQ(parametro(1)->text(), "15032020");
        ok();
    });
    EXPECT_EQ(designazione, "R05");
    EXPECT_EQ(form.PrimaLetturaProgressivi, 1);
}

TEST_F(FrmParRegTest, UnreadableOptionsAreReportedAndNotRewritten)
{
    // A folder under the file's name cannot be read or replaced as a file, and unlike permission
    // bits this also holds when the tests run as root.
    ASSERT_TRUE(QDir().mkpath(cantina()));
    QString progressivi = QStringLiteral("31122016000123");
    mostra(0, progressivi, QString(), [&] { ok(); });
    EXPECT_NE(form.ErroreLettura, 0);
    ASSERT_EQ(recorder.lines().size(), 2);
    EXPECT_EQ(recorder.lines()[0], box("Errore nella lettura del file di Opzioni CANTINA.INI. "));
    EXPECT_TRUE(recorder.lines()[1].contains("CANTINA.INI")) << recorder.lines()[1].toStdString();
    EXPECT_TRUE(QFileInfo(cantina()).isDir());
}

// Another program holds the Windows folder while the form loads and CANTINA.INI is missing: the wait
// says what it waits for, and OK says that the file could not be made because the folder was in use.
TEST_F(FrmParRegTest, OptionsOfAMissingFileThatTheWindowsFolderKeptFromBeingMadeSaySo)
{
    ASSERT_FALSE(QFileInfo::exists(cantina()));
    // The message is compared whole and contains the folder, so links in the temporary path are
    // resolved first.
    const QString cartella = QFileInfo(azienda.cartellaWindows()).canonicalFilePath();
    int altro = ::open(QFile::encodeName(cartella).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(altro, 0);
    // flock() locks belong to the open file description, so a second open in this same process
    // meets the lock as another program would.
    ASSERT_EQ(::flock(altro, LOCK_EX | LOCK_NB), 0);
    qputenv("CELLARIX_ATTESA_PROVA", "300");
    QString progressivi;
    // The folder is freed before OK is pressed. OK therefore reports the creation that failed
    // during loading, not a lock it meets itself. The exchange sets altro to -1 so that the
    // descriptor is not closed twice.
    mostra(3, progressivi, QStringLiteral("001"), [&] {
        ::close(std::exchange(altro, -1));
        ok();
    });
    // The environment belongs to the whole process, so the setting is removed before other tests
    // run.
    qunsetenv("CELLARIX_ATTESA_PROVA");
    if (altro >= 0)
        ::close(altro);
    EXPECT_EQ(recorder.lines(),
              (QStringList{QStringLiteral("WAIT\thourglass\tIn attesa dei dati in uso da un altro programma ..."),
                           box(QStringLiteral("Le opzioni non sono state salvate: il file CANTINA.INI mancava e non è "
                                              "stato possibile crearlo: la cartella ") +
                                   cartella +
                                   QStringLiteral(" è in uso da un altro programma.\\nRiaprire la finestra quando "
                                                  "l'altro programma ha terminato."),
                               "exclamation")}));
    // OK does not create the file late, even though the folder is free by then.
    EXPECT_FALSE(QFileInfo::exists(cantina()));
}

// Loading and OK each run into the configuration error, and neither may leave a file behind.
TEST_F(FrmParRegTest, ConfigurationErrorIsReportedAndNoParameterFileIsMade)
{
    ASSERT_TRUE(azienda.scriviFile(azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI"),
                                   {QStringLiteral("[AMBIENTE]"), QStringLiteral("NodoId=40000")}));
    QString progressivi;
    mostra(3, progressivi, QStringLiteral("001"), [&] { ok(); });
    ASSERT_GE(recorder.lines().size(), 2);
    EXPECT_TRUE(recorder.lines()[0].contains("E' stato riscontrato un errore")) << recorder.lines()[0].toStdString();
    EXPECT_TRUE(recorder.lines()[1].contains("E' stato riscontrato un errore")) << recorder.lines()[1].toStdString();
    EXPECT_TRUE(QDir(azienda.cartellaArchivi()).entryList({QStringLiteral("*PRW*")}).isEmpty());
    // An error text mistaken for a path would create a file of that name in the current folder.
    EXPECT_TRUE(QDir::current().entryList({QStringLiteral("E' stato*")}).isEmpty());
}

// The answers are queued before each call, since nobody is there to click: No must give false and
// Yes true.
TEST_F(FrmParRegTest, QuestionBeforeOpening)
{
    recorder.queueAnswer(ui::Answer::No);
    EXPECT_FALSE(ConfermaVariazioneParametri());
    recorder.queueAnswer(ui::Answer::Yes);
    EXPECT_TRUE(ConfermaVariazioneParametri());
    EXPECT_EQ(recorder.lines().value(0),
              QStringLiteral("BOX\tVariazione Parametri Registro\tnone\tYesNo\tLa Variazione di Alcuni Parametri "
                             "può comportare la distruzione di dati. Vuoi Continuare ?"));
}

}  // namespace
}  // namespace cellarix
