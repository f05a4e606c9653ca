// The article editor's form offscreen on a small company: browsing, the display of each kind of
// article with the fields its kind opens, saves the record manager refuses, the fields' leave checks
// around a box in front, and the code of the focused field checked before a save.
#include "VELMEDIT/forms/articoli.h"
#include "VELMEDIT/forms/articoli_comune.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/records/Records.h"
#include "testing/Applicazione.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmedit {
namespace {

class Form : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensureApp("VELMEDIT"); }

    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid());
        QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMEDIT/tests/data/azienda.jsonl"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString errore;
        ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
        ASSERT_TRUE(azienda.scriviFile(azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI"),
                                       {QStringLiteral("Disattiva_CodiceVuoto=NO"), QStringLiteral("Tipo_di_Installazione=0"),
                                        QStringLiteral("Attiva_Gestione_Vuoti=SI")}));
        form = std::make_unique<articoli>();
        ASSERT_TRUE(form->Form_Load());
        ASSERT_TRUE(testing::attiva(form.get()));
    }
    void TearDown() override
    {
        if (form)
            form->close();
        form.reset();
    }

    template <class T = QLineEdit>
    T* c(const char* nome) const
    {
        T* w = form->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    QString t(const char* nome) const
    {
        if (auto* l = form->findChild<QLabel*>(QString::fromLatin1(nome)))
            return l->text();
        return c(nome)->text();
    }
    bool on(const char* nome) const { return c<QWidget>(nome)->isEnabled(); }
    void clicca(const char* nome)
    {
        auto* b = c<QPushButton>(nome);
        b->setFocus(Qt::MouseFocusReason);
        b->click();
        QApplication::processEvents();
    }
    void scrivi(const char* nome, const QString& testo)
    {
        QLineEdit* w = c(nome);
        w->setFocus(Qt::TabFocusReason);
        w->selectAll();
        QTest::keyClicks(w, testo);
    }
    void tasto(const char* nome, Qt::Key k)
    {
        QWidget* w = c<QWidget>(nome);
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, k);
        QApplication::processEvents();
    }
    void apri(const QString& codice)
    {
        scrivi("codice_articolo", codice);
        tasto("codice_articolo", Qt::Key_Tab);
    }

    // The article as stored, or nullopt.
    std::optional<rec::Record> archiviato(const QString& codice) const
    {
        rec::Record a(rec::RecAngart::type);
        a.set(rec::RecAngart::CodArt, codice);
        if (host::LetturaEqRec32(articoli_comune::HandleSessione, host::file::ANGART, 1, a.image(), 0) < 0)
            return std::nullopt;
        return a;
    }
    // A new article under codice with its mandatory fields filled, the focus left in descr2.
    void nuovoCompleto(const QString& codice)
    {
        apri(codice);
        scrivi("descr1", QStringLiteral("Bianco nuovo"));
        scrivi("um_principale", QStringLiteral("BT"));
        scrivi("codice_iva", QStringLiteral("20"));
        scrivi("contrpart_ric", QStringLiteral("0102003"));
        c("descr2")->setFocus(Qt::TabFocusReason);
    }
    // The boxes shown since the last call.
    QStringList nuoveRighe()
    {
        const QStringList r = registro.lines().mid(letti_);
        letti_ = registro.lines().size();
        return r;
    }
    static QString box(const char* titolo, const char* testo)
    {
        return QStringLiteral("BOX\t") + QString::fromUtf8(titolo) + QStringLiteral("\texclamation\tOK\t") +
               QString::fromUtf8(testo);
    }

    testing::TempCompany azienda;
    ui::UiRecorder registro;
    std::optional<ui::ScopedUi> scope{std::in_place, registro};
    std::unique_ptr<articoli> form;
    qsizetype letti_ = 0;
};

