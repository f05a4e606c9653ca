// The host document control in-process (members, body rows, window fields, events with their
// arguments) and through the script driver, with the probe add-on of ControlProbe.cpp.
#include "platform/control/Vasocx32.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <ostream>

using namespace cellarix::control;

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stand in the namespace of
// QString, which these macros open when Qt is built inside one. With it a failed comparison prints
// the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

TEST(Vasocx32, RowsWrittenPastTheEndFollowTheLastAndRewritesReplace)
{
    Vasocx32 c;
    c.impostaRiga(0, QStringLiteral("articolo"));
    // Description rows written at indexes with gaps between them (lines left out) close up under the
    // last row, as the host's body has no empty rows.
    EXPECT_TRUE(c.ScriviRiga(QStringLiteral("prima misura"), 2));
    EXPECT_TRUE(c.ScriviRiga(QStringLiteral("terza misura"), 4));
    EXPECT_TRUE(c.ScriviRiga(QStringLiteral("chiusura"), 10));
    // The body grows by one row a call: index 2 over one row lands at 1, index 4 over two rows at
    // 2, and index 10 over three rows at 3.
    EXPECT_EQ(c.righe(), (QStringList{QStringLiteral("articolo"), QStringLiteral("prima misura"),
                                      QStringLiteral("terza misura"), QStringLiteral("chiusura")}));
    // Index 3 now exists, so "chiusura" is replaced and the body keeps four rows; "resto" is lost
    // because the text ends at the NUL.
    EXPECT_TRUE(c.ScriviRiga(QStringLiteral("di nuovo") + QChar(0) + QStringLiteral("resto"), 3));
    // A TAB is ordinary row text, unlike the NUL: both fields stay in the row.
    EXPECT_TRUE(c.ScriviRiga(QStringLiteral("Prima\tcolonna"), 0));
    EXPECT_EQ(c.righe(), (QStringList{QStringLiteral("Prima\tcolonna"), QStringLiteral("prima misura"),
                                      QStringLiteral("terza misura"), QStringLiteral("di nuovo")}));
    EXPECT_EQ(c.LeggiRiga(3), QStringLiteral("di nuovo"));
    // QString() also equals an empty text, so a caller cannot tell an empty row from an index past
    // the end by this result.
    EXPECT_EQ(c.LeggiRiga(40), QString());
    EXPECT_FALSE(c.ScriviRiga(QStringLiteral("x"), -1));
    // The refused write must leave the body as it was, neither adding a row nor changing the
    // count.
    EXPECT_EQ(c.righe().size(), 4);
    EXPECT_TRUE(c.PosizionaRiga(2));
    EXPECT_EQ(c.rigaCorrente(), 2);
}

// A new row confirmed: the add-on writes its description rows past the end while it works on the row,
// then hands the row back; they follow the row, which is not written over.
TEST(Vasocx32, RowsWrittenWhileANewRowIsConfirmedFollowIt)
{
    Vasocx32 c;
    // One row is already there, so event 16 for index 1 concerns a row past the end, which solleva
    // puts into the body before it emits the signal.
    c.impostaRiga(0, QStringLiteral("prima"));
    QObject::connect(&c, &Vasocx32::EventoRiga16, [&c](Hwnd, int16_t r, QString* t) {
        // Reading the row here proves that it is in the body before the handler runs. Without
        // that, the first description row would land at index 1 and be overwritten when the
        // confirmed text comes back.
        EXPECT_EQ(c.LeggiRiga(r), QStringLiteral("nuova"));
        // With r equal to 1 the body has two rows here: index 3 lands at 2, then index 5 at 3 and
        // index 11 at 4.
        c.ScriviRiga(QStringLiteral("misura 1"), int16_t(r + 2));
        c.ScriviRiga(QStringLiteral("misura 3"), int16_t(r + 4));
        c.ScriviRiga(QStringLiteral("chiusura"), int16_t(r + 10));
        *t = QStringLiteral("articolo");
    });
    // An empty result means that the event was raised. By the time it returns, the text left in
    // the handler has replaced row 1 only, and the three rows after it are untouched.
    EXPECT_EQ(c.solleva(16, {QStringLiteral("1"), QStringLiteral("nuova")}), QString());
    EXPECT_EQ(c.righe(), (QStringList{QStringLiteral("prima"), QStringLiteral("articolo"), QStringLiteral("misura 1"),
                                      QStringLiteral("misura 3"), QStringLiteral("chiusura")}));
}

