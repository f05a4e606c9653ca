// The print frame of the registers: a request either ends before the output device opens, with
// nothing opened or changed, or runs the register's scan to its end and closes the device (discards
// it, for a definitive print that stored nothing).
#include "registers/StampaRegistro.h"

#include "platform/ui/CorsaEsclusiva.h"
#include "platform/ui/Ui.h"
#include "platform/win/PuntoDiArresto.h"
#include "registers/Capienza.h"
#include "registers/Immagini.h"
#include "registers/Pagina.h"
#include "registers/Progressivi.h"
#include "registers/Unita.h"
#include "shared/forms/StampaProtetta.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/text/VbText.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <chrono>
#include <optional>
#include <thread>

namespace cellarix::registri {

namespace {

// As long as a writer waits for a busy store (ms).
constexpr qint64 kAttesaFile = 10000;

const QString kCrLf = QStringLiteral("\r\n");

// The period's checks, then the questions of a definitive or maintenance run, or of a reprint.
bool Domande(const CorniceStampa& c, const RichiestaStampa& r, const FasiStampa& f, const QString& titolo)
{
    const auto rifiuta = [&](const char* testo) {
        Informa(QString::fromUtf8(testo), titolo);
        if (f.fuocoTData)
            f.fuocoTData();
        return false;
    };
    if (r.dataIniziale == 0 || r.dataFinale == 0)
        return rifiuta("Il Periodo di Stampa e' obbligatorio");
    if (r.dataIniziale > r.dataFinale)
        return rifiuta("Il Periodo di Stampa richiesto e' incoerente");

    const QString continuare = QStringLiteral("Vuoi Continuare ?");
    if (r.tstampa == 1 || r.manutenzione) {
        if (f.primaDomanda && !f.primaDomanda())
            return false;
        const QString def = QStringLiteral("Stampa Definitiva");
        const QString riepilogo = QStringLiteral("Attenzione!!! E' selezionata la stampa del Solo Riepilogo.") + kCrLf;
        QString archivi = QStringLiteral("Per il corretto funzionamento di questa operazione e' necessario che gli "
                                         "archivi") +
                          kCrLf + QStringLiteral("non siano utilizzati da nessun altro utente.") + kCrLf;
        if (r.soloRiepilogo && c.riepilogo == DomandaRiepilogo::NellaPrima)
            archivi += kCrLf + riepilogo + kCrLf;
        if (!Chiedi(archivi + continuare, def))
            return false;
        if (r.soloRiepilogo && c.riepilogo == DomandaRiepilogo::Propria &&
            !Chiedi(riepilogo + kCrLf + continuare, def, false))
            return false;
        return Chiedi(QStringLiteral("Prima di utilizzare il presente programma si consiglia di eseguire le copie "
                                     "degli archivi.") +
                          kCrLf + continuare,
                      def);
    }
    if (!r.ristampa)
        return true;
    QString ristampa = QStringLiteral("Questa procedura esegue le seguenti operazioni sui movimenti del periodo "
                                      "selezionato:") +
                       kCrLf + QStringLiteral("- Ristampa il registro anche se gia' stampato in bollato") + kCrLf;
    if (c.saldoPrecedente)
        ristampa += QStringLiteral("- La colonna SALDO PRECEDENTE del riepilogo non verrà valorizzata in quanto "
                                   "non attendibile") +
                    kCrLf;
    return Chiedi(ristampa + continuare, QStringLiteral("Ristampa Movimenti"));
}

// Why a definitive print cannot run now (FasiStampa::impedimento); empty when it can.
QString impedita(const RichiestaStampa& r, const FasiStampa& f)
{
    return r.definitiva() && f.impedimento ? f.impedimento() : QString();
}

// One attempt of the run, from the unit's beginning to the device's closing, the device open: false
// when the unit did not begin, with the device discarded and nothing changed.
// nota: the definitive print's note (NotaStampaDefinitiva); memorizzata, when given, hears whether the
// print was stored.
bool Corsa(const RichiestaStampa& r, const FasiStampa& f, const StatoStampa& st, DispositivoUscita& d,
           const QString& nota = QString(), bool* memorizzata = nullptr)
{
    // A definitive print writes as one unit, under the store's write lock from here to its end.
    UnitaDefinitiva unita(st.handle, st.titolo, &d, nota);
    if (r.definitiva() && !unita.Inizia()) {
        d.scarta_dispositivo();
        return false;
    }
    QString perche = impedita(r, f);
    // Another print completes its file right after its commit, under the lock again: a change found
    // waiting may be that one's, so it is waited for as a busy store is before it counts as left.
    for (QElapsedTimer attesa; !perche.isEmpty() && (!attesa.isValid() || attesa.elapsed() < kAttesaFile);) {
        if (!attesa.isValid()) {
            attesa.start();
            PuntoDiArresto("attesa");
        }
        unita.Annulla();
        ui::Hourglass clessidra;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!unita.Inizia()) {
            d.scarta_dispositivo();
            return false;
        }
        perche = impedita(r, f);
    }
    if (!perche.isEmpty()) {
        unita.Annulla();
        d.scarta_dispositivo();
        Informa(perche, st.titolo);
        return false;
    }
    // Another print may have registered lines while this one waited for the user.
    const std::optional<QString> cambiati = r.definitiva() && f.progressivi ? f.progressivi() : QString();
    if (!cambiati) {
        unita.Annulla();
        d.scarta_dispositivo();
        return false;
    }
    st.unitaAperta = unita.aperta();
    const auto fine = qScopeGuard([&st] { st.unitaAperta = false; });
    ui::Hourglass clessidra;
    st.pagina.uscita = UscitaDispositivo(d);
    ImpostaGeometria(st.pagina, d);
    if (st.capienza)
        st.capienza->inizia(r.definitiva(), st.titolo);
    const auto rifiutata = [&st] { return st.capienza && st.capienza->rifiutata(); };
    f.prepara();
    if (r.tstampa != 2 || !f.controllo || f.controllo()) {
        {
            // A test print keeps the movements its first pass collects and prints from them; so
            // does a definitive one whose unit holds the store: what the scan read stands until
            // the run itself changes it, and its marks are written after the print, each movement
            // read again in the store's order, so that the store keeps none of the rows it scans.
            // It keeps the cards it updates movement by movement, many movements to a card, where
            // the register keeps images of cards.
            const bool tieni = (r.tstampa == 0 && !r.manutenzione) || unita.aperta();
            const std::optional<bool> schede = st.immagini ? std::optional<bool>(unita.aperta()) : std::optional<bool>();
            const TenutaScansione tenuta(st.handle, st.tieniImmagini, st.immagini, tieni, schede);
            f.esamina();
        }
        if (!rifiutata())
            f.esito(unita);
    }
    // A value the register could not hold stops a definitive print before anything is stored.
    if (rifiutata())
        unita.Annulla();
    // A definitive print that stored nothing hands over nothing it printed, and does not end as
    // a finished one: the box that said why is its last word.
    const bool registrata = !r.definitiva() || (unita.aperta() && unita.Conferma());
    if (memorizzata)
        *memorizzata = registrata;
    if (registrata && !cambiati->isEmpty())
        Informa(*cambiati, st.titolo);
    if (registrata)
        d.chiudi_dispositivo();
    else
        d.scarta_dispositivo();
    if (st.capienza)
        st.capienza->comunica();
    f.azzera();
    return true;
}

// From the device's opening to its closing: false when the device or the unit did not begin, with
// nothing opened or changed.
bool Stampa(const CorniceStampa& c, const RichiestaStampa& r, const FasiStampa& f, const StatoStampa& st,
            DispositivoUscita& d)
{
    d.NomeFileDefault = QString::fromUtf8(c.nomeFile);
    d.TipoDispositivo = int16_t(r.dstampa + 1);
    if (r.orizzontale)
        d.StampaOrizzontale = 1;
    // A definitive print's printout is handed over whole or not at all: a file it cannot write so
    // refuses the print as the device opens.
    if (r.definitiva()) {
        d.soloIntera = true;
        d.notaRifiuto = StampaNonRegistrata();
    }
    const auto libera = qScopeGuard([&d] {
        d.soloIntera = false;
        d.notaRifiuto.clear();
    });
    // What refuses a definitive print refuses it before the user chooses where it goes; it is asked
    // again once the unit holds the store.
    if (const QString perche = impedita(r, f); !perche.isEmpty()) {
        Informa(perche, st.titolo);
        return false;
    }
    ui::SaveFileRequest cd;
    cd.title = QString::fromUtf8(c.titoloFile);
    cd.filter = QStringLiteral("*.txt");
    // Opened before the unit takes the store: its dialog and its boxes never keep others waiting.
    if (d.init_dispositivo(cd))
        return false;
    if (!r.definitiva())
        return Corsa(r, f, st, d);
    // Its questions under the lock are asked with the lock let go: the print goes on from its first
    // one as a rehearsal that meets the others and stores nothing, then starts again on the same
    // device, the register as before it, with the answers given.
    const std::optional<QString> nota = NotaStampaDefinitiva(st.handle, st.titolo, d);
    if (!nota) {
        d.scarta_dispositivo();
        return false;
    }
    // A print that stored nothing has said so: its note goes.
    bool registrata = false;
    const auto dimentica = qScopeGuard([&] {
        if (!registrata && !nota->isEmpty())
            DimenticaStampaDefinitiva(st.handle, *nota);
    });
    bool aperta = false;
    ui::CorsaEsclusiva corsa;
    const bool finita = corsa.eseguiConRicognizione([&] { aperta = Corsa(r, f, st, d, *nota, &registrata); },
                                                    [&] {
                                                        d.scarta_dispositivo();
                                                        if (f.azzera)
                                                            f.azzera();
                                                        return !d.riapri_dispositivo();
                                                    });
    return finita && aperta;
}

}  // namespace

