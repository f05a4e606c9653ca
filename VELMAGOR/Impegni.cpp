#include "VELMAGOR/Impegni.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/DocumentRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/Record.h"
#include "shared/text/VbText.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <stdexcept>

namespace cellarix::velmagor {

namespace T = rec::RecOrdineT;
namespace R = rec::RecOrdineR;
namespace A = rec::RecAngart;
namespace N = rec::RecAnagra;
using rec::Record;

namespace {

QString senzaSpazi(const QString& s)
{
    QString t = s;
    t.remove(u' ');
    return t;
}

QString zeri(const QString& codice, int larghezza)
{
    return (QString(larghezza, u'0') + senzaSpazi(codice)).right(larghezza);
}

const QString kRegola[2] = {
    QStringLiteral("|-------------|------------------------------|------|-------------------------|--------|----------|"
                   "----------|----------|----------|"),
    QStringLiteral("|------|------------------------------|-------------|-------------------------|--------|----------|"
                   "----------|----------|----------|"),
};
const QString kTitoli[2] = {
    QStringLiteral("|Cod.Articolo |Descrizione Articolo          |Client|Ragione Sociale Cliente  |Num.Doc.|Data Doc. |"
                   "Qta Impeg.|Qta Evasa |Qta Ineva.|"),
    QStringLiteral("|Client|Ragione Sociale Cliente       |Cod. Articolo|Descrizione Articolo     |Num.Doc.|Data Doc. |"
                   "Qta Impeg.|Qta Evasa |Qta Ineva.|"),
};

// The article of a row, read afresh: a missing article has its description replaced and no category.
struct Articolo {
    bool trovato = false;
    QString descrizione;
    QString categoria;
};
Articolo LeggiArticolo(qintptr h, const QString& codice)
{
    Record a(A::type);
    a.set(A::InizioRec, QStringLiteral(" "));
    a.set(A::CodArt, codice);
    host::LetturaEqRec32(h, host::file::ANGART, 1, a.image(), 0);
    if (host::SpGetErcode() != host::ErcodeFatto)
        return {false, QStringLiteral("Articolo Inesistente          "), QString()};
    return {true, a.get(A::DescrArt), a.get(A::CodCategoria)};
}

QString LeggiCliente(qintptr h, const QString& codice)
{
    Record c(N::type);
    c.set(N::CodClienteAna, codice);
    host::LetturaEqRec32(h, host::file::ANAGRA, 1, c.image(), 0);
    if (host::SpGetErcode() != host::ErcodeFatto)
        return QStringLiteral("Anagrafica non trovata").leftJustified(40);
    return c.get(N::RagioneSociale);
}

// A run's articles and customers, each read once: the same few hundred come back on every row.
class Anagrafiche {
public:
    explicit Anagrafiche(qintptr h) : h_(h) {}
    const Articolo& articolo(const QString& codice)
    {
        auto it = articoli_.constFind(codice);
        if (it == articoli_.constEnd())
            it = articoli_.insert(codice, LeggiArticolo(h_, codice));
        return *it;
    }
    const QString& cliente(const QString& codice)
    {
        auto it = clienti_.constFind(codice);
        if (it == clienti_.constEnd())
            it = clienti_.insert(codice, LeggiCliente(h_, codice));
        return *it;
    }

private:
    qintptr h_;
    QHash<QString, Articolo> articoli_;
    QHash<QString, QString> clienti_;
};

QString numeroRiga(const QString& numero)
{
    return zeri(numero, 6);
}

template <size_t N>
QString testoDi(const std::array<char, N>& byte)
{
    return cp1252::decode(QByteArrayView(byte.data(), qsizetype(N)));
}

template <size_t N>
void copia(std::array<char, N>& a, QByteArrayView byte)
{
    std::copy_n(byte.begin(), N, a.begin());
}

// A text column (FormattaCampo type 0) and the bar after it.
void accoda(QString& riga, const QString& valore, int larghezza)
{
    const QStringView v = QStringView(valore).trimmed().left(larghezza);
    riga += v;
    riga.resize(riga.size() + larghezza - v.size(), u' ');
    riga += u'|';
}

class Stampa {
public:
    Stampa(Stato& stato, const Selezioni& s, DispositivoUscita& uscita)
        : st_(stato), s_(s), uscita_(uscita), stampante_(uscita.opzioneScelta() == 0), anagrafiche_(stato.handle)
    {
    }

    void scrivi(QString riga) { uscita_.output_riga(riga); }

