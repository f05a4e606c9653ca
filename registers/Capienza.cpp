#include "registers/Capienza.h"

#include "platform/ui/Ui.h"

#include <cmath>
#include <limits>

namespace cellarix::registri {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The text of an infinity or of what is no number, as any conversion writes it.
bool nonNumero(QStringView testo)
{
    QStringView t = testo.trimmed();
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+'))
        t = t.sliced(1);
    return t.compare(u"inf", Qt::CaseInsensitive) == 0 || t.compare(u"nan", Qt::CaseInsensitive) == 0;
}

}  // namespace

bool SommaConteggio(int64_t& totale, double conteggio)
{
    constexpr double kLimite = 0x1p63;
    int64_t somma = 0;
    if (conteggio >= -kLimite && conteggio < kLimite && !__builtin_add_overflow(totale, int64_t(conteggio), &somma)) {
        totale = somma;
        return true;
    }
    totale = conteggio < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return false;
}

void Capienza::inizia(bool definitiva, const QString& titolo)
{
    definitiva_ = definitiva;
    detto_ = false;
    comunicato_ = false;
    titolo_ = titolo;
    rifiuto_.clear();
}

bool Capienza::memorizza(QStringView testo, double valore, const Colonna& c, const std::function<QString()>& chi)
{
    if (!std::isfinite(valore))
        return nonCape(testoNumero(valore), c, chi());
    testo = testo.trimmed();
    if (testo.size() <= c.larghezza)
        return true;
    // Cut among its decimals the number keeps its whole part; cut before its point or its exponent
    // it would be stored as another number.
    const bool esponente = testo.contains(u'E', Qt::CaseInsensitive);
    qsizetype punto = testo.indexOf(u'.');
    if (punto < 0)
        punto = testo.indexOf(u',');
    if (!esponente && punto >= 0 && punto <= c.larghezza)
        return true;
    return nonCape(testoNumero(valore), c, chi());
}

QString Capienza::testoNumero(double valore)
{
    // All its digits, as the column would need them: the general text of a large number has an exponent.
    QString t = QString::number(valore, 'f', 4);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t.replace(u'.', u',');
}

bool Capienza::nonCape(const QString& testo, const Colonna& c, const QString& chi, const QString& intervallo)
{
    // A test print tells the first and prints the rest as it can; a definitive one stops at it.
    if (detto_)
        return !definitiva_;
    detto_ = true;
    const QString dove = (c.campo ? QStringLiteral("il campo \"") : QStringLiteral("la colonna \"")) + c.nome.toString() +
                         QStringLiteral("\"");
    QString motivo;
    if (nonNumero(testo)) {
        // An infinity or what is no number has no digits a wider column could show.
        motivo = chi + QStringLiteral(": il valore per ") + dove + QStringLiteral(" non è un numero e non può essere ") +
                 (c.campo ? QStringLiteral("memorizzato.") : QStringLiteral("stampato."));
    } else {
        motivo = chi + QStringLiteral(": il valore ") + testo.trimmed() +
                 (c.campo ? QStringLiteral(" non può essere memorizzato: ") : QStringLiteral(" non può essere stampato: "));
        if (intervallo.isEmpty())
            motivo += QStringLiteral("non entra nei ") + QString::number(c.larghezza) +
                      (c.campo ? QStringLiteral(" caratteri del campo \"") : QStringLiteral(" caratteri della colonna \"")) +
                      c.nome.toString() + QStringLiteral("\".");
        else
            motivo += dove + QStringLiteral(" tiene i numeri interi da ") + intervallo + QStringLiteral(".");
    }
    if (!definitiva_) {
        ui::beep();
        ui::messageBox(motivo, titolo_, ui::Buttons::OK, ui::Icon::Information);
        return true;
    }
    rifiuto_ = motivo + kCrLf +
               QStringLiteral("La stampa definitiva non è stata registrata: nessun movimento è stato segnato come "
                              "stampato e i progressivi sono rimasti invariati.");
    return false;
}

void Capienza::comunica()
{
    if (rifiuto_.isEmpty() || comunicato_)
        return;
    comunicato_ = true;
    ui::beep();
    ui::messageBox(rifiuto_, titolo_, ui::Buttons::OK, ui::Icon::Information);
}

}  // namespace cellarix::registri
