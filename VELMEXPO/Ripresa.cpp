// What a start does with the runs an earlier one left: a journal completed or set aside, the marks of a
// run the store has no note of taken back.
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

using namespace consegna;

// ---- the next start ----

QString Accantonato(const Voce& v)
{
    return v.nuovo + QStringLiteral(".accantonato");
}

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

// A record's image holding only the key the run noted: every field that names a document lies in it.
QByteArray immagineDi(const DocumentoMarcato& d)
{
    QByteArray immagine = rec::Record(d.file == host::file::TFATTU ? F::type : d.file == host::file::TBOLLE ? B::type : G::type).image();
    immagine.replace(1, std::min<qsizetype>(d.chiave.size(), immagine.size() - 1), d.chiave.left(immagine.size() - 1));
    return immagine;
}

// Whether the record the run noted holds the export's mark now: -1 when the store failed.
int marcatoOra(qintptr h, const DocumentoMarcato& d)
{
    QByteArray immagine = immagineDi(d);
    if (host::LetturaEqRec32(h, d.file, 1, immagine, 0) < 0)
        return host::SpGetErcode() == host::ErcodeChiaveInesistente ? 0 : -1;
    const qsizetype pos = PosizioneMarca(d.file);
    return pos < immagine.size() && immagine[pos] == '1' ? 1 : 0;
}

void rimuoviPreparati(const std::vector<Voce>& voci)
{
    for (const Voce& v : voci) {
        QFile::remove(v.nuovo);
        QFile::remove(v.nuovo + QStringLiteral(".r"));
    }
}

// The prepared file of each file of a run set aside (the rebuilt one when it alone is left) kept
// under its name of its own, the other removed. False with errore when one cannot be kept: then the
// run is left for the next start, nothing lost.
bool conservaPreparati(const std::vector<Voce>& voci, QString* errore)
{
    for (const Voce& v : voci) {
        const QString ricostruito = v.nuovo + QStringLiteral(".r");
        const QString da = IdentitaDi(v.nuovo).esiste ? v.nuovo : ricostruito;
        if (!IdentitaDi(da).esiste)
            continue;
        if (std::rename(nomeFile(da).constData(), nomeFile(Accantonato(v)).constData()) != 0) {
            const QString causa = perche();
            *errore = da + QStringLiteral(": il file non può essere rinominato in ") + Accantonato(v) + QStringLiteral(" (") +
                      causa + u')';
            return false;
        }
        QFile::remove(ricostruito);
    }
    return true;
}

// The marks of the run whose journal is named nome taken back and its note forgotten, in one
// transaction: a start killed before its commit leaves the run as it was, after it leaves nothing
// to take back again. Only a record the run noted, and still marked, is changed: to the mark it
// held before. False with errore when the store failed; true with nothing done when (orfana)
// another start did it first, or the run's journal turns out to be there.
bool annullaCorsa(qintptr h, const QString& nome, const QString& cartella, bool orfana, const DecisioneCorsa& d,
                  QStringList* documenti, const std::function<bool()>& primaDiConfermare, QString* errore)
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
    const int16_t noto = host::Confermato(h, nomeCorsa(nome));
    if (noto < 0)
        return fallito();
    if (orfana && (noto == 0 || IdentitaDi(cartella + QLatin1Char('/') + nome + kSuffisso).esiste)) {
        host::AnnullaTransazione(h);
        return true;
    }
    // Told by file and in the order of their keys.
    std::vector<DocumentoMarcato> notati = d.documenti;
    const auto rango = [](int16_t file) { return file == host::file::TFATTU ? 0 : file == host::file::TBOLLE ? 1 : 2; };
    std::sort(notati.begin(), notati.end(), [&](const DocumentoMarcato& a, const DocumentoMarcato& b) {
        return rango(a.file) != rango(b.file) ? rango(a.file) < rango(b.file) : a.chiave < b.chiave;
    });
    for (const DocumentoMarcato& n : notati) {
        QByteArray immagine = immagineDi(n);
        if (host::LetturaEqRec32(h, n.file, 1, immagine, 0) < 0) {
            if (host::SpGetErcode() == host::ErcodeChiaveInesistente)
                continue;
            return fallito();
        }
        const qsizetype pos = PosizioneMarca(n.file);
        if (pos < immagine.size() && immagine[pos] == '1') {
            immagine[pos] = n.prima;
            if (host::RiscritturaRec32(h, n.file, immagine) < 0)
                return fallito();
            host::UnlockRec(h, n.file, immagine, 1);
            *documenti << nomeDocumento(n.file, immagine);
        }
    }
    if (noto == 1 && !host::DimenticaConferma(h, nomeCorsa(nome)))
        return fallito();
    // The new files go first: a run undone never places them, whatever stops this start.
    if (!d.conservaPreparati)
        rimuoviPreparati(d.voci);
    else if (!conservaPreparati(d.voci, errore)) {
        host::AnnullaTransazione(h);
        return false;
    }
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

