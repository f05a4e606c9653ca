#include "platform/host/RecordManager.h"

#include "platform/host/Archivio.h"
#include "platform/host/BloccoScrittura.h"
#include "platform/host/ArrestoSincronia.h"
#include "platform/host/Chiavi.h"
#include "platform/host/RicordaLetta.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"

#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace cellarix::host {

namespace {

struct Sessione {
    // Set for sessions that VBInit started; the others use the store of the latest of those.
    std::shared_ptr<Archivio> archivio;
    quint64 ordine = 0;
    QHash<int16_t, int> aperture;
    // The whole image of the record read or written last, by file number (set by every read).
    // Beside it the key 1 of a record rewritten last: a run unlocks what it has just rewritten.
    struct Correnti {
        std::vector<QByteArray> immagini;
        std::vector<QByteArray> chiavi1;
        void insert(int16_t file, const QByteArray& immagine, const QByteArray& k1 = QByteArray())
        {
            if (QByteArray* posto = postoDi(file)) {
                *posto = immagine;
                chiavi1[size_t(file)] = k1;
            }
        }
        // Where a read keeps the image it found, with no key 1 beside it; null for no file.
        QByteArray* postoDi(int16_t file)
        {
            QByteArray* posto = immagineDi(file);
            if (posto)
                senzaChiave1(file);
            return posto;
        }
        // The key 1 kept for the file when rec is the very image stored last; else null.
        QByteArray chiave1(int16_t file, const QByteArray& rec) const
        {
            if (file < 0 || size_t(file) >= immagini.size() || chiavi1[size_t(file)].isNull())
                return QByteArray();
            const QByteArray& i = immagini[size_t(file)];
            return i.size() == rec.size() && std::memcmp(i.constData(), rec.constData(), size_t(i.size())) == 0
                       ? chiavi1[size_t(file)]
                       : QByteArray();
        }
        // The image kept for the file, for a read to fill in place (its key 1 stays until
        // senzaChiave1); null for no file.
        QByteArray* immagineDi(int16_t file)
        {
            if (file < 0)
                return nullptr;
            if (size_t(file) >= immagini.size()) {
                immagini.resize(size_t(file) + 1);
                chiavi1.resize(size_t(file) + 1);
            }
            return &immagini[size_t(file)];
        }
        void senzaChiave1(int16_t file)
        {
            if (!chiavi1[size_t(file)].isNull())
                chiavi1[size_t(file)] = QByteArray();
        }
        QByteArray value(int16_t file) const
        {
            return file >= 0 && size_t(file) < immagini.size() ? immagini[size_t(file)] : QByteArray();
        }
    } correnti;
};

struct Stato {
    QHash<qintptr, Sessione> sessioni;
    quint64 avviate = 0;
    std::shared_ptr<Archivio> esplicito;           // ApriArchivio
    std::shared_ptr<Archivio> dalConfigurazione;   // for calls made before any VBInit
    QHash<QString, std::weak_ptr<Archivio>> aperti;  // one connection per store in the process
    int attesaMs = -1;                              // ImpostaAttesaArchivio; -1 the store's own
    int16_t ercode = ErcodeFatto;
    GuastoArchivio guasto;
    GuastoArchivio guastoApertura;  // why the company's store could not be opened last time
    QString titolare;               // who holds the record refused last

    // Scans call the record manager once per record: what every call looks up is kept here and
    // dropped whenever the sessions change.
    qintptr ultimoHandle = 0;
    Sessione* ultimaSessione = nullptr;
    std::shared_ptr<Archivio> comune;  // the store of handles that VBInit did not start
    std::array<int, 256> aperturePerFile{};  // opens in the whole process, by file number
    // The file and key number a call named last, found good, and the file's definition: a scan
    // names the same ones on every call.
    int16_t fileNoto = -1;
    int16_t chiaveNota = -1;
    const DefinizioneFile* definizioneNota = nullptr;
    // A scan within a prefix names the same one on every call: its bytes and bound, kept.
    struct Prefisso {
        QString testo;
        int16_t lunghezza = 0;
        QByteArray byte;
        QByteArray oltre;
    } prefisso;

