#include "shared/helpers/FileSospeso.h"

#include "platform/host/Presenza.h"
#include "platform/host/Processo.h"
#include "platform/host/RecordManager.h"
#include "platform/win/CausaErrore.h"
#include "platform/win/FileLetto.h"
#include "platform/win/PuntoDiArresto.h"
#include "platform/win/Windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <utility>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace cellarix {

namespace {

// A change waiting; the same file once the changed file beside the target is whole; that file.
const QString kSuffisso = QStringLiteral(".sospeso");
const QString kPronto = QStringLiteral(".pronto");
const QString kNuovo = QStringLiteral(".nuovo");
// The store's note of a change once applied, until its files are gone: a file beside the target
// with no note is nobody's change, and a note with no file a change lost unless it says this.
const QByteArray kApplicata("=applicata=");

QString radice(const FileSospeso& f)
{
    return QFileInfo(f.percorso).dir().filePath(f.nome);
}

// Whether nome, which begins with prefisso (the file's name and a dot), goes on as ScriviFileSospeso
// makes the names of changes: one token, without a dot.
bool nomeDiModifica(const QString& nome, const QString& prefisso)
{
    return !nome.mid(prefisso.size()).contains(u'.');
}

// The file that holds a change: the one marked ready when there is one, else the one waiting.
QString fileDellaModifica(const FileSospeso& f)
{
    return QFile::exists(radice(f) + kPronto) ? radice(f) + kPronto : radice(f) + kSuffisso;
}

QString erroreSistema()
{
    return win::causaErrore(errno);
}

bool rinomina(const QString& da, const QString& a, QString* errore)
{
    if (std::rename(QFile::encodeName(da).constData(), QFile::encodeName(a).constData()) == 0)
        return true;
    if (errore)
        *errore = erroreSistema();
    return false;
}

// The changed file and the temporaries its writer makes beside it.
void rimuoviNuovo(const FileSospeso& f)
{
    const QDir cartella = QFileInfo(f.percorso).dir();
    for (const QString& s : cartella.entryList({f.nome + kNuovo + u'*'}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(cartella.filePath(s));
}

// dati in the new file percorso, unbuffered and synced (a full disk is seen here, never in a late
// flush). On failure nothing is left and errore says why.
bool scriviNuovo(const QString& percorso, const QByteArray& dati, QString* errore)
{
    QFile f(percorso);
    const auto fallito = [&](const QString& perche) {
        if (errore)
            *errore = perche;
        f.close();
        QFile::remove(percorso);
        return false;
    };
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return fallito(win::causaErrore(f));
    if (f.write(dati) != dati.size() || ::fsync(f.handle()) != 0)
        return fallito(f.error() != QFileDevice::NoError ? win::causaErrore(f) : erroreSistema());
    f.close();
    return true;
}

// destinazione's bytes and permissions in a new file nuovo; nothing when it has no file.
bool copia(const QString& destinazione, const QString& nuovo, QString* errore)
{
    QFile da;
    QString perche;
    if (!win::apriPerLeggere(da, destinazione, &perche)) {
        if (errno == ENOENT)
            return true;
        if (errore)
            *errore = perche;
        return false;
    }
    const QByteArray dati = da.readAll();
    if (da.error() != QFileDevice::NoError) {
        if (errore)
            *errore = win::causaErrore(da);
        return false;
    }
    if (!scriviNuovo(nuovo, dati, errore))
        return false;
    QFile::setPermissions(nuovo, da.permissions());
    return true;
}

// The names of the changes that left beside file a changed file (or its writer's temporaries) and
// neither a file waiting nor one marked whole.
QStringList nuoviSoli(const QFileInfo& file)
{
    const QString prefisso = file.fileName() + u'.';
    QStringList nomi;
    for (const QString& s : file.dir().entryList({prefisso + u'*' + kNuovo + u'*'}, QDir::Files | QDir::Hidden | QDir::System)) {
        const qsizetype fine = s.indexOf(kNuovo, prefisso.size());
        const QString nome = s.left(fine);
        if (nome.size() > prefisso.size() && nomeDiModifica(nome, prefisso) && !nomi.contains(nome) &&
            !QFile::exists(file.dir().filePath(nome + kSuffisso)) && !QFile::exists(file.dir().filePath(nome + kPronto)))
            nomi << nome;
    }
    return nomi;
}

}  // namespace

bool ScriviFileSospeso(const QString& percorso, const QByteArray& dati, FileSospeso& sospeso, QString* errore)
{
    // Its holder in the name: "<random>_<pid>_<presence number>", no dot.
    const host::Processo io = host::QuestoProcesso();
    const QString token = QString::number(QRandomGenerator::system()->generate64(), 16) + u'_' +
                          QString::number(io.pid) + u'_' + QString::number(-io.avvio);
    const QString temporaneo = win::resolvePath(percorso) + QLatin1Char('.') + token + kSuffisso;
    if (!scriviNuovo(temporaneo, dati, errore))
        return false;
    sospeso = {temporaneo, QFileInfo(temporaneo).fileName().chopped(kSuffisso.size()), {}, false};
    return true;
}

QList<FileSospeso> FileSospesi(const QString& percorso)
{
    const QFileInfo file(win::resolvePath(percorso));
    QList<FileSospeso> trovati;
    for (const QString& suffisso : {kSuffisso, kPronto})
        for (const QString& s :
             file.dir().entryList({file.fileName() + QStringLiteral(".*") + suffisso}, QDir::Files | QDir::Hidden))
            trovati.append({file.dir().filePath(s), s.chopped(suffisso.size()), {}, false});
    return trovati;
}

EsitoModifica SostituisciConFileSospeso(const FileSospeso& f, const QString& destinazione, const ApplicaModifica& applica,
                                        QString* errore)
{
    const QString sospeso = radice(f) + kSuffisso;
    const QString pronto = radice(f) + kPronto;
    const QString nuovo = radice(f) + kNuovo;
    // Every writer of the folder's files waits from here to the rename: what one wrote after the
    // copy would be put back by it.
    const win::FolderWriteLock blocco(destinazione);
    if (!blocco.held()) {
        if (errore)
            *errore = blocco.error();
        return EsitoModifica::NonRiuscita;
    }
    if (QFile::exists(pronto)) {
        if (!QFile::exists(nuovo))
            return EsitoModifica::Applicata;
        // Stopped before its rename: the changed file may lack what was written since, so it is made
        // again. Waiting first, lest its removal look like the rename.
        if (!rinomina(pronto, sospeso, errore))
            return EsitoModifica::NonRiuscita;
    }
    rimuoviNuovo(f);
    const auto fallito = [&] {
        rimuoviNuovo(f);
        return EsitoModifica::NonRiuscita;
    };
    // The store's copy of the change stands for a file lost or damaged since.
    if (!f.dati.isEmpty()) {
        QFile letto;
        if (!win::apriPerLeggere(letto, sospeso) || letto.readAll() != f.dati || letto.error() != QFileDevice::NoError) {
            letto.close();
            QFile::remove(sospeso);
            if (!scriviNuovo(sospeso, f.dati, errore))
                return EsitoModifica::NonRiuscita;
        }
    }
    if (!copia(destinazione, nuovo, errore))
        return fallito();
    switch (applica(sospeso, nuovo, errore)) {
    case EsitoModifica::Applicata:
        break;
    case EsitoModifica::NonRiuscita:
        return fallito();
    case EsitoModifica::Superata:
        // Never to be applied: a later start learns of it from the store's note alone.
        RimuoviFileSospeso(f);
        return EsitoModifica::Superata;
    }
    PuntoDiArresto("nuovo");
    if (!rinomina(sospeso, pronto, errore))
        return fallito();
    PuntoDiArresto("sostituzione");
    if (!rinomina(nuovo, destinazione, errore)) {
        if (!rinomina(pronto, sospeso, nullptr))
            return EsitoModifica::NonRiuscita;
        return fallito();
    }
    return EsitoModifica::Applicata;
}

bool FileSospesoSostituito(const FileSospeso& f)
{
    return QFile::exists(radice(f) + kPronto) && !QFile::exists(radice(f) + kNuovo);
}

namespace {

// The maker a change's name gives (ScriviFileSospeso): its pid and presence number.
std::optional<std::pair<qint64, qint64>> autore(const FileSospeso& f)
{
    const QStringList parti = f.nome.section(u'.', -1).split(u'_');
    bool ok1 = false, ok2 = false;
    const qint64 pid = parti.value(1).toLongLong(&ok1);
    const qint64 avvio = -parti.value(2).toLongLong(&ok2);
    if (parti.size() != 3 || !ok1 || !ok2)
        return std::nullopt;
    return std::pair{pid, avvio};
}

}  // namespace

std::optional<host::Titolare> TitolareModifica(qintptr h, const FileSospeso& f)
{
    const auto chi = autore(f);
    if (!chi || !host::ConPresenza(chi->second) || chi->second == host::IdentitaPresenza())
        return std::nullopt;
    return host::TitolareDi(host::CartellaArchivio(h), chi->first, chi->second);
}

bool ModificaDi(const FileSospeso& f, qint64 pid, qint64 avvio)
{
    return autore(f) == std::optional<std::pair<qint64, qint64>>(std::pair{pid, avvio});
}

void RimuoviFileSospeso(const FileSospeso& f)
{
    // The changed file first: a "pronto" without it would read as replaced.
    rimuoviNuovo(f);
    QFile::remove(radice(f) + kSuffisso);
    QFile::remove(radice(f) + kPronto);
}

void RiordinaFileSospeso(qintptr h, const FileSospeso& f)
{
    PuntoDiArresto("applicata");
    // Kept when the note stays as it was: the next start tidies again.
    if (!host::SegnaConferma(h, f.nome, kApplicata))
        return;
    PuntoDiArresto("dimenticata");
    RimuoviFileSospeso(f);
    host::DimenticaConferma(h, f.nome);
}

bool CompletaFileSospesi(qintptr h, const QString& percorso, const Completamento& c, bool attendi,
                         const QString& solo)
{
    QList<FileSospeso> sospesi = FileSospesi(percorso);
    // The store's notes of changes whose file is gone keep the change too.
    const QFileInfo file(win::resolvePath(percorso));
    const QString prefisso = file.fileName() + u'.';
    for (const QString& nome : host::ConfermeCon(h, prefisso)) {
        if (!nomeDiModifica(nome, prefisso) ||
            std::any_of(sospesi.begin(), sospesi.end(), [&](const FileSospeso& f) { return f.nome == nome; }))
            continue;
        sospesi.append({file.dir().filePath(nome + kSuffisso), nome, {}, false});
    }
    if (!solo.isEmpty())
        sospesi.removeIf([&](const FileSospeso& f) { return f.nome != solo; });
    if ((sospesi.isEmpty() && (!solo.isEmpty() || nuoviSoli(file).isEmpty())) || !host::IniziaTransazione(h, attendi))
        return false;
    // A changed file whose change left nothing else, neither file nor note, is nobody's: one that
    // runs makes it only under the write lock held now.
    if (solo.isEmpty())
        for (const QString& nome : nuoviSoli(file))
            if (host::Confermato(h, nome) == 0)
                rimuoviNuovo({file.filePath(), nome, {}, false});
    const auto leggibile = [&](const QByteArray& dati) { return c.leggibile ? c.leggibile(dati) : !dati.isEmpty(); };
    bool trovati = false;
    QList<FileSospeso> completati;
    for (FileSospeso f : sospesi) {
        QByteArray nota;
        const int16_t stato = host::DatiConferma(h, f.nome, nota);
        if (stato < 0)
            continue;
        const QString suFile = fileDellaModifica(f);
        const bool pronto = suFile.endsWith(kPronto);
        const bool file = QFile::exists(suFile);
        // Listed before the lock: a change that was running may have been completed since.
        if (stato == 0 && !file)
            continue;
        f.notato = stato == 1;
        const bool segnata = f.notato && nota == kApplicata;
        if (segnata && !file) {
            // Applied, and its files gone: only its note was left.
            completati << f;
            continue;
        }
        if (c.inCorso && c.inCorso(f))
            continue;
        if (stato == 0 && pronto) {
            // Marked whole with no note: nobody's change (the tidying of an applied one keeps its
            // note to the end).
            RimuoviFileSospeso(f);
            continue;
        }
        trovati = true;
        QFile letto;
        const QByteArray nelFile = win::apriPerLeggere(letto, suFile) ? letto.readAll() : QByteArray();
        f.dati = leggibile(nota) ? nota : leggibile(nelFile) ? nelFile : QByteArray();
        const bool applicata = segnata || (c.applicata && c.applicata(f));
        if (!applicata && stato == 0) {
            RimuoviFileSospeso(f);
            if (c.scartato)
                c.scartato(f);
            continue;
        }
        if (!applicata && f.dati.isEmpty()) {
            // Confirmed, and nothing says what it changes any more: told once, never applied. A user
            // with nobody to tell leaves it waiting.
            if (!c.perduto)
                continue;
            c.perduto(f, nota.isEmpty() ? nelFile : nota);
            if (host::SegnaConferma(h, f.nome, kApplicata))
                completati << f;
            continue;
        }
        if (c.completa(f, applicata)) {
            PuntoDiArresto("applicata");
            if (!f.notato || host::SegnaConferma(h, f.nome, kApplicata))
                completati << f;
        }
    }
    // The files go once the store says the change is in, then its note: until then they tell a
    // later start what to tidy.
    if (!host::ConfermaTransazione(h))
        return trovati;
    PuntoDiArresto("dimenticata");
    for (const FileSospeso& f : completati) {
        RimuoviFileSospeso(f);
        if (f.notato)
            host::DimenticaConferma(h, f.nome);
    }
    return trovati;
}

std::optional<QList<FileSospeso>> FileSospesiInAttesa(qintptr h, const QString& percorso,
                                                       const std::function<bool(const FileSospeso&)>& applicata)
{
    const QFileInfo file(win::resolvePath(percorso));
    const QString prefisso = file.fileName() + u'.';
    bool letti = false;
    const QStringList nomi = host::ConfermeCon(h, prefisso, &letti);
    if (!letti)
        return std::nullopt;
    QList<FileSospeso> inAttesa;
    for (const QString& nome : nomi) {
        if (!nomeDiModifica(nome, prefisso))
            continue;
        QByteArray nota;
        const int16_t stato = host::DatiConferma(h, nome, nota);
        if (stato < 0)
            return std::nullopt;
        if (stato == 0 || nota == kApplicata)
            continue;
        FileSospeso f{file.dir().filePath(nome + kSuffisso), nome, nota, true};
        if (applicata && applicata(f))
            continue;
        if (f.dati.isEmpty()) {
            QFile letto;
            if (win::apriPerLeggere(letto, fileDellaModifica(f)))
                f.dati = letto.readAll();
        }
        inAttesa << f;
    }
    return inAttesa;
}

}  // namespace cellarix
