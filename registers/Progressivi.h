#pragma once
// The deposit progressives of a register: the date of its last definitive print (GGMMAAAA) and its
// last line number (6 digits), kept in the deposit record ("DP " of the company tables) at the
// register's own position PosDep of two 30-character fields; every other position belongs to
// another register and is written back unchanged. The 14-character progress text is the date
// followed by the line number.
#include <QDate>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <optional>

namespace cellarix::registri {

// The progress text of the deposit for the register at PosDep (1-based), or "" when the deposit
// record cannot be read.
QString LeggiProgressiviDeposito(qintptr h, const QString& deposito, int16_t PosDep);

// Stores UltimaData (AAAAMMGG; empty leaves the stored date) and the line number as the deposit's
// progressives. A deposit record that cannot be read is never written: the box "Non sono stati
// aggiornati i progressivi sul deposito <...>" (titled titolo) says so, as it does for a failed
// rewrite. False when nothing was stored.
bool ScriviProgressiviDeposito(qintptr h, const QString& deposito, int16_t PosDep, const QString& UltimaData,
                               int32_t PMovMag, const QString& titolo);

// Par_Reg's save of the deposit's progressives: within a write transaction of the store the record is
// read again, and when its progress text is no longer letti (another program stored its own since it
// was read) nothing is written. Otherwise UltimaData (AAAAMMGG; empty keeps the stored date) and riga
// (none keeps the stored line) are stored. archivio receives the progress text as stored at the end.
// A failure is told in a box titled titolo.
enum class CambioProgressivi { Scritti, NonScritti, Variati };
CambioProgressivi CambiaProgressiviDeposito(qintptr h, const QString& deposito, int16_t PosDep, const QString& letti,
                                            const QString& UltimaData, std::optional<int32_t> riga,
                                            const QString& titolo, QString& archivio);

// The first date of a new period for a deposit whose progress text is progrDep: the day after its
// last definitive print, or 01/01 of oggi's year when it was never printed (date 0 or no record).
// A stored date that is no date gives oggi. "dd/mm/yyyy".
QString DataInizialeProposta(const QString& progrDep, const QDate& oggi = QDate::currentDate());
// True when the progress text holds a last print date (its first 8 characters read above 0).
bool StampatoInDefinitivo(const QString& progrDep);
// The last line number of a progress text (characters 9 to 14).
int32_t UltimaRiga(const QString& progrDep);
// A register numbers its lines in six digits. True when the line after ultima still has a number;
// otherwise a box titled titolo says that the register is full and the print is to stop there, so
// that no line goes out without its number.
bool NumeroRigaDisponibile(int32_t ultima, const QString& titolo);

// What a definitive print tells once stored when the deposit's progress text it numbered from (letti,
// read under the store's lock) is not the one read before (mostrati): another print registered lines
// meanwhile, or the progressives were changed. The balances, where the register keeps one beside
// them, as shown. deposito is the deposit as the form shows it (code and name). Empty when nothing
// changed.
QString ProgressiviCambiati(const QString& deposito, const QString& mostrati, const QString& letti,
                            const QString& saldoMostrato = QString(), const QString& saldoLetto = QString());

// A definitive print's step under the store's lock (FasiStampa::progressivi) for a register that keeps
// its progressives in the deposit record: progrDep read again, and told against what it held now.
// mostrato: the deposit as the form shows it.
std::function<std::optional<QString>()> RileggiProgressivi(qintptr h, const QString& deposito, int16_t PosDep,
                                                          QString& progrDep, const QString& mostrato);

// The number AAAAMMGG of a shown date GG/MM/AAAA; 0 for a text that is no date.
int32_t NumeroData(const QString& ggmmaaaa);

}  // namespace cellarix::registri

#include <optional>

namespace cellarix::registri {

// The start-date text after a deposit was chosen in the list: for a deposit printed definitively
// before, the day after its last print, but only when another deposit was chosen or the start date is
// empty (nullopt: the field keeps what it holds); for a deposit never printed, 01/01 of this year.
std::optional<QString> DataInizialeDopoScelta(const QString& progrDep, bool altroDeposito, const QString& testoTData,
                                              const QDate& oggi = QDate::currentDate());

}  // namespace cellarix::registri
