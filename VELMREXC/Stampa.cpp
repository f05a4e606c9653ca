// The excise register's print run of the OK button: its texts, the restore run's question and outcome,
// the word on unreadable progressives, the scan, the legend and the progressives within the registers'
// print frame.
#include "VELMREXC/Regacc.h"

#include "VELMREXC/Parametri.h"
#include "platform/host/RecordManager.h"
#include "platform/win/Windows.h"
#include "registers/Progressivi.h"
#include "registers/StampaRegistro.h"
#include "registers/Unita.h"
#include "regparams/FileRighe.h"
#include "shared/text/VbText.h"

namespace cellarix::velmrexc {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// These choices are the same for each run; what varies from one run to the next travels in
// richiesta and fasi.
const registri::CorniceStampa kCornice{
    .verifica = "La stampa di verifica è sempre all'ultima operazione di magazzino, indipendentemente dal periodo "
                "selezionato e riporta esclusivamente i documenti già stampati sul registro non ancora rientrati.",
    .saldoPrecedente = false,
    .riepilogo = registri::DomandaRiepilogo::Nessuna,
    .nomeFile = "RAcc.txt",
    .titoloFile = "Salva su file Temporaneo",
};

}  // namespace

// Up to the last statement this only clears old answers and fills fasi with callbacks; the work
// happens inside EseguiStampaRegistro. Several callbacks hold references to the locals s and
// daiMostrati, so they must not outlive this call.
bool Regacc::EseguiStampa(const Selezioni& sel, int dstampa, const AzioniForm& form)
{
    // The callbacks read this copy, so a change to sel while the run is going on cannot alter the
    // selection halfway.
    Selezioni s = sel;
    // The answers about movements without a document date last for one run with its repeated
    // attempts; clearing them here, and not in the scan, keeps them from one attempt to the next.
    vistiSenzaData_.clear();
    nonAnnullati_.clear();
    registri::RichiestaStampa richiesta(s.Tstampa, opzioni.RiStampa, dstampa, DataIniziale, DataFinale);
    richiesta.opzioniIlleggibili = opzioni.illeggibile;
    richiesta.manutenzione = OKSflegga == 1;
    const bool definitiva = richiesta.definitiva();
    registri::FasiStampa fasi{.fuocoTData = form.fuocoTData, .azzera = [this] { ReimpostaStampa(); }};
    // Only a restore run, OKSflegga 1, asks; for the others the first condition is already true
    // and no box appears.
    fasi.primaDomanda = [this] {
        return OKSflegga != 1 ||
               registri::Chiedi(QStringLiteral("Questa procedura esegue sui movimenti del periodo selezionato le "
                                               "seguenti operazioni:") +
                                    kCrLf +
                                    QStringLiteral("- Ripristina la stampa dei movimenti sul Registro delle Accise") +
                                    kCrLf + QStringLiteral("Vuoi Continuare ?"),
                                QStringLiteral("Ripristino Stampa Movimenti"));
    };
    // A definitive print goes on from the deposit's progressives: when the file does not hold them
    // readably, only on the user's word, from the values shown.
    bool daiMostrati = false;
    fasi.primaDellUnita = [this, &daiMostrati] {
        QString errore;
        // A missing result means the file could not be read, and errore says why. Otherwise
        // ProgressiviNonLeggibili gives the reason, empty when the progressives can be read.
        const std::optional<QStringList> righe = LeggiRigheFile(percorsoParametri, &errore);
        const QString perche = righe ? ProgressiviNonLeggibili(*righe, CodDepSel) : errore;
        // Remembered for fasi.progressivi, which reads the file again later and has to know
        // whether the user was asked to go on from the values shown.
        daiMostrati = !perche.isEmpty();
        return perche.isEmpty() ||
               registri::Chiedi(QStringLiteral("Il file ") + win::displayPath(percorsoParametri) +
                                    QStringLiteral(": ") + perche + QStringLiteral(": i progressivi del deposito <") +
                                    CodDepSel + QStringLiteral("> non sono leggibili.") + kCrLf +
                                    QStringLiteral("La stampa partirà dalla riga ") +
                                    QString::number(registri::UltimaRiga(ProgrDep)) +
                                    QStringLiteral(", dalla data ") + ProgrDep.left(8) +
                                    QStringLiteral(" e dal saldo ") + TestoNumero(parametri.Gara_USt) +
                                    QLatin1Char('.') + kCrLf + QStringLiteral("Vuoi Continuare ?"),
                                QStringLiteral("Stampa Definitiva"));
    };
    // A change of the deposit's progressives another print left waiting: printing now would number
    // from the lines it replaces.
    fasi.impedimento = [&]() -> QString {
        // A list of waiting changes that cannot be read blocks the print too, since it could not
        // be known whether one concerns this deposit.
        const std::optional<QList<FileSospeso>> inAttesa = registri::FileInAttesa(handle, percorsoParametri);
        if (!inAttesa)
            return QStringLiteral("La stampa definitiva non può essere eseguita: ") + host::SpGetGuasto().testo;
        // Brought to three upper-case characters for the comparison with p.deposito: "a1" becomes
        // "A1 ".
        const QString deposito = vb::padCut(s.DepositoScelto.left(3), 3).toUpper();
        for (const FileSospeso& f : *inAttesa) {
            const ProgressiviInAttesa p = LeggiProgressiviInAttesa(f.dati);
            // Another deposit's waiting change does not matter here. One with no readable deposit
            // blocks the print for any deposit, because it may belong to this one.
            if (!p.deposito.isEmpty() && p.deposito != deposito)
                continue;
            QString cosa = p.deposito.isEmpty()
                               ? QStringLiteral("righe non leggibili")
                               : QStringLiteral("deposito ") + p.deposito + QStringLiteral(": ultima riga ") + p.riga +
                                     QStringLiteral(", saldo ") + p.saldo + QStringLiteral(", data ") + p.data;
            return QStringLiteral("La stampa definitiva non può essere eseguita: l'aggiornamento dei progressivi di "
                                  "una stampa definitiva precedente non è ancora stato scritto nel file ") +
                   win::displayPath(percorsoParametri) + QStringLiteral(" (") + cosa + QStringLiteral(").") + kCrLf +
                   QStringLiteral("Verificare che il file possa essere scritto, poi chiudere e riavviare il programma, "
                                  "che lo completerà, e ripetere la stampa.");
        }
        // An empty text means that nothing stands in the way.
        return QString();
    };
    // The file as it is once the unit holds the store: it numbers from what another print stored
    // meanwhile, or from the values shown when the user agreed to them.
    fasi.progressivi = [this, &daiMostrati, deposito = s.DepositoScelto.left(3), mostrato = s.DepositoScelto,
                        mostrati = ProgrDep,
                        saldo = parametri.Gara_USt]() -> std::optional<QString> {
        QString motivo;
        const std::optional<QStringList> righe = LeggiRigheFile(percorsoParametri, &motivo);
        const QString perche = righe ? ProgressiviNonLeggibili(*righe, deposito) : motivo;
        if (!perche.isEmpty()) {
            // With the user's earlier consent an empty text lets the run go on and leaves
            // parametri and ProgrDep as shown. If the file was readable at the question and no
            // longer is, there was no consent, and the missing value refuses the print.
            if (daiMostrati)
                return QString();
            registri::Informa(QStringLiteral("La stampa definitiva non può essere eseguita: il file ") +
                                  win::displayPath(percorsoParametri) + QStringLiteral(": ") + perche +
                                  QStringLiteral(": i progressivi del deposito <") + deposito +
                                  QStringLiteral("> non sono leggibili."),
                              titolo);
            return std::nullopt;
        }
        const ParametriAccise letti = LeggiSezioneAccise(*righe, deposito);
        // Only the three progressive values are taken over; the deposit's other parameters stay as
        // loaded. ProgrDep is rebuilt from them, so it has to come after.
        parametri.Gara_USt = letti.Gara_USt;
        parametri.Prog_rig = letti.Prog_rig;
        parametri.Prog_dat = letti.Prog_dat;
        ProgrDep = parametri.ProgrDep();
        // mostrati and saldo were copied when the callback was created, so they still hold what
        // was on screen although ProgrDep and Gara_USt have just been replaced.
        return registri::ProgressiviCambiati(mostrato, mostrati, ProgrDep, TestoNumero(saldo),
                                             TestoNumero(parametri.Gara_USt));
    };
    fasi.prepara = [&] {
        InitCatForTap();
        CodDepSel = s.DepositoScelto.left(3);
    };
    fasi.esamina = [&] { EsaminaMovMag(s, form); };
    fasi.esito = [&](registri::UnitaDefinitiva& unita) {
        // A print numbers on from the deposit's last line, so it did nothing when PMovMag still
        // equals that line: with 120 stored, 120 means no new line and 123 means there are some. A
        // restore has no such starting point and is compared with zero.
        const bool niente = OKSflegga == 1 ? PMovMag == 0 : PMovMag == registri::UltimaRiga(ProgrDep);
        if (niente) {
            if (UscitaDaStampa != QLatin1String("s"))
                registri::Informa(registri::NienteDaTrattare(OKSflegga == 0 ? MovMagPre : 0, s.TData), titolo);
        } else if (OKSflegga == 1) {
            // The restore branch does not write the progressives back, hence the request to reset
            // them by hand.
            registri::Informa(QStringLiteral("Elaborazione Terminata.") + kCrLf +
                                  QStringLiteral("Occorre ripristinare manualmente il valore dei progressivi in "
                                                 "Cantina.ini."),
                              titolo);
            // The form may leave this callback unset, and calling an empty std::function throws.
            if (form.finisciRipristino)
                form.finisciRipristino();
        } else {
            // The legend has to be written before the page is closed.
            pagina.scriviNota(
                QStringLiteral("    (*) - <S>=Scarico del prodotto il litri <C>=Carico del prodotto in litri"));
            pagina.ChiusuraPagina();
            // Only a definitive print moves the progressives on; the other kinds leave the file as
            // it was.
            if (definitiva) {
                // The file cannot join the store's transaction: written beside it now, put in place
                // right after the commit.
                QString errore;
                QStringList prima;
                const std::optional<QStringList> righe =
                    ParRegistroAggiornato(percorsoParametri, CodDepSel, ProGara, PMovMag, UltimaData, &errore, &prima);
                // righe is dereferenced only after the test that it holds a value. Either failure
                // leaves its reason in errore, so one message serves both.
                if (!righe || !unita.PreparaFile(percorsoParametri, DepositoProgressiviAccise(*righe, CodDepSel, prima),
                                                 ApplicaDepositoRighe, &errore)) {
                    // Without its new progressives the print must not stand, or the next one would
                    // number from the old line again. The unit is undone before the box opens, so
                    // the store does not wait for the user.
                    unita.Annulla();
                    registri::Informa(QStringLiteral("Non sono stati aggiornati i progressivi sul deposito <") +
                                          CodDepSel + QStringLiteral(">: ") + errore + kCrLf +
                                          registri::StampaNonRegistrata(),
                                      titolo);
                } else {
                    registri::PuntoDiArresto("progressivo");
                }
            }
        }
        // Told after whichever branch ran, even when there was nothing to print; 7 refused
        // movements appear as "0007".
        if (NonAggiornati > 0)
            registri::Informa(QStringLiteral("Non e' stato possibile aggiornare n.") +
                                  vb::Format(NonAggiornati, u"0000") + QStringLiteral(" movimenti di magazzino"),
                              titolo);
    };
    return registri::EseguiStampaRegistro(kCornice, richiesta, fasi,
                                          {handle, titolo, pagina, unitaAperta, tieniImmagini, nullptr, &capienza});
}

}  // namespace cellarix::velmrexc
