#pragma once
// The profile keys a parameters window showed. Another workstation may change the same file while the
// window is open: at the save a key the user left as shown keeps what the file holds then, and a key the
// user changed that the file changed meanwhile is not written over (nothing is written, the user is told
// and shown what the file holds now).
#include "platform/win/Windows.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace cellarix {

struct VoceParametro {
    QString sezione;
    QString chiave;
    QString valore;
};

// What a save found and did.
struct SalvataggioParametri {
    bool scritto = false;
    // The keys the user changed that the file changed since, as "[sezione] chiave": nothing was written.
    QStringList contese;
    // With contese: every key shown that the file changed since, with what it holds now; the window shows
    // these and then calls rimostrati().
    QList<VoceParametro> cambiate;
    // The file could not be read or written: why. parziale: some sections were written before the failure.
    QString errore;
    bool parziale = false;
    // The file, read with keys in it, was found removed or emptied since: nothing was written, and a
    // second save writes the window's keys into it as they are then.
    enum class FileTrovato { Come, Tolto, Svuotato } file = FileTrovato::Come;
};

class ParametriMostrati {
public:
    // Reads file once: the window fills its fields from valore(), so that what it shows and what the
    // file held are of the same read, whatever waits (a box) before mostrati().
    void leggi(const QString& file);
    // A key as that read gave it ("" when missing), as LeggiStringaIni would.
    QString valore(const QString& sezione, const QString& chiave) const;
    // The window has shown what leggi() read: voci are what it would write now.
    void mostrati(const QList<VoceParametro>& voci);
    // The save of voci (what the window would write now), under the lock of the file's folder from the
    // comparison to the last write, so that no write of another program falls in between: a key the
    // user left as shown, or typed as the file now holds it, that the file changed since is not written;
    // a key not shown from the file is the window's own. A key the user changed that the file changed
    // since writes nothing (contese). Sections are written in the order of their first key.
    SalvataggioParametri salva(const QList<VoceParametro>& voci);
    // After a refusal the window has shown the keys the file changed: voci are what it would write now,
    // and their values of those keys become what was shown. The keys the user changed and the file did
    // not stay the user's changes.
    void rimostrati(const QList<VoceParametro>& voci);

    // The box's texts: cosa names what was not stored ("I parametri").
    static QString Rifiuto(const QString& cosa, const QString& file, const QStringList& chiavi);
    static QString NonScritti(const QString& cosa, const QString& file, const SalvataggioParametri& esito);

private:
    struct Letto {
        QString sezione, chiave;
        QString mostrato;  // what the window would have written as it showed the key
        QString nelFile;   // what the file held then
        bool daRimostrare = false;
    };
    QString file_;
    std::optional<win::ProfileSnapshot> lettura_;
    QHash<QString, Letto> letti_;  // by "[sezione] chiave"
};

}  // namespace cellarix
