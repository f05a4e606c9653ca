#include "registers/ListaOrdinata.h"

#include <algorithm>

namespace cellarix::registri {

void ListaOrdinata::aggiungi(const QString& riga)
{
    righe_.append({riga.toCaseFolded(), riga});
    ordinata_ = false;
}

void ListaOrdinata::clear()
{
    righe_.clear();
    ordinata_ = true;
}

const QString& ListaOrdinata::at(qsizetype i) const
{
    ordina();
    return righe_.at(i).riga;
}

void ListaOrdinata::ordina() const
{
    if (ordinata_)
        return;
    std::stable_sort(righe_.begin(), righe_.end(), [](const Voce& a, const Voce& b) { return a.chiave < b.chiave; });
    ordinata_ = true;
}

}  // namespace cellarix::registri
