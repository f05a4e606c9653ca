#pragma once
// The maintenance operations "TORVALE01" to "TORVALE10" on the article master. Each changes an
// article in memory; the scan of the listing rewrites the articles they changed (Elenco.h).
#include "VELMLART/Filtro.h"
#include "VELMLART/Stato.h"
#include "platform/host/RecordManager.h"
#include "shared/records/Record.h"

#include <QString>

namespace cellarix::velmlart {

// How the box of a record that was not rewritten ends its "... non è stato aggiornato": in use by
// another user, or the record manager's code with, when the store failed, its cause in words and,
// when another program holds it, what the user can do.
QString MotivoNonAggiornato(int16_t codice, const host::GuastoArchivio& guasto);

// The question the run asks before operation numero (1 to 10); empty for any other number.
QString DomandaOperazione(int numero);

// The percentage of operation 06 as typed in Valore (decimal comma, or point); 0 when the text is
// not a number.
double PercentualeDi(const QString& valore);

// value rounded to decimali decimals (half away from zero on its 15-digit decimal form, as the
// listing shows numbers), whatever its size.
double ArrotondaDecimali(double valore, int decimali);

// Operation numero applied to the article in memory: Riscrivi when the article must be rewritten,
// Escludi when it is left as it was. percentuale and decimali are those of operation 06, which
// rounds to decimali but never to fewer than 2 decimals.
EsitoFiltro ApplicaOperazione(int numero, rec::Record& articolo, double percentuale, int decimali);

// The operation that the selections name, ready for the filter; empty when Selezioni holds none of
// the codes 01 to 10.
Operazione OperazioneScelta(const Selezioni& sel);

// The message after an operation run that changed count articles (count above 0); empty for
// operation 05, which reports nothing but a count of 0.
QString MessaggioOperazione(int numero, int32_t count);

}  // namespace cellarix::velmlart
