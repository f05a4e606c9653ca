#pragma once
// Stock figures of an article rebuilt from its warehouse movements of a period ("Leggi da
// movimenti"): each movement's causal says which progressives it feeds and whether it loads or unloads.
#include "shared/records/Record.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

namespace cellarix::velmlart {

class RicostruzioneSaldi {
public:
    // The period as AAAAMMGG, both days included; a blank deposit takes every deposit.
    RicostruzioneSaldi(qintptr handle, const QString& dataIniMov, const QString& dataFinMov,
                       const QString& depositoLavoro);

    // Progress texts ("  Esame Movimento ...").
    std::function<void(const QString&)> pannello;

    // Esistenza and ProgressiviMov (1 to 17; element 0 unused) of the article codArt (its 13-character
    // code as stored), from 0. Key 1 of MOVMAG begins with the article, so its movements are read
    // directly and the reading stops after the last of them.
    void EsaminaMovMag(const QString& codArt, double& Esistenza, std::array<double, 18>& ProgressiviMov);

    // The causal's sign ("1" loads, "2" unloads; exchanged for a reversal, stornoMov 1) followed by
    // its 40 progressive flags; "0" (skip the movement) or "9" (stop the article) when the causal does
    // not exist and the user was asked.
    QString ControllaCausale(const QString& causale, const QString& stornoMov);

private:
    // Adds the movement when it is one of the article's that counts; false when the article's
    // rebuild ends at it (a later article's movement, or a causal that stops it).
    bool somma(const rec::Record& mov, QByteArrayView articolo, double& Esistenza,
               std::array<double, 18>& ProgressiviMov);

    qintptr h_;
    QString inizio_;
    QString fine_;
    QString deposito_;
    // Sign and flags of the causals already read in this run: a listing reads the same few causals
    // for every article.
    QHash<QString, QString> causali_;
};

}  // namespace cellarix::velmlart