    void sessioniCambiate()
    {
        ultimaSessione = nullptr;
        comune.reset();
    }
};

// Constant-initialised: every call of a scan asks for it several times, with no guard to test.
constinit Stato statoProcesso;

inline Stato& stato()
{
    return statoProcesso;
}

std::shared_ptr<Archivio> apriCondiviso(const QString& cartella, bool crea, GuastoArchivio* guasto)
{
    const QFileInfo info(cartella);
    const QString chiave = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    if (auto esistente = stato().aperti.value(chiave).lock())
        return esistente;
    PreparaArrestoSincronia();
    auto archivio = apriArchivioSqlite(cartella, crea, guasto);
    if (archivio) {
        if (stato().attesaMs >= 0)
            archivio->impostaAttesa(stato().attesaMs);
        stato().aperti.insert(chiave, archivio);
    }
    return archivio;
}

// Val: the number at the start of a profile value, 0 when there is none.
int numeroIniziale(const QString& testo)
{
    const QString t = testo.trimmed();
    qsizetype fine = 0;
    if (fine < t.size() && (t[fine] == u'-' || t[fine] == u'+'))
        ++fine;
    while (fine < t.size() && t[fine].isDigit() && fine < 9)
        ++fine;
    return t.left(fine).toInt();
}

// The company's archive folder as the host configuration names it: VASTRO.INI in the Windows folder
// gives the host folder, the node and the company; the company's PARPE.INI in the host folder's
// D_AZI gives its archive folder, the server's when the archives lie on this node. A configuration
// file that is there and cannot be read (no plain file) is no missing one: an empty folder, and
// illeggibile names it and says why.
QString cartellaArchiviConfigurata(QString* vastroIni, QString* illeggibile)
{
    const QString ambiente = QStringLiteral("AMBIENTE");
    const auto guasto = [&](const QString& file, const QString& perche) {
        *illeggibile = QStringLiteral("la configurazione %1 non può essere letta: %2").arg(win::resolvePath(file), perche);
        return QString();
    };
    *vastroIni = win::windowsDir() + QStringLiteral("\\VASTRO.INI");
    const win::ProfileSnapshot vastro(*vastroIni);
    if (!vastro.error().isEmpty())
        return guasto(*vastroIni, vastro.error());
    const QString dirVastro = vastro.value(ambiente, QStringLiteral("Dir vastro"));
    int nodo = numeroIniziale(vastro.value(ambiente, QStringLiteral("NodoId")));
    if (nodo == 0)
        nodo = 1;
    const QString azienda = vastro.value(ambiente, QStringLiteral("Codice Azienda")).trimmed();
    const QString fileParpe = dirVastro + QStringLiteral("D_AZI\\") + azienda + QStringLiteral("PARPE.INI");
    const win::ProfileSnapshot parpe(fileParpe);
    if (!parpe.error().isEmpty())
        return guasto(fileParpe, parpe.error());
    const int nodoArchivi = numeroIniziale(parpe.value(ambiente, QStringLiteral("NodoIDUbicazioneArchivi")));
    const QString sezione = nodoArchivi != 0 && nodoArchivi == nodo ? QStringLiteral("Dir Archivi Server")
                                                                    : QStringLiteral("Dir Archivi Client");
    return parpe.value(sezione, QStringLiteral("Azienda"));
}

// Why the configuration gives no archive folder.
GuastoArchivio senzaCartella(const QString& vastroIni, const QString& illeggibile)
{
    return {Guasto::Configurazione,
            !illeggibile.isEmpty() ? illeggibile
                                   : QStringLiteral("la configurazione %1 non indica la cartella archivi dell'azienda")
                                         .arg(win::resolvePath(vastroIni))};
}

std::shared_ptr<Archivio> archivioDellaConfigurazione()
{
    QString vastroIni, illeggibile;
    const QString cartella = cartellaArchiviConfigurata(&vastroIni, &illeggibile);
    Stato& st = stato();
    if (cartella.trimmed().isEmpty()) {
        st.guastoApertura = senzaCartella(vastroIni, illeggibile);
        return nullptr;
    }
    GuastoArchivio guasto;
    auto archivio = apriCondiviso(win::resolvePath(cartella), false, &guasto);
    st.guastoApertura = archivio ? GuastoArchivio{} : guasto;
    return archivio;
}

Q_DECL_COLD_FUNCTION Sessione& sessioneCercata(qintptr h)
{
    Stato& st = stato();
    auto it = st.sessioni.find(h);
    if (it == st.sessioni.end()) {
        it = st.sessioni.insert(h, Sessione{});
        st.sessioniCambiate();
    }
    st.ultimoHandle = h;
    st.ultimaSessione = &*it;
    return *it;
}

// Every call asks for it, a scan with one handle each time.
inline Sessione& sessione(qintptr h)
{
    Stato& st = stato();
    if (st.ultimaSessione && st.ultimoHandle == h) [[likely]]
        return *st.ultimaSessione;
    return sessioneCercata(h);
}

const std::shared_ptr<Archivio>& archivioComune()
{
    Stato& st = stato();
    if (st.comune)
        return st.comune;
    const Sessione* ultima = nullptr;
    for (const Sessione& altra : std::as_const(st.sessioni)) {
        if (altra.archivio && (!ultima || altra.ordine > ultima->ordine))
            ultima = &altra;
    }
    if (ultima)
        st.comune = ultima->archivio;
    else if (st.esplicito)
        st.comune = st.esplicito;
    else {
        if (!st.dalConfigurazione)
            st.dalConfigurazione = archivioDellaConfigurazione();
        st.comune = st.dalConfigurazione;
    }
    return st.comune;
}

const std::shared_ptr<Archivio>& archivioDi(const Sessione& s)
{
    if (s.archivio)
        return s.archivio;
    archivioComune();
    return stato().comune;
}

bool apertoNelProcesso(int16_t file)
{
    return file >= 0 && size_t(file) < stato().aperturePerFile.size() && stato().aperturePerFile[size_t(file)] > 0;
}

void contaApertura(int16_t file, int delta)
{
    if (file >= 0 && size_t(file) < stato().aperturePerFile.size())
        stato().aperturePerFile[size_t(file)] += delta;
}

void terminaSessione(qintptr h, Sessione& s)
{
    for (auto it = s.aperture.constBegin(); it != s.aperture.constEnd(); ++it)
        contaApertura(it.key(), -it.value());
    if (auto a = archivioDi(s))
        a->sbloccaHandle(Proprietario::diQuestoProcesso(h), -1);
}

int16_t esito(int16_t codice, int16_t riuscito = 1)
{
    Stato& st = stato();
    st.ercode = codice;
    if (codice == ErcodeArchivioMancante)
        st.guasto = st.guastoApertura;
    else if (st.guasto.tipo != Guasto::Nessuno)
        st.guasto = GuastoArchivio{};
    return codice == ErcodeFatto ? riuscito : -1;
}

// What every record call needs; false (with the code set) when the call cannot go ahead.
struct Chiamata {
    Sessione* ses = nullptr;
    Archivio* archivio = nullptr;
    const DefinizioneFile* def = nullptr;
    qintptr h = 0;

