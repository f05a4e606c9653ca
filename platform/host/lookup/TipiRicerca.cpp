// The look-up kinds: which host table each lists and how its rows are laid out.
#include "platform/host/lookup/VBHelpF4.h"

#include "platform/host/Chiavi.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/Records.h"

#include <initializer_list>

namespace cellarix::host {

namespace {

using rec::Record;

// Host text as shown: a NUL (a field never written) reads as a blank.
QString testo(const QString& campo)
{
    QString t = campo;
    t.replace(QChar(u'\0'), QLatin1Char(' '));
    return t;
}

QString larga(const QString& t, int larghezza)
{
    return t.leftJustified(larghezza, QLatin1Char(' '), true);
}

// The files of a scan stay open under h for the life of the object.
class FileAperti {
public:
    FileAperti(qintptr h, std::initializer_list<int16_t> file) : h_(h), file_(file)
    {
        for (int16_t f : file_)
            AperturaFile(h_, f, 0);
    }
    ~FileAperti()
    {
        for (int16_t f : file_)
            ChiusuraFile(h_, f);
    }
    FileAperti(const FileAperti&) = delete;
    FileAperti& operator=(const FileAperti&) = delete;

private:
    qintptr h_;
    QList<int16_t> file_;
};

// Calls f with each record of file whose key 1 begins with prefisso, in key order.
template <class F>
void scansiona(qintptr h, int16_t file, const rec::RecordType& tipo, const QString& prefisso, F&& f)
{
    QByteArray immagine = Record(tipo).image();
    for (int16_t r = LetturaFirstRec32(h, file, 1, immagine, prefisso); r > 0;
         r = LetturaNextRec32(h, file, immagine, 1, prefisso))
        f(Record(tipo, immagine));
}

// Text of the bytes at [offset, offset + width) of an image, for fields a layout leaves unnamed.
QString byte(const QByteArray& immagine, int offset, int larghezza)
{
    return testo(cp1252::decode(QByteArrayView(immagine).sliced(offset, larghezza)));
}

// The rows of a table read as a code and its description, joined by sep.
template <class Codice, class Descrizione>
RigheRicerca codiciDescritti(qintptr h, int16_t file, const rec::RecordType& tipo, const QString& prefisso,
                                   Codice campoCodice, Descrizione campoDescrizione, const QString& sep)
{
    FileAperti aperti(h, {file});
    RigheRicerca righe;
    scansiona(h, file, tipo, prefisso, [&](const Record& r) {
        const QString codice = testo(r.get(campoCodice));
        const QString descr = testo(r.get(campoDescrizione));
        righe.append({codice.trimmed(), descr.trimmed(), larga(codice + sep + descr, LunghezzaRigaRicerca)});
    });
    return righe;
}

RigheRicerca articoli(qintptr h)
{
    using namespace rec::RecAngart;
    FileAperti aperti(h, {file::ANGART});
    RigheRicerca righe;
    scansiona(h, file::ANGART, type, QString(), [&](const Record& a) {
        const QString codice = testo(a.get(CodArt));
        const QString descr = testo(a.get(DescrArt));
        const QString descr2 = testo(a.get(DescrArt2));
        righe.append({codice.trimmed(), (descr.trimmed() + u' ' + descr2.trimmed()).trimmed(),
                      larga(codice + u' ' + descr + u' ' + descr2, LunghezzaRigaRicerca)});
    });
    return righe;
}

// Articles as the article tools read them: the code, then the description from position 17.
RigheRicerca articoliConDescrizione(qintptr h)
{
    return codiciDescritti(h, file::ANGART, rec::RecAngart::type, QString(), rec::RecAngart::CodArt, rec::RecAngart::DescrArt, QStringLiteral("   "));
}

// Warehouse causals ("CM " of the common tables): the 3-character code, its description from 5.
RigheRicerca causaliMagazzino(qintptr h)
{
    return codiciDescritti(h, file::TABCOM, rec::RecCaum::type, QStringLiteral("CM "), rec::RecCaum::CodCaum, rec::RecCaum::DescrCausale, QStringLiteral(" "));
}

// The names of the common master for codes asked in ascending order (a scan of customers, suppliers
// or agents, each in the order of its code): read in one forward scan of the master beside the
// caller's, not looked up one by one. A code below the one asked before is looked up.
class Nominativi {
public:
    explicit Nominativi(qintptr h) : h_(h), letto_(rec::RecAnagra::type) {}

