#pragma once
// Whether an article of the master qualifies for the run: the form's selections, the goods-group list,
// the reversing boxes No_Ric, and the code pattern or operation code in Selezioni.
#include "VELMLART/Stato.h"
#include "shared/records/Record.h"

#include <functional>

namespace cellarix::velmlart {

enum EsitoFiltro : int16_t {
    Elenca = 0,    // list the article
    Escludi = 1,   // leave it out
    Riscrivi = 2,  // an operation changed it: rewrite it
};

// The operation code in Selezioni: its first 9 characters in upper case when they are one of
// "TORVALE01" to "TORVALE11", else empty (a plain listing).
QString CodiceOperazione(const QString& selezioni);
// 1 to 11 for an operation code, 0 otherwise.
int NumeroOperazione(const QString& selezioni);

// The goods-group list test: an entry whose group equals the article's and whose subgroup is blank
// or equals the article's accepts it (every text trimmed).
bool AccettatoDaLista(const QString& gruppiSelezionati, const QString& gruppoMerc, const QString& sottogruppoMerc);

// Applies an operation (codes 01 to 10) to the article in memory: Riscrivi or Escludi.
using Operazione = std::function<EsitoFiltro(rec::Record& articolo)>;

// The nine selection tests, then the operation (when Selezioni holds one of codes 01 to 10 and
// operazione is given; without one such an article is left out) or the code pattern.
EsitoFiltro FiltraSelezioni(rec::Record& articolo, const Selezioni& sel, const Stato& stato,
                            const Operazione& operazione = {});

}  // namespace cellarix::velmlart
