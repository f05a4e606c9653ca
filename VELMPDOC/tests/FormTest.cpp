// The main form of VELMPDOC offscreen on the test company: what its fields do when typed and left,
// the options' effects, and the DOCO form of the transport data.
#include "VELMPDOC/forms/FrmVbStBo.h"
#include "VELMPDOC/tests/Azienda.h"
#include "platform/ui/Printers.h"
#include "platform/ui/RecordingPrinter.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/UiRecorder.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/Controlli.h"
#include "testing/Applicazione.h"
#include "testing/TempCompany.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmpdoc {
namespace {

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureApp("VELMPDOC");
        ASSERT_TRUE(azienda_.isValid());
        QString errore;
        ASSERT_TRUE(azienda_.carica(prova::azienda(), &errore)) << errore.toStdString();
        ScriviStringaIni(QStringLiteral("Stampa Bolle Cellarix"), QStringLiteral("printer"), QStringLiteral("PDF,PDF,FILE:"),
                         azienda_.cartellaWindows() + QStringLiteral("/VASTRO.INI"));
        form = std::make_unique<FrmVbStBo>();
        ASSERT_TRUE(form->Form_Load());
        ASSERT_TRUE(testing::attiva(form.get()));
        registro = ui::UiRecorder();
    }
    void TearDown() override { form.reset(); }

    template <class T = QLineEdit>
    T* c(const char* nome) { return form->findChild<T*>(QString::fromLatin1(nome)); }
    QAbstractButton* b(const char* nome) { return c<QAbstractButton>(nome); }

    // Types into a field and leaves it with Tab.
    void scrivi(const char* nome, const QString& testo)
    {
        QLineEdit* e = c(nome);
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, testo);
        QTest::keyClick(e, Qt::Key_Tab);
    }

    testing::TempCompany azienda_;
    ui::UiRecorder registro;
    ui::ScopedUi usa{registro};
    ui::RecordingPrinterSystem stampanti;
    ui::ScopedPrinterSystem usaStampanti{stampanti};
    std::unique_ptr<FrmVbStBo> form;
};

TEST_F(FormTest, StartUpStateAndTheKindOfDocument)
{
    EXPECT_TRUE(b("tstampa_0")->isChecked());
    EXPECT_TRUE(c<QCheckBox>("SoloArtVino")->isChecked());
    EXPECT_FALSE(c("RegIvaV")->isEnabled());
    EXPECT_EQ(c("Modulo")->text(), QStringLiteral("000"));
    EXPECT_EQ(c<QComboBox>("ComboDepositi")->count(), 2);
    EXPECT_TRUE(form->documenti().CodDepSel.isEmpty());

    b("TipoDoc_1")->click();
    EXPECT_TRUE(c("RegIvaV")->isEnabled());
    EXPECT_FALSE(c("NumeroFattura")->isEnabled());
    EXPECT_EQ(c("RegIvaV")->text(), QStringLiteral("01"));
    EXPECT_EQ(c<QLabel>("Deposito_2")->text(), QStringLiteral("N. Fatt."));
    scrivi("RegIvaV", QStringLiteral("5"));
    EXPECT_EQ(c("RegIvaV")->text(), QStringLiteral("05"));
    scrivi("RegIvaV", QString());
    EXPECT_EQ(c("RegIvaV")->text(), QStringLiteral("01"));

    b("tstampa_2")->click();
    EXPECT_FALSE(c("Gruppo")->isEnabled());
    EXPECT_FALSE(c<QCheckBox>("SoloArtVino")->isEnabled());
    EXPECT_FALSE(c<QCheckBox>("SoloArtVino")->isChecked());
    // Labels ticked and left go back to the DAA with its selections.
    c<QCheckBox>("Etichette")->setFocus();
    c<QCheckBox>("Etichette")->click();
    c("Modulo")->setFocus();
    EXPECT_TRUE(b("tstampa_0")->isChecked());
    EXPECT_TRUE(c<QCheckBox>("SoloArtVino")->isChecked());
}

TEST_F(FormTest, TheFormLiesBelowItsMenuBar)
{
    auto* menu = form->findChild<QMenuBar*>();
    ASSERT_TRUE(menu);
    ASSERT_GT(menu->height(), 0);
    for (QWidget* w : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != menu && w->isVisible()) {
            EXPECT_GT(w->y(), menu->geometry().bottom()) << w->objectName().toStdString();
        }
}

