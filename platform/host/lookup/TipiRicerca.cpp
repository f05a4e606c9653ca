// The look-up kinds: which host table each lists and how its rows are laid out.
#include "platform/host/lookup/VBHelpF4.h"

#include "platform/host/Chiavi.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/Records.h"

#include <functional>
#include <initializer_list>
#include <memory>

namespace cellarix::host {

namespace {

using rec::Record;
using Lettura = std::unique_ptr<LetturaRicerca>;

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

// The records of file whose key 1 begins with prefisso, in key order, each made into rows by riga;
// fine, when given, adds what the last records leave pending once the scan is over. The scan keeps
// its place under h between the calls, each call's reads in one read transaction of their own.
class Scansione final : public LetturaRicerca {
public:
    using Riga = std::function<void(const Record&, RigheRicerca&)>;
    using Fine = std::function<void(RigheRicerca&)>;

    Scansione(qintptr h, std::initializer_list<int16_t> file, int16_t letto, const rec::RecordType& tipo,
              const QString& prefisso, Riga riga, Fine fine = {})
        : aperti_(h, file), h_(h), file_(letto), tipo_(tipo), prefisso_(prefisso), immagine_(Record(tipo).image()),
          riga_(std::move(riga)), fine_(std::move(fine))
    {
    }

    bool leggi(RigheRicerca& righe, qsizetype n) override
    {
        if (finita_)
            return false;
        ConLettureInBlocco blocco(h_);
        for (qsizetype k = 0; k < n; ++k) {
            const int16_t r = iniziata_ ? LetturaNextRec32(h_, file_, immagine_, 1, prefisso_)
                                        : LetturaFirstRec32(h_, file_, 1, immagine_, prefisso_);
            iniziata_ = true;
            if (r <= 0) {
                finita_ = true;
                if (fine_)
                    fine_(righe);
                return false;
            }
            riga_(Record(tipo_, immagine_), righe);
        }
        return true;
    }

private:
    FileAperti aperti_;  // first in, last out: the files outlive every read
    qintptr h_;
    int16_t file_;
    const rec::RecordType& tipo_;
    QString prefisso_;
    QByteArray immagine_;
    Riga riga_;
    Fine fine_;
    bool iniziata_ = false;
    bool finita_ = false;
};

// Text of the bytes at [offset, offset + width) of an image, for fields a layout leaves unnamed.
QString byte(const QByteArray& immagine, int offset, int larghezza)
{
    return testo(cp1252::decode(QByteArrayView(immagine).sliced(offset, larghezza)));
}

// The rows of a table read as a code and its description, joined by sep.
template <class Codice, class Descrizione>
Lettura codiciDescritti(qintptr h, int16_t file, const rec::RecordType& tipo, const QString& prefisso,
                        Codice campoCodice, Descrizione campoDescrizione, const QString& sep)
{
    return std::make_unique<Scansione>(h, std::initializer_list<int16_t>{file}, file, tipo, prefisso,
                                       [=](const Record& r, RigheRicerca& righe) {
        const QString codice = testo(r.get(campoCodice));
        const QString descr = testo(r.get(campoDescrizione));
        righe.append({codice.trimmed(), descr.trimmed(), larga(codice + sep + descr, LunghezzaRigaRicerca)});
    });
}

Lettura articoli(qintptr h)
{
    using namespace rec::RecAngart;
    return std::make_unique<Scansione>(h, std::initializer_list<int16_t>{file::ANGART}, file::ANGART, type, QString(),
                                       [](const Record& a, RigheRicerca& righe) {
        const QString codice = testo(a.get(CodArt));
        const QString descr = testo(a.get(DescrArt));
        const QString descr2 = testo(a.get(DescrArt2));
        righe.append({codice.trimmed(), (descr.trimmed() + u' ' + descr2.trimmed()).trimmed(),
                      larga(codice + u' ' + descr + u' ' + descr2, LunghezzaRigaRicerca)});
    });
}

// Articles as the article tools read them: the code, then the description from position 17.
Lettura articoliConDescrizione(qintptr h)
{
    return codiciDescritti(h, file::ANGART, rec::RecAngart::type, QString(), rec::RecAngart::CodArt, rec::RecAngart::DescrArt, QStringLiteral("   "));
}

// Warehouse causals ("CM " of the common tables): the 3-character code, its description from 5.
Lettura causaliMagazzino(qintptr h)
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

Lettura anagrafiche(qintptr h)
{
    using namespace rec::RecAnagra;
    return std::make_unique<Scansione>(h, std::initializer_list<int16_t>{file::ANAGRA}, file::ANAGRA, type, QString(),
                                       [](const Record& a, RigheRicerca& righe) {
        const QString nome = testo(a.get(RagioneSociale));
        const QString localita = testo(a.get(LocalitaAna));
        const QString codice = testo(a.get(CodClienteAna));
        righe.append({codice.trimmed(), nome.trimmed(),
                      larga(codice + QStringLiteral("   ") + nome + u' ' + localita, LunghezzaRigaRicerca)});
    });
}

// The records of file with prefix prefisso whose code field campo names one of the common master.
template <class Campo>
Lettura nominativiDi(qintptr h, int16_t file, const rec::RecordType& tipo, const QString& prefisso, Campo campo)
{
    auto nominativi = std::make_shared<Nominativi>(h);
    return std::make_unique<Scansione>(h, std::initializer_list<int16_t>{file, file::ANAGRA}, file, tipo, prefisso,
                                       [nominativi, campo](const Record& r, RigheRicerca& righe) {
        righe.append(rigaNominativo(*nominativi, testo(r.get(campo))));
    });
}

// Customers ("C") or suppliers ("F") of CLIFOR, named from the common master.
Lettura clienti(qintptr h)
{
    return nominativiDi(h, file::CLIFOR, rec::RecClifor::type, QStringLiteral("C"), rec::RecClifor::CodClienteAna);
}
Lettura fornitori(qintptr h)
{
    return nominativiDi(h, file::CLIFOR, rec::RecClifor::type, QStringLiteral("F"), rec::RecClifor::CodClienteAna);
}

// Agents: the "AG " records of the company tables, named from the common master.
Lettura agenti(qintptr h)
{
    return nominativiDi(h, file::TABAZI, rec::RecAgente::type, QStringLiteral("AG "), rec::RecAgente::CodAgenteTab);
}

Lettura gruppiMerceologici(qintptr h)
{
    using namespace rec::RecGruppoMerc;
    return std::make_unique<Scansione>(h, std::initializer_list<int16_t>{file::TABAZI}, file::TABAZI, type,
                                       QStringLiteral("GM "), [](const Record& g, RigheRicerca& righe) {
        const QString gruppo = testo(g.get(CodGruppo));
        const QString sottogruppo = testo(g.get(CodSottogruppo));
        const QString descr = testo(g.get(DescrGruppo));
        righe.append({(gruppo + u' ' + sottogruppo).trimmed(), descr.trimmed(),
                      larga(gruppo + u' ' + sottogruppo + QStringLiteral("   ") + descr, LunghezzaRigaRicerca)});
    });
}

// Zones and sub-zones ("ZN " of the common tables), laid out as the goods groups.
Lettura zone(qintptr h)
{
    return std::make_unique<Scansione>(h, std::initializer_list<int16_t>{file::TABCOM}, file::TABCOM, rec::RecZona::type,
                                       QStringLiteral("ZN "), [](const Record& z, RigheRicerca& righe) {
        const QString zona = byte(z.image(), 4, 2);
        const QString sottozona = byte(z.image(), 6, 3);
        const QString descr = testo(z.get(rec::RecZona::DescrZona));
        righe.append({(zona + u' ' + sottozona).trimmed(), descr.trimmed(),
                      larga(zona + u' ' + sottozona + QStringLiteral("   ") + descr, LunghezzaRigaRicerca)});
    });
}

Lettura pagamenti(qintptr h)
{
    return codiciDescritti(h, file::TPAGAME, rec::RecTPagame::type, QString(), rec::RecTPagame::CodPagamento, rec::RecTPagame::DescrPagamento, QStringLiteral("   "));
}

Lettura nazioni(qintptr h)
{
    return codiciDescritti(h, file::NAZIONI, rec::RecNazione::type, QString(), rec::RecNazione::CodNazione, rec::RecNazione::DescrNazione, QStringLiteral("   "));
}

Lettura gruppiClientiFornitori(qintptr h)
{
    return codiciDescritti(h, file::GRPCLFR, rec::RecGrpClFr::type, QString(), rec::RecGrpClFr::CodGruppoClFo, rec::RecGrpClFr::DescrGruppoClFo, QStringLiteral("   "));
}

// Accounts of the chart of accounts: the "P" records of CAUCON. The row holds group, account and
// sub-account apart (1-2, 4-5, 7-9) and the description from position 12.
Lettura conti(qintptr h)
{
    return std::make_unique<Scansione>(h, std::initializer_list<int16_t>{file::CAUCON}, file::CAUCON,
                                       rec::RecCaucon::type, QStringLiteral("P"), [](const Record& c, RigheRicerca& righe) {
        const QString gruppo = byte(c.image(), 2, 2);
        const QString conto = byte(c.image(), 4, 2);
        const QString sottoconto = byte(c.image(), 6, 3);
        const QString descr = testo(c.get(rec::RecCaucon::DescrConto));
        righe.append({gruppo + conto + sottoconto, descr.trimmed(),
                      larga(gruppo + u' ' + conto + u' ' + sottoconto + QStringLiteral("  ") + descr,
                            LunghezzaRigaRicerca)});
    });
}

// VAT codes: the "CI " records of the common tables, the two-digit code in 1-3, the description from 6.
Lettura codiciIva(qintptr h)
{
    return std::make_unique<Scansione>(h, std::initializer_list<int16_t>{file::TABCOM}, file::TABCOM,
                                       rec::RecCodIva::type, QStringLiteral("CI "), [](const Record& c, RigheRicerca& righe) {
        const QString codice = byte(c.image(), 4, 2);
        const QString descr = testo(c.get(rec::RecCodIva::DescrIva));
        righe.append({codice.trimmed(), descr.trimmed(),
                      larga(codice + QStringLiteral("   ") + descr, LunghezzaRigaRicerca)});
    });
}

// Deposit contracts: one row per contract of file 63, whose rows price one empty each; the
// empties, in row order, describe it.
Lettura contratti(qintptr h)
{
    using namespace rec::RecFile63;
    // The contract being read: its row is added once a record of the next, or the end, shows it whole.
    struct Aperto {
        QString codice;
        QStringList vuoti;
        void chiudi(RigheRicerca& righe) const
        {
            if (codice.isNull())
                return;
            const QString descr = vuoti.join(QStringLiteral(", "));
            righe.append({codice.trimmed(), descr, larga(codice + QStringLiteral("   ") + descr, LunghezzaRigaRicerca)});
        }
    };
    auto aperto = std::make_shared<Aperto>();
    return std::make_unique<Scansione>(
        h, std::initializer_list<int16_t>{file::CONTRATTI}, file::CONTRATTI, type, QString(),
        [aperto](const Record& c, RigheRicerca& righe) {
            const QString contratto = testo(c.get(CodContratto));
            if (contratto != aperto->codice) {
                aperto->chiudi(righe);
                aperto->codice = contratto;
                aperto->vuoti.clear();
            }
            aperto->vuoti << testo(c.get(CodArt)).trimmed();
        },
        [aperto](RigheRicerca& righe) { aperto->chiudi(righe); });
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

RigheRicerca TipoRicerca::leggi(qintptr h) const
{
    RigheRicerca righe;
    const std::unique_ptr<LetturaRicerca> lettura = apri(h);
    while (lettura->leggi(righe, 4096)) {
    }
    return righe;
}

const TipoRicerca* tipoRicerca(int16_t tipo)
{
    for (const TipoRicerca& t : tipi)
        if (t.tipo == tipo)
            return &t;
    return nullptr;
}

}  // namespace cellarix::host
