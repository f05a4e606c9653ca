#include "registers/Unita.h"

#include "platform/host/BloccoScrittura.h"
#include "platform/host/Presenza.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/CorsaEsclusiva.h"
#include "platform/ui/Ui.h"
#include "platform/win/AttesaDati.h"
#include "platform/win/PuntoDiArresto.h"
#include "platform/win/Windows.h"
#include "shared/helpers/CorsaNotata.h"
#include "shared/helpers/FileSospeso.h"
#include "shared/host/UnitaEsclusiva.h"
#include "shared/output/DispositivoUscita.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

#include <sys/stat.h>

namespace cellarix::registri {

namespace {

void informa(const QString& testo, const QString& titolo)
{
    ui::messageBox(testo, titolo, ui::Buttons::OK, ui::Icon::Information);
}

// What the run could not store or update: a refusal, not news.
void avverte(const QString& testo, const QString& titolo)
{
    ui::messageBox(testo, titolo, ui::Buttons::OK, ui::Icon::Exclamation);
}

// A deposit of lines as PreparaFile keeps it: a section's header, then its lines, each ended whole.
bool depositoLeggibile(const QByteArray& dati)
{
    return dati.startsWith('[') && dati.endsWith("\r\n");
}

// What a deposit would have put in its file, for a user who must put it in by hand: its lines.
QString righeDeposito(const QByteArray& dati)
{
    QStringList righe = QString::fromLatin1(dati).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The lines as the file held them when the change was made follow the section's header again.
    for (qsizetype i = 1; i < righe.size(); ++i)
        if (righe[i].startsWith(u'[')) {
            righe = righe.mid(0, i);
            break;
        }
    return righe.join(QStringLiteral("; "));
}

// A change given up: what it would have written and what the file holds instead.
QString nonApplicate(const QByteArray& dati, const QString& ora)
{
    return QStringLiteral("Righe della stampa non applicate: ") + righeDeposito(dati) +
           QStringLiteral(". Righe ora nel file: ") + ora +
           QStringLiteral(". Verificare i progressivi del deposito nei parametri del registro prima della prossima "
                          "stampa definitiva.");
}

// Marked whole by a run the store has: a mark with no note is nobody's change.
bool applicataSulFile(const FileSospeso& f)
{
    return f.notato && FileSospesoSostituito(f);
}

// The completion of a register's file: the one rename that replaces it records that it was done.
// esito, when given, hears of each change applied now (true) or found applied (false); a failure
// is told to fallito, a change given up because the file no longer holds what it was made from to
// superata, with what the file holds now.
Completamento completamentoFile(const QString& destinazione, const ApplicaDeposito& applica,
                                const std::function<void(const FileSospeso&, bool adesso)>& esito,
                                const std::function<void(const FileSospeso&, const QString&)>& fallito,
                                const std::function<void(const FileSospeso&, const QString&)>& superata)
{
    Completamento c;
    // Marked whole by a run the store has: a mark with no note is nobody's change.
    c.applicata = applicataSulFile;
    c.leggibile = depositoLeggibile;
    c.completa = [=](const FileSospeso& f, bool giaApplicata) {
        QString errore;
        if (!giaApplicata) {
            switch (SostituisciConFileSospeso(f, destinazione, applica, &errore)) {
            case EsitoModifica::Applicata:
                break;
            case EsitoModifica::NonRiuscita:
                fallito(f, errore);
                return false;
            case EsitoModifica::Superata:
                superata(f, errore);
                return true;
            }
        }
        if (esito)
            esito(f, !giaApplicata);
        return true;
    };
    return c;
}

// The store's note, beside a change's own, that its print told the user it could not complete its
// file: a start completing it then tells no interrupted print. Never taken for a change (a dot in it).
QString notaDetta(const QString& nome)
{
    return nome + QStringLiteral(".detta");
}

// The notes of a program's definitive prints in the company's store (CorsaNotata.h).
QString prefissoNote()
{
    return QStringLiteral("corsa:registro:") + QCoreApplication::applicationName() + u':';
}

// A file as it stands: a printout put in its place is a new file, which the one noted before the print
// is not. "-" when there is none.
QString identitaFile(const QString& percorso)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(percorso).constData(), &st) != 0)
        return QStringLiteral("-");
    return QString::number(st.st_dev) + u':' + QString::number(st.st_ino);
}

