#include "shared/helpers/CorsaNotata.h"

#include "platform/db/Database.h"
#include "platform/host/Presenza.h"
#include "platform/host/Processo.h"
#include "platform/host/RecordManager.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace cellarix {

namespace {

const QString kTabella = QStringLiteral("corseinterrotte");

// A note's data: who made it (pid and its presence file's number, see host/Presenza.h; a start time
// in notes written before), when, and what the run was.
QString datiNota(const QString& cosa)
{
    const host::Processo io = host::QuestoProcesso();
    return QStringLiteral("%1 %2 %3 ").arg(io.pid).arg(io.avvio).arg(QDateTime::currentMSecsSinceEpoch()) + cosa;
}

QString nuovoNome(const QString& prefisso)
{
    return prefisso + QString::number(QDateTime::currentMSecsSinceEpoch(), 36) + u'.' +
           QString::number(QRandomGenerator::global()->generate(), 36);
}

// The run of a note kept in cartella whose process has ended (what it was empty for a note nobody
// could have made); nothing for a note of a run still going on, or of one that cannot be told ended.
std::optional<CorsaInterrotta> interrotta(const QString& cartella, const QString& dati)
{
    const QStringList campi = dati.split(u' ');
    if (campi.size() < 4)
        return CorsaInterrotta{};
    if (host::TitolareDi(cartella, campi[0].toLongLong(), campi[1].toLongLong()).vita != host::Vita::Finito)
        return std::nullopt;
    return CorsaInterrotta{dati.section(u' ', 3), QDateTime::fromMSecsSinceEpoch(campi[2].toLongLong()),
                           campi[0].toLongLong(), campi[1].toLongLong()};
}

// The file beside the store that says the note nome was taken back although the store could not
// forget it: the run stored nothing and said so.
QString fileRitirata(qintptr h, const QString& nome)
{
    return QDir(host::CartellaArchivio(h))
        .filePath(QStringLiteral("CELLARIX-RITIRATA-") +
                  QString::fromLatin1(QCryptographicHash::hash(nome.toUtf8(), QCryptographicHash::Sha1).toHex()));
}

bool segnaRitirata(qintptr h, const QString& nome)
{
    const int fd = ::open(QFile::encodeName(fileRitirata(h, nome)).constData(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

// Only a plain file counts: nothing another could put there under that name says it.
bool ritirata(qintptr h, const QString& nome)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(fileRitirata(h, nome)).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Drops the note and, with the last one, the table: a database is left as the runs found it.
void togli(db::Database& db, const QString& nome)
{
    db.execute(QStringLiteral("DELETE FROM corseinterrotte WHERE nome=?"), {nome});
    bool vuota = false;
    {
        auto rs = db.openSnapshot(QStringLiteral("SELECT nome FROM corseinterrotte"));
        vuota = rs->eof();
    }
    if (vuota)
        db.execute(QStringLiteral("DROP TABLE corseinterrotte"));
}

void annulla(db::Database& db)
{
    try {
        if (db.transactionLevel() > 0)
            db.rollback();
    } catch (const db::DbError&) {
    }
}

QString cartellaDi(db::Database& db)
{
    return QFileInfo(db.path()).absolutePath();
}

}  // namespace

QString NotaCorsa(db::Database& db, const QString& cosa)
{
    const QString nome = nuovoNome(QString());
    // The note names this process's presence file beside the database: without it, no note.
    if (QString errore; !host::AssicuraPresenza(cartellaDi(db), &errore))
        throw db::DbError(db::err::CannotOpen, QStringLiteral("la corsa non può essere annotata: ") + errore);
    try {
        db.beginTrans();
        if (!db.hasTable(kTabella))
            db.execute(QStringLiteral("CREATE TABLE corseinterrotte (nome text(40) NOT NULL PRIMARY KEY, "
                                      "dati text(255) NOT NULL)"));
        db.execute(QStringLiteral("INSERT INTO corseinterrotte (nome, dati) VALUES (?, ?)"), {nome, datiNota(cosa)});
        db.commitTrans();
        // No store knows of it: the presence file it names must outlive this process while it stands.
        host::NotaFuoriDallArchivio(cartellaDi(db), true);
        return nome;
    } catch (const db::DbError&) {
        // A run not noted could be killed after its printout untold: it does not start.
        annulla(db);
        throw;
    }
}

void RitiraNotaCorsa(db::Database& db, const QString& nome)
{
    if (nome.isEmpty())
        return;
    togli(db, nome);
    host::NotaFuoriDallArchivio(cartellaDi(db), false);
}

void DimenticaNotaCorsa(db::Database& db, const QString& nome)
{
    if (nome.isEmpty())
        return;
    try {
        db.beginTrans();
        if (db.hasTable(kTabella))
            togli(db, nome);
        db.commitTrans();
        host::NotaFuoriDallArchivio(cartellaDi(db), false);
    } catch (const db::DbError&) {
        // The next start tells it: true, if said twice.
        annulla(db);
    }
}

QList<CorsaInterrotta> CorseInterrotte(db::Database& db)
{
    QList<CorsaInterrotta> corse;
    try {
        if (!db.hasTable(kTabella))
            return {};
        // Under the database's write lock: a run noted meanwhile is seen with its process.
        db.beginTrans();
        QList<std::pair<QString, QString>> note;
        for (auto rs = db.openSnapshot(QStringLiteral("SELECT nome, dati FROM corseinterrotte")); !rs->eof();
             rs->moveNext())
            note.append({rs->value(QStringLiteral("nome")).toString(), rs->value(QStringLiteral("dati")).toString()});
        for (const auto& [nome, dati] : note) {
            if (const auto corsa = interrotta(cartellaDi(db), dati)) {
                if (!corsa->cosa.isEmpty())
                    corse << *corsa;
                togli(db, nome);
            }
        }
        db.commitTrans();
    } catch (const db::DbError&) {
        annulla(db);
        return {};
    }
    std::stable_sort(corse.begin(), corse.end(),
                     [](const CorsaInterrotta& a, const CorsaInterrotta& b) { return a.inizio < b.inizio; });
    return corse;
}

QString NotaCorsa(qintptr h, const QString& prefisso, const QString& cosa, host::GuastoArchivio& motivo)
{
    const QString nome = nuovoNome(prefisso);
    if (QString errore; !host::AssicuraPresenza(host::CartellaArchivio(h), &errore)) {
        motivo = {host::Guasto::Altro, QStringLiteral("la corsa non può essere annotata: ") + errore};
        return {};
    }
    // A busy store is waited for as by any write of the run.
    const bool iniziata = host::IniziaTransazione(h);
    if (iniziata && host::SegnaConferma(h, nome, datiNota(cosa).toUtf8()) && host::ConfermaTransazione(h))
        return nome;
    motivo = host::SpGetGuasto();
    if (iniziata)
        host::AnnullaTransazione(h);
    if (motivo.testo.isEmpty())
        motivo.testo = QStringLiteral("i dati dell'azienda non sono accessibili");
    return {};
}

bool RitiraNotaCorsa(qintptr h, const QString& nome)
{
    return nome.isEmpty() || host::DimenticaConferma(h, nome);
}

void DimenticaNotaCorsa(qintptr h, const QString& nome)
{
    if (nome.isEmpty())
        return;
    if (host::IniziaTransazione(h, false)) {
        if (host::DimenticaConferma(h, nome) && host::ConfermaTransazione(h))
            return;
        host::AnnullaTransazione(h);
    }
    // The store is another's: a file beside it says the note was taken back, lest a start tell a
    // run that stored nothing as interrupted.
    segnaRitirata(h, nome);
}

QList<CorsaInterrotta> CorseInterrotte(qintptr h, const QString& prefisso)
{
    bool letti = false;
    const QStringList nomi = host::ConfermeCon(h, prefisso, &letti);
    // Without waiting for another program's write: a later start tells them.
    if (!letti || nomi.isEmpty() || !host::IniziaTransazione(h, false))
        return {};
    QList<CorsaInterrotta> corse;
    QStringList ritirate;
    for (const QString& nome : nomi) {
        QByteArray dati;
        if (host::DatiConferma(h, nome, dati) != 1)
            continue;
        if (const auto corsa = interrotta(host::CartellaArchivio(h), QString::fromUtf8(dati))) {
            if (!host::DimenticaConferma(h, nome)) {
                host::AnnullaTransazione(h);
                return {};
            }
            if (ritirata(h, nome))
                ritirate << nome;
            else if (!corsa->cosa.isEmpty())
                corse << *corsa;
        }
    }
    if (!host::ConfermaTransazione(h))
        return {};
    for (const QString& nome : ritirate)
        QFile::remove(fileRitirata(h, nome));
    std::stable_sort(corse.begin(), corse.end(),
                     [](const CorsaInterrotta& a, const CorsaInterrotta& b) { return a.inizio < b.inizio; });
    return corse;
}

}  // namespace cellarix
