// The print frame of the registers: a request either ends before the output device opens, with
// nothing opened or changed, or runs the register's scan to its end and closes the device.
#include "registers/StampaRegistro.h"

#include "platform/ui/Ui.h"
#include "registers/Pagina.h"
#include "registers/Progressivi.h"
#include "registers/Unita.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/text/VbText.h"

#include <QScopeGuard>

namespace cellarix::registri {

namespace {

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

}  // namespace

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

bool EseguiStampaRegistro(const CorniceStampa& c, const RichiestaStampa& r, const FasiStampa& f, qintptr handle,
                          const QString& titolo, PaginaRegistro& pagina, bool& unitaAperta)
{
    // "Verifica" is always at the last operation: no period, no question.
    if (r.tstampa == 2 && c.verifica)
        Informa(QString::fromUtf8(c.verifica), titolo);
    else if (!Domande(c, r, f, titolo))
        return false;
    if (r.definitiva() && f.primaDellUnita && !f.primaDellUnita())
        return false;

    // A definitive print writes as one unit, under the store's write lock from here to its end.
    DispositivoUscita& d = dispositivo();
    UnitaDefinitiva unita(handle, titolo, &d);
    if (r.definitiva() && !unita.Inizia())
        return false;
    unitaAperta = unita.aperta();
    const auto fine = qScopeGuard([&unitaAperta] { unitaAperta = false; });
    d.NomeFileDefault = QString::fromUtf8(c.nomeFile);
    d.TipoDispositivo = int16_t(r.dstampa + 1);
    if (r.orizzontale)
        d.StampaOrizzontale = 1;
    ui::SaveFileRequest cd;
    cd.title = QString::fromUtf8(c.titoloFile);
    cd.filter = QStringLiteral("*.txt");
    if (d.init_dispositivo(cd))
        return false;
    {
        ui::Hourglass clessidra;
        pagina.uscita = UscitaDispositivo(d);
        ImpostaGeometria(pagina, d);
        f.esegui(unita);
        if (unita.aperta())
            unita.Conferma();
        d.chiudi_dispositivo();
        f.azzera();
    }
    return true;
}

void NienteDaStampare(const QString& testo, const QString& titolo, bool soloRiepilogo,
                      const std::function<void()>& riepilogo)
{
    Informa(testo, titolo);
    if (soloRiepilogo)
        riepilogo();
}

QString NienteDaTrattare(int32_t precedenti, const QString& tdata)
{
    QString testo = QStringLiteral("Non Ci Sono Movimenti da trattare per il periodo selezionato");
    if (precedenti != 0)
        testo += QStringLiteral(" ma ci sono n.") + vb::Format(precedenti, u"0000") +
                 QStringLiteral(" movimenti con data registrazione ") + kCrLf + QStringLiteral("minore del ") + tdata;
    return testo;
}

void ChiudiDefinitiva(UnitaDefinitiva& unita, bool incompleta, qintptr handle, const QString& deposito,
                      int16_t posizione, const QString& ultimaData, int32_t ultimaRiga, const QString& titolo)
{
    if (incompleta || !ScriviProgressiviDeposito(handle, deposito, posizione, ultimaData, ultimaRiga, titolo)) {
        // Stored not at all: a rerun prints the same period with the same numbering.
        unita.Annulla();
        ui::messageBox(StampaNonRegistrata(), titolo, ui::Buttons::OK, ui::Icon::Information);
    }
}

}  // namespace cellarix::registri