TEST_F(Form, BrowsingBothWaysStopsAtTheEnds)
{
    EXPECT_TRUE(on("codice_articolo"));
    EXPECT_FALSE(on("nuovo"));
    EXPECT_FALSE(on("elimina"));
    EXPECT_TRUE(on("precedente"));
    EXPECT_TRUE(on("successivo"));
    const QStringList codici{"CAT001", "CV0750", "FRM0750", "FRM1500", "R01VINIF", "ROSSO0750", "VUO01", "VUO02"};
    clicca("successivo");
    QStringList visti{t("codice_articolo").trimmed()};
    EXPECT_FALSE(on("precedente"));
    while (on("successivo") && visti.size() < 20) {
        clicca("successivo");
        visti << t("codice_articolo").trimmed();
    }
    EXPECT_EQ(visti, codici);
    EXPECT_TRUE(on("precedente"));
    while (on("precedente") && visti.size() < 40) {
        clicca("precedente");
        visti.prepend(t("codice_articolo").trimmed());
    }
    EXPECT_EQ(visti.mid(0, 7), codici.mid(0, 7));
    EXPECT_EQ(t("codice_articolo").trimmed(), QStringLiteral("CAT001"));

    // From a new article the previous button starts at the last one.
    clicca("nuovo");
    clicca("precedente");
    EXPECT_EQ(t("codice_articolo").trimmed(), QStringLiteral("VUO02"));
    EXPECT_FALSE(on("successivo"));
    EXPECT_TRUE(registro.lines().isEmpty()) << registro.lines().join(u'\n').toStdString();
}

TEST_F(Form, AWineIsShownWithItsDescriptionsAndUnchanged)
{
    apri(QStringLiteral("ROSSO0750"));
    EXPECT_EQ(t("codice_articolo"), QStringLiteral("ROSSO0750    "));
    EXPECT_FALSE(on("codice_articolo"));
    EXPECT_EQ(t("descr1"), QStringLiteral("Rosso Colle"));
    EXPECT_EQ(t("descr2"), QStringLiteral("Annata 2023"));
    EXPECT_EQ(t("descr1_catvino"), QStringLiteral("Vino rosso DOC"));
    EXPECT_EQ(t("descr_gruppo"), QStringLiteral("Vini"));
    EXPECT_EQ(t("descr_sottogruppo"), QStringLiteral("Vini rossi"));
    EXPECT_EQ(t("moltiplicatore"), QStringLiteral("0,750"));
    EXPECT_EQ(t("Peso_lordo"), QStringLiteral("1,300"));
    EXPECT_EQ(t("codice_iva"), QStringLiteral("020"));
    EXPECT_EQ(t("descr_codiva"), QStringLiteral("Iva 20%"));
    EXPECT_EQ(t("descr_contrpart_ric"), QStringLiteral("Ricavi vendita vini"));
    EXPECT_EQ(t("descr_contriva_vend"), QStringLiteral("Contrassegno 0,75 "));
    EXPECT_EQ(t("descr_codice_vuoto"), QStringLiteral("Cassa 6 bottiglie "));
    EXPECT_EQ(t("Grad_Alcolica"), QStringLiteral("13,5"));
    EXPECT_EQ(t("Colore"), QStringLiteral("ROSSO"));
    EXPECT_EQ(t("pezzi_per_conf"), QStringLiteral("6"));
    EXPECT_TRUE(c<QCheckBox>("Articolo_Confezione")->isChecked());
    EXPECT_TRUE(on("elimina"));
    EXPECT_FALSE(on("ripristina"));
    EXPECT_EQ(QApplication::focusWidget(), c<QWidget>("descr1"));
    // Nothing changed, passing through the fields included: moving on asks nothing.
    tasto("codice_catvino", Qt::Key_Tab);
    tasto("moltiplicatore", Qt::Key_Tab);
    EXPECT_EQ(t("descr1_catvino").trimmed(), QStringLiteral("Vino rosso DOC"));
    EXPECT_FALSE(on("ripristina"));
    clicca("successivo");
    EXPECT_EQ(t("codice_articolo").trimmed(), QStringLiteral("VUO01"));
    EXPECT_TRUE(registro.lines().isEmpty()) << registro.lines().join(u'\n').toStdString();
}