    void NuovaPagina()
    {
        auto& righe = st_.Testata;
        ++st_.npag;
        const QString pagina = (QStringLiteral("0000") + QString::number(st_.npag)).right(4);
        if (righe[2].size() >= 128)
            righe[2].replace(124, 4, pagina);
        if (st_.Primst == 1 && stampante_) {
            scrivi(righe[6]);
            uscita_.NuovaPaginaStampante();
        } else {
            st_.Primst = 1;
        }
        for (int i = 0; i < uscita_.MargineAlto; ++i)
            scrivi(QString());
        int scritte = 0;
        for (int i = 1; i <= 10; ++i) {
            if (!righe[i].isEmpty()) {
                scrivi(righe[i]);
                ++scritte;
            }
        }
        st_.Cr = int16_t(uscita_.LunghezzaPagina - scritte - uscita_.MargineAlto - uscita_.MargineBasso - 4);
    }

    // Takes n lines of the page, starting a new page when they do not fit.
    void riserva(int n)
    {
        st_.Cr = int16_t(st_.Cr - n);
        if (st_.Cr < 0) {
            NuovaPagina();
            st_.Cr = int16_t(st_.Cr - 1);
        }
    }

    // The total of the group in hand, when there is one; the next row starts a new group.
    void chiudiGruppo()
    {
        if (gruppo_.isEmpty())
            return;
        st_.Cr = int16_t(st_.Cr - 1);
        scrivi(st_.Testata[6]);
        const QString etichetta = s_.TpOrd == 0 ? QStringLiteral("TOTALE ARTICOLO") : QStringLiteral("TOTALE CLIENTE");
        QString riga = u'|' + etichetta.rightJustified(77) + u'|' + QString(8, u' ') + u'|' + QString(10, u' ') + u'|';
        for (double& totale : totali_) {
            QString v = vb::Str(totale);
            riga += FormattaCampo(v, 1, 10, 0) + u'|';
            totale = 0;
        }
        st_.Cr = int16_t(st_.Cr - 1);
        scrivi(riga);
        st_.Cr = int16_t(st_.Cr - 1);
        scrivi(st_.Testata[6]);
        gruppo_.clear();
    }

    void controllaGruppo(const QString& corrente)
    {
        if (corrente != gruppo_)
            chiudiGruppo();
        gruppo_ = corrente;
    }

    void agente(const QString& linea)
    {
        const QString codice = linea.left(6);
        if (codice == agente_)
            return;
        // A group never runs on from one agent to the next.
        chiudiGruppo();
        if (s_.SaltoAlCambio && !agente_.isEmpty())
            st_.Cr = 0;
        riserva(2);
        const QString nome = anagrafiche_.cliente(zeri(codice, 6));
        scrivi(QStringLiteral(" Agente ") + codice + QStringLiteral(" - ") + vb::padCut(nome, 40));
        scrivi(st_.Testata[6]);
        agente_ = codice;
    }

    void riga(const QString& linea, const RigaImpegno& r)
    {
        // One buffer for every row line: a line is the same 132 characters each time.
        QString& testo = testo_;
        testo.resize(0);
        testo += u'|';
        const QString articolo = testoDi(r.articolo);
        const QString codice = testoDi(r.cliente);
        const QString cliente = zeri(codice, 6);
        controllaGruppo(s_.TpOrd == 0 ? articolo : codice);
        if (s_.TpOrd == 0) {
            accoda(testo, articolo, 13);
            accoda(testo, anagrafiche_.articolo(articolo).descrizione, 30);
            accoda(testo, codice, 6);
            accoda(testo, anagrafiche_.cliente(cliente), 25);
        } else {
            accoda(testo, cliente, 6);
            accoda(testo, anagrafiche_.cliente(cliente), 30);
            accoda(testo, articolo, 13);
            accoda(testo, anagrafiche_.articolo(articolo).descrizione, 25);
        }
        QString numeroOrdine = testoDi(r.numero);
        QString serie = cp1252::decode(QByteArrayView(&r.serie, 1));
        QString data = linea.mid(25, 8);
        testo += FormattaCampo(numeroOrdine, 1, 6, 0);
        testo += u'/';
        testo += FormattaCampo(serie, 0, 1, 0);
        testo += u'|';
        testo += FormattaCampo(data, 3, 8, 0);
        testo += u'|';
        const double valori[3] = {r.ordinata, r.evasa, r.ordinata - r.evasa};
        for (int i = 0; i < 3; ++i) {
            QString v = vb::Str(valori[i]);
            testo += FormattaCampo(v, 1, 10, 0);
            testo += u'|';
            totali_[i] += valori[i];
        }
        riserva(1);
        scrivi(testo);
    }

