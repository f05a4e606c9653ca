#pragma once
// The sorted list a register scan collects its movements in: text lines given back in ascending
// order without regard to case (equal lines in the order they came). Any number of lines.
#include <QList>
#include <QString>

namespace cellarix::registri {

class ListaOrdinata {
public:
    void aggiungi(const QString& riga);
    void clear();
    qsizetype size() const { return righe_.size(); }
    bool isEmpty() const { return righe_.isEmpty(); }
    // The i-th line in order (0-based).
    const QString& at(qsizetype i) const;

private:
    struct Voce {
        QString chiave;  // the line case-folded, compared as it stands
        QString riga;
    };
    void ordina() const;
    mutable QList<Voce> righe_;
    mutable bool ordinata_ = true;
};

}  // namespace cellarix::registri
