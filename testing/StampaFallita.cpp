#include "testing/StampaFallita.h"

#include "platform/host/RecordManager.h"
#include "testing/LimiteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <sqlite3.h>

#include <optional>

namespace cellarix::testing {

namespace {

const QByteArray kPrima = QByteArrayLiteral("scritto prima della stampa\r\n");

bool Immutabile(const QString& file, bool si)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flag = 0;
    bool fatto = ::ioctl(fd, FS_IOC_GETFLAGS, &flag) == 0;
    if (fatto) {
        flag = si ? flag | FS_IMMUTABLE_FL : flag & ~FS_IMMUTABLE_FL;
        fatto = ::ioctl(fd, FS_IOC_SETFLAGS, &flag) == 0;
    }
    ::close(fd);
    return fatto;
}

}  // namespace

bool ImmutabilePossibile(const QString& cartella)
{
    const QString prova = QDir(cartella).filePath(QStringLiteral("immutabile.prova"));
    QFile f(prova);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.close();
    const bool possibile = Immutabile(prova, true);
    Immutabile(prova, false);
    QFile::remove(prova);
    return possibile;
}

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
    if (p.immutabile && !Immutabile(file, true))
        return {QStringLiteral("the chosen file could not be made immutable")};
    // A full disk with room for less than the printout: the same print made once with room enough
    // tells its length.
    rlim_t limite = 0;
    if (!p.immutabile) {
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
            aperti << db;
        }
        std::optional<LimiteFile> pieno;
        if (!p.immutabile)
            pieno.emplace(limite);
        e = EseguiProgramma(p.eseguibile, *p.azienda, p.script(file) << QStringLiteral("close"), p.ambiente);
        pieno.reset();
        for (sqlite3* db : aperti)
            sqlite3_close(db);
    }
    if (p.immutabile)
        Immutabile(file, false);
    if (esito)
        *esito = e;

    const QString log = e.log.join(u'\n');
    if (e.stato != 0)
        errori << QStringLiteral("status %1 (not 0): %2 %3").arg(e.stato).arg(log, e.errori);
    // Boxes of the run before its end may come; its end is the error box alone.
    const QString erroreSub = QStringLiteral("Si è verificato il seguente errore nella Sub ");
    QStringList riquadri, errorBox;
    for (const QString& riga : e.log)
        if (riga.startsWith(QLatin1String("BOX\t")) && riga.section(u'\t', 3, 3) == QLatin1String("OK")) {
            riquadri << riga;
            if (riga.section(u'\t', 4).startsWith(erroreSub))
                errorBox << riga;
        }
    if (errorBox.size() != 1 || riquadri.last() != errorBox.first() || log.contains(QLatin1String("Elaborazione terminata"))) {
        errori << QStringLiteral("not one error box at the end: ") + log;
    } else {
        const QString& r = errorBox.first();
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
    p.immutabile = false;
    for (const QString& e : VerificaStampaFallita(p))
        errori << QStringLiteral("full disk: ") + e;
    if (ImmutabilePossibile(p.azienda->root())) {
        p.immutabile = true;
        for (const QString& e : VerificaStampaFallita(p))
            errori << QStringLiteral("immutable file: ") + e;
    }
    return errori;
}

}  // namespace cellarix::testing
