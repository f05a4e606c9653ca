// The main form offscreen: the start date a deposit proposes, the wine or oil register, the options
// that lock the kind of print, and what the print options enable.
#include "VELMRTRA/forms/FrmVbRegcom.h"
#include "VELMRTRA/tests/Azienda.h"
#include "platform/ui/UiRecorder.h"
#include "testing/AltroUtente.h"
#include "registers/Progressivi.h"
#include "testing/Applicazione.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace cellarix::velmrtra {
namespace {

// Drives the main form through its widgets, found by object name, and checks what it shows, what
// it keeps in regcom() and what it stores. The fixture prepares the application and a test
// company, then puts a recorder in place of the user interface, so message boxes and beeps become
// lines of text to compare. Options are written to the company before apri() loads the form. Modal
// dialogs and Yes/No boxes are answered by a callback or an answer queued before the step that
// opens them. The last test builds its own company, to see the load fail.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs the application before any widget is built, so this comes ahead of every
        // apri().
        testing::ensureApp("VELMRTRA");
        // A fatal failure in SetUp keeps the test body from running, so no form is loaded on a
        // company that could not be prepared.
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        scoped = std::make_unique<ui::ScopedUi>(recorder);
    }
    // atteso is the result Form_Load must give. On a mismatch the recorded boxes are printed,
    // which usually tell why, and the form is returned all the same.
    std::unique_ptr<FrmVbRegcom> apri(bool atteso = true)
    {
        auto f = std::make_unique<FrmVbRegcom>();
        EXPECT_EQ(f->Form_Load(), atteso) << recorder.lines().join(u'\n').toStdString();
        return f;
    }
    // Both the type and the object name must match; the search goes down through nested
    // containers. A miss is reported by name and gives null.
    template <class T>
    static T* c(QWidget* f, const char* nome)
    {
        auto* w = f->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    static QString TData(QWidget* f) { return c<QLineEdit>(f, "TData")->displayText(); }
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so it
    // is sent by hand. With the index already current, activated is the only signal the form
    // receives; choosing the same deposit twice depends on that.
    static void scegli(QWidget* f, int indice)
    {
        auto* combo = c<QComboBox>(f, "ComboDepositi");
        combo->setCurrentIndex(indice);
        Q_EMIT combo->activated(indice);
    }

    prova::AziendaRegistro azienda;
    ui::UiRecorder recorder;
    // Declared after recorder, so it is destroyed first, while the recorder it was given still
    // exists.
    std::unique_ptr<ui::ScopedUi> scoped;
};

