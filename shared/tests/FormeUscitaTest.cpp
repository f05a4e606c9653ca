/*
 * Drives the printer choice and the print preview as a user would, clicking widgets found by
 * object name, then checks what is left behind. For the printer choice that is the index in a
 * DispositivoUscita, the line stored in the ini file and the message boxes recorded. For the
 * preview it is the page shown, the buttons enabled and whether the work file still exists. Each
 * preview test puts its work file in place before it builds the window on it.
 */
#include "shared/config/Configurazione.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/output/Frmlstamp.h"
#include "shared/output/FrmVideo.h"
#include "shared/tests/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <sys/stat.h>

using namespace cellarix;

namespace {

// The sections written here make Laser and PDF count as configured. A section is named by two
// parts, "Laser,CUPS:", while the stored choice has three, "Laser,CUPS,CUPS:".
class SceltaStampante : public test::Azienda {
protected:
    SceltaStampante()
    {
        scrivi("Laser,CUPS:", "Lunghezza", "72");
        scrivi("PDF,FILE:", "Lunghezza", "66");
    }
    QString memorizzata() const { return LeggiStringaIni("printer", "(nessuna)", "Stampe Cellarix", vastroIni()); }

    DispositivoUscita d;
};

// The dialog is built anew for each case because the stored line has to be in place before the
// constructor picks the row. A stored line that matches no printer highlights nothing (-1) and
// does not fall back to the default.
TEST_F(SceltaStampante, HighlightsTheStoredPrinterOrTheCurrentOne)
{
    const struct {
        const char* memorizzata;  // nullptr: none stored
        int evidenziata;
    } casi[] = {
        {"Laser,CUPS,CUPS:", 0},
        {"PDF,PDF,FILE:", 2},
        {nullptr, 1},              // the desktop's default
        {"Vecchia,HP,LPT1:", -1},  // no longer installed
        {"Laser,CUPS:", -1},       // the whole line must match
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.memorizzata ? c.memorizzata : "(none)");
        scrivi("Stampe Cellarix", "printer", c.memorizzata ? c.memorizzata : "");
        Frmlstamp f(d);
        EXPECT_EQ(f.findChild<QListWidget*>("Lista")->count(), 3);
        EXPECT_EQ(f.findChild<QListWidget*>("Lista")->item(2)->text(), "PDF (stampa su file PDF)");
        EXPECT_EQ(f.selezione(), c.evidenziata);
    }
}