// A note's what: "F <the file as it stood>" and the file's path, or "S" and the printer, on two lines.
QString cosaNota(const DispositivoUscita& d)
{
    if (d.opzioneScelta() == 2)
        return QStringLiteral("F ") + identitaFile(d.NomeFileUscita) + u'\n' + d.NomeFileUscita;
    const std::optional<ui::Printer> p = d.stampanteCorrente();
    return QStringLiteral("S\n") + (p ? ui::printerLabel(p->deviceName, p->port) : QString());
}

// The interrupted prints this process told at its start (DiStampeInterrotte).
QList<CorsaInterrotta>& stampeDette()
{
    static QList<CorsaInterrotta> dette;
    return dette;
}

// What a user holding the printout of a run that was not stored must do with it.
QString daDistruggere(const DispositivoUscita& d)
{
    return d.opzioneScelta() == 2 ? QStringLiteral("La stampa scritta nel file ") + win::displayPath(d.NomeFileUscita) +
                                        QStringLiteral(" non fa parte del registro e va distrutta.")
                                  : QStringLiteral("I fogli stampati non fanno parte del registro e vanno distrutti.");
}

}  // namespace

QString StampaNonRegistrata()
{
    return QStringLiteral("La stampa definitiva non è stata registrata: nessun movimento è stato segnato come stampato "
                          "e i progressivi sono rimasti invariati. Ripetere la stampa.");
}

UnitaDefinitiva::~UnitaDefinitiva()
{
    if (aperta_)
        Annulla();
}

bool UnitaDefinitiva::Inizia()
{
    aperta_ = IniziaUnitaEsclusiva(h_, titolo_);
    // Until the run changes the store, a question lets the lock go and the run goes on as a rehearsal.
    if (ui::CorsaEsclusiva* corsa = ui::CorsaEsclusiva::corrente(); aperta_ && corsa)
        corsa->bloccoPreso([this] {
            host::AnnullaTransazione(h_);
            ricognizione_ = true;
        });
    return aperta_;
}

bool UnitaDefinitiva::PreparaFile(const QString& percorso, const QByteArray& deposito, ApplicaDeposito applica,
                                  QString* errore)
{
    host::PrimaDiScrivere();
    // The change names this run, whose presence file beside the store tells a start that it still runs.
    if (!host::AssicuraPresenza(host::CartellaArchivio(h_), errore))
        return false;
    FileSospeso sospeso;
    if (!ScriviFileSospeso(percorso, deposito, sospeso, errore))
        return false;
    if (!host::SegnaConferma(h_, sospeso.nome, deposito)) {
        if (errore)
            *errore = host::SpGetGuasto().testo;
        QFile::remove(sospeso.percorso);
        return false;
    }
    file_.push_back({sospeso, win::resolvePath(percorso), std::move(applica)});
    return true;
}

