#pragma once
// The deposit list, the company-parameter number and the date of a masked field, as the register
// programs and the sales statistics use them on their main forms.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>

class QComboBox;
class QListWidget;

namespace cellarix {

// One item per deposit of the company tables (file 14, open under h), in deposit-code order: the
// 3-character code, a blank and the 20-character description with its trailing blanks (24
// characters). A read error ends the list as its end does.
QStringList ElencoDepositi(qintptr h);
// Appends those items; the list is not emptied first.
void CaricaDepositi(qintptr h, QComboBox& lista);
void CaricaDepositi(qintptr h, QListWidget& lista);

// The whole number at offset 120 of the company-parameter record ("PAZ"); 0 when it cannot be read.
int32_t LeggiParametroPAZ(qintptr h);

// A masked date field's text as "dd/mm/yyyy"; "" for the empty mask or a text that is no date.
QString NormalizzaData(const QString& testoCampo);

}  // namespace cellarix
