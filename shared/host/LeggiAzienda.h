#pragma once
#include <QString>
#include <QtGlobal>

namespace cellarix {

// The company name for page headings: RagioneSociale of the company record ("AZ1", blank code) of
// the company tables, 40 characters as stored but with every NUL turned into a blank; "" when the
// record cannot be read. h is the main form's handle, which has the company tables (file 14) open.
QString LeggiAzienda(qintptr h);

// An agent's name, address, postcode, town and province, joined as stored (the name is the first 40
// characters), from the agent's "AG " record of the company tables and the common master; "Errore"
// when either record is missing. codice is the six-digit code; the company tables and the common master are open on h.
QString LeggiAgente(qintptr h, const QString& codice);

}  // namespace cellarix