    // The original printer object dropped a page break that nothing followed; here it would print a
    // blank sheet, so the report ends on its last line.
    void fine() { chiudiGruppo(); }

private:
    Stato& st_;
    const Selezioni& s_;
    DispositivoUscita& uscita_;
    const bool stampante_;
    Anagrafiche anagrafiche_;
    QString testo_;
    QString agente_;
    QString gruppo_;
    double totali_[3] = {0, 0, 0};
};


// The order rows read in key order for the headers taken, in key order: one forward scan of the rows
// serves every header instead of a search for each. A read that fails other than at the end ends it:
// the headers after it read their own rows.
class RigheAccanto {
public:
    explicit RigheAccanto(qintptr h) : h_(h), corrente_(R::type) {}

    // A header's key as the prefix of its rows' keys: kind "R", type, deposit, series and number.
    static QByteArray prefissoDi(const Record& t)
    {
        QByteArray prefisso = t.image().mid(1, kPrefisso);
        prefisso[0] = 'R';
        return prefisso;
    }

    // Calls f with each row whose key begins with prefisso, in key order.
    template <class F>
    void perOgni(const QByteArray& prefisso, F&& f)
    {
        int date = 0;
        if (stato_ == Nuovo) {
            host::LetturaFirstRec32(h_, host::file::ORDINI, 1, corrente_.image(), QStringLiteral("R"), 1, 0);
            esito();
        }
        if (stato_ != Guasto && ultimo_.compare(prefisso) <= 0) {
            ultimo_ = prefisso;
            while (stato_ == Posato && chiave().compare(prefisso) < 0)
                avanti();
            for (; stato_ == Posato && chiave() == prefisso; avanti(), ++date)
                f(corrente_);
            if (stato_ != Guasto)
                return;
        }
        // The header's own search, past the rows already given.
        const QString testo = cp1252::decode(prefisso);
        Record r(R::type);
        for (int16_t e = host::LetturaFirstRec32(h_, host::file::ORDINI, 1, r.image(), testo, kPrefisso, 0); e > 0;
             e = host::LetturaNextRec32(h_, host::file::ORDINI, r.image(), 1, testo, kPrefisso, 0))
            if (date-- <= 0)
                f(r);
    }

private:
    static constexpr int kPrefisso = 12;
    QByteArrayView chiave() const { return QByteArrayView(corrente_.image()).sliced(1, kPrefisso); }
    void avanti()
    {
        host::LetturaNextRec32(h_, host::file::ORDINI, corrente_.image(), 1, QStringLiteral("R"), 1, 0);
        esito();
    }
    void esito()
    {
        const int16_t codice = host::SpGetErcode();
        stato_ = codice == host::ErcodeFatto ? Posato : codice == host::ErcodeFineLettura ? Finito : Guasto;
    }