RichiestaStampa::RichiestaStampa(int& tstampa, const QString& ristampa, int dstampa, int32_t dataIniziale,
                                 int32_t dataFinale)
    : ristampa(ristampa == QLatin1String("SI")), dstampa(dstampa), dataIniziale(dataIniziale), dataFinale(dataFinale)
{
    if (this->ristampa)
        tstampa = 0;
    this->tstampa = tstampa;
}

bool Chiedi(const QString& testo, const QString& titolo, bool suono)
{
    if (suono)
        ui::beep();
    return ui::messageBox(testo, titolo, ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::Yes;
}

void Informa(const QString& testo, const QString& titolo)
{
    ui::beep();
    ui::messageBox(testo, titolo, ui::Buttons::OK, ui::Icon::Information);
}

bool EseguiStampaRegistro(const CorniceStampa& c, const RichiestaStampa& r, const FasiStampa& f, const StatoStampa& st)
{
    if (!r.opzioniIlleggibili.isEmpty()) {
        Informa(r.opzioniIlleggibili, st.titolo);
        return false;
    }
    // "Verifica" is always at the last operation: no period, no question.
    if (r.tstampa == 2 && c.verifica)
        Informa(QString::fromUtf8(c.verifica), st.titolo);
    else if (!Domande(c, r, f, st.titolo))
        return false;
    if (r.definitiva() && f.primaDellUnita && !f.primaDellUnita())
        return false;

    // A print whose output fails on the way ends there, with nothing of it stored: the unit, left
    // unconfirmed by the failure, is annulled as the run unwinds, before the box tells it.
    DispositivoUscita& d = dispositivo();
    bool aperto = false;
    const bool finita =
        StampaProtetta(d, QStringLiteral("CmdOK_Click"), [&] { aperto = Stampa(c, r, f, st, d); },
                       [&] { return r.definitiva() ? StampaNonRegistrata() : QString(); });
    if (!finita && f.azzera)
        f.azzera();
    return aperto || !finita;
}

void NienteDaStampare(const QString& testo, const QString& titolo, bool soloRiepilogo,
                      const std::function<void()>& riepilogo)
{
    Informa(testo, titolo);
    if (soloRiepilogo)
        riepilogo();
}

bool EsitoConRiepilogo(bool stampate, bool chiudiUltima, bool soloRiepilogo, const std::function<void()>& totali,
                       const std::function<void()>& chiudiPagina, const QString& titolo)
{
    const auto riepilogo = [&] {
        totali();
        chiudiPagina();
    };
    if (!stampate) {
        NienteDaStampare(QStringLiteral("Non Ci Sono Movimenti da stampare per il periodo selezionato"), titolo,
                         soloRiepilogo, riepilogo);
        return false;
    }
    if (chiudiUltima)
        chiudiPagina();
    riepilogo();
    return true;
}

QString NienteDaTrattare(int32_t precedenti, const QString& tdata)
{
    QString testo = QStringLiteral("Non Ci Sono Movimenti da trattare per il periodo selezionato");
    if (precedenti != 0)
        testo += QStringLiteral(" ma ci sono n.") + vb::Format(precedenti, u"0000") +
                 QStringLiteral(" movimenti con data registrazione ") + kCrLf + QStringLiteral("minore del ") + tdata;
    return testo;
}

void ChiudiDefinitiva(UnitaDefinitiva& unita, bool incompleta, const ProgressiviDeposito& p, const QString& titolo)
{
    if (incompleta || !ScriviProgressiviDeposito(p.handle, p.deposito, p.posizione, p.ultimaData, p.ultimaRiga, titolo)) {
        // Stored not at all: a rerun prints the same period with the same numbering.
        unita.Annulla();
        ui::messageBox(StampaNonRegistrata(), titolo, ui::Buttons::OK, ui::Icon::Information);
    }
}

}  // namespace cellarix::registri