QString elencoFile(const std::vector<Voce>& voci)
{
    QStringList nomi;
    for (const Voce& v : voci)
        nomi << v.destinazione;
    return (nomi.size() == 1 ? QStringLiteral("il file ") : QStringLiteral("i file ")) + nomi.join(QStringLiteral(", "));
}

// What became of each file of a run that did not place it: the same, or never made.
QString fileInvariati(const std::vector<Voce>& voci)
{
    QStringList frasi;
    for (const Voce& v : voci)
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
QString annullato(const QString& perche, const QStringList& documenti, const std::vector<Voce>& voci, bool registrato = true)
{
    // Registered: the store noted it, or it had marked what is now taken back.
    QString m = (registrato || !documenti.isEmpty() ? QStringLiteral("Un export interrotto era stato registrato ma non può essere completato: ")
                                                     : QStringLiteral("Un export interrotto non può essere completato: ")) +
                perche + QStringLiteral(". ");
    if (documenti.isEmpty())
        m += QStringLiteral("Nessun documento era rimasto contrassegnato come esportato.");
    else if (documenti.size() == 1)
        m += QStringLiteral("Il documento ") + documenti.front() +
             QStringLiteral(" non è più contrassegnato come esportato: il prossimo export lo comprenderà.");
    else
        m += QStringLiteral("I documenti ") + documenti.join(QStringLiteral(", ")) +
             QStringLiteral(" non sono più contrassegnati come esportati: il prossimo export li comprenderà.");
    if (!voci.empty())
        m += QLatin1Char(' ') + maiuscola(fileInvariati(voci)) + QLatin1Char('.');
    return m;
}

// What a run set aside leaves to do besides removing its journal and note: keep its prepared files
// beside, each named in conservati with the file it was prepared for, as far as they are there.
DecisioneCorsa soloPreparati(const DecisioneCorsa& d, QList<std::pair<QString, QString>>* conservati)
{
    DecisioneCorsa p;
    p.voci = d.voci;
    p.conservaPreparati = true;
    // One kept already by a start stopped before its commit is named too.
    for (const Voce& v : d.voci)
        if (IdentitaDi(v.nuovo).esiste || IdentitaDi(v.nuovo + QStringLiteral(".r")).esiste || IdentitaDi(Accantonato(v)).esiste)
            conservati->append({Accantonato(v), v.destinazione});
    return p;
}

// The message of a run left as it was, or (accantonata) whose journal and note were removed and its
// prepared files kept beside (conservati: each with the file it was prepared for): why, and the
// documents that may be marked without their lines, by name when they are known.
QString conservato(qintptr h, const DecisioneCorsa& d, const QString& giornale, bool nota = true,
                   const QList<std::pair<QString, QString>>& conservati = {})
{
    QString m = QStringLiteral("Un export interrotto non può essere completato né annullato: ") + d.perche + QStringLiteral(". ");
    if (d.esito != EsitoCorsa::Accantonata) {
        m += (giornale.isEmpty() ? QStringLiteral("I dati dell'azienda che lo descrivono") : QStringLiteral("Il giornale ") + giornale) +
             QStringLiteral(", i contrassegni dei documenti e i file di export sono stati lasciati come erano.");
    } else {
        QStringList tolti;
        if (!giornale.isEmpty())
            tolti << QStringLiteral("il giornale ") + giornale;
        if (giornale.isEmpty() || nota)
            tolti << QStringLiteral("i dati dell'azienda che lo descrivevano");
        const QString ultimo = tolti.takeLast();
        const bool plurale = !tolti.isEmpty() || ultimo.startsWith(QStringLiteral("i dati"));
        m += maiuscola(tolti.isEmpty() ? ultimo : tolti.join(QStringLiteral(", ")) + QStringLiteral(" e ") + ultimo) +
             (plurale ? QStringLiteral(" sono stati rimossi") : QStringLiteral(" è stato rimosso")) +
             QStringLiteral("; i contrassegni dei documenti e i file di export sono stati lasciati come erano.");
        for (const auto& [file, per] : conservati)
            m += QStringLiteral(" Le righe che l'export aveva preparato per ") + per +
                 QStringLiteral(" sono conservate nel file ") + file + u'.';
    }
    if (!d.documentiNoti)
        return m + QStringLiteral(" Non si può sapere quali documenti l'export abbia contrassegnato: verificare i documenti "
                                  "contrassegnati come esportati e, se mancano nel file di export, esportarli di nuovo con "
                                  "\"Esporta Doc. già esportati\".");
    QStringList marcati;
    for (const DocumentoMarcato& n : d.documenti)
        if (marcatoOra(h, n) != 0)
            marcati << nomeDocumento(n.file, immagineDi(n));
    if (marcati.isEmpty())
        return m + QStringLiteral(" Nessun documento dell'export è contrassegnato come esportato.");
    return m + (marcati.size() == 1 ? QStringLiteral(" Il documento ") + marcati.front() + QStringLiteral(" è contrassegnato")
                                    : QStringLiteral(" I documenti ") + marcati.join(QStringLiteral(", ")) +
                                          QStringLiteral(" sono contrassegnati")) +
           QStringLiteral(" come esportati: se mancano nel file di export, esportarli di nuovo con \"Esporta Doc. già esportati\".");
}

}  // namespace