TEST_F(SceltaStampante, OkStoresOnlyAConfiguredPrinter)
{
    Frmlstamp f(d);
    auto* lista = f.findChild<QListWidget*>("Lista");
    auto* ok = f.findChild<QPushButton*>("ok");
    // Reset after the dialog is built, so that any later value can only come from the OK button.
    d.IndiceStampante = -1;

    lista->setCurrentRow(1);  // "Ufficio" has no section on the host
    ok->click();
    EXPECT_EQ(righeUi(), (QStringList{"BOX\tSHAREDTEST\tcritical\tOK\tLa stampante Ufficio,CUPS: non è configurata "
                                      "su [Vastro 2004]. Scegliere un'altra Stampante. "}));
    EXPECT_EQ(d.IndiceStampante, -1);
    EXPECT_EQ(memorizzata(), "(nessuna)");
    // A QDialog's result is Rejected until it is accepted, so this shows that the refused OK did
    // not accept it. The same dialog then takes a second choice.
    EXPECT_EQ(f.result(), QDialog::Rejected);

    lista->setCurrentRow(2);
    ok->click();
    EXPECT_EQ(d.IndiceStampante, 2);
    EXPECT_EQ(memorizzata(), "PDF,PDF,FILE:");
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(SceltaStampante, EnterOnTheListTakesTheHighlightedPrinter)
{
    d.IndiceStampante = -1;
    Frmlstamp f(d);
    f.show();
    auto* lista = f.findChild<QListWidget*>("Lista");
    lista->setFocus();
    lista->setCurrentRow(2);
    // The key goes to the list and not to the OK button, so the list itself has to lead to the
    // acceptance.
    QTest::keyClick(lista, Qt::Key_Return);
    EXPECT_EQ(d.IndiceStampante, 2);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(SceltaStampante, AnnullaWritesNothing)
{
    // Starts at 0 while row 2 is highlighted, so a choice taken in spite of the cancel would show
    // as 2.
    d.IndiceStampante = 0;
    Frmlstamp f(d);
    f.findChild<QListWidget*>("Lista")->setCurrentRow(2);
    f.findChild<QPushButton*>("annulla")->click();
    EXPECT_EQ(d.IndiceStampante, 0);
    EXPECT_EQ(memorizzata(), "(nessuna)");
}

TEST_F(SceltaStampante, ScegliShowsTheChoiceAndAsksForARestartAfterAPrint)
{
    const QString riavvio = "BOX\tSHAREDTEST\tcritical\tOK\tPer utilizzare la nuova stampante selezionata occorre "
                            "riavviare il programma.Questo verrà chiuso con il tasto OK.";
    // The restart is asked for only when impostata is 1 and the choice differs from prima: 1, 0, 2
    // closes the main window, while 1, 0, 0 and 0, -1, 2 just change the label.
    const struct {
        int16_t impostata;
        int16_t prima;
        int scelta;  // -1: Annulla
        QString etichetta;
        bool chiusa;
    } casi[] = {
        {0, -1, 2, "PDF su file", false},        // before the first print: no restart
        {1, 0, 0, "Laser su CUPS:", false},       // the printer in use
        {1, 0, 2, "PDF su file", true},          // another one after a print
        {0, -1, -1, "(invariata)", false},        // cancelled
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.scelta);
        // Emptied for each case, or the box of the third case would still be there when the fourth
        // expects none.
        registro = ui::UiRecorder();
        d.StampanteImpostata = c.impostata;
        d.IndiceStampante = c.prima;
        QWidget principale;
        principale.show();
        // Declared after its parent so that it is destroyed first and leaves the parent's
        // children. In the opposite order the parent would delete an object that lives on the
        // stack.
        QLabel Nome_Stampante("(invariata)", &principale);
        // Set up before scegli_Click, which opens the modal dialog and does not return until it is
        // closed.
        test::quandoModale([&](QWidget* w) {
            if (c.scelta < 0) {
                w->findChild<QPushButton*>("annulla")->click();
                return;
            }
            w->findChild<QListWidget*>("Lista")->setCurrentRow(c.scelta);
            w->findChild<QPushButton*>("ok")->click();
        });
        scegli_Click(&Nome_Stampante, &principale, d);
        EXPECT_EQ(Nome_Stampante.text(), c.etichetta);
        EXPECT_EQ(registro.lines(), c.chiusa ? QStringList{riavvio} : QStringList{});
        EXPECT_EQ(principale.isVisible(), !c.chiusa);
    }
}

// The work file is a run of 132-byte records with no line ends between them. Each record holds its
// own number, counted from 1, so a displayed line tells which record it came from.
class Anteprima : public test::Azienda {
protected:
    QString file() const { return azienda.cartellaTemporanei() + "/videotmp.txt"; }

    void prepara(qint64 righe)
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (qint64 i = 1; i <= righe; ++i)
            f.write(QByteArray::number(i).leftJustified(132, ' '));
    }

    // Splitting gives one empty piece after a final line end, and one for an empty text. Dropping
    // it makes the size the number of lines shown, 0 when nothing is.
    static QStringList mostrate(const FrmVideo& v)
    {
        QStringList righe = v.findChild<QPlainTextEdit*>("videotext")->toPlainText().split('\n');
        if (!righe.isEmpty() && righe.last().isEmpty())
            righe.removeLast();
        return righe;
    }
    static bool attivo(const FrmVideo& v, const char* nome) { return v.findChild<QPushButton*>(nome)->isEnabled(); }
    static void premi(FrmVideo& v, const char* nome) { v.findChild<QPushButton*>(nome)->click(); }
};

TEST_F(Anteprima, PagesHold66Records)
{
    // The page count is the records divided by 66, rounded up: 66 fill one page, 67 leave one line
    // on a second, and 133 make two full pages and a third with one line.
    const struct {
        qint64 righe;
        int32_t pagine;
        int ultima;  // lines on the last page
    } casi[] = {{1, 1, 1}, {66, 1, 66}, {67, 2, 1}, {132, 2, 66}, {133, 3, 1}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.righe);
        prepara(c.righe);
        FrmVideo v(file());
        EXPECT_EQ(v.pagine(), c.pagine);
        EXPECT_EQ(v.pagina(), 1);
        EXPECT_FALSE(attivo(v, "pprec"));
        EXPECT_EQ(attivo(v, "psucc"), c.pagine > 1);
        const QStringList prima = mostrate(v);
        // The first page is full unless it is also the last.
        ASSERT_EQ(prima.size(), c.pagine == 1 ? c.ultima : 66);
        EXPECT_EQ(prima.first(), QString("1").leftJustified(132, ' '));  // trailing blanks kept

        for (int32_t p = 2; p <= c.pagine; ++p)
            premi(v, "psucc");
        EXPECT_EQ(v.pagina(), c.pagine);
        EXPECT_FALSE(attivo(v, "psucc"));
        EXPECT_EQ(attivo(v, "pprec"), c.pagine > 1);
        const QStringList ultima = mostrate(v);
        ASSERT_EQ(ultima.size(), c.ultima);
        EXPECT_EQ(ultima.last().trimmed(), QString::number(c.righe));

        if (c.pagine > 1) {
            premi(v, "pprec");
            EXPECT_EQ(v.pagina(), c.pagine - 1);
            EXPECT_TRUE(attivo(v, "psucc"));
            // One step back from the last page, there is still a previous page only with three or
            // more: 133 records land on page 2 of 3, 67 on page 1 of 2.
            EXPECT_EQ(attivo(v, "pprec"), c.pagine > 2);
        }
    }
}

