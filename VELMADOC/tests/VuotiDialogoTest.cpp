// The empties dialog offscreen, for what only it shows: the customer's balances with the contract's
// prices, the totals in money decimals, the typed quantities as the boxes commit them, the grid
// scrolled with the arrow keys, the restore, and the confirmation that refuses a date the store
// could not take.
#include "VELMADOC/forms/vuotidoc.h"

#include "platform/db/Database.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/StatusPanel.h"
#include "platform/ui/UiRecorder.h"
#include "shared/config/Configurazione.h"
#include "shared/host/Librerie.h"
#include "testing/Applicazione.h"
#include "testing/TempCompany.h"
#include "vuoti/DbVuoti.h"
#include "vuoti/Servizi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

// It stays in the global namespace because QString lives there and GoogleTest finds PrintTo
// through the namespace of the argument's type. Inside cellarix it would not be found, and
// failures would show no readable text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmadoc {
namespace {

// The same handle has to be used to start the libraries, open the contracts, build the dialog and
// close the libraries again.
constexpr qintptr kH = 5150;

// Each test gets its own company, empties database and document quantities, and opens the dialog
// itself through apri, so that it can first change the document state or the customer. The dialog
// keeps pointers to the database and to the quantities, and so must go before them.
class Dialogo : public ::testing::Test {
protected:
    // Runs before the first fixture object is built, so the members that need a Qt application
    // already find one.
    static void SetUpTestSuite() { testing::ensureApp("VELMADOC"); }

    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        // The contract prices the bottle, whose code is shorter than the longest, and the crate on
        // lines 001 and 002; line 004 lies past the missing 003.
        QString errore;
        ASSERT_TRUE(azienda.carica(R"({"type": "RecFile63", "CodContratto": "CONTR", "RigaContratto": "001", "CodArt": "BT", "ValoreRigaContratto": 0.9}
{"type": "RecFile63", "CodContratto": "CONTR", "RigaContratto": "002", "CodArt": "CASSA", "ValoreRigaContratto": 3}
{"type": "RecFile63", "CodContratto": "CONTR", "RigaContratto": "004", "CodArt": "CASSA", "ValoreRigaContratto": 9}
)",
                                   &errore))
            << errore.toStdString();
        // The libraries are started before the contracts file is opened on the same handle; the
        // dialog reads the contract prices through it.
        ASSERT_NE(InizializzaLibrerie(kH), 0);
        ASSERT_GE(host::AperturaFile(kH, host::file::CONTRATTI, 2), 0);
        servizivuoti::CreaDbVuoti(PercorsoDbVuoti());
        db = servizivuoti::ApriDbVuoti(PercorsoDbVuoti());
        // After code and description come two prices. The contract takes the place of the first,
        // while the second is still the one behind vpv_totale.
        db->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('BT','Bottiglia',0.15,0.3)"));
        db->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('CASSA','Cassa 6',2.5,4)"));
        // V03 to V10 bring the table to ten kinds, two more than the eight rows of the grid, so
        // that there is something to scroll.
        for (int i = 3; i <= 10; ++i)
            db->execute(QStringLiteral("INSERT INTO tabvuoti VALUES (?,?,1,2)"),
                        {QStringLiteral("V%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Vuoto %1").arg(i)});
        db->execute(QStringLiteral("INSERT INTO posvuoticli ([codcli],[rifbollereso1],[data ultimo reso],"
                                   "[addebito cauzioni],[Codice Contratto],[Gestione Premi],[Stampa Premi],"
                                   "[Importo Premi]) VALUES ('000012','nota',datevalue('01/02/2024'),'N','CONTR','N','N',0)"));
        // The crate starts with a previous balance of 10 and 1 other return; the bottle has no
        // stored balance and counts from zero.
        db->execute(QStringLiteral("INSERT INTO posvuotivuo VALUES ('000012','CASSA',10,1,0)"));
        // The window holds the customer as 12, while the store is keyed by six digits: the dialog
        // has to pad the code to find the rows.
        controllo.impostaCampo(225, QStringLiteral("12"));
        // The quantities are added in the opposite order to the grid's, so they must be matched to
        // their lines by code and not by position.
        vettore.aggiungi(QStringLiteral("CASSA"), 5);
        vettore.aggiungi(QStringLiteral("BT"), 7);
        servizivuoti::NDecValori = 0;  // as a row that opened no other dialog leaves it
    }

    void TearDown() override
    {
        // The dialog goes first, while the database it points to is still open; the libraries are
        // closed last.
        dialogo.reset();
        db->close();
        TerminaLibrerie(kH);
    }

    vuotidoc& apri(int16_t StatoDocumento = 0)
    {
        DocumentoVuoti d{kH, control::kFinestraDocumento, 0, 0, StatoDocumento, &vettore, db.get(),
                         QStringLiteral("VELMADOC"), [](const QString& c) { return QStringLiteral("Cliente ") + c; }};
        dialogo = std::make_unique<vuotidoc>(d);
        // Form_Load fills the grid and may refuse, so it comes before the window is shown. The
        // events are then processed to let the focus settle before a test looks at it.
        EXPECT_TRUE(dialogo->Form_Load());
        EXPECT_TRUE(testing::attiva(dialogo.get()));
        QCoreApplication::processEvents();
        return *dialogo;
    }
    template <class T = QLabel>
    QString testo(const QString& nome)
    {
        // Line edits are tried first, and T is the kind of widget expected otherwise. The name
        // must be that of an existing widget.
        if (auto* e = dialogo->findChild<QLineEdit*>(nome))
            return e->text();
        return dialogo->findChild<T*>(nome)->text();
    }
    QLineEdit* casella(const QString& nome) { return dialogo->findChild<QLineEdit*>(nome); }
    void scrivi(const QString& nome, const QString& t, Qt::Key tasto = Qt::Key_Tab)
    {
        // Real key strokes are used because the value is committed as the box is left, which
        // setText alone would not bring about. The old text is selected so that typing replaces
        // it; an empty text has no keys to send, so Backspace deletes the selection.
        QLineEdit* c = casella(nome);
        c->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        c->selectAll();
        if (t.isEmpty())
            QTest::keyClick(c, Qt::Key_Backspace);
        else
            QTest::keyClicks(c, t);
        QTest::keyClick(c, tasto);
        QCoreApplication::processEvents();
    }
    void premi(const char* nome)
    {
        dialogo->findChild<QPushButton*>(QString::fromLatin1(nome))->click();
        QCoreApplication::processEvents();
    }

    testing::TempCompany azienda;
    ui::UiRecorder registro;
    ui::ScopedUi usa{registro};
    control::Vasocx32 controllo;
    std::unique_ptr<db::Database> db;
    VettoreVuoti vettore;
    std::unique_ptr<vuotidoc> dialogo;
};

