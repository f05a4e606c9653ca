// The print run of the OK button: checks, confirmations, output device, scan, outcome, progressives.
#include "VELMREXC/Regacc.h"

#include "VELMREXC/Parametri.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "registers/Progressivi.h"
#include "registers/Unita.h"
#include "regparams/FileRighe.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/text/VbText.h"

#include <QScopeGuard>

namespace cellarix::velmrexc {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool conferma(const QString& testo, const QString& titolo)
{
    ui::beep();
    return ui::messageBox(testo, titolo, ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::Yes;
}

void informa(const QString& testo, const QString& titolo)
{
    ui::beep();
    ui::messageBox(testo, titolo, ui::Buttons::OK, ui::Icon::Information);
}

}  // namespace

bool Regacc::EseguiStampa(const Selezioni& sel, int dstampa, const AzioniForm& form)
{
    Selezioni s = sel;
    if (opzioni.RiStampa == QLatin1String("SI"))
        s.Tstampa = 0;
    if (s.Tstampa == 2) {
        informa(QStringLiteral("La stampa di verifica è sempre all'ultima operazione di magazzino, indipendentemente "
                               "dal periodo selezionato e riporta esclusivamente i documenti già stampati sul registro "
                               "non ancora rientrati."),
                titolo);
    } else {
        const auto rifiuta = [&](const char* testo) {
            informa(QString::fromUtf8(testo), titolo);
            if (form.fuocoTData)
                form.fuocoTData();
        };
        if (DataIniziale == 0 || DataFinale == 0) {
            rifiuta("Il Periodo di Stampa e' obbligatorio");
            return false;
        }
        if (DataIniziale > DataFinale) {
            rifiuta("Il Periodo di Stampa richiesto e' incoerente");
            return false;
        }
        if (s.Tstampa == 1 || OKSflegga == 1) {
            if (OKSflegga == 1 &&
                !conferma(QStringLiteral("Questa procedura esegue sui movimenti del periodo selezionato le seguenti "
                                         "operazioni:") + kCrLf +
                              QStringLiteral("- Ripristina la stampa dei movimenti sul Registro delle Accise") + kCrLf +
                              QStringLiteral("Vuoi Continuare ?"),
                          QStringLiteral("Ripristino Stampa Movimenti")))
                return false;
            const QString def = QStringLiteral("Stampa Definitiva");
            if (!conferma(QStringLiteral("Per il corretto funzionamento di questa operazione e' necessario che gli "
                                         "archivi") + kCrLf +
                              QStringLiteral("non siano utilizzati da nessun altro utente.") + kCrLf +
                              QStringLiteral("Vuoi Continuare ?"),
                          def))
                return false;
            if (!conferma(QStringLiteral("Prima di utilizzare il presente programma si consiglia di eseguire le copie "
                                         "degli archivi.") + kCrLf + QStringLiteral("Vuoi Continuare ?"),
                          def))
                return false;
        } else if (s.Tstampa == 0 && opzioni.RiStampa == QLatin1String("SI")) {
            if (!conferma(QStringLiteral("Questa procedura esegue le seguenti operazioni sui movimenti del periodo "
                                         "selezionato:") + kCrLf +
                              QStringLiteral("- Ristampa il registro anche se gia' stampato in bollato") + kCrLf +
                              QStringLiteral("Vuoi Continuare ?"),
                          QStringLiteral("Ristampa Movimenti")))
                return false;
        }
    }

    // A definitive print goes on from the deposit's progressives: when the file does not hold them
    // readably, only on the user's word, from the values shown.
    const bool definitiva = s.Tstampa == 1 && OKSflegga != 1;
    if (definitiva) {
        QString errore;
        const std::optional<QStringList> righe = LeggiRigheFile(percorsoParametri, &errore);
        const QString perche = righe ? ProgressiviNonLeggibili(*righe, CodDepSel) : errore;
        if (!perche.isEmpty() &&
            !conferma(QStringLiteral("Il file ") + win::displayPath(percorsoParametri) + QStringLiteral(": ") + perche +
                          QStringLiteral(": i progressivi del deposito <") + CodDepSel +
                          QStringLiteral("> non sono leggibili.") + kCrLf + QStringLiteral("La stampa partirà dalla riga ") +
                          QString::number(registri::UltimaRiga(ProgrDep)) + QStringLiteral(", dalla data ") +
                          ProgrDep.left(8) + QStringLiteral(" e dal saldo ") + TestoNumero(parametri.Gara_USt) +
                          QLatin1Char('.') + kCrLf + QStringLiteral("Vuoi Continuare ?"),
                      QStringLiteral("Stampa Definitiva")))
            return false;
    }
    // A definitive print writes as one unit, under the store's write lock from here to its end.
    DispositivoUscita& d = dispositivo();
    registri::UnitaDefinitiva unita(handle, titolo, &d);
    if (definitiva && !unita.Inizia())
        return false;
    unitaAperta = unita.aperta();
    const auto fine = qScopeGuard([this] { unitaAperta = false; });
    d.NomeFileDefault = QStringLiteral("RAcc.txt");
    d.TipoDispositivo = int16_t(dstampa + 1);
    ui::SaveFileRequest cd;
    cd.title = QStringLiteral("Salva su file Temporaneo");
    cd.filter = QStringLiteral("*.txt");
    if (d.init_dispositivo(cd))
        return false;
    {
        ui::Hourglass clessidra;
        pagina.uscita = registri::UscitaDispositivo(d);
        registri::ImpostaGeometria(pagina, d);
        InitCatForTap();
        CodDepSel = s.DepositoScelto.left(3);
        {
            // A test print keeps the movements its first pass collects and prints from them; a
            // definitive one reads each again by key from the rows the store keeps for it (the unit's
            // own writes follow them), unless it writes in between outside a unit.
            const bool tieni = s.Tstampa == 0 && OKSflegga == 0;
            const registri::TenutaScansione tenuta(handle, tieniImmagini, nullptr, tieni,
                                                   !tieni && unita.aperta() && OKSflegga == 0);
            EsaminaMovMag(s, form);
        }

        const bool niente = OKSflegga == 1 ? PMovMag == 0 : PMovMag == registri::UltimaRiga(ProgrDep);
        if (niente) {
            if (UscitaDaStampa != QLatin1String("s")) {
                QString testo = QStringLiteral("Non Ci Sono Movimenti da trattare per il periodo selezionato");
                if (MovMagPre != 0 && OKSflegga == 0)
                    testo += QStringLiteral(" ma ci sono n.") + vb::Format(MovMagPre, u"0000") +
                             QStringLiteral(" movimenti con data registrazione ") + kCrLf +
                             QStringLiteral("minore del ") + s.TData;
                informa(testo, titolo);
            }
        } else if (OKSflegga == 1) {
            informa(QStringLiteral("Elaborazione Terminata.") + kCrLf +
                        QStringLiteral("Occorre ripristinare manualmente il valore dei progressivi in Cantina.ini."),
                    titolo);
            if (form.finisciRipristino)
                form.finisciRipristino();
        } else {
            pagina.scriviNota(
                QStringLiteral("    (*) - <S>=Scarico del prodotto il litri <C>=Carico del prodotto in litri"));
            pagina.ChiusuraPagina();
            if (definitiva) {
                // The file cannot join the store's transaction: written beside it now, put in place
                // right after the commit.
                QString errore;
                const std::optional<QStringList> righe =
                    ParRegistroAggiornato(percorsoParametri, CodDepSel, ProGara, PMovMag, UltimaData, &errore);
                if (!righe || !unita.PreparaFile(percorsoParametri, DepositoProgressiviAccise(*righe, CodDepSel),
                                                 ApplicaDepositoRighe, &errore)) {
                    unita.Annulla();
                    informa(QStringLiteral("Non sono stati aggiornati i progressivi sul deposito <") + CodDepSel +
                                QStringLiteral(">: ") + errore + kCrLf + registri::StampaNonRegistrata(),
                            titolo);
                } else {
                    registri::PuntoDiArresto("progressivo");
                }
            }
        }
        if (NonAggiornati > 0)
            informa(QStringLiteral("Non e' stato possibile aggiornare n.") + vb::Format(NonAggiornati, u"0000") +
                        QStringLiteral(" movimenti di magazzino"),
                    titolo);
        if (unita.aperta())
            unita.Conferma();
        d.chiudi_dispositivo();
        ReimpostaStampa();
    }
    return true;
}

}  // namespace cellarix::velmrexc
