#pragma once
// VELMLART run as a user would run it: the executable, offscreen, driven by a UI script on a test
// company; and the company's records as the data tool dumps them, to see what a run changed.
#include "testing/Programma.h"
#include "testing/TempCompany.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace cellarix::velmlart::prova {

using Esito = testing::EsitoProgramma;

// Runs VELMLART with the script lines; the UI log and the print log come back line by line. Printed
// pages go to root()/stampe.
Esito EseguiVelmlart(const testing::TempCompany& azienda, const QStringList& script);

// The records of a host file in key order, one object each, as "vastro-data dump" writes them.
QList<QJsonObject> Dump(const testing::TempCompany& azienda, int file);

// What changed from one dump to the other, one line per record, sorted: "ID: Field a -> b, ..." for a
// record whose named fields changed, "- ID" and "+ ID" for a record removed or added (ID = the values
// of the fields named by identita, joined by "/"). Text is shown without trailing blanks.
QStringList Differenze(const QList<QJsonObject>& prima, const QList<QJsonObject>& dopo, const QStringList& identita);

}  // namespace cellarix::velmlart::prova