    bool prepara(qintptr handle, int16_t file, int16_t key)
    {
        h = handle;
        Stato& st = stato();
        int16_t codice = ErcodeFatto;
        if (file == st.fileNoto && key == st.chiaveNota) {
            def = st.definizioneNota;
        } else {
            def = definizioneFile(file);
            if (!def)
                codice = ErcodeFileSconosciuto;
            else if (key != 0 && !haChiave(*def, key))
                codice = ErcodeChiaveSconosciuta;
            else {
                st.fileNoto = file;
                st.chiaveNota = key;
                st.definizioneNota = def;
            }
        }
        if (codice == ErcodeFatto) {
            ses = &sessione(h);
            archivio = archivioDi(*ses).get();
            if (!archivio)
                codice = ErcodeArchivioMancante;
            else if (!apertoNelProcesso(file))
                codice = ErcodeFileNonAperto;
        }
        if (codice != ErcodeFatto) {
            esito(codice);
            return false;
        }
        return true;
    }

    // Who would hold a lock the call takes: asked only by the calls that lock.
    Proprietario chi() const { return Proprietario::diQuestoProcesso(h); }

    // The call's result; a failure of the store keeps its reason beside the code.
    int16_t esito(int16_t codice, int16_t riuscito = 1) const
    {
        const int16_t r = host::esito(codice, riuscito);
        if (codice == ErcodeErroreArchivio && archivio)
            stato().guasto = archivio->ultimoGuasto();
        if (codice == ErcodeRecordBloccato)
            stato().titolare = archivio ? archivio->titolareBlocco() : QString();
        return r;
    }
};

// Copies back only the caller's length; a shorter stored record leaves the rest of the buffer alone.
// The image is the record read last from now on (taken, not copied).
int16_t letto(Chiamata& c, int16_t file, QByteArray& rec, QByteArray&& immagine, int16_t codice = ErcodeFatto)
{
    const qsizetype quanti = std::min(rec.size(), immagine.size());
    if (quanti > 0)
        std::memcpy(rec.data(), immagine.constData(), size_t(quanti));
    if (QByteArray* posto = c.ses->correnti.postoDi(file))
        posto->swap(immagine);
    c.esito(codice);
    return 1;
}

QByteArray prefissoInByte(const QString& prefisso, int16_t lunghezza)
{
    if (prefisso.isEmpty() && lunghezza <= 0)
        return QByteArray();
    QByteArray b = cp1252::encode(prefisso);
    if (lunghezza > 0) {
        b.truncate(lunghezza);
        b.append(lunghezza - b.size(), ' ');
    }
    return b;
}

// The least byte string greater than every string that begins with p; empty when there is none.
QByteArray oltrePrefisso(QByteArray p)
{
    while (!p.isEmpty() && static_cast<unsigned char>(p.back()) == 0xFF)
        p.chop(1);
    if (!p.isEmpty())
        p.back() = char(static_cast<unsigned char>(p.back()) + 1);
    return p;
}

// A read that found a record outside the prefix found nothing: the scan has ended.
int16_t dentroPrefisso(Chiamata& c, int16_t file, int16_t key, QByteArray& rec, int16_t codice,
                       QByteArray& immagine, const QByteArray& prefisso)
{
    if (codice == ErcodeChiaveInesistente)
        return c.esito(ErcodeFineLettura);
    if (codice != ErcodeFatto)
        return c.esito(codice);
    char spazio[256];
    if (!prefisso.isEmpty() && !chiaveInBuffer(*c.def, key, immagine, spazio, sizeof spazio).startsWith(prefisso))
        return c.esito(ErcodeFineLettura);
    return letto(c, file, rec, std::move(immagine));
}

int16_t leggiEstremo(qintptr h, int16_t file, int16_t key, QByteArray& rec, const QString& prefix,
                     int16_t lunghezzaPrefisso, Archivio::Direzione direzione)
{
    Chiamata c;
    if (!c.prepara(h, file, key))
        return -1;
    const QByteArray prefisso = prefissoInByte(prefix, lunghezzaPrefisso);
    QByteArray immagine;
    int16_t codice;
    if (direzione == Archivio::Direzione::Avanti) {
        const Posizione da{prefisso, QByteArray()};
        codice = c.archivio->cerca(file, key, direzione, prefisso.isEmpty() ? nullptr : &da, true,
                                   immagine);
    } else {
        const Posizione prima{oltrePrefisso(prefisso), QByteArray()};
        codice = c.archivio->cerca(file, key, direzione, prima.chiave.isEmpty() ? nullptr : &prima,
                                   false, immagine);
    }
    return dentroPrefisso(c, file, key, rec, codice, immagine, prefisso);
}

// A forward scan's next record when the store can tell it from the rows it read ahead. The
// record goes straight to where the record read last is kept, as letto() would put it; nothing is
// changed there when it cannot be told.
[[gnu::always_inline]] inline bool continuaScansione(Sessione& s, Archivio& archivio, int16_t file, int16_t key, QByteArray& rec)
{
    QByteArray* posto = s.correnti.immagineDi(file);
    if (!archivio.continua(file, key, rec, *posto))
        return false;
    s.correnti.senzaChiave1(file);
    const qsizetype quanti = std::min(rec.size(), posto->size());
    if (quanti > 0)
        std::memcpy(rec.data(), posto->constData(), size_t(quanti));
    Stato& st = stato();
    st.ercode = ErcodeFatto;
    if (st.guasto.tipo != Guasto::Nessuno) [[unlikely]]
        st.guasto = GuastoArchivio{};
    return true;
}

// The store of a call that names the handle, file and key the call before it named, found good
// then (a scan's): nothing else is looked up. Null when that cannot be told.
inline Archivio* archivioNoto(qintptr h, int16_t file, int16_t key)
{
    const Stato& st = stato();
    if (file != st.fileNoto || key != st.chiaveNota || !st.ultimaSessione || st.ultimoHandle != h ||
        !apertoNelProcesso(file))
        return nullptr;
    const Sessione& s = *st.ultimaSessione;
    return s.archivio ? s.archivio.get() : st.comune.get();
}

// provato: the rows read ahead were asked already, and could not tell.
int16_t leggiVicino(qintptr h, int16_t file, QByteArray& rec, int16_t key, const QString& prefix,
                    int16_t lunghezzaPrefisso, Archivio::Direzione direzione, bool provato = false)
{
    const bool seguito = !provato && direzione == Archivio::Direzione::Avanti && lunghezzaPrefisso <= 0 &&
                         prefix.isEmpty();
    Chiamata c;
    if (!c.prepara(h, file, key))
        return -1;
    if (seguito && continuaScansione(*c.ses, *c.archivio, file, key, rec))
        return 1;
    Stato::Prefisso& ultimo = stato().prefisso;
    if (ultimo.lunghezza != lunghezzaPrefisso || ultimo.testo != prefix) {
        ultimo.byte = prefissoInByte(prefix, lunghezzaPrefisso);
        ultimo.oltre = oltrePrefisso(ultimo.byte);
        ultimo.testo = prefix;
        ultimo.lunghezza = lunghezzaPrefisso;
    }
    const QByteArray& prefisso = ultimo.byte;
    // The position is the buffer's own: the scan goes on from the record it holds, whatever was
    // read in between, and from where a deleted record stood.
    // Its keys only for the call: built in place, not allocated.
    char spazio[256];
    char spazio1[256];
    const Posizione da{chiaveInBuffer(*c.def, key, rec, spazio, sizeof spazio),
                       key == 1 ? QByteArray() : chiaveInBuffer(*c.def, 1, rec, spazio1, sizeof spazio1)};
    if (!da.chiave.startsWith(prefisso))
        return c.esito(ErcodeFuoriPrefisso);
    QByteArray immagine;
    // A forward scan within a prefix needs no record past it.
    const QByteArray entro = direzione == Archivio::Direzione::Avanti ? ultimo.oltre : QByteArray();
    const int16_t codice = c.archivio->cerca(file, key, direzione, &da, false, immagine, entro);
    return dentroPrefisso(c, file, key, rec, codice, immagine, prefisso);
}

int16_t sbloccaRecord(Chiamata& c, int16_t file, const QByteArray& k1)
{
    return c.esito(c.archivio->sblocca(file, k1, c.chi()) ? ErcodeFatto : ErcodeChiaveInesistente);
}

}  // namespace

