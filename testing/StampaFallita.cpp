/*
 * Makes a program's print fail on purpose and reports, one text per fault, where the run strayed
 * from a plain refusal. VerificaStampaFallita writes a file with known bytes, picks the obstacle
 * (a size limit drawn from a measuring run, or a preloaded rename that refuses the file), runs the
 * script with "close" added, then checks the log, the file and its folder. VerificaStampeFallite
 * calls it once for each obstacle on the same company. An empty list means no fault was found.
 */
#include "testing/StampaFallita.h"

#include "platform/host/RecordManager.h"
#include "testing/LimiteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <optional>

namespace cellarix::testing {

namespace {

const QByteArray kPrima = QByteArrayLiteral("scritto prima della stampa\r\n");

// The run's variables that make file a file it cannot replace.
QStringList NonSostituibile(const QString& file)
{
    // The preloaded rename compares device and inode with those of the file named here, so that
    // file must exist before the program starts; kPrima has been written to it by then.
    return Precarica(QString::fromUtf8(CELLARIX_SOSTITUZIONE_RIFIUTATA))
           << QStringLiteral("CELLARIX_PROVA_NON_SOSTITUIBILE=") + file;
}

}  // namespace

QStringList VerificaStampaFallita(const ProvaStampaFallita& p, EsitoProgramma* esito)
{
    QStringList errori;
    const QDir cartella(QDir(p.azienda->root()).filePath(QStringLiteral("scelta")));
    QDir().mkpath(cartella.path());
    const QString file = cartella.filePath(p.nomeFile);
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(kPrima) != kPrima.size())
            return {QStringLiteral("the chosen file could not be written before the run")};
    }
    // A full disk with room for less than the printout: the same print made once with room enough
    // tells its length.
    rlim_t limite = 0;
    if (!p.nonSostituibile) {
        const QDir altrove(QDir(p.azienda->root()).filePath(QStringLiteral("misura")));
        QDir().mkpath(altrove.path());
        const QString misura = altrove.filePath(p.nomeFile);
        const EsitoProgramma m =
            EseguiProgramma(p.eseguibile, *p.azienda, p.script(misura) << QStringLiteral("close"), p.ambiente);
        const qint64 lunghezza = QFileInfo(misura).size();
        qint64 registro = 0;
        for (const QString& riga : m.log)
            registro += riga.toUtf8().size() + 1;
        // Room for the log of the run and its error box, not for the printout.
        if (m.stato != 0 || lunghezza < registro + 1024)
            return {QStringLiteral("the print with room enough ended with status %1 and wrote %2 bytes: too few to fill "
                                   "the disk before the log")
                        .arg(m.stato)
                        .arg(lunghezza)};
        // One byte short is enough to stop the printout. If it measured 5000 bytes and the log
        // 1200, the check above asks for at least 2224 and the limit becomes 4999. That check also
        // keeps the subtraction from going below zero.
        limite = rlim_t(lunghezza - 1);
    }
    EsitoProgramma e;
    {
        // The company's databases held open meanwhile, as by another program: the run finds their
        // shared files already made, so a full disk meets its printout first.
        QList<sqlite3*> aperti;
        const QDir archivi(p.azienda->cartellaArchivi());
        for (const QString& nome : archivi.entryList({QStringLiteral("*.db"), QStringLiteral("*.mdb")}, QDir::Files)) {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(QFile::encodeName(archivi.filePath(nome)).constData(), &db, SQLITE_OPEN_READWRITE,
                                nullptr) == SQLITE_OK)
                sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
            // Kept even when opening failed, since SQLite usually hands back a handle then too and
            // it must be closed; closing a null one does nothing.
            aperti << db;
        }
        std::optional<LimiteFile> pieno;
        if (!p.nonSostituibile)
            pieno.emplace(limite);
        e = EseguiProgramma(p.eseguibile, *p.azienda, p.script(file) << QStringLiteral("close"),
                            p.nonSostituibile ? p.ambiente + NonSostituibile(file) : p.ambiente);
        // Lifted before the connections close, because closing the last one may make SQLite write
        // to the database.
        pieno.reset();
        for (sqlite3* db : aperti)
            sqlite3_close(db);
    }
    if (esito)
        *esito = e;

    const QString log = e.log.join(u'\n');
    if (e.stato != 0)
        errori << QStringLiteral("status %1 (not 0): %2 %3").arg(e.stato).arg(log, e.errori);
    // Boxes of the run before its end may come; its end is the error box alone.
    const QString erroreSub = QStringLiteral("Si è verificato il seguente errore nella Sub ");
    QStringList riquadri, errorBox;
    // The fields count from 0: BOX, title, icon, buttons, text. Taking the text from field 4 to
    // the end keeps any tabs inside it.
    for (const QString& riga : e.log)
        if (riga.startsWith(QLatin1String("BOX\t")) && riga.section(u'\t', 3, 3) == QLatin1String("OK")) {
            riquadri << riga;
            if (riga.section(u'\t', 4).startsWith(erroreSub))
                errorBox << riga;
        }
    // The size is tested first: with one error box riquadri has at least that element, so last()
    // and first() have something to return.
    if (errorBox.size() != 1 || riquadri.last() != errorBox.first() || log.contains(QLatin1String("Elaborazione terminata"))) {
        errori << QStringLiteral("not one error box at the end: ") + log;
    } else {
        const QString& r = errorBox.first();
        // The " :" after the name keeps a Sub whose name merely begins with p.sub from passing.
        if (r.section(u'\t', 2, 2) != QLatin1String("critical") ||
            !r.section(u'\t', 4).startsWith(erroreSub + p.sub + QStringLiteral(" :")))
            errori << QStringLiteral("not the error box of ") + p.sub + QStringLiteral(": ") + r;
        if (!r.contains(QDir::toNativeSeparators(file)))
            errori << QStringLiteral("the box does not name ") + file + QStringLiteral(": ") + r;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != kPrima)
        errori << QStringLiteral("the chosen file changed");
    const QStringList accanto = cartella.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (accanto != QStringList{p.nomeFile})
        errori << QStringLiteral("files beside the chosen one: ") + accanto.join(QStringLiteral(", "));
    return errori;
}

QStringList VerificaStampeFallite(ProvaStampaFallita p)
{
    QStringList errori;
    // p is a copy, so the flag the caller set is overridden here while the caller's own struct
    // keeps it.
    p.nonSostituibile = false;
    for (const QString& e : VerificaStampaFallita(p))
        errori << QStringLiteral("full disk: ") + e;
    p.nonSostituibile = true;
    for (const QString& e : VerificaStampaFallita(p))
        errori << QStringLiteral("file that cannot be replaced: ") + e;
    return errori;
}

}  // namespace cellarix::testing
