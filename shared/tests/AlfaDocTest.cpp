/*
 * Checks a field for a one-letter document code, first through the function that judges a single
 * key code, then on a line edit driven by typing and focus changes. Beeps are read from a
 * UiRecorder, which ScopedUi has to install before the first key.
 */
#include "shared/forms/AlfaDoc.h"
#include "shared/forms/Convenzioni.h"
#include "shared/tests/TestSupport.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace cellarix;

namespace {

TEST(AlfaDoc, KeysPassAsCapitalsOrAreDroppedWithABeep)
{
    ui::UiRecorder registro;
    ui::ScopedUi usa(registro);
    // '@', '[' and '{' border the letter ranges, and 8 is Backspace, which must pass. A result of
    // 0 means dropped, and each such case owes one beep.
    const struct {
        int tasto;
        int esito;
    } casi[] = {{'A', 'A'}, {'Z', 'Z'}, {'a', 'A'}, {'z', 'Z'}, {8, 8}, {'0', 0}, {' ', 0}, {'@', 0}, {'[', 0},
                {'{', 0}, {0xE0, 0}, {13, 0}};
    int beep = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.tasto);
        EXPECT_EQ(AlfaDocTasto(c.tasto), c.esito);
        beep += c.esito == 0;
    }
    EXPECT_EQ(registro.lines(), QStringList(beep, "BEEP"));
}

class CampoAlfaDoc : public test::ConApplicazione, public ::testing::Test {
protected:
    CampoAlfaDoc()
    {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(alfa);
        layout->addWidget(altro);
        ApplicaAlfaDoc(alfa);
        test::attiva(&form);
    }
    // The recorder is declared before usa, which refers to it, and so outlives it.
    ui::UiRecorder registro;
    ui::ScopedUi usa{registro};
    QWidget form;
    QLineEdit* alfa = new QLineEdit(&form);
    QLineEdit* altro = new QLineEdit(&form);
};

TEST_F(CampoAlfaDoc, TypingKeepsCapitalLettersAndLeavingKeepsTheLastOrABlank)
{
    alfa->setFocus();
    QTest::keyClicks(alfa, "a1 bC");
    EXPECT_EQ(alfa->text(), "ABC");
    EXPECT_EQ(registro.lines(), QStringList(2, "BEEP"));
    QTest::keyClick(alfa, Qt::Key_Backspace);
    EXPECT_EQ(alfa->text(), "AB");

    // The focus colour is set by hand, so that leaving has something to turn back.
    QPalette giallo = alfa->palette();
    giallo.setColor(QPalette::Active, QPalette::Base, kColoreFuoco);
    alfa->setPalette(giallo);
    altro->setFocus();
    EXPECT_EQ(alfa->text(), "B");
    EXPECT_EQ(alfa->palette().color(QPalette::Active, QPalette::Base), kColoreNormale);

    alfa->setFocus();
    alfa->clear();
    altro->setFocus();
    EXPECT_EQ(alfa->text(), " ");
}

}  // namespace
