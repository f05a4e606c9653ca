#include "VELMEXPO/Consegna.h"

#include "VELMEXPO/Esporta.h"
#include "VELMEXPO/Record.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/CausaErrore.h"
#include "platform/win/FileLetto.h"
#include "platform/win/PuntoDiArresto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/forms/ErroreSub.h"
#include "shared/output/RigaByte.h"

#include <QDataStream>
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
    Identita decisa; // the export file when it was decided
};

struct Stato {
    std::vector<Voce> voci;
    bool integro = false; // every file, as registered, is told
    bool deciso = false;  // every file that goes in place is named
    QString avviso;       // a start undid the run: what it had to tell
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
            if (c.size() == 7)
                v->decisa = {c[3] == "1", c[4].toLongLong(), c[5].toLongLong(), c[6].toULongLong()};
        } else if (c[0] == "X") {
            s.avviso = decodifica(c[2]);
        } else if (c[0] == "Z") {
            s.integro = c[2].toLongLong() == qsizetype(s.voci.size()) &&
                        std::all_of(s.voci.begin(), s.voci.end(), [](const Voce& v) { return v.preparata; });
        }
    }
    s.deciso = !s.voci.empty() && std::all_of(s.voci.begin(), s.voci.end(), [](const Voce& v) { return !v.pronto.isEmpty(); });
    return s;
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

// Empty for a note this program never made: its journal's token is base-36 text, and a name from
// the store never reaches a path unchecked.
QString giornaleDi(const QString& corsa)
{
    const QString token = corsa.mid(kCorse.size());
    const bool fatto = !token.isEmpty() && std::all_of(token.begin(), token.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
    });
    return fatto ? kPrefisso + token : QString();
}

struct Registro {
    QByteArray testa;
    std::vector<DocumentoMarcato> documenti;
};

