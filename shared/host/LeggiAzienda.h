#pragma once
#include <QString>
#include <QtGlobal>

namespace cellarix {

// The company name for page headings: RagioneSociale of the company record ("AZ1", blank code) of
// the company tables, 40 characters as stored but with every NUL turned into a blank; "" when the
// record cannot be read. h is the main form's handle, which has the company tables (file 14) open.
QString LeggiAzienda(qintptr h);

}  // namespace cellarix