TEST(Vasocx32, WindowFieldsAreReadThroughTheRowWindowsParent)
{
    Vasocx32 c;
    c.impostaCampo(192, QStringLiteral("V01"));
    c.impostaCampo(225, QStringLiteral("Cantina Sociale \u00e8 una ragione sociale lunga"));
    // Set to an empty text on purpose: the field exists, unlike an id that was not set, and the
    // two cases are told apart below.
    c.impostaCampo(237, QString());
    EXPECT_EQ(GetParent(kFinestraRiga), kFinestraDocumento);
    EXPECT_EQ(GetParent(kFinestraDocumento), 0);
    char buffer[30];
    // Filled with a visible character so that the end of the string found below can only be the
    // NUL written by the call.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(SendMessageA(GetDlgItem(GetParent(kFinestraRiga), 192), WM_GETTEXT, 30, buffer), 3);
    EXPECT_STREQ(buffer, "V01");
    // At most 29 characters and the NUL in the 30-character buffer; the text in code page 1252.
    EXPECT_EQ(SendMessageA(GetDlgItem(kFinestraDocumento, 225), WM_GETTEXT, 30, buffer), 29);
    // The 29 characters end exactly after "ragione". The accented letter takes one byte in code
    // page 1252, where UTF-8 would need two and the cut would fall a letter earlier.
    EXPECT_EQ(QByteArray(buffer), QByteArray("Cantina Sociale \xe8 una ragione"));
    // The result is 0 here because the text is empty, yet the buffer is written: its old content
    // must give way to a lone NUL.
    EXPECT_EQ(SendMessageA(GetDlgItem(kFinestraDocumento, 237), WM_GETTEXT, 30, buffer), 0);
    EXPECT_STREQ(buffer, "");
    // No field was set under 214, so there is no handle, whereas the empty field 237 has one.
    EXPECT_EQ(GetDlgItem(kFinestraDocumento, 214), 0);
    // The fields belong to the document window. A handler that receives the row window must go
    // through GetParent first.
    EXPECT_EQ(GetDlgItem(kFinestraRiga, 192), 0);
    // The handle is valid here, so the 0 comes from the message alone: only WM_GETTEXT is
    // answered.
    EXPECT_EQ(SendMessageA(GetDlgItem(kFinestraDocumento, 192), 0x000C, 30, buffer), 0);
}