int16_t VBInit(qintptr h)
{
    Stato& st = stato();
    auto it = st.sessioni.find(h);
    if (it != st.sessioni.end() && it->archivio)
        return 1;
    auto archivio = archivioDellaConfigurazione();
    if (!archivio) {
        st.guasto = st.guastoApertura;
        return 0;
    }
    st.guasto = GuastoArchivio{};
    Sessione& s = sessione(h);
    s.archivio = archivio;
    s.ordine = ++st.avviate;
    st.sessioniCambiate();
    return 1;
}

int16_t VBEnd(qintptr h)
{
    Stato& st = stato();
    auto it = st.sessioni.find(h);
    if (it == st.sessioni.end())
        return 0;
    terminaSessione(h, *it);
    st.sessioni.erase(it);
    st.sessioniCambiate();
    // Once no started session is left, the handles that worked without one and hold no file
    // belonged to it too; a handle with files still open goes on working with them.
    const bool nessunaAvviata = std::none_of(st.sessioni.begin(), st.sessioni.end(),
                                             [](const Sessione& s) { return bool(s.archivio); });
    if (nessunaAvviata) {
        for (auto altra = st.sessioni.begin(); altra != st.sessioni.end();) {
            if (altra->aperture.isEmpty()) {
                terminaSessione(altra.key(), *altra);
                altra = st.sessioni.erase(altra);
            } else {
                ++altra;
            }
        }
    }
    return 1;
}

