#pragma once
// A program run as a user would run it: its executable, offscreen, driven by a UI script on a test
// company, with the UI log and the print log brought back line by line. Printed pages go to
// root()/stampe.
#include "testing/TempCompany.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace cellarix::testing {

struct EsitoProgramma {
    int stato = -1;  // exit code; -1 when the program crashed or did not end
    QStringList log;
    QString errori;      // standard error
    QStringList stampa;  // the print log, one line per event drawn
};

EsitoProgramma EseguiProgramma(const TempCompany& azienda, const QString& eseguibile, const QStringList& script);

// The records of a host file of the company in key order, one object each, as the data tool
// (vastroData: the path of "vastro-data") dumps them; empty when the tool failed.
QList<QJsonObject> DumpArchivio(const TempCompany& azienda, const QString& vastroData, int file);

}  // namespace cellarix::testing
