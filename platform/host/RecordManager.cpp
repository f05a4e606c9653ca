#include "platform/host/RecordManager.h"

#include "platform/host/Archivio.h"
#include "platform/host/Chiavi.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <memory>

namespace cellarix::host {

namespace {

struct Sessione {
    // Set for sessions that VBInit started; the others use the store of the latest of those.
    std::shared_ptr<Archivio> archivio;
    quint64 ordine = 0;
    QHash<int16_t, int> aperture;
    // The whole image of the record read or written last, per file.
    QHash<int16_t, QByteArray> correnti;
};

struct Stato {
    QHash<qintptr, Sessione> sessioni;
    quint64 avviate = 0;
    std::shared_ptr<Archivio> esplicito;           // ApriArchivio
    std::shared_ptr<Archivio> dalConfigurazione;   // for calls made before any VBInit
    QHash<QString, std::weak_ptr<Archivio>> aperti;  // one connection per store in the process
    int16_t ercode = ErcodeFatto;
};

Stato& stato()
{
    static Stato s;
    return s;
}

std::shared_ptr<Archivio> apriCondiviso(const QString& cartella, bool crea, QString* errore)
{
    const QFileInfo info(cartella);
    const QString chiave = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    if (auto esistente = stato().aperti.value(chiave).lock())
        return esistente;
    auto archivio = apriArchivioSqlite(cartella, crea, errore);
    if (archivio)
        stato().aperti.insert(chiave, archivio);
    return archivio;
}

// The company's archive folder is what precedes the last "\" of the empties database's path.
std::shared_ptr<Archivio> archivioDellaConfigurazione()
{
    const QString percorso = PercorsoDbVuoti();
    if (isConfigError(percorso))
        return nullptr;
    const QString cartella = percorso.left(std::max<qsizetype>(percorso.lastIndexOf(u'\\'), 0));
    if (cartella.trimmed().isEmpty())
        return nullptr;
    return apriCondiviso(win::resolvePath(cartella), false, nullptr);
}

Sessione& sessione(qintptr h)
{
    auto& sessioni = stato().sessioni;
    auto it = sessioni.find(h);
    if (it == sessioni.end())
        it = sessioni.insert(h, Sessione{});
    return *it;
}

std::shared_ptr<Archivio> archivioDi(const Sessione& s)
{
    if (s.archivio)
        return s.archivio;
    Stato& st = stato();
    const Sessione* ultima = nullptr;
    for (const Sessione& altra : std::as_const(st.sessioni)) {
        if (altra.archivio && (!ultima || altra.ordine > ultima->ordine))
            ultima = &altra;
    }
    if (ultima)
        return ultima->archivio;
    if (st.esplicito)
        return st.esplicito;
    if (!st.dalConfigurazione)
        st.dalConfigurazione = archivioDellaConfigurazione();
    return st.dalConfigurazione;
}

bool apertoNelProcesso(int16_t file)
{
    const auto& sessioni = stato().sessioni;
    return std::any_of(sessioni.begin(), sessioni.end(),
                       [file](const Sessione& s) { return s.aperture.value(file) > 0; });
}

void terminaSessione(qintptr h, Sessione& s)
{
    if (auto a = archivioDi(s))
        a->sbloccaHandle(Proprietario::diQuestoProcesso(h), -1);
}

int16_t esito(int16_t codice, int16_t riuscito = 1)
{
    stato().ercode = codice;
    return codice == ErcodeFatto ? riuscito : -1;
}

// What every record call needs; false (with the code set) when the call cannot go ahead.
struct Chiamata {
    Sessione* ses = nullptr;
    std::shared_ptr<Archivio> archivio;
    const DefinizioneFile* def = nullptr;
    Proprietario chi;

