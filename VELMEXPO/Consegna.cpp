#include "VELMEXPO/Consegna.h"
#include "VELMEXPO/ConsegnaComune.h"

#include "VELMEXPO/Esporta.h"
#include "VELMEXPO/GiornaleCorsa.h"
#include "VELMEXPO/Record.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/AttesaDati.h"
#include "platform/win/CausaErrore.h"
#include "platform/win/DiscoLocale.h"
#include "platform/win/FileLetto.h"
#include "platform/win/FileScritto.h"
#include "platform/win/PuntoDiArresto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/forms/ErroreSub.h"
#include "shared/output/RigaByte.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace cellarix::velmexpo {

namespace consegna {

// What the run writes goes into the new file in blocks of this size: a whole export kept in
// memory costs a fresh page of memory every few dozen lines.
constexpr qsizetype kBlocco = 256 * 1024;

const QString kPrefisso = QStringLiteral("VELMEXPO.");
const QString kSuffisso = QStringLiteral(".giornale");

namespace {

int numeroErrore(int e)
{
    return e == ENOSPC || e == EDQUOT || e == EFBIG ? 61 : 70;
}

}  // namespace

QString perche()
{
    return win::causaErrore(errno);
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

namespace {

// What stands under a name that is no plain file, as a message tells it.
QString nonOrdinario(const QString& percorso)
{
    struct stat st {};
    if (::lstat(nomeFile(percorso).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return QStringLiteral("non è un file ordinario: è ") +
           (S_ISLNK(st.st_mode)    ? QStringLiteral("un collegamento")
            : S_ISFIFO(st.st_mode) ? QStringLiteral("una pipe")
            : S_ISSOCK(st.st_mode) ? QStringLiteral("un socket")
            : S_ISDIR(st.st_mode)  ? QStringLiteral("una cartella")
                                   : QStringLiteral("un dispositivo"));
}

}  // namespace

QString cartellaDi(const QString& fileParametri)
{
    return fileParametri.isEmpty() ? QString() : QFileInfo(win::resolvePath(fileParametri)).absolutePath();
}

// ---- the store's record of the confirmed runs ----
//
// A confirmed run that is still to complete is one note, named after its journal
// ("VELMEXPO.corsa.<token>" for "VELMEXPO.<token>"), noted in the marks' transaction: its data are
// the journal's lines that name the files and each record the run marked with the mark it held
// before.

const QString kCorse = kPrefisso + QStringLiteral("corsa.");

QString nomeCorsa(const QString& giornale)
{
    return kCorse + giornale.mid(kPrefisso.size());
}

bool tokenFatto(const QString& token)
{
    return !token.isEmpty() && std::all_of(token.begin(), token.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
    });
}

// Empty for a note this program never made: its journal's token is base-36 text, and a name from
// the store never reaches a path unchecked.
QString giornaleDi(const QString& corsa)
{
    const QString token = corsa.mid(kCorse.size());
    return tokenFatto(token) ? kPrefisso + token : QString();
}

namespace {

// The new content of an export file that changed since the run copied it: what it holds now,
// then the run's own lines.
bool ricostruisci(const Voce& v, const QString& pronto, QString* errore)
{
    QString motivo;  // why a file could not be read, when the system's reason would not say it
    const auto fallito = [&](int fd) {
        if (errore)
            *errore = v.destinazione + QStringLiteral(": ") + (motivo.isEmpty() ? perche() : motivo);
        if (fd >= 0)
            ::close(fd);
        ::unlink(nomeFile(pronto).constData());
        return false;
    };
    // Made anew: what has the name (a file a stopped start left half made) is never written through.
    ::unlink(nomeFile(pronto).constData());
    const int fd = win::apriPerScrivere(pronto, win::Scrittura::Nuovo);
    if (fd < 0)
        return fallito(fd);
    struct stat st {};
    if (::lstat(nomeFile(v.destinazione).constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(fd, st.st_mode & 07777);
    QByteArray blocco(kBlocco, Qt::Uninitialized);
    const auto copia = [&](const QString& da, qint64 dal) {
        QFile f;
        QString perche;
        if (!win::apriPerLeggere(f, da, &perche, da == v.destinazione ? win::Lettura::SenzaCollegamento : win::Lettura::Propria)) {
            if (errno == ENOENT && da == v.destinazione)
                return true;
            motivo = da == v.destinazione ? perche : da + QStringLiteral(": ") + perche;
            return false;
        }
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
}  // namespace

bool applica(qintptr h, int fd, const QString& percorso, const QString& nome, std::vector<Voce> voci, bool deciso,
             ScritturaGiornale scrittura, const QString& cartella, QString* errore, QStringList* sostituiti)
{
    // Without the lock nothing is placed: another program may be placing the same files. Nor through
    // a network folder, whose locks exclude nobody.
    QString rifiuto = win::cartellaNonLocale(cartella);
    int serratura = -1;
    if (rifiuto.isEmpty()) {
        const QString lucchetto = cartella + QStringLiteral("/VELMEXPO.lock");
        serratura = ::open(nomeFile(lucchetto).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        const int e = serratura >= 0 ? win::bloccaConAttesa(serratura) : errno;
        if (e != 0) {
            rifiuto = e == EWOULDBLOCK ? win::folderBusy(cartella) : lucchetto + QStringLiteral(": ") + win::causaErrore(e);
            if (serratura >= 0)
                ::close(serratura);
        }
    }
    if (!rifiuto.isEmpty()) {
        if (errore)
            *errore = rifiuto;
        return false;
    }
    const auto fine = [&](bool ok) {
        if (serratura >= 0)
            ::close(serratura);
        return ok;
    };
    // Which file goes in place: the new one, or (an appended file that changed since the run
    // copied it) one made of what the file holds now and the run's own lines. Noted with what the
    // file was then and the file made: a change after that, before the file goes in place, decides
    // again, and a file found in place is known as the one made.
    const auto decidi = [&](Voce& v, QByteArray& righe) {
        v.decisa = IdentitaDi(v.destinazione);
        if (!v.accoda || v.decisa == v.prima) {
            v.pronto = v.nuovo;
        } else {
            v.pronto = v.nuovo + QStringLiteral(".r");
            if (!ricostruisci(v, v.pronto, errore))
                return false;
        }
        v.fatta = IdentitaDi(v.pronto);
        righe += scrittura.decisione(v);
        return true;
    };
    const auto nota = [&](const QByteArray& righe) {
        if (scriviFd(fd, righe))
            return true;
        if (errore)
            *errore = percorso + QStringLiteral(": ") + perche();
        return false;
    };
    const auto presente = [](const QString& p) { return IdentitaDi(p).esiste; };
    // A file of the run is read or placed only as the plain file it made, never through a link nor
    // as a file with another name too, which may be a file of the user's.
    const auto ordinario = [&](const Voce& v, const QString& p) {
        const QString perche = NonDellaCorsa(IdentitaDi(p));
        if (perche.isEmpty())
            return true;
        if (errore)
            *errore = v.destinazione + QStringLiteral(": il file ") + p + QLatin1Char(' ') + perche;
        return false;
    };
    const auto mancante = [&](const Voce& v) {
        if (errore && errore->isEmpty())
            *errore = v.destinazione + QStringLiteral(": il file preparato ") + v.nuovo + QStringLiteral(" non esiste");
        return fine(false);
    };
    if (!deciso) {
        QByteArray righe;
        for (Voce& v : voci) {
            if (!v.preparata || !presente(v.nuovo))
                return mancante(v);
            if (!ordinario(v, v.nuovo))
                return fine(false);
            if (!decidi(v, righe))
                return fine(false);
        }
        if (!nota(righe))
            return fine(false);
        PuntoDiArresto("applica");
    }
    for (Voce& v : voci) {
        const bool messo = !presente(v.pronto) && v.fatta.esiste && IdentitaDi(v.destinazione) == v.fatta;
        if (!messo) {
            if (!presente(v.pronto) || (v.accoda && IdentitaDi(v.destinazione) != v.decisa)) {
                QByteArray righe;
                if (!presente(v.nuovo))
                    return mancante(v);
                if (!ordinario(v, v.nuovo) || !decidi(v, righe) || !nota(righe))
                    return fine(false);
            }
            if (!ordinario(v, v.pronto))
                return fine(false);
            // What the user put under the export file's name that is no plain file (a pipe) is never
            // replaced.
            if (const QString perche = nonOrdinario(v.destinazione); !perche.isEmpty()) {
                if (errore)
                    *errore = v.destinazione + QStringLiteral(": ") + perche;
                return fine(false);
            }
            // What the user wrote into a replaced file after the run was confirmed is lost with it.
            if (sostituiti && !v.accoda && IdentitaDi(v.destinazione) != v.prima)
                *sostituiti << v.destinazione;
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
    // Every file is in place: the store's record of the run goes, so no start takes it up again.
    if (!host::IniziaTransazione(h) || !host::DimenticaConferma(h, nomeCorsa(nome)) || !host::ConfermaTransazione(h)) {
        if (errore)
            *errore = host::SpGetGuasto().testo;
        host::AnnullaTransazione(h);
        return fine(false);
    }
    PuntoDiArresto("dimenticata");
    ::unlink(nomeFile(percorso).constData());
    return fine(true);
}


}  // namespace consegna

using namespace consegna;

ErroreEsecuzione erroreFile(int32_t n)
{
    static const QHash<int32_t, QString> testi = {
        {61, QStringLiteral("Disco pieno")},
        {70, QStringLiteral("Permesso negato")},
        {76, QStringLiteral("Impossibile trovare il percorso")},
    };
    return ErroreEsecuzione(n, testi.value(n));
}

Identita consegna::identitaDi(const struct stat& st)
{
    return {true,           qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, quint64(st.st_ino),
            !S_ISREG(st.st_mode), quint64(st.st_nlink), st.st_uid != ::geteuid()};
}

Identita IdentitaDi(const QString& percorso)
{
    struct stat st {};
    if (::lstat(nomeFile(percorso).constData(), &st) != 0)
        return {};
    return identitaDi(st);
}

QString NonDellaCorsa(const Identita& i)
{
    if (!i.esiste)
        return {};
    if (i.altro)
        return QStringLiteral("non è un file ordinario");
    if (i.nomi != 1)
        return QStringLiteral("non è un file del programma: ha anche un altro nome");
    if (i.altrui)
        return QStringLiteral("non è un file del programma: appartiene a un altro utente");
    return {};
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
    const QString nome = percorso_;
    percorso_ = info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath() : info.absoluteFilePath();
    // A pipe, a socket or a device under the name is never replaced by the file: the run is refused.
    // (A link that leads nowhere is replaced, as a missing file is made.)
    if (const QString perche = nonOrdinario(percorso_); !perche.isEmpty() && !QFileInfo(percorso_).isSymLink())
        throw ErroreEsecuzione(75, QStringLiteral("Errore di accesso al percorso/file"), win::displayPath(nome), perche);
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
            QFile f;
            fatto = win::apriPerLeggere(f, percorso_);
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
    char16_t tutti = 0, minimo = 0xffff;
    bool canc = false;
    for (QChar c : riga) {
        tutti |= c.unicode();
        minimo = std::min(minimo, c.unicode());
        canc |= c.unicode() == 0x7f;
        *p++ = char(c.unicode());
    }
    if (tutti >= 0x80) {
        dati.resize(inizio);
        const QByteArray testo = cp1252::encode(riga);
        spazio(dati, testo.size() + 2);
        dati.append(testo);
    }
    // The layouts are fixed text: a byte of a record's text that shows as none (a NUL, a control
    // byte) is written as the blank its field holds it with.
    if (minimo < 0x20 || canc || (tutti >= 0x80 && ConByteDiControllo(QByteArrayView(dati).sliced(inizio))))
        ControlliInBianchi(dati.data() + inizio, dati.size() - inizio);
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

QString FileExport::spazioNecessario() const
{
    // The old file stays until the new one takes its place: the new one needs its whole size.
    qint64 dimensione = dati_.size() + (nuovo_ ? scritti_ : 0);
    if (!nuovo_ && accoda_ && !completo_)
        dimensione += IdentitaDi(percorso_).dimensione;
    struct statvfs disco {};
    const QString cartella = QFileInfo(percorso_).absolutePath();
    const QLocale locale(QLocale::Italian);
    QString testo = QStringLiteral("Il file ") + percorso_ + QStringLiteral(" richiede ") + locale.toString(dimensione) +
                    QStringLiteral(" byte liberi nel suo disco");
    if (::statvfs(nomeFile(cartella).constData(), &disco) == 0)
        testo += QStringLiteral("; ne restano ") + locale.toString(qint64(disco.f_bavail) * qint64(disco.f_frsize));
    return testo + QLatin1Char('.');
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
        if (const QString rete = win::cartellaNonLocale(cartella); !rete.isEmpty())
            throw ErroreEsecuzione(75, QStringLiteral("Errore di accesso al percorso/file"), dopo, rete);
        fd_ = ::open(nomeFile(prima).constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
        if (fd_ < 0)
            throw erroreFile(numeroErrore(errno));
        int preso;
        do preso = ::flock(fd_, LOCK_EX);
        while (preso != 0 && errno == EINTR);
        if (preso != 0 || std::rename(nomeFile(prima).constData(), nomeFile(dopo).constData()) != 0) {
            const int e = errno;
            ::close(fd_);
            fd_ = -1;
            ::unlink(nomeFile(prima).constData());
            // A journal that cannot be locked is no journal: a start would take its run for a dead one.
            if (preso != 0)
                throw ErroreEsecuzione(75, QStringLiteral("Errore di accesso al percorso/file"), dopo,
                                       QStringLiteral("il file non può essere bloccato (") + win::causaErrore(e) + u')');
            throw erroreFile(numeroErrore(e));
        }
        percorso_ = dopo;
        scrittura_ = std::make_unique<ScritturaGiornale>(token);
    }
    const int i = int(file_.size()) + 1;
    *nuovo = f.percorso_ + QLatin1Char('.') + nome_.mid(kPrefisso.size()) + QLatin1Char('.') + QString::number(i);
    Voce v;
    v.indice = i;
    v.accoda = f.accoda_;
    v.nuovo = *nuovo;
    v.destinazione = f.percorso_;
    if (!accoda(scrittura_->file(v)))
        throw erroreFile(numeroErrore(errno));
    file_.push_back(&f);
    return i;
}

bool Giornale::registra(QString* errore, const std::vector<DocumentoMarcato>& documenti)
{
    std::vector<Voce> voci;
    for (FileExport* f : file_) {
        // A file that is replaced is compared at the next start with what it is now.
        if (!f->accoda_)
            f->prima_ = IdentitaDi(f->percorso_);
        Voce v;
        v.indice = f->indice_;
        v.base = f->base_;
        v.prima = f->prima_;
        voci.push_back(v);
    }
    if (fd_ < 0) {
        if (errore)
            *errore = perche();
        return false;
    }
    const QByteArray nota = DatiNota(scrittura_->testa(), documenti);
    if (!host::SegnaConferma(h_, nomeCorsa(nome_), nota)) {
        if (errore)
            *errore = host::SpGetGuasto().testo;
        return false;
    }
    if (!accoda(scrittura_->registrazione(voci, nota))) {
        if (errore)
            *errore = perche();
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
    QFile g;
    QString perche;
    if (!win::apriPerLeggere(g, percorso_, &perche, win::Lettura::Propria)) {
        if (errore)
            *errore = perche;
        return false;
    }
    const QString token = nome_.mid(kPrefisso.size());
    const StatoGiornale s = LeggiStatoGiornale(g.readAll(), token);
    if (!s.integro || s.danneggiato) {
        if (errore)
            *errore = percorso_ + QStringLiteral(": il giornale non è leggibile");
        return false;
    }
    const QString cartella = QFileInfo(percorso_).absolutePath();
    if (!applica(h_, fd_, percorso_, nome_, s.voci, s.deciso, ScritturaGiornale(token, s.catena), cartella, errore))
        return false;
    confermato_ = false;  // nothing left to the next start
    return true;
}

}  // namespace cellarix::velmexpo
