#pragma once
// Runs of a program one after the other in one sitting, set beside the same runs each after a start
// of its own, each way on a fresh company made alike: a form keeps no copy of what a run stored, so
// both ways must print the same, tell the user the same and leave the company alike. Made for the
// registers, good for any program that prints to a text file.
#include "testing/TempCompany.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace cellarix::registri::prova {

struct Sessione {
    QString eseguibile;
    QString strumento;  // the data tool, for the stored state
    std::function<std::unique_ptr<testing::TempCompany>()> azienda;
    // The lines of each run, without "close"; what a run prints to a text file goes to file.
    QList<std::function<QStringList(const QString& file)>> corse;
    QList<int> fileArchivio;  // the host files of the stored state
    std::function<QStringList(const testing::TempCompany&)> altriFile;  // files that hold progressives too
    std::function<QStringList(const testing::TempCompany&)> altroStato;  // any other stored state, as lines
};

// One text per difference (a printout, the boxes, a record, a file) or run that did not end well;
// empty when the two ways are alike. stampe, when given, receives the printouts of the runs each
// after a start, in the order of the runs.
QStringList ConfrontaSessioni(const Sessione& s, QList<QByteArray>* stampe = nullptr);

}  // namespace cellarix::registri::prova