TEST_F(FormTest, FieldsNormaliseAndCheckWhatIsTyped)
{
    c("AlfaBolla")->setFocus();
    QTest::keyClicks(c("AlfaBolla"), QStringLiteral("a1"));
    EXPECT_EQ(c("AlfaBolla")->text(), QStringLiteral("A"));
    QTest::keyClicks(c("NumeroBolla"), QStringLiteral("1x"));
    EXPECT_EQ(c("NumeroBolla")->text(), QStringLiteral("1"));
    // Digits go in at the cursor, over a selection, up to the field's length, as edits.
    QSignalSpy modifiche(c("NumeroBolla"), &QLineEdit::textEdited);
    QTest::keyClicks(c("NumeroBolla"), QStringLiteral("2345678"));
    EXPECT_EQ(c("NumeroBolla")->text(), QStringLiteral("123456"));
    c("NumeroBolla")->setSelection(1, 2);
    QTest::keyClick(c("NumeroBolla"), Qt::Key_9, Qt::KeypadModifier);
    EXPECT_EQ(c("NumeroBolla")->text(), QStringLiteral("19456"));
    EXPECT_EQ(modifiche.size(), 6);
    c("NumeroBolla")->setText(QStringLiteral("1"));
    EXPECT_EQ(registro.lines(), (QStringList{QStringLiteral("BEEP"), QStringLiteral("BEEP")}));
    registro = ui::UiRecorder();

    scrivi("NumeroBolla", QStringLiteral("1"));
    EXPECT_EQ(c<QLabel>("Cod_Cli")->text(), QStringLiteral("000123"));
    EXPECT_EQ(c<QComboBox>("ComboDepositi")->currentIndex(), 1);
    EXPECT_EQ(c("DataFattura")->displayText(), QStringLiteral("29/11/2026"));

    scrivi("Modulo", QStringLiteral("0"));
    EXPECT_EQ(c("Modulo")->text(), QStringLiteral("000"));
    EXPECT_EQ(registro.lines().size(), 2);  // no module in this company
    registro = ui::UiRecorder();
    scrivi("Modulo", QStringLiteral("5"));
    EXPECT_EQ(c("Modulo")->text(), QStringLiteral("500"));
    EXPECT_TRUE(b("dstampa_0")->hasFocus());

    registro = ui::UiRecorder();
    c("DataFattura")->setFocus();
    c("DataFattura")->setText(QStringLiteral("31/02/2026"));
    QTest::keyClick(c("DataFattura"), Qt::Key_Tab);
    EXPECT_EQ(registro.lines(), QStringList{QStringLiteral("BOX\tVELMPDOC\tnone\tOK\tData Fattura errata")});
    EXPECT_TRUE(c("DataFattura")->hasFocus());
}

TEST_F(FormTest, GroupAndSubgroupChecks)
{
    scrivi("Gruppo", QStringLiteral("VI"));
    EXPECT_EQ(c<QLabel>("descr_Gruppo")->text().trimmed(), QStringLiteral("Vini"));
    EXPECT_TRUE(c("Sottogruppo")->isEnabled());
    EXPECT_TRUE(c("Sottogruppo")->hasFocus());
    EXPECT_FALSE(c<QCheckBox>("EsclusoGruppoMerc")->isEnabled());
    QTest::keyClick(c("Sottogruppo"), Qt::Key_Tab);
    EXPECT_FALSE(c("Sottogruppo")->isEnabled());
    EXPECT_FALSE(c<QCheckBox>("EsclusoGruppoMerc")->isEnabled());

    scrivi("Gruppo", QStringLiteral("XX"));
    EXPECT_EQ(registro.lines(), QStringList{QStringLiteral("BOX\tAnagrafica articoli - Gruppo merceologico\texclamation\tOK\t"
                                                           "Codice inesistente. Gruppo merceologico")});
    EXPECT_TRUE(c("Gruppo")->hasFocus());
}

TEST_F(FormTest, TheDocoFormOffersItsFirstItemsAndStoresThem)
{
    scrivi("AlfaBolla", QStringLiteral("A"));
    scrivi("NumeroBolla", QStringLiteral("1"));
    b("tstampa_3")->click();
    testing::quandoModale([](QWidget* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("ParDoco"));
        EXPECT_EQ(d->findChild<QComboBox*>(QStringLiteral("Prodotto"))->currentText(), QStringLiteral("01 - Uve Fresche"));
        d->findChild<QLineEdit*>(QStringLiteral("Destinatario_2"))->setText(QStringLiteral("Autocarro"));
        d->findChild<QComboBox*>(QStringLiteral("ZonaViticola"))->setEditText(QStringLiteral("C II"));
        d->findChild<QPushButton*>(QStringLiteral("CmdOK"))->click();
    });
    b("AltriDati")->click();
    const auto& dati = form->documenti().DatiTrasporto;
    EXPECT_EQ(dati[16], QStringLiteral("Autocarro"));
    EXPECT_EQ(dati[23], QStringLiteral("01 - Uve Fresche"));
    EXPECT_EQ(dati[24], QStringLiteral("C II"));
    EXPECT_EQ(dati[25], QStringLiteral("0 - Il Prodotto non è stato oggetto di alcuna manipolazione "));
    EXPECT_EQ(dati[15], QStringLiteral("29/11/2026"));
}