    // The master's record of the code; null when it has none.
    const Record* di(const QString& codice)
    {
        Record cercato(rec::RecAnagra::type);
        cercato.set(rec::RecAnagra::CodClienteAna, codice);
        const QByteArray k = chiave(*definizioneFile(file::ANAGRA), 1, cercato.image());
        if (iniziato_ && k < chiesta_) {
            if (LetturaEqRec32(h_, file::ANAGRA, 1, cercato.image(), 0) <= 0)
                return nullptr;
            fuoriOrdine_ = cercato;
            return &fuoriOrdine_;
        }
        chiesta_ = k;
        if (!iniziato_) {
            iniziato_ = true;
            avanza(LetturaFirstRec32(h_, file::ANAGRA, 1, letto_.image()));
        }
        // A code far ahead (suppliers or agents among many customers) is sought, not read up to;
        // the scan goes on from there.
        for (int passi = 0; !finito_ && chiaveLetta_ < k; ++passi) {
            if (passi == kPassi) {
                letto_ = cercato;
                avanza(LetturaGenRec32(h_, file::ANAGRA, 1, letto_.image()));
                break;
            }
            avanza(LetturaNextRec32(h_, file::ANAGRA, letto_.image(), 1));
        }
        return !finito_ && chiaveLetta_ == k ? &letto_ : nullptr;
    }

private:
    static constexpr int kPassi = 16;

    void avanza(int16_t esito)
    {
        finito_ = esito <= 0;
        if (!finito_)
            chiaveLetta_ = chiave(*definizioneFile(file::ANAGRA), 1, letto_.image());
    }