TEST_F(Form, EachKindOpensItsOwnFields)
{
    const QList<const char*> campi{"codice_catvino", "um_principale", "moltiplicatore", "um_secondaria", "contriva_vend",
                                   "codice_vuoto", "codice_contenitore", "pezzi_per_conf", "Grad_Alcolica", "Litri_Bt",
                                   "Peso_lordo", "Articolo_Confezione"};
    struct Caso {
        const char* codice;
        const char* aperti;  // one character per field above
    };
    const Caso casi[] = {
        {"CAT001", "011000000000"},    // wine category: the units but the secondary, no wine data
        {"R01VINIF", "011000000000"},  // register category: as a wine category
        {"FRM0750", "001000000000"},   // bottle format: only its capacity
        {"CV0750", "010100000000"},    // tax stamp: the main and secondary unit
        {"VUO01", "010000000110"},     // empty: capacity and gross weight
        {"ROSSO0750", "111111111111"}, // ordinary article: everything
    };
    for (const Caso& k : casi) {
        clicca("nuovo");
        apri(QString::fromLatin1(k.codice));
        QString aperti;
        for (const char* campo : campi)
            aperti += on(campo) ? u'1' : u'0';
        EXPECT_EQ(aperti, QString::fromLatin1(k.aperti)) << k.codice;
    }
}

TEST_F(Form, ARefusedWriteIsReportedAndTheFormKeepsWhatWasTyped)
{
    apri(QStringLiteral("NUOVO1"));
    EXPECT_TRUE(on("descr1"));
    scrivi("descr1", QStringLiteral("Bianco nuovo"));
    scrivi("um_principale", QStringLiteral("BT"));
    scrivi("codice_iva", QStringLiteral("20"));
    scrivi("contrpart_ric", QStringLiteral("0102003"));
    // Another user stores an article under the same code meanwhile.
    ASSERT_TRUE(azienda.carica(R"({"type": "RecAngart", "CodArt": "NUOVO1", "DescrArt": "Di un altro"})"));
    registro.queueAnswer(ui::Answer::OK);
    clicca("nuovo");
    ASSERT_FALSE(registro.lines().isEmpty());
    EXPECT_EQ(registro.lines().last(),
              QStringLiteral("BOX\tANAGRAFICA ARTICOLI\texclamation\tOK\tL'articolo NUOVO1 non è stato scritto.\\n"
                             "Esiste già un articolo con questo codice."));
    EXPECT_EQ(t("descr1"), QStringLiteral("Bianco nuovo"));
    EXPECT_EQ(t("codice_articolo"), QStringLiteral("NUOVO1"));
    EXPECT_EQ(t("codice_iva"), QStringLiteral("020"));
}

TEST_F(Form, PreviousFromANewArticleNeverOverwritesAStoredOne)
{
    // A stored article with its package box ticked, then a new one: the cleared box is no change.
    apri(QStringLiteral("ROSSO0750"));
    clicca("nuovo");
    clicca("precedente");
    EXPECT_TRUE(registro.lines().isEmpty()) << registro.lines().join(u'\n').toStdString();
    EXPECT_EQ(t("codice_articolo").trimmed(), QStringLiteral("VUO02"));
    EXPECT_EQ(t("descr1"), QStringLiteral("Bottiglia 1 litro"));
}

