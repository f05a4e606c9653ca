#include "VELMRBOT/Regimb.h"

#include "platform/host/RecordManager.h"
#include "platform/host/movimenti/Movimenti.h"
#include "platform/ui/Ui.h"
#include "registers/Campi.h"
#include "registers/Causali.h"
#include "registers/Movimento.h"
#include "registers/Progressivi.h"
#include "registers/Registrazioni.h"
#include "registers/Scansione.h"
#include "registers/Unita.h"
#include "shared/codec/Cp1252.h"
#include "shared/helpers/FormattaColonna.h"
#include "shared/helpers/MessaggiValidazione.h"
#include "shared/host/Depositi.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace cellarix::velmrbot {

namespace A = rec::RecAngart;
namespace M = rec::RecMovmag;
namespace C = rec::RecConart;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTratti = QStringLiteral("------|--------|--------|------------------------------|------------|------------|");

QString colonna(QString v, int16_t tipo, int16_t larghezza, int16_t decimali = 0)
{
    return FormattaColonna(v, tipo, larghezza, decimali);
}

double valore(QStringView t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

// Lines shorter than 131 characters are filled to 131 and closed with "|".
QString chiudiRiga(QString riga, QChar riempi = u' ')
{
    if (riga.size() < 131)
        riga = riga.leftJustified(131, riempi) + u'|';
    return riga;
}

void chiudi(RigaByte& riga)
{
    const qsizetype n = riga.size();
    if (n < 131) {
        riga.riempi(131 - n, ' ');
        riga.append('|');
    }
}

// The movement's causal as stored.
std::array<char, 3> causaleLetta(const rec::Record& mov)
{
    std::array<char, 3> c{};
    std::copy_n(mov.bytes(M::CodCausale).data(), 3, c.begin());
    return c;
}

// The beginning of a line beneath an entry: the number, date and document columns left blank.
const QString kSotto = QStringLiteral("      |        |        |");
constexpr char kSottoByte[] = "      |        |        |";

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
        // A capacity that is no number heads no column, and no bottle is counted in it.
        if (!std::isfinite(capacita))
            capienza.nonEntra(capacita, {u"Capacità", opzioni.NCarColonna}, [&] {
                return QStringLiteral("Il formato ") + f.get(A::CodArt).trimmed();
            });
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

int16_t Regimb::CercaFormato(float CodForm, const QString& codArt, bool* chiederebbe)
{
    const int16_t n = tabelle.CercaFormato(CodForm);
    if (n != 0 || CodForm == 0)
        return n;
    if (OkVinoSfuso != 0)
        OkVinoSfuso = 2;
    else if (chiederebbe)
        *chiederebbe = true;
    else
        registri::SegnalaFormatoSconosciuto(registri::FormatoSconosciuto::Avviso, codArt, titolo);
    return 0;
}

Regimb::Articolo Regimb::Articolo::di(const rec::Record& r, const QString& codice)
{
    Articolo a;
    a.image = r.image();
    a.codArt = codice;
    a.tv = r.get(A::GruppoMerc).toUpper() == QLatin1String("TV");
    a.formato = r.get(A::SottogruppoMerc).toUpper() == QLatin1String("FRM");
    a.sfuso = r.get(A::CodContrVendita).trimmed() == QLatin1String("SFUSO");
    a.capacita = r.get(A::Capacita);
    a.liber7 = r.get(A::ArtConfezione);
    a.liber8 = r.get(A::ContrSuCont);
    a.liber14 = r.get(A::PezziConfezione);
    a.confezioni = registri::Confezioni(a.liber7, a.liber8, a.liber14);
    a.perConfezione = valore(a.liber8) == 1 && a.liber14 >= 2;
    const QString gc = r.get(A::GradoColore);
    QString grado = gc.left(6);
    if (grado.startsWith(u' '))
        grado[0] = u'.';
    a.riga3 = colonna(grado + u' ' + gc.mid(6) + u' ' + r.get(A::TipoVino) + QString(5, u' ') + r.get(A::AnnoProd), 0,
                      30);
    return a;
}

const Regimb::Articolo* Regimb::articolo(QByteArrayView codice)
{
    auto it = articoli_.find(registri::chiaveByte(codice));
    if (it == articoli_.end()) {
        const QByteArray* letto = consultazioni.articolo(codice);
        it = articoli_.emplace(std::string(registri::chiaveByte(codice)),
                               letto ? std::optional(Articolo::di(rec::Record(A::type, *letto), registri::TestoCampo(codice).vista().toString()))
                                     : std::nullopt)
                 .first;
    }
    if (!it->second) {
        // As a read that found nothing leaves the article in hand: its other fields stay.
        articolo_.set(A::InizioRec, u" ");
        articolo_.setBytes(A::CodArt, codice);
        return nullptr;
    }
    articolo_.image() = it->second->image;
    corrente_ = &*it->second;
    capacita_ = corrente_->capacita;
    return corrente_;
}

void Regimb::verificaLetti()
{
    const quint64 g = consultazioni.generazione();
    if (g == generazione_)
        return;
    generazione_ = g;
    if (corrente_ != &tenuto_) {
        tenuto_ = *corrente_;
        corrente_ = &tenuto_;
    }
    articoli_.clear();
    righeCausali_.clear();
}

// A bulk wine unloaded with its bottles given: registered as a bottling. The bottle its second
// description gives (0: none); nothing when the movement is no such bottling.
std::optional<double> Regimb::vinoSfuso(const Articolo& art, const rec::Record& mov, int16_t tipoCausale) const
{
    if (!art.sfuso || tipoCausale != 2)
        return std::nullopt;
    const double scritta = bottigliaScritta(mov);
    if (opzioni.ColliSfuso != 0 || scritta != 0 || mov.get(M::ColliMov) != 0)
        return scritta;
    return std::nullopt;
}

// The bottle size the second description gives (three characters after the bottles).
double Regimb::bottigliaScritta(const rec::Record& mov) const
{
    const registri::TestoCampo t(registri::parte(mov.bytes(M::DescrMov2), opzioni.PosRiga + 10, 3));
    return valore(t.vista().trimmed());
}

// The bottle of a bulk-wine movement: as its second description gives it (scritta), else the
// litres per piece. The fraction is kept (to the litre's thousandth), so that a 0.75 l bottling
// finds its format.
float Regimb::capacitaSfuso(const rec::Record& mov, double scritta) const
{
    if (scritta != 0)
        return float(scritta);
    const double pezzi = mov.get(M::ColliMov);
    const double diviso = mov.get(M::QtaMov) / (pezzi != 0 ? pezzi : double(opzioni.ColliSfuso));
    if (!std::isfinite(diviso))
        return 0;
    return float(std::round(diviso * 1000) / 1000);
}

void Regimb::sfuso(float capacita)
{
    capacita_ = capacita;
    articolo_.set(A::Capacita, capacita);
}

float Regimb::chiaveFormato() const
{
    return corrente_->perConfezione ? float(corrente_->liber14) : capacita_;
}

const QString& Regimb::colonnaLitri(float l)
{
    return colonneLitri_(std::bit_cast<quint32>(l), [&] { return litri(l); });
}

const QString& Regimb::codaSotto(int primo, int ultimo, int larghezza)
{
    const quint64 chiave = (quint64(quint32(primo)) << 42) | (quint64(quint32(ultimo)) << 21) | quint32(larghezza);
    return code_(chiave, [&] {
        QString r = kSotto + QString(30, u' ') + u'|' + QString(12, u' ') + u'|' + QString(12, u' ') + u'|';
        for (int k = primo; k <= ultimo; ++k)
            r += QString(larghezza, u' ') + u'|';
        return chiudiRiga(r).mid(kSotto.size() + 30);
    });
}

const QByteArray& Regimb::codaSottoByte(int primo, int ultimo, int larghezza)
{
    const quint64 chiave = (quint64(quint32(primo)) << 42) | (quint64(quint32(ultimo)) << 21) | quint32(larghezza);
    return codeByte_(chiave, [&] { return cp1252::encode(codaSotto(primo, ultimo, larghezza)); });
}

const QByteArray& Regimb::colonnaLitriByte(float l)
{
    return colonneLitriByte_(std::bit_cast<quint32>(l), [&] { return cp1252::encode(colonnaLitri(l)); });
}

void Regimb::scriviSotto(QStringView testo, const QString& coda)
{
    registri::RigaElenco r;
    r << kSotto;
    r.colonna(testo, 0, 30);
    r << coda;
    r.in(sotto_);
    pagina.scrivi(sotto_);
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
    pannello_.emplace(form_.pannello);
    colonneNumeri_.clear();
    depositoByte_ = cp1252::encode(DepositoCorrente);
    // The register's character of the marks; 0 when the position is outside them.
    const auto segno = [&](const rec::Record& mov) {
        const QByteArrayView flag = mov.bytes(M::FlagRegistri);
        return PosInd >= 1 && PosInd <= flag.size() ? flag[PosInd - 1] : '\0';
    };
    const auto progresso = [&](const char* cosa, const rec::Record& mov) {
        (*pannello_)([&] {
            return QString::fromLatin1(cosa) + mov.get(M::CodArt) + QStringLiteral("n.doc.") + mov.get(M::NumDoc) +
                   u'/' + mov.get(M::TipoDocMov) + QStringLiteral(" del ") + colonna(mov.get(M::DataDocMov), 3, 6);
        });
    };

    // A. Start. A definitive print, holding the store, prints from what its scan kept as a test print
    // does, its marks kept to be written after the print in the store's order (read in the print's,
    // each would seek its movement at random).
    consultazioni.inizia(handle, unitaAperta);
    PMovMag = registri::UltimaRiga(ProgrDep);
    MovMagPre = 0;
    UltimaData.clear();
    ErroreLettura = false;
    ScritturaFallita = false;
    pagina.inizia();
    const bool StA4 = s.Formato_A4;

    // B. First pass: the movements of the deposit that belong to the register, silent by key 1 while
    // nothing would ask and no two lines tie (registers/Scansione.h).
    immagini.clear();
    // The marks and the fields after them are alike in most movements.
    immagini.condividiCode(M::FlagRegistri.offset);
    // A run that keeps what its scan read prints from the fields an entry reads of its movement
    // besides key 1, kept beside the line; a definitive one keeps the images too, in the store's
    // order, for its marks to be written over after the print.
    static_assert(M::StornoMov.offset + M::StornoMov.width == M::CodCausale.offset &&
                  M::DescrMov.offset + M::DescrMov.width == M::DescrMov2.offset);
    campi_ = registri::CampiMovimento{{M::StornoMov.offset, M::StornoMov.width + M::CodCausale.width},
                                      {M::Lotto.offset, M::Lotto.width},
                                      {M::CodClFo.offset, M::CodClFo.width},
                                      {M::DescrMov.offset, M::DescrMov.width + M::DescrMov2.width},
                                      {M::QtaMov.offset, M::QtaMov.width},
                                      {M::ColliMov.offset, M::ColliMov.width}};
    // And what a definitive print's card and mark read.
    if (s.definitiva()) {
        campi_.aggiungi({{M::ValoreMov.offset, M::ValoreMov.width}, {M::FlagRegistri.offset, M::FlagRegistri.width}});
        campi_.limita(registri::CampiMovimento::kLimiteConImmagini);
    }
    // Until an article is read, the one in hand is what the last run left.
    const QByteArray inMano = articolo_.image();
    const auto comeAllInizio = [&] {
        articolo_.image() = inMano;
        tenuto_ = Articolo::di(articolo_, articolo_.get(A::CodArt));
        corrente_ = &tenuto_;
        capacita_ = tenuto_.capacita;
    };
    rec::Record mov(M::type);
    using registri::EsitoScansione;
    const auto scansione = [&](bool muta) {
        OrdMovMag.clear();
        immagini.clear();
        MovMagPre = 0;
        articoli_.clear();
        comeAllInizio();
        generazione_ = consultazioni.generazione();
        generazioneScansione_ = generazione_;
        // The article in hand carries on into the print: a silent scan keeps the movements that read
        // one (the last that found it, and the last of all), last in the documents' order, so as to
        // leave in hand what a scan by documents leaves.
        registri::UltimoNeiDocumenti ultimaTrovata, ultimaLetta;
        bool chiederebbe = false;
        bool fine = false;
        // The article of a movement, with what a bulk wine's bottle makes of its capacity.
        const auto leggiArticolo = [&](const rec::Record& m, const registri::Causale& c) {
            const Articolo* art = articolo(m.bytes(M::CodArt));
            if (art && !art->tv) {
                OkVinoSfuso = 0;
                // A bulk wine registered as a bottling.
                if (const std::optional<double> scritta = vinoSfuso(*art, m, c.tipo)) {
                    OkVinoSfuso = 1;
                    sfuso(capacitaSfuso(m, *scritta));
                }
            }
            return art;
        };
        const auto movimento = [&] {
            // The deposit first, on the field's bytes: most movements of a company are not this
            // register's, and are left without decoding anything.
            if (!registri::uguale(mov.bytes(M::CodDep), DepositoCorrente))
                return;
            const char flag = segno(mov);
            if (flag == 'S' && opzioni.RiStampa == QLatin1String("NO"))
                return;
            verificaLetti();
            progresso("  Esame Movimento ", mov);
            const std::optional<registri::Causale> letta =
                consultazioni.causaleInScansione(mov.bytes(M::CodCausale), muta);
            if (!letta) {
                chiederebbe = true;
                return;
            }
            const registri::Causale& c = *letta;
            DesCau = c.DesCau;
            TpCaus = registri::TestoTipo(c.tipo);
            if (c.tipo == registri::CausaleInterrotta) {
                fine = true;
                return;
            }
            if (c.tipo == 0)
                return;
            const QByteArrayView codArt = mov.bytes(M::CodArt);
            const bool commento = registri::senzaSpazi(codArt) == "-C" && mov.get(M::CodClFo) == 0;
            // A bulk wine registered as a bottling counts with causal "245".
            QByteArrayView causale = mov.bytes(M::CodCausale);
            if (!commento) {
                const Articolo* art = leggiArticolo(mov, c);
                if (muta) {
                    ultimaLetta.proponi(mov.image());
                    if (art)
                        ultimaTrovata.proponi(mov.image());
                }
                if (!art)
                    return;
                if (art->tv) {
                    if (art->formato && flag != 'S' && flag != 's') {
                        if (muta) {
                            chiederebbe = true;
                            return;
                        }
                        ui::beep();
                        const QString causale = mov.get(M::CodCausale);
                        const bool rettifica = causale == QLatin1String("261") || causale == QLatin1String("262");
                        const QString testo =
                            QStringLiteral("Il movimento di magazzino sottoindicato non è ammesso") + kCrLf +
                            QStringLiteral("in quanto si riferisce ad un Formato:") + kCrLf +
                            QStringLiteral("Articolo          :") + art->codArt.trimmed() + kCrLf +
                            QStringLiteral("Documento n.:") + mov.get(M::NumDoc) + mov.get(M::TipoDocMov) +
                            QStringLiteral(" del ") + colonna(mov.get(M::DataDocMov), 3, 6) + kCrLf +
                            QStringLiteral("Causale         : ") + causale + u' ' + DesCau + kCrLf +
                            QStringLiteral("Prendere nota degli estremi del movimento e provvedere a") + kCrLf +
                            (rettifica ? QStringLiteral("verificarne la coerenza.Il movimento verrà scartato.")
                                       : QStringLiteral("eliminarlo da Movimenti magazzino. Il movimento verrà scartato.")) +
                            kCrLf + kCrLf + QStringLiteral("Prosegui nella elaborazione ?");
                        if (ui::messageBox(testo, QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None) ==
                            ui::Answer::No)
                            fine = true;
                    }
                    return;
                }
                if (OkVinoSfuso != 0)
                    causale = "245";
                if ((causale != "245" && causale != "250") || capacita_ == 0)
                    return;
                if (CercaFormato(chiaveFormato(), art->codArt, muta ? &chiederebbe : nullptr) == 0 && OkVinoSfuso == 0)
                    return;
            }
            if (causale != "245" && causale != "250")
                return;
            if (muta ? !registri::DifettoMovimento(mov).isEmpty() : !registri::MovimentoStampabile(mov, titolo)) {
                chiederebbe = muta;
                return;
            }
            const double numero = registri::numeroCampo(mov.bytes(M::DataReg));
            if (numero < DataIniziale)
                ++MovMagPre;
            if (numero >= DataIniziale && numero <= DataFinale) {
                if (tieniImmagini) {
                    campi_.accoda(OrdMovMag, mov);
                    if (s.definitiva())
                        immagini.aggiungi(mov.image());
                } else {
                    registri::AccodaChiaveMovimento(OrdMovMag, mov);
                }
            }
        };
        const auto esamina = [&] {
            movimento();
            return registri::DopoMovimento(chiederebbe, fine);
        };
        const auto letturaFallita = [&](int16_t codice) {
            ui::messageBox(QStringLiteral("Errore ") + Numero(codice) +
                               QStringLiteral(" nel ciclo di lettura dei movimenti di magazzino"),
                           titolo, ui::Buttons::OK, ui::Icon::Information);
            ErroreLettura = true;
            return EsitoScansione::Finita;
        };
        const EsitoScansione esito = registri::ScorriMovimenti(
            handle, mov, muta, OrdMovMag, registri::LunghezzaChiaveMovimento, esamina, letturaFallita);
        if (esito == EsitoScansione::Finita && muta) {
            // In hand, what the last movement by documents that read an article left: the last that
            // found one, then a later one that found none (which leaves only its code).
            comeAllInizio();
            if (!ultimaTrovata.immagine().isEmpty()) {
                const rec::Record m(M::type, ultimaTrovata.immagine());
                if (const std::optional<registri::Causale> c =
                        consultazioni.causaleSenzaDomanda(m.bytes(M::CodCausale)))
                    leggiArticolo(m, *c);
                else
                    articolo(m.bytes(M::CodArt));
            }
            if (ultimaLetta.immagine() != ultimaTrovata.immagine())
                articolo(rec::Record(M::type, ultimaLetta.immagine()).bytes(M::CodArt));
        }
        return esito;
    };
    const EsitoScansione esito = scansione(true);
    if ((esito == EsitoScansione::DaRifare ? scansione(false) : esito) == EsitoScansione::Uscita)
        return;
    // A definitive print never marks or posts a partial set of the period.
    if (ErroreLettura && s.definitiva())
        return;

    // C. The printed blocks; wherever they stop, what they marked is written.
    const int n = ColonneFormato();
    bool chiesto = false;
    marche_.clear();
    if (s.definitiva())
        marche_.reserve(OrdMovMag.size());
    [&] {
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
    }();
    if (capienza.rifiutata()) {
        marche_.clear();
    } else if (s.definitiva()) {
        marche_.prendiChiavi(OrdMovMag, immagini);
        scriviMarche(mov);
    }
}

bool Regimb::secondaPassata(const Selezioni& s, bool StA4, int Ciclo, const Blocco& b, bool& rinviati, bool& chiesto)
{
    rec::Record mov(M::type);
    int16_t formato = 0;
    // The causals' lines end as the block's columns do.
    righeCausali_.clear();
    for (qsizetype i = 0; i < OrdMovMag.size(); ++i) {
        const QByteArrayView riga = OrdMovMag.byteAt(i);
        if (riga.endsWith('*'))
            continue;
        // The lines lie in the order they came, not in this one: what comes next is fetched while this prints.
        registri::AnticipaArrivi(OrdMovMag, i, tieniImmagini && s.definitiva() ? &immagini : nullptr);
        verificaLetti();
        // D.2 The movement as it stands now.
        if (tieniImmagini && generazione_ == generazioneScansione_) {
            if (!campi_.riprendi(OrdMovMag, i, mov))
                immagini.copia(OrdMovMag.arrivo(i), mov.image());
        } else if (!registri::RileggiMovimento(handle, riga, mov)) {
            ui::messageBox(QStringLiteral("Errore nella lettura dei Movimenti di magazzino "), titolo, ui::Buttons::OK,
                           ui::Icon::Information);
            return true;
        }
        (*pannello_)([&] {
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
        const registri::Causale c = consultazioni.causaleVerificata(mov.bytes(M::CodCausale));
        DesCau = c.DesCau;
        TpCaus = registri::TestoTipo(c.tipo);
        OkArtVendita = 0;
        OkVinoSfuso = 0;
        // D.6 Article and format.
        const QByteArrayView codArt = mov.bytes(M::CodArt);
        // The causal as stored, before a bulk wine's becomes "245".
        const std::array<char, 3> letta = causaleLetta(mov);
        if (const Articolo* art = articolo(codArt)) {
            if (const std::optional<double> scritta = vinoSfuso(*art, mov, c.tipo)) {
                OkVinoSfuso = 1;
                OkArtVendita = *scritta != 0 ? 1 : 2;
                sfuso(capacitaSfuso(mov, *scritta));
                TpCaus = registri::TestoTipo(1);
                mov.setBytes(M::CodCausale, "245");
            }
            formato = CercaFormato(chiaveFormato(), art->codArt);
        }
        // D.7 Reversal.
        const bool storno = registri::numeroCampo(mov.bytes(M::StornoMov)) == 1;
        if (storno)
            DesCau = QStringLiteral("Storno ") + DesCau;
        // D.8 A4: the formats beyond the eighth go to the second block.
        if (StA4) {
            if (Ciclo == 1 && formato > 8) {
                rinviati = true;
                continue;
            }
            OrdMovMag.sostituisci(i, cp1252::decode(riga) + u'*');
        }
        // D.9 Entry, marks.
        const bool commento = registri::senzaSpazi(codArt) == "-C";
        if (!commento && !registri::NumeroRigaDisponibile(PMovMag, titolo))
            return false;
        const double Q = stampaVoce(s, mov, formato, b, commento, c.letta ? QByteArrayView(letta.data(), 3) : QByteArrayView(), storno);
        if (capienza.rifiutata())
            return false;
        if (s.definitiva())
            marca(mov, Q, tieniImmagini ? OrdMovMag.arrivo(i) : -1);
    }
    return true;
}

// --- entry and marks -------------------------------------------------------------------------------

const QByteArray& Regimb::rigaCausale(const rec::Record& mov, QByteArrayView letta, bool storno, const QString& coda)
{
    const auto riga = [&] {
        QString r = kSotto;
        AccodaColonna(r, colonna(mov.get(M::CodCausale), 0, 4) + colonna(DesCau, 0, 26), 0, 30);
        return cp1252::encode(r + coda);
    };
    // A causal not read gives its question again: its line is not kept.
    if (letta.isEmpty()) {
        testoCausale_ = riga();
        return testoCausale_;
    }
    // The causal printed (a bulk wine's is "245"), the one read, and the reversal.
    const QByteArrayView stampata = mov.bytes(M::CodCausale);
    std::string k(stampata.data(), std::size_t(stampata.size()));
    k.append(letta.data(), std::size_t(letta.size()));
    k.push_back(storno ? '1' : '0');
    auto it = righeCausali_.find(k);
    if (it == righeCausali_.end())
        it = righeCausali_.emplace(std::move(k), riga()).first;
    return it->second;
}

const QByteArray& Regimb::colonnaNumero(double q, int16_t larghezza)
{
    return colonneNumeri_(std::bit_cast<quint64>(q), [&] {
        RigaByte r;
        r.colonna(numero(q), 1, larghezza);
        return r.vista().toByteArray();
    });
}

const QString& Regimb::numero(double q)
{
    return numeri_(std::bit_cast<quint64>(q), [&] { return Numero(q); });
}

double Regimb::stampaVoce(const Selezioni& s, const rec::Record& mov, int16_t formato, const Blocco& b, bool commento,
                          QByteArrayView causaleLetta, bool storno)
{
    using registri::TestoCampo;
    const Articolo& art = *corrente_;
    const double qta = mov.get(M::QtaMov);
    double Q = storno ? -qta : qta;
    Q = art.confezioni(Q);
    const float chiave = chiaveFormato();
    const bool imbottigliamento = mov.bytes(M::CodCausale) == "245";
    const QByteArrayView desc2 = mov.bytes(M::DescrMov2);
    const int16_t w = opzioni.NCarColonna;
    const auto capacita = [&](int k) { return k >= 1 && k <= PFormati() ? double(tabelle.CapFormati[k - 1]) : 0.0; };
    // The bottles the second description gives.
    const auto bottiglieScritte = [&] { return TestoCampo(registri::parte(desc2, opzioni.PosRiga - 1, 9)); };

    RigaByte& riga = riga_;
    riga.clear();
    if (commento) {
        riga.append(QByteArrayView(kSottoByte));
    } else {
        ++PMovMag;
        registri::AccodaInizioMovimento(riga, PMovMag, mov.bytes(M::DataDocMov), mov.bytes(M::NumDoc));
        riga.append(mov.bytes(M::TipoDocMov));
        riga.append('|');
        const QByteArrayView dataReg = mov.bytes(M::DataReg);
        if (registri::confronta(dataReg, UltimaData) > 0)
            UltimaData = TestoCampo(dataReg).vista().toString();
    }
    registri::AccodaCampo(riga, mov.bytes(M::DescrMov), 0, 30);
    riga.append('|');

    // Litres bottled, processing loss; the bottles counted for the summary. A comment row shows none.
    static const QString vuota(12, u' ');
    const QString* imbottigliati = &vuota;
    const QString* calo = &vuota;
    float colonne[2] = {};  // the litres of the two columns that show them
    bool conLitri[2] = {};
    float litriImbottigliati = 0;
    float litriCalo = 0;
    if (!commento && TpCaus == QLatin1String("1") && qta != 0) {
        if (OkArtVendita != 0) {
            litriImbottigliati = float(Q);
            imbottigliati = &colonnaLitri(litriImbottigliati);
            colonne[0] = litriImbottigliati;
            conLitri[0] = true;
            if (formato > 0 &&
                !contaBottiglie(formato,
                                OkArtVendita == 1 ? std::trunc(valore(bottiglieScritte().vista().trimmed()))
                                                  : double(mov.get(M::ColliMov)),
                                mov))
                return Q;
        } else if (formato > 0) {
            litriImbottigliati = float(Q * capacita(formato));
            imbottigliati = &colonnaLitri(litriImbottigliati);
            colonne[0] = litriImbottigliati;
            conLitri[0] = true;
            if (!contaBottiglie(formato, std::round(Q), mov))
                return Q;
        }
    }
    if (!commento && TpCaus == QLatin1String("2") && qta != 0 && formato > 0) {
        litriCalo = float(Q * capacita(formato));
        calo = &colonnaLitri(litriCalo);
        colonne[1] = litriCalo;
        conLitri[1] = true;
    }
    // A number its column cannot hold: a definitive print stops before the line (the caller asks).
    const auto cape = [&](QStringView fatta, const auto& valore, QStringView colonna) {
        return s.Solo_Riepilogo || capienza.stampa(fatta, valore, {colonna, int16_t(fatta.size())},
                                                   [&] { return registri::NomeMovimento(mov); });
    };
    if (!cape(*imbottigliati, double(litriImbottigliati), u"Sfuso Litri Imbottigl.") ||
        !cape(*calo, double(litriCalo), u"Calo di Lavorazione"))
        return Q;
    for (int k = 0; k < 2; ++k) {
        if (conLitri[k])
            riga.append(QByteArrayView(colonnaLitriByte(colonne[k])));
        else
            riga.riempi(12, ' ');
        riga.append('|');
    }
    for (int k = b.primo; k <= b.ultimo; ++k) {
        if (!commento && capacita(k) == chiave && imbottigliamento && qta != 0) {
            // fatte: the column's bytes when made before.
            const auto colonnaFormato = [&](QStringView testo, const QByteArray* fatte = nullptr) {
                if (fatte)
                    riga.append(QByteArrayView(*fatte));
                else
                    riga.colonna(testo, 1, w);
                const QByteArrayView fatta = riga.vista().last(qMin<qsizetype>(w, riga.size()));
                return !fatta.startsWith('*') || cape(cp1252::decode(fatta), testo,
                                                      QStringLiteral("Formato ") + tabelle.CodFormati[k - 1].trimmed());
            };
            bool entra = true;
            if (OkArtVendita == 1)
                entra = colonnaFormato(bottiglieScritte().vista().trimmed());
            else if (OkArtVendita == 2)
                entra = colonnaFormato(QString::number(mov.get(M::ColliMov)));
            else
                entra = colonnaFormato(numero(Q), &colonnaNumero(Q, w));
            if (!entra)
                return Q;
        } else {
            riga.riempi(w, ' ');
        }
        riga.append('|');
    }
    if (s.Solo_Riepilogo)
        return Q;
    chiudi(riga);
    pagina.scrivi(riga.vista());
    if (commento)
        return Q;

    // Continuation lines.
    const QByteArrayView lotto = registri::senzaSpazi(mov.bytes(M::Lotto));
    if (!lotto.isEmpty()) {
        // Made of the lot's bytes: its description column is "Lotto N.: " and the lot, cut or
        // padded to 30.
        constexpr qsizetype kDopo = 30 - 10;
        riga.clear();
        riga.append(QByteArrayView(kSottoByte));
        riga.append(QByteArrayView("Lotto N.: "));
        riga.append(lotto.first(qMin(lotto.size(), kDopo)));
        riga.riempi(kDopo - lotto.size(), ' ');
        riga.append(QByteArrayView(codaSottoByte(1, ColonneFormato(), 5)));
        pagina.scrivi(riga.vista());
    }
    pagina.scrivi(QByteArrayView(rigaCausale(mov, causaleLetta, storno, codaSotto(b.primo, b.ultimo, w))));
    if (s.Stampa_Riga3)
        scriviSotto(art.riga3, codaSotto(b.primo, b.ultimo, 5));
    if (OkVinoSfuso == 2) {
        // The capacity has at most three decimals: taken as such, 33 l of 0.33 l bottles are 100.
        const double cap = std::round(double(capacita_) * 1000) / 1000;
        const double bottiglie = cap != 0 ? vb::Int(qta / cap) : 0;
        scriviSotto(QStringLiteral("Imbottigliato") + colonna(vb::Str(bottiglie), 1, 4) + QStringLiteral(" Bt da") +
                        colonna(vb::StrSingle(float(cap)), 1, 4) + QStringLiteral(" Lt"),
                    codaSotto(b.primo, b.ultimo, w));
    }
    return Q;
}

bool Regimb::contaBottiglie(int16_t formato, double bottiglie, const rec::Record& mov)
{
    int64_t& totale = BottiglieFormato[formato];
    const int64_t prima = totale;
    if (registri::SommaConteggio(totale, bottiglie)) [[likely]]
        return true;
    const auto chi = [&] { return registri::NomeMovimento(mov); };
    // Past 64 bits the sum has more digits than the column: its cell is all "*".
    const QString somma = sommaEsatta({std::trunc(bottiglie)}, prima);
    if (somma.isEmpty())
        return capienza.nonEntra(double(prima) + bottiglie, {u"Totale Carico", 18}, chi);
    return capienza.stampa(colonna(somma, 1, 18), somma, {u"Totale Carico", 18}, chi);
}

// The run's unit holds the store's write lock, and a mark that cannot be written leaves the run
// stored not at all (ScritturaFallita): the card and the mark each stand alone, with no transaction
// of their own. The cards are brought up to date as the print goes, so that their sums keep its
// order; the marks go after it, in the store's order, onto the flags as the movement is stored (a
// bulk wine's with the causal it was stored with, not the "245" it printed with).
void Regimb::marca(const rec::Record& mov, double Q, qsizetype immagine)
{
    // Position 1 says the card holds the movement: set only when it does or there is no card; a bulk
    // wine's card is not touched.
    bool schede = false;
    if (opzioni.FleggaSchedeArticoli == QLatin1String("SI") && registri::PrimoFlagRegistri(mov) != 'S') {
        if (OkArtVendita != 0) {
            schede = true;
        } else {
            static const rec::Record vuota(C::type);
            rec::Record scheda = vuota;
            scheda.setBytes(C::InizioRec, " ");
            scheda.setBytes(C::CodDep, depositoByte_);
            // A code of plain ASCII is its bytes as text: written without a text of it.
            const QByteArrayView codice = mov.bytes(M::CodArt);
            if (cp1252::isAscii(codice))
                scheda.setBytes(C::CodArt, codice);
            else
                scheda.set(C::CodArt, mov.get(M::CodArt));
            scheda.setBytes(C::ChiaveAgg, "000000");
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
    marche_.aggiungi(mov, immagine, schede ? 'S' : ' ');
}

void Regimb::scriviMarche(rec::Record& mov)
{
    marche_.scrivi(handle, mov, [&](bool letto, char schede) {
        if (letto) {
            QByteArray flag = registri::FlagRegistri(mov);
            if (schede == 'S')
                flag[0] = 'S';
            flag[PosInd - 1] = 'S';
            if (registri::RiscriviFlag(handle, mov, flag))
                return true;
        }
        ScritturaFallita = true;
        ui::messageBox(QStringLiteral("Errore nella lettura dei Movimenti di magazzino "), titolo, ui::Buttons::OK,
                       ui::Icon::Information);
        return false;
    });
}

// --- summary and postings --------------------------------------------------------------------------

}  // namespace cellarix::velmrbot
