#pragma once
// What a register asks of a movement's causal and counterpart, and the movement's units.
#include "registers/Campi.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace cellarix::registri {

// Results of ControllaCausale besides the causal's own type.
inline constexpr int16_t CausaleScartata = 0;    // missing: the user goes on, the movement is dropped
inline constexpr int16_t CausaleInterrotta = 9999;  // missing: the user stops the scan

struct Causale {
    int16_t tipo = 0;  // load/unload indicator: 1 load, 2 unload, 0 neither; or the two values above
    QString DesCau;    // 20-character description ("Storno " in front for a swapped reversal)
    QString FlCausVin; // the one-character indicator at offset 51
    bool letta = false; // found, with a load/unload indicator
};

// The causal type as its text ("1"), without making one for the common ones.
const QString& TestoTipo(int16_t tipo);

// Reads causal (3 characters) of kind "CM " from the company's causal table (file 15). Missing:
// beep and the Yes/No question "Causale Mancante"; Yes gives CausaleScartata, No CausaleInterrotta.
// A causal whose load/unload indicator is not a digit is treated the same way, with its own text.
// When storno is set (the trade register, for a movement whose reversal mark is "1"), the
// description gets "Storno " in front and load and unload swap.
Causale ControllaCausale(qintptr h, const QString& causale, bool storno = false);

// The causals a scan has found, so that each is read once in a run; a missing or faulty one is not
// kept, and its question comes again for each movement.
class CausaliLette {
public:
    Causale ControllaCausale(qintptr h, const QString& causale, bool storno = false);
    // The same for a movement's causal field as stored.
    Causale ControllaCausale(qintptr h, QByteArrayView causale, bool storno = false);
    // The causal (swapped as ControllaCausale swaps it) when it is told without a question; none
    // when ControllaCausale would ask.
    std::optional<Causale> SenzaDomanda(qintptr h, QByteArrayView causale, bool storno = false);
    void clear()
    {
        lette_.clear();
        letteByte_.clear();
    }

private:
    QHash<QString, Causale> lette_;
    MappaByte<Causale> letteByte_;
};

// The units of a movement's quantity. The trade register counts the quantity as it stands.
double CalcolaQta(double qtamov);
// The bottling register converts by the article's free fields: liber7 "1" and liber14 above 1
// multiply (whole part), liber8 "1" and liber14 of 2 or more divide (whole part, wins). The whole
// part is taken toward zero, so that a reversal cancels its original (-13 / 6 gives -2).
double CalcolaQtaConfezioni(double qtamov, const QString& liber7, const QString& liber8, int16_t liber14);
// The same conversion with the article's fields read once: a register converts the quantity of
// every movement of an article it has in hand.
struct Confezioni {
    Confezioni() = default;
    Confezioni(const QString& liber7, const QString& liber8, int16_t liber14);
    double operator()(double qtamov) const;

    bool moltiplica = false;
    bool divide = false;
    int16_t pezzi = 0;
};

// The customer/supplier kind of CLIFOR for a movement's kind (offset 129): "1" customer -> "C",
// "2" supplier -> "F"; "C" and "F" stand as they are; anything else gives "".
QString TipoCliFor(const QString& indicatore);

struct Controparte {
    // With the register indicator: its character ("0" = not to be registered; " " when the
    // counterpart has no customer/supplier record) followed by the 40-character name. Without it:
    // the name. "0Errore cliente non trovato in anagrafica" (without: the text alone) when the common
    // master has no such code.
    QString testo;
    QString indirizzo;
    QString Stato;  // nation code
    bool trovata = false;
};

// Reads the common master (file 0) and, when conIndicatore, the customer/supplier record (file 3)
// of kind TipoCliFor(IndCliFoc).
Controparte LeggiCliFor(qintptr h, const QString& codclfoc, const QString& IndCliFoc, bool conIndicatore = true);

}  // namespace cellarix::registri
