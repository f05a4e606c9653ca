#pragma once
// The sorted list a register scan collects its movements in: text lines given back in ascending
// order without regard to case (equal lines in the order they came). Any number of lines.
// A line may come as text or as the Windows-1252 bytes of a record's fields; both kinds sort
// together by their text and read back either way.
#include "platform/win/MemoriaGrande.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cellarix::registri {

class ListaOrdinata {
public:
    void aggiungi(const QString& riga);
    void aggiungi(QByteArrayView riga);
    // A line of bytes made of these parts one after another.
    void aggiungi(std::initializer_list<QByteArrayView> parti);
    // The same with carico kept beside the line (at most 65535 bytes): what a later pass needs of
    // the line's record, read back with the line and never compared.
    void aggiungi(std::initializer_list<QByteArrayView> parti, QByteArrayView carico);
    void clear();
    // Room for n lines, when the caller knows how many will come.
    void reserve(qsizetype n);
    qsizetype size() const { return qsizetype(voci_.size()); }
    bool isEmpty() const { return voci_.empty(); }
    // The i-th line in order (0-based).
    const QString& at(qsizetype i) const;
    // The same as Windows-1252 bytes (a character the code page lacks as "?"); the view lasts
    // until the list is cleared.
    QByteArrayView byteAt(qsizetype i) const;
    // Where the i-th line came among the lines added since the last clear (0-based): what a caller
    // kept beside each line as it came is found again by it.
    qsizetype arrivo(qsizetype i) const;
    // What was kept beside the i-th line; the view lasts until the list is cleared.
    QByteArrayView carico(qsizetype i) const;
    // Whether no two lines compare equal within their first n bytes (each at least that long, none
    // given as text or with a character that folds to more than one): then nothing after those
    // bytes, nor the order the lines came in, decides their order.
    bool distinteFino(qsizetype n) const;
    // Replaces the i-th line in place: the line keeps its position (a register marks the lines it
    // has printed this way).
    void sostituisci(qsizetype i, const QString& riga);
    // Writes every line over, in place, with the line of lunghezza bytes (no longer than any line
    // it replaces) that riscrivi makes into nuova of the line and its carico, carico and arrival
    // staying; the list orders itself again by the new lines, equal ones in the order they stood.
    // Lines not yet read are written over in the order they came, with no sort before: a list
    // collected in one order and printed in another needs no second copy of its lines.
    void riscriviTutte(qsizetype lunghezza,
                       const std::function<void(QByteArrayView riga, QByteArrayView carico, char* nuova)>& riscrivi);

private:
    struct Voce {
        // The case-folded line's first 24 characters as bytes that order as they do (see the
        // .cpp), to compare most lines without reading them: a register's key holds its dates and
        // document number there.
        std::uint64_t prefisso[3];
        const char* byte;
        std::int32_t lunghezza;
        std::int32_t arrivo;  // the line's number in the order lines came, for its text
        bool testuale;        // a character that has no byte: compared as folded text
        std::uint16_t carico = 0;  // bytes kept just before the line's
        std::int32_t posto = 0;  // where the sort found it: equal lines keep their order
    };
    // The entries in one range of address space, reserved once the list is large for as many as a
    // list can hold: the list grows where it stands, so that no entry is copied and no fresh memory
    // is touched twice as it grows (memory new to the process costs more than the copy).
    class Voci {
    public:
        Voci() = default;
        Voci(Voci&& altre) noexcept { *this = std::move(altre); }
        Voci& operator=(Voci&& altre) noexcept
        {
            if (this != &altre) {
                rilascia();
                dati_ = std::exchange(altre.dati_, nullptr);
                n_ = std::exchange(altre.n_, 0);
                capacita_ = std::exchange(altre.capacita_, 0);
                mappa_ = std::move(altre.mappa_);
            }
            return *this;
        }
        ~Voci() { rilascia(); }

        std::size_t size() const { return n_; }
        bool empty() const { return n_ == 0; }
        Voce* begin() { return dati_; }
        Voce* end() { return dati_ + n_; }
        Voce& operator[](std::size_t i) { return dati_[i]; }
        Voce& at(std::size_t i);
        void push_back(const Voce& v)
        {
            if (n_ == capacita_)
                cresci(n_ + 1);
            dati_[n_++] = v;
        }
        void reserve(std::size_t n)
        {
            if (n > capacita_)
                cresci(n);
        }
        void clear() { n_ = 0; }

    private:
        void cresci(std::size_t minimo);
        void rilascia();

        Voce* dati_ = nullptr;
        std::size_t n_ = 0;
        std::size_t capacita_ = 0;
        MappaGrande mappa_;  // the reserved range, when the entries lie in it
    };
    Voce voce(std::initializer_list<QByteArrayView> parti, QByteArrayView carico = {});
    // The prefix and the text mark of the n bytes at dove.
    static void segna(Voce& v, const char* dove, std::size_t n);
    char* posto(std::size_t n);
    const QString& testo(const Voce& v) const;
    // Below, equal to or above 0 as a orders before, with or after b.
    int confronta(const Voce& a, const Voce& b) const;
    void ordina() const;

    mutable Voci voci_;
    mutable bool ordinata_ = true;
    // The lines' bytes, in blocks that never move.
    struct Libera {
        void operator()(char* p) const;
    };
    std::vector<std::unique_ptr<char[], Libera>> blocchi_;
    std::size_t blocco_ = 0;  // the block being filled
    std::size_t usato_ = 0;   // bytes of it taken
    std::vector<std::unique_ptr<char[]>> grandi_;  // lines longer than a block, one each
    // The lines given as text, and those asked for as text.
    mutable std::unordered_map<std::int32_t, QString> testi_;
};

}  // namespace cellarix::registri
