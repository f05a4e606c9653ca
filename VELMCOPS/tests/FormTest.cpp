// The production window offscreen, for what only its grid shows: the exploded rows with their
// quantities, losses, values and stock, the hand editing of the rows, and the value prompt left.
#include "VELMCOPS/Cantina.h"
#include "VELMCOPS/forms/Form16.h"
#include "platform/ui/UiRecorder.h"
#include "shared/config/Configurazione.h"
#include "testing/Applicazione.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmcops {
namespace {

class Produzione : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensureApp("VELMCOPS"); }

    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMCOPS/tests/data/azienda.jsonl"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString errore;
        ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
        stato() = Stato{};
        stato().hWndSessione = 4242;
        stato().FileParametri = QDir(azienda.cartellaArchivi()).filePath(QStringLiteral("VE___PRW.TXT"));
        ScriviStringaIni(sezione::Imbottigliamento, chiave::Sfrido, QStringLiteral("2,00"), stato().FileParametri);
        form = std::make_unique<Form16>();
        ASSERT_TRUE(form->Form_Load());
        ASSERT_TRUE(testing::attiva(form.get()));
    }

    void TearDown() override { form.reset(); }

    QLineEdit* campo(const char* nome) { return form->findChild<QLineEdit*>(QString::fromLatin1(nome)); }
    QTableWidget* griglia() { return form->findChild<QTableWidget*>(QStringLiteral("Grid1")); }

    // Types into a field and leaves it with Tab, as the user would.
    void scrivi(const char* nome, const QString& t)
    {
        QLineEdit* c = campo(nome);
        c->setFocus(Qt::MouseFocusReason);
        c->selectAll();
        QTest::keyClicks(c, t);
        QTest::keyClick(c, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    void premi(const char* nome)
    {
        form->findChild<QPushButton*>(QString::fromLatin1(nome))->click();
        QCoreApplication::processEvents();
    }

    QStringList righe()
    {
        QStringList r;
        for (int i = 0; i < griglia()->rowCount(); ++i) {
            QStringList celle;
            for (int c = 0; c < 8; ++c)
                celle << (c == 2 ? griglia()->item(i, c)->text().trimmed() : griglia()->item(i, c)->text());
            r << celle.join(u'|');
        }
        return r;
    }

    testing::TempCompany azienda;
    ui::UiRecorder registro;
    ui::ScopedUi usa{registro};
    std::unique_ptr<Form16> form;
};

TEST_F(Produzione, ExplosionFillsTheGridAndRowsAreEditedByHand)
{
    // The letter of the bottles' formula is asked once: 1 per bottle.
    testing::quandoModale([](QWidget* d) {
        auto* q = d->findChild<QLineEdit*>(QStringLiteral("QtaSost"));
        q->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(q, QStringLiteral("1"));
        d->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    });
    scrivi("cod_p_0", QStringLiteral("BOT075"));
    scrivi("QTA_0", QStringLiteral("100"));
    ASSERT_TRUE(testing::attiva(form.get()));  // the window is active again once the dialog has gone
    // The wine takes the fixed waste, cut to whole litres as its quantity is whole; the bottles are
    // valued at their average cost on the deposit and show its stock; a component without progressives
    // shows none.
    EXPECT_EQ(righe(), (QStringList{QStringLiteral("001|VINOCOMP|Rosso per imbottigliare|LT|75,00000|1,00000|150,00|0,00000"),
                                    QStringLiteral("002|VETRO075|Bottiglia vetro 0,75|NR|100,00000|0,00000|30,00|400,00000"),
                                    QStringLiteral("003|TAPPO|Tappo sughero|NR|100,00000|0,00000|10,00|0,00000")}))
        << registro.lines().join(u'\n').toStdString();

    // A row chosen fills the fields; "&VAR" writes them back; "&INS" adds a row numbered after the
    // grid's rows; "&CAN" takes the chosen row away.
    griglia()->setCurrentCell(1, 0);
    Q_EMIT griglia()->clicked(griglia()->model()->index(1, 0));
    EXPECT_EQ(campo("ARTICOLO")->text(), QStringLiteral("VETRO075"));
    scrivi("ARTICOLO", QStringLiteral("VETRO075"));
    scrivi("QTA_UTI", QStringLiteral("98"));
    scrivi("PERDITE", QStringLiteral("2"));
    EXPECT_EQ(campo("CST_ST")->text(), QStringLiteral("30,00"));
    premi("CmdArt_1");
    EXPECT_EQ(righe().value(1), QStringLiteral("002|VETRO075|Bottiglia vetro 0,75|NR|98,00000|2,00000|30,00|400,00000"));
    scrivi("ARTICOLO", QStringLiteral("TAPPO"));
    scrivi("QTA_UTI", QStringLiteral("5"));
    premi("CmdArt_0");
    EXPECT_EQ(righe().value(3), QStringLiteral("004|TAPPO|Tappo sughero|NR|5,00000||0,50|0,00000"))
        << registro.lines().join(u'\n').toStdString();
    Q_EMIT griglia()->clicked(griglia()->model()->index(0, 0));
    premi("CmdArt_2");
    EXPECT_EQ(righe().size(), 3);
    EXPECT_TRUE(righe().value(0).startsWith(QStringLiteral("002|")));
}

TEST_F(Produzione, LeavingTheValuePromptAbandonsTheExplosion)
{
    const struct {
        const char* come;
        std::function<void(QWidget*)> lascia;
    } casi[] = {
        {"Annulla",
         [](QWidget* d) {
             if (auto* annulla = d->findChild<QPushButton*>(QStringLiteral("Command2"))) {
                 annulla->click();
                 return;
             }
             ADD_FAILURE() << "the prompt has no Annulla";
             d->close();
         }},
        {"Esc", [](QWidget* d) { QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("QtaSost")), Qt::Key_Escape); }},
        {"close box", [](QWidget* d) { d->close(); }},
    };
    for (const auto& c : casi) {
        form = std::make_unique<Form16>();
        ASSERT_TRUE(form->Form_Load());
        ASSERT_TRUE(testing::attiva(form.get()));
        const auto daQui = [this, inizio = registro.lines().size()] { return registro.lines().mid(inizio).join(u'\n'); };
        // The first showing is left; any later one is the prompt coming back, or the explosion
        // repeated, and gets a value.
        int mostrato = 0;
        QPointer<QWidget> ultimo;
        QTimer sonda;
        sonda.setInterval(5);
        QObject::connect(&sonda, &QTimer::timeout, [&] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d || d == ultimo)
                return;
            ultimo = d;
            testing::attiva(d);
            if (++mostrato == 1) {
                c.lascia(d);
                return;
            }
            QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("QtaSost")), QStringLiteral("1"));
            d->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        });
        sonda.start();
        scrivi("NumeroDoc", QStringLiteral("7"));
        campo("DataDoc")->setText(QStringLiteral("15/03/2026"));
        scrivi("cod_p_0", QStringLiteral("BOT075"));
        scrivi("QTA_0", QStringLiteral("100"));
        EXPECT_EQ(mostrato, 1) << c.come;
        EXPECT_EQ(righe(), QStringList()) << c.come;
        EXPECT_TRUE(daQui().contains(QStringLiteral("Esplosione della distinta base annullata"))) << c.come << "\n" << daQui().toStdString();
        EXPECT_FALSE(daQui().contains(QStringLiteral("non può essere uguale a Zero"))) << c.come << "\n" << daQui().toStdString();
        // The run cannot be posted without a new explosion.
        premi("Command1");
        EXPECT_TRUE(daQui().contains(QStringLiteral("l'esplosione della distinta base è stata annullata")))
            << c.come << "\n" << daQui().toStdString();
        sonda.stop();
        form.reset();
    }
}

}  // namespace
}  // namespace cellarix::velmcops
