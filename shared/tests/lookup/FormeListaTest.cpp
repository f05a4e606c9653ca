/*
 * Checks which article records belong to each of five lists, how a list line is laid out, and how
 * the modal list forms hand back the chosen line. The first two are tested on records in memory.
 * The form tests use a fixture that writes a few articles to file 1 of a temporary company, opens
 * a form through mostra and then looks at Scelta(1), where the forms leave their answer. That
 * element outlives a form, so the tests put an old answer in it first.
 */
#include "platform/host/RecordManager.h"
#include "shared/forms/ErroreSub.h"
#include "shared/lookup/FormeLista.h"
#include "shared/records/Records.h"
#include "shared/tests/TestSupport.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace cellarix;
using rec::Record;

namespace {

// Builds an article in memory without writing it; the defaults serve tests where description and
// capacity do not matter.
Record pseudo(const QString& codice, const QString& gruppo, const QString& sottogruppo,
              const QString& descr = QStringLiteral("descrizione"), float capacita = 0)
{
    using namespace rec::RecAngart;
    Record a(type);
    a.set(CodArt, codice);
    a.set(DescrArt, descr);
    a.set(GruppoMerc, gruppo);
    a.set(SottogruppoMerc, sottogruppo);
    a.set(Capacita, capacita);
    return a;
}

using L = ListaPseudoArticoli;

// The match is on group and subgroup together. A subgroup starting with R goes with CAT into the
// same list, and VUO is in two lists at once.
TEST(ListePseudoArticoli, EachListTakesItsOwnSubgroupsOfGroupTVExactly)
{
    const struct {
        const char* gruppo;
        const char* sottogruppo;
        std::initializer_list<L> liste;
    } casi[] = {
        {"TV", "CAT", {L::catvino}},
        {"TV", "R01", {L::catvino}},
        {"TV", "R  ", {L::catvino}},
        {"TV", "r01", {}},  // case-sensitive
        {"TV", "CAO", {}},  // oil categories belong to no list
        {"TV", "VUO", {L::contenit, L::vuoti}},
        {"TV", "CIV", {L::contriva}},
        {"TV", "CIA", {}},
        {"TV", "FRM", {L::TAB_FORM}},
        {"tv", "FRM", {}},
        {"TX", "CAT", {}},
        {"  ", "VUO", {}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.gruppo) + "/" + c.sottogruppo);
        const Record a = pseudo("X", c.gruppo, c.sottogruppo);
        // All five lists are tried on each row, so a record that turns up in a wrong list fails
        // just like one that is missing from its own.
        for (L lista : {L::catvino, L::contenit, L::vuoti, L::contriva, L::TAB_FORM}) {
            const bool atteso = std::find(c.liste.begin(), c.liste.end(), lista) != c.liste.end();
            EXPECT_EQ(elencato(lista, a), atteso) << int(lista);
        }
    }
}

// A line is 13 characters of code, " - " and 30 of description, 46 in all. TAB_FORM adds 10 for
// the capacity, which makes 56.
TEST(ListePseudoArticoli, LineHasCodeDescriptionAndRightAlignedCapacityAtFixedPlaces)
{
    const Record formato = pseudo("FRM075", "TV", "FRM", "Bottiglia 0,75", 0.75f);
    EXPECT_EQ(rigaLista(L::vuoti, formato), "FRM075        - Bottiglia 0,75                ");
    const QString riga = rigaLista(L::TAB_FORM, formato);
    ASSERT_EQ(riga.size(), 56);
    EXPECT_EQ(riga.mid(13, 3), " - ");
    EXPECT_EQ(riga.mid(16, 30), QString("Bottiglia 0,75").leftJustified(30));
    EXPECT_EQ(riga.right(10), "     0,750");

    // These values are exact in a float, so the three decimals carry no conversion error. The last
    // one would read 1.234.567,500, which is 13 characters.
    const struct {
        float capacita;
        const char* colonna;
    } capacita[] = {
        {0, "     0,000"},
        {1.5f, "     1,500"},
        {1234.5f, " 1.234,500"},
        {1234567.5f, "34.567,500"},  // wider than the column: its last 10 characters
    };
    for (const auto& c : capacita)
        EXPECT_EQ(rigaLista(L::TAB_FORM, pseudo("F", "TV", "FRM", "f", c.capacita)).right(10), c.colonna);

    // The full code and description widths, and a NUL of a field never written shown as a blank.
    Record lunghi = pseudo("ABCDEFGHIJKLM", "TV", "CAT", QString(30, u'd'));
    EXPECT_EQ(rigaLista(L::catvino, lunghi), "ABCDEFGHIJKLM - " + QString(30, u'd'));
    // The NULs go straight into the record image, over the 30 letters that pseudo stored as the
    // description.
    lunghi.image().replace(14, 30, QByteArray(30, '\0'));
    EXPECT_EQ(rigaLista(L::catvino, lunghi), "ABCDEFGHIJKLM - " + QString(30, u' '));
}

