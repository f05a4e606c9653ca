#include "VELMEXPO/Esporta.h"

#include "VELMEXPO/Formati.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/PuntoDiArresto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/ErroreSub.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/DocumentRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/PriceCodeRecords.h"
#include "shared/records/TableRecords.h"
#include "shared/text/VbText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace cellarix::velmexpo {

namespace F = rec::RecTFattu;
namespace B = rec::RecTBolle;
namespace M = rec::RecMovmag;
namespace A = rec::RecAngart;
namespace C = rec::RecClifor;
namespace N = rec::RecAnagra;
namespace S = rec::RecSede;
namespace I = rec::RecCodIva;
namespace P = rec::RecTPagame;
namespace T = rec::RecProvvT;
namespace G = rec::RecProvvG;

namespace {

const QString kTitolo = QStringLiteral("Trasferimento documenti ");

// A text field's characters without the blanks around them, right-aligned in larghezza as
// AccodaDestra aligns them.
void accodaDestraSenzaSpazi(QString& riga, QByteArrayView campo, int larghezza)
{
    if (!cp1252::isAscii(campo)) {
        AccodaDestra(riga, cp1252::decode(campo).trimmed(), larghezza);
        return;
    }
    const auto spazio = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!campo.isEmpty() && spazio(campo.front()))
        campo = campo.sliced(1);
    while (!campo.isEmpty() && spazio(campo.back()))
        campo.chop(1);
    if (campo.size() < larghezza)
        riga.resize(riga.size() + larghezza - campo.size(), QLatin1Char(' '));
    else
        campo = campo.last(larghezza);
    riga.append(QLatin1StringView(campo.data(), campo.size()));
}

// The characters of a text field between the blanks around it.
qsizetype lunghezzaSenzaSpazi(QByteArrayView campo)
{
    const auto spazio = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype i = 0, j = campo.size();
    while (i < j && spazio(campo[i]))
        ++i;
    while (j > i && spazio(campo[j - 1]))
        --j;
    return j - i;
}

// GG/MM/AAAA as AAAAMMGG, checking nothing.
QString RovesciaDataTesto(const QString& d)
{
    return d.mid(6, 4) + d.mid(3, 2) + d.mid(0, 2);
}

QString sei(double v)
{
    return vb::Format(v, u"000000");
}

// A count as the sign-position conversion writes it: a blank before it.
QString conta(int32_t n)
{
    return vb::Str(n);
}

void informa(const QString& testo)
{
    ui::messageBox(testo, kTitolo, ui::Buttons::OK, ui::Icon::Information);
}

ErroreEsecuzione erroreFile(int32_t n)
{
    static const QHash<int32_t, QString> testi = {
        {61, QStringLiteral("Disco pieno")},
        {70, QStringLiteral("Permesso negato")},
        {76, QStringLiteral("Impossibile trovare il percorso")},
    };
    return ErroreEsecuzione(n, testi.value(n));
}

}  // namespace

QString ControllaNomeFile(const QString& nomeWindows)
{
    const QString nome = nomeWindows.trimmed();
    for (QChar c : nome)
        if (c.unicode() < 0x20)
            throw erroreFile(76);
    if (nome.isEmpty() || nome.endsWith(QLatin1Char('\\')) || nome.endsWith(QLatin1Char('/')))
        throw erroreFile(76);
    const QString percorso = win::resolvePath(nome);
    const QFileInfo info(percorso);
    if (info.isDir() || !info.dir().exists())
        throw erroreFile(76);
    return percorso;
}

Esportazione::Esportazione(qintptr h, const Concessionario& p, const Selezioni& s, QString FileParametri,
                           std::function<void(QString&)> elenco)
    : h_(h), p_(p), s_(s), FileParametri_(std::move(FileParametri)), elenco_(std::move(elenco)),
      RecTFattu(F::type), RecTBolle(B::type), RecMovmag(M::type), RecAngart(A::type), RecClifor(C::type),
      RecAnagra(N::type), RecSede(S::type), RecCodIva(I::type), RecTPagame(P::type), RecProvvT(T::type),
      RecProvvG(G::type)
{
}

Esportazione::~Esportazione() = default;

// ---- readers ----

QString Esportazione::Zona_Cli(const QString& codclfoc)
{
    RecClifor.set(C::TipoClFo, u"C");
    RecClifor.set(C::CodClienteAna, codclfoc);
    if (host::LetturaEqRec32(h_, host::file::CLIFOR, 1, RecClifor.image(), 0) > 0 && host::SpGetErcode() == 0)
        return RecClifor.get(C::ZonaCli);
    return QStringLiteral("\"");
}

bool Esportazione::Leggi_Cliente(const QString& codclfoc)
{
    RecClifor.set(C::TipoClFo, u"C");
    RecClifor.set(C::CodClienteAna, sei(vb::ValOZero(codclfoc)));
    return host::LetturaEqRec32(h_, host::file::CLIFOR, 1, RecClifor.image(), 0) > 0 && host::SpGetErcode() == 0;
}

QString Esportazione::LeggiAnagrafica(const QString& codclfoc)
{
    RecAnagra.set(N::CodClienteAna, codclfoc);
    if (host::LetturaEqRec32(h_, host::file::ANAGRA, 1, RecAnagra.image(), 0) > 0 && host::SpGetErcode() == 0)
        return RecAnagra.get(N::RagioneSociale);
    // The name and address of a party that is missing are written blank.
    RecAnagra = rec::Record(N::type);
    return QStringLiteral("Anagrafica non presente in archivio");
}

void Esportazione::LeggiPagamento(const QString& CodPag)
{
    RecTPagame.set(P::CodPagamento, CodPag);
    if (host::LetturaEqRec32(h_, host::file::TPAGAME, 1, RecTPagame.image(), 0) <= 0 || host::SpGetErcode() != 0)
        RecTPagame.set(P::DescrPagamento, u"");
}

void Esportazione::ControllaArticolo(const QString& codice)
{
    RecAngart.set(A::InizioRec, u" ");
    RecAngart.set(A::CodArt, codice);
    if (host::LetturaEqRec32(h_, host::file::ANGART, 1, RecAngart.image(), 0) > 0 && host::SpGetErcode() == 0)
        return;
    ui::beep();
    ui::messageBox(QStringLiteral("Attenzione, L'articolo ") + codice + QStringLiteral(" non esiste."));
    RecAngart.set(A::DescrArt, u"");
    RecAngart.set(A::CodVuoto, u"");
}

bool Esportazione::LeggiArticolo(const QString& codice)
{
    RecAngart.set(A::InizioRec, u" ");
    RecAngart.set(A::CodArt, codice);
    return host::LetturaEqRec32(h_, host::file::ANGART, 1, RecAngart.image(), 0) > 0 && host::SpGetErcode() == 0;
}

void Esportazione::LeggiRecTIva(const QString& codice)
{
    RecCodIva.set(I::InizioRec, u" ");
    RecCodIva.set(I::CodTabella, u"CI ");
    RecCodIva.set(I::CodIvaTab, codice);
    if (host::LetturaEqRec32(h_, host::file::TABCOM, 1, RecCodIva.image(), 0) <= 0 || host::SpGetErcode() != 0) {
        RecCodIva.set(I::DescrIva, u"");
        RecCodIva.set(I::Aliquota, 0);
    }
}

QString Esportazione::LeggiSediClFo(const QString& codclfoc, const QString& IndSede, const QString& codsede)
{
    RecSede.set(S::CodClienteAna, codclfoc);
    RecSede.set(S::IndSede, IndSede);
    RecSede.set(S::CodSede, codsede);
    if (host::LetturaEqRec32(h_, host::file::SEDI_DIVERSE, 1, RecSede.image(), 0) <= 0 || host::SpGetErcode() != 0) {
        const rec::Record vuoto(S::type);
        RecSede = vuoto;
        return QStringLiteral("000000");
    }
    const int tracciato = int(vb::ValOZero(p_.CodiceTracciato));
    return tracciato == 2 || tracciato == 5 ? RecSede.get(S::FaxSede) : RecSede.get(S::TelefonoSede);
}

// ---- one document ----

void Esportazione::aggiungi(const QString& riga, bool elencata)
{
    righeF_ << riga;
    if (elencata && !s_.NoStampa)
        elencoDoc_ << riga;
}

void Esportazione::aggiungiR(const QString& riga)
{
    righeR_ << riga;
}

int32_t Esportazione::puntoVendita(const QString& codice)
{
    if (!indicePunti_) {
        indicePunti_.emplace();
        for (int i = p_.MaxCli; i >= 0; --i)
            indicePunti_->insert(p_.PuntoVenditaVastro[size_t(i)].mid(6), i);
    }
    return indicePunti_->value(codice, -1);
}

QString Esportazione::numeroDoc() const
{
    return fattura_ ? RecTFattu.get(F::NumFat) : RecTBolle.get(B::NumBol);
}

