#include "testing/Interruzioni.h"

#include "testing/AltroUtente.h"
#include "testing/Programma.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace cellarix::testing {

namespace {

QByteArray contenuto(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(mancante)");
}

// The stored state: every record of the files, then (unless soloArchivio) the other files' bytes.
QStringList statoSalvato(const ProvaInterruzioni& p, const TempCompany& azienda, bool soloArchivio = false)
{
    QStringList stato;
    for (const int file : p.fileArchivio) {
        QString errore;
        for (const QJsonObject& o : DumpFile(p.strumento, azienda, file, &errore))
            stato << QString::number(file) + u' ' + QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        if (!errore.isEmpty())
            stato << QStringLiteral("dump %1: %2").arg(file).arg(errore);
    }
    if (p.altriFile && !soloArchivio)
        for (const QString& f : p.altriFile(azienda))
            stato << QFileInfo(f).fileName() + u' ' + QString::fromLatin1(contenuto(f));
    return stato;
}

// The temporary files of units that a kill left behind: a change waiting or halfway through its
// replacement of a file, and anything else beside the files that hold progressives.
QStringList sospesi(const ProvaInterruzioni& p, const TempCompany& azienda)
{
    QStringList trovati;
    QDirIterator it(azienda.root(), {QStringLiteral("*.sospeso"), QStringLiteral("*.pronto"), QStringLiteral("*.nuovo*")},
                    QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        trovati << it.next();
    if (p.altriFile)
        for (const QString& f : p.altriFile(azienda)) {
            const QFileInfo file(f);
            for (const QString& s : file.dir().entryList({file.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
                if (!trovati.contains(file.dir().filePath(s)))
                    trovati << file.dir().filePath(s);
        }
    return trovati;
}

// The points a run passes once the store has committed: its sync, then the files beside it put in
// place and tidied.
constexpr std::array kDopoIlCommit{"conferma:", "sincronia:", "nuovo:", "sostituzione:", "applicata:", "dimenticata:"};

// The boxes of a UI log that tell of an interruption.
QStringList finestreInterruzione(const QStringList& log)
{
    QStringList dette;
    for (const QString& riga : log)
        if (riga.startsWith(QLatin1String("BOX\t")) && riga.contains(QLatin1String("interrott")))
            dette << riga;
    return dette;
}

QString differenza(const QStringList& attese, const QStringList& trovate)
{
    for (qsizetype i = 0; i < std::max(attese.size(), trovate.size()); ++i) {
        const QString a = attese.value(i, QStringLiteral("(nulla)"));
        const QString t = trovate.value(i, QStringLiteral("(nulla)"));
        if (a != t)
            return QStringLiteral("riga %1: atteso [%2], trovato [%3]").arg(i + 1).arg(a, t);
    }
    return {};
}

}  // namespace

QStringList VerificaInterruzioni(const ProvaInterruzioni& p, const QStringList& interruzioni, int* uccisi)
{
    QStringList guasti;
    if (uccisi)
        *uccisi = 0;
    const auto intero = p.azienda();
    const QString fileIntero = QDir(intero->root()).filePath(QStringLiteral("intero.txt"));
    const EsitoProgramma e = EseguiProgramma(p.eseguibile, *intero, p.script(fileIntero));
    if (e.stato != 0)
        return {QStringLiteral("la stampa intera non è finita: ") + e.log.join(u'|') + e.errori};
    const QByteArray registroIntero = contenuto(fileIntero);
    const QStringList statoIntero = statoSalvato(p, *intero);
    const QStringList archivioIntero = statoSalvato(p, *intero, true);

    for (const QString& come : interruzioni) {
        const auto azienda = p.azienda();
        const QStringList archivioPrima = statoSalvato(p, *azienda, true);
        const QString prima = QDir(azienda->root()).filePath(QStringLiteral("interrotta.txt"));
        const bool facoltativo = come.endsWith(u'?');
        const EsitoProgramma i = EseguiProgramma(p.eseguibile, *azienda, p.script(prima),
                                                 {QStringLiteral("CELLARIX_ARRESTO_PROVA=") + come.chopped(facoltativo ? 1 : 0)});
        const bool ucciso = i.stato == -1 && !CorsaMancata(i);
        if (!ucciso) {
            if (facoltativo && i.stato == 0) {
                // The run never passed the point: it must have done what the whole run does.
                if (const QStringList stato = statoSalvato(p, *azienda); stato != statoIntero)
                    guasti << come + QStringLiteral(": i dati salvati differiscono: ") + differenza(statoIntero, stato);
            } else if (!come.startsWith(QLatin1String("tempo:"))) {
                guasti << come + QStringLiteral(": la stampa non è stata interrotta (stato %1)").arg(i.stato);
            }
            continue;
        }
        if (uccisi)
            ++*uccisi;
        // Killed once the store had committed, the print was done: the rerun finds nothing more.
        const QStringList archivioUcciso = statoSalvato(p, *azienda, true);
        const bool registrata = archivioUcciso == archivioIntero;
        // Killed before, it left nothing: a rerun that ends right would hide writes stored one by one.
        if (!registrata && archivioUcciso != archivioPrima)
            guasti << come + QStringLiteral(": interrotta, ha lasciato i dati cambiati: ") +
                          differenza(archivioPrima, archivioUcciso);
        const QString dopo = QDir(azienda->root()).filePath(QStringLiteral("ripresa.txt"));
        // A file the kill left beside its place is named by the next start, which completes or drops it.
        const bool lasciati = !sospesi(p, *azienda).isEmpty();
        // Once stored, the print is done: the next start only completes what the kill left.
        const EsitoProgramma r = EseguiProgramma(p.eseguibile, *azienda,
                                                 registrata ? QStringList{QStringLiteral("close")} : p.script(dopo));
        if (r.stato != 0) {
            guasti << come + QStringLiteral(": la ripresa non è finita: ") + r.log.join(u'|') + r.errori;
            continue;
        }
        const bool dopoIlCommit =
            std::any_of(kDopoIlCommit.begin(), kDopoIlCommit.end(), [&](const char* punto) { return come.startsWith(QLatin1String(punto)); });
        if (!come.startsWith(QLatin1String("tempo:")) && dopoIlCommit != registrata)
            guasti << come + QStringLiteral(": interrotta %1 la registrazione").arg(registrata ? "dopo" : "prima di");
        // What the store says was printed is on the paper: the printout was whole before the commit.
        if (registrata && contenuto(prima) != registroIntero)
            guasti << come + QStringLiteral(": il registro della stampa registrata è incompleto: ") +
                          differenza(QString::fromLatin1(registroIntero).split(QStringLiteral("\r\n")),
                                     QString::fromLatin1(contenuto(prima)).split(QStringLiteral("\r\n")));
        if (registrata && lasciati && r.log.filter(QStringLiteral("è stato completato")).isEmpty())
            guasti << come + QStringLiteral(": l'avvio non dice di aver completato il file: ") + r.log.join(u'|');
        const QStringList dette = finestreInterruzione(r.log);
        if (lasciati && dette.isEmpty())
            guasti << come + QStringLiteral(": l'avvio non dice del file lasciato: ") + r.log.join(u'|');
        if (dette.size() > 1)
            guasti << come + QStringLiteral(": l'interruzione è detta in più finestre: ") + dette.join(u'|');
        // Stored, the print was done: whatever its printout, it is no print interrupted before that.
        if (registrata && !r.log.filter(QStringLiteral("interrotta prima di essere registrata")).isEmpty())
            guasti << come + QStringLiteral(": la stampa registrata è detta interrotta prima di esserlo: ") +
                          r.log.join(u'|');
        if (p.interrottaDetta && !registrata) {
            // Its printout, handed over whole before the commit, is told as one to destroy, once.
            const QString detto = QStringLiteral("interrotta prima di essere registrata");
            const bool consegnata = QFile::exists(prima);
            if (consegnata && contenuto(prima) != registroIntero)
                guasti << come + QStringLiteral(": la stampa consegnata non è intera");
            const QStringList avvisi = r.log.filter(detto);
            const QString atteso = consegnata ? QStringLiteral("la stampa scritta nel file non fa parte del registro e va distrutta")
                                              : QStringLiteral("nel file non è stato scritto nulla");
            if (avvisi.size() != 1 || !avvisi[0].contains(atteso) || !avvisi[0].contains(QFileInfo(prima).fileName()))
                guasti << come + QStringLiteral(": l'avvio non dice della stampa interrotta: ") + r.log.join(u'|');
            if (consegnata) {
                const EsitoProgramma ancora = EseguiProgramma(p.eseguibile, *azienda, {QStringLiteral("close")});
                if (!ancora.log.filter(detto).isEmpty())
                    guasti << come + QStringLiteral(": la stampa interrotta è detta di nuovo: ") + ancora.log.join(u'|');
            }
        }
        if (!sospesi(p, *azienda).isEmpty())
            guasti << come + QStringLiteral(": file lasciati dopo la ripresa: ") + sospesi(p, *azienda).join(u' ');
        if (!registrata && contenuto(dopo) != registroIntero)
            guasti << come + QStringLiteral(": il registro della ripresa differisce: ") +
                          differenza(QString::fromLatin1(registroIntero).split(QStringLiteral("\r\n")),
                                     QString::fromLatin1(contenuto(dopo)).split(QStringLiteral("\r\n")));
        const QStringList stato = statoSalvato(p, *azienda);
        if (stato != statoIntero)
            guasti << come + QStringLiteral(": i dati salvati differiscono: ") + differenza(statoIntero, stato);
    }
    return guasti;
}

QStringList VerificaInterruzione(const ProvaInterruzioni& p, const QString& momento)
{
    int uccisi = 0;
    QStringList guasti = VerificaInterruzioni(p, {momento}, &uccisi);
    if (uccisi != 1 && guasti.isEmpty())
        guasti << momento + QStringLiteral(": la stampa non è stata interrotta");
    return guasti;
}

QStringList VerificaDueInsieme(const ProvaInterruzioni& p)
{
    // Alone, then once more on the same company: what the two in turn must leave.
    const auto intero = p.azienda();
    const QString fileIntero = QDir(intero->root()).filePath(QStringLiteral("intero.txt"));
    const EsitoProgramma e = EseguiProgramma(p.eseguibile, *intero, p.script(fileIntero));
    if (e.stato != 0)
        return {QStringLiteral("la stampa intera non è finita: ") + e.log.join(u'|') + e.errori};
    const QStringList statoIntero = statoSalvato(p, *intero);
    const QString fileSeconda = QDir(intero->root()).filePath(QStringLiteral("seconda.txt"));
    const EsitoProgramma seconda = EseguiProgramma(p.eseguibile, *intero, p.script(fileSeconda));
    if (seconda.stato == -1)
        return {QStringLiteral("la seconda stampa di seguito non è finita: ") + seconda.log.join(u'|') + seconda.errori};
    const QStringList statoSeconda = statoSalvato(p, *intero);

    // The first is held where it has taken the store; the second, started then, waits for it. Let go
    // once the second waits, the first goes on and the second follows it; held until the second has
    // ended, the second's wait runs out.
    const auto insieme = [&](bool lasciaPresto, QStringList& guasti, bool dopoLaConferma = false) {
        const auto azienda = p.azienda();
        const QString segnale = QDir(azienda->root()).filePath(QStringLiteral("a-ferma"));
        const QString inAttesa = QDir(azienda->root()).filePath(QStringLiteral("b-attende"));
        const QString fileA = QDir(azienda->root()).filePath(QStringLiteral("a.txt"));
        const QString fileB = QDir(azienda->root()).filePath(QStringLiteral("b.txt"));
        const QString come = dopoLaConferma ? QStringLiteral("dopo la conferma: ")
                             : lasciaPresto ? QStringLiteral("in turno: ")
                                            : QStringLiteral("attesa scaduta: ");
        EsitoProgramma a, b;
        std::atomic<bool> finitoA{false}, finitoB{false};
        const auto comparso = [](const QString& file, const std::atomic<bool>& finito) {
            // Bounded by the run itself: it ends within the driver's wait.
            while (!QFile::exists(file) && !finito)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return QFile::exists(file);
        };
        std::thread primo([&] {
            a = EseguiProgramma(p.eseguibile, *azienda, p.script(fileA),
                                {QStringLiteral("CELLARIX_ARRESTO_PROVA=ferma:inizio:1") +
                                     (dopoLaConferma ? QStringLiteral(",conferma:1") : QString()),
                                 QStringLiteral("CELLARIX_ARRESTO_SEGNALE=") + segnale},
                                QStringLiteral("a-"));
            finitoA = true;
        });
        const bool tenuto = comparso(segnale, finitoA);
        bool atteso = false;
        if (tenuto) {
            std::thread secondo([&] {
                QStringList ambiente{QStringLiteral("CELLARIX_ARRESTO_PROVA=segnala:attesa:1") +
                                         (dopoLaConferma ? QStringLiteral(",attesa:2") : QString()),
                                     QStringLiteral("CELLARIX_ARRESTO_SEGNALE=") + inAttesa};
                // A wait that must run out need not last the real one.
                if (!lasciaPresto)
                    ambiente << QStringLiteral("CELLARIX_ATTESA_PROVA=500");
                b = EseguiProgramma(p.eseguibile, *azienda, p.script(fileB), ambiente, QStringLiteral("b-"));
                finitoB = true;
            });
            atteso = comparso(inAttesa, finitoB);
            if (dopoLaConferma && atteso) {
                // The first commits and stops before the file it completes after its commit; the
                // second, taking the store then, finds that change waiting and must wait for it too.
                QFile::remove(inAttesa);
                QFile::remove(segnale);
                const bool fermo = comparso(segnale, finitoA);
                atteso = comparso(inAttesa, finitoB) && fermo;
            }
            if (!lasciaPresto)
                while (!finitoB)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            QFile::remove(segnale);
            secondo.join();
        }
        primo.join();
        if (!tenuto) {
            guasti << come + QStringLiteral("la prima stampa non ha preso l'archivio: ") + a.log.join(u'|') + a.errori;
            return;
        }
        if (!atteso)
            guasti << come + QStringLiteral("la seconda stampa non ha atteso la prima: ") + b.log.join(u'|');
        // Second in turn, its script's answers may be left over as the second's are.
        if (a.stato == -1 || (!lasciaPresto && a.stato != 0))
            guasti << come + QStringLiteral("la prima stampa non è finita (stato %1): ").arg(a.stato) + a.log.join(u'|') +
                          a.errori;
        const QString logB = b.log.join(u'\n');
        if (lasciaPresto) {
            // A question of the first lets the store go: the second may then print first.
            const bool primaA = contenuto(fileA) == contenuto(fileIntero) && contenuto(fileB) == contenuto(fileSeconda);
            const bool primaB = contenuto(fileB) == contenuto(fileIntero) && contenuto(fileA) == contenuto(fileSeconda);
            if (!primaA && !primaB)
                guasti << come + QStringLiteral("i registri differiscono da quelli di una stampa dopo l'altra");
            // Its form read the company before the first stored: its questions may be those of a
            // first print, its script's answers all used where the one after the other leaves some.
            // Its boxes: a wait shown on the way says "in uso" too, and refuses nothing.
            const QString boxB = b.log.filter(QRegularExpression(QStringLiteral("^BOX\t"))).join(u'\n');
            if (b.stato == -1 || boxB.contains(QLatin1String("in uso da un altro programma")) ||
                boxB.contains(QLatin1String("non può essere eseguita")))
                guasti << come + QStringLiteral("la seconda stampa non è finita (stato %1): ").arg(b.stato) + logB +
                              b.errori;
            if (const QStringList stato = statoSalvato(p, *azienda); stato != statoSeconda)
                guasti << come + QStringLiteral("i dati salvati differiscono: ") + differenza(statoSeconda, stato);
            return;
        }
        if (contenuto(fileA) != contenuto(fileIntero))
            guasti << come + QStringLiteral("il registro della prima differisce da quello di una stampa sola");
        // The refused one leaves the rest of its script unused: only its end counts, not its status.
        QStringList rifiuti = b.log.filter(QString::fromUtf8(
            "Non è stato registrato nulla: il lavoro si può ripetere quando l'altro programma ha terminato."));
        rifiuti.removeIf([](const QString& r) { return !r.startsWith(QLatin1String("BOX\t")); });
        if (b.stato == -1 || !logB.contains(QLatin1String("in uso da un altro programma")) || rifiuti.isEmpty())
            guasti << come + QStringLiteral("la seconda stampa non dice di non aver registrato nulla: ") + logB + b.errori;
        for (const QString& r : rifiuti)
            if (!r.contains(QLatin1String("\texclamation\t")))
                guasti << come + QStringLiteral("il rifiuto della seconda stampa non è un avviso: ") + r;
        if (QFile::exists(fileB))
            guasti << come + QStringLiteral("la stampa rifiutata ha scritto il registro");
        if (const QStringList stato = statoSalvato(p, *azienda); stato != statoIntero)
            guasti << come + QStringLiteral("i dati salvati differiscono: ") + differenza(statoIntero, stato);
    };
    QStringList guasti;
    insieme(true, guasti);
    insieme(false, guasti);
    if (p.fileDopoLaConferma)
        insieme(true, guasti, true);
    return guasti;
}

QStringList VerificaStampaRifiutata(const ProvaInterruzioni& p)
{
    const auto azienda = p.azienda();
    const QStringList prima = statoSalvato(p, *azienda);
    const QString file = QDir(azienda->root()).filePath(QStringLiteral("rifiutata.txt"));
    const QString segnale = QDir(azienda->root()).filePath(QStringLiteral("annotata"));
    AltroUtente altro(azienda->cartellaWindows());
    if (altro.avvio() != "ready 1")
        return {QStringLiteral("l'altro programma non è partito: ") + QString::fromUtf8(altro.avvio())};
    EsitoProgramma e;
    std::atomic<bool> finito{false};
    std::thread corsa([&] {
        // A wait that must run out need not last the real one.
        e = EseguiProgramma(p.eseguibile, *azienda, p.script(file),
                            {QStringLiteral("CELLARIX_ARRESTO_PROVA=ferma:annotata:1"),
                             QStringLiteral("CELLARIX_ARRESTO_SEGNALE=") + segnale,
                             QStringLiteral("CELLARIX_ATTESA_PROVA=300")});
        finito = true;
    });
    // Bounded by the run itself: it ends within the driver's wait.
    while (!QFile::exists(segnale) && !finito)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool tenuta = QFile::exists(segnale);
    const QByteArray preso = tenuta ? altro.tieniArchivio() : QByteArray();
    QFile::remove(segnale);
    corsa.join();
    QStringList guasti;
    if (!tenuta)
        return {QStringLiteral("la stampa non si è fermata dopo la sua nota: ") + e.log.join(u'|') + e.errori};
    if (preso != "1 0")
        guasti << QStringLiteral("l'altro programma non ha preso l'archivio: ") + QString::fromUtf8(preso);
    // Its answers left over, the script ends as a refused print's does: only its end counts.
    const QString log = e.log.join(u'\n');
    if (e.stato == -1 || !log.contains(QLatin1String("in uso da un altro programma")) ||
        !log.contains(QString::fromUtf8("Non è stato registrato nulla")))
        guasti << QStringLiteral("la stampa non dice di non aver registrato nulla: ") + log + e.errori;
    if (!finestreInterruzione(e.log).isEmpty())
        guasti << QStringLiteral("la stampa rifiutata si dice interrotta: ") + log;
    if (QFile::exists(file))
        guasti << QStringLiteral("la stampa rifiutata ha scritto il registro");
    altro.termina();
    for (const char* volta : {"il primo", "il secondo"}) {
        const EsitoProgramma r = EseguiProgramma(p.eseguibile, *azienda, {QStringLiteral("close")});
        if (r.stato != 0 || !finestreInterruzione(r.log).isEmpty())
            guasti << QStringLiteral("%1 avvio dopo la stampa rifiutata (stato %2): ").arg(QLatin1String(volta)).arg(r.stato) +
                          r.log.join(u'|') + r.errori;
    }
    if (const QStringList dopo = statoSalvato(p, *azienda); dopo != prima)
        guasti << QStringLiteral("i dati salvati differiscono: ") + differenza(prima, dopo);
    QDirIterator it(azienda->root(), {QStringLiteral("CELLARIX-RITIRATA-*")}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        guasti << QStringLiteral("lasciato: ") + it.next();
    return guasti;
}

QStringList VerificaConAltriProgrammi(const ProvaInterruzioni& p, const QByteArray& riga)
{
    const auto intero = p.azienda();
    const QString fileIntero = QDir(intero->root()).filePath(QStringLiteral("intero.txt"));
    const EsitoProgramma e = EseguiProgramma(p.eseguibile, *intero, p.script(fileIntero));
    if (e.stato != 0)
        return {QStringLiteral("la stampa intera non è finita: ") + e.log.join(u'|') + e.errori};

    // A print quicker than two rounds of the others proves nothing either way: it is made again on a
    // fresh company, a few times, before that counts as a failure.
    std::atomic<int> giri{0};
    const auto prova = [&] {
        const auto azienda = p.azienda();
        QStringList guasti;
        std::atomic<bool> fine{false};
        giri = 0;
        QStringList guastiAltri;
        std::thread altri([&] {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("CELLARIX_WINDIR"), azienda->cartellaWindows());
            for (int i = 0; !fine; ++i) {
                if (i % 4 == 3) {
                    const EsitoProgramma altro = EseguiProgramma(p.eseguibile, *azienda, {QStringLiteral("close")},
                                                                 {}, QStringLiteral("altro-"));
                    if (altro.stato == -1)
                        guastiAltri << QStringLiteral("un altro programma si è fermato: ") + altro.errori;
                    continue;
                }
                QProcess strumento;
                strumento.setProcessEnvironment(env);
                const bool posta = i % 4 == 1;
                strumento.start(p.strumento, {posta ? QStringLiteral("post") : QStringLiteral("dump"),
                                              posta ? QString() : QString::number(p.fileArchivio.value(i % 2))});
                if (posta) {
                    strumento.write(riga + '\n');
                    strumento.closeWriteChannel();
                }
                // A reader is never held back; a writer waits for the print as for any busy store.
                if (!strumento.waitForFinished(60000) || strumento.exitStatus() != QProcess::NormalExit ||
                    (!posta && strumento.exitCode() != 0))
                    guastiAltri << QStringLiteral("il programma di dati non è finito: ") +
                                       QString::fromUtf8(strumento.readAllStandardError());
                ++giri;
            }
        });
        const QString file = QDir(azienda->root()).filePath(QStringLiteral("insieme.txt"));
        const EsitoProgramma stampa = EseguiProgramma(p.eseguibile, *azienda, p.script(file));
        fine = true;
        altri.join();
        guasti << guastiAltri;
        if (stampa.stato != 0)
            guasti << QStringLiteral("la stampa non è finita (stato %1): ").arg(stampa.stato) + stampa.log.join(u'|') +
                          stampa.errori;
        if (contenuto(file) != contenuto(fileIntero))
            guasti << QStringLiteral("il registro differisce da quello di una stampa sola: ") +
                          differenza(QString::fromLatin1(contenuto(fileIntero)).split(QStringLiteral("\r\n")),
                                     QString::fromLatin1(contenuto(file)).split(QStringLiteral("\r\n")));
        return guasti;
    };
    for (int tentativo = 0; tentativo < 5; ++tentativo) {
        const QStringList guasti = prova();
        if (!guasti.isEmpty() || giri >= 2)
            return guasti;
    }
    return {QStringLiteral("gli altri programmi hanno girato solo %1 volte").arg(int(giri))};
}

}  // namespace cellarix::testing
