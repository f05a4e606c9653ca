#pragma once
// The check every register's scan makes of a movement before it counts, prints or marks it.
#include "platform/win/MemoriaGrande.h"
#include "registers/Immagini.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace cellarix::rec {
class Record;
}

namespace cellarix::registri {

// The registers write their numbers in digits, 15 significant at most: a magnitude from here on
// would come out in exponent notation, cut by its column, or as "inf" in a column of single
// precision.
inline constexpr double kLimiteNumeri = 1e15;
// True when valore is a finite number below kLimiteNumeri in magnitude.
bool NumeroStampabile(double valore);

// True when a register can print the movement (a RecMovmag): its quantity and value numbers a
// register can write (NumeroStampabile) and its registration date a real date. Otherwise an
// information box titled titolo names the movement and what is wrong ("... ha una quantità non
// valida: il movimento viene scartato.") and the answer is false: the print leaves it out of its
// lines, totals, marks and progressives.
bool MovimentoStampabile(const rec::Record& mov, const QString& titolo);
// What MovimentoStampabile finds wrong with a movement, without the box; empty: nothing.
QString DifettoMovimento(const rec::Record& mov);
// The box of a movement left out: "Il movimento doc. n. ... ha " + difetto + ": il movimento viene
// scartato."
void SegnalaMovimentoScartato(const rec::Record& mov, const QString& difetto, const QString& titolo);
// "Il movimento doc. n. 000101/A del 05/01/2016, articolo VR075, deposito 001": a movement as the
// registers' boxes name it.
QString NomeMovimento(const rec::Record& mov);

// Of the movement images given, the one a scan by documents would meet last (by key 2, then key 1
// on a tie): what a scan in the store's order needs to tell which movement a scan by documents
// would have met last. Its keys are kept with it: a scan gives it most of its movements.
class UltimoNeiDocumenti {
public:
    void proponi(const QByteArray& immagine);
    // Empty while none was given.
    const QByteArray& immagine() const { return immagine_; }

private:
    QByteArray immagine_;
    QByteArray chiave2_, chiave1_;  // of immagine_; key 1 made when first needed
};

class ImmaginiTenute;
class ListaOrdinata;

// A movement's line of the bottling and tax-stamp registers' sorted list: registration date,
// document date, kind and number, then the rest of key 1 (progressive, article, row, deposit), as
// the stored bytes.
void AccodaChiaveMovimento(ListaOrdinata& lista, const rec::Record& mov);
// The bytes of that line, the fields' widths one after another: what the list compares before
// anything a register appends.
inline constexpr qsizetype LunghezzaChiaveMovimento = 8 + 8 + 1 + 6 + 6 + 13 + 5 + 3;
// Reads again by key 1 the movement of such a line into mov; false when it is not there.
bool RileggiMovimento(qintptr h, QByteArrayView riga, rec::Record& mov);

// The few fields of a movement besides key 1 that a print reads, kept as the carico of its line
// (ListaOrdinata) where a whole image would take hundreds of bytes of fresh memory and a read far
// from the line. A print from them reads no other field of the movement. A run that keeps the
// images as well (a definitive print, for its marks) may bound them: the lines past the bound come
// without, and print from their images, so that a million movements stay within memory.
class CampiMovimento {
public:
    struct Tratto {
        int da;
        int n;
    };
    static constexpr int kMassimi = 128;
    // The fields, as byte ranges of the image: kMassimi bytes at most in all.
    CampiMovimento(std::initializer_list<Tratto> tratti) { aggiungi(tratti); }
    // These fields too, before the first line.
    void aggiungi(std::initializer_list<Tratto> tratti);
    // The fields of a list's lines are kept while they take fewer than this many bytes in all.
    void limita(qsizetype byte) { limite_ = qMax<qsizetype>(byte, 0); }
    static constexpr qsizetype kLimiteConImmagini = qsizetype(32) << 20;
    // Queues mov's line (AccodaChiaveMovimento's), with its fields while the bound allows.
    void accoda(ListaOrdinata& lista, const rec::Record& mov) const;
    // The movement of the i-th line of lista into mov, whose image has the record's length: key 1
    // from the line, the kept fields from its carico; its other bytes stay as they were. False
    // (mov untouched) when the line came without them.
    bool riprendi(const ListaOrdinata& lista, qsizetype i, rec::Record& mov) const;
    // The same for a line of another layout: mov's fields as the carico to queue it with in lista,
    // into carico (empty past the bound); and from such a carico back into mov, whose key the
    // caller writes (false, mov untouched, for an empty one).
    QByteArrayView tieni(const ListaOrdinata& lista, const rec::Record& mov, char (&carico)[kMassimi]) const;
    bool rimetti(QByteArrayView carico, rec::Record& mov) const;

private:
    std::array<Tratto, 8> tratti_{};
    std::size_t n_ = 0;
    int byte_ = 0;
    qsizetype limite_ = -1;  // none
};
// The movement in mov rewritten with flag as its register flags and let go; false when the store
// refused the rewrite (another program holds it). Each mark written is a point where a run may stop.
bool RiscriviFlag(qintptr h, rec::Record& mov, const QByteArray& flag);

// The movements a definitive print marks, kept while it prints (each one's key 1 and a byte of the
// caller's) and read again after it in key-1 order: the store's order, where in the print's each
// read would seek its movement at random. Those its scan kept the images of, in key-1 order, are
// marked from the images: the scan and the print run under the store's write lock, and no other
// write of the run touches a movement before its mark.
class MarcheInAttesa {
public:
    void clear()
    {
        marche_ = {};
        numerate_ = {};
        immagini_.clear();
    }
    // Room for n marks given by number, or by key.
    void reserve(qsizetype n) { numerate_.reserve(std::size_t(n)); }
    void reserveChiavi(qsizetype n) { marche_.reserve(std::size_t(n)); }
    void aggiungi(const rec::Record& mov, char dato = 0);
    // The same by the number of the movement's image among those its scan kept (ImmaginiTenute):
    // while the print holds them, a mark takes 8 bytes instead of its key's 51.
    void aggiungi(qsizetype immagine, char dato);
    // By the number of its image when it has one (immagine >= 0), else by its key.
    void aggiungi(const rec::Record& mov, qsizetype immagine, char dato)
    {
        if (immagine >= 0)
            aggiungi(immagine, dato);
        else
            aggiungi(mov, dato);
    }
    // The keys of the marks given by number, out of the images, which may go after.
    void prendiChiavi(const ImmaginiTenute& immagini);
    // The same at a print's end: its sorted lines go before the keys come and the images after, a
    // million of each being otherwise held together. Marks all given by number, whose images
    // come in key-1 order (a scan by key 1), keep the images instead of their keys, taken from
    // immagini (left empty): they are let go block by block as their marks are written.
    void prendiChiavi(ListaOrdinata& righe, ImmaginiTenute& immagini);
    // Reads each movement again into mov (or takes its kept image), in key-1 order, and hands it
    // to marca with its byte (letto false: it is not there, mov holds its key); a false from marca
    // stops. All are let go.
    void scrivi(qintptr h, rec::Record& mov, const std::function<bool(bool letto, char dato)>& marca);

private:
    // A million marks are fresh memory of tens of megabytes: in huge pages.
    std::vector<std::array<char, 51>, AllocatoreGrande<std::array<char, 51>>> marche_;
    std::vector<std::pair<quint32, char>, AllocatoreGrande<std::pair<quint32, char>>> numerate_;
    // The scan's images, while the marks given by number are written from them.
    ImmaginiTenute immagini_;
};

}  // namespace cellarix::registri