    bool prepara(qintptr h, int16_t file, int16_t key)
    {
        def = definizioneFile(file);
        int16_t codice = ErcodeFatto;
        if (!def)
            codice = ErcodeFileSconosciuto;
        else if (key != 0 && !haChiave(*def, key))
            codice = ErcodeChiaveSconosciuta;
        if (codice == ErcodeFatto) {
            ses = &sessione(h);
            archivio = archivioDi(*ses);
            if (!archivio)
                codice = ErcodeArchivioMancante;
            else if (!apertoNelProcesso(file))
                codice = ErcodeFileNonAperto;
        }
        if (codice != ErcodeFatto) {
            esito(codice);
            return false;
        }
        chi = Proprietario::diQuestoProcesso(h);
        return true;
    }
};

// Copies back only the caller's length; a shorter stored record leaves the rest of the buffer alone.
int16_t letto(Chiamata& c, int16_t file, QByteArray& rec, const QByteArray& immagine,
              int16_t codice = ErcodeFatto)
{
    const qsizetype quanti = std::min(rec.size(), immagine.size());
    if (quanti > 0)
        std::memcpy(rec.data(), immagine.constData(), size_t(quanti));
    c.ses->correnti.insert(file, immagine);
    stato().ercode = codice;
    return 1;
}

QByteArray prefissoInByte(const QString& prefisso, int16_t lunghezza)
{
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
                       const QByteArray& immagine, const QByteArray& prefisso)
{
    if (codice == ErcodeChiaveInesistente)
        return esito(ErcodeFineLettura);
    if (codice != ErcodeFatto)
        return esito(codice);
    if (!prefisso.isEmpty() && !chiave(*c.def, key, immagine).startsWith(prefisso))
        return esito(ErcodeFineLettura);
    return letto(c, file, rec, immagine);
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

int16_t leggiVicino(qintptr h, int16_t file, QByteArray& rec, int16_t key, const QString& prefix,
                    int16_t lunghezzaPrefisso, Archivio::Direzione direzione)
{
    Chiamata c;
    if (!c.prepara(h, file, key))
        return -1;
    const QByteArray prefisso = prefissoInByte(prefix, lunghezzaPrefisso);
    // The position is the buffer's own: the scan goes on from the record it holds, whatever was
    // read in between, and from where a deleted record stood.
    const Posizione da{chiave(*c.def, key, rec), key == 1 ? QByteArray() : chiave(*c.def, 1, rec)};
    if (!da.chiave.startsWith(prefisso))
        return esito(ErcodeFuoriPrefisso);
    QByteArray immagine;
    const int16_t codice = c.archivio->cerca(file, key, direzione, &da, false, immagine);
    return dentroPrefisso(c, file, key, rec, codice, immagine, prefisso);
}

int16_t sbloccaRecord(Chiamata& c, int16_t file, const QByteArray& k1)
{
    return esito(c.archivio->sblocca(file, k1, c.chi) ? ErcodeFatto : ErcodeChiaveInesistente);
}

}  // namespace

int16_t VBInit(qintptr h)
{
    Stato& st = stato();
    auto it = st.sessioni.find(h);
    if (it != st.sessioni.end() && it->archivio)
        return 1;
    auto archivio = archivioDellaConfigurazione();
    if (!archivio)
        return 0;
    Sessione& s = sessione(h);
    s.archivio = archivio;
    s.ordine = ++st.avviate;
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
    return esito(ErcodeFatto);
}

int16_t ChiusuraFile(qintptr h, int16_t file)
{
    stato().ercode = ErcodeFatto;
    auto& sessioni = stato().sessioni;
    auto it = sessioni.find(h);
    if (it == sessioni.end() || it->aperture.value(file) <= 0)
        return 0;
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
    Chiamata c;
    if (!c.prepara(h, file, key))
        return -1;
    const QByteArray cercata = chiave(*c.def, key, rec);
    QByteArray immagine;
    if (mode == 1) {
        const int16_t codice = c.archivio->leggiBloccando(file, key, cercata, c.chi, immagine);
        return codice == ErcodeFatto ? letto(c, file, rec, immagine) : esito(codice);
    }
    const Posizione da{cercata, QByteArray()};
    const int16_t codice = c.archivio->cerca(file, key, Archivio::Direzione::Avanti, &da, true, immagine);
    if (codice != ErcodeFatto)
        return esito(codice);
    if (chiave(*c.def, key, immagine) != cercata)
        return esito(ErcodeChiaveInesistente);
    return letto(c, file, rec, immagine);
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
    return leggiVicino(h, file, rec, key, prefix, lunghezzaPrefisso, Archivio::Direzione::Avanti);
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
        return esito(ErcodeFineLettura);
    if (codice != ErcodeFatto)
        return esito(codice);
    const QByteArray trovata = chiave(*c.def, key, immagine);
    if (!trovata.startsWith(prefisso))
        return esito(ErcodeFineLettura);
    return letto(c, file, rec, immagine, trovata == cercata ? ErcodeFatto : ErcodeChiaveMaggiore);
}

int16_t ScritturaRec32(qintptr h, int16_t file, const QByteArray& rec)
{
    Chiamata c;
    if (!c.prepara(h, file, 0))
        return -1;
    const int16_t codice = c.archivio->scrivi(file, rec, c.chi);
    if (codice == ErcodeFatto)
        c.ses->correnti.insert(file, rec);
    return esito(codice);
}

int16_t RiscritturaRec32(qintptr h, int16_t file, const QByteArray& rec)
{
    Chiamata c;
    if (!c.prepara(h, file, 0))
        return -1;
    QByteArray salvata;
    const int16_t codice = c.archivio->riscrivi(file, chiave(*c.def, 1, rec), rec, c.chi, salvata);
    if (codice == ErcodeFatto)
        c.ses->correnti.insert(file, salvata);
    return esito(codice);
}

int16_t CancellazioneRec32(qintptr h, int16_t file, int16_t key, const QByteArray& rec, int16_t)
{
    Chiamata c;
    if (!c.prepara(h, file, key))
        return -1;
    const Posizione dove{chiave(*c.def, key, rec), chiave(*c.def, 1, rec)};
    return esito(c.archivio->cancella(file, key, dove, c.chi));
}

int16_t UnlockRec(qintptr h, int16_t file, const QByteArray& rec, int16_t)
{
    Chiamata c;
    if (!c.prepara(h, file, 0))
        return -1;
    return sbloccaRecord(c, file, chiave(*c.def, 1, rec));
}

int16_t UnlockCurrRec(qintptr h, int16_t file)
{
    Chiamata c;
    if (!c.prepara(h, file, 0))
        return -1;
    const auto corrente = c.ses->correnti.constFind(file);
    if (corrente == c.ses->correnti.constEnd())
        return esito(ErcodeChiaveInesistente);
    return sbloccaRecord(c, file, chiave(*c.def, 1, *corrente));
}

int16_t EsisteKey(qintptr h, int16_t file, int16_t key, const QString& text)
{
    Chiamata c;
    if (!c.prepara(h, file, key))
        return -1;
    const Posizione da{chiaveDaTesto(*c.def, key, cp1252::encode(text)), QByteArray()};
    QByteArray immagine;
    const int16_t codice = c.archivio->cerca(file, key, Archivio::Direzione::Avanti, &da, true, immagine);
    if (codice == ErcodeFatto && chiave(*c.def, key, immagine) == da.chiave)
        return esito(ErcodeFatto);
    if (codice == ErcodeFatto || codice == ErcodeChiaveInesistente) {
        stato().ercode = ErcodeChiaveInesistente;
        return 0;
    }
    return esito(codice);
}

int16_t SpGetErcode()
{
    return stato().ercode;
}

QString FileArchivio(const QString& cartellaArchivi)
{
    return fileArchivioSqlite(cartellaArchivi);
}

bool CreaArchivio(const QString& cartellaArchivi, QString* errore)
{
    return apriCondiviso(cartellaArchivi, true, errore) != nullptr;
}

bool ApriArchivio(const QString& cartellaArchivi, QString* errore)
{
    auto archivio = apriCondiviso(cartellaArchivi, false, errore);
    if (!archivio)
        return false;
    stato().esplicito = archivio;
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
}

QByteArray ImmagineCorrente(qintptr h, int16_t file)
{
    const auto& sessioni = stato().sessioni;
    auto it = sessioni.constFind(h);
    return it == sessioni.constEnd() ? QByteArray() : it->correnti.value(file);
}

bool IniziaTransazione(qintptr h)
{
    auto a = archivioDi(sessione(h));
    return a && a->iniziaTransazione();
}

bool ConfermaTransazione(qintptr h)
{
    auto a = archivioDi(sessione(h));
    return a && a->confermaTransazione();
}

void AnnullaTransazione(qintptr h)
{
    if (auto a = archivioDi(sessione(h)))
        a->annullaTransazione();
}

}  // namespace cellarix::host
