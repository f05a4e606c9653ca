// Writes: each call checks the locks and changes the record in one transaction (a savepoint
// inside a unit), so that a call either takes effect whole or not at all, and programs running at
// once never see half of one.
#include "platform/host/ArchivioSqliteInterno.h"

#include <optional>

namespace cellarix::host::detail {

int16_t ArchivioSqlite::leggiBloccando(int16_t file, int16_t n, const QByteArray& chiave,
                                       const Proprietario& chi, QByteArray& immagine)
{
    if (unitaPersa())
        return ErcodeErroreArchivio;
    if (n == 1 && leggeraPer(file, chiave, chi)) {
        // Nothing to change in the store: the read, and the lock kept with the transaction. The
        // record just read (a run reads a movement, then locks it to mark it) is at hand, and a
        // record found missing stays so until this connection adds one or takes something back.
        QByteArray letta;
        if (!ultimaUguale(file, chiave, letta)) {
            if (const int16_t esito = trovaInUnita(file, chiave, letta); esito != ErcodeFatto)
                return esito;
        }
        bloccaInUnita(file, chiave, chi.handle);
        immagine = letta;
        return ErcodeFatto;
    }
    Transazione tr(*this);
    if (!tr.ok())
        return ErcodeErroreArchivio;
    QByteArray k1;
    QByteArray letta;
    {
        Uso u(istruzione(Uguale, file, n, [&] {
            return "SELECT k1, img FROM " + tabella(file) + " WHERE " + colonna(n) + " = ?1 ORDER BY k1 LIMIT 1";
        }));
        if (!u)
            return ErcodeErroreArchivio;
        legaBlob(*u, 1, chiave);
        if (const int16_t esito = primaRiga(u, &k1, &letta); esito != ErcodeFatto)
            return esito;
    }
    if (const int16_t esito = bloccatoDaAltri(file, k1, chi); esito != ErcodeFatto)
        return esito;
    if (blocca(file, k1, chi) != ErcodeFatto || !tr.conferma())
        return ErcodeErroreArchivio;
    immagine = letta;
    return ErcodeFatto;
}

int16_t ArchivioSqlite::scrivi(int16_t file, const QByteArray& immagine, const Proprietario& chi)
{
    if (unitaPersa())
        return ErcodeErroreArchivio;
    const DefinizioneFile* def = definizioneFile(file);
    if (!def)
        return ErcodeFileSconosciuto;
    const ChiaviRecord chiavi = chiaviRecord(*def, immagine);
    const Timbro prima = timbroPrima();
    // In a transaction of several calls the insert is the one change: it stands or falls whole.
    std::optional<Transazione> tr;
    if (!inUnita(chi) ? !tr.emplace(*this).ok() : !apriRinviati())
        return ErcodeErroreArchivio;
    {
        Uso u(istruzione(Inserisci, file, 0, [&] {
            return "INSERT INTO " + tabella(file) + " (k1, k2, k3, img) VALUES (?1, ?2, ?3, ?4)";
        }));
        if (!u)
            return ErcodeErroreArchivio;
        if (const int16_t esito = scriviRiga(*u, chiavi, immagine); esito != ErcodeFatto)
            return esito;
    }
    seguiScrittura(prima, file, chiavi.k[0], &immagine);
    if (blocca(file, chiavi.k[0], chi) != ErcodeFatto || (tr && !tr->conferma()))
        return ErcodeErroreArchivio;
    return ErcodeFatto;
}

int16_t ArchivioSqlite::aggiungi(int16_t file, const QByteArray& immagine)
{
    if (unitaPersa())
        return ErcodeErroreArchivio;
    const DefinizioneFile* def = definizioneFile(file);
    if (!def)
        return ErcodeFileSconosciuto;
    // One statement: it stands or falls whole, in a transaction or on its own.
    if (!apriRinviati())
        return ErcodeErroreArchivio;
    Uso u(istruzione(Inserisci, file, 0, [&] {
        return "INSERT INTO " + tabella(file) + " (k1, k2, k3, img) VALUES (?1, ?2, ?3, ?4)";
    }));
    if (!u)
        return ErcodeErroreArchivio;
    const Timbro prima = timbroPrima();
    const ChiaviRecord chiavi = chiaviRecord(*def, immagine);
    const int16_t esito = scriviRiga(*u, chiavi, immagine);
    if (esito == ErcodeFatto)
        seguiScrittura(prima, file, chiavi.k[0], &immagine);
    return esito;
}

int16_t ArchivioSqlite::riscrivi(int16_t file, const QByteArray& k1, const QByteArray& immagine,
                                 const Proprietario& chi, QByteArray& salvata)
{
    if (unitaPersa())
        return ErcodeErroreArchivio;
    const DefinizioneFile* def = definizioneFile(file);
    if (!def)
        return ErcodeFileSconosciuto;
    const Timbro prima = timbroPrima();
    // In a transaction of several calls, with no other process's lock to look up (and void locks
    // to clear), the update is the one change: it stands or falls whole.
    std::optional<Transazione> tr;
    if (!leggeraPer(file, k1, chi) && !tr.emplace(*this).ok())
        return ErcodeErroreArchivio;
    QByteArray vecchia;
    if (!ultimaUguale(file, k1, vecchia)) {
        if (const int16_t esito = trova(file, k1, vecchia); esito != ErcodeFatto)
            return esito;
    }
    if (const int16_t esito = bloccatoDaAltri(file, k1, chi); esito != ErcodeFatto)
        return esito;
    QByteArray nuova = immagine;
    if (vecchia.size() > nuova.size())
        nuova.append(vecchia.constData() + nuova.size(), vecchia.size() - nuova.size());
    QByteArray nuovaK1 = k1;
    if (stesseChiavi(*def, vecchia, nuova)) {
        // The keys as they were: the indexes are left alone.
        if (tr ? !scriviImmagine(file, k1, nuova) : !scriviOTieni(file, k1, vecchia, nuova))
            return ErcodeErroreArchivio;
        if (!tr && rinviato())
            ripristini_.push_back({file, k1, vecchia});
    } else {
        if (!apriRinviati() || !scriviTenute(file))
            return ErcodeErroreArchivio;
        const ChiaviRecord chiavi = chiaviRecord(*def, nuova);
        Uso u(istruzione(Aggiorna, file, 0, [&] {
            return "UPDATE " + tabella(file) + " SET k1 = ?1, k2 = ?2, k3 = ?3, img = ?4 WHERE k1 = ?5";
        }));
        if (!u)
            return ErcodeErroreArchivio;
        legaBlob(*u, 5, k1);
        if (const int16_t esito = scriviRiga(*u, chiavi, nuova); esito != ErcodeFatto)
            return esito;
        nuovaK1 = chiavi.k[0];
    }
    seguiScrittura(prima, file, k1, nuovaK1 == k1 ? &nuova : nullptr);
    if (blocca(file, nuovaK1, chi) != ErcodeFatto || (tr && !tr->conferma()))
        return ErcodeErroreArchivio;
    ricordaUltima(file, nuovaK1, nuova);
    salvata = nuova;
    return ErcodeFatto;
}

int16_t ArchivioSqlite::cancella(int16_t file, int16_t n, const Posizione& dove,
                                 const Proprietario& chi)
{
    if (unitaPersa())
        return ErcodeErroreArchivio;
    const Timbro prima = timbroPrima();
    Transazione tr(*this);
    if (!tr.ok())
        return ErcodeErroreArchivio;
    const QByteArray t = tabella(file);
    QByteArray k1;
    if (n == 1) {
        QByteArray ignorata;
        if (const int16_t esito = trova(file, dove.chiave, ignorata); esito != ErcodeFatto)
            return esito;
        k1 = dove.chiave;
    } else {
        int16_t esito;
        {
            Uso u(istruzione(CancellaUguale, file, n, [&] {
                return "SELECT k1, NULL FROM " + t + " WHERE " + colonna(n) + " = ?1 AND k1 = ?2";
            }));
            if (!u)
                return ErcodeErroreArchivio;
            legaBlob(*u, 1, dove.chiave);
            legaBlob(*u, 2, dove.chiave1);
            esito = primaRiga(u, &k1, nullptr);
        }
        // The record read is gone (another program deleted it): another with the same key is not it.
        if (esito != ErcodeFatto)
            return esito;
    }
    if (const int16_t esito = bloccatoDaAltri(file, k1, chi); esito != ErcodeFatto)
        return esito;
    {
        Uso u(istruzione(Cancella, file, 0, [&] { return "DELETE FROM " + t + " WHERE k1 = ?1"; }));
        if (!u)
            return ErcodeErroreArchivio;
        legaBlob(*u, 1, k1);
        if (sqlite3_step(*u) != SQLITE_DONE)
            return fallito();
    }
    {
        Uso u(istruzione(TogliBlocchiRecord, 0, 0,
                         [] { return QByteArray("DELETE FROM blocchi WHERE file = ?1 AND k1 = ?2"); }));
        if (!u)
            return ErcodeErroreArchivio;
        sqlite3_bind_int(*u, 1, file);
        legaBlob(*u, 2, k1);
        if (sqlite3_step(*u) != SQLITE_DONE)
            return fallito();
    }
    if (unitaAperta())
        sbloccaInUnita(file, k1, 0, true);
    seguiScrittura(prima, file, k1, nullptr);
    return tr.conferma() ? ErcodeFatto : ErcodeErroreArchivio;
}

}  // namespace cellarix::host::detail
