// The look-up kinds: which host table each lists and how its rows are laid out.
#include "platform/host/lookup/VBHelpF4.h"

#include "platform/host/RecordManager.h"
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

QList<RigaRicerca> articoli(qintptr h)
{
    using namespace rec::RecAngart;
    FileAperti aperti(h, {1});
    QList<RigaRicerca> righe;
    scansiona(h, 1, type, QString(), [&](const Record& a) {
        const QString codice = testo(a.get(CodArt));
        const QString descr = testo(a.get(DescrArt));
        const QString descr2 = testo(a.get(DescrArt2));
        righe.append({codice.trimmed(), (descr.trimmed() + u' ' + descr2.trimmed()).trimmed(),
                      larga(codice + u' ' + descr + u' ' + descr2, LunghezzaRigaRicerca)});
    });
    return righe;
}

QList<RigaRicerca> fornitori(qintptr h)
{
    FileAperti aperti(h, {3, 0});
    QList<RigaRicerca> righe;
    scansiona(h, 3, rec::RecClifor::type, QStringLiteral("F"), [&](const Record& f) {
        const QString codice = testo(f.get(rec::RecClifor::CodClienteAna));
        Record anagrafe(rec::RecAnagra::type);
        anagrafe.set(rec::RecAnagra::CodClienteAna, codice);
        QString nome(40, QLatin1Char(' '));
        QString localita(25, QLatin1Char(' '));
        if (LetturaEqRec32(h, 0, 1, anagrafe.image(), 0) > 0) {
            nome = testo(anagrafe.get(rec::RecAnagra::RagioneSociale));
            localita = testo(anagrafe.get(rec::RecAnagra::LocalitaAna));
        }
        righe.append({codice.trimmed(), nome.trimmed(),
                      larga(codice + QStringLiteral("   ") + nome + u' ' + localita, LunghezzaRigaRicerca)});
    });
    return righe;
}

QList<RigaRicerca> gruppiMerceologici(qintptr h)
{
    using namespace rec::RecGruppoMerc;
    FileAperti aperti(h, {14});
    QList<RigaRicerca> righe;
    scansiona(h, 14, type, QStringLiteral("GM "), [&](const Record& g) {
        const QString gruppo = testo(g.get(CodGruppo));
        const QString sottogruppo = testo(g.get(CodSottogruppo));
        const QString descr = testo(g.get(DescrGruppo));
        righe.append({(gruppo + u' ' + sottogruppo).trimmed(), descr.trimmed(),
                      larga(gruppo + u' ' + sottogruppo + QStringLiteral("   ") + descr, LunghezzaRigaRicerca)});
    });
    return righe;
}

const TipoRicerca tipi[] = {
    {RicercaFornitori, QStringLiteral("Ricerca Fornitori"), QStringLiteral("Ragione sociale"), fornitori},
    {RicercaGruppiMerceologici, QStringLiteral("Ricerca Gruppi Merceologici"), QStringLiteral("Descrizione"),
     gruppiMerceologici},
    {RicercaArticoli, QStringLiteral("Ricerca Articoli"), QStringLiteral("Descrizione"), articoli},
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
