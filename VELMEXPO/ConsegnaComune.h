#pragma once
// What placing an export's files and a start's completion of an interrupted run share: the journals'
// names, the store's notes of confirmed runs, the placing itself.
#include "VELMEXPO/Consegna.h"
#include "VELMEXPO/GiornaleCorsa.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

#include <sys/stat.h>

namespace cellarix::velmexpo::consegna {

using Voce = VoceGiornale;

// A journal is kPrefisso + token + kSuffisso in the folder of the archives.
extern const QString kPrefisso;
extern const QString kSuffisso;
// What the store's notes of confirmed runs are named with.
extern const QString kCorse;

// The system's cause of the last failure, in words.
QString perche();
QByteArray nomeFile(const QString& percorso);
// Written whole and synced.
bool scriviFd(int fd, QByteArrayView dati);
// The folder of the archives, from the parameter file's path.
QString cartellaDi(const QString& fileParametri);

// The store's note of a confirmed run, named after its journal; and back (empty for a note this
// program never made).
QString nomeCorsa(const QString& giornale);
bool tokenFatto(const QString& token);
QString giornaleDi(const QString& corsa);

Identita identitaDi(const struct stat& st);

// Every export file of a confirmed journal put in place, the journal forgotten and removed.
bool applica(qintptr h, int fd, const QString& percorso, const QString& nome, std::vector<Voce> voci, bool deciso,
             ScritturaGiornale scrittura, const QString& cartella, QString* errore, QStringList* sostituiti = nullptr);

}  // namespace cellarix::velmexpo::consegna
