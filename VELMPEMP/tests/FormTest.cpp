// The selection window's fields as each choice of report or operation leaves them, and the lock
// that "Aggiorna Lista Clienti" puts on the choice.
#include "VELMPEMP/forms/FrmVbStVuo.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>

#include <memory>

namespace cellarix::velmpemp {
namespace {

using namespace Qt::StringLiterals;

// One QApplication serves the whole test process, built on the first call. argc, nome and argv are
// static because QApplication keeps referring to them for as long as it lives.
QApplication& applicazione()
{
    static int argc = 1;
    static char nome[] = "velmpemp_form_tests";
    static char* argv[] = {nome, nullptr};
    static QApplication app(argc, argv);
    return app;
}

class Finestra : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first: Qt aborts the process when a widget is constructed before the
        // application object.
        applicazione();
        finestra = std::make_unique<FrmVbStVuo>();
    }
    // Looks a child up by object name and type, and a miss of either kind fails the test with the
    // name. It is EXPECT because ASSERT cannot be used in a function that returns a value, so the
    // null still reaches the caller.
    template <class T>
    T* w(const QString& nome)
    {
        T* c = finestra->findChild<T*>(nome);
        EXPECT_NE(c, nullptr) << nome.toStdString();
        return c;
    }
    // Buttons are named group_index, so ("tstampa", 4) looks up "tstampa_4".
    QAbstractButton* opzione(const char* gruppo, int i) { return w<QAbstractButton>(u"%1_%2"_s.arg(QLatin1String(gruppo)).arg(i)); }

    std::unique_ptr<FrmVbStVuo> finestra;
};

TEST_F(Finestra, EachChoiceEnablesItsFields)
{
    // date covers both TData and TDataF; vuoto means codice_vuoto is enabled and also keeps its
    // text; apertura is about being shown, the others about being enabled.
    const struct {
        int opzione;
        bool date, vuoto, apertura, lista, saldoNoZero, salto;
    } casi[] = {
        {0, true, true, false, false, true, true},     {1, false, true, false, true, true, false},
        {2, false, false, false, false, false, false}, {3, false, false, false, false, false, false},
        {4, true, true, false, false, false, false},   {5, false, true, false, false, false, false},
        {6, true, true, true, false, false, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.opzione);
        // Each change starts from boxes ticked and an empty chosen.
        opzione("tstampa", 0)->click();
        w<QCheckBox>(u"SaltoXCliente"_s)->setChecked(true);
        w<QCheckBox>(u"SoloSaldoNoZero"_s)->setChecked(true);
        w<QLineEdit>(u"codice_vuoto"_s)->setText(u"BT"_s);
        // For row 0 this clicks the option already chosen, and the boxes ticked above must still
        // come out unticked.
        opzione("tstampa", c.opzione)->click();
        EXPECT_EQ(w<QWidget>(u"TData"_s)->isEnabled(), c.date);
        EXPECT_EQ(w<QWidget>(u"TDataF"_s)->isEnabled(), c.date);
        EXPECT_EQ(w<QWidget>(u"codice_vuoto"_s)->isEnabled(), c.vuoto);
        // "BT" survives where the field stays enabled, as for option 1, and is emptied where it
        // does not, as for option 2.
        EXPECT_EQ(w<QLineEdit>(u"codice_vuoto"_s)->text().isEmpty(), !c.vuoto);
        // isHidden reads the widget's own flag; isVisible would be false for all children, as the
        // window is never shown.
        EXPECT_EQ(!w<QWidget>(u"Dt_Apertura"_s)->isHidden(), c.apertura);
        EXPECT_EQ(!w<QWidget>(u"Dt_Label"_s)->isHidden(), c.apertura);
        EXPECT_EQ(w<QWidget>(u"Aggiorna_Lista"_s)->isEnabled(), c.lista);
        EXPECT_EQ(w<QWidget>(u"SoloSaldoNoZero"_s)->isEnabled(), c.saldoNoZero);
        EXPECT_EQ(w<QWidget>(u"SaltoXCliente"_s)->isEnabled(), c.salto);
        for (const char* box : {"Aggiorna_Lista", "SoloSaldoNoZero", "SaltoXCliente"})
            EXPECT_FALSE(w<QCheckBox>(QString::fromLatin1(box))->isChecked()) << box;
    }
}

TEST_F(Finestra, UpdatingTheListLocksTheChoiceUntilTheOpeningBalancesAreChosen)
{
    opzione("tstampa", 1)->click();
    // Starts from output 0, so that finding output 1 chosen below proves the tick moved it.
    opzione("dstampa", 0)->click();
    w<QCheckBox>(u"Aggiorna_Lista"_s)->click();
    // Options 1 and 6 are left out: 1 is the choice being held, 6 the way out of the lock.
    for (int i : {0, 2, 3, 4, 5})
        EXPECT_FALSE(opzione("tstampa", i)->isEnabled()) << i;
    EXPECT_TRUE(opzione("tstampa", 1)->isChecked());
    EXPECT_TRUE(opzione("tstampa", 6)->isEnabled());
    EXPECT_TRUE(opzione("dstampa", 1)->isChecked());

    // Choosing 6 must both clear the tick and free options 0 to 5 again.
    opzione("tstampa", 6)->click();
    EXPECT_FALSE(w<QCheckBox>(u"Aggiorna_Lista"_s)->isChecked());
    for (int i = 0; i <= 5; ++i)
        EXPECT_TRUE(opzione("tstampa", i)->isEnabled()) << i;
}

}  // namespace
}  // namespace cellarix::velmpemp