int16_t AperturaFile(qintptr h, int16_t file, int16_t /*mode*/)
{
    if (!definizioneFile(file))
        return esito(ErcodeFileSconosciuto);
    Sessione& s = sessione(h);
    if (!archivioDi(s))
        return esito(ErcodeArchivioMancante);
    ++s.aperture[file];
    contaApertura(file, 1);
    return esito(ErcodeFatto);
}

int16_t ChiusuraFile(qintptr h, int16_t file)
{
    esito(ErcodeFatto);
    auto& sessioni = stato().sessioni;
    auto it = sessioni.find(h);
    if (it == sessioni.end() || it->aperture.value(file) <= 0)
        return 0;
    contaApertura(file, -1);
    if (--it->aperture[file] == 0) {
        it->aperture.remove(file);
        // Locks taken under this handle end with its last open of the file.
        if (auto a = archivioDi(*it))
            a->sbloccaHandle(Proprietario::diQuestoProcesso(h), file);
    }
    return 1;
}

int16_t LetturaEqRec32(qintptr h, int16_t file, int16_t key, QByteArray& rec, int16_t mode)
{
    if (mode == 1)
        PrimaDiScrivere();
    Chiamata c;
    if (!c.prepara(h, file, key))
        return -1;
    if (mode != 1) {
        // The key only for the look-up; the record read into the image kept as the one read last,
        // whose buffer serves again unless someone shares it. Nothing found leaves it as it was.
        char spazio[256];
        const QByteArray cercata = chiaveInBuffer(*c.def, key, rec, spazio, sizeof spazio);
        QByteArray* immagine = c.ses->correnti.immagineDi(file);
        const int16_t codice = c.archivio->leggiUguale(file, key, cercata, *immagine);
        if (codice != ErcodeFatto)
            return c.esito(codice);
        c.ses->correnti.senzaChiave1(file);
        const qsizetype quanti = std::min(rec.size(), immagine->size());
        if (quanti > 0)
            std::memcpy(rec.data(), immagine->constData(), size_t(quanti));
        return c.esito(ErcodeFatto);
    }
    const QByteArray cercata = chiave(*c.def, key, rec);
    QByteArray immagine;
    const int16_t codice = c.archivio->leggiBloccando(file, key, cercata, c.chi(), immagine);
    return codice == ErcodeFatto ? letto(c, file, rec, std::move(immagine)) : c.esito(codice);
}