    enum { Nuovo, Posato, Finito, Guasto };
    qintptr h_;
    Record corrente_;
    QByteArray ultimo_;
    int stato_ = Nuovo;
};

}  // namespace

void PulisciOrdinamento(Stato& stato)
{
    stato.PMovMag = 0;
    for (QString& t : stato.Testata)
        t.clear();
    stato.OrdMovImp.clear();
    stato.Righe.clear();
}

QString FormattaCampo(QString& valore, int16_t tipo, int16_t larghezza, int16_t decimali)
{
    valore = valore.trimmed();
    switch (tipo) {
    case 0:
        return (valore + QString(larghezza, u' ')).left(larghezza);
    case 1: {
        QString t = valore;
        const qsizetype p = t.indexOf(u'.');
        if (p >= 0) {
            t[p] = u',';
            const qsizetype decimaliScritti = t.size() - p - 1;
            if (decimaliScritti < 2)
                t += u'0';
            else if (decimali > 0 && decimaliScritti > decimali)
                t.truncate(p + 3);
        }
        return (QString(larghezza, u' ') + t).right(larghezza);
    }
    case 3:
    case 4: {
        const bool stored = tipo == 3;
        const QString g = stored ? valore.mid(6, 2) : valore.mid(0, 2);
        const QString m = stored ? valore.mid(4, 2) : valore.mid(2, 2);
        const QString a = stored ? valore.mid(0, 4) : valore.mid(4, 4);
        return g + u'/' + m + u'/' + (larghezza == 8 ? a : a.right(2));
    }
    default:
        return valore;
    }
}

QString LeggiFileIni()
{
    QFile f(win::resolvePath(CartellaWindows + QStringLiteral("CANTINA.INI")));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString deposito;
    for (QString riga : cp1252::decode(f.readAll()).split(u'\n')) {
        if (riga.endsWith(u'\r'))
            riga.chop(1);
        if (riga.left(21).toUpper() == QLatin1String("DEPOSITODILAVOROORDIN"))
            deposito = riga.mid(22, 3).toUpper();
    }
    return deposito;
}

void LetturaImpegni(Stato& stato, const Selezioni& s, const Pannello& pannello)
{
    const qintptr h = stato.handle;
    const double daAgente = vb::ValOZero(s.DaAgente);
    const double aAgente = vb::ValOZero(s.AAgente);
    const QString articoloScelto = senzaSpazi(s.Articolo);
    Anagrafiche anagrafiche(h);
    struct Letta {
        QString linea;
        RigaImpegno riga;
    };
    std::vector<Letta> lette;
    QByteArray linea;
    // The headers taken, read first: the rows are then read in one pass of their own.
    struct Presa {
        QByteArray prefisso;
        std::array<char, 6> cliente;
        std::array<char, 6> agente;
        int32_t data;
    };
    std::vector<Presa> prese;
    Record t(T::type);
    host::LetturaFirstRec32(h, host::file::ORDINI, 1, t.image(), QStringLiteral("T"), 1, 0);
    while (host::SpGetErcode() == host::ErcodeFatto) {
        const QString stato_ = t.get(T::StatoOrd);
        const double agente = vb::ValOZero(t.get(T::CodAgenteOrd));
        const bool statoScelto = s.tstampa == 2 || (s.tstampa == 0 ? stato_ != QLatin1String("E")
                                                                     : stato_ == QLatin1String("E"));
        const int32_t data = t.get(T::DataOrd);
        if (t.get(T::DepOrdRif) == s.CodDepSel && t.get(T::TipoRecOrd) == QLatin1String("T") &&
            t.get(T::TipoOrd) == QLatin1String("I") && data >= s.DataIniziale && data <= s.DataFinale &&
            agente >= daAgente && agente <= aAgente && statoScelto) {
            Presa p{RigheAccanto::prefissoDi(t), {}, {}, data};
            copia(p.cliente, t.bytes(T::CodCliOrd));
            copia(p.agente, t.bytes(T::CodAgenteOrd));
            prese.push_back(std::move(p));
        }
        host::LetturaNextRec32(h, host::file::ORDINI, t.image(), 1, QStringLiteral("T"), 1, 0);
        const int16_t esito = host::SpGetErcode();
        if (esito != host::ErcodeFatto && esito != host::ErcodeFineLettura) {
            ui::messageBox(QStringLiteral("Errore ") + vb::Str(esito) + QStringLiteral(" nel ciclo di lettura degli Impegni"),
                           kTitolo, ui::Buttons::OK, ui::Icon::Information);
            break;
        }
    }
    RigheAccanto righe(h);
    for (const Presa& p : prese) {
        const int32_t data = p.data;
        pannello([&] {
            // The header's number and series stand in its key.
            return QStringLiteral("  Esame Impegno N.:") + numeroRiga(cp1252::decode(p.prefisso.mid(6, 6))) + u'/' +
                   cp1252::decode(p.prefisso.mid(5, 1)) + QStringLiteral(" del ") + vb::Str(data);
        });
        // Every row of the order, whatever gaps its numbering has.
        righe.perOgni(p.prefisso, [&](const Record& r) {
            // The article's code without blanks, from its bytes.
            const QByteArrayView codice = r.bytes(R::CodArt);
            char compatto[13];
            qsizetype n = 0;
            for (char c : codice)
                if (c != ' ')
                    compatto[n++] = c;
            const QByteArrayView a(compatto, n);
            if (a == "-D" || a == "-C")
                return;
            if (s.EscludiFM && (a == "-M" || a == "-F"))
                return;
            if (s.SoloArtVino) {
                const Articolo& art = anagrafiche.articolo(r.get(R::CodArt));
                if (!art.trovato || senzaSpazi(art.categoria).isEmpty())
                    return;
            }
            if (!articoloScelto.isEmpty() && cp1252::decode(a) != articoloScelto)
                return;
            ++stato.PMovMag;
            RigaImpegno tenuta;
            copia(tenuta.articolo, codice);
            copia(tenuta.cliente, r.bytes(R::CodCliOrd));
            copia(tenuta.numero, r.bytes(R::NumOrd));
            tenuta.serie = r.bytes(R::SerieOrd)[0];
            tenuta.ordinata = r.get(R::QtaOrdinata);
            for (int i = 1; i <= 6; ++i)
                tenuta.evasa += r.get(R::QtaEvasa, i);
            // The sort line: agent, article and customer (or customer and article), date, deposit,
            // series, number and row, as stored.
            linea.resize(0);
            linea.append(p.agente.data(), 6);
            if (s.TpOrd == 0)
                linea.append(codice).append(p.cliente.data(), 6);
            else
                linea.append(p.cliente.data(), 6).append(codice);
            const QByteArray giorno = QByteArray::number(data);
            if (giorno.size() < 8)
                linea.append(8 - giorno.size(), '0');
            linea.append(giorno).append(r.bytes(R::DepOrd)).append(r.bytes(R::SerieOrd)).append(r.bytes(R::NumOrd));
            linea.append(r.bytes(R::RigaOrd));
            lette.push_back({cp1252::decode(linea), tenuta});
        });
    }
    // The hidden list kept its lines sorted as text; each line is a row of its own, so no two are equal.
    std::sort(lette.begin(), lette.end(), [](const Letta& a, const Letta& b) { return a.linea < b.linea; });
    stato.OrdMovImp.reserve(stato.OrdMovImp.size() + qsizetype(lette.size()));
    stato.Righe.reserve(stato.Righe.size() + lette.size());
    for (Letta& l : lette) {
        stato.OrdMovImp << std::move(l.linea);
        stato.Righe.push_back(std::move(l.riga));
    }
}

void PreparaIntestazione(Stato& stato, const Selezioni& s, const QString& azienda)
{
    auto& t = stato.Testata;
    t[1] = QString(132, u'=');
    t[2] = QStringLiteral("===  IMPEGNI PER AGENTE").leftJustified(55) + QStringLiteral("Societa': ") + azienda +
           QStringLiteral("         Foglio n. 0000 ===");
    t[3] = QString(132, u'=');
    t[4] = QStringLiteral("IMPEGNI DAL: ") + s.TData + QStringLiteral(" Al: ") + s.TDataF + QStringLiteral(" - Deposito:") +
           s.rigaDeposito + QStringLiteral(" - ");
    const QString tipi[3] = {QStringLiteral("Solo Impegni Inevasi o Parzialmente Evasi"),
                             QStringLiteral("Solo Impegni Totalmente Evasi"), QStringLiteral("Tutti gli Impegni")};
    t[5] = tipi[std::clamp(s.tstampa, 0, 2)] +
           (s.TpOrd == 0 ? QStringLiteral(" - Ordinati per Articolo-Cliente") : QStringLiteral(" - Ordinati per Cliente-Articolo"));
    const int ordine = s.TpOrd == 0 ? 0 : 1;
    t[6] = kRegola[ordine];
    t[7] = kTitoli[ordine];
    t[8] = kRegola[ordine];
    for (int i = 6; i <= 8; ++i)
        if (t[i].size() < 131)
            t[i] = t[i].leftJustified(131, i == 7 ? u' ' : u'-') + u'|';
    t[9].clear();
    t[10].clear();
}

void EsaminaImpegni(Stato& stato, const Selezioni& s, DispositivoUscita& uscita, const Pannello& pannello)
{
    stato.PMovMag = 0;
    stato.npag = 0;
    stato.Primst = 0;
    stato.Cr = 0;
    PreparaIntestazione(stato, s, LeggiAzienda(stato.handle));
    LetturaImpegni(stato, s, pannello);
    if (pannello)
        pannello(QStringLiteral("stampa in Esecuzione - Attendere Prego"));
    Stampa stampa(stato, s, uscita);
    for (qsizetype i = 0; i < stato.OrdMovImp.size(); ++i) {
        const QString& linea = stato.OrdMovImp[i];
        const RigaImpegno& r = stato.Righe[size_t(i)];
        pannello([&] {
            return QStringLiteral("  Stampa Impegno N.:") + numeroRiga(testoDi(r.numero)) + u'/' + cp1252::decode(QByteArrayView(&r.serie, 1)) + QStringLiteral(" del ") +
                   linea.mid(25, 8);
        });
        stampa.agente(linea);
        stampa.riga(linea, r);
    }
    stampa.fine();
}

}  // namespace cellarix::velmagor
