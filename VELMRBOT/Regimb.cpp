#include "VELMRBOT/Regimb.h"

#include "platform/host/RecordManager.h"
#include "platform/host/movimenti/Movimenti.h"
#include "platform/ui/Ui.h"
#include "registers/Campi.h"
#include "registers/Causali.h"
#include "registers/Movimento.h"
#include "registers/Progressivi.h"
#include "registers/Registrazioni.h"
#include "registers/Unita.h"
#include "shared/codec/Cp1252.h"
#include "shared/helpers/FormattaColonna.h"
#include "shared/helpers/MessaggiValidazione.h"
#include "shared/host/Depositi.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include <cmath>
#include <stdexcept>

namespace cellarix::velmrbot {

namespace A = rec::RecAngart;
namespace M = rec::RecMovmag;
namespace C = rec::RecConart;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTratti = QStringLiteral("------|--------|--------|------------------------------|------------|------------|");

double valore(const QString& t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

QString colonna(QString v, int16_t tipo, int16_t larghezza, int16_t decimali = 0)
{
    return FormattaColonna(v, tipo, larghezza, decimali);
}

// Lines shorter than 131 characters are filled to 131 and closed with "|".
QString chiudiRiga(QString riga, QChar riempi = u' ')
{
    if (riga.size() < 131)
        riga = riga.leftJustified(131, riempi) + u'|';
    return riga;
}

// The litres of a cell: single precision, three decimals.
QString litri(double l)
{
    return colonna(vb::StrSingle(float(l)), 2, 12, 3);
}

}  // namespace

QString Numero(double v)
{
    return vb::Str(v).trimmed();
}

Regimb::Regimb() : pagina(registri::FormaPagina{{1, 2, 3, 4, 5, 6, 7, 8}, 2, 10, 21}), articolo_(A::type) {}

void Regimb::AzzeraDatiStampa()
{
    PMovMag = 0;
    DesCau.clear();
    TpCaus.clear();
    for (int i = 1; i <= 10; ++i)
        pagina.RigheTestata[i].clear();
    tabelle.svuota();
    TitoliFormati.clear();
    BottiglieFormato.clear();
    OrdMovMag.clear();
    ErroreLettura = false;
    ScritturaFallita = false;
}

// --- formats ---------------------------------------------------------------------------------------

void Regimb::InitCatForTap()
{
    TitoliFormati.clear();
    registri::OpzioniTabelle o;
    o.sottogruppoCat.clear();
    o.NFormati = NFormati;
    o.formato100InFondo = true;
    o.formatoAggiunto = [this](const rec::Record& f) {
        const float capacita = f.get(A::Capacita);
        const QString testo = vb::StrSingle(capacita);
        if (capacita != std::trunc(capacita))
            TitoliFormati += colonna(testo, 2, opzioni.NCarColonna, 3);
        else
            TitoliFormati += colonna(testo, 1, opzioni.NCarColonna);
        TitoliFormati += u'|';
    };
    tabelle.InitCatForTap(handle, o, titolo);
    BottiglieFormato.fill(0, PFormati() + 1);
}

int16_t Regimb::CercaFormato(float CodForm, const QString& codArt)
{
    const int16_t n = tabelle.CercaFormato(CodForm);
    if (n != 0 || CodForm == 0)
        return n;
    if (OkVinoSfuso != 0)
        OkVinoSfuso = 2;
    else
        registri::SegnalaFormatoSconosciuto(registri::FormatoSconosciuto::Avviso, codArt, titolo);
    return 0;
}

bool Regimb::EsisteArticolo(const QString& codice)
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

// A bulk wine unloaded with its bottles given: registered as a bottling.
bool Regimb::vinoSfuso(const rec::Record& mov) const
{
    if (articolo_.get(A::CodContrVendita).trimmed() != QLatin1String("SFUSO") || valore(TpCaus) != 2)
        return false;
    return opzioni.ColliSfuso != 0 || valore(mov.get(M::DescrMov2).mid(opzioni.PosRiga + 10, 3).trimmed()) != 0 ||
           mov.get(M::ColliMov) != 0;
}

// The bottle of a bulk-wine movement: as its second description gives it, else the litres per
// piece. The fraction is kept (to the litre's thousandth), so that a 0.75 l bottling finds its format.
float Regimb::capacitaSfuso(const rec::Record& mov) const
{
    const double scritta = valore(mov.get(M::DescrMov2).mid(opzioni.PosRiga + 10, 3).trimmed());
    if (scritta != 0)
        return float(scritta);
    const double pezzi = mov.get(M::ColliMov);
    const double diviso = mov.get(M::QtaMov) / (pezzi != 0 ? pezzi : double(opzioni.ColliSfuso));
    if (!std::isfinite(diviso))
        return 0;
    return float(std::round(diviso * 1000) / 1000);
}

float Regimb::chiaveFormato() const
{
    const int16_t liber14 = articolo_.get(A::PezziConfezione);
    if (valore(articolo_.get(A::ContrSuCont)) == 1 && liber14 >= 2)
        return float(liber14);
    return articolo_.get(A::Capacita);
}

// --- page layout -----------------------------------------------------------------------------------

void Regimb::Prepara_Intestazione(const Selezioni& s, bool StA4, int Ciclo)
{
    int N = ColonneFormato();
    QString T = TitoliFormati;
    const int cella = opzioni.NCarColonna + 1;
    if (StA4 && N > 8) {
        if (Ciclo == 1) {
            N = 8;
            T = TitoliFormati.left(8 * cella);
        } else {
            N -= 8;
            T = TitoliFormati.mid(8 * cella);
        }
    }
    QStringList& t = pagina.RigheTestata;
    t[2] = QStringLiteral("===  R E G I S T R O  I M B O T T I G L I A M E N T O  Societa': ") + LeggiAzienda(handle) +
           QStringLiteral("         Foglio n. 0000 ===");
    t[4] = QStringLiteral("     Da Data: ") + s.TData + QStringLiteral("     A data: ") + s.TDataF +
           QStringLiteral("   -  Deposito:") + s.DepositoScelto + QStringLiteral(" - ") +
           (s.definitiva() ? QStringLiteral("STAMPA DEFINITIVA") : QStringLiteral("STAMPA DI PROVA  "));
    const int w = opzioni.NCarColonna;
    t[5] = kTratti;
    t[6] = QStringLiteral("Progr.|Data    |Numero  |Descrizione Articolo          |Sfuso Litri |Calo di     |");
    t[7] = QStringLiteral("Riga  |Documen.|Documen.|Causale di magazzino          |Imbottigl.  |Lavorazione |") + T;
    t[9] = QStringLiteral("      |        |        |Gr.Alc. Colore   Tipo   Annata|            |            |");
    for (int i = 0; i < N; ++i) {
        t[5] += QString(w, u'-') + u'|';
        t[6] += QStringLiteral("Lt") + QString(qMax(w - 2, 0), u' ') + u'|';
        t[9] += QString(w, u' ') + u'|';
    }
    t[8] = t[5];
    const int W = qMax<int>(t[5].size(), 132);
    t[1] = QString(W, u'=');
    t[3] = t[1];
    t[10] = QString(W, u'*');
    t[5] = chiudiRiga(t[5], u'-');
    t[8] = chiudiRiga(t[8], u'-');
    for (int i : {6, 7, 9})
        t[i] = chiudiRiga(t[i]);
    pagina.forma.testata = s.Stampa_Riga3 ? QList<int>{1, 2, 3, 4, 5, 6, 7, 9, 8} : QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
}

void Regimb::ChiudiPagina()
{
    pagina.ChiusuraPagina(QString(pagina.RigheTestata[5].size(), u'*'));
}

// --- the scan --------------------------------------------------------------------------------------

void Regimb::EsaminaMovMag(const Selezioni& s, const AzioniForm& form)
{
    form_ = form;
    const auto progresso = [&](const char* cosa, const rec::Record& mov) {
        form.pannello([&] {
            return QString::fromLatin1(cosa) + mov.get(M::CodArt) + QStringLiteral("n.doc.") + mov.get(M::NumDoc) +
                   u'/' + mov.get(M::TipoDocMov) + QStringLiteral(" del ") + colonna(mov.get(M::DataDocMov), 3, 6);
        });
    };

    // A. Start.
    consultazioni.inizia(handle, unitaAperta);
    PMovMag = registri::UltimaRiga(ProgrDep);
    MovMagPre = 0;
    UltimaData.clear();
    ErroreLettura = false;
    ScritturaFallita = false;
    pagina.inizia();
    const bool StA4 = s.Formato_A4;

    // B. First pass: the movements of the deposit that belong to the register.
    rec::Record mov(M::type);
    host::LetturaFirstRec32(handle, 8, 2, mov.image(), QString(), 0, 0);
    while (host::SpGetErcode() == host::ErcodeFatto) {
        enum { Avanti, Fine } esito = Avanti;
        // The scan goes on from the key of the record read: the copy takes the changes.
        rec::Record copia = mov;
        [&] {
            rec::Record& mov = copia;
            // The deposit first, on the field's bytes: most movements of a company are not this
            // register's, and are left without decoding anything.
            if (!registri::uguale(mov.bytes(M::CodDep), DepositoCorrente))
                return;
            const QString flag = mov.get(M::FlagRegistri);
            if (flag.mid(PosInd - 1, 1) == QLatin1String("S") && opzioni.RiStampa == QLatin1String("NO"))
                return;
            progresso("  Esame Movimento ", mov);
            const registri::Causale c = consultazioni.causale(mov.get(M::CodCausale));
            DesCau = c.DesCau;
            TpCaus = QString::number(c.tipo);
            if (c.tipo == registri::CausaleInterrotta) {
                esito = Fine;
                return;
            }
            if (c.tipo == 0)
                return;
            const QString codArt = mov.get(M::CodArt);
            const bool commento = codArt.trimmed() == QLatin1String("-C") && mov.get(M::CodClFo) == 0;
            if (!commento) {
                if (!EsisteArticolo(codArt))
                    return;
                if (articolo_.get(A::GruppoMerc).toUpper() == QLatin1String("TV")) {
                    if (articolo_.get(A::SottogruppoMerc).toUpper() == QLatin1String("FRM") &&
                        flag.mid(PosInd - 1, 1).toUpper() != QLatin1String("S")) {
                        ui::beep();
                        const QString causale = mov.get(M::CodCausale);
                        const bool rettifica = causale == QLatin1String("261") || causale == QLatin1String("262");
                        const QString testo =
                            QStringLiteral("Il movimento di magazzino sottoindicato non è ammesso") + kCrLf +
                            QStringLiteral("in quanto si riferisce ad un Formato:") + kCrLf +
                            QStringLiteral("Articolo          :") + codArt.trimmed() + kCrLf +
                            QStringLiteral("Documento n.:") + mov.get(M::NumDoc) + mov.get(M::TipoDocMov) +
                            QStringLiteral(" del ") + colonna(mov.get(M::DataDocMov), 3, 6) + kCrLf +
                            QStringLiteral("Causale         : ") + causale + u' ' + DesCau + kCrLf +
                            QStringLiteral("Prendere nota degli estremi del movimento e provvedere a") + kCrLf +
                            (rettifica ? QStringLiteral("verificarne la coerenza.Il movimento verrà scartato.")
                                       : QStringLiteral("eliminarlo da Movimenti magazzino. Il movimento verrà scartato.")) +
                            kCrLf + kCrLf + QStringLiteral("Prosegui nella elaborazione ?");
                        if (ui::messageBox(testo, QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None) ==
                            ui::Answer::No)
                            esito = Fine;
                    }
                    return;
                }
                OkVinoSfuso = 0;
                if (vinoSfuso(mov)) {
                    mov.set(M::CodCausale, u"245");
                    OkVinoSfuso = 1;
                    articolo_.set(A::Capacita, capacitaSfuso(mov));
                }
                const QString causale = mov.get(M::CodCausale);
                if ((causale != QLatin1String("245") && causale != QLatin1String("250")) ||
                    articolo_.get(A::Capacita) == 0)
                    return;
                if (CercaFormato(chiaveFormato(), codArt) == 0 && OkVinoSfuso == 0)
                    return;
            }
            const QString causale = mov.get(M::CodCausale);
            if (causale != QLatin1String("245") && causale != QLatin1String("250"))
                return;
            if (!registri::MovimentoStampabile(mov, titolo))
                return;
            const QString dataReg = mov.get(M::DataReg);
            const double numero = valore(dataReg);
            if (numero < DataIniziale)
                ++MovMagPre;
            if (numero >= DataIniziale && numero <= DataFinale)
                OrdMovMag.aggiungi(dataReg + mov.get(M::DataDocMov) + mov.get(M::TipoDocMov) + mov.get(M::NumDoc) +
                                   mov.get(M::ProgrMov) + codArt + mov.get(M::RigaMov) + mov.get(M::CodDep));
        }();
        if (esito == Fine)
            return;
        host::LetturaNextRec32(handle, 8, mov.image(), 2, QString(), 0, 0);
        const int16_t codice = host::SpGetErcode();
        if (codice != host::ErcodeFatto && codice != host::ErcodeFineLettura) {
            ui::messageBox(QStringLiteral("Errore ") + Numero(codice) +
                               QStringLiteral(" nel ciclo di lettura dei movimenti di magazzino"),
                           titolo, ui::Buttons::OK, ui::Icon::Information);
            ErroreLettura = true;
            break;
        }
    }
    // A definitive print never marks or posts a partial set of the period.
    if (ErroreLettura && s.definitiva())
        return;

    // C. The printed blocks.
    const int n = ColonneFormato();
    bool chiesto = false;
    for (int Ciclo = 1;; ++Ciclo) {
        Prepara_Intestazione(s, StA4, Ciclo);
        Blocco b;
        if (StA4 && n > 8) {
            b.primo = Ciclo == 1 ? 1 : 9;
            b.ultimo = Ciclo == 1 ? 8 : n;
        } else {
            b.ultimo = n;
        }
        bool rinviati = false;
        if (!secondaPassata(s, StA4, Ciclo, b, rinviati, chiesto))
            return;
        if (!(StA4 && rinviati))
            return;
        ChiudiPagina();
        pagina.Primst = 0;
        pagina.Cr = 0;
    }
}

bool Regimb::secondaPassata(const Selezioni& s, bool StA4, int Ciclo, const Blocco& b, bool& rinviati, bool& chiesto)
{
    rec::Record mov(M::type);
    int16_t formato = 0;
    for (qsizetype i = 0; i < OrdMovMag.size(); ++i) {
        const QString riga = OrdMovMag.at(i);
        if (riga.endsWith(u'*'))
            continue;
        // D.2 The movement as it stands now.
        mov.set(M::InizioRec, u" ");
        mov.set(M::DataReg, riga.mid(0, 8));
        mov.set(M::DataDocMov, riga.mid(8, 8));
        mov.set(M::TipoDocMov, riga.mid(16, 1));
        mov.set(M::NumDoc, riga.mid(17, 6));
        mov.set(M::ProgrMov, riga.mid(23, 6));
        mov.set(M::CodArt, riga.mid(29, 13));
        mov.set(M::RigaMov, riga.mid(42, 5));
        mov.set(M::CodDep, riga.mid(47, 3));
        host::LetturaEqRec32(handle, 8, 1, mov.image(), 0);
        if (host::SpGetErcode() != host::ErcodeFatto) {
            ui::messageBox(QStringLiteral("Errore nella lettura dei Movimenti di magazzino "), titolo, ui::Buttons::OK,
                           ui::Icon::Information);
            return true;
        }
        form_.pannello([&] {
            return QStringLiteral("  Stampa Movimento ") + mov.get(M::CodArt) + QStringLiteral("n.doc.") +
                   mov.get(M::NumDoc) + u'/' + mov.get(M::TipoDocMov) + QStringLiteral(" del ") +
                   colonna(mov.get(M::DataDocMov), 3, 6);
        });
        // D.4 Movements left before the period.
        if (MovMagPre > 0 && !chiesto) {
            chiesto = true;
            ui::beep();
            if (ui::messageBox(QStringLiteral("Ci sono n.") + vb::Format(MovMagPre, u"0000") +
                                   QStringLiteral(" movimenti con data registrazione ") + kCrLf +
                                   QStringLiteral("minore del ") + s.TData + QStringLiteral(" Prosegui ?"),
                               QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::No)
                return false;
        }
        // D.5 Causal.
        const registri::Causale c = consultazioni.causale(mov.get(M::CodCausale));
        DesCau = c.DesCau;
        TpCaus = QString::number(c.tipo);
        OkArtVendita = 0;
        OkVinoSfuso = 0;
        // D.6 Article and format.
        const QString codArt = mov.get(M::CodArt);
        if (EsisteArticolo(codArt)) {
            if (vinoSfuso(mov)) {
                OkVinoSfuso = 1;
                const double scritta = valore(mov.get(M::DescrMov2).mid(opzioni.PosRiga + 10, 3).trimmed());
                OkArtVendita = scritta != 0 ? 1 : 2;
                articolo_.set(A::Capacita, capacitaSfuso(mov));
                TpCaus = QStringLiteral("1");
                mov.set(M::CodCausale, u"245");
            }
            formato = CercaFormato(chiaveFormato(), codArt);
        }
        // D.7 Reversal.
        if (valore(mov.get(M::StornoMov)) == 1)
            DesCau = QStringLiteral("Storno ") + DesCau;
        // D.8 A4: the formats beyond the eighth go to the second block.
        if (StA4) {
            if (Ciclo == 1 && formato > 8) {
                rinviati = true;
                continue;
            }
            OrdMovMag.sostituisci(i, riga + u'*');
        }
        // D.9 Entry, marks.
        if (codArt.trimmed() != QLatin1String("-C") && !registri::NumeroRigaDisponibile(PMovMag, titolo))
            return false;
        const double Q = stampaVoce(s, mov, formato, b, codArt);
        if (s.definitiva() && !marca(mov, Q))
            return true;
    }
    return true;
}

// --- entry and marks -------------------------------------------------------------------------------

double Regimb::stampaVoce(const Selezioni& s, const rec::Record& mov, int16_t formato, const Blocco& b,
                          const QString& codArt)
{
    const bool commento = codArt.trimmed() == QLatin1String("-C");
    const double qta = mov.get(M::QtaMov);
    double Q = valore(mov.get(M::StornoMov)) == 1 ? -qta : qta;
    Q = registri::CalcolaQtaConfezioni(Q, articolo_.get(A::ArtConfezione), articolo_.get(A::ContrSuCont),
                                       articolo_.get(A::PezziConfezione));
    const float chiave = chiaveFormato();
    const QString causale = mov.get(M::CodCausale);
    const QString desc2 = mov.get(M::DescrMov2);
    const int16_t w = opzioni.NCarColonna;
    const auto capacita = [&](int k) { return k >= 1 && k <= PFormati() ? double(tabelle.CapFormati[k - 1]) : 0.0; };

    QString riga;
    if (commento) {
        riga = QString(6, u' ') + u'|' + QString(8, u' ') + u'|' + QString(6, u' ') + QStringLiteral("  |");
    } else {
        ++PMovMag;
        riga = colonna(QString::number(PMovMag), 1, 6) + u'|' + colonna(mov.get(M::DataDocMov), 3, 6) + u'|' +
               colonna(mov.get(M::NumDoc), 1, 6) + u'/' + mov.get(M::TipoDocMov) + u'|';
        const QString dataReg = mov.get(M::DataReg);
        if (dataReg > UltimaData)
            UltimaData = dataReg;
    }
    riga += colonna(mov.get(M::DescrMov), 0, 30) + u'|';

    // Litres bottled, processing loss; the bottles counted for the summary. A comment row shows none.
    QString imbottigliati(12, u' ');
    QString calo = imbottigliati;
    if (!commento && TpCaus == QLatin1String("1") && qta != 0) {
        if (OkArtVendita != 0) {
            imbottigliati = litri(Q);
            if (formato > 0)
                BottiglieFormato[formato] += OkArtVendita == 1
                                                 ? int32_t(valore(desc2.mid(opzioni.PosRiga - 1, 9).trimmed()))
                                                 : int32_t(mov.get(M::ColliMov));
        } else if (formato > 0) {
            imbottigliati = litri(Q * capacita(formato));
            BottiglieFormato[formato] += int32_t(std::lround(Q));
        }
    }
    if (!commento && TpCaus == QLatin1String("2") && qta != 0 && formato > 0)
        calo = litri(Q * capacita(formato));
    riga += imbottigliati + u'|' + calo + u'|';
    for (int k = b.primo; k <= b.ultimo; ++k) {
        QString cella = QString(w, u' ');
        if (!commento && capacita(k) == chiave && causale == QLatin1String("245") && qta != 0) {
            QString bottiglie;
            if (OkArtVendita == 1)
                bottiglie = desc2.mid(opzioni.PosRiga - 1, 9).trimmed();
            else if (OkArtVendita == 2)
                bottiglie = QString::number(mov.get(M::ColliMov));
            else
                bottiglie = Numero(Q);
            cella = colonna(bottiglie, 1, w);
        }
        riga += cella + u'|';
    }
    if (s.Solo_Riepilogo)
        return Q;
    pagina.scrivi(chiudiRiga(riga));
    if (commento)
        return Q;

    // Continuation lines.
    const auto sotto = [&](const QString& testo, int primo, int ultimo, int larghezza) {
        QString r = QStringLiteral("      |        |        |") + colonna(testo, 0, 30) + u'|' + QString(12, u' ') +
                    u'|' + QString(12, u' ') + u'|';
        for (int k = primo; k <= ultimo; ++k)
            r += QString(larghezza, u' ') + u'|';
        pagina.scrivi(chiudiRiga(r));
    };
    const QString lotto = mov.get(M::Lotto).trimmed();
    if (!lotto.isEmpty())
        sotto(QStringLiteral("Lotto N.: ") + lotto, 1, ColonneFormato(), 5);
    sotto(colonna(causale, 0, 4) + colonna(DesCau, 0, 26), b.primo, b.ultimo, w);
    if (s.Stampa_Riga3) {
        const QString gc = articolo_.get(A::GradoColore);
        QString grado = gc.left(6);
        if (grado.startsWith(u' '))
            grado[0] = u'.';
        sotto(grado + u' ' + gc.mid(6) + u' ' + articolo_.get(A::TipoVino) + QString(5, u' ') +
                  articolo_.get(A::AnnoProd),
              b.primo, b.ultimo, 5);
    }
    if (OkVinoSfuso == 2) {
        // The capacity has at most three decimals: taken as such, 33 l of 0.33 l bottles are 100.
        const double cap = std::round(double(articolo_.get(A::Capacita)) * 1000) / 1000;
        const double bottiglie = cap != 0 ? vb::Int(qta / cap) : 0;
        sotto(QStringLiteral("Imbottigliato") + colonna(vb::Str(bottiglie), 1, 4) + QStringLiteral(" Bt da") +
                  colonna(vb::StrSingle(float(cap)), 1, 4) + QStringLiteral(" Lt"),
              b.primo, b.ultimo, w);
    }
    return Q;
}

bool Regimb::marca(rec::Record& mov, double Q)
{
    const auto erroreMovimento = [&] {
        ScritturaFallita = true;
        ui::messageBox(QStringLiteral("Errore nella lettura dei Movimenti di magazzino "), titolo, ui::Buttons::OK,
                       ui::Icon::Information);
        return false;
    };
    // A bulk-wine copy had its causal replaced: the movement as stored is marked.
    if (OkArtVendita != 0) {
        host::LetturaEqRec32(handle, 8, 1, mov.image(), 0);
        if (host::SpGetErcode() != host::ErcodeFatto)
            return erroreMovimento();
    }
    QString flag = mov.get(M::FlagRegistri);
    // A card update and the mark of the movement are kept together; a mark alone is one change,
    // which stands or falls whole.
    bool transazione = false;
    bool schede = false;
    if (opzioni.FleggaSchedeArticoli == QLatin1String("SI") && flag.left(1) != QLatin1String("S")) {
        if (OkArtVendita != 0) {
            schede = true;
        } else {
            // Position 1 says the card holds the movement: set only when it does or there is no card.
            rec::Record scheda(C::type);
            scheda.set(C::InizioRec, u" ");
            scheda.set(C::CodDep, DepositoCorrente);
            scheda.set(C::CodArt, mov.get(M::CodArt));
            scheda.set(C::ChiaveAgg, u"000000");
            host::LetturaEqRec32(handle, 4, 1, scheda.image(), 0);
            const int16_t stato = host::SpGetErcode();
            if (stato == host::ErcodeFatto) {
                const double valoreMov = mov.get(M::ValoreMov);
                if (TpCaus == QLatin1String("1")) {
                    scheda.set(C::QtaCarichiPrec, scheda.get(C::QtaCarichiPrec) + Q);
                    scheda.set(C::ValCarichiPrec, scheda.get(C::ValCarichiPrec) + valoreMov);
                } else if (TpCaus == QLatin1String("2")) {
                    scheda.set(C::QtaScarichiPrec, scheda.get(C::QtaScarichiPrec) + Q);
                    scheda.set(C::ValScarichiPrec, scheda.get(C::ValScarichiPrec) + valoreMov);
                }
                transazione = host::IniziaTransazione(handle);
                if (!transazione)
                    return erroreMovimento();
                host::RiscritturaRec32(handle, 4, scheda.image());
                schede = host::SpGetErcode() == host::ErcodeFatto;
                host::UnlockRec(handle, 4, scheda.image(), 2);
            } else if (stato >= host::ErcodeChiaveInesistente) {
                schede = true;
            }
            if (!schede)
                ui::messageBox(QStringLiteral("Errore nella lettura dei Dati Contabili del Formato ") +
                                   mov.get(M::CodArt),
                               titolo, ui::Buttons::OK, ui::Icon::Information);
        }
    }
    flag = flag.leftJustified(8, u' ', true);
    if (schede)
        flag[0] = u'S';
    flag[PosInd - 1] = u'S';
    mov.set(M::FlagRegistri, flag);
    host::RiscritturaRec32(handle, 8, mov.image());
    const bool riscritto = host::SpGetErcode() == host::ErcodeFatto;
    host::UnlockRec(handle, 8, mov.image(), 2);
    if (!riscritto || (transazione && !host::ConfermaTransazione(handle))) {
        if (transazione)
            host::AnnullaTransazione(handle);
        return erroreMovimento();
    }
    registri::PuntoDiArresto("marca");
    return true;
}

// --- summary and postings --------------------------------------------------------------------------

void Regimb::StampaTotaliFormati(const Selezioni& s)
{
    pagina.nuovaSezione();
    QStringList& t = pagina.RigheTestata;
    t[1] = QString(132, u'=');
    t[2] = QStringLiteral("===  R E G I S T R O  I M B O T T I G L I A M E N T O  Societa': ") + LeggiAzienda(handle) +
           QStringLiteral("         Foglio n. 0000 ===");
    t[3] = t[1];
    t[4] = QStringLiteral("     Da Data: ") + s.TData + QStringLiteral("     A data: ") + s.TDataF +
           QStringLiteral("  R I E P I L O G O  -  Deposito:") + s.DepositoScelto + QStringLiteral(" - ") +
           (s.definitiva() ? QStringLiteral("STAMPA DEFINITIVA") : QStringLiteral("STAMPA DI PROVA  "));
    t[5] = QStringLiteral("-------------|------------------------------------|----|------------------|------------------|"
                          "------------------|------------------|");
    t[6] = QStringLiteral("Cod.Formato  |Descrizione del Formato             |Dep.| Saldo Precedente | Totale Carico    |"
                          " Saldo Attuale    |                  |");
    t[7] = QStringLiteral("             |                                    |    |                  |                  |"
                          "                  |                  |");
    t[8] = t[5];
    t[9].clear();

    for (int l = 1; l <= PFormati(); ++l) {
        const QString codice = tabelle.CodFormati[l - 1];
        articolo_.set(A::InizioRec, u" ");
        articolo_.set(A::CodArt, codice);
        host::LetturaEqRec32(handle, 1, 1, articolo_.image(), 0);
        if (host::SpGetErcode() != host::ErcodeFatto) {
            ui::messageBox(QStringLiteral("Errore nella lettura dell'articolo Formato ") + codice, titolo,
                           ui::Buttons::OK, ui::Icon::Information);
            continue;
        }
        rec::Record scheda(C::type);
        scheda.set(C::InizioRec, u" ");
        scheda.set(C::CodDep, DepositoCorrente);
        scheda.set(C::CodArt, codice);
        scheda.set(C::ChiaveAgg, u"000000");
        host::LetturaEqRec32(handle, 4, 1, scheda.image(), 0);
        const int16_t stato = host::SpGetErcode();
        if (stato != host::ErcodeFatto && stato < host::ErcodeChiaveInesistente) {
            ui::messageBox(QStringLiteral("Errore nella lettura dei Dati Contabili del Formato ") + codice, titolo,
                           ui::Buttons::OK, ui::Icon::Information);
            continue;
        }
        const int32_t B = BottiglieFormato.value(l);
        if (tabelle.CapFormati[l - 1] != 100) {
            double P = 0;
            if (stato == host::ErcodeFatto && opzioni.RiStampa == QLatin1String("NO"))
                P = scheda.get(C::GiacenzaIniziale) + scheda.get(C::CarichiFornitore) +
                    scheda.get(C::CarichiInterni) + scheda.get(C::AltriCarichi);
            pagina.scrivi(colonna(codice, 0, 13) + u'|' + colonna(articolo_.get(A::DescrArt), 0, 36) + u'|' +
                          colonna(DepositoCorrente, 0, 4) + u'|' + colonna(vb::Str(P), 1, 18) + u'|' +
                          colonna(vb::Str(B), 1, 18) + u'|' + colonna(vb::Str(P + B), 1, 18) + u'|' +
                          colonna(QString(), 2, 18, 3) + u'|');
        }
        if (s.definitiva() && B != 0)
            posta(l, B);
    }
}

void Regimb::posta(int l, int32_t B)
{
    const QString codice = tabelle.CodFormati[l - 1];
    const auto rifiuta = [&](const QString& testo) {
        ui::beep();
        ui::messageBox(testo + codice, titolo, ui::Buttons::OK, ui::Icon::Information);
    };
    // The row: zero bytes, then the fields the library reads.
    QByteArray riga(400, '\0');
    const auto metti = [&](int offset, int larghezza, const QString& testo) {
        riga.replace(offset, larghezza, cp1252::encode(vb::padCut(testo, larghezza)));
    };
    metti(0, 3, DepositoCorrente);
    metti(3, 13, codice);
    metti(16, 8, UltimaData);
    metti(24, 3, QStringLiteral("261"));
    metti(27, 6, QStringLiteral("999999"));
    metti(33, 1, QStringLiteral("I"));
    metti(34, 15, Numero(B));
    metti(49, 15, QStringLiteral("0"));
    metti(64, 1, QStringLiteral("1"));
    metti(65, 6, QStringLiteral("000000"));
    metti(71, 6, QString());
    metti(77, 1, QStringLiteral("1"));
    metti(78, 1, QStringLiteral("1"));
    metti(79, 1, QStringLiteral("1"));
    metti(80, 4, QString());
    metti(84, 30, articolo_.get(A::DescrArt));
    metti(114, 30, articolo_.get(A::DescrArt2));
    metti(144, 1, QString());
    metti(145, 6, QStringLiteral("000000"));
    metti(151, 8, UltimaData);
    metti(159, 1, QStringLiteral("1"));
    metti(160, 5, QString());
    metti(165, 2, articolo_.get(A::UnMisPrinc));
    metti(167, 8, QStringLiteral("1"));
    metti(175, 36, QString());
    metti(211, 3, articolo_.get(A::CodIvaArt));
    metti(214, 19, QString());
    metti(312, 15, QStringLiteral("0"));
    metti(327, 12, QStringLiteral("1"));
    metti(339, 2, QString());
    metti(350, 37, QString());
    const QString rifiuto = QStringLiteral("Non e' stato possibile creare il movimento con la causale 261 per il Formato ");
    QString motivo;
    switch (registri::RegistraMovimento(handle, riga, PosInd, opzioni.FleggaSchedeArticoli == QLatin1String("SI"),
                                        &motivo)) {
    case registri::EsitoRegistrazione::Fatto:
        return;
    case registri::EsitoRegistrazione::Rifiutata:
        // Left out, with the library's reason; the other postings and the progressives go on.
        ui::beep();
        ui::messageBox(rifiuto + codice + (motivo.isEmpty() ? QString() : QStringLiteral("\r\n") + motivo), titolo,
                       ui::Buttons::OK, ui::Icon::Information);
        return;
    case registri::EsitoRegistrazione::NonScritta:
        ScritturaFallita = true;
        rifiuta(rifiuto);
        return;
    case registri::EsitoRegistrazione::NonRiletta:
        ScritturaFallita = true;
        rifiuta(QStringLiteral("Non e' stato possibile rileggere il movimento creato con la causale 261 per il Formato "));
        return;
    case registri::EsitoRegistrazione::NonMarcata:
        ScritturaFallita = true;
        rifiuta(QStringLiteral("Non e' stato possibile segnare il movimento creato con la causale 261 per il Formato "));
        return;
    }
}

}  // namespace cellarix::velmrbot