TEST_F(Form, AFieldGivenTheFocusWhileABoxWasInFrontIsEnteredAndLeftWithItsCheck)
{
    const QString categoria = box("Categorie vino", "Categoria vino inesistente.");
    const QString unita =
        box("Anagrafica Articoli - Unità di misura secondaria", "L'Unità di misura principale è obbligatoria.");

    // The empty unit left for the category while a box is in front: the window comes back to the
    // category, which is entered then, and left with its check.
    apri(QStringLiteral("NUOVO1"));
    scrivi("descr1", QStringLiteral("Bianco nuovo"));
    QLineEdit* cat = c("codice_catvino");
    c("um_principale")->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(nuoveRighe(), QStringList());
    cat->setText(QStringLiteral("XX"));
    cat->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(nuoveRighe(), QStringList{unita});
    QTest::keyClick(cat, Qt::Key_Tab);
    EXPECT_EQ(nuoveRighe(), QStringList{categoria});
    EXPECT_EQ(cat->text(), QString());

    // The category entered, a box in front and the window back to it: no leave, no new entry.
    cat->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(cat, QStringLiteral("XX"));
    QFocusEvent via(QEvent::FocusOut, Qt::ActiveWindowFocusReason), ritorno(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(cat, &via);
    QApplication::sendEvent(cat, &ritorno);
    EXPECT_EQ(nuoveRighe(), QStringList());
    EXPECT_EQ(cat->text(), QStringLiteral("XX"));

    // The window given back to another field (a mandatory one named by a box): the category left
    // meanwhile is left first.
    c("descr1")->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(nuoveRighe(), QStringList{categoria});
    EXPECT_EQ(cat->text(), QString());
}

// The same form with the real boxes: modal, taking the window's focus while they are in front.
class FormConBox : public Form {
protected:
    void SetUp() override
    {
        scope.reset();
        Form::SetUp();
    }
    // Closes with Enter the next quanti boxes as each shows, keeping their texts.
    void chiudiBox(int quanti)
    {
        testing::quandoModale([this, quanti](QWidget* m) {
            auto* box = qobject_cast<QMessageBox*>(m);
            visti << (box ? box->text() : QStringLiteral("(no box)"));
            QTest::keyClick(m, Qt::Key_Return);
            if (quanti > 1)
                chiudiBox(quanti - 1);
        });
    }
    QStringList visti;
};

TEST_F(FormConBox, AFieldTakingTheFocusBehindABoxIsEnteredWhenTheWindowComesBack)
{
    apri(QStringLiteral("NUOVO1"));
    scrivi("descr1", QStringLiteral("Bianco nuovo"));
    QLineEdit* cat = c("codice_catvino");
    // A click on the category leaves the empty unit, whose box takes the window meanwhile.
    c("um_principale")->setFocus(Qt::TabFocusReason);
    chiudiBox(1);
    QTest::mouseClick(cat, Qt::LeftButton);
    ASSERT_TRUE(testing::attiva(form.get()));
    ASSERT_EQ(QApplication::focusWidget(), cat);
    QTest::keyClicks(cat, QStringLiteral("XX"));
    chiudiBox(1);
    QTest::keyClick(cat, Qt::Key_Tab);
    ASSERT_TRUE(testing::attiva(form.get()));
    EXPECT_EQ(visti, (QStringList{QStringLiteral("L'Unità di misura principale è obbligatoria."),
                                  QStringLiteral("Categoria vino inesistente.")}));
    EXPECT_EQ(cat->text(), QString());

    // Enter speaks first of the category typed, which keeps the window; then of the blank
    // description, which the box gives the window back to, the emptied category left silently.
    visti.clear();
    c("descr1")->clear();
    cat->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(cat, QStringLiteral("XX"));
    chiudiBox(2);
    QTest::keyClick(cat, Qt::Key_Return);
    ASSERT_TRUE(testing::attiva(form.get()));
    ASSERT_EQ(visti, QStringList{QStringLiteral("Categoria vino inesistente.")});
    EXPECT_EQ(cat->text(), QString());
    EXPECT_EQ(form->focusWidget(), cat);
    QTest::keyClick(cat, Qt::Key_Return);
    ASSERT_TRUE(testing::attiva(form.get()));
    EXPECT_EQ(visti, (QStringList{QStringLiteral("Categoria vino inesistente."),
                                  QStringLiteral("descr1 - Campo obbligatorio.")}));
    EXPECT_EQ(form->focusWidget(), c<QWidget>("descr1"));
}

// A new article still without its VAT code: Enter in a field speaks first of what was typed there,
// then of the blank mandatory fields, each box once.
TEST_F(Form, EnterSpeaksFirstOfTheFieldInFocus)
{
    const struct {
        const char* campo;
        const char* testo;
        QString messaggio;
        bool svuotato;  // the refused code is emptied, so that the next Enter goes on to the blank fields
    } casi[] = {
        {"codice_catvino", "XX", box("Categorie vino", "Categoria vino inesistente."), true},
        {"contrpart_ric", "9999999", box("Anagrafica articoli - Sottoconto", "Sottoconto inesistente."), false},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.campo);
        apri(QStringLiteral("NUOVO1"));
        scrivi("descr1", QStringLiteral("Bianco nuovo"));
        scrivi("um_principale", QStringLiteral("BT"));
        scrivi("contrpart_ric", QStringLiteral("0102003"));
        nuoveRighe();
        scrivi(k.campo, QString::fromLatin1(k.testo));
        QTest::keyClick(c(k.campo), Qt::Key_Return);
        EXPECT_EQ(nuoveRighe(), QStringList{k.messaggio});
        EXPECT_EQ(QApplication::focusWidget(), c<QWidget>(k.campo));
        if (k.svuotato) {
            QTest::keyClick(c(k.campo), Qt::Key_Return);
            EXPECT_EQ(nuoveRighe(), QStringList{box("ANAGRAFICA ARTICOLI BEVANDE", "codice_iva - Campo obbligatorio.")});
            EXPECT_EQ(QApplication::focusWidget(), c<QWidget>("codice_iva"));
        }
        EXPECT_FALSE(archiviato(QStringLiteral("NUOVO1")));
        clicca("ripristina");
    }
}