// Keeps file 1 open under its own handle during a test, so that the tests can also see whether a
// form disturbs the caller's files.
class FormeLista : public test::Azienda {
protected:
    static constexpr qintptr H = 21;

    // EXPECT instead of ASSERT, since a constructor cannot return early the way ASSERT does.
    FormeLista()
    {
        EXPECT_EQ(host::VBInit(H), 1);
        EXPECT_EQ(host::AperturaFile(H, 1, 2), 1);
        // Written out of code order, so a sorted list proves that the form orders it. "r01" and
        // VINO001 match no list and must stay out.
        for (const Record& a : {pseudo("R01", "TV", "R01", "Riserva"), pseudo("CAT02", "TV", "CAT", "Rosso"),
                                pseudo("CAT01", "TV", "CAT", "Bianco"), pseudo("r01", "TV", "r01", "minuscolo"),
                                pseudo("VINO001", "01", "A1 ", "Barolo"), pseudo("VUO1", "TV", "VUO", "Cassa"),
                                pseudo("F075", "TV", "FRM", "Bottiglia", 0.75f)}) {
            EXPECT_EQ(host::ScritturaRec32(H, 1, a.image()), 1);
            host::UnlockRec(H, 1, a.image(), 1);
        }
        // An empty answer later on then shows that the form cleared it, not that nothing was ever
        // there.
        Scelta(1) = QStringLiteral("risposta precedente");
    }
    ~FormeLista() override { host::VBEnd(H); }

    // Reads the list by its object name. The form need not be on screen, as the lines are there
    // once it is constructed.
    static QStringList righe(QWidget* form)
    {
        QStringList r;
        auto* lista = form->findChild<QListWidget*>("lista");
        for (int i = 0; i < lista->count(); ++i)
            r << lista->item(i)->text();
        return r;
    }

    // Shows the form modally; azione works it once it is up and must close it.
    void mostra(FormListaPseudoArticoli& form, std::function<void(QWidget*)> azione)
    {
        // Must be set up before exec, which blocks until the form closes; the action runs from
        // inside that call.
        test::quandoModale([azione](QWidget* f) {
            azione(f);
            // Without this, a form that its action fails to close would keep exec from returning
            // and hang the whole run.
            if (f->isVisible()) {
                ADD_FAILURE() << "the form is still open";
                static_cast<QDialog*>(f)->done(QDialog::Rejected);
            }
        });
        form.exec();
    }
};

TEST_F(FormeLista, ListInCodeOrderAndEnterTakesTheFirstLineHighlighted)
{
    catvino form;
    EXPECT_EQ(form.windowTitle(), "Lista Categorie vino");
    QStringList elencate;
    mostra(form, [&](QWidget* f) {
        // The lines are read first because the key press closes the form.
        elencate = righe(f);
        QTest::keyClick(f->findChild<QListWidget*>("lista"), Qt::Key_Return);
    });
    EXPECT_EQ(elencate, (QStringList{"CAT01         - " + QString("Bianco").leftJustified(30),
                                     "CAT02         - " + QString("Rosso").leftJustified(30),
                                     "R01           - " + QString("Riserva").leftJustified(30)}));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Scelta(1), elencate.first());

    // The form opened and closed the article master under its own handle: the caller's stays open.
    QByteArray articolo = pseudo("VUO1", "", "").image();
    EXPECT_GT(host::LetturaEqRec32(H, 1, 1, articolo, 0), 0);
}