bool CompletaExportInterrotti(qintptr h, const QString& fileParametri, const QString& titolo)
{
    const QString cartella = cartellaDi(fileParametri);
    if (cartella.isEmpty())
        return false;
    if (const QString rete = win::cartellaNonLocale(cartella); !rete.isEmpty()) {
        ui::messageBox(QStringLiteral("Gli export interrotti non possono essere cercati: ") + rete + u'.', titolo,
                       ui::Buttons::OK, ui::Icon::Exclamation);
        return true;
    }
    // Whatever has a journal's name, a link, a pipe or a folder included.
    const QStringList giornali = QDir(cartella).entryList({kPrefisso + QStringLiteral("*") + kSuffisso},
                                                         QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    // What the start tells, in order: a run that could not be completed as it was registered is told as
    // a warning, one completed or never registered as news.
    struct Messaggi {
        QList<std::pair<QString, ui::Icon>> testi;
        Messaggi& operator<<(const QString& m)
        {
            testi.append({m, ui::Icon::Exclamation});
            return *this;
        }
        void notizia(const QString& m) { testi.append({m, ui::Icon::Information}); }
    } messaggi;
    const auto nonAnnullato = [](const QString& errore) {
        return QStringLiteral("Un export interrotto era stato registrato ma non può essere completato né annullato: ") + errore +
               QStringLiteral(". Il prossimo avvio del programma ritenterà.");
    };
    const auto quadro = [&](const QString& token) {
        QuadroCorsa q;
        q.token = token;
        q.identita = IdentitaDi;
        q.marcato = [h](const DocumentoMarcato& d) { return marcatoOra(h, d) != 0; };
        return q;
    };
    for (const QString& g : giornali) {
        const QString nome = g.chopped(kSuffisso.size());
        const QString token = nome.mid(kPrefisso.size());
        // A name this program never gives a journal is not one.
        if (!tokenFatto(token))
            continue;
        const QString percorso = cartella + QLatin1Char('/') + g;
        QuadroCorsa q = quadro(token);
        q.percorso = percorso;
        // Opened without waiting or following a link: only a plain file is read as a journal, and what
        // else has its name is a run that cannot be read, told as such.
        const int fd = ::open(nomeFile(percorso).constData(), O_RDWR | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        struct stat aperto {}, ora {};
        if (fd < 0 || ::fstat(fd, &aperto) != 0 || !S_ISREG(aperto.st_mode)) {
            const int e = errno;
            if (fd >= 0)
                ::close(fd);
            if (fd < 0 && e == ENOENT)
                continue;  // gone meanwhile: another start has dealt with it
            QFile f;
            QString perche;
            if (win::apriPerLeggere(f, percorso, &perche, true))
                perche = win::causaErrore(e);
            q.guasto = perche.startsWith(QStringLiteral("non è")) ? perche : QStringLiteral("non può essere aperto: ") + perche;
            q.nota = host::DatiConferma(h, nomeCorsa(nome), q.datiNota);
            messaggi << (q.nota < 0 ? nonAnnullato(host::SpGetGuasto().testo) : conservato(h, DecidiCorsa(q), percorso));
            continue;
        }
        // Locked: its run is still going. Gone meanwhile: another start has dealt with it. A lock the
        // system refuses tells nothing of its run: it is left as it is, and told.
        const int bloccato = ::fcntl(fd, F_SETFL, O_APPEND) == 0 ? ::flock(fd, LOCK_EX | LOCK_NB) : -1;
        const int rifiutato = bloccato != 0 && errno != EWOULDBLOCK ? errno : 0;
        if (bloccato != 0 || ::lstat(nomeFile(percorso).constData(), &ora) != 0 || aperto.st_ino != ora.st_ino) {
            if (rifiutato != 0)
                messaggi << nonAnnullato(percorso + QStringLiteral(": il file non può essere bloccato (") +
                                         win::causaErrore(rifiutato) + u')');
            ::close(fd);
            continue;
        }
        // One with another name too, or another user's, is never read as a journal: the decision tells it.
        q.fileGiornale = identitaDi(aperto);
        QFile f;
        if (NonDellaCorsa(q.fileGiornale).isEmpty() && f.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            q.giornale = f.readAll();
        f.close();
        q.nota = host::DatiConferma(h, nomeCorsa(nome), q.datiNota);
        if (q.nota < 0) {
            messaggi << nonAnnullato(host::SpGetGuasto().testo);
            ::close(fd);
            continue;
        }
        const DecisioneCorsa d = DecidiCorsa(q);
        const ScritturaGiornale scrittura(token, d.catena);
        switch (d.esito) {
        case EsitoCorsa::Nessuno:
            ::unlink(nomeFile(percorso).constData());
            break;
        case EsitoCorsa::Scartata:
        case EsitoCorsa::Avviso:
            rimuoviPreparati(d.voci);
            ::unlink(nomeFile(percorso).constData());
            if (!d.avviso.isEmpty())
                messaggi << d.avviso;
            else if (!d.voci.empty())
                messaggi.notizia(QStringLiteral("Un export interrotto non era stato registrato: nessun documento è stato "
                                                "contrassegnato e ") +
                                 fileInvariati(d.voci) + QLatin1Char('.'));
            break;
        case EsitoCorsa::Completata: {
            QString errore;
            QStringList sostituiti;
            if (applica(h, fd, percorso, nome, d.voci, d.decisa, scrittura, cartella, &errore, &sostituiti)) {
                QString m = QStringLiteral("Un export interrotto era stato registrato ma ") + elencoFile(d.voci) +
                            (d.voci.size() == 1 ? QStringLiteral(" non era stato aggiornato: è stato completato.")
                                                : QStringLiteral(" non erano stati aggiornati: sono stati completati."));
                for (const QString& n : std::as_const(sostituiti))
                    m += QStringLiteral(" Il file ") + n +
                         QStringLiteral(" era stato modificato dopo l'interruzione: quanto vi era stato scritto è stato sostituito dal file dell'export.");
                messaggi.notizia(m);
            } else {
                messaggi << QStringLiteral("Un export interrotto era stato registrato ma non può essere completato: ") + errore +
                                QStringLiteral(". Il prossimo avvio del programma ritenterà.");
            }
            break;
        }
        case EsitoCorsa::Annullata:
        case EsitoCorsa::Accantonata: {
            QString errore;
            QStringList documenti;
            // The run cannot be placed: its marks are taken back, so its documents are never left
            // marked with no file. One set aside keeps its marks and files: its journal and note go
            // once the message that says so is in the journal, for a start stopped after the commit.
            // A run the store does not know never has its marks taken back: they may be another run's.
            const bool annullata = d.esito == EsitoCorsa::Annullata;
            DecisioneCorsa daFare = d;
            QList<std::pair<QString, QString>> preparati;
            if (!annullata)
                daFare = soloPreparati(d, &preparati);
            else if (q.nota != 1)
                daFare.documenti.clear();
            const QString accantonata = annullata ? QString() : conservato(h, d, percorso, q.nota == 1, preparati);
            const auto messaggio = [&] { return annullata ? annullato(d.perche, documenti, d.voci, q.nota == 1) : accantonata; };
            if (annullaCorsa(h, nome, cartella, false, daFare, &documenti, [&] { return scriviFd(fd, scrittura.avviso(messaggio())); },
                             &errore)) {
                ::unlink(nomeFile(percorso).constData());
                messaggi << messaggio();
            } else {
                messaggi << nonAnnullato(errore);
            }
            break;
        }
        case EsitoCorsa::Conservata:
            messaggi << conservato(h, d, percorso);
            break;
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
        if (nome.isEmpty() || IdentitaDi(cartella + QLatin1Char('/') + nome + kSuffisso).esiste)
            continue;
        QuadroCorsa q = quadro(nome.mid(kPrefisso.size()));
        q.conGiornale = false;
        q.nota = host::DatiConferma(h, corsa, q.datiNota);
        if (q.nota < 0) {
            messaggi << nonAnnullato(host::SpGetGuasto().testo);
            continue;
        }
        const DecisioneCorsa d = DecidiCorsa(q);
        if (d.esito == EsitoCorsa::Conservata) {
            messaggi << conservato(h, d, QString());
            continue;
        }
        if (d.esito != EsitoCorsa::Annullata && d.esito != EsitoCorsa::Accantonata)
            continue;
        QString errore;
        QStringList documenti;
        QString giornale;
        int fd = -1;
        const ScritturaGiornale scrittura(q.token);
        // A note set aside is forgotten with nothing else changed, once told.
        const bool annullata = d.esito == EsitoCorsa::Annullata;
        QList<std::pair<QString, QString>> preparati;
        const DecisioneCorsa daFare = annullata ? d : soloPreparati(d, &preparati);
        const QString accantonata = annullata ? QString() : conservato(h, d, QString(), true, preparati);
        const auto messaggio = [&] { return annullata ? annullato(d.perche, documenti, d.voci) : accantonata; };
        // A journal made for the message alone, for a next start should this one be stopped; locked
        // as a run's, so that no other start takes it up meanwhile.
        const auto scrivi = [&] {
            giornale = cartella + QLatin1Char('/') + nome + kSuffisso;
            fd = ::open(nomeFile(giornale).constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
            return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && scriviFd(fd, scrittura.avviso(messaggio()));
        };
        if (annullaCorsa(h, nome, cartella, true, daFare, &documenti, scrivi, &errore)) {
            if (!giornale.isEmpty()) {
                ::unlink(nomeFile(giornale).constData());
                messaggi << messaggio();
            }
        } else {
            if (fd >= 0)
                ::unlink(nomeFile(giornale).constData());
            messaggi << nonAnnullato(errore);
        }
        if (fd >= 0)
            ::close(fd);
    }
    for (const auto& [m, icona] : std::as_const(messaggi.testi))
        ui::messageBox(m, titolo, ui::Buttons::OK, icona);
    return !messaggi.testi.isEmpty();
}

}  // namespace cellarix::velmexpo