TEST_F(Dialogo, TheCustomersLinesShowTheContractPricesAndMoneyTotals)
{
    apri();
    EXPECT_EQ(testo(QStringLiteral("codice_cliente")), QStringLiteral("000012"));
    EXPECT_EQ(testo(QStringLiteral("ragione_sociale")), QStringLiteral("Cliente 000012"));
    EXPECT_EQ(testo(QStringLiteral("descr_0")), QStringLiteral("BT   -Bottiglia"));
    EXPECT_EQ(testo(QStringLiteral("pzcauz_0")), QStringLiteral("0,9"));
    EXPECT_EQ(testo(QStringLiteral("pzcauz_1")), QStringLiteral("3"));
    EXPECT_EQ(testo(QStringLiteral("presi_1")), QStringLiteral("      5"));
    EXPECT_EQ(testo(QStringLiteral("prec_1")), QStringLiteral("     10"));
    EXPECT_EQ(testo(QStringLiteral("totresi_1")), QStringLiteral("      1"));
    // Previous 10 plus delivered 5 less other returns 1 makes 14.
    EXPECT_EQ(testo(QStringLiteral("diff_1")), QStringLiteral("14"));
    // Ten lines in eight rows leave two steps to scroll.
    EXPECT_EQ(dialogo->findChild<QScrollBar*>(QStringLiteral("barra"))->maximum(), 2);
    // The first returned box takes the focus and the totals are worked out: 7 × 0,9 + 14 × 3, in
    // money decimals although nothing set them before.
    EXPECT_TRUE(casella(QStringLiteral("resi_0"))->hasFocus());
    EXPECT_EQ(testo(QStringLiteral("vpc_totale")), QStringLiteral("48,3"));
    // The second total uses the table's other price, which the contract doesn't touch: 7 × 0,3 +
    // 14 × 4 = 58,1.
    EXPECT_EQ(testo(QStringLiteral("vpv_totale")), QStringLiteral("58,1"));
}

