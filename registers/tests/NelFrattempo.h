#pragma once
// A definitive print that waits for the user with the store free (held at a box) while another
// workstation acts on the same company (prints the same deposit, changes a file), set beside the
// same two made one after the other on a twin company. Once answered, the print takes its
// progressives from what is stored then, so both ways print the same and store the same; the print
// that waited tells, at its end, that it went on from progressives it had not shown.
#include "testing/TempCompany.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace cellarix::registri::prova {

struct NelFrattempo {
    QString eseguibile;
    QString strumento;  // the data tool, for the stored state
    std::function<std::unique_ptr<testing::TempCompany>()> azienda;
    // The lines of the print that waits, without "close"; it prints to file.
    std::function<QStringList(const QString& file)> stampa;
    QString punto;  // the kill point it waits at ("finestra:k")
    // What the other workstation does to the company; what it prints goes to file.
    std::function<void(const testing::TempCompany&, const QString& file)> altro;
    QList<int> fileArchivio;  // the host files of the stored state
    std::function<QStringList(const testing::TempCompany&)> altriFile;  // files that hold progressives too
};

struct EsitoNelFrattempo {
    // One text per difference between the two ways (a printout, a box, a record, a file) or run that
    // did not end well; empty when they are alike.
    QStringList guasti;
    // The boxes that the print that waited told beyond those of the one made after the other, in order.
    QStringList avvisi;
    QByteArray stampa;  // the printout of the print that waited
};

EsitoNelFrattempo ConfrontaNelFrattempo(const NelFrattempo& n);

// The same where the job that waited is to store nothing once it goes on (it found the other's change
// and said so): its company is set beside a twin on which the other workstation alone acted.
// avvisi: every box of the job that waited.
EsitoNelFrattempo ConfrontaSoloLAltro(const NelFrattempo& n);

// The register parameters form of a NelFrattempo (stampa: its lines, punto: where it waits) that, once
// it goes on, is to store nothing over the progressives of deposito the other workstation changed:
// ConfrontaSoloLAltro, and the form's one box about them names the deposit as the register's form shows
// it (code and name) and variati ("<field> da X a Y; ...").
void ControllaParametriNonSalvati(const NelFrattempo& n, const QString& deposito, const QString& variati);

// The other workstation's print (NelFrattempo::altro): eseguibile run with righe(file) and "close",
// which must end well.
std::function<void(const testing::TempCompany&, const QString& file)>
AltraStampa(const QString& eseguibile, std::function<QStringList(const QString& file)> righe);

}  // namespace cellarix::registri::prova
