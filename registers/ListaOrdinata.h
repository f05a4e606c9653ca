#pragma once
// The sorted list a register scan collects its movements in: text lines given back in ascending
// order without regard to case (equal lines in the order they came). Any number of lines.
// A line may come as text or as the Windows-1252 bytes of a record's fields; both kinds sort
// together by their text and read back either way.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace cellarix::registri {

class ListaOrdinata {
public:
    void aggiungi(const QString& riga);
    void aggiungi(QByteArrayView riga);
    void clear();
    qsizetype size() const { return righe_.size(); }
    bool isEmpty() const { return righe_.isEmpty(); }
    // The i-th line in order (0-based).
    const QString& at(qsizetype i) const;
    // The same as Windows-1252 bytes (a character the code page lacks as "?").
    QByteArrayView byteAt(qsizetype i) const;
    // Replaces the i-th line in place: the line keeps its position (a register marks the lines it
    // has printed this way).
    void sostituisci(qsizetype i, const QString& riga);

private:
    struct Voce {
        // The case-folded line as bytes whose order is the folded text's; empty and `testuale` for
        // a line with a character that has no such byte (it is then compared as folded text).
        QByteArray chiave;
        bool testuale = false;
        // The line as given; the other form is made when first asked for.
        QByteArray byte;
        mutable QString riga;
        const QString& testo() const;
    };
    static Voce voce(const QString& riga);
    void ordina() const;
    mutable QList<Voce> righe_;
    mutable bool ordinata_ = true;
};

}  // namespace cellarix::registri