TEST_F(Dialogo, TypedQuantitiesAreCommittedEvenWhenTheGridScrollsAndRestoreBringsBackTheStore)
{
    apri();
    // Halves go to the even number, so 1.5 and 2.5 both give 2. An empty box counts as 0, a
    // negative quantity is kept, and of a text that only begins with a number that beginning is
    // taken: 12abc gives 12.
    const std::pair<const char*, const char*> casi[] = {
        {"1.5", "      2"}, {"2.5", "      2"}, {"-4", "     -4"}, {"", "      0"}, {"12abc", "     12"}};
    for (const auto& [scritto, mostrato] : casi) {
        scrivi(QStringLiteral("presi_0"), QString::fromLatin1(scritto));
        EXPECT_EQ(testo(QStringLiteral("presi_0")), QString::fromLatin1(mostrato)) << scritto;
    }
    EXPECT_EQ(testo(QStringLiteral("diff_0")), QStringLiteral("12"));
    // A value typed in the last row and carried off by Down reaches its line.
    scrivi(QStringLiteral("resi_7"), QStringLiteral("5"), Qt::Key_Down);
    EXPECT_EQ(dialogo->findChild<QScrollBar*>(QStringLiteral("barra"))->value(), 1);
    EXPECT_EQ(dialogo->risultato.RigheVuoti[7].Resi, 5);
    EXPECT_EQ(testo(QStringLiteral("descr_7")), QStringLiteral("V09  -Vuoto 9"));

    auto* ripristina = dialogo->findChild<QPushButton*>(QStringLiteral("ripristina"));
    EXPECT_TRUE(ripristina->isEnabled());
    EXPECT_EQ(ripristina->property("immagine").toString(), QStringLiteral("ripr_en.bmp"));
    // No bitmaps in the program folder: the style's restore picture, never an empty button.
    EXPECT_FALSE(ripristina->icon().isNull());
    premi("ripristina");
    // The 7 is the bottle's quantity on the document. Seeing it in row 0 also shows that the grid
    // is back at the top: one step down, this box would show the crate's 5.
    EXPECT_EQ(testo(QStringLiteral("presi_0")), QStringLiteral("      7"));
    EXPECT_EQ(testo(QStringLiteral("pzcauz_0")), QStringLiteral("0,9"));
    EXPECT_EQ(dialogo->risultato.RigheVuoti[7].Resi, 0);
    EXPECT_EQ(ripristina->property("immagine").toString(), QStringLiteral("ripr_dis.bmp"));
    EXPECT_FALSE(ripristina->icon().isNull());
}

TEST_F(Dialogo, TheConfirmationRefusesADateTheStoreCouldNotTake)
{
    apri();
    auto* data = casella(QStringLiteral("data_ultimo_reso"));
    EXPECT_EQ(data->text(), QStringLiteral("01/02/2024"));
    // setText gets a day that doesn't exist past the typing, so it's the confirmation that has to
    // find it: the dialog stays open and the message names the date.
    data->setText(QStringLiteral("31/02/2024"));
    premi("conferma");
    EXPECT_TRUE(dialogo->isVisible());
    ASSERT_FALSE(registro.lines().isEmpty());
    EXPECT_TRUE(registro.lines().last().contains(QStringLiteral("Data non valida: 31/02/2024")));
    data->setText(QStringLiteral("05/03/2024"));
    // The blanks around the note are trimmed, while the apostrophe must come through single, not
    // doubled as in an SQL text.
    casella(QStringLiteral("rifbolle2"))->setText(QStringLiteral("  dell'8  "));
    premi("conferma");
    EXPECT_EQ(dialogo->result(), QDialog::Accepted);
    const CalcoloVuoti& r = dialogo->risultato;
    EXPECT_EQ(r.DataUltimoReso, QStringLiteral("05/03/2024"));
    // The first note wasn't edited and comes back as it was loaded; the two results below it
    // follow from the N flags stored for the customer.
    EXPECT_EQ(r.RifBolleReso1, QStringLiteral("nota"));
    EXPECT_EQ(r.RifBolleReso2, QStringLiteral("dell'8"));
    EXPECT_FALSE(r.AddebitoCauzioni);
    EXPECT_EQ(r.CalcoloPremi, 0);
}

TEST_F(Dialogo, OnADocumentBeingChangedTheOtherReturnsAreNotCounted)
{
    apri(2);
    // 10 + 5 = 15: the other return of 1, which gives 14 on a new document, is left out.
    EXPECT_EQ(testo(QStringLiteral("diff_1")), QStringLiteral("15"));
    // In this state the focus goes to the confirmation, not to the first returned box as on a new
    // document.
    EXPECT_TRUE(dialogo->findChild<QPushButton*>(QStringLiteral("conferma"))->hasFocus());
    EXPECT_EQ(dialogo->findChild<ui::StatusPanel*>(QStringLiteral("pannello"))->caption(),
              QStringLiteral("Attenzione! La colonna [Altri Resi] non viene contabilizzata durante la variazione"));
}

TEST_F(Dialogo, AWindowWithoutCustomerIsRefused)
{
    controllo.impostaCampo(225, QString());
    DocumentoVuoti d{kH, control::kFinestraDocumento, 0, 0, 0, &vettore, db.get(), QStringLiteral("VELMADOC"), {}};
    // The dialog is built here and not through apri, which expects the load to succeed. The
    // refusal must come from Form_Load, with exactly one message.
    vuotidoc v(d);
    EXPECT_FALSE(v.Form_Load());
    ASSERT_EQ(registro.lines().size(), 1);
    EXPECT_TRUE(registro.lines()[0].contains(QStringLiteral("Operazione non consentita se non è stata selezionata")));
}

}  // namespace
}  // namespace cellarix::velmadoc
