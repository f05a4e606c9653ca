#pragma once
// What a register prints or stores must fit its column or field: a number too wide for its column
// prints as "*" and one cut by a field of the movement row is stored as another number. A
// definitive print that meets one stops there and stores nothing; a test print says so once and
// goes on. Each register names its own columns and fields.
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>

namespace cellarix::registri {

// A number column of a register's lines, or (campo) a text field of what a definitive print stores:
// its name as the boxes say it and its width.
struct Colonna {
    QStringView nome;  // the column's heading, the field's name
    int16_t larghezza;
    bool campo = false;
};

// conteggio, a whole count, added to totale in 64 bits. False when it is no whole number of that
// range or the sum would pass it: totale is then held at the range's end on its side, too wide for
// any column.
bool SommaConteggio(int64_t& totale, double conteggio);

class Capienza {
public:
    // At the start of a run's print: definitiva, whether what does not fit stops it and stores nothing;
    // titolo, the caption of its boxes.
    void inizia(bool definitiva, const QString& titolo);
    // fatta is the column the formatter made of the number testo: filled with "*" when it did not
    // fit. chi() names the line's movement or category, asked only then. False when the run must stop.
    template <class Chi>
    bool stampa(QStringView fatta, QStringView testo, const Colonna& c, Chi&& chi)
    {
        if (fatta.isEmpty() || fatta.front() != u'*') [[likely]]
            return true;
        return nonCape(testo.toString(), c, chi());
    }
    // The same of the number valore, its text made only when it does not fit.
    template <class Chi>
    bool stampa(QStringView fatta, double valore, const Colonna& c, Chi&& chi)
    {
        if (fatta.isEmpty() || fatta.front() != u'*') [[likely]]
            return true;
        return nonCape(testoNumero(valore), c, chi());
    }
    // The number valore, found by the register itself not to fit c. False when the run must stop.
    template <class Chi>
    bool nonEntra(double valore, const Colonna& c, Chi&& chi)
    {
        return nonCape(testoNumero(valore), c, chi());
    }
    // The number valore, outside the whole numbers from minimo to massimo that c holds however wide
    // it is. False when the run must stop.
    template <class Chi>
    bool fuoriIntervallo(double valore, int64_t minimo, int64_t massimo, const Colonna& c, Chi&& chi)
    {
        return nonCape(testoNumero(valore), c, chi(), QString::number(minimo) + QStringLiteral(" a ") + QString::number(massimo));
    }
    // testo, the text of the number valore, is written into a field of c.larghezza characters and cut
    // there: it fits when no whole digit is lost. False when the run must stop.
    bool memorizza(QStringView testo, double valore, const Colonna& c, const std::function<QString()>& chi);

    // A definitive print met a value that does not fit: it stores nothing.
    bool rifiutata() const { return !rifiuto_.isEmpty(); }
    // The box that ends a refused print (titled with the caption), once; nothing when not refused.
    void comunica();

private:
    static QString testoNumero(double valore);
    // intervallo, when given, is the range of whole numbers c holds, which the value left.
    bool nonCape(const QString& testo, const Colonna& c, const QString& chi, const QString& intervallo = {});

    bool definitiva_ = false;
    bool detto_ = false;
    bool comunicato_ = false;
    QString titolo_;
    QString rifiuto_;
};

}  // namespace cellarix::registri