int16_t LetturaFirstRec32(qintptr h, int16_t file, int16_t key, QByteArray& rec,
                          const QString& prefix, int16_t lunghezzaPrefisso, int16_t)
{
    return leggiEstremo(h, file, key, rec, prefix, lunghezzaPrefisso, Archivio::Direzione::Avanti);
}

int16_t LetturaLastRec32(qintptr h, int16_t file, int16_t key, QByteArray& rec,
                         const QString& prefix, int16_t lunghezzaPrefisso, int16_t)
{
    return leggiEstremo(h, file, key, rec, prefix, lunghezzaPrefisso, Archivio::Direzione::Indietro);
}

int16_t LetturaNextRec32(qintptr h, int16_t file, QByteArray& rec, int16_t key,
                         const QString& prefix, int16_t lunghezzaPrefisso, int16_t)
{
    // Called once per record by every scan: the record read ahead costs no more than it must.
    const bool seguito = lunghezzaPrefisso <= 0 && prefix.isEmpty();
    if (Archivio* archivio = seguito ? archivioNoto(h, file, key) : nullptr) {
        if (continuaScansione(*stato().ultimaSessione, *archivio, file, key, rec))
            return 1;
        return leggiVicino(h, file, rec, key, prefix, lunghezzaPrefisso, Archivio::Direzione::Avanti, true);
    }
    return leggiVicino(h, file, rec, key, prefix, lunghezzaPrefisso, Archivio::Direzione::Avanti);
}

int16_t LetturaTuttiRec32(qintptr h, int16_t file, QByteArray& rec, const std::function<bool()>& ogni)
{
    Chiamata c;
    if (!c.prepara(h, file, 1))
        return -1;
    QByteArray ultima;
    // The record read last is kept as a read keeps it, however the run ends.
    const auto tieni = qScopeGuard([&] {
        if (ultima.isNull())
            return;
        if (QByteArray* posto = sessione(h).correnti.postoDi(file))
            posto->swap(ultima);
    });
    const int16_t codice = c.archivio->scorri(
        file,
        [&](QByteArrayView immagine) {
            const qsizetype quanti = std::min(rec.size(), immagine.size());
            if (quanti > 0)
                std::memcpy(rec.data(), immagine.data(), size_t(quanti));
            esito(ErcodeFatto);
            return ogni();
        },
        ultima);
    return c.esito(codice);
}

int16_t LetturaPrevRec32(qintptr h, int16_t file, QByteArray& rec, int16_t key,
                         const QString& prefix, int16_t lunghezzaPrefisso, int16_t)
{
    return leggiVicino(h, file, rec, key, prefix, lunghezzaPrefisso, Archivio::Direzione::Indietro);
}

int16_t LetturaGenRec32(qintptr h, int16_t file, int16_t key, QByteArray& rec, int16_t,
                        const QString& prefix, int16_t, int16_t)
{
    Chiamata c;
    if (!c.prepara(h, file, key))
        return -1;
    const QByteArray prefisso = prefissoInByte(prefix, 0);
    const QByteArray cercata = chiave(*c.def, key, rec);
    const Posizione da{cercata, QByteArray()};
    QByteArray immagine;
    const int16_t codice = c.archivio->cerca(file, key, Archivio::Direzione::Avanti, &da, true, immagine);
    if (codice == ErcodeChiaveInesistente)
        return c.esito(ErcodeFineLettura);
    if (codice != ErcodeFatto)
        return c.esito(codice);
    const QByteArray trovata = chiave(*c.def, key, immagine);
    if (!trovata.startsWith(prefisso))
        return c.esito(ErcodeFineLettura);
    return letto(c, file, rec, std::move(immagine), trovata == cercata ? ErcodeFatto : ErcodeChiaveMaggiore);
}

int16_t ScritturaRec32(qintptr h, int16_t file, const QByteArray& rec)
{
    PrimaDiScrivere();
    Chiamata c;
    if (!c.prepara(h, file, 0))
        return -1;
    const int16_t codice = c.archivio->scrivi(file, rec, c.chi());
    if (codice == ErcodeFatto)
        c.ses->correnti.insert(file, rec);
    return c.esito(codice);
}

int16_t AggiungiRecord(qintptr h, int16_t file, const QByteArray& rec)
{
    PrimaDiScrivere();
    Chiamata c;
    if (!c.prepara(h, file, 0))
        return -1;
    const int16_t codice = c.archivio->aggiungi(file, rec);
    if (codice == ErcodeFatto)
        c.ses->correnti.insert(file, rec);
    return c.esito(codice);
}