    qintptr h_;
    Record letto_;  // where the scan stands
    QByteArray chiaveLetta_;
    QByteArray chiesta_;  // the key asked last
    bool iniziato_ = false;
    bool finito_ = false;
    Record fuoriOrdine_{rec::RecAnagra::type};
};

// A row of a name of the common master: the 6-character code, its name from position 10 and its
// town after the name. A code with no name on file gives the code alone.
RigaRicerca rigaNominativo(Nominativi& nominativi, const QString& codice)
{
    QString nome(40, QLatin1Char(' '));
    QString localita(25, QLatin1Char(' '));
    if (const Record* anagrafe = nominativi.di(codice)) {
        nome = testo(anagrafe->get(rec::RecAnagra::RagioneSociale));
        localita = testo(anagrafe->get(rec::RecAnagra::LocalitaAna));
    }
    return {codice.trimmed(), nome.trimmed(),
            larga(codice.leftJustified(6) + QStringLiteral("   ") + nome + u' ' + localita, LunghezzaRigaRicerca)};
}

RigheRicerca anagrafiche(qintptr h)
{
    using namespace rec::RecAnagra;
    FileAperti aperti(h, {file::ANAGRA});
    RigheRicerca righe;
    scansiona(h, file::ANAGRA, type, QString(), [&](const Record& a) {
        const QString nome = testo(a.get(RagioneSociale));
        const QString localita = testo(a.get(LocalitaAna));
        const QString codice = testo(a.get(CodClienteAna));
        righe.append({codice.trimmed(), nome.trimmed(),
                      larga(codice + QStringLiteral("   ") + nome + u' ' + localita, LunghezzaRigaRicerca)});
    });
    return righe;
}

// Customers ("C") or suppliers ("F") of CLIFOR, named from the common master.
RigheRicerca clientiFornitori(qintptr h, const QString& tipo)
{
    FileAperti aperti(h, {file::CLIFOR, file::ANAGRA});
    RigheRicerca righe;
    Nominativi nominativi(h);
    scansiona(h, file::CLIFOR, rec::RecClifor::type, tipo, [&](const Record& c) {
        righe.append(rigaNominativo(nominativi, testo(c.get(rec::RecClifor::CodClienteAna))));
    });
    return righe;
}

RigheRicerca clienti(qintptr h) { return clientiFornitori(h, QStringLiteral("C")); }
RigheRicerca fornitori(qintptr h) { return clientiFornitori(h, QStringLiteral("F")); }

// Agents: the "AG " records of the company tables, named from the common master.
RigheRicerca agenti(qintptr h)
{
    FileAperti aperti(h, {file::TABAZI, file::ANAGRA});
    RigheRicerca righe;
    Nominativi nominativi(h);
    scansiona(h, file::TABAZI, rec::RecAgente::type, QStringLiteral("AG "), [&](const Record& a) {
        righe.append(rigaNominativo(nominativi, testo(a.get(rec::RecAgente::CodAgenteTab))));
    });
    return righe;
}

RigheRicerca gruppiMerceologici(qintptr h)
{
    using namespace rec::RecGruppoMerc;
    FileAperti aperti(h, {file::TABAZI});
    RigheRicerca righe;
    scansiona(h, file::TABAZI, type, QStringLiteral("GM "), [&](const Record& g) {
        const QString gruppo = testo(g.get(CodGruppo));
        const QString sottogruppo = testo(g.get(CodSottogruppo));
        const QString descr = testo(g.get(DescrGruppo));
        righe.append({(gruppo + u' ' + sottogruppo).trimmed(), descr.trimmed(),
                      larga(gruppo + u' ' + sottogruppo + QStringLiteral("   ") + descr, LunghezzaRigaRicerca)});
    });
    return righe;
}

// Zones and sub-zones ("ZN " of the common tables), laid out as the goods groups.
RigheRicerca zone(qintptr h)
{
    FileAperti aperti(h, {file::TABCOM});
    RigheRicerca righe;
    scansiona(h, file::TABCOM, rec::RecZona::type, QStringLiteral("ZN "), [&](const Record& z) {
        const QString zona = byte(z.image(), 4, 2);
        const QString sottozona = byte(z.image(), 6, 3);
        const QString descr = testo(z.get(rec::RecZona::DescrZona));
        righe.append({(zona + u' ' + sottozona).trimmed(), descr.trimmed(),
                      larga(zona + u' ' + sottozona + QStringLiteral("   ") + descr, LunghezzaRigaRicerca)});
    });
    return righe;
}

RigheRicerca pagamenti(qintptr h)
{
    return codiciDescritti(h, file::TPAGAME, rec::RecTPagame::type, QString(), rec::RecTPagame::CodPagamento, rec::RecTPagame::DescrPagamento, QStringLiteral("   "));
}

RigheRicerca nazioni(qintptr h)
{
    return codiciDescritti(h, file::NAZIONI, rec::RecNazione::type, QString(), rec::RecNazione::CodNazione, rec::RecNazione::DescrNazione, QStringLiteral("   "));
}

RigheRicerca gruppiClientiFornitori(qintptr h)
{
    return codiciDescritti(h, file::GRPCLFR, rec::RecGrpClFr::type, QString(), rec::RecGrpClFr::CodGruppoClFo, rec::RecGrpClFr::DescrGruppoClFo, QStringLiteral("   "));
}

// Accounts of the chart of accounts: the "P" records of CAUCON. The row holds group, account and
// sub-account apart (1-2, 4-5, 7-9) and the description from position 12.
RigheRicerca conti(qintptr h)
{
    FileAperti aperti(h, {file::CAUCON});
    RigheRicerca righe;
    scansiona(h, file::CAUCON, rec::RecCaucon::type, QStringLiteral("P"), [&](const Record& c) {
        const QString gruppo = byte(c.image(), 2, 2);
        const QString conto = byte(c.image(), 4, 2);
        const QString sottoconto = byte(c.image(), 6, 3);
        const QString descr = testo(c.get(rec::RecCaucon::DescrConto));
        righe.append({gruppo + conto + sottoconto, descr.trimmed(),
                      larga(gruppo + u' ' + conto + u' ' + sottoconto + QStringLiteral("  ") + descr,
                            LunghezzaRigaRicerca)});
    });
    return righe;
}

// VAT codes: the "CI " records of the common tables, the two-digit code in 1-3, the description from 6.
RigheRicerca codiciIva(qintptr h)
{
    FileAperti aperti(h, {file::TABCOM});
    RigheRicerca righe;
    scansiona(h, file::TABCOM, rec::RecCodIva::type, QStringLiteral("CI "), [&](const Record& c) {
        const QString codice = byte(c.image(), 4, 2);
        const QString descr = testo(c.get(rec::RecCodIva::DescrIva));
        righe.append({codice.trimmed(), descr.trimmed(),
                      larga(codice + QStringLiteral("   ") + descr, LunghezzaRigaRicerca)});
    });
    return righe;
}

// Deposit contracts: one row per contract of file 63, whose rows price one empty each; the
// empties, in row order, describe it.
RigheRicerca contratti(qintptr h)
{
    using namespace rec::RecFile63;
    FileAperti aperti(h, {file::CONTRATTI});
    RigheRicerca righe;
    QString codice;
    QStringList vuoti;
    const auto chiudi = [&] {
        if (codice.isNull())
            return;
        const QString descr = vuoti.join(QStringLiteral(", "));
        righe.append({codice.trimmed(), descr, larga(codice + QStringLiteral("   ") + descr, LunghezzaRigaRicerca)});
    };
    scansiona(h, file::CONTRATTI, type, QString(), [&](const Record& c) {
        const QString contratto = testo(c.get(CodContratto));
        if (contratto != codice) {
            chiudi();
            codice = contratto;
            vuoti.clear();
        }
        vuoti << testo(c.get(CodArt)).trimmed();
    });
    chiudi();
    return righe;
}

const QString ragioneSociale = QStringLiteral("Ragione sociale");
const QString descrizione = QStringLiteral("Descrizione");

const TipoRicerca tipi[] = {
    {RicercaAnagrafiche, QStringLiteral("Ricerca Anagrafiche"), ragioneSociale, anagrafiche},
    {RicercaCodiciIva, QStringLiteral("Ricerca Codici IVA"), descrizione, codiciIva},
    {RicercaPagamenti, QStringLiteral("Ricerca Pagamenti"), descrizione, pagamenti},
    {RicercaZone, QStringLiteral("Ricerca Zone"), descrizione, zone},
    {RicercaClienti, QStringLiteral("Ricerca Clienti"), ragioneSociale, clienti},
    {RicercaFornitori, QStringLiteral("Ricerca Fornitori"), ragioneSociale, fornitori},
    {RicercaCausaliMagazzino, QStringLiteral("Ricerca Causali di Magazzino"), descrizione, causaliMagazzino},
    {RicercaGruppiMerceologici, QStringLiteral("Ricerca Gruppi Merceologici"), descrizione, gruppiMerceologici},
    {RicercaConti, QStringLiteral("Ricerca Conti"), descrizione, conti},
    {RicercaAgenti, QStringLiteral("Ricerca Agenti"), ragioneSociale, agenti},
    {RicercaArticoli, QStringLiteral("Ricerca Articoli"), descrizione, articoli},
    {RicercaArticoliDescrizione, QStringLiteral("Ricerca Articoli"), descrizione, articoliConDescrizione},
    {RicercaNazioni, QStringLiteral("Ricerca Nazioni"), descrizione, nazioni},
    {RicercaGruppiClientiFornitori, QStringLiteral("Ricerca Gruppi Clienti/Fornitori"), descrizione,
     gruppiClientiFornitori},
    {RicercaContratti, QStringLiteral("Ricerca Contratti"), QStringLiteral("Vuoti a prezzo di contratto"), contratti},
};

}  // namespace

const TipoRicerca* tipoRicerca(int16_t tipo)
{
    for (const TipoRicerca& t : tipi)
        if (t.tipo == tipo)
            return &t;
    return nullptr;
}

}  // namespace cellarix::host