TEST_F(Form, EnterStoresOnlyACodeTheFocusedFieldAccepts)
{
    ASSERT_TRUE(azienda.carica(R"({"type": "RecCodIva", "CodTabella": "CI ", "CodIvaTab": "22", "DescrIva": "Iva 22%"})"));
    struct Caso {
        const char* codice;
        const char* campo;
        const char* testo;
        QString messaggio;  // empty: the article is stored
        const char* iva;    // the stored VAT code
    };
    const Caso casi[] = {
        {"NUOVO1", "codice_catvino", "XX", box("Categorie vino", "Categoria vino inesistente."), nullptr},
        {"NUOVO2", "codice_iva", "99", box("Anagrafica articoli - Codice IVA", "Codice IVA inesistente."), nullptr},
        {"NUOVO3", "codice_iva", "22", QString(), "022"},
        {"NUOVO4", "codice_iva", "4", QString(), "004"},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.codice);
        nuovoCompleto(QString::fromLatin1(k.codice));
        nuoveRighe();
        scrivi(k.campo, QString::fromLatin1(k.testo));
        QTest::keyClick(c(k.campo), Qt::Key_Return);
        const auto a = archiviato(QString::fromLatin1(k.codice));
        if (!k.messaggio.isEmpty()) {
            EXPECT_EQ(nuoveRighe(), QStringList{k.messaggio});
            EXPECT_FALSE(a);
            EXPECT_EQ(QApplication::focusWidget(), c<QWidget>(k.campo));
            clicca("ripristina");
            continue;
        }
        EXPECT_EQ(nuoveRighe(), QStringList());
        ASSERT_TRUE(a);
        EXPECT_EQ(a->get(rec::RecAngart::CodIvaArt), QString::fromLatin1(k.iva));
        EXPECT_TRUE(on("codice_articolo"));
    }

    // A stored article, saved by Yes to the question of Enter.
    apri(QStringLiteral("ROSSO0750"));
    nuoveRighe();
    registro.queueAnswer(ui::Answer::Yes);
    scrivi("codice_catvino", QStringLiteral("XX"));
    QTest::keyClick(c("codice_catvino"), Qt::Key_Return);
    const QStringList righe = nuoveRighe();
    ASSERT_EQ(righe.size(), 2) << righe.join(u'\n').toStdString();
    EXPECT_EQ(righe.last(), box("Categorie vino", "Categoria vino inesistente."));
    EXPECT_EQ(archiviato(QStringLiteral("ROSSO0750"))->get(rec::RecAngart::CodCategoria).trimmed(),
              QStringLiteral("CAT001"));
}

}  // namespace
}  // namespace cellarix::velmedit
