// The year-change window offscreen on a small company: the rows of the deposits' progressives.
#include "VELMTOOL/forms/AzMovCel.h"
#include "platform/ui/UiRecorder.h"
#include "testing/Applicazione.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmtool {
namespace {

// The rows show what the deposits hold: read again once a run has reset them, as the next opening
// would show them.
TEST(AzMovCelForm, TheRowsShowTheProgressivesAYearChangeReset)
{
    testing::ensureApp("VELMTOOL");
    testing::TempCompany azienda;
    ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMTOOL/tests/data/movimenti.jsonl"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString errore;
    ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
    ui::UiRecorder recorder;
    ui::ScopedUi scoped(recorder);

    AzMovCel finestra;
    ASSERT_TRUE(finestra.Form_Load()) << recorder.lines().join(u'\n').toStdString();
    const auto riga = [&](int i) {
        QStringList r;
        for (const char* nome : {"Deposito", "UltDtRCom", "ProRigaC", "UltDtRImb", "ProRigaI"}) {
            const auto* c = finestra.findChild<QLineEdit*>(QStringLiteral("%1_%2").arg(QLatin1String(nome)).arg(i));
            r << (c ? c->text() : QStringLiteral("(manca)"));
        }
        return r.join(u'|');
    };
    EXPECT_EQ(riga(0), QStringLiteral("001|31/12/2024|000120|30/11/2024|000045"));
    finestra.findChild<QCheckBox*>(QStringLiteral("AzzPrRiga"))->setChecked(true);
    finestra.CmdOK_Click();
    ASSERT_TRUE(recorder.lines().join(u'\n').contains(QLatin1String("Sono stati annullati n.  5")))
        << recorder.lines().join(u'\n').toStdString();
    EXPECT_EQ(riga(0), QStringLiteral("001|31/12/2024|000000|31/12/2024|000000"));
    EXPECT_EQ(riga(1), QStringLiteral("002|31/12/2024|000000|31/12/2024|000000"));
}

}  // namespace
}  // namespace cellarix::velmtool