int16_t RiscritturaRec32(qintptr h, int16_t file, const QByteArray& rec)
{
    PrimaDiScrivere();
    Chiamata c;
    if (!c.prepara(h, file, 0))
        return -1;
    QByteArray salvata;
    const QByteArray k1 = chiave(*c.def, 1, rec);
    const int16_t codice = c.archivio->riscrivi(file, k1, rec, c.chi(), salvata);
    // The stored record keeps the key 1 it was found by (a rewrite that changed it is rare).
    if (codice == ErcodeFatto)
        c.ses->correnti.insert(file, salvata, salvata.size() == rec.size() ? k1 : QByteArray());
    return c.esito(codice);
}

int16_t CancellazioneRec32(qintptr h, int16_t file, int16_t key, const QByteArray& rec, int16_t)
{
    PrimaDiScrivere();
    Chiamata c;
    if (!c.prepara(h, file, key))
        return -1;
    const Posizione dove{chiave(*c.def, key, rec), chiave(*c.def, 1, rec)};
    return c.esito(c.archivio->cancella(file, key, dove, c.chi()));
}

int16_t UnlockRec(qintptr h, int16_t file, const QByteArray& rec, int16_t)
{
    Chiamata c;
    if (!c.prepara(h, file, 0))
        return -1;
    // A run unlocks each record it marks: the key is looked up, never kept.
    if (const QByteArray k1 = c.ses->correnti.chiave1(file, rec); !k1.isNull())
        return sbloccaRecord(c, file, k1);
    char spazio[256];
    return sbloccaRecord(c, file, chiaveInBuffer(*c.def, 1, rec, spazio, sizeof spazio));
}

int16_t UnlockCurrRec(qintptr h, int16_t file)
{
    Chiamata c;
    if (!c.prepara(h, file, 0))
        return -1;
    const QByteArray corrente = c.ses->correnti.value(file);
    if (corrente.isNull())
        return c.esito(ErcodeChiaveInesistente);
    return sbloccaRecord(c, file, chiave(*c.def, 1, corrente));
}

int16_t EsisteKey(qintptr h, int16_t file, int16_t key, const QString& text)
{
    Chiamata c;
    if (!c.prepara(h, file, key))
        return -1;
    const QByteArray cercata = chiaveDaTesto(*c.def, key, cp1252::encode(text));
    QByteArray immagine;
    const int16_t codice = c.archivio->leggiUguale(file, key, cercata, immagine);
    if (codice == ErcodeFatto)
        return c.esito(ErcodeFatto);
    if (codice == ErcodeChiaveInesistente) {
        c.esito(ErcodeChiaveInesistente);
        return 0;
    }
    return c.esito(codice);
}

int16_t SpGetErcode()
{
    return stato().ercode;
}

GuastoArchivio SpGetGuasto()
{
    return stato().guasto;
}

QString SpGetTitolare()
{
    return stato().titolare;
}

QString CartellaArchivio(qintptr h)
{
    const auto& a = archivioDi(sessione(h));
    return a ? a->cartella() : QString();
}

QString FileArchivio(const QString& cartellaArchivi)
{
    return fileArchivioSqlite(cartellaArchivi);
}

bool CreaArchivio(const QString& cartellaArchivi, QString* errore)
{
    GuastoArchivio guasto;
    if (apriCondiviso(cartellaArchivi, true, &guasto))
        return true;
    if (errore)
        *errore = guasto.testo;
    return false;
}

bool ApriArchivio(const QString& cartellaArchivi, QString* errore)
{
    GuastoArchivio guasto;
    auto archivio = apriCondiviso(cartellaArchivi, false, &guasto);
    stato().guasto = guasto;
    if (!archivio) {
        if (errore)
            *errore = guasto.testo;
        return false;
    }
    stato().esplicito = archivio;
    stato().sessioniCambiate();
    return true;
}

void ChiudiArchivio()
{
    Stato& st = stato();
    for (auto it = st.sessioni.begin(); it != st.sessioni.end(); ++it)
        terminaSessione(it.key(), *it);
    st.sessioni.clear();
    st.esplicito.reset();
    st.dalConfigurazione.reset();
    st.sessioniCambiate();
}

bool CompattaArchivio(QString* errore)
{
    QString vastroIni, illeggibile;
    const QString cartella = cartellaArchiviConfigurata(&vastroIni, &illeggibile);
    GuastoArchivio guasto;
    if (cartella.trimmed().isEmpty())
        guasto = senzaCartella(vastroIni, illeggibile);
    else if (compattaArchivioSqlite(win::resolvePath(cartella), &guasto))
        guasto = {};
    stato().guasto = guasto;
    if (errore)
        *errore = guasto.testo;
    return guasto.tipo == Guasto::Nessuno;
}

