/*
 * Finds the shipments of one deposit that still have no return registered, and posts the return of
 * a chosen one. CaricaListaDAA scans the movement file into OrdVer, where a return sorts just
 * ahead of its shipment, then drops the pairs and puts the remaining shipments in ListaDAA.
 * CreaMovimento goes from an OrdVer entry back to its movement, lays it out as a fixed-offset row
 * through RigaRientro, has the row validated, and posts it in a transaction once RientroRegistrato
 * has looked again for an existing return. The handle, deposit, return causal and category tables
 * have to be set before the scan.
 */
#include "VELMREXC/Rientri.h"

#include "VELMREXC/Parametri.h"
#include "VELMREXC/Regacc.h"
#include "platform/host/RecordManager.h"
#include "platform/host/movimenti/Movimenti.h"
#include "platform/ui/Ui.h"
#include "registers/Causali.h"
#include "shared/codec/Cp1252.h"
#include "shared/helpers/MessaggiValidazione.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include <cstring>
#include <stdexcept>

namespace cellarix::velmrexc {

namespace A = rec::RecAngart;
namespace M = rec::RecMovmag;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A number too large for Val counts as zero, so RigaListaDAA treats such a text as a missing date
// instead of letting the exception end the listing.
double valore(const QString& t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

QString col(QString v, int16_t tipo, int16_t larghezza)
{
    return FormattaDato(v, tipo, larghezza);
}

// Str leaves a blank in the sign's place for a number that is not negative: 12.5 gives " 12.5",
// trimmed here to "12.5" so that the blank does not use up a character of the column.
QString numeroRiga(double v)
{
    return vb::Str(v).trimmed();
}

// padCut brings the text to exactly larghezza characters and Windows-1252 is a single-byte code
// page, so as many bytes go in as come out and the later columns keep their offsets.
void metti(QByteArray& riga, int offset, int larghezza, const QString& testo)
{
    const QByteArray b = cp1252::encode(vb::padCut(testo, larghezza));
    riga.replace(offset, larghezza, b);
}

// Copies bytes of the record image undecoded. da + larghezza must lie within origine: otherwise
// mid returns fewer bytes, replace shortens the row and the columns after it shift.
void mettiGrezzo(QByteArray& riga, int offset, const QByteArray& origine, int da, int larghezza)
{
    riga.replace(offset, larghezza, origine.mid(da, larghezza));
}

}  // namespace

// voce is cut by position: counterpart 0-5, alpha part 6, number 7-12, document date 13-20,
// article 21-33, return mark 34, registration date 36-43. numero takes six digits, so entry 42
// ends the line as "000042" and leads back to its place in OrdVer.
QString RigaListaDAA(const QString& voce, const QString& nome, const QString& stato, qsizetype numero)
{
    QString data = voce.mid(13, 8);
    // Without a document date the line shows the registration date.
    if (valore(data) == 0)
        data = voce.mid(36, 8);
    return col(data, 3, 8) + u'|' + col(voce.mid(7, 6), 0, 6) + col(voce.mid(6, 1), 0, 1) + u'|' +
           col(voce.mid(21, 13), 0, 13) + u'|' + col(voce.left(6), 0, 6) + u'|' + col(nome, 0, 17) + u'|' +
           col(stato.left(2), 0, 2) + u'|' + QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0'));
}

Rientri::Rientri() : articolo_(A::type) {}

// CaricaListaDAA looks up categories and formats in tabelle without filling it, so this has to run
// first.
void Rientri::InitCatForTap()
{
    tabelle.InitCatForTap(handle, OpzioniTabelleAccise(NCatVin, NFormati), titolo);
}

// The article read stays in articolo_, where CaricaListaDAA then finds its category, capacity and
// goods group. Those fields are good only after a true result and until the next call, which
// overwrites them.
bool Rientri::EsisteArticolo(const QString& codice)
{
    articolo_.set(A::InizioRec, u" ");
    articolo_.set(A::CodArt, codice);
    host::LetturaEqRec32(handle, 1, 1, articolo_.image(), 0);
    return host::SpGetErcode() == host::ErcodeFatto;
}

// Works in two passes: the first collects in OrdVer the movements that count, the second walks
// them in order and pairs returns with shipments. When the causal check is interrupted, or the
// user answers No after a read error, both lists are left empty.
void Rientri::CaricaListaDAA()
{
    OrdVer.clear();
    ListaDAA.clear();
    rec::Record mov(M::type);
    host::LetturaFirstRec32(handle, 8, 2, mov.image(), QString(), 0, 0);
    bool fine = false;
    while (!fine && host::SpGetErcode() == host::ErcodeFatto) {
        bool stop = false;
        // A plain return inside this lambda only leaves out the current movement. stop abandons
        // the scan and empties what it collected, while fine ends the scan and keeps it.
        [&] {
            // RientroRegistrato applies the same test on the sixth flag, so a return left out of
            // the list does not count there either.
            if (mov.get(M::FlagRegistri).mid(5, 1) == QLatin1String("2"))
                return;
            if (mov.get(M::CodDep) != CodDepSel)
                return;
            const QString causale = mov.get(M::CodCausale);
            const registri::Causale c = registri::ControllaCausale(handle, causale, false);
            DesCau = c.DesCau;
            TpCaus = QString::number(c.tipo);
            // Causals of type 0 are left out except the return causal itself: without its returns,
            // each returned shipment would look as if it were still waiting.
            if (TpCaus == QLatin1String("0") && causale != CausaleRientro)
                return;
            if (c.tipo == registri::CausaleInterrotta) {
                stop = true;
                return;
            }
            const int32_t cliFor = mov.get(M::CodClFo);
            if (cliFor <= 0)
                return;
            const registri::Controparte cp = registri::LeggiCliFor(
                handle, QStringLiteral("%1").arg(cliFor, 6, 10, QLatin1Char('0')), mov.get(M::IndClFo));
            Stato = cp.Stato;
            indirizzo = cp.indirizzo;
            // The first character of testo is a mark, with the name after it. "0" leaves the
            // counterpart's movements out; the second pass cuts the mark off with mid(1).
            if (cp.testo.left(1) == QLatin1String("0"))
                return;
            if (!EsisteArticolo(mov.get(M::CodArt)))
                return;
            const QString cat = articolo_.get(A::CodCategoria);
            const float capacita = articolo_.get(A::Capacita);
            if (articolo_.get(A::GruppoMerc).toUpper() == QLatin1String("TV") || cat.trimmed().isEmpty() ||
                tabelle.CercaCatVino(cat).isEmpty() || capacita == 0)
                return;
            if (tabelle.CercaFormato(capacita) == 0) {
                // A No stops the search: what was collected is still listed.
                if (!registri::SegnalaFormatoSconosciuto(registri::FormatoSconosciuto::Domanda,
                                                        articolo_.get(A::CodArt), titolo))
                    fine = true;
                return;
            }
            namespace L = rec::RecListino;
            // The rate is looked up in price list "000" with the category in the article field and
            // the filtered state as list code. No record gives a rate of 0, which excludes the
            // movement only while EscludiAccisaZero is 1.
            rec::Record l(L::type);
            QString variante = Stato.left(2);
            l.set(L::DepListino, u"000");
            l.set(L::CodArt, cat);
            l.set(L::CodListino, FiltraStato(variante));
            host::LetturaEqRec32(handle, 29, 1, l.image(), 0);
            Accisa = host::SpGetErcode() == host::ErcodeFatto ? l.get(L::PrezzoListino) : 0.0;
            if (Accisa == 0 && EscludiAccisaZero == 1)
                return;
            AggiungiVerifica(OrdVer, mov, causale == CausaleRientro);
        }();
        if (stop) {
            OrdVer.clear();
            return;
        }
        if (fine)
            break;
        // This must be the last host read of the turn: the article and rate look-ups above also
        // set the code SpGetErcode returns, and the loop condition has to see the outcome of this
        // one.
        host::LetturaNextRec32(handle, 8, mov.image(), 2, QString(), 0, 0);
        const int16_t codice = host::SpGetErcode();
        if (codice != host::ErcodeFatto && codice != host::ErcodeFineLettura) {
            // Yes does not resume the scan: it goes on to the pairing with the movements read so
            // far.
            if (ui::messageBox(QStringLiteral("Errore ") + vb::Str(codice) +
                                   QStringLiteral(" nel ciclo di lettura dei movimenti di magazzino Vuoi Continuare?"),
                               QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::No) {
                OrdVer.clear();
                return;
            }
            break;
        }
    }

    const qsizetype n = OrdVer.size();
    // Equal first 34 characters mean the same document and article, and the mark "0" puts the
    // return first. With return A, shipment A and shipment B at 0, 1 and 2, the pair moves i on to
    // 2 and only B is listed, as number 2. Each branch advances i itself because a pair takes two
    // entries.
    for (qsizetype i = 0; i < n;) {
        const QString voce = OrdVer.at(i);
        if (voce.mid(34, 1) == QLatin1String("0")) {
            // After the last entry dopo is empty and matches neither test, so a return standing
            // there is reported as having no shipment.
            const QString dopo = i + 1 < n ? OrdVer.at(i + 1) : QString();
            if (dopo.left(34) == voce.left(34) && dopo.mid(34, 1) != QLatin1String("0")) {
                i += 2;
                continue;
            }
            QString testo;
            if (dopo.mid(34, 1) == QLatin1String("0"))
                testo = QStringLiteral("Il seguente documento di rientro probabilmente è stato registrato due volte:") +
                        kCrLf + QStringLiteral("Documento n. ") + voce.mid(7, 6) + QLatin1Char('/') + voce.mid(6, 1) +
                        QStringLiteral(" del ") + voce.mid(13, 8) + QStringLiteral(" Articolo:") + voce.mid(21, 13) +
                        kCrLf;
            else
                testo = QStringLiteral("Il rientro con Documento n. ") + voce.mid(7, 6) + QLatin1Char('/') +
                        voce.mid(6, 1) + QStringLiteral(" del ") + voce.mid(13, 8) + kCrLf +
                        QStringLiteral("non ha il riscontro con il documento emesso di pari numero") + kCrLf;
            testo += QStringLiteral("Se si continua con l'elaborazione il movimento verrà saltato") + kCrLf +
                     QStringLiteral("Vuoi Continuare ?");
            ui::beep();
            // No ends the pairing but keeps the shipments already listed; Yes passes over this
            // return alone.
            if (ui::messageBox(testo, QStringLiteral("Verifica Coerenza Movimenti Accisa"), ui::Buttons::YesNo,
                               ui::Icon::None) == ui::Answer::No)
                return;
            ++i;
            continue;
        }
        const registri::Controparte cp = registri::LeggiCliFor(handle, voce.left(6), QStringLiteral("C"));
        Stato = cp.Stato;
        indirizzo = cp.indirizzo;
        // The line carries the index in OrdVer, not its own place in ListaDAA: the two drift apart
        // as soon as a pair or a lone return is skipped.
        ListaDAA << RigaListaDAA(voce, cp.testo.mid(1), cp.Stato, i);
        ++i;
    }
}

// The row starts as 400 zero bytes, and stretches that are not written, such as 233 to 311, stay
// zero. In the raw copies the first number is the offset in the row, the second the one in the
// movement image, which must be at least 352 bytes long because the last read takes eight bytes
// from 344. CreaMovimento reads causal and article back from offsets 24 and 3 for its refusal
// text, so those must move together.
QByteArray Rientri::RigaRientro(const rec::Record& sp, const QString& dataRicezione) const
{
    const QByteArray& m = sp.image();
    QByteArray r(400, '\0');
    metti(r, 0, 3, sp.get(M::CodDep));
    metti(r, 3, 13, sp.get(M::CodArt));
    metti(r, 16, 8, sp.get(M::DataDocMov));
    metti(r, 24, 3, CausaleRientro);
    metti(r, 27, 6, sp.get(M::NumDoc));
    metti(r, 33, 1, sp.get(M::TipoDocMov));
    metti(r, 34, 15, numeroRiga(sp.get(M::QtaMov)));
    metti(r, 49, 15, numeroRiga(sp.get(M::ValoreMov)));
    metti(r, 64, 1, QStringLiteral("1"));
    metti(r, 65, 6, QString::number(sp.get(M::CodClFo)));
    mettiGrezzo(r, 71, m, 136, 6);
    metti(r, 77, 3, QStringLiteral("111"));
    metti(r, 80, 1, QStringLiteral(" "));
    mettiGrezzo(r, 81, m, 126, 3);
    mettiGrezzo(r, 84, m, 147, 30);
    mettiGrezzo(r, 114, m, 177, 30);
    metti(r, 144, 1, QStringLiteral(" "));
    mettiGrezzo(r, 145, m, 4, 6);
    // Turns the date round to year, month, day: "05/03/2024" becomes "20240305".
    metti(r, 151, 8, dataRicezione.mid(6, 4) + dataRicezione.mid(3, 2) + dataRicezione.left(2));
    metti(r, 159, 1, QStringLiteral("1"));
    mettiGrezzo(r, 160, m, 142, 2);
    mettiGrezzo(r, 162, m, 144, 3);
    mettiGrezzo(r, 165, m, 207, 2);
    // Runs after the raw copy because it replaces it: a zero byte or two blanks at 207 become
    // "N.".
    if (m.size() > 207 && (m.at(207) == '\0' || m.mid(207, 2).trimmed().isEmpty()))
        metti(r, 165, 2, QStringLiteral("N."));
    metti(r, 167, 8, QStringLiteral("1"));
    metti(r, 175, 7, numeroRiga(sp.get(M::Sconto1)));
    metti(r, 182, 6, numeroRiga(sp.get(M::Sconto2)));
    metti(r, 189, 15, numeroRiga(sp.get(M::Prezzo)));
    float f248 = 0;
    // memcpy takes the number out of the image whatever its alignment there, which a cast pointer
    // would not allow.
    std::memcpy(&f248, m.constData() + 248, 4);
    metti(r, 204, 7, numeroRiga(f248));
    mettiGrezzo(r, 211, m, 252, 3);
    int16_t i256 = 0;
    std::memcpy(&i256, m.constData() + 256, 2);
    metti(r, 214, 3, QString::number(i256));
    mettiGrezzo(r, 217, m, 266, 7);
    mettiGrezzo(r, 224, m, 273, 3);
    metti(r, 227, 6, QString(6, u' '));
    metti(r, 312, 15, numeroRiga(sp.get(M::ValoreValuta)));
    metti(r, 327, 12, numeroRiga(sp.get(M::CambioValuta)));
    mettiGrezzo(r, 339, m, 340, 2);
    mettiGrezzo(r, 350, m, 85, 20);
    mettiGrezzo(r, 370, m, 342, 1);
    mettiGrezzo(r, 371, m, 343, 1);
    double d344 = 0;
    std::memcpy(&d344, m.constData() + 344, 8);
    metti(r, 372, 15, numeroRiga(d344));
    return r;
}

// Once the shipment has been read, each way out passes through UnlockRec; a new exit has to do the
// same. fallito starts at 0 and keeps that value only when the commit succeeds.
void Rientri::CreaMovimento(const QString& voce, const QString& dataRicezione, int16_t& fallito)
{
    fallito = 0;
    rec::Record sp(M::type);
    ChiaveDaVerifica(voce, sp);
    host::LetturaEqRec32(handle, 8, 1, sp.image(), 0);
    if (host::SpGetErcode() != host::ErcodeFatto) {
        // The document stays listed: nothing was posted for it.
        ui::messageBox(QStringLiteral("Errore nella lettura dei Movimenti di magazzino "), titolo, ui::Buttons::OK,
                       ui::Icon::Information);
        fallito = 1;
        return;
    }
    QByteArray riga = RigaRientro(sp, dataRicezione);
    QByteArray esiti = QByteArray(100, '0') + QByteArray(1, '\0');
    // Captures riga and esiti by reference, so the same text serves the validation and the
    // posting, with the outcomes the latest call left.
    const auto rifiuto = [&](int16_t esito) {
        // Position of the first '1', counted from 1: index 34 is shown as 35, and 0 means that
        // none was set.
        const int posizione = int(esiti.indexOf('1')) + 1;
        ui::beep();
        ui::messageBox(QStringLiteral("Non e' stato possibile creare il movimento con la causale ") +
                           cp1252::decode(riga.mid(24, 3)) + QStringLiteral(" per l' articolo ") +
                           cp1252::decode(riga.mid(3, 13)) + QStringLiteral(". Tipo Errore:") + vb::Str(esito) +
                           QStringLiteral(". Posizione errore nella stringa:") + vb::Str(posizione),
                       titolo, ui::Buttons::OK, ui::Icon::Information);
        fallito = 1;
    };
    // Validation comes before the transaction opens, so neither its refusal nor the warnings below
    // keep the unit open while a box waits for the user.
    const int16_t esito = host::ExS_ValidateRMov(handle, riga, esiti, 1);
    if (esito != 0) {
        host::UnlockRec(handle, 8, sp.image(), 1);
        rifiuto(esito);
        return;
    }
    MessaggiValidazione messaggi;
    messaggi.CaricaMessaggiValidazione();
    const QString avvisi = messaggi.ComponiMessaggiValidazione(34, 44, cp1252::decode(esiti));
    // Warnings do not stop the posting: the row has already been accepted.
    if (!avvisi.isEmpty())
        ui::messageBox(avvisi, QStringLiteral(" Warnings"), ui::Buttons::OK, ui::Icon::Information);
    // The list was made when the form opened: the look for the shipment's return and the posting are
    // one unit, which a return posted by another workstation meanwhile cannot come between.
    if (!host::IniziaTransazione(handle)) {
        host::UnlockRec(handle, 8, sp.image(), 1);
        const host::GuastoArchivio g = host::SpGetGuasto();
        ui::messageBox(QStringLiteral("Il rientro non è stato registrato: ") + g.testo +
                           (g.tipo == host::Guasto::InUso
                                ? QStringLiteral(". Non è stato registrato nulla: riprovare quando l'altro programma "
                                                 "ha terminato.")
                                : QStringLiteral(".")),
                       titolo, ui::Buttons::OK,
                       g.tipo == host::Guasto::InUso ? ui::Icon::Exclamation : ui::Icon::Information);
        fallito = 1;
        return;
    }
    if (RientroRegistrato(sp)) {
        // The unit is cancelled and the shipment released before the box opens, so neither is held
        // while the user reads it.
        host::AnnullaTransazione(handle);
        host::UnlockRec(handle, 8, sp.image(), 1);
        const QString data = sp.get(M::DataDocMov);
        QString articolo = sp.get(M::CodArt);
        while (articolo.endsWith(u' '))
            articolo.chop(1);
        ui::messageBox(QStringLiteral("Il rientro del documento n. ") + sp.get(M::NumDoc) + QLatin1Char('/') +
                           sp.get(M::TipoDocMov) + QStringLiteral(" del ") + data.mid(6, 2) + QLatin1Char('/') +
                           data.mid(4, 2) + QLatin1Char('/') + data.left(4) + QStringLiteral(", articolo ") + articolo +
                           QStringLiteral(", è stato registrato nel frattempo da un altro programma: non è stato "
                                          "registrato di nuovo, e il documento è tolto dall'elenco."),
                       titolo, ui::Buttons::OK, ui::Icon::Information);
        fallito = 2;
        return;
    }
    const int16_t postato = host::ExS_ToRMov(handle, riga, esiti, 1, 0, 0);
    // The shipment is released whether or not the posting succeeded; a refused posting then
    // cancels the unit before the user is told.
    host::UnlockRec(handle, 8, sp.image(), 1);
    if (postato != 0) {
        host::AnnullaTransazione(handle);
        rifiuto(postato);
        return;
    }
    if (!host::ConfermaTransazione(handle)) {
        ui::messageBox(QStringLiteral("Il rientro non è stato registrato: ") + host::SpGetGuasto().testo +
                           QLatin1Char('.'),
                       titolo, ui::Buttons::OK, ui::Icon::Information);
        fallito = 1;
    }
}

// Compares deposit, counterpart, alpha part, number, date and article. Apart from the deposit,
// which the scan has already filtered, these are the first 34 characters on which CaricaListaDAA
// pairs, so a change to one comparison must be made in the other.
bool Rientri::RientroRegistrato(const rec::Record& sp)
{
    rec::Record m(M::type);
    const QString articolo = sp.get(M::CodArt);
    m.set(M::CodArt, articolo);
    // The 13-character article code limits the walk along key 1 to that article's movements; the
    // first match is enough.
    for (host::LetturaFirstRec32(handle, 8, 1, m.image(), articolo, 13); host::SpGetErcode() == host::ErcodeFatto;
         host::LetturaNextRec32(handle, 8, m.image(), 1, articolo, 13)) {
        if (m.get(M::CodCausale) == CausaleRientro && m.get(M::FlagRegistri).mid(5, 1) != QLatin1String("2") &&
            m.get(M::CodDep) == sp.get(M::CodDep) && m.get(M::CodClFo) == sp.get(M::CodClFo) &&
            m.get(M::TipoDocMov) == sp.get(M::TipoDocMov) && m.get(M::NumDoc) == sp.get(M::NumDoc) &&
            m.get(M::DataDocMov) == sp.get(M::DataDocMov))
            return true;
    }
    return false;
}

}  // namespace cellarix::velmrexc
