#pragma once
// What a change spread over two stores leaves beside its file between the two commits: a file
// "<file>.<token>.sospeso" written whole and synced before the first commit, whose name
// "<file>.<token>" the company's store notes in that same commit. A start that finds one completes
// the change when the store has its name, else drops it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace cellarix {

struct FileSospeso {
    QString percorso;  // the file on disk
    QString nome;      // the name the store notes
};

// Writes dati to a new file sospeso beside percorso, unbuffered and synced (a full disk is seen
// here, never in a late flush). On failure nothing is left and errore says why.
bool ScriviFileSospeso(const QString& percorso, const QByteArray& dati, FileSospeso& sospeso, QString* errore);

// The files sospesi left beside percorso (a path as the programs name it: resolved on disk).
QList<FileSospeso> FileSospesi(const QString& percorso);

// A start's completion of what was left beside percorso, decided under the store's write lock (a
// change that is running holds it from its file to its commit, so its file is not taken for left
// over; nothing is done while another program writes). A file whose name the store has goes to
// completa: when completed, the name is forgotten and the file removed; otherwise both stay for a
// later start. A file whose name the store has not is removed, then told to scartato (when given).
// True when such a file was found.
bool CompletaFileSospesi(qintptr h, const QString& percorso, const std::function<bool(const FileSospeso&)>& completa,
                         const std::function<void(const FileSospeso&)>& scartato = {});

}  // namespace cellarix
