#include "registers/ListaOrdinata.h"

#include <algorithm>

namespace cellarix::registri {

void ListaOrdinata::aggiungi(const QString& riga)
{
    righe_.append(riga);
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
    return righe_.at(i);
}

void ListaOrdinata::sostituisci(qsizetype i, const QString& riga)
{
    ordina();
    righe_[i] = riga;
}

void ListaOrdinata::ordina() const
{
    if (ordinata_)
        return;
    std::stable_sort(righe_.begin(), righe_.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    ordinata_ = true;
}

}  // namespace cellarix::registri