void ImpostaAttesaArchivio(int millisecondi)
{
    Stato& st = stato();
    st.attesaMs = millisecondi;
    for (const auto& aperto : std::as_const(st.aperti)) {
        if (auto a = aperto.lock())
            a->impostaAttesa(millisecondi);
    }
}

void RicordaLetture(qintptr h, int16_t file, bool si)
{
    Sessione& s = sessione(h);
    if (const auto& a = archivioDi(s))
        a->ricordaLetture(file, si);
}

void RicordaLetta(qintptr h, int16_t file, const QByteArray& rec)
{
    Chiamata c;
    if (!c.prepara(h, file, 0))
        return;
    c.archivio->ricordaLetta(file, chiave(*c.def, 1, rec), rec);
    c.esito(ErcodeFatto);
}

void LettureComplete(qintptr h, bool si)
{
    Sessione& s = sessione(h);
    if (const auto& a = archivioDi(s))
        a->leggiCopiando(si);
}

void LettureInBlocco(qintptr h, bool si)
{
    Sessione& s = sessione(h);
    if (const auto& a = archivioDi(s))
        a->leggiInBlocco(si);
}

QByteArray TimbroArchivio(qintptr h)
{
    const auto& a = archivioDi(sessione(h));
    return a ? a->timbro() : QByteArray();
}

quint64 GenerazioneArchivio(qintptr h)
{
    const auto& a = archivioDi(sessione(h));
    return a ? a->generazioneTimbro() : 0;
}

QByteArray ImmagineCorrente(qintptr h, int16_t file)
{
    const auto& sessioni = stato().sessioni;
    auto it = sessioni.constFind(h);
    return it == sessioni.constEnd() ? QByteArray() : it->correnti.value(file);
}

bool IniziaTransazione(qintptr h, bool attendi)
{
    PrimaDiScrivere();
    auto a = archivioDi(sessione(h));
    if (!a)
        return false;
    const bool ok = a->iniziaTransazione(attendi);
    stato().guasto = ok ? GuastoArchivio{} : a->ultimoGuasto();
    return ok;
}

bool ConfermaTransazione(qintptr h)
{
    auto a = archivioDi(sessione(h));
    if (!a)
        return false;
    const bool ok = a->confermaTransazione();
    stato().guasto = ok ? GuastoArchivio{} : a->ultimoGuasto();
    return ok;
}

bool SegnaConferma(qintptr h, const QString& nome, const QByteArray& dati)
{
    PrimaDiScrivere();
    auto a = archivioDi(sessione(h));
    const bool ok = a && a->segnaConferma(nome, dati);
    stato().guasto = ok || !a ? GuastoArchivio{} : a->ultimoGuasto();
    return ok;
}

int16_t Confermato(qintptr h, const QString& nome)
{
    auto a = archivioDi(sessione(h));
    return a ? int16_t(a->confermato(nome, nullptr)) : int16_t(-1);
}

int16_t DatiConferma(qintptr h, const QString& nome, QByteArray& dati)
{
    auto a = archivioDi(sessione(h));
    QByteArray letti;
    const int n = a ? a->confermato(nome, &letti) : -1;
    stato().guasto = n >= 0 || !a ? GuastoArchivio{} : a->ultimoGuasto();
    if (n >= 0)
        dati = letti;
    return int16_t(n);
}

QStringList ConfermeCon(qintptr h, const QString& prefisso, bool* ok)
{
    auto a = archivioDi(sessione(h));
    bool fatto = false;
    QStringList nomi = a ? a->conferme(prefisso, &fatto) : QStringList();
    stato().guasto = fatto || !a ? GuastoArchivio{} : a->ultimoGuasto();
    if (ok)
        *ok = fatto;
    return nomi;
}

bool DimenticaConferma(qintptr h, const QString& nome)
{
    PrimaDiScrivere();
    auto a = archivioDi(sessione(h));
    return a && a->dimenticaConferma(nome);
}

void AnnullaTransazione(qintptr h)
{
    if (auto a = archivioDi(sessione(h)))
        a->annullaTransazione();
}

namespace {

GuardiaScritture guardiaScritture = nullptr;

}  // namespace

void ImpostaGuardiaScritture(GuardiaScritture guardia)
{
    guardiaScritture = guardia;
}

void PrimaDiScrivere()
{
    if (guardiaScritture)
        guardiaScritture();
}

bool TieneBloccoScrittura()
{
    for (const std::weak_ptr<Archivio>& aperto : std::as_const(stato().aperti))
        if (const auto a = aperto.lock(); a && a->tieneBloccoScrittura())
            return true;
    return false;
}

}  // namespace cellarix::host