TEST(Vasocx32, EveryEventCarriesItsArgumentsAndByReferenceTextsBecomeTheRow)
{
    Vasocx32 c;
    QStringList visti;
    // Builds one recorder for the four events with the same signature. n is captured by value
    // because the outer call has returned by the time an event is raised; visti is the test's own
    // list and outlives the handlers' use of it.
    const auto testo = [&visti](int n) {
        return [&visti, n](Hwnd h, int16_t r, const QString& t) { visti << QStringLiteral("%1 %2 %3 %4").arg(n).arg(h).arg(r).arg(t); };
    };
    QObject::connect(&c, &Vasocx32::EventoApertura9, [&](Hwnd h) { visti << QStringLiteral("9 %1").arg(h); });
    QObject::connect(&c, &Vasocx32::EventoChiusura10, [&](Hwnd h) { visti << QStringLiteral("10 %1").arg(h); });
    QObject::connect(&c, &Vasocx32::EventoDocumento12, [&](int16_t f, const QString& t) { visti << QStringLiteral("12 %1 %2").arg(f).arg(t); });
    QObject::connect(&c, &Vasocx32::EventoDocumento13, [&](int16_t f, const QString& t) { visti << QStringLiteral("13 %1 %2").arg(f).arg(t); });
    QObject::connect(&c, &Vasocx32::EventoDocumento14, [&](int16_t f, const QString& t) { visti << QStringLiteral("14 %1 %2").arg(f).arg(t); });
    QObject::connect(&c, &Vasocx32::EventoRiga16, [&](Hwnd h, int16_t r, QString* t) {
        // Recorded before the text is replaced, so the list shows what the event brought and the
        // body shows what the handler gave back.
        visti << QStringLiteral("16 %1 %2 %3").arg(h).arg(r).arg(*t);
        *t = QStringLiteral("scritta dall'add-on") + QChar(0) + QStringLiteral("ignorato");
    });
    QObject::connect(&c, &Vasocx32::EventoRiga17, [&](Hwnd h, int16_t r, const QString&) { visti << QStringLiteral("17 %1 %2").arg(h).arg(r); });
    // This handler leaves the text alone, which covers the other case: an unchanged text becomes
    // the row as it was passed in.
    QObject::connect(&c, &Vasocx32::EventoRiga18, [&](Hwnd h, int16_t r, QString* t) {
        visti << QStringLiteral("18 %1 %2 %3").arg(h).arg(r).arg(*t);
    });
    QObject::connect(&c, &Vasocx32::EventoRiga22, testo(22));
    QObject::connect(&c, &Vasocx32::EventoRiga23, testo(23));
    QObject::connect(&c, &Vasocx32::EventoRiga24, testo(24));
    QObject::connect(&c, &Vasocx32::EventoRiga25, testo(25));

    // Handles are written in decimal: 0x5101 appears as 20737 and 0x5102 as 20738.
    const QString d = QString::number(kFinestraDocumento), r = QString::number(kFinestraRiga);
    // The order matters. Event 12 empties the body, so it comes before 16 and 18, whose rows are
    // checked after the loop; event 10 closes the control and comes last, since 9 is no longer
    // emitted after it.
    const struct {
        int evento;
        QStringList argomenti;
        QString visto;
    } casi[] = {
        {9, {}, QStringLiteral("9 ") + d},
        {12, {QStringLiteral("23"), QStringLiteral("0 A 000123")}, QStringLiteral("12 23 0 A 000123")},
        {13, {QStringLiteral("-1"), QStringLiteral("chiave")}, QStringLiteral("13 -1 chiave")},
        {14, {QStringLiteral("0"), QStringLiteral("20240305 00012")}, QStringLiteral("14 0 20240305 00012")},
        {16, {QStringLiteral("2"), QStringLiteral("nuova  riga")}, QStringLiteral("16 %1 2 nuova  riga").arg(r)},
        {17, {QStringLiteral("1")}, QStringLiteral("17 %1 1").arg(r)},
        {18, {QStringLiteral("0"), QStringLiteral("cambiata")}, QStringLiteral("18 %1 0 cambiata").arg(r)},
        {22, {QStringLiteral("5"), QStringLiteral("a")}, QStringLiteral("22 %1 5 a").arg(r)},
        {23, {QStringLiteral("6"), QStringLiteral("b")}, QStringLiteral("23 %1 6 b").arg(r)},
        {24, {QStringLiteral("7"), QStringLiteral("c")}, QStringLiteral("24 %1 7 c").arg(r)},
        {25, {QStringLiteral("8"), QStringLiteral("d")}, QStringLiteral("25 %1 8 d").arg(r)},
        {10, {}, QStringLiteral("10 ") + d},
    };
    // The list is emptied for each case, so comparing it whole also proves that an event raises
    // one signal and no second one among those connected.
    for (const auto& caso : casi) {
        visti.clear();
        EXPECT_EQ(c.solleva(caso.evento, caso.argomenti), QString()) << caso.evento;
        EXPECT_EQ(visti, QStringList{caso.visto}) << caso.evento;
    }
    // 16 and 18: what the handler left in the text (up to a NUL) is the row.
    EXPECT_EQ(c.righe().value(2), QStringLiteral("scritta dall'add-on"));
    // Event 16 for row 2 met an empty body and left rows 0 and 1 empty before it; event 18 then
    // filled row 0. Events 22 to 25 carry indexes up to 8 but add no rows.
    EXPECT_EQ(c.righe().value(0), QStringLiteral("cambiata"));
    EXPECT_TRUE(c.chiuso());

    // Each of these is refused for a different reason: an unknown number, an index that is not a
    // number, a missing text and an argument too many.
    EXPECT_FALSE(c.solleva(11, {}).isEmpty());
    EXPECT_FALSE(c.solleva(16, {QStringLiteral("x"), QStringLiteral("t")}).isEmpty());
    EXPECT_FALSE(c.solleva(12, {QStringLiteral("1")}).isEmpty());
    // The argument count is checked before the closed state, so this is an error even after event
    // 10; without the argument the call would return an empty text and emit nothing.
    EXPECT_FALSE(c.solleva(9, {QStringLiteral("1")}).isEmpty());
}

