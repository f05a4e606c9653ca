#include "VELMREXC/Regacc.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "registers/Campi.h"
#include "registers/Causali.h"
#include "registers/Movimento.h"
#include "registers/Progressivi.h"
#include "registers/Unita.h"
#include "shared/codec/Cp1252.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace cellarix::velmrexc {

namespace A = rec::RecAngart;
namespace M = rec::RecMovmag;
using registri::parte;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTratti = QStringLiteral(
    "------|--------|---|--------|--------|-------------------------------------|---|----------|----------|--------|---------|----------|");

double valore(const QString& t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

QString col(QString v, int16_t tipo, int16_t larghezza, int16_t decimali = 0)
{
    return FormattaDato(v, tipo, larghezza, decimali);
}

QString codice6(int32_t codice)
{
    return QStringLiteral("%1").arg(codice, 6, 10, QLatin1Char('0')).right(6);
}

// The register mark of a movement as a number: a blank (or anything but a digit) counts 0.
int marca(const rec::Record& mov)
{
    const char c = mov.bytes(M::FlagRegistri).at(kPosInd - 1);
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

QString testo(QByteArrayView l, qsizetype da, qsizetype n)
{
    return cp1252::decode(parte(l, da, n));
}

QString descrizioneMovimento(const rec::Record& mov)
{
    return QStringLiteral("  Esame Movimento ") + mov.get(M::CodArt) + QStringLiteral("n.doc.") + mov.get(M::NumDoc) +
           QLatin1Char('/') + mov.get(M::TipoDocMov) + QStringLiteral(" del ") + col(mov.get(M::DataDocMov), 3, 6);
}

bool domanda(const QString& testo, const QString& titolo)
{
    return ui::messageBox(testo, titolo, ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::Yes;
}

}  // namespace

void AggiungiVerifica(registri::ListaOrdinata& lista, const rec::Record& mov, bool rientro)
{
    char codice[16];
    const int n = std::snprintf(codice, sizeof codice, "%06d", int(mov.get(M::CodClFo)));
    const QByteArrayView cliFor = QByteArrayView(codice, n).last(qMin(n, 6));
    const char segni[2] = {rientro ? '0' : '1', char('0' + marca(mov))};
    lista.aggiungi({cliFor, mov.bytes(M::TipoDocMov), mov.bytes(M::NumDoc), mov.bytes(M::DataDocMov),
                    mov.bytes(M::CodArt), QByteArrayView(segni, 2), mov.bytes(M::DataReg), mov.bytes(M::RigaMov),
                    mov.bytes(M::CodDep), mov.bytes(M::ProgrMov)});
}

void AggiungiStampa(registri::ListaOrdinata& lista, QByteArrayView s)
{
    lista.aggiungi({parte(s, 36, 8), parte(s, 13, 8), parte(s, 6, 1), parte(s, 7, 6), parte(s, 52, 6), parte(s, 21, 13),
                    parte(s, 44, 5), parte(s, 49, 3)});
}

void ChiaveDaVerifica(const QString& s, rec::Record& mov)
{
    mov.set(M::InizioRec, u" ");
    mov.set(M::CodDep, s.mid(49, 3));
    mov.set(M::ProgrMov, s.mid(52, 6));
    mov.set(M::CodArt, s.mid(21, 13));
    mov.set(M::DataReg, s.mid(36, 8));
    mov.set(M::DataDocMov, s.mid(13, 8));
    mov.set(M::TipoDocMov, s.mid(6, 1));
    mov.set(M::NumDoc, s.mid(7, 6));
    mov.set(M::RigaMov, s.mid(44, 5));
}

Regacc::Regacc() : pagina(registri::FormaPagina{{1, 2, 3, 4, 5, 6, 7, 8, 9}, 2, 10, 11}), articolo_(A::type) {}

void Regacc::ReimpostaStampa()
{
    PMovMag = 0;
    DesCau.clear();
    TpCaus.clear();
    tabelle.svuota();
    OrdMovMag.clear();
    OrdVer.clear();
}

void Regacc::LeggiParRegistro(const QString& deposito)
{
    QString errore;
    parametri = velmrexc::LeggiParRegistro(percorsoParametri, deposito, &errore);
    ProgrDep = parametri.ProgrDep();
    if (!errore.isEmpty()) {
        ui::messageBox(QStringLiteral("Impossibile leggere i parametri del registro: ") + errore, titolo,
                       ui::Buttons::OK, ui::Icon::Information);
        return;
    }
    if (!parametri.causaleLetta)
        return;
    TpCaus = QString::number(ControllaCausale(parametri.CausaleRientro));
    if (TpCaus != QLatin1String("0") && OkLettoCausale == 0) {
        ui::messageBox(QStringLiteral("La causale ") + parametri.CausaleRientro +
                           QStringLiteral(" per la registrazione dei rientri dei DAA non è impostata correttamente. "
                                          "Prima di Proseguire verificare in Causali di Magazzino"),
                       titolo, ui::Buttons::OK, ui::Icon::Information);
        OkLettoCausale = 1;
    }
}

void Regacc::InitCatForTap()
{
    tabelle.InitCatForTap(handle, OpzioniTabelleAccise(NCatVin, NFormati), titolo);
}

int16_t Regacc::ControllaCausale(const QString& causale)
{
    const registri::Causale c = consultazioni.causale(causale);
    DesCau = c.DesCau;
    return c.tipo;
}

double Regacc::AliquotaAccisa(const QString& categoria, const QString& stato)
{
    QString variante = stato.left(2);
    return consultazioni.prezzo(QStringLiteral("000"), categoria, FiltraStato(variante)).value_or(0.0);
}

bool Regacc::EsisteArticolo(const QString& codice)
{
    if (const QByteArray* a = consultazioni.articolo(codice)) {
        articolo_.image() = *a;
        return true;
    }
    // As a read that found nothing leaves it.
    articolo_.set(A::InizioRec, u" ");
    articolo_.set(A::CodArt, codice);
    return false;
}

bool Regacc::riscriviMarca(rec::Record& mov, QChar segno)
{
    QString flag = mov.get(M::FlagRegistri);
    flag[kPosInd - 1] = segno;
    mov.set(M::FlagRegistri, flag);
    const bool fatto = host::RiscritturaRec32(handle, 8, mov.image()) > 0;
    const bool sbloccato = host::UnlockRec(handle, 8, mov.image(), 2) >= 0 || !fatto;
    if (!fatto || !sbloccato) {
        ++NonAggiornati;
        return false;
    }
    registri::PuntoDiArresto("marca");
    return true;
}

void Regacc::costruisciTestata(const Selezioni& s)
{
    QStringList& t = pagina.RigheTestata;
    for (QString& r : t)
        r.clear();
    t[1] = QString(132, u'=');
    t[2] = QStringLiteral("== OPERAZIONI INTRACOMUNITARIE DEI PRODOTTI SOGGETTI AD ACCISA Societa': ") +
           vb::padCut(LeggiAzienda(handle), 40) + QStringLiteral(" Foglio n. 0000 ===");
    t[3] = t[1];
    QString tipo;
    if (s.Tstampa == 1)
        tipo = QStringLiteral("STAMPA DEFINITIVA");
    else if (s.Tstampa == 2)
        tipo = QStringLiteral("STAMPA DI VERIFICA");
    else
        tipo = QStringLiteral("STAMPA DI PROVA  ");
    t[4] = QStringLiteral(" Da Data: ") + s.TData + QStringLiteral("  A data: ") + s.TDataF +
           QStringLiteral(" - Deposito:") + s.DepositoScelto + QStringLiteral("- ") + tipo +
           QStringLiteral("    VINCOLO DI GARANZIA L.") + col(TestoNumero(parametri.Garanzia), 1, 10);
    t[5] = kTratti;
    t[6] = QStringLiteral("Progr.|Data    |Tip|Numero  |Data    |Destinatario                         |Sta|Categoria | "
                          "Litri    |Aliquota|Importo  |Saldo     |");
    t[7] = QStringLiteral("Riga  |Registr.|Doc|Documen.|Documen.|                                     |to |Accisa    |  "
                          "        | X Hl   |Accisa   |Garanzia  |");
    t[8] = kTratti;
    t[9] = QStringLiteral("      |        |   |        |        |                                     |   |          "
                          "|(*)Saldo Garanzia precedente |          |");
    t[10] = QString(132, u'*');
}

void Regacc::EsaminaMovMag(const Selezioni& s, const AzioniForm& form)
{
    const ui::Avanzamento& pannello = form.pannello;
    const bool stampa = OKSflegga == 0;
    const bool verifica = s.Tstampa == 2;
    const QString& rientro = parametri.CausaleRientro;

    consultazioni.inizia(handle, unitaAperta);
    PMovMag = 0;
    MovMagPre = 0;
    NonAggiornati = 0;
    UltimaData.clear();
    UscitaDaStampa.clear();
    pagina.inizia();
    Accisa = 0;
    if (stampa) {
        ProGara = parametri.Gara_USt;
        PMovMag = registri::UltimaRiga(ProgrDep);
    }
    costruisciTestata(s);

    // Phase 1: selection.
    rec::Record mov(M::type);
    host::LetturaFirstRec32(handle, 8, 2, mov.image(), QString(), 0, 0);
    while (host::SpGetErcode() == host::ErcodeFatto) {
        [&] {
            const int m = marca(mov);
            if (stampa && m == 2 && opzioni.RiStampa == QLatin1String("NO"))
                return;
            if (!registri::uguale(mov.bytes(M::CodDep), CodDepSel))
                return;
            pannello([&] { return descrizioneMovimento(mov); });
            const QString causale = mov.get(M::CodCausale);
            const int16_t tipo = ControllaCausale(causale);
            TpCaus = QString::number(tipo);
            if (tipo == registri::CausaleInterrotta) {
                UscitaDaStampa = QStringLiteral("s");
                return;
            }
            if (stampa && causale != rientro && tipo == 0)
                return;
            const int32_t cliFor = mov.get(M::CodClFo);
            if (cliFor <= 0)
                return;
            const registri::Controparte cp = consultazioni.controparte(codice6(cliFor), mov.get(M::IndClFo));
            Stato = cp.Stato;
            if (cp.testo.left(1) == QLatin1String("0"))
                return;
            if (!EsisteArticolo(mov.get(M::CodArt)))
                return;
            if (stampa) {
                const QString cat = articolo_.get(A::CodCategoria);
                const float capacita = articolo_.get(A::Capacita);
                if (articolo_.get(A::GruppoMerc).toUpper() == QLatin1String("TV") || cat.trimmed().isEmpty() ||
                    tabelle.CercaCatVino(cat).isEmpty() || capacita == 0)
                    return;
                if (tabelle.CercaFormato(capacita) == 0) {
                    if (!registri::SegnalaFormatoSconosciuto(registri::FormatoSconosciuto::Domanda,
                                                            articolo_.get(A::CodArt), titolo))
                        UscitaDaStampa = QStringLiteral("s");
                    return;
                }
                if (verifica && m != 1)
                    return;
            }
            if (stampa && !registri::MovimentoStampabile(mov, titolo))
                return;
            const double data = valore(mov.get(M::DataReg));
            if (data < DataIniziale && m != 1)
                ++MovMagPre;
            if ((data >= DataIniziale && data <= DataFinale) || m == 1)
                AggiungiVerifica(OrdVer, mov, causale == rientro);
        }();
        if (UscitaDaStampa == QLatin1String("s"))
            return;
        host::LetturaNextRec32(handle, 8, mov.image(), 2, QString(), 0, 0);
        const int16_t codice = host::SpGetErcode();
        if (codice != host::ErcodeFatto && codice != host::ErcodeFineLettura) {
            if (!domanda(QStringLiteral("Errore ") + vb::Str(codice) +
                             QStringLiteral(" nel ciclo di lettura dei movimenti di magazzino Vuoi Continuare?"),
                         QStringLiteral("Attenzione!"))) {
                UscitaDaStampa = QStringLiteral("s");
                return;
            }
            break;
        }
    }

    // Phase 2: every return against its shipment.
    const qsizetype n = OrdVer.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QByteArrayView riga = OrdVer.byteAt(i);
        if (parte(riga, 34, 1) == "0") {
            const QByteArrayView dopo = i + 1 < n ? OrdVer.byteAt(i + 1) : QByteArrayView();
            if (parte(dopo, 0, 34) != parte(riga, 0, 34) || parte(dopo, 34, 1) == "0") {
                QString domandaTesto;
                if (parte(dopo, 34, 1) == "0")
                    domandaTesto = QStringLiteral("Il seguente documento di rientro probabilmente è stato registrato "
                                                  "due volte:") + kCrLf + QStringLiteral("Documento n. ") +
                                   testo(riga, 7, 6) + QLatin1Char('/') + testo(riga, 6, 1) + QStringLiteral(" del ") +
                                   testo(riga, 13, 8) + QStringLiteral(" Articolo:") + testo(riga, 21, 13) + kCrLf;
                else
                    domandaTesto = QStringLiteral("Il rientro con Documento n. ") + testo(riga, 7, 6) + QLatin1Char('/') +
                                   testo(riga, 6, 1) + QStringLiteral(" del ") + testo(riga, 13, 8) + kCrLf +
                                   QStringLiteral("non ha il riscontro con il documento emesso di pari numero") + kCrLf;
                ui::beep();
                if (!domanda(domandaTesto + QStringLiteral("Vuoi Continuare ?"),
                             QStringLiteral("Verifica Coerenza Movimenti Accisa"))) {
                    UscitaDaStampa = QStringLiteral("s");
                    return;
                }
            }
        }
        AggiungiStampa(OrdMovMag, riga);
    }

    // Phase 3: print or restore.
    bool chiesto = false;
    for (qsizetype i = 0; i < OrdMovMag.size(); ++i) {
        const QByteArrayView l = OrdMovMag.byteAt(i);
        mov.set(M::InizioRec, u" ");
        mov.setBytes(M::CodDep, parte(l, 47, 3));
        mov.setBytes(M::ProgrMov, parte(l, 23, 6));
        mov.setBytes(M::CodArt, parte(l, 29, 13));
        mov.setBytes(M::DataReg, parte(l, 0, 8));
        mov.setBytes(M::DataDocMov, parte(l, 8, 8));
        mov.setBytes(M::TipoDocMov, parte(l, 16, 1));
        mov.setBytes(M::NumDoc, parte(l, 17, 6));
        mov.setBytes(M::RigaMov, parte(l, 42, 5));
        host::LetturaEqRec32(handle, 8, 1, mov.image(), 0);
        if (host::SpGetErcode() != host::ErcodeFatto) {
            ui::messageBox(QStringLiteral("Errore nella lettura dei Movimenti di magazzino "), titolo, ui::Buttons::OK,
                           ui::Icon::Information);
            return;
        }
        pannello([&] { return descrizioneMovimento(mov).replace(0, 17, QStringLiteral("  Stampa Movimento")); });
        if (stampa && !chiesto) {
            chiesto = true;
            if (MovMagPre > 0) {
                ui::beep();
                if (!domanda(QStringLiteral("Ci sono n.") + vb::Format(MovMagPre, u"0000") +
                                 QStringLiteral(" movimenti con data registrazione ") + kCrLf +
                                 QStringLiteral("minore del ") + s.TData + QStringLiteral(" Prosegui ?"),
                             QStringLiteral("Attenzione!"))) {
                    UscitaDaStampa = QStringLiteral("s");
                    return;
                }
            }
        }
        if (valore(mov.get(M::DataDocMov)) == 0 &&
            domanda(QStringLiteral(" Il  movimento doc. n. ") + mov.get(M::NumDoc) + QLatin1Char('/') +
                        mov.get(M::TipoDocMov) + QStringLiteral(" non ha la data del documento. Vuoi Annullarlo?"),
                    QStringLiteral("Attenzione!"))) {
            // Exactly the movement in hand goes, and with it its line.
            if (host::CancellazioneRec32(handle, 8, 1, mov.image(), 0) > 0)
                continue;
            ++NonAggiornati;
            ui::messageBox(QStringLiteral("Non e' stato possibile annullare il movimento doc. n. ") + mov.get(M::NumDoc) +
                               QLatin1Char('/') + mov.get(M::TipoDocMov),
                           titolo, ui::Buttons::OK, ui::Icon::Information);
        }
        if (!stampa) {
            const double data = valore(mov.get(M::DataReg));
            // Only the marks of the period go: a shipment printed earlier keeps its own.
            if (marca(mov) != 0 && data >= DataIniziale && data <= DataFinale && riscriviMarca(mov, u' '))
                ++PMovMag;
            continue;
        }
        if (!stampaMovimento(s, mov))
            return;
    }
}

bool Regacc::stampaMovimento(const Selezioni& s, rec::Record& mov)
{
    const bool verifica = s.Tstampa == 2;
    const bool definitiva = s.Tstampa == 1;
    const QString causale = mov.get(M::CodCausale);
    // 1. A shipment printed before closes now.
    if (marca(mov) == 1 && !verifica) {
        if (definitiva)
            riscriviMarca(mov, u'2');
        return true;
    }
    // 2.
    int16_t tipo = ControllaCausale(causale);
    if (tipo == registri::CausaleInterrotta) {
        UscitaDaStampa = QStringLiteral("s");
        return false;
    }
    if (causale == parametri.CausaleRientro && tipo == 0)
        tipo = 1;
    if (mov.get(M::StornoMov) == QLatin1String("1"))
        tipo = tipo == 1 ? 2 : tipo == 2 ? 1 : tipo;
    TpCaus = QString::number(tipo);
    // 3. Every value of the line belongs to this movement: an article that cannot be read gives no
    // category, no litres, no rate.
    const int32_t cliFor = mov.get(M::CodClFo);
    const QString codClFo = codice6(cliFor);
    QString categoria;
    float capacita = 0;
    double aliquota = 0;
    const bool articolo = EsisteArticolo(mov.get(M::CodArt));
    registri::Controparte cp = consultazioni.controparte(codClFo, mov.get(M::IndClFo));
    Stato = cp.Stato;
    if (articolo) {
        const QString cat = tabelle.CercaCatVino(articolo_.get(A::CodCategoria));
        categoria = cat.left(30);
        const int16_t formato = tabelle.CercaFormato(articolo_.get(A::Capacita));
        if (formato > 0)
            capacita = tabelle.CapFormati.value(formato - 1);
        aliquota = AliquotaAccisa(articolo_.get(A::CodCategoria), Stato);
        if (aliquota == 0 && EscludiAccisaZero == 1)
            return true;
    } else {
        categoria = mov.get(M::DescrMov);
    }
    Accisa = aliquota;
    // 4.
    if (!registri::NumeroRigaDisponibile(PMovMag, titolo)) {
        UscitaDaStampa = QStringLiteral("s");
        return false;
    }
    ++PMovMag;
    const QString dataReg = mov.get(M::DataReg);
    if (dataReg > UltimaData)
        UltimaData = dataReg;
    // 5.
    const QString alfa = mov.get(M::TipoDocMov);
    QString tipoDoc = QStringLiteral("   ");
    if (alfa == parametri.Alfa_DAA)
        tipoDoc = QStringLiteral("DAA");
    else if (alfa == parametri.Alfa_DAS)
        tipoDoc = QStringLiteral("DAS");
    else if (alfa == parametri.Alfa_XAB)
        tipoDoc = QStringLiteral("XAB");
    QString dataDoc = mov.get(M::DataDocMov);
    if (valore(dataDoc) == 0)
        dataDoc = dataReg;
    cp = consultazioni.controparte(codClFo, mov.get(M::IndClFo));
    // 6.
    const double quantita = mov.get(M::QtaMov);
    const double pezzi = registri::CalcolaQta(quantita);
    const float litri = float(double(capacita) * pezzi);
    QString colLitri(10, u' ');
    if (quantita != 0)
        colLitri = (tipo == 1 ? QStringLiteral("C") : QStringLiteral("S")) +
                   col(QString::number(double(litri), 'g', 9), 2, 9, 3);
    // 7, 8, 9.
    const QString colAliquota = tipo == 2 ? col(TestoNumero(aliquota), 1, 8) : col(QStringLiteral("Rientro"), 0, 8);
    const double importo = ImportoAccisa(capacita, pezzi, aliquota, parametri.Perc_Acc, parametri.Arro_Acc);
    Accisa = tipo == 1 ? importo : -importo;
    // 10.
    QString colSaldo(10, u' ');
    if (!verifica) {
        ProGara += Accisa;
        colSaldo = col(TestoNumero(ProGara), 1, 10);
    }
    QString riga = col(QString::number(PMovMag), 1, 6) + u'|' + col(dataReg, 3, 6) + u'|' + tipoDoc + u'|' +
                   col(mov.get(M::NumDoc), 1, 6) + (alfa.trimmed().isEmpty() ? QStringLiteral(" ") : QStringLiteral("/")) +
                   alfa + u'|' + col(dataDoc, 3, 6) + u'|' + col(cp.testo.mid(1), 0, 37) + u'|' + col(Stato, 0, 3) + u'|' +
                   col(categoria, 0, 10) + u'|' + colLitri + u'|' + colAliquota + u'|' + col(TestoNumero(importo), 1, 9) +
                   u'|' + colSaldo + u'|';
    // 11, 12. The carried balance of a new page is the one before this line.
    QString& riporto = pagina.RigheTestata[9];
    riporto.replace(121, 10, col(TestoNumero(ProGara - Accisa), 1, 10));
    pagina.scrivi(riga);
    if (!articolo) {
        QString nota = riga;
        for (QChar& c : nota)
            if (c != u'|')
                c = u' ';
        nota.replace(36, 37, vb::padCut(QStringLiteral("Articolo non trovato: accisa a zero"), 37));
        pagina.scrivi(nota);
    }
    // 13.
    if (definitiva)
        riscriviMarca(mov, causale == parametri.CausaleRientro ? u'2' : u'1');
    return true;
}

}  // namespace cellarix::velmrexc