TEST_F(FormTest, TheDepositProposesTheDayAfterItsLastDefinitivePrint)
{
    const auto f = apri();
    // The second deposit is expected to propose 1 January of the current year, the same date the
    // oil test expects of a deposit with no print in that register.
    const QString anno = QStringLiteral("01/01/") + QString::number(QDate::currentDate().year());
    EXPECT_EQ(c<QComboBox>(f.get(), "ComboDepositi")->count(), 2);
    EXPECT_EQ(TData(f.get()), QStringLiteral("01/01/2016"));
    // The start date is also kept as a number, year first: 01/01/2016 is 20160101. It is the day
    // after 31/12/2015, the last print stored for deposit 001.
    EXPECT_EQ(f->regcom().DataIniziale, 20160101);
    EXPECT_EQ(c<QLineEdit>(f.get(), "TDataF")->displayText(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    scegli(f.get(), 1);
    EXPECT_EQ(TData(f.get()), anno);
    scegli(f.get(), 0);
    EXPECT_EQ(TData(f.get()), QStringLiteral("01/01/2016"));
    // The same deposit chosen again keeps a start date typed by hand.
    c<QLineEdit>(f.get(), "TData")->setText(QStringLiteral("15/01/2016"));
    scegli(f.get(), 0);
    EXPECT_EQ(TData(f.get()), QStringLiteral("15/01/2016"));
    EXPECT_TRUE(recorder.lines().isEmpty());
}

TEST_F(FormTest, DateFieldsFillAndCheckThemselves)
{
    const auto f = apri();
    // A widget can hold the keyboard focus only in an active window, and the checks below depend
    // on the focus.
    ASSERT_TRUE(testing::attiva(f.get()));
    const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    auto* inizio = c<QLineEdit>(f.get(), "TData");
    auto* fine = c<QLineEdit>(f.get(), "TDataF");
    // A start date left empty becomes today; "d" writes today.
    inizio->setFocus();
    inizio->clear();
    // clear() and setText() send no key events, so the key goes through QTest to make the form
    // react as it does to typing.
    QTest::keyClick(inizio, Qt::Key_Tab);
    EXPECT_EQ(inizio->displayText(), oggi);
    fine->setFocus();
    fine->clear();
    QTest::keyClick(fine, Qt::Key_D);
    EXPECT_EQ(fine->displayText(), oggi);
    // A text that is no date keeps the focus, with a beep.
    inizio->setFocus();
    inizio->setText(QStringLiteral("31/02/2016"));
    QTest::keyClick(inizio, Qt::Key_Tab);
    EXPECT_TRUE(inizio->hasFocus());
    // The recorder has been running since the form was loaded, so this single line also shows that
    // filling in the two dates made no sound.
    EXPECT_EQ(recorder.lines(), QStringList{QStringLiteral("BEEP")});
}

// OK checks the period's fields again: a date the field's own check let by (or never saw) starts no
// print, and the previous dates are not used in its place.
TEST_F(FormTest, OkRefusesAPeriodThatIsNoRealDate)
{
    // 31 February never exists, 29 February is missing in 2015, which is no leap year, and 1/1/24
    // is not written as dd/MM/yyyy.
    for (const char* testo : {"31/02/2016", "29/02/2015", "1/1/24"}) {
        SCOPED_TRACE(testo);
        const auto f = apri();
        ASSERT_TRUE(testing::attiva(f.get()));
        // A new value is assigned to the same object, so scoped still refers to it; the lines of
        // the previous date are dropped and the count below starts from zero.
        recorder = ui::UiRecorder();
        auto* fine = c<QLineEdit>(f.get(), "TDataF");
        fine->setText(QString::fromLatin1(testo));
        // Neither setText nor click() moves the focus, so the refusal comes from the check made by
        // OK and not from leaving the field.
        c<QPushButton>(f.get(), "CmdOK")->click();
        // Fatal, because the next lines index both entries.
        ASSERT_EQ(recorder.lines().size(), 2) << recorder.lines().join(u'\n').toStdString();
        EXPECT_EQ(recorder.lines()[0], QStringLiteral("BEEP"));
        EXPECT_TRUE(recorder.lines()[1].contains(QLatin1String("Data non valida: "))) << recorder.lines()[1].toStdString();
        EXPECT_TRUE(fine->hasFocus());
    }
}

TEST_F(FormTest, TheOilRegisterKeepsItsOwnProgressives)
{
    azienda.opzioni({QStringLiteral("Gestito_Registro_Olio=si")});
    // Registered before apri(), because the choice of register is a modal dialog that opens during
    // the load and holds it until answered.
    testing::quandoModale([](QWidget* d) {
        d->findChild<QRadioButton*>(QStringLiteral("SS_Tp_Reg_1"))->setChecked(true);
        d->findChild<QPushButton*>(QStringLiteral("SSCommand1"))->click();
    });
    const auto f = apri();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Registro di Commercializzazione Olio"));
    // 23 is the position of the oil progressives in the deposit record; the wine register's are
    // read at 3.
    EXPECT_EQ(f->regcom().PosDep, 23);
    EXPECT_EQ(f->regcom().SottogruppoCat, QStringLiteral("CAO"));
    // Deposit 001 was printed on the wine register only.
    EXPECT_EQ(TData(f.get()), QStringLiteral("01/01/") + QString::number(QDate::currentDate().year()));
}

TEST_F(FormTest, PrintOptionsEnableWhatGoesWithThem)
{
    const auto f = apri();
    auto* t1 = c<QRadioButton>(f.get(), "Tstampa_1");
    auto* video = c<QRadioButton>(f.get(), "dstampa_1");
    auto* riepilogo = c<QCheckBox>(f.get(), "Solo_Riepilogo");
    auto* scegli = c<QPushButton>(f.get(), "scegli");
    video->click();
    EXPECT_FALSE(scegli->isEnabled());
    // Choosing Tstampa_1 while dstampa_1 is selected disables that button and moves the choice to
    // dstampa_0, so no disabled button stays checked.
    t1->click();
    EXPECT_FALSE(video->isEnabled());
    EXPECT_TRUE(c<QRadioButton>(f.get(), "dstampa_0")->isChecked());
    EXPECT_TRUE(scegli->isEnabled());
    riepilogo->setChecked(true);
    c<QRadioButton>(f.get(), "Tstampa_2")->click();
    EXPECT_TRUE(video->isEnabled());
    // Enabling dstampa_1 again does not give it back the choice it lost.
    EXPECT_TRUE(c<QRadioButton>(f.get(), "dstampa_0")->isChecked());
    EXPECT_FALSE(riepilogo->isChecked());
    EXPECT_FALSE(riepilogo->isEnabled());

    // Solo_Intra forces Tstampa_0 and locks Tstampa_1 for as long as it stays checked.
    c<QCheckBox>(f.get(), "Solo_Intra")->click();
    EXPECT_TRUE(c<QRadioButton>(f.get(), "Tstampa_0")->isChecked());
    EXPECT_FALSE(t1->isEnabled());
    c<QCheckBox>(f.get(), "Solo_Intra")->click();
    EXPECT_TRUE(t1->isEnabled());

    // With all deposits printed there is no single one to choose, so the combo is disabled and
    // SommaPerCategoria becomes available; unchecking reverses both.
    auto* tutti = c<QCheckBox>(f.get(), "TuttiIDepositi");
    tutti->click();
    EXPECT_FALSE(c<QComboBox>(f.get(), "ComboDepositi")->isEnabled());
    EXPECT_TRUE(c<QCheckBox>(f.get(), "SommaPerCategoria")->isEnabled());
    tutti->click();
    EXPECT_TRUE(c<QComboBox>(f.get(), "ComboDepositi")->isEnabled());
    EXPECT_FALSE(c<QCheckBox>(f.get(), "SommaPerCategoria")->isEnabled());
}

TEST_F(FormTest, MaintenanceOptionsLockTheKindOfPrint)
{
    azienda.opzioni({QStringLiteral("AZZERAMOVIMENTIDEPOSI=002")});
    auto f = apri();
    // The first three characters of a combo entry are the deposit code.
    EXPECT_EQ(c<QComboBox>(f.get(), "ComboDepositi")->currentText().left(3), QStringLiteral("002"));
    EXPECT_EQ(f->regcom().OKSflegga, 1);
    for (const char* n : {"Tstampa_0", "Tstampa_1", "Tstampa_2"})
        EXPECT_FALSE(c<QRadioButton>(f.get(), n)->isEnabled()) << n;
    EXPECT_FALSE(c<QCheckBox>(f.get(), "TuttiIDepositi")->isEnabled());
    // The form is destroyed before the options are rewritten, so each case looks at a newly loaded
    // one.
    f.reset();

    // A deposit that does not exist is reported and the option dropped; the working deposit
    // selects by its code.
    azienda.opzioni({QStringLiteral("AZZERAMOVIMENTIDEPOSI=009")});
    // An unknown deposit does not stop the program: apri() still expects the load to succeed.
    f = apri();
    EXPECT_EQ(recorder.lines(),
              QStringList{QStringLiteral("BOX\tERRORE\tnone\tOK\tIl deposito selezionato non esiste. Impossibile "
                                         "azzerare i movimenti del deposito.")});
    EXPECT_TRUE(f->regcom().opzioni.AzzeraMovimentiDeposito.isEmpty());
    f.reset();
    azienda.opzioni({QStringLiteral("DEPOSITODILAVOROORDIN=002")});
    f = apri();
    EXPECT_EQ(c<QComboBox>(f.get(), "ComboDepositi")->currentText().left(3), QStringLiteral("002"));
    // The working deposit only selects; unlike the deposit to clear, it leaves the kind of print
    // free.
    EXPECT_TRUE(c<QRadioButton>(f.get(), "Tstampa_1")->isEnabled());
}

TEST_F(FormTest, RegisterParametersStoreTheDepositsProgressives)
{
    const auto f = apri();
    const qintptr h = f->regcom().handle;
    auto* Par_Reg = c<QPushButton>(f.get(), "Par_Reg");
    // No opens nothing.
    recorder.queueAnswer(ui::Answer::No);
    Par_Reg->click();
    EXPECT_EQ(recorder.lines(), QStringList{QStringLiteral(
                                    "BOX\tVariazione Parametri Registro\tnone\tYesNo\tLa Variazione di Alcuni Parametri può "
                                    "comportare la distruzione di dati. Vuoi Continuare ?")});
    EXPECT_EQ(registri::LeggiProgressiviDeposito(h, QStringLiteral("001"), 3), QStringLiteral("31122015000120"));

    // Yes and a new last print and line in the form: the deposit record keeps them.
    recorder.queueAnswer(ui::Answer::Yes);
    testing::quandoModale([](QWidget* d) {
        d->findChild<QLineEdit*>(QStringLiteral("Parametri_Input_1"))->setText(QStringLiteral("31012016"));
        d->findChild<QLineEdit*>(QStringLiteral("Parametri_Input_0"))->setText(QStringLiteral("000150"));
        d->findChild<QPushButton*>(QStringLiteral("OkOpzioni"))->click();
    });
    Par_Reg->click();
    EXPECT_EQ(registri::LeggiProgressiviDeposito(h, QStringLiteral("001"), 3), QStringLiteral("31012016000150"));
    // The wine register's position only: the oil register's stays as it was.
    EXPECT_EQ(registri::LeggiProgressiviDeposito(h, QStringLiteral("001"), 23).trimmed(), QString());
}

// The store held by another program past the wait: the new last print and line are refused in words and
// the form keeps what the store holds, so nothing later runs from figures that were never stored.
TEST_F(FormTest, RegisterParametersRefusedByAHeldStoreLeaveTheFormAsStored)
{
    const QByteArray attesa = qgetenv("CELLARIX_ATTESA_PROVA");
    // Set before the form is opened and put back after the store is released, so other tests keep
    // their own wait.
    qputenv("CELLARIX_ATTESA_PROVA", "200");
    const auto f = apri();
    const qintptr h = f->regcom().handle;
    const QString data = f->regcom().UltimaData;
    const int32_t riga = f->regcom().PMovMag;
    testing::AltroUtente altro(azienda.cartellaWindows());
    // The store is taken only after the form has loaded and its figures are copied, so the hold
    // affects the saving alone.
    ASSERT_EQ(altro.tieniArchivio(), "1 0");
    recorder.queueAnswer(ui::Answer::Yes);
    testing::quandoModale([](QWidget* d) {
        d->findChild<QLineEdit*>(QStringLiteral("Parametri_Input_1"))->setText(QStringLiteral("31012016"));
        d->findChild<QLineEdit*>(QStringLiteral("Parametri_Input_0"))->setText(QStringLiteral("000150"));
        d->findChild<QPushButton*>(QStringLiteral("OkOpzioni"))->click();
        // Closing the dialog here lets click() on Par_Reg return even though the figures were
        // refused.
        d->close();
    });
    c<QPushButton>(f.get(), "Par_Reg")->click();
    // Released before the progressives are read back below.
    EXPECT_EQ(altro.lasciaArchivio(), "1 0");
    qputenv("CELLARIX_ATTESA_PROVA", attesa);
    // The Yes/No question is recorded too, with icon none, so the filter counts only the refusal.
    EXPECT_EQ(recorder.lines().filter(QStringLiteral("exclamation")).size(), 1) << recorder.lines().join(u'\n').toStdString();
    EXPECT_EQ(registri::LeggiProgressiviDeposito(h, QStringLiteral("001"), 3), QStringLiteral("31122015000120"));
    EXPECT_EQ(f->regcom().UltimaData, data);
    EXPECT_EQ(f->regcom().PMovMag, riga);
}

// Uses a bare TempCompany instead of the fixture's company: with no deposits to read, Form_Load
// reports it and returns false. The combo still holds the entry 9999.
TEST(FormSenzaDepositi, TheProgramEndsAfterSayingSo)
{
    testing::ensureApp("VELMRTRA");
    cellarix::testing::TempCompany azienda;
    ui::UiRecorder recorder;
    ui::ScopedUi scoped(recorder);
    FrmVbRegcom f;
    EXPECT_FALSE(f.Form_Load());
    EXPECT_EQ(recorder.lines(), QStringList{QStringLiteral("BOX\tRegistro di Commercializzazione Vino\tinformation\tOK\t"
                                                           "Errore nella lettura dei Depositi; impossibile continuare ")});
    EXPECT_EQ(f.findChild<QComboBox*>(QStringLiteral("ComboDepositi"))->itemText(0), QStringLiteral("9999"));
}

}  // namespace
}  // namespace cellarix::velmrtra
