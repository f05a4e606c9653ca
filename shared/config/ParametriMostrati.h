#pragma once
// The profile keys a parameters window showed. Another workstation may change the same file while the
// window is open: at the save a key the user left as shown keeps what the file holds then, and a key the
// user changed that the file changed meanwhile is not written over (nothing is written, the user is told).
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace cellarix {

struct VoceParametro {
    QString sezione;
    QString chiave;
    QString valore;
};

class ParametriMostrati {
public:
    // The window has just shown file: voci are what it would write now.
    void mostrati(const QString& file, const QList<VoceParametro>& voci);
    // At the save, voci (what the window would write now) become what to write: a key the user left as
    // shown, or typed as the file now holds it, that the file changed since is dropped. Returns the keys the user changed that the file
    // changed since, as "[sezione] chiave": when there is any, nothing is to be written.
    QStringList daScrivere(const QString& file, QList<VoceParametro>& voci) const;
    // The box's text for those keys; cosa names what was not stored ("I parametri").
    static QString Rifiuto(const QString& cosa, const QString& file, const QStringList& chiavi);

private:
    QHash<QString, std::pair<QString, QString>> letti_;  // "[sezione] chiave": as shown, as the file held it
};

}  // namespace cellarix
