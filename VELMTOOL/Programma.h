#pragma once
// The values the tool kit's windows share for the whole run: the host handle, the tool chosen on the
// menu, the additional-code type, the per-company parameter file and the deposits of the company.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>

namespace cellarix::velmtool {

inline const QString kProgramma = QStringLiteral("VELMTOOL");

struct Programma {
    qintptr hWndSessione = 0;
    int16_t LavoroScelto = 0;          // index of the menu button last pressed, 0 to 6
    QString TipoCodAgg = QStringLiteral("05");
    QString FileParametri;             // the company's "VE___PRW.TXT"
    QStringList TabDepositi;           // every deposit of the company, in code order
};

Programma& programma();

// The deposit codes of the company tables (file 14, open under h), all of them: an empty list when
// the first one cannot be read.
QStringList CaricaTabellaDepositi(qintptr h);

// True when the host menu's second entry runs the trade-register program: its "Eseguibile" ends in
// "VELMRTRA", letter case counting.
bool OffriCambioEsercizio(const QString& eseguibile);

}  // namespace cellarix::velmtool