QByteArray scriviRegistro(const QByteArray& testa, const std::vector<DocumentoMarcato>& documenti)
{
    QByteArray dati;
    QDataStream out(&dati, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << testa << quint32(documenti.size());
    for (const DocumentoMarcato& d : documenti)
        out << qint16(d.file) << d.chiave << qint8(d.prima);
    return dati;
}

std::optional<Registro> leggiRegistro(const QByteArray& dati)
{
    QDataStream in(dati);
    in.setVersion(QDataStream::Qt_6_0);
    Registro r;
    quint32 n = 0;
    in >> r.testa >> n;
    for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        qint16 file = 0;
        qint8 prima = 0;
        DocumentoMarcato d;
        in >> file >> d.chiave >> prima;
        d.file = file;
        d.prima = char(prima);
        r.documenti.push_back(d);
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return r;
}

// The lines that name the files, as the journal and the store keep them.
QByteArray testaDi(const Stato& s)
{
    QByteArray righe;
    for (const Voce& v : s.voci)
        righe += "F\t" + QByteArray::number(v.indice) + (v.accoda ? "\tA\t" : "\tS\t") + codifica(v.nuovo) + '\t' +
                 codifica(v.destinazione) + '\n';
    return righe;
}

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
    const int fd = ::open(nomeFile(pronto).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return fallito(fd);
    struct stat st {};
    if (::stat(nomeFile(v.destinazione).constData(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    QByteArray blocco(kBlocco, Qt::Uninitialized);
    const auto copia = [&](const QString& da, qint64 dal) {
        QFile f;
        QString perche;
        if (!win::apriPerLeggere(f, da, &perche)) {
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
bool applica(qintptr h, int fd, const QString& percorso, const QString& nome, Stato s, const QString& cartella,
             QString* errore, QStringList* sostituiti = nullptr)
{
    const int serratura = ::open(nomeFile(cartella + QStringLiteral("/VELMEXPO.lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (serratura >= 0)
        ::flock(serratura, LOCK_EX);
    const auto fine = [&](bool ok) {
        if (serratura >= 0)
            ::close(serratura);
        return ok;
    };
    // Which file goes in place: the new one, or (an appended file that changed since the run
    // copied it) one made of what the file holds now and the run's own lines. Noted with what the
    // file was then: a change after that, before the file goes in place, decides again.
    const auto decidi = [&](Voce& v, QByteArray& righe) {
        v.decisa = IdentitaDi(v.destinazione);
        if (!v.accoda || v.decisa == v.prima) {
            v.pronto = v.nuovo;
        } else {
            v.pronto = v.nuovo + QStringLiteral(".r");
            if (!ricostruisci(v, v.pronto, errore))
                return false;
        }
        const Identita& d = v.decisa;
        righe += "A\t" + QByteArray::number(v.indice) + '\t' + codifica(v.pronto) + '\t' + (d.esiste ? "1" : "0") + '\t' +
                 QByteArray::number(d.dimensione) + '\t' + QByteArray::number(d.tempo) + '\t' + QByteArray::number(d.inode) + '\n';
        return true;
    };
    const auto nota = [&](const QByteArray& righe) {
        if (scriviFd(fd, righe))
            return true;
        if (errore)
            *errore = percorso + QStringLiteral(": ") + perche();
        return false;
    };
    if (!s.deciso) {
        QByteArray righe;
        for (Voce& v : s.voci) {
            if (!v.preparata || !QFileInfo::exists(v.nuovo)) {
                if (errore)
                    *errore = v.destinazione + QStringLiteral(": il file preparato ") + v.nuovo + QStringLiteral(" non esiste");
                return fine(false);
            }
            if (!decidi(v, righe))
                return fine(false);
        }
        if (!nota(righe))
            return fine(false);
        PuntoDiArresto("applica");
    }
    for (Voce& v : s.voci) {
        if (QFileInfo::exists(v.pronto)) {
            if (v.accoda && IdentitaDi(v.destinazione) != v.decisa) {
                QByteArray righe;
                if (!QFileInfo::exists(v.nuovo) || !decidi(v, righe) || !nota(righe)) {
                    if (errore && errore->isEmpty())
                        *errore = v.destinazione + QStringLiteral(": il file preparato ") + v.nuovo + QStringLiteral(" non esiste");
                    return fine(false);
                }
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


}  // namespace

LetturaGiornale LeggiGiornale(const QByteArray& giornale, const QByteArray& nota)
{
    LetturaGiornale l;
    const Stato s = leggiStato(giornale);
    l.file = qsizetype(s.voci.size());
    l.integro = s.integro;
    l.deciso = s.deciso;
    if (const std::optional<Registro> r = leggiRegistro(nota)) {
        l.documenti = qsizetype(r->documenti.size());
        l.fileNota = qsizetype(leggiStato(r->testa).voci.size());
        l.notaRiscritta = scriviRegistro(r->testa, r->documenti) == nota;
    }
    return l;
}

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
    Voce v;
    v.indice = i;
    v.accoda = f.accoda_;
    v.nuovo = *nuovo;
    v.destinazione = f.percorso_;
    Stato una;
    una.voci.push_back(v);
    const QByteArray riga = testaDi(una);
    if (!accoda(riga))
        throw erroreFile(numeroErrore(errno));
    testa_ += riga;
    file_.push_back(&f);
    return i;
}

bool Giornale::registra(QString* errore, const std::vector<DocumentoMarcato>& documenti)
{
    QByteArray righe;
    for (FileExport* f : file_) {
        // A file that is replaced is compared at the next start with what it is now.
        if (!f->accoda_)
            f->prima_ = IdentitaDi(f->percorso_);
        const Identita& p = f->prima_;
        righe += "P\t" + QByteArray::number(f->indice_) + '\t' + QByteArray::number(f->base_) + '\t' +
                 (p.esiste ? "1" : "0") + '\t' + QByteArray::number(p.dimensione) + '\t' + QByteArray::number(p.tempo) +
                 '\t' + QByteArray::number(p.inode) + '\n';
    }
    righe += "Z\t0\t" + QByteArray::number(qsizetype(file_.size())) + '\n';
    if (!host::SegnaConferma(h_, nomeCorsa(nome_), scriviRegistro(testa_, documenti))) {
        if (errore)
            *errore = host::SpGetGuasto().testo;
        return false;
    }
    if (fd_ < 0 || !accoda(righe)) {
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
    if (!win::apriPerLeggere(g, percorso_, &perche)) {
        if (errore)
            *errore = perche;
        return false;
    }
    const QString cartella = QFileInfo(percorso_).absolutePath();
    if (!applica(h_, fd_, percorso_, nome_, leggiStato(g.readAll()), cartella, errore))
        return false;
    confermato_ = false;  // nothing left to the next start
    return true;
}

// ---- the next start ----

QByteArray ChiaveMarcata(int16_t file, QByteArrayView immagine)
{
    return immagine.sliced(1, std::min<qsizetype>(file == host::file::PROVVIGIONI ? 28 : 10, immagine.size() - 1)).toByteArray();
}

qsizetype PosizioneMarca(int16_t file)
{
    return file == host::file::TFATTU   ? F::EsportataFat.offset
           : file == host::file::TBOLLE ? B::EsportataBol.offset
                                        : G::Marcature.offset;
}

namespace {

QString nomeDocumento(int16_t file, const QByteArray& immagine)
{
    if (file == host::file::TFATTU) {
        const rec::Record r(F::type, immagine);
        return QStringLiteral("fattura n. ") + r.get(F::NumFat) + r.get(F::SerieFat).trimmed();
    }
    if (file == host::file::TBOLLE) {
        const rec::Record r(B::type, immagine);
        return QStringLiteral("bolla n. ") + r.get(B::NumBol).trimmed() + r.get(B::SerieBol).trimmed();
    }
    const rec::Record r(G::type, immagine);
    return QStringLiteral("provvigione ") + r.get(G::NumDocProvv).trimmed() + QLatin1Char('/') + r.get(G::RigaProvv);
}

void rimuoviPreparati(const Stato& s)
{
    for (const Voce& v : s.voci) {
        QFile::remove(v.nuovo);
        QFile::remove(v.nuovo + QStringLiteral(".r"));
    }
}

// The marks of the run whose journal is named nome taken back and its note forgotten, in one
// transaction: a start killed before its commit leaves the run as it was, after it leaves nothing
// to take back again. Only a record the run noted, and still marked, is changed: to the mark it
// held before. False with errore when the store failed or its note cannot be read; true with
// nothing done when another start did it first, or (orfana) the run's journal turns out to be there.
bool annullaCorsa(qintptr h, const QString& nome, const QString& cartella, bool orfana, Stato* s, QStringList* documenti,
                  const std::function<bool()>& primaDiConfermare, QString* errore)
{
    const auto fallito = [&] {
        *errore = host::SpGetGuasto().testo;
        if (errore->isEmpty())
            *errore = QStringLiteral("i dati dell'azienda non sono accessibili");
        host::AnnullaTransazione(h);
        return false;
    };
    if (!host::IniziaTransazione(h))
        return fallito();
    QByteArray dati;
    const int16_t noto = host::DatiConferma(h, nomeCorsa(nome), dati);
    if (noto < 0)
        return fallito();
    if (noto == 0 || (orfana && QFileInfo::exists(cartella + QLatin1Char('/') + nome + kSuffisso))) {
        host::AnnullaTransazione(h);
        return true;
    }
    std::optional<Registro> registro = leggiRegistro(dati);
    if (!registro) {
        *errore = QStringLiteral("i dati dell'azienda non dicono quali documenti sono stati contrassegnati");
        host::AnnullaTransazione(h);
        return false;
    }
    // The store names the files also when the journal is lost.
    if (std::vector<Voce> voci = leggiStato(registro->testa).voci; !voci.empty())
        s->voci = std::move(voci);
    // Told by file and in the order of their keys.
    std::vector<DocumentoMarcato>& notati = registro->documenti;
    const auto rango = [](int16_t file) { return file == host::file::TFATTU ? 0 : file == host::file::TBOLLE ? 1 : 2; };
    std::sort(notati.begin(), notati.end(), [&](const DocumentoMarcato& a, const DocumentoMarcato& b) {
        return rango(a.file) != rango(b.file) ? rango(a.file) < rango(b.file) : a.chiave < b.chiave;
    });
    for (const DocumentoMarcato& d : notati) {
        QByteArray immagine = rec::Record(d.file == host::file::TFATTU ? F::type : d.file == host::file::TBOLLE ? B::type : G::type).image();
        immagine.replace(1, d.chiave.size(), d.chiave);
        if (host::LetturaEqRec32(h, d.file, 1, immagine, 0) < 0) {
            if (host::SpGetErcode() == host::ErcodeChiaveInesistente)
                continue;
            return fallito();
        }
        const qsizetype pos = PosizioneMarca(d.file);
        if (pos < immagine.size() && immagine[pos] == '1') {
            immagine[pos] = d.prima;
            if (host::RiscritturaRec32(h, d.file, immagine) < 0)
                return fallito();
            host::UnlockRec(h, d.file, immagine, 1);
            *documenti << nomeDocumento(d.file, immagine);
        }
    }
    if (!host::DimenticaConferma(h, nomeCorsa(nome)))
        return fallito();
    // The new files go first: a run undone never places them, whatever stops this start.
    rimuoviPreparati(*s);
    if (!primaDiConfermare()) {
        *errore = perche();
        host::AnnullaTransazione(h);
        return false;
    }
    if (!host::ConfermaTransazione(h))
        return fallito();
    PuntoDiArresto("annullata");
    return true;
}

// The line that keeps a message in the journal, on a line of its own after whatever it holds.
QByteArray avviso(const QString& messaggio)
{
    return "\nX\t0\t" + codifica(messaggio) + '\n';
}

QString elencoFile(const Stato& s)
{
    QStringList nomi;
    for (const Voce& v : s.voci)
        nomi << v.destinazione;
    return (nomi.size() == 1 ? QStringLiteral("il file ") : QStringLiteral("i file ")) + nomi.join(QStringLiteral(", "));
}

// What became of each file of a run that did not place it: the same, or never made.
QString fileInvariati(const Stato& s)
{
    QStringList frasi;
    for (const Voce& v : s.voci)
        frasi << QStringLiteral("il file ") + v.destinazione +
                     (QFileInfo::exists(v.destinazione) ? QStringLiteral(" è rimasto invariato") : QStringLiteral(" non è stato creato"));
    return frasi.join(QStringLiteral(", "));
}

QString maiuscola(QString t)
{
    if (!t.isEmpty())
        t[0] = t[0].toUpper();
    return t;
}

// The message of a run undone: why, the documents no longer marked, the files left as they were.
QString annullato(const QString& perche, const QStringList& documenti, const Stato& s)
{
    QString m = QStringLiteral("Un export interrotto era stato registrato ma non può essere completato: ") + perche + QStringLiteral(". ");
    if (documenti.isEmpty())
        m += QStringLiteral("Nessun documento era rimasto contrassegnato come esportato.");
    else if (documenti.size() == 1)
        m += QStringLiteral("Il documento ") + documenti.front() +
             QStringLiteral(" non è più contrassegnato come esportato: il prossimo export lo comprenderà.");
    else
        m += QStringLiteral("I documenti ") + documenti.join(QStringLiteral(", ")) +
             QStringLiteral(" non sono più contrassegnati come esportati: il prossimo export li comprenderà.");
    if (!s.voci.empty())
        m += QLatin1Char(' ') + maiuscola(fileInvariati(s)) + QLatin1Char('.');
    return m;
}

}  // namespace

bool CompletaExportInterrotti(qintptr h, const QString& fileParametri, const QString& titolo)
{
    const QString cartella = cartellaDi(fileParametri);
    if (cartella.isEmpty())
        return false;
    const QStringList giornali =
        QDir(cartella).entryList({kPrefisso + QStringLiteral("*") + kSuffisso}, QDir::Files | QDir::Hidden, QDir::Name);
    QStringList messaggi;
    const auto nonAnnullato = [](const QString& errore) {
        return QStringLiteral("Un export interrotto era stato registrato ma non può essere completato né annullato: ") + errore +
               QStringLiteral(". Il prossimo avvio del programma ritenterà.");
    };
    for (const QString& g : giornali) {
        const QString percorso = cartella + QLatin1Char('/') + g;
        // Opened without waiting: only a plain file is a journal.
        const int fd = ::open(nomeFile(percorso).constData(), O_RDWR | O_APPEND | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Locked: its run is still going. Gone meanwhile: another start has dealt with it.
        struct stat aperto {}, ora {};
        if (::fstat(fd, &aperto) != 0 || !S_ISREG(aperto.st_mode) || ::fcntl(fd, F_SETFL, O_APPEND) != 0 ||
            ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::stat(nomeFile(percorso).constData(), &ora) != 0 ||
            aperto.st_ino != ora.st_ino) {
            ::close(fd);
            continue;
        }
        QFile f;
        QByteArray testo;
        if (f.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            testo = f.readAll();
        f.close();
        Stato s = leggiStato(testo);
        const QString nome = g.chopped(kSuffisso.size());
        const int stato = s.deciso && s.integro ? 1 : host::Confermato(h, nomeCorsa(nome));
        if (stato == 0) {
            rimuoviPreparati(s);
            ::unlink(nomeFile(percorso).constData());
            if (!s.avviso.isEmpty())
                messaggi << s.avviso;
            else if (!s.voci.empty())
                messaggi << QStringLiteral("Un export interrotto non era stato registrato: nessun documento è stato contrassegnato e ") +
                                fileInvariati(s) + QLatin1Char('.');
        } else if (stato == 1) {
            QString perche;
            if (!s.integro)
                perche = QStringLiteral("il suo giornale ") + percorso + QStringLiteral(" è illeggibile");
            else if (!s.deciso)
                for (const Voce& v : s.voci)
                    if (!QFileInfo::exists(v.nuovo)) {
                        perche = QStringLiteral("il file preparato ") + v.nuovo + QStringLiteral(" per ") + v.destinazione +
                                 QStringLiteral(" non esiste più");
                        break;
                    }
            QString errore;
            QStringList documenti;
            if (perche.isEmpty()) {
                QStringList sostituiti;
                if (applica(h, fd, percorso, nome, s, cartella, &errore, &sostituiti)) {
                    QString m = QStringLiteral("Un export interrotto era stato registrato ma ") + elencoFile(s) +
                                (s.voci.size() == 1 ? QStringLiteral(" non era stato aggiornato: è stato completato.")
                                                    : QStringLiteral(" non erano stati aggiornati: sono stati completati."));
                    for (const QString& d : std::as_const(sostituiti))
                        m += QStringLiteral(" Il file ") + d +
                             QStringLiteral(" era stato modificato dopo l'interruzione: quanto vi era stato scritto è stato sostituito dal file dell'export.");
                    messaggi << m;
                } else {
                    messaggi << QStringLiteral("Un export interrotto era stato registrato ma non può essere completato: ") + errore +
                                    QStringLiteral(". Il prossimo avvio del programma ritenterà.");
                }
            } else if (annullaCorsa(h, nome, cartella, false, &s, &documenti,
                                    [&] { return scriviFd(fd, avviso(annullato(perche, documenti, s))); }, &errore)) {
                // The run cannot be placed: its marks are taken back, so its documents are never
                // left marked with no file.
                ::unlink(nomeFile(percorso).constData());
                messaggi << annullato(perche, documenti, s);
            } else {
                messaggi << nonAnnullato(errore);
            }
        }
        ::close(fd);
    }
    // A run the store holds as confirmed with no journal of its own: undone from the store alone.
    bool elencate = true;
    const QStringList corse = host::ConfermeCon(h, kCorse, &elencate);
    if (!elencate)
        messaggi << nonAnnullato(host::SpGetGuasto().testo);
    for (const QString& corsa : corse) {
        const QString nome = giornaleDi(corsa);
        if (nome.isEmpty() || QFileInfo::exists(cartella + QLatin1Char('/') + nome + kSuffisso))
            continue;
        Stato s;
        QString errore;
        QStringList documenti;
        const QString perche = QStringLiteral("il suo giornale non è stato trovato");
        QString giornale;
        int fd = -1;
        // A journal made for the message alone, for a next start should this one be stopped; locked
        // as a run's, so that no other start takes it up meanwhile.
        const auto scrivi = [&] {
            giornale = cartella + QLatin1Char('/') + nome + kSuffisso;
            fd = ::open(nomeFile(giornale).constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
            return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && scriviFd(fd, avviso(annullato(perche, documenti, s)));
        };
        if (annullaCorsa(h, nome, cartella, true, &s, &documenti, scrivi, &errore)) {
            if (!giornale.isEmpty()) {
                ::unlink(nomeFile(giornale).constData());
                messaggi << annullato(perche, documenti, s);
            }
        } else {
            if (fd >= 0)
                ::unlink(nomeFile(giornale).constData());
            messaggi << nonAnnullato(errore);
        }
        if (fd >= 0)
            ::close(fd);
    }
    for (const QString& m : std::as_const(messaggi))
        ui::messageBox(m, titolo, ui::Buttons::OK, ui::Icon::Information);
    return !messaggi.isEmpty();
}

}  // namespace cellarix::velmexpo
