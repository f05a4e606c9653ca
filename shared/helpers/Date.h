#pragma once
// Dates between the stored form AAAAMMGG of the host records and the shown form GG/MM/AAAA, and the
// key filter of date fields. The masked date field and CompletaData are in shared/forms/CampoData.h.
#include <QDate>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace cellarix {

// Day, Tpsep, month, Tpsep and the year of a stored date: its characters 3-4 when nca is 2, otherwise
// its first nca characters. The input is not checked: a short text gives short pieces.
QString RaddrizzaData(const QString& data, int16_t nca, const QString& Tpsep);

// The stored date AAAAMMGG of a shown date GG/MM/AAAA.
QString RovesciaData(const QString& sData);

// One key press of a date field: "d" or "D" puts today's date ("dd/mm/yyyy") into testo and lets the
// key pass; a digit, "/" and backspace pass; any other key beeps and is cancelled (KeyAscii = 0).
void FiltroTastiData(int16_t& KeyAscii, QString& testo);

// A typed date read day, month, year: "g/m/a", or "g/m" for the current year; a year of one or two
// digits falls in 1930-2029. Separators "/", "-" or ".". Nothing for a text that is no date.
std::optional<QDate> ConvertiData(QStringView testo);

}  // namespace cellarix
