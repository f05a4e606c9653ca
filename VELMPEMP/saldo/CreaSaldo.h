#pragma once
// "Crea Saldo Vuoti": the customers' opening empties balances, netted per customer and empty from
// the warehouse-movement history (STOMAG) and posted as warehouse movements through the host
// movement library. The empties database is not touched.
#include "platform/ui/Avanzamento.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <functional>

namespace cellarix::velmpemp {

// What the operation takes from the statements window and its state.
struct RichiestaSaldo {
    qintptr hWnd = 0;              // the handle the host libraries were started with
    QString titolo;                // the window's caption, title of the messages
    QString dtApertura;            // text of Dt_Apertura, GG/MM/AAAA
    QString causaleSaldoIniziale;  // CAUS_X_SALDO_INIZIALE of "CANTINA.INI"
    QString codiceDeposito;        // CodiceDeposito, 3 characters
    int32_t dataInizio = 0;        // DataInizio, AAAAMMGG
    int32_t dataFine = 0;          // DataFine, AAAAMMGG
    QString clienteDa;             // text of TClIn
    QString clienteA;              // text of TClFi
    // The window's TipoCausaleVuoti: the empties kind of a causal (asks about a missing one;
    // 9999 when the user chose to stop).
    std::function<int16_t(const QString& causale)> tipoCausale;
    // Progress for the status panel, about ten texts a second; may be left empty.
    ui::Avanzamento pannello;
    // Makes the run's printout whole, inside the posting's transaction before it is confirmed: what
    // it throws annuls the posting (nothing is posted) and ends the run. May be left empty.
    std::function<void()> completaStampa;
};

// Runs the operation once; returns NumElaborati, the count of opening movements posted.
int16_t Crea_Mov_Da_StoMag(const RichiestaSaldo& richiesta);

// For a start: what to tell of each run that was stopped (killed) before its movements were posted,
// its printout perhaps handed over whole; each told once.
QStringList GenerazioniInterrotte(qintptr h);

}  // namespace cellarix::velmpemp
