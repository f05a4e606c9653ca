#pragma once
// The change of agent and zone on warehouse movements: each movement of the period takes the zone,
// sub-zone and agent of its customer, as the other-data dialog asks (StringaAltriDati 66 to 68).
#include "VELMLART/Stato.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace cellarix::velmlart {

// The customer's zone and sub-zone (tipo 1, 5 characters) or agent (tipo 2, 6 characters) from CLIFOR;
// "" when the customer cannot be read or for any other tipo. codice is the customer's number as text.
QString Leggi_Anagrafe_Cliente(qintptr h, const QString& codice, int tipo);

// Rewrites the movements of the period DataIniMov-DataFinMov and leaves in NumElaborati how many
// were rewritten. Each is read again under lock before it is changed, so that another user's change
// meanwhile is kept; a rewrite that fails is reported and not counted, and the user may stop there.
void Varia_MovMag(Stato& stato, const std::function<void(const QString&)>& pannello = {});

}  // namespace cellarix::velmlart