TEST_F(FormeLista, EachWayOfClosingSetsTheAnswer)
{
    // F075 is the one FRM article on file, so whichever way a line is chosen, this is the answer.
    const QString formato = "F075          - " + QString("Bottiglia").leftJustified(30) + "     0,750";
    const struct {
        const char* come;
        std::function<void(QWidget*)> azione;
        QString scelta;
    } casi[] = {
        {"ok", [](QWidget* f) { f->findChild<QPushButton*>("ok")->click(); }, formato},
        {"double click",
         [](QWidget* f) {
             auto* lista = f->findChild<QListWidget*>("lista");
             const QRect r = lista->visualItemRect(lista->item(0));
             // Mouse events of an item view go to its viewport. The press comes first because the
             // view takes a double click as such only on the item pressed before.
             QTest::mousePress(lista->viewport(), Qt::LeftButton, {}, r.center());
             QTest::mouseRelease(lista->viewport(), Qt::LeftButton, {}, r.center());
             QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, r.center());
         },
         formato},
        {"cancel", [](QWidget* f) { f->findChild<QPushButton*>("cancel")->click(); }, ""},
        {"Esc on the ok button", [](QWidget* f) { QTest::keyClick(f->findChild<QPushButton*>("ok"), Qt::Key_Escape); }, ""},
        // No earlier answer may survive a form closed without a choice.
        {"close box", [](QWidget* f) { f->close(); }, ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.come);
        // The previous round has overwritten the answer, so the old one is put back for each case.
        Scelta(1) = QStringLiteral("risposta precedente");
        TAB_FORM form;
        mostra(form, c.azione);
        EXPECT_EQ(Scelta(1), c.scelta);
    }
}

TEST_F(FormeLista, EscAfterMovingTheHighlightStillGivesNothing)
{
    catvino form;
    QString evidenziata;
    mostra(form, [&](QWidget* f) {
        auto* lista = f->findChild<QListWidget*>("lista");
        QTest::keyClick(lista, Qt::Key_Down);
        // Noted before Esc closes the form; it proves that the highlight had really moved to the
        // second line.
        evidenziata = lista->currentItem()->text();
        QTest::keyClick(lista, Qt::Key_Escape);
    });
    EXPECT_TRUE(evidenziata.startsWith("CAT02"));
    EXPECT_EQ(Scelta(1), "");
}

TEST_F(FormeLista, SameEmptiesInBothListsAndAnEmptyListAnswersNothing)
{
    vuoti v;
    contenit c;
    // Both lists take subgroup VUO, and the fixture wrote one such article.
    EXPECT_EQ(righe(&v), righe(&c));
    EXPECT_EQ(righe(&v).size(), 1);
    EXPECT_EQ(v.windowTitle(), "Lista Vuoti");
    EXPECT_EQ(c.windowTitle(), "Lista Contenitori");

    contriva form;  // no sales tax stamp on file
    EXPECT_EQ(form.windowTitle(), "Contrassegni IVA vendite");
    // Ok with no line to take must still close the form and clear the answer left by the fixture.
    mostra(form, [](QWidget* f) { f->findChild<QPushButton*>("ok")->click(); });
    EXPECT_TRUE(righe(&form).isEmpty());
    EXPECT_EQ(Scelta(1), "");
}

// Both the last valid element and the first index beyond each end are tried.
TEST(SceltaArray, ElementsZeroToTenAndRunTimeError9Beyond)
{
    Scelta(10) = QStringLiteral("ultimo");
    EXPECT_EQ(Scelta(10), "ultimo");
    for (int indice : {-1, 11}) {
        try {
            Scelta(indice);
            // Reached only when the index was accepted, so the missing exception counts as a
            // failure.
            ADD_FAILURE() << indice;
        } catch (const ErroreEsecuzione& e) {
            EXPECT_EQ(e.numero(), 9);
        }
    }
}

}  // namespace
