#pragma once
// The sorted list a register scan collects its movements in: text lines given back in ascending
// order without regard to case (equal lines in the order they came). Any number of lines.
// A line may come as text or as the Windows-1252 bytes of a record's fields; both kinds sort
// together by their text and read back either way.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace cellarix::registri {

class ListaOrdinata {
public:
    void aggiungi(const QString& riga);
    void aggiungi(QByteArrayView riga);
    void clear();
    qsizetype size() const { return qsizetype(voci_.size()); }
    bool isEmpty() const { return voci_.empty(); }
    // The i-th line in order (0-based).
    const QString& at(qsizetype i) const;
    // The same as Windows-1252 bytes (a character the code page lacks as "?"); the view lasts
    // until the list changes.
    QByteArrayView byteAt(qsizetype i) const;
    // Replaces the i-th line in place: the line keeps its position (a register marks the lines it
    // has printed this way).
    void sostituisci(qsizetype i, const QString& riga);

private:
    struct Voce {
        // Where the line's bytes lie in byte_, and its key, as long, in chiavi_: the case-folded
        // line as bytes whose order is the folded text's. `testuale` for a line with a character
        // that has no such byte: it is compared as folded text.
        qsizetype inizio = 0;
        qsizetype lunghezza = 0;
        bool testuale = false;
        mutable QString riga;  // as given, or made when first asked for
    };
    // A line's place in the order, with its key's first bytes to compare most lines by.
    struct Posto {
        std::uint64_t prefisso = 0;
        qsizetype voce = 0;
    };
    Voce voce(QByteArrayView byte);
    QByteArrayView byte(const Voce& v) const { return QByteArrayView(byte_.constData() + v.inizio, v.lunghezza); }
    const QString& testo(const Voce& v) const;
    bool minore(const Posto& a, const Posto& b) const;
    void ordina() const;

    std::vector<Voce> voci_;        // in the order they came
    mutable std::vector<Posto> ordine_;  // the lines in order once sorted
    QByteArray byte_;
    QByteArray chiavi_;
    mutable bool ordinata_ = true;
};

}  // namespace cellarix::registri