// What a run of the probe left behind. stato stays -1 when the process did not finish in time or
// crashed, which keeps those cases apart from the 0 and 2 the tests expect.
struct Corsa {
    int stato = -1;
    QStringList log;
};

// Writes the lines as a UI script, runs the probe on it in a separate process and returns its exit
// status and log. The directory is removed on return, so the log must be read in here.
Corsa eseguiSonda(const QStringList& script)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("script.txt")));
    // An ASSERT cannot be used in a function that returns a value, since it leaves with a plain
    // return; the check records the failure and goes on.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script.join(u'\n').toUtf8() + '\n');
    // Closed before the probe starts, so that the buffered lines are on disk when it reads them.
    file.close();
    QProcess sonda;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A platform that already begins with "offscreen", with options or not, is kept. Any other is
    // replaced, so the run needs no display.
    if (!env.value(QStringLiteral("QT_QPA_PLATFORM")).startsWith(QLatin1String("offscreen")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The script, the log and the third path all lie in this run's own directory, so a log left by
    // one run cannot be taken for that of another.
    env.insert(QStringLiteral("CELLARIX_UI_SCRIPT"), dir.filePath(QStringLiteral("script.txt")));
    env.insert(QStringLiteral("CELLARIX_UI_LOG"), dir.filePath(QStringLiteral("ui.log")));
    env.insert(QStringLiteral("CELLARIX_WINDIR"), dir.filePath(QStringLiteral("windows")));
    sonda.setProcessEnvironment(env);
    // CELLARIX_BIN_DIR must be defined by the build as a string literal, because it is joined to
    // the program's name at compile time.
    sonda.start(QStringLiteral(CELLARIX_BIN_DIR "/control_probe"), {});
    Corsa corsa;
    // False after 30 seconds, and also when the program could not be started. The process is
    // killed and waited for before its directory goes away.
    if (!sonda.waitForFinished(30000)) {
        sonda.kill();
        sonda.waitForFinished();
        ADD_FAILURE() << "the probe did not end";
        return corsa;
    }
    // The exit code means nothing after a crash, so only a normal exit passes it on.
    corsa.stato = sonda.exitStatus() == QProcess::NormalExit ? sonda.exitCode() : -1;
    QFile log(dir.filePath(QStringLiteral("ui.log")));
    // When there is no log the list stays empty, and the comparisons in the calling test report
    // it.
    if (log.open(QIODevice::ReadOnly))
        corsa.log = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return corsa;
}

TEST(ScriptVerbs, DriveADocumentThroughTheAddOnAndLogTheMembers)
{
    // In the script a TAB is written as a backslash and a t. Function 23 of event 12 is not 0, so
    // the probe opens its dialog and the next two lines act inside it; event 16 follows only once
    // the dialog has closed. The row set by the fourth line is gone by then, as event 12 empties
    // the body.
    const Corsa corsa = eseguiSonda({
        QStringLiteral("event 9"),
        QStringLiteral("field 192 V01"),
        QStringLiteral("field 225 000123  "),
        QStringLiteral("row 0 testata\\tcol2"),
        QStringLiteral("event 12 23 0 A   123"),
        QStringLiteral("set Nota scritta nel dialogo"),
        QStringLiteral("click Ok"),
        QStringLiteral("event 16 1 vino\\trosso  \\\\fine"),
        QStringLiteral("event 18 1 cambiata"),
        QStringLiteral("event 22 1 aggiunta"),
        QStringLiteral("event 17 1"),
        QStringLiteral("event 23 2 b"),
        QStringLiteral("event 24 2 c"),
        QStringLiteral("event 25 2 d"),
        QStringLiteral("event 13 0 salvato"),
        QStringLiteral("event 14 0 salvato"),
        QStringLiteral("event 10"),
    });
    const QString d = QString::number(kFinestraDocumento), r = QString::number(kFinestraRiga);
    EXPECT_EQ(corsa.stato, 0) << corsa.log.join(u'\n').toStdString();
    // Event 22 shows the closing up: the body has two rows, so "chiusura", asked for at 4, lands
    // at 2 and is rewritten there by the write at 2. Reading 4 therefore gives an empty text.
    // READBACK holds a real TAB because the probe does not pass that line through logField, which
    // writes it as a backslash and a t.
    EXPECT_EQ(corsa.log, (QStringList{
                             QStringLiteral("E9\t") + d,
                             QStringLiteral("E12\t23\t0 A   123\t171:7:B000001"),
                             QStringLiteral("ROW\t0\tscritta nel dialogo"),
                             QStringLiteral("E16\t%1\t1\tvino\\trosso  \\fine\t192:3:V01\t225:8:000123  \t999:0:").arg(r),
                             QStringLiteral("RETURN\t16\t1\tVINO\\tROSSO  \\FINE"),
                             QStringLiteral("E18\t%1\t1\tcambiata").arg(r),
                             QStringLiteral("RETURN\t18\t1\tcambiata\\tok"),
                             QStringLiteral("E22\t%1\t1\taggiunta").arg(r),
                             QStringLiteral("POSITION\t1"),
                             QStringLiteral("ROW\t4\tchiusura"),
                             QStringLiteral("ROW\t2\triscritta"),
                             QStringLiteral("READ\t2"),
                             QStringLiteral("READ\t4"),
                             QStringLiteral("READ\t1"),
                             QStringLiteral("READBACK\triscritta\t\tcambiata\tok"),
                             QStringLiteral("E17\t%1\t1\t").arg(r),
                             QStringLiteral("E23\t%1\t2\tb").arg(r),
                             QStringLiteral("E24\t%1\t2\tc").arg(r),
                             QStringLiteral("E25\t%1\t2\td").arg(r),
                             QStringLiteral("E13\t0\tsalvato"),
                             QStringLiteral("E14\t0\tsalvato"),
                             QStringLiteral("E10\t") + d,
                         }));
}

TEST(ScriptVerbs, MalformedLinesAndTheHostWindowsCloseEndTheRun)
{
    // Each line has its own fault: an unknown event, a word for the row index, missing arguments,
    // and the same kinds of mistake in the row and field verbs.
    const struct {
        const char* riga;
        const char* errore;
    } casi[] = {
        {"event 11", "the control has no event 11"},
        {"event 16 uno testo", "event 16 takes a row index and a text"},
        {"event 12", "event 12 takes a function number and a text"},
        {"row x testo", "row takes a row index and a text"},
        {"field testo", "field takes a control id and a text"},
    };
    for (const auto& caso : casi) {
        const Corsa corsa = eseguiSonda({QStringLiteral("event 9"), QString::fromLatin1(caso.riga)});
        // A malformed line ends the run with status 2, distinct from the 0 of a script that ran to
        // its end.
        EXPECT_EQ(corsa.stato, 2) << caso.riga;
        EXPECT_EQ(corsa.log.value(1), QStringLiteral("ERROR\t%1\t%2").arg(QLatin1String(caso.riga), QLatin1String(caso.errore)));
    }
    // The script's end closes the host window, which raises event 10 as the host does.
    const Corsa fine = eseguiSonda({QStringLiteral("event 9")});
    EXPECT_EQ(fine.stato, 0);
    // Comparing the whole log also proves that E10 comes once, though the script holds no line for
    // it.
    EXPECT_EQ(fine.log, (QStringList{QStringLiteral("E9\t%1").arg(kFinestraDocumento), QStringLiteral("E10\t%1").arg(kFinestraDocumento)}));
}

}  // namespace

