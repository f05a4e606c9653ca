#include "VELMEXPO/Consegna.h"

#include "VELMEXPO/Esporta.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/PuntoDiArresto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/forms/ErroreSub.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cellarix::velmexpo {

namespace {

// What the run writes goes into the new file in blocks of this size: a whole export kept in
// memory costs a fresh page of memory every few dozen lines.
constexpr qsizetype kBlocco = 256 * 1024;

const QString kPrefisso = QStringLiteral("VELMEXPO.");
const QString kSuffisso = QStringLiteral(".giornale");

int numeroErrore(int e)
{
    return e == ENOSPC || e == EDQUOT || e == EFBIG ? 61 : 70;
}

QString perche()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QByteArray nomeFile(const QString& percorso)
{
    return QFile::encodeName(percorso);
}

bool scriviFd(int fd, QByteArrayView dati)
{
    while (!dati.isEmpty()) {
        const ssize_t n = ::write(fd, dati.data(), size_t(dati.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        dati = dati.sliced(n);
    }
    return ::fsync(fd) == 0;
}

QByteArray codifica(const QString& percorso)
{
    return percorso.toUtf8().toPercentEncoding();
}

QString decodifica(const QByteArray& b)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(b));
}

QString cartellaDi(const QString& fileParametri)
{
    return fileParametri.isEmpty() ? QString() : QFileInfo(win::resolvePath(fileParametri)).absolutePath();
}

// One export file of a journal, as its lines tell it.
struct Voce {
    int indice = 0;
    bool accoda = false;
    QString nuovo, destinazione;
    bool preparata = false;
    qint64 base = 0;
    Identita prima;
    QString pronto;  // the file that goes in place, once decided
};

struct Stato {
    std::vector<Voce> voci;
    bool deciso = false;  // every file that goes in place is named
};

// Only whole lines count: a kill can leave the last one cut.
Stato leggiStato(const QByteArray& testo)
{
    Stato s;
    const auto voce = [&](int i) -> Voce* {
        for (Voce& v : s.voci)
            if (v.indice == i)
                return &v;
        return nullptr;
    };
    qsizetype inizio = 0;
    for (qsizetype fine; (fine = testo.indexOf('\n', inizio)) >= 0; inizio = fine + 1) {
        const QList<QByteArray> c = testo.mid(inizio, fine - inizio).split('\t');
        if (c.size() < 3)
            continue;
        const int i = c[1].toInt();
        if (c[0] == "F" && c.size() == 5) {
            Voce v;
            v.indice = i;
            v.accoda = c[2] == "A";
            v.nuovo = decodifica(c[3]);
            v.destinazione = decodifica(c[4]);
            s.voci.push_back(v);
        } else if (Voce* v = voce(i); v && c[0] == "P" && c.size() == 7) {
            v->preparata = true;
            v->base = c[2].toLongLong();
            v->prima = {c[3] == "1", c[4].toLongLong(), c[5].toLongLong(), c[6].toULongLong()};
        } else if (v && c[0] == "A") {
            v->pronto = decodifica(c[2]);
        }
    }
    s.deciso = !s.voci.empty() && std::all_of(s.voci.begin(), s.voci.end(), [](const Voce& v) { return !v.pronto.isEmpty(); });
    return s;
}

// The new content of an export file that changed since the run copied it: what it holds now,
// then the run's own lines.
bool ricostruisci(const Voce& v, const QString& pronto, QString* errore)
{
    const auto fallito = [&](int fd) {
        if (errore)
            *errore = v.destinazione + QStringLiteral(": ") + perche();
        if (fd >= 0)
            ::close(fd);
        ::unlink(nomeFile(pronto).constData());
        return false;
    };
    const int fd = ::open(nomeFile(pronto).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return fallito(fd);
    struct stat st {};
    if (::stat(nomeFile(v.destinazione).constData(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    QByteArray blocco(kBlocco, Qt::Uninitialized);
    const auto copia = [&](const QString& da, qint64 dal) {
        QFile f(da);
        if (!f.open(QIODevice::ReadOnly))
            return f.error() == QFileDevice::OpenError && !f.exists() && da == v.destinazione;
        if (dal > 0 && !f.seek(dal))
            return false;
        for (qint64 n; (n = f.read(blocco.data(), blocco.size())) != 0;)
            if (n < 0 || !scriviFd(fd, QByteArrayView(blocco.constData(), n)))
                return false;
        return true;
    };
    if (!copia(v.destinazione, 0) || !copia(v.nuovo, v.base) || ::fsync(fd) != 0)
        return fallito(fd);
    ::close(fd);
    return true;
}

// Every export file of a confirmed journal put in place, the journal forgotten and removed. One
// program at a time places files in a folder of archives: two that append to one file each add
// their own lines.
bool applica(qintptr h, int fd, const QString& percorso, const QString& nome, Stato s, const QString& cartella,
             QString* errore)
{
    const int serratura = ::open(nomeFile(cartella + QStringLiteral("/VELMEXPO.lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (serratura >= 0)
        ::flock(serratura, LOCK_EX);
    const auto fine = [&](bool ok) {
        if (serratura >= 0)
            ::close(serratura);
        return ok;
    };
    if (!s.deciso) {
        QByteArray righe;
        for (Voce& v : s.voci) {
            if (!v.preparata || !QFileInfo::exists(v.nuovo)) {
                if (errore)
                    *errore = v.destinazione + QStringLiteral(": il file preparato ") + v.nuovo + QStringLiteral(" non esiste");
                return fine(false);
            }
            if (!v.accoda || IdentitaDi(v.destinazione) == v.prima) {
                v.pronto = v.nuovo;
            } else {
                v.pronto = v.nuovo + QStringLiteral(".r");
                if (!ricostruisci(v, v.pronto, errore))
                    return fine(false);
            }
            righe += "A\t" + QByteArray::number(v.indice) + '\t' + codifica(v.pronto) + '\n';
        }
        if (!scriviFd(fd, righe)) {
            if (errore)
                *errore = percorso + QStringLiteral(": ") + perche();
            return fine(false);
        }
        PuntoDiArresto("applica");
    }
    for (const Voce& v : s.voci) {
        if (QFileInfo::exists(v.pronto)) {
            if (std::rename(nomeFile(v.pronto).constData(), nomeFile(v.destinazione).constData()) != 0) {
                if (errore)
                    *errore = v.destinazione + QStringLiteral(": ") + perche();
                return fine(false);
            }
            PuntoDiArresto("sostituzione");
        }
        if (v.nuovo != v.pronto)
            QFile::remove(v.nuovo);
    }
    host::DimenticaConferma(h, nome);
    ::unlink(nomeFile(percorso).constData());
    return fine(true);
}

QString elencoFile(const Stato& s)
{
    QStringList nomi;
    for (const Voce& v : s.voci)
        nomi << v.destinazione;
    return (nomi.size() == 1 ? QStringLiteral("il file ") : QStringLiteral("i file ")) + nomi.join(QStringLiteral(", "));
}

}  // namespace

ErroreEsecuzione erroreFile(int32_t n)
{
    static const QHash<int32_t, QString> testi = {
        {61, QStringLiteral("Disco pieno")},
        {70, QStringLiteral("Permesso negato")},
        {76, QStringLiteral("Impossibile trovare il percorso")},
    };
    return ErroreEsecuzione(n, testi.value(n));
}

Identita IdentitaDi(const QString& percorso)
{
    struct stat st {};
    if (::stat(nomeFile(percorso).constData(), &st) != 0)
        return {};
    return {true, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, quint64(st.st_ino)};
}

// ---- the export file ----

bool FileExport::scriviTutto(QByteArrayView dati)
{
    if (!dati.isEmpty() && nuovo_->write(dati.data(), dati.size()) != dati.size())
        return false;
    scritti_ += dati.size();
    return true;
}

FileExport::FileExport(Giornale& giornale, const QString& nomeWindows, bool accoda)
    : giornale_(giornale), percorso_(ControllaNomeFile(nomeWindows)), accoda_(accoda)
{
    // A link is followed: the file it names is the one replaced. The journal names it whole, for a
    // start in another folder.
    const QFileInfo info(percorso_);
    percorso_ = info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath() : info.absoluteFilePath();
    indice_ = giornale_.aggiungi(*this, &nuovoNome_);
}

FileExport::~FileExport()
{
    if (nuovo_)
        nuovo_->close();
    if (!preso_)
        QFile::remove(nuovoNome_);
}

int FileExport::apri()
{
    auto f = std::make_unique<QFile>(nuovoNome_);
    QFile::remove(nuovoNome_);
    if (!f->open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        const int e = errno;
        return e == ENOSPC || e == EDQUOT ? 61 : QFileInfo(percorso_).dir().exists() ? 70 : 76;
    }
    nuovo_ = std::move(f);
    scritti_ = 0;
    const QFileInfo vecchio(percorso_);
    bool fatto = !vecchio.exists() || nuovo_->setPermissions(vecchio.permissions());
    int errore = 70;
    if (fatto && accoda_ && !completo_) {
        // What the file held when it was copied: a change after that is found when it goes in place.
        prima_ = IdentitaDi(percorso_);
        if (prima_.esiste) {
            QFile f(percorso_);
            fatto = f.open(QIODevice::ReadOnly);
            QByteArray blocco(kBlocco, Qt::Uninitialized);
            for (qint64 letti = 0; fatto && (letti = f.read(blocco.data(), blocco.size())) != 0;) {
                fatto = letti > 0 && scriviTutto(QByteArrayView(blocco.constData(), letti));
                if (!fatto && letti > 0)
                    errore = numeroErrore(errno);
            }
        }
        base_ = scritti_;
    }
    if (!fatto) {
        nuovo_->close();
        nuovo_->remove();
        nuovo_.reset();
        return errore;
    }
    return 0;
}

void FileExport::riprendi()
{
    // The new file cannot take more: what it holds comes back to memory, with the rest, and is
    // written whole by prepara as a file that could never be opened would be.
    QByteArray tutto;
    if (nuovo_->seek(0))
        tutto = nuovo_->read(scritti_);
    nuovo_->close();
    nuovo_->remove();
    nuovo_.reset();
    if (tutto.size() != scritti_)
        throw erroreFile(61);
    dati_.prepend(tutto);
    completo_ = true;
}

void FileExport::scarica()
{
    if (!nuovo_ && apri() != 0) {
        chiuso_ = true;
        return;
    }
    if (scriviTutto(dati_))
        dati_.resize(0);
    else
        riprendi();
}

namespace {

// Room for n more bytes, grown by halves: appending does not always leave room for the next line.
void spazio(QByteArray& dati, qsizetype n)
{
    if (dati.capacity() < dati.size() + n)
        dati.reserve(std::max<qsizetype>(dati.capacity() * 3 / 2, dati.size() + n + 4096));
}

}  // namespace

void AccodaRiga(QByteArray& dati, QStringView riga)
{
    // Plain ASCII is its own code page: each character goes straight in as its byte, and only a
    // line with another character goes through the conversion.
    spazio(dati, riga.size() + 2);
    const qsizetype inizio = dati.size();
    dati.resize(inizio + riga.size());
    char* p = dati.data() + inizio;
    char16_t tutti = 0;
    for (QChar c : riga) {
        tutti |= c.unicode();
        *p++ = char(c.unicode());
    }
    if (tutti >= 0x80) {
        dati.resize(inizio);
        const QByteArray testo = cp1252::encode(riga);
        spazio(dati, testo.size() + 2);
        dati.append(testo);
    }
    dati.append("\r\n", 2);
}

void FileExport::scrivi(const QString& riga)
{
    AccodaRiga(dati_, riga);
    ++righe_;
    if (dati_.size() >= kBlocco && !completo_ && !chiuso_)
        scarica();
}

void FileExport::scriviRighe(QByteArrayView righe, qsizetype n)
{
    spazio(dati_, righe.size());
    dati_.append(righe);
    righe_ += n;
    if (dati_.size() >= kBlocco && !completo_ && !chiuso_)
        scarica();
}

void FileExport::prepara()
{
    // Every write is checked and the file synced: a full disk is seen here, never in a late flush.
    if (nuovo_ && scriviTutto(dati_) && ::fsync(nuovo_->handle()) == 0) {
        dati_.clear();
        return;
    }
    if (nuovo_)
        riprendi();
    if (const int e = apri())
        throw erroreFile(e);
    if (!scriviTutto(dati_) || ::fsync(nuovo_->handle()) != 0) {
        const int e = numeroErrore(errno);
        riprendi();
        throw erroreFile(e);
    }
    dati_.clear();
}

// ---- the journal ----

Giornale::Giornale(qintptr h, const QString& fileParametri) : h_(h), percorso_(cartellaDi(fileParametri)) {}

Giornale::~Giornale()
{
    if (fd_ < 0)
        return;
    // A confirmed run whose files are not all in place leaves its journal to the next start.
    if (!confermato_)
        ::unlink(nomeFile(percorso_).constData());
    ::close(fd_);
}

bool Giornale::accoda(const QByteArray& riga)
{
    return scriviFd(fd_, riga);
}

int Giornale::aggiungi(FileExport& f, QString* nuovo)
{
    if (fd_ < 0) {
        // Made under another name and locked first: a start never finds it unlocked.
        const QString cartella = percorso_.isEmpty() ? QFileInfo(f.percorso_).absolutePath() : percorso_;
        const QString token = QString::number(QRandomGenerator::system()->generate64(), 36);
        nome_ = kPrefisso + token;
        const QString prima = cartella + QLatin1Char('/') + nome_ + QStringLiteral(".nuovo");
        const QString dopo = cartella + QLatin1Char('/') + nome_ + kSuffisso;
        fd_ = ::open(nomeFile(prima).constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
        if (fd_ < 0)
            throw erroreFile(numeroErrore(errno));
        if (::flock(fd_, LOCK_EX) != 0 || std::rename(nomeFile(prima).constData(), nomeFile(dopo).constData()) != 0) {
            const int e = errno;
            ::close(fd_);
            fd_ = -1;
            ::unlink(nomeFile(prima).constData());
            throw erroreFile(numeroErrore(e));
        }
        percorso_ = dopo;
    }
    const int i = int(file_.size()) + 1;
    *nuovo = f.percorso_ + QLatin1Char('.') + nome_.mid(kPrefisso.size()) + QLatin1Char('.') + QString::number(i);
    if (!accoda("F\t" + QByteArray::number(i) + (f.accoda_ ? "\tA\t" : "\tS\t") + codifica(*nuovo) + '\t' +
                codifica(f.percorso_) + '\n'))
        throw erroreFile(numeroErrore(errno));
    file_.push_back(&f);
    return i;
}

bool Giornale::registra(QString* errore)
{
    QByteArray righe;
    for (const FileExport* f : file_) {
        const Identita& p = f->prima_;
        righe += "P\t" + QByteArray::number(f->indice_) + '\t' + QByteArray::number(f->base_) + '\t' +
                 (p.esiste ? "1" : "0") + '\t' + QByteArray::number(p.dimensione) + '\t' + QByteArray::number(p.tempo) +
                 '\t' + QByteArray::number(p.inode) + '\n';
    }
    if (fd_ < 0 || !accoda(righe)) {
        if (errore)
            *errore = perche();
        return false;
    }
    if (!host::SegnaConferma(h_, nome_)) {
        if (errore)
            *errore = host::SpGetGuasto().testo;
        return false;
    }
    registrato_ = true;
    return true;
}

bool Giornale::completa(QString* errore)
{
    confermato_ = registrato_;
    for (FileExport* f : file_) {
        f->preso_ = true;
        if (f->nuovo_)
            f->nuovo_->close();
    }
    QFile g(percorso_);
    if (!g.open(QIODevice::ReadOnly)) {
        if (errore)
            *errore = g.errorString();
        return false;
    }
    const QString cartella = QFileInfo(percorso_).absolutePath();
    if (!applica(h_, fd_, percorso_, nome_, leggiStato(g.readAll()), cartella, errore))
        return false;
    confermato_ = false;  // nothing left to the next start
    return true;
}

// ---- the next start ----

bool CompletaExportInterrotti(qintptr h, const QString& fileParametri, const QString& titolo)
{
    const QString cartella = cartellaDi(fileParametri);
    if (cartella.isEmpty())
        return false;
    const QStringList giornali =
        QDir(cartella).entryList({kPrefisso + QStringLiteral("*") + kSuffisso}, QDir::Files | QDir::Hidden, QDir::Name);
    QStringList messaggi;
    for (const QString& g : giornali) {
        const QString percorso = cartella + QLatin1Char('/') + g;
        const int fd = ::open(nomeFile(percorso).constData(), O_RDWR | O_APPEND | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Locked: its run is still going. Gone meanwhile: another start has dealt with it.
        struct stat aperto {}, ora {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &aperto) != 0 ||
            ::stat(nomeFile(percorso).constData(), &ora) != 0 || aperto.st_ino != ora.st_ino) {
            ::close(fd);
            continue;
        }
        QFile f;
        QByteArray testo;
        if (f.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            testo = f.readAll();
        f.close();
        const Stato s = leggiStato(testo);
        const QString nome = g.chopped(kSuffisso.size());
        const int stato = s.deciso ? 1 : host::Confermato(h, nome);
        if (stato == 0) {
            for (const Voce& v : s.voci) {
                QFile::remove(v.nuovo);
                QFile::remove(v.nuovo + QStringLiteral(".r"));
            }
            ::unlink(nomeFile(percorso).constData());
            if (!s.voci.empty())
                messaggi << QStringLiteral("Un export interrotto non era stato registrato: nessun documento è stato contrassegnato e ") +
                                elencoFile(s) + (s.voci.size() == 1 ? QStringLiteral(" è rimasto invariato.") : QStringLiteral(" sono rimasti invariati."));
        } else if (stato == 1) {
            QString errore;
            if (applica(h, fd, percorso, nome, s, cartella, &errore))
                messaggi << QStringLiteral("Un export interrotto era stato registrato ma ") + elencoFile(s) +
                                (s.voci.size() == 1 ? QStringLiteral(" non era stato aggiornato: è stato completato.")
                                                    : QStringLiteral(" non erano stati aggiornati: sono stati completati."));
            else
                messaggi << QStringLiteral("Un export interrotto era stato registrato ma non può essere completato: ") + errore +
                                QStringLiteral(". Il prossimo avvio del programma ritenterà.");
        }
        ::close(fd);
    }
    for (const QString& m : std::as_const(messaggi))
        ui::messageBox(m, titolo, ui::Buttons::OK, ui::Icon::Information);
    return !messaggi.isEmpty();
}

}  // namespace cellarix::velmexpo