bool UnitaDefinitiva::Conferma()
{
    if (!aperta_)
        return false;
    // A rehearsal ends here at the latest, its printout not handed over.
    host::PrimaDiScrivere();
    lasciaBlocco();
    if (ricognizione_) {
        Annulla();
        return false;
    }
    // Killed from here on, the printout is whole whether or not the store has the run: the print's
    // note, taken back in the same transaction, tells the next start which.
    if (!nota_.isEmpty() && !RitiraNotaCorsa(h_, nota_)) {
        QString motivo = host::SpGetGuasto().testo;
        if (motivo.isEmpty())
            motivo = QStringLiteral("i dati dell'azienda non sono accessibili");
        Annulla();
        avverte(QStringLiteral("La stampa definitiva non è stata registrata: ") + motivo, titolo_);
        return false;
    }
    QString errore;
    if (uscita_ && !uscita_->completa_dispositivo(&errore)) {
        Annulla();
        avverte(QStringLiteral("La stampa definitiva non è stata registrata: ") + errore, titolo_);
        return false;
    }
    PuntoDiArresto("completata");
    aperta_ = false;
    if (!host::ConfermaTransazione(h_)) {
        const QString motivo = host::SpGetGuasto().testo;
        for (const FileInAttesa& f : file_)
            RimuoviFileSospeso(f.sospeso);
        file_.clear();
        avverte(QStringLiteral("La stampa definitiva non è stata registrata: ") + motivo +
                    (uscita_ ? QStringLiteral(". ") + daDistruggere(*uscita_) : QString()),
                titolo_);
        return false;
    }
    PuntoDiArresto("conferma");
    for (const FileInAttesa& f : file_) {
        // Under the write lock again, as a start completing it would be: one of the two applies it.
        QString errore;
        bool sostituito = false;
        QString superata;
        const Completamento c = completamentoFile(
            f.destinazione, f.applica, [&](const FileSospeso&, bool) { sostituito = true; },
            [&](const FileSospeso&, const QString& e) { errore = e; },
            [&](const FileSospeso& s, const QString& ora) {
                superata = QStringLiteral("Il file ") + f.destinazione +
                           QStringLiteral(" non è stato aggiornato: è stato modificato durante la stampa. ") +
                           nonApplicate(s.dati, ora);
            });
        CompletaFileSospesi(h_, f.destinazione, c, true, f.sospeso.nome);
        if (!superata.isEmpty()) {
            avverte(superata, titolo_);
            continue;
        }
        // In place, the file is up to date: what stayed beside it is only tidied by the next start.
        if (sostituito)
            continue;
        if (errore.isEmpty()) {
            // Not tried (the store busy), or completed meanwhile by a start: the store says which, where a
            // listing of the folder could fail and find nothing.
            errore = host::SpGetGuasto().testo;
            const std::optional<QList<FileSospeso>> attesa = FileSospesiInAttesa(h_, f.destinazione, applicataSulFile);
            if (attesa && std::none_of(attesa->begin(), attesa->end(),
                                       [&](const FileSospeso& r) { return r.nome == f.sospeso.nome; }))
                continue;
            if (errore.isEmpty() && !attesa)
                errore = host::SpGetGuasto().testo;
            if (errore.isEmpty())
                errore = QStringLiteral("i dati dell'azienda non sono accessibili");
        }
        host::SegnaConferma(h_, notaDetta(f.sospeso.nome));
        avverte(QStringLiteral("Il file ") + f.destinazione + QStringLiteral(" non è stato aggiornato: ") + errore +
                    QStringLiteral(". Il prossimo avvio del programma lo completerà."),
                titolo_);
    }
    file_.clear();
    return true;
}

void UnitaDefinitiva::lasciaBlocco()
{
    if (ui::CorsaEsclusiva* corsa = ui::CorsaEsclusiva::corrente(); corsa && aperta_ && !ricognizione_)
        corsa->bloccoLasciato();
}

void UnitaDefinitiva::Annulla()
{
    lasciaBlocco();
    if (aperta_ && !ricognizione_) {
        host::AnnullaTransazione(h_);
    }
    aperta_ = false;
    for (const FileInAttesa& f : file_)
        RimuoviFileSospeso(f.sospeso);
    file_.clear();
}

