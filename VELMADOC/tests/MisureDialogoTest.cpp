// The measures dialog offscreen, for what only it does: the round of its Tab key.
#include "VELMADOC/forms/FormMisure.h"
#include "VELMADOC/forms/VasVb.h"
#include "platform/ui/UiRecorder.h"
#include "testing/Applicazione.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace cellarix::velmadoc {
namespace {

TEST(DialogoMisure, TabGoesAlongEachMeasureLineAsEnterDoesThenToTheConfirmation)
{
    testing::ensureApp("VELMADOC");
    ui::UiRecorder registro;
    ui::ScopedUi usa(registro);
    VasVb vasvb;
    FormMisure dialogo(vasvb);
    ASSERT_TRUE(testing::attiva(&dialogo));
    auto* primo = dialogo.findChild<QLineEdit*>(QStringLiteral("Pezzi_0"));
    ASSERT_TRUE(primo);
    // The expected order goes line by line, four boxes in each of the eight lines, then on to the
    // print option and the confirmation.
    QStringList atteso;
    for (int i = 0; i < 8; ++i)
        for (const char* colonna : {"Pezzi", "Base", "Altezza", "Profond"})
            atteso << QStringLiteral("%1_%2").arg(QLatin1String(colonna)).arg(i);
    atteso << QStringLiteral("StampaSuFattura") << QStringLiteral("Misure_ok");
    // The round starts with the focus already on Pezzi_0, so the first Tab reaches Base_0 and
    // Pezzi_0 comes last, when the round closes. The list is turned by one place to match.
    atteso.append(atteso.takeFirst());
    EXPECT_EQ(testing::giroTab(primo), atteso);
}

}  // namespace
}  // namespace cellarix::velmadoc