// The labels a run of notes keeps changing remember their measures: each text, shown again or in
// another font, must still ask for the room a label of its kind needs for it.
TEST_F(FormTest, ChangingLabelsAskForTheRoomOfTheirText)
{
    const QStringList testi{QStringLiteral("Breve"), QStringLiteral("Enoteca con una ragione sociale lunga e larga, s.r.l."),
                            QString(), QStringLiteral("Breve"), QStringLiteral("Caffè & Cantina € 5\tfine   "),
                            QStringLiteral("<b>Grassetto</b> che si allunga oltre la larghezza minima"),
                            QStringLiteral("שלום עולם, una riga da destra che si allunga"), QStringLiteral("Due\nrighe")};
    auto* pannello = c<ui::StatusPanel>("pannello");
    auto* cliente = c<QLabel>("Descr_Cli");
    ASSERT_TRUE(pannello && cliente);
    ui::StatusPanel pannelloDiProva(form.get());
    QLabel* clienteDiProva = descrizione(form.get(), "prova", 280);
    const auto confronta = [&](const QString& testo) {
        pannello->setCaption(testo);
        pannelloDiProva.setCaption(testo);
        cliente->setText(testo);
        clienteDiProva->setText(testo);
        EXPECT_EQ(pannello->sizeHint(), pannelloDiProva.sizeHint()) << testo.toStdString();
        EXPECT_EQ(pannello->minimumSizeHint(), pannelloDiProva.minimumSizeHint()) << testo.toStdString();
        EXPECT_EQ(cliente->sizeHint(), clienteDiProva->sizeHint()) << testo.toStdString();
        EXPECT_EQ(cliente->minimumSizeHint(), clienteDiProva->minimumSizeHint()) << testo.toStdString();
    };
    for (const QString& t : testi)
        confronta(t);
    QFont grande = form->font();
    grande.setPointSize(grande.pointSize() * 2);
    form->setFont(grande);
    confronta(testi[1]);
    EXPECT_GT(cliente->sizeHint().width(), 280);
}

// A text that needs more room gets it and gives it back; one that fits where the last one stood
// lays nothing out again.
TEST_F(FormTest, LabelsMakeRoomForALongTextAndGiveItBack)
{
    auto* pannello = c<ui::StatusPanel>("pannello");
    auto* cliente = c<QLabel>("Descr_Cli");
    ASSERT_TRUE(pannello && cliente);
    struct Conta : QObject {
        int richieste = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            richieste += e->type() == QEvent::LayoutRequest;
            return false;
        }
    } conta;
    form->installEventFilter(&conta);
    const auto assesta = [] { QCoreApplication::processEvents(); QCoreApplication::processEvents(); };
    pannello->setCaption(QStringLiteral("Breve"));
    cliente->setText(QStringLiteral("Cliente"));
    assesta();
    const int minima = form->minimumWidth(), suggerita = form->layout()->sizeHint().width();
    const QString lunga = QStringLiteral("Una riga di aiuto che non finisce mai ").repeated(8);
    // The panel's text sets the form's least width; the customer's, its own column's wish.
    pannello->setCaption(lunga);
    assesta();
    EXPECT_GE(form->minimumWidth(), pannello->minimumSizeHint().width());
    EXPECT_GE(pannello->width(), pannello->minimumSizeHint().width());
    pannello->setCaption(QStringLiteral("Breve"));
    assesta();
    EXPECT_EQ(form->minimumWidth(), minima);
    EXPECT_EQ(form->layout()->sizeHint().width(), suggerita);
    cliente->setText(lunga);
    assesta();
    EXPECT_GT(form->layout()->sizeHint().width(), cliente->sizeHint().width());
    cliente->setText(QStringLiteral("Cliente"));
    assesta();
    EXPECT_EQ(form->layout()->sizeHint().width(), suggerita);
    conta.richieste = 0;
    pannello->setCaption(QStringLiteral("Un altro aiuto"));
    cliente->setText(QStringLiteral("Cliente 2"));
    assesta();
    EXPECT_EQ(conta.richieste, 0);
    EXPECT_TRUE(cliente->isVisible());
}

}  // namespace
}  // namespace cellarix::velmpdoc