bool CompletaFileSospeso(qintptr h, const QString& percorso, const QString& titolo, const ApplicaDeposito& applica)
{
    if (percorso.isEmpty())
        return false;
    const QString destinazione = win::resolvePath(percorso);
    // Told once the store is free again: a change that could not be applied as the print stored it as a
    // warning, one applied or dropped as news.
    QList<std::pair<QString, ui::Icon>> testi;
    const auto avverti = [&](const QString& t) { testi.append({t, ui::Icon::Exclamation}); };
    const auto notizia = [&](const QString& t) { testi.append({t, ui::Icon::Information}); };
    // The changes whose print was stored and told at once that it could not complete the file: no
    // print was interrupted. Their notes go once the change is done with.
    QStringList detti, finiti;
    const auto detta = [&](const FileSospeso& f) {
        const bool si = host::Confermato(h, notaDetta(f.nome)) == 1;
        if (si)
            detti << f.nome;
        return si;
    };
    const QString nonPotuto = QStringLiteral("Una stampa definitiva registrata non aveva potuto aggiornare il file ") +
                              destinazione + QStringLiteral(", come era stato segnalato");
    Completamento c = completamentoFile(
        destinazione, applica,
        [&](const FileSospeso& f, bool adesso) {
            finiti << f.nome;
            if (detta(f))
                notizia(nonPotuto + QStringLiteral(": il file è stato completato."));
            // Not adesso: the file was replaced by a run or a start stopped before it could tidy.
            else
                notizia(adesso ? QStringLiteral("Una stampa definitiva interrotta era stata registrata ma il file ") +
                                     destinazione + QStringLiteral(" non era stato aggiornato: è stato completato.")
                               : QStringLiteral("Una stampa definitiva interrotta era stata registrata: il file ") +
                                     destinazione + QStringLiteral(" è stato completato."));
        },
        [&](const FileSospeso& f, const QString& errore) {
            avverti((detta(f) ? nonPotuto + QStringLiteral(", e il file non può essere aggiornato neanche ora: ")
                              : QStringLiteral("Una stampa definitiva interrotta era stata registrata ma il file ") +
                                    destinazione + QStringLiteral(" non può essere aggiornato: ")) +
                    errore + QStringLiteral(". Righe non ancora applicate: ") + righeDeposito(f.dati) +
                    QStringLiteral(". Il prossimo avvio del programma riproverà."));
        },
        [&](const FileSospeso& f, const QString& ora) {
            finiti << f.nome;
            avverti((detta(f) ? nonPotuto + QStringLiteral(", e non è stato completato: ")
                              : QStringLiteral("Una stampa definitiva interrotta era stata registrata ma il file ") +
                                    destinazione + QStringLiteral(" non è stato aggiornato: ")) +
                    QStringLiteral("è stato modificato dopo la stampa. ") + nonApplicate(f.dati, ora));
        });
    c.perduto = [&](const FileSospeso& f, const QByteArray& resto) {
        finiti << f.nome;
        QString testo = (detta(f) ? nonPotuto + QStringLiteral(", e il suo aggiornamento (")
                                  : QStringLiteral("Una stampa definitiva interrotta era stata registrata ma il suo "
                                                   "aggiornamento del file ") +
                                        destinazione + QStringLiteral(" (")) +
                        f.nome +
                        QStringLiteral(") è andato perso: i progressivi del deposito (ultima riga stampata, saldo, data) "
                                       "non sono stati aggiornati. Correggerli nei parametri del registro prima della "
                                       "prossima stampa definitiva.");
        if (!resto.isEmpty())
            testo += QStringLiteral(" Resta leggibile: ") + righeDeposito(resto);
        avverti(testo);
    };
    c.scartato = [&](const FileSospeso& f) {
        // Its print, told interrupted at this start, is told once: that box said it was not stored.
        if (std::any_of(stampeDette().begin(), stampeDette().end(),
                        [&](const CorsaInterrotta& c) { return ModificaDi(f, c.pid, c.avvio); }))
            return;
        notizia(QStringLiteral("Una stampa definitiva interrotta non era stata registrata: il suo aggiornamento del "
                               "file ") +
                destinazione + QStringLiteral(" è stato scartato."));
    };
    // A print completes its file right after its commit: a change whose print still runs (or cannot be
    // told ended) is no interrupted one, and is left to it.
    QStringList inCorso;
    c.inCorso = [&](const FileSospeso& f) {
        const std::optional<host::Titolare> t = TitolareModifica(h, f);
        if (!t || t->vita == host::Vita::Finito)
            return false;
        if (!inCorso.contains(t->chi))
            inCorso << t->chi;
        return true;
    };
    bool trovati = CompletaFileSospesi(h, percorso, c);
    // Waited for as a busy store is: the print is done with it in a moment.
    for (int volte = 0; !inCorso.isEmpty(); ++volte) {
        if (volte == 0)
            PuntoDiArresto("attesa");
        if (!win::attendiDati(nullptr, volte))
            break;
        inCorso.clear();
        trovati = CompletaFileSospesi(h, percorso, c) || trovati;
    }
    for (const QString& nome : std::as_const(detti))
        if (finiti.contains(nome))
            host::DimenticaConferma(h, notaDetta(nome));
    if (!inCorso.isEmpty())
        avverti(QStringLiteral("Il file ") + destinazione +
                QStringLiteral(" non è ancora stato aggiornato dalla stampa definitiva di ") +
                inCorso.join(QStringLiteral(", ")) +
                QStringLiteral(", ancora in corso: i dati dell'azienda sono in uso da un altro programma. Lo "
                               "completerà quella stampa o il prossimo avvio del programma."));
    for (const auto& [testo, icona] : std::as_const(testi))
        ui::messageBox(testo, titolo, ui::Buttons::OK, icona);
    return trovati;
}