namespace {

TEST(FinestraHost, ItsButtonsRaiseTheEventsInTheHostsOrder)
{
    // The row index is not given by the script: the window works it out. Saving comes before
    // closing, so no question about unsaved rows is expected in the log.
    const Corsa corsa = eseguiSonda({
        QStringLiteral("event 9"),
        QStringLiteral("set Causale V01"),
        QStringLiteral("set TestoRiga prima riga"),
        QStringLiteral("click CmdConferma"),
        QStringLiteral("set TestoRiga cambiata"),
        QStringLiteral("click CmdVaria"),
        QStringLiteral("click CmdElimina"),
        QStringLiteral("click CmdSalva"),
        QStringLiteral("click CmdChiudi"),
    });
    const QString d = QString::number(kFinestraDocumento), r = QString::number(kFinestraRiga);
    EXPECT_EQ(corsa.stato, 0) << corsa.log.join(u'\n').toStdString();
    // Events 22 and 23 carry the text the add-on gave back, not the one typed: "PRIMA RIGA" and
    // the row with the added field. Event 12 after the save has function 0, for which the probe
    // opens no dialog; any other value would leave it waiting in one.
    EXPECT_EQ(corsa.log, (QStringList{
                             QStringLiteral("E9\t") + d,
                             // A new row: 16 (the add-on's text becomes the row), then 22 with the row.
                             QStringLiteral("E16\t%1\t0\tprima riga\t192:3:V01\t225:0:\t999:0:").arg(r),
                             QStringLiteral("RETURN\t16\t0\tPRIMA RIGA"),
                             QStringLiteral("E22\t%1\t0\tPRIMA RIGA").arg(r),
                             QStringLiteral("POSITION\t0"),
                             QStringLiteral("ROW\t3\tchiusura"),
                             QStringLiteral("ROW\t1\triscritta"),
                             QStringLiteral("READ\t1"),
                             QStringLiteral("READ\t3"),
                             QStringLiteral("READ\t0"),
                             QStringLiteral("READBACK\triscritta\t\tPRIMA RIGA"),
                             // The row the add-on positioned is the current one: changed, then removed.
                             QStringLiteral("E18\t%1\t0\tcambiata").arg(r),
                             QStringLiteral("RETURN\t18\t0\tcambiata\\tok"),
                             QStringLiteral("E23\t%1\t0\tcambiata\\tok").arg(r),
                             QStringLiteral("E17\t%1\t0\t").arg(r),
                             QStringLiteral("E24\t%1\t0\tcambiata\\tok").arg(r),
                             QStringLiteral("E14\t0\t0"),
                             // The host goes on with the next document.
                             QStringLiteral("E12\t0\t0\t171:7:B000002"),
                             QStringLiteral("E10\t") + d,
                         }));
}

// Closing a document whose rows were changed since it was saved asks first: No keeps it open (no
// event 10), Yes closes it. A saved document closes without a question.
TEST(FinestraHost, ClosingWithUnsavedRowsAsks)
{
    const QString d = QString::number(kFinestraDocumento);
    // The line the recorder writes for the message box: title, icon, buttons and text, joined by
    // TABs. It is compared whole, so a change in the wording must be made here too.
    const QString domanda = QStringLiteral("BOX\tDocumenti di magazzino\tquestion\tYesNo\tIl documento ha righe non "
                                           "salvate. Chiudere senza salvare?");
    // The answer line stands before the click that opens the box. The second click on CmdChiudi
    // has no answer prepared, because after the save no question may appear.
    const Corsa tenuto = eseguiSonda({
        QStringLiteral("event 9"),
        QStringLiteral("set TestoRiga prima riga"),
        QStringLiteral("click CmdConferma"),
        QStringLiteral("answer No"),
        QStringLiteral("click CmdChiudi"),
        QStringLiteral("click CmdSalva"),
        QStringLiteral("click CmdChiudi"),
    });
    EXPECT_EQ(tenuto.stato, 0) << tenuto.log.join(u'\n').toStdString();
    const qsizetype chiesto = tenuto.log.indexOf(domanda);
    // Must stop the test when the question is missing: with -1 the next check would look at the
    // log's first line and report something misleading.
    ASSERT_GE(chiesto, 0) << tenuto.log.join(u'\n').toStdString();
    // The save comes right after the question, so No raised no event 10 in between.
    EXPECT_EQ(tenuto.log.value(chiesto + 1), QStringLiteral("E14\t0\t0"));
    EXPECT_EQ(tenuto.log.last(), QStringLiteral("E10\t") + d);
    // One question for two attempts to close: the save cleared the unsaved state.
    EXPECT_EQ(tenuto.log.count(domanda), 1);

    const Corsa chiuso = eseguiSonda({
        QStringLiteral("event 9"),
        QStringLiteral("set TestoRiga prima riga"),
        QStringLiteral("click CmdConferma"),
        QStringLiteral("answer Yes"),
        QStringLiteral("click CmdChiudi"),
    });
    EXPECT_EQ(chiuso.stato, 0) << chiuso.log.join(u'\n').toStdString();
    // The question and E10 are the last two lines, so after Yes nothing is saved and no next
    // document begins.
    EXPECT_EQ(chiuso.log.mid(chiuso.log.size() - 2), (QStringList{domanda, QStringLiteral("E10\t") + d}));
}

// A document saved, the host begins the next one of the letter: an empty body and empty row fields,
// the next number, event 12. "Nuovo" does the same, asking first when rows were not saved, and never
// gives a second document a number already saved.
TEST(FinestraHost, SavingAndNuovoBeginTheNextDocumentUnderTheNextNumber)
{
    // The numbers follow what was saved. The first Nuovo keeps B000001, which is still free; the
    // save moves on to B000002; the Nuovo answered with Yes gives B000002 again, as that document
    // was dropped. Typing B000001 leads back to B000002, the next save leads to B000003, and
    // B000009, above the last one saved, is taken as typed.
    const Corsa corsa = eseguiSonda({
        QStringLiteral("event 9"),
        QStringLiteral("click CmdNuovo"),
        QStringLiteral("set RigaArticolo ART1"),
        QStringLiteral("set RigaQuantita 12"),
        QStringLiteral("click CmdConferma"),
        QStringLiteral("click CmdSalva"),
        // Only the quantity typed: the code of the saved document's row is gone.
        QStringLiteral("set RigaQuantita 5"),
        QStringLiteral("click CmdConferma"),
        QStringLiteral("answer No"),
        QStringLiteral("click CmdNuovo"),
        QStringLiteral("answer Yes"),
        QStringLiteral("click CmdNuovo"),
        QStringLiteral("set Documento B000001"),
        QStringLiteral("click CmdNuovo"),
        QStringLiteral("click CmdSalva"),
        QStringLiteral("set Documento B000009"),
        QStringLiteral("click CmdNuovo"),
        QStringLiteral("click CmdChiudi"),
    });
    ASSERT_EQ(corsa.stato, 0) << corsa.log.join(u'\n').toStdString();
    QStringList documenti, righe;
    // Reduces the log to what is compared. The fourth part of an E12 line reads like
    // "171:7:B000001", and section from the third piece on leaves the number; E14 has no such part
    // and gives an empty text. The mid offsets count from 0, so 15 is column 16 of the row text,
    // where the article's code begins.
    for (const QString& l : corsa.log) {
        const QStringList p = l.split(u'\t');
        if (p.value(0) == QLatin1String("E12") || p.value(0) == QLatin1String("E14"))
            documenti << p.value(0) + u' ' + p.value(3).section(u':', 2);
        else if (p.value(0) == QLatin1String("RETURN"))
            righe << p.value(2) + u' ' + p.value(3).mid(6, 8) + u'|' + p.value(3).mid(15, 13).trimmed() + u'|' +
                         p.value(3).mid(108, 17).trimmed();
        else if (p.value(0) == QLatin1String("BOX"))
            documenti << QStringLiteral("BOX");
    }
    EXPECT_EQ(documenti, (QStringList{QStringLiteral("E12 B000001"), QStringLiteral("E14 "), QStringLiteral("E12 B000002"),
                                      // Rows not saved: asked, kept at No.
                                      QStringLiteral("BOX"), QStringLiteral("BOX"), QStringLiteral("E12 B000002"),
                                      // B000001 was saved: the next number instead.
                                      QStringLiteral("E12 B000002"), QStringLiteral("E14 "), QStringLiteral("E12 B000003"),
                                      QStringLiteral("E12 B000009")}))
        << corsa.log.join(u'\n').toStdString();
    // Each document's first row is the first of an empty body, numbered as its document.
    EXPECT_EQ(righe, (QStringList{QStringLiteral("0 B 000001|ART1|12"), QStringLiteral("0 B 000002||5")}));
    // The last document has no rows, so it closes without a question and E10 ends the log.
    EXPECT_EQ(corsa.log.last(), QStringLiteral("E10\t%1").arg(kFinestraDocumento));
}

// A new document raised as the host raises it, by event 12 alone (the script's, as at the host's
// start): it begins with an empty body and empty row fields, so that the second document's first row
// is its body's first and holds nothing of the first document's.
TEST(FinestraHost, EventTwelveBeginsADocumentWithAnEmptyBodyAndRow)
{
    // Unlike the test above, events 12 and 14 come from the script and not from the buttons, so
    // the emptying must hang on the event itself. Only a quantity is typed for the second
    // document, so that a code left over from the first would show.
    const Corsa corsa = eseguiSonda({
        QStringLiteral("event 9"),
        QStringLiteral("event 12 0 0"),
        QStringLiteral("set RigaArticolo ART1"),
        QStringLiteral("set RigaQuantita 12"),
        QStringLiteral("click CmdConferma"),
        QStringLiteral("event 14 0 0"),
        QStringLiteral("event 12 0 0"),
        QStringLiteral("set RigaQuantita 5"),
        QStringLiteral("click CmdConferma"),
        QStringLiteral("event 14 0 0"),
        QStringLiteral("click CmdChiudi"),
    });
    ASSERT_EQ(corsa.stato, 0) << corsa.log.join(u'\n').toStdString();
    QStringList righe;
    for (const QString& l : corsa.log) {
        // RETURN has the event number where E22 has the window handle; in both, the row index is
        // the third part and the text the fourth, so one extraction serves the two.
        const QStringList p = l.split(u'\t');
        if (p.value(0) == QLatin1String("RETURN") || p.value(0) == QLatin1String("E22"))
            righe << p.value(0) + u' ' + p.value(2) + u' ' + p.value(3).mid(15, 13).trimmed() + u'|' +
                         p.value(3).mid(108, 17).trimmed();
    }
    // Index 0 for the second document proves that the body was emptied: the first one held its row
    // and the one the probe added, so a new row would otherwise get index 2. The blank before "|5"
    // proves that the code field was emptied too.
    EXPECT_EQ(righe, (QStringList{QStringLiteral("RETURN 0 ART1|12"), QStringLiteral("E22 0 ART1|12"),
                                  QStringLiteral("RETURN 0 |5"), QStringLiteral("E22 0 |5")}))
        << corsa.log.join(u'\n').toStdString();
}

}  // namespace