// The record count, 32867, no longer fits a signed 16-bit integer, so a count or record number
// held in one would go wrong here.
TEST_F(Anteprima, PreviewsBeyond32767RecordsPageOn)
{
    prepara(32767 + 100);  // 497 full pages and 65 lines
    FrmVideo v(file());
    EXPECT_EQ(v.pagine(), 498);
    int32_t ultima = 498;
    v.leggi_pagina(ultima);
    const QStringList righe = mostrate(v);
    ASSERT_EQ(righe.size(), 32867 - 497 * 66);
    EXPECT_EQ(righe.last().trimmed(), "32867");
}

// The preview opens in the middle of the screen, a printed line wide where the screen has room, says
// which page it shows of how many, and Esc closes it as "Chiudi" does.
TEST_F(Anteprima, OpensCentredOnTheScreenNamesItsPageAndEscClosesIt)
{
    prepara(133);
    FrmVideo v(file());
    v.show();
    // Lets the pending show and layout events run before the geometry is read.
    QCoreApplication::processEvents();
    const QRect area = v.screen()->availableGeometry();
    const QRect finestra = v.frameGeometry();
    EXPECT_TRUE(area.contains(finestra)) << finestra.x() << "," << finestra.y();
    // The left and right margins may differ by one pixel, since an odd remainder cannot be split
    // evenly. The same goes for top and bottom below.
    EXPECT_LE(qAbs((finestra.left() - area.left()) - (area.right() - finestra.right())), 1);
    EXPECT_LE(qAbs((finestra.top() - area.top()) - (area.bottom() - finestra.bottom())), 1);
    if (area.width() >= 1366) {
        // A scroll bar maximum of 0 means that the whole line fits with nothing to scroll.
        EXPECT_EQ(v.findChild<QPlainTextEdit*>("videotext")->horizontalScrollBar()->maximum(), 0);
    }
    auto* pagina = v.findChild<QLabel*>("Pagina");
    ASSERT_NE(pagina, nullptr);
    EXPECT_EQ(pagina->text(), "Pagina 1 di 3");
    premi(v, "psucc");
    premi(v, "psucc");
    EXPECT_EQ(pagina->text(), "Pagina 3 di 3");
    premi(v, "pprec");
    EXPECT_EQ(pagina->text(), "Pagina 2 di 3");

    // Sent to the text box, so Esc has to work while the focus is in the text.
    QTest::keyClick(v.findChild<QPlainTextEdit*>("videotext"), Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_FALSE(QFileInfo::exists(file()));
}

// A pipe put under the work file's name is never waited on: the preview shows nothing.
TEST_F(Anteprima, AWorkFileSwappedForAPipeShowsNothing)
{
    // mkfifo fails if the name is already taken.
    QFile::remove(file());
    ASSERT_EQ(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
    // Nothing opens the pipe for writing, so a plain blocking open for reading would hang the test
    // here.
    FrmVideo v(file());
    EXPECT_EQ(v.pagine(), 0);
    EXPECT_TRUE(mostrate(v).isEmpty());
    EXPECT_FALSE(attivo(v, "psucc"));
}

TEST_F(Anteprima, ClosingDeletesTheFileAndTheWindowKeepsItsWidth)
{
    prepara(3);
    {
        FrmVideo v(file());
        v.show();
        v.resize(200, 400);
        // The resize asked for 200, but the width stays at 4380 / 15 = 292.
        EXPECT_EQ(v.width(), 4380 / 15);
        v.findChild<QPushButton*>("chiudi")->click();
        EXPECT_FALSE(v.isVisible());
        EXPECT_FALSE(QFileInfo::exists(file()));
    }
    // Unloaded without a close (the main form going): the file goes too.
    prepara(3);
    { FrmVideo v(file()); }
    EXPECT_FALSE(QFileInfo::exists(file()));
}

}  // namespace
