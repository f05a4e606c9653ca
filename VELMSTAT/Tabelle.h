#pragma once
// The rows a statistic adds its movements into: filled by the scan, read by the printing.
#include "VELMSTAT/IndiceCompatto.h"
#include "VELMSTAT/Statistiche.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace cellarix::velmstat {

// The rows of one run: rows 1 to NRighe hold a key each; row 0 the movements without one; the two
// rows after the last keyed row are the totals. Rows grow with the keys: no key shares a row.
struct Statistiche::Tabelle {
    // Tells these rows from any others of the process, for what is kept of a row outside them.
    const quint64 id = [] {
        static quint64 ultimo = 0;
        return ++ultimo;
    }();
    struct Riga {
        float QtaVendutaAC = 0, QtaVendutaAP = 0;
        double ImportoAC = 0, ImportoAP = 0;
        float QtaImpegnataAC = 0, QtaImpegnataAP = 0;
        float AssegnatoAC = 0, AssegnatoAP = 0, VariazioniAC = 0;
        int32_t DataUltMovAC = 0, DataUltMovAP = 0;
        int32_t lunghezzaChiave = 0;
        const char16_t* chiave = nullptr;  // in testi
    };
    // The texts of the row keys one after another in blocks that never move: a statistic of many
    // keys takes no block of memory per key.
    class Testi {
    public:
        const char16_t* aggiungi(QStringView t)
        {
            if (usati_ + size_t(t.size()) > dimensione_) {
                dimensione_ = std::max<size_t>(32768, size_t(t.size()));
                blocchi_.emplace_back(new char16_t[dimensione_]);
                usati_ = 0;
            }
            char16_t* p = blocchi_.back().get() + usati_;
            std::memcpy(p, t.utf16(), size_t(t.size()) * sizeof(char16_t));
            usati_ += size_t(t.size());
            return p;
        }

    private:
        std::vector<std::unique_ptr<char16_t[]>> blocchi_;
        size_t usati_ = 0, dimensione_ = 0;
    };
    Testi testi;
    // Row i's key (empty for a row without one).
    QStringView chiave(int i) const
    {
        const Riga& x = r[size_t(i)];
        return QStringView(x.chiave, x.lunghezzaChiave);
    }
    void impostaChiave(int i, QStringView k)
    {
        Riga& x = at(i);
        x.chiave = testi.aggiungi(k);
        x.lunghezzaChiave = int32_t(k.size());
    }
    // Rows added one by one leave the ones before in place: a statistic of many keys neither copies
    // them again nor touches fresh memory for the copies, as a growing array would. Blocks of a fixed
    // size find a row in two steps, where a deque takes a dozen for every movement's row.
    class Righe {
    public:
        explicit Righe(size_t n) { resize(n); }
        Riga& operator[](size_t i) { return blocchi_[i / kBlocco][i % kBlocco]; }
        const Riga& operator[](size_t i) const { return blocchi_[i / kBlocco][i % kBlocco]; }
        size_t size() const { return n_; }
        // Rows are only ever added, each empty.
        void resize(size_t n)
        {
            while (blocchi_.size() * kBlocco < n)
                blocchi_.emplace_back(new Riga[kBlocco]);
            n_ = std::max(n_, n);
        }

    private:
        static constexpr size_t kBlocco = 1024;
        std::vector<std::unique_ptr<Riga[]>> blocchi_;
        size_t n_ = 0;
    };
    Righe r{15};
    int NRighe = 0;
    // The keyed row of each key, by the key's text or, for numeric keys, by its value.
    QHash<QString, int> righe;
    QHash<double, int> righeNumeriche;
    // The keyed row of the fields of a movement that make its key, so that a key met again is neither
    // decoded nor built: many fields may lead to one key, never one fields to two.
    IndiceCompatto righeCompatte;
    // Whether the bytes of an agent code are no number, told once per bytes.
    QHash<QByteArray, bool> agentiSenzaNumero;

    // Adds the quantities and amounts sold of rows da to a, one row after another, into row totale.
    void sommaVendite(int da, int a, int totale)
    {
        Riga& tot = r[size_t(totale)];
        for (int i = da; i <= a; ++i) {
            tot.QtaVendutaAC += r[size_t(i)].QtaVendutaAC;
            tot.QtaVendutaAP += r[size_t(i)].QtaVendutaAP;
            tot.ImportoAC += r[size_t(i)].ImportoAC;
            tot.ImportoAP += r[size_t(i)].ImportoAP;
        }
    }

    Riga& at(int i)
    {
        if (i >= int(r.size()))
            r.resize(size_t(i) + 3);
        return r[size_t(i)];
    }
    // The row of a key made of the fields of a movement (and of what is read once per customer), through
    // the numbers a and b that stand for them one to one; trova works the key out and finds or makes
    // its row.
    template <class Trova>
    int rigaCompatta(quint64 a, quint32 b, Trova trova)
    {
        if (const int riga = righeCompatte.trova(a, b); riga >= 0)
            return riga;
        const int riga = trova();
        righeCompatte.aggiungi(a, b, riga);
        return riga;
    }
    // Rows 1 to NRighe in the order of their key text followed by the row number as wide as the largest
    // (CifreRiga), compared as text. Keys of one length compare by themselves, the row number settling
    // a tie, so the texts are built only for two keys of different lengths.
    std::vector<int> ordine() const;
    // The total rows n+1 and n+2 exist once the keys are known.
    void chiudi()
    {
        if (int(r.size()) < NRighe + 3)
            r.resize(NRighe + 3);
    }
};

}  // namespace cellarix::velmstat