std::optional<QList<FileSospeso>> FileInAttesa(qintptr h, const QString& percorso)
{
    return FileSospesiInAttesa(h, percorso, applicataSulFile);
}

std::optional<QString> NotaStampaDefinitiva(qintptr h, const QString& titolo, const DispositivoUscita& uscita)
{
    // The preview is shown only once the print is stored.
    if (uscita.opzioneScelta() == 1)
        return QString();
    host::GuastoArchivio motivo;
    QString nota;
    {
        // Another program's write is waited for as the unit waits for it.
        std::optional<ui::Hourglass> clessidra;
        if (host::IniziaTransazione(h, false)) {
            host::AnnullaTransazione(h);
        } else if (host::SpGetGuasto().tipo == host::Guasto::InUso) {
            PuntoDiArresto("attesa");
            clessidra.emplace();
        }
        nota = NotaCorsa(h, prefissoNote(), cosaNota(uscita), motivo);
    }
    if (!nota.isEmpty()) {
        PuntoDiArresto("annotata");
        return nota;
    }
    QString testo = motivo.testo;
    if (!testo.isEmpty())
        testo[0] = testo[0].toUpper();
    if (motivo.tipo == host::Guasto::InUso)
        testo += QStringLiteral(". ") + NienteRegistratoInUso();
    ui::beep();
    // A refusal: a warning, as every refusal after the wait.
    ui::messageBox(testo, titolo, ui::Buttons::OK, ui::Icon::Exclamation);
    return std::nullopt;
}

void DimenticaStampaDefinitiva(qintptr h, const QString& nota)
{
    DimenticaNotaCorsa(h, nota);
}

void DiStampeInterrotte(qintptr h, const QString& titolo)
{
    for (const CorsaInterrotta& c : CorseInterrotte(h, prefissoNote())) {
        stampeDette() << c;
        const QString tipo = c.cosa.section(u'\n', 0, 0);
        const QString dove = c.cosa.section(u'\n', 1);
        QString testo = QStringLiteral("La stampa definitiva iniziata il ") +
                        c.inizio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" alle ") +
                        c.inizio.toString(QStringLiteral("HH:mm"));
        if (tipo.startsWith(QLatin1String("F "))) {
            // Put in place, the printout is a file other than the one that stood there before the print.
            const bool messa = identitaFile(dove) != tipo.mid(2);
            testo += QStringLiteral(" sul file ") + win::displayPath(dove) +
                     QStringLiteral(" è stata interrotta prima di essere registrata: ") +
                     (messa ? QStringLiteral("la stampa scritta nel file non fa parte del registro e va distrutta.")
                            : QStringLiteral("nel file non è stato scritto nulla."));
        } else {
            testo += (dove.isEmpty() ? QString() : QStringLiteral(" sulla stampante ") + dove) +
                     QStringLiteral(" è stata interrotta prima di essere registrata: i fogli eventualmente stampati "
                                    "non fanno parte del registro e vanno distrutti.");
        }
        informa(testo + QStringLiteral(" Nessun movimento è stato segnato come stampato e i progressivi sono rimasti "
                                       "invariati: ripetere la stampa."),
                titolo);
    }
}

}  // namespace cellarix::registri