namespace {

// A row's number as the text conversion reads its three characters.
int numeroRiga(const rec::Record& m)
{
    const QByteArrayView b = m.bytes(M::RigaDocOrig);
    if (std::all_of(b.begin(), b.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return (b[0] - '0') * 100 + (b[1] - '0') * 10 + (b[2] - '0');
    return m.get(M::RigaDocOrig).toInt();
}

// Whether a row's number is n written with three digits.
bool rigaNumero(const rec::Record& m, int n)
{
    const QByteArrayView b = m.bytes(M::RigaDocOrig);
    return b[0] == '0' + n / 100 && b[1] == '0' + n / 10 % 10 && b[2] == '0' + n % 10;
}

// Whether the row's article is the code "-" followed by that letter: a comment ("-C") or a
// description ("-D") row.
bool articoloSpeciale(const rec::Record& m, char lettera)
{
    const QByteArrayView b = m.bytes(M::CodArt);
    return b[0] == '-' && b[1] == lettera && std::all_of(b.begin() + 2, b.end(), [](char c) { return c == ' '; });
}

// Text put into a field of the rows' key start as setting the field would put it: cut at its
// width, padded with blanks.
template <const rec::RecordType* T, int O, int W>
void metti(QByteArray& chiave, rec::Field<T, rec::FieldKind::Text, O, W, 1>, QByteArrayView testo)
{
    static_assert(O >= 51 && O + W <= 82);
    char* p = chiave.data() + (O - 51);
    const qsizetype n = std::min<qsizetype>(testo.size(), W);
    if (n > 0)
        std::memcpy(p, testo.data(), size_t(n));
    std::memset(p + n, ' ', size_t(W - n));
}

// A header field's bytes as reading and setting its text gives them back.
template <class Campo>
void mettiCampo(QByteArray& chiave, Campo campo, QByteArrayView byte)
{
    if (cp1252::isAscii(byte))
        metti(chiave, campo, byte);
    else
        metti(chiave, campo, cp1252::encode(cp1252::decode(byte)));
}

}  // namespace

QByteArray Esportazione::prefissoRighe() const
{
    QByteArray k(82 - 51, ' ');  // key 2 up to the row number
    const QByteArray data = QByteArray::number(fattura_ ? RecTFattu.get(F::DataFat) : RecTBolle.get(B::DataBol));
    if (fattura_) {
        metti(k, M::DepDocOrig, depositoFatture_);
        mettiCampo(k, M::TipoDocOrig, RecTFattu.bytes(F::SerieFat));
        mettiCampo(k, M::NumDocOrig, RecTFattu.bytes(F::NumFat));
        metti(k, M::SerieDocOrig, "F");
        mettiCampo(k, M::CodCausale, RecTFattu.bytes(F::CausaleFat));
    } else {
        mettiCampo(k, M::DepDocOrig, RecTBolle.bytes(B::DepBol));
        mettiCampo(k, M::TipoDocOrig, RecTBolle.bytes(B::SerieBol));
        mettiCampo(k, M::NumDocOrig, RecTBolle.bytes(B::NumBol));
        mettiCampo(k, M::SerieDocOrig, RecTBolle.bytes(B::TipoDocBol));
        mettiCampo(k, M::CodCausale, RecTBolle.bytes(B::CausaleBol));
    }
    metti(k, M::DataDocOrig, data);
    metti(k, M::DataDocOrig2, data);
    metti(k, M::StornoMov, "0");
    return k;
}

// The rows of the documents a run exports, read in one forward scan of key 2 instead of a
// positioned read and a few short reads per document. The documents come in the order of their
// own key, which need not be their rows' order: rows met on the way to one document are kept for
// theirs until used. Past a long stretch of other documents' rows, a positioned read of the next
// document costs less than reading on.
class LettoreRighe {
public:
    LettoreRighe(qintptr h, std::vector<QByteArray> prefissi) : h_(h), m_(M::type)
    {
        std::sort(prefissi.begin(), prefissi.end());
        for (QByteArray& p : prefissi) {
            if (!attesi_.empty() && attesi_.back().first == p)
                ++attesi_.back().second;
            else
                attesi_.emplace_back(std::move(p), 1);
        }
    }

    // The images of the document's rows, one after another; nullopt when the document must read
    // them itself (one not announced, or once the store failed).
    std::optional<QByteArray> righe(const QByteArray& prefisso)
    {
        while (!guasto_) {
            const auto it = pronte_.find(prefisso);
            if (it != pronte_.end()) {
                const QByteArray r = it->first;
                if (--it->second == 0)
                    pronte_.erase(it);
                return r;
            }
            if (prossimo_ >= attesi_.size() || prefisso < attesi_[prossimo_].first)
                return std::nullopt;
            if (!chiudiProssimo()) {
                guasto_ = true;
                pronte_.clear();
            }
        }
        return std::nullopt;
    }

private:
    static constexpr int saltoMassimo = 64;

    bool errore() const
    {
        const int16_t codice = host::SpGetErcode();
        return codice != host::ErcodeFatto && codice != host::ErcodeFineLettura;
    }

    // Reads the rows of the next announced document and keeps them for it.
    bool chiudiProssimo()
    {
        const QByteArray& p = attesi_[prossimo_].first;
        QByteArray& immagine = m_.image();
        QByteArray raccolte;
        int saltate = 0;
        while (!fineFile_) {
            if (!posizionato_) {
                immagine.replace(51, p.size(), p);
                posizionato_ =
                    host::LetturaFirstRec32(h_, host::file::MOVMAG, 2, immagine, cp1252::decode(p), int16_t(p.size()), 0) > 0;
                if (errore())
                    return false;
                if (!posizionato_)
                    break;
            }
            const int confronto = std::memcmp(immagine.constData() + 51, p.constData(), size_t(p.size()));
            if (confronto > 0)
                break;
            if (confronto == 0) {
                // Room for a few rows at once: appending alone copies the rows so far each time.
                if (raccolte.capacity() < raccolte.size() + immagine.size())
                    raccolte.reserve(std::max<qsizetype>(raccolte.capacity() * 2, immagine.size() * 8));
                raccolte.append(immagine);
            } else if (++saltate > saltoMassimo) {
                posizionato_ = false;
                continue;
            }
            posizionato_ = host::LetturaNextRec32(h_, host::file::MOVMAG, immagine, 2, QString(), 0, 0) > 0;
            if (errore())
                return false;
            // At the end of the file no document after this one has rows.
            fineFile_ = !posizionato_;
        }
        pronte_.insert(p, {raccolte, attesi_[prossimo_].second});
        ++prossimo_;
        return true;
    }

    qintptr h_;
    rec::Record m_;
    // The documents' key starts in key order, each with how many documents share it.
    std::vector<std::pair<QByteArray, int>> attesi_;
    size_t prossimo_ = 0;
    QHash<QByteArray, std::pair<QByteArray, int>> pronte_;
    bool posizionato_ = false;
    bool fineFile_ = false;
    bool guasto_ = false;
};

Esportazione::Esame Esportazione::EsaminaMovMag(int32_t& PosCli)
{
    PMovMag = 0;
    RigheDoc = 0;
    UltPosCli = 0;
    UltRifNum.clear();
    RifNum.clear();
    RifAlfa.clear();
    RifData.clear();
    bollaLetta_ = false;
    righeF_.clear();
    righeR_.clear();
    elencoDoc_.clear();
    tagliatiDoc_.clear();
    bool secondoDeposito = false;
    const int32_t bollePrima = TotaleBolle;
    const QString numDoc = numeroDoc();
    const bool differita = fattura_ && RecTFattu.get(F::TipoDocFat) == QLatin1String("5");

    const auto fallito = [&] {
        TotaleBolle = bollePrima;
        return Esame::Fallito;
    };

    // The rows are read in row-number order from "000" up to the first number without a row: those
    // read ahead for the run, or one positioned read of the document's first row, then each next
    // row of the document's key.
    rec::Record m(M::type);
    const QByteArray chiaveDoc = prefissoRighe();
    const std::optional<QByteArray> lette = lettore_ ? lettore_->righe(chiaveDoc) : std::nullopt;
    const QString prefisso = lette ? QString() : cp1252::decode(chiaveDoc);
    const qsizetype lunghezza = m.image().size();
    qsizetype prossima = 0;
    const auto leggi = [&](bool prima) {
        if (lette) {
            if (prossima >= lette->size())
                return false;
            m.image() = lette->mid(prossima, lunghezza);
            prossima += lunghezza;
            return true;
        }
        if (prima) {
            m.image().replace(51, chiaveDoc.size(), chiaveDoc);
            return host::LetturaFirstRec32(h_, host::file::MOVMAG, 2, m.image(), prefisso, int16_t(chiaveDoc.size()), 0) > 0 &&
                   host::SpGetErcode() == 0;
        }
        return host::LetturaNextRec32(h_, host::file::MOVMAG, m.image(), 2, prefisso, int16_t(chiaveDoc.size()), 0) > 0 &&
               host::SpGetErcode() == 0;
    };
    bool letto = leggi(true);
    while (PMovMag <= 999) {
        // A second row under a number already read is passed over, as a read by the number finds the first.
        while (letto && numeroRiga(m) < PMovMag)
            letto = leggi(false);
        if (!letto || !rigaNumero(m, PMovMag))
            break;
        RecMovmag = m;
        letto = leggi(false);
        const bool descrittiva = articoloSpeciale(RecMovmag, 'D');
        if (articoloSpeciale(RecMovmag, 'C') || (descrittiva && !fattura_)) {
            ++PMovMag;
            continue;
        }
        if (descrittiva) {
            const QString descr = RecMovmag.get(M::DescrMov);
            if (differita && descr.startsWith(p_.Rif_BollaVastro)) {
                const qsizetype p = descr.indexOf(QLatin1String("del")) + 1;
                const qsizetype inizio = p_.Rif_BollaVastro.size();
                const qsizetype q = p > 0 ? descr.mid(inizio, std::max<qsizetype>(0, p - 1 - inizio)).indexOf(QLatin1Char('/')) + 1 : 0;
                if (p > 0) {
                    RifNum = descr.mid(std::max<qsizetype>(0, (q ? p - 8 : p - 6) - 1), 5);
                    if (q)
                        RifAlfa = descr.mid(inizio + q, 1);
                    const QString d = descr.mid(p + 3, 8);
                    RifData = d.mid(6, 2) + d.mid(3, 2) + d.mid(0, 2);
                }
                if (vb::ValOZero(p_.UnicoCli_Vastro) != 0) {
                    bool trovata = false;
                    for (int prova = secondoDeposito ? 1 : 0; prova < 2 && !trovata; ++prova) {
                        rec::Record b(B::type);
                        b.set(B::InizioRec, u" ");
                        b.set(B::DepBol, prova == 0 ? QStringLiteral("   ") : s_.CodDepSel);
                        b.set(B::SerieBol, RifAlfa);
                        b.set(B::NumBol, Destra(RifNum, 6));
                        trovata = host::LetturaEqRec32(h_, host::file::TBOLLE, 1, b.image(), 0) > 0 && host::SpGetErcode() == 0;
                        if (trovata)
                            RecTBolle = b;
                        else if (prova == 0)
                            secondoDeposito = true;
                    }
                    if (!trovata) {
                        informa(QStringLiteral("La bolla n. ") + RifNum + QStringLiteral(" non è presente in archivio, impossibile proseguire"));
                        return fallito();
                    }
                    bollaLetta_ = true;
                    const QString dest = RecTBolle.get(B::DestDiversaBol);
                    if (TipoExp == 3 || TipoExp == 5 || !p_.Tutti_Doc_Serie.isEmpty()) {
                        PosCli = int32_t(vb::ValOZero(dest));
                    } else {
                        PosCli = puntoVendita(dest);
                        if (PosCli == -1) {
                            ui::beep();
                            informa(QStringLiteral("La DESTINAZ.DIVERSA indicata sulla bolla n. ") + RifNum +
                                    QStringLiteral(" non è compresa nella lista delle sedi Servite"));
                            return fallito();
                        }
                    }
                }
                ++TotaleBolle;
            }
            ++PMovMag;
            continue;
        }
        ++RigheDoc;
        if (!scriviRiga(PosCli))
            return Esame::Fermato;
        ++PMovMag;
    }
    if (RigheDoc == 0) {
        ui::beep();
        informa(QStringLiteral("Non ci sono righe bolle da esportare sul doc. n. ") + numDoc);
    }
    return Esame::Scritto;
}

bool Esportazione::scriviRiga(int32_t& PosCli)
{
    switch (TipoExp) {
    case 1:
    case 4:
        Righe0104(PosCli);
        break;
    case 2:
        if (!Riga02(PosCli))
            return false;
        break;
    case 3:
        Riga03(PosCli);
        break;
    case 5:
        Righe05(PosCli);
        return true;
    case 6:
        Riga_Tirvalle_Fatture();
        return true;
    default:
        RigaExport = Riga00(PosCli);
        aggiungi(RigaExport);
        // A code cut to its last 6 characters may be another wine's: the listing names it.
        if (!tagliatiDoc_.empty() && tagliatiDoc_.back().riga == PMovMag && !s_.NoStampa)
            elencoDoc_ << QStringLiteral("Attenzione, il codice articolo ") + tagliatiDoc_.back().codice +
                              QStringLiteral(" è esportato come ") + tagliatiDoc_.back().esportato;
        return true;
    }
    aggiungi(RigaExport);
    return true;
}

// ---- layouts 00 and 03 ----

QString Esportazione::Riga00(int32_t PosCli)
{
    const double q = RecMovmag.get(M::QtaMov);
    QString r;
    r.reserve(128);
    AccodaDestra(r, p_.CodConcessionario, 6);
    cp1252::appendDecoded(r, RecMovmag.bytes(M::DataDocMov).sliced(2));
    cp1252::appendDecoded(r, RecMovmag.bytes(M::NumDoc));
    AccodaDestra(r, RifData, 6);
    AccodaDestra(r, RifNum, 5);
    AccodaDestra(r, p_.brem(PosCli), 8);
    r += RecTFattu.bytes(F::TipoDocFat) == "2" ? QLatin1String("36") : QLatin1String("01");
    const qsizetype inizioCodice = r.size();
    accodaDestraSenzaSpazi(r, RecMovmag.bytes(M::CodArt), 6);
    if (lunghezzaSenzaSpazi(RecMovmag.bytes(M::CodArt)) > 6)
        tagliatiDoc_.push_back({PMovMag, RecMovmag.get(M::CodArt).trimmed(), r.mid(inizioCodice).trimmed()});
    AccodaDestra(r, TagliaDecimali(TestoDecimale(q), 2), 7);
    r += QLatin1String("   0");
    if (q == 0)
        r += QLatin1String(" 00000000");
    else
        AccodaDestra(r, TagliaDecimali(TestoDecimale(RecMovmag.get(M::ValoreMov) / q), 5), 9);
    cp1252::appendDecoded(r, RecMovmag.bytes(M::DescrMov));
    r += QLatin1Char('1');
    r.resize(128, QLatin1Char(' '));
    return r;
}

void Esportazione::Riga03(int32_t PosCli)
{
    if (PosCli != UltPosCli || RifNum != UltRifNum) {
        const QString t = QStringLiteral("0") + Destra(p_.CodConcessionario, 6) + Sinistra(RifNum.trimmed(), 11) +
                          Destra(RecTFattu.get(F::NumFat).trimmed(), 7) + QStringLiteral("0") + QStringLiteral("00000000") +
                          Sinistra(QStringLiteral("20") + RifData, 8) + QStringLiteral("00000000") +
                          Sinistra(QString::number(RecTFattu.get(F::DataFat)), 8) + Sinistra(QString::number(PosCli), 11);
        aggiungi(Sinistra(t, 119));
        UltPosCli = PosCli;
        UltRifNum = RifNum;
    }
    const QString art = RecMovmag.get(M::CodArt);
    ControllaArticolo(art);
    double fattore = vb::CInt(vb::ValOZero(RecAngart.get(A::CodVuoto)));
    if (fattore == 0)
        fattore = 1;
    const double pezzi = fattore * RecMovmag.get(M::QtaMov);
    const QString prezzo = pezzi == 0 ? QStringLiteral("0000000000")
                                      : Destra(TagliaDecimali(TestoDecimale(RecMovmag.get(M::ValoreMov) / pezzi), 4), 10,
                                               QLatin1Char('0'));
    RigaExport = QStringLiteral("1") + Sinistra(art.trimmed(), 10) + RecMovmag.get(M::DescrMov) +
                 Destra(TagliaDecimali(TestoDecimale(pezzi), 2), 7, QLatin1Char('0')) + QStringLiteral("0000000") + prezzo +
                 QStringLiteral("00000000") + QStringLiteral("00000000") + RecMovmag.get(M::CodIva) + QStringLiteral("0") +
                 QStringLiteral("000000") +
                 (RecTFattu.get(F::TipoDocFat) == QLatin1String("2") ? QStringLiteral("-") : QStringLiteral("+")) +
                 QStringLiteral("   ");
}

// ---- layouts 01, 02, 04 ----

void Esportazione::Righe0104(int32_t& PosCli)
{
    const QString data6 = QString::number(RecTBolle.get(B::DataBol)).right(6);
    const QString estremi = data6 + Destra(RecTBolle.get(B::NumBol).trimmed(), 6, QLatin1Char('0')) + QStringLiteral("/") +
                            RecTBolle.get(B::SerieBol);
    if (RigheDoc == 1) {
        QString pv;
        if (p_.CodCliDaTelefon == QLatin1String("SI") && PosCli > 0) {
            const QString sito = LeggiSediClFo(RecTBolle.get(B::ClienteBol), QStringLiteral("D"), sei(PosCli));
            if (vb::ValOZero(sito) != 0)
                PosCli = int32_t(vb::ValOZero(sito));
            pv = QString::number(PosCli);
        } else if (p_.Tutti_Doc_Serie.isEmpty()) {
            pv = p_.brem(PosCli).trimmed();
        } else {
            pv = QString::number(PosCli);
        }
        const QString conc = p_.ConcessionarioU.trimmed().isEmpty() ? p_.CodConcessionario : p_.ConcessionarioU.trimmed();
        const QString t = QStringLiteral("1") + estremi + Destra(pv, 8, QLatin1Char('0')) + Destra(conc, 6, QLatin1Char('0'));
        aggiungi(Sinistra(t, TipoExp == 1 ? 40 : 76));
    }
    const QString art = RecMovmag.get(M::CodArt);
    double q = RecMovmag.get(M::QtaMov);
    if (LeggiArticolo(art) && vb::ValOZero(RecAngart.get(A::CodVuoto)) != 0)
        q *= ValoreVirgola(RecAngart.get(A::CodVuoto));
    const bool esente = RecMovmag.get(M::CodIva).startsWith(QLatin1Char('0'));
    QString r = QStringLiteral("2") + estremi + Destra(art.trimmed(), 8, QLatin1Char('0')) +
                Destra(TagliaDecimali(TestoDecimale(q), 2), 9, QLatin1Char('0')) +
                (esente ? QStringLiteral("  ") : TipoExp == 1 ? QStringLiteral("Om") : QStringLiteral("OM"));
    if (TipoExp == 1)
        RigaExport = Sinistra(r, 40);
    else
        RigaExport = r + QString(6, QLatin1Char(' ')) + data6 + Sinistra(RecMovmag.get(M::Lotto), 30);
}

bool Esportazione::Riga02(int32_t& PosCli)
{
    ++ProgressivoRiga;
    const QString serie = RecTBolle.get(B::SerieBol);
    const QString data = QString::number(RecTBolle.get(B::DataBol));
    QString r = Destra(p_.brem(PosCli).trimmed(), 6, QLatin1Char('0')) +
                Sinistra(RecTBolle.get(B::NumBol).trimmed() + (serie.trimmed().isEmpty() ? QString() : QStringLiteral("/") + serie), 15) +
                Sinistra(data.left(4) + QLatin1Char('-') + data.mid(4, 2) + QLatin1Char('-') + data.mid(6, 2), 10) +
                QString(12, QLatin1Char(' '));
    const QString sito = LeggiSediClFo(RecTBolle.get(B::ClienteBol), QStringLiteral("D"), p_.vastro(PosCli).mid(6, 6));
    const QString art = RecMovmag.get(M::CodArt);
    QString codice = art;
    if (LeggiArticolo(art)) {
        const QString suo = RecAngart.get(A::CodArtFornitore, ColonnaCodifica);
        if (!suo.trimmed().isEmpty()) {
            codice = suo;
        } else if (ui::messageBox(QStringLiteral("L'articolo ") + art.trimmed() +
                                      QStringLiteral(" non ha il codice della codifica PELMARA. Prosegui la esportazione con il codice di Vastro ?"),
                                  QStringLiteral("Articolo non Trovato"), ui::Buttons::YesNo) == ui::Answer::No) {
            PosCli = -9999;
            --ProgressivoRiga;
            return false;
        }
    }
    const QString q = TestoDecimale(RecMovmag.get(M::QtaMov));
    const qsizetype virgola = q.indexOf(QLatin1Char(','));
    const QString intera = virgola < 0 ? q : q.left(virgola);
    const QString decimali = virgola < 0 ? QString() : q.mid(virgola + 1);
    r += (sito.trimmed().isEmpty() ? QString(12, QLatin1Char(' ')) : Sinistra(sito.left(11), 12)) + Sinistra(codice, 50) +
         Sinistra(sito.mid(12), 50) + Sinistra(RecMovmag.get(M::UnMisMov), 2) + Destra(intera, 10, QLatin1Char('0')) +
         decimali.left(3).leftJustified(3, QLatin1Char('0')) + Destra(QString::number(ProgressivoRiga), 6, QLatin1Char('0')) +
         QString(200, QLatin1Char(' '));
    RigaExport = r;
    return true;
}

// ---- layout 05 ----

namespace {

// Sign, then 15 digits of the absolute value with three implied decimals.
QString campoFirmato(double x)
{
    const QString t = TestoDecimale(std::fabs(x));
    return (x < 0 ? QStringLiteral("-") : QStringLiteral("+")) + Destra(TagliaDecimali(t, 3), 15, QLatin1Char('0'));
}

QString campoPrezzo(double x)
{
    return TestoDecimale(std::fabs(x)) == QLatin1String("0") ? QString(16, QLatin1Char(' ')) : campoFirmato(x);
}

QString campoAliquota(double aliquota)
{
    return Destra(TagliaDecimali(TestoDecimale(aliquota), 4), 7, QLatin1Char('0'));
}

QString codiceUnita(const QString& um)
{
    static const QHash<QString, QString> unita = {
        {QStringLiteral("PZ"), QStringLiteral("PCE")}, {QStringLiteral("KG"), QStringLiteral("KGM")},
        {QStringLiteral("MT"), QStringLiteral("MTR")}, {QStringLiteral("LT"), QStringLiteral("LTR")},
        {QStringLiteral("CM"), QStringLiteral("CMT")}, {QStringLiteral("GR"), QStringLiteral("GRM")},
        {QStringLiteral("ML"), QStringLiteral("MLT")}, {QStringLiteral("P1"), QStringLiteral("P1 ")},
        {QStringLiteral("CT"), QStringLiteral("CT ")}, {QStringLiteral("CU"), QStringLiteral("CU ")},
        {QStringLiteral("TU"), QStringLiteral("TU ")},
    };
    return unita.value(um.trimmed().toUpper(), QStringLiteral("PCE"));
}

}  // namespace

void Esportazione::Righe05(int32_t PosCli)
{
    const QString sezione = kPrefissoSezione + p_.CodConcessionario;
    const auto chiave = [&](const char* k) { return LeggiStringaIni(QLatin1String(k), QString(), sezione, FileParametri_); };
    const QString tipo = RecTFattu.get(F::TipoDocFat);
    if (RigheDoc == 1) {
        // The document name keeps its 6 characters for any kind, so the fields after it stay in place.
        const QString nome = tipo == QLatin1String("2") ? QStringLiteral("NOTACC")
                             : (tipo == QLatin1String("0") || tipo == QLatin1String("1") || tipo == QLatin1String("5"))
                                 ? QStringLiteral("INVOIC")
                                 : QString(6, QLatin1Char(' '));
        aggiungi(Sinistra(chiave("Record_BGM"), 109) + nome +
                 Sinistra(QString::number(qint64(vb::ValOZero(RecTFattu.get(F::NumFat)))), 35) +
                 Sinistra(QString::number(RecTFattu.get(F::DataFat)), 8));
        // Stored values come back without their trailing blanks: pad them to their record length.
        aggiungi(Sinistra(chiave("Record_NAS"), 394));
        aggiungi(Sinistra(chiave("Record_NAI"), 254));
    }
    const QString iva = RecMovmag.get(M::CodIva).trimmed();
    const bool esente = (QStringLiteral("00") + iva).right(3).startsWith(QLatin1Char('8'));
    const QString iva2 = (QStringLiteral("00") + iva).right(2);
    const QString unita = codiceUnita(RecMovmag.get(M::UnMisMov));
    const double q = RecMovmag.get(M::QtaMov);
    aggiungi(QStringLiteral("DET") + QStringLiteral("%1").arg(RigheDoc, 6, 10, QLatin1Char('0')) + QString(82, QLatin1Char(' ')) +
             Sinistra(RecMovmag.get(M::CodArt), 35) + QString(35, QLatin1Char(' ')) +
             (esente ? QStringLiteral("L03") : QStringLiteral("L01")) + campoFirmato(q) + unita + campoFirmato(q) + unita +
             QString(19, QLatin1Char(' ')) + campoPrezzo(RecMovmag.get(M::Prezzo)) + QStringLiteral("AAA") + unita +
             QString(22, QLatin1Char(' ')) + campoFirmato(RecMovmag.get(M::ValoreMov)));
    aggiungi(QStringLiteral("DES") + RecMovmag.get(M::DescrMov));
    LeggiRecTIva(iva2);
    const double aliquota = RecCodIva.get(I::Aliquota);
    QString tax = QStringLiteral("TAXVAT") + Sinistra(RecCodIva.get(I::DescrIva), 35);
    if (esente)
        tax += QStringLiteral("E  ");
    else
        tax += (vb::ValOZero(TestoDecimale(aliquota)) == 0 ? QStringLiteral("X  ") : QStringLiteral("S  ")) + campoAliquota(aliquota);
    aggiungi(tax);

    if (PosCli == UltPosCli && RifNum == UltRifNum)
        return;
    QString id, qualificatore = QStringLiteral("91 ");
    QString ragSoc, indirizzo, localita, provincia, cap;
    if (PosCli > 0) {
        const bool fax = vb::ValOZero(chiave("Cod_Neg_Fax")) != 0;
        // An invoice without a delivery note names its own customer's destination.
        const QString cliente = bollaLetta_ ? RecTBolle.get(B::ClienteBol) : RecTFattu.get(F::ClienteFat);
        const QString sito = LeggiSediClFo(cliente, QStringLiteral("D"), sei(PosCli));
        id = fax ? sito.trimmed() : QString::number(PosCli);
        if (fax)
            qualificatore = QStringLiteral("92 ");
        ragSoc = RecSede.get(S::RagioneSocialeSede);
        indirizzo = RecSede.get(S::IndirizzoSede);
        localita = RecSede.get(S::LocalitaSede);
        provincia = RecSede.get(S::ProvinciaSede);
        cap = RecSede.get(S::CapSede);
    } else {
        LeggiAnagrafica(sei(vb::ValOZero(p_.CodConcessionario)));
        id = p_.CodConcessionario;
        ragSoc = RecAnagra.get(N::RagioneSociale);
        indirizzo = RecAnagra.get(N::IndirizzoAna);
        localita = RecAnagra.get(N::LocalitaAna);
        provincia = RecAnagra.get(N::ProvinciaAna);
        cap = RecAnagra.get(N::CapAna);
    }
    aggiungi(QStringLiteral("NAD") + Sinistra(id, 17) + qualificatore + Sinistra(ragSoc, 70) + Sinistra(indirizzo, 70) +
             Sinistra(localita, 35) + Sinistra(provincia, 9) + Sinistra(cap, 9) + QStringLiteral("IT ") +
             Sinistra(RifNum.trimmed(), 35) + Sinistra(QStringLiteral("20") + RifData, 8));
    UltPosCli = PosCli;
    UltRifNum = RifNum;
}

void Esportazione::Da_Totali_Fattura()
{
    for (int i = 1; i <= 5; ++i) {
        const int16_t codice = RecTFattu.get(F::CodIvaFat, i);
        if (codice == 0)
            continue;
        LeggiRecTIva((QStringLiteral("00") + QString::number(codice)).right(2));
        const double aliquota = RecCodIva.get(I::Aliquota);
        aggiungi(QStringLiteral("IVAVAT") + Sinistra(RecCodIva.get(I::DescrIva), 35) +
                 (vb::ValOZero(TestoDecimale(aliquota)) == 0 ? QStringLiteral("X  ") : QStringLiteral("S  ")) +
                 campoAliquota(aliquota) + campoPrezzo(RecTFattu.get(F::ImponibileFat, i)) +
                 campoPrezzo(RecTFattu.get(F::ImpostaFat, i)));
    }
    aggiungi(QStringLiteral("TMA") + campoPrezzo(RecTFattu.get(F::TotaleC)) + campoPrezzo(RecTFattu.get(F::TotaleB)) +
             campoPrezzo(RecTFattu.get(F::TotaleA)) + campoPrezzo(RecTFattu.get(F::TotaleA)));
}

// ---- layout 06 ----

namespace {

QString importo(double v)
{
    QString t = TestoDecimale(v);
    Formatta_Campo(t, 15);
    return t;
}

}  // namespace

void Esportazione::Riga_Tirvalle_Fatture()
{
    const QString sep = p_.Sep_Campo;
    const QString cliente = Sinistra(RecTFattu.get(F::ClienteFat).trimmed(), 6);
    const QString serie = RecTFattu.get(F::SerieFat);
    const QString numSerie = Sinistra(RecTFattu.get(F::NumFat).trimmed(), 6) + (serie.trimmed().isEmpty() ? QStringLiteral(" ") : serie);
    const QString data = Sinistra(QString::number(RecTFattu.get(F::DataFat)), 8);
    if (RigheDoc == 1) {
        QString scadenza(8, QLatin1Char(' '));
        for (int i = 20; i >= 1; --i) {
            if (RecTFattu.get(F::ScadenzeFat, i) != 0) {
                scadenza = Sinistra(QString::number(RecTFattu.get(F::ScadenzeFat, i)), 8);
                break;
            }
        }
        const QString pag = RecTFattu.get(F::PagamentoFat);
        LeggiPagamento(pag);
        const QStringList campi = {cliente,  numSerie, data, Sinistra(pag.trimmed(), 6), RecTPagame.get(P::DescrPagamento),
                                   scadenza, importo(RecTFattu.get(F::TotaleC)), importo(RecTFattu.get(F::TotaleA)),
                                   importo(RecTFattu.get(F::TotaleB)), importo(RecTFattu.get(F::TotaleD)),
                                   importo(RecTFattu.get(F::TotaleE))};
        aggiungi(sep + campi.join(sep) + sep);
    }
    // The sign goes before the zeros, so a negative quantity stays a readable number.
    const double q = RecMovmag.get(M::QtaMov);
    const QString qta = q < 0 ? QStringLiteral("-") + Destra(TestoDecimale(-q), 9, QLatin1Char('0'))
                              : Destra(TestoDecimale(q), 10, QLatin1Char('0'));
    const bool differita = RecTFattu.get(F::TipoDocFat) == QLatin1String("5");
    const QString rif = differita ? RifNum + (RifAlfa.trimmed().isEmpty() ? QStringLiteral(" ") : RifAlfa)
                                  : RecMovmag.get(M::NumDoc) + RecMovmag.get(M::TipoDocMov);
    const QString dataRif = differita ? QStringLiteral("20") + RifData : Sinistra(RecMovmag.get(M::DataDocMov).trimmed(), 8);
    const QStringList campi = {cliente,
                               numSerie,
                               data,
                               QString(7, QLatin1Char(' ')),
                               QString(8, QLatin1Char(' ')),
                               QStringLiteral("merce   "),
                               RecMovmag.get(M::CodArt) + QStringLiteral("  "),
                               qta,
                               importo(RecMovmag.get(M::Prezzo)),
                               importo(RecMovmag.get(M::Sconto1)),
                               importo(RecMovmag.get(M::Sconto2)),
                               importo(RecMovmag.get(M::ValoreMov)),
                               rif,
                               dataRif};
    aggiungiR(campi.join(sep) + sep);
}

QString Esportazione::Riga_Tirvalle_Provvi()
{
    const QString sep = p_.Sep_Campo;
    const QString serie = RecProvvT.get(T::SerieDocProvv);
    const QStringList campi = {Sinistra(RecProvvT.get(T::ClienteProvv).trimmed(), 6),
                               Sinistra(RecProvvT.get(T::NumDocProvv).trimmed(), 6) + (serie.trimmed().isEmpty() ? QStringLiteral(" ") : serie),
                               Sinistra(RecProvvT.get(T::DataDocProvv).trimmed(), 8),
                               importo(RecProvvT.get(T::ImportoDoc)),
                               importo(RecProvvG.get(G::Provvigione)),
                               RecProvvG.get(G::DataMaturazione)};
    return campi.join(sep) + sep;
}

// ---- the runs ----

QString Esportazione::riepilogo(int32_t esportati, int32_t riesportati, bool provvigioni) const
{
    QString testo;
    if (esportati > 0) {
        if (provvigioni) {
            testo = QStringLiteral("Elaborazione terminata. Sono stati Esportate n. ") + conta(esportati) + QStringLiteral(" Provvigioni\r\n");
            if (riesportati > 0)
                testo += QStringLiteral("(di cui n. ") + conta(riesportati) + QStringLiteral(" già esportate con precedente elaborazione)\r\n");
        } else {
            testo = QStringLiteral("Elaborazione terminata. Sono stati Esportati n. ") + conta(esportati) + QStringLiteral("  Documenti\r\n");
            if (riesportati > 0)
                testo += QStringLiteral("(di cui n. ") + conta(riesportati) + QStringLiteral(" già esportati con precedente elaborazione)\r\n");
            if (TotaleBolle > 0)
                testo += QStringLiteral("- Totale bolle esportate:") + conta(TotaleBolle) + QStringLiteral("\r\n");
            if (TotaleRigheBolle > 0)
                testo += QStringLiteral("- Totale righe bolle esportate:") + conta(TotaleRigheBolle) + QStringLiteral("\r\n");
            if (!tagliati_.isEmpty()) {
                QStringList codici;
                for (auto it = tagliati_.cbegin(); it != tagliati_.cend(); ++it)
                    codici << it.key() + QStringLiteral(" come ") + it.value();
                testo += QStringLiteral("- Codici articolo esportati con gli ultimi 6 caratteri: ") +
                         codici.join(QStringLiteral(", ")) + QStringLiteral("\r\n");
            }
        }
    } else {
        testo = QStringLiteral("Non ci sono documenti che soddisfano le selezioni programmate");
        if (!falliti_.isEmpty())
            testo += QStringLiteral("\r\n");
    }
    if (!falliti_.isEmpty())
        testo += QStringLiteral("- Documenti non esportati:") + QLatin1Char(' ') + falliti_.join(QStringLiteral(", ")) + QStringLiteral("\r\n");
    if (!nonMarcati_.isEmpty())
        testo += QStringLiteral("- Documenti non contrassegnati:") + QLatin1Char(' ') + nonMarcati_.join(QStringLiteral(", ")) +
                 QStringLiteral("\r\n");
    return testo;
}

namespace {

// The user gave up a run after a write error he was told of.
struct Annullato {};

// Makes a file whole beside its place, asking again after a protected or full disk until it is
// written or the user gives up.
void prepara(FileExport& f)
{
    for (;;) {
        try {
            f.prepara();
            return;
        } catch (const ErroreEsecuzione& e) {
            QString testo;
            if (e.numero() == 70)
                testo = QStringLiteral("Il disco è protetto da scrittura. Rimuovere la protezione");
            else if (e.numero() == 61)
                testo = QStringLiteral("Disco Pieno, inserire un nuovo disco nell' unità A");
            else
                throw;
            if (ui::messageBox(testo, kTitolo, ui::Buttons::OKCancel, ui::Icon::Information) != ui::Answer::OK)
                throw Annullato{};
        }
    }
}

}  // namespace

// Marks what the run exported, each record read again so that only its mark changes. Returns the
// names of those another program marked since the scan: exported by it meanwhile.
QStringList Esportazione::marca()
{
    QStringList contesi;
    for (const Marca& m : marche_) {
        QByteArray immagine = m.immagine;
        bool fatto = host::LetturaEqRec32(h_, m.file, 1, immagine, 0) > 0 && host::SpGetErcode() == 0;
        if (fatto) {
            bool marcato = false;
            if (m.file == host::file::TFATTU) {
                rec::Record r(F::type, immagine);
                marcato = vb::ValOZero(r.get(F::EsportataFat)) == 1;
                r.set(F::EsportataFat, u"1");
                immagine = r.image();
            } else if (m.file == host::file::TBOLLE) {
                rec::Record r(B::type, immagine);
                marcato = vb::ValOZero(r.get(B::EsportataBol)) == 1;
                r.set(B::EsportataBol, u"1");
                immagine = r.image();
            } else {
                rec::Record r(G::type, immagine);
                marcato = r.get(G::Marcature).startsWith(QLatin1Char('1'));
                r.set(G::Marcature, QStringLiteral("1") + r.get(G::Marcature).mid(1));
                immagine = r.image();
            }
            if (marcato) {
                host::UnlockRec(h_, m.file, immagine, 1);
                contesi << m.nome;
                continue;
            }
            fatto = host::RiscritturaRec32(h_, m.file, immagine) > 0 && host::SpGetErcode() == 0;
            host::UnlockRec(h_, m.file, immagine, 1);
            PuntoDiArresto("marca");
        }
        if (!fatto)
            nonMarcati_ << m.nome;
    }
    return contesi;
}

// The close of a run: the files made whole beside their place, then the marks and the run's journal
// in one store transaction, then the files put in place. Stopped before the commit, nothing is
// marked and the files stay as they were; after it, what is left is completed by the next start.
// The scan itself runs outside the transaction, which would hold every other program's writes for
// the whole run.
EsitoRun Esportazione::fine(const QString&, std::exception_ptr errore)
{
    const auto chiudi = [this] {
        f_.reset();
        r_.reset();
        giornale_.reset();
    };
    if (!errore) {
        try {
            for (FileExport* f : {f_.get(), r_.get()})
                if (f)
                    prepara(*f);
            QString motivo;
            bool registrato = host::IniziaTransazione(h_);
            if (registrato) {
                const QStringList contesi = marca();
                if (!contesi.isEmpty())
                    motivo = QStringLiteral("i documenti ") + contesi.join(QStringLiteral(", ")) +
                             QStringLiteral(" sono stati esportati e contrassegnati da un altro programma durante questo export");
                registrato = contesi.isEmpty() && giornale_->registra(&motivo);
                if (registrato) {
                    PuntoDiArresto("giornale");
                    registrato = host::ConfermaTransazione(h_);
                } else {
                    host::AnnullaTransazione(h_);
                }
            }
            if (!registrato) {
                if (motivo.isEmpty())
                    motivo = host::SpGetGuasto().testo;
                if (motivo.isEmpty())
                    motivo = QStringLiteral("i dati dell'azienda non sono accessibili");
                chiudi();
                ui::beep();
                informa(QStringLiteral("L'export non è stato registrato: ") + motivo +
                        QStringLiteral(". Nessun documento è stato contrassegnato e i file di export sono rimasti invariati."));
                return EsitoRun::Interrotto;
            }
            PuntoDiArresto("conferma");
            if (!giornale_->completa(&motivo))
                informa(QStringLiteral("L'export è stato registrato ma i file di export non sono stati aggiornati (") + motivo +
                        QStringLiteral("). Il prossimo avvio del programma li completerà."));
            chiudi();
            return EsitoRun::Fatto;
        } catch (...) {
            errore = std::current_exception();
        }
    }
    host::AnnullaTransazione(h_);
    chiudi();
    try {
        std::rethrow_exception(errore);
    } catch (const Annullato&) {
    } catch (const ErroreEsecuzione& e) {
        if (e.numero() == 76) {
            informa(QStringLiteral("Il percorso indicato non è corretto. Impossibile proseguire."));
            return EsitoRun::PercorsoErrato;
        }
        ui::beep();
        informa(QStringLiteral("Si è verificato l'errore ") + conta(e.numero()) + QStringLiteral(". Impossibile proseguire con l'export"));
    } catch (const std::exception& e) {
        const auto [n, testo] = descriviErrore(e);
        ui::beep();
        informa(QStringLiteral("Si è verificato l'errore ") + conta(n) + QStringLiteral(". Impossibile proseguire con l'export"));
    }
    return EsitoRun::Interrotto;
}

int32_t Esportazione::sceltaFattura(bool& marcato)
{
    if (RecTFattu.get(F::DepDocFat) != s_.CodDepSel)
        return -1;
    const int32_t data = RecTFattu.get(F::DataFat);
    if (s_.DataIniziale != 0 && (data < s_.DataIniziale || data > s_.DataFinale))
        return -1;
    const double num = vb::ValOZero(RecTFattu.get(F::NumFat));
    if (num < daNum_ || num > aNum_)
        return -1;
    if (serieScelta_ && s_.Alfa_Doc != RecTFattu.get(F::SerieFat))
        return -1;
    if (!p_.Cod_Zona.isEmpty() && TipoExp == 6) {
        const QString zona = RecTFattu.get(F::ZonaFat).trimmed();
        if (!zona.isEmpty() && zona != p_.Cod_Zona)
            return -1;
    }
    const QString tipo = RecTFattu.get(F::TipoDocFat);
    if ((tipo == QLatin1String("0") && !s_.Tipo_Fatt[1]) || (tipo == QLatin1String("1") && !s_.Tipo_Fatt[2]) ||
        (tipo == QLatin1String("2") && !s_.Tipo_Fatt[3]) || (tipo == QLatin1String("5") && !s_.Tipo_Fatt[0]))
        return -1;
    int32_t PosCli = -1;
    const QString cliente = RecTFattu.get(F::ClienteFat);
    if (TipoExp == 6) {
        PosCli = 1;
    } else if (unicoCli_ == 0) {
        PosCli = puntoVendita(cliente);
    } else if (unicoCli_ == vb::ValOZero(cliente)) {
        const double t = ValoreVirgola(tipo);
        PosCli = t == 1 || t == 5 ? 1 : 0;
    }
    if (PosCli == -1)
        return -1;
    marcato = vb::ValOZero(RecTFattu.get(F::EsportataFat)) == 1;
    return marcato && !s_.RiEsporta ? -1 : PosCli;
}

EsitoRun Esportazione::Ricerca_Fatture(const QString& N_file_t, const QString& N_file_r)
{
    fattura_ = true;
    depositoFatture_ = cp1252::encode(QStringLiteral("1") + s_.Reg_Iva);
    daNum_ = vb::ValOZero(s_.Da_Num_Doc);
    aNum_ = vb::ValOZero(s_.A_Num_Doc);
    serieScelta_ = !s_.Alfa_Doc.trimmed().isEmpty();
    unicoCli_ = vb::ValOZero(p_.UnicoCli_Vastro);
    int32_t esportati = 0, riesportati = 0;
    falliti_.clear();
    nonMarcati_.clear();
    const bool l06 = p_.CodiceTracciato == QLatin1String("06");
    try {
        giornale_ = std::make_unique<Giornale>(h_, FileParametri_);
        f_ = std::make_unique<FileExport>(*giornale_, l06 ? s_.Nome_File + N_file_t : s_.Nome_File, s_.accodaPrimo);
        if (l06)
            r_ = std::make_unique<FileExport>(*giornale_, s_.Nome_File + N_file_r, s_.accodaSecondo);
    } catch (...) {
        return fine(QStringLiteral("Ricerca_Fatture"), std::current_exception());
    }
    marche_.clear();
    std::exception_ptr errore;
    bool interrotto = false;
    try {
        // The rows of the documents to export, read first in one scan of their order.
        std::vector<QByteArray> prefissi;
        RecTFattu = rec::Record(F::type);
        for (host::LetturaFirstRec32(h_, host::file::TFATTU, 1, RecTFattu.image(), QString(), 0, 0); host::SpGetErcode() == 0;
             host::LetturaNextRec32(h_, host::file::TFATTU, RecTFattu.image(), 1, QString(), 0, 0)) {
            bool marcato = false;
            try {
                if (sceltaFattura(marcato) == -1)
                    continue;
            } catch (const std::exception&) {
                // Refused in its turn below.
            }
            prefissi.push_back(prefissoRighe());
        }
        lettore_ = std::make_unique<LettoreRighe>(h_, std::move(prefissi));
        RecTFattu = rec::Record(F::type);
        host::LetturaFirstRec32(h_, host::file::TFATTU, 1, RecTFattu.image(), QString(), 0, 0);
        while (host::SpGetErcode() == 0) {
            [&] {
                bool marcato = false;
                int32_t PosCli = sceltaFattura(marcato);
                if (PosCli == -1)
                    return;
                const QString nome = QStringLiteral("n. ") + RecTFattu.get(F::NumFat) + RecTFattu.get(F::SerieFat).trimmed();
                Esame esito = Esame::Fallito;
                try {
                    esito = EsaminaMovMag(PosCli);
                    if (esito == Esame::Scritto && TipoExp == 5)
                        Da_Totali_Fattura();
                } catch (const std::exception& e) {
                    MostraErroreSub(QStringLiteral("EsaminaMovMag"), e);
                    esito = Esame::Fallito;
                }
                if (esito != Esame::Scritto) {
                    falliti_ << nome;
                    return;
                }
                for (const QString& r : std::as_const(righeF_))
                    f_->scrivi(r);
                for (const QString& r : std::as_const(righeR_))
                    r_->scrivi(r);
                for (const Tagliato& t : std::as_const(tagliatiDoc_))
                    if (!tagliati_.contains(t.codice))
                        tagliati_.insert(t.codice, t.esportato);
                for (QString r : std::as_const(elencoDoc_))
                    if (elenco_)
                        elenco_(r);
                TotaleRigheBolle += RigheDoc;
                ++esportati;
                if (marcato)
                    ++riesportati;
                if (s_.Contrassegna && !marcato)
                    marche_.push_back({host::file::TFATTU, RecTFattu.image(), nome});
            }();
            host::LetturaNextRec32(h_, host::file::TFATTU, RecTFattu.image(), 1, QString(), 0, 0);
            const int16_t codice = host::SpGetErcode();
            if (codice != 0 && codice != host::ErcodeFineLettura && codice != host::ErcodeFuoriPrefisso) {
                if (ui::messageBox(QStringLiteral("Errore ") + conta(codice) + QStringLiteral(" nel ciclo di lettura delle fatture. Vuoi Continuare?"),
                                   QStringLiteral("Attenzione!"), ui::Buttons::YesNo) == ui::Answer::No) {
                    interrotto = true;
                    break;
                }
            }
        }
    } catch (...) {
        errore = std::current_exception();
    }
    const EsitoRun esito = fine(QStringLiteral("Ricerca_Fatture"), errore);
    f_.reset();
    r_.reset();
    lettore_.reset();
    if (esito != EsitoRun::Fatto || interrotto)
        return esito;
    ui::beep();
    informa(riepilogo(esportati, riesportati, false));
    return esito;
}

EsitoRun Esportazione::Ricerca_Bolle()
{
    fattura_ = false;
    int32_t esportati = 0, riesportati = 0;
    falliti_.clear();
    nonMarcati_.clear();
    try {
        giornale_ = std::make_unique<Giornale>(h_, FileParametri_);
        f_ = std::make_unique<FileExport>(*giornale_, s_.Nome_File, s_.accodaPrimo);
    } catch (...) {
        return fine(QStringLiteral("Ricerca_Bolle"), std::current_exception());
    }
    marche_.clear();
    std::exception_ptr errore;
    bool interrotto = false;
    try {
        RecTBolle = rec::Record(B::type);
        host::LetturaFirstRec32(h_, host::file::TBOLLE, 1, RecTBolle.image(), QString(), 0, 0);
        bool fermo = false;
        while (host::SpGetErcode() == 0 && !fermo) {
            [&] {
                if (!p_.Tutti_Doc_Causa.trimmed().isEmpty() && RecTBolle.get(B::CausaleBol) != p_.Tutti_Doc_Causa)
                    return;
                if (RecTBolle.get(B::DepDocBol) != s_.CodDepSel)
                    return;
                const int32_t data = RecTBolle.get(B::DataBol);
                if (s_.DataIniziale != 0 && (data < s_.DataIniziale || data > s_.DataFinale))
                    return;
                const double num = vb::ValOZero(RecTBolle.get(B::NumBol));
                if (num < vb::ValOZero(s_.Da_Num_Doc) || num > vb::ValOZero(s_.A_Num_Doc))
                    return;
                if (!s_.Alfa_Doc.trimmed().isEmpty() && s_.Alfa_Doc != RecTBolle.get(B::SerieBol))
                    return;
                int32_t PosCli = -1;
                const QString cliente = RecTBolle.get(B::ClienteBol);
                const QString dest = RecTBolle.get(B::DestDiversaBol);
                if (vb::ValOZero(p_.UnicoCli_Vastro) == 0) {
                    PosCli = puntoVendita(cliente);
                } else if (vb::ValOZero(cliente) == vb::ValOZero(p_.UnicoCli_Vastro) || vb::ValOZero(cliente) == vb::ValOZero(p_.SeconCli_Vastro)) {
                    if (p_.Tutti_Doc_Serie.isEmpty()) {
                        for (int i = 0; i <= p_.MaxCli; ++i) {
                            const QString& v = p_.PuntoVenditaVastro[size_t(i)];
                            if (vb::ValOZero(v.mid(6)) == vb::ValOZero(dest) && vb::ValOZero(v.left(6)) == vb::ValOZero(cliente)) {
                                PosCli = i;
                                break;
                            }
                        }
                    } else {
                        PosCli = int32_t(vb::ValOZero(dest));
                        if (PosCli == 0)
                            PosCli = -2;
                    }
                    const QString nota = RecTBolle.get(B::NumBol) + RecTBolle.get(B::SerieBol);
                    if (PosCli == -1) {
                        ui::beep();
                        informa(QStringLiteral("La DESTINAZ.DIVERSA indicata sulla bolla n. ") + nota +
                                QStringLiteral(" non è compresa nella lista delle sedi Servite"));
                    } else if (PosCli == -2) {
                        ui::beep();
                        informa(QStringLiteral("La bolla n. ") + nota +
                                QStringLiteral(" non ha la destinazione diversa, verrà associata per default alla destinazione 000001"));
                        PosCli = 1;
                    }
                }
                if (PosCli == -1)
                    return;
                const bool marcato = vb::ValOZero(RecTBolle.get(B::EsportataBol)) == 1;
                if (marcato && !s_.RiEsporta)
                    return;
                const QString nome = QStringLiteral("n. ") + RecTBolle.get(B::NumBol).trimmed() + RecTBolle.get(B::SerieBol).trimmed();
                const rec::Record testata = RecTBolle;
                Esame esito = Esame::Fallito;
                try {
                    esito = EsaminaMovMag(PosCli);
                } catch (const std::exception& e) {
                    MostraErroreSub(QStringLiteral("EsaminaMovMag"), e);
                }
                RecTBolle = testata;
                if (esito == Esame::Fermato) {
                    fermo = true;
                    return;
                }
                if (esito != Esame::Scritto) {
                    falliti_ << nome;
                    return;
                }
                for (const QString& r : std::as_const(righeF_))
                    f_->scrivi(r);
                for (QString r : std::as_const(elencoDoc_))
                    if (elenco_)
                        elenco_(r);
                TotaleRigheBolle += RigheDoc;
                ++esportati;
                if (marcato)
                    ++riesportati;
                if (s_.Contrassegna && !marcato)
                    marche_.push_back({host::file::TBOLLE, RecTBolle.image(), nome});
            }();
            if (fermo)
                break;
            host::LetturaNextRec32(h_, host::file::TBOLLE, RecTBolle.image(), 1, QString(), 0, 0);
            const int16_t codice = host::SpGetErcode();
            if (codice != 0 && codice != host::ErcodeFineLettura) {
                if (ui::messageBox(QStringLiteral("Errore ") + conta(codice) +
                                       QStringLiteral(" nel ciclo di lettura dei movimenti di magazzino Vuoi Continuare?"),
                                   QStringLiteral("Attenzione!"), ui::Buttons::YesNo) == ui::Answer::No) {
                    interrotto = true;
                    break;
                }
            }
        }
    } catch (...) {
        errore = std::current_exception();
    }
    const EsitoRun esito = fine(QStringLiteral("Ricerca_Bolle"), errore);
    f_.reset();
    if (esito != EsitoRun::Fatto || interrotto)
        return esito;
    ui::beep();
    informa(riepilogo(esportati, riesportati, false));
    return esito;
}

EsitoRun Esportazione::Ricerca_Provvigioni(const QString& Nm_fl)
{
    int32_t esportati = 0, riesportati = 0;
    falliti_.clear();
    nonMarcati_.clear();
    try {
        giornale_ = std::make_unique<Giornale>(h_, FileParametri_);
        f_ = std::make_unique<FileExport>(*giornale_, s_.Nome_File + Nm_fl, s_.accodaPrimo);
    } catch (...) {
        return fine(QStringLiteral("Ricerca_Provvigioni"), std::current_exception());
    }
    marche_.clear();
    std::exception_ptr errore;
    try {
        RecProvvT = rec::Record(T::type);
        host::LetturaFirstRec32(h_, host::file::PROVVIGIONI, 1, RecProvvT.image(), QStringLiteral("T"), 1, 0);
        while (host::SpGetErcode() == 0) {
            const QString zona = p_.Cod_Zona.isEmpty() ? QString() : Zona_Cli(RecProvvT.get(T::ClienteProvv)).trimmed();
            if (p_.Cod_Zona.isEmpty() || zona.isEmpty() || zona == p_.Cod_Zona) {
                for (int n = 1; n <= 99; ++n) {
                    RecProvvG = rec::Record(G::type);
                    QByteArray& g = RecProvvG.image();
                    g.replace(0, 27, RecProvvT.image().left(27));
                    RecProvvG.set(G::InizioRec, u" ");
                    RecProvvG.set(G::TipoRecProvv, u"G");
                    RecProvvG.set(G::RigaProvv, QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
                    if (host::LetturaEqRec32(h_, host::file::PROVVIGIONI, 1, g, 0) <= 0)
                        break;
                    if (RecProvvG.get(G::FlagMaturazione) != QLatin1String("1"))
                        continue;
                    const QString scad = RecProvvG.get(G::DataMaturazione);
                    if (s_.DataIniziale != 0 && !scad.trimmed().isEmpty() &&
                        (vb::ValOZero(scad) < s_.DataIniziale || vb::ValOZero(scad) > s_.DataFinale))
                        continue;
                    const bool marcato = RecProvvG.get(G::Marcature).startsWith(QLatin1Char('1'));
                    if (marcato && !s_.RiEsporta)
                        continue;
                    if (marcato)
                        ++riesportati;
                    QString riga = Riga_Tirvalle_Provvi();
                    f_->scrivi(riga);
                    if (!s_.NoStampa && elenco_)
                        elenco_(riga);
                    ++esportati;
                    if (s_.Contrassegna && !marcato)
                        marche_.push_back({host::file::PROVVIGIONI, g,
                                           RecProvvT.get(T::NumDocProvv).trimmed() + QLatin1Char('/') + RecProvvG.get(G::RigaProvv)});
                }
            }
            host::LetturaNextRec32(h_, host::file::PROVVIGIONI, RecProvvT.image(), 1, QStringLiteral("T"), 1, 0);
        }
    } catch (...) {
        errore = std::current_exception();
    }
    const EsitoRun esito = fine(QStringLiteral("Ricerca_Provvigioni"), errore);
    f_.reset();
    if (esito != EsitoRun::Fatto)
        return esito;
    ui::beep();
    informa(riepilogo(esportati, riesportati, true));
    return esito;
}

// ---- layout 07 ----

namespace {

// The value written over the template from position pos on, as many characters as it has.
void sopra(QString& riga, int pos, const QString& valore)
{
    if (riga.size() < pos - 1 + valore.size())
        riga = riga.leftJustified(pos - 1 + valore.size(), QLatin1Char(' '));
    riga.replace(pos - 1, valore.size(), valore);
}

QString campoLinea(const QString& linea, int da, int a)
{
    return linea.mid(da - 1, a - da + 1).trimmed();
}

QString Forma_Cod_Art(const QString& prefisso, const QString& Li, const QString& Frm)
{
    QString cod = prefisso + Li.mid(196, 4);
    const QString descr = Li.mid(47, 120).toUpper();
    if (descr.contains(QLatin1String("VIGNA")))
        cod = cod.left(3) + QStringLiteral("vig") + cod.mid(6);
    else if (descr.contains(QLatin1String("RISERVA")))
        cod = cod.left(3) + QStringLiteral("ris") + cod.mid(6);
    return cod + Li.mid(229, 2) + QLatin1Char('-') + Frm;
}

const char* const kPrefissi[] = {"F-", "A-", "C-"};

// Yes goes on with the next line, No ends the run.
bool Msg_Errore(QString msg, const QString& Nega)
{
    msg += QStringLiteral("> ") + Nega +
           QStringLiteral(" è presente in archivio. Vuoi Proseguire nella Elaborazione ?\r\n(Con <Si> si procede con l'esame del DDT "
                          "successivo)\r\n(Con <No> si abbandona il lavoro)\r\n");
    return ui::messageBox(msg, QStringLiteral("Attenzione!"), ui::Buttons::YesNo) == ui::Answer::Yes;
}

}  // namespace

bool Esportazione::Ricerca_Bolla(const QString& Alfa_bolla, const QString& Num_Bolla)
{
    rec::Record b(B::type);
    b.set(B::InizioRec, u" ");
    b.set(B::DepBol, s_.CodDepSel);
    b.set(B::SerieBol, Alfa_bolla);
    b.set(B::NumBol, Destra(Num_Bolla, 6));
    if (host::LetturaEqRec32(h_, host::file::TBOLLE, 1, b.image(), 0) > 0 && host::SpGetErcode() == 0) {
        informa(QStringLiteral("Il DDT indicato è già presente in archivio"));
        return true;
    }
    return false;
}

double Esportazione::Leggi_Listino(QString& ListinoScelto)
{
    if (ListinoScelto == QLatin1String("0"))
        ListinoScelto = QStringLiteral("01");
    namespace L = rec::RecListino;
    rec::Record l(L::type);
    l.set(L::InizioRec, u" ");
    l.set(L::DepListino, s_.CodDepSel);
    l.set(L::CodArt, RecAngart.get(A::CodArt));
    l.set(L::CodListino, ListinoScelto);
    if (host::LetturaEqRec32(h_, host::file::LISTINI, 1, l.image(), 0) > 0 && host::SpGetErcode() == 0)
        return l.get(L::PrezzoListino);
    return 0;
}

QString Esportazione::Riga_Di_Testa(const QString& Linea, int Nr)
{
    QString riga = p_.T_bolle_Std;
    const QString cliente = campoLinea(Linea, 35, 40);
    const QString pagamento = RecClifor.get(C::CodPagamento);
    if (pagamento.trimmed().isEmpty())
        informa(QStringLiteral("Attenzione!! il cliente <") + cliente + QStringLiteral("> non ha il codice pagamento <") + pagamento +
                QStringLiteral(">"));
    sopra(riga, 1, Nr == 1 ? QStringLiteral(" ") : p_.Alfa_DDT);
    sopra(riga, 4, campoLinea(Linea, 14, 33));
    sopra(riga, 25, Destra(cliente, 6));
    sopra(riga, 49, RovesciaDataTesto(Linea.left(12)));
    sopra(riga, 83, pagamento);
    sopra(riga, 284, p_.Listino_Quote.trimmed().isEmpty() ? RecClifor.get(C::ListinoCli) : p_.Listino_Quote);
    return riga;
}

QString Esportazione::Riga_Di_Corpo(const QString& Linea, const QString& cod_art, int Nr)
{
    QString riga = p_.R_bolle_Std;
    const QString qta = campoLinea(Linea, 175, 184);
    double quantita = 0, prezzo = 0;
    QString listino = p_.Listino_Quote.trimmed().isEmpty() ? RecClifor.get(C::ListinoCli) : p_.Listino_Quote;
    ProteggiSub(QStringLiteral("Riga_Di_Corpo"), [&] {
        quantita = ValoreVirgola(qta);
        prezzo = Nr == 1 ? ValoreVirgola(campoLinea(Linea, 186, 195)) : Leggi_Listino(listino);
    });
    if (prezzo == 0)
        informa(QStringLiteral("Attenzione!! L'articolo <") + cod_art + QStringLiteral("> non ha il prezzo sul listino <") + listino +
                QStringLiteral(">"));
    double prodotto = prezzo * quantita;
    QString importo = TestoDecimale(ArrEuro(prodotto));
    Formatta_con_Punto(importo, 18);
    QString testoPrezzo = TestoDecimale(prezzo);
    Formatta_con_Punto(testoPrezzo, 18);
    const QString data = RovesciaDataTesto(Linea.left(12));
    sopra(riga, 1, Destra(QString::number(qint64(vb::ValOZero(s_.CodDepSel))), 3));
    sopra(riga, 5, cod_art);
    sopra(riga, 19, data);
    sopra(riga, 32, campoLinea(Linea, 14, 33));
    sopra(riga, 45, Nr == 1 ? QStringLiteral(" ") : p_.Alfa_DDT);
    sopra(riga, 48, Destra(qta, 18));
    sopra(riga, 67, importo);
    sopra(riga, 88, Destra(campoLinea(Linea, 35, 40), 6));
    sopra(riga, 114, RecAngart.get(A::DescrArt));
    sopra(riga, 145, RecAngart.get(A::DescrArt2));
    sopra(riga, 185, data);
    sopra(riga, 204, RecAngart.get(A::UnMisPrinc));
    sopra(riga, 238, testoPrezzo);
    sopra(riga, 267, RecAngart.get(A::CodIvaArt));
    sopra(riga, 278, RecAngart.get(A::ContropRicavi));
    return riga;
}

EsitoRun Esportazione::Genera_File_Consorzio(const QString& Nm_file_T, const QString& Nm_file_R)
{
    falliti_.clear();
    nonMarcati_.clear();
    QByteArray origine;
    try {
        giornale_ = std::make_unique<Giornale>(h_, FileParametri_);
        f_ = std::make_unique<FileExport>(*giornale_, s_.Nome_File + Nm_file_T, s_.accodaPrimo);
        r_ = std::make_unique<FileExport>(*giornale_, s_.Nome_File + Nm_file_R, s_.accodaSecondo);
        QFile file(ControllaNomeFile(s_.Nome_File + p_.Nm_File_Ori));
        if (!file.open(QIODevice::ReadOnly))
            throw ErroreEsecuzione(53, QStringLiteral("Impossibile trovare il file"));
        origine = file.readAll();
    } catch (...) {
        return fine(QStringLiteral("Genera_File_Consorzio"), std::current_exception());
    }
    marche_.clear();
    int32_t generate = 0;
    std::exception_ptr errore;
    try {
        QStringList linee = cp1252::decode(origine).split(QLatin1Char('\n'));
        // The break that ends the last line opens no line of its own.
        if (!linee.isEmpty() && linee.last().isEmpty())
            linee.removeLast();
        for (QString linea : std::as_const(linee)) {
            linea = linea.trimmed();
            bool avanti = true;
            const bool continua = ProteggiSub(QStringLiteral("Genera_File_Consorzio"), [&] {
                const QString data = RovesciaDataTesto(linea.left(12));
                if (s_.DataIniziale != 0) {
                    bool ok = false;
                    const int32_t d = data.toInt(&ok);
                    if (!ok)
                        throw ErroreEsecuzione(13, QStringLiteral("Tipo non corrispondente"));
                    if (d < s_.DataIniziale || d > s_.DataFinale)
                        return;
                }
                const QString num = campoLinea(linea, 14, 33);
                if (vb::ValOZero(num) < vb::ValOZero(s_.Da_Num_Doc) || vb::ValOZero(num) > vb::ValOZero(s_.A_Num_Doc))
                    return;
                const QString domanda = QStringLiteral("DDT n. ") + num + QStringLiteral(" - ");
                if (Ricerca_Bolla(QStringLiteral(" "), num)) {
                    avanti = Msg_Errore(QStringLiteral("Il DDT <") + num, QString());
                    return;
                }
                const QString cliente = campoLinea(linea, 35, 40);
                if (!Leggi_Cliente(cliente)) {
                    avanti = Msg_Errore(domanda + QStringLiteral("Il Cliente  <") + cliente, QStringLiteral("non"));
                    return;
                }
                QString formato = campoLinea(linea, 233, 237);
                const qsizetype virgola = formato.indexOf(QLatin1Char(','));
                if (virgola >= 0)
                    formato.remove(virgola, 1);
                QStringList codici;
                for (const char* prefisso : kPrefissi) {
                    const QString cod = Forma_Cod_Art(QLatin1String(prefisso), linea, formato);
                    if (!LeggiArticolo(cod)) {
                        avanti = Msg_Errore(domanda + QStringLiteral("L' Articolo <") + cod, QStringLiteral("non"));
                        return;
                    }
                    codici << cod;
                }
                // A value wider than its template field would overwrite the fields after it: the line
                // is refused as the other questions refuse theirs.
                const struct {
                    QString valore;
                    int larghezza;
                } campi[] = {{num, 12}, {codici[0], 13}, {codici[1], 13}, {codici[2], 13}, {p_.Alfa_DDT, 1}};
                for (const auto& c : campi) {
                    if (c.valore.size() > c.larghezza) {
                        avanti = ui::messageBox(domanda + QStringLiteral("Il valore <") + c.valore +
                                                    QStringLiteral("> supera la larghezza del campo. Vuoi Proseguire nella "
                                                                   "Elaborazione ?\r\n(Con <Si> si procede con l'esame del DDT "
                                                                   "successivo)\r\n(Con <No> si abbandona il lavoro)\r\n"),
                                                QStringLiteral("Attenzione!"), ui::Buttons::YesNo) == ui::Answer::Yes;
                        return;
                    }
                }
                QStringList testate, corpi;
                for (int Nr = 1; Nr <= 3; ++Nr) {
                    if (Nr <= 2)
                        testate << Riga_Di_Testa(linea, Nr);
                    if (LeggiArticolo(codici[Nr - 1]))
                        corpi << Riga_Di_Corpo(linea, codici[Nr - 1], Nr);
                }
                for (QString t : testate) {
                    f_->scrivi(t);
                    ++generate;
                    if (!s_.NoStampa && elenco_)
                        elenco_(t);
                }
                for (const QString& c : std::as_const(corpi))
                    r_->scrivi(c);
            });
            if (!continua)
                continue;
            if (!avanti)
                break;
        }
    } catch (...) {
        errore = std::current_exception();
    }
    const EsitoRun esito = fine(QStringLiteral("Genera_File_Consorzio"), errore);
    f_.reset();
    r_.reset();
    if (esito != EsitoRun::Fatto)
        return esito;
    ui::beep();
    informa(generate > 0 ? QStringLiteral("Elaborazione terminata. Sono state Generate le scritture per n.<") + conta(generate) +
                               QStringLiteral("> DDT.\r\n")
                         : QStringLiteral("Non ci sono DDT che soddisfano le selezioni programmate"));
    return esito;
}

}  // namespace cellarix::velmexpo
