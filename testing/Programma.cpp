/*
 * Runs the suite's executables as child processes on a test company and collects their exit code,
 * standard error, UI log and print log. The other runs are built on EseguiProgramma, which writes
 * the script, prepares the environment and waits for the end. Runs that overlap put it on threads
 * and meet through signal files in the company's folder: the file's appearance says that a program
 * has reached its point, and removing the one of a held program lets it go on.
 * ConfrontaDuePostazioni combines these runs with DumpFile to return the stored states of several
 * orders of work, and leaves comparing them to the caller.
 */
#include "testing/Programma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace cellarix::testing {

namespace {

// Shared by the programs and the data tool, so that both work on the same company's Windows
// folder.
QProcessEnvironment ambienteDi(const TempCompany& azienda)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test's own offscreen screen (its size set) when it has one.
    if (!env.value(QStringLiteral("QT_QPA_PLATFORM")).startsWith(QLatin1String("offscreen")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CELLARIX_WINDIR"), azienda.cartellaWindows());
    return env;
}

// These two texts are also markers: CorsaMancata recognises a failed run by comparing errori with
// them.
const QString ScriptNonScritto = QStringLiteral("script not written");
const QString NonFinito = QStringLiteral("the program did not end");

// A file that cannot be opened gives an empty list, the same as an empty log; blank lines are
// dropped.
QStringList righeDi(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace

EsitoProgramma EseguiProgramma(const QString& eseguibile, const TempCompany& azienda, const QStringList& script,
                               const QStringList& ambiente, const QString& nome)
{
    EsitoProgramma esito;
    const QDir cartella(azienda.root());
    // nome is a bare prefix: "secondo" gives "secondoscript.txt" and "secondoui.log". Two runs at
    // once with the same nome would overwrite each other's script and logs.
    QFile file(cartella.filePath(nome + QStringLiteral("script.txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        esito.errori = ScriptNonScritto;
        return esito;
    }
    file.write(script.join(u'\n').toUtf8() + '\n');
    file.close();
    const QString registro = cartella.filePath(nome + QStringLiteral("ui.log"));
    const QString registroStampa = cartella.filePath(nome + QStringLiteral("stampa.log"));
    // Logs of an earlier run under the same nome must go, or a program that dies before writing
    // any would seem to have produced them.
    QFile::remove(registro);
    QFile::remove(registroStampa);

    QProcessEnvironment env = ambienteDi(azienda);
    env.insert(QStringLiteral("CELLARIX_UI_SCRIPT"), file.fileName());
    env.insert(QStringLiteral("CELLARIX_UI_LOG"), registro);
    env.insert(QStringLiteral("CELLARIX_PRINT_DIR"), cartella.filePath(QStringLiteral("stampe")));
    env.insert(QStringLiteral("CELLARIX_PRINT_LOG"), registroStampa);
    // Applied last, so a caller's value replaces one set above. The cut is at the first "=":
    // "ASAN_OPTIONS=verify_asan_link_order=0" sets ASAN_OPTIONS to "verify_asan_link_order=0". An
    // entry without a name or without "=" is skipped.
    for (const QString& v : ambiente) {
        const qsizetype uguale = v.indexOf(u'=');
        if (uguale > 0)
            env.insert(v.left(uguale), v.mid(uguale + 1));
    }
    QProcess programma;
    programma.setProcessEnvironment(env);
    programma.start(eseguibile, {});
    // The wait also fails when the executable could not be started, so a wrong path is reported as
    // NonFinito too. The logs are not read in that case.
    if (!programma.waitForFinished(60000)) {
        programma.kill();
        programma.waitForFinished();
        esito.errori = NonFinito;
        return esito;
    }
    // A crash gives -1 like a run that did not end, but keeps its own standard error and logs.
    esito.stato = programma.exitStatus() == QProcess::NormalExit ? programma.exitCode() : -1;
    esito.errori = QString::fromUtf8(programma.readAllStandardError());
    esito.log = righeDi(registro);
    esito.stampa = righeDi(registroStampa);
    for (const QString& riga : BoxInInglese(esito.log))
        ADD_FAILURE() << "a box in English words: " << riga.toStdString();
    return esito;
}

EsitoProgramma EseguiProgrammaFermato(const QString& eseguibile, const TempCompany& azienda, const QStringList& script,
                                      const QString& punto, const std::function<void()>& durante, bool* tenuto)
{
    const QString fermo = QDir(azienda.root()).filePath(QStringLiteral("fermo"));
    // Set after e is assigned, so that the polling loop also ends when the program finishes
    // without reaching punto; e itself is read only after the join.
    std::atomic<bool> finito = false;
    EsitoProgramma e;
    std::thread corsa([&] {
        e = EseguiProgramma(eseguibile, azienda, script,
                            {QStringLiteral("CELLARIX_ARRESTO_PROVA=ferma:") + punto,
                             QStringLiteral("CELLARIX_ARRESTO_SEGNALE=") + fermo});
        finito = true;
    });
    // Bounded by the run itself: it ends within the driver's wait.
    while (!QFile::exists(fermo) && !finito)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    *tenuto = QFile::exists(fermo);
    // durante runs on the calling thread while the program is held, and its time counts towards
    // the 60 seconds EseguiProgramma allows the whole run. The file must be removed before the
    // join, or the program would stay held until it is killed.
    if (*tenuto) {
        durante();
        QFile::remove(fermo);
    }
    corsa.join();
    return e;
}

DueAvvii DueAvviiInsieme(const QString& eseguibile, const TempCompany& azienda, const QStringList& script,
                         const QString& punto)
{
    DueAvvii d;
    const QString inAttesa = QDir(azienda.root()).filePath(QStringLiteral("in-attesa"));
    // A file left by an earlier call would be taken for the second program already waiting.
    QFile::remove(inAttesa);
    std::atomic<bool> finito = false;
    // Declared outside the callback because the second run outlasts it: it may be waiting for the
    // first, which goes on only after the callback returns. Joining inside would leave each
    // waiting for the other.
    std::thread secondo;
    d.primo = EseguiProgrammaFermato(
        eseguibile, azienda, script, punto,
        [&] {
            secondo = std::thread([&] {
                d.secondo = EseguiProgramma(eseguibile, azienda, script,
                                            {QStringLiteral("CELLARIX_ARRESTO_PROVA=segnala:attesa:1"),
                                             QStringLiteral("CELLARIX_ARRESTO_SEGNALE=") + inAttesa},
                                            QStringLiteral("secondo"));
                finito = true;
            });
            // Bounded by the second run itself.
            while (!QFile::exists(inAttesa) && !finito)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            d.atteso = QFile::exists(inAttesa);
        },
        &d.tenuto);
    // No thread exists when the first run never reached punto; d.secondo then keeps its initial
    // stato of -1.
    if (secondo.joinable())
        secondo.join();
    return d;
}

QList<EsitoProgramma> AvviiInsieme(const QString& eseguibile, const TempCompany& azienda, const QStringList& script,
                                   int n)
{
    // Sized before the threads start, so each writes its own element and nothing is reallocated. A
    // QList could detach its shared data when indexed from several threads.
    std::vector<EsitoProgramma> esiti(n);
    std::vector<std::thread> corse;
    for (int i = 0; i < n; ++i)
        corse.emplace_back([&, i] {
            esiti[i] = EseguiProgramma(eseguibile, azienda, script, {}, QString::number(i + 1) + u'-');
        });
    for (std::thread& t : corse)
        t.join();
    return QList<EsitoProgramma>(esiti.begin(), esiti.end());
}

EsitoProgramma EseguiProgramma(const TempCompany& azienda, const QString& eseguibile, const QStringList& script)
{
    return EseguiProgramma(eseguibile, azienda, script);
}

QStringList Precarica(const QString& percorso)
{
    // Options already in the environment are kept and the new one is appended: "detect_leaks=0"
    // becomes "detect_leaks=0:verify_asan_link_order=0".
    QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    if (!asan.isEmpty())
        asan += u':';
    return {QStringLiteral("LD_PRELOAD=") + percorso, QStringLiteral("ASAN_OPTIONS=") + asan +
                                                          QStringLiteral("verify_asan_link_order=0")};
}

QStringList LetturaContesa(const QString& file, const QString& segnale)
{
    return Precarica(QString::fromUtf8(CELLARIX_LETTURA_CONTESA))
           << QStringLiteral("CELLARIX_PROVA_FILE_CONTESO=") + file
           << QStringLiteral("CELLARIX_PROVA_SEGNALE_CONTESO=") + segnale;
}

QStringList BoxInInglese(const QStringList& log)
{
    // Italian "errore" or "invalido" are no match: whole words only, and case as the English writes them.
    static const QRegularExpression inglese(QStringLiteral("\\b(?:Could|locked|not found|Invalid|error|denied)\\b"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QStringList trovate;
    for (const QString& riga : log) {
        // BOX, title, icon, buttons, text: the title and the text are what the user reads.
        const QStringList campi = riga.split(u'\t');
        // A line with fewer than five fields has no text to examine and is passed over, as are
        // beeps and dialogs.
        if (campi.size() < 5 || campi[0] != QLatin1String("BOX"))
            continue;
        // The text may itself contain tabs, so the remaining fields are joined again. The log's
        // written "\n" becomes a space because its "n" would stick to the next word: "\nCould"
        // would read as "nCould" and escape the whole-word match.
        const QString testo = campi.mid(4).join(u'\t').replace(QLatin1String("\\n"), QLatin1String(" "));
        if (campi[1].contains(inglese) || testo.contains(inglese))
            trovate << riga;
    }
    return trovate;
}

bool CorsaMancata(const EsitoProgramma& esito)
{
    // stato alone is not enough, since a crash gives -1 as well.
    return esito.stato == -1 && (esito.errori == ScriptNonScritto || esito.errori == NonFinito);
}

// errore is written only on failure and not cleared on success, so a caller that tests it must
// pass an empty string each time.
QList<QJsonObject> DumpFile(const QString& strumento, const TempCompany& azienda, int file, QString* errore)
{
    QProcess p;
    p.setProcessEnvironment(ambienteDi(azienda));
    p.start(strumento, {QStringLiteral("dump"), QString::number(file)});
    const bool finito = p.waitForFinished(60000);
    if (!finito || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (errore) {
            // A silent failure must still read as one to a caller that checks errore.
            *errore = QString::fromUtf8(p.readAllStandardError());
            if (errore->isEmpty())
                *errore = finito ? QStringLiteral("the data tool failed") : QStringLiteral("the data tool did not end");
        }
        return {};
    }
    QList<QJsonObject> righe;
    // One JSON object per line; a line that does not parse still counts, as an empty object.
    for (const QByteArray& riga : p.readAllStandardOutput().split('\n'))
        if (!riga.trimmed().isEmpty())
            righe << QJsonDocument::fromJson(riga).object();
    return righe;
}

namespace {

// Each record is prefixed with its file number, so equal records of two files stay distinct. A
// failed dump adds to guasti and leaves its records out of the state, so the states mean something
// only when guasti is empty.
QStringList statoArchivio(const DuePostazioni& d, const TempCompany& azienda, QStringList& guasti)
{
    QStringList stato;
    for (const int f : d.file) {
        QString errore;
        for (const QJsonObject& o : DumpFile(d.strumento, azienda, f, &errore))
            stato << QString::number(f) + u' ' + QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        if (!errore.isEmpty())
            guasti << QStringLiteral("dump %1: %2").arg(f).arg(errore);
    }
    if (d.altriFile)
        for (const QString& percorso : d.altriFile(azienda)) {
            QFile f(percorso);
            // Only the file name is kept, because twin companies have different folders. Latin-1
            // maps each byte to one character, so any changed byte shows, and "(mancante)" sets a
            // missing file apart from an empty one.
            stato << QFileInfo(percorso).fileName() + u' ' +
                         (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QStringLiteral("(mancante)"));
        }
    return stato;
}

void controlla(const EsitoProgramma& e, const QString& via, QStringList& guasti)
{
    if (e.stato != 0 || CorsaMancata(e))
        guasti << via + QStringLiteral(": stato %1: ").arg(e.stato) + e.log.join(u'|') + e.errori;
}

}  // namespace

// Each block asks azienda for a company of its own and drops it at its end, so no order of work
// sees what another one stored.
EsitoDuePostazioni ConfrontaDuePostazioni(const DuePostazioni& d)
{
    EsitoDuePostazioni esito;
    {
        const auto a = d.azienda();
        bool tenuto = false;
        const EsitoProgramma e =
            EseguiProgrammaFermato(d.eseguibile, *a, d.script, d.punto, [&] { d.altro(*a); }, &tenuto);
        // The form then ran to its end without altro, so attesa does not show the two overlapping;
        // the entry in guasti tells the caller.
        if (!tenuto)
            esito.guasti << QStringLiteral("il modulo non si è fermato a ") + d.punto;
        controlla(e, QStringLiteral("in attesa"), esito.guasti);
        esito.log = e.log;
        esito.attesa = statoArchivio(d, *a, esito.guasti);
    }
    {
        const auto a = d.azienda();
        d.altro(*a);
        controlla(EseguiProgramma(d.eseguibile, *a, d.script), QStringLiteral("altro prima"), esito.guasti);
        esito.altroPrima = statoArchivio(d, *a, esito.guasti);
    }
    {
        const auto a = d.azienda();
        controlla(EseguiProgramma(d.eseguibile, *a, d.script), QStringLiteral("modulo prima"), esito.guasti);
        d.altro(*a);
        esito.moduloPrima = statoArchivio(d, *a, esito.guasti);
    }
    {
        const auto a = d.azienda();
        d.altro(*a);
        esito.soloAltro = statoArchivio(d, *a, esito.guasti);
    }
    return esito;
}

std::function<void(const TempCompany&)> ManutenzioneArticoli(int numero, const QString& da, const QString& valore)
{
    // Captures copies, since the returned function may be called after the arguments are gone.
    return [=](const TempCompany& azienda) {
        QStringList script{QStringLiteral("set Da_Cod_articolo ") + da,
                           QStringLiteral("set Selezioni TORVALE%1****").arg(numero, 2, 10, QLatin1Char('0')),
                           QStringLiteral("key Selezioni Tab")};
        if (!valore.isEmpty())
            script << QStringLiteral("set Valore ") + valore << QStringLiteral("set Ndec 2");
        script << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK") << QStringLiteral("close");
        // The name keeps this run's script and logs apart from those of a form held on the same
        // company, which uses an empty one.
        const EsitoProgramma e = EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMLART"), azienda, script, {},
                                                 QStringLiteral("manutenzione"));
        // The function returns nothing, so a failed maintenance is reported on the running test
        // and the caller goes on.
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        EXPECT_FALSE(CorsaMancata(e)) << e.errori.toStdString();
    };
}

}  // namespace cellarix::testing
